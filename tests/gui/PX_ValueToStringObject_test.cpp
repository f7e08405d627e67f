/*
 * Tests the formatters that the view manager finds by name. Each formatter writes a float for a
 * ParameterInfo into a fixed-size buffer, and its text depends on the parameter kind, the value,
 * and whether the focus control's last mouse-down held shift. The first case runs a table of
 * formatter, kind, value and expected text. The second adds a module with two parameters to the
 * bridge and initializes it. It then checks how a list parameter is named and cut with a log line,
 * and that a zero-size buffer or a null info leaves the buffer untouched.
 */
#include "PX_View/core/PX_ValueToStringObject.h"
#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/core/PX_ViewMan.h"
#include "tests/gui/GuiTestKit.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <string>

using GuiKit::Editor;

BOOST_AUTO_TEST_SUITE(PX_ValueToStringObject_suite)

// Every built-in formatter by parameter kind, with and without the precision mode (the focus
// control's last mouse-down held shift). Values shown without decimals are rounded, not cut.
BOOST_AUTO_TEST_CASE(formatters_write_their_texts) {
    // One row per check: the formatter name to look up, the parameter kind, the value, whether
    // shift selects precision mode, and the exact expected text.
    struct Case {
        const char* formatter;
        uint32_t kind;
        float value;
        bool precision;
        const char* text;
    };
    // The hertz rows show rounding before the unit switch. An integer 999.6 rounds to 1000 and
    // becomes "1.00kHz", while the float 999.99 stays below 1000 and reads "1000Hz".
    const Case cases[] = {
        {"generic", k_integer, -3.9f, false, "-3"},
        {"generic", k_float, 1.005f, false, "1.00"},
        {"generic", k_floatNoStore, 2.5f, false, "2.50"},
        {"generic", k_meter, 0.5f, false, "unknown value"},
        {"generic", k_complex, 0.5f, false, "unknown value"},
        {"ratio", k_integer, 3.5f, false, "4:1"},
        {"ratio", k_float, 12.4f, false, "12 : 1"},
        {"ratio", k_float, 2.0f, false, "2.0 : 1"},
        {"ratio", k_float, 1.5f, false, "1.50 : 1"},
        {"ratio", k_meter, 1.5f, false, "unknown value"},
        {"hertz", k_float, 999.99f, false, "1000Hz"},
        {"hertz", k_float, 1000.0f, false, "1.00kHz"},
        {"hertz", k_float, 12.34f, false, "12.3Hz"},
        {"hertz", k_float, 5.0f, false, "5.00Hz"},
        {"hertz", k_integer, 999.6f, false, "1.00kHz"},
        {"hertz", k_integer, 440.0f, false, "440Hz"},
        {"msec", k_float, 0.5f, false, "0.50ms"},
        {"msec", k_float, 1.0f, false, "1.0ms"},
        {"msec", k_float, 250.0f, false, "250ms"},
        {"msec", k_float, 1500.0f, false, "1.50s"},
        {"msec", k_integer, 999.5f, false, "1.00s"},
        {"msec", k_integer, 20.0f, false, "20ms"},
        {"percent", k_integer, 49.5f, false, "50%"},
        {"percent", k_float, 12.3f, false, "12%"},
        {"percent", k_float, 99.7f, false, "100%"},
        {"percent", k_float, 9.87f, false, "9.9%"},
        {"percent", k_float, 12.3f, true, "12.30%"},
        {"mix", k_float, 30.003f, false, "70 : 30"},
        {"mix", k_float, 30.2f, false, "69.80 : 30.20"},
        {"mix", k_float, 30.003f, true, "70.00 : 30.00"},
        {"mix", k_integer, 40.0f, false, "60 : 40"},
        {"mix", k_paramRef, -1.0f, false, "none"},
        {"balance", k_float, 50.0f, false, "100 : 100"},
        {"balance", k_float, 75.0f, false, "50 : 100"},
        {"balance", k_float, 20.0f, true, "100.0 : 40.0"},
        {"dbval", k_float, -12.0f, false, "-12.0dB"},
        {"dbval", k_float, -100.0f, false, "-100dB"},
        {"dbval", k_float, 3.0f, false, "3.00dB"},
        {"dbval", k_integer, -6.5f, false, "-6dB"},
        {"ips", k_float, 7.5f, false, "7.50ips"},
        {"ips", k_float, 15.0f, false, "15.0ips"},
        {"ips", k_float, -60.0f, false, "-60ips"},
        {"ips", k_integer, 30.0f, false, "30ips"},
        {"onoff", k_integer, 0.9f, false, "Off"},
        {"onoff", k_integer, 1.0f, false, "On"},
        {"onoff", k_integer, -1.0f, false, "Off"},
        {"onoff", k_float, 0.9f, false, "0.90"},
        {"onetwo", k_integer, 1.0f, false, "2"},
        {"bipolarUnipolar", k_integer, 0.0f, false, "Bipolar"},
        {"empty", k_float, 3.0f, false, ""},
        {"empty", k_meter, 3.0f, false, ""},
    };
    Editor editor;
    // A bare derived control serves as the focus, so each row can set its mouse-down modifiers.
    struct Focus : PX_ViewControl {
        using PX_ViewControl::PX_ViewControl;
    };
    Focus* focus = editor.add(new Focus(editor.viewMan.get()));
    editor.viewMan->setFocusControl(focus);
    for (const Case& c : cases) {
        PX_ValueToStringObject* formatter = editor.viewMan->findValueToStringObject(c.formatter);
        BOOST_TEST_REQUIRE(formatter);
        // Control stands in as a modifier without shift, so only the shift bit separates the
        // precision rows from the others.
        focus->mouseDownModifiers = c.precision ? PX_Modifier::kShift : PX_Modifier::kControl;
        // The range -1000 to 1000 holds every value in the table, including the -100 and 1500
        // rows.
        const ParameterInfo info("P", "Parameter", c.kind, -1000, 1000, 0, "");
        char out[PX_StatusRecord::kTextSize];
        // The 'x' fill makes a missing terminator show up as stray characters, so the "empty" rows
        // pass only if the formatter writes the terminator itself.
        std::memset(out, 'x', sizeof out);
        formatter->format(editor.viewMan.get(), &info, &c.value, out, sizeof out);
        BOOST_TEST(std::string(out) == c.text, c.formatter << " kind " << c.kind << " of " << c.value);
    }
}

// A list value names its parameter as "module: parameter", cut (and logged) to the room it is
// given; -1 is "none", an index without a parameter writes nothing, and no room writes nothing.
BOOST_AUTO_TEST_CASE(list_values_name_their_parameter_within_the_room) {
    // Captures log lines so the truncation case can check that a "cut" line was written.
    PX_Test::LogCapture log;
    Editor editor;
    const int32_t module = editor.bridge->addModule("Tape", "Tape Machine");
    editor.bridge->addParameter(module, ParameterInfo("Drive", "Drive", k_float, 0, 1, 0, ""));
    editor.bridge->addParameter(
        module, ParameterInfo("Long", "A parameter whose long name runs far beyond the status line", k_float,
                              0, 1, 0, ""));
    // Initialization comes after both parameters are added, so list indices 0 and 1 resolve to
    // Drive and Long.
    editor.bridge->initialize(editor.viewMan.get());
    PX_ValueToStringObject* generic = editor.viewMan->findValueToStringObject("generic");
    // A list parameter from -1 to 1, where -1 means "none" and 0 and 1 index the module's
    // parameters.
    const ParameterInfo list("Sel", "Selector", k_paramRef, -1, 1, 0, "");
    char out[PX_StatusRecord::kTextSize];
    auto text = [&](float value) {
        std::memset(out, 'x', sizeof out);
        // Clearing the first byte means an index that writes nothing reads as "", which the 7.0
        // case relies on.
        out[0] = 0;
        generic->format(editor.viewMan.get(), &list, &value, out, sizeof out);
        return std::string(out);
    };
    BOOST_TEST(text(0.0f) == "Tape: Drive");
    BOOST_TEST(text(-1.0f) == "none");
    BOOST_TEST(text(7.0f) == "");
    log.clear();
    // The long name stops where the buffer runs out, leaving 31 visible characters here.
    BOOST_TEST(text(1.0f) == "Tape: A parameter whose long na");
    BOOST_TEST(log.contains("cut"));

    const float value = 0.0f;
    out[0] = 'x';
    // Neither a zero size nor a null info may write anything, so out[0] must still hold 'x'
    // afterwards.
    generic->format(editor.viewMan.get(), &list, &value, out, 0);
    generic->format(editor.viewMan.get(), nullptr, &value, out, sizeof out);
    BOOST_TEST(out[0] == 'x');
}

BOOST_AUTO_TEST_SUITE_END()
