#include "tests/editor/EditorKit.h"

#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ContextPng.h"
#include "tests/support/PX_VirtualDisplay.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace EditorTest {

namespace {
bool serverRunning = false;
}

XServer::XServer() {
    ::unsetenv("DISPLAY"); // never the display of whoever runs the tests
    // Large enough for an editor at 200 % (1840 x 1360) in its host window: the server refuses to
    // read back a window that is not wholly on screen.
    static PX_Test::VirtualDisplay server("2048x1536x24");
    if (!server.name().empty()) {
        ::setenv("DISPLAY", server.name().c_str(), 1);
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

boost::test_tools::assertion_result needsDisplay(boost::unit_test::test_unit_id) {
    boost::test_tools::assertion_result result(XServer::running());
    if (!XServer::running()) result.message() << "skipped: no X server (Debian's xvfb could not start)";
    return result;
}

HostWindow::HostWindow(int width, int height) {
    for (int attempt = 0; attempt < 5 && !connection; ++attempt) {
        connection = XOpenDisplay(nullptr);
        if (!connection) ::usleep(100000);
    }
    if (!connection) return;
    frame = XCreateSimpleWindow(connection, DefaultRootWindow(connection), 0, 0, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 0, 0, 0x404040);
    XMapWindow(connection, frame);
    XSync(connection, False);
}

HostWindow::~HostWindow() {
    if (connection && frame) XDestroyWindow(connection, frame);
    if (connection) XCloseDisplay(connection);
}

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

void HostWindow::sizeOf(unsigned long window, int& width, int& height) const {
    width = height = 0;
    XSync(connection, False);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(connection, window, &attributes)) {
        width = attributes.width;
        height = attributes.height;
    }
}

void HostWindow::button(unsigned long window, int type, int x, int y) const {
    XEvent event{};
    event.xbutton.type = type;
    event.xbutton.display = connection;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(connection);
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.button = Button1;
    event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
    event.xbutton.same_screen = True;
    XSendEvent(connection, window, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
}

void HostWindow::click(unsigned long window, int x, int y) const {
    button(window, ButtonPress, x, y);
    button(window, ButtonRelease, x, y);
    XSync(connection, False);
}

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

std::string HostWindow::screenshot(const std::string& name, unsigned long window) const {
    if (!connection) return {};
    if (!window) window = frame;
    XSync(connection, False);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(connection, window, &attributes)) return {};
    XImage* image = XGetImage(connection, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return {};
    PX_Context picture;
    picture.setSize(attributes.width, attributes.height);
    PX_Pixel* pixels = picture.getPixels();
    const int32_t stride = picture.getBufferWidth();
    for (int y = 0; pixels && y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long value = XGetPixel(image, x, y); // TrueColor 24 bits: 0xRRGGBB
            PX_Pixel& p = pixels[y * stride + x];
            p.r = static_cast<uint8_t>(value >> 16);
            p.g = static_cast<uint8_t>(value >> 8);
            p.b = static_cast<uint8_t>(value);
            p.a = 255;
        }
    XDestroyImage(image);
    const std::filesystem::path folder = PX_EDITOR_PICTURES;
    std::filesystem::create_directories(folder);
    const std::string path = (folder / (name + ".png")).string();
    return PX_ContextPng::write(picture, path.c_str()) ? path : std::string();
}

PX_VST3::tresult TestRunLoop::registerEventHandler(PX_VST3::IEventHandler* handler, int fd) {
    if (!handler) return PX_VST3::kInvalidArgument;
    handlers.push_back({handler, fd});
    return PX_VST3::kResultOk;
}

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

void TestRunLoop::tick(int times) {
    for (int i = 0; i < times; ++i) {
        // Copies: a handler may unregister itself.
        for (const Timer timer : std::vector<Timer>(timers)) timer.handler->onTimer();
        for (const Handler handler : std::vector<Handler>(handlers)) handler.handler->onFDIsSet(handler.fd);
    }
}

PX_VST3::tresult TestFrame::queryInterface(const PX_VST3::TUID iid, void** object) {
    if (object && withRunLoop && PX_VST3::IRunLoop::iid.matches(iid))
        return runLoop.queryInterface(iid, object);
    return PX_Test::HostObject<PX_VST3::IPlugFrame>::queryInterface(iid, object);
}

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
    std::snprintf(text, sizeof text, "perform %u %g", id, value);
    edits.push_back(text);
    return PX_VST3::kResultOk;
}

PX_VST3::tresult EditRecorder::endEdit(PX_VST3::ParamID id) {
    edits.push_back("end " + std::to_string(id));
    return PX_VST3::kResultOk;
}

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

InstalledSkin::~InstalledSkin() {
    std::error_code error;
    if (!path.empty()) std::filesystem::remove(path, error);
}

} // namespace EditorTest
