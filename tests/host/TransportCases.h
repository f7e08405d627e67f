// The host transports every adapter turns into the core's tempo and bar length: a tempo of 0 or
// less becomes 120, a time signature with a part of 0 or less becomes 4/4. Shared by the adapters'
// process tests, each of which hands the cases over in its own host's record.
#pragma once

#include "PlexarFrame/core/PX_ProcessDescription.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstdint>

namespace PX_Test {

struct TransportCase {
    double tempo;
    int32_t numerator, denominator;
    double expectedTempo;
    float quarters;
};

inline constexpr TransportCase kTransportCases[] = {
    {90.0, 6, 8, 90.0, 3.0f},   {0.0, 3, 4, 120.0, 3.0f},   {-40.0, 4, 4, 120.0, 4.0f},
    {140.0, 0, 0, 140.0, 4.0f}, {100.0, 7, 0, 100.0, 4.0f}, {100.0, -2, 4, 100.0, 4.0f},
};

// What the core holds after a block with the case's transport.
inline void checkTransport(const PX_ProcessDescription* pd, const TransportCase& c) {
    BOOST_TEST_CONTEXT(c.tempo << " bpm " << c.numerator << "/" << c.denominator) {
        BOOST_CHECK_EQUAL(pd->tempo, c.expectedTempo);
        BOOST_CHECK_EQUAL(pd->quartersPerBar, c.quarters);
        BOOST_CHECK(std::isfinite(pd->barStart));
    }
}

} // namespace PX_Test
