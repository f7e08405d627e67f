#include "PX_View/render/PX_VectorMath.h"

#include "PlexarFrame/runtime/PX_STD.h"

#include <cmath>
#include <limits>

namespace {

PX_Point add(const PX_Point& a, const PX_Point& b) {
    return {a.x + b.x, a.y + b.y};
}

PX_Point sub(const PX_Point& a, const PX_Point& b) {
    return {a.x - b.x, a.y - b.y};
}

PX_Point scale(const PX_Point& a, float k) {
    return {a.x * k, a.y * k};
}

// The unit vector of v; the zero vector stays zero (coinciding path points).
PX_Point unit(const PX_Point& v) {
    const float length = v.length();
    return length > 0.0f ? PX_Point{v.x / length, v.y / length} : PX_Point{};
}

// The left normal (-dy, dx) of a direction.
PX_Point leftNormal(const PX_Point& d) {
    return {-d.y, d.x};
}

// The point at distance r from the centre halfway between two unit directions from it.
PX_Point between(const PX_Point& centre, const PX_Point& u1, const PX_Point& u2, float r) {
    return add(centre, scale(unit(add(u1, u2)), r));
}

float squaredDistance(const PX_Point& a, const PX_Point& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The point of the segment a-b nearest to p.
PX_Point nearestOnSegment(const PX_Point& p, const PX_Point& a, const PX_Point& b) {
    const PX_Point d = sub(b, a);
    const float lengthSquared = d.x * d.x + d.y * d.y;
    if (lengthSquared == 0.0f) return a;
    const float t = ((p.y - a.y) * d.y + (p.x - a.x) * d.x) / lengthSquared;
    if (t < 0.0f) return a;
    if (t > 1.0f) return b;
    return {a.x + t * d.x, a.y + t * d.y};
}

} // namespace

void PX_VectorMath::outLinePath(const PX_Point* path, int32_t n, float r, PX_Point* out,
                                int32_t& inOutCount) {
    if (!path || !out || n < 2) {
        PX_STD::print("outLinePath: a path of %d points has no outline", n);
        inOutCount = 0;
        return;
    }
    const int64_t needed = 2 * static_cast<int64_t>(n) + 6;
    if (inOutCount < needed) {
        PX_STD::print("too many points in outline path!");
        inOutCount = 0;
        return;
    }
    const PX_Point p0 = path[0];
    const PX_Point back = unit(sub(p0, path[1]));
    const PX_Point startNormal = leftNormal(scale(back, -1.0f));
    out[0] = add(p0, scale(back, r));
    out[1] = between(p0, back, startNormal, r);
    out[2] = add(p0, scale(startNormal, r));
    for (int32_t k = 1; k <= n - 2; ++k) {
        const PX_Point normal = leftNormal(unit(sub(path[k + 1], path[k - 1])));
        out[2 + k] = add(path[k], scale(normal, r));
        out[2 * n + 4 - k] = sub(path[k], scale(normal, r));
    }
    const PX_Point q = path[n - 1];
    const PX_Point ahead = unit(sub(q, path[n - 2]));
    const PX_Point endNormal = leftNormal(ahead);
    const PX_Point endRight = scale(endNormal, -1.0f);
    out[n + 1] = add(q, scale(endNormal, r));
    out[n + 2] = between(q, endNormal, ahead, r);
    out[n + 3] = add(q, scale(ahead, r));
    out[n + 4] = between(q, ahead, endRight, r);
    out[n + 5] = add(q, scale(endRight, r));
    out[2 * n + 4] = sub(p0, scale(startNormal, r));
    out[2 * n + 5] = between(p0, scale(startNormal, -1.0f), back, r);
    inOutCount = static_cast<int32_t>(needed);
}

void PX_VectorMath::getClosestPathSegmentPoints(const PX_Point& p, const PX_Point* path, int32_t n,
                                                PX_Point* out, int32_t& segmentCount) {
    if (!path) PX_STD::print("NULL? Why would you do that?!");
    if (n == 0) PX_STD::print("numberOfPointsInPath = 0? Why would you do that?!");
    segmentCount = 0;
    if (!path || n <= 0) {
        PX_STD::print("no points in path found!");
        return;
    }
    if (n == 1 || !out) return; // no segment meets a single point
    int32_t nearest = 0;
    float best = std::numeric_limits<float>::max();
    for (int32_t i = 0; i < n; ++i) {
        const float d = std::sqrt(squaredDistance(p, path[i]));
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    if (nearest == 0) {
        out[0] = path[0];
        out[1] = path[1];
        segmentCount = 1;
    } else if (nearest == n - 1) {
        out[0] = path[n - 1];
        out[1] = path[n - 2];
        segmentCount = 1;
    } else {
        out[0] = path[nearest - 1];
        out[1] = path[nearest];
        out[2] = path[nearest + 1];
        out[3] = path[nearest];
        segmentCount = 2;
    }
}

void PX_VectorMath::getShortestVecFromPointToLine(const PX_Point& p, const PX_Point& a, const PX_Point& b,
                                                  PX_Point& out) {
    out = sub(p, nearestOnSegment(p, a, b));
}

namespace {

// Writes the stroke outline's two sides into one array: the left side from the start upwards, the
// right side from the end of the capacity downwards, so neither needs to know the other's length.
class OutlineSides {
public:
    OutlineSides(PX_Point* out, int32_t capacity) : out(out), capacity(capacity), right(capacity - 1) {}

    int32_t room() const { return right - left + 1; }
    void addLeft(const PX_Point& p) { out[left++] = p; }
    void addRight(const PX_Point& p) { out[right--] = p; }
    PX_Point firstLeft() const { return out[0]; }
    PX_Point firstRight() const { return out[capacity - 1]; }
    bool hasPoints() const { return left > 0; }

    // Moves the right side behind the left one and answers the whole count.
    int32_t join() {
        int32_t count = left;
        for (int32_t i = right + 1; i < capacity; ++i) out[count++] = out[i];
        return count;
    }

private:
    PX_Point* out;
    int32_t capacity;
    int32_t left = 0;
    int32_t right;
};

// The joint of one side at P between the offset segments (A + na, P + na) and (P + nb, N + nb):
// nothing when they are parallel (answers false), else their intersection, or a bevel of three
// points when the outer side of a turn sharper than 120 degrees would put it too far out.
template <typename Emit>
bool addJoint(const PX_Point& A, const PX_Point& P, const PX_Point& N, const PX_Point& na, const PX_Point& nb,
              float r, Emit emit) {
    const PX_Point a0 = add(A, na), a1 = add(P, na);
    const PX_Point b0 = add(P, nb), b1 = add(N, nb);
    const PX_Point da = sub(a1, a0), db = sub(b1, b0);
    const float denominator = db.y * da.x - db.x * da.y;
    if (std::fabs(denominator) < 1e-5f) return false;
    const float ua = (db.x * (a0.y - b0.y) - db.y * (a0.x - b0.x)) / denominator;
    const float ub = (da.x * (a0.y - b0.y) - da.y * (a0.x - b0.x)) / denominator;
    const PX_Point m = add(a0, scale(da, ua));
    const bool inner = ua >= 0.0f && ua <= 1.0f && ub >= 0.0f && ub <= 1.0f;
    if (inner || squaredDistance(a1, b0) <= 3.0f * r * r) {
        emit(m);
    } else {
        emit(a1);
        emit(add(P, scale(unit(sub(m, P)), r)));
        emit(b0);
    }
    return true;
}

} // namespace

bool outLinePathWithJoins(const PX_Point* path, int32_t n, float r, PX_Point* out, int32_t& inOutCount) {
    const int32_t capacity = inOutCount;
    inOutCount = 0;
    if (!path || !out || n < 2) return false;
    const bool closed = path[0] == path[n - 1];
    if (closed && n < 3) return false;
    // A closed path goes round once more to its second point, so that the joint at the start is
    // made like every other; the caller's array is only read.
    const int32_t m = closed ? n + 1 : n;
    auto at = [&](int32_t i) { return i < n ? path[i] : path[1]; };
    // What the last step needs: a flat end on each side, or the closing points and the separator.
    const int32_t tail = closed ? 3 : 2;
    const int32_t head = closed ? 0 : 2;
    if (capacity < head + tail + (closed ? 2 : 0)) return false;
    OutlineSides sides(out, capacity);
    if (!closed) {
        const PX_Point n0 = scale(leftNormal(unit(sub(path[1], path[0]))), r);
        sides.addLeft(add(path[0], n0));
        sides.addRight(sub(path[0], n0));
    }
    PX_Point anchor = path[0];
    int32_t last = m - 1; // the point the open outline ends at
    bool complete = true;
    for (int32_t i = 1; i <= m - 2; ++i) {
        if (sides.room() < 6 + tail) {
            complete = false;
            last = i;
            break;
        }
        const PX_Point P = at(i), N = at(i + 1);
        const PX_Point na = scale(leftNormal(unit(sub(P, anchor))), r);
        const PX_Point nb = scale(leftNormal(unit(sub(N, P))), r);
        const bool joined = addJoint(anchor, P, N, na, nb, r, [&](const PX_Point& p) { sides.addLeft(p); });
        if (!joined) continue;
        addJoint(anchor, P, N, scale(na, -1.0f), scale(nb, -1.0f), r,
                 [&](const PX_Point& p) { sides.addRight(p); });
        anchor = P;
    }
    if (closed) {
        if (!sides.hasPoints()) return false; // every joint straight: a closed path without area
        sides.addLeft(sides.firstLeft());
        sides.addLeft({PX_Point::kSeparator, PX_Point::kSeparator});
        sides.addRight(sides.firstRight());
    } else {
        const PX_Point q = at(last);
        const PX_Point nq = scale(leftNormal(unit(sub(q, anchor))), r);
        sides.addLeft(add(q, nq));
        sides.addRight(sub(q, nq));
    }
    inOutCount = sides.join();
    return complete;
}

int32_t simplifyPath(PX_Point* path, int32_t n, float radius, float tolerance) {
    if (!path || n < 3) return n;
    int32_t kept = 0;
    for (int32_t j = 1; j <= n - 2; ++j) {
        const PX_Point& K = path[kept];
        const PX_Point P = path[j];
        if (std::sqrt(squaredDistance(P, K)) < radius) continue;
        if (std::sqrt(squaredDistance(P, nearestOnSegment(P, K, path[j + 1]))) < tolerance) continue;
        path[++kept] = P;
    }
    const PX_Point lastPoint = path[n - 1];
    if (!(lastPoint == path[kept])) path[++kept] = lastPoint;
    return kept + 1;
}

float pointToLineDistance3(const PX_Point3& P, const PX_Point3& A, const PX_Point3& B, PX_Point3* foot) {
    const float dx = B.x - A.x, dy = B.y - A.y, dz = B.z - A.z;
    const float lengthSquared = dx * dx + dy * dy + dz * dz;
    const float g = lengthSquared > 0.0f
                        ? ((P.x - A.x) * dx + (P.y - A.y) * dy + (P.z - A.z) * dz) / lengthSquared
                        : 0.0f;
    const PX_Point3 F{A.x + g * dx, A.y + g * dy, A.z + g * dz};
    if (foot) *foot = F;
    const float ex = P.x - F.x, ey = P.y - F.y, ez = P.z - F.z;
    return std::sqrt(ex * ex + ey * ey + ez * ez);
}

vf vf_scanLineIntersection(vf x0, vf y0, vf x1, vf y1, vf y, int32_t& mask) {
    const vf a = _mm_sub_ps(y0, y);
    const vf b = _mm_sub_ps(y1, y);
    const vf crosses = _mm_and_ps(_mm_cmple_ps(_mm_mul_ps(a, b), vf_zero), _mm_cmpneq_ps(a, b));
    const vf x = _mm_add_ps(x0, _mm_div_ps(_mm_mul_ps(a, _mm_sub_ps(x1, x0)), _mm_sub_ps(a, b)));
    mask = _mm_movemask_ps(crosses);
    return _mm_and_ps(x, crosses);
}
