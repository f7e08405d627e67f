// The "Meter": polling the multi-meter and surround records (unchanged levels every fifth tick),
// records too small for their port refused at binding, redraws by frame for a multi-frame graphic
// and by 0.01 steps for a single-frame one, running lights and their clones, the module update,
// bars from the zero line, an empty range, unset divisors, skin lines and the edit menu. Pictures:
// bars, a running light and multi-meter marks; surround cells.
#include "PX_View/controls/PX_View_Meter.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "tests/gui/StandardControlsKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using StandardKit::Desk;

// A graphic of n frames that keeps the values it is drawn with and paints its rectangle grey by
// the value.
class FrameGraphic : public PX_Graphic {
public:
    FrameGraphic(PX_ViewMan* viewManager, int32_t frames) : PX_Graphic(viewManager, 0), frames(frames) {
        width = 8.0f;
        height = 4.0f;
    }
    int32_t getNumFrames() override { return frames; }
    void draw(PX_Context* context, const PX_Rect& rect, float value, float, float, PX_Colour*,
              PX_Colour*) override {
        drawn.push_back(value);
        const auto level = static_cast<uint32_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f);
        context->setPaintColour((level << 24) | (0x40u << 16) | ((255u - level) << 8) | 0xFFu);
        context->fillRect(rect);
    }
    int32_t frames;
    std::vector<float> drawn;
};

PX_View_Meter* meter(Desk& desk, PX_Rect rect = {0, 0, 103, 16}) {
    return desk.make<PX_View_Meter>("Meter", rect);
}

FrameGraphic* graphic(Desk& desk, int32_t frames) {
    auto* made = new FrameGraphic(desk.viewMan.get(), frames);
    desk.viewMan->addGraphic(made);
    return made;
}

void bind(PX_ViewControl* control, int32_t port, StandardKit::Bridge& bridge, int32_t parameter) {
    control->connectParameterPort(control->getPort(port), bridge.info(parameter));
}

void setRecord(StandardKit::Bridge& bridge, std::vector<uint8_t> levels, int32_t divisor) {
    PX_MultiMeterRecord record{};
    std::copy(levels.begin(), levels.end(), record.levels);
    record.divisor = divisor;
    bridge.setBlock(bridge.marks, &record, sizeof record);
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_Meter_suite)

// A changed record is stored and read again on the next tick; unchanged levels wait four ticks, so
// they are read every fifth tick; a changed divisor alone also redraws.
BOOST_AUTO_TEST_CASE(multi_meter_polls_unchanged_levels_every_fifth_tick) {
    Desk desk;
    StandardKit::Bridge& bridge = desk.standardBridge;
    PX_View_Meter* marks = meter(desk);
    bind(marks, 1, bridge, bridge.marks);
    setRecord(bridge, {10, 20, 255, 255, 255, 255, 255, 255}, 100);
    std::vector<int32_t> readTicks;
    for (int32_t tick = 1; tick <= 12; ++tick) {
        const int32_t before = bridge.reads[bridge.marks];
        marks->timer();
        if (bridge.reads[bridge.marks] != before) readTicks.push_back(tick);
    }
    BOOST_TEST(readTicks == (std::vector<int32_t>{1, 2, 7, 12}), boost::test_tools::per_element());
    BOOST_TEST((marks->levels[0] == 10 && marks->levels[1] == 20 && marks->divisor == 100));
    setRecord(bridge, {10, 20, 255, 255, 255, 255, 255, 255}, 50);
    for (int32_t tick = 0; tick < 5; ++tick) marks->timer();
    BOOST_TEST(marks->divisor == 50);
    marks->setVisible(false, -1, false);
    const int32_t hiddenReads = bridge.reads[bridge.marks];
    for (int32_t tick = 0; tick < 10; ++tick) marks->timer();
    BOOST_TEST(bridge.reads[bridge.marks] == hiddenReads);
}

// A data parameter smaller than its port's record is refused at binding, logged; the surround
// port takes 8 bytes.
BOOST_AUTO_TEST_CASE(records_too_small_are_refused_at_binding) {
    Desk desk;
    StandardKit::Bridge& bridge = desk.standardBridge;
    PX_View_Meter* shown = meter(desk);
    PX_Test::LogCapture log;
    bind(shown, 1, bridge, bridge.shortData);
    BOOST_TEST(shown->getPort(1)->parameter == nullptr);
    BOOST_TEST(GuiKit::countLines(log, "the MultiMeter record needs 12") == 1);
    bind(shown, 2, bridge, bridge.shortData);
    BOOST_TEST(shown->getPort(2)->parameter == bridge.info(bridge.shortData));
    for (int32_t tick = 0; tick < 3; ++tick) shown->timer();
}

// The redraw rule by the MeterValue graphic: with n >= 2 frames only a change of frame, with one
// frame (a shape, a single picture) or none a change above 0.01.
BOOST_AUTO_TEST_CASE(redraws_by_frame_or_by_hundredths) {
    const struct {
        int32_t frames;
        float from, to;
        bool taken;
    } cases[] = {{0, 0.5f, 0.505f, false}, {0, 0.5f, 0.52f, true},  {1, 0.5f, 0.52f, true},
                 {1, 0.5f, 0.505f, false}, {5, 0.5f, 0.55f, false}, {5, 0.5f, 0.65f, true}};
    for (const auto& c : cases) {
        Desk desk;
        StandardKit::Bridge& bridge = desk.standardBridge;
        PX_View_Meter* shown = meter(desk);
        if (c.frames > 0) shown->setGraphic(graphic(desk, c.frames), 1);
        bind(shown, 0, bridge, bridge.level);
        bridge.arrive(bridge.level, c.from);
        shown->value = c.from;
        bridge.arrive(bridge.level, c.to);
        shown->timer();
        BOOST_TEST((shown->value == c.to) == c.taken, c.frames << " frames, " << c.from << " to " << c.to);
    }
}

// A running light with step 0.25 and range 0.25 is lit for 0.25 up to but not including 0.5; its
// clone lights 0.5 up to 0.75 on the same parameter.
BOOST_AUTO_TEST_CASE(running_light_and_its_clone_light_the_next_window) {
    Desk desk;
    StandardKit::Bridge& bridge = desk.standardBridge;
    PX_View_Meter* light = meter(desk);
    FrameGraphic* lamp = graphic(desk, 2);
    light->setGraphic(lamp, 1);
    bind(light, 0, bridge, bridge.level);
    light->setProperty("RunningLight", 0, "anything");
    light->setProperty("runningStep", 0, "0.25");
    light->setProperty("runningRange", 0, "0.25");
    auto* next = dynamic_cast<PX_View_Meter*>(light->clone(nullptr));
    BOOST_TEST_REQUIRE(next != nullptr);
    BOOST_TEST((next->runningLight && next->runningStep == 0.5f && next->runningRange == 0.25f));
    BOOST_TEST(next->getPort(0)->parameter == bridge.info(bridge.level));
    PX_AGG_Context context(120, 20);
    const struct {
        float value;
        float first, second;
    } cases[] = {{0.2f, 0, 0}, {0.25f, 1, 0}, {0.49f, 1, 0}, {0.5f, 0, 1}, {0.74f, 0, 1}, {0.75f, 0, 0}};
    for (const auto& c : cases) {
        bridge.arrive(bridge.level, c.value);
        light->timer();
        next->timer();
        lamp->drawn.clear();
        light->draw(&context);
        next->draw(&context);
        BOOST_TEST_REQUIRE(lamp->drawn.size() == 2u);
        BOOST_TEST((lamp->drawn[0] == c.first && lamp->drawn[1] == c.second), "value " << c.value);
    }
}

// ModuleUpdate: a changed value sends every other parameter of the meter's module to the
// controls again, meters and parameters flagged 0x10000500 excepted; the meter does not redraw.
BOOST_AUTO_TEST_CASE(module_update_refreshes_the_module) {
    Desk desk;
    StandardKit::Bridge& bridge = desk.standardBridge;
    PX_View_Meter* trigger = meter(desk);
    bind(trigger, 0, bridge, bridge.level);
    trigger->setProperty("ModuleUpdate", 0, "Yes");
    bridge.sentToControls.clear();
    trigger->timer();
    BOOST_TEST(bridge.sentToControls.empty());
    bridge.arrive(bridge.level, 0.7f);
    bridge.sentToControls.clear();
    desk.viewMan->dirty.clear();
    trigger->timer();
    const std::vector<int32_t> expected{bridge.mode,      bridge.bits,     bridge.wide,
                                        bridge.name,      bridge.notes,    bridge.marks,
                                        bridge.shortData, bridge.surround, bridge.steps};
    BOOST_TEST(bridge.sentToControls == expected, boost::test_tools::per_element());
    BOOST_TEST(desk.viewMan->dirty.empty());
}

// The bar from the zero line (a value below the minimum draws as the minimum, a bipolar range from
// the middle), an empty range (norm 0, no bar), the divisor 0 logged on every draw and scaled by
// 1/254.
BOOST_AUTO_TEST_CASE(bars_empty_ranges_and_unset_divisors) {
    Desk desk;
    StandardKit::Bridge& bridge = desk.standardBridge;
    PX_View_Meter* low = meter(desk);
    low->setColour(desk.viewMan->findColour("red"), 2);
    bind(low, 0, bridge, bridge.level);
    low->setParameterValue(0, std::vector<float>{-3.0f}.data());
    PX_AGG_Context context(103, 16);
    low->draw(&context);
    BOOST_TEST(low->value == 0.0f);

    PX_View_Meter* empty = meter(desk);
    empty->setColour(desk.viewMan->findColour("red"), 2);
    FrameGraphic* handle = graphic(desk, 1);
    empty->setGraphic(handle, 2);
    bind(empty, 0, bridge, bridge.level);
    empty->minValue = empty->maxValue = 0.5f;
    empty->value = 0.5f;
    empty->draw(&context);
    BOOST_TEST(handle->drawn == std::vector<float>{0.0f}, boost::test_tools::per_element());

    PX_View_Meter* marks = meter(desk);
    bind(marks, 1, bridge, bridge.marks);
    setRecord(bridge, {127, 254, 255, 255, 255, 255, 255, 255}, 0);
    marks->timer();
    PX_Test::LogCapture log;
    marks->draw(&context);
    marks->draw(&context);
    BOOST_TEST(GuiKit::countLines(log, "div not set - 0") == 2);
}

// Pinned: a horizontal bar at 0.6, a bipolar bar at -0.5 from the middle, a vertical bar, a lit
// running light, multi-meter marks at 1/254 and surround cells.
BOOST_AUTO_TEST_CASE(picture_of_bars_light_marks_and_cells) {
    Desk desk;
    StandardKit::Bridge& bridge = desk.standardBridge;
    auto colour = [&](const char* name) { return desk.viewMan->findColour(name); };
    auto framed = [&](PX_View_Meter* m) {
        m->setColour(colour("greyC0"), 0);
        m->setColour(colour("black"), 1);
        m->setColour(colour("red"), 2);
        m->setColour(colour("blue"), 3);
        m->setColour(colour("green"), 4);
        return m;
    };
    PX_View_Meter* bar = framed(meter(desk, {2, 2, 103, 16}));
    bind(bar, 0, bridge, bridge.level);
    bar->setParameterValue(0, std::vector<float>{0.6f}.data());
    PX_View_Meter* bipolar = framed(meter(desk, {2, 20, 103, 16}));
    bind(bipolar, 0, bridge, bridge.bipolar);
    bipolar->setParameterValue(0, std::vector<float>{-0.5f}.data());
    PX_View_Meter* upright = framed(meter(desk, {110, 2, 16, 70}));
    upright->vertical = true;
    bind(upright, 0, bridge, bridge.level);
    upright->setParameterValue(0, std::vector<float>{0.75f}.data());
    PX_View_Meter* light = framed(meter(desk, {2, 38, 30, 16}));
    bind(light, 0, bridge, bridge.level);
    light->runningLight = light->dimming = true;
    light->runningStep = 0.5f;
    light->runningRange = 0.5f;
    light->setParameterValue(0, std::vector<float>{0.6f}.data());
    PX_View_Meter* marks = framed(meter(desk, {2, 56, 103, 16}));
    bind(marks, 1, bridge, bridge.marks);
    setRecord(bridge, {64, 127, 254, 255, 255, 255, 255, 255}, 0);
    marks->timer();
    PX_View_Meter* cells = meter(desk, {2, 74, 103, 16});
    cells->setGraphic(graphic(desk, 2), 1);
    bind(cells, 2, bridge, bridge.surround);
    const uint8_t surround[8] = {0xF0, 0x0F, 0x88, 0x3C, 0xFF, 0x00, 0x51, 0xA7};
    bridge.setBlock(bridge.surround, surround, sizeof surround);
    cells->timer();
    BOOST_TEST(cells->levels[7] == 0xA7);
    StandardKit::picture("meter_bars_light_marks_cells", 130, 92,
                         {bar, bipolar, upright, light, marks, cells});
}

// The skin lines, written, read back and written again unchanged; the edit menu toggles the four
// flags.
BOOST_AUTO_TEST_CASE(skin_lines_and_edit_menu) {
    Desk desk;
    PX_View_Meter* shown = meter(desk);
    shown->setName("vu");
    for (const char* flag : {"ModuleUpdate", "Dimming", "RunningLight"}) shown->setProperty(flag, 0, "Yes");
    shown->setProperty("direction", 0, "vertical");
    shown->setProperty("runningStep", 0, "0.25");
    const std::string lines = StandardKit::writtenTwice(shown, "vu");
    for (const char* line :
         {"name='direction' id='0' value='vertical'", "name='ModuleUpdate' id='0' value='Yes'",
          "name='Dimming' id='0' value='Yes'", "name='RunningLight' id='0' value='Yes'",
          "name='runningStep' id='0' value='0.25'", "name='runningRange' id='0' value='1.00'"})
        BOOST_TEST(lines.find(line) != std::string::npos, line);

    shown->setEditMode(true, false);
    for (const char* item : {"vertical", "ModuleUpdate", "Dimming", "RunningLight"}) {
        desk.choose(item);
        shown->buildEditMenu({1, 1});
    }
    BOOST_TEST(!(shown->vertical || shown->moduleUpdate || shown->dimming || shown->runningLight));
}

BOOST_AUTO_TEST_SUITE_END()
