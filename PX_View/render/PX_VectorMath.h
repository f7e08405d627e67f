// PX_VectorMath: polyline geometry on caller-owned point arrays: outlines of thick lines (with
// octagonal caps, or with mitred joins for strokes), the path segments next to a point, the vector
// from a point to a segment, the simplification of a polyline, and the crossings of four edges
// with scan lines at once. Nothing here writes past the capacity it is given or into the path it
// reads. Pure functions, any thread.
#pragma once

#include "PX_View/render/PX_Rect.h"
#include "PlexarFrame/runtime/PX_math.h"

#include <cstdint>

struct PX_Point3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

namespace PX_VectorMath {

// The outline of a line of half width r along the path (count >= 2) with octagonal caps and no
// joins: 2 x count + 6 points, each at distance r from its path point. On entry inOutCount is the
// capacity of out; on return the points written. Too small a capacity writes nothing, logs and
// answers 0, as does a path of fewer than two points.
void outLinePath(const PX_Point* path, int32_t count, float r, PX_Point* out, int32_t& inOutCount);

// The path segments that meet at the path point nearest to p, each as start and end point, the
// nearest point being the second of an interior pair: out holds [p0, p1] or [pLast, pLast-1]
// (segmentCount 1) or [p(i-1), p(i), p(i+1), p(i)] (segmentCount 2). out has room for 4 points.
// A null or empty path (logged), and a path of one point, answer segmentCount 0.
void getClosestPathSegmentPoints(const PX_Point& p, const PX_Point* path, int32_t count, PX_Point* out,
                                 int32_t& segmentCount);

// The vector from the point of the segment a-b nearest to p, to p.
void getShortestVecFromPointToLine(const PX_Point& p, const PX_Point& a, const PX_Point& b, PX_Point& out);

} // namespace PX_VectorMath

// The outline of a stroke of half width r with mitred joins (turns beyond 120 degrees get a bevel
// of three points). An open path gives one closed polygon with flat ends; a closed path (first
// point equal to the last) two rings of opposite direction with a separator between them, which a
// non-zero fill turns into a band. On entry inOutCount is the capacity of out, on return the points
// written. An outline that would not fit is cut at the last joint that fits and answers false, as
// does a path without a segment, which writes nothing; the caller logs.
bool outLinePathWithJoins(const PX_Point* path, int32_t count, float r, PX_Point* out, int32_t& inOutCount);

// Drops in place the interior points within radius of the last kept point and those within
// tolerance of the chord from the last kept point to their successor; keeps the first and the last
// point. Answers the new count.
int32_t simplifyPath(PX_Point* path, int32_t count, float radius, float tolerance);

// The distance from P to the infinite line through A and B, and the foot point on it when foot is
// given. A line whose points coincide counts its foot as A.
float pointToLineDistance3(const PX_Point3& P, const PX_Point3& A, const PX_Point3& B,
                           PX_Point3* foot = nullptr);

// The crossings of four edges with scan lines, one edge and one line per lane: edge i runs from
// (x0, y0) to (x1, y1) in lane i and meets the line at height y. With a = y0 - y and b = y1 - y
// a lane crosses when a x b <= 0 and a != b (the edge reaches or touches the line and is not
// horizontal); its x is x0 + a (x1 - x0) / (a - b) in single precision. Lanes without a crossing
// answer +0.0, whatever was computed there (the NaN of a horizontal edge included); bit i of mask
// is set when lane i crosses. Any thread, realtime-safe.
vf vf_scanLineIntersection(vf x0, vf y0, vf x1, vf y1, vf y, int32_t& mask);
