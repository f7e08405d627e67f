// The VST 3 editor view over a processor linked into the test: reference counting between host
// and processor, sizes, keys, edits reported to the host, presets, and the editor opened in an X11
// host window, driven by the host's run loop, resized, closed and opened again, two at once.
#include "tests/editor/EditorKit.h"
#include "tests/host/ProcessorKit.h"

#include "PX_VST3/PX_VST3_Processor.h"
#include "PX_VST3/editor/PX_VST3_ViewInterface.h"
#include "PX_View/core/PX_View_Pane.h"
#include "PX_View/x11/PX_AGG_ViewMan.h"
#include "PX_View/x11/PX_WindowsWindow.h"
#include "PX_View/x11/PX_X11Menu.h"
#include "PlexarFrame/core/PX_AudioMan.h"

#include <X11/keysym.h>

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace PX_VST3;
using EditorTest::needsDisplay;

namespace {

// The view with the bridge's text writer in reach; it writes down every value the core hands to
// its controls (parameter, value, thread).
class ProbeView : public PX_VST3_ViewInterface {
public:
    using PX_View_Interface::findCoreParameter;
    using PX_View_Interface::writeTextParameter;
    using PX_VST3_ViewInterface::PX_VST3_ViewInterface;
    static PX_VST3_EditorBridge* make(PX_VST3_Processor* processor) { return new ProbeView(processor); }
    struct Shown {
        int32_t index;
        float value;
        std::thread::id thread;
    };
    void extern_setParameter(int32_t index, const float* value, bool published) override {
        if (value && !published) shown.push_back({index, *value, std::this_thread::get_id()});
        PX_VST3_ViewInterface::extern_setParameter(index, value, published);
    }
    std::vector<Shown> shownOf(int32_t index) const {
        std::vector<Shown> found;
        for (const Shown& s : shown)
            if (s.index == index) found.push_back(s);
        return found;
    }
    std::vector<Shown> shown; // written on the audio thread it would race: the test checks it never is
};

struct ViewFixture : PX_Test::InitializedProcessor {
    ViewFixture() {
        PX_VST3_Processor::setEditorFactory(&ProbeView::make);
        processor->setComponentHandler(&edits);
    }
    ~ViewFixture() {
        processor->setComponentHandler(nullptr); // the recorder goes before the processor
        PX_VST3_Processor::setEditorFactory(nullptr);
    }

    ProbeView* createView() { return static_cast<ProbeView*>(processor->createView("editor")); }
    // A view attached in the host window, its editor window open and three ticks run.
    ProbeView* openInHost(EditorTest::HostWindow& host) {
        BOOST_REQUIRE(host.display());
        ProbeView* view = createView();
        BOOST_REQUIRE(view);
        view->setFrame(&frame);
        BOOST_REQUIRE_EQUAL(view->attached(host.parent(), kPlatformTypeX11EmbedWindowID), kResultOk);
        BOOST_REQUIRE(view->getWindow() && view->getWindow()->isOpen());
        frame.runLoop.tick(3);
        return view;
    }
    // An internal parameter with or without the published flag, not complex.
    int32_t findParameter(bool automatable) {
        PX_AudioMan* core = processor->getCore();
        for (int32_t i = 0; i < core->getNumInternalParameters(); ++i) {
            const ::ParameterInfo* info = core->getParameterInfo(i, false);
            if (!info || info->getKind() == k_complex || info->getKind() == k_meter) continue;
            const bool published = (info->flags & PX_ParamFlag::Published) && info->publishedIndex >= 0;
            if (published == automatable && info->maxValue > info->minValue) return i;
        }
        return -1;
    }

    EditorTest::EditRecorder edits;
    EditorTest::TestFrame frame;
};

std::string sizeText(IPlugView* view) {
    ViewRect r{};
    view->getSize(&r);
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom);
}

// A frame that resizes as the SDK's editor host does: a request equal to what getSize answers
// changes nothing; otherwise its window takes the size and the view gets onSize.
class ComparingFrame : public PX_Test::HostObject<IPlugFrame> {
public:
    tresult resizeView(IPlugView* view, ViewRect* request) override {
        ViewRect now{};
        view->getSize(&now);
        answered.push_back(now);
        if (now.right - now.left == request->right - request->left &&
            now.bottom - now.top == request->bottom - request->top)
            return kResultTrue;
        resized.push_back(*request);
        return view->onSize(request);
    }
    std::vector<ViewRect> answered; // what getSize said as each request came
    std::vector<ViewRect> resized;  // the requests the host carried out
};

// The _XEMBED_INFO words of a window (version, flags); empty without the property.
std::vector<long> xembedInfo(Display* display, unsigned long window) {
    const Atom atom = XInternAtom(display, "_XEMBED_INFO", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> words;
    if (XGetWindowProperty(display, window, atom, 0, 2, False, AnyPropertyType, &type, &format, &items,
                           &after, &data) == Success &&
        data && format == 32)
        words.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + items);
    if (data) XFree(data);
    return words;
}

void sendXembed(Display* display, unsigned long window, long message, long data1) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "_XEMBED", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = message;
    e.xclient.data.l[3] = data1;
    XSendEvent(display, window, False, NoEventMask, &e);
    XSync(display, False);
}

} // namespace

BOOST_AUTO_TEST_SUITE(vst3_view)

BOOST_FIXTURE_TEST_CASE(the_size_before_attaching_is_the_size_after_and_the_frame_is_asked_first, ViewFixture,
                        *boost::unit_test::precondition(needsDisplay)) {
    EditorTest::HostWindow host(1100, 900);
    BOOST_REQUIRE(host.display());
    const struct {
        const char* name;
        bool askedFirst; // the host asks getSize before attached
    } cases[] = {{"size asked first", true}, {"attached at once", false}};
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT(c.name) {
            ComparingFrame sdkFrame;
            ProbeView* view = createView();
            BOOST_REQUIRE(view);
            view->setFrame(&sdkFrame);
            // The host makes its window the size it was told.
            const std::string before = c.askedFirst ? sizeText(view) : "";
            BOOST_REQUIRE_EQUAL(view->attached(host.parent(), kPlatformTypeX11EmbedWindowID), kResultOk);
            PX_WindowsWindow* window = view->getWindow();
            BOOST_REQUIRE(window);
            const std::string editor =
                "0 0 " + std::to_string(window->getWidth()) + " " + std::to_string(window->getHeight());
            BOOST_CHECK_EQUAL(sizeText(view), editor);
            if (c.askedFirst) {
                BOOST_CHECK_EQUAL(before, editor); // the answer before attached was the editor's
                BOOST_CHECK(sdkFrame.resized.empty());
            } else {
                // The frame was asked while getSize still answered the old size, so the host saw a
                // change and carried it out.
                BOOST_REQUIRE_EQUAL(sdkFrame.answered.size(), 1u);
                BOOST_CHECK_EQUAL(sdkFrame.answered[0].right, 920);
                BOOST_REQUIRE_EQUAL(sdkFrame.resized.size(), 1u);
                BOOST_CHECK_EQUAL(sdkFrame.resized[0].right, window->getWidth());
                BOOST_CHECK_EQUAL(sdkFrame.resized[0].bottom, window->getHeight());
            }
            // The editor asks for another size: the same order.
            sdkFrame.answered.clear();
            sdkFrame.resized.clear();
            const int32_t previous = window->getWidth();
            view->resizeEditor(640, 480);
            BOOST_REQUIRE_EQUAL(sdkFrame.resized.size(), 1u);
            BOOST_CHECK_EQUAL(sdkFrame.answered[0].right, previous);
            BOOST_CHECK_EQUAL(sizeText(view), "0 0 640 480");
            BOOST_CHECK_EQUAL(window->getWidth(), 640);
            view->removed();
            view->setFrame(nullptr);
            BOOST_CHECK_EQUAL(view->release(), 0u);
        }
    }
}

BOOST_FIXTURE_TEST_CASE(the_editor_window_speaks_xembed, ViewFixture,
                        *boost::unit_test::precondition(needsDisplay)) {
    EditorTest::HostWindow host(1100, 900);
    BOOST_REQUIRE(host.display());
    ProbeView* view = createView();
    view->setFrame(&frame);
    BOOST_REQUIRE_EQUAL(view->attached(host.parent(), kPlatformTypeX11EmbedWindowID), kResultOk);
    PX_WindowsWindow* window = view->getWindow();
    BOOST_REQUIRE(window);
    // Version 0, mapped: what an XEMBED host reads before it embeds the window.
    BOOST_CHECK(xembedInfo(host.display(), window->getWindow()) == (std::vector<long>{0, 1}));
    BOOST_CHECK_EQUAL(window->getEmbedder(), 0u);
    sendXembed(host.display(), window->getWindow(), PX_WindowsWindow::kXembedEmbeddedNotify,
               static_cast<long>(host.window()));
    sendXembed(host.display(), window->getWindow(), PX_WindowsWindow::kXembedWindowActivate, 0);
    sendXembed(host.display(), window->getWindow(), PX_WindowsWindow::kXembedFocusIn, 0);
    frame.runLoop.tick(2);
    BOOST_CHECK_EQUAL(window->getEmbedder(), host.window());
    BOOST_CHECK(window->isEmbedderActive());
    BOOST_CHECK(window->hasEmbeddedFocus());
    sendXembed(host.display(), window->getWindow(), PX_WindowsWindow::kXembedFocusOut, 0);
    sendXembed(host.display(), window->getWindow(), PX_WindowsWindow::kXembedWindowDeactivate, 0);
    sendXembed(host.display(), window->getWindow(), 99, 0); // unknown: ignored
    frame.runLoop.tick(2);
    BOOST_CHECK(!window->isEmbedderActive());
    BOOST_CHECK(!window->hasEmbeddedFocus());
    view->removed();
    view->setFrame(nullptr);
    view->release();
}

BOOST_AUTO_TEST_CASE(keys_of_the_host_become_the_frameworks_keys) {
    const struct {
        int16_t code;
        int32_t key;
    } cases[] = {{6, 0x1B}, {7, ' '},   {11, 0x1C}, {12, 0x1E}, {13, 0x1D}, {14, 0x1F}, {40, 'g'},
                 {41, 'c'}, {42, 's'},  {43, 'i'},  {44, 'h'},  {45, 0},    {0, 0},     {1, 0},
                 {22, 0},   {128, '0'}, {137, '9'}, {145, 'A'}, {170, 'Z'}, {-1, 0}};
    for (const auto& c : cases)
        BOOST_TEST(PX_VST3_ViewInterface::keyFromVirtualKey(c.code) == c.key, "key code " << c.code);
    const struct {
        int16_t host;
        int32_t bits;
    } modifiers[] = {{0, 0}, {1, 1}, {2, 8}, {4, 4}, {8, 4}, {12, 4}, {15, 13}};
    for (const auto& m : modifiers)
        BOOST_TEST(PX_VST3_ViewInterface::modifiersFromHost(m.host) == m.bits, "modifiers " << m.host);
}

BOOST_FIXTURE_TEST_CASE(the_host_holds_a_reference_for_every_view_handed_out, ViewFixture) {
    BOOST_CHECK(processor->createView("other") == nullptr);
    BOOST_CHECK(processor->createView(nullptr) == nullptr);
    ProbeView* view = createView();
    BOOST_REQUIRE(view);
    BOOST_CHECK(processor->createView("Editor") == view); // a second reference
    BOOST_CHECK(processor->getEditorBridge() == view);
    BOOST_CHECK_EQUAL(view->release(), 1u);
    BOOST_CHECK(processor->getEditorBridge() == view);
    BOOST_CHECK_EQUAL(view->release(), 0u); // gone, and the processor forgot it
    BOOST_CHECK(processor->getEditorBridge() == nullptr);
    ProbeView* again = createView();
    BOOST_REQUIRE(again);
    void* asked = nullptr;
    BOOST_CHECK_EQUAL(again->queryInterface(reinterpret_cast<const char*>(IPlugView::iid.bytes), &asked),
                      kResultOk);
    BOOST_CHECK(asked == static_cast<IPlugView*>(again));
    BOOST_CHECK_EQUAL(again->queryInterface(reinterpret_cast<const char*>(IRunLoop::iid.bytes), &asked),
                      kNoInterface);
    BOOST_CHECK(asked == nullptr);
    again->release();
    BOOST_CHECK_EQUAL(again->release(), 0u);
    BOOST_CHECK(log.contains("PX_VST3_ViewInterface::release() at count=2"));
}

BOOST_FIXTURE_TEST_CASE(a_view_held_by_the_host_outlives_its_processor, ViewFixture) {
    ProbeView* view = createView();
    BOOST_REQUIRE(view);
    processor->terminate();
    processor->release();
    processor = new PX_VST3_Processor_nvMR; // for the fixture's own clean-up
    BOOST_CHECK(view->getProcessor() == nullptr);
    BOOST_CHECK(view->getAudioMan() == nullptr);
    BOOST_CHECK_EQUAL(view->attached(reinterpret_cast<void*>(uintptr_t{1}), kPlatformTypeX11EmbedWindowID),
                      kResultFalse);
    BOOST_CHECK_EQUAL(sizeText(view), "0 0 920 680");
    BOOST_CHECK_EQUAL(view->release(), 0u); // no processor to tell: nothing touched
}

BOOST_FIXTURE_TEST_CASE(sizes_and_platform_types, ViewFixture) {
    ProbeView* view = createView();
    BOOST_REQUIRE(view);
    // Before attached the view answers the size its editor will have (built for the question; the
    // message pane without a skin).
    BOOST_CHECK_EQUAL(sizeText(view), "0 0 600 400");
    BOOST_CHECK(view->getEditor() != nullptr);
    ViewRect initial{0, 0, 920, 680};
    view->onSize(&initial);
    BOOST_CHECK_EQUAL(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultTrue);
    for (const char* other : {"HWND", "NSView", "", "X11EmbedWindowIDx"})
        BOOST_CHECK_EQUAL(view->isPlatformTypeSupported(other), kResultFalse);
    BOOST_CHECK_EQUAL(view->isPlatformTypeSupported(nullptr), kResultFalse);
    ViewRect moved{10, 20, 930, 700};
    BOOST_CHECK_EQUAL(view->onSize(&moved), kResultOk);
    BOOST_CHECK_EQUAL(sizeText(view), "10 20 930 700");
    BOOST_CHECK(log.contains("onSize. 10 930 20 700"));
    ViewRect inverted{100, 100, 50, 50};
    BOOST_CHECK_EQUAL(view->onSize(&inverted), kInvalidArgument);
    BOOST_CHECK_EQUAL(view->onSize(nullptr), kInvalidArgument);
    BOOST_CHECK_EQUAL(view->getSize(nullptr), kInvalidArgument);
    BOOST_CHECK_EQUAL(sizeText(view), "10 20 930 700");
    BOOST_CHECK_EQUAL(view->canResize(), kResultFalse);
    BOOST_CHECK_EQUAL(view->checkSizeConstraint(&moved), kResultOk);
    // Without a window the keys reach nothing, and nothing is attached without a parent.
    BOOST_CHECK_EQUAL(view->onKeyDown(0, 42, 0), kResultFalse);
    BOOST_CHECK_EQUAL(view->attached(nullptr, kPlatformTypeX11EmbedWindowID), kResultFalse);
    BOOST_CHECK_EQUAL(view->attached(reinterpret_cast<void*>(uintptr_t{1}), "HWND"), kResultFalse);
    BOOST_CHECK_EQUAL(view->removed(), kResultOk);
    view->release();
}

BOOST_FIXTURE_TEST_CASE(the_editor_opens_in_the_host_window_and_the_run_loop_drives_it, ViewFixture,
                        *boost::unit_test::precondition(needsDisplay)) {
    EditorTest::HostWindow host(1100, 900);
    BOOST_REQUIRE(host.display());
    for (int round = 0; round < 2; ++round) { // closed and opened again
        ProbeView* view = createView();
        BOOST_REQUIRE(view);
        BOOST_CHECK_EQUAL(view->setFrame(&frame), kResultOk);
        frame.resizes.clear();
        BOOST_REQUIRE_EQUAL(view->attached(host.parent(), kPlatformTypeX11EmbedWindowID), kResultOk);
        PX_WindowsWindow* window = view->getWindow();
        BOOST_REQUIRE(window && window->isOpen());
        BOOST_CHECK(view->getEditor() != nullptr);
        // One child window in the host's, the run loop has the 25 ms timer and the connection.
        BOOST_CHECK(host.children() == std::vector<unsigned long>{window->getWindow()});
        BOOST_REQUIRE_EQUAL(frame.runLoop.timers.size(), 1u);
        BOOST_CHECK_EQUAL(frame.runLoop.timers[0].milliseconds, 25u);
        BOOST_REQUIRE_EQUAL(frame.runLoop.handlers.size(), 1u);
        BOOST_CHECK_EQUAL(frame.runLoop.handlers[0].fd, window->getConnectionNumber());
        // The frame was asked for the editor's size, and the view answers it.
        BOOST_REQUIRE_EQUAL(frame.resizes.size(), 1u);
        const ViewRect size = frame.resizes[0];
        BOOST_CHECK_EQUAL(sizeText(view),
                          "0 0 " + std::to_string(size.right) + " " + std::to_string(size.bottom));
        BOOST_CHECK(view->getWindowHandle() ==
                    reinterpret_cast<void*>(static_cast<uintptr_t>(window->getWindow())));
        frame.runLoop.tick(3);
        if (round == 0) { // what the host shows: the editor (the message pane without a skin)
            const std::string picture = host.screenshot("vst3-editor");
            BOOST_CHECK(!picture.empty());
            BOOST_TEST_MESSAGE("the VST 3 editor in its host window: " << picture);
        }

        // Keys from the host and from the window, a click in the window.
        log.clear();
        view->onKeyDown(0, 42, 0); // F3
        BOOST_CHECK(log.contains("PX_ViewMan::handleKeyEvent"));
        log.clear();
        host.key(window->getWindow(), XK_Escape);
        host.click(window->getWindow(), 30, 40);
        frame.runLoop.tick(2);
        BOOST_CHECK(log.contains("WM_KEYDOWN 27"));
        // The message pane takes no click: the release arrives untracked, so both reached it.
        BOOST_CHECK(log.contains("MouseUp Without Tracking"));

        // The host resizes: the window follows.
        ViewRect bigger{0, 0, 700, 500};
        BOOST_CHECK_EQUAL(view->onSize(&bigger), kResultOk);
        int w = 0, h = 0;
        host.sizeOf(window->getWindow(), w, h);
        BOOST_CHECK_EQUAL(w, 700);
        BOOST_CHECK_EQUAL(h, 500);
        // The editor asks for a size: through the frame.
        frame.resizes.clear();
        view->resizeEditor(640, 480);
        BOOST_REQUIRE_EQUAL(frame.resizes.size(), 1u);
        BOOST_CHECK_EQUAL(frame.resizes[0].right, 640);
        BOOST_CHECK_EQUAL(frame.resizes[0].bottom, 480);
        host.sizeOf(window->getWindow(), w, h);
        BOOST_CHECK_EQUAL(w, 640);
        BOOST_CHECK_EQUAL(h, 480);

        BOOST_CHECK_EQUAL(view->removed(), kResultOk);
        BOOST_CHECK(view->getWindow() == nullptr && view->getEditor() == nullptr);
        BOOST_CHECK(frame.runLoop.timers.empty() && frame.runLoop.handlers.empty());
        BOOST_CHECK_EQUAL(frame.runLoop.referenceCount(), 1u); // the view let go of the run loop
        BOOST_CHECK(host.children().empty());
        BOOST_CHECK_EQUAL(view->removed(), kResultOk); // twice is harmless
        view->setFrame(nullptr);
        BOOST_CHECK_EQUAL(view->release(), 0u);
        BOOST_CHECK_EQUAL(frame.referenceCount(), 1u);
    }
}

BOOST_FIXTURE_TEST_CASE(a_frame_without_a_run_loop_still_gets_an_editor, ViewFixture,
                        *boost::unit_test::precondition(needsDisplay)) {
    EditorTest::HostWindow host(1100, 900);
    BOOST_REQUIRE(host.display());
    frame.withRunLoop = false;
    ProbeView* view = createView();
    view->setFrame(&frame);
    BOOST_CHECK_EQUAL(view->attached(host.parent(), kPlatformTypeX11EmbedWindowID), kResultOk);
    BOOST_CHECK(!view->isRunLoopRegistered());
    BOOST_CHECK(log.contains("the host's frame has no run loop"));
    view->onTimer(); // a host that drives it some other way
    // The processor goes while the editor is open: the editor closes first.
    processor->terminate();
    processor->release();
    processor = new PX_VST3_Processor_nvMR;
    BOOST_CHECK(view->getWindow() == nullptr);
    BOOST_CHECK(host.children().empty());
    view->setFrame(nullptr);
    BOOST_CHECK_EQUAL(view->release(), 0u);
}

BOOST_FIXTURE_TEST_CASE(two_editors_at_once, ViewFixture, *boost::unit_test::precondition(needsDisplay)) {
    PX_Test::InitializedProcessor second;
    EditorTest::TestFrame secondFrame;
    EditorTest::HostWindow hostA(1100, 900), hostB(1100, 900);
    BOOST_REQUIRE(hostA.display() && hostB.display());
    ProbeView* a = createView();
    ProbeView* b = static_cast<ProbeView*>(second.processor->createView("editor"));
    BOOST_REQUIRE(a && b && a != b);
    a->setFrame(&frame);
    b->setFrame(&secondFrame);
    BOOST_REQUIRE_EQUAL(a->attached(hostA.parent(), kPlatformTypeX11EmbedWindowID), kResultOk);
    BOOST_REQUIRE_EQUAL(b->attached(hostB.parent(), kPlatformTypeX11EmbedWindowID), kResultOk);
    BOOST_CHECK_EQUAL(PX_WindowsWindow::getUseCount(), 2);
    for (int i = 0; i < 3; ++i) {
        frame.runLoop.tick();
        secondFrame.runLoop.tick();
    }
    hostA.click(a->getWindow()->getWindow(), 5, 5);
    hostB.key(b->getWindow()->getWindow(), XK_Left);
    frame.runLoop.tick();
    secondFrame.runLoop.tick();
    BOOST_CHECK_EQUAL(a->removed(), kResultOk);
    BOOST_CHECK_EQUAL(PX_WindowsWindow::getUseCount(), 1);
    secondFrame.runLoop.tick(2); // the other one lives on
    BOOST_CHECK(b->getWindow() && b->getWindow()->isOpen());
    BOOST_CHECK_EQUAL(b->removed(), kResultOk);
    a->setFrame(nullptr);
    b->setFrame(nullptr);
    a->release();
    b->release();
}

BOOST_FIXTURE_TEST_CASE(edits_go_to_the_host_with_their_gesture, ViewFixture,
                        *boost::unit_test::precondition(needsDisplay)) {
    EditorTest::HostWindow host(1100, 900);
    ProbeView* view = createView();
    view->setFrame(&frame);
    BOOST_REQUIRE_EQUAL(view->attached(host.parent(), kPlatformTypeX11EmbedWindowID), kResultOk);
    const int32_t automatable = findParameter(true);
    const int32_t other = findParameter(false);
    BOOST_REQUIRE(automatable >= 0);
    const ::ParameterInfo* info = processor->getCore()->getParameterInfo(automatable, false);
    const std::string published = std::to_string(info->publishedIndex);
    const float values[] = {info->minValue, info->maxValue};
    view->touchParameter(automatable, true);
    for (float v : values) view->view_setParameter(automatable, &v);
    view->touchParameter(automatable, false);
    BOOST_REQUIRE_EQUAL(edits.edits.size(), 4u);
    BOOST_CHECK_EQUAL(edits.edits[0], "begin " + published);
    BOOST_CHECK_EQUAL(edits.edits[1], "perform " + published + " 0");
    BOOST_CHECK_EQUAL(edits.edits[2], "perform " + published + " 1");
    BOOST_CHECK_EQUAL(edits.edits[3], "end " + published);
    BOOST_CHECK_EQUAL(processor->getCore()->getParameterValue(automatable, false), info->maxValue);
    if (other >= 0) { // no host call at all for a parameter the host does not see
        edits.edits.clear();
        const ::ParameterInfo* hidden = processor->getCore()->getParameterInfo(other, false);
        const float v = hidden->maxValue;
        view->touchParameter(other, true);
        view->view_setParameter(other, &v);
        view->touchParameter(other, false);
        BOOST_CHECK(edits.edits.empty());
    }
    view->view_setParameter(-1, values); // nothing for a number outside the table
    view->view_setParameter(automatable, nullptr);
    view->removed();
    view->setFrame(nullptr);
    view->release();
}

BOOST_FIXTURE_TEST_CASE(the_preset_file_name_becomes_the_current_preset, ViewFixture,
                        *boost::unit_test::precondition(needsDisplay)) {
    EditorTest::HostWindow host(1100, 900);
    ProbeView* view = createView();
    view->setFrame(&frame);
    BOOST_REQUIRE_EQUAL(view->attached(host.parent(), kPlatformTypeX11EmbedWindowID), kResultOk);
    const struct {
        const char* file;
        const char* name;
        const char* extension;
    } cases[] = {
        {"Warm Tape.pxt", "Warm Tape", "pxt"}, {"Two.dots.fxp", "Two", "dots"}, {"Ab.c", nullptr, nullptr}};
    for (const auto& c : cases) {
        view->setCurrentPreset("before", "fxp", nullptr);
        view->writeTextParameter(view->findCoreParameter("PFile"), c.file);
        log.clear();
        view->presentPresetChanged();
        const std::string expectedName = c.name ? c.name : "before";
        const std::string expectedExtension = c.extension ? c.extension : "fxp";
        BOOST_CHECK_EQUAL(view->getCurrentPresetName(nullptr), expectedName);
        BOOST_CHECK_EQUAL(view->getCurrentPresetSuffix(nullptr), expectedExtension);
        if (c.name)
            BOOST_CHECK(log.contains(std::string("PX_VST3_ViewInterface::presentPresetChanged ") + c.name +
                                     " " + c.extension));
    }
    // A program change from the host reaches the open editor.
    view->writeTextParameter(view->findCoreParameter("PFile"), "Program.pxt");
    processor->setParamNormalized(400001, 0.5);
    BOOST_CHECK_EQUAL(view->getCurrentPresetName(nullptr), std::string("Program"));
    view->removed();
    view->setFrame(nullptr);
    view->release();
}

BOOST_FIXTURE_TEST_CASE(a_restored_state_reaches_every_control, ViewFixture,
                        *boost::unit_test::precondition(needsDisplay)) {
    EditorTest::HostWindow host(1100, 900);
    ProbeView* view = createView();
    view->setFrame(&frame);
    BOOST_REQUIRE_EQUAL(view->attached(host.parent(), kPlatformTypeX11EmbedWindowID), kResultOk);
    const int32_t automatable = findParameter(true);
    const ::ParameterInfo* info = processor->getCore()->getParameterInfo(automatable, false);
    std::vector<char> state = view->getStateInfo(nullptr);
    BOOST_REQUIRE(!state.empty());
    const float original = processor->getCore()->getParameterValue(automatable, false);
    const float changed = original == info->maxValue ? info->minValue : info->maxValue;
    processor->getCore()->setParameterValue(automatable, changed, false);
    log.clear();
    view->setStateInfo(state.data(), static_cast<int32_t>(state.size()), nullptr, nullptr);
    BOOST_CHECK(log.contains("PX_VST3_ViewInterface::setStateInfo called! inModuleName"));
    BOOST_CHECK_EQUAL(processor->getCore()->getParameterValue(automatable, false), original);
    view->setStateInfo(nullptr, 10, nullptr, nullptr); // nothing to load
    view->removed();
    view->setFrame(nullptr);
    view->release();
}

// Host automation arrives inside process() on the audio thread: the editor is not touched there.
// The value reaches its controls on the editor's next tick, on the UI thread, through the bridge's
// extern_setParameter; a program change in a block names the preset at that tick too.
BOOST_FIXTURE_TEST_CASE(automation_in_a_block_reaches_the_controls_at_the_next_tick, ViewFixture,
                        *boost::unit_test::precondition(needsDisplay)) {
    EditorTest::HostWindow host(1100, 900);
    ProbeView* view = createView();
    view->setFrame(&frame);
    BOOST_REQUIRE_EQUAL(view->attached(host.parent(), kPlatformTypeX11EmbedWindowID), kResultOk);
    frame.runLoop.tick();
    const int32_t automatable = findParameter(true);
    BOOST_REQUIRE_GE(automatable, 0);
    const ::ParameterInfo* info = processor->getCore()->getParameterInfo(automatable, false);
    const PX_VST3::ParamID id = static_cast<PX_VST3::ParamID>(info->publishedIndex);
    view->shown.clear();

    // The last point of the queue counts: the other end of the range from where the value is.
    const float before = processor->getCore()->getParameterValue(automatable, false);
    const double target = info->normalize(before) < 0.5f ? 1.0 : 0.0;
    PX_Test::TestChanges changes;
    changes.add(id, {{0, 0.5}, {64, target}});
    std::thread audio([&] { block(128, &changes); });
    audio.join();
    const float plain = processor->getCore()->getParameterValue(automatable, false);
    BOOST_CHECK_EQUAL(plain, target > 0.5 ? info->maxValue : info->minValue);
    BOOST_CHECK(view->shown.empty()); // nothing of the editor ran on the audio thread

    frame.runLoop.tick();
    const std::vector<ProbeView::Shown> shown = view->shownOf(automatable);
    BOOST_REQUIRE_EQUAL(shown.size(), 1u);
    BOOST_CHECK_CLOSE(shown[0].value, plain, 0.01);
    BOOST_CHECK(shown[0].thread == std::this_thread::get_id());
    view->shown.clear();
    frame.runLoop.tick(); // taken once
    BOOST_CHECK(view->shownOf(automatable).empty());

    // A program change in a block: the editor names the preset at its next tick.
    view->writeTextParameter(view->findCoreParameter("PFile"), "Automated.pxt");
    PX_Test::TestChanges program;
    program.add(400001, {{0, 0.5}});
    std::thread programBlock([&] { block(128, &program); });
    programBlock.join();
    frame.runLoop.tick();
    BOOST_CHECK_EQUAL(view->getCurrentPresetName(nullptr), std::string("Automated"));

    // A host's edit on the UI thread reaches the controls at once.
    view->shown.clear();
    processor->setParamNormalized(id, 0.5);
    BOOST_CHECK_EQUAL(view->shownOf(automatable).size(), 1u);
    view->removed();
    view->setFrame(nullptr);
    view->release();
}

// Marlo's skin in the host window: the editor at 920 x 680, a drag on "Input Gain" reported to the
// host as one edit, the selector's "Delay" cell, and the GSwitch's "200%" doubling the window,
// where a drag of twice the window pixels does what the first did.
BOOST_FIXTURE_TEST_CASE(the_marlo_skin_in_the_host_window, ViewFixture,
                        *boost::unit_test::precondition(needsDisplay)) {
    EditorTest::InstalledSkin skin;
    BOOST_REQUIRE(skin.installed());
    EditorTest::HostWindow host(1900, 1400); // room for the editor at 200 %
    ProbeView* view = openInHost(host);
    PX_WindowsWindow* window = view->getWindow();
    int w = 0, h = 0;
    host.sizeOf(window->getWindow(), w, h);
    BOOST_CHECK_EQUAL(w, 920);
    BOOST_CHECK_EQUAL(h, 680);
    BOOST_CHECK(!log.contains("No GUI resources"));
    BOOST_CHECK(!log.contains("w/o UI Control: Marlo:"));
    BOOST_CHECK(!host.screenshot("vst3-marlo-editor", window->getWindow()).empty());

    PX_AGG_ViewMan* editor = view->getEditor();
    BOOST_REQUIRE(editor && editor->getRootControl());
    int x = 0, y = 0;
    BOOST_REQUIRE(EditorTest::controlCentre(editor, "Knob ingain", x, y));
    const ::ParameterInfo* gain = view->findParameter("Marlo", "ingain");
    BOOST_REQUIRE(gain);
    PX_AudioMan* core = processor->getCore();
    edits.edits.clear();
    host.drag(window->getWindow(), x, y, x, y - 50);
    frame.runLoop.tick(2);
    BOOST_CHECK_CLOSE(core->getParameterValue(gain->ParamID, false), 10.0f, 0.01);
    const std::string id = std::to_string(gain->publishedIndex);
    const std::vector<std::string> expected = {"begin " + id, "perform " + id + " 0.5",
                                               "perform " + id + " 0.75", "end " + id};
    BOOST_CHECK_EQUAL_COLLECTIONS(edits.edits.begin(), edits.edits.end(), expected.begin(), expected.end());

    // The selector's middle cell ("Delay") writes "mode" 1 and shows the Delay page.
    auto* selector = dynamic_cast<PX_ViewControl*>(editor->getRootControl()->findByName32("Selector mode"));
    auto* pages = dynamic_cast<PX_View_Pane*>(editor->getRootControl()->findByName32("Pages"));
    BOOST_REQUIRE(selector && pages);
    const ::ParameterInfo* mode = view->findParameter("Marlo", "mode");
    BOOST_REQUIRE(mode);
    const PX_Rect cells = selector->getBounds();
    host.click(window->getWindow(), static_cast<int>(cells.x + cells.w / 2),
               static_cast<int>(cells.y + cells.h / 2));
    frame.runLoop.tick(2);
    BOOST_CHECK_EQUAL(core->getParameterValue(mode->ParamID, false), 1.0f);
    BOOST_CHECK_EQUAL(pages->getCurrentLayer(), 1);
    BOOST_CHECK(!host.screenshot("vst3-marlo-editor-delay", window->getWindow()).empty());

    // A click on the GSwitch opens the view menu (the window's X11 popup), which offers the sizes
    // with the editor's size at each; "200%", chosen with the keys, stores "GScale" 10 and the host
    // doubles the window.
    EditorTest::UserAtTheMenu menu(window->getMenu(), "200%");
    editor->setMenuPresenter(&menu);
    int gx = 0, gy = 0;
    BOOST_REQUIRE(EditorTest::controlCentre(editor, "GSwitch", gx, gy));
    frame.resizes.clear();
    host.click(window->getWindow(), gx, gy);
    frame.runLoop.tick(2);
    BOOST_CHECK(menu.offered("200% - 1840 x 1360"));
    BOOST_CHECK(menu.offered("100% - 920 x 680"));
    const ::ParameterInfo* scale = view->findParameter("PCore", "GScale");
    BOOST_REQUIRE(scale);
    BOOST_CHECK_EQUAL(core->getParameterValue(scale->ParamID, false), 10.0f);
    BOOST_CHECK_EQUAL(editor->getScale(), 2.0f);
    BOOST_REQUIRE(!frame.resizes.empty());
    BOOST_CHECK_EQUAL(frame.resizes.back().right - frame.resizes.back().left, 1840);
    BOOST_CHECK_EQUAL(frame.resizes.back().bottom - frame.resizes.back().top, 1360);
    frame.runLoop.tick(3);
    host.sizeOf(window->getWindow(), w, h);
    BOOST_CHECK_EQUAL(w, 1840);
    BOOST_CHECK_EQUAL(h, 1360);
    BOOST_CHECK(!host.screenshot("vst3-marlo-editor-200", window->getWindow()).empty());

    // At 200 % a 100-pixel drag in window pixels is the 50 editor pixels of the first drag: down
    // this time, from 10 dB back to 0 dB.
    BOOST_REQUIRE(EditorTest::controlCentre(editor, "Knob ingain", x, y));
    edits.edits.clear();
    host.drag(window->getWindow(), x, y, x, y + 100);
    frame.runLoop.tick(2);
    BOOST_CHECK_SMALL(core->getParameterValue(gain->ParamID, false), 0.01f);
    const std::vector<std::string> back = {"begin " + id, "perform " + id + " 0.75", "perform " + id + " 0.5",
                                           "end " + id};
    BOOST_CHECK_EQUAL_COLLECTIONS(edits.edits.begin(), edits.edits.end(), back.begin(), back.end());

    BOOST_CHECK_EQUAL(view->removed(), kResultOk);
    view->setFrame(nullptr);
    BOOST_CHECK_EQUAL(view->release(), 0u);
}

// No traces: with audio running, after the size menu closes (a pick, Escape, a click outside),
// after another window covered the editor, after the host window moved and after a resize, the
// view's window shows what a full paint of the same state shows, at 100 % and 200 % (the pictures
// of a mismatch go to editor-pictures/ as vst3-traces-*.png).
BOOST_FIXTURE_TEST_CASE(no_traces_stay_in_the_window, ViewFixture,
                        *boost::unit_test::precondition(needsDisplay)) {
    EditorTest::InstalledSkin skin;
    BOOST_REQUIRE(skin.installed());
    EditorTest::HostWindow host(1900, 1400); // room for the editor at 200 %
    ProbeView* view = openInHost(host);
    PX_WindowsWindow* window = view->getWindow();
    for (const std::string& mismatch : EditorTest::traceScenarios(
             host, window,
             [this] {
                 // The 25 ms of a tick: audio (silence) and the product's timers, so the bypass
                 // light blinks.
                 block(1200);
                 PX_Platform::advanceManualTimers(25);
                 frame.runLoop.tick();
             },
             "vst3-traces"))
        BOOST_ERROR(mismatch);
    BOOST_CHECK_EQUAL(view->removed(), kResultOk);
    view->setFrame(nullptr);
    BOOST_CHECK_EQUAL(view->release(), 0u);
}

BOOST_AUTO_TEST_SUITE_END()
