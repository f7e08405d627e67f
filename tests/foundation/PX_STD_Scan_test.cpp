/*
 * Tests PX_STD::SScanf and its number readers. SScanf returns how many conversions it counted. A
 * literal format character steps over one source character without comparing them. A %s field ends
 * at the source character matching the format character after the conversion. Text targets are
 * bounded by their capacity, and targets of the wrong size or type are refused. The last test
 * drives parseSignedInt, parseDecimal, parseHex, parseFloat and intPower directly, checking how
 * many characters each consumes and the value it stores.
 */
#include "PlexarFrame/runtime/PX_STD.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

BOOST_AUTO_TEST_SUITE(PX_STD_Scan)

BOOST_AUTO_TEST_CASE(numbers_and_separators) {
    int i = 0;
    float f = 0;
    BOOST_TEST(PX_STD::SScanf("12, 7.5", "%d, %f", &i, &f) == 2);
    BOOST_TEST(i == 12);
    BOOST_TEST(f == 7.5f);
    // A comma works as the decimal separator too, so "3,25" reads as 3.25.
    BOOST_TEST(PX_STD::SScanf("3,25", "%f", &f) == 1);
    BOOST_TEST(f == 3.25f);
    // Leading blanks and tabs are skipped before the number.
    BOOST_TEST(PX_STD::SScanf("  \t-8400", "%f", &f) == 1);
    BOOST_TEST(f == -8400.0f);

    // A conversion that reads nothing is still counted; %d then stores nothing, %f stores 0.
    i = 99;
    // No digits are found, yet the conversion counts, and i keeps 99.
    BOOST_TEST(PX_STD::SScanf("abc", "%d", &i) == 1);
    BOOST_TEST(i == 99);
    f = 5;
    BOOST_TEST(PX_STD::SScanf("abc", "%f", &f) == 1);
    BOOST_TEST(f == 0.0f);

    int u = 0, x = 0, X = 0;
    // ff reads as 255 and 1A as 26, with either letter case.
    BOOST_TEST(PX_STD::SScanf("17 ff 1A", "%u %x %X", &u, &x, &X) == 3);
    BOOST_TEST(u == 17);
    BOOST_TEST(x == 255);
    BOOST_TEST(X == 26);
}

BOOST_AUTO_TEST_CASE(literal_characters_step_over_the_source_without_comparing) {
    int n = -1;
    BOOST_TEST(PX_STD::SScanf("note 60", "note %d", &n) == 1);
    BOOST_TEST(n == 60);
    // "note " is 5 characters, so it skips "XXXXX" and 61 is read.
    BOOST_TEST(PX_STD::SScanf("XXXXX61", "note %d", &n) == 1);
    BOOST_TEST(n == 61);
    BOOST_TEST(PX_STD::SScanf("#page3", "#page%d", &n) == 1);
    BOOST_TEST(n == 3);
}

BOOST_AUTO_TEST_CASE(text_fields_end_at_the_character_after_the_conversion) {
    char name[32];
    // The %s is followed by "'" in the format, so the field stops at the source's quote.
    BOOST_TEST(PX_STD::SScanf("THEME name='dark'", "THEME name='%s'", name) == 1);
    BOOST_TEST(std::string(name) == "dark");

    int a = 0, b = 0, c = 0;
    char s1[16], s2[16], s3[16], s4[16];
    // Each %s stops at the ',' or ' ' that follows it in the format, and the literal ", " then
    // steps over both separator characters.
    BOOST_TEST(PX_STD::SScanf("1:2=abc, def, 3, ghi, jkl ", "%d:%d=%s, %s, %d, %s, %s ", &a, &b, s1, s2, &c,
                              s3, s4) == 7);
    BOOST_TEST(a == 1);
    BOOST_TEST(b == 2);
    BOOST_TEST(std::string(s1) == "abc");
    BOOST_TEST(std::string(s2) == "def");
    BOOST_TEST(c == 3);
    BOOST_TEST(std::string(s3) == "ghi");
    BOOST_TEST(std::string(s4) == "jkl");

    // A %s at the end of the format takes the rest of the source.
    BOOST_TEST(PX_STD::SScanf("key rest of it", "key %s", name) == 1);
    // The rest of the source, spaces included, lands in name.
    BOOST_TEST(std::string(name) == "rest of it");
}

BOOST_AUTO_TEST_CASE(text_targets_are_never_overrun) {
    PX_Test::LogCapture log;
    struct {
        char target[4];
        char guard[4];
    } area;
    std::memset(&area, 'G', sizeof area);
    int n = 0;
    // The field is cut at the target's size, the rest of it skipped, the scan goes on.
    BOOST_TEST(PX_STD::SScanf("abcdefgh 5", "%s %d", area.target, &n) == 2);
    BOOST_TEST(std::string(area.target) == "abc");
    BOOST_TEST(std::string(area.guard, 4) == "GGGG");
    BOOST_TEST(n == 5);
    BOOST_TEST(log.text() == "PX_STD::SScanf %s cut at 3 characters\n");

    char buffer[16];
    std::memset(buffer, 'G', sizeof buffer);
    // A capacity of 3 allows "ab" and the terminator, leaving buffer[3] untouched.
    BOOST_TEST(PX_STD::SScanf("abcdef", "%s", PX_CharTarget{buffer, 3}) == 1);
    BOOST_TEST(std::string(buffer) == "ab");
    BOOST_TEST(buffer[3] == 'G');

    // A plain char* is a %c target: "%s" into it writes only the terminator.
    char single[2] = {'x', 'G'};
    char* p = single;
    log.clear();
    // A plain char* has room for one byte, so %s stores only the terminator and logs a cut at 0.
    BOOST_TEST(PX_STD::SScanf("hello", "%s", p) == 1);
    BOOST_TEST(single[0] == '\0');
    BOOST_TEST(single[1] == 'G');
    BOOST_TEST(log.contains("cut at 0 characters"));
    BOOST_TEST(PX_STD::SScanf("hello", "%c", p) == 1);
    BOOST_TEST(single[0] == 'h');
}

BOOST_AUTO_TEST_CASE(targets_of_the_wrong_size_or_type_are_refused) {
    PX_Test::LogCapture log;
    short tooSmall = 7;
    int number = 0;
    // The short does not fit an int, so it is refused and not counted, while the second %d still
    // reads 34.
    BOOST_TEST(PX_STD::SScanf("12 34", "%d %d", &tooSmall, &number) == 1);
    BOOST_TEST(tooSmall == 7);
    BOOST_TEST(number == 34);
    BOOST_TEST(log.contains("PX_STD::SScanf refused the target of %d"));

    std::string notText = "keep";
    // A std::string* is refused for %s and left as "keep", and ',' then steps over the comma so %d
    // reads 5.
    BOOST_TEST(PX_STD::SScanf("abc,5", "%s,%d", &notText, &number) == 1);
    BOOST_TEST(notText == "keep");
    BOOST_TEST(number == 5);

    const int* readOnly = &number;
    // A pointer to const is refused, so nothing is counted or stored.
    BOOST_TEST(PX_STD::SScanf("9", "%d", readOnly) == 0);
    BOOST_TEST(number == 5);
}

BOOST_AUTO_TEST_CASE(wide_targets_receive_the_whole_value) {
    double d = 0;
    int64_t wide = 0;
    // The double and the 64-bit integer are written at their full width.
    BOOST_TEST(PX_STD::SScanf("7.25 -5", "%f %d", &d, &wide) == 2);
    BOOST_TEST(d == 7.25);
    BOOST_TEST(wide == -5);
    float precise = 0;
    BOOST_TEST(PX_STD::SScanf("0.1", "%.3f", &precise) == 1); // the precision form reads as %f
    BOOST_TEST(precise == 0.1f);
}

BOOST_AUTO_TEST_CASE(null_targets_and_unsupported_conversions) {
    PX_Test::LogCapture log;
    int n = 0;
    BOOST_TEST(PX_STD::SScanf("12", "%d", static_cast<int*>(nullptr)) == 0);
    // Only the second conversion counts.
    BOOST_TEST(PX_STD::SScanf("12 34", "%d %d", static_cast<int*>(nullptr), &n) == 1);
    BOOST_TEST(n == 2); // a null target reads nothing, so the literal blank steps over the '1'
    char text[8] = "x";
    // %S stores nothing and logs that it is unsupported. The '|' literal then steps over one
    // character and %d reads 5.
    BOOST_TEST(PX_STD::SScanf("abc|5", "%S|%d", text, &n) == 1);
    BOOST_TEST(n == 5);
    BOOST_TEST(std::string(text) == "x");
    BOOST_TEST(log.contains("percent-S not supported in SScanf!"));
    // "%%" steps over the source's '%', so n takes 50 and then 7.
    BOOST_TEST(PX_STD::SScanf("50%7", "%d%%%d", &n, &n) == 2);
    BOOST_TEST(n == 7);
    // An empty source, an empty format or a null source each give 0.
    BOOST_TEST(PX_STD::SScanf("", "%d", &n) == 0);
    BOOST_TEST(PX_STD::SScanf("5", "", &n) == 0);
    BOOST_TEST(PX_STD::SScanf(nullptr, "%d", &n) == 0);
}

BOOST_AUTO_TEST_CASE(more_conversions_than_targets_throw) {
    int n = 0;
    try {
        // The missing target throws only after the first %d has already stored 1.
        PX_STD::SScanf("1 2", "%d %d", &n);
        BOOST_FAIL("no exception");
    } catch (const char* message) {
        BOOST_TEST(std::string(message) == "Error in getNextPtr");
    }
    BOOST_TEST(n == 1);
}

BOOST_AUTO_TEST_CASE(number_readers) {
    struct IntCase {
        int (*reader)(const char*, int*);
        const char* text;
        int consumed;
        int value; // -999 when nothing is stored
    };
    // "-" consumes 1 and stores 0, while '+' is not taken. parseDecimal rejects '-'. "0x10" reads
    // only the '0' before 'x'. "FFFFFFFF" gives the int with all bits set, -1.
    const IntCase cases[] = {
        {PX_STD::parseSignedInt, "-12x", 3, -12}, {PX_STD::parseSignedInt, "-", 1, 0},
        {PX_STD::parseSignedInt, "+5", 0, -999},  {PX_STD::parseSignedInt, "x", 0, -999},
        {PX_STD::parseDecimal, "-1", 0, -999},    {PX_STD::parseDecimal, "0042", 4, 42},
        {PX_STD::parseHex, "1aG", 2, 26},         {PX_STD::parseHex, "0x10", 1, 0},
        {PX_STD::parseHex, "FFFFFFFF", 8, -1},
    };
    for (const IntCase& c : cases) {
        int value = -999;
        BOOST_TEST(c.reader(c.text, &value) == c.consumed, c.text);
        BOOST_TEST(value == c.value, c.text);
    }
    int wrapped = 0;
    // All 11 digits are consumed and the value wraps.
    BOOST_TEST(PX_STD::parseSignedInt("99999999999", &wrapped) == 11); // wraps, as without a check

    struct FloatCase {
        const char* text;
        int consumed;
        float value;
    };
    // The exponent in "12e3" is not read, so only "12" is consumed. A lone "-" consumes 1 and
    // gives negative zero.
    const FloatCase floats[] = {
        {"-1,5", 4, -1.5f}, {"2.000", 5, 2.0f}, {"abc", 0, 0.0f}, {".5", 2, 0.5f},
        {"7.", 2, 7.0f},    {"12e3", 2, 12.0f}, {"-", 1, -0.0f},
    };
    for (const FloatCase& c : floats) {
        float value = 99;
        BOOST_TEST(PX_STD::parseFloat(c.text, &value) == c.consumed, c.text);
        BOOST_TEST(value == c.value, c.text);
    }
    // Fractions of more than 23 digits are scaled through intPower.
    float tiny = 0;
    // "0." plus 24 digits is 26 characters.
    BOOST_TEST(PX_STD::parseFloat("0.000000000000000000000001", &tiny) == 26);
    BOOST_TEST(std::fabs(tiny - 1e-24f) < 1e-30f);

    BOOST_TEST(PX_STD::intPower(2.0, 10) == 1024.0);
    // A negative exponent divides: 2 to the power of -2 is 0.25.
    BOOST_TEST(PX_STD::intPower(2.0, -2) == 0.25);
    BOOST_TEST(PX_STD::intPower(10.0, 0) == 1.0);
}

BOOST_AUTO_TEST_SUITE_END()
