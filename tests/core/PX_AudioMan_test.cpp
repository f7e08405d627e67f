/*
 * Boost.Test cases that drive PX_AudioMan, the audio core, through construction defaults, the
 * shared per-identifier instance records, initialisation order, module and parameter lookup, host
 * reporting, MIDI parsing and dispatch, intercom preference messages, the render watchdog and
 * teardown. Bare cores come from ModuleTest::TestCore, while CoreHarness::Adapter builds a fully
 * initialised core, records its host calls, and fires the timer callback through Adapter::tick.
 * Some state is process-wide: the stopwatch clock, the instance record table and the once-only
 * watchdog. Tests that touch these reset them with FakeClock, resetForTesting or
 * rearmWatchdogForTesting. A Recorder set as the next link of the core's MIDI chain captures what
 * the core dispatches.
 */
#include "PX_Files/PX_Filesystem.h"
#include "PlexarFrame/core/PX_InterComObject.h"
#include "PlexarFrame/core/PX_StopWatch.h"
#include "PlexarFrame/dsp/PX_RealFFT.h"
#include "PlexarFrame/params/CustomParamTable.h"
#include "tests/core/CoreHarness.h"
#include "tests/core/ModuleTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using CoreHarness::Adapter;
using CoreHarness::HostCall;
using CoreHarness::kMarloID;

namespace {

// One dispatched event. The fields follow the order of receiveEvent's arguments, so receiveEvent
// can brace-initialise a copy straight from them.
struct Received {
    int32_t type, id;
    float field1, field2;
    uint32_t time;
};

// Last link of a MIDI event chain. It keeps every event instead of passing it on. Tests hook it in
// by assigning the core's PX_MidiEventChain::next.
class Recorder : public PX_MidiEventChain {
public:
    void receiveEvent(int32_t type, int32_t id, float field1, float field2, uint32_t time) override {
        events.push_back({type, id, field1, field2, time});
    }
    // Events in arrival order; the tests compare them field by field.
    std::vector<Received> events;
};

// A clock the stopwatch reads instead of the performance counter.
uint64_t fakeNow = 0;
// Returns whatever the test last put in fakeNow. The watchdog test treats 50,000,000 units as 50
// ms, so the units are nanoseconds.
uint64_t fakeClock() {
    return fakeNow;
}
// Installs fakeClock for the lifetime of the object. The start value of 1,000,000,000 is one
// second on this clock.
struct FakeClock {
    FakeClock() {
        fakeNow = 1000000000ull;
        PX_StopWatch::setClockForTesting(&fakeClock);
    }
    // Passing nullptr hands the stopwatch back its own clock, so tests that run later do not read
    // a frozen time.
    ~FakeClock() { PX_StopWatch::setClockForTesting(nullptr); }
};

// Half-open byte range check [processBlock, processBlock + processBlockSize). The char pointer
// makes the size count in bytes.
bool inBlock(const PX_AudioMan& core, const void* p) {
    const char* begin = static_cast<const char*>(core.processBlock);
    return p >= begin && p < begin + core.processBlockSize;
}

// Delivers a text to the core's "iCom" as the parameter manager hands a write of "iMSG" over.
void writeInterCom(PX_AudioMan& core, const std::string& text) {
    // The index is passed by pointer and selects the message parameter. The length excludes the
    // terminating zero.
    int32_t index = PX_InterComObject::kParamMessage;
    core.interCom->complexParameterChanged(&index, text.c_str(), static_cast<int32_t>(text.size()));
}

// A named object that notes its destruction.
class Tracked : public PX_Object {
public:
    // Keeps the name pointer rather than a copy, so the caller must keep the string alive; the
    // attach test holds the names in a vector for that reason.
    Tracked(const char* n, int* deaths) : name(n), deaths(deaths) {}
    // Each destruction bumps the shared counter, which shows how many objects the core deleted.
    ~Tracked() override { ++*deaths; }
    const char* getName() const override { return name; }
    const char* name;
    int* deaths;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_AudioMan_suite)

BOOST_AUTO_TEST_CASE(a_new_core_holds_the_constructor_defaults) {
    // Created before the core so the constructor's log lines are captured.
    PX_Test::LogCapture log;
    ModuleTest::TestCore core;
    // The constructor logs the platform name.
    BOOST_TEST(log.contains("Linux"));
    const PX_PluginInfo& info = *core.getPluginInfo();
    BOOST_TEST(std::string(info.pluginName) == "PX_Plugin");
    BOOST_TEST(std::string(info.makerName) == "navo");
    BOOST_TEST(std::string(info.componentName) == "PX_PluginComponent");
    BOOST_TEST(std::string(info.productName) == "PX_Plugin");
    BOOST_TEST(info.numInputs == 1);
    BOOST_TEST(info.rendererKind == 1u);
    BOOST_TEST(info.numChannels == 2u);
    BOOST_TEST(info.reportedLatency == 16);
    BOOST_TEST(info.furtherValues[0] == 137);
    BOOST_TEST(info.furtherValues[1] == 32);
    BOOST_TEST(info.furtherValues[2] == 64);
    BOOST_TEST(info.furtherValues[3] == 0);
    BOOST_TEST(std::string(core.getHostName()) == "unknown");
    BOOST_TEST(std::string(core.getPluginAPI()) == "unknown");
    BOOST_TEST(std::string(core.objectHost->getName()) == "AudioHost");
    BOOST_TEST(core.typeMask == PX_Object::kTypeAudioMan);
    BOOST_TEST(core.getPage() == -1);
    BOOST_TEST(core.getRenderMode() == -1);
    BOOST_TEST(core.lastParameterSet == -1);
    BOOST_TEST(core.initState.load() == 0);
    BOOST_TEST(std::string(core.getName()) == "AudioMan");
    // Transform i has 256 << i points: 256, 512, 1024 and so on.
    for (int32_t i = 0; i < PX_AudioMan::kNumTransforms; ++i)
        BOOST_TEST(core.getTransform(i)->getLength() == (256u << i));
    BOOST_TEST(core.analysisTransform->getLength() == 2048u);
    float *in = nullptr, *out = nullptr, *middle = nullptr;
    core.getAnalysisBuffers(&in, &out, &middle);
    // Masking with 15 checks for 16-byte alignment.
    BOOST_TEST((reinterpret_cast<uintptr_t>(in) & 15) == 0u);
    // The analysis input starts as a unit impulse: 1 at index 0 and 0 elsewhere, spot-checked at 1
    // and 2047.
    BOOST_TEST(in[0] == 1.0f);
    BOOST_TEST(in[1] == 0.0f);
    BOOST_TEST(in[2047] == 0.0f);
    // The middle pointer sits half way into the 2048-float output.
    BOOST_TEST(middle == out + 1024);
    // A bare TestCore has neither instance record nor count, unlike the harness cores below.
    BOOST_TEST(core.getInstanceRecord() == nullptr);
    BOOST_TEST(core.getInstanceCount() == 0);
}

// Two cores with the same identifier share one record, and its count is 2.
BOOST_AUTO_TEST_CASE(cores_of_one_identifier_share_and_count_one_record) {
    auto first = std::make_unique<CoreHarness::Core>(kMarloID);
    auto second = std::make_unique<CoreHarness::Core>(kMarloID);
    BOOST_TEST_REQUIRE(first->getInstanceRecord() != nullptr);
    BOOST_TEST(first->getInstanceRecord() == second->getInstanceRecord());
    BOOST_TEST(first->getInstanceCount() == 2);
    {
        PX_Test::LogCapture log;
        // Destroying one instance lowers the count to 1 and logs nothing about the record.
        first.reset();
        BOOST_TEST(second->getInstanceCount() == 1);
        BOOST_TEST(!log.contains("PX_InstanceRecs["));
    }
    PX_InstanceRecord* record = second->getInstanceRecord();
    PX_Test::LogCapture log;
    // The last instance takes the count to 0, but the record keeps its identifier. Its release is
    // logged with the record's index in the table.
    second.reset();
    BOOST_TEST(record->instanceCount == 0);
    BOOST_TEST(record->pluginID == kMarloID); // the record lives on until unload
    BOOST_TEST(log.contains("PX_InstanceRecs[ " + std::to_string(PX_InstanceRecs::indexOf(kMarloID)) +
                            " ].preferences == NULL: 1"));
}

BOOST_AUTO_TEST_CASE(an_unknown_identifier_is_logged_and_keeps_the_defaults) {
    PX_Test::LogCapture log;
    // The unknown identifier is printed in the alert as eight hexadecimal digits, and the
    // constructor defaults stay in place.
    CoreHarness::Core core(PX_FourCC("XYZW"));
    BOOST_TEST(log.contains("ALERT! No plug-in definition for Plug-In ID 58595A57"));
    BOOST_TEST(core.getPluginID() == PX_FourCC("XYZW"));
    BOOST_TEST(core.pluginInfo.numChannels == 2u);
    BOOST_TEST(core.pluginInfo.numInputs == 1);
    BOOST_TEST(core.pluginInfo.rendererKind == 1u);
    BOOST_TEST(core.getInstanceCount() == 1); // counted all the same
}

// The record table holds 32 identifiers. The 33rd distinct one gets nullptr, and a repeated
// identifier reuses its record (5 goes to count 2). Identifier 0 is refused. removeInstance
// returns -1 for an identifier with no record, and otherwise the remaining count (5 goes from 2 to
// 1). The reset at both ends keeps records from other tests out of the count and keeps this test's
// records from leaking.
BOOST_AUTO_TEST_CASE(a_33rd_identifier_finds_no_record) {
    PX_InstanceRecs::resetForTesting();
    for (uint32_t id = 1; id <= 32; ++id) BOOST_TEST(PX_InstanceRecs::addInstance(id) != nullptr);
    BOOST_TEST(PX_InstanceRecs::addInstance(33) == nullptr);
    BOOST_TEST(PX_InstanceRecs::addInstance(5)->instanceCount == 2);
    BOOST_TEST(PX_InstanceRecs::addInstance(0) == nullptr);
    BOOST_TEST(PX_InstanceRecs::removeInstance(33) == -1);
    BOOST_TEST(PX_InstanceRecs::removeInstance(5) == 1);
    PX_InstanceRecs::resetForTesting();
}

// Lookups are by identifier or by name. Name matching is case-sensitive ("marlo" fails), and
// identifier 0 finds nothing. A tag list is nullptr both for an unknown product and for Marlo's
// "Categories".
BOOST_AUTO_TEST_CASE(the_definition_table_and_the_export) {
    const PX_PluginDefinition* row = findPluginDefinitionByID(kMarloID);
    BOOST_TEST_REQUIRE(row != nullptr);
    BOOST_TEST(row->kind == 9);
    BOOST_TEST(std::string(row->productName) == "Marlo");
    BOOST_TEST(row->manufacturerID == PX_FourCC("NVfX"));
    BOOST_TEST(std::string(row->makerName) == "navo");
    BOOST_TEST(row->numInputs == 1);
    BOOST_TEST(row->numChannels == 2);
    BOOST_TEST(row->rendererKind == 1);
    BOOST_TEST(row->reserved10 == 920);
    BOOST_TEST(row->reserved11 == 673);
    BOOST_TEST(findPluginDefinitionByName("Marlo") == row);
    BOOST_TEST(findPluginDefinitionByName("marlo") == nullptr);
    BOOST_TEST(findPluginDefinitionByID(0) == nullptr);
    BOOST_TEST(getPluginTagList("Marlo", "Categories") == nullptr);
    BOOST_TEST(getPluginTagList("Nope", "Features") == nullptr);

    PX_Test::LogCapture log;
    // Index 0 returns the first row's name and logs the index. Index 1 is the terminating row,
    // whose name is empty. Indices before or past the table also return an empty name.
    BOOST_TEST(std::string(getPlugName(0)) == "Marlo");
    BOOST_TEST(log.contains("getPlugName 0"));
    BOOST_TEST(std::string(getPlugName(1)) == "");  // the row that ends the table
    BOOST_TEST(std::string(getPlugName(-3)) == ""); // no row at all
    BOOST_TEST(std::string(getPlugName(40)) == "");
}

BOOST_AUTO_TEST_CASE(initialisation_builds_the_instance_in_order) {
    Adapter adapter;
    CoreHarness::Core& core = *adapter.core;
    // The Adapter has run initialisation to completion, which leaves initState at 2.
    BOOST_TEST(core.initState.load() == 2);
    const std::vector<std::string> order = {"createParameterManager",      "createModules",
                                            "setupParameterManager",       "postInitialize",
                                            "loadSharedPreferences first", "finishParameterManager"};
    // The harness core records each hook by name. The "first" suffix marks the first instance of
    // the identifier; the default preset test shows a second instance recording the name without
    // it.
    BOOST_TEST(core.calls == order, boost::test_tools::per_element());

    // The tree: the parameter manager first, "iCom" under it, then the product's modules.
    BOOST_TEST_REQUIRE(core.mainCircuit != nullptr);
    BOOST_TEST(std::string(core.mainCircuit->getName()) == "main: Main Loop Circuit");
    BOOST_TEST(core.mainCircuit->getCircuitChannels() == 16);
    // Tree order: the parameter manager is the main circuit's first child, iCom is the manager's
    // first child, then Tape and the inspector follow as siblings of the manager.
    BOOST_TEST(core.mainCircuit->firstChildModule() == core.getParaMan());
    BOOST_TEST(core.parameterTarget == core.getParaMan());
    BOOST_TEST_REQUIRE(core.interCom != nullptr);
    BOOST_TEST(core.getParaMan()->firstChildModule() == core.interCom);
    BOOST_TEST(std::string(core.interCom->getName()) == "iCom");
    BOOST_TEST(core.interCom->getCapacity() == 64);
    BOOST_TEST(core.interCom->getMessageLength() == 512);
    BOOST_TEST(core.getParaMan()->nextModule() == core.tape);
    BOOST_TEST(core.tape->nextModule() == core.inspector);
    BOOST_TEST(core.tape->host == core.host);

    // The process record and the modules' blocks in one aligned block.
    PX_ProcessDescription* pd = core.getProcessDescription();
    BOOST_TEST_REQUIRE(pd != nullptr);
    // The process description is 16-byte aligned. It shares the single process block with the
    // latency carry buffers and the modules' parameter and state blocks.
    BOOST_TEST((reinterpret_cast<uintptr_t>(pd) & 15) == 0u);
    BOOST_TEST(inBlock(core, pd));
    BOOST_TEST(pd->version == 0x10300);
    BOOST_TEST(pd->tempo == 120.0);
    BOOST_TEST(pd->quartersPerBar == 4.0f);
    BOOST_TEST(pd->position == 0.0);
    BOOST_TEST(pd->controllerSmoothing == 2);
    BOOST_TEST(pd->simdLevel == 3);
    BOOST_TEST(pd->numCircuitChannels == 16);
    BOOST_TEST(inBlock(core, core.latencyCarryBuffers));
    BOOST_TEST(inBlock(core, core.tape->getParameterBlock()));
    BOOST_TEST(inBlock(core, core.tape->getStateBlock(0)));
    BOOST_TEST((reinterpret_cast<uintptr_t>(core.tape->getParameterBlock()) & 15) == 0u);
    // No circuit channel input is connected after initialisation.
    for (int32_t c = 0; c < 16; ++c) BOOST_TEST(!pd->inputs[c]);

    // Module table, name rows, chains.
    BOOST_TEST(pd->numModules == 5); // main, PCore, iCom, Tape, Insp1
    BOOST_TEST_REQUIRE(pd->moduleTable != nullptr);
    // Each module's index equals its position in the module table.
    for (int32_t i = 0; i < pd->numModules; ++i) BOOST_TEST(pd->moduleTable[i]->getModuleIndex() == i);
    BOOST_TEST(core.getNumParameterGroups() == 5);
    BOOST_TEST(std::string(core.getModuleName(core.tape->getModuleIndex())) == "Tape: Tape");
    // The process description's chain head is the core's own next link, so MIDI dispatched through
    // the description enters the same chain.
    BOOST_TEST(pd->midiChainHead == core.PX_MidiEventChain::next);
    BOOST_TEST(core.PX_MidiEventChain::next != nullptr);

    // The parameter manager numbered the modules' parameters; the stopwatch and the timer run.
    BOOST_TEST(core.findParameterObject("PCore", "PAGE") != nullptr);
    BOOST_TEST(core.findParameterObject("Tape", "Gain") != nullptr);
    BOOST_TEST(core.findParameterObject("Tape", "PAGE") == nullptr);
    BOOST_TEST(core.findParameterObject("None", "Gain") == nullptr);
    BOOST_TEST_REQUIRE(core.stopwatch != nullptr);
    BOOST_TEST(std::string(core.stopwatch->getName()) == "watch: watch");
    BOOST_TEST(core.timerID != 0u);
    // The timer registry maps the timer identifier back to this core.
    BOOST_TEST(PX_AudioMan::findTimerCore(core.timerID) == &core);

    PX_Test::LogCapture log;
    PX_AudioObject* tape = core.tape;
    // A repeated initialise is logged and ignored, so the module and process pointers stay the
    // same.
    core.initialize(); // a second call changes nothing
    BOOST_TEST(log.contains("PX_AudioMan::initialize called again, ignored"));
    BOOST_TEST(core.tape == tape);
    BOOST_TEST(core.getProcessDescription() == pd);
}

BOOST_AUTO_TEST_CASE(modules_are_found_by_long_or_short_name) {
    Adapter adapter;
    CoreHarness::Core& core = *adapter.core;
    BOOST_TEST(core.findModule("Tape") == core.tape);
    BOOST_TEST(core.findModule("Inspector1") == core.inspector);
    BOOST_TEST(core.findModule("Insp1") == core.inspector);
    // "Core" resolves to the parameter manager, although findParameterObject names it "PCore".
    BOOST_TEST(core.findModule("Core") == core.getParaMan());
    BOOST_TEST(core.findModule("iCom") == core.interCom);
    // A prefix such as "Insp" does not match, and the product name is not a module. Group 99 is
    // out of range for both lookups.
    BOOST_TEST(core.findModule("Insp") == nullptr);
    BOOST_TEST(core.findModule("Marlo") == nullptr);
    BOOST_TEST(core.findModuleOfParameterGroup(core.tape->getModuleIndex()) == core.tape);
    BOOST_TEST(core.findModuleOfParameterGroup(99) == nullptr);
    BOOST_TEST(core.getModuleName(99) == nullptr);
}

BOOST_AUTO_TEST_CASE(the_host_name_selects_the_reporting_mode) {
    struct Case {
        std::string name;
        int32_t mode;
    };
    // "Cuba" already selects mode 3 while "Cub" and lower-case "cubase" do not; "Nuendo" also
    // selects mode 3.
    const Case cases[] = {{"Cubase 12", 3}, {"Cuba", 3}, {"Nuendo", 3},
                          {"cubase", 0},    {"Cub", 0},  {"Live", 0}};
    for (const Case& c : cases) {
        PX_Test::LogCapture log;
        ModuleTest::TestCore core;
        core.setHostName(c.name.c_str());
        BOOST_TEST(core.reportingMode.load() == c.mode, c.name);
        BOOST_TEST(log.contains("HOST '" + c.name + "'"));
        // The safe-reporting line appears only for the mode-3 cases.
        BOOST_TEST(log.contains("Cubase/Nuendo safe reporting activated") == (c.mode == 3), c.name);
    }
    ModuleTest::TestCore core;
    const std::string longName(200, 'h');
    core.setHostName(longName.c_str());
    // A 200-character name is cut to its first 127 characters.
    BOOST_TEST(std::string(core.getHostName()) == longName.substr(0, 127));
    PX_Test::LogCapture log;
    core.setPluginAPI("VST3");
    BOOST_TEST(std::string(core.getPluginAPI()) == "VST3");
    BOOST_TEST(log.contains("API 'VST3'"));
}

BOOST_AUTO_TEST_CASE(a_new_page_is_written_and_told_to_the_host_in_two_calls) {
    Adapter adapter;
    CoreHarness::Core& core = *adapter.core;
    const int32_t pageParameter = core.findParameterObject("PCore", "PAGE")->ParamID;
    // Changing the page makes two host calls: {1, PAGE parameter id}, then {0, new page}.
    core.setPage(3);
    const std::vector<HostCall> expected = {{1, pageParameter}, {0, 3}};
    BOOST_TEST(adapter.hostCalls == expected, boost::test_tools::per_element());
    BOOST_TEST(core.getPage() == 3);
    BOOST_TEST(core.getParameterValue(pageParameter, false) == 3.0f);
    adapter.hostCalls.clear();
    // Setting the page it already has makes no host call.
    core.setPage(3);
    BOOST_TEST(adapter.hostCalls.empty());
}

BOOST_AUTO_TEST_CASE(latency_reaches_the_host_by_reporting_mode) {
    // For each mode: reports after one tick, after a reset, after one more tick.
    struct Case {
        int32_t mode;
        int32_t afterTick, afterReset, afterNextTick;
    };
    // Reading the table: modes 0 and 1 report on the first tick, mode 2 on the reset, mode 3 on
    // the tick after the reset, and mode 4 never. Mode 4 alone leaves latencyChanged at 1.
    const Case cases[] = {{0, 1, 0, 0}, {1, 1, 0, 0}, {2, 0, 1, 0}, {3, 0, 0, 1}, {4, 0, 0, 0}};
    for (const Case& c : cases) {
        Adapter adapter;
        CoreHarness::Core& core = *adapter.core;
        core.reportingMode.store(c.mode);
        core.setLatencySamples(100);
        const auto reports = [&] {
            int32_t n = 0;
            // Only code 3 with value 100 counts as a latency report.
            for (const HostCall& call : adapter.hostCalls) n += call == HostCall{3, 100};
            return n;
        };
        Adapter::tick();
        BOOST_TEST(reports() == c.afterTick, "mode " << c.mode);
        core.reset();
        BOOST_TEST(reports() == c.afterTick + c.afterReset, "mode " << c.mode);
        Adapter::tick();
        BOOST_TEST(reports() == c.afterTick + c.afterReset + c.afterNextTick, "mode " << c.mode);
        BOOST_TEST(core.latencyChanged.load() == (c.mode == 4 ? 1 : 0), "mode " << c.mode);
    }
    // Mode 1 reports once a second: the 20th tick after the last report.
    Adapter adapter;
    adapter.core->reportingMode.store(1);
    // Latency is still unset here, so this tick only restarts the countdown.
    Adapter::tick(); // the first tick runs the countdown out
    adapter.core->setLatencySamples(50);
    // Ticks 1 to 19 after the countdown restarts stay silent; tick 20 sends {3, 50}.
    Adapter::tick(19);
    BOOST_TEST(adapter.hostCalls.empty());
    Adapter::tick();
    const std::vector<HostCall> expected = {{3, 50}};
    BOOST_TEST(adapter.hostCalls == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(host_callbacks_wait_for_the_end_of_initialisation) {
    // Built without an Adapter, so initialisation never finishes.
    auto core = std::make_unique<CoreHarness::Core>();
    std::vector<HostCall> calls;
    core->setHostCallback(
        [](int32_t code, int32_t value, void* d) {
            static_cast<std::vector<HostCall>*>(d)->push_back({code, value});
        },
        &calls);
    // Code 3 is not delivered while initialisation is unfinished, but the preferences-changed
    // message below still reaches the host as {8, 0}.
    core->callHost(3, 1);
    BOOST_TEST(calls.empty());
    core->receive(nullptr, PX_AudioMan::kMessagePreferencesChanged, 0, nullptr); // told at once
    const std::vector<HostCall> expected = {{8, 0}};
    BOOST_TEST(calls == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(the_base_latency_preference_adds_16_reported_frames) {
    Adapter adapter;
    CoreHarness::Core& core = *adapter.core;
    core.setLatencySamples(100);
    // With the base-latency preference off, the reported latency equals the samples set: 100.
    BOOST_TEST(core.pluginInfo.reportedLatency == 100);
    // Cleared so that the check below sees only the flag raised by the preference.
    core.latencyChanged.store(0);
    core.setAudioPreferenceValue(1, 1);
    // Turning preference 1 on adds 16 frames: 100 + 16 = 116.
    BOOST_TEST(core.pluginInfo.reportedLatency == 116);
    BOOST_TEST(core.latencyChanged.load() == 1);
    BOOST_TEST(core.getAudioPreferenceValue(1) == 1);
    core.setAudioPreferenceValue(4, 0);
    // Preference 4 is written into the process description's controllerSmoothing.
    BOOST_TEST(core.getProcessDescription()->controllerSmoothing == 0);
    PX_Test::LogCapture log;
    core.setAudioPreferenceValue(6, 1);
    // Type 6 is not a stored preference. The write is logged and ignored, and it reads back as 0.
    BOOST_TEST(log.contains("type 6 ignored"));
    BOOST_TEST(core.getAudioPreferenceValue(6) == 0);
}

BOOST_AUTO_TEST_CASE(the_watchdog_alerts_once_per_process_and_idle_gets_milliseconds) {
    FakeClock clock;
    // The watchdog alerts once per process, so it is re-armed before this test and again at its
    // end.
    PX_AudioMan::rearmWatchdogForTesting();
    Adapter adapter;
    CoreHarness::Core& core = *adapter.core;
    Adapter::tick();
    fakeNow += 50000000; // 50 ms
    Adapter::tick();
    BOOST_TEST_REQUIRE(core.idles.size() == 2u);
    // Idle receives the milliseconds between ticks: 50,000,000 ns gives 50.0.
    BOOST_TEST(core.idles[1] == 50.0f);

    core.stopwatch->startStop(PX_StopWatch::kModeStart, 64, 48000.0);
    // 1999 ms of running render stays within the 2-second limit.
    fakeNow += 1999000000; // within the limit
    {
        PX_Test::LogCapture log;
        Adapter::tick();
        BOOST_TEST(!log.contains("Render longer"));
    }
    // The extra 2 ms brings the render to 2001 ms, so the next tick alerts.
    fakeNow += 2000000;
    {
        PX_Test::LogCapture log;
        Adapter::tick();
        Adapter::tick();
        BOOST_TEST(log.text().find("ALERT: Render longer than 2 sec. Crash?") != std::string::npos);
        // The first and last occurrences of the text are at the same place, so there is exactly
        // one alert across two ticks.
        BOOST_TEST(log.text().find("Render longer") == log.text().rfind("Render longer"));
    }
    Adapter second;
    second.core->stopwatch->startStop(PX_StopWatch::kModeStart, 64, 48000.0);
    fakeNow += 3000000000ull;
    PX_Test::LogCapture log;
    Adapter::tick();
    // A second core's render, 3 s long, gets no alert because the process has already alerted
    // once.
    BOOST_TEST(!log.contains("Render longer")); // once per process
    // Both stopwatches are stopped so that no running render is left behind when the cores go
    // away.
    core.stopwatch->startStop(PX_StopWatch::kModeStop, 64, 48000.0);
    second.core->stopwatch->startStop(PX_StopWatch::kModeStop, 64, 48000.0);
    PX_AudioMan::rearmWatchdogForTesting();
}

BOOST_AUTO_TEST_CASE(a_deleted_core_leaves_the_timer_and_its_registry) {
    const int32_t before = PX_Platform::getActiveTimerCount();
    Adapter adapter;
    const uintptr_t id = adapter.core->timerID;
    BOOST_TEST(PX_Platform::getActiveTimerCount() == before + 1);
    // Adapter::tick returns how many timer callbacks it delivered; one core receives all 3.
    BOOST_TEST(Adapter::tick(3) == 3);
    adapter.shutDown();
    BOOST_TEST(PX_AudioMan::findTimerCore(id) == nullptr);
    BOOST_TEST(PX_Platform::getActiveTimerCount() == before);
    // After shutdown the timer is gone, so no callback is delivered.
    BOOST_TEST(Adapter::tick(10) == 0);
}

// Fault mended: the timer was stopped only by the base destructor, after a derived core's
// destructor had run, so a tick could call into a half-destroyed object. A derived core stops the
// callbacks first; after that no tick arrives, and a second stop does nothing.
BOOST_AUTO_TEST_CASE(stopping_the_callbacks_ends_the_ticks_before_destruction) {
    const int32_t before = PX_Platform::getActiveTimerCount();
    Adapter adapter;
    const uintptr_t id = adapter.core->timerID;
    adapter.core->stopCallbacks();
    // stopCallbacks zeroes the timer identifier, removes the registry entry and releases the
    // platform timer.
    BOOST_TEST(adapter.core->timerID == 0u);
    BOOST_TEST(PX_AudioMan::findTimerCore(id) == nullptr);
    BOOST_TEST(PX_Platform::getActiveTimerCount() == before);
    BOOST_TEST(Adapter::tick(3) == 0);
    // A second stop leaves the active timer count unchanged.
    adapter.core->stopCallbacks();
    BOOST_TEST(PX_Platform::getActiveTimerCount() == before);
}

BOOST_AUTO_TEST_CASE(a_second_reset_counts_only_inside_a_block) {
    Adapter adapter;
    CoreHarness::Core& core = *adapter.core;
    adapter.setSampleRate(48000.0);
    const int32_t resets = core.tape->resets;
    // Outside a block every reset reaches the modules: a rate change after a state restore
    // must not be lost before the next block.
    core.reset();
    core.reset();
    BOOST_TEST(core.tape->resets == resets + 2);
    BOOST_TEST(core.resetNesting == 0);
    // After a reset the output carry is empty and the input carry holds 16 frames.
    BOOST_TEST(core.carriedOutputFrames == 0);
    BOOST_TEST(core.carriedInputFrames == 16);

    // Inside a block the first reset runs and later ones only count.
    core.rendering.store(1);
    // Cleared so that nesting counts from zero inside the block.
    core.resetNesting = 0;
    core.reset();
    BOOST_TEST(core.resetNesting == 1);
    // Planted values show whether the nested reset clears the carry state.
    core.latencyCarryBuffers[5] = 0.5f;
    core.carriedOutputFrames = 7;
    core.reset();
    BOOST_TEST(core.resetNesting == 2);
    // Only the first reset inside the block reached the modules, so Tape has one more reset than
    // before, not two.
    BOOST_TEST(core.tape->resets == resets + 3);
    BOOST_TEST(core.latencyCarryBuffers[5] == 0.5f);
    BOOST_TEST(core.carriedOutputFrames == 7);
    core.rendering.store(0);
    core.reset();
    // Once rendering is off, the reset clears the carry buffers and sets resetPending.
    BOOST_TEST(core.latencyCarryBuffers[5] == 0.0f);
    BOOST_TEST(core.resetPending.load() == 1);
}

BOOST_AUTO_TEST_CASE(raw_midi_bytes_become_chain_events) {
    struct Case {
        std::vector<uint8_t> bytes;
        int32_t used;
        bool event;
        Received expected;
    };
    // The third byte of the channel-pressure case is not consumed. The three pitch-bend cases
    // build a 14-bit value as (msb << 7) | lsb, subtract 8192 and divide by 8192. For example,
    // 0x40 0x00 gives 8192, which maps to 0. Pressure values are scaled by 0.007874016, which is
    // 1/127. Real-time, SysEx and status-less bytes consume nothing.
    const Case cases[] = {
        {{0x80, 60, 64}, 3, true, {0, 0, 60.0f, 0.0f, 7}},
        {{0x91, 60, 100}, 3, true, {0, 1, 60.0f, 100.0f, 7}},
        {{0x92, 61, 0}, 3, true, {0, 2, 61.0f, 0.0f, 7}},
        {{0xA3, 60, 127}, 3, true, {4, 3, 60.0f, 127 * 0.007874016f, 7}},
        {{0xD4, 64, 0}, 2, true, {4, 4, -1.0f, 64 * 0.007874016f, 7}},
        {{0xE0, 0x00, 0x40}, 3, true, {2, 0, 0.0f, 0.0f, 7}},
        {{0xE5, 0x7F, 0x7F}, 3, true, {2, 5, 0.0f, 8191.0f / 8192.0f, 7}},
        {{0xEF, 0x00, 0x00}, 3, true, {2, 15, 0.0f, -1.0f, 7}},
        {{0xF8, 0, 0}, 0, false, {}},
        {{0xF0, 0x7E, 0x7F}, 0, false, {}},
        {{0x3C, 0x40, 0}, 0, false, {}},
    };
    for (const Case& c : cases) {
        ModuleTest::TestCore core;
        Recorder chain;
        core.PX_MidiEventChain::next = &chain;
        // The return value is the number of bytes consumed, and 7 is the event time.
        BOOST_TEST(core.receiveMidiBytes(c.bytes.data(), 7) == c.used);
        // Parsed events reach the chain only after the buffers are swapped and the range 0 to 64
        // is dispatched.
        core.swapMidiBuffers();
        core.dispatchMidiEvents(0, 64);
        // REQUIRE stops the case before events[0] is read from an empty list.
        BOOST_TEST_REQUIRE(chain.events.size() == (c.event ? 1u : 0u));
        if (!c.event) continue;
        const Received& e = chain.events[0];
        BOOST_TEST(e.type == c.expected.type);
        BOOST_TEST(e.id == c.expected.id);
        BOOST_TEST(e.field1 == c.expected.field1);
        BOOST_TEST(e.field2 == c.expected.field2);
        BOOST_TEST(e.time == 7u);
    }
}

BOOST_AUTO_TEST_CASE(controllers_and_programs_go_to_their_handlers) {
    Adapter adapter;
    CoreHarness::Core& core = *adapter.core;
    const uint8_t controller[3] = {0xB3, 7, 100};
    // A control change goes to the controller handler with channel 3, controller 7, value 100 and
    // the given time.
    BOOST_TEST(core.receiveMidiBytes(controller, 12) == 3);
    BOOST_TEST_REQUIRE(core.controllers.size() == 1u);
    BOOST_TEST(core.controllers[0].channel == 3);
    BOOST_TEST(core.controllers[0].controller == 7);
    BOOST_TEST(core.controllers[0].value == 100);
    BOOST_TEST(core.controllers[0].time == 12);

    const uint8_t program[2] = {0xC0, 5};
    // A program change consumes two bytes. The handler is called either way, but the host hears
    // {2, 0} only when the handler answers true.
    BOOST_TEST(core.receiveMidiBytes(program, 0) == 2);
    BOOST_TEST(adapter.hostCalls.empty()); // no stored program was applied
    core.programAnswer = true;
    BOOST_TEST(core.receiveMidiBytes(program, 0) == 2);
    const std::vector<int32_t> programs = {5, 5};
    BOOST_TEST(core.programs == programs, boost::test_tools::per_element());
    const std::vector<HostCall> expected = {{2, 0}};
    BOOST_TEST(adapter.hostCalls == expected, boost::test_tools::per_element());
    // Null input consumes nothing.
    BOOST_TEST(core.receiveMidiBytes(nullptr, 0) == 0);
}

BOOST_AUTO_TEST_CASE(intercom_messages_for_the_core_set_and_report_audio_preferences) {
    Adapter adapter;
    CoreHarness::Core& core = *adapter.core;
    // A set message addressed to AudioMan with the text "name:value" reaches the core as
    // "name=value".
    writeInterCom(core, "\\@AudioMan\\#COM_SET_AUDIO_PREF\\+SmoothMidiCtrls:SMOOTH");
    const std::vector<std::string> set = {"SmoothMidiCtrls=SMOOTH"};
    BOOST_TEST(core.preferencesSet == set, boost::test_tools::per_element());

    {
        PX_Test::LogCapture log;
        // Without ':' the message is logged and nothing is set.
        writeInterCom(core, "\\@AudioMan\\#COM_SET_AUDIO_PREF\\+SmoothMidiCtrls");
        BOOST_TEST(log.contains("no delimiter ':' found"));
        BOOST_TEST(core.preferencesSet.size() == 1u);
    }

    writeInterCom(core, "\\@AudioMan\\#COM_REQUEST_AUDIO_PREF\\+SmoothMidiCtrls");
    // A request writes its report into the transmit parameter, addressed to ViewMan with the form
    // "name:value".
    const char* report =
        static_cast<const char*>(core.interCom->getParameterData(PX_InterComObject::kParamTransmit));
    BOOST_TEST_REQUIRE(report != nullptr);
    BOOST_TEST(std::string(report) == "\\@ViewMan\\#COM_AUDIO_PREF_STATE_REPORT\\+SmoothMidiCtrls:LIGHT");

    PX_Test::LogCapture log;
    writeInterCom(core, "\\@AudioMan\\#COM_REQUEST_AUDIO_PREF\\+NKS Auto Map");
    BOOST_TEST(
        log.contains("PX_AudioMan received INTERCOM_MESSAGE_REQUEST_AUDIO_PREF but didn't find matching "
                     "preference"));
    // An unknown preference name is logged and queues nothing.
    BOOST_TEST(core.interCom->getQueued() == 0.0f);
    // An unrecognised command in a message to AudioMan changes nothing.
    writeInterCom(core, "\\@AudioMan\\#create report\\+for me"); // ignored
    BOOST_TEST(core.preferencesSet.size() == 1u);
}

BOOST_AUTO_TEST_CASE(the_swing_trigger_restarts_the_swing_at_the_position) {
    Adapter adapter;
    PX_ProcessDescription* pd = adapter.core->getProcessDescription();
    pd->position = 7.5;
    pd->swungPosition = 3.0;
    adapter.core->receive(nullptr, PX_AudioMan::kMessageSwingTrigger, 0, nullptr);
    // With swingTrigger at 0 the message leaves the swing fields alone.
    BOOST_TEST(pd->swingOrigin == 0.0); // trigger off: nothing
    pd->swingTrigger = 1;
    adapter.core->receive(nullptr, PX_AudioMan::kMessageSwingTrigger, 0, nullptr);
    // With the trigger set, the swing origin moves to the current position (7.5) and the swung
    // position restarts at 0.
    BOOST_TEST(pd->swingOrigin == 7.5);
    BOOST_TEST(pd->swungPosition == 0.0);
}

BOOST_AUTO_TEST_CASE(the_render_mode_is_announced_only_when_it_changes) {
    ModuleTest::TestCore core;
    {
        PX_Test::LogCapture log;
        core.setRenderMode(2);
        BOOST_TEST(log.contains("PX_Message_RenderModeChanged! 2"));
    }
    PX_Test::LogCapture log;
    // Setting the same render mode again produces no log output.
    core.setRenderMode(2);
    BOOST_TEST(log.text().empty());
    BOOST_TEST(core.getRenderMode() == 2);
}

BOOST_AUTO_TEST_CASE(midi_learn_targets_are_listed_up_to_eight) {
    ModuleTest::TestCore core;
    // setMidiLearnTarget replaces the list with a single target.
    core.setMidiLearnTarget(12);
    BOOST_TEST(core.numMidiLearnTargets == 1);
    BOOST_TEST(core.midiLearnTargets[0] == 12);
    // Adding 20 onwards fills slots 1 to 7, so 26 lands in slot 7; 27 to 29 and the later -1 do
    // not change the count of 8.
    for (int32_t p = 20; p < 30; ++p) core.addMidiLearnTarget(p);
    core.addMidiLearnTarget(-1);
    BOOST_TEST(core.numMidiLearnTargets == 8);
    BOOST_TEST(core.midiLearnTargets[7] == 26);
    // Setting -1 empties the list and writes -1 into slot 0.
    core.setMidiLearnTarget(-1);
    BOOST_TEST(core.numMidiLearnTargets == 0);
    BOOST_TEST(core.midiLearnTargets[0] == -1);
    PX_Test::LogCapture log;
    // An unknown page returns nullptr and is logged.
    BOOST_TEST(core.getPageInfo(4) == nullptr);
    BOOST_TEST(log.contains("can't find page 4"));
}

BOOST_AUTO_TEST_CASE(attached_objects_fill_16_slots_and_die_with_the_core) {
    int deaths = 0;
    std::vector<std::string> names;
    for (int i = 0; i < 16; ++i) names.push_back("object " + std::to_string(i));
    Tracked spare("spare", &deaths);
    auto core = std::make_unique<ModuleTest::TestCore>();
    // Allocated on the heap because the core deletes the objects it holds; each attach returns its
    // slot index.
    for (int i = 0; i < 16; ++i) BOOST_TEST(core->attachObject(new Tracked(names[i].c_str(), &deaths)) == i);
    // A 17th object gets 16, one past the last slot, and is not kept. The counter stays at 16,
    // showing the core did not delete the stack-held spare.
    BOOST_TEST(core->attachObject(&spare) == 16);
    BOOST_TEST(core->findAttachedObject("object 9") == core->attachedObjects[9]);
    // Names must match in full; "object" finds nothing.
    BOOST_TEST(core->findAttachedObject("object") == nullptr);
    BOOST_TEST(deaths == 0);
    core.reset();
    // Destroying the core deletes all 16 attached objects.
    BOOST_TEST(deaths == 16);
}

BOOST_AUTO_TEST_CASE(the_analysis_transform_runs_on_the_core_buffers) {
    ModuleTest::TestCore core;
    float *in = nullptr, *out = nullptr;
    core.getAnalysisBuffers(&in, &out, nullptr);
    core.runAnalysisFFT(false); // the unit impulse: every real part 1, every imaginary part 0
    // For the impulse, output entries 0 to 1024 are 1 and 1025 to 2047 are 0.
    for (int i = 0; i <= 1024; ++i) BOOST_TEST(out[i] == 1.0f);
    for (int i = 1025; i < 2048; ++i) BOOST_TEST(out[i] == 0.0f);
    core.runAnalysisFFT(true);
    // The inverse is unscaled: 2048 ones sum to 2048 at index 0.
    BOOST_TEST(in[0] == 2048.0f);
    BOOST_TEST(std::fabs(in[1]) < 1e-3f);

    // With the sign flip the forward spectrum is scaled by 2 below and by -2 above the middle,
    // and the inverse sees the upper half negated and leaves it as it was.
    core.pluginInfo.analysisSignFlip = 1;
    std::memset(in, 0, sizeof(float) * 2048);
    in[1] = 1.0f;
    core.runAnalysisFFT(false);
    // An independent transform of the same length gives the unflipped spectrum to compare against.
    PX_RealFFT reference(2048);
    std::vector<float> x(2048, 0.0f), spectrum(2048);
    x[1] = 1.0f;
    reference.forward(spectrum.data(), x.data());
    BOOST_TEST(out[3] == 2.0f * spectrum[3]);
    BOOST_TEST(out[1027] == -2.0f * spectrum[1027]);
    const float upper = out[1500];
    core.runAnalysisFFT(true);
    BOOST_TEST(out[1500] == upper);
}

BOOST_AUTO_TEST_CASE(preferences_load_only_for_a_named_product_with_a_file_system) {
    {
        PX_Test::LogCapture log;
        ModuleTest::TestCore core;
        // A bare TestCore has no product name, so loadPreferences logs nothing.
        core.loadPreferences();
        BOOST_TEST(!log.contains("loadPreferences()"));
    }
    {
        PX_Test::LogCapture log;
        // This core is built without a filesystem; initialise logs the alert and stops at
        // initState 1.
        CoreHarness::Core core(kMarloID, false);
        core.initialize();
        BOOST_TEST(log.contains("loadPreferences() - Marlo"));
        BOOST_TEST(log.contains("Plugin must call createFilesystem() in it's constructor!"));
        BOOST_TEST(core.initState.load() == 1); // initialisation stopped there
    }
    PX_Test::LogCapture log;
    Adapter adapter;
    // The first instance of the identifier makes the shared MIDI programs and published table.
    BOOST_TEST(log.contains("void PX_AudioMan::createMidiPrograms()"));
    BOOST_TEST(!log.contains("NO CParamTable in INSTANCE REC"));
    BOOST_TEST(adapter.core->getInstanceRecord()->publishedParameters != nullptr);
    BOOST_TEST(adapter.core->presetsLoaded.empty());
}

BOOST_AUTO_TEST_CASE(the_default_preset_is_loaded_when_it_exists) {
    Adapter first;
    const char text[] = "#default";
    // 8 is the text's length without the terminating zero, and the file is written through the
    // first instance's filesystem.
    BOOST_TEST_REQUIRE(first.core->filesystem->replaceFile(PX_FilePath("/patches/default.pxt"), text, 8));
    // The second instance finds the file during its own initialisation and loads it.
    Adapter second;
    const std::vector<std::string> loaded = {"/patches/default.pxt"};
    BOOST_TEST(second.core->presetsLoaded == loaded, boost::test_tools::per_element());
    const std::vector<std::string>& calls = second.core->calls;
    // The hook is recorded once under its plain name, the form used by an instance that is not
    // first.
    BOOST_TEST(std::count(calls.begin(), calls.end(), "loadSharedPreferences") ==
               1); // not the first instance
    BOOST_TEST(std::count(calls.begin(), calls.end(), "defaultOn") == 1);
    BOOST_TEST(std::count(calls.begin(), calls.end(), "defaultOff") == 1);
}

BOOST_AUTO_TEST_CASE(a_block_swaps_the_midi_buffers_and_is_timed) {
    Adapter adapter;
    CoreHarness::Core& core = *adapter.core;
    adapter.setSampleRate(44100.0);
    Recorder chain;
    core.PX_MidiEventChain::next = &chain;
    // The event is queued at time 3, before any block runs.
    core.receiveEvent(0, 0, 60.0f, 90.0f, 3);
    float left[64] = {}, right[64] = {};
    float* channels[2] = {left, right};
    adapter.runBlock(channels, channels, 2, 64);
    // The block itself delivered the event to the chain.
    BOOST_TEST(chain.events.size() == 1u);
    BOOST_TEST(!core.stopwatch->isRunning());
    // The stopwatch ran for this block alone, so it sums 64 samples and is stopped afterwards;
    // rendering is back to 0.
    BOOST_TEST(core.stopwatch->getSampleSum() == 64u);
    BOOST_TEST(core.rendering.load() == 0);
}

BOOST_AUTO_TEST_SUITE_END()
