// The shape editor view: its geometry (300 x 100: side 84, offset 108, the strip at the bottom),
// the parameter strip (a click picks the cell, a drag upwards raises the parameter), the menu it
// builds (create, select, colour slots, native drawing) and what its commands do, the colour
// views it feeds, and its picture with and without a shape.
#include "PX_View/controls/PX_View_ColourView.h"
#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/shapes/PX_Shape.h"
#include "PX_View/shapes/PX_View_ShapeView.h"
#include "tests/gui/GuiTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The kit's view manager whose off-screen contexts are AGG contexts (they draw text).
using ViewMan = GuiKit::AggViewMan;

// Records every menu it is shown and chooses the item with the text it is given.
class Chooser : public PX_MenuPresenter {
public:
    struct Item {
        std::string text;
        int32_t value;
        int32_t parent;
        void* target;
        bool submenu;
    };
    int32_t presentMenu(const PX_MenuItem* items, int32_t count, PX_Point, int32_t) override {
        shown.clear();
        int32_t chosen = 0;
        for (int32_t i = 1; i <= count; ++i) {
            const std::string text = items[i].text ? items[i].text : "";
            const bool submenu = (items[i].flags & PX_MenuFlag::kSubMenu) != 0;
            shown.push_back({text, items[i].value, static_cast<int32_t>(items[i].flags & 0xFF),
                             items[i].target, submenu});
            if (!choice.empty() && text == choice && !submenu && !chosen) chosen = i;
        }
        return chosen;
    }
    // The items of the submenu with that text.
    std::vector<Item> under(const std::string& submenu) const {
        int32_t index = 0; // a submenu item's value is the submenu's number
        for (const Item& item : shown)
            if (item.text == submenu && item.submenu) index = item.value;
        std::vector<Item> items;
        for (const Item& item : shown)
            if (index && item.parent == index) items.push_back(item);
        return items;
    }
    std::string choice;
    std::vector<Item> shown;
};

// A control that records the colours a shape view hands it.
class ColourProbe : public PX_ViewControl {
public:
    ColourProbe(PX_ViewMan* viewManager, const char* controlName) : PX_ViewControl(viewManager) {
        setName(controlName);
    }
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override {
        if (message == PX_ViewMsg::kColourSelect) told.push_back({static_cast<int32_t>(argument), pointer});
        PX_ViewControl::receive(sender, message, argument, pointer);
    }
    std::vector<std::pair<int32_t, void*>> told;
};

// An editor with a root pane, a shape view of 300 x 100 at (10, 20) in it, and the chooser.
struct Desk {
    Desk() : bridge(std::make_unique<GuiKit::FakeBridge>()) {
        viewMan = std::make_unique<ViewMan>(bridge.get());
        viewMan->registerBuiltIns();
        viewMan->setMenuPresenter(&chooser);
        const PX_Rect all{0, 0, 320, 140};
        root = viewMan->createControl("Pane", &all);
        viewMan->registerControl(root, false);
        const PX_Rect at{10, 20, 300, 100};
        view = dynamic_cast<PX_View_ShapeView*>(viewMan->createControl("ShapeEditView", &at));
        BOOST_TEST_REQUIRE(view != nullptr);
        root->addControl(view, -1, false);
        view->setEditMode(false, false);
    }
    ~Desk() {
        viewMan.reset();
        bridge.reset();
    }
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    // Runs the view's menu at the top left and chooses the item.
    void choose(const std::string& text) {
        chooser.choice = text;
        view->mouseDown({20, 30}, 0);
    }
    PX_CaptionRect* captioned() {
        choose("Captioned Rect");
        return dynamic_cast<PX_CaptionRect*>(view->getSelectedShape());
    }

    Chooser chooser;
    std::unique_ptr<GuiKit::FakeBridge> bridge;
    std::unique_ptr<ViewMan> viewMan;
    PX_ViewControl* root = nullptr;
    PX_View_ShapeView* view = nullptr;
};

bool at(const PX_Rect& r, float x, float y, float w, float h) {
    return r.x == x && r.y == y && r.w == w && r.h == h;
}

} // namespace

BOOST_AUTO_TEST_SUITE(shape_view)

// 300 x 100: s = min(300, 100 - 16) = 84, o = floor((300 - 84) / 2) = 108; the type's name and
// size; the view's own name.
BOOST_AUTO_TEST_CASE(layout_of_a_300_by_100_view) {
    Desk desk;
    PX_View_ShapeView& view = *desk.view;
    BOOST_TEST(std::string(view.getPrototype()->name) == "ShapeEditView");
    BOOST_TEST(std::string(view.getName()).rfind("ShapeView ", 0) == 0);
    view.layout();
    BOOST_TEST(at(view.valueZeroPreview, 10, 20, 84, 84));
    BOOST_TEST(at(view.currentPreview, 118, 20, 84, 84));
    BOOST_TEST(at(view.valueOnePreview, 226, 20, 84, 84));
    BOOST_TEST(at(view.parameterStrip, 10, 104, 300, 16));
    BOOST_TEST_REQUIRE(view.offScreenContext != nullptr);
    BOOST_TEST(view.offScreenContext->getWidth() == 300);
    BOOST_TEST(view.getNumListeners() == 3);
    BOOST_TEST(std::string(view.getListenerDefinition(2)->name) == "Preview Height");

    std::unique_ptr<PX_ViewControl> standard(desk.viewMan->createControl("ShapeEditView", nullptr));
    BOOST_TEST(standard->getBounds().w == 300.0f);
    BOOST_TEST(standard->getBounds().h == 100.0f);
}

// A click at 250 of 300 in the strip of a shape with 3 parameters picks parameter 2; dragging 5
// units upwards over the caption cell raises the caption by 5. Without a shape a strip click opens
// the menu.
BOOST_AUTO_TEST_CASE(the_strip_picks_and_drags_a_parameter) {
    Desk desk;
    PX_View_ShapeView& view = *desk.view;
    BOOST_TEST(!view.mouseDown({260, 110}, 0));
    BOOST_TEST(!desk.chooser.shown.empty());
    BOOST_TEST(view.dragParameter == -1);

    PX_CaptionRect* shape = desk.captioned();
    BOOST_TEST_REQUIRE(shape != nullptr);
    BOOST_TEST(view.numParameters == 3);
    desk.chooser.shown.clear();
    const struct {
        float x;
        int32_t index;
    } clicks[] = {{10, 0}, {109, 0}, {110, 1}, {260, 2}, {310, 2}};
    for (const auto& click : clicks) BOOST_TEST(view.parameterAt({click.x, 110}) == click.index, click.x);
    BOOST_TEST(view.parameterAt({260, 103}) == -1);
    BOOST_TEST(view.mouseDown({260, 110}, 0));
    BOOST_TEST(desk.chooser.shown.empty()); // no menu
    BOOST_TEST(view.dragParameter == 2);
    const float caption = shape->caption;
    view.mouseDrag({262, 105});
    BOOST_TEST(shape->caption == caption + 5.0f);
    view.mouseDrag({262, 105});
    BOOST_TEST(shape->caption == caption + 5.0f);
}

// The menu: "create new" in its order with its commands, "select shape" listing the editor's
// shapes, one colour submenu per slot of the selected shape ("no colour" and every colour), and
// "prefer native drawing". Creating a shape selects it, puts it on path 1 into the editor's
// graphics and names it in the attached label; selecting none shows "shape lab".
BOOST_AUTO_TEST_CASE(the_menu_creates_selects_and_colours_shapes) {
    Desk desk;
    auto* panel = new PX_RoundRect(desk.viewMan.get(), 0);
    panel->setName("panel");
    desk.viewMan->addGraphic(panel);
    desk.view->createAttachedLabel(0x1700);

    desk.choose("");
    const std::vector<std::pair<std::string, int32_t>> created = {
        {"Circ Shape", 0x10005},    {"Ticks", 0x70005},        {"Rot Triangle", 0x20005},
        {"Star Shape", 0x60005},    {"Rounded Rect", 0x30005}, {"Lolli Rect", 0x40005},
        {"Captioned Rect", 0x50005}};
    std::vector<std::pair<std::string, int32_t>> offered;
    for (const auto& item : desk.chooser.under("create new")) offered.emplace_back(item.text, item.value);
    BOOST_TEST((offered == created));
    const auto shapes = desk.chooser.under("select shape");
    BOOST_TEST_REQUIRE(shapes.size() >= 1u);
    BOOST_TEST(shapes.back().text == "panel");
    BOOST_TEST(shapes.back().value == 17);
    BOOST_TEST(desk.chooser.shown.back().text == "prefer native drawing");
    BOOST_TEST(desk.chooser.shown.back().value == 0x640005);

    PX_CaptionRect* shape = desk.captioned();
    BOOST_TEST_REQUIRE(shape != nullptr);
    BOOST_TEST(shape->getPath() == 1);
    BOOST_TEST(shape->hasStateFlagA());
    BOOST_TEST(desk.viewMan->findGraphic(shape->getName()) == shape);
    BOOST_TEST(std::string(desk.view->getAttachedLabelText()) == shape->getName());

    desk.choose("");
    BOOST_TEST(desk.chooser.under(shape->getName()).size() == 4u);
    const auto slot3 = desk.chooser.under("colour 3");
    BOOST_TEST_REQUIRE(slot3.size() > 1u);
    BOOST_TEST(slot3.front().text == "no colour");
    BOOST_TEST(slot3.front().value == 18 + 2 * 0x10000);
    BOOST_TEST(slot3[1].text == "black");
    BOOST_TEST(slot3[1].target == static_cast<PX_Object*>(desk.viewMan->findColour("black")));

    desk.choose("red"); // the first "red": colour 1
    BOOST_TEST(shape->getColour(0) == desk.viewMan->findColour("red"));
    PX_MenuItem beyond;
    beyond.value = 18 + 5 * 0x10000; // slot 6 of a shape with 4 colours: ignored
    beyond.target = static_cast<PX_Object*>(desk.viewMan->findColour("blue"));
    BOOST_TEST(desk.view->performMenuCommand({}, 0, 1, &beyond));
    BOOST_TEST(shape->getColour(5) == nullptr);

    desk.choose("prefer native drawing");
    BOOST_TEST(desk.view->preferNativeDrawing == 1);
    desk.choose("panel");
    BOOST_TEST(desk.view->getSelectedShape() == panel);
    PX_MenuItem none;
    none.value = 17;
    BOOST_TEST(desk.view->performMenuCommand({}, 0, 1, &none));
    BOOST_TEST(desk.view->getSelectedShape() == nullptr);
    BOOST_TEST(std::string(desk.view->getAttachedLabelText()) == "shape lab");
}

// Colour views "*i*Col_Co<n>" get the selected shape's colour of their slot (none beyond its
// colours); a missing one is logged and the rest still served. A picked colour (message 95) lands
// in the shape's slot; an index beyond its colours is ignored. The preview factors size the shape.
// A theme or skin load that dropped the selected shape clears the selection.
BOOST_AUTO_TEST_CASE(colour_views_and_preview_listeners) {
    Desk desk;
    auto* first = new ColourProbe(desk.viewMan.get(), "*i*Col_Co1");
    auto* fifth = new ColourProbe(desk.viewMan.get(), "*i*Col_Co5");
    desk.root->addControl(first, -1, false);
    desk.root->addControl(fifth, -1, false);
    PX_CaptionRect* shape = desk.captioned();
    BOOST_TEST_REQUIRE(shape != nullptr);
    first->told.clear();
    shape->setColour(0, desk.viewMan->findColour("green"));
    PX_Test::LogCapture log;
    desk.view->updateColourViews();
    BOOST_TEST(first->told.size() == 1u);
    BOOST_TEST(first->told[0].second == desk.viewMan->findColour("green"));
    BOOST_TEST(fifth->told.size() == 1u);
    BOOST_TEST(fifth->told[0].first == 4);
    BOOST_TEST(fifth->told[0].second == nullptr);
    BOOST_TEST(log.contains("no colour view *i*Col_Co2"));
    BOOST_TEST(log.contains("setting colour for shape c #0"));
    BOOST_TEST(!log.contains("setting colour for shape c #4")); // beyond the shape's four colours

    PX_Colour* yellow = desk.viewMan->findColour("yellow");
    desk.view->receive(fifth, PX_ViewMsg::kColourAssign, 3, yellow);
    BOOST_TEST(shape->getColour(3) == yellow);
    desk.view->receive(fifth, PX_ViewMsg::kColourAssign, 4, yellow);
    BOOST_TEST(shape->getColour(4) == nullptr);

    const float zero = 0.0f, half = 0.5f;
    desk.view->listenerChanged(1, &zero);
    BOOST_TEST(shape->getWidth() == 17.0f); // floor(0.2 x 84 + 0.5)
    desk.view->listenerChanged(2, &half);
    BOOST_TEST(shape->getHeight() == 50.0f); // floor(0.8 x 84 x 0.5 + 16.8 + 0.5)

    PX_RoundRect stranger(desk.viewMan.get(), 0); // not among the editor's graphics
    PX_MenuItem pick;
    pick.value = 17;
    pick.target = static_cast<PX_Object*>(&stranger);
    desk.view->performMenuCommand({}, 0, 1, &pick);
    BOOST_TEST(desk.view->getSelectedShape() == &stranger);
    desk.view->receive(nullptr, PX_ViewMsg::kViewInitialized, 0, nullptr);
    BOOST_TEST(desk.view->getSelectedShape() == nullptr);
}

// The picture: without a shape the centred note; with a captioned rect the three previews (value
// 0, the current one shrunk by the preview factors, value 1) and the three parameter cells.
BOOST_AUTO_TEST_CASE(picture_of_the_view) {
    Desk desk;
    desk.view->setColour(desk.viewMan->findColour("grey40"), 0);
    PX_AGG_Context context(320, 260);
    context.setPaintColour(0x202020FFu);
    context.fillRect({0, 0, 320, 260});
    desk.view->draw(&context);
    PX_CaptionRect* shape = desk.captioned();
    BOOST_TEST_REQUIRE(shape != nullptr);
    shape->setColour(0, desk.viewMan->findColour("greyA0"));
    shape->setColour(1, desk.viewMan->findColour("orange"));
    const float width = 0.5f, value = 0.5f;
    desk.view->listenerChanged(0, &value);
    desk.view->listenerChanged(1, &width);
    desk.view->moveBy(0, 120, false, false);
    desk.view->draw(&context);
    GuiKit::checkGoldenPicture("shape_view", context);
}

// The inspector's colour views serve the shape editor: "*i*Col_Co2" takes the shape's colour of
// slot 1 (message 94) and hands the colour chosen in its menu back to that slot (message 95).
BOOST_AUTO_TEST_CASE(colour_views_take_and_hand_back_shape_colours) {
    Desk desk;
    const PX_Rect at{0, 0, 20, 20};
    auto* colourView = dynamic_cast<PX_View_ColourView*>(desk.viewMan->createControl("ColourView", &at));
    BOOST_TEST_REQUIRE(colourView != nullptr);
    colourView->setName("*i*Col_Co2");
    desk.root->addControl(colourView, -1, false);
    PX_CaptionRect* shape = desk.captioned();
    BOOST_TEST_REQUIRE(shape != nullptr);
    shape->setColour(1, desk.viewMan->findColour("green"));
    desk.view->updateColourViews();
    BOOST_TEST(colourView->getEditColour() == desk.viewMan->findColour("green"));
    BOOST_TEST(colourView->requester == desk.view);

    auto* ink = new PX_Colour(desk.viewMan.get(), "ink", 0x102040FFu);
    desk.viewMan->addColour(ink);
    desk.chooser.choice = "ink";
    colourView->mouseDown({5, 5}, 4);
    BOOST_TEST(shape->getColour(1) == ink);
}

BOOST_AUTO_TEST_SUITE_END()
