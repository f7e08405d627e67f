/*
 * Checks how the core passes MIDI events on. receiveEvent queues each accepted event for the chain
 * member set in next. Delivery needs swapMidiBuffers first, then dispatchMidiEvents, which stamps
 * each event relative to the sub-block start. Type 7 events go straight to parameterTarget and not
 * to the chain. The other cases cover host callbacks, which depend on initState, the shared random
 * sequence, and broadcasts that reach a core through its host. Recorder and RecordingTarget only
 * store what they receive, so each test reads its results from their vectors.
 */
#include "PlexarFrame/params/PX_ParameterInterface.h"
#include "tests/core/ModuleTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <memory>
#include <vector>

using ModuleTest::TestCore;

namespace {

// One stored receiveEvent call, with its fields in argument order.
struct Received {
    int32_t type, id;
    float field1, field2;
    uint32_t time;
};

class Recorder : public PX_MidiEventChain {
public:
    void receiveEvent(int32_t type, int32_t id, float field1, float field2, uint32_t time) override {
        events.push_back({type, id, field1, field2, time});
    }
    std::vector<Received> events;
};

// Records each setParameter call with its rate and immediate flag. The state methods hold nothing
// and report success or empty results.
class RecordingTarget : public PX_ParameterInterface {
public:
    explicit RecordingTarget(PX_AudioMan* core) : PX_ParameterInterface(core, "PCore: Core") {}
    int32_t getStateSize() override { return 0; }
    int32_t getParameterBlockSize() override { return 0; }
    void setParameter(int32_t number, float value, float rate, bool immediate) override {
        writes.push_back({number, value, rate, immediate});
    }
    void setParameterValueComplex(int32_t, const void*, int32_t) override {}
    char* writeStateInfo(int32_t*, int32_t, const char*) override { return nullptr; }
    bool readStateInfo(const char*, int32_t, int32_t) override { return true; }
    void* getBinaryState(int32_t*) override { return nullptr; }
    void setBinaryState(const void*) override {}

    struct Write {
        int32_t number;
        float value, rate;
        bool immediate;
    };
    std::vector<Write> writes;
};

// A core with a chain member behind it, as after initialisation.
struct ChainedCore {
    // Without next set, the core queues nothing, as the test without a chain member shows.
    ChainedCore() { core->next = &chain; }
    std::unique_ptr<TestCore> core = std::make_unique<TestCore>();
    Recorder chain;

    // The swap comes first because events land in the writing buffer; dispatch reads only the
    // swapped-in one.
    void deliverBlock(uint32_t from, uint32_t to) {
        core->swapMidiBuffers();
        core->dispatchMidiEvents(from, to);
    }
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_AudioMan_Midi)

BOOST_AUTO_TEST_CASE(events_reach_the_chain_stamped_within_the_sub_block) {
    ChainedCore c;
    // The event time is 100 and the block is 64 to 128, so it arrives at 100 - 64 = 36.
    c.core->receiveEvent(0, 2, 60.0f, 0.0f, 100); // a note on with velocity 0 stays a note event
    c.deliverBlock(64, 128);
    BOOST_TEST_REQUIRE(c.chain.events.size() == 1u);
    BOOST_TEST(c.chain.events[0].type == 0);
    BOOST_TEST(c.chain.events[0].id == 2);
    BOOST_TEST(c.chain.events[0].field2 == 0.0f);
    BOOST_TEST(c.chain.events[0].time == 36u);
    BOOST_TEST(c.core->midiActivity.load() == 1.0f);
}

BOOST_AUTO_TEST_CASE(under_aulab_every_event_arrives_at_the_start_of_the_sub_block) {
    ChainedCore c;
    // With this host name the offset is dropped: time 40 arrives as 0.
    std::strcpy(c.core->hostName, "AULab");
    c.core->receiveEvent(1, 0, 7.0f, 0.5f, 40);
    c.deliverBlock(0, 64);
    BOOST_TEST_REQUIRE(c.chain.events.size() == 1u);
    BOOST_TEST(c.chain.events[0].time == 0u);
}

BOOST_AUTO_TEST_CASE(types_outside_the_event_table_and_type_5_are_ignored) {
    ChainedCore c;
    // Ignored types do not even raise midiActivity.
    for (int32_t type : {5, 9, 100, -1}) c.core->receiveEvent(type, 0, 1.0f, 1.0f, 0);
    BOOST_TEST(c.core->midiActivity.load() == 0.0f);
    c.deliverBlock(0, 64);
    BOOST_TEST(c.chain.events.empty());
}

BOOST_AUTO_TEST_CASE(without_a_chain_member_nothing_is_queued_but_activity_shows) {
    auto core = std::make_unique<TestCore>();
    core->receiveEvent(0, 0, 60.0f, 100.0f, 0);
    core->swapMidiBuffers();
    // Nothing is queued without a chain member, yet activity still shows.
    BOOST_TEST(core->midiBuffer.readCount() == 0);
    BOOST_TEST(core->midiActivity.load() == 1.0f);
}

BOOST_AUTO_TEST_CASE(a_parameter_event_is_written_at_once_with_the_record_rate) {
    ChainedCore c;
    RecordingTarget target(c.core.get());
    PX_ProcessDescription pd;
    pd.sampleRate = 96000.0f;
    c.core->processDescription = &pd;
    // With no parameterTarget set, this first event is neither written nor queued for the chain.
    c.core->receiveEvent(7, 12, 0.75f, 0.0f, 30);
    c.core->parameterTarget = &target;
    c.core->receiveEvent(7, 12, 0.75f, 0.0f, 30);
    BOOST_TEST_REQUIRE(target.writes.size() == 1u);
    BOOST_TEST(target.writes[0].number == 12);
    BOOST_TEST(target.writes[0].value == 0.75f);
    // The rate is the process description's sampleRate, and the write is not immediate.
    BOOST_TEST(target.writes[0].rate == 96000.0f);
    BOOST_TEST(!target.writes[0].immediate);
    c.deliverBlock(0, 64);
    BOOST_TEST(c.chain.events.empty());
    // pd is a local object destroyed before c, so the core must not keep pointing at it.
    c.core->processDescription = nullptr;
}

BOOST_AUTO_TEST_CASE(the_host_is_called_back_only_when_running) {
    auto core = std::make_unique<TestCore>();
    std::vector<std::pair<int32_t, int32_t>> calls;
    core->setHostCallback(
        [](int32_t code, int32_t value, void* data) {
            static_cast<std::vector<std::pair<int32_t, int32_t>>*>(data)->push_back({code, value});
        },
        &calls);
    // Before initState is 2 the call is dropped, so only the value 6 arrives.
    core->callHost(1, 5);
    core->initState = 2;
    core->callHost(1, 6);
    BOOST_TEST_REQUIRE(calls.size() == 1u);
    BOOST_TEST(calls[0].second == 6);
}

BOOST_AUTO_TEST_CASE(next_random_is_the_same_sequence_for_every_core_and_stays_in_range) {
    auto a = std::make_unique<TestCore>();
    auto b = std::make_unique<TestCore>();
    bool same = true;
    bool inRange = true;
    // Two fresh cores give the same numbers in the same order, each within [-2, 3).
    for (int i = 0; i < 1000; ++i) {
        const float x = a->nextRandom(-2.0f, 3.0f);
        same = same && x == b->nextRandom(-2.0f, 3.0f);
        inRange = inRange && x >= -2.0f && x < 3.0f;
    }
    BOOST_TEST(same);
    BOOST_TEST(inRange);
    // Equal bounds give that bound.
    BOOST_TEST(a->nextRandom(4.0f, 4.0f) == 4.0f);
}

BOOST_AUTO_TEST_CASE(a_core_on_a_given_host_is_reached_by_broadcasts_to_the_core_kind) {
    PX_ObjectHost host(10, "OuterHost");
    auto core = std::make_unique<TestCore>(16, 0, &host);
    // The host passed to the constructor does not become objectHost.
    BOOST_TEST(core->objectHost == nullptr);
    PX_CircuitObject circuit(core.get(), "main: Main Loop Circuit", 2);
    circuit.setHost(&host);
    // The relay sent through the circuit's host reaches the core as one message with argument 69.
    circuit.receive(nullptr, PX_CircuitObject::kMessageRelay, 1, nullptr);
    BOOST_TEST_REQUIRE(core->received.size() == 1u);
    BOOST_TEST(core->received[0].argument == 69);
    circuit.setHost(nullptr);
    core.reset();
}

BOOST_AUTO_TEST_SUITE_END()
