// The root view: its start values and tables, grid snapping, the grid switch and its status
// record, the design menu and its commands, the inspector's fields, its property lines outside
// edit mode, the view manager's edit-mode switch, and the work surface with the grid as a picture.
#include "tests/gui/UndoTestKit.h"

#include "PX_View/controls/PX_View_EditMenus.h"
#include "PX_View/core/PX_RootView.h"
#include "PX_View/core/PX_View_Pane.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace UndoKit;

namespace {

// The root view as the design root of the desk's editor, at the root's size.
struct Designer {
    Desk desk;
    PX_RootView* rootView = nullptr;

    Designer() {
        const PX_Rect area{0, 0, 100, 100};
        rootView = new PX_RootView(desk.viewMan.get(), &area);
        desk.root->addControl(rootView, -1, false);
        desk.viewMan->setDesignRoot(rootView);
    }
    // A control of the skin under the root view.
    ControlKit::Box* skin(PX_Rect rect, const char* boxName) {
        auto* box = new ControlKit::Box(desk.viewMan.get(), rect, boxName);
        rootView->addControl(box, -1, false);
        return box;
    }
    // The design menu's item of that text; none when absent.
    const ControlKit::RecordingViewMan::Item* item(const std::string& text) const {
        for (const auto& i : desk.viewMan->items)
            if (i.text == text) return &i;
        return nullptr;
    }
    // Chooses the item as the popup would answer it.
    bool choose(const std::string& text) {
        desk.viewMan->items.clear();
        rootView->buildEditMenu({1, 1}, false);
        const auto* found = item(text);
        BOOST_TEST_REQUIRE(found, "no item " << text);
        PX_MenuItem chosen{nullptr, found->flags, found->value, found->target, 0};
        return rootView->performMenuCommand({1, 1}, PX_MenuFlag::kDesignOwner, 1, &chosen);
    }
};

// A context that also records lines, with the paint colour they were drawn in.
class LineContext : public ControlKit::RecordingContext {
public:
    void drawLine(const PX_Point& from, const PX_Point& to, float width) override {
        char line[120];
        std::snprintf(line, sizeof line, "line %g %g %g %g width %g", from.x, from.y, to.x, to.y, width);
        calls.emplace_back(line);
    }
};

// An inspector value field: remembers what it was bound to.
class Field : public ControlKit::Box {
public:
    using Box::Box;
    void bindNumber(PX_ViewControl* boundOwner, const char* boundLabel, int32_t* boundTarget,
                    const char (*boundNames)[32], int32_t minimum, int32_t maximum) override {
        owner = boundOwner;
        label = boundLabel ? boundLabel : "(none)";
        target = boundTarget;
        names = boundNames;
        range = {minimum, maximum};
    }
    PX_ViewControl* owner = nullptr;
    std::string label;
    int32_t* target = nullptr;
    const char (*names)[32] = nullptr;
    std::vector<int32_t> range;
};

// Counts its property writes.
class CountingRoot : public PX_RootView {
public:
    using PX_RootView::PX_RootView;
    void writeProperties(PX_VirtualFile*) override { ++writes; }
    int32_t writes = 0;
};

} // namespace

BOOST_AUTO_TEST_SUITE(RootView)

BOOST_AUTO_TEST_CASE(starts_with_its_settings_listeners_and_tables) {
    Designer d;
    PX_RootView& r = *d.rootView;
    BOOST_TEST(std::string(r.getName()) == "root");
    BOOST_TEST((r.gridSpacing == 20 && r.showGrid == 0 && r.cloneMode == 0 && r.cloneArrayCount == 8));
    BOOST_TEST((r.transformX == 0 && r.transformY == 0 && r.transformW == 100 && r.transformH == 100));
    BOOST_TEST(r.getNumPorts() == 0);
    BOOST_TEST(r.clipsChildren());
    const uint32_t bits = PX_ControlFlag::kEditMode | PX_ControlFlag::kLocked | PX_ControlFlag::kNoResize;
    BOOST_TEST((r.getFlags() & bits) == bits);
    const char* listeners[] = {"Gamma", "FontGamma", "FontWeight", "FontRenderer", "FontFace", "GridSize"};
    BOOST_TEST_REQUIRE(r.getNumListeners() == 6);
    for (int32_t i = 0; i < 6; ++i) {
        const PX_PortDefinition* definition = r.getListenerDefinition(i);
        BOOST_TEST(std::string(definition->name) == listeners[i]);
        BOOST_TEST(definition->numTypes == 1);
        BOOST_TEST(definition->types[0] == (i == 5 ? k_integer : k_float));
    }
    const PX_RootView::GridSpacingRow* rows = PX_RootView::getGridSpacingTable();
    for (int32_t i = 0; i < PX_RootView::kNumGridSpacings; ++i) {
        BOOST_TEST(rows[i].value == static_cast<float>(8 + i));
        BOOST_TEST(std::string(rows[i].text) == std::to_string(8 + i) + "px");
    }
    BOOST_TEST(rows[PX_RootView::kNumGridSpacings].value < 0.0f);
    const char(*modes)[32] = PX_RootView::getCloneModeNames();
    BOOST_TEST(std::string(modes[0]) == "empty instance");
    BOOST_TEST(std::string(modes[1]) == "Param +1");
    BOOST_TEST(std::string(modes[16]) == "Param +16");
    BOOST_TEST(std::string(modes[17]) == "next Module");
    BOOST_TEST(r.getCloneMode() == 0);
}

// Snapping pulls a coordinate onto the grid line at or below it when it lies less than 8 pixels
// above it, whatever the spacing; only while the grid is shown.
BOOST_AUTO_TEST_CASE(snapping_is_a_pure_table) {
    struct Case {
        int32_t spacing;
        PX_Point point;
        bool snapped;
        PX_Point offset; // 100: the coordinate's offset stays as it was
    };
    const Case cases[] = {
        {20, {47, 61}, true, {-7, -1}},         {20, {55, 61}, true, {100, -1}},
        {20, {48, 68}, false, {100, 100}},      {20, {40, 0}, true, {0, 0}},
        {20, {-3, 5}, true, {3, -5}},           {32, {39, 71}, true, {-7, -7}},
        {32, {40, 8}, false, {100, 100}},       {8, {15.5f, 7.9f}, true, {-7.5f, -7.9f}},
        {20, {7.99f, 28}, true, {-7.99f, 100}},
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("spacing " << c.spacing << " point " << c.point.x << ", " << c.point.y) {
            Designer d;
            d.rootView->gridSpacing = c.spacing;
            PX_Point offset{100, 100};
            BOOST_TEST(!d.rootView->snapToGrid(c.point, &offset)); // grid hidden
            BOOST_TEST((offset.x == 100 && offset.y == 100));
            d.rootView->showGrid = 1;
            BOOST_TEST(d.rootView->snapToGrid(c.point, &offset) == c.snapped);
            BOOST_TEST(offset.x == c.offset.x);
            BOOST_TEST(offset.y == c.offset.y);
            // The view manager asks its design root; the rectangle form moves the position.
            PX_Point asked{100, 100};
            BOOST_TEST(d.desk.viewMan->snapToDesignGrid(c.point, &asked) == c.snapped);
            BOOST_TEST((asked.x == offset.x && asked.y == offset.y));
            PX_Rect target{c.point.x, c.point.y, 30, 20};
            d.desk.viewMan->snapToDesignGrid(&target);
            const PX_Point moved{c.point.x + (offset.x != 100 ? offset.x : 0),
                                 c.point.y + (offset.y != 100 ? offset.y : 0)};
            BOOST_TEST((target.x == moved.x && target.y == moved.y && target.w == 30 && target.h == 20));
        }
    }
    // Without a root view nothing snaps.
    Desk desk;
    PX_Point offset;
    BOOST_TEST(!desk.viewMan->snapToDesignGrid({47, 61}, &offset));
    desk.viewMan->snapToDesignGrid(nullptr);
}

// The design key 'g' sends '7': the grid goes on or off, status record 0 says so.
BOOST_AUTO_TEST_CASE(the_grid_switch_shows_its_status) {
    Designer d;
    d.rootView->gridSpacing = 12;
    d.desk.viewMan->dirty.clear();
    d.rootView->receive(d.desk.viewMan.get(), '7', 0, nullptr);
    const PX_StatusRecord* record = d.desk.viewMan->getStatusRecord(0);
    BOOST_TEST(d.rootView->showGrid == 1);
    BOOST_TEST(record->owner == static_cast<const void*>(d.rootView));
    BOOST_TEST(std::string(record->title) == "Grid ON");
    BOOST_TEST(std::string(record->detail) == "pix: 12");
    BOOST_TEST(record->shown == 0);
    BOOST_TEST(!d.desk.viewMan->dirty.empty());
    d.rootView->receive(d.desk.viewMan.get(), '7', 0, nullptr);
    BOOST_TEST(d.rootView->showGrid == 0);
    BOOST_TEST(std::string(record->title) == "Grid OFF");
}

// The design menu, outside and inside edit mode, in its order.
BOOST_AUTO_TEST_CASE(the_design_menu_in_order) {
    for (const bool editing : {false, true}) {
        BOOST_TEST_CONTEXT("edit mode " << editing) {
            Designer d;
            d.desk.viewMan->setEditMode(editing);
            d.desk.viewMan->setLiveScale(false);
            d.rootView->buildEditMenu({1, 1}, false);
            std::vector<std::string> top;
            for (const auto& i : d.desk.viewMan->items)
                if (i.parent == 0) top.push_back(i.text);
            std::vector<std::string> expected = {"-",
                                                 "show Grid",
                                                 "Grid Spacing",
                                                 "Construction History",
                                                 "Live Scale",
                                                 "First Click",
                                                 "-",
                                                 "Cloning",
                                                 "-"};
            if (editing)
                expected.insert(expected.end(), {"save changes", "-", "check out"});
            else
                expected.push_back("back to edit");
            expected.insert(expected.end(), {"-", "Inspector", "ColurLab", "TreeView", "Transform",
                                             "ShapeLab", "-", "Undo", "Redo", "Delete Selection", "+", "-"});
            // In edit mode the control base's own edit menu comes first, as a nested part.
            BOOST_TEST_REQUIRE(top.size() >= expected.size());
            const std::vector<std::string> rootPart(top.end() - static_cast<std::ptrdiff_t>(expected.size()),
                                                    top.end());
            BOOST_TEST(rootPart == expected, boost::test_tools::per_element());
            BOOST_TEST((top.size() > expected.size()) == editing);
            using F = ControlKit::RecordingViewMan::Item;
            const F* history = d.item("Construction History");
            const F* liveScale = d.item("Live Scale");
            BOOST_TEST((history->value == 0x70005 && history->flags == 0x60000u));
            BOOST_TEST((liveScale->value == 0x80005 && liveScale->flags == 0x20000u));
            BOOST_TEST(d.item("show Grid")->flags == 0x20000u);
            BOOST_TEST(std::string(static_cast<const char*>(d.item("TreeView")->target)) == "t");
            BOOST_TEST(std::string(static_cast<const char*>(d.item("Delete Selection")->target)) == "\b");
            // The last "-" is an item of its own, not a separator.
            BOOST_TEST(d.desk.viewMan->items.back().value == 0xA0005);
            BOOST_TEST(d.desk.viewMan->items.back().flags == 0u);
        }
    }
    // One row per spacing under "Grid Spacing", the current one checked; one per clone mode.
    Designer d;
    d.rootView->cloneMode = 2;
    d.rootView->buildEditMenu({1, 1}, false);
    int32_t spacings = 0, modes = 0;
    for (const auto& i : d.desk.viewMan->items) {
        if (i.value == 0x20005) {
            ++spacings;
            BOOST_TEST(i.flags == (i.text == "20px" ? 0x60000u : 0u));
            BOOST_TEST(static_cast<const PX_RootView::GridSpacingRow*>(i.target)->text == i.text);
        }
        if (i.value == 0x60005) {
            BOOST_TEST(i.flags == (i.text == "Param +2" ? 0x60000u : 0u));
            BOOST_TEST(static_cast<const char*>(i.target) == i.text);
            ++modes;
        }
    }
    BOOST_TEST(spacings == 25);
    BOOST_TEST(modes == 18);
}

// The commands of the design menu.
BOOST_AUTO_TEST_CASE(the_design_commands) {
    Designer d;
    PX_RootView& r = *d.rootView;
    PX_MenuItem none{};
    BOOST_TEST(r.performMenuCommand({1, 1}, PX_MenuFlag::kDesignOwner, 0, &none)); // nothing chosen

    // "12px" while the grid is hidden changes the spacing without a redraw; shown, it redraws.
    d.desk.viewMan->dirty.clear();
    BOOST_TEST(d.choose("12px"));
    BOOST_TEST(r.gridSpacing == 12);
    BOOST_TEST(d.desk.viewMan->dirty.empty());
    BOOST_TEST(d.choose("show Grid"));
    BOOST_TEST(r.showGrid == 1);
    d.desk.viewMan->dirty.clear();
    BOOST_TEST(d.choose("32px"));
    BOOST_TEST(r.gridSpacing == 32);
    BOOST_TEST(!d.desk.viewMan->dirty.empty());
    BOOST_TEST(d.choose("show Grid"));
    BOOST_TEST(r.showGrid == 0);

    PX_Test::LogCapture log;
    BOOST_TEST(d.choose("Param +3"));
    BOOST_TEST(r.cloneMode == 3);
    BOOST_TEST(r.getCloneMode() == 3);
    BOOST_TEST(d.desk.viewMan->getCloneMode() == 3);
    BOOST_TEST(log.contains("cloning mode Param +3"));
    BOOST_TEST(d.choose("next Module"));
    BOOST_TEST(d.desk.viewMan->getCloneMode() == 17);

    BOOST_TEST(d.choose("Construction History"));
    BOOST_TEST(!d.desk.viewMan->isConstructionHistoryOn());
    BOOST_TEST(d.choose("Live Scale"));
    BOOST_TEST(!d.desk.viewMan->isLiveScaleOn());
    BOOST_TEST(d.choose("First Click"));
    BOOST_TEST(!d.desk.viewMan->isFirstClickOn());
    BOOST_TEST(d.choose("First Click"));
    BOOST_TEST(d.desk.viewMan->isFirstClickOn());

    BOOST_TEST(d.choose("back to edit"));
    BOOST_TEST(d.desk.viewMan->isEditMode());
    BOOST_TEST(d.choose("check out"));
    BOOST_TEST(!d.desk.viewMan->isEditMode());

    // Saving goes to the view manager's saveScript (no skin was loaded here: nothing is written).
    d.desk.viewMan->setEditMode(true);
    log.clear();
    BOOST_TEST(d.choose("save changes"));
    BOOST_TEST(log.contains("saving to "));

    // Values beyond the root view's commands answer true and do nothing; other kinds go to the base.
    PX_MenuItem beyond{nullptr, 0, 0xB0005, nullptr, 0};
    BOOST_TEST(r.performMenuCommand({1, 1}, PX_MenuFlag::kDesignOwner, 1, &beyond));
    PX_MenuItem unknown{nullptr, 0, 0x40005, nullptr, 0};
    BOOST_TEST(!r.performMenuCommand({1, 1}, PX_MenuFlag::kDesignOwner, 1, &unknown));
    PX_MenuItem runTime{nullptr, 0, 0x10005, nullptr, 0};
    BOOST_TEST(!r.performMenuCommand({1, 1}, 0, 1, &runTime));
    BOOST_TEST(r.showGrid == 0);
}

// The tool items hand their key to the view manager as a key press: "Undo" undoes like alt + u,
// "Inspector" logs its fake key.
BOOST_AUTO_TEST_CASE(tool_items_press_their_keys) {
    Designer d;
    int32_t value = 0;
    d.desk.act("step", value, 5);
    BOOST_TEST(d.choose("Undo"));
    BOOST_TEST(value == 0);
    BOOST_TEST(d.choose("Redo"));
    BOOST_TEST(value == 5);
    PX_Test::LogCapture log;
    BOOST_TEST(d.choose("Inspector"));
    BOOST_TEST(log.contains("fake inspector i pressed"));
    BOOST_TEST(log.contains("PX_ViewMan::handleKeyEvent"));
}

// '?' binds the inspector's fields that exist, by name, to the root view's settings.
BOOST_AUTO_TEST_CASE(the_inspector_fields_are_bound_by_name) {
    Designer d;
    PX_RootView& r = *d.rootView;
    struct Expected {
        const char* name;
        const char* label;
        int32_t* target;
        bool named;
        std::vector<int32_t> range;
    };
    const Expected expected[] = {
        {"*i*GridMenu", "Grid px", &r.gridSpacing, false, {8, 32}},
        {"*i*GridSwitch", "show Grid", &r.showGrid, true, {0, 1}},
        {"*i*TF_x", "(none)", &r.transformX, false, {-100, 100}},
        {"*i*TF_h", "(none)", &r.transformH, false, {25, 400}},
        {"*i*CloneMode", "(none)", &r.cloneMode, true, {0, 17}},
        {"*i*CloneArray", "(none)", &r.cloneArrayCount, false, {2, 16}},
    };
    std::vector<Field*> fields;
    for (const Expected& e : expected) fields.push_back(d.desk.child<Field>({0, 0, 10, 10}, e.name));
    // "*i*TF_y" and "*i*TF_w" are missing: skipped.
    r.receive(d.desk.viewMan.get(), '?', 0, nullptr);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        BOOST_TEST_CONTEXT(expected[i].name) {
            BOOST_TEST(fields[i]->owner == &r);
            BOOST_TEST(fields[i]->label == expected[i].label);
            BOOST_TEST(fields[i]->target == expected[i].target);
            BOOST_TEST((fields[i]->names != nullptr) == expected[i].named);
            BOOST_TEST(fields[i]->range == expected[i].range, boost::test_tools::per_element());
        }
    }
    BOOST_TEST(std::string(fields[1]->names[0]) == "off");
    BOOST_TEST(std::string(fields[4]->names[17]) == "next Module");
}

// With the inspector's value fields, '?' shows the settings and the fields edit them: the grid
// switch shows "off" and toggles on a click, the grid spacing steps by the wheel up to 32.
BOOST_AUTO_TEST_CASE(value_fields_show_and_edit_the_settings) {
    Designer d;
    PX_RootView& r = *d.rootView;
    const PX_Rect at{0, 0, 64, 12};
    auto* gridSwitch = new PX_View_EditMenus(d.desk.viewMan.get(), &at);
    gridSwitch->setName("*i*GridSwitch");
    auto* spacing = new PX_View_EditMenus(d.desk.viewMan.get(), &at);
    spacing->setName("*i*GridMenu");
    d.desk.root->addControl(gridSwitch, -1, false);
    d.desk.root->addControl(spacing, -1, false);
    r.showGrid = 0;
    r.receive(d.desk.viewMan.get(), '?', 0, nullptr);
    BOOST_TEST(std::string(gridSwitch->valueName(gridSwitch->value)) == "off");
    gridSwitch->mouseDown({5, 5}, 0);
    BOOST_TEST(r.showGrid == 1);
    spacing->mouseWheel(100.0f, 0);
    BOOST_TEST(r.gridSpacing == 32);
}

// '!' (33): outside edit mode the root view writes its properties anyway; in edit mode the
// control base writes them, once.
BOOST_AUTO_TEST_CASE(properties_are_written_outside_edit_mode_too) {
    Desk desk;
    const PX_Rect area{0, 0, 50, 50};
    auto* r = new CountingRoot(desk.viewMan.get(), &area);
    desk.root->addControl(r, -1, false);
    PX_Test::LogCapture log;
    r->receive(desk.viewMan.get(), '!', 0, nullptr);
    BOOST_TEST(r->writes == 1);
    BOOST_TEST(!log.contains("anyway"));
    r->setFlags(PX_ControlFlag::kEditMode, false);
    r->receive(desk.viewMan.get(), '!', 0, nullptr);
    BOOST_TEST(r->writes == 2);
    BOOST_TEST(log.contains("RootControl outputs properties anyway :-p"));
}

// The view manager's edit mode switches the skin under the design root, rebuilds the timer chain
// and redraws; switching to the mode it is in changes no control.
BOOST_AUTO_TEST_CASE(edit_mode_switches_the_skin) {
    Designer d;
    ControlKit::Box* top = d.skin({0, 0, 50, 50}, "top");
    ControlKit::Box* inner = new ControlKit::Box(d.desk.viewMan.get(), {5, 5, 10, 10}, "inner");
    top->addControl(inner, -1, false);
    ControlKit::Box* later = d.skin({50, 0, 50, 50}, "later");
    d.desk.take();
    d.desk.viewMan->setEditMode(true);
    for (ControlKit::Box* box : {top, inner, later})
        BOOST_TEST((box->getFlags() & PX_ControlFlag::kEditMode) != 0, box->getName());
    BOOST_TEST(d.desk.viewMan->isEditMode());
    const Journal journal = d.desk.take();
    BOOST_TEST(std::count(journal.begin(), journal.end(), "timer chain") == 1);
    // A control switched back by itself stays as the skin's top says.
    inner->setFlags(PX_ControlFlag::kEditMode, false);
    d.desk.viewMan->setEditMode(true);
    BOOST_TEST((inner->getFlags() & PX_ControlFlag::kEditMode) == 0);
    d.desk.viewMan->dirty.clear();
    d.desk.viewMan->setEditMode(false);
    for (ControlKit::Box* box : {top, inner, later})
        BOOST_TEST((box->getFlags() & PX_ControlFlag::kEditMode) == 0, box->getName());
    BOOST_TEST(!d.desk.viewMan->isEditMode());
    BOOST_TEST(!d.desk.viewMan->dirty.empty());
    // The root view keeps its own flag.
    BOOST_TEST((d.rootView->getFlags() & PX_ControlFlag::kEditMode) != 0);
}

// The grid of spacing 20 on a 100-pixel root: lines at 20.5 ... 80.5, the fourth strong; none
// outside edit mode or with the grid hidden.
BOOST_AUTO_TEST_CASE(grid_lines_and_work_surface) {
    Designer d;
    LineContext context;
    d.rootView->drawLock(&context);
    BOOST_TEST(context.calls.empty()); // grid hidden
    d.rootView->showGrid = 1;
    d.rootView->drawLock(&context);
    const std::vector<std::string> lines = {
        "colour A080FF30", "line 20.5 0.5 20.5 100.5 width 1",
        "colour A080FF30", "line 40.5 0.5 40.5 100.5 width 1",
        "colour A080FF30", "line 60.5 0.5 60.5 100.5 width 1",
        "colour A080FF80", "line 80.5 0.5 80.5 100.5 width 1",
        "colour A080FF30", "line 0.5 20.5 100.5 20.5 width 1",
        "colour A080FF30", "line 0.5 40.5 100.5 40.5 width 1",
        "colour A080FF30", "line 0.5 60.5 100.5 60.5 width 1",
        "colour A080FF80", "line 0.5 80.5 100.5 80.5 width 1",
    };
    BOOST_TEST(context.calls == lines, boost::test_tools::per_element());
    context.calls.clear();
    d.rootView->drawEditOverlay(&context);
    const std::vector<std::string> surface = {"colour E0E0E0FF", "fillRect 0.5 0.5 99 99", "colour 0000FF60",
                                              "drawRect 0.5 0.5 99 99 width 1"};
    BOOST_TEST(context.calls == surface, boost::test_tools::per_element());
    context.calls.clear();
    d.rootView->setFlags(PX_ControlFlag::kEditMode, false);
    d.rootView->drawEditOverlay(&context);
    d.rootView->drawLock(&context);
    BOOST_TEST(context.calls.empty());
}

// The work surface and the grid of spacing 10 as the editor paints them.
BOOST_AUTO_TEST_CASE(work_surface_picture) {
    Designer d;
    d.rootView->getBoundsRef() = {0, 0, 200, 120};
    d.rootView->showGrid = 1;
    d.rootView->gridSpacing = 10;
    d.rootView->visible = true;
    PX_AGG_Context context(200, 120);
    context.setPaintColour(0xFFFFFFFFu);
    context.fillRect({0, 0, 200, 120});
    const PX_Rect all{0, 0, 200, 120};
    d.rootView->drawInRect(&context, &all, true, true, false);
    GuiKit::checkGoldenPicture("root_view_work_surface", context);
    // Surface between the lines, a faint line at 10, a strong one at 40.
    const PX_Pixel surface = context.getPixel(5, 5), faint = context.getPixel(10, 5),
                   strong = context.getPixel(40, 5);
    BOOST_TEST((surface.r == 0xE0 && surface.g == 0xE0 && surface.b == 0xE0));
    BOOST_TEST(faint.b > faint.g);
    BOOST_TEST(strong.g < faint.g);
}

// A whole repaint under a pane that paints every pixel opaquely leaves the surface out (nothing of
// it would show); under a translucent pane, a pane short of the root's edge or a repaint of a
// piece, the surface is drawn. Each picture is the one of the surface painted first by hand.
BOOST_AUTO_TEST_CASE(the_surface_under_an_opaque_pane_is_left_out) {
    PX_Colour opaque, translucent;
    opaque.setChannels(0.2f, 0.3f, 0.4f, 1.0f);
    translucent.setChannels(0.2f, 0.3f, 0.4f, 0.5f);
    struct Case {
        PX_Colour* colour;
        PX_Rect pane, piece;
        bool leftOut;
    };
    const PX_Rect all{0, 0, 60, 40};
    const Case cases[] = {{&opaque, all, all, true},
                          {&translucent, all, all, false},
                          {&opaque, {0, 0, 60, 39.5f}, all, false},
                          {&opaque, {-5, -5, 70, 50}, {10, 10, 20, 20}, false}};
    for (const Case& c : cases) {
        Designer d;
        d.rootView->getBoundsRef() = all;
        d.rootView->visible = true;
        PX_Rect rect = c.pane;
        auto* pane = dynamic_cast<PX_View_Pane*>(d.desk.viewMan->createControl("Pane", &rect));
        BOOST_TEST_REQUIRE(pane != nullptr);
        d.rootView->addControl(pane, -1, false);
        pane->setColour(c.colour, 0);
        PX_AGG_Context drawn(60, 40), expected(60, 40);
        for (PX_AGG_Context* context : {&drawn, &expected}) {
            context->setPaintColour(0x804020FFu);
            context->fillRect(all);
            context->clipRect(c.piece);
        }
        d.rootView->drawInRect(&drawn, &c.piece, true, true, false);
        expected.setPaintColour(0xE0E0E0FFu);
        expected.fillRect({0.5f, 0.5f, 59, 39});
        expected.setPaintColour(0x0000FF60u);
        expected.drawRect({0.5f, 0.5f, 59, 39}, 1.0f);
        pane->drawInRect(&expected, &c.piece, true, true, false);
        BOOST_TEST(std::memcmp(drawn.getPixels(), expected.getPixels(), 60 * 40 * sizeof(PX_Pixel)) == 0);
        LineContext recorded;
        recorded.setSize(60, 40);
        recorded.clipRect(c.piece);
        d.rootView->drawEditOverlay(&recorded);
        BOOST_TEST(recorded.calls.empty() == c.leftOut);
    }
}

BOOST_AUTO_TEST_SUITE_END()
