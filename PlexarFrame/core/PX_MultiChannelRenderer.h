// PX_MultiChannelRenderer: the core's chunk renderer for plug-in definitions whose renderer kind is
// 2 or more. It cuts each host block into chunks of at most 64 frames (whole 16-frame chunks only)
// and keeps 16 frames of latency split between the input frames it holds back (inLatency) and the
// output frames it still owes the host (outLatency). Embedded in the core, which fills its module
// record from the root circuit before every block. Channels are walked group by group (setLayout).
// audio thread, realtime-safe, under the core's render lock (setLayout and reset: any thread that
// holds the lock or runs before the first block).
#pragma once

#include "PlexarFrame/core/PX_ModuleRecord.h"

#include <cstdint>

class PX_AudioMan;
struct PX_ProcessDescription;

class PX_MultiChannelRenderer {
public:
    static constexpr int kChannels = 16;
    static constexpr int kLatency = 16;           // frames held back in all, inLatency + outLatency
    static constexpr int kDiagnosticRenders = 20; // renders per process that log their steps

    // Layout 0, reset, and the identity output channel map.
    PX_MultiChannelRenderer();

    // Channels per group for the copy loops: 0 {2}, 1 {2, 2}, 2 {8}, 3 {2, 1 x 14}, 4 {1 x 16};
    // other kinds change nothing.
    void setLayout(int32_t kind);
    // Empties both latency buffers: 0 frames held back on the input side, 16 owed on the output
    // side; the next render takes the output level at once.
    void reset();
    // One host block of the record's numSamples frames: the held-back input frames and the new
    // ones are processed in whole 16-frame chunks, the owed output frames go out first, and the
    // chunk frames the host has no room for are owed to the next block. Applies the root circuit's
    // output level. Answers the frames produced by the chunks.
    int32_t render(PX_AudioMan* core, PX_ProcessDescription* processDescription);

    // The channels the copy loops walk: the group sizes added up, at most 16.
    int32_t getNumChannels() const;

    PX_ModuleRecord moduleRecord;                 // the root circuit's record
    PX_ProcessFunction processFunction = nullptr; // the root circuit's process function
    float inLatency[kChannels][kLatency] = {};    // per channel, input frames held back
    float outLatency[kChannels][kLatency] = {};   // per channel, output frames still owed
    int32_t groupSizes[kChannels] = {};           // channels per group, 0 ends the list
    int32_t outputChannelMap[kChannels] = {};     // host output c takes work channel outputChannelMap[c]
    int32_t inLatencyCount = 0;
    int32_t outLatencyCount = kLatency;
    int32_t framesLeft = 0; // host input frames not yet consumed
    int32_t inputFramesRead = 0;
    int32_t outputFramesWritten = 0;
    float gain = -1.0f; // output gain of the last block; below 0: take the target at once

private:
    enum class Buffer { InLatency, OutLatency, Input, Output, WorkIn, WorkOut };
    float* channelOf(Buffer buffer, int32_t channel, PX_ProcessDescription* pd);
    // Copies frames of every walked channel; a destination equal to the previous channel's is
    // written once. Logs the copy while `diagnostics` is set.
    void copyBuffers(Buffer from, int32_t fromOffset, Buffer to, int32_t toOffset, int32_t frames,
                     PX_ProcessDescription* pd);
    bool diagnostics = false;
};
