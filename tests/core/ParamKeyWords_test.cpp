/*
 * Tests ParamKeyWords, which resolves dotted paths such as "Tape.Gain.max" against a parameter
 * manager into accessor objects, reads and writes values directly by path, and runs script blocks
 * embedded in preset text. Each test builds a Rig, whose core holds the "Tape" module, and checks
 * the results through the manager's own values. read() hands preset text to the manager and then
 * runs one manager block before any value is checked.
 */
#include "PlexarFrame/core/PX_GlobalProperty.h"
#include "PlexarFrame/params/PX_AnyModuleProperty.h"
#include "PlexarFrame/params/PX_ParamProperty.h"
#include "PlexarFrame/params/ParamKeyWords.h"
#include "tests/core/ParaManTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <string>

using ParaManTest::Rig;
namespace PT = ParaManTest;

namespace {

void read(Rig& rig, const std::string& text) {
    // The length counts the terminating NUL of the text.
    rig.manager->readStateInfo(text.c_str(), static_cast<int32_t>(text.size()) + 1, 0);
    rig.block();
}

float value(Rig& rig, int32_t index) {
    return rig.manager->getValue(rig.number(index), false);
}

} // namespace

BOOST_AUTO_TEST_SUITE(ParamKeyWords_Bridge)

BOOST_AUTO_TEST_CASE(script_in_a_preset_sets_a_parameter_by_its_path) {
    Rig rig;
    // The script between "<?" and "?>" sets Gain to 42 and Mode to its maximum of 10, while the
    // plain lines around it still load.
    read(rig, "#PX=PX_Plugin\n#defaults=no\n#cm=Tape\nMix=0.25\n<? Tape.Gain = 42; Tape.Mode = "
              "Tape.Mode.max; ?>\nAngle=10\n");
    BOOST_TEST(value(rig, PT::kGain) == 42.0f);
    BOOST_TEST(value(rig, PT::kMode) == 10.0f);
    BOOST_TEST(value(rig, PT::kMix) == 0.25f);
    BOOST_TEST(value(rig, PT::kAngle) == 10.0f);
}

BOOST_AUTO_TEST_CASE(unknown_path_fails_to_compile_and_the_rest_still_loads) {
    Rig rig;
    // A script that fails on an unknown module does not stop the following Gain=7 line.
    read(rig, "#PX=PX_Plugin\n#defaults=no\n#cm=Tape\n<? Nowhere.Gain = 42; ?>\nGain=7\n");
    BOOST_TEST(value(rig, PT::kGain) == 7.0f);
}

BOOST_AUTO_TEST_CASE(resolution_of_paths) {
    Rig rig;
    ::ParamKeyWords words(rig.manager);
    auto* gain = dynamic_cast<PX_ParamProperty*>(words.resolveObject("Tape.Gain"));
    BOOST_REQUIRE(gain);
    // valueType is 0 for the float Gain and 1 for the integer Mode.
    BOOST_TEST(gain->valueType == 0);
    gain->setFloat(12.0f);
    BOOST_TEST(value(rig, PT::kGain) == 12.0f);
    auto* max = dynamic_cast<PX_ParamProperty*>(words.resolveObject("Tape.Gain.max"));
    BOOST_REQUIRE(max);
    BOOST_TEST(max->getFloat(nullptr) == 100.0f);
    max->setFloat(3.0f); // only the value is writable
    BOOST_TEST(max->getFloat(nullptr) == 100.0f);
    auto* mode = dynamic_cast<PX_ParamProperty*>(words.resolveObject("Tape.Mode"));
    BOOST_REQUIRE(mode);
    BOOST_TEST(mode->valueType == 1);
    auto* meter = dynamic_cast<PX_ParamProperty*>(words.resolveObject("Tape.Level"));
    BOOST_REQUIRE(meter);
    meter->setFloat(0.5f); // meters are not written
    BOOST_TEST(rig.manager->getValue(rig.number(PT::kLevel), false) == 0.0f);

    // The "@" leaves the parameter number open; setting index[1] chooses which global parameter
    // the accessor reads.
    auto* global = dynamic_cast<PX_ParamProperty*>(words.resolveObject("Global.Parameter@.max"));
    BOOST_REQUIRE(global);
    global->index[1] = 0;
    BOOST_TEST(global->getFloat(nullptr) == rig.manager->getParameterRecord(0, false)->maxValue);
    // An index equal to the table count, one past the last row, reads 0.
    global->index[1] = static_cast<uint16_t>(rig.manager->getTableCount());
    BOOST_TEST(global->getFloat(nullptr) == 0.0f);
    auto* modules = dynamic_cast<PX_GlobalProperty*>(words.resolveObject("Global.numModules"));
    BOOST_REQUIRE(modules);
    BOOST_TEST(modules->getInt(nullptr) == rig.core->getNumParameterGroups());

    BOOST_TEST(words.resolveObject("Nowhere.Gain") == nullptr);
    BOOST_TEST(words.resolveObject("Tape.Nothing") == nullptr);
    BOOST_TEST(words.resolveObject("Tape.Gain.bogus.more") == nullptr);
}

BOOST_AUTO_TEST_CASE(direct_reads_and_writes_by_path) {
    Rig rig;
    ::ParamKeyWords words(rig.manager);
    float out = 0.0f;
    // A path naming no known module still reports success and yields 1.0.
    BOOST_TEST(words.readValue("Nowhere.X", &out));
    BOOST_TEST(out == 1.0f);
    BOOST_TEST(words.readValue("Modulator.count", &out));
    BOOST_TEST(out == static_cast<float>(rig.manager->getNumModSources()));
    // Mode is an integer parameter, so 3.7 is stored as 3.
    BOOST_TEST(words.writeValue("Tape.Mode", 3.7f));
    BOOST_TEST(value(rig, PT::kMode) == 3.0f);
    BOOST_TEST(words.readValue("Tape.Mode", &out));
    BOOST_TEST(out == 3.0f);
    PX_Test::LogCapture log;
    // Meters cannot be written; the failure is logged with the path.
    BOOST_TEST(!words.writeValue("Tape.Level", 1.0f));
    BOOST_TEST(log.contains("ERROR: Can't write numerical value to  Tape.Level"));
}

BOOST_AUTO_TEST_CASE(direct_paths_answer_counts_and_refuse_parameter_zero) {
    Rig rig;
    ::ParamKeyWords words(rig.manager);
    float out = -1.0f;
    // "NumParameters" gives the module's parameter count and "id" its module index.
    BOOST_TEST(words.readValue("Tape.NumParameters", &out));
    BOOST_TEST(out == static_cast<float>(PT::kNumModuleParameters));
    BOOST_TEST(words.readValue("Tape.id", &out));
    BOOST_TEST(out == static_cast<float>(rig.tape->getModuleIndex()));

    // "ParameterN" is global parameter N of the instance; "Parameter0" names none and fails.
    rig.manager->setParameter(rig.number(PT::kGain), 33.0f, 44100.0f, true);
    // The number after "Parameter" is the global parameter number, not the index within Tape.
    const std::string gain = "Tape.Parameter" + std::to_string(rig.number(PT::kGain));
    BOOST_TEST(words.readValue(gain.c_str(), &out));
    BOOST_TEST(out == 33.0f);
    BOOST_TEST(words.writeValue(gain.c_str(), 44.0f));
    BOOST_TEST(value(rig, PT::kGain) == 44.0f);
    out = -1.0f;
    BOOST_TEST(!words.readValue("Tape.Parameter0", &out));
    // A failed read leaves the output untouched.
    BOOST_TEST(out == -1.0f);
    BOOST_TEST(!words.writeValue("Tape.Parameter0", 1.0f));
    BOOST_TEST(!words.writeValue("Tape.Parameter0.max", 1.0f));
}

BOOST_AUTO_TEST_CASE(five_part_paths_take_the_attribute_of_part_two) {
    Rig rig;
    ::ParamKeyWords words(rig.manager);
    struct Case {
        const char* path;
        bool resolves;
        float value;
    };
    // In paths of five or more parts the third part names the attribute to read; an unknown
    // attribute, or a part that is no attribute, makes the path fail to resolve.
    const Case cases[] = {
        {"Tape.Gain.max.x.y", true, 100.0f},
        {"Tape.Angle.min.x.y.z", true, 0.0f},
        {"Tape.Mode.type.x.y", true, static_cast<float>(k_integer)},
        {"Tape.Gain.bogus.x.y", false, 0.0f}, // no attribute to read: refused
        {"Tape.Gain.x.y.z", false, 0.0f},
    };
    for (const Case& c : cases) {
        PXM_ObjectAccessor* accessor = words.resolveObject(c.path);
        BOOST_TEST((accessor != nullptr) == c.resolves, c.path);
        if (accessor) BOOST_TEST(accessor->getFloat(nullptr) == c.value, c.path);
    }
}

BOOST_AUTO_TEST_CASE(split_keeps_eight_parts_and_cuts_long_ones) {
    Rig rig;
    ::ParamKeyWords words(rig.manager);
    PX_Test::LogCapture log;
    // Nine parts are cut to eight, with the last slot holding the final part "I", and a warning
    // about the dots is logged.
    BOOST_TEST(words.splitPath("A.B.C.D.E.F.G.H.I") == 8);
    BOOST_TEST(std::string(words.parts[7]) == "I");
    BOOST_TEST(log.contains("more than 7 dots"));
    // A 40-character part is cut to 31 characters.
    BOOST_TEST(words.splitPath(std::string(40, 'x').c_str()) == 1);
    BOOST_TEST(std::string(words.parts[0]).size() == 31u);
}

BOOST_AUTO_TEST_SUITE_END()
