// The host editors' tests: an X server of their own (Xvfb, started once for the program), a host
// window to put editors in, and the host-side objects a VST 3 view calls (a plug frame with its
// run loop, a component handler that records the edits). Without Xvfb the display tests are
// skipped with a message.
#pragma once

#include "PX_VST3/PX_VST3_Interfaces.h"
#include "PX_View/core/PX_ViewMan.h"
#include "tests/host/Vst3HostKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class PX_ViewMan;
class PX_WindowsWindow;

namespace EditorTest {

// The program's X server: started by the global fixture; DISPLAY names it.
struct XServer {
    XServer();
    ~XServer();
    static bool running();
};

// Decorator of the display tests: skipped, with the reason, when no X server is there.
boost::test_tools::assertion_result needsDisplay(boost::unit_test::test_unit_id);

// What the server shows of a window: its pixels as 0xRRGGBB, row by row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// The picture written as a PNG file into the test build's editor-pictures folder; the file's path,
// empty when it could not be written.
std::string writePicture(const Picture& picture, const std::string& name);

// A top-level window on a connection of its own, standing for a host's editor frame.
class HostWindow {
public:
    HostWindow(int width, int height);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    Display* display() const { return connection; }
    unsigned long window() const { return frame; }
    void* parent() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(frame)); }
    // The children of the host window now.
    std::vector<unsigned long> children() const;
    // The size of a window of the server (0 x 0 when it is gone).
    void sizeOf(unsigned long window, int& width, int& height) const;
    // Sends a press and release of the first button at (x, y) of `window`, and a key press and
    // release of the keysym, as the server would deliver them.
    void click(unsigned long window, int x, int y) const;
    void key(unsigned long window, unsigned long keySym) const;
    // A drag with the first button: a press at (x, y), motion to (toX, toY) with the button held in
    // `steps` even steps, and the release there.
    void drag(unsigned long window, int x, int y, int toX, int toY, int steps = 5) const;
    // What the server shows of the host window (the editor in it), or of `window` when given,
    // written as a PNG file into the test build's editor-pictures folder; the file's path, empty
    // when it could not be written.
    std::string screenshot(const std::string& name, unsigned long window = 0) const;
    // What the server shows of the host window, or of `window` when given (empty when it could not
    // be read).
    Picture capture(unsigned long window = 0) const;
    // Moves the host window to (x, y) of the screen, as a user dragging it would.
    void moveTo(int x, int y) const;
    // Moves the pointer to the screen point (the menus open where it is).
    void warpPointer(int rootX, int rootY) const;
    // A window of another client over the screen rectangle, mapped and then taken away again: what
    // it covered is exposed.
    void coverAndExpose(int x, int y, int width, int height) const;

private:
    // One press or release of the first button at (x, y) of `window`.
    void button(unsigned long window, int type, int x, int y) const;

    Display* connection = nullptr;
    unsigned long frame = 0;
};

// The host's Linux run loop: keeps what the view registers; tick() runs every timer and then
// every event handler as the host's loop would.
class TestRunLoop : public PX_Test::HostObject<PX_VST3::IRunLoop> {
public:
    PX_VST3::tresult registerEventHandler(PX_VST3::IEventHandler* handler, int fd) override;
    PX_VST3::tresult unregisterEventHandler(PX_VST3::IEventHandler* handler) override;
    PX_VST3::tresult registerTimer(PX_VST3::ITimerHandler* handler, uint64_t milliseconds) override;
    PX_VST3::tresult unregisterTimer(PX_VST3::ITimerHandler* handler) override;
    void tick(int times = 1);

    struct Handler {
        PX_VST3::IEventHandler* handler;
        int fd;
    };
    struct Timer {
        PX_VST3::ITimerHandler* handler;
        uint64_t milliseconds;
    };
    std::vector<Handler> handlers;
    std::vector<Timer> timers;
};

// The plug frame: answers its run loop (when it has one) and records each resizeView, giving the
// view the size back through onSize as hosts do.
class TestFrame : public PX_Test::HostObject<PX_VST3::IPlugFrame> {
public:
    PX_VST3::tresult queryInterface(const PX_VST3::TUID iid, void** object) override;
    PX_VST3::tresult resizeView(PX_VST3::IPlugView* view, PX_VST3::ViewRect* newSize) override;

    TestRunLoop runLoop;
    bool withRunLoop = true;
    std::vector<PX_VST3::ViewRect> resizes;
};

// A component handler that writes each edit as a line ("begin 3", "perform 3 0.5", "end 3").
class EditRecorder : public PX_Test::HostObject<PX_VST3::IComponentHandler> {
public:
    PX_VST3::tresult beginEdit(PX_VST3::ParamID id) override;
    PX_VST3::tresult performEdit(PX_VST3::ParamID id, PX_VST3::ParamValue value) override;
    PX_VST3::tresult endEdit(PX_VST3::ParamID id) override;
    PX_VST3::tresult restartComponent(int32_t) override { return PX_VST3::kResultOk; }
    std::vector<std::string> edits;
};

// The centre of the editor's control named `name` (found from the root) in window pixels at the
// editor's scale; false when there is no such control.
bool controlCentre(PX_ViewMan* editor, const char* name, int& x, int& y);

// A user at the editor's own X11 popup menu, wrapping the window's menu presenter: once the menu is
// up, it is closed as a user would, on a connection of the user's own: a pick (the arrow key goes
// down until the row whose text begins with `choice` is lit, and Return chooses it), Escape, or a
// click outside the menu at a screen point. The texts the menu offered are kept.
class UserAtTheMenu : public PX_MenuPresenter {
public:
    enum class Close { Pick, Escape, ClickOutside };
    UserAtTheMenu(PX_MenuPresenter* menu, std::string choice) : menu(menu), choice(std::move(choice)) {}
    UserAtTheMenu(PX_MenuPresenter* menu, Close how, int rootX = 0, int rootY = 0)
        : menu(menu), how(how), clickX(rootX), clickY(rootY) {}
    int32_t presentMenu(const PX_MenuItem* items, int32_t count, PX_Point position, int32_t mode) override;
    bool offered(const std::string& text) const;
    // The menu's rectangle on the screen as it was shown (x, y, width, height; zeros before).
    int shown[4] = {};

private:
    void act(int presses);

    PX_MenuPresenter* menu;
    Close how = Close::Pick;
    std::string choice;
    int clickX = 0, clickY = 0;
    std::vector<std::string> texts;
};

// The editor's window against a full paint of the same state: after a menu closed, the window was
// covered and exposed, or resized, the pixels the server shows must be what the editor shows when
// it paints everything anew. `tick` runs the host's loop once (timers and the window's events).
class TraceCheck {
public:
    TraceCheck(const HostWindow& host, PX_WindowsWindow* window, std::function<void()> tick)
        : host(host), window(window), tick(std::move(tick)) {}
    // Lets the editor handle what the server sent it, over a few ticks.
    void settle();
    // Settles, reads the window and the window's drawing context (what the next expose of any part
    // of the window copies to it), paints the whole editor (no tick between: the same state) and
    // reads the window again. An empty text when the window and the context both agree with the
    // full paint, else how many pixels differ and where, with the pictures and their difference
    // (the differing pixels in magenta) written as NAME-shown.png or NAME-kept.png,
    // NAME-painted.png and NAME-difference.png.
    std::string againstFullPaint(const std::string& name);

private:
    const HostWindow& host;
    PX_WindowsWindow* window;
    std::function<void()> tick;
};

// The ways a trace could stay behind in the editor's window, each followed by TraceCheck at 100 %
// and at 200 %: the size menu (opened on the GSwitch over the editor) closed by Escape, by a click
// outside it and by a pick, another client's window over a part of the editor and over all of it
// taken away, the host window moved partly off the screen and back, and the resize to the other
// size through the menu; before each check the host's loop runs for a while (`tick` should play
// audio, so that the meters and lights move). The editor must be open at 100 % in the host window
// at (0, 0), with room for 200 %. Answers every mismatch found; `tag` names the pictures.
std::vector<std::string> traceScenarios(const HostWindow& host, PX_WindowsWindow* window,
                                        const std::function<void()>& tick, const std::string& tag);

// Marlo's skin installed in the test home's data folder ($XDG_DATA_HOME/navo/Marlo/Data/Scripts/)
// for the life of the object; removed again so the other tests see no skin.
class InstalledSkin {
public:
    InstalledSkin();
    ~InstalledSkin();
    InstalledSkin(const InstalledSkin&) = delete;
    InstalledSkin& operator=(const InstalledSkin&) = delete;
    bool installed() const { return !path.empty(); }

private:
    std::string path;
};

} // namespace EditorTest
