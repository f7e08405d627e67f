/*
 * Implements the vector-shape base, the parameter shapes and the three rectangle shapes. PX_Shape
 * keeps up to 16 colour slots, writes them to the skin as GR_PROPERTY lines and reads them back by
 * slot id. It fills its property descriptors into one table shared by all shapes, refilled
 * whenever a different shape asks. PX_ParameterShape rebuilds its Parameter table on the stack at
 * every call through getParameters, whose entries point at the shape's own floats. Each rectangle
 * draw first fits border and radius to the rectangle with drawnSizes. It then builds its outline
 * with roundedRectPath and fills and strokes it.
 */
#include "PX_View/shapes/PX_Shape.h"

#include "PX_Files/PX_FileService.h"
#include "PX_View/core/PX_ViewDefs.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/shapes/PX_ShapeRadial.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The size given to the file's fprintf for each GR_PROPERTY line.
constexpr int kRecordSize = 512;
// Each corner's points in roundedRectPath span this quarter turn.
constexpr float kHalfPi = 1.5707963267948966f;

// The table every shape's descriptors are filled into, and the shape they were filled for.
PX_GraphicProperty sharedDescriptors[PX_Shape::kDescriptorCapacity];
// The descriptors hold pointers into describedShape, so the table is valid only for that shape.
int32_t sharedDescriptorCount = 0;
// Cleared by the destructor, so a later shape at the same address is not taken as already
// described.
const PX_Shape* describedShape = nullptr;

// The factory the registrar stores for a type name; each call allocates a new shape and hands it
// to the caller.
template <typename Shape>
PX_Graphic* makeShape(PX_ViewMan* viewManager, int32_t theme) {
    return new Shape(viewManager, theme);
}

// Lowers size so that twice it fits both sides. For example, size 30 with w 40 and h 100 passes
// the h test and becomes 20.
void fitToRect(float& size, float w, float h) {
    if (h < 2.0f * size) size = h * 0.5f;
    if (w < 2.0f * size) size = w * 0.5f;
}

// Shrinks the rectangle by d on every side: {0,0,100,50} with d 5 becomes {5,5,90,40}.
PX_Rect inset(const PX_Rect& r, float d) {
    return {r.x + d, r.y + d, r.w - 2.0f * d, r.h - 2.0f * d};
}

} // namespace

//--- PX_Shape ----------------------------------------------------------------------------------------

void PX_Shape::registerTypes(PX_View_ControlsRegistrar* registrar) {
    if (!registrar) return;
    registrar->registerGraphicType("circ", &makeShape<PX_ShapeCirc>);
    registrar->registerGraphicType("rotate tri", &makeShape<PX_ShapeRotateTri>);
    registrar->registerGraphicType("rounded rect", &makeShape<PX_RoundRect>);
    registrar->registerGraphicType("lolli rect", &makeShape<PX_LolliRect>);
    registrar->registerGraphicType("captioned rect", &makeShape<PX_CaptionRect>);
    registrar->registerGraphicType("star shape", &makeShape<PX_ShapeStar>);
    registrar->registerGraphicType("tick ring", &makeShape<PX_ShapeTickRing>);
}

PX_Shape::PX_Shape(PX_ViewMan* viewManager, int32_t themeIndex) : PX_Graphic(viewManager, themeIndex) {
    // Besides the shape type bit, kind 2 marks a vector shape.
    typeMask |= kTypeShape;
    kind = 2;
}

PX_Shape::~PX_Shape() {
    if (describedShape == this) {
        describedShape = nullptr;
        sharedDescriptorCount = 0;
    }
}

void PX_Shape::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    if (message == PX_ViewMsg::kColourChanged && sender) {
        // A subclass's colour count is clamped to the array, so the loop cannot index past
        // colours.
        const int32_t n = std::clamp(getNumColours(), 0, kNumColourSlots);
        for (int32_t i = 0; i < n; ++i) {
            if (colours[i] && colours[i] == sender) {
                // One redraw per message, even when several slots hold the same colour.
                broadcast(kRedrawMask, kMessageRedraw, 0, this);
                break;
            }
        }
    }
    PX_Graphic::receive(sender, message, argument, pointer);
}

void PX_Shape::writeScript(PX_VirtualFile* file) {
    if (!file) return;
    // The GRAPHIC record and base properties come first; the colour lines follow and refer to it
    // by name.
    PX_Graphic::writeScript(file);
    const int32_t n = std::clamp(getNumColours(), 0, kNumColourSlots);
    for (int32_t i = 0; i < n; ++i) {
        // Empty slots write nothing, so reading the skin back leaves them as constructed.
        if (!colours[i]) continue;
        file->fprintf(kRecordSize, "\nGR_PROPERTY graphic='%s' name='colour' id='%d' value='%s'", name, i,
                      colours[i]->getName());
    }
}

void PX_Shape::setProperty(const char* propertyName, int32_t id, const char* value) {
    PX_Graphic::setProperty(propertyName, id, value);
    if (!propertyName || !value || std::strcmp(propertyName, "colour") != 0) return;
    // The same bound as writeScript, so every written colour line is accepted when read back.
    // Unlike setColour, no redraw is broadcast.
    if (id < 0 || id >= std::min(getNumColours(), kNumColourSlots)) {
        PX_STD::print("PX_Shape::setProperty: %s has no colour slot %d (%d colours), '%s' ignored", name, id,
                      getNumColours(), value);
        return;
    }
    PX_ViewMan* viewManager = getViewMan();
    colours[id] = viewManager ? viewManager->findColour(value) : nullptr;
}

int32_t PX_Shape::getPropertyTable(const PX_GraphicProperty** table) {
    if (describedShape != this) {
        // The clamp keeps a count from describeProperties that is negative or over capacity from
        // reaching past the table.
        sharedDescriptorCount =
            std::clamp(describeProperties(sharedDescriptors, kDescriptorCapacity), 0, kDescriptorCapacity);
        describedShape = this;
    }
    if (table) *table = sharedDescriptorCount > 0 ? sharedDescriptors : nullptr;
    return sharedDescriptorCount;
}

float PX_Shape::limit(float v, float lo, float hi) {
    // fmax answers lo for a NaN v, then fmin caps the result: limit(1.3, 0, 1) is 1.
    return std::fmin(std::fmax(v, lo), hi);
}

int32_t PX_Shape::describeProperties(PX_GraphicProperty*, int32_t) {
    return 0;
}

void PX_Shape::setColour(int32_t index, PX_Colour* colour) {
    if (index < 0 || index >= kNumColourSlots) {
        PX_STD::print("PX_Shape::setColour: %s has no colour slot %d", name, index);
        return;
    }
    colours[index] = colour;
    broadcast(kRedrawMask, kMessageRedraw, 0, this);
}

PX_Colour* PX_Shape::getColour(int32_t index) {
    return index >= 0 && index < kNumColourSlots ? colours[index] : nullptr;
}

int32_t PX_Shape::getNumParameters() {
    // This may refill the shared descriptor table for this shape.
    return getPropertyTable(nullptr);
}

const char* PX_Shape::getParameterName(int32_t index) {
    const PX_GraphicProperty* table = nullptr;
    const int32_t n = getPropertyTable(&table);
    return table && index >= 0 && index < n ? table[index].name : "none";
}

void PX_Shape::adjustParameter(int32_t index, float delta) {
    const PX_GraphicProperty* table = nullptr;
    const int32_t n = getPropertyTable(&table);
    if (!table || index < 0 || index >= n) return;
    const PX_GraphicProperty& p = table[index];
    // Only float descriptors with a member move. For example, 0.5 with step 0.01 and delta 3
    // becomes 0.53. Nothing is broadcast here.
    if (p.type != PX_GraphicProperty::kFloat || !p.member) return;
    auto* member = static_cast<float*>(p.member);
    *member = limit(*member + p.step * delta, p.minimum, p.maximum);
}

int32_t PX_Shape::getOutline(PX_Point*, const PX_Rect&, float, float, int32_t) {
    return 0;
}

void PX_Shape::nameBySerial(const char* label) {
    PX_STD::Sprintf(name, "%s #%d", label, serialNumber);
}

PX_Colour* PX_Shape::colourOr(PX_Colour* argument, int32_t slot) {
    return argument ? argument : getColour(slot);
}

// The fill goes first, so the line is painted over the fill's edge.
void PX_Shape::fillAndStroke(PX_Context* context, const PX_Point* points, int32_t count, PX_Colour* fill,
                             PX_Colour* line, float width) {
    if (fill) {
        context->setPaintColour(fill);
        context->fillPolygon(points, count);
    }
    if (line) {
        context->setPaintColour(line);
        context->strokePolyline(points, count, width, true);
    }
}

void PX_Shape::showParameterStatus(const char* tag, const char* text) {
    PX_ViewMan* viewManager = getViewMan();
    // Without a view manager or record 1, only the redraw below happens.
    if (PX_StatusRecord* record = viewManager ? viewManager->getStatusRecord(1) : nullptr) {
        record->owner = static_cast<const PX_GuiObject*>(this);
        PX_STD::StrncpyWhole(record->title, tag, PX_StatusRecord::kTextSize);
        // A null text leaves the record's previous detail in place.
        if (text) PX_STD::StrncpyWhole(record->detail, text, PX_StatusRecord::kTextSize);
        viewManager->showStatusRecord(1, true);
    }
    broadcast(kRedrawMask, kMessageRedraw, 0, this);
}

//--- PX_ParameterShape -------------------------------------------------------------------------------

void PX_ParameterShape::writeScript(PX_VirtualFile* file) {
    if (!file) return;
    PX_Shape::writeScript(file);
    // Entries point at this shape's floats; the table lives only for this call.
    Parameter table[kMaxParameters];
    const int32_t n = getParameters(table);
    for (int32_t i = 0; i < n; ++i) writeParameterLine(file, table[i]);
}

void PX_ParameterShape::writeParameterLine(PX_VirtualFile* file, const Parameter& parameter) {
    // The value is rounded to two places, so 0.456 is saved as "0.46" and reads back as 0.46.
    file->fprintf(kRecordSize, "\nGR_PROPERTY graphic='%s' name='%s' id='%d' value='%.2f'", name,
                  parameter.property, parameter.id, *parameter.value);
}

void PX_ParameterShape::setProperty(const char* propertyName, int32_t id, const char* value) {
    PX_Shape::setProperty(propertyName, id, value);
    if (!propertyName || !value) return;
    Parameter table[kMaxParameters];
    const int32_t n = getParameters(table);
    for (int32_t i = 0; i < n; ++i) {
        // A line matches only when both property name and id agree; the first match takes the
        // value.
        if (table[i].id != id || std::strcmp(table[i].property, propertyName) != 0) continue;
        // The value is not limited to minimum..maximum here; adjustParameter limits it on the next
        // drag.
        PX_STD::SScanf(value, "%f", table[i].value);
        return;
    }
}

int32_t PX_ParameterShape::getNumParameters() {
    Parameter table[kMaxParameters];
    return getParameters(table);
}

const char* PX_ParameterShape::getParameterName(int32_t index) {
    Parameter table[kMaxParameters];
    const int32_t n = getParameters(table);
    return index >= 0 && index < n ? table[index].name : "huh?";
}

void PX_ParameterShape::adjustParameter(int32_t index, float delta) {
    Parameter table[kMaxParameters];
    const int32_t n = getParameters(table);
    // Stays empty for an invalid index, so null is passed and the record keeps its old detail.
    char text[PX_StatusRecord::kTextSize] = {};
    if (index >= 0 && index < n) {
        const Parameter& p = table[index];
        *p.value = limit(*p.value + delta * p.step, p.minimum, p.maximum);
        PX_STD::Sprintf(text, "%s: %.2f", p.label, *p.value);
    }
    showParameterStatus(getStatusTag(), text[0] ? text : nullptr);
}

//--- the rounded rectangle outline -------------------------------------------------------------------

int32_t roundedRectPath(PX_Point* points, const PX_Rect& rect, float r) {
    if (!points) return 0;
    const float x = rect.x, y = rect.y, w = rect.w, h = rect.h;
    // The corner-only case lists top-left, bottom-left, bottom-right, top-right.
    if (r < 2.0f) {
        points[0] = {x, y};
        points[1] = {x, y + h};
        points[2] = {x + w, y + h};
        points[3] = {x + w, y};
        return 4;
    }
    // n is limited to 2..63, so 4n never exceeds kRoundedRectPoints (252). For example, r 10.7
    // gives n 10 and 40 points; r 100 gives 63 and 252.
    const int32_t n = static_cast<int32_t>(std::fmin(std::fmax(std::trunc(r), 2.0f), 63.0f));
    // Dividing by n - 1 puts a corner's first and last points exactly at 0 and 90 degrees, on the
    // two edges.
    const float step = kHalfPi / static_cast<float>(n - 1);
    for (int32_t i = 0; i < n; ++i) {
        const float c = r * std::cos(static_cast<float>(i) * step);
        const float s = r * std::sin(static_cast<float>(i) * step);
        // Corner k fills points k*n to (k+1)*n - 1: top-left from (x, y + r) to (x + r, y), then
        // top-right, bottom-right and bottom-left. PX_CaptionRect relies on this layout.
        points[i] = {x + r - c, y + r - s};
        points[n + i] = {x + w - r + s, y + r - c};
        points[2 * n + i] = {x + w - r + c, y + h - r + s};
        points[3 * n + i] = {x + r - s, y + h - r + c};
    }
    return 4 * n;
}

//--- PX_RectShape ------------------------------------------------------------------------------------

int32_t PX_RectShape::borderAndRadius(Parameter* table) {
    // Name, label and skin property are all the same; id 0 for both entries.
    table[0] = {"border", "border", "border", 0, &border, 0.0f, 1.0f, 0.01f};
    table[1] = {"radius", "radius", "radius", 0, &radius, 0.0f, 1.0f, 0.01f};
    return 2;
}

void PX_RectShape::drawnSizes(float w, float h, float& b, float& r) const {
    // For example, border 0.1 and radius 0.1 give b 2.5 and r 10. In a 15 x 40 rectangle, r drops
    // to 7.5 and b stays 2.5.
    b = border * 25.0f;
    r = radius * 100.0f;
    fitToRect(r, w, h);
    fitToRect(b, w, h);
}

//--- PX_RoundRect ------------------------------------------------------------------------------------

PX_RoundRect::PX_RoundRect(PX_ViewMan* viewManager, int32_t themeIndex)
    : PX_RectShape(viewManager, themeIndex) {
    nameBySerial("Rounded Rect");
}

int32_t PX_RoundRect::getParameters(Parameter* table) {
    return borderAndRadius(table);
}

void PX_RoundRect::draw(PX_Context* context, const PX_Rect& rect, float, float, float, PX_Colour* firstColour,
                        PX_Colour* secondColour) {
    if (!context) return;
    PX_Colour* fill = colourOr(firstColour, 0);
    PX_Colour* line = colourOr(secondColour, 1);
    float b = 0.0f, r = 0.0f;
    drawnSizes(rect.w, rect.h, b, r);
    // Below radius 1 the shape is a plain rectangle: the fill sits inside the border. The stroke
    // is centred b/2 in, so its outer edge meets rect.
    if (std::trunc(r) == 0.0f) {
        if (fill) {
            context->setPaintColour(fill);
            context->fillRect(inset(rect, b));
        }
        if (line) {
            context->setPaintColour(line);
            context->drawRect(inset(rect, b * 0.5f), b);
        }
        return;
    }
    PX_Point path[kRoundedRectPoints];
    // The outline is inset by b/2 and its radius lowered by b/2, so the stroke's outer edge
    // follows rect with radius r. For example, b 2.5 and r 10 give radius 8.75, with 8 points per
    // corner.
    const int32_t n = roundedRectPath(path, inset(rect, b * 0.5f), r - b * 0.5f);
    fillAndStroke(context, path, n, fill, line, b);
}

//--- PX_LolliRect ------------------------------------------------------------------------------------

PX_LolliRect::PX_LolliRect(PX_ViewMan* viewManager, int32_t themeIndex)
    : PX_RectShape(viewManager, themeIndex) {
    nameBySerial("Lolli Rect");
}

int32_t PX_LolliRect::getParameters(Parameter* table) {
    borderAndRadius(table);
    table[2] = {"shadowSize", "shadowSize", "shadowSize", 0, &shadowSize, 0.0f, 1.0f, 0.01f};
    table[3] = {"shadowAlpha", "shadowAlpha", "shadowAlpha", 0, &shadowAlpha, 0.0f, 1.0f, 0.01f};
    return 4;
}

void PX_LolliRect::draw(PX_Context* context, const PX_Rect& rect, float, float, float, PX_Colour*,
                        PX_Colour*) {
    if (!context) return;
    // A skin may hold any shadow size: drawn, it stays within its range and the extent within half
    // the smaller side, so that neither the insets turn negative nor the soft edge's loop runs long.
    float s = 0.0f;
    // For example, shadowSize 0.55 on a 100 x 30 rectangle gives trunc(5.5) = 5, below floor(15),
    // so s is 5.
    if (rect.w >= 16.0f && rect.h >= 16.0f)
        s = std::fmin(std::trunc(limit(shadowSize, 0.0f, 1.0f) * 10.0f),
                      std::floor(std::fmin(rect.w, rect.h) * 0.5f));
    float b = 0.0f, r = 0.0f;
    // The body occupies the rectangle less the shadow extent, so border and radius are fitted to
    // that.
    drawnSizes(rect.w - s, rect.h - s, b, r);
    PX_Point path[kRoundedRectPoints];
    if (PX_Colour* shadow = colours[2]; s != 0.0f && shadow) {
        // The shadow core lies 1.5s right and down. Each ring grows it one unit per side and
        // multiplies the alpha by 0.707. With s 5 there are two rings, at alphas 0.707 and 0.5 of
        // shadowAlpha.
        PX_Rect area{rect.x + 1.5f * s, rect.y + 1.5f * s, rect.w - 2.0f * s, rect.h - 2.0f * s};
        float a = shadowAlpha;
        context->setPaintColour(shadow->getRed(), shadow->getGreen(), shadow->getBlue(), a);
        context->fillPolygon(path, roundedRectPath(path, area, r));
        for (int32_t i = 1; static_cast<float>(i) < s * 0.5f; ++i) {
            a *= 0.707f;
            area = {area.x - 1.0f, area.y - 1.0f, area.w + 2.0f, area.h + 2.0f};
            context->setPaintColour(shadow->getRed(), shadow->getGreen(), shadow->getBlue(), a);
            context->fillPolygon(path, roundedRectPath(path, area, r + 1.0f));
        }
    }
    // Drawn after the shadow, so the body covers it and leaves an s-wide strip right and below.
    const PX_Rect inner{rect.x + b * 0.5f, rect.y + b * 0.5f, rect.w - s - b, rect.h - s - b};
    fillAndStroke(context, path, roundedRectPath(path, inner, r - b * 0.5f), colours[0], colours[1], b);
}

//--- PX_CaptionRect ----------------------------------------------------------------------------------

PX_CaptionRect::PX_CaptionRect(PX_ViewMan* viewManager, int32_t themeIndex)
    : PX_RectShape(viewManager, themeIndex) {
    nameBySerial("Captioned Rect");
}

int32_t PX_CaptionRect::getParameters(Parameter* table) {
    borderAndRadius(table);
    table[2] = {"caption", "caption", "caption", 0, &caption, 5.0f, 100.0f, 1.0f};
    return 3;
}

void PX_CaptionRect::draw(PX_Context* context, const PX_Rect& rect, float, float, float,
                          PX_Colour* firstColour, PX_Colour* secondColour) {
    if (!context) return;
    PX_Colour* body = colourOr(firstColour, 0);
    PX_Colour* band = colourOr(secondColour, 1);
    PX_Colour* light = colours[2];
    PX_Colour* dark = colours[3];
    float b = 0.0f, r = 0.0f;
    drawnSizes(rect.w, rect.h, b, r);
    const PX_Rect edge = inset(rect, b * 0.5f);

    if (std::trunc(r) == 0.0f) {
        const PX_Rect inner = inset(rect, b);
        // The band is capped at the inner height. With inner height 40 and caption 12, the band
        // takes 12 and the body 28; caption 50 leaves no body.
        const float bandHeight = std::fmin(caption, inner.h);
        if (band) {
            context->setPaintColour(band);
            context->fillRect({inner.x, inner.y, inner.w, bandHeight});
        }
        if (body && inner.h - bandHeight > 0.0f) {
            context->setPaintColour(body);
            context->fillRect({inner.x, inner.y + bandHeight, inner.w, inner.h - bandHeight});
        }
        if (!light) return;
        const float x1 = edge.x, y1 = edge.y, x2 = edge.x + edge.w, y2 = edge.y + edge.h;
        context->setPaintColour(light);
        // Without a dark colour, the whole edge is drawn in the light one.
        if (!dark) {
            context->drawRect(edge, b);
            return;
        }
        // Both bevel strokes are open polylines starting at the bottom-left corner.
        const PX_Point lit[] = {{x1, y2}, {x1, y1}, {x2, y1}};
        context->strokePolyline(lit, 3, b, false);
        const PX_Point shaded[] = {{x1, y2}, {x2, y2}, {x2, y1}};
        context->setPaintColour(dark);
        context->strokePolyline(shaded, 3, b, false);
        return;
    }

    const float r2 = r - b * 0.5f;
    PX_Point path[kRoundedRectPoints + 2];
    const int32_t count = roundedRectPath(path, edge, r2);
    // n points per corner; the first t = 2n points are the two top corners.
    const int32_t n = count / 4, t = 2 * n;
    if (body || band) {
        // path[0] lies r2 below the top, so subtracting r2 puts the band's bottom caption units
        // below edge.y. For example, caption 12 and r2 8.75 give 3.25. It is at least 1.
        const float bandHeight = std::fmax(std::fmin(caption - r2, rect.h - r2), 1.0f);
        const PX_Point lowLeft{path[0].x, path[0].y + bandHeight};
        // path[t - 1] ends the top-right corner on the right edge, level with path[0].
        const PX_Point lowRight{path[t - 1].x, path[t - 1].y + bandHeight};
        PX_Point region[kRoundedRectPoints + 2];
        if (band) {
            std::copy(path, path + t, region);
            region[t] = lowRight;
            region[t + 1] = lowLeft;
            context->setPaintColour(band);
            context->fillPolygon(region, t + 2);
        }
        if (body) {
            region[0] = lowLeft;
            region[1] = lowRight;
            // The body is the two band-bottom points plus the two bottom corners, 2n + 2 points.
            std::copy(path + t, path + count, region + 2);
            context->setPaintColour(body);
            context->fillPolygon(region, count - t + 2);
        }
    }
    if (!light) return;
    if (!dark) {
        fillAndStroke(context, path, count, nullptr, light, b);
        return;
    }
    context->setPaintColour(light);
    // Split at the middle points of the bottom-left and top-right corners: light over the left
    // side and the top, dark over the right side and the bottom.
    const int32_t half = n / 2, split = t - half, end = count - half;
    // For example, n 8 gives half 4, t 16, split 12, end 28 and count 32. The light line is
    // path[28..31] then path[0..12], 17 points; the dark line is path[12..28], also 17. The array
    // holds 2n + 1 points for n up to 63.
    PX_Point lit[2 * (kRoundedRectPoints / 4) + 1];
    std::copy(path + end, path + count, lit);
    std::copy(path, path + split + 1, lit + half);
    context->strokePolyline(lit, t + 1, b, false);
    context->setPaintColour(dark);
    context->strokePolyline(path + split, end - split + 1, b, false);
}
