// PX_ViewMan: an editor's view manager, the stand-in until the GUI toolkit arrives. It carries the
// operations the bridge and the host integration call (PX_ViewManBase) with the least body that
// keeps their contract: a refresh and a rebuild request, the selected page, the LED value, the two
// status records, folder slots, the plug-in information, design mode, and the control tree with
// the editor's object host ("ViewHost"). The view manager owns the control tree (its root and
// everything appended to it) and the object host; it never owns the bridge, which outlives it.
// Every GUI object made with a view manager takes the next serial number at construction; the
// counter starts at 0 and lives as long as the view manager. editor thread only.
#pragma once

#include "PX_Rect.h"
#include "PX_VST/common/PX_ViewManBase.h"
#include "PX_ViewControl.h"
#include "PlexarFrame/PX_GuiObject.h"
#include "PlexarFrame/PX_ObjectHost.h"
#include "PlexarFrame/PX_PluginInfo.h"

#include <cstdint>
#include <string>

class PX_Context;
class PX_DragDropWin;
class PX_View_Interface;

class PX_ViewMan : public PX_ViewManBase {
public:
    static constexpr int32_t kNumFolderSlots = 10;
    static constexpr int32_t kNumStatusRecords = 2;
    static constexpr int32_t kObjectHostCapacity = 10000;

    // A view manager of no editor (no bridge): GUI objects draw their serial numbers from it.
    PX_ViewMan();
    // The editor's view manager over its bridge; the host word and context are kept for the host
    // integration.
    explicit PX_ViewMan(PX_View_Interface* viewInterface, int32_t hostWord = 0, void* hostContext = nullptr);
    // Deletes the control tree, then lets the object host go.
    ~PX_ViewMan() override;

    const char* getName() const override { return "ViewMan"; }

    // The editor's start-up: the bridge's initialize with this view manager.
    virtual void initialize(PX_Rect* bounds);
    PX_View_Interface* getViewInterface() const { return viewInterface; }
    PX_ObjectHost* getObjectHost() { return &objectHost; }

    // Returns the running serial number, then counts it up by one.
    virtual int32_t nextSerialNumber() {
        const int32_t serial = serialCounter;
        serialCounter = static_cast<int32_t>(static_cast<uint32_t>(serialCounter) + 1u);
        return serial;
    }

    // Gives the control the editor's object host; a top-level control becomes the root, or the
    // root's last sibling. The view manager then owns it.
    virtual void registerControl(PX_ViewControl* control, bool notTopLevel);

    //--- PX_ViewManBase ----------------------------------------------------------------------------
    void requestRefresh() override { refreshRequested = true; }
    bool isRefreshRequested() override { return refreshRequested; }
    void requestRebuild(bool force) override;
    void selectPageByName(const char* name) override;
    void showLedValue(float value) override { ledValue = value; }
    void clearList(int32_t) override {}
    PX_StatusRecord* getStatusRecord(int32_t n) override;
    void showStatusRecord(int32_t n, bool shown) override;
    void presetNameChanged() override {}
    // Without the dialog: 0, cancel, so nothing is written over.
    int32_t askPresetExists() override { return 0; }
    void receiveCom(const char*, const char*) override {}
    void setPluginInfo(const PX_PluginInfo* record) override;
    void setFolder(int32_t n, const char* path) override;
    const char* getFolder(int32_t n) override;
    // No renderer yet: neither contexts nor image graphics.
    PX_Context* createContext(const PX_Rect*) override { return nullptr; }
    PX_Graphic* createImageGraphic(const char*, const char*, int32_t) override { return nullptr; }
    bool isEditMode() override { return editMode; }
    virtual void setEditMode(bool on) { editMode = on; }
    PX_ViewControl* getRootControl() override { return rootControl; }

    //--- what the stand-in shows of the requests above ----------------------------------------------
    bool isRebuildRequested() const { return rebuildRequested; }
    const char* getSelectedPageName() const { return selectedPage; }
    float getLedValue() const { return ledValue; }
    const PX_PluginInfo& getPluginInfo() const { return pluginInfo; }

    //--- what the editor window and its drag and drop call (the stand-in takes no action) ----------
    // Points are window pixels; modifiers the bits 1 shift, 2 secondary button, 4 control, 8 alt.
    virtual bool handleMouseDown(const PX_Point& /*point*/, int32_t /*modifiers*/) { return false; }
    virtual void handleMouseDrag(const PX_Point& /*point*/) {}
    virtual void handleMouseUp(const PX_Point& /*point*/) {}
    virtual void handleMouseWheel(const PX_Point& /*point*/, int32_t /*modifiers*/, float /*delta*/) {}
    virtual bool handleKeyEvent(int32_t /*key*/, int32_t /*modifiers*/) { return false; }
    // The framework's key code of a Windows virtual key; 0 for a key the table does not know.
    virtual int32_t getCharcodeFromWindowsKey(int32_t /*virtualKey*/) { return 0; }
    // An outside drag over the editor; the point (-1, -1) with type -1 when it left.
    virtual int32_t handleDragOver(const PX_Point& /*point*/, int32_t /*keyState*/, int32_t /*type*/) {
        return 0;
    }
    // Data dropped at a point; the data is valid only during the call.
    virtual void handleDrop(const PX_Point& /*point*/, int32_t /*modifiers*/, int32_t /*type*/,
                            int32_t /*size*/, const void* /*data*/) {}
    // The editor's periodic work (every 25 ms, and after a drag or a release).
    virtual void idle() {}
    virtual PX_Context* getContext() { return nullptr; }
    // Redraws the root control's area into the drawing context.
    virtual void redrawRoot() {}
    // The editor window's drag and drop, which starts the drags of the controls; none without one.
    virtual void setDragDropHandler(PX_DragDropWin* /*handler*/) {}

protected:
    int32_t serialCounter = 0;

private:
    static int32_t drawSerialNumber(PX_ViewMan* viewManager) { return viewManager->nextSerialNumber(); }

    PX_View_Interface* viewInterface = nullptr;
    int32_t hostWord = 0;
    void* hostContext = nullptr;
    PX_ObjectHost objectHost{kObjectHostCapacity, "ViewHost"};
    PX_ViewControl* rootControl = nullptr;
    PX_StatusRecord statusRecords[kNumStatusRecords];
    std::string folders[kNumFolderSlots];
    PX_PluginInfo pluginInfo = {};
    bool refreshRequested = false;
    bool rebuildRequested = false;
    bool editMode = false;
    float ledValue = 0.0f;
    char selectedPage[PX_GuiObject::kNameSize] = {};
};
