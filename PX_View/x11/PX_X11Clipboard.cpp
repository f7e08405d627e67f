/*
 * Puts the editor's text on the X CLIPBOARD selection and reads other programs' text from it. The
 * constructor interns the atoms once. copy takes ownership and keeps the text in held. While the
 * window owns the selection, handleEvent answers each SelectionRequest from held through
 * answerRequest, and a SelectionClear drops the text. paste and handOver both send a conversion
 * and block in waitForNotify, which keeps answering this window's requests while it waits. The
 * destructor hands owned text to a running clipboard manager before the window goes.
 */
#include "PX_View/x11/PX_X11Clipboard.h"

#include "PX_View/x11/PX_X11Support.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <X11/Xatom.h>

#include <poll.h>

#include <algorithm>
#include <vector>

// Interns all nine atoms in one round trip; without a display every atom stays None, and copy,
// paste and handOver return early on a null display anyway.
PX_X11Clipboard::PX_X11Clipboard(Display* d, Window w) : display(d), window(w) {
    static const char* const names[] = {"CLIPBOARD",   "UTF8_STRING", "TARGETS",           "TEXT",
                                        "INCR",        "MULTIPLE",    "CLIPBOARD_MANAGER", "SAVE_TARGETS",
                                        "PX_CLIPBOARD"};
    constexpr int count = sizeof names / sizeof names[0];
    Atom atoms[count] = {};
    if (display) XInternAtoms(display, const_cast<char**>(names), count, False, atoms);
    // The order here must match names one to one: the atom at index i is stored in the field at
    // index i.
    Atom* fields[count] = {&clipboard, &utf8,    &targets,     &text,    &incr,
                           &multiple,  &manager, &saveTargets, &property};
    for (int i = 0; i < count; ++i) *fields[i] = atoms[i];
}

PX_X11Clipboard::~PX_X11Clipboard() {
    // Only an owner has text to hand over; after windowGone owned is false, so nothing is asked on
    // behalf of a window that no longer exists.
    if (owned) handOver();
}

bool PX_X11Clipboard::copy(const char* source) {
    if (!display || !window) return false;
    // A null source is copied as an empty text, which still takes the selection.
    const std::string copied = source ? source : "";
    if (copied.size() > kMaxBytes) {
        PX_STD::print("PX_X11Clipboard: %d bytes are too many for the clipboard",
                      static_cast<int32_t>(copied.size()));
        return false;
    }
    PX_X11::ErrorTrap trap(display);
    // The server ignores the request when the timestamp is older than the selection's last change,
    // so ownership is read back below rather than assumed.
    XSetSelectionOwner(display, clipboard, window, userTime);
    owned = !trap.failed() && XGetSelectionOwner(display, clipboard) == window;
    if (!owned) {
        PX_STD::print("PX_X11Clipboard: the clipboard could not be taken");
        // Without ownership the old text is dropped too, so a later paste asks the real owner
        // instead of answering stale text.
        held.clear();
        return false;
    }
    held = copied;
    return true;
}

std::string PX_X11Clipboard::paste() {
    if (!display || !window) return {};
    // Own text is answered without a round trip to the server.
    if (owned) return held;
    if (XGetSelectionOwner(display, clipboard) == None) return {};
    // The property is cleared first so that data left over from an earlier transfer cannot be read
    // as this answer.
    XDeleteProperty(display, window, property);
    XConvertSelection(display, clipboard, utf8, property, window, userTime);
    XEvent notify;
    if (!waitForNotify(clipboard, &notify)) {
        PX_STD::print("PX_X11Clipboard: the clipboard's owner did not answer in time");
        return {};
    }
    // A property of None in the notify means the owner refused the conversion, for example because
    // it has no UTF-8 form of its contents.
    if (notify.xselection.property == None) return {};
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string answer;
    PX_X11::ErrorTrap trap(display);
    // The length is in 32-bit units: 1048576 / 4 + 1 = 262145 units, or 1048580 bytes. A longer
    // text leaves after above 0, and one of 1048577 to 1048580 bytes fails the items check, so
    // anything beyond kMaxBytes is refused. Delete True removes the property as it is read.
    const int status = XGetWindowProperty(display, window, property, 0, static_cast<long>(kMaxBytes / 4 + 1),
                                          True, AnyPropertyType, &type, &format, &items, &after, &data);
    if (status != Success || trap.failed()) {
        PX_STD::print("PX_X11Clipboard: the clipboard's text could not be read");
    } else if (type == incr) {
        PX_STD::print("PX_X11Clipboard: the clipboard's text comes in pieces (INCR): not taken");
    } else if (after > 0 || items > kMaxBytes) {
        PX_STD::print("PX_X11Clipboard: the clipboard's text is beyond %d bytes: not taken",
                      static_cast<int32_t>(kMaxBytes));
    } else if (format == 8 && (type == utf8 || type == XA_STRING || type == text)) {
        answer.assign(reinterpret_cast<const char*>(data), items);
    }
    if (data) XFree(data);
    // Deleted again so that a read that failed before its own delete leaves nothing on the window.
    XDeleteProperty(display, window, property);
    return answer;
}

bool PX_X11Clipboard::handleEvent(XEvent& event) {
    switch (event.type) {
    case SelectionRequest:
        // Requests for other selections or other owner windows return false, so the caller's other
        // handlers can take them.
        if (event.xselectionrequest.selection != clipboard || event.xselectionrequest.owner != window)
            return false;
        answerRequest(event.xselectionrequest);
        return true;
    case SelectionClear:
        if (event.xselectionclear.selection != clipboard || event.xselectionclear.window != window)
            return false;
        // Another client took the selection: the kept text is dropped so that paste asks the new
        // owner.
        owned = false;
        held.clear();
        return true;
    default:
        return false;
    }
}

bool PX_X11Clipboard::answerTarget(Window requestor, Atom target, Atom into) {
    if (target == targets) {
        // The list of targets this window can convert to; TARGETS names itself among them.
        const Atom list[] = {targets, utf8, XA_STRING, text};
        XChangeProperty(display, requestor, into, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(list), 4);
        return true;
    }
    if (target == utf8 || target == XA_STRING || target == text) {
        // The bytes as they are: plain ASCII is the same in every form; TEXT is answered as UTF-8.
        XChangeProperty(display, requestor, into, target == text ? utf8 : target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(held.data()), static_cast<int>(held.size()));
        return true;
    }
    return false;
}

void PX_X11Clipboard::answerRequest(const XSelectionRequestEvent& request) {
    XEvent reply = PX_X11::selectionReply(display, request);
    // Obsolete clients name no property: the target stands in.
    const Atom into = request.property != None ? request.property : request.target;
    PX_X11::ErrorTrap trap(display); // the requestor may be gone
    // The reply's property is set only when the target was written, so a request for a target
    // answerTarget does not handle, or one arriving after the selection was lost, gets the reply
    // as selectionReply built it.
    if (owned && answerTarget(request.requestor, request.target, into)) reply.xselection.property = into;
    // With an empty event mask, X delivers the event to the client that created the requestor
    // window.
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    if (trap.failed()) PX_STD::print("PX_X11Clipboard: the requestor went away during the transfer");
}

namespace {

// The selection event of that type, window and selection (other events stay queued).
struct Wanted {
    int type;
    Window window;
    Atom selection;
};

// Predicate for XCheckIfEvent: requests are matched on owner and selection, notifies on requestor
// and selection, so each wait takes only its own events off the queue.
Bool isWanted(Display*, XEvent* event, XPointer argument) {
    const Wanted& wanted = *reinterpret_cast<const Wanted*>(argument);
    if (event->type != wanted.type) return False;
    if (event->type == SelectionRequest)
        return event->xselectionrequest.owner == wanted.window &&
               event->xselectionrequest.selection == wanted.selection;
    return event->xselection.requestor == wanted.window && event->xselection.selection == wanted.selection;
}

} // namespace

bool PX_X11Clipboard::waitForNotify(Atom selection, XEvent* notify) {
    // An absolute deadline, so kWaitMs (200 ms) bounds the whole wait however many requests are
    // answered meanwhile.
    const uint64_t end = PX_X11::nowMs() + kWaitMs;
    Wanted request{SelectionRequest, window, clipboard};
    Wanted answer{SelectionNotify, window, selection};
    for (;;) {
        XEvent event;
        // Requests to this window are answered before the queue is checked for the notify, so a
        // program asking this window for the text is not left waiting while this window waits in
        // turn.
        while (XCheckIfEvent(display, &event, &isWanted, reinterpret_cast<XPointer>(&request)))
            handleEvent(event);
        if (XCheckIfEvent(display, &event, &isWanted, reinterpret_cast<XPointer>(&answer))) {
            *notify = event;
            return true;
        }
        const uint64_t now = PX_X11::nowMs();
        if (now >= end) return false;
        // Sends the pending conversion request to the server before the loop sleeps.
        XFlush(display);
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(std::min<uint64_t>(end - now, 20)));
    }
}

void PX_X11Clipboard::handOver() {
    // Does nothing when no clipboard manager runs.
    if (!display || !window || XGetSelectionOwner(display, manager) == None) return;
    {
        PX_X11::ErrorTrap trap(display);
        // SAVE_TARGETS with property None asks the manager to take the current contents. The
        // manager then requests them from this window, and waitForNotify answers those requests
        // while it waits.
        XConvertSelection(display, manager, saveTargets, None, window, CurrentTime);
        if (trap.failed()) return;
    }
    XEvent notify;
    // A manager that answers late is only logged; the destructor goes on.
    if (!waitForNotify(manager, &notify))
        PX_STD::print("PX_X11Clipboard: the clipboard manager did not take the text in time");
}
