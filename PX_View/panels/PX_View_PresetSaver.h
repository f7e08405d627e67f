// PX_View_PresetSaver ("PresetSaver"): a small button that shows the name of a current preset and
// opens what a user does with that preset list. The parameter on port 0 ("MPreset") decides the
// list: none (or one named "Presets") the plug-in's main list; one with the long name "Tuning" the
// tuning list of its module (whose "MTunT" then sits on port 2); any other the module preset list
// of its long name.
//
// Main list: a click opens the save dialog, Alt+click saves in place (then Ctrl steps to the
// previous preset, Shift to the next), the right button the format menu (with the tag pane's
// item when a "TagPane" exists). Module and tuning lists: a click retargets the preset browser
// ("_PresetFolders", "_ModulePresets", "_PresetType") to the list and shows or hides the client
// pane; without a browser (or with the right button) the module menu offers copy, paste, save and
// the list's presets.
//
// Copy and paste go through one process-wide buffer shared by every saver of every editor: the
// copied state text with its exact length, the name shown when it was copied and the module
// preset type of its list; only a saver of the same type pastes it. The last saver to go frees it.
// Controls found by name are used only when they are of the expected type (anything else is
// logged and left alone); the client pane is forgotten when it goes. editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>
#include <string>

class PX_View_PresetSaver : public PX_ViewControl {
public:
    static constexpr int32_t kDisplayTextSize = 64;
    static constexpr int32_t kMaxDisplayText = 62;
    static constexpr int32_t kListNameSize = 64; // at most 63 characters
    enum Kind : int32_t { kMainPresets = 0, kModulePresets = 1, kTuningTables = 2 };
    enum Port : int32_t { kPresetPort = 0, kFormatPort = 1, kLockablePort = 2 };
    // Items of the saver's menus (kind 5, the number in the high 16 bits).
    static constexpr int32_t kOwnCommand = 5;
    enum MenuItem : int32_t {
        kSaveSettings = 1,
        kLoadPreset = 2,
        kCopy = 3,
        kPaste = 4,
        kTagThisPatch = 5,
        kCloseTags = 6,
        kFirstFormat = 20,
    };

    PX_View_PresetSaver(PX_ViewMan* viewManager, const PX_Rect* rect);
    // The last saver of the process frees the shared copy buffer.
    ~PX_View_PresetSaver() override;
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- the saver's own operations ------------------------------------------------------------
    virtual int32_t getPresetKind() const;
    // The list's state text, the shown name and the list's module preset type into the shared
    // buffer (a saver without a list copies no type, so nothing pastes from it).
    virtual void copy();
    // Whether the shared buffer holds settings of this saver's module preset type.
    virtual bool canPaste();
    // Applies the shared state text to this saver's list (an undoable "preset" step), shows the
    // copied name and refreshes every control.
    virtual void paste();
    // None for the main list.
    const char* getListName() const { return listName[0] ? listName : nullptr; }
    const char* getDisplayText() const { return displayText; }
    int32_t getFormatNumber() const { return formatNumber; }
    // None once the pane was deleted (message 31) or disposed in design mode.
    PX_ViewControl* getClientPane();
    void setClientPane(PX_ViewControl* pane);
    // The shared buffer as the next paste would apply it.
    static const std::string& getCopiedState();
    static const char* getCopiedName();
    static const char* getCopiedType();
    static int32_t getNumSavers();

    //--- PX_ViewControl ------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    // 31 from the client pane: forgotten. Then the base.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    // Port 0 with a parameter chooses the list (and opens it); then the base binds the port.
    void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) override;
    // Port 0: at most 62 characters of the text are shown. Port 1: the format number (truncated)
    // becomes the bridge's save format.
    void setParameterValue(int32_t port, const float* value) override;
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override;
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    // The wheel is not passed on.
    void mouseWheel(float, int32_t) override {}
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    // The base entries, then "Attach Pane" with the panes of the tree (message 43).
    bool buildEditMenu(PX_Point point, bool show) override;
    using PX_ViewControl::buildEditMenu;
    void draw(PX_Context* context) override;
    // The base lines, then the client pane's.
    void writeProperties(PX_VirtualFile* writer) override;
    // 'clientpane' names the client pane (none when no control has that name).
    void setProperty(const char* propertyName, int32_t id, const char* value) override;

    //--- fields --------------------------------------------------------------------------------
    char displayText[kDisplayTextSize] = ".!.";
    int32_t textAlignment = 1;
    int32_t textVAlignment = 1;
    float textSize = 9.0f;
    float textVOffset = -2.0f;

private:
    // The control of that name in the tree when it is of type T; one of another type is logged.
    template <typename T>
    T* findTyped(const char* controlName, const char* expected);
    // Retargets the browser to the list; false when the skin has no preset manager
    // "_PresetFolders".
    bool retargetBrowser();
    void showModuleMenu(PX_Point point);
    // False when there is no format parameter.
    bool showFormatMenu(PX_Point point);
    // Saves the main list's current preset in place (with no current preset: the save dialog).
    void quickSave(int32_t modifiers);
    void chooseFormat(int32_t n);
    void loadPreset(void* item);
    void writePresetName(const char* presetName);
    void showTagPane(bool on);

    char listName[kListNameSize] = {};
    PX_ViewControl* clientPane = nullptr;
    int32_t formatNumber = 0;
    // The module menu's "save %s settings", kept while the menu is shown.
    char saveItemText[96] = {};
};
