// Marlo's skin over the product's core and the GUI core: the generator writes the checked-in file,
// the skin loads without error lines and binds every parameter of module "Marlo", a save in design
// mode reads back to the same tree, and the three pages are pinned as pictures at 100 % and 200 %.
// What a musician reads on it: every knob's value with its unit (whoever moves it), the touched
// parameter in the header box, switches named by their state, lit clip lights and a dark bypass
// light, arcs from the centre for bipolar knobs, and nothing outside its section at any scale.
#include "tests/bridge/BridgeKit.h"
#include "tests/bridge/PresetBridgeKit.h"

#include "PX_View/controls/PX_View_Button.h"
#include "PX_View/controls/PX_View_Knob.h"
#include "PX_View/controls/PX_View_Label.h"
#include "PX_View/controls/PX_View_Meter.h"
#include "PX_View/core/PX_ProductFormatters.h"
#include "PX_View/core/PX_ValueToStringObject.h"
#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_Pane.h"
#include "PX_View/editors/PX_View_InfoDisplay.h"
#include "PX_View/panels/PX_View_PresetManager.h"
#include "PX_View/panels/PX_View_PresetSaver.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/render/PX_ContextPng.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "tests/support/PX_TestSupport.h"
#include "tools/marlo-skin/MarloSkin.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The product's formatters reach every registry made in this program, as in the product's editors.
const bool kFormattersInstalled = (PX_ProductFormatters::install(), true);

std::string readText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The band of a section's caption, where only its title stands.
float captionBand(const PX_ViewControl*) {
    return 20.0f;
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
    template <typename T>
    T* find(const std::string& name) {
        return dynamic_cast<T*>(find(name.c_str()));
    }
    // A value arriving from the host, as the adapters hand it on: the core first, then the
    // controls through the bridge's normal path.
    void hostSets(const char* shortName, float value) {
        const int32_t index = number("Marlo", shortName);
        core->setParameterValue(index, value, false);
        bridge->extern_setParameter(index, &value, false);
    }
    // The whole editor drawn at the scale.
    std::unique_ptr<PX_AGG_Context> draw(float scale = 1.0f) {
        const auto w = static_cast<int32_t>(MarloSkin::kWidth * scale),
                   h = static_cast<int32_t>(MarloSkin::kHeight * scale);
        auto context = std::make_unique<PX_AGG_Context>(w, h);
        context->setScale(scale, static_cast<float>(w), static_cast<float>(h));
        context->setPaintColour(0xFFFFFFFFu);
        const PX_Rect all{0, 0, MarloSkin::kWidth, MarloSkin::kHeight};
        context->fillRect(all);
        viewMan->getRootPane()->drawInRect(context.get(), &all, true, true, false);
        return context;
    }
    // Every control below the one named (depth first).
    static void below(PX_Tree* node, std::vector<PX_ViewControl*>& found) {
        for (PX_Tree* child = node ? node->firstChild : nullptr; child; child = child->next)
            if (auto* control = dynamic_cast<PX_ViewControl*>(child)) {
                found.push_back(control);
                below(control, found);
            }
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

// Every knob's caption is its value with its unit, through the port's formatter: after loading,
// after the host's automation (the bridge's normal path to the controls) and after the knob's own
// edit, which also puts the parameter's name and value into the header box's status record.
BOOST_AUTO_TEST_CASE(every_knob_shows_its_value_with_its_unit_whoever_moves_it) {
    SkinnedEditor editor;
    BOOST_TEST_REQUIRE(editor.find("Marlo") != nullptr);
    int32_t knobs = 0;
    std::vector<PX_ViewControl*> all;
    SkinnedEditor::below(editor.find("Marlo"), all);
    for (PX_ViewControl* control : all) {
        auto* knob = dynamic_cast<PX_View_Knob*>(control);
        if (!knob || !knob->getPort(0)->parameter) continue;
        ++knobs;
        const PX_ControlPort* port = knob->getPort(0);
        char expected[32] = {};
        port->formatter->format(editor.viewMan.get(), port->parameter, knob->getParameterValue(0), expected,
                                sizeof expected);
        BOOST_TEST_CONTEXT(port->parameter->shortName) {
            BOOST_TEST(knob->valueCaption);
            BOOST_TEST(knob->getAttachedLabelText() == std::string(expected));
        }
    }
    BOOST_TEST(knobs == 45);

    const struct {
        const char* shortName;
        float value;
        const char* text;
    } cases[] = {{"ingain", 6.0f, "6.00dB"}, {"speed", 7.5f, "7.50ips"}, {"fblp", 4000.0f, "4.00kHz"},
                 {"hlvl1", 50.0f, "50%"},    {"frange", 5.0f, "5.0ms"},  {"hiss", -85.0f, "-85.0dB"},
                 {"cm_mix", 100.0f, "100%"}, {"bias", -2.5f, "-2.50dB"}};
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT(c.shortName) {
            editor.hostSets(c.shortName, c.value);
            auto* knob = editor.find<PX_View_Knob>(std::string("Knob ") + c.shortName);
            BOOST_TEST_REQUIRE(knob != nullptr);
            BOOST_TEST(knob->getAttachedLabelText() == std::string(c.text));
        }
    }
    // The knob's own edit: the caption and the header box's record follow.
    auto* knob = editor.find<PX_View_Knob>("Knob ogain");
    const float v = -3.0f;
    knob->changeValue(0, &v);
    BOOST_TEST(knob->getAttachedLabelText() == std::string("-3.00dB"));
    const PX_StatusRecord* record = editor.viewMan->getStatusRecord(0);
    BOOST_TEST(record->title == std::string("Output Gain"));
    BOOST_TEST(record->detail == std::string("-3.00dB"));
    // A list shows its value's name.
    editor.hostSets("eqpre", 3.0f);
    BOOST_TEST(editor.find("Switch eqpre")->getAttachedLabelText() == std::string("NAB"));
}

// A switch between two states says the state's name: the product's formatters, the parameter's
// own value texts or the skin's names, on the key and in the header box; never a bare "On" or
// "Off" where the states have names.
BOOST_AUTO_TEST_CASE(two_state_switches_name_their_states) {
    SkinnedEditor editor;
    const struct {
        const char* shortName;
        const char* off;
        const char* on;
    } cases[] = {{"tptype", "Vintage", "Modern"},  {"mtrsrc", "In", "Out"},    {"mvurms", "VU", "RMS"},
                 {"nheads", "2 Heads", "4 Heads"}, {"outclp", "Over", "Clip"}, {"makeup", "Off", "On"},
                 {"hssmute", "Off", "On"}};
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT(c.shortName) {
            auto* button = editor.find<PX_View_Button>(std::string("Button ") + c.shortName);
            BOOST_TEST_REQUIRE(button != nullptr);
            BOOST_TEST(button->offText == std::string(c.off));
            BOOST_TEST(button->onText == std::string(c.on));
            for (const float value : {1.0f, 0.0f}) {
                button->changeValue(0, &value);
                button->showValueStatus();
                BOOST_TEST(editor.viewMan->getStatusRecord(0)->detail ==
                           std::string(value > 0 ? c.on : c.off));
            }
        }
    }
}

// Driven 12 dB over full scale through the core, the clip lights are lit on the drawn editor and
// the bypass light stays dark while Bypass is off; the head meters rest at rest with no audio; the
// bars carry their scales.
BOOST_AUTO_TEST_CASE(an_over_lights_the_clip_lights_and_the_rest_shows_rest) {
    SkinnedEditor editor;
    editor.hostSets("mode", 1.0f); // Delay: the feedback limiter runs too
    editor.hostSets("feedbk", 100.0f);
    const auto lens = [&](const char* meter) {
        const PX_Rect b = editor.find(meter)->getBounds();
        return PX_Point{b.x + b.w / 2.0f, b.y + b.h / 2.0f};
    };
    const auto lit = [](PX_AGG_Context& context, PX_Point at) {
        const PX_Pixel p = context.getPixel(static_cast<int32_t>(at.x), static_cast<int32_t>(at.y));
        return p.r > 180 && p.g < 120;
    };
    const auto tick = [&] {
        std::vector<PX_ViewControl*> all;
        SkinnedEditor::below(editor.find("Marlo"), all);
        for (PX_ViewControl* control : all)
            if (auto* meter = dynamic_cast<PX_View_Meter*>(control)) meter->timer();
    };
    // Silence first: everything at rest.
    for (int32_t i = 0; i < 40; ++i) editor.core->tick();
    tick();
    {
        auto context = editor.draw();
        for (const char* light : {"Meter m_cclip", "Meter m_oclip", "Meter m_fblim"})
            BOOST_TEST(!lit(*context, lens(light)), light);
        BOOST_TEST(editor.find<PX_View_Meter>("Meter m_h1mod")->value < 0.01f);
        BOOST_TEST(editor.find<PX_View_Meter>("Meter m_byp")->value < 0.5f);
    }
    // +12 dBFS.
    editor.core->getProcessDescription()->setSampleRate(48000.0);
    editor.core->reset();
    std::vector<float> left(64), right(64);
    float phase = 0.0f;
    for (int32_t block = 0; block < 400; ++block) {
        for (int32_t i = 0; i < 64; ++i) {
            phase += 0.0628f;
            left[i] = right[i] = 3.98f * std::sin(phase);
        }
        PX_ProcessDescription* pd = editor.core->getProcessDescription();
        pd->numSamples = 64;
        for (int32_t c = 0; c < PX_ProcessDescription::kMaxChannels; ++c) {
            pd->inputs[c] = c == 0 ? left.data() : c == 1 ? right.data() : nullptr;
            pd->outputs[c] = c == 0 ? left.data() : c == 1 ? right.data() : nullptr;
        }
        pd->tempo = 120.0;
        editor.core->process();
    }
    tick();
    auto context = editor.draw();
    for (const char* light : {"Meter m_cclip", "Meter m_oclip", "Meter m_fblim"})
        BOOST_TEST(lit(*context, lens(light)), light << " is dark");
    BOOST_TEST(!lit(*context, lens("Meter m_byp")));
    // Every bar has numbers under it.
    for (const char* mark : {"Meter m_vu1 -6 mark", "Meter m_pk1 0 mark", "Meter m_h1mod 100 mark"})
        BOOST_TEST(editor.find(mark) != nullptr, mark);
}

// Knobs of bipolar parameters grow their arc from the centre: at the centre nothing is lit, and
// a value above lights only the right half.
BOOST_AUTO_TEST_CASE(bipolar_knobs_grow_from_the_centre) {
    SkinnedEditor editor;
    const auto arc = [&](const char* shortName) {
        PX_Graphic* graphic = editor.find(("Knob " + std::string(shortName)).c_str())->getGraphic(1);
        return std::string(graphic ? graphic->getName() : "");
    };
    for (const char* centred : {"ingain", "ogain", "bias", "azimuth", "hpan1", "hpan4", "vuref", "cheadr"})
        BOOST_TEST(arc(centred) == "Marlo knob value centred", centred);
    for (const char* fromMinimum : {"speed", "hlvl1", "feedbk", "mix", "hiss", "ffinmul"})
        BOOST_TEST(arc(fromMinimum) == "Marlo knob value", fromMinimum);

    const PX_Rect b = editor.find("Knob ingain")->getBounds();
    const auto accentPixels = [&](bool rightHalf) {
        auto context = editor.draw();
        int32_t count = 0;
        for (int32_t y = static_cast<int32_t>(b.y); y < static_cast<int32_t>(b.y + b.h); ++y)
            for (int32_t x = static_cast<int32_t>(b.x); x < static_cast<int32_t>(b.x + b.w); ++x) {
                const bool right = static_cast<float>(x) >= b.x + b.w / 2.0f + 1.0f;
                const PX_Pixel p = context->getPixel(x, y);
                if (right == rightHalf && p.r > 200 && p.g > 130 && p.g < 190 && p.b < 100) ++count;
            }
        return count;
    };
    editor.hostSets("ingain", 0.0f);
    BOOST_TEST(accentPixels(false) + accentPixels(true) < 4);
    editor.hostSets("ingain", 12.0f);
    BOOST_TEST(accentPixels(true) > 20);
    BOOST_TEST(accentPixels(false) < 4);
}

// Nothing touches or crosses its section's border: every control and label below a section lies
// inside it with a margin of 2, and at 70, 100, 150 and 200 % every label's text fits its
// rectangle (the labels cut what does not fit). The header's controls stay in the header band,
// and the header box holds the longest name and value of a parameter at every scale.
BOOST_AUTO_TEST_CASE(everything_lies_inside_its_section_at_every_scale) {
    SkinnedEditor editor;
    std::vector<PX_ViewControl*> all;
    SkinnedEditor::below(editor.find("Marlo"), all);
    int32_t sections = 0, checked = 0;
    constexpr float kMargin = 2.0f;
    const float scales[] = {0.7f, 1.0f, 1.5f, 2.0f};
    std::vector<std::unique_ptr<PX_AGG_Context>> contexts;
    for (float scale : scales) {
        contexts.push_back(std::make_unique<PX_AGG_Context>(64, 64));
        contexts.back()->setScale(scale, 64, 64);
    }
    const auto fits = [&](PX_FontControl* label, const char* text, float width, float height, float size) {
        for (std::size_t i = 0; i < contexts.size(); ++i) {
            PX_AGG_Context& context = *contexts[i];
            context.setFont(label->getFont());
            context.setFontSize(size);
            const float room = width * scales[i];
            BOOST_TEST(context.getTextWidth(text) <= room,
                       label->getName() << " '" << text << "' is cut at " << scales[i] * 100 << " %");
        }
        BOOST_TEST(size * 1.2f <= height, label->getName() << " is too low for its text");
    };
    for (PX_ViewControl* section : all) {
        if (std::strncmp(section->getName(), "Section ", 8) != 0 || !dynamic_cast<PX_View_Pane*>(section))
            continue;
        ++sections;
        const PX_Rect s = section->getBounds();
        std::vector<PX_ViewControl*> inside;
        SkinnedEditor::below(section, inside);
        for (PX_ViewControl* control : inside) {
            if (std::strstr(control->getName(), " title")) continue; // in the caption band
            const PX_Rect r = control->getBounds();
            ++checked;
            BOOST_TEST((r.x >= s.x + kMargin && r.y >= s.y + captionBand(section) &&
                        r.x + r.w <= s.x + s.w - kMargin && r.y + r.h <= s.y + s.h - kMargin),
                       control->getName() << " touches the border of " << section->getName());
            // Labels of no text show a shape (ticks, the reels' parts, the tape).
            auto* label = dynamic_cast<PX_View_Label*>(control);
            if (label && std::strspn(label->getText(), " ") < std::strlen(label->getText()))
                fits(label, label->getText(), r.w, r.h, label->FontSize);
        }
    }
    BOOST_TEST(sections == 10);
    BOOST_TEST(checked > 250);
    // The header box: the parameter's long name on the left, its value large on the right.
    auto* status = editor.find<PX_View_InfoDisplay>("Status");
    BOOST_TEST_REQUIRE(status != nullptr);
    const PX_Rect box = status->getBounds();
    BOOST_TEST(box.y >= 2.0f);
    BOOST_TEST(box.y + box.h <= 38.0f);
    for (int32_t i = 0; i < editor.bridge->getNumParameters(false); ++i) {
        const ParameterInfo* info = editor.bridge->getParameterInfo(i, false);
        if (!info || editor.bridge->findParameter("Marlo", info->shortName) != info) continue;
        for (std::size_t k = 0; k < contexts.size(); ++k) {
            PX_AGG_Context& context = *contexts[k];
            context.setFont(status->getFont());
            context.setFontSize(status->FontSize);
            const float title = context.getTextWidth(info->longName);
            context.setFontSize(status->FontSize * status->bigFontScale);
            const float value = context.getTextWidth("-100.0dB");
            BOOST_TEST(title + value + 8.0f * scales[k] <= (box.w - 4.0f) * scales[k],
                       info->longName << " does not fit the header box at " << scales[k] * 100 << " %");
        }
    }
    const float bigLine = status->FontSize * status->bigFontScale * 1.2f;
    BOOST_TEST(status->bigOffset * box.h + bigLine <= box.h);
    BOOST_TEST(status->bottomOffset * box.h + status->FontSize * 1.2f <= box.h);
}

// An editor with the skin over a bridge that runs the preset operations on the user's library
// (the base view interface, loading states into the core), in the home the test gives it.
struct SkinnedPresetEditor {
    explicit SkinnedPresetEditor(const std::string& scripts) {
        PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
        core = std::make_unique<Marlo_AudioMan>(PX_FourCC("nvMR"));
        core->setHostName("Harness");
        core->setPluginAPI("VST3");
        core->initialize();
        bridge = std::make_unique<PresetBridgeKit::PresetBridge>(core.get());
        viewMan = std::make_unique<PresetBridgeKit::PresetViewMan>(bridge.get());
        bridge->initialize(viewMan.get());
        viewMan->setFolder(PX_ViewMan::kFolderScripts, (scripts + "/").c_str());
        viewMan->setFolder(PX_ViewMan::kFolderSkin, MARLO_SKIN_FILE);
        PX_Rect area{0, 0, MarloSkin::kWidth, MarloSkin::kHeight};
        viewMan->initialize(&area);
    }
    ~SkinnedPresetEditor() {
        viewMan.reset();
        bridge.reset();
    }
    template <typename T>
    T* find(const char* name) {
        PX_ViewControl* root = viewMan->getRootControl();
        return root ? dynamic_cast<T*>(root->findByName32(name)) : nullptr;
    }
    // Module "Marlo"'s stored values, by short name.
    std::map<std::string, float> values() {
        std::map<std::string, float> found;
        for (int32_t i = 0; i < bridge->getNumParameters(false); ++i) {
            const ParameterInfo* info = bridge->getParameterInfo(i, false);
            if (info && bridge->findParameter("Marlo", info->shortName) == info && info->getKind() != k_meter)
                found[info->shortName] = core->getParameterValue(i, false);
        }
        return found;
    }

    std::unique_ptr<Marlo_AudioMan> core;
    std::unique_ptr<PresetBridgeKit::PresetBridge> bridge;
    std::unique_ptr<PresetBridgeKit::PresetViewMan> viewMan;
};

// A preset saved from one editor (what the save dialog does with the typed name) is listed by the
// browser pane of a new instance, a press on it loads every value, the knobs show them and the
// header box shows the preset's name.
BOOST_AUTO_TEST_CASE(a_preset_saved_in_one_editor_loads_in_the_browser_of_another) {
    PX_Test::TempHome home;
    std::map<std::string, float> saved;
    {
        SkinnedPresetEditor first(home.path());
        BOOST_TEST_REQUIRE(first.find<PX_View_PresetSaver>("Preset save") != nullptr);
        for (const auto& [knob, value] : {std::pair{"Knob ingain", 7.5f}, std::pair{"Knob speed", 7.5f},
                                          std::pair{"Knob hpan2", -40.0f}}) {
            auto* control = first.find<PX_View_Knob>(knob);
            BOOST_TEST_REQUIRE(control != nullptr, knob);
            control->changeValue(0, &value);
        }
        const float vintage = 0.0f, nab = 3.0f;
        first.find<PX_View_Button>("Button tptype")->changeValue(0, &vintage);
        first.bridge->view_setParameter(first.bridge->findParameter("Marlo", "eqpost")->ParamID, &nab);
        BOOST_TEST_REQUIRE(first.bridge->savePreset("Tape Echo", nullptr, false, false));
        saved = first.values();
    }
    SkinnedPresetEditor second(home.path());
    BOOST_TEST((second.values() != saved)); // a fresh instance starts from the defaults
    auto* browse = second.find<PX_View_Button>("Preset browse");
    auto* pane = second.find<PX_ViewControl>("Preset browser");
    BOOST_TEST_REQUIRE((browse && pane));
    BOOST_TEST(!pane->isVisible(false));
    const PX_Rect key = browse->getBounds();
    browse->mouseDown({key.x + 4, key.y + 4}, 0);
    BOOST_TEST(pane->isVisible(false));
    auto* selector = second.find<PX_View_PresetSelector>("_ModulePresets");
    BOOST_TEST_REQUIRE(selector != nullptr);
    const PX_Rect list = selector->getBounds();
    PX_Point at{};
    bool listed = false;
    for (float y = list.y + 2.0f; y < list.y + list.h && !listed; y += 4.0f) {
        at = {list.x + 20.0f, y};
        const PresetListItem* item = selector->presetAtPoint(at);
        listed = item && std::string(item->getName()) == "Tape Echo";
    }
    BOOST_TEST_REQUIRE(listed, "the browser does not list the saved preset");
    selector->mouseDown(at, 0);
    BOOST_TEST((second.values() == saved));
    second.viewMan->idle(); // the tick refreshes the controls from the loaded values
    BOOST_TEST(second.find<PX_ViewControl>("Knob ingain")->getAttachedLabelText() == std::string("7.50dB"));
    BOOST_TEST(second.find<PX_View_Button>("Button tptype")->isOn() == false);
    BOOST_TEST(second.find<PX_ViewControl>("Switch eqpost")->getAttachedLabelText() == std::string("NAB"));
    auto* status = second.find<PX_View_InfoDisplay>("Status");
    BOOST_TEST(std::string(status->getPresetName() ? status->getPresetName() : "") == "Tape Echo");
}

// The whole editor at 100 % and 200 % on each page ("mode" 0, 1, 2).
BOOST_AUTO_TEST_CASE(golden_pages_at_100_and_200_percent) {
    const char* pages[] = {"marlo_editor_studio", "marlo_editor_delay", "marlo_editor_flange"};
    for (int32_t mode = 0; mode < 3; ++mode) {
        SkinnedEditor editor;
        const float value = static_cast<float>(mode);
        const int32_t number = editor.number("Marlo", "mode");
        editor.viewMan->getViewInterface()->view_setParameter(number, &value);
        BOOST_TEST_REQUIRE(editor.viewMan->getRootPane() != nullptr);
        checkPicture(pages[mode], *editor.draw(1.0f));
        checkPicture(std::string(pages[mode]) + "_200", *editor.draw(2.0f));
    }
}

// What the context keeps of every shape it rasterised (fills, arcs, lines, antialiased text) paints
// the very pixels of a context that keeps nothing: each page at 100 % and 200 %, drawn whole a
// second time over a fresh background, then once more through a clip (the repaint of one knob's
// area, where the shapes are cut), both times compared byte for byte.
BOOST_AUTO_TEST_CASE(a_repaint_from_kept_coverage_paints_the_same_pixels) {
    const auto paint = [](SkinnedEditor& editor, PX_AGG_Context& context, const PX_Rect& area) {
        context.pushClip();
        context.clipRect(area);
        context.setPaintColour(0xFFFFFFFFu);
        context.fillRect(area);
        editor.viewMan->getRootPane()->drawInRect(&context, &area, true, true, false);
        context.popClip();
    };
    const PX_Rect all{0, 0, MarloSkin::kWidth, MarloSkin::kHeight};
    for (int32_t mode = 0; mode < 3; ++mode) {
        SkinnedEditor editor;
        const float value = static_cast<float>(mode);
        editor.viewMan->getViewInterface()->view_setParameter(editor.number("Marlo", "mode"), &value);
        BOOST_TEST_REQUIRE(editor.viewMan->getRootPane() != nullptr);
        const PX_ViewControl* knob = editor.find("Knob ingain");
        BOOST_TEST_REQUIRE(knob != nullptr);
        const PX_Rect knobArea = knob->getBounds();
        for (const float scale : {1.0f, 2.0f}) {
            const auto w = static_cast<int32_t>(MarloSkin::kWidth * scale),
                       h = static_cast<int32_t>(MarloSkin::kHeight * scale);
            PX_AGG_Context kept(w, h), fresh(w, h);
            fresh.setCoverageCacheBudget(0);
            for (PX_AGG_Context* context : {&kept, &fresh}) {
                context->setScale(scale, static_cast<float>(w), static_cast<float>(h));
                context->setTextAntialiasing(true);
                paint(editor, *context, all);
            }
            const size_t hits = kept.getCoverageCache()->hits();
            paint(editor, kept, all);
            // Text, arcs and fills all come back.
            BOOST_TEST(kept.getCoverageCache()->hits() > hits + 200);
            BOOST_TEST(fresh.getCoverageCache() == nullptr);
            BOOST_TEST(std::memcmp(kept.getPixels(), fresh.getPixels(), sizeof(PX_Pixel) * w * h) == 0,
                       "mode " << mode << " at " << scale);
            for (int32_t round = 0; round < 2; ++round) paint(editor, kept, knobArea);
            paint(editor, fresh, knobArea);
            BOOST_TEST(std::memcmp(kept.getPixels(), fresh.getPixels(), sizeof(PX_Pixel) * w * h) == 0,
                       "mode " << mode << " at " << scale << ", the knob's area");
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
