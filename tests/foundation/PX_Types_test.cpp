/*
 * Tests ParameterInfo, a record for one parameter holding fixed-size names and unit, a type, a
 * range with default, a shape for mapping control travel to value, and flags, along with the
 * lookups over PX_NamedValue lists. failure runs a builder with break-on-assert off and returns
 * the assertion text it threw, and entry fills one list item. The cases check constructor
 * defaults, the chaining with* builders, text length limits, the integer rule for mod source
 * selectors, normalize, the shaped travel mapping and its inverse, and text and neighbour search
 * over lists ending in an empty name.
 */
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Runs a builder and answers the text of the assertion it failed, empty when it passed.
template <typename F>
std::string failure(F&& build) {
    // With break-on-assert off, a failed assertion surfaces as a thrown const char* that is caught
    // here; the previous setting is restored before returning.
    const bool wasBreaking = PX_STD::getBreakOnAssert();
    PX_STD::setBreakOnAssert(false);
    std::string thrown;
    try {
        build();
    } catch (const char* message) {
        thrown = message;
    }
    PX_STD::setBreakOnAssert(wasBreaking);
    return thrown;
}

PX_NamedValue entry(int32_t value, const char* name) {
    PX_NamedValue e{};
    e.value = value;
    // strncpy zero-fills the rest of name after a shorter text.
    std::strncpy(e.name, name, sizeof e.name);
    return e;
}

} // namespace

BOOST_AUTO_TEST_SUITE(ParameterInfo_suite)

BOOST_AUTO_TEST_CASE(a_built_record_has_its_defaults) {
    const ParameterInfo p = ParameterInfo("ingain", "Input Gain", k_float, -24.0f, 24.0f, 0.0f, "dB");
    // Without a shape argument, shape defaults to 0.5 and moduleID to -1, the other numbers to 0;
    // k_float is stored as type 1.
    BOOST_TEST(p.ParamID == 0);
    BOOST_TEST(std::string(p.shortName) == "ingain");
    BOOST_TEST(std::string(p.longName) == "Input Gain");
    BOOST_TEST(std::string(p.unitText) == "dB");
    BOOST_TEST(p.type == 1u);
    BOOST_TEST(p.minValue == -24.0f);
    BOOST_TEST(p.maxValue == 24.0f);
    BOOST_TEST(p.defaultValue == 0.0f);
    BOOST_TEST(p.shape == 0.5f);
    BOOST_TEST(p.flags == 0u);
    BOOST_TEST(p.moduleID == -1);
    BOOST_TEST(p.indexInModule == 0);
    BOOST_TEST(p.publishedIndex == 0);
    BOOST_TEST(p.publishOrder == 0);
    BOOST_TEST(p.reserved == 0);
    // Bytes behind each text are clear, so copies of a record compare equal byte for byte.
    for (std::size_t i = std::strlen(p.shortName); i < sizeof p.shortName; ++i)
        BOOST_TEST(p.shortName[i] == 0);

    // The float before the unit sets the shape.
    const ParameterInfo shaped("wowfltr", "Wow Flutter", k_float, 0.0f, 100.0f, 0.0f, 0.33f, "");
    BOOST_TEST(shaped.shape == 0.33f);
}

BOOST_AUTO_TEST_CASE(builders_chain_on_the_record) {
    ParameterInfo p("mode", "Mode", k_integer, 0.0f, 2.0f, 0.0f);
    // withFlags ORs into flags: Published alone left 0x4 (see p.flags below), and adding 0x80
    // gives 0x84; withValue sets publishOrder.
    const ParameterInfo built = p.withFlags(PX_ParamFlag::Published)
                                    .withFlags(0x80)
                                    .withValue(3500)
                                    .withUnit("x")
                                    .withNames("mod", "M");
    BOOST_TEST(built.flags == 0x84u);
    BOOST_TEST(built.publishOrder == 3500);
    BOOST_TEST(std::string(built.unitText) == "x");
    BOOST_TEST(std::string(built.shortName) == "mod");
    BOOST_TEST(std::string(built.longName) == "M");
    BOOST_TEST(p.flags == 0x4u); // each call works on the record it is called on, then copies
    // checked hands back the record with its fields when no rule fails.
    BOOST_TEST(built.checked().flags == 0x84u);
}

BOOST_AUTO_TEST_CASE(name_and_unit_limits) {
    struct Case {
        std::size_t shortLength, longLength, unitLength;
        const char* error; // nullptr: accepted
    };
    // The accepted maxima are 7 characters for the short name, 59 for the long name and 15 for the
    // unit; one more logs the error and fails an assertion on false.
    const Case cases[] = {
        {7, 59, 15, nullptr},
        {8, 10, 0, "Error! short name is too long!"},
        {3, 60, 0, "Error! long name is too long!"},
        {3, 10, 16, "Error! inUnitText is too long!"},
        {8, 60, 16, "Error! short name is too long!"}, // the short name is checked first
    };
    for (const Case& c : cases) {
        const std::string s(c.shortLength, 's'), l(c.longLength, 'l'), u(c.unitLength, 'u');
        PX_Test::LogCapture log;
        const std::string thrown =
            failure([&] { ParameterInfo(s.c_str(), l.c_str(), k_float, 0.0f, 1.0f, 0.0f, u.c_str()); });
        if (!c.error) {
            BOOST_TEST(thrown.empty());
            BOOST_TEST(!log.contains("too long"));
        } else {
            BOOST_TEST(thrown.find("\"false\"") != std::string::npos, c.error);
            BOOST_TEST(log.contains(c.error), c.error);
        }
    }
    ParameterInfo p("ok", "Ok", k_float, 0.0f, 1.0f, 0.0f);
    PX_Test::LogCapture log;
    // The builders apply the same limits and fail before the old text is replaced.
    BOOST_TEST(!failure([&] { p.withNames("toolong8", "Ok"); }).empty());
    BOOST_TEST(std::string(p.shortName) == "ok"); // nothing was truncated into the record
    BOOST_TEST(!failure([&] { p.withUnit("sixteen chars xx"); }).empty());
}

BOOST_AUTO_TEST_CASE(mod_source_selectors_must_be_integers) {
    PX_Test::LogCapture log;
    // With ModSourceSelector set, checked rejects every listed type; the raw flags 0x10 on an
    // integer and 0x5 on a float pass.
    const uint32_t kinds[] = {k_float, k_floatNoStore, k_meter, k_complex, k_paramRef, 0x604};
    for (uint32_t kind : kinds) {
        const std::string thrown = failure([&] {
            ParameterInfo("src", "Source", kind, 0, 10, 0)
                .withFlags(PX_ParamFlag::ModSourceSelector)
                .checked();
        });
        BOOST_TEST(thrown.find("ModSources must be integers!") != std::string::npos, "kind " << kind);
    }
    BOOST_TEST(failure([] {
                   ParameterInfo("src", "Source", k_integer, 0, 10, 0).withFlags(0x10).checked();
               }).empty());
    BOOST_TEST(
        failure([] { ParameterInfo("lvl", "Level", k_float, 0, 1, 0).withFlags(0x5).checked(); }).empty());
}

BOOST_AUTO_TEST_CASE(normalize) {
    const ParameterInfo p("fbhp", "Feedback HP", k_float, 20.0f, 2000.0f, 20.0f, 0.092f, "Hz");
    // normalize is linear over the range and ignores the shape: 1010 lies halfway between 20 and
    // 2000. A zero-width range gives 0 for any value.
    BOOST_TEST(p.normalize(20.0f) == 0.0f);
    BOOST_TEST(p.normalize(2000.0f) == 1.0f);
    BOOST_TEST(p.normalize(1010.0f) == 0.5f);
    const ParameterInfo flat("flat", "Flat", k_float, 3.0f, 3.0f, 3.0f);
    BOOST_TEST(flat.normalize(3.0f) == 0.0f);
    BOOST_TEST(flat.normalize(100.0f) == 0.0f);
}

BOOST_AUTO_TEST_CASE(travel_shape) {
    namespace tt = boost::test_tools;
    const ParameterInfo linear("lin", "Linear", k_float, 0.0f, 10.0f, 0.0f);
    for (float x : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) {
        // At the default shape 0.5 travel maps linearly, and float values come back rounded to two
        // decimals, so the expected value is rounded to hundredths.
        BOOST_TEST(linear.valueFromTravel(x) == std::round(x * 1000.0f) / 100.0f, tt::tolerance(1e-6f));
        BOOST_TEST(linear.travelFromValue(x * 10.0f) == x, tt::tolerance(1e-6f));
    }
    struct Case {
        ParameterInfo info;
        float travel, value;
    };
    // Shape s places min + s * (max - min) at half travel: 0.092 of 20 to 2000 gives 20 + 182.16 =
    // 202.16. For -0.2 on -2 to 2, half travel gives 0 and 0.75 gives 0.4, mirrored about the
    // middle. Integer and reference types round to whole numbers: 0.33 of 0 to 10 gives 3.
    const Case cases[] = {
        {ParameterInfo("wowfltr", "Wow", k_float, 0, 100, 0, 0.33f, ""), 0.5f, 33.0f},
        {ParameterInfo("fbhp", "HP", k_float, 20, 2000, 20, 0.092f, "Hz"), 0.5f, 202.16f},
        {ParameterInfo("fblp", "LP", k_float, 200, 20000, 200, 0.192f, "Hz"), 0.5f, 4001.6f},
        {ParameterInfo("azimuth", "Azimuth", k_float, -2, 2, 0, -0.2f, ""), 0.5f, 0.0f},
        {ParameterInfo("azimuth", "Azimuth", k_float, -2, 2, 0, -0.2f, ""), 0.75f, 0.4f},
        {ParameterInfo("azimuth", "Azimuth", k_float, -2, 2, 0, -0.2f, ""), 0.25f, -0.4f},
        {ParameterInfo("azimuth", "Azimuth", k_float, -2, 2, 0, -0.2f, ""), 1.0f, 2.0f},
        {ParameterInfo("steps", "Steps", k_integer, 0, 10, 0, 0.33f, ""), 0.5f, 3.0f},
        {ParameterInfo("ref", "Ref", k_paramRef, -1, 81, -1, 0.5f, ""), 0.5f, 40.0f},
        {ParameterInfo("fine", "Fine", k_float, 0, 1, 0, 0.5f, ""), 0.123456f, 0.12f},
    };
    for (const Case& c : cases) {
        BOOST_TEST(c.info.valueFromTravel(c.travel) == c.value, tt::tolerance(1e-5f) << c.info.shortName);
    }
    // The inverse brings every shaped value back to its travel.
    for (float shape : {0.092f, 0.33f, 0.5f, -0.2f, 0.9f}) {
        for (float x : {0.0f, 0.1f, 0.3f, 0.5f, 0.7f, 0.95f, 1.0f}) {
            // applyShape and invertShape work on 0 to 1 travel alone, without any range.
            const float y = ParameterInfo::applyShape(x, shape);
            BOOST_TEST(ParameterInfo::invertShape(y, shape) == x, tt::tolerance(1e-5f) << "shape " << shape);
        }
    }
    for (float shape : {0.0f, 1.0f, -1.0f, -0.0f}) { // degenerate shapes stay finite
        for (float x : {0.0f, 0.5f, 1.0f}) {
            BOOST_TEST(std::isfinite(ParameterInfo::applyShape(x, shape)));
            BOOST_TEST(std::isfinite(ParameterInfo::invertShape(x, shape)));
        }
    }
}

BOOST_AUTO_TEST_CASE(best_text_match) {
    // The list ends at an empty name. Matching ignores case and needs the text's letters in order
    // but not adjacent: "fg" finds Flange, "fz" finds nothing, and where both Flat and Flange fit
    // "fl", Flat is returned.
    const PX_NamedValue modes[] = {entry(0, "Flat"), entry(1, "Flange"), entry(2, "Off"), entry(0, "")};
    struct Case {
        const char* text;
        const char* found; // nullptr: none
    };
    const Case cases[] = {{"fl", "Flat"}, {"fg", "Flange"},   {"x", nullptr}, {"", nullptr},
                          {"O", "Off"},   {"FLAN", "Flange"}, {"fz", nullptr}};
    for (const Case& c : cases) {
        const PX_NamedValue* e = findNamedValueByText(modes, c.text);
        if (!c.found)
            BOOST_TEST(e == nullptr, c.text);
        else
            BOOST_TEST((e && std::string(e->name) == c.found), c.text);
    }
    BOOST_TEST(findNamedValueByText(nullptr, "fl") == nullptr);
    BOOST_TEST(findNamedValueByText(modes, nullptr) == nullptr);

    // A name filling all 32 bytes is read without running into the next entry.
    PX_NamedValue full[] = {entry(5, ""), entry(0, "")};
    std::memset(full[0].name, 'a', sizeof full[0].name);
    BOOST_TEST(findNamedValueByText(full, "aa") == &full[0]);
}

BOOST_AUTO_TEST_CASE(next_and_previous_skip_separators) {
    // Entries valued -1 are separators that both searches step over. The search starts from the
    // entry whose value equals from; the last or first entry, or a value not in the list, gives
    // null.
    const PX_NamedValue list[] = {entry(0, "Off"),  entry(-1, "---"),  entry(1, "Flat"), entry(2, "Flange"),
                                  entry(-1, "---"), entry(7, "Other"), entry(0, "")};
    struct Case {
        bool next;
        int32_t from;
        const char* found;
    };
    const Case cases[] = {{true, 0, "Flat"}, {true, 2, "Other"},   {true, 7, nullptr},  {true, 9, nullptr},
                          {false, 1, "Off"}, {false, 7, "Flange"}, {false, 0, nullptr}, {false, 9, nullptr}};
    for (const Case& c : cases) {
        const PX_NamedValue* e =
            c.next ? findNextNamedValue(list, c.from) : findPreviousNamedValue(list, c.from);
        if (!c.found)
            BOOST_TEST(e == nullptr, (c.next ? "next of " : "previous of ") << c.from);
        else
            BOOST_TEST((e && std::string(e->name) == c.found), (c.next ? "next of " : "previous of ")
                                                                   << c.from);
    }
    BOOST_TEST(findNextNamedValue(nullptr, 0) == nullptr);
    BOOST_TEST(findPreviousNamedValue(nullptr, 0) == nullptr);
}

BOOST_AUTO_TEST_SUITE_END()
