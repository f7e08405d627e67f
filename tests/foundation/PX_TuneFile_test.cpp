/*
 * Tests PX_TuneFile, which keeps a pitch for each of notes 0 to 127, by default the note number,
 * and updates them from text whose note lines give cents under [Tuning] or [Exact Tuning].
 * getPitch gives a note's value divided by 100, so -8400 reads as -84. The cases cover sections,
 * blanks, comments, CR LF, skipped lines, a cap at 150, accepted extensions and the assertions on
 * arguments.
 */
#include "PX_Files/PX_TuneFile.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <string>

namespace {

// True when the call throws the framework assertion naming the expression.
template <typename F>
bool assertsWith(F call, const char* expression) {
    // Any other exception type passes through, and a call that does not throw gives false.
    try {
        call();
    } catch (const char* message) {
        return std::strstr(message, expression) != nullptr;
    }
    return false;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_TuneFile_suite)

BOOST_AUTO_TEST_CASE(identity_table) {
    PX_TuneFile tf;
    for (int i = 0; i < 128; ++i) BOOST_TEST(tf.getPitch(i) == static_cast<float>(i));
}

BOOST_AUTO_TEST_CASE(exact_section_overrides_tuning) {
    const PX_TuneFile tf("tun", "; Created by Scala\n; 5 Tone Equal Temperament\n[Tuning]\nnote 0=-8400\n"
                                "note 1=-8160\n; AnaMark section\n[Exact Tuning]\nnote 0=-8400.009000\n"
                                "note 1=-8160.005000\n");
    // The later [Exact Tuning] value replaces the [Tuning] one: -8400.009 / 100 = -84.00009. Note
    // 2 is named nowhere and keeps 2.
    BOOST_TEST(tf.getPitch(0) == -84.00009f, boost::test_tools::tolerance(0.000001f));
    BOOST_TEST(tf.getPitch(1) == -81.60005f, boost::test_tools::tolerance(0.000001f));
    BOOST_TEST(tf.getPitch(2) == 2.0f);

    const PX_TuneFile spaced("tun", "[Tuning]\nnote 0= -8400\n[Exact Tuning]\nnote 0= -8400.000000\n");
    BOOST_TEST(spaced.getPitch(0) == -84.0f);
    BOOST_TEST(spaced.getPitch(1) == 1.0f);
}

BOOST_AUTO_TEST_CASE(blanks_and_reparsing_keep_unnamed_notes) {
    PX_TuneFile tf("tun",
                   "[Tuning]\nnote 0 =-8500\n; AnaMark section\n[Exact Tuning]\nnote 0 =-8500.000000\n");
    BOOST_TEST(tf.getPitch(0) == -85.0f);
    // Blanks around the key and '=' are tolerated, and parsing again changes only the notes it
    // names, so note 1 keeps 1.
    tf.parse(
        "tun",
        "[Tuning]\n  note 0   =    -8600\n; AnaMark section\n[Exact Tuning]\n   note 0   = -8600.000000\n");
    BOOST_TEST(tf.getPitch(0) == -86.0f);
    BOOST_TEST(tf.getPitch(1) == 1.0f);
    tf.reset();
    BOOST_TEST(tf.getPitch(0) == 0.0f);
}

BOOST_AUTO_TEST_CASE(sections_comments_and_other_keys) {
    // Every text must give note 0 as -84 and note 1 as -81.6 and leave note 2 alone: ';' lines are
    // comments, unknown keys and sections such as [Other] are passed over, and a last line without
    // a newline still counts.
    const char* texts[] = {
        "[Tuning]\nnote 0=-8400\nnote 1=-8160\n; AnaMark section\n",
        "[Exact Tuning]\nnote 0=-8400.000000\nnote 1=-8160.000000\n",
        "[Exact Tuning]\nfactory thing=99\nnote 0=-8400.000000\nstring between=\"lalaolo\"\n"
        "function_between=(parameters)\n;comment inbetween\nnote 1=-8160.000000\n;note 1=999.00000",
        "[Exact Tuning]\nnote 0=-8400.000000\nnote 1=-8160.000000\n;note 1=999.00000\n;note 2=12.00000\n",
        "; Created by \r\nScala\r\n; 5 Tone Equal Temperament\r\n; AnaMark section\r\n[Exact Tuning]\r\n"
        "note 0=-8400.000000\r\nnote 1=-8160.000000\r\n\r\n",
        "[Tuning]\nnote 0=-8400\n[Other]\nnote 2=500\n[Exact Tuning]\nnote 1=-8160",
    };
    for (const char* text : texts) {
        const PX_TuneFile tf("tun", text);
        BOOST_TEST(tf.getPitch(0) == -84.0f, text);
        BOOST_TEST(tf.getPitch(1) == -81.6f, text);
        BOOST_TEST(tf.getPitch(2) == 2.0f, text);
    }
}

BOOST_AUTO_TEST_CASE(cr_lf_reads_like_lf) {
    const PX_TuneFile lf("tun", "; a comment\n[Tuning]\nnote 0=-8400\nnote 1=-8160\n\n[Exact Tuning]\n"
                                "note 0=-8400.000000\nnote 5=-8160.000000\n\n");
    const PX_TuneFile crlf("tun",
                           "; a comment\r\n[Tuning]\r\nnote 0=-8400\r\nnote 1=-8160\r\n\r\n[Exact Tuning]\r\n"
                           "note 0=-8400.000000\r\nnote 5=-8160.000000\r\n\r\n");
    // All 128 notes, not only the named ones, must agree between the two line endings.
    for (int n = 0; n < 128; ++n) BOOST_TEST(crlf.getPitch(n) == lf.getPitch(n), "note " << n);
    BOOST_TEST(crlf.getPitch(0) == -84.0f);
    BOOST_TEST(crlf.getPitch(5) == -81.6f);
}

// A value that is no number ("abc") leaves the note alone instead of tuning it to pitch 0; so
// does one beyond the float range, which would scan as an infinite pitch.
BOOST_AUTO_TEST_CASE(bad_lines_leave_the_table_alone) {
    PX_Test::LogCapture log;
    const std::string text =
        "[Tuning]\nnote 3\nnote 4=\nnote 5 -100\nnote 128=100\nnote -1=100\nnote 6=abc\n" +
        std::string(2000, 'x') + "\nnote 7=" + std::string(600, '1') + "\nnote 8=250\n" +
        "note 9=-81111111111111111111111111111111111111111160.000080\nnote 10=" + std::string(45, '9') + "\n";
    const PX_TuneFile tf("tun", text.c_str());
    // Missing '=', no value, notes outside 0 to 127, non-numbers and values beyond float range are
    // skipped, and the 2000-character junk line does not stop parsing: note 8 after it reads 250 /
    // 100 = 2.5.
    for (int n : {3, 4, 5, 6, 7, 9, 10, 127}) BOOST_TEST(tf.getPitch(n) == static_cast<float>(n));
    BOOST_TEST(log.contains("bad line! found vars: "));
    BOOST_TEST(log.contains("tuning line without '=' skipped"));
    BOOST_TEST(log.contains("tuning value out of range skipped: note 9="));
    BOOST_TEST(tf.getPitch(8) == 2.5f);
}

BOOST_AUTO_TEST_CASE(pitches_above_150_read_as_150) {
    const PX_TuneFile tf("tun", "[Exact Tuning]\nnote 5=20000\nnote 6=15000\n");
    // 20000 and 15000 cents both read as the cap of 150, and getTargetNote gives the same.
    BOOST_TEST(tf.getPitch(5) == 150.0f);
    BOOST_TEST(tf.getPitch(6) == 150.0f);
    BOOST_TEST(tf.getTargetNote(5) == 150.0f);
}

BOOST_AUTO_TEST_CASE(extensions) {
    // Case is ignored and one leading dot is allowed; two dots or a trailing blank are refused.
    for (const char* ok : {"tun", "TuN", ".TuN", "TUN"})
        BOOST_TEST(PX_TuneFile::isExtensionSupported(ok), ok);
    for (const char* no : {"tuning", "msf", "MsF", "foo", "", ".", "..tun", "tun "})
        BOOST_TEST(!PX_TuneFile::isExtensionSupported(no), no);
    PX_Test::LogCapture log;
    // Sixteen characters or more fail an assertion instead of answering false.
    BOOST_TEST(assertsWith([] { PX_TuneFile::isExtensionSupported("0123456789abcdef"); },
                           "\"PX_STD::Strlen(EXT) < 16\""));
}

BOOST_AUTO_TEST_CASE(assertions) {
    PX_Test::LogCapture log;
    PX_TuneFile tf;
    // Each bad argument trips its assertion, and note 0 still reads its default 0 afterwards.
    BOOST_TEST(assertsWith([&] { tf.parse("tun", nullptr); }, "\"content != NULL\""));
    BOOST_TEST(assertsWith([&] { tf.parse(nullptr, "[Tuning]\nnote 0=100"); }, "\"extension != NULL\""));
    BOOST_TEST(
        assertsWith([&] { tf.parse("scl", "[Tuning]\nnote 0=100"); }, "\"isExtensionSupported(extension)\""));
    BOOST_TEST(tf.getPitch(0) == 0.0f);
    BOOST_TEST(assertsWith([&] { tf.getPitch(128); }, "\"note >= 0 && note < 128\""));
    BOOST_TEST(assertsWith([&] { tf.getPitch(-1); }, "\"note >= 0 && note < 128\""));
}

BOOST_AUTO_TEST_SUITE_END()
