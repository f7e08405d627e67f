#include "PlexarFrame/runtime/PX_Random.h"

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

// A run alone draws the values randomFloat would, and leaves the words where randomFloat would,
// whether it expected fewer draws than it made, as many, or more.
BOOST_AUTO_TEST_CASE(a_run_alone_is_the_plain_sequence) {
    for (const int expected : {0, 3, 8, 50}) {
        BOOST_TEST_CONTEXT("expected draws " << expected) {
            randomFloatSeed(7, 9);
            float plain[9];
            for (float& v : plain) v = randomFloat(0.0f, 1.0f);
            randomFloatSeed(7, 9);
            {
                PX_RandomRun run(expected);
                for (int k = 0; k < 8; ++k) BOOST_TEST(run.next() == plain[k]);
                run.store();
            }
            BOOST_TEST(randomFloat(0.0f, 1.0f) == plain[8]);
        }
    }
}

// A pair of draws in one word holds the earlier draw in its low half.
BOOST_AUTO_TEST_CASE(a_bit_pair_is_two_draws_in_order) {
    randomFloatSeed(3, 5);
    float plain[6];
    for (float& v : plain) v = randomFloat(0.0f, 1.0f);
    randomFloatSeed(3, 5);
    PX_RandomRun run(6);
    for (int k = 0; k < 6; k += 2) {
        const uint64_t pair = run.nextBitPair();
        BOOST_TEST(PX_RandomRun::unit(static_cast<uint32_t>(pair)) == plain[k]);
        BOOST_TEST(PX_RandomRun::unit(static_cast<uint32_t>(pair >> 32)) == plain[k + 1]);
    }
    run.store();
}

// Two runs at the same time (two instances on two threads) never draw the same stretch, and the
// plain generator afterwards does not repeat either of them.
BOOST_AUTO_TEST_CASE(overlapping_runs_draw_different_values) {
    randomFloatSeed();
    PX_RandomRun first(16);
    PX_RandomRun second(16);
    int same = 0;
    float a[16], b[16];
    for (int k = 0; k < 16; ++k) {
        a[k] = first.next();
        b[k] = second.next();
        same += a[k] == b[k];
    }
    first.store();
    second.store();
    BOOST_TEST(same == 0);
    const float after = randomFloat(0.0f, 1.0f);
    for (int k = 0; k < 16; ++k) BOOST_TEST((after != a[k] && after != b[k]));
}

BOOST_AUTO_TEST_SUITE_END()
