#include "PX_View/x11/PX_DragDropWin.h"
#include "tests/support/PX_TestSupport.h"
#include "tests/window/WindowTestKit.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <boost/test/unit_test.hpp>

#include <cstring>

using namespace WindowTest;
namespace utf = boost::unit_test;

namespace {

// An editor of 200 x 150 in a host frame at (100, 100) of the screen: window point (x, y) is
// screen point (100 + x, 100 + y).
struct Editor {
    RecordingViewMan viewMan;
    HostWindow host{100, 100, 400, 300};
    PX_WindowsWindow window{200, 150, host.window(), &viewMan};

    Editor() {
        // Mapped and painted once before a test begins.
        pumpUntil({&window}, [&] { return !viewMan.context.flushed.empty(); });
        viewMan.calls.clear();
    }
    // Input through xdotool, then the events until the view manager has `count` more calls.
    bool input(const std::string& arguments, size_t count) {
        const size_t before = viewMan.calls.size();
        if (!xdotool(arguments)) return false;
        return pumpUntil({&window}, [&] { return viewMan.calls.size() >= before + count; });
    }
    // Moves the pointer to a screen point and forgets what the move reported.
    void pointAt(int x, int y) {
        xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
        pumpFor({&window}, 50);
        viewMan.calls.clear();
    }
};

std::string joined(const std::vector<std::string>& calls) {
    std::string all;
    for (const std::string& call : calls) all += call + "; ";
    return all;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_WindowsWindow_suite)

// The preconditions fail before anything is made: canOpen says which (the adapters ask it), and
// the constructor's assertions throw their texts.
BOOST_AUTO_TEST_CASE(preconditions_are_checked_before_a_window_is_made) {
    RecordingViewMan viewMan;
    PX_Test::LogCapture log;
    BOOST_TEST(PX_WindowsWindow::canOpen(200, 150, 0x400001, &viewMan));
    struct Case {
        int32_t width, height;
        unsigned long parent;
        bool withViewMan;
        const char* assertion;
    };
    const Case cases[] = {{200, 150, 0x400001, false, "ViewMan != NULL"},
                          {200, 150, 0, true, "ptr != NULL"},
                          {0, 150, 0x400001, true, "width > 0"},
                          {200, -1, 0x400001, true, "height > 0"}};
    for (const Case& c : cases) {
        PX_ViewMan* manager = c.withViewMan ? &viewMan : nullptr;
        BOOST_TEST(!PX_WindowsWindow::canOpen(c.width, c.height, c.parent, manager));
        std::string thrown;
        try {
            PX_WindowsWindow window(c.width, c.height, c.parent, manager);
        } catch (const char* message) {
            thrown = message;
        }
        BOOST_TEST(thrown.find(c.assertion) != std::string::npos, thrown);
    }
    BOOST_TEST(PX_WindowsWindow::getUseCount() == 0);
    BOOST_TEST(log.contains("PX_WindowsWindow: no editor window: no view manager"));
}

// The pure translations: wheel steps (a delta of 0 steps down), modifier bits of an X state, and
// the Windows virtual keys of keysyms.
BOOST_AUTO_TEST_CASE(translations_of_wheel_modifiers_and_keys) {
    BOOST_TEST(PX_WindowsWindow::wheelStep(120) == 1.0f);
    BOOST_TEST(PX_WindowsWindow::wheelStep(1) == 1.0f);
    BOOST_TEST(PX_WindowsWindow::wheelStep(0) == -1.0f);
    BOOST_TEST(PX_WindowsWindow::wheelStep(-120) == -1.0f);

    BOOST_TEST(PX_WindowsWindow::modifiersFromState(0, Button1) == 0);
    BOOST_TEST(PX_WindowsWindow::modifiersFromState(ShiftMask, Button3) == 3);
    BOOST_TEST(PX_WindowsWindow::modifiersFromState(ControlMask | Mod1Mask, Button1) == 12);
    BOOST_TEST(PX_WindowsWindow::modifiersFromState(Mod4Mask, Button1) == 0); // Super is no right button
    BOOST_TEST(PX_WindowsWindow::modifiersFromState(Button3Mask, 0) == 2);    // moving with it held
    BOOST_TEST(PX_WindowsWindow::modifierKeysFromState(ShiftMask | ControlMask | Mod1Mask | Button3Mask) ==
               13);

    const std::pair<unsigned long, int32_t> keys[] = {
        {XK_a, 65},     {XK_Z, 90},        {XK_0, 48},      {XK_9, 57},        {XK_Left, 0x25},
        {XK_Up, 0x26},  {XK_Right, 0x27},  {XK_Down, 0x28}, {XK_Escape, 0x1B}, {XK_F1, 0x70},
        {XK_F5, 0x74},  {XK_BackSpace, 8}, {XK_Tab, 9},     {XK_space, 32},    {XK_KP_3, 0x63},
        {XK_eacute, 0}, {XK_VoidSymbol, 0}};
    for (const auto& [keySym, virtualKey] : keys)
        BOOST_TEST(PX_WindowsWindow::windowsKeyFromKeySym(keySym) == virtualKey, "keysym " << keySym);
}

// The child window sits in the host's window at (0, 0) with the editor's size and class name, is
// a drop target, and paints what is exposed: the view manager redraws its root, and the exposed
// rectangle, in editor units of the context's scale, is flushed to the window.
BOOST_AUTO_TEST_CASE(window_sits_in_its_parent_and_paints_what_is_exposed, *utf::precondition(needsDisplay)) {
    Editor editor;
    PX_WindowsWindow& window = editor.window;
    BOOST_TEST_REQUIRE(window.isOpen());
    BOOST_TEST(PX_WindowsWindow::getUseCount() == 1);
    BOOST_TEST(editor.viewMan.dragDrop == window.getDragDrop());
    Display* host = editor.host.display();

    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(host, window.getWindow(), &root, &parent, &children, &count);
    if (children) XFree(children);
    BOOST_TEST(parent == editor.host.window());
    XWindowAttributes attributes{};
    XGetWindowAttributes(host, window.getWindow(), &attributes);
    BOOST_TEST(attributes.x == 0);
    BOOST_TEST(attributes.y == 0);
    BOOST_TEST(attributes.width == 200);
    BOOST_TEST(attributes.height == 150);
    BOOST_TEST(attributes.map_state == IsViewable);
    XClassHint hint{};
    BOOST_TEST_REQUIRE(XGetClassHint(host, window.getWindow(), &hint) != 0);
    BOOST_TEST(std::string(hint.res_name) == "com.navo.Marlo.vst.window");
    BOOST_TEST(std::string(hint.res_class) == PX_WindowsWindow::getWindowClassName());
    XFree(hint.res_name);
    XFree(hint.res_class);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* aware = nullptr;
    XGetWindowProperty(host, window.getWindow(), XInternAtom(host, "XdndAware", False), 0, 1, False, XA_ATOM,
                       &type, &format, &items, &after, &aware);
    BOOST_TEST_REQUIRE(aware != nullptr);
    BOOST_TEST(*reinterpret_cast<unsigned long*>(aware) == 5u);
    XFree(aware);

    RecordingContext& context = editor.viewMan.context;
    const size_t before = context.flushed.size();
    context.setScale(2.0f, 0.0f, 0.0f);
    XClearArea(host, window.getWindow(), 10, 20, 30, 40, True);
    XFlush(host);
    BOOST_TEST_REQUIRE(pumpUntil({&window}, [&] { return context.flushed.size() > before; }));
    BOOST_TEST(editor.viewMan.calls == std::vector<std::string>{"redraw"});
    const PX_Rect& flushed = context.flushed.back();
    BOOST_TEST(flushed.x == 5.0f);
    BOOST_TEST(flushed.y == 10.0f);
    BOOST_TEST(flushed.w == 15.0f);
    BOOST_TEST(flushed.h == 20.0f);
    BOOST_TEST(!context.rawFlags.back());
}

// Clicks, double clicks, the secondary button with shift, control and alt, and the wheel reach
// the view manager with window points and the modifier bits; a release is followed by the idle
// operation.
BOOST_AUTO_TEST_CASE(clicks_and_the_wheel_reach_the_view_manager, *utf::precondition(needsDisplay)) {
    Editor editor;
    RecordingViewMan& viewMan = editor.viewMan;
    editor.pointAt(130, 140);
    BOOST_TEST_REQUIRE(editor.input("click 1", 3));
    BOOST_TEST(viewMan.calls == (std::vector<std::string>{"down 30 40 m0", "up 30 40", "idle"}));

    viewMan.calls.clear();
    BOOST_TEST_REQUIRE(editor.input("click --repeat 2 --delay 60 1", 6));
    BOOST_TEST(viewMan.callsOf("down") == (std::vector<std::string>{"down 30 40 m0", "down 30 40 m0"}));

    struct Case {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {{"keydown shift click 3 keyup shift", "down 30 40 m3"},
                          {"keydown ctrl keydown alt click 1 keyup alt keyup ctrl", "down 30 40 m12"},
                          {"click 4", "wheel 30 40 m0 1"},
                          {"click 5", "wheel 30 40 m0 -1"},
                          {"keydown shift click 5 keyup shift", "wheel 30 40 m1 -1"}};
    for (const Case& c : cases) {
        viewMan.calls.clear();
        BOOST_TEST_REQUIRE(editor.input(c.input, 1));
        pumpUntil({&editor.window},
                  [&] { return !viewMan.callsOf(std::string(c.expected).substr(0, 4)).empty(); });
        pumpFor({&editor.window}, 30);
        const std::string kind = std::string(c.expected).substr(0, std::string(c.expected).find(' '));
        BOOST_TEST(viewMan.callsOf(kind).at(0) == c.expected, c.input);
    }
    // Horizontal wheel buttons are not the wheel.
    viewMan.calls.clear();
    xdotool("click 6 click 7");
    pumpFor({&editor.window}, 100);
    BOOST_TEST(viewMan.calls.empty());
}

// A drag with the button held follows the pointer outside the window (negative points), runs the
// idle operation after each move, and ends with the release there; a second button pressed during
// the drag is ignored (its release ends the gesture, as a release does). A press the view manager
// does not track leaves no click in progress.
BOOST_AUTO_TEST_CASE(drags_follow_the_pointer_and_ignore_a_second_button, *utf::precondition(needsDisplay)) {
    Editor editor;
    RecordingViewMan& viewMan = editor.viewMan;
    editor.pointAt(130, 140);
    // One step at a time: moves waiting together are handled as the newest one.
    BOOST_TEST_REQUIRE(editor.input("mousedown 1", 1));
    BOOST_TEST_REQUIRE(editor.input("mousemove 150 160", 2));
    BOOST_TEST_REQUIRE(editor.input("mousemove 60 70", 2));
    BOOST_TEST_REQUIRE(editor.input("mouseup 1", 2));
    pumpFor({&editor.window}, 30);
    BOOST_TEST(viewMan.calls == (std::vector<std::string>{"down 30 40 m0", "drag 50 60", "idle",
                                                          "drag -40 -30", "idle", "up -40 -30", "idle"}),
               "calls: " << joined(viewMan.calls));

    editor.pointAt(130, 140);
    BOOST_TEST_REQUIRE(editor.input("mousedown 1 mousedown 3 sleep 0.05 mouseup 3 mouseup 1", 4));
    pumpFor({&editor.window}, 50);
    BOOST_TEST(viewMan.callsOf("down") == std::vector<std::string>{"down 30 40 m0"});
    BOOST_TEST(viewMan.callsOf("up").size() == 2u);

    viewMan.calls.clear();
    viewMan.trackPresses = false;
    BOOST_TEST_REQUIRE(editor.input("mousedown 1 mousedown 3 sleep 0.05 mouseup 3 mouseup 1", 4));
    pumpFor({&editor.window}, 50);
    BOOST_TEST(viewMan.callsOf("down") == (std::vector<std::string>{"down 30 40 m0", "down 30 40 m2"}));
}

// Keys reach the view manager as Windows virtual keys through its key table; a key the table does
// not know (answer 0) goes no further, nor does a key without a virtual key.
BOOST_AUTO_TEST_CASE(keys_go_through_the_key_table, *utf::precondition(needsDisplay)) {
    Editor editor;
    RecordingViewMan& viewMan = editor.viewMan;
    editor.pointAt(130, 140);
    BOOST_TEST_REQUIRE(editor.input("click 1", 3)); // the click gives the focus
    viewMan.calls.clear();
    PX_Test::LogCapture log;
    BOOST_TEST_REQUIRE(editor.input("key a Left Escape F1 F12 eacute 9", 5));
    pumpFor({&editor.window}, 50);
    // Through the view manager's key table: Left 28, F1 'g'; F12 and e-acute are not in it.
    BOOST_TEST(viewMan.calls ==
               (std::vector<std::string>{"key 65", "key 28", "key 27", "key 103", "key 57"}));
    BOOST_TEST(log.contains("WM_KEYDOWN 65"));
}

// A key carries the modifier keys held with it (1 shift, 4 control, 8 alt): keyboard entry steps
// and the undo keys need them. The modifier keys themselves are not in the key table.
BOOST_AUTO_TEST_CASE(keys_carry_their_modifiers, *utf::precondition(needsDisplay)) {
    Editor editor;
    RecordingViewMan& viewMan = editor.viewMan;
    editor.pointAt(130, 140);
    BOOST_TEST_REQUIRE(editor.input("click 1", 3));
    viewMan.calls.clear();
    BOOST_TEST_REQUIRE(editor.input("key ctrl+Left shift+a alt+u", 3));
    pumpFor({&editor.window}, 50);
    BOOST_TEST(viewMan.calls == (std::vector<std::string>{"key 28 m4", "key 65 m1", "key 85 m8"}));
}

// setSize and resizeWithFrames resize the child only, not the host's windows.
BOOST_AUTO_TEST_CASE(resizing_changes_the_child_only, *utf::precondition(needsDisplay)) {
    Editor editor;
    PX_Test::LogCapture log;
    Display* host = editor.host.display();
    auto sizeOf = [&](unsigned long w) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(host, w, &attributes);
        return std::make_pair(attributes.width, attributes.height);
    };
    editor.window.setSize(300, 200);
    XSync(editor.window.getDisplay(), False);
    BOOST_TEST((sizeOf(editor.window.getWindow()) == std::make_pair(300, 200)));
    editor.window.resizeWithFrames(320, 210);
    XSync(editor.window.getDisplay(), False);
    BOOST_TEST((sizeOf(editor.window.getWindow()) == std::make_pair(320, 210)));
    BOOST_TEST((sizeOf(editor.host.window()) == std::make_pair(400, 300)));
    BOOST_TEST(editor.window.getWidth() == 320);
    BOOST_TEST(editor.window.getHeight() == 210);
    BOOST_TEST(log.contains("WINDOW SET TO 320+0 210+0"));
    editor.window.setSize(0, 10); // refused, logged
    BOOST_TEST(editor.window.getWidth() == 320);
}

// Each editor counts while it lives; a parent the server does not know gives a closed window and
// a log line, and a host that destroys its window before closing the editor harms nothing.
BOOST_AUTO_TEST_CASE(editors_count_and_survive_bad_parents, *utf::precondition(needsDisplay)) {
    PX_Test::LogCapture log;
    RecordingViewMan viewMan;
    {
        Editor first;
        BOOST_TEST(PX_WindowsWindow::getUseCount() == 1);
        {
            Editor second;
            BOOST_TEST(PX_WindowsWindow::getUseCount() == 2);
            BOOST_TEST(second.window.getDisplay() != first.window.getDisplay());
        }
        BOOST_TEST(PX_WindowsWindow::getUseCount() == 1);
        first.host.destroy();
        pumpFor({&first.window}, 50);
        BOOST_TEST(!first.window.isOpen());
        first.window.setSize(10, 10);
        first.window.onTimer();
    }
    BOOST_TEST(PX_WindowsWindow::getUseCount() == 0);
    {
        PX_WindowsWindow orphan(100, 100, 0x3ffff00, &viewMan);
        BOOST_TEST(!orphan.isOpen());
        BOOST_TEST(orphan.processEvents() == 0);
    }
    BOOST_TEST(log.contains("PX_WindowsWindow: the server refused a window in parent 0x3FFFF00"), log.text());
    BOOST_TEST(PX_WindowsWindow::getUseCount() == 0);
}

BOOST_AUTO_TEST_SUITE_END()
