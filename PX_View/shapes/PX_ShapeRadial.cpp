/*
 * Builds, describes and draws the four radial shapes declared in PX_ShapeRadial.h. The helpers at
 * the top interpolate values (lerp), place points by an angle measured from straight up (fromUp)
 * and fill float property tables (DescriptorWriter). PX_ShapeCirc and PX_ShapeStar expose their
 * fields as Parameter tables from getParameters, while PX_ShapeRotateTri and PX_ShapeTickRing
 * expose theirs as descriptors from describeProperties. Each draw derives its geometry from the
 * rectangle and the value v and then paints through the PX_Context. The star's draw and getOutline
 * both build their points through starOutline.
 */
#include "PX_View/shapes/PX_ShapeRadial.h"

#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kPi = 3.14159265358979f;
// Multiplying degrees by this gives radians, for example 180 times kRadians gives kPi.
constexpr float kRadians = kPi / 180.0f;

// At v 0 this gives a and at v 1 it gives b; values of v outside 0..1 extrapolate. For example,
// lerp(-150, 150, 0.5) gives 0.
float lerp(float a, float b, float v) {
    return a + (b - a) * v;
}

// The point at radius r and angle t (degrees clockwise from straight up) around the centre.
PX_Point fromUp(float cx, float cy, float r, float degrees) {
    // Screen y grows downwards, so 0 degrees gives (cx, cy - r), straight up, and 90 degrees gives
    // (cx + r, cy), to the right; angles therefore run clockwise. A negative r puts the point on
    // the opposite side of the centre, which the triangle uses to step back from its tip.
    const float t = degrees * kRadians;
    return {cx + r * std::sin(t), cy - r * std::cos(t)};
}

// Fills the table with float descriptors while it has room; answers how many it holds.
struct DescriptorWriter {
    PX_GraphicProperty* table;
    int32_t capacity;
    int32_t count = 0;

    // Entries past capacity are dropped without notice, so count never exceeds capacity. Clearing
    // the entry first leaves every field not set here at zero.
    void add(const char* name, float* member, float minimum, float maximum, float defaultValue, float step) {
        if (count >= capacity) return;
        PX_GraphicProperty& p = table[count++];
        p = {};
        p.type = PX_GraphicProperty::kFloat;
        // The copy is bounded by the size of the name buffer.
        PX_STD::StrncpyWhole(p.name, name, sizeof p.name);
        p.member = member;
        p.minimum = minimum;
        p.maximum = maximum;
        p.defaultValue = defaultValue;
        p.step = step;
    }
    // The angle span and the radii both descriptor shapes have.
    void addAngles(float* minAngle, float* maxAngle) {
        add("minAngle", minAngle, -360.0f, 360.0f, -150.0f, 1.0f);
        add("maxAngle", maxAngle, -360.0f, 360.0f, -150.0f, 1.0f);
    }
    void addRadii(float* innerRadius, float* outerRadius) {
        add("innerRadius", innerRadius, 0.0f, 100.0f, 50.0f, 1.0f);
        add("outerRadius", outerRadius, 0.0f, 100.0f, 70.0f, 1.0f);
    }
};

} // namespace

//--- PX_ShapeCirc ------------------------------------------------------------------------------------

PX_ShapeCirc::PX_ShapeCirc(PX_ViewMan* viewManager, int32_t themeIndex)
    : PX_ParameterShape(viewManager, themeIndex) {
    nameBySerial("Circ");
    // Without a view manager the colour slots keep whatever values they started with.
    if (!viewManager) return;
    for (int32_t i = 0; i < getNumColours(); ++i) {
        char colourName[PX_GuiObject::kNameSize] = {};
        // Slot i looks up "defaultCirc" followed by i + 1, so slot 0 gets "defaultCirc1".
        PX_STD::Sprintf(colourName, "defaultCirc%d", i + 1);
        colours[i] = viewManager->findColour(colourName);
    }
}

// The radius limits are copied from the other radius at call time, so an inner radius can't be set
// above the current outer radius, nor an outer radius below the current inner one. The caller's
// table needs room for eight entries.
int32_t PX_ShapeCirc::getParameters(Parameter* table) {
    table[0] = {"AS0", "minAngleStart", "angles", 0, &startAngle0, -360.0f, 360.0f, 1.0f};
    table[1] = {"AE0", "minAngleArc", "angles", 1, &arc0, -359.0f, 359.0f, 1.0f};
    table[2] = {"RI0", "minRadiusInner", "radius", 0, &innerRadius0, 0.0f, outerRadius0, 0.02f};
    table[3] = {"RO0", "minRadiusOuter", "radius", 1, &outerRadius0, innerRadius0, 0.499f, 0.02f};
    table[4] = {"AS1", "maxAngleStart", "angles", 2, &startAngle1, -360.0f, 360.0f, 1.0f};
    table[5] = {"AE1", "maxAngleArc", "angles", 3, &arc1, -359.0f, 359.0f, 1.0f};
    table[6] = {"RI1", "maxRadiusInner", "radius", 2, &innerRadius1, 0.0f, outerRadius1, 0.02f};
    table[7] = {"RO1", "maxRadiusOuter", "radius", 3, &outerRadius1, innerRadius1, 0.499f, 0.02f};
    return 8;
}

void PX_ShapeCirc::writeScript(PX_VirtualFile* file) {
    if (!file) return;
    // The base class writes its common lines first, and the parameter lines follow them.
    PX_Shape::writeScript(file);
    Parameter table[kMaxParameters];
    getParameters(table);
    // The angles first, then the radii, each by id.
    for (const int32_t i : {0, 1, 4, 5, 2, 3, 6, 7}) writeParameterLine(file, table[i]);
}

void PX_ShapeCirc::draw(PX_Context* context, const PX_Rect& rect, float v, float, float, PX_Colour*,
                        PX_Colour*) {
    if (!context) return;
    // The centre comes from the fractions of the rectangle, and both radii scale with its smaller
    // side. For example, in a 100 by 60 rectangle at v 0.5, inner = lerp(0.4, 0.45, 0.5) * 60 =
    // 25.5.
    const float cx = rect.x + centreX * rect.w, cy = rect.y + centreY * rect.h;
    const float m = std::fmin(rect.w, rect.h);
    const float inner = lerp(innerRadius0, innerRadius1, v) * m;
    const float outer = lerp(outerRadius0, outerRadius1, v) * m;

    // The ramp has two halves. Below v 0.5 it blends colour 0 into colour 1, and from 0.5 upwards
    // it blends colour 1 into colour 2; t rescales each half to 0..1. For example, v 0.75 gives k
    // 1 and t 0.5, halfway from colour 1 to colour 2.
    const int32_t k = v < 0.5f ? 0 : 1;
    const float t = v < 0.5f ? v * 2.0f : (v - 0.5f) * 2.0f;
    float rgba[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // An empty slot k starts the blend from slot k + 1 instead. With both slots empty, the blend
    // starts from opaque black.
    if (const PX_Colour* from = colours[k] ? colours[k] : colours[k + 1]) {
        rgba[0] = from->getRed();
        rgba[1] = from->getGreen();
        rgba[2] = from->getBlue();
        rgba[3] = from->getAlpha();
    }
    // With no target colour, the start colour is used unblended.
    if (const PX_Colour* to = colours[k + 1]) {
        rgba[0] += (to->getRed() - rgba[0]) * t;
        rgba[1] += (to->getGreen() - rgba[1]) * t;
        rgba[2] += (to->getBlue() - rgba[2]) * t;
        rgba[3] += (to->getAlpha() - rgba[3]) * t;
    }
    context->setPaintColour(rgba);

    // A skin may hold any angle: each is limited to its range before the interpolation.
    const float start = lerp(limit(startAngle0, -360.0f, 360.0f), limit(startAngle1, -360.0f, 360.0f), v);
    // A negative arc puts the end before the start, which is why the arc is drawn from the smaller
    // angle to the larger. For example, at v 1 the defaults give -135 + 270, so the arc runs from
    // -135 to 135.
    const float end = start + lerp(limit(arc0, -359.0f, 359.0f), limit(arc1, -359.0f, 359.0f), v);
    context->drawArc({cx, cy}, inner, outer, std::fmin(start, end), std::fmax(start, end));

    // Colour slot 3 draws the pointer line at the end angle, from the inner radius to the outer
    // radius.
    if (colours[3]) {
        context->setPaintColour(colours[3]);
        context->drawLine(fromUp(cx, cy, inner, end), fromUp(cx, cy, outer, end), 1.0f);
    }
}

//--- PX_ShapeRotateTri -------------------------------------------------------------------------------

PX_ShapeRotateTri::PX_ShapeRotateTri(PX_ViewMan* viewManager, int32_t themeIndex)
    : PX_Shape(viewManager, themeIndex) {}

// The descriptors come in this order: minAngle, maxAngle, innerRadius, outerRadius, arrowAngle.
// The count returned is at most five and is smaller when capacity is smaller.
int32_t PX_ShapeRotateTri::describeProperties(PX_GraphicProperty* table, int32_t capacity) {
    DescriptorWriter out{table, capacity};
    out.addAngles(&minAngle, &maxAngle);
    out.addRadii(&innerRadius, &outerRadius);
    out.add("arrowAngle", &arrowAngle, 1.0f, 120.0f, 60.0f, 1.0f);
    return out.count;
}

int32_t PX_ShapeRotateTri::getOutline(PX_Point* points, const PX_Rect& rect, float v, float,
                                      int32_t capacity) {
    if (!points || capacity < 3) return 0;
    // The radii are percent of h, half the width, while the centre sits halfway down the height.
    // For example, with width 200: h = 100, the tip is 70 from the centre, side = 20, and with
    // arrowAngle 60 the base points lie 20 back from the tip along a - 30 and a + 30.
    const float h = rect.w * 0.5f;
    const float cx = rect.x + h, cy = rect.y + rect.h * 0.5f;
    const float a = lerp(minAngle, maxAngle, v);
    const PX_Point tip = fromUp(cx, cy, outerRadius * h * 0.01f, a);
    const float side = (outerRadius - innerRadius) * h * 0.01f;
    points[0] = fromUp(tip.x, tip.y, -side, a - arrowAngle * 0.5f);
    points[1] = tip;
    points[2] = fromUp(tip.x, tip.y, -side, a + arrowAngle * 0.5f);
    // The record closes with the second base point once more; the count stays at the triangle's.
    if (capacity >= 4) points[3] = points[2];
    return 3;
}

void PX_ShapeRotateTri::draw(PX_Context* context, const PX_Rect& rect, float v, float, float,
                             PX_Colour* firstColour, PX_Colour*) {
    PX_Colour* fill = colourOr(firstColour, 0);
    if (!context || !fill) return;
    PX_Point points[4];
    // The buffer holds four points so the closing point is written, but only the three counted
    // points are filled.
    const int32_t n = getOutline(points, rect, v, 0.0f, 4);
    context->setPaintColour(fill);
    context->fillPolygon(points, n);
}

//--- PX_ShapeTickRing --------------------------------------------------------------------------------

PX_ShapeTickRing::PX_ShapeTickRing(PX_ViewMan* viewManager, int32_t themeIndex)
    : PX_Shape(viewManager, themeIndex) {
    nameBySerial("Tick Ring");
}

// There are ten descriptors; a smaller capacity keeps only the leading ones.
int32_t PX_ShapeTickRing::describeProperties(PX_GraphicProperty* table, int32_t capacity) {
    DescriptorWriter out{table, capacity};
    out.addAngles(&minAngle, &maxAngle);
    out.add("numTicks", &numTicks, 2.0f, 100.0f, 5.0f, 1.0f);
    out.add("numDivs", &numDivs, 0.0f, 10.0f, 0.0f, 1.0f);
    out.addRadii(&innerRadius, &outerRadius);
    out.add("tickWidth", &tickWidth, 0.1f, 10.0f, 2.0f, 0.1f);
    out.add("divWidth", &divWidth, 1.0f, 100.0f, 90.0f, 1.0f);
    out.add("divLen", &divLen, 0.0f, 100.0f, 50.0f, 1.0f);
    out.add("shape", &shape, 0.0f, 1.0f, 0.0f, 1.0f);
    return out.count;
}

void PX_ShapeTickRing::draw(PX_Context* context, const PX_Rect& rect, float, float, float,
                            PX_Colour* firstColour, PX_Colour*) {
    PX_Colour* colour = colourOr(firstColour, 0);
    if (!context || !colour) return;
    const float a = rect.w * 0.5f;
    const float cx = rect.x + a, cy = rect.y + rect.h * 0.5f;
    // Counts from a skin are kept as read; drawn, they stay within their ranges (one tick would
    // divide by zero, a huge count would loop for minutes).
    const int32_t e = static_cast<int32_t>(std::trunc(limit(numDivs, 0.0f, 10.0f))) + 1;
    const int32_t f = e * (static_cast<int32_t>(std::trunc(limit(numTicks, 2.0f, 100.0f))) - 1);
    const float step = (maxAngle - minAngle) / static_cast<float>(f);
    const float inner = a * innerRadius * 0.01f;
    for (int32_t i = 0; i <= f; ++i) {
        const float angle = minAngle + static_cast<float>(i) * step;
        const bool main = i % e == 0;
        // A main tick reaches outerRadius percent of a and is tickWidth percent of a wide. A
        // division tick's outer radius is divLen percent of the main outer radius, and its width
        // is divWidth percent of the main width.
        const float outer = main ? a * outerRadius * 0.01f : divLen * 0.01f * outerRadius * 0.01f * a;
        const float width = main ? a * tickWidth * 0.01f : divWidth * 0.01f * a * tickWidth * 0.01f;
        PX_Point points[30];
        int32_t n = 0;
        const PX_Point base = fromUp(cx, cy, inner, angle);
        // For a bar, "across" is half the width, set perpendicular to the tick. The four corners
        // form a rectangle from the inner radius out to the tick's outer radius.
        if (shape == 0.0f) {
            const PX_Point top = fromUp(cx, cy, outer, angle);
            const PX_Point across = fromUp(0.0f, 0.0f, width * 0.5f, angle + 90.0f);
            points[0] = {base.x + across.x, base.y + across.y};
            points[1] = {base.x - across.x, base.y - across.y};
            points[2] = {top.x - across.x, top.y - across.y};
            points[3] = {top.x + across.x, top.y + across.y};
            n = 4;
        } else if (shape == 1.0f) {
            // For a dot, a polygon of n points circles the base point with the tick's outer radius
            // as its radius. n is twice that radius, truncated and limited to 5..30 so it fits the
            // 30-point buffer; for example, a radius of 7.3 gives 14 points. A shape value other
            // than 0 or 1 leaves n at 0, and nothing is filled.
            n = static_cast<int32_t>(limit(std::trunc(2.0f * outer), 5.0f, 30.0f));
            float dotAngle = 0.0f;
            for (int32_t k = 0; k < n; ++k, dotAngle += 360.0f / static_cast<float>(n))
                points[k] = fromUp(base.x, base.y, outer, dotAngle);
        }
        // The second argument runs from 0 at the first mark to 1 at the last, sampling the colour
        // along the ring.
        context->setPaintColour(colour, static_cast<float>(i) / static_cast<float>(f));
        if (n > 0) context->fillPolygon(points, n);
    }
    context->setPaintColour(colour);
}

//--- PX_ShapeStar ------------------------------------------------------------------------------------

PX_ShapeStar::PX_ShapeStar(PX_ViewMan* viewManager, int32_t themeIndex)
    : PX_ParameterShape(viewManager, themeIndex) {
    nameBySerial("Star Shape");
}

// Each parameter sits alone in its own group with id 0. The function returns six.
int32_t PX_ShapeStar::getParameters(Parameter* table) {
    table[0] = {"minAngle", "minAngle", "minAngle", 0, &minAngle, -360.0f, 360.0f, 1.0f};
    table[1] = {"maxAngle", "maxAngle", "maxAngle", 0, &maxAngle, -360.0f, 360.0f, 1.0f};
    table[2] = {"numEdges", "numEdges", "numEdges", 0, &numEdges, 3.0f, 23.0f, 1.0f};
    table[3] = {"cornerRadius", "cornerRadius", "cornerRadius", 0, &cornerRadius, 0.0f, 50.0f, 1.0f};
    table[4] = {"edgeBow", "edgeBow", "edgeBow", 0, &edgeBow, 0.0f, 100.0f, 1.0f};
    table[5] = {"outline", "outline", "outlineWidth", 0, &outlineWidth, 0.0f, 100.0f, 1.0f};
    return 6;
}

int32_t PX_ShapeStar::starOutline(PX_Point* points, int32_t capacity, float cx, float cy, float radius,
                                  float c, float e, float a0, int32_t edges) {
    if (!points || edges < 1) return 0;
    int32_t count = 0;
    // Points past capacity are dropped, and the count only counts the points that were written.
    auto put = [&](float x, float y) {
        if (count < capacity) points[count++] = {x, y};
    };
    // The number of points per rounded corner is trunc(c * e), capped at 10. Below 2 the corners
    // stay sharp, and each edge adds just one vertex at the full radius.
    const float product = std::trunc(c * e);
    const int32_t n = product >= 2.0f ? static_cast<int32_t>(std::fmin(product, 10.0f)) : 0;
    const float nEdges = static_cast<float>(edges);
    // g is the polygon's exterior angle scaled by the bow factor, and it is the angular span of
    // each corner arc. For example, five edges with e 1 give kPi - 3kPi/5, which is 72 degrees.
    const float g = (kPi - (nEdges - 2.0f) * kPi / nEdges) * e;
    const float s = n >= 2 ? g / static_cast<float>(n - 1) : 5.0f;
    const float m = 2.0f * kPi / nEdges;
    for (int32_t i = 0; i < edges; ++i) {
        const float fi = static_cast<float>(i);
        const float r = fi * m + a0;
        // The corner circles' centres are pulled inwards by c, so their arcs reach out to the
        // radius.
        const float reach = radius - (n >= 2 ? c : 0.0f);
        const float ccx = cx + reach * std::cos(r), ccy = cy + reach * std::sin(r);
        if (n < 2) {
            put(ccx, ccy);
            continue;
        }
        for (int32_t j = 0; j < n; ++j) {
            // The n corner points are spread over the span g, centred on the corner's direction r,
            // at distance c from the corner centre.
            const float angle = a0 + static_cast<float>(j) * s + fi * m - g * 0.5f;
            put(ccx + c * std::cos(angle), ccy + c * std::sin(angle));
        }
        if (!(e > 1.0f)) continue;
        // The bowed edge: an arc through the corner's last point, tangent to it, whose centre
        // lies on the ray through the edge's middle.
        const float l = static_cast<float>(n - 1) * s + fi * m - g * 0.5f;
        const float lastX = ccx + c * std::cos(l + a0), lastY = ccy + c * std::sin(l + a0);
        const float mid = r + m * 0.5f;
        // j comes from intersecting two lines with cross products. One line runs from the last
        // corner point along its radial direction (l + a0); the other runs from the star centre
        // along mid. j is then both the signed distance to the arc centre (ax, ay) and the arc's
        // radius.
        const float j = ((lastX - cx) * std::sin(mid) - (lastY - cy) * std::cos(mid)) /
                        (std::sin(l + a0) * std::cos(mid) - std::cos(l + a0) * std::sin(mid));
        const float ax = lastX + j * std::cos(l + a0), ay = lastY + j * std::sin(l + a0);
        // sweep is the angle between the end of this corner's arc and the start of the next
        // corner's arc. The n edge points are spread over it, centred on the direction opposite
        // the edge's middle ray.
        const float sweep = (fi + 1.0f) * m - g * 0.5f - l;
        for (int32_t k = 0; k < n; ++k) {
            const float angle = a0 + kPi + (fi + 0.5f) * m +
                                static_cast<float>(k) * sweep / static_cast<float>(n - 1) - sweep * 0.5f;
            put(ax + j * std::cos(angle), ay + j * std::sin(angle));
        }
    }
    return count;
}

int32_t PX_ShapeStar::edges() const {
    // Any count from a skin is drawn with 3..23 edges, which the outline buffer holds.
    return static_cast<int32_t>(std::trunc(limit(numEdges, 3.0f, 23.0f)));
}

// A cornerRadius of 10 on a width of 200 gives radius 100 and c 10. An edgeBow of 50 on five edges
// gives e = 1 + 50 * 0.002 * 5 = 1.5. c * e is then 15, so each corner gets 10 points. At most 23
// edges of 20 points each fit within kOutlinePoints.
int32_t PX_ShapeStar::outline(PX_Point* points, const PX_Rect& rect, float v) {
    const float radius = rect.w * 0.5f;
    const int32_t n = edges();
    const float c = cornerRadius * radius * 0.01f;
    const float e = edgeBow * 0.002f * static_cast<float>(n) + 1.0f;
    const float a0 = lerp(minAngle, maxAngle, v) * kRadians;
    return starOutline(points, kOutlinePoints, rect.x + radius, rect.y + rect.h * 0.5f, radius, c, e, a0, n);
}

void PX_ShapeStar::draw(PX_Context* context, const PX_Rect& rect, float v, float, float,
                        PX_Colour* firstColour, PX_Colour*) {
    if (!context) return;
    PX_Point points[kOutlinePoints];
    // Colour slot 1 and outlineWidth give the outline. The fill comes from the first colour
    // argument, or otherwise from colour 0.
    fillAndStroke(context, points, outline(points, rect, v), colourOr(firstColour, 0), colours[1],
                  outlineWidth);
}

int32_t PX_ShapeStar::getOutline(PX_Point* points, const PX_Rect& rect, float v, float, int32_t capacity) {
    const int32_t n = edges();
    // Returning 0 when there are more edges than capacity guarantees that the plain-polygon
    // fallback below fits.
    if (!points || n > capacity) return 0;
    PX_Point star[kOutlinePoints];
    int32_t count = outline(star, rect, v);
    // When the drawn outline doesn't fit below capacity, a c and e of 0 rebuild it as the plain
    // polygon, with one point per edge.
    if (count >= capacity) {
        const float radius = rect.w * 0.5f;
        count = starOutline(star, kOutlinePoints, rect.x + radius, rect.y + rect.h * 0.5f, radius, 0.0f, 0.0f,
                            lerp(minAngle, maxAngle, v) * kRadians, n);
    }
    std::copy(star, star + count, points);
    return count;
}
