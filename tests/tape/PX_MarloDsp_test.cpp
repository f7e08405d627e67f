#include "Marlo/PX_MarloDsp.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <complex>
#include <limits>

namespace {

// Every host rate that changes a code path of the tape engine (factor 8, 4 and 2 and the two
// families of rates).
constexpr float kRates[] = {44100.0f, 48000.0f, 48001.0f, 96000.0f, 192000.0f};

bool close(double a, double b, double relative) {
    return std::fabs(a - b) <= relative * std::max(std::fabs(a), std::fabs(b)) + 1e-12;
}

// The one-pole rule: rate and corner limited by the engine's clamp expression (whose rounding,
// about half a unit in the last place of the upper limit, is part of the rule), then the
// coefficients in double precision.
struct OnePoleRef {
    double a, allpass;
};
float clampExpression(float x, float lo, float hi) {
    return (std::fabs(x - lo) + lo + hi - std::fabs(x - hi)) / 2.0f;
}
OnePoleRef onePoleRef(float fc, float fs) {
    const double rate = clampExpression(fs, 1.0f, 384000.0f);
    const double f = clampExpression(fc, 0.0001f, static_cast<float>(rate) * 0.5f);
    const double t = std::tan(M_PI * f / rate);
    return {1.0 - std::exp(-2.0 * M_PI * f / rate), (t - 1.0) / (t + 1.0)};
}

// The Audio EQ Cookbook in double precision, normalised by a0: {b0, b1, b2, a1, a2}.
struct Coefs {
    double b0, b1, b2, a1, a2;
};
Coefs cookbook(int type, double f, double q, double gainDb, double rate) {
    const double w = 2.0 * M_PI * f / rate, s = std::sin(w), c = std::cos(w), alpha = s / (2.0 * q);
    const double A = std::pow(10.0, gainDb / 40.0);
    double b0 = 1, b1 = 0, b2 = 0, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
    switch (type) {
    case 0:
        b0 = b2 = (1 - c) / 2, b1 = 1 - c;
        break;
    case 1:
        b0 = s / 2, b1 = 0, b2 = -s / 2;
        break;
    case 2:
        b0 = b2 = 1, b1 = -2 * c;
        break;
    case 3:
        b0 = b2 = (1 + c) / 2, b1 = -(1 + c);
        break;
    case 4: {
        const double k = 2 * std::sqrt(A) * alpha;
        b0 = A * ((A + 1) - (A - 1) * c + k), b1 = 2 * A * ((A - 1) - (A + 1) * c),
        b2 = A * ((A + 1) - (A - 1) * c - k);
        a0 = (A + 1) + (A - 1) * c + k, a1 = -2 * ((A - 1) + (A + 1) * c), a2 = (A + 1) + (A - 1) * c - k;
        break;
    }
    case 5: {
        const double aw = 0.1527986 * q * w;
        b0 = 1 + aw * A, b1 = -2 * c, b2 = 1 - aw * A, a0 = 1 + aw / A, a1 = -2 * c, a2 = 1 - aw / A;
        break;
    }
    case 6: {
        const double k = 2 * std::sqrt(A) * alpha;
        b0 = A * ((A + 1) + (A - 1) * c + k), b1 = -2 * A * ((A - 1) + (A + 1) * c),
        b2 = A * ((A + 1) + (A - 1) * c - k);
        a0 = (A + 1) - (A - 1) * c + k, a1 = 2 * ((A - 1) - (A + 1) * c), a2 = (A + 1) - (A - 1) * c - k;
        break;
    }
    case 7:
        b0 = 1 - alpha, b1 = -2 * c, b2 = 1 + alpha;
        break;
    }
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

Biquad designed(int type, float f, float q, float gainDb, float rate) {
    Biquad bq{};
    bq.type = type;
    bq.frequency = f;
    bq.q = q;
    bq.gainDb = gainDb;
    bq.rate = rate;
    bq.reciprocalRate = 1.0f / rate;
    makeBiquadCoefficients(bq);
    return bq;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_MarloDsp_suite)

BOOST_AUTO_TEST_CASE(clamp_and_decibels) {
    using PX_MarloDsp::clampRange;
    BOOST_TEST(clampRange(5.0f, 1.0f, 10.0f) == 5.0f);
    BOOST_TEST(clampRange(-3.0f, 1.0f, 10.0f) == 1.0f);
    BOOST_TEST(clampRange(30.0f, 1.0f, 10.0f) == 10.0f);
    BOOST_TEST(clampRange(500000.0f, 1.0f, 384000.0f) == 384000.0f);
    // Within the range the expression is exact up to the rounding of the upper limit.
    for (float x : {0.4f, 3.0f, 25.0f, 1000.0f, 21000.0f})
        BOOST_TEST(std::fabs(clampRange(x, 0.0001f, 22050.0f) - x) <= 0.001f, x);
    BOOST_TEST(PX_MarloDsp::dBToGain(0.0f) == 1.0f);
    BOOST_TEST(close(PX_MarloDsp::dBToGain(12.0f), 3.9810717, 1e-6));
    BOOST_TEST(close(PX_MarloDsp::dBToGain(-90.0f), 3.1622777e-5, 1e-6));
}

BOOST_AUTO_TEST_CASE(one_pole_rule_at_every_rate) {
    for (float rate : kRates) {
        for (float fc : {0.4f, 3.0f, 25.0f, 1000.0f, 18000.0f, 22000.0f}) {
            OnePole p{};
            p.setFrequency(fc, rate);
            const OnePoleRef ref = onePoleRef(fc, rate);
            // Single precision: 1 − exp(−x) is good to a unit in the last place of 1.
            BOOST_TEST(std::fabs(p.a - ref.a) < 2e-7, "a at " << fc << " Hz, " << rate << " Hz");
            BOOST_TEST(std::fabs(p.allpass - ref.allpass) < 2e-6,
                       "allpass at " << fc << " Hz, " << rate << " Hz");
        }
    }
    // Rates above 384 kHz count as 384 kHz; corners above half the rate are held at it.
    OnePole high{}, limit{};
    high.setFrequency(1000.0f, 768000.0f);
    limit.setFrequency(1000.0f, 384000.0f);
    BOOST_TEST(high.a == limit.a);
    OnePole above{}, nyquist{};
    above.setFrequency(30000.0f, 44100.0f);
    nyquist.setFrequency(22050.0f, 44100.0f);
    BOOST_TEST(above.a == nyquist.a);
    BOOST_TEST(close(above.a, 1.0 - std::exp(-M_PI), 1e-6));
    // A corner of 0 is lifted towards 0.0001 Hz, which the expression's rounding at this upper
    // limit takes back to 0: the filter then holds its state.
    OnePole zero{};
    zero.setFrequency(0.0f, 44100.0f);
    BOOST_TEST(zero.a >= 0.0f);
    BOOST_TEST(zero.a < 1e-7f);
}

BOOST_AUTO_TEST_CASE(one_pole_steps) {
    OnePole p{};
    p.link();
    BOOST_TEST(p.state == 1e-10f);
    BOOST_TEST(p.coefficient == &p.a);
    p.setFrequency(100.0f, 48000.0f);
    p.state = 0.0f;
    // Lowpass of a unit step: 1 − (1 − a)^n; the high-pass form is the rest of the input.
    double expected = 0.0;
    for (int n = 0; n < 500; ++n) expected = (1.0 - expected) * p.a + expected;
    float last = 0.0f;
    for (int n = 0; n < 500; ++n) last = p.step(1.0f);
    BOOST_TEST(close(last, expected, 1e-5));
    const float before = p.state;
    const float hp = p.highpass(1.0f);
    BOOST_TEST(hp == 1.0f - ((1.0f - before) * p.a + before));
}

BOOST_AUTO_TEST_CASE(envelope_follower_reaches_one_percent) {
    EnvelopeFollower f{};
    f.setTimes(0.3f, 1.5f, 48000.0f); // 14400 steps up, 72000 down
    BOOST_TEST(std::fabs(f.attackReciprocal - 1.0f / 14400.0f) < 1e-10f);
    int up = 0;
    while (f.step(1.0f) < 0.99f) ++up;
    BOOST_TEST(std::abs(up + 1 - 14400) <= 2, up + 1);
    f.value = 1.0f;
    int down = 0;
    while (f.step(0.0f) > 0.01f) ++down;
    BOOST_TEST(std::abs(down + 1 - 72000) <= 10, down + 1);
    // The instant form jumps up and releases down.
    f.value = 0.2f;
    BOOST_TEST(f.stepInstant(0.7f) == 0.7f);
    BOOST_TEST(f.stepInstant(0.0f) == 0.7f * f.release);
}

BOOST_AUTO_TEST_CASE(table_lfo) {
    TableLfo lfo{};
    lfo.fill();
    BOOST_TEST(lfo.ready == 1);
    double worst = 0.0;
    for (int k = 0; k < TableLfo::kSize; ++k)
        worst = std::max(worst, std::fabs(lfo.table[k] - std::sin(2.0 * M_PI * k / TableLfo::kSize)));
    BOOST_TEST(worst < 2e-4);
    // Interpolation across the wrap from 2047 to 0, and the phase wrapping.
    lfo.phase = 2047.5f;
    lfo.increment = 1.0f;
    BOOST_TEST(lfo.step() == lfo.table[2047] + (lfo.table[0] - lfo.table[2047]) * 0.5f);
    BOOST_TEST(lfo.phase == 0.5f);
    // An increment of 2048 f / R gives f: one period in R / f samples.
    lfo.phase = 0.0f;
    lfo.increment = 2048.0f * 1000.0f / 48000.0f;
    float maxValue = -2.0f;
    int peakAt = 0;
    for (int n = 0; n < 48; ++n) {
        const float v = lfo.step();
        if (v > maxValue) maxValue = v, peakAt = n;
    }
    BOOST_TEST(peakAt == 12); // a quarter period of 48 samples
    BOOST_TEST((lfo.phase < 1e-3f || lfo.phase > 2048.0f - 1e-3f), lfo.phase); // one period round
}

BOOST_AUTO_TEST_CASE(biquad_coefficients_follow_the_cookbook) {
    for (float rate : kRates) {
        for (int type = 0; type <= 7; ++type) {
            for (float f : {80.0f, 3000.0f, 9000.0f}) {
                const Biquad bq = designed(type, f, 0.3f, 6.0f, rate);
                const Coefs ref = cookbook(type, f, 0.3, 6.0, rate);
                const double got[5] = {bq.b0, bq.b1, bq.b2, bq.a1, bq.a2};
                const double want[5] = {ref.b0, ref.b1, ref.b2, ref.a1, ref.a2};
                for (int i = 0; i < 5; ++i)
                    BOOST_TEST(std::fabs(got[i] - want[i]) < 2e-4 * std::max(1.0, std::fabs(want[i])),
                               "type " << type << " " << f << " Hz at " << rate << " coefficient " << i);
            }
        }
    }
    // A type outside 0..7 passes the signal through.
    const Biquad unknown = designed(9, 1000.0f, 0.3f, 0.0f, 48000.0f);
    BOOST_TEST(unknown.b0 == 1.0f);
    BOOST_TEST(unknown.b1 == 0.0f);
    BOOST_TEST(unknown.a2 == 0.0f);
}

BOOST_AUTO_TEST_CASE(biquad_step_is_transposed_direct_form_two) {
    Biquad bq = designed(kBiquadLowpass, 1000.0f, 0.3f, 0.0f, 48000.0f);
    bq.clearState();
    // Response to a sine at the corner: a cookbook lowpass has |H| = Q there.
    double peak = 0.0;
    for (int n = 0; n < 48000; ++n) {
        const float y = bq.step(static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * n / 48000.0)));
        if (n > 24000) peak = std::max(peak, std::fabs(static_cast<double>(y)));
    }
    BOOST_TEST(std::fabs(peak - 0.3) < 1e-3, peak);
    // The first outputs of an impulse follow the recursion exactly.
    bq.clearState();
    const float y0 = bq.step(1.0f);
    BOOST_TEST(y0 == bq.b0);
    const float y1 = bq.step(0.0f);
    BOOST_TEST(y1 == bq.b1 - bq.a1 * y0);
}

BOOST_AUTO_TEST_SUITE_END()
