// PX_VST_Editor: the VST 2.4 editor of one effect. The effect makes it with itself and keeps it
// for its whole life; between the host's open and close it owns the editor's bridge
// (PX_VST_View_Interface), the view manager and the X11 child window in the host's window. The host
// drives it from its GUI thread: every effEditIdle pumps the child window's display connection and,
// every 25 ms, runs the view manager's tick (idleTick), after the effect has delivered what the
// audio thread marked. Nothing is thrown to the host: the entries catch. GUI thread only.
#pragma once

#include "PX_VST/common/PX_VST_Edit.h"
#include "PX_VST/common/PX_VST_View_Interface.h"

#include <chrono>
#include <cstdint>
#include <memory>

class PX_AGG_ViewMan;
class PX_WindowsWindow;

namespace PX_VST2 {

class PX_VST_Editor : public PX_VST_EditorBase, public PX_VST_EditorHooks {
public:
    static constexpr int32_t kStartWidth = 1020; // the view manager starts with this size ...
    static constexpr int32_t kStartHeight = 780; // ... and writes the skin's back
    static constexpr int32_t kFirstTick = 100;   // the tick counter's start
    static constexpr int32_t kLastTableKey = 57; // virtual keys beyond come as their character

    // The maker the module registers with PX_VST_Edit::setEditorFactory.
    static PX_VST_EditorBase* create(PX_VST_Edit* effect);

    explicit PX_VST_Editor(PX_VST_Edit* effect);
    ~PX_VST_Editor() override;

    //--- AEffEditor ----------------------------------------------------------------------------------
    bool getRect(ERect** rect) override;
    // parent: the host's X11 window id.
    bool open(void* parent) override;
    // Deletes the child window, the view manager and the bridge (those that exist); harmless twice.
    void close() override;
    bool isOpen() override { return openFlag; }
    // Pumps the display connection; the tick when 25 ms have passed since the last one.
    void idle() override;
    bool onKeyDown(VstKeyCode& key) override;
    bool onKeyUp(VstKeyCode&) override { return false; }
    // The wheel at the pointer's place in the child window, with the modifier keys held now.
    bool onWheel(float distance) override;
    bool setKnobMode(int32_t) override { return false; }

    //--- PX_VST_EditorBase, PX_VST_EditorHooks ----------------------------------------------------------
    PX_VST_View_Interface* getViewInterface() override { return viewInterface.get(); }
    // The rectangle takes the size and the editor is redrawn; the host is asked to resize (when it
    // can) and the child window follows when it agrees. A host that cannot, or "Orion", gets the
    // child resized alone (resizeWithFrames). True when the host agreed.
    bool sizeWindow(int32_t width, int32_t height) override;
    void* getEditorWindowHandle() override;
    const char* getHostText() override;

    //--- own -------------------------------------------------------------------------------------------
    PX_VST_Edit* getEffect() const { return effect; }
    // The tick: counts and runs the view manager's idle.
    void idleTick();
    // The framework's key of a key the host hands over (0 for keys the editor does not take).
    static int32_t keyFromVstKey(const VstKeyCode& key);
    bool handleKeyEvent(int32_t key, int32_t modifiers);
    void redrawAll(const ERect* area);
    // A click at (x, y) of the window with the buttons and modifier keys held now.
    bool mouseEvent(int32_t x, int32_t y);
    PX_AGG_ViewMan* getViewMan() const { return viewMan.get(); }
    PX_WindowsWindow* getWindow() const { return window.get(); }
    int32_t getTickCount() const { return tickCounter; }
    const ERect& getSavedRect() const { return savedRect; }
    void* getSystemWindow() const { return systemWindow; }

private:
    bool openEditor(void* parent);
    // The buttons and modifier bits of the pointer now (XQueryPointer); false without a window.
    bool queryPointer(int32_t& x, int32_t& y, unsigned int& mask);

    PX_VST_Edit* effect;
    void* systemWindow = nullptr;
    ERect rect{0, 0, 680, 920};
    ERect savedRect{};
    bool openFlag = false;
    int32_t tickCounter = kFirstTick;
    std::chrono::steady_clock::time_point lastTick{};
    std::unique_ptr<PX_VST_View_Interface> viewInterface;
    std::unique_ptr<PX_AGG_ViewMan> viewMan;
    std::unique_ptr<PX_WindowsWindow> window;
};

} // namespace PX_VST2
