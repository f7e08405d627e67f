/*
 * A slider control edits the parameter bound to port 0 and shows a meter value read from port 1.
 * Connecting a parameter sets the minimum, maximum and default, and integer parameters also get
 * value texts. Mouse, wheel and double-click all go through send and changeValue, which clamp the
 * value and, for integer parameters, fill status record 0. Drags either jump to the pressed point
 * or move relative to the press, depending on the mode that mouseDown picks. Drawing lays out the
 * handle from the insets and the handle graphic's aspect ratio, and the direction and order
 * settings round-trip through PROPERTY lines.
 */
#include "PX_View/controls/PX_View_Slider.h"

#include "PX_Files/PX_FileService.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/controls/PX_View_Knob.h"
#include "PX_View/core/PX_ValueToStringObject.h"
#include "PX_View/core/PX_ViewControl_Undo.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Port 0 takes any of three value kinds and port 1 only a meter; each entry gives the port index,
// its name, the kind count and the kinds.
constexpr int32_t kValueKinds[] = {k_float, k_floatNoStore, k_integer};
constexpr int32_t kMeterKinds[] = {k_meter};
constexpr PX_PortDefinition kSliderPorts[] = {{0, "Slider Value", 3, kValueKinds},
                                              {1, "Feedback", 1, kMeterKinds}};
// The slot order here matches ColourSlot and GraphicSlot below, which index into these tables.
constexpr char kSliderColours[][32] = {"Background", "Border", "Value"};
constexpr char kSliderGraphics[][32] = {"SliderBackground", "SliderValue", "SliderHandle"};
enum ColourSlot : int32_t { kBackground = 0, kBorder = 1, kValue = 2 };
enum GraphicSlot : int32_t { kBackgroundGraphic = 0, kValueGraphic = 1, kHandleGraphic = 2 };
// Buffer length passed to each PROPERTY line written by writeControl.
constexpr int kPropertyLine = 512;

// A null on either side counts as no match.
bool is(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

// Menu flags for a checkable item, checked while the flag is set.
uint32_t checkFlags(bool checked) {
    return PX_MenuFlag::kCheckable | (checked ? PX_MenuFlag::kChecked : 0u);
}

} // namespace

PX_View_Slider::PX_View_Slider(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "Slider %d", serialNumber);
    // Two ports, three colour slots and three graphic slots, matching the tables above.
    init(0, 2, kSliderPorts, 0, nullptr, 3, kSliderColours, 3, kSliderGraphics, false);
    wheelFlag = true;
    visible = true;
}

PX_ViewControl* PX_View_Slider::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_Slider(viewManager, rect);
}

const PX_ControlPrototype* PX_View_Slider::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("Slider");
}

//--- values ------------------------------------------------------------------------------------------

void PX_View_Slider::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    // The range is reset only for port 0, and either on disconnection (null info) or for a
    // parameter the knob helper accepts; any other info leaves the old range and texts in place.
    if (port && port == getPort(0) && (!info || PX_View_Knob::takesParameter(port, info))) {
        // The texts belong to the parameter they were made for.
        valueTexts.clear();
        hasValueTexts = false;
        if (info) {
            minimum = info->minValue;
            maximum = info->maxValue;
            defaultValue = info->defaultValue;
            // Only integer parameters get value texts, and having them switches the mouse to jump
            // mode and enables the status record.
            if (info->getKind() == k_integer) {
                hasValueTexts = true;
                valueTexts.rebuild(getProvider(), *info, minimum, maximum, name);
            }
        }
    }
    // A meter bound to port 1 starts the timer, which polls its value.
    if (port && port == getPort(1) && PX_View_Knob::takesParameter(port, info)) setWantsTimer(true);
    PX_ViewControl::connectParameterPort(port, info);
}

void PX_View_Slider::setParameterValue(int32_t port, const float* newValue) {
    // Both values are cached before the base sees them, so drawing and dragging use the latest
    // parameter values.
    if (newValue && port == 0) value = *newValue;
    if (newValue && port == 1) feedback = *newValue;
    PX_ViewControl::setParameterValue(port, newValue);
}

void PX_View_Slider::changeValue(int32_t port, const float* newValue) {
    // NaN from valueFromPoint on a track with no length ends here. The clamp accepts a reversed
    // range, so minimum 10 and maximum 0 holds values to 0..10.
    if (!newValue || !std::isfinite(*newValue)) return;
    const float held = std::clamp(*newValue, std::min(minimum, maximum), std::max(minimum, maximum));
    PX_ViewControl::changeValue(port, &held);
    const PX_ControlPort* target = getPort(0);
    const ParameterInfo* info = target->parameter;
    // The status record is filled only for parameters with value texts, and only when a view
    // manager is present.
    PX_StatusRecord* record = info && hasValueTexts && viewMan ? viewMan->getStatusRecord(0) : nullptr;
    if (!record) return;
    PX_View_Interface* provider = getProvider();
    record->owner = provider ? provider->getParameterGroup(info->moduleID) : nullptr;
    PX_STD::StrncpyWhole(record->title, info->longName, PX_StatusRecord::kTextSize);
    record->detail[0] = 0;
    // The port's formatter wins, then the value texts, then a plain integer.
    if (target->formatter) {
        target->formatter->format(viewMan, info, &held, record->detail, PX_StatusRecord::kTextSize);
    } else if (!valueTexts.empty()) {
        PX_STD::StrncpyWhole(record->detail, valueTexts.textOf(value, info->minValue, false),
                             PX_StatusRecord::kTextSize);
    } else {
        // Held to ±1e9 so the conversion to int stays in range.
        PX_STD::Sprintf(record->detail, "%d", static_cast<int>(std::clamp(value, -1.0e9f, 1.0e9f)));
    }
    viewMan->showStatusRecord(0, true);
}

void PX_View_Slider::send(float v) {
    changeValue(0, &v);
}

void PX_View_Slider::timer() {
    const PX_ControlPort* port = getPort(1);
    PX_View_Interface* provider = getProvider();
    // Hidden controls and an unbound meter are not polled; a redraw happens only when the polled
    // value differs.
    if (!visible || !port->parameter || !provider) return;
    const float* current = provider->getParameterValueAddress(port->parameter->ParamID);
    if (!current || *current == feedback) return;
    feedback = *current;
    invalidate();
}

//--- geometry ----------------------------------------------------------------------------------------

PX_Rect PX_View_Slider::innerRect() const {
    // The insets are not checked against the bounds, so large insets give a negative width or
    // height.
    return {bounds.x + leftInset, bounds.y + topInset, bounds.w - leftInset - rightInset,
            bounds.h - topInset - bottomInset};
}

float PX_View_Slider::normalizedPosition() const {
    const float range = maximum - minimum;
    // With minimum 0, maximum 10 and value 2.5 this gives 0.25, or 0.75 when upsideDown; a zero
    // range gives 0.
    const float p = range != 0.0f ? (value - minimum) / range : 0.0f;
    return upsideDown ? 1.0f - p : p;
}

void PX_View_Slider::layoutHandle() {
    const PX_Rect inner = innerRect();
    PX_Graphic* handle = getGraphic(kHandleGraphic);
    const float gw = handle ? handle->getWidth() : 0.0f, gh = handle ? handle->getHeight() : 0.0f;
    // Without a usable handle graphic the handle covers the whole inner rect and handleLength
    // keeps its last value.
    if (!handle || !(gw > 0.0f) || !(gh > 0.0f)) {
        handleRect = inner;
        return;
    }
    const float p = normalizedPosition();
    if (vertical) {
        // The handle spans the track's cross size and keeps the graphic's aspect ratio: an inner
        // rect of 20 by 100 with a 40 by 20 graphic gives a length of 10, and p = 0.5 puts it 45
        // pixels down. p = 1 is the top.
        handleLength = inner.w * gh / gw;
        handleRect = {inner.x, inner.y + (1.0f - p) * (inner.h - handleLength), inner.w, handleLength};
    } else {
        handleLength = gw * inner.h / gh;
        handleRect = {inner.x + p * (inner.w - handleLength), inner.y, handleLength, inner.h};
    }
}

bool PX_View_Slider::isInHandle(PX_Point point) {
    if (!getGraphic(kHandleGraphic)) return false;
    layoutHandle();
    // The edges count as inside.
    return point.x >= handleRect.x && point.x <= handleRect.x + handleRect.w && point.y >= handleRect.y &&
           point.y <= handleRect.y + handleRect.h;
}

float PX_View_Slider::valueFromPoint(PX_Point point) {
    const PX_Rect inner = innerRect();
    const double t = vertical ? point.y : point.x;
    const double start = vertical ? inner.y : inner.x;
    const double length = vertical ? inner.h : inner.w;
    double hl = 0.0;
    if (getGraphic(kHandleGraphic)) {
        layoutHandle();
        hl = handleLength;
        // A handle that fills the track is shortened by one pixel, so the relative mapping still
        // has one pixel to divide by.
        if (hl == length) hl = length - 1.0;
    }
    if (vertical) {
        bounds.print("Control");
        const PX_Rect insets{leftInset, topInset, rightInset, bottomInset};
        insets.print("Inset");
        inner.print("result");
    }
    // Done in double; a reversed range is negative and still maps end to end.
    const double range = static_cast<double>(maximum) - minimum;
    double result = 0.0;
    if (hasValueTexts) {
        // A track with no length gives NaN, which changeValue drops.
        if (!(length > 0.0)) return std::numeric_limits<float>::quiet_NaN();
        double v = (t - start) / length;
        PX_STD::print("normValue %f", v);
        v = std::clamp(v, 0.0, 1.0);
        if (vertical) v = 1.0 - v;
        // The track is split into range + 1 equal steps: minimum 0, maximum 3, length 100 and a
        // press 60 pixels in gives trunc(4 × 0.6) = 2. The far end gives 4, which the clamp holds
        // to 3.
        result = std::trunc((range + 1.0) * (upsideDown ? 1.0 - v : v) + minimum);
        result = std::clamp(result, static_cast<double>(std::min(minimum, maximum)),
                            static_cast<double>(std::max(minimum, maximum)));
    } else {
        // A track no longer than its handle gives no value.
        if (!(length - hl > 0.0)) return std::numeric_limits<float>::quiet_NaN();
        // The handle's centre follows the point: length 100, handle 20 and a press 50 pixels in
        // gives (50 − 10) / 80 = 0.5.
        double v = std::clamp((t - start - hl / 2.0) / (length - hl), 0.0, 1.0);
        if (vertical) v = 1.0 - v;
        result = minimum + range * (upsideDown ? 1.0 - v : v);
    }
    return static_cast<float>(result);
}

// Picks a rounded step per pixel (1, 2, 2.5 or 5 times a power of ten) so that about 1.5 track
// lengths cover the range.
float PX_View_Slider::valuePerPixel() {
    const PX_Rect inner = innerRect();
    const double length = vertical ? inner.h : inner.w;
    double hl = 0.0;
    if (getGraphic(kHandleGraphic)) {
        layoutHandle();
        hl = handleLength;
    }
    const double range = static_cast<double>(maximum) - minimum;
    // A handle as long as the track leaves one pixel of travel.
    const double d = hl == length && hl > 0.0 ? 1.0 : length - hl;
    // Less than one pixel of travel, a non-positive range or an infinite range falls back to one
    // unit per pixel.
    if (!(d >= 1.0) || !(range > 0.0) || !std::isfinite(range)) return 1.0f;
    const double e = 1.5 * d;
    if (range == d) return 1.0f;
    static constexpr double kSteps[] = {1.0, 2.0, 2.5, 5.0};
    // The search ends within the float range: a decade per round, at most 40 rounds.
    for (double decade = 1.0; decade < 1.0e40; decade *= 10.0)
        for (double s : kSteps) {
            const double m = s * decade;
            // For a range of 1000 over d = 100 (e = 150), the first m with 1000 ≤ 150m is 10, so
            // each pixel is worth 10. For a range of 10, the first m with 10 ≥ 150/m is 20, so
            // each pixel is worth 0.05.
            if (range > d ? range <= m * e : range >= e / m)
                return static_cast<float>(range > d ? m : 1.0 / m);
        }
    return 1.0f;
}

//--- mouse -------------------------------------------------------------------------------------------

float PX_View_Slider::dragDistance(PX_Point point) const {
    // Moving up or to the right is positive.
    return vertical ? pressPoint.y - point.y : point.x - pressPoint.x;
}

bool PX_View_Slider::mouseDown(PX_Point point, int32_t modifiers) {
    const PX_ControlPort* port = getPort(0);
    // A right click on a bound slider opens the context menu and does not capture the mouse.
    if ((modifiers & PX_Modifier::kRightButton) != 0 && port->parameter) {
        PX_View_Knob::openContextMenu(this, point);
        return false;
    }
    // A Control-click resets to the default and does not start a drag.
    if ((modifiers & PX_Modifier::kControl) != 0) {
        send(convertValue(0, 1, defaultValue));
        return false;
    }
    // Pushing the feedback first makes a drag start from the shown value.
    if (feedbackIsValue && getPort(1)->parameter) send(feedback);
    if (hasValueTexts) {
        jumpMode = true;
    } else {
        jumpMode = false;
        fineMode = (modifiers & PX_Modifier::kShift) != 0;
        // A vertical slider always counts as grabbing its handle; a horizontal click off the
        // handle jumps when the range exceeds 3.
        grabbedHandle = vertical || isInHandle(point);
        if (!grabbedHandle && maximum - minimum > 3.0f) {
            PX_STD::print("click ain't in handle, we set a straight value");
            jumpMode = true;
        }
    }
    // Jump presses apply at once through mouseDrag; relative drags only store the start value and
    // the press point for dragDistance.
    if (!grabbedHandle || hasValueTexts || jumpMode) {
        mouseDrag(point);
    } else {
        dragStartValue = value;
        pressPoint = point;
    }
    setParameter(0, &value);
    return true;
}

void PX_View_Slider::mouseDrag(PX_Point point) {
    const float range = maximum - minimum;
    const float length = vertical ? bounds.h : bounds.w;
    // Branch order matters. Jump mode rounds to the nearest whole value, and fine mode moves 0.01
    // per pixel from the start value.
    if (jumpMode) {
        send(std::floor(valueFromPoint(point) + 0.5f));
    } else if (fineMode) {
        send(dragStartValue + 0.01f * dragDistance(point));
    } else if (length > range * 100.0f) {
        send(std::floor(valueFromPoint(point) * 100.0f + 0.5f) * 0.01f);
    } else if (grabbedHandle && !hasValueTexts) {
        send(dragStartValue + valuePerPixel() * dragDistance(point));
    } else {
        // The handle's centre follows the point; a track no longer than the handle gives no value.
        const float hh = std::floor(handleLength / 2.0f);
        const float span = (vertical ? bounds.h : bounds.w) - 2.0f - handleLength;
        // A zero or NaN span gives no value.
        if (!(span != 0.0f)) return;
        const float r = vertical ? 1.0f - (point.y - (bounds.y + 1.0f + hh)) / span
                                 : (point.x - (bounds.x + 1.0f + hh)) / span;
        const float t = hasValueTexts ? std::floor(r * range + 0.5f) : r * range;
        const float v = upsideDown ? maximum - t : minimum + t;
        // Only a changed value is sent.
        if (v != value) send(v);
    }
}

void PX_View_Slider::mouseUp(PX_Point) {
    // With return-to-zero set, releasing the mouse sends the default.
    if (wantRTZ) send(defaultValue);
}

void PX_View_Slider::mouseWheel(float amount, int32_t modifiers) {
    if (wantRTZ || gestureFlag) return;
    PX_View_Knob::keepWheelGroupOpen(this);
    // Shift, or a range of 1 or less without value texts, steps by 0.01; anything else steps by 1.
    fineMode = (modifiers & PX_Modifier::kShift) != 0 || (maximum - minimum <= 1.0f && valueTexts.empty());
    const float step = fineMode ? 0.01f : 1.0f;
    const bool up = upsideDown ? amount < 0.0f : amount >= 0.0f;
    // With minimum 0, maximum 10 and value 10, a step up stays at 10 and nothing is sent.
    const float v =
        std::clamp(value + (up ? step : -step), std::min(minimum, maximum), std::max(minimum, maximum));
    if (v != value) send(v);
}

void PX_View_Slider::mouseDoubleClick(PX_Point, int32_t) {
    const ParameterInfo* info = getPort(0)->parameter;
    // The undo record is added before the value resets, so it can restore the earlier value.
    if (info && viewMan)
        viewMan->addUndo(new PX_ViewControl_ParameterUndo(viewMan, info, this, "Change Parameter"));
    send(defaultValue);
}

//--- drawing -----------------------------------------------------------------------------------------

void PX_View_Slider::drawValueBar(PX_Context* context, const PX_Rect& area, bool alongY, float amount,
                                  float lo, float span) {
    // A zero span, or ratios that are not finite, draw nothing.
    if (!context || span == 0.0f || !std::isfinite(amount / span) || !std::isfinite(lo / span)) return;
    const float along = alongY ? area.h : area.w;
    const float length = std::fabs(amount / span) * along;
    PX_Rect bar;
    if (alongY) {
        // The bar grows from the zero line of the range. With area y 0, height 100, lo −1 and span
        // 2, zero sits at 50, and an amount of 0.5 fills 25 to 50.
        const float zero = area.y + area.h * (1.0f + lo / span);
        bar = {area.x, amount > 0.0f ? zero - length : zero, area.w, length};
    } else {
        // With area x 0, width 100, lo −1 and span 2, zero sits at 50; an amount of 0.5 fills 50
        // to 75, and −0.5 fills 25 to 50.
        const float zero = area.x - area.w * lo / span;
        bar = {amount >= 0.0f ? zero : zero - length, area.y, length, area.h};
    }
    // The bar stays inside its area (a range away from 0 puts the zero line outside it).
    const float x0 = std::max(bar.x, area.x), y0 = std::max(bar.y, area.y);
    const float x1 = std::min(bar.x + bar.w, area.x + area.w), y1 = std::min(bar.y + bar.h, area.y + area.h);
    if (x1 > x0 && y1 > y0) context->fillRect({x0, y0, x1 - x0, y1 - y0});
}

void PX_View_Slider::draw(PX_Context* context) {
    if (!context) return;
    // With feedbackIsValue set, the feedback replaces the value before anything is drawn.
    if (feedbackIsValue) value = feedback;
    // Drawing order: background graphic, handle, background colour, border, value graphic, value
    // bar, inset outline.
    PX_View_Knob::drawSlot(this, context, kBackgroundGraphic, bounds, 1.0f, 0);
    if (PX_Graphic* handle = getGraphic(kHandleGraphic)) {
        layoutHandle();
        handle->draw(context, handleRect, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    }
    if (PX_Colour* background = getColour(kBackground)) {
        context->setPaintColour(background);
        context->fillRect(bounds);
    }
    if (PX_Colour* border = getColour(kBorder)) {
        context->setPaintColour(border);
        context->drawRect({bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f}, 1.0f);
    }
    const float range = maximum - minimum;
    // The value graphic is drawn only for a nonzero range, with the value's fraction of it.
    if (range != 0.0f)
        PX_View_Knob::drawSlot(this, context, kValueGraphic, bounds, (value - minimum) / range, 0);
    if (PX_Colour* bar = getColour(kValue)) {
        context->setPaintColour(bar);
        const PX_Rect area{bounds.x + 1.0f, bounds.y + 1.0f, bounds.w - 2.0f, bounds.h - 2.0f};
        const ParameterInfo* fed = getPort(1)->parameter;
        // A bound meter is drawn across its own parameter's range instead of the slider's.
        if (fed)
            drawValueBar(context, area, vertical, feedback, fed->minValue, fed->maxValue - fed->minValue);
        else
            drawValueBar(context, area, vertical, value, minimum, range);
    }
    const bool inset = leftInset != 0.0f || topInset != 0.0f || rightInset != 0.0f || bottomInset != 0.0f;
    // The inset outline appears only in edit mode and only when at least one inset is nonzero.
    if ((flags & PX_ControlFlag::kEditMode) != 0 && inset) {
        const PX_Rect inner = innerRect();
        context->setPaintColour(kInsetOutline);
        context->drawRect({inner.x + 0.5f, inner.y + 0.5f, inner.w - 1.0f, inner.h - 1.0f}, 1.0f);
    }
}

//--- menus and messages ------------------------------------------------------------------------------

bool PX_View_Slider::buildEditMenu(PX_Point point, bool show) {
    if (!PX_View_Knob::beginEditMenu(this, point, show)) return false;
    // Item values hold the index in the high 16 bits and the kind in the low 16 bits;
    // performMenuCommand decodes them.
    viewMan->addMenuItem(0, kVertical * 65536 + kItemKind, "vertical", 0, checkFlags(vertical), nullptr);
    viewMan->addMenuItem(0, kUpsideDown * 65536 + kItemKind, "upsideDown", 0, checkFlags(upsideDown),
                         nullptr);
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    PX_View_Knob::addFormatterMenu(this, 0);
    if (show) viewMan->showMenu(0);
    // Returns false whether or not the menu was shown.
    return false;
}

bool PX_View_Slider::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    // Choosing nothing, or an item without a record, counts as handled.
    if (chosen == 0 || !record) return true;
    const int32_t kind = record->value & 0xFFFF;
    const int32_t index = (record->value >> 16) & 0xFFFF;
    if (owner == PX_MenuFlag::kDesignOwner && kind == kItemKind &&
        (index == kVertical || index == kUpsideDown)) {
        // Each toggle flips its flag and redraws.
        bool& flag = index == kVertical ? vertical : upsideDown;
        flag = !flag;
        invalidate();
        return true;
    }
    // A formatter item is taken only when its target is a value-to-string object.
    if (owner == PX_MenuFlag::kDesignOwner && kind == PX_View_Knob::kFormatterKind && record->target &&
        dynamic_cast<PX_ValueToStringObject*>(static_cast<PX_Tree*>(record->target)))
        return PX_View_Knob::chooseFormatter(this, 0, record);
    return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}

void PX_View_Slider::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    // Link queries go to the knob helper; all other messages go to the base.
    if (message == PX_ViewMsg::kCollectLinks) {
        PX_View_Knob::answerLinkQuery(this, argument, pointer);
        return;
    }
    PX_ViewControl::receive(sender, message, argument, pointer);
}

void PX_View_Slider::copyFontSettings(PX_ViewControl* target) {
    // Only direction and order are copied, and only when the target is also a slider.
    if (auto* slider = dynamic_cast<PX_View_Slider*>(target)) {
        slider->vertical = vertical;
        slider->upsideDown = upsideDown;
    }
}

//--- skin lines --------------------------------------------------------------------------------------

void PX_View_Slider::writeControl(PX_VirtualFile* writer) {
    PX_ViewControl::writeControl(writer);
    // The extra lines follow the base lines; without a prototype none are written. Direction is
    // always written, order only when upsideDown.
    if (!writer || !getPrototype()) return;
    writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='direction' id='0' value='%s'", name,
                    vertical ? "vertical" : "horizontal");
    if (upsideDown)
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='order' id='0' value='upsideDown'",
                        name);
}

void PX_View_Slider::setProperty(const char* propertyName, int32_t id, const char* value) {
    // Any value other than "vertical" or "upsideDown" clears the flag; the base still receives
    // every property.
    if (is(propertyName, "direction") && value) vertical = is(value, "vertical");
    if (is(propertyName, "order") && value) upsideDown = is(value, "upsideDown");
    PX_ViewControl::setProperty(propertyName, id, value);
}

int32_t PX_View_Slider::getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) {
    using D = PX_PropertyDescriptor;
    // n counts the base's descriptors, and the six slider entries are appended after them.
    int32_t n = PX_ViewControl::getPropertyDescriptors(list, room);
    const D table[] = {
        PX_View_Knob::describe(D::kFloat, "leftInset", nullptr, &leftInset, 0, 16, 0, 1),
        PX_View_Knob::describe(D::kFloat, "rightInset", nullptr, &rightInset, 0, 16, 0, 1),
        PX_View_Knob::describe(D::kFloat, "topInset", nullptr, &topInset, 0, 16, 0, 1),
        PX_View_Knob::describe(D::kFloat, "bottomInset", nullptr, &bottomInset, 0, 16, 0, 1),
        PX_View_Knob::describe(D::kYesNo, "feedbackIsValue", nullptr, &feedbackIsValue, 0, 1, 0, 1),
        PX_View_Knob::describe(D::kYesNo, "wantRTZ", nullptr, &wantRTZ, 0, 1, 0, 1),
    };
    for (const D& d : table) n = D::append(list, n, room, d);
    return n;
}
