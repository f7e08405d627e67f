#include "PX_Files/PX_VirtualTextFile.h"
#include "PX_View/core/PX_View_Pane.h"
#include "PX_View/core/PX_View_Surface.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PX_View/shapes/PX_Shape.h"
#include "tests/gui/ControlFixture.h"
#include "tests/gui/GuiTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using GuiKit::countLines;
using PX_Test::LogCapture;

void fill(PX_Context* context, const PX_Rect& r, uint32_t rgba) {
    const PX_Point box[] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    context->setPaintColour(rgba);
    context->fillPolygon(box, 4);
}

// A child that fills its bounds with one colour and counts its draws.
class Swatch : public PX_ViewControl {
public:
    Swatch(PX_ViewMan* viewManager, PX_Rect rect, uint32_t rgba, uint32_t kind = 0)
        : PX_ViewControl(viewManager, &rect), colour(rgba) {
        init(kind, 0, nullptr);
        setEditMode(false, false);
        visible = true;
    }
    void draw(PX_Context* context) override {
        ++draws;
        fill(context, bounds, colour);
    }
    uint32_t colour;
    int32_t draws = 0;
};

// The recording view manager with text preferences, script records and the scale it was given.
class PaneViewMan : public ControlKit::RecordingViewMan {
public:
    using ControlKit::RecordingViewMan::RecordingViewMan;
    const char* getTextPreference(const char* section, const char* key, const char* defaultValue) override {
        const char* stored = getPreference(section, key, 0);
        return stored ? stored : defaultValue;
    }
    PX_ScriptRecord* getScript(int32_t n) override {
        return n >= 0 && n < static_cast<int32_t>(records.size()) ? &records[static_cast<std::size_t>(n)]
                                                                  : nullptr;
    }
    void scheduleLoadTheme(int32_t index) override { scheduled.push_back(index); }
    void setGraphicsGamma(int32_t index) override { gamma = index; }
    int32_t getGraphicsGamma() override { return gamma; }

    std::vector<PX_ScriptRecord> records;
    std::vector<int32_t> scheduled;
    int32_t gamma = 2;
};

// An editor over a bridge with the parameters panes use: "PCore" with "PAGE", "GScale" and a
// layer parameter; the root is a 400 x 300 pane at 0, 0 outside edit mode.
struct Desk {
    Desk() {
        core = bridge.addModule("PCore", "PCore: Core");
        page = bridge.addParameter(core, ParameterInfo("PAGE", "Page", k_integer, 0, 16, 0, ""));
        scale = bridge.addParameter(core, ParameterInfo("GScale", "GUI Scale", k_integer, -3, 10, 0, ""));
        layer = bridge.addParameter(core, ParameterInfo("Layer", "Layer", k_integer, 0, 8, 0, ""));
        viewMan = std::make_unique<PaneViewMan>(&bridge);
        viewMan->registerBuiltIns();
        root = pane({0, 0, 400, 300}, nullptr);
        root->setName("root");
    }
    ~Desk() { viewMan.reset(); }

    // A pane of the type inside the parent (none: a top-level pane), outside edit mode.
    PX_View_Pane* pane(PX_Rect rect, PX_ViewControl* parent, const char* type = "Pane", int32_t mask = -1) {
        auto* made = dynamic_cast<PX_View_Pane*>(viewMan->createControl(type, &rect));
        BOOST_TEST_REQUIRE(made);
        made->setEditMode(false, false);
        if (parent)
            parent->addControl(made, mask, false);
        else
            viewMan->registerControl(made, false);
        return made;
    }
    Swatch* swatch(PX_ViewControl* parent, PX_Rect rect, uint32_t rgba, int32_t mask = -1,
                   uint32_t kind = 0) {
        auto* made = new Swatch(viewMan.get(), rect, rgba, kind);
        parent->addControl(made, mask, false);
        return made;
    }
    PX_Colour* colour(const char* name, uint32_t rgba) {
        auto* made = new PX_Colour(viewMan.get(), name, rgba);
        viewMan->addColour(made);
        return made;
    }

    GuiKit::FakeBridge bridge;
    std::unique_ptr<PaneViewMan> viewMan;
    PX_View_Pane* root = nullptr;
    int32_t core = 0, page = 0, scale = 0, layer = 0;
};

std::string written(PX_ViewControl* control) {
    PX_VirtualTextFile file;
    control->writeControl(&file);
    control->writeProperties(&file);
    return file.text;
}

std::vector<std::string> menuTexts(const PaneViewMan& viewMan) {
    std::vector<std::string> texts;
    for (const auto& item : viewMan.items) texts.push_back(item.text);
    return texts;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_Pane_suite)

// The lines of a pane as a skin holds them: a fresh pane writes its layer and the three
// descriptors whose constructed values differ from their defaults; a busier one its layers, a
// layer's graphic and its switches.
BOOST_AUTO_TEST_CASE(skin_lines_of_a_fresh_and_a_busy_pane) {
    Desk desk;
    PX_View_Pane* fresh = desk.pane({10, 20, 100, 50}, desk.root);
    fresh->setName("fresh");
    BOOST_TEST(written(fresh) == "\n\nCONTROL type='Pane' name='fresh' bounds='10.00 20.00 100.00 50.00' "
                                 "parent='root' layerMask='1'"
                                 "\nPROPERTY control='fresh' name='colours' id='0' value='none'"
                                 "\nPROPERTY control='fresh' name='colours' id='1' value='none'"
                                 "\nPROPERTY control='fresh' name='colours' id='2' value='none'"
                                 "\nPROPERTY control='fresh' name='colours' id='3' value='none'" +
                                     [] {
                                         std::string slots;
                                         for (int i = 0; i < 32; ++i)
                                             slots += "\nPROPERTY control='fresh' name='graphics' id='" +
                                                      std::to_string(i) + "' value='none'";
                                         return slots;
                                     }() +
                                     "\nPROPERTY control='fresh' name='layer' id='0' value='Layer 1'"
                                     "\nPROPERTY control='fresh' name='BlendMode' id='0' value='normal'"
                                     "\nPROPERTY control='fresh' name='Radius' id='0' value='12.00'"
                                     "\nPROPERTY control='fresh' name='isAboveOverlays' id='0' value='NO'");

    PX_View_Pane* busy = desk.pane({0, 0, 100, 50}, desk.root, "CollPane");
    busy->setName("busy");
    PX_Graphic* shape = new PX_RoundRect(desk.viewMan.get(), 0);
    shape->setName("shape");
    desk.viewMan->addGraphic(shape);
    for (const auto& [property, id, value] :
         std::vector<std::tuple<const char*, int, const char*>>{{"layer", 1, "Open"},
                                                                {"layer", 2, "-"},
                                                                {"graphics", 1, "shape"},
                                                                {"movable", 0, "YES"},
                                                                {"disableStandardMenu", 0, "YES"},
                                                                {"BlendMode", 0, "screen"},
                                                                {"OScache", 0, "NO"},
                                                                {"Z Layer", 0, "4"}})
        busy->setProperty(property, id, value);
    const std::string lines = written(busy);
    for (const char* expected :
         {"CONTROL type='CollPane' name='busy'", "\nPROPERTY control='busy' name='layer' id='1' value='Open'",
          "\nPROPERTY control='busy' name='layer' id='2' value='-'",
          "\nPROPERTY control='busy' name='graphics' id='1' value='shape'",
          "\nPROPERTY control='busy' name='movable' id='0' value='YES'",
          "\nPROPERTY control='busy' name='disableStandardMenu' id='0' value='YES'",
          "\nPROPERTY control='busy' name='BlendMode' id='0' value='screen'",
          "\nPROPERTY control='busy' name='keepOffscreenCached' id='0' value='NO'",
          "\nPROPERTY control='busy' name='Z Layer' id='0' value='4'"})
        BOOST_TEST(lines.find(expected) != std::string::npos, expected);
    BOOST_TEST(busy->getNumLayers() == 3);
}

// Layer ids from a skin, createLayer and setLayerName stay within the 32 layers: names, graphic
// slots and masks are 32 wide. Refusals are logged and change nothing.
BOOST_AUTO_TEST_CASE(layer_ids_outside_0_to_31_are_refused) {
    Desk desk;
    PX_View_Pane* pane = desk.pane({0, 0, 100, 100}, desk.root);
    LogCapture log;
    struct Case {
        const char* property;
        int32_t id;
        int32_t layers;
    };
    for (const Case& c : {Case{"layer", -1, 1}, Case{"layer", 32, 1}, Case{"layer", 1000000, 1},
                          Case{"graphics", 40, 1}, Case{"layer", 31, 32}}) {
        pane->setProperty(c.property, c.id, "Named");
        BOOST_TEST(pane->getNumLayers() == c.layers, c.property << " " << c.id);
    }
    BOOST_TEST(countLines(log, "refused (layers 0 to 31)") == 4);
    BOOST_TEST(std::string(pane->getLayerName(31)) == "Named");
    BOOST_TEST(pane->getLayerName(32) == nullptr);

    pane->createLayer("one too many");
    BOOST_TEST(pane->getNumLayers() == 32);
    BOOST_TEST(countLines(log, "createLayer refused, a pane holds 32 layers") == 1);
    pane->setLayerName(32, "x");
    pane->setLayerName(-5, "x");
    BOOST_TEST(countLines(log, "setLayerName refused") == 2);

    // A name is cut at 31 characters; a z-level beyond 127 is held to it.
    pane->setLayerName(3, "0123456789012345678901234567890123456789");
    BOOST_TEST(std::string(pane->getLayerName(3)) == "0123456789012345678901234567890");
    pane->setProperty("Z Layer", 0, "100000");
    BOOST_TEST(pane->getZLevel() == 127);
}

// Message 52 moves the sender into the pane on the given layers; the pane itself, an ancestor of
// the pane (the tree would get a cycle) and an immutable pane refuse.
BOOST_AUTO_TEST_CASE(embedding_refuses_the_pane_and_its_ancestors) {
    Desk desk;
    PX_View_Pane* outer = desk.pane({0, 0, 200, 200}, desk.root);
    PX_View_Pane* inner = desk.pane({10, 10, 100, 100}, outer);
    Swatch* loose = desk.swatch(desk.root, {250, 10, 20, 20}, 0xFF0000FFu);
    LogCapture log;

    inner->receive(loose, PX_ViewMsg::kEmbed, 2, nullptr);
    BOOST_TEST(loose->parent == inner);
    BOOST_TEST(loose->getLayerMask() == 2);
    BOOST_TEST(countLines(log, " - 250.00 250.00") == 1);

    for (PX_ViewControl* sender : std::vector<PX_ViewControl*>{inner, outer, desk.root}) {
        inner->receive(sender, PX_ViewMsg::kEmbed, 1, nullptr);
        BOOST_TEST(inner->parent == outer);
        BOOST_TEST(outer->parent == desk.root);
    }
    BOOST_TEST(countLines(log, "cannot be embedded into it") == 2);

    Swatch* other = desk.swatch(desk.root, {300, 10, 20, 20}, 0xFF0000FFu);
    inner->setStateFlags(false, true, false); // immutable
    inner->receive(other, PX_ViewMsg::kEmbed, 1, nullptr);
    BOOST_TEST(other->parent == desk.root);
}

// A pane raised by its z-level joins the overlay list when it is drawn, is drawn by the overlay
// pass only, and leaves the list when it is deleted, so the overlay pass never reaches freed memory.
BOOST_AUTO_TEST_CASE(a_raised_pane_leaves_the_overlay_list_when_deleted) {
    Desk desk;
    PX_View_Pane* raised = desk.pane({20, 20, 50, 50}, desk.root);
    Swatch* inside = desk.swatch(raised, {30, 30, 10, 10}, 0x00FF00FFu);
    raised->setProperty("Z Layer", 0, "3");
    PX_Context context;
    context.setSize(400, 300);
    const PX_Rect all{0, 0, 400, 300};
    desk.root->drawInRect(&context, &all, true, false, false);
    BOOST_TEST(desk.viewMan->PX_ViewMan::findOverlay(raised) == 0);
    BOOST_TEST(inside->draws == 0); // not in the tree pass
    raised->paintInRect(&context, &all);
    BOOST_TEST(inside->draws == 1);

    raised->unlink();
    delete raised;
    BOOST_TEST(desk.viewMan->getOverlay(0) == nullptr);
}

// A CollPane with layers "Open" and "-": "-" shrinks the parent by the pane's height and the pane
// draws nothing; "Open" grows the parent again. Selecting "-" again changes nothing more.
BOOST_AUTO_TEST_CASE(a_collapsible_pane_shrinks_and_grows_its_parent) {
    Desk desk;
    PX_View_Pane* holder = desk.pane({0, 0, 200, 150}, desk.root);
    PX_View_Pane* fold = desk.pane({0, 100, 200, 50}, holder, "CollPane");
    fold->setLayerName(0, "Open");
    fold->createLayer("-");
    BOOST_TEST(fold->collapsed);
    BOOST_TEST(holder->getBounds().h == 100.0f);
    fold->setLayer(1);
    BOOST_TEST(holder->getBounds().h == 100.0f);
    PX_Colour* blue = desk.colour("paneBlue", 0x0000FFFFu);
    fold->setColour(blue, 0);
    PX_Context context;
    context.setSize(200, 150);
    fold->draw(&context);
    BOOST_TEST(context.getPixel(100, 125).a == 0);
    fold->setLayer(0);
    BOOST_TEST(!fold->collapsed);
    BOOST_TEST(holder->getBounds().h == 150.0f);
    fold->draw(&context);
    BOOST_TEST(context.getPixel(100, 125).b == 255);
    BOOST_TEST(std::string(fold->getPrototype()->name) == "CollPane");
}

// Children on layer mask 2 show only while layer 1 is current; a value out of range selects layer
// 0; the bound parameter follows setLayer and message 38 tells the others.
BOOST_AUTO_TEST_CASE(children_show_with_their_layer) {
    Desk desk;
    PX_View_Pane* pane = desk.pane({0, 0, 100, 100}, desk.root);
    pane->createLayer(nullptr);
    pane->setLayer(0);
    Swatch* first = desk.swatch(pane, {0, 0, 10, 10}, 0xFFu, 1);
    Swatch* second = desk.swatch(pane, {0, 0, 10, 10}, 0xFFu, 2);
    Swatch* both = desk.swatch(pane, {0, 0, 10, 10}, 0xFFu, 3);
    Swatch* current = desk.swatch(pane, {0, 0, 10, 10}, 0xFFu, -1); // the current layer's bit
    BOOST_TEST(current->getLayerMask() == 1);
    BOOST_TEST((first->visible && !second->visible && both->visible));

    pane->connectParameterPort(pane->getPort(0), desk.bridge.getParameterInfo(desk.layer, false));
    pane->setLayer(1);
    BOOST_TEST((!first->visible && second->visible && both->visible && !current->visible));
    BOOST_TEST(desk.bridge.value(desk.layer) == 1.0f);
    const float outside = 7.0f;
    pane->setParameterValue(0, &outside);
    BOOST_TEST(pane->getCurrentLayer() == 0);
    BOOST_TEST((first->visible && !second->visible));
}

// A hideOnInit pane hides when the view is initialised and stays hidden when its parent shows all
// its children; shown alone it shows. An above-overlays pane is counted while it is visible.
BOOST_AUTO_TEST_CASE(hide_on_init_and_above_overlays) {
    Desk desk;
    PX_View_Pane* holder = desk.pane({0, 0, 200, 200}, desk.root);
    Swatch* before = desk.swatch(holder, {0, 0, 10, 10}, 0xFFu);
    PX_View_Pane* hidden = desk.pane({20, 20, 50, 50}, holder);
    Swatch* after = desk.swatch(holder, {0, 0, 10, 10}, 0xFFu);
    hidden->setProperty("hideOnInit", 0, "YES");
    hidden->receive(desk.viewMan.get(), PX_ViewMsg::kViewInitialized, 0, nullptr);
    BOOST_TEST(!hidden->visible);
    before->setVisible(true, -1, true);
    BOOST_TEST((before->visible && !hidden->visible && after->visible));
    hidden->setVisible(true, -1, false);
    BOOST_TEST(hidden->visible);

    PX_View_Pane* above = desk.pane({0, 0, 50, 50}, holder);
    LogCapture log;
    above->setProperty("isAboveOverlays", 0, "YES");
    BOOST_TEST(desk.viewMan->getAboveOverlayCount() == 1);
    above->setVisible(false, -1, false);
    above->setVisible(false, -1, false);
    BOOST_TEST(desk.viewMan->getAboveOverlayCount() == 0);
    above->setVisible(true, -1, false);
    BOOST_TEST(desk.viewMan->getAboveOverlayCount() == 1);
    BOOST_TEST(countLines(log, "Above Overlays setVisible") == 3);
}

// The standard menu: the scripts when there are two or more, the 14 GUI sizes with the editor's
// size at each factor, text antialiasing and the gamma submenu. With disableStandardMenu the right
// click passes on. The commands write "GScale", set the scale, flip the preference, set gamma.
BOOST_AUTO_TEST_CASE(the_standard_menu_lists_scripts_sizes_antialiasing_and_gamma) {
    Desk desk;
    desk.root->getBoundsRef() = {0, 0, 920, 680};
    PX_View_Pane* pane = desk.pane({0, 0, 100, 100}, desk.root);
    pane->setProperty("disableStandardMenu", 0, "YES");
    BOOST_TEST(!pane->mouseDown({5, 5}, PX_Modifier::kRightButton));
    BOOST_TEST(desk.viewMan->items.empty());

    PX_View_Pane* menuPane = desk.pane({0, 0, 100, 100}, desk.root);
    PX_ScriptRecord skin, theme;
    PX_STD::Strcpy(skin.name, "Marlo");
    PX_STD::Strcpy(skin.path, "/skins/Marlo.txt");
    PX_STD::Strcpy(theme.name, "Dark");
    PX_STD::Strcpy(theme.path, "/themes/Dark.txt");
    theme.theme = 1;
    desk.viewMan->records = {skin, theme};
    desk.viewMan->setFolder(PX_ViewMan::kFolderSkin, "/other/Marlo.txt");
    BOOST_TEST(menuPane->mouseDown({5, 5}, PX_Modifier::kRightButton));
    const std::vector<std::string> expected = {"Marlo",
                                               "Dark",
                                               "-",
                                               "make default",
                                               "-",
                                               "70% - 644 x 476",
                                               "80% - 736 x 544",
                                               "90% - 828 x 612",
                                               "100% - 920 x 680",
                                               "110% - 1012 x 748",
                                               "120% - 1104 x 816",
                                               "130% - 1196 x 883",
                                               "140% - 1288 x 952",
                                               "150% - 1380 x 1020",
                                               "160% - 1472 x 1088",
                                               "170% - 1564 x 1156",
                                               "180% - 1656 x 1224",
                                               "190% - 1748 x 1292",
                                               "200% - 1840 x 1360",
                                               "-",
                                               "Text Antialiasing",
                                               "Gamma",
                                               "brighter",
                                               "bright",
                                               "neutral",
                                               "dark",
                                               "darker"};
    BOOST_TEST(menuTexts(*desk.viewMan) == expected, boost::test_tools::per_element());
    const auto& items = desk.viewMan->items;
    BOOST_TEST((items[0].flags & PX_MenuFlag::kChecked) != 0); // the same file name
    BOOST_TEST((items[1].flags & PX_MenuFlag::kChecked) == 0); // a theme of another path
    BOOST_TEST(items[3].value == 999 * 65536 + 23);
    BOOST_TEST((items[8].flags & PX_MenuFlag::kChecked) != 0); // 100%
    BOOST_TEST(items[9].value == 5 * 65536 + 5);
    BOOST_TEST((items[20].flags & PX_MenuFlag::kChecked) != 0); // antialiasing "YES" by default
    BOOST_TEST((items[24].flags & PX_MenuFlag::kChecked) != 0); // "neutral"

    auto choose = [&](int32_t value, const char* text = "") {
        PX_MenuItem item;
        item.value = value;
        item.text = const_cast<char*>(text);
        return menuPane->performMenuCommand({5, 5}, 0, 1, &item);
    };
    BOOST_TEST(choose(12 * 65536 + 5)); // "180%"
    BOOST_TEST(desk.bridge.value(desk.scale) == 8.0f);
    BOOST_TEST(desk.viewMan->getScale() == 1.8f);
    choose(30);
    BOOST_TEST(std::string(desk.viewMan->getTextPreference("AllViews", "Text Antialiasing", "")) == "NO");
    choose(30);
    BOOST_TEST(std::string(desk.viewMan->getTextPreference("AllViews", "Text Antialiasing", "")) == "YES");
    choose(4 * 65536 + 31);
    BOOST_TEST(desk.viewMan->gamma == 4);
    choose(1 * 65536 + 23);
    BOOST_TEST(desk.viewMan->scheduled == std::vector<int32_t>{1});
}

// A click on a pane whose current layer is "#page3" selects page 3; "#page0" selects nothing. A
// movable pane dragged past its parent's edges stops at them; other clicks go to the parent.
BOOST_AUTO_TEST_CASE(page_layers_and_moving) {
    Desk desk;
    PX_View_Pane* holder = desk.pane({100, 100, 200, 150}, desk.root);
    PX_View_Pane* pane = desk.pane({120, 120, 40, 30}, holder);
    for (const auto& [layerName, expected] : std::vector<std::pair<const char*, float>>{
             {"#page3", 3.0f}, {"#page0", 3.0f}, {"#pagex", 3.0f}, {"#page12", 12.0f}}) {
        pane->setLayerName(0, layerName);
        BOOST_TEST(!pane->mouseDown({130, 130}, 0));
        BOOST_TEST(desk.bridge.value(desk.page) == expected, layerName);
    }

    pane->setProperty("movable", 0, "YES");
    BOOST_TEST(pane->mouseDown({130, 130}, 0));
    BOOST_TEST(desk.viewMan->PX_ViewMan::findOverlay(pane) >= 0);
    pane->mouseDrag({130.4f, 140.6f});
    BOOST_TEST((pane->getBounds().x == 120.0f && pane->getBounds().y == 131.0f));
    pane->mouseDrag({500, -500});
    BOOST_TEST((pane->getBounds().x == 260.0f && pane->getBounds().y == 100.0f));
    pane->mouseDrag({-500, 500});
    BOOST_TEST((pane->getBounds().x == 100.0f && pane->getBounds().y == 220.0f));
    pane->mouseUp({0, 0});
}

// The cached off-screen content serves the next redraw without drawing the children again;
// "un-cache" makes them draw.
BOOST_AUTO_TEST_CASE(the_offscreen_cache_is_reused_until_uncached) {
    Desk desk;
    PX_View_Pane* pane = desk.pane({10, 10, 60, 40}, desk.root);
    pane->setProperty("useOffscreen", 0, "YES");
    Swatch* child = desk.swatch(pane, {20, 20, 20, 20}, 0xFF0000FFu);
    PX_Context target;
    target.setSize(100, 80);
    const PX_Rect all{0, 0, 100, 80};
    pane->drawInRect(&target, &all, true, false, false);
    BOOST_TEST(child->draws == 1);
    BOOST_TEST(pane->getOffScreenContext() != nullptr);
    BOOST_TEST(target.getPixel(25, 25).r == 255);
    target.clear();
    pane->drawInRect(&target, &all, true, false, false);
    BOOST_TEST(child->draws == 1);
    BOOST_TEST(target.getPixel(25, 25).r == 255); // from the cache
    PX_MenuItem uncache;
    uncache.value = PX_View_Pane::kUncache * 65536 + 5;
    pane->performMenuCommand({0, 0}, PX_MenuFlag::kDesignOwner, 1, &uncache);
    pane->drawInRect(&target, &all, true, false, false);
    BOOST_TEST(child->draws == 2);
}

// A RoundedPane's background is the shared "defaultRoundRect" (made once, with the default
// colours); written to a skin it is a "Pane" with that graphic.
BOOST_AUTO_TEST_CASE(a_rounded_pane_is_written_as_a_pane_with_its_graphic) {
    Desk desk;
    desk.colour("defaultBackground", 0x202020FFu);
    PX_Rect area{0, 0, 80, 40};
    auto* first = dynamic_cast<PX_View_Pane*>(desk.viewMan->createControl("RoundedPane", &area));
    auto* second = dynamic_cast<PX_View_Pane*>(desk.viewMan->createControl("RoundedPane", &area));
    BOOST_TEST_REQUIRE((first && second));
    desk.root->addControl(first, -1, false);
    desk.root->addControl(second, -1, false);
    PX_Graphic* shape = desk.viewMan->findGraphic("defaultRoundRect");
    BOOST_TEST_REQUIRE(shape);
    BOOST_TEST((first->getGraphic(0) == shape && second->getGraphic(0) == shape));
    first->setName("rounded");
    const std::string lines = written(first);
    BOOST_TEST(lines.find("CONTROL type='Pane' name='rounded'") != std::string::npos);
    BOOST_TEST(lines.find("name='graphics' id='0' value='defaultRoundRect'") != std::string::npos);
}

// Message 66 shows a layer by name: the highlight frame of a pane with BackHighlight, the layer of
// a pane without; a hidden pane asks its parent (message 87) to show it, which switches the
// parent's layer unless the control under the mouse would disappear.
BOOST_AUTO_TEST_CASE(hints_select_and_highlight_layers) {
    Desk desk;
    PX_View_Pane* holder = desk.pane({0, 0, 300, 300}, desk.root);
    holder->createLayer("Second");
    holder->setLayer(0);
    Swatch* onFirst = desk.swatch(holder, {0, 0, 10, 10}, 0xFFu, 1);
    PX_View_Pane* pane = desk.pane({10, 10, 100, 100}, holder, "Pane", 2);
    pane->setLayerName(0, "Main");
    pane->createLayer("Detail");
    pane->setLayer(0);
    BOOST_TEST(!pane->visible);

    desk.viewMan->setFocusControl(onFirst);
    LogCapture log;
    pane->receive(nullptr, PX_ViewMsg::kHintText, 1, const_cast<char*>("Detail"));
    BOOST_TEST(pane->getCurrentLayer() == 1);
    BOOST_TEST(holder->getCurrentLayer() == 0);
    BOOST_TEST(countLines(log, "Can not switch layer because current control would become invisible") == 1);
    desk.viewMan->setFocusControl(nullptr);
    pane->receive(nullptr, PX_ViewMsg::kHintText, 1, const_cast<char*>("Main"));
    BOOST_TEST(holder->getCurrentLayer() == 1);
    BOOST_TEST(pane->visible);

    pane->setColour(desk.colour("glow", 0xFFFF00FFu), 2);
    pane->receive(nullptr, PX_ViewMsg::kHintText, 1, const_cast<char*>("Main"));
    BOOST_TEST(pane->highlight == 1);
    pane->receive(nullptr, PX_ViewMsg::kHintText, 0, const_cast<char*>("Main"));
    BOOST_TEST(pane->highlight == PX_View_Pane::kNoHighlight);
}

// The design menu lists the pane's switches and blend modes; its commands embed the selection,
// number the children after the pane's name, snap them to whole pixels and set the blend mode.
BOOST_AUTO_TEST_CASE(the_design_menu_and_its_commands) {
    Desk desk;
    PX_View_Pane* pane = desk.pane({0, 0, 200, 200}, desk.root);
    pane->setName("Mix");
    pane->setProperty("movable", 0, "YES");
    Swatch* a = desk.swatch(pane, {10.7f, 20.2f, 30.6f, 30.0f}, 0xFFu);
    Swatch* b = desk.swatch(a, {12.0f, 22.0f, 40.4f, 10.0f}, 0xFFu);
    Swatch* loose = desk.swatch(desk.root, {250, 10, 20, 20}, 0xFFu);
    loose->setFlags(PX_ControlFlag::kSelected, true);
    desk.viewMan->setSelectionHead(loose);

    pane->buildEditMenu({0, 0});
    const std::vector<std::string> texts = menuTexts(*desk.viewMan);
    const std::vector<std::string> head = {
        "Mix", "-", "Selection", "embed to Layer", "-", "rename Layer 1", "-", "movable"};
    BOOST_TEST(std::vector<std::string>(texts.begin(), texts.begin() + 8) == head,
               boost::test_tools::per_element());
    BOOST_TEST((desk.viewMan->items[7].flags & PX_MenuFlag::kChecked) != 0);
    BOOST_TEST(texts.back() == "inject file");
    BOOST_TEST(std::count(texts.begin(), texts.end(), "normal") == 1);

    auto design = [&](int32_t command) {
        PX_MenuItem item;
        item.value = command * 65536 + 5;
        return pane->performMenuCommand({0, 0}, PX_MenuFlag::kDesignOwner, 1, &item);
    };
    BOOST_TEST(design(PX_View_Pane::kEmbed));
    BOOST_TEST(loose->parent == pane);
    BOOST_TEST(loose->getLayerMask() == 1);
    design(PX_View_Pane::kEnumerate);
    BOOST_TEST(std::string(a->getName()) == "Mix__0"); // a swatch has no type name
    BOOST_TEST(std::string(b->getName()) == "Mix__1");
    BOOST_TEST(std::string(loose->getName()) == "Mix__2");
    design(PX_View_Pane::kIntegerize);
    BOOST_TEST((a->getBounds().x == 10.0f && a->getBounds().y == 20.0f && a->getBounds().w == 30.0f));
    BOOST_TEST(b->getBounds().w == 40.0f);
    design(PX_View_Pane::kBlendModeBase + 3);
    BOOST_TEST(pane->blendMode == 3);
    design(PX_View_Pane::kMovable);
    BOOST_TEST(!pane->movable);
}

// A clickThrough pane is not hit itself outside edit mode; its children are. Rack members move
// before or after their visible neighbours when clicked at their top or bottom edge.
BOOST_AUTO_TEST_CASE(click_through_and_rack_members) {
    Desk desk;
    PX_View_Pane* holder = desk.pane({0, 0, 300, 300}, desk.root);
    PX_View_Pane* glass = desk.pane({0, 0, 100, 100}, holder);
    Swatch* button = desk.swatch(glass, {10, 10, 20, 20}, 0xFFu);
    glass->setProperty("clickThrough", 0, "YES");
    BOOST_TEST(glass->getControlInPoint({50, 50}, false, nullptr) == nullptr);
    BOOST_TEST(glass->getControlInPoint({15, 15}, false, nullptr) == button);
    glass->setEditMode(true, false);
    BOOST_TEST(glass->getControlInPoint({50, 50}, false, nullptr) == glass);

    PX_View_Pane* rack = desk.pane({0, 0, 100, 300}, desk.root);
    PX_View_Pane* first = desk.pane({0, 0, 100, 50}, rack);
    PX_View_Pane* second = desk.pane({0, 50, 100, 50}, rack);
    PX_View_Pane* third = desk.pane({0, 100, 100, 50}, rack);
    second->setProperty("RackMember", 0, "YES");
    BOOST_TEST(!second->mouseDown({50, 52}, 0));
    BOOST_TEST(rack->firstChild == second);
    BOOST_TEST(second->next == first);
    BOOST_TEST(!second->mouseDown({50, 98}, 0));
    BOOST_TEST(first->next == second);
    BOOST_TEST(second->next == third);
}

//--- pictures ------------------------------------------------------------------------------------

// Panes composited over a striped backdrop: a multiply pane, a pane whose surface screens the
// children after it onto the pane, a "live drawing" surface, a rounded highlight frame, a filled
// highlight with a border, an inset background.
BOOST_AUTO_TEST_CASE(compositing_picture) {
    Desk desk;
    desk.root->getBoundsRef() = {0, 0, 240, 160};
    PX_Context target;
    target.setSize(240, 160);
    for (int i = 0; i < 12; ++i)
        fill(&target, {static_cast<float>(i * 20), 0, 20, 160}, i % 2 ? 0x3060A0FFu : 0xE0E0E0FFu);

    PX_Colour* orange = desk.colour("paneOrange", 0xFF8800FFu);
    PX_Colour* grey = desk.colour("paneGrey", 0x808080C0u);
    PX_Colour* border = desk.colour("paneBorder", 0x000000FFu);
    PX_Colour* glow = desk.colour("paneGlow", 0xFFFF00FFu);

    PX_View_Pane* multiply = desk.pane({10, 10, 60, 60}, desk.root);
    multiply->setProperty("useOffscreen", 0, "YES");
    multiply->setProperty("BlendMode", 0, "multiply");
    multiply->setColour(orange, 0);
    desk.swatch(multiply, {20, 20, 20, 40}, 0x00C000FFu);

    PX_View_Pane* screened = desk.pane({90, 10, 60, 60}, desk.root);
    screened->setProperty("useOffscreen", 0, "YES");
    screened->setColour(grey, 0);
    desk.swatch(screened, {95, 15, 30, 30}, 0xC00000FFu);
    auto* surface = dynamic_cast<PX_View_Surface*>(desk.viewMan->createControl("Surface", nullptr));
    BOOST_TEST_REQUIRE(surface);
    surface->setProperty("compositing", 0, "offscreen buffer");
    surface->setProperty("BlendMode", 0, "screen");
    screened->addControl(surface, -1, false);
    desk.swatch(screened, {110, 30, 35, 35}, 0x0000C0FFu);

    PX_View_Pane* live = desk.pane({170, 10, 60, 60}, desk.root);
    live->setProperty("useOffscreen", 0, "YES");
    live->setColour(orange, 0);
    auto* liveSurface = dynamic_cast<PX_View_Surface*>(desk.viewMan->createControl("Surface", nullptr));
    liveSurface->setProperty("compositing", 0, "live drawing");
    liveSurface->setProperty("BlendMode", 0, "difference");
    live->addControl(liveSurface, -1, false);
    desk.swatch(live, {160, 30, 40, 20}, 0x00FF00FFu); // beyond the pane: drawn straight into the target

    PX_View_Pane* rounded = desk.pane({10, 90, 60, 60}, desk.root);
    rounded->setColour(grey, 0);
    rounded->setColour(glow, 2);
    rounded->setProperty("Radius", 0, "8");
    rounded->setLayerName(0, "lit");
    rounded->receive(nullptr, PX_ViewMsg::kHintText, 1, const_cast<char*>("lit"));

    PX_View_Pane* flat = desk.pane({90, 90, 60, 60}, desk.root);
    flat->setColour(border, 1);
    flat->setColour(glow, 2);
    flat->setProperty("Radius", 0, "0");
    flat->highlight = 0;

    PX_View_Pane* inset = desk.pane({170, 90, 60, 60}, desk.root);
    inset->setColour(orange, 0);
    inset->setProperty("Inset", 0, "10");
    inset->setColour(border, 1);

    const PX_Rect all{0, 0, 240, 160};
    desk.root->drawInRect(&target, &all, true, false, false);
    GuiKit::checkGoldenPicture("pane_compositing", target);

    // Multiply of orange over the light stripe (224) and the dark one (48, 96, 160); the screened
    // blue over red is lighter in red than the pane's red alone.
    BOOST_TEST(target.getPixel(12, 12).r == 224);
    BOOST_TEST(target.getPixel(12, 12).g == 119);
    const PX_Pixel redOnly = target.getPixel(97, 17), both = target.getPixel(115, 35);
    BOOST_TEST((both.r == redOnly.r && both.b > 150));
    BOOST_TEST(target.getPixel(165, 35).g == 255); // live drawing outside the pane
}

// Every blend mode of a pane, left to right 0 to 10, over a backdrop of a ramp: the pane's buffer
// holds a translucent and an opaque colour band.
BOOST_AUTO_TEST_CASE(blend_modes_picture) {
    Desk desk;
    desk.root->getBoundsRef() = {0, 0, 242, 60};
    PX_Context target;
    target.setSize(242, 60);
    for (int x = 0; x < 242; x += 2)
        fill(&target, {static_cast<float>(x), 0, 2, 60},
             0xFF000000u | static_cast<uint32_t>(x) << 8 | static_cast<uint32_t>(255 - x) << 16 | 0xFFu);
    for (int mode = 0; mode <= 10; ++mode) {
        PX_View_Pane* pane = desk.pane({static_cast<float>(2 + mode * 22), 4, 20, 52}, desk.root);
        pane->setProperty("useOffscreen", 0, "YES");
        pane->blendMode = mode;
        const float x = static_cast<float>(2 + mode * 22);
        desk.swatch(pane, {x, 4, 20, 24}, 0x20A0E080u);
        desk.swatch(pane, {x, 30, 20, 24}, 0xE0A020FFu);
    }
    const PX_Rect all{0, 0, 242, 60};
    desk.root->drawInRect(&target, &all, true, false, false);
    GuiKit::checkGoldenPicture("pane_blend_modes", target);
    // The opaque band of the normal pane is its own colour; a mode beyond 10 is not offered.
    const PX_Pixel normal = target.getPixel(2 + 22 + 5, 40);
    BOOST_TEST((normal.r == 0xE0 && normal.g == 0xA0 && normal.b == 0x20));
}

// In edit mode the pane shows its design frame and "<name> - Layer <n>" at 12 pt in faint blue.
BOOST_AUTO_TEST_CASE(edit_overlay_picture) {
    Desk desk;
    PX_View_Pane* pane = desk.pane({10, 10, 140, 60}, desk.root);
    pane->setName("Transport");
    pane->createLayer("Second");
    pane->setEditMode(true, false);
    PX_AGG_Context context(160, 80);
    context.setPaintColour(0xFFFFFFFFu);
    context.fillRect({0, 0, 160, 80});
    pane->drawEditOverlay(&context);
    GuiKit::checkGoldenPicture("pane_edit_overlay", context);
    bool tinted = false;
    for (int x = 10; x < 150 && !tinted; ++x)
        for (int y = 10; y < 70 && !tinted; ++y) {
            const PX_Pixel p = context.getPixel(x, y);
            tinted = p.b > p.r + 10 && p.b > 200;
        }
    BOOST_TEST(tinted);
}

BOOST_AUTO_TEST_SUITE_END()
