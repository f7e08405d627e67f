#include "PX_View/editors/PX_EQBandShapes.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <limits>
#include <utility>
#include <vector>

namespace {

using Shape = PX_EQShape;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// One band on a fresh row of points at 0; the listed points must hold exactly these y, every point
// not listed and not in `touched` (first, last) must stay 0, and x is never written.
struct Row {
    const char* what;
    Shape shape;
    float sx, sy; // 0: the four-band reference numbers
    int32_t count;
    float frequency, amount, q;
    std::pair<int32_t, int32_t> touched; // the points the band may change, inclusive; {1, 0} none
    std::vector<std::pair<int32_t, float>> points;
};

const Row kRows[] = {
    // The bell rises from (almost) 0 at distance w to the amount at F; f(pi/2) is 1.0000019 in
    // floats and f(-pi/2) slightly below 0.
    {"peak F50 A12 Q0",
     Shape::kPeak,
     0,
     0,
     101,
     50,
     12,
     0,
     {0, 99},
     {{50, -12.0000229f}, {0, 2.21729279e-05f}, {25, -1.75736046f}, {99, 1.6450882e-05f}}},
    {"peak Q100 half width 7", Shape::kPeak, 0, 0, 101, 50, 12, 100, {43, 56}, {{50, -12.0000229f}}},
    {"peak beyond the right end", Shape::kPeak, 0, 0, 101, 1000, 12, 0, {51, 100}, {{51, 2.21729279e-05f}}},
    {"peak left of 0", Shape::kPeak, 0, 0, 101, -30, 12, 0, {0, 49}, {{0, -12.0000229f}}},
    {"peak Q giving no width", Shape::kPeak, 0, 0, 101, 50, 12, -16.67f, {1, 0}, {}},
    {"peak Q -1000", Shape::kPeak, 0, 0, 101, 50, 12, -1000, {1, 0}, {}},
    {"peak NaN F", Shape::kPeak, 0, 0, 101, kNaN, 12, 0, {1, 0}, {}},
    {"peak infinite gain", Shape::kPeak, 0, 0, 101, 50, kInf, 0, {1, 0}, {}},
    // The shelf at 20 with S 0 has no flat part: the full gain at 0 fades out over 85 points.
    {"low shelf F20 S0",
     Shape::kLowShelf,
     0,
     0,
     101,
     20,
     10,
     0,
     {0, 84},
     {{0, -10.0000181f}, {84, -0.00152081251f}}},
    {"low shelf F50 S0",
     Shape::kLowShelf,
     0,
     0,
     101,
     50,
     10,
     0,
     {0, 100},
     {{0, -10.0f}, {29, -10.0f}, {30, -10.0000181f}}},
    {"high shelf F80 S0",
     Shape::kHighShelf,
     0,
     0,
     101,
     80,
     10,
     0,
     {16, 100},
     {{100, -10.0000181f}, {16, -0.00152081251f}}},
    {"high shelf F50 S0",
     Shape::kHighShelf,
     0,
     0,
     101,
     50,
     10,
     0,
     {0, 100},
     {{100, -10.0f}, {71, -10.0f}, {70, -10.0000181f}}},
    {"shelf NaN S", Shape::kLowShelf, 0, 0, 101, 20, 10, kNaN, {1, 0}, {}},
    // Pass band 48 pixels over the baseline left of 20, the corner at 42, back to 0 from 80 on.
    {"low pass F50 A0 Q0",
     Shape::kLowPass,
     0,
     0,
     101,
     50,
     0,
     0,
     {0, 79},
     {{0, -48.0f}, {19, -48.0f}, {20, -48.0f}, {50, -42.0f}}},
    {"low pass Q100 lifts the corner", Shape::kLowPass, 0, 0, 101, 50, 0, 100, {0, 53}, {{50, -66.0f}}},
    {"low pass huge Q", Shape::kLowPass, 0, 0, 101, 50, 0, 1e30f, {0, 100}, {{0, -48.0f}, {100, -48.0f}}},
    {"high pass F50 A0 Q0",
     Shape::kHighPass,
     0,
     0,
     101,
     50,
     0,
     0,
     {21, 100},
     {{100, -48.0f}, {81, -48.0f}, {50, -42.0f}}},
    {"band pass F50 A0 Q0",
     Shape::kBandPass,
     0,
     0,
     101,
     50,
     0,
     0,
     {21, 79},
     {{50, -48.0f}, {35, -24.0f}, {65, -24.0f}}},
    {"band pass NaN gain", Shape::kBandPass, 0, 0, 101, 50, kNaN, 0, {1, 0}, {}},
    // The generic view's numbers: from the count, amounts times sy; at the reference size the
    // high pass corner lies one point further left.
    {"sized 1x peak", Shape::kPeak, 1, 1, 101, 50, 12, 0, {0, 99}, {{50, -12.0000229f}}},
    {"sized 1x high pass", Shape::kHighPass, 1, 1, 101, 50, 0, 0, {20, 100}, {{49, -42.0f}, {80, -48.0f}}},
    {"sized 1x low shelf F20", Shape::kLowShelf, 1, 1, 101, 20, 10, 0, {0, 84}, {{0, -10.0000181f}}},
    {"sized 2x peak F100",
     Shape::kPeak,
     2,
     2,
     202,
     100,
     6,
     0,
     {0, 200},
     {{100, -12.0000229f}, {50, -1.89408839f}}},
    {"sized 2x low pass",
     Shape::kLowPass,
     2,
     2,
     202,
     100,
     0,
     0,
     {0, 159},
     {{0, -96.0f}, {39, -96.0f}, {100, -84.0f}}},
    {"sized 2x band pass", Shape::kBandPass, 2, 2, 202, 100, 0, 0, {41, 159}, {{100, -96.0f}}},
    // The shelf's flat part from trunc(0.15 n k): one flat point at 80 where the reference has none.
    {"sized 1x high shelf F80",
     Shape::kHighShelf,
     1,
     1,
     101,
     80,
     10,
     0,
     {15, 100},
     {{100, -10.0f}, {15, -0.00152081251f}, {50, -2.62081623f}}},
    // The bell's step is 0.02 k / sx and its amount times sy.
    {"sized 2 x 1 peak F100",
     Shape::kPeak,
     2,
     1,
     202,
     100,
     12,
     0,
     {0, 200},
     {{100, -12.0000229f}, {101, -11.9882917f}, {0, 2.14576721e-05f}}},
    {"sized 2x high shelf S50",
     Shape::kHighShelf,
     2,
     2,
     202,
     100,
     10,
     50,
     {42, 201},
     {{201, -20.0f}, {42, -0.00381886959f}, {100, -16.336216f}}},
    {"sized 2x high pass",
     Shape::kHighPass,
     2,
     2,
     202,
     100,
     0,
     0,
     {40, 201},
     {{201, -96.0f}, {100, -84.7834473f}}},
    {"sized 0 wide peak", Shape::kPeak, 0.0f, 1, 101, 50, 12, 0, {1, 0}, {}},
};

} // namespace

BOOST_AUTO_TEST_SUITE(eq_band_shapes)

BOOST_AUTO_TEST_CASE(shapes_add_exact_points) {
    for (const Row& row : kRows) {
        BOOST_TEST_CONTEXT(row.what) {
            std::vector<PX_EQPoint> points(static_cast<std::size_t>(row.count));
            for (std::size_t i = 0; i < points.size(); ++i) points[i].x = static_cast<float>(i);
            const PX_EQShapeScale scale = row.sx == 0 && row.sy == 0
                                              ? PX_EQShapeScale::reference()
                                              : PX_EQShapeScale::forSize(row.sx, row.sy);
            PX_EQBandShapes::add(row.shape, points.data(), row.count, row.frequency, row.amount, row.q,
                                 scale);
            for (const auto& [i, y] : row.points)
                BOOST_TEST(points[static_cast<std::size_t>(i)].y == y,
                           "point " << i << " is " << std::setprecision(9)
                                    << points[static_cast<std::size_t>(i)].y);
            for (int32_t i = 0; i < row.count; ++i) {
                const PX_EQPoint& p = points[static_cast<std::size_t>(i)];
                BOOST_TEST(p.x == static_cast<float>(i));
                const bool inside = i >= row.touched.first && i <= row.touched.second;
                if (!inside) BOOST_TEST(p.y == 0.0f, "point " << i << " outside the band");
                if (inside) BOOST_TEST(std::isfinite(p.y), "point " << i);
            }
            if (row.touched.first <= row.touched.second) {
                BOOST_TEST(points[static_cast<std::size_t>(row.touched.first)].y != 0.0f);
                BOOST_TEST(points[static_cast<std::size_t>(row.touched.second)].y != 0.0f);
            }
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
