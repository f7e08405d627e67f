// The AAX GUI object and its bridge over an instance of the scripted AAX host: the editor built in
// an X11 view container of the test, sized through it, driven by the host's timer, closed, opened
// again and two at once; the bridge's reads and writes through the data model only.
// The AAX host's declarations come before Xlib's, whose macros (Bool) they would meet.
#include "tests/host/AaxHostKit.h"

#include "tests/editor/EditorKit.h"

#include "PX_AAX/PX_AAX_ViewInterface.h"
#include "PX_AAX/editor/PX_AAX_EffectGUI.h"
#include "PX_View/x11/PX_AGG_ViewMan.h"
#include "PX_View/x11/PX_WindowsWindow.h"
#include "PlexarFrame/core/PX_AudioMan.h"

#include <X11/keysym.h>

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

using EditorTest::needsDisplay;

namespace {

// The host's window around the GUI: an X11 window id (or another kind), recording what the GUI asks.
class TestContainer : public AAX_IViewContainer {
public:
    // The GUI compares `kind` against the X11 container type, and `window` is what it reads back
    // through GetPtr as the parent of its editor.
    TestContainer(int32_t kind, void* window) : type(kind), pointer(window) {}
    int32_t GetType() override { return type; }
    void* GetPtr() override { return pointer; }
    // The held modifiers are written only when the pointer is non-null, and success is answered
    // either way.
    AAX_Result GetModifiers(uint32_t* modifiers) override {
        if (modifiers) *modifiers = heldModifiers;
        return AAX_SUCCESS;
    }
    // Every size the GUI asks for is kept in order, so `sizes.back()` is the latest request, which
    // the tests compare with GetViewSize.
    AAX_Result SetViewSize(AAX_Point& size) override {
        sizes.push_back(size);
        return AAX_SUCCESS;
    }
    // Each mouse-down is kept as one text, the parameter ID then " m" and the modifiers; with
    // `heldModifiers` at 5 the bridge test expects the ID followed by " m5".
    AAX_Result HandleParameterMouseDown(AAX_CParamID id, uint32_t modifiers) override {
        clicks.push_back(std::string(id) + " m" + std::to_string(modifiers));
        return AAX_SUCCESS;
    }
    int32_t type;
    void* pointer;
    uint32_t heldModifiers = 0;
    std::vector<AAX_Point> sizes;
    std::vector<std::string> clicks;
};

// A data model in front of the instance's that fails the value text requests.
class FailingTextModel : public AAX_CEffectParameters {
public:
    // The wrapped model is held by reference, so it must outlive this object.
    explicit FailingTextModel(AAX_CEffectParameters& real) : model(real) {}
    // Only the value text block is refused, with AAX_ERROR_NULL_OBJECT; every other read goes to
    // the real model. The bridge then shows "err " followed by that code.
    AAX_Result GetCustomData(AAX_CTypeID block, uint32_t size, void* data, uint32_t* written) const override {
        if (block == PX_AAX_Parameters::k_ValueText) return AAX_ERROR_NULL_OBJECT;
        return model.GetCustomData(block, size, data, written);
    }
    // Writes pass through unchanged, so only the text path differs from the real model.
    AAX_Result SetCustomData(AAX_CTypeID block, uint32_t size, const void* data) override {
        return model.SetCustomData(block, size, data);
    }
    AAX_CEffectParameters& model;
};

// The GUI is initialised on the instance's model when the fixture is built and uninitialised when
// it goes. The log is declared before the GUI, so it is built first and destroyed last, and it is
// there for the GUI's whole life.
struct GuiFixture : PX_Test::AaxInstance {
    GuiFixture() { gui.Initialize(model.get()); }
    ~GuiFixture() { gui.Uninitialize(); }

    // An internal parameter of the kind asked for (automatable or not, integer or any), or -1.
    int32_t findParameter(bool automatable, bool integer = false) {
        // The candidates are walked in index order and the first match is answered.
        PX_AudioMan* core = model->getCore();
        for (int32_t i = 0; i < core->getNumInternalParameters(); ++i) {
            const ParameterInfo* info = core->getParameterInfo(i, false);
            // Missing infos, complex parameters and meters are never candidates.
            if (!info || info->getKind() == k_complex || info->getKind() == k_meter) continue;
            if (integer && info->getKind() != k_integer) continue;
            // A parameter counts as published only with both the flag and a non-negative published
            // index. This must equal `automatable`, and the range must be non-empty, so that
            // setting the maximum is a real change.
            const bool published = (info->flags & PX_ParamFlag::Published) && info->publishedIndex >= 0;
            if (published == automatable && info->maxValue > info->minValue) return i;
        }
        return -1;
    }

    PX_Test::LogCapture log;
    PX_AAX_EffectGUI_Win gui;
};

} // namespace

BOOST_AUTO_TEST_SUITE(aax_gui)

BOOST_FIXTURE_TEST_CASE(no_editor_without_an_x11_container, GuiFixture) {
    // Before any editor exists, the answered size is 300 x 300.
    AAX_Point size{};
    BOOST_CHECK_EQUAL(gui.GetViewSize(&size), AAX_SUCCESS);
    BOOST_CHECK(size.vert == 300.0f && size.horz == 300.0f);
    BOOST_CHECK(log.contains("Hello CreateViewContents"));
    // A Windows container with a made-up handle is refused. No view manager, window or bridge is
    // built, and the refusal is logged.
    TestContainer windows(AAX_eViewContainer_Type_HWND, reinterpret_cast<void*>(uintptr_t{0x1234}));
    gui.SetViewContainer(&windows);
    BOOST_CHECK(!gui.getViewMan() && !gui.getWindow() && !gui.getViewInterface());
    BOOST_CHECK(log.contains("is no X11 window"));
    // An X11 container with a null window builds nothing either.
    TestContainer empty(AAX_eViewContainer_Type_X11, nullptr);
    gui.SetViewContainer(&empty);
    BOOST_CHECK(!gui.getViewMan());
    // A null out-pointer is the one GetViewSize call that fails.
    BOOST_CHECK_EQUAL(gui.GetViewSize(nullptr), AAX_ERROR_NULL_OBJECT);
    BOOST_CHECK_EQUAL(gui.ParameterUpdated("0"), AAX_SUCCESS); // nothing open: nothing to tell
    BOOST_CHECK_EQUAL(gui.TimerWakeup(), AAX_SUCCESS);
    // A null container deletes the view container, and the log shows that path.
    gui.SetViewContainer(nullptr);
    BOOST_CHECK(log.contains("/PX_AAX_EffectGUI_Win::DeleteViewContainer"));
}

BOOST_FIXTURE_TEST_CASE(the_editor_opens_in_the_container_and_the_timer_drives_it, GuiFixture,
                        *boost::unit_test::precondition(needsDisplay)) {
    EditorTest::HostWindow host(1100, 900);
    BOOST_REQUIRE(host.display());
    // Two rounds in the same GUI object show that closing leaves nothing behind that would stop a
    // second open.
    for (int round = 0; round < 2; ++round) {
        TestContainer container(AAX_eViewContainer_Type_X11, host.parent());
        gui.SetViewContainer(&container);
        PX_WindowsWindow* window = gui.getWindow();
        BOOST_REQUIRE(window && window->isOpen());
        BOOST_CHECK(model->getRegisteredView() == gui.getViewInterface());
        // The editor's window is the only child of the host window.
        BOOST_CHECK(host.children() == std::vector<unsigned long>{window->getWindow()});
        // The container was asked for the editor's size, which GetViewSize answers.
        AAX_Point size{};
        gui.GetViewSize(&size);
        BOOST_REQUIRE(!container.sizes.empty());
        BOOST_CHECK_EQUAL(container.sizes.back().vert, size.vert);
        BOOST_CHECK_EQUAL(container.sizes.back().horz, size.horz);
        BOOST_CHECK_EQUAL(size.horz, static_cast<float>(window->getWidth()));
        BOOST_CHECK_EQUAL(size.vert, static_cast<float>(window->getHeight()));

        // The log is cleared so that the checks below see only this round's input.
        log.clear();
        host.click(window->getWindow(), 12, 14);
        host.key(window->getWindow(), XK_Up);
        // The X events sent above reach the editor only when the host's timer runs the GUI, hence
        // the wakeups before the log is read.
        for (int i = 0; i < 3; ++i) gui.TimerWakeup();
        BOOST_CHECK(log.contains("MouseUp Without Tracking"));
        BOOST_CHECK(log.contains("WM_KEYDOWN"));

        // A parameter the host changed reaches the editor; unknown IDs are nothing.
        const int32_t automatable = findParameter(true);
        const ParameterInfo* info = model->getCore()->getParameterInfo(automatable, false);
        BOOST_CHECK_EQUAL(gui.ParameterUpdated(PX_AAX_Parameters::makeParameterID(*info)), AAX_SUCCESS);
        // An ID no parameter has and a null ID are both answered with success and change nothing.
        BOOST_CHECK_EQUAL(gui.ParameterUpdated("fffffff"), AAX_SUCCESS);
        BOOST_CHECK_EQUAL(gui.ParameterUpdated(nullptr), AAX_SUCCESS);

        // Closing takes the window, view manager and bridge, unregisters the view from the model,
        // removes the host's child, and brings the size back to 300 x 300.
        gui.SetViewContainer(nullptr);
        BOOST_CHECK(!gui.getWindow() && !gui.getViewMan() && !gui.getViewInterface());
        BOOST_CHECK(model->getRegisteredView() == nullptr);
        BOOST_CHECK(host.children().empty());
        gui.GetViewSize(&size);
        BOOST_CHECK(size.vert == 300.0f && size.horz == 300.0f);
    }
}

BOOST_AUTO_TEST_CASE(two_guis_at_once, *boost::unit_test::precondition(needsDisplay)) {
    // Each GUI has a fixture, and so an instance, of its own. The window use count follows the
    // open editors: 2 with both open, 1 after one closes.
    GuiFixture a, b;
    EditorTest::HostWindow hostA(1100, 900), hostB(1100, 900);
    TestContainer containerA(AAX_eViewContainer_Type_X11, hostA.parent());
    TestContainer containerB(AAX_eViewContainer_Type_X11, hostB.parent());
    a.gui.SetViewContainer(&containerA);
    b.gui.SetViewContainer(&containerB);
    BOOST_REQUIRE(a.gui.getWindow() && b.gui.getWindow());
    BOOST_CHECK_EQUAL(PX_WindowsWindow::getUseCount(), 2);
    a.gui.TimerWakeup();
    b.gui.TimerWakeup();
    a.gui.SetViewContainer(nullptr);
    // The remaining editor keeps running on its timer after the other has gone.
    b.gui.TimerWakeup();
    BOOST_CHECK(b.gui.getWindow()->isOpen());
    BOOST_CHECK_EQUAL(PX_WindowsWindow::getUseCount(), 1);
    // The GUI object goes with its editor open (Uninitialize takes the container back).
}

BOOST_FIXTURE_TEST_CASE(the_bridge_writes_through_the_data_model, GuiFixture,
                        *boost::unit_test::precondition(needsDisplay)) {
    EditorTest::HostWindow host(1100, 900);
    TestContainer container(AAX_eViewContainer_Type_X11, host.parent());
    // An arbitrary modifier value, so the test can see that the container's modifiers are passed
    // on unchanged.
    container.heldModifiers = 5;
    gui.SetViewContainer(&container);
    PX_AAX_ViewInterface* bridge = gui.getViewInterface();
    BOOST_REQUIRE(bridge);
    PX_AudioMan* core = model->getCore();
    // The bridge's tables are the core's: the same parameter and group counts.
    BOOST_CHECK_EQUAL(bridge->getNumParameters(), core->getNumParameters(false));
    BOOST_CHECK_EQUAL(bridge->getNumParameterGroups(), core->getNumParameterGroups());
    BOOST_CHECK(bridge->getNumAutomatable() > 0);

    // A knob of an automatable parameter: a normalised value under its hexadecimal ID.
    const int32_t automatable = findParameter(true);
    BOOST_REQUIRE(automatable >= 0);
    const ParameterInfo* info = core->getParameterInfo(automatable, false);
    const std::string id = PX_AAX_Parameters::makeParameterID(*info);
    const float top = info->maxValue;
    // Setting the maximum goes through the data model: it reads back as normalised 1.0 there, and
    // the core holds exactly the maximum.
    bridge->view_setParameter(automatable, &top);
    double normalized = -1.0;
    BOOST_CHECK_EQUAL(model->GetParameterNormalizedValue(id.c_str(), &normalized), AAX_SUCCESS);
    BOOST_CHECK_CLOSE(normalized, 1.0, 1e-6);
    BOOST_CHECK_EQUAL(core->getParameterValue(automatable, false), top);
    const float* read = bridge->getParameterValueAddress(automatable);
    BOOST_REQUIRE(read);
    // The address the bridge answers holds the value just set; BOOST_CHECK_CLOSE's tolerance is a
    // percentage.
    BOOST_CHECK_CLOSE(*read, top, 1e-4);
    // An unpublished parameter: 4 bytes through its own block.
    const int32_t other = findParameter(false);
    // Some instances have no unpublished parameter, and then this part is skipped.
    if (other >= 0) {
        const ParameterInfo* hidden = core->getParameterInfo(other, false);
        const float v = hidden->maxValue;
        bridge->view_setParameter(other, &v);
        BOOST_CHECK_EQUAL(core->getParameterValue(other, false), v);
        BOOST_CHECK_EQUAL(*bridge->getParameterValueAddress(other), v);
    }
    // Index -1 and index 1 << 20 lie outside the table: the first write is ignored and the second
    // read answers null.
    bridge->view_setParameter(-1, &top); // nothing for a number outside the table
    BOOST_CHECK(bridge->getParameterValueAddress(1 << 20) == nullptr);

    // Command 14 goes to the host's container with the modifiers; any other answers false.
    BOOST_CHECK(bridge->handleHostParameterCommand(automatable, 14));
    BOOST_REQUIRE_EQUAL(container.clicks.size(), 1u);
    BOOST_CHECK_EQUAL(container.clicks[0], id + " m5");
    // Its neighbours 13 and 15, its negation and 0 all answer false and add no click.
    for (int32_t command : {0, 13, 15, -14})
        BOOST_CHECK(!bridge->handleHostParameterCommand(automatable, command));
    BOOST_CHECK_EQUAL(container.clicks.size(), 1u);

    // State out and back: every value restored.
    std::vector<char> state = bridge->getStateInfo(nullptr);
    BOOST_REQUIRE(!state.empty());
    BOOST_CHECK(log.contains("State size"));
    const float bottom = info->minValue;
    // The parameter is moved to its minimum, so the restore can be seen bringing back the maximum
    // held in the saved state.
    bridge->view_setParameter(automatable, &bottom);
    bridge->setStateInfo(state.data(), static_cast<int32_t>(state.size()), nullptr, nullptr);
    BOOST_CHECK_EQUAL(core->getParameterValue(automatable, false), top);
    // A null buffer with a non-zero size only has to return; nothing is checked after it.
    bridge->setStateInfo(nullptr, 5, nullptr, nullptr);
    gui.SetViewContainer(nullptr);
}

// With Marlo's skin installed the AAX editor is the one the other hosts show: 920 x 680, told to
// the container, and a 50-pixel upward drag on "Input Gain" reaches the core through the data
// model (10 dB, normalised 0.75).
BOOST_FIXTURE_TEST_CASE(the_marlo_skin_in_the_container, GuiFixture,
                        *boost::unit_test::precondition(needsDisplay)) {
    // The skin stays in the data folder only while `skin` lives, so it goes when this test ends.
    EditorTest::InstalledSkin skin;
    BOOST_REQUIRE(skin.installed());
    EditorTest::HostWindow host(1100, 900);
    BOOST_REQUIRE(host.display());
    TestContainer container(AAX_eViewContainer_Type_X11, host.parent());
    gui.SetViewContainer(&container);
    PX_WindowsWindow* window = gui.getWindow();
    BOOST_REQUIRE(window && window->isOpen() && gui.getViewMan());
    // The wakeups run the editor before the log is searched for the skin's failure messages.
    for (int i = 0; i < 3; ++i) gui.TimerWakeup();
    BOOST_CHECK(!log.contains("No GUI resources"));
    BOOST_CHECK(!log.contains("w/o UI Control: Marlo:"));
    AAX_Point size{};
    gui.GetViewSize(&size);
    BOOST_CHECK_EQUAL(size.horz, 920.0f);
    BOOST_CHECK_EQUAL(size.vert, 680.0f);
    BOOST_REQUIRE(!container.sizes.empty());
    BOOST_CHECK_EQUAL(container.sizes.back().horz, 920.0f);
    BOOST_CHECK_EQUAL(container.sizes.back().vert, 680.0f);
    int w = 0, h = 0;
    // The server's size of the editor window is checked too, not only what the GUI reported.
    host.sizeOf(window->getWindow(), w, h);
    BOOST_CHECK_EQUAL(w, 920);
    BOOST_CHECK_EQUAL(h, 680);
    // Only the path is checked: it is empty when the PNG could not be written.
    BOOST_CHECK(!host.screenshot("aax-marlo-editor", window->getWindow()).empty());

    int x = 0, y = 0;
    // The knob's centre is given in the editor window's pixels, where the drag below starts.
    BOOST_REQUIRE(EditorTest::controlCentre(gui.getViewMan(), "Knob ingain", x, y));
    PX_AudioMan* core = model->getCore();
    const ParameterInfo* gain = gui.getViewInterface()->findParameter("Marlo", "ingain");
    BOOST_REQUIRE(gain);
    // The drag moves 50 pixels straight up in the default five steps, then releases.
    host.drag(window->getWindow(), x, y, x, y - 50);
    // The wakeups deliver the drag's events before the core's value is read.
    for (int i = 0; i < 2; ++i) gui.TimerWakeup();
    // The tolerance is 0.01 %, so the value must lie within 0.001 of 10.
    BOOST_CHECK_CLOSE(core->getParameterValue(gain->ParamID, false), 10.0f, 0.01);
    double normalized = -1.0;
    const std::string id = PX_AAX_Parameters::makeParameterID(*core->getParameterInfo(gain->ParamID, false));
    BOOST_CHECK_EQUAL(model->GetParameterNormalizedValue(id.c_str(), &normalized), AAX_SUCCESS);
    BOOST_CHECK_CLOSE(normalized, 0.75, 1e-4);
    gui.SetViewContainer(nullptr);
}

BOOST_FIXTURE_TEST_CASE(value_texts_of_integer_parameters, GuiFixture) {
    // An automatable integer parameter is preferred; an unpublished one is used only when there is
    // none.
    const int32_t integer =
        findParameter(true, true) >= 0 ? findParameter(true, true) : findParameter(false, true);
    BOOST_REQUIRE(integer >= 0);
    // This bridge is built straight on the model, without a GUI or a window.
    PX_AAX_ViewInterface bridge(model.get(), nullptr, nullptr);
    bridge.initialize(nullptr);
    BOOST_CHECK(bridge.isRegistered());
    const float value = model->getCore()->getParameterInfo(integer, false)->minValue;
    char text[32] = {};
    bridge.getParameterText(integer, &value, text, sizeof text);
    // rfind from position 0 tests for a prefix: the text must not begin with "err" and must not be
    // empty.
    BOOST_CHECK(std::string(text).rfind("err", 0) != 0);
    BOOST_CHECK(text[0] != 0);

    FailingTextModel failing(*model);
    PX_AAX_ViewInterface refused(&failing, nullptr, nullptr);
    refused.initialize(nullptr);
    // With the text block refused, the text is exactly "err " and the error code.
    refused.getParameterText(integer, &value, text, sizeof text);
    BOOST_CHECK_EQUAL(std::string(text), "err " + std::to_string(AAX_ERROR_NULL_OBJECT));
    // Shutting down unregisters the bridge.
    refused.shutdown();
    BOOST_CHECK(!refused.isRegistered());

    // A data model that answers nothing: empty tables, no parameters shown.
    PX_AAX_ViewInterface nothing(nullptr, nullptr, nullptr);
    nothing.initialize(nullptr);
    BOOST_CHECK_EQUAL(nothing.getNumParameters(), 0);
    BOOST_CHECK(nothing.getParameterInfo(0, false) == nullptr);
    PX_PluginInfo info{};
    BOOST_CHECK(!nothing.getInstanceInfo(&info));
}

BOOST_AUTO_TEST_SUITE_END()
