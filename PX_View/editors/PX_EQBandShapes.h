// The band shapes the EQ views draw their curves from: each adds one band's smooth outline (bell,
// shelf, low pass, high pass, band pass) to the y of a row of points and leaves x alone. They are a
// drawing aid, not a filter simulation. Pure functions: the four-band views use the fixed numbers
// of the 101-point, 221 x 117 reference (`PX_EQShapeScale::reference`); the generic view derives
// them from its point count and scales the amounts by its size (`PX_EQShapeScale::sized`).
// Bad input adds nothing: a non-finite frequency, amount or Q, or a Q that makes the width
// non-positive; every width and corner is held within 0..count before it becomes an index.
#pragma once

#include <cstdint>

struct PX_EQPoint {
    float x = 0.0f;
    float y = 0.0f;
};

enum class PX_EQShape : int32_t { kPeak, kLowShelf, kHighShelf, kLowPass, kHighPass, kBandPass };

struct PX_EQShapeScale {
    bool sized = false; // numbers from the point count, amounts times sy
    float sx = 1.0f;
    float sy = 1.0f;
    static PX_EQShapeScale reference() { return {}; }
    static PX_EQShapeScale forSize(float sx, float sy) { return {true, sx, sy}; }
};

namespace PX_EQBandShapes {

// The bell function (1 + S(a)) / 2, S the sine's Taylor polynomial to a^9, in single precision.
float bell(float a);

void addPeak(PX_EQPoint* points, int32_t count, float frequency, float amount, float q,
             const PX_EQShapeScale& scale);
void addLowShelf(PX_EQPoint* points, int32_t count, float frequency, float amount, float q,
                 const PX_EQShapeScale& scale);
void addHighShelf(PX_EQPoint* points, int32_t count, float frequency, float amount, float q,
                  const PX_EQShapeScale& scale);
void addLowPass(PX_EQPoint* points, int32_t count, float frequency, float amount, float q,
                const PX_EQShapeScale& scale);
void addHighPass(PX_EQPoint* points, int32_t count, float frequency, float amount, float q,
                 const PX_EQShapeScale& scale);
void addBandPass(PX_EQPoint* points, int32_t count, float frequency, float amount, float q,
                 const PX_EQShapeScale& scale);
// The shape by kind (one call for the views' layout tables).
void add(PX_EQShape shape, PX_EQPoint* points, int32_t count, float frequency, float amount, float q,
         const PX_EQShapeScale& scale);

} // namespace PX_EQBandShapes
