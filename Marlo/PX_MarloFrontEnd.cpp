#include "PX_MarloFrontEnd.h"

#include "PlexarFrame/PX_Random.h"

#include <algorithm>
#include <cmath>

using PX_MarloDsp::kRest;

namespace PX_MarloFrontEnd {

namespace {
constexpr int32_t kRingMask = PX_MarloState::kRingFrames - 1;
static_assert((PX_MarloState::kRingFrames & kRingMask) == 0, "the return rings are a power of two long");

// The VU followers on |x|, or in RMS mode the RMS detectors on x² with the VU followers on them.
void meterVu(PX_MarloState& state, bool rms, const float (&x)[2]) {
    for (int ch = 0; ch < 2; ++ch) {
        EnvelopeFollower& vu = state.meters[kMeterVu1 + ch];
        if (rms)
            vu.step(std::fabs(state.rmsDetector[ch].step(x[ch] * x[ch])));
        else
            vu.step(std::fabs(x[ch]));
    }
}

// Decays a meter towards rest with its release coefficient.
void decay(EnvelopeFollower& meter) {
    meter.stepInstant(kRest);
}

// One draw of the shared generator in [1, 2), centred and scaled to the noise floor.
float noiseFloor() {
    return (randomFloat(1.0f, 2.0f) - 1.5f) * 1e-6f;
}
} // namespace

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

void process(PX_MarloState& state, const PX_MarloParams& params, const PX_MarloBlock& block, float* left,
             float* right, int32_t frames) {
    frames = std::clamp(frames, 0, static_cast<int32_t>(PX_MarloState::kMaxHostFrames));
    PX_MarloTape& tape = state.tape;
    PX_MarloCompander& compander = tape.compander;
    const bool meterInput = params.mtrsrc == 0;
    const bool rms = params.mvurms != 0;
    const bool delayMode = block.mode == kModeDelay;
    const bool companderOn = tape.compOn != 0;
    const bool recEq = tape.recEqActive != 0;
    const float gi = block.inputGain;

    for (int32_t s = 0; s < frames; ++s) {
        // 1. input gain, kept as the dry input of the Delay mode
        const float x[2] = {gi * left[s], gi * right[s]};
        state.dryInput[0][s] = x[0];
        state.dryInput[1][s] = x[1];

        // 2. input meters
        if (meterInput) {
            meterVu(state, rms, x);
            state.meters[kMeterPeak1].stepInstant(std::fabs(x[0] * 0.71f));
            state.meters[kMeterPeak2].stepInstant(std::fabs(x[1] * 0.71f));
        }

        // 3. the Delay mode's feedback and routing
        float v[2] = {x[0], x[1]};
        if (delayMode) {
            float fL, fR;
            readFeedback(state, block, fL, fR);
            route(block.delayRouting, x[0], x[1], fL, fR, v[0], v[1]);
        }

        // 4. noise floor, left draw first
        v[0] += noiseFloor();
        v[1] += noiseFloor();

        float d[2], c[2], p[2];
        for (int ch = 0; ch < 2; ++ch) {
            // 5. input high-pass and drive
            const float h = tape.inputHighpass[ch].highpass(v[ch]);
            d[ch] = tape.driveLowpass[ch].step(h * tape.drive);
            // 6. compander-input soft clip
            c[ch] = softClip3(d[ch] * tape.compClipGain * 0.6942f) * tape.compClipGainInverse;
            // 7. pre-emphasis
            const float a = tape.preEmphasis1[ch].step(c[ch]);
            const float t = 0.5f * c[ch] + (c[ch] - a);
            const float b = tape.preEmphasis2[ch].step(t);
            p[ch] = (t - b) * tape.preEmphasisAmount + c[ch];
        }
        tape.compClipAmount = std::max(d[1] - c[1], d[0] - c[0]);

        // 8. compander encoder, blended by the compander mix
        if (companderOn) {
            float e[2] = {p[0], p[1]};
            compander.encode(e[0], e[1]);
            for (int ch = 0; ch < 2; ++ch) p[ch] = tape.compDry * p[ch] + tape.compWet * e[ch];
        }

        // 9. record EQ
        if (recEq) {
            for (int ch = 0; ch < 2; ++ch)
                p[ch] = tape.recEqGain[0] * p[ch] + tape.recEqGain[1] * tape.recEq1[ch].step(p[ch]) +
                        tape.recEqGain[2] * tape.recEq2[ch].step(p[ch]);
        }

        // 10.
        left[s] = p[0];
        right[s] = p[1];
    }
}

void processBypassed(PX_MarloState& state, const PX_MarloParams& params, const float* left,
                     const float* right, int32_t frames) {
    frames = std::clamp(frames, 0, static_cast<int32_t>(PX_MarloState::kMaxHostFrames));
    const bool rms = params.mvurms != 0;
    for (int32_t s = 0; s < frames; ++s) {
        const float x[2] = {left[s], right[s]};
        state.work[2 * s] = x[0];
        state.work[2 * s + 1] = x[1];
        meterVu(state, rms, x);
        state.meters[kMeterPeak1].step(std::fabs(x[0] * 0.71f));
        state.meters[kMeterPeak2].step(std::fabs(x[1] * 0.71f));
        // The meters stepped per sample decay per sample.
        decay(state.meters[kMeterOutClip]);
        decay(state.meters[kMeterFeedbackLimit]);
    }
    // Those stepped per block decay once, at the pace their coefficients are made for.
    if (frames > 0) {
        decay(state.meters[kMeterCompClip]);
        for (int h = 0; h < PX_MarloTape::kHeads; ++h) decay(state.meters[kMeterHead1Mod + h]);
    }
}

} // namespace PX_MarloFrontEnd
