// PX_MarloDsp: the filter and follower records of the tape module and their coefficient rules.
// OnePole (first-order lowpass with an allpass coefficient beside it), EnvelopeFollower (attack /
// release follower), TableLfo (2048-point sine table oscillator) and Biquad (RBJ-cookbook
// biquad, transposed direct form II). The records are plain data that live inside the module's
// state block (zeroed, copied by the framework); they own nothing. Frequencies and rates are in
// Hz, times in seconds unless said, gains linear. Every step is audio thread, realtime-safe.
// Also the memos of the per-block set-ups (OnePoleMemo, GainMemo) and, in PX_MarloPair, the
// helpers that run left and right in the lanes of one SSE vector, lane by lane as the scalar code.
#pragma once

#include "PlexarFrame/runtime/PX_Random.h"
#include "PlexarFrame/runtime/PX_math.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace PX_MarloDsp {
inline constexpr float kTwoPi = 6.2831855f; // 2π in single precision
inline constexpr float kPi = 3.1415927f;    // π in single precision
inline constexpr float kMinRate = 1.0f;
inline constexpr float kMaxRate = 384000.0f;
inline constexpr float kMinFrequency = 0.0001f;
// Followers and filter states rest here instead of at 0, so no denormal ever forms.
inline constexpr float kRest = 1e-10f;
inline constexpr double kDecibelToLn = 0.11512925464970228; // ln(10) / 20

// x limited to [lo, hi] by the engine's branch-free expression (|x − lo| + lo + hi − |x − hi|) / 2.
// Every set-up uses exactly this form; its rounding is part of the computed coefficients.
inline float clampRange(float x, float lo, float hi) {
    return (std::fabs(x - lo) + lo + hi - std::fabs(x - hi)) / 2.0f;
}

// 10^(dB / 20), computed as exp(dB × ln(10) / 20).
inline float dBToGain(float dB) {
    return static_cast<float>(std::exp(dB * kDecibelToLn));
}

// The factor that brings a follower within 1 % of its input after `steps` steps.
inline float followerCoefficient(float steps) {
    return std::exp(std::log(0.01f) / steps);
}
} // namespace PX_MarloDsp

// First-order lowpass: state = (x − state) · a + state. The coefficient is read through a
// reference so a record could share another's; the engine links every record to its own.
struct OnePole {
    float state;
    const float* coefficient; // the coefficient in use (`a` of this record once linked)
    float a;                  // 1 − exp(−2π fc / fs)
    float allpass;            // (t − 1) / (t + 1), t = tan(π fc / fs)

    // Points the record at its own coefficient and lets it rest at 1e-10.
    void link() {
        state = PX_MarloDsp::kRest;
        coefficient = &a;
    }
    // The one-pole rule: fs clamped to [1, 384000], fc to [0.0001, fs / 2].
    void setFrequency(float fc, float fs);
    float step(float x) {
        state = (x - state) * *coefficient + state;
        return state;
    }
    // x minus the lowpass output.
    float highpass(float x) { return x - step(x); }
};

// The last inputs and results of one set-up site that runs every block: the same input bits give
// the same results, so a repeated set-up copies them instead of calling exp and tan again. The
// results are bit for bit what the plain set-up computes. Zeroed memory is an empty memo.
struct OnePoleMemo {
    uint32_t fcBits;
    uint32_t fsBits;
    float a;
    float allpass;
    uint32_t filled;

    // The same as p.setFrequency (fc, fs).
    void set(OnePole& p, float fc, float fs) {
        const uint32_t f = std::bit_cast<uint32_t>(fc);
        const uint32_t r = std::bit_cast<uint32_t>(fs);
        if (filled == 0 || f != fcBits || r != fsBits) {
            OnePole fresh{};
            fresh.setFrequency(fc, fs);
            a = fresh.a;
            allpass = fresh.allpass;
            fcBits = f;
            fsBits = r;
            filled = 1;
        }
        p.a = a;
        p.allpass = allpass;
    }
    // Both records of a left / right pair at the same corner and rate.
    void setPair(OnePole (&pair)[2], float fc, float fs) {
        set(pair[0], fc, fs);
        pair[1].a = a;
        pair[1].allpass = allpass;
    }
};

// dBToGain with the same memo: the last input's bits and its gain.
struct GainMemo {
    uint32_t dBBits;
    float gain;
    uint32_t filled;

    float get(float dB) {
        const uint32_t d = std::bit_cast<uint32_t>(dB);
        if (filled == 0 || d != dBBits) {
            gain = PX_MarloDsp::dBToGain(dB);
            dBBits = d;
            filled = 1;
        }
        return gain;
    }
};

// Attack / release follower; the coefficients are the per-step factors, the reciprocals the
// step counts' inverses they were made from.
struct EnvelopeFollower {
    float value;
    float attack;
    float release;
    float attackReciprocal;
    float releaseReciprocal;

    // Coefficients that reach 1 % of a step after the given numbers of steps.
    void setSteps(float attackSteps, float releaseSteps);
    // Coefficients from times in seconds at a rate in steps per second.
    void setTimes(float attackSeconds, float releaseSeconds, float rate) {
        setSteps(attackSeconds * rate, releaseSeconds * rate);
    }
    float step(float x) {
        const float c = x > value ? attack : release;
        value = (value - x) * c + x;
        return value;
    }
    // Peak form: jumps up to a larger input at once, releases otherwise.
    float stepInstant(float x) {
        if (x > value)
            value = x;
        else
            value = (value - x) * release + x;
        return value;
    }
};

// One sine period in 2048 positions, read with linear interpolation.
struct TableLfo {
    static constexpr int kSize = 2048;
    float table[kSize];
    float phase;     // table positions, [0, 2048)
    float increment; // positions per sample
    uint8_t ready;   // the table is filled
    uint8_t padding[3];

    // Fills the table with sin(φ), φ from 0 in steps of 2π/2048 (accumulated in single
    // precision), and marks it ready. Not on the audio thread's hot path (2048 sin calls).
    void fill();
    // The value at the current phase, then the phase advances by the increment (wrapping).
    float step() {
        const int i = static_cast<int>(phase) & (kSize - 1);
        const float frac = phase - static_cast<float>(static_cast<int>(phase));
        const float a = table[i];
        const float b = table[(i + 1) & (kSize - 1)];
        phase += increment;
        if (phase >= static_cast<float>(kSize)) phase -= static_cast<float>(kSize);
        return a + (b - a) * frac;
    }
};

enum BiquadType : int32_t {
    kBiquadLowpass = 0,
    kBiquadBandpass = 1, // constant skirt gain
    kBiquadNotch = 2,
    kBiquadHighpass = 3,
    kBiquadLowShelf = 4,
    kBiquadPeaking = 5, // the Q field serves as a width
    kBiquadHighShelf = 6,
    kBiquadAllpass = 7,
};

// A biquad section: coefficients normalised by a0, its design fields, and the two state words at
// the end that the transposed direct form II step uses. The four state words after the
// coefficients are kept for the layout and cleared with the others.
struct Biquad {
    float b0, b1, b2, a1, a2;
    float spare[4];
    int32_t type; // BiquadType
    float frequency;
    float q;
    float gainDb;
    float rate;
    float reciprocalRate;
    float s1, s2;

    float step(float x) {
        const float y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }
    void clearState() {
        for (float& w : spare) w = 0.0f;
        s1 = 0.0f;
        s2 = 0.0f;
    }
};

// Computes b0, b1, b2, a1, a2 (divided by a0) from the record's type, frequency, Q, gain and
// reciprocal rate by the Audio EQ Cookbook formulas. An unknown type becomes a pass-through.
void makeBiquadCoefficients(Biquad& biquad);

// Left and right in lanes 0 and 1 of an SSE vector, lanes 2 and 3 zero: the per-sample stages
// run both channels at once, each lane doing exactly the operations of the scalar code, so
// each lane's result is what the plain float computation gives.
namespace PX_MarloPair {
inline vf splat(float x) {
    return _mm_set1_ps(x);
}
inline vf pairOf(float left, float right) {
    return _mm_setr_ps(left, right, 0.0f, 0.0f);
}
inline vf pairOf(const float (&p)[2]) {
    return pairOf(p[0], p[1]);
}
// Two consecutive floats (no alignment needed) into lanes 0 and 1, zeros above.
inline vf loadPair(const float* p) {
    return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p));
}
// Two consecutive floats at lo into lanes 0, 1 and two at hi into lanes 2, 3.
inline vf loadPairs(const float* lo, const float* hi) {
    return _mm_loadh_pi(loadPair(lo), reinterpret_cast<const __m64*>(hi));
}
inline void storePair(float* p, vf v) {
    _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
}
inline vf absolute(vf v) {
    return _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
}
// std::max (v, 0.0f) and std::min (v, limit) lane by lane, NaN and -0 included: maxps and
// minps answer their second operand unless the first compares greater (less).
inline vf atLeastZero(vf v) {
    return _mm_max_ps(_mm_setzero_ps(), v);
}
inline vf atMost(vf v, vf limit) {
    return _mm_min_ps(limit, v);
}

// Each lane's low 23 bits as the mantissa of a float in [1, 2): 1 + r for the draw r that
// PX_RandomRun::unit makes of them. (1 + r) - c is exact for c of 1 and 1.5, so callers that
// centre a draw subtract once.
inline vf oneToTwoLanes(__m128i bits) {
    const __m128i mantissa = _mm_and_si128(bits, _mm_set1_epi32(0x007fffff));
    return _mm_castsi128_ps(_mm_or_si128(mantissa, _mm_set1_epi32(0x3f800000)));
}
// The next two draws' words of a run, the first in lane 0, the second in lane 1, zeros above.
inline __m128i nextBitPairLanes(PX_RandomRun& random) {
    return _mm_cvtsi64_si128(static_cast<int64_t>(random.nextBitPair()));
}
// The next two draws of a run as floats in [0, 1), the first in lane 0, the second in lane 1;
// lanes 2, 3 hold 0.
inline vf nextUnitPair(PX_RandomRun& random) {
    return oneToTwoLanes(nextBitPairLanes(random)) - splat(1.0f);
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

// A per-frame loop in two halves run a frame apart: pass s runs first (s), which answers frame
// s's pair, and then second (s − 1, that of frame s − 1). Each half still steps its filters in
// frame order; the two halves' chains, each about as long as the other, overlap in time instead
// of one waiting for the other frame by frame. first (s) runs before second (s − 1): it must not
// depend on what second does for the frames before s.
template <class First, class Second>
[[gnu::always_inline]] inline void runSkewed(int32_t frames, First&& first, Second&& second) {
    if (frames <= 0) return;
    vf previous = first(0);
    for (int32_t s = 1; s < frames; ++s) {
        const vf current = first(s);
        second(s - 1, previous);
        previous = current;
    }
    second(frames - 1, previous);
}

// A left / right pair of one-pole records held in a vector over a run of samples.
struct OnePolePair {
    vf s;
    vf a;
    explicit OnePolePair(const OnePole (&p)[2])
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

// A left / right pair of followers held in vectors over a run of samples: EnvelopeFollower's
// step and stepInstant lane by lane, the comparison choosing per lane without a branch.
struct FollowerPair {
    vf value;
    vf attack;
    vf release;
    FollowerPair(const EnvelopeFollower& left, const EnvelopeFollower& right)
        : value(pairOf(left.value, right.value)), attack(pairOf(left.attack, right.attack)),
          release(pairOf(left.release, right.release)) {}
    void step(vf x) {
        const vf rising = _mm_cmpgt_ps(x, value);
        const vf c = _mm_or_ps(_mm_and_ps(rising, attack), _mm_andnot_ps(rising, release));
        value = (value - x) * c + x;
    }
    void stepInstant(vf x) {
        const vf rising = _mm_cmpgt_ps(x, value);
        const vf released = (value - x) * release + x;
        value = _mm_or_ps(_mm_and_ps(rising, x), _mm_andnot_ps(rising, released));
    }
    // Whether each lane's attack coefficient is at most its release coefficient, and the release
    // coefficient not negative (neither a NaN): the steps below then give step's and stepInstant's
    // words. With d = value - x, (d × c) + x rounds monotonically in c, so below the value
    // (d ≥ 0) the release's result is the larger, above it (d < 0) the attack's, and x itself
    // is the larger above it for the release; the larger of two words of the same number are the
    // same word here, as a zero can only be +0 (x is a magnitude). A NaN anywhere stays the
    // chosen NaN: maxps answers its second operand then. The comparison leaves the chain from
    // one value to the next, which is the loop's whole cost.
    bool ordered() const {
        const vf ranked = _mm_and_ps(_mm_cmple_ps(attack, release), _mm_cmpge_ps(release, _mm_setzero_ps()));
        return _mm_movemask_ps(ranked) == 0xf;
    }
    // step for ordered coefficients and x not negative.
    void stepOrdered(vf x) {
        const vf d = value - x;
        value = _mm_max_ps(d * attack + x, d * release + x);
    }
    // stepInstant for ordered coefficients and x not negative.
    void stepInstantOrdered(vf x) { value = _mm_max_ps(x, (value - x) * release + x); }
    void store(EnvelopeFollower& left, EnvelopeFollower& right) const {
        left.value = value[0];
        right.value = value[1];
    }
};
} // namespace PX_MarloPair
