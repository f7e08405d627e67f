// PX_AGG_ViewMan: the concrete view manager of an editor window. It supplies what PX_ViewMan
// leaves to the window system: the window's drawing context, off-screen contexts, image graphics,
// the popup menu, the text-entry and preset dialogs, the clipboard, double-click detection and the
// start of a drag out of the editor. The editor's child window feeds it with window points and the
// modifier bits of getMouseModifiers, and calls idle every 25 ms.
// Owned by the host integration's editor; editor thread only.
#pragma once

#include "PX_View/PX_AGG_ViewGraphic.h"
#include "PX_View/PX_ViewMan.h"

#include <cstdint>
#include <string>

class PX_AGG_ViewMan : public PX_ViewMan {
public:
    PX_AGG_ViewMan(PX_View_Interface* viewInterface, int32_t hostWord, void* hostContext, void* parentWindow);
    ~PX_AGG_ViewMan() override;

    void initialize(PX_Rect* bounds) override;
    // A second mouse-down at exactly the same window point within 500 ms of the remembered one
    // (by the events' time stamps) is a double click and answers false; the remembered click
    // stays, so a third one is another double click.
    bool handleMouseDown(PX_Point point, int32_t modifiers) override;
    bool startDragAndDrop(PX_ViewControl* control, int32_t kind, int32_t size, const void* data) override;
    void idle() override { PX_ViewMan::idle(); }
    void presetNameChanged() override {}
    // The window context; none until the window system's context exists.
    PX_Context* getContext() override { return windowContext; }
    // A new off-screen AGG context of the rectangle's width and height, owned by the caller; none
    // for a missing or empty rectangle or a side beyond PX_Context::kMaxSide.
    PX_Context* createContext(const PX_Rect* rect) override;
    // Menus and text entries go through the base and its presenters (the window's popup and entry
    // windows are set with setMenuPresenter and setTextEntryPresenter).
    void showSavePresetDialog(const char*) override {}
    // A dialog that cannot be shown answers 0, cancel.
    int32_t askPresetExists() override { return 0; }
    void scanImages(const char*, int32_t) override {}
    bool copyToClipboard(const char*) override { return false; }
    std::string getClipboardText() override { return {}; }
    // The window context takes the editor bounds as its size, and the fonts folder (slot 5) becomes
    // the text engine's font folder, where the default font is looked for.
    virtual void updateContext();
    // A PX_AGG_Graphic of the PNG file (full path, file name); none for a file name too long for it.
    PX_Graphic* createImageGraphic(const char* path, const char* name, int32_t theme) override;

    void* getParentWindow() const { return parentWindow; }
    const PX_Rect& getContextBounds() const { return contextBounds; }

protected:
    PX_AGG_Context* windowContext = nullptr;
    PX_Rect contextBounds;
    PX_Point lastClickPosition;
    uint32_t lastClickTime = 0;
    //--- input: double clicks (PX_ViewMan_Input.cpp)
    static constexpr uint32_t kDoubleClickMs = 500;
    bool clickRemembered = false;
    void* parentWindow = nullptr;
};

// Bits of the modifier keys held now: 1 shift, 4 control, 8 alt.
int32_t getModifierKeys();
// The pointer's screen position.
void getCursorPosition(int32_t* x, int32_t* y);
// Bits of the mouse event being handled: 2 the secondary button, 1 shift, 4 control, 8 alt.
int32_t getMouseModifiers();
// The framework's key code of a Windows virtual key; 0 for keys it does not know.
int32_t getCharcodeFromWindowsKey(int32_t virtualKey);
