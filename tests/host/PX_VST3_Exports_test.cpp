// The module exports its three entry points, the build number and the self-test entry, and nothing
// else of ours (never "main"): no symbol of the framework can bind to, or be bound by, another
// module in the host's process.
#include "tests/host/ModuleSymbols.h"

#include <boost/test/unit_test.hpp>

#include <dlfcn.h>
#include <set>
#include <string>

BOOST_AUTO_TEST_SUITE(vst3_exports)

BOOST_AUTO_TEST_CASE(nm_shows_only_the_entry_points_the_build_number_and_the_self_test_entry) {
    const std::set<std::string> defined = PX_Test::exportedSymbols(MARLO_VST3_MODULE);
    const std::set<std::string> expected = {"GetPluginFactory", "ModuleEntry", "ModuleExit", "getBuildNo",
                                            "UnitTestMain"};
    BOOST_CHECK_EQUAL_COLLECTIONS(defined.begin(), defined.end(), expected.begin(), expected.end());
}

BOOST_AUTO_TEST_CASE(the_module_answers_its_build_number) {
    void* handle = ::dlopen(MARLO_VST3_MODULE, RTLD_NOW | RTLD_LOCAL);
    BOOST_REQUIRE(handle);
    auto getBuildNo = reinterpret_cast<int (*)()>(::dlsym(handle, "getBuildNo"));
    BOOST_REQUIRE(getBuildNo);
    BOOST_TEST(getBuildNo() == 4596);
    ::dlclose(handle);
}

BOOST_AUTO_TEST_SUITE_END()
