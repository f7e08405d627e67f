#include "PX_View/render/PX_Solid.h"
#include "PX_View/render/PX_VectorMath.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <limits>
#include <vector>

namespace {

float distance(const PX_Point& a, const PX_Point& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The distance from p to the nearest of the path's points.
float distanceToPathPoints(const PX_Point& p, const PX_Point* path, int n) {
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < n; ++i) best = std::min(best, distance(p, path[i]));
    return best;
}

void checkPoints(const PX_Point* got, int count, const std::vector<PX_Point>& expected) {
    BOOST_TEST_REQUIRE(count == static_cast<int>(expected.size()));
    for (int i = 0; i < count; ++i) {
        BOOST_TEST_CONTEXT("point " << i) {
            BOOST_TEST(got[i].x == expected[i].x, boost::test_tools::tolerance(1e-5f));
            BOOST_TEST(got[i].y == expected[i].y, boost::test_tools::tolerance(1e-5f));
        }
    }
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_VectorMath_suite)

// A two-point path needs 2 x 2 + 6 = 10 points: with 9 nothing is written.
BOOST_AUTO_TEST_CASE(outLinePath_needs_two_points_per_path_point_and_six) {
    const PX_Point path[] = {{0, 0}, {10, 0}};
    PX_Point out[12];
    for (PX_Point& p : out) p = {77, 77};
    int32_t count = 9;
    {
        PX_Test::LogCapture log;
        PX_VectorMath::outLinePath(path, 2, 1.0f, out, count);
        BOOST_TEST(count == 0);
        BOOST_TEST(log.contains("too many points in outline path!"));
        BOOST_TEST((out[0] == PX_Point{77, 77}));
    }
    count = 10;
    PX_VectorMath::outLinePath(path, 2, 1.0f, out, count);
    BOOST_TEST(count == 10);
    BOOST_TEST((out[10] == PX_Point{77, 77}));
    const float d = std::sqrt(0.5f);
    checkPoints(
        out, count,
        {{-1, 0}, {-d, d}, {0, 1}, {10, 1}, {10 + d, d}, {11, 0}, {10 + d, -d}, {10, -1}, {0, -1}, {-d, -d}});
    // A single point, or none, has no outline.
    count = 10;
    PX_Test::LogCapture log;
    PX_VectorMath::outLinePath(path, 1, 1.0f, out, count);
    BOOST_TEST(count == 0);
}

// The self-check's outline: five points on a line at half width 3 give 16 points, each within
// 0.0001 of 3 from the nearest path point.
BOOST_AUTO_TEST_CASE(outLinePath_points_lie_at_the_half_width) {
    const PX_Point path[] = {{0, 0}, {1.2f, 0}, {2.4f, 0}, {3.2f, 0}, {4, 0}};
    PX_Point out[2000] = {};
    int32_t count = 2000;
    PX_VectorMath::outLinePath(path, 5, 3.0f, out, count);
    BOOST_TEST_REQUIRE(count == 16);
    for (int i = 0; i < count; ++i) {
        const float d = distanceToPathPoints(out[i], path, 5);
        BOOST_TEST_CONTEXT("point " << i) {
            BOOST_TEST((d >= 2.9999f && d <= 3.0001f));
        }
    }
}

BOOST_AUTO_TEST_CASE(getClosestPathSegmentPoints_gives_the_segments_at_the_nearest_point) {
    const PX_Point path[] = {{0, 0}, {10, 0}, {20, 0}};
    PX_Point out[4];
    int32_t count = -1;
    PX_VectorMath::getClosestPathSegmentPoints({1, 1}, path, 3, out, count);
    checkPoints(out, 2 * count, {{0, 0}, {10, 0}});
    PX_VectorMath::getClosestPathSegmentPoints({25, 3}, path, 3, out, count);
    checkPoints(out, 2 * count, {{20, 0}, {10, 0}});
    PX_VectorMath::getClosestPathSegmentPoints({11, -2}, path, 3, out, count);
    checkPoints(out, 2 * count, {{0, 0}, {10, 0}, {20, 0}, {10, 0}});
    PX_VectorMath::getClosestPathSegmentPoints({5, 0}, path, 3, out, count); // a tie: the first wins
    BOOST_TEST(count == 1);

    PX_Test::LogCapture log;
    PX_VectorMath::getClosestPathSegmentPoints({0, 0}, nullptr, 3, out, count);
    BOOST_TEST(count == 0);
    BOOST_TEST(log.contains("NULL? Why would you do that?!"));
    BOOST_TEST(log.contains("no points in path found!"));
    PX_VectorMath::getClosestPathSegmentPoints({0, 0}, path, 0, out, count);
    BOOST_TEST(count == 0);
    BOOST_TEST(log.contains("numberOfPointsInPath = 0? Why would you do that?!"));
    count = -1;
    PX_VectorMath::getClosestPathSegmentPoints({0, 0}, path, 1, out, count); // no segment meets one point
    BOOST_TEST(count == 0);
}

BOOST_AUTO_TEST_CASE(getShortestVecFromPointToLine_points_from_the_segment) {
    const struct {
        PX_Point p, a, b, expected;
    } cases[] = {
        {{5, 3}, {0, 0}, {10, 0}, {0, 3}},    // above the middle
        {{-2, 1}, {0, 0}, {10, 0}, {-2, 1}},  // before the start
        {{13, -4}, {0, 0}, {10, 0}, {3, -4}}, // beyond the end
        {{4, 4}, {1, 1}, {1, 1}, {3, 3}},     // a segment of one point
    };
    for (const auto& c : cases) {
        PX_Point v;
        PX_VectorMath::getShortestVecFromPointToLine(c.p, c.a, c.b, v);
        BOOST_TEST((v == c.expected));
    }
}

// The self-check's direction search: the shortest vector from a probe to the segments found next
// to it is never longer than the distance to the nearest path point (5,062 checks in all).
BOOST_AUTO_TEST_CASE(segments_next_to_a_point_are_never_farther_than_its_nearest_path_point) {
    const PX_Point path[] = {{0, 0}, {100.2f, 0}, {200.4f, 100}, {300.2f, 200}, {400, 0}};
    PX_Point outline[2000] = {};
    int32_t count = 2000;
    PX_VectorMath::outLinePath(path, 5, 2.8f, outline, count);
    BOOST_TEST_REQUIRE(count == 16);
    int checks = 0;
    auto probe = [&](const PX_Point& p, float limit) {
        PX_Point segments[5] = {};
        int32_t segmentCount = -1;
        PX_VectorMath::getClosestPathSegmentPoints(p, path, 5, segments, segmentCount);
        PX_Point direction{-3.4028235e38f, -3.4028235e38f};
        float best = std::numeric_limits<float>::max();
        for (int i = 0; i < segmentCount; ++i) {
            PX_Point v;
            PX_VectorMath::getShortestVecFromPointToLine(p, segments[2 * i], segments[2 * i + 1], v);
            if (v.length() < best) {
                best = v.length();
                direction = v;
            }
        }
        BOOST_TEST((direction.x != -3.4028235e38f && direction.y != -3.4028235e38f));
        BOOST_TEST(direction.length() <= limit + 0.0001f);
        checks += 2;
    };
    for (int i = 0; i < count; ++i) probe(outline[i], 2.8f);
    for (int i = 0; i + 1 < count; ++i) {
        const PX_Point& a = outline[i];
        const PX_Point& b = outline[i + 1];
        probe({a.x + (b.x - a.x) * 0.5f, a.y + (b.y - a.y) * 0.5f}, 2.8f);
    }
    for (int i = 0; i < 50; ++i) {
        for (int j = 0; j < 50; ++j) {
            const PX_Point p{300.2f + static_cast<float>(i - 25), 200.0f + static_cast<float>(j - 25)};
            probe(p, distance(p, path[3]));
        }
    }
    BOOST_TEST(checks == 5062);
}

BOOST_AUTO_TEST_CASE(simplifyPath_drops_points_near_the_last_kept_one_and_on_the_chord) {
    const struct {
        std::vector<PX_Point> in, out;
    } cases[] = {
        {{{0, 0}, {0.1f, 0}, {5, 0}, {10, 0}}, {{0, 0}, {10, 0}}}, // within the radius, then on the chord
        {{{0, 0}, {5, 3}, {10, 0}}, {{0, 0}, {5, 3}, {10, 0}}},    // a corner stays
        {{{0, 0}, {5, 3}, {5, 3}}, {{0, 0}, {5, 3}}},              // the last point equals the kept one
        {{{0, 0}, {0.2f, 0}}, {{0, 0}, {0.2f, 0}}},                // fewer than three: untouched
    };
    for (const auto& c : cases) {
        std::vector<PX_Point> path = c.in;
        const int32_t n = simplifyPath(path.data(), static_cast<int32_t>(path.size()), 0.3f, 0.05f);
        checkPoints(path.data(), n, c.out);
    }
}

// A right-angled open path: the inner side meets at the mitre, the outer side too (a turn of 90
// degrees), flat ends; the right side runs back to the start so the whole is one polygon.
BOOST_AUTO_TEST_CASE(outLinePathWithJoins_outlines_an_open_path_as_one_polygon) {
    const PX_Point path[] = {{0, 0}, {10, 0}, {10, 10}};
    PX_Point out[64];
    int32_t count = 64;
    outLinePathWithJoins(path, 3, 1.0f, out, count);
    checkPoints(out, count, {{0, 1}, {9, 1}, {9, 10}, {11, 10}, {11, -1}, {0, -1}});
}

// A closed square (exactly as long as its points: reading past it would be caught) gives two
// rings of opposite direction and a separator.
BOOST_AUTO_TEST_CASE(outLinePathWithJoins_outlines_a_closed_path_as_two_rings) {
    const std::vector<PX_Point> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    PX_Point out[64];
    int32_t count = 64;
    outLinePathWithJoins(square.data(), 5, 1.0f, out, count);
    checkPoints(out, count,
                {{9, 1},
                 {9, 9},
                 {1, 9},
                 {1, 1},
                 {9, 1},
                 {-10000, -10000},
                 {11, -1},
                 {-1, -1},
                 {-1, 11},
                 {11, 11},
                 {11, -1}});
}

// A turn sharper than 120 degrees gets a bevel on its outer side: the two offset points and one
// between them at the half width from the corner.
BOOST_AUTO_TEST_CASE(outLinePathWithJoins_bevels_sharp_turns) {
    const PX_Point path[] = {{0, 0}, {30, 0}, {0, 6}};
    PX_Point out[64];
    int32_t count = 64;
    outLinePathWithJoins(path, 3, 1.0f, out, count);
    BOOST_TEST_REQUIRE(count == 8); // start, mitre, end on one side; start, 3 bevel points, end on the other
    for (int i = 0; i < count; ++i) BOOST_TEST(std::isfinite(out[i].x + out[i].y));
    const PX_Point corner{30, 0};
    const int bevel = 5; // the middle of the right side's three (written downwards, read back)
    BOOST_TEST(distance(out[bevel], corner) == 1.0f, boost::test_tools::tolerance(1e-5f));
}

// Each joint may add three points per side: a capacity that cannot take the next joint cuts the
// outline there (answering false), still as a closed polygon, and nothing past the capacity is
// written.
BOOST_AUTO_TEST_CASE(outLinePathWithJoins_cuts_what_does_not_fit) {
    const PX_Point zigzag[] = {{0, 0}, {10, 0}, {0, 5}, {10, 10}, {0, 15}};
    PX_Point out[12];
    for (PX_Point& p : out) p = {77, 77};
    int32_t count = 10;
    BOOST_TEST(!outLinePathWithJoins(zigzag, 5, 1.0f, out, count));
    BOOST_TEST(count >= 4);
    BOOST_TEST(count <= 10);
    BOOST_TEST((out[10] == PX_Point{77, 77}));
    BOOST_TEST((out[11] == PX_Point{77, 77}));

    count = 3; // not even the flat ends
    BOOST_TEST(!outLinePathWithJoins(zigzag, 5, 1.0f, out, count));
    BOOST_TEST(count == 0);
    count = 12;
    BOOST_TEST(!outLinePathWithJoins(zigzag, 1, 1.0f, out, count));
    BOOST_TEST(count == 0);
    PX_Point room[64];
    count = 64;
    BOOST_TEST(outLinePathWithJoins(zigzag, 5, 1.0f, room, count));
}

BOOST_AUTO_TEST_CASE(pointToLineDistance3_measures_to_the_unlimited_line) {
    PX_Point3 foot;
    BOOST_TEST(pointToLineDistance3({0, 5, 0}, {0, 0, 0}, {10, 0, 0}, &foot) == 5.0f);
    BOOST_TEST((foot.x == 0 && foot.y == 0 && foot.z == 0));
    BOOST_TEST(pointToLineDistance3({20, 3, 4}, {0, 0, 0}, {10, 0, 0}, &foot) == 5.0f);
    BOOST_TEST((foot.x == 20 && foot.y == 0 && foot.z == 0));
    BOOST_TEST(pointToLineDistance3({4, 4, 2}, {1, 0, 2}, {1, 0, 2}, &foot) == 5.0f); // a line of one point
    BOOST_TEST((foot.x == 1 && foot.y == 0 && foot.z == 2));
    BOOST_TEST(pointToLineDistance3({0, 1, 0}, {0, 0, 0}, {0, 0, 3}) == 1.0f);
}

BOOST_AUTO_TEST_CASE(cone_has_72_faces_round_its_apex) {
    const cone c(0, 0, 5, 10, 4);
    BOOST_TEST(cone::kVertices == 73);
    BOOST_TEST(cone::kStep == 0.08726647f);
    BOOST_TEST((c.vertices[72].x == 0 && c.vertices[72].y == 0 && c.vertices[72].z == 5));
    for (int k = 0; k < 72; ++k) {
        const float angle = static_cast<float>(k) * 5.0f * 3.14159265f / 180.0f;
        BOOST_TEST_CONTEXT("base vertex " << k) {
            BOOST_TEST(c.vertices[k].x == 10 * std::cos(angle), boost::test_tools::tolerance(1e-4f));
            BOOST_TEST(c.vertices[k].y == 10 * std::sin(angle), boost::test_tools::tolerance(1e-4f));
            BOOST_TEST(c.vertices[k].z == 1.0f);
        }
    }
    const triangle& last = c.triangles[71];
    BOOST_TEST((last.vertices[0] == &c.vertices[72] && last.vertices[1] == &c.vertices[71] &&
                last.vertices[2] == &c.vertices[0]));
    // The apex normal sums every face: straight along z. Each normal has unit length.
    BOOST_TEST(std::fabs(c.normals[72].x) < 1e-5f);
    BOOST_TEST(std::fabs(c.normals[72].y) < 1e-5f);
    for (const PX_Point3& n : c.normals)
        BOOST_TEST(std::hypot(n.x, n.y, n.z) == 1.0f, boost::test_tools::tolerance(1e-5f));
}

BOOST_AUTO_TEST_CASE(cone_findFacet_hits_within_the_radius_only) {
    cone c(0, 0, 0, 10, 5);
    BOOST_TEST(c.findFacet(20, 0) == nullptr);
    facet* f = c.findFacet(1, 1);
    BOOST_TEST_REQUIRE(f != nullptr);
    BOOST_TEST(f->hitTest(1, 1));
    BOOST_TEST(f->getNumVertices() == 3);
    // (-3, 0.1) lies between the base vertices 35 and 36 (175 and 180 degrees).
    BOOST_TEST(c.findFacet(-3, 0.1f) == &c.triangles[35]);

    triangle t; // the solid sets its vertices; without them nothing is hit
    BOOST_TEST(!t.hitTest(0, 0));
    PX_Point3 a{0, 0, 0}, b{0, 4, 0}, d{4, 0, 0};
    t.vertices[0] = &a;
    t.vertices[1] = &b;
    t.vertices[2] = &d;
    BOOST_TEST(t.hitTest(1, 1));
    BOOST_TEST(!t.hitTest(3, 3));
    t.vertices[1] = &d; // the other winding
    t.vertices[2] = &b;
    BOOST_TEST(t.hitTest(1, 1));
    BOOST_TEST(t.hitTest(2, 2)); // on an edge
    BOOST_TEST(!t.hitTest(3, 3));
}

// One lane per kind of edge against the line y = 0 (and a second line per lane): crossing,
// touching the line at its start or at its end, horizontal on and off the line, not reaching it.
// Lanes without a crossing answer +0.0 and a clear mask bit.
BOOST_AUTO_TEST_CASE(vf_scanLineIntersection_answers_each_lanes_crossing_and_its_mask_bit) {
    struct Edge {
        float x0, y0, x1, y1, y;
        bool crosses;
        float x;
    };
    const Edge edges[] = {
        {-1.f, 1.f, -1.f, -1.f, 0.f, true, -1.f},    // crossing, vertical
        {12.f, -10.f, -8.f, 10.f, 0.f, true, 2.f},   // crossing, slanted
        {10.f, 0.f, 5.f, -10.f, 0.f, true, 10.f},    // touching at its start
        {12.f, -10.f, -8.f, 10.f, 10.f, true, -8.f}, // touching at its end
        {-5.f, 0.f, 5.f, 0.f, 0.f, false, 0.f},      // horizontal on the line
        {-5.f, 2.f, 5.f, 2.f, 0.f, false, 0.f},      // horizontal off the line
        {10.f, 12.f, 5.f, 2.f, 0.f, false, 0.f},     // not reaching the line
        {10.f, -12.f, 5.f, -2.f, 0.f, false, 0.f},   // not reaching it from below
    };
    // Two groups of four lanes.
    for (int group = 0; group < 2; ++group) {
        alignas(16) float x0[4], y0[4], x1[4], y1[4], y[4], x[4];
        int32_t expectedMask = 0;
        for (int lane = 0; lane < 4; ++lane) {
            const Edge& e = edges[group * 4 + lane];
            x0[lane] = e.x0, y0[lane] = e.y0, x1[lane] = e.x1, y1[lane] = e.y1, y[lane] = e.y;
            if (e.crosses) expectedMask |= 1 << lane;
        }
        int32_t mask = -1;
        _mm_store_ps(x, vf_scanLineIntersection(_mm_load_ps(x0), _mm_load_ps(y0), _mm_load_ps(x1),
                                                _mm_load_ps(y1), _mm_load_ps(y), mask));
        BOOST_TEST(mask == expectedMask);
        for (int lane = 0; lane < 4; ++lane) {
            BOOST_TEST_CONTEXT("edge " << group * 4 + lane) {
                BOOST_TEST(x[lane] == edges[group * 4 + lane].x);
                if (!edges[group * 4 + lane].crosses) BOOST_TEST(!std::signbit(x[lane])); // +0.0, not -0.0
            }
        }
    }
    // The self test's two scan lines over its four edges: lanes 0 and 2, then lanes 2 and 3.
    const vf ex0 = _mm_setr_ps(-1.f, -5.f, 12.f, 10.f), ey0 = _mm_setr_ps(1.f, 0.f, -10.f, 12.f);
    const vf ex1 = _mm_setr_ps(-1.f, 5.f, -8.f, 5.f), ey1 = _mm_setr_ps(-1.f, 0.f, 10.f, 2.f);
    int32_t mask = 0;
    vf_scanLineIntersection(ex0, ey0, ex1, ey1, vf_zero, mask);
    BOOST_TEST(mask == 5);
    vf_scanLineIntersection(ex0, ey0, ex1, ey1, _mm_setr_ps(5.f, 2.f, 10.f, 12.f), mask);
    BOOST_TEST(mask == 12);
}

BOOST_AUTO_TEST_SUITE_END()
