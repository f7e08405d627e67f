// PX_MarloDsp: the filter and follower records of the tape module and their coefficient rules.
// OnePole (first-order lowpass with an allpass coefficient beside it), EnvelopeFollower (attack /
// release follower), TableLfo (2048-point sine table oscillator) and Biquad (RBJ-cookbook
// biquad, transposed direct form II). The records are plain data that live inside the module's
// state block (zeroed, copied by the framework); they own nothing. Frequencies and rates are in
// Hz, times in seconds unless said, gains linear. Every step is audio thread, realtime-safe.
#pragma once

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
