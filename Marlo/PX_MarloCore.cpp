#include "Marlo/PX_MarloCore.h"

#include "PlexarFrame/runtime/PX_Isa.h"
#include "PlexarFrame/runtime/PX_Random.h"
#include "PlexarFrame/runtime/PX_math.h"

#include <algorithm>
#include <bit>
#include <xmmintrin.h>

// The tape core of PX_MarloCore; the delay stages and the block's oversampled stage are in
// PX_MarloCore_Delay.cpp.
namespace PX_MarloCore {

using namespace PX_MarloPair;

namespace {
// 2^-16: a core input below this counts as silence for the hiss detectors.
constexpr float kHissGate = 1.5258789e-05f;

// The tape core runs both channels at once: left in lane 0 and right in lane 1 of an SSE vector,
// with the same operations in the same order as one channel alone, so each lane's result is
// what a plain float computation gives. Lanes 2 and 3 carry zeros and stay at zero.
constexpr vf kPairOne = {1.0f, 1.0f, 0.0f, 0.0f};
constexpr vf kPairHalf = {0.5f, 0.5f, 0.0f, 0.0f};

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

namespace {
// readF's cut of a delay into whole samples.
int32_t wholeSamples(float delay) {
    constexpr float kLimit = 1073741824.0f; // 2^30
    return delay > -kLimit && delay < kLimit ? static_cast<int32_t>(delay) : 0;
}

// The tape core's head bump and gap echoes: both are read at fixed delays over a block and
// written once per sample. Each line keeps left and right side by side (PX_MarloEchoLine), so one
// 8-byte access serves both channels of a tap, and the interpolation of PX_SampleDelay::readF
// runs lane by lane in one vector (lanes 0, 1 the bump, 2, 3 the gap): the same operations on
// the same values. Each run keeps its taps as a local of its own: the stores into the rings
// then cannot alias the positions, which stay in registers.
struct EchoTaps {
    static constexpr uint32_t kMask = PX_MarloEchoLine::kMask;
    PX_MarloEchoLine& bumpLine;
    PX_MarloEchoLine& gapLine;
    float* const bump;
    float* const gap;
    uint32_t bumpPos;
    uint32_t gapPos;
    const int32_t bumpN; // whole samples of the delays, as readF cuts them
    const int32_t gapN;
    const vf fraction; // the delays' fractions, bump in lanes 0, 1, gap in 2, 3
    const vf gain;     // the echo gains likewise

    EchoTaps(PX_MarloTape& tape, int32_t nBump, int32_t nGap)
        : bumpLine(tape.bumpDelay), gapLine(tape.gapDelay), bump(tape.bumpDelay.ring.data),
          gap(tape.gapDelay.ring.data), bumpPos(static_cast<uint32_t>(tape.bumpDelay.pos) & kMask),
          gapPos(static_cast<uint32_t>(tape.gapDelay.pos) & kMask), bumpN(nBump), gapN(nGap),
          fraction(_mm_setr_ps(tape.bumpDelayLength - static_cast<float>(nBump),
                               tape.bumpDelayLength - static_cast<float>(nBump),
                               tape.gapDelayLength - static_cast<float>(nGap),
                               tape.gapDelayLength - static_cast<float>(nGap))),
          gain(_mm_setr_ps(tape.bumpGain, tape.bumpGain, tape.gapGain, tape.gapGain)) {}
    explicit EchoTaps(PX_MarloTape& tape)
        : EchoTaps(tape, wholeSamples(tape.bumpDelayLength), wholeSamples(tape.gapDelayLength)) {}

    // A stretch of samples from the current positions on in which no read or write index wraps
    // around its ring: there sample j's indexes are the stretch's first ones plus j, and a run
    // steps plain pointers instead of masking every index.
    struct Stretch {
        const float* bumpA; // the two interpolation neighbours of each read (PX_SampleDelay::readF)
        const float* bumpB;
        const float* gapA;
        const float* gapB;
        float* bumpWrite;
        float* gapWrite;
        int32_t length;
    };
    // The longest such stretch, at most `limit` samples (limit > 0).
    Stretch stretch(int32_t limit) const {
        const uint32_t bumpA = (bumpPos + kMask - static_cast<uint32_t>(bumpN)) & kMask;
        const uint32_t bumpB = (bumpPos + kMask - static_cast<uint32_t>(bumpN + 1)) & kMask;
        const uint32_t gapA = (gapPos + kMask - static_cast<uint32_t>(gapN)) & kMask;
        const uint32_t gapB = (gapPos + kMask - static_cast<uint32_t>(gapN + 1)) & kMask;
        uint32_t room = static_cast<uint32_t>(limit);
        for (const uint32_t start : {bumpA, bumpB, gapA, gapB, bumpPos, gapPos})
            room = std::min(room, kMask + 1 - start);
        Stretch s;
        s.bumpA = bump + 2 * bumpA;
        s.bumpB = bump + 2 * bumpB;
        s.gapA = gap + 2 * gapA;
        s.gapB = gap + 2 * gapB;
        s.bumpWrite = bump + 2 * bumpPos;
        s.gapWrite = gap + 2 * gapPos;
        s.length = static_cast<int32_t>(room);
        return s;
    }
    // Sample j of a stretch: eA (bump) in lanes 0, 1 and eB (gap) in lanes 2, 3 of one vector.
    vf readBoth(const Stretch& s, int32_t j) const {
        const vf a = loadPairs(s.bumpA + 2 * j, s.gapA + 2 * j);
        const vf b = loadPairs(s.bumpB + 2 * j, s.gapB + 2 * j);
        return (a + (b - a) * fraction) * gain;
    }
    // write for sample j of a stretch; advance moves the positions past the stretch's writes.
    static void write(const Stretch& s, int32_t j, vf toBump, vf toGap) {
        storePair(s.bumpWrite + 2 * j, toBump);
        storePair(s.gapWrite + 2 * j, toGap);
    }
    void advance(int32_t samples) {
        bumpPos = (bumpPos + static_cast<uint32_t>(samples)) & kMask;
        gapPos = (gapPos + static_cast<uint32_t>(samples)) & kMask;
    }

    // eA (bump) and eB (gap) of both channels, in lanes 0 and 1, zeros above; then write stores
    // one frame into each line and advances. Sample by sample, for the general loop; the packed
    // loop steps over stretches.
    void read(vf& eA, vf& eB) const {
        const vf e = readBoth(stretch(1), 0);
        eA = _mm_movelh_ps(e, _mm_setzero_ps());
        eB = _mm_movehl_ps(_mm_setzero_ps(), e);
    }
    void write(vf toBump, vf toGap) {
        write(stretch(1), 0, toBump, toGap);
        advance(1);
    }

    // The lines' positions as the writes leave them.
    void finish() {
        bumpLine.pos = static_cast<int32_t>(bumpPos);
        gapLine.pos = static_cast<int32_t>(gapPos);
        bumpLine.ring.markWritten();
        gapLine.ring.markWritten();
    }
};

// Four state pairs are the outputs of one-poles, so after every sample they equal their filter's
// state: the head bump lowpasses B1 and B2, the saturation lowpass SL and the hiss detector D.
// Only a reset parts them (it rests the filters at 1e-10 and clears the core). When they agree,
// runPackedCore keeps one word for each such pair: the same values, fewer registers.
bool coreMatchesFilters(const PX_MarloTape& tape) {
    const auto same = [](const float(&core)[2], const OnePole(&pole)[2]) {
        return std::bit_cast<uint32_t>(core[0]) == std::bit_cast<uint32_t>(pole[0].state) &&
               std::bit_cast<uint32_t>(core[1]) == std::bit_cast<uint32_t>(pole[1].state);
    };
    return same(tape.core.bump1, tape.bumpLowpass1) && same(tape.core.bump2, tape.bumpLowpass2) &&
           same(tape.core.saturationLp, tape.saturationLowpass) &&
           same(tape.core.hissDetector, tape.hissDetector);
}

void runTapeCore(PX_MarloState& state, float* work, int32_t count) {
    PX_MarloTape& tape = state.tape;
    EchoTaps taps(tape);
    CoreState k(tape.core);
    OnePolePair asperityHighpass(tape.asperityHighpass), asperityLowpass(tape.asperityLowpass);
    OnePolePair hissLowpass(tape.hissLowpass), gapLowpass(tape.gapLowpass);
    OnePolePair bumpLowpass1(tape.bumpLowpass1), bumpLowpass2(tape.bumpLowpass2);
    OnePolePair saturationLowpass(tape.saturationLowpass), hysteresisHighpass(tape.hysteresisHighpass);
    OnePolePair playbackHighpass(tape.playbackHighpass), hissDetector(tape.hissDetector);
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

    PX_RandomRun random(4 * count); // hiss and asperity, left and right
    for (int32_t j = 0; j < count; ++j) {
        float* pair = work + 2 * j;
        const vf w = loadPair(pair);
        // Per sample: hiss left and right, then asperity left and right.
        const float hissLeft = random.next();
        const vf hissDraw = pairOf(hissLeft, random.next());
        const float asperityLeft = random.next();
        const vf asperityDraw = pairOf(asperityLeft, random.next());
        const vf fade = splat(biasFade); // Fd of this sample
        // 2. crosstalk of the previous hysteresis returns
        const vf swapped = _mm_shuffle_ps(k.hysteresisRet, k.hysteresisRet, _MM_SHUFFLE(3, 2, 0, 1));
        const vf x = keep * k.hysteresisRet + cross * swapped;
        // 1. the input with the bias tone
        const vf s = softClipPair(w + pairOf(biasSignal, biasSignal));
        // 3. echo reads: head bump and gap
        vf eA, eB;
        taps.read(eA, eB);
        // 4. asperity filters
        const vf ah = asperityHighpass.highpass(k.asperity);
        const vf al = asperityLowpass.lowpass(k.asperityShaped);
        // 5. - 9. the sums of the previous sample, and the hiss tail
        const vf combined = k.headSum + k.hissSum;
        const vf sat = k.saturationRet;
        k.headSum = (splat(2.0f) - absolute(sat)) * sat + k.saturationLp;
        k.hissSum = splat(0.05f) * k.hissNoise + k.hissTail + k.previousSum * al;
        k.previousSum = combined;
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
        // 21. hiss k.hissDetector
        k.hissDetector = hissDetector.lowpass(_mm_and_ps(_mm_cmpgt_ps(absolute(w), gate), kPairOne));
        // 22., 23., 25. the bias tone (a third of the oversampled rate) and its fade-in
        const float v = biasLevel * biasFade * tape.biasWave[biasIndex];
        if (++biasIndex >= PX_MarloTape::kBiasLength) biasIndex = 0;
        biasSignal = v - biasHighpass.lowpass(v);
        // 24. the echo lines
        taps.write(gap, y);
        // 26.
        storePair(pair, fade * y);
        biasFade = biasFadeIn.lowpass(1.0f);
    }
    random.store();
    taps.finish();

    if (count > 0) k.combinedSum = k.previousSum; // C, the sum the last sample made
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

// How a run of the packed core makes the bias tone: while its fade-in still moves; at rest,
// stepping the bias high-pass; or at rest on the high-pass's recorded cycle, reading the signal
// from the record (the same words the steps give).
enum class BiasTone { Fading, Resting, Cycle };
// PX_MarloTape::BiasCycle::recorded
constexpr uint32_t kBiasCycleFound = 1;
constexpr uint32_t kNoBiasCycle = 2;
// Runs at rest that may miss the recorded cycle before it is looked for again: more runs than
// the eight turns of 192 samples a search follows can take (48 of the shortest runs, 32 samples
// at F = 2).
constexpr uint32_t kBiasCycleMisses = 64;

// Two left / right pairs of one-pole records in one vector: the first pair in lanes 0, 1, the
// second in lanes 2, 3, each lane stepping exactly as its own record would.
struct PolePairs {
    vf s;
    vf a;
    PolePairs(const OnePole (&lo)[2], const OnePole (&hi)[2])
        : s(_mm_setr_ps(lo[0].state, lo[1].state, hi[0].state, hi[1].state)),
          a(_mm_setr_ps(*lo[0].coefficient, *lo[1].coefficient, *hi[0].coefficient, *hi[1].coefficient)) {}
    vf lowpass(vf x) {
        s = (x - s) * a + s;
        return s;
    }
    void store(OnePole (&lo)[2], OnePole (&hi)[2]) const {
        lo[0].state = s[0];
        lo[1].state = s[1];
        hi[0].state = s[2];
        hi[1].state = s[3];
    }
};

// What the packed core's loop takes of each input sample when the bias tone comes from the
// recorded cycle, made for a whole stretch ahead of the loop, two samples to a vector: per sample
// [s | silence], s the soft clip of the input with the bias tone (left, right) and silence the
// hiss detector's gate on the input, 1 above kHissGate and 0 below (left, right). Each lane makes
// the loop's own operations on the same words; nothing in them waits on the loop's recurrences.
// `frames` holds `length` input pairs, `before` the bias signal of each.
void prepareCycleInputs(vf* out, const float* frames, const float* before, int32_t length) {
    const vf gate = splat(kHissGate);
    const vf one = splat(1.0f);
    int32_t j = 0;
    for (; j + 2 <= length; j += 2) {
        const vf w = _mm_loadu_ps(frames + 2 * j); // samples j, j + 1
        const vf b = loadPair(before + j);
        const vf s = softClipPair(w + _mm_unpacklo_ps(b, b));
        const vf silence = _mm_and_ps(_mm_cmpgt_ps(absolute(w), gate), one);
        out[j] = _mm_movelh_ps(s, silence);
        out[j + 1] = _mm_movehl_ps(silence, s);
    }
    if (j < length) {
        const vf w = loadPair(frames + 2 * j);
        const vf s = softClipPair(w + splat(before[j]));
        out[j] = _mm_movelh_ps(s, _mm_and_ps(_mm_cmpgt_ps(absolute(w), gate), one));
    }
}

// Lanes 0, 1 of lo, then lanes 0, 1 of hi; and lanes 2, 3 of v moved to lanes 0, 1.
vf joinPairs(vf lo, vf hi) {
    return _mm_movelh_ps(lo, hi);
}
vf upperPair(vf v) {
    return _mm_movehl_ps(v, v);
}

// The tape core when the state pairs agree with their filters (coreMatchesFilters): the same
// steps as runTapeCore, with eight of the ten one-pole pairs packed two to a vector, so that each of their
// steps is one four-lane operation and the loop holds fewer vectors (the saturation lowpass and the
// playback high-pass keep a vector each: see runPackedCore's set-up). Lanes 2, 3 of the single pairs carry
// values nothing reads. Without Hiss Auto Mute (autoMute false) the mute factor is 1 in lanes 0, 1, and a
// product with 1 is its other factor, so those products are left out. `bias` says how the run makes the bias
// tone (BiasTone).
template <bool autoMute, BiasTone bias>
void runPackedCore(PX_MarloState& state, float* work, int32_t count) {
    constexpr bool steadyFade = bias != BiasTone::Fading;
    PX_MarloTape& tape = state.tape;
    EchoTaps taps(tape);
    PX_MarloTapeCore& core = tape.core;
    PolePairs hissAsperity(tape.hissLowpass, tape.asperityHighpass);  // [hiss | AH]
    PolePairs bump2Asperity(tape.bumpLowpass2, tape.asperityLowpass); // [B2 | AL]
    PolePairs bump1Gap(tape.bumpLowpass1, tape.gapLowpass);           // [B1 | gap]
    // SL and the playback high-pass each in lanes 0, 1 of a vector of its own: the playback
    // head's high-pass is the loop's longest recurrence, which a move between lane pairs on
    // either side of its step would lengthen.
    OnePolePair saturationLowpass(tape.saturationLowpass), playbackHighpass(tape.playbackHighpass);
    PolePairs hysDet(tape.hysteresisHighpass, tape.hissDetector); // [hysteresis | D]
    // The hiss and asperity sources [N | A]: both are a draw times a level, made in one product.
    vf noise = _mm_setr_ps(core.hissNoise[0], core.hissNoise[1], core.asperity[0], core.asperity[1]);
    vf hysteresisRet = pairOf(core.hysteresisRet);
    vf saturationRet = pairOf(core.saturationRet);
    // Hd + Hs, the sum the next sample takes as C, made as soon as both are known: Hd and Hs go
    // to the core record as they are made and are not held over the loop.
    vf combined = pairOf(core.headSum) + pairOf(core.hissSum);
    vf previousSum = pairOf(core.previousSum);
    vf hissTail = pairOf(core.hissTail);
    // The soft clip of [Hy | As'] (the hysteresis and the shaped asperity, whose drive and level
    // are one product), made at the end of a sample for the next: the clipped hysteresis in
    // lanes 0, 1, As in lanes 2, 3.
    vf clipped = _mm_shuffle_ps(softClipPair(pairOf(core.hysteresis)),
                                _mm_setr_ps(0.0f, 0.0f, core.asperityShaped[0], core.asperityShaped[1]),
                                _MM_SHUFFLE(3, 2, 1, 0));
    vf playback = pairOf(core.playback);
    const vf noiseLevels =
        _mm_setr_ps(tape.hissLevel, tape.hissLevel, state.asperitySpeed, state.asperitySpeed);
    const vf asperityLevel = splat(tape.asperityLevel);
    const vf driveLevel =
        _mm_setr_ps(tape.hysteresisDrive, tape.hysteresisDrive, tape.asperityLevel, tape.asperityLevel);
    const vf gapDependentGain = splat(tape.gapDependentGain);
    const vf hysteresisOutGain = splat(tape.hysteresisOutGain);
    const vf keepCross =
        _mm_setr_ps(tape.crosstalkKeep, tape.crosstalkKeep, tape.crosstalkAmount, tape.crosstalkAmount);
    const vf gate = splat(kHissGate);
    float biasSignal = core.biasSignal;
    float biasFade = core.biasFade;
    const float biasLevel = tape.biasLevel;
    const vf restingFade = splat(biasFade);
    const float restingLevel = biasLevel * biasFade;
    Pole biasHighpass(tape.biasHighpass[0]);
    Pole biasFadeIn(tape.biasFadeIn[0]);
    int32_t biasIndex = tape.biasIndex;
    if (biasIndex < 0 || biasIndex >= PX_MarloTape::kBiasLength) biasIndex = 0;

    PX_RandomRun random(4 * count); // hiss and asperity, left and right
    // Stretches in which neither an echo line's index nor the bias waveform's wraps.
    for (int32_t done = 0; done < count;) {
        const EchoTaps::Stretch run =
            taps.stretch(std::min(count - done, PX_MarloTape::kBiasLength - biasIndex));
        const float* const wave = tape.biasWave + biasIndex;
        const float* const cycleBefore = tape.biasCycle.before + biasIndex;
        float* const frames = work + 2 * done;
        [[maybe_unused]] alignas(16) vf cycleInputs[PX_MarloTape::kBiasLength]; // on the cycle only
        if constexpr (bias == BiasTone::Cycle)
            prepareCycleInputs(cycleInputs, frames, cycleBefore, run.length);
        for (int32_t j = 0; j < run.length; ++j) {
            float* pair = frames + 2 * j;
            // Per sample: hiss left and right, then asperity left and right, made 1 + r in [1, 2)
            // four at once (PX_RandomRun::unit lane by lane, before its - 1). Two draws share one
            // 64-bit word, the earlier in the low half: two moves into the vector instead of four.
            const __m128i hissBits = nextBitPairLanes(random); // drawn first
            const __m128i bits = _mm_unpacklo_epi64(hissBits, nextBitPairLanes(random));
            // (1 + r) - 1.5 = r - 0.5; hiss in lanes 0, 1, asperity in 2, 3
            const vf centred = oneToTwoLanes(bits) - splat(1.5f);
            const vf fade = steadyFade ? restingFade : splat(biasFade); // Fd of this sample
            // 2. crosstalk of the previous hysteresis returns
            // (keep × X and cross × X swapped, side by side in one product)
            const vf crossed =
                _mm_shuffle_ps(hysteresisRet, hysteresisRet, _MM_SHUFFLE(0, 1, 1, 0)) * keepCross;
            const vf x = crossed + upperPair(crossed);
            // 1. the input with the bias tone (on the cycle as prepareCycleInputs made it, with the
            // input's gate in lanes 2, 3, where s carries nothing anything reads)
            vf s;
            vf hysDetIn; // [s | silence], the hiss detector's gate in lanes 2, 3
            if constexpr (bias == BiasTone::Cycle) {
                s = cycleInputs[j];
                hysDetIn = s;
            } else {
                const vf w = loadPair(pair);
                s = softClipPair(w + splat(biasSignal));
                hysDetIn = joinPairs(s, _mm_and_ps(_mm_cmpgt_ps(absolute(w), gate), kPairOne));
            }
            // 3. echo reads: head bump (lanes 0, 1) and gap (lanes 2, 3)
            const vf e = taps.readBoth(run, j);
            // 4., 9. the hiss lowpass with the asperity filter ah = A - lowpass (A) (lanes 2, 3);
            // al = lowpass (As) with B2, which moves on from B1
            const vf hissAsperityLp = hissAsperity.lowpass(noise);
            const vf ah = noise - hissAsperityLp;
            const vf bump2 = bump2Asperity.s; // B2 of the previous sample
            const vf al = upperPair(
                bump2Asperity.lowpass(_mm_shuffle_ps(bump1Gap.s, clipped, _MM_SHUFFLE(3, 2, 1, 0))));
            // 5. - 9. the sums of the previous sample, and the hiss tail
            const vf sat = saturationRet;
            const vf headSum = (splat(2.0f) - absolute(sat)) * sat + saturationLowpass.s;
            const vf hissSum = splat(0.05f) * noise + hissTail + previousSum * al;
            storePair(core.headSum, headSum);
            storePair(core.hissSum, hissSum);
            previousSum = combined;
            hissTail = splat(0.75f) * hissTail + hissAsperityLp;
            // 10., 13. new hiss and asperity sources; with Hiss Auto Mute the hiss follows the
            // detector D (lanes 2, 3 of hysDet), so silence mutes it
            if constexpr (autoMute)
                noise = centred * noiseLevels *
                        _mm_shuffle_ps(hysDet.s, _mm_set1_ps(1.0f), _MM_SHUFFLE(0, 0, 3, 2));
            else
                noise = centred * noiseLevels;
            // 11., 12., 15. gap loss with the first bump lowpass, and the playback output of the
            // previous sample
            const vf gapIn = combined + upperPair(e) - bump2;
            combined = headSum + hissSum;
            const vf gap = upperPair(bump1Gap.lowpass(joinPairs(e, gapIn)));
            const vf pb = playback;
            const vf y = (splat(2.0f) - absolute(pb)) * pb * gapDependentGain;
            // 16. - 19. saturation and hysteresis; 14. and 17. share one soft clip, made for the
            // next sample: the hysteresis in lanes 0, 1, the shaped asperity in lanes 2, 3
            saturationRet = softSquarePair(s + x) * fade;
            hysteresisRet = clipped * hysteresisOutGain;
            const vf mutedLevel = asperityLevel * hysDet.s; // level × D, D of the previous sample
            const vf hysDetLp = hysDet.lowpass(hysDetIn);
            const vf raw = _mm_shuffle_ps(s - hysDetLp, ah, _MM_SHUFFLE(3, 2, 1, 0));
            vf hysteresis;
            if constexpr (autoMute) // (level × D) × ah
                hysteresis = raw * _mm_shuffle_ps(driveLevel, mutedLevel, _MM_SHUFFLE(3, 2, 1, 0));
            else
                hysteresis = raw * driveLevel;
            storePair(core.hysteresis, hysteresis);
            clipped = softClipPair(hysteresis);
            // 20., 21. the playback head's differentiating response, and the hiss detector
            const vf t = splat(0.5f) * pb + gap;
            saturationLowpass.lowpass(saturationRet);
            playback = (t - playbackHighpass.lowpass(t)) * fade;
            // 22., 23., 25. the bias tone (a third of the oversampled rate) and its fade-in
            if constexpr (bias != BiasTone::Cycle) {
                const float v = steadyFade ? restingLevel * wave[j] : biasLevel * biasFade * wave[j];
                biasSignal = v - biasHighpass.lowpass(v);
            }
            // 24. the echo lines
            EchoTaps::write(run, j, gap, y);
            // 26.
            storePair(pair, fade * y);
            if constexpr (!steadyFade) biasFade = biasFadeIn.lowpass(1.0f);
        }
        taps.advance(run.length);
        biasIndex += run.length;
        if (biasIndex >= PX_MarloTape::kBiasLength) biasIndex = 0;
        done += run.length;
    }
    random.store();
    taps.finish();
    if constexpr (bias == BiasTone::Cycle) {
        biasSignal = tape.biasCycle.before[biasIndex];
        biasHighpass.s = tape.biasCycle.state[biasIndex];
    }

    storePair(core.asperity, upperPair(noise));
    storePair(core.asperityShaped, upperPair(clipped));
    storePair(core.hysteresisRet, hysteresisRet);
    storePair(core.saturationRet, saturationRet);
    storePair(core.hissNoise, noise);
    storePair(core.previousSum, previousSum);
    if (count > 0) storePair(core.combinedSum, previousSum); // C, the sum the last sample made
    storePair(core.hissTail, hissTail);
    storePair(core.playback, playback);
    // the four pairs that follow their filters
    storePair(core.saturationLp, saturationLowpass.s);
    storePair(core.bump1, bump1Gap.s);
    storePair(core.bump2, bump2Asperity.s);
    storePair(core.hissDetector, upperPair(hysDet.s));
    hissAsperity.store(tape.hissLowpass, tape.asperityHighpass);
    bump2Asperity.store(tape.bumpLowpass2, tape.asperityLowpass);
    bump1Gap.store(tape.bumpLowpass1, tape.gapLowpass);
    saturationLowpass.store(tape.saturationLowpass);
    playbackHighpass.store(tape.playbackHighpass);
    hysDet.store(tape.hysteresisHighpass, tape.hissDetector);
    core.biasSignal = biasSignal;
    core.biasFade = biasFade;
    biasHighpass.store(tape.biasHighpass[0]);
    biasFadeIn.store(tape.biasFadeIn[0]);
    tape.biasIndex = biasIndex;
}

// The bias fade-in is at rest when Fd is its filter's state and a step towards 1 gives that
// state back unchanged (the filter stalls a few steps below 1 once the step rounds away).
bool fadeAtRest(const PX_MarloTape& tape) {
    Pole probe(tape.biasFadeIn[0]);
    const float before = probe.s;
    return std::bit_cast<uint32_t>(tape.core.biasFade) == std::bit_cast<uint32_t>(before) &&
           std::bit_cast<uint32_t>(probe.lowpass(1.0f)) == std::bit_cast<uint32_t>(before);
}

// Follows the bias high-pass from its present state, as the core would step it at `level`, for
// up to eight turns of the waveform; a turn that ends on the state it began with is the cycle,
// recorded with the level and coefficient. Otherwise the record says that these have none.
void recordBiasCycle(PX_MarloTape& tape, float level, int32_t index) {
    constexpr int32_t n = PX_MarloTape::kBiasLength;
    PX_MarloTape::BiasCycle& cycle = tape.biasCycle;
    Pole highpass(tape.biasHighpass[0]);
    cycle.levelBits = std::bit_cast<uint32_t>(level);
    cycle.coefficientBits = std::bit_cast<uint32_t>(highpass.a);
    cycle.recorded = kNoBiasCycle;
    float state[n];
    float signal[n];
    for (int turn = 0; turn < 8; ++turn) {
        const uint32_t start = std::bit_cast<uint32_t>(highpass.s);
        for (int32_t k = 0; k < n; ++k) {
            const int32_t i = (index + k) % n;
            const float v = level * tape.biasWave[i];
            state[i] = highpass.s;
            signal[i] = v - highpass.lowpass(v);
        }
        if (std::bit_cast<uint32_t>(highpass.s) == start) {
            for (int32_t i = 0; i < n; ++i) {
                cycle.state[i] = state[i];
                cycle.before[i] = signal[(i + n - 1) % n];
            }
            cycle.before[n] = signal[n - 1];
            cycle.recorded = kBiasCycleFound;
            return;
        }
    }
}

// True when a run at rest starts on the recorded cycle: the level and coefficient are the
// recorded ones, and the high-pass state and the last bias signal are those the cycle has at
// the run's first index. The cycle is looked for once the level and coefficient have stayed
// the same from one run to the next.
bool onBiasCycle(PX_MarloTape& tape) {
    PX_MarloTape::BiasCycle& cycle = tape.biasCycle;
    const float level = tape.biasLevel * tape.core.biasFade; // the run's resting level
    const uint32_t levelBits = std::bit_cast<uint32_t>(level);
    const uint32_t coefficientBits = std::bit_cast<uint32_t>(*tape.biasHighpass[0].coefficient);
    int32_t index = tape.biasIndex;
    if (index < 0 || index >= PX_MarloTape::kBiasLength) index = 0;
    if (cycle.recorded == 0 || cycle.levelBits != levelBits || cycle.coefficientBits != coefficientBits) {
        const bool settled =
            cycle.candidateLevelBits == levelBits && cycle.candidateCoefficientBits == coefficientBits;
        cycle.candidateLevelBits = levelBits;
        cycle.candidateCoefficientBits = coefficientBits;
        if (!settled) return false;
        recordBiasCycle(tape, level, index);
    }
    if (cycle.recorded != kBiasCycleFound) return false;
    const auto onCycle = [&cycle, &tape, index] {
        return std::bit_cast<uint32_t>(cycle.state[index]) ==
                   std::bit_cast<uint32_t>(tape.biasHighpass[0].state) &&
               std::bit_cast<uint32_t>(cycle.before[index]) == std::bit_cast<uint32_t>(tape.core.biasSignal);
    };
    if (onCycle()) {
        cycle.misses = 0;
        return true;
    }
    // A filter on its way to the cycle reaches it within the eight turns the search followed;
    // one that keeps missing came to rest on another, which is looked for from here.
    if (++cycle.misses < kBiasCycleMisses) return false;
    cycle.misses = 0;
    recordBiasCycle(tape, level, index);
    return cycle.recorded == kBiasCycleFound && onCycle();
}

template <bool autoMute>
void runPackedCore(PX_MarloState& state, float* work, int32_t count) {
    if (!fadeAtRest(state.tape))
        runPackedCore<autoMute, BiasTone::Fading>(state, work, count);
    else if (onBiasCycle(state.tape))
        runPackedCore<autoMute, BiasTone::Cycle>(state, work, count);
    else
        runPackedCore<autoMute, BiasTone::Resting>(state, work, count);
}

void runPackedCore(PX_MarloState& state, float* work, int32_t count) {
    if (state.tape.hissAutoMute != 0)
        runPackedCore<true>(state, work, count);
    else
        runPackedCore<false>(state, work, count);
}

[[gnu::always_inline]] inline void runCore(PX_MarloState& state, float* work, int32_t count) {
    if (count > 0 && coreMatchesFilters(state.tape))
        runPackedCore(state, work, count);
    else
        runTapeCore(state, work, count);
}

} // namespace

// The core compiled for the instruction set in use (PX_Isa).
PX_ISA_DISPATCH(void, tapeCore, runCore, (PX_MarloState & state, float* work, int32_t count),
                (state, work, count))

void meterHeadModulation(PX_MarloState& state) {
    for (int h = 0; h < PX_MarloTape::kHeads; ++h)
        state.meters[kMeterHead1Mod + h].step(std::fabs(3.0f * softClip(state.headModValue[h] * 0.5f)));
}

} // namespace PX_MarloCore
