/*
 * Exercises the C-string helpers of PX_STD through Boost.Test cases that pin expected results for
 * copying, comparing, escaping, searching, case changes, trimming, abbreviating, note parsing,
 * extension removal, splitting, field and line reading, and UTF-8-aware cutting. Each case works
 * only on its own local buffers, so the cases share no state and may run in any order. Several
 * cases first fill a buffer with a marker byte, so that a write past the stated limit would show
 * up. The cases that expect truncation open a PX_Test::LogCapture before the call, so the logged
 * warning can be checked afterwards.
 */
#include "PlexarFrame/runtime/PX_STD.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace {
using Parts = std::vector<std::string>;
}

BOOST_AUTO_TEST_SUITE(PX_STD_Text)

BOOST_AUTO_TEST_CASE(c_string_routines) {
    char buffer[16];
    // Strcpy answers a pointer to the terminator it wrote, so the next copy can start there and
    // append without measuring the text again.
    char* end = PX_STD::Strcpy(buffer, "abc");
    BOOST_TEST(end == buffer + 3);
    PX_STD::Strcpy(end, "de"); // copies chain
    BOOST_TEST(std::string(buffer) == "abcde");
    // Strcmp only tells equal from different: it answers 0 for equal texts and 1 for any
    // difference, a shorter prefix such as "ab" against "abc" included.
    BOOST_TEST(PX_STD::Strcmp("abc", "abc") == 0);
    BOOST_TEST(PX_STD::Strcmp("abc", "abd") == 1);
    BOOST_TEST(PX_STD::Strcmp("abd", "abc") == 1); // no order
    BOOST_TEST(PX_STD::Strcmp("ab", "abc") == 1);
    BOOST_TEST(PX_STD::Strlen("hello") == 5);
    // A null pointer counts as an empty text.
    BOOST_TEST(PX_STD::Strlen(nullptr) == 0);

    // Filling with 'G' shows which bytes Strncpy leaves alone.
    std::memset(buffer, 'G', sizeof buffer);
    // The count includes the terminator: with 3, Strncpy copies "he", writes the terminator at
    // index 2 and answers 2, so index 3 keeps its 'G'.
    BOOST_TEST(PX_STD::Strncpy(buffer, "hello", 3) == 2);
    BOOST_TEST(std::string(buffer) == "he");
    BOOST_TEST(buffer[3] == 'G');
    // A count of 0 copies nothing and answers 0.
    BOOST_TEST(PX_STD::Strncpy(buffer, "hello", 0) == 0);

    char joined[8] = "ab";
    // Here the limit is the size of the whole destination, not of the appended part. "ab" plus
    // "cd" is 4 characters and the terminator fills the fifth byte, so Strncat answers 4, the new
    // length.
    BOOST_TEST(PX_STD::Strncat(joined, "cdefgh", 5) == 4);
    BOOST_TEST(std::string(joined) == "abcd");
    // With room to spare, the whole source is appended and the new total length, 5, is returned.
    BOOST_TEST(PX_STD::Strncat(joined, "x", 8) == 5);
    BOOST_TEST(std::string(joined) == "abcdx");
}

BOOST_AUTO_TEST_CASE(escape_and_unescape) {
    char text[32] = "a\tb\"c'\\\nd\re";
    // escape works in place within the given buffer size and turns each tab, quote, apostrophe,
    // backslash, LF and CR into a backslash pair.
    PX_STD::escape(text, sizeof text);
    BOOST_TEST(std::string(text) == "a\\tb\\\"c\\'\\\\\\nd\\re");

    // Unescaping gives the text back, except that an escaped line end becomes CR LF.
    PX_STD::unescape(text);
    BOOST_TEST(std::string(text) == "a\tb\"c'\\\r\nd\r\ne");

    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"\\r\\n", "\r\n"},     {"\\n", "\r\n"},
        {"\\n\\r", "\r\n"},     {"\\r\\n\\r\\n", "\r\n\r\n"},
        {"\\n\\n", "\r\n\r\n"}, {"\\rx\\n", "\r\nx\r\n"},
        {"a\\qb", "a\\b"},      {"end\\", "end\\"},
        {"\\\\n", "\\n"},       {"", ""},
    };
    for (const Case& c : cases) {
        char buffer[32];
        std::strcpy(buffer, c.in);
        // unescape works in place and returns the buffer; the input is passed as the message so a
        // failing case names itself.
        BOOST_TEST(std::string(PX_STD::unescape(buffer)) == c.out, c.in);
    }
}

BOOST_AUTO_TEST_CASE(escape_cuts_a_text_that_would_not_fit) {
    PX_Test::LogCapture log;
    // The guard array sits right after text and shows whether escape wrote past the 8 bytes it was
    // given.
    struct {
        char text[8];
        char guard[4];
    } area;
    std::memset(&area, 'G', sizeof area);
    std::strcpy(area.text, "ab\"cd\"");
    // Fully escaped, ab"cd" needs 8 characters plus a terminator, 9 bytes. escape never splits a
    // pair: after a, b, \", c and d it holds 6 characters, and the second \" would bring it to 8
    // plus the terminator.
    PX_STD::escape(area.text, 8);
    BOOST_TEST(std::string(area.text) == "ab\\\"cd"); // the next escape would not fit
    BOOST_TEST(std::string(area.guard, 4) == "GGGG");
    // The logged count is of source characters kept (a, b, ", c and d), not of bytes written.
    BOOST_TEST(log.contains("PX_STD::escape cut the text at 5 characters to fit 8 bytes"));
}

BOOST_AUTO_TEST_CASE(searches) {
    // The text ends at its first byte, so the search must stop there and never reach the word
    // after it.
    const char empty[] = "\0|findmenot|";
    BOOST_TEST(PX_STD::Find(empty, "findmenot", false) == nullptr);
    const char* text = "|findme|";
    // With false, Find answers a pointer to the start of the match; the pattern may include the
    // delimiter, so "findme|" also matches at offset 1.
    BOOST_TEST(PX_STD::Find(text, "findme", false) == text + 1);
    BOOST_TEST(PX_STD::Find(text, "findme|", false) == text + 1);
    BOOST_TEST(PX_STD::Find(text, "|", false) == text);
    // With true, it answers the position just past the match: offset 1 plus 6 characters gives 7.
    BOOST_TEST(PX_STD::Find(text, "findme", true) == text + 7);
    // An empty pattern counts as no match and gives null.
    BOOST_TEST(PX_STD::Find(text, "", false) == nullptr);
    // find takes the pattern first and the text second, the reverse of Find. It answers an index,
    // or -1 when the pattern is absent or empty.
    BOOST_TEST(PX_STD::find("findmenot", empty) == -1);
    BOOST_TEST(PX_STD::find("findme", text) == 1);
    BOOST_TEST(PX_STD::find("findme|", text) == 1);
    BOOST_TEST(PX_STD::find("|", text) == 0);
    BOOST_TEST(PX_STD::find("", text) == -1);
    BOOST_TEST(PX_STD::find("nowhere", text) == -1);

    // getFileName answers the part after the last slash or backslash.
    BOOST_TEST(std::string(PX_STD::getFileName("C:\\dir\\file.txt")) == "file.txt");
    BOOST_TEST(std::string(PX_STD::getFileName("/dir/file.txt")) == "file.txt");
    BOOST_TEST(std::string(PX_STD::getFileName("/file")) == "/file"); // position 0 does not count
    // A separator at the very end leaves nothing behind it, so the whole text is answered.
    BOOST_TEST(std::string(PX_STD::getFileName("dir/")) == "dir/");
    BOOST_TEST(std::string(PX_STD::getFileName("plain")) == "plain");
}

BOOST_AUTO_TEST_CASE(abbreviation_scores) {
    // matchAbbreviation answers 0 unless every letter of the abbreviation appears in the name in
    // the same order, ignoring case. The scores pinned here grow as the matched letters lie
    // further along the name: "fq" gives 3 and "fcy" gives 8.
    BOOST_TEST(PX_STD::matchAbbreviation("Frequency", "x") == 0);
    BOOST_TEST(PX_STD::matchAbbreviation("Frequency", "f") == 1);
    BOOST_TEST(PX_STD::matchAbbreviation("Frequency", "FR") == 1);
    BOOST_TEST(PX_STD::matchAbbreviation("Frequency", "fq") == 3);
    BOOST_TEST(PX_STD::matchAbbreviation("Frequency", "fcy") == 8);
    BOOST_TEST(PX_STD::matchAbbreviation("Frequency", "fz") == 0);
}

BOOST_AUTO_TEST_CASE(in_place_changes) {
    char text[32] = "a-b_c d";
    // replaceChars swaps every character found in the set for the given one and answers how many
    // it replaced.
    BOOST_TEST(PX_STD::replaceChars(text, "-_ ", '.') == 3);
    BOOST_TEST(std::string(text) == "a.b.c.d");
    // toUpper changes the buffer in place and returns it.
    BOOST_TEST(std::string(PX_STD::toUpper(text)) == "A.B.C.D");

    char target[1000];
    // toLower copies the source into the destination in lower case and answers the number of
    // characters written; digits and punctuation pass unchanged.
    BOOST_TEST(PX_STD::toLower(target, "aaAAlzZ") == 7);
    BOOST_TEST(std::string(target) == "aaaalzz");
    BOOST_TEST(PX_STD::toLower(target, "1239<>?-_") == 9);
    BOOST_TEST(std::string(target) == "1239<>?-_");
    char small[4];
    PX_Test::LogCapture log;
    // small holds 4 bytes, so only 3 characters fit before the terminator; toLower answers 3 and
    // logs the cut.
    BOOST_TEST(PX_STD::toLower(small, "ABCDEF") == 3);
    BOOST_TEST(std::string(small) == "abc");
    BOOST_TEST(log.contains("PX_STD::toLower cut the text at 3 characters"));

    struct Case {
        const char* in;
        const char* out;
    };
    // trimWhitespace drops leading and trailing spaces and tabs and turns each run of them inside
    // the text into one space, so a text of only whitespace ends empty.
    const Case trims[] = {
        {"   space at beginning", "space at beginning"},
        {"\t more space at beginning", "more space at beginning"},
        {"space at end ", "space at end"},
        {"more space at end \t", "more space at end"},
        {"space     inside", "space inside"},
        {"more \t space\t     \tinside", "more space inside"},
        {" \t ", ""},
    };
    for (const Case& c : trims) {
        char mutableString[100];
        std::strcpy(mutableString, c.in);
        PX_STD::trimWhitespace(mutableString);
        BOOST_TEST(std::string(mutableString) == c.out, c.in);
    }
}

BOOST_AUTO_TEST_CASE(abbreviate_keeps_head_and_tail) {
    struct Case {
        const char* src;
        int limit;
        const char* out;
        int length;
    };
    // The head keeps 4 characters, then come three dots, and the tail takes what the limit leaves:
    // limit 9 gives 4 + 3 + 2, and limit 8 leaves one tail character. At limit 7 no tail would
    // remain, so the text is simply cut to 7. A source within the limit is copied whole, and the
    // answer is the length written.
    const Case cases[] = {
        {"abcdefghijkl", 9, "abcd...kl", 9},
        {"abcdefghijkl", 7, "abcdefg", 7},
        {"abcdefghijkl", 8, "abcd...l", 8},
        {"abcdefghijkl", 12, "abcdefghijkl", 12},
        {"abc", 9, "abc", 3},
        {"abc", 0, "", 0},
    };
    for (const Case& c : cases) {
        char dst[32] = "";
        BOOST_TEST(PX_STD::abbreviate(dst, c.src, c.limit) == c.length);
        BOOST_TEST(std::string(dst) == c.out);
    }
}

BOOST_AUTO_TEST_CASE(note_names) {
    struct Case {
        const char* name;
        float note;
    };
    // C0 is note 24 and each octave adds 12, so A4 is 24 + 9 + 4 * 12 = 81. "h" reads as B, so h1
    // is 47, and B-1, an octave below B0, is 23. A sharp or flat moves one step up or down.
    const Case cases[] = {{"C0", 24},  {"C2", 48},   {"h1", 47}, {"B-1", 23}, {"h#1", 48},
                          {"Db0", 25}, {"C#-1", 25}, {"A4", 81}, {"C9", 24},  {"", 24}};
    for (const Case& c : cases) BOOST_TEST(PX_STD::getNote(c.name) == c.note, c.name);
}

BOOST_AUTO_TEST_CASE(remove_extension_takes_the_first_matching_item) {
    const char* presets = "pxt,aupreset,vstpreset,fxp,fxb,nksf";
    struct Case {
        const char* name;
        const char* list;
        const char* out;
    };
    // Only a name ending in a dot followed by one item of the list loses that ending. The match is
    // case sensitive, only the last extension goes, and an ending with no dot before it stays.
    const Case cases[] = {
        {"Init.fxp", presets, "Init"},
        {"Init.FXP", presets, "Init.FXP"},
        {"Init.pxt.fxp", presets, "Init.pxt"},
        {"Initfxp", presets, "Initfxp"},
        {"a.fxb", "pxt,,fxb", "a"},         // an empty item makes the rest one item
        {"a.fxb", "pxt,,fxp,fxb", "a.fxb"}, // ... so "fxp,fxb" is one item here
    };
    for (const Case& c : cases) {
        char name[64];
        std::strcpy(name, c.name);
        PX_STD::removeExtension(name, c.list);
        BOOST_TEST(std::string(name) == c.out, c.name << " / " << c.list);
    }
}

BOOST_AUTO_TEST_CASE(std_string_trim_and_split) {
    // Whitespace here includes line ends. Only the outer runs are removed, so whitespace inside a
    // text stays.
    const Parts input = {"\n\n SomeText\n ", "\n\n  ", " SomeText", "SomeText \n ", "Some \n Text"};
    const Parts response = {"SomeText", "", "SomeText", "SomeText", "Some \n Text"};
    for (size_t i = 0; i < input.size(); ++i)
        BOOST_TEST(PX_STD::stdString_trimWhitespaces(input[i]) == response[i]);
    // The vector form trims each item; with the third argument true it also drops the items left
    // empty, which removes the second input.
    BOOST_TEST(PX_STD::stdString_trimWhitespaces(input, true, false) == response);
    BOOST_TEST(PX_STD::stdString_trimWhitespaces(input, true, true) ==
               (Parts{"SomeText", "SomeText", "SomeText", "Some \n Text"}));
    // With false as the second argument, the front is trimmed but the trailing line end stays.
    BOOST_TEST(PX_STD::stdString_trimWhitespaces(" \tx\n", false) == "x\n");

    struct Case {
        const char* text;
        char escape;
        Parts kept;
        Parts skipped;
    };
    // Each separator starts a new part, so leading, doubled and trailing commas give empty parts
    // unless skipping is on, and spaces are kept. An escape of 0 turns escaping off. An escape
    // character before a comma keeps the comma in the part, and both characters stay. A doubled
    // escape character escapes itself, so the comma after "A//" still splits.
    const Case cases[] = {
        {"Some, String,String", 0, {"Some", " String", "String"}, {"Some", " String", "String"}},
        {", String", 0, {"", " String"}, {" String"}},
        {" , ", 0, {" ", " "}, {" ", " "}},
        {",Test,,", 0, {"", "Test", "", ""}, {"Test"}},
        {",,,Test", 0, {"", "", "", "Test"}, {"Test"}},
        {"Test,,,", 0, {"Test", "", "", ""}, {"Test"}},
        {"Test,,,", '/', {"Test", "", "", ""}, {"Test"}},
        {"Test/,,,", '/', {"Test/,", "", ""}, {"Test/,"}},
        {"A//,B/,,", '/', {"A//", "B/,", ""}, {"A//", "B/,"}},
        {"/,//,,/", '/', {"/,//", "", "/"}, {"/,//", "/"}},
    };
    for (const Case& c : cases) {
        BOOST_TEST(PX_STD::stdString_split(c.text, ',', c.escape, false) == c.kept, c.text);
        BOOST_TEST(PX_STD::stdString_split(c.text, ',', c.escape, true) == c.skipped, c.text);
    }

    const std::string longText(2000, 'x');
    // A longer text comes back cut to 1023 characters.
    BOOST_TEST(std::strlen(PX_STD::toStaticCString(longText)) == 1023u);
    BOOST_TEST(std::string(PX_STD::toStaticCString("short")) == "short");
}

BOOST_AUTO_TEST_CASE(separated_fields) {
    // Fields are counted from 0 between the commas. getField trims each field and turns inner
    // whitespace runs into one space, so "two\t\tsides " reads as "two sides".
    const PX_SeparatedText text(" one ,two\t\tsides , ,last", ',');
    char out[16];
    text.getField(out, 0, sizeof out);
    BOOST_TEST(std::string(out) == "one");
    text.getField(out, 1, sizeof out);
    BOOST_TEST(std::string(out) == "two sides");
    text.getField(out, 2, sizeof out);
    BOOST_TEST(std::string(out) == "");
    // The size counts the terminator, so 3 bytes leave room for "la".
    text.getField(out, 3, 3);
    BOOST_TEST(std::string(out) == "la");
    text.getField(out, 4, sizeof out);
    BOOST_TEST(std::string(out) == ""); // absent field
}

BOOST_AUTO_TEST_CASE(line_reader) {
    // A CR and an LF each end a line, so the CR LF after "first" yields an empty line in between.
    PX_LineReader reader("first\r\nsecond line that is long\nlast");
    char line[8];
    // readLine stores at most 7 characters, so the buffer needs 8. While a line was read, it
    // answers the stored length plus one: "first" gives 6, and "last", ended by the end of the
    // text, gives 5. At the end it answers 0.
    BOOST_TEST(reader.readLine(line, 7) == 6);
    BOOST_TEST(std::string(line) == "first");
    BOOST_TEST(reader.readLine(line, 7) == 1); // the LF of CR LF is an empty line
    BOOST_TEST(std::string(line) == "");
    BOOST_TEST(reader.readLine(line, 7) == 8); // cut at 7, the rest passed over
    BOOST_TEST(std::string(line) == "second ");
    BOOST_TEST(reader.readLine(line, 7) == 5);
    BOOST_TEST(std::string(line) == "last");
    BOOST_TEST(reader.readLine(line, 7) == 0);
    // linesRead counts each line read, the empty one included, but not the final call that found
    // nothing.
    BOOST_TEST(reader.linesRead == 4);
}

BOOST_AUTO_TEST_CASE(utf8_cuts_fall_between_whole_characters) {
    // "aé€😀": 1, 2, 3 and 4 bytes.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const int length = static_cast<int>(text.size());
    // expected[max] is the longest prefix of at most max bytes that ends between whole characters.
    // With 5 bytes allowed, the euro sign spans bytes 3 to 5 and would end at 6, so only 3 bytes
    // remain.
    const int expected[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10, 10};
    for (int max = 0; max <= 11; ++max) {
        BOOST_TEST_CONTEXT("at most " << max << " bytes") {
            BOOST_TEST(PX_STD::wholeCharacterLength(text.c_str(), length, max) == expected[max]);
            char out[16];
            std::memset(out, '#', sizeof out);
            // StrncpyWhole's size counts the terminator, hence max + 1. It answers the bytes
            // copied, and the '#' fill checks that the terminator lands right after them.
            BOOST_TEST(PX_STD::StrncpyWhole(out, text.c_str(), max + 1) == expected[max]);
            BOOST_TEST(std::string(out) == text.substr(0, static_cast<size_t>(expected[max])));
        }
    }
    // Bytes that are no UTF-8 are cut where the limit falls; nothing is written for n < 1.
    const std::string stray(8, '\x80');
    BOOST_TEST(PX_STD::wholeCharacterLength(stray.c_str(), 8, 5) == 5);
    char untouched[2] = "x";
    BOOST_TEST(PX_STD::StrncpyWhole(untouched, "abc", 0) == 0);
    BOOST_TEST(std::string(untouched) == "x");
    // A null source still writes an empty text when there is room, and answers 0.
    BOOST_TEST(PX_STD::StrncpyWhole(untouched, nullptr, 2) == 0);
    BOOST_TEST(std::string(untouched).empty());
}

BOOST_AUTO_TEST_SUITE_END()
