// The step editor ("GenericStep"): step counts from its ports, values from presets (clamped, no
// number read as 0), the draw, line, select and alternative-draw drags with every step index held
// to the shown steps, the playing step caught in bar mode, the timer, the status text, the trail
// and its empty range, and pictures of the three drawings with selection colours and the trail.
#include "PX_View/controls/PX_View_GenericStep.h"

#include "PX_View/render/PX_Colour.h"
#include "PlexarFrame/runtime/PX_Random.h"
#include "tests/gui/StandardControlsKit.h"
#include "tests/gui/StepKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using StepKit::Desk;

// A step editor 138 x 50 at the origin: its plot is (5, 5, 128, 40), so with 16 steps a step is 8
// pixels wide; step i starts at x = 5 + 8i and a value v sits at y = 25 - 20v.
struct StepDesk : Desk {
    explicit StepDesk(int32_t stepsParameter = -2, PX_Rect rect = {0, 0, 138, 50}) {
        editor = make<PX_View_GenericStep>("GenericStep", rect);
        bind(editor, PX_View_GenericStep::kStepsPort,
             stepsParameter == -2 ? seqBridge.steps : stepsParameter);
    }
    void set(const std::vector<float>& values) {
        std::vector<float> block(seqBridge.block(seqBridge.steps).size() / 4, 0.0f);
        std::copy(values.begin(),
                  values.begin() + static_cast<std::ptrdiff_t>(std::min(values.size(), block.size())),
                  block.begin());
        seqBridge.arriveBlock(seqBridge.steps, block.data(), block.size() * 4);
    }
    void fill(float v) { set(std::vector<float>(16, v)); }
    static PX_Point at(int32_t step, float value) {
        return {5.0f + 8.0f * static_cast<float>(step) + 4.0f, 25.0f - 20.0f * value};
    }
    std::vector<float> sent() { return seqBridge.floats(seqBridge.steps); }
    PX_View_GenericStep* editor = nullptr;
};

bool near(float a, float b) {
    return std::fabs(a - b) < 1e-5f;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_GenericStep_suite)

// A new editor starts with 128 values of the process's generator and the alternative-draw mode of
// every editor back at "erase".
BOOST_AUTO_TEST_CASE(a_new_editor_starts_from_the_random_generator) {
    Desk desk;
    randomFloatSeed(7, 9);
    auto* first = desk.make<PX_View_GenericStep>("GenericStep", {0, 0, 138, 50});
    randomFloatSeed(7, 9);
    for (int32_t i = 0; i < PX_View_GenericStep::kMaxSteps; ++i)
        BOOST_TEST(first->steps[i] == randomFloat(-1.0f, 1.0f));
    PX_MenuItem shift;
    shift.value = (PX_View_GenericStep::kAltDrawFirst + 2) * 65536 + 5;
    first->performMenuCommand({}, 0, 1, &shift);
    BOOST_TEST(PX_View_GenericStep::getAltDrawMode() == PX_View_GenericStep::kShift);
    desk.make<PX_View_GenericStep>("GenericStep", {0, 0, 138, 50});
    BOOST_TEST(PX_View_GenericStep::getAltDrawMode() == PX_View_GenericStep::kErase);
    BOOST_TEST((first->n == 16 && first->stepMode == 2 && first->waveMode == 1 && !first->listMode));
}

// The shown count: a "NumSteps" of maximum 17 is a list (11 gives 16, 17 gives 128, an index
// beyond the list changes nothing); a plain count and a "Steps" size are held to 1..128.
BOOST_AUTO_TEST_CASE(step_counts_from_the_list_the_count_and_the_block_size) {
    PX_Test::LogCapture log;
    Desk desk;
    StepKit::Bridge& bridge = desk.seqBridge;
    auto* editor = desk.make<PX_View_GenericStep>("GenericStep", {0, 0, 138, 50});
    desk.bind(editor, PX_View_GenericStep::kNumStepsPort, bridge.numSteps);
    BOOST_TEST(editor->listMode);
    BOOST_TEST(editor->n == 16); // the default 11
    const struct {
        float value;
        int32_t n;
    } list[] = {{17, 128}, {0, 2},   {12.9f, 24},
                {18, 24},  {-1, 24}, {std::numeric_limits<float>::quiet_NaN(), 24}};
    for (const auto& c : list) {
        editor->setParameterValue(PX_View_GenericStep::kNumStepsPort, &c.value);
        BOOST_TEST(editor->n == c.n, "list value " << c.value);
    }
    BOOST_TEST(GuiKit::countLines(log, "no step count of list index") == 2);
    desk.bind(editor, PX_View_GenericStep::kStepsPort, bridge.longSteps); // list mode: the count stays
    BOOST_TEST(editor->n == 24);

    desk.bind(editor, PX_View_GenericStep::kNumStepsPort, bridge.count);
    BOOST_TEST(!editor->listMode);
    const struct {
        float value;
        int32_t n;
    } plain[] = {{16, 16}, {300, 128}, {0, 1}, {5, 5}};
    for (const auto& c : plain) {
        editor->setParameterValue(PX_View_GenericStep::kNumStepsPort, &c.value);
        BOOST_TEST(editor->n == c.n, "count " << c.value);
    }
    const struct {
        int32_t parameter;
        int32_t n;
    } sizes[] = {{bridge.steps, 16}, {bridge.longSteps, 128}, {bridge.shortSteps, 3}};
    for (const auto& c : sizes) {
        desk.bind(editor, PX_View_GenericStep::kStepsPort, c.parameter);
        BOOST_TEST(editor->n == c.n);
    }
    // 300 and 0 in a row log once; 5 is good again, so 1024 bytes log anew.
    BOOST_TEST(GuiKit::countLines(log, "steps held to 1..128") == 2);
}

// A block from a preset: values beyond -1..1 are clamped, no number reads as 0, and only the
// parameter's values are read (the rest of the 128 keep theirs).
BOOST_AUTO_TEST_CASE(preset_values_are_clamped_and_no_number_reads_as_zero) {
    StepDesk desk;
    desk.editor->steps[16] = 0.25f;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    desk.set({0.5f, 3.0f, -7.0f, nan, inf, -inf, -0.75f});
    const float expected[] = {0.5f, 1.0f, -1.0f, 0.0f, 0.0f, 0.0f, -0.75f};
    for (int32_t i = 0; i < 7; ++i) BOOST_TEST(desk.editor->steps[i] == expected[i]);
    BOOST_TEST(desk.editor->steps[16] == 0.25f);
    // The bars of a row with no number draw (ASan and UBSan watch the conversions).
    PX_AGG_Context context(138, 50);
    desk.editor->draw(&context);
}

// Draw kind: a drag from step 2 to step 9 puts steps 2..9 on the line even though the mouse skipped
// them; the status shows the last step. A press beyond the right end (index 16) changes nothing.
BOOST_AUTO_TEST_CASE(drawing_fills_the_skipped_steps_and_ignores_steps_beyond_the_row) {
    StepDesk desk;
    desk.fill(0.0f);
    desk.gesture(StepDesk::at(2, -0.5f), {StepDesk::at(9, 0.9f)});
    const std::vector<float> sent = desk.sent();
    for (int32_t i = 2; i <= 9; ++i)
        BOOST_TEST(near(sent[static_cast<std::size_t>(i)], -0.5f + 0.2f * (i - 2)));
    BOOST_TEST((sent[1] == 0.0f && sent[10] == 0.0f));
    BOOST_TEST(desk.status(0) == "Step Value");
    BOOST_TEST(desk.status(1) == "#10=90.00");

    desk.seqBridge.writes.clear();
    const float before15 = desk.editor->steps[15];
    BOOST_TEST(desk.editor->mouseDown({134, 10}, 0));
    BOOST_TEST(desk.seqBridge.blockWrites(desk.seqBridge.steps) == 0);
    BOOST_TEST(desk.editor->steps[15] == before15);
}

// Shift-drag from step 4 to 7 selects them; a draw across the whole row then changes only those;
// a click without moving on an unselected step (12) ends the selection state, the flags stay.
BOOST_AUTO_TEST_CASE(a_selection_limits_drawing_and_a_click_outside_clears_it) {
    StepDesk desk;
    desk.fill(0.0f);
    desk.gesture(StepDesk::at(4, 0), {StepDesk::at(7, 0)}, PX_Modifier::kShift);
    BOOST_TEST(desk.editor->selectionActive);
    for (int32_t i = 0; i < 16; ++i) BOOST_TEST(desk.editor->selected[i] == (i >= 4 && i <= 7 ? 1 : 0));
    desk.gesture(StepDesk::at(4, 0.5f), {StepDesk::at(0, 0.5f), StepDesk::at(15, 0.5f)});
    const std::vector<float> sent = desk.sent();
    for (int32_t i = 0; i < 16; ++i)
        BOOST_TEST(sent[static_cast<std::size_t>(i)] == (i >= 4 && i <= 7 ? 0.5f : 0.0f));

    desk.gesture(StepDesk::at(12, 0.9f), {});
    BOOST_TEST(!desk.editor->selectionActive);
    BOOST_TEST(desk.editor->selected[5] == 1);
    BOOST_TEST(desk.editor->steps[12] == 0.0f);

    // Shift on a selected step of an active selection deselects; the release settles whether any
    // flag is left.
    desk.gesture(StepDesk::at(2, 0), {}, PX_Modifier::kShift);
    BOOST_TEST(desk.editor->selectionActive);
    desk.gesture(StepDesk::at(2, 0), {}, PX_Modifier::kShift);
    BOOST_TEST(!desk.editor->selectionActive);
}

// A deselecting shift-press settles at the release whether a selection is left before the
// release's own drag step deselects up to the release point: with steps 0 and 4 selected, a
// shift-press on step 0 released (without motion) on step 5 keeps the selection active, though
// the release then clears 0..5; released where it was pressed, step 4 stays selected.
BOOST_AUTO_TEST_CASE(a_deselecting_release_looks_at_the_flags_before_its_last_step) {
    const struct {
        int32_t releaseStep;
        std::vector<int32_t> selectedAfter;
    } cases[] = {{5, {}}, {0, {4}}, {2, {4}}};
    for (const auto& c : cases) {
        StepDesk desk;
        desk.fill(0.0f);
        desk.gesture(StepDesk::at(0, 0), {}, PX_Modifier::kShift);
        desk.gesture(StepDesk::at(4, 0), {}, PX_Modifier::kShift);
        BOOST_TEST_REQUIRE(desk.editor->selectionActive);
        BOOST_TEST_REQUIRE((desk.editor->selected[0] == 1 && desk.editor->selected[4] == 1));
        desk.viewMan->handleMouseDown(StepDesk::at(0, 0), PX_Modifier::kShift);
        desk.viewMan->handleMouseUp(StepDesk::at(c.releaseStep, 0));
        BOOST_TEST(desk.editor->selectionActive, "released on " << c.releaseStep);
        std::vector<int32_t> flagged;
        for (int32_t i = 0; i < 16; ++i)
            if (desk.editor->selected[i]) flagged.push_back(i);
        BOOST_TEST(flagged == c.selectedAfter, boost::test_tools::per_element());
    }
}

// Shift-clicks beside the plot: with steps narrower than 5 pixels the left inset maps to -1 and
// the right edge of 128 steps to 128 and beyond; neither selects anything or touches other state.
BOOST_AUTO_TEST_CASE(selecting_beside_the_plot_selects_nothing) {
    StepDesk desk(-2, {0, 0, 266, 50}); // plot 256 wide
    desk.bind(desk.editor, PX_View_GenericStep::kStepsPort, desk.seqBridge.longSteps);
    BOOST_TEST_REQUIRE(desk.editor->n == 128);
    const std::vector<float> backup(desk.editor->backup, desk.editor->backup + 128);
    for (const PX_Point p : {PX_Point{1, 20}, PX_Point{262, 20}, PX_Point{265, 20}}) {
        desk.editor->selectionActive = false;
        desk.gesture(p, {}, PX_Modifier::kShift);
        for (int32_t i = 0; i < 128; ++i) BOOST_TEST_REQUIRE(desk.editor->selected[i] == 0);
        BOOST_TEST((std::vector<float>(desk.editor->backup, desk.editor->backup + 128) == backup));
    }
}

// Line kind (control): the steps between the press and the mouse lie on the line, and steps left
// behind when the mouse comes back return to their values at the press. A press beyond the right
// end of 128 steps starts the line at the last step (nothing after the array is written).
BOOST_AUTO_TEST_CASE(line_drags_restore_the_steps_left_behind) {
    StepDesk desk;
    std::vector<float> start(16);
    for (int32_t i = 0; i < 16; ++i)
        start[static_cast<std::size_t>(i)] = 0.05f * static_cast<float>(i) - 0.4f;
    desk.set(start);
    desk.viewMan->handleMouseDown(StepDesk::at(2, -1.0f), PX_Modifier::kControl);
    desk.viewMan->handleMouseDrag(StepDesk::at(10, 1.0f));
    for (int32_t i = 2; i <= 10; ++i) BOOST_TEST(near(desk.editor->steps[i], -1.0f + 0.25f * (i - 2)));
    desk.viewMan->handleMouseDrag(StepDesk::at(5, 0.5f));
    desk.viewMan->handleMouseUp(StepDesk::at(5, 0.5f));
    const std::vector<float> sent = desk.sent();
    for (int32_t i = 2; i <= 5; ++i)
        BOOST_TEST(near(sent[static_cast<std::size_t>(i)], -1.0f + 0.5f * (i - 2)));
    for (int32_t i = 6; i < 16; ++i)
        BOOST_TEST(sent[static_cast<std::size_t>(i)] == start[static_cast<std::size_t>(i)]);

    StepDesk wide(-2, {0, 0, 266, 50});
    wide.bind(wide.editor, PX_View_GenericStep::kStepsPort, wide.seqBridge.longSteps);
    const float backup0 = 0.125f;
    wide.editor->steps[0] = backup0;
    wide.gesture({265, 25}, {{261, 5}}, PX_Modifier::kControl);
    BOOST_TEST(wide.editor->downIndex == 127);
    BOOST_TEST(wide.editor->backup[0] == backup0);
    BOOST_TEST(wide.editor->steps[127] == 1.0f);
}

// The alternative modes on 16 steps, each from a press on step 4 at 0 to the mouse at step 12.
BOOST_AUTO_TEST_CASE(alternative_draw_modes_erase_scale_fine_and_warp) {
    PX_Test::LogCapture log;
    const struct {
        int32_t mode;
        float to;
        std::vector<float> expected; // steps 0, 4, 8, 12, 15
    } cases[] = {
        {PX_View_GenericStep::kErase, 0.3f, {0.5f, 0.0f, 0.0f, 0.0f, -0.5f}},
        {PX_View_GenericStep::kScaleMode, -0.5f, {0.25f, 0.1f, -0.15f, 0.2f, -0.25f}},
        // trunc(v x 100 + 0.5) x 0.01 cuts toward 0: -0.3 becomes -0.29.
        {PX_View_GenericStep::kFine, 0.5f, {0.5f, 0.2f, -0.29f, 0.4f, -0.49f}},
    };
    for (const auto& c : cases) {
        StepDesk desk;
        std::vector<float> start(16, 0.5f);
        start[4] = 0.2f;
        start[8] = -0.3f;
        start[12] = 0.4f;
        start[15] = -0.5f;
        desk.set(start);
        PX_MenuItem item;
        item.value = (PX_View_GenericStep::kAltDrawFirst + c.mode) * 65536 + 5;
        desk.editor->performMenuCommand({}, 0, 1, &item);
        desk.gesture(StepDesk::at(4, 0.0f), {StepDesk::at(12, c.to)}, PX_Modifier::kAlt);
        const std::vector<float> sent = desk.sent();
        const int32_t checked[] = {0, 4, 8, 12, 15};
        for (int32_t k = 0; k < 5; ++k)
            BOOST_TEST(
                near(sent[static_cast<std::size_t>(checked[k])], c.expected[static_cast<std::size_t>(k)]),
                "mode " << c.mode << " step " << checked[k] << ": "
                        << sent[static_cast<std::size_t>(checked[k])]);
    }

    // Warp: the shape read at the press's phase appears at the mouse's; the press level bends to the
    // mouse level. A ramp warped from (step 8, 0) to (step 4, 0) keeps its ends.
    StepDesk desk;
    std::vector<float> ramp(16);
    for (int32_t i = 0; i < 16; ++i)
        ramp[static_cast<std::size_t>(i)] = -1.0f + 2.0f * static_cast<float>(i) / 15.0f;
    desk.set(ramp);
    PX_MenuItem warp;
    warp.value = (PX_View_GenericStep::kAltDrawFirst + PX_View_GenericStep::kWarp) * 65536 + 5;
    desk.editor->performMenuCommand({}, 0, 1, &warp);
    desk.gesture(StepDesk::at(8, 0.0f), {StepDesk::at(4, 0.0f)}, PX_Modifier::kAlt);
    const std::vector<float> sent = desk.sent();
    BOOST_TEST(near(sent[0], -1.0f));
    BOOST_TEST(near(sent[15], 1.0f));
    // ep = ln(0.5) / ln(0.25) = 0.5: step 4 (t = 4/15) reads the ramp at sqrt(4/15) x 15.
    const double pos = std::sqrt(4.0 / 15.0) * 15.0;
    BOOST_TEST(std::fabs(sent[4] - (-1.0 + 2.0 * pos / 15.0)) < 1e-4);
    BOOST_TEST(log.contains("warpPhase 0.50 - 16 sampels"));
}

// Shift: dragging 8 steps right moves the shape 8 steps right, values leaving the right end coming
// back at the left; dragging up 0.2 raises every value, 0.9 wrapping to -0.9. With 3 steps the
// shape follows the mouse either way. Below two workbench values it does nothing.
BOOST_AUTO_TEST_CASE(alternative_shift_rotates_and_wraps) {
    PX_MenuItem shift;
    shift.value = (PX_View_GenericStep::kAltDrawFirst + PX_View_GenericStep::kShift) * 65536 + 5;
    {
        StepDesk desk;
        std::vector<float> start(16, 0.0f);
        start[0] = 0.9f;
        start[10] = -0.5f;
        desk.set(start);
        desk.editor->performMenuCommand({}, 0, 1, &shift);
        desk.gesture(StepDesk::at(3, 0.0f), {StepDesk::at(11, 0.2f)}, PX_Modifier::kAlt);
        const std::vector<float> sent = desk.sent();
        BOOST_TEST(near(sent[8], -0.9f));
        BOOST_TEST(near(sent[2], -0.3f));
        BOOST_TEST(near(sent[0], 0.2f));
    }
    for (const int32_t to : {0, 2}) {
        StepDesk desk;
        desk.bind(desk.editor, PX_View_GenericStep::kStepsPort, desk.seqBridge.shortSteps);
        BOOST_TEST_REQUIRE(desk.editor->n == 3);
        const float sources[] = {0.1f, 0.2f, 0.3f};
        desk.seqBridge.arriveBlock(desk.seqBridge.shortSteps, sources, sizeof sources);
        desk.editor->performMenuCommand({}, 0, 1, &shift);
        // 3 steps over 128 pixels: 42 each.
        desk.gesture({5 + 42 + 20, 25}, {{5.0f + 42.0f * static_cast<float>(to) + 20.0f, 25}},
                     PX_Modifier::kAlt);
        const std::vector<float> sent = desk.seqBridge.floats(desk.seqBridge.shortSteps);
        for (int32_t k = 0; k < 3; ++k)
            BOOST_TEST(sent[static_cast<std::size_t>(k)] == sources[((k + 1 - to) % 3 + 3) % 3],
                       "to " << to << " k " << k);
    }
    {
        // One selected step: a workbench of one value stays as it is.
        StepDesk desk;
        desk.fill(0.4f);
        desk.gesture(StepDesk::at(6, 0), {}, PX_Modifier::kShift);
        desk.editor->performMenuCommand({}, 0, 1, &shift);
        desk.gesture(StepDesk::at(6, 0.0f), {StepDesk::at(1, 0.5f)}, PX_Modifier::kAlt);
        for (const float v : desk.sent()) BOOST_TEST(v == 0.4f);
    }
}

// In bar mode the playing step is caught near the press: within 4 steps and 0.5 of its value when
// steps are narrower than 6 pixels, exactly on it otherwise. A playing step beyond the row (the
// meter's 100 with 16 steps) is never looked up.
BOOST_AUTO_TEST_CASE(bar_mode_catches_the_playing_step) {
    StepDesk desk;
    StepKit::Bridge& bridge = desk.seqBridge;
    desk.bind(desk.editor, PX_View_GenericStep::kMeterPort, bridge.meter);
    desk.fill(0.0f);
    bridge.arrive(bridge.meter, 3.7f);
    desk.editor->timer();
    BOOST_TEST(desk.editor->currentStep == 3);
    desk.gesture(StepDesk::at(3, 0.2f), {StepDesk::at(9, 0.6f)});
    std::vector<float> sent = desk.sent();
    BOOST_TEST(near(sent[3], 0.6f));
    BOOST_TEST(sent[9] == 0.0f);

    bridge.arrive(bridge.meter, 100.0f);
    desk.editor->timer();
    BOOST_TEST(desk.editor->currentStep == 100);
    desk.gesture(StepDesk::at(5, 0.5f), {});
    BOOST_TEST(desk.editor->steps[5] == 0.5f);
    bridge.arrive(bridge.meter, 200.0f); // above the meter's maximum: its minimum
    desk.editor->timer();
    BOOST_TEST(desk.editor->currentStep == 0);

    // 32 steps of 4 pixels: a press 4 steps away and 0.4 from the playing step's value catches it.
    StepDesk narrow(-2, {0, 0, 138, 50});
    narrow.bind(narrow.editor, PX_View_GenericStep::kStepsPort, narrow.seqBridge.longSteps);
    narrow.bind(narrow.editor, PX_View_GenericStep::kNumStepsPort, narrow.seqBridge.count);
    narrow.seqBridge.arrive(narrow.seqBridge.count, 32);
    narrow.bind(narrow.editor, PX_View_GenericStep::kMeterPort, narrow.seqBridge.meter);
    narrow.seqBridge.arrive(narrow.seqBridge.meter, 10);
    narrow.editor->timer();
    std::fill(std::begin(narrow.editor->steps), std::end(narrow.editor->steps), 0.0f);
    narrow.viewMan->handleMouseDown({5 + 14 * 4 + 2, 25 - 0.4f * 20}, 0);
    BOOST_TEST(narrow.editor->grabbedIndex == 10);
    narrow.viewMan->handleMouseUp({5 + 14 * 4 + 2, 25 - 0.4f * 20});
    BOOST_TEST(narrow.editor->steps[10] == 0.4f);
    BOOST_TEST(narrow.editor->steps[14] == 0.0f);
    narrow.viewMan->handleMouseDown({5 + 15 * 4 + 2, 25}, 0);
    BOOST_TEST(narrow.editor->grabbedIndex == -1);
    narrow.viewMan->handleMouseUp({5 + 15 * 4 + 2, 25});
}

// The timer: "WaveMode" at 0 shows the trail and the mouse takes nothing; "Meter" then moves the
// trail only by more than 0.002; unbound "WaveMode" counts as 1.
BOOST_AUTO_TEST_CASE(wave_mode_off_shows_the_trail_and_ignores_the_mouse) {
    StepDesk desk;
    StepKit::Bridge& bridge = desk.seqBridge;
    desk.bind(desk.editor, PX_View_GenericStep::kMeterPort, bridge.waveVal);
    desk.bind(desk.editor, PX_View_GenericStep::kWaveModePort, bridge.waveMode);
    desk.bind(desk.editor, PX_View_GenericStep::kWaveValPort, bridge.waveVal);
    bridge.arrive(bridge.waveMode, 0.0f);
    bridge.arrive(bridge.waveVal, 0.5f);
    desk.editor->timer();
    BOOST_TEST(desk.editor->waveMode == 0);
    BOOST_TEST(desk.editor->meterValue == 0.5f);
    BOOST_TEST(desk.editor->waveValue == 0.5f);
    bridge.arrive(bridge.waveVal, 0.5015f);
    desk.editor->timer();
    BOOST_TEST(desk.editor->meterValue == 0.5f);
    BOOST_TEST(!desk.editor->mouseDown(StepDesk::at(3, 0.5f), 0));
    BOOST_TEST(!desk.editor->mouseDown(StepDesk::at(3, 0.5f), PX_Modifier::kRightButton));
    desk.bind(desk.editor, PX_View_GenericStep::kWaveModePort, -1);
    desk.editor->timer();
    BOOST_TEST(desk.editor->waveMode == 1);
}

// A "WaveVal" of no range has no trail: nothing divides, one log line for many draws.
BOOST_AUTO_TEST_CASE(a_wave_value_without_range_draws_no_trail) {
    PX_Test::LogCapture log;
    StepDesk desk(-1);
    desk.bind(desk.editor, PX_View_GenericStep::kWaveValPort, desk.seqBridge.flat);
    desk.editor->setColour(desk.colour("dot", 0xFF0000FFu), PX_View_GenericStep::kDot);
    PX_AGG_Context context(138, 50);
    for (int32_t k = 0; k < 3; ++k) desk.editor->draw(&context);
    BOOST_TEST(GuiKit::countLines(log, "no trail") == 1);
    BOOST_TEST(desk.editor->trailX[0] == 0.0f);
}

// Steps narrower than a pixel (128 in a plot of 100) and a plot of no height take no mouse.
BOOST_AUTO_TEST_CASE(steps_narrower_than_a_pixel_take_no_mouse) {
    PX_Test::LogCapture log;
    for (const PX_Rect rect : {PX_Rect{0, 0, 110, 50}, PX_Rect{0, 0, 138, 10}}) {
        StepDesk desk(-2, rect);
        desk.bind(desk.editor, PX_View_GenericStep::kStepsPort, desk.seqBridge.longSteps);
        BOOST_TEST(!desk.editor->mouseDown({50, 5}, 0));
        BOOST_TEST(!desk.editor->mouseDown({50, 5}, PX_Modifier::kShift));
        PX_AGG_Context context(138, 50);
        desk.editor->draw(&context);
    }
    BOOST_TEST(GuiKit::countLines(log, "shows nothing and takes no mouse") == 2);
}

// The skin writes the type and reads it back the same.
BOOST_AUTO_TEST_CASE(made_by_name_and_kept_by_the_skin) {
    StandardKit::Desk desk;
    auto* editor = desk.make<PX_View_GenericStep>("GenericStep", {10, 20, 132, 68});
    editor->setName("steps");
    const std::string lines = StandardKit::writtenTwice(editor, "steps");
    BOOST_TEST(ContainerKit::has(lines, "type='GenericStep'"));
    BOOST_TEST(std::string(desk.make<PX_View_GenericStep>("GenericStep", {0, 0, 1, 1})->getName())
                   .rfind("GenericStep ", 0) == 0u);
}

// The three drawings with their dots, the playing step in "Meter" and selected steps in
// "SelectDot" ("Meter" wins where both are set); and the trail after four meter positions.
BOOST_AUTO_TEST_CASE(pictures_of_the_drawings_and_the_trail) {
    StepDesk desk(-2, {0, 0, 132, 68});
    PX_View_GenericStep* editor = desk.editor;
    const struct {
        int32_t slot;
        uint32_t rgba;
    } colours[] = {{PX_View_GenericStep::kBackground, 0x182028FFu},
                   {PX_View_GenericStep::kBorder, 0x808890FFu},
                   {PX_View_GenericStep::kDot, 0xF0F0F0FFu},
                   {PX_View_GenericStep::kLine, 0x40A0E0FFu},
                   {PX_View_GenericStep::kSelectDot, 0xFF6040FFu}};
    for (const auto& c : colours)
        editor->setColour(desk.colour(("step" + std::to_string(c.slot)).c_str(), c.rgba), c.slot);
    std::vector<float> values(16);
    for (int32_t i = 0; i < 16; ++i)
        values[static_cast<std::size_t>(i)] = std::sin(static_cast<float>(i) * 0.45f) * 0.9f;
    desk.set(values);
    editor->currentStep = 5;
    const char* names[] = {"step_staircase", "step_line", "step_bars"};
    for (int32_t mode = 0; mode < 3; ++mode) {
        editor->stepMode = mode;
        StandardKit::picture(names[mode], 132, 68, {editor});
    }
    // Steps 9 to 11 selected: "SelectDot"; with "Meter" set too, "Meter" wins.
    for (int32_t i = 9; i <= 11; ++i) editor->selected[i] = 1;
    editor->selectionActive = true;
    StandardKit::picture("step_bars_selection", 132, 68, {editor});
    editor->setColour(desk.colour("meterColour", 0x60FF60FFu), PX_View_GenericStep::kMeter);
    editor->stepMode = 0;
    StandardKit::picture("step_staircase_selection", 132, 68, {editor});

    StepKit::Bridge& bridge = desk.seqBridge;
    desk.bind(editor, PX_View_GenericStep::kWaveModePort, bridge.waveMode);
    desk.bind(editor, PX_View_GenericStep::kWaveValPort, bridge.waveVal);
    bridge.arrive(bridge.waveMode, 0.0f);
    PX_AGG_Context scratch(132, 68);
    // Seven earlier positions fill the history; the picture's draw adds the eighth.
    for (int32_t k = 0; k < 7; ++k) {
        bridge.arrive(bridge.waveVal, -0.6f + 0.2f * static_cast<float>(k));
        editor->timer();
        editor->meterValue = 0.1f + 0.1f * static_cast<float>(k);
        editor->draw(&scratch);
    }
    editor->waveValue = 0.7f;
    editor->meterValue = 0.85f;
    StandardKit::picture("step_trail", 132, 68, {editor});
}

BOOST_AUTO_TEST_SUITE_END()
