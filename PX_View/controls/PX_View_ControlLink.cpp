/*
 * Couples two controls so that each mouse gesture on the link reaches both. Every handler first
 * drops disposed linked controls, then forwards to linkedControl1 (through firstPoint, which
 * mirrors when alt was held at the press) and to linkedControl2. The press state (pressed,
 * rightPressed, pressPoint, mirror) and activeCountdown, which timer() counts down, decide whether
 * the active graphic is drawn. Slots are filled by setLinkedControl from the edit menu or from
 * PROPERTY lines, cleared by the going message, and written back by name; findControlBelow and
 * getControlInPoint share lookingBelow so that a search from the root skips the link.
 */
#include "PX_View/controls/PX_View_ControlLink.h"

#include "PX_Files/PX_FileService.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/controls/PX_View_Knob.h"
#include "PX_View/controls/PX_View_Slider.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

// One integer port, "dummyParam"; its values reach setParameterValue, which ignores them.
constexpr int32_t kDummyKinds[] = {k_integer};
constexpr PX_PortDefinition kLinkPorts[] = {{0, "dummyParam", 1, kDummyKinds}};
// Graphic 0 is always drawn as the background; graphic 1 is drawn over it while pressed or while
// activeCountdown runs.
constexpr char kLinkGraphics[][32] = {"ControlLinkBackground", "ControlLinkActiveState"};
// Modifier bits tested in mouseDown: the right button opens the context menu, and alt sets mirror
// for the whole gesture.
constexpr int32_t kRightButton = 2;
constexpr int32_t kAlt = 8;
// Buffer length handed to fprintf for each PROPERTY line.
constexpr int kPropertyLine = 512;

// A null control counts as not disposed, so dropDisposedLinks leaves an empty slot as it is.
bool isDisposed(const PX_ViewControl* control) {
    return control && (control->getFlags() & PX_ControlFlag::kDisposed) != 0;
}

// Found by dynamic_cast, so any class derived from the link also counts as a link.
bool isLink(const PX_ViewControl* control) {
    return dynamic_cast<const PX_View_ControlLink*>(control) != nullptr;
}

// The parameter of port 0 of a knob or slider; none for other controls.
const ParameterInfo* faderParameter(PX_ViewControl* control) {
    // A linked control of any other class, or a knob or slider without port 0, adds nothing to the
    // context menu.
    if (!dynamic_cast<PX_View_Knob*>(control) && !dynamic_cast<PX_View_Slider*>(control)) return nullptr;
    const PX_ControlPort* port = control->getPort(0);
    return port ? port->parameter : nullptr;
}

} // namespace

PX_View_ControlLink::PX_View_ControlLink(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    // The name comes from the serial number: serial 7 gives "ControlLink 7".
    PX_STD::Sprintf(name, "ControlLink %d", serialNumber);
    init(0, 1, kLinkPorts, 0, nullptr, 0, nullptr, 2, kLinkGraphics, true);
    visible = true;
}

PX_ViewControl* PX_View_ControlLink::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_ControlLink(viewManager, rect);
}

const PX_ControlPrototype* PX_View_ControlLink::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("ControlLink");
}

//--- links -------------------------------------------------------------------------------------------

bool PX_View_ControlLink::setLinkedControl(int32_t which, PX_ViewControl* control) {
    // A null control passes this check and clears the slot; any which other than 1 selects slot 2,
    // and the callers here pass only 1 or 2.
    if (control && (control == this || isLink(control))) {
        // A link among the linked controls would pass each gesture to itself without end.
        PX_STD::print("%s: refused %s as linkedControl%d: a link cannot link itself or another link", name,
                      control->getName(), which);
        return false;
    }
    (which == 1 ? linkedControl1 : linkedControl2) = control;
    return true;
}

void PX_View_ControlLink::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    // The same control can sit in both slots, so each slot is checked; the base still gets the
    // message.
    if (message == PX_ViewMsg::kControlGoing && sender) {
        if (sender == linkedControl1) linkedControl1 = nullptr;
        if (sender == linkedControl2) linkedControl2 = nullptr;
    }
    PX_ViewControl::receive(sender, message, argument, pointer);
}

void PX_View_ControlLink::dropDisposedLinks() {
    if (isDisposed(linkedControl1)) linkedControl1 = nullptr;
    if (isDisposed(linkedControl2)) linkedControl2 = nullptr;
}

PX_ViewControl* PX_View_ControlLink::findControlBelow() {
    // Searches from the link's centre: bounds {10, 20, 40, 30} give the point {30, 35}.
    PX_ViewControl* root = viewMan ? viewMan->getRootControl() : nullptr;
    if (!root) return nullptr;
    // lookingBelow is set only around the search, so that the getControlInPoint override hides the
    // link for this one call.
    lookingBelow = true;
    PX_ViewControl* below =
        root->getControlInPoint({bounds.x + bounds.w * 0.5f, bounds.y + bounds.h * 0.5f}, false, nullptr);
    lookingBelow = false;
    return below;
}

PX_ViewControl* PX_View_ControlLink::getControlInPoint(PX_Point point, bool logRelative,
                                                       PX_ViewControl* candidate) {
    // In edit mode the link stays findable, so the designer can still select it during a
    // below-search.
    if (!lookingBelow || (flags & PX_ControlFlag::kEditMode) != 0)
        return PX_ViewControl::getControlInPoint(point, logRelative, candidate);
    // The search passes over the link as if it were hidden.
    const bool wasVisible = visible;
    // visible is restored right after the base search, so the link is hidden only while that
    // search runs.
    visible = false;
    PX_ViewControl* found = PX_ViewControl::getControlInPoint(point, logRelative, candidate);
    visible = wasVisible;
    return found;
}

//--- gestures ----------------------------------------------------------------------------------------

PX_Point PX_View_ControlLink::firstPoint(PX_Point point) const {
    // Reflects the point through pressPoint: a press at (100, 50) dragged to (110, 40) sends (90,
    // 60), so the first control moves the opposite way on both axes.
    return mirror ? PX_Point{2.0f * pressPoint.x - point.x, 2.0f * pressPoint.y - point.y} : point;
}

bool PX_View_ControlLink::mouseDown(PX_Point point, int32_t modifiers) {
    dropDisposedLinks();
    pressed = true;
    activeCountdown = kActiveTicks;
    // Mirror is fixed here at the press; pressing or releasing alt during the drag does not change
    // it.
    pressPoint = lastPoint = point;
    mirror = (modifiers & kAlt) != 0;
    // A right press forwards nothing, opens the context menu only when a slot is filled, and
    // answers false. rightPressed then keeps mouseDrag and mouseUp from forwarding.
    if ((modifiers & kRightButton) != 0) {
        rightPressed = true;
        pressed = false;
        if ((linkedControl1 || linkedControl2) && viewMan) {
            viewMan->beginMenu(this, point, 0);
            buildContextMenu(0);
            viewMan->showMenu(0);
        }
        return false;
    }
    rightPressed = false;
    bool tracked = false;
    // The call stands before "|| tracked", so both controls get the press even when the first one
    // already tracks it.
    if (linkedControl1) tracked = linkedControl1->handleMouseDown(firstPoint(point), modifiers) || tracked;
    if (linkedControl2) tracked = linkedControl2->handleMouseDown(point, modifiers) || tracked;
    // When neither control tracks the press, only the countdown keeps the active graphic drawn.
    if (!tracked) pressed = rightPressed = false;
    invalidate();
    return tracked;
}

void PX_View_ControlLink::mouseDrag(PX_Point point) {
    dropDisposedLinks();
    if (rightPressed) return;
    activeCountdown = kActiveTicks;
    lastPoint = point;
    if (linkedControl1) linkedControl1->handleMouseDrag(firstPoint(point));
    if (linkedControl2) linkedControl2->handleMouseDrag(point);
    invalidate();
}

void PX_View_ControlLink::mouseUp(PX_Point point) {
    dropDisposedLinks();
    // The final point reaches both controls as a drag before their mouseUp; mouseDrag returns at
    // once after a right press.
    mouseDrag(point);
    // Kept before the flags are cleared, so a right press sends no mouseUp to the linked controls.
    const bool wasRight = rightPressed;
    pressed = rightPressed = false;
    if (!wasRight) {
        if (linkedControl1) linkedControl1->handleMouseUp(firstPoint(point));
        if (linkedControl2) linkedControl2->handleMouseUp(point);
    }
    invalidate();
}

void PX_View_ControlLink::mouseDoubleClick(PX_Point point, int32_t modifiers) {
    dropDisposedLinks();
    // Double clicks are not mirrored: both controls get the same point.
    if (linkedControl1) linkedControl1->mouseDoubleClick(point, modifiers);
    if (linkedControl2) linkedControl2->mouseDoubleClick(point, modifiers);
    invalidate();
}

void PX_View_ControlLink::mouseWheel(float amount, int32_t modifiers) {
    dropDisposedLinks();
    activeCountdown = kActiveTicks;
    // Both controls get the same amount, whatever mirror holds.
    if (linkedControl1) linkedControl1->mouseWheel(amount, modifiers);
    if (linkedControl2) linkedControl2->mouseWheel(amount, modifiers);
    invalidate();
}

void PX_View_ControlLink::timer() {
    // With kActiveTicks 3 the count goes 3, 2, 1, 0, and the redraw comes only at the step to 0,
    // which removes the active graphic; at 0 nothing happens.
    if (activeCountdown > 0 && --activeCountdown == 0) invalidate();
}

//--- menus -------------------------------------------------------------------------------------------

void PX_View_ControlLink::buildContextMenu(int32_t menu) {
    dropDisposedLinks();
    // Cleared on each build so that no parameter from an earlier menu remains; count is the number
    // of filled entries.
    std::fill(std::begin(menuParameters), std::end(menuParameters), nullptr);
    int32_t count = 0;
    for (PX_ViewControl* linked : {linkedControl1, linkedControl2})
        if (const ParameterInfo* info = faderParameter(linked)) menuParameters[count++] = info;
    // Two entries are ordered by ascending long name: "Cutoff" and "Attack" list "Attack" first.
    if (count == 2 && std::strcmp(menuParameters[1]->longName, menuParameters[0]->longName) < 0)
        std::swap(menuParameters[0], menuParameters[1]);
    addParameterMenuItems(menu, viewMan, menuParameters, count);
}

int32_t PX_View_ControlLink::addLinkMenu(const char* title, PX_ViewControl* current) {
    // The submenu id is kept as linkMenu1 or linkMenu2; each control answering the broadcast adds
    // itself, and performMenuCommand matches an item's upper half against these ids.
    const int32_t submenu = viewMan->addSubMenu(0, title, 0);
    broadcast(PX_Object::kTypeViewControl, PX_ViewMsg::kCollectLinks, submenu, current);
    return submenu;
}

bool PX_View_ControlLink::buildEditMenu(PX_Point point, bool show) {
    dropDisposedLinks();
    // Nothing is added when the knob's shared edit menu start refuses; the answer is false in
    // either case.
    if (!PX_View_Knob::beginEditMenu(this, point, show)) return false;
    linkMenu1 = addLinkMenu("Linked Control 1", linkedControl1);
    linkMenu2 = addLinkMenu("Linked Control 2", linkedControl2);
    if (show) viewMan->showMenu(0);
    return false;
}

bool PX_View_ControlLink::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    if (chosen <= 0 || !record) return false;
    // An item's value packs the command into its low 16 bits and the submenu id into its high 16
    // bits.
    const int32_t command = record->value & 0xFFFF;
    const int32_t index = (record->value >> 16) & 0xFFFF;
    dropDisposedLinks();
    if (owner == 0 && command == kLockParameters) {
        // The item toggles: a checked item unlocks and an unchecked one locks.
        const bool lock = (record->flags & PX_MenuFlag::kChecked) == 0;
        PX_View_Interface* provider = getProvider();
        for (PX_ViewControl* linked : {linkedControl1, linkedControl2}) {
            // Only knobs with a port-0 parameter are locked and redrawn; other linked controls are
            // skipped.
            if (!dynamic_cast<PX_View_Knob*>(linked) || !linked->getPort(0) || !linked->getPort(0)->parameter)
                continue;
            if (provider)
                provider->setParameterLock(const_cast<ParameterInfo*>(linked->getPort(0)->parameter), lock);
            linked->invalidate();
        }
        invalidate();
        return true;
    }
    if ((owner == 0 || owner == PX_MenuFlag::kDesignOwner) && command == kAttachCommand &&
        (index == linkMenu1 || index == linkMenu2)) {
        // The item's target is the control that answered the link query; the command is consumed
        // even when setLinkedControl refuses it.
        auto* chosenControl = dynamic_cast<PX_ViewControl*>(static_cast<PX_Tree*>(record->target));
        const int32_t which = index == linkMenu1 ? 1 : 2;
        if (chosenControl && setLinkedControl(which, chosenControl))
            PX_STD::print("linked control %d: %s", which, chosenControl->getName());
        return true;
    }
    return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}

//--- drawing -----------------------------------------------------------------------------------------

void PX_View_ControlLink::draw(PX_Context* context) {
    if (!context) return;
    if (graphics[0]) graphics[0]->draw(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    if (graphics[1] && (pressed || activeCountdown > 0))
        graphics[1]->draw(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
}

void PX_View_ControlLink::drawMidiLearnState(PX_Context* context) {
    dropDisposedLinks();
    if (!midiLearnable) return;
    // The first filled slot shows the learn state; the base draws it only when both slots are
    // empty, and nothing is drawn when learning is off.
    if (PX_ViewControl* shown = linkedControl1 ? linkedControl1 : linkedControl2)
        shown->drawMidiLearnState(context);
    else
        PX_ViewControl::drawMidiLearnState(context);
}

int32_t PX_View_ControlLink::collectLearnableParameters(std::vector<const ParameterInfo*>& list) {
    dropDisposedLinks();
    int32_t count = 0;
    for (PX_ViewControl* linked : {linkedControl1, linkedControl2})
        if (linked) count += linked->collectLearnableParameters(list);
    return count;
}

//--- skin lines and properties -------------------------------------------------------------------------

void PX_View_ControlLink::writeProperties(PX_VirtualFile* writer) {
    dropDisposedLinks();
    PX_ViewControl::writeProperties(writer);
    if (!writer) return;
    // Controls are written by name after the base's lines; an empty slot writes nothing, and
    // isMidiLearnable is written only as "no", so the default true needs no line.
    if (linkedControl1)
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='linkedControl1' id='1' value='%s'",
                        name, linkedControl1->getName());
    if (linkedControl2)
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='linkedControl2' id='1' value='%s'",
                        name, linkedControl2->getName());
    if (!midiLearnable)
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='isMidiLearnable' id='1' value='no'",
                        name);
}

void PX_View_ControlLink::setProperty(const char* propertyName, int32_t id, const char* value) {
    if (propertyName && value) {
        // A name that is not found is logged and clears the slot; a found control goes through
        // setLinkedControl, so a link named here is refused and the slot keeps its value.
        for (int32_t which = 1; which <= 2; ++which) {
            const char* key = which == 1 ? "linkedControl1" : "linkedControl2";
            if (std::strcmp(propertyName, key) != 0) continue;
            PX_ViewControl* root = viewMan ? viewMan->getRootControl() : nullptr;
            auto* found = root ? dynamic_cast<PX_ViewControl*>(root->findByName32(value)) : nullptr;
            if (!found) {
                PX_STD::print("WOOOPS... %s wants %s %s, but it doesn't exist...\n", name, key, value);
                (which == 1 ? linkedControl1 : linkedControl2) = nullptr;
            } else {
                setLinkedControl(which, found);
            }
        }
        // Only "no" changes the setting; any other value leaves it as it is.
        if (std::strcmp(propertyName, "isMidiLearnable") == 0 && std::strcmp(value, "no") == 0)
            midiLearnable = false;
    }
    // The base gets every property, the two link names included.
    PX_ViewControl::setProperty(propertyName, id, value);
}

int32_t PX_View_ControlLink::getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) {
    using D = PX_PropertyDescriptor;
    int32_t n = PX_ViewControl::getPropertyDescriptors(list, room);
    // The yes/no descriptor for isMidiLearnable follows the base's descriptors and is bound
    // straight to the field.
    return D::append(
        list, n, room,
        PX_View_Knob::describe(D::kYesNo, "isMidiLearnable", nullptr, &midiLearnable, 0, 1, 1, 1));
}
