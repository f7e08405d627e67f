// What the editor window and its drag and drop share of Xlib: a trap for the errors of a few
// requests on windows that are not ours (a host's parent, a drag's other side), which may vanish
// at any moment, and the XDND atoms of a display. Xlib's default error handler ends the process,
// so every request on a foreign window runs inside a trap. editor thread only.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

namespace PX_X11 {

// Catches the errors of the display's requests made while it lives: it syncs on the way in (so
// that older errors go where they belong) and on the way out, and keeps the first error code.
// Errors of other displays still reach the handler that was installed before.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Syncs and answers whether a request since the start failed.
    bool failed();
    int errorCode() const { return error; }

private:
    static int handler(Display* display, XErrorEvent* event);

    Display* display;
    ErrorTrap* outer;
    int (*previous)(Display*, XErrorEvent*);
    int error = 0;
};

// The atoms of the drag-and-drop protocol, interned on the display once per connection.
struct DndAtoms {
    Atom aware = None, proxy = None, enter = None, position = None, status = None, leave = None, drop = None;
    Atom finished = None, selection = None, typeList = None, actionList = None, actionCopy = None;
    Atom actionMove = None, uriList = None, targets = None, incr = None, dropProperty = None;

    explicit DndAtoms(Display* display);
};

// The input event the editor's window is handling, for the modifier functions of the view manager
// (getModifierKeys, getMouseModifiers): set for the length of the handling, nested scopes restore
// the outer one.
class EventScope {
public:
    EventScope(unsigned int state, unsigned int button);
    ~EventScope();
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;

    // The state and button of the innermost event being handled; false outside any.
    static bool current(unsigned int* state, unsigned int* button);

private:
    EventScope* outer;
    unsigned int state;
    unsigned int button;
};

// The pointer on the display: its root position and its key and button mask. False (zeros)
// without a display or when the server does not answer.
bool queryPointer(Display* display, int* rootX, int* rootY, unsigned int* mask);

// The SelectionNotify that answers the request, with no property yet (a refusal until one is set).
XEvent selectionReply(Display* display, const XSelectionRequestEvent& request);

// Milliseconds of a monotonic clock.
uint64_t nowMs();

} // namespace PX_X11
