// PX_SampleDelay: its refusal of a length below 1, a ring of one slot, whole-sample delays over a
// full ring and over a shortened delay, the checks of `set`, and interpolated reads.
#include "ObjectLibrary/PX_SampleDelay.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "SelfCheck/SelfCheck_Case.h"

// The runner reports a check by its source text, spacing included: the layout below is kept.
// clang-format off

PX_SELFCHECK_CASE(PX_SampleDelay_empty) {
    // A creation that fails to throw is deleted again, so a faulty constructor leaks nothing.
    float ring[4] = {};
    // A length of 0 or less throws a const char*, with or without an outside buffer.
    BOOST_CHECK_THROW(delete new PX_SampleDelay(0), const char*);
    BOOST_CHECK_THROW(delete new PX_SampleDelay(-1), const char*);
    BOOST_CHECK_THROW(delete new PX_SampleDelay(0, ring), const char*);
    BOOST_CHECK_THROW(delete new PX_SampleDelay(-1, ring), const char*);
}

PX_SELFCHECK_CASE(PX_SampleDelay_single) {
    // Length 1 gives mask 0, delay len 0 and max 1. The other cases show mask and len starting one
    // below the length: 8 gives 7, and 2 gives 1.
    PX_SampleDelay sd(1);
    BOOST_CHECK_EQUAL(sd.mask, 0);
    BOOST_CHECK_EQUAL(sd.len, 0);
    BOOST_CHECK_EQUAL(sd.max, 1);
    sd.clear();
    sd.write(99);
    // read answers the sample len back from the newest. Here that is 99 itself, since len is 0.
    BOOST_CHECK_EQUAL(sd.read(), 99);
    // read(88) answers the delayed sample before storing 88, which read_ix(0) then finds as the
    // newest.
    BOOST_CHECK_EQUAL(sd.read(88), 99);
    BOOST_CHECK_EQUAL(sd.read_ix(0), 88);
    BOOST_CHECK_EQUAL(sd.readF(0), 88);
}

PX_SELFCHECK_CASE(PX_SampleDelay_integer) {
    PX_SampleDelay sd(8);
    BOOST_CHECK_EQUAL(sd.mask, 7);
    BOOST_CHECK_EQUAL(sd.len, 7);
    BOOST_CHECK_EQUAL(sd.max, 8);
    for (int i = 0; i < 8; ++i) {
        sd.write(static_cast<float>(i));
        // read_ix(j) answers the sample j writes back from the newest.
        for (int j = 0; j <= i; ++j) BOOST_CHECK_EQUAL(sd.read_ix(j), i-j);
    }
    for (int i = 0; i < 8; ++i) {
        sd.write(static_cast<float>(i + 100));
        for (int j = 0; j <= i; ++j) BOOST_CHECK_EQUAL(sd.read_ix(j), i-j + 100);
    }
    for (int i = 0; i < 8; ++i) {
        PX_STD::print("i %d", i);
        // Worked: after the two passes the ring holds 100 to 107. read(1000) answers the sample 7
        // back from 107, which is 100, and then stores 1000; the next call answers 101.
        BOOST_CHECK_EQUAL(sd.read( i+1000 ), i + 100);
        BOOST_CHECK_EQUAL(sd.read_ix( 0 ), i+1000);
    }
}

PX_SELFCHECK_CASE(PX_SampleDelay_nonpower_length) {
    PX_SampleDelay sd(8);
    // set(4) shortens the delay to 4 within the ring of 8, so only len + 1 = 5 samples take part.
    sd.set(4);
    for (int i = 0; i < 5; ++i) {
        sd.write(static_cast<float>(i));
        for (int j = 0; j <= i; ++j) BOOST_CHECK_EQUAL(sd.read_ix(j), i-j);
    }
    for (int i = 0; i < 5; ++i) {
        sd.write(static_cast<float>(i + 100));
        for (int j = 0; j <= i; ++j) BOOST_CHECK_EQUAL(sd.read_ix(j), i-j + 100);
    }
    for (int i = 0; i < 5; ++i) {
        PX_STD::print("i %d", i);
        // After the second pass the newest sample is 104, and 4 back from it is 100, so read(1000)
        // answers 100.
        BOOST_CHECK_EQUAL(sd.read( i+1000 ), i + 100);
        BOOST_CHECK_EQUAL(sd.read_ix( 0 ), i+1000);
    }
}

PX_SELFCHECK_CASE(PX_SampleDelay_set) {
    PX_SampleDelay sd(16);
    // set with one argument changes only len; mask and max stay as built.
    sd.set(0);
    BOOST_CHECK_EQUAL(sd.mask, 15);
    BOOST_CHECK_EQUAL(sd.len, 0);
    BOOST_CHECK_EQUAL(sd.max, 16);
    sd.set(8);
    BOOST_CHECK_EQUAL(sd.mask, 15);
    BOOST_CHECK_EQUAL(sd.len, 8);
    BOOST_CHECK_EQUAL(sd.max, 16);
    sd.set(15);
    BOOST_CHECK_EQUAL(sd.mask, 15);
    BOOST_CHECK_EQUAL(sd.len, 15);
    BOOST_CHECK_EQUAL(sd.max, 16);
    // set with two arguments sets both len and mask; max stays 16.
    sd.set(0, 0);
    BOOST_CHECK_EQUAL(sd.mask, 0);
    BOOST_CHECK_EQUAL(sd.len, 0);
    BOOST_CHECK_EQUAL(sd.max, 16);
    sd.set(7, 7);
    BOOST_CHECK_EQUAL(sd.mask, 7);
    BOOST_CHECK_EQUAL(sd.len, 7);
    BOOST_CHECK_EQUAL(sd.max, 16);
    sd.set(15, 15);
    BOOST_CHECK_EQUAL(sd.mask, 15);
    BOOST_CHECK_EQUAL(sd.len, 15);
    BOOST_CHECK_EQUAL(sd.max, 16);
    sd.set(3);
    BOOST_CHECK_EQUAL(sd.mask, 15);
    BOOST_CHECK_EQUAL(sd.len, 3);
    BOOST_CHECK_EQUAL(sd.max, 16);
    sd.set(7);
    BOOST_CHECK_EQUAL(sd.mask, 15);
    BOOST_CHECK_EQUAL(sd.len, 7);
    BOOST_CHECK_EQUAL(sd.max, 16);

    // These must throw: a negative len; masks 2 and 5, which unlike the accepted 0, 7 and 15 are
    // not one below a power of two; and mask 31, above max − 1 = 15.
    BOOST_CHECK_THROW(sd.set(-1), const char*);
    BOOST_CHECK_THROW(sd.set(1, 2), const char*);
    BOOST_CHECK_THROW(sd.set(4, 5), const char*);
    BOOST_CHECK_THROW(sd.set(4, 31), const char*);
}

PX_SELFCHECK_CASE(PX_SampleDelay_interpolation) {
    PX_SampleDelay sd(2);
    BOOST_CHECK_EQUAL(sd.mask, 1);
    BOOST_CHECK_EQUAL(sd.len, 1);
    BOOST_CHECK_EQUAL(sd.max, 2);
    sd.write(5);
    sd.write(6);
    // BOOST_CHECK_CLOSE takes its tolerance in percent, so 1E-6 is a very tight bound.
    BOOST_CHECK_CLOSE(sd.readF( 0), 6.f, 1E-6);
    BOOST_CHECK_CLOSE(sd.readF( 1), 5.f, 1E-6);
    // Fractional delays interpolate linearly: 0.5 between 6 and 5 gives 5.5, and 0.1 gives 6 − 0.1
    // = 5.9.
    BOOST_CHECK_CLOSE(sd.readF(0.5), 5.5f, 1E-6);
    BOOST_CHECK_CLOSE(sd.readF(0.1), 5.9f, 1E-6);
    // A negative zero reads like 0.
    BOOST_CHECK_CLOSE(sd.readF( -0), 6.f, 1E-6);
}
// clang-format on
