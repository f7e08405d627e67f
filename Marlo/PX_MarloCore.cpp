#include "PX_MarloCore.h"

#include "PlexarFrame/PX_Polyphase.h"
#include "PlexarFrame/PX_Random.h"
#include "PlexarFrame/PX_math.h"

#include <algorithm>
#include <xmmintrin.h>

namespace PX_MarloCore {

namespace {
// 2^-16: a core input below this counts as silence for the hiss detectors.
constexpr float kHissGate = 1.5258789e-05f;
// Samples whose random values are drawn ahead of them, in the order the steps use them.
constexpr int32_t kDrawChunk = 64;

// Fills r[0 .. n) with successive draws of the shared generator in [0, 1).
void drawAhead(float* r, int32_t n) {
    for (int32_t i = 0; i < n; ++i) r[i] = randomFloat(0.0f, 1.0f);
}

// The factor the block runs at; anything but 2 and 4 runs the 8x path, whose buffers are the
// largest the state block holds.
int32_t validFactor(int32_t factor) {
    return factor == 2 || factor == 4 ? factor : 8;
}

// The longest delay both lines of a pair can be read at: both interpolation neighbours lie in
// the ring. A Flange sweep above 48 kHz, or a maximal head delay with modulation and wow on top,
// asks for more than the ring holds; held here, the read stays at the ring's far end instead of
// wrapping onto the newest samples.
float longestRead(const PX_SampleDelay& a, const PX_SampleDelay& b) {
    return static_cast<float>(std::max(std::min(a.mask, b.mask) - 1, 0));
}

// A one-pole record's state and coefficient held in locals over a run of samples, so that the
// loops need not reload them around every store; the same step as OnePole's.
struct Pole {
    float s;
    float a;
    explicit Pole(const OnePole& p) : s(p.state), a(*p.coefficient) {}
    float lowpass(float x) {
        s = (x - s) * a + s;
        return s;
    }
    float highpass(float x) { return x - lowpass(x); }
    void store(OnePole& p) const { p.state = s; }
};

// One repro head's delay state over a run of samples.
struct Head {
    Pole smoother[2];
    float target[2];
    float current[2];
    float modValue;

    Head(const PX_MarloState& state, int h)
        : smoother{Pole(state.tape.headSmoother[h][0]), Pole(state.tape.headSmoother[h][1])},
          target{state.headDelayTarget[h][0], state.headDelayTarget[h][1]},
          current{state.headDelayCurrent[h][0], state.headDelayCurrent[h][1]},
          modValue(state.headModValue[h]) {}
    void store(PX_MarloState& state, int h) const {
        for (int ch = 0; ch < 2; ++ch) {
            smoother[ch].store(state.tape.headSmoother[h][ch]);
            state.headDelayTarget[h][ch] = target[ch];
            state.headDelayCurrent[h][ch] = current[ch];
        }
        state.headModValue[h] = modValue;
    }
};

// The tape core runs both channels at once: left in lane 0 and right in lane 1 of an SSE vector,
// with the same operations in the same order as one channel alone, so each lane's result is
// what a plain float computation gives. Lanes 2 and 3 carry zeros and stay at zero.
constexpr vf kPairOne = {1.0f, 1.0f, 0.0f, 0.0f};
constexpr vf kPairHalf = {0.5f, 0.5f, 0.0f, 0.0f};
constexpr vf kSignBits = {-0.0f, -0.0f, -0.0f, -0.0f};

vf splat(float x) {
    return _mm_set1_ps(x);
}
vf pairOf(float left, float right) {
    return _mm_setr_ps(left, right, 0.0f, 0.0f);
}
vf pairOf(const float (&p)[2]) {
    return pairOf(p[0], p[1]);
}
// Two consecutive floats (no alignment needed) into lanes 0 and 1, zeros above.
vf loadPair(const float* p) {
    return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p));
}
void storePair(float* p, vf v) {
    _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
}
vf absolute(vf v) {
    return _mm_andnot_ps(kSignBits, v);
}
// softClip and softSquare lane by lane.
vf softClipPair(vf v) {
    const vf c = _mm_min_ps(_mm_max_ps(v, splat(-1.0f)), splat(1.0f));
    return (splat(2.0f) - absolute(c)) * c;
}
vf softSquarePair(vf v) {
    const vf c = _mm_min_ps(_mm_max_ps(v, splat(-1.0f)), splat(1.0f));
    const vf w = c * absolute(c);
    return (splat(2.0f) - absolute(w)) * w;
}

// A left / right pair of one-pole records held in a vector over a run of samples.
struct PolePair {
    vf s;
    vf a;
    explicit PolePair(const OnePole (&p)[2])
        : s(pairOf(p[0].state, p[1].state)), a(pairOf(*p[0].coefficient, *p[1].coefficient)) {}
    vf lowpass(vf x) {
        s = (x - s) * a + s;
        return s;
    }
    vf highpass(vf x) { return x - lowpass(x); }
    void store(OnePole (&p)[2]) const {
        p[0].state = s[0];
        p[1].state = s[1];
    }
};

// The tape core state pairs (PX_MarloTapeCore) held in vectors over a run of samples.
struct CoreState {
    vf headSum, hysteresisRet, saturationRet, hissNoise, hissSum, previousSum, hissTail, combinedSum;
    vf saturationLp, hysteresis, hissDetector, asperity, asperityShaped, playback, bump1, bump2;

    explicit CoreState(const PX_MarloTapeCore& k)
        : headSum(pairOf(k.headSum)), hysteresisRet(pairOf(k.hysteresisRet)),
          saturationRet(pairOf(k.saturationRet)), hissNoise(pairOf(k.hissNoise)), hissSum(pairOf(k.hissSum)),
          previousSum(pairOf(k.previousSum)), hissTail(pairOf(k.hissTail)),
          combinedSum(pairOf(k.combinedSum)), saturationLp(pairOf(k.saturationLp)),
          hysteresis(pairOf(k.hysteresis)), hissDetector(pairOf(k.hissDetector)),
          asperity(pairOf(k.asperity)), asperityShaped(pairOf(k.asperityShaped)),
          playback(pairOf(k.playback)), bump1(pairOf(k.bump1)), bump2(pairOf(k.bump2)) {}
    void store(PX_MarloTapeCore& k) const {
        storePair(k.headSum, headSum);
        storePair(k.hysteresisRet, hysteresisRet);
        storePair(k.saturationRet, saturationRet);
        storePair(k.hissNoise, hissNoise);
        storePair(k.hissSum, hissSum);
        storePair(k.previousSum, previousSum);
        storePair(k.hissTail, hissTail);
        storePair(k.combinedSum, combinedSum);
        storePair(k.saturationLp, saturationLp);
        storePair(k.hysteresis, hysteresis);
        storePair(k.hissDetector, hissDetector);
        storePair(k.asperity, asperity);
        storePair(k.asperityShaped, asperityShaped);
        storePair(k.playback, playback);
        storePair(k.bump1, bump1);
        storePair(k.bump2, bump2);
    }
};
} // namespace

float process(PX_MarloState& state, const PX_MarloBlock& block, const PX_MarloRates& rates,
              const float* inLeft, const float* inRight, float* outLeft, float* outRight) {
    const int32_t frames = std::min(rates.frames, static_cast<int32_t>(PX_MarloState::kMaxHostFrames));
    if (frames <= 0) return 0.0f;
    PX_MarloTape& tape = state.tape;
    float* work = state.work;
    const int32_t factor = validFactor(rates.factor);
    // The rings come with the tape reset of the module's set-up; a state block that never had
    // one plays silence rather than read through a missing ring.
    for (int ch = 0; ch < 2; ++ch) {
        if (!tape.tapeDelay[ch].data || !tape.bumpDelay[ch].data || !tape.gapDelay[ch].data) {
            std::fill(outLeft, outLeft + frames, 0.0f);
            std::fill(outRight, outRight + frames, 0.0f);
            return 0.0f;
        }
    }

    // 1. up to the delay stage's rate: 2 × host, or 4 × host for F of 4 and 8
    polyphaseUpsample2x(work, inLeft, inRight, frames, state.upStage1);
    int32_t count = frames * 2;
    if (factor >= 4) {
        polyphaseUpsampleStage(work, count, state.upStage2);
        count *= 2;
    }

    // The compander clip amount is the front end's last frame's; every sample of the stage
    // hands it to the tracker, so the tracker ends at its larger value and 0.
    const float tracker = std::max(0.0f, tape.compClipAmount);
    if (block.bypassTape) {
        // 2. the tape bypassed: head 1's levels only
        for (int32_t i = 0; i < count; ++i) {
            work[2 * i] *= tape.headLevel[0][0];
            work[2 * i + 1] *= tape.headLevel[0][1];
        }
        if (factor == 8) polyphaseUpsampleStage(work, count, state.upStage3);
    } else {
        // 3. delay stage, the last 2x for F of 8, then the tape core
        if (block.mode == kModeStudio)
            studioDelayStage(state, work, count);
        else
            echoDelayStage(state, block.headCount, work, count);
        if (factor == 8) {
            polyphaseUpsampleStage(work, count, state.upStage3);
            count *= 2;
        }
        tapeCore(state, work, count);
    }

    // 4. head modulation meters
    meterHeadModulation(state);

    // 5. back to the host rate
    if (factor == 2)
        polyphaseDownsample2x(outLeft, outRight, work, frames, state.downStage1);
    else if (factor == 4)
        polyphaseDownsample4x(outLeft, outRight, work, frames, state.downStage1, state.downStage2);
    else
        polyphaseDownsample8x(outLeft, outRight, work, frames, state.downStage1, state.downStage2,
                              state.downStage3);
    return tracker;
}

void echoDelayStage(PX_MarloState& state, int32_t headCount, float* work, int32_t count) {
    PX_MarloTape& tape = state.tape;
    headCount = std::clamp(headCount, 0, static_cast<int32_t>(PX_MarloTape::kHeads));
    const float wowDepth = tape.wowDepth;
    const float modDepth = tape.headModDepth;
    PX_SampleDelay& lineL = tape.tapeDelay[0];
    PX_SampleDelay& lineR = tape.tapeDelay[1];
    const float longest = longestRead(lineL, lineR);
    Head heads[PX_MarloTape::kHeads] = {Head(state, 0), Head(state, 1), Head(state, 2), Head(state, 3)};
    Pole wow[2] = {Pole(tape.wowSmoother[0]), Pole(tape.wowSmoother[1])};
    float wowTarget[2] = {tape.wowTarget[0], tape.wowTarget[1]};
    float wL = state.wowOffset[0];
    float wR = state.wowOffset[1];
    float asperitySpeed = state.asperitySpeed;

    float draws[2 * kDrawChunk];
    for (int32_t start = 0; start < count; start += kDrawChunk) {
        const int32_t n = std::min(kDrawChunk, count - start);
        drawAhead(draws, 2 * n);
        for (int32_t j = 0; j < n; ++j) {
            float* pair = work + 2 * (start + j);
            // 1. - 3. wow oscillators, wow smoothers, the two random values
            const float a = tape.wowLfo[0].step();
            const float b = tape.wowLfo[1].step();
            wL = wow[0].lowpass(wowTarget[0]);
            wR = wow[1].lowpass(wowTarget[1]);
            const float r1 = draws[2 * j];
            const float r2 = draws[2 * j + 1];
            // 4. - 6.
            lineL.write(pair[0]);
            lineR.write(pair[1]);
            asperitySpeed = a * 0.01f + 1.0f;
            const float u = a * a * b;
            const float g = a * b * b;
            const float m = (a + b) * 0.35f;

            // 7. each head reads at its current smoothed delay, moves towards its target, and
            // aims the target at where head modulation and wow now put it
            float oL = 0.0f;
            float oR = 0.0f;
            for (int32_t h = 0; h < headCount; ++h) {
                Head& head = heads[h];
                const float base = head.modValue * modDepth + tape.headDelay[h];
                head.modValue = tape.headLfo[h].step() * state.headModAmount[h];
                head.target[0] = std::max(head.target[0], 0.0f);
                head.target[1] = std::max(head.target[1], 0.0f);
                oL += lineL.readF(std::min(head.current[0], longest)) * tape.headLevel[h][0];
                oR += lineR.readF(std::min(head.current[1], longest)) * tape.headLevel[h][1];
                head.current[0] = head.smoother[0].lowpass(head.target[0]);
                head.current[1] = head.smoother[1].lowpass(head.target[1]);
                // Azimuth delays one side of the odd heads and the other side of the even ones.
                head.target[0] = base + wL + tape.azimuthOffset[h & 1];
                head.target[1] = base + wR + tape.azimuthOffset[(h + 1) & 1];
            }

            // 8. wow targets: the two oscillators' products, their sum, and a random flutter
            wowTarget[0] = (0.63f * u + 0.37f * g + m + 5.0f * r1) * wowDepth;
            wowTarget[1] = (0.37f * u + 0.63f * g + m + 5.0f * r2) * wowDepth;

            // 9.
            pair[0] = oL;
            pair[1] = oR;
        }
    }

    for (int32_t h = 0; h < headCount; ++h) heads[h].store(state, h);
    for (int ch = 0; ch < 2; ++ch) {
        wow[ch].store(tape.wowSmoother[ch]);
        tape.wowTarget[ch] = wowTarget[ch];
    }
    state.wowOffset[0] = wL;
    state.wowOffset[1] = wR;
    state.asperitySpeed = asperitySpeed;
}

void studioDelayStage(PX_MarloState& state, float* work, int32_t count) {
    PX_MarloTape& tape = state.tape;
    const float wowDepth = tape.wowDepth;
    const float delay = tape.headDelay[0];
    const float level[2] = {tape.headLevel[0][0], tape.headLevel[0][1]};
    const float azimuth[2] = {tape.azimuthOffset[0], tape.azimuthOffset[1]};
    PX_SampleDelay& lineL = tape.tapeDelay[0];
    PX_SampleDelay& lineR = tape.tapeDelay[1];
    const float longest = longestRead(lineL, lineR);
    Head head(state, 0);
    Pole wow[2] = {Pole(tape.wowSmoother[0]), Pole(tape.wowSmoother[1])};
    float wowTarget[2] = {tape.wowTarget[0], tape.wowTarget[1]};
    float wL = state.wowOffset[0];
    float wR = state.wowOffset[1];
    float asperitySpeed = state.asperitySpeed;

    float draws[2 * kDrawChunk];
    for (int32_t start = 0; start < count; start += kDrawChunk) {
        const int32_t n = std::min(kDrawChunk, count - start);
        drawAhead(draws, 2 * n);
        for (int32_t j = 0; j < n; ++j) {
            float* pair = work + 2 * (start + j);
            // 1. - 3. oscillators, write, read head 1 at its smoothed delay
            const float a = tape.wowLfo[0].step();
            const float b = tape.wowLfo[1].step();
            lineL.write(pair[0]);
            lineR.write(pair[1]);
            const float oL = lineL.readF(std::min(head.current[0], longest)) * level[0];
            const float oR = lineR.readF(std::min(head.current[1], longest)) * level[1];
            // 4. - 6.
            asperitySpeed = a * 0.01f + 1.0f;
            const float m = (a + b) * 0.35f;
            head.current[0] = head.smoother[0].lowpass(std::max(head.target[0], 0.0f));
            head.current[1] = head.smoother[1].lowpass(std::max(head.target[1], 0.0f));
            wL = wow[0].lowpass(wowTarget[0]);
            wR = wow[1].lowpass(wowTarget[1]);
            // 7. head 1 follows the wow around its fixed delay
            head.target[0] = wL + delay + azimuth[0];
            head.target[1] = delay + wR + azimuth[1];
            // 8. wow targets as in the echo modes, with two new random values
            const float r1 = draws[2 * j];
            const float r2 = draws[2 * j + 1];
            const float u = a * a * b;
            const float g = a * b * b;
            wowTarget[0] = (0.63f * u + 0.37f * g + m + 5.0f * r1) * wowDepth;
            wowTarget[1] = (0.37f * u + 0.63f * g + m + 5.0f * r2) * wowDepth;
            // 9.
            pair[0] = oL;
            pair[1] = oR;
        }
    }

    head.store(state, 0);
    for (int ch = 0; ch < 2; ++ch) {
        wow[ch].store(tape.wowSmoother[ch]);
        tape.wowTarget[ch] = wowTarget[ch];
    }
    state.wowOffset[0] = wL;
    state.wowOffset[1] = wR;
    state.asperitySpeed = asperitySpeed;
}

void tapeCore(PX_MarloState& state, float* work, int32_t count) {
    PX_MarloTape& tape = state.tape;
    CoreState k(tape.core);
    PolePair asperityHighpass(tape.asperityHighpass), asperityLowpass(tape.asperityLowpass);
    PolePair hissLowpass(tape.hissLowpass), gapLowpass(tape.gapLowpass);
    PolePair bumpLowpass1(tape.bumpLowpass1), bumpLowpass2(tape.bumpLowpass2);
    PolePair saturationLowpass(tape.saturationLowpass), hysteresisHighpass(tape.hysteresisHighpass);
    PolePair playbackHighpass(tape.playbackHighpass), hissDetector(tape.hissDetector);
    PX_SampleDelay(&bump)[2] = tape.bumpDelay;
    PX_SampleDelay(&gapLine)[2] = tape.gapDelay;
    const float bumpLength = tape.bumpDelayLength;
    const float gapLength = tape.gapDelayLength;
    const vf bumpGain = splat(tape.bumpGain);
    const vf gapGain = splat(tape.gapGain);
    const vf hissLevel = splat(tape.hissLevel);
    const vf asperityLevel = splat(tape.asperityLevel);
    const vf asperitySpeed = splat(state.asperitySpeed);
    const vf gapDependentGain = splat(tape.gapDependentGain);
    const vf hysteresisOutGain = splat(tape.hysteresisOutGain);
    const vf hysteresisDrive = splat(tape.hysteresisDrive);
    const vf keep = splat(tape.crosstalkKeep);
    const vf cross = splat(tape.crosstalkAmount);
    const vf gate = splat(kHissGate);
    const bool autoMute = tape.hissAutoMute != 0;
    // The bias tone and its fade-in are one signal for both channels.
    float biasSignal = tape.core.biasSignal;
    float biasFade = tape.core.biasFade;
    const float biasLevel = tape.biasLevel;
    Pole biasHighpass(tape.biasHighpass[0]);
    Pole biasFadeIn(tape.biasFadeIn[0]);
    int32_t biasIndex = tape.biasIndex;
    if (biasIndex < 0 || biasIndex >= PX_MarloTape::kBiasLength) biasIndex = 0;

    float draws[4 * kDrawChunk];
    for (int32_t start = 0; start < count; start += kDrawChunk) {
        const int32_t n = std::min(kDrawChunk, count - start);
        // Per sample: hiss left and right, then asperity left and right.
        drawAhead(draws, 4 * n);
        for (int32_t j = 0; j < n; ++j) {
            float* pair = work + 2 * (start + j);
            const vf w = loadPair(pair);
            const vf hissDraw = loadPair(draws + 4 * j);
            const vf asperityDraw = loadPair(draws + 4 * j + 2);
            const vf fade = splat(biasFade); // Fd of this sample
            // 2. crosstalk of the previous hysteresis returns
            const vf swapped = _mm_shuffle_ps(k.hysteresisRet, k.hysteresisRet, _MM_SHUFFLE(3, 2, 0, 1));
            const vf x = keep * k.hysteresisRet + cross * swapped;
            // 1. the input with the bias tone
            const vf s = softClipPair(w + pairOf(biasSignal, biasSignal));
            // 3. echo reads: head bump and gap
            const vf eA = pairOf(bump[0].readF(bumpLength), bump[1].readF(bumpLength)) * bumpGain;
            const vf eB = pairOf(gapLine[0].readF(gapLength), gapLine[1].readF(gapLength)) * gapGain;
            // 4. asperity filters
            const vf ah = asperityHighpass.highpass(k.asperity);
            const vf al = asperityLowpass.lowpass(k.asperityShaped);
            // 5. - 9. the sums of the previous sample, and the hiss tail
            const vf combined = k.headSum + k.hissSum;
            const vf sat = k.saturationRet;
            k.headSum = (splat(2.0f) - absolute(sat)) * sat + k.saturationLp;
            k.hissSum = splat(0.05f) * k.hissNoise + k.hissTail + k.previousSum * al;
            k.previousSum = combined;
            k.combinedSum = combined;
            k.hissTail = splat(0.75f) * k.hissTail + hissLowpass.lowpass(k.hissNoise);
            // 10. new hiss; with Hiss Auto Mute it follows the detector, so silence mutes it
            const vf mute = autoMute ? k.hissDetector : kPairOne;
            k.hissNoise = (hissDraw - kPairHalf) * hissLevel * mute;
            // 11., 12. gap loss, and the playback output of the previous sample
            const vf gap = gapLowpass.lowpass(combined + eB - k.bump2);
            const vf pb = k.playback;
            const vf y = (splat(2.0f) - absolute(pb)) * pb * gapDependentGain;
            // 13., 14. asperity
            k.asperity = (asperityDraw - kPairHalf) * asperitySpeed;
            k.asperityShaped = softClipPair(asperityLevel * mute * ah);
            // 15. head bump
            k.bump2 = bumpLowpass2.lowpass(k.bump1);
            k.bump1 = bumpLowpass1.lowpass(eA);
            // 16. - 19. saturation and hysteresis
            k.saturationRet = softSquarePair(s + x) * fade;
            k.hysteresisRet = softClipPair(k.hysteresis) * hysteresisOutGain;
            k.saturationLp = saturationLowpass.lowpass(k.saturationRet);
            k.hysteresis = hysteresisHighpass.highpass(s) * hysteresisDrive;
            // 20. the playback head's differentiating response
            const vf t = splat(0.5f) * pb + gap;
            k.playback = playbackHighpass.highpass(t) * fade;
            // 21. hiss detector
            k.hissDetector = hissDetector.lowpass(_mm_and_ps(_mm_cmpgt_ps(absolute(w), gate), kPairOne));
            // 22., 23., 25. the bias tone (a third of the oversampled rate) and its fade-in
            const float v = biasLevel * biasFade * tape.biasWave[biasIndex];
            if (++biasIndex >= PX_MarloTape::kBiasLength) biasIndex = 0;
            biasSignal = v - biasHighpass.lowpass(v);
            // 24. the echo lines
            bump[0].write(gap[0]);
            bump[1].write(gap[1]);
            gapLine[0].write(y[0]);
            gapLine[1].write(y[1]);
            // 26.
            storePair(pair, fade * y);
            biasFade = biasFadeIn.lowpass(1.0f);
        }
    }

    k.store(tape.core);
    tape.core.biasSignal = biasSignal;
    tape.core.biasFade = biasFade;
    asperityHighpass.store(tape.asperityHighpass);
    asperityLowpass.store(tape.asperityLowpass);
    hissLowpass.store(tape.hissLowpass);
    gapLowpass.store(tape.gapLowpass);
    bumpLowpass1.store(tape.bumpLowpass1);
    bumpLowpass2.store(tape.bumpLowpass2);
    saturationLowpass.store(tape.saturationLowpass);
    hysteresisHighpass.store(tape.hysteresisHighpass);
    playbackHighpass.store(tape.playbackHighpass);
    hissDetector.store(tape.hissDetector);
    biasHighpass.store(tape.biasHighpass[0]);
    biasFadeIn.store(tape.biasFadeIn[0]);
    tape.biasIndex = biasIndex;
}

void meterHeadModulation(PX_MarloState& state) {
    for (int h = 0; h < PX_MarloTape::kHeads; ++h)
        state.meters[kMeterHead1Mod + h].step(std::fabs(3.0f * softClip(state.headModValue[h] * 0.5f)));
}

} // namespace PX_MarloCore
