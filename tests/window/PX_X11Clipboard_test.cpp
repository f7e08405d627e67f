// The editor's clipboard on the test's X server, between connections of their own as between
// programs: the text goes both ways as UTF-8, the owner answers TARGETS and the text forms, a
// lost selection is dropped, a copy the server refuses answers false, a transfer in pieces or an
// owner that does not answer gives no text, and the text reaches a clipboard manager at the end.
#include "PX_View/x11/PX_AGG_ViewMan.h"
#include "PX_View/x11/PX_X11Clipboard.h"
#include "tests/support/PX_TestSupport.h"
#include "tests/window/WindowTestKit.h"

#include <X11/Xatom.h>

#include <boost/test/unit_test.hpp>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

using namespace WindowTest;
namespace utf = boost::unit_test;

namespace {

// A program of its own: a connection and an unmapped window.
struct Program {
    Display* display = XOpenDisplay(nullptr);
    Window window =
        display ? XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0) : 0;
    ~Program() {
        if (display) XCloseDisplay(display);
    }
    Atom atom(const char* name) const { return XInternAtom(display, name, False); }
    // Answers each selection event with the handler until done holds or 2 s pass.
    template <typename Handler, typename Done>
    void serve(Handler handler, Done done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done() && std::chrono::steady_clock::now() < end) {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                handler(event);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};

// Runs the call on a thread of its own while the other program serves its selection events.
template <typename Call>
std::string whileServing(Program& server, PX_X11Clipboard* serving, Call call) {
    std::atomic<bool> done{false};
    std::string answer;
    std::thread reader([&] {
        answer = call();
        done = true;
    });
    server.serve([&](XEvent& event) { serving->handleEvent(event); }, [&] { return done.load(); });
    reader.join();
    return answer;
}

// What another program gets for a target of the clipboard: the property's type and bytes.
std::string requestTarget(Program& reader, Program& owner, PX_X11Clipboard& clipboard, const char* target,
                          Atom* type) {
    const Atom property = reader.atom("PX_TEST");
    XConvertSelection(reader.display, reader.atom("CLIPBOARD"), reader.atom(target), property, reader.window,
                      CurrentTime);
    XFlush(reader.display);
    bool answered = false;
    owner.serve([&](XEvent& event) { clipboard.handleEvent(event); },
                [&] {
                    XEvent event;
                    answered = answered ||
                               XCheckTypedWindowEvent(reader.display, reader.window, SelectionNotify, &event);
                    return answered;
                });
    if (!answered) return "no answer";
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(reader.display, reader.window, property, 0, 1024, True, AnyPropertyType, type, &format,
                       &items, &after, &data);
    std::string bytes(
        reinterpret_cast<const char*>(data ? data : reinterpret_cast<unsigned char*>(const_cast<char*>(""))),
        format == 32 ? items * sizeof(long) : items);
    if (data) XFree(data);
    return bytes;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_X11Clipboard_suite)

// A copy owns the selection; another program reads it as UTF-8 (TEXT too), sees the targets, and
// takes the clipboard back with a copy of its own, which this one then reads.
BOOST_AUTO_TEST_CASE(text_goes_both_ways_between_programs, *utf::precondition(needsDisplay)) {
    Program editor, other;
    PX_X11Clipboard ours(editor.display, editor.window);
    PX_X11Clipboard theirs(other.display, other.window);
    BOOST_TEST(ours.paste() == "");

    const std::string text = "Gr\xC3\xBC\xC3\x9F"
                             "e\nTape";
    BOOST_TEST_REQUIRE(ours.copy(text.c_str()));
    BOOST_TEST(ours.ownsSelection());
    BOOST_TEST(ours.paste() == text);
    BOOST_TEST(whileServing(editor, &ours, [&] { return theirs.paste(); }) == text);

    Atom type = None;
    BOOST_TEST(requestTarget(other, editor, ours, "TEXT", &type) == text);
    BOOST_TEST(type == other.atom("UTF8_STRING"));
    const std::string targets = requestTarget(other, editor, ours, "TARGETS", &type);
    BOOST_TEST(type == XA_ATOM);
    BOOST_TEST_REQUIRE(targets.size() == 4 * sizeof(long));
    const long* atoms = reinterpret_cast<const long*>(targets.data());
    BOOST_TEST(static_cast<Atom>(atoms[1]) == other.atom("UTF8_STRING"));
    BOOST_TEST(static_cast<Atom>(atoms[2]) == XA_STRING);
    BOOST_TEST(requestTarget(other, editor, ours, "image/png", &type) == ""); // refused: no property
    BOOST_TEST(type == None);

    BOOST_TEST_REQUIRE(theirs.copy("from the other side"));
    editor.serve([&](XEvent& event) { ours.handleEvent(event); }, [&] { return !ours.ownsSelection(); });
    BOOST_TEST(!ours.ownsSelection());
    BOOST_TEST(whileServing(other, &theirs, [&] { return ours.paste(); }) == "from the other side");
}

// Failures give false or no text with a log line: a copy with a time older than the selection's
// owner, a text beyond the cap, an owner that never answers, and an answer in pieces (INCR).
BOOST_AUTO_TEST_CASE(failures_give_no_text, *utf::precondition(needsDisplay)) {
    Program editor, other;
    PX_X11Clipboard ours(editor.display, editor.window);
    PX_X11Clipboard theirs(other.display, other.window);
    PX_Test::LogCapture log;
    BOOST_TEST_REQUIRE(theirs.copy("taken"));
    ours.setUserTime(1); // long before the other program took it
    BOOST_TEST(!ours.copy("late"));
    BOOST_TEST(log.contains("the clipboard could not be taken"));
    ours.setUserTime(CurrentTime);
    BOOST_TEST(!ours.copy(std::string(PX_X11Clipboard::kMaxBytes + 1, 'x').c_str()));
    BOOST_TEST(!ours.ownsSelection());

    // Nobody serves the other program's events: no answer within the wait.
    const auto start = std::chrono::steady_clock::now();
    BOOST_TEST(ours.paste() == "");
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    BOOST_TEST(waited.count() < 2000);
    BOOST_TEST(log.contains("did not answer in time"));

    // An owner that answers with INCR.
    Program incrOwner;
    XSetSelectionOwner(incrOwner.display, incrOwner.atom("CLIPBOARD"), incrOwner.window, CurrentTime);
    XSync(incrOwner.display, False);
    std::atomic<bool> done{false};
    std::string answer;
    std::thread reader([&] {
        answer = ours.paste();
        done = true;
    });
    incrOwner.serve(
        [&](XEvent& event) {
            if (event.type != SelectionRequest) return;
            const XSelectionRequestEvent& request = event.xselectionrequest;
            const long size = 1000000;
            XChangeProperty(incrOwner.display, request.requestor, request.property, incrOwner.atom("INCR"),
                            32, PropModeReplace, reinterpret_cast<const unsigned char*>(&size), 1);
            XEvent reply{};
            reply.xselection = {SelectionNotify,
                                0,
                                True,
                                incrOwner.display,
                                request.requestor,
                                request.selection,
                                request.target,
                                request.property,
                                request.time};
            XSendEvent(incrOwner.display, request.requestor, False, NoEventMask, &reply);
        },
        [&] { return done.load(); });
    reader.join();
    BOOST_TEST(answer == "");
    BOOST_TEST(log.contains("comes in pieces (INCR): not taken"));
}

// At the end the text goes to the clipboard manager: it asks for the targets and the text while
// the clipboard waits for its answer.
BOOST_AUTO_TEST_CASE(text_goes_to_the_clipboard_manager_at_the_end, *utf::precondition(needsDisplay)) {
    Program editor, manager;
    XSetSelectionOwner(manager.display, manager.atom("CLIPBOARD_MANAGER"), manager.window, CurrentTime);
    XSync(manager.display, False);
    auto ours = std::make_unique<PX_X11Clipboard>(editor.display, editor.window);
    BOOST_TEST_REQUIRE(ours->copy("kept after the editor"));

    std::atomic<bool> done{false};
    std::thread closing([&] {
        ours.reset();
        done = true;
    });
    std::string saved;
    manager.serve(
        [&](XEvent& event) {
            if (event.type == SelectionRequest &&
                event.xselectionrequest.target == manager.atom("SAVE_TARGETS")) {
                const XSelectionRequestEvent request = event.xselectionrequest;
                // Fetch the text from the owner, then tell it the text is saved.
                XConvertSelection(manager.display, manager.atom("CLIPBOARD"), manager.atom("UTF8_STRING"),
                                  manager.atom("PX_SAVED"), manager.window, CurrentTime);
                XEvent notify;
                XIfEvent(
                    manager.display, &notify,
                    [](Display*, XEvent* e, XPointer) -> Bool { return e->type == SelectionNotify; },
                    nullptr);
                Atom type = None;
                int format = 0;
                unsigned long items = 0, after = 0;
                unsigned char* data = nullptr;
                XGetWindowProperty(manager.display, manager.window, manager.atom("PX_SAVED"), 0, 1024, True,
                                   AnyPropertyType, &type, &format, &items, &after, &data);
                if (data) {
                    saved.assign(reinterpret_cast<const char*>(data), items);
                    XFree(data);
                }
                XEvent reply{};
                reply.xselection = {SelectionNotify,
                                    0,
                                    True,
                                    manager.display,
                                    request.requestor,
                                    request.selection,
                                    request.target,
                                    request.property,
                                    request.time};
                XSendEvent(manager.display, request.requestor, False, NoEventMask, &reply);
                XFlush(manager.display);
            }
        },
        [&] { return done.load(); });
    closing.join();
    BOOST_TEST(saved == "kept after the editor");
}

// The view manager of an editor window copies through the window's clipboard; without a window
// it has none and answers false.
BOOST_AUTO_TEST_CASE(view_manager_copies_through_its_window, *utf::precondition(needsDisplay)) {
    PX_AGG_ViewMan viewMan(nullptr, 0, nullptr, nullptr);
    BOOST_TEST(!viewMan.copyToClipboard("nothing"));
    BOOST_TEST(viewMan.getClipboardText() == "");
    HostWindow host(0, 0, 300, 200);
    {
        PX_WindowsWindow window(200, 150, host.window(), &viewMan);
        BOOST_TEST_REQUIRE(viewMan.getClipboard() == window.getClipboard());
        BOOST_TEST(viewMan.copyToClipboard("Cutoff 1.2 kHz"));
        BOOST_TEST(viewMan.getClipboardText() == "Cutoff 1.2 kHz");
    }
    BOOST_TEST(viewMan.getClipboard() == nullptr);
}

BOOST_AUTO_TEST_SUITE_END()
