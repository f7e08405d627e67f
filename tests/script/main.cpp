// Names the script test module and installs ProcessHome as its global fixture.
#define BOOST_TEST_MODULE script
#include "PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

// ProcessHome is set up once for the whole module, before any case runs.
BOOST_TEST_GLOBAL_FIXTURE(PX_Test::ProcessHome);
