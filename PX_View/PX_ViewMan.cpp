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

#include <cstring>

namespace {

// Live view managers of the process: the last one to go releases the registry.
int32_t liveViewManagers = 0;
char defaultAuthor[128] = {};

const char kShapePathNames[PX_ViewMan::kNumShapePaths][32] = {"no path",    "Shapes", "Controls", "Panes",
                                                              "Animations", "Icons",  "Stickers", "Other"};

// How bitmap graphics, which sit below the toolkit, reach their view manager.
const PX_AGG_GraphicHost graphicHost{
    [](PX_ViewMan* viewManager) { return viewManager->getGraphicsGamma(); },
    [](PX_ViewMan* viewManager) { return viewManager->isEditMode(); },
    [](PX_ViewMan* viewManager, const PX_Rect* rect) { return viewManager->createContext(rect); }};

} // namespace

PX_ViewMan::PX_ViewMan() {
    typeMask = kTypeViewMan;
    PX_GuiObject::setSerialNumberSource(&drawSerialNumber);
    PX_AGG_Graphic::setGraphicHost(&graphicHost);
    ++liveViewManagers;
    setHost(&objectHost);
    registrar = PX_View_ControlsRegistrar::getInstance();
}

PX_ViewMan::PX_ViewMan(PX_View_Interface* bridge, int32_t word, void* context) : PX_ViewMan() {
    viewInterface = bridge;
    hostWord = word;
    hostContext = context;
}

PX_ViewMan::~PX_ViewMan() {
    delete rootControl; // the whole tree: children and later siblings go with it
    rootControl = nullptr;
    delete firstGraphic;
    firstGraphic = lastGraphic = nullptr;
    delete firstColour;
    firstColour = nullptr;
    delete openUndoGroup;
    openUndoGroup = nullptr;
    delete undoHistory;
    undoHistory = nullptr;
    for (PX_View_IModalMessageBox* box : pendingMessageBoxes) delete box;
    pendingMessageBoxes.clear();
    delete currentMessageBox;
    currentMessageBox = nullptr;
    delete[] menu;
    menu = nullptr;
    setHost(nullptr);
    if (--liveViewManagers == 0) PX_View_ControlsRegistrar::destroyInstance();
}

void PX_ViewMan::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    PX_ViewManBase::receive(sender, message, argument, pointer);
}

const PX_ControlPrototype* PX_ViewMan::getPrototypeList() {
    return registrar ? registrar->getFirstControlType() : nullptr;
}

uint32_t PX_ViewMan::getControlSize(PX_ControlCreator creator) {
    for (const PX_ControlPrototype* type = getPrototypeList(); type && creator; type = type->next)
        if (type->creator == creator) return type->size;
    return 0;
}

void PX_ViewMan::setPluginInfo(const PX_PluginInfo* record) {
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
    for (int32_t& entry : midiLearnList) entry = -1;
    midiLearnCount = 0;
}

void PX_ViewMan::setMidiLearnParameter(int32_t index) {
    resetMidiLearnList();
    midiLearnList[0] = index;
    midiLearnCount = 1;
}

bool PX_ViewMan::isMidiLearnParameter(int32_t index) {
    for (int32_t i = 0; i < midiLearnCount; ++i)
        if (midiLearnList[i] == index) return true;
    return false;
}

void PX_ViewMan::initialize(PX_Rect*) {
    if (viewInterface) viewInterface->initialize(this);
}

void PX_ViewMan::setMouseOrigin(float x, float y) {
    const PX_Rect root = rootControl ? rootControl->getBounds() : PX_Rect{};
    mouseOrigin = {x - root.x, y - root.y};
}

bool PX_ViewMan::handleMouseDown(PX_Point, int32_t modifiers) {
    lastModifiers = modifiers;
    return false;
}

void PX_ViewMan::setWheelControl(PX_ViewControl* control) {
    wheelControl = control;
    wheelCountdown = 20;
}

bool PX_ViewMan::sendKeyToKeyControl(int32_t key, int32_t modifiers) {
    return keyControl && keyControl->handleKey(key, modifiers);
}

void PX_ViewMan::setHintText(const char* text) {
    PX_STD::StrncpyWhole(hintText, text ? text : "", sizeof hintText);
}

void PX_ViewMan::setFolder(int32_t n, const char* path) {
    if (n < 0 || n >= kNumFolderSlots) {
        PX_STD::print("PX_ViewMan::setFolder: no slot %d", n);
        return;
    }
    folders[n] = path ? path : "";
}

const char* PX_ViewMan::getFolder(int32_t n) {
    if (n < 0 || n >= kNumFolderSlots || folders[n].empty()) return nullptr;
    return folders[n].c_str();
}

void PX_ViewMan::setScale(float factor) {
    if (!(factor > 0.0f)) {
        PX_STD::print("PX_ViewMan::setScale: refused %f", factor);
        return;
    }
    scale = factor;
    inverseScale = 1.0f / factor;
}

void PX_ViewMan::registerControl(PX_ViewControl* control, bool notTopLevel) {
    if (!control) return;
    control->setHost(&objectHost);
    if (control->isKeyReceiver()) keyControl = control;
    if (control->getTypeMask() & PX_ControlType::kWantsTimer) updateTimerChain();
    if (control->getTypeMask() & PX_ControlType::kStatusDisplay) updateDisplayChain();
    if (notTopLevel) return;
    if (!rootControl)
        rootControl = control;
    else
        rootControl->appendSibling(control);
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
    PX_Tree* last = firstColour;
    while (last->next) last = last->next;
    last->appendSibling(colour);
}

void PX_ViewMan::addValueToStringObject(PX_ValueToStringObject* formatter) {
    if (registrar)
        registrar->registerValueToStringObject(formatter);
    else
        delete formatter;
}

PX_Graphic* PX_ViewMan::findGraphicInPath(const char* graphicName, int32_t path) {
    return firstGraphic && graphicName ? firstGraphic->findGraphic(graphicName, path) : nullptr;
}

PX_Graphic* PX_ViewMan::findGraphic(const char* graphicName) {
    PX_Graphic* graphic = findGraphicInPath(graphicName, currentTheme);
    return graphic || currentTheme == 0 ? graphic : findGraphicInPath(graphicName, 0);
}

PX_Colour* PX_ViewMan::findColour(const char* colourName) {
    if (!colourName) return firstColour;
    return firstColour ? dynamic_cast<PX_Colour*>(firstColour->findByName32(colourName)) : nullptr;
}

PX_ValueToStringObject* PX_ViewMan::findValueToStringObject(const char* formatterName) {
    return registrar ? registrar->getValueToStringObject(formatterName) : nullptr;
}

PX_ViewControl* PX_ViewMan::createControl(const char* typeName, const PX_Rect* rect) {
    const PX_ControlPrototype* type = registrar ? registrar->findControlType(typeName) : nullptr;
    if (!type || !type->creator) return nullptr;
    const PX_Rect defaultRect{0.0f, 0.0f, type->defaultWidth, type->defaultHeight};
    return type->creator(this, rect ? rect : &defaultRect);
}

void PX_ViewMan::invalidate(const PX_Rect* rect) {
    PX_Rect area = rect ? *rect : rootControl ? rootControl->getBounds() : PX_Rect{};
    if (area.w * area.h < 1.0f) return;
    // Recorded only: the first empty slot takes it, else the last slot grows to cover it.
    for (PX_Rect& slot : dirtyRects) {
        if (slot.w * slot.h < 1.0f) {
            slot = area;
            redrawPending = true;
            return;
        }
    }
    dirtyRects[kNumDirtyRects - 1].unite(area);
    redrawPending = true;
}

PX_StatusRecord* PX_ViewMan::getStatusRecord(int32_t n) {
    if (n < 0 || n >= kNumStatusRecords) {
        PX_STD::print("PX_ViewMan::getStatusRecord: no record %d", n);
        return nullptr;
    }
    return &statusRecords[n];
}

void PX_ViewMan::showStatusRecord(int32_t n, bool shown) {
    if (PX_StatusRecord* record = getStatusRecord(n)) record->shown = shown ? 1 : 0;
}

int32_t PX_ViewMan::findShapePath(const char* pathName) {
    for (int32_t i = 0; pathName && i < kNumShapePaths; ++i)
        if (std::strcmp(kShapePathNames[i], pathName) == 0) return i;
    return 0;
}

const char* PX_ViewMan::getShapePathName(int32_t n) {
    return kShapePathNames[n >= 0 && n < kNumShapePaths ? n : 0];
}

void PX_ViewMan::addUndo(PX_UndoObject* step) {
    // No history yet: the step is not kept.
    delete step;
}

const char* PX_ViewMan::getFileName(const char* path) {
    if (!path) return nullptr;
    const char* name = path;
    for (const char* c = path; *c; ++c)
        if (*c == '/' || *c == '\\') name = c + 1;
    return name;
}

void PX_ViewMan::queueMessageBox(PX_View_IModalMessageBox* box) {
    if (box) pendingMessageBoxes.push_back(box);
}

void PX_ViewMan::requestRebuild(bool) {
    rebuildRequested = true;
}

void PX_ViewMan::selectPageByName(const char* name) {
    PX_STD::StrncpyWhole(selectedPage, name, sizeof selectedPage);
}
