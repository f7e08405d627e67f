// PX_math: the framework's math header. A fast base-2 logarithm and decibels built on it, seven
// analysis windows with a self-check that runs when the program loads, flushing of denormal and
// non-finite floats, smart rounding of displayed values, note frequencies, float bit helpers, and
// the 4-lane SSE vector type `vf` with its constant vectors and lane operations.
// Stateless: every function is any thread, realtime-safe, except the window checks (they may log).
// Levels are linear amplitudes, decibels are dB, window positions run from 0 to 1.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <emmintrin.h>

//--- vector types ---------------------------------------------------------------------------
// Four single-precision lanes, lane 0 first in memory; `v[i]` reads lane i. A lane holding a
// comparison result is all bits set (true) or all clear (false, reads as +0.0).
using vf = __m128;
// Four 32-bit integer lanes, lane 0 first in memory; `v[i]` reads lane i.
typedef int32_t vi __attribute__((vector_size(16)));

static_assert(sizeof(vf) == 16 && alignof(vf) == 16, "vf is one 16-byte aligned SSE register");
static_assert(sizeof(vi) == 16 && alignof(vi) == 16, "vi is one 16-byte aligned SSE register");

//--- constants ------------------------------------------------------------------------------
// One program-wide copy of each (inline constexpr): the values need no code at load and every
// source file that includes this header sees the same object, 16-byte aligned by its type.

// Coefficients of the fast power of two on [0, 1): 2^f ~ ((c3 f + c2) f + c1) f + 1.
inline constexpr float kPow2C1 = 0.696065664f;
inline constexpr float kPow2C2 = 0.224494338f;
inline constexpr float kPow2C3 = 0.079440236f;

inline constexpr vf vf_zero = {0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr vf vf_half = {0.5f, 0.5f, 0.5f, 0.5f};
inline constexpr vf vf_one = {1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr vf vf_two = {2.0f, 2.0f, 2.0f, 2.0f};
inline constexpr vf vf_four = {4.0f, 4.0f, 4.0f, 4.0f};
// 1.5 * 2^23: adding and then subtracting it rounds a float to the nearest whole number.
inline constexpr vf vf_round = {12582912.0f, 12582912.0f, 12582912.0f, 12582912.0f};
inline constexpr vf vf_clip = {3.2825f, -3.2825f, 27.0f, 9.0f};
// The rounding constant followed by the power-of-two polynomial's coefficients.
inline constexpr vf vf_pow2 = {12582912.0f, kPow2C1, kPow2C2, kPow2C3};
inline constexpr vi vi_roundBits = {0x4B400000, 0x4B400000, 0x4B400000, 0x4B400000};
// 2 / ln 2 rounded to float (the tests recompute it with the C runtime's logarithm).
inline constexpr float kTwoOverLn2 = 2.885390043f;
inline constexpr vf vf_log = {kTwoOverLn2, kTwoOverLn2, 1.0f, 2.0f};
// 1 / fastLog2(2.7182817f) with the logarithm evaluated in float arithmetic (two units in the
// last place above the extended-precision quotient): times PX_math::fastLog2 it gives a natural
// logarithm with the fast logarithm's error.
inline constexpr float kFastLnFactor = std::bit_cast<float>(0x3F324A54u);
// 1 / ln 2 rounded to float.
inline constexpr float kInvLn2 = 1.442695022f;

//--- lane operations ------------------------------------------------------------------------
// Result lane k is source lane i_k; indices are taken modulo 4.
// Written with SSE loads and stores, which every compiler of the platform has (the vector
// shuffle built-ins differ between compilers); constant indices fold into one shuffle.
inline vf vf_shuffle(vf v, int i0, int i1, int i2, int i3) {
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v);
    return _mm_setr_ps(lanes[i0 & 3], lanes[i1 & 3], lanes[i2 & 3], lanes[i3 & 3]);
}

inline vf vf_reverse(vf v) {
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3));
}

// Lane masks of the lane-wise relations. All but not-equal are ordered (false for a NaN lane);
// not-equal is true for a NaN lane.
inline vf vf_cmpgt(vf a, vf b) {
    return _mm_cmpgt_ps(a, b);
}
inline vf vf_cmpge(vf a, vf b) {
    return _mm_cmpge_ps(a, b);
}
inline vf vf_cmplt(vf a, vf b) {
    return _mm_cmplt_ps(a, b);
}
inline vf vf_cmple(vf a, vf b) {
    return _mm_cmple_ps(a, b);
}
inline vf vf_cmpeq(vf a, vf b) {
    return _mm_cmpeq_ps(a, b);
}
inline vf vf_cmpneq(vf a, vf b) {
    return _mm_cmpneq_ps(a, b);
}

// True when all four lanes compare equal (a NaN lane makes it false).
inline bool allEqual(vf a, vf b) {
    return _mm_movemask_ps(_mm_cmpeq_ps(a, b)) == 0xF;
}

// Each lane's place in ascending order: the number of other lanes strictly smaller, so equal
// lanes share the lower place. Counts over the three rotations of the vector.
inline vi vf_order(vf v) {
    const vf r1 = _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 3, 2, 1));
    const vf r2 = _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2));
    const vf r3 = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 1, 0, 3));
    vf places = _mm_and_ps(_mm_cmplt_ps(r1, v), vf_one);
    places = _mm_add_ps(places, _mm_and_ps(_mm_cmplt_ps(r2, v), vf_one));
    places = _mm_add_ps(places, _mm_and_ps(_mm_cmplt_ps(r3, v), vf_one));
    return reinterpret_cast<vi>(_mm_cvtps_epi32(places));
}

// Spreads the four lanes of `constants` over four vectors: c_k holds lane k in every lane.
inline void VF_LOAD_CONSTANTS(vf constants, vf& c0, vf& c1, vf& c2, vf& c3) {
    c0 = _mm_shuffle_ps(constants, constants, _MM_SHUFFLE(0, 0, 0, 0));
    c1 = _mm_shuffle_ps(constants, constants, _MM_SHUFFLE(1, 1, 1, 1));
    c2 = _mm_shuffle_ps(constants, constants, _MM_SHUFFLE(2, 2, 2, 2));
    c3 = _mm_shuffle_ps(constants, constants, _MM_SHUFFLE(3, 3, 3, 3));
}

// copysignf comes from the C library (<cmath>): it computes the same as the bit form
// ((x ^ y) & 0x7FFFFFFF) ^ y, so the header does not define its own (it would clash with it).

//--- PX_math --------------------------------------------------------------------------------
class PX_math {
public:
    PX_math() = delete;

    using WindowFunction = double (*)(double x);

    // Approximate base-2 logarithm, exact at powers of two within 1e-7; 0 for x <= 0.
    static float fastLog2(float x);
    // Decibels of a linear level by the fast logarithm in float arithmetic; -120 below 0.00001.
    static float levelToDecibel(float x);

    // Window values at the relative position x (0 to 1), 1.0 at the centre x = 0.5.
    static double window_hann(double x);
    static double window_hamming(double x);
    static double window_blackman(double x);
    static double window_nuttall(double x);
    static double window_blackmann_nuttall(double x);
    static double window_blackmann_harris(double x);
    static double window_flatTop(double x);

    // True when the window (null: window_hann) is 1 at its centre and symmetric; logs what is
    // wrong otherwise. any thread, may log.
    static bool checkWindow(WindowFunction window);
    // Checks the seven windows in the order above; the first that fails logs its ALERT line and
    // ends the check. any thread, may log.
    static bool checkWindows();
    // The result of the check that runs once while the program loads (see the end of this file).
    static bool windowsChecked();

    // Sets every float whose exponent field is 0 (zeros, denormals) or 255 (infinities, NaN) to
    // +0.0. audio thread, realtime-safe.
    static void flushDenormals(float* samples, const int& count);
    // The same lane by lane over 16-byte aligned vectors. audio thread, realtime-safe.
    static void flushDenormals4(vf* vectors, int count);

    // Passes a format and one value to the debug log. any thread, may log.
    static void logValue(const char* format, double value);

    // Snaps value * step onto a multiple of 1/n lying within 0.0051 of the value (in the
    // value's own units), the one at or below first; otherwise returns value * step.
    static float smart_round(float value, float step, int n);
    // Thirds, then sixths, then powers of two: the first that changes the result wins.
    static float smart_round(float value, float step);
    // Snaps value * step onto a power of two lying within 0.0051 of the value; a product above
    // 1 returns the value itself, unscaled; 0 gives 0.
    static float smart_round_pow2(float value, float step);

    // Equal-tempered frequency in Hz of a note number (45 is 110 Hz) by the fast power of two,
    // within 0.015 per cent. Notes whose octave lies beyond the float range saturate.
    static float NoteToFrequency(float note);

    // The unbiased exponent, exponent field - 127, whatever the sign (-127 for zeros and
    // denormals, -128 for infinities and NaN).
    static int8_t getFloatExponent(float x);
    // x with its exponent field set to that of 1.0: the same sign, magnitude in [1, 2).
    static float getFloatMantissa(float x);
    // The mantissa's bit pattern plus the exponent shifted into the exponent field.
    static float getFloat(int exponent, float mantissa);

    static constexpr vi allOnesMask = {-1, -1, -1, -1};

private:
    static constexpr float kThird = std::bit_cast<float>(0x3EAAAAABu);             // 0.33333334f
    static constexpr float kTwoThirds = std::bit_cast<float>(0x3F2AAAABu);         // 0.6666667f
    static constexpr float kMinLevel = std::bit_cast<float>(0x3727C5ACu);          // 0.00001f
    static constexpr float kDecibelsPerOctave = std::bit_cast<float>(0x40C13523u); // 6.0377364f
};

inline float PX_math::fastLog2(float x) {
    if (x <= 0.0f) return 0.0f;
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    const int e = static_cast<int>((bits >> 23) & 0xFFu) - 128;
    const long double m = std::bit_cast<float>((bits & 0x807FFFFFu) | 0x3F800000u);
    return static_cast<float>((e + m * (2.0L - m * kThird)) - kTwoThirds);
}

inline float PX_math::levelToDecibel(float x) {
    if (x < kMinLevel) return -120.0f;
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    const float e = static_cast<float>(static_cast<int>((bits >> 23) & 0xFFu) - 128);
    const float m = std::bit_cast<float>((bits & 0x807FFFFFu) | 0x3F800000u);
    return ((e + m * (2.0f - m * kThird)) - kTwoThirds) * kDecibelsPerOctave;
}

inline int8_t PX_math::getFloatExponent(float x) {
    return static_cast<int8_t>(static_cast<int>((std::bit_cast<uint32_t>(x) >> 23) & 0xFFu) - 127);
}

inline float PX_math::getFloatMantissa(float x) {
    return std::bit_cast<float>((std::bit_cast<uint32_t>(x) & ~0x7F800000u) + 0x3F800000u);
}

inline float PX_math::getFloat(int exponent, float mantissa) {
    return std::bit_cast<float>(std::bit_cast<uint32_t>(mantissa) + (static_cast<uint32_t>(exponent) << 23));
}

//--- load-time window check -----------------------------------------------------------------
// Every source file that includes this header asks for the window check's result while it is
// initialised. The reference keeps PX_math's object file in every program that uses the header
// (a static library's unreferenced object and its initialisers would be dropped), and the check
// itself runs once, at the first ask.
namespace {
[[maybe_unused]] const bool px_math_windowsCheckedAtLoad = PX_math::windowsChecked();
} // namespace
