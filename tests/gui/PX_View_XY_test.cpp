// The XY pad: a drag maps the inner area to both ranges (up is the larger Y), held at the edges,
// port 0 before port 1 and each only when it changed; the release drags once more; the right
// button opens the context menu instead; a double click sets the defaults in the parameters'
// units (on a skewed parameter too); an empty range or a pad of 7 pixels or less draws no mark
// and takes no drag, logged once; the puck's place; the skin lines; the pictures.
#include "PX_View/editors/PX_View_XY.h"

#include "PX_View/shapes/PX_ShapeRadial.h"
#include "tests/gui/DialKit.h"
#include "tests/gui/StandardControlKit.h"
#include "tests/gui/StandardControlsKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

namespace {

using GuiKit::countLines;

struct PadDesk : KnobKit::Desk {
    PadDesk() {
        x = add("PadX", k_float, -100, 100, 10);
        y = add("PadY", k_float, 0, 1, 0.25f);
        skewed = host.addParameter(tape, ParameterInfo("Skew", "Skew", k_float, 0, 10, 2, 0.2f, ""));
        flat = add("Flat", k_float, 5, 5, 5);
        start();
    }
    PX_View_XY* pad(PX_Rect rect = {0, 0, 167, 167}) {
        PX_View_XY* made = make<PX_View_XY>("XY", rect);
        bind(made, 0, x);
        bind(made, 1, y);
        return made;
    }
    float value(int32_t number) { return host.value(number); }
    int32_t x = 0, y = 0, skewed = 0, flat = 0;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_XY_suite)

// The inner area runs from 3 to 3 + (167 - 7) = 163: its top left corner is X's minimum and Y's
// maximum; beyond the pad the values stay at the edges; the release point counts.
BOOST_AUTO_TEST_CASE(drag_maps_the_inner_area_to_both_ranges) {
    PadDesk desk;
    PX_View_XY* pad = desk.pad();
    desk.host.events.clear();
    desk.gesture({3, 3}, {{83, 83}, {-40, 400}}, 0);
    BOOST_TEST(desk.value(desk.x) == -100.0f);
    BOOST_TEST(desk.value(desk.y) == 0.0f);
    // X before Y; the release at the last point changes nothing and writes nothing.
    const KnobKit::Events expected = {"perform PadX -100", "perform PadY 1",    "perform PadX 0",
                                      "perform PadY 0.5",  "perform PadX -100", "perform PadY 0"};
    std::vector<std::string> performs;
    for (const std::string& e : desk.host.events)
        if (e.rfind("perform", 0) == 0) performs.push_back(e);
    BOOST_TEST(performs == expected, boost::test_tools::per_element());
    pad->mouseDown({500, -20}, 0);
    BOOST_TEST(desk.value(desk.x) == 100.0f);
    BOOST_TEST(desk.value(desk.y) == 1.0f);
    BOOST_TEST(pad->xValue == 100.0f);
    BOOST_TEST(pad->yValue == 1.0f);
}

// The right button opens the run-time context menu (owner 0) and moves nothing.
BOOST_AUTO_TEST_CASE(right_button_opens_the_context_menu) {
    PadDesk desk;
    PX_View_XY* pad = desk.pad();
    desk.viewMan->items.clear();
    desk.host.events.clear();
    BOOST_TEST(!pad->mouseDown({20, 20}, PX_Modifier::kRightButton));
    BOOST_TEST(!desk.viewMan->items.empty());
    BOOST_TEST(desk.host.events.empty());
}

// Defaults are values in the parameters' units: on a skewed parameter the double click sets the
// default itself, and the pad shows it at its position (the puck follows the mouse).
BOOST_AUTO_TEST_CASE(double_click_sets_the_defaults) {
    PadDesk desk;
    PX_View_XY* pad = desk.pad();
    desk.bind(pad, 0, desk.skewed);
    desk.gesture({150, 150}, {}, 0);
    BOOST_TEST(desk.value(desk.skewed) != 2.0f);
    pad->mouseDoubleClick({0, 0}, 0);
    BOOST_TEST(desk.value(desk.skewed) == 2.0f);
    BOOST_TEST(desk.value(desk.y) == 0.25f);
    BOOST_TEST(pad->xValue == pad->convertValue(0, 1, 2.0f));
    BOOST_TEST(pad->xValue != 2.0f);
    BOOST_TEST(pad->yValue == 0.25f);
}

// A range of nothing and a pad of 7 pixels or less would divide by zero: no mark, no drag, one log
// line however often it is met.
BOOST_AUTO_TEST_CASE(empty_range_or_tiny_pad_takes_no_input) {
    struct Case {
        const char* what;
        PX_Rect rect;
        bool flatX;
        const char* log;
    };
    for (const Case& c : {Case{"flat X", {0, 0, 100, 100}, true, "an empty range"},
                          Case{"7 wide", {0, 0, 7, 100}, false, "too small"},
                          Case{"5 high", {0, 0, 100, 5}, false, "too small"}}) {
        PadDesk desk;
        PX_Test::LogCapture log;
        PX_View_XY* pad = desk.pad(c.rect);
        if (c.flatX) desk.bind(pad, 0, desk.flat);
        pad->setColour(desk.colour("value", 0x000000FF), PX_View_XY::kValueColour);
        desk.host.events.clear();
        desk.gesture({2, 2}, {{50, 50}}, 0);
        ControlKit::RecordingContext context;
        pad->draw(&context);
        pad->draw(&context);
        for (const std::string& e : desk.host.events) BOOST_TEST(e.rfind("perform", 0) != 0, c.what);
        BOOST_TEST(context.calls.empty(), c.what);
        BOOST_TEST(countLines(log, c.log) == 1, c.what);
    }
}

// A 167 x 167 pad with a 20 x 20 puck places its left edge at x + 147 fx and its top at
// y + 147 (1 - fy); without a puck the 6 x 6 outline sits at x + 160 fx + 0.5; without a puck and
// without "Value" nothing marks the position.
BOOST_AUTO_TEST_CASE(puck_and_mark_places) {
    PadDesk desk;
    PX_View_XY* pad = desk.pad({10, 20, 167, 167});
    desk.gesture({10 + 3 + 40, 20 + 3 + 120}, {}, 0); // fx = 0.25, fy = 0.25
    BOOST_TEST(pad->xValue == -50.0f);
    BOOST_TEST(pad->yValue == 0.25f);
    ControlKit::RecordingContext bare;
    pad->draw(&bare);
    BOOST_TEST(bare.calls.empty());

    pad->setColour(desk.colour("value", 0x102030FF), PX_View_XY::kValueColour);
    ControlKit::RecordingContext marked;
    pad->draw(&marked);
    BOOST_TEST(marked.calls == (std::vector<std::string>{"drawRect 50.5 140.5 6 6 width 0.8"}),
               boost::test_tools::per_element());

    auto* puck = new DialKit::Probe(desk.viewMan.get());
    puck->setWidth(20);
    puck->setHeight(20);
    desk.viewMan->addGraphic(puck);
    pad->setGraphic(puck, PX_View_XY::kPuck);
    PX_AGG_Context context(200, 200);
    pad->draw(&context);
    BOOST_TEST_REQUIRE(puck->drawings.size() == 1u);
    BOOST_TEST(puck->drawings[0].rect.x == 10.0f + 147.0f * 0.25f);
    BOOST_TEST(puck->drawings[0].rect.y == 20.0f + 147.0f * 0.75f);
    BOOST_TEST(puck->drawings[0].rect.w == 20.0f);
}

BOOST_AUTO_TEST_CASE(skin_lines_round_trip) {
    StandardKit::Desk desk;
    auto* pad = desk.make<PX_View_XY>("XY", {10, 10, 120, 90});
    BOOST_TEST(std::string(pad->getName()).rfind("XY ", 0) == 0);
    const PX_ControlPrototype* type = pad->getPrototype();
    BOOST_TEST_REQUIRE(type != nullptr);
    BOOST_TEST(type->defaultWidth == 167.0f);
    BOOST_TEST(type->flags == 0x1700u);
    pad->setName("pad");
    const std::string text = StandardKit::writtenTwice(pad, "pad");
    BOOST_TEST(ContainerKit::has(text, "type='XY'"));
}

// Left: a puck over a background and border; right: the outline mark of a pad without a puck.
BOOST_AUTO_TEST_CASE(golden_pads) {
    PadDesk desk;
    PX_View_XY* withPuck = desk.pad({6, 6, 80, 80});
    withPuck->setColour(desk.colour("bg", 0xE0E8F0FF), PX_View_XY::kBackgroundColour);
    withPuck->setColour(desk.colour("border", 0x405060FF), PX_View_XY::kBorderColour);
    auto* puck = desk.shape<PX_ShapeCirc>({0xD04020FF, 0xD04020FF, 0xD04020FF});
    puck->startAngle0 = puck->startAngle1 = 0;
    puck->arc0 = puck->arc1 = 359.9f;
    puck->innerRadius0 = puck->innerRadius1 = 0;
    puck->outerRadius0 = puck->outerRadius1 = 0.5f;
    puck->setWidth(14);
    puck->setHeight(14);
    withPuck->setGraphic(puck, PX_View_XY::kPuck);
    desk.gesture({6 + 3 + 55, 6 + 3 + 20}, {}, 0);

    PX_View_XY* plain = desk.make<PX_View_XY>("XY", {94, 6, 80, 80});
    plain->setColour(desk.colour("bg2", 0xF4F4F4FF), PX_View_XY::kBackgroundColour);
    plain->setColour(desk.colour("border2", 0x808080FF), PX_View_XY::kBorderColour);
    plain->setColour(desk.colour("mark", 0x2060C0FF), PX_View_XY::kValueColour);
    plain->mouseDown({94 + 3 + 18, 6 + 3 + 50}, 0);
    StandardKit::picture("xy_pads", 180, 92, {withPuck, plain});
}

BOOST_AUTO_TEST_SUITE_END()
