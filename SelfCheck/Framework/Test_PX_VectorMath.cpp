// The renderer's geometry routines: the four-lane scan-line intersection, the outline of a
// polyline, the path segments next to a point and the shortest vector from a point to a segment.
#include "PX_View/render/PX_VectorMath.h"
#include "SelfCheck/SelfCheck_Case.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
const float tolerance = 0.0001f;

float distance(const PX_Point& a, const PX_Point& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The outline of `path` (five points) at half width `offset` into `out` (2000 points); answers
// the points written.
int32_t outline(const PX_Point* path, float offset, PX_Point* out) {
    std::memset(static_cast<void*>(out), 0, sizeof(PX_Point) * 2000);
    int32_t count = 2000;
    PX_VectorMath::outLinePath(path, 5, offset, out, count);
    return count;
}

// The shortest vector from p to the path segments next to p; both coordinates -FLT_MAX when no
// segment came back.
PX_Point directionTo(const PX_Point& p, const PX_Point* path) {
    PX_Point segments[5];
    std::memset(static_cast<void*>(segments), 0, sizeof segments);
    int32_t segmentCount = -1;
    PX_VectorMath::getClosestPathSegmentPoints(p, path, 5, segments, segmentCount);
    PX_Point directionVec;
    directionVec.x = -3.4028235e38f;
    directionVec.y = -3.4028235e38f;
    float best = FLT_MAX;
    for (int32_t i = 0; i < segmentCount; ++i) {
        PX_Point v;
        PX_VectorMath::getShortestVecFromPointToLine(p, segments[2 * i], segments[2 * i + 1], v);
        const float length = std::sqrt(v.x * v.x + v.y * v.y);
        if (length < best) {
            directionVec = v;
            best = length;
        }
    }
    return directionVec;
}

} // namespace

// The two checks of one probe point: a vector was found, and it is no longer than `limit` (a
// macro, so that each check reports the name of the limit it was given).
#define PX_CHECK_DIRECTION(p, path, limit)                                                                   \
    do {                                                                                                     \
        const PX_Point directionVec = directionTo(p, path);                                                  \
        BOOST_CHECK_EQUAL(true, directionVec.x != -3.402823466e+38F && directionVec.y != -3.402823466e+38F); \
        if (directionVec.length() > limit + tolerance)                                                       \
            std::printf("directionVec.length() <= offset, length %f, offset %f\n", directionVec.length(),    \
                        static_cast<double>(limit));                                                         \
        BOOST_CHECK_EQUAL(true, directionVec.length() <= limit + tolerance);                                 \
    } while (0)

namespace {
const PX_Point straightPath[5] = {{0.f, 0.f}, {1.2f, 0.f}, {2.4f, 0.f}, {3.2f, 0.f}, {4.f, 0.f}};
} // namespace

// The runner reports a check by its source text, spacing included: the layout below is kept.
// clang-format off
PX_SELFCHECK_CASE(px_vectorMath_vf_scanLineIntersection) {
    const vf x0 = _mm_setr_ps(-1.f, -5.f, 12.f, 10.f);
    const vf y0 = _mm_setr_ps(1.f, 0.f, -10.f, 12.f);
    const vf x1 = _mm_setr_ps(-1.f, 5.f, -8.f, 5.f);
    const vf y1 = _mm_setr_ps(-1.f, 0.f, 10.f, 2.f);

    int32_t testMask1 = 0;
    vf outX = vf_scanLineIntersection(x0, y0, x1, y1, _mm_set1_ps(0.f), testMask1);
    BOOST_CHECK_EQUAL(testMask1, 1 + 4);
    BOOST_CHECK_EQUAL(true, ( outX[ 0 ] <= (-1.f+tolerance) && outX[ 0 ] >= (-1.f-tolerance) ));
    BOOST_CHECK_EQUAL(true, outX[ 1 ] == 0.f);
    BOOST_CHECK_EQUAL(true, ( outX[ 2 ] <= (2.f+tolerance) && outX[ 2 ] >= (2.f-tolerance) ));
    BOOST_CHECK_EQUAL(true, outX[ 3 ] == 0.f);

    int32_t testMask2 = 0;
    outX = vf_scanLineIntersection(x0, y0, x1, y1, _mm_setr_ps(5.f, 2.f, 10.f, 12.f), testMask2);
    BOOST_CHECK_EQUAL(testMask2, 4 + 8);
    BOOST_CHECK_EQUAL(true, outX[ 0 ] == 0.f);
    BOOST_CHECK_EQUAL(true, outX[ 1 ] == 0.f);
    BOOST_CHECK_EQUAL(true, ( outX[ 2 ] <= (-8.f+tolerance) && outX[ 2 ] >= (-8.f-tolerance) ));
    BOOST_CHECK_EQUAL(true, ( outX[ 3 ] <= (10.f+tolerance) && outX[ 3 ] >= (10.f-tolerance) ));
}

PX_SELFCHECK_CASE(px_vectorMath_outLinePath) {
    const float offset = 3.f;
    PX_Point out[2000];
    const int32_t count = outline(straightPath, offset, out);
    for (int32_t i = 0; i < count; ++i) {
        float closetDist = FLT_MAX;
        for (const PX_Point& point : straightPath) {
            const float d = distance(out[i], point);
            if (d < closetDist) closetDist = d;
        }
        BOOST_CHECK_EQUAL(true, closetDist <= offset + tolerance && closetDist >= offset - tolerance);
    }
}

PX_SELFCHECK_CASE(px_vectorMath_getClosestPathSegmentPoints) {
    PX_Point out[2000];
    const int32_t count = outline(straightPath, 3.f, out);
    for (int32_t i = 0; i < count; ++i) {
        float best = FLT_MAX;
        PX_Point nearest;
        for (const PX_Point& point : straightPath) {
            const float d = distance(out[i], point);
            if (d < best) {
                best = d;
                nearest = point;
            }
        }
        PX_Point segments[5];
        std::memset(static_cast<void*>(segments), 0, sizeof segments);
        int32_t segmentCount = -1;
        PX_VectorMath::getClosestPathSegmentPoints(out[i], straightPath, 5, segments, segmentCount);
        bool isOneOfTheFoundPoints = false;
        for (int32_t k = 0; k < segmentCount && k < 5; ++k)
            if (segments[k].x == nearest.x && segments[k].y == nearest.y) isOneOfTheFoundPoints = true;
        BOOST_CHECK_EQUAL(true, isOneOfTheFoundPoints);
    }
}

PX_SELFCHECK_CASE(px_vectorMath_getShortestVecFromPointToLine) {
    const PX_Point path[5] = {{0.f, 0.f}, {100.2f, 0.f}, {200.4f, 100.f}, {300.2f, 200.f}, {400.f, 0.f}};
    const float offset = 2.8f;
    PX_Point out[2000];
    const int32_t count = outline(path, offset, out);
    for (int32_t i = 0; i < count; ++i) PX_CHECK_DIRECTION(out[i], path, offset);
    for (int32_t i = 0; i + 1 < count; ++i) {
        PX_Point p;
        p.x = out[i].x + (out[i + 1].x - out[i].x) * 0.5f;
        p.y = out[i].y + (out[i + 1].y - out[i].y) * 0.5f;
        PX_CHECK_DIRECTION(p, path, offset);
    }
    for (int i = 0; i < 50; ++i) {
        for (int j = 0; j < 50; ++j) {
            PX_Point p;
            p.x = 300.2f + static_cast<float>(i - 25);
            p.y = 200.f + static_cast<float>(j - 25);
            const float distForCheck = distance(p, path[3]);
            PX_CHECK_DIRECTION(p, path, distForCheck);
        }
    }
}
// clang-format on
