// PX_String: the four constructors, length and character access, conversion into a narrow
// buffer, comparisons, the emptiness test, and a copy that does not reach back into its source.
#include "PX_Files/PX_String.h"
#include "SelfCheck/SelfCheck_Case.h"

namespace {
void checkString(const PX_String& s, long length, const char* text) {
    char tmp[1000];
    BOOST_CHECK_EQUAL(s.length(), (int)length);
    if (length != 0) BOOST_CHECK_EQUAL((char)s[0], text[0]);
    s.toMultiByte(tmp, s.length(), 0);
    BOOST_CHECK_EQUAL(text, tmp);
    BOOST_CHECK(s.chars() != 0);
    BOOST_CHECK(s == PX_String(text));
    BOOST_CHECK(s != PX_String("njk=!?t not the same"));
    BOOST_CHECK(!(s != PX_String(text)));
    BOOST_CHECK(!(s == PX_String("njk=!?t not the same")));
    BOOST_CHECK_EQUAL(s.isEmpty(), length == 0);
    {
        PX_String copy(s);
        copy.appendChar(u'Q');
        s.toMultiByte(tmp, s.length(), 0);
        BOOST_CHECK_EQUAL(text, tmp);
    }
}
} // namespace

PX_SELFCHECK_CASE(PX_String_construct) {
    PX_String empty;
    PX_String narrow("normal char");
    PX_String wide(u"normal WChar");
    PX_String copy(narrow);
    checkString(empty, 0, "");
    checkString(narrow, 11, "normal char");
    checkString(wide, 12, "normal WChar");
    checkString(copy, 11, "normal char");
}

PX_SELFCHECK_CASE(PX_String_copyToBuffer) {
    PX_String s("0123456789");
    char tmp[100];
    s.toMultiByte(tmp, 1, 0);
    BOOST_CHECK_EQUAL(tmp, "0");
    s.toMultiByte(tmp, 5, 0);
    BOOST_CHECK_EQUAL(tmp, "01234");
    s.toMultiByte(tmp, 1, 0);
    BOOST_CHECK_EQUAL(tmp, "0");
}
