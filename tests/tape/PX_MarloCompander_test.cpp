#include "Marlo/PX_MarloCompander.h"
#include "PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <complex>
#include <memory>

namespace {

std::unique_ptr<PX_MarloCompander> makeCompander(float rate) {
    auto c = std::make_unique<PX_MarloCompander>();
    *c = PX_MarloCompander{};
    c->setRate(rate);
    return c;
}

// |H| of a biquad's stored coefficients at f.
double magnitude(const Biquad& bq, double f) {
    const std::complex<double> zi = std::polar(1.0, -2.0 * M_PI * f / bq.rate);
    const double b0 = bq.b0, b1 = bq.b1, b2 = bq.b2, a1 = bq.a1, a2 = bq.a2;
    return std::abs((b0 + b1 * zi + b2 * zi * zi) / (1.0 + a1 * zi + a2 * zi * zi));
}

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
        BOOST_TEST(std::fabs(c->shelfAmount - 44100.0 / row.storedRate * 18.0) < 1e-5);
        BOOST_TEST(std::fabs(c->levelCoefficient - 1.0 / (row.storedRate * 0.05001)) < 1e-9);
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
    for (const Row& row : {Row{44100, {80, 3000, 9000}, 0.0f}, Row{96000, {54.2f, 2033, 6100}, 0.5f},
                           Row{48000, {76.68f, 2875.54f, 8626.63f}, 0.05f}}) {
        const auto c = makeCompander(row.rate);
        c->designBandFilters();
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
    BOOST_TEST(std::fabs(low->bands[1][2][1].frequency - 11025.0f * 0.4999999f) < 0.01f);
}

BOOST_AUTO_TEST_CASE(reset_rests_every_record) {
    const auto c = makeCompander(48000.0f);
    c->designBandFilters();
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
    BOOST_TEST(c->encFilter1[1].state == 1e-10f);
    BOOST_TEST(c->decSideLowpass[2][0].coefficient == &c->decSideLowpass[2][0].a);
    BOOST_TEST(c->aEnvelope[1][3][1].state == 1e-10f);
    BOOST_TEST(c->encDetector[0].value == 1e-10f);
    BOOST_TEST(c->decLevel[3] == 1e-10f);
    BOOST_TEST(c->encPrevious[1] == 1e-10f);
    BOOST_TEST(c->aPrevious[0][2][1] == 1e-10f);
    BOOST_TEST(c->bands[1][1][0].s1 == 0.0f);
    BOOST_TEST(c->bands[0][0][1].spare[2] == 0.0f);
    BOOST_TEST(c->bands[1][1][0].b0 == b0); // coefficients stay
    // resetFilters alone leaves followers and biquads as they are.
    c->encDetector[1].value = 0.5f;
    c->bands[0][2][0].s2 = 0.25f;
    c->resetFilters();
    BOOST_TEST(c->encDetector[1].value == 0.5f);
    BOOST_TEST(c->bands[0][2][0].s2 == 0.25f);
}

BOOST_AUTO_TEST_SUITE_END()
