/*
 * Checks PX_Rect geometry: alignment to a reference by a combined column and row code, pixel
 * rounding, corner and point conversions, union, bounds of a point path with separators, handle
 * hit-testing and logging. Rectangles are compared field by field with exact float equality.
 */
#include "PX_View/render/PX_Rect.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

namespace {

bool same(const PX_Rect& a, const PX_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_Rect_suite)

// Every column and row of the alignment codes against a reference at (100, 200) of 40 x 20, for a
// rectangle of 10 x 4 standing at (1, 2).
BOOST_AUTO_TEST_CASE(alignTo_places_by_column_and_row_and_keeps_the_size) {
    const PX_Rect ref{100, 200, 40, 20};
    // Columns: x stays, right edge on the reference's left (100 - 10), left edges flush, centred
    // (100 + (40 - 10) / 2), right edges flush (140 - 10), left edge on the reference's right;
    // rows follow the same pattern with heights 20 and 4.
    const float columns[] = {1, 90, 100, 115, 130, 140}; // x for code / 6 = 0 .. 5
    const float rows[] = {2, 196, 200, 208, 216, 220};   // y for code % 6 = 0 .. 5
    for (int code = 0; code < 36; ++code) {
        PX_Rect r{1, 2, 10, 4};
        r.alignTo(ref, code);
        BOOST_TEST_CONTEXT("code " << code) {
            BOOST_TEST(r.x == columns[code / 6]);
            BOOST_TEST(r.y == rows[code % 6]);
            BOOST_TEST(r.w == 10.0f);
            BOOST_TEST(r.h == 4.0f);
        }
    }
    PX_Rect left{1, 2, 10, 4};
    left.alignTo(ref, 15); // left edges flush, centred vertically
    BOOST_TEST(same(left, {100, 208, 10, 4}));
    PX_Rect beyond{1, 2, 10, 4};
    beyond.alignTo(ref, 36 + 2); // column 6 does not exist: x stays, the row still applies
    BOOST_TEST(same(beyond, {1, 200, 10, 4}));
}

BOOST_AUTO_TEST_CASE(rounding_corners_union_and_points) {
    const PX_Rect half{0.5f, 0.5f, 1.0f, 1.0f};
    // The half rectangle spans 0.5 to 1.5, so rounding out takes floor 0 and ceiling 2.
    BOOST_TEST(same(half.roundOutToPixels(), {0, 0, 2, 2}));
    PX_Rect rounded = half;
    rounded.roundToPixels();
    BOOST_TEST(same(rounded, {1, 1, 1, 1}));

    PX_Rect r;
    // Points may come in either order: the smaller coordinates give the origin, the differences
    // the size, and toCorners stores right and bottom in w and h.
    r.setFromPoints(10, 8, 4, 2);
    BOOST_TEST(same(r, {4, 2, 6, 6}));
    BOOST_TEST(same(r.toCorners(), {4, 2, 10, 8}));
    BOOST_TEST(same(r.toCorners().fromCorners(), r));

    // The union spans x -1 to 10 and y 2 to 25, hence width 11 and height 23.
    r.unite({-1, 5, 2, 20});
    BOOST_TEST(same(r, {-1, 2, 11, 23}));
    r.includePoint(20, -3);
    BOOST_TEST(same(r, {-1, -3, 21, 28}));
}

// The first two points start the box even when one is a separator; later separators are passed.
BOOST_AUTO_TEST_CASE(boundsOfPoints_passes_separators_after_the_first_two) {
    const PX_Point path[] = {{2, 3}, {5, 1}, {-10000, -10000}, {4, 9}, {-10000, -10000}};
    PX_Rect r{7, 7, 7, 7};
    // Separators are skipped, so the box covers x 2 to 5 and y 1 to 9.
    r.boundsOfPoints(path, 5);
    BOOST_TEST(same(r, {2, 1, 3, 8}));

    const PX_Point startsWithSeparator[] = {{-10000, -10000}, {1, 1}, {3, 4}};
    r.boundsOfPoints(startsWithSeparator, 3);
    BOOST_TEST(same(r, {-10000, -10000, 10003, 10004}));

    PX_Rect untouched{1, 2, 3, 4};
    // A single point or a null array leaves the rectangle as it was.
    untouched.boundsOfPoints(path, 1);
    untouched.boundsOfPoints(nullptr, 5);
    BOOST_TEST(same(untouched, {1, 2, 3, 4}));
}

BOOST_AUTO_TEST_CASE(hitHandle_finds_the_handles_clockwise_from_the_top_left) {
    const PX_Rect small{0, 0, 10, 10}; // handles of 5
    const struct {
        PX_Point p;
        int code;
    } smallCases[] = {{{0, 0}, 0},  {{5, 5}, -1}, {{9, 9}, 4},  {{5, 0}, 1},  {{10, 5}, 3},
                      {{5, 10}, 5}, {{0, 5}, 7},  {{10, 0}, 2}, {{0, 10}, 6}, {{11, 5}, -1}};
    // Codes run 0 top-left, 1 top middle, 2 top-right, 3 right middle, 4 bottom-right, 5 bottom
    // middle, 6 bottom-left, 7 left middle, and -1 for no handle.
    for (const auto& c : smallCases) {
        BOOST_TEST_CONTEXT("(" << c.p.x << ", " << c.p.y << ")") {
            BOOST_TEST(small.hitHandle(c.p) == c.code);
        }
    }
    const PX_Rect large{10, 20, 100, 60}; // handles of 7, centre handles from x 57, y 47
    const struct {
        PX_Point p;
        int code;
    } largeCases[] = {{{10, 20}, 0},  {{16, 26}, 0}, {{17, 27}, -1}, {{57, 20}, 1},  {{64, 26}, 1},
                      {{110, 50}, 3}, {{60, 80}, 5}, {{10, 54}, 7},  {{110, 80}, 4}, {{40, 21}, -1}};
    for (const auto& c : largeCases) {
        BOOST_TEST_CONTEXT("(" << c.p.x << ", " << c.p.y << ")") {
            BOOST_TEST(large.hitHandle(c.p) == c.code);
        }
    }
}

BOOST_AUTO_TEST_CASE(print_logs_label_and_fields) {
    PX_Test::LogCapture log;
    PX_Rect{1, 2, 3.5f, 4}.print("bounds");
    BOOST_TEST(log.contains("bounds: 1.00 2.00 3.50 4.00"));
}

BOOST_AUTO_TEST_SUITE_END()
