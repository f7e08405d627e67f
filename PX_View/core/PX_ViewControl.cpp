/*
 * Implements the editor's view control, a node of the control tree. It binds its ports to host
 * parameters, links its listener slots to other controls' ports, holds named colour and graphic
 * slots, and moves, hit-tests and draws itself together with its subtree. init must run before any
 * slot is used, because it sizes every slot vector from the class's tables and keeps pointers into
 * those tables. A parameter value comes in through setParameterValue, which stores the converted
 * value and tells listening controls with kPortChanged; a user change goes out through
 * changeValue, convertValue and setParameter to the bridge and the status line. Design-mode edits
 * reach clones through tellClones and receiveDesignMessage, and the rename in progress is kept in
 * state shared by every control.
 */
#include "PX_View/core/PX_ViewControl.h"

#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ValueToStringObject.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_TravelCurve.h"

#include "ObjectLibrary/PX_MIDIAssign.h"
#include "ObjectLibrary/PX_PreferencesView.h"
#include "PX_View/render/PX_Context.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Kinds whose value setParameterValue copies into the port; meter, complex and k_paramRef values
// are not stored.
bool isStoredKind(uint32_t kind) {
    return kind == k_integer || kind == k_float || kind == k_floatNoStore;
}

// Kinds that convertValue and changeValue round to whole numbers, with halves rounded upward.
bool isWholeNumberKind(uint32_t kind) {
    return kind == k_integer || kind == k_paramRef;
}

// A slot count from a class's table: at most 255, none without names.
std::size_t slotCount(int32_t count, const void* table, const char* what, const char* controlName) {
    // The vector sized from this count is what every later index check uses, so names beyond the
    // kept slots are never read.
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
    // Example: the slot "knob" gives "defaultknob", the colour or graphic that init looks up for
    // it.
    PX_STD::Sprintf(out, "default%s", slotName);
}

// The control being renamed and its name before, shared by every editor of the process (all run
// on the one user-interface thread).
PX_ViewControl* renameTarget = nullptr;
// Filled by beginRename, then compared and restored by finishRename.
char renameOldName[PX_GuiObject::kNameSize] = {};

} // namespace

const char PX_ViewControl::kBlendModeNames[12][32] = {"selected",   "normal",     "multiply", "screen",
                                                      "overlay",    "darken",     "lighten",  "colourdodge",
                                                      "colourburn", "difference", "colour",   ""};

PX_ViewControl::PX_ViewControl(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControlBase(viewManager) {
    // The name "Control N", built from the serial number, stands until a skin or a rename sets
    // another; a null rect leaves the default bounds.
    typeMask |= kTypeViewControl;
    if (rect) bounds = *rect;
    PX_STD::Sprintf(name, "Control %d", serialNumber);
    endNumberEntry();
}

PX_ViewControl::~PX_ViewControl() {
    // Cleared first so that no later finishRename can reach this object through the shared
    // pointer.
    if (renameTarget == this) renameTarget = nullptr;
    // A control that goes during a gesture still ends the host gestures it began.
    endHostGestures(mouseGestures);
    endHostGestures(wheelGestures);
    // Each port is released from the bridge with a slot of -1 before its parameter pointer is
    // cleared.
    if (PX_View_Interface* provider = getProvider())
        for (PX_ControlPort& port : ports) provider->connect(&port, -1, false);
    for (PX_ControlPort& port : ports) port.parameter = nullptr;
    // Keeps only the disposed bit, so the test below sees whether the control had been disposed
    // before.
    flags &= PX_ControlFlag::kDisposed;
    // A control deleted earlier and now freed from the undo history leaves the chains and tells
    // the others; a control destroyed with its whole tree skips this.
    if ((flags & PX_ControlFlag::kDisposed) != 0 && viewMan) {
        // Each type bit is cleared before its chain is rebuilt. The other controls hear
        // kControlGoing last, and its handling in receive drops their listener slots and master
        // links that point here.
        typeMask &= ~PX_ControlType::kWantsTimer;
        PX_STD::print("%s ViewMan->updateTimerChain();\n", name);
        viewMan->updateTimerChain();
        typeMask &= ~PX_ControlType::kStatusDisplay;
        PX_STD::print("%s ViewMan->updateDisplayChain();\n", name);
        viewMan->updateDisplayChain();
        broadcast(0, PX_ViewMsg::kControlGoing, 0, this);
    }
}

// Only pointers to the name and definition tables are kept, so those tables must outlive the
// control; a null table or a count of zero leaves that kind of slot empty.
void PX_ViewControl::init(uint32_t typeMaskBits, int32_t numPorts, const PX_PortDefinition* portDefinitions,
                          int32_t numListeners, const PX_PortDefinition* listenerDecls, int32_t numColours,
                          const char (*colourSlotNames)[32], int32_t numGraphics,
                          const char (*graphicSlotNames)[32], bool wantsTimerTicks) {
    typeMask |= typeMaskBits;
    if (wantsTimerTicks) typeMask |= PX_ControlType::kWantsTimer;

    colourNames = colourSlotNames;
    colours.assign(slotCount(numColours, colourSlotNames, "colour slots", name), nullptr);
    // Without a view manager every colour slot stays empty.
    for (std::size_t i = 0; i < colours.size() && viewMan; ++i) {
        char defaultName[48];
        defaultSlotName(defaultName, colourNames[i]);
        colours[i] = viewMan->findColour(defaultName);
    }

    graphicNames = graphicSlotNames;
    graphics.assign(slotCount(numGraphics, graphicSlotNames, "graphic slots", name), nullptr);
    // Default graphics are looked up only in the designer and only for controls that do not clip
    // their children; each graphic found is acquired once for its slot.
    if (!clipsChildrenFlag && viewMan && viewMan->isDesigner()) {
        for (std::size_t i = 0; i < graphics.size(); ++i) {
            char defaultName[48];
            defaultSlotName(defaultName, graphicNames[i]);
            graphics[i] = viewMan->findGraphic(defaultName);
            if (graphics[i]) graphics[i]->acquire(1);
        }
    }

    ports.assign(slotCount(numPorts, portDefinitions, "ports", name), PX_ControlPort{});
    // Each port points back at its definition and at this control; setListener and kPortChanged
    // use that owner to find the port's control.
    for (std::size_t i = 0; i < ports.size(); ++i) {
        ports[i].definition = &portDefinitions[i];
        ports[i].owner = this;
    }

    listenerDefinitions = listenerDecls;
    listeners.assign(slotCount(numListeners, listenerDecls, "listener slots", name), nullptr);
}

//--- object tree -----------------------------------------------------------------------------------

void PX_ViewControl::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    // Flags are read once on entry, although the handlers below may change them.
    const bool disposed = (flags & PX_ControlFlag::kDisposed) != 0;
    const bool editing = (flags & PX_ControlFlag::kEditMode) != 0;
    switch (message) {
    case PX_ViewMsg::kQuerySelected:
        // The reply is sent back with the query's argument as the message and kQuerySelected as
        // the argument, so the asking object chooses which message a selected control answers
        // with.
        if (isSelected() && sender) sender->receive(this, static_cast<int32_t>(argument), message, pointer);
        break;
    case PX_ViewMsg::kDisposedGoing:
        // A control disposed earlier answers by announcing itself with kControlGoing, whose
        // handling below drops references to it.
        if (disposed) broadcast(0, PX_ViewMsg::kControlGoing, 0, this);
        break;
    case PX_ViewMsg::kControlGoing:
        if (renameTarget == sender) renameTarget = nullptr;
        // A clone whose master goes takes that master's own master, so the chain of clones stays
        // linked past the gap.
        if (designMaster && designMaster == sender) {
            auto* going = dynamic_cast<PX_ViewControl*>(sender);
            designMaster = going ? going->designMaster : nullptr;
            // A master that was its own master's master leaves none behind.
            if (designMaster == this || designMaster == sender) designMaster = nullptr;
        }
        // Listener slots that point at the going control's ports are emptied.
        dropListenersOf(sender);
        break;
    case PX_ViewMsg::kWriteControls:
        if (editing && !disposed) writeControl(static_cast<PX_VirtualFile*>(pointer));
        break;
    case PX_ViewMsg::kWriteProperties:
        if (editing && !disposed) writeProperties(static_cast<PX_VirtualFile*>(pointer));
        break;
    case PX_ViewMsg::kPortChanged:
        // The argument is the provider's port number and the sender is its owner. Every listener
        // slot bound to that port is told, by slot index, with the value the pointer gives.
        for (std::size_t i = 0; i < listeners.size(); ++i) {
            const PX_ControlPort* port = listeners[i];
            if (port && port->owner == sender && port->number() == argument)
                listenerChanged(static_cast<int32_t>(i), static_cast<const float*>(pointer));
        }
        break;
    case PX_ViewMsg::kRemapPorts:
        // The argument is the base parameter and the pointer an int32_t offset; without the
        // pointer nothing is remapped.
        if (pointer) remapPorts(static_cast<int32_t>(argument), *static_cast<const int32_t*>(pointer));
        break;
    case PX_ViewMsg::kScaleChanged:
        layout();
        break;
    case PX_ViewMsg::kShowYourself:
        // A hidden control hands the request to its parent control, which repeats this until a
        // visible ancestor is reached.
        if (!visible)
            if (auto* parentControl = dynamic_cast<PX_ViewControl*>(parent))
                parentControl->receive(this, message, argument, pointer);
        break;
    case PX_ViewMsg::kSizeFigures:
        if (pointer && viewMan)
            *static_cast<int32_t*>(pointer) += static_cast<int32_t>(viewMan->getControlSize(creator));
        break;
    case PX_ViewMsg::kTextEntryDone:
        // Only the control being renamed, and only in edit mode, takes the entered text.
        if (editing && renameTarget == this) finishRename(static_cast<const char*>(pointer));
        break;
    case PX_ViewMsg::kColourAssign:
        setColour(static_cast<PX_Colour*>(pointer), static_cast<int32_t>(argument));
        updateInspector();
        break;
    default:
        // Messages not handled above go to the design handler, whose answer is not used here.
        receiveDesignMessage(sender, message, argument, pointer);
        break;
    }
    // Every message, handled or not, also reaches the base class.
    PX_ViewControlBase::receive(sender, message, argument, pointer);
}

// Answers true for each message it handles, even when the checks leave it with nothing to do.
bool PX_ViewControl::receiveDesignMessage(PX_Object* sender, int32_t message, intptr_t argument,
                                          void* pointer) {
    const bool disposed = (flags & PX_ControlFlag::kDisposed) != 0;
    const bool fromMaster = sender && sender == designMaster;
    switch (message) {
    case PX_ViewMsg::kMasterInset:
    case PX_ViewMsg::kMasterGraphic:
    case PX_ViewMsg::kMasterColour: {
        // Master messages count only when they come from this control's design master, and not
        // while one is being applied here, since the setters below tell this control's own clones
        // in turn.
        if (!fromMaster || relaying) return true;
        relaying = true;
        if (message == PX_ViewMsg::kMasterInset) {
            const auto* record = static_cast<const PX_InsetRecord*>(pointer);
            // A selected clone keeps its own inset.
            if (record && !isSelected())
                inset(record->left, record->top, record->right, record->bottom, false);
        } else if (message == PX_ViewMsg::kMasterGraphic) {
            setGraphic(static_cast<PX_Graphic*>(pointer), static_cast<int32_t>(argument));
        } else {
            setColour(static_cast<PX_Colour*>(pointer), static_cast<int32_t>(argument));
        }
        relaying = false;
        return true;
    }
    case PX_ViewMsg::kCollectLayered:
        // Offered only when the control clips its children and has at least two layers; the menu
        // item is checked when the asker names this control.
        if (!disposed && clipsChildren() && getNumLayers() >= 2) offerAsMenuItem(argument, pointer == this);
        return true;
    case PX_ViewMsg::kCollectOfType: {
        const auto* query = static_cast<const PX_ControlTypeQuery*>(pointer);
        const PX_ControlPrototype* type = getPrototype();
        // Type names are compared up to the size of the query's field.
        if (!disposed && query && type &&
            std::strncmp(type->name, query->typeName, sizeof query->typeName) == 0)
            offerAsMenuItem(argument, query->current == this);
        return true;
    }
    case PX_ViewMsg::kCollectAttach:
        if (!disposed && clipsChildren()) offerAsMenuItem(argument, pointer == this);
        return true;
    case PX_ViewMsg::kCollectColours:
        addColourItem(sender, static_cast<const int32_t*>(pointer));
        return true;
    case PX_ViewMsg::kCollectPorts:
        offerPorts(dynamic_cast<PX_ViewControl*>(sender), static_cast<int32_t>(argument), pointer);
        return true;
    case PX_ViewMsg::kGraphicChanged:
        // Only a change to a graphic held in one of the slots repaints the control; the colour
        // case below works the same way.
        if (pointer && std::find(graphics.begin(), graphics.end(), pointer) != graphics.end()) invalidate();
        return true;
    case PX_ViewMsg::kColourChanged:
        if (pointer && std::find(colours.begin(), colours.end(), pointer) != colours.end()) invalidate();
        return true;
    default:
        return false;
    }
}

// A null control is recorded with an empty old name.
void PX_ViewControl::beginRename(PX_ViewControl* control) {
    renameTarget = control;
    PX_STD::StrncpyWhole(renameOldName, control ? control->name : "", sizeof renameOldName);
}

PX_ViewControl* PX_ViewControl::getRenameTarget() {
    return renameTarget;
}

void PX_ViewControl::finishRename(const char* entered) {
    renameTarget = nullptr;
    char wanted[kNameSize];
    // A null entry keeps the current name.
    PX_STD::StrncpyWhole(wanted, entered ? entered : name, sizeof wanted);
    if (std::strcmp(wanted, renameOldName) == 0) return;
    // Names of two characters or fewer are refused: "Ab" restores the old name.
    if (std::strlen(wanted) <= 2) {
        setName(renameOldName);
        return;
    }
    // The placeholder takes this control's current name out of the search, so the duplicate check
    // below finds only other controls.
    setName("###");
    PX_ViewControl* root = viewMan ? viewMan->getRootControl() : nullptr;
    if (root && root->findByName32(wanted)) {
        PX_STD::print("A Control called %s already exists!\n", wanted);
        setName(renameOldName);
    } else {
        setName(wanted);
    }
    invalidate();
}

void PX_ViewControl::tellClones(int32_t message, intptr_t argument, void* pointer) {
    // Works only with construction history on. relaying is restored rather than cleared, so a call
    // made while a master message is being applied keeps that guard up.
    if (!viewMan || !viewMan->isConstructionHistoryOn()) return;
    const bool wasRelaying = relaying;
    relaying = true;
    broadcast(kTypeViewControl, message, argument, pointer);
    relaying = wasRelaying;
}

void PX_ViewControl::offerPorts(PX_ViewControl* asking, int32_t declaration, void* subMenu) {
    const PX_PortDefinition* wanted = asking ? asking->getListenerDefinition(declaration) : nullptr;
    // Only controls whose names begin with '_' offer ports, and only to a listener slot the asker
    // defines.
    if (!wanted || !viewMan || name[0] != '_') return;
    PX_STD::print("potential PortProvider: %s", name);
    int32_t providerMenu = -1;
    for (PX_ControlPort& port : ports) {
        PX_STD::print("testing for Port %d", port.number());
        bool found = false;
        // A port qualifies when any type the listener wants equals any type the port offers; both
        // loops stop at the first match.
        for (int32_t l = 0; !found && wanted->types && l < wanted->numTypes; ++l) {
            PX_STD::print("testing for ListenerParamType %d, being %d", l, wanted->types[l]);
            const PX_PortDefinition* offered = port.definition;
            for (int32_t p = 0; !found && offered && offered->types && p < offered->numTypes; ++p) {
                PX_STD::print("testing for ProviderParamType %d which is %d", p, offered->types[p]);
                found = offered->types[p] == wanted->types[l];
            }
        }
        if (!found) {
            PX_STD::print("fail");
            continue;
        }
        PX_STD::print("found...");
        // The provider's submenu is created once, at the first matching port, so a control with no
        // match adds nothing.
        if (providerMenu < 0)
            providerMenu =
                viewMan->addSubMenu(static_cast<int32_t>(reinterpret_cast<intptr_t>(subMenu)), name, 0);
        // The command packs the listener slot above the low 16 bits: declaration 2 gives 2 * 65536
        // + kListenerCommand. The port itself goes along as the item's data.
        viewMan->addMenuItem(providerMenu, declaration * 65536 + kListenerCommand, port.definition->name, 0,
                             0, &port);
    }
}

void PX_ViewControl::offerAsMenuItem(intptr_t menu, bool checked) {
    if (!viewMan) return;
    // A checkable item that carries this control as data, checked when the asker names it.
    const uint32_t itemFlags = PX_MenuFlag::kCheckable | (checked ? PX_MenuFlag::kChecked : 0u);
    viewMan->addMenuItem(static_cast<int32_t>(menu), kAttachCommand, name, 0, itemFlags, this);
}

void PX_ViewControl::dropListenersOf(const PX_Object* going) {
    // The reference to the slot lets each matching entry be cleared in place.
    for (PX_ControlPort*& port : listeners)
        if (port && port->owner == going) port = nullptr;
}

PX_View_Interface* PX_ViewControl::getProvider() const {
    return viewMan ? viewMan->getViewInterface() : nullptr;
}

//--- ports and listeners ---------------------------------------------------------------------------

const PX_PortDefinition* PX_ViewControl::getPortDefinition(int32_t i) const {
    return i >= 0 && i < getNumPorts() ? ports[static_cast<std::size_t>(i)].definition : nullptr;
}

PX_ControlPort* PX_ViewControl::getPortByName(const char* portName) {
    if (!portName) return nullptr;
    for (PX_ControlPort& port : ports)
        if (port.definition &&
            std::strncmp(port.definition->name, portName, sizeof port.definition->name) == 0)
            return &port;
    return nullptr;
}

PX_ControlPort* PX_ViewControl::getPort(int32_t port) {
    // Every port lookup below goes through here, so an index outside 0 to getNumPorts() - 1 gives
    // null.
    if (port < 0 || port >= getNumPorts()) return nullptr;
    return &ports[static_cast<std::size_t>(port)];
}

void PX_ViewControl::changeListenerCount(int32_t portIndex, bool add) {
    PX_ControlPort* port = getPort(portIndex);
    if (!port) return;
    // The count never drops below zero, so an extra removal leaves it at zero.
    if (add)
        ++port->listenerCount;
    else if (port->listenerCount > 0)
        --port->listenerCount;
}

const float* PX_ViewControl::getParameterValue(int32_t port) {
    const PX_ControlPort* target = getPort(port);
    PX_View_Interface* provider = getProvider();
    if (!target || !target->parameter || !provider) return nullptr;
    // The address belongs to the bridge; the port keeps no copy of it.
    return provider->getParameterValueAddress(target->parameter->ParamID);
}

const PX_PortDefinition* PX_ViewControl::getListenerDefinition(int32_t i) const {
    return i >= 0 && i < getNumListeners() && listenerDefinitions ? &listenerDefinitions[i] : nullptr;
}

void PX_ViewControl::setListener(int32_t i, PX_ControlPort* port) {
    // A slot outside the listener vector is logged and ignored.
    if (!checkSlot(i, listeners.size(), "setListener", "port")) return;
    PX_ControlPort*& slot = listeners[static_cast<std::size_t>(i)];
    // The old port's owner loses a listener and the new port's owner gains one; setParameterValue
    // broadcasts only while that count is above zero. Owners are the controls init set, hence the
    // cast.
    if (slot && slot->owner)
        static_cast<PX_ViewControl*>(slot->owner)->changeListenerCount(slot->number(), false);
    slot = port;
    if (port && port->owner)
        static_cast<PX_ViewControl*>(port->owner)->changeListenerCount(port->number(), true);
}

// A null or unknown name gives -1; the compare stops at the size of the definition's name.
int32_t PX_ViewControl::getListenerIndex(const char* listenerName) const {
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
    port.owner = this;
    port.parameter = info;
}

bool PX_ViewControl::portAccepts(const PX_ControlPort* port, const ParameterInfo* info) {
    const PX_PortDefinition* definition = port && info ? port->definition : nullptr;
    // Compares the raw parameter type, not its kind, with each type the port declares; a port with
    // no definition or no types accepts nothing.
    for (int32_t t = 0; definition && definition->types && t < definition->numTypes; ++t)
        if (static_cast<uint32_t>(definition->types[t]) == info->type) return true;
    return false;
}

void PX_ViewControl::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    if (!port) return;
    PX_View_Interface* provider = getProvider();
    // A null parameter unbinds the port: the bridge frees its slot and the pointer is cleared.
    if (!info) {
        if (provider) provider->connect(port, -1, false);
        port->parameter = nullptr;
        return;
    }
    // A type the port does not declare is logged, and the port keeps its old binding.
    if (!portAccepts(port, info)) {
        PX_STD::print("trying to connect wrong parameter type! %s %d %s\n", name, port->number(),
                      info->longName);
        return;
    }
    rebind(*port, info);
    // Meters are bound without a bridge connection; a failed connect is logged and stops here,
    // before the formatter and value steps.
    if (info->getKind() != k_meter && provider && !provider->connect(port, info->ParamID, true)) {
        PX_STD::print("Error: PX_ViewControl::connectParameterPort faild the connect the parameter, will "
                      "simply return");
        return;
    }
    // A float parameter whose port has no formatter, or has one that refuses it, gets the
    // registry's "generic" formatter when there is one.
    if (!(port->formatter && port->formatter->accepts(info)) &&
        (info->getKind() == k_float || info->getKind() == k_floatNoStore)) {
        PX_View_ControlsRegistrar* registrar = viewMan ? viewMan->getRegistrar() : nullptr;
        PX_ValueToStringObject* first = registrar ? registrar->getFirstValueToStringObject() : nullptr;
        if (PX_ValueToStringObject* generic = first ? first->findByName("generic") : nullptr)
            port->formatter = generic;
    }
    // The current value is pushed into the port, which stores it converted and tells listeners.
    setParameterValue(port->number(), provider ? provider->getParameterValueAddress(info->ParamID) : nullptr);
    // Only the lowest bound port names the attached label: binding port 2 while port 0 is bound
    // leaves the label as it is.
    for (int32_t i = 0; i < port->number(); ++i)
        if (ports[static_cast<std::size_t>(i)].parameter) return;
    setAttachedLabelText(info->longName);
}

void PX_ViewControl::connectParameter(const char* portName, const char* moduleName, const char* parameterName,
                                      const char* formatterName) {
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
    // The formatter is set before the connect so that the float fallback in connectParameterPort
    // sees it; an unknown name is logged and the port keeps its formatter.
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
        // The module's short name may fill its field without a terminator, hence the extra zeroed
        // byte.
        char moduleName[sizeof module->shortName + 1] = {};
        std::memcpy(moduleName, module->shortName, sizeof module->shortName);
        for (PX_ControlPort& port : ports) {
            if (!port.parameter) continue;
            // Matches the short name of the port's parameter within the new module; ports with no
            // match keep their binding.
            const ParameterInfo* target = provider->findParameter(moduleName, port.parameter->shortName);
            if (!target) continue;
            PX_STD::print("%s port %d reassigned to %s:%s\n", name, port.number(), moduleName,
                          target->longName);
            // Unbinding first makes the bridge free the old slot before the new connect.
            connectParameterPort(&port, nullptr);
            connectParameterPort(&port, target);
        }
    }
    // Children are visited with their siblings, but this control's later siblings only when asked,
    // so a top call with false covers this control and its whole subtree.
    if (auto* child = dynamic_cast<PX_ViewControl*>(firstChild)) child->reassignPorts(moduleIndex, true);
    if (withSiblings)
        if (auto* sibling = dynamic_cast<PX_ViewControl*>(next)) sibling->reassignPorts(moduleIndex, true);
}

void PX_ViewControl::remapPorts(int32_t baseParameter, int32_t offset) {
    PX_View_Interface* provider = getProvider();
    if (!provider) return;
    for (PX_ControlPort& port : ports) {
        // parameterBase is the offset already applied, so ParamID - parameterBase is the port's
        // base parameter. Example: a port on 105 with base 5 has base parameter 100;
        // remapPorts(100, 7) rebinds it to 107 with base 7, and a second call with 7 skips it.
        if (!port.parameter || port.parameter->ParamID - port.parameterBase != baseParameter ||
            port.parameterBase == offset)
            continue;
        const int32_t target = baseParameter + offset;
        const ParameterInfo* info = provider->getParameterInfo(target, false);
        if (!info) {
            PX_STD::print("PX_ViewControl::remap %s port %d: no parameter %d", name, port.number(), target);
            continue;
        }
        rebind(port, info);
        port.parameterBase = offset;
        // A meter is rebound without connecting; a failed connect skips the value push for that
        // port only.
        if (info->getKind() != k_meter && !provider->connect(&port, target, true)) continue;
        setParameterValue(port.number(), provider->getParameterValueAddress(target));
    }
}

//--- values ----------------------------------------------------------------------------------------

float PX_ViewControl::convertValue(int32_t port, int32_t direction, float value) {
    const PX_ControlPort* target = getPort(port);
    const ParameterInfo* info = target ? target->parameter : nullptr;
    // Without a parameter the value passes through unchanged; a zero range gives the minimum.
    if (!info) return value;
    // All in double: in single precision a half step on a whole-number parameter (4.5 of 0..10)
    // comes back a hair below the half and rounds down.
    const double minimum = info->minValue;
    const double range = static_cast<double>(info->maxValue) - minimum;
    double r = minimum;
    // Direction 0 applies the parameter's travel curve, and any other direction inverts it.
    if (range != 0.0) {
        const double n = (value - minimum) / range;
        // The guarded travel curve: positions outside the range are held at its ends, and a curve
        // whose denominator vanishes falls back to the straight line.
        const double shaped =
            direction == 0 ? PX_TravelCurve::apply(n, info->shape) : PX_TravelCurve::invert(n, info->shape);
        // Inside the range the result is taken as the value moved by what the curve moved its
        // travel, so that the straight curve gives the value back exactly.
        r = shaped <= 0.0 ? minimum : shaped >= 1.0 ? info->maxValue : value + (shaped - n) * range;
    }
    // Example on an integer parameter of 0 to 10 with the straight curve: 4.5 gives n 0.45, shaped
    // 0.45 and r 4.5, then floor(5.0) = 5.
    if (isWholeNumberKind(info->getKind())) r = std::floor(r + 0.5);
    // Rounds to two decimals by magnitude, so halves round away from zero: -0.125 gives 12.5 + 0.5
    // = 13, then 0.13, then -0.13.
    const double rounded = std::floor(std::fabs(r) * 100.0 + 0.5) * 0.01;
    return static_cast<float>(r < 0.0 ? -rounded : rounded);
}

void PX_ViewControl::setParameterValue(int32_t port, const float* value) {
    PX_ControlPort* target = getPort(port);
    if (!target) return;
    // Only stored kinds keep a value; a null value skips the store but still notifies and
    // repaints.
    if (value && target->parameter && isStoredKind(target->parameter->getKind()))
        target->value = convertValue(port, 0, *value);
    // Listeners receive the caller's unconverted value, and only while some control listens to
    // this port.
    if (target->listenerCount != 0)
        broadcast(kTypeViewControl, PX_ViewMsg::kPortChanged, port, const_cast<float*>(value));
    invalidate();
}

void PX_ViewControl::changeValue(int32_t port, const float* value) {
    const PX_ControlPort* target = getPort(port);
    if (!target || !value) return;
    const ParameterInfo* info = target->parameter;
    // An unbound port only updates itself.
    if (!info) {
        setParameterValue(port, value);
        return;
    }
    // A complex value is a data block and goes to the bridge as it is.
    if (info->getKind() == k_complex) {
        setParameter(port, value);
    } else {
        float x = convertValue(port, 0, *value);
        if (isWholeNumberKind(info->getKind())) x = std::floor(x + 0.5f);
        setParameter(port, &x);
    }
    // The port then stores the converted value, and its listeners hear the unconverted one.
    setParameterValue(port, value);
}

void PX_ViewControl::setParameter(int32_t port, const float* value) {
    const PX_ControlPort* target = getPort(port);
    PX_View_Interface* provider = getProvider();
    if (!target || !target->parameter || !provider) return;
    // The bridge gets the value first, then the status line shows it.
    provider->view_setParameter(target->parameter->ParamID, value);
    showValueText(port, value);
}

void PX_ViewControl::showValueText(int32_t port, const float* value) {
    const PX_ControlPort* target = getPort(port);
    // No status text is shown while the view manager has a refresh pending, or when the port has
    // no formatter.
    if (!target || !target->parameter || !target->formatter || !viewMan || viewMan->isRefreshRequested())
        return;
    PX_StatusRecord* record = viewMan->getStatusRecord(0);
    if (!record) return;
    const ParameterInfo* info = target->parameter;
    PX_View_Interface* provider = getProvider();
    // The module row of the parameter becomes the record's owner; title and detail are cut to the
    // record's text size.
    record->owner = provider ? provider->getParameterGroup(info->moduleID) : nullptr;
    PX_STD::StrncpyWhole(record->title, info->longName, PX_StatusRecord::kTextSize);
    record->detail[0] = 0;
    target->formatter->format(viewMan, info, value, record->detail, PX_StatusRecord::kTextSize);
    viewMan->showStatusRecord(0, true);
}

std::vector<uint8_t> PX_ViewControl::parameterBlock(const ParameterInfo* info, const void* record,
                                                    int32_t recordSize) {
    // Accepts only complex parameters with a block size from 1 to kMaxParameterBlock bytes; the
    // negated test also refuses a NaN size.
    if (!info || info->getKind() != k_complex || !(info->maxValue >= 1.0f) ||
        info->maxValue > static_cast<float>(kMaxParameterBlock)) {
        PX_STD::print("%s: no data block to write to %s", name, info ? info->longName : "(none)");
        return {};
    }
    // maxValue holds the block's size in bytes.
    const auto size = static_cast<std::size_t>(info->maxValue);
    const bool text = info->type == PX_ComplexType::kText;
    std::vector<uint8_t> block(size, 0);
    PX_View_Interface* provider = getProvider();
    // A data block starts from the parameter's current block, so a short record overwrites only
    // its leading bytes; a text block starts zeroed.
    if (!text && provider)
        if (const float* last = provider->getParameterValueAddress(info->ParamID))
            std::memcpy(block.data(), last, size);
    // Example: a text block of 16 bytes takes at most 15 record bytes and keeps a zero after them;
    // a 20-byte record written into a 16-byte data block is cut to 16 and logged, while a cut text
    // is not logged.
    const std::size_t room = text ? size - 1 : size;
    std::size_t length = record && recordSize > 0 ? static_cast<std::size_t>(recordSize) : 0;
    if (length > room) {
        if (!text)
            PX_STD::print("%s: a record of %d bytes cut to the %d of %s", name, recordSize,
                          static_cast<int32_t>(room), info->longName);
        length = room;
    }
    if (length > 0) std::memcpy(block.data(), record, length);
    if (text) std::fill(block.begin() + static_cast<std::ptrdiff_t>(length), block.end(), 0);
    return block;
}

bool PX_ViewControl::writeParameterBlock(int32_t port, const void* record, int32_t recordSize) {
    const PX_ControlPort* target = getPort(port);
    std::vector<uint8_t> block = parameterBlock(target ? target->parameter : nullptr, record, recordSize);
    if (block.empty()) return false;
    // Goes through changeValue, so the bridge, the status line and the listeners all see the
    // block.
    changeValue(port, reinterpret_cast<const float*>(block.data()));
    return true;
}

bool PX_ViewControl::writeParameterBlock(const ParameterInfo* info, const void* record, int32_t recordSize) {
    PX_View_Interface* provider = getProvider();
    std::vector<uint8_t> block = parameterBlock(info, record, recordSize);
    if (block.empty() || !provider) return false;
    // Writes straight to the bridge, with no port, status text or listener involved.
    provider->view_setParameter(info->ParamID, reinterpret_cast<const float*>(block.data()));
    return true;
}

float PX_ViewControl::getValue(int32_t port) {
    const PX_ControlPort* target = getPort(port);
    if (!target) {
        PX_STD::print("PX_ViewControl::getValue( %d ) exceeds port in %s", port, name);
        return 0.0f;
    }
    // The converted value last stored by setParameterValue; 0 for a port out of range.
    return target->value;
}

float PX_ViewControl::getMinValue(int32_t port) {
    const PX_ControlPort* target = getPort(port);
    if (!target) {
        PX_STD::print("PX_ViewControl::getMinValue( %d ) exceeds port in %s", port, name);
        return 0.0f;
    }
    // An unbound port reads a minimum of 0 here and a maximum of 1 below; a port out of range
    // reads 0 for both.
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
    // Checks against the slot vector's size, which init bounded by kMaxSlots.
    if (i >= 0 && static_cast<std::size_t>(i) < count) return true;
    PX_STD::print(
        "Error! Index out of bounds in PX_ViewControl::%s(%s*, index). Call will be ignored. Still, "
        "please fix this!",
        operation, kind);
    return false;
}

namespace {

// The first slot of that name; -1 when none.
int32_t slotByName(const char (*names)[32], std::size_t count, const char* slotName) {
    // Names are compared over their full 32 bytes and the first slot wins on a repeated name; a
    // null table or name gives -1.
    for (std::size_t i = 0; names && slotName && i < count; ++i)
        if (std::strncmp(names[i], slotName, 32) == 0) return static_cast<int32_t>(i);
    return -1;
}

} // namespace

void PX_ViewControl::setGraphicByName(PX_Graphic* graphic, const char* slotName) {
    const int32_t slot = slotByName(graphicNames, graphics.size(), slotName);
    // A control without a slot of that name is left as it is, but still passes the graphic on.
    if (slot >= 0) {
        graphics[static_cast<std::size_t>(slot)] = graphic;
        if (graphic) graphic->acquire(1);
        invalidate();
        tellClones(PX_ViewMsg::kMasterGraphic, slot, graphic);
    }
    // Passes along the nextSelected chain, so every selected control takes the graphic into its
    // slot of that name.
    if (nextSelected && nextSelected != this) nextSelected->setGraphicByName(graphic, slotName);
}

void PX_ViewControl::setGraphic(PX_Graphic* graphic, int32_t index) {
    if (!checkSlot(index, graphics.size(), "setGraphic", "graphic")) return;
    PX_ViewControl* selection = viewMan ? viewMan->getSelection() : nullptr;
    // A selected control applies the change by slot name to the whole selection, starting from its
    // head, so selected controls of other types take it too when they have a slot of the same
    // name.
    if (isSelected() && selection) {
        selection->setGraphicByName(graphic, graphicNames[index]);
        if (graphic) graphic->acquire(1);
        return;
    }
    // Otherwise only this slot changes, and clones hear of it through tellClones.
    graphics[static_cast<std::size_t>(index)] = graphic;
    if (graphic) graphic->acquire(1);
    invalidate();
    tellClones(PX_ViewMsg::kMasterGraphic, index, graphic);
}

void PX_ViewControl::setColourByName(PX_Colour* colour, const char* slotName) {
    const int32_t slot = slotByName(colourNames, colours.size(), slotName);
    // Colours are not acquired, unlike graphics.
    if (slot >= 0) {
        colours[static_cast<std::size_t>(slot)] = colour;
        invalidate();
    }
    if (nextSelected && nextSelected != this) nextSelected->setColourByName(colour, slotName);
}

void PX_ViewControl::setColour(PX_Colour* colour, int32_t index) {
    if (!checkSlot(index, colours.size(), "setColour", "colour")) return;
    PX_ViewControl* selection = viewMan ? viewMan->getSelection() : nullptr;
    if (isSelected() && selection) {
        selection->setColourByName(colour, colourNames[index]);
        return;
    }
    colours[static_cast<std::size_t>(index)] = colour;
    invalidate();
    tellClones(PX_ViewMsg::kMasterColour, index, colour);
}

const char* PX_ViewControl::getGraphicName(int32_t i) const {
    // Slot names and slot contents share the bounds of the slot vector; null outside them.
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

//--- geometry -------------------------------------------------------------------------------------

void PX_ViewControl::invalidate() {
    // Does nothing for a hidden control. In edit mode the area is sent even when empty; outside
    // it, only a non-empty area is sent.
    if (!visible || !viewMan) return;
    const PX_Rect area = getVisibleBounds();
    if ((flags & PX_ControlFlag::kEditMode) != 0 || (area.w > 0.0f && area.h > 0.0f))
        viewMan->invalidate(&area);
}

void PX_ViewControl::addControl(PX_ViewControl* child, int32_t childLayerMask, bool offsetByParent) {
    if (!child) return;
    // With offsetByParent the child's tree is shifted by this control's position. The child then
    // gets the layer mask, is registered with the view manager and takes this control's
    // visibility.
    addChild(child);
    if (offsetByParent) child->moveTreeBy({bounds.x, bounds.y});
    child->setLayerMask(childLayerMask);
    if (viewMan) viewMan->registerControl(child, true);
    child->setVisible(visible, -1, false);
}

void PX_ViewControl::moveBy(float dx, float dy, bool withSiblings, bool withSelection) {
    // The old area is taken before the move so that both the old and the new place are repainted.
    const PX_Rect old = getVisibleBounds();
    bounds.x += dx;
    bounds.y += dy;
    // Children move together with all their siblings; the selection chain moves control by
    // control, without those controls' siblings.
    if (PX_ViewControl* child = asControl(firstChild)) child->moveBy(dx, dy, true, false);
    if (withSiblings)
        if (PX_ViewControl* sibling = asControl(next)) sibling->moveBy(dx, dy, true, false);
    if (withSelection && isSelected() && nextSelected && nextSelected != this)
        nextSelected->moveBy(dx, dy, false, true);
    layout();
    if (!visible) return;
    if (old.w > 0.0f && old.h > 0.0f && viewMan) viewMan->invalidate(&old);
    invalidate();
}

void PX_ViewControl::moveTreeBy(PX_Point offset) {
    bounds.x += offset.x;
    bounds.y += offset.y;
    // Descendants are shifted by this control's new position, and later siblings by the same
    // offset as this one.
    if (PX_ViewControl* child = asControl(firstChild)) child->moveTreeBy({bounds.x, bounds.y});
    if (PX_ViewControl* sibling = asControl(next)) sibling->moveTreeBy(offset);
    layout();
}

void PX_ViewControl::scale(float sx, float sy, bool withSiblings, bool withSelection) {
    if (visible) invalidate();
    // Only width and height scale; the control's own corner stays where it is.
    bounds.w *= sx;
    bounds.h *= sy;
    if (PX_ViewControl* child = asControl(firstChild)) {
        child->scale(sx, sy, true, false);
        // Each child keeps its scaled distance from this control's corner: with sx 2, a child 10
        // to the right of it moves 10 further, to 20.
        for (PX_ViewControl* c = child; c; c = asControl(c->next))
            c->moveBy((sx - 1.0f) * (c->bounds.x - bounds.x), (sy - 1.0f) * (c->bounds.y - bounds.y), false,
                      false);
    }
    if (withSiblings)
        if (PX_ViewControl* sibling = asControl(next)) sibling->scale(sx, sy, true, false);
    if (withSelection && isSelected() && nextSelected && nextSelected != this)
        nextSelected->scale(sx, sy, false, true);
    layout();
    if (visible) invalidate();
}

void PX_ViewControl::inset(float left, float top, float right, float bottom, bool withSelection) {
    if (visible) invalidate();
    // Positive amounts grow the control outward and negative ones shrink it. Example: inset(2, 2,
    // 2, 2) turns 10 by 10 at (5, 5) into 14 by 14 at (3, 3).
    bounds.x -= left;
    bounds.y -= top;
    bounds.w += left + right;
    bounds.h += top + bottom;
    // Also a side that is not a number.
    if (!(bounds.w >= kMinInsetSide)) bounds.w = kMinInsetSide;
    if (!(bounds.h >= kMinInsetSide)) bounds.h = kMinInsetSide;
    // The selection chain follows control by control.
    if (withSelection && nextSelected && nextSelected != this)
        nextSelected->inset(left, top, right, bottom, true);
    if (visible) invalidate();
    PX_InsetRecord record{0.0f, left, top, right, bottom};
    // Clones receive the same amounts and apply them unless they are selected.
    tellClones(PX_ViewMsg::kMasterInset, 0, &record);
    layout();
}

void PX_ViewControl::alignInRect(const PX_Rect* rect, int32_t code, bool withSelection) {
    if (!rect) return;
    PX_Rect place = bounds;
    // Only the position changes; moveBy carries the subtree along.
    place.alignTo(*rect, code);
    moveBy(place.x - bounds.x, place.y - bounds.y, false, false);
    if (withSelection && isSelected() && nextSelected && nextSelected != this)
        nextSelected->alignInRect(rect, code, true);
}

float PX_ViewControl::getRelativeX() const {
    const auto* parentControl = dynamic_cast<const PX_ViewControl*>(parent);
    // The position is relative to the parent control's corner; a control without a parent control
    // answers its absolute position.
    return parentControl ? bounds.x - parentControl->bounds.x : bounds.x;
}

float PX_ViewControl::getRelativeY() const {
    const auto* parentControl = dynamic_cast<const PX_ViewControl*>(parent);
    return parentControl ? bounds.y - parentControl->bounds.y : bounds.y;
}

void PX_ViewControl::getTotalBounds(PX_Rect* out, bool unite) {
    if (!out) return;
    // With unite the rect grows by this control and its later siblings; without it the rect starts
    // as this control's bounds. In edit mode the children's bounds are added as well.
    if (unite) {
        out->unite(bounds);
        if (PX_ViewControl* sibling = asControl(next)) sibling->getTotalBounds(out, true);
    } else {
        *out = bounds;
    }
    if ((flags & PX_ControlFlag::kEditMode) != 0)
        if (PX_ViewControl* child = asControl(firstChild)) child->getTotalBounds(out, true);
}

PX_Rect PX_ViewControl::getVisibleBounds() {
    PX_Rect area = bounds;
    // In edit mode the area is the control together with all its children, unclipped.
    if ((flags & PX_ControlFlag::kEditMode) != 0) {
        getTotalBounds(&area, false);
        return area;
    }
    const PX_ViewControl* parentControl = asControl(parent);
    if (!parentControl) return area;
    area = getPaintBounds();
    if (!parentControl->clipsChildren()) return area;
    const PX_Rect& clip = parentControl->bounds;
    const PX_Rect common = area.intersection(clip);
    // A control wholly outside a clipping parent answers an empty area at its paint corner, which
    // invalidate then skips outside edit mode.
    if (!(common.w > 0.0f && common.h > 0.0f)) return {area.x, area.y, 0.0f, 0.0f};
    return common;
}

//--- visibility --------------------------------------------------------------------------------------

void PX_ViewControl::setVisible(bool on, int32_t mask, bool withSiblings) {
    // A mask of -1 reaches every layer. Children always follow with -1, so hiding a control hides
    // its whole subtree.
    if ((mask & layerMask) != 0) {
        if (visible && !on) invalidate();
        // A control whose visibility is set here is also deselected.
        flags &= ~PX_ControlFlag::kSelected;
        visible = on;
        if (PX_ViewControl* child = asControl(firstChild)) child->setVisible(on, -1, true);
    }
    if (withSiblings)
        if (PX_ViewControl* sibling = asControl(next)) sibling->setVisible(on, mask, true);
    // Repaints after the change, which covers a control being shown; a control being hidden was
    // repainted before it went.
    invalidate();
}

//--- hit tests -----------------------------------------------------------------------------------

bool PX_ViewControl::liesAbove(const PX_ViewControl* candidate) const {
    // A null candidate counts as level 0.
    const int32_t candidateLevel = candidate ? candidate->getZLevel() : 0;
    // A control at level 0, or above the candidate's level, wins; on the same level the later
    // overlay wins.
    if (zLevel == 0 || zLevel > candidateLevel) return true;
    if (zLevel < candidateLevel || !viewMan) return false;
    return viewMan->findOverlay(this) > viewMan->findOverlay(candidate);
}

PX_ViewControl* PX_ViewControl::getControlInPoint(PX_Point point, bool logRelative,
                                                  PX_ViewControl* candidate) {
    const bool inside = bounds.holds(point);
    const bool editing = (flags & PX_ControlFlag::kEditMode) != 0;
    if (PX_ViewControl* sibling = asControl(next)) {
        // Later siblings are searched first, with this control as the candidate when it holds the
        // point, so of overlapping siblings the later one wins, which matches the drawing order of
        // drawInRect.
        PX_ViewControl* best = isVisible(true) && inside && liesAbove(candidate) ? this : candidate;
        if (PX_ViewControl* found = sibling->getControlInPoint(point, logRelative, best)) return found;
    }
    if (!isVisible(true)) return nullptr;
    if (logRelative) PX_STD::print("getControlInPoint RELATIVE");
    PX_ViewControl* child = asControl(firstChild);
    // In edit mode the children are searched even when the point lies outside this control.
    if (!inside && !(child && editing)) return nullptr;
    if (!liesAbove(candidate) && !editing) return nullptr;
    PX_ViewControl* result = nullptr;
    if (child) {
        // Children start with no candidate, so the best child is chosen among the children alone.
        result = child->getControlInPoint(point, logRelative, nullptr);
    } else if (zLevel == 0 && candidate) {
        // A plain control whose parent lies below the candidate leaves the point to it.
        const PX_ViewControl* parentControl = asControl(parent);
        const int32_t candidateLevel = candidate->getZLevel();
        if (parentControl && (parentControl->getZLevel() < candidateLevel ||
                              (parentControl->getZLevel() == candidateLevel && viewMan &&
                               viewMan->findOverlay(parentControl) < viewMan->findOverlay(candidate))))
            result = candidate;
    }
    if (result) return result;
    // When no child claims the point, this control takes it if the point lies inside.
    return inside ? this : nullptr;
}

PX_ViewControl* PX_ViewControl::getNextControlInPoint(PX_Point point) {
    // Starts from the first sibling, or from the root for a control without a parent.
    PX_ViewControl* first = parent    ? asControl(parent->firstChild)
                            : viewMan ? viewMan->getRootControl()
                                      : nullptr;
    PX_ViewControl* nearest = nullptr;
    // Keeps the last visible earlier sibling that holds the point, the one just below this control
    // in order; null when there is none.
    for (PX_ViewControl* c = first; c && c != this; c = asControl(c->next))
        if (c->isVisible(true) && c->bounds.holds(point)) nearest = c;
    return nearest;
}

PX_ViewControl* PX_ViewControl::getControlInRect(const PX_Rect* rect, bool logRelative) {
    if (!rect) return nullptr;
    if (logRelative) PX_STD::print("getControlInRect RELATIVE");
    // The first visible control in the chain whose area meets the rect wins, or else its deepest
    // child that meets it; in edit mode the area includes the children.
    for (PX_ViewControl* c = this; c; c = asControl(c->next)) {
        if (!c->isVisible(true)) continue;
        PX_Rect area = c->bounds;
        if ((c->flags & PX_ControlFlag::kEditMode) != 0) c->getTotalBounds(&area, false);
        if (!area.meets(*rect)) continue;
        if (PX_ViewControl* child = asControl(c->firstChild))
            if (PX_ViewControl* found = child->getControlInRect(rect, logRelative)) return found;
        return c;
    }
    return nullptr;
}

//--- drawing -------------------------------------------------------------------------------------

void PX_ViewControl::drawInRect(PX_Context* context, const PX_Rect* rect, bool drawSelf, bool drawOverlay,
                                bool withSiblings) {
    // Siblings are called with withSiblings false, so the loop at the end alone walks the chain
    // and no sibling draws the rest again.
    if (!context || !rect) return;
    if (isVisible(true)) {
        // The font is reset before and after the children, so no control inherits another's font.
        context->setFont(nullptr);
        PX_ViewControl* child = asControl(firstChild);
        if (bounds.meets(*rect)) {
            if (drawSelf) draw(context);
            if (drawOverlay) drawEditOverlay(context);
            if (child) child->drawInRect(context, rect, drawSelf, drawOverlay, true);
            context->setFont(nullptr);
            // The lock is drawn after the children, on top of them.
            if (drawOverlay) drawLock(context);
        } else if (child && ((flags & PX_ControlFlag::kEditMode) != 0 || !clipsChildren())) {
            child->drawInRect(context, rect, drawSelf, drawOverlay, true);
        }
    }
    // The later siblings one after another, each drawing its own subtree.
    for (PX_ViewControl* sibling = withSiblings ? asControl(next) : nullptr; sibling;
         sibling = asControl(sibling->next))
        sibling->drawInRect(context, rect, drawSelf, drawOverlay, false);
}

void PX_ViewControl::drawTree(PX_Context* context, bool withSiblings) {
    if (!context) return;
    // Draws with no rect, visibility or clipping test; children follow their parent, and siblings
    // run in a loop as in drawInRect.
    draw(context);
    if (PX_ViewControl* child = asControl(firstChild)) child->drawTree(context, true);
    for (PX_ViewControl* sibling = withSiblings ? asControl(next) : nullptr; sibling;
         sibling = asControl(sibling->next))
        sibling->drawTree(context, false);
}

uint32_t PX_ViewControl::overlayColour() const {
    // Columns: not selected, selected, inside a selected control, both.
    static constexpr uint32_t kPlain[] = {0x8080FF40u, 0xFF0000FFu, 0x8080FFA0u, 0xFF0000A0u};
    static constexpr uint32_t kSurfaceOrFilter[] = {0x80FFFF40u, 0x00FFFFFFu, 0x8080FFA0u, 0x00FFFFA0u};
    static constexpr uint32_t kLightOrPrimitive[] = {0x80FF8040u, 0x00FF00FFu, 0x80FF80A0u, 0x00FF00A0u};
    // Example: a selected control inside another selected one uses column 3. The
    // light-or-primitive bit is tested first, so it wins over the surface and filter bits.
    const int32_t column = (isSelected() ? 1 : 0) + ((flags & PX_ControlFlag::kInsideSelected) != 0 ? 2 : 0);
    if ((typeMask & PX_ControlType::kLightOrPrimitive) != 0) return kLightOrPrimitive[column];
    if ((typeMask & (PX_ControlType::kSurface | PX_ControlType::kGraphicFilter)) != 0)
        return kSurfaceOrFilter[column];
    return kPlain[column];
}

void PX_ViewControl::drawEditOverlay(PX_Context* context) {
    if (!context) return;
    if ((flags & PX_ControlFlag::kEditMode) == 0) {
        // Outside edit mode only the key-focus marker is drawn, and focusMarkFlag records that it
        // was.
        if (viewMan && viewMan->isKeyControl() && viewMan->getFocusControl() == this && canTakeKeyFocus()) {
            context->setPaintColour(kFocusColour);
            drawStateMarker(context, false, 0, 0);
            focusMarkFlag = true;
        }
        return;
    }
    const float x = bounds.x, y = bounds.y, w = bounds.w, h = bounds.h;
    context->setPaintColour(overlayColour());
    // The frame is drawn half a pixel inside, so its one-pixel line falls within the bounds.
    context->drawRect({x + 0.5f, y + 0.5f, w - 1.0f, h - 1.0f}, 1.0f);
    constexpr uint32_t kFixed =
        PX_ControlFlag::kLocked | PX_ControlFlag::kNoLockItem | PX_ControlFlag::kNoResize;
    // Resize handles appear only on a selected control that is not inside another selected one and
    // is neither locked nor fixed in size, and only with live scaling on.
    if (isSelected() && (flags & PX_ControlFlag::kInsideSelected) == 0 && (flags & kFixed) == 0 && viewMan &&
        viewMan->isLiveScaleOn()) {
        // Example: bounds 100 wide at x 0 put the handle columns at 0, 48 and 95, each 5 wide.
        const float left = x, centre = x + w / 2.0f - 2.0f, right = x + w - 5.0f;
        const float top = y, middle = y + h / 2.0f - 2.0f, bottom = y + h - 5.0f;
        const PX_Point handles[] = {{left, top},     {centre, top},  {right, top},     {left, middle},
                                    {right, middle}, {left, bottom}, {centre, bottom}, {right, bottom}};
        for (const PX_Point& corner : handles) context->fillRect({corner.x, corner.y, 5.0f, 5.0f});
    }
    // The name is written only for controls with one of the type bits in kKindBits.
    if ((typeMask & kKindBits) != 0) {
        context->setFontSize(10.0f);
        context->drawText(name, bounds, 0, false);
    }
}

void PX_ViewControl::drawFace(PX_Context* context, PX_Colour* fill, PX_Colour* border) {
    if (!context) return;
    // A null fill or border skips that part.
    if (fill) {
        context->setPaintColour(fill);
        context->fillRect(bounds);
    }
    if (border) {
        context->setPaintColour(border);
        context->drawRect({bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f}, 1.0f);
    }
}

void PX_ViewControl::drawLock(PX_Context* context) {
    if (!context || !visible) return;
    bool locked = false;
    // The control counts as locked when any bound port's parameter carries the locked flag.
    for (const PX_ControlPort& port : ports)
        locked = locked || (port.parameter && (port.parameter->flags & PX_EditorParamFlag::kLocked) != 0);
    if (!locked) return;
    if (PX_Graphic* lock = viewMan ? viewMan->findGraphic("Lock") : nullptr) {
        // Counted once: the graphic stays in use while any control shows it.
        if (lock->getUseCount() == 0) lock->acquire(1);
        float w = lock->getWidth(), h = lock->getHeight();
        // Scales the graphic down, keeping its shape, first to the height and then to the width.
        // Example: 20 by 40 in bounds of 30 by 20 becomes 10 by 20, placed 10 in from the left at
        // the bottom.
        if (h > bounds.h && h > 0.0f) {
            w *= bounds.h / h;
            h = bounds.h;
        }
        if (w > bounds.w && w > 0.0f) {
            h *= bounds.w / w;
            w = bounds.w;
        }
        lock->drawScaled(context, {bounds.x + (bounds.w - w) / 2.0f, bounds.y + bounds.h - h, w, h}, 1.0f);
        return;
    }
    // Without the "Lock" graphic, the word "locked" is drawn in its place.
    context->setPaintColour(kLockColour);
    context->setFontSize(10.0f);
    context->drawText("locked", bounds, 1, true);
}

void PX_ViewControl::drawStateMarker(PX_Context* context, bool fill, uint32_t frameColour,
                                     uint32_t fillColour) {
    if (!context) return;
    // The marker lies one pixel inside the bounds; a colour of 0 keeps the current paint colour.
    const PX_Rect marker{bounds.x + 1.0f, bounds.y + 1.0f, bounds.w - 2.0f, bounds.h - 2.0f};
    if (isRound()) {
        const PX_Point centre{marker.x + marker.w / 2.0f, marker.y + marker.h / 2.0f};
        // The radius is half the shorter side less one pixel, so the circle's two-pixel line stays
        // inside.
        const float radius = (marker.w > marker.h ? marker.h : marker.w) / 2.0f - 1.0f;
        if (fill) {
            if (fillColour) context->setPaintColour(fillColour);
            context->drawArc(centre, 0.0f, radius, 0.0f, 360.0f);
        }
        if (frameColour) context->setPaintColour(frameColour);
        context->drawCircle(centre, radius, 2.0f);
        return;
    }
    if (fill) {
        if (fillColour) context->setPaintColour(fillColour);
        context->fillRect(marker);
    }
    if (frameColour) context->setPaintColour(frameColour);
    context->drawRect(marker, 2.0f);
}

void PX_ViewControl::drawMidiLearnState(PX_Context* context) {
    std::vector<const ParameterInfo*> learnable;
    // Learnable parameters are collected before the argument checks, and nothing is drawn when
    // there are none.
    collectLearnableParameters(learnable);
    if (!context || !viewMan || learnable.empty()) return;
    PX_PreferencesView* store = viewMan->getPreferenceStore();
    MidiAssignMap* assignments = store ? store->getMidiAssignMap() : nullptr;
    bool assigned = false, learning = false;
    for (const ParameterInfo* info : learnable) {
        // The marker is filled when any learnable parameter has a MIDI assignment; the frame uses
        // "CC select" while any of them is being learned, and "CC unset" otherwise.
        assigned = assigned || (assignments && assignments->findAssignForParameter(info->ParamID));
        learning = learning || viewMan->isMidiLearnParameter(info->ParamID);
    }
    const PX_Colour* fill = viewMan->findColour("CC set");
    const PX_Colour* frame = viewMan->findColour(learning ? "CC select" : "CC unset");
    drawStateMarker(context, assigned, frame ? frame->packedRGBA() : 0u, fill ? fill->packedRGBA() : 0u);
}

void PX_ViewControl::setEditMode(bool on, bool withSiblings) {
    // Children follow with all their siblings; this control's own siblings follow only when asked.
    setFlags(PX_ControlFlag::kEditMode, on);
    if (auto* child = dynamic_cast<PX_ViewControl*>(firstChild)) child->setEditMode(on, true);
    if (withSiblings)
        if (auto* sibling = dynamic_cast<PX_ViewControl*>(next)) sibling->setEditMode(on, true);
}

//--- attached labels, learnable parameters, types ------------------------------------------------

namespace {

// The control as a caption label: a control of the type "Label" that implements the label's side.
PX_CaptionLabel* asLabel(PX_ViewControl* control) {
    const PX_ControlPrototype* type = control ? control->getPrototype() : nullptr;
    // Both the type name and the C++ type must match.
    if (!type || std::strncmp(type->name, "Label", sizeof type->name) != 0) return nullptr;
    return dynamic_cast<PX_CaptionLabel*>(control);
}

} // namespace

PX_ViewControl* PX_ViewControl::createAttachedLabel(uint32_t labelFlags) {
    PX_ViewControl* label = viewMan ? viewMan->createControl("Label", nullptr) : nullptr;
    PX_CaptionLabel* caption = asLabel(label);
    if (!caption) {
        PX_STD::print("PX_ViewControl::createAttachedLabel: no label for %s", name);
        // A created control that is not a caption label is deleted again.
        delete label;
        return nullptr;
    }
    caption->setText(name);
    caption->setParentLabel(true);
    addControl(label, -1, true);
    const PX_Rect area = bounds;
    // The alignment code is the flags divided by 256: 0x0300 gives code 3.
    label->alignInRect(&area, static_cast<int32_t>(labelFlags / 256), false);
    // Only the label enters edit mode, without its siblings.
    label->setEditMode(true, false);
    label->setVisible(true, -1, false);
    label->invalidate();
    return label;
}

void PX_ViewControl::setAttachedLabelText(const char* text) {
    // A control that clips its children keeps its label text.
    if (clipsChildrenFlag) return;
    // Only a first child that is a caption label is changed.
    if (PX_CaptionLabel* caption = asLabel(asControl(firstChild))) caption->setText(text ? text : "");
}

const char* PX_ViewControl::getAttachedLabelText() {
    if (PX_CaptionLabel* caption = asLabel(asControl(firstChild))) return caption->getText();
    // A label control answers its own text.
    if (PX_CaptionLabel* self = asLabel(this)) return self->getText();
    return nullptr;
}

int32_t PX_ViewControl::collectLearnableParameters(std::vector<const ParameterInfo*>& list) {
    for (const PX_ControlPort& port : ports)
        if (isLearnable(port.parameter)) list.push_back(port.parameter);
    // Answers the number of ports, not the number of parameters added; the list is appended to,
    // not cleared.
    return getNumPorts();
}

void PX_ViewControl::findControlsOfType(const char* typeName, std::vector<PX_ViewControl*>& list) {
    if (!typeName) return;
    // Visits this control, its later siblings and every descendant, depth first in tree order.
    for (PX_ViewControl* c = this; c; c = asControl(c->next)) {
        const PX_ControlPrototype* type = c->getPrototype();
        if (type && std::strncmp(type->name, typeName, sizeof type->name) == 0) list.push_back(c);
        if (PX_ViewControl* child = asControl(c->firstChild)) child->findControlsOfType(typeName, list);
    }
}

//--- preferences -----------------------------------------------------------------------------------

namespace {

// The section of a control's preference: its name for scope 0, its type name for scope 1; none
// for a type-wide preference of a control without a type, and for other scopes.
const char* preferenceSection(const PX_ViewControl& control, const PX_PreferenceDefinition& definition) {
    if (definition.type == 0) return control.getName();
    const PX_ControlPrototype* type = definition.type == 1 ? control.getPrototype() : nullptr;
    return type ? type->name : nullptr;
}

// Each definition the control offers that has a section, with its section and key.
template <typename Visit>
void visitPreferences(PX_ViewControl& control, Visit&& visit) {
    std::vector<const PX_PreferenceDefinition*> definitions;
    control.getPreferences(definitions);
    for (const PX_PreferenceDefinition* definition : definitions) {
        const char* section = definition ? preferenceSection(control, *definition) : nullptr;
        if (!section) continue;
        char key[PX_PreferenceDefinition::kTextSize];
        // The key is copied into a bounded buffer before the visitor sees it.
        PX_STD::StrncpyWhole(key, definition->property, sizeof key);
        visit(*definition, section, key);
    }
}

} // namespace

void PX_ViewControl::registerPreferences(bool withSiblings,
                                         std::vector<const PX_PreferenceDefinition*>& list) {
    for (PX_ViewControl* c = this; c && viewMan; c = withSiblings ? asControl(c->next) : nullptr) {
        visitPreferences(
            *c, [&](const PX_PreferenceDefinition& definition, const char* section, const char* key) {
                // A preference not yet stored is seeded from the definition's default.
                if (!viewMan->getPreference(section, key, definition.id)) {
                    char value[PX_PreferenceDefinition::kTextSize];
                    PX_STD::StrncpyWhole(value, definition.defaultValue, sizeof value);
                    viewMan->setPreference(section, key, value, definition.id, definition.type, false);
                }
                // Each definition enters the list once, however many controls offer it.
                if (std::find(list.begin(), list.end(), &definition) == list.end())
                    list.push_back(&definition);
                viewMan->setPreferenceGUIInfo(section, key, definition.id, &definition);
                // Only a control that owns the key listens to it, and unregisterPreferences
                // removes these same listeners.
                if (c->ownsPreference(key)) viewMan->registerListenerToPreference(section, key, c);
            });
        // Children follow with their siblings; this control's own siblings only with withSiblings.
        if (PX_ViewControl* child = asControl(c->firstChild)) child->registerPreferences(true, list);
    }
}

void PX_ViewControl::unregisterPreferences(bool withSiblings) {
    for (PX_ViewControl* c = this; c && viewMan; c = withSiblings ? asControl(c->next) : nullptr) {
        visitPreferences(*c, [&](const PX_PreferenceDefinition&, const char* section, const char* key) {
            // Only owned keys were registered as listeners, so only those are removed.
            if (!c->ownsPreference(key)) return;
            PX_STD::print("unregister %s from prefs", c->getName());
            viewMan->unregisterListenerToPreference(section, key, c);
        });
        if (PX_ViewControl* child = asControl(c->firstChild)) child->unregisterPreferences(true);
    }
}
