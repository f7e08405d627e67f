#include "ObjectLibrary/PX_MIDIAssign.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "tests/gui/ControlFixture.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>

using ControlKit::Box;
using ControlKit::Desk;
using ControlKit::RecordingContext;

namespace {

bool has(const std::vector<std::string>& calls, const std::string& line) {
    return std::find(calls.begin(), calls.end(), line) != calls.end();
}

// A round box answers round markers.
Box* roundBox(Desk& desk, PX_Rect rect, const char* name) {
    Box* box = desk.top(rect, name);
    box->round = true;
    return box;
}

// A "Lock" graphic of 16 x 24 pixels: an orange body under a grey shackle.
PX_AGG_Graphic* lockGraphic(Desk& desk) {
    auto* graphic = new PX_AGG_Graphic(desk.viewMan.get(), "Lock.png", 0);
    auto map = std::make_unique<PX_AGG_PixelMap>(16, 24);
    for (int32_t y = 0; y < 24; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            uint8_t* p = map->buf() + y * map->stride() + x * 4;
            const bool body = y >= 10;
            const bool shackle = y < 10 && (x < 4 || x >= 12 || y < 3) && x >= 1 && x < 15;
            if (!body && !shackle) continue;
            p[0] = body ? 0xFF : 0x80;
            p[1] = body ? 0x88 : 0x80;
            p[2] = body ? 0x00 : 0x80;
            p[3] = 0xFF;
        }
    }
    graphic->setPixelMap(std::move(map));
    desk.viewMan->addGraphic(graphic);
    return graphic;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_ViewControl_drawing)

// The design-mode frame's colour by kind bits and selection state; kind bit 0x10000 wins.
BOOST_AUTO_TEST_CASE(edit_overlay_colour_by_kind_and_selection) {
    struct Case {
        uint32_t kind;
        bool selected, inside;
        uint32_t colour;
    };
    const Case cases[] = {
        {0, false, false, 0x8080FF40u},
        {0, true, false, 0xFF0000FFu},
        {0, false, true, 0x8080FFA0u},
        {0, true, true, 0xFF0000A0u},
        {PX_ControlType::kSurface, false, false, 0x80FFFF40u},
        {PX_ControlType::kGraphicFilter, true, false, 0x00FFFFFFu},
        {PX_ControlType::kSurface, false, true, 0x8080FFA0u},
        {PX_ControlType::kGraphicFilter, true, true, 0x00FFFFA0u},
        {PX_ControlType::kLightOrPrimitive, false, false, 0x80FF8040u},
        {PX_ControlType::kLightOrPrimitive, true, false, 0x00FF00FFu},
        {PX_ControlType::kLightOrPrimitive, false, true, 0x80FF80A0u},
        {PX_ControlType::kLightOrPrimitive | PX_ControlType::kSurface, true, true, 0x00FF00A0u},
    };
    for (const Case& c : cases) {
        Desk desk;
        Box* box = desk.top({10, 20, 30, 40}, "Box", c.kind);
        box->setEditMode(true, false);
        box->setFlags(PX_ControlFlag::kSelected, c.selected);
        box->setFlags(PX_ControlFlag::kInsideSelected, c.inside);
        desk.viewMan->setLiveScale(false);
        RecordingContext context;
        box->drawEditOverlay(&context);
        char colour[20];
        std::snprintf(colour, sizeof colour, "colour %08X", c.colour);
        BOOST_TEST_REQUIRE(context.calls.size() >= 2u);
        BOOST_TEST(context.calls[0] == colour, "kind " << c.kind << " selected " << c.selected);
        BOOST_TEST(context.calls[1] == "drawRect 10.5 20.5 29 39 width 1");
        // A control with kind bits shows its name at size 10.
        BOOST_TEST(has(context.calls, "text 'Box' 10 20 30 40 align 0 0") == (c.kind != 0));
    }
}

// Eight 5 x 5 handles on a selected control, only with live scale on, outside a selected
// control and without the lock and size flags.
BOOST_AUTO_TEST_CASE(selected_controls_get_eight_handles) {
    Desk desk;
    Box* box = desk.top({10, 20, 30, 40}, "Box");
    box->setEditMode(true, false);
    box->setFlags(PX_ControlFlag::kSelected, true);
    RecordingContext context;
    box->drawEditOverlay(&context);
    const std::vector<std::string> handles = {
        "fillRect 10 20 5 5", "fillRect 23 20 5 5", "fillRect 35 20 5 5", "fillRect 10 38 5 5",
        "fillRect 35 38 5 5", "fillRect 10 55 5 5", "fillRect 23 55 5 5", "fillRect 35 55 5 5"};
    BOOST_TEST(std::vector<std::string>(context.calls.begin() + 2, context.calls.end()) == handles,
               boost::test_tools::per_element());

    for (uint32_t bit : {PX_ControlFlag::kLocked, PX_ControlFlag::kNoLockItem, PX_ControlFlag::kNoResize,
                         PX_ControlFlag::kInsideSelected}) {
        box->setFlags(bit, true);
        context.calls.clear();
        box->drawEditOverlay(&context);
        BOOST_TEST(context.calls.size() == 2u, "flag " << bit);
        box->setFlags(bit, false);
    }
    desk.viewMan->setLiveScale(false);
    context.calls.clear();
    box->drawEditOverlay(&context);
    BOOST_TEST(context.calls.size() == 2u);
}

// Outside edit mode the overlay is only the focus frame of the keyboard's focus control.
BOOST_AUTO_TEST_CASE(focus_frame_outside_edit_mode) {
    Desk desk;
    Box* box = desk.top({10, 20, 30, 40}, "Box");
    box->focusable = true;
    desk.viewMan->setFocusControl(box);
    RecordingContext context;
    box->drawEditOverlay(&context);
    BOOST_TEST(context.calls.empty()); // keyboard control off
    desk.viewMan->keyControlOn = true;
    box->drawEditOverlay(&context);
    BOOST_TEST(context.calls == (std::vector<std::string>{"colour FF800080", "drawRect 11 21 28 38 width 2"}),
               boost::test_tools::per_element());
    BOOST_TEST(box->hasFocusMark());

    Box* other = desk.top({0, 0, 5, 5}, "Other");
    other->focusable = true;
    context.calls.clear();
    other->drawEditOverlay(&context);
    BOOST_TEST(context.calls.empty());
}

// The marker inside the rectangle by 1, line width 2: a rectangle, or a circle for a round
// control (radius half the smaller side minus 1); a colour of 0 keeps the current one.
BOOST_AUTO_TEST_CASE(state_marker_rectangle_or_circle) {
    Desk desk;
    Box* box = desk.top({10, 20, 30, 40}, "Box");
    RecordingContext context;
    box->drawStateMarker(&context, true, 0x112233FFu, 0x445566FFu);
    BOOST_TEST(context.calls == (std::vector<std::string>{"colour 445566FF", "fillRect 11 21 28 38",
                                                          "colour 112233FF", "drawRect 11 21 28 38 width 2"}),
               boost::test_tools::per_element());
    context.calls.clear();
    box->drawStateMarker(&context, false, 0, 0);
    BOOST_TEST(context.calls == (std::vector<std::string>{"drawRect 11 21 28 38 width 2"}),
               boost::test_tools::per_element());

    Box* wide = roundBox(desk, {0, 0, 42, 22}, "Wide");
    context.calls.clear();
    wide->drawStateMarker(&context, true, 0, 0x445566FFu);
    BOOST_TEST(context.calls == (std::vector<std::string>{"colour 445566FF", "drawArc 21 11 0 9 0 360",
                                                          "drawCircle 21 11 radius 9 width 2"}),
               boost::test_tools::per_element());
    Box* tall = roundBox(desk, {0, 0, 22, 42}, "Tall");
    context.calls.clear();
    tall->drawStateMarker(&context, false, 0x112233FFu, 0);
    BOOST_TEST(context.calls ==
                   (std::vector<std::string>{"colour 112233FF", "drawCircle 11 21 radius 9 width 2"}),
               boost::test_tools::per_element());
}

// "locked" in orange at size 10, centred, on a visible control whose parameter is locked.
BOOST_AUTO_TEST_CASE(lock_text_without_a_lock_graphic) {
    Desk desk;
    Box* box = desk.top({10, 20, 30, 40}, "Box");
    desk.bind(box, 0, desk.drive);
    RecordingContext context;
    box->drawLock(&context);
    BOOST_TEST(context.calls.empty());
    desk.bind(box, 1, desk.locked);
    box->drawLock(&context);
    BOOST_TEST(context.calls == (std::vector<std::string>{"colour FF8800FF", "fontSize 10",
                                                          "text 'locked' 10 20 30 40 align 1 1"}),
               boost::test_tools::per_element());
    box->setVisible(false, -1, false);
    context.calls.clear();
    box->drawLock(&context);
    BOOST_TEST(context.calls.empty());
}

// Filled when a learnable parameter has a MIDI assignment; framed in "CC select" while one is
// being learned, else in "CC unset"; nothing without learnable parameters.
BOOST_AUTO_TEST_CASE(midi_learn_marker) {
    Desk desk;
    desk.viewMan->store = std::make_unique<PX_PreferencesView>("Marlo");
    // The built-in colours: "CC unset" 0x00FF003F, "CC set" 0x00FF005F, "CC select" 0x00FF00FF.
    Box* box = desk.top({10, 20, 30, 40}, "Box");
    RecordingContext context;
    box->drawMidiLearnState(&context);
    BOOST_TEST(context.calls.empty());
    desk.bind(box, 0, desk.flat); // an empty range is not learnable
    box->drawMidiLearnState(&context);
    BOOST_TEST(context.calls.empty());

    desk.bind(box, 1, desk.drive);
    box->drawMidiLearnState(&context);
    BOOST_TEST(context.calls == (std::vector<std::string>{"colour 00FF003F", "drawRect 11 21 28 38 width 2"}),
               boost::test_tools::per_element());

    MidiAssignEntry entry{1, 7, desk.drive, 1, 0, 0, 0, 0};
    desk.viewMan->store->getMidiAssignMap()->addAssign(entry);
    desk.viewMan->setMidiLearnParameter(desk.drive);
    context.calls.clear();
    box->drawMidiLearnState(&context);
    BOOST_TEST(context.calls == (std::vector<std::string>{"colour 00FF005F", "fillRect 11 21 28 38",
                                                          "colour 00FF00FF", "drawRect 11 21 28 38 width 2"}),
               boost::test_tools::per_element());
}

// Visible controls meeting the rectangle draw themselves, their overlay, their children and the
// lock, with the font reset around the children; a control outside the rectangle still draws its
// children unless it clips them; the later siblings follow.
BOOST_AUTO_TEST_CASE(draw_in_rect_walks_the_tree) {
    Desk desk;
    std::vector<std::string> drawn;
    Box* root = desk.top({0, 0, 100, 100}, "Root");
    Box* pane = desk.child(root, {10, 10, 20, 20}, "Pane");
    Box* inside = desk.child(pane, {12, 12, 5, 5}, "Inside");
    Box* outside = desk.child(pane, {60, 60, 10, 10}, "Outside");
    Box* hidden = desk.child(root, {50, 50, 10, 10}, "Hidden");
    Box* edge = desk.child(root, {70, 40, 10, 10}, "Edge");
    for (Box* box : {root, pane, inside, outside, hidden, edge}) box->drawLog = &drawn;
    hidden->setFlags(PX_ControlFlag::kHiddenStrict, true);

    RecordingContext context;
    const PX_Rect area{40, 40, 30, 30};
    root->drawInRect(&context, &area, true, false, true);
    BOOST_TEST(drawn == (std::vector<std::string>{"Root", "Outside", "Edge"}),
               boost::test_tools::per_element());

    pane->clipsChildrenFlag = true;
    drawn.clear();
    root->drawInRect(&context, &area, true, false, true);
    BOOST_TEST(drawn == (std::vector<std::string>{"Root", "Edge"}), boost::test_tools::per_element());
    pane->setEditMode(true, false);
    drawn.clear();
    root->drawInRect(&context, &area, true, false, true);
    BOOST_TEST(drawn == (std::vector<std::string>{"Root", "Outside", "Edge"}),
               boost::test_tools::per_element());

    // With the overlay: the lock after the children, the font reset before and after them.
    desk.bind(inside, 0, desk.locked);
    pane->setEditMode(false, false);
    context.calls.clear();
    const PX_Rect small{12, 12, 1, 1};
    pane->drawInRect(&context, &small, false, true, false);
    BOOST_TEST(context.calls ==
                   (std::vector<std::string>{"font reset", "font reset", "font reset", "colour FF8800FF",
                                             "fontSize 10", "text 'locked' 12 12 5 5 align 1 1", "font reset",
                                             "font reset"}),
               boost::test_tools::per_element());

    drawn.clear();
    pane->drawTree(&context, true);
    BOOST_TEST(drawn == (std::vector<std::string>{"Pane", "Inside", "Outside", "Hidden", "Edge"}),
               boost::test_tools::per_element());
}

// The pictures: the design-mode overlays of four kinds of control (one selected with handles),
// the state markers of a square and a round control, the focus frame and the lock graphic scaled
// into a flat control and drawn at its size into a tall one.
BOOST_AUTO_TEST_CASE(overlay_marker_and_lock_pictures) {
    Desk desk;
    PX_AGG_Graphic* lock = lockGraphic(desk);
    Box* root = desk.top({0, 0, 160, 120}, "Root");
    Box* plain = desk.child(root, {8, 8, 40, 30}, "Plain");
    Box* selected = desk.child(root, {60, 8, 40, 30}, "Selected");
    Box* surface = desk.child(root, {112, 8, 40, 30}, "Surface");
    surface->typeMask |= PX_ControlType::kSurface;
    Box* light = desk.child(root, {8, 48, 40, 30}, "Light");
    light->typeMask |= PX_ControlType::kLightOrPrimitive;
    light->setFlags(PX_ControlFlag::kInsideSelected, true);
    for (Box* box : {plain, selected, surface, light}) box->setEditMode(true, false);
    selected->setFlags(PX_ControlFlag::kSelected, true);
    Box* square = desk.child(root, {60, 48, 40, 30}, "Square");
    Box* ring = desk.child(root, {112, 48, 40, 30}, "Ring");
    ring->round = true;
    Box* flat = desk.child(root, {8, 92, 60, 18}, "Flat");
    Box* tall = desk.child(root, {80, 84, 30, 34}, "Tall");
    desk.bind(flat, 0, desk.locked);
    desk.bind(tall, 0, desk.locked);
    Box* focused = desk.child(root, {120, 88, 32, 24}, "Focused");
    focused->focusable = true;
    desk.viewMan->keyControlOn = true;
    desk.viewMan->setFocusControl(focused);

    PX_AGG_Context context(160, 120);
    context.setPaintColour(0xFFFFFFFFu);
    context.fillRect({0, 0, 160, 120});
    const PX_Rect all{0, 0, 160, 120};
    root->drawInRect(&context, &all, true, true, false);
    square->drawStateMarker(&context, true, 0x2040C0FFu, 0xA0C0FFFFu);
    ring->drawStateMarker(&context, true, 0x2040C0FFu, 0xA0C0FFFFu);
    BOOST_TEST(lock->getUseCount() == 1);
    GuiKit::checkGoldenPicture("control_overlays", context);

    // The graphic keeps its proportions: 12 x 18 in the flat control, 16 x 24 in the tall one.
    const PX_Pixel flatBody = context.getPixel(38, 109);
    const PX_Pixel tallBody = context.getPixel(95, 117);
    BOOST_TEST((flatBody.r == 0xFF && flatBody.g == 0x88), "flat lock body");
    BOOST_TEST((tallBody.r == 0xFF && tallBody.g == 0x88), "tall lock body");
}

BOOST_AUTO_TEST_SUITE_END()
