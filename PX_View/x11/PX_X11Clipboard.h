// PX_X11Clipboard: the editor's clipboard on X11, the CLIPBOARD selection with UTF-8 text. The
// editor's window owns the selection after a copy and answers the requests of other programs
// (TARGETS, UTF8_STRING, STRING, TEXT) from its event handling while it lives; when it goes, the
// text is handed to the desktop's clipboard manager (CLIPBOARD_MANAGER, SAVE_TARGETS) when one
// runs. Reading asks the owner for UTF8_STRING and waits a bounded time for its answer; a transfer
// in pieces (INCR) is refused, and text beyond kMaxBytes is not taken. editor thread only.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>

class PX_X11Clipboard {
public:
    // Text beyond this size is neither offered nor taken (logged).
    static constexpr size_t kMaxBytes = 1024 * 1024;
    // How long a read or the hand-over waits for the other side.
    static constexpr int kWaitMs = 200;

    // The clipboard of the window on the display (the editor's own connection).
    PX_X11Clipboard(Display* display, Window window);
    // Hands the text over to the clipboard manager when this window owns the selection.
    ~PX_X11Clipboard();
    PX_X11Clipboard(const PX_X11Clipboard&) = delete;
    PX_X11Clipboard& operator=(const PX_X11Clipboard&) = delete;

    // Takes the selection with a copy of the text, as of the user's last event; false (nothing
    // kept) when the server gives the selection to no one else or the text is too long.
    bool copy(const char* text);
    // The clipboard's text: this window's own text when it owns the selection, else the owner's
    // answer; empty when there is none, it does not come in time, or it is not text.
    std::string paste();
    // The server time of the user's last input event (CurrentTime until there is one).
    void setUserTime(Time time) { userTime = time; }
    // Takes the selection events of the clipboard (requests, the loss of the selection); false for
    // any other event.
    bool handleEvent(XEvent& event);
    // The window was destroyed (with the host's): nothing is owned or handed over any more.
    void windowGone() {
        window = 0;
        owned = false;
        held.clear();
    }
    // Whether this window holds the selection.
    bool ownsSelection() const { return owned; }

private:
    void answerRequest(const XSelectionRequestEvent& request);
    bool answerTarget(Window requestor, Atom target, Atom property);
    // Waits for the SelectionNotify of the selection on this window, answering requests meanwhile.
    bool waitForNotify(Atom selection, XEvent* notify);
    void handOver();

    Display* display;
    Window window;
    Atom clipboard, utf8, targets, text, incr, multiple, manager, saveTargets, property;
    std::string held;
    bool owned = false;
    Time userTime = CurrentTime;
};
