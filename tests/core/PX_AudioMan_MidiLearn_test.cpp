// Controller messages in the core: assignments and their modes, MIDI learn through the timer, pages,
// and the dispatch's copy of the shared assignment map.
#include "ObjectLibrary/PX_MIDIAssign.h"
#include "ObjectLibrary/PX_PreferencesAudio.h"
#include "tests/core/CoreHarness.h"
#include "tests/core/MidiCoreKit.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

using MidiCoreKit::MidiFixture;

namespace {

// Builds one assignment entry, narrowing every field but the parameter to a byte. fromText is
// always 1 here, while the entry that learning creates is checked to carry 0.
MidiAssignEntry assign(int32_t channel, int32_t controller, int32_t parameter, int32_t mode, int32_t type,
                       int32_t page = 0, bool pageBound = false) {
    MidiAssignEntry entry{};
    entry.channel = static_cast<uint8_t>(channel);
    entry.controller = static_cast<uint8_t>(controller);
    entry.parameter = parameter;
    entry.mode = static_cast<uint8_t>(mode);
    entry.type = static_cast<uint8_t>(type);
    entry.page = static_cast<uint8_t>(page);
    entry.pageBound = pageBound ? 1 : 0;
    entry.fromText = 1;
    return entry;
}

// Mode values as these tests use them: kNormal spreads the controller over the range, kInteger and
// kFine step from the current value, kSelected and kFineSelected act on the last moved parameter,
// and kPageRight turns pages.
constexpr int32_t kNormal = 1, kInteger = 2, kFine = 3, kSelected = 6, kFineSelected = 7, kPageRight = 12;
// Type values: the two encoder kinds count ticks relative to 127 and to 64, and the continuous
// kinds set a position, 14-bit from a controller pair.
constexpr int32_t kEncoder127 = 0, kEncoder64 = 1, kContinuous7 = 2, kContinuous14 = 3;

} // namespace

BOOST_AUTO_TEST_SUITE(PX_AudioMan_MidiLearn)

BOOST_FIXTURE_TEST_CASE(a_continuous_7bit_controller_reaches_the_maximum_at_126, MidiFixture) {
    const int32_t level = parameter("Level");
    add(assign(1, 20, level, kNormal, kContinuous7));
    struct Case {
        int32_t value;
        float expected;
    };
    // Each expected value is v·128/16128, which is v/126, held at 1: 63 gives 0.5 and 1 gives
    // about 0.0079, while 127 lies beyond 126 and still gives exactly 1.0.
    for (const Case& c :
         {Case{63, 0.5f}, Case{126, 1.0f}, Case{127, 1.0f}, Case{1, 128.0f / 16128.0f}, Case{0, 0.0f}}) {
        controller(0, 20, c.value);
        BOOST_TEST(value(level) == c.expected, boost::test_tools::tolerance(1e-5f));
    }
    // Only the assigned channel (or an entry of any channel) acts; the host hears of each change.
    hostCalls().clear();
    // Entry channel 1 matched message channel 0 above, so entries count channels from 1 and
    // messages from 0; message channel 1 is entry channel 2, so nothing moves and the host hears
    // nothing.
    controller(1, 20, 63);
    BOOST_TEST(value(level) == 0.0f);
    BOOST_TEST(hostCalls().empty());
    // An entry with channel 0 matches messages on every channel, such as channel 5 here.
    add(assign(0, 20, level, kNormal, kContinuous7));
    controller(5, 20, 63);
    BOOST_TEST(value(level) == 0.5f, boost::test_tools::tolerance(1e-5f));
    // Exactly one host call, code 1 with the parameter's number, for the one change.
    BOOST_TEST(hostCalls() == (std::vector<CoreHarness::HostCall>{{1, level}}));
}

BOOST_FIXTURE_TEST_CASE(an_encoder_in_integer_mode_moves_one_step_per_ten_ticks, MidiFixture) {
    const int32_t steps = parameter("Steps"); // integer 0 to 10
    add(assign(1, 21, steps, kInteger, kEncoder127));
    core().setParameterValue(steps, 5.0f, false);
    // Ten ticks make one step: after nine the value still reads 5, and the tenth moves it to 6.
    for (int32_t i = 0; i < 9; ++i) controller(0, 21, 1);
    BOOST_TEST(value(steps) == 5.0f);
    controller(0, 21, 1);
    BOOST_TEST(value(steps) == 6.0f);
    // Each 127 counts as one tick down, so twenty ticks make two steps down, from 6 to 4.
    for (int32_t i = 0; i < 20; ++i) controller(0, 21, 127);
    BOOST_TEST(value(steps) == 4.0f);
    // Encoder64 counts around 64; fine mode moves by hundredths at once.
    const int32_t level = parameter("Level");
    add(assign(1, 22, level, kFine, kEncoder64));
    // 74 lies 10 above 64, which gives ten hundredths, 0.1; 44 lies 20 below, which gives -0.2 and
    // is held at the minimum 0.
    controller(0, 22, 74);
    BOOST_TEST(value(level) == 0.1f, boost::test_tools::tolerance(1e-5f));
    controller(0, 22, 44);
    BOOST_TEST(value(level) == 0.0f, boost::test_tools::tolerance(1e-5f));
}

BOOST_FIXTURE_TEST_CASE(a_14bit_pair_sets_the_high_and_low_bits, MidiFixture) {
    const int32_t level = parameter("Level");
    // Controllers 7 and 39 lie 32 apart and form one pair: the first gives the high seven bits and
    // the second the low ones.
    add(assign(1, 7, level, kNormal, kContinuous14));
    add(assign(1, 39, level, kNormal, kContinuous14));
    controller(0, 7, 64);
    // With only the high part, 64·128 = 8192 of 16128, about 0.508.
    BOOST_TEST(value(level) == 64.0f * 128.0f / 16128.0f, boost::test_tools::tolerance(1e-4f));
    controller(0, 39, 100);
    // The low part adds 100 to the high part: 8292/16128, about 0.514.
    BOOST_TEST(value(level) == (64.0f * 128.0f + 100.0f) / 16128.0f, boost::test_tools::tolerance(1e-4f));
    BOOST_TEST(core().lastAssignedParameter == level);
}

BOOST_FIXTURE_TEST_CASE(selected_assignments_follow_the_last_moved_parameter, MidiFixture) {
    const int32_t level = parameter("Level");
    const int32_t steps = parameter("Steps");
    // kSelectedNone stands in place of a parameter number; the entry acts on whatever parameter
    // was last assigned.
    add(assign(1, 50, MidiCoreKit::kSelectedNone, kFineSelected, kEncoder64));
    add(assign(1, 51, MidiCoreKit::kSelectedNone, kSelected, kContinuous7));
    controller(0, 50, 70); // nothing moved yet
    BOOST_TEST(value(level) == 0.0f);
    add(assign(1, 23, level, kNormal, kContinuous7));
    // Moving Level through its own entry makes it the last assigned parameter, at 0.5.
    controller(0, 23, 63);
    // 66 is two ticks above 64, so 0.5 + 0.02 = 0.52.
    controller(0, 50, 66); // fine on a float parameter: hundredths
    BOOST_TEST(value(level) == 0.52f, boost::test_tools::tolerance(1e-4f));
    add(assign(1, 24, steps, kNormal, kContinuous7));
    // A move to 0 still counts, so Steps becomes the selected parameter.
    controller(0, 24, 0);
    // 64 of 126 on the 0 to 10 range of Steps lands on the whole value 5.
    controller(0, 51, 64); // whole steps on the integer parameter
    BOOST_TEST(value(steps) == 5.0f);
    BOOST_TEST(core().lastAssignedParameter == steps);
}

BOOST_FIXTURE_TEST_CASE(pages_bind_and_select_their_assignments, MidiFixture) {
    const int32_t level = parameter("Level");
    // The navigation below implies the numbers are the page, its left neighbour and its right
    // neighbour, with 0 meaning none; "Tone" has no right neighbour.
    addPage("Mix", 2, 0, 3);
    addPage("Tone", 3, 2, 0);
    // A page-bound entry acts only while its page, 2, is shown.
    add(assign(1, 40, level, kNormal, kContinuous7, 2, true));
    core().setPage(1);
    controller(0, 40, 63);
    BOOST_TEST(value(level) == 0.0f);
    core().setPage(2);
    controller(0, 40, 63);
    BOOST_TEST(value(level) == 0.5f, boost::test_tools::tolerance(1e-5f));

    const int32_t steps = parameter("Steps");
    // This entry is not bound to its page: it acts from any page and switches to page 3 as it
    // acts.
    add(assign(1, 41, steps, kNormal, kContinuous7, 3, false));
    controller(0, 41, 127);
    BOOST_TEST(core().getPage() == 3);
    BOOST_TEST(value(steps) == 10.0f);

    // Level is ignored here because the kPageRight entry only moves between pages.
    add(assign(1, 42, level, kPageRight, kContinuous7));
    core().setPage(2);
    controller(0, 42, 0); // only a value above 0 navigates
    BOOST_TEST(core().getPage() == 2);
    controller(0, 42, 127);
    BOOST_TEST(core().getPage() == 3);
    controller(0, 42, 127); // no right neighbour of "Tone": page 1
    BOOST_TEST(core().getPage() == 1);
}

BOOST_FIXTURE_TEST_CASE(learning_acts_at_once_and_leaves_the_map_and_files_to_the_timer, MidiFixture) {
    const int32_t level = parameter("Level");
    // The learned entry takes its mode from MidiL and its type from MidiT.
    core().setParameterValue(parameter("MidiL"), static_cast<float>(kNormal), false);
    core().setParameterValue(parameter("MidiT"), static_cast<float>(kContinuous7), false);
    core().setMidiLearnTarget(level);
    {
        PX_Test::LogCapture log;
        // The value moves on this very message, but the map, the log and the files wait for the
        // timer; the target list is already empty.
        controller(2, 30, 63);
        BOOST_TEST(value(level) == 0.5f, boost::test_tools::tolerance(1e-5f));
        BOOST_TEST(!log.contains("Midi Learning"));
        BOOST_TEST(map().getNumberOfMIDIassigns() == 0);
        BOOST_TEST(core().numMidiLearnTargets == 0);
    }
    PX_Test::LogCapture log;
    // The tick adds the entry, logs it and writes the bank cache and the assignment text file.
    CoreHarness::Adapter::tick();
    BOOST_TEST(log.contains("Midi Learning " + std::to_string(level)));
    BOOST_TEST(log.contains("mode 1"));
    BOOST_TEST(log.contains("ch 2, cc 30, page 0, mode 1, type 2, parameter " + std::to_string(level)));
    BOOST_TEST(log.contains("WRITING midiBankCache"));
    BOOST_REQUIRE(map().getNumberOfMIDIassigns() == 1);
    const MidiAssignEntry& learned = map().getEntries()[0];
    // The message came on channel 2, so the stored 1-based channel is 3.
    BOOST_TEST(learned.channel == 3);
    BOOST_TEST(learned.controller == 30);
    BOOST_TEST(learned.parameter == level);
    BOOST_TEST(learned.mode == kNormal);
    BOOST_TEST(learned.type == kContinuous7);
    BOOST_TEST(learned.fromText == 0);
    BOOST_TEST(learned.pageBound == 0);
    BOOST_TEST(readSupport("com.navo.Marlo.midiassign.txt").find("Level") != std::string::npos);

    // The same controller learned again adds nothing; the new assignment now acts from the copy.
    core().setMidiLearnTarget(level);
    // Learning the same controller and parameter again leaves one entry after the tick.
    controller(2, 30, 126);
    CoreHarness::Adapter::tick();
    BOOST_TEST(map().getNumberOfMIDIassigns() == 1);
    // This message now reaches Level through the entry that the tick added.
    controller(2, 30, 63);
    BOOST_TEST(value(level) == 0.5f, boost::test_tools::tolerance(1e-5f));

    // Mode 0 consumes the target without an assignment.
    core().setParameterValue(parameter("MidiL"), 0.0f, false);
    // With MidiL at 0 the target is used up, but Steps does not move and no entry is added.
    core().setMidiLearnTarget(parameter("Steps"));
    controller(2, 31, 127);
    CoreHarness::Adapter::tick();
    BOOST_TEST(map().getNumberOfMIDIassigns() == 1);
    BOOST_TEST(value(parameter("Steps")) == 0.0f);
    BOOST_TEST(core().numMidiLearnTargets == 0);
}

BOOST_FIXTURE_TEST_CASE(learning_on_a_page_binds_the_assignment_to_it, MidiFixture) {
    const int32_t level = parameter("Level");
    core().setParameterValue(parameter("MidiL"), static_cast<float>(kFine), false);
    core().setParameterValue(parameter("MidiT"), static_cast<float>(kEncoder64), false);
    addPage("Mix", 2, 0, 0);
    core().setPage(2);
    core().setMidiLearnTarget(level);
    // Adding the same target again keeps only one entry.
    core().addMidiLearnTarget(level); // the same target twice acts and is added once
    // 65 is one tick above 64, so 0.01.
    controller(0, 33, 65);
    BOOST_TEST(value(level) == 0.01f, boost::test_tools::tolerance(1e-4f));
    CoreHarness::Adapter::tick();
    BOOST_REQUIRE(map().getNumberOfMIDIassigns() == 1);
    BOOST_TEST(map().getEntries()[0].page == 2);
    BOOST_TEST(map().getEntries()[0].pageBound == 1);
    // The learned entry is bound to page 2, so on page 1 the same message leaves Level at 0.01.
    core().setPage(1);
    controller(0, 33, 65);
    BOOST_TEST(value(level) == 0.01f, boost::test_tools::tolerance(1e-4f));
}

BOOST_FIXTURE_TEST_CASE(inside_a_block_the_dispatch_logs_nothing, MidiFixture) {
    core().setParameterValue(parameter("MidiL"), static_cast<float>(kNormal), false);
    core().setParameterValue(parameter("MidiT"), static_cast<float>(kContinuous7), false);
    core().setMidiLearnTarget(parameter("Level"));
    PX_Test::LogCapture log;
    // While rendering is 1 the dispatch writes no log, as the empty log checks, yet the bank
    // change and the learning both happen.
    core().rendering.store(1);
    controller(0, 0, 2);
    controller(0, 34, 126);
    core().rendering.store(0);
    BOOST_TEST(log.text().empty());
    // Controller 0 sets the bank: 2 here. Outside a block the same change is logged, as the
    // special-controller test shows.
    BOOST_TEST(core().midiBank == 2);
    BOOST_TEST(value(parameter("Level")) == 1.0f);
}

BOOST_FIXTURE_TEST_CASE(the_dispatch_sees_removals_after_the_next_tick_only, MidiFixture) {
    const int32_t level = parameter("Level");
    add(assign(1, 20, level, kNormal, kContinuous7));
    // Removal changes only the shared map; the dispatch keeps working from its own copy until the
    // next tick refreshes it.
    map().removeAssignsOfParameter(level);
    controller(0, 20, 63); // the copy still holds the entry, consistently
    BOOST_TEST(value(level) == 0.5f, boost::test_tools::tolerance(1e-5f));
    CoreHarness::Adapter::tick();
    controller(0, 20, 126);
    BOOST_TEST(value(level) == 0.5f, boost::test_tools::tolerance(1e-5f));
}

BOOST_FIXTURE_TEST_CASE(special_controllers_become_chain_events_only, MidiFixture) {
    const int32_t level = parameter("Level");
    // Controllers 0, 64 and 123 are never handed to assignments, even when an entry names them.
    for (int32_t cc : {0, 64, 123}) add(assign(1, cc, level, kNormal, kContinuous7));
    PX_Test::LogCapture log;
    controller(0, 0, 3);
    BOOST_TEST(core().midiBank == 3);
    // Outside a rendering block the bank change is logged.
    BOOST_TEST(log.contains("MidiBankSelect 3"));
    controller(0, 64, 127);
    controller(0, 123, 127);
    BOOST_TEST(value(level) == 0.0f);
    controller(0, 1, 127);
    // Controller 200 lies outside 0 to 127 and yields no event.
    controller(0, 200, 127); // out of range: ignored
    core().swapMidiBuffers();
    // Swapping first makes the queued events readable, then dispatch delivers them to the chain
    // module that records them.
    core().dispatchMidiEvents(0, 1000);
    const std::vector<CoreHarness::ChainModule::Event>& events = core().tape->events;
    // Four events arrive in the order sent. The last one carries controller number 1 and value 1.0
    // for 127, so plain controllers are passed on scaled.
    BOOST_REQUIRE(events.size() == 4u);
    BOOST_TEST(events[0].type == 8);
    BOOST_TEST(events[0].v2 == 127.0f);
    BOOST_TEST(events[1].type == 6);
    BOOST_TEST(events[2].type == 3);
    BOOST_TEST(events[3].type == 1);
    BOOST_TEST(events[3].v1 == 1.0f);
    BOOST_TEST(events[3].v2 == 1.0f, boost::test_tools::tolerance(1e-5f));
}

BOOST_AUTO_TEST_SUITE_END()
