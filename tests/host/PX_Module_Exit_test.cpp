// A host that calls exit() while an instance and its editor are alive (the SDK's editor host does
// on an X error): the module's process-wide state outlives them, so the process ends quietly
// with status 0, under the sanitizers of the test build too.
#include "tests/support/PX_RunCommand.h"
#include "tests/support/PX_VirtualDisplay.h"

#include <boost/test/unit_test.hpp>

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

BOOST_AUTO_TEST_SUITE_END()
