#include "PX_Random.h"

#include <boost/test/unit_test.hpp>

BOOST_AUTO_TEST_SUITE(PX_Random_suite)

// The sequence from the state at load: two 32-bit words, the mantissa of the first word.
BOOST_AUTO_TEST_CASE(sequence_from_the_state_at_load) {
    randomFloatSeed();
    const float expected[] = {0x1.fb4f9p-2f, 0x1.27b318p-2f, 0x1.408654p-1f, 0x1.9bbe3p-2f};
    for (float e : expected) BOOST_TEST(randomFloat(0.0f, 1.0f) == e);

    randomFloatSeed();
    BOOST_TEST(randomFloat(10.0f, 20.0f) == 10.0f + 10.0f * 0x1.fb4f9p-2f);
}

BOOST_AUTO_TEST_CASE(stays_in_its_range) {
    randomFloatSeed();
    BOOST_TEST(randomFloat(3.0f, 3.0f) == 3.0f);
    float previous = -1.0f;
    bool changes = false;
    for (int k = 0; k < 10000; ++k) {
        const float r = randomFloat(-2.0f, 5.0f);
        BOOST_TEST_REQUIRE((r >= -2.0f && r < 5.0f));
        changes = changes || r != previous;
        previous = r;
    }
    BOOST_TEST(changes);
}

BOOST_AUTO_TEST_SUITE_END()
