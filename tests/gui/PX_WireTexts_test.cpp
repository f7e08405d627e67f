// The wire ids, and the readers of the sequence text and the colour map, which take any bytes
// from a preset or a host's state.
#include "PX_Files/PX_SerializableDictionary.h"
#include "PX_View/editors/PX_WireTexts.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <string>

using namespace PX_WireTexts;

BOOST_AUTO_TEST_SUITE(wire_texts)

BOOST_AUTO_TEST_CASE(ids_come_from_the_parameter_and_module_names) {
    const char* parameter = "Wire Dest 1";
    const char* module = "Modulation";
    // The hash of the module name continues from the hash of the parameter name, so the order of
    // the two names matters.
    const uint32_t h = hashText(hashText(0, parameter, std::strlen(parameter)), module, std::strlen(module));
    BOOST_TEST(idOfHash(h) == "eVv");
    BOOST_TEST(idOfHash(h + 1) == "fVv");
    // Ids are three characters with the lowest place first: 1 gives "100" and 61 gives "Z00".
    BOOST_TEST(idOfHash(0) == "000");
    BOOST_TEST(idOfHash(1) == "100");
    BOOST_TEST(idOfHash(61) == "Z00");
    // Characters are signed: a byte above 127 counts below 0.
    BOOST_TEST(hashText(0, "\xE9", 1) == static_cast<uint32_t>(-23));
}

// A text reads only if it is a whole number with an optional sign and no spaces. It wraps into 0
// to 5 even when negative: -1 and -7 both give 5, +8 gives 2. Ten digits still read (9999999999
// leaves 3), but eleven are refused.
BOOST_AUTO_TEST_CASE(colour_texts_are_whole_numbers_taken_modulo_6) {
    const struct {
        const char* text;
        bool read;
        int32_t index;
    } cases[] = {{"0", true, 0},  {"5", true, 5},   {"6", true, 0},          {"-1", true, 5},
                 {"-7", true, 5}, {"+8", true, 2},  {"9999999999", true, 3}, {"", false, 0},
                 {"-", false, 0}, {"1a", false, 0}, {" 1", false, 0},        {"12345678901", false, 0}};
    for (const auto& c : cases) {
        // The index starts at -100 and is checked only when the read succeeds.
        int32_t index = -100;
        BOOST_TEST(colourIndexOf(c.text, index) == c.read, c.text);
        if (c.read) BOOST_TEST(index == c.index, c.text);
    }
}

BOOST_AUTO_TEST_CASE(a_sequence_is_read_only_in_the_writers_form) {
    std::vector<Chain> chains;
    BOOST_TEST(readSequence("b7K>a03:c00>b7K:", 100, chains));
    BOOST_TEST_REQUIRE(chains.size() == 2u);
    // Each entry is two three-character ids joined by '>' and ended by ':'.
    BOOST_TEST((chains[1] == Chain{"c00", "b7K"}));
    BOOST_TEST(readSequence("", 10, chains));
    BOOST_TEST(chains.empty());
    // Not ended by a zero within its block: read up to the block's length.
    const char unterminated[8] = {'a', 'b', 'c', '>', 'd', 'e', 'f', ':'};
    BOOST_TEST(readSequence(unterminated, sizeof unterminated, chains));
    for (const char* bad : {"b7K>a03", "b7K>a03:c00", "b7Kx>a03:", "b7>a03:", "b7K:a03>",
                            "b-K>a03:", "b7K>>a03", "b7K>a03:\n", "abcd>efgh:"}) {
        // A refused text also leaves the chains empty, even after an earlier read that filled
        // them.
        BOOST_TEST(!readSequence(bad, 100, chains), bad);
        BOOST_TEST(chains.empty());
    }
}

BOOST_AUTO_TEST_CASE(sequences_of_10000_characters_are_read_and_longer_ones_refused) {
    std::string text;
    while (text.size() < 10000) text += "abc>def:";
    BOOST_TEST_REQUIRE(text.size() == 10000u);
    std::vector<Chain> chains;
    // The block length counts the terminating zero, so 10000 characters make a block of 10001.
    // That is 1250 entries of 8 characters each.
    BOOST_TEST(readSequence(text.c_str(), text.size() + 1, chains));
    BOOST_TEST(chains.size() == 1250u);
    text += "g";
    BOOST_TEST(!readSequence(text.c_str(), text.size() + 1, chains));
}

BOOST_AUTO_TEST_CASE(written_texts_stop_at_whole_entries) {
    std::string text;
    // A limit of 12 leaves room for only the first 8-character entry. The second entry is dropped
    // whole, not cut, and the call reports false.
    BOOST_TEST(!writeSequence({{"abc", "def"}, {"ghi", "abc"}}, 12, text));
    BOOST_TEST(text == "abc>def:");
    PX_SerializableDictionary map(kColourMapEntries);
    map.set("abc", "1");
    map.set("def", "2");
    BOOST_TEST(writeColourMap(map, 100) == "abc>1:def>2");
    // With a limit of 10, "abc>1:def>2" (11 characters) is cut back to its first entry. With a
    // limit of 3, not even one entry fits.
    BOOST_TEST(writeColourMap(map, 10) == "abc>1");
    BOOST_TEST(writeColourMap(map, 3).empty());
}

BOOST_AUTO_TEST_CASE(a_colour_map_is_read_whole_or_not_at_all) {
    PX_SerializableDictionary map(kColourMapEntries);
    BOOST_TEST(readColourMap("abc>1:def>-1", 100, map));
    BOOST_TEST(map.get("def") == "-1");
    const char* refused[] = {"abc>1:de>2", "abc>1:def",   "abc>x",       "abc>1:",
                             "a\\>c>1",    "def>1:abc>2", "abc>1:abc>2", "abc>1::def>2"};
    for (const char* text : refused) {
        BOOST_TEST(!readColourMap(text, 100, map), text);
        // A refused text leaves the map as the last good read left it: two entries, with "abc"
        // still 1.
        BOOST_TEST(map.size() == 2, text);
        BOOST_TEST(map.get("abc") == "1", text);
    }
    // 129 entries are more than the map holds.
    std::string many;
    for (int i = 0; i < 129; ++i)
        many += (many.empty() ? "" : ":") + idOfHash(static_cast<uint32_t>(i * 100)) + ">1";
    BOOST_TEST(!readColourMap(many.c_str(), many.size() + 1, map));
    BOOST_TEST(map.size() == 2);
}

BOOST_AUTO_TEST_SUITE_END()
