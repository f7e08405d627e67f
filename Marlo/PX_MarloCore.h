// PX_MarloCore: the tape module's oversampled stage, between the host-rate front end and the
// host-rate back end. It upsamples the front end's output into the state block's work buffer,
// runs the delay stage (the tape delay lines read by the repro heads, with wow and flutter) and
// the tape core (bias, saturation with hysteresis, hiss and asperity, head bump, gap loss and the
// playback head's response), and downsamples into the module's output channels. With Bypass
// Tape on, a plain gain (head 1's levels) replaces the delay stage and the core. Holds no state
// of its own: everything lives in PX_MarloState; it reads the block's values of PX_MarloBlock.
// Rates: the delay stage runs at 4 × host for F of 8 or 4 and 2 × host for F of 2; the core at
// F × host. Delays are in delay-stage samples. Every operation: audio thread, realtime-safe.
// The block's own path runs the upsampler's second and third stages sample by sample inside
// the delay stage (same vectors, same order), so that their filter chains overlap in time.
// PX_MarloCore_Delay.cpp holds the delay stages and `process`, PX_MarloCore.cpp the tape core.
//
// Order within one not-bypassed block of the module's process:
//   PX_MarloBlock::compute → PX_MarloFrontEnd::process (input channels, in place)
//   → PX_MarloCore::process (input channels → work buffer → output channels)
//   → PX_MarloBackEnd::process (output channels, in place, with the tracker `process` answers).
#pragma once

#include "Marlo/PX_MarloBlock.h"

#include <algorithm>
#include <cmath>

namespace PX_MarloCore {

// sc: (2 − |v|) × v within ±1, the sign of v beyond (gain 2 at small signals). Clamping first
// gives the sign beyond ±1 without a branch.
inline float softClip(float v) {
    const float c = std::min(std::max(v, -1.0f), 1.0f);
    return (2.0f - std::fabs(c)) * c;
}

// sq: the sign of v beyond ±1; within, softClip of v × |v| (a square-law curve).
inline float softSquare(float v) {
    const float c = std::min(std::max(v, -1.0f), 1.0f);
    const float w = c * std::fabs(c);
    return (2.0f - std::fabs(w)) * w;
}

// The oversampled stage of one block: rates.frames host frames (at most 64) of inLeft / inRight
// become as many frames of outLeft / outRight; in and out may be the same buffers. Also steps
// the four head-modulation meters. Answers the block's compander clip tracker (the largest
// compander clip amount seen, at least 0), which the back end continues.
float process(PX_MarloState& state, const PX_MarloBlock& block, const PX_MarloRates& rates,
              const float* inLeft, const float* inRight, float* outLeft, float* outRight);

// The delay stage of the Delay and Flange modes over `count` interleaved pairs of the work
// buffer, in place: the block's heads (block.headCount of them) read the tape lines at their
// smoothed, modulated delays; wow offsets on both sides.
void echoDelayStage(PX_MarloState& state, int32_t headCount, float* work, int32_t count);

// The delay stage of the Studio mode over `count` pairs, in place: head 1 only, with wow.
void studioDelayStage(PX_MarloState& state, float* work, int32_t count);

// The tape core over `count` pairs of the work buffer, in place, at the oversampled rate. Reads
// the asperity speed factor the delay stage left in the state block. Never inlined: the core's
// loop holds more values than there are vector registers, and compiled on its own, not inside
// the block's stage around it, it keeps those of its longest recurrences in registers.
[[gnu::noinline]] void tapeCore(PX_MarloState& state, float* work, int32_t count);

// The head-modulation meters, once per block: |3 × softClip(P_h / 2)| for each of the four heads.
void meterHeadModulation(PX_MarloState& state);

} // namespace PX_MarloCore
