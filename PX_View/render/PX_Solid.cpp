/*
 * Builds and hit-tests the cone. The constructor places 72 base vertices on a circle with the apex
 * after them. It links one triangle per base edge by pointer to these shared vertices and normals.
 * Each face's unit normal is summed into its three vertex normals, which are normalised at the
 * end. findFacet first rejects points farther than the radius from the apex in x and y, then asks
 * each triangle in turn.
 */
#include "PX_View/render/PX_Solid.h"

#include <cmath>

namespace {

// A zero-length vector is left as it is rather than divided by zero.
void normalise(PX_Point3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length > 0.0f) {
        v.x /= length;
        v.y /= length;
        v.z /= length;
    }
}

void accumulate(PX_Point3& into, const PX_Point3& v) {
    into.x += v.x;
    into.y += v.y;
    into.z += v.z;
}

} // namespace

bool triangle::hitTest(float x, float y) {
    if (!vertices[0] || !vertices[1] || !vertices[2]) return false;
    const PX_Point3& A = *vertices[0];
    const PX_Point3& B = *vertices[1];
    const PX_Point3& C = *vertices[2];
    // Each e is an edge function of the point against one side. The point is accepted when all
    // three have the same sign, whichever way the triangle winds.
    const float e1 = (C.y - y) * B.x + (y - B.y) * C.x + (B.y - C.y) * x;
    const float e2 = (B.y - y) * A.x + (y - A.y) * B.x + (A.y - B.y) * x;
    const float e3 = (A.y - y) * C.x + (y - C.y) * A.x + (C.y - A.y) * x;
    const bool s1 = e1 >= 0.0f, s2 = e2 >= 0.0f, s3 = e3 >= 0.0f;
    return s1 == s2 && s2 == s3;
}

cone::cone(float x, float y, float z, float radius, float height) : radius(radius), height(height) {
    PX_Point3& apex = vertices[kBaseVertices];
    apex = {x, y, z};
    const float baseZ = z - height;
    // A quarter turn of angles, turned by 90 degrees into the other three quarters.
    constexpr int32_t quarter = kBaseVertices / 4;
    // quarter is 18, and 18 steps of 5 degrees cover 90 degrees. For k 0, vertices 0, 18, 36 and
    // 54 lie at (x + r, y), (x, y + r), (x - r, y) and (x, y - r).
    for (int32_t k = 0; k < quarter; ++k) {
        const float angle = static_cast<float>(k) * kStep;
        const float c = radius * std::cos(angle);
        const float s = radius * std::sin(angle);
        vertices[k] = {x + c, y + s, baseZ};
        vertices[k + quarter] = {x - s, y + c, baseZ};
        vertices[k + 2 * quarter] = {x - c, y - s, baseZ};
        vertices[k + 3 * quarter] = {x + s, y - c, baseZ};
    }
    for (int32_t k = 0; k < kBaseVertices; ++k) {
        // c wraps, so triangle 71 joins base vertex 71 back to vertex 0.
        const int32_t b = k, c = (k + 1) % kBaseVertices;
        triangle& t = triangles[k];
        t.vertices[0] = &apex;
        t.vertices[1] = &vertices[b];
        t.vertices[2] = &vertices[c];
        t.normals[0] = &normals[kBaseVertices];
        t.normals[1] = &normals[b];
        t.normals[2] = &normals[c];
        const PX_Point3& A = apex;
        const PX_Point3 ac{vertices[c].x - A.x, vertices[c].y - A.y, vertices[c].z - A.z};
        const PX_Point3 ab{vertices[b].x - A.x, vertices[b].y - A.y, vertices[b].z - A.z};
        // The cross product of the edges ac and ab gives this face's orientation.
        t.faceNormal = {ac.y * ab.z - ac.z * ab.y, ac.z * ab.x - ac.x * ab.z, ac.x * ab.y - ac.y * ab.x};
        normalise(t.faceNormal);
        accumulate(normals[kBaseVertices], t.faceNormal);
        accumulate(normals[b], t.faceNormal);
        accumulate(normals[c], t.faceNormal);
    }
    // Normalising the sums turns each vertex normal into the direction of its adjacent face
    // normals' average.
    for (PX_Point3& n : normals) normalise(n);
}

facet* cone::findFacet(float x, float y) {
    const PX_Point3& apex = vertices[kBaseVertices];
    const float dx = x - apex.x, dy = y - apex.y;
    // The distance is measured in x and y only; z plays no part.
    if (std::sqrt(dx * dx + dy * dy) > radius) return nullptr;
    for (triangle& t : triangles) {
        if (t.hitTest(x, y)) return &t;
    }
    return nullptr;
}
