// Marlo's skin over the product's core and the GUI core: the generator writes the checked-in file,
// the skin loads without error lines and binds every parameter of module "Marlo", a save in design
// mode reads back to the same tree, and the three pages are pinned as pictures.
#include "tests/bridge/BridgeKit.h"

#include "PX_View/core/PX_ProductFormatters.h"
#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/render/PX_ContextPng.h"
#include "tests/support/PX_TestSupport.h"
#include "tools/marlo-skin/MarloSkin.h"

#include <boost/test/unit_test.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

// The product's formatters reach every registry made in this program, as in the product's editors.
const bool kFormattersInstalled = (PX_ProductFormatters::install(), true);

std::string readText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool regenerating() {
    const char* value = std::getenv("PX_REGENERATE_GOLDENS");
    return value && std::string(value) == "1";
}

// The editor over the installed skin: the checked-in file is the product skin of a fresh core.
struct SkinnedEditor : BridgeKit::Editor {
    explicit SkinnedEditor(const std::string& skin = MARLO_SKIN_FILE, bool designer = false) {
        viewMan->setDesigner(designer);
        viewMan->setFolder(PX_ViewMan::kFolderScripts, (home.path() + "/").c_str());
        viewMan->setFolder(PX_ViewMan::kFolderSkin, skin.c_str());
        PX_Rect area{0, 0, MarloSkin::kWidth, MarloSkin::kHeight};
        viewMan->initialize(&area);
        bounds = area;
    }
    PX_ViewControl* find(const char* name) {
        PX_ViewControl* root = viewMan->getRootControl();
        return root ? dynamic_cast<PX_ViewControl*>(root->findByName32(name)) : nullptr;
    }
    // Parameter number -> type names of the controls whose ports are bound to it.
    std::map<int32_t, std::set<std::string>> bindings() {
        std::map<int32_t, std::set<std::string>> found;
        collect(viewMan->getRootControl(), found);
        return found;
    }
    static void collect(PX_Tree* node, std::map<int32_t, std::set<std::string>>& found) {
        for (; node; node = node->next) {
            if (auto* control = dynamic_cast<PX_ViewControl*>(node)) {
                for (int32_t i = 0; i < control->getNumPorts(); ++i) {
                    const PX_ControlPort* port = control->getPort(i);
                    if (port && port->parameter && control->getPrototype())
                        found[port->parameter->ParamID].insert(control->getPrototype()->name);
                }
            }
            collect(node->firstChild, found);
        }
    }
    PX_Test::TempHome home;
    PX_Rect bounds{};
};

// Writes the picture to bridge-pictures/<name>.png and compares its pixels with the golden
// <name>.rgba (both rewritten when regenerating).
void checkPicture(const std::string& name, PX_AGG_Context& context) {
    const std::filesystem::path pictures(PX_BRIDGE_PICTURES), golden(PX_BRIDGE_GOLDEN_DIR);
    std::filesystem::create_directories(pictures);
    const std::string picture = (pictures / (name + ".png")).string();
    BOOST_TEST(PX_ContextPng::write(context, picture.c_str()));
    std::string bytes;
    const int32_t w = context.getWidth(), h = context.getHeight();
    for (int32_t side : {w, h})
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(side >> shift));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const PX_Pixel p = context.getPixel(x, y);
            bytes.append({static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b),
                          static_cast<char>(p.a)});
        }
    const std::string goldenFile = (golden / (name + ".rgba")).string();
    if (regenerating()) {
        std::filesystem::create_directories(golden);
        std::ofstream(goldenFile, std::ios::binary) << bytes;
        std::filesystem::copy_file(picture, golden / (name + ".png"),
                                   std::filesystem::copy_options::overwrite_existing);
        return;
    }
    BOOST_TEST((readText(goldenFile) == bytes), name << " differs from its golden picture");
}

} // namespace

BOOST_AUTO_TEST_SUITE(marlo_skin)

// The checked-in skin is what the generator writes today (regenerate it with tools/marlo-skin).
BOOST_AUTO_TEST_CASE(generator_output_equals_the_checked_in_skin) {
    PX_Test::TempHome scratch;
    std::string error;
    const std::string path = scratch.path() + "/Marlo.txt";
    BOOST_TEST_REQUIRE(MarloSkin::generate(path, scratch.path(), error), error);
    const std::string made = readText(path);
    BOOST_TEST(made.find("CONTROL type='Knob' name='Knob ingain'") != std::string::npos);
    if (regenerating()) {
        std::ofstream(MARLO_SKIN_FILE, std::ios::binary) << made;
        return;
    }
    const bool same = made == readText(MARLO_SKIN_FILE);
    BOOST_TEST(same, "Marlo.txt is not the generator's output");
    if (!same)
        std::ofstream(std::string(PX_BRIDGE_PICTURES) + "/Marlo-generated.txt", std::ios::binary) << made;
}

// Loaded as the product skin: none of the reader's or the binder's error lines, every parameter of
// module "Marlo" on a port of a control of its kind, "mode" on the selector, the GSwitch on
// PCore GFile and GScale.
BOOST_AUTO_TEST_CASE(the_skin_loads_cleanly_and_binds_every_parameter) {
    PX_Test::LogCapture log;
    SkinnedEditor editor;
    BOOST_TEST_REQUIRE(editor.find("Marlo") != nullptr);
    BOOST_TEST(editor.bounds.w == 920.0f);
    BOOST_TEST(editor.bounds.h == 680.0f);
    for (const char* line : {"CONSISTENCY ERROR", "WOOOPS", "trying to connect wrong parameter type",
                             "connectParameter no target", "Crazy Bounds",
                             "WARNING: Automatable Parameter w/o UI Control: Marlo:", "No GUI resources"})
        BOOST_TEST(!log.contains(line), line);

    const auto bound = editor.bindings();
    const std::set<std::string> valueTypes = {"Knob", "Button On-Off", "Rotary Switch", "LayerSelector"};
    int32_t values = 0, meters = 0;
    for (int32_t i = 0; i < editor.bridge->getNumParameters(false); ++i) {
        const ParameterInfo* info = editor.bridge->getParameterInfo(i, false);
        if (!info || editor.bridge->findParameter("Marlo", info->shortName) != info) continue;
        const auto at = bound.find(info->ParamID);
        BOOST_TEST_CONTEXT(info->shortName) {
            BOOST_TEST_REQUIRE((at != bound.end()));
            if (info->getKind() == k_meter) {
                BOOST_TEST(at->second.count("Meter") == 1u);
                ++meters;
            } else {
                bool ofItsKind = false;
                for (const std::string& type : at->second) ofItsKind |= valueTypes.count(type) != 0;
                BOOST_TEST(ofItsKind);
                ++values;
            }
        }
    }
    BOOST_TEST(values == 68);
    BOOST_TEST(meters == 14);
    BOOST_TEST(bound.at(editor.number("Marlo", "mode")).count("LayerSelector") == 1u);
    for (const char* core : {"GFile", "GScale"})
        BOOST_TEST(bound.at(editor.number("PCore", core)).count("GSwitch") == 1u, core);
}

// The published parameters the skin leaves without a control are named here: the main circuit's
// own switch (the user's is Marlo's "Bypass") and the MIDI manager's, none of module "Marlo".
BOOST_AUTO_TEST_CASE(the_parameters_left_without_a_control_are_named) {
    PX_Test::LogCapture log;
    SkinnedEditor editor;
    BOOST_TEST_REQUIRE(editor.find("Marlo") != nullptr);
    const std::string mark = "WARNING: Automatable Parameter w/o UI Control: ";
    std::set<std::string> left;
    std::istringstream lines(log.text());
    for (std::string line; std::getline(lines, line);)
        if (const std::size_t at = line.find(mark); at != std::string::npos)
            left.insert(line.substr(at + mark.size()));
    const std::set<std::string> named = {"Main Loop Circuit:Active #Marlo",
                                         "Core:X1",
                                         "Core:Y1",
                                         "MidiManager:Headroom",
                                         "MidiManager:InternalNote",
                                         "MidiManager:InternalVel"};
    BOOST_TEST(left == named, boost::test_tools::per_element());
}

// Saved in design mode and read again, the tree writes the same file.
BOOST_AUTO_TEST_CASE(a_design_mode_save_reads_back_to_the_same_tree) {
    SkinnedEditor first(MARLO_SKIN_FILE, true);
    const std::string saved = first.home.path() + "/Saved.txt";
    BOOST_TEST_REQUIRE(first.viewMan->saveScript(saved.c_str()));
    SkinnedEditor second(saved, true);
    const std::string again = second.home.path() + "/Again.txt";
    BOOST_TEST_REQUIRE(second.viewMan->saveScript(again.c_str()));
    BOOST_TEST((readText(saved) == readText(again)));
    BOOST_TEST(readText(saved).find("CONTROL type='Knob' name='Knob ingain'") != std::string::npos);
}

// The whole editor at 100 % on each page ("mode" 0, 1, 2).
BOOST_AUTO_TEST_CASE(golden_pages_at_100_percent) {
    const char* pages[] = {"marlo_editor_studio", "marlo_editor_delay", "marlo_editor_flange"};
    for (int32_t mode = 0; mode < 3; ++mode) {
        SkinnedEditor editor;
        const float value = static_cast<float>(mode);
        const int32_t number = editor.number("Marlo", "mode");
        editor.viewMan->getViewInterface()->view_setParameter(number, &value);
        PX_ViewControl* pane = editor.viewMan->getRootPane();
        BOOST_TEST_REQUIRE(pane != nullptr);
        PX_AGG_Context context(MarloSkin::kWidth, MarloSkin::kHeight);
        context.setPaintColour(0xFFFFFFFFu);
        const PX_Rect all{0, 0, MarloSkin::kWidth, MarloSkin::kHeight};
        context.fillRect(all);
        pane->drawInRect(&context, &all, true, true, false);
        checkPicture(pages[mode], context);
    }
}

BOOST_AUTO_TEST_SUITE_END()
