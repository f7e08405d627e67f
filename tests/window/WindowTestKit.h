// The editor window's tests: an X server of their own (Xvfb, started once for the program), a
// host window to put editors in, a view manager and a drawing context that record what reaches
// them, and xdotool for the input. Without Xvfb or xdotool the display tests are skipped with a
// message.
#pragma once

#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/x11/PX_WindowsWindow.h"

#include <boost/test/unit_test.hpp>

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

namespace WindowTest {

// The program's X server: started by the global fixture; DISPLAY names it.
struct XServer {
    XServer();
    ~XServer();
    static bool running();
    static bool haveXdotool();
};

// Decorator of the display tests: skipped, with the reason, when no X server or xdotool is there.
boost::test_tools::assertion_result needsDisplay(boost::unit_test::test_unit_id);

// A context that records the rectangles flushed to the window.
class RecordingContext : public PX_AGG_Context {
public:
    void flush(const PX_Rect& rect, bool raw) override {
        flushed.push_back(rect);
        rawFlags.push_back(raw);
    }
    std::vector<PX_Rect> flushed;
    std::vector<bool> rawFlags;
};

// A view manager that writes each call it receives as a line ("down 30 40 m0", "drag 31 41",
// "up 30 40", "idle", "wheel 30 40 m0 -1", "key 65", "over 10 20 m4 t1",
// "drop 10 20 m0 t1 n4 abc", "redraw").
class RecordingViewMan : public PX_ViewMan {
public:
    bool handleMouseDown(PX_Point p, int32_t modifiers) override;
    void handleMouseDrag(PX_Point p) override;
    void handleMouseUp(PX_Point p) override;
    void handleMouseWheel(PX_Point p, int32_t modifiers, float delta) override;
    bool handleKeyEvent(int32_t key, int32_t modifiers) override;
    int32_t handleDragOver(PX_Point p, int32_t keyState, int32_t type) override;
    void handleDrop(PX_Point p, int32_t modifiers, int32_t type, int32_t size, const void* data) override;
    void idle() override { calls.push_back("idle"); }
    PX_Context* getContext() override { return &context; }
    void redrawRoot() override { calls.push_back("redraw"); }
    void setDragDropHandler(PX_DragDropWin* handler) override { dragDrop = handler; }

    // The lines that start with the prefix, in order.
    std::vector<std::string> callsOf(const std::string& prefix) const;
    bool has(const std::string& line) const;

    std::vector<std::string> calls;
    std::vector<std::string> drops; // the bytes of each drop
    RecordingContext context;
    PX_DragDropWin* dragDrop = nullptr;
    bool trackPresses = true; // what handleMouseDown answers
};

// A top-level window on a connection of its own, standing for a host's editor frame.
class HostWindow {
public:
    HostWindow(int x, int y, int width, int height);
    ~HostWindow();
    Display* display() const { return connection; }
    unsigned long window() const { return frame; }
    void destroy();

private:
    Display* connection = nullptr;
    unsigned long frame = 0;
};

// Lets the windows handle their events until done() holds or timeoutMs pass; answers done().
bool pumpUntil(const std::vector<PX_WindowsWindow*>& windows, const std::function<bool()>& done,
               int timeoutMs = 3000);
// Lets the windows handle their events for a while.
void pumpFor(const std::vector<PX_WindowsWindow*>& windows, int ms);

// Runs xdotool with the arguments and waits for it; false when it failed.
bool xdotool(const std::string& arguments);
// Runs a shell script in the background (input during a modal loop).
class Background {
public:
    explicit Background(const std::string& script);
    ~Background(); // waits for it
private:
    int pid = -1;
};

} // namespace WindowTest
