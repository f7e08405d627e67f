/*
 * Tests the base view interface bridge through a fresh PresetEditor in each case. The cases cover
 * the map from published parameter numbers to the bridge's own copies of the core's records and
 * the FXP program built for the host from the core's state. They also cover the module selection
 * written while a module preset is saved and the text shown for integer parameter values.
 */
#include "tests/bridge/PresetBridgeKit.h"

#include "PlexarFrame/core/PX_AudioObject.h"

#include <boost/test/unit_test.hpp>

using namespace PresetBridgeKit;

namespace {

// Reads four bytes at offset as one big-endian word, so the bytes 00 00 00 34 give 52; the FXP
// checks below compare header fields with it.
uint32_t bigEndianAt(const std::vector<char>& bytes, std::size_t offset) {
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data() + offset);
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_Base_View_Interface_tests)

// Published numbers go through the map to the bridge's own records (not to that internal index).
BOOST_AUTO_TEST_CASE(published_numbers_answer_their_own_records) {
    PresetEditor editor;
    // More than six published parameters are required so that published number 3, used by the next
    // case, exists and the map has room to differ from the identity.
    const int32_t published = editor.core->getNumParameters(true);
    BOOST_REQUIRE_GT(published, 6);
    bool differs = false;
    for (int32_t i = 0; i < published; ++i) {
        const ParameterInfo* mine = editor.bridge->getParameterInfo(i, true);
        const ParameterInfo* core = editor.core->getParameterInfo(i, true);
        BOOST_REQUIRE(mine && core);
        BOOST_CHECK_EQUAL(mine->ParamID, core->ParamID);
        // The bridge answers from its own records, so the pointer differs from the core's even
        // when the ids match.
        BOOST_CHECK(mine != core); // a copy
        // Stays false only if every published number equals its internal id, which would leave the
        // map untested.
        differs = differs || mine->ParamID != i;
    }
    BOOST_CHECK(differs);
    // One past the last published number and -1 both fall outside the map and give null.
    BOOST_CHECK(!editor.bridge->getParameterInfo(published, true));
    BOOST_CHECK(!editor.bridge->getParameterInfo(-1, true));
    BOOST_CHECK_EQUAL(editor.bridge->getNumParameters(), editor.core->getNumParameters(false));
    BOOST_CHECK_EQUAL(editor.bridge->getNumParameterGroups(), editor.core->getNumParameterGroups());
    // Every group the bridge lists must have the kModuleUsed bit set in its group field.
    for (int32_t m = 0; m < editor.bridge->getNumParameterGroups(); ++m)
        BOOST_CHECK(static_cast<uint32_t>(editor.bridge->getParameterGroup(m)->group) &
                    PX_View_Interface::kModuleUsed);
}

// The numbers come from a file the user may edit: one outside the map is logged and left out.
BOOST_AUTO_TEST_CASE(a_published_number_outside_the_map_is_left_out) {
    PresetEditor editor;
    // Published number 3 is given 999, which lies outside the map; initialize then rebuilds the
    // bridge's records while the log is captured.
    ParameterInfo* record = editor.core->getParameterInfo(3, true);
    BOOST_REQUIRE(record);
    const int32_t internal = record->ParamID;
    record->publishedIndex = 999;
    PX_Test::LogCapture log;
    editor.bridge->initialize(editor.viewMan.get());
    // The core's record is set back only after initialize, so the bridge keeps the 999 it read;
    // the check on the internal lookup shows this.
    record->publishedIndex = 3;
    BOOST_CHECK(log.contains("published number 999 of"));
    // Published number 3 now has no record, because the record that held it was left out of the
    // map.
    BOOST_CHECK(!editor.bridge->getParameterInfo(3, true));
    BOOST_CHECK_EQUAL(editor.bridge->getParameterInfo(internal, false)->publishedIndex, 999);
}

// The host's preset data is an FXP program of the state, named after the current preset.
BOOST_AUTO_TEST_CASE(host_preset_data_is_an_fxp_program_of_the_state) {
    PresetEditor editor;
    const std::vector<char> text = editor.core->getStateInfo(0, nullptr);
    const std::string state(text.begin(), text.end());
    std::vector<char> program = editor.bridge->getHostPresetData(nullptr);
    // The program is a 60-byte header followed by the state, and the word at 4 counts everything
    // after the first 8 bytes, so a 1000-byte state gives 1060 bytes with 1052 at 4.
    BOOST_REQUIRE_EQUAL(program.size(), 60 + state.size());
    BOOST_CHECK_EQUAL(std::string(program.data(), 4), "CcnK");
    BOOST_CHECK_EQUAL(bigEndianAt(program, 4), state.size() + 52);
    BOOST_CHECK_EQUAL(std::string(program.data() + 8, 4), "FPCh");
    BOOST_CHECK_EQUAL(bigEndianAt(program, 12), 1u);
    BOOST_CHECK_EQUAL(std::string(program.data() + 16, 4), "nvMR");
    BOOST_CHECK_EQUAL(bigEndianAt(program, 20), 1u);
    BOOST_CHECK_EQUAL(bigEndianAt(program, 24), static_cast<uint32_t>(editor.core->getNumParameters(true)));
    BOOST_CHECK_EQUAL(std::string(program.data() + 28), "init"); // no preset list, no name
    BOOST_CHECK_EQUAL(bigEndianAt(program, 56), state.size());
    BOOST_CHECK(std::string(program.data() + 60, state.size()) == state);

    // With presets open, the name of the current preset fills the name field at 28. That field
    // ends at the length word at 56, so at most 27 characters fit before the terminator, and the
    // 29-character name is cut to 27.
    editor.openPresets();
    editor.bridge->setCurrentPreset("A name of thirty characters..", "fxp", "Presets");
    program = editor.bridge->getHostPresetData(nullptr);
    BOOST_CHECK_EQUAL(std::string(program.data() + 28), "A name of thirty characters");
}

// A module preset carries its module: "SelMod" holds the module's id while the state is taken.
BOOST_AUTO_TEST_CASE(a_module_preset_is_saved_with_its_module_selected) {
    PresetEditor editor;
    const PX_ModuleNameRow* tape = editor.bridge->getParameterGroup(2);
    BOOST_REQUIRE(tape);
    // longName may fill its array without a terminator, so its length is bounded by the array's
    // size.
    const std::string module(tape->longName, strnlen(tape->longName, sizeof tape->longName));
    editor.bridge->openModulePresetList(module.c_str(), 2);
    const std::string folder = PresetEditor::folderOf(editor.bridge->getPresetRootFolder(module.c_str()));
    // Clearing first leaves only the writes made by savePreset. SelMod gets the module's index
    // while the state is taken, then 0 afterwards.
    editor.bridge->writes.clear();
    editor.bridge->savePreset("Hot", module.c_str(), false, false);
    BOOST_CHECK(editor.bridge->writesTo("SelMod") ==
                (std::vector<float>{static_cast<float>(tape->moduleIndex), 0.0f}));
    BOOST_CHECK(filesIn(folder) == std::vector<std::string>{"Hot.pxt"});
    // The plug-in's own presets select nothing.
    editor.openPresets();
    editor.bridge->writes.clear();
    editor.bridge->savePreset("Whole", "Presets", false, false);
    BOOST_CHECK(editor.bridge->writesTo("SelMod").empty());
}

// Integer parameters with value texts show the text at (value - minimum); others a number.
BOOST_AUTO_TEST_CASE(integer_parameters_show_their_value_texts) {
    PresetEditor editor;
    int32_t number = -1;
    const char* const* names = nullptr;
    int32_t count = 0;
    // The loop stops at the first integer parameter with at least two value texts. The test on
    // number runs before the next call, so names and count still belong to that parameter.
    for (int32_t i = 0; i < editor.bridge->getNumParameters() && number < 0; ++i) {
        const ParameterInfo* info = editor.bridge->getParameterInfo(i, false);
        count = editor.core->getValueStrings(i, &names, false);
        if (info->getKind() == k_integer && count >= 2) number = i;
    }
    BOOST_REQUIRE_GE(number, 0);
    const float minimum = editor.bridge->getParameterInfo(number, false)->minValue;
    char text[32];
    const float second = minimum + 1.0f;
    editor.bridge->getParameterText(number, &second, text, sizeof text);
    BOOST_CHECK_EQUAL(text, names[1]);
    // The value lies 0.7 past the last value text, so a number is shown instead. With minimum 0
    // and three texts it is 3.7, and the expected text is its truncation, "3".
    const float beyond = minimum + static_cast<float>(count) + 0.7f;
    editor.bridge->getParameterText(number, &beyond, text, sizeof text);
    BOOST_CHECK_EQUAL(text, std::to_string(static_cast<int32_t>(beyond)));
}

BOOST_AUTO_TEST_SUITE_END()
