#include "PX_View/core/PX_ViewMan.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

BOOST_AUTO_TEST_SUITE(PX_ViewMan_suite)

// The view manager installs itself as the GUI objects' serial number source: each editor numbers
// its own objects from 0, one number per object.
BOOST_AUTO_TEST_CASE(gui_objects_draw_serial_numbers_from_their_view_manager) {
    PX_ViewMan editorA;
    PX_ViewMan editorB;
    PX_GuiObject a0(&editorA), a1(&editorA), b0(&editorB), alone, a2(&editorA);
    BOOST_TEST(a0.getSerialNumber() == 0);
    BOOST_TEST(a1.getSerialNumber() == 1);
    BOOST_TEST(a2.getSerialNumber() == 2);
    BOOST_TEST(b0.getSerialNumber() == 0);
    BOOST_TEST(alone.getSerialNumber() == 0);
    BOOST_TEST(a2.getViewMan() == &editorA);
    BOOST_TEST(b0.getViewMan() == &editorB);
    BOOST_TEST(editorA.nextSerialNumber() == 3);
}

BOOST_AUTO_TEST_SUITE_END()
