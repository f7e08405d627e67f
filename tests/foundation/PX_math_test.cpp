/*
 * Checks PX_math's scalar helpers and the four-lane vf type against exact bit patterns and
 * tolerances. The cases cover the fast logarithm and decibel conversion, the window functions and
 * their logged self-check, denormal flushing in scalar and four-lane form (also with the SSE flush
 * modes set), shared constants, smart_round snapping, note frequencies, float splitting and lane
 * operations. bitsOf and make are the shared helpers. bitsOf lets -0.0f and NaN be told apart from
 * +0, and make builds a vector with its arguments in lane order.
 */
#include "PlexarFrame/runtime/PX_math.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <xmmintrin.h>

namespace {

uint32_t bitsOf(float f) {
    // Comparing bits rather than values means -0.0f fails a check for 0u, and a NaN result can be
    // checked exactly.
    return std::bit_cast<uint32_t>(f);
}

vf make(float a, float b, float c, float d) {
    // _mm_setr_ps stores a in lane 0, whereas _mm_set_ps would reverse the order.
    return _mm_setr_ps(a, b, c, d);
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_math_test)

BOOST_AUTO_TEST_CASE(fastLog2_values) {
    BOOST_TEST(std::fabs(PX_math::fastLog2(8.0f) - 3.0f) < 1e-7f);
    BOOST_TEST(std::fabs(PX_math::fastLog2(0.5f) + 1.0f) < 1e-7f);
    // Exact results of the extended-precision evaluation, rounded to float.
    BOOST_TEST(PX_math::fastLog2(0.5f) == -1.0f);
    BOOST_TEST(PX_math::fastLog2(0.25f) == -2.0f);
    // The result at 1 is pinned to a tiny nonzero value, so fastLog2(1) is not exactly 0.
    BOOST_TEST(PX_math::fastLog2(1.0f) == -2.9802322e-8f);
    BOOST_TEST(std::fabs(PX_math::fastLog2(1.5f) - 0.58333f) < 1e-4f);
    // Zero, -0, negatives and -infinity all give +0 bits, not -infinity or NaN.
    for (float x : {0.0f, -0.0f, -1.0f, -8.0f, -std::numeric_limits<float>::infinity()})
        BOOST_TEST(bitsOf(PX_math::fastLog2(x)) == 0u, "fastLog2(" << x << ")");
    // The polynomial stays within 0.01 of the true logarithm across the mantissa.
    float worst = 0.0f;
    // Steps of 1% over six decades land on many mantissa positions in every octave.
    for (float x = 0.001f; x < 1000.0f; x *= 1.01f)
        worst = std::max(worst, std::fabs(PX_math::fastLog2(x) - std::log2(x)));
    BOOST_TEST(worst < 0.01f);
}

BOOST_AUTO_TEST_CASE(levelToDecibel_values) {
    BOOST_TEST(std::fabs(PX_math::levelToDecibel(1.0f)) < 1e-6f);
    // 2 gives 6.0377 rather than 20·log10(2) ≈ 6.0206, and 8 gives exactly three times that,
    // 18.1132, so each octave adds the same 6.0377 dB.
    BOOST_TEST(std::fabs(PX_math::levelToDecibel(2.0f) - 6.0377f) < 1e-4f);
    BOOST_TEST(std::fabs(PX_math::levelToDecibel(8.0f) - 18.1132f) < 1e-3f);
    // Every input below 0.00001 is floored at -120 dB. That includes the float just under the
    // threshold, zero and negatives.
    for (float x : {0.000009f, 0.0f, -1.0f, std::nextafter(0.00001f, 0.0f)})
        BOOST_TEST(PX_math::levelToDecibel(x) == -120.0f, "levelToDecibel(" << x << ")");
    // The threshold itself is measured: about -100 dB.
    BOOST_TEST(std::fabs(PX_math::levelToDecibel(0.00001f) + 100.3f) < 0.5f);
}

BOOST_AUTO_TEST_CASE(window_values) {
    // Hann is exact at both points: 0 at the edge and 1 at the centre.
    BOOST_TEST(PX_math::window_hann(0.0) == 0.0);
    BOOST_TEST(PX_math::window_hann(0.5) == 1.0);
    struct Row {
        PX_math::WindowFunction window;
        double atEdge;
    };
    const Row rows[] = {
        {&PX_math::window_hann, 0.0},
        {&PX_math::window_hamming, 0.08},
        {&PX_math::window_blackman, 0.0},
        {&PX_math::window_nuttall, 0.0},
        {&PX_math::window_blackmann_nuttall, 0.0003628},
        {&PX_math::window_blackmann_harris, 0.00006},
        {&PX_math::window_flatTop, 0.0},
    };
    // Each window peaks at 1 at x = 0.5, takes its listed value at the edge x = 0, and matches at
    // 0.25 and 0.75 to within 1e-12.
    for (const Row& row : rows) {
        BOOST_TEST(std::fabs(row.window(0.5) - 1.0) < 1e-7);
        BOOST_TEST(std::fabs(row.window(0.0) - row.atEdge) < 1e-6);
        BOOST_TEST(std::fabs(row.window(0.25) - row.window(0.75)) < 1e-12);
    }
}

BOOST_AUTO_TEST_CASE(every_window_passes_its_check_without_a_log_line) {
    BOOST_TEST(PX_math::windowsChecked());
    PX_Test::LogCapture log;
    // Run while the log is captured, so a passing check must write nothing. A null window also
    // counts as passing.
    BOOST_TEST(PX_math::checkWindows());
    BOOST_TEST(PX_math::checkWindow(nullptr));
    BOOST_TEST(log.text().empty());
}

BOOST_AUTO_TEST_CASE(broken_windows_are_logged) {
    PX_Test::LogCapture log;
    // The identity has a centre of 0.5 and is also asymmetric, yet only the centre message
    // appears. A failed centre therefore ends the check before symmetry is reported.
    BOOST_TEST(!PX_math::checkWindow([](double x) { return x; }));
    BOOST_TEST(log.contains("Window center not 1, but "));
    BOOST_TEST(!log.contains("Window not symmetric"));

    log.clear();
    // Centre 1 but asymmetric: only the first mismatching position, 0, is reported, and no later
    // one.
    BOOST_TEST(!PX_math::checkWindow([](double x) { return x <= 0.5 ? 2.0 * x : 1.0; }));
    BOOST_TEST(log.contains("Window not symmetric - pos 0 is "));
    BOOST_TEST(!log.contains("pos 1 is"));

    // A centre off by less than 1e-7 and a tiny asymmetry still pass.
    log.clear();
    // The factor 1 - 5e-8·x moves the centre by 2.5e-8, which is inside the 1e-7 tolerance.
    BOOST_TEST(PX_math::checkWindow([](double x) { return PX_math::window_hann(x) * (1.0 - 5e-8 * x); }));
    BOOST_TEST(log.text().empty());
}

BOOST_AUTO_TEST_CASE(flushing_scalar_and_four_lanes) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Input, whether it stays.
    const struct {
        float value;
        bool stays;
    } rows[] = {
        {1e-40f, false}, {-1e-40f, false},      {inf, false},    {-inf, false},
        {nan, false},    {-0.0f, false},        {0.0f, false},   {1e-30f, true},
        {-3.5f, true},   {FLT_MIN, true},       {FLT_MAX, true}, {-FLT_MAX, true},
        {1.0f, true},    {-FLT_MIN / 2, false}, {-nan, false},   {0.25f, true},
    };
    constexpr int kCount = sizeof rows / sizeof rows[0];
    // The four-lane flush takes whole vectors, so the rows must fill them exactly.
    static_assert(kCount % 4 == 0);

    float scalar[kCount];
    alignas(16) vf lanes[kCount / 4];
    for (int i = 0; i < kCount; ++i) {
        scalar[i] = rows[i].value;
        // Row i goes to lane i % 4 of vector i / 4, so both flushes see the same values in the
        // same order.
        lanes[i / 4][i % 4] = rows[i].value;
    }
    const int count = kCount;
    PX_math::flushDenormals(scalar, count);
    PX_math::flushDenormals4(lanes, kCount / 4);
    for (int i = 0; i < kCount; ++i) {
        const uint32_t expected = rows[i].stays ? bitsOf(rows[i].value) : 0u;
        BOOST_TEST(bitsOf(scalar[i]) == expected, "scalar row " << i);
        BOOST_TEST(bitsOf(lanes[i / 4][i % 4]) == expected, "lane row " << i);
    }

    // The audio block runs with flush-to-zero and denormals-are-zero set; the 4-lane flush must
    // still tell a denormal from a normal value.
    const unsigned saved = _mm_getcsr();
    // Both flush modes are set on top of the saved MXCSR; the next line shows the lanes.
    _mm_setcsr(saved | 0x8040);
    alignas(16) vf mixed[1] = {make(1e-40f, 1e-30f, nan, -3.5f)};
    PX_math::flushDenormals4(mixed, 1);
    // MXCSR is restored before the checks, so the comparisons below run in the saved mode.
    _mm_setcsr(saved);
    BOOST_TEST(bitsOf(mixed[0][0]) == 0u);
    BOOST_TEST(mixed[0][1] == 1e-30f);
    BOOST_TEST(bitsOf(mixed[0][2]) == 0u);
    BOOST_TEST(mixed[0][3] == -3.5f);

    // Empty and null input change nothing and do not crash.
    const int none = 0;
    // A null buffer with a real count and a real buffer with count 0 must both return without
    // touching memory.
    PX_math::flushDenormals(nullptr, count);
    PX_math::flushDenormals(scalar, none);
    PX_math::flushDenormals4(nullptr, 4);
    PX_math::flushDenormals4(lanes, 0);
}

BOOST_AUTO_TEST_CASE(constant_values) {
    // 16-byte alignment is checked on two of the constants, which aligned SSE loads rely on.
    BOOST_TEST(reinterpret_cast<uintptr_t>(&vf_zero) % 16 == 0u);
    BOOST_TEST(reinterpret_cast<uintptr_t>(&vf_pow2) % 16 == 0u);
    for (int i = 0; i < 4; ++i) {
        BOOST_TEST(bitsOf(vf_zero[i]) == 0u);
        BOOST_TEST(vf_half[i] == 0.5f);
        BOOST_TEST(vf_one[i] == 1.0f);
        BOOST_TEST(vf_two[i] == 2.0f);
        BOOST_TEST(vf_four[i] == 4.0f);
        BOOST_TEST(bitsOf(vf_round[i]) == 0x4B400000u);
        BOOST_TEST(vi_roundBits[i] == 0x4B400000);
        BOOST_TEST(PX_math::allOnesMask[i] == -1);
    }
    BOOST_TEST(vf_clip[0] == 3.2825f);
    BOOST_TEST(vf_clip[1] == -3.2825f);
    BOOST_TEST(vf_clip[2] == 27.0f);
    BOOST_TEST(vf_clip[3] == 9.0f);
    BOOST_TEST(vf_pow2[0] == 12582912.0f);
    BOOST_TEST(std::fabs(1.0f + vf_pow2[1] + vf_pow2[2] + vf_pow2[3] - 2.0f) < 1e-6f);
    // The computed constants, recomputed as the design computes them.
    const float twoOverLn2 = 2.0f / static_cast<float>(std::log(2.0));
    BOOST_TEST(bitsOf(kTwoOverLn2) == bitsOf(twoOverLn2));
    BOOST_TEST(bitsOf(kTwoOverLn2) == bitsOf(static_cast<float>(2.0 / std::log(2.0))));
    BOOST_TEST(vf_log[0] == kTwoOverLn2);
    BOOST_TEST(vf_log[1] == kTwoOverLn2);
    BOOST_TEST(vf_log[2] == 1.0f);
    BOOST_TEST(vf_log[3] == 2.0f);
    // The bits are pinned, and the factor also lies near 1/fastLog2(e), so multiplying by it turns
    // fastLog2 into a natural logarithm.
    BOOST_TEST(bitsOf(kFastLnFactor) == 0x3F324A54u);
    BOOST_TEST(std::fabs(kFastLnFactor - 1.0f / PX_math::fastLog2(2.7182817f)) < 2.5e-7f);
    // The tolerance is 0.01 absolute where |ln x| < 1 and 1% relative above that.
    for (float x : {0.1f, 1.5f, 2.7182817f, 10.0f, 1000.0f})
        BOOST_TEST(std::fabs(kFastLnFactor * PX_math::fastLog2(x) - std::log(x)) <
                       0.01f * std::max(1.0f, std::fabs(std::log(x))),
                   "ln " << x);
    BOOST_TEST(bitsOf(kInvLn2) == bitsOf(1.0f / static_cast<float>(std::log(2.0))));
    BOOST_TEST(bitsOf(kInvLn2) == bitsOf(static_cast<float>(1.0 / std::log(2.0))));
}

BOOST_AUTO_TEST_CASE(smart_round_with_a_grid) {
    const struct {
        float value, step;
        int n;
        float expected;
    } rows[] = {
        {0.f, 0.01f, 3, 0.f},
        {1.f, 0.01f, 3, 0.01f},
        {66.66f, 0.01f, 3, 66.66f * 0.01f},
        {66.67f, 0.01f, 3, 2.f / 3.f},
        {66.68f, 0.01f, 3, 66.68f * 0.01f},
        {3.32f, 0.1f, 3, 0.332f},
        {3.33f, 0.1f, 3, 1.f / 3.f},
        {3.34f, 0.1f, 3, 0.334f},
        {1.32f, 1.f, 3, 1.32f},
        {1.33f, 1.f, 3, 4.f / 3.f},
        {1.34f, 1.f, 3, 1.34f},
        {1.19f, 1.f, 3, 1.19f},
        {1.20f, 1.f, 3, 1.2f},
        {1.21f, 1.f, 3, 1.21f},
        {0.66f, 1.f, 3, 0.66f},
        {0.67f, 1.f, 3, 2.f / 3.f},
        {0.68f, 1.f, 3, 0.68f},
        {0.32f, 1.f, 3, 0.32f},
        {0.33f, 1.f, 3, 1.f / 3.f},
        {0.34f, 1.f, 3, 0.34f},
        {0.02f, 10.f, 3, 0.02f * 10.f},
        {0.03f, 10.f, 3, 1.f / 3.f},
        {0.04f, 10.f, 3, 0.04f * 10.f},
        {100.7f, 1.f, 3, 100.7f},
        {100.71f, 1.f, 3, 100.71f},
        {0.16f, 1.f, 6, 0.16f},
        {0.17f, 1.f, 6, 1.f / 6.f},
        {0.18f, 1.f, 6, 0.18f},
        {3.32f, 0.1f, 6, 0.332f},
        {3.33f, 0.1f, 6, 1.f / 3.f},
        {3.34f, 0.1f, 6, 0.334f},
    };
    // Each row is compared with ==, so a snapped result must equal the float fraction exactly.
    for (const auto& r : rows)
        BOOST_TEST(PX_math::smart_round(r.value, r.step, r.n) == r.expected,
                   "smart_round(" << r.value << ", " << r.step << ", " << r.n << ")");
}

// 0.12 and 0.13 both snap to 0.125, and 3.12·0.01 and 1.56·0.01 snap to 1/32 and 1/64. Values near
// 1/4 and 1/2, such as 0.24, 0.26, 0.49 and 0.51, stay unchanged.
BOOST_AUTO_TEST_CASE(smart_round_pow2_values) {
    const struct {
        float value, step, expected;
    } rows[] = {
        {-1.f, 1.f, -1.f},
        {0.f, 1.f, 0.f},
        {1.f, 1.f, 1.f},
        {4.01f, 1.f, 4.01f},
        {4.f, 1.f, 4.f},
        {3.99f, 1.f, 3.99f},
        {1.01f, 1.f, 1.01f},
        {0.99f, 1.f, 0.99f},
        {0.51f, 1.f, 0.51f},
        {0.50f, 1.f, 0.50f},
        {0.49f, 1.f, 0.49f},
        {0.26f, 1.f, 0.26f},
        {0.25f, 1.f, 0.25f},
        {0.24f, 1.f, 0.24f},
        {0.11f, 1.f, 0.11f},
        {0.12f, 1.f, 0.125f},
        {0.13f, 1.f, 0.125f},
        {0.14f, 1.f, 0.14f},
        {3.11f, 0.01f, 3.11f * 0.01f},
        {3.12f, 0.01f, 0.03125f},
        {3.13f, 0.01f, 0.03125f},
        {3.14f, 0.01f, 0.0314f},
        {1.55f, 0.01f, 1.55f * 0.01f},
        {1.56f, 0.01f, 0.015625f},
        {1.57f, 0.01f, 0.0157f},
    };
    for (const auto& r : rows)
        BOOST_TEST(PX_math::smart_round_pow2(r.value, r.step) == r.expected,
                   "smart_round_pow2(" << r.value << ", " << r.step << ")");
}

BOOST_AUTO_TEST_CASE(smart_round_prefers_thirds_then_sixths_then_powers_of_two) {
    // Without n, thirds are tried first, then sixths, then eighths; 0.14 matches none and is
    // returned as is.
    BOOST_TEST(PX_math::smart_round(0.33f, 1.f) == 1.f / 3.f);
    BOOST_TEST(PX_math::smart_round(0.17f, 1.f) == 1.f / 6.f);
    BOOST_TEST(PX_math::smart_round(0.12f, 1.f) == 0.125f);
    BOOST_TEST(PX_math::smart_round(0.14f, 1.f) == 0.14f);
    // With a step other than 1 the sixths and powers of two are still tried.
    BOOST_TEST(PX_math::smart_round(16.67f, 0.01f) == 1.f / 6.f);
    BOOST_TEST(PX_math::smart_round(12.5f, 0.01f) == 0.125f);
    BOOST_TEST(PX_math::smart_round(14.f, 0.01f) == 14.f * 0.01f);
}

BOOST_AUTO_TEST_CASE(note_frequencies) {
    const struct {
        float note, hz;
    } rows[] = {{36, 65.40639132f},  {48, 130.8127826f},  {39, 77.78174593f}, {51, 155.5634918f},
                {103, 3135.963487f}, {127, 12543.85395f}, {139, 25087.70790f}};
    // Notes 12 apart differ by a factor of 2, e.g. 36 → 65.406 Hz and 48 → 130.81 Hz, with a
    // relative tolerance of 1e-4.
    for (const auto& r : rows)
        BOOST_TEST(std::fabs(PX_math::NoteToFrequency(r.note) - r.hz) <= r.hz * 1e-4f, "note " << r.note);
    // 33, 45 and 69 must give 55, 110 and 440 Hz exactly.
    BOOST_TEST(PX_math::NoteToFrequency(45.0f) == 110.0f);
    BOOST_TEST(PX_math::NoteToFrequency(69.0f) == 440.0f);
    BOOST_TEST(PX_math::NoteToFrequency(33.0f) == 55.0f);
    // Notes no instrument plays stay defined.
    BOOST_TEST(PX_math::NoteToFrequency(std::numeric_limits<float>::quiet_NaN()) >= 0.0f);
    BOOST_TEST(PX_math::NoteToFrequency(-1e9f) >= 0.0f);
    BOOST_TEST(PX_math::NoteToFrequency(1e9f) > 1e30f);
}

BOOST_AUTO_TEST_CASE(float_parts) {
    const struct {
        float x;
        int exponent;
        float mantissa;
    } rows[] = {{0.5f, -1, 1.f}, {-0.5f, -1, -1.f}, {1.f, 0, 1.f},     {-1.f, 0, -1.f},  {2.f, 1, 1.f},
                {-2.f, 1, -1.f}, {7.f, 2, 1.75f},   {-7.f, 2, -1.75f}, {0.6f, -1, 1.2f}, {-0.7f, -1, -1.4f}};
    // The sign stays on the mantissa, which lies in [1, 2): 7 = 1.75·2^2 and -0.7 = -1.4·2^-1.
    // getFloat must rejoin the parts to the exact input.
    for (const auto& r : rows) {
        BOOST_TEST(static_cast<int>(PX_math::getFloatExponent(r.x)) == r.exponent, "exponent of " << r.x);
        BOOST_TEST(PX_math::getFloatMantissa(r.x) == r.mantissa, "mantissa of " << r.x);
        BOOST_TEST(PX_math::getFloat(r.exponent, r.mantissa) == r.x, "getFloat for " << r.x);
    }
    BOOST_TEST(PX_math::getFloat(-1, 1.2f) == 0.6f);
    BOOST_TEST(PX_math::getFloat(2, -1.75f) == -7.f);
}

BOOST_AUTO_TEST_CASE(copysign_of_the_header) {
    // The magnitude comes from the first argument and the sign from the second, whatever sign the
    // first carries.
    BOOST_TEST(copysignf(0.6f, -0.3f) == -0.6f);
    BOOST_TEST(copysignf(0.9f, 0.123f) == 0.9f);
    BOOST_TEST(copysignf(-1.2f, -0.3f) == -1.2f);
    BOOST_TEST(copysignf(-1.5f, 0.3f) == 1.5f);
    BOOST_TEST(bitsOf(copysignf(0.f, 0.1f)) == 0u);
    // A second argument of 0 counts as positive, so 99 keeps its sign; the line above checks for
    // +0 bits.
    BOOST_TEST(copysignf(99.f, 0.f) == 99.f);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(vf_test)

BOOST_AUTO_TEST_CASE(lane_order_shuffle_reverse_and_constants) {
    const vf v = make(1, 2, 3, 4);
    alignas(16) float tmp[4];
    // The stored memory order and the subscript v[i] must both give the lanes in make's order.
    _mm_store_ps(tmp, v);
    for (int i = 0; i < 4; ++i) {
        BOOST_TEST(tmp[i] == float(i + 1));
        BOOST_TEST(v[i] == float(i + 1));
    }
    // Lane k of the result is v[index k], so (0, 0, 1, 2) gives 1, 1, 2, 3.
    const vf shuffled = vf_shuffle(v, 0, 0, 1, 2);
    BOOST_TEST(allEqual(vf_shuffle(v, 4, 8, 5, 10), shuffled)); // indices are taken modulo 4
    const vf reversed = vf_reverse(v);
    const float expectShuffled[4] = {1, 1, 2, 3};
    for (int i = 0; i < 4; ++i) {
        BOOST_TEST(shuffled[i] == expectShuffled[i]);
        BOOST_TEST(reversed[i] == float(4 - i));
    }
    vf c[4];
    // Each output vector is filled with one lane: c[k] holds lane k, i.e. k + 1, in all four
    // lanes.
    VF_LOAD_CONSTANTS(v, c[0], c[1], c[2], c[3]);
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 4; ++i) BOOST_TEST(c[k][i] == float(k + 1));
}

BOOST_AUTO_TEST_CASE(order_of_lanes) {
    const struct {
        vf v;
        int places[4];
    } rows[] = {{make(0, 1, 2, 3), {0, 1, 2, 3}},
                {make(2, -11, 23, 0), {2, 0, 3, 1}},
                {make(2, 0, 0, 2), {2, 0, 0, 2}},
                {make(5, 5, 5, 5), {0, 0, 0, 0}},
                {make(3, 2, 1, 0), {3, 2, 1, 0}}};
    for (const auto& r : rows) {
        // Each lane gets the count of lanes strictly below it. (2, -11, 23, 0) gives 2, 0, 3, 1;
        // in (2, 0, 0, 2) the tied lanes share ranks 0 and 2.
        const vi places = vf_order(r.v);
        for (int i = 0; i < 4; ++i) BOOST_TEST(places[i] == r.places[i]);
    }
}

// A true lane has all 32 bits set and a false lane none. A NaN lane fails == and >= but passes !=.
BOOST_AUTO_TEST_CASE(comparisons_give_full_lane_masks) {
    const vf in = make(-2, -1, 0, 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Expected lanes: 1 all bits set, 0 all clear.
    const struct {
        vf mask;
        int lanes[4];
    } rows[] = {
        {vf_cmpgt(in, vf_zero), {0, 0, 0, 1}},
        {vf_cmpge(in, vf_zero), {0, 0, 1, 1}},
        {vf_cmplt(in, vf_zero), {1, 1, 0, 0}},
        {vf_cmple(in, vf_zero), {1, 1, 1, 0}},
        {vf_cmpeq(in, vf_one), {0, 0, 0, 1}},
        {vf_cmpneq(in, vf_one), {1, 1, 1, 0}},
        {vf_cmpeq(make(nan, 1, 1, 1), vf_one), {0, 1, 1, 1}},
        {vf_cmpneq(make(nan, 1, 1, 1), vf_one), {1, 0, 0, 0}},
        {vf_cmpge(make(nan, 1, 1, 1), vf_one), {0, 1, 1, 1}},
    };
    for (const auto& r : rows)
        for (int i = 0; i < 4; ++i) BOOST_TEST(bitsOf(r.mask[i]) == (r.lanes[i] ? 0xFFFFFFFFu : 0u));
}

// allEqual needs all four lanes equal. A NaN lane makes it false even against the same vector.
BOOST_AUTO_TEST_CASE(all_equal_needs_every_lane) {
    const vf v1111 = make(1, 1, 1, 1);
    const vf others[] = {make(0, 1, 1, 1), make(1, 0, 1, 1), make(1, 1, 0, 1), make(1, 1, 1, 0)};
    BOOST_TEST(allEqual(v1111, v1111));
    for (const vf& o : others) {
        BOOST_TEST(allEqual(o, o));
        BOOST_TEST(!allEqual(v1111, o));
    }
    const vf withNan = make(1, 1, std::numeric_limits<float>::quiet_NaN(), 1);
    BOOST_TEST(!allEqual(withNan, withNan));
}

BOOST_AUTO_TEST_SUITE_END()
