// The step editor's data, ports, mappings, timer, mouse and drawing; its menu, selection commands
// and workbench are in PX_View_GenericStep_Menu.cpp.
#include "PX_View/controls/PX_View_GenericStep.h"

#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/controls/PX_View_Scale4.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PlexarFrame/runtime/PX_Random.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Port 0 takes a data block of step values, ports 2 and 3 integers, and the rest meter values.
constexpr int32_t kDataKinds[] = {static_cast<int32_t>(PX_ComplexType::kData)};
constexpr int32_t kMeterKinds[] = {k_meter};
constexpr int32_t kIntegerKinds[] = {k_integer};
constexpr PX_PortDefinition kPorts[] = {{0, "Steps", 1, kDataKinds},       {1, "Meter", 1, kMeterKinds},
                                        {2, "NumSteps", 1, kIntegerKinds}, {3, "StepMode", 1, kIntegerKinds},
                                        {4, "WaveMode", 1, kMeterKinds},   {5, "WaveVal", 1, kMeterKinds}};
constexpr char kColours[][32] = {"Background", "Border", "Dot", "Line", "Text", "SelectDot", "Meter"};
constexpr char kGraphics[][32] = {"Background"};
// A list "NumSteps" has a maximum strictly between these.
constexpr float kListAbove = 16.0f;
constexpr float kListBelow = 32.0f;
// A step index far outside the plot is held here, so that lines through it keep their slope.
constexpr double kFarIndex = 1 << 20;

// A value from a preset or the mouse in -1..1; one that is no number reads as 0.
float unit(float v) {
    // Example: 1.7 gives 1, -0.3 stays, and NaN or infinity gives 0.
    return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}

// A port value truncated to an integer; none or no number reads as the fallback.
int32_t truncated(const float* value, int32_t fallback) {
    if (!value || !std::isfinite(*value)) return fallback;
    // Clamping in double before the cast keeps the conversion in range; e.g. 3e10 gives 2147483647
    // and -2.9 gives -2.
    return static_cast<int32_t>(
        std::clamp(std::trunc(static_cast<double>(*value)), -2147483648.0, 2147483647.0));
}

} // namespace

// Step counts chosen by list index when NumSteps is a list parameter; index 11 selects 16 steps.
const int32_t PX_View_GenericStep::kStepCounts[kNumCounts] = {2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                              11, 12, 16, 24, 32, 48, 64, 96, 128};
// Static, so the alternative drawing mode and the clipboard are shared by all step editors; each
// constructor resets the mode to erase.
int32_t PX_View_GenericStep::altDrawMode = PX_View_GenericStep::kErase;
float PX_View_GenericStep::clipboard[kMaxSteps] = {};
bool PX_View_GenericStep::clipboardFilled = false;

PX_View_GenericStep::PX_View_GenericStep(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "GenericStep %d", serialNumber);
    init(0, 6, kPorts, 0, nullptr, 7, kColours, 1, kGraphics, true);
    visible = true;
    // A new editor starts with random steps in -1..1 and a backup equal to them.
    for (float& step : steps) step = randomFloat(-1.0f, 1.0f);
    std::copy(std::begin(steps), std::end(steps), std::begin(backup));
    altDrawMode = kErase;
}

PX_ViewControl* PX_View_GenericStep::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_GenericStep(viewManager, rect);
}

const PX_ControlPrototype* PX_View_GenericStep::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("GenericStep");
}

void PX_View_GenericStep::clearClipboard() {
    std::fill(std::begin(clipboard), std::end(clipboard), 0.0f);
    clipboardFilled = false;
}

//--- ports and values ------------------------------------------------------------------------------

void PX_View_GenericStep::setCount(int64_t count) {
    // Out-of-range counts are clamped to 1..kMaxSteps and logged once, until an in-range count
    // clears the flag.
    if (count < 1 || count > kMaxSteps) {
        if (!countLogged)
            PX_STD::print("%s: %d steps held to 1..128", name,
                          static_cast<int32_t>(std::clamp<int64_t>(count, INT32_MIN, INT32_MAX)));
        countLogged = true;
        count = std::clamp<int64_t>(count, 1, kMaxSteps);
    } else {
        countLogged = false;
    }
    // An unchanged count does not redraw.
    if (count == n) return;
    n = static_cast<int32_t>(count);
    invalidate();
}

void PX_View_GenericStep::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    // Only a port owned by this control gives a port number; any other gives -1 and goes straight
    // to the base.
    const int32_t i = port && port->owner == this ? port->number() : -1;
    const bool taken = info && portAccepts(port, info);
    // A NumSteps parameter whose maximum lies strictly between 16 and 32 is read as an index into
    // kStepCounts; disconnecting clears list mode, while a refused parameter leaves it unchanged.
    if (i == kNumStepsPort && (taken || !info))
        listMode = taken && info->maxValue > kListAbove && info->maxValue < kListBelow;
    // Outside list mode the Steps block's maximum is its size in bytes, four per step, so 256
    // gives 64 steps; a non-number gives 0, which setCount raises to 1.
    if (i == kStepsPort && taken && !listMode)
        setCount(std::isfinite(info->maxValue)
                     ? static_cast<int64_t>(std::clamp(info->maxValue, -1.0f, 1e9f)) / 4
                     : 0);
    PX_ViewControl::connectParameterPort(port, info);
}

void PX_View_GenericStep::setParameterValue(int32_t port, const float* value) {
    const PX_ControlPort* target = getPort(port);
    if (!target) return;
    const ParameterInfo* info = target->parameter;
    // Outside list mode the value is the count itself; in list mode it is an index, e.g. 13 gives
    // 32 steps.
    if (port == kNumStepsPort && value) {
        const int32_t v = truncated(value, -1);
        if (!std::isfinite(*value)) {
            PX_STD::print("%s: a step count that is no number", name);
        } else if (!listMode) {
            setCount(v);
        } else if (v >= 0 && v < kNumCounts) {
            setCount(kStepCounts[v]);
        } else {
            PX_STD::print("%s: no step count of list index %d", name, v);
        }
    } else if (port == kStepModePort && value) {
        // A step mode that is no number keeps the current one.
        const int32_t mode = truncated(value, stepMode);
        if (mode != stepMode) {
            stepMode = mode;
            invalidate();
        }
    } else if (port == kStepsPort && value && info && value != steps) {
        // The floats read are the declared byte size over four, at most kMaxSteps, each held to
        // -1..1; steps past that count keep their values.
        const float declared = std::isfinite(info->maxValue) ? info->maxValue : 0.0f;
        const int32_t count =
            static_cast<int32_t>(std::clamp(declared / 4.0f, 0.0f, static_cast<float>(kMaxSteps)));
        float read[kMaxSteps];
        std::memcpy(read, value, static_cast<std::size_t>(count) * sizeof(float));
        for (int32_t k = 0; k < count; ++k) steps[k] = unit(read[k]);
    }
    PX_ViewControl::setParameterValue(port, value);
}

// Other ports take the base path; the Steps port writes through the shared status helper and
// labels the status with the last touched step.
void PX_View_GenericStep::setParameter(int32_t port, const float* value) {
    if (port != kStepsPort) {
        PX_ViewControl::setParameter(port, value);
        return;
    }
    PX_StatusRecord* status = PX_View_Scale4::writeWithStatus(this, port, value, "Step Value");
    if (!status) return;
    // Example: lastIndex 4 with step value 0.25 shows "#5=25.00".
    const int32_t shownIndex = std::clamp(lastIndex, 0, n - 1);
    PX_STD::Sprintf(status->detail, "#%d=%.2f", shownIndex + 1,
                    static_cast<double>(steps[shownIndex] * 100.0f));
    viewMan->showStatusRecord(0, true);
}

void PX_View_GenericStep::sendSteps() {
    // Without a Steps parameter nothing is written; the control only redraws.
    const ParameterInfo* info = ports[kStepsPort].parameter;
    if (!info) {
        invalidate();
        return;
    }
    // Only the values the parameter holds: a smaller block keeps its tail bytes.
    const float declared = std::isfinite(info->maxValue) ? info->maxValue : 0.0f;
    // Example: a declared maximum of 64 writes 16 floats, 64 bytes.
    const int32_t bytes =
        static_cast<int32_t>(std::clamp(declared / 4.0f, 0.0f, static_cast<float>(kMaxSteps))) * 4;
    writeParameterBlock(kStepsPort, steps, bytes);
    invalidate();
}

//--- mappings --------------------------------------------------------------------------------------

PX_Point PX_View_GenericStep::stepToScreen(int32_t i) {
    // Each call recomputes stepWidth as whole pixels per step from the current plot, so callers
    // use stepToScreen(0) to refresh it; e.g. a 100-wide plot with 16 steps gives 6.
    stepWidth = std::trunc(plot.w / static_cast<float>(n));
    if (!std::isfinite(stepWidth)) stepWidth = 0.0f;
    const float half = plot.h / 2.0f;
    // Value 1 maps to the plot's top, -1 to its bottom and 0 to its middle; indices outside the
    // array read as 0.
    const float v = i >= 0 && i < kMaxSteps ? steps[i] : 0.0f;
    return {plot.x + static_cast<float>(i) * stepWidth, plot.y + half - v * half};
}

bool PX_View_GenericStep::screenToStep(PX_Point point, int32_t* index, float* value) {
    stepToScreen(0);
    // No mapping without a pixel per step and some height; usablePlot gets the plot, with its
    // width zeroed when steps are under a pixel, and the plotLogged flag.
    if (!(stepWidth >= 1.0f) || !(plot.h > 0.0f)) {
        PX_View_Scale4::usablePlot(this, {plot.x, plot.y, stepWidth >= 1.0f ? plot.w : 0.0f, plot.h},
                                   &plotLogged);
        return false;
    }
    // The index is the whole number of step widths from the plot's left edge, e.g. plot.x 10,
    // stepWidth 6 and point.x 27 give 2; points more than a step left give negative indices.
    const double at = std::trunc((static_cast<double>(point.x) - plot.x) / stepWidth);
    *index = static_cast<int32_t>(std::isfinite(at) ? std::clamp(at, -kFarIndex, kFarIndex) : 0.0);
    const double half = plot.h / 2.0;
    // The value is not held to -1..1 here, so lines drawn past the plot's edge keep their slope;
    // stored steps are held by callers.
    const double v = (plot.y + half - point.y) / half;
    *value = std::isfinite(v) ? static_cast<float>(std::clamp(v, -1e6, 1e6)) : 0.0f;
    return true;
}

//--- timer -----------------------------------------------------------------------------------------

void PX_View_GenericStep::timer() {
    if (!visible) return;
    // Without a WaveMode parameter the editor stays in step mode, waveMode 1.
    if (ports[kWaveModePort].parameter) {
        const int32_t mode = truncated(getParameterValue(kWaveModePort), waveMode);
        if (mode != waveMode) {
            waveMode = mode;
            invalidate();
        }
    } else {
        waveMode = 1;
    }
    const ParameterInfo* meter = ports[kMeterPort].parameter;
    if (waveMode != 0 && meter) {
        if (const float* read = getParameterValue(kMeterPort)) {
            float v = *read;
            // A meter reading above its maximum wraps to the minimum before it becomes the current
            // step.
            if (v > meter->maxValue) v = meter->minValue;
            const int32_t step = truncated(&v, currentStep);
            if (step != currentStep) {
                currentStep = step;
                invalidate();
            }
        }
        // In step mode with a meter and a Steps parameter the timer ends here, and the meter and
        // wave values below are not updated.
        if (ports[kStepsPort].parameter) return;
    }
    if (meter)
        if (const float* read = getParameterValue(kMeterPort))
            if (std::fabs(*read - meterValue) > kMeterThreshold) {
                meterValue = *read;
                invalidate();
            }
    if (ports[kWaveValPort].parameter)
        if (const float* read = getParameterValue(kWaveValPort))
            waveValue = std::isfinite(*read) ? *read : 0.0f;
}

//--- mouse -----------------------------------------------------------------------------------------

bool PX_View_GenericStep::mouseDown(PX_Point point, int32_t modifiers) {
    // Editing needs step mode and a Steps parameter; a right press opens the menu instead.
    if (waveMode == 0 || !ports[kStepsPort].parameter) return false;
    if ((modifiers & PX_Modifier::kRightButton) != 0) {
        openMenu(point);
        return false;
    }
    grabbedIndex = -1;
    // The plot and stepWidth are refreshed, since bounds may have changed since the last draw.
    plot = PX_View_Scale4::plotOf(bounds);
    stepToScreen(0);
    lastMouse = point;
    // In line mode each point sits at its step's left edge, so adding half a step picks the
    // nearest point.
    if (stepMode == kLineMode) lastMouse.x += stepWidth / 2.0f;
    if (!screenToStep(lastMouse, &lastIndex, &lastValue)) return false;
    downIndex = lastIndex;
    downValue = lastValue;
    pendingDeselect = false;
    // Shift starts a selection drag: with no selection the pressed step alone is selected;
    // pressing a selected step deselects it and makes the drag deselecting.
    if ((modifiers & PX_Modifier::kShift) != 0) {
        dragKind = kSelect;
        if (!selectionActive) {
            std::fill(std::begin(selected), std::end(selected), 0);
            if (shown(downIndex)) selected[downIndex] = 1;
            selectionActive = true;
        } else if (shown(downIndex) && selected[downIndex]) {
            selected[downIndex] = 0;
            dragKind = kDeselect;
        }
        invalidate();
        return true;
    }
    // This backup is what line and alternative drags restore from.
    std::copy(std::begin(steps), std::end(steps), std::begin(backup));
    dragKind = (modifiers & PX_Modifier::kAlt) != 0       ? kAltDraw
               : (modifiers & PX_Modifier::kControl) != 0 ? kLineDrag
                                                          : kDraw;
    if (dragKind != kDraw) {
        // Lines and the alternative modes run from a step that exists.
        downIndex = std::clamp(downIndex, 0, n - 1);
        return true;
    }
    // In bar mode a press near the playing step grabs it, so the whole drag edits that one step;
    // with bars under 6 pixels 'near' means within 4 steps and half a unit of value.
    if (stepMode == kBars && shown(currentStep)) {
        const bool near = stepWidth < 6.0f ? std::abs(lastIndex - currentStep) < 5 &&
                                                 std::fabs(lastValue - steps[currentStep]) < 0.5f
                                           : lastIndex == currentStep;
        if (near) {
            grabbedIndex = currentStep;
            lastIndex = currentStep;
        }
    }
    // A plain press outside an active selection changes nothing yet; the release decides whether
    // the selection is dropped.
    if (selectionActive && !(shown(lastIndex) && selected[lastIndex])) {
        pendingDeselect = true;
        return true;
    }
    if (shown(lastIndex)) {
        const float v = unit(lastValue);
        if (v != steps[lastIndex]) {
            steps[lastIndex] = v;
            sendSteps();
        }
    }
    return true;
}

void PX_View_GenericStep::drawSegment(int32_t from, float fromValue, int32_t to, float toValue) {
    // A single step takes the end value directly.
    if (from == to) {
        if (shown(from)) steps[from] = unit(toValue);
        return;
    }
    // Steps between the ends are interpolated and limited to existing steps, e.g. step 2 at 0 to
    // step 6 at 1 gives steps 3, 4 and 5 the values 0.25, 0.5 and 0.75.
    const int32_t lo = std::max(std::min(from, to), 0);
    const int32_t hi = std::min(std::max(from, to), n - 1);
    const double slope = (static_cast<double>(toValue) - fromValue) / (static_cast<double>(to) - from);
    for (int32_t i = lo; i <= hi; ++i) steps[i] = unit(static_cast<float>(fromValue + slope * (i - from)));
}

void PX_View_GenericStep::dragStep(PX_Point point) {
    plot = PX_View_Scale4::plotOf(bounds);
    stepToScreen(0);
    PX_Point shifted = point;
    if (stepMode == kLineMode) shifted.x += stepWidth / 2.0f;
    int32_t index = 0;
    float value = 0.0f;
    if (!screenToStep(shifted, &index, &value)) return;
    // Moving off the pressed step cancels the pending deselect.
    if (pendingDeselect && index != downIndex) pendingDeselect = false;
    const bool selectionBefore = selectionActive;
    switch (dragKind) {
    case kDraw:
        // A grabbed bar keeps taking the value whatever step the pointer is over.
        if (grabbedIndex >= 0) index = grabbedIndex;
        drawSegment(lastIndex, lastValue, index, value);
        lastIndex = index;
        lastValue = value;
        break;
    case kLineDrag:
    case kAltDraw: {
        // Line and alternative drags re-read the point without the line-mode shift and end on an
        // existing step.
        screenToStep(point, &index, &value);
        index = std::clamp(index, 0, n - 1);
        const int32_t lo = std::min(downIndex, index), hi = std::max(downIndex, index);
        // Steps outside the dragged span return to the press-time backup, so shrinking the drag
        // undoes what it covered before.
        for (int32_t i = 0; i < kMaxSteps; ++i)
            if (i < lo || i > hi) steps[i] = backup[i];
        if (dragKind == kLineDrag)
            drawSegment(downIndex, downValue, index, value);
        else
            alternativeDraw(index, value);
        lastIndex = index;
        lastValue = value;
        break;
    }
    case kSelect:
    case kDeselect: {
        const int32_t lo = std::max(std::min(downIndex, index), 0),
                      hi = std::min(std::max(downIndex, index), n - 1);
        for (int32_t i = lo; i <= hi; ++i) selected[i] = dragKind == kSelect ? 1 : 0;
        break;
    }
    default:
        break;
    }
    // Every step is held to -1..1 before sending, whatever the mode produced.
    for (float& step : steps) step = unit(step);
    // An active selection is applied through applySelection after editing drags, and selecting
    // drags skip it.
    if (selectionBefore && dragKind != kSelect && dragKind != kDeselect) applySelection();
    sendSteps();
}

void PX_View_GenericStep::alternativeDraw(int32_t index, float value) {
    // d is the vertical distance from the press value, which drives the scale, fine, shift and
    // warp modes.
    const float d = value - downValue;
    const int32_t lo = std::min(downIndex, index), hi = std::max(downIndex, index);
    switch (altDrawMode) {
    case kErase:
        for (int32_t i = lo; i <= hi; ++i) steps[i] = 0.0f;
        break;
    case kScaleMode:
        // Scale multiplies each backup by 1 + d; e.g. dragging up by 0.5 turns 0.4 into 0.6.
        for (int32_t i = 0; i < n; ++i) steps[i] = backup[i] * (1.0f + d);
        break;
    case kFine:
        // Fine works in hundredths: backup 0.5 with d 2 gives trunc(50 + 2) * 0.01 = 0.52.
        for (int32_t i = 0; i < n; ++i) steps[i] = std::trunc(backup[i] * 100.0f + d) * 0.01f;
        break;
    case kShift:
        std::copy(std::begin(backup), std::end(backup), std::begin(steps));
        // Shift and warp start from the backup and work on the workbench that prepareWorkbench
        // sets up.
        prepareWorkbench();
        shiftWorkbench(downIndex - index, d);
        break;
    case kWarp:
        std::copy(std::begin(backup), std::end(backup), std::begin(steps));
        prepareWorkbench();
        warpWorkbench(index, value);
        break;
    default:
        break;
    }
}

void PX_View_GenericStep::shiftWorkbench(int32_t places, float amount) {
    const int32_t count = workbench.count;
    if (count < 2) return;
    for (int32_t k = 0; k < count; ++k) {
        // Reads the source that lies places ahead, wrapping both ways; e.g. count 8, places -3 and
        // k 1 read source 6. A sum past ±1 wraps by 2, so 0.9 + 0.3 gives -0.8.
        const int32_t from = ((k + places) % count + count) % count;
        float v = workbench.sources[from] + amount;
        if (v > 1.0f) v -= 2.0f;
        if (v < -1.0f) v += 2.0f;
        workbench.values[k] = v;
    }
    commitWorkbench();
}

void PX_View_GenericStep::warpWorkbench(int32_t index, float value) {
    const int32_t count = workbench.count;
    if (count < 2) return;
    constexpr double kLow = 0.0001, kHigh = 0.9999;
    // Both levels map from -1..1 to 0..1 and stay inside 0.0001..0.9999 so neither log is zero or
    // infinite; b raised to ev equals a, so the press level lands on the pointer level.
    const double a = std::clamp((static_cast<double>(value) + 1.0) / 2.0, kLow, kHigh);
    const double b = std::clamp((static_cast<double>(downValue) + 1.0) / 2.0, kLow, kHigh);
    const double ev = std::log(a) / std::log(b);
    const double p = std::clamp(static_cast<double>(index) / n, kLow, kHigh);
    const double q = std::clamp(static_cast<double>(downIndex) / n, kLow, kHigh);
    // The phase exponent is built the same way from both step positions as fractions of the step
    // count.
    const double ep = std::log(q) / std::log(p);
    PX_STD::print("warpPhase %f - %d sampels", ep, count);
    const float* o = workbench.sources;
    for (int32_t k = 0; k < count; ++k) {
        // Each output samples the sources at t^ep of the way along, interpolating linearly between
        // neighbours; e.g. count 5, ep 2 and k 2 give t 0.5 and position 1.
        const double t = static_cast<double>(k) / (count - 1);
        double pos = std::pow(t, ep) * (count - 1);
        if (!(pos >= 0.0)) pos = 0.0;
        if (pos >= count) pos = count - 1;
        const int32_t i = std::min(static_cast<int32_t>(pos), count - 1);
        const int32_t j = std::min(i + 1, count - 1);
        const double v = o[i] + (static_cast<double>(o[j]) - o[i]) * (pos - i);
        // The interpolated level goes to 0..1, through the value exponent and back to -1..1, with
        // negative levels held at 0 first.
        workbench.values[k] = static_cast<float>(std::pow(std::max((v + 1.0) / 2.0, 0.0), ev) * 2.0 - 1.0);
    }
    commitWorkbench();
}

void PX_View_GenericStep::mouseDrag(PX_Point point) {
    if (waveMode == 0 || !ports[kStepsPort].parameter) return;
    dragStep(point);
}

void PX_View_GenericStep::mouseUp(PX_Point point) {
    // A deselecting drag decides whether a selection is left before the release's own drag step
    // deselects up to the release point: the selection stays active while any step was still
    // selected at the release.
    if (dragKind == kDeselect)
        selectionActive =
            std::any_of(std::begin(selected), std::end(selected), [](int32_t s) { return s != 0; });
    // The release counts as one last drag step.
    if (waveMode != 0 && ports[kStepsPort].parameter) dragStep(point);
    // A plain press outside the selection that ends on the same step drops the whole selection.
    if (pendingDeselect) {
        int32_t index = -1;
        float value = 0.0f;
        PX_Point shifted = point;
        if (stepMode == kLineMode) shifted.x += stepWidth / 2.0f;
        if (screenToStep(shifted, &index, &value) && index == downIndex) selectionActive = false;
    }
    pendingDeselect = false;
    // The drag state returns to plain drawing for the next press.
    dragKind = kDraw;
    grabbedIndex = -1;
    invalidate();
}

//--- drawing ---------------------------------------------------------------------------------------

PX_Colour* PX_View_GenericStep::stepColour(int32_t i, PX_Colour* plain) const {
    // Without a selection only the playing step takes the Meter colour; with one, selected steps
    // take Meter, else SelectDot, else the plain colour.
    PX_Colour* meter = getColour(kMeter);
    if (!selectionActive) return i == currentStep && meter ? meter : plain;
    if (i < 0 || i >= kMaxSteps || !selected[i]) return plain;
    if (meter) return meter;
    PX_Colour* select = getColour(kSelectDot);
    return select ? select : plain;
}

void PX_View_GenericStep::drawStaircase(PX_Context* context) {
    PX_Colour* line = getColour(kLine);
    if (line) {
        context->setPaintColour(line);
        // The zero line sits at the plot's middle; each step draws a riser from the previous level
        // and a tread across its width, and a last riser returns to zero.
        const float c = std::trunc(plot.h) / 2.0f + plot.y;
        float level = c + 0.5f;
        PX_Point p;
        for (int32_t i = 0; i < n; ++i) {
            p = stepToScreen(i);
            context->drawLine({p.x + 0.5f, level}, {p.x + 0.5f, p.y + 0.5f}, 1.0f);
            context->drawLine({p.x + 0.5f + stepWidth, p.y + 0.5f}, {p.x + 0.5f, p.y + 0.5f}, 1.0f);
            level = p.y + 0.5f;
        }
        context->drawLine({p.x + 0.5f + stepWidth, level}, {p.x + 0.5f + stepWidth, c + 0.5f}, 1.0f);
    }
    drawDots(context);
}

void PX_View_GenericStep::drawLine(PX_Context* context) {
    if (PX_Colour* line = getColour(kLine)) {
        context->setPaintColour(line);
        PX_Point points[kMaxSteps];
        for (int32_t i = 0; i < n; ++i) {
            const PX_Point p = stepToScreen(i);
            points[i] = {p.x + 0.5f, p.y + 0.5f};
        }
        if (n > 1) context->strokePolyline(points, n, 1.0f, false);
        // A closing segment runs from the last point, one step on, to the first point's height.
        context->drawLine(points[n - 1], {points[n - 1].x + stepWidth, points[0].y}, 1.0f);
    }
    drawDots(context);
}

void PX_View_GenericStep::drawBars(PX_Context* context) {
    PX_Colour* line = getColour(kLine);
    const float c = std::trunc(plot.h) / 2.0f + plot.y;
    for (int32_t i = 0; i < n; ++i) {
        const PX_Point p = stepToScreen(i);
        PX_Colour* colour = stepColour(i, line);
        if (!colour) continue;
        float width = 1.0f, xb = p.x + 0.5f;
        // Steps at least three pixels wide get a bar of all but one pixel, e.g. stepWidth 6 gives
        // width 5; narrower steps get one-pixel lines.
        if (stepWidth >= 3.0f) {
            width = std::floor(stepWidth - 1.0f);
            xb = std::floor(p.x + 0.5f) + width / 2.0f;
        }
        context->setPaintColour(colour);
        // Bars grow from the centre line toward the value, up or down.
        if (c > p.y)
            context->drawLine({xb, c + 0.5f}, {xb, p.y - 0.5f}, width);
        else
            context->drawLine({xb, c - 0.5f}, {xb, p.y + 0.5f}, width);
    }
    drawDots(context);
}

void PX_View_GenericStep::drawDots(PX_Context* context) {
    PX_Colour* dot = getColour(kDot);
    if (!dot) return;
    PX_Colour* meter = getColour(kMeter);
    for (int32_t i = 0; i < n; ++i) {
        const PX_Point p = stepToScreen(i);
        PX_Colour* colour =
            stepMode == kBars ? (i == currentStep && meter ? meter : dot) : stepColour(i, dot);
        context->setPaintColour(colour);
        const PX_Rect square{std::trunc(p.x) - 1.0f, std::trunc(p.y) - 1.0f, 3.0f, 3.0f};
        for (int32_t k = 0; k < 4; ++k) context->fillRect(square);
    }
}

void PX_View_GenericStep::drawTrail(PX_Context* context) {
    PX_Colour* dot = getColour(kDot);
    const ParameterInfo* wave = ports[kWaveValPort].parameter;
    // Without a WaveVal parameter the range -1..1 is used; an empty or non-finite range draws no
    // trail and is logged once.
    const double low = wave ? wave->minValue : -1.0, high = wave ? wave->maxValue : 1.0;
    const double range = high - low;
    if (!(std::fabs(range) > 0.0) || !std::isfinite(range)) {
        if (!rangeLogged) PX_STD::print("%s: the wave value's range is empty, no trail", name);
        rangeLogged = true;
        return;
    }
    rangeLogged = false;
    // Moves the history back by one and drops the oldest, so index 0 is always the newest point.
    std::copy_backward(trailX, trailX + kTrailLength - 1, trailX + kTrailLength);
    std::copy_backward(trailY, trailY + kTrailLength - 1, trailY + kTrailLength);
    const double innerW = bounds.w - 5.0, innerH = bounds.h - 5.0;
    // x follows the meter value across the inner width, and y places the wave value with the
    // range's high end at the top.
    trailX[0] =
        static_cast<float>(bounds.x + 2.5 + std::clamp(static_cast<double>(meterValue), -1e6, 1e6) * innerW);
    trailY[0] = static_cast<float>(
        bounds.y + 2.5 + (high - std::clamp(static_cast<double>(waveValue), -1e6, 1e6)) / range * innerH);
    // base is the y of wave value 0, where each trail line starts.
    const float base = static_cast<float>(bounds.y + 2.5 + high / range * innerH);
    for (int32_t k = 1; k < kTrailLength; ++k) {
        // Older entries fade by 0.7 per place, e.g. the third is drawn at 0.343 of the dot's
        // alpha.
        context->setPaintColour(dot->red, dot->green, dot->blue,
                                dot->alpha * static_cast<float>(std::pow(0.7, k)));
        context->drawLine({trailX[k], base}, {trailX[k], trailY[k]}, 2.0f);
    }
    context->setPaintColour(dot);
    context->drawLine({trailX[0], base}, {trailX[0], trailY[0]}, 2.0f);
}

void PX_View_GenericStep::draw(PX_Context* context) {
    if (!context) return;
    // The plot and stepWidth are refreshed before any mapping.
    plot = PX_View_Scale4::plotOf(bounds);
    stepToScreen(0);
    PX_View_Scale4::drawFace(this, context);
    PX_Colour* dot = getColour(kDot);
    if (dot) {
        context->setPaintColour(dot);
        const float yc = bounds.y + 2.5f + (bounds.h - 5.0f) / 2.0f;
        context->drawLine({bounds.x + 2.5f, yc}, {bounds.x + bounds.w - 2.5f, yc}, 0.5f);
    }
    // Steps are drawn in step mode with a Steps parameter; otherwise the trail is drawn, and only
    // with a Dot colour.
    if (waveMode != 0 && ports[kStepsPort].parameter) {
        switch (stepMode) {
        case kStaircase:
            drawStaircase(context);
            break;
        case kLineMode:
            drawLine(context);
            break;
        case kBars:
            drawBars(context);
            break;
        default:
            PX_STD::print("unknown step mode in generic Step view");
            break;
        }
    } else if (dot) {
        drawTrail(context);
    }
}
