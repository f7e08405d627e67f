// What the drawing context asks of the lights and shaded primitives that register with it. The
// light and primitive controls of the GUI toolkit implement these; the context keeps them without
// owning them and asks each to prepare itself (fetch its colours, precompute its shading) when it
// registers. A light reaches the primitives only through the context's list. editor thread only.
#pragma once

#include "PX_View/render/PX_VectorMath.h"

class PX_Colour;
class PX_Context;

class PX_ContextPrimitive {
public:
    virtual ~PX_ContextPrimitive() = default;
    // Called by the context when the primitive registers.
    virtual void prepare() = 0;
    // The ray from origin along the unit direction: whether it hits the primitive, the hit point,
    // the surface normal there and the signed distance along the ray. A miss may leave point, normal
    // and distance as the caller preset them.
    virtual bool intersect(const PX_Point3& origin, const PX_Point3& direction, PX_Point3& point,
                           PX_Point3& normal, float& distance) = 0;
};

class PX_ContextLight {
public:
    virtual ~PX_ContextLight() = default;
    // The light reaching the point of the primitive being lit, with shadows of the context's other
    // primitives: the unit direction from the light to the point and the intensity. lightSoft
    // gives a penumbra; lightHard a sharp shadow and false for a point in shadow.
    virtual bool lightSoft(PX_Context* lights, PX_ContextPrimitive* primitive, const PX_Point3& point,
                           PX_Point3& direction, float& intensity) = 0;
    virtual bool lightHard(PX_Context* lights, PX_ContextPrimitive* primitive, const PX_Point3& point,
                           PX_Point3& direction, float& intensity) = 0;
    // The factor of the specular exponent, the specular strength and the light's colour.
    virtual float getSoftnessFactor() = 0;
    virtual float getSpecularity() = 0;
    virtual const PX_Colour& getLightColour() = 0;
    // Called by the context when the light registers.
    virtual void prepareLight() = 0;
};

// A per-pixel shader a caller may hand to PX_Context::fillPolygon: called for each pixel painted,
// with the pixel's centre relative to the context's origin and a colour holding the row's colour;
// it may change the colour's red, green and blue (the coverage alpha is already fixed).
class PathShader {
public:
    virtual ~PathShader() = default;
    virtual void shade(float x, float y, PX_Colour& colour) = 0;
};
