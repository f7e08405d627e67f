// The patch cables' shape and drawing: the sagging path between two ends, its bounds, the part of
// it near a redraw rectangle, and the five weights ("thick", "slim", "line", "hair", "natural")
// in four transparencies ("solid", "see thru", "x-ray", "ghosted"). "natural" shades every pixel
// with a light model (WireShader); that costly form is drawn by the wire paint thread, the others
// on the editor thread. Everything here takes its settings by value, so a drawing on the paint
// thread reads nothing the editor thread changes. Coordinates are editor units; colours 0 to 1.
// Pure functions, any thread (each call on its own context).
#pragma once

#include "PX_View/render/PX_ContextShading.h"
#include "PX_View/render/PX_Rect.h"

#include <cstdint>

class PX_Context;

// Plain colour channels 0 to 1.
struct PX_WireRGBA {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};

// The light model's four values (the Wire In's inspector properties).
struct PX_WireShading {
    float ambientLightOffset = 0.05f;
    float roundness = 0.35f;
    float lightNShadow = 0.35f;
    float highLight = 0.18f;
};

// How cables are drawn: indexes of the "WireWeight" and "WireTransparency" choices, and the
// shading values.
struct PX_WireStyle {
    int32_t weight = 1;       // 0 thick, 1 slim, 2 line, 3 hair, 4 natural
    int32_t transparency = 1; // 0 solid, 1 see thru, 2 x-ray, 3 ghosted
    PX_WireShading shading;
};

namespace PX_WireDrawing {

constexpr int32_t kWeightThick = 0;
constexpr int32_t kWeightSlim = 1;
constexpr int32_t kWeightLine = 2;
constexpr int32_t kWeightHair = 3;
constexpr int32_t kWeightNatural = 4;
constexpr int32_t kSolid = 0;
// A computed path has 16 to 64 samples before simplification.
constexpr int32_t kMinSamples = 16;
constexpr int32_t kMaxSamples = 64;
// The sag never reaches further than this below the lower end.
constexpr float kMaxSag = 60.0f;
// A cable's redraw rectangle is its path's bounds grown by this on every side.
constexpr float kRedrawMargin = 8.0f;
// Segments within this of a redraw rectangle are drawn; fewer than kMinPartial segments: all.
constexpr float kVisibleReach = 20.0f;
constexpr int32_t kMinPartial = 5;
// The light of the "natural" shading stands here (editor units).
constexpr float kLightX = 500.0f;
constexpr float kLightY = 1240.0f;
// Room of the outline buffer of a natural cable: 2 x 256 + 6 points fit.
constexpr int32_t kOutlineRoom = 2000;

// Thickness of a weight as the editor draws it (any other index: 9).
float weightThickness(int32_t weight);
// Thickness of a weight for a cached picture: 0 gives 9, 1 7, 2 and 4 3, 3 1, other 9.
float jobThickness(int32_t weight);
// The alpha factor of a "natural" cable in the transparency (1, 0.5, 0.35, 0.2; other 1).
float naturalAlpha(int32_t transparency);

// The control point of the curve between the ends: halfway across, sagging by the distance but
// never more than kMaxSag below the lower end.
PX_Point controlPoint(PX_Point a, PX_Point b);
// The samples of a cable between the ends: a tenth of their distance, 16 to 64 (16 when the
// distance is not a number).
int32_t wireSamples(PX_Point a, PX_Point b);
// Samples the cable from its upper end to its lower end into out (room for kMaxSamples points)
// and simplifies it; answers the count (0 for an end that is not a number).
int32_t makeWirePath(PX_Point* out, PX_Point a, PX_Point b);
// floor of the smallest coordinates, ceiling of the spans; empty for no points.
PX_Rect wirePathBounds(const PX_Point* points, int32_t count);
// wirePathBounds grown by kRedrawMargin on every side.
PX_Rect redrawRect(const PX_Point* points, int32_t count);
// The range of points to draw for the rectangle: one point beyond the first and last segment
// whose bounding box meets the rectangle grown by kVisibleReach. False when none does.
bool findVisibleSegments(const PX_Rect& rect, const PX_Point* points, int32_t count, int32_t& first,
                         int32_t& last);
// The vector from p to the nearest point of the segment a-b.
PX_Point pointToSegmentVector(PX_Point p, PX_Point a, PX_Point b);
// The cable in the style's weight and transparency (natural: the quick unshaded form).
void drawWire(const PX_Rect& rect, PX_Context* context, const PX_Point* points, int32_t count,
              const PX_WireRGBA& colour, const PX_WireStyle& style);
// The natural cable of thickness T: shaded per pixel with WireShader, or the quick form of three
// layers.
void drawNaturalWire(const PX_Rect& rect, PX_Context* context, const PX_Point* points, int32_t count,
                     const PX_WireRGBA& colour, bool shaded, float thickness, const PX_WireStyle& style);

} // namespace PX_WireDrawing

// The light model of a natural cable: a pixel's depth in the cable (its distance from the path
// against the radius) and its side towards the light give its brightness and highlight.
class WireShader : public PathShader {
public:
    WireShader(const PX_Point* pathPoints, int32_t pathCount, float pathRadius, const PX_WireShading& values)
        : points(pathPoints), count(pathCount), radius(pathRadius), shading(values) {}
    void shade(float x, float y, PX_Colour& colour) override;
    // The brightness factor and the highlight added at (x, y) (what shade applies to each channel).
    void lightAt(float x, float y, float& brightness, float& highlight) const;

private:
    const PX_Point* points;
    int32_t count;
    float radius;
    PX_WireShading shading;
};
