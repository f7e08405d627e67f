#include "PX_ViewMan.h"

#include "PX_VST/common/PX_View_Interface.h"
#include "PlexarFrame/PX_STD.h"

PX_ViewMan::PX_ViewMan() {
    typeMask = kTypeViewMan;
    PX_GuiObject::setSerialNumberSource(&drawSerialNumber);
    setHost(&objectHost);
}

PX_ViewMan::PX_ViewMan(PX_View_Interface* bridge, int32_t word, void* context) : PX_ViewMan() {
    viewInterface = bridge;
    hostWord = word;
    hostContext = context;
}

PX_ViewMan::~PX_ViewMan() {
    delete rootControl; // the whole tree: children and later siblings go with it
    rootControl = nullptr;
    setHost(nullptr);
}

void PX_ViewMan::initialize(PX_Rect*) {
    if (viewInterface) viewInterface->initialize(this);
}

void PX_ViewMan::registerControl(PX_ViewControl* control, bool notTopLevel) {
    if (!control) return;
    control->setHost(&objectHost);
    if (notTopLevel) return;
    if (!rootControl)
        rootControl = control;
    else
        rootControl->appendSibling(control);
}

void PX_ViewMan::requestRebuild(bool) {
    rebuildRequested = true;
}

void PX_ViewMan::selectPageByName(const char* name) {
    PX_STD::StrncpyWhole(selectedPage, name, sizeof selectedPage);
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

void PX_ViewMan::setPluginInfo(const PX_PluginInfo* record) {
    if (record) pluginInfo = *record;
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
