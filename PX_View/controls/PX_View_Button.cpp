/*
 * A two-state button. A press sets its "Button Value" port (and "Mirror Value" when that is bound)
 * to onValue or back to minValue, can run a view-manager command, and can show or hide an attached
 * client pane or act for a master button. Connecting a parameter builds a table of value texts,
 * which nameStates and showValueStatus use to label the on and off faces and the status line.
 * Push-only buttons release through a countdown that mouseDown, mouseUp and timer share. The
 * client pane and the master are raw references: livePane and liveMaster recheck them,
 * kControlGoing clears them, and skin PROPERTY lines store them by name.
 */
#include "PX_View/controls/PX_View_Button.h"

#include "PX_Files/PX_FileService.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ValueToStringObject.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/core/PX_View_Pane.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Both ports take integers. Port 0 is the button's value; port 1 is a mirror that gets the same
// value on a press.
constexpr int32_t kIntegerKinds[] = {k_integer};
constexpr PX_PortDefinition kButtonPorts[] = {{0, "Button Value", 1, kIntegerKinds},
                                              {1, "Mirror Value", 1, kIntegerKinds}};
constexpr char kButtonColours[][32] = {"Background", "Border", "Text", "BackgroundHilite", "TextHilite"};
constexpr char kButtonGraphics[][32] = {"ButtonBackground", "ButtonForeGround", "ButtonONGraphic",
                                        "ButtonOFFGraphic"};
// These are indices into colours[] and graphics[], in the order of the name arrays above.
enum ColourSlot : int32_t { kBackground = 0, kBorder = 1, kText = 2, kBackgroundHilite = 3, kTextHilite = 4 };
enum GraphicSlot : int32_t { kButtonBackground = 0, kForeGround = 1, kOnGraphic = 2, kOffGraphic = 3 };
constexpr int kPropertyLine = 512;

bool is(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

constexpr int32_t menuValue(int32_t index, int32_t command) {
    // Puts an item index in the high 16 bits and a command in the low 16 bits; performMenuCommand
    // splits them again with & 0xFFFF and >> 16. Index 2 with command 7 gives 131079.
    return index * 65536 + command;
}

// A value as a whole number: truncated, held to the int32 range, 0 for what is not a number.
int32_t wholeNumber(float v) {
    if (!std::isfinite(v)) return 0;
    // Rounds toward zero: -1.7 gives -1 and 3e9 gives 2147483647. Clamping as a double keeps the
    // cast in range.
    return static_cast<int32_t>(std::clamp(static_cast<double>(v), -2147483648.0, 2147483647.0));
}

bool isDisposed(const PX_ViewControl* control) {
    return (control->getFlags() & PX_ControlFlag::kDisposed) != 0;
}

} // namespace

PX_View_Button::PX_View_Button(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "Button %d", serialNumber);
    init(0, 2, kButtonPorts, 0, nullptr, 5, kButtonColours, 4, kButtonGraphics, false);
    visible = true;
}

PX_ViewControl* PX_View_Button::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_Button(viewManager, rect);
}

const PX_ControlPrototype* PX_View_Button::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("Button On-Off");
}

void PX_View_Button::setAction(uint32_t code, const char* text) {
    // An action button shows the same caption in both states and behaves as a push button.
    PX_STD::StrncpyWhole(onText, text ? text : "", kTextSize);
    PX_STD::StrncpyWhole(offText, text ? text : "", kTextSize);
    pushOnly = 1;
    actionID = code;
}

//--- references ------------------------------------------------------------------------------------

PX_ViewControl* PX_View_Button::livePane() {
    // A disposed pane is forgotten here, so no later call uses it.
    if (clientPane && isDisposed(clientPane)) clientPane = nullptr;
    return clientPane;
}

PX_View_Button* PX_View_Button::liveMaster() {
    if (master && isDisposed(master)) master = nullptr;
    return master;
}

void PX_View_Button::attachClientPane(PX_ViewControl* pane) {
    clientPane = pane;
    if (pane) {
        pane->invalidate();
        // The timer is what notices when the pane has been closed elsewhere and turns the button
        // off.
        setWantsTimer(true);
        clientPaneShown = true;
    }
    invalidate();
}

void PX_View_Button::updateClientPane() {
    PX_ViewControl* pane = livePane();
    if (!pane) return;
    pane->invalidate();
    // Any nonzero value shows the pane. A pane with a nonzero z level is also passed to
    // addOverlay, first with false and then with true.
    if (value != 0.0f) {
        pane->setVisible(true, -1, false);
        if (pane->getZLevel() != 0 && viewMan) {
            viewMan->addOverlay(pane, false, 0);
            viewMan->addOverlay(pane, true, 0);
        }
    } else {
        pane->setVisible(false, -1, false);
    }
}

//--- parameter and value texts ---------------------------------------------------------------------

void PX_View_Button::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    PX_ControlPort* valuePort = getPort(0);
    // Only a port that accepts this parameter takes over its range; the base connect below runs
    // either way.
    if (port && info && portAccepts(port, info)) {
        if (port == valuePort) {
            minValue = info->minValue;
            maxValue = info->maxValue;
            defaultValue = info->defaultValue;
            // Texts are built only when there is no formatter or the "generic" one. A named
            // formatter labels the states itself in nameStates.
            if (!valuePort->formatter || is(valuePort->formatter->getName(), "generic")) {
                valueTexts.clear();
                const double span = static_cast<double>(maxValue) - static_cast<double>(minValue);
                const int32_t count =
                    std::isfinite(span) && span >= 0.0 ? static_cast<int32_t>(std::min(span, 1.0e9)) + 1 : 0;
                if (count > kMaxValueTexts)
                    PX_STD::print("%s: %d value texts of %s, %d kept", name, count, info->longName,
                                  kMaxValueTexts);
                const int32_t kept = std::min(count, kMaxValueTexts);
                // The texts share one flat buffer of fixed kValueTextSize slots. It is
                // zero-filled, so a slot the provider leaves unwritten reads as empty.
                valueTexts.assign(static_cast<std::size_t>(kept) * kValueTextSize, 0);
                PX_View_Interface* provider = getProvider();
                for (int32_t i = 0; provider && i < kept; ++i) {
                    const float v = minValue + static_cast<float>(i);
                    provider->getParameterText(info->ParamID, &v,
                                               &valueTexts[static_cast<std::size_t>(i) * kValueTextSize],
                                               kValueTextSize);
                }
            }
        } else if (port == getPort(1) && valuePort && valuePort->formatter) {
            // The mirror port shares the value port's formatter.
            port->formatter = valuePort->formatter;
        }
    }
    PX_ViewControl::connectParameterPort(port, info);
    // nameStates runs after the range and texts above are set, because it reads them.
    if (port && port == valuePort) nameStates();
}

void PX_View_Button::nameStates() {
    const PX_ControlPort& port = ports[0];
    // A button with an action keeps its captions, and an unbound port has nothing to name them
    // after.
    if (!port.parameter || actionID != 0) return;
    char texts[2][kValueTextSize] = {};
    // The off face is named after minValue and the on face after onValue.
    const float values[2] = {minValue, onValue};
    if (auto* named = dynamic_cast<PX_BtnValueToStringObject*>(port.formatter)) {
        for (int i = 0; i < 2; ++i)
            named->format(viewMan, port.parameter, &values[i], texts[i], kValueTextSize);
    } else if (!valueTexts.empty()) {
        for (int i = 0; i < 2; ++i) {
            valueText(values[i], texts[i], kValueTextSize);
            char number[kValueTextSize];
            // A text equal to its own number, such as "0" or "1", names nothing, so the existing
            // captions stay.
            std::snprintf(number, sizeof number, "%d", wholeNumber(values[i]));
            // A list that only counts names nothing.
            if (!texts[i][0] || is(texts[i], number)) return;
        }
    } else {
        return;
    }
    // Both names are needed; if either is empty, both captions stay as they were.
    if (!texts[0][0] || !texts[1][0]) return;
    PX_STD::StrncpyWhole(offText, texts[0], kTextSize);
    PX_STD::StrncpyWhole(onText, texts[1], kTextSize);
    invalidate();
}

void PX_View_Button::valueText(float forValue, char* out, int32_t capacity) const {
    if (!out || capacity < 1) return;
    const PX_ControlPort& port = ports[0];
    const float base = port.parameter ? port.parameter->minValue : minValue;
    // The index counts from the parameter's minimum when one is bound: a minimum of -1 and a value
    // of 1 give index 2.
    const int32_t index = wholeNumber(forValue - base);
    // A value out of range, or not a number, is written as a whole number instead.
    if (std::isfinite(forValue) && index >= 0 && index < getNumValueTexts())
        PX_STD::StrncpyWhole(out, &valueTexts[static_cast<std::size_t>(index) * kValueTextSize], capacity);
    else
        std::snprintf(out, static_cast<std::size_t>(capacity), "%d", wholeNumber(forValue));
}

void PX_View_Button::showValueStatus() {
    const PX_ControlPort& port = ports[0];
    // A switch between two named states reports the name its face shows.
    const bool twoStates = actionID == 0 && maxValue - minValue == 1.0f && (isOn() || value == minValue);
    if (port.formatter && valueTexts.empty() && !twoStates) {
        PX_STD::print("still nothing here! %s", name);
        return;
    }
    if (!port.parameter || !viewMan) return;
    PX_StatusRecord* record = viewMan->getStatusRecord(0);
    if (!record) return;
    PX_View_Interface* provider = getProvider();
    // Status record 0 gets the parameter's group, its long name and the text for the current
    // state, and is then shown.
    record->owner = provider ? provider->getParameterGroup(port.parameter->moduleID) : nullptr;
    PX_STD::StrncpyWhole(record->title, port.parameter->longName, PX_StatusRecord::kTextSize);
    record->detail[0] = 0;
    if (twoStates)
        PX_STD::StrncpyWhole(record->detail, isOn() ? onText : offText, PX_StatusRecord::kTextSize);
    else if (!valueTexts.empty())
        valueText(value, record->detail, PX_StatusRecord::kTextSize);
    viewMan->showStatusRecord(0, true);
}

//--- values and messages ---------------------------------------------------------------------------

void PX_View_Button::setParameterValue(int32_t port, const float* newValue) {
    // Only port 0 drives the button.
    if (port != 0 || !newValue) return;
    value = *newValue;
    PX_ViewControl::setParameterValue(port, newValue);
    // A master sends its value as a whole number to the view controls; its slaves pick it up in
    // receive.
    if (isMaster) broadcast(kTypeViewControl, PX_ViewMsg::kMasterButton, wholeNumber(value), nullptr);
    updateClientPane();
}

void PX_View_Button::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    PX_ViewControl::receive(sender, message, argument, pointer);
    switch (message) {
    case PX_ViewMsg::kMasterButton:
        // Only the button's own live master is followed. The value is stored for drawing and is
        // not sent to a port.
        if (sender && sender == liveMaster()) {
            value = static_cast<float>(argument);
            invalidate();
        }
        break;
    case PX_ViewMsg::kViewInitialized:
        // Once the view exists, the pane's visibility is brought in line with the bound value.
        if (ports[0].parameter) updateClientPane();
        break;
    case PX_ViewMsg::kControlGoing:
        // References to a removed control are dropped. clearing clientPaneShown as well stops
        // timer from resetting the value.
        if (sender && sender == clientPane) {
            clientPane = nullptr;
            clientPaneShown = false;
        }
        if (sender && sender == master) master = nullptr;
        break;
    default:
        break;
    }
}

//--- mouse and timer -------------------------------------------------------------------------------

bool PX_View_Button::mouseDown(PX_Point point, int32_t modifiers) {
    // A right click opens the context menu only when a parameter is bound; otherwise it presses
    // the button like any other click.
    if ((modifiers & PX_Modifier::kRightButton) != 0 && ports[0].parameter) {
        buildContextMenu(point);
        return false;
    }
    if (!std::isfinite(onValue)) {
        PX_STD::print("%s: onValue is not a number, the button does nothing", name);
        return false;
    }
    if (isMaster) broadcast(kTypeViewControl, PX_ViewMsg::kMasterButton, wholeNumber(onValue), nullptr);
    // A slave acts for its master: the master's slaves are told, the master's value becomes
    // onValue, and the slave itself only repaints.
    if (PX_View_Button* owner = liveMaster()) {
        owner->broadcast(kTypeViewControl, PX_ViewMsg::kMasterButton, wholeNumber(onValue), nullptr);
        const float wanted = onValue;
        owner->changeValue(0, &wanted);
        owner->showValueStatus();
        invalidate();
        return false;
    }
    // The button toggles. With onValue 1, a button at 1 goes to minValue, and any other value goes
    // to 1. The mirror port is set before the value port.
    const float next = value != onValue ? onValue : minValue;
    if (PX_ControlPort* mirror = getPort(1); mirror && mirror->parameter) changeValue(1, &next);
    changeValue(0, &next);
    showValueStatus();
    if (PX_ViewControl* pane = livePane()) {
        // With a pane attached, the value is read back from the pane's visibility, and the pane is
        // then updated from it.
        value = pane->isVisible(false) ? 1.0f : 0.0f;
        updateClientPane();
    }
    if (actionID != 0 && viewMan) {
        // The website action shows a one-item menu; showMenu's result becomes mouseDown's.
        if (actionID == PX_ViewCmd::kWebsite) return openLinkMenu(point);
        if (actionID == PX_ViewCmd::kLink) {
            viewMan->runCommand(actionID, onText);
            return false;
        }
        viewMan->runCommand(actionID, nullptr);
    }
    // A latching button needs the timer only to watch its pane.
    if (!pushOnly) {
        if (clientPane) setWantsTimer(true);
        return false;
    }
    PX_STD::print("PX_View_Button::mouseDown PushOnly");
    // A push shows as pressed for at least kPushTicks timer ticks; see mouseUp.
    pushCountdown = kPushTicks;
    setWantsTimer(true);
    return true;
}

bool PX_View_Button::openLinkMenu(PX_Point point) {
    if (!viewMan) return false;
    viewMan->beginMenu(this, point, 0);
    // performMenuCommand handles this item when it arrives with owner 0.
    viewMan->addMenuItem(0, menuValue(kHomePageItem, kOwnCommand), "Home page", 0, 0, nullptr);
    return viewMan->showMenu(0);
}

void PX_View_Button::mouseUp(PX_Point) {
    if (!pushOnly) return;
    // If the countdown has already run out, the button releases at once. Otherwise the sign flips
    // and timer counts back up to 0 before releasing. For example, a release with 3 ticks left
    // becomes -3 and the button releases 3 ticks later, so a quick click still shows for the full
    // hold.
    if (pushCountdown <= 0) {
        const float off = minValue;
        changeValue(0, &off);
    } else {
        pushCountdown = -pushCountdown;
    }
}

void PX_View_Button::mouseDoubleClick(PX_Point point, int32_t modifiers) {
    mouseDown(point, modifiers);
    // A double click counts as a press; a push button also gets its release at once, still through
    // the countdown.
    if (pushOnly) mouseUp(point);
}

void PX_View_Button::timer() {
    // The countdown is positive while the mouse is down and negative after a quick release;
    // reaching 0 from below releases the button.
    if (pushCountdown > 0) {
        --pushCountdown;
    } else if (pushCountdown < 0) {
        if (++pushCountdown == 0) {
            const float off = minValue;
            changeValue(0, &off);
        }
    }
    // The button turns off once the pane it showed is hidden or gone.
    if (clientPaneShown) {
        PX_ViewControl* pane = livePane();
        if (!pane || !pane->isVisible(false)) {
            PX_STD::print("resetting button state because client pane is null / not visible");
            value = 0.0f;
            invalidate();
            clientPaneShown = false;
        }
    }
}

//--- drawing ---------------------------------------------------------------------------------------

void PX_View_Button::draw(PX_Context* context) {
    if (!context) return;
    // The pane's visibility decides the drawn state, or failing that the master's value.
    if (PX_ViewControl* pane = livePane()) {
        const bool shown = pane->isVisible(false);
        value = shown ? 1.0f : 0.0f;
        if (shown) clientPaneShown = true;
    } else if (PX_View_Button* owner = liveMaster()) {
        value = owner->value;
    }
    const bool on = isOn();
    const struct {
        int32_t slot;
        float value;
        bool shown;
    } layers[] = {{kButtonBackground, 1.0f, true},
                  {kForeGround, on ? 1.0f : 0.0f, true},
                  {kOnGraphic, 1.0f, on},
                  {kOffGraphic, 1.0f, !on}};
    // Layers are drawn in order, each over the last: the background, the foreground at value 1 or
    // 0, then either the on graphic or the off graphic.
    for (const auto& layer : layers)
        if (layer.shown && graphics[layer.slot])
            graphics[layer.slot]->draw(context, bounds, layer.value, 0.0f, 1.0f, nullptr, nullptr);
    // The highlight only stands in for a background that is set.
    PX_Colour* fill = colours[kBackground] && on && colours[kBackgroundHilite] ? colours[kBackgroundHilite]
                                                                               : colours[kBackground];
    drawFace(context, fill, colours[kBorder]);
    if (colours[kText]) {
        context->setFontSize(fontSize);
        context->setPaintColour(on && colours[kTextHilite] ? colours[kTextHilite] : colours[kText]);
        PX_Rect area = bounds;
        area.y += textOffsetY;
        // The caption follows the state; vertical alignment 1 is passed as true.
        context->drawText(on ? onText : offText, area, textAlignH, textAlignV == 1);
    }
}

//--- design mode -----------------------------------------------------------------------------------

void PX_View_Button::buildEditMenu(PX_Point point) {
    if (!viewMan) return;
    // The menu is owned by kDesignOwner, which performMenuCommand requires before acting on these
    // items.
    viewMan->beginMenu(this, point, PX_MenuFlag::kDesignOwner);
    viewMan->addMenuItem(0, 0, name, 0, 0, nullptr);
    PX_ViewControl::buildEditMenu(point, false);
    constexpr uint32_t kItem = PX_MenuFlag::kCheckable;
    auto mark = [](bool on) { return on ? kItem | PX_MenuFlag::kChecked : kItem; };
    auto separator = [this] { viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr); };
    separator();
    viewMan->addMenuItem(0, menuValue(kPushOnlyItem, kOwnCommand), "Push Only", 0, mark(pushOnly != 0),
                         nullptr);
    separator();
    const int32_t panes = viewMan->addSubMenu(0, "Attach Pane", 0);
    // The submenu id and the current pane are broadcast to the view controls with kCollectAttach.
    broadcast(kTypeViewControl, PX_ViewMsg::kCollectAttach, panes, livePane());
    separator();
    // These command items carry kOwnCommand; performMenuCommand treats any index below
    // kPushOnlyItem as a command row.
    viewMan->addCommandMenuItems(0, menuValue(kCommandItem, kOwnCommand));
    separator();
    const int32_t formatters = viewMan->addSubMenu(0, "Value To String", 0);
    PX_View_ControlsRegistrar* registrar = viewMan->getRegistrar();
    PX_ValueToStringObject* first = registrar ? registrar->getFirstValueToStringObject() : nullptr;
    // A port without a formatter gets the registrar's "generic" one, so the list can mark it as
    // current.
    if (!ports[0].formatter && first) ports[0].formatter = first->findByName("generic");
    const char* current = ports[0].formatter ? ports[0].formatter->getName() : "";
    for (PX_Tree* node = first; node; node = node->next)
        if (auto* formatter = dynamic_cast<PX_ValueToStringObject*>(node))
            viewMan->addMenuItem(formatters, menuValue(1, kAttachCommand), formatter->getName(), 0,
                                 mark(is(formatter->getName(), current)), formatter);
    viewMan->showMenu(0);
}

bool PX_View_Button::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    if (chosen <= 0 || !record) return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
    const int32_t command = record->value & 0xFFFF;
    const int32_t index = record->value >> 16;
    // The link menu's item arrives with owner 0, so it is handled before the design-owner check.
    if (owner == 0 && command == kOwnCommand && index == kHomePageItem) {
        if (viewMan) viewMan->runCommand(PX_ViewCmd::kLink, PX_ViewMan::kMakerHomePage);
        return true;
    }
    if (owner != PX_MenuFlag::kDesignOwner)
        return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
    if (command == kOwnCommand && index == kPushOnlyItem) {
        pushOnly = pushOnly ? 0 : 1;
        return true;
    }
    if (command == kOwnCommand && index < kPushOnlyItem) {
        // The chosen row's code becomes the action; with no row, the action stays unchanged.
        if (const auto* row = static_cast<const PX_ViewMan::CommandRow*>(record->target))
            actionID = row->code;
        return true;
    }
    // For kAttachCommand, index 0 carries a pane and index 1 or more carries a formatter.
    if (command == kAttachCommand && index == 0) {
        clientPane = static_cast<PX_ViewControl*>(record->target);
        invalidate();
        return true;
    }
    if (command == kAttachCommand && index >= 1) {
        ports[0].formatter = static_cast<PX_ValueToStringObject*>(record->target);
        invalidate();
        return true;
    }
    return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}

PX_ViewControl* PX_View_Button::clone(PX_ViewControl* newParent) {
    PX_ViewControl* made = PX_ViewControl::clone(newParent);
    // A copy of a master becomes that master's slave, not a second master.
    if (auto* copy = dynamic_cast<PX_View_Button*>(made); copy && isMaster) {
        copy->isMaster = false;
        copy->master = this;
    }
    return made;
}

//--- skin lines ------------------------------------------------------------------------------------

void PX_View_Button::writeProperties(PX_VirtualFile* writer) {
    PX_ViewControl::writeProperties(writer);
    if (!writer) return;
    // Links are written by name, and setProperty looks them up again with findNamed.
    if (PX_ViewControl* pane = livePane())
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='clientpane' id='1' value='%s'", name,
                        pane->getName());
    if (PX_View_Button* owner = liveMaster())
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='master' id='1' value='%s'", name,
                        owner->getName());
    // The action is written in hexadecimal, which setProperty reads back with %X.
    if (actionID != 0)
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='ActionID' id='1' value='%X'", name,
                        actionID);
    if (pushOnly)
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='PushOnly' id='1' value='Yes'", name);
    // The captions are written only when either differs from the default "Off" and "On".
    if (!(is(offText, "Off") && is(onText, "On"))) {
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='offText' id='0' value='%s'", name,
                        offText);
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='onText' id='0' value='%s'", name,
                        onText);
    }
}

PX_ViewControl* PX_View_Button::findNamed(const char* wanted, const char* what) {
    PX_ViewControl* root = viewMan ? viewMan->getRootControl() : nullptr;
    // The search starts at the root control, so any control in the view can be found by name.
    PX_ViewControl* found = root ? asControl(root->findByName32(wanted)) : nullptr;
    if (!found) PX_STD::print("WOOOPS... %s wants %s %s, but it doesn't exist...\n", name, what, wanted);
    return found;
}

void PX_View_Button::setProperty(const char* propertyName, int32_t id, const char* value) {
    PX_ViewControl::setProperty(propertyName, id, value);
    if (!propertyName || !value) return;
    if (is(propertyName, "clientpane")) {
        clientPane = findNamed(value, "clientpane");
    } else if (is(propertyName, "master")) {
        PX_ViewControl* found = findNamed(value, "master");
        master = dynamic_cast<PX_View_Button*>(found);
        // A name that is not a button, or is this button, leaves no master and prints a message. A
        // name that was not found has already been reported by findNamed.
        if (found && (!master || master == this)) {
            PX_STD::print("%s: master %s is no other button", name, value);
            master = nullptr;
        }
    } else if (is(propertyName, "ActionID")) {
        unsigned int code = 0;
        // A code that does not parse leaves actionID as it was.
        if (std::sscanf(value, "%X", &code) == 1)
            actionID = code;
        else
            PX_STD::print("%s: ActionID '%s' is no hexadecimal code", name, value);
    } else if (is(propertyName, "PushOnly")) {
        // Any value other than "Yes" turns push-only off.
        pushOnly = is(value, "Yes") ? 1 : 0;
    } else if (is(propertyName, "offText") || is(propertyName, "onText")) {
        PX_STD::StrncpyWhole(is(propertyName, "offText") ? offText : onText, value, kTextSize);
        invalidate();
    }
}

int32_t PX_View_Button::getPropertyDescriptors(PX_PropertyDescriptor* descriptors, int32_t room) {
    int32_t n = PX_ViewControl::getPropertyDescriptors(descriptors, room);
    if (!descriptors) return n;
    using D = PX_PropertyDescriptor;
    n = D::append(descriptors, n, room,
                  PX_View_Pane::describe(D::kYesNo, "isMaster", nullptr, &isMaster, 1.0f, 0.0f, 1.0f));
    const PX_View_Button* owner = liveMaster();
    // A slave's onValue takes its master's range, from minValue to maxValue; without a master the
    // range is 0 to 1.
    D on = PX_View_Pane::describe(D::kFloat, "onValue", nullptr, &onValue, owner ? owner->maxValue : 1.0f,
                                  1.0f, 1.0f);
    on.minValue = owner ? owner->minValue : 0.0f;
    return PX_PropertyDescriptor::append(descriptors, n, room, on);
}
