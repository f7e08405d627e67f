// The control base's run-time input: mouse gestures bracketed as host gestures and undo steps,
// wheel edits, keyboard entry and stepping of values, the key focus, and the timer chain.
//
// Host gestures stay balanced: a control lists the parameters whose gesture it began (one list for
// the mouse, one for the wheel) and ends exactly those. Typed and stepped values are values of the
// parameter, in its units; enterValue maps them back through the parameter's travel curve before
// changeValue, which expects a position on the control's travel.
#include "PX_View/core/PX_ViewControl.h"

#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ViewControl_Undo.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The number being typed: at most kNumberLength characters, shared by every control of every
// editor of the process (all run on the one user-interface thread). While `typing` is set the
// next digit extends it; otherwise the next key starts afresh.
constexpr int32_t kNumberLength = 10;
char numberBuffer[kNumberLength + 1] = {};
bool typing = false;

// Meters, and kinds above the parameter reference, take no undo step.
bool takesUndoStep(const ParameterInfo* info) {
    const uint32_t kind = info->getKind();
    return kind != k_meter && kind <= k_paramRef;
}

// The step of one key press: 0.01 with shift on a float parameter, else 10 with control, else 1.
float keyStep(int32_t modifiers, bool isFloat) {
    if ((modifiers & PX_Modifier::kShift) != 0 && isFloat) return 0.01f;
    if ((modifiers & PX_Modifier::kControl) != 0) return 10.0f;
    return 1.0f;
}

} // namespace

//--- mouse gestures --------------------------------------------------------------------------------

void PX_ViewControl::beginHostGesture(const ParameterInfo* info, std::vector<int32_t>& gestures) {
    PX_View_Interface* provider = getProvider();
    if (!provider) return;
    provider->touchParameter(info->ParamID, true);
    gestures.push_back(info->ParamID);
}

void PX_ViewControl::endHostGestures(std::vector<int32_t>& gestures) {
    PX_View_Interface* provider = gestures.empty() ? nullptr : getProvider();
    for (const int32_t parameter : gestures)
        if (provider) provider->touchParameter(parameter, false);
    gestures.clear();
}

bool PX_ViewControl::handleMouseDown(PX_Point point, int32_t modifiers) {
    endNumberEntry();
    mouseDownPoint = point;
    mouseDownModifiers = modifiers;
    // Design mode: the edit menu, or a move or resize of the selection (PX_ViewControl_Design.cpp).
    if ((flags & PX_ControlFlag::kEditMode) != 0) return designMouseDown(point, modifiers);
    // A wheel edit of this control, and a gesture that never saw its mouse-up, end first.
    if (wheelEditOpen) endWheelEdit();
    endHostGestures(mouseGestures);
    gestureFlag = true;
    for (const PX_ControlPort& port : ports) {
        const ParameterInfo* info = port.parameter;
        if (!info) continue;
        if ((info->flags & PX_EditorParamFlag::kGesture) != 0) beginHostGesture(info, mouseGestures);
        if (!viewMan) continue;
        if ((info->flags & PX_EditorParamFlag::kStateUndo) != 0) {
            viewMan->addUndo(new PX_ViewControl_StateUndo(viewMan, this, "preset"));
            break;
        }
        if ((info->flags & PX_EditorParamFlag::kNoUndo) == 0 && takesUndoStep(info))
            viewMan->addUndo(new PX_ViewControl_ParameterUndo(viewMan, info, this, "Change Parameter"));
    }
    if (mouseDown(point, modifiers)) return true;
    if (viewMan) viewMan->closeUndoGroup();
    endHostGestures(mouseGestures);
    gestureFlag = false;
    return false;
}

void PX_ViewControl::handleMouseDrag(PX_Point point) {
    if ((flags & PX_ControlFlag::kEditMode) != 0)
        designMouseDrag(point);
    else
        mouseDrag(point);
}

void PX_ViewControl::handleMouseUp(PX_Point point) {
    if ((flags & PX_ControlFlag::kEditMode) != 0) {
        flags &= ~PX_ControlFlag::kDragBits;
        return;
    }
    mouseUp(point);
    endHostGestures(mouseGestures);
    gestureFlag = false;
    if (viewMan) viewMan->closeUndoGroup();
}

//--- wheel -----------------------------------------------------------------------------------------

void PX_ViewControl::mouseWheel(float amount, int32_t modifiers) {
    if (auto* parentControl = dynamic_cast<PX_ViewControl*>(parent))
        parentControl->mouseWheel(amount, modifiers);
}

void PX_ViewControl::beginWheelEdit() {
    wheelEditFlag = true;
    // During a mouse gesture the wheel's changes belong to that gesture and its undo group.
    if (gestureFlag || wheelEditOpen || !wantsMouseWheel()) return;
    wheelEditOpen = true;
    for (const PX_ControlPort& port : ports) {
        const ParameterInfo* info = port.parameter;
        if (!info) continue;
        beginHostGesture(info, wheelGestures);
        if (viewMan && takesUndoStep(info))
            viewMan->addUndo(new PX_ViewControl_ParameterUndo(viewMan, info, this, "Wheel Parameter"));
    }
}

void PX_ViewControl::endWheelEdit() {
    if (wheelEditOpen) {
        endHostGestures(wheelGestures);
        if (viewMan) viewMan->closeUndoGroup();
        wheelEditOpen = false;
    }
    wheelEditFlag = false;
}

//--- values in the parameter's units ---------------------------------------------------------------

bool PX_ViewControl::enterValue(int32_t port, float value) {
    const PX_ControlPort* target = getPort(port);
    const ParameterInfo* info = target ? target->parameter : nullptr;
    const uint32_t kind = info ? info->getKind() : k_meter;
    if (kind != k_integer && kind != k_float && kind != k_floatNoStore) {
        PX_STD::print("PX_ViewControl::enterValue: port %d of %s takes no number", port, name);
        return false;
    }
    if (!std::isfinite(value)) {
        PX_STD::print("PX_ViewControl::enterValue: no number for %s", info->longName);
        return false;
    }
    value =
        std::clamp(value, std::min(info->minValue, info->maxValue), std::max(info->minValue, info->maxValue));
    if (kind == k_integer) value = std::round(value);
    const float position = convertValue(port, 1, value);
    changeValue(port, &position);
    return true;
}

//--- keys ------------------------------------------------------------------------------------------

void PX_ViewControl::endNumberEntry() {
    typing = false;
}

const ParameterInfo* PX_ViewControl::keyEntryParameter() {
    const ParameterInfo* info = ports.empty() ? nullptr : ports[0].parameter;
    if (!info || (info->flags & PX_EditorParamFlag::kNoKeyEntry) != 0) return nullptr;
    const uint32_t kind = info->getKind();
    return kind == k_integer || kind == k_float ? info : nullptr;
}

bool PX_ViewControl::canTakeKeyFocus() {
    if (!viewMan || !viewMan->isKeyControl()) return false;
    if (!typing) numberBuffer[0] = '\0';
    if (clipsChildren() || ports.empty()) return false;
    return keyEntryParameter() != nullptr;
}

void PX_ViewControl::showFocusValue() {
    if (!viewMan || !viewMan->isKeyControl() || clipsChildren() || !keyEntryParameter()) return;
    showValueText(0, getParameterValue(0));
}

void PX_ViewControl::stepValue(float amount) {
    const ParameterInfo* info = getParamInfo(0);
    const float* current = getParameterValue(0);
    if (!info || !current) {
        if (amount > 0.0f) PX_STD::print("value is NULL");
        return;
    }
    float value = *current + amount;
    if (amount > 0.0f && value > info->maxValue) value = info->maxValue;
    if (amount < 0.0f && value < info->minValue) value = info->minValue;
    enterValue(0, value);
}

bool PX_ViewControl::handleKey(int32_t key, int32_t modifiers) {
    if (!viewMan || !viewMan->isKeyControl()) return false;
    if (!typing) numberBuffer[0] = '\0';
    typing = false;
    const ParameterInfo* info = keyEntryParameter();
    if (!info) return false;
    const bool isFloat = info->getKind() == k_float;
    switch (key) {
    case 13:
    case 3: {
        if (!numberBuffer[0]) return false;
        // An integer parameter reads the whole number before any '.'.
        char text[kNumberLength + 1];
        PX_STD::StrncpyWhole(text, numberBuffer, sizeof text);
        if (!isFloat)
            if (char* point = std::strchr(text, '.')) *point = '\0';
        viewMan->enterTypedValue(this, 0, text);
        return true;
    }
    case '+':
    case 's':
        stepValue(keyStep(modifiers, isFloat));
        return false;
    case '-':
    case 'a':
        stepValue(-keyStep(modifiers, isFloat));
        return false;
    case 'w':
        stepValue(keyStep(modifiers | PX_Modifier::kControl, isFloat));
        return false;
    case 'q':
        stepValue(-keyStep(modifiers | PX_Modifier::kControl, isFloat));
        return false;
    case 'x':
        stepValue(keyStep(PX_Modifier::kShift | PX_Modifier::kControl, isFloat));
        return false;
    case 'y':
        stepValue(-keyStep(PX_Modifier::kShift | PX_Modifier::kControl, isFloat));
        return false;
    default:
        break;
    }
    if (key != '.' && (key < '0' || key > '9')) return false;
    const std::size_t length = std::strlen(numberBuffer);
    if (length < static_cast<std::size_t>(kNumberLength)) {
        numberBuffer[length] = static_cast<char>(key);
        numberBuffer[length + 1] = '\0';
    }
    typing = true;
    PX_STD::print("%s", numberBuffer);
    if (PX_StatusRecord* record = viewMan->getStatusRecord(0)) {
        record->owner = nullptr;
        PX_STD::StrncpyWhole(record->title, "Number", PX_StatusRecord::kTextSize);
        PX_STD::StrncpyWhole(record->detail, numberBuffer, PX_StatusRecord::kTextSize);
        viewMan->showStatusRecord(0, true);
    }
    invalidate();
    return true;
}

//--- timer chain -----------------------------------------------------------------------------------

void PX_ViewControl::setWantsTimer(bool on) {
    if (wantsTimer() == on) return;
    if (on)
        typeMask |= PX_ControlType::kWantsTimer;
    else
        typeMask &= ~PX_ControlType::kWantsTimer;
    if (viewMan) viewMan->requestTimerChainUpdate();
}

void PX_ViewControl::runTimerChain(PX_ViewControl* control) {
    if (!control) return;
    if (control->timerGuard) {
        PX_STD::print("circular timer!");
        return;
    }
    control->timerGuard = true;
    control->timer();
    runTimerChain(control->timerLink);
    control->timerGuard = false;
}
