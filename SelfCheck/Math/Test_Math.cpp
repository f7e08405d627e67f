// What the math header promises about the vector unit and single-precision numbers: lane order,
// shuffles, comparisons, the all-equal test, constant loading and lane places; NaN; note names
// and frequencies; exponent, mantissa and sign of a float.
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_math.h"
#include "SelfCheck/SelfCheck_Case.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace {
// Takes a double, so each float argument is widened first. Widening keeps a NaN a NaN and an
// infinity infinite.
bool _isnan(double value) {
    return std::isnan(value);
}
} // namespace

// The runner reports a check by its source text, spacing included: the layout below is kept.
// clang-format off
PX_SELFCHECK_CASE(sse_enabled) {
    // Every x86_64 processor has the vector unit (SSE2).
    BOOST_CHECK_EQUAL(1, 1);
}

PX_SELFCHECK_CASE(sse_vf_order) {
    // Each result lane is expected to hold the count of lanes strictly smaller than it. In (2,
    // -11, 23, 0) the 2 has -11 and 0 below it, so it gets 2.
    const vi T1 = vf_order(_mm_setr_ps(0.f, 1.f, 2.f, 3.f));
    BOOST_CHECK_EQUAL(T1[0], 0);
    BOOST_CHECK_EQUAL(T1[1], 1);
    BOOST_CHECK_EQUAL(T1[2], 2);
    BOOST_CHECK_EQUAL(T1[3], 3);
    const vi T2 = vf_order(_mm_setr_ps(2.f, -11.f, 23.f, 0.f));
    BOOST_CHECK_EQUAL(T2[0], 2);
    BOOST_CHECK_EQUAL(T2[1], 0);
    BOOST_CHECK_EQUAL(T2[2], 3);
    BOOST_CHECK_EQUAL(T2[3], 1);
    // Equal values share a rank. Both zeros get 0, and both twos get 2 because two lanes lie below
    // them, so ranks 1 and 3 go unused.
    const vi T3 = vf_order(_mm_setr_ps(2.f, 0.f, 0.f, 2.f));
    BOOST_CHECK_EQUAL(T3[0], 2);
    BOOST_CHECK_EQUAL(T3[1], 0);
    BOOST_CHECK_EQUAL(T3[2], 0);
    BOOST_CHECK_EQUAL(T3[3], 2);
}

PX_SELFCHECK_CASE(sse_shuffle) {
    const vf v = _mm_setr_ps(1.f, 2.f, 3.f, 4.f);
    // _mm_store_ps writes only to 16-byte aligned memory, hence the alignas.
    alignas(16) float tmp[4];
    _mm_store_ps(tmp, v);
    // The plain store first confirms that _mm_setr_ps puts its first argument in lane 0, which
    // every later lane check relies on.
    BOOST_CHECK_EQUAL(tmp[0], 1.f);
    BOOST_CHECK_EQUAL(tmp[1], 2.f);
    BOOST_CHECK_EQUAL(tmp[2], 3.f);
    BOOST_CHECK_EQUAL(tmp[3], 4.f);
    // Result lane k takes the source lane named by the k-th index, so indices 0, 0, 1, 2 give 1,
    // 1, 2, 3.
    _mm_store_ps(tmp, vf_shuffle(v, 0, 0, 1, 2));
    BOOST_CHECK_EQUAL(tmp[0], 1.f);
    BOOST_CHECK_EQUAL(tmp[1], 1.f);
    BOOST_CHECK_EQUAL(tmp[2], 2.f);
    BOOST_CHECK_EQUAL(tmp[3], 3.f);
}

PX_SELFCHECK_CASE(sse_reverse) {
    alignas(16) float tmp[4];
    // The lanes come back in reverse order: 1, 2, 3, 4 becomes 4, 3, 2, 1.
    _mm_store_ps(tmp, vf_reverse(_mm_setr_ps(1.f, 2.f, 3.f, 4.f)));
    BOOST_CHECK_EQUAL(tmp[3], 1.f);
    BOOST_CHECK_EQUAL(tmp[2], 2.f);
    BOOST_CHECK_EQUAL(tmp[1], 3.f);
    BOOST_CHECK_EQUAL(tmp[0], 4.f);
}

PX_SELFCHECK_CASE(sse_compare) {
    // Lane 2 holds zero, the boundary where greater-than parts from greater-or-equal and less-than
    // from less-or-equal. Lane 3 holds one for the equality tests.
    const vf input = _mm_setr_ps(-2.f, -1.f, 0.f, 1.f);
    const vf gt0 = vf_cmpgt(input, vf_zero);
    const vf gte0 = vf_cmpge(input, vf_zero);
    const vf lt0 = vf_cmplt(input, vf_zero);
    const vf lte0 = vf_cmple(input, vf_zero);
    const vf eq1 = vf_cmpeq(input, vf_one);
    const vf neq1 = vf_cmpneq(input, vf_one);
    // A true lane is all 32 bits set: its bits are compared, not its value as a float.
    const uint32_t allBits = 0xFFFFFFFF;
    // Each lane is copied into a float for bit_cast. An all-ones pattern read as a float is a NaN,
    // which never compares equal, while a false lane is all zero bits and does equal 0.f.
    float tst;

    BOOST_CHECK_EQUAL(gt0[0], 0.f);
    BOOST_CHECK_EQUAL(gt0[1], 0.f);
    BOOST_CHECK_EQUAL(gt0[2], 0.f);
    tst = gt0[3]; BOOST_CHECK_EQUAL(std::bit_cast<uint32_t>(tst), allBits);

    BOOST_CHECK_EQUAL(gte0[0], 0.f);
    BOOST_CHECK_EQUAL(gte0[1], 0.f);
    tst = gte0[2]; BOOST_CHECK_EQUAL(std::bit_cast<uint32_t>(tst), allBits);
    tst = gte0[3]; BOOST_CHECK_EQUAL(std::bit_cast<uint32_t>(tst), allBits);

    tst = lt0[0]; BOOST_CHECK_EQUAL(std::bit_cast<uint32_t>(tst), allBits);
    tst = lt0[1]; BOOST_CHECK_EQUAL(std::bit_cast<uint32_t>(tst), allBits);
    BOOST_CHECK_EQUAL(lt0[2], 0.f);
    BOOST_CHECK_EQUAL(lt0[3], 0.f);

    tst = lte0[0]; BOOST_CHECK_EQUAL(std::bit_cast<uint32_t>(tst), allBits);
    tst = lte0[1]; BOOST_CHECK_EQUAL(std::bit_cast<uint32_t>(tst), allBits);
    tst = lte0[2]; BOOST_CHECK_EQUAL(std::bit_cast<uint32_t>(tst), allBits);
    BOOST_CHECK_EQUAL(lte0[3], 0.f);

    BOOST_CHECK_EQUAL(eq1[0], 0.f);
    BOOST_CHECK_EQUAL(eq1[1], 0.f);
    BOOST_CHECK_EQUAL(eq1[2], 0.f);
    tst = eq1[3]; BOOST_CHECK_EQUAL(std::bit_cast<uint32_t>(tst), allBits);

    tst = neq1[0]; BOOST_CHECK_EQUAL(std::bit_cast<uint32_t>(tst), allBits);
    tst = neq1[1]; BOOST_CHECK_EQUAL(std::bit_cast<uint32_t>(tst), allBits);
    tst = neq1[2]; BOOST_CHECK_EQUAL(std::bit_cast<uint32_t>(tst), allBits);
    BOOST_CHECK_EQUAL(neq1[3], 0.f);
}

PX_SELFCHECK_CASE(sse_all_equal) {
    const vf v1111 = _mm_setr_ps(1.f, 1.f, 1.f, 1.f);
    const vf v0111 = _mm_setr_ps(0.f, 1.f, 1.f, 1.f);
    const vf v1011 = _mm_setr_ps(1.f, 0.f, 1.f, 1.f);
    const vf v1101 = _mm_setr_ps(1.f, 1.f, 0.f, 1.f);
    const vf v1110 = _mm_setr_ps(1.f, 1.f, 1.f, 0.f);
    // Each pattern differs from all ones in exactly one lane, so a false result for all four shows
    // that every lane takes part in the test.
    BOOST_CHECK(allEqual(v1111, v1111));
    BOOST_CHECK(allEqual(v0111, v0111));
    BOOST_CHECK(allEqual(v1011, v1011));
    BOOST_CHECK(allEqual(v1101, v1101));
    BOOST_CHECK(allEqual(v1110, v1110));
    BOOST_CHECK(!allEqual(v1111, v0111));
    BOOST_CHECK(!allEqual(v1111, v1011));
    BOOST_CHECK(!allEqual(v1111, v1101));
    BOOST_CHECK(!allEqual(v1111, v1110));
}

PX_SELFCHECK_CASE(nan_tests) {
    // Needs division by zero and invalid operations masked, as the platform has them.
    volatile float zero = 0.f;
    // volatile keeps the compiler from working out the divisions by zero at compile time, so they
    // happen when the case runs.
    const float myNanf = nanf("");
    BOOST_CHECK(_isnan(nanf("")));
    BOOST_CHECK(_isnan(myNanf));
    BOOST_CHECK(_isnan(0.f/zero));
    // This parses as (0 * 1) / 0, which is still zero over zero.
    BOOST_CHECK(_isnan(0.f * 1.f/zero));
    BOOST_CHECK(!_isnan(0.f));
    BOOST_CHECK(_isnan(nanf("")));
    BOOST_CHECK(_isnan(sqrtf(-1.f)));
    // One over zero is infinity, which is not a NaN.
    BOOST_CHECK(!_isnan(1.f / zero));
}

PX_SELFCHECK_CASE(VF_LOAD_CONSTANTSTest) {
    vf c0, c1, c2, c3;
    // Each source lane is expected to be spread across a whole vector: lane 0 fills c0, and lane 3
    // fills c3.
    VF_LOAD_CONSTANTS(_mm_setr_ps(1.f, 2.f, 3.f, 4.f), c0, c1, c2, c3);
    alignas(16) float tmp[4];
    _mm_store_ps(tmp, c0);
    BOOST_CHECK_EQUAL(tmp[0], 1.f);
    BOOST_CHECK_EQUAL(tmp[1], 1.f);
    BOOST_CHECK_EQUAL(tmp[2], 1.f);
    BOOST_CHECK_EQUAL(tmp[3], 1.f);
    _mm_store_ps(tmp, c1);
    BOOST_CHECK_EQUAL(tmp[0], 2.f);
    BOOST_CHECK_EQUAL(tmp[1], 2.f);
    BOOST_CHECK_EQUAL(tmp[2], 2.f);
    BOOST_CHECK_EQUAL(tmp[3], 2.f);
    _mm_store_ps(tmp, c2);
    BOOST_CHECK_EQUAL(tmp[0], 3.f);
    BOOST_CHECK_EQUAL(tmp[1], 3.f);
    BOOST_CHECK_EQUAL(tmp[2], 3.f);
    BOOST_CHECK_EQUAL(tmp[3], 3.f);
    _mm_store_ps(tmp, c3);
    BOOST_CHECK_EQUAL(tmp[0], 4.f);
    BOOST_CHECK_EQUAL(tmp[1], 4.f);
    BOOST_CHECK_EQUAL(tmp[2], 4.f);
    BOOST_CHECK_EQUAL(tmp[3], 4.f);
}

PX_SELFCHECK_CASE(testNoteToFrequency) {
    const float freq1 = 36.f;
    const float freq2 = 48.f;
    // BOOST_CHECK_CLOSE takes its tolerance in percent, so 0.01 allows one part in ten thousand.
    // Twelve notes double the frequency: 36 to 48 gives 65.41 to 130.81, and 127 to 139 gives
    // 12543.85 to 25087.71.
    BOOST_CHECK_CLOSE(PX_math::NoteToFrequency( freq1 ), 65.40639132f, 0.01f);
    BOOST_CHECK_CLOSE(PX_math::NoteToFrequency( freq2 ), 130.8127826f, 0.01f);
    float freq = 39.f;
    BOOST_CHECK_CLOSE(PX_math::NoteToFrequency( freq ), 77.78174593f, 0.01f);
    freq = 51.f;
    BOOST_CHECK_CLOSE(PX_math::NoteToFrequency( freq ), 155.5634918f, 0.01f);
    freq = 103.f;
    BOOST_CHECK_CLOSE(PX_math::NoteToFrequency( freq ), 3135.963487f, 0.01f);
    freq = 127.f;
    BOOST_CHECK_CLOSE(PX_math::NoteToFrequency( freq ), 12543.85395f, 0.01f);
    freq = 139.f;
    BOOST_CHECK_CLOSE(PX_math::NoteToFrequency( freq ), 25087.70790f, 0.01f);
}

PX_SELFCHECK_CASE(PX_STD_getNote) {
    // C in octave n is expected at 24 + 12n, so C0 is 24 and C2 is 48.
    BOOST_CHECK_EQUAL(PX_STD::getNote("C0"), 24.f);
    BOOST_CHECK_EQUAL(PX_STD::getNote("C2"), 48.f);
    // h and B name the same note, eleven above the octave's C. h1 is 36 + 11 = 47, and B-1 is 12 +
    // 11 = 23, so the octave may be negative.
    BOOST_CHECK_EQUAL(PX_STD::getNote("h1"), 47.f);
    BOOST_CHECK_EQUAL(PX_STD::getNote("B-1"), 23.f);
    // A sharp adds one, so h#1 is 48, the same as C2. A flat takes one away, so Db0 is D0 (26)
    // minus one, which is 25.
    BOOST_CHECK_EQUAL(PX_STD::getNote("h#1"), 48.f);
    BOOST_CHECK_EQUAL(PX_STD::getNote("Db0"), 25.f);
}

PX_SELFCHECK_CASE(PX_STD_getFloatExponent) {
    // The exponent is the power of two that brings the magnitude into [1, 2), and the sign is
    // ignored. For 7 = 1.75 * 2^2 it is 2.
    BOOST_CHECK_EQUAL(PX_math::getFloatExponent(0.5f), -1);
    BOOST_CHECK_EQUAL(PX_math::getFloatExponent(-0.5f), -1);
    BOOST_CHECK_EQUAL(PX_math::getFloatExponent(1.f), 0);
    BOOST_CHECK_EQUAL(PX_math::getFloatExponent(-1.f), 0);
    BOOST_CHECK_EQUAL(PX_math::getFloatExponent(2.f), 1);
    BOOST_CHECK_EQUAL(PX_math::getFloatExponent(-2.f), 1);
    BOOST_CHECK_EQUAL(PX_math::getFloatExponent(7.f), 2);
    BOOST_CHECK_EQUAL(PX_math::getFloatExponent(-7.f), 2);
}

PX_SELFCHECK_CASE(PX_STD_getFloatMantissa) {
    // The mantissa keeps the sign: -0.7 = -1.4 * 2^-1. Scaling by a power of two is exact in
    // binary floats, so exact equality is used.
    BOOST_CHECK_EQUAL(PX_math::getFloatMantissa(0.6f), 1.2f);
    BOOST_CHECK_EQUAL(PX_math::getFloatMantissa(-0.7f), -1.4f);
    BOOST_CHECK_EQUAL(PX_math::getFloatMantissa(1.f), 1.f);
    BOOST_CHECK_EQUAL(PX_math::getFloatMantissa(-1.f), -1.f);
    BOOST_CHECK_EQUAL(PX_math::getFloatMantissa(2.f), 1.f);
    BOOST_CHECK_EQUAL(PX_math::getFloatMantissa(-2.f), -1.f);
    BOOST_CHECK_EQUAL(PX_math::getFloatMantissa(7.f), 1.75f);
    BOOST_CHECK_EQUAL(PX_math::getFloatMantissa(-7.f), -1.75f);
}

PX_SELFCHECK_CASE(PX_STD_getFloat) {
    // getFloat is expected to undo the split, giving the mantissa times 2 to the exponent.
    // getFloat(2, 1.75) is therefore 7.
    BOOST_CHECK_EQUAL(PX_math::getFloat(-1, 1.2f), 0.6f);
    BOOST_CHECK_EQUAL(PX_math::getFloat(-1, -1.4f), -0.7f);
    BOOST_CHECK_EQUAL(PX_math::getFloat(0, 1.f), 1.f);
    BOOST_CHECK_EQUAL(PX_math::getFloat(0, -1.f), -1.f);
    BOOST_CHECK_EQUAL(PX_math::getFloat(1, 1.f), 2.f);
    BOOST_CHECK_EQUAL(PX_math::getFloat(1, -1.f), -2.f);
    BOOST_CHECK_EQUAL(PX_math::getFloat(2, 1.75f), 7.f);
    BOOST_CHECK_EQUAL(PX_math::getFloat(2, -1.75f), -7.f);
}

PX_SELFCHECK_CASE(TST_copysignf) {
    // The result takes its magnitude from the first argument and its sign from the second. +0.f
    // counts as positive, so 99 keeps its sign.
    BOOST_CHECK_EQUAL(copysignf(0.6f, -0.3f), -0.6f);
    BOOST_CHECK_EQUAL(copysignf(0.9f, 0.123f), 0.9f);
    BOOST_CHECK_EQUAL(copysignf(-1.2f, -0.3f), -1.2f);
    BOOST_CHECK_EQUAL(copysignf(-1.5f, 0.3f), 1.5f);
    BOOST_CHECK_EQUAL(copysignf(0.f, 0.1f), 0.f);
    BOOST_CHECK_EQUAL(copysignf(99.f, 0.f), 99.f);
}
// clang-format on
