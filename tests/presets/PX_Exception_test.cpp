#include "Presets/PX_Exception.h"

#include <boost/test/unit_test.hpp>

#include <string>

BOOST_AUTO_TEST_SUITE(PX_Exception_family)

BOOST_AUTO_TEST_CASE(messages_are_owned_and_copies_are_independent) {
    const FormatException empty("");
    BOOST_REQUIRE(empty.what() != nullptr);
    BOOST_TEST(std::string(empty.what()).empty());

    std::string text = "Not a NKS file";
    auto* original = new FormatException(text);
    text[0] = 'X'; // the exception keeps its own copy
    const FormatException copy(*original);
    delete original;
    BOOST_TEST(std::string(copy.what()) == "Not a NKS file");

    // A handler may keep a copy of what it caught; as the standard exception the text stays.
    try {
        throw IndexOutOfBoundsException("max index is 2");
    } catch (const PX_Exception& caught) {
        const PX_Exception kept(caught);
        BOOST_TEST(std::string(kept.what()) == "max index is 2");
    }
    try {
        throw NullPointerException("NULL pointer reference to NKS_Data object");
    } catch (const std::exception& caught) {
        BOOST_TEST(std::string(caught.what()) == "NULL pointer reference to NKS_Data object");
    }
}

BOOST_AUTO_TEST_CASE(format_string_grows_past_its_first_guess) {
    BOOST_TEST(formatString("%s\n", "") == "\n");
    // The first guess is 2 x 9 + 50 = 68 characters: a longer result formats again, from a fresh
    // copy of the arguments, so the number after the long text is still right.
    const std::string longText(1000, 'x');
    const std::string result = formatString("[%s] %d %s", longText.c_str(), 42, "end");
    BOOST_TEST(result == "[" + longText + "] 42 end");
    BOOST_TEST(formatString("Error: index %d out of bounds, only %d pages exist", 1, 1) ==
               "Error: index 1 out of bounds, only 1 pages exist");
}

BOOST_AUTO_TEST_SUITE_END()
