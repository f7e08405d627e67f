#include "Marlo/PX_MarloBackEnd.h"

#include "Marlo/PX_MarloFrontEnd.h"
#include "PlexarFrame/core/PX_Relaxed.h"
#include "PlexarFrame/runtime/PX_Isa.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using PX_MarloDsp::kRest;
using PX_MarloFrontEnd::softClip3;
using PX_MarloFrontEnd::softClip3Pair;

namespace PX_MarloBackEnd {

namespace {
constexpr int32_t kRingMask = PX_MarloState::kRingFrames - 1;

int32_t validFrames(int32_t frames) {
    return std::clamp(frames, 0, static_cast<int32_t>(PX_MarloState::kMaxHostFrames));
}

// The output meters on one written pair: VU followers on |x| (in RMS mode on the RMS detectors
// of x²) and the instant-attack peak followers on |x × 0.71|.
void meterOutput(PX_MarloState& state, bool rms, float left, float right) {
    const float x[2] = {left, right};
    for (int ch = 0; ch < 2; ++ch) {
        EnvelopeFollower& vu = state.meters[kMeterVu1 + ch];
        if (rms)
            vu.step(std::fabs(state.rmsDetector[ch].step(x[ch] * x[ch])));
        else
            vu.step(std::fabs(x[ch]));
        state.meters[kMeterPeak1 + ch].stepInstant(std::fabs(x[ch] * 0.71f));
    }
}

// The compander clip meter, once per block: instant attack to the block's tracker.
void meterCompanderClip(PX_MarloState& state, float tracker) {
    state.meters[kMeterCompClip].stepInstant(std::fabs(tracker));
}

// The meter export and the latency delay, which the reference instance leaves out: its output
// only feeds the inspector's measurement and its meters show nowhere.
void finishBlock(PX_MarloState& state, PX_MarloParams& params, float* left, float* right, int32_t frames) {
    if (state.tape.reference) return;
    exportMeters(state, params);
    delayLatency(state, left, right, frames);
}
} // namespace

float outClip(int32_t mode, float& left, float& right) {
    if (mode == 0) {
        const float peak = std::max(std::fabs(left), std::fabs(right));
        return peak >= 1.0f ? peak : 0.0f;
    }
    const float l = softClip3(left * 0.6942f);
    const float r = softClip3(right * 0.6942f);
    const float overs = std::max(left - l, right - r);
    left = l;
    right = r;
    return overs;
}

void mixWeights(float mixFraction, float& dry, float& wet) {
    const float f = std::clamp(mixFraction, 0.0f, 1.0f);
    dry = std::sqrt(1.0f - f) * kDryBoost;
    wet = std::sqrt(f);
}

namespace {
[[gnu::always_inline]] inline void processBody(PX_MarloState& state, PX_MarloParams& params,
                                               const PX_MarloBlock& block, float* left, float* right,
                                               int32_t frames, float compClipTracker) {
    frames = validFrames(frames);
    PX_MarloTape& tape = state.tape;
    PX_MarloCompander& compander = tape.compander;
    const bool integrate = !block.bypassTape;
    const bool companderOn = tape.compOn != 0;
    // A decoder that passes the pair through leaves it in the vector (as the front end's encoder).
    const bool decoderPasses = PX_MarloCompander::passesThrough(compander.decType);
    const bool delayMode = block.mode == kModeDelay;
    const bool cross = block.delayRouting == kRoutingCross;
    const bool meterOut = PX_Relaxed::load(params.mtrsrc) == 1;
    const bool rms = PX_Relaxed::load(params.mvurms) != 0;
    const bool reference = tape.reference != 0;
    const float gout = block.outputGain;
    float tracker = compClipTracker;

    // 2. the Delay mode's dry and wet weights
    float dry = 0.0f;
    float wet = 1.0f;
    mixWeights(block.mixFraction, dry, wet);

    // Both channels in the lanes of one vector, the filters held in it over the block.
    using namespace PX_MarloPair;
    OnePolePair integrator(tape.playbackIntegrator), reproShelf(tape.reproShelf);
    OnePolePair reproHighpass(tape.reproHighpass), outputLowpass(tape.outputLowpass);
    OnePolePair outputHighpass(tape.outputHighpass);
    OnePolePair feedbackHighpass(state.feedbackHighpass), feedbackLowpass(state.feedbackLowpass);
    const vf makeup = splat(tape.makeupGain);
    const vf shelfGain[2] = {splat(tape.reproShelfGain[0]), splat(tape.reproShelfGain[1])};
    const vf compDry = splat(tape.compDry);
    const vf compWet = splat(tape.compWet);
    const vf clipGain = splat(tape.outClipGain);
    const vf clipGainInverse = splat(tape.outClipGainInverse);
    const vf outTapeGain = splat(tape.outTapeGain);
    const vf dryWeight = splat(dry);
    const vf wetWeight = splat(wet);
    const vf outputGain = splat(gout);

    // The largest of what the output clip takes off, lane by lane over the block; the last
    // frame's, which the tape record keeps.
    vf clippedMax = splat(tracker);
    vf clipped = _mm_setzero_ps();
    vf c = _mm_setzero_ps(); // the output soft clip's last pair
    // Steps 1 to e of frame s, up to the output soft clip (c, answered).
    const auto clipFrame = [&](int32_t s) {
        vf v = pairOf(left[s], right[s]);
        // 1. the playback integrator undoes the playback head's differentiation
        if (integrate) v = integrator.lowpass(v);
        // a. - c. makeup, repro shelf, repro high-pass
        const vf x = v * makeup;
        v = reproHighpass.highpass((x - reproShelf.lowpass(x)) * shelfGain[1] + x * shelfGain[0]);

        // d. compander decoder, blended by the compander mix
        if (companderOn && decoderPasses) {
            v = compWet * v + compDry * v;
        } else if (companderOn) {
            float d[2] = {v[0], v[1]};
            compander.decode(d[0], d[1]);
            v = compWet * pairOf(d[0], d[1]) + compDry * v;
        }

        // e. output soft clip
        c = softClip3Pair(v * clipGain * splat(0.6942f)) * clipGainInverse;
        clipped = v - c;
        clippedMax = _mm_max_ps(clipped, clippedMax);
        return c;
    };
    // Steps f to l of frame s on its clipped pair.
    const auto outputFrame = [&](int32_t s, vf soft) {
        // f. output filters
        const vf z = outputHighpass.highpass(outputLowpass.lowpass(soft * outTapeGain));

        // g. the Delay mode: the filtered wet signal is the feedback send and the echo output
        vf out = z;
        if (delayMode) {
            const vf f = feedbackLowpass.lowpass(feedbackHighpass.highpass(z));
            const int32_t w = state.feedbackWrite & kRingMask;
            // Cross sends each side's echo back into the other side, so echoes alternate.
            state.feedbackRing[0][w] = cross ? f[1] : f[0];
            state.feedbackRing[1][w] = cross ? f[0] : f[1];
            state.feedbackWrite = (w + 1) & kRingMask;
            out = pairOf(state.dryInput[0][s], state.dryInput[1][s]) * dryWeight + f * wetWeight;
        }

        // h., i. output gain and Out Clip
        out = out * outputGain;
        float o[2] = {out[0], out[1]};
        const float overs = outClip(block.outClip, o[0], o[1]);

        // j. the reference instance measures a mono tape
        if (reference) {
            const float mono = (o[0] + o[1]) * 0.5f;
            left[s] = mono;
            right[s] = mono;
        } else {
            left[s] = o[0];
            right[s] = o[1];
        }

        // k., l. output meters (before the reference's mono sum) and the output clip meter
        if (meterOut) meterOutput(state, rms, o[0], o[1]);
        state.meters[kMeterOutClip].stepInstant(std::fabs(overs));
    };
    // A frame apart: pass s clips frame s and finishes frame s − 1 (the meters step in the second
    // half only, so in frame order as before).
    runSkewed(frames, clipFrame, outputFrame);
    if (frames > 0) {
        tape.outClipAmount = std::max(clipped[0], clipped[1]);
        tracker = std::max(clippedMax[0], clippedMax[1]);
    }
    integrator.store(tape.playbackIntegrator);
    reproShelf.store(tape.reproShelf);
    reproHighpass.store(tape.reproHighpass);
    outputLowpass.store(tape.outputLowpass);
    outputHighpass.store(tape.outputHighpass);
    feedbackHighpass.store(state.feedbackHighpass);
    feedbackLowpass.store(state.feedbackLowpass);

    // 4.
    meterCompanderClip(state, tracker);
    finishBlock(state, params, left, right, frames);
}
} // namespace

// The back end compiled for the instruction set in use (PX_Isa).
PX_ISA_DISPATCH(void, process, processBody,
                (PX_MarloState & state, PX_MarloParams& params, const PX_MarloBlock& block, float* left,
                 float* right, int32_t frames, float compClipTracker),
                (state, params, block, left, right, frames, compClipTracker))

void processBypassed(PX_MarloState& state, PX_MarloParams& params, const float* inLeft, const float* inRight,
                     float* left, float* right, int32_t frames) {
    frames = validFrames(frames);
    // Hosts and circuits that process out of place hand distinct buffers: the signal to pass
    // is the input.
    if (left != inLeft) std::memmove(left, inLeft, static_cast<size_t>(frames) * sizeof(float));
    if (right != inRight) std::memmove(right, inRight, static_cast<size_t>(frames) * sizeof(float));
    meterCompanderClip(state, 0.0f);
    finishBlock(state, params, left, right, frames);
}

void exportMeters(PX_MarloState& state, PX_MarloParams& params) {
    const bool rms = PX_Relaxed::load(params.mvurms) != 0;
    const float k = rms ? 0.0f : 1.3f;
    const float scale = state.blockMemo.meterScale.get(-PX_Relaxed::load(params.vuref) - k);
    for (int ch = 0; ch < 2; ++ch) {
        float vu = state.meters[kMeterVu1 + ch].value;
        if (rms) vu = std::sqrt(std::max(vu, kRest));
        PX_Relaxed::store(params.meters[kMeterVu1 + ch], vu * scale);
    }
    // Meter cells: editors read them from their own threads.
    for (int i = kMeterPeak1; i < kNumProcessMeters; ++i)
        PX_Relaxed::store(params.meters[i], state.meters[i].value);
}

void delayLatency(PX_MarloState& state, float* left, float* right, int32_t frames) {
    constexpr int32_t kMask = PX_MarloState::kLatencyRingMask;
    frames = validFrames(frames);
    const int32_t d = std::clamp(PX_Relaxed::load(state.compensationDelay), 0, kMask);
    int32_t write = state.latencyWrite & kMask;
    float* const channels[2] = {left, right};
    for (int32_t s = 0; s < frames; ++s) {
        const int32_t read = (write - d) & kMask;
        for (int ch = 0; ch < 2; ++ch) {
            state.latencyRing[ch][write] = channels[ch][s];
            channels[ch][s] = state.latencyRing[ch][read];
        }
        state.latencyRead = read;
        write = (write + 1) & kMask;
    }
    state.latencyWrite = write;
}

} // namespace PX_MarloBackEnd
