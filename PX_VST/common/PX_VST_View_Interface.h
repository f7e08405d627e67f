// PX_VST_View_Interface: the VST 2.4 effect's bridge between its editor and the core of the same
// instance. It keeps the base view interface's own tables, published map, FXP program and module
// selection around state transfers, and adds what the VST 2.4 host must hear: every edit of an
// automatable parameter goes to the host as setParameterAutomated with its normalised value,
// begin and end of a gesture as beginEdit/endEdit, preset names as the effect's program name.
// The editor reaches the window system; until it exists, the bridge asks an editor hook for the
// window, its size and the host's text. Created by the editor's open, deleted by its close.
// editor thread only.
#pragma once

#include "PX_VST/common/PX_Base_View_Interface.h"

namespace PX_VST2 {
class PX_VST_base;
}

// What the bridge asks of the VST 2.4 editor.
class PX_VST_EditorHooks {
public:
    virtual ~PX_VST_EditorHooks() = default;
    // Asks the host for a new editor size; false when it refuses.
    virtual bool sizeWindow(int32_t width, int32_t height) = 0;
    // The editor's child window; null while none is open.
    virtual void* getEditorWindowHandle() = 0;
    // The host's text the editor shows (its name and version).
    virtual const char* getHostText() = 0;
};

class PX_VST_View_Interface : public PX_Base_View_Interface {
public:
    // The effect and the editor hooks outlive the bridge; neither is owned.
    PX_VST_View_Interface(PX_VST2::PX_VST_base* effect, PX_VST_EditorHooks* editor);
    ~PX_VST_View_Interface() override;

    PX_AudioMan* getAudioMan() override;
    // The core's own record (no copy).
    ParameterInfo* getParameterInfo(int32_t index, bool published) override;
    void initialize(PX_ViewManBase* viewManager) override;
    void resizeEditor(int32_t width, int32_t height) override;
    // Writes the core; an automatable parameter (0x4) is reported to the host normalised under
    // its published number; then the editor's controls.
    void view_setParameter(int32_t index, const float* value) override;
    // beginEdit / endEdit of an automatable parameter's published number; nothing for others.
    void touchParameter(int32_t index, bool begin) override;
    void nativePresetChanged(const char* name) override;
    void presentPresetChanged() override;
    // Loads a state text into the core (mode 0), its module selected around it for a module list;
    // the next presentPresetChanged keeps the effect's program name.
    void setStateInfo(const char* data, int32_t size, const char* listName, PresetListItem* item) override;
    void* getWindowHandle() override { return getEditorWindowHandle(); }
    void externSetPresetName(const char* name) override;
    void* getEditorWindowHandle();
    const char* getHostText();
    bool isReady() const { return readyFlag; }

private:
    PX_VST2::PX_VST_base* effect;
    PX_VST_EditorHooks* editor;
    bool readyFlag = false;
};
