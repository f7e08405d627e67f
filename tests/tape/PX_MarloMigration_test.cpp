#include "Marlo/PX_MarloMigration.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <limits>

using namespace PX_MarloMigration;

BOOST_AUTO_TEST_SUITE(PX_MarloMigration_suite)

// Head modulation rates of presets of version 1900 and older: 10 x / (9 − 8 x) with x = value
// / 10, then × 4 for every version before 3740. The pole at 11.25 and everything beyond it get
// the top of the range instead of infinity or a negative rate.
BOOST_AUTO_TEST_CASE(head_modulation_rates) {
    struct Row {
        float stored, first, second;
    };
    for (const Row& row : {Row{5.0f, 1.0f, 4.0f}, Row{0.0f, 0.1f, 0.4f}, Row{1.0f, 0.1219512f, 0.4878049f},
                           Row{10.0f, 10.0f, 40.0f}, Row{11.0f, 40.0f, 40.0f}, Row{11.25f, 40.0f, 40.0f},
                           Row{11.3f, 40.0f, 40.0f}, Row{20.0f, 40.0f, 40.0f}, Row{40.0f, 40.0f, 40.0f},
                           Row{-3.0f, 0.1f, 0.4f}}) {
        const float first = headModRateFrom1900(row.stored);
        BOOST_TEST(std::fabs(first - row.first) < 1e-5f, row.stored << " -> " << first);
        BOOST_TEST(std::fabs(headModRateFrom3739(first) - row.second) < 1e-5f, row.stored);
    }
    // Versions 1901 to 3739 take the second step only: 2 becomes 8.
    BOOST_TEST(headModRateFrom3739(2.0f) == 8.0f);
    BOOST_TEST(headModRateFrom3739(30.0f) == 40.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    BOOST_TEST(headModRateFrom1900(nan) == 0.1f);
    BOOST_TEST(headModRateFrom3739(nan) == 0.1f);
    BOOST_TEST(headModRateFrom1900(std::numeric_limits<float>::infinity()) == 40.0f);
}

BOOST_AUTO_TEST_SUITE_END()
