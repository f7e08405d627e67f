// The processor's own bookkeeping, linked in rather than loaded: what a host cannot see through
// the interface until later in a block (the report queue) or only by renaming its executable.
#include "tests/host/ProcessorKit.h"

#include "PlexarFrame/core/PX_AudioMan.h"

#include <boost/test/unit_test.hpp>

using namespace PX_VST3;

using PX_Test::InitializedProcessor;

BOOST_AUTO_TEST_SUITE(vst3_processor)

BOOST_AUTO_TEST_CASE(host_name_is_the_executable_file_name_without_a_lowercase_exe) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/usr/lib/ardour7/ardour-vst3-scanner", "ardour-vst3-scanner"},
        {"/usr/bin/ardour-7.3.0", "ardour-7.3.0"}, // a version is no extension
        {"C:\\Program Files\\Host\\Cubase.exe", "Cubase"},
        {"/opt/wine/HOST.EXE", "HOST.EXE"}, // only the lowercase form is cut
        {"luasession", "luasession"},
        {"", ""},
    };
    for (const auto& c : cases) BOOST_CHECK_EQUAL(PX_VST3_Processor::hostNameFromPath(c.path), c.name);
}

BOOST_FIXTURE_TEST_CASE(the_1025th_report_of_a_block_is_dropped, InitializedProcessor) {
    for (int32_t i = 0; i < PX_VST3_Processor::kReportQueueSize + 1; ++i)
        processor->meterChanged(i, 0x3F800000u + static_cast<uint32_t>(i));
    BOOST_REQUIRE_EQUAL(processor->getReportCount(), 1024);
    BOOST_CHECK_EQUAL(processor->getReports()[1023].index, 1023);
    BOOST_CHECK_EQUAL(processor->getReports()[1023].bits, 0x3F800000u + 1023u);
}

// The core's notifications reach the host as restart flags; others are ignored.
BOOST_FIXTURE_TEST_CASE(core_notifications_become_restarts, InitializedProcessor) {
    PX_AudioMan* core = processor->getCore();
    BOOST_REQUIRE(core);
    PX_Platform::advanceManualTimers(60); // the first tick reports the initial latency
    BOOST_REQUIRE(handler.waitForRestart(kLatencyChanged, 0));
    const std::size_t before = handler.restarts().size();
    core->callHost(2, 0);
    core->callHost(8, 0);
    core->callHost(0, 3); // page changes are the editor's
    core->callHost(77, 1);
    const auto restarts = handler.restarts();
    BOOST_REQUIRE_EQUAL(restarts.size(), before + 2);
    BOOST_CHECK_EQUAL(restarts[before].flags, kParamValuesChanged);
    BOOST_CHECK_EQUAL(restarts[before + 1].flags, kMidiCCAssignmentChanged);

    // terminate detaches the core first: nothing it says while going away reaches the host.
    core->callHost(3, 16);
    const std::size_t beforeTerminate = handler.restarts().size();
    processor->terminate();
    BOOST_CHECK_EQUAL(handler.restarts().size(), beforeTerminate);
    BOOST_CHECK(processor->getCore() == nullptr);
}

BOOST_FIXTURE_TEST_CASE(after_a_latency_change_the_first_question_is_logged, InitializedProcessor) {
    processor->getCore()->callHost(3, 0);
    log.clear();
    processor->getLatencySamples();
    processor->getLatencySamples();
    int lines = 0;
    for (const std::string& piece : log.pieces())
        if (piece.find("PX_VST3_Processor::getLatencySamples (") != std::string::npos) ++lines;
    BOOST_CHECK_EQUAL(lines, 1);
}

BOOST_AUTO_TEST_SUITE_END()
