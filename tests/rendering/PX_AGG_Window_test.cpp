// The AGG context's window form under a virtual X server (Xvfb): a scene drawn into the context
// and flushed to an X11 window reads back from the window as the context's pixels in the
// window's pixel format, through shared memory and through plain requests. Skipped with a
// message when no Xvfb can be started.
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "tests/rendering/RenderingTestKit.h"
#include "tests/support/PX_TestSupport.h"
#include "tests/support/PX_VirtualDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <boost/test/unit_test.hpp>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

using RenderingTest::pixel;

namespace {

// The test's own X server with a connection to it, closed before the server stops.
struct VirtualDisplay {
    VirtualDisplay() {
        if (!server.name().empty()) display = XOpenDisplay(server.name().c_str());
    }
    ~VirtualDisplay() {
        if (display) XCloseDisplay(display);
    }
    PX_Test::VirtualDisplay server{"320x240x24"};
    Display* display = nullptr;
};

// The byte scaled into a mask of the visual, as the window keeps it.
unsigned long inMask(uint8_t byte, unsigned long mask) {
    if (!mask) return 0;
    const int shift = std::countr_zero(mask), bits = std::popcount(mask);
    const unsigned long value =
        bits >= 8 ? static_cast<unsigned long>(byte) << (bits - 8) : byte >> (8 - bits);
    return value << shift;
}

struct Window_ {
    Window id = 0;
    Visual* visual = nullptr;
};

Window_ makeWindow(Display* d, int w, int h) {
    const int screen = DefaultScreen(d);
    Window_ window;
    window.id = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, static_cast<unsigned>(w),
                                    static_cast<unsigned>(h), 0, 0, 0x123456);
    XSelectInput(d, window.id, StructureNotifyMask);
    XMapWindow(d, window.id);
    XEvent event;
    do {
        XWindowEvent(d, window.id, StructureNotifyMask, &event);
    } while (event.type != MapNotify);
    window.visual = DefaultVisual(d, screen);
    return window;
}

void drawScene(PX_AGG_Context& c) {
    c.setPaintColour(0x203040FFu);
    c.fillRect({0, 0, 200, 120});
    c.setPaintColour(0xE0A020FFu);
    c.drawArc({60, 60}, 20, 50, -120, 120);
    c.setPaintColour(0x40C0FF80u);
    c.fillRect({100, 20, 80, 60});
    c.setPaintColour(0xFFFFFFFFu);
    c.drawLine({10, 110}, {190, 10}, 3);
    c.setPaintColour(0xFF0000FFu);
    c.frameRect({120, 90, 60, 20});
}

// Compares the window's pixels in [x0, x1) x [y0, y1) with the context's in the window's format
// and the rest with the background; the screenshot goes to the pictures as well.
void expectWindow(Display* d, const Window_& window, PX_AGG_Context& c, int x0, int y0, int x1, int y1,
                  bool raw, const std::string& picture) {
    const int w = c.getWidth(), h = c.getHeight();
    XImage* shot =
        XGetImage(d, window.id, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    BOOST_TEST_REQUIRE(shot != nullptr);
    const unsigned long colours =
        window.visual->red_mask | window.visual->green_mask | window.visual->blue_mask;
    PX_Context screenshot;
    screenshot.setSize(w, h);
    int wrong = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const unsigned long got = XGetPixel(shot, x, y) & colours;
            const PX_Pixel p = c.getPixel(x, y);
            unsigned long expected = 0x123456ul & colours;
            if (x >= x0 && x < x1 && y >= y0 && y < y1) {
                // Raw bytes land as they are: the window reads red from byte 2, blue from byte 0.
                const uint8_t red = raw ? p.b : p.r, blue = raw ? p.r : p.b;
                expected = inMask(red, window.visual->red_mask) | inMask(p.g, window.visual->green_mask) |
                           inMask(blue, window.visual->blue_mask);
            }
            if (got != expected && ++wrong < 5) BOOST_TEST(got == expected, "window pixel " << x << "," << y);
            screenshot.setPixel(x, y,
                                pixel(static_cast<uint8_t>((got & window.visual->red_mask) >> 16),
                                      static_cast<uint8_t>((got & window.visual->green_mask) >> 8),
                                      static_cast<uint8_t>(got & window.visual->blue_mask), 255));
        }
    }
    BOOST_TEST(wrong == 0);
    XDestroyImage(shot);
    RenderingTest::writePicture(screenshot, picture);
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_AGG_Window_suite)

BOOST_AUTO_TEST_CASE(a_flushed_scene_reads_back_from_the_window) {
    VirtualDisplay server;
    if (!server.display) {
        BOOST_TEST_MESSAGE("skipped: no Xvfb could be started for the window test");
        return;
    }
    Display* d = server.display;
    const Window_ window = makeWindow(d, 200, 120);
    for (const bool shared : {true, false}) {
        BOOST_TEST_CONTEXT((shared ? "shared memory" : "plain requests")) {
            XClearWindow(d, window.id);
            XSync(d, False);
            PX_AGG_Context context;
            context.setSharedMemoryAllowed(shared);
            context.setWindow(d, window.id);
            context.setBounds({0, 0, 200, 120});
            context.beginPaint();
            BOOST_TEST(context.holdsWindowImage());
            BOOST_TEST(context.windowUsesSharedMemory() == shared); // Xvfb offers MIT-SHM
            drawScene(context);
            RenderingTest::writePicture(context, "agg_window_scene");
            const std::vector<uint8_t> before(context.getPixelMap()->buf(),
                                              context.getPixelMap()->buf() + 200 * 120 * 4);

            // A rectangle reaching far past the map is cut to it: only its part is copied.
            context.flush({150, 100, 500, 500}, false);
            expectWindow(d, window, context, 150, 100, 200, 120, false,
                         shared ? "agg_window_part_shm" : "agg_window_part");
            context.flush({0, 0, 200, 120}, false);
            expectWindow(d, window, context, 0, 0, 200, 120, false,
                         shared ? "agg_window_screenshot_shm" : "agg_window_screenshot");
            // The context's own pixels keep red, green, blue, alpha.
            BOOST_TEST(std::memcmp(before.data(), context.getPixelMap()->buf(), before.size()) == 0);

            context.flush({0, 0, 200, 120}, true);
            expectWindow(d, window, context, 0, 0, 200, 120, true,
                         shared ? "agg_window_raw_shm" : "agg_window_raw");

            // A new size gives the staging image back; the next paint takes a new one.
            context.setBounds({0, 0, 100, 60});
            BOOST_TEST(!context.holdsWindowImage());
            context.beginPaint();
            BOOST_TEST(context.holdsWindowImage());
        }
    }
    XDestroyWindow(d, window.id);

    // A window that is gone is logged and drawn to no more; the process goes on.
    PX_Test::LogCapture log;
    PX_AGG_Context orphan;
    orphan.setWindow(d, window.id);
    orphan.setBounds({0, 0, 20, 20});
    orphan.beginPaint();
    orphan.fillRect({0, 0, 20, 20});
    orphan.flush({0, 0, 20, 20}, false);
    BOOST_TEST(!orphan.windowUsesSharedMemory());
    BOOST_TEST(log.contains("the window's attributes cannot be read"));
}

BOOST_AUTO_TEST_SUITE_END()
