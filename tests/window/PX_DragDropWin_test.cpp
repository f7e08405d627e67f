#include "PX_VST/common/PX_DragDropFormats.h"
#include "PX_View/x11/PX_DragDropWin.h"
#include "tests/support/PX_TestSupport.h"
#include "tests/window/WindowTestKit.h"

#include <boost/test/unit_test.hpp>

#include <X11/Xatom.h>

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace WindowTest;
namespace utf = boost::unit_test;

namespace {

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Two editors side by side: A's window covers the screen from (0, 0), B's from (400, 0), each
// 200 x 150.
struct TwoEditors {
    RecordingViewMan viewManA, viewManB;
    HostWindow hostA{0, 0, 300, 200}, hostB{400, 0, 300, 200};
    PX_WindowsWindow a{200, 150, hostA.window(), &viewManA};
    PX_WindowsWindow b{200, 150, hostB.window(), &viewManB};

    TwoEditors() { pumpFor({&a, &b}, 100); }

    // Presses the primary button at A's point (50, 50), then drags the data out of A while the
    // script (xdotool and sleep commands, run in the background) moves and releases; answers
    // what startDrag answered.
    bool drag(int32_t type, const std::string& data, const std::string& script) {
        xdotool("mousemove 50 50");
        pumpFor({&a, &b}, 50);
        xdotool("mousedown 1");
        pumpUntil({&a}, [&] { return viewManA.has("down 50 50 m0"); });
        viewManA.calls.clear();
        viewManB.calls.clear();
        bool dropped = false;
        {
            Background input(script);
            dropped = a.getDragDrop()->startDrag(type, static_cast<int32_t>(data.size()), data.data());
        }
        pumpFor({&a, &b}, 100);
        return dropped;
    }
};

// A drag source of another program that speaks the protocol by hand, offering blocks by format.
struct ForeignSource {
    Display* display = XOpenDisplay(nullptr);
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    std::vector<std::pair<Atom, std::string>> blocks;
    long statusAccept = -1, finishedAccept = -1;
    Atom statusAction = None, finishedAction = None;

    ~ForeignSource() {
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    Atom atom(const char* name) { return XInternAtom(display, name, False); }
    void send(Window target, const char* type, long l1, long l2, long l3, long l4) {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = target;
        message.xclient.message_type = atom(type);
        message.xclient.format = 32;
        message.xclient.data.l[0] = static_cast<long>(window);
        message.xclient.data.l[1] = l1;
        message.xclient.data.l[2] = l2;
        message.xclient.data.l[3] = l3;
        message.xclient.data.l[4] = l4;
        XSendEvent(display, target, False, NoEventMask, &message);
        XFlush(display);
    }
    // Enters with the formats in a type list (more than three), owning the drag selection.
    void enter(Window target, long version) {
        std::vector<Atom> types{atom("text/plain"), atom("UTF8_STRING"), atom("text/x-moz-url")};
        for (const auto& block : blocks) types.push_back(block.first);
        XChangeProperty(display, window, atom("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(types.data()), static_cast<int>(types.size()));
        XSetSelectionOwner(display, atom("XdndSelection"), window, CurrentTime);
        send(target, "XdndEnter", (version << 24) | 1, 0, 0, 0);
    }
    void pump() {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == atom("XdndStatus")) {
                statusAccept = event.xclient.data.l[1] & 1;
                statusAction = static_cast<Atom>(event.xclient.data.l[4]);
            } else if (event.type == ClientMessage && event.xclient.message_type == atom("XdndFinished")) {
                finishedAccept = event.xclient.data.l[1] & 1;
                finishedAction = static_cast<Atom>(event.xclient.data.l[2]);
            } else if (event.type == SelectionRequest) {
                const XSelectionRequestEvent& request = event.xselectionrequest;
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = request.requestor;
                reply.xselection.selection = request.selection;
                reply.xselection.target = request.target;
                reply.xselection.time = request.time;
                for (const auto& [format, bytes] : blocks)
                    if (format == request.target) {
                        XChangeProperty(display, request.requestor, request.property, format, 8,
                                        PropModeReplace, reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(bytes.size()));
                        reply.xselection.property = request.property;
                    }
                XSendEvent(display, request.requestor, False, NoEventMask, &reply);
                XFlush(display);
            }
        }
    }
};

const std::string kToB =
    "sleep 0.3; xdotool mousemove 450 60; sleep 0.3; xdotool mousemove 460 70; sleep 0.3; ";

} // namespace

BOOST_AUTO_TEST_SUITE(PX_DragDropWin_suite)

// The effect of a drop for the keys held and the effects the source allows.
BOOST_AUTO_TEST_CASE(drop_effect_follows_the_keys) {
    using D = PX_DragDropWin;
    struct Case {
        int32_t keys, allowed, effect;
    };
    const int32_t both = D::kEffectCopy | D::kEffectMove;
    const Case cases[] = {{0, both, D::kEffectMove},
                          {D::kKeyControl, both, D::kEffectCopy},
                          {D::kKeyShift, both, D::kEffectMove},
                          {D::kKeyControl | D::kKeyShift, both, D::kEffectCopy},
                          {0, D::kEffectCopy, D::kEffectCopy},
                          {D::kKeyShift, D::kEffectCopy, D::kEffectCopy},
                          {D::kKeyControl, D::kEffectMove, D::kEffectMove},
                          {0, D::kEffectNone, D::kEffectNone}};
    for (const Case& c : cases)
        BOOST_TEST(D::dropEffect(c.keys, c.allowed) == c.effect,
                   "keys " << c.keys << " allowed " << c.allowed);
}

// File lists: a path becomes one percent-encoded file URI; the first local file URI of a list is
// its path, and anything else is no file.
BOOST_AUTO_TEST_CASE(file_lists_are_built_and_read) {
    BOOST_TEST(PX_DragDropWin::makeUriList("/run/user/0/navo-Marlo-a1/navo_midi.mid") ==
               "file:///run/user/0/navo-Marlo-a1/navo_midi.mid\r\n");
    BOOST_TEST(PX_DragDropWin::makeUriList("/tmp/a b%#\xc3\xa9.mid") ==
               "file:///tmp/a%20b%25%23%C3%A9.mid\r\n");
    const std::string longPath = "/tmp/" + std::string(700, 'x') + ".mid"; // beyond the old 512 characters
    std::string path;
    BOOST_TEST(PX_DragDropWin::firstFileOfUriList(PX_DragDropWin::makeUriList(longPath), path));
    BOOST_TEST(path == longPath);

    struct Case {
        const char* list;
        bool file;
        const char* path;
    };
    const Case cases[] = {{"file:///tmp/a%20b.MID\r\nfile:///tmp/c.mid\r\n", true, "/tmp/a b.MID"},
                          {"# comment\r\n\r\nfile://localhost/home/u/x.mid", true, "/home/u/x.mid"},
                          {"file:/tmp/x.mid\n", true, "/tmp/x.mid"},
                          {"file:///tmp/x.mid\r\n\0", true, "/tmp/x.mid"},
                          {"http://example.org/x.mid\r\nfile:///tmp/y.mid", false, ""},
                          {"file://elsewhere.example/tmp/x.mid", false, ""},
                          {"file:///tmp/bad%0", false, ""},
                          {"file:///tmp/nul%00.mid", false, ""},
                          {"file://", false, ""},
                          {"", false, ""},
                          {"# only a comment\r\n", false, ""}};
    for (const Case& c : cases) {
        path.clear();
        BOOST_TEST(PX_DragDropWin::firstFileOfUriList(c.list, path) == c.file, c.list);
        if (c.file) BOOST_TEST(path == c.path);
    }
}

// A dropped ".mid" file (any case) is read and dropped as MIDI; other files, files beyond the
// limit and what is no regular file are not read, and nothing waits on a pipe.
BOOST_AUTO_TEST_CASE(dropped_files_are_read_up_to_the_limit) {
    PX_Test::TempHome home;
    PX_Test::LogCapture log;
    RecordingViewMan viewMan;
    PX_DragDropWin dragDrop(&viewMan, nullptr);
    const std::string midi = home.writeFile("Song.MID", std::string("MThd\0\0\0\6", 8));
    dragDrop.handleDroppedFile(midi.c_str());
    BOOST_TEST(viewMan.calls == (std::vector<std::string>{"drop 0 0 m0 t2 n8", "up 0 0"}));
    BOOST_TEST(viewMan.drops.at(0) == std::string("MThd\0\0\0\6", 8));
    BOOST_TEST(log.contains("GOT FILE " + midi));
    BOOST_TEST(log.contains("handleDrop( 2 )"));

    viewMan.calls.clear();
    dragDrop.handleDroppedFile(home.writeFile("take.wav", "RIFF").c_str());
    const std::string large = home.path() + "/large.mid";
    BOOST_TEST_REQUIRE(
        ::truncate(home.writeFile("large.mid", "").c_str(), PX_DragDropWin::kMaxDroppedFileSize + 1) == 0);
    dragDrop.handleDroppedFile(large.c_str());
    const std::string pipe = home.path() + "/pipe.mid";
    BOOST_TEST_REQUIRE(::mkfifo(pipe.c_str(), 0600) == 0);
    dragDrop.handleDroppedFile(pipe.c_str());
    dragDrop.handleDroppedFile((home.path() + "/missing.mid").c_str());
    BOOST_TEST(viewMan.calls.empty());
    BOOST_TEST(log.contains("has 16777217 bytes, more than 16777216: not read"));
    BOOST_TEST(log.contains("can't read the dropped file " + pipe));

    // A file of exactly the limit is still read.
    viewMan.calls.clear();
    BOOST_TEST_REQUIRE(::truncate(large.c_str(), PX_DragDropWin::kMaxDroppedFileSize) == 0);
    dragDrop.handleDroppedFile(large.c_str());
    BOOST_TEST(viewMan.calls.at(0) == "drop 0 0 m0 t2 n16777216");
}

// The MIDI file goes into a private folder of the user, replaced on every write and never written
// through a link; a write that fails is logged and answers no path. Without a window, or for a
// type outside 0 to 3, no drag starts (logged, nothing thrown).
BOOST_AUTO_TEST_CASE(midi_file_is_written_privately) {
    PX_Test::LogCapture log;
    const std::string path = PX_DragDropWin::writeMidiFile("first", 5);
    BOOST_TEST_REQUIRE(!path.empty());
    const std::string folder = path.substr(0, path.rfind('/'));
    BOOST_TEST(path.substr(folder.size()) == "/navo_midi.mid");
    struct stat st {};
    BOOST_TEST_REQUIRE(::lstat(folder.c_str(), &st) == 0);
    BOOST_TEST((st.st_mode & 0777) == 0700u);
    BOOST_TEST(st.st_uid == ::getuid());
    BOOST_TEST(PX_DragDropWin::writeMidiFile("second!", 7) == path);
    BOOST_TEST(readWhole(path) == "second!");

    PX_Test::TempHome home;
    const std::string victim = home.writeFile("victim.txt", "keep");
    ::unlink(path.c_str());
    BOOST_TEST_REQUIRE(::symlink(victim.c_str(), path.c_str()) == 0);
    BOOST_TEST(PX_DragDropWin::writeMidiFile("third", 5) == path);
    BOOST_TEST(readWhole(victim) == "keep");
    BOOST_TEST(::lstat(path.c_str(), &st) == 0);
    BOOST_TEST(S_ISREG(st.st_mode));

    ::unlink(path.c_str());
    BOOST_TEST_REQUIRE(::mkdir(path.c_str(), 0700) == 0);
    BOOST_TEST(PX_DragDropWin::writeMidiFile("fourth", 6).empty());
    BOOST_TEST(log.contains("the drag goes on without the file"));
    ::rmdir(path.c_str());

    RecordingViewMan viewMan;
    PX_DragDropWin alone(&viewMan, nullptr);
    BOOST_TEST(!alone.startDrag(1, 5, "hello"));
    BOOST_TEST(!alone.startDrag(4, 5, "hello"));
    BOOST_TEST(!alone.startDrag(-1, 5, "hello"));
    BOOST_TEST(!alone.startDrag(1, 5, nullptr));
    BOOST_TEST(log.contains("PX_DragDropWin::startDrag: no drag of type 4 with 5 bytes"));
    BOOST_TEST(log.contains("PX_DragDropWin::startDrag: no window to drag from"));
}

// A drag from one editor to another delivers the preset and text formats with their blocks (the
// data and a terminating zero), at the drop point in the target window, followed by the end of the
// gesture there; the source's window ends its press when the button is released.
BOOST_AUTO_TEST_CASE(drags_between_editors_deliver_each_type, *utf::precondition(needsDisplay)) {
    TwoEditors editors;
    PX_Test::LogCapture log;
    for (const int32_t type : {PX_DragDropType_PresetFile, PX_DragDropType_Text}) {
        const std::string data = type == PX_DragDropType_Text ? "hello" : "#PX=Marlo\n#Vers=1\n";
        BOOST_TEST_REQUIRE(editors.drag(type, data, kToB + "xdotool mouseup 1"), "type " << type);
        const std::string t = " t" + std::to_string(type);
        RecordingViewMan& b = editors.viewManB;
        BOOST_TEST(b.has("over 50 60 m0" + t));
        BOOST_TEST(b.has("over 60 70 m0" + t));
        const std::string drop = "drop 60 70 m0" + t + " n" + std::to_string(data.size() + 1);
        BOOST_TEST(b.callsOf("drop") == std::vector<std::string>{drop});
        BOOST_TEST(b.callsOf("up") == std::vector<std::string>{"up 60 70"});
        BOOST_TEST(b.drops.back() == data + '\0');
        BOOST_TEST(editors.viewManA.callsOf("up") == std::vector<std::string>{"up 460 70"});
    }
    BOOST_TEST(log.contains("handleDragOver( 1 )"));
    BOOST_TEST(log.contains("handleDrop( 3 )"));
}

// A MIDI drag offers the MIDI block and a file list naming navo_midi.mid: the target takes the
// block, then reads the file. With control held the keys reach the target. When the file cannot
// be written the drag goes on with the block alone.
BOOST_AUTO_TEST_CASE(midi_drags_offer_a_file_list, *utf::precondition(needsDisplay)) {
    TwoEditors editors;
    PX_Test::LogCapture log;
    const std::string midi("MThd\0\0\0\6\0\0\0\1\0\x60", 14);
    BOOST_TEST_REQUIRE(
        editors.drag(PX_DragDropType_MidiFile, midi,
                     "sleep 0.3; xdotool mousemove 450 60; sleep 0.2; xdotool keydown ctrl; sleep 0.1; "
                     "xdotool mousemove 460 70; sleep 0.3; xdotool mouseup 1; xdotool keyup ctrl"));
    RecordingViewMan& b = editors.viewManB;
    BOOST_TEST(b.has("over 60 70 m4 t2"));
    BOOST_TEST(b.callsOf("drop") ==
               (std::vector<std::string>{"drop 60 70 m4 t2 n15", "drop 60 70 m4 t2 n14"}));
    BOOST_TEST(b.drops.at(0) == midi + '\0');
    BOOST_TEST(b.drops.at(1) == midi);
    const std::string path = PX_DragDropWin::writeMidiFile(midi.data(), static_cast<int32_t>(midi.size()));
    BOOST_TEST(log.contains("GOT FILE " + path));

    // The name taken by a folder: the write fails and only the block goes.
    ::unlink(path.c_str());
    BOOST_TEST_REQUIRE(::mkdir(path.c_str(), 0700) == 0);
    b.drops.clear();
    BOOST_TEST_REQUIRE(editors.drag(PX_DragDropType_MidiFile, midi, kToB + "xdotool mouseup 1"));
    BOOST_TEST(b.callsOf("drop") == std::vector<std::string>{"drop 60 70 m0 t2 n15"});
    BOOST_TEST(log.contains("the drag goes on without the file"));
    ::rmdir(path.c_str());
}

// Escape cancels a drag: the target hears that it left and gets no drop. Data of the unknown type
// 0 is not taken by an editor: it hears nothing and the drag drops nothing.
BOOST_AUTO_TEST_CASE(escape_cancels_and_unknown_data_is_refused, *utf::precondition(needsDisplay)) {
    TwoEditors editors;
    RecordingViewMan& b = editors.viewManB;
    BOOST_TEST(!editors.drag(PX_DragDropType_Text, "text",
                             "sleep 0.3; xdotool mousemove 450 60; sleep 0.3; xdotool key Escape; sleep 0.2; "
                             "xdotool mouseup 1"));
    BOOST_TEST(b.has("over 50 60 m0 t3"));
    BOOST_TEST(b.has("over -1 -1 m0 t-1"));
    BOOST_TEST(b.callsOf("drop").empty());
    BOOST_TEST(editors.viewManA.callsOf("up").size() == 1u); // the cancelled drag ended A's press

    BOOST_TEST(!editors.drag(PX_DragDropType_Unknown, "????", kToB + "xdotool mouseup 1"));
    // It hears the drag leave (as every target does), nothing else.
    BOOST_TEST(b.calls == std::vector<std::string>{"over -1 -1 m0 t-1"});
}

// A file manager's drag: formats in a type list (more than three), a file list whose first file
// is a ".mid" file; the action asked for (move) is answered by the key rule, control making it a
// copy; the dropped file's contents arrive as MIDI. A source of a protocol version below 3 is not
// answered at all.
BOOST_AUTO_TEST_CASE(drops_from_other_programs, *utf::precondition(needsDisplay)) {
    PX_Test::TempHome home;
    RecordingViewMan viewMan;
    HostWindow host{100, 100, 400, 300};
    PX_WindowsWindow window{200, 150, host.window(), &viewMan};
    pumpFor({&window}, 100);
    const std::string midi = home.writeFile("Take 1.mid", "MThd-take");
    ForeignSource source;
    source.blocks.emplace_back(source.atom("text/uri-list"), "# from a file manager\r\n" +
                                                                 PX_DragDropWin::makeUriList(midi) +
                                                                 "file:///tmp/other.mid\r\n");
    const Window target = window.getWindow();
    const long at = (150L << 16) | 160; // window point (50, 60)
    struct Case {
        const char* keys;
        const char* over;
        const char* action;
    };
    const Case cases[] = {{nullptr, "over 50 60 m0 t2", "XdndActionMove"},
                          {"ctrl", "over 50 60 m4 t2", "XdndActionCopy"}};
    for (const Case& c : cases) {
        viewMan.calls.clear();
        source.statusAccept = source.finishedAccept = -1;
        if (c.keys) xdotool(std::string("keydown ") + c.keys);
        source.enter(target, 5);
        source.send(target, "XdndPosition", 0, at, CurrentTime,
                    static_cast<long>(source.atom("XdndActionMove")));
        BOOST_TEST_REQUIRE(pumpUntil({&window}, [&] {
            source.pump();
            return source.statusAccept >= 0;
        }));
        BOOST_TEST(source.statusAccept == 1);
        BOOST_TEST(source.statusAction == source.atom(c.action));
        BOOST_TEST(viewMan.callsOf("over") == std::vector<std::string>{c.over});
        source.send(target, "XdndDrop", 0, CurrentTime, 0, 0);
        BOOST_TEST_REQUIRE(pumpUntil({&window}, [&] {
            source.pump();
            return source.finishedAccept >= 0;
        }));
        if (c.keys) xdotool(std::string("keyup ") + c.keys);
        BOOST_TEST(source.finishedAccept == 1);
        BOOST_TEST(source.finishedAction == source.atom(c.action));
        BOOST_TEST(viewMan.callsOf("drop") ==
                   std::vector<std::string>{std::string("drop 50 60 m") + (c.keys ? "4" : "0") + " t2 n9"});
        BOOST_TEST(viewMan.drops.back() == "MThd-take");
    }

    viewMan.calls.clear();
    source.statusAccept = -1;
    source.enter(target, 2);
    source.send(target, "XdndPosition", 0, at, CurrentTime, static_cast<long>(source.atom("XdndActionCopy")));
    pumpFor({&window}, 200);
    source.pump();
    BOOST_TEST(source.statusAccept == -1);
    BOOST_TEST(viewMan.calls.empty());
}

BOOST_AUTO_TEST_SUITE_END()
