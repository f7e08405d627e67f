/*
 * Creates an X11 child window inside the host's parent window, on a display connection of its own,
 * and turns that connection's events into calls on the view manager. Each event is first offered
 * to the clipboard, dialog and drag-and-drop helpers. Whatever they leave that belongs to this
 * window becomes painting, mouse, wheel, key, resize or XEMBED focus handling. A process-wide list
 * of live windows backs the use count, the pumping of other windows' events and the gathering of
 * their connection numbers. The constructor hooks the helpers into the view manager, and the
 * destructor unhooks them before it destroys the window and closes the display.
 */
#include "PX_View/x11/PX_WindowsWindow.h"

#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/x11/PX_AGG_ViewMan.h"
#include "PX_View/x11/PX_DragDropWin.h"
#include "PX_View/x11/PX_X11Clipboard.h"
#include "PX_View/x11/PX_X11Dialogs.h"
#include "PX_View/x11/PX_X11Menu.h"
#include "PX_View/x11/PX_X11Support.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "platform/PX_KeptForever.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <vector>

namespace {

// Used as both the resource name and the resource class of the class hint, and answered by
// getWindowClassName.
constexpr const char* kWindowClassName = "com.navo.Marlo.vst.window";

// Process-wide, editor thread only. The list is made once and never destroyed: a window a host
// leaves open when it calls exit() closes after the static destructors have run.
std::vector<PX_WindowsWindow*>& liveWindows = PX_keptForever(new std::vector<PX_WindowsWindow*>);
// Read only from the display of the first window that opens, and shared by all windows after that.
// True when the pointer has at least three buttons and physical button 1 is mapped to logical
// button 3.
bool buttonsSwapped = false;
// Static, so it guards motion handling across all windows: a motion that arrives while
// handleMouseDrag is still running is dropped rather than handled inside it.
bool mouseMoveInProgress = false;
const PX_WindowsWindow* clickInProgress = nullptr; // the window whose press is being handled

// StructureNotifyMask brings the ConfigureNotify and DestroyNotify events handled below. Key
// releases are not selected.
constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            KeyPressMask | StructureNotifyMask | FocusChangeMask;

// Pixel coordinates pass through unscaled; only painting divides by the context scale.
PX_Point eventPoint(int x, int y) {
    return {static_cast<float>(x), static_cast<float>(y)};
}

} // namespace

const char* PX_WindowsWindow::getWindowClassName() {
    return kWindowClassName;
}

// The checks run in order and only the first failure is logged. For example, with a manager,
// parent 5 and width 0 the log reads "width not above 0 (0 x h)".
bool PX_WindowsWindow::canOpen(int32_t w, int32_t h, unsigned long parentWindow, const PX_ViewMan* manager) {
    const char* failure = !manager            ? "no view manager"
                          : parentWindow == 0 ? "no parent window"
                          : w <= 0            ? "width not above 0"
                          : h <= 0            ? "height not above 0"
                                              : nullptr;
    if (failure) PX_STD::print("PX_WindowsWindow: no editor window: %s (%d x %d)", failure, w, h);
    return failure == nullptr;
}

// Both early returns leave the object half-built: either display stays null, or window stays 0.
// Later methods test these before using X. counted is set only after the display opens, so the
// destructor erases an entry only when one was pushed.
PX_WindowsWindow::PX_WindowsWindow(int32_t w, int32_t h, unsigned long parentWindow, PX_ViewMan* manager) {
    PX_ViewMan* ViewMan = manager;
    void* ptr = reinterpret_cast<void*>(parentWindow);
    width = w;
    height = h;
    PX_ASSERT(ViewMan != NULL);
    PX_ASSERT(ptr != NULL);
    PX_ASSERT(width > 0);
    PX_ASSERT(height > 0);
    viewMan = manager;

    display = XOpenDisplay(nullptr);
    if (!display) {
        PX_STD::print("PX_WindowsWindow: can't open the display");
        return;
    }
    // XGetPointerMapping answers the number of buttons but fills at most the 8 entries asked for.
    // Only map[0] is inspected.
    if (liveWindows.empty()) {
        unsigned char map[8] = {};
        buttonsSwapped = XGetPointerMapping(display, map, 8) >= 3 && map[0] == 3;
    }
    liveWindows.push_back(this);
    counted = true;

    XSetWindowAttributes attributes{};
    attributes.event_mask = kEventMask;
    attributes.background_pixmap = None; // the editor paints every exposed pixel itself
    {
        // Server errors during creation are caught by the trap and reported here, instead of
        // reaching the default error handler. On failure the display stays open and the window
        // stays counted, while window 0 makes handleEvent and onTimer ignore everything.
        PX_X11::ErrorTrap trap(display);
        window = XCreateWindow(display, parentWindow, 0, 0, static_cast<unsigned>(w),
                               static_cast<unsigned>(h), 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWEventMask | CWBackPixmap, &attributes);
        if (trap.failed()) {
            PX_STD::print("PX_WindowsWindow: the server refused a window in parent 0x%X (error %d)",
                          static_cast<uint32_t>(parentWindow), trap.errorCode());
            window = 0;
            return;
        }
        XClassHint hint{const_cast<char*>(kWindowClassName), const_cast<char*>(kWindowClassName)};
        XSetClassHint(display, window, &hint);
        XStoreName(display, window, "Window");
        // Hosts embed the editor with XEMBED and read this first: protocol version 0, mapped.
        const Atom xembedInfo = XInternAtom(display, "_XEMBED_INFO", False);
        const long info[2] = {kXembedVersion, kXembedMapped};
        XChangeProperty(display, window, xembedInfo, xembedInfo, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(info), 2);
        xembedMessage = XInternAtom(display, "_XEMBED", False);
        XMapWindow(display, window);
    }
    // Only an AGG context draws into the window; any other context is left alone.
    if (PX_AGG_Context* context = dynamic_cast<PX_AGG_Context*>(viewMan->getContext()))
        context->setWindow(display, window);
    // Made after the window exists, because its constructor marks this window as a drop target on
    // its display.
    dragDrop = std::make_unique<PX_DragDropWin>(viewMan, this);
    viewMan->setDragDropHandler(dragDrop.get());
    clipboard = std::make_unique<PX_X11Clipboard>(display, window);
    if (auto* windowViewMan = dynamic_cast<PX_AGG_ViewMan*>(viewMan))
        windowViewMan->setClipboard(clipboard.get());
    menu = std::make_unique<PX_X11Menu>(display, viewMan->getFolder(PX_ViewMan::kFolderFonts));
    viewMan->setMenuPresenter(menu.get());
    if (auto* windowViewMan = dynamic_cast<PX_AGG_ViewMan*>(viewMan)) {
        dialogs = std::make_unique<PX_X11Dialogs>(display, window, windowViewMan);
        windowViewMan->setTextEntryPresenter(dialogs.get());
        windowViewMan->setPresetDialogPresenter(dialogs.get());
    }
}

// Teardown runs in roughly the reverse order of setup. Each presenter or handler is detached from
// the view manager before its object is destroyed, so the manager never holds a pointer to a
// destroyed helper.
PX_WindowsWindow::~PX_WindowsWindow() {
    if (dialogs) {
        // An entry or Save Preset dialog still open ends as cancelled with its window.
        auto* windowViewMan = dynamic_cast<PX_AGG_ViewMan*>(viewMan);
        // abortTextInput is called only while an entry is open. cancelSavePresetDialog is called
        // whenever the manager is an AGG manager.
        if (windowViewMan && windowViewMan->getTextEntryCount() > 0) windowViewMan->abortTextInput();
        if (windowViewMan) {
            windowViewMan->cancelSavePresetDialog();
            windowViewMan->setTextEntryPresenter(nullptr);
            windowViewMan->setPresetDialogPresenter(nullptr);
        }
        dialogs.reset();
    }
    if (viewMan && menu) viewMan->setMenuPresenter(nullptr);
    menu.reset();
    if (viewMan && dragDrop) viewMan->setDragDropHandler(nullptr);
    dragDrop.reset();
    if (clipboard) {
        if (auto* windowViewMan = dynamic_cast<PX_AGG_ViewMan*>(viewMan))
            windowViewMan->setClipboard(nullptr);
        clipboard.reset(); // the text goes to the clipboard manager while the window still exists
    }
    if (display) {
        if (window) {
            if (PX_AGG_Context* context = dynamic_cast<PX_AGG_Context*>(viewMan->getContext()))
                context->setWindow(nullptr, 0);
            PX_X11::ErrorTrap trap(display); // the host may have destroyed it with its parent
            XDestroyWindow(display, window);
            window = 0;
        }
        XCloseDisplay(display);
        display = nullptr;
    }
    // Otherwise a window closed mid-click would leave every later press, in any window, ignored by
    // buttonPress.
    if (clickInProgress == this) clickInProgress = nullptr;
    // counted means exactly one entry for this window is in the list, so find cannot return end
    // here.
    if (counted) liveWindows.erase(std::find(liveWindows.begin(), liveWindows.end(), this));
}

int32_t PX_WindowsWindow::getUseCount() {
    return static_cast<int32_t>(liveWindows.size());
}

bool PX_WindowsWindow::areMouseButtonsSwapped() {
    return buttonsSwapped;
}

void PX_WindowsWindow::processOtherWindows(const PX_WindowsWindow* except) {
    // A window may close while another handles its events: walk a copy, checking each is alive.
    const std::vector<PX_WindowsWindow*> windows = liveWindows;
    for (PX_WindowsWindow* other : windows)
        if (other != except && std::find(liveWindows.begin(), liveWindows.end(), other) != liveWindows.end())
            other->processEvents();
}

// Answers the first live window that has an open display, or nullptr when there is none.
Display* PX_WindowsWindow::getPointerDisplay() {
    for (PX_WindowsWindow* live : liveWindows)
        if (live->display) return live->display;
    return nullptr;
}

// Windows without a display are skipped. At most capacity numbers are written, and the count
// written is returned.
int32_t PX_WindowsWindow::getConnectionNumbers(int* numbers, int32_t capacity) {
    int32_t count = 0;
    for (PX_WindowsWindow* other : liveWindows)
        if (other->display && count < capacity) numbers[count++] = ConnectionNumber(other->display);
    return count;
}

// The stored size is updated even when no window exists to resize.
void PX_WindowsWindow::setSize(int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) {
        PX_STD::print("PX_WindowsWindow::setSize: refused %d x %d", w, h);
        return;
    }
    width = w;
    height = h;
    if (!display || !window) return;
    PX_X11::ErrorTrap trap(display); // the host may have destroyed it with its parent
    XResizeWindow(display, window, static_cast<unsigned>(w), static_cast<unsigned>(h));
}

void PX_WindowsWindow::resizeWithFrames(int32_t w, int32_t h) {
    PX_STD::print("WINDOW SET TO %d+%d %d+%d", w, 0, h, 0);
    setSize(w, h);
}

int PX_WindowsWindow::getConnectionNumber() const {
    return display ? ConnectionNumber(display) : -1;
}

// Handles only the events already queued; XPending does not wait for more. Answers how many were
// handled, and 0 without a display.
int32_t PX_WindowsWindow::processEvents() {
    if (!display) return 0;
    int32_t count = 0;
    while (display && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        ++count;
        handleEvent(event);
    }
    return count;
}

// Skipped once the window is gone, whether through failed creation or DestroyNotify.
void PX_WindowsWindow::onTimer() {
    if (!window) return;
    viewMan->idle();
    if (dragDrop) dragDrop->onTimer();
}

// Bits: 1 shift, 4 control, 8 alt (Mod1), matching the modifiers PX_DragDropWin expects. For
// example, Shift plus Control gives 5.
int32_t PX_WindowsWindow::modifierKeysFromState(unsigned int state) {
    return ((state & ShiftMask) ? 1 : 0) | ((state & ControlMask) ? 4 : 0) | ((state & Mod1Mask) ? 8 : 0);
}

// Adds 2 for the secondary button. For example, a Button3 press with Shift held gives 1 | 2 = 3,
// and motion with Button3 held also carries 2.
int32_t PX_WindowsWindow::modifiersFromState(unsigned int state, unsigned int button) {
    // The Super key is no right button: window managers take Super with a click for themselves.
    const bool secondary = button == Button3 || (state & Button3Mask) != 0;
    return modifierKeysFromState(state) | (secondary ? 2 : 0);
}

// Only the sign counts: any positive delta is one step up, and zero or below is one step down.
float PX_WindowsWindow::wheelStep(int32_t delta) {
    return delta > 0 ? 1.0f : -1.0f;
}

// Letters map to one code whatever their case, for example XK_c and XK_C both give 0x43. F5 gives
// 0x74 and keypad 3 gives 0x63. Keys that are not handled give 0.
int32_t PX_WindowsWindow::windowsKeyFromKeySym(unsigned long keySym) {
    if (keySym >= XK_0 && keySym <= XK_9) return static_cast<int32_t>(keySym - XK_0) + 0x30;
    if (keySym >= XK_a && keySym <= XK_z) return static_cast<int32_t>(keySym - XK_a) + 0x41;
    if (keySym >= XK_A && keySym <= XK_Z) return static_cast<int32_t>(keySym - XK_A) + 0x41;
    if (keySym >= XK_F1 && keySym <= XK_F24) return static_cast<int32_t>(keySym - XK_F1) + 0x70;
    if (keySym >= XK_KP_0 && keySym <= XK_KP_9) return static_cast<int32_t>(keySym - XK_KP_0) + 0x60;
    struct Pair {
        unsigned long keySym;
        int32_t virtualKey;
    };
    static constexpr Pair table[] = {
        {XK_BackSpace, 0x08},
        {XK_Tab, 0x09},
        {XK_ISO_Left_Tab, 0x09},
        {XK_Return, 0x0D},
        {XK_KP_Enter, 0x0D},
        {XK_Shift_L, 0x10},
        {XK_Shift_R, 0x10},
        {XK_Control_L, 0x11},
        {XK_Control_R, 0x11},
        {XK_Alt_L, 0x12},
        {XK_Alt_R, 0x12},
        {XK_Pause, 0x13},
        {XK_Caps_Lock, 0x14},
        {XK_Escape, 0x1B},
        {XK_space, 0x20},
        {XK_Page_Up, 0x21},
        {XK_Page_Down, 0x22},
        {XK_End, 0x23},
        {XK_Home, 0x24},
        {XK_Left, 0x25},
        {XK_Up, 0x26},
        {XK_Right, 0x27},
        {XK_Down, 0x28},
        {XK_Insert, 0x2D},
        {XK_Delete, 0x2E},
        {XK_Super_L, 0x5B},
        {XK_Super_R, 0x5C},
        {XK_Menu, 0x5D},
        {XK_KP_Multiply, 0x6A},
        {XK_KP_Add, 0x6B},
        {XK_KP_Subtract, 0x6D},
        {XK_KP_Decimal, 0x6E},
        {XK_KP_Divide, 0x6F},
        // The main keyboard's '.', '+' (unshifted: '=') and '-', for keyboard entry of values.
        {XK_period, 0xBE},
        {XK_equal, 0xBB},
        {XK_plus, 0xBB},
        {XK_minus, 0xBD},
    };
    // Linear search of the table; a keysym not listed answers 0.
    for (const Pair& pair : table)
        if (pair.keySym == keySym) return pair.virtualKey;
    return 0;
}

// The helpers see each event first, in the order clipboard, dialogs, drag and drop. So events for
// their own windows and selections are consumed before the filter on this window. Every exception
// is caught and logged here, so none leaves the event handling.
void PX_WindowsWindow::handleEvent(XEvent& event) {
    if (!window) return;
    try {
        if (clipboard && clipboard->handleEvent(event)) return;
        if (dialogs && dialogs->handleEvent(event)) return;
        if (dragDrop && dragDrop->handleEvent(event)) return;
        if (event.xany.window != window) return;
        switch (event.type) {
        case Expose: {
            // Rectangles are united until the server reports count 0, then painted once. For
            // example, (0,0,10,10) with count 1 and then (20,0,10,10) with count 0 paint
            // (0,0,30,10).
            const PX_Rect area{static_cast<float>(event.xexpose.x), static_cast<float>(event.xexpose.y),
                               static_cast<float>(event.xexpose.width),
                               static_cast<float>(event.xexpose.height)};
            if (exposing)
                exposed.unite(area);
            else
                exposed = area;
            exposing = true;
            if (event.xexpose.count == 0) {
                exposing = false;
                paint(exposed);
            }
            break;
        }
        case ButtonPress: {
            const PX_X11::EventScope scope(event.xbutton.state, event.xbutton.button);
            // The clipboard gets the server time only from presses and key presses, which are user
            // actions.
            if (clipboard) clipboard->setUserTime(event.xbutton.time);
            buttonPress(event);
            break;
        }
        case ButtonRelease: {
            const PX_X11::EventScope scope(event.xbutton.state, event.xbutton.button);
            buttonRelease(event);
            break;
        }
        case MotionNotify: {
            const PX_X11::EventScope scope(event.xmotion.state, 0);
            pointerMotion(event);
            break;
        }
        case KeyPress: {
            const PX_X11::EventScope scope(event.xkey.state, 0);
            if (clipboard) clipboard->setUserTime(event.xkey.time);
            keyPress(event);
            break;
        }
        // Only the stored size changes here; the window is not repainted.
        case ConfigureNotify:
            width = event.xconfigure.width;
            height = event.xconfigure.height;
            break;
        case DestroyNotify:
            // The host destroyed its window and ours with it: nothing is left to draw into.
            if (event.xdestroywindow.window == window) {
                if (PX_AGG_Context* context = dynamic_cast<PX_AGG_Context*>(viewMan->getContext()))
                    context->setWindow(nullptr, 0);
                if (clipboard) clipboard->windowGone();
                window = 0;
            }
            break;
        case ClientMessage:
            // The zero check keeps a ClientMessage from matching when no _XEMBED atom was stored.
            if (event.xclient.message_type == xembedMessage && xembedMessage != 0) xembed(event);
            break;
        default: // focus changes and the rest need nothing
            break;
        }
    } catch (const char* message) {
        PX_STD::print("PX_WindowsWindow: event %d ended in: %s", event.type, message);
    } catch (...) {
        PX_STD::print("PX_WindowsWindow: event %d ended in an exception", event.type);
    }
}

// Redraws the root view, then flushes the exposed area converted from pixels to context units. For
// example, scale 2 turns (10,20,100,50) into (5,10,50,25). A zero, negative or NaN scale counts as
// 1.
void PX_WindowsWindow::paint(const PX_Rect& area) {
    if (area.w <= 0.0f || area.h <= 0.0f) return;
    PX_Context* context = viewMan->getContext();
    if (!context) return;
    viewMan->redrawRoot();
    float scale = context->getScale();
    if (!(scale > 0.0f)) scale = 1.0f;
    const PX_Rect units{area.x / scale, area.y / scale, area.w / scale, area.h / scale};
    context->flush(units, false);
}

void PX_WindowsWindow::xembed(const XEvent& event) {
    // data.l: time, message, detail, data1, data2.
    const XClientMessageEvent& message = event.xclient;
    switch (message.data.l[1]) {
    case kXembedEmbeddedNotify:
        // The host took the window in: data1 is its window, data2 the protocol version it speaks.
        embedder = static_cast<unsigned long>(message.data.l[3]);
        break;
    case kXembedWindowActivate:
    case kXembedWindowDeactivate:
        // Activation is recorded here without changing the input focus.
        embedderActive = message.data.l[1] == kXembedWindowActivate;
        break;
    case kXembedFocusIn:
        focused = true;
        // data.l[0] is the time of the message, so the focus request carries the host's timestamp.
        takeFocus(static_cast<unsigned long>(message.data.l[0]));
        break;
    case kXembedFocusOut:
        focused = false;
        break;
    default: // modality, accelerators and the rest: nothing to answer
        break;
    }
}

// With RevertToParent, focus goes back to the parent if this window becomes unviewable.
void PX_WindowsWindow::takeFocus(unsigned long time) {
    PX_X11::ErrorTrap trap(display); // refused while the window is not viewable: nothing to do then
    XSetInputFocus(display, window, RevertToParent, time);
}

void PX_WindowsWindow::buttonPress(XEvent& event) {
    const XButtonEvent& press = event.xbutton;
    lastEventTime = press.time;
    const PX_Point point = eventPoint(press.x, press.y);
    const int32_t modifiers = modifiersFromState(press.state, press.button);
    // Buttons 4 and 5 are the vertical wheel: 4 is one step up (+1) and 5 one step down (-1). A
    // click in progress does not block them.
    if (press.button == Button4 || press.button == Button5) {
        takeFocus(press.time);
        viewMan->handleMouseWheel(point, modifiers, wheelStep(press.button == Button4 ? 1 : -1));
        return;
    }
    // Presses of buttons above 3 are ignored, as is any press while a click is in progress in any
    // window, until its release.
    if (press.button > Button3 || clickInProgress) return; // horizontal wheel; a second button
    clickInProgress = this;
    takeFocus(press.time);
    viewMan->setEventTime(static_cast<uint32_t>(press.time)); // double clicks go by the server's time
    // While the button is held, X grabs the pointer for this window: drags and the release come
    // here wherever the pointer goes, with window coordinates.
    if (!viewMan->handleMouseDown(point, modifiers)) clickInProgress = nullptr;
}

void PX_WindowsWindow::buttonRelease(XEvent& event) {
    const XButtonEvent& release = event.xbutton;
    lastEventTime = release.time;
    // A release of button 1, 2 or 3 ends the click, whichever of them started it.
    if (release.button > Button3) return;
    viewMan->handleMouseUp(eventPoint(release.x, release.y));
    viewMan->idle();
    clickInProgress = nullptr;
}

// XCheckTypedWindowEvent takes each queued motion for this window off the queue, so only the last
// one is handled.
void PX_WindowsWindow::pointerMotion(XEvent& event) {
    // Only the newest of the waiting moves matters.
    XEvent next;
    while (XCheckTypedWindowEvent(display, window, MotionNotify, &next)) event = next;
    const XMotionEvent& motion = event.xmotion;
    lastEventTime = motion.time;
    // Also reset on the exception path below, so an exception does not block motion handling for
    // good.
    if (mouseMoveInProgress) return;
    mouseMoveInProgress = true;
    try {
        viewMan->handleMouseDrag(eventPoint(motion.x, motion.y));
        // While a button is held, idle runs after each drag step as well.
        if (motion.state & (Button1Mask | Button2Mask | Button3Mask)) viewMan->idle();
    } catch (...) {
        mouseMoveInProgress = false;
        throw;
    }
    mouseMoveInProgress = false;
}

void PX_WindowsWindow::keyPress(XEvent& event) {
    lastEventTime = event.xkey.time;
    // Index 0 gives the unshifted keysym. So Shift+= still arrives as XK_equal and maps to 0xBB,
    // and the XK_plus entry matches only when a layout puts plus at index 0.
    const int32_t virtualKey = windowsKeyFromKeySym(XLookupKeysym(&event.xkey, 0));
    if (virtualKey == 0) return;
    const int32_t code = getCharcodeFromWindowsKey(virtualKey);
    // A key that has a virtual-key code but gets charcode 0 from getCharcodeFromWindowsKey is
    // dropped.
    if (code == 0) return;
    PX_STD::print("WM_KEYDOWN %d", code);
    viewMan->handleKeyEvent(code, modifierKeysFromState(event.xkey.state));
}
