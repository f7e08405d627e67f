// PX_TuneFile: the identity table, the "[Tuning]" and "[Exact Tuning]" sections, blanks around
// key and value, lines that are not note lines, comments, LF and CR LF line ends, and the
// extension test.
#include "PX_Files/PX_TuneFile.h"
#include "SelfCheck/SelfCheck_Case.h"

// The runner reports a check by its source text: the layout below is kept.
// clang-format off
PX_SELFCHECK_CASE(PX_TuneFile_empty) {
    PX_TuneFile tf;
    // Before any parsing, each of the 128 notes maps to itself.
    for (int i = 0; i < 128; ++i) BOOST_CHECK_EQUAL(tf.getTargetNote(i), (float) i);
}

PX_SELFCHECK_CASE(PX_TuneFile_parse_tun) {
    // Values are in cents, so -8400 gives note -84. When both sections are present, the [Exact
    // Tuning] values win.
    PX_TuneFile tf("tun", "; Created by Scala\n; 5 Tone Equal Temperament\n[Tuning]\nnote 0=-8400\nnote 1=-8160\n"
                          "; AnaMark section\n[Exact Tuning]\nnote 0=-8400.009000\nnote 1=-8160.005000\n");
    // The tolerance is in percent: 0.00009 on 84 is about 0.000107 %, just above 0.0001 %. A value
    // taken from [Tuning] (-84.0) would therefore fail this check.
    BOOST_CHECK_CLOSE(tf.getTargetNote(0), -84.00009f, 0.0001f);
    BOOST_CHECK_CLOSE(tf.getTargetNote(1), -81.60005f, 0.0001f);
    // A note that no line names keeps its own number.
    BOOST_CHECK_EQUAL(tf.getTargetNote(2), 2);
}

PX_SELFCHECK_CASE(PX_TuneFile_parse_tun_spaces) {
    // A blank after the '=' is allowed.
    PX_TuneFile tf("tun", "; Created by Scala\n[Tuning]\nnote 0= -8400\n; AnaMark section\n[Exact Tuning]\n"
                          "note 0= -8400.000000\n");
    BOOST_CHECK_EQUAL(tf.getTargetNote(0), -84.f);
    BOOST_CHECK_EQUAL(tf.getTargetNote(1), 1.f);
    // parse can be called again on the same object. Note 1, never named, still maps to itself.
    tf.parse("tun", "[Tuning]\nnote 0 =-8500\n; AnaMark section\n[Exact Tuning]\nnote 0 =-8500.000000\n");
    BOOST_CHECK_EQUAL(tf.getTargetNote(0), -85.f);
    BOOST_CHECK_EQUAL(tf.getTargetNote(1), 1.f);
    // Blanks before the key are allowed too.
    tf.parse("tun", "[Tuning]\n note 0 =-8500\n; AnaMark section\n[Exact Tuning]\n note 0 =-8500.000000\n");
    BOOST_CHECK_EQUAL(tf.getTargetNote(0), -85.f);
    BOOST_CHECK_EQUAL(tf.getTargetNote(1), 1.f);
    // Runs of blanks on both sides of '=' are allowed.
    tf.parse("tun", "[Tuning]\n  note 0   =    -8600\n; AnaMark section\n[Exact Tuning]\n   note 0   = -8600.000000\n");
    BOOST_CHECK_EQUAL(tf.getTargetNote(0), -86.f);
    BOOST_CHECK_EQUAL(tf.getTargetNote(1), 1.f);
}

PX_SELFCHECK_CASE(PX_TuneFile_parse_tun_no_exact) {
    // Without [Exact Tuning], the [Tuning] values are used: -8160 / 100 = -81.6.
    PX_TuneFile tf("tun", "[Tuning]\nnote 0=-8400\nnote 1=-8160\n; AnaMark section\n");
    BOOST_CHECK_CLOSE(tf.getTargetNote(0), -84.f, 0.0001f);
    BOOST_CHECK_CLOSE(tf.getTargetNote(1), -81.6f, 0.0001f);
    BOOST_CHECK_EQUAL(tf.getTargetNote(2), 2);
}

PX_SELFCHECK_CASE(PX_TuneFile_parse_tun_no_ordinary) {
    PX_TuneFile tf("tun", "[Exact Tuning]\nnote 0=-8400.000000\nnote 1=-8160.000000\n");
    BOOST_CHECK_EQUAL(tf.getTargetNote(0), -84.f);
    // This is an exact check: the parsed -8160.000000 / 100 must come out as the same float as the
    // literal -81.6f.
    BOOST_CHECK_EQUAL(tf.getTargetNote(1), -81.6f);
    BOOST_CHECK_EQUAL(tf.getTargetNote(2), 2);
}

PX_SELFCHECK_CASE(PX_TuneFile_parse_tun_other_keys) {
    // Keys other than "note n", and lines starting with ';', are skipped without touching the
    // table.
    PX_TuneFile tf("tun", "[Exact Tuning]\n"
                          "factory thing=99\n"
                          "note 0=-8400.000000\n"
                          "string between=\"lalaolo\"\n"
                          "function_between=(parameters)\n"
                          ";comment inbetween\n"
                          "note 1=-8160.000000\n"
                          ";note 1=999.00000\n");
    BOOST_CHECK_EQUAL(tf.getTargetNote(0), -84.f);
    BOOST_CHECK_EQUAL(tf.getTargetNote(1), -81.6f);
    BOOST_CHECK_EQUAL(tf.getTargetNote(2), 2);
}

PX_SELFCHECK_CASE(PX_TuneFile_parse_tun_notes_in_comments) {
    // A note named only in a comment keeps its identity value.
    PX_TuneFile tf("tun", "[Exact Tuning]\nnote 0=-8400.000000\nnote 1=-8160.000000\n;note 1=999.00000\n;note 2=12.00000\n");
    BOOST_CHECK_EQUAL(tf.getTargetNote(0), -84.f);
    BOOST_CHECK_EQUAL(tf.getTargetNote(1), -81.6f);
    BOOST_CHECK_EQUAL(tf.getTargetNote(2), 2);
}

PX_SELFCHECK_CASE(PX_TuneFile_parse_tun_line_ends) {
    // A trailing blank line is allowed.
    PX_TuneFile tf_nl("tun", "; Created by Scala\n; 5 Tone Equal Temperament\n; AnaMark section\n[Exact Tuning]\n"
                             "note 0=-8400.000000\nnote 1=-8160.000000\n\n");
    BOOST_CHECK_EQUAL(tf_nl.getTargetNote(0), -84.f);
    BOOST_CHECK_EQUAL(tf_nl.getTargetNote(1), -81.6f);
    BOOST_CHECK_EQUAL(tf_nl.getTargetNote(2), 2);
    // CR LF line ends parse like LF. The comment broken by one leaves a line "Scala", which is
    // skipped as a non-note line.
    PX_TuneFile tf_crnl("tun", "; Created by \r\nScala\r\n; 5 Tone Equal Temperament\r\n; AnaMark section\r\n"
                               "[Exact Tuning]\r\nnote 0=-8400.000000\r\nnote 1=-8160.000000\r\n\r\n");
    BOOST_CHECK_EQUAL(tf_crnl.getTargetNote(0), -84.f);
    BOOST_CHECK_EQUAL(tf_crnl.getTargetNote(1), -81.6f);
    BOOST_CHECK_EQUAL(tf_crnl.getTargetNote(2), 2);
}

PX_SELFCHECK_CASE(PX_TuneFile_get_type) {
    // The extension test ignores case and a leading dot.
    BOOST_CHECK_EQUAL(PX_TuneFile::isExtensionSupported("tun"), true);
    BOOST_CHECK_EQUAL(PX_TuneFile::isExtensionSupported("TuN"), true);
    BOOST_CHECK_EQUAL(PX_TuneFile::isExtensionSupported(".TuN"), true);
    // Of these inputs only "tun" is accepted; "msf" is refused in any case.
    BOOST_CHECK_EQUAL(PX_TuneFile::isExtensionSupported("msf"), false);
    BOOST_CHECK_EQUAL(PX_TuneFile::isExtensionSupported("MsF"), false);
    BOOST_CHECK_EQUAL(PX_TuneFile::isExtensionSupported("foo"), false);
}
// clang-format on
