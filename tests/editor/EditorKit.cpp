/*
 * Drives a plugin editor on a private X server for the editor tests. XServer starts a virtual
 * display once per process and points DISPLAY at it. HostWindow opens its own connection, maps a
 * host frame, sends synthetic button, motion and key events, and reads windows back as 0xRRGGBB
 * pictures that writePicture saves as PNG files. TestRunLoop, TestFrame and EditRecorder stand in
 * for the host: they fire timers and descriptors on demand, record resize requests, and log
 * parameter edits as text. UserAtTheMenu shows the real menu while a second thread closes it, and
 * TraceCheck with traceScenarios compares the screen and the drawing context with a full repaint
 * after menus, covering, moving and resizing.
 */
#include "tests/editor/EditorKit.h"

#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ContextPng.h"
#include "PX_View/x11/PX_WindowsWindow.h"
#include "PX_View/x11/PX_X11Menu.h"
#include "tests/support/PX_VirtualDisplay.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace EditorTest {

namespace {
// Set only by the XServer constructor, when a probe connection to the new display opens; running()
// and needsDisplay read it.
bool serverRunning = false;

// A press or release of the first button at (x, y) in the window, (rootX, rootY) on the screen.
XEvent buttonEvent(Display* display, Window window, int type, int x, int y, int rootX, int rootY) {
    // Zero-initialised, so the time and subwindow fields stay 0; the button mask appears only on
    // release because X reports the state from just before the event.
    XEvent event{};
    event.xbutton.type = type;
    event.xbutton.display = display;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.x_root = rootX;
    event.xbutton.y_root = rootY;
    event.xbutton.button = Button1;
    event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
    event.xbutton.same_screen = True;
    return event;
}
} // namespace

// The server is a function-local static, so it starts once per process however many XServer
// objects are made, and it stays up until the process exits.
XServer::XServer() {
    ::unsetenv("DISPLAY"); // never the display of whoever runs the tests
    // Large enough for an editor at 200 % (1840 x 1360) in its host window: the server refuses to
    // read back a window that is not wholly on screen.
    static PX_Test::VirtualDisplay server("2048x1536x24");
    // An empty name means the virtual display did not start; DISPLAY then stays unset and
    // running() stays false.
    if (!server.name().empty()) {
        ::setenv("DISPLAY", server.name().c_str(), 1);
        // Only a connection that actually opens marks the server as running.
        if (Display* probe = XOpenDisplay(nullptr)) {
            serverRunning = true;
            XCloseDisplay(probe);
        }
    }
}

XServer::~XServer() = default;

bool XServer::running() {
    return serverRunning;
}

// Used as a Boost precondition: a false result carries the message and the test unit is skipped
// rather than failed.
boost::test_tools::assertion_result needsDisplay(boost::unit_test::test_unit_id) {
    boost::test_tools::assertion_result result(XServer::running());
    if (!XServer::running()) result.message() << "skipped: no X server (Debian's xvfb could not start)";
    return result;
}

HostWindow::HostWindow(int width, int height) {
    // Up to five attempts 100 ms apart. If all of them fail, connection stays null, and capture,
    // children, moveTo and warpPointer then return empty results or do nothing.
    for (int attempt = 0; attempt < 5 && !connection; ++attempt) {
        connection = XOpenDisplay(nullptr);
        if (!connection) ::usleep(100000);
    }
    if (!connection) return;
    // A borderless frame at the screen origin with a dark grey background; the XSync makes the map
    // reach the server before the constructor returns.
    frame = XCreateSimpleWindow(connection, DefaultRootWindow(connection), 0, 0, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 0, 0, 0x404040);
    XMapWindow(connection, frame);
    XSync(connection, False);
}

// The frame is destroyed before its connection closes, because the window can only be destroyed
// through an open connection.
HostWindow::~HostWindow() {
    if (connection && frame) XDestroyWindow(connection, frame);
    if (connection) XCloseDisplay(connection);
}

// Lists the frame's direct children, for example an editor window made inside it. XQueryTree
// allocates the list, which must be released with XFree.
std::vector<unsigned long> HostWindow::children() const {
    std::vector<unsigned long> found;
    if (!connection) return found;
    XSync(connection, False);
    Window root = 0, parent = 0, *list = nullptr;
    unsigned int count = 0;
    if (XQueryTree(connection, frame, &root, &parent, &list, &count)) {
        found.assign(list, list + count);
        if (list) XFree(list);
    }
    return found;
}

// Both sizes stay 0 when the window's attributes cannot be read.
void HostWindow::sizeOf(unsigned long window, int& width, int& height) const {
    width = height = 0;
    XSync(connection, False);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(connection, window, &attributes)) {
        width = attributes.width;
        height = attributes.height;
    }
}

// The root coordinates are left at 0. With propagate False the event goes only to clients that
// selected the given mask on this window. Nothing is synced here; click and drag sync once at the
// end.
void HostWindow::button(unsigned long window, int type, int x, int y) const {
    XEvent event = buttonEvent(connection, window, type, x, y, 0, 0);
    XSendEvent(connection, window, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
}

void HostWindow::click(unsigned long window, int x, int y) const {
    button(window, ButtonPress, x, y);
    button(window, ButtonRelease, x, y);
    XSync(connection, False);
}

// Sends steps motion events on a straight line, using integer division. For x 10 to 20 in 3 steps
// the x values are 13, 16 and 20, so the last step lands exactly on the target. With steps 0 only
// the press and the release are sent.
void HostWindow::drag(unsigned long window, int x, int y, int toX, int toY, int steps) const {
    button(window, ButtonPress, x, y);
    for (int step = 1; step <= steps; ++step) {
        XEvent event{};
        event.xmotion.type = MotionNotify;
        event.xmotion.display = connection;
        event.xmotion.window = window;
        event.xmotion.root = DefaultRootWindow(connection);
        event.xmotion.x = x + (toX - x) * step / steps;
        event.xmotion.y = y + (toY - y) * step / steps;
        event.xmotion.state = Button1Mask;
        event.xmotion.same_screen = True;
        XSendEvent(connection, window, False, PointerMotionMask | Button1MotionMask, &event);
    }
    button(window, ButtonRelease, toX, toY);
    XSync(connection, False);
}

// State stays 0, so the key arrives without modifiers; the keycode comes from this server's
// current keymap.
void HostWindow::key(unsigned long window, unsigned long keySym) const {
    for (int type : {KeyPress, KeyRelease}) {
        XEvent event{};
        event.xkey.type = type;
        event.xkey.display = connection;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(connection);
        event.xkey.keycode = XKeysymToKeycode(connection, keySym);
        event.xkey.same_screen = True;
        XSendEvent(connection, window, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
    XSync(connection, False);
}

// A window of 0 means the frame. The whole window is read, and an empty picture comes back if the
// attributes or the image cannot be read.
Picture HostWindow::capture(unsigned long window) const {
    Picture picture;
    if (!connection) return picture;
    if (!window) window = frame;
    XSync(connection, False);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(connection, window, &attributes)) return picture;
    XImage* image = XGetImage(connection, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return picture;
    picture.width = attributes.width;
    picture.height = attributes.height;
    picture.pixels.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
    // Rows are stored one after another, so pixel (x, y) is at y * width + x; capture,
    // contextPicture and compare all use this layout.
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) // TrueColor 24 bits: 0xRRGGBB
            picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) +
                           static_cast<size_t>(x)] = static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return picture;
}

// Returns the path of the written PNG in the PX_EDITOR_PICTURES folder, which is created if it is
// missing. An empty string means the picture was empty or the write failed. The context's stride
// can be wider than the picture, hence the separate buffer width.
std::string writePicture(const Picture& picture, const std::string& name) {
    if (picture.width <= 0 || picture.height <= 0) return {};
    PX_Context out;
    out.setSize(picture.width, picture.height);
    PX_Pixel* pixels = out.getPixels();
    const int32_t stride = out.getBufferWidth();
    for (int y = 0; pixels && y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t value =
                picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) +
                               static_cast<size_t>(x)];
            PX_Pixel& p = pixels[y * stride + x];
            p.r = static_cast<uint8_t>(value >> 16);
            p.g = static_cast<uint8_t>(value >> 8);
            p.b = static_cast<uint8_t>(value);
            p.a = 255;
        }
    const std::filesystem::path folder = PX_EDITOR_PICTURES;
    std::filesystem::create_directories(folder);
    const std::string path = (folder / (name + ".png")).string();
    return PX_ContextPng::write(out, path.c_str()) ? path : std::string();
}

std::string HostWindow::screenshot(const std::string& name, unsigned long window) const {
    return writePicture(capture(window), name);
}

void HostWindow::moveTo(int x, int y) const {
    if (!connection) return;
    XMoveWindow(connection, frame, x, y);
    XSync(connection, False);
}

// Moves the pointer to screen coordinates; traceScenarios relies on the menu opening at the
// pointer.
void HostWindow::warpPointer(int rootX, int rootY) const {
    if (!connection) return;
    XWarpPointer(connection, None, DefaultRootWindow(connection), 0, 0, 0, 0, rootX, rootY);
    XSync(connection, False);
}

// The cover belongs to a second connection, like another application's window. Override-redirect
// keeps any window manager out, the XSync makes the map happen before the destroy, and the area it
// covered then needs an expose.
void HostWindow::coverAndExpose(int x, int y, int width, int height) const {
    Display* other = XOpenDisplay(nullptr);
    if (!other) return;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0xFFFFFF;
    const Window cover = XCreateWindow(other, DefaultRootWindow(other), x, y, static_cast<unsigned>(width),
                                       static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(other, cover);
    XSync(other, False);
    XDestroyWindow(other, cover);
    XSync(other, False);
    XCloseDisplay(other);
}

// Duplicate registrations are kept, so one handler can be called several times in a tick.
PX_VST3::tresult TestRunLoop::registerEventHandler(PX_VST3::IEventHandler* handler, int fd) {
    if (!handler) return PX_VST3::kInvalidArgument;
    handlers.push_back({handler, fd});
    return PX_VST3::kResultOk;
}

// Removes every entry for the handler, and answers kInvalidArgument when there was none.
PX_VST3::tresult TestRunLoop::unregisterEventHandler(PX_VST3::IEventHandler* handler) {
    const auto gone = std::remove_if(handlers.begin(), handlers.end(),
                                     [handler](const Handler& h) { return h.handler == handler; });
    if (gone == handlers.end()) return PX_VST3::kInvalidArgument;
    handlers.erase(gone, handlers.end());
    return PX_VST3::kResultOk;
}

PX_VST3::tresult TestRunLoop::registerTimer(PX_VST3::ITimerHandler* handler, uint64_t milliseconds) {
    if (!handler) return PX_VST3::kInvalidArgument;
    timers.push_back({handler, milliseconds});
    return PX_VST3::kResultOk;
}

PX_VST3::tresult TestRunLoop::unregisterTimer(PX_VST3::ITimerHandler* handler) {
    const auto gone = std::remove_if(timers.begin(), timers.end(),
                                     [handler](const Timer& t) { return t.handler == handler; });
    if (gone == timers.end()) return PX_VST3::kInvalidArgument;
    timers.erase(gone, timers.end());
    return PX_VST3::kResultOk;
}

// Each round calls every timer once whatever its interval, then reports every registered
// descriptor as ready; the intervals are stored but never consulted.
void TestRunLoop::tick(int times) {
    for (int i = 0; i < times; ++i) {
        // Copies: a handler may unregister itself.
        for (const Timer timer : std::vector<Timer>(timers)) timer.handler->onTimer();
        for (const Handler handler : std::vector<Handler>(handlers)) handler.handler->onFDIsSet(handler.fd);
    }
}

// The run loop is offered only when withRunLoop is set; any other request goes to the base host
// object.
PX_VST3::tresult TestFrame::queryInterface(const PX_VST3::TUID iid, void** object) {
    if (object && withRunLoop && PX_VST3::IRunLoop::iid.matches(iid))
        return runLoop.queryInterface(iid, object);
    return PX_Test::HostObject<PX_VST3::IPlugFrame>::queryInterface(iid, object);
}

// Records the requested size first, then returns whatever the view's own onSize answers.
PX_VST3::tresult TestFrame::resizeView(PX_VST3::IPlugView* view, PX_VST3::ViewRect* newSize) {
    if (!view || !newSize) return PX_VST3::kInvalidArgument;
    resizes.push_back(*newSize);
    return view->onSize(newSize);
}

PX_VST3::tresult EditRecorder::beginEdit(PX_VST3::ParamID id) {
    edits.push_back("begin " + std::to_string(id));
    return PX_VST3::kResultOk;
}

PX_VST3::tresult EditRecorder::performEdit(PX_VST3::ParamID id, PX_VST3::ParamValue value) {
    char text[64];
    // For example, parameter 5 set to 0.5 is logged as "perform 5 0.5".
    std::snprintf(text, sizeof text, "perform %u %g", id, value);
    edits.push_back(text);
    return PX_VST3::kResultOk;
}

PX_VST3::tresult EditRecorder::endEdit(PX_VST3::ParamID id) {
    edits.push_back("end " + std::to_string(id));
    return PX_VST3::kResultOk;
}

// Converts the centre of the named control's bounds to window pixels by the editor scale. Bounds
// at x 100 with width 40 at scale 2 give x = (100 + 20) * 2 = 240. It returns false, leaving x and
// y untouched, when there is no editor, root or control.
bool controlCentre(PX_ViewMan* editor, const char* name, int& x, int& y) {
    PX_ViewControl* root = editor ? editor->getRootControl() : nullptr;
    const auto* control = root ? dynamic_cast<PX_ViewControl*>(root->findByName32(name)) : nullptr;
    if (!control) return false;
    const PX_Rect at = control->getBounds();
    const float scale = editor->getScale();
    x = static_cast<int>((at.x + at.w / 2.0f) * scale);
    y = static_cast<int>((at.y + at.h / 2.0f) * scale);
    return true;
}

// Items are read from index 1 to count. For a pick, one press is counted for each non-separator
// top-level row up to and including the first row whose text starts with choice. For rows "100%",
// separator, "200%", choosing "200%" gives 2 presses. Escape and click-outside need no presses. If
// the choice is not found, or no menu is set, nothing is shown and 0 is returned.
int32_t UserAtTheMenu::presentMenu(const PX_MenuItem* items, int32_t count, PX_Point position, int32_t mode) {
    for (int32_t i = 1; i <= count; ++i) texts.emplace_back(items[i].text ? items[i].text : "");
    // The arrow key steps over separators: one press per choosable row up to the choice.
    int presses = 0;
    bool found = how != Close::Pick;
    const std::vector<std::vector<PX_X11Menu::Row>> levels = PX_X11Menu::buildLevels(items, count);
    for (const PX_X11Menu::Row& row : levels.at(0)) {
        if (found) break;
        if (row.separator) continue;
        ++presses;
        const char* text = items[row.item].text;
        found = text && std::string(text).rfind(choice, 0) == 0;
    }
    if (!found || !menu) return 0;
    // The real presentMenu blocks in its own loop, so the user acts from another thread; the join
    // means act has finished before the choice is returned.
    std::thread user([this, presses] { act(presses); });
    const int32_t chosen = menu->presentMenu(items, count, position, mode);
    user.join();
    return chosen;
}

bool UserAtTheMenu::offered(const std::string& text) const {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Runs on its own thread with its own connection. It polls up to 200 times, 25 ms apart (about 5
// s), for the first viewable override-redirect top-level window, and records its position and size
// in shown.
void UserAtTheMenu::act(int presses) {
    // Waits for the menu's window (the one override-redirect window on the screen).
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    Window menuWindow = 0;
    for (int attempt = 0; attempt < 200 && !menuWindow; ++attempt) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &n)) {
            for (unsigned int i = 0; i < n && !menuWindow; ++i) {
                XWindowAttributes a{};
                if (XGetWindowAttributes(display, children[i], &a) && a.override_redirect &&
                    a.map_state == IsViewable) {
                    menuWindow = children[i];
                    shown[0] = a.x;
                    shown[1] = a.y;
                    shown[2] = a.width;
                    shown[3] = a.height;
                }
            }
            if (children) XFree(children);
        }
        if (!menuWindow) ::usleep(25000);
    }
    ::usleep(50000); // the menu paints itself first, as a user sees it before acting
    // The click is given in window coordinates relative to the menu, so a point outside the menu
    // has coordinates outside its bounds. NoEventMask sends it to the client that created the menu
    // window.
    if (menuWindow && how == Close::ClickOutside) {
        XEvent event = buttonEvent(display, menuWindow, ButtonPress, clickX - shown[0], clickY - shown[1],
                                   clickX, clickY);
        XSendEvent(display, menuWindow, False, NoEventMask, &event); // the grab takes the click
        XSync(display, False);
    }
    std::vector<KeySym> keys;
    // A pick sends presses Down keys and then Return; escape sends one Escape; click-outside sends
    // no keys at all. If no menu window was found, nothing is sent.
    if (how == Close::Pick) {
        keys.assign(static_cast<size_t>(presses), XK_Down);
        keys.push_back(XK_Return);
    } else if (how == Close::Escape) {
        keys.push_back(XK_Escape);
    }
    for (KeySym key : keys) {
        if (!menuWindow) break;
        XEvent event{};
        event.xkey.type = KeyPress;
        event.xkey.display = display;
        event.xkey.window = menuWindow;
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.keycode = XKeysymToKeycode(display, key);
        event.xkey.same_screen = True;
        XSendEvent(display, menuWindow, False, NoEventMask, &event); // to the menu's own client
        XSync(display, False);
    }
    XCloseDisplay(display);
}

// Four rounds of syncing both connections, a 20 ms sleep and one host tick, so that exposes and
// timer-driven repaints are processed before anything is captured.
void TraceCheck::settle() {
    for (int i = 0; i < 4; ++i) {
        XSync(host.display(), False);
        if (window && window->getDisplay()) XSync(window->getDisplay(), False);
        ::usleep(20000);
        tick();
    }
}

namespace {

// The pixels of the window's drawing context (what every expose copies to the window), as 0xRRGGBB.
Picture contextPicture(PX_Context* context, int width, int height) {
    Picture picture;
    PX_Pixel* pixels = context ? context->getPixels() : nullptr;
    // Gives an empty picture when there are no pixels or the context is smaller than the window,
    // and compare then reports that the pictures could not be read.
    if (!pixels || context->getWidth() < width || context->getHeight() < height) return picture;
    picture.width = width;
    picture.height = height;
    const int32_t stride = context->getBufferWidth();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const PX_Pixel& p = pixels[y * stride + x];
            picture.pixels.push_back(uint32_t{p.r} << 16 | uint32_t{p.g} << 8 | p.b);
        }
    return picture;
}

// An empty text when the pictures agree; else how many pixels differ and where, with both pictures
// and their difference (the differing pixels in magenta, the rest dimmed) written as NAME-A.png,
// NAME-B.png and NAME-difference.png.
std::string compare(const Picture& a, const Picture& b, const std::string& name, const char* aName,
                    const char* bName) {
    // Only a is checked for being empty; because the sizes must match, an empty a with an equal
    // size means b is empty too.
    if (a.pixels.empty() || a.width != b.width || a.height != b.height)
        return name + ": the pictures could not be read";
    Picture difference = b;
    // The bounding box starts inverted, so the first differing pixel sets all four edges.
    int differing = 0, left = a.width, top = a.height, right = -1, bottom = -1;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x);
            if (a.pixels[at] == b.pixels[at]) {
                // Matching pixels are dimmed to a quarter per channel, and the mask drops the bits
                // shifted in from the next channel: 0x808080 becomes 0x202020.
                difference.pixels[at] = (b.pixels[at] >> 2) & 0x3F3F3F;
                continue;
            }
            difference.pixels[at] = 0xFF00FF;
            ++differing;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    if (differing == 0) return {};
    writePicture(a, name + "-" + aName);
    writePicture(b, name + "-" + bName);
    writePicture(difference, name + "-difference");
    return name + ": " + std::to_string(differing) + " pixels of the " + aName + " differ from the " + bName +
           ", within (" + std::to_string(left) + ", " + std::to_string(top) + ") to (" +
           std::to_string(right) + ", " + std::to_string(bottom) + ") of " + std::to_string(a.width) + " x " +
           std::to_string(a.height);
}

} // namespace

// Captures what the window shows, copies what the context would show on the next expose, forces a
// full repaint and captures again. Shown against painted finds stale screen areas; kept against
// painted finds stale context pixels. Both messages are joined with "; ", and an empty result
// means both agree.
std::string TraceCheck::againstFullPaint(const std::string& name) {
    settle();
    if (!window || !window->isOpen()) return "no editor window";
    PX_ViewMan* editor = window->getViewMan();
    const Picture shown = host.capture(window->getWindow());
    // What the next expose of any part of the window would show.
    const Picture kept = contextPicture(editor->getContext(), shown.width, shown.height);
    editor->paintAll();
    XSync(window->getDisplay(), False);
    const Picture painted = host.capture(window->getWindow());
    std::string found = compare(shown, painted, name, "shown", "painted");
    const std::string exposed = compare(kept, painted, name, "kept", "painted");
    if (!exposed.empty()) found += (found.empty() ? "" : "; ") + exposed;
    return found;
}

std::vector<std::string> traceScenarios(const HostWindow& host, PX_WindowsWindow* window,
                                        const std::function<void()>& tick, const std::string& tag) {
    std::vector<std::string> found;
    PX_ViewMan* editor = window ? window->getViewMan() : nullptr;
    if (!editor) return {"no editor"};
    TraceCheck check(host, window, tick);
    // Each check records a message only on a mismatch, so an empty result from traceScenarios
    // means every scene agreed.
    const auto expect = [&](const std::string& name) {
        // Half a second of the host's loop first: the meters and lights move with the audio.
        for (int i = 0; i < 20; ++i) tick();
        const std::string mismatch = check.againstFullPaint(tag + "-" + name);
        if (!mismatch.empty()) found.push_back(mismatch);
    };
    const auto useMenu = [&](UserAtTheMenu& user) {
        int x = 0, y = 0;
        if (!controlCentre(editor, "GSwitch", x, y)) {
            found.push_back("no GSwitch");
            return;
        }
        editor->setMenuPresenter(&user);
        // Never twice at one point: the synthetic clicks carry no time, so that would be a double
        // click.
        static int nudge = 0;
        nudge = (nudge + 1) % 5;
        host.click(window->getWindow(), x - 2 + nudge, y);
        tick(); // the menu runs its own loop inside the tick until the user closes it
        // Puts back the window's own menu presenter, so later clicks use the real menu again.
        editor->setMenuPresenter(window->getMenu());
    };
    for (const char* size : {"100", "200"}) {
        // The menu opens at the pointer: over the middle of the editor, where the tape section's
        // knobs and the lights are.
        int px = 0, py = 0;
        controlCentre(editor, "Knob azimuth", px, py);
        host.warpPointer(px, py);
        const int width = window->getWidth(), height = window->getHeight();
        const std::string at = std::string(size) + "-";
        expect(at + "open");
        UserAtTheMenu escape(window->getMenu(), UserAtTheMenu::Close::Escape);
        useMenu(escape);
        expect(at + "menu-escape");
        // The click-outside point is near the bottom-left of the editor, away from the menu that
        // opens at the pointer.
        UserAtTheMenu outside(window->getMenu(), UserAtTheMenu::Close::ClickOutside, width / 8, height - 10);
        useMenu(outside);
        expect(at + "menu-click-outside");
        UserAtTheMenu same(window->getMenu(), std::string(size) + "%");
        useMenu(same);
        expect(at + "menu-pick");
        // One partial cover and then one cover over the whole window, so that both partial and
        // full exposes are checked.
        host.coverAndExpose(width / 5, height / 10, width / 2, height / 3);
        expect(at + "covered");
        host.coverAndExpose(0, 0, width, height);
        expect(at + "covered-whole");
        // The frame goes partly off screen and straight back, because the server refuses to read
        // back a window that is not wholly on screen.
        host.moveTo(-width / 3, -height / 4);
        host.moveTo(0, 0);
        expect(at + "moved");
        // Each pass picks its own size again and then the other one, so the two passes switch from
        // 100 to 200 % and back again.
        UserAtTheMenu other(window->getMenu(), std::string(size[0] == '1' ? "200" : "100") + "%");
        useMenu(other);
        expect(at + "resized");
    }
    return found;
}

// Without XDG_DATA_HOME nothing is copied and path stays empty. Errors land in the error code
// instead of being thrown, and path is set only when the copy succeeded.
InstalledSkin::InstalledSkin() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (!data) return;
    const std::filesystem::path scripts = std::filesystem::path(data) / "navo/Marlo/Data/Scripts";
    std::error_code error;
    std::filesystem::create_directories(scripts, error);
    std::filesystem::copy_file(MARLO_SKIN_FILE, scripts / "Marlo.txt",
                               std::filesystem::copy_options::overwrite_existing, error);
    if (!error) path = (scripts / "Marlo.txt").string();
}

// Removes only the copied file; the folders created for it are left in place.
InstalledSkin::~InstalledSkin() {
    std::error_code error;
    if (!path.empty()) std::filesystem::remove(path, error);
}

} // namespace EditorTest
