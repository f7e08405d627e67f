// What the drawing context asks of the lights and shaded primitives that register with it. The
// light and primitive controls of the GUI toolkit implement these; the context keeps them without
// owning them and asks each to prepare itself (fetch its colours, precompute its shading) when it
// registers. editor thread only.
#pragma once

class PX_ContextLight {
public:
    virtual ~PX_ContextLight() = default;
    virtual void prepareShading() = 0;
};

class PX_ContextPrimitive {
public:
    virtual ~PX_ContextPrimitive() = default;
    virtual void prepareShading() = 0;
};

class PX_Colour;

// A per-pixel shader a caller may hand to PX_Context::fillPolygon: called for each pixel painted,
// with the pixel's centre relative to the context's origin and a colour holding the row's colour;
// it may change the colour's red, green and blue (the coverage alpha is already fixed).
class PathShader {
public:
    virtual ~PathShader() = default;
    virtual void shade(float x, float y, PX_Colour& colour) = 0;
};
