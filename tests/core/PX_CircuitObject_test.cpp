/*
 * Tests PX_CircuitObject inside a Rig with the given channel count, where run(start, chunks)
 * processes chunks of 16 frames and every modulation row holds 16 floats, four per chunk. The
 * cases cover refused children, the parameters a circuit makes for itself and its switchable
 * children, cross-fading on switching, the controller sources and their smoothing, modulation
 * applied around the children and restored, split mode, the run list, relayed messages, observers
 * and the traced process variant. A circuit keeps one PX_ModuleRecord per child, or per channel
 * group in split mode, in its parameter block. Setting a parameter through the core reaches the
 * circuit's handling of these records.
 */
#include "tests/core/ModuleTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <string>
#include <vector>

using ModuleTest::Rig;
using ModuleTest::StdoutCapture;
using ModuleTest::TestCore;
using ModuleTest::TestModule;

namespace {

constexpr uint32_t kSwitchable = PX_AudioObject::kTypeSwitchable;

// The counter bits of a record's flags hold the cross-fade steps still to go, one per chunk.
uint32_t counterOf(const PX_ModuleRecord& record) {
    return PX_ModuleRecord::counterOf(record.flags);
}

bool near(float a, float b, float tolerance = 1e-5f) {
    return std::fabs(a - b) <= tolerance;
}

// The 8-byte short name may lack a terminator; a null info prints as "(none)".
std::string shortNameOf(const ParameterInfo* info) {
    return info ? std::string(info->shortName, strnlen(info->shortName, 8)) : "(none)";
}

std::string longNameOf(const ParameterInfo* info) {
    return info ? std::string(info->longName) : "(none)";
}

// Row r starts 16 floats per row into the Rig's modulation buffer.
float* row(Rig& rig, int32_t r) {
    return rig.modulation.data() + r * 16;
}

class TestObserver : public PX_Object, public PX_ModuleObserver {
public:
    // Records each module it is shown and the last control index passed. The value it returns
    // decides whether observeAfter is called for that module.
    bool observeBefore(PX_AudioObject* module, int32_t lastControlIndex, PX_ProcessDescription*) override {
        before.push_back(module);
        lastIndex = lastControlIndex;
        return wants;
    }
    void observeAfter(PX_AudioObject* module) override { after.push_back(module); }
    std::vector<PX_AudioObject*> before, after;
    int32_t lastIndex = -1;
    bool wants = true;
};

class TracingCircuit : public PX_CircuitObject {
public:
    using PX_CircuitObject::PX_CircuitObject;
    // Keeps every text the circuit traces, so the order of the "in" and "out" marks can be
    // checked.
    void traceProcess(const char* text) override { traces.push_back(text); }
    std::vector<std::string> traces;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_CircuitObject_suite)

BOOST_AUTO_TEST_CASE(a_child_with_more_channels_is_refused_and_stays_the_callers) {
    Rig rig(2);
    PX_Test::LogCapture log;
    auto* wide = new TestModule(&rig.core, "Wide: Wide", 0, 4);
    // A child needing four channels is refused by a two-channel circuit. The refusal is logged,
    // and the child gets neither parent, host nor record.
    BOOST_TEST(!rig.root->adoptChild(wide));
    BOOST_TEST(
        log.contains("CIRCUIT ERROR: AudioObject Wide: Wide needs more Channels than available! 4 vs 2"));
    BOOST_TEST(wide->parent == nullptr);
    BOOST_TEST(wide->host == nullptr);
    BOOST_TEST(rig.root->getRecordCount() == 0);
    delete wide; // the caller frees what the circuit refused

    auto* fits = new TestModule(&rig.core, "Fits: Fits", 0, 2);
    BOOST_TEST(rig.root->adoptChild(fits));
    rig.build();
    auto* late = new TestModule(&rig.core, "Late: Late", 0, 2);
    // Once build() has laid out the records, adoption is refused and logged.
    BOOST_TEST(!rig.root->adoptChild(late)); // its records are laid out already
    BOOST_TEST(log.contains("added to main: Main Loop Circuit after set-up"));
    delete late;
}

BOOST_AUTO_TEST_CASE(switchable_children_get_active_parameters_named_after_them) {
    Rig rig(2);
    rig.root->addChild(new TestModule(&rig.core, "Plain: Plain"));
    rig.root->addChild(new TestModule(&rig.core, "Marlo: Marlo", kSwitchable));
    rig.root->addChild(new TestModule(&rig.core, "Abcdefghij: Long", kSwitchable));
    // The three base parameters come first, then one "Active" parameter per switchable child.
    // Plain gets none.
    BOOST_TEST(rig.root->getNumParameters(false) == 5);
    BOOST_TEST(longNameOf(rig.root->getParameterInfo(3)) == "Active"); // the template until set-up
    rig.build();
    // A switch's short name is "#" plus the first six characters of the child's short name, so
    // "Abcdefghij" gives "#Abcdef".
    const char* shortNames[] = {"CcOp", "RnDm", "RnDmB", "#Marlo", "#Abcdef"};
    const char* longNames[] = {"Output", "Random", "Randomize", "Active #Marlo", "Active #Abcdef"};
    for (int i = 0; i < 5; ++i) {
        BOOST_TEST(shortNameOf(rig.root->getParameterInfo(i)) == shortNames[i]);
        BOOST_TEST(longNameOf(rig.root->getParameterInfo(i)) == longNames[i]);
    }
    BOOST_TEST(rig.root->getParameterInfo(5) == nullptr);
    const ParameterInfo* output = rig.root->getParameterInfo(0);
    BOOST_TEST(output->maxValue == 200.0f);
    BOOST_TEST(output->defaultValue == 100.0f);
    BOOST_TEST(output->flags == 7u);
    BOOST_TEST(rig.root->getParameterInfo(2)->flags == 0x2480u);
    // An "Active" entry carries the number of the record it switches.
    BOOST_TEST(rig.root->getParameterInfo(3)->ParamID == 1);
    BOOST_TEST(rig.root->getParameterInfo(4)->ParamID == 2);
    // A switch defaults to 1, which means active.
    BOOST_TEST(rig.root->getParameterInfo(4)->defaultValue == 1.0f);
    PX_CircuitParameters* p = rig.root->parameters();
    BOOST_TEST(p->switchCount == 2);
    BOOST_TEST(rig.root->getValueCell(4) == &p->switches[1].value);
    BOOST_TEST(p->switches[1].record == 2);
    BOOST_TEST(rig.root->getValueCell(0) == &p->output);
    const int32_t fixed = (static_cast<int32_t>(sizeof(PX_CircuitParameters)) + 15) & ~15;
    // The fixed part is rounded up to 16, then each switch takes 8 bytes and each of the three
    // records takes its size plus 4.
    BOOST_TEST(rig.root->getParameterBlockSize() ==
               fixed + 2 * 8 + 3 * static_cast<int32_t>(sizeof(PX_ModuleRecord) + 4));
    // Each record starts with kInitialFlags, including Plain's.
    for (int r = 0; r < 3; ++r) BOOST_TEST(p->records[r].flags == PX_ModuleRecord::kInitialFlags);
}

BOOST_AUTO_TEST_CASE(routing_and_sync_trigger_parameters) {
    static const char* const routes[] = {"Serial", "Parallel", "Split"};
    Rig rig(2);
    // The routing parameter "CrcR" goes right after the base parameters, with a maximum of 2 for
    // three choices. It pushes the switch to 4, and the sync trigger "CiTr" follows at 5.
    rig.root->addRoutingParameter(3);
    rig.root->setRoutingNames(routes);
    rig.root->addSyncTriggerParameter();
    rig.root->addChild(new TestModule(&rig.core, "Marlo: Marlo", kSwitchable));
    rig.build();
    BOOST_TEST(rig.root->getNumParameters(false) == 6);
    BOOST_TEST(shortNameOf(rig.root->getParameterInfo(3)) == "CrcR");
    BOOST_TEST(rig.root->getParameterInfo(3)->maxValue == 2.0f);
    BOOST_TEST(shortNameOf(rig.root->getParameterInfo(4)) == "#Marlo");
    BOOST_TEST(shortNameOf(rig.root->getParameterInfo(5)) == "CiTr");
    BOOST_TEST(rig.root->getSyncTriggerIndex() == 5);
    const char* const* names = nullptr;
    // getChoiceList gives the number of names and hands back the same array that was set. A switch
    // has no list and gives 0.
    BOOST_TEST(rig.root->getChoiceList(3, &names) == 3);
    BOOST_TEST(names == routes);
    BOOST_TEST(rig.root->getChoiceList(4, &names) == 0);
    BOOST_TEST(rig.root->getValueCell(5) == &rig.root->parameters()->syncTrigger);

    // Setting routing through the core reports the circuit and the new routing value to the core.
    rig.core.setParameterValue(3, 2.0f, false);
    BOOST_TEST_REQUIRE(rig.core.routingChanges.size() == 1u);
    BOOST_TEST(rig.core.routingChanges[0].circuit == rig.root);
    BOOST_TEST(rig.core.routingChanges[0].routing == 2);

    // The sync trigger lies past the switches: each change of it reports a missing module.
    StdoutCapture standardOutput;
    PX_Test::LogCapture out;
    rig.core.setParameterValue(5, 0.0f, false);
    BOOST_TEST(out.contains("FATAL ERROR: PX_CircuitObject got bypass info for non-existing Module\n"));
    BOOST_TEST(standardOutput.text().empty()); // the log, never the host's standard output
}

BOOST_AUTO_TEST_CASE(removing_the_base_parameters_lets_the_circuit_randomize_its_own) {
    Rig rig(2);
    // Without base parameters, the switch is the only parameter and sits at index 0.
    rig.root->removeBaseParameters();
    rig.root->addChild(new TestModule(&rig.core, "Marlo: Marlo", kSwitchable));
    rig.build();
    BOOST_TEST(rig.root->getNumParameters(false) == 1);
    BOOST_TEST(shortNameOf(rig.root->getParameterInfo(0)) == "#Marlo");
    BOOST_TEST(rig.root->getValueCell(0) == &rig.root->parameters()->switches[0].value);
}

BOOST_AUTO_TEST_CASE(switching_a_child_cross_fades_over_511_chunks) {
    Rig rig(2);
    auto* tape = new TestModule(&rig.core, "Marlo: Marlo", kSwitchable);
    rig.root->addChild(tape);
    rig.build();
    const int32_t active = 3; // internal number of "Active #Marlo"
    PX_ModuleRecord& record = rig.root->parameters()->records[0];
    // Writing the value a switch already holds starts no fade.
    rig.core.setParameterValue(active, 1.0f, false); // the default: nothing changes
    BOOST_TEST(counterOf(record) == 0u);

    // Switching off clears kActive and starts a fade of 511 steps.
    rig.core.setParameterValue(active, 0.0f, false);
    BOOST_TEST(counterOf(record) == 511u);
    BOOST_TEST((record.flags & PX_ModuleRecord::kActive) == 0u);
    // The module writes 1.0 over a silent input, so the work channel shows the gain.
    rig.run(0, 1);
    BOOST_TEST(rig.workChannel(0)[0] == 1.0f);
    // Within the chunk, the gain falls by 1/(511*16) per frame, so frame 15 has 1 - 15/8176.
    BOOST_TEST(near(rig.workChannel(1)[15], 1.0f - 15.0f / (511.0f * 16.0f)));
    BOOST_TEST(counterOf(record) == 510u);
    rig.runChunks(99);
    // One step per chunk: after one chunk plus 99 more, 511 - 100 = 411 remain.
    BOOST_TEST(counterOf(record) == 411u);

    const int32_t resetsBefore = tape->resets;
    // Switching back on mid-fade sets the counter to 511 - 411 = 100 and resets the module once.
    // The gain then climbs from 411/511.
    rig.core.setParameterValue(active, 1.0f, false);
    BOOST_TEST(counterOf(record) == 100u);
    BOOST_TEST(tape->resets == resetsBefore + 1);
    rig.run(0, 1);
    BOOST_TEST(near(rig.workChannel(0)[0], 411.0f / 511.0f)); // the gain goes on from where it was
    BOOST_TEST(near(rig.workChannel(0)[15], 411.0f / 511.0f + 15.0f / (511.0f * 16.0f)));
    rig.runChunks(99);
    BOOST_TEST(counterOf(record) == 0u);
    // With the fade done, the last frame of four chunks is back at full gain.
    rig.run(0, 4);
    BOOST_TEST(rig.workChannel(1)[63] == 1.0f);

    // Switched off and faded out, the module is no longer called.
    rig.core.setParameterValue(active, 0.0f, false);
    rig.runChunks(511);
    BOOST_TEST(counterOf(record) == 0u);
    const int32_t calls = tape->processCalls;
    rig.run(0, 4);
    // After a full fade-out the module is skipped, so its output stays silent.
    BOOST_TEST(tape->processCalls == calls);
    BOOST_TEST(rig.workChannel(0)[0] == 0.0f);
}

BOOST_AUTO_TEST_CASE(a_switched_off_child_is_disabled_and_its_subtree_not_reset) {
    Rig rig(2);
    auto* tape = new TestModule(&rig.core, "Marlo: Marlo", kSwitchable);
    auto* inner = new TestModule(&rig.core, "In: Inner");
    tape->addChild(inner);
    rig.root->addChild(tape);
    rig.build();
    BOOST_TEST(rig.root->isEnabled(tape->getModuleIndex()));
    BOOST_TEST(inner->isEnabled(0));
    rig.core.setParameterValue(3, 0.0f, false);
    // Switching a child off disables it and every module in its subtree, while the circuit stays
    // enabled.
    BOOST_TEST(!rig.root->isEnabled(tape->getModuleIndex()));
    BOOST_TEST(!inner->isEnabled(0));
    BOOST_TEST(rig.root->isEnabled(0)); // the circuit itself
    const int32_t innerResets = inner->resets;
    // resetTree does not reach the subtree of a switched-off child.
    rig.root->resetTree();
    BOOST_TEST(inner->resets == innerResets);
    // An index that names no module reports false.
    BOOST_TEST(rig.root->isEnabled(12345) == false);
}

BOOST_AUTO_TEST_CASE(controller_events_set_the_source_targets) {
    Rig rig(2);
    rig.build();
    PX_CircuitState* s = rig.root->state();
    struct Case {
        int32_t type;
        float value1, value2;
        int source; // -1: no source changes
    };
    // Type 3 sets source 0, and type 2 sets source 1 with value2 kept as given. Type 1 uses value1
    // to pick the source: 2 sets source 2 and 11 sets source 3. Controller 7 and type 0 change
    // nothing.
    const Case cases[] = {
        {3, 1.0f, 0.25f, 0}, {2, 0.0f, (0x2000 - 8192) / 8192.0f, 1},
        {2, 0.0f, -1.0f, 1}, {2, 0.0f, 8191.0f / 8192.0f, 1},
        {1, 2.0f, 0.5f, 2},  {1, 11.0f, 0.75f, 3},
        {1, 7.0f, 0.9f, -1}, {0, 60.0f, 100.0f, -1},
    };
    for (const Case& c : cases) {
        for (int j = 0; j < 4; ++j) {
            s->target[j] = -5.0f;
            s->increment[j] = 3.0f;
        }
        rig.root->receiveEvent(c.type, 0, c.value1, c.value2, 0);
        for (int j = 0; j < 4; ++j) {
            // The chosen source takes value2 as its target, and its increment is cleared so the
            // ramp starts afresh.
            BOOST_TEST(s->target[j] == (j == c.source ? c.value2 : -5.0f));
            BOOST_TEST(s->increment[j] == (j == c.source ? 0.0f : 3.0f));
        }
    }
}

BOOST_AUTO_TEST_CASE(controller_ramps_by_smoothing_mode) {
    Rig rig(2);
    rig.build();
    PX_CircuitState* s = rig.root->state();
    const int32_t modWheel = rig.root->getFirstModBuffer();
    struct Case {
        int32_t mode;
        float period;
        int32_t chunks;
        float from, to;
        std::vector<float> values; // the row's first 4 x chunks values
    };
    const Case cases[] = {
        // At its target a source fills its row with the current value.
        {PX_ProcessDescription::kSmoothingSmooth, 1.0f / 48000, 1, 0.5f, 0.5f, {0.5f, 0.5f, 0.5f, 0.5f}},
        // OFF: a straight line to the target within the sub-block.
        {PX_ProcessDescription::kSmoothingOff,
         1.0f / 48000,
         2,
         0.0f,
         0.8f,
         {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f}},
        // LIGHT: 30 % of the way per sub-block.
        {PX_ProcessDescription::kSmoothingLight, 1.0f / 48000, 1, 0.0f, 1.0f, {0.075f, 0.15f, 0.225f, 0.3f}},
        // SMOOTH with a ramp that would overshoot within the sub-block: it jumps to the target.
        {PX_ProcessDescription::kSmoothingSmooth, 0.01f, 1, 0.0f, 0.5f, {0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        rig.pd.controllerSmoothing = c.mode;
        rig.pd.samplePeriod = c.period;
        s->current[0] = c.from;
        s->target[0] = c.to;
        s->increment[0] = 0.0f;
        rig.run(0, c.chunks);
        for (std::size_t f = 0; f < c.values.size(); ++f)
            BOOST_TEST(near(row(rig, modWheel)[f], c.values[f]));
        // The last value written to the row is also kept in modulationValues for that source.
        BOOST_TEST(near(rig.pd.modulationValues[modWheel], c.values.back()));
    }
    // OFF lands exactly and stops; SMOOTH at 48 kHz climbs slowly and keeps its slope.
    rig.pd.controllerSmoothing = PX_ProcessDescription::kSmoothingSmooth;
    rig.pd.samplePeriod = 1.0f / 48000;
    s->current[0] = 0.0f;
    s->target[0] = 0.5f;
    s->increment[0] = 0.0f;
    rig.run(0, 1);
    // The expected step per row value is built from the same constants, about 0.00165 here. Four
    // values in, the row holds four steps.
    const float slope = 0.5f * 12.0f / 48000.0f / (0.275f * 0.275f);
    BOOST_TEST(near(row(rig, modWheel)[3], 4 * slope, 1e-6f));
    // The step is kept as the source's increment for the next sub-block.
    BOOST_TEST(near(s->increment[0], slope, 1e-7f));
    // startChunk and numChunks record the sub-block just run.
    BOOST_TEST(s->startChunk == 0);
    BOOST_TEST(s->numChunks == 1);
}

BOOST_AUTO_TEST_CASE(modulation_is_applied_around_the_children_and_restored) {
    Rig rig(2, 1, 1);
    auto* m = new TestModule(&rig.core, "Mod: Modulated");
    rig.root->addChild(m);
    rig.build();
    PX_CircuitState* s = rig.root->state();
    const int32_t modWheel = rig.root->getFirstModBuffer();
    s->current[0] = s->target[0] = 0.5f;
    s->current[1] = s->target[1] = 0.5f;
    float* gain = static_cast<float*>(m->getValueCell(0));
    PX_ModulationRecord& r = rig.records[0];
    r.source = modWheel;
    r.target = 4;
    r.depth = 50.0f;
    r.targetCell = gain;
    r.rangeFactor = 0.1f;
    r.minimum = 0.0f;
    r.maximum = 10.0f;
    // One record is applied before the children run and restored after them.
    rig.applyCount[0] = rig.restoreCount[0] = 1;
    rig.applyList[0] = rig.restoreList[0] = 0;
    struct Case {
        int32_t viaSource;
        float viaDepth, depth, expected;
    };
    // Applied value = rangeFactor * depth * source + base. 0.1 * 50 * 0.5 + 2 = 4.5; with PitchW
    // at 0.5 as the via source, 4.5 shrinks to 3.25; depth 100 gives 7.
    const Case cases[] = {
        {0, 0.0f, 50.0f, 0.1f * 50.0f * 0.5f + 2.0f},
        {modWheel + 1, 100.0f, 50.0f, 0.1f * 50.0f * 0.5f * 0.5f + 2.0f}, // via PitchW at 0.5
        {0, 0.0f, 100.0f, 4.5f + 2.5f},
        {0, 0.0f, 1000.0f, 10.0f}, // limited to the maximum
        {0, 0.0f, -1000.0f, 0.0f}, // and to the minimum
    };
    for (const Case& c : cases) {
        *gain = 2.0f;
        r.viaSource = c.viaSource;
        r.viaDepth = c.viaDepth;
        r.depth = c.depth;
        rig.run(0, 2);
        BOOST_TEST(near(m->observedGain, c.expected));
        // After the run the cell is back at its base, and the record is no longer applied.
        BOOST_TEST(*gain == 2.0f);
        BOOST_TEST(r.applied == 0);
    }
    // A value written while the sub-block ran (a host change) stays after the restore.
    r.depth = 50.0f;
    r.viaSource = 0;
    m->hostWrites = true;
    m->hostValue = 7.0f;
    rig.run(0, 1);
    // A value written during the run replaces the base instead of being undone.
    BOOST_TEST(*gain == 7.0f);
}

BOOST_AUTO_TEST_CASE(a_splitting_circuit_runs_one_record_per_channel_group) {
    Rig rig(8);
    rig.root->setSplitMode(true);
    auto* mono =
        new TestModule(&rig.core, "Split: Split", PX_AudioObject::kTypeSplittable | kSwitchable, 2, 2, 32);
    auto* whole = new TestModule(&rig.core, "Whole: Whole", 0, 8);
    rig.root->addChild(mono);
    rig.root->addChild(whole);
    // Counted at adoption: the 2-channel splittable module fills four records over 8 channels, and
    // the 8-channel one fills a fifth.
    BOOST_TEST(rig.root->getRecordCount() == 5);
    BOOST_TEST(mono->getNumStateCopies() == 4);
    rig.build();
    PX_CircuitParameters* p = rig.root->parameters();
    for (int i = 0; i < 4; ++i) {
        // Each split record covers channels 2i and has its own state copy.
        BOOST_TEST(p->records[i].module == mono);
        BOOST_TEST(p->records[i].inChannel == 2 * i);
        BOOST_TEST(p->records[i].outChannel == 2 * i);
        BOOST_TEST(p->records[i].stateBlock == mono->getStateBlock(i));
    }
    BOOST_TEST(p->records[4].module == whole);
    BOOST_TEST(p->records[4].inChannel == 0);
    // Split mode makes no switches, even for a switchable child.
    BOOST_TEST(p->switchCount == 0); // no switches in split mode
    rig.run(0, 1);
    // In one chunk the split module is processed once per record.
    BOOST_TEST(mono->processCalls == 4);
    BOOST_TEST(whole->processCalls == 1);
}

BOOST_AUTO_TEST_CASE(split_set_up_that_runs_out_of_children_says_so) {
    Rig rig(8);
    rig.root->setSplitMode(true);
    auto* mono = new TestModule(&rig.core, "Split: Split", PX_AudioObject::kTypeSplittable, 2);
    rig.root->addChild(mono);
    // After adoption the module needs 4 channels, so set-up fills two records where four were
    // counted.
    mono->setChannels(4); // now two records fill the circuit where four were counted
    StdoutCapture standardOutput;
    PX_Test::LogCapture out;
    rig.build();
    BOOST_TEST(out.contains("ERROR: 2 CircuitModules set up, 4 expected\n"));
    BOOST_TEST(standardOutput.text().empty());
    rig.run(0, 1);
    BOOST_TEST(mono->processCalls == 2); // the empty records are skipped
}

BOOST_AUTO_TEST_CASE(the_run_list_can_be_rebuilt_by_name) {
    Rig rig(4);
    for (const char* name : {"A: A", "B: B", "C: C"}) rig.root->addChild(new TestModule(&rig.core, name));
    rig.build();
    // An empty run list is rebuilt by setModule(name, input, output), in call order. The named
    // module's own record, here records[2] for C, takes the given channels.
    rig.root->setRunLength(0);
    rig.root->setModule("C: C", 2, 3);
    rig.root->setModule("A: A", 0, 1);
    PX_Test::LogCapture log;
    // An unknown name adds nothing and logs the failure.
    rig.root->setModule("Nope: Nope", 0, 0);
    BOOST_TEST(log.contains("PX_CircuitObject::setModule( 'Nope: Nope' ) failed\n"));
    TestModule::processOrder().clear();
    rig.run(0, 1);
    BOOST_TEST(TestModule::processOrder() == (std::vector<std::string>{"C: C", "A: A"}),
               boost::test_tools::per_element());
    PX_CircuitParameters* p = rig.root->parameters();
    BOOST_TEST(p->runLength == 2);
    BOOST_TEST(p->records[2].inChannel == 2);
    BOOST_TEST(p->records[2].outChannel == 3);
    // The run length is limited to the three records that exist.
    rig.root->setRunLength(99);
    BOOST_TEST(p->runLength == 3);
}

BOOST_AUTO_TEST_CASE(message_11_asks_the_modules_for_their_process_functions_again) {
    Rig rig(2);
    auto* a = new TestModule(&rig.core, "A: A");
    auto* b = new TestModule(&rig.core, "B: B");
    rig.root->addChild(a);
    rig.root->addChild(b);
    rig.build();
    a->noProcess = true;
    b->noProcess = true;
    // Passing a module's parameter block refreshes only that module: a loses its process function,
    // while b keeps the one it had.
    rig.core.broadcast(0, PX_CircuitObject::kMessageRefreshProcess, 0, a->getParameterBlock());
    rig.run(0, 1);
    BOOST_TEST(a->processCalls == 0);
    BOOST_TEST(b->processCalls == 1);
    b->noProcess = false;
    a->noProcess = false;
    // A null pointer asks every module again.
    rig.core.broadcast(0, PX_CircuitObject::kMessageRefreshProcess, 0, nullptr);
    rig.run(0, 1);
    BOOST_TEST(a->processCalls == 1);
}

BOOST_AUTO_TEST_CASE(randomize_reaches_the_subtree_and_message_48_reaches_the_core) {
    Rig rig(2);
    auto* m = new TestModule(&rig.core, "R: R");
    rig.root->addChild(m);
    rig.build();
    *static_cast<float*>(rig.root->getValueCell(1)) = 100.0f; // "Random"
    *static_cast<float*>(m->getValueCell(0)) = -1.0f;         // out of its range on purpose
    {
        StdoutCapture standardOutput;
        PX_Test::LogCapture out;
        // Setting "Randomize" to 1 logs the message and randomizes the subtree. It also brings the
        // gain, set out of range, back within 0 to 10.
        rig.core.setParameterValue(2, 1.0f, false);
        BOOST_TEST(out.contains("randomizing...\n"));
        BOOST_TEST(standardOutput.text().empty());
    }
    const float gain = m->getParameterValue(0);
    BOOST_TEST((gain >= 0.0f && gain <= 10.0f));

    int payload = 0;
    rig.core.received.clear();
    // The relay message is passed on to the core with a new message and argument, keeping the
    // pointer.
    rig.root->receive(nullptr, PX_CircuitObject::kMessageRelay, 1, &payload);
    BOOST_TEST_REQUIRE(rig.core.received.size() == 1u);
    BOOST_TEST(rig.core.received[0].message == 48);
    BOOST_TEST(rig.core.received[0].argument == 69);
    BOOST_TEST(rig.core.received[0].pointer == &payload);
}

BOOST_AUTO_TEST_CASE(observers_watch_the_active_modules) {
    Rig rig(2);
    auto* watched = new TestModule(&rig.core, "W: W");
    auto* idle = new TestModule(&rig.core, "I: I");
    rig.root->addChild(watched);
    rig.root->addChild(idle);
    rig.build();
    watched->changeActivity(true);
    TestObserver first, second;
    second.previousObserver = &first;
    first.nextObserver = &second;
    // An observer that still has a previous observer is not installed; the head of the observer
    // chain is.
    rig.root->receive(&second, PX_CircuitObject::kMessageObserver, 0, nullptr);
    BOOST_TEST(rig.root->getObserver() == nullptr); // it has a previous observer
    rig.root->receive(&first, PX_CircuitObject::kMessageObserver, 0, nullptr);
    BOOST_TEST(rig.root->getObserver() == &first);
    rig.run(0, 2);
    // Only the active module is shown to the observers, and to each one along the chain.
    BOOST_TEST((first.before == std::vector<PX_AudioObject*>{watched}));
    BOOST_TEST((second.before == std::vector<PX_AudioObject*>{watched}));
    BOOST_TEST(first.lastIndex == 7);
    // The after-hooks run back from the last observer reached.
    BOOST_TEST((second.after == std::vector<PX_AudioObject*>{watched}));
    BOOST_TEST((first.after == std::vector<PX_AudioObject*>{watched}));
    // When the observers decline, observeAfter is not called again.
    first.wants = second.wants = false;
    rig.run(0, 1);
    BOOST_TEST(first.after.size() == 1u);
}

BOOST_AUTO_TEST_CASE(the_traced_variant_brackets_the_run_and_leaves_resting_rows_alone) {
    Rig rig(2);
    auto* traced = new TracingCircuit(&rig.core, "t: Traced", 2);
    auto* m = new TestModule(&rig.core, "M: M");
    traced->setProcessVariant(0);
    traced->addChild(m);
    rig.root->addChild(traced);
    rig.build();
    const int32_t first = traced->getFirstModBuffer();
    // Fills ModWhl's row with 9s so a row that is not written stays visible.
    std::fill(row(rig, first), row(rig, first) + 16, 9.0f);
    PX_CircuitState* s = traced->state();
    s->target[1] = 0.5f; // PitchW moves, ModWhl rests
    rig.run(0, 1);
    BOOST_TEST(traced->traces == (std::vector<std::string>{"in", "out"}), boost::test_tools::per_element());
    BOOST_TEST(m->processCalls == 1);
    // At its target, ModWhl's row is not rewritten, while the moving PitchW row gets new values.
    BOOST_TEST(row(rig, first)[0] == 9.0f);
    BOOST_TEST(row(rig, first + 1)[0] > 0.0f);
    BOOST_TEST(s->numChunks == 0); // the traced variant does not keep the sub-block
}

BOOST_AUTO_TEST_SUITE_END()
