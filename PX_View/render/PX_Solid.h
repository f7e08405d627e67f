// Small 3-D solids that the shaded-primitive and composite controls hit-test and light: a solid
// (`primitive`) is made of faces (`facet`), here triangles over vertices the solid owns. The cone
// has its apex at the given centre and its base circle of 72 vertices (every 5 degrees) at
// z - height. Coordinates are editor pixels; z grows towards the viewer. editor thread only.
#pragma once

#include "PX_View/render/PX_VectorMath.h"

#include <cstdint>

class facet {
public:
    virtual ~facet() = default;
    // Whether (x, y) lies inside the face's projection on the screen (edges count as inside).
    virtual bool hitTest(float x, float y) = 0;
    virtual int32_t getNumVertices() = 0;
    virtual PX_Point3** getVertices() = 0;
    virtual PX_Point3** getVertexNormals() = 0;
};

class triangle : public facet {
public:
    triangle() = default;
    // Either winding works.
    bool hitTest(float x, float y) override;
    int32_t getNumVertices() override { return 3; }
    PX_Point3** getVertices() override { return vertices; }
    PX_Point3** getVertexNormals() override { return normals; }

    PX_Point3 faceNormal;
    PX_Point3* vertices[3] = {}; // A, B, C, owned by the solid
    PX_Point3* normals[3] = {};  // their vertex normals, owned by the solid
};

class primitive {
public:
    virtual ~primitive() = default;
    virtual PX_Point3 getNormalAt(float x, float y, float z) = 0;
    // The face under the screen point, or null.
    virtual facet* findFacet(float x, float y) = 0;
};

class cone : public primitive {
public:
    static constexpr int32_t kBaseVertices = 72;
    static constexpr int32_t kVertices = kBaseVertices + 1; // the apex last
    static constexpr float kStep = 0.08726647f;             // 5 degrees in radians

    cone(float x, float y, float z, float radius, float height);
    PX_Point3 getNormalAt(float, float, float) override { return {}; }
    // Null beyond the radius from the apex; else the first triangle that holds the point.
    facet* findFacet(float x, float y) override;

    PX_Point3 vertices[kVertices];
    PX_Point3 normals[kVertices];
    triangle triangles[kBaseVertices];
    float radius;
    float height;
};
