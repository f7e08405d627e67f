// Gives the Boost.Test module its name, foundation, for the test suites of the other files.
#define BOOST_TEST_MODULE foundation
#include <boost/test/unit_test.hpp>
