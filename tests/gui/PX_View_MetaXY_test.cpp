// The meta XY pad: travel tables, drags of four parameters at once each held to its range (and
// the odd ones inverted with alt), the wheel on the Y group, double clicks, "pan width" (and the
// range of 0 that used to divide by zero), "grab feedback" with its grab circle and fade-in, the
// selection taking over the Y group, the edit menu, descriptors and skin lines, the pictures.
#include "PX_View/controls/PX_View_Knob.h"
#include "PX_View/controls/PX_View_MetaXY.h"
#include "PX_View/core/PX_ValueToStringObject.h"
#include "tests/gui/DialKit.h"
#include "tests/gui/StandardControlKit.h"
#include "tests/gui/StandardControlsKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace {

using ContainerKit::has;
using ContainerKit::written;
using GuiKit::countLines;

struct PadDesk : KnobKit::Desk {
    PadDesk() {
        unit = add("Unit", k_float, 0, 1, 0);
        pct = add("Pct", k_float, 0, 100, 0);
        bip = add("Bip", k_float, -50, 50, 0);
        big = add("Big", k_float, 0, 10000, 0);
        pan = add("Pan", k_float, -1, 1, 0);
        width = add("Width", k_float, 0, 1, 0.5f);
        flat = add("Flat", k_float, 5, 5, 5);
        start();
    }
    PX_View_MetaXY* pad(PX_Rect rect = {100, 100, 100, 100}) { return make<PX_View_MetaXY>("MetaXY", rect); }
    void set(int32_t index, float v) { *const_cast<float*>(host.getParameterValueAddress(index)) = v; }
    int32_t unit = 0, pct = 0, bip = 0, big = 0, pan = 0, width = 0, flat = 0;
};

// A context that keeps the lines and fills of the pan width picture.
class LineContext : public PX_AGG_Context {
public:
    using PX_AGG_Context::PX_AGG_Context;
    void drawLine(const PX_Point& from, const PX_Point& to, float lineWidth) override {
        lines.push_back({from.x, from.y, to.y, lineWidth});
        PX_AGG_Context::drawLine(from, to, lineWidth);
    }
    void fillRect(const PX_Rect& rect) override {
        fills.push_back(rect);
        PX_AGG_Context::fillRect(rect);
    }
    struct Line {
        float x, top, bottom, width;
    };
    std::vector<Line> lines;
    std::vector<PX_Rect> fills;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_MetaXY_suite)

BOOST_AUTO_TEST_CASE(travel_tables) {
    for (auto [range, x, y] : std::vector<std::tuple<float, float, float>>{{20000, 200, 200},
                                                                           {10000, 100, 100},
                                                                           {7000, 100, 100},
                                                                           {5000, 50, 20},
                                                                           {2000, 10, 20},
                                                                           {1000, 10, 10},
                                                                           {600, 10, 4},
                                                                           {200, 4, 4},
                                                                           {150, 2, 2},
                                                                           {5, 0.04f, 0.04f},
                                                                           {10, 0.2f, 0.2f},
                                                                           {50, 0.4f, 0.4f},
                                                                           {100, 1, 1}}) {
        BOOST_TEST(PX_View_MetaXY::travelXOf(range) == x, range);
        BOOST_TEST(PX_View_MetaXY::travelYOf(range) == y, range);
    }
}

// Ranges 0..1, 0..100, -50..50 and 0..10000 on the X ports in that order: travelX is 100 (the
// last one's), and a drag of 100 pixels to the right moves each by 5000 from its start, held to
// its range. With alt at the press ports 1 and 3 move the other way.
BOOST_AUTO_TEST_CASE(drags_move_the_group) {
    PadDesk desk;
    PX_View_MetaXY* pad = desk.pad();
    const int32_t parameters[] = {desk.unit, desk.pct, desk.bip, desk.big};
    for (int32_t k = 0; k < 4; ++k) desk.bind(pad, k, parameters[k]);
    BOOST_TEST(pad->travelX == 100.0f);
    desk.set(desk.big, 1000);
    desk.gesture({150, 150}, {{250, 150}});
    BOOST_TEST(desk.host.value(desk.unit) == 1.0f);
    BOOST_TEST(desk.host.value(desk.pct) == 100.0f);
    BOOST_TEST(desk.host.value(desk.bip) == 50.0f);
    BOOST_TEST(desk.host.value(desk.big) == 6000.0f);
    // Each port shows its value in status record 0, the last one stays.
    BOOST_TEST(std::string(desk.viewMan->getStatusRecord(0)->title) == "Big");
    desk.gesture({150, 150}, {{160, 150}}, PX_Modifier::kAlt);
    BOOST_TEST(pad->invertOdd == 1);
    BOOST_TEST(desk.host.value(desk.unit) == 1.0f);
    BOOST_TEST(desk.host.value(desk.pct) == 0.0f);
    BOOST_TEST(desk.host.value(desk.bip) == 50.0f);
    BOOST_TEST(desk.host.value(desk.big) == 5500.0f);
    // Fine: travelX x 0.01 a pixel.
    desk.gesture({150, 150}, {{140, 150}}, PX_Modifier::kShift);
    BOOST_TEST(desk.host.value(desk.big) == 5490.0f);
}

// The wheel moves the Y group by travelY a unit (alt inverts the odd ones); the X group stays.
// A double click sends the defaults; in "pan width" it toggles the width between full and none.
BOOST_AUTO_TEST_CASE(wheel_and_double_click) {
    PadDesk desk;
    PX_View_MetaXY* pad = desk.pad();
    desk.bind(pad, 0, desk.pct);
    desk.bind(pad, 4, desk.pct);
    desk.bind(pad, 5, desk.big);
    desk.set(desk.big, 500);
    pad->mouseWheel(2, 0);
    BOOST_TEST(pad->travelY == 100.0f);
    BOOST_TEST(desk.host.value(desk.pct) == 100.0f);
    BOOST_TEST(desk.host.value(desk.big) == 700.0f);
    pad->mouseWheel(1, PX_Modifier::kAlt);
    BOOST_TEST(desk.host.value(desk.big) == 600.0f);
    pad->mouseDoubleClick({150, 150}, 0);
    BOOST_TEST(desk.host.value(desk.big) == 0.0f);

    PX_View_MetaXY* panPad = desk.pad({220, 100, 100, 100});
    panPad->displayMode = PX_View_MetaXY::kPanWidth;
    desk.bind(panPad, 0, desk.pan);
    desk.bind(panPad, 4, desk.width);
    desk.set(desk.pan, 0.5f);
    desk.set(desk.width, 1);
    panPad->mouseDown({270, 150}, 0);
    panPad->mouseUp({270, 150});
    panPad->mouseDoubleClick({270, 150}, 0);
    BOOST_TEST(desk.host.value(desk.pan) == 0.0f);
    BOOST_TEST(desk.host.value(desk.width) == 0.0f);
    panPad->mouseDown({270, 150}, 0);
    panPad->mouseUp({270, 150});
    panPad->mouseDoubleClick({270, 150}, 0);
    BOOST_TEST(desk.host.value(desk.width) == 1.0f);
}

// Pan 0.8 (of -1..1) and width 0.5 (of 0..1): d = min(0.5, 1 - 0.8) = 0.2, so the band runs from
// 0.8 to 1.0 of the inner width: lines at x = 100 + 80 and at the right end held inside the pad
// by half the line width, and the band between them. A parameter of range 0 gives no pan, width
// or deviation.
BOOST_AUTO_TEST_CASE(pan_width) {
    PadDesk desk;
    PX_View_MetaXY* pad = desk.pad();
    pad->displayMode = PX_View_MetaXY::kPanWidth;
    pad->displayPaddingHigh = 10;
    pad->setColour(desk.colour("info", 0x2060C0FF), 0);
    desk.bind(pad, 0, desk.pan);
    desk.bind(pad, 4, desk.width);
    desk.set(desk.pan, 0.8f);
    desk.set(desk.width, 0.5f);
    float pan = 0, width = 0;
    pad->panWidth(&pan, &width);
    BOOST_TEST(std::fabs(pan - 0.8f) < 1e-6f);
    BOOST_TEST(width == 0.5f);
    LineContext context(300, 300);
    pad->draw(&context);
    BOOST_TEST_REQUIRE(context.lines.size() == 2u);
    BOOST_TEST(std::fabs(context.lines[0].x - 180.0f) < 1e-3f);
    BOOST_TEST(context.lines[1].x == 199.25f);
    BOOST_TEST((context.lines[0].top == 110.0f && context.lines[0].bottom == 190.0f));
    BOOST_TEST(context.lines[0].width == 1.5f);
    BOOST_TEST_REQUIRE(context.fills.size() == 1u);
    BOOST_TEST(std::fabs(context.fills[0].w - 19.25f) < 1e-3f);

    desk.bind(pad, 0, desk.flat);
    desk.bind(pad, 5, desk.flat);
    desk.bind(pad, 1, desk.flat);
    pad->panWidth(&pan, &width);
    BOOST_TEST((pan == 0.0f && width == 0.0f));
    float x = 1, y = 1;
    pad->deviations(&x, &y);
    BOOST_TEST(x == 0.0f);
    BOOST_TEST(y == 0.0f);
    LineContext flatContext(300, 300);
    pad->draw(&flatContext);
    for (const auto& line : flatContext.lines) BOOST_TEST(std::isfinite(line.x));
}

// "grab feedback": without a grab graphic a press beyond 30 pixels of the centre does nothing;
// inside it presses. At rest the feedback fades in: 0, 0.58, 0.66 ... up to 1; a press stops it.
BOOST_AUTO_TEST_CASE(grab_feedback) {
    PadDesk desk;
    PX_View_MetaXY* pad = desk.pad();
    pad->displayMode = PX_View_MetaXY::kGrabFeedback;
    desk.bind(pad, 0, desk.pct);
    BOOST_TEST(pad->mouseDown({150 + 31, 150}, 0));
    BOOST_TEST(!pad->pressed);
    pad->mouseDrag({250, 150});
    pad->mouseUp({250, 150});
    BOOST_TEST(desk.host.value(desk.pct) == 0.0f);
    const float expected[] = {0.58f, 0.66f, 0.74f};
    for (float level : expected) {
        pad->timer();
        BOOST_TEST(std::fabs(pad->feedbackLevel - level) < 1e-6f);
    }
    for (int i = 0; i < 10; ++i) pad->timer();
    BOOST_TEST(pad->feedbackLevel == 1.0f);
    BOOST_TEST(pad->mouseDown({150 + 29, 150}, 0));
    BOOST_TEST(pad->pressed);
    pad->mouseDrag({181, 150});
    BOOST_TEST(desk.host.value(desk.pct) == 1.0f);
    pad->feedbackLevel = 0.5f;
    pad->timer();
    BOOST_TEST(pad->feedbackLevel == 0.5f);
}

// The indicators of "grab feedback" in the four quarters: X deviation 0.5 and Y -0.25 give top
// left Y - X (not drawn), top right X + Y 0.25, bottom left -X - Y (not drawn), bottom right
// X - Y 0.75; the opacities are capped at 1. The grab graphic follows the mouse while pressed,
// fading over 50 pixels.
BOOST_AUTO_TEST_CASE(grab_indicators) {
    PadDesk desk;
    PX_View_MetaXY* pad = desk.pad();
    pad->displayMode = PX_View_MetaXY::kGrabFeedback;
    DialKit::Probe* probes[5] = {};
    for (int32_t i = 0; i < 5; ++i) {
        probes[i] = new DialKit::Probe(desk.viewMan.get());
        probes[i]->setWidth(20);
        desk.viewMan->addGraphic(probes[i]);
        pad->setGraphic(probes[i], 2 + i);
    }
    desk.bind(pad, 0, desk.pct);
    desk.bind(pad, 4, desk.bip);
    desk.set(desk.pct, 75);
    desk.set(desk.bip, -12.5f);
    PX_AGG_Context context(300, 300);
    pad->draw(&context);
    BOOST_TEST(probes[1]->drawings.empty());
    BOOST_TEST_REQUIRE(probes[2]->drawings.size() == 1u);
    BOOST_TEST(probes[2]->drawings[0].alpha == 0.25f);
    BOOST_TEST((probes[2]->drawings[0].rect.x == 150.0f && probes[2]->drawings[0].rect.y == 100.0f));
    BOOST_TEST(probes[3]->drawings.empty());
    BOOST_TEST_REQUIRE(probes[4]->drawings.size() == 1u);
    BOOST_TEST(probes[4]->drawings[0].alpha == 0.75f);
    desk.set(desk.pct, 100);
    desk.set(desk.bip, -50);
    pad->draw(&context);
    BOOST_TEST(probes[4]->drawings.back().alpha == 1.0f);

    BOOST_TEST(pad->mouseDown({150, 150}, 0));
    pad->mouseDrag({150, 130});
    probes[0]->drawings.clear();
    pad->draw(&context);
    BOOST_TEST_REQUIRE(probes[0]->drawings.size() == 1u);
    BOOST_TEST(std::fabs(probes[0]->drawings[0].alpha - 0.6f) < 1e-6f);
    BOOST_TEST((probes[0]->drawings[0].rect.x == 140.0f && probes[0]->drawings[0].rect.y == 120.0f));
    pad->mouseDrag({150, 90});
    pad->draw(&context);
    BOOST_TEST(probes[0]->drawings.size() == 1u);
}

// "Selection 2 Y" with three selected knobs binds their parameters to Y ports 4, 5, 6 and leaves 7
// empty, after letting go of the group's old ones ("assign Y from selection\n").
BOOST_AUTO_TEST_CASE(selection_to_y) {
    PadDesk desk;
    PX_View_MetaXY* pad = desk.pad();
    desk.bind(pad, 7, desk.big);
    const int32_t parameters[] = {desk.unit, desk.pct, desk.bip};
    for (int32_t i = 0; i < 3; ++i) {
        auto* knob = desk.make<PX_View_Knob>("Knob", {300.0f + 30.0f * static_cast<float>(i), 0, 28, 28});
        desk.bind(knob, 0, parameters[i]);
        knob->setFlags(PX_ControlFlag::kSelected, true);
    }
    auto* unselected = desk.make<PX_View_Knob>("Knob", {400, 0, 28, 28});
    desk.bind(unselected, 0, desk.pan);
    PX_Test::LogCapture log;
    desk.presenter.choice = "Selection 2 Y";
    pad->buildEditMenu({150, 150});
    BOOST_TEST(countLines(log, "assign Y from selection") == 1);
    for (int32_t i = 0; i < 3; ++i) {
        const ParameterInfo* bound = pad->getPort(4 + i)->parameter;
        BOOST_TEST_REQUIRE(bound);
        BOOST_TEST(static_cast<int32_t>(bound->ParamID) == parameters[i]);
    }
    BOOST_TEST(pad->getPort(7)->parameter == nullptr);
    BOOST_TEST(PX_View_MetaXY::getAssignMode() == 0);
}

// The edit menu: "Display Mode" marks the mode and sets it; "Value To String Y" sets port 4's
// formatter. Skin lines: nothing of the pad's own in "no display"; in another mode all six lines,
// read back the same. "displayLineWidth" has the descriptor default 0.1, so 1.5 is written.
BOOST_AUTO_TEST_CASE(menus_and_skin_lines) {
    PadDesk desk;
    PX_View_MetaXY* pad = desk.pad();
    pad->setName("pad");
    desk.bind(pad, 4, desk.pct);
    const std::string fresh = written(pad);
    BOOST_TEST(!has(fresh, "name='displayMode'"));
    BOOST_TEST(has(fresh, "name='displayLineWidth' id='0' value='1.50'"));
    desk.presenter.choice = "grab feedback";
    pad->buildEditMenu({150, 150});
    BOOST_TEST(pad->displayMode == PX_View_MetaXY::kGrabFeedback);
    desk.presenter.choice.clear();
    desk.viewMan->items.clear();
    pad->buildEditMenu({150, 150});
    int32_t xItems = 0, yItems = 0;
    for (const auto& item : desk.viewMan->items) {
        xItems += item.value == PX_View_MetaXY::kFormatterX * 65536 + 16 ? 1 : 0;
        yItems += item.value == PX_View_MetaXY::kFormatterY * 65536 + 16 ? 1 : 0;
    }
    BOOST_TEST(xItems == 13);
    BOOST_TEST(yItems == 13);
    PX_MenuItem percent;
    percent.value = PX_View_MetaXY::kFormatterY * 65536 + 16;
    percent.target = desk.viewMan->findValueToStringObject("percent");
    BOOST_TEST(pad->performMenuCommand({150, 150}, PX_MenuFlag::kDesignOwner, 1, &percent));
    BOOST_TEST(std::string(pad->getPort(4)->formatter->getName()) == "percent");
    BOOST_TEST(std::string(pad->getPort(0)->formatter->getName()) == "generic");
    pad->setProperty("controlSensitivityX", 0, "2.5");
    pad->setProperty("displayPaddingSides", 0, "inf");
    BOOST_TEST(pad->displayPaddingSides == 0.0f);
    const std::string text = written(pad);
    BOOST_TEST(has(text, "\nPROPERTY control='pad' name='displayMode' id='0' value='2'"
                         "\nPROPERTY control='pad' name='displayLineWidth' id='0' value='1.50'"
                         "\nPROPERTY control='pad' name='displayPaddingHigh' id='0' value='0.00'"
                         "\nPROPERTY control='pad' name='displayPaddingSides' id='0' value='0.00'"
                         "\nPROPERTY control='pad' name='controlSensitivityX' id='0' value='2.50'"
                         "\nPROPERTY control='pad' name='controlSensitivityY' id='0' value='1.00'"));
    // The base writes the descriptor too: its default 0.1 is not the pad's 1.5.
    std::size_t widths = 0;
    for (std::size_t at = text.find("name='displayLineWidth' id='0' value='1.50'"); at != std::string::npos;
         at = text.find("name='displayLineWidth' id='0' value='1.50'", at + 1))
        ++widths;
    BOOST_TEST(widths == 2u);
    PadDesk other;
    other.viewMan->parseSkin(text.c_str(), static_cast<int32_t>(text.size()), true);
    auto* read = dynamic_cast<PX_View_MetaXY*>(other.root->findByName32("pad"));
    BOOST_TEST_REQUIRE(read);
    BOOST_TEST(read->sensitivityX == 2.5f);
    BOOST_TEST(written(read) == text);
}

// The pictures: a pad in "pan width" (pan 0.3, width 0.4, band in a gradient-free blue) and one in
// "grab feedback" at rest (the grab disc at full opacity, X deviation 0.5 lighting the right
// indicators, Y -0.25).
BOOST_AUTO_TEST_CASE(golden_pads) {
    PadDesk desk;
    PX_View_MetaXY* panPad = desk.pad({8, 8, 96, 64});
    auto* frame = desk.shape<PX_ShapeCirc>({0xE8E8E8FF, 0xE8E8E8FF, 0xE8E8E8FF});
    frame->startAngle0 = frame->startAngle1 = 0;
    frame->arc0 = frame->arc1 = 359.9f;
    frame->innerRadius0 = frame->innerRadius1 = 0;
    frame->outerRadius0 = frame->outerRadius1 = 0.5f;
    panPad->displayMode = PX_View_MetaXY::kPanWidth;
    panPad->displayPaddingSides = 4;
    panPad->displayPaddingHigh = 6;
    panPad->displayLineWidth = 2;
    panPad->setColour(desk.colour("info", 0x2060C0FF), 0);
    desk.bind(panPad, 0, desk.pan);
    desk.bind(panPad, 4, desk.width);
    desk.set(desk.pan, 0.3f);
    desk.set(desk.width, 0.4f);

    PX_View_MetaXY* grabPad = desk.pad({112, 8, 64, 64});
    grabPad->displayMode = PX_View_MetaXY::kGrabFeedback;
    grabPad->setGraphic(frame, 0);
    auto* grab = desk.shape<PX_ShapeCirc>({0x404040FF, 0x404040FF, 0x404040FF});
    grab->startAngle0 = grab->startAngle1 = 0;
    grab->arc0 = grab->arc1 = 359.9f;
    grab->innerRadius0 = grab->innerRadius1 = 0.3f;
    grab->outerRadius0 = grab->outerRadius1 = 0.5f;
    grab->setWidth(24);
    grab->setHeight(24);
    grabPad->setGraphic(grab, 2);
    const uint32_t quarters[] = {0xD04040FF, 0x40A040FF, 0x4040D0FF, 0xD0A020FF};
    for (int32_t i = 0; i < 4; ++i) {
        auto* dot = desk.shape<PX_ShapeCirc>({quarters[i], quarters[i], quarters[i]});
        dot->startAngle0 = dot->startAngle1 = 0;
        dot->arc0 = dot->arc1 = 359.9f;
        dot->innerRadius0 = dot->innerRadius1 = 0;
        dot->outerRadius0 = dot->outerRadius1 = 0.25f;
        grabPad->setGraphic(dot, 3 + i);
    }
    desk.bind(grabPad, 0, desk.pct);
    desk.bind(grabPad, 4, desk.bip);
    desk.set(desk.pct, 75);
    desk.set(desk.bip, -12.5f);
    for (int i = 0; i < 7; ++i) grabPad->timer();
    BOOST_TEST(grabPad->feedbackLevel == 1.0f);
    StandardKit::picture("meta_xy_pads", 184, 80, {panPad, grabPad});
}

BOOST_AUTO_TEST_SUITE_END()
