// What the editor's bridge (PX_View_Interface) and the layers between it and the GUI toolkit ask of
// an editor's view manager and of its controls. The GUI toolkit's PX_ViewMan and PX_ViewControl
// (PX_View/) derive from these bases and give the operations their bodies, so a caller below the
// toolkit (the bridge, the host adapters, the renderer) reaches an editor without including the
// toolkit. The names are the toolkit's own: a call written against a base stays as it is when the
// toolkit's classes grow. Records here are the toolkit's too (status records, port records).
// editor thread only.
#pragma once

#include "PlexarFrame/runtime/PX_GuiObject.h"
#include "PlexarFrame/runtime/PX_Object.h"

#include <cstdint>

struct ParameterInfo;
struct PX_PluginInfo;
struct PX_Rect;
class PX_Context;
class PX_Graphic;
class PX_ValueToStringObject;
class PX_ViewControlBase;

// One of the view manager's two status records: record 0 shows the parameter being changed (its
// owner is the parameter's module record), record 1 the control being edited (its owner a
// PX_GuiObject: the control, or a vector shape that reports; the view manager clears an owner
// that goes away).
struct PX_StatusRecord {
    static constexpr int kTextSize = 32;
    const void* owner = nullptr;
    uint8_t shown = 0;
    char title[kTextSize] = {};
    char detail[kTextSize] = {};
};

// The declaration of a control's port, one static array per control class.
struct PX_PortDefinition {
    int32_t index;    // the port's number: its position in the array
    char name[32];    // the name skins and menus use
    int32_t numTypes; // accepted parameter kinds
    const int32_t* types;
};

// A control's run-time port: which parameter it shows. The bridge keeps up to 8 ports per
// parameter and hands each of them the parameter's values.
struct PX_ControlPort {
    const PX_PortDefinition* definition = nullptr;
    PX_ViewControlBase* owner = nullptr;
    const ParameterInfo* parameter = nullptr; // bound parameter; null when unbound
    int32_t parameterBase = 0;
    int32_t listenerCount = 0;
    PX_ValueToStringObject* formatter = nullptr;
    float value = 0.0f;

    // The port's number in its control (0 without a declaration).
    int32_t number() const { return definition ? definition->index : 0; }
};

// The control base as the bridge reaches it: values for a port, the value text shown for a port,
// and (from PX_GuiObject) the InterCom receiver and the search by name.
class PX_ViewControlBase : public PX_GuiObject {
public:
    explicit PX_ViewControlBase(PX_ViewMan* viewManager) : PX_GuiObject(viewManager) {}

    // A value for the port arrives (from the plug-in, or from the control's own edit). For a
    // complex parameter the pointer is the data itself.
    virtual void setParameterValue(int32_t port, const float* value) = 0;
    // Shows the value's text for the port in the view manager's status record 0.
    virtual void showValueText(int32_t port, const float* value) = 0;
};

// The view manager as the layers below the GUI toolkit reach it.
class PX_ViewManBase : public PX_Object {
public:
    //--- refresh, rebuild, pages, LED ------------------------------------------------------------
    // Marks every control for a refresh at the next tick.
    virtual void requestRefresh() = 0;
    virtual bool isRefreshRequested() = 0;
    // Asks for a rebuild of the control tree (a structural parameter changed).
    virtual void requestRebuild(bool force) = 0;
    // Selects the page of that name ("#page%d").
    virtual void selectPageByName(const char* name) = 0;
    // The "LED" parameter's value for the view manager's LED node.
    virtual void showLedValue(float value) = 0;
    // Resets a list the view manager holds.
    virtual void clearList(int32_t argument) = 0;

    //--- status, presets, InterCom ---------------------------------------------------------------
    // Status record n (0 or 1); null for another n.
    virtual PX_StatusRecord* getStatusRecord(int32_t n) = 0;
    virtual void showStatusRecord(int32_t n, bool shown) = 0;
    // The bridge's current preset name goes to the editor's preset name displays.
    virtual void presetNameChanged() = 0;
    // The "Preset exists" question: 1 keep a backup and save, 2 overwrite, 0 cancel.
    virtual int32_t askPresetExists() = 0;
    // Adds an undo step that snapshots the plug-in's state before a preset changes (the GUI
    // toolkit's PX_ViewControl_StateUndo of that name) to the editor's undo history. A view
    // manager without an undo history takes no step.
    virtual void addStateUndo(const char*) {}
    // An InterCom message addressed to "ViewMan".
    virtual void receiveCom(const char* subject, const char* body) = 0;

    //--- set-up by the host integration ----------------------------------------------------------
    virtual void setPluginInfo(const PX_PluginInfo* record) = 0;
    // Folder slot n (3 scripts, 4 images, 5 fonts, ...); a copy is kept.
    virtual void setFolder(int32_t n, const char* path) = 0;
    virtual const char* getFolder(int32_t n) = 0;

    //--- drawing objects and design mode ---------------------------------------------------------
    // A new offscreen context of the rectangle's size, owned by the caller; null when the editor
    // has no renderer.
    virtual PX_Context* createContext(const PX_Rect* rect) = 0;
    // A new image graphic for a PNG file; null when none can be made.
    virtual PX_Graphic* createImageGraphic(const char* path, const char* name, int32_t theme) = 0;
    virtual bool isEditMode() = 0;

    //--- the control tree ------------------------------------------------------------------------
    // The root of the control tree; null before the first control is registered.
    virtual PX_ViewControlBase* getRootControl() = 0;
};
