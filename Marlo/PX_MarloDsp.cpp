/*
 * Computes the coefficients of the one-pole, follower, sine-table and biquad records. Each set-up
 * reads its arguments or the record's design fields and writes the coefficient fields that the
 * inline per-sample steps then read. A set-up must run before any step that depends on its
 * results.
 */
#include "Marlo/PX_MarloDsp.h"

using namespace PX_MarloDsp;

void OnePole::setFrequency(float fc, float fs) {
    const float rate = clampRange(fs, kMinRate, kMaxRate);
    const float f = clampRange(fc, kMinFrequency, rate * 0.5f);
    // Example: fc = fs / 4 gives a = 1 − exp(−π/2) ≈ 0.79 and t = tan(π/4) = 1, so allpass is 0.
    a = 1.0f - std::exp(-kTwoPi * f / rate);
    const float t = std::tan(kPi * f / rate);
    allpass = (t - 1.0f) / (t + 1.0f);
}

void EnvelopeFollower::setSteps(float attackSteps, float releaseSteps) {
    // One step gives exp(ln 0.01) = 0.01; 100 steps give about 0.955 per step.
    attack = followerCoefficient(attackSteps);
    release = followerCoefficient(releaseSteps);
    attackReciprocal = 1.0f / attackSteps;
    releaseReciprocal = 1.0f / releaseSteps;
}

void TableLfo::fill() {
    constexpr float kStep = 0.0030679617f; // 2π / 2048 in single precision
    // phi is summed step by step rather than computed from the index, so its rounding accumulates
    // across the 2048 entries; ready is set only after every entry is written.
    float phi = 0.0f;
    for (float& v : table) {
        v = std::sin(phi);
        phi += kStep;
    }
    ready = 1;
}

void makeBiquadCoefficients(Biquad& bq) {
    const float w = kTwoPi * bq.frequency * bq.reciprocalRate;
    const float s = std::sin(w);
    const float c = std::cos(w);
    const float alpha = s / (2.0f * bq.q);
    // a0 starts at 1 and the numerator at a pass-through, so an unknown type leaves b0 = 1 and
    // every other coefficient 0 after the division.
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a0 = 1.0f, a1 = 0.0f, a2 = 0.0f;
    // The all-pole part shared by the first four types and the all-pass.
    const auto standardDenominator = [&] {
        a0 = 1.0f + alpha;
        a1 = -2.0f * c;
        a2 = 1.0f - alpha;
    };
    switch (bq.type) {
    case kBiquadLowpass:
        b0 = (1.0f - c) / 2.0f;
        b1 = 1.0f - c;
        b2 = b0;
        standardDenominator();
        break;
    case kBiquadBandpass:
        b0 = s / 2.0f;
        b1 = 0.0f;
        b2 = -s / 2.0f;
        standardDenominator();
        break;
    case kBiquadNotch:
        b0 = 1.0f;
        b1 = -2.0f * c;
        b2 = 1.0f;
        standardDenominator();
        break;
    case kBiquadHighpass:
        b0 = (1.0f + c) / 2.0f;
        b1 = -(1.0f + c);
        b2 = b0;
        standardDenominator();
        break;
    case kBiquadLowShelf: {
        // A = 10^(gainDb / 40), so 6 dB gives about 1.41; twoSqrtAAlpha equals 2√A·alpha, since
        // alpha = s / (2q).
        const float A = std::pow(10.0f, bq.gainDb * 0.025f);
        const float twoSqrtAAlpha = std::sqrt(A) / bq.q * s;
        b0 = A * ((A + 1.0f) - (A - 1.0f) * c + twoSqrtAAlpha);
        b1 = 2.0f * A * ((A - 1.0f) - (A + 1.0f) * c);
        b2 = A * ((A + 1.0f) - (A - 1.0f) * c - twoSqrtAAlpha);
        a0 = (A + 1.0f) + (A - 1.0f) * c + twoSqrtAAlpha;
        a1 = -2.0f * ((A - 1.0f) + (A + 1.0f) * c);
        a2 = (A + 1.0f) + (A - 1.0f) * c - twoSqrtAAlpha;
        break;
    }
    case kBiquadHighShelf: {
        const float A = std::pow(10.0f, bq.gainDb * 0.025f);
        const float twoSqrtAAlpha = std::sqrt(A) / bq.q * s;
        b0 = A * ((A + 1.0f) + (A - 1.0f) * c + twoSqrtAAlpha);
        b1 = -2.0f * A * ((A - 1.0f) + (A + 1.0f) * c);
        b2 = A * ((A + 1.0f) + (A - 1.0f) * c - twoSqrtAAlpha);
        a0 = (A + 1.0f) - (A - 1.0f) * c + twoSqrtAAlpha;
        a1 = 2.0f * ((A - 1.0f) - (A + 1.0f) * c);
        a2 = (A + 1.0f) - (A - 1.0f) * c - twoSqrtAAlpha;
        break;
    }
    case kBiquadPeaking: {
        const float A = std::pow(10.0f, bq.gainDb * 0.025f);
        // Here the bandwidth term grows with q times w instead of being s / (2q), so a larger q
        // widens the peak.
        const float alphaW = 0.1527986f * bq.q * w;
        b0 = 1.0f + alphaW * A;
        b1 = -2.0f * c;
        b2 = 1.0f - alphaW * A;
        a0 = 1.0f + alphaW / A;
        a1 = -2.0f * c;
        a2 = 1.0f - alphaW / A;
        break;
    }
    case kBiquadAllpass:
        b0 = 1.0f - alpha;
        b1 = -2.0f * c;
        b2 = 1.0f + alpha;
        standardDenominator();
        break;
    default: // not a type of this engine: pass the signal through unchanged
        break;
    }
    // Dividing by a0 normalises the section, so Biquad::step can treat a0 as 1.
    bq.b0 = b0 / a0;
    bq.b1 = b1 / a0;
    bq.b2 = b2 / a0;
    bq.a1 = a1 / a0;
    bq.a2 = a2 / a0;
}
