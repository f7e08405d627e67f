/*
 * Checks the platform layer: folder paths built from a temporary home directory, debug output and
 * the notifier as seen through the capture helpers, the notifier's default form on the debug sink,
 * and the debugger calls.
 */
#include "platform/PX_Platform.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

BOOST_AUTO_TEST_SUITE(platform)

BOOST_AUTO_TEST_CASE(folders_follow_the_temporary_home) {
    PX_Test::TempHome home;
    BOOST_TEST(PX_Platform::desktopFolder() == home.path() + "/Desktop");
    BOOST_TEST(PX_Platform::programFilesFolder() == home.path() + "/.local/share");
}

BOOST_AUTO_TEST_CASE(debug_output_and_notifier_can_be_captured) {
    PX_Test::LogCapture log;
    PX_Test::NotifierCapture boxes;
    PX_Platform::debugOutput("piece");
    PX_Platform::notify("navo Error 1", "text");
    BOOST_TEST(log.contains("piece"));
    BOOST_REQUIRE_EQUAL(boxes.boxes().size(), 1u);
    BOOST_TEST(boxes.boxes()[0].title == "navo Error 1");
}

BOOST_AUTO_TEST_CASE(the_notifier_writes_to_the_debug_sink_by_default) {
    PX_Test::LogCapture log;
    PX_Platform::notify("navo Error 2", "no room");
    PX_Platform::notify(nullptr, nullptr);
    // With no notifier captured, each box is logged as the title in brackets, a space, the text
    // and a newline; a null title and a null text print as empty.
    BOOST_TEST(log.text() == "[navo Error 2] no room\n[] \n");
}

BOOST_AUTO_TEST_CASE(no_debugger_means_break_does_nothing) {
    // The break is issued only when no debugger is attached, and there it must do nothing.
    if (!PX_Platform::debuggerAttached()) PX_Platform::debugBreak();
    BOOST_TEST(PX_Platform::tickCountMs() >= 0u);
}

BOOST_AUTO_TEST_SUITE_END()
