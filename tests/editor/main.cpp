// Names the editor test module and runs the ProcessHome and XServer fixtures once around all of
// its tests.
#define BOOST_TEST_MODULE editor
#include "EditorKit.h"
#include "PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

using ProcessHome = PX_Test::ProcessHome;
BOOST_TEST_GLOBAL_FIXTURE(ProcessHome);
using XServer = EditorTest::XServer;
BOOST_TEST_GLOBAL_FIXTURE(XServer);
