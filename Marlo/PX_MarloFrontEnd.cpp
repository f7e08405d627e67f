#include "Marlo/PX_MarloFrontEnd.h"

#include "PlexarFrame/core/PX_Relaxed.h"
#include "PlexarFrame/runtime/PX_Isa.h"
#include "PlexarFrame/runtime/PX_Random.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

using PX_MarloDsp::kRest;

namespace PX_MarloFrontEnd {

namespace {
constexpr int32_t kRingMask = PX_MarloState::kRingFrames - 1;
static_assert((PX_MarloState::kRingFrames & kRingMask) == 0, "the return rings are a power of two long");

// Decays a meter towards rest with its release coefficient.
void decay(EnvelopeFollower& meter) {
    meter.stepInstant(kRest);
}

// Two draws of the shared generator in [1, 2), centred and scaled to the noise floor, the first
// in lane 0: randomFloat (1, 2) is 1 + r with r the draw in [0, 1).
vf noiseFloorPair(PX_RandomRun& random) {
    using namespace PX_MarloPair;
    return (oneToTwoLanes(nextBitPairLanes(random)) - splat(1.5f)) * splat(1e-6f);
}
} // namespace

void guardInput(float* left, float* right, int32_t frames) {
    const vf bound = _mm_set1_ps(kInputBound);
    const vf smallest = _mm_set1_ps(std::numeric_limits<float>::min());
    for (float* channel : {left, right}) {
        for (int32_t f = 0; f + 4 <= frames; f += 4) {
            const vf x = _mm_loadu_ps(channel + f);
            const vf magnitude = PX_MarloPair::absolute(x);
            // Both comparisons are false for NaN.
            const vf keep = _mm_and_ps(_mm_cmpge_ps(magnitude, smallest), _mm_cmple_ps(magnitude, bound));
            _mm_storeu_ps(channel + f, _mm_and_ps(x, keep));
        }
    }
}

void readFeedback(PX_MarloState& state, const PX_MarloBlock& block, float& fL, float& fR) {
    const int32_t i = state.feedbackRead & kRingMask;
    state.feedbackRead = (i + 1) & kRingMask;
    const float f[2] = {state.feedbackRing[0][i] * 4.0f * block.feedback,
                        state.feedbackRing[1][i] * 4.0f * block.feedback};
    float limited[2] = {f[0], f[1]};
    EnvelopeFollower& meter = state.meters[kMeterFeedbackLimit];
    if (block.feedbackLimit) {
        // Whatever the envelope holds above 1 becomes the gain follower's value, so the
        // returned signal settles near 1 however loud the echoes grow.
        for (int ch = 0; ch < 2; ++ch) {
            const float e = state.limiterEnvelope[ch].step(std::fabs(f[ch]));
            state.limiterGain[ch].step(std::max(e - 1.0f, 1e-10f));
            limited[ch] = f[ch] / (state.limiterGain[ch].value + 1.0f);
        }
        meter.stepInstant(std::fabs(std::max(f[0] - limited[0], f[1] - limited[1])));
    } else {
        decay(meter);
    }
    fL = limited[0] * 0.25f;
    fR = limited[1] * 0.25f;
}

void route(int32_t routing, float xL, float xR, float fL, float fR, float& outL, float& outR) {
    switch (routing) {
    case kRoutingPingPongLeft:
        outL = xL + xR + fR;
        outR = fL;
        break;
    case kRoutingPingPongRight:
        outL = fR;
        outR = xL + xR + fL;
        break;
    default: // Multi-Mono and Cross differ only in how the back end fills the rings
        outL = xL + fL;
        outR = xR + fR;
        break;
    }
}

namespace {
[[gnu::always_inline]] inline void processBody(PX_MarloState& state, const PX_MarloParams& params,
                                               const PX_MarloBlock& block, float* left, float* right,
                                               int32_t frames) {
    using namespace PX_MarloPair;
    frames = std::clamp(frames, 0, static_cast<int32_t>(PX_MarloState::kMaxHostFrames));
    PX_MarloTape& tape = state.tape;
    PX_MarloCompander& compander = tape.compander;
    const bool meterInput = PX_Relaxed::load(params.mtrsrc) == 0;
    const bool rms = PX_Relaxed::load(params.mvurms) != 0;
    const bool delayMode = block.mode == kModeDelay;
    const bool companderOn = tape.compOn != 0;
    // An encoder that passes the pair through leaves it in the vector: the mix then weighs the
    // pair twice, the same products and sum.
    const bool encoderPasses = PX_MarloCompander::passesThrough(compander.encType);
    const bool recEq = tape.recEqActive != 0;
    const vf gi = splat(block.inputGain);
    // Both channels in the lanes of one vector, the filters held in it over the block.
    OnePolePair inputHighpass(tape.inputHighpass), driveLowpass(tape.driveLowpass);
    OnePolePair preEmphasis1(tape.preEmphasis1), preEmphasis2(tape.preEmphasis2);
    OnePolePair recEq1(tape.recEq1), recEq2(tape.recEq2);
    const vf drive = splat(tape.drive);
    const vf clipGain = splat(tape.compClipGain);
    const vf clipGainInverse = splat(tape.compClipGainInverse);
    const vf preEmphasisAmount = splat(tape.preEmphasisAmount);
    const vf recEqGain[3] = {splat(tape.recEqGain[0]), splat(tape.recEqGain[1]), splat(tape.recEqGain[2])};
    const vf compDry = splat(tape.compDry);
    const vf compWet = splat(tape.compWet);
    FollowerPair vu(state.meters[kMeterVu1], state.meters[kMeterVu2]);
    FollowerPair peak(state.meters[kMeterPeak1], state.meters[kMeterPeak2]);
    OnePolePair rmsDetector(state.rmsDetector);
    PX_RandomRun random(2 * frames); // the noise floor, left and right

    vf d = _mm_setzero_ps(); // the drive lowpass's and the clip's last outputs
    vf c = _mm_setzero_ps();
    // Steps 1 to 6 of frame s, up to the compander-input soft clip (c, answered).
    const auto clipFrame = [&](int32_t s) {
        // 1. input gain, kept as the dry input of the Delay mode
        const vf xv = gi * pairOf(left[s], right[s]);

        // 2. input meters
        if (meterInput) {
            vu.step(absolute(rms ? rmsDetector.lowpass(xv * xv) : xv));
            peak.stepInstant(absolute(xv * splat(0.71f)));
        }

        // 3. the Delay mode's feedback and routing
        vf v = xv;
        if (delayMode) {
            const float x[2] = {xv[0], xv[1]};
            state.dryInput[0][s] = x[0];
            state.dryInput[1][s] = x[1];
            float fL, fR, routed[2];
            readFeedback(state, block, fL, fR);
            route(block.delayRouting, x[0], x[1], fL, fR, routed[0], routed[1]);
            v = pairOf(routed[0], routed[1]);
        }

        // 4. noise floor, left draw first
        v = v + noiseFloorPair(random);

        // 5. input high-pass and drive
        const vf h = inputHighpass.highpass(v);
        d = driveLowpass.lowpass(h * drive);
        // 6. compander-input soft clip
        c = softClip3Pair(d * clipGain * splat(0.6942f)) * clipGainInverse;
        return c;
    };
    // Steps 7 to 10 of frame s on its clipped pair.
    const auto encodeFrame = [&](int32_t s, vf clipped) {
        // 7. pre-emphasis
        const vf a = preEmphasis1.lowpass(clipped);
        const vf t = splat(0.5f) * clipped + (clipped - a);
        const vf b = preEmphasis2.lowpass(t);
        vf p = (t - b) * preEmphasisAmount + clipped;

        // 8. compander encoder, blended by the compander mix
        if (companderOn && encoderPasses) {
            p = compDry * p + compWet * p;
        } else if (companderOn) {
            float e[2] = {p[0], p[1]};
            compander.encode(e[0], e[1]);
            p = compDry * p + compWet * pairOf(e[0], e[1]);
        }

        // 9. record EQ
        if (recEq) p = recEqGain[0] * p + recEqGain[1] * recEq1.lowpass(p) + recEqGain[2] * recEq2.lowpass(p);

        // 10.
        left[s] = p[0];
        right[s] = p[1];
    };
    // A frame apart: pass s clips frame s and encodes frame s − 1 (the generator draws in the
    // first half only, so in frame order as before).
    runSkewed(frames, clipFrame, encodeFrame);
    random.store();
    // what the clip took off in the last frame, the larger side's
    if (frames > 0) {
        const vf clipped = d - c;
        tape.compClipAmount = std::max(clipped[1], clipped[0]);
    }
    if (meterInput) {
        vu.store(state.meters[kMeterVu1], state.meters[kMeterVu2]);
        peak.store(state.meters[kMeterPeak1], state.meters[kMeterPeak2]);
        rmsDetector.store(state.rmsDetector);
    }
    inputHighpass.store(tape.inputHighpass);
    driveLowpass.store(tape.driveLowpass);
    preEmphasis1.store(tape.preEmphasis1);
    preEmphasis2.store(tape.preEmphasis2);
    recEq1.store(tape.recEq1);
    recEq2.store(tape.recEq2);
}
} // namespace

// The front end compiled for the instruction set in use (PX_Isa).
PX_ISA_DISPATCH(void, process, processBody,
                (PX_MarloState & state, const PX_MarloParams& params, const PX_MarloBlock& block, float* left,
                 float* right, int32_t frames),
                (state, params, block, left, right, frames))

void processBypassed(PX_MarloState& state, const PX_MarloParams& params, const float* left,
                     const float* right, int32_t frames) {
    using namespace PX_MarloPair;
    frames = std::clamp(frames, 0, static_cast<int32_t>(PX_MarloState::kMaxHostFrames));
    const bool rms = PX_Relaxed::load(params.mvurms) != 0;
    // Left and right in the lanes of one vector, the followers held in it over the block: each
    // lane takes the steps of EnvelopeFollower and OnePole.
    FollowerPair vu(state.meters[kMeterVu1], state.meters[kMeterVu2]);
    FollowerPair peak(state.meters[kMeterPeak1], state.meters[kMeterPeak2]);
    OnePolePair rmsDetector(state.rmsDetector);
    // The meters stepped per sample decay per sample.
    FollowerPair clips(state.meters[kMeterOutClip], state.meters[kMeterFeedbackLimit]);
    const vf rest = splat(kRest);
    const auto meter = [&](auto orderedSteps) {
        for (int32_t s = 0; s < frames; ++s) {
            state.work[2 * s] = left[s];
            state.work[2 * s + 1] = right[s];
            const vf x = pairOf(left[s], right[s]);
            const vf level = absolute(rms ? rmsDetector.lowpass(x * x) : x);
            const vf peakLevel = absolute(x * splat(0.71f));
            if constexpr (decltype(orderedSteps)::value) {
                vu.stepOrdered(level);
                peak.stepOrdered(peakLevel);
                clips.stepInstantOrdered(rest);
            } else {
                vu.step(level);
                peak.step(peakLevel);
                clips.stepInstant(rest);
            }
        }
    };
    if (vu.ordered() && peak.ordered() && clips.ordered())
        meter(std::true_type{});
    else
        meter(std::false_type{});
    vu.store(state.meters[kMeterVu1], state.meters[kMeterVu2]);
    peak.store(state.meters[kMeterPeak1], state.meters[kMeterPeak2]);
    if (rms) rmsDetector.store(state.rmsDetector);
    clips.store(state.meters[kMeterOutClip], state.meters[kMeterFeedbackLimit]);
    // Those stepped per block decay once, at the pace their coefficients are made for.
    if (frames > 0) {
        decay(state.meters[kMeterCompClip]);
        for (int h = 0; h < PX_MarloTape::kHeads; ++h) decay(state.meters[kMeterHead1Mod + h]);
    }
}

} // namespace PX_MarloFrontEnd
