/*
 * Xlib support for the editor window and drag and drop: error traps, the XDND atoms, the event
 * being handled, pointer queries, selection replies and a millisecond clock. ErrorTrap and
 * EventScope each keep a stack of live objects in a file-level pointer, linked through `outer`.
 * Each object pushes itself when constructed and pops itself when destroyed, so they must be
 * destroyed in reverse order of construction.
 */
#include "PX_View/x11/PX_X11Support.h"

#include <ctime>

namespace PX_X11 {

namespace {
ErrorTrap* innermost = nullptr; // the trap whose handler is installed
} // namespace

// The current innermost trap is recorded as `outer` even when the display is null, but such a trap
// installs nothing, and failed() on it is always false. The XSync beforehand sends errors of
// earlier requests to the handler that was installed before.
ErrorTrap::ErrorTrap(Display* d) : display(d), outer(innermost), previous(nullptr) {
    if (!display) return;
    XSync(display, False);
    previous = XSetErrorHandler(&ErrorTrap::handler);
    innermost = this;
}

ErrorTrap::~ErrorTrap() {
    if (!display) return;
    // Syncing before restoring the handler makes errors of this trap's last requests still land in
    // `error`.
    XSync(display, False);
    XSetErrorHandler(previous);
    innermost = outer;
}

bool ErrorTrap::failed() {
    if (display) XSync(display, False);
    return error != 0;
}

// Walks from the innermost trap outward and gives the error to the first trap on the same display.
// Only that trap's first error code is kept, and 0 is returned so Xlib goes on.
int ErrorTrap::handler(Display* display, XErrorEvent* event) {
    for (ErrorTrap* trap = innermost; trap; trap = trap->outer) {
        if (trap->display != display) continue;
        if (trap->error == 0) trap->error = event->error_code;
        return 0;
    }
    // Not a display of ours: the handler that was there before decides, as if we had not been.
    ErrorTrap* first = innermost;
    while (first && first->outer) first = first->outer;
    if (first && first->previous) return first->previous(display, event);
    return 0;
}

DndAtoms::DndAtoms(Display* display) {
    static const char* const names[] = {"XdndAware",      "XdndProxy",     "XdndEnter",      "XdndPosition",
                                        "XdndStatus",     "XdndLeave",     "XdndDrop",       "XdndFinished",
                                        "XdndSelection",  "XdndTypeList",  "XdndActionList", "XdndActionCopy",
                                        "XdndActionMove", "text/uri-list", "TARGETS",        "INCR",
                                        "PX_DROP_DATA"};
    constexpr int count = sizeof names / sizeof names[0];
    Atom atoms[count] = {};
    // One round trip interns all names, creating any that do not yet exist. With a null display
    // every field stays None.
    if (display) XInternAtoms(display, const_cast<char**>(names), count, False, atoms);
    // Must list the fields in the same order as `names`.
    Atom* fields[count] = {&aware,      &proxy,    &enter,     &position, &status,      &leave,
                           &drop,       &finished, &selection, &typeList, &actionList,  &actionCopy,
                           &actionMove, &uriList,  &targets,   &incr,     &dropProperty};
    for (int i = 0; i < count; ++i) *fields[i] = atoms[i];
}

namespace {
EventScope* innermostEvent = nullptr;
} // namespace

EventScope::EventScope(unsigned int s, unsigned int b) : outer(innermostEvent), state(s), button(b) {
    innermostEvent = this;
}

EventScope::~EventScope() {
    innermostEvent = outer;
}

bool EventScope::current(unsigned int* s, unsigned int* b) {
    if (!innermostEvent) return false;
    if (s) *s = innermostEvent->state;
    if (b) *b = innermostEvent->button;
    return true;
}

bool queryPointer(Display* display, int* rootX, int* rootY, unsigned int* mask) {
    int x = 0, y = 0, childX = 0, childY = 0;
    unsigned int keys = 0;
    Window root = 0, child = 0;
    const bool answered = display && XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y,
                                                   &childX, &childY, &keys);
    // XQueryPointer also answers False when the pointer is on another screen than the default
    // root. Every output is then zeroed.
    if (!answered) x = y = 0, keys = 0;
    if (rootX) *rootX = x;
    if (rootY) *rootY = y;
    if (mask) *mask = keys;
    return answered;
}

XEvent selectionReply(Display* display, const XSelectionRequestEvent& request) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = None;
    reply.xselection.time = request.time;
    return reply;
}

uint64_t nowMs() {
    // CLOCK_MONOTONIC does not jump with wall-clock changes. 2 s and 500000000 ns give 2500, with
    // sub-millisecond parts truncated.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

} // namespace PX_X11
