/*
 * A dial control. It turns a bound parameter's value into a position from 0 to 1 and draws three
 * graphics from that position: a background, a foreground, and a pointer that is either a frame or
 * a small square turned around the centre. Presses, drags, the wheel and double-clicks become new
 * values, sent on port 0 through send and changeValue. An optional integer parameter on port 1
 * supplies menuTexts, which fill a list menu and the caption of an attached label. mouseDown must
 * run before mouseDrag because it sets pressPoint, dragStartValue, fineMode and touchMode.
 * writeControl writes property lines that setProperty reads back.
 */
#include "PX_View/controls/PX_View_Knob.h"

#include "PX_Files/PX_FileService.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/controls/PX_View_Label.h"
#include "PX_View/core/PX_ValueToStringObject.h"
#include "PX_View/core/PX_ViewControl_Undo.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace {

// Port 0 ("Knob Value") accepts either float kind and port 1 ("Menu") accepts integers;
// takesParameter checks a parameter's type against these lists.
constexpr int32_t kFloatKinds[] = {k_float, k_floatNoStore};
constexpr int32_t kIntegerKinds[] = {k_integer};
constexpr PX_PortDefinition kKnobPorts[] = {{0, "Knob Value", 2, kFloatKinds}, {1, "Menu", 1, kIntegerKinds}};
// Graphic names in slot order; the Slot enum below indexes them when drawSlot is called.
constexpr char kKnobGraphics[][32] = {"KnobBackground", "KnobForeGround", "KnobForePointer"};
enum Slot : int32_t { kBackground = 0, kForeGround = 1, kPointer = 2 };
// Room given to each writer->fprintf call in writeControl.
constexpr int kPropertyLine = 512;

// Whole steps of size s (above 0) from `from` towards `to`, as far as a step still fits.
double stepsToward(double from, double to, double s) {
    // From 1 towards 4.5 with s 1: k = floor(3.5) = 3, giving 4. From 5 towards 2.3: k = 2, giving
    // 3. The result never passes `to`.
    const double k = std::floor(std::fabs(to - from) / s);
    return to < from ? from - k * s : from + k * s;
}

} // namespace

// One flag shared by every knob. Each press on any knob clears it, and only a press that jumps to
// an angle sets it again.
bool PX_View_Knob::touchMode = false;

PX_View_Knob::PX_View_Knob(PX_ViewMan* viewManager, const PX_Rect* rect) : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "Knob %d", serialNumber);
    // Declares both port definitions from kKnobPorts and the three graphic slots named in
    // kKnobGraphics.
    init(0, 2, kKnobPorts, 0, nullptr, 0, nullptr, 3, kKnobGraphics, false);
    wheelFlag = true;
    visible = true;
}

PX_ViewControl* PX_View_Knob::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_Knob(viewManager, rect);
}

const PX_ControlPrototype* PX_View_Knob::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("Knob");
}

//--- shared helpers --------------------------------------------------------------------------------

bool PX_View_Knob::sameText(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

// The first step whose `above` is below the range wins, so steps must be listed from the largest
// down. With the table in travelFactorOf(range): 2000 gives 10, 150 gives 2, 10 gives 0.2, 100
// gives 1.
float PX_View_Knob::travelFactorOf(float range, std::initializer_list<TravelStep> steps) {
    for (const TravelStep& step : steps)
        if (range > step.above) return step.factor;
    // Reached when no step matched. A NaN range fails every comparison and ends with 1.
    if (range < 8.0f) return 0.04f;
    if (range < 16.0f) return 0.2f;
    if (range < 75.0f) return 0.4f;
    return 1.0f;
}

void PX_View_Knob::openContextMenu(PX_ViewControl* control, PX_Point point) {
    // A null control, or one with no view manager, opens nothing.
    PX_ViewMan* viewMan = control ? control->getViewMan() : nullptr;
    if (!viewMan) return;
    viewMan->beginMenu(control, point, 0);
    viewMan->addMenuItem(0, 0, control->getName(), 0, 0, nullptr);
    control->buildContextMenu(0);
    control->addAssignMenu(0, 0);
    viewMan->showMenu(0);
}

bool PX_View_Knob::takesParameter(const PX_ControlPort* port, const ParameterInfo* info) {
    const PX_PortDefinition* definition = port ? port->definition : nullptr;
    if (!info || !definition || !definition->types) return false;
    // Port 0 takes a parameter only if its type is k_float or k_floatNoStore; with no info or no
    // type list the answer is false.
    for (int32_t t = 0; t < definition->numTypes; ++t)
        if (static_cast<uint32_t>(definition->types[t]) == info->type) return true;
    return false;
}

void PX_View_Knob::answerLinkQuery(PX_ViewControl* control, intptr_t argument, const void* pointer) {
    // Disposed controls add nothing, so a link list only names live knobs.
    if (!control || !control->getViewMan() || (control->getFlags() & PX_ControlFlag::kDisposed) != 0) return;
    const auto submenu = static_cast<int32_t>(argument);
    // The entry is checked only when the querying pointer is this same control.
    control->getViewMan()->addMenuItem(submenu, itemValue(submenu, kFormatterKind), control->getName(), 0,
                                       checkFlags(pointer == control), control);
}

void PX_View_Knob::drawSlot(PX_ViewControl* control, PX_Context* context, int32_t slot, const PX_Rect& rect,
                            float shown, int32_t blend) {
    PX_Graphic* graphic = control ? control->getGraphic(slot) : nullptr;
    if (!graphic || !context) return;
    // The composite mode is switched only for a blend above 0 and is restored afterwards, so blend
    // 0 draws in the context's current mode.
    const int32_t saved = context->getCompositeMode();
    if (blend > 0) context->setCompositeMode(blend);
    graphic->draw(context, rect, shown, 0.0f, 1.0f, nullptr, nullptr);
    if (blend > 0) context->setCompositeMode(saved);
}

PX_PropertyDescriptor PX_View_Knob::describe(int32_t type, const char* propertyName,
                                             const char (*valueNames)[32], void* member, float minValue,
                                             float maxValue, float defaultValue, float step) {
    PX_PropertyDescriptor d;
    d.type = type;
    // The name is copied with a bound of the field's size, so a long property name cannot overrun
    // it.
    PX_STD::StrncpyWhole(d.name, propertyName, sizeof d.name);
    d.valueNames = valueNames;
    d.member = member;
    d.minValue = minValue;
    d.maxValue = maxValue;
    d.defaultValue = defaultValue;
    d.step = step;
    return d;
}

bool PX_View_Knob::readNumber(const PX_ViewControl* control, const char* propertyName, const char* value,
                              float* member) {
    float read = 0.0f;
    // Null text, text with no leading number, and infinity or NaN are all rejected; the member
    // keeps its old value and the rejection is logged. Text such as "3abc" reads as 3.
    if (!value || std::sscanf(value, "%f", &read) != 1 || !std::isfinite(read)) {
        PX_STD::print("%s: %s '%s' is no number, ignored", control ? control->getName() : "", propertyName,
                      value ? value : "");
        return false;
    }
    *member = read;
    return true;
}

bool PX_View_Knob::readInteger(const PX_ViewControl* control, const char* propertyName, const char* value,
                               int32_t* member) {
    int read = 0;
    // Same rule as readNumber, but with no finiteness test because an int is always finite.
    if (!value || std::sscanf(value, "%d", &read) != 1) {
        PX_STD::print("%s: %s '%s' is no number, ignored", control ? control->getName() : "", propertyName,
                      value ? value : "");
        return false;
    }
    *member = read;
    return true;
}

void PX_View_Knob::addFormatterMenu(PX_ViewControl* control, int32_t port, const char* title, int32_t item) {
    PX_ViewMan* viewMan = control ? control->getViewMan() : nullptr;
    PX_ControlPort* target = control ? control->getPort(port) : nullptr;
    PX_View_ControlsRegistrar* registrar = viewMan ? viewMan->getRegistrar() : nullptr;
    PX_ValueToStringObject* first = registrar ? registrar->getFirstValueToStringObject() : nullptr;
    if (!target || !first) return;
    // A port with no formatter gets the one named "generic", so one entry is always checked when
    // that formatter exists.
    if (!target->formatter) target->formatter = first->findByName("generic");
    const int32_t submenu = viewMan->addSubMenu(0, title, 0);
    // Walks the chain from the first formatter and lists only nodes that really are
    // PX_ValueToStringObject. Every entry shares one item value, and the formatter itself travels
    // as the item's target.
    for (PX_Tree* node = first; node; node = node->next) {
        auto* formatter = dynamic_cast<PX_ValueToStringObject*>(node);
        if (!formatter) continue;
        const bool current =
            target->formatter && sameText(target->formatter->getName(), formatter->getName());
        viewMan->addMenuItem(submenu, itemValue(item, kFormatterKind), formatter->getName(), 0,
                             checkFlags(current), formatter);
    }
}

bool PX_View_Knob::chooseFormatter(PX_ViewControl* control, int32_t port, const PX_MenuItem* item) {
    PX_ControlPort* target = control ? control->getPort(port) : nullptr;
    // The target is cast without a check; performMenuCommand verifies it with dynamic_cast before
    // calling this.
    auto* formatter = item ? static_cast<PX_ValueToStringObject*>(item->target) : nullptr;
    if (!target || !formatter) return false;
    target->formatter = formatter;
    control->invalidate();
    return true;
}

bool PX_View_Knob::beginEditMenu(PX_ViewControl* control, PX_Point point, bool show) {
    PX_ViewMan* viewMan = control ? control->getViewMan() : nullptr;
    if (!viewMan) return false;
    if (show) {
        // Only when `show` is set does a fresh design-owned menu with a title open. Otherwise the
        // items join a menu that is already open.
        viewMan->beginMenu(control, point, PX_MenuFlag::kDesignOwner);
        viewMan->addMenuItem(0, 0, control->getName(), 0, 0, nullptr);
    }
    // The base is called with show false so it only adds its items, and this knob adds its own
    // after the separator.
    control->PX_ViewControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    return true;
}

double PX_View_Knob::wrapTurns(double v, double period) {
    // Values from 0 to period, a period that is not above 0, and non-finite input all come back
    // unchanged.
    if (!(period > 0.0) || !std::isfinite(v) || !std::isfinite(period) || (v >= 0.0 && v <= period)) return v;
    const double r = std::fmod(v, period);
    // Above the period, an exact multiple maps to the period, not 0. With period 360: 720 gives
    // 360 and 400 gives 40.
    if (v > period) return r == 0.0 ? period : r;
    // Below 0 the remainder moves up by one period, so -30 gives 330. An exact negative multiple
    // such as -360 gives 0.
    return r < 0.0 ? r + period : 0.0;
}

void PX_View_Knob::keepWheelGroupOpen(PX_ViewControl* control) {
    const PX_ControlPort* port = control ? control->getPort(0) : nullptr;
    PX_ViewMan* viewMan = control ? control->getViewMan() : nullptr;
    // The wheel group is opened only for a knob bound to a parameter, and only if the group is not
    // already open.
    if (port && port->parameter && viewMan && !viewMan->isWheelGroupOpen()) viewMan->setWheelGroupOpen(true);
}

//--- values ------------------------------------------------------------------------------------------

float PX_View_Knob::travelFactorOf(float range) {
    return travelFactorOf(range, {{4000.0f, 40.0f}, {1000.0f, 10.0f}, {190.0f, 4.0f}, {130.0f, 2.0f}});
}

float PX_View_Knob::quantum() const {
    // A NaN, infinite, zero or negative quantizeStep means no quantum.
    return std::isfinite(quantizeStep) && quantizeStep > 0.0f ? quantizeStep : 0.0f;
}

void PX_View_Knob::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    // Connecting port 1 clears the menu texts and re-enables the knob even when the parameter is
    // refused, so no stale texts survive a new connection.
    if (port && port == getPort(1)) {
        menuTexts.clear();
        menuActive = true;
    }
    if (port && takesParameter(port, info)) {
        if (port == getPort(0)) {
            minimum = info->minValue;
            maximum = info->maxValue;
            defaultValue = info->defaultValue;
            // A new range also picks the drag speed for the default drag mode.
            travelFactor = travelFactorOf(maximum - minimum);
        } else if (port == getPort(1)) {
            menuMinimum = info->minValue;
            menuMaximum = info->maxValue;
            menuDefault = info->defaultValue;
            // Texts are rebuilt for the menu parameter's own range, and the knob's name is passed
            // along.
            menuTexts.rebuild(getProvider(), *info, menuMinimum, menuMaximum, name);
        }
    }
    PX_ViewControl::connectParameterPort(port, info);
    // The base gives the caption the long name last.
    if (port == getPort(0)) updateValueCaption();
}

void PX_View_Knob::updateValueCaption() {
    const PX_ControlPort* bound = getPort(0);
    auto* caption = dynamic_cast<PX_View_Label*>(asControl(firstChild));
    // The caption changes only when valueCaption is set, the first child is a label, and port 0
    // has both a parameter and a formatter.
    if (!valueCaption || !caption || !bound || !bound->parameter || !bound->formatter || !viewMan) return;
    const float* current = getParameterValue(0);
    if (!current) return;
    char text[PX_StatusRecord::kTextSize] = {};
    bound->formatter->format(viewMan, bound->parameter, current, text, PX_StatusRecord::kTextSize);
    // Equal text is left alone, so the label is not set again for nothing.
    if (sameText(caption->getText(), text)) return;
    caption->setTextLocked(true);
    caption->setText(text);
}

const char* PX_View_Knob::captionText() const {
    // A knob whose menu entry is "none" shows "..." in its caption.
    return menuActive ? menuTexts.textOf(menuValue, menuMinimum, false) : "...";
}

void PX_View_Knob::setParameterValue(int32_t port, const float* newValue) {
    if (port == 0) {
        PX_ViewControl::setParameterValue(port, newValue);
        const PX_ControlPort* bound = getPort(0);
        if (bound && bound->parameter) {
            // When bound, the value is read back from the parameter and converted with
            // convertValue(0, 1, ...). When unbound, only a finite new value is taken.
            if (const float* current = getParameterValue(0)) value = convertValue(0, 1, *current);
        } else if (newValue && std::isfinite(*newValue)) {
            value = *newValue;
        }
        updateValueCaption();
        return;
    }
    if (port != 1) {
        PX_ViewControl::setParameterValue(port, newValue);
        return;
    }
    if (newValue) menuValue = *newValue;
    PX_ViewControl::setParameterValue(port, newValue);
    // With no menu texts, menuActive is left as it was.
    if (menuTexts.empty()) return;
    // The knob disables itself when its menu value's text is exactly "none".
    menuActive = !sameText(menuTexts.textOf(menuValue, menuMinimum, false), "none");
    if (PX_ViewControl* child = asControl(firstChild)) {
        setAttachedLabelText(captionText());
        child->invalidate();
    }
    invalidate();
}

void PX_View_Knob::send(float v) {
    // Infinity and NaN are dropped before they reach the port.
    if (!std::isfinite(v)) return;
    changeValue(0, &v);
}

//--- drawing -----------------------------------------------------------------------------------------

float PX_View_Knob::position() {
    // Equal bounds give a range of 1, so the divisions below cannot divide by zero.
    const double range = maximum - minimum != 0.0f ? static_cast<double>(maximum) - minimum : 1.0;
    const double s = step(), m = modulo();
    // With a modulo, the value is scaled by range / m before it becomes a position.
    const double v = m > 0.0 ? value * range / m : value;
    double p = (v - minimum) / range;
    if (s != 0.0) {
        if (minimum <= 0.0f) {
            // Counted positions: minimum and minimum + step at 0, then one position per step.
            const double n = std::trunc(range / s);
            if (n >= 2.0) {
                const double inc = 1.0 / (n - 1.0);
                const double x = (value - minimum) / s;
                // Minimum 0, maximum 10, step 1: n = 10 and inc = 1/9. A value of 5 gives x = 5
                // and p = 4/9; a value of 1 gives 0; a value of 10 gives 1.
                p = value <= minimum + s ? 0.0 : inc * (std::ceil(x) - 1.0);
            }
        }
    }
    // With a modulo and a bound parameter, p folds into (0, 1]: 1.25 becomes 0.25, and 0 becomes 1
    // before the endpoint checks below.
    if (m > 0.0 && getPort(0)->parameter && std::isfinite(p)) p = p - std::ceil(p) + 1.0;
    // The exact endpoints override any rounding or folding above.
    if (value == maximum) p = 1.0;
    if (value == minimum) p = 0.0;
    // A knob whose menu reads "none" shows its default position, not its value.
    if (!menuActive) {
        double shownRange = range;
        if (s != 0.0 && minimum > 0.0f) {
            // The range of the steps that fit: A - B (an A - B of 0 keeps the range).
            double a = std::trunc((range + maximum) / s + 0.5) * s - std::trunc(range);
            if (a > maximum) a -= s;
            double b = std::trunc(maximum / s + 0.5) * s - std::trunc(range);
            if (b < minimum) b += s;
            if (a - b != 0.0) shownRange = a - b;
        }
        p = (defaultValue - minimum) / shownRange;
    }
    if (!std::isfinite(p)) return 0.0f;
    return static_cast<float>(std::clamp(p, 0.0, 1.0));
}

void PX_View_Knob::draw(PX_Context* context) {
    if (!context) return;
    const float p = position();
    // Without backgroundNeedsValue, the background is always drawn at position 1.
    drawSlot(this, context, kBackground, bounds, backgroundNeedsValue ? p : 1.0f, 0);
    drawSlot(this, context, kForeGround, bounds, p, foreGroundBlend);
    if (!pointerNeedsRotation) {
        drawSlot(this, context, kPointer, bounds, p, pointerBlend);
        return;
    }
    // Position 0.5 gives angle 0, with the square straight along the negative y side of the
    // centre. Each end swings kSweep / 2 degrees from there.
    const double a = (p - 0.5) * kSweep * std::numbers::pi / 180.0;
    // Both sizes scale with the knob's width. At width 100, pointerRadius 50 puts the square 25
    // units from the centre and pointerSize 10 makes it 10 units wide.
    const double r = pointerRadius * bounds.w * 0.005, s = pointerSize * bounds.w * 0.01;
    const double cx = bounds.x + bounds.w / 2.0 + std::sin(a) * r;
    const double cy = bounds.y + bounds.h / 2.0 - std::cos(a) * r;
    const PX_Rect square{static_cast<float>(cx - s / 2.0), static_cast<float>(cy - s / 2.0),
                         static_cast<float>(s), static_cast<float>(s)};
    // A square with non-finite coordinates is skipped and not drawn.
    if (std::isfinite(square.x) && std::isfinite(square.y) && std::isfinite(square.w))
        drawSlot(this, context, kPointer, square, 1.0f, pointerBlend);
}

//--- angles and hit test -----------------------------------------------------------------------------

float PX_View_Knob::angleOf(PX_Point point) const {
    // Coordinates are truncated to whole pixels, so points within one pixel share an angle.
    const double dx = std::trunc(point.x) - std::trunc(bounds.x + bounds.w / 2.0f);
    const double dy = std::trunc(point.y) - std::trunc(bounds.y + bounds.h / 2.0f);
    // atan2(dx, dy) with dy in the second argument. dx 0 with dy positive gives 330, dx negative
    // with dy 0 gives 60, dx 0 with dy negative gives 150, dx positive with dy 0 gives 240. The
    // result lies in 0..360.
    double d = -30.0 - std::atan2(dx, dy) * 180.0 / std::numbers::pi;
    if (d < 0.0) d += 360.0;
    if (d > 360.0) d -= 360.0;
    return static_cast<float>(d);
}

int64_t PX_View_Knob::squaredDistance(PX_Point point) const {
    const double dx = std::trunc(point.x) - std::trunc(bounds.x + bounds.w / 2.0f);
    const double dy = std::trunc(point.y) - std::trunc(bounds.y + bounds.h / 2.0f);
    const double d = dx * dx + dy * dy;
    // Huge distances saturate at INT64_MAX rather than overflowing the cast.
    return d < 9.0e18 ? static_cast<int64_t>(d) : INT64_MAX;
}

float PX_View_Knob::valueFromAngle(PX_Point point) {
    double d = angleOf(point);
    // Angles past the dead zone snap to the minimum and angles between the sweep and the dead zone
    // snap to the maximum. Angles inside the dead zone leave the value unchanged.
    if (d > kDeadZoneTo)
        d = 0.0;
    else if (d > kSweep && d < kDeadZoneFrom)
        d = kSweep;
    else if (d > kSweep)
        return value;
    const double range = static_cast<double>(maximum) - minimum;
    // Ranges under 25 land on quarters and ranges under 50 on halves; wider ranges land on whole
    // units. trunc moves negative results towards zero.
    const double q = range < 25.0 ? 0.25 : range < 50.0 ? 0.5 : 1.0;
    return static_cast<float>(std::trunc((range * d / kSweep + minimum) / q) * q);
}

PX_ViewControl* PX_View_Knob::getControlInPoint(PX_Point point, bool logRelative, PX_ViewControl* candidate) {
    // Edit mode, a hidden knob, or a radialExtent of 0 or non-finite all fall back to the
    // rectangle test.
    if ((flags & PX_ControlFlag::kEditMode) != 0 || !isVisible(true) || radialExtent == 0.0f ||
        !std::isfinite(radialExtent))
        return PX_ViewControl::getControlInPoint(point, logRelative, candidate);
    const int64_t dist = squaredDistance(point);
    // The hit circle grows with radialExtent. At 0.5 and width 40 its radius is 30, so the limit
    // is 900. A negative extent shrinks the circle below the inscribed one.
    const double radius = (static_cast<double>(radialExtent) + 1.0) * bounds.w / 2.0;
    const double limit = std::trunc(radius * radius);
    const int64_t maxDist = limit < 9.0e18 ? static_cast<int64_t>(limit) : INT64_MAX;
    // Both values are capped to the int range so they fit the %d format.
    PX_STD::print("dist %d, maxDist %d", static_cast<int>(std::min<int64_t>(dist, INT32_MAX)),
                  static_cast<int>(std::min<int64_t>(maxDist, INT32_MAX)));
    const bool inCircle = dist <= maxDist;
    PX_ViewControl* found = PX_ViewControl::getControlInPoint(point, logRelative, candidate);
    // A point inside the circle but outside the rectangle claims the knob only if nothing else, or
    // only the candidate, was hit there.
    if (inCircle && !bounds.holds(point) && (!found || found == candidate)) return this;
    // Rectangle corners outside the circle pass through to the candidate.
    if (!inCircle && found == this) return candidate;
    return found;
}

//--- mouse -------------------------------------------------------------------------------------------

void PX_View_Knob::openListMenu(PX_Point point) {
    if (!viewMan) return;
    viewMan->beginMenu(this, point, 0);
    viewMan->addMenuItem(0, 0, name, 0, 0, nullptr);
    // The checked entry is the menu value's offset from menuMinimum, the same index that
    // performMenuCommand adds back.
    const int32_t current = static_cast<int32_t>(std::trunc(menuValue - menuMinimum));
    for (int32_t i = 0; i < menuTexts.keptCount(); ++i)
        viewMan->addMenuItem(0, itemValue(i, kItemKind), menuTexts.text(i), 0, checkFlags(i == current),
                             nullptr);
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    buildContextMenu(0);
    addAssignMenu(0, 0);
    viewMan->showMenu(0);
}

bool PX_View_Knob::mouseDown(PX_Point point, int32_t modifiers) {
    pressPoint = lastPoint = point;
    // Each press starts in drag mode. Only a jump to an angle below turns touchMode on.
    touchMode = false;
    const bool right = (modifiers & PX_Modifier::kRightButton) != 0;
    const bool hasMenu = getPort(1)->parameter != nullptr;
    // A right click with no menu parameter opens the plain context menu, and only when port 0 is
    // bound. Returning false starts no drag.
    if (right && !hasMenu) {
        if (getPort(0)->parameter) openContextMenu(this, point);
        return false;
    }
    // A disabled knob, or a right click on a knob with a menu, opens the list menu instead of
    // dragging.
    if (!menuActive || right) {
        openListMenu(point);
        return false;
    }
    if (touchSelect && hasMenu && viewMan)
        viewMan->setHintText(menuTexts.textOf(menuValue, menuMinimum, false));
    // Control-click resets to the default at once, with no drag.
    if ((modifiers & PX_Modifier::kControl) != 0) {
        send(convertValue(0, 1, defaultValue));
        return false;
    }
    if (radialExtent != 0.0f) {
        const double half = std::trunc(bounds.w / 2.0);
        // Only presses outside the inscribed circle of half the width act on angle. Presses inside
        // it drag as usual.
        if (static_cast<double>(squaredDistance(point)) > half * half) {
            const float d = angleOf(point);
            if (d >= kDeadZoneFrom && d <= kDeadZoneTo) {
                // A press in the dead zone becomes a fine drag, as if Shift were held.
                modifiers |= PX_Modifier::kShift;
            } else {
                send(valueFromAngle(point));
                touchMode = true;
            }
        }
    }
    // A customScale of exactly 0.01 always drags in fine mode.
    fineMode = (modifiers & PX_Modifier::kShift) != 0 || customScale == 0.01f;
    dragStartValue = value;
    // The value is converted with convertValue(0, 0, ...) and given to setParameter before any
    // drag event arrives.
    const float atPress = convertValue(0, 0, value);
    setParameter(0, &atPress);
    return true;
}

void PX_View_Knob::mouseDrag(PX_Point point) {
    const double s = step();
    // Moving above the press point gives a positive dy, and the value rises.
    const double dy = static_cast<double>(pressPoint.y) - point.y;
    lastPoint = point;
    if (touchMode && !fineMode) {
        double v = valueFromAngle(point);
        // Keeps the value's offset from the step grid. With step 1, value 2.5 and angle value 4.2:
        // (4 - 2) + 2.5 = 4.5.
        if (s != 0.0) v = (std::floor(v / s) - std::floor(value / s)) * s + value;
        if (static_cast<float>(v) != value) send(static_cast<float>(v));
        return;
    }
    const double range = static_cast<double>(maximum) - minimum;
    double v = 0.0;
    if (fineMode) {
        // Fine mode adds one unit per pixel when travelFactor is above 9, which means ranges over
        // 1000. Otherwise it adds 0.01 per pixel.
        v = dragStartValue + (travelFactor > 9.0f ? dy : dy * 0.01);
    } else if (customScale != 0.0f) {
        const double q = range < 11.0 ? 0.1 : range < 25.0 ? 0.2 : range < 50.0 ? 0.5 : 1.0;
        // customScale 0.5, range 20 (q = 0.2), dy 7: trunc(3.5 / 0.2) = 17 quanta, so the change
        // is 3.4.
        v = dragStartValue + std::trunc(customScale * dy / q) * q;
    } else if (normedMouseTravel != 0) {
        const PX_ViewControl* root = viewMan ? viewMan->getRootControl() : nullptr;
        const double travel = normedMouseTravel * 0.01 * (root ? root->getBounds().h : 0.0f);
        // An editor of no height gives no travel: the knob does not move.
        if (travel == 0.0 || !std::isfinite(travel)) return;
        // A full sweep of the range takes normedMouseTravel percent of the root's height: at 50
        // and a height of 400, 200 pixels.
        v = dragStartValue + dy / travel * range;
    } else {
        // At range 100 the factor is 1, so each pixel moves half a unit.
        v = dragStartValue + dy * 0.5 * travelFactor;
    }
    if (!std::isfinite(v)) return;
    const bool snapping = customSnap != 0.0f && std::isfinite(customSnap);
    // On a multiple of customSnap, each drag event uses up one unit of snapHold and moves nothing,
    // so the knob sticks there for a while. Fine mode ignores the stop.
    if (!fineMode && snapping && value / customSnap == std::floor(value / customSnap) && snapHold > 0) {
        --snapHold;
        return;
    }
    bool clamped = false;
    // Only small steps and fine drags are clamped here. Steps of 6 or more are folded back below
    // instead.
    if (s < 6.0 || fineMode) {
        const double held = std::clamp(v, static_cast<double>(std::min(minimum, maximum)),
                                       static_cast<double>(std::max(minimum, maximum)));
        clamped = held != v;
        v = held;
    }
    if (static_cast<float>(v) != value) {
        // Rounds the magnitude to two decimals, half away from zero: 3.14159 gives 3.14, -2.345
        // gives -2.35.
        const double rounded = std::floor(std::fabs(v) * 100.0 + 0.5) * 0.01;
        v = v < 0.0 ? -rounded : rounded;
        if (s != 0.0 && !fineMode && !clamped) {
            // Steps are counted from the current value, so the value stays on its own grid. Value
            // 2, target 4.7, step 1 gives 4.
            double t = stepsToward(value, v, s);
            if (s >= 6.0) {
                // Steps beyond the range fold back by whole steps.
                if (t < minimum) t += std::ceil((minimum - t) / s) * s;
                // Minimum 0, maximum 20, step 8, value 16, target 27: the step gives 24, which
                // folds back by one step to 16.
                if (t > maximum) t -= std::ceil((t - maximum) / s) * s;
            }
            v = t;
        }
        // Nothing is sent unless the float value actually changes.
        send(static_cast<float>(v));
    }
    // Arms the hold for kSnapEvents further drag events whenever the value sits on a multiple of
    // customSnap.
    if (snapping && value / customSnap == std::floor(value / customSnap)) snapHold = kSnapEvents;
}

void PX_View_Knob::mouseWheel(float amount, int32_t modifiers) {
    // A knob whose menu reads "none" ignores the wheel.
    if (!menuActive) return;
    keepWheelGroupOpen(this);
    if (gestureFlag) {
        // The wheel fine-tunes a running drag.
        pressPoint.y += amount * 0.2f;
        mouseDrag(lastPoint);
        return;
    }
    if ((modifiers & PX_Modifier::kShift) != 0) {
        // Shift moves the value by 0.01 within the range.
        const float v = std::clamp(value + (amount > 0.0f ? 0.01f : -0.01f), std::min(minimum, maximum),
                                   std::max(minimum, maximum));
        if (v != value) send(v);
        return;
    }
    if (const float q = step(); q != 0.0f) {
        const float v = value + (amount > 0.0f ? q : -q);
        // A full step that would leave the range is dropped, not clamped, so the wheel stops short
        // of an edge the step grid does not reach.
        if (v >= minimum && v <= maximum) send(v);
        return;
    }
    const float savedScale = customScale;
    // customScale is cleared so the simulated drag uses fine, normed or default travel, and it is
    // restored afterwards.
    customScale = 0.0f;
    const PX_Point centre{std::trunc(bounds.x + bounds.w / 2.0f), std::trunc(bounds.y + bounds.h / 2.0f)};
    // A press at the centre never jumps to an angle, because its distance is 0. The drag then
    // moves 2 × amount pixels upward.
    mouseDown(centre, 0);
    mouseDrag({centre.x, centre.y - 2.0f * amount});
    customScale = savedScale;
}

void PX_View_Knob::mouseDoubleClick(PX_Point, int32_t) {
    const PX_ControlPort* port = getPort(0);
    // The undo record is added before the value changes.
    if (port->parameter && viewMan)
        viewMan->addUndo(
            new PX_ViewControl_ParameterUndo(viewMan, port->parameter, this, "Change Parameter"));
    double t = defaultValue;
    if (const double m = modulo(); m > 0.0) {
        // The copy of the default nearest the value, then inside the range; counted, not walked.
        if (t >= value + m / 2.0) t -= (std::floor((t - value - m / 2.0) / m) + 1.0) * m;
        if (value - m / 2.0 >= t) t += (std::floor((value - m / 2.0 - t) / m) + 1.0) * m;
        if (t < minimum) t += std::ceil((minimum - t) / m) * m;
        if (t > maximum) t -= std::ceil((t - maximum) / m) * m;
    }
    send(convertValue(0, 1, static_cast<float>(t)));
}

//--- menus and messages ------------------------------------------------------------------------------

bool PX_View_Knob::buildEditMenu(PX_Point point, bool show) {
    if (!beginEditMenu(this, point, show)) return false;
    // touchSelect is listed with a check that shows its state. The six value items below copy the
    // current value into a property.
    viewMan->addMenuItem(0, itemValue(kTouchSelect, kItemKind), "touchSelect", 0, checkFlags(touchSelect),
                         nullptr);
    static constexpr const char* kValueItems[] = {"Value To CustomScale",   "Value To CustomSnap",
                                                  "Value To Quantise",      "Value To Modulo",
                                                  "Value To PointerRadius", "Value To PointerSize"};
    for (int32_t i = 0; i < 6; ++i)
        viewMan->addMenuItem(0, itemValue(kToCustomScale + i, kItemKind), kValueItems[i], 0, 0, nullptr);
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    addFormatterMenu(this, 0);
    if (show) viewMan->showMenu(0);
    // The result is false even after the menu has been shown.
    return false;
}

bool PX_View_Knob::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    // A dismissed menu (chosen 0) or a missing record counts as handled and changes nothing.
    if (chosen == 0 || !record) return true;
    // The low 16 bits give the item's kind and the high 16 bits its index.
    const int32_t kind = record->value & 0xFFFF;
    const int32_t index = (record->value >> 16) & 0xFFFF;
    if (owner == PX_MenuFlag::kDesignOwner && kind == kItemKind) {
        switch (index) {
        case kTouchSelect:
            touchSelect = !touchSelect;
            break;
        case kToCustomScale:
            customScale = value;
            break;
        case kToCustomSnap:
            customSnap = value;
            break;
        case kToQuantise:
            // Quantise and Modulo share quantizeStep; only useModulo tells them apart.
            quantizeStep = value;
            useModulo = false;
            break;
        case kToModulo:
            quantizeStep = value;
            useModulo = true;
            break;
        case kToPointerRadius:
            pointerRadius = value;
            break;
        case kToPointerSize:
            pointerSize = value;
            break;
        default:
            return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
        }
        invalidate();
        return true;
    }
    // The target is confirmed as a formatter before chooseFormatter casts it.
    if (owner == PX_MenuFlag::kDesignOwner && kind == kFormatterKind && record->target &&
        dynamic_cast<PX_ValueToStringObject*>(static_cast<PX_Tree*>(record->target)))
        return chooseFormatter(this, 0, record);
    if (owner == 0 && kind == kItemKind) {
        // A list entry sends menuMinimum + index on port 1. With menuMinimum 1, the third entry
        // (index 2) sends 3.
        const float chosenValue = menuMinimum + static_cast<float>(index);
        changeValue(1, &chosenValue);
        return true;
    }
    return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}

void PX_View_Knob::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    if (message == PX_ViewMsg::kCollectLinks) {
        answerLinkQuery(this, argument, pointer);
        return;
    }
    PX_ViewControl::receive(sender, message, argument, pointer);
}

void PX_View_Knob::addControl(PX_ViewControl* child, int32_t childLayerMask, bool offsetByParent) {
    PX_ViewControl::addControl(child, childLayerMask, offsetByParent);
    // The caption refreshes only when the added child became the first child.
    if (valueCaption && child == asControl(firstChild)) updateValueCaption();
    if (menuTexts.empty()) return;
    // With menu texts present, any label that is added shows the menu caption.
    if (auto* label = dynamic_cast<PX_View_Label*>(child)) {
        label->setTextLocked(true);
        label->setText(captionText());
    }
}

//--- skin lines --------------------------------------------------------------------------------------

void PX_View_Knob::writeControl(PX_VirtualFile* writer) {
    PX_ViewControl::writeControl(writer);
    if (!writer || !getPrototype()) return;
    // Only values that differ from the knob's defaults are written, so touchSelect appears only
    // when it is off.
    if (!touchSelect)
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='touchSelect' id='0' value='NO'", name);
    if (pointerSize != 10.0f)
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='pointerSize' id='0' value='%.2f'", name,
                        static_cast<double>(pointerSize));
    if (pointerRadius != 50.0f)
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='pointerRadius' id='0' value='%.2f'",
                        name, static_cast<double>(pointerRadius));
    if (normedMouseTravel != 0)
        writer->fprintf(kPropertyLine,
                        "\nPROPERTY control='%s' name='mouseTravelInPercentageOfUISize' id='0' value='%d'",
                        name, normedMouseTravel);
    if (valueCaption)
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='valueCaption' id='0' value='YES'",
                        name);
}

void PX_View_Knob::setProperty(const char* propertyName, int32_t id, const char* value) {
    PX_ViewControl::setProperty(propertyName, id, value);
    if (!propertyName || !value) return;
    if (sameText(propertyName, "touchSelect")) {
        // Only "NO" turns touchSelect off; any other text leaves it as it is.
        if (sameText(value, "NO")) touchSelect = false;
    } else if (sameText(propertyName, "quantize")) {
        // A failed read keeps both quantizeStep and useModulo, though the log line is still
        // printed.
        if (readNumber(this, propertyName, value, &quantizeStep)) useModulo = false;
        PX_STD::print("%s quantise->quantise_mod %f", name, static_cast<double>(quantizeStep));
    } else if (sameText(propertyName, "modulo")) {
        // A modulo of 0 is stored but leaves useModulo unchanged.
        if (readNumber(this, propertyName, value, &quantizeStep) && quantizeStep != 0.0f) useModulo = true;
        PX_STD::print("%s modulo->quantise_mod %f", name, static_cast<double>(quantizeStep));
    } else if (sameText(propertyName, "pointerSize")) {
        readNumber(this, propertyName, value, &pointerSize);
    } else if (sameText(propertyName, "pointerRadius")) {
        readNumber(this, propertyName, value, &pointerRadius);
    } else if (sameText(propertyName, "mouseTravelInPercentageOfUISize")) {
        readInteger(this, propertyName, value, &normedMouseTravel);
    } else if (sameText(propertyName, "valueCaption")) {
        // Any text other than "YES" turns the caption off.
        valueCaption = sameText(value, "YES");
        updateValueCaption();
    }
}

int32_t PX_View_Knob::getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) {
    using D = PX_PropertyDescriptor;
    // The base descriptors come first, and this knob's are appended after them within `room`.
    int32_t n = PX_ViewControl::getPropertyDescriptors(list, room);
    // Each row gives the type, the name, the value names, the member, the minimum, the maximum,
    // the default and the step.
    const D table[] = {
        describe(D::kInteger, "foreGroundBlend", kBlendModeNames, &foreGroundBlend, 0, 10, 0, 1),
        describe(D::kInteger, "pointerBlend", kBlendModeNames, &pointerBlend, 0, 10, 0, 0.01f),
        describe(D::kYesNo, "pointerNeedsRotation", nullptr, &pointerNeedsRotation, 0, 1, 1, 1),
        // A new knob starts without it while the descriptor's default is on, so "NO" is written.
        describe(D::kYesNo, "backgroundNeedsValue", nullptr, &backgroundNeedsValue, 0, 1, 1, 1),
        describe(D::kFloat, "customScale", nullptr, &customScale, 0, 10, 0, 0.01f),
        describe(D::kFloat, "customSnap", nullptr, &customSnap, 0, 10, 0, 0.01f),
        describe(D::kFloat, "radialExtent", nullptr, &radialExtent, -0.5f, 3, 0, 0.01f),
        describe(D::kFloat, "quantize step", nullptr, &quantizeStep, 0, 20, 0, 0.1f),
        describe(D::kYesNo, "use modulo", nullptr, &useModulo, 0, 1, 0, 1),
        describe(D::kInteger, "normedMouseTravel", nullptr, &normedMouseTravel, 0, 100, 0, 1),
    };
    for (const D& d : table) n = D::append(list, n, room, d);
    return n;
}
