// PX_MarloBackEnd: the tape module's last stage, at the host rate on the module's output
// channels, which the oversampled core has just filled: playback integrator, makeup gain, repro
// EQ, compander decoder, output soft clip and output filters, the Delay mode's feedback send and
// dry/wet mix, output gain, Out Clip ("Over" meters only, "Clip" bounds to ±1), the output
// meters, the meter export into the value block, and the latency compensation delay of D
// samples. Bypassed, only the meter export and the latency delay run. Holds no state of its own:
// everything lives in PX_MarloState (rings, followers, filters) and PX_MarloParams (meters).
// Every operation: audio thread, realtime-safe.
//
// The module's process calls, per block (after PX_MarloBlock::compute):
//   not bypassed: PX_MarloFrontEnd::process (input channels, in place),
//                 tracker = PX_MarloCore::process (input channels → output channels),
//                 PX_MarloBackEnd::process (output channels, in place, tracker);
//   bypassed:     PX_MarloFrontEnd::processBypassed (input channels),
//                 PX_MarloBackEnd::processBypassed (input channels → output channels).
#pragma once

#include "Marlo/PX_MarloBlock.h"

namespace PX_MarloBackEnd {

// Weight of the dry signal in the Delay mode at Mix 0 (+4.96 dB).
inline constexpr float kDryBoost = 1.77f;

// The not-bypassed back end over `frames` frames (at most 64) of the output channels, in place.
// compClipTracker is what PX_MarloCore::process answered for the block; the output clip amounts
// join it and the compander clip meter takes the block's largest. Exports the meters and
// applies the latency delay (neither for the reference instance).
void process(PX_MarloState& state, PX_MarloParams& params, const PX_MarloBlock& block, float* left,
             float* right, int32_t frames, float compClipTracker);

// The bypassed back end: the input channels are copied to the output channels when they are not
// the same buffers, the compander clip meter decays, the meters are exported and the output is
// delayed by D, so that bypass and processing line up.
void processBypassed(PX_MarloState& state, PX_MarloParams& params, const float* inLeft, const float* inRight,
                     float* left, float* right, int32_t frames);

// Out Clip on one output pair: "Over" (0) leaves the pair alone and answers max(|L|, |R|) when
// that reaches 1, else 0; "Clip" (1, and any other value) soft-clips both to ±1 (soft clip 3 of
// x × 0.6942, no gain compensation) and answers the larger amount taken off.
float outClip(int32_t mode, float& left, float& right);

// The dry and wet weights of the Delay mode's mix from the mix fraction (Mix / 100)²:
// dry sqrt(1 − fraction) × 1.77, wet sqrt(fraction).
void mixWeights(float mixFraction, float& dry, float& wet);

// Writes the 13 process meters into the value block: the VU pair scaled by 0VU Ref (and by
// −1.3 dB in VU mode; square-rooted first in RMS mode), the others as the followers hold them.
// The scale's gain is remembered in the state block's memos.
void exportMeters(PX_MarloState& state, PX_MarloParams& params);

// The latency compensation delay, in place on both channels: each sample comes back D frames
// later through the 65536-frame latency rings (D limited to 0 .. 65535; 0 passes unchanged).
void delayLatency(PX_MarloState& state, float* left, float* right, int32_t frames);

} // namespace PX_MarloBackEnd
