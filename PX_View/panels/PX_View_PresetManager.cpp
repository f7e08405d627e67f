#include "PX_View/panels/PX_View_PresetManager.h"

#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"

//--- shared -----------------------------------------------------------------------------------------

PX_View_PresetPanel::PX_View_PresetPanel(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {}

void PX_View_PresetPanel::setListName(const char*) {}
void PX_View_PresetPanel::setLabelText(const char*) {}
void PX_View_PresetPanel::setLabelTextSize(float) {}
void PX_View_PresetPanel::setLabelTextAlignment(int32_t) {}
void PX_View_PresetPanel::setLabelTextVAlignment(int32_t) {}
void PX_View_PresetPanel::setLabelTextVOffset(float) {}
void PX_View_PresetPanel::writeControl(PX_VirtualFile* writer) {
    PX_ViewControl::writeControl(writer);
}
void PX_View_PresetPanel::setProperty(const char* propertyName, int32_t id, const char* value) {
    PX_ViewControl::setProperty(propertyName, id, value);
}
PX_ViewControl* PX_View_PresetPanel::clone(PX_ViewControl* newParent) {
    return PX_ViewControl::clone(newParent);
}
PX_View_Interface* PX_View_PresetPanel::bridge() const {
    return getProvider();
}
void PX_View_PresetPanel::setTextColour(PX_Context*, int32_t) const {}

//--- manager ----------------------------------------------------------------------------------------

const char PX_View_PresetManager::kExpansionLevelNames[kNumExpansionLevels][32] = {
    "top level only", "one down", "two down", "three down", "all levels"};

PX_View_PresetManager::PX_View_PresetManager(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_View_PresetPanel(viewManager, rect) {
    creator = &create;
}
PX_View_PresetManager::~PX_View_PresetManager() = default;
PX_ViewControl* PX_View_PresetManager::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_PresetManager(viewManager, rect);
}
PresetFolder* PX_View_PresetManager::folderAtPoint(PX_Point) {
    return nullptr;
}
void PX_View_PresetManager::showFolderMenu(PX_Point, PresetFolder*) {}
bool PX_View_PresetManager::isCurrentFolderShown() {
    return false;
}
void PX_View_PresetManager::applyExpansionLevel() {}
const PX_ControlPrototype* PX_View_PresetManager::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("PresetManager");
}
void PX_View_PresetManager::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    PX_ViewControl::receive(sender, message, argument, pointer);
}
void PX_View_PresetManager::mouseDoubleClick(PX_Point, int32_t) {}
bool PX_View_PresetManager::mouseDown(PX_Point, int32_t) {
    return false;
}
void PX_View_PresetManager::mouseDrag(PX_Point) {}
void PX_View_PresetManager::mouseWheel(float, int32_t) {}
int32_t PX_View_PresetManager::dragOver(PX_Point, int32_t, int32_t) {
    return 0;
}
void PX_View_PresetManager::dragLeave() {}
void PX_View_PresetManager::drop(PX_Point, int32_t, int32_t, int32_t, const void*) {}
void PX_View_PresetManager::timer() {}
bool PX_View_PresetManager::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}
bool PX_View_PresetManager::buildEditMenu(PX_Point point, bool show) {
    return PX_ViewControl::buildEditMenu(point, show);
}
void PX_View_PresetManager::draw(PX_Context*) {}
void PX_View_PresetManager::forgetListRecords() {}

//--- selector ---------------------------------------------------------------------------------------

namespace {
bool showJunk = false;
}

PX_View_PresetSelector::PX_View_PresetSelector(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_View_PresetPanel(viewManager, rect) {
    creator = &create;
}
PX_View_PresetSelector::~PX_View_PresetSelector() = default;
PX_ViewControl* PX_View_PresetSelector::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_PresetSelector(viewManager, rect);
}
PresetListItem* PX_View_PresetSelector::findCurrentPreset(int32_t*, int32_t*, bool) {
    return nullptr;
}
PresetListItem* PX_View_PresetSelector::presetAtPoint(PX_Point) {
    return nullptr;
}
PresetListItem* PX_View_PresetSelector::presetAtPointMulti(PX_Point) {
    return nullptr;
}
void PX_View_PresetSelector::drawPresetCell(PX_Context*, int32_t, int32_t, PresetListItem*) {}
void PX_View_PresetSelector::drawMultiColumn(PX_Context*) {}
void PX_View_PresetSelector::setColumns(int32_t) {}
bool PX_View_PresetSelector::getShowJunk() {
    return showJunk;
}
void PX_View_PresetSelector::setShowJunk(bool on) {
    showJunk = on;
}
const PX_ControlPrototype* PX_View_PresetSelector::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("PresetSelector");
}
void PX_View_PresetSelector::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    PX_ViewControl::receive(sender, message, argument, pointer);
}
void PX_View_PresetSelector::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    PX_ViewControl::connectParameterPort(port, info);
}
void PX_View_PresetSelector::mouseDoubleClick(PX_Point, int32_t) {}
bool PX_View_PresetSelector::mouseDown(PX_Point, int32_t) {
    return false;
}
void PX_View_PresetSelector::mouseDrag(PX_Point) {}
void PX_View_PresetSelector::mouseUp(PX_Point) {}
void PX_View_PresetSelector::mouseDragDropFinished(int32_t) {}
void PX_View_PresetSelector::mouseWheel(float, int32_t) {}
const void* PX_View_PresetSelector::getDragData(int32_t* size) {
    if (size) *size = 0;
    return nullptr;
}
bool PX_View_PresetSelector::handleKey(int32_t, int32_t) {
    return false;
}
bool PX_View_PresetSelector::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}
bool PX_View_PresetSelector::buildEditMenu(PX_Point point, bool show) {
    return PX_ViewControl::buildEditMenu(point, show);
}
void PX_View_PresetSelector::draw(PX_Context*) {}
void PX_View_PresetSelector::writeControl(PX_VirtualFile* writer) {
    PX_View_PresetPanel::writeControl(writer);
}
void PX_View_PresetSelector::setProperty(const char* propertyName, int32_t id, const char* value) {
    PX_View_PresetPanel::setProperty(propertyName, id, value);
}
void PX_View_PresetSelector::forgetListRecords() {}
