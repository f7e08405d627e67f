/*
 * Pins the text form of PX_SerializableDictionary: each entry is written as key>value, entries are
 * joined by ':' in byte order of the keys, and ':' or '>' inside keys and values gets a backslash.
 * Each case builds dictionaries with an entry maximum, writes them with serialize, reads text back
 * with deserialize, and compares the whole content through the contents helper. The backslash
 * cases also fix the exact bytes written and read, so texts of the older form keep their meaning.
 * LogCapture checks the messages for refused keys and malformed entries.
 */
#include "PX_Files/PX_SerializableDictionary.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <map>
#include <string>
#include <vector>

namespace {

using Entries = std::map<std::string, std::string>;

// Rebuilds a plain map from getKeys and get, so one comparison covers every key and its value at
// once.
Entries contents(const PX_SerializableDictionary& dict) {
    Entries out;
    for (const std::string& key : dict.getKeys()) out[key] = dict.get(key);
    return out;
}

// Sets the entries in the map's order; the maximum defaults to 50, more than any case here uses.
PX_SerializableDictionary make(const Entries& entries, uint32_t maximum = 50) {
    PX_SerializableDictionary dict(maximum);
    for (const auto& [key, value] : entries) dict.set(key, value);
    return dict;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_SerializableDictionary_suite)

BOOST_AUTO_TEST_CASE(golden_text_in_key_order_and_back) {
    PX_SerializableDictionary dict(50);
    dict.set("a", "A");
    dict.set("b", "B");
    dict.set(":c", ">C");
    const std::string text = dict.serialize();
    // ":c" sorts before "a" because ':' has a lower byte value than letters; its ':' and the '>'
    // of ">C" each get a backslash.
    BOOST_TEST(text == "\\:c>\\>C:a>A:b>B");

    PX_SerializableDictionary back(50);
    back.deserialize(text);
    BOOST_TEST((contents(back) == Entries{{"a", "A"}, {"b", "B"}, {":c", ">C"}}));
    // An empty dictionary writes an empty text.
    BOOST_TEST(PX_SerializableDictionary(5).serialize() == "");
}

BOOST_AUTO_TEST_CASE(reads_text_written_in_another_order) {
    PX_SerializableDictionary dict(50);
    dict.set("old", "gone");
    // deserialize first discards what the dictionary held, then reads the entries in whatever
    // order they come; writing sorts them again.
    dict.deserialize("a>A:b>B:\\:c>\\>C");
    BOOST_TEST((contents(dict) == Entries{{"a", "A"}, {"b", "B"}, {":c", ">C"}}));
    BOOST_TEST(dict.serialize() == "\\:c>\\>C:a>A:b>B");

    // An empty text leaves an empty dictionary.
    dict.deserialize("");
    BOOST_TEST(dict.size() == 0);
}

BOOST_AUTO_TEST_CASE(maximum_refuses_new_keys_only) {
    PX_Test::LogCapture log;
    PX_SerializableDictionary dict(2);
    dict.set("a", "A");
    dict.set("b", "B");
    // Replacing the value of an existing key is allowed at the maximum; only a third new key is
    // refused, with a log message.
    dict.set("a", "A2");
    BOOST_TEST(!log.contains("can't add"));
    dict.set("c", "C");
    BOOST_TEST(log.contains("can't add new entry. max size of 2 entries reached."));
    BOOST_TEST((contents(dict) == Entries{{"a", "A2"}, {"b", "B"}}));

    // The maximum also holds for a text read in, later entries replacing earlier ones.
    dict.deserialize("x>1:y>2:z>3:x>4");
    // x and y fill the two places, z is refused, and the last x replaces 1 with 4.
    BOOST_TEST((contents(dict) == Entries{{"x", "4"}, {"y", "2"}}));
}

BOOST_AUTO_TEST_CASE(queries_and_removal) {
    PX_SerializableDictionary dict(50);
    BOOST_TEST(!dict.hasValue("A"));
    // Setting b before a shows that lookup by value follows key order, not insertion order.
    dict.set("b", "same");
    dict.set("a", "same");
    dict.set("c", "C");
    BOOST_TEST(dict.hasValue("same"));
    BOOST_TEST(!dict.hasValue("a")); // keys are not values
    BOOST_TEST(dict.hasKey("a"));
    BOOST_TEST(dict.getKeyForValue("same") == "a"); // first in key order
    // Missing values and keys both answer an empty string.
    BOOST_TEST(dict.getKeyForValue("none") == "");
    BOOST_TEST(dict.get("none") == "");
    BOOST_TEST((dict.getKeys() == std::vector<std::string>{"a", "b", "c"}));
    BOOST_TEST(dict.size() == 3);
    dict.remove("b");
    // Removing an absent key changes nothing.
    dict.remove("absent");
    BOOST_TEST(dict.size() == 2);
    dict.clear();
    BOOST_TEST(dict.size() == 0);
}

BOOST_AUTO_TEST_CASE(keys_sort_by_byte_value) {
    PX_SerializableDictionary dict(50);
    dict.set("\xC3\xA9", "high");
    dict.set("Z", "upper");
    dict.set("a", "lower");
    // Bytes compare unsigned, so upper case sorts before lower case and the two-byte é sorts after
    // both.
    BOOST_TEST((dict.getKeys() == std::vector<std::string>{"Z", "a", "\xC3\xA9"}));
}

BOOST_AUTO_TEST_CASE(print_logs_each_entry_quoted) {
    PX_Test::LogCapture log;
    // print logs each entry with key and value in quotes, unescaped and in key order.
    make({{"a", "A"}, {":c", ">C"}}).print();
    const std::string text = log.text();
    const auto first = text.find("\":c\" -> \">C\"");
    const auto second = text.find("\"a\" -> \"A\"");
    BOOST_TEST(first != std::string::npos);
    BOOST_TEST(second != std::string::npos);
    BOOST_TEST(first < second);
}

// A backslash at the end of a key or value would escape the separator behind it and swallow the
// next entry; such a key or value alone is written between two '>'. Every other text keeps the
// bytes it always had.
BOOST_AUTO_TEST_CASE(backslashes_read_back_as_written) {
    struct Case {
        Entries entries;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{{"a", "x\\"}, {"b", "B"}}, "a>>x\\>:b>B"},
        {{{"k\\", "v"}, {"l", "w"}}, ">k\\>>v:l>w"},
        {{{"a", "\\"}, {"b", "\\\\"}}, "a>>\\>:b>>\\\\>"},
        {{{"\\", "\\"}}, ">\\>>>\\>"},
        {{{"a>b\\", "c:d\\"}, {"e", ""}}, ">a\\>b\\>>>c\\:d\\>:e>"},
        {{{"a", "p\\:q"}, {"b", "r\\>s"}}, "a>p\\\\:q:b>r\\\\>s"},
        {{{"path", "\\\\srv\\share"}}, "path>\\\\srv\\share"},
        {{{"drive", "C:\\dir"}}, "drive>C\\:\\dir"},
        {{{">x\\", ">"}}, ">\\>x\\>>\\>"},
    };
    for (const Case& c : cases) {
        const std::string text = make(c.entries).serialize();
        BOOST_TEST(text == c.text);
        PX_SerializableDictionary back(50);
        back.deserialize(text);
        BOOST_TEST((contents(back) == c.entries), "round trip of " << c.text);
    }
}

// Texts of the older writer read as its reader read them: only the one character before a ':' or
// '>' decides whether it is escaped. The one text that reader could not get right, a value ending
// in a backslash before the next entry, still reads as it did.
BOOST_AUTO_TEST_CASE(texts_written_before_stay_readable) {
    // Only the first unescaped '>' splits key from value, so "a>b>c" keeps b>c as the value, and a
    // backslash at the very end of the text stays part of the value.
    const std::vector<std::pair<std::string, Entries>> cases = {
        {"a>A:b>B", {{"a", "A"}, {"b", "B"}}},
        {"a>A:b>B:\\:c>\\>C", {{"a", "A"}, {"b", "B"}, {":c", ">C"}}},
        {"k>a\\\\:b", {{"k", "a\\:b"}}},
        {"k>a\\\\>b:c\\\\:d>e", {{"k", "a\\>b"}, {"c\\:d", "e"}}},
        {"drive>C\\:\\dir:n>1", {{"drive", "C:\\dir"}, {"n", "1"}}},
        {"unc>\\\\srv\\x", {{"unc", "\\\\srv\\x"}}},
        {"last>x\\", {{"last", "x\\"}}},
        {"a>b>c", {{"a", "b>c"}}},
        {"a>:b>B", {{"a", ""}, {"b", "B"}}},
        {"a>x\\:b>B", {{"a", "x:b>B"}}}, // the value "x\" swallowed the next entry
    };
    for (const auto& [text, entries] : cases) {
        PX_SerializableDictionary dict(50);
        dict.deserialize(text);
        BOOST_TEST((contents(dict) == entries), "reading " << text);
    }
}

BOOST_AUTO_TEST_CASE(malformed_entries_are_logged_and_skipped) {
    struct Case {
        std::string text;
        Entries entries;
        std::string message;
    };
    // A piece without '>', or one starting with '>' and so lacking a key, is logged and skipped
    // while the rest is still read, and a trailing ':' adds nothing. A ':' as the first character
    // of an entry does not split, so "::b" gives the key ":b". The text is read by its full
    // length, so a NUL byte stays inside the value.
    const std::vector<Case> cases = {
        {"a>A:junk:b>B", {{"a", "A"}, {"b", "B"}}, "parser error: can't find '>' in string junk"},
        {">A:b>B", {{"b", "B"}}, "parser error: can't find '>' in string >A"},
        {"a>A:", {{"a", "A"}}, ""},
        {"a>A::b>B", {{"a", "A"}, {":b", "B"}}, ""}, // no split at the first character
        {":", {}, "parser error"},
        {"\\", {}, "parser error"},
        {"\\:\\>", {}, "parser error"},
        {">", {}, "parser error"},
        {"a>\\", {{"a", "\\"}}, ""},
        {std::string(5000, ':'), {}, "parser error"},
        {std::string("a>A\0b>B", 7), {{"a", std::string("A\0b>B", 5)}}, ""},
    };
    for (const Case& c : cases) {
        PX_Test::LogCapture log;
        PX_SerializableDictionary dict(50);
        dict.deserialize(c.text);
        BOOST_TEST((contents(dict) == c.entries), "reading " << c.text.substr(0, 20));
        if (!c.message.empty()) BOOST_TEST(log.contains(c.message), "message for " << c.text.substr(0, 20));
    }
}

BOOST_AUTO_TEST_SUITE_END()
