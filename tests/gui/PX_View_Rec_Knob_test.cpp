// The recording knob: travel factors, recording an alt drag into the step parameters as the
// timer advances the step (each step written once), the step parameter found by number written
// only when it is an integer or float parameter, a step value that is no number, the plain knob
// gestures, the "Rec Param Offset" menu and the skin line.
#include "PX_View/controls/PX_View_Rec_Knob.h"
#include "tests/gui/DialKit.h"
#include "tests/gui/StandardControlKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

using ContainerKit::has;
using ContainerKit::written;
using GuiKit::countLines;

// Parameters 0 to 63 are the step row "R0".."R63" (0..100); then the knob's own value, the step
// meter of 0..7, a data block, a list.
struct RecDesk : KnobKit::Desk {
    RecDesk() {
        for (int32_t i = 0; i < 64; ++i) add(("R" + std::to_string(i)).c_str(), k_float, 0, 100, 0);
        val = add("Val", k_float, 0, 100, 20, PX_ParamFlag::Continuous);
        step = add("Step", k_meter, 0, 7, 0);
        blob = add("Blob", PX_ComplexType::kData, 0, 8, 0);
        sel = add("Sel", k_integer, 0, 2, 0);
        host.listTexts[sel] = {"none", "Drive", "Tone"};
        start();
    }
    PX_View_Rec_Knob* knob() {
        auto* made = make<PX_View_Rec_Knob>("Rec_Knob", {100, 100, 28, 28});
        bind(made, 0, val);
        bind(made, 2, 40);
        bind(made, 3, step);
        return made;
    }
    // The audio side shows the value.
    void arrive(int32_t index, float v) { *const_cast<float*>(host.getParameterValueAddress(index)) = v; }
    // The writes the bridge saw since the last call.
    std::vector<std::string> writes() {
        std::vector<std::string> seen;
        for (const std::string& e : host.events)
            if (e.rfind("perform", 0) == 0) seen.push_back(e);
        host.events.clear();
        return seen;
    }
    int32_t val = 0, step = 0, blob = 0, sel = 0;
};

const PX_Point kCentre{114, 114};
const float kSeventy = 70.0f;

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_Rec_Knob_suite)

BOOST_AUTO_TEST_CASE(travel_factors) {
    for (auto [range, continuous, factor] : std::vector<std::tuple<float, bool, float>>{{200, false, 4},
                                                                                        {150, true, 2},
                                                                                        {100, true, 1},
                                                                                        {5, true, 0.04f},
                                                                                        {5, false, 1},
                                                                                        {10, true, 0.2f},
                                                                                        {50, true, 0.4f},
                                                                                        {50, false, 1}})
        BOOST_TEST(PX_View_Rec_Knob::travelFactorOf(range, continuous) == factor, range << " " << continuous);
}

// RecParam 40, offset 3, the step showing 2 of 0..7: an alt press arms (lastRecValue 1000,
// lastRecStep -1), the first tick records and the drag's value goes to 40 + 3 x 3 = 49; ticks
// without a change write nothing; a change of value writes again; the step showing 7 wraps to 0
// and the value goes to 40. The knob's own parameter stays; the release ends the recording.
BOOST_AUTO_TEST_CASE(alt_drag_records_into_the_next_step) {
    RecDesk desk;
    PX_View_Rec_Knob* rec = desk.knob();
    rec->setProperty("recParamOffset", 0, "3");
    desk.arrive(desk.step, 2);
    desk.writes();
    BOOST_TEST(desk.viewMan->handleMouseDown(kCentre, PX_Modifier::kAlt));
    BOOST_TEST(rec->recState == PX_View_Rec_Knob::kArmed);
    BOOST_TEST(rec->lastRecValue == 1000.0f);
    BOOST_TEST(rec->lastRecStep == -1);
    desk.viewMan->handleMouseDrag({114, 94});
    BOOST_TEST(rec->recValue == 10.0f);
    BOOST_TEST(desk.writes().empty());
    rec->timer();
    BOOST_TEST(rec->recState == PX_View_Rec_Knob::kRecording);
    BOOST_TEST(rec->recStep == 3);
    BOOST_TEST(desk.writes() == (std::vector<std::string>{"perform R49 10"}),
               boost::test_tools::per_element());
    rec->timer();
    rec->timer();
    BOOST_TEST(desk.writes().empty());
    // Held still while the steps advance: each step once.
    desk.arrive(desk.step, 3);
    rec->timer();
    rec->timer();
    desk.arrive(desk.step, 2);
    rec->timer();
    BOOST_TEST(desk.writes() == (std::vector<std::string>{"perform R52 10", "perform R49 10"}),
               boost::test_tools::per_element());
    desk.viewMan->handleMouseDrag({114, 84});
    BOOST_TEST(desk.writes() == (std::vector<std::string>{"perform R49 15"}),
               boost::test_tools::per_element());
    desk.arrive(desk.step, 7);
    rec->timer();
    BOOST_TEST(rec->recStep == 0);
    BOOST_TEST(desk.writes() == (std::vector<std::string>{"perform R40 15"}),
               boost::test_tools::per_element());
    BOOST_TEST(desk.host.value(desk.val) == 20.0f);
    desk.viewMan->handleMouseUp({114, 84});
    BOOST_TEST(rec->recState == PX_View_Rec_Knob::kIdle);
    rec->timer();
    BOOST_TEST(desk.writes().empty());
}

// The step parameter found by number: a data block there, or a number beyond the parameters (an
// offset near the largest int, counted in 64 bits), is logged and not written; a RecStep value
// that is no number leaves the step; without a RecParam parameter an armed drag records nothing
// and leaves the knob's value.
BOOST_AUTO_TEST_CASE(step_parameter_must_be_a_number) {
    RecDesk desk;
    PX_View_Rec_Knob* rec = desk.knob();
    PX_Test::LogCapture log;
    rec->recParamOffset = desk.blob - 40;
    desk.arrive(desk.step, 0);
    desk.writes();
    desk.viewMan->handleMouseDown(kCentre, PX_Modifier::kAlt);
    desk.viewMan->handleMouseDrag({114, 100});
    rec->timer();
    BOOST_TEST(rec->recTarget() == desk.blob);
    BOOST_TEST(desk.writes().empty());
    BOOST_TEST(countLines(log, "step 1 names no integer or float parameter (66), not recorded") == 1);
    rec->recParamOffset = std::numeric_limits<int32_t>::max();
    desk.arrive(desk.step, 5);
    rec->timer();
    BOOST_TEST(rec->recTarget() == 40 + 6LL * std::numeric_limits<int32_t>::max());
    BOOST_TEST(desk.writes().empty());
    desk.arrive(desk.step, std::numeric_limits<float>::quiet_NaN());
    rec->timer();
    BOOST_TEST(rec->recStep == 6);
    desk.viewMan->handleMouseUp({114, 100});

    rec->connectParameterPort(rec->getPort(2), nullptr);
    desk.viewMan->handleMouseDown(kCentre, PX_Modifier::kAlt);
    desk.viewMan->handleMouseDrag({114, 90});
    rec->timer();
    desk.viewMan->handleMouseUp({114, 90});
    BOOST_TEST(desk.host.value(desk.val) == 20.0f);
    for (const std::string& write : desk.writes()) BOOST_TEST(write.rfind("perform R", 0) != 0, write);
}

// Without alt the knob turns its own parameter (travel 1 for 0..100 with flag bit 0, fine with
// shift); control gives the default, as does a double click; a right click without a "Menu"
// parameter is not handled, with one it acts as a left click.
BOOST_AUTO_TEST_CASE(plain_gestures) {
    RecDesk desk;
    PX_View_Rec_Knob* rec = desk.knob();
    desk.gesture(kCentre, {{114, 94}});
    BOOST_TEST(desk.host.value(desk.val) == 30.0f);
    desk.gesture(kCentre, {{114, 14}}, PX_Modifier::kShift);
    BOOST_TEST(desk.host.value(desk.val) == 31.0f);
    desk.gesture(kCentre, {{114, -500}});
    BOOST_TEST(desk.host.value(desk.val) == 100.0f);
    BOOST_TEST(!rec->mouseDown(kCentre, PX_Modifier::kControl));
    BOOST_TEST(desk.host.value(desk.val) == 20.0f);
    desk.host.view_setParameter(desk.val, &kSeventy);
    rec->mouseDoubleClick(kCentre, 0);
    BOOST_TEST(desk.host.value(desk.val) == 20.0f);
    BOOST_TEST(!rec->mouseDown(kCentre, PX_Modifier::kRightButton));
    desk.bind(rec, 1, desk.sel);
    BOOST_TEST(!rec->menuActive);
    BOOST_TEST(rec->mouseDown(kCentre, PX_Modifier::kRightButton));
    BOOST_TEST(rec->dragStartValue == 20.0f);
}

// The edit menu lists "Param +1" to "Param +16", the current offset marked; choosing one sets it.
// The skin line is always written and reads back.
BOOST_AUTO_TEST_CASE(offset_menu_and_skin_line) {
    RecDesk desk;
    PX_View_Rec_Knob* rec = desk.knob();
    rec->setName("rec");
    rec->recParamOffset = 4;
    desk.presenter.choice.clear();
    rec->buildEditMenu(kCentre);
    std::vector<std::string> offsets, marked;
    for (const auto& item : desk.viewMan->items)
        if (item.text.rfind("Param +", 0) == 0) {
            offsets.push_back(item.text);
            if ((item.flags & PX_MenuFlag::kChecked) != 0) marked.push_back(item.text);
        }
    BOOST_TEST(offsets.size() == 16u);
    BOOST_TEST(offsets.front() == "Param +1");
    BOOST_TEST(offsets.back() == "Param +16");
    BOOST_TEST(marked == (std::vector<std::string>{"Param +4"}), boost::test_tools::per_element());
    desk.presenter.choice = "Param +12";
    rec->buildEditMenu(kCentre);
    BOOST_TEST(rec->recParamOffset == 12);

    const std::string text = written(rec);
    BOOST_TEST(has(text, "\nPROPERTY control='rec' name='recParamOffset' id='0' value='12'"));
    RecDesk other;
    other.viewMan->parseSkin(text.c_str(), static_cast<int32_t>(text.size()), true);
    auto* read = dynamic_cast<PX_View_Rec_Knob*>(other.root->findByName32("rec"));
    BOOST_TEST_REQUIRE(read);
    BOOST_TEST(read->recParamOffset == 12);
    BOOST_TEST(written(read) == text);
}

// The foreground shows the knob's value in its range; while recording, the recorded value in the
// RecParam parameter's range; a range of 0 shows 0 (it used to divide by zero).
BOOST_AUTO_TEST_CASE(drawn_position) {
    RecDesk desk;
    PX_View_Rec_Knob* rec = desk.knob();
    auto* probe = new DialKit::Probe(desk.viewMan.get());
    desk.viewMan->addGraphic(probe);
    rec->setGraphic(probe, 1);
    PX_AGG_Context context(200, 200);
    rec->value = 25;
    rec->draw(&context);
    rec->recState = PX_View_Rec_Knob::kRecording;
    rec->recValue = 80;
    rec->draw(&context);
    rec->recState = PX_View_Rec_Knob::kIdle;
    rec->minimum = rec->maximum = 25;
    rec->draw(&context);
    std::vector<float> shown;
    for (const auto& drawing : probe->drawings) shown.push_back(drawing.value);
    BOOST_TEST(shown == (std::vector<float>{0.25f, 0.8f, 0.0f}), boost::test_tools::per_element());
}

BOOST_AUTO_TEST_SUITE_END()
