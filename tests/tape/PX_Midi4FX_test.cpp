/*
 * Exercises the PX_Midi4FX front end through a test rig. Each case builds a Front, which places
 * the module and a GateProbe in a root circuit and resets every parameter cell to its declared
 * default. The case then drives notes, controller values and parameter writes before running
 * blocks. Afterwards it reads the module's state and values structs, the probe's recorded gate
 * events, the core's received messages and the four modulation source rows of 16 floats each.
 * Order matters: parameter writes and events come first, then block() turns queued notes into
 * pitch, gate and source values.
 */
#include "Marlo/PX_Midi4FX.h"
#include "PlexarFrame/midi/note_scheduler.h"
#include "tests/core/ModuleTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using ModuleTest::Rig;
using ModuleTest::TestModule;

// An event chain member standing in for the tape module: it keeps every gate event it is passed.
class GateProbe : public PX_AudioObject {
public:
    // Declares the probe as an event chain member so that the front end ahead of it hands it gate
    // events.
    GateProbe(PX_AudioMan* core, const char* name) : PX_AudioObject(core, name) {
        configure(kTypeEventChain, 0, 2, 0, 0);
    }
    int32_t getStateSize() override { return 16; }
    int32_t getParameterBlockSize() override { return 16; }
    // Records every call in arrival order, note ends with gate 0 included, so tests can index the
    // first note start as event 0.
    int32_t handleEvent(int32_t type, int32_t gate, float velocity, float pitch, uint32_t) override {
        events.push_back({type, gate, velocity, pitch});
        return 0;
    }
    struct Event {
        int32_t type, gate;
        float velocity, pitch;
    };
    // Filled only by handleEvent and never cleared, so its size counts every gate event across the
    // whole test.
    std::vector<Event> events;
};

// The front end in a root circuit with a probe behind it, its parameters at their defaults as the
// parameter manager would leave them.
struct Front {
    // records and circuits size the rig's modulation record pool and circuit count. The child is
    // adopted before the front end joins the root, and the sibling exists only when records are
    // requested, giving routing tests a target that belongs to the root.
    explicit Front(int32_t records = 0, int32_t circuits = 0, bool withChild = false)
        : rig(16, records, circuits) {
        midi = new PX_Midi4FX(&rig.core, "Midi: MidiManager", 8);
        if (withChild) {
            child = new TestModule(&rig.core, "Kid: Kid", 0, 2);
            // REQUIRE ends the test at once if adoption fails, because later routing steps
            // dereference child.
            BOOST_REQUIRE(midi->adoptChild(child));
        }
        rig.root->addChild(midi);
        probe = new GateProbe(&rig.core, "Marlo: Marlo");
        rig.root->addChild(probe);
        if (records > 0) {
            sibling = new TestModule(&rig.core, "Sib: Sibling", 0, 2);
            rig.root->addChild(sibling);
        }
        // Defaults are written after build, walking the core's table alongside owners: entry n
        // belongs to owners[n] at its indexInModule.
        rig.build();
        for (std::size_t n = 0; n < rig.core.table.size(); ++n) {
            const ParameterInfo& info = rig.core.table[n];
            void* cell = rig.core.owners[n]->getValueCell(info.indexInModule);
            // Cells a module does not expose come back null and are skipped; kinds other than
            // integer and float keep whatever set-up wrote into them.
            if (!cell) continue;
            if (info.getKind() == k_integer)
                *static_cast<int32_t*>(cell) = static_cast<int32_t>(info.defaultValue);
            if (info.getKind() == k_float) *static_cast<float*>(cell) = info.defaultValue;
        }
    }

    // Searches only the front end's own entries, so a child or sibling parameter sharing a short
    // name never matches; the result is the global table index that setParameterValue takes.
    int32_t number(const char* shortName) {
        for (std::size_t n = 0; n < rig.core.table.size(); ++n)
            if (rig.core.owners[n] == midi && std::strcmp(rig.core.table[n].shortName, shortName) == 0)
                return static_cast<int32_t>(n);
        // BOOST_FAIL throws, so the -1 below only satisfies the return type.
        BOOST_FAIL("no parameter " << shortName);
        return -1;
    }
    void set(const char* shortName, float value) {
        rig.core.setParameterValue(number(shortName), value, false);
    }
    // Event type 0 carries key and velocity; velocity 0 ends the note, as the note-end case shows.
    void note(float key, float velocity, uint32_t time = 0) { midi->receiveEvent(0, 0, key, velocity, time); }
    // The root circuit's controller source j (0 ModWhl, 1 PitchW, 2 Breath, 3 Xpress) held at a value.
    void holdController(int32_t j, float value) {
        // Both target and current are set to the same value, so nothing is left to move between
        // them when the next block runs.
        rig.root->state()->target[j] = value;
        rig.root->state()->current[j] = value;
    }
    // Rows are 16 floats wide and source j lives at row getFirstModBuffer() + j; with a first row
    // of 4, KeyFol (j = 1) would start at float 80.
    const float* source(int32_t j) { return rig.modulation.data() + 16 * (midi->getFirstModBuffer() + j); }
    void block() { rig.run(0, 4); }
    // The process records ask the front end again for its process function (the manager's message 11).
    void refreshProcess() {
        // The in-quantise case calls this after changing KeySrc or PSrc and before running the
        // next block.
        rig.root->receive(nullptr, PX_CircuitObject::kMessageRefreshProcess, 0, nullptr);
    }

    Rig rig;
    PX_Midi4FX* midi = nullptr;
    GateProbe* probe = nullptr;
    // child and sibling stay null unless the constructor was asked for them.
    TestModule* child = nullptr;
    TestModule* sibling = nullptr;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_Midi4FX_suite)

BOOST_AUTO_TEST_CASE(declares_its_own_parameters_after_the_circuits_and_four_sources) {
    // The front end reports 3 circuit parameters ahead of its own 18, so own parameter i sits at
    // index 3 + i, and index 21 returns null.
    Front f;
    BOOST_TEST(f.midi->typeMask == (0x60004u | PX_Object::kTypeAudioObject));
    BOOST_TEST(f.midi->getNumParameters(false) == 3 + 18);
    BOOST_TEST(f.midi->circuitParameterCount() == 3);
    const char* names[18] = {"Mode",   "Porta", "PBUp", "PBDn",  "MTunS", "MTunN", "MTunT", "Trsp", "FTun",
                             "PortRg", "Note",  "Vel",  "RNote", "RVel",  "KeyP",  "PSrc",  "TSrc", "KeySrc"};
    for (int32_t i = 0; i < 18; ++i)
        BOOST_TEST(f.midi->getParameterInfo(3 + i)->shortName == std::string(names[i]));
    BOOST_TEST(f.midi->getParameterInfo(0)->shortName == std::string("CcOp"));
    BOOST_TEST(f.midi->getParameterInfo(3 + 18) == nullptr);
    BOOST_TEST(f.midi->getParameterInfo(3 + PX_Midi4FX::kTranspose)->defaultValue == -12.0f);

    // getChoiceList returns the choice count and points choices at the labels; a plain numeric
    // parameter such as Porta returns 0.
    const char* const* choices = nullptr;
    BOOST_TEST(f.midi->getChoiceList(3 + PX_Midi4FX::kMode, &choices) == 2);
    BOOST_TEST(choices[1] == std::string("legato"));
    BOOST_TEST(f.midi->getChoiceList(3 + PX_Midi4FX::kKeySource, &choices) == 3);
    BOOST_TEST(choices[2] == std::string("In Qtz"));
    BOOST_TEST(f.midi->getChoiceList(3 + PX_Midi4FX::kPorta, &choices) == 0);

    const struct {
        const char* name;
        uint32_t kind;
    } sources[] = {{"Gate", 0x410000}, {"KeyFol", 0x20001}, {"Velocity", 0x30000}, {"ATouch", 0x40000}};
    // Each of the four sources is one row; index 5 lies past them and gets a name built from the
    // module name and the index.
    for (int32_t i = 0; i < 4; ++i) {
        PX_ModSourceInfo info;
        f.midi->getModSourceName(i, &info);
        BOOST_TEST(info.name == std::string(sources[i].name));
        BOOST_TEST(info.kind == sources[i].kind);
        BOOST_TEST(info.rows == 1);
    }
    PX_ModSourceInfo extra;
    f.midi->getModSourceName(5, &extra);
    BOOST_TEST(extra.name == std::string("Midi: MidiManager 5"));
    BOOST_TEST(extra.kind == 0xa0000u);
}

BOOST_AUTO_TEST_CASE(set_up_leaves_the_documented_note_state_and_one_legato_slot) {
    // Before any block, pitch and glide start sit at 69 and the tuning table maps key k to k; the
    // first block leaves one queued slot with legato 1.
    Front f;
    const PX_Midi4FXState* s = f.midi->ownState();
    const PX_Midi4FXValues* v = f.midi->ownValues();
    BOOST_TEST(s->pitch == 69.0f);
    BOOST_TEST(s->glideStart == 69.0f);
    BOOST_TEST(v->tuningTable[0] == 0.0f);
    BOOST_TEST(v->tuningTable[127] == 127.0f);
    BOOST_TEST(v->tuningName == std::string("default scale"));
    BOOST_TEST(v->scheduler == f.midi->getScheduler());
    BOOST_TEST(v->firstSourceRow == f.midi->getFirstModBuffer());
    f.block();
    BOOST_TEST(f.midi->getScheduler()->getQueueSize() == 1);
    BOOST_TEST(f.midi->getScheduler()->getLegato() == 1);
}

BOOST_AUTO_TEST_CASE(default_transpose_makes_key_60_sound_as_pitch_60) {
    // Default Trsp is -12, so key 60 is kept as noteInUse 48 while the pitch and the reported note
    // both come out as 60.
    Front f;
    f.note(60.0f, 100.0f);
    f.block();
    const PX_Midi4FXState* s = f.midi->ownState();
    BOOST_TEST(s->pitch == 60.0f);
    BOOST_TEST(s->noteInUse == 48);
    BOOST_TEST(s->reportedNote == 60);
    BOOST_TEST(s->reportedVelocity == 100);
    BOOST_TEST(s->gate == 1.0f);
    for (int32_t i = 0; i < 16; ++i) {
        BOOST_TEST(f.source(0)[i] == 1.0f);
        // KeyFol is (pitch - 64) / 64, here -4 / 64 = -0.0625; Velocity is 100 x 0.007874016,
        // close to 100 / 127.
        BOOST_TEST(f.source(1)[i] == (60.0f - 64.0f) / 64.0f);
        BOOST_TEST(f.source(2)[i] == 100.0f * 0.007874016f);
    }
    BOOST_TEST(f.midi->isKeyHeld(60));
    BOOST_REQUIRE(f.probe->events.size() == 1u);
    BOOST_TEST(f.probe->events[0].gate == 1);
    BOOST_TEST(f.probe->events[0].pitch == 60.0f);
    BOOST_TEST(f.midi->getGateCount() == 1);
}

BOOST_AUTO_TEST_CASE(fine_tune_and_the_tuning_table_shape_the_pitch) {
    // Trsp 0 puts key 60 twelve above the default case, at 72, and FTun 50 adds one semitone,
    // giving 73.
    Front f;
    f.set("FTun", 50.0f); // the end of the range is one semitone
    f.set("Trsp", 0.0f);
    f.note(60.0f, 100.0f);
    f.block();
    BOOST_TEST(f.midi->ownState()->pitch == 73.0f);

    Front g;
    g.set("MTunS", 1.0f);
    g.set("Trsp", 24.0f);
    // With MTunS at 1 the pitch follows the table: key 120 + 24 = 144 clamps to entry 127, and
    // 100.5 plus the same 12 seen above gives 112.5.
    g.midi->ownValues()->tuningTable[127] = 100.5f;
    g.note(120.0f, 100.0f); // 144 is limited to the table's last key
    g.block();
    BOOST_TEST(g.midi->ownState()->pitch == 112.5f);
}

BOOST_AUTO_TEST_CASE(of_two_notes_in_one_block_the_later_sets_pitch_and_meters) {
    Front f;
    f.note(60.0f, 100.0f, 0);
    // The second note, at time 32, comes after the first, so its pitch 67 and velocity 50 are what
    // remain after the block.
    f.note(67.0f, 50.0f, 32);
    f.block();
    const PX_Midi4FXState* s = f.midi->ownState();
    BOOST_TEST(s->pitch == 67.0f);
    BOOST_TEST(s->velocity == 50.0f * 0.007874016f);
    BOOST_TEST(s->noteMeter == 67.0f);
    BOOST_TEST(s->velocityMeter == 50.0f);
    // The later note starts in its own chunk: (32 + 8) / 16 = chunk 2; the first two chunks keep the
    // state before the event.
    BOOST_TEST(f.source(1)[7] == (69.0f - 64.0f) / 64.0f);
    BOOST_TEST(f.source(1)[8] == (67.0f - 64.0f) / 64.0f);
    // Gate row 0 holds 0 through sample 7, so the first note at time 0 never reaches the output on
    // its own.
    BOOST_TEST(f.source(0)[7] == 0.0f);
    BOOST_TEST(f.source(0)[8] == 1.0f);
}

BOOST_AUTO_TEST_CASE(a_note_end_passes_gate_0_and_clears_the_key) {
    Front f;
    f.note(60.0f, 100.0f);
    f.block();
    // Four more blocks carry the note past the minimum length, so the following velocity-0 event
    // ends it instead of being held back.
    for (int32_t i = 0; i < 4; ++i) f.block(); // past the minimum note length
    f.note(60.0f, 0.0f);
    f.block();
    BOOST_TEST(!f.midi->isKeyHeld(60));
    BOOST_REQUIRE(f.probe->events.size() == 2u);
    BOOST_TEST(f.probe->events[1].gate == 0);
    BOOST_TEST(f.midi->ownState()->gate == 0.0f);
    BOOST_TEST(f.midi->ownState()->velocity == 0.0f);
    BOOST_TEST(f.midi->getGateCount() == 0);
}

BOOST_AUTO_TEST_CASE(the_gate_count_sends_70_and_71_on_its_edges_and_never_goes_below_0) {
    Front f;
    // Clearing first drops messages sent during set-up, so only this sequence is counted.
    f.rig.core.received.clear();
    // Traced: 1 raises the count to 1 and sends 70, 1 makes 2, 0 makes 1, 0 makes 0 and sends 71,
    // the next 0 stays at 0, and gate 2 changes nothing.
    const int32_t gates[] = {1, 1, 0, 0, 0, 2};
    for (int32_t gate : gates) f.midi->handleEvent(0, gate, 0.0f, 0.0f, 0);
    std::vector<int32_t> messages;
    for (const auto& m : f.rig.core.received)
        if (m.message == 70 || m.message == 71) messages.push_back(m.message);
    BOOST_TEST(messages == (std::vector<int32_t>{70, 71}), boost::test_tools::per_element());
    BOOST_TEST(f.midi->getGateCount() == 0);
}

BOOST_AUTO_TEST_CASE(portamento_glides_from_the_current_pitch_by_port_range) {
    struct Case {
        float porta, range;
        float firstKey; // the first KeyFol value after a jump from pitch 60 to 72
    };
    const Case cases[] = {
        {0.0f, 100.0f, (72.0f - 64.0f) / 64.0f}, // no portamento: at once
        {100.0f, 0.0f, (72.0f - 64.0f) / 64.0f}, // range 0 starts at the target
    };
    for (const Case& c : cases) {
        Front f;
        f.set("Porta", c.porta);
        f.set("PortRg", c.range);
        f.set("Trsp", 0.0f);
        f.note(48.0f, 100.0f);
        f.block();
        // Forcing glideProgress to 1 leaves no glide in flight from the first note when the second
        // arrives.
        f.midi->ownState()->glideProgress = 1.0f;
        for (int32_t i = 0; i < 4; ++i) f.block();
        f.note(60.0f, 100.0f);
        f.block();
        BOOST_TEST(std::fabs(f.source(1)[0] - c.firstKey) < 1e-6f);
    }
    // Range 100 starts at the current pitch and moves towards the target.
    Front f;
    f.set("Porta", 100.0f);
    f.set("Trsp", 0.0f);
    f.note(48.0f, 100.0f);
    f.block();
    f.midi->ownState()->glideProgress = 1.0f;
    // glideStart 60 sets where the range-100 glide begins, 12 below the target pitch 72.
    f.midi->ownState()->glideStart = 60.0f;
    for (int32_t i = 0; i < 4; ++i) f.block();
    f.note(60.0f, 100.0f);
    f.block();
    const float from = (60.0f - 64.0f) / 64.0f;
    const float to = (72.0f - 64.0f) / 64.0f;
    BOOST_TEST(f.source(1)[0] > from);
    BOOST_TEST(f.source(1)[0] < from + 0.01f);
    // Every sample rises over the one before, yet sample 15 is still below the target, so the
    // glide spans more than one block.
    for (int32_t i = 1; i < 16; ++i) BOOST_TEST(f.source(1)[i] > f.source(1)[i - 1]);
    BOOST_TEST(f.source(1)[15] < to);
    BOOST_TEST(f.midi->ownState()->glideProgress > 0.0f);
}

BOOST_AUTO_TEST_CASE(pitch_bend_scales_by_its_range_in_each_direction) {
    Front f;
    // Bend up scales the held value by PBUp, bend down by PBDn, at 1/64 per semitone: +0.5 adds
    // 6/64 and -0.5 subtracts 1/64.
    f.set("PBUp", 12.0f);
    f.set("PBDn", 2.0f);
    f.note(76.0f, 100.0f); // pitch 76: key value 12 / 64
    f.holdController(1, 0.5f);
    f.block();
    BOOST_TEST(f.source(1)[5] == 12.0f / 64.0f + 0.5f * 12.0f / 64.0f);
    f.holdController(1, -0.5f);
    f.block();
    BOOST_TEST(f.source(1)[5] == 12.0f / 64.0f - 0.5f * 2.0f / 64.0f);
}

BOOST_AUTO_TEST_CASE(aftertouch_follows_the_note_in_use_by_at_most_0_0003_a_value) {
    Front f;
    // Type 4 events store aftertouch per key; key 48's value is what the source takes, since key
    // 60 with Trsp -12 is in use as 48.
    f.midi->receiveEvent(4, 0, 60.0f, 0.9f, 0);
    f.midi->receiveEvent(4, 0, 48.0f, 0.5f, 0); // the note in use after transposition
    f.note(60.0f, 100.0f);
    f.block();
    BOOST_TEST(f.source(3)[0] == 0.5f); // taken over at the note start
    f.midi->receiveEvent(4, 0, 48.0f, 0.0f, 0);
    f.block();
    // Once aftertouch drops to 0 the source falls by 0.0003 a sample: 0.4997 at sample 0, 0.4952
    // at sample 15.
    for (int32_t i = 0; i < 16; ++i)
        BOOST_TEST(std::fabs(f.source(3)[i] - (0.5f - 0.0003f * static_cast<float>(i + 1))) < 1e-6f);
    f.midi->receiveEvent(4, 0, -1.0f, 0.25f, 0); // channel pressure reaches every key
    for (int32_t k = 0; k < 128; ++k) BOOST_TEST(f.midi->ownState()->aftertouch[k] == 0.25f);
}

BOOST_AUTO_TEST_CASE(keys_outside_0_to_127_are_ignored) {
    // Keys beyond 0 to 127, NaN keys and NaN pressure must leave the state unchanged and play
    // nothing.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        int32_t type;
        float key, value;
    } cases[] = {
        {4, 128.0f, 0.9f},   {4, 200.0f, 0.9f},  {4, 1e9f, 0.9f},  {4, nan, 0.9f},    {4, 60.0f, nan},
        {0, 128.0f, 100.0f}, {0, -3.0f, 100.0f}, {0, nan, 100.0f}, {0, 1e9f, 100.0f},
    };
    for (const auto& c : cases) {
        Front f;
        // The whole state is copied and compared with memcmp, so a change to any field fails the
        // case.
        const PX_Midi4FXState before = *f.midi->ownState();
        f.midi->receiveEvent(c.type, 0, c.key, c.value, 0);
        BOOST_TEST(std::memcmp(&before, f.midi->ownState(), sizeof(PX_Midi4FXState)) == 0);
        f.block();
        BOOST_TEST(f.midi->ownState()->pitch == 69.0f);
        BOOST_TEST(f.probe->events.empty());
    }
}

BOOST_AUTO_TEST_CASE(all_notes_off_and_a_mode_change_empty_the_scheduler) {
    // Each pass queues a note and then, before the block, sends controller 123 as type 6, sets
    // Mode to 1 or sets KeySrc to 0; pitch staying 69 with no probe event shows the note never
    // played.
    for (int32_t which = 0; which < 3; ++which) {
        Front f;
        f.note(60.0f, 100.0f);
        if (which == 0) f.midi->receiveEvent(6, 0, 123.0f, 0.0f, 0);
        if (which == 1) f.set("Mode", 1.0f);
        if (which == 2) f.set("KeySrc", 0.0f);
        f.block();
        BOOST_TEST(f.midi->ownState()->pitch == 69.0f);
        BOOST_TEST(f.probe->events.empty());
        if (which == 0) BOOST_TEST(!f.midi->isKeyHeld(60));
    }
}

BOOST_AUTO_TEST_CASE(notes_are_ignored_unless_the_key_source_is_midi) {
    Front f;
    // With KeySrc 1 the note event is dropped at once, so the key is not held even before a block.
    f.set("KeySrc", 1.0f);
    f.note(60.0f, 100.0f);
    BOOST_TEST(!f.midi->isKeyHeld(60));
}

BOOST_AUTO_TEST_CASE(in_qtz_quantises_the_source_to_a_note) {
    Front f;
    // In Qtz reads PSrc 3, the Breath row held at 0.25, and makes it note 80 in use, reported as
    // 92 at full velocity; KeyFol passes 0.25 and the velocity row reads 1.
    f.set("KeySrc", 2.0f);
    f.set("PSrc", 3.0f); // the root's "Breath" row
    f.holdController(2, 0.25f);
    f.refreshProcess();
    f.block();
    const PX_Midi4FXState* s = f.midi->ownState();
    BOOST_TEST(s->noteInUse == 80);
    BOOST_TEST(s->reportedNote == 92);
    BOOST_TEST(s->reportedVelocity == 127);
    BOOST_TEST(f.midi->isKeyHeld(80));
    BOOST_TEST(!f.midi->isKeyHeld(60));
    for (int32_t i = 0; i < 16; ++i) {
        BOOST_TEST(f.source(1)[i] == 0.25f);
        BOOST_TEST(f.source(2)[i] == 1.0f);
    }

    // "Input" passes the source through, position by position.
    f.set("KeySrc", 1.0f);
    f.holdController(2, 0.1f);
    // Refreshed again so the Input mode's process function runs in the next block.
    f.refreshProcess();
    f.block();
    for (int32_t i = 0; i < 16; ++i) BOOST_TEST(f.source(1)[i] == 0.1f);
}

BOOST_AUTO_TEST_CASE(internal_velocity_plays_the_internal_note_through_the_cores_queue) {
    Front f;
    // Writing RVel queues the RNote key through the core's MIDI buffers; only swapping and
    // dispatching them delivers it, after which the block plays it at pitch 60 with velocity 90.
    f.set("RNote", 60.0f);
    f.set("RVel", 90.0f);
    BOOST_TEST(!f.midi->isKeyHeld(60)); // not yet: the scheduler is the audio thread's
    f.rig.core.swapMidiBuffers();
    f.rig.core.dispatchMidiEvents(0, 64);
    BOOST_TEST(f.midi->isKeyHeld(60));
    f.block();
    BOOST_TEST(f.midi->ownState()->pitch == 60.0f);
    BOOST_TEST(f.midi->ownState()->lastVelocity == 90);
}

BOOST_AUTO_TEST_CASE(a_child_with_more_channels_is_refused) {
    PX_Test::LogCapture log;
    // A bare core with a two-channel front end refuses and logs a four-channel child, then adopts
    // a splittable two-channel one as one event child without adding parameters.
    ModuleTest::TestCore core;
    PX_Midi4FX midi(&core, "Midi: MidiManager", 2);
    auto* wide = new TestModule(&core, "Wide: Wide", 0, 4);
    BOOST_TEST(!midi.adoptChild(wide));
    BOOST_TEST(log.contains("CIRCUIT ERROR: AudioObject Wide: Wide needs more Channels than available!"));
    delete wide;
    auto* fits = new TestModule(&core, "Fits: Fits", PX_AudioObject::kTypeSplittable, 2);
    BOOST_TEST(midi.adoptChild(fits));
    BOOST_TEST(midi.getEventChildren() == 1);
    BOOST_TEST(midi.getNumParameters(false) == 3 + 18);
}

BOOST_AUTO_TEST_CASE(the_tuning_name_cell_holds_its_whole_capacity) {
    Front f;
    const int32_t index = f.midi->circuitParameterCount() + PX_Midi4FX::kTuningName;
    const auto capacity = static_cast<std::size_t>(f.midi->getParameterInfo(index)->maxValue);
    // Fills the name cell up to its maxValue capacity, then checks the tuning table still holds k
    // at every key k, so the name never spills into it.
    std::memset(f.midi->getValueCell(index), 'x', capacity); // what a complex write copies
    for (int32_t k = 0; k < 128; ++k)
        BOOST_TEST(f.midi->ownValues()->tuningTable[k] == static_cast<float>(k));
}

BOOST_AUTO_TEST_CASE(routings_of_its_own_list_modulate_its_children_while_they_run) {
    // Record 0 routes "KeyFol" to the child's gain (the front end's list); record 1 routes it to a
    // sibling's gain (the root's list).
    Front f(2, 2, true);
    BOOST_REQUIRE(f.rig.numCircuits == 2);
    const int32_t rootIndex = f.rig.root->getCircuitIndex();
    const int32_t midiIndex = f.midi->getCircuitIndex();
    // Each route makes record r modulate cell 0 of the target from KeyFol at depth 100 and range
    // 0.1, clamped to 0..10, and lists it once in the circuit's apply and restore lists, whose
    // slots start at circuit * 2.
    auto route = [&](int32_t r, TestModule* target, int32_t circuit) {
        PX_ModulationRecord& m = f.rig.records[r];
        m.source = f.midi->getFirstModBuffer() + 1;
        m.target = 0;
        m.depth = 100.0f;
        m.targetCell = static_cast<float*>(target->getValueCell(0));
        m.rangeFactor = 0.1f;
        m.minimum = 0.0f;
        m.maximum = 10.0f;
        f.rig.applyList[circuit * 2] = r;
        f.rig.restoreList[circuit * 2] = r;
        f.rig.applyCount[circuit] = 1;
        f.rig.restoreCount[circuit] = 1;
    };
    route(0, f.child, midiIndex);
    route(1, f.sibling, rootIndex);
    *static_cast<float*>(f.child->getValueCell(0)) = 1.0f;
    *static_cast<float*>(f.sibling->getValueCell(0)) = 1.0f;
    f.set("Trsp", 0.0f);
    f.note(52.0f, 100.0f); // pitch 64: KeyFol 0
    f.block();
    // Channel pressure of 0 resets aftertouch on every key before the checked blocks.
    f.midi->receiveEvent(4, 0, -1.0f, 0.0f, 0);
    f.holdController(1, 0.5f); // KeyFol 0.5 x 2 / 64
    // 0.5 x 2 / 64 = 0.015625; with depth 100 and range 0.1 that adds 10 x keyFol to the gain of
    // 1.
    const float keyFol = 0.5f * 2.0f / 64.0f;
    for (int32_t b = 0; b < 6; ++b) {
        f.block();
        // During the block the child sees 1 + 10 x 0.015625 = 1.15625, yet its stored cell reads 1
        // afterwards, so the front end restores what it applied each block.
        BOOST_TEST(std::fabs(f.child->observedGain - (1.0f + 10.0f * keyFol)) < 1e-5f);
        BOOST_TEST(*static_cast<float*>(f.child->getValueCell(0)) == 1.0f);
        // The sibling's routing belongs to the root, which applies it with the last block's value
        // and restores it: the front end leaves it alone, so it never creeps.
        BOOST_TEST(*static_cast<float*>(f.sibling->getValueCell(0)) == 1.0f);
        BOOST_TEST(f.sibling->observedGain <= 1.0f + 10.0f * keyFol + 1e-5f);
    }
}

BOOST_AUTO_TEST_SUITE_END()
