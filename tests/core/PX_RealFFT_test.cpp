/*
 * Checks the real FFT against closed forms and against a direct double-precision sum. Forward puts
 * the real parts of bins 0 to N/2 in the first half of its output and the imaginary parts of bins
 * 1 to N/2 - 1 after them, using the e^(+i) sign. Inverse of forward returns N times the input.
 * The file also checks the bit-reversal and per-level cosine tables, and how a length that is not
 * a power of two is cut down.
 */
#include "PlexarFrame/dsp/PX_BitReversalTable.h"
#include "PlexarFrame/dsp/PX_CosineTable.h"
#include "PlexarFrame/dsp/PX_RealFFT.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// The reference: bin k = sum x(n) e^(+2 pi i k n / N), in the transform's spectrum layout.
std::vector<double> referenceSpectrum(const std::vector<float>& x) {
    const std::size_t n = x.size();
    std::vector<double> out(n, 0.0);
    const double pi = std::acos(-1.0);
    for (std::size_t k = 0; k <= n / 2; ++k) {
        double re = 0.0, im = 0.0;
        for (std::size_t j = 0; j < n; ++j) {
            // Reducing k * j modulo n keeps the angle below 2 pi, so large products lose no
            // precision in cos and sin.
            const double angle = 2.0 * pi * static_cast<double>((k * j) % n) / static_cast<double>(n);
            re += x[j] * std::cos(angle);
            im += x[j] * std::sin(angle);
        }
        out[k] = re;
        // For real input the imaginary parts of bins 0 and N/2 are zero, so only bins 1 to N/2 - 1
        // are stored, which gives exactly n values.
        if (k > 0 && k < n / 2) out[n / 2 + k] = im;
    }
    return out;
}

std::vector<float> noise(std::size_t n, uint32_t seed) {
    // A fixed seed per size makes every run draw the same noise.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (float& v : x) v = dist(gen);
    return x;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_RealFFT_suite)

BOOST_AUTO_TEST_CASE(four_points_follow_the_closed_forms) {
    PX_RealFFT fft(4);
    const float x[4] = {1.0f, 2.0f, 4.0f, 8.0f};
    float spectrum[4], back[4];
    // For N = 4, bin 1 is x0 + i x1 - x2 - i x3, so its real part is 1 - 4 = -3 and its imaginary
    // part is 2 - 8 = -6.
    fft.forward(spectrum, x);
    BOOST_TEST(spectrum[0] == 15.0f); // x0+x1+x2+x3
    BOOST_TEST(spectrum[1] == -3.0f); // x0-x2
    BOOST_TEST(spectrum[2] == -5.0f); // x0-x1+x2-x3
    BOOST_TEST(spectrum[3] == -6.0f); // x1-x3
    fft.inverse(spectrum, back);
    // Inverse does not divide by N, so it returns 4 times the input, and with these small integers
    // the check is exact.
    for (int i = 0; i < 4; ++i) BOOST_TEST(back[i] == 4.0f * x[i]);
}

BOOST_AUTO_TEST_CASE(an_impulse_at_one_gives_cosine_and_positive_sine) {
    for (int32_t n : {8, 16, 64, 2048}) {
        PX_RealFFT fft(n);
        std::vector<float> x(n, 0.0f), spectrum(n);
        // An impulse at index 1 makes bin k equal e^(+2 pi i k / n), so a positive sine part
        // confirms the sign convention.
        x[1] = 1.0f;
        fft.forward(spectrum.data(), x.data());
        const double pi = std::acos(-1.0);
        for (int32_t k = 0; k <= n / 2; ++k) {
            BOOST_TEST(std::fabs(spectrum[k] - std::cos(2.0 * pi * k / n)) < 1e-6);
            if (k > 0 && k < n / 2)
                BOOST_TEST(std::fabs(spectrum[n / 2 + k] - std::sin(2.0 * pi * k / n)) < 1e-6);
        }
    }
}

BOOST_AUTO_TEST_CASE(forward_matches_the_direct_sum_for_every_size_up_to_1024) {
    for (int32_t bits = 0; bits <= 10; ++bits) {
        const int32_t n = int32_t{1} << bits;
        PX_RealFFT fft(n);
        BOOST_TEST(fft.getBits() == bits);
        const std::vector<float> x = noise(static_cast<std::size_t>(n), 17u + static_cast<uint32_t>(bits));
        std::vector<float> spectrum(static_cast<std::size_t>(n));
        fft.forward(spectrum.data(), x.data());
        const std::vector<double> expected = referenceSpectrum(x);
        // Float rounding grows with the number of passes and the magnitude of the sums.
        const double limit = 1e-5 * std::sqrt(static_cast<double>(n)) * (bits + 1);
        double worst = 0.0;
        for (int32_t k = 0; k < n; ++k)
            worst = std::max(worst, std::fabs(static_cast<double>(spectrum[k]) - expected[k]));
        BOOST_TEST(worst < limit, "n = " << n << " worst error " << worst);
    }
}

BOOST_AUTO_TEST_CASE(inverse_of_forward_is_n_times_the_input_for_every_size_up_to_16384) {
    for (int32_t bits = 0; bits <= 14; ++bits) {
        const int32_t n = int32_t{1} << bits;
        PX_RealFFT fft(n);
        const std::vector<float> x = noise(static_cast<std::size_t>(n), 99u + static_cast<uint32_t>(bits));
        std::vector<float> spectrum(static_cast<std::size_t>(n)), back(static_cast<std::size_t>(n));
        fft.forward(spectrum.data(), x.data());
        fft.inverse(spectrum.data(), back.data());
        double worst = 0.0;
        for (int32_t i = 0; i < n; ++i)
            worst = std::max(worst, static_cast<double>(std::fabs(back[i] / static_cast<float>(n) - x[i])));
        BOOST_TEST(worst < 1e-5 * (bits + 1), "n = " << n << " worst error " << worst);
    }
}

BOOST_AUTO_TEST_CASE(tables_hold_reversed_indexes_and_cosines_per_level) {
    PX_BitReversalTable reversal(4);
    // Each entry is its index with its four bits reversed: 1 (0001) becomes 8 (1000), and 3 (0011)
    // becomes 12 (1100).
    const int32_t expected[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    for (int i = 0; i < 16; ++i) BOOST_TEST(reversal.get()[i] == expected[i]);

    PX_CosineTable cosines(6); // levels 3, 4 and 5
    // Level L holds 2^(L-1) cosines, so levels 3 to 5 hold 4 + 8 + 16 = 28.
    BOOST_TEST(cosines.size() == 28);
    // pi is taken as the nearest float, and the test requires the table to equal these cosines
    // exactly.
    const double pi = static_cast<double>(3.1415927f);
    for (int32_t level = 3; level < 6; ++level) {
        const int32_t count = int32_t{1} << (level - 1);
        for (int32_t i = 0; i < count; ++i)
            BOOST_TEST(cosines.level(level)[i] == static_cast<float>(std::cos(i * pi / (1 << level))));
    }
}

BOOST_AUTO_TEST_CASE(a_length_that_is_not_a_power_of_two_uses_the_power_below_it) {
    struct Case {
        int32_t requested;
        uint32_t used;
        bool logged;
    };
    // A length that is not a power of two falls to the largest power below it and logs a line
    // naming PX_RealFFT: 1000 gives 512, 3 gives 2, and zero or negative lengths give 1.
    const Case cases[] = {{1, 1, false}, {1024, 1024, false}, {1000, 512, true},
                          {3, 2, true},  {0, 1, true},        {-5, 1, true}};
    for (const Case& c : cases) {
        PX_Test::LogCapture log;
        PX_RealFFT fft(c.requested);
        BOOST_TEST(fft.getLength() == c.used);
        BOOST_TEST(log.contains("PX_RealFFT") == c.logged);
    }
}

BOOST_AUTO_TEST_SUITE_END()
