// What the host sees as parameters: the list and its identifiers, the conversions, the MIDI
// mapping and the unit and program information.
#include "tests/host/ProcessorKit.h"

#include "PX_VST3/PX_VST3_NavoParameter.h"
#include "PlexarFrame/core/PX_AudioMan.h"

#include <cmath>
#include <cstring>

using namespace PX_VST3;
using PX_Test::InitializedProcessor;
using PX_Test::narrow;

// Each case gets an initialised processor from the fixture; the same object serves as both
// component and controller.
BOOST_FIXTURE_TEST_SUITE(vst3_controller, InitializedProcessor)

BOOST_AUTO_TEST_CASE(the_list_is_the_published_parameters_then_112_proxies_then_the_program) {
    // The argument `true` asks the core for the published parameters only.
    const int32_t published = processor->getCore()->getNumParameters(true);
    BOOST_REQUIRE_GT(published, 0);
    // 113 = 112 MIDI controller proxies plus one program parameter.
    BOOST_CHECK_EQUAL(processor->getParameterCount(), published + 113);

    PX_VST3::ParameterInfo info;
    // Whatever the host left in the record is cleared first.
    std::memset(&info, 0x5A, sizeof info);
    // The program parameter sits directly after the proxies, at position published + 112.
    BOOST_REQUIRE_EQUAL(processor->getParameterInfo(published + 112, info), kResultOk);
    BOOST_CHECK_EQUAL(info.id, 400001u);
    BOOST_CHECK_EQUAL(narrow(info.title), "Program");
    BOOST_CHECK_EQUAL(narrow(info.shortTitle), "PRG");
    // 127 steps give 128 values, the same count as the 128 programs in the program list checked
    // further down.
    BOOST_CHECK_EQUAL(info.stepCount, 127);
    BOOST_CHECK_EQUAL(info.flags, 0x8001);
    BOOST_CHECK_EQUAL(narrow(info.units), "");

    // In the rows below, position is published + 16 × group + channel, with group 0 Breath, 1
    // PitchBend, 2 ModWheel and 6 BankSelect. The identifier is 200000 + 130 × channel +
    // controller, with channels counted from 0. For example, ModWheel on channel 4 is group 2,
    // channel 3: position published + 35, identifier 200000 + 390 + 1 = 200391.
    const struct {
        int32_t position;
        PX_VST3::ParamID id;
        const char* title;
        const char* shortTitle;
        double defaultValue;
    } proxies[] = {
        {published, 200000 + 2, "Breath (CH 1)", "BC", 0.0},
        {published + 16, 200000 + 129, "PitchBend (CH 1)", "PB", 0.0},
        {published + 32 + 3, 200000 + 3 * 130 + 1, "ModWheel (CH 4)", "MW", 0.5},
        {published + 111, 200000 + 15 * 130 + 0, "BankSelect (CH 16)", "BK", 0.0},
    };
    for (const auto& p : proxies) {
        BOOST_TEST_CONTEXT("position " << p.position) {
            std::memset(&info, 0x5A, sizeof info);
            BOOST_REQUIRE_EQUAL(processor->getParameterInfo(p.position, info), kResultOk);
            BOOST_CHECK_EQUAL(info.id, p.id);
            BOOST_CHECK_EQUAL(narrow(info.title), p.title);
            BOOST_CHECK_EQUAL(narrow(info.shortTitle), p.shortTitle);
            BOOST_CHECK_EQUAL(info.stepCount, 127);
            // Of the rows shown, only ModWheel starts in the middle (0.5); the others start at 0.
            BOOST_CHECK_EQUAL(info.defaultNormalizedValue, p.defaultValue);
            BOOST_CHECK_EQUAL(info.flags, PX_VST3::ParameterInfo::kCanAutomate);
            BOOST_CHECK_EQUAL(info.unitId, 0);
        }
    }
    // One past the program parameter and a negative index are both refused.
    BOOST_CHECK_EQUAL(processor->getParameterInfo(published + 113, info), kInvalidArgument);
    BOOST_CHECK_EQUAL(processor->getParameterInfo(-1, info), kInvalidArgument);
}

BOOST_AUTO_TEST_CASE(plugin_parameters_carry_their_published_number_and_range) {
    PX_AudioMan* core = processor->getCore();
    const int32_t published = core->getNumParameters(true);
    int bypasses = 0;
    for (int32_t position = 0; position < published; ++position) {
        const ::ParameterInfo* record = core->getParameterInfo(position, true);
        BOOST_REQUIRE(record);
        PX_VST3::ParameterInfo info;
        std::memset(&info, 0x5A, sizeof info);
        BOOST_REQUIRE_EQUAL(processor->getParameterInfo(position, info), kResultOk);
        // A published parameter's identifier is its published number.
        BOOST_CHECK_EQUAL(info.id, static_cast<PX_VST3::ParamID>(position));
        BOOST_CHECK_EQUAL(narrow(info.title), std::string(record->longName));
        // Unit 0 is the root, so parameter group n becomes unit n + 1.
        BOOST_CHECK_EQUAL(info.unitId, record->moduleID + 1);
        // Compared in percent with a tolerance of 1e-4, because the normalised default is computed
        // through the record.
        BOOST_CHECK_CLOSE(info.defaultNormalizedValue, record->normalize(record->defaultValue), 1e-4);
        // A parameter counts as the bypass if either its short name or its long name is "bypass",
        // in any case.
        const bool bypass =
            strcasecmp(record->shortName, "bypass") == 0 || strcasecmp(record->longName, "bypass") == 0;
        if (bypass) ++bypasses;
        // The bypass is a two-state switch (one step); every other published parameter reports 0
        // steps.
        BOOST_CHECK_EQUAL(info.stepCount, bypass ? 1 : 0);
        BOOST_CHECK_EQUAL((info.flags & PX_VST3::ParameterInfo::kIsBypass) != 0, bypass);
        BOOST_CHECK_EQUAL(narrow(info.units), "");
    }
    // The tape's "bypass" switch is published and flagged as the host's bypass.
    BOOST_CHECK_EQUAL(bypasses, 1);
}

BOOST_AUTO_TEST_CASE(conversions_of_program_proxies_and_unknown_identifiers) {
    String128 text{};
    // The program parameter at 1.0 reads "127", the top of its 128 values.
    BOOST_CHECK_EQUAL(processor->getParamStringByValue(400001, 1.0, text), kResultOk);
    BOOST_CHECK_EQUAL(narrow(text), "127");
    // 0.5 × 127 = 63.5 rounds to 64 on a proxy; below, 0.49 × 127 = 62.23 rounds to 62.
    BOOST_CHECK_EQUAL(processor->getParamStringByValue(200000 + 64, 0.5, text), kResultOk);
    BOOST_CHECK_EQUAL(narrow(text), "64");
    // A normalised value above 1, such as 1.2, is clamped to 127.
    BOOST_CHECK_EQUAL(processor->normalizedParamToPlain(400001, 1.2), 127.0);
    BOOST_CHECK_EQUAL(processor->normalizedParamToPlain(200000 + 64, 0.5), 64.0);
    BOOST_CHECK_EQUAL(processor->normalizedParamToPlain(200000 + 64, 0.49), 62.0);
    BOOST_CHECK_EQUAL(processor->plainParamToNormalized(400001, 127.0), 1.0);

    // The value is preset to 0.25 so the check shows the call overwrote it.
    ParamValue value = 0.25;
    std::u16string sixtyFour = u"64";
    BOOST_CHECK_EQUAL(processor->getParamValueByString(400001, sixtyFour.data(), value), kResultOk);
    // Text "64" on the program parameter becomes 64 / 127.
    BOOST_CHECK_EQUAL(value, 64.0 / 127.0);
    std::u16string word = u"loud";
    // Text that is not a number is refused.
    BOOST_CHECK_EQUAL(processor->getParamValueByString(200000 + 1, word.data(), value), kInvalidArgument);

    // Unknown identifiers: 300000 is in no range, 99999 names no parameter, and a proxy of
    // channel 17 does not exist.
    for (PX_VST3::ParamID id : {300000u, 99999u, 200000u + 16 * 130 + 1, 400002u}) {
        BOOST_TEST_CONTEXT("identifier " << id) {
            BOOST_CHECK_EQUAL(processor->getParamStringByValue(id, 0.5, text),
                              id == 200000u + 16 * 130 + 1 ? kInvalidArgument : kInvalidArgument);
            // Every unknown identifier gets the same plain value back.
            BOOST_CHECK_EQUAL(processor->normalizedParamToPlain(id, 0.5), -2147024809.0);
            // Setting an unknown identifier is refused as well.
            BOOST_CHECK_EQUAL(processor->setParamNormalized(id, 0.5), kInvalidArgument);
        }
    }
}

// Checks the first five published float parameters with a non-empty range and stops there.
BOOST_AUTO_TEST_CASE(plugin_parameter_values_round_trip_through_text_and_normalised_form) {
    PX_AudioMan* core = processor->getCore();
    int32_t checked = 0;
    for (int32_t number = 0; number < core->getNumParameters(true); ++number) {
        const ::ParameterInfo* record = core->getParameterInfo(number, true);
        // Non-float parameters and parameters with an empty range are skipped and do not count
        // toward the five.
        if (record->getKind() != k_float || record->maxValue == record->minValue) continue;
        BOOST_TEST_CONTEXT(record->shortName) {
            BOOST_REQUIRE_EQUAL(processor->setParamNormalized(number, 0.75), kResultOk);
            BOOST_CHECK_CLOSE(processor->getParamNormalized(number), 0.75, 1e-3);
            String128 text{};
            BOOST_REQUIRE_EQUAL(processor->getParamStringByValue(number, 0.75, text), kResultOk);
            char expected[64];
            // The expected text is the plain value at 0.75 with two decimals; for example, a range
            // of 0 to 10 gives "7.50".
            std::snprintf(expected, sizeof expected, "%.2f",
                          record->minValue + (record->maxValue - record->minValue) * 0.75);
            BOOST_CHECK_EQUAL(narrow(text), expected);
            ParamValue back = -1.0;
            std::u16string typed(text);
            BOOST_CHECK_EQUAL(processor->getParamValueByString(number, typed.data(), back), kResultOk);
            // A 1 % tolerance, because the text keeps only two decimals of the value.
            BOOST_CHECK_CLOSE(back, 0.75, 1.0);
        }
        if (++checked == 5) break;
    }
    BOOST_CHECK_EQUAL(checked, 5);
}

BOOST_AUTO_TEST_CASE(proxies_program_mapping_and_units) {
    // Identifier 200000 + 2 × 130 + 64 is controller 64 on channel 3 (index 2).
    BOOST_CHECK_EQUAL(processor->setParamNormalized(200000 + 2 * 130 + 64, 1.0), kResultOk);
    BOOST_CHECK_EQUAL(processor->getParamNormalized(200000 + 2 * 130 + 64), 1.0);
    BOOST_CHECK_EQUAL(processor->getParamNormalized(200000 + 64), 0.0); // every channel its own
    BOOST_CHECK_EQUAL(processor->setParamNormalized(400001, 0.5), kResultOk);
    // 0.5 lands on a whole program: 0.5 × 127 = 63.5 rounds to 64, read back as 64 / 127.
    BOOST_CHECK_CLOSE(processor->getParamNormalized(400001), 64.0 / 127.0, 1e-9);
    // If the program change caused any restart request, the last one may only be a latency change.
    BOOST_CHECK(handler.restarts().empty() || handler.restarts().back().flags == kLatencyChanged);

    PX_VST3::ParamID id = 0;
    // Bus 0, channel index 2, controller 64 map to the same proxy identifier set above.
    BOOST_CHECK_EQUAL(processor->getMidiControllerAssignment(0, 2, 64, id), kResultTrue);
    BOOST_CHECK_EQUAL(id, 200000u + 2 * 130 + 64);
    BOOST_CHECK_EQUAL(processor->getMidiControllerAssignment(0, 0, 129, id), kResultTrue);
    BOOST_CHECK_EQUAL(id, 200000u + 129);
    // Controller 7 has no proxy, and channel index 16 (a 17th channel) does not exist.
    BOOST_CHECK_EQUAL(processor->getMidiControllerAssignment(0, 0, 7, id), kResultFalse);
    BOOST_CHECK_EQUAL(processor->getMidiControllerAssignment(0, 16, 1, id), kResultFalse);

    UnitInfo unit;
    BOOST_REQUIRE_EQUAL(processor->getUnitInfo(0, unit), kResultOk);
    BOOST_CHECK_EQUAL(narrow(unit.name), "Root");
    BOOST_CHECK_EQUAL(unit.parentUnitId, -1);
    BOOST_CHECK_EQUAL(unit.programListId, 0);
    const int32_t units = processor->getUnitCount();
    // One unit per parameter group, plus the root.
    BOOST_CHECK_EQUAL(units, processor->getCore()->getNumParameterGroups() + 1);
    BOOST_REQUIRE_EQUAL(processor->getUnitInfo(1, unit), kResultOk);
    BOOST_CHECK_EQUAL(unit.parentUnitId, 0);
    // Only the root unit carries the program list.
    BOOST_CHECK_EQUAL(unit.programListId, -1);
    BOOST_CHECK_EQUAL(processor->getUnitInfo(units, unit), kInvalidArgument);

    ProgramListInfo list;
    BOOST_REQUIRE_EQUAL(processor->getProgramListInfo(0, list), kResultOk);
    BOOST_CHECK_EQUAL(narrow(list.name), "program");
    BOOST_CHECK_EQUAL(list.programCount, 128);
    BOOST_CHECK_EQUAL(processor->getProgramListInfo(1, list), kInvalidArgument);
    String128 name{};
    // Programs are named "Program " followed by their index.
    BOOST_REQUIRE_EQUAL(processor->getProgramName(0, 5, name), kResultOk);
    BOOST_CHECK_EQUAL(narrow(name), "Program 5");
    // The processor offers no editor view.
    BOOST_CHECK(processor->createView("editor") == nullptr);
}

BOOST_AUTO_TEST_SUITE_END()
