/*
 * Tests the compander's rate setup, band-filter design, reset and coefficient rules, and its
 * encode and decode paths. Each case builds fresh instances with makeCompander, which stores the
 * rate first; designBandFilters, reset and updateCoefficients are then called as the case needs
 * before any encode or decode. The expected corners all scale with f = sqrt(44100 / rate), and
 * one-pole coefficients are compared against onePoleA. Signal cases feed sines through encode,
 * often followed by decode, and measure the result with the TapeTest phasor and dB helpers.
 */
#include "Marlo/PX_MarloCompander.h"
#include "tests/support/PX_TestSupport.h"
#include "tests/tape/TapeEngineKit.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Builds each compander on the heap from a default record and sets its rate. Every rate-derived
// value read by the tests comes from this setRate call.
std::unique_ptr<PX_MarloCompander> makeCompander(float rate) {
    auto c = std::make_unique<PX_MarloCompander>();
    *c = PX_MarloCompander{};
    // As rate_setup expects, the stored rate is clamped into 11025..384000, so 8000 becomes 11025
    // and 500000 becomes 384000.
    c->setRate(rate);
    return c;
}

// |H| of a biquad's stored coefficients at f.
double magnitude(const Biquad& bq, double f) {
    // Evaluates the transfer function at z^-1 = e^(-j 2 pi f / rate) from the biquad's own stored
    // rate. For example, f = rate / 4 gives z^-1 = -j.
    const std::complex<double> zi = std::polar(1.0, -2.0 * M_PI * f / bq.rate);
    const double b0 = bq.b0, b1 = bq.b1, b2 = bq.b2, a1 = bq.a1, a2 = bq.a2;
    return std::abs((b0 + b1 * zi + b2 * zi * zi) / (1.0 + a1 * zi + a2 * zi * zi));
}

// The expected coefficient a of a one-pole with corner fc at sample rate fs. For example, 10 Hz at
// 44100 Hz gives 1 - exp(-0.0014248), about 0.001424.
double onePoleA(double fc, double fs) {
    return 1.0 - std::exp(-2.0 * M_PI * fc / fs);
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_MarloCompander_suite)

BOOST_AUTO_TEST_CASE(rate_setup) {
    struct Row {
        float rate, storedRate;
    };
    for (const Row& row : {Row{44100, 44100}, Row{48000, 48000}, Row{48001, 48001}, Row{96000, 96000},
                           Row{192000, 192000}, Row{500000, 384000}, Row{8000, 11025}}) {
        const auto c = makeCompander(row.rate);
        BOOST_TEST(c->rate == row.storedRate);
        const double f = std::sqrt(44100.0 / row.storedRate);
        BOOST_TEST(std::fabs(c->frequencyScale - f) < 1e-6);
        // The shelf amount falls in proportion to the rate: 18 at 44.1 kHz, and about 8.27 at 96
        // kHz.
        BOOST_TEST(std::fabs(c->shelfAmount - 44100.0 / row.storedRate * 18.0) < 1e-5);
        BOOST_TEST(std::fabs(c->levelCoefficient - 1.0 / (row.storedRate * 0.05001)) < 1e-9);
        // The envelope corners before scaling, one per band. Both sides and both channels of each
        // band share the same corner.
        const double bandHz[4] = {10, 10, 20, 20};
        for (int side = 0; side < 2; ++side)
            for (int b = 0; b < 4; ++b)
                for (int ch = 0; ch < 2; ++ch)
                    BOOST_TEST(std::fabs(c->aEnvelope[side][b][ch].a -
                                         onePoleA(bandHz[b] * f, row.storedRate)) < 3e-7,
                               "rate " << row.rate << " side " << side << " band " << b);
    }
    BOOST_TEST(std::fabs(makeCompander(96000.0f)->frequencyScale - 0.678) < 0.0005);
}

BOOST_AUTO_TEST_CASE(band_filters_scale_with_the_rate) {
    struct Row {
        float rate;
        float expected[3];
        float tolerance;
    };
    // At 44.1 kHz f is 1, so the corners must be exactly 80, 3000 and 9000 Hz. At 48 kHz f =
    // 0.9585, which gives 80 Hz -> 76.68 Hz.
    for (const Row& row : {Row{44100, {80, 3000, 9000}, 0.0f}, Row{96000, {54.2f, 2033, 6100}, 0.5f},
                           Row{48000, {76.68f, 2875.54f, 8626.63f}, 0.05f}}) {
        const auto c = makeCompander(row.rate);
        c->designBandFilters();
        // Band 1 is a lowpass, and bands 2 and 3 are highpasses.
        const int types[3] = {kBiquadLowpass, kBiquadHighpass, kBiquadHighpass};
        for (int side = 0; side < 2; ++side) {
            for (int b = 0; b < 3; ++b) {
                for (int ch = 0; ch < 2; ++ch) {
                    const Biquad& bq = c->bands[side][b][ch];
                    BOOST_TEST(bq.type == types[b]);
                    BOOST_TEST(bq.q == 0.3f);
                    BOOST_TEST(bq.rate == row.rate);
                    BOOST_TEST(std::fabs(bq.frequency - row.expected[b]) <= row.tolerance,
                               "band " << b + 1 << " at " << row.rate << ": " << bq.frequency);
                    // A cookbook lowpass or high-pass of quality Q has |H| = Q at its corner.
                    BOOST_TEST(std::fabs(magnitude(bq, bq.frequency) - 0.3) < 2e-3);
                }
            }
        }
        BOOST_TEST_MESSAGE("compander bands at " << row.rate << " Hz: " << c->bands[0][0][0].frequency << ", "
                                                 << c->bands[0][1][0].frequency << ", "
                                                 << c->bands[0][2][0].frequency << " Hz");
    }
    // At the lowest rate the 9 kHz band (18 kHz after scaling) is held just below half the rate.
    const auto low = makeCompander(8000.0f);
    low->designBandFilters();
    // An 8000 Hz request is stored as 11025 Hz, where f = 2 would put the 9 kHz band at 18 kHz. It
    // lands instead at 11025 * 0.4999999.
    BOOST_TEST(std::fabs(low->bands[1][2][1].frequency - 11025.0f * 0.4999999f) < 0.01f);
}

BOOST_AUTO_TEST_CASE(reset_rests_every_record) {
    const auto c = makeCompander(48000.0f);
    c->designBandFilters();
    // Every kind of record is dirtied first, including a nulled coefficient pointer, so that reset
    // must restore each one.
    c->encFilter1[1].state = 0.7f;
    c->decSideLowpass[2][0].coefficient = nullptr;
    c->aEnvelope[1][3][1].state = 0.4f;
    c->encDetector[0].value = 0.5f;
    c->decLevel[3] = 0.9f;
    c->encPrevious[1] = 0.3f;
    c->aPrevious[0][2][1] = 0.2f;
    c->bands[1][1][0].s1 = 0.8f;
    c->bands[0][0][1].spare[2] = 0.8f;
    const float b0 = c->bands[1][1][0].b0;
    c->reset();
    // Reset sets follower states to 1e-10 rather than 0, but zeroes biquad states, including
    // spare.
    BOOST_TEST(c->encFilter1[1].state == 1e-10f);
    // Reset points the coefficient back at the pole's own a field.
    BOOST_TEST(c->decSideLowpass[2][0].coefficient == &c->decSideLowpass[2][0].a);
    BOOST_TEST(c->aEnvelope[1][3][1].state == 1e-10f);
    BOOST_TEST(c->encDetector[0].value == 1e-10f);
    BOOST_TEST(c->decLevel[3] == 1e-10f);
    BOOST_TEST(c->encPrevious[1] == 1e-10f);
    BOOST_TEST(c->aPrevious[0][2][1] == 1e-10f);
    BOOST_TEST(c->bands[1][1][0].s1 == 0.0f);
    BOOST_TEST(c->bands[0][0][1].spare[2] == 0.0f);
    // Reset clears state only. Designed coefficients such as b0 are kept, so reset need not be
    // followed by designBandFilters.
    BOOST_TEST(c->bands[1][1][0].b0 == b0); // coefficients stay
    // resetFilters alone leaves followers and biquads as they are.
    c->encDetector[1].value = 0.5f;
    c->bands[0][2][0].s2 = 0.25f;
    // resetFilters touches only the one-pole filters, so a detector value and a biquad state set
    // just before it survive.
    c->resetFilters();
    BOOST_TEST(c->encDetector[1].value == 0.5f);
    BOOST_TEST(c->bands[0][2][0].s2 == 0.25f);
}

// The coefficients each type sets up, at 44.1 kHz and at 96 kHz where every corner moves down by
// f = sqrt(44100 / 96000) = 0.678.
BOOST_AUTO_TEST_CASE(coefficients_by_type) {
    for (float rate : {44100.0f, 96000.0f}) {
        const double f = std::sqrt(44100.0 / rate);
        for (int32_t type = 0; type <= 5; ++type) {
            const auto c = makeCompander(rate);
            c->encType = type;
            c->decType = type;
            // A by-value snapshot taken before the update. The None case requires the record to be
            // byte-for-byte unchanged.
            const PX_MarloCompander before = *c;
            c->updateCoefficients();
            // Only nvx Type II narrows the side-chain corners, to 40 Hz and 10 kHz instead of 20
            // Hz and 21 kHz.
            const bool narrow = type == kCompanderNvx2;
            switch (type) {
            case kCompanderNone:
                BOOST_TEST(std::memcmp(&before, c.get(), sizeof(PX_MarloCompander)) == 0);
                break;
            case kCompanderAType:
            case kCompanderATypeMod:
                // For the A-Types, band 3 must come out at the same frequency on the encode and
                // decode sides, and band 2 at 3000 * f.
                BOOST_TEST(c->bands[1][2][1].frequency == c->bands[0][2][1].frequency);
                BOOST_TEST(std::fabs(c->bands[0][1][0].frequency - 3000.0 * f) < 0.01);
                break;
            case kCompanderBType: {
                // The per-sample factor that decays to 1% over T seconds. The attack is T = 20 ms,
                // which is 882 samples at 44.1 kHz; the release is 100 ms.
                const double attack = std::exp(std::log(0.01) / (0.020 * rate));
                const double release = std::exp(std::log(0.01) / (0.100 * rate));
                for (int ch = 0; ch < 2; ++ch) {
                    BOOST_TEST(std::fabs(c->encDetector[ch].attack - attack) < 1e-7);
                    BOOST_TEST(std::fabs(c->decDetector[ch].release - release) < 1e-7);
                }
                break;
            }
            default: {
                struct Corner {
                    const OnePole& pole;
                    double hz;
                };
                const Corner corners[] = {
                    {c->encInputHighpass[1], 15},
                    {c->encFilter1[0], 2100},
                    {c->encFilter2[1], 2100},
                    {c->encSideHighpass[2][0], narrow ? 40.0 : 20.0},
                    {c->encSideLowpass[0][1], narrow ? 10000.0 : 21000.0},
                    {c->encShelfHighpass[0], 40},
                    {c->encShelfLowpass[1], 20000},
                    {c->encGainSmoother[0], 500},
                    {c->decFilter1[1], 700},
                    {c->decFilter2[0], 700},
                    {c->decSideHighpass[0][1], narrow ? 40.0 : 20.0},
                    {c->decSideLowpass[2][0], narrow ? 10000.0 : 21000.0},
                    {c->decShelfHighpass[1], 40},
                    {c->decShelfLowpass[0], 20000},
                    {c->decGainSmoother[1], 500},
                };
                // The tolerance is relative, 0.1%, plus a small floor, because the
                // single-precision a drifts from the double reference.
                for (const Corner& k : corners)
                    BOOST_TEST(std::fabs(k.pole.a - onePoleA(k.hz * f, rate)) < 1e-3 * k.pole.a + 1e-7,
                               "type " << type << " at " << rate << ": " << k.hz << " Hz");
            }
            }
        }
    }
}

// Encoder A-Type with an A-Type decoder works on 2x and halves the result; with another decoder
// it runs unscaled. Both runs see the same signal inside, so their outputs differ by 0.5 exactly.
BOOST_AUTO_TEST_CASE(a_type_scale_with_a_paired_decoder) {
    const auto paired = makeCompander(48000.0f);
    const auto single = makeCompander(48000.0f);
    paired->encType = kCompanderAType;
    paired->decType = kCompanderAType;
    single->encType = kCompanderAType;
    single->decType = kCompanderBType;
    for (PX_MarloCompander* c : {paired.get(), single.get()}) {
        c->reset();
        c->updateCoefficients();
    }
    for (int n = 0; n < 4800; ++n) {
        const float x =
            0.3f * static_cast<float>(std::sin(0.05 * n)) + 0.1f * static_cast<float>(std::sin(0.9 * n));
        // The single instance is fed twice the input of the paired one. Because halving a float is
        // exact, equality can be tested with == on every sample.
        float l1 = x, r1 = -x, l2 = 2.0f * x, r2 = -2.0f * x;
        paired->encode(l1, r1);
        single->encode(l2, r2);
        // REQUIRE stops the case at the first mismatching sample rather than logging 4800
        // failures.
        BOOST_TEST_REQUIRE(l1 == 0.5f * l2);
        BOOST_TEST_REQUIRE(r1 == 0.5f * r2);
    }
}

// A-Type Mod weighs band 1 and the residual with 0: whatever those bands do cannot reach the
// output.
BOOST_AUTO_TEST_CASE(a_type_mod_ignores_band_1_and_the_residual) {
    const auto plain = makeCompander(44100.0f);
    const auto altered = makeCompander(44100.0f);
    for (PX_MarloCompander* c : {plain.get(), altered.get()}) {
        c->encType = kCompanderATypeMod;
        c->decType = kCompanderATypeMod;
        c->reset();
        c->updateCoefficients();
    }
    // Only the altered instance gets corrupted band-1 coefficients on both sides. Identical
    // outputs then show that band 1 carries zero weight.
    altered->bands[0][0][0].b0 = 0.9f; // a band-1 filter that is nothing like a lowpass
    altered->bands[1][0][1].b2 = -0.7f;
    for (int n = 0; n < 4410; ++n) {
        const float x = 0.5f * static_cast<float>(std::sin(0.01 * n) + std::sin(0.7 * n));
        float a[2] = {x, x}, b[2] = {x, x};
        plain->encode(a[0], a[1]);
        altered->encode(b[0], b[1]);
        plain->decode(a[0], a[1]);
        altered->decode(b[0], b[1]);
        BOOST_TEST_REQUIRE(a[0] == b[0]);
        BOOST_TEST_REQUIRE(a[1] == b[1]);
    }
}

BOOST_AUTO_TEST_CASE(none_passes_the_signal) {
    const auto c = makeCompander(44100.0f);
    c->reset();
    c->updateCoefficients();
    float l = 0.25f, r = -0.75f;
    c->encode(l, r);
    c->decode(l, r);
    BOOST_TEST(l == 0.25f);
    BOOST_TEST(r == -0.75f);
    // An unknown type passes too.
    c->encType = 17;
    c->decType = -4;
    c->updateCoefficients();
    c->encode(l, r);
    c->decode(l, r);
    BOOST_TEST(l == 0.25f);
}

// A steady sine encoded and decoded by the same type: the decoder undoes the encoder within
// 1.5 dB at every rate and level; the encoder never expands (20 dB more in gives at most 20 dB
// more out), and the nvx types compress 2:1.
BOOST_AUTO_TEST_CASE(steady_sine_round_trip) {
    const char* names[6] = {"None", "A-Type", "A-Type Mod", "B-Type", "nvx Type I", "nvx Type II"};
    for (float rate : {44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
        for (int32_t type = 1; type <= 5; ++type) {
            double encodedDb[2] = {};
            for (int k = 0; k < 2; ++k) {
                const double amplitude = k == 0 ? 0.3 : 0.03;
                const auto c = makeCompander(rate);
                c->encType = type;
                c->decType = type;
                c->reset();
                c->updateCoefficients();
                // One second settles the followers. The next 0.1 s, which is 100 cycles of 1 kHz,
                // is measured.
                const int settle = static_cast<int>(rate);
                const int length = static_cast<int>(rate / 10.0f); // 100 periods of 1 kHz
                std::vector<double> encoded, decoded;
                for (int n = 0; n < settle + length; ++n) {
                    const float x = static_cast<float>(amplitude * std::sin(2.0 * M_PI * 1000.0 * n / rate));
                    float l = x, r = x;
                    c->encode(l, r);
                    BOOST_TEST_REQUIRE(std::isfinite(l));
                    const float e = l;
                    c->decode(l, r);
                    BOOST_TEST_REQUIRE(std::isfinite(l));
                    // Both channels carry the same input, so a channel mismatch after decode would
                    // show that the channels interact.
                    BOOST_TEST_REQUIRE(l == r);
                    if (n >= settle) {
                        encoded.push_back(e);
                        decoded.push_back(l);
                    }
                }
                // The 1 kHz component's amplitude in dBFS, taken by the phasor over the measured
                // stretch.
                encodedDb[k] = TapeTest::toDb(std::abs(TapeTest::phasor(encoded, 1000.0, rate)));
                const double roundTrip =
                    TapeTest::toDb(std::abs(TapeTest::phasor(decoded, 1000.0, rate)) / amplitude);
                BOOST_TEST_MESSAGE(names[type] << " at " << rate << " Hz, " << TapeTest::toDb(amplitude)
                                               << " dBFS: encoded " << encodedDb[k] << " dBFS, round trip "
                                               << roundTrip << " dB");
                // The decoded 1 kHz amplitude must lie within 1.5 dB of the input amplitude.
                BOOST_TEST(std::fabs(roundTrip) < 1.5,
                           names[type] << " at " << rate << ": " << roundTrip << " dB");
            }
            // The encoded level difference for the 20 dB input difference. A value over 20.5 would
            // mean expansion; about 10 means 2:1 compression.
            const double step = encodedDb[0] - encodedDb[1];
            BOOST_TEST(step <= 20.5, names[type] << " at " << rate << ": " << step << " dB");
            if (type >= kCompanderNvx1)
                BOOST_TEST(std::fabs(step - 10.0) < 0.5, names[type] << ": " << step << " dB");
        }
    }
}

// A silent nvx side chain lets its level followers decay to nothing; the logarithm of 0 must not
// carry -inf into the gain smoother, which would turn every later sample into NaN.
BOOST_AUTO_TEST_CASE(nvx_survives_a_silent_side_chain) {
    for (int32_t type : {kCompanderNvx1, kCompanderNvx2}) {
        const auto c = makeCompander(48000.0f);
        c->encType = type;
        c->decType = type;
        c->reset();
        c->updateCoefficients();
        // After a long silence under flush-to-zero every state of the side chains is 0.
        for (float& v : c->encLevel) v = 0.0f;
        for (float& v : c->decLevel) v = 0.0f;
        c->encPrevious[0] = c->encPrevious[1] = 0.0f;
        for (auto* pairs : {&c->encSideHighpass, &c->encSideLowpass, &c->decSideHighpass, &c->decSideLowpass})
            for (auto& pair : *pairs)
                for (OnePole& p : pair) p.state = 0.0f;
        for (auto* pair : {&c->encInputHighpass, &c->encFilter1, &c->encFilter2, &c->encShelfHighpass,
                           &c->encShelfLowpass, &c->decFilter1, &c->decFilter2, &c->decShelfHighpass,
                           &c->decShelfLowpass, &c->encGainSmoother, &c->decGainSmoother})
            for (OnePole& p : *pair) p.state = 0.0f;
        double energy = 0.0;
        for (int n = 0; n < 48000; ++n) {
            // 1000 silent samples exercise the all-zero side chain before a 0.1-amplitude sine
            // begins.
            const float x = n < 1000 ? 0.0f : 0.1f * static_cast<float>(std::sin(0.13 * n));
            float l = x, r = x;
            c->encode(l, r);
            BOOST_TEST_REQUIRE(std::isfinite(l));
            // The gain smoothers are checked as well as the outputs, since a non-finite value
            // there would spoil every later sample.
            BOOST_TEST_REQUIRE(std::isfinite(c->encGainSmoother[0].state));
            c->decode(l, r);
            BOOST_TEST_REQUIRE(std::isfinite(r));
            BOOST_TEST_REQUIRE(std::isfinite(c->decGainSmoother[1].state));
            // Only the second half counts. A unity round trip of a 0.1 sine gives about 24000 *
            // 0.005 = 120, far above the threshold of 1.
            if (n > 24000) energy += l * l;
        }
        BOOST_TEST(energy > 1.0); // the sine comes through once it starts
    }
}

// B-Type: the emphasis corner slides up from 300 Hz × f with the encoder's output level.
BOOST_AUTO_TEST_CASE(b_type_corner_slides_with_the_level) {
    const auto c = makeCompander(96000.0f);
    c->encType = kCompanderBType;
    c->decType = kCompanderBType;
    c->reset();
    c->updateCoefficients();
    float l = 0.0f, r = 0.0f;
    // A single zero-level sample sets the B-Type corners to their resting values: 300 Hz * f for
    // the encoder and 150 Hz * f for the decoder.
    c->encode(l, r);
    c->decode(l, r);
    const double f = std::sqrt(44100.0 / 96000.0);
    BOOST_TEST(std::fabs(c->encFilter1[1].a / onePoleA(300.0 * f, 96000.0) - 1.0) < 1e-3);
    BOOST_TEST(std::fabs(c->decFilter2[0].a / onePoleA(150.0 * f, 96000.0) - 1.0) < 1e-3);
    // 0.1 s of a loud 0.8 sine drives the encoder's output level up, which moves the corners.
    for (int n = 0; n < 9600; ++n) {
        l = r = 0.8f * static_cast<float>(std::sin(0.2 * n));
        c->encode(l, r);
        c->decode(l, r);
    }
    BOOST_TEST(c->encFilter1[0].a > onePoleA(5000.0 * f, 96000.0));
    // The two encoder emphasis filters must end up with equal coefficients.
    BOOST_TEST(c->encFilter2[1].a == c->encFilter1[0].a);
    BOOST_TEST(c->decFilter1[0].a > onePoleA(2500.0 * f, 96000.0));
}

BOOST_AUTO_TEST_SUITE_END()
