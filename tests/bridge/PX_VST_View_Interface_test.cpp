/*
 * Tests the VST 2.4 bridge against a real effect instance whose host callback records automation
 * and edit-gesture opcodes. Each case builds a VstEditor, which opens the effect, wraps it in a
 * VstBridge with test window hooks and a view manager, and initializes the bridge. The cases check
 * that edits reach the host only for published parameters and that the FXP program layout is
 * shared with the base interface. They also check how preset names and extensions follow the
 * effect's program name and that window requests go to the hooks.
 */
#include "tests/bridge/PresetBridgeKit.h"

#include "PX_VST/common/PX_VST_Entry.h"
#include "PX_VST/common/PX_VST_View_Interface.h"
#include "PX_VST/common/PX_VST_base.h"

#include <boost/test/unit_test.hpp>

namespace {

// The host's side: the calls of the opcodes the bridge makes (opcode, index, value).
struct HostCall {
    // Published parameter number the host was given, and the normalised value it received; the
    // value is 0 for begin and end edits.
    int32_t opcode, index;
    float value;
};
// Shared by every case; the VstEditor constructor clears it after setup, and the first case also
// clears it between its two edits.
std::vector<HostCall> g_calls;

// Answers the version query so the effect sees a VST 2.4 host, records only automate, begin-edit
// and end-edit, and answers 0 to everything else.
intptr_t hostCallback(PX_VST2::AEffect*, int32_t opcode, int32_t index, intptr_t, void*, float opt) {
    if (opcode == PX_VST2::audioMasterVersion) return PX_VST2::kVstVersion;
    if (opcode == PX_VST2::audioMasterAutomate || opcode == PX_VST2::audioMasterBeginEdit ||
        opcode == PX_VST2::audioMasterEndEdit)
        g_calls.push_back({opcode, index, opt});
    return 0;
}

// Records each requested window size and hands itself out as the window handle, so a case can
// compare the bridge's handle with the address of its hooks.
class Hooks : public PX_VST_EditorHooks {
public:
    bool sizeWindow(int32_t width, int32_t height) override {
        sizes.emplace_back(width, height);
        return true;
    }
    void* getEditorWindowHandle() override { return this; }
    const char* getHostText() override { return "Harness 1.0"; }
    std::vector<std::pair<int32_t, int32_t>> sizes;
};

class VstBridge : public PX_VST_View_Interface {
public:
    using PX_VST_View_Interface::PX_VST_View_Interface;
    // Writes text into the core's "PFile" parameter, the state's file name, whose extension sets
    // the current preset's suffix.
    void writeFileName(const char* text) { writeTextParameter(findCoreParameter("PFile"), text); }
};

// A VST 2.4 effect with its editor's bridge and the stand-in view manager.
struct VstEditor {
    // The manual timer driver is set before the effect is created and restored to the thread
    // driver in the destructor. The bridge is created and initialized on the opened effect, and
    // g_calls is cleared last so calls made during setup are not counted.
    VstEditor() {
        PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
        aeffect = PX_VST2::createEffectInstance(&hostCallback);
        BOOST_REQUIRE(aeffect);
        aeffect->dispatcher(aeffect, PX_VST2::effOpen, 0, 0, nullptr, 0.0f);
        effect = dynamic_cast<PX_VST2::PX_VST_base*>(PX_VST2::AudioEffectX::fromEffect(aeffect));
        BOOST_REQUIRE(effect && effect->getCore());
        bridge = std::make_unique<VstBridge>(effect, &hooks);
        viewMan = std::make_unique<PresetBridgeKit::PresetViewMan>(bridge.get());
        new BridgeKit::Probe(viewMan.get(), "Root");
        listener = new PresetBridgeKit::PresetListener(viewMan.get());
        bridge->initialize(viewMan.get());
        g_calls.clear();
    }
    // Teardown runs in reverse order: the view manager goes before the bridge it was built on, and
    // both go before effClose closes the effect they wrap.
    ~VstEditor() {
        viewMan.reset();
        bridge.reset();
        aeffect->dispatcher(aeffect, PX_VST2::effClose, 0, 0, nullptr, 0.0f);
        PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Thread);
    }
    std::string programName() {
        // The zeroed buffer of the program-name size lets the result be read as a string up to its
        // first zero byte.
        char name[PX_VST2::PX_VST_base::kProgramNameSize] = {};
        effect->copyProgramName(name);
        return name;
    }

    // Declared first, so it is destroyed after every other member.
    PX_Test::TempHome home;
    Hooks hooks;
    PX_VST2::AEffect* aeffect = nullptr;
    PX_VST2::PX_VST_base* effect = nullptr;
    std::unique_ptr<VstBridge> bridge;
    std::unique_ptr<PresetBridgeKit::PresetViewMan> viewMan;
    PresetBridgeKit::PresetListener* listener = nullptr;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_VST_View_Interface_tests)

// An edit of an automatable parameter reaches the host normalised under its published number, a
// gesture as begin and end; a parameter the host does not see is only written to the core.
BOOST_AUTO_TEST_CASE(edits_of_automatable_parameters_reach_the_host) {
    VstEditor editor;
    BOOST_CHECK(editor.bridge->isReady());
    PX_AudioMan* core = editor.effect->getCore();
    const ParameterInfo* automatable = nullptr;
    const ParameterInfo* hidden = nullptr;
    // Takes the first ranged float parameter that is published and the first that is not; both are
    // needed.
    for (int32_t i = 0; i < editor.bridge->getNumParameters(); ++i) {
        const ParameterInfo* info = editor.bridge->getParameterInfo(i, false);
        const bool ranged = info->getKind() == k_float && info->maxValue > info->minValue;
        if (ranged && (info->flags & PX_ParamFlag::Published) && !automatable) automatable = info;
        if (ranged && !(info->flags & PX_ParamFlag::Published) && !hidden) hidden = info;
    }
    BOOST_REQUIRE(automatable && hidden);
    // Unlike the base bridge's copies, this bridge returns the core's own record.
    BOOST_CHECK(editor.bridge->getParameterInfo(automatable->ParamID, false) ==
                core->getParameterInfo(automatable->ParamID, false)); // the core's own record

    // A quarter of the way through the range, so the host should receive the normalised value
    // 0.25.
    const float quarter = automatable->minValue + 0.25f * (automatable->maxValue - automatable->minValue);
    editor.bridge->touchParameter(automatable->ParamID, true);
    editor.bridge->view_setParameter(automatable->ParamID, &quarter);
    editor.bridge->touchParameter(automatable->ParamID, false);
    BOOST_REQUIRE_EQUAL(g_calls.size(), 3u);
    BOOST_CHECK_EQUAL(g_calls[0].opcode, PX_VST2::audioMasterBeginEdit);
    BOOST_CHECK_EQUAL(g_calls[1].opcode, PX_VST2::audioMasterAutomate);
    BOOST_CHECK_EQUAL(g_calls[2].opcode, PX_VST2::audioMasterEndEdit);
    // All three calls carry the published number, not the internal id.
    for (const HostCall& call : g_calls) BOOST_CHECK_EQUAL(call.index, automatable->publishedIndex);
    BOOST_CHECK_CLOSE(g_calls[1].value, 0.25f, 1e-3);
    BOOST_CHECK_CLOSE(core->getParameterValue(automatable->ParamID, false), quarter, 1e-3);

    g_calls.clear();
    const float value = hidden->minValue + 0.5f * (hidden->maxValue - hidden->minValue);
    editor.bridge->touchParameter(hidden->ParamID, true);
    editor.bridge->view_setParameter(hidden->ParamID, &value);
    editor.bridge->touchParameter(hidden->ParamID, false);
    // The unpublished parameter's gesture and edit send nothing to the host, yet the core still
    // takes the value.
    BOOST_CHECK(g_calls.empty());
    BOOST_CHECK_CLOSE(core->getParameterValue(hidden->ParamID, false), value, 1e-3);
}

// The FXP program is the base view interface's: a state of n bytes gives n + 60, n + 52 at 4.
BOOST_AUTO_TEST_CASE(the_host_preset_data_is_the_shared_fxp_program) {
    VstEditor editor;
    // For a 1000-byte state the program is 1060 bytes long, with 1052 in the word at 4.
    const auto length = static_cast<int32_t>(editor.effect->getCore()->getStateInfo(0, nullptr).size());
    const std::vector<char> program = editor.bridge->getHostPresetData(nullptr);
    BOOST_REQUIRE_EQUAL(program.size(), static_cast<std::size_t>(length) + 60);
    BOOST_CHECK_EQUAL(std::string(program.data(), 4), "CcnK");
    const auto* word = reinterpret_cast<const uint8_t*>(program.data() + 4);
    BOOST_CHECK_EQUAL(uint32_t(word[0]) << 24 | uint32_t(word[1]) << 16 | uint32_t(word[2]) << 8 | word[3],
                      static_cast<uint32_t>(length) + 52);
}

// Preset names go to the effect's program name; a restore keeps the restored name; a state's
// file name of another form marks the current preset with its extension.
BOOST_AUTO_TEST_CASE(preset_names_follow_the_program_name) {
    VstEditor editor;
    editor.bridge->openModulePresetList("Presets", 0);
    // The preset list is open on the plug-in's own "Presets", and the name given here becomes the
    // effect's program name.
    editor.bridge->nativePresetChanged("Warm Tape");
    BOOST_CHECK_EQUAL(editor.programName(), "Warm Tape");

    editor.listener->heard.clear();
    editor.bridge->presentPresetChanged();
    BOOST_CHECK_EQUAL(editor.bridge->getCurrentPresetName(nullptr), "Warm Tape");
    BOOST_CHECK_EQUAL(editor.bridge->getCurrentPresetSuffix(nullptr), "fxp");
    // The listener must have heard exactly one message while the current preset was taken from the
    // program name.
    BOOST_CHECK(editor.listener->heard == std::vector<std::string>{"61:(null)"});

    editor.bridge->nativePresetChanged("initialize");
    // The file name written into the state, with a "pxt" extension, turns the suffix from "fxp" to
    // "pxt".
    editor.bridge->writeFileName("initialize.pxt");
    editor.bridge->presentPresetChanged();
    BOOST_CHECK_EQUAL(editor.bridge->getCurrentPresetSuffix(nullptr), "pxt");

    // After a restore the name stays the program's and the extension what it was.
    const std::vector<char> state = editor.effect->getCore()->getStateInfo(0, nullptr);
    const std::string copy(state.begin(), state.end());
    // After the state is restored, the name again follows the program name, but the suffix stays
    // "pxt".
    editor.bridge->setStateInfo(copy.data(), static_cast<int32_t>(copy.size()), nullptr, nullptr);
    editor.bridge->nativePresetChanged("Restored");
    editor.bridge->presentPresetChanged();
    BOOST_CHECK_EQUAL(editor.bridge->getCurrentPresetName(nullptr), "Restored");
    BOOST_CHECK_EQUAL(editor.bridge->getCurrentPresetSuffix(nullptr), "pxt");

    // A name set by the host brings the suffix back to "fxp".
    editor.bridge->externSetPresetName("From Host");
    BOOST_CHECK_EQUAL(editor.bridge->getCurrentPresetName(nullptr), "From Host");
    BOOST_CHECK_EQUAL(editor.bridge->getCurrentPresetSuffix(nullptr), "fxp");
}

BOOST_AUTO_TEST_CASE(the_editor_hooks_answer_for_the_window) {
    VstEditor editor;
    // The resize goes through the hooks, which record one 800 by 600 request. The window handle
    // and host text also come from the hooks.
    editor.bridge->resizeEditor(800, 600);
    BOOST_CHECK(editor.hooks.sizes == (std::vector<std::pair<int32_t, int32_t>>{{800, 600}}));
    BOOST_CHECK(editor.bridge->getWindowHandle() == &editor.hooks);
    BOOST_CHECK_EQUAL(editor.bridge->getHostText(), "Harness 1.0");
}

BOOST_AUTO_TEST_SUITE_END()
