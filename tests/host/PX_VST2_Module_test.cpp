// The VST 2.4 module as a Linux host meets it: loaded with dlopen, VSTPluginMain called with the
// host's callback, the dispatcher walked through a host's start-up, a block and the close.
#include "tests/host/ModuleSymbols.h"
#include "tests/host/Vst2HostKit.h"
#include "tests/host/Vst3HostKit.h"

#include <boost/test/unit_test.hpp>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <set>
#include <thread>

using namespace PX_VST2;
using PX_Test::dispatch;
using PX_Test::dispatchText;

namespace {

// An effect of the module, opened and resumed at 48 kHz with blocks of 512 frames, as a host starts it.
AEffect* startEffect(PX_Test::Vst2Module& module) {
    AEffect* effect = module.entry(&PX_Test::Vst2Host::callback);
    BOOST_REQUIRE(effect);
    dispatch(effect, effOpen);
    dispatch(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch(effect, effSetBlockSize, 0, 512);
    dispatch(effect, effMainsChanged, 0, 1);
    return effect;
}

} // namespace

BOOST_AUTO_TEST_SUITE(vst2_module)

BOOST_AUTO_TEST_CASE(exports_vst_plugin_main_the_build_number_and_the_self_test_entry_and_never_main) {
    const std::set<std::string> defined = PX_Test::exportedSymbols(MARLO_VST2_MODULE);
    const std::set<std::string> expected = {"VSTPluginMain", "getBuildNo", "UnitTestMain"};
    BOOST_CHECK_EQUAL_COLLECTIONS(defined.begin(), defined.end(), expected.begin(), expected.end());
}

BOOST_AUTO_TEST_CASE(a_host_walks_the_module) {
    PX_Test::FdCapture log(2); // the module logs to the standard error (PX_LOG=stderr, set by the kit)
    PX_Test::Vst2Host host;
    host.productString = "Scripted Host";
    PX_Test::Vst2Module module(MARLO_VST2_MODULE);
    BOOST_REQUIRE(module.entry);
    BOOST_CHECK(!module.mainSymbol);

    // A host that answers version 0 gets no effect; no host neither.
    host.version = 0;
    BOOST_CHECK(!module.entry(&PX_Test::Vst2Host::callback));
    BOOST_CHECK(!module.entry(nullptr));
    host.version = kVstVersion;

    AEffect* effect = module.entry(&PX_Test::Vst2Host::callback);
    BOOST_REQUIRE(effect);
    BOOST_CHECK_EQUAL(effect->magic, kEffectMagic);
    BOOST_CHECK_EQUAL(effect->uniqueID, 0x6E764D52); // "nvMR"
    BOOST_CHECK_EQUAL(effect->numPrograms, 1);
    BOOST_CHECK_GT(effect->numParams, 0);
    BOOST_CHECK_EQUAL(effect->numInputs, 2);
    BOOST_CHECK_EQUAL(effect->numOutputs, 2);
    BOOST_CHECK_EQUAL(effect->flags, effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks);
    BOOST_CHECK(effect->processReplacing && effect->setParameter && effect->getParameter);

    dispatch(effect, effOpen);
    // The module's editor: its rectangle before the first open.
    ERect* rect = nullptr;
    BOOST_REQUIRE_EQUAL(dispatch(effect, effEditGetRect, 0, 0, &rect), 1);
    BOOST_REQUIRE(rect);
    BOOST_CHECK(rect->right == 920 && rect->bottom == 680);
    BOOST_CHECK_EQUAL(dispatch(effect, effGetVstVersion), kVstVersion);
    BOOST_CHECK_EQUAL(dispatchText(effect, effGetEffectName), "Marlo");
    BOOST_CHECK_EQUAL(dispatchText(effect, effGetVendorString), "navo");
    BOOST_CHECK_EQUAL(dispatchText(effect, effGetProductString), "Marlo 1.3.0");
    BOOST_CHECK_EQUAL(dispatch(effect, effGetVendorVersion), 0x010300);
    BOOST_CHECK_EQUAL(dispatch(effect, effGetPlugCategory), kPlugCategEffect);
    dispatch(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(effect, effSetBlockSize, 0, 256);
    dispatch(effect, effMainsChanged, 0, 1);
    BOOST_CHECK_EQUAL(host.callsOf(audioMasterWantMidi).size(), 1u);

    std::vector<float> left(256), right(256);
    for (std::size_t i = 0; i < left.size(); ++i) left[i] = right[i] = 0.25f * std::sin(0.05f * i);
    float* channels[2] = {left.data(), right.data()};
    for (int b = 0; b < 8; ++b) effect->processReplacing(effect, channels, channels, 256);
    for (float v : left) BOOST_REQUIRE(std::isfinite(v));

    dispatch(effect, effMainsChanged, 0, 0);
    BOOST_CHECK_EQUAL(dispatch(effect, effClose), 1);
    BOOST_CHECK_EQUAL(log.count("done PX_VST_base::~PX_VST_base () PX_PACKAGE_NAME"), 1);
}

BOOST_AUTO_TEST_CASE(the_module_finds_its_folder_and_file_name) {
    // A copy named with "_2io" declares stereo buses whatever the channels per bus.
    PX_Test::TempHome folder;
    const std::string copy = folder.path() + "/plugins/Marlo_2io.so";
    std::filesystem::create_directories(folder.path() + "/plugins");
    std::filesystem::copy_file(MARLO_VST2_MODULE, copy);
    PX_Test::Vst2Host host;
    PX_Test::FdCapture log(2);
    {
        PX_Test::Vst2Module module(copy.c_str());
        AEffect* effect = module.entry(&PX_Test::Vst2Host::callback);
        BOOST_REQUIRE(effect);
        BOOST_CHECK_EQUAL(effect->numInputs, 2);
        BOOST_CHECK_EQUAL(effect->numOutputs, 2);
        dispatch(effect, effClose);
    }
    const std::string text = log.text();
    BOOST_CHECK(text.find(folder.path() + "/plugins/\n") != std::string::npos); // the folder, then the name
    BOOST_CHECK(text.find("Marlo_2io.so\n") != std::string::npos);
    BOOST_CHECK_EQUAL(log.count("Force Stereo"), 1);
}

BOOST_AUTO_TEST_CASE(a_stale_or_foreign_record_is_answered_with_zero) {
    PX_Test::OpenEffect open;
    AEffect copy = *open.effect;
    copy.magic = 0;
    BOOST_CHECK_EQUAL(copy.dispatcher(&copy, effGetVendorVersion, 0, 0, nullptr, 0.0f), 0);
    BOOST_CHECK_EQUAL(copy.getParameter(&copy, 0), 0.0f);
    BOOST_CHECK_EQUAL(open.effect->dispatcher(nullptr, effGetVendorVersion, 0, 0, nullptr, 0.0f), 0);
    // Requests without the pointer they need answer 0.
    for (int32_t opcode : {effGetChunk, effGetEffectName, effGetVendorString, effGetProductString, effCanDo,
                           effProcessEvents, effGetSpeakerArrangement, effGetProgramNameIndexed})
        BOOST_CHECK_EQUAL(dispatch(open.effect, opcode), 0);
}

// What Ardour does when a session script inserts the module as an LXVST plug-in and sets its mode
// by name: each parameter's descriptor (effGetParameterProperties, then the name into a zeroed
// buffer), the latency after resume, the value set and read back normalised, the state saved as a
// chunk and given to a new instance when the session is opened again. Ardour answers "there is a
// parameter" for every number, so only the effect's count ends a search by name: past it the
// module answers nothing a name could match.
BOOST_AUTO_TEST_CASE(an_lxvst_host_finds_the_mode_by_its_listed_name_and_keeps_it) {
    PX_Test::FdCapture log(2);
    PX_Test::Vst2Host host;
    PX_Test::Vst2Module module(MARLO_VST2_MODULE);
    const auto start = [&] { return startEffect(module); };
    const auto nameOf = [](AEffect* effect, int32_t number) {
        char properties[256] = {}; // more than the properties record (152 bytes)
        BOOST_CHECK_EQUAL(dispatch(effect, effGetParameterProperties, number, 0, properties), 0);
        char name[64] = {};
        dispatch(effect, effGetParamName, number, 0, name);
        return std::string(name);
    };
    std::vector<float> left(512, 0.1f), right(512, 0.1f);
    float* channels[2] = {left.data(), right.data()};

    AEffect* effect = start();
    BOOST_CHECK_GT(effect->initialDelay, 0);
    int32_t mode = -1;
    for (int32_t n = 0; n < effect->numParams; ++n) {
        const std::string name = nameOf(effect, n);
        BOOST_TEST_CONTEXT("parameter " << n << " \"" << name << "\"") {
            BOOST_CHECK(!name.empty() && name.size() <= 23);
            BOOST_CHECK_NE(name, "Mode"); // the VST 3 name: VST 2.4 names lead with their group
            if (name == "Marlo: Mode") {
                BOOST_CHECK_EQUAL(mode, -1);
                mode = n;
            }
        }
    }
    BOOST_REQUIRE_GE(mode, 0);
    for (int32_t n = effect->numParams; n < effect->numParams + 300; ++n)
        BOOST_REQUIRE_EQUAL(nameOf(effect, n), "");

    effect->setParameter(effect, mode, 0.5f); // Delay, the middle of Studio, Delay and Flange
    BOOST_CHECK_EQUAL(effect->getParameter(effect, mode), 0.5f);
    for (int b = 0; b < 4; ++b) effect->processReplacing(effect, channels, channels, 512);
    BOOST_CHECK_EQUAL(dispatchText(effect, effGetParamDisplay, mode), "Delay");

    // The session saved and opened again: the chunk into a new instance.
    void* data = nullptr;
    const intptr_t size = dispatch(effect, effGetChunk, 0, 0, &data);
    BOOST_REQUIRE(size > 0 && data);
    const std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    dispatch(effect, effMainsChanged, 0, 0);
    dispatch(effect, effClose);

    AEffect* reopened = start();
    BOOST_CHECK_EQUAL(nameOf(reopened, mode), "Marlo: Mode");
    BOOST_CHECK_EQUAL(reopened->getParameter(reopened, mode), 0.0f); // Studio until the state arrives
    BOOST_CHECK_EQUAL(dispatch(reopened, effSetChunk, 0, static_cast<intptr_t>(chunk.size()),
                               const_cast<uint8_t*>(chunk.data())),
                      1);
    for (int b = 0; b < 4; ++b) reopened->processReplacing(reopened, channels, channels, 512);
    BOOST_CHECK_EQUAL(reopened->getParameter(reopened, mode), 0.5f);
    BOOST_CHECK_EQUAL(dispatchText(reopened, effGetParamDisplay, mode), "Delay");
    dispatch(reopened, effMainsChanged, 0, 0);
    dispatch(reopened, effClose);
}

// A host reads initialDelay for its delay compensation as resume (effMainsChanged 1) returns: a
// latency that a mode or a rate changed while the effect was suspended is there already, with
// ioChanged, and the core's later ticks find nothing left to report.
BOOST_AUTO_TEST_CASE(a_latency_changed_while_suspended_is_reported_before_resume_returns) {
    PX_Test::FdCapture log(2);
    PX_Test::Vst2Host host;
    PX_Test::Vst2Module module(MARLO_VST2_MODULE);
    AEffect* effect = startEffect(module);
    int32_t mode = -1;
    for (int32_t n = 0; n < effect->numParams && mode < 0; ++n)
        if (dispatchText(effect, effGetParamName, n) == "Marlo: Mode") mode = n;
    BOOST_REQUIRE_GE(mode, 0);

    struct Change {
        const char* what;
        float rate;  // 0: the rate stays
        float value; // the mode's normalised value; < 0: the mode stays
        bool moves;  // the latency must differ from the one before
    };
    // The tape's latency follows the rate in Flange mode only.
    const Change changes[] = {
        {"Flange", 0.0f, 1.0f, true},
        {"rate 96 kHz in Flange", 96000.0f, -1.0f, true},
        {"Delay", 0.0f, 0.5f, true},
        {"rate 44.1 kHz in Delay", 44100.0f, -1.0f, false},
        {"Flange at 192 kHz", 192000.0f, 1.0f, true},
    };
    for (const Change& change : changes) {
        BOOST_TEST_CONTEXT(change.what) {
            dispatch(effect, effMainsChanged, 0, 0);
            const int32_t before = effect->initialDelay;
            host.clearCalls();
            if (change.rate > 0.0f) dispatch(effect, effSetSampleRate, 0, 0, nullptr, change.rate);
            if (change.value >= 0.0f) effect->setParameter(effect, mode, change.value);
            dispatch(effect, effMainsChanged, 0, 1);
            const int32_t atResume = effect->initialDelay;
            const std::size_t told = host.callsOf(audioMasterIOChanged).size();
            if (change.moves) BOOST_CHECK_NE(atResume, before);
            if (atResume != before) BOOST_CHECK_GE(told, 1u);
            // Six ticks of the core's 50 ms timer: the figure the host read at resume stands.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            BOOST_CHECK_EQUAL(effect->initialDelay, atResume);
            BOOST_CHECK_EQUAL(host.callsOf(audioMasterIOChanged).size(), told);
        }
    }
    dispatch(effect, effMainsChanged, 0, 0);
    dispatch(effect, effClose);
}

BOOST_AUTO_TEST_SUITE_END()
