/*
 * Draws and edits one meta range: two offset bounds shown as triangles on a horizontal track, a
 * target parameter's marker and a line that follows a meta controller's axis. connectParameterPort
 * copies the bound parameters' ranges and finds the axis parameter; a number on the Param port
 * picks the target, sets both bounds to -span..span and pushes that range back through the
 * provider. timer polls the target's and the axis's values and repaints on change. mouseDown picks
 * what a drag moves, mouseDrag turns x into a bound value or writes the target through the
 * provider, and draw places everything with upperX, lowerX and targetMarker.
 */
#include "PX_View/editors/PX_View_MetaRange.h"

#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int32_t kFloatKinds[] = {k_float};
constexpr int32_t kReferenceKinds[] = {k_paramRef};
// Ports 0 and 1 accept float values and port 2 a parameter reference; the order matches the Port
// enum.
constexpr PX_PortDefinition kPorts[] = {
    {0, "Upper", 1, kFloatKinds}, {1, "Lower", 1, kFloatKinds}, {2, "Param", 1, kReferenceKinds}};
// Both name tables follow the Colour and Slot enums index for index.
constexpr char kColours[][32] = {"Background", "Border", "Value", "MetaLine"};
constexpr char kGraphics[][32] = {"MetaRangeBackground", "MetaRangeUpper", "MetaRangeLower", "MetaUniPolar",
                                  "MetaBiPolar"};
// The meta controllers' axes by the tens digit of the "ML" slot number (1 to 8).
constexpr const char* kAxes[] = {"X_1", "Y_1", "X_2", "Y_2", "X_3", "Y_3", "X_4", "Y_4"};
// The track starts 3.5 pixels in and is 7 narrower; a drag measures from 3 pixels in.
constexpr float kTrackInset = 3.5f;
// For a width of 107 the track is 100 pixels wide and runs from x + 3.5 to x + 103.5.
constexpr float kTrackShrink = 7.0f;
constexpr float kDragInset = 3.0f;

} // namespace

// Shared by every meta range; a double-click that finds no target restarts it at 0.
int32_t PX_View_MetaRange::cyclePosition = 0;
char PX_View_MetaRange::entryBuffer[kEntrySize] = {};

PX_View_MetaRange::PX_View_MetaRange(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "MetaRange %d", serialNumber);
    // The counts 3, 4 and 5 match the port, colour and graphic tables above.
    init(0, 3, kPorts, 0, nullptr, 4, kColours, 5, kGraphics, true);
    visible = true;
}

PX_ViewControl* PX_View_MetaRange::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_MetaRange(viewManager, rect);
}

const PX_ControlPrototype* PX_View_MetaRange::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("MetaRange");
}

// The caller's offsetByParent is ignored and true is always passed.
void PX_View_MetaRange::addControl(PX_ViewControl* child, int32_t childLayerMask, bool) {
    PX_ViewControl::addControl(child, childLayerMask, true);
}

//--- geometry ----------------------------------------------------------------------------------------

void PX_View_MetaRange::logOnce(const char* why) const {
    // Logs only while refusalLogged is false; connectParameterPort and setRanges clear it, so each
    // new range can log one refusal.
    if (!refusalLogged) PX_STD::print("%s: %s, its markers are not drawn and take no drag", name, why);
    refusalLogged = true;
}

bool PX_View_MetaRange::trackUsable() const {
    // The usable width must be above 0: a width of 7 gives 0 and is refused.
    if (bounds.w - kTrackShrink > 0.0f) return true;
    logOnce("the track is too narrow");
    return false;
}

bool PX_View_MetaRange::trackX(float v, float lo, float hi, float* x) const {
    if (!trackUsable()) return false;
    // v = 25 in -100..100 with w = 107 gives p = 0.625 and x = bounds.x + 66. lo == hi divides by
    // zero, and the non-finite p is caught below. Values outside lo..hi are not clamped, so the x
    // falls off the track.
    const double p = (static_cast<double>(v) - lo) / (static_cast<double>(hi) - lo);
    if (!std::isfinite(p)) {
        logOnce("an empty range");
        return false;
    }
    *x = static_cast<float>(bounds.x + kTrackInset + (bounds.w - kTrackShrink) * p);
    return true;
}

bool PX_View_MetaRange::upperX(float* x) const {
    return trackX(upperValue, upperMinimum, upperMaximum, x);
}

bool PX_View_MetaRange::lowerX(float* x) const {
    return trackX(lowerValue, lowerMinimum, lowerMaximum, x);
}

bool PX_View_MetaRange::targetMarker(PX_Rect* rect) const {
    PX_Graphic* marker = target ? getGraphic(bipolar != 0 ? kBiPolar : kUniPolar) : nullptr;
    if (!marker) return false;
    const double span = static_cast<double>(target->maxValue) - target->minValue;
    // share runs from 0 at the target's minimum to 1 at its maximum. The marker's left edge is the
    // centre less gw * share, so it moves left as the value grows; with gw = 40 and share 0.25 it
    // starts 10 pixels left of centre.
    const double share = (static_cast<double>(targetValue) - target->minValue) / span;
    if (!std::isfinite(share)) {
        logOnce("the target's range is empty");
        return false;
    }
    const float gw = marker->getWidth(), gh = marker->getHeight();
    *rect = {static_cast<float>(bounds.x + bounds.w / 2.0 - gw * share), bounds.y + (bounds.h - gh) / 2.0f,
             gw, gh};
    return true;
}

//--- values ------------------------------------------------------------------------------------------

void PX_View_MetaRange::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    // Ports of other controls get -1, so only the base call below runs for them.
    const int32_t i = port && port->owner == this ? port->number() : -1;
    if ((i == kUpper || i == kLower) && portAccepts(port, info)) {
        (i == kUpper ? upperMinimum : lowerMinimum) = info->minValue;
        (i == kUpper ? upperMaximum : lowerMaximum) = info->maxValue;
        (i == kUpper ? upperDefault : lowerDefault) = info->defaultValue;
        refusalLogged = false;
        int32_t n = 0;
        PX_View_Interface* provider = getProvider();
        // "ML23" gives n = 23, tens digit 2, axis "Y_1"; only tens digits 1 to 8 index kAxes.
        if (i == kUpper && provider && std::sscanf(info->shortName, "ML%d", &n) == 1 && n / 10 >= 1 &&
            n / 10 <= 8)
            metaLineParameter = provider->findParameter("PCore", kAxes[n / 10 - 1]);
    }
    // The base always runs, for every port and whether the range was taken or not.
    PX_ViewControl::connectParameterPort(port, info);
}

void PX_View_MetaRange::setRanges(float span) {
    upperMinimum = lowerMinimum = -span;
    upperMaximum = lowerMaximum = span;
    upperDefault = lowerDefault = 0.0f;
    refusalLogged = false;
}

void PX_View_MetaRange::setParameterValue(int32_t port, const float* value) {
    // Repaints before any check, so even an ignored value invalidates.
    invalidate();
    if (port == kUpper || port == kLower) {
        // A null or non-finite value keeps the stored bound, but the base still receives the call.
        if (value && std::isfinite(*value)) (port == kUpper ? upperValue : lowerValue) = *value;
        PX_ViewControl::setParameterValue(port, value);
        return;
    }
    if (port != kParam || !value) return;
    // The negation also catches NaN, which, like a negative number, clears the target and restores
    // the ±100 ranges.
    if (!(*value >= 0.0f)) {
        upperValue = lowerValue = 0.0f;
        setRanges(100.0f);
        target = nullptr;
        return;
    }
    PX_View_Interface* provider = getProvider();
    // The upper limit keeps the float-to-int32_t cast in range; larger numbers skip the lookup.
    const ParameterInfo* found = provider && *value < 2147483520.0f
                                     ? provider->getParameterInfo(static_cast<int32_t>(*value), false)
                                     : nullptr;
    // An unknown number leaves the previous target and ranges untouched.
    if (!found) return;
    target = found;
    // -1..1 is bipolar; 0..1 is not.
    bipolar = target->maxValue == -target->minValue ? 1 : 0;
    const float span = target->maxValue - target->minValue;
    // A 0..1 target gives bounds of -1..1, a -1..1 target gives -2..2.
    setRanges(span);
    if (!(span > 0.0f)) logOnce("the target's range is empty");
    // Each bound port's parameter record gets the same -span..span range with default 0.
    for (int32_t p = kUpper; p <= kLower; ++p)
        if (const ParameterInfo* bound = getPort(p)->parameter)
            provider->setParameterRange(bound->ParamID, -span, span, 0.0f);
    // fabs keeps the clamp's lower limit at or below its upper limit even if span is negative.
    upperValue = std::clamp(upperValue, -std::fabs(span), std::fabs(span));
    lowerValue = std::clamp(lowerValue, -std::fabs(span), std::fabs(span));
    PX_ViewControl::setParameterValue(kUpper, &upperValue);
    PX_ViewControl::setParameterValue(kLower, &lowerValue);
    // Seeds targetValue so the first timer tick does not count it as a change.
    if (const float* current = provider->getParameterValueAddress(target->ParamID)) targetValue = *current;
}

void PX_View_MetaRange::timer() {
    PX_View_Interface* provider = getProvider();
    if (!visible || !target || !provider) return;
    bool changed = false;
    const float* current = provider->getParameterValueAddress(target->ParamID);
    // Compared against the cached value so timer repaints only when something moved.
    if (current && *current != targetValue) {
        targetValue = *current;
        changed = true;
    }
    const float* axis =
        metaLineParameter ? provider->getParameterValueAddress(metaLineParameter->ParamID) : nullptr;
    if (axis && *axis != metaLineValue) {
        metaLineValue = *axis;
        changed = true;
    }
    if (changed) invalidate();
}

void PX_View_MetaRange::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    // Only text typed into the shared entry buffer in edit mode is taken as a slot number.
    if (message == PX_ViewMsg::kTextEntryDone && viewMan && viewMan->isEditMode() && pointer == entryBuffer) {
        int32_t n = -1;
        if (std::sscanf(entryBuffer, "%d", &n) != 1) n = -1;
        // "23" binds Upper to ML23, Lower to MR23 and Param to MT23 of "PCore"; unparsed text
        // gives -1 and binds nothing.
        if (n >= 11 && n <= 88) {
            const char* const prefixes[] = {"ML", "MR", "MT"};
            const char* const portNames[] = {"Upper", "Lower", "Param"};
            for (int32_t p = 0; p < 3; ++p) {
                char parameterName[16];
                PX_STD::Sprintf(parameterName, "%s%d%d", prefixes[p], n / 10, n % 10);
                connectParameter(portNames[p], "PCore", parameterName, "generic");
            }
        }
    }
    // Every message, the entry message included, goes on to the base.
    PX_ViewControl::receive(sender, message, argument, pointer);
}

//--- mouse -------------------------------------------------------------------------------------------

bool PX_View_MetaRange::mouseDown(PX_Point point, int32_t) {
    pressPoint = point;
    dragTarget = kNone;
    float xu = 0.0f, xl = 0.0f;
    if (upperX(&xu) && lowerX(&xl)) {
        // The upper triangle is measured from the top edge and the lower one from the bottom edge,
        // both at their marker's x.
        const float du = (point.x - xu) * (point.x - xu) + (point.y - bounds.y) * (point.y - bounds.y);
        const float yl = bounds.y + bounds.h;
        const float dl = (point.x - xl) * (point.x - xl) + (point.y - yl) * (point.y - yl);
        // kGrabSquared of 100 is a 10-pixel radius; on equal distances the lower marker wins.
        if (dl > du && du < kGrabSquared) dragTarget = kDragUpper;
        if (dl <= du && dl < kGrabSquared) dragTarget = kDragLower;
        if (dragTarget != kNone) return true;
    }
    PX_Rect marker;
    // The target marker is tried only when no triangle was grabbed or the track has no place for
    // them.
    if (targetMarker(&marker) && point.x >= marker.x && point.x <= marker.x + marker.w &&
        point.y >= marker.y && point.y <= marker.y + marker.h) {
        // The drag moves the target relative to its value at the press.
        dragStartTarget = targetValue;
        dragTarget = kDragTarget;
        return true;
    }
    return false;
}

void PX_View_MetaRange::mouseDrag(PX_Point point) {
    if (dragTarget == kNone || !trackUsable()) return;
    const float track = bounds.w - kTrackShrink;
    // With w = 107 a press at bounds.x + 53 gives f = 0.5, which is 0 in a -100..100 range.
    const double f = std::clamp((point.x - (bounds.x + kDragInset)) / static_cast<double>(track), 0.0, 1.0);
    if (dragTarget == kDragUpper || dragTarget == kDragLower) {
        const bool upper = dragTarget == kDragUpper;
        const float lo = upper ? upperMinimum : lowerMinimum, hi = upper ? upperMaximum : lowerMaximum;
        const auto v = static_cast<float>(lo + (static_cast<double>(hi) - lo) * f);
        if (v != (upper ? upperValue : lowerValue)) changeValue(upper ? kUpper : kLower, &v);
        return;
    }
    PX_View_Interface* provider = getProvider();
    // No horizontal movement since the press changes nothing.
    if (!target || !provider || point.x == pressPoint.x) return;
    const double span = static_cast<double>(target->maxValue) - target->minValue;
    if (!(span > 0.0)) return;
    // Dragging right lowers the target: its marker moves left as its value grows.
    const auto v = static_cast<float>(std::clamp(dragStartTarget - span / track * (point.x - pressPoint.x),
                                                 static_cast<double>(target->minValue),
                                                 static_cast<double>(target->maxValue)));
    if (v == targetValue || !std::isfinite(v)) return;
    // The bridge writes the core and tells every control of the target.
    provider->view_setParameter(target->ParamID, &v);
}

void PX_View_MetaRange::enter(int32_t port, float value) {
    // A bound port takes the value in parameter units through enterValue; an unbound one stores it
    // directly, and NaN is dropped.
    const PX_ControlPort* bound = getPort(port);
    if (bound && bound->parameter)
        enterValue(port, value);
    else if (std::isfinite(value))
        changeValue(port, &value);
}

void PX_View_MetaRange::mouseDoubleClick(PX_Point, int32_t) {
    // In edit mode the double-click opens text entry into the shared buffer, and receive handles
    // the typed number.
    if (viewMan && viewMan->isEditMode()) {
        viewMan->beginTextInput(this, kEntrySize, entryBuffer, 0, false);
        return;
    }
    if (!target) cyclePosition = 0;
    // For a 0..1 target at 0.3, fromLow is -0.3 and fromHigh 0.7. Case 1 puts -0.3 on upper and
    // 0.7 on lower, case 2 swaps them, and case 0 restores the defaults.
    const float fromLow = target ? target->minValue - targetValue : 0.0f;
    const float fromHigh = target ? target->maxValue - targetValue : 0.0f;
    switch (cyclePosition) {
    case 0:
        enter(kUpper, upperDefault);
        enter(kLower, lowerDefault);
        break;
    case 1:
        enter(kUpper, fromLow);
        enter(kLower, fromHigh);
        break;
    default:
        enter(kLower, fromLow);
        enter(kUpper, fromHigh);
        break;
    }
    // Cycles 0, 1, 2, 0 across all meta ranges, not per control.
    cyclePosition = (cyclePosition + 1) % 3;
}

bool PX_View_MetaRange::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    // Run-time menu commands are reported handled without reaching the base.
    if (owner == 0) return true;
    return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}

//--- drawing -----------------------------------------------------------------------------------------

void PX_View_MetaRange::draw(PX_Context* context) {
    if (!context) return;
    const float x = bounds.x, y = bounds.y, w = bounds.w, h = bounds.h;
    // Paint order: background colour, background graphic, target marker, meta line, border with
    // centre line, and the triangles last on top.
    if (PX_Colour* background = getColour(kBackgroundColour)) {
        context->setPaintColour(background);
        context->fillRect(bounds);
    }
    if (PX_Graphic* background = getGraphic(kBackground))
        background->draw(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    PX_Rect marker;
    if (targetMarker(&marker))
        getGraphic(bipolar != 0 ? kBiPolar : kUniPolar)
            ->draw(context, marker, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    PX_Colour* metaLine = getColour(kMetaLineColour);
    if (target && metaLineParameter && metaLine && trackUsable()) {
        const float m = metaLineValue;
        // A negative axis scales by the lower bound's share of its minimum, otherwise by the
        // upper's share of its maximum. With w = 107, upperValue 50 of 100 and m = 100 the line
        // ends 25 pixels right of centre.
        const double a = m < 0.0f ? static_cast<double>(lowerValue) / lowerMinimum
                                  : static_cast<double>(upperValue) / upperMaximum;
        const double end = x + w / 2.0 + (w - kTrackShrink) * a * m * 0.005;
        // A zero minimum or maximum makes end non-finite, and then no line is drawn.
        if (std::isfinite(end)) {
            context->setPaintColour(metaLine);
            context->drawLine({x + w / 2.0f, y + h / 2.0f}, {static_cast<float>(end), y + h / 2.0f}, 0.8f);
        }
    }
    if (PX_Colour* border = getColour(kBorderColour)) {
        context->setPaintColour(border);
        // Half-pixel offsets keep the 0.8-wide outline inside the bounds.
        context->drawRect({x + 0.5f, y + 0.5f, w - 1.0f, h - 1.0f}, 0.8f);
        context->drawLine({x + w / 2.0f, y + 0.5f}, {x + w / 2.0f, y + h - 0.5f}, 0.8f);
    }
    PX_Colour* value = getColour(kValueColour);
    float xu = 0.0f, xl = 0.0f;
    // Without the value colour neither triangle is drawn.
    if (!value) return;
    context->setPaintColour(value);
    if (upperX(&xu)) {
        // The upper triangle hangs from the top edge to mid-height and is 7 pixels wide.
        const PX_Point upper[] = {{xu - 3.5f, y}, {xu, y + h / 2.0f}, {xu + 3.5f, y}};
        context->fillPolygon(upper, 3);
    }
    if (lowerX(&xl)) {
        // The lower triangle rises from the bottom edge to mid-height.
        const PX_Point lower[] = {{xl + 3.5f, y + h}, {xl, y + h / 2.0f}, {xl - 3.5f, y + h}};
        context->fillPolygon(lower, 3);
    }
}
