// The VST 2.4 editor over the effect linked into the test, driven through the effect record as a
// host drives it: the editor flag, the rectangle, open in an X11 host window, effEditIdle pumping
// the window and ticking the editor, keys, a click, resizing with and without the host, closed
// twice, opened again, two at once.
#include "tests/editor/EditorKit.h"

#include "PX_VST/common/PX_VST2_Interfaces.h"
#include "PX_VST/common/PX_VST_Edit.h"
#include "PX_VST/common/PX_VST_Entry.h"
#include "PX_VST/common/editor/PX_VST_Editor.h"
#include "PX_View/x11/PX_AGG_ViewMan.h"
#include "PX_View/x11/PX_WindowsWindow.h"
#include "PlexarFrame/core/PX_AudioMan.h"

#include <X11/keysym.h>

#include <boost/test/unit_test.hpp>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace PX_VST2;
using EditorTest::needsDisplay;

namespace {

// The host: answers its version, the can-do texts it is given and the resize requests (recorded).
struct Host {
    static intptr_t callback(AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
        switch (opcode) {
        case audioMasterBeginEdit:
            edits.push_back("begin " + std::to_string(index));
            return 1;
        case audioMasterAutomate: {
            char text[64];
            std::snprintf(text, sizeof text, "automate %d %g", index, static_cast<double>(opt));
            edits.push_back(text);
            return 1;
        }
        case audioMasterEndEdit:
            edits.push_back("end " + std::to_string(index));
            return 1;
        case audioMasterVersion:
            return kVstVersion;
        case audioMasterCanDo: {
            const auto it = canDo.find(ptr ? static_cast<const char*>(ptr) : "");
            return it == canDo.end() ? 0 : it->second;
        }
        case audioMasterSizeWindow:
            resizes.push_back({index, static_cast<int32_t>(value)});
            return agrees ? 1 : 0;
        default:
            return 0;
        }
    }
    static inline std::map<std::string, intptr_t> canDo;
    static inline std::vector<std::pair<int32_t, int32_t>> resizes;
    static inline bool agrees = true;
    static inline std::vector<std::string> edits; // "begin N", "automate N value", "end N"
};

struct EditorFixture {
    EditorFixture() {
        Host::canDo = {{"sizeWindow", 1}};
        Host::resizes.clear();
        Host::agrees = true;
        PX_VST_Edit::setEditorFactory(&PX_VST_Editor::create);
        effect = createEffectInstance(&Host::callback);
        BOOST_REQUIRE(effect);
        dispatch(effOpen);
    }
    ~EditorFixture() {
        if (effect) dispatch(effClose);
        PX_VST_Edit::setEditorFactory(nullptr);
    }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    PX_VST_Editor* editor() {
        return dynamic_cast<PX_VST_Editor*>(AudioEffectX::fromEffect(effect)->getEditor());
    }
    std::string rect() {
        ERect* r = nullptr;
        if (!dispatch(effEditGetRect, 0, 0, &r) || !r) return "none";
        return std::to_string(r->top) + " " + std::to_string(r->left) + " " + std::to_string(r->bottom) +
               " " + std::to_string(r->right);
    }
    // effEditIdle calls over `ms` milliseconds, as a host's GUI loop gives them.
    void idleFor(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do {
            dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < end);
    }

    PX_Test::LogCapture log;
    AEffect* effect = nullptr;
};

} // namespace

BOOST_AUTO_TEST_SUITE(vst2_editor)

BOOST_AUTO_TEST_CASE(keys_of_the_host_become_the_frameworks_keys) {
    const struct {
        int32_t character;
        uint8_t virt;
        int32_t key;
    } cases[] = {{0, 6, 27},   {0, 11, 28},  {0, 12, 30},    {0, 13, 29},  {0, 14, 31},  {0, 22, 8},
                 {0, 40, 103}, {0, 41, 99},  {0, 42, 115},   {0, 43, 105}, {0, 44, 104}, {'a', 0, 0},
                 {0, 7, 0},    {'x', 57, 0}, {'x', 58, 'x'}, {0, 255, 0}};
    for (const auto& c : cases) {
        const VstKeyCode key{c.character, c.virt, 0};
        BOOST_TEST(PX_VST_Editor::keyFromVstKey(key) == c.key, "virtual key " << int(c.virt));
    }
}

BOOST_AUTO_TEST_CASE(an_effect_made_without_an_editor_says_so) {
    Host::canDo.clear();
    PX_VST_Edit::setEditorFactory(nullptr);
    AEffect* effect = createEffectInstance(&Host::callback);
    BOOST_REQUIRE(effect);
    BOOST_CHECK_EQUAL(effect->flags & effFlagsHasEditor, 0);
    ERect* r = nullptr;
    BOOST_CHECK_EQUAL(effect->dispatcher(effect, effEditGetRect, 0, 0, &r, 0.0f), 0);
    BOOST_CHECK_EQUAL(effect->dispatcher(effect, effEditOpen, 0, 0, nullptr, 0.0f), 0);
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

BOOST_FIXTURE_TEST_CASE(the_rectangle_before_the_first_open, EditorFixture) {
    BOOST_CHECK_NE(effect->flags & effFlagsHasEditor, 0);
    BOOST_CHECK_EQUAL(rect(), "0 0 680 920");
    BOOST_CHECK(log.contains("PX_VST_Editor::getRect 920 x 680"));
    BOOST_CHECK_EQUAL(dispatch(effEditGetRect), 0); // no place to put it
    // Nothing open: closing, idling, keys and the wheel find nothing to do.
    dispatch(effEditClose);
    BOOST_CHECK(log.contains("closed editor."));
    dispatch(effEditIdle);
    BOOST_CHECK_EQUAL(dispatch(effEditKeyDown, 0, 6), 0);
    BOOST_CHECK(!editor()->onWheel(1.0f));
    BOOST_CHECK(!editor()->mouseEvent(1, 1));
    BOOST_CHECK_EQUAL(dispatch(effEditOpen, 0, 0, nullptr), 0); // no parent window
    BOOST_CHECK(!editor()->isOpen());
    editor()->idleTick();
    BOOST_CHECK_EQUAL(editor()->getTickCount(), 101); // the counter starts at 100
}

BOOST_FIXTURE_TEST_CASE(the_editor_opens_is_driven_by_idle_and_closes, EditorFixture,
                        *boost::unit_test::precondition(needsDisplay)) {
    EditorTest::HostWindow host(1100, 900);
    BOOST_REQUIRE(host.display());
    for (int round = 0; round < 2; ++round) {
        Host::resizes.clear();
        log.clear();
        BOOST_REQUIRE_EQUAL(dispatch(effEditOpen, 0, 0, host.parent()), 1);
        PX_VST_Editor* e = editor();
        BOOST_REQUIRE(e->isOpen() && e->getWindow() && e->getWindow()->isOpen());
        BOOST_CHECK(log.contains("Before ViewMan->initialize()"));
        BOOST_CHECK(log.contains("/ PX_VST_Editor::open"));
        // Started at 1020 x 780, it ends at the skin's size (the message pane here) and asks the
        // host for it.
        int w = 0, h = 0;
        host.sizeOf(e->getWindow()->getWindow(), w, h);
        BOOST_CHECK_EQUAL(rect(), "0 0 " + std::to_string(h) + " " + std::to_string(w));
        BOOST_CHECK(w != PX_VST_Editor::kStartWidth || h != PX_VST_Editor::kStartHeight);
        BOOST_REQUIRE(!Host::resizes.empty());
        BOOST_CHECK(Host::resizes.back() == std::make_pair(w, h));
        BOOST_CHECK(host.children() == std::vector<unsigned long>{e->getWindow()->getWindow()});

        if (round == 0) {
            idleFor(60);
            const std::string picture = host.screenshot("vst2-editor");
            BOOST_CHECK(!picture.empty());
            BOOST_TEST_MESSAGE("the VST 2.4 editor in its host window: " << picture);
        }

        // effEditIdle ticks the editor once 25 ms have passed since the last tick.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        const int32_t ticks = e->getTickCount();
        dispatch(effEditIdle);
        BOOST_CHECK_EQUAL(e->getTickCount(), ticks + 1);

        // Keys from the host; a click and a key in the window.
        log.clear();
        dispatch(effEditKeyDown, 0, 42); // F3
        BOOST_CHECK(log.contains("PX_VST_Editor::handleKeyEvent 115"));
        log.clear();
        BOOST_CHECK_EQUAL(dispatch(effEditKeyDown, 'a', 0), 0); // a plain character: not the editor's
        BOOST_CHECK(log.contains("navo plugin doesn't use key"));
        BOOST_CHECK_EQUAL(dispatch(effEditKeyUp, 0, 6), 0);
        BOOST_CHECK_EQUAL(dispatch(effSetEditKnobMode, 0, 2), 0);
        dispatch(effEditKeyDown, 0, 6, nullptr, 1e30f); // modifiers no byte holds: none
        log.clear();
        host.click(e->getWindow()->getWindow(), 20, 30);
        host.key(e->getWindow()->getWindow(), XK_Escape);
        idleFor(60);
        BOOST_CHECK(log.contains("MouseUp Without Tracking"));
        BOOST_CHECK(log.contains("WM_KEYDOWN 27"));
        BOOST_CHECK(e->onWheel(-1.0f)); // at the pointer, wherever it is
        e->mouseEvent(10, 10);
        BOOST_CHECK(log.contains("mouse"));
        const ERect area{0, 0, 50, 60};
        e->redrawAll(&area);
        e->redrawAll(nullptr);

        // A parameter the host sets on its audio thread reaches the editor at its idle.
        PX_AudioMan* core = e->getEffect()->getCore();
        effect->setParameter(effect, 0, 0.25f);
        dispatch(effEditIdle);
        BOOST_CHECK(core != nullptr);

        dispatch(effEditClose);
        BOOST_CHECK(!e->isOpen() && !e->getWindow() && !e->getViewMan() && !e->getViewInterface());
        BOOST_CHECK(host.children().empty());
        log.clear();
        dispatch(effEditClose); // closing twice is harmless
        BOOST_CHECK(log.contains("closed editor."));
    }
}

BOOST_FIXTURE_TEST_CASE(resizing_with_and_without_the_host, EditorFixture,
                        *boost::unit_test::precondition(needsDisplay)) {
    EditorTest::HostWindow host(1100, 900);
    BOOST_REQUIRE_EQUAL(dispatch(effEditOpen, 0, 0, host.parent()), 1);
    PX_VST_Editor* e = editor();
    const unsigned long child = e->getWindow()->getWindow();
    int w0 = 0, h0 = 0, w = 0, h = 0;
    host.sizeOf(child, w0, h0);
    // The host refuses: the child keeps its size, the rectangle takes the new one.
    Host::agrees = false;
    BOOST_CHECK(!e->sizeWindow(500, 300));
    host.sizeOf(child, w, h);
    BOOST_CHECK(w == w0 && h == h0);
    BOOST_CHECK_EQUAL(rect(), "0 0 300 500");
    // The host agrees: the child follows.
    Host::agrees = true;
    BOOST_CHECK(e->sizeWindow(520, 310));
    host.sizeOf(child, w, h);
    BOOST_CHECK(w == 520 && h == 310);
    // A host that cannot resize: the child is resized alone, and logged.
    Host::canDo.clear();
    log.clear();
    BOOST_CHECK(!e->sizeWindow(540, 320));
    host.sizeOf(child, w, h);
    BOOST_CHECK(w == 540 && h == 320);
    BOOST_CHECK(log.contains("WINDOW SET TO 540+0 320+0"));
    dispatch(effEditClose);
    BOOST_CHECK_EQUAL(rect(), "0 0 320 540"); // only the rectangle survives the editor
}

BOOST_AUTO_TEST_CASE(two_editors_at_once, *boost::unit_test::precondition(needsDisplay)) {
    EditorFixture a, b;
    EditorTest::HostWindow hostA(1100, 900), hostB(1100, 900);
    BOOST_REQUIRE_EQUAL(a.dispatch(effEditOpen, 0, 0, hostA.parent()), 1);
    BOOST_REQUIRE_EQUAL(b.dispatch(effEditOpen, 0, 0, hostB.parent()), 1);
    BOOST_CHECK_EQUAL(PX_WindowsWindow::getUseCount(), 2);
    hostA.click(a.editor()->getWindow()->getWindow(), 3, 3);
    a.idleFor(40);
    b.idleFor(40);
    a.dispatch(effEditClose);
    b.idleFor(40);
    BOOST_CHECK(b.editor()->isOpen());
    BOOST_CHECK_EQUAL(PX_WindowsWindow::getUseCount(), 1);
    // The effect goes with its editor open: the editor closes first.
    b.dispatch(effClose);
    b.effect = nullptr;
    BOOST_CHECK_EQUAL(PX_WindowsWindow::getUseCount(), 0);
    BOOST_CHECK(hostB.children().empty());
}

// Marlo's skin in the host window: the editor at 920 x 680, and a drag on "Input Gain" reported
// to the host as one gesture (begin, automate with the value at the press and after, end).
BOOST_FIXTURE_TEST_CASE(the_marlo_skin_in_the_host_window, EditorFixture,
                        *boost::unit_test::precondition(needsDisplay)) {
    EditorTest::InstalledSkin skin;
    BOOST_REQUIRE(skin.installed());
    EditorTest::HostWindow host(1100, 900);
    BOOST_REQUIRE(host.display());
    BOOST_REQUIRE_EQUAL(dispatch(effEditOpen, 0, 0, host.parent()), 1);
    PX_VST_Editor* e = editor();
    BOOST_REQUIRE(e && e->getWindow() && e->getViewMan());
    idleFor(60);
    int w = 0, h = 0;
    host.sizeOf(e->getWindow()->getWindow(), w, h);
    BOOST_CHECK_EQUAL(w, 920);
    BOOST_CHECK_EQUAL(h, 680);
    BOOST_CHECK(!log.contains("No GUI resources"));
    BOOST_CHECK(!host.screenshot("vst2-marlo-editor").empty());

    PX_AGG_ViewMan* viewMan = e->getViewMan();
    int x = 0, y = 0;
    BOOST_REQUIRE(EditorTest::controlCentre(viewMan, "Knob ingain", x, y));
    PX_View_Interface* bridge = viewMan->getViewInterface();
    const ::ParameterInfo* gain = bridge->findParameter("Marlo", "ingain");
    BOOST_REQUIRE(gain);
    Host::edits.clear();
    host.drag(e->getWindow()->getWindow(), x, y, x, y - 50);
    idleFor(60);
    BOOST_CHECK_CLOSE(bridge->getAudioMan()->getParameterValue(gain->ParamID, false), 10.0f, 0.01);
    const std::string id = std::to_string(gain->publishedIndex);
    const std::vector<std::string> expected = {"begin " + id, "automate " + id + " 0.5",
                                               "automate " + id + " 0.75", "end " + id};
    BOOST_CHECK_EQUAL_COLLECTIONS(Host::edits.begin(), Host::edits.end(), expected.begin(), expected.end());
    dispatch(effEditClose);
}

// No traces: with audio running, after the size menu closes (a pick, Escape, a click outside),
// after another window covered the editor, after the host window moved and after a resize, the
// editor's window shows what a full paint of the same state shows, at 100 % and 200 % (the
// pictures of a mismatch go to editor-pictures/ as vst2-traces-*.png).
BOOST_FIXTURE_TEST_CASE(no_traces_stay_in_the_window, EditorFixture,
                        *boost::unit_test::precondition(needsDisplay)) {
    EditorTest::InstalledSkin skin;
    BOOST_REQUIRE(skin.installed());
    EditorTest::HostWindow host(1900, 1400); // room for the editor at 200 %
    BOOST_REQUIRE(host.display());
    BOOST_REQUIRE_EQUAL(dispatch(effEditOpen, 0, 0, host.parent()), 1);
    PX_VST_Editor* e = editor();
    BOOST_REQUIRE(e && e->getWindow() && e->getWindow()->isOpen());
    idleFor(60);
    // The 25 ms of audio of a tick, silence: the bypass light blinks.
    constexpr int32_t kFrames = 1200;
    dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch(effSetBlockSize, 0, kFrames);
    dispatch(effMainsChanged, 0, 1);
    std::vector<float> left(kFrames), right(kFrames);
    const auto tick = [&] {
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        float* channels[2] = {left.data(), right.data()};
        effect->processReplacing(effect, channels, channels, kFrames);
        dispatch(effEditIdle);
    };
    for (const std::string& mismatch : EditorTest::traceScenarios(host, e->getWindow(), tick, "vst2-traces"))
        BOOST_ERROR(mismatch);
    dispatch(effMainsChanged, 0, 0);
    dispatch(effEditClose);
}

BOOST_AUTO_TEST_SUITE_END()
