// The process entry: parameter queues, proxies, program and bypass, events, transport, channel
// pointers, and the restarts after the block.
#include "tests/host/ProcessorKit.h"
#include "tests/host/TransportCases.h"

#include "Marlo/Marlo_AudioMan.h"
#include "PX_VST3/PX_VST3_NavoParameter.h"
#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/runtime/PX_Random.h"
#include "tests/host/DirectCoreKit.h"
#include "tests/support/CountingAllocator.h"

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <xmmintrin.h>

using namespace PX_VST3;
using PX_Test::InitializedProcessor;
using PX_Test::TestChanges;
using PX_Test::TestEvents;

namespace {

// The first published float parameter with a range: one the host may move freely.
int32_t firstFloatParameter(PX_AudioMan* core) {
    for (int32_t n = 0; n < core->getNumParameters(true); ++n) {
        const ::ParameterInfo* r = core->getParameterInfo(n, true);
        if (r->getKind() == k_float && r->maxValue > r->minValue && (r->flags & kAutomatableFlag)) return n;
    }
    return -1;
}

Event noteOn(int16_t channel, int16_t pitch, int32_t offset) {
    Event e{};
    e.type = Event::kNoteOnEvent;
    e.sampleOffset = offset;
    e.noteOn.channel = channel;
    e.noteOn.pitch = pitch;
    e.noteOn.velocity = 0.5f;
    return e;
}

} // namespace

BOOST_FIXTURE_TEST_SUITE(vst3_process, InitializedProcessor)

BOOST_AUTO_TEST_CASE(only_the_last_point_of_a_queue_is_written) {
    const int32_t number = firstFloatParameter(processor->getCore());
    BOOST_REQUIRE_GE(number, 0);
    TestChanges changes;
    changes.add(static_cast<PX_VST3::ParamID>(number), {{0, 0.1}, {10, 0.2}, {20, 0.9}});
    BOOST_CHECK_EQUAL(block(64, &changes), kResultOk);
    BOOST_CHECK_CLOSE(processor->getParamNormalized(static_cast<PX_VST3::ParamID>(number)), 0.9, 1e-3);
}

BOOST_AUTO_TEST_CASE(proxies_program_and_bad_identifiers) {
    handler.restarts(); // the initial latency report may come with the first tick; not here
    TestChanges changes;
    changes
        .add(200000 + 2 * 130 + 64, {{0, 1.0}})  // sustain on channel index 2
        .add(200000 + 3 * 130 + 1, {{0, 0.25}})  // mod wheel
        .add(400001, {{0, 0.5}})                 // program 64
        .add(300000, {{0, 0.5}})                 // no such range
        .add(200000 + 16 * 130 + 64, {{0, 0.5}}) // channel 17
        .add(99999, {{0, 0.5}})                  // no such parameter
        .add(400002, {{0, 0.5}});
    BOOST_CHECK_EQUAL(block(64, &changes), kResultOk);
    BOOST_CHECK_EQUAL(processor->getParamNormalized(200000 + 2 * 130 + 64), 1.0);
    BOOST_CHECK_EQUAL(processor->getParamNormalized(200000 + 64), 0.0); // channel 0's pedal: its own
    BOOST_CHECK_CLOSE(processor->getParamNormalized(400001), 64.0 / 127.0, 1e-9);
    const auto restarts = handler.restarts();
    BOOST_REQUIRE(!restarts.empty());
    BOOST_CHECK_EQUAL(restarts.back().flags, 0x14);

    // Bank select asks for new titles after the block.
    TestChanges bank;
    bank.add(200000 + 0, {{0, 0.0}});
    block(16, &bank);
    BOOST_CHECK_EQUAL(handler.restarts().back().flags, 0x10);

    // The audio thread only counts the bad identifiers; the timer writes the line.
    BOOST_CHECK(!log.contains("VST3 got bad parameter"));
    PX_Platform::advanceManualTimers(60);
    BOOST_CHECK(log.contains("VST3 got bad parameter 400002 (4 bad identifiers since the last report)"));
}

BOOST_AUTO_TEST_CASE(output_silence_flags_say_what_the_block_wrote) {
    // Whatever the host left in the flags, they end set for the silent channels only.
    const struct {
        const char* name;
        bool bypassed;
        float input;
        uint64_t hostFlags, expected;
    } cases[] = {
        {"tape running on a tone", false, 0.25f, ~uint64_t{0}, 0},
        {"bypassed on silence", true, 0.0f, 0, 0x3},
        {"bypassed on a tone", true, 0.25f, 0x3, 0},
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT(c.name) {
            TestChanges bypass;
            bypass.add(400000, {{0, c.bypassed ? 1.0 : 0.0}});
            block(64, &bypass); // the switch lands
            std::vector<float> left(256, c.input), right(256, c.input);
            float* channels[2] = {left.data(), right.data()};
            AudioBusBuffers input{}, output{};
            input.numChannels = output.numChannels = 2;
            input.channelBuffers32 = output.channelBuffers32 = channels;
            output.silenceFlags = c.hostFlags;
            ProcessData data = PX_Test::blockData(256, &input, &output);
            BOOST_REQUIRE_EQUAL(processor->process(data), kResultOk);
            BOOST_CHECK_EQUAL(output.silenceFlags, c.expected);
        }
    }
}

BOOST_AUTO_TEST_CASE(transport_tempo_and_bar_length) {
    PX_ProcessDescription* pd = processor->getCore()->getProcessDescription();
    block(32);
    BOOST_CHECK_EQUAL(pd->tempo, 120.0);
    BOOST_CHECK_EQUAL(pd->quartersPerBar, 4.0f);
    BOOST_CHECK_EQUAL(pd->numSamples, 32);

    for (const auto& c : PX_Test::kTransportCases) {
        ProcessContext context{};
        context.tempo = c.tempo;
        context.timeSigNumerator = c.numerator;
        context.timeSigDenominator = c.denominator;
        context.projectTimeMusic = 8.0;
        context.barPositionMusic = 8.0;
        block(32, nullptr, nullptr, nullptr, &context);
        PX_Test::checkTransport(pd, c);
    }
}

BOOST_AUTO_TEST_CASE(channel_pointers_of_odd_buses) {
    PX_ProcessDescription* pd = processor->getCore()->getProcessDescription();
    std::vector<float> mono(64, 0.0f), left(64, 0.0f), right(64, 0.0f);
    float* in[1] = {mono.data()};
    float* out[2] = {left.data(), right.data()};
    AudioBusBuffers input{}, output{};
    input.numChannels = 1;
    input.channelBuffers32 = in;
    output.numChannels = 2;
    output.channelBuffers32 = out;
    ProcessData data = PX_Test::blockData(64, &input, &output);
    BOOST_CHECK_EQUAL(processor->process(data), kResultOk);
    // A mono main input serves both core inputs.
    BOOST_CHECK(pd->inputs[0] == mono.data() && pd->inputs[1] == mono.data());
    BOOST_CHECK(pd->outputs[0] == left.data() && pd->outputs[1] == right.data());

    // A flush: no samples, no buffers. The core still runs, over no channels.
    ProcessData flush{};
    BOOST_CHECK_EQUAL(processor->process(flush), kResultOk);
    BOOST_CHECK(pd->inputs[0] == nullptr && pd->outputs[0] == nullptr);

    // Frames but no output bus: nothing is processed and reports wait for the next block.
    processor->meterChanged(0, 0);
    ProcessData noOutput = PX_Test::blockData(64, &input, nullptr);
    BOOST_CHECK_EQUAL(processor->process(noOutput), kResultOk);
    BOOST_CHECK_EQUAL(processor->getReportCount(), 1);
    // More than 16 output channels are cut to the 16 the core has.
    std::vector<std::vector<float>> many(20, std::vector<float>(64, 0.0f));
    std::vector<float*> pointers;
    for (auto& c : many) pointers.push_back(c.data());
    AudioBusBuffers wide{};
    wide.numChannels = 20;
    wide.channelBuffers32 = pointers.data();
    ProcessData surround = PX_Test::blockData(64, &wide, &wide);
    BOOST_CHECK_EQUAL(processor->process(surround), kResultOk);
    BOOST_CHECK(pd->outputs[15] == pointers[15]);
    // The reports are sent (and cleared) after a processed block.
    BOOST_CHECK_EQUAL(processor->getReportCount(), 0);
}

// Random host blocks through the processor give the samples of the same blocks given to a core
// directly, and the processor's block path allocates nothing.
BOOST_AUTO_TEST_CASE(random_blocks_match_the_core_driven_directly_and_allocate_nothing) {
    struct Block {
        int32_t frames;
        std::vector<std::pair<PX_VST3::ParamID, double>> changes;
        std::vector<Event> events;
    };
    std::mt19937 random(4596);
    PX_AudioMan* core = processor->getCore();
    const std::vector<int32_t> floats = PX_Test::movableFloats(core, kAutomatableFlag);
    BOOST_REQUIRE(!floats.empty());
    std::vector<Block> blocks(1000);
    for (Block& b : blocks) {
        b.frames = random() % 8 == 0 ? 0 : static_cast<int32_t>(random() % 4097);
        for (int k = static_cast<int>(random() % 3); k > 0; --k)
            b.changes.emplace_back(static_cast<PX_VST3::ParamID>(floats[random() % floats.size()]),
                                   static_cast<double>(random() % 1001) / 1000.0);
        if (random() % 4 == 0)
            b.events.push_back(noteOn(static_cast<int16_t>(random() % 17),
                                      static_cast<int16_t>(36 + random() % 48),
                                      b.frames > 0 ? static_cast<int32_t>(random() % b.frames) : 0));
    }
    // Through the processor.
    randomFloatSeed();
    int allocations = 0;
    const std::vector<float> viaProcessor = PX_Test::renderBlocks(
        blocks, [&](const Block& b, std::vector<float>& left, std::vector<float>& right) {
            float* channels[2] = {left.data(), right.data()};
            AudioBusBuffers bus{};
            bus.numChannels = 2;
            bus.channelBuffers32 = channels;
            TestChanges changes;
            for (const auto& [id, value] : b.changes) changes.add(id, {{0, value}});
            TestEvents events;
            events.events = b.events;
            ProcessData data = b.frames > 0 ? PX_Test::blockData(b.frames, &bus, &bus) : ProcessData{};
            data.inputParameterChanges = &changes;
            data.inputEvents = &events;
            PX_Test::AllocationCounter counter;
            processor->process(data);
            allocations += counter.count();
        });
    BOOST_CHECK_EQUAL(allocations, 0);

    // The same blocks given to a core directly, as the adapter would.
    PX_Test::DirectCore direct("host_tests", "VST3");
    randomFloatSeed();
    const std::vector<float> viaCore = PX_Test::renderBlocks(
        blocks, [&](const Block& b, std::vector<float>& left, std::vector<float>& right) {
            for (const auto& [id, value] : b.changes) {
                const NavoParameter p(*direct.core.getParameterInfo(static_cast<int32_t>(id), true));
                direct.core.setParameterValue(p.record().ParamID, static_cast<float>(p.toPlain(value)),
                                              false);
            }
            for (const Event& e : b.events)
                direct.core.receiveEvent(0, e.noteOn.channel <= 15 ? e.noteOn.channel : 0,
                                         static_cast<float>(e.noteOn.pitch) + e.noteOn.tuning * 0.01f,
                                         e.noteOn.velocity * 127.0f, static_cast<uint32_t>(e.sampleOffset));
            direct.block(left.data(), right.data(), b.frames);
        });
    BOOST_CHECK_EQUAL(viaProcessor.size(), viaCore.size());
    BOOST_CHECK_EQUAL(PX_Test::differingWords(viaProcessor, viaCore), 0u);
}

BOOST_AUTO_TEST_SUITE_END()
