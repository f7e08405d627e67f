// The module exports its three entry points and nothing else of ours: no symbol of the framework
// can bind to, or be bound by, another module in the host's process.
#include "ModuleSymbols.h"

#include <boost/test/unit_test.hpp>

#include <set>
#include <string>

BOOST_AUTO_TEST_SUITE(vst3_exports)

BOOST_AUTO_TEST_CASE(nm_shows_only_the_three_entry_points) {
    const std::set<std::string> defined = PX_Test::exportedSymbols(MARLO_VST3_MODULE);
    const std::set<std::string> expected = {"GetPluginFactory", "ModuleEntry", "ModuleExit"};
    BOOST_CHECK_EQUAL_COLLECTIONS(defined.begin(), defined.end(), expected.begin(), expected.end());
}

BOOST_AUTO_TEST_SUITE_END()
