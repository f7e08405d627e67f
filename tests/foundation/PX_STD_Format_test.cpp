/*
 * Exercises PX_STD's printf-style formatter through its public entry points: the conversions and
 * their text, half-to-even float rounding, the fixed-width number writers, cutting at the target
 * size, null targets and formats, and exceptions for missing arguments. It also covers argument
 * lists built by makeArgumentList or by hand and read by sprintf_va, and arguments read as a
 * different slot kind. The helpers fmt and floatText return std::string, so expectations can hold
 * embedded zeros. StdoutCapture checks that nothing reaches descriptor 1, while
 * PX_Test::LogCapture collects the debug sink.
 */
#include "PX_Files/PX_FilePath.h"
#include "PX_Files/PX_String.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// The text Sprintf writes, embedded zeros included.
template <typename... A>
std::string fmt(const char* format, A&&... args) {
    // Every expectation passed through fmt stays far below 256 characters, and the array overload
    // of Sprintf bounds its output by this size, as the cutting test shows.
    char buffer[256];
    const int n = PX_STD::Sprintf(buffer, format, std::forward<A>(args)...);
    BOOST_TEST_REQUIRE(n >= 0);
    // The terminator sits at index n, so the returned count excludes it. Building the string from
    // n keeps embedded zeros, as with "%c" of 0.
    BOOST_TEST_REQUIRE(buffer[n] == '\0');
    return std::string(buffer, static_cast<size_t>(n));
}

std::string floatText(double value, int decimals) {
    // Zeroed and sized one past kFormatFloatMax. The text is taken by the returned count, not by a
    // terminator.
    char out[PX_STD::kFormatFloatMax + 1] = {};
    const int n = PX_STD::formatFloat(out, value, decimals);
    return std::string(out, static_cast<size_t>(n));
}

// Captures what the process writes to its standard output while it lives.
class StdoutCapture {
public:
    // Flushing first keeps text buffered earlier on the real stdout. dup saves descriptor 1, and
    // dup2 points it at the temporary file.
    StdoutCapture() {
        std::fflush(stdout);
        file_ = std::tmpfile();
        saved_ = dup(1);
        dup2(fileno(file_), 1);
    }
    // Restores descriptor 1 if text() has not already done so, then closes the temporary file.
    ~StdoutCapture() {
        restore();
        std::fclose(file_);
    }
    // Restores first, so the final flush lands in the file, then rewinds and reads the file back
    // byte by byte.
    std::string text() {
        restore();
        std::string all;
        std::rewind(file_);
        for (int c; (c = std::fgetc(file_)) != EOF;) all += static_cast<char>(c);
        return all;
    }

private:
    // Setting saved_ to -1 makes a second call a no-op, so text() followed by the destructor
    // duplicates and closes only once.
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
        saved_ = -1;
    }
    // Temporary file that receives descriptor 1 while the capture is active.
    FILE* file_;
    // Duplicate of the original descriptor 1, or -1 once restored.
    int saved_;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_STD_Format)

BOOST_AUTO_TEST_CASE(conversions_write_their_text) {
    // Plain "%f" writes two decimals, so -7.0 becomes "-7.00".
    BOOST_TEST(fmt("%d %s %f", -7, "equals", -7.0) == "-7 equals -7.00");
    BOOST_TEST(fmt("") == "");
    BOOST_TEST(fmt("%d", 1234) == "1234");
    BOOST_TEST(fmt("%x", 1234) == "4d2");
    BOOST_TEST(fmt("%X", 1234) == "4D2");
    BOOST_TEST(fmt("%u", 1234) == "1234");
    // -1 read as unsigned gives 4294967295, so the formatter works on 32-bit values.
    BOOST_TEST(fmt("%u", -1) == "4294967295");
    BOOST_TEST(fmt("%x", -1) == "ffffffff");
    BOOST_TEST(fmt("%d", INT_MIN) == "-2147483648");
    BOOST_TEST(fmt("%d", 0) == "0");
    BOOST_TEST(fmt("%f", 7.1f) == "7.10");
    BOOST_TEST(fmt("%f", 7.1) == "7.10");
    // Only the low byte of the value is written: 361 - 256 = 105, which is 'i'.
    BOOST_TEST(fmt("%c", 361) == "i");
    BOOST_TEST(fmt("%s", "lalofo") == "lalofo");
    BOOST_TEST(fmt("nothing") == "nothing");
    BOOST_TEST(fmt("this is\0the end") == "this is");
    // A '%' followed by the end of the format writes nothing.
    BOOST_TEST(fmt("this is%\0the end") == "this is");
    BOOST_TEST(fmt("%s=%.2f\n", "lalalu", 7.0) == "lalalu=7.00\n");
    // "%.0f" truncates, so 99.7 gives 99, and "%%" gives one '%'.
    BOOST_TEST(fmt("%.0f%%", 99.7) == "99%");
    // Ties round to even: 0.125 becomes 0.12 and 0.375 becomes 0.38. 9.996 carries into the
    // integer part and becomes 10.00.
    BOOST_TEST(fmt("%.2f %.2f %.2f", 0.125, 0.375, 9.996) == "0.12 0.38 10.00");
    BOOST_TEST(fmt("%.0f %.0f", 0.3, -0.3) == "0 -0");
    BOOST_TEST(fmt("%sx", static_cast<const char*>(nullptr)) == "NULLx");
    BOOST_TEST(fmt("a%cb", 0) == std::string("a\0b", 3));
    // An unknown conversion letter is written as itself and consumes no argument.
    BOOST_TEST(fmt("%q") == "q");
    BOOST_TEST(fmt("%%") == "%");
    BOOST_TEST(fmt("%%d%d", 5) == "%d5"); // "%%d" takes no argument
    // The octave is the value divided by 12, rounded down, and the remainder picks the note. 61
    // gives octave 5, remainder 1, so C#5. -1 gives octave -1, remainder 11, so B-1.
    BOOST_TEST(fmt("%M %m %M %M", 60, 0, 61, -1) == "C5 C0 C#5 B-1");
}

BOOST_AUTO_TEST_CASE(unknown_conversions_take_no_argument) {
    // "%5d" is no conversion: its argument goes to the next conversion.
    BOOST_TEST(fmt("%5d %d", 1, 2) == "5d 1");
    // %R is no conversion of the buffer formatters either.
    BOOST_TEST(fmt("%R%d", 3) == "R3");
}

BOOST_AUTO_TEST_CASE(malformed_precision_logs_format_mismatch) {
    StdoutCapture standardOutput;
    PX_Test::LogCapture out;
    char buffer[32];
    // Here "%." is followed by 'x', which is no conversion. Both markers are dropped, 'x' and 'b'
    // are copied, and 4 goes to "%d", giving "axb4".
    const int n = PX_STD::Sprintf(buffer, "a%.xb%d", 4);
    const std::string printed = out.text();
    BOOST_TEST(standardOutput.text().empty());
    // The collector and the formatter both report it; the conversion is skipped.
    BOOST_TEST(printed == "format mismatch error\nformat mismatch error\n");
    BOOST_TEST(std::string(buffer, static_cast<size_t>(n)) == "axb4");
}

BOOST_AUTO_TEST_CASE(formatFloat_rounds_half_to_even_and_truncates_without_decimals) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // With 0 decimals the value is truncated toward zero, so 2.7 gives 2 and -2.7 gives -2.
    // Negative zero with decimals prints without a sign, while -0.3 at 0 decimals keeps "-0".
    const Case cases[] = {
        {0.125, 2, "0.12"},
        {0.375, 2, "0.38"},
        {9.996, 2, "10.00"},
        {99.7, 0, "99"},
        {2.7, 0, "2"},
        {-2.7, 0, "-2"},
        {0.5, 2, "0.50"},
        {0.3, 0, "0"},
        {-0.3, 0, "-0"},
        {-0.0, 2, "0.00"},
        {-7.0, 2, "-7.00"},
        {12345.678, 2, "12345.68"},
        {0.999, 2, "1.00"},
        {-0.999, 2, "-1.00"},
        {1.0 / 3.0, 9, "0.333333333"},
        {2147483647.0, 1, "2147483647.0"},
        {1e10, 1, "10000000000.0"}, // beyond 32 bits: 64-bit integer part
        {-4e18, 0, "-4000000000000000000"},
        {1e30, 2, "1.00e+30"}, // beyond 63 bits: exponent form
        {NAN, 2, "NaN"},
        {INFINITY, 2, "inf"},
        {-INFINITY, 2, "-inf"},
        {1.5, 25, "1.5000000000000000000"}, // more than 19 decimals are written as 19
    };
    // The message names the failing case's value.
    for (const Case& c : cases) BOOST_TEST(floatText(c.value, c.decimals) == c.text, "value " << c.value);
}

BOOST_AUTO_TEST_CASE(number_writers_pad_with_leading_zeros) {
    char out[32];
    // The width counts digits only and the sign goes in front, so -42 at width 5 gives "-00042",
    // which is 6 characters.
    BOOST_TEST(std::string(out, PX_STD::formatInt(out, -42, 5)) == "-00042");
    BOOST_TEST(std::string(out, PX_STD::formatUnsigned(out, 7, 3)) == "007");
    BOOST_TEST(std::string(out, PX_STD::formatHex(out, 0)) == "0");
    BOOST_TEST(std::string(out, PX_STD::formatHexUpper(out, 0xDEADBEEF)) == "DEADBEEF");
    // 127 is octave 10 (127 / 12), remainder 7, giving G10.
    BOOST_TEST(std::string(out, PX_STD::formatNoteName(out, 127)) == "G10");
}

BOOST_AUTO_TEST_CASE(output_that_does_not_fit_is_cut_and_logged_once) {
    PX_Test::LogCapture log;
    // The guard lies directly after the target, so any write past 8 bytes would change its 'G'
    // bytes.
    struct {
        char target[8];
        char guard[8];
    } area;
    std::memset(&area, 'G', sizeof area);
    // The full text would be 20 characters. The 8-byte target holds 7 characters plus the
    // terminator, so n is 7.
    const int n = PX_STD::Sprintf(area.target, "%s and %d", "abcdefghij", 12345);
    BOOST_TEST(n == 7);
    BOOST_TEST(std::string(area.target) == "abcdefg");
    BOOST_TEST(std::string(area.guard, 8) == "GGGGGGGG");
    BOOST_TEST(log.text() == "PX_STD::sprintv output cut at 7 characters\n");

    // The explicit-size form is bounded the same way; a size below 1 writes nothing.
    char big[16];
    // Size 4 leaves room for 3 digits and the terminator.
    BOOST_TEST(PX_STD::Sprintf(big, 4, "%d", 123456) == 3);
    BOOST_TEST(std::string(big) == "123");
    big[0] = 'X';
    // A size of 0 writes not even a terminator, so big[0] keeps 'X'.
    BOOST_TEST(PX_STD::Sprintf(big, 0, "%d", 1) == 0);
    BOOST_TEST(big[0] == 'X');
}

BOOST_AUTO_TEST_CASE(null_target_or_format_is_logged_and_writes_nothing) {
    PX_Test::LogCapture log;
    char buffer[8] = "keep";
    BOOST_TEST(PX_STD::sprintv(nullptr, 8, "%d", 1) == 0);
    BOOST_TEST(PX_STD::sprintv(buffer, nullptr, 1) == 0);
    // The null-format message for sprintf_va also names sprintv.
    BOOST_TEST(PX_STD::sprintf_va(buffer, nullptr, PX_ArgumentList{}) == 0);
    BOOST_TEST(std::string(buffer) == "keep");
    BOOST_TEST(log.text() == "PX_STD::sprintv target NULL\nPX_STD::sprintv format NULL\n"
                             "PX_STD::sprintv format NULL\n");
    // sprintv on a char[8] returns the 2 characters written.
    BOOST_TEST(PX_STD::sprintv(buffer, "%d!", 5) == 2);
    BOOST_TEST(std::string(buffer) == "5!");
}

BOOST_AUTO_TEST_CASE(missing_arguments_throw_from_the_buffer_formatters) {
    char buffer[32];
    // Returns the message of a thrown const char*, or "nothing" when the call returns normally.
    auto thrown = [&](auto call) -> std::string {
        try {
            call();
        } catch (const char* message) {
            return message;
        }
        return "nothing";
    };
    BOOST_TEST(thrown([&] { PX_STD::Sprintf(buffer, "%d %d", 1); }) == "Error in getNextInt");
    BOOST_TEST(std::string(buffer) == "1 "); // terminated where it stopped
    BOOST_TEST(thrown([&] { PX_STD::Sprintf(buffer, "%f"); }) == "Error in getNextDouble");
    BOOST_TEST(thrown([&] { PX_STD::Sprintf(buffer, "%s"); }) == "Error in getNextPtr");
    // Cut output still walks the whole format, so the error does not depend on the size.
    char small[2];
    BOOST_TEST(thrown([&] { PX_STD::Sprintf(small, "abc%d"); }) == "Error in getNextInt");
}

BOOST_AUTO_TEST_CASE(a_prepared_list_is_read_by_value) {
    // Each list is filled slot by slot, and count tells the reader how many slots hold arguments.
    PX_ArgumentList a;
    a.slots[0] = PX_Arg::ofInt(1234).slot;
    a.count = 1;
    PX_ArgumentList e;
    e.slots[0] = PX_Arg::ofInt(-7).slot;
    e.slots[1] = PX_Arg::ofPointer("equals", -1).slot;
    e.slots[2] = PX_Arg::ofDouble(-7.0).slot;
    e.count = 3;
    char target[1000];
    // 1234 gives 4 digits, and the same list in hex gives "4d2", 3 digits.
    BOOST_TEST(PX_STD::sprintf_va(target, "%d", a) == 4);
    BOOST_TEST(PX_STD::sprintf_va(target, "%x", a) == 3);
    BOOST_TEST(std::string(target) == "4d2");
    BOOST_TEST(PX_STD::sprintf_va(target, "%X", a) == 3);
    // Reading never advances the list's readPosition, so one list serves several calls.
    BOOST_TEST(a.readPosition == 0);
    // "-7 equals -7.00" is 15 characters.
    BOOST_TEST(PX_STD::sprintf_va(target, "%d %s %f", e) == 15);
    BOOST_TEST(std::string(target) == "-7 equals -7.00");
    BOOST_TEST(PX_STD::sprintf_va(target, "this is%\0the end", PX_ArgumentList{}) == 7);
}

BOOST_AUTO_TEST_CASE(collector_moves_arguments_into_slots_per_conversion) {
    PX_Test::LogCapture out; // the malformed "%.x" is reported there
    // %d takes 1, %.3f takes 2.5, %% and %q take nothing, %s takes "t", and the malformed %.x
    // takes nothing.
    const PX_ArgumentList list = PX_STD::makeArgumentList("%d %.3f %% %q %s %.x", false, 1, 2.5, "t", 9);
    BOOST_TEST(out.text() == "format mismatch error\n");
    BOOST_TEST(list.count == 3); // %%, %q and the malformed %.x take nothing; 9 is left over
    BOOST_TEST(list.slots[0].kind == PX_ArgSlot::kInt);
    BOOST_TEST(list.slots[1].kind == PX_ArgSlot::kDouble);
    BOOST_TEST(list.slots[2].kind == PX_ArgSlot::kPointer);

    // The scanner's targets carry their capacity.
    char text[12];
    int number;
    PX_CharTarget bounded{text, 5};
    // With true, the arguments are scan targets: a char array records its size, a pointer records
    // the size of what it points to, and PX_CharTarget records the size it was given.
    const PX_ArgumentList targets = PX_STD::makeArgumentList("%s %d %s", true, text, &number, bounded);
    BOOST_TEST(targets.slots[0].kind == PX_ArgSlot::kText);
    BOOST_TEST(targets.slots[0].capacity == 12);
    BOOST_TEST(targets.slots[1].kind == PX_ArgSlot::kPointer);
    BOOST_TEST(targets.slots[1].capacity == 4);
    BOOST_TEST(targets.slots[2].capacity == 5);
}

BOOST_AUTO_TEST_CASE(slots_of_one_kind_read_as_another) {
    // Doubles read as %d truncate toward zero, and 1e20 clamps to the largest int.
    BOOST_TEST(fmt("%d %d %d", 2.9, -2.9, 1e20) == "2 -2 2147483647");
    BOOST_TEST(fmt("%d", NAN) == "0");
    BOOST_TEST(fmt("%f", 3) == "3.00");
    BOOST_TEST(fmt("%s", 5) == "NULL"); // a number is never used as an address
    BOOST_TEST(fmt("%f", "text") == "0.00");
    const void* p = reinterpret_cast<const void*>(uintptr_t{0x123456789ab});
    // A pointer read as hex keeps all its digits, here more than the 8 that fit in 32 bits.
    BOOST_TEST(fmt("%x %X", p, p) == "123456789ab 123456789AB");
    BOOST_TEST(fmt("%S", "narrow") == "narrow");
    // A null pointer under %S writes nothing, unlike "%s", which writes "NULL".
    BOOST_TEST(fmt("%S|", static_cast<const char*>(nullptr)) == "|");
    const std::string text = "a std::string";
    BOOST_TEST(fmt("%s", text) == "a std::string");
}

BOOST_AUTO_TEST_CASE(wide_text_is_written_in_full) {
    const PX_String plain("Tape");
    const PX_String accents("h\xC3\xA9llo \xE2\x82\xAC"); // "héllo €"
    // %S accepts a PX_String by value or by pointer and writes its UTF-8 bytes.
    BOOST_TEST(fmt("%S/%S", plain, &accents) == "Tape/h\xC3\xA9llo \xE2\x82\xAC");
    BOOST_TEST(fmt("%s", accents) == "h\xC3\xA9llo \xE2\x82\xAC");
    const PX_FilePath path("/patches/default.pxt"); // a PX_String too
    // The path's '/' separators come out as '\\'.
    BOOST_TEST(fmt("%S %S", path, &path) == "\\patches\\default.pxt \\patches\\default.pxt");

    // Non-ASCII text takes more bytes than units: nothing of it may be lost.
    std::string longText;
    // 3000 three-byte units make 9000 bytes, and the 20000-byte target holds all of them.
    for (int i = 0; i < 3000; ++i) longText += "\xE2\x82\xAC";
    const PX_String euros(longText.c_str());
    std::vector<char> target(20000);
    const int n = PX_STD::Sprintf(target.data(), static_cast<int>(target.size()), "%S", euros);
    BOOST_TEST(n == 9000);
    BOOST_TEST(std::string(target.data()) == longText);

    // Outside 1 to 10000 units a string writes nothing.
    BOOST_TEST(fmt("[%S]", PX_String("")) == "[]");
    const std::string tooLong(10001, 'x');
    BOOST_TEST(fmt("[%S]", PX_String(tooLong.c_str())) == "[]");
}

BOOST_AUTO_TEST_CASE(vector_argument_keeps_the_following_conversions_paired) {
    const float lanes[4] = {1.0f, -2.5f, INFINITY, NAN};
    // The 4-float array is one argument, so 7 still pairs with "%d".
    BOOST_TEST(fmt("%v|%d", lanes, 7) == "1.00 -2.50 inf NaN|7");
}

BOOST_AUTO_TEST_SUITE_END()
