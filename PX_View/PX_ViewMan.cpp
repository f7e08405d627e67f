/*
 * Carries the view manager's bodies. Construction points the process-wide serial-number source and
 * bitmap graphic host at this manager, counts it among the live managers and takes the registrar.
 * Destruction unhooks every chain and list before it deletes the tree and the objects it owns.
 * forgetObject is reached both from receive (kControlGoing) and from the object host's unregister,
 * so a dying object is dropped from every pointer the manager keeps. The rest are lookups over the
 * registrar, the graphic and colour lists, the shape paths, the folder slots and the MIDI learn
 * list.
 */
#include "PX_ViewMan.h"

#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/PX_AGG_ViewGraphic.h"
#include "PX_View/PX_Colour.h"
#include "PX_View/PX_ValueToStringObject.h"
#include "PX_View/PX_ViewGraphic.h"
#include "PX_View/PX_View_ControlsRegistrar.h"
#include "PX_View/PX_View_IModalMessageBox.h"
#include "PlexarFrame/PX_STD.h"
#include "PlexarFrame/PX_UndoObject.h"

#include <chrono>
#include <cstring>

namespace {

// Live view managers of the process: the last one to go releases the registry.
int32_t liveViewManagers = 0;
// One buffer for the whole process, shared by every view manager; setDefaultAuthor copies at most
// 127 characters into it and takes null as empty.
char defaultAuthor[128] = {};

// Indexed by path number; entry 0, "no path", is what findShapePath and getShapePathName fall back
// to.
const char kShapePathNames[PX_ViewMan::kNumShapePaths][32] = {"no path",    "Shapes", "Controls", "Panes",
                                                              "Animations", "Icons",  "Stickers", "Other"};

// How bitmap graphics, which sit below the toolkit, reach their view manager.
const PX_AGG_GraphicHost graphicHost{
    [](PX_ViewMan* viewManager) { return viewManager->getGraphicsGamma(); },
    [](PX_ViewMan* viewManager) { return viewManager->isEditMode(); },
    [](PX_ViewMan* viewManager, const PX_Rect* rect) { return viewManager->createContext(rect); }};
// The steady clock, so wall-clock changes never move secondsSinceStart.
uint64_t steadyMicroseconds() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

} // namespace

// The start time is taken first, so secondsSinceStart counts from construction.
PX_ViewMan::PX_ViewMan() {
    startMicroseconds = steadyMicroseconds();
    typeMask = kTypeViewMan;
    // The serial-number source and the graphic host are process-wide hooks that pass the view
    // manager to their functions.
    PX_GuiObject::setSerialNumberSource(&drawSerialNumber);
    PX_AGG_Graphic::setGraphicHost(&graphicHost);
    // Paired with the decrement in the destructor: the registrar lives while any view manager
    // does.
    ++liveViewManagers;
    setHost(&objectHost);
    registrar = PX_View_ControlsRegistrar::getInstance();
}

// Delegates to the default constructor, so the hooks and the counter are set up before the bridge
// is stored.
PX_ViewMan::PX_ViewMan(PX_View_Interface* bridge, int32_t word, void* context) : PX_ViewMan() {
    viewInterface = bridge;
    hostWord = word;
    hostContext = context;
}

PX_ViewMan::~PX_ViewMan() {
    // Closed while the presenter pointer is still set; it is cleared on the next lines.
    if (textEntryPresenter && textEntryCount > 0) textEntryPresenter->closeTextEntry();
    menuPresenter = nullptr;
    textEntryPresenter = nullptr;
    // Nothing walks the tree while it goes: the chains and the overlay list let go first.
    PX_ViewControl* root = rootControl;
    rootControl = nullptr;
    timerChain = displayChain = nullptr;
    for (PX_ViewControl*& entry : overlays) entry = nullptr;
    delete root; // the whole tree: children and later siblings go with it
    // Graphics and colours go after the tree, so no control is left drawing with a freed graphic
    // or colour.
    delete firstGraphic;
    firstGraphic = lastGraphic = nullptr;
    delete firstColour;
    firstColour = nullptr;
    // The open group goes before the history it belongs to.
    delete openUndoGroup;
    openUndoGroup = nullptr;
    delete undoHistory;
    undoHistory = nullptr;
    for (PX_View_IModalMessageBox* box : pendingMessageBoxes) delete box;
    pendingMessageBoxes.clear();
    delete currentMessageBox;
    currentMessageBox = nullptr;
    freeMenuTexts(false);
    delete[] menu;
    menu = nullptr;
    // Unhooks the manager from its own object host, a member that is destroyed after this body.
    setHost(nullptr);
    // Only the last live manager destroys the shared registrar; an earlier one leaves it to the
    // others.
    if (--liveViewManagers == 0) PX_View_ControlsRegistrar::destroyInstance();
}

// Microseconds since construction times 0.000001; for example, 2,500,000 µs gives 2.5 s.
double PX_ViewMan::secondsSinceStart() const {
    return static_cast<double>(steadyMicroseconds() - startMicroseconds) * 0.000001;
}

void PX_ViewMan::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    // Drops the sender from the manager's own pointers before the base class handles the message.
    if (message == PX_ViewMsg::kControlGoing && sender) forgetObject(sender);
    PX_ViewManBase::receive(sender, message, argument, pointer);
}

// The manager registers itself with this host in its constructor, so the check keeps it from
// forgetting itself while it is destroyed.
void PX_ViewMan::EditorObjectHost::unregisterObject(PX_Object* object) {
    PX_ObjectHost::unregisterObject(object);
    if (object && object != &owner) owner.forgetObject(object);
}

void PX_ViewMan::forgetObject(const PX_Object* object) {
    // Pointers are compared as objects: the object may already be down to its PX_Object part.
    const auto is = [object](const PX_ViewControl* control) {
        return control && static_cast<const PX_Object*>(control) == object;
    };
    // The overlay list ends at its first null. A match shifts the later entries down by one and
    // clears the last slot; i is not advanced, so the shifted entry is checked next. For example,
    // [A, B, C, null] without B becomes [A, C, null, null].
    for (int32_t i = 0; i < kNumOverlays && overlays[i];) {
        if (is(overlays[i])) {
            std::memmove(&overlays[i], &overlays[i + 1],
                         sizeof overlays[0] * static_cast<size_t>(kNumOverlays - 1 - i));
            overlays[kNumOverlays - 1] = nullptr;
        } else {
            ++i;
        }
    }
    // Unlike the overlays, these slots are cleared in place and not compacted.
    for (PX_ViewControl*& entry : secondOverlays)
        if (is(entry)) entry = nullptr;
    if (is(menuOwner)) menuOwner = nullptr;
    if (is(textEntryControl)) {
        // The buffer belonged to the control: the entry ends without an answer.
        if (textEntryPresenter) textEntryPresenter->closeTextEntry();
        textEntryControl = nullptr;
        textEntryBuffer = nullptr;
        textEntryMaxLength = 0;
        textEntryArgument = 0;
        // The count never goes below zero.
        if (textEntryCount > 0) --textEntryCount;
    }
    // The chains cannot be walked here (their other members may be gone too); the type bits, which
    // live in the object's own part, say which chain may hold it. Both are rebuilt when next needed.
    if (object->typeMask & PX_ControlType::kWantsTimer) {
        timerChain = nullptr;
        timerChainDirty = true;
    }
    if (object->typeMask & PX_ControlType::kStatusDisplay) {
        displayChain = nullptr;
        displayChainDirty = true;
    }
}

// Null when there is no registrar.
const PX_ControlPrototype* PX_ViewMan::getPrototypeList() {
    return registrar ? registrar->getFirstControlType() : nullptr;
}

// A linear search of the prototypes; a null creator or one no prototype has gives 0.
uint32_t PX_ViewMan::getControlSize(PX_ControlCreator creator) {
    for (const PX_ControlPrototype* type = getPrototypeList(); type && creator; type = type->next)
        if (type->creator == creator) return type->size;
    return 0;
}

void PX_ViewMan::setPluginInfo(const PX_PluginInfo* record) {
    // A null record keeps the earlier information.
    if (record) pluginInfo = *record;
}

const char* PX_ViewMan::getDefaultAuthor() {
    return defaultAuthor;
}

void PX_ViewMan::setDefaultAuthor(const char* text) {
    PX_STD::StrncpyWhole(defaultAuthor, text ? text : "", 127);
}

int32_t PX_ViewMan::getNumInstances() {
    return liveViewManagers;
}

void PX_ViewMan::resetMidiLearnList() {
    // -1 marks an empty entry.
    for (int32_t& entry : midiLearnList) entry = -1;
    midiLearnCount = 0;
}

void PX_ViewMan::setMidiLearnParameter(int32_t index) {
    // Learning is narrowed to one parameter: the list is cleared, then holds only this index.
    resetMidiLearnList();
    midiLearnList[0] = index;
    midiLearnCount = 1;
}

bool PX_ViewMan::isMidiLearnParameter(int32_t index) {
    // Only the first midiLearnCount entries count, so stale entries beyond them are never matched.
    for (int32_t i = 0; i < midiLearnCount; ++i)
        if (midiLearnList[i] == index) return true;
    return false;
}

void PX_ViewMan::setMouseOrigin(float x, float y) {
    // Makes the point relative to the root's top-left corner. With the root at (10, 20), (15, 25)
    // gives (5, 5); without a root the point is kept as it is.
    const PX_Rect root = rootControl ? rootControl->getBounds() : PX_Rect{};
    mouseOrigin = {x - root.x, y - root.y};
}

bool PX_ViewMan::handleMouseDown(PX_Point, int32_t modifiers) {
    // Only records the modifiers; returning false leaves the event unhandled.
    lastModifiers = modifiers;
    return false;
}

void PX_ViewMan::setWheelControl(PX_ViewControl* control) {
    wheelControl = control;
    wheelCountdown = 20;
}

bool PX_ViewMan::sendKeyToKeyControl(int32_t key, int32_t modifiers) {
    // False when no control takes keys.
    return keyControl && keyControl->handleKey(key, modifiers);
}

void PX_ViewMan::setFolder(int32_t n, const char* path) {
    // An out-of-range slot is reported and ignored.
    if (n < 0 || n >= kNumFolderSlots) {
        PX_STD::print("PX_ViewMan::setFolder: no slot %d", n);
        return;
    }
    // A null path is stored as empty, which getFolder reports as null.
    folders[n] = path ? path : "";
}

const char* PX_ViewMan::getFolder(int32_t n) {
    if (n < 0 || n >= kNumFolderSlots || folders[n].empty()) return nullptr;
    return folders[n].c_str();
}

void PX_ViewMan::registerControl(PX_ViewControl* control, bool notTopLevel) {
    if (!control) return;
    // Every registered control gets the host, nested ones too.
    control->setHost(&objectHost);
    // The last key receiver registered becomes the key control.
    if (control->isKeyReceiver()) keyControl = control;
    if (!notTopLevel) {
        // The first top-level control becomes the root; the later ones follow it as its siblings.
        if (!rootControl)
            rootControl = control;
        else
            rootControl->appendSibling(control);
    }
    // The chains are walked from the root, so a top-level control joins them once it is linked.
    if (control->getTypeMask() & PX_ControlType::kWantsTimer) updateTimerChain();
    if (control->getTypeMask() & PX_ControlType::kStatusDisplay) updateDisplayChain();
}

void PX_ViewMan::addGraphic(PX_Graphic* graphic) {
    if (!graphic) return;
    graphic->setHost(&objectHost);
    if (!firstGraphic)
        firstGraphic = graphic;
    else
        lastGraphic->appendSibling(graphic);
    lastGraphic = graphic;
    while (lastGraphic->next) lastGraphic = static_cast<PX_Graphic*>(lastGraphic->next);
}

void PX_ViewMan::addColour(PX_Colour* colour) {
    if (!colour) return;
    colour->setHost(&objectHost);
    if (!firstColour) {
        firstColour = colour;
        return;
    }
    // Colours keep no tail pointer, so each add walks the whole list.
    PX_Tree* last = firstColour;
    while (last->next) last = last->next;
    last->appendSibling(colour);
}

void PX_ViewMan::addValueToStringObject(PX_ValueToStringObject* formatter) {
    // The registrar takes the formatter; without one it is deleted, so the call takes ownership
    // either way.
    if (registrar)
        registrar->registerValueToStringObject(formatter);
    else
        delete formatter;
}

PX_Graphic* PX_ViewMan::findGraphicInPath(const char* graphicName, int32_t path) {
    // Null for a null name or an empty list.
    return firstGraphic && graphicName ? firstGraphic->findGraphic(graphicName, path) : nullptr;
}

PX_Graphic* PX_ViewMan::findGraphic(const char* graphicName) {
    PX_Graphic* graphic = findGraphicInPath(graphicName, currentTheme);
    // The current theme's path is searched first, then path 0. For example, with theme 3 and no
    // "Knob" there, the "Knob" of path 0 is returned; with theme 0 there is just one search.
    return graphic || currentTheme == 0 ? graphic : findGraphicInPath(graphicName, 0);
}

PX_Colour* PX_ViewMan::findColour(const char* colourName) {
    if (!colourName) return firstColour;
    // A null name gives the head of the list. dynamic_cast gives null when the named object is not
    // a colour.
    return firstColour ? dynamic_cast<PX_Colour*>(firstColour->findByName32(colourName)) : nullptr;
}

PX_ValueToStringObject* PX_ViewMan::findValueToStringObject(const char* formatterName) {
    return registrar ? registrar->getValueToStringObject(formatterName) : nullptr;
}

PX_ViewControl* PX_ViewMan::createControl(const char* typeName, const PX_Rect* rect) {
    const PX_ControlPrototype* type = registrar ? registrar->findControlType(typeName) : nullptr;
    if (!type || !type->creator) return nullptr;
    // Without a rectangle, the control is made at the origin with its prototype's default size.
    const PX_Rect defaultRect{0.0f, 0.0f, type->defaultWidth, type->defaultHeight};
    return type->creator(this, rect ? rect : &defaultRect);
}

int32_t PX_ViewMan::findShapePath(const char* pathName) {
    // A null or unknown name gives 0, "no path".
    for (int32_t i = 0; pathName && i < kNumShapePaths; ++i)
        if (std::strcmp(kShapePathNames[i], pathName) == 0) return i;
    return 0;
}

const char* PX_ViewMan::getShapePathName(int32_t n) {
    // Any index out of range gives "no path".
    return kShapePathNames[n >= 0 && n < kNumShapePaths ? n : 0];
}

void PX_ViewMan::addUndo(PX_UndoObject* step) {
    // No history yet: the step is not kept.
    delete step;
}

const char* PX_ViewMan::getFileName(const char* path) {
    if (!path) return nullptr;
    const char* name = path;
    // The name starts after the last '/' or '\\'. "a/b\\c.txt" gives "c.txt"; a path ending in a
    // separator gives an empty string. The result always points into the given buffer.
    for (const char* c = path; *c; ++c)
        if (*c == '/' || *c == '\\') name = c + 1;
    return name;
}

void PX_ViewMan::queueMessageBox(PX_View_IModalMessageBox* box) {
    // Null is ignored; any other box is owned from here on.
    if (box) pendingMessageBoxes.push_back(box);
}

void PX_ViewMan::requestRebuild(bool) {
    // The force flag is ignored; every request only sets the flag.
    rebuildRequested = true;
}

void PX_ViewMan::selectPageByName(const char* name) {
    // Bounded by the size of the page buffer.
    PX_STD::StrncpyWhole(selectedPage, name, sizeof selectedPage);
}
