#include "Marlo/PX_MarloCore.h"

#include "PlexarFrame/dsp/PX_Polyphase.h"
#include "PlexarFrame/runtime/PX_Isa.h"
#include "PlexarFrame/runtime/PX_Random.h"
#include "PlexarFrame/runtime/PX_math.h"

#include <algorithm>
#include <emmintrin.h>
#include <xmmintrin.h>

// The delay stages of PX_MarloCore (Studio, and Delay / Flange) and the block's oversampled
// stage around them; the tape core is in PX_MarloCore.cpp.
namespace PX_MarloCore {

using namespace PX_MarloPair;

namespace {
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
} // namespace

namespace {
// Where a delay stage takes its input pairs and puts its output pairs. In place: the work
// buffer's pairs, each replaced by the stage's output.
struct InPlaceIo {
    float* work;
    void in(int32_t j, float& left, float& right) const {
        left = work[2 * j];
        right = work[2 * j + 1];
    }
    void out(int32_t j, vf pair) const { storePair(work + 2 * j, pair); }
};

// The block's own path: the input comes from the 2x frames in `source`, through upsampling
// stage 2 when the delay stage runs at 4 × host (up2), and the output goes into the work buffer,
// through upsampling stage 3 when the core runs at 8 × host (up3). Each stage's kernel steps
// over the same vectors in the same order as polyphaseUpsampleStage would, only interleaved
// with the delay stage, so their filter chains overlap in time. The work buffer and `source`
// are separate buffers.
template <bool up2, bool up3>
struct UpsampledIo {
    const float* source;
    float* work;
    PX_PolyphaseUp stage2;
    PX_PolyphaseUp stage3;
    vf pending = _mm_setzero_ps(); // upsampling stage 2's output vector: frames j, j + 1

    void in(int32_t j, float& left, float& right) {
        if constexpr (!up2) {
            left = source[2 * j];
            right = source[2 * j + 1];
        } else {
            if ((j & 1) == 0) {
                // the 2x frame j / 2 as (L, R, L, R) gives the 4x frames j and j + 1
                const float* frame = source + j;
                const vf pair = loadPair(frame);
                pending = stage2.step(_mm_movelh_ps(pair, pair));
                left = pending[0];
                right = pending[1];
            } else {
                left = pending[2];
                right = pending[3];
            }
        }
    }
    void out(int32_t j, vf pair) {
        if constexpr (up3)
            _mm_store_ps(work + 4 * j, stage3.step(_mm_shuffle_ps(pair, pair, _MM_SHUFFLE(1, 0, 1, 0))));
        else
            storePair(work + 2 * j, pair);
    }
};
} // namespace

namespace {
// A delay line's ring, mask and write position held in locals over a run of samples: write is
// PX_SampleDelay's write, loadAt its read_ix into lane 0 of a vector (zeros above); store puts
// the position back and marks the ring written.
struct Ring {
    float* data;
    uint32_t mask;
    uint32_t pos;
    explicit Ring(const PX_SampleDelay& line)
        : data(line.data), mask(static_cast<uint32_t>(line.mask)), pos(static_cast<uint32_t>(line.pos)) {}
    void write(float x) {
        data[pos & mask] = x;
        pos = (pos + 1) & mask;
    }
    vf loadAt(int32_t j) const {
        return _mm_load_ss(data + ((pos + mask - static_cast<uint32_t>(j)) & mask));
    }
    void store(PX_SampleDelay& line) const {
        line.pos = static_cast<int32_t>(pos);
        line.markWritten();
    }
};

// Two table oscillators side by side in lanes 0 and 1 (lanes 2, 3 carry values nothing reads):
// TableLfo::step in each lane, as stepOscillators does for the heads.
struct OscillatorPair {
    vf phase;
    vf increment;
    const float* table[2];

    explicit OscillatorPair(const TableLfo (&lfo)[2])
        : phase(pairOf(lfo[0].phase, lfo[1].phase)),
          increment(pairOf(lfo[0].increment, lfo[1].increment)), table{lfo[0].table, lfo[1].table} {}
    [[gnu::always_inline]] vf step() {
        constexpr int32_t kMask = TableLfo::kSize - 1;
        const __m128i whole = _mm_cvttps_epi32(phase);
        const vf fraction = phase - _mm_cvtepi32_ps(whole);
        const int32_t i0 = _mm_cvtsi128_si32(whole) & kMask;
        const int32_t i1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(whole, _MM_SHUFFLE(1, 1, 1, 1))) & kMask;
        const vf a = _mm_unpacklo_ps(_mm_load_ss(table[0] + i0), _mm_load_ss(table[1] + i1));
        const vf b = _mm_unpacklo_ps(_mm_load_ss(table[0] + ((i0 + 1) & kMask)),
                                     _mm_load_ss(table[1] + ((i1 + 1) & kMask)));
        const vf size = splat(static_cast<float>(TableLfo::kSize));
        const vf next = phase + increment;
        phase = next - _mm_and_ps(_mm_cmpge_ps(next, size), size);
        return a + (b - a) * fraction;
    }
    void store(TableLfo (&lfo)[2]) const {
        lfo[0].phase = phase[0];
        lfo[1].phase = phase[1];
    }
};

// PX_SampleDelay::readF on the left ring in lane 0 and the right ring in lane 1, each at its
// lane's delay; `whole` receives the two lines' len after the reads.
[[gnu::always_inline]] inline vf readPair(const Ring& left, const Ring& right, vf delay,
                                          int32_t (&whole)[2]) {
    constexpr float kLimit = 1073741824.0f; // 2^30, as readF's cut: -2^30 < delay < 2^30
    const vf inRange = _mm_cmplt_ps(absolute(delay), splat(kLimit));
    const __m128i n = _mm_and_si128(_mm_cvttps_epi32(delay), _mm_castps_si128(inRange));
    const vf fraction = delay - _mm_cvtepi32_ps(n);
    whole[0] = _mm_cvtsi128_si32(n);
    whole[1] = _mm_cvtsi128_si32(_mm_shuffle_epi32(n, _MM_SHUFFLE(1, 1, 1, 1)));
    const vf a = _mm_unpacklo_ps(left.loadAt(whole[0]), right.loadAt(whole[1]));
    const vf b = _mm_unpacklo_ps(left.loadAt(whole[0] + 1), right.loadAt(whole[1] + 1));
    return a + (b - a) * fraction;
}
} // namespace

namespace {
// The wow of both sides, left in lane 0 and right in lane 1, as both delay stages step it: the
// two oscillators, the smoothers of the wow offsets, and their targets, made of the oscillators'
// products, their sum and a random flutter: 0.63 u + 0.37 g on the left and 0.37 u + 0.63 g on
// the right, u = a a b, g = a b b (the right's sum made the other way round, the same word).
struct WowPair {
    OscillatorPair oscillators;
    OnePolePair smoother;
    vf target;
    vf offset;
    vf ab = _mm_setzero_ps(); // the oscillators' last values a, b
    vf ug = _mm_setzero_ps(); // [u, g] of those
    vf m = _mm_setzero_ps();  // (a + b) × 0.35 in both lanes
    const vf depth;

    explicit WowPair(PX_MarloState& state)
        : oscillators(state.tape.wowLfo), smoother(state.tape.wowSmoother),
          target(pairOf(state.tape.wowTarget)), offset(pairOf(state.wowOffset)),
          depth(splat(state.tape.wowDepth)) {}
    // The oscillators' values of this sample, and the products and sum the targets are made of.
    [[gnu::always_inline]] void stepOscillators() {
        ab = oscillators.step();
        const vf a = _mm_shuffle_ps(ab, ab, _MM_SHUFFLE(0, 0, 0, 0));
        const vf b = _mm_shuffle_ps(ab, ab, _MM_SHUFFLE(1, 1, 1, 1));
        m = (a + b) * splat(0.35f);
        ug = a * ab * b; // [a a, a b] × b
    }
    // The offsets one step towards the targets.
    [[gnu::always_inline]] vf stepOffsets() {
        offset = smoother.lowpass(target);
        return offset;
    }
    // New targets with two draws of the run, the left's first.
    [[gnu::always_inline]] void aim(PX_RandomRun& random) {
        const vf gu = _mm_shuffle_ps(ug, ug, _MM_SHUFFLE(3, 2, 0, 1));
        const vf r = nextUnitPair(random);
        target = (splat(0.63f) * ug + splat(0.37f) * gu + m + splat(5.0f) * r) * depth;
    }
    // The asperity speed factor the last oscillator value a gives: a × 0.01 + 1.
    float asperitySpeed() const { return ab[0] * 0.01f + 1.0f; }
    void store(PX_MarloState& state) const {
        oscillators.store(state.tape.wowLfo);
        smoother.store(state.tape.wowSmoother);
        storePair(state.tape.wowTarget, target);
        storePair(state.wowOffset, offset);
    }
};
} // namespace

namespace {
// Two head smoothers in the lanes of a double vector, each the float record's state plus its
// residual, stepped by the one-pole rule in double so that a long delay arrives at its target.
struct PreciseSmoothers {
    __m128d s;
    __m128d a;
    PreciseSmoothers() = default;
    PreciseSmoothers(const OnePole& p0, float r0, const OnePole& p1, float r1)
        : s(_mm_setr_pd(static_cast<double>(p0.state) + r0, static_cast<double>(p1.state) + r1)),
          a(_mm_setr_pd(*p0.coefficient, *p1.coefficient)) {}
    [[gnu::always_inline]] __m128d step(__m128d target) {
        s = (target - s) * a + s;
        return s;
    }
    // Lane `lane` back into a record and its residual.
    void store(int lane, OnePole& p, float& residual) const {
        const double value = s[lane];
        p.state = static_cast<float>(value);
        residual = static_cast<float>(value - static_cast<double>(p.state));
    }
};

// Lanes 0, 1 and lanes 2, 3 of a float vector as doubles, and back.
[[gnu::always_inline]] inline __m128d lowerHalf(vf v) {
    return _mm_cvtps_pd(v);
}
[[gnu::always_inline]] inline __m128d upperHalf(vf v) {
    return _mm_cvtps_pd(_mm_movehl_ps(v, v));
}
[[gnu::always_inline]] inline vf narrow(__m128d lower, __m128d upper) {
    return _mm_movelh_ps(_mm_cvtpd_ps(lower), _mm_cvtpd_ps(upper));
}
} // namespace

namespace {
// The four repro heads side by side, head h in lane h: each lane runs exactly the operations of
// one head's scalar steps (oscillator, smoothers, targets, interpolated reads), so a lane holds
// what that head alone computes. Lanes of heads that do not sound run along and are never
// stored or summed.
struct HeadLanes {
    vf current[2]; // the smoothed delays, left and right
    vf target[2];
    PreciseSmoothers smooth[2][2]; // the head smoothers, per side heads 1, 2 and heads 3, 4
    vf modValue;                   // P_h
    vf modAmount;
    vf delay; // the heads' delays in delay-stage samples
    vf level[2];
    vf azimuth[2]; // the azimuth offset each head's side adds: left [0, 1, 0, 1], right [1, 0, 1, 0]
    vf phase;      // the head oscillators
    vf increment;
    const float* table[PX_MarloTape::kHeads];

    explicit HeadLanes(const PX_MarloState& state) {
        const PX_MarloTape& tape = state.tape;
        alignas(16) float w[13][4];
        for (int h = 0; h < PX_MarloTape::kHeads; ++h) {
            for (int ch = 0; ch < 2; ++ch) {
                w[0 + ch][h] = state.headDelayCurrent[h][ch];
                w[2 + ch][h] = state.headDelayTarget[h][ch];
                w[8 + ch][h] = tape.headLevel[h][ch];
            }
            w[10][h] = state.headModValue[h];
            w[11][h] = tape.headLfo[h].phase;
            w[12][h] = tape.headLfo[h].increment;
            table[h] = tape.headLfo[h].table;
        }
        for (int ch = 0; ch < 2; ++ch) {
            current[ch] = _mm_load_ps(w[0 + ch]);
            target[ch] = _mm_load_ps(w[2 + ch]);
            level[ch] = _mm_load_ps(w[8 + ch]);
            for (int half = 0; half < 2; ++half) {
                const int h = 2 * half;
                smooth[ch][half] =
                    PreciseSmoothers(tape.headSmoother[h][ch], tape.headSmootherResidual[h][ch],
                                     tape.headSmoother[h + 1][ch], tape.headSmootherResidual[h + 1][ch]);
            }
        }
        modValue = _mm_load_ps(w[10]);
        phase = _mm_load_ps(w[11]);
        increment = _mm_load_ps(w[12]);
        modAmount = _mm_loadu_ps(state.headModAmount);
        delay = _mm_loadu_ps(tape.headDelay);
        azimuth[0] = _mm_setr_ps(tape.azimuthOffset[0], tape.azimuthOffset[1], tape.azimuthOffset[0],
                                 tape.azimuthOffset[1]);
        azimuth[1] = _mm_setr_ps(tape.azimuthOffset[1], tape.azimuthOffset[0], tape.azimuthOffset[1],
                                 tape.azimuthOffset[0]);
    }
    // Puts the sounding heads' words back.
    void store(PX_MarloState& state, int32_t heads) const {
        PX_MarloTape& tape = state.tape;
        alignas(16) float w[8][4];
        for (int ch = 0; ch < 2; ++ch) {
            _mm_store_ps(w[0 + ch], current[ch]);
            _mm_store_ps(w[2 + ch], target[ch]);
        }
        _mm_store_ps(w[6], modValue);
        _mm_store_ps(w[7], phase);
        for (int h = 0; h < heads; ++h) {
            for (int ch = 0; ch < 2; ++ch) {
                state.headDelayCurrent[h][ch] = w[0 + ch][h];
                state.headDelayTarget[h][ch] = w[2 + ch][h];
                smooth[ch][h / 2].store(h % 2, tape.headSmoother[h][ch], tape.headSmootherResidual[h][ch]);
            }
            state.headModValue[h] = w[6][h];
            tape.headLfo[h].phase = w[7][h];
        }
    }
};

// static_cast<int> of each lane, as the scalar code cuts: cvttps2dq gives what cvttss2si gives.
__m128i truncate(vf v) {
    return _mm_cvttps_epi32(v);
}

// TableLfo::step in each lane over the lane's own table. Only the first kLanes lanes (2 or 4)
// read their tables; the others answer 0.
template <int kLanes>
[[gnu::always_inline]] inline vf stepOscillators(HeadLanes& lanes) {
    const vf phase = lanes.phase;
    const __m128i whole = truncate(phase);
    const vf fraction = phase - _mm_cvtepi32_ps(whole);
    alignas(16) int32_t i[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(i), _mm_and_si128(whole, _mm_set1_epi32(TableLfo::kSize - 1)));
    const auto at = [&lanes, &i](int h, int32_t step) {
        return h < kLanes ? lanes.table[h][(i[h] + step) & (TableLfo::kSize - 1)] : 0.0f;
    };
    const vf a = _mm_setr_ps(at(0, 0), at(1, 0), at(2, 0), at(3, 0));
    const vf b = _mm_setr_ps(at(0, 1), at(1, 1), at(2, 1), at(3, 1));
    const vf size = splat(static_cast<float>(TableLfo::kSize));
    const vf next = phase + lanes.increment;
    lanes.phase = next - _mm_and_ps(_mm_cmpge_ps(next, size), size);
    return a + (b - a) * fraction;
}

// PX_SampleDelay::readF in each lane at the lane's delay, on one line; `whole` receives the
// lanes' whole samples (the line's len after the read). Only the first kLanes lanes (2 or 4)
// read the line; the others answer 0.
template <int kLanes>
[[gnu::always_inline]] inline vf readLanes(const Ring& line, vf delay, int32_t (&whole)[4]) {
    constexpr float kLimit = 1073741824.0f; // 2^30, as readF's cut: -2^30 < delay < 2^30
    const vf inRange = _mm_cmplt_ps(absolute(delay), splat(kLimit));
    const __m128i n = _mm_and_si128(truncate(delay), _mm_castps_si128(inRange));
    const vf fraction = delay - _mm_cvtepi32_ps(n);
    const __m128i mask = _mm_set1_epi32(static_cast<int32_t>(line.mask));
    const __m128i top = _mm_add_epi32(_mm_set1_epi32(static_cast<int32_t>(line.pos)), mask);
    alignas(16) int32_t ia[4];
    alignas(16) int32_t ib[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(whole), n);
    _mm_store_si128(reinterpret_cast<__m128i*>(ia), _mm_and_si128(_mm_sub_epi32(top, n), mask));
    _mm_store_si128(reinterpret_cast<__m128i*>(ib),
                    _mm_and_si128(_mm_sub_epi32(top, _mm_add_epi32(n, _mm_set1_epi32(1))), mask));
    const float* d = line.data;
    const auto at = [d](const int32_t(&index)[4], int h) { return h < kLanes ? d[index[h]] : 0.0f; };
    const vf a = _mm_setr_ps(at(ia, 0), at(ia, 1), at(ia, 2), at(ia, 3));
    const vf b = _mm_setr_ps(at(ib, 0), at(ib, 1), at(ib, 2), at(ib, 3));
    return a + (b - a) * fraction;
}

// 0 + p[0] + p[1] + ... over the sounding heads, in the scalar loop's order.
[[gnu::always_inline]] inline float sumHeads(vf products, int32_t heads) {
    alignas(16) float p[4];
    _mm_store_ps(p, products);
    float o = 0.0f;
    for (int32_t h = 0; h < heads; ++h) o += p[h];
    return o;
}
} // namespace

namespace {
// Inlined into each caller, so that the block's stage compiled for an instruction set runs it
// compiled for that set too.
// kLanes: the head lanes that run, 2 when at most two heads sound (the Flange mode and the
// Delay mode's two heads), else 4. The lanes of heads that do not sound are never stored or
// summed, so leaving lanes 2, 3 out changes nothing that is kept.
template <int kLanes, class Io>
[[gnu::always_inline]] inline void runEchoDelayLanes(PX_MarloState& state, int32_t headCount, int32_t count,
                                                     Io& io) {
    PX_MarloTape& tape = state.tape;
    headCount = std::clamp(headCount, 0, static_cast<int32_t>(PX_MarloTape::kHeads));
    PX_SampleDelay& lineL = tape.tapeDelay[0];
    PX_SampleDelay& lineR = tape.tapeDelay[1];
    const vf longest = splat(longestRead(lineL, lineR));
    const vf modDepth = splat(tape.headModDepth);
    HeadLanes heads(state);
    Ring ringL(lineL);
    Ring ringR(lineR);
    WowPair wow(state);
    alignas(16) int32_t wholeL[4] = {};
    alignas(16) int32_t wholeR[4] = {};

    PX_RandomRun random(2 * count);
    for (int32_t j = 0; j < count; ++j) {
        float inL, inR;
        io.in(j, inL, inR);
        // 1., 2. wow oscillators and wow smoothers (3. the two random values with the targets)
        wow.stepOscillators();
        const vf offsets = wow.stepOffsets();
        // 4. - 6.
        ringL.write(inL);
        ringR.write(inR);

        // 7. each head reads at its current smoothed delay, moves towards its target, and
        // aims the target at where head modulation and wow now put it
        const vf base = heads.modValue * modDepth + heads.delay;
        heads.modValue = stepOscillators<kLanes>(heads) * heads.modAmount;
        for (int ch = 0; ch < 2; ++ch) heads.target[ch] = atLeastZero(heads.target[ch]);
        const vf readL = readLanes<kLanes>(ringL, atMost(heads.current[0], longest), wholeL);
        const vf readR = readLanes<kLanes>(ringR, atMost(heads.current[1], longest), wholeR);
        const float oL = sumHeads(readL * heads.level[0], headCount);
        const float oR = sumHeads(readR * heads.level[1], headCount);
        for (int ch = 0; ch < 2; ++ch) {
            const __m128d lower = heads.smooth[ch][0].step(lowerHalf(heads.target[ch]));
            if constexpr (kLanes == 4)
                heads.current[ch] = narrow(lower, heads.smooth[ch][1].step(upperHalf(heads.target[ch])));
            else
                heads.current[ch] = _mm_cvtpd_ps(lower);
        }
        // Azimuth delays one side of the odd heads and the other side of the even ones.
        heads.target[0] = base + _mm_shuffle_ps(offsets, offsets, _MM_SHUFFLE(0, 0, 0, 0)) + heads.azimuth[0];
        heads.target[1] = base + _mm_shuffle_ps(offsets, offsets, _MM_SHUFFLE(1, 1, 1, 1)) + heads.azimuth[1];

        // 8. wow targets
        wow.aim(random);

        // 9.
        io.out(j, pairOf(oL, oR));
    }
    random.store();

    heads.store(state, headCount);
    ringL.store(lineL);
    ringR.store(lineR);
    // Each read left its line's len at its whole samples; the last sounding head's stays.
    if (count > 0 && headCount > 0) {
        lineL.len = wholeL[headCount - 1];
        lineR.len = wholeR[headCount - 1];
    }
    wow.store(state);
    // 4. - 6. the asperity speed of the last sample
    if (count > 0) state.asperitySpeed = wow.asperitySpeed();
}

template <class Io> // inlined as runEchoDelayLanes
[[gnu::always_inline]] inline void runEchoDelayStage(PX_MarloState& state, int32_t headCount, int32_t count,
                                                     Io& io) {
    if (headCount <= 2)
        runEchoDelayLanes<2>(state, headCount, count, io);
    else
        runEchoDelayLanes<4>(state, headCount, count, io);
}
} // namespace

void echoDelayStage(PX_MarloState& state, int32_t headCount, float* work, int32_t count) {
    InPlaceIo io{work};
    runEchoDelayStage(state, headCount, count, io);
}

namespace {
template <class Io> // inlined as runEchoDelayStage
[[gnu::always_inline]] inline void runStudioDelayStage(PX_MarloState& state, int32_t count, Io& io) {
    PX_MarloTape& tape = state.tape;
    const vf delay = splat(tape.headDelay[0]);
    const vf level = pairOf(tape.headLevel[0]);
    const vf azimuth = pairOf(tape.azimuthOffset);
    PX_SampleDelay& lineL = tape.tapeDelay[0];
    PX_SampleDelay& lineR = tape.tapeDelay[1];
    const vf longest = splat(longestRead(lineL, lineR));
    Ring ringL(lineL);
    Ring ringR(lineR);
    // Left in lane 0, right in lane 1, the scalar steps lane by lane.
    vf current = pairOf(state.headDelayCurrent[0]);
    vf target = pairOf(state.headDelayTarget[0]);
    PreciseSmoothers head(tape.headSmoother[0][0], tape.headSmootherResidual[0][0], tape.headSmoother[0][1],
                          tape.headSmootherResidual[0][1]);
    WowPair wow(state);
    int32_t whole[2] = {lineL.len, lineR.len};

    PX_RandomRun random(2 * count);
    for (int32_t j = 0; j < count; ++j) {
        float inL, inR;
        io.in(j, inL, inR);
        // 1. - 3. oscillators, write, read head 1 at its smoothed delay
        wow.stepOscillators();
        ringL.write(inL);
        ringR.write(inR);
        const vf o = readPair(ringL, ringR, atMost(current, longest), whole) * level;
        // 4. - 6. (the asperity speed a × 0.01 + 1 is the last sample's, made after the loop)
        current = _mm_cvtpd_ps(head.step(lowerHalf(atLeastZero(target))));
        // 7. head 1 follows the wow around its fixed delay (the sums are the same either
        // way round: wL + delay, delay + wR)
        target = wow.stepOffsets() + delay + azimuth;
        // 8. wow targets as in the echo modes, with two new random values
        wow.aim(random);
        // 9.
        io.out(j, o);
    }
    random.store();

    ringL.store(lineL);
    ringR.store(lineR);
    if (count > 0) {
        lineL.len = whole[0];
        lineR.len = whole[1];
    }
    state.headDelayCurrent[0][0] = current[0];
    state.headDelayCurrent[0][1] = current[1];
    state.headDelayTarget[0][0] = target[0];
    state.headDelayTarget[0][1] = target[1];
    head.store(0, tape.headSmoother[0][0], tape.headSmootherResidual[0][0]);
    head.store(1, tape.headSmoother[0][1], tape.headSmootherResidual[0][1]);
    wow.store(state);
    if (count > 0) state.asperitySpeed = wow.asperitySpeed();
}
} // namespace

void studioDelayStage(PX_MarloState& state, float* work, int32_t count) {
    InPlaceIo io{work};
    runStudioDelayStage(state, count, io);
}

namespace {
// The delay stage of the block's mode over `count` delay-stage samples, its input the 2x frames
// in `twice` (through upsampling stage 2 when up2), its output into the work buffer (through
// upsampling stage 3 when up3).
template <bool up2, bool up3>
void delayStage(PX_MarloState& state, const PX_MarloBlock& block, const float* twice, int32_t count) {
    UpsampledIo<up2, up3> io{twice, state.work, PX_PolyphaseUp(state.upStage2),
                             PX_PolyphaseUp(state.upStage3)};
    if (block.mode == kModeStudio)
        runStudioDelayStage(state, count, io);
    else
        runEchoDelayStage(state, block.headCount, count, io);
    if constexpr (up2) io.stage2.store(state.upStage2);
    if constexpr (up3) io.stage3.store(state.upStage3);
}
} // namespace

namespace {
[[gnu::always_inline]] inline float processBlock(PX_MarloState& state, const PX_MarloBlock& block,
                                                 const PX_MarloRates& rates, const float* inLeft,
                                                 const float* inRight, float* outLeft, float* outRight) {
    const int32_t frames = std::min(rates.frames, static_cast<int32_t>(PX_MarloState::kMaxHostFrames));
    if (frames <= 0) return 0.0f;
    PX_MarloTape& tape = state.tape;
    float* work = state.work;
    const int32_t factor = validFactor(rates.factor);
    // The rings come with the tape reset of the module's set-up; a state block that never had
    // one plays silence rather than read through a missing ring.
    for (int ch = 0; ch < 2; ++ch) {
        if (!tape.tapeDelay[ch].data || !tape.bumpDelay.ring.data || !tape.gapDelay.ring.data) {
            std::fill(outLeft, outLeft + frames, 0.0f);
            std::fill(outRight, outRight + frames, 0.0f);
            return 0.0f;
        }
    }

    // The compander clip amount is the front end's last frame's; every sample of the stage
    // hands it to the tracker, so the tracker ends at its larger value and 0.
    const float tracker = std::max(0.0f, tape.compClipAmount);
    if (block.bypassTape) {
        // 1. up to the delay stage's rate: 2 × host, or 4 × host for F of 4 and 8
        polyphaseUpsample2x(work, inLeft, inRight, frames, state.upStage1);
        int32_t count = frames * 2;
        if (factor >= 4) {
            polyphaseUpsampleStage(work, count, state.upStage2);
            count *= 2;
        }
        // 2. the tape bypassed: head 1's levels only
        for (int32_t i = 0; i < count; ++i) {
            work[2 * i] *= tape.headLevel[0][0];
            work[2 * i + 1] *= tape.headLevel[0][1];
        }
        if (factor == 8) polyphaseUpsampleStage(work, count, state.upStage3);
    } else {
        // 1. the first 2x into a buffer of its own; the further 2x stages run inside the delay
        // stage, before it for F of 4 and 8, after it for F of 8
        alignas(16) float twice[4 * PX_MarloState::kMaxHostFrames];
        polyphaseUpsample2x(twice, inLeft, inRight, frames, state.upStage1);
        // 3. delay stage, then the tape core
        const int32_t count = factor >= 4 ? frames * 4 : frames * 2;
        if (factor == 8)
            delayStage<true, true>(state, block, twice, count);
        else if (factor == 4)
            delayStage<true, false>(state, block, twice, count);
        else
            delayStage<false, false>(state, block, twice, count);
        tapeCore(state, work, factor == 8 ? 2 * count : count);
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

} // namespace

// The block's stage compiled for the instruction set in use (PX_Isa).
PX_ISA_DISPATCH(float, process, processBlock,
                (PX_MarloState & state, const PX_MarloBlock& block, const PX_MarloRates& rates,
                 const float* inLeft, const float* inRight, float* outLeft, float* outRight),
                (state, block, rates, inLeft, inRight, outLeft, outRight))

} // namespace PX_MarloCore
