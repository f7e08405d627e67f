// The scale curve ("Scale4"): the point mappings of both modes (key 20 at the left edge when
// drawn, key 21 when dragged), the grab radius, dragging by movement with swaps, the status texts,
// the "secondary" item, a parameter larger than the record, a plot of no width, skin lines, and
// pictures of both modes.
#include "PX_View/controls/PX_View_Scale4.h"

#include "PX_View/controls/PX_View_Knob.h"
#include "PX_View/render/PX_Colour.h"
#include "tests/gui/StandardControlsKit.h"
#include "tests/gui/StepKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace {

using StepKit::Desk;

// A control 100 x 68 at the origin over a parameter holding the default record: its plot is
// (5, 5, 90, 58), so a drawn key k sits at x = k - 15.
PX_View_Scale4* scale(Desk& desk, int32_t parameter, PX_Rect rect = {0, 0, 100, 68}) {
    auto* made = desk.make<PX_View_Scale4>("Scale4", rect);
    const PX_ScaleRecord defaults;
    if (parameter >= 0) desk.seqBridge.setBlock(parameter, &defaults, sizeof defaults);
    if (parameter >= 0) desk.bind(made, 0, parameter);
    return made;
}

void deliver(Desk& desk, int32_t parameter, const PX_ScaleRecord& record) {
    desk.seqBridge.arriveBlock(parameter, &record, sizeof record);
}

PX_ScaleRecord blockRecord(Desk& desk, int32_t parameter) {
    PX_ScaleRecord record;
    std::memcpy(static_cast<void*>(&record), desk.seqBridge.block(parameter).data(), sizeof record);
    return record;
}

void paint(Desk& desk, PX_View_Scale4* control) {
    const struct {
        int32_t slot;
        uint32_t rgba;
    } colours[] = {{PX_View_Scale4::kBackground, 0x203040FFu},
                   {PX_View_Scale4::kBorder, 0xA0A0A0FFu},
                   {PX_View_Scale4::kDot, 0xFFD020FFu},
                   {PX_View_Scale4::kLine, 0x60C0FFFFu}};
    for (const auto& c : colours)
        control->setColour(desk.colour(("scale" + std::to_string(c.slot)).c_str(), c.rgba), c.slot);
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_Scale4_suite)

// The default record shows keys 48, 64, 80 and 96 at the top; stored keys 20 and 110 sit on the
// plot's edges (115 too); velocities spread 0..127 over the plot; the bit 7 of every byte is masked.
BOOST_AUTO_TEST_CASE(points_map_to_the_plot_in_both_modes) {
    Desk desk;
    PX_View_Scale4* control = scale(desk, desk.seqBridge.scale);
    const float expectedX[] = {33, 49, 65, 81};
    for (int32_t i = 0; i < 4; ++i) {
        BOOST_TEST(control->screenPoint(i).x == expectedX[i]);
        BOOST_TEST(control->screenPoint(i).y == 5.0f);
    }
    PX_ScaleRecord record;
    record.keyPositions = 0x14406e73u;      // 20, 64, 110, 115
    record.keyLevels = 0x7f00ff40u;         // 127, 0, 127 (bit 7 masked), 64
    record.velocityPositions = 0x00407fffu; // 0, 64, 127, 127
    deliver(desk, desk.seqBridge.scale, record);
    BOOST_TEST(control->getRecord().keyLevels == 0x7f007f40u);
    BOOST_TEST(control->screenPoint(0).x == 5.0f);
    BOOST_TEST(control->screenPoint(2).x == 95.0f);
    BOOST_TEST(control->screenPoint(3).x == 95.0f);
    BOOST_TEST(control->screenPoint(1).y == 63.0f);
    control->scaleVal = 1;
    BOOST_TEST(control->screenPoint(0).x == 5.0f);
    BOOST_TEST(control->screenPoint(2).x == 95.0f);
}

// A press grabs the nearest point within 7 pixels (a squared distance of 49 still grabs); farther
// away it grabs nothing and writes nothing.
BOOST_AUTO_TEST_CASE(a_press_grabs_only_within_seven_pixels) {
    const struct {
        PX_Point press;
        bool grabbed;
    } cases[] = {
        {{33, 5}, true}, {{40, 5}, true}, {{33, 12}, true}, {{41, 5}, false}, {{37.2f, 10.7f}, false}};
    for (const auto& c : cases) {
        Desk desk;
        PX_View_Scale4* control = scale(desk, desk.seqBridge.scale);
        desk.seqBridge.writes.clear();
        BOOST_TEST(control->mouseDown(c.press, 0) == c.grabbed);
        BOOST_TEST(desk.seqBridge.blockWrites(desk.seqBridge.scale) == (c.grabbed ? 1 : 0));
    }
}

// Point 1 dragged right past point 2 trades places with it (positions and levels) and stays the
// edited point at index 2; the status shows the key's note, octave and level. The drag follows the
// mouse's movement, so the offset of the press is kept; a drag to the far left reads key 21.
BOOST_AUTO_TEST_CASE(dragging_past_a_neighbour_swaps_the_points) {
    Desk desk;
    PX_View_Scale4* control = scale(desk, desk.seqBridge.scale);
    PX_ScaleRecord record;
    record.keyLevels = 0x7f643214u; // 127, 100, 50, 20
    deliver(desk, desk.seqBridge.scale, record);
    const PX_Point p = control->screenPoint(1);
    desk.gesture(p, {{70, 34}});
    PX_ScaleRecord after = blockRecord(desk, desk.seqBridge.scale);
    BOOST_TEST(after.keyPositions == 0x30505460u); // 48, 80, 84, 96
    // The press at (49, 17) grabbed the point at (49, 17.33): that third of a pixel stays, so the
    // mouse at y = 34 puts the point at 34.33, level 63.
    BOOST_TEST(after.keyLevels == 0x7f323f14u); // 127, 50, 63, 20
    BOOST_TEST(after.velocityPositions == 0x30405060u);
    BOOST_TEST(desk.status(0) == "Key Scale");
    BOOST_TEST(desk.status(1) == "C4 -> 63");

    // Pressed 2 pixels right of point 0, then moved 100 pixels left: key 21, level kept.
    desk.gesture({35, 5}, {{-65, 5}});
    after = blockRecord(desk, desk.seqBridge.scale);
    BOOST_TEST(PX_View_Scale4::pointOf(after.keyPositions, 0) == 21);
    BOOST_TEST(PX_View_Scale4::pointOf(after.keyLevels, 0) == 127);
}

// The status value of the edited point in each mode.
BOOST_AUTO_TEST_CASE(status_names_the_key_or_the_velocity) {
    const struct {
        int32_t mode;
        PX_Point to;
        const char* title;
        const char* detail;
    } cases[] = {{0, {46.42f, 17.56f}, "Key Scale", "C#2 -> 100"},
                 {0, {5.0f, 63.0f}, "Key Scale", "A-2 -> 0"},
                 {1, {95.0f, 5.0f}, "Velocity Scale", "Vel127 -> 127"},
                 {1, {50.0f, 34.0f}, "Velocity Scale", "Vel63 -> 64"}};
    for (const auto& c : cases) {
        Desk desk;
        PX_View_Scale4* control = scale(desk, desk.seqBridge.scale);
        control->scaleVal = c.mode;
        // Straight to the control: the view manager's gesture would round the points.
        BOOST_TEST_REQUIRE(control->mouseDown(control->screenPoint(0), 0));
        control->mouseDrag(c.to);
        control->mouseUp(c.to);
        BOOST_TEST(desk.status(0) == c.title);
        BOOST_TEST(desk.status(1) == c.detail);
    }
}

// "secondary" in the design menu: checked while set; choosing it shows the other curve and changes
// neither curve's data. The skin keeps it as a PROPERTY line read back the same; only 'YES' sets it.
BOOST_AUTO_TEST_CASE(secondary_switches_the_curve_and_is_kept_by_the_skin) {
    Desk desk;
    PX_View_Scale4* control = scale(desk, -1);
    PX_ScaleRecord record;
    record.velocityPositions = 0x00204060u;
    control->setParameterValue(0, reinterpret_cast<const float*>(&record)); // unbound: nothing copied
    BOOST_TEST(control->getRecord().velocityPositions == 0x30405060u);

    const int32_t secondary = PX_View_Knob::itemValue(1, 5);
    desk.menus.choice = secondary;
    control->buildEditMenu({10, 10}, true);
    const auto item = std::find_if(desk.menus.shown.begin(), desk.menus.shown.end(),
                                   [&](const PX_MenuItem& i) { return i.value == secondary; });
    BOOST_TEST_REQUIRE((item != desk.menus.shown.end()));
    BOOST_TEST(std::string(item->text) == "secondary");
    BOOST_TEST((item->flags & PX_MenuFlag::kChecked) == 0u);
    BOOST_TEST(control->scaleVal == 1);
    BOOST_TEST(control->screenPoint(0).x == 5.0f + 48.0f / 127.0f * 90.0f);
    BOOST_TEST(control->getRecord().keyPositions == 0x30405060u);
    control->buildEditMenu({10, 10}, true);
    BOOST_TEST((desk.menus.shown.back().flags & PX_MenuFlag::kChecked) != 0u);

    control->setName("curve");
    const std::string lines = StandardKit::writtenTwice(control, "curve");
    BOOST_TEST(ContainerKit::has(lines, "\nPROPERTY control='curve' name='scaleVal' id='0' value='YES'"));
    control->scaleVal = 0;
    control->setProperty("scaleVal", 0, "yes");
    BOOST_TEST(control->scaleVal == 0);
    BOOST_TEST(!ContainerKit::has(ContainerKit::written(control), "scaleVal"));
}

// A parameter that declares more than the record: the control reads its first 16 bytes and writes
// back a block of the declared size whose tail keeps the parameter's data.
BOOST_AUTO_TEST_CASE(a_larger_parameter_keeps_its_tail) {
    Desk desk;
    StepKit::Bridge& bridge = desk.seqBridge;
    PX_View_Scale4* control = scale(desk, bridge.scale24);
    uint8_t block[24];
    PX_ScaleRecord record;
    record.keyLevels = 0x01020304u;
    std::memcpy(block, &record, 16);
    for (int32_t i = 16; i < 24; ++i) block[i] = static_cast<uint8_t>(0xA0 + i);
    bridge.arriveBlock(bridge.scale24, block, sizeof block);
    BOOST_TEST(control->getRecord().keyLevels == 0x01020304u);
    desk.gesture(control->screenPoint(3), {{90, 30}});
    const std::vector<uint8_t>& written = bridge.block(bridge.scale24);
    BOOST_TEST(std::memcmp(written.data(), &control->getRecord(), 16) == 0);
    for (int32_t i = 16; i < 24; ++i) BOOST_TEST(written[static_cast<std::size_t>(i)] == 0xA0 + i);
    BOOST_TEST(control->getRecord().keyLevels != 0x01020304u);
}

// A control 10 pixels wide has a plot of no width: no curve, no grab, one log line.
BOOST_AUTO_TEST_CASE(a_plot_without_width_draws_no_curve_and_takes_no_mouse) {
    PX_Test::LogCapture log;
    Desk desk;
    PX_View_Scale4* control = scale(desk, desk.seqBridge.scale, {0, 0, 10, 68});
    paint(desk, control);
    PX_AGG_Context context(10, 68);
    control->draw(&context);
    control->draw(&context);
    BOOST_TEST(!control->mouseDown({5, 5}, 0));
    BOOST_TEST(GuiKit::countLines(log, "shows nothing and takes no mouse") == 1);
    BOOST_TEST(desk.seqBridge.blockWrites(desk.seqBridge.scale) == 0);
}

BOOST_AUTO_TEST_CASE(pictures_of_both_modes) {
    Desk desk;
    PX_View_Scale4* control = scale(desk, desk.seqBridge.scale, {0, 0, 132, 68});
    paint(desk, control);
    PX_ScaleRecord record;
    record.keyPositions = 0x14405a6eu; // 20, 64, 90, 110
    record.keyLevels = 0x207f4010u;
    record.velocityPositions = 0x10304070u;
    record.velocityLevels = 0x00407f60u;
    deliver(desk, desk.seqBridge.scale, record);
    StandardKit::picture("scale4_key", 132, 68, {control});
    control->scaleVal = 1;
    StandardKit::picture("scale4_velocity", 132, 68, {control});
}

BOOST_AUTO_TEST_SUITE_END()
