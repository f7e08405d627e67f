/*
 * Runs the root circuit's process function over each host block in whole 16-frame chunks of up to
 * 64 frames, keeping a fixed 16-frame latency. Input frames that fill no whole chunk wait in
 * inLatency for the next block. Chunk output the block has no room for waits in outLatency and
 * leads the next block's output. Between renders inLatencyCount plus outLatencyCount stays 16, and
 * the output level is applied to the whole block last.
 */
#include "PlexarFrame/core/PX_MultiChannelRenderer.h"

#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_CircuitObject.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/core/PX_Relaxed.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <atomic>
#include <cstring>

namespace {

// Frames per chunk; every chunk size is a multiple of this.
constexpr int kChunk = 16;
constexpr int kMaxChunk = PX_ProcessDescription::kWorkFrames;

// The first renders of the process log their steps; shared by every instance.
std::atomic<int32_t> diagnosticCountdown{PX_MultiChannelRenderer::kDiagnosticRenders};

// Indexed in the Buffer enumerators' order; used only for the diagnostic log lines.
const char* nameOf(int buffer) {
    static const char* const names[] = {"inlatency", "outLatency",     "input",
                                        "output",    "AudioInBuffers", "AudioOutBuffers"};
    return names[buffer];
}

} // namespace

PX_MultiChannelRenderer::PX_MultiChannelRenderer() {
    setLayout(0);
    reset();
    for (int c = 0; c < kChannels; ++c) outputChannelMap[c] = c;
}

void PX_MultiChannelRenderer::setLayout(int32_t kind) {
    if (kind < 0 || kind > 4) return;
    for (int32_t& g : groupSizes) g = 0;
    switch (kind) {
    case 0:
        groupSizes[0] = 2;
        break;
    case 1:
        groupSizes[0] = groupSizes[1] = 2;
        break;
    case 2:
        groupSizes[0] = 8;
        break;
    case 3:
        groupSizes[0] = 2;
        // Group 0 takes two channels and groups 1 to 14 one each, 16 channels in all.
        for (int i = 1; i < 15; ++i) groupSizes[i] = 1;
        break;
    default:
        for (int32_t& g : groupSizes) g = 1;
        break;
    }
}

void PX_MultiChannelRenderer::reset() {
    std::memset(inLatency, 0, sizeof(inLatency));
    std::memset(outLatency, 0, sizeof(outLatency));
    inLatencyCount = 0;
    // All 16 latency frames start on the output side, so the first block begins with 16 frames of
    // silence.
    outLatencyCount = kLatency;
    framesLeft = 0;
    inputFramesRead = 0;
    outputFramesWritten = 0;
    gain = -1.0f;
}

int32_t PX_MultiChannelRenderer::getNumChannels() const {
    int32_t n = 0;
    // Stops at the first empty group; layout 1 gives 2 + 2 = 4 channels.
    for (int i = 0; i < kChannels && groupSizes[i] > 0; ++i) n += groupSizes[i];
    return n < kChannels ? n : kChannels;
}

float* PX_MultiChannelRenderer::channelOf(Buffer buffer, int32_t c, PX_ProcessDescription* pd) {
    switch (buffer) {
    case Buffer::InLatency:
        return inLatency[c];
    case Buffer::OutLatency:
        return outLatency[c];
    case Buffer::Input:
        return pd->inputs[c];
    case Buffer::Output:
        return pd->outputs[c];
    case Buffer::WorkIn:
        // Work channel c starts c * 64 floats into the work buffers; a channel the circuit lacks
        // gives null, which copyBuffers skips as a destination and reads as silence as a source.
        return c < pd->numCircuitChannels ? pd->workBuffers + c * kMaxChunk : nullptr;
    case Buffer::WorkOut: {
        const int32_t w = outputChannelMap[c];
        return w >= 0 && w < pd->numCircuitChannels ? pd->workBuffers + w * kMaxChunk : nullptr;
    }
    }
    return nullptr;
}

void PX_MultiChannelRenderer::copyBuffers(Buffer from, int32_t fromOffset, Buffer to, int32_t toOffset,
                                          int32_t frames, PX_ProcessDescription* pd) {
    if (frames <= 0) return;
    if (diagnostics)
        PX_STD::print("copyBuffers %s + %d to %s + %d, numsamples %d", nameOf(static_cast<int>(from)),
                      fromOffset, nameOf(static_cast<int>(to)), toOffset, frames);
    const float* previous = nullptr;
    const int32_t channels = getNumChannels();
    for (int32_t c = 0; c < channels; ++c) {
        float* dst = channelOf(to, c, pd);
        if (!dst || dst == previous) continue;
        previous = dst;
        const float* src = channelOf(from, c, pd);
        // A missing source channel gives silence.
        if (src)
            std::memmove(dst + toOffset, src + fromOffset, sizeof(float) * static_cast<std::size_t>(frames));
        else
            std::memset(dst + toOffset, 0, sizeof(float) * static_cast<std::size_t>(frames));
    }
}

int32_t PX_MultiChannelRenderer::render(PX_AudioMan* core, PX_ProcessDescription* pd) {
    if (!core || !pd || !pd->workBuffers) return 0;
    const int32_t n = pd->numSamples > 0 ? pd->numSamples : 0;
    // Logs only while the countdown, read before its decrement, is above 1, so the render that
    // takes it from 2 to 1 is the last to log.
    diagnostics = diagnosticCountdown.load(std::memory_order_relaxed) > 0 &&
                  diagnosticCountdown.fetch_sub(1, std::memory_order_relaxed) > 1;
    if (diagnostics) PX_STD::print("PX_MultiChannelRenderer::render %d", n);

    // Counts that break the sum of 16 are repaired by putting all the latency on the output side.
    if (inLatencyCount + outLatencyCount != kLatency || inLatencyCount < 0 || outLatencyCount < 0) {
        inLatencyCount = 0;
        outLatencyCount = kLatency;
    }
    if (diagnostics)
        PX_STD::print("start inLatencyCounter %d outLatencyCounter %d", inLatencyCount, outLatencyCount);

    framesLeft = n;
    inputFramesRead = 0;
    // Chunk output lands after the owed frames, which are copied to the output start after the
    // loop.
    outputFramesWritten = outLatencyCount;
    int32_t produced = 0;
    int32_t left = n + inLatencyCount;
    int32_t kept = 0;
    int32_t lastSize = 0;
    const std::size_t workFloats = static_cast<std::size_t>(pd->numCircuitChannels) * kMaxChunk;

    while (left >= kChunk) {
        if (diagnostics) PX_STD::print("numSamplesLeftToProcess %d", left);
        std::memset(pd->workBuffers, 0, sizeof(float) * workFloats);
        // A full 64 while at least 64 frames remain, else the rest rounded down to 16s: 36 left
        // gives 32, and the loop ends with 4.
        const int32_t size = left >= kMaxChunk ? kMaxChunk : left & ~(kChunk - 1);
        if (diagnostics) PX_STD::print("chunkSize %d", size);

        // The held-back input frames lead the first chunk; the host's frames follow.
        const int32_t held = inLatencyCount;
        copyBuffers(Buffer::InLatency, 0, Buffer::WorkIn, 0, held, pd);
        copyBuffers(Buffer::Input, inputFramesRead, Buffer::WorkIn, held, size - held, pd);
        inputFramesRead += size - held;
        framesLeft -= size - held;
        inLatencyCount = 0;

        produced += size;
        core->updateTransport(size);
        // The MIDI range counts frames from the start of this block's first chunk, held frames
        // included.
        core->dispatchMidiEvents(static_cast<uint32_t>(produced - size), static_cast<uint32_t>(produced));
        pd->chunksRemaining = (left - size) / kChunk;
        int32_t start = 0;
        int32_t chunks = size / kChunk;
        if (processFunction) processFunction(&start, &chunks, &moduleRecord, pd);
        pd->chunkCounter += static_cast<uint64_t>(size / kChunk);
        if (diagnostics) PX_STD::print("\nrendered\n");

        // With 100 frames and 16 owed, the first 64-frame chunk emits 64 frames at offset 16 and
        // the second, 32-frame chunk only 20, keeping 12.
        int32_t emitted = n - outputFramesWritten;
        if (emitted > size) emitted = size;
        if (emitted < 0) emitted = 0;
        copyBuffers(Buffer::WorkOut, 0, Buffer::Output, outputFramesWritten, emitted, pd);
        outputFramesWritten += emitted;
        // Only the last chunk keeps frames: at most 16 frames overflow the block, and the last
        // chunk has at least 16.
        kept = size - emitted;
        lastSize = size;

        pd->position = pd->nextPosition;
        pd->swungPosition += pd->swingAdvance;
        left -= size;
    }
    if (diagnostics) PX_STD::print("numSamplesReadyForOutputLatency %d", kept);

    // The input frames no chunk took wait for the next block.
    const int32_t rest = n - inputFramesRead;
    // When no chunk ran, these frames are appended to the ones still held; after the loop they are
    // fewer than 16 and refill the emptied held buffer.
    copyBuffers(Buffer::Input, inputFramesRead, Buffer::InLatency, inLatencyCount, rest, pd);
    inLatencyCount += rest;
    inputFramesRead += rest;
    framesLeft = 0;
    if (diagnostics)
        PX_STD::print("post loop inLatencyCounter %d outLatencyCounter %d", inLatencyCount, outLatencyCount);

    // The owed frames lead the block's output; what the block cannot take moves up.
    const int32_t owed = outLatencyCount < n ? outLatencyCount : n;
    copyBuffers(Buffer::OutLatency, 0, Buffer::Output, 0, owed, pd);
    // Shifts the unsent owed frames to the front of outLatency; memmove allows the overlap.
    copyBuffers(Buffer::OutLatency, owed, Buffer::OutLatency, 0, outLatencyCount - owed, pd);
    outLatencyCount -= owed;
    if (kept > 0) {
        // The last chunk's unsent tail becomes owed output; in the example that is 12 frames from
        // offset 20, so 4 held plus 12 owed keeps the sum at 16.
        copyBuffers(Buffer::WorkOut, lastSize - kept, Buffer::OutLatency, outLatencyCount, kept, pd);
        outLatencyCount += kept;
    }
    if (diagnostics)
        PX_STD::print("post everything inLatencyCounter %d outLatencyCounter %d", inLatencyCount,
                      outLatencyCount);

    // The output level: one factor for the whole block, one step of the way to the new level.
    const PX_CircuitParameters* params = core->mainCircuit ? core->mainCircuit->parameters() : nullptr;
    // The output parameter is a percentage; without a root circuit or its parameters the level is
    // 1.
    const float target = params ? PX_Relaxed::load(params->output) * 0.01f : 1.0f;
    if (gain < 0.0f) gain = target;
    if (n > 0) {
        // Going from 1.0 to 0.5 over 100 frames gives the block a factor of 0.995; the next block
        // starts from 0.5.
        const float factor = gain + (target - gain) / static_cast<float>(n);
        const float* previous = nullptr;
        const int32_t channels = getNumChannels();
        for (int32_t c = 0; c < channels; ++c) {
            float* out = pd->outputs[c];
            if (!out || out == previous) continue;
            previous = out;
            for (int32_t i = 0; i < n; ++i) out[i] *= factor;
        }
    }
    gain = target;
    diagnostics = false;
    return produced;
}
