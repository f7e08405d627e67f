// A host that calls exit() while an instance and its editor are alive (the SDK's editor host does
// on an X error): the module's process-wide state outlives them, so the process ends quietly
// with status 0, under the sanitizers of the test build too. And a host that loads, uses and
// unloads a module twice: the module says nothing on the host's streams unless PX_LOG=stderr asks
// for its log, and then every unload reports a balanced memory record.
#include "tests/support/PX_RunCommand.h"
#include "tests/support/PX_VirtualDisplay.h"

#include <boost/test/unit_test.hpp>

#include <regex>
#include <string>

BOOST_AUTO_TEST_SUITE(module_exit)

BOOST_AUTO_TEST_CASE(exit_with_live_instances_and_editors_ends_with_status_0) {
    PX_Test::VirtualDisplay display("640x480x24");
    const struct {
        const char* api;
        const char* module;
        bool attach;
    } cases[] = {
        {"vst3", MARLO_VST3_MODULE, false}, // the view built by getSize, never attached
        {"vst3", MARLO_VST3_MODULE, true},  // the view open in a window
        {"vst2", MARLO_VST2_MODULE, false},
        {"vst2", MARLO_VST2_MODULE, true},
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT(c.api << (c.attach ? " with its editor open" : "")) {
            if (c.attach && display.name().empty()) {
                BOOST_TEST_MESSAGE("no Xvfb: the open editor is not tried");
                continue;
            }
            const std::string command = "DISPLAY=" + display.name() +
                                        " ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 " MODULE_EXIT_LOADER
                                        " " +
                                        c.api + " " + c.module + (c.attach ? " attach" : "") + " 2>&1";
            const PX_Test::CommandRun run = PX_Test::runCommand(command);
            BOOST_TEST(run.status == 0, run.out.substr(run.out.size() > 4000 ? run.out.size() - 4000 : 0));
            for (const char* sign : {"AddressSanitizer", "runtime error", "malloc()", "LeakSanitizer"})
                BOOST_TEST(run.out.find(sign) == std::string::npos, sign);
        }
    }
}

BOOST_AUTO_TEST_CASE(two_load_and_unload_cycles_are_silent_and_leave_the_memory_record_balanced) {
    for (const auto& [api, module] :
         {std::pair{"vst3", MARLO_VST3_MODULE}, std::pair{"vst2", MARLO_VST2_MODULE}}) {
        BOOST_TEST_CONTEXT(api) {
            const std::string loader = std::string(MODULE_EXIT_LOADER) + " " + api + " " + module + " cycles";
            // The host's streams stay empty by default: the log goes nowhere.
            const PX_Test::CommandRun quiet = PX_Test::runCommand("env -u PX_LOG " + loader);
            BOOST_TEST(quiet.status == 0);
            BOOST_TEST(quiet.out.empty(), quiet.out.substr(0, 2000));

            const PX_Test::CommandRun logged = PX_Test::runCommand("PX_LOG=stderr " + loader);
            BOOST_TEST(logged.status == 0);
            BOOST_TEST(logged.out.find("no deskTopFile found") != std::string::npos);
            const std::regex report(
                "PX_MemoryRecord closing down with ([0-9]+) allocations vs ([0-9]+) freed");
            int reports = 0;
            for (auto it = std::sregex_iterator(logged.out.begin(), logged.out.end(), report);
                 it != std::sregex_iterator(); ++it, ++reports)
                BOOST_TEST((*it)[1].str() == (*it)[2].str(), it->str());
            BOOST_TEST(reports == 2); // one report per unload
            BOOST_TEST(logged.out.find("awaiting") == std::string::npos, logged.out.substr(0, 2000));
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
