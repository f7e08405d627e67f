// The knob: travel factors, angles and the ring, the drawn position with steps and modulo (and
// the skin values that used to divide by zero or loop without end), drags, wheel and double click
// through the view manager's entry points with their host gestures and undo groups, the "Menu"
// list, menus, the control-link message, skin lines, the module command and the picture.
#include "PX_View/controls/PX_View_Knob.h"
#include "PX_View/controls/PX_View_Label.h"
#include "PX_View/core/PX_ValueToStringObject.h"
#include "tests/gui/StandardControlKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using ContainerKit::has;
using ContainerKit::written;
using GuiKit::countLines;
using KnobKit::Events;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A desk with the product's "Input Gain" (-20 to 20 dB, automatable), parameters of the ranges
// the tests need, and a list "Sel" whose first entry is "none".
struct KnobDesk : KnobKit::Desk {
    KnobDesk() {
        gain = add("Gain", k_float, -20, 20, 0, PX_ParamFlag::Published);
        pct = add("Pct", k_float, 0, 100, 50);
        ten = add("Ten", k_float, 0, 10, 0);
        unit = add("Unit", k_float, 0, 1, 0);
        big = add("Big", k_float, 0, 2000, 0);
        steps = add("Steps", k_float, -48, 48, 0);
        sel = add("Sel", k_integer, 0, 3, 0);
        pair = add("Pair", k_integer, 0, 1, 0);
        host.listTexts[sel] = {"none", "Drive", "Tone", "Mix"};
        host.listTexts[pair] = {"A", "B"};
        start();
    }
    PX_View_Knob* knob(int32_t parameter = -1, PX_Rect rect = {100, 100, 28, 28}) {
        auto* made = make<PX_View_Knob>("Knob", rect);
        if (parameter >= 0) bind(made, 0, parameter);
        return made;
    }
    // A vertical drag on the knob's centre by dy pixels (upward positive), through the view manager.
    void drag(PX_View_Knob* k, float dy, int32_t modifiers = 0) {
        const PX_Point c{k->bounds.x + 14, k->bounds.y + 14};
        gesture(c, {{c.x, c.y - dy}}, modifiers);
    }
    int32_t gain = 0, pct = 0, ten = 0, unit = 0, big = 0, steps = 0, sel = 0, pair = 0;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_Knob_suite)

BOOST_AUTO_TEST_CASE(travel_factor_by_range) {
    for (auto [range, factor] : std::vector<std::pair<float, float>>{
             {1, 0.04f}, {10, 0.2f}, {40, 0.4f}, {100, 1}, {150, 2}, {200, 4}, {2000, 10}, {5000, 40}})
        BOOST_TEST(PX_View_Knob::travelFactorOf(range) == factor, "range " << range);
}

// A 28 x 28 knob at (0, 0) on 0..100: the top gives 50, three o'clock 80, nine o'clock 20; six
// o'clock lies in the dead zone and keeps the value; just before seven o'clock (d above 350)
// gives the minimum, 3 degrees past five o'clock the maximum. On 0..10 three o'clock is 8.
BOOST_AUTO_TEST_CASE(value_from_angle) {
    KnobDesk desk;
    PX_View_Knob* knob = desk.knob(desk.pct, {0, 0, 28, 28});
    knob->value = 33;
    for (auto [x, y, expected] : std::vector<std::tuple<float, float, float>>{
             {14, 0, 50}, {28, 14, 80}, {0, 14, 20}, {14, 28, 33}, {8, 26, 0}, {20, 26, 100}})
        BOOST_TEST(knob->valueFromAngle({x, y}) == expected, x << "," << y);
    desk.bind(knob, 0, desk.ten);
    BOOST_TEST(knob->valueFromAngle({28, 14}) == 8.0f);
}

// radialExtent 0.5 on a 28-wide knob: the circle of radius 21 ("maxDist 441") hits the knob
// beyond its rectangle; -0.5 leaves the corners of the rectangle to what lies below.
BOOST_AUTO_TEST_CASE(radial_hit_test) {
    KnobDesk desk;
    PX_View_Knob* knob = desk.knob(desk.pct, {100, 100, 28, 28});
    PX_Test::LogCapture log;
    knob->radialExtent = 0.5f;
    BOOST_TEST(desk.viewMan->getControlAtPoint({95, 114}) == knob);
    BOOST_TEST(countLines(log, "dist 361, maxDist 441") == 1);
    knob->radialExtent = -0.5f;
    BOOST_TEST(desk.viewMan->getControlAtPoint({101, 101}) == desk.root);
    BOOST_TEST(desk.viewMan->getControlAtPoint({114, 114}) == knob);
    knob->radialExtent = kNaN;
    BOOST_TEST(desk.viewMan->getControlAtPoint({101, 101}) == knob);
}

// The drawn position: counted steps on -48..48 step 12 (both -48 and -36 at 0), whole turns with
// a modulo; and the skin values that divided by zero or never left their loop: a modulo of 0, an
// infinite or negative step, fewer than two counted positions, a huge turn count, A - B of 0.
BOOST_AUTO_TEST_CASE(drawn_position) {
    struct Case {
        float minimum, maximum, step;
        bool modulo;
        float value, expected;
        bool active = true;
        float defaultValue = 0;
    };
    const Case cases[] = {
        {-48, 48, 12, false, -48, 0},        {-48, 48, 12, false, -36, 0},
        {-48, 48, 12, false, 0, 3.0f / 7},   {-48, 48, 12, false, 48, 1},
        {0, 100, 10, true, 15, 0.5f},        {0, 100, 0, true, 25, 0.25f},
        {0, 100, kInf, true, 25, 0.25f},     {0, 100, kNaN, false, 25, 0.25f},
        {0, 100, -5, true, 25, 0.25f},       {0, 1, 0.8f, false, 0.5f, 0.5f},
        {0, 100, 1e-30f, true, 50, 1},       {0, 100, 0, false, kInf, 0},
        {1, 3, 3, false, 2, 0.5f, false, 2}, {0, 100, 0, false, 30, 0.5f, false, 50},
    };
    KnobDesk desk;
    PX_View_Knob* knob = desk.knob(desk.pct);
    for (const Case& c : cases) {
        knob->minimum = c.minimum;
        knob->maximum = c.maximum;
        knob->quantizeStep = c.step;
        knob->useModulo = c.modulo;
        knob->value = c.value;
        knob->menuActive = c.active;
        knob->defaultValue = c.defaultValue;
        BOOST_TEST(std::fabs(knob->position() - c.expected) < 1e-6f,
                   c.minimum << ".." << c.maximum << " step " << c.step << " value " << c.value);
    }
}

// The product's "Input Gain" dragged 50 pixels up: the press writes the value at the press (0 dB),
// the drag 10 dB (50 x 0.5 x travel factor 0.4), inside one host gesture and one undo group,
// which undo takes back.
BOOST_AUTO_TEST_CASE(input_gain_drag_is_one_gesture) {
    KnobDesk desk;
    PX_View_Knob* knob = desk.knob(desk.gain);
    BOOST_TEST(knob->travelFactor == 0.4f);
    desk.host.events.clear();
    desk.drag(knob, 50);
    BOOST_TEST(desk.host.events == (Events{"begin Gain", "perform Gain 0", "perform Gain 10", "end Gain"}),
               boost::test_tools::per_element());
    BOOST_TEST(desk.host.value(desk.gain) == 10.0f);
    BOOST_TEST(knob->value == 10.0f);
    BOOST_TEST(desk.viewMan->getUndoGroupCount() == 1);
    desk.viewMan->undo();
    BOOST_TEST(desk.host.value(desk.gain) == 0.0f);
}

// Drag modes: the travel factor (0..1 moves 1.0 for 50 pixels), shift (0.01 a pixel, one unit a
// pixel above a travel factor of 9), the custom scale in quanta of the range, the share of the
// editor's height; an editor of no height does not move the knob.
BOOST_AUTO_TEST_CASE(drag_modes) {
    KnobDesk desk;
    struct Case {
        int32_t parameter;
        float start, dy;
        int32_t modifiers;
        float customScale;
        int32_t normed;
        float expected;
    };
    const Case cases[] = {
        {desk.unit, 0, 50, 0, 0, 0, 1},         {desk.ten, 2, 100, 1, 0, 0, 3},
        {desk.big, 100, 7, 1, 0, 0, 107},       {desk.pct, 10, 10, 0, 2, 0, 30},
        {desk.ten, 0, 10, 0, 0.5f, 0, 5},       {desk.pct, 0, 30, 0, 0, 50, 10},
        {desk.pct, 50, 30, 0, 0.01f, 0, 50.3f},
    };
    for (const Case& c : cases) {
        PX_View_Knob* knob = desk.knob(c.parameter);
        desk.host.view_setParameter(c.parameter, &c.start);
        knob->customScale = c.customScale;
        knob->normedMouseTravel = c.normed;
        desk.drag(knob, c.dy, c.modifiers);
        BOOST_TEST(std::fabs(desk.host.value(c.parameter) - c.expected) < 1e-4f,
                   desk.host.shortName(c.parameter) << " from " << c.start << " by " << c.dy);
        knob->unlink();
        delete knob;
    }
    PX_View_Knob* knob = desk.knob(desk.pct);
    knob->normedMouseTravel = 50;
    desk.root->getBoundsRef().h = 0;
    const float before = knob->value;
    knob->mouseDown({114, 114}, 0);
    knob->mouseDrag({114, 84});
    BOOST_TEST(knob->value == before);
}

// quantizeStep 12 on -48..48: whole steps from where the knob was; far beyond the top it folds
// back to 48. A step of 0.0001 over 0..20000 is counted, not walked, within one event.
BOOST_AUTO_TEST_CASE(quantized_drags) {
    KnobDesk desk;
    PX_View_Knob* knob = desk.knob(desk.steps);
    knob->quantizeStep = 12;
    desk.drag(knob, 30); // raw 15
    BOOST_TEST(knob->value == 12.0f);
    desk.drag(knob, 1000);
    BOOST_TEST(knob->value == 48.0f);
    desk.drag(knob, -30); // raw 33: down by whole steps while a step still fits
    BOOST_TEST(knob->value == 36.0f);
    desk.drag(knob, -5); // raw 33.5: no whole step fits, the knob stays
    BOOST_TEST(knob->value == 36.0f);

    knob = desk.knob(-1, {200, 100, 28, 28});
    knob->minimum = 0;
    knob->maximum = 20000;
    knob->travelFactor = 40;
    knob->quantizeStep = 0.0001f;
    knob->value = 0;
    knob->mouseDown({214, 114}, 0);
    knob->mouseDrag({214, 104}); // raw 200
    BOOST_TEST(std::fabs(knob->value - 200.0f) < 0.01f);
}

// customSnap 0.5 on 0..10 (0.1 a pixel): the knob rests at 0.5 for three drag events.
BOOST_AUTO_TEST_CASE(snap_holds_three_events) {
    KnobDesk desk;
    PX_View_Knob* knob = desk.knob(desk.ten);
    knob->customSnap = 0.5f;
    knob->mouseDown({114, 114}, 0);
    std::vector<float> seen;
    for (int dy = 1; dy <= 9; ++dy) {
        knob->mouseDrag({114, 114.0f - static_cast<float>(dy)});
        seen.push_back(std::round(knob->value * 10) / 10);
    }
    BOOST_TEST(seen == (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.5f, 0.5f, 0.5f, 0.9f}),
               boost::test_tools::per_element());
}

// A double click goes back to the default (one undo group); with a modulo of 10 to the copy of
// the default 50 nearest 23, which is 20. A modulo switched on with a step of 0, or a negative
// one, acts as none instead of looping for ever.
BOOST_AUTO_TEST_CASE(double_click_to_default) {
    KnobDesk desk;
    PX_View_Knob* knob = desk.knob(desk.pct);
    for (auto [step, expected] :
         std::vector<std::pair<float, float>>{{10, 20}, {0, 50}, {-10, 50}, {kNaN, 50}}) {
        const float start = 23;
        desk.host.view_setParameter(desk.pct, &start);
        knob->quantizeStep = step;
        knob->useModulo = true;
        desk.viewMan->handleDoubleClick({114, 114}, 0);
        BOOST_TEST(knob->value == expected, "step " << step);
    }
    BOOST_TEST(desk.viewMan->getUndoGroupCount() == 4);
}

// Control-click sets the default; shift-click on a ring knob in the dead zone starts a fine drag;
// a click on the ring sets the value by angle and the drag goes on by angle.
BOOST_AUTO_TEST_CASE(presses_on_the_ring) {
    KnobDesk desk;
    PX_View_Knob* knob = desk.knob(desk.pct, {0, 0, 28, 28});
    knob->radialExtent = 0.5f;
    knob->value = 10;
    BOOST_TEST(!knob->mouseDown({14, 14}, PX_Modifier::kControl));
    BOOST_TEST(knob->value == 50.0f);
    BOOST_TEST(knob->mouseDown({30, 14}, 0));
    BOOST_TEST(knob->value == 80.0f);
    BOOST_TEST(PX_View_Knob::isTouchMode());
    knob->mouseDrag({0, 14});
    BOOST_TEST(knob->value == 20.0f);
    BOOST_TEST(knob->mouseDown({14, 30}, 0)); // six o'clock, outside the inscribed circle
    BOOST_TEST(!PX_View_Knob::isTouchMode());
    BOOST_TEST(knob->fineMode);
    BOOST_TEST(knob->value == 20.0f);
}

// Wheel: notches through the view manager leave one undo group for the whole gesture (undo goes
// back to before the first notch); shift moves by 0.01; a quantize step by whole steps inside the
// range only; during a drag the wheel moves the drag's origin.
BOOST_AUTO_TEST_CASE(wheel_gestures) {
    KnobDesk desk;
    PX_View_Knob* knob = desk.knob(desk.gain);
    desk.host.events.clear();
    desk.viewMan->handleMouseWheel({114, 114}, 0, 1);
    desk.viewMan->handleMouseWheel({114, 114}, 0, 1);
    BOOST_TEST(desk.host.value(desk.gain) == 0.8f);
    BOOST_TEST(desk.viewMan->getOpenUndoGroup() != nullptr);
    desk.viewMan->handleMouseWheel({700, 700}, 0, 1); // off the knob: the wheel edit ends
    BOOST_TEST(desk.viewMan->getUndoGroupCount() == 1);
    BOOST_TEST(desk.host.events.front() == "begin Gain");
    BOOST_TEST(desk.host.events.back() == "end Gain");
    desk.viewMan->undo();
    BOOST_TEST(desk.host.value(desk.gain) == 0.0f);

    knob->mouseWheel(1, PX_Modifier::kShift);
    BOOST_TEST(desk.host.value(desk.gain) == 0.01f);
    knob->quantizeStep = 12;
    knob->mouseWheel(1, 0);
    BOOST_TEST(desk.host.value(desk.gain) == 12.01f);
    knob->mouseWheel(1, 0); // 24.01 lies beyond the range
    BOOST_TEST(desk.host.value(desk.gain) == 12.01f);

    knob->quantizeStep = 0;
    desk.viewMan->handleMouseDown({114, 114}, 0);
    desk.viewMan->handleMouseDrag({114, 104});         // +2
    desk.viewMan->handleMouseWheel({114, 114}, 0, 10); // the origin 2 pixels lower: +0.4
    BOOST_TEST(std::fabs(desk.host.value(desk.gain) - 14.41f) < 1e-4f);
    desk.viewMan->handleMouseUp({114, 104});
}

// The "Menu" list: its caption label takes the list's text; while it stands on "none" the knob
// is inactive (default position, no wheel, no key focus) and a left click opens the list, whose
// choice writes the list parameter. Rebinding to another list rebuilds the texts.
BOOST_AUTO_TEST_CASE(menu_list) {
    KnobDesk desk;
    PX_View_Knob* knob = desk.knob(desk.pct);
    knob->createAttachedLabel(0x1700);
    desk.bind(knob, 1, desk.sel);
    auto* label = dynamic_cast<PX_View_Label*>(knob->firstChild);
    BOOST_TEST_REQUIRE(label);
    BOOST_TEST(!knob->menuActive);
    BOOST_TEST(std::string(label->getText()) == "...");
    BOOST_TEST(!knob->canTakeKeyFocus());
    knob->value = 90;
    BOOST_TEST(knob->position() == 0.5f);
    knob->mouseWheel(1, 0);
    BOOST_TEST(knob->value == 90.0f);

    desk.presenter.choice = "Tone";
    BOOST_TEST(!knob->mouseDown({114, 114}, 0));
    BOOST_TEST(desk.host.value(desk.sel) == 2.0f);
    BOOST_TEST(knob->menuActive);
    BOOST_TEST(std::string(label->getText()) == "Tone");
    BOOST_TEST(knob->position() == 0.9f);

    desk.bind(knob, 1, desk.pair);
    BOOST_TEST(knob->menuTexts.size() == 2);
    BOOST_TEST(std::string(knob->menuTexts.text(2)).empty());
    // A label added later takes the text and keeps it against the skin's "labeltext".
    auto* second = desk.make<PX_View_Label>("Label", {100, 130, 28, 10}, knob);
    BOOST_TEST(std::string(second->getText()) == "A");
    second->setProperty("labeltext", 0, "Skin");
    BOOST_TEST(std::string(second->getText()) == "A");
}

// The edit menu: "Value To Modulo" copies the value into the step with modulo on; "Value To
// String" lists the formatters with the port's marked and sets the chosen one.
BOOST_AUTO_TEST_CASE(edit_menu) {
    KnobDesk desk;
    PX_View_Knob* knob = desk.knob(desk.pct);
    knob->value = 10;
    desk.presenter.choice = "Value To Modulo";
    knob->buildEditMenu({114, 114});
    BOOST_TEST(knob->quantizeStep == 10.0f);
    BOOST_TEST(knob->useModulo);
    desk.presenter.choice = "dbval";
    knob->buildEditMenu({114, 114});
    BOOST_TEST(std::string(knob->getPort(0)->formatter->getName()) == "dbval");
    desk.viewMan->items.clear();
    desk.presenter.choice.clear();
    knob->buildEditMenu({114, 114});
    std::vector<std::string> marked;
    for (const auto& item : desk.viewMan->items)
        if ((item.flags & PX_MenuFlag::kChecked) != 0) marked.push_back(item.text);
    BOOST_TEST(marked == (std::vector<std::string>{"touchSelect", "dbval"}),
               boost::test_tools::per_element());
}

// Message 162: an item with the knob's name in the asking submenu, marked for the linked control;
// a disposed knob answers nothing.
BOOST_AUTO_TEST_CASE(control_link_candidates) {
    KnobDesk desk;
    PX_View_Knob* knob = desk.knob();
    knob->setName("Gain Knob");
    knob->receive(nullptr, PX_ViewMsg::kCollectLinks, 7, knob);
    BOOST_TEST_REQUIRE(desk.viewMan->items.size() == 1u);
    const auto& item = desk.viewMan->items.back();
    BOOST_TEST(item.parent == 7);
    BOOST_TEST(item.value == 7 * 65536 + 16);
    BOOST_TEST(item.text == "Gain Knob");
    BOOST_TEST((item.flags & PX_MenuFlag::kChecked) != 0);
    BOOST_TEST(item.target == knob);
    knob->setDisposed(true);
    knob->receive(nullptr, PX_ViewMsg::kCollectLinks, 7, nullptr);
    BOOST_TEST(desk.viewMan->items.size() == 1u);
    knob->setDisposed(false);
}

// Skin lines: a new knob writes only "backgroundNeedsValue" NO; the knob's own lines follow the
// base's and read back into the same lines. "quantize" and "modulo" log; a modulo of 0 leaves
// "use modulo" as it was; a text that is no number changes nothing.
BOOST_AUTO_TEST_CASE(skin_lines_round_trip) {
    KnobDesk desk;
    PX_View_Knob* knob = desk.knob();
    knob->setName("k");
    const std::string fresh = written(knob);
    BOOST_TEST(has(fresh, "\nPROPERTY control='k' name='backgroundNeedsValue' id='0' value='NO'"));
    for (const char* unchanged :
         {"touchSelect", "pointerSize", "pointerNeedsRotation", "use modulo", "Blend"})
        BOOST_TEST(!has(fresh, unchanged), unchanged);
    PX_Test::LogCapture log;
    const std::vector<std::tuple<const char*, const char*>> lines{{"touchSelect", "NO"},
                                                                  {"pointerSize", "12.5"},
                                                                  {"pointerRadius", "40"},
                                                                  {"quantize", "2"},
                                                                  {"modulo", "5"},
                                                                  {"mouseTravelInPercentageOfUISize", "30"},
                                                                  {"customSnap", "0.50"},
                                                                  {"foreGroundBlend", "screen"},
                                                                  {"pointerNeedsRotation", "NO"}};
    for (auto [property, value] : lines) knob->setProperty(property, 0, value);
    BOOST_TEST(countLines(log, "k quantise->quantise_mod 2.00") == 1);
    BOOST_TEST(countLines(log, "k modulo->quantise_mod 5.00") == 1);
    BOOST_TEST(knob->useModulo);
    knob->setProperty("modulo", 0, "0");
    BOOST_TEST(knob->useModulo);
    knob->setProperty("modulo", 0, "5");
    knob->setProperty("pointerSize", 0, "nan");
    BOOST_TEST(knob->pointerSize == 12.5f);
    const std::string text = written(knob);
    BOOST_TEST(has(text, "\nPROPERTY control='k' name='touchSelect' id='0' value='NO'"
                         "\nPROPERTY control='k' name='pointerSize' id='0' value='12.50'"
                         "\nPROPERTY control='k' name='pointerRadius' id='0' value='40.00'"
                         "\nPROPERTY control='k' name='mouseTravelInPercentageOfUISize' id='0' value='30'"));
    BOOST_TEST(has(text, "name='foreGroundBlend' id='0' value='screen'"));
    BOOST_TEST(has(text, "name='quantize step' id='0' value='5.00'"));
    BOOST_TEST(has(text, "name='use modulo' id='0' value='YES'"));

    KnobDesk other;
    other.viewMan->parseSkin(text.c_str(), static_cast<int32_t>(text.size()), true);
    auto* read = dynamic_cast<PX_View_Knob*>(other.root->findByName32("k"));
    BOOST_TEST_REQUIRE(read);
    BOOST_TEST(written(read) == text);
}

// The module command places a bound knob with a name label per float parameter (clones after the
// first), and nothing else for them.
BOOST_AUTO_TEST_CASE(module_command_makes_knobs) {
    KnobKit::Desk desk;
    const int32_t first = desk.add("Drive", k_float, 0, 1, 0);
    desk.add("Tone", k_float, -1, 1, 0);
    desk.start();
    PX_Test::LogCapture log;
    desk.viewMan->createParameterControls(desk.root, desk.tape);
    std::vector<std::string> bound, captions;
    for (PX_Tree* node = desk.root->firstChild; node; node = node->next) {
        auto* knob = dynamic_cast<PX_View_Knob*>(node);
        BOOST_TEST_REQUIRE(knob);
        bound.push_back(knob->getPort(0)->parameter->shortName);
        auto* label = dynamic_cast<PX_View_Label*>(knob->firstChild);
        BOOST_TEST_REQUIRE(label);
        captions.push_back(label->getText());
    }
    BOOST_TEST(bound == (std::vector<std::string>{"Drive", "Tone"}), boost::test_tools::per_element());
    BOOST_TEST(captions == (std::vector<std::string>{"Drive", "Tone"}), boost::test_tools::per_element());
    BOOST_TEST(countLines(log, "no control type") == 0);
    BOOST_TEST(desk.host.value(first) == 0.0f);
}

// The picture: knobs with a tick ring behind, a circ that follows the value and a rotate tri as
// the pointer (turning itself, pointerNeedsRotation off) at p = 0, 0.5, 1; below, the same
// knobs with a small circ as the pointer that the knob places on its circle.
BOOST_AUTO_TEST_CASE(golden_knobs) {
    KnobDesk desk;
    auto* ring = desk.shape<PX_ShapeTickRing>({0x8890A0FF});
    ring->numTicks = 11;
    auto* arc = desk.shape<PX_ShapeCirc>({0x3060C0FF, 0x40A0E0FF, 0xE0A030FF});
    arc->startAngle0 = arc->startAngle1 = -150;
    arc->arc0 = 1;
    arc->arc1 = 300;
    arc->innerRadius0 = arc->innerRadius1 = 0.3f;
    arc->outerRadius0 = arc->outerRadius1 = 0.42f;
    auto* tri = desk.shape<PX_ShapeRotateTri>({0x202020FF});
    auto* dot = desk.shape<PX_ShapeCirc>({0xD03030FF, 0xD03030FF, 0xD03030FF});
    dot->startAngle0 = dot->startAngle1 = 0;
    dot->arc0 = dot->arc1 = 359;
    dot->innerRadius0 = dot->innerRadius1 = 0;
    dot->outerRadius0 = dot->outerRadius1 = 0.5f;
    PX_AGG_Context context(200, 136);
    context.setPaintColour(0xF4F4F0FFu);
    context.fillRect({0, 0, 200, 136});
    const float values[] = {-20, 0, 20};
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 3; ++i) {
            const PX_Rect at{8.0f + 64.0f * static_cast<float>(i), 8.0f + 64.0f * static_cast<float>(row), 56,
                             56};
            PX_View_Knob* knob = desk.knob(desk.gain, at);
            knob->setGraphic(ring, 0);
            knob->setGraphic(arc, 1);
            knob->setGraphic(row == 0 ? static_cast<PX_Graphic*>(tri) : dot, 2);
            knob->pointerNeedsRotation = row == 1;
            knob->pointerSize = 16;
            knob->pointerRadius = 60;
            desk.host.view_setParameter(desk.gain, &values[i]);
            knob->draw(&context);
        }
    GuiKit::checkGoldenPicture("knob_shapes", context);
}

BOOST_AUTO_TEST_SUITE_END()
