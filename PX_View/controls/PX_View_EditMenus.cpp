/*
 * Binds one small field to one setting of an owner control and shows or edits it, with the mode
 * picking how the setting is read and written. Each bind method starts with beginBinding, which
 * clears every earlier pointer, and then stores the new target and fills display. Mouse, wheel and
 * menu input change value, and applyValue clamps it, writes it to the target and tells the owner.
 * timer polls the target and the cached slot object so the field follows changes made elsewhere,
 * and draw renders the value in a way that depends on the mode. Menu item values pack an index and
 * a command, which performMenuCommand unpacks again.
 */
#include "PX_View/controls/PX_View_EditMenus.h"

#include "PX_Files/PX_FileService.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Names of the four colour slots, in the same order as the ColourSlot enum: background, border,
// text and highlight.
constexpr char kFieldColours[][32] = {"Background", "Border", "Text", "HiLite"};
// Paint colour used for the text when the kTextColour slot holds no colour.
constexpr uint32_t kOpaqueBlack = 0x000000FFu;
// Longest PROPERTY line that writeProperties will emit.
constexpr int kPropertyLine = 512;
// Shown in display when a slot, port or text binding has nothing to show.
constexpr const char* kMissing = " . ";
// The colour of a component's bar: red, green, blue, alpha, location.
constexpr const char* kComponentColours[PX_View_EditMenus::kNumComponents] = {
    "trans red", "trans green", "trans blue", "trans black", "trans white"};
// Dragging: one step per five pixels.
constexpr float kDragStepsPerPixel = 0.2f;
// A float descriptor with a step below this shows four decimals, else two.
constexpr float kFineStep = 0.01f;

// String equality that is false when either side is null.
bool is(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

// Packs the command into the low 16 bits and the index above them. For example, index 3 with
// command 23 gives 196631, and performMenuCommand gets back 23 with value & 0xFFFF and 3 with
// value >> 16. The command must therefore stay below 65536.
constexpr int32_t menuValue(int32_t index, int32_t command) {
    return index * 65536 + command;
}

// Every menu item built here can be checked, but it is ticked only when on is true.
uint32_t checkFlags(bool on) {
    return PX_MenuFlag::kCheckable | (on ? PX_MenuFlag::kChecked : 0u);
}

// The names of a list that ends with an empty name, at most limit.
int32_t countNames(const char (*names)[32], int32_t limit) {
    // Counting stops at the first empty name or at limit, and a null list counts 0. For example,
    // {"off","on",""} with limit 10 gives 2.
    int32_t n = 0;
    while (names && n < limit && names[n][0] != '\0') ++n;
    return n;
}

} // namespace

// The four colour slots come from kFieldColours, and creator lets the registry build more fields
// of this kind.
PX_View_EditMenus::PX_View_EditMenus(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "EditMenu %d", serialNumber);
    init(0, 0, nullptr, 0, nullptr, 4, kFieldColours, 0, nullptr, true);
    visible = true;
}

PX_ViewControl* PX_View_EditMenus::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_EditMenus(viewManager, rect);
}

const PX_ControlPrototype* PX_View_EditMenus::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("EditMenus");
}

//--- binding ---------------------------------------------------------------------------------------

void PX_View_EditMenus::unbind() {
    // Clears every pointer into the owner so that timer and draw never read through a stale one.
    // The mode, minimum, maximum, value and index are kept.
    owner = nullptr;
    cachedObject = nullptr;
    text = nullptr;
    intTarget = nullptr;
    componentTarget = nullptr;
    names = nullptr;
    nameCount = 0;
    descriptor = PX_PropertyDescriptor{};
    display[0] = '\0';
}

// Every bind method goes through here, so a new binding never keeps a target left over from the
// last one.
void PX_View_EditMenus::beginBinding(PX_ViewControl* newOwner, int32_t newMode) {
    unbind();
    owner = newOwner;
    mode = newMode;
}

void PX_View_EditMenus::labelSlot(const char* slotName, const char* withoutOwner) {
    if (!owner)
        setAttachedLabelText(withoutOwner);
    else
        setAttachedLabelText(slotName && slotName[0] ? slotName : "n/a");
}

// With no descriptor the field stays in descriptor mode with an empty descriptor, so draw shows
// nothing.
void PX_View_EditMenus::bindDescriptor(PX_ViewControl* newOwner, const PX_PropertyDescriptor* given) {
    if (!given) {
        beginBinding(newOwner, kDescriptorMode);
        invalidate();
        return;
    }
    // The descriptor is copied before binding because beginBinding, called inside bindNumber and
    // bindText, resets the descriptor member.
    const PX_PropertyDescriptor copy = *given;
    // bindNumber sets nameCount to the whole range, which is then cut back to the names that come
    // before the empty terminator. For example, a range of 0..9 with {"off","on",""} ends with
    // nameCount 2, so a value of 5 is drawn as "5".
    if (copy.type == PX_PropertyDescriptor::kInteger) {
        bindNumber(newOwner, copy.name, static_cast<int32_t*>(copy.member), copy.valueNames,
                   static_cast<int32_t>(copy.minValue), static_cast<int32_t>(copy.maxValue));
        // Value names end with an empty name: beyond it a value shows as a number.
        if (names) nameCount = std::min(nameCount, countNames(names, nameCount));
        // Stored only after bindNumber returns, because its beginBinding cleared the descriptor.
        descriptor = copy;
        return;
    }
    if (copy.type == PX_PropertyDescriptor::kText) {
        bindText(newOwner, static_cast<char*>(copy.member), static_cast<int32_t>(copy.maxValue), copy.name);
        descriptor = copy;
        return;
    }
    // Float, yes/no and any other descriptor type stay in mode 8, and the member is read through
    // the descriptor each time it is used.
    beginBinding(newOwner, kDescriptorMode);
    descriptor = copy;
    names = copy.valueNames;
    nameCount = countNames(names, maximum - minimum + 1);
    setAttachedLabelText(copy.name);
    invalidate();
}

// nameCount covers the whole range when names are given, and is 0 when the range is empty or there
// are no names. The starting value is read from the target.
void PX_View_EditMenus::bindNumber(PX_ViewControl* newOwner, const char* label, int32_t* target,
                                   const char (*valueNames)[32], int32_t newMinimum, int32_t newMaximum) {
    beginBinding(newOwner, kNumberMode);
    intTarget = target;
    names = valueNames;
    minimum = newMinimum;
    maximum = newMaximum;
    nameCount = valueNames && newMaximum >= newMinimum ? newMaximum - newMinimum + 1 : 0;
    if (intTarget) value = *intTarget;
    if (label) setAttachedLabelText(label);
    invalidate();
}

// cachedObject records which colour sits in the slot now, so timer can notice when the owner puts
// a different one there.
void PX_View_EditMenus::bindColourSlot(PX_ViewControl* newOwner, int32_t slot) {
    beginBinding(newOwner, kColourSlotMode);
    index = slot;
    labelSlot(owner ? owner->getColourName(slot) : nullptr, "no colour object");
    updateDisplay();
    cachedObject = boundObject();
    invalidate();
}

// An out-of-range component leaves the field with no owner, so applyValue tells no one and writes
// nothing.
void PX_View_EditMenus::bindColourComponent(PX_ViewControl* newOwner, PX_Colour* colour, int32_t component) {
    if (component < 0 || component >= kNumComponents) {
        PX_STD::print("%s: no colour component %d", name, component);
        beginBinding(nullptr, kColourComponentMode);
        invalidate();
        return;
    }
    beginBinding(newOwner, kColourComponentMode);
    index = component;
    minimum = 0;
    maximum = kComponentMaximum;
    if (colour) {
        float* components[kNumComponents] = {&colour->red, &colour->green, &colour->blue, &colour->alpha,
                                             &colour->location};
        componentTarget = components[component];
        cachedObject = colour;
        // Rounds to the nearest step: a component of 0.5 gives 0.5*255+0.5 = 128.
        value = static_cast<int32_t>(*componentTarget * 255.0f + 0.5f);
    }
    // The bar is drawn in the view manager's colour named for the component, since draw paints the
    // bar with the text colour.
    if (viewMan) setColour(viewMan->findColour(kComponentColours[component]), kTextColour);
    invalidate();
}

void PX_View_EditMenus::bindGraphicSlot(PX_ViewControl* newOwner, int32_t slot) {
    beginBinding(newOwner, kGraphicSlotMode);
    index = slot;
    labelSlot(owner ? owner->getGraphicName(slot) : nullptr, "no graphic object");
    updateDisplay();
    cachedObject = boundObject();
    invalidate();
}

// The cached object is the port's parameter, so timer refreshes the field when the port gets bound
// to another parameter.
void PX_View_EditMenus::bindParameterPort(PX_ViewControl* newOwner, int32_t port) {
    beginBinding(newOwner, kParameterPortMode);
    index = port;
    const PX_PortDefinition* definition = owner ? owner->getPortDefinition(port) : nullptr;
    labelSlot(definition ? definition->name : nullptr, "no parameters");
    updateDisplay();
    cachedObject = boundObject();
    invalidate();
}

// No display is filled here, because draw reads the layer name from the owner each time.
void PX_View_EditMenus::bindLayer(PX_ViewControl* newOwner, int32_t layer) {
    beginBinding(newOwner, kLayerMode);
    index = layer;
    invalidate();
}

// length is the buffer size later handed to the text entry in mouseDoubleClick.
void PX_View_EditMenus::bindText(PX_ViewControl* newOwner, char* newText, int32_t length, const char* label) {
    beginBinding(newOwner, kTextMode);
    text = newText;
    textLength = length;
    if (label) setAttachedLabelText(label);
    updateDisplay();
    invalidate();
}

//--- the shown value -------------------------------------------------------------------------------

const void* PX_View_EditMenus::boundObject() const {
    // Only the slot and port modes have an object; in every other mode this is null, so
    // cachedObject stays null there.
    if (!owner) return nullptr;
    switch (mode) {
    case kColourSlotMode:
        return owner->getColour(index);
    case kGraphicSlotMode:
        return owner->getGraphic(index);
    case kParameterPortMode: {
        PX_ControlPort* port = owner->getPort(index);
        return port ? port->parameter : nullptr;
    }
    default:
        return nullptr;
    }
}

// Picks the text by mode. Modes not listed return early and leave display as unbind left it, which
// is empty.
void PX_View_EditMenus::updateDisplay() {
    const char* shown = nullptr;
    // Twice the display size because it holds the module name and the parameter name together; the
    // copy below cuts it to 63 characters.
    char portText[2 * kDisplaySize];
    switch (mode) {
    case kColourSlotMode:
    case kGraphicSlotMode:
        if (const auto* object = static_cast<const PX_GuiObject*>(
                mode == kColourSlotMode
                    ? static_cast<const PX_GuiObject*>(owner ? owner->getColour(index) : nullptr)
                    : static_cast<const PX_GuiObject*>(owner ? owner->getGraphic(index) : nullptr)))
            shown = object->getName();
        break;
    case kParameterPortMode:
        if (const auto* info = static_cast<const ParameterInfo*>(boundObject())) {
            PX_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
            const PX_ModuleNameRow* module = provider ? provider->getParameterGroup(info->moduleID) : nullptr;
            // With no module row the text starts with an empty module name, such as ": Cutoff".
            std::snprintf(portText, sizeof portText, "%s: %s", module ? module->longName : "",
                          info->longName);
            shown = portText;
        }
        break;
    case kTextMode:
        shown = text;
        break;
    default:
        return;
    }
    if (!shown) {
        PX_STD::StrncpyWhole(display, kMissing, sizeof display);
        return;
    }
    // A bound text may fill its buffer without a terminator: copy at most 63 characters of it.
    std::size_t n = 0;
    while (n < sizeof display - 1 && shown[n] != '\0') ++n;
    std::memcpy(display, shown, n);
    display[n] = '\0';
}

// The index is taken relative to minimum. For example, with minimum 2 a value of 4 reads names[2],
// but only when nameCount is above 2.
const char* PX_View_EditMenus::valueName(int32_t v) const {
    if (!names) return nullptr;
    const int32_t i = v - minimum;
    if (i < 0 || i >= nameCount || i > maximum - minimum) return nullptr;
    return names[i];
}

bool PX_View_EditMenus::isFloatDescriptor() const {
    return mode == kDescriptorMode && descriptor.member && descriptor.type == PX_PropertyDescriptor::kFloat;
}

bool PX_View_EditMenus::isYesNoDescriptor() const {
    return mode == kDescriptorMode && descriptor.member && descriptor.type == PX_PropertyDescriptor::kYesNo;
}

//--- value flow ------------------------------------------------------------------------------------

void PX_View_EditMenus::applyValue() {
    // Each mode clamps the value first and writes only a value that changed. For example, in a
    // 0..16 range a value of 20 is stored as 16.
    switch (mode) {
    case kNumberMode:
        value = std::clamp(value, minimum, maximum);
        if (intTarget && *intTarget != value) {
            *intTarget = value;
            invalidate();
        }
        if (owner) owner->invalidate();
        break;
    case kColourComponentMode: {
        value = std::clamp(value, 0, kComponentMaximum);
        // Inverse of the binding's scaling: 128 is stored as 128/255, about 0.502.
        const float component = static_cast<float>(value) / 255.0f;
        if (componentTarget && *componentTarget != component) {
            *componentTarget = component;
            invalidate();
        }
        // A colour view re-applies its edited colour on a wheel call of 0.
        if (owner) owner->mouseWheel(0.0f, 0);
        break;
    }
    case kDescriptorMode:
        if (owner) owner->invalidate();
        break;
    default:
        break;
    }
    // The owner hears about it in every mode, even when nothing was written.
    if (owner) owner->receive(this, PX_ViewMsg::kInspectorField, 0, nullptr);
    invalidate();
}

void PX_View_EditMenus::refresh() {
    updateDisplay();
    cachedObject = boundObject();
    invalidate();
}

// Polling happens only while the field is visible. Number mode copies a target changed elsewhere
// back into value.
void PX_View_EditMenus::timer() {
    if (!isVisible(false)) return;
    switch (mode) {
    case kNumberMode:
        if (intTarget && *intTarget != value) {
            value = *intTarget;
            invalidate();
        }
        break;
    case kColourSlotMode:
    case kGraphicSlotMode:
    case kParameterPortMode:
        if (boundObject() != cachedObject) refresh();
        break;
    case kTextMode:
        // Only the first 63 characters are compared, because display never holds more.
        if (text && std::strncmp(text, display, sizeof display - 1) != 0) {
            updateDisplay();
            invalidate();
        }
        break;
    case kColourComponentMode:
        if (componentTarget) {
            // Uses the same rounding as the binding, so a value written by applyValue reads back
            // unchanged: 128/255*255+0.5 truncates to 128 again.
            const int32_t now = static_cast<int32_t>(*componentTarget * 255.0f + 0.5f);
            if (now != value) {
                value = now;
                invalidate();
            }
        }
        break;
    default:
        break;
    }
}

void PX_View_EditMenus::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    // The going message counts only when it comes from the owner. The base class still receives
    // every message afterwards.
    if (message == PX_ViewMsg::kControlGoing && sender && sender == owner) {
        // A text entry still writing into the owner's buffer ends first.
        if (viewMan && viewMan->getTextEntryControl() == this) viewMan->abortTextInput();
        unbind();
        invalidate();
    } else if (message == PX_ViewMsg::kTextEntryDone) {
        if ((flags & PX_ControlFlag::kEditMode) == 0) updateDisplay();
        invalidate();
    }
    PX_ViewControl::receive(sender, message, argument, pointer);
}

//--- mouse -----------------------------------------------------------------------------------------

int32_t PX_View_EditMenus::addValueMenuItems(int32_t menu) {
    // Stops at the first value that has no name. Each item packs v-minimum with kValueCommand, so
    // performMenuCommand gets v back as minimum plus the index. viewMan must be set, which
    // mouseDown checks before calling.
    int32_t marked = 0;
    for (int32_t v = minimum; v <= maximum; ++v) {
        const char* itemName = valueName(v);
        if (!itemName) break;
        const int32_t item = viewMan->addMenuItem(menu, menuValue(v - minimum, kValueCommand), itemName, 0,
                                                  checkFlags(v == value), nullptr);
        if (v == value) marked = item;
    }
    return marked;
}

// Builds a "none" item and two empty submenus. request passes the item value and both submenu
// handles to every colour reached by the broadcast.
void PX_View_EditMenus::ownerColourMenu(PX_Point point) {
    const int32_t item = menuValue(index, kSetColour);
    viewMan->beginMenu(owner, point, PX_MenuFlag::kDesignOwner);
    viewMan->addMenuItem(0, item, "none", 0, 0, nullptr);
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    const int32_t standard = viewMan->addSubMenu(0, "standard", 0);
    const int32_t defaults = viewMan->addSubMenu(0, "default", 0);
    // Every colour answers the owner with message 44; the owner adds it to the menu.
    int32_t request[] = {0, item, standard, defaults};
    owner->broadcast(PX_Object::kTypeColour, PX_ViewMsg::kCollect, PX_ViewMsg::kCollectColours, request);
    viewMan->showMenu(0);
}

void PX_View_EditMenus::ownerGraphicMenu(PX_Point point) {
    const int32_t item = menuValue(index, kSetGraphic);
    viewMan->beginMenu(owner, point, PX_MenuFlag::kDesignOwner);
    viewMan->addMenuItem(0, item, "none", 0, 0, nullptr);
    viewMan->addGraphicsMenu(0, item);
    viewMan->showMenu(0);
}

// A selected module outside the provider's range falls back to module 0. The menu lists only that
// module's parameters that the port accepts, and the items differ only in the ParameterInfo passed
// with each one.
void PX_View_EditMenus::ownerParameterMenu(PX_Point point) {
    PX_View_Interface* provider = viewMan->getViewInterface();
    const int32_t modules = provider ? provider->getNumParameterGroups() : 0;
    int32_t current = getSelectedModuleIndex();
    if (current < 0 || current >= modules) current = 0;
    const auto moduleName = [&](int32_t i) {
        const PX_ModuleNameRow* row = provider ? provider->getParameterGroup(i) : nullptr;
        return row ? row->longName : "";
    };
    viewMan->beginMenu(owner, point, PX_MenuFlag::kDesignOwner);
    std::snprintf(moduleTitle, sizeof moduleTitle, "Module: %s", moduleName(current));
    const int32_t moduleMenu = viewMan->addSubMenu(0, moduleTitle, 0);
    for (int32_t i = 0; i < modules; ++i)
        viewMan->addMenuItem(moduleMenu, menuValue(i, kSelectModule), moduleName(i), 0,
                             checkFlags(i == current), nullptr);
    PX_STD::print("index %d", index);
    PX_ControlPort* port = owner->getPort(index);
    if (!port || !port->definition) {
        PX_STD::print("menu error - ctrl port null");
    } else {
        for (int32_t p = 0; provider && p < provider->getNumParameters(false); ++p) {
            ParameterInfo* info = provider->getParameterInfo(p, false);
            if (!info || info->moduleID != current || !portAccepts(port, info)) continue;
            viewMan->addMenuItem(0, menuValue(index, kBindParameter), info->longName, 0,
                                 checkFlags(port->parameter == info), info);
        }
    }
    viewMan->showMenu(0);
}

// Returns true only when a drag should follow, which is a number or component with no menu to
// show. A 0..1 range simply toggles, for example 1 becomes 0.
bool PX_View_EditMenus::mouseDown(PX_Point point, int32_t) {
    if (!viewMan) return false;
    switch (mode) {
    case kNumberMode:
    case kColourComponentMode:
        if (minimum == 0 && maximum == 1) {
            value = value ? 0 : 1;
            applyValue();
            return false;
        }
        // A named number opens a value menu with the current value's item preselected.
        if (names && mode == kNumberMode) {
            viewMan->beginMenu(this, point, 0);
            const int32_t marked = addValueMenuItems(0);
            viewMan->showMenu(marked);
            return false;
        }
        pressPoint = point;
        // For a component the value jumps to the press position straight away, before any drag.
        if (mode == kColourComponentMode) mouseDrag(point);
        return true;
    case kColourSlotMode:
        if (owner) ownerColourMenu(point);
        refresh();
        return false;
    case kGraphicSlotMode:
        if (owner) ownerGraphicMenu(point);
        refresh();
        return false;
    case kParameterPortMode:
        if (owner) ownerParameterMenu(point);
        refresh();
        return false;
    case kLayerMode:
        if (owner) owner->setLayer(index);
        invalidate();
        return false;
    case kDescriptorMode:
        if (isYesNoDescriptor()) {
            bool* flag = static_cast<bool*>(descriptor.member);
            *flag = !*flag;
            applyValue();
        }
        return false;
    default:
        return false;
    }
}

// Moving to a smaller y raises the number by 0.2 per pixel, truncated. For example, 12 px up gives
// 2 steps. A move under 5 px gives 0 steps and leaves pressPoint where it was, so small moves add
// up.
void PX_View_EditMenus::mouseDrag(PX_Point point) {
    if (mode == kNumberMode) {
        const auto steps = static_cast<int32_t>((pressPoint.y - point.y) * kDragStepsPerPixel);
        if (steps == 0) return;
        pressPoint = point;
        value += steps;
        applyValue();
    } else if (mode == kColourComponentMode) {
        // A field without width gives no value.
        if (!(bounds.w > 0.0f)) return;
        // Maps x across the width. For example, with x 10, width 100 and a press at 60, the value
        // is 50*255/100 = 127. Positions outside the field are clamped by applyValue.
        value = static_cast<int32_t>((point.x - bounds.x) * 255.0f / bounds.w);
        applyValue();
    }
}

// For numbers the wheel amount is truncated, so 0.5 does nothing. A float moves by amount times
// step, and the max() keeps the clamp valid when maxValue is below minValue.
void PX_View_EditMenus::mouseWheel(float amount, int32_t) {
    if (mode == kNumberMode || mode == kColourComponentMode) {
        value += static_cast<int32_t>(amount);
        applyValue();
    } else if (isFloatDescriptor()) {
        float* member = static_cast<float*>(descriptor.member);
        *member = std::clamp(*member + amount * descriptor.step, descriptor.minValue,
                             std::max(descriptor.minValue, descriptor.maxValue));
        applyValue();
    }
}

// Starts text entry on a bound text, or resets a float descriptor to its default value.
void PX_View_EditMenus::mouseDoubleClick(PX_Point, int32_t) {
    if (mode == kTextMode && text && viewMan) {
        viewMan->beginTextInput(this, textLength, text, 0, false);
    } else if (isFloatDescriptor()) {
        *static_cast<float*>(descriptor.member) = descriptor.defaultValue;
        applyValue();
    }
}

//--- menus -----------------------------------------------------------------------------------------

bool PX_View_EditMenus::performMenuCommand(PX_Point point, int32_t menuOwner, int32_t chosen, void* item) {
    // Unpacks a value built by menuValue. A value pick is accepted only from the field's own menu
    // (owner 0) and only in number mode; everything else falls through to the base class.
    const auto* record = static_cast<const PX_MenuItem*>(item);
    if (chosen > 0 && record) {
        const int32_t command = record->value & 0xFFFF;
        const int32_t itemIndex = (record->value >> 16) & 0xFFFF;
        if (menuOwner == 0 && command == kValueCommand) {
            if (mode != kNumberMode) return true;
            value = minimum + itemIndex;
            applyValue();
            if (owner) owner->updateInspector();
            return true;
        }
        // Matches the iterate item added by buildEditMenu.
        if (menuOwner == PX_MenuFlag::kDesignOwner && command == kOwnCommand && itemIndex == kIterateItem) {
            iterate = !iterate;
            invalidate();
            return true;
        }
    }
    return PX_ViewControl::performMenuCommand(point, menuOwner, chosen, item);
}

// The field's name is a title item with value 0, followed by the base items, a separator and the
// iterate toggle.
void PX_View_EditMenus::buildEditMenu(PX_Point point) {
    if (!viewMan) return;
    viewMan->beginMenu(this, point, PX_MenuFlag::kDesignOwner);
    viewMan->addMenuItem(0, 0, name, 0, 0, nullptr);
    PX_ViewControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    viewMan->addMenuItem(0, menuValue(kIterateItem, kOwnCommand), "iterate", 0, checkFlags(iterate), nullptr);
    viewMan->showMenu(0);
}

//--- drawing ---------------------------------------------------------------------------------------

void PX_View_EditMenus::draw(PX_Context* context) {
    if (!context) return;
    context->setFontSize(fontSize);
    if (PX_Colour* background = colours[kBackground]) {
        context->setPaintColour(background);
        context->fillRect(bounds);
    }
    if (PX_Colour* border = colours[kBorder]) {
        context->setPaintColour(border);
        // Drawn half a pixel in from the edge and 1 px smaller, so the one-pixel line stays inside
        // bounds.
        context->drawRect({bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f}, 1.0f);
    }
    if (colours[kTextColour])
        context->setPaintColour(colours[kTextColour]);
    else
        context->setPaintColour(kOpaqueBlack);
    PX_Rect area = bounds;
    area.y += textOffsetY;
    char buffer[kDisplaySize];
    const char* shown = nullptr;
    // A number that has a name is shown by its name; otherwise the switch below decides what to
    // show.
    if (const char* valueText = mode == kNumberMode ? valueName(value) : nullptr) {
        shown = valueText;
    } else {
        switch (mode) {
        case kNumberMode:
            std::snprintf(buffer, sizeof buffer, "%d", value);
            shown = buffer;
            break;
        case kColourSlotMode:
        case kGraphicSlotMode:
        case kParameterPortMode:
        case kTextMode:
            shown = display;
            break;
        case kColourComponentMode: {
            // The bar's share comes from the target clamped to 0..1, or from value/maximum when
            // there is no target. The bar replaces the text, so this case returns.
            const float share = componentTarget ? std::clamp(*componentTarget, 0.0f, 1.0f)
                                : maximum > 0   ? static_cast<float>(value) / static_cast<float>(maximum)
                                                : 0.0f;
            context->fillRect({bounds.x + 1.0f, bounds.y + 1.0f, share * (bounds.w - 2.0f), bounds.h - 2.0f});
            return;
        }
        case kLayerMode: {
            const char* layerName = owner ? owner->getLayerName(index) : nullptr;
            if (!layerName) {
                PX_STD::print("eeek, layername is NULL");
                return;
            }
            // The current layer gets a "* " prefix.
            if (owner->getCurrentLayer() == index)
                std::snprintf(buffer, sizeof buffer, "* %s", layerName);
            else
                std::snprintf(buffer, sizeof buffer, "%s", layerName);
            shown = buffer;
            break;
        }
        case kDescriptorMode:
            if (isYesNoDescriptor()) {
                shown = *static_cast<const bool*>(descriptor.member) ? "YES" : "NO";
            } else if (isFloatDescriptor()) {
                // The step picks the precision: a step of 0.001 is shown with "%.4f", and a step
                // of 0.1 with "%.2f".
                std::snprintf(buffer, sizeof buffer, descriptor.step < kFineStep ? "%.4f" : "%.2f",
                              static_cast<double>(*static_cast<const float*>(descriptor.member)));
                shown = buffer;
            }
            break;
        default:
            break;
        }
    }
    // Centres vertically only when textAlignV is 1.
    if (shown) context->drawText(shown, area, textAlignH, textAlignV == 1);
}

//--- skin lines ------------------------------------------------------------------------------------

void PX_View_EditMenus::copyFontSettings(PX_ViewControl* source) {
    // The settings of this class are copied only when the source is also an EditMenus field.
    PX_ViewControl::copyFontSettings(source);
    const auto* field = dynamic_cast<const PX_View_EditMenus*>(source);
    if (!field) return;
    iterate = field->iterate;
    textAlignH = field->textAlignH;
    textAlignV = field->textAlignV;
    fontSize = field->fontSize;
    textOffsetY = field->textOffsetY;
}

void PX_View_EditMenus::writeProperties(PX_VirtualFile* writer) {
    PX_ViewControl::writeProperties(writer);
    // iterate is written only when it is on.
    if (writer && iterate)
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='iterate' id='1' value='yes'", name);
}

void PX_View_EditMenus::setProperty(const char* propertyName, int32_t id, const char* newValue) {
    PX_ViewControl::setProperty(propertyName, id, newValue);
    // The property turns iterate on just by being present; its value is not read.
    if (is(propertyName, "iterate")) iterate = true;
}
