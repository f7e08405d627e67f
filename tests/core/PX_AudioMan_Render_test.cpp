/*
 * Tests the core's block processing. It checks how host blocks of any length are cut into 16-frame
 * chunks for the modules, and how 16 frames of base latency carry partial chunks between blocks.
 * It also covers output-level ramps, meters, MIDI timing, bypass, state-restore silencing, channel
 * layouts, swing transport and modulation lists. A Rig builds a RenderCore whose only module,
 * ChunkLog, passes audio through and records each call's chunk count, so tests can check both the
 * chunk schedule and sample-exact output. streamMismatches feeds a per-channel impulse train
 * through random block lengths. Rig sets the manual timer driver before initializing, so deferred
 * work runs only when a test calls Adapter::tick.
 */
#include "PlexarFrame/core/PX_ChannelLayout.h"
#include "PlexarFrame/core/PX_MultiChannelRenderer.h"
#include "PlexarFrame/params/PX_ModulationRecord.h"
#include "PlexarFrame/runtime/PX_MemoryRecord.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_math.h"
#include "tests/core/CoreHarness.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

using PX_Test::AllocationCounter;

namespace {

// Caps the stored chunk counts; calls keeps counting past the cap, and taken() returns at most
// this many.
constexpr int kMaxCalls = 4096;

// A pass-through module that notes the chunk count of every call and can play a state restore
// finishing inside the block. It has one float parameter "Depth" (0 to 10) for the modulation lists.
class ChunkLog : public PX_AudioObject {
public:
    explicit ChunkLog(PX_AudioMan* core) : PX_AudioObject(core, "Log: ChunkLog") { configure(0, 1, 2, 0, 0); }
    int32_t getStateSize() override { return 16; }
    int32_t getParameterBlockSize() override { return 16; }
    const ParameterInfo* getParameterInfo(int32_t index) override {
        // Static, so the returned pointer outlives the call. The range 0 to 10 is what gives the
        // modulation test its maximum of 10 and a rangeFactor of 0.1.
        static const ParameterInfo depth("Depth", "Depth", k_float, 0.0f, 10.0f, 1.0f);
        return index == 0 ? &depth : nullptr;
    }
    // The parameter's value lives at the start of parameterBlock, which is the cell the modulation
    // test expects as targetCell.
    void* getValueCell(int32_t index) override { return index == 0 ? parameterBlock : nullptr; }
    void process(int32_t*, int32_t* numChunks, PX_ModuleRecord*, PX_ProcessDescription*) override {
        if (calls < kMaxCalls) chunks[calls] = *numChunks;
        ++calls;
        // When armed, adds one to the given counter during the first call only and then disarms.
        // The counter thus changes while the core is inside the block.
        if (finishRestore) {
            finishRestore->fetch_add(1);
            finishRestore = nullptr;
        }
    }
    // Chunk counts of the calls since the last forget, in 16-frame chunks.
    std::vector<int32_t> taken() const {
        return std::vector<int32_t>(chunks, chunks + (calls < kMaxCalls ? calls : kMaxCalls));
    }
    // Only resets the count. taken() reads just the first calls entries, so old values in chunks
    // never show.
    void forget() { calls = 0; }

    int32_t chunks[kMaxCalls] = {};
    int32_t calls = 0;
    std::atomic<uint32_t>* finishRestore = nullptr;
};

// The harness core with the chunk log as its only module, and a record of its InterCom messages.
class RenderCore : public CoreHarness::Core {
public:
    void createModules() override {
        // The raw pointer lets tests read and reset the log after the core has taken the module.
        log = new ChunkLog(this);
        addModule(log);
    }
    void sendInterComMessage(const char* addressees, const char* subject, const char* body) override {
        // Each message is kept as "addressees|subject|body", for example
        // "ViewMan|COM_LATENCY_EMERGENCY|reset".
        messages.push_back(std::string(addressees) + "|" + subject + "|" + body);
    }
    ChunkLog* log = nullptr;
    std::vector<std::string> messages;
};

class MidiLog : public PX_MidiEventChain {
public:
    void receiveEvent(int32_t, int32_t id, float, float, uint32_t time) override {
        // Keeps the id and time of the first 16 events and drops any after that.
        if (count < 16) events[count++] = {id, time};
    }
    struct Event {
        int32_t id;
        uint32_t time;
    } events[16] = {};
    int32_t count = 0;
};

// One core at 48 kHz with unity output level, driven the way an adapter drives it.
struct Rig {
    // channels sets the output count. baseLatency sets preference slot 1, rendererKind 2 selects
    // the multi-channel renderer, and modulationRecords sizes the modulation list.
    explicit Rig(int32_t channels = 2, bool baseLatency = true, uint32_t rendererKind = 1,
                 int32_t modulationRecords = 0) {
        PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
        core = std::make_unique<RenderCore>();
        core->pluginInfo.numChannels = static_cast<uint32_t>(channels);
        core->pluginInfo.rendererKind = rendererKind;
        core->numModulationRecords = modulationRecords;
        core->initialize();
        // The process description exists only after initialize.
        pd = core->getProcessDescription();
        pd->setSampleRate(48000.0);
        setBaseLatency(baseLatency);
        // An output of 100 is unity gain. The later tests read 50 as a gain of 0.5.
        core->mainCircuit->parameters()->output = 100.0f;
        // Reset after setting the output, so outputGain already sits at the target and the first
        // block does not ramp.
        core->reset();
        // Discards any module calls made while initializing and resetting.
        core->log->forget();
        for (auto& buffer : in) buffer.assign(kMax, 0.0f);
        for (auto& buffer : out) buffer.assign(kMax, 0.0f);
    }

    void setBaseLatency(bool on) {
        // Preference slot 1 holds the base-latency switch. Setting the latency again makes the
        // core apply the changed switch; with it on, the reported latency is the declared one plus
        // 16.
        core->audioPreferenceValues[1] = on ? 1 : 0;
        core->setLatencySamples(core->latencySamples);
    }

    // One block of `frames` frames over the first `channels` buffers of `in` and `out`.
    void run(int32_t frames, int32_t channels = 2) {
        pd->numSamples = frames;
        for (int32_t c = 0; c < PX_ProcessDescription::kMaxChannels; ++c) {
            // Channels beyond `channels` get null pointers, which is how the core sees how many
            // are present.
            pd->inputs[c] = c < channels ? in[c].data() : nullptr;
            pd->outputs[c] = c < channels ? out[c].data() : nullptr;
            pd->sideChain[c] = nullptr;
        }
        pd->tempo = 120.0;
        core->process();
    }

    static constexpr int32_t kMax = 8192;
    std::unique_ptr<RenderCore> core;
    PX_ProcessDescription* pd = nullptr;
    std::vector<float> in[4];
    std::vector<float> out[4];
};

// The test signal of channel c at stream frame t: a sparse impulse train, different per channel.
float impulse(int64_t t, int32_t c) {
    // Nonzero where 7t + 3c is a multiple of 97, with the value 1 + c. For example, channel 0 has
    // 1.0 at t = 0 and t = 97. The per-channel values would expose swapped channels.
    return (t * 7 + c * 3) % 97 == 0 ? static_cast<float>(1 + c) : 0.0f;
}

// Streams `blocks` of random lengths through the rig and counts the frames whose output is not the
// input of exactly 16 frames earlier.
int streamMismatches(Rig& rig, int32_t channels, int blocks, std::mt19937& random, int32_t maxLength,
                     bool oddOnly = false) {
    std::uniform_int_distribution<int32_t> length(1, maxLength);
    int64_t t = 0;
    int mismatches = 0;
    for (int b = 0; b < blocks; ++b) {
        int32_t n = length(random);
        // Setting the low bit turns, for example, 64 into 65, so no block is a multiple of 16 and
        // the carry path runs every time.
        if (oddOnly) n |= 1;
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t i = 0; i < n; ++i) rig.in[c][i] = impulse(t + i, c);
        rig.run(n, channels);
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t i = 0; i < n; ++i) {
                // The first 16 stream frames must be silent, since nothing earlier was fed in.
                const int64_t from = t + i - 16;
                const float expected = from >= 0 ? impulse(from, c) : 0.0f;
                // Exact comparison: at unity gain the 16-frame delay must reproduce the input bit
                // for bit.
                if (rig.out[c][i] != expected) ++mismatches;
            }
        t += n;
    }
    return mismatches;
}

void fillRamp(std::vector<float>& v, float start) {
    // Each value names the frame it came from, so an output of 49 means input frame 48 of a ramp
    // that starts at 1.
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = start + static_cast<float>(i);
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_AudioMan_Render)

BOOST_AUTO_TEST_CASE(aligned_blocks_run_in_chunks_of_64_without_latency) {
    Rig rig(2, false);
    fillRamp(rig.in[0], 1.0f);
    fillRamp(rig.in[1], -500.0f);
    rig.run(512);
    // Without base latency, 512 frames go straight to the modules as 8 calls of 4 chunks, or 64
    // frames each, and the output is the input unchanged.
    BOOST_TEST(rig.core->log->taken() == std::vector<int32_t>(8, 4), boost::test_tools::per_element());
    BOOST_TEST(std::memcmp(rig.out[0].data(), rig.in[0].data(), 512 * sizeof(float)) == 0);
    BOOST_TEST(std::memcmp(rig.out[1].data(), rig.in[1].data(), 512 * sizeof(float)) == 0);
    BOOST_TEST(rig.pd->chunkCounter == 32u);
    BOOST_TEST(rig.core->latencyEmergency.load() == 0);
    BOOST_TEST(rig.core->channelLayout.layoutKind == 3.0f); // two outputs: stereo layout
    BOOST_TEST(rig.pd->channelPositions == rig.core->channelLayout.positions);
    // 512 frames at 120 bpm and 48 kHz.
    BOOST_TEST(rig.pd->position == 512.0 / 24000.0, boost::test_tools::tolerance(1e-12));

    // Called with another length, the aligned path cuts it down to whole chunks and says so.
    PX_Test::LogCapture log;
    rig.core->log->forget();
    rig.pd->numSamples = 100;
    rig.core->processAligned16();
    BOOST_TEST(log.contains("ALERT! BUFFERSIZE 100 mod 16 = 4, but not zero"));
    BOOST_TEST(log.contains("Turning it into 96 frames"));
    BOOST_TEST(rig.pd->numSamples == 96);
    // The 96 frames are 6 chunks, handed over as one call of 4 and one of 2.
    BOOST_TEST(rig.core->log->taken() == (std::vector<int32_t>{4, 2}), boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(an_odd_length_turns_the_base_latency_on_through_the_timer) {
    Rig rig(2, false);
    PX_Test::LogCapture log;
    fillRamp(rig.in[0], 1.0f);
    fillRamp(rig.in[1], 1.0f);
    rig.run(100);
    // The block itself already runs with the 16 frames of latency...
    BOOST_TEST(rig.core->log->taken() == (std::vector<int32_t>{4, 3}), boost::test_tools::per_element());
    for (int i = 0; i < 16; ++i) BOOST_TEST(rig.out[0][i] == 0.0f);
    for (int i = 16; i < 100; ++i) BOOST_TEST(rig.out[0][i] == rig.in[0][i - 16]);
    // ...but the switch, the log line and the message wait for the timer.
    BOOST_TEST(!log.contains("resetting base latency pref"));
    BOOST_TEST(rig.core->preferencesSet.empty());
    BOOST_TEST(rig.core->messages.empty());
    // The odd length is held here until the timer deals with it.
    BOOST_TEST(rig.core->latencyEmergency.load() == 100);

    // Later blocks keep the latency even at a multiple of 16 before the timer runs.
    rig.run(64);
    // Frame 0 of this block is stream frame 100, so it must equal stream frame 84 from the first
    // block's ramp.
    BOOST_TEST(rig.out[0][0] == rig.in[0][84]);
    BOOST_TEST(CoreHarness::Adapter::tick() == 1);
    const std::vector<std::string> set = {"BaseLatencyBuffer16=YES"};
    BOOST_TEST(rig.core->preferencesSet == set, boost::test_tools::per_element());
    BOOST_TEST(log.contains("resetting base latency pref because num samples = 100"));
    const std::vector<std::string> sent = {"ViewMan|COM_LATENCY_EMERGENCY|reset"};
    BOOST_TEST(rig.core->messages == sent, boost::test_tools::per_element());

    log.clear();
    // Another odd block, once the latency is already forced, neither logs nor sends a second
    // message.
    rig.run(100);
    CoreHarness::Adapter::tick();
    BOOST_TEST(!log.contains("resetting base latency pref"));
    BOOST_TEST(rig.core->messages.size() == 1u);

    // Once the preference holds, the forced path gives way to it.
    rig.core->audioPreferenceValues[1] = 1;
    CoreHarness::Adapter::tick();
    // After the preference itself holds, the next tick clears the forced flag.
    BOOST_TEST(rig.core->baseLatencyForced.load() == 0);
}

BOOST_AUTO_TEST_CASE(turning_the_base_latency_on_loses_no_frame) {
    for (int32_t channels : {2, 4}) {
        Rig rig(channels, false);
        for (int32_t c = 0; c < channels; ++c) fillRamp(rig.in[c], 1.0f + 1000.0f * static_cast<float>(c));
        rig.run(64, channels);
        rig.setBaseLatency(true);
        for (int32_t c = 0; c < channels; ++c) fillRamp(rig.in[c], 65.0f + 1000.0f * static_cast<float>(c));
        rig.run(64, channels);
        for (int32_t c = 0; c < channels; ++c)
            for (int i = 0; i < 64; ++i)
                BOOST_TEST(rig.out[c][i] == static_cast<float>(49 + i) + 1000.0f * static_cast<float>(c));
    }
}

BOOST_AUTO_TEST_CASE(two_blocks_of_100_carry_exactly_16_frames) {
    Rig rig;
    fillRamp(rig.in[0], 1.0f);
    fillRamp(rig.in[1], 1001.0f);
    rig.run(100);
    BOOST_TEST(rig.core->log->taken() == (std::vector<int32_t>{4, 3}), boost::test_tools::per_element());
    // 16 + 96 frames were produced as 7 chunks, or 112 frames; 100 went out and 12 remain. Of the
    // 100 input frames, 96 were chunked and 4 wait.
    BOOST_TEST(rig.core->carriedOutputFrames == 12);
    BOOST_TEST(rig.core->carriedInputFrames == 4);
    for (int i = 0; i < 16; ++i) BOOST_TEST(rig.out[1][i] == 0.0f);
    for (int i = 16; i < 100; ++i) BOOST_TEST(rig.out[1][i] == rig.in[1][i - 16]);

    rig.core->log->forget();
    fillRamp(rig.in[0], 101.0f);
    fillRamp(rig.in[1], 1101.0f);
    rig.run(100);
    // 4 carried + 100 new input frames fill 6 chunks and leave 8. 12 + 96 output frames send 100
    // and keep 8. The two carries always add up to 16.
    BOOST_TEST(rig.core->log->taken() == (std::vector<int32_t>{4, 2}), boost::test_tools::per_element());
    BOOST_TEST(rig.core->carriedOutputFrames == 8);
    BOOST_TEST(rig.core->carriedInputFrames == 8);
    for (int i = 0; i < 100; ++i) {
        BOOST_TEST(rig.out[0][i] == static_cast<float>(101 + i - 16));
        BOOST_TEST(rig.out[1][i] == static_cast<float>(1101 + i - 16));
    }
}

BOOST_AUTO_TEST_CASE(a_block_shorter_than_the_carried_output_calls_no_module) {
    Rig rig;
    fillRamp(rig.in[0], 1.0f);
    rig.run(100); // D = 12, U = 4
    rig.core->log->forget();
    fillRamp(rig.in[0], 101.0f);
    rig.run(8);
    // The 8 frames come from the 12 carried output frames, leaving 4. The 4 + 8 input frames still
    // fill no chunk, so no module runs.
    BOOST_TEST(rig.core->log->calls == 0);
    BOOST_TEST(rig.core->carriedOutputFrames == 4);
    BOOST_TEST(rig.core->carriedInputFrames == 12);
    for (int i = 0; i < 8; ++i) BOOST_TEST(rig.out[0][i] == static_cast<float>(101 + i - 16));
    // The stream goes on seamlessly.
    fillRamp(rig.in[0], 109.0f);
    rig.run(40);
    // 12 + 40 input frames give 3 chunks and leave 4. 4 + 48 output frames send 40 and keep 12,
    // with no gap at the seam.
    for (int i = 0; i < 40; ++i) BOOST_TEST(rig.out[0][i] == static_cast<float>(109 + i - 16));
}

BOOST_AUTO_TEST_CASE(a_mono_output_sums_both_channels_at_half_the_level) {
    Rig rig;
    for (int i = 0; i < 128; ++i) {
        rig.in[0][i] = 2.0f;
        rig.in[1][i] = 6.0f;
    }
    PX_ProcessDescription* pd = rig.pd;
    auto runMono = [&](int32_t n) {
        pd->numSamples = n;
        pd->inputs[0] = rig.in[0].data();
        pd->inputs[1] = rig.in[1].data();
        pd->outputs[0] = rig.out[0].data();
        // Both outputs point at one buffer, which is what the core treats as a mono output.
        pd->outputs[1] = rig.out[0].data();
        rig.core->process();
    };
    runMono(64); // ramps from 1.0 to the halved target 0.5
    BOOST_TEST(rig.core->outputGain == 0.5f);
    runMono(64);
    for (int i = 0; i < 64; ++i) BOOST_TEST(rig.out[0][i] == 4.0f); // (2 + 6) x 0.5
}

BOOST_AUTO_TEST_CASE(the_output_level_ramps_over_the_block) {
    Rig rig;
    for (int i = 0; i < 64; ++i) rig.in[0][i] = rig.in[1][i] = 1.0f;
    rig.core->mainCircuit->parameters()->output = 0.0f;
    // Reset takes the new output level, so the gain starts at 0.
    rig.core->reset(); // D = 0, outputGain 0
    rig.run(64);       // fills the input carries with ones
    rig.core->mainCircuit->parameters()->output = 100.0f;
    rig.run(64);
    // On the latency path the gain steps after each frame: frame f gets f/64, from 0 at f = 0 to
    // 63/64, reaching 1 at the end.
    for (int f = 0; f < 64; ++f) BOOST_TEST(rig.out[0][f] == static_cast<float>(f) / 64.0f);
    BOOST_TEST(rig.core->outputGain == 1.0f);

    // The aligned path steps before each frame.
    Rig aligned(2, false);
    for (int i = 0; i < 64; ++i) aligned.in[0][i] = 1.0f;
    aligned.core->mainCircuit->parameters()->output = 50.0f;
    aligned.run(64);
    float g = 1.0f;
    for (int f = 0; f < 64; ++f) {
        // Here the gain starts at 1 and heads to 0.5, so frame 0 already has 1 - 0.5/64.
        g += -0.5f / 64.0f;
        BOOST_TEST(aligned.out[0][f] == g);
    }
    BOOST_TEST(aligned.core->outputGain == 0.5f);
}

BOOST_AUTO_TEST_CASE(midi_events_reach_the_chunk_that_holds_them) {
    Rig rig;
    MidiLog chain;
    rig.core->PX_MidiEventChain::next = &chain;
    rig.core->pushMidiEvent(0, 1, 60.0f, 90.0f, 70); // second chunk of 48 frames, offset 6
    rig.core->pushMidiEvent(0, 2, 60.0f, 90.0f, 3);
    rig.core->pushMidiEvent(0, 3, 60.0f, 90.0f, 150); // beyond the 112 frames produced
    rig.run(100);
    // Events arrive in time order, not push order. Their times are relative to the start of the
    // module call that holds them: 70 lies in the second call, which starts at frame 64.
    BOOST_TEST_REQUIRE(chain.count == 2);
    BOOST_TEST(chain.events[0].id == 2);
    BOOST_TEST(chain.events[0].time == 3u);
    BOOST_TEST(chain.events[1].id == 1);
    BOOST_TEST(chain.events[1].time == 6u);
    rig.run(64);
    BOOST_TEST_REQUIRE(chain.count == 3);
    BOOST_TEST(chain.events[2].id == 3);
    // Unlinks the chain, which is destroyed before the rig because it was declared after it.
    rig.core->PX_MidiEventChain::next = nullptr;
}

BOOST_AUTO_TEST_CASE(meters_decay_over_a_silent_block) {
    Rig rig(2, false);
    rig.core->meters[0][0] = 0.5f;
    rig.core->meters[1][0] = 0.8f;
    rig.pd->numSamples = 64;
    rig.pd->inputs[0] = rig.in[0].data(); // silent
    rig.pd->inputs[1] = nullptr;
    rig.pd->outputs[0] = rig.out[0].data();
    rig.pd->outputs[1] = rig.out[1].data();
    rig.core->process();
    float peak = 0.8f;
    for (int i = 0; i < 64; ++i) peak *= 0.999f;
    // A silent block scales the level by 0.93 once, while the peak decays by 0.999 per frame.
    BOOST_TEST(rig.core->getInputLevel(0) == 0.5f * 0.93f);
    BOOST_TEST(rig.core->meters[1][0] == peak);
    // A channel with no input reads as -1, as do the absent channel 2 and any out-of-range index.
    BOOST_TEST(rig.core->getInputLevel(1) == -1.0f);
    BOOST_TEST(rig.core->meters[1][1] == 0.0f);
    BOOST_TEST(rig.core->getInputLevel(2) == -1.0f);
    BOOST_TEST(rig.core->getInputLevel(99) == -1.0f);
    BOOST_TEST(rig.core->inputLevelDB == PX_math::levelToDecibel(0.5f * 0.93f));

    // A full-scale block on the output side: level sqrt(64 x 0.03 / 64), peak 1.
    rig.core->meters[2][0] = 0.0f;
    rig.core->meters[3][0] = 0.0f;
    for (int i = 0; i < 64; ++i) rig.in[0][i] = i % 2 ? 1.0f : -1.0f;
    rig.core->process();
    BOOST_TEST(rig.core->getOutputLevel(0) == std::sqrt(64.0f * (0.03f / 64.0f)),
               boost::test_tools::tolerance(1e-6f));
    BOOST_TEST(rig.core->meters[3][0] == 1.0f);
    BOOST_TEST(rig.core->outputPeakDB == PX_math::levelToDecibel(1.0f));
}

// The meters of a stereo pair, worked out four samples at a time, hold the words of the
// one-channel path, which steps sample by sample (here: each channel alone in a core of its own):
// over blocks of any length, through magnitudes that are not numbers, infinite, below the normal
// range, zero of either sign, and from an absent channel's level.
BOOST_AUTO_TEST_CASE(pair_meters_match_the_one_channel_steps) {
    Rig pair(2, false);
    // The single rigs run with one channel, so their meters step sample by sample. The pair rig
    // measures both channels together.
    Rig single[2] = {Rig(2, false), Rig(2, false)};
    const float peaks[2] = {0.3f, 0.0f};
    const float levels[2] = {0.2f, -1.0f};
    for (int c = 0; c < 2; ++c) {
        // Channel 1 starts from the level -1 that an absent channel reports.
        pair.core->meters[1][c] = single[c].core->meters[1][0] = peaks[c];
        pair.core->meters[0][c] = single[c].core->meters[0][0] = levels[c];
    }
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(), 1e-40f, -0.0f, 0.0f, -2.5f};
    uint32_t seed = 99u;
    int32_t t = 0;
    for (const int32_t frames : {64, 37, 3, 128, 1, 16, 250}) {
        for (int c = 0; c < 2; ++c)
            for (int32_t i = 0; i < frames; ++i, ++t) {
                // A linear congruential step. The top 24 bits scaled by 2^-23 give x in [-1, 1).
                seed = seed * 1664525u + 1013904223u;
                float x = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
                // About one sample in 41 is swapped for a special value.
                if (seed % 41u == 0u) x = specials[(seed >> 9) % 5u];
                if (t > 600 && t < 700) x *= 1e-3f; // a quiet stretch: the decayed peak leads
                if (frames == 250 && c == 1 && i == 200) x = std::numeric_limits<float>::infinity();
                pair.in[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] = x;
                single[c].in[0][static_cast<std::size_t>(i)] = x;
            }
        pair.run(frames);
        for (int c = 0; c < 2; ++c) {
            single[c].run(frames, 1);
            // Compares bit patterns, so NaN and the sign of zero must match too.
            const auto bits = [](float x) { return std::bit_cast<uint32_t>(x); };
            BOOST_TEST(bits(pair.core->meters[1][c]) == bits(single[c].core->meters[1][0]),
                       "peak of channel " << c << ", block of " << frames);
            BOOST_TEST(bits(pair.core->meters[0][c]) == bits(single[c].core->meters[0][0]),
                       "level of channel " << c << ", block of " << frames);
        }
    }
}

BOOST_AUTO_TEST_CASE(impulse_trains_come_out_16_frames_later_for_any_block_lengths) {
    // A fixed seed makes the block lengths the same on every run.
    std::mt19937 random(20261214);
    Rig stereo;
    BOOST_TEST(streamMismatches(stereo, 2, 1000, random, 4096) == 0);
    Rig quad(4);
    BOOST_TEST(streamMismatches(quad, 4, 1000, random, 4096) == 0);
    BOOST_TEST(quad.core->channelLayout.layoutKind == 0.0f); // four outputs: the surround layout
    // However the blocks fell, the two carries still add up to the 16 frames of latency.
    BOOST_TEST(quad.core->carriedInputFrames + quad.core->carriedOutputFrames == 16);
}

BOOST_AUTO_TEST_CASE(blocks_of_odd_lengths_allocate_nothing) {
    {
        // The counter sees both kinds of allocation.
        AllocationCounter counter;
        auto plain = std::make_unique<int>(1);
        void* tracked = PX_MALLOC(64);
        // Checks that the counter sees both operator new and PX_MALLOC before relying on its zero
        // below.
        BOOST_TEST(counter.count() == 2);
        PX_FREE(tracked);
    }
    std::mt19937 random(7);
    Rig stereo;
    Rig quad(4);
    int mismatches = 0;
    int allocations = 0;
    {
        // Only the streaming is counted; the rigs were built outside the counter.
        AllocationCounter counter;
        mismatches += streamMismatches(stereo, 2, 10000, random, 700, true);
        mismatches += streamMismatches(quad, 4, 2000, random, 700, true);
        allocations = counter.count();
    }
    BOOST_TEST(allocations == 0);
    BOOST_TEST(mismatches == 0);
}

BOOST_AUTO_TEST_CASE(a_host_bypass_plays_the_input_back_delayed_by_the_reported_latency) {
    for (int32_t declared : {0, 40}) {
        Rig rig;
        // With the base latency on, the reported latency adds 16 to the declared value: 16 and 56
        // here.
        rig.core->setLatencySamples(declared);
        const int32_t latency = rig.core->pluginInfo.reportedLatency;
        BOOST_TEST(latency == declared + 16);
        std::mt19937 random(3);
        std::uniform_int_distribution<int32_t> length(1, 300);
        int64_t t = 0;
        int mismatches = 0;
        for (int b = 0; b < 60; ++b) {
            const int32_t n = length(random);
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t i = 0; i < n; ++i) rig.in[c][i] = impulse(t + i, c) + static_cast<float>(c);
            rig.core->bypassRequested = b >= 20 ? 1 : 0;
            rig.run(n);
            if (b >= 20)
                for (int32_t c = 0; c < 2; ++c)
                    for (int32_t i = 0; i < n; ++i) {
                        const int64_t from = t + i - latency;
                        const float expected = from >= 0 ? impulse(from, c) + static_cast<float>(c) : 0.0f;
                        if (rig.out[c][i] != expected) ++mismatches;
                    }
            t += n;
        }
        BOOST_TEST(mismatches == 0);
    }
}

BOOST_AUTO_TEST_CASE(a_state_restore_inside_the_block_silences_it_and_resets) {
    Rig rig;
    fillRamp(rig.in[0], 1.0f);
    fillRamp(rig.in[1], 1.0f);
    rig.run(100);
    // A restore runs while the block does and ends inside it.
    rig.core->stateRestoreCount.store(1);
    rig.core->log->finishRestore = &rig.core->stateRestoreCount;
    rig.run(100);
    for (int i = 0; i < 100; ++i) BOOST_TEST(rig.out[0][i] == 0.0f);
    BOOST_TEST(rig.core->stateRestoreCount.load() == 0u);
    BOOST_TEST(rig.core->carriedOutputFrames == 0); // reset
    // Reset leaves no output carried and 16 input frames waiting, so the next block again comes
    // out 16 frames late.
    BOOST_TEST(rig.core->carriedInputFrames == 16);
    BOOST_TEST(rig.core->resettingFromBlock.load() == 0);
    rig.run(100);
    for (int i = 16; i < 100; ++i) BOOST_TEST(rig.out[0][i] == rig.in[0][i - 16]);
}

BOOST_AUTO_TEST_CASE(the_chunk_renderer_keeps_16_frames_of_latency) {
    Rig rig(2, true, 2);
    std::mt19937 random(11);
    BOOST_TEST(streamMismatches(rig, 2, 300, random, 1000) == 0);
    const PX_MultiChannelRenderer& r = *rig.core->getMultiChannelRenderer();
    // The renderer splits the same 16 frames between its input and output latency counts.
    BOOST_TEST(r.inLatencyCount + r.outLatencyCount == 16);
    BOOST_TEST(r.getNumChannels() == 2);

    // The output level applies as one factor per block, a block's step of the way.
    rig.core->mainCircuit->parameters()->output = 50.0f;
    for (int i = 0; i < 200; ++i) rig.in[0][i] = rig.in[1][i] = 1.0f;
    rig.run(200);
    rig.run(200);
    BOOST_TEST(rig.out[0][100] == 0.5f);
}

BOOST_AUTO_TEST_CASE(renderer_layouts_set_the_channel_groups) {
    PX_MultiChannelRenderer r;
    BOOST_TEST(r.getNumChannels() == 2);
    // A new renderer maps each channel to itself and holds all 16 frames as output latency.
    BOOST_TEST(r.outputChannelMap[15] == 15);
    BOOST_TEST(r.outLatencyCount == 16);
    BOOST_TEST(r.gain == -1.0f);
    const int32_t expected[] = {2, 4, 8, 16, 16};
    for (int32_t kind = 0; kind < 5; ++kind) {
        // Layout kinds 0 to 4 give 2, 4, 8, 16 and 16 channels.
        r.setLayout(kind);
        BOOST_TEST(r.getNumChannels() == expected[kind]);
    }
    r.setLayout(9); // changes nothing
    BOOST_TEST(r.groupSizes[15] == 1);
}

BOOST_AUTO_TEST_CASE(channel_layouts_map_the_host_channels) {
    float buffer[16] = {};
    struct Case {
        const char* name;
        int32_t inputs, outputs, layout, surround;
        float kind;
        std::vector<int32_t> inputMap, outputMap, passMap;
        std::vector<float> positions; // the first six
    };
    const Case cases[] = {
        {"stereo", 2, 2, 0, 0, 3.0f, {0, 1, -1, -1}, {0, 1, -1, -1}, {0, 0, 1, 1}, {-1, 1, 0, 0, 0, 0}},
        {"mono out", 2, 1, 0, 0, 7.0f, {0, 0, -1, -1}, {0, -1, -1, -1}, {0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {"quad", 4, 4, 0, 0, 0.0f, {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 0, 0, 0}, {-1, 1, 0, 0, -2, 2}},
        {"three in", 3, 4, 0, 0, 1.0f, {0, 1, 2, -1}, {0, 1, 2, 3}, {0, 0, 0, 0}, {-1, 1, 0, -2, 2, -3}},
        {"pair 2-3", 4, 4, 3, 0, 4.0f, {2, 3, -1, -1}, {-1, -1, 0, 1}, {1, 1, 0, 0}, {-1, 1, 0, 0, 0, 0}},
        {"centre off",
         6,
         6,
         0,
         2,
         2.0f,
         {0, 1, 4, 5},
         {0, 1, -1, -1},
         {0, 0, 1, 1},
         {-0.5f, 0.5f, -1.5f, 1.5f, -2.5f, 2.5f}},
        {"lfe pass", 4, 4, 0, 1, 1.0f, {0, 1, 2, 2}, {0, 1, 2, -1}, {0, 0, 0, 1}, {-1, 1, 0, 0, -2, 2}},
        {"upmix", 2, 4, 7, 0, 9.0f, {0, 1, 0, 1}, {0, 1, 2, 3}, {0, 0, 0, 0}, {-1, 1, 0, 0, -2, 2}},
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name) {
            PX_ProcessDescription pd;
            // One shared buffer serves every present channel; the cases differ only in which
            // pointers are null. A map entry of -1 marks a channel that is not mapped.
            for (int k = 0; k < 16; ++k) {
                pd.inputs[k] = k < c.inputs ? buffer : nullptr;
                pd.outputs[k] = k < c.outputs ? buffer : nullptr;
            }
            pd.channelLayout = c.layout;
            pd.surroundOptions = c.surround;
            PX_ChannelLayout layout;
            layout.setUp(pd);
            BOOST_TEST(layout.layoutKind == c.kind);
            for (int k = 0; k < 4; ++k) {
                BOOST_TEST(layout.inputMap[k] == c.inputMap[k]);
                BOOST_TEST(layout.outputMap[k] == c.outputMap[k]);
                BOOST_TEST(layout.passMap[k] == c.passMap[k]);
            }
            for (int k = 0; k < 6; ++k) BOOST_TEST(layout.positions[k] == c.positions[k]);
        }
    }
}

BOOST_AUTO_TEST_CASE(swing_warps_the_phase) {
    Rig rig;
    PX_ProcessDescription* pd = rig.pd;
    pd->swingAmount = 50.0f;
    pd->swingBase = 4; // rate 0.5 cycles per quarter
    pd->tempo = 120.0;
    struct Case {
        double position, phase, warped;
        float light;
    };
    // At 0.5 cycles per quarter, position 1.0 is phase 0.5 and 1.5 is phase 0.75. With swing 50
    // these warp to 0.375 and 0.65625, and the light is on only in the later case.
    const Case cases[] = {{1.0, 0.5, 0.375, 0.0f}, {1.5, 0.75, 0.65625, 1.0f}, {0.0, 0.0, 0.0, 0.0f}};
    for (const Case& c : cases) {
        pd->position = c.position;
        pd->swungPosition = 0.0;
        rig.core->updateTransport(0);
        BOOST_TEST(pd->swingPhase == c.phase);
        BOOST_TEST(pd->swungPhase == c.warped);
        BOOST_TEST(pd->swingLight == c.light);
        BOOST_TEST(pd->position == c.position); // not committed
    }
    // Without swing the clock follows the song position.
    pd->swingAmount = 0.0f;
    pd->position = 3.0;
    rig.core->updateTransport(480);
    BOOST_TEST(pd->swungPosition == 3.0);
    // 480 frames at 24000 frames per quarter are 0.02 of a quarter, so the next position is 3.02.
    BOOST_TEST(pd->swingAdvance == 0.02, boost::test_tools::tolerance(1e-12));
    BOOST_TEST(pd->nextPosition == 3.02, boost::test_tools::tolerance(1e-12));
    BOOST_TEST(pd->swingLight == 1.0f);
}

BOOST_AUTO_TEST_CASE(bar_lines_and_slow_tempi) {
    Rig rig(2, false);
    PX_ProcessDescription* pd = rig.pd;
    PX_Test::LogCapture log;
    // 120 bpm at 48 kHz: 64 frames are 1/375 of a quarter; the bar line at 4 falls inside.
    pd->numSamples = 64;
    pd->position = 4.0 - 0.001;
    pd->barStart = 0.0;
    rig.core->process();
    // 64 frames are about 0.00267 of a quarter, more than the 0.001 left before 4, so the bar line
    // is crossed.
    BOOST_TEST(pd->barCrossed == 1);
    BOOST_TEST(!log.contains("bpm < 10.0"));
    pd->tempo = 5.0;
    pd->numSamples = 128;
    rig.core->process();
    BOOST_TEST(log.contains("bpm < 10.0 - 5.00"));
    // With a tempo below 10 the core logs the tempo and marks no bar as crossed.
    BOOST_TEST(pd->barCrossed == 0);
}

BOOST_AUTO_TEST_CASE(modulation_lists_follow_the_records) {
    Rig rig(2, true, 1, 3);
    PX_ProcessDescription* pd = rig.pd;
    BOOST_TEST_REQUIRE(pd->numModulationCircuits == 1);
    int32_t depth = -1, page = -1;
    for (std::size_t i = 0; i < rig.core->manager->table.size(); ++i) {
        if (std::strcmp(rig.core->manager->table[i].shortName, "Depth") == 0) depth = static_cast<int32_t>(i);
        if (std::strcmp(rig.core->manager->table[i].shortName, "PAGE") == 0) page = static_cast<int32_t>(i);
    }
    BOOST_TEST_REQUIRE(depth >= 0);
    BOOST_TEST_REQUIRE(page >= 0);
    // Of the three records only the float target ends up in the apply and restore lists, as index
    // 2.
    pd->modulationRecords[0].target = page;  // an integer: not modulated
    pd->modulationRecords[1].target = 9999;  // no such parameter
    pd->modulationRecords[2].target = depth; // the float
    // Marks the lists for rebuilding; the next block rebuilds them and clears the flag.
    rig.core->markModulationDirty();
    rig.run(64);
    BOOST_TEST(rig.core->modulationDirty.load() == 0);
    BOOST_TEST(pd->applyCount[0] == 1);
    BOOST_TEST(pd->restoreCount[0] == 1);
    BOOST_TEST(pd->applyList[0] == 2);
    BOOST_TEST(pd->restoreList[0] == 2);
    const PX_ModulationRecord& m = pd->modulationRecords[2];
    BOOST_TEST(m.targetCell == rig.core->log->getValueCell(0));
    BOOST_TEST(m.maximum == 10.0f);
    // rangeFactor is 1 / (10 - 0) for Depth's range.
    BOOST_TEST(m.rangeFactor == 0.1f, boost::test_tools::tolerance(1e-6f));
    BOOST_TEST(pd->modulationRecords[0].targetCell == nullptr);
}

BOOST_AUTO_TEST_CASE(latency_compensation_lines_delay_by_the_reported_latency) {
    Rig rig;
    rig.core->setLatencySamples(24); // reported 40 with the base latency
    rig.core->addSampleDelays();
    PX_SampleDelay* first = rig.core->sampleDelays[0];
    // A second call keeps the lines already built; there are 16 of them, one per channel slot.
    rig.core->addSampleDelays(); // kept
    BOOST_TEST(rig.core->sampleDelays[0] == first);
    BOOST_TEST(rig.core->sampleDelays[15] != nullptr);
    PX_ProcessDescription* pd = rig.pd;
    pd->numSamples = 64;
    for (int i = 0; i < 64; ++i) rig.in[0][i] = rig.in[1][i] = static_cast<float>(i + 1);
    pd->inputs[0] = rig.in[0].data();
    pd->inputs[1] = rig.in[1].data();
    pd->outputs[0] = rig.out[0].data();
    pd->outputs[1] = nullptr; // the second channel is left out, and so are the ones after it
    rig.core->readSampleDelays();
    // A delay of 40 means frame i holds input frame i - 40, whose value is i - 39; the first 40
    // frames are zeros.
    for (int i = 0; i < 64; ++i) BOOST_TEST(rig.out[0][i] == (i < 40 ? 0.0f : static_cast<float>(i - 39)));
    BOOST_TEST(rig.core->getInputLevel(0) == 0.0f);
    BOOST_TEST(rig.core->getOutputLevel(1) == -1.0f);
    BOOST_TEST(rig.core->meters[3][1] == 0.0f);

    // Writing keeps the history: the next read starts 40 frames back in it.
    rig.core->writeSampleDelays();
    for (int i = 0; i < 64; ++i) rig.in[0][i] = 0.0f;
    rig.core->readSampleDelays();
    BOOST_TEST(rig.out[0][0] == 25.0f); // frame 64 + 0 - 40 of the stream 1, 2, ..., 64, 1, 2, ...
}

BOOST_AUTO_TEST_CASE(denormals_and_non_numbers_become_zero) {
    float samples[6] = {1e-40f, -0.0f, INFINITY, NAN, 0.25f, -3.0f};
    // Denormals, infinities and NaN all become +0, and negative zero becomes +0 as well, which the
    // signbit check confirms.
    PX_AudioMan::flushDenormals(samples, 6);
    const float expected[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.25f, -3.0f};
    for (int i = 0; i < 6; ++i) BOOST_TEST(samples[i] == expected[i]);
    BOOST_TEST(!std::signbit(samples[1]));
}

BOOST_AUTO_TEST_SUITE_END()
