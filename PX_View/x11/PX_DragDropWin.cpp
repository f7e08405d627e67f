/*
 * Handles XDND drag and drop for one X11 editor window, both as a drop target and as a drag
 * source. The constructor marks the window as XdndAware, and handleEvent routes protocol client
 * messages and selection events to each side. As a target, enter records what the source offers,
 * position reports drag-over to the view manager and answers with a status, and drop requests each
 * usable format with XConvertSelection one at a time until finishDrop tells the source the result.
 * As a source, startDrag stores (format, block) pairs in offered, and runDragLoop grabs the
 * pointer, owns the drag selection and follows the window under the pointer with enter, position
 * and leave messages. It then sends the drop and waits a bounded time for the target's status and
 * finished messages, while selection requests are answered from offered.
 */
#include "PX_View/x11/PX_DragDropWin.h"

#include "PX_VST/common/PX_DragDropFormats.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/x11/PX_WindowsWindow.h"
#include "PX_View/x11/PX_X11Support.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "platform/PX_FileSystem.h"
#include "platform/PX_KeptForever.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// This version is advertised in XdndAware and is also the upper bound for the version sent to
// targets in enter.
constexpr long kXdndVersion = 5;
constexpr uint64_t kStatusWaitMs = 1000;   // for the target's answer before a drop
constexpr uint64_t kFinishedWaitMs = 5000; // for the target to take the data
constexpr uint64_t kDropTimeoutMs = 5000;  // for a source to hand over the data of a drop

// Caches the folder found by privateMidiFolder, which is reused across drags as long as
// isPrivateFolder still accepts it.
std::string& midiFolder =
    PX_keptForever(new std::string); // made once per process, never destroyed; editor thread only

// lstat does not follow a symlink, so a link fails S_ISDIR. The folder must be a real directory
// owned by this user with no group or other permission bits: mode 0700 passes, 0755 fails.
bool isPrivateFolder(const std::string& folder) {
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

// Tries XDG_RUNTIME_DIR, then TMPDIR, then /tmp. mkdtemp replaces the six X's and creates a new
// directory with mode 0700. An empty string means every attempt failed, and the cache is then left
// empty.
std::string privateMidiFolder() {
    if (!midiFolder.empty() && isPrivateFolder(midiFolder)) return midiFolder;
    midiFolder.clear();
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* base = std::getenv(variable);
        struct stat st {};
        // Only an absolute path that exists and is a directory is used as a base; a relative or
        // unset variable is skipped.
        if (!base || base[0] != '/' || ::stat(base, &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        std::string pattern = std::string(base) + "/navo-Marlo-XXXXXX";
        if (::mkdtemp(pattern.data())) return midiFolder = pattern;
    }
    std::string pattern = "/tmp/navo-Marlo-XXXXXX";
    if (::mkdtemp(pattern.data())) return midiFolder = pattern;
    return {};
}

// Returns -1 for anything that is not a hex digit, for example 'B' gives 11 and 'g' gives -1.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The comparison ignores case, so "a.MID" matches, as does a bare ".mid" of length 4.
bool endsWithMid(const char* path) {
    const size_t length = std::strlen(path);
    return length >= 4 && ::strcasecmp(path + length - 4, ".mid") == 0;
}

// Reads a whole property of our window and deletes it; false when there is none or it is larger
// than the limit or comes in pieces (INCR).
bool readProperty(Display* display, Window window, Atom property, Atom incr, std::string& data) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* bytes = nullptr;
    // The XGetWindowProperty length is counted in 32-bit units, so the byte limit is divided by 4.
    // Data beyond that limit shows up as after > 0.
    const long longs = static_cast<long>(PX_DragDropWin::kMaxDroppedFileSize / 4);
    if (XGetWindowProperty(display, window, property, 0, longs, True, AnyPropertyType, &type, &format, &items,
                           &after, &bytes) != Success)
        return false;
    bool ok = false;
    if (type == incr)
        PX_STD::print("PX_DragDropWin: the source sends its data in pieces (INCR), not taken");
    else if (after > 0)
        PX_STD::print("PX_DragDropWin: dropped data beyond %d bytes, not taken",
                      static_cast<int32_t>(PX_DragDropWin::kMaxDroppedFileSize));
    else if (type != None && bytes) {
        // Xlib returns format-32 items as longs, so each one takes sizeof(long) bytes (8 on a
        // 64-bit system). Format 8 gives 1 byte per item and format 16 gives 2.
        const size_t unit = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
        data.assign(reinterpret_cast<const char*>(bytes), items * unit);
        ok = true;
    }
    if (bytes) XFree(bytes);
    // Xlib deletes the property on a True delete only when nothing remains, so a property that was
    // too large is deleted here explicitly.
    if (after > 0) XDeleteProperty(display, window, property);
    return ok;
}

} // namespace

//--- state of the drags ----------------------------------------------------------------------------

struct PX_DragDropWin::Incoming {
    explicit Incoming(Display* display) : atoms(display) {}
    PX_X11::DndAtoms atoms;
    // None while no drag is being followed; enter sets it, while leave, a rejected version and
    // finishDrop clear it.
    Window source = None;
    // The protocol version taken from the top byte of the enter message.
    long version = 0;
    std::vector<Atom> types;
    int32_t allowed = 0; // effects the source offers
    // True when the source offers any of the editor's formats or a URI list; otherwise position
    // answers every time with no effect.
    bool accepted = false;
    // Holds kKeyShift and kKeyControl bits taken from the pointer state, which dropEffect uses to
    // choose move or copy.
    int32_t keyState = 0;
    // The effect last sent in a status; drop only requests data when it is not none.
    int32_t effect = kEffectNone;
    // The drop: the formats still to ask for, in order, and the one asked for.
    bool dropping = false;
    // next indexes the conversion whose SelectionNotify is awaited; a drop ends when next reaches
    // conversions.size().
    std::vector<Atom> conversions;
    size_t next = 0;
    // dropTime is the drop message's timestamp, used for XConvertSelection, and onTimer measures
    // its give-up timeout from dropStartMs.
    Time dropTime = CurrentTime;
    uint64_t dropStartMs = 0;

    // None never counts as offered, so a format whose atom is None cannot match a source that
    // lists None.
    bool offers(Atom atom) const {
        return atom != None && std::find(types.begin(), types.end(), atom) != types.end();
    }
};

struct PX_DragDropWin::Outgoing {
    explicit Outgoing(Display* display) : atoms(display) {}
    PX_X11::DndAtoms atoms;
    Window target = None;    // the window under the pointer that takes drags
    Window messageTo = None; // the target or its proxy
    long version = 0;
    bool statusPending = false; // a position was sent and not answered yet
    // Set while a newer pointer position waits for the outstanding status, with pendingX, pendingY
    // and pendingTime holding it.
    bool positionPending = false;
    int pendingX = 0, pendingY = 0;
    Time pendingTime = CurrentTime;
    // The accept bit and action of the target's last status; the drop is sent only when
    // targetAccepts is true.
    bool targetAccepts = false;
    Atom targetAction = None;
    // Set by XdndFinished; finishedAccepted is what startDrag returns as dropped.
    bool finished = false;
    bool finishedAccepted = false;
    // The time sent in the drop message: the drag's start time, replaced by the time of the button
    // release.
    Time dropTime = CurrentTime;
    // Kept so the same release can be handed back to the window once the drag ends.
    XEvent release{}; // the button release that ended the drag
    bool haveRelease = false;
};

//--- construction ----------------------------------------------------------------------------------

PX_DragDropWin::PX_DragDropWin(PX_ViewMan* manager, PX_WindowsWindow* editorWindow)
    : viewMan(manager), window(editorWindow) {
    Display* display = window ? window->getDisplay() : nullptr;
    // Without a display or window, incoming stays null, so handleEvent returns false and startDrag
    // refuses.
    if (!display || !window->getWindow()) return;
    registerDragDropFormats(display);
    incoming = std::make_unique<Incoming>(display);
    const long version = kXdndVersion;
    // XdndAware holds one atom-typed 32-bit item, the version number.
    XChangeProperty(display, window->getWindow(), incoming->atoms.aware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
    XFlush(display);
}

PX_DragDropWin::~PX_DragDropWin() {
    Display* display = window ? window->getDisplay() : nullptr;
    if (display && window->getWindow() && incoming) {
        // The trap keeps an X error from deleting the property, for example on a window already
        // destroyed, from reaching the default error handler.
        PX_X11::ErrorTrap trap(display);
        XDeleteProperty(display, window->getWindow(), incoming->atoms.aware);
    }
}

//--- forwarding --------------------------------------------------------------------------------------

void PX_DragDropWin::handleDragOver(int32_t type) {
    PX_STD::print("handleDragOver( %d )", type);
    // point and modifiers were set by position() just before this call.
    if (viewMan) viewMan->handleDragOver(point, modifiers, type);
}

void PX_DragDropWin::handleDragLeave() {
    // Leaving is reported as a drag-over at (-1, -1) with type -1.
    if (viewMan) viewMan->handleDragOver(PX_Point{-1.0f, -1.0f}, modifiers, -1);
}

void PX_DragDropWin::handleDrop(int32_t type, int32_t size, const void* data) {
    PX_STD::print("handleDrop( %d )", type);
    if (!viewMan) return;
    viewMan->handleDrop(point, modifiers, type, size, data);
    viewMan->handleMouseUp(point);
}

// Only names ending in .mid are read. A regular file of at most kMaxDroppedFileSize bytes is read
// whole and passed on as a MidiFile drop.
void PX_DragDropWin::handleDroppedFile(const char* path) {
    if (!path) return;
    PX_STD::print("GOT FILE %s", path);
    if (!endsWithMid(path)) return;
    // Not blocking on a pipe or a device that carries the name: only a regular file is read.
    const int file = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (file < 0 || ::fstat(file, &st) != 0 || !S_ISREG(st.st_mode)) {
        PX_STD::print("PX_DragDropWin: can't read the dropped file %s", path);
        if (file >= 0) ::close(file);
        return;
    }
    // The size is checked before the buffer is allocated, so an oversized file never causes a
    // large allocation.
    if (st.st_size > kMaxDroppedFileSize) {
        char sizes[64];
        std::snprintf(sizes, sizeof sizes, "%lld bytes, more than %lld", static_cast<long long>(st.st_size),
                      static_cast<long long>(kMaxDroppedFileSize));
        PX_STD::print("PX_DragDropWin: the dropped file %s has %s: not read", path, sizes);
        ::close(file);
        return;
    }
    std::string contents(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    // The loop retries on EINTR and stops at end of file or on an error. If a 100-byte file
    // shrinks to 60 bytes after fstat, the resize passes on just those 60 bytes.
    while (done < contents.size()) {
        const ssize_t n = ::read(file, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(file);
    contents.resize(done);
    handleDrop(PX_DragDropType_MidiFile, static_cast<int32_t>(contents.size()), contents.data());
}

//--- pure parts ----------------------------------------------------------------------------------------

int32_t PX_DragDropWin::dropEffect(int32_t keyState, int32_t allowed) {
    // Control asks for copy and Shift for move, each only if allowed. Otherwise move is preferred,
    // then copy. For example, Control with only move allowed gives none at first and then falls
    // back to move, while allowed 0 gives none.
    int32_t effect = kEffectNone;
    if (keyState & kKeyControl)
        effect = allowed & kEffectCopy;
    else if (keyState & kKeyShift)
        effect = allowed & kEffectMove;
    if (effect == kEffectNone) effect = (allowed & kEffectMove) ? kEffectMove : (allowed & kEffectCopy);
    return effect;
}

std::string PX_DragDropWin::makeUriList(const std::string& path) {
    static const char* const hex = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "\r\n";
}

bool PX_DragDropWin::firstFileOfUriList(const std::string& text, std::string& path) {
    size_t start = 0;
    std::string line;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        line = text.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\0')) line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        break;
    }
    // Checked again because the loop also ends when every line is a comment or empty.
    if (line.empty() || line[0] == '#' || line.compare(0, 5, "file:") != 0) return false;
    std::string rest = line.substr(5);
    if (rest.compare(0, 2, "//") == 0) {
        const size_t slash = rest.find('/', 2);
        if (slash == std::string::npos) return false;
        const std::string host = rest.substr(2, slash - 2);
        char own[256] = {};
        ::gethostname(own, sizeof own - 1);
        if (!host.empty() && host != "localhost" && host != own) return false;
        rest = rest.substr(slash);
    }
    // A zero byte, raw or escaped, would cut the path short where the file is opened.
    if (rest.empty() || rest[0] != '/' || rest.find('\0') != std::string::npos) return false;
    std::string decoded;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%') {
            const int high = i + 2 < rest.size() ? hexValue(rest[i + 1]) : -1;
            const int low = high >= 0 ? hexValue(rest[i + 2]) : -1;
            // A '%' without two following characters gives high -1, and a non-hex digit gives low
            // -1, so "%4" at the end, "%zz" and "%00" are all refused.
            if (low < 0 || (high == 0 && low == 0)) return false;
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            decoded += rest[i];
        }
    }
    path = decoded;
    return true;
}

// Writes the dragged MIDI block to kMidiFileName in the private folder and returns its path. On
// failure it returns an empty string, and startDrag then offers the block without a URI list.
std::string PX_DragDropWin::writeMidiFile(const void* data, int32_t size) {
    const std::string folder = privateMidiFolder();
    if (folder.empty()) {
        PX_STD::print("PX_DragDropWin: no private folder for %s", kMidiFileName);
        return {};
    }
    const std::string path = folder + "/" + kMidiFileName;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        ::unlink(path.c_str()); // never written through
    // replaceFileAtomically reports success as 0 and anything else as an error code.
    const int32_t error = PX_Platform::replaceFileAtomically(path.c_str(), data, static_cast<size_t>(size));
    if (error != 0) {
        PX_STD::print("PX_DragDropWin: can't write %s (error %d): the drag goes on without the file",
                      path.c_str(), error);
        return {};
    }
    return path;
}

//--- events of the protocol ----------------------------------------------------------------------

bool PX_DragDropWin::handleEvent(XEvent& event) {
    // Returns true when the event belongs to the drag protocol and false so the caller handles it.
    // Status and finished messages are sent to the source side, everything else to the target
    // side.
    if (!incoming) return false;
    const PX_X11::DndAtoms& atoms = incoming->atoms;
    switch (event.type) {
    case ClientMessage: {
        const Atom type = event.xclient.message_type;
        if (type == atoms.enter)
            enter(event);
        else if (type == atoms.position)
            position(event);
        else if (type == atoms.leave)
            leave(event);
        else if (type == atoms.drop)
            drop(event);
        else if (type == atoms.status || type == atoms.finished)
            sourceMessage(event);
        else
            return false;
        return true;
    }
    case SelectionRequest:
        if (event.xselectionrequest.selection != atoms.selection) return false;
        answerSelectionRequest(event);
        return true;
    case SelectionNotify:
        if (event.xselection.selection != atoms.selection) return false;
        selectionArrived(event);
        return true;
    case SelectionClear:
        if (event.xselectionclear.selection != atoms.selection) return false;
        // Another client took the drag selection, so the blocks offered for it are dropped.
        offered.clear();
        return true;
    default:
        return false;
    }
}

void PX_DragDropWin::onTimer() {
    // Called repeatedly from outside; a drop still waiting for data after kDropTimeoutMs ends
    // through finishDrop, which sends XdndFinished and clears the drop state.
    if (incoming && incoming->dropping && PX_X11::nowMs() - incoming->dropStartMs > kDropTimeoutMs) {
        PX_STD::print("PX_DragDropWin: the drag source gave no data for %d ms, drop given up",
                      static_cast<int32_t>(kDropTimeoutMs));
        finishDrop();
    }
}

//--- drop target -------------------------------------------------------------------------------------

namespace {

// A list property of 32-bit items (atoms, windows) of a window that may not be ours.
std::vector<unsigned long> readList(Display* display, Window window, Atom property, Atom type) {
    // Reads up to 1024 items. Any failure, including an X error caught by the trap or a format
    // other than 32, gives an empty vector.
    std::vector<unsigned long> values;
    PX_X11::ErrorTrap trap(display);
    Atom actual = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* bytes = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actual, &format, &items, &after,
                           &bytes) == Success &&
        bytes && format == 32) {
        const unsigned long* list = reinterpret_cast<const unsigned long*>(bytes);
        // Xlib returns format-32 items as longs, hence the unsigned long view of the bytes.
        values.assign(list, list + items);
    }
    if (bytes) XFree(bytes);
    return values;
}

std::vector<Atom> readAtomList(Display* display, Window window, Atom property) {
    return readList(display, window, property, XA_ATOM);
}

// Sends a message of the protocol (about: the sending window, l[0]) to a window that may be gone;
// false when it was.
bool sendMessage(Display* display, Window destination, Window about, Atom type, long l0, long l1, long l2,
                 long l3, long l4) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.display = display;
    message.xclient.window = about;
    message.xclient.message_type = type;
    message.xclient.format = 32;
    message.xclient.data.l[0] = l0;
    message.xclient.data.l[1] = l1;
    message.xclient.data.l[2] = l2;
    message.xclient.data.l[3] = l3;
    message.xclient.data.l[4] = l4;
    PX_X11::ErrorTrap trap(display);
    // With no event mask, X delivers the event to the client that created the destination window.
    // The trap catches the error raised when that window no longer exists.
    XSendEvent(display, destination, False, NoEventMask, &message);
    return !trap.failed();
}

} // namespace

// Starts following a drag from the source in l[0]. Sources with a version below 3 are ignored. Bit
// 0 of l[1] means more than three types, read from the source's type list; otherwise l[2] to l[4]
// hold them. The action list sets allowed, and focus is taken only for a drag the editor can
// accept.
void PX_DragDropWin::enter(const XEvent& event) {
    Incoming& in = *incoming;
    const XClientMessageEvent& message = event.xclient;
    Display* display = window->getDisplay();
    if (in.dropping) finishDrop(); // a new drag while an old drop waited for its data
    in.source = static_cast<Window>(message.data.l[0]);
    // For example, l[1] = 0x05000001 gives version 5, with the types in the type list property.
    in.version = (message.data.l[1] >> 24) & 0xFF;
    in.types.clear();
    in.accepted = false;
    in.allowed = 0;
    in.effect = kEffectNone;
    if (in.version < 3) {
        PX_STD::print("PX_DragDropWin: drag protocol version %d not taken", static_cast<int32_t>(in.version));
        in.source = None;
        return;
    }
    if (message.data.l[1] & 1)
        in.types = readAtomList(display, in.source, in.atoms.typeList);
    else
        for (int i = 2; i <= 4; ++i)
            if (message.data.l[i] != None) in.types.push_back(static_cast<Atom>(message.data.l[i]));
    for (const Atom action : readAtomList(display, in.source, in.atoms.actionList)) {
        if (action == in.atoms.actionCopy) in.allowed |= kEffectCopy;
        if (action == in.atoms.actionMove) in.allowed |= kEffectMove;
    }
    // This assumes the drag types from PresetFile to Text are consecutive values.
    for (int32_t type = PX_DragDropType_PresetFile; type <= PX_DragDropType_Text; ++type)
        in.accepted = in.accepted || in.offers(getDragDropFormat(type));
    in.accepted = in.accepted || in.offers(in.atoms.uriList);
    if (in.accepted) window->takeFocus(CurrentTime);
}

// Ignores positions from other sources and positions during a drop. l[2] packs root x into the
// high 16 bits and y into the low 16, so 0x01F40064 is (500, 100). XQueryPointer is called only
// for the modifier mask.
void PX_DragDropWin::position(const XEvent& event) {
    Incoming& in = *incoming;
    const XClientMessageEvent& message = event.xclient;
    if (in.source == None || static_cast<Window>(message.data.l[0]) != in.source || in.dropping) return;
    Display* display = window->getDisplay();
    const Window own = window->getWindow();
    const int rootX = static_cast<int>((message.data.l[2] >> 16) & 0xFFFF);
    const int rootY = static_cast<int>(message.data.l[2] & 0xFFFF);
    int x = 0, y = 0;
    Window child = None;
    XTranslateCoordinates(display, DefaultRootWindow(display), own, rootX, rootY, &x, &y, &child);
    point = {static_cast<float>(x), static_cast<float>(y)};
    Window root = None;
    int pointerX = 0, pointerY = 0;
    unsigned int mask = 0;
    XQueryPointer(display, own, &root, &child, &pointerX, &pointerY, &x, &y, &mask);
    modifiers = PX_WindowsWindow::modifierKeysFromState(mask);
    in.keyState = ((mask & ShiftMask) ? kKeyShift : 0) | ((mask & ControlMask) ? kKeyControl : 0);
    if (!in.accepted) {
        in.effect = kEffectNone;
        sendStatus(kEffectNone);
        return;
    }
    int32_t allowed = in.allowed;
    if (allowed == 0) { // no list: the action asked for, and copy, which every source takes
        // A version-2 or later source names the action it wants in l[4]; older ones are treated as
        // asking for copy.
        const Atom requested = in.version >= 2 ? static_cast<Atom>(message.data.l[4]) : in.atoms.actionCopy;
        allowed = kEffectCopy | (requested == in.atoms.actionMove ? kEffectMove : 0);
    }
    // A URI list is reported as MidiFile. Otherwise, because the loop keeps overwriting type, the
    // highest-numbered type offered wins.
    int32_t type = PX_DragDropType_Unknown;
    if (in.offers(in.atoms.uriList))
        type = PX_DragDropType_MidiFile;
    else
        for (int32_t t = PX_DragDropType_PresetFile; t <= PX_DragDropType_Text; ++t)
            if (in.offers(getDragDropFormat(t))) type = t;
    PX_STD::print("m_pDataObject %X, type %d dndHandler %d", static_cast<unsigned>(in.source), type, 1);
    handleDragOver(type);
    PX_STD::print("DONE with handleDragOver");
    in.effect = dropEffect(in.keyState, allowed);
    sendStatus(in.effect);
}

void PX_DragDropWin::sendStatus(int32_t effect) {
    Incoming& in = *incoming;
    Display* display = window->getDisplay();
    // Bit 1: positions are wanted everywhere (no rectangle of silence).
    const Atom action = effect == kEffectMove   ? in.atoms.actionMove
                        : effect == kEffectCopy ? in.atoms.actionCopy
                                                : None;
    // l[1] is 3 for an accepted effect and 2 for none, and l[4] names the action. For example,
    // copy sends 3 with the copy action; none sends 2 with None. l[2] and l[3] are zero, an empty
    // rectangle.
    sendMessage(display, in.source, in.source, in.atoms.status, static_cast<long>(window->getWindow()),
                (effect != kEffectNone ? 1 : 0) | 2, 0, 0, static_cast<long>(action));
}

void PX_DragDropWin::leave(const XEvent& event) {
    Incoming& in = *incoming;
    // The same guards as position: only the current source, and not while a drop waits for data.
    if (in.source == None || static_cast<Window>(event.xclient.data.l[0]) != in.source || in.dropping) return;
    in.source = None;
    handleDragLeave();
}

void PX_DragDropWin::drop(const XEvent& event) {
    Incoming& in = *incoming;
    if (in.source == None || static_cast<Window>(event.xclient.data.l[0]) != in.source || in.dropping) return;
    // l[2] carries the drop timestamp, used for every conversion of this drop.
    in.dropTime = static_cast<Time>(event.xclient.data.l[2]);
    in.conversions.clear();
    // Formats are listed in type order with the URI list last. When nothing was accepted, the list
    // stays empty, so requestNextConversion ends the drop at once and reports it as not taken.
    if (in.accepted && in.effect != kEffectNone) {
        for (int32_t type = PX_DragDropType_PresetFile; type <= PX_DragDropType_Text; ++type)
            if (in.offers(getDragDropFormat(type))) in.conversions.push_back(getDragDropFormat(type));
        if (in.offers(in.atoms.uriList)) in.conversions.push_back(in.atoms.uriList);
    }
    in.dropping = true;
    in.next = 0;
    in.dropStartMs = PX_X11::nowMs();
    requestNextConversion();
}

// Requests one format at a time; selectionArrived asks for the next one, so conversions never
// overlap.
void PX_DragDropWin::requestNextConversion() {
    Incoming& in = *incoming;
    if (in.next >= in.conversions.size()) {
        finishDrop();
        return;
    }
    Display* display = window->getDisplay();
    XConvertSelection(display, in.atoms.selection, in.conversions[in.next], in.atoms.dropProperty,
                      window->getWindow(), in.dropTime);
    XFlush(display);
}

void PX_DragDropWin::selectionArrived(const XEvent& event) {
    Incoming& in = *incoming;
    const XSelectionEvent& notice = event.xselection;
    // Notices for another format or after the drop has ended are ignored. next advances before the
    // data is handled, so a failing format is not requested again.
    if (!in.dropping || in.next >= in.conversions.size() || notice.target != in.conversions[in.next]) return;
    const Atom format = in.conversions[in.next++];
    std::string data;
    // A property of None means the source refused that format.
    if (notice.property == None ||
        !readProperty(window->getDisplay(), window->getWindow(), notice.property, in.atoms.incr, data)) {
        PX_STD::print("PX_DragDropWin: the drag source gave no data for a dropped format");
    } else {
        // Exceptions from the editor stay here, so the drop goes on to the next format and still
        // ends with a finished message. Each format that arrives becomes its own drop.
        try {
            if (format == in.atoms.uriList) {
                std::string path;
                if (firstFileOfUriList(data, path))
                    handleDroppedFile(path.c_str());
                else
                    PX_STD::print("PX_DragDropWin: the dropped list names no local file first");
            } else {
                for (int32_t type = PX_DragDropType_PresetFile; type <= PX_DragDropType_Text; ++type)
                    if (format == getDragDropFormat(type))
                        handleDrop(type, static_cast<int32_t>(data.size()), data.data());
            }
        } catch (...) {
            PX_STD::print("PX_DragDropWin: the editor failed to take a drop");
        }
    }
    requestNextConversion();
}

void PX_DragDropWin::finishDrop() {
    Incoming& in = *incoming;
    // Bit 0 of l[1] reports the drop as taken, with the move or copy action matching the effect.
    // Clearing source afterwards makes later messages from that source ignored.
    const bool taken = !in.conversions.empty();
    const Atom action = !taken ? None : in.effect == kEffectMove ? in.atoms.actionMove : in.atoms.actionCopy;
    if (in.source != None)
        sendMessage(window->getDisplay(), in.source, in.source, in.atoms.finished,
                    static_cast<long>(window->getWindow()), taken ? 1 : 0, static_cast<long>(action), 0, 0);
    in.source = None;
    in.dropping = false;
    in.conversions.clear();
    in.next = 0;
}

//--- drag source ----------------------------------------------------------------------------------------

bool PX_DragDropWin::startDrag(int32_t type, int32_t size, const void* data) {
    // Blocks until the drag ends and returns true only when a target reported the drop as finished
    // and accepted. Only one drag can run at a time.
    if (!isDragDropType(type) || size < 0 || (size > 0 && !data)) {
        PX_STD::print("PX_DragDropWin::startDrag: no drag of type %d with %d bytes", type, size);
        return false;
    }
    if (!incoming || !window->getWindow()) {
        PX_STD::print("PX_DragDropWin::startDrag: no window to drag from");
        return false;
    }
    if (outgoing) {
        PX_STD::print("PX_DragDropWin::startDrag: a drag is running already");
        return false;
    }
    const Atom format = getDragDropFormat(type);
    if (format == None) {
        PX_STD::print("PX_DragDropWin::startDrag: the drag formats are not registered");
        return false;
    }
    offered.clear();
    std::string block(static_cast<const char*>(data), static_cast<size_t>(size));
    block.push_back('\0'); // the block carries a terminating zero, as the drop targets expect
    offered.emplace_back(format, std::move(block));
    // The MIDI block is also offered as a file through a URI list; if the file can't be written,
    // only the block is offered.
    if (type == PX_DragDropType_MidiFile) {
        const std::string path = writeMidiFile(data, size);
        if (!path.empty()) offered.emplace_back(incoming->atoms.uriList, makeUriList(path));
    }
    outgoing = std::make_unique<Outgoing>(window->getDisplay());
    bool dropped = false;
    try {
        dropped = runDragLoop();
    } catch (...) {
        PX_STD::print("PX_DragDropWin::startDrag: the drag ended in an exception");
    }
    // Clearing outgoing ends the source side: sourceMessage ignores messages from then on, and
    // another drag may start.
    outgoing.reset();
    return dropped;
}

namespace {

// The XDND version of a window that takes drags (0 for none), and where its messages go.
long awareVersion(Display* display, Window window, const PX_X11::DndAtoms& atoms, Window& messageTo) {
    const std::vector<unsigned long> proxy = readList(display, window, atoms.proxy, XA_WINDOW);
    // A proxy is used only when the property names exactly one window; otherwise messages go to
    // the window itself.
    messageTo = proxy.size() == 1 ? static_cast<Window>(proxy[0]) : window;
    const std::vector<Atom> version = readAtomList(display, messageTo, atoms.aware);
    return version.empty() ? 0 : static_cast<long>(version[0]);
}

} // namespace

// Walks down from the root through the child under the pointer, at most 64 levels, and keeps the
// deepest XDND-aware window with version 3 or higher, capped at kXdndVersion. When the target
// changes, the old one gets a leave and the new one an enter. Then the position is sent.
void PX_DragDropWin::updateTarget(int rootX, int rootY, unsigned long time) {
    Outgoing& out = *outgoing;
    Display* display = window->getDisplay();
    // The deepest window under the pointer that takes drags: an editor embedded in a host is found
    // below the host's top-level window.
    const Window root = DefaultRootWindow(display);
    Window current = root, found = None, foundMessageTo = None;
    long foundVersion = 0;
    for (int depth = 0; depth < 64; ++depth) {
        Window child = None;
        int x = 0, y = 0;
        bool ok = false;
        {
            PX_X11::ErrorTrap trap(display);
            ok =
                XTranslateCoordinates(display, root, current, rootX, rootY, &x, &y, &child) && !trap.failed();
        }
        if (!ok || child == None) break;
        current = child;
        Window messageTo = None;
        const long version = awareVersion(display, current, out.atoms, messageTo);
        if (version >= 3) {
            found = current;
            foundMessageTo = messageTo;
            foundVersion = std::min(version, kXdndVersion);
        }
    }
    if (found != out.target) {
        if (out.target != None) sendToTarget(static_cast<long>(out.atoms.leave), 0, 0, 0, 0);
        out.target = found;
        out.messageTo = foundMessageTo;
        out.version = foundVersion;
        out.statusPending = out.positionPending = out.targetAccepts = false;
        out.targetAction = None;
        if (found != None) {
            // Up to three types go in the enter message. Bit 0 tells the target to read the type
            // list when more are offered; two entries give more 0 and types[2] 0.
            const long more = offered.size() > 3 ? 1 : 0;
            long types[3] = {};
            for (size_t i = 0; i < offered.size() && i < 3; ++i)
                types[i] = static_cast<long>(offered[i].first);
            // For example, version 5 with three or fewer types gives l[1] = 0x05000000.
            sendToTarget(static_cast<long>(out.atoms.enter), (foundVersion << 24) | more, types[0], types[1],
                         types[2]);
        }
    }
    if (out.target != None) sendPosition(rootX, rootY, time);
}

void PX_DragDropWin::sendToTarget(long messageType, long l1, long l2, long l3, long l4) {
    Outgoing& out = *outgoing;
    // The message goes to the proxy, if there is one, but names the target in its window field. On
    // failure, the target is forgotten, so the wait loops in runDragLoop stop.
    if (!sendMessage(window->getDisplay(), out.messageTo, out.target, static_cast<Atom>(messageType),
                     static_cast<long>(window->getWindow()), l1, l2, l3, l4)) { // the target went away
        out.target = out.messageTo = None;
        out.statusPending = out.targetAccepts = false;
    }
}

// l[2] packs the root coordinates as enter expects: (500, 100) becomes 0x01F40064. l[3] is the
// time, and l[4] asks for copy from targets of version 2 or later.
void PX_DragDropWin::sendPosition(int rootX, int rootY, unsigned long time) {
    Outgoing& out = *outgoing;
    if (out.statusPending) { // one position at a time: the newest is sent when the answer comes
        out.positionPending = true;
        out.pendingX = rootX;
        out.pendingY = rootY;
        out.pendingTime = time;
        return;
    }
    out.positionPending = false;
    sendToTarget(static_cast<long>(out.atoms.position), 0,
                 (static_cast<long>(rootX) << 16) | (rootY & 0xFFFF), static_cast<long>(time),
                 static_cast<long>(out.version >= 2 ? out.atoms.actionCopy : None));
    // statusPending is set only while the target still exists after sending, so a lost target
    // never leaves a status awaited.
    if (out.target != None) out.statusPending = true;
}

void PX_DragDropWin::sourceMessage(const XEvent& event) {
    if (!outgoing) return;
    Outgoing& out = *outgoing;
    const XClientMessageEvent& message = event.xclient;
    // Only messages from the current target count.
    if (out.target == None || static_cast<Window>(message.data.l[0]) != out.target) return;
    if (message.message_type == out.atoms.status) {
        out.statusPending = false;
        out.targetAccepts = (message.data.l[1] & 1) != 0;
        out.targetAction = static_cast<Atom>(message.data.l[4]);
        // A position held while waiting goes out as soon as the status comes in, so the target
        // always learns the newest pointer place.
        if (out.positionPending) sendPosition(out.pendingX, out.pendingY, out.pendingTime);
    } else {
        out.finished = true;
        // Finished messages before version 5 have no accept bit, so they count as accepted.
        out.finishedAccepted = out.version < 5 || (message.data.l[1] & 1) != 0;
    }
}

void PX_DragDropWin::answerSelectionRequest(const XEvent& event) {
    const XSelectionRequestEvent& request = event.xselectionrequest;
    Display* display = window->getDisplay();
    const PX_X11::DndAtoms& atoms = incoming->atoms;
    XEvent reply = PX_X11::selectionReply(display, request);
    // A requestor that gives no property gets the data in a property named after the target.
    const Atom property = request.property != None ? request.property : request.target;
    PX_X11::ErrorTrap trap(display);
    // TARGETS is answered with TARGETS followed by every offered format. Any other target gets the
    // matching block as 8-bit data; the reply keeps the property selectionReply gave it unless
    // data was written.
    if (request.target == atoms.targets) {
        std::vector<Atom> list{atoms.targets};
        for (const auto& entry : offered) list.push_back(entry.first);
        XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
        reply.xselection.property = property;
    } else {
        for (const auto& [format, block] : offered) {
            if (format != request.target) continue;
            // Request sizes are counted in 4-byte units, and XExtendedMaxRequestSize gives 0
            // without the big-requests extension, hence the max. For example, 65535 units gives
            // 262140 bytes, minus 1024, so the limit is 261116 bytes.
            const long maxRequest = std::max(XExtendedMaxRequestSize(display), XMaxRequestSize(display));
            if (static_cast<long>(block.size()) > maxRequest * 4 - 1024) {
                PX_STD::print("PX_DragDropWin: %d bytes are too many for one transfer",
                              static_cast<int32_t>(block.size()));
                break;
            }
            XChangeProperty(display, request.requestor, property, format, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(block.data()),
                            static_cast<int>(block.size()));
            reply.xselection.property = property;
            break;
        }
    }
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    if (trap.failed()) PX_STD::print("PX_DragDropWin: the drop target went away during the transfer");
}

bool PX_DragDropWin::waitForEvents(int timeoutMs) {
    // Events already queued return at once; otherwise every connection is polled for up to
    // timeoutMs, and the result is true when one became readable.
    if (XPending(window->getDisplay()) > 0) return true;
    int numbers[16];
    const int32_t count = PX_WindowsWindow::getConnectionNumbers(numbers, 16);
    pollfd fds[16];
    for (int32_t i = 0; i < count; ++i) fds[i] = {numbers[i], POLLIN, 0};
    return ::poll(fds, static_cast<nfds_t>(count), timeoutMs) > 0;
}

// Motion is reduced to the newest event, only the first Button1 release ends the drag, and Escape
// cancels. Presses and key releases are dropped; everything else goes to the window's own handler.
void PX_DragDropWin::readDragEvents(bool& released, bool& cancelled) {
    Display* display = window->getDisplay();
    while (outgoing && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case MotionNotify:
            while (XCheckTypedEvent(display, MotionNotify, &event)) {}
            if (!released && !cancelled)
                updateTarget(event.xmotion.x_root, event.xmotion.y_root, event.xmotion.time);
            break;
        case ButtonRelease:
            if (event.xbutton.button == Button1 && !released && !cancelled) {
                released = true;
                outgoing->dropTime = event.xbutton.time;
                outgoing->release = event;
                outgoing->haveRelease = true;
            }
            break;
        case KeyPress:
            if (XLookupKeysym(&event.xkey, 0) == XK_Escape) cancelled = true;
            break;
        case ButtonPress:
        case KeyRelease:
            break; // the drag has the pointer and the keyboard
        default:
            window->handleEvent(event); // painting, both sides of the protocol, selection requests
            break;
        }
    }
}

bool PX_DragDropWin::runDragLoop() {
    Outgoing& out = *outgoing;
    Display* display = window->getDisplay();
    const Window own = window->getWindow();
    // The last event time is used to own the selection and as the start time, since the protocol
    // messages need a real timestamp.
    const Time start = window->getLastEventTime();
    std::vector<Atom> types;
    for (const auto& entry : offered) types.push_back(entry.first);
    // The type list lets targets read all offered formats when more than three exist. The action
    // list offers copy only.
    XChangeProperty(display, own, out.atoms.typeList, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(types.data()), static_cast<int>(types.size()));
    XChangeProperty(display, own, out.atoms.actionList, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&out.atoms.actionCopy), 1);
    XSetSelectionOwner(display, out.atoms.selection, own, start);
    // Ownership is checked afterwards because XSetSelectionOwner can silently fail, for example
    // with a timestamp older than the current owner's.
    if (XGetSelectionOwner(display, out.atoms.selection) != own) {
        PX_STD::print("PX_DragDropWin::startDrag: can't own the drag selection");
        return false;
    }
    const int grab =
        XGrabPointer(display, own, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (grab != GrabSuccess) {
        PX_STD::print("PX_DragDropWin::startDrag: can't grab the pointer (%d)", grab);
        return false;
    }
    XGrabKeyboard(display, own, False, GrabModeAsync, GrabModeAsync, CurrentTime); // for Escape only

    Window root = None, child = None;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    XQueryPointer(display, own, &root, &child, &rootX, &rootY, &x, &y, &mask);
    bool released = (mask & Button1Mask) == 0; // dropped where it started when the button is up already
    bool cancelled = false;
    out.dropTime = start;
    updateTarget(rootX, rootY, start);
    // Polls in 20 ms steps while keeping other editor windows processed, until release or Escape.
    while (!released && !cancelled) {
        waitForEvents(20);
        PX_WindowsWindow::processOtherWindows(window);
        readDragEvents(released, cancelled);
    }
    // The waits keep pumping events the same way, so the target's status and finished messages can
    // still arrive, each within its own time limit.
    auto waitWhile = [&](uint64_t limitMs, auto condition) {
        const uint64_t end = PX_X11::nowMs() + limitMs;
        while (condition() && PX_X11::nowMs() < end) {
            waitForEvents(20);
            PX_WindowsWindow::processOtherWindows(window);
            readDragEvents(released, cancelled);
        }
    };
    bool dropped = false;
    if (!cancelled && out.target != None) {
        // Losing the target ends either wait early. Without an accepting status, the target gets a
        // leave instead of the drop.
        waitWhile(kStatusWaitMs, [&] { return out.statusPending && out.target != None; });
        if (out.targetAccepts && out.target != None) {
            sendToTarget(static_cast<long>(out.atoms.drop), 0, static_cast<long>(out.dropTime), 0, 0);
            waitWhile(kFinishedWaitMs, [&] { return !out.finished && out.target != None; });
            dropped = out.finished && out.finishedAccepted;
        } else if (out.target != None) {
            sendToTarget(static_cast<long>(out.atoms.leave), 0, 0, 0, 0);
        }
    } else if (out.target != None) {
        sendToTarget(static_cast<long>(out.atoms.leave), 0, 0, 0, 0);
    }
    XUngrabKeyboard(display, CurrentTime);
    XUngrabPointer(display, CurrentTime);
    XFlush(display);
    // The drag ends the press that started it in the window: with the release that dropped, or,
    // cancelled, where the pointer is now (the release will go elsewhere).
    XEvent release = out.release;
    // After a cancel, no release was kept, so one is built from the current pointer position in
    // window coordinates.
    if (!out.haveRelease) {
        XQueryPointer(display, own, &root, &child, &rootX, &rootY, &x, &y, &mask);
        release = XEvent{};
        release.xbutton.type = ButtonRelease;
        release.xbutton.display = display;
        release.xbutton.window = own;
        release.xbutton.button = Button1;
        release.xbutton.x = x;
        release.xbutton.y = y;
        release.xbutton.x_root = rootX;
        release.xbutton.y_root = rootY;
    }
    // The release goes to the window so the press that started the drag ends there.
    window->handleEvent(release);
    return dropped;
}
