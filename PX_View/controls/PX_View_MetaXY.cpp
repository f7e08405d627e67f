/*
 * Drives up to four X and four Y parameters from one pad. A press records each port's current
 * value in startValue; each drag sends those start values plus the offset from the press, scaled
 * by a travel factor chosen from the parameter's range and by the pad's sensitivity, clamped to
 * each parameter's range. displayMode picks the drawing: none, pan width (lines drawn from X as
 * pan and Y as width) or grab feedback (a pointer graphic plus four corner indicators shaded by
 * how far the values are from their middles, faded in by timer). The edit menu can bind the
 * parameters of the selected controls, using a broadcast whose replies arrive in receive while the
 * static assignMode is set.
 */
#include "PX_View/controls/PX_View_MetaXY.h"

#include "PX_Files/PX_FileService.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/controls/PX_View_Knob.h"
#include "PX_View/core/PX_ValueToStringObject.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Each port takes either float kind.
constexpr int32_t kFloatKinds[] = {k_float, k_floatNoStore};
// The first four ports are the MetaX group and the last four the MetaY group; the loops below
// split them at kFirstY.
constexpr PX_PortDefinition kPorts[] = {
    {0, "MetaX Value1", 2, kFloatKinds}, {1, "MetaX Value2", 2, kFloatKinds},
    {2, "MetaX Value3", 2, kFloatKinds}, {3, "MetaX Value4", 2, kFloatKinds},
    {4, "MetaY Value1", 2, kFloatKinds}, {5, "MetaY Value2", 2, kFloatKinds},
    {6, "MetaY Value3", 2, kFloatKinds}, {7, "MetaY Value4", 2, kFloatKinds}};
constexpr char kColours[][32] = {"DisplayInfoColour"};
// Graphic slots in the order the kBackground, kActiveState, kGrabFeedbackGraphic and kIndicator
// slot numbers refer to.
constexpr char kGraphics[][32] = {"MetaXYBackground", "MetaXYActiveState", "MetaXYGrabFeedback",
                                  "MetaXYIndicator1", "MetaXYIndicator2",  "MetaXYIndicator3",
                                  "MetaXYIndicator4"};
// Menu names indexed by displayMode 0..2.
constexpr const char* kModeNames[] = {"no display", "pan width", "grab feedback"};
constexpr int kPropertyLine = 512;
// The resting feedback fades in from half opacity by this much per tick.
constexpr float kFadeFrom = 0.5f;
// Starting from 0, the timer gives 0.58, 0.66, ..., 0.98 and then 1: full opacity on the seventh
// tick.
constexpr float kFadeStep = 0.08f;
// The grab feedback fades out over 50 pixels of drag.
constexpr double kFadeDistance = 50.0;

// A share that is no number (a range of 0) counts as 0.
float finiteOr0(double v) {
    // A NaN or infinite share, as a zero range gives, counts as 0.
    return std::isfinite(v) ? static_cast<float>(v) : 0.0f;
}

} // namespace

// Shared by every pad: 1 while X ports are being assigned, 2 while Y ports are, 0 otherwise.
int32_t PX_View_MetaXY::assignMode = 0;

PX_View_MetaXY::PX_View_MetaXY(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "MetaXY %d", serialNumber);
    // kNumPorts ports, one colour slot and seven graphic slots from the tables above.
    init(0, kNumPorts, kPorts, 0, nullptr, 1, kColours, 7, kGraphics, true);
    visible = true;
}

PX_ViewControl* PX_View_MetaXY::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_MetaXY(viewManager, rect);
}

const PX_ControlPrototype* PX_View_MetaXY::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("MetaXY");
}

float PX_View_MetaXY::travelXOf(float range) {
    // Pairs of a range threshold and a travel factor handed to the knob's lookup; the X and Y
    // tables differ only in their middle rows.
    return PX_View_Knob::travelFactorOf(range, {{10000.0f, 200.0f},
                                                {5000.0f, 100.0f},
                                                {2500.0f, 50.0f},
                                                {500.0f, 10.0f},
                                                {190.0f, 4.0f},
                                                {130.0f, 2.0f}});
}

float PX_View_MetaXY::travelYOf(float range) {
    return PX_View_Knob::travelFactorOf(range, {{10000.0f, 200.0f},
                                                {6400.0f, 100.0f},
                                                {1500.0f, 20.0f},
                                                {640.0f, 10.0f},
                                                {190.0f, 4.0f},
                                                {130.0f, 2.0f}});
}

//--- values ------------------------------------------------------------------------------------------

void PX_View_MetaXY::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    // A port not owned by this pad gets -1, so only the base sees it.
    const int32_t i = port && port->owner == this ? port->number() : -1;
    if (i >= 0 && i < kNumPorts && portAccepts(port, info)) {
        // The start value is reset and the range taken from the parameter.
        startValue[i] = 0.0f;
        minimum[i] = info->minValue;
        maximum[i] = info->maxValue;
        const float range = maximum[i] - minimum[i];
        (i < kFirstY ? travelX : travelY) = i < kFirstY ? travelXOf(range) : travelYOf(range);
    }
    PX_ViewControl::connectParameterPort(port, info);
}

void PX_View_MetaXY::setParameterValue(int32_t, const float*) {
    // Values are read live in draw, so only the pan-width display needs a redraw; the value handed
    // in is not used.
    if (displayMode == kPanWidth) invalidate();
}

bool PX_View_MetaXY::position(int32_t port, float* out) {
    const PX_ControlPort* target = getPort(port);
    PX_View_Interface* provider = getProvider();
    const float* current = target && target->parameter && provider
                               ? provider->getParameterValueAddress(target->parameter->ParamID)
                               : nullptr;
    // An unbound port, a missing value address or a non-finite value answers false and the caller
    // skips the port.
    if (!current || !std::isfinite(*current)) return false;
    *out = convertValue(port, 1, *current);
    return true;
}

float PX_View_MetaXY::held(int32_t port, double v) const {
    // Ordered bounds keep the clamp valid even when a parameter's minimum is above its maximum.
    return static_cast<float>(std::clamp(v, static_cast<double>(std::min(minimum[port], maximum[port])),
                                         static_cast<double>(std::max(minimum[port], maximum[port]))));
}

void PX_View_MetaXY::send(int32_t port, float v) {
    // Non-finite values are dropped rather than sent.
    if (std::isfinite(v)) changeValue(port, &v);
}

float PX_View_MetaXY::defaultPosition(int32_t port) {
    const ParameterInfo* info = ports[static_cast<std::size_t>(port)].parameter;
    // An unbound port answers 0.
    return info ? convertValue(port, 1, info->defaultValue) : 0.0f;
}

void PX_View_MetaXY::showPortValue(int32_t port, PX_ValueToStringObject* formatter) {
    const PX_ControlPort* target = getPort(port);
    PX_View_Interface* provider = getProvider();
    // The port's own formatter is used when none is given.
    if (!formatter && target) formatter = target->formatter;
    // Nothing is shown while the manager has a refresh pending or anything needed is missing.
    if (!target || !target->parameter || !formatter || !provider || !viewMan || viewMan->isRefreshRequested())
        return;
    PX_StatusRecord* record = viewMan->getStatusRecord(0);
    const float* current = provider->getParameterValueAddress(target->parameter->ParamID);
    if (!record || !current) return;
    const ParameterInfo* info = target->parameter;
    // Status record 0 gets the parameter's group, its long name and the formatted current value.
    record->owner = provider->getParameterGroup(info->moduleID);
    PX_STD::StrncpyWhole(record->title, info->longName, PX_StatusRecord::kTextSize);
    record->detail[0] = 0;
    formatter->format(viewMan, info, current, record->detail, PX_StatusRecord::kTextSize);
    viewMan->showStatusRecord(0, true);
}

void PX_View_MetaXY::panWidth(float* pan, float* width) {
    *pan = *width = 0.0f;
    for (int32_t k = 0; k < kFirstY; ++k) {
        float v = 0.0f;
        if (!position(k, &v)) continue;
        const double range = static_cast<double>(maximum[k]) - minimum[k];
        *pan = finiteOr0(minimum[k] < 0.0f ? v / (range / 2.0) : (v - minimum[k]) / range);
    }
    for (int32_t k = kFirstY; k < kNumPorts; ++k) {
        float v = 0.0f;
        if (!position(k, &v)) continue;
        const double range = static_cast<double>(maximum[k]) - minimum[k];
        *width = finiteOr0(minimum[k] < 0.0f ? v / range / 2.0 : (v - minimum[k]) / range);
    }
}

void PX_View_MetaXY::deviations(float* x, float* y) {
    *x = *y = 0.0f;
    for (int32_t k = 0; k < kNumPorts; ++k) {
        float v = 0.0f;
        if (!position(k, &v)) continue;
        const double range = static_cast<double>(maximum[k]) - minimum[k];
        // Each value becomes -1..1 around the middle of its range: 0..100 with 75 gives 0.5.
        const float d = finiteOr0(((v - minimum[k]) / range - 0.5) * 2.0);
        float& group = k < kFirstY ? *x : *y;
        // The group keeps whichever of its ports lies farthest from the middle, with that port's
        // sign.
        if (std::fabs(d) > std::fabs(group)) group = d;
    }
}

//--- drawing -----------------------------------------------------------------------------------------

void PX_View_MetaXY::drawPanWidth(PX_Context* context) {
    float pan = 0.0f, width = 0.0f;
    panWidth(&pan, &width);
    // The half-span is limited so that pan plus or minus it stays within -1..1: pan 0.5, width 0.8
    // gives 0.5, so the span runs from 0 to 1.
    const double d = std::min(static_cast<double>(width), 1.0 - std::fabs(pan));
    const double left = std::max(-1.0, pan - d), right = std::min(1.0, pan + d);
    // -1..1 becomes 0..1 across the pad: the span from 0 to 1 becomes shares 0.5 and 1.
    const double a = (left + 1.0) / 2.0, b = (right + 1.0) / 2.0;
    PX_Colour* colour = getColour(0);
    if (colour) context->setPaintColour(colour);
    const double ps = displayPaddingSides, ph = displayPaddingHigh, lw = displayLineWidth;
    const double low = bounds.x + ps + lw / 2.0, high = bounds.x + bounds.w - ps - lw / 2.0;
    // Maps a share onto the width inside the side padding and clamps it so half the line width
    // stays within it.
    const auto lineAt = [&](double share) {
        const double at = (bounds.w - 2.0 * ps) * share + bounds.x + ps;
        return static_cast<float>(std::max(low, std::min(at, high)));
    };
    const float xa = lineAt(a), xb = lineAt(b);
    const float top = static_cast<float>(bounds.y + ph),
                bottom = static_cast<float>(bounds.y + bounds.h - ph);
    context->drawLine({xa, top}, {xa, bottom}, displayLineWidth);
    // When both lines would overlap only one is drawn and nothing is filled.
    if (!(std::fabs(xb - xa) > displayLineWidth)) return;
    context->drawLine({xb, top}, {xb, bottom}, displayLineWidth);
    if (!colour) return;
    // A gradient of two or more elements is painted at the share b - a; other colours fill at 40
    // percent of their alpha.
    if (colour->isGradient() && colour->getNumElements() > 1)
        context->setPaintColour(colour, static_cast<float>(b - a));
    else
        context->setPaintColour(colour->red, colour->green, colour->blue, colour->alpha * 0.4f);
    context->fillRect({xa, top, xb - xa, bottom - top});
}

void PX_View_MetaXY::drawGrabFeedback(PX_Context* context) {
    if (PX_Graphic* grab = getGraphic(kGrabFeedbackGraphic)) {
        const float gw = grab->getWidth();
        // While pressed the graphic follows the pointer and fades with drag distance;
        // feedbackLevel is reset so the timer fades the centred graphic back in after release.
        if (pressed) {
            const double distance = std::hypot(lastPoint.x - pressPoint.x, lastPoint.y - pressPoint.y);
            const auto opacity = static_cast<float>(1.0 - std::min(distance, kFadeDistance) * 0.02);
            if (opacity > 0.0f)
                grab->draw(context, {lastPoint.x - gw / 2.0f, lastPoint.y - gw / 2.0f, gw, gw}, 1.0f, 0.0f,
                           opacity, nullptr, nullptr);
            feedbackLevel = 0.0f;
        } else if (feedbackLevel > 0.0f) {
            grab->draw(context,
                       {bounds.x + (bounds.w - gw) / 2.0f, bounds.y + (bounds.h - gw) / 2.0f, gw, gw}, 1.0f,
                       0.0f, std::min(feedbackLevel, 1.0f), nullptr, nullptr);
        }
    }
    float x = 0.0f, y = 0.0f;
    deviations(&x, &y);
    const float hw = bounds.w / 2.0f, hh = bounds.h / 2.0f;
    const struct {
        int32_t slot;
        float opacity;
        PX_Rect quarter;
    } indicators[] = {{kIndicator1, y - x, {bounds.x, bounds.y, hw, hh}},
                      {kIndicator2, x + y, {bounds.x + hw, bounds.y, hw, hh}},
                      {kIndicator3, -x - y, {bounds.x, bounds.y + hh, hw, hh}},
                      {kIndicator4, x - y, {bounds.x + hw, bounds.y + hh, hw, hh}}};
    for (const auto& indicator : indicators) {
        PX_Graphic* graphic = getGraphic(indicator.slot);
        // Only positive opacities are drawn, clamped to 1.
        if (graphic && indicator.opacity > 0.0f)
            graphic->draw(context, indicator.quarter, 1.0f, 0.0f, std::min(indicator.opacity, 1.0f), nullptr,
                          nullptr);
    }
}

void PX_View_MetaXY::draw(PX_Context* context) {
    if (!context) return;
    // The background is always drawn, the active-state graphic only while pressed, then the mode's
    // display.
    PX_View_Knob::drawSlot(this, context, kBackground, bounds, 1.0f, 0);
    if (pressed) PX_View_Knob::drawSlot(this, context, kActiveState, bounds, 1.0f, 0);
    if (displayMode == kPanWidth) drawPanWidth(context);
    if (displayMode == kGrabFeedback) drawGrabFeedback(context);
}

void PX_View_MetaXY::timer() {
    // Fades in only in grab-feedback mode, while released and below full level.
    if (displayMode != kGrabFeedback || pressed || !(feedbackLevel < 1.0f)) return;
    feedbackLevel = std::min(1.0f, std::max(feedbackLevel, kFadeFrom) + kFadeStep);
    invalidate();
}

//--- mouse -------------------------------------------------------------------------------------------

bool PX_View_MetaXY::mouseDown(PX_Point point, int32_t modifiers) {
    // In grab-feedback mode a press farther from the centre than half the grab graphic's width
    // (kGrabRadius without one) is consumed without starting a drag.
    if (displayMode == kGrabFeedback) {
        const PX_Graphic* grab = getGraphic(kGrabFeedbackGraphic);
        const double radius = grab ? const_cast<PX_Graphic*>(grab)->getWidth() / 2.0 : kGrabRadius;
        const double distance =
            std::hypot(point.x - (bounds.x + bounds.w / 2.0), point.y - (bounds.y + bounds.h / 2.0));
        if (distance > radius) return true;
    }
    pressed = true;
    pressPoint = lastPoint = point;
    // Ports without a readable value keep their previous start value.
    for (int32_t i = 0; i < kNumPorts; ++i) position(i, &startValue[i]);
    // Alt inverts the odd ports only without a display; with a display the right button is
    // recorded instead.
    if (displayMode == kNoDisplay)
        invertOdd = (modifiers & PX_Modifier::kAlt) != 0 ? 1 : 0;
    else
        rightPressed = (modifiers & PX_Modifier::kRightButton) != 0;
    fineMode = (modifiers & PX_Modifier::kShift) != 0 ? 1 : 0;
    invalidate();
    return true;
}

void PX_View_MetaXY::mouseDrag(PX_Point point) {
    if (displayMode == kGrabFeedback && !pressed) return;
    lastPoint = point;
    // Right and up are positive, since dy runs from the pointer to the press point.
    const double dx = static_cast<double>(point.x) - pressPoint.x,
                 dy = static_cast<double>(pressPoint.y) - point.y;
    // Travel 4 and 20 pixels give 40 normally and 0.8 with Shift; the fine factor never falls
    // below 0.01 a pixel.
    const double cx = fineMode != 0 ? std::max(travelX * 0.01, 0.01) * dx : dx * 0.5 * travelX;
    const double cy = fineMode != 0 ? std::max(travelY * 0.01, 0.01) * dy : dy * 0.5 * travelY;
    const double fx = sensitivityX * cx, fy = sensitivityY * cy;
    PX_ValueToStringObject* formatX = ports[0].formatter;
    PX_ValueToStringObject* formatY = ports[kFirstY].formatter;
    for (int32_t k = 0; k < kFirstY; ++k) {
        // With invertOdd set, ports 1 and 3 of each group move the other way.
        const double s = invertOdd == 1 && k % 2 == 1 ? -1.0 : 1.0;
        if (ports[static_cast<std::size_t>(k)].parameter) {
            // Each bound port moves from its own start value and is held in its range; X ports
            // show with port 0's formatter, Y ports with the first Y port's.
            send(k, held(k, startValue[k] + s * fx));
            showPortValue(k, formatX);
        }
        if (ports[static_cast<std::size_t>(kFirstY + k)].parameter) {
            send(kFirstY + k, held(kFirstY + k, startValue[kFirstY + k] + s * fy));
            showPortValue(kFirstY + k, formatY);
        }
    }
    invalidate();
}

void PX_View_MetaXY::mouseUp(PX_Point point) {
    // The release point is applied like a last drag before pressed is cleared.
    mouseDrag(point);
    pressed = false;
    rightPressed = false;
    invalidate();
}

void PX_View_MetaXY::mouseWheel(float amount, int32_t modifiers) {
    if (!std::isfinite(amount)) return;
    // Moves only the Y group, from each port's current value: amount 1 with travelY 2 adds 2, or
    // 0.02 with Shift.
    const double step = (modifiers & PX_Modifier::kShift) != 0 ? std::max(travelY * 0.01, 0.01)
                                                               : static_cast<double>(travelY);
    for (int32_t k = 0; k < kFirstY; ++k) {
        float v = 0.0f;
        if (!position(kFirstY + k, &v)) continue;
        // Alt inverts the odd Y ports, as invertOdd does for a drag.
        const double s = (modifiers & PX_Modifier::kAlt) != 0 && k % 2 == 1 ? -1.0 : 1.0;
        send(kFirstY + k, held(kFirstY + k, v + amount * step * s));
    }
    invalidate();
}

void PX_View_MetaXY::mouseDoubleClick(PX_Point, int32_t) {
    // In pan-width mode only the X ports go back to their defaults; otherwise every bound port
    // does.
    const int32_t firstWidth = displayMode == kPanWidth ? kFirstY : kNumPorts;
    for (int32_t i = 0; i < firstWidth; ++i)
        if (ports[static_cast<std::size_t>(i)].parameter) send(i, defaultPosition(i));
    if (displayMode == kPanWidth) {
        // The width toggles between full and none.
        bool full = false;
        for (int32_t i = kFirstY; i < kNumPorts; ++i)
            if (ports[static_cast<std::size_t>(i)].parameter && startValue[i] == maximum[i]) full = true;
        for (int32_t i = kFirstY; i < kNumPorts; ++i)
            if (ports[static_cast<std::size_t>(i)].parameter) send(i, full ? minimum[i] : maximum[i]);
    }
    invalidate();
}

//--- menus and messages ------------------------------------------------------------------------------

bool PX_View_MetaXY::buildEditMenu(PX_Point point, bool show) {
    // When the knob helper opens no menu, nothing is added.
    if (!PX_View_Knob::beginEditMenu(this, point, show)) return false;
    const int32_t modes = viewMan->addSubMenu(0, "Display Mode", 0);
    for (int32_t mode = 0; mode < 3; ++mode)
        viewMan->addMenuItem(modes, PX_View_Knob::itemValue(kDisplayModeItem + mode, kChoiceKind),
                             kModeNames[mode], 0, PX_View_Knob::checkFlags(mode == displayMode), nullptr);
    viewMan->addMenuItem(0, PX_View_Knob::itemValue(kSelectionToX, kItemKind), "Selection 2 X", 0, 0,
                         nullptr);
    viewMan->addMenuItem(0, PX_View_Knob::itemValue(kSelectionToY, kItemKind), "Selection 2 Y", 0, 0,
                         nullptr);
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    PX_View_Knob::addFormatterMenu(this, 0, "Value To String X", kFormatterX);
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    PX_View_Knob::addFormatterMenu(this, kFirstY, "Value To String Y", kFormatterY);
    if (show) viewMan->showMenu(0);
    // Answers false whether or not the menu was shown.
    return false;
}

bool PX_View_MetaXY::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    // A cancelled choice or one without an item record is consumed.
    if (chosen == 0 || !record) return true;
    const int32_t kind = record->value & 0xFFFF;
    const int32_t index = (record->value >> 16) & 0xFFFF;
    if (owner == PX_MenuFlag::kDesignOwner && kind == kItemKind &&
        (index == kSelectionToX || index == kSelectionToY)) {
        const bool toX = index == kSelectionToX;
        PX_STD::print(toX ? "assign X from selection\n" : "assign Y from selection\n");
        const int32_t first = toX ? 0 : kFirstY;
        // Unbinds the chosen group first so the replies fill its ports from the start.
        for (int32_t i = first; i < first + kFirstY; ++i) connectParameterPort(getPort(i), nullptr);
        assignMode = toX ? 1 : 2;
        // assignMode is cleared right after the broadcast, so only replies handed to receive
        // during this call bind ports.
        broadcast(kTypeViewControl, PX_ViewMsg::kQuerySelected, kSelectionReply, this);
        assignMode = 0;
        return true;
    }
    if (owner == PX_MenuFlag::kDesignOwner && kind == kChoiceKind && index >= kFormatterX && record->target &&
        dynamic_cast<PX_ValueToStringObject*>(static_cast<PX_Tree*>(record->target)))
        return PX_View_Knob::chooseFormatter(this, index >= 10 ? kFirstY : 0, record);
    if (owner == PX_MenuFlag::kDesignOwner && kind == kChoiceKind && index >= kDisplayModeItem &&
        index < kDisplayModeItem + 3) {
        displayMode = index - kDisplayModeItem;
        invalidate();
        // The base also sees the command after the mode is set.
        PX_ViewControl::performMenuCommand(point, owner, chosen, item);
        return true;
    }
    return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}

void PX_View_MetaXY::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    // Only replies addressed to this pad count, and only while an assignment runs.
    if (message == kSelectionReply && pointer == this && assignMode != 0) {
        auto* control = dynamic_cast<PX_ViewControl*>(sender);
        const PX_ControlPort* source = control && control != this ? control->getPort(0) : nullptr;
        if (source && source->parameter) {
            const int32_t first = assignMode == 1 ? 0 : kFirstY;
            for (int32_t i = first; i < first + kFirstY; ++i) {
                // Each reply binds the first free port of the group: three selected knobs fill
                // ports 0, 1 and 2, and replies beyond the group's four are dropped.
                if (ports[static_cast<std::size_t>(i)].parameter) continue;
                connectParameterPort(getPort(i), source->parameter);
                break;
            }
        }
    }
    PX_ViewControl::receive(sender, message, argument, pointer);
}

//--- skin lines and properties -----------------------------------------------------------------------

void PX_View_MetaXY::writeControl(PX_VirtualFile* writer) {
    PX_ViewControl::writeControl(writer);
    // A pad without a display writes only the base's lines, so its line width, padding and
    // sensitivities are not saved.
    if (!writer || !getPrototype() || displayMode == kNoDisplay) return;
    writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='displayMode' id='0' value='%d'", name,
                    displayMode);
    const struct {
        const char* property;
        float value;
    } numbers[] = {{"displayLineWidth", displayLineWidth},
                   {"displayPaddingHigh", displayPaddingHigh},
                   {"displayPaddingSides", displayPaddingSides},
                   {"controlSensitivityX", sensitivityX},
                   {"controlSensitivityY", sensitivityY}};
    for (const auto& number : numbers)
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='%s' id='0' value='%f'", name,
                        number.property, static_cast<double>(number.value));
}

void PX_View_MetaXY::setProperty(const char* propertyName, int32_t id, const char* value) {
    if (propertyName && value) {
        const struct {
            const char* property;
            float* member;
        } numbers[] = {{"displayLineWidth", &displayLineWidth},
                       {"displayPaddingSides", &displayPaddingSides},
                       {"displayPaddingHigh", &displayPaddingHigh},
                       {"controlSensitivityX", &sensitivityX},
                       {"controlSensitivityY", &sensitivityY}};
        // displayMode is read as an integer; the sizes and sensitivities as numbers into their
        // members.
        if (PX_View_Knob::sameText(propertyName, "displayMode"))
            PX_View_Knob::readInteger(this, propertyName, value, &displayMode);
        for (const auto& number : numbers)
            if (PX_View_Knob::sameText(propertyName, number.property))
                PX_View_Knob::readNumber(this, propertyName, value, number.member);
    }
    // The base sees every property, handled here or not, and the pad is redrawn after each.
    PX_ViewControl::setProperty(propertyName, id, value);
    invalidate();
}

int32_t PX_View_MetaXY::getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) {
    using D = PX_PropertyDescriptor;
    int32_t n = PX_ViewControl::getPropertyDescriptors(list, room);
    const D table[] = {
        PX_View_Knob::describe(D::kInteger, "displayMode", nullptr, &displayMode, 0, 3, 0, 1),
        // The descriptor's default is not the constructor's 1.5: a pad's width is written.
        PX_View_Knob::describe(D::kFloat, "displayLineWidth", nullptr, &displayLineWidth, 0.1f, 5, 0.1f,
                               0.01f),
        PX_View_Knob::describe(D::kFloat, "displayPaddingSides", nullptr, &displayPaddingSides, 0, 50, 0,
                               0.1f),
        PX_View_Knob::describe(D::kFloat, "displayPaddingHigh", nullptr, &displayPaddingHigh, 0, 50, 0, 0.1f),
        PX_View_Knob::describe(D::kFloat, "sensitivityX", nullptr, &sensitivityX, 0.1f, 10, 1, 0.1f),
        PX_View_Knob::describe(D::kFloat, "sensitivityY", nullptr, &sensitivityY, 0.1f, 10, 1, 0.1f),
    };
    // Each entry is appended within room and the new count returned.
    for (const D& d : table) n = D::append(list, n, room, d);
    return n;
}
