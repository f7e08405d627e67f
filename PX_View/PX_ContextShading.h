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
