// PX_math's smart rounding: thirds, sixths and powers of two, alone and in the two-argument form.
#include "PlexarFrame/runtime/PX_math.h"
#include "SelfCheck/SelfCheck_Case.h"

// The runner reports a check by its source text, spacing included: the layout below is kept.
// clang-format off
PX_SELFCHECK_CASE(px_math_smart_round_3) {
    // smart_round(v, s, 3) is expected to return v*s, or a nearby multiple of a third where a
    // check says so. Zero stays exactly 0.f, and 1 at scale 0.01 gives 0.01.
    BOOST_CHECK_EQUAL(PX_math::smart_round( 0.f, 0.01f, 3 ), 0.f);
    BOOST_CHECK_EQUAL(PX_math::smart_round( 1.f, 0.01f, 3 ), 0.01f);
    // The expected value is written as the same float product, 66.66f*0.01f, so exact equality can
    // be used for a value left alone. 0.6666 is not snapped, while 0.6667 on the next line becomes
    // 2/3.
    BOOST_CHECK_EQUAL(PX_math::smart_round( 66.66f, 0.01f, 3 ), 66.66f*0.01f);
    BOOST_CHECK_EQUAL(PX_math::smart_round( 66.67f, 0.01f, 3 ), 2.f/3.f);
    BOOST_CHECK_EQUAL(PX_math::smart_round( 66.68f, 0.01f, 3 ), 66.68f*0.01f);
    // At scale 0.1 only 3.33 snaps, to 1/3, and the neighbours 0.332 and 0.334 come back as
    // scaled.
    BOOST_CHECK_EQUAL(PX_math::smart_round( 3.32f, 0.1f, 3 ), 0.332f);
    BOOST_CHECK_EQUAL(PX_math::smart_round( 3.33f, 0.1f, 3 ), 1.f/3.f);
    BOOST_CHECK_EQUAL(PX_math::smart_round( 3.34f, 0.1f, 3 ), 0.334f);
    // At scale 1 the thirds 4/3, 2/3 and 1/3 come from 1.33, 0.67 and 0.33, and each neighbour one
    // hundredth away is left alone.
    BOOST_CHECK_EQUAL(PX_math::smart_round( 1.32f, 1.f, 3 ), 1.32f);
    BOOST_CHECK_EQUAL(PX_math::smart_round( 1.33f, 1.f, 3 ), 4.f/3.f);
    BOOST_CHECK_EQUAL(PX_math::smart_round( 1.34f, 1.f, 3 ), 1.34f);
    // 1.2 is no multiple of a third, so 1.19, 1.2 and 1.21 all pass unchanged.
    BOOST_CHECK_EQUAL(PX_math::smart_round( 1.19f, 1.f, 3 ), 1.19f);
    BOOST_CHECK_EQUAL(PX_math::smart_round( 1.20f, 1.f, 3 ), 1.2f);
    BOOST_CHECK_EQUAL(PX_math::smart_round( 1.21f, 1.f, 3 ), 1.21f);
    BOOST_CHECK_EQUAL(PX_math::smart_round( 0.66f, 1.f, 3 ), 0.66f);
    BOOST_CHECK_EQUAL(PX_math::smart_round( 0.67f, 1.f, 3 ), 2.f/3.f);
    BOOST_CHECK_EQUAL(PX_math::smart_round( 0.68f, 1.f, 3 ), 0.68f);
    BOOST_CHECK_EQUAL(PX_math::smart_round( 0.32f, 1.f, 3 ), 0.32f);
    BOOST_CHECK_EQUAL(PX_math::smart_round( 0.33f, 1.f, 3 ), 1.f/3.f);
    BOOST_CHECK_EQUAL(PX_math::smart_round( 0.34f, 1.f, 3 ), 0.34f);
    // At scale 10 the input 0.03 becomes 0.3 and snaps to 1/3, while 0.2 and 0.4 stay as the float
    // products.
    BOOST_CHECK_EQUAL(PX_math::smart_round( 0.02f, 10.f, 3 ), 0.02f*10.f);
    BOOST_CHECK_EQUAL(PX_math::smart_round( 0.03f, 10.f, 3 ), 1.f/3.f);
    BOOST_CHECK_EQUAL(PX_math::smart_round( 0.04f, 10.f, 3 ), 0.04f*10.f);
    // Values above 100, here 100.7 and 100.71, are expected back unchanged.
    BOOST_CHECK_EQUAL(PX_math::smart_round( 100.7f, 1.f, 3 ), 100.7f);
    BOOST_CHECK_EQUAL(PX_math::smart_round( 100.71f, 1.f, 3 ), 100.71f);
}

// With divisor 6, 0.17 snaps to 1/6, and 1/3, being two sixths, still comes from 3.33 at scale
// 0.1.
PX_SELFCHECK_CASE(px_math_smart_round_6) {
    BOOST_CHECK_EQUAL(PX_math::smart_round( 0.16f, 1.f, 6 ), 0.16f);
    BOOST_CHECK_EQUAL(PX_math::smart_round( 0.17f, 1.f, 6 ), 1.f/6.f);
    BOOST_CHECK_EQUAL(PX_math::smart_round( 0.18f, 1.f, 6 ), 0.18f);
    BOOST_CHECK_EQUAL(PX_math::smart_round( 3.32f, 0.1f, 6 ), 0.332f);
    BOOST_CHECK_EQUAL(PX_math::smart_round( 3.33f, 0.1f, 6 ), 1.f/3.f);
    BOOST_CHECK_EQUAL(PX_math::smart_round( 3.34f, 0.1f, 6 ), 0.334f);
}

// smart_round_pow2(v, s) is expected to snap v*s to a nearby power of two. Exact powers such as
// -1, 0, 1, 4, 0.5 and 0.25 come back equal.
PX_SELFCHECK_CASE(px_math_smart_round_pow2) {
    BOOST_CHECK_EQUAL(PX_math::smart_round_pow2( -1.f, 1.f ), -1.f);
    BOOST_CHECK_EQUAL(PX_math::smart_round_pow2( 0.f, 1.f ), 0.f);
    BOOST_CHECK_EQUAL(PX_math::smart_round_pow2( 1.f, 1.f ), 1.f);
    BOOST_CHECK_EQUAL(PX_math::smart_round_pow2( 4.01f, 1.f ), 4.01f);
    BOOST_CHECK_EQUAL(PX_math::smart_round_pow2( 4.f , 1.f ), 4.f);
    BOOST_CHECK_EQUAL(PX_math::smart_round_pow2( 3.99f, 1.f ), 3.99f);
    BOOST_CHECK_EQUAL(PX_math::smart_round_pow2( 1.01f, 1.f ), 1.01f);
    BOOST_CHECK_EQUAL(PX_math::smart_round_pow2( 1.00f, 1.f ), 1.00f);
    BOOST_CHECK_EQUAL(PX_math::smart_round_pow2( 0.99f, 1.f ), 0.99f);
    BOOST_CHECK_EQUAL(PX_math::smart_round_pow2( 0.51f, 1.f ), 0.51f);
    BOOST_CHECK_EQUAL(PX_math::smart_round_pow2( 0.50f, 1.f ), 0.50f);
    BOOST_CHECK_EQUAL(PX_math::smart_round_pow2( 0.49f, 1.f ), 0.49f);
    BOOST_CHECK_EQUAL(PX_math::smart_round_pow2( 0.26f, 1.f ), 0.26f);
    BOOST_CHECK_EQUAL(PX_math::smart_round_pow2( 0.25f, 1.f ), 0.25f);
    BOOST_CHECK_EQUAL(PX_math::smart_round_pow2( 0.24f, 1.f ), 0.24f);
    BOOST_CHECK_EQUAL(PX_math::smart_round_pow2( 0.11f, 1.f ), 0.11f);
    // Both 0.12 and 0.13 snap to 1/8 = 0.125, while 0.11 and 0.14 stay.
    BOOST_CHECK_EQUAL(PX_math::smart_round_pow2( 0.12f, 1.f ), 0.125f);
    BOOST_CHECK_EQUAL(PX_math::smart_round_pow2( 0.13f, 1.f ), 0.125f);
    BOOST_CHECK_EQUAL(PX_math::smart_round_pow2( 0.14f, 1.f ), 0.14f);
    // At scale 0.01, 0.0312 and 0.0313 snap to 1/32 = 0.03125, and 0.0156 snaps to 1/64.
    BOOST_CHECK_EQUAL(PX_math::smart_round_pow2( 3.11f, 0.01f ), 3.11f * 0.01f);
    BOOST_CHECK_EQUAL(PX_math::smart_round_pow2( 3.12f, 0.01f ), 0.03125f);
    BOOST_CHECK_EQUAL(PX_math::smart_round_pow2( 3.13f, 0.01f ), 0.03125f);
    BOOST_CHECK_EQUAL(PX_math::smart_round_pow2( 3.14f, 0.01f ), 0.0314f);
    BOOST_CHECK_EQUAL(PX_math::smart_round_pow2( 1.55f, 0.01f ), 1.55f * 0.01f);
    BOOST_CHECK_EQUAL(PX_math::smart_round_pow2( 1.56f, 0.01f ), 0.015625f);
    BOOST_CHECK_EQUAL(PX_math::smart_round_pow2( 1.57f, 0.01f ), 0.0157f);
}

PX_SELFCHECK_CASE(px_math_smart_round) {
    BOOST_CHECK_EQUAL(PX_math::smart_round( 0.33f, 1.f ), 1.f/3.f);
    BOOST_CHECK_EQUAL(PX_math::smart_round( 0.17f, 1.f ), 1.f/6.f);
    BOOST_CHECK_EQUAL(PX_math::smart_round( 0.12f, 1.f ), 0.125f);
    BOOST_CHECK_EQUAL(PX_math::smart_round( 0.14f, 1.f ), 0.14f);
}
// clang-format on
