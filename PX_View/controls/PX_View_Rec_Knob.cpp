/*
 * A knob that either turns its own "Value" parameter or, once armed, records into a row of
 * parameters chosen by number. mouseDown chooses between arming (alt), resetting (control) and a
 * plain or fine drag, and mouseDrag writes either value or recValue. While armed, each timer tick
 * promotes the state to recording, takes the step after the one RecStep shows, and calls
 * sendRecValue. sendRecValue writes only when the value or step has changed. mouseUp returns to
 * idle. The offset between steps comes from the edit menu and is saved as a skin property line.
 */
#include "PX_View/controls/PX_View_Rec_Knob.h"

#include "PX_Files/PX_FileService.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/controls/PX_View_Knob.h"
#include "PX_View/controls/PX_View_Label.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kFloatKinds[] = {k_float, k_floatNoStore};
constexpr int32_t kIntegerKinds[] = {k_integer};
constexpr int32_t kMeterKinds[] = {k_meter};
// The port order follows the Port enum, which indexes ports[] throughout.
constexpr PX_PortDefinition kPorts[] = {{0, "Value", 2, kFloatKinds},
                                        {1, "Menu", 1, kIntegerKinds},
                                        {2, "RecParam", 2, kFloatKinds},
                                        {3, "RecStep", 1, kMeterKinds}};
constexpr char kGraphics[][32] = {"Rec_KnobBackground", "Rec_KnobForeGround"};
constexpr int kPropertyLine = 512;

// Whether the parameter kind may be written from a single float.
bool isPlainNumber(const ParameterInfo* info) {
    const uint32_t kind = info ? info->getKind() : 0xFFu;
    return kind == k_integer || kind == k_float || kind == k_floatNoStore;
}

// (v - low) / (high - low) held to 0..1; 0 for an empty range or a value that is no number.
float fraction(double v, double low, double high) {
    // For v 75 in 50..150 this gives 0.25. An empty range divides by zero, and the non-finite
    // result becomes 0.
    const double p = (v - low) / (high - low);
    return std::isfinite(p) ? static_cast<float>(std::clamp(p, 0.0, 1.0)) : 0.0f;
}

} // namespace

// The sixteen offsets 1 to 16, followed by the -1 entry where buildEditMenu stops.
const PX_View_Rec_Knob::OffsetEntry PX_View_Rec_Knob::kOffsetTable[17] = {
    {1, "Param +1"},   {2, "Param +2"},   {3, "Param +3"},   {4, "Param +4"},   {5, "Param +5"},
    {6, "Param +6"},   {7, "Param +7"},   {8, "Param +8"},   {9, "Param +9"},   {10, "Param +10"},
    {11, "Param +11"}, {12, "Param +12"}, {13, "Param +13"}, {14, "Param +14"}, {15, "Param +15"},
    {16, "Param +16"}, {-1, ""}};

PX_View_Rec_Knob::PX_View_Rec_Knob(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "Rec_Knob %d", serialNumber);
    init(0, 4, kPorts, 0, nullptr, 0, nullptr, 2, kGraphics, true);
    visible = true;
}

PX_ViewControl* PX_View_Rec_Knob::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_Rec_Knob(viewManager, rect);
}

const PX_ControlPrototype* PX_View_Rec_Knob::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("Rec_Knob");
}

float PX_View_Rec_Knob::travelFactorOf(float range, bool smallRanges) {
    // Without smallRanges, a range of 200 gives 4, 150 gives 2 and 100 gives 1. With it, the
    // knob's shared picker gets the same two thresholds.
    if (!smallRanges) return range > 190.0f ? 4.0f : range > 130.0f ? 2.0f : 1.0f;
    return PX_View_Knob::travelFactorOf(range, {{190.0f, 4.0f}, {130.0f, 2.0f}});
}

//--- values ------------------------------------------------------------------------------------------

void PX_View_Rec_Knob::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    // Any parameter on the Menu port, even one the port then rejects, clears the old texts first.
    if (port && port == getPort(kMenuPort)) {
        menuTexts.clear();
        menuActive = true;
    }
    if (port && portAccepts(port, info)) {
        if (port == getPort(kValuePort)) {
            minimum = info->minValue;
            maximum = info->maxValue;
            defaultValue = info->defaultValue;
            // The finer small-range factors apply only when the Value parameter is flagged
            // continuous.
            travelFactor = travelFactorOf(maximum - minimum, (info->flags & PX_ParamFlag::Continuous) != 0);
        } else if (port == getPort(kMenuPort)) {
            menuMinimum = info->minValue;
            menuMaximum = info->maxValue;
            menuDefault = info->defaultValue;
            menuTexts.rebuild(getProvider(), *info, menuMinimum, menuMaximum, name);
        }
    }
    PX_ViewControl::connectParameterPort(port, info);
}

const char* PX_View_Rec_Knob::captionText() const {
    return menuActive ? menuTexts.textOf(menuValue, menuMinimum, false) : "...";
}

void PX_View_Rec_Knob::setParameterValue(int32_t port, const float* newValue) {
    if (port == kValuePort) {
        if (newValue && std::isfinite(*newValue)) value = *newValue;
        PX_ViewControl::setParameterValue(port, newValue);
        return;
    }
    // RecParam and RecStep values go no further, not even to the base class.
    if (port != kMenuPort) return;
    if (newValue && std::isfinite(*newValue)) menuValue = *newValue;
    PX_ViewControl::setParameterValue(port, newValue);
    // Without list texts the caption and menuActive are left alone.
    if (menuTexts.empty()) return;
    menuActive = std::strcmp(menuTexts.textOf(menuValue, menuMinimum, false), "none") != 0;
    // The caption goes to the attached label only when the first child is a control.
    if (PX_ViewControl* child = asControl(firstChild)) {
        setAttachedLabelText(captionText());
        child->invalidate();
    }
    invalidate();
}

void PX_View_Rec_Knob::send(float v) {
    if (std::isfinite(v)) changeValue(kValuePort, &v);
}

//--- recording ---------------------------------------------------------------------------------------

int64_t PX_View_Rec_Knob::recTarget() const {
    // With ParamID 100, step 3 and offset 4 the target is 112. The 64-bit sum cannot overflow for
    // any two int32 factors.
    const ParameterInfo* rec = ports[kRecParamPort].parameter;
    if (!rec) return -1;
    return static_cast<int64_t>(rec->ParamID) + static_cast<int64_t>(recStep) * recParamOffset;
}

void PX_View_Rec_Knob::sendRecValue() {
    PX_View_Interface* provider = getProvider();
    // An armed knob writes nothing until timer has promoted it to recording.
    if (recState < kRecording || !ports[kRecParamPort].parameter || !provider) return;
    // mouseDown seeds lastRecStep with -1 so the first tick after arming normally writes.
    if (recStep == lastRecStep && lastRecValue == recValue) return;
    // These are updated before the target is checked, so an unusable target is logged once and not
    // again until the value or the step changes.
    lastRecValue = recValue;
    lastRecStep = recStep;
    const int64_t target = recTarget();
    // The range check comes before the narrowing to int32.
    const ParameterInfo* info = target >= 0 && target < provider->getNumParameters(false)
                                    ? provider->getParameterInfo(static_cast<int32_t>(target), false)
                                    : nullptr;
    if (!isPlainNumber(info)) {
        char number[24];
        std::snprintf(number, sizeof number, "%lld", static_cast<long long>(target));
        PX_STD::print("%s: step %d names no integer or float parameter (%s), not recorded", name, recStep,
                      number);
        return;
    }
    // Only a plain number reaches here, so the provider is handed the address of a single float.
    provider->view_setParameter(static_cast<int32_t>(target), &recValue);
    invalidate();
}

void PX_View_Rec_Knob::timer() {
    // A hidden knob does not advance steps or write.
    if (!isVisible(false) || recState <= kIdle) return;
    // The first tick after arming turns the armed state into recording.
    recState = kRecording;
    const ParameterInfo* stepInfo = ports[kRecStepPort].parameter;
    PX_View_Interface* provider = getProvider();
    if (stepInfo && provider) {
        const float* shown = provider->getParameterValueAddress(stepInfo->ParamID);
        // A step that is no number, or none an int holds, leaves the step where it was.
        if (shown && std::isfinite(*shown)) {
            // If RecStep shows 3 with maximum 7, the step is 4. If it shows 7, the next value 8
            // passes the maximum and the step wraps to the minimum.
            double s = static_cast<double>(*shown) + 1.0;
            if (s > stepInfo->maxValue) s = stepInfo->minValue;
            // A value outside the int32 range leaves recStep unchanged.
            if (s > -2147483648.0 && s < 2147483648.0) recStep = static_cast<int32_t>(s);
        }
    }
    sendRecValue();
}

//--- mouse -------------------------------------------------------------------------------------------

bool PX_View_Rec_Knob::mouseDown(PX_Point point, int32_t modifiers) {
    // pressPoint stays the drag's origin until the release.
    pressPoint = point;
    // With a Menu parameter, a right click falls through and is handled as a left click.
    if ((modifiers & PX_Modifier::kRightButton) != 0 && !ports[kMenuPort].parameter) return false;
    if ((modifiers & PX_Modifier::kAlt) != 0) {
        // Arming starts the drag from 0 rather than from the knob's value, turns fine mode off,
        // and forces the next recording write with the sentinel last values.
        dragStartValue = 0.0f;
        recValue = 0.0f;
        recState = kArmed;
        lastRecValue = 1000.0f;
        lastRecStep = -1;
        fineMode = 0;
        invalidate();
        return true;
    }
    if ((modifiers & PX_Modifier::kControl) != 0) {
        // Control-click resets to the default and reports the press as not taken.
        send(defaultValue);
        return false;
    }
    dragStartValue = value;
    fineMode = (modifiers & PX_Modifier::kShift) != 0 ? 1 : 0;
    setParameter(kValuePort, &value);
    return true;
}

void PX_View_Rec_Knob::mouseDrag(PX_Point point) {
    const double dy = static_cast<double>(pressPoint.y) - point.y;
    // Moving 40 pixels up adds 40 with travelFactor 2, or 0.4 in fine mode.
    const double v = dragStartValue + (fineMode != 0 ? dy * 0.01 : dy * 0.5 * travelFactor);
    if (!std::isfinite(v)) return;
    // Both armed and recording take this branch. While armed, sendRecValue returns early, so only
    // recValue moves.
    if (recState != kIdle) {
        // Armed without a RecParam parameter nothing is recorded, and the knob's own value stays
        // (the drag started from 0, not from it).
        const ParameterInfo* rec = ports[kRecParamPort].parameter;
        if (!rec) return;
        // recValue is held to the RecParam range, with its ends taken in either order.
        recValue =
            static_cast<float>(std::clamp(v, static_cast<double>(std::min(rec->minValue, rec->maxValue)),
                                          static_cast<double>(std::max(rec->minValue, rec->maxValue))));
        sendRecValue();
        return;
    }
    // The value is held to its range with the ends in either order, and sent only when it changes.
    const auto held = static_cast<float>(std::clamp(v, static_cast<double>(std::min(minimum, maximum)),
                                                    static_cast<double>(std::max(minimum, maximum))));
    if (held != value) send(held);
}

void PX_View_Rec_Knob::mouseUp(PX_Point point) {
    mouseDrag(point);
    // The final drag step is written before recording stops.
    recState = kIdle;
}

void PX_View_Rec_Knob::mouseDoubleClick(PX_Point, int32_t) {
    send(defaultValue);
}

//--- drawing -----------------------------------------------------------------------------------------

void PX_View_Rec_Knob::draw(PX_Context* context) {
    if (!context) return;
    // While armed or recording with a RecParam parameter, the knob shows recValue within that
    // parameter's range instead of its own value.
    float p = fraction(value, minimum, maximum);
    if (const ParameterInfo* rec = ports[kRecParamPort].parameter; recState != kIdle && rec)
        p = fraction(recValue, rec->minValue, rec->maxValue);
    PX_View_Knob::drawSlot(this, context, 0, bounds, 1.0f, 0);
    PX_View_Knob::drawSlot(this, context, 1, bounds, p, 0);
}

//--- menus -------------------------------------------------------------------------------------------

bool PX_View_Rec_Knob::buildEditMenu(PX_Point point, bool show) {
    if (!PX_View_Knob::beginEditMenu(this, point, show)) return false;
    // Each entry's address rides along as the menu item's target, and the entry equal to the
    // current offset is checked.
    const int32_t submenu = viewMan->addSubMenu(0, "Rec Param Offset", 0);
    for (const OffsetEntry& entry : kOffsetTable) {
        if (entry.offset < 0) break;
        viewMan->addMenuItem(submenu, PX_View_Knob::itemValue(kOffsetItem, kItemKind), entry.name, 0,
                             PX_View_Knob::checkFlags(entry.offset == recParamOffset),
                             const_cast<OffsetEntry*>(&entry));
    }
    if (show) viewMan->showMenu(0);
    return false;
}

bool PX_View_Rec_Knob::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    if (chosen == 0 || !record) return true;
    // The item value is split into a kind in the low 16 bits and an index in the high 16 bits.
    const int32_t kind = record->value & 0xFFFF;
    const int32_t index = (record->value >> 16) & 0xFFFF;
    if (owner == PX_MenuFlag::kDesignOwner && kind == kItemKind && index == kOffsetItem && record->target) {
        const auto* entry = static_cast<const OffsetEntry*>(record->target);
        // Only a pointer that is an entry of kOffsetTable, and not the terminator, changes the
        // offset.
        for (const OffsetEntry& known : kOffsetTable)
            if (&known == entry && known.offset >= 0) recParamOffset = known.offset;
        return true;
    }
    return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}

void PX_View_Rec_Knob::addControl(PX_ViewControl* child, int32_t childLayerMask, bool offsetByParent) {
    PX_ViewControl::addControl(child, childLayerMask, offsetByParent);
    // Labels added before any list text exists keep their own text.
    if (menuTexts.empty()) return;
    if (auto* label = dynamic_cast<PX_View_Label*>(child)) {
        label->setTextLocked(true);
        label->setText(captionText());
    }
}

//--- skin lines --------------------------------------------------------------------------------------

void PX_View_Rec_Knob::writeControl(PX_VirtualFile* writer) {
    PX_ViewControl::writeControl(writer);
    if (!writer || !getPrototype()) return;
    // The offset is written after the base class's lines, with the property name that setProperty
    // reads back.
    writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='recParamOffset' id='0' value='%d'", name,
                    recParamOffset);
}

void PX_View_Rec_Knob::setProperty(const char* propertyName, int32_t id, const char* value) {
    // The base class receives every property, this one included.
    if (PX_View_Knob::sameText(propertyName, "recParamOffset"))
        PX_View_Knob::readInteger(this, propertyName, value, &recParamOffset);
    PX_ViewControl::setProperty(propertyName, id, value);
}
