/*
 * Implements the base control of the view tree. init sizes the colour, graphic, port and listener
 * slots from tables the caller keeps, and fills them with the view manager's defaults. Ports bind
 * to host parameters through the view interface: connectParameterPort checks the type, rebinds,
 * connects and pushes the first value. Values come in through setParameterValue, which converts,
 * stores and broadcasts kPortChanged to listening controls; they go out through changeValue and
 * setParameter to the host and the status line. Edit mode, reassignment and remapping walk the
 * child and sibling chain.
 */
#include "PX_ViewControl.h"

#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/PX_Colour.h"
#include "PX_View/PX_ValueToStringObject.h"
#include "PX_View/PX_ViewGraphic.h"
#include "PX_View/PX_View_ControlsRegistrar.h"
#include "PX_ViewMan.h"
#include "PlexarFrame/PX_AudioObject.h"
#include "PlexarFrame/PX_STD.h"

#include <cmath>
#include <cstring>

namespace {

// Only these kinds get a converted copy kept in the port's value field by setParameterValue.
bool isStoredKind(uint32_t kind) {
    return kind == k_integer || kind == k_float || kind == k_floatNoStore;
}

// These kinds are rounded to the nearest whole number in convertValue and changeValue.
bool isWholeNumberKind(uint32_t kind) {
    return kind == k_integer || kind == k_paramRef;
}

// A slot count from a class's table: at most 255, none without names.
std::size_t slotCount(int32_t count, const void* table, const char* what, const char* controlName) {
    // A negative or zero count, or a missing name table, gives no slots, so a count of -1 or a
    // null table both yield an empty vector rather than a bad index.
    if (count <= 0 || !table) return 0;
    if (count > PX_ViewControl::kMaxSlots) {
        PX_STD::print("PX_ViewControl::init: %s keeps %d of %d %s", controlName, PX_ViewControl::kMaxSlots,
                      count, what);
        return PX_ViewControl::kMaxSlots;
    }
    return static_cast<std::size_t>(count);
}

// "default" followed by the slot name.
void defaultSlotName(char (&out)[48], const char* slotName) {
    // The result fits the 48-byte buffer: 7 characters of "default" plus a 32-character slot name
    // plus the terminator is 40.
    PX_STD::Sprintf(out, "default%s", slotName);
}

} // namespace

PX_ViewControl::PX_ViewControl(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControlBase(viewManager) {
    // ORed rather than assigned, so bits set by the base constructor survive.
    typeMask |= kTypeViewControl;
    if (rect) bounds = *rect;
    // Subclasses such as the root view overwrite this name after construction.
    PX_STD::Sprintf(name, "Control %d", serialNumber);
}

PX_ViewControl::~PX_ViewControl() {
    // Connecting each port to -1 with false is the same unbinding call that rebind and
    // connectParameterPort use, so the bridge releases every slot this control held.
    if (PX_View_Interface* provider = getProvider())
        for (PX_ControlPort& port : ports) provider->connect(&port, -1, false);
    for (PX_ControlPort& port : ports) port.parameter = nullptr;
    flags &= PX_ControlFlag::kDisposed;
    // A control deleted earlier and now freed from the undo history leaves the chains and tells
    // the others; a control destroyed with its whole tree skips this.
    if ((flags & PX_ControlFlag::kDisposed) != 0 && viewMan) {
        // The bit is cleared before the chain is rebuilt so the rebuild leaves this control out.
        typeMask &= ~PX_ControlType::kWantsTimer;
        PX_STD::print("%s ViewMan->updateTimerChain();\n", name);
        viewMan->updateTimerChain();
        typeMask &= ~PX_ControlType::kStatusDisplay;
        PX_STD::print("%s ViewMan->updateDisplayChain();\n", name);
        viewMan->updateDisplayChain();
        broadcast(0, PX_ViewMsg::kControlGoing, 0, this);
    }
}

void PX_ViewControl::init(uint32_t typeMaskBits, int32_t numPorts, const PX_PortDefinition* portDefinitions,
                          int32_t numListeners, const PX_PortDefinition* listenerDecls, int32_t numColours,
                          const char (*colourSlotNames)[32], int32_t numGraphics,
                          const char (*graphicSlotNames)[32], bool wantsTimerTicks) {
    // Bits are added to those already set, so kTypeViewControl from the constructor is kept.
    typeMask |= typeMaskBits;
    if (wantsTimerTicks) typeMask |= PX_ControlType::kWantsTimer;

    // Only the pointer is kept; getColourName and setColourByName index this table later, so it
    // has to stay alive as long as the control.
    colourNames = colourSlotNames;
    colours.assign(slotCount(numColours, colourSlotNames, "colour slots", name), nullptr);
    // Without a view manager every colour slot stays null.
    for (std::size_t i = 0; i < colours.size() && viewMan; ++i) {
        char defaultName[48];
        defaultSlotName(defaultName, colourNames[i]);
        // Each slot starts with the colour named "default" plus its slot name, or null if none is
        // registered under that name.
        colours[i] = viewMan->findColour(defaultName);
    }

    graphicNames = graphicSlotNames;
    graphics.assign(slotCount(numGraphics, graphicSlotNames, "graphic slots", name), nullptr);
    // Default graphics are looked up only in the designer and only for controls that do not clip
    // their children, which excludes the root view because it sets the flag before calling init.
    if (!clipsChildrenFlag && viewMan && viewMan->isDesigner()) {
        for (std::size_t i = 0; i < graphics.size(); ++i) {
            char defaultName[48];
            defaultSlotName(defaultName, graphicNames[i]);
            graphics[i] = viewMan->findGraphic(defaultName);
            // Each default graphic found is acquired once for this slot.
            if (graphics[i]) graphics[i]->acquire(1);
        }
    }

    // Each port points into the caller's definition table by index, so that table must outlive the
    // control as well.
    ports.assign(slotCount(numPorts, portDefinitions, "ports", name), PX_ControlPort{});
    for (std::size_t i = 0; i < ports.size(); ++i) {
        ports[i].definition = &portDefinitions[i];
        ports[i].owner = this;
    }

    listenerDefinitions = listenerDecls;
    // Listener slots start empty and are filled through setListener.
    listeners.assign(slotCount(numListeners, listenerDecls, "listener slots", name), nullptr);
}

//--- object tree -----------------------------------------------------------------------------------

void PX_ViewControl::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    switch (message) {
    case PX_ViewMsg::kControlGoing:
        // When the control this one follows in design goes away, its own master is inherited, so
        // the chain skips the departed control.
        if (designMaster && designMaster == sender) {
            auto* going = dynamic_cast<PX_ViewControl*>(sender);
            designMaster = going ? going->designMaster : nullptr;
        }
        // Listener slots pointing into the departing control's ports are cleared, so nothing keeps
        // a pointer to freed ports.
        dropListenersOf(sender);
        break;
    case PX_ViewMsg::kPortChanged:
        for (std::size_t i = 0; i < listeners.size(); ++i) {
            const PX_ControlPort* port = listeners[i];
            // A slot matches on the owning control and the port number carried in the argument;
            // the slot index, not the port number, is what listenerChanged receives.
            if (port && port->owner == sender && port->number() == argument)
                listenerChanged(static_cast<int32_t>(i), static_cast<const float*>(pointer));
        }
        break;
    case PX_ViewMsg::kRemapPorts:
        // The argument carries the base parameter and the pointer carries the offset; without a
        // pointer the message is ignored.
        if (pointer) remapPorts(static_cast<int32_t>(argument), *static_cast<const int32_t*>(pointer));
        break;
    case PX_ViewMsg::kScaleChanged:
        layout();
        break;
    default:
        break;
    }
    // The base class sees every message after this class has handled it.
    PX_ViewControlBase::receive(sender, message, argument, pointer);
}

void PX_ViewControl::dropListenersOf(const PX_Object* going) {
    // Reached through kControlGoing for each control that leaves.
    for (PX_ControlPort*& port : listeners)
        if (port && port->owner == going) port = nullptr;
}

PX_View_Interface* PX_ViewControl::getProvider() const {
    return viewMan ? viewMan->getViewInterface() : nullptr;
}

//--- ports and listeners ---------------------------------------------------------------------------

const PX_PortDefinition* PX_ViewControl::getPortDefinition(int32_t i) const {
    // Out-of-range indices, negative ones included, give null.
    return i >= 0 && i < getNumPorts() ? ports[static_cast<std::size_t>(i)].definition : nullptr;
}

// Returns null for a null name or when no port's definition carries the name.
PX_ControlPort* PX_ViewControl::getPortByName(const char* portName) {
    if (!portName) return nullptr;
    // The comparison is bounded by the size of the name field, so a name filling the whole field
    // without a terminator still compares.
    for (PX_ControlPort& port : ports)
        if (port.definition &&
            std::strncmp(port.definition->name, portName, sizeof port.definition->name) == 0)
            return &port;
    return nullptr;
}

PX_ControlPort* PX_ViewControl::getPort(int32_t port) {
    if (port < 0 || port >= getNumPorts()) return nullptr;
    return &ports[static_cast<std::size_t>(port)];
}

// Kept on the port's owner so that setParameterValue broadcasts only when some control listens; an
// invalid index is ignored.
void PX_ViewControl::changeListenerCount(int32_t portIndex, bool add) {
    PX_ControlPort* port = getPort(portIndex);
    if (!port) return;
    // The count never goes below zero, so an unmatched decrement does nothing.
    if (add)
        ++port->listenerCount;
    else if (port->listenerCount > 0)
        --port->listenerCount;
}

const float* PX_ViewControl::getParameterValue(int32_t port) {
    const PX_ControlPort* target = getPort(port);
    PX_View_Interface* provider = getProvider();
    // Null when the port is invalid, unbound, or there is no view interface.
    if (!target || !target->parameter || !provider) return nullptr;
    return provider->getParameterValueAddress(target->parameter->ParamID);
}

const PX_PortDefinition* PX_ViewControl::getListenerDefinition(int32_t i) const {
    // Null also when init received no listener table.
    return i >= 0 && i < getNumListeners() && listenerDefinitions ? &listenerDefinitions[i] : nullptr;
}

// An index outside the slots is logged by checkSlot and ignored.
void PX_ViewControl::setListener(int32_t i, PX_ControlPort* port) {
    if (!checkSlot(i, listeners.size(), "setListener", "port")) return;
    PX_ControlPort*& slot = listeners[static_cast<std::size_t>(i)];
    // The old port's owner loses one listener before the new owner gains one, so re-setting the
    // same port leaves its count unchanged.
    if (slot && slot->owner)
        static_cast<PX_ViewControl*>(slot->owner)->changeListenerCount(slot->number(), false);
    slot = port;
    if (port && port->owner)
        static_cast<PX_ViewControl*>(port->owner)->changeListenerCount(port->number(), true);
}

int32_t PX_ViewControl::getListenerIndex(const char* listenerName) const {
    // Returns -1 for a null name or when no listener definition matches.
    for (int32_t i = 0; listenerName && i < getNumListeners(); ++i)
        if (std::strncmp(listenerDefinitions[i].name, listenerName, sizeof listenerDefinitions[i].name) == 0)
            return i;
    return -1;
}

//--- binding ---------------------------------------------------------------------------------------

void PX_ViewControl::rebind(PX_ControlPort& port, const ParameterInfo* info) {
    PX_View_Interface* provider = getProvider();
    // The bridge frees the slot the port holds only while the old binding is still known; a port
    // re-bound to a meter is never connected anew, so the old slot must go first.
    if (port.parameter && provider) provider->connect(&port, -1, false);
    // The port is claimed by this control because listener counting later casts the owner back to
    // this class.
    port.owner = this;
    port.parameter = info;
}

// Binds a port to a parameter, or unbinds it when info is null.
void PX_ViewControl::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    if (!port) return;
    PX_View_Interface* provider = getProvider();
    if (!info) {
        if (provider) provider->connect(port, -1, false);
        // Unbinding disconnects first while the old parameter is still on the port.
        port->parameter = nullptr;
        return;
    }
    const PX_PortDefinition* definition = port->definition;
    bool accepted = false;
    // The parameter is accepted only if its type equals one of the types listed in the port
    // definition; a port without a definition or type list accepts nothing.
    for (int32_t t = 0; definition && definition->types && t < definition->numTypes; ++t)
        accepted = accepted || static_cast<uint32_t>(definition->types[t]) == info->type;
    if (!accepted) {
        PX_STD::print("trying to connect wrong parameter type! %s %d %s\n", name, port->number(),
                      info->longName);
        return;
    }
    // The old binding is released inside rebind before the new one is recorded.
    rebind(*port, info);
    // Meters are bound but never connected; for other kinds a failed connect returns before the
    // value push and label update.
    if (info->getKind() != k_meter && provider && !provider->connect(port, info->ParamID, true)) {
        PX_STD::print("Error: PX_ViewControl::connectParameterPort faild the connect the parameter, will "
                      "simply return");
        return;
    }
    // Float parameters whose port has no formatter, or one that does not accept this parameter,
    // get the formatter named "generic" if the registrar knows it.
    if (!(port->formatter && port->formatter->accepts(info)) &&
        (info->getKind() == k_float || info->getKind() == k_floatNoStore)) {
        PX_View_ControlsRegistrar* registrar = viewMan ? viewMan->getRegistrar() : nullptr;
        PX_ValueToStringObject* first = registrar ? registrar->getFirstValueToStringObject() : nullptr;
        if (PX_ValueToStringObject* generic = first ? first->findByName("generic") : nullptr)
            port->formatter = generic;
    }
    // Pushes the parameter's current value so the control shows it at once.
    setParameterValue(port->number(), provider ? provider->getParameterValueAddress(info->ParamID) : nullptr);
    // The label takes the parameter's long name only when no lower-numbered port is already bound,
    // so the lowest bound port names the control.
    for (int32_t i = 0; i < port->number(); ++i)
        if (ports[static_cast<std::size_t>(i)].parameter) return;
    setAttachedLabelText(info->longName);
}

void PX_ViewControl::connectParameter(const char* portName, const char* moduleName, const char* parameterName,
                                      const char* formatterName) {
    // Looks the port up by name, resolves the parameter by module and parameter name, and
    // optionally picks a formatter by name before binding.
    PX_ControlPort* port = getPortByName(portName);
    if (!port) {
        PX_STD::print("PX_ViewControl::connectParameter wrong port!\n");
        return;
    }
    PX_View_Interface* provider = getProvider();
    const ParameterInfo* info = provider ? provider->findParameter(moduleName, parameterName) : nullptr;
    if (!info) {
        PX_STD::print("PX_ViewControl::connectParameter no target -> '%s' '%s'!!!\n",
                      moduleName ? moduleName : "", parameterName ? parameterName : "");
        return;
    }
    // The formatter is set before binding so the accepts check in connectParameterPort sees it; an
    // unknown name keeps whatever formatter the port had.
    if (formatterName && formatterName[0] && viewMan) {
        PX_View_ControlsRegistrar* registrar = viewMan->getRegistrar();
        PX_ValueToStringObject* first = registrar ? registrar->getFirstValueToStringObject() : nullptr;
        if (PX_ValueToStringObject* formatter = first ? first->findByName(formatterName) : nullptr)
            port->formatter = formatter;
        else
            PX_STD::print("WARNING: NO SUCH VALUE TO STRING OBJECT KNOWN: %s", formatterName);
    }
    connectParameterPort(port, info);
}

void PX_ViewControl::reassignPorts(int32_t moduleIndex, bool withSiblings) {
    PX_View_Interface* provider = getProvider();
    const PX_ModuleNameRow* module = provider ? provider->getParameterGroup(moduleIndex) : nullptr;
    if (module) {
        // The buffer is one byte longer than the short name and zeroed, so the copy is terminated
        // even when the name fills the field.
        char moduleName[sizeof module->shortName + 1] = {};
        std::memcpy(moduleName, module->shortName, sizeof module->shortName);
        for (PX_ControlPort& port : ports) {
            if (!port.parameter) continue;
            // Each bound port looks for a parameter with the same short name in the new module;
            // ports without a match keep their binding.
            const ParameterInfo* target = provider->findParameter(moduleName, port.parameter->shortName);
            if (!target) continue;
            PX_STD::print("%s port %d reassigned to %s:%s\n", name, port.number(), moduleName,
                          target->longName);
            // Unbinding first releases the old connection before the new one is made.
            connectParameterPort(&port, nullptr);
            connectParameterPort(&port, target);
        }
    }
    // Children are always visited with their siblings, so the whole subtree is reached; the
    // control the walk starts from visits its own siblings only when asked.
    if (auto* child = dynamic_cast<PX_ViewControl*>(firstChild)) child->reassignPorts(moduleIndex, true);
    if (withSiblings)
        if (auto* sibling = dynamic_cast<PX_ViewControl*>(next)) sibling->reassignPorts(moduleIndex, true);
}

void PX_ViewControl::remapPorts(int32_t baseParameter, int32_t offset) {
    PX_View_Interface* provider = getProvider();
    if (!provider) return;
    for (PX_ControlPort& port : ports) {
        // Subtracting the port's stored base recovers the base parameter it was remapped from;
        // ports already at this offset are skipped.
        if (!port.parameter || port.parameter->ParamID - port.parameterBase != baseParameter ||
            port.parameterBase == offset)
            continue;
        // Example: a port bound at 103 with base 3 matches base parameter 100; offset 5 rebinds it
        // to 105 and stores 5 as its new base.
        const int32_t target = baseParameter + offset;
        const ParameterInfo* info = provider->getParameterInfo(target, false);
        if (!info) {
            PX_STD::print("PX_ViewControl::remap %s port %d: no parameter %d", name, port.number(), target);
            continue;
        }
        rebind(port, info);
        port.parameterBase = offset;
        // Meters are rebound without connecting; a failed connect keeps the new binding but skips
        // the value push.
        if (info->getKind() != k_meter && !provider->connect(&port, target, true)) continue;
        setParameterValue(port.number(), provider->getParameterValueAddress(target));
    }
}

//--- values ----------------------------------------------------------------------------------------

float PX_ViewControl::convertValue(int32_t port, int32_t direction, float value) {
    // Direction 0 applies the parameter's shape and any other direction inverts it; unbound ports
    // return the value unchanged.
    const PX_ControlPort* target = getPort(port);
    const ParameterInfo* info = target ? target->parameter : nullptr;
    if (!info) return value;
    const float range = info->maxValue - info->minValue;
    const float n = info->normalize(value);
    // The guarded travel curve: positions outside the range are held at its ends, and a curve
    // whose denominator vanishes falls back to the straight line.
    const float shaped = direction == 0 ? ParameterInfo::applyShape(n, info->shape)
                                        : ParameterInfo::invertShape(n, info->shape);
    // A zero range gives the minimum; otherwise the shaped position is scaled into the parameter's
    // range.
    double r = range == 0.0f ? info->minValue : static_cast<double>(shaped) * range + info->minValue;
    if (isWholeNumberKind(info->getKind())) r = std::floor(r + 0.5);
    // The magnitude is rounded to two decimals and the sign restored, so 3.3333 gives 3.33 and
    // -2.456 gives 245.6 + 0.5 = 246.1, floored to 246, hence -2.46.
    const double rounded = std::floor(std::fabs(r) * 100.0 + 0.5) * 0.01;
    return static_cast<float>(r < 0.0 ? -rounded : rounded);
}

void PX_ViewControl::setParameterValue(int32_t port, const float* value) {
    PX_ControlPort* target = getPort(port);
    if (!target) return;
    // Only stored kinds keep a converted copy; other kinds and null values leave the port's value
    // as it was.
    if (value && target->parameter && isStoredKind(target->parameter->getKind()))
        target->value = convertValue(port, 0, *value);
    // Listeners get the raw pointer as sent, not the converted value.
    if (target->listenerCount != 0)
        broadcast(kTypeViewControl, PX_ViewMsg::kPortChanged, port, const_cast<float*>(value));
    invalidate();
}

void PX_ViewControl::changeValue(int32_t port, const float* value) {
    const PX_ControlPort* target = getPort(port);
    // A null value or invalid port is ignored.
    if (!target || !value) return;
    const ParameterInfo* info = target->parameter;
    if (!info) {
        // Unbound ports are only updated locally and nothing is sent to the host.
        setParameterValue(port, value);
        return;
    }
    if (info->getKind() == k_complex) {
        // Complex values go to the host as they are, without conversion.
        setParameter(port, value);
    } else {
        float x = convertValue(port, 0, *value);
        if (isWholeNumberKind(info->getKind())) x = std::floor(x + 0.5f);
        // The host receives the converted value, while setParameterValue below gets the value as
        // passed in and converts it again for storage.
        setParameter(port, &x);
    }
    setParameterValue(port, value);
}

void PX_ViewControl::setParameter(int32_t port, const float* value) {
    const PX_ControlPort* target = getPort(port);
    PX_View_Interface* provider = getProvider();
    if (!target || !target->parameter || !provider) return;
    // Sends the value to the host, then shows it in the status line.
    provider->view_setParameter(target->parameter->ParamID, value);
    showValueText(port, value);
}

void PX_ViewControl::showValueText(int32_t port, const float* value) {
    const PX_ControlPort* target = getPort(port);
    // Nothing is shown while a refresh is pending or when the port has no formatter.
    if (!target || !target->parameter || !target->formatter || !viewMan || viewMan->isRefreshRequested())
        return;
    PX_StatusRecord* record = viewMan->getStatusRecord(0);
    if (!record) return;
    const ParameterInfo* info = target->parameter;
    PX_View_Interface* provider = getProvider();
    // The status line is filled into record 0 with the parameter's group, long name and formatted
    // value, then shown.
    record->owner = provider ? provider->getParameterGroup(info->moduleID) : nullptr;
    PX_STD::StrncpyWhole(record->title, info->longName, PX_StatusRecord::kTextSize);
    record->detail[0] = 0;
    target->formatter->format(viewMan, info, value, record->detail, PX_StatusRecord::kTextSize);
    viewMan->showStatusRecord(0, true);
}

float PX_ViewControl::getValue(int32_t port) {
    const PX_ControlPort* target = getPort(port);
    if (!target) {
        PX_STD::print("PX_ViewControl::getValue( %d ) exceeds port in %s", port, name);
        return 0.0f;
    }
    // Holds the converted value last stored by setParameterValue.
    return target->value;
}

float PX_ViewControl::getMinValue(int32_t port) {
    const PX_ControlPort* target = getPort(port);
    if (!target) {
        PX_STD::print("PX_ViewControl::getMinValue( %d ) exceeds port in %s", port, name);
        return 0.0f;
    }
    // Unbound ports report a range of 0 to 1 through this and getMaxValue.
    return target->parameter ? target->parameter->minValue : 0.0f;
}

float PX_ViewControl::getMaxValue(int32_t port) {
    const PX_ControlPort* target = getPort(port);
    if (!target) {
        PX_STD::print("PX_ViewControl::getMaxValue( %d ) exceeds port in %s", port, name);
        return 0.0f;
    }
    return target->parameter ? target->parameter->maxValue : 1.0f;
}

const ParameterInfo* PX_ViewControl::getParamInfo(int32_t port) {
    const PX_ControlPort* target = getPort(port);
    if (!target) {
        PX_STD::print("PX_ViewControl::getParamInfo( %d ) exceeds port in %s", port, name);
        return nullptr;
    }
    return target->parameter;
}

//--- colour and graphic slots ----------------------------------------------------------------------

bool PX_ViewControl::checkSlot(int32_t i, std::size_t count, const char* operation, const char* kind) const {
    // Logs and returns false for any index outside the slots, negative ones included.
    if (i >= 0 && static_cast<std::size_t>(i) < count) return true;
    PX_STD::print(
        "Error! Index out of bounds in PX_ViewControl::%s(%s*, index). Call will be ignored. Still, "
        "please fix this!",
        operation, kind);
    return false;
}

void PX_ViewControl::setGraphicByName(PX_Graphic* graphic, const char* slotName) {
    // Only the first slot whose name matches within 32 characters is set; an unknown or null name
    // does nothing.
    for (std::size_t i = 0; slotName && i < graphics.size(); ++i) {
        if (std::strncmp(graphicNames[i], slotName, 32) != 0) continue;
        setGraphic(graphic, static_cast<int32_t>(i));
        return;
    }
}

void PX_ViewControl::setGraphic(PX_Graphic* graphic, int32_t index) {
    if (!checkSlot(index, graphics.size(), "setGraphic", "graphic")) return;
    graphics[static_cast<std::size_t>(index)] = graphic;
    // The new graphic is acquired once for the slot.
    if (graphic) graphic->acquire(1);
    invalidate();
}

void PX_ViewControl::setColourByName(PX_Colour* colour, const char* slotName) {
    for (std::size_t i = 0; slotName && i < colours.size(); ++i) {
        if (std::strncmp(colourNames[i], slotName, 32) != 0) continue;
        setColour(colour, static_cast<int32_t>(i));
        return;
    }
}

void PX_ViewControl::setColour(PX_Colour* colour, int32_t index) {
    if (!checkSlot(index, colours.size(), "setColour", "colour")) return;
    colours[static_cast<std::size_t>(index)] = colour;
    invalidate();
}

const char* PX_ViewControl::getGraphicName(int32_t i) const {
    return i >= 0 && static_cast<std::size_t>(i) < graphics.size() ? graphicNames[i] : nullptr;
}

PX_Graphic* PX_ViewControl::getGraphic(int32_t i) const {
    return i >= 0 && static_cast<std::size_t>(i) < graphics.size() ? graphics[static_cast<std::size_t>(i)]
                                                                   : nullptr;
}

const char* PX_ViewControl::getColourName(int32_t i) const {
    return i >= 0 && static_cast<std::size_t>(i) < colours.size() ? colourNames[i] : nullptr;
}

PX_Colour* PX_ViewControl::getColour(int32_t i) const {
    return i >= 0 && static_cast<std::size_t>(i) < colours.size() ? colours[static_cast<std::size_t>(i)]
                                                                  : nullptr;
}

//--- gestures, wheel, timer ------------------------------------------------------------------------

void PX_ViewControl::mouseWheel(float amount, int32_t modifiers) {
    // Wheel input bubbles up to the nearest parent that is a control until one overrides this; the
    // chain stops at a parent of another type.
    if (auto* parentControl = dynamic_cast<PX_ViewControl*>(parent))
        parentControl->mouseWheel(amount, modifiers);
}

void PX_ViewControl::setWantsTimer(bool on) {
    // Returning early avoids asking for a timer chain update when nothing changed.
    if (wantsTimer() == on) return;
    if (on)
        typeMask |= PX_ControlType::kWantsTimer;
    else
        typeMask &= ~PX_ControlType::kWantsTimer;
    // Unlike the destructor, which rebuilds the chain at once, this only requests a rebuild.
    if (viewMan) viewMan->requestTimerChainUpdate();
}

bool PX_ViewControl::handleMouseDown(PX_Point point, int32_t modifiers) {
    // The press point and modifiers are recorded before mouseDown so overrides can read them
    // during drags.
    mouseDownPoint = point;
    mouseDownModifiers = modifiers;
    return mouseDown(point, modifiers);
}

void PX_ViewControl::handleMouseDrag(PX_Point point) {
    // In edit mode drags and releases do not reach the control, though presses still call
    // mouseDown.
    if ((flags & PX_ControlFlag::kEditMode) == 0) mouseDrag(point);
}

void PX_ViewControl::handleMouseUp(PX_Point point) {
    if ((flags & PX_ControlFlag::kEditMode) == 0) mouseUp(point);
}

//--- drawing and geometry --------------------------------------------------------------------------

void PX_ViewControl::invalidate() {
    if (!visible || !viewMan) return;
    const PX_Rect area = getVisibleBounds();
    // In edit mode even an empty visible area is passed on to the view manager.
    if ((flags & PX_ControlFlag::kEditMode) != 0 || (area.w > 0.0f && area.h > 0.0f))
        viewMan->invalidate(&area);
}

void PX_ViewControl::addControl(PX_ViewControl* child, int32_t childLayerMask, bool offsetByParent) {
    if (!child) return;
    addChild(child);
    // Bounds are absolute, so moving the child's tree by the parent's origin turns a child at (10,
    // 5) inside a parent at (100, 50) into (110, 55).
    if (offsetByParent) child->moveTreeBy({bounds.x, bounds.y});
    child->setLayerMask(childLayerMask);
    // The view manager is told about the child after it is placed and layered.
    if (viewMan) viewMan->registerControl(child, true);
}

float PX_ViewControl::getRelativeX() const {
    const auto* parentControl = dynamic_cast<const PX_ViewControl*>(parent);
    // A parent at x 100 and a child at x 110 give 10; without a parent control the absolute value
    // is returned.
    return parentControl ? bounds.x - parentControl->bounds.x : bounds.x;
}

float PX_ViewControl::getRelativeY() const {
    const auto* parentControl = dynamic_cast<const PX_ViewControl*>(parent);
    return parentControl ? bounds.y - parentControl->bounds.y : bounds.y;
}

void PX_ViewControl::setEditMode(bool on, bool withSiblings) {
    setFlags(PX_ControlFlag::kEditMode, on);
    // Walks the subtree and, when asked, the siblings, in the same way as reassignPorts.
    if (auto* child = dynamic_cast<PX_ViewControl*>(firstChild)) child->setEditMode(on, true);
    if (withSiblings)
        if (auto* sibling = dynamic_cast<PX_ViewControl*>(next)) sibling->setEditMode(on, true);
}
