// PX_WindowsWindow: the editor's child window inside the host's window, an X11 window on a display
// connection of its own. It hands the window to the view manager's drawing context, turns the X
// events into the view manager's paint, mouse, wheel and key operations, answers the drag and drop
// of its PX_DragDropWin, and resizes itself. The host adapter that opens an editor creates one
// (after the view manager) and deletes it when the editor closes (before the view manager); it
// checks the preconditions first (canOpen), since the constructor asserts them.
// The host drives it: its run loop watches getConnectionNumber and calls processEvents when the
// connection is readable, and calls onTimer every kTimerPeriodMs (VST 3's run loop, VST 2.4's
// idle). Points given to the view manager are window pixels as floats; modifiers are the bits 1
// shift, 2 secondary button, 4 control, 8 alt. editor thread only: the use
// count and the two re-entrancy flags are process-wide, as there is one editor thread per process.
#pragma once

#include "PX_View/render/PX_Rect.h"

#include <cstdint>
#include <memory>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;
class PX_DragDropWin;
class PX_ViewMan;
class PX_X11Clipboard;
class PX_X11Menu;
class PX_X11Dialogs;

class PX_WindowsWindow {
public:
    static constexpr uint32_t kTimerPeriodMs = 25;

    // The window's class and instance name, "com.navo.Marlo.vst.window" (WM_CLASS).
    static const char* getWindowClassName();
    // True when a window can be made of these arguments; logs the first that fails. The host
    // adapters ask before they construct one.
    static bool canOpen(int32_t width, int32_t height, unsigned long parentWindow, const PX_ViewMan* viewMan);

    // Opens the display, creates and maps the child window of parentWindow (an XID of the host's
    // display) at (0, 0) with the size, binds it to the view manager's context and sets up the drag
    // and drop. The preconditions are assertions (logged and thrown, no window made). A display
    // that cannot be opened or a parent the server refuses is logged: the object then has no
    // window (isOpen false) and does nothing.
    PX_WindowsWindow(int32_t width, int32_t height, unsigned long parentWindow, PX_ViewMan* viewMan);
    // Deletes the drag and drop, destroys the window (which the host may have destroyed with its
    // parent already) and closes the display.
    virtual ~PX_WindowsWindow();
    PX_WindowsWindow(const PX_WindowsWindow&) = delete;
    PX_WindowsWindow& operator=(const PX_WindowsWindow&) = delete;

    //--- what the host adapters call ----------------------------------------------------------------
    // Stores the size and resizes the child window.
    void setSize(int32_t width, int32_t height);
    // The same, logged as "WINDOW SET TO %d+%d %d+%d": only the child is resized; the host's
    // windows are the host's (VST 3 resizeView, VST 2.4 sizeWindow).
    void resizeWithFrames(int32_t width, int32_t height);
    // The display connection's file descriptor, -1 without a display.
    int getConnectionNumber() const;
    // Handles every event waiting on the connection; answers how many were read.
    int32_t processEvents();
    // The 25 ms tick: the view manager's idle.
    void onTimer();

    bool isOpen() const { return window != 0; }
    unsigned long getWindow() const { return window; }
    Display* getDisplay() const { return display; }
    int32_t getWidth() const { return width; }
    int32_t getHeight() const { return height; }
    PX_ViewMan* getViewMan() const { return viewMan; }
    PX_DragDropWin* getDragDrop() const { return dragDrop.get(); }
    // The clipboard of the window (the CLIPBOARD selection), given to a PX_AGG_ViewMan.
    PX_X11Clipboard* getClipboard() const { return clipboard.get(); }
    // The popup menu of the window, the view manager's menu presenter while the window lives.
    PX_X11Menu* getMenu() const { return menu.get(); }
    // The text-entry and preset dialogs, the presenters of a PX_AGG_ViewMan while the window lives.
    PX_X11Dialogs* getDialogs() const { return dialogs.get(); }
    // Server time of the last input event, for requests that need one (selection, grabs, focus).
    unsigned long getLastEventTime() const { return lastEventTime; }

    //--- process-wide ----------------------------------------------------------------------------------
    // Live windows of the process.
    static int32_t getUseCount();
    // Whether the first window found the primary and secondary buttons swapped (pointer mapping).
    // X events carry the buttons as mapped already; the flag is kept for the modifier functions.
    static bool areMouseButtonsSwapped();
    // Lets every live window but `except` handle its waiting events: a modal loop (an outgoing
    // drag) keeps the other editors of the process alive, as a modal loop dispatches every message.
    static void processOtherWindows(const PX_WindowsWindow* except);
    // The display of the first live window, for the pointer questions of the view manager's
    // modifier functions; none without a window.
    static Display* getPointerDisplay();
    // The connection numbers of every live window (at most `capacity`); answers the count.
    static int32_t getConnectionNumbers(int* numbers, int32_t capacity);

    //--- translations (pure) ---------------------------------------------------------------------------
    // The modifier bits of an X event state and the button it is about (0 for none).
    static int32_t modifiersFromState(unsigned int state, unsigned int button);
    // The modifier bits 1 shift, 4 control, 8 alt of an X state (the keys only).
    static int32_t modifierKeysFromState(unsigned int state);
    // The Windows virtual key of an X keysym; 0 when it has none.
    static int32_t windowsKeyFromKeySym(unsigned long keySym);
    // The wheel's step for a raw delta: 1.0 above 0, else -1.0 (a delta of 0 steps down).
    static float wheelStep(int32_t delta);

    // Handles one event of this window's display (processEvents and the modal drag loop).
    void handleEvent(XEvent& event);

    //--- XEMBED ----------------------------------------------------------------------------------------
    // The window carries _XEMBED_INFO (version 0, mapped) from its creation; the embedder's
    // messages (_XEMBED client messages) are answered: the embedding noted, focus taken on
    // FOCUS_IN, activation followed.
    static constexpr long kXembedVersion = 0;
    static constexpr long kXembedMapped = 1;
    static constexpr long kXembedEmbeddedNotify = 0;
    static constexpr long kXembedWindowActivate = 1;
    static constexpr long kXembedWindowDeactivate = 2;
    static constexpr long kXembedFocusIn = 4;
    static constexpr long kXembedFocusOut = 6;
    // The host window that embedded this one (from XEMBED_EMBEDDED_NOTIFY); 0 before.
    unsigned long getEmbedder() const { return embedder; }
    bool isEmbedderActive() const { return embedderActive; }
    bool hasEmbeddedFocus() const { return focused; }
    // Gives the window the keyboard focus (a click, a drag that it takes); time is the server
    // time of the event, or 0 for now.
    void takeFocus(unsigned long time);

private:
    void paint(const PX_Rect& area);
    void buttonPress(XEvent& event);
    void buttonRelease(XEvent& event);
    void pointerMotion(XEvent& event);
    void keyPress(XEvent& event);
    void xembed(const XEvent& event);

    Display* display = nullptr;
    unsigned long window = 0;
    std::unique_ptr<PX_DragDropWin> dragDrop;
    std::unique_ptr<PX_X11Clipboard> clipboard;
    std::unique_ptr<PX_X11Menu> menu;
    std::unique_ptr<PX_X11Dialogs> dialogs;
    int32_t width = 0;
    int32_t height = 0;
    PX_ViewMan* viewMan = nullptr;
    unsigned long lastEventTime = 0; // CurrentTime until the first input event
    PX_Rect exposed;                 // the union of a series of Expose rectangles
    bool exposing = false;
    bool counted = false;            // this object counts in the use count
    unsigned long xembedMessage = 0; // the atom _XEMBED
    unsigned long embedder = 0;
    bool embedderActive = false;
    bool focused = false;
};
