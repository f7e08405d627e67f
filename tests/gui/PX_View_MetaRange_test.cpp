// The meta range: the "ML" number finds the meta controller's axis; a target gives both bounds
// the range -d..d and writes it into the bound parameters' records through the bridge; the grab
// distance of the markers; marker and target drags; the shared double-click cycle; the number
// typed in design mode binds the slot's three parameters; a flat target and a narrow track take
// no input (they divided by zero); the timer; the skin lines; the pictures.
#include "PX_View/editors/PX_View_MetaRange.h"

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

// "PCore" with the slot 23's parameters and the axis "Y_1"; targets in "Tape".
struct RangeDesk : KnobKit::Desk {
    RangeDesk() {
        core = host.addModule("PCore", "PCore: Core");
        upper = host.addParameter(core, ParameterInfo("ML23", "Meta 2 Upper 3", k_float, -100, 100, 0, ""));
        lower = host.addParameter(core, ParameterInfo("MR23", "Meta 2 Lower 3", k_float, -100, 100, 0, ""));
        slot = host.addParameter(core, ParameterInfo("MT23", "Meta 2 Target 3", k_paramRef, -1, 200, -1, ""));
        axis = host.addParameter(core, ParameterInfo("Y_1", "Meta Y 1", k_float, -100, 100, 0, ""));
        bipolarTarget = add("Bip", k_float, -50, 50, 0);
        unipolarTarget = add("Uni", k_float, 0, 10, 0);
        flatTarget = add("Flat", k_float, 5, 5, 5);
        start();
        viewMan->setTextEntryPresenter(&entry);
        PX_View_MetaRange::resetCycle();
    }
    PX_View_MetaRange* range(PX_Rect rect = {0, 0, 167, 167}) {
        PX_View_MetaRange* made = make<PX_View_MetaRange>("MetaRange", rect);
        bind(made, 0, upper);
        bind(made, 1, lower);
        bind(made, 2, slot);
        return made;
    }
    // The audio side sets a value: every control showing it hears.
    void arrive(int32_t number, float v) {
        *const_cast<float*>(host.getParameterValueAddress(number)) = v;
        host.extern_setParameter(number, host.getParameterValueAddress(number), false);
    }
    const ParameterInfo& record(int32_t number) { return *host.getParameterInfo(number, false); }
    DialKit::Probe* marker(PX_View_MetaRange* control, int32_t slotIndex, float w, float h) {
        auto* made = new DialKit::Probe(viewMan.get());
        made->setWidth(w);
        made->setHeight(h);
        viewMan->addGraphic(made);
        control->setGraphic(made, slotIndex);
        return made;
    }

    StandardKit::Entry entry;
    int32_t core = 0, upper = 0, lower = 0, slot = 0, axis = 0;
    int32_t bipolarTarget = 0, unipolarTarget = 0, flatTarget = 0;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_MetaRange_suite)

// "ML23": 23 / 10 = 2 names the axis "Y_1". A target of -50..50 makes both ranges -100..100
// (d = 100), bipolar, and writes -100, 100, 0 into both records; 0..10 makes them -10..10 and
// clamps the bounds; no target (-1) brings back -100..100 and zero bounds.
BOOST_AUTO_TEST_CASE(target_sets_the_ranges_of_both_bounds) {
    RangeDesk desk;
    PX_View_MetaRange* control = desk.range();
    BOOST_TEST(control->metaLineParameter == &desk.record(desk.axis));
    desk.arrive(desk.upper, 40);
    desk.arrive(desk.lower, -60);

    struct Case {
        int32_t target;
        float span;
        int32_t bipolar;
        float upperValue, lowerValue;
    };
    for (const Case& c :
         {Case{desk.bipolarTarget, 100, 1, 40, -60}, Case{desk.unipolarTarget, 10, 0, 10, -10}}) {
        desk.arrive(desk.slot, static_cast<float>(c.target));
        BOOST_TEST(control->target == &desk.record(c.target));
        BOOST_TEST(control->bipolar == c.bipolar);
        for (int32_t bound : {desk.upper, desk.lower}) {
            BOOST_TEST(desk.record(bound).minValue == -c.span);
            BOOST_TEST(desk.record(bound).maxValue == c.span);
            BOOST_TEST(desk.record(bound).defaultValue == 0.0f);
        }
        BOOST_TEST(control->upperMinimum == -c.span);
        BOOST_TEST(control->lowerMaximum == c.span);
        BOOST_TEST(control->upperValue == c.upperValue);
        BOOST_TEST(control->lowerValue == c.lowerValue);
    }
    desk.arrive(desk.slot, -1);
    BOOST_TEST(control->target == nullptr);
    BOOST_TEST(control->upperMaximum == 100.0f);
    BOOST_TEST(control->lowerMinimum == -100.0f);
    BOOST_TEST(control->upperValue == 0.0f);
    BOOST_TEST(control->lowerValue == 0.0f);
}

// Both markers sit at x + 3.5 + 160 x 0.5 = 83.5, the upper one's base at the top, the lower
// one's at the bottom. A press 9 pixels from a base grabs it, 11 pixels away nothing; a press as
// far from both grabs the lower one.
BOOST_AUTO_TEST_CASE(a_press_grabs_the_nearer_marker_within_ten_pixels) {
    RangeDesk desk;
    PX_View_MetaRange* control = desk.range();
    struct Case {
        PX_Point press;
        bool taken;
        int32_t grabbed;
    };
    for (const Case& c :
         {Case{{92.5f, 0}, true, 0}, Case{{83.5f, 9}, true, 0}, Case{{94.5f, 0}, false, -1},
          Case{{83.5f, 158}, true, 1}, Case{{74.5f, 167}, true, 1}, Case{{83.5f, 178}, false, -1}}) {
        BOOST_TEST(control->mouseDown(c.press, 0) == c.taken, c.press.x << "," << c.press.y);
        BOOST_TEST(control->dragTarget == c.grabbed, c.press.x << "," << c.press.y);
    }
    PX_View_MetaRange* flat = desk.range({0, 0, 167, 0});
    BOOST_TEST(flat->mouseDown({83.5f, 0}, 0));
    BOOST_TEST(flat->dragTarget == 1); // both bases at the same place: ties go to the lower marker
}

// A drag measures from x + 3 over w - 7: at x = 123 the upper bound is 75 % of -100..100. The
// target marker drags the other way: 16 pixels right lower a target of span 100 by 10.
BOOST_AUTO_TEST_CASE(drags_move_the_bounds_and_the_target) {
    RangeDesk desk;
    PX_View_MetaRange* control = desk.range();
    desk.gesture({83.5f, 2}, {{123, 40}, {400, 40}}, 0);
    BOOST_TEST(desk.host.value(desk.upper) == 100.0f);
    desk.gesture({83.5f, 165}, {{43, 100}}, 0);
    BOOST_TEST(desk.host.value(desk.lower) == -50.0f);

    desk.arrive(desk.slot, static_cast<float>(desk.bipolarTarget));
    desk.arrive(desk.bipolarTarget, 20);
    control->timer();
    desk.marker(control, PX_View_MetaRange::kBiPolar, 20, 20);
    PX_Rect marker;
    BOOST_TEST_REQUIRE(control->targetMarker(&marker));
    BOOST_TEST(marker.x == 83.5f - 20.0f * 0.7f);
    BOOST_TEST(control->mouseDown({marker.x + 10, marker.y + 10}, 0));
    BOOST_TEST(control->dragTarget == PX_View_MetaRange::kDragTarget);
    control->mouseDrag({marker.x + 26, marker.y + 10});
    BOOST_TEST(desk.host.value(desk.bipolarTarget) == 10.0f);
    control->mouseDrag({marker.x - 400, marker.y + 10});
    BOOST_TEST(desk.host.value(desk.bipolarTarget) == 50.0f);
}

// Defaults, the full range one way, the full range the other way; the position is shared by
// every meta range, and without a target the cycle starts over.
BOOST_AUTO_TEST_CASE(double_clicks_cycle_through_three_settings) {
    RangeDesk desk;
    PX_View_MetaRange* first = desk.range();
    PX_View_MetaRange* second = desk.range({200, 0, 167, 167});
    desk.arrive(desk.slot, static_cast<float>(desk.bipolarTarget));
    desk.arrive(desk.bipolarTarget, 20);
    first->timer();
    second->timer();
    desk.arrive(desk.upper, 33);
    struct Step {
        PX_View_MetaRange* control;
        float upper, lower;
        int32_t next;
    };
    for (const Step& s : {Step{first, 0, 0, 1}, Step{second, -70, 30, 2}, Step{first, 30, -70, 0}}) {
        s.control->mouseDoubleClick({10, 10}, 0);
        BOOST_TEST(desk.host.value(desk.upper) == s.upper);
        BOOST_TEST(desk.host.value(desk.lower) == s.lower);
        BOOST_TEST(PX_View_MetaRange::getCyclePosition() == s.next);
    }
    first->mouseDoubleClick({10, 10}, 0);
    desk.arrive(desk.slot, -1);
    first->mouseDoubleClick({10, 10}, 0);
    BOOST_TEST(PX_View_MetaRange::getCyclePosition() == 1);
}

// In design mode a double click opens the shared 32-character entry; 23 binds the three ports to
// ML23, MR23 and MT23; 9 and 95 bind nothing.
BOOST_AUTO_TEST_CASE(typed_slot_number_binds_the_three_ports) {
    for (const auto& [typed, binds] :
         std::vector<std::pair<std::string, bool>>{{"23", true}, {"9", false}, {"95", false}}) {
        RangeDesk desk;
        PX_View_MetaRange* control = desk.make<PX_View_MetaRange>("MetaRange", {0, 0, 167, 167});
        desk.viewMan->setEditMode(true);
        PX_View_MetaRange::getEntryBuffer()[0] = 0;
        control->mouseDoubleClick({10, 10}, 0);
        BOOST_TEST(desk.entry.opened == std::vector<std::string>{"|32|single"}, typed);
        desk.viewMan->finishTextInput(typed.c_str());
        const ParameterInfo* expected[] = {&desk.record(desk.upper), &desk.record(desk.lower),
                                           &desk.record(desk.slot)};
        for (int32_t p = 0; p < 3; ++p)
            BOOST_TEST((control->getPort(p)->parameter == expected[p]) == binds, typed << " port " << p);
        desk.viewMan->setEditMode(false);
    }
}

// A target whose range is empty gives bounds of range 0 (their share divided by zero, and so did
// the meta line by the lower minimum 0), and a track of 7 pixels or less divided the drag: the
// markers are not drawn and take no press, logged once.
BOOST_AUTO_TEST_CASE(flat_target_or_narrow_track_takes_no_input) {
    for (bool narrow : {false, true}) {
        RangeDesk desk;
        PX_Test::LogCapture log;
        PX_View_MetaRange* control = desk.range(narrow ? PX_Rect{0, 0, 7, 167} : PX_Rect{0, 0, 167, 167});
        control->setColour(desk.colour("value", 0x000000FFu), PX_View_MetaRange::kValueColour);
        control->setColour(desk.colour("line", 0x00FF00FFu), PX_View_MetaRange::kMetaLineColour);
        if (!narrow) desk.arrive(desk.slot, static_cast<float>(desk.flatTarget));
        desk.arrive(desk.axis, -40);
        control->timer();
        ControlKit::RecordingContext context;
        control->draw(&context);
        control->draw(&context);
        BOOST_TEST(context.calls.empty(), narrow);
        BOOST_TEST(!control->mouseDown({3, 0}, 0), narrow);
        control->mouseDrag({50, 0});
        BOOST_TEST(countLines(log, "markers are not drawn") == 1, narrow);
    }
}

// The timer reads the target and the axis while visible.
BOOST_AUTO_TEST_CASE(timer_follows_the_target_and_the_axis) {
    RangeDesk desk;
    PX_View_MetaRange* control = desk.range();
    desk.arrive(desk.slot, static_cast<float>(desk.unipolarTarget));
    *const_cast<float*>(desk.host.getParameterValueAddress(desk.unipolarTarget)) = 7;
    *const_cast<float*>(desk.host.getParameterValueAddress(desk.axis)) = 55;
    desk.viewMan->dirty.clear();
    control->timer();
    BOOST_TEST(control->targetValue == 7.0f);
    BOOST_TEST(control->metaLineValue == 55.0f);
    BOOST_TEST(!desk.viewMan->dirty.empty());
    desk.viewMan->dirty.clear();
    control->timer();
    BOOST_TEST(desk.viewMan->dirty.empty());
}

BOOST_AUTO_TEST_CASE(run_time_menus_are_swallowed_and_skin_lines_round_trip) {
    StandardKit::Desk desk;
    auto* control = desk.make<PX_View_MetaRange>("MetaRange", {10, 10, 120, 40});
    PX_MenuItem item;
    item.value = PX_ViewControl::kMidiLearn;
    BOOST_TEST(control->performMenuCommand({0, 0}, 0, 1, &item));
    BOOST_TEST(control->getPrototype()->defaultHeight == 167.0f);
    control->setName("range");
    BOOST_TEST(ContainerKit::has(StandardKit::writtenTwice(control, "range"), "type='MetaRange'"));
}

namespace {

PX_ShapeCirc* disc(RangeDesk& desk, uint32_t rgba, float size) {
    auto* shape = desk.shape<PX_ShapeCirc>({rgba, rgba, rgba});
    shape->startAngle0 = shape->startAngle1 = 0;
    shape->arc0 = shape->arc1 = 359.9f;
    shape->innerRadius0 = shape->innerRadius1 = 0.25f;
    shape->outerRadius0 = shape->outerRadius1 = 0.5f;
    shape->setWidth(size);
    shape->setHeight(size);
    return shape;
}

} // namespace

// Top: a bipolar target at 20 of -50..50 with bounds 40 and -60 and the axis at 60 (the meta line
// reaches right by 40 % of 60 %); bottom: a unipolar target at 2 of 0..10 with bounds 8 and -3
// and the axis at -50 (the line reaches left by 30 % of 50 %).
BOOST_AUTO_TEST_CASE(golden_uni_and_bipolar) {
    RangeDesk desk;
    const struct {
        PX_Rect rect;
        int32_t target;
        float value, upper, lower, axis;
    } rows[] = {{{6, 6, 167, 30}, desk.bipolarTarget, 20, 40, -60, 60},
                {{6, 44, 167, 30}, desk.unipolarTarget, 2, 8, -3, -50}};
    std::vector<PX_View_MetaRange*> controls;
    for (const auto& row : rows) {
        // Each control is told its values as its ports would (the two share no parameters).
        auto* control = desk.make<PX_View_MetaRange>("MetaRange", row.rect);
        control->setColour(desk.colour("bg", 0xEEF2F6FF), PX_View_MetaRange::kBackgroundColour);
        control->setColour(desk.colour("border", 0x5A6470FF), PX_View_MetaRange::kBorderColour);
        control->setColour(desk.colour("value", 0x2060C0FF), PX_View_MetaRange::kValueColour);
        control->setColour(desk.colour("metaline", 0xD04020FF), PX_View_MetaRange::kMetaLineColour);
        control->setGraphic(disc(desk, 0x40A040FF, 12), PX_View_MetaRange::kUniPolar);
        control->setGraphic(disc(desk, 0x9040C0FF, 12), PX_View_MetaRange::kBiPolar);
        control->metaLineParameter = &desk.record(desk.axis);
        desk.arrive(row.target, row.value);
        desk.arrive(desk.axis, row.axis);
        const float target = static_cast<float>(row.target);
        control->setParameterValue(2, &target);
        control->setParameterValue(0, &row.upper);
        control->setParameterValue(1, &row.lower);
        control->timer();
        controls.push_back(control);
    }
    BOOST_TEST(controls[0]->bipolar == 1);
    BOOST_TEST(controls[1]->bipolar == 0);
    PX_AGG_Context context(179, 80);
    context.setPaintColour(0xFFFFFFFFu);
    context.fillRect({0, 0, 179, 80});
    for (PX_View_MetaRange* control : controls) control->draw(&context);
    GuiKit::checkGoldenPicture("meta_range_uni_and_bipolar", context);
}

BOOST_AUTO_TEST_SUITE_END()
