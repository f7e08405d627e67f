// PX_MarloFrontEnd: the tape module's first per-sample stage, at the host rate over the block's
// frames, after the per-block values are computed: input gain and input meters, the Delay
// mode's feedback return with its limiter and routing, a noise floor of ±0.5e-6, the record
// chain (input high-pass, drive lowpass, compander-input soft clip, pre-emphasis), the compander
// encoder and the record EQ. The result replaces the input in the module's input channel
// buffers, from which the oversampler reads. Bypassed, it only copies the input into the work
// buffer and meters it. Holds no state of its own: everything lives in PX_MarloState.
// Every operation: audio thread, realtime-safe.
#pragma once

#include "Marlo/PX_MarloBlock.h"

namespace PX_MarloFrontEnd {

// Soft clip 3: (v − v³/3) × 1.5 within ±1, ±1 beyond.
inline float softClip3(float v) {
    if (v > 1.0f) return 1.0f;
    if (v < -1.0f) return -1.0f;
    return (v - v * v * v * 0.33333334f) * 1.5f;
}

// softClip3 lane by lane: the same three cases and the same arithmetic in each lane.
inline vf softClip3Pair(vf v) {
    const vf one = _mm_set1_ps(1.0f);
    const vf minusOne = _mm_set1_ps(-1.0f);
    const vf curve = (v - v * v * v * _mm_set1_ps(0.33333334f)) * _mm_set1_ps(1.5f);
    const vf above = _mm_cmpgt_ps(v, one);
    const vf below = _mm_cmplt_ps(v, minusOne);
    const vf inside = _mm_andnot_ps(_mm_or_ps(above, below), curve);
    return _mm_or_ps(inside, _mm_or_ps(_mm_and_ps(above, one), _mm_and_ps(below, minusOne)));
}

// The largest input magnitude the tape takes in (+36 dBFS); a real signal never comes near it.
inline constexpr float kInputBound = 64.0f;

// What the host hands over becomes something the tape can keep in its state, in place over
// `frames` frames (a multiple of 4): NaN, infinities, denormals and anything beyond ±kInputBound
// become 0. Such a value is a fault upstream, not a signal: limited to the bound instead, a burst
// of them would hold the input high-pass and the soft clips for well over 50 ms. Runs before any
// stage that keeps state, so a bad sample never poisons a filter or follower.
void guardInput(float* left, float* right, int32_t frames);

// The not-bypassed front end over `frames` frames (at most 64) of the input channels, in place.
void process(PX_MarloState& state, const PX_MarloParams& params, const PX_MarloBlock& block, float* left,
             float* right, int32_t frames);

// The bypassed front end: the input goes interleaved into the work buffer and is metered
// whatever the meter source says; the clip, feedback-limit and head-modulation meters decay.
void processBypassed(PX_MarloState& state, const PX_MarloParams& params, const float* left,
                     const float* right, int32_t frames);

// One frame of the Delay mode's feedback return: reads the return rings at the read index (and
// advances it), scales by 4 × fb, limits when the Feedback Limit is on (and drives the
// feedback-limit meter), and answers the pair × 0.25 in fL, fR.
void readFeedback(PX_MarloState& state, const PX_MarloBlock& block, float& fL, float& fR);

// The Delay Routing of the input pair x and the returned feedback f into the pair out.
void route(int32_t routing, float xL, float xR, float fL, float fR, float& outL, float& outR);

} // namespace PX_MarloFrontEnd
