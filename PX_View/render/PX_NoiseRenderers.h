// Procedural noise images: grey and gradient-mapped gradient noise, and grey cellular
// (feature-point) noise. Each renderer fills the colour bytes of a context's pixels and keeps the
// alpha the image already has, so a transparent pixel stays transparent. The gradient tables are
// built once per process from a fixed-seed generator of their own, so every process draws the same
// pictures. Coordinates or arguments that are not finite give 0 instead of faulting. editor
// thread (the tables may be built from any thread).
#pragma once

#include <cstdint>

class PX_Colour;
class PX_Context;

// One octave of gradient noise; 0 at whole-number coordinates and for non-finite ones.
double noise2(double x, double y);

// The sum over octaves of noise2(x, y) / scale, scale starting at 1 and multiplied by alpha,
// x and y by beta, after each octave. An octave whose scale is 0 or not finite adds nothing, as
// does a non-finite noise value; no octaves (0 or fewer) give 0.
double perlinNoise2D(double x, double y, double alpha, double beta, int32_t octaves);

// Grey noise: every colour byte becomes trunc(alpha byte x n), n being the pixel's noise
// normalised over the image (0.5 everywhere when all values are equal). A zero side draws nothing.
void renderPerlinNoise(PX_Context* context, double zoomX, double zoomY, double alpha, double beta,
                       int32_t octaves);
// As renderPerlinNoise, the colour evaluated at n as a premultiplied pixel and each of its bytes
// scaled by the existing pixel's alpha.
void renderPerlinNoiseGradient(PX_Context* context, double zoomX, double zoomY, double alpha, double beta,
                               int32_t octaves, const PX_Colour& colour);

// The distance between (x, y) and a feature point (px, py) that cellularNoise ranks by.
using PX_CellularDistance = float (*)(float x, float y, float px, float py);
// (x - px)^2 + (y - py)^2.
float cellularDistanceSquared(float x, float y, float px, float py);

// The smallest distance to a feature point of the 3 x 3 cells around (x, y), limited to 0..1;
// 0 for non-finite coordinates. A null distance function ranks by cellularDistanceSquared.
float cellularNoise(float x, float y, int32_t seed, PX_CellularDistance distance = cellularDistanceSquared);

// Grey cellular noise at zoom^2 / max(w, h) cell units per pixel, not normalised: colour bytes
// trunc(alpha byte x value). Logs "seed %d". A zero side draws nothing.
void renderCellularNoise(PX_Context* context, int32_t seed, float zoom);
