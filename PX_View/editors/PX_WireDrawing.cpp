/*
 * Builds and draws the patch cables. makeWirePath samples a sagging quadratic curve between the
 * two ends into a point array and simplifies it, and the bounds and redraw rectangles come from
 * those points. drawWire draws the visible part in the style's weight and transparency: a plain
 * stroke for Line and Hair, a tube of strands graded from the cable colour to a black edge for the
 * heavier weights, and filled outlines for Natural through drawNaturalWire. WireShader lights each
 * pixel of a shaded natural cable from its nearest path segment and a fixed light position.
 */
#include "PX_View/editors/PX_WireDrawing.h"

#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_VectorMath.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace PX_WireDrawing {

namespace {

constexpr float kPi = 3.14159265358979f;

// edgeAlpha is the alpha of the black edge strands, cableAlpha replaces the colour's alpha unless
// negative, and strandWidth is each strand's stroke width.
struct Transparency {
    float edgeAlpha;
    float cableAlpha; // below 0: the colour's own
    float strandWidth;
};

// Index 0, and any unknown index, keeps opaque edges, the colour's own alpha and 2-pixel strands;
// indices 1 to 3 fade both edge and cable to 0.5, 0.35 and 0.2 with 1-pixel strands.
Transparency transparencyOf(int32_t index) {
    switch (index) {
    case 0:
        return {1.0f, -1.0f, 2.0f};
    case 1:
        return {0.5f, 0.5f, 1.0f};
    case 2:
        return {0.35f, 0.35f, 1.0f};
    case 3:
        return {0.2f, 0.2f, 1.0f};
    default:
        return {1.0f, -1.0f, 2.0f};
    }
}

bool finite(PX_Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The point at fraction t of the way from a to b.
PX_Point along(PX_Point a, PX_Point b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// A unit vector, or zero for a zero vector.
PX_Point normalised(PX_Point v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    // The negated test also catches a NaN length.
    if (!(length > 0.0f) || !std::isfinite(length)) return {0.0f, 0.0f};
    return {v.x / length, v.y / length};
}

// The outline of the path at half width r, moved by (dx, dy); answers its count (0: none).
int32_t outline(const PX_Point* points, int32_t count, float r, float dx, float dy,
                std::vector<PX_Point>& out) {
    // made starts as the room and is read back as the number of points produced; zero or less
    // gives no outline. Every call overwrites out, so callers reuse one vector.
    out.assign(kOutlineRoom, PX_Point{});
    int32_t made = kOutlineRoom;
    PX_VectorMath::outLinePath(points, count, r, out.data(), made);
    if (made <= 0) {
        PX_STD::print("too many points in outline path!");
        return 0;
    }
    for (int32_t i = 0; i < made; ++i) {
        out[static_cast<size_t>(i)].x += dx;
        out[static_cast<size_t>(i)].y += dy;
    }
    return made;
}

} // namespace

// Width in pixels; an unknown weight draws as Thick.
float weightThickness(int32_t weight) {
    switch (weight) {
    case kWeightThick:
        return 9.0f;
    case kWeightSlim:
        return 7.0f;
    case kWeightLine:
        return 3.0f;
    case kWeightHair:
        return 1.0f;
    case kWeightNatural:
        return 3.0f;
    default:
        return 9.0f;
    }
}

float jobThickness(int32_t weight) {
    return weightThickness(weight);
}

// Index 0 keeps the colour's alpha in drawWire, but a natural cable is then drawn fully opaque.
float naturalAlpha(int32_t transparency) {
    const Transparency t = transparencyOf(transparency);
    return t.cableAlpha < 0.0f ? 1.0f : t.cableAlpha;
}

// The control point sits midway across and below the upper end by the ends' distance, capped at
// kMaxSag below the lower end. For ends (0, 0) and (300, 400), the distance is 500, so uncapped
// the control point is at (150, 500), 100 below the lower end.
PX_Point controlPoint(PX_Point a, PX_Point b) {
    const PX_Point upper = a.y < b.y ? a : b;
    const PX_Point lower = a.y < b.y ? b : a;
    const float length =
        std::sqrt((upper.x - lower.x) * (upper.x - lower.x) + (upper.y - lower.y) * (upper.y - lower.y));
    return {(upper.x + lower.x) / 2.0f, std::min(upper.y + length, lower.y + kMaxSag)};
}

// One sample per 10 pixels of distance, clamped to kMinSamples..kMaxSamples: 500 pixels gives 50
// when that lies in the range. A non-finite distance gives the minimum.
int32_t wireSamples(PX_Point a, PX_Point b) {
    const double length = std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
    if (!std::isfinite(length)) return kMinSamples;
    return static_cast<int32_t>(std::clamp(std::trunc(length * 0.1), static_cast<double>(kMinSamples),
                                           static_cast<double>(kMaxSamples)));
}

// out needs room for kMaxSamples points. A null buffer or a non-finite end answers 0 points.
int32_t makeWirePath(PX_Point* out, PX_Point a, PX_Point b) {
    if (!out) return 0;
    if (!finite(a) || !finite(b)) {
        PX_STD::print("makeWirePath: an end is not a number");
        return 0;
    }
    // The cable runs from its upper end (B when both are level) to its lower end.
    const PX_Point upper = a.y < b.y ? a : b;
    const PX_Point lower = a.y < b.y ? b : a;
    const double length =
        std::hypot(static_cast<double>(upper.x) - lower.x, static_cast<double>(upper.y) - lower.y);
    int32_t n = kMinSamples;
    if (std::isfinite(length))
        n = static_cast<int32_t>(std::clamp(std::trunc(length * 0.1), static_cast<double>(kMinSamples),
                                            static_cast<double>(kMaxSamples)));
    // t is summed step by step, so the last sample can miss the lower end by a rounding error.
    const float step = 1.0f / static_cast<float>(n - 1);
    // Ends that differ in x get the quadratic curve from upper through the control point to lower;
    // a vertical cable is sampled evenly along the straight line.
    if (a.x != b.x) {
        const PX_Point c = controlPoint(a, b);
        float t = 0.0f;
        for (int32_t k = 0; k < n; ++k, t += step) {
            const float u = 1.0f - t;
            out[k] = {u * u * upper.x + 2.0f * u * t * c.x + t * t * lower.x,
                      u * u * upper.y + 2.0f * u * t * c.y + t * t * lower.y};
        }
    } else {
        for (int32_t k = 0; k < n; ++k) out[k] = along(upper, lower, static_cast<float>(k) * step);
    }
    // The count answered by the simplification is the path's length from here on.
    return ::simplifyPath(out, n, 0.5f, 0.2f);
}

PX_Rect wirePathBounds(const PX_Point* points, int32_t count) {
    if (!points || count <= 0) return {};
    float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (int32_t i = 1; i < count; ++i) {
        minX = std::min(minX, points[i].x);
        maxX = std::max(maxX, points[i].x);
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
    // Starts at the floor of the smallest coordinates; the sides are the spans rounded up.
    return {std::floor(minX), std::floor(minY), std::ceil(maxX - minX), std::ceil(maxY - minY)};
}

PX_Rect redrawRect(const PX_Point* points, int32_t count) {
    const PX_Rect r = wirePathBounds(points, count);
    // The margin is added on every side, so each side grows by twice the margin.
    return {r.x - kRedrawMargin, r.y - kRedrawMargin, r.w + 2.0f * kRedrawMargin, r.h + 2.0f * kRedrawMargin};
}

bool findVisibleSegments(const PX_Rect& rect, const PX_Point* points, int32_t count, int32_t& first,
                         int32_t& last) {
    if (!points || count < 2) return false;
    const PX_Rect reach{rect.x - kVisibleReach, rect.y - kVisibleReach, rect.w + 2.0f * kVisibleReach,
                        rect.h + 2.0f * kVisibleReach};
    // Each segment's bounding box is tested against the rectangle grown by kVisibleReach. first
    // and last are left unchanged when nothing is near.
    int32_t firstNear = -1, lastNear = -1;
    for (int32_t i = 0; i + 1 < count; ++i) {
        const PX_Point a = points[i], b = points[i + 1];
        const PX_Rect box{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
        if (!box.overlaps(reach)) continue;
        if (firstNear < 0) firstNear = i;
        lastNear = i;
    }
    if (firstNear < 0) return false;
    // Widened by one point each way: if only segment 4 of 10 points is near, first is 3 and last
    // is 5.
    first = std::max(firstNear - 1, 0);
    last = std::min(lastNear + 1, count - 1);
    return true;
}

PX_Point pointToSegmentVector(PX_Point p, PX_Point a, PX_Point b) {
    // The geometry routine answers the vector from the segment to the point.
    PX_Point fromSegment;
    PX_VectorMath::getShortestVecFromPointToLine(p, a, b, fromSegment);
    return {-fromSegment.x, -fromSegment.y};
}

void drawWire(const PX_Rect& rect, PX_Context* context, const PX_Point* points, int32_t count,
              const PX_WireRGBA& colour, const PX_WireStyle& style) {
    int32_t first = 0, last = 0;
    if (!context || !findVisibleSegments(rect, points, count, first, last)) return;
    // A run shorter than kMinPartial points is replaced by the whole path.
    if (last - first < kMinPartial) {
        first = 0;
        last = count - 1;
    }
    const float b = weightThickness(style.weight);
    if (style.weight == kWeightNatural) {
        drawNaturalWire(rect, context, points, count, colour, false, b, style);
        return;
    }
    const Transparency t = transparencyOf(style.transparency);
    PX_WireRGBA cable = colour;
    // Line and Hair below stroke the whole path, not just the visible run.
    if (t.cableAlpha >= 0.0f) cable.a = t.cableAlpha;
    const PX_WireRGBA edge{0.0f, 0.0f, 0.0f, t.edgeAlpha};
    if (style.weight == kWeightLine || style.weight == kWeightHair) {
        // The square root raises a partial alpha, 0.25 to 0.5.
        if (style.weight == kWeightHair) cable.a = std::sqrt(std::max(cable.a, 0.0f));
        context->setPaintColour(cable.r, cable.g, cable.b, cable.a);
        context->strokePolyline(points, count, b, false);
        return;
    }
    // A tube of strands: the cable's colour along the middle, the edge colour at both sides.
    const int32_t strands = std::max(1, static_cast<int32_t>(b));
    std::vector<PX_WireRGBA> strandColours(static_cast<size_t>(strands));
    std::vector<float> fractions(static_cast<size_t>(strands));
    for (int32_t k = 0; k < strands; ++k) {
        const float tk = (static_cast<float>(k) + 0.5f) / static_cast<float>(strands);
        const float m = std::fabs(2.0f * tk - 1.0f);
        fractions[static_cast<size_t>(k)] = tk;
        strandColours[static_cast<size_t>(k)] = {
            cable.r + (edge.r - cable.r) * m, cable.g + (edge.g - cable.g) * m,
            cable.b + (edge.b - cable.b) * m, cable.a + (edge.a - cable.a) * m};
    }
    const auto paint = [&](int32_t k) {
        const PX_WireRGBA& c = strandColours[static_cast<size_t>(k)];
        context->setPaintColour(c.r, c.g, c.b, c.a);
    };
    for (int32_t k = 0; k < strands; ++k) {
        // End caps are rings of growing radius, drawn only at ends inside the run: with thickness
        // 9, the outer strand's radius is 17/18 × 4.5 ≈ 4.25.
        const float radius = fractions[static_cast<size_t>(k)] * b / 2.0f;
        paint(k);
        if (first == 0) context->drawCircle(points[0], radius, t.strandWidth);
        if (last == count - 1) context->drawCircle(points[count - 1], radius, t.strandWidth);
    }
    // The cross-section at point i, from one side of the cable to the other.
    const auto section = [&](int32_t i, PX_Point& from, PX_Point& to) {
        PX_Point d;
        if (i == first) {
            d = {points[i + 1].x - points[i].x, points[i + 1].y - points[i].y};
        } else {
            const PX_Point next = i + 1 < count ? points[i + 1]
                                                : PX_Point{2.0f * points[i].x - points[i - 1].x,
                                                           2.0f * points[i].y - points[i - 1].y};
            d = {next.x - points[i - 1].x, next.y - points[i - 1].y};
        }
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        const float s = length > 0.0f && std::isfinite(length) ? (b / 2.0f) / length : 0.0f;
        from = {points[i].x - s * d.y, points[i].y + s * d.x};
        to = {points[i].x + s * d.y, points[i].y - s * d.x};
    };
    PX_Point previousFrom, previousTo;
    section(first, previousFrom, previousTo);
    for (int32_t i = first + 1; i <= last; ++i) {
        PX_Point from, to;
        section(i, from, to);
        // Each strand joins the same fraction of two neighbouring cross-sections, so the strands
        // follow the bend.
        for (int32_t k = 0; k < strands; ++k) {
            const float tk = fractions[static_cast<size_t>(k)];
            paint(k);
            context->drawLine(along(previousFrom, previousTo, tk), along(from, to, tk), t.strandWidth);
        }
        previousFrom = from;
        previousTo = to;
    }
}

void drawNaturalWire(const PX_Rect& /*rect*/, PX_Context* context, const PX_Point* points, int32_t count,
                     const PX_WireRGBA& colour, bool shaded, float thickness, const PX_WireStyle& style) {
    if (!context || !points || count < 2) return;
    const float f = naturalAlpha(style.transparency);
    std::vector<PX_Point> out;
    // The clip rectangle is not used; a body outline that fails draws nothing at all.
    const int32_t made = outline(points, count, 0.94f * thickness, 0.0f, 0.0f, out);
    if (made == 0) return;
    // Shaded, the body is filled once, with WireShader lighting each pixel and f as alpha.
    if (shaded) {
        context->setPaintColour(colour.r, colour.g, colour.b, f);
        WireShader shader(points, count, 0.94f * thickness, style.shading);
        context->fillPolygon(out.data(), made, &shader);
        return;
    }
    // Unshaded, three layers are drawn: the body at 40% brightness, a narrower core at 80% shifted
    // half a pixel up and left, and a dark closed rim stroke. The core and the rim are each
    // skipped when their outline fails.
    context->setPaintColour(colour.r * 0.4f, colour.g * 0.4f, colour.b * 0.4f, f);
    context->fillPolygon(out.data(), made, nullptr);
    if (const int32_t core = outline(points, count, 0.4f * thickness, -0.5f, -0.5f, out)) {
        context->setPaintColour(colour.r * 0.8f, colour.g * 0.8f, colour.b * 0.8f, f);
        context->fillPolygon(out.data(), core, nullptr);
    }
    if (const int32_t rim = outline(points, count, 0.9f * thickness, 0.2f, 0.0f, out)) {
        context->setPaintColour(colour.r * 0.08f, colour.g * 0.08f, colour.b * 0.08f, 0.8f * f);
        context->strokePolyline(out.data(), rim, 0.13f * thickness, true);
    }
}

} // namespace PX_WireDrawing

// d is the distance to the nearest segment and v the vector from the pixel to it; segments holds
// up to two segments as pairs of end points.
void WireShader::lightAt(float x, float y, float& brightness, float& highlight) const {
    const PX_Point p{x, y};
    PX_Point v{0.0f, 0.0f};
    float d = FLT_MAX;
    PX_Point segments[4];
    int32_t segmentCount = 0;
    if (points && count > 0)
        PX_VectorMath::getClosestPathSegmentPoints(p, points, count, segments, segmentCount);
    for (int32_t s = 0; s < segmentCount; ++s) {
        const PX_Point w = PX_WireDrawing::pointToSegmentVector(p, segments[2 * s], segments[2 * s + 1]);
        const float length = std::sqrt(w.x * w.x + w.y * w.y);
        if (length < d) {
            d = length;
            v = w;
        }
    }
    // l is the unit vector from the light position to the pixel.
    const PX_Point l = PX_WireDrawing::normalised({x - PX_WireDrawing::kLightX, y - PX_WireDrawing::kLightY});
    // A zero vector (no segment found, or a pixel on the path) takes the light's direction
    // instead.
    if (v.x + v.y == 0.0f) v = l;
    const PX_Point n = PX_WireDrawing::normalised(v);
    // s, the length of the half-sum of the two unit vectors, is 1 when they agree and 0 when they
    // are opposite.
    const PX_Point h{(n.x + l.x) / 2.0f, (n.y + l.y) / 2.0f};
    const float s = std::sqrt(h.x * h.x + h.y * h.y);
    // o is 1 on the path and falls to 0 at distance radius or beyond; a is its roundness curve.
    const float o = radius > 0.0f ? std::clamp(1.0f - std::min(d, radius) / radius, 0.0f, 1.0f) : 0.0f;
    const float a = std::sin(o * PX_WireDrawing::kPi / 2.0f);
    // On the path (o = 1), c and r are 1 and g is s³; a g below 0.45 is dropped, then scaled by
    // 0.4, so a fully aligned pixel on the path gets 0.4 times highLight.
    const float c = std::max(0.0f, std::cos((1.0f - o) * PX_WireDrawing::kPi * (1.0f - s)));
    const float r = std::pow(c, 6.0f);
    float g = std::pow(r, 6.0f) * s * s * s;
    if (g < 0.45f) g = 0.0f;
    g *= 0.4f;
    const float ambient = shading.ambientLightOffset;
    // The min keeps brightness between the ambient offset and 1 for non-negative terms.
    brightness = ambient + std::min(1.0f - ambient,
                                    (r * shading.lightNShadow + a * shading.roundness) * (1.0f - ambient));
    highlight = shading.highLight * g;
}

void WireShader::shade(float x, float y, PX_Colour& colour) {
    float brightness = 0.0f, highlight = 0.0f;
    lightAt(x, y, brightness, highlight);
    // Brightness scales each channel and the highlight is added, capped at 1.
    colour.red = std::min(1.0f, colour.red * brightness + highlight);
    colour.green = std::min(1.0f, colour.green * brightness + highlight);
    colour.blue = std::min(1.0f, colour.blue * brightness + highlight);
}
