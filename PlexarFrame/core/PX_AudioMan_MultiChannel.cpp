// PX_AudioMan: the render paths beside the stereo base-latency path: blocks whose length is a
// multiple of 16 without latency (processAligned16), more than two channels with the base latency
// (processMultiChannel), and the chunk renderer of renderer kinds 2 and above (renderChunk). All of
// them run on the audio thread under the render lock, called by `process` only: no allocation, no
// file, no lock but the MIDI queue's spin lock; the only log lines are the alerts of bad lengths.
#include "PlexarFrame/core/PX_AudioMan.h"

#include "PlexarFrame/core/PX_CircuitObject.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/core/PX_Relaxed.h"
#include "PlexarFrame/core/PX_StopWatch.h"
#include "PlexarFrame/params/PX_ParaMan.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_math.h"

#include <bit>
#include <cstring>

namespace {

// Every chunk count below is a frame count divided by this size, and the base-latency carries hold
// this many frames, so kLatency and kChunk agree at 16.
constexpr int32_t kChunk = 16;
// Stride between work channels in pd->workBuffers: channel c starts at work + c * kMaxChunk, and
// no sub-block is longer than this.
constexpr int32_t kMaxChunk = PX_ProcessDescription::kWorkFrames;
constexpr int32_t kLatency = 16;

// memmove rather than memcpy, so overlapping ranges are allowed, as when an output carry shifts
// its remainder to its own front; zero or negative counts do nothing.
void copyFrames(float* dst, const float* src, int32_t frames) {
    if (frames > 0) std::memmove(dst, src, sizeof(float) * static_cast<std::size_t>(frames));
}

void clearFrames(float* dst, int32_t frames) {
    if (frames > 0) std::memset(dst, 0, sizeof(float) * static_cast<std::size_t>(frames));
}

// Only whole groups of four are passed, so a remainder of one to three trailing frames is left as
// it is.
void flushFrames(float* samples, int32_t frames) {
    PX_math::flushDenormals4(reinterpret_cast<vf*>(samples), frames / 4);
}

// Where processing channel k's input and side chain go this block: its own work channels, or with
// packChannels the next free ones. A bit per work channel marks what the copies wrote.
struct InputRouting {
    const float* input[PX_ChannelLayout::kChannels] = {};
    const float* sideChain[PX_ChannelLayout::kChannels] = {};
    int32_t inputWork[PX_ChannelLayout::kChannels] = {};
    int32_t sideChainWork[PX_ChannelLayout::kChannels] = {};
    uint32_t written = 0; // work channels that receive host frames
    int32_t copied = 0;   // inputs plus side chains

    // Example with channels 3, pack on and host inputs only for k 0 and 2: k 0 gets work 0 and
    // side chain work 3; k 1 has no input and marks nothing; k 2 gets work 1 and side chain work
    // 4. Without pack, k 2 would use work 2 and side chain work 5. The result is written = bits 0,
    // 1, 3, 4 and copied = 4.
    void build(const PX_ProcessDescription& pd, const PX_ChannelLayout& layout, int32_t channels,
               int32_t workChannels, bool pack) {
        int32_t nextInput = 0;
        int32_t nextSideChain = 0;
        written = 0;
        copied = 0;
        for (int32_t k = 0; k < channels; ++k) {
            const int32_t i = layout.inputMap[k];
            // A map entry outside 0..kChannels-1 counts as no input for this channel.
            input[k] = i >= 0 && i < PX_ChannelLayout::kChannels ? pd.inputs[i] : nullptr;
            sideChain[k] = nullptr;
            // A channel without input keeps work channel k; the render loops clear that channel's
            // frames instead of copying.
            inputWork[k] = k;
            sideChainWork[k] = -1;
            if (!input[k]) continue;
            inputWork[k] = pack ? nextInput++ : k;
            written |= 1u << inputWork[k];
            ++copied;
            // Side chains sit after the first `channels` work channels. One is placed only below
            // workChannels and below 32, the width of the written mask.
            const int32_t s = channels + (pack ? nextSideChain : k);
            if (pd.sideChain[i] && s < workChannels && s < 32) {
                sideChain[k] = pd.sideChain[i];
                sideChainWork[k] = s;
                if (pack) ++nextSideChain;
                written |= 1u << s;
                ++copied;
            }
        }
    }

    // The work channels from the copies' count (rounded up to even) to the circuit's last, that
    // no copy writes, are cleared for a whole sub-block.
    void clearUnused(float* work, int32_t circuitChannels) const {
        // Neighbouring channels are cleared as one run.
        const auto unused = [this](int32_t c) { return c >= 32 || !(written & (1u << c)); };
        // The start rounds the copy count up to even: 3 copies start at 4, and 4 copies also start
        // at 4. Channels below the start are never cleared here. Channels from 32 up count as
        // unused because the mask cannot mark them.
        for (int32_t c = (copied + 1) & ~1; c < circuitChannels;) {
            if (!unused(c)) {
                ++c;
                continue;
            }
            int32_t end = c + 1;
            while (end < circuitChannels && unused(end)) ++end;
            // Adjacent channels are contiguous, so one call clears (end - c) full strides. That is
            // each channel's whole capacity, not only the sub-block's frames.
            clearFrames(work + c * kMaxChunk, (end - c) * kMaxChunk);
            c = end;
        }
    }
};

} // namespace

//--- blocks whose length is a multiple of 16 ----------------------------------------------------------

void PX_AudioMan::keepInputTail(const float* const* inputs, const float* const* sideChains, int32_t channels,
                                int32_t frames) {
    // The base-latency paths start from the carries: with the last 16 input frames waiting there,
    // a switch from this path to them loses no frame and repeats none.
    if (frames < kLatency || !latencyCarryBuffers) return;
    using CD = PX_ProcessDescription;
    // The carries are laid out for all plugin channels, even when `channels` is capped lower.
    const int32_t all = static_cast<int32_t>(pluginInfo.numChannels);
    for (int32_t k = 0; k < channels && k < all; ++k) {
        float* inCarry = CD::getCarryBuffer(latencyCarryBuffers, all, CD::kInputCarry, k);
        float* scCarry = CD::getCarryBuffer(latencyCarryBuffers, all, CD::kSideChainCarry, k);
        // With 64 frames this keeps frames 48 to 63. A missing source leaves 16 zero frames
        // instead of the previous block's tail.
        if (inputs[k])
            copyFrames(inCarry, inputs[k] + frames - kLatency, kLatency);
        else
            clearFrames(inCarry, kLatency);
        if (sideChains[k])
            copyFrames(scCarry, sideChains[k] + frames - kLatency, kLatency);
        else
            clearFrames(scCarry, kLatency);
    }
    // An empty output carry and a full input carry keep carried input plus carried output at 16,
    // the sum processMultiChannel expects.
    carriedOutputFrames = 0;
    carriedInputFrames = kLatency;
}

void PX_AudioMan::processAligned16() {
    PX_ProcessDescription* pd = processDescription;
    int32_t n = pd->numSamples > 0 ? pd->numSamples : 0;
    // Trims to a multiple of 16: 100 becomes 96. The trimmed count is written back to pd, and the
    // dropped frames are not rendered.
    if (n % kChunk != 0) {
        PX_STD::print("ALERT! BUFFERSIZE %d mod 16 = %d, but not zero", n, n % kChunk);
        n -= n % kChunk;
        PX_STD::print("Turning it into %d frames", n);
        pd->numSamples = n;
    }
    // Each sub-block ORs in a fresh load, and the accumulated value goes to finishBlock.
    uint32_t snapshot = stateRestoreCount.load();
    if (stopwatch) stopwatch->startStop(PX_StopWatch::kModeStart, static_cast<uint64_t>(n), pd->sampleRateD);
    const int32_t channels = pluginInfo.numChannels < 16 ? static_cast<int32_t>(pluginInfo.numChannels) : 16;
    updateMeters(false, channels, n);
    channelLayout.setUp(*pd);
    pd->channelPositions = channelLayout.positions;
    // The bound for side chain placement and for the output map below.
    const int32_t workChannels = pd->numCircuitChannels + static_cast<int32_t>(pluginInfo.numChannels);
    InputRouting routing;
    routing.build(*pd, channelLayout, channels, workChannels, pluginInfo.packChannels != 0);
    const bool haveRoot = prepareRootRecord();
    if (pluginInfo.numChannels > 2) {
        keepInputTail(routing.input, routing.sideChain, channels, n);
    } else {
        // The stereo path reads its channels with the second falling back to the first.
        const float* in[2] = {pd->inputs[0], pd->inputs[1] ? pd->inputs[1] : pd->inputs[0]};
        // Side chains are used only when the first input exists. A missing second side chain falls
        // back to the first.
        const float* sc[2] = {in[0] ? pd->sideChain[0] : nullptr, nullptr};
        sc[1] = in[0] ? (pd->sideChain[1] ? pd->sideChain[1] : sc[0]) : nullptr;
        keepInputTail(in, sc, 2, n);
    }

    const PX_CircuitParameters* params = mainCircuit ? mainCircuit->parameters() : nullptr;
    // The output parameter is scaled by 0.01, so 100 gives a gain of 1.0. With no circuit
    // parameters the target is unity.
    const float target = params ? PX_Relaxed::load(params->output) * 0.01f : 1.0f;
    // The change is spread over the whole block. From 0.5 to 1.0 over 256 frames the step is about
    // 0.00195, and the gain reaches the target by the last frame, up to float rounding.
    const float step = n > 0 ? (target - outputGain) / static_cast<float>(n) : 0.0f;
    float g = outputGain;
    // A settled gain (a step of +0 onto a gain other than -0) leaves g + step equal to g, word for
    // word: the ramp is then one factor, and the loop needs no chain through the gain.
    const bool settled = std::bit_cast<uint32_t>(step) == 0u && std::bit_cast<uint32_t>(g) != 0x80000000u;
    double nextBar = firstBarLine();
    float* const work = pd->workBuffers;

    for (int32_t offset = 0; offset < n;) {
        snapshot |= stateRestoreCount.load();
        const int32_t size = n - offset < kMaxChunk ? n - offset : kMaxChunk;
        const double swung = chunkTransport(size, &nextBar, 0);
        // A channel without input gets zeros in work channel k for this sub-block.
        for (int32_t k = 0; k < channels; ++k) {
            if (!routing.input[k]) {
                clearFrames(work + k * kMaxChunk, size);
                continue;
            }
            copyFrames(work + routing.inputWork[k] * kMaxChunk, routing.input[k] + offset, size);
            if (routing.sideChain[k])
                copyFrames(work + routing.sideChainWork[k] * kMaxChunk, routing.sideChain[k] + offset, size);
        }
        // Runs after the copies and clears only channels the routing did not mark, so no copied
        // frames are wiped.
        routing.clearUnused(work, pd->numCircuitChannels);
        if (size % kChunk != 0) PX_STD::print("ALERT! - Rendering incomplete chunk");
        dispatchMidiEvents(static_cast<uint32_t>(offset), static_cast<uint32_t>(offset + size));
        // Counts the 16-frame chunks left after this sub-block: 48 frames left gives 3.
        pd->chunksRemaining = (n - offset - size) / kChunk;
        int32_t start = 0;
        int32_t chunks = size / kChunk;
        // The start and the chunk count are passed by pointer, so the root record can read and
        // change them.
        if (haveRoot) rootRecord.processFunction(&start, &chunks, &rootRecord, pd);
        pd->chunkCounter += static_cast<uint64_t>(size / kChunk);

        for (int32_t k = 0; k < channels; ++k) {
            // An output whose map entry is out of range is skipped entirely: its host buffer is
            // not written this block.
            const int32_t w = channelLayout.outputMap[k];
            if (w < 0 || w >= workChannels) continue;
            float* source = work + w * kMaxChunk;
            // The flush happens even when the host gives no output buffer, because it works on the
            // work channel in place.
            flushFrames(source, size);
            float* out = pd->outputs[k];
            if (!out) continue;
            if (settled) {
                for (int32_t f = 0; f < size; ++f) out[offset + f] = source[f] * g;
                continue;
            }
            float gk = g;
            // The gain is stepped before the multiply, so the first frame uses g + step and the
            // last one lands on the target.
            for (int32_t f = 0; f < size; ++f) {
                gk += step;
                out[offset + f] = source[f] * gk;
            }
        }
        // The shared gain advances by the same number of steps as each channel's copy, so the next
        // sub-block continues the ramp even when no output was written.
        if (!settled)
            for (int32_t f = 0; f < size; ++f) g += step;
        commitChunkTransport(swung);
        offset += size;
    }
    outputGain = g;
    finishBlock(snapshot, n, n);
}

//--- more than two channels with the base latency ------------------------------------------------------

void PX_AudioMan::processMultiChannel() {
    PX_ProcessDescription* pd = processDescription;
    const int32_t n = pd->numSamples;
    uint32_t snapshot = stateRestoreCount.load();
    if (stopwatch) stopwatch->startStop(PX_StopWatch::kModeStart, static_cast<uint64_t>(n), pd->sampleRateD);
    const int32_t allChannels = static_cast<int32_t>(pluginInfo.numChannels);
    const int32_t channels = allChannels < 16 ? allChannels : 16;
    updateMeters(false, channels, n);
    channelLayout.setUp(*pd);
    pd->channelPositions = channelLayout.positions;
    const int32_t workChannels = pd->numCircuitChannels + allChannels;
    InputRouting routing;
    routing.build(*pd, channelLayout, channels, workChannels, pluginInfo.packChannels != 0);
    const bool haveRoot = prepareRootRecord();

    const PX_CircuitParameters* params = mainCircuit ? mainCircuit->parameters() : nullptr;
    const float target = params ? PX_Relaxed::load(params->output) * 0.01f : 1.0f;
    const float step = n > 0 ? (target - outputGain) / static_cast<float>(n) : 0.0f;
    float g = outputGain;
    double nextBar = firstBarLine();
    float* const work = pd->workBuffers;
    using CD = PX_ProcessDescription;
    auto carry = [&](CD::CarryKind kind, int32_t k) {
        return CD::getCarryBuffer(latencyCarryBuffers, allChannels, kind, k);
    };

    // d frames of output and u frames of input are carried between blocks. If they are out of
    // range, they are repaired so d + u = 16: a d of 20 becomes 0 with u 16.
    int32_t d = carriedOutputFrames;
    int32_t u = carriedInputFrames;
    if (d < 0 || d > kLatency) d = 0;
    if (d + u != kLatency) u = kLatency - d;
    // The first d output frames come from the carry, so only n - d frames still need rendering.
    int32_t remaining = n - d;
    int32_t hostIn = n;
    int32_t hostOut = n;
    int32_t produced = 0;
    int32_t carriedOut = d;

    while (remaining > 0) {
        snapshot |= stateRestoreCount.load();
        // A short remainder is rounded up to whole chunks: 40 becomes 48. The extra rendered
        // frames go into the output carry.
        const int32_t size = remaining >= kMaxChunk ? kMaxChunk : (remaining + kChunk - 1) & ~(kChunk - 1);
        produced += size;
        remaining -= size;
        const double swung = chunkTransport(size, &nextBar, 1);

        // Example with n 40, d 0, u 16: size 48 reads the 16 carried frames plus 32 fresh ones.
        // The 8 host frames left go into the input carry (nextU 8), and hostIn drops to 0.
        const int32_t inPos = n - hostIn;
        const int32_t fresh = size - u;
        const int32_t afterFresh = hostIn - fresh;
        // If at most 16 host frames follow the fresh ones, they all move to the carry. Otherwise
        // the carry takes the next u frames and hostIn still counts the rest.
        const int32_t nextU = afterFresh <= kLatency ? afterFresh : u;
        for (int32_t k = 0; k < channels; ++k) {
            float* inCarry = carry(CD::kInputCarry, k);
            float* scCarry = carry(CD::kSideChainCarry, k);
            if (!routing.input[k]) {
                clearFrames(work + k * kMaxChunk, size);
                // Clearing the whole carries keeps stale frames from returning if this input
                // reappears later.
                clearFrames(inCarry, CD::kCarryFrames);
                clearFrames(scCarry, CD::kCarryFrames);
                continue;
            }
            float* w = work + routing.inputWork[k] * kMaxChunk;
            copyFrames(w, inCarry, u);
            copyFrames(w + u, routing.input[k] + inPos, fresh);
            copyFrames(inCarry, routing.input[k] + inPos + fresh, nextU);
            if (routing.sideChain[k]) {
                float* s = work + routing.sideChainWork[k] * kMaxChunk;
                copyFrames(s, scCarry, u);
                copyFrames(s + u, routing.sideChain[k] + inPos, fresh);
                copyFrames(scCarry, routing.sideChain[k] + inPos + fresh, nextU);
            } else {
                clearFrames(scCarry, CD::kCarryFrames);
            }
        }
        hostIn = afterFresh - nextU;
        u = nextU;
        routing.clearUnused(work, pd->numCircuitChannels);

        // MIDI is dispatched by render position (produced), not by host offset; the two differ by
        // the carried frames.
        dispatchMidiEvents(static_cast<uint32_t>(produced - size), static_cast<uint32_t>(produced));
        pd->chunksRemaining = remaining > 0 ? remaining / kChunk : 0;
        int32_t start = 0;
        int32_t chunks = size / kChunk;
        if (haveRoot) rootRecord.processFunction(&start, &chunks, &rootRecord, pd);
        pd->chunkCounter += static_cast<uint64_t>(size / kChunk);

        // Per output: its carried frames, then the chunk's frames under the ramp, the rest carried.
        const int32_t outPos = n - hostOut;
        const int32_t afterCarry = hostOut - carriedOut;
        int32_t emit = size - carriedOut;
        int32_t nextCarried = carriedOut;
        // Continuing the example: with 40 host frames left and 48 rendered, 40 are emitted and 8
        // are carried.
        if (afterCarry < emit) {
            nextCarried = size - afterCarry;
            emit = afterCarry;
        }
        for (int32_t k = 0; k < channels; ++k) {
            const int32_t wc = channelLayout.outputMap[k];
            if (wc < 0 || wc >= workChannels) continue;
            float* source = work + wc * kMaxChunk;
            flushFrames(source, size);
            float* out = pd->outputs[k];
            float* outCarry = carry(CD::kOutputCarry, k);
            // The old carry is written out before the loop below overwrites the carry with this
            // chunk's tail, so this order must stay.
            if (out) copyFrames(out + outPos, outCarry, carriedOut);
            float gk = g;
            int32_t f = 0;
            // Here the multiply comes before the step, so the first frame uses g itself.
            for (; f < emit; ++f) {
                if (out) out[outPos + carriedOut + f] = source[f] * gk;
                gk += step;
            }
            for (; f < size; ++f) {
                outCarry[f - emit] = source[f] * gk;
                gk += step;
            }
        }
        for (int32_t f = 0; f < size; ++f) g += step;
        hostOut = afterCarry - emit;
        carriedOut = nextCarried;
        commitChunkTransport(swung);
    }

    // Host input left after the last chunk is appended behind the u frames already carried.
    if (hostIn > 0) {
        const int32_t inPos = n - hostIn;
        for (int32_t k = 0; k < channels; ++k) {
            if (!routing.input[k]) continue;
            copyFrames(carry(CD::kInputCarry, k) + u, routing.input[k] + inPos, hostIn);
            if (routing.sideChain[k])
                copyFrames(carry(CD::kSideChainCarry, k) + u, routing.sideChain[k] + inPos, hostIn);
        }
        u += hostIn;
    }
    if (hostOut > 0) {
        const int32_t outPos = n - hostOut;
        // Remaining host output is filled from the carry. The unpaid carry frames shift to its
        // front, an overlapping move.
        const int32_t paid = hostOut < carriedOut ? hostOut : carriedOut;
        for (int32_t k = 0; k < channels; ++k) {
            float* outCarry = carry(CD::kOutputCarry, k);
            if (pd->outputs[k]) copyFrames(pd->outputs[k] + outPos, outCarry, paid);
            copyFrames(outCarry, outCarry + paid, carriedOut - paid);
        }
    }
    // Stored so that the two carries again sum to 16. In the example both become 8, and a
    // following 40-frame block emits 8 carried frames first.
    carriedInputFrames = u;
    carriedOutputFrames = kLatency - u;
    outputGain = g;
    // produced can differ from n, since it counts rendered frames, rounding included.
    finishBlock(snapshot, n, produced);
}

//--- the chunk renderer ----------------------------------------------------------------------------------

int32_t PX_AudioMan::renderChunk() {
    PX_ProcessDescription* pd = processDescription;
    // Without a process description no frames are produced.
    if (!pd) return 0;
    // MIDI is swapped and sorted before the bypass check, so it happens on bypassed blocks too.
    swapMidiBuffers();
    midiBuffer.sortReadRange();
    if (bypassRequested) {
        bypassBlock();
        return 0;
    }
    const int32_t n = pd->numSamples > 0 ? pd->numSamples : 0;
    writeBypassHistory();
    resetNesting = 0;
    // The lists are rebuilt only when the flag is set, not on every chunk.
    if (modulationDirty.load()) buildModulationLists();
    if (stopwatch) stopwatch->startStop(PX_StopWatch::kModeStart, static_cast<uint64_t>(n), pd->sampleRateD);
    updateMeters(false, 2, n);
    prepareRootRecord();
    // The record and its process function are handed over after prepareRootRecord, so the renderer
    // uses this block's root record.
    multiChannelRenderer.moduleRecord = rootRecord;
    multiChannelRenderer.processFunction = rootRecord.processFunction;
    const int32_t produced = multiChannelRenderer.render(this, pd);
    // The activity level decays by a factor of 0.97 per call, to about half after 23 calls.
    midiActivity.store(midiActivity.load(std::memory_order_relaxed) * 0.97f, std::memory_order_relaxed);
    // Events are carried relative to the frames actually rendered, not to the host block length.
    carryMidiEvents(static_cast<uint32_t>(produced));
    updateMeters(true, 2, n);
    if (PX_ParaMan* manager = getMeterTarget()) manager->pollMeters(n);
    // The flag is cleared before the stopwatch stops, so the CPU load step below runs with it
    // already at zero.
    rendering.store(0);
    if (stopwatch) {
        stopwatch->startStop(PX_StopWatch::kModeStop, static_cast<uint64_t>(n), pd->sampleRateD);
        if (PX_ParaMan* manager = getMeterTarget())
            manager->setCpuLoad(static_cast<float>(stopwatch->cpuLoad));
    }
    // The count of rendered frames, 0 when bypassed or without a description.
    return produced;
}
