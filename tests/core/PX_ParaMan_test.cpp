/*
 * Boost unit tests that drive PX_ParaMan through a ParaManTest::Rig, which builds the manager with
 * a main circuit, an iCom child and a tape test module whose value cells can be read back. The
 * tests check how the parameter table is numbered and published, how defaults reach the cells, and
 * how setParam smooths, clamps, rounds and refuses values. rig.block() plays the audio block
 * function that advances ramps, so each smoothing test sets a target and then counts blocks.
 * Further cases cover complex parameters, meter polling, lock messages, name lookups, the binary
 * state format, and the manager's own fixed, XY and matrix parameters.
 */
#include "PlexarFrame/params/PX_ModulationRecord.h"
#include "tests/core/ParaManTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using ParaManTest::Rig;
namespace PT = ParaManTest;

namespace {

// Expected short names of the fixed own parameters, indexed by PX_ParaMan::Fixed, so entry f must
// match table row base + 2 + f after the two usage meters.
const char* const kFixedShortNames[PX_ParaMan::kNumFixedParameters] = {
    "SBase", "Swing",   "SLite", "STrig", "SelMod",  "PForm", "PComp",   "PName",  "PFold",   "PFile",
    "GFile", "GScale",  "MetaA", "MetaD", "MetaH",   "ChLay", "SurrO",   "Levels", "MidiLed", "ChanMet",
    "Rev",   "LED",     "PAGE",  "MidiL", "MidiT",   "MidiC", "PagesOn", "UI_op",  "inVU",    "inPeak",
    "outVU", "outPeak", "MidiA", "MidiP", "updCplx", "CPU",   "MetaCat", "MetaF",  "MetaCha", "0Instnc"};

// Maps a fixed own parameter to its number in the whole table, so tests can pass it to setParam,
// getValue and getParameterRecord.
int32_t ownNumber(Rig& rig, PX_ParaMan::Fixed which) {
    return rig.manager->fixedNumber(which);
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_ParaMan_suite)

//--- the table ---------------------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(table_numbers_every_module_parameter_in_module_order) {
    // The capture is opened before the rig so it also records the start-up log written during
    // construction.
    PX_Test::LogCapture log;
    Rig rig;
    PX_ParaMan& m = *rig.manager;
    BOOST_TEST(log.contains("Starting REVISION 4596"));
    // 42 own parameters with no XY axes or matrix slots: two usage meters plus the fixed ones.
    BOOST_TEST(m.getOwnParameterCount() == 42);
    BOOST_TEST(m.getTableCount() == 3 + 42 + 3 + PT::kNumModuleParameters); // the circuit's 3, iCom's 3
    // Every row's ParamID must equal its table index, which the rest of the suite relies on when
    // it passes rig.number() straight to the manager.
    for (int32_t i = 0; i < m.getTableCount(); ++i) {
        const ParameterInfo* info = m.getParameterRecord(i, false);
        BOOST_TEST(info->ParamID == i);
        // Short names are padded with zero bytes to their full 8.
        const std::size_t used = strnlen(info->shortName, 8);
        for (std::size_t k = used; k < 8; ++k) BOOST_TEST(info->shortName[k] == 0);
    }
    // The main circuit's parameters come first, then its first child's, the manager's: with no XY
    // axes, targets or matrix slots the two usage meters and the fixed ones.
    const int32_t base = m.getFirstParameterIndex();
    // The main circuit owns the first 3 numbers, so the manager's own block starts at 3.
    BOOST_TEST(base == 3);
    BOOST_TEST(std::string(m.getParameterRecord(base, false)->shortName) == "ModU1");
    BOOST_TEST(std::string(m.getParameterRecord(base + 1, false)->shortName) == "ModU2");
    for (int32_t f = 0; f < PX_ParaMan::kNumFixedParameters; ++f)
        BOOST_TEST(std::string(m.getParameterRecord(base + 2 + f, false)->shortName) == kFixedShortNames[f]);
    BOOST_TEST(std::string(m.getParameterRecord(ownNumber(rig, PX_ParaMan::kMetaCat), false)->longName) ==
               "MetaCatebories");
    // iCom is the manager's child, the circuit's parameters come first, then the tape module's.
    BOOST_TEST(std::string(m.getParameterRecord(base + 42, false)->shortName) == "iMSG");
    // The tape module follows iCom's 3 rows, so its first number is 3 + 42 + 3 = 48.
    BOOST_TEST(rig.tape->getFirstParameterIndex() == base + 42 + 3);
    BOOST_TEST(std::string(m.getParameterRecord(rig.number(PT::kMode), false)->shortName) == "Mode");
    // The analyser is set up exactly once while the rig is built.
    BOOST_TEST(rig.core->analyserSetUps == 1);
}

BOOST_AUTO_TEST_CASE(published_numbers_follow_a_stable_sort_of_the_publish_order) {
    Rig rig;
    PX_ParaMan& m = *rig.manager;
    // The circuit's "Output" (order 0), then Gain, Mode and NoCell (order 0, table order), then Mix
    // (order 3500).
    const int32_t expected[] = {0, rig.number(PT::kGain), rig.number(PT::kMode), rig.number(PT::kNoCell),
                                rig.number(PT::kMix)};
    // Only five parameters are published; an unpublished row keeps publishedIndex -1.
    BOOST_TEST(m.getNumPublished() == 5);
    for (int32_t p = 0; p < 5; ++p) {
        BOOST_TEST(m.getInternalNumber(p) == expected[p]);
        BOOST_TEST(m.getParameterRecord(expected[p], false)->publishedIndex == p);
        // Looking a record up with true treats the number as a published index, so it must give
        // the same record as the internal number.
        BOOST_TEST(m.getParameterRecord(p, true) == m.getParameterRecord(expected[p], false));
    }
    BOOST_TEST(m.getParameterRecord(rig.number(PT::kAngle), false)->publishedIndex == -1);
    BOOST_TEST(m.getInternalNumber(5) == -1);
    // Published index 5 is one past the end: getInternalNumber gives -1 and the record lookup
    // gives nullptr.
    BOOST_TEST(m.getParameterRecord(5, true) == nullptr);
}

BOOST_AUTO_TEST_CASE(defaults_are_set_and_the_values_reach_the_cells) {
    Rig rig;
    PX_ParaMan& m = *rig.manager;
    BOOST_TEST(m.getValue(rig.number(PT::kMix), false) == 0.5f);
    BOOST_TEST(rig.tape->cellFloat(PT::kMix) == 0.5f);
    BOOST_TEST(m.getValue(rig.number(PT::kAngle), false) == 350.0f);
    BOOST_TEST(m.getValue(ownNumber(rig, PX_ParaMan::kSBase), false) == 4.0f);
    // The SBase default of 4 is also copied into the process description as swingBase.
    BOOST_TEST(rig.core->getProcessDescription()->swingBase == 4);
    BOOST_TEST(m.getValue(ownNumber(rig, PX_ParaMan::kRev), false) == 4596.0f);
    // PFile is a text parameter, so its value is read through the raw value pointer.
    BOOST_TEST(std::string(static_cast<char*>(m.getValuePointer(ownNumber(rig, PX_ParaMan::kPFile)))) ==
               "initialize.pxt");
}

//--- smoothing -----------------------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(smoothing_moves_in_fifty_equal_steps_one_per_block) {
    Rig rig;
    PX_ParaMan& m = *rig.manager;
    const int32_t gain = rig.number(PT::kGain);
    // One block first, so the following write is queued as a ramp and not stored at once.
    rig.block();
    m.setParam(gain, 100.0f, 44100.0f, false);
    // getValue reports the target right away while the cell still holds the old value, 0.
    BOOST_TEST(m.getValue(gain, false) == 100.0f); // the target at once
    BOOST_TEST(rig.tape->cellFloat(PT::kGain) == 0.0f);
    for (int32_t b = 1; b <= 50; ++b) {
        rig.block();
        // The ramp moves (100 - 0) / 50 = 2 per block, so after block b the cell holds 2·b.
        BOOST_TEST(rig.tape->cellFloat(PT::kGain) == 2.0f * b, boost::test_tools::tolerance(1e-4f));
    }
    // The last step lands on the target itself, not on an accumulated sum that could miss it by
    // rounding.
    BOOST_TEST(rig.tape->cellFloat(PT::kGain) == 100.0f); // exactly, at block 50
    rig.block(3);
    BOOST_TEST(rig.tape->cellFloat(PT::kGain) == 100.0f);
    // Once a ramp ends its slot leaves the queue, and further blocks leave the value alone.
    BOOST_TEST(m.getStore()->queueLength == 0);
}

BOOST_AUTO_TEST_CASE(wrap_around_takes_the_shorter_way) {
    Rig rig;
    const int32_t angle = rig.number(PT::kAngle);
    rig.block();
    // 350 is Angle's default, written to the cell at start-up.
    BOOST_TEST(rig.tape->cellFloat(PT::kAngle) == 350.0f);
    rig.manager->setParam(angle, 10.0f, 44100.0f, false);
    rig.block();
    // From 350 to 10 the short way is +20 through 360, so each of the 50 steps adds 0.4 and the
    // first block gives 350.4.
    BOOST_TEST(rig.tape->cellFloat(PT::kAngle) == 350.4f, boost::test_tools::tolerance(1e-4f));
    for (int32_t b = 2; b < 50; ++b) {
        rig.block();
        const float v = rig.tape->cellFloat(PT::kAngle);
        // Every intermediate value stays in 350..360 or 0..10; a value in between would mean the
        // ramp went the long way round.
        BOOST_TEST((v >= 350.0f || v <= 10.0f)); // never through the long way round
    }
    rig.block();
    // After the 50th block the cell holds exactly 10.
    BOOST_TEST(rig.tape->cellFloat(PT::kAngle) == 10.0f);
}

BOOST_AUTO_TEST_CASE(a_new_target_while_moving_restarts_from_the_current_value) {
    Rig rig;
    PX_ParaMan& m = *rig.manager;
    const int32_t gain = rig.number(PT::kGain);
    rig.block();
    m.setParam(gain, 100.0f, 44100.0f, false);
    rig.block(10);
    // After 10 of the 50 steps of 2 the cell holds 20.
    BOOST_TEST(rig.tape->cellFloat(PT::kGain) == 20.0f, boost::test_tools::tolerance(1e-4f));
    m.setParam(gain, 70.0f, 44100.0f, false);
    // The second identical target must neither add a slot nor restart the ramp.
    m.setParam(gain, 70.0f, 44100.0f, false); // the same target again changes nothing
    rig.block();
    // The ramp reuses its slot, so only one entry is queued.
    BOOST_TEST(m.getStore()->queueLength == 1);
    // The new ramp starts from 20: (70 - 20) / 50 = 1 per block, so one block gives 21.
    BOOST_TEST(rig.tape->cellFloat(PT::kGain) == 21.0f, boost::test_tools::tolerance(1e-4f));
    rig.block(49);
    // 49 more blocks finish the 50 steps at exactly 70.
    BOOST_TEST(rig.tape->cellFloat(PT::kGain) == 70.0f);
}

BOOST_AUTO_TEST_CASE(setting_the_current_value_marks_dirty_and_stores_at_once) {
    Rig rig;
    PX_ParaMan& m = *rig.manager;
    const int32_t mix = rig.number(PT::kMix); // not smoothed: stored at once anyway
    const int32_t gain = rig.number(PT::kGain);
    rig.block();
    // Gain is already 0, so writing 0 queues nothing and only sets the dirty flag.
    m.setParam(gain, 0.0f, 44100.0f, false);
    BOOST_TEST(m.getStore()->dirty == 1);
    rig.block();
    BOOST_TEST(m.getStore()->queueLength == 0);
    // The next block clears the dirty flag and finds an empty queue.
    BOOST_TEST(m.getStore()->dirty == 0);
    // Mix is written to its cell at once, as it is not smoothed.
    m.setParam(mix, 0.75f, 44100.0f, false);
    BOOST_TEST(rig.tape->cellFloat(PT::kMix) == 0.75f);
}

BOOST_AUTO_TEST_CASE(an_immediate_write_ends_a_running_ramp) {
    PX_Test::LogCapture log;
    Rig rig;
    PX_ParaMan& m = *rig.manager;
    const int32_t gain = rig.number(PT::kGain);
    rig.block();
    m.setParam(gain, 100.0f, 44100.0f, false);
    // 5 blocks into a ramp towards 100 before the immediate write.
    rig.block(5);
    m.setParam(gain, 40.0f, 44100.0f, true);
    // The immediate write finds Gain's ramp still queued and says so in the log.
    BOOST_TEST(log.contains("already queued in slot"));
    // The cell takes 40 at once, and the next block must not move it on from there.
    BOOST_TEST(rig.tape->cellFloat(PT::kGain) == 40.0f);
    rig.block();
    BOOST_TEST(rig.tape->cellFloat(PT::kGain) == 40.0f);
    // The immediate write also removes the ramp from the queue.
    BOOST_TEST(m.getStore()->queueLength == 0);
}

BOOST_AUTO_TEST_CASE(writes_are_immediate_after_a_restore_until_the_next_block) {
    Rig rig;
    PX_ParaMan& m = *rig.manager;
    const int32_t gain = rig.number(PT::kGain);
    rig.block();
    // A state read switches writes to immediate until the next block runs.
    m.readStateInfo("", 0, 1);
    m.setParam(gain, 60.0f, 44100.0f, false);
    // 60 is in the cell at once, with no ramp.
    BOOST_TEST(rig.tape->cellFloat(PT::kGain) == 60.0f);
    rig.block();
    m.setParam(gain, 0.0f, 44100.0f, false);
    rig.block();
    // After the block, writes ramp again: from 60 towards 0 in 50 steps of 1.2, so one block gives
    // 58.8.
    BOOST_TEST(rig.tape->cellFloat(PT::kGain) == 58.8f, boost::test_tools::tolerance(1e-4f));
}

// Several writers and the block function at once: every target handed over is taken, and the last
// one written is where every ramp ends.
BOOST_AUTO_TEST_CASE(writers_and_the_block_function_hand_over_without_a_lock) {
    Rig rig;
    PX_ParaMan& m = *rig.manager;
    const int32_t gain = rig.number(PT::kGain);
    const int32_t angle = rig.number(PT::kAngle);
    std::atomic<bool> stop{false};
    // The audio thread runs blocks without pause while the writers hand over targets.
    std::thread audio([&] {
        while (!stop.load()) rig.block();
    });
    std::vector<std::thread> writers;
    for (int32_t w = 0; w < 3; ++w)
        writers.emplace_back([&, w] {
            for (int32_t i = 0; i < 5000; ++i) {
                // Gain targets run over 0..100 and every 13th write is immediate, so immediate
                // writes and ramps are mixed.
                m.setParam(gain, static_cast<float>((i * 7 + w) % 101), 44100.0f, (i % 13) == 0);
                // Angle targets run over 0..359, so wrap-around ramps are mixed in as well.
                m.setParam(angle, static_cast<float>((i * 11 + w) % 360), 44100.0f, false);
            }
        });
    for (std::thread& t : writers) t.join();
    // These final targets are written after the writers are joined, so they are the last ones
    // every ramp must end at.
    m.setParam(gain, 33.0f, 44100.0f, false);
    m.setParam(angle, 123.0f, 44100.0f, false);
    stop.store(true);
    audio.join();
    // At least the 50 steps a ramp needs, with the audio thread stopped, so each ramp completes.
    rig.block(51);
    BOOST_TEST(rig.tape->cellFloat(PT::kGain) == 33.0f);
    BOOST_TEST(rig.tape->cellFloat(PT::kAngle) == 123.0f);
    // getValue reports the last target written, not an intermediate one.
    BOOST_TEST(m.getValue(gain, false) == 33.0f);
}

//--- checks and notifications of setParam ----------------------------------------------------------

BOOST_AUTO_TEST_CASE(set_param_refuses_bad_numbers_meters_and_complex_parameters) {
    PX_Test::LogCapture log;
    Rig rig;
    PX_ParaMan& m = *rig.manager;
    // -1 and the table count are the first numbers outside the table, and both are refused with a
    // log line.
    m.setParam(-1, 1.0f, 44100.0f, true);
    BOOST_TEST(log.contains("Can't set Parmeter with ID -1"));
    m.setParam(m.getTableCount(), 1.0f, 44100.0f, true);
    BOOST_TEST(log.contains("Can't set Parmeter with ID " + std::to_string(m.getTableCount())));
    *static_cast<float*>(rig.tape->getValueCell(PT::kLevel)) = 0.25f;
    m.setParam(rig.number(PT::kLevel), 0.75f, 44100.0f, true);
    BOOST_TEST(
        log.contains("PX_ParaMan::setParam k_meter " + std::to_string(rig.number(PT::kLevel)) + " Level"));
    // The meter keeps the value its module wrote; setParam only logs.
    BOOST_TEST(m.getValue(rig.number(PT::kLevel), false) == 0.25f);
    std::memcpy(rig.tape->getValueCell(PT::kName), "abc", 4);
    // A complex parameter such as Name cannot be set through the float path; its text stays
    // intact.
    m.setParam(rig.number(PT::kName), 1.0f, 44100.0f, true);
    BOOST_TEST(std::string(static_cast<char*>(rig.tape->getValueCell(PT::kName))) == "abc");
    // A NaN write is dropped and Mix keeps its default.
    m.setParam(rig.number(PT::kMix), NAN, 44100.0f, true);
    BOOST_TEST(rig.tape->cellFloat(PT::kMix) == 0.5f);
}

BOOST_AUTO_TEST_CASE(values_are_clamped_and_integers_rounded) {
    PX_Test::LogCapture log;
    Rig rig;
    PX_ParaMan& m = *rig.manager;
    const int32_t mode = rig.number(PT::kMode);
    struct Case {
        float written, stored;
    };
    // Integers round half upward: 2.6→3, 2.5→3, -2.5→-2, -2.6→-3, and the cell holds the same
    // integer.
    for (const Case& c : {Case{2.6f, 3.0f}, Case{2.5f, 3.0f}, Case{-2.5f, -2.0f}, Case{-2.6f, -3.0f}}) {
        m.setParam(mode, c.written, 44100.0f, false);
        BOOST_TEST(m.getValue(mode, false) == c.stored);
        BOOST_TEST(rig.tape->cellInt(PT::kMode) == static_cast<int32_t>(c.stored));
    }
    // Mode's range is -5..10: 11 is logged and stored as 10.
    m.setParam(mode, 11.0f, 44100.0f, false);
    BOOST_TEST(
        log.contains("value > params_Info[ id ].maxValue id=" + std::to_string(mode) + " value=11.00, Mode"));
    BOOST_TEST(m.getValue(mode, false) == 10.0f);
    // -6 is logged and stored as -5, the minimum.
    m.setParam(mode, -6.0f, 44100.0f, false);
    BOOST_TEST(log.contains("value < params_Info[ id ].minValue Mode -6.00 < -5.00"));
    // Writing Rev never changes it: the manager logs that a preset from another revision was
    // loaded and keeps its own value.
    m.setParam(ownNumber(rig, PX_ParaMan::kRev), 3000.0f, 44100.0f, false);
    BOOST_TEST(log.contains("Preset for rev 3000 loaded into rev 4596, Revision"));
    BOOST_TEST(m.getValue(ownNumber(rig, PX_ParaMan::kRev), false) == 4596.0f);
}

BOOST_AUTO_TEST_CASE(modules_hear_about_changes_without_a_cell_or_when_asked) {
    Rig rig;
    PX_ParaMan& m = *rig.manager;
    rig.tape->changes.clear();
    // A parameter with a value cell is written into the cell, and the module is not called.
    m.setParam(rig.number(PT::kMix), 0.2f, 48000.0f, false); // has a cell: not told
    BOOST_TEST(rig.tape->changes.empty());
    // A parameter without a cell is passed to the module as a change with its index and value, and
    // the manager still records the value.
    m.setParam(rig.number(PT::kNoCell), 7.0f, 48000.0f, false);
    BOOST_REQUIRE(rig.tape->changes.size() == 1u);
    BOOST_TEST(rig.tape->changes[0].index == PT::kNoCell);
    BOOST_TEST(rig.tape->changes[0].value == 7.0f);
    BOOST_TEST(m.getValue(rig.number(PT::kNoCell), false) == 7.0f);
    rig.core->listener->messages.clear();
    // Routing is announced to the listener as message 11, carrying the module index and its
    // parameter block.
    m.setParam(rig.number(PT::kRouting), 2.0f, 48000.0f, false);
    BOOST_REQUIRE(rig.core->listener->messages.size() == 1u);
    BOOST_TEST(rig.core->listener->messages[0].message == 11);
    BOOST_TEST(rig.core->listener->messages[0].argument == rig.tape->getModuleIndex());
    BOOST_TEST(rig.core->listener->messages[0].pointer == rig.tape->getParameterBlock());
}

//--- complex parameters ----------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(complex_writes_copy_checked_data) {
    PX_Test::LogCapture log;
    Rig rig;
    PX_ParaMan& m = *rig.manager;
    const int32_t name = rig.number(PT::kName);
    const int32_t blob = rig.number(PT::kBlob);
    char full[16] = "0123456789abcde";
    // Length 0 means the whole cell size, here 16 bytes.
    m.setParameterValueComplex(name, full, 0); // length 0: the full 16 bytes
    BOOST_TEST(std::memcmp(rig.tape->getValueCell(PT::kName), full, 16) == 0);
    struct Bad {
        int32_t number;
        const void* data;
        int32_t length;
        const char* message;
    };
    // Sixteen bytes with no terminating zero for a 16-byte text cell, which must be refused.
    const char noTerminator[16] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x',
                                   'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    const char big[32] = {};
    for (const Bad& b :
         {Bad{name, nullptr, 4, "PX_ParaMan::setParameterValueComplex with NULL data"},
          Bad{-1, "a", 2, "WTF? PX_ParaMan::setParameterValueComplex Param -1 is NULL"},
          Bad{name, big, 17, "COMPLEX PARAM TOO BIG"}, Bad{name, big, -3, "COMPLEX PARAM TOO BIG"},
          Bad{name, noTerminator, 16,
              "ALERT! PX_AudioMan::setParameterValueComplex text too long for Name (16)"}}) {
        log.clear();
        m.setParameterValueComplex(b.number, b.data, b.length);
        BOOST_TEST(log.contains(b.message), b.message);
        BOOST_TEST(std::memcmp(rig.tape->getValueCell(PT::kName), full, 16) == 0);
    }
    // Mix is not complex, so the complex setter leaves it alone.
    m.setParameterValueComplex(rig.number(PT::kMix), "ab", 3); // not complex: nothing
    BOOST_TEST(rig.tape->cellFloat(PT::kMix) == 0.5f);
    rig.tape->changes.clear();
    rig.tape->complexChanges.clear();
    // A blob write goes to the module both as a complex change carrying the bytes and as an
    // ordinary change with value 0.
    m.setParameterValueComplex(blob, "12345678", 8);
    BOOST_REQUIRE(rig.tape->complexChanges.size() == 1u);
    BOOST_TEST(rig.tape->complexChanges[0].data == "12345678");
    BOOST_REQUIRE(rig.tape->changes.size() == 1u);
    BOOST_TEST(rig.tape->changes[0].value == 0.0f);
}

//--- meters, locks, lookups -----------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(meter_poll_reports_changes_every_2048_samples) {
    Rig rig;
    PX_ParaMan& m = *rig.manager;
    PT::MeterLog meters;
    m.setMeterListener(&meters);
    const int32_t level = rig.number(PT::kLevel);
    *static_cast<float*>(rig.tape->getValueCell(PT::kLevel)) = 0.5f;
    // 2000 samples are below the 2048 threshold, so nothing is polled yet.
    m.pollMeters(2000);
    BOOST_TEST(meters.changes.empty());
    // 2000 + 100 = 2100 passes 2048 once; the 52 left over count towards the next poll.
    m.pollMeters(100); // 2100: one poll, 52 left
    auto reported = [&](int32_t number) {
        int32_t n = 0;
        for (const auto& c : meters.changes) n += c.number == number;
        return n;
    };
    BOOST_TEST(reported(level) == 1);
    meters.changes.clear();
    // 52 + 2048 passes the threshold again, but no meter has changed, so nothing is reported.
    m.pollMeters(2048);
    BOOST_TEST(meters.changes.empty()); // nothing changed
    *static_cast<float*>(rig.tape->getValueCell(PT::kLevel)) = 0.25f;
    m.setCpuLoad(12.5f);
    // 52 + 1990 = 2042 is still short of 2048.
    m.pollMeters(1990);
    BOOST_TEST(meters.changes.empty());
    // 2042 + 10 = 2052 triggers the poll, which reports the new level and the new CPU load, and
    // nothing else.
    m.pollMeters(10);
    BOOST_TEST(reported(level) == 1);
    BOOST_TEST(reported(ownNumber(rig, PX_ParaMan::kCPU)) == 1);
    BOOST_TEST(meters.changes.size() == 2u);
}

BOOST_AUTO_TEST_CASE(lock_messages_set_and_clear_the_lock_flag) {
    PX_Test::LogCapture log;
    Rig rig;
    PX_ParaMan& m = *rig.manager;
    const int32_t gain = rig.number(PT::kGain);
    // The argument is the parameter number as decimal text.
    m.receiveInterComMessage("lock Parameter", std::to_string(gain).c_str());
    BOOST_TEST((m.getParameterRecord(gain, false)->flags & PX_ParamFlag::Locked) != 0u);
    BOOST_TEST(log.contains("locked Gain"));
    m.receiveInterComMessage("unlock Parameter", std::to_string(gain).c_str());
    BOOST_TEST((m.getParameterRecord(gain, false)->flags & PX_ParamFlag::Locked) == 0u);
    BOOST_TEST(log.contains("unlocked Gain"));
    // A number past the table is logged as not lockable.
    m.receiveInterComMessage("lock Parameter", "99999");
    BOOST_TEST(log.contains("can't lock Parameter 99999"));
    log.clear();
    // A negative number and an unknown message are both ignored without a log line.
    m.receiveInterComMessage("lock Parameter", "-4");
    m.receiveInterComMessage("other", "3");
    BOOST_TEST(log.pieces().empty());
}

BOOST_AUTO_TEST_CASE(lookups_by_name_wrap_round_from_the_previous_hit) {
    Rig rig;
    PX_ParaMan& m = *rig.manager;
    const int32_t tapeModule = rig.tape->getModuleIndex();
    BOOST_TEST(m.findModule("Tape") == tapeModule);
    BOOST_TEST(m.findModule("Sources") == rig.core->sources->getModuleIndex());
    // The search goes on from the last module found and wraps round to the start, so Core is still
    // found after Sources.
    BOOST_TEST(m.findModule("Core") == m.getModuleIndex()); // searched from the previous hit, wrapping
    BOOST_TEST(m.findModule("Nothing") == -1);
    // Current and Selected find no module in this rig.
    BOOST_TEST(m.findModule("Current") == -1);
    BOOST_TEST(m.findModule("Selected") == -1);
    BOOST_TEST(m.findParameterInModule(tapeModule, "Select B") == rig.number(PT::kSelectB));
    BOOST_TEST(m.findParameterInModule(tapeModule, "Gain") == rig.number(PT::kGain));
    BOOST_TEST(m.findParameterInModule(tapeModule, "Nope") == -1);
    // A negative module index finds nothing.
    BOOST_TEST(m.findParameterInModule(-7, "Gain") == -1);
    // Out-of-range numbers read as 0, both as internal numbers and as published indices.
    BOOST_TEST(m.getValue(-3, false) == 0.0f);
    BOOST_TEST(m.getValue(m.getNumPublished(), true) == 0.0f);
}

//--- binary state ------------------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(binary_state_round_trips_with_its_size_formula) {
    Rig rig;
    PX_ParaMan& m = *rig.manager;
    rig.block();
    m.setParam(rig.number(PT::kMix), 0.125f, 44100.0f, false);
    m.setParam(rig.number(PT::kMode), 7.0f, 44100.0f, false);
    // Gain is written at once, so the saved state holds 64 with no ramp pending.
    m.setParam(rig.number(PT::kGain), 64.0f, 44100.0f, true);
    // Local and Hidden are excluded from the saved records, as the checks below show.
    m.setParam(rig.number(PT::kLocal), 1.0f, 44100.0f, false);
    m.setParam(rig.number(PT::kHidden), 0.75f, 44100.0f, false);
    m.setParameterValueComplex(rig.number(PT::kBlob), "ABCDEFGH", 8);
    int32_t size = 0;
    const unsigned char* state = static_cast<const unsigned char*>(m.getBinaryState(&size));
    BOOST_REQUIRE(state);
    // Walk the records: the version first, no meters, no 0x100 / 0x400 / 0x8000 parameters.
    int32_t offset = 0;
    std::vector<int32_t> numbers;
    for (;;) {
        uint16_t header[2];
        // Each record starts with two 16-bit words: payload length, then parameter number; a
        // length of 0 ends the list.
        std::memcpy(header, state + offset, 4);
        if (header[0] == 0) break;
        numbers.push_back(header[1]);
        // Payloads are padded to 4 bytes: a 9-byte payload takes 4 + 12 = 16 bytes.
        offset += 4 + ((header[0] + 3) & ~3);
    }
    // offset is a multiple of 4, so (offset | 3) + 17 is offset + 20: the terminator and what
    // follows it.
    BOOST_TEST(size == ((offset | 3) + 17));
    BOOST_REQUIRE(!numbers.empty());
    // The first record carries number 0xFFFF, the version.
    BOOST_TEST(numbers[0] == 0xFFFF);
    // Local, Hidden, the Level meter and the fixed SelMod and ChLay must have no record.
    for (int32_t n : {rig.number(PT::kLocal), rig.number(PT::kHidden), rig.number(PT::kLevel),
                      ownNumber(rig, PX_ParaMan::kSelMod), ownNumber(rig, PX_ParaMan::kChLay)})
        BOOST_TEST(std::count(numbers.begin(), numbers.end(), n) == 0, "record " << n);
    // Each saved parameter appears exactly once, including Name, which was never written.
    for (int32_t n :
         {rig.number(PT::kMix), rig.number(PT::kMode), rig.number(PT::kBlob), rig.number(PT::kName)})
        BOOST_TEST(std::count(numbers.begin(), numbers.end(), n) == 1, "record " << n);
    // The bytes are copied before the values are changed, so the restore works from this snapshot.
    const std::vector<unsigned char> saved(state, state + size);

    m.setParam(rig.number(PT::kMix), 0.9f, 44100.0f, false);
    m.setParam(rig.number(PT::kMode), -1.0f, 44100.0f, false);
    m.setParam(rig.number(PT::kGain), 5.0f, 44100.0f, false);
    m.setParameterValueComplex(rig.number(PT::kBlob), "zzzzzzzz", 8);
    // Mode is locked before the restore so the test can see that a locked parameter keeps its
    // current value.
    m.receiveInterComMessage("lock Parameter", std::to_string(rig.number(PT::kMode)).c_str());
    rig.core->listener->messages.clear();
    m.setBinaryStateSized(saved.data(), static_cast<int32_t>(saved.size()));
    BOOST_TEST(rig.tape->cellFloat(PT::kMix) == 0.125f);
    // The locked Mode keeps -1 and not the saved 7.
    BOOST_TEST(rig.tape->cellInt(PT::kMode) == -1); // locked: kept
    BOOST_TEST(rig.tape->cellFloat(PT::kGain) == 64.0f);
    BOOST_TEST(std::memcmp(rig.tape->getValueCell(PT::kBlob), "ABCDEFGH", 8) == 0);
    const auto& messages = rig.core->listener->messages;
    // The restore is bracketed by listener message 77, first with argument 0 and last with 4596.
    BOOST_REQUIRE(messages.size() >= 2u);
    BOOST_TEST(messages.front().message == 77);
    BOOST_TEST(messages.front().argument == 0);
    BOOST_TEST(messages.back().message == 77);
    BOOST_TEST(messages.back().argument == 4596);
    rig.block();
    // The restored Gain is not turned into a ramp by the next block.
    BOOST_TEST(rig.tape->cellFloat(PT::kGain) == 64.0f);
}

BOOST_AUTO_TEST_CASE(binary_state_refuses_malformed_records) {
    Rig rig;
    PX_ParaMan& m = *rig.manager;
    const uint16_t mix = static_cast<uint16_t>(rig.number(PT::kMix));
    const uint16_t blob = static_cast<uint16_t>(rig.number(PT::kBlob));
    // Builds little-endian records from 16-bit words and appends raw payload bytes.
    auto bytes = [](std::initializer_list<uint16_t> words, std::vector<unsigned char> tail = {}) {
        std::vector<unsigned char> out;
        for (uint16_t w : words) {
            out.push_back(static_cast<unsigned char>(w));
            out.push_back(static_cast<unsigned char>(w >> 8));
        }
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    };
    const float quarter = 0.25f;
    std::vector<unsigned char> quarterBytes(4);
    std::memcpy(quarterBytes.data(), &quarter, 4);
    struct Case {
        const char* what;
        std::vector<unsigned char> data;
        const char* message;
        float mix; // what the records leave in "Mix"
    };
    const Case cases[] = {
        {"record past the end", bytes({4, mix}, {0, 0}), "records run past 6 bytes", 0.5f},
        {"no terminator", bytes({4, mix}, quarterBytes), "records run past 8 bytes", 0.25f},
        {"unknown parameter", bytes({4, 60000}, quarterBytes), "no parameter 60000", 0.5f},
        {"short scalar", bytes({2, mix, 0, 0}), "record of 2 bytes for Mix", 0.5f},
        {"short complex", bytes({2, blob}, {'Q', 0, 0, 0}), nullptr, 0.5f},
        {"too big complex", bytes({12, blob}, std::vector<unsigned char>(12, 'Q')), "COMPLEX PARAM TOO BIG",
         0.5f},
    };
    for (const Case& c : cases) {
        PX_Test::LogCapture log;
        std::vector<unsigned char> data = c.data;
        m.setBinaryStateSized(data.data(), static_cast<int32_t>(data.size()));
        if (c.message) BOOST_TEST(log.contains(c.message), c.what);
        BOOST_TEST(rig.tape->cellFloat(PT::kMix) == c.mix, c.what);
        // Mix is put back to 0.5 at once, so each case starts from the same value.
        m.setParam(mix, 0.5f, 44100.0f, true);
    }
    // The only Q left in the blob is from the short record, as the 12-byte one was refused.
    BOOST_TEST(static_cast<char*>(rig.tape->getValueCell(PT::kBlob))[0] ==
               'Q'); // the short record's byte only
    // A null state is accepted without a crash.
    m.setBinaryState(nullptr);
}

//--- own parameters --------------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(levels_code_each_channel_in_a_nibble) {
    Rig rig;
    PX_ParaMan& m = *rig.manager;
    // Input and output rows hold edge values: tiny, negative, above 1, NaN and 1 itself.
    const float in[] = {0.5f, 0.0005f, -1.0f, 2.0f, NAN, 1.0f};
    const float out[] = {2.0f, 0.5f, 0.0005f, -1.0f, 0.0f, 0.999f};
    const unsigned char expected[] = {0x8F, 0x18, 0x01, 0xF0, 0x01, 0xFE};
    for (int c = 0; c < 6; ++c) {
        rig.core->meters[0][c] = in[c];
        rig.core->meters[2][c] = out[c];
    }
    // getParameterData takes numbers relative to the manager's first parameter, not table numbers.
    auto own = [&](PX_ParaMan::Fixed which) { return m.fixedNumber(which) - m.getFirstParameterIndex(); };
    const auto* levels = static_cast<const unsigned char*>(m.getParameterData(own(PX_ParaMan::kLevels)));
    BOOST_REQUIRE(levels);
    for (int c = 0; c < 6; ++c) BOOST_TEST(levels[c] == expected[c], "channel " << c);
    PX_Test::LogCapture log;
    // MidiC has no data to read here, so it returns nullptr and logs.
    BOOST_TEST(m.getParameterData(own(PX_ParaMan::kMidiC)) == nullptr);
    BOOST_TEST(log.contains("PX_ParaMan::getParameterData ( int id ) wrong id!!!|n"));
}

BOOST_AUTO_TEST_CASE(complex_update_poll_returns_each_scheduled_parameter_once) {
    PX_Test::LogCapture log;
    Rig rig;
    PX_ParaMan& m = *rig.manager;
    const int32_t poll = m.fixedNumber(PX_ParaMan::kUpdCplx) - m.getFirstParameterIndex();
    // The duplicate 57 is dropped, so 57 is queued once, followed by 9.
    m.scheduleComplexParamNotification(57);
    m.scheduleComplexParamNotification(57);
    m.scheduleComplexParamNotification(9);
    BOOST_TEST(log.contains("PX_ParaMan::scheduleComplexParamNotification( 57 )"));
    // Each read of the UpdCplx data takes the oldest scheduled number out of the queue.
    BOOST_TEST(*static_cast<int32_t*>(m.getParameterData(poll)) == 57);
    BOOST_TEST(log.contains("PX_ParaMan::getParameterData complexParamUpdateResult 57"));
    BOOST_TEST(*static_cast<int32_t*>(m.getParameterData(poll)) == 9);
    // An empty queue reads as 0.
    BOOST_TEST(*static_cast<int32_t*>(m.getParameterData(poll)) == 0);
}

BOOST_AUTO_TEST_CASE(channel_layout_defaults_to_stereo_under_live) {
    // A host named exactly "Live" gets channel layout 2, and it is copied to the process
    // description.
    Rig live(0, 0, 0, "Live");
    BOOST_TEST(live.manager->getValue(live.manager->fixedNumber(PX_ParaMan::kChLay), false) == 2.0f);
    BOOST_TEST(live.core->getProcessDescription()->channelLayout == 2);
    Rig other(0, 0, 0, "Live 11");
    // "Live 11" does not match, so the layout stays 0.
    BOOST_TEST(other.manager->getValue(other.manager->fixedNumber(PX_ParaMan::kChLay), false) == 0.0f);
}

BOOST_AUTO_TEST_CASE(own_value_texts) {
    Rig rig;
    PX_ParaMan& m = *rig.manager;
    const char* const* texts = nullptr;
    // SBase has 24 texts, with entry 4 being "1/4".
    BOOST_TEST(m.getValueTexts(m.fixedNumber(PX_ParaMan::kSBase), &texts) == 24);
    BOOST_TEST(std::string(texts[4]) == "1/4");
    BOOST_TEST(m.getValueTexts(m.fixedNumber(PX_ParaMan::kChLay), &texts) == 8);
    BOOST_TEST(std::string(texts[7]) == "stereo-surround");
    BOOST_TEST(m.getValueTexts(m.fixedNumber(PX_ParaMan::kMidiT), &texts) == 4);
    BOOST_TEST(std::string(texts[3]) == "Continuous14bit");
    // PAGE and LED report no value texts.
    BOOST_TEST(m.getValueTexts(m.fixedNumber(PX_ParaMan::kPAGE), &texts) == 0);
    BOOST_TEST(m.getValueTexts(m.fixedNumber(PX_ParaMan::kLED), &texts) == 0);
    // A module parameter returns the list its module provides.
    BOOST_TEST(m.getValueTexts(rig.number(PT::kMode), &texts) == 16); // the module's own list
    BOOST_TEST(std::string(texts[0]) == "m-5");
    // "none", the main circuit's four controller sources, the six of the source module.
    BOOST_TEST(m.getNumModSources() == 11);
    // Selector parameters list every modulation source, 11 here, so entry 0 is "none" and each
    // module's sources follow at its first index.
    BOOST_TEST(m.getValueTexts(rig.number(PT::kSelectA), &texts) == 11);
    BOOST_TEST(std::string(texts[0]) == "none");
    BOOST_TEST(std::string(texts[rig.core->sources->getFirstModSource() + 5]) == "Sources 5");
}

BOOST_AUTO_TEST_CASE(source_usage_counts_selections_of_enabled_modules) {
    Rig rig;
    PX_ParaMan& m = *rig.manager;
    const int32_t a = rig.number(PT::kSelectA);
    const int32_t b = rig.number(PT::kSelectB);
    // The selector's maximum is the last source index, 11 - 1 = 10.
    BOOST_TEST(m.getParameterRecord(a, false)->maxValue == 10.0f);
    auto bit5 = [&] {
        const float usage = rig.core->getProcessDescription()->modulationUsage[0];
        // The usage word is a float read as its raw bits; the bit taken here follows whether
        // source 5 is selected anywhere.
        return (std::bit_cast<uint32_t>(usage) >> 4) & 1u;
    };
    BOOST_TEST(rig.core->getProcessDescription()->modulationUsage[0] == 1.0f);
    m.setParam(a, 5.0f, 44100.0f, false);
    m.setParam(b, 5.0f, 44100.0f, false);
    // Two selectors pick source 5, so its count is 2.
    BOOST_TEST(m.getModSourceUseCount(5) == 2);
    BOOST_TEST(bit5() == 1u);
    m.setParam(a, 2.0f, 44100.0f, false);
    // Moving A to source 2 leaves one use, and the bit stays set.
    BOOST_TEST(m.getModSourceUseCount(5) == 1);
    BOOST_TEST(bit5() == 1u);
    m.setParam(b, 0.0f, 44100.0f, false);
    BOOST_TEST(m.getModSourceUseCount(5) == 0);
    // No selector uses source 5 any more, so its bit clears.
    BOOST_TEST(bit5() == 0u);
    m.markModSourceUsed(30);
    m.recountModSourceUse(false);
    // A source marked as used directly reports 255 after a recount.
    BOOST_TEST(m.getModSourceUseCount(30) == 255);
    BOOST_TEST((std::bit_cast<uint32_t>(rig.core->getProcessDescription()->modulationUsage[1]) & 0x7FFFFFu) ==
               (1u << 6));
}

BOOST_AUTO_TEST_CASE(midi_learn_commands_and_the_file_name_reach_the_core) {
    Rig rig;
    PX_ParaMan& m = *rig.manager;
    const int32_t command = m.fixedNumber(PX_ParaMan::kMidiC);
    struct Case {
        int32_t argument, command;
        const char* call;
    };
    for (const Case& c : {Case{12, 0, "remove 12"}, Case{13, 1, "learn 13"}, Case{14, 3, "add 14"},
                          Case{0, 4, "clear"}, Case{15, 2, nullptr}}) {
        rig.core->midiCalls.clear();
        const int32_t words[2] = {c.argument, c.command};
        // The command is two 32-bit words: the argument, then the command code.
        m.setParameterValueComplex(command, words, 8);
        if (c.call) {
            BOOST_REQUIRE(rig.core->midiCalls.size() == 1u);
            BOOST_TEST(rig.core->midiCalls[0] == c.call);
        } else {
            BOOST_TEST(rig.core->midiCalls.empty());
        }
    }
    std::vector<int32_t> calls;
    rig.core->setHostCallback(
        [](int32_t code, int32_t value, void* data) {
            static_cast<std::vector<int32_t>*>(data)->push_back(code * 100 + value);
        },
        &calls);
    // Setting PFile calls the host callback once with code 2 and value 0, encoded here as 200.
    m.setParameterValueComplex(m.fixedNumber(PX_ParaMan::kPFile), "Init.fxp", 9);
    BOOST_TEST(calls == std::vector<int32_t>{200});
    // Resetting the patch file name puts the default back.
    m.resetPatchFileName();
    BOOST_TEST(std::string(static_cast<char*>(m.getValuePointer(m.fixedNumber(PX_ParaMan::kPFile)))) ==
               "initialize.pxt");
}

BOOST_AUTO_TEST_CASE(meta_texts_grow_and_keep_the_first_author) {
    Rig rig;
    PX_ParaMan& m = *rig.manager;
    const int32_t author = m.fixedNumber(PX_ParaMan::kMetaA);
    BOOST_TEST(m.getMetaTextCapacity(PX_ParaMan::kAuthor) == 128);
    BOOST_TEST(m.getMetaTextCapacity(PX_ParaMan::kCharacter) == 512);
    // Sizes only grow: author goes to 1000, usage keeps 512 against the 10 asked for, character
    // goes to 700.
    m.setMetaTextSizes(1000, 10, 10, 10, 10, 700);
    BOOST_TEST(m.getMetaTextCapacity(PX_ParaMan::kAuthor) == 1000);
    BOOST_TEST(m.getMetaTextCapacity(PX_ParaMan::kUsage) == 512);
    BOOST_TEST(m.getMetaTextCapacity(PX_ParaMan::kCharacter) == 700);
    // After the buffer grows, the author cell points at the new meta text buffer.
    BOOST_TEST(m.getValuePointer(author) == m.getMetaText(PX_ParaMan::kAuthor)); // the cell follows
    auto text = [&](PX_ParaMan::Fixed which) {
        return std::string(static_cast<const char*>(m.getValuePointer(m.fixedNumber(which))));
    };
    m.setParameterValueComplex(author, "Ann", 4);
    // The first author noted is kept in MidiA; MidiP stays empty as long as the author does not
    // change.
    m.notePresetAuthor();
    BOOST_TEST(text(PX_ParaMan::kMidiA) == "Ann");
    BOOST_TEST(text(PX_ParaMan::kMidiP) == "");
    m.setParameterValueComplex(author, "Bob", 4);
    // Another author keeps Ann in MidiA and puts the current patch file name into MidiP.
    m.notePresetAuthor();
    BOOST_TEST(text(PX_ParaMan::kMidiA) == "Ann");
    BOOST_TEST(text(PX_ParaMan::kMidiP) == "initialize.pxt");
}

BOOST_AUTO_TEST_CASE(patch_versions_are_broadcast_unless_quiet) {
    Rig rig;
    PX_ParaMan& m = *rig.manager;
    auto& messages = rig.core->listener->messages;
    messages.clear();
    // A changed version is sent as listener message 85 and stored in the process description.
    m.setPatchVersion(3000, false);
    BOOST_REQUIRE(messages.size() == 1u);
    BOOST_TEST(messages[0].message == 85);
    BOOST_TEST(messages[0].argument == 3000);
    BOOST_TEST(rig.core->getProcessDescription()->version == 3000);
    m.setPatchVersion(3000, false); // unchanged: no message
    // A version that arrives as message 85 is taken without being sent again.
    m.receive(rig.core->listener, 85, 4000, nullptr);
    BOOST_TEST(messages.size() == 1u);
    BOOST_TEST(m.getPatchVersion() == 4000);
}

BOOST_AUTO_TEST_CASE(xy_axes_move_their_meta_targets) {
    Rig rig(2, 1);
    PX_ParaMan& m = *rig.manager;
    // Two XY axes with one target each add (3·1 + 1)·2 = 8 rows ahead of the usual 42.
    BOOST_TEST(m.getOwnParameterCount() == (3 * 1 + 1) * 2 + 42);
    const int32_t base = m.getFirstParameterIndex();
    BOOST_TEST(std::string(m.getParameterRecord(base, false)->shortName) == "X_1");
    BOOST_TEST(std::string(m.getParameterRecord(base + 1, false)->shortName) == "Y_1");
    BOOST_TEST(std::string(m.getParameterRecord(base + 2, false)->longName) == "XY1 TargetX1");
    BOOST_TEST(std::string(m.getParameterRecord(base + 4, false)->longName) == "XY1 Left1");
    BOOST_TEST(std::string(m.getParameterRecord(base + 7, false)->longName) == "XY1 Down1");
    BOOST_TEST(std::string(m.getParameterRecord(base + 8, false)->shortName) == "ModU1");
    const int32_t mix = rig.number(PT::kMix);
    const int32_t axisX = base, targetX = base + 2, rightX = base + 3;
    // The target value is the table number of the parameter it drives.
    m.setParam(targetX, static_cast<float>(mix), 44100.0f, false);
    BOOST_TEST(m.getMetaTarget(0, 0).target == mix);
    // The right range takes the target's maximum, 1, and its earlier value of 50 is clamped to 1.
    BOOST_TEST(m.getParameterRecord(rightX, false)->maxValue == 1.0f); // the target's range
    BOOST_TEST(m.getValue(rightX, false) == 1.0f);                     // 50 clamped into -1 .. 1
    m.setParam(axisX, 30.0f, 44100.0f, false);
    rig.block();
    // The result is 0.5 + 0.30 · 1 = 0.8: Mix's base value plus 30 % of the up range.
    BOOST_TEST(rig.tape->cellFloat(PT::kMix) == 0.8f,
               boost::test_tools::tolerance(1e-6f)); // 30 % of the up range 1
    m.setParam(axisX, 100.0f, 44100.0f, false);
    rig.block();
    // At 100 % the sum 1.5 is clamped into Mix's range, giving 1.
    BOOST_TEST(rig.tape->cellFloat(PT::kMix) == 1.0f);                               // clamped into its range
    m.setParam(targetX, static_cast<float>(rig.number(PT::kMode)), 44100.0f, false); // not a float
    // An integer target such as Mode is refused: the target becomes -1 and Mix returns to 0.5 on
    // the next block.
    BOOST_TEST(m.getMetaTarget(0, 0).target == -1);
    BOOST_TEST(m.getValue(targetX, false) == -1.0f);
    rig.block();
    BOOST_TEST(rig.tape->cellFloat(PT::kMix) == 0.5f);
}

BOOST_AUTO_TEST_CASE(matrix_targets_go_into_the_modulation_records) {
    Rig rig(0, 0, 1);
    PX_ParaMan& m = *rig.manager;
    // One matrix slot adds 5 rows to the 42.
    BOOST_TEST(m.getOwnParameterCount() == 5 + 42);
    const int32_t target = m.getFirstParameterIndex() + 2; // after the two usage meters
    BOOST_TEST(std::string(m.getParameterRecord(target, false)->shortName) == "MMT1");
    PX_ModulationRecord& record = rig.core->getProcessDescription()->modulationRecords[0];
    rig.core->modulationDirty.store(0);
    m.setParam(target, static_cast<float>(rig.number(PT::kGain)), 44100.0f, false);
    // A target whose module has no group is not written into the record.
    BOOST_TEST(record.target == -1); // the tape module belongs to no group
    rig.tape->setGroup(0);
    m.setParam(target, static_cast<float>(rig.number(PT::kGain)), 44100.0f, false);
    BOOST_TEST(record.target == rig.number(PT::kGain));
    // Accepting a target sets modulationDirty so the change is picked up.
    BOOST_TEST(rig.core->modulationDirty.load() == 1);
    // MMD1 is smoothed, but the immediate flag writes depth 40 at once.
    m.setParam(target + 2, 40.0f, 44100.0f, true); // "MMD1" is smoothed: immediate here
    BOOST_TEST(record.depth == 40.0f);
}

BOOST_AUTO_TEST_SUITE_END()
