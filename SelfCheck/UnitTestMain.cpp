// The test runner of the modules, compiled in here once (Boost.Test's single-header variant):
// linking Boost.Test's own library would make every host that loads the plug-in need it.
#define BOOST_TEST_NO_MAIN
#include <boost/test/included/unit_test.hpp>

#include "SelfCheck/UnitTestMain.h"

#include "PlexarFrame/runtime/PX_STD.h"
#include "SelfCheck/SelfCheck_Registry.h"
#include "SelfCheck/SelfCheck_RunFolder.h"

#include <exception>

// The self tests' global fixture: for the run it makes the runner log in its human-readable
// form whatever format the command line named (the runner keeps the formatter afterwards), and
// when the run ends or aborts it removes the run's folder.
struct log_config {
    log_config() {
        boost::unit_test::unit_test_log.set_formatter(new boost::unit_test::output::compiler_log_formatter);
    }
    ~log_config() { PX_SelfCheck::removeRunFolder(); }
};
BOOST_TEST_GLOBAL_FIXTURE(log_config);

boost::unit_test::test_suite* UnitTestInit(int, char*[]) {
    if (!PX_SelfCheck::casesRegistered)
        PX_STD::print("UnitTestInit: the self-check cases are not registered");
    PX_STD::setBreakOnAssert(false);
    return nullptr;
}

extern "C" __attribute__((visibility("default"))) int UnitTestMain(int argc, char* argv[]) {
    char programName[] = "Marlo";
    char* defaultArguments[] = {programName, nullptr};
    if (argc < 1 || !argv) {
        argc = 1;
        argv = defaultArguments;
    }
    int result = boost::exit_exception_failure;
    try {
        result = boost::unit_test::unit_test_main(&UnitTestInit, argc, argv);
    } catch (const std::exception& e) {
        PX_STD::print("UnitTestMain: the test runner failed: %s", e.what());
    } catch (...) {
        PX_STD::print("UnitTestMain: the test runner failed");
    }
    // An aborted run may have left its folder behind.
    PX_SelfCheck::removeRunFolder();
    return result;
}
