/*
 * Implements the rotary switch: an integer-valued control on one port, "Knob Value", that draws
 * its background, foreground and pointer graphics at a position mapped from the value through the
 * angleValue1..angleValueN percentages. Values arrive through setParameterValue, which rounds them
 * into `value` and updates a label caption. Edits leave through changeValue, which also fills
 * status record 0 with the parameter's name and value text. An integer parameter fills valueTexts,
 * which feeds the caption, the status text and the right-click list of values whose items
 * performMenuCommand decodes. Vertical drags, the wheel, control-click and double click move the
 * value, and skin properties set the drag scale and the angles.
 */
#include "PX_View/controls/PX_View_KnobInt.h"

#include "PX_Files/PX_FileService.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/controls/PX_View_Knob.h"
#include "PX_View/controls/PX_View_Label.h"
#include "PX_View/core/PX_ViewControl_Undo.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The parameter kinds port 0 accepts: integer and the no-store float kind.
constexpr int32_t kSwitchKinds[] = {k_integer, k_floatNoStore};
constexpr PX_PortDefinition kSwitchPorts[] = {{0, "Knob Value", 2, kSwitchKinds}};
// Listed in the order of the Slot values that draw passes as slot numbers.
constexpr char kSwitchGraphics[][32] = {"KnobBackground", "KnobForeGround", "KnobForePointer"};
enum Slot : int32_t { kBackground = 0, kForeGround = 1, kPointer = 2 };
constexpr int kPropertyLine = 512;

// Text equality that is false when either side is null, so an absent property name or value never
// matches.
bool is(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

// A whole number of the int32 range; 0 for what is no number.
int32_t toInt(double v) {
    if (!std::isfinite(v)) return 0;
    // Clamping in double before the cast keeps a value such as 3e9 from overflowing; it becomes
    // 2147483647.
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

} // namespace

PX_View_KnobInt::PX_View_KnobInt(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    // The serial number makes names such as "Rotary Switch 3"; the name titles the context menu
    // and tags every written PROPERTY line.
    PX_STD::Sprintf(name, "Rotary Switch %d", serialNumber);
    // Sets up the port of kSwitchPorts and the three graphics of kSwitchGraphics.
    init(0, 1, kSwitchPorts, 0, nullptr, 0, nullptr, 3, kSwitchGraphics, false);
    wheelFlag = true;
    visible = true;
}

PX_ViewControl* PX_View_KnobInt::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_KnobInt(viewManager, rect);
}

const PX_ControlPrototype* PX_View_KnobInt::getPrototype() const {
    // Looked up by name among the built-in types; writeControl writes no properties of its own
    // when none is found.
    return PX_View_ControlsRegistrar::findBuiltInType("Rotary Switch");
}

//--- values ------------------------------------------------------------------------------------------

void PX_View_KnobInt::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    // Only port 0 reacts, and only to a null info or a parameter its declaration takes; every
    // other case goes straight to the base.
    if (port && port == getPort(0) && (!info || PX_View_Knob::takesParameter(port, info))) {
        // The texts belong to the parameter they were made for: a float parameter gets none.
        valueTexts.clear();
        // Bounds are truncated toward zero, so a range of -2.7..5.9 becomes -2..5, and the texts
        // are rebuilt over that range.
        if (info && info->getKind() == k_integer) {
            minimum = toInt(std::trunc(info->minValue));
            maximum = toInt(std::trunc(info->maxValue));
            defaultValue = toInt(std::trunc(info->defaultValue));
            valueTexts.rebuild(getProvider(), *info, static_cast<float>(minimum), static_cast<float>(maximum),
                               name);
        }
    }
    PX_ViewControl::connectParameterPort(port, info);
}

void PX_View_KnobInt::setParameterValue(int32_t port, const float* newValue) {
    // Other ports are ignored entirely and never reach the base.
    if (port != 0) return;
    PX_ViewControl::setParameterValue(port, newValue);
    // With a parameter the stored value is read back after the base took it and rounded half up:
    // 2.5 gives 3, -2.5 gives -2.
    if (getPort(0)->parameter) {
        if (const float* current = getParameterValue(0))
            value = toInt(std::floor(convertValue(0, 1, *current) + 0.5));
    } else if (newValue) {
        // Without a parameter the incoming number itself is rounded; a null pointer leaves value
        // as it was.
        value = toInt(std::floor(static_cast<double>(*newValue) + 0.5));
    }
    // The caption that shows the value follows it (host automation and preset loads included);
    // redrawn only when its text changes.
    auto* caption = valueTexts.empty() ? nullptr : dynamic_cast<PX_View_Label*>(asControl(firstChild));
    if (!caption) return;
    char text[PX_ValueTextTable::kTextSize];
    valueText(text, sizeof text);
    if (std::strcmp(caption->getText(), text) != 0) caption->setText(text);
}

void PX_View_KnobInt::valueText(char* out, int32_t capacity) const {
    const ParameterInfo* info = ports[0].parameter;
    // The table's text is used only while a parameter is bound; otherwise the plain integer is
    // printed.
    if (!valueTexts.empty() && info) {
        PX_STD::StrncpyWhole(out, valueTexts.textOf(static_cast<float>(value), info->minValue, true),
                             capacity);
        return;
    }
    char number[16];
    PX_STD::Sprintf(number, "%d", value);
    PX_STD::StrncpyWhole(out, number, capacity);
}

void PX_View_KnobInt::changeValue(int32_t port, const float* newValue) {
    // The base performs the edit first; the status record is filled only with a parameter, a view
    // manager and record 0 available.
    PX_ViewControl::changeValue(port, newValue);
    const ParameterInfo* info = getPort(0)->parameter;
    PX_StatusRecord* record = info && viewMan ? viewMan->getStatusRecord(0) : nullptr;
    if (!record) return;
    PX_View_Interface* provider = getProvider();
    // The group comes from the provider by the parameter's module id, and is null without a
    // provider.
    record->owner = provider ? provider->getParameterGroup(info->moduleID) : nullptr;
    PX_STD::StrncpyWhole(record->title, info->longName, PX_StatusRecord::kTextSize);
    // The detail uses the same text as the caption, so a listed parameter shows its entry rather
    // than its number.
    valueText(record->detail, PX_StatusRecord::kTextSize);
    viewMan->showStatusRecord(0, true);
}

float PX_View_KnobInt::clampToRange(float v) const {
    // The bounds are ordered first, so a reversed range such as 10..0 still clamps to 0..10.
    return std::clamp(v, static_cast<float>(std::min(minimum, maximum)),
                      static_cast<float>(std::max(minimum, maximum)));
}

float PX_View_KnobInt::graphicValue() const {
    // A zero range counts as 1 so the division stays defined.
    const double range = maximum != minimum ? static_cast<double>(maximum) - minimum : 1.0;
    const double pos = (static_cast<double>(value) - minimum) / range;
    // The angles are percentages: with min 0, max 4, value 1, angleValue1 20 and angleValueN 80,
    // pos is 0.25 and g is 0.2 + 0.6 x 0.25 = 0.35.
    const double g = angleValue1 * 0.01 + (angleValueN - angleValue1) * 0.01 * pos;
    // Any non-finite result draws at 0.
    return std::isfinite(g) ? static_cast<float>(g) : 0.0f;
}

//--- drawing -----------------------------------------------------------------------------------------

void PX_View_KnobInt::draw(PX_Context* context) {
    if (!context) return;
    const float g = graphicValue();
    // The background always gets the full value 1 and no blend; only foreground and pointer follow
    // the value, each with its own blend mode.
    PX_View_Knob::drawSlot(this, context, kBackground, bounds, 1.0f, 0);
    PX_View_Knob::drawSlot(this, context, kForeGround, bounds, g, foreGroundBlend);
    PX_View_Knob::drawSlot(this, context, kPointer, bounds, g, pointerBlend);
}

//--- mouse -------------------------------------------------------------------------------------------

int32_t PX_View_KnobInt::addValueItems() {
    const ParameterInfo* info = getPort(0)->parameter;
    // Without a parameter, a text table or a view manager no items are added and 0 is returned as
    // the mark.
    if (!info || valueTexts.empty() || !viewMan) return 0;
    int32_t marked = 0;
    // With the always-write flag no item is checked, and performMenuCommand sends even the current
    // entry again.
    const bool markNone = (info->flags & kAlwaysWriteFlag) != 0;
    for (int32_t k = 0; k < valueTexts.keptCount(); ++k) {
        const char* text = valueTexts.text(k);
        // A "#hidden" entry gets no item but still uses up its k, so later entries keep their
        // values.
        if (is(text, "#hidden")) continue;
        // Entry k stands for minimum + k: with minimum 2, the entry with k 2 is checked at value
        // 4.
        const bool current = !markNone && minimum + k == value;
        // The item value packs k in the high 16 bits and the value kind in the low ones, which
        // performMenuCommand unpacks.
        const int32_t item =
            viewMan->addMenuItem(0, k * 65536 + kValueKind, text, 0,
                                 PX_MenuFlag::kCheckable | (current ? PX_MenuFlag::kChecked : 0u), nullptr);
        if (current) marked = item;
    }
    return marked;
}

bool PX_View_KnobInt::mouseDown(PX_Point point, int32_t modifiers) {
    // A right click builds and shows the menu and returns false, so no drag follows.
    if ((modifiers & PX_Modifier::kRightButton) != 0) {
        if (!viewMan) return false;
        viewMan->beginMenu(this, point, 0);
        viewMan->addMenuItem(0, 0, name, 0, 0, nullptr);
        int32_t marked = 0;
        // The value list appears only for ranges below kMaxListedRange; the subtraction is done in
        // 64 bits so extreme bounds cannot overflow.
        if (getPort(0)->parameter && static_cast<int64_t>(maximum) - minimum < kMaxListedRange) {
            marked = addValueItems();
            viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
        }
        buildContextMenu(0);
        viewMan->showMenu(marked);
        return false;
    }
    // The press point, last point and start value anchor the drag and the wheel's recomputation
    // during it.
    pressPoint = lastPoint = point;
    dragStartValue = value;
    // Control-click resets to the default and returns false, starting no drag.
    if ((modifiers & PX_Modifier::kControl) != 0) {
        const float v = convertValue(0, 1, static_cast<float>(defaultValue));
        changeValue(0, &v);
        setParameter(0, &v);
        return false;
    }
    // A plain press hands the current value to the parameter and returns true to start the drag.
    const float atPress = convertValue(0, 0, static_cast<float>(value));
    setParameter(0, &atPress);
    return true;
}

float PX_View_KnobInt::dragValue(PX_Point point) const {
    const double size = std::max(stepSize, 1);
    const double range = maximum > minimum ? static_cast<double>(maximum) - minimum : 1.0;
    // With constSteps each stepSize pixels move one value; without it stepSize pixels move the
    // whole range. With stepSize 40 and range 10, 40 pixels up add 1 or 10; moving down lowers the
    // value.
    const double pixels = constSteps != 0 ? size : size / range;
    const double v = dragStartValue + (static_cast<double>(pressPoint.y) - point.y) / pixels;
    // The clamped result is not rounded here.
    return clampToRange(static_cast<float>(v));
}

void PX_View_KnobInt::mouseDrag(PX_Point point) {
    lastPoint = point;
    const float v = dragValue(point);
    changeValue(0, &v);
}

void PX_View_KnobInt::mouseWheel(float amount, int32_t) {
    PX_STD::print("Wheel: %d", static_cast<int>(std::clamp(amount, -1.0e9f, 1.0e9f)));
    PX_View_Knob::keepWheelGroupOpen(this);
    // Amounts below 1 count as one step down, any other as one step up.
    const int32_t w = amount < 1.0f ? -1 : 1;
    float v = 0.0f;
    // During a drag the wheel shifts the drag's origin, so later movement keeps the shift;
    // otherwise it steps the current value.
    if (gestureFlag) {
        // The wheel moves the drag's origin by one value.
        dragStartValue = static_cast<int32_t>(clampToRange(static_cast<float>(dragStartValue + w)));
        v = dragValue(lastPoint);
    } else {
        v = clampToRange(static_cast<float>(value + w));
    }
    changeValue(0, &v);
}

void PX_View_KnobInt::mouseDoubleClick(PX_Point, int32_t) {
    const ParameterInfo* info = getPort(0)->parameter;
    if (!info) return;
    // The undo record is created before the value changes.
    if (viewMan) viewMan->addUndo(new PX_ViewControl_ParameterUndo(viewMan, info, this, "Change Parameter"));
    const float v = convertValue(0, 1, static_cast<float>(defaultValue));
    changeValue(0, &v);
}

bool PX_View_KnobInt::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    // No choice, or an item without a record, counts as handled and changes nothing.
    if (chosen == 0 || !record) return true;
    const int32_t kind = record->value & 0xFFFF;
    const ParameterInfo* info = getPort(0)->parameter;
    // Only value items of this control's own menu (owner 0) with a parameter are decoded here;
    // everything else goes to the base.
    if (owner != 0 || kind != kValueKind || !info)
        return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
    // Unpacks the item: 3 x 65536 + kValueKind gives entry 3, which for an integer parameter with
    // minimum -2 is value 1.
    double d = (record->value >> 16) & 0xFFFF;
    if (info->getKind() == k_integer) d += info->minValue;
    const float chosenValue = static_cast<float>(std::floor(d + 0.5));
    // An unchanged choice sends nothing unless the parameter carries the always-write flag.
    if (chosenValue != static_cast<float>(value) || (info->flags & kAlwaysWriteFlag) != 0) {
        PX_STD::print("ParameterValueSet ( 0, &inValue ); %f", static_cast<double>(chosenValue));
        changeValue(0, &chosenValue);
    }
    return true;
}

void PX_View_KnobInt::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    // The link query is answered by the shared helper and not passed to the base.
    if (message == PX_ViewMsg::kCollectLinks) {
        PX_View_Knob::answerLinkQuery(this, argument, pointer);
        return;
    }
    PX_ViewControl::receive(sender, message, argument, pointer);
}

void PX_View_KnobInt::addControl(PX_ViewControl* child, int32_t childLayerMask, bool offsetByParent) {
    // The base adds the child first; only with a text table does a label child get the value text,
    // locked.
    PX_ViewControl::addControl(child, childLayerMask, offsetByParent);
    if (valueTexts.empty()) return;
    if (auto* label = dynamic_cast<PX_View_Label*>(child)) {
        char text[PX_ValueTextTable::kTextSize];
        valueText(text, sizeof text);
        label->setTextLocked(true);
        label->setText(text);
    }
}

//--- skin lines --------------------------------------------------------------------------------------

void PX_View_KnobInt::writeControl(PX_VirtualFile* writer) {
    PX_ViewControl::writeControl(writer);
    // The base's lines come first; the four properties follow only for a registered type, each
    // tagged with the control's name.
    if (!writer || !getPrototype()) return;
    writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='constSteps' id='0' value='%d'", name,
                    constSteps);
    writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='stepSize' id='0' value='%d'", name,
                    stepSize);
    writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='angleValue1' id='0' value='%.2f'", name,
                    static_cast<double>(angleValue1));
    writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='angleValueN' id='0' value='%.2f'", name,
                    static_cast<double>(angleValueN));
}

void PX_View_KnobInt::setProperty(const char* propertyName, int32_t id, const char* value) {
    // The base sees every property first; the switch's own names are handled after it.
    PX_ViewControl::setProperty(propertyName, id, value);
    if (!propertyName || !value) return;
    // Both integer properties share one parse; a text that is no number is logged and changes
    // neither.
    if (is(propertyName, "constSteps") || is(propertyName, "stepSize")) {
        int read = 0;
        if (std::sscanf(value, "%d", &read) != 1) {
            PX_STD::print("%s: %s '%s' is no number, ignored", name, propertyName, value);
            return;
        }
        if (is(propertyName, "constSteps"))
            constSteps = read;
        else
            stepSize = read;
    } else if (is(propertyName, "angleValue1")) {
        PX_View_Knob::readNumber(this, propertyName, value, &angleValue1);
    } else if (is(propertyName, "angleValueN")) {
        PX_View_Knob::readNumber(this, propertyName, value, &angleValueN);
    }
    // A step of no pixels would divide the drag by zero.
    if (stepSize < 1) {
        PX_STD::print("%s: stepSize %d held at 1", name, stepSize);
        stepSize = 1;
    }
}

int32_t PX_View_KnobInt::getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) {
    using D = PX_PropertyDescriptor;
    // The base's descriptors come first, and each table entry is appended after them, append
    // returning the new count.
    int32_t n = PX_ViewControl::getPropertyDescriptors(list, room);
    const D table[] = {
        PX_View_Knob::describe(D::kInteger, "foreGroundBlend", kBlendModeNames, &foreGroundBlend, 0, 10, 0,
                               1),
        PX_View_Knob::describe(D::kInteger, "pointerBlend", kBlendModeNames, &pointerBlend, 0, 10, 0, 0.01f),
        PX_View_Knob::describe(D::kInteger, "constSteps", nullptr, &constSteps, 0, 1, 1, 1),
        // The descriptor's default is 20 while a new switch starts at 40, so 40 is written.
        PX_View_Knob::describe(D::kInteger, "stepSize", nullptr, &stepSize, 1, 400, 20, 1),
        PX_View_Knob::describe(D::kFloat, "angleValue1", nullptr, &angleValue1, 0, 100, 0, 0.5f),
        PX_View_Knob::describe(D::kFloat, "angleValueN", nullptr, &angleValueN, 0, 100, 100, 0.5f),
    };
    for (const D& d : table) n = D::append(list, n, room, d);
    return n;
}
