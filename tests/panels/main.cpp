// Names the panels test module and runs every test under the ProcessHome global fixture.
#define BOOST_TEST_MODULE panels
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

using ProcessHome = PX_Test::ProcessHome;
BOOST_TEST_GLOBAL_FIXTURE(ProcessHome);
