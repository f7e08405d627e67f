/*
 * Tests PX_String, a text held as 16-bit units, for its UTF-8 conversions, appending, name parts,
 * searches and the assertions its preconditions raise. The assertionOf and raises helpers catch
 * the C string an assertion throws and look for the quoted failed expression in it, so each
 * precondition is identified by the text of its check. Conversions to bytes are bounded and never
 * split a character. A string can also exist without storage, and several operations refuse it.
 */
#include "PX_Files/PX_String.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <string>

namespace {

// Runs f and answers the text of the assertion it raised, or "" when none.
template <typename F>
std::string assertionOf(F f) {
    try {
        f();
    } catch (const char* message) {
        return message;
    }
    return "";
}

// An assertion message quotes the failed expression, so the search includes the quotes.
bool raises(const std::string& message, const char* expression) {
    return message.find(std::string("\"") + expression + "\"") != std::string::npos;
}

std::string narrow(const PX_String& s) {
    return s.toUtf8();
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_String_tests)

BOOST_AUTO_TEST_CASE(constructors_compare_convert_and_copy_independently) {
    struct Case {
        PX_String s;
        int length;
        const char* text;
    };
    PX_String fromNarrow("normal char");
    Case cases[] = {{PX_String(), 0, ""},
                    {fromNarrow, 11, "normal char"},
                    {PX_String(u"normal WChar"), 12, "normal WChar"},
                    {PX_String(L"normal WChar"), 12, "normal WChar"},
                    {PX_String(fromNarrow), 11, "normal char"}};
    for (Case& c : cases) {
        BOOST_TEST_CONTEXT(c.text) {
            const PX_String& s = c.s;
            BOOST_CHECK_EQUAL(s.length(), c.length);
            if (c.length) BOOST_CHECK_EQUAL(static_cast<char>(s[0]), c.text[0]);
            char tmp[1000];
            // toMultiByte takes a size in bytes and a start character; these texts are ASCII, so
            // length() bytes hold them whole.
            s.toMultiByte(tmp, s.length(), 0);
            BOOST_CHECK_EQUAL(std::string(tmp), c.text);
            BOOST_CHECK(s.chars() != nullptr);
            BOOST_CHECK(s == PX_String(c.text));
            BOOST_CHECK(s != PX_String("njk=!?t not the same"));
            BOOST_CHECK_EQUAL(s.isEmpty(), c.length == 0);
            PX_String copy(s);
            // Appending to the copy must leave the original unchanged, which the second conversion
            // checks.
            copy.appendChar(u'Q');
            s.toMultiByte(tmp, s.length(), 0);
            BOOST_CHECK_EQUAL(std::string(tmp), c.text);
            BOOST_CHECK_EQUAL(narrow(copy), std::string(c.text) + "Q");
        }
    }
}

BOOST_AUTO_TEST_CASE(toMultiByte_cuts_after_size_bytes_and_terminates) {
    PX_String s("0123456789");
    char tmp[100];
    s.toMultiByte(tmp, 1, 0);
    BOOST_CHECK_EQUAL(std::string(tmp), "0");
    s.toMultiByte(tmp, 5, 0);
    BOOST_CHECK_EQUAL(std::string(tmp), "01234");
    s.toMultiByte(tmp, 1, 0);
    BOOST_CHECK_EQUAL(std::string(tmp), "0");
    BOOST_CHECK_EQUAL(s.toMultiByte(tmp, 0, 0), 0);
    BOOST_CHECK_EQUAL(std::string(tmp), "");
    // The converter's answer: bytes with the terminator, 0 when the text did not fit.
    BOOST_CHECK_EQUAL(s.toMultiByte(tmp, 11, 0), 11);
    BOOST_CHECK_EQUAL(s.toMultiByte(tmp, 10, 0), 0);
    BOOST_CHECK_EQUAL(s.toMultiByte(tmp, 20, 7), 4);
    BOOST_CHECK_EQUAL(std::string(tmp), "789");
}

BOOST_AUTO_TEST_CASE(text_beyond_ascii_round_trips_and_is_never_cut_inside_a_character) {
    const char* text = "Gr\xC3\xBC\xC3\x9F"
                       "e \xE2\x82\xAC \xF0\x9D\x84\x9E"; // "Grüße € 𝄞"
    PX_String s(text);
    BOOST_CHECK_EQUAL(s.length(), 10); // the clef is a surrogate pair
    // multiByteLength counts UTF-8 bytes, so it matches the source length although the unit count
    // differs.
    BOOST_CHECK_EQUAL(s.multiByteLength(), static_cast<int>(std::strlen(text)));
    BOOST_CHECK_EQUAL(narrow(s), text);
    char tmp[32];
    s.toMultiByte(tmp, 3, 0); // 'G', 'r' and only the first byte of 'ü' would fit
    BOOST_CHECK_EQUAL(std::string(tmp), "Gr");
    s.toMultiByte(tmp, 12, 0); // the 4-byte clef needs 4 more
    BOOST_CHECK_EQUAL(std::string(tmp), "Gr\xC3\xBC\xC3\x9F"
                                        "e \xE2\x82\xAC ");
    BOOST_CHECK(PX_String(u"\xD834").toUtf8() == "\xEF\xBF\xBD"); // unpaired surrogate
    // Bytes that are not valid UTF-8, a stray 0xFF and a lead byte at the end, each become the
    // same three bytes as the unpaired surrogate.
    BOOST_CHECK(PX_String("a\xFF"
                          "b\xC3")
                    .toUtf8() == "a\xEF\xBF\xBD"
                                 "b\xEF\xBF\xBD");
}

BOOST_AUTO_TEST_CASE(preconditions_raise_their_assertions) {
    PX_String noStorage;
    // clear on a default string leaves it without storage. isEmpty, byteSize and findLastOf still
    // answer, while the calls below raise "string not valid".
    noStorage.clear();
    BOOST_CHECK(!noStorage.hasStorage());
    BOOST_CHECK(noStorage.isEmpty());
    BOOST_CHECK_EQUAL(noStorage.byteSize(), 0);
    BOOST_CHECK_EQUAL(noStorage.findLastOf(u'a', 3), -1);
    char tmp[8];
    BOOST_CHECK(raises(assertionOf([&] { (void)noStorage.length(); }), "string not valid"));
    BOOST_CHECK(raises(assertionOf([&] { noStorage.toMultiByte(tmp, 4, 0); }), "string not valid"));
    BOOST_CHECK(raises(assertionOf([&] { noStorage.appendChar(u'x'); }), "string not valid"));
    BOOST_CHECK(raises(assertionOf([&] { (void)noStorage.findLast(u'x'); }), "string not valid"));
    PX_String abc("abc");
    // Index 3 is one past the last character of "abc" and raises.
    BOOST_CHECK(raises(assertionOf([&] { (void)abc[3]; }), "illegal Position"));
    // A start of 4 lies past the 3 characters.
    BOOST_CHECK(raises(assertionOf([&] { abc.toMultiByte(tmp, 4, 4); }), "length() >= StartCharacter"));
    BOOST_CHECK(
        raises(assertionOf([&] { PX_String s(static_cast<const char16_t*>(nullptr)); }), "parameter error"));
    BOOST_CHECK(raises(assertionOf([&] { abc.appendChars(nullptr, 2); }), "parameter error"));
    BOOST_CHECK(raises(assertionOf([&] { abc.endsWithIgnoreCase(noStorage); }), "string not valid"));
    // A copy of a string without storage has none either; appending text gives it storage.
    PX_String copy(noStorage);
    BOOST_CHECK(!copy.hasStorage());
    copy.append(u"x");
    BOOST_CHECK_EQUAL(narrow(copy), "x");
    abc = noStorage;
    BOOST_CHECK(!abc.hasStorage());
}

BOOST_AUTO_TEST_CASE(appending) {
    PX_String s("ab");
    s.appendChars(u"cdef", 2);
    BOOST_CHECK_EQUAL(narrow(s), "abcd");
    s.appendChars(u"x", 3); // stops at the source's terminator; zero units fill the rest
    BOOST_CHECK_EQUAL(s.length(), 5);
    // appendSubstring takes a start and a count: 1 and 2 from "0123" give "12", appended after the
    // x.
    s.appendSubstring(PX_String("0123"), 1, 2);
    BOOST_CHECK_EQUAL(narrow(s), "abcdx12");
    PX_String t("ab");
    t.appendSubstring(PX_String("0123"), 1, 2);
    BOOST_CHECK_EQUAL(narrow(t), "ab12");
    t.append(t); // the source is the string itself
    BOOST_CHECK_EQUAL(narrow(t), "ab12ab12");
    // appendMultiByte decodes UTF-8, so ä arrives as one unit and comes back as the same two
    // bytes.
    t.appendMultiByte("\xC3\xA4!");
    BOOST_CHECK_EQUAL(narrow(t), "ab12ab12\xC3\xA4!");
    PX_String u("x");
    u.appendMultiByte("long text", 3); // only as many units as the caller counted
    BOOST_CHECK_EQUAL(narrow(u), "xlon");
}

BOOST_AUTO_TEST_CASE(name_parts) {
    // getExtension answers the text after the last dot, even when it is empty; a lone dot has
    // none. getBaseName needs text before the dot, so ".svn" has an extension but no base. On
    // failure, out is left as it was, and removeExtension changes the string only when a base
    // exists.
    struct Case {
        const char* text;
        bool hasExtension;
        const char* extension;
        bool hasBase;
        const char* base;
    } cases[] = {{".", false, "", false, ""},
                 {"name.", true, "", true, "name"},
                 {".svn", true, "svn", false, ""},
                 {"a.b.txt", true, "txt", true, "a.b"},
                 {"noext", false, "", false, ""}};
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.text) {
            PX_String s(c.text), out("unchanged");
            BOOST_CHECK_EQUAL(s.getExtension(out), c.hasExtension);
            BOOST_CHECK_EQUAL(narrow(out), c.hasExtension ? c.extension : "unchanged");
            out = PX_String("unchanged");
            BOOST_CHECK_EQUAL(s.getBaseName(out), c.hasBase);
            BOOST_CHECK_EQUAL(narrow(out), c.hasBase ? c.base : "unchanged");
            BOOST_CHECK_EQUAL(s.removeExtension(), c.hasBase);
            BOOST_CHECK_EQUAL(narrow(s), c.hasBase ? c.base : c.text);
        }
    }
}

BOOST_AUTO_TEST_CASE(searching_and_case_folding) {
    PX_String s("a\\b\\c.LNK");
    // findLast answers the index of the last match. findLastOf looks only at positions up to the
    // given one, so from 2 it finds the backslash at 1, and from 0 it finds none.
    BOOST_CHECK_EQUAL(s.findLast(u'\\'), 3);
    BOOST_CHECK_EQUAL(s.findLastOf(u'\\', 2), 1);
    BOOST_CHECK_EQUAL(s.findLastOf(u'\\', 0), -1);
    BOOST_CHECK_EQUAL(s.findLast(u'z'), -1);
    BOOST_CHECK(s.endsWithIgnoreCase(PX_String(".lnk")));
    // A suffix longer than the text never matches.
    BOOST_CHECK(!s.endsWithIgnoreCase(PX_String("x.lnk.longer.than.the.text")));
    BOOST_CHECK(PX_String("Marlo.DATA").equalsIgnoreCase(PX_String("marlo.data")));
    // Texts of different length never compare equal, even when one is a prefix of the other.
    BOOST_CHECK(!PX_String("Marlo").equalsIgnoreCase(PX_String("Marl")));
}

BOOST_AUTO_TEST_CASE(describe_shows_the_label_and_32_bytes) {
    BOOST_CHECK_EQUAL(std::string(PX_String("hello").describe()), "PX_String:hello");
    std::string longText(40, 'x');
    // Forty characters show only as their first 32.
    BOOST_CHECK_EQUAL(std::string(PX_String(longText.c_str()).describe()),
                      "PX_String:" + std::string(32, 'x'));
}

BOOST_AUTO_TEST_CASE(bounded_conversions_cut_whole_characters) {
    char16_t wide[4];
    // multiByteToWide and wideToMultiByte take the destination size including the terminator and
    // answer 0 when the whole text fit.
    BOOST_CHECK_EQUAL(multiByteToWide(wide, 4, "abc"), 0);
    BOOST_CHECK(std::u16string(wide) == u"abc");
    // "ab", the two units of the clef and a terminator need 5, so the conversion stops after "ab"
    // and answers nonzero.
    BOOST_CHECK_EQUAL(multiByteToWide(wide, 4, "ab\xF0\x9D\x84\x9E"), 80); // the pair does not fit
    BOOST_CHECK(std::u16string(wide) == u"ab");
    char bytes[5];
    // "ab" plus the euro sign take 5 bytes and the terminator a sixth, so the euro sign is left
    // out; "a" and the euro sign with the terminator are exactly 5 and fit.
    BOOST_CHECK_EQUAL(wideToMultiByte(bytes, 5, u"ab\u20AC"), 80);
    BOOST_CHECK_EQUAL(std::string(bytes), "ab");
    BOOST_CHECK_EQUAL(wideToMultiByte(bytes, 5, u"a\u20AC"), 0);
    BOOST_CHECK_EQUAL(std::string(bytes), "a\xE2\x82\xAC");
    // A null destination gives a nonzero answer of its own.
    BOOST_CHECK_EQUAL(wideToMultiByte(nullptr, 5, u"a"), 22);
}

BOOST_AUTO_TEST_SUITE_END()
