/*
 * Checks that startProgram launches a program with its arguments passed exactly as given, and that
 * it returns an error number when nothing can be started.
 */
#include "platform/PX_Process.h"

#include <boost/test/unit_test.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

BOOST_AUTO_TEST_SUITE(PX_Process_tests)

// The arguments reach the program as they are: no shell reads them.
BOOST_AUTO_TEST_CASE(a_program_starts_with_its_arguments_untouched) {
    // The name holds $( ) and ;, which a shell would run or split, so touch creating exactly this
    // path shows the argument arrived unread.
    const std::string target =
        (std::filesystem::temp_directory_path() / "px-start-$(echo x);touched").string();
    std::filesystem::remove(target);
    BOOST_REQUIRE_EQUAL(PX_Platform::startProgram({"touch", target}), 0);
    // The program runs on its own, so the file is polled up to 200 times at 10 ms intervals.
    for (int i = 0; i < 200 && !std::filesystem::exists(target); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    BOOST_CHECK(std::filesystem::exists(target));
    std::filesystem::remove(target);
}

BOOST_AUTO_TEST_CASE(what_cannot_start_answers_an_error) {
    // An empty list or an empty program name gives 87, and an unknown program gives 2.
    BOOST_CHECK_EQUAL(PX_Platform::startProgram({}), 87);
    BOOST_CHECK_EQUAL(PX_Platform::startProgram({""}), 87);
    BOOST_CHECK_EQUAL(PX_Platform::startProgram({"px-no-such-program-anywhere"}), 2);
}

BOOST_AUTO_TEST_SUITE_END()
