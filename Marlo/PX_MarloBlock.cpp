#include "Marlo/PX_MarloBlock.h"

#include "PlexarFrame/core/PX_Relaxed.h"

#include <algorithm>
#include <cmath>

using PX_MarloDsp::clampRange;
using PX_MarloDsp::dBToGain;

namespace {
float clampTo(float x, float lo, float hi) {
    return std::min(std::max(x, lo), hi);
}

// Positions per sample of a head oscillator at `frequency` Hz on a table stepped `rate` times a
// second (the head oscillators see q × host; the ×0.25 of their rate values makes up for the
// delay stage stepping them four times per host frame).
float headIncrement(float frequency, float rate) {
    return clampTo(frequency, 1e-10f, rate * 0.5f) * 2048.0f / rate;
}

// Flanger fade choices 0..23 as notes per beat: 1/64 .. 1/1, dotted 1/32 .. 1/2, triplets
// 1/16 .. 1/1, then 2 to 8 bars of whole notes.
constexpr float kNotesPerBeat[24] = {
    16.0f,        8.0f,         4.0f,         2.0f,         1.0f,         0.5f,
    0.25f,        16.0f / 3.0f, 8.0f / 3.0f,  4.0f / 3.0f,  2.0f / 3.0f,  1.0f / 3.0f,
    6.0f,         3.0f,         1.5f,         0.75f,        0.375f,       0.125f,
    1.0f / 12.0f, 1.0f / 16.0f, 1.0f / 20.0f, 1.0f / 24.0f, 1.0f / 28.0f, 1.0f / 32.0f,
};
// The fixed fade choices −3, −2, −1 in milliseconds.
constexpr float kFixedFadeMs[3] = {100.0f, 1000.0f, 10000.0f};

constexpr double kDefaultTempo = 120.0;
} // namespace

PX_MarloTapeGains PX_MarloBlock::tapeGains(int32_t type, bool bypass) {
    if (bypass) return {6.0f, 15.0f, -3.0f};
    if (type == 0) return {10.0f, 55.0f, -5.0f};
    return {6.0f, 55.0f, -1.0f};
}

float PX_MarloBlock::hissOffsetDb(int32_t type) {
    return type == 0 ? 49.0f : 37.0f;
}

double PX_MarloBlock::hostTempo(double tempo) {
    constexpr double kMaxHostTempo = 100000.0;
    return tempo > 0.0 && tempo <= kMaxHostTempo ? tempo : kDefaultTempo;
}

float PX_MarloBlock::fadeMilliseconds(int32_t choice, double tempo) {
    choice = std::clamp(choice, -3, 23);
    if (choice < 0) return kFixedFadeMs[choice + 3];
    // A host that reports no tempo, or nonsense, gets the core's default tempo.
    if (!(tempo > 0.0)) tempo = kDefaultTempo;
    return static_cast<float>(60000.0 / (kNotesPerBeat[choice] * tempo));
}

float PX_MarloBlock::fadeShape(float x, float s) {
    return x / ((1.0f - 1.0f / s) * (x - 1.0f) + x);
}

void PX_MarloBlock::compute(PX_MarloState& state, PX_MarloParams& params, const PX_MarloRates& rates,
                            double tempo) {
    PX_MarloTape& tape = state.tape;
    PX_MarloState::BlockMemos& memo = state.blockMemo;
    const bool reference = tape.reference != 0;
    float smoothed[kNumSmoothers];
    for (int i = 0; i < kNumSmoothers; ++i) smoothed[i] = state.smoothers[i].state;

    // 1. compander, input gain, pre-emphasis
    compMix = smoothed[kSmoothCompanderMix] / 100.0f;
    inputGain = memo.inputGain.get(smoothed[kSmoothInGain]);
    preEmphasis = smoothed[kSmoothPreEmphasis] / 100.0f;
    encoderType = PX_Relaxed::load(params.cm_pre);
    const int32_t decoderChoice = PX_Relaxed::load(params.cm_post);
    decoderType = decoderChoice == -1 ? encoderType : decoderChoice;
    compOn = PX_Relaxed::load(params.cm_on) != 0;
    bypassTape = PX_Relaxed::load(params.bptape) != 0;

    // 2. output gain; the reference instance always measures the plain Studio tape
    const int32_t chosenMode = PX_Relaxed::load(params.mode);
    mode = chosenMode == kModeDelay || chosenMode == kModeFlange ? chosenMode : kModeStudio;
    if (reference) {
        outputGain = dBToGain(-5.0f);
        if (mode != kModeStudio) {
            compMix = 0.0f;
            compOn = false;
            encoderType = kCompanderNone;
            decoderType = kCompanderNone;
            preEmphasis = 0.5f;
            bypassTape = false;
        }
        mode = kModeStudio;
    } else {
        outputGain = memo.outputGain.get(smoothed[kSmoothOutGain] - 5.0f);
    }

    // 3. plain values
    hissDb = PX_Relaxed::load(params.hiss);
    asperityDb = PX_Relaxed::load(params.mnoise);
    crosstalkDb = PX_Relaxed::load(params.xtalk) + 10.0f;
    wowFraction = PX_Relaxed::load(params.wowfltr) / 100.0f;
    const float fb = smoothed[kSmoothFeedback] / 100.0f;
    feedback = fb * fb;
    bump = PX_Relaxed::load(params.hbump) * 0.007f + 0.14f;
    speed = smoothed[kSmoothSpeed];
    for (int h = 0; h < kHeads; ++h) {
        headDistance[h] = smoothed[kSmoothHeadDistance1 + h];
        headLevel[h] = smoothed[kSmoothHeadLevel1 + h] / 100.0f;
        headBalance[h] = smoothed[kSmoothHeadBalance1 + h] / 100.0f;
        headModRate[h] = PX_Relaxed::load(params.hmrate[h]) * 0.25f;
        headModAmount[h] = PX_Relaxed::load(params.hmamt[h]) * 0.0033f;
    }
    const float mix = smoothed[kSmoothMix] / 100.0f;
    mixFraction = mix * mix;

    // 4. a moving Manual Flange takes the flanger over
    const float manual = smoothed[kSmoothManualFlange];
    if (manual != params.lastManual) {
        params.flangeState = kFlangeManual;
        params.lastManual = manual;
    }

    // 5., 6. switches and choices
    autoMakeup = PX_Relaxed::load(params.makeup) != 0 || reference;
    outClip = PX_Relaxed::load(params.outclp);
    recEq = PX_Relaxed::load(params.eqpre);
    const int32_t reproChoice = PX_Relaxed::load(params.eqpost);
    reproEq = reproChoice == -1 ? recEq : reproChoice;
    hissAutoMute = PX_Relaxed::load(params.hssmute) != 0;
    tapeType = PX_Relaxed::load(params.tptype);
    delayRouting = PX_Relaxed::load(params.dlymode);
    tempoSync = PX_Relaxed::load(params.dlysync) != 0;
    feedbackLimit = PX_Relaxed::load(params.fblimit) != 0;

    // 7. heads by mode; the echo modes run without tape bypass and without compander
    if (mode == kModeStudio) {
        headCount = 1;
    } else {
        headCount = mode == kModeDelay && PX_Relaxed::load(params.nheads) > 0 ? 4 : 2;
        bypassTape = false;
        encoderType = kCompanderNone;
        decoderType = kCompanderNone;
    }

    // 8. auto makeup keeps the output level whatever the input gain
    if (autoMakeup) outputGain = outputGain / inputGain;

    // 9. soft-clip gains from the headroom and the drive of the previous block
    const float headroom = PX_Relaxed::load(params.cheadr) + 6.0f;
    const float driveDb = tape.driveDb;
    tape.compClipGain = memo.compClip.get(-(driveDb + headroom));
    tape.compClipGainInverse = memo.compClipInverse.get(driveDb + headroom);
    tape.outClipGain = memo.outClip.get(-headroom);
    tape.outClipGainInverse = memo.outClipInverse.get(headroom);

    // 10. band limits and playback integrator
    tape.setBandLimits(0, 5.0f, 22000.0f);
    tape.setBandLimits(1, 5.0f, 22000.0f);
    tape.setIntegratorFilters(25.0f);

    // 11. the heads
    if (mode == kModeDelay)
        setDelayHeads(state, rates, tempo);
    else if (mode == kModeFlange)
        runFlanger(state, params, rates, tempo);
    else
        setStudioHead(state, rates);

    // 12., 13. tape-type row; the echo modes use the middle pre-emphasis
    const PX_MarloTapeGains gains = tapeGains(tapeType, bypassTape);
    if (mode != kModeStudio && !reference) preEmphasis = 0.5f;

    // 14. - 18. speed, noise, crosstalk, drive and makeup
    tape.setSpeed(speed);
    tape.hissLevel = memo.hiss.get(hissOffsetDb(tape.tapeType) + hissDb + tape.speedHissOffsetDb);
    tape.asperityLevel = memo.asperity.get(asperityDb + 60.0f);
    tape.hissAutoMute = hissAutoMute ? 1 : 0;
    tape.crosstalkAmount = memo.crosstalk.get(crosstalkDb);
    tape.crosstalkKeep = 1.0f - tape.crosstalkAmount;
    tape.drive = memo.drive.get(gains.driveDb);
    tape.makeupGain = memo.makeup.get(gains.makeupBaseDb + 12.0f);
    tape.outTapeGain = memo.outTape.get(gains.outTapeDb);
    tape.driveDb = gains.driveDb;

    // 19., 20. tape type and bias
    tape.setTapeType(tapeType);
    tape.biasLevel = memo.bias.get(tape.biasOffsetDb + smoothed[kSmoothBias]);

    // 21. pre-emphasis amount: grows at slow speeds and, a little, at high host rates
    if (bypassTape) {
        tape.preEmphasisAmount = 0.0f;
    } else {
        const float n = preEmphasis;
        const float r = rates.hostRate * 2.2675737e-05f; // host / 44100
        const float p = 30.0f / tape.speed;
        tape.preEmphasisAmount =
            (n / (n - (n - 1.0f) * 2.030303f)) * (r * r * 0.015f + 1.0f) * (p + 23.0f) * p;
    }

    // 22. - 24. EQ standards, wow depth, gap, bump and azimuth
    tape.setEqStandards(recEq, reproEq);
    tape.wowDepth = wowFraction * 0.0007f * tape.delayRate;
    tape.setGapBumpAzimuth(smoothed[kSmoothGap], 0.07f, bump, smoothed[kSmoothAzimuth]);

    // 25. compander
    tape.compander.encType = encoderType;
    tape.compander.decType = decoderType;
    tape.compander.updateCoefficients();
    tape.compOn = compOn ? 1 : 0;
    tape.compDry = 1.0f - compMix;
    tape.compWet = compMix;

    // 26., 27. head delays and the feedback filters
    tape.updateHeadDelays();
    memo.feedbackHighpass.setPair(state.feedbackHighpass, smoothed[kSmoothFeedbackHighpass], rates.hostRate);
    memo.feedbackLowpass.setPair(state.feedbackLowpass, smoothed[kSmoothFeedbackLowpass], rates.hostRate);
}

void PX_MarloBlock::setDelayHeads(PX_MarloState& state, const PX_MarloRates& rates, double tempo) {
    PX_MarloTape& tape = state.tape;
    const float oscillatorRate = PX_MarloTape::headRateFactor(rates.hostRate) * rates.hostRate;
    const float beat = 60.0f / clampRange(static_cast<float>(tempo), kMinTempo, kMaxTempo); // seconds
    tape.tempoSync = tempoSync ? 1 : 0;
    for (int h = 0; h < headCount; ++h) {
        float distance = headDistance[h];
        if (tempoSync) {
            // Four distance units are one beat.
            distance = headDistance[h] * 0.25f * beat;
            state.beatLengthMs[h] = beat * 1000.0f;
        }
        tape.headDistance[h] = clampRange(distance, 0.0f, 8.0f);
        tape.headLfo[h].increment = headIncrement(headModRate[h], oscillatorRate);
        state.headModAmount[h] = headModAmount[h];
        // Constant-power balance: the centre gives level × 0.05 on both sides, either end the
        // full level × 0.05 on its side.
        const float p = (headBalance[h] + 1.0f) / 2.0f;
        tape.headLevel[h][0] =
            std::sqrt(clampRange(1.0f - p, 0.0f, 0.5f)) * headLevel[h] * 1.4142135f * 0.05f;
        tape.headLevel[h][1] = std::sqrt(clampRange(p, 0.0f, 0.5f)) * headLevel[h] * 1.4142135f * 0.05f;
    }
}

void PX_MarloBlock::setStudioHead(PX_MarloState& state, const PX_MarloRates& rates) {
    PX_MarloTape& tape = state.tape;
    const float oscillatorRate = PX_MarloTape::headRateFactor(rates.hostRate) * rates.hostRate;
    tape.tempoSync = 0;
    tape.headDistance[0] = 0.0f;
    tape.headLfo[0].increment = headIncrement(0.0f, oscillatorRate);
    state.headModAmount[0] = 0.0f;
    tape.headLevel[0][0] = 0.05f;
    tape.headLevel[0][1] = 0.05f;
}

void PX_MarloBlock::runFlanger(PX_MarloState& state, PX_MarloParams& params, const PX_MarloRates& rates,
                               double tempo) {
    PX_MarloTape& tape = state.tape;
    const float manual = state.smoothers[kSmoothManualFlange].state;
    const float range = PX_Relaxed::load(params.frange); // milliseconds

    // 1. fade steps per block
    const float fadeInStep = 1.0f / (fadeMilliseconds(PX_Relaxed::load(params.ffin), tempo) * 0.001f *
                                     PX_Relaxed::load(params.ffinmul) * rates.blockRate);
    const float fadeOutStep = 1.0f / (fadeMilliseconds(PX_Relaxed::load(params.ffout), tempo) * 0.001f *
                                      PX_Relaxed::load(params.ffoumul) * rates.blockRate);

    // 2. a trigger (a note from the MIDI front end, or the Trigger parameter) starts a fade-in
    float flash = 0.0f;
    if ((params.triggerPending != 0 || PX_Relaxed::load(params.ftrig) != 0) &&
        params.flangeState != kFlangeFadeIn) {
        flash = params.triggerPending != 0 ? 1.0f : 0.0f;
        params.flangeState = kFlangeFadeIn;
        params.invertLatch = 0;
        params.triggerPending = 0;
        if (PX_Relaxed::load(params.manualMoved) == 0) {
            params.flangeDirection = -params.flangeDirection;
        } else if (manual >= 0.5f) {
            // Start from where the manual control left the sweep, in its direction.
            params.flangeDirection = 1.0f;
            params.flangePosition = (1.0f - manual) * 2.0f;
        } else {
            params.flangeDirection = -1.0f;
            params.flangePosition = manual * 2.0f;
        }
        PX_Relaxed::store(params.manualMoved, 0);
        PX_Relaxed::store(params.ftrig, 0);
    }
    // 3.
    state.meters[kMeterFlangeMidi].stepInstant(flash);

    // 4. the fade state machine
    float& position = params.flangePosition;
    float& depth = params.flangeDepth;
    float& centre = params.flangeCentre;
    const float direction = params.flangeDirection;
    position = clampRange(position, 1e-10f, 1.0f);
    float env = 0.0f;
    switch (params.flangeState) {
    case kFlangeFadeIn:
        if (position >= 1.0f) {
            params.flangeState = kFlangeFadeOut;
            params.flangeHeldDepth = depth;
        } else {
            position += fadeInStep;
            if (position >= 1.0f) params.flangeState = kFlangeFadeOut;
            const float s = fadeShape(position, PX_Relaxed::load(params.fshpin));
            depth = s * range * direction;
            centre = direction >= 0.0f ? 1.0f - s * 0.5f : s * 0.5f;
        }
        env = fadeShape(position, PX_Relaxed::load(params.fshpin));
        break;
    case kFlangeFadeOut:
        if (position <= fadeOutStep) {
            params.flangeState = kFlangeIdle;
            params.flangeHeldDepth = depth;
        } else {
            position -= fadeOutStep;
            const float s = fadeShape(position, PX_Relaxed::load(params.fshpout));
            depth = s * range * direction;
            const float c = (1.0f - s) * 0.5f + 0.5f;
            centre = direction >= 0.0f ? 1.0f - c : c;
        }
        env = fadeShape(position, PX_Relaxed::load(params.fshpout));
        break;
    case kFlangeManual:
        position = manual > 0.5f ? 2.0f - 2.0f * manual : 2.0f * manual;
        depth = range * 2.0f * manual;
        centre = manual;
        env = position;
        break;
    default:
        break;
    }

    // 5. - 7. depth limit, position meter, fade and depth smoothing
    depth = clampRange(depth, -2.0f * range, 2.0f * range);
    state.meters[kMeterFlangePos].step(params.invertLatch ? std::fabs(1.0f - centre) : std::fabs(centre));
    const float invert = 1.0f - 2.0f * static_cast<float>(PX_Relaxed::load(params.finvert));
    const float fade = state.flangerFade.step(clampTo(env * invert, -1.0f, 1.0f));
    const float depthValue = state.flangerDepth.step(std::fabs(depth) * 0.001f * speed);

    // 8. head 1 reads at the range, head 2 sweeps with the depth and fades in and out
    const float oscillatorRate = PX_MarloTape::headRateFactor(rates.hostRate) * rates.hostRate;
    const float distances[kHeads] = {range * 0.001f * speed, depthValue, 0.0f, 0.0f};
    const float levels[kHeads] = {1.0f, fade, 0.0f, 0.0f};
    tape.tempoSync = 0;
    for (int h = 0; h < kHeads; ++h) {
        tape.headDistance[h] = clampRange(distances[h], 0.0f, 8.0f);
        tape.headLfo[h].increment = headIncrement(0.0f, oscillatorRate);
        state.headModAmount[h] = 0.0f;
        tape.headLevel[h][0] = levels[h] * 0.05f;
        tape.headLevel[h][1] = levels[h] * 0.05f;
    }
}
