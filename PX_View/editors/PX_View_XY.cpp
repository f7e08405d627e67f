/*
 * Implements the two-axis pad. Connecting port 0 or 1 records that axis's range and default. A
 * press or drag maps the pointer's place in the inner area to a value on each axis and sends only
 * the values that changed. Drawing places a puck graphic, or a small square, at each value's share
 * of its range. usable() gates both the drag and the mark; it logs its first refusal, and a new
 * port connection lets it log again.
 */
#include "PX_View/editors/PX_View_XY.h"

#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kFloatKinds[] = {k_float, k_floatNoStore};
constexpr PX_PortDefinition kPorts[] = {{0, "X Value", 2, kFloatKinds}, {1, "Y Value", 2, kFloatKinds}};
constexpr char kColours[][32] = {"Background", "Border", "Value"};
constexpr char kGraphics[][32] = {"XYBackground", "XYPuck"};

// The share of v along lo..hi; no number for an empty range.
double share(float v, float lo, float hi) {
    // Worked in double: share(50, -100, 100) is 150 / 200 = 0.75. Equal bounds divide by zero and
    // give an infinity, or NaN when 0 is divided by 0; usable() tests for exactly that.
    return (static_cast<double>(v) - lo) / (static_cast<double>(hi) - lo);
}

} // namespace

PX_View_XY::PX_View_XY(PX_ViewMan* viewManager, const PX_Rect* rect) : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "XY %d", serialNumber);
    // The counts 2, 3 and 2 are the lengths of kPorts, kColours and kGraphics, so each must change
    // with its array.
    init(0, 2, kPorts, 0, nullptr, 3, kColours, 2, kGraphics, false);
    visible = true;
}

PX_ViewControl* PX_View_XY::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_XY(viewManager, rect);
}

const PX_ControlPrototype* PX_View_XY::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("XY");
}

// The caller's flag is ignored: children are always offset by the pad's position.
void PX_View_XY::addControl(PX_ViewControl* child, int32_t childLayerMask, bool) {
    PX_ViewControl::addControl(child, childLayerMask, true);
}

bool PX_View_XY::usable() {
    // The sum is finite only when both shares are, which rejects NaN or infinite bounds; the
    // inequalities reject equal bounds even where the sum stays finite.
    const bool ranges = std::isfinite(share(0.0f, xMinimum, xMaximum) + share(0.0f, yMinimum, yMaximum)) &&
                        xMaximum != xMinimum && yMaximum != yMinimum;
    // With kInnerShrink at 7, a pad 7 pixels wide or high, or less, is refused.
    const bool sides = bounds.w - kInnerShrink > 0.0f && bounds.h - kInnerShrink > 0.0f;
    if (ranges && sides) return true;
    // The reason names the size only when the ranges passed.
    if (!refusalLogged)
        PX_STD::print("%s: %s, the pad shows no position and takes no drag", name,
                      ranges ? "too small" : "an empty range");
    refusalLogged = true;
    return false;
}

//--- values ------------------------------------------------------------------------------------------

void PX_View_XY::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    // A null port, or one owned by another control, gives -1, so only this pad's ports 0 and 1
    // record a range; the base class is called either way.
    const int32_t i = port && port->owner == this ? port->number() : -1;
    if ((i == 0 || i == 1) && portAccepts(port, info)) {
        (i == 0 ? xMinimum : yMinimum) = info->minValue;
        (i == 0 ? xMaximum : yMaximum) = info->maxValue;
        (i == 0 ? xDefault : yDefault) = info->defaultValue;
        // A new range can change the outcome, so the next refusal is logged again.
        refusalLogged = false;
    }
    PX_ViewControl::connectParameterPort(port, info);
}

void PX_View_XY::setParameterValue(int32_t port, const float* value) {
    if (port != 0 && port != 1) return;
    PX_ViewControl::setParameterValue(port, value);
    float& shown = port == 0 ? xValue : yValue;
    const PX_ControlPort* bound = getPort(port);
    // With a bound parameter the shown value is read back through getParameterValue rather than
    // taken from the argument; a non-finite value leaves the shown value unchanged, but the pad is
    // still redrawn.
    if (bound && bound->parameter) {
        // The bridge's value in the parameter's units, shown at its position.
        if (const float* current = getParameterValue(port))
            if (std::isfinite(*current)) shown = convertValue(port, 1, *current);
    } else if (value && std::isfinite(*value)) {
        shown = *value;
    }
    invalidate();
}

//--- mouse -------------------------------------------------------------------------------------------

bool PX_View_XY::mouseDown(PX_Point point, int32_t modifiers) {
    pressPoint = point;
    // Owner 0 is used for the menu's begin, build and show, and the result of showing it answers
    // whether the press was taken.
    if ((modifiers & PX_Modifier::kRightButton) != 0) {
        if (!viewMan) return false;
        viewMan->beginMenu(this, point, 0);
        buildContextMenu(0);
        return viewMan->showMenu(0);
    }
    // The press acts as the first drag, so a click jumps the values to the spot.
    mouseDrag(point);
    return true;
}

void PX_View_XY::mouseDrag(PX_Point point) {
    if (!usable()) return;
    // On a pad at x 10 and 107 wide, the inner width is 100; a press at x 63 gives (63 - 13) / 100
    // = 0.5, which maps to 0 on the default -100 to 100 range.
    const double fx =
        std::clamp((point.x - (bounds.x + kInnerOffset)) / (bounds.w - kInnerShrink), 0.0f, 1.0f);
    // Flipped, so the top of the inner area gives 1, the maximum.
    const double fy =
        std::clamp(1.0f - (point.y - (bounds.y + kInnerOffset)) / (bounds.h - kInnerShrink), 0.0f, 1.0f);
    // std::clamp passes NaN through, so a non-finite pointer coordinate is caught here.
    if (!std::isfinite(fx) || !std::isfinite(fy)) return;
    const auto x = static_cast<float>(xMinimum + fx * (static_cast<double>(xMaximum) - xMinimum));
    const auto y = static_cast<float>(yMinimum + fy * (static_cast<double>(yMaximum) - yMinimum));
    // Each axis is sent only when it differs from the shown value, so a purely horizontal drag
    // sends only port 0.
    if (x != xValue) changeValue(0, &x);
    if (y != yValue) changeValue(1, &y);
}

void PX_View_XY::mouseUp(PX_Point point) {
    mouseDrag(point);
}

void PX_View_XY::mouseDoubleClick(PX_Point, int32_t) {
    // Defaults are values in the parameters' units; an unbound port takes its own.
    const float defaults[2] = {xDefault, yDefault};
    for (int32_t port = 0; port < 2; ++port) {
        const PX_ControlPort* bound = getPort(port);
        if (bound && bound->parameter)
            enterValue(port, defaults[port]);
        else
            changeValue(port, &defaults[port]);
    }
}

//--- drawing -----------------------------------------------------------------------------------------

void PX_View_XY::draw(PX_Context* context) {
    if (!context) return;
    // Each layer is skipped when its colour or graphic is missing.
    if (PX_Colour* background = getColour(kBackgroundColour)) {
        context->setPaintColour(background);
        context->fillRect(bounds);
    }
    if (PX_Colour* border = getColour(kBorderColour)) {
        context->setPaintColour(border);
        context->drawRect({bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f}, 0.8f);
    }
    if (PX_Graphic* background = getGraphic(kBackground))
        background->draw(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    // An unusable pad keeps its frame but shows no mark.
    if (!usable()) return;
    const double fx = share(xValue, xMinimum, xMaximum), fy = share(yValue, yMinimum, yMaximum);
    if (PX_Graphic* puck = getGraphic(kPuck)) {
        const float gw = puck->getWidth(), gh = puck->getHeight();
        // The puck's left edge travels over the pad width less the puck width, so at shares 0 to 1
        // it stays inside: with a pad 100 wide and a puck 20 wide, share 0.5 puts it 40 pixels in.
        const auto px = static_cast<float>(bounds.x + (bounds.w - gw) * fx);
        const auto py = static_cast<float>(bounds.y + (bounds.h - gh) * (1.0 - fy));
        puck->draw(context, {px, py, gw, gh}, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    } else if (PX_Colour* mark = getColour(kValueColour)) {
        context->setPaintColour(mark);
        // Here the inner width is used, plus half a pixel as on the border: at x 0 and 107 wide,
        // share 0.5 gives 50.5.
        const auto px = static_cast<float>(bounds.x + (bounds.w - kInnerShrink) * fx + 0.5);
        const auto py = static_cast<float>(bounds.y + (bounds.h - kInnerShrink) * (1.0 - fy) + 0.5);
        context->drawRect({px, py, 6.0f, 6.0f}, 0.8f);
    }
}
