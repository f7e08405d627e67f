// Window test module: the process home and the X server run as global fixtures before any test.
#define BOOST_TEST_MODULE window
#include "tests/support/PX_TestSupport.h"
#include "tests/window/WindowTestKit.h"

#include <boost/test/unit_test.hpp>

using ProcessHome = PX_Test::ProcessHome;
BOOST_TEST_GLOBAL_FIXTURE(ProcessHome);
using XServer = WindowTest::XServer;
BOOST_TEST_GLOBAL_FIXTURE(XServer);
