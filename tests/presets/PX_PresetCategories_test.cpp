#include "PlexarFrame/presets/PX_PresetCategories.h"
#include "tests/presets/NKS_TestVocabulary.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <string>
#include <vector>

using namespace NKS_Test;

namespace {

constexpr const char* kExample = "Basses/Bass:Acoustic, Analogue|Pads:Chords & 5ths/Chord Pad, Drones|Other";

std::string str(const char* text) {
    return text ? text : "<null>";
}

std::string selection(const PX_PresetCategories& vocabulary, int capacity = 4096) {
    std::vector<char> buffer(static_cast<size_t>(capacity) + 1, '#');
    vocabulary.getSelectionString(buffer.data(), capacity);
    return buffer.data();
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_PresetCategories_tests)

BOOST_AUTO_TEST_CASE(the_example_definition_builds_two_levels_with_aliases) {
    PX_PresetCategories v(kExample);
    BOOST_CHECK_EQUAL(v.getNumCategories(), 3);
    BOOST_CHECK_EQUAL(v.getNumSubCategories(0), 2);
    BOOST_CHECK_EQUAL(v.getNumSubCategories(1), 2);
    BOOST_CHECK_EQUAL(v.getNumSubCategories(2), 0);
    BOOST_CHECK_EQUAL(v.getNumSubCategories(3), 0);
    BOOST_CHECK_EQUAL(v.getNumSubCategories(-1), 0);
    BOOST_CHECK_EQUAL(v.getMaxNumSubCategories(), 2);
    BOOST_CHECK((aliasesOf(v, 0) == std::vector<std::string>{"Basses", "Bass"}));
    BOOST_CHECK((aliasesOf(v, 1, 0) == std::vector<std::string>{"Chords & 5ths", "Chord Pad"}));
    BOOST_CHECK_EQUAL(str(v.getCategoryName(2)), "Other");
    BOOST_CHECK_EQUAL(str(v.getSubCategoryName(0, 1)), "Analogue");
    BOOST_CHECK_EQUAL(str(v.getSubCategoryName(1, 1)), "Drones");
    // Out of range: no name, no alias, no alias index 32 or beyond.
    BOOST_CHECK(!v.getCategoryName(3));
    BOOST_CHECK(!v.getSubCategoryName(2, 0));
    BOOST_CHECK(!v.getCategoryAlternative(0, 2));
    BOOST_CHECK(!v.getCategoryAlternative(0, -1));
    BOOST_CHECK(!v.getCategoryAlternative(0, 32));
    BOOST_CHECK(!v.getSubCategoryAlternative(1, 2, 0));
}

BOOST_AUTO_TEST_CASE(grammar_cases) {
    struct Case {
        const char* definition;
        std::vector<std::vector<std::string>>
            categories; // per category: its aliases, then "|" and its subs' names
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"|  |\t", {}},                        // nothing but empty categories
        {"A|B|", {{"A"}, {"B"}}},              // a trailing '|' names nothing
        {"A:x,y:z,w", {{"A", "|", "x", "y"}}}, // after a second ':' all is ignored
        {"A:", {{"A"}}},                       // an empty list: no sub-categories
        {"A: x, , y", {{"A", "|", "x", "y"}}}, // an empty sub-category names nothing
        {"  Big \t  Pads :  a ,\t b \t c ", {{"Big Pads", "|", "a", "b c"}}}, // trimmed, inner runs one blank
        {"A//B", {{"A", "", "B"}}},                                           // an empty alias keeps its slot
        {"/A", {{"", "A"}}},                                                  // even the canonical one
        {"K:s/t/u", {{"K", "|", "s"}}},                                       // subs: checked by name below
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("definition '" << c.definition << "'") {
            PX_PresetCategories v(c.definition);
            BOOST_REQUIRE_EQUAL(v.getNumCategories(), static_cast<int>(c.categories.size()));
            for (int i = 0; i < v.getNumCategories(); ++i) {
                std::vector<std::string> seen = aliasesOf(v, i);
                if (v.getNumSubCategories(i) > 0) seen.push_back("|");
                for (int j = 0; j < v.getNumSubCategories(i); ++j)
                    seen.push_back(str(v.getSubCategoryName(i, j)));
                BOOST_CHECK(seen == c.categories[static_cast<size_t>(i)]);
            }
        }
    }
    PX_PresetCategories v("K:s/t/u");
    BOOST_CHECK((aliasesOf(v, 0, 0) == std::vector<std::string>{"s", "t", "u"}));
    PX_PresetCategories none(nullptr);
    BOOST_CHECK_EQUAL(none.getNumCategories(), 0);
    BOOST_CHECK_EQUAL(none.getMaxNumSubCategories(), 0);
}

BOOST_AUTO_TEST_CASE(an_empty_alias_between_two_slashes_leaves_the_later_ones_matching) {
    PX_PresetCategories v("Keys//Piano:Grand");
    std::string name = "Piano";
    BOOST_CHECK(v.findCategoryByAlias(name));
    BOOST_CHECK_EQUAL(name, "Keys");
    v.selectFromString("Piano:Grand", true);
    BOOST_CHECK_EQUAL(selection(v), "Keys:Grand");
}

BOOST_AUTO_TEST_CASE(the_self_test_vocabularies_have_their_sizes) {
    BOOST_REQUIRE_EQUAL(std::strlen(kCategories), 1235u);
    PX_PresetCategories categories(kCategories);
    BOOST_CHECK_EQUAL(categories.getNumCategories(), 9);
    int subs = 0;
    for (int i = 0; i < categories.getNumCategories(); ++i) subs += categories.getNumSubCategories(i);
    BOOST_CHECK_EQUAL(subs, 90);
    BOOST_CHECK_EQUAL(categories.getMaxNumSubCategories(), 13);
    BOOST_CHECK_EQUAL(str(categories.getCategoryAlternative(5, 1)), "Drums & Percussive");

    PX_PresetCategories features(kFeatures);
    BOOST_CHECK_EQUAL(features.getNumCategories(), 19);
    BOOST_CHECK_EQUAL(str(features.getCategoryName(11)), "Slow Release"); // the leading blank is trimmed
    BOOST_CHECK_EQUAL(features.getMaxNumSubCategories(), 0);
    PX_PresetCategories characters(kCharacters);
    BOOST_CHECK_EQUAL(characters.getNumCategories(), 22);
}

BOOST_AUTO_TEST_CASE(an_alias_finds_the_canonical_names) {
    PX_PresetCategories v(kCategories);
    std::string category = "Drums & Percussive", sub = "Timpani & Big Drums";
    BOOST_CHECK(v.findCategoryAndSub(category, sub));
    BOOST_CHECK_EQUAL(category, "Drums");
    BOOST_CHECK_EQUAL(sub, "Big Drums");
    // The first category that has both: "Chords" names a sub-category of Leads only.
    category = "Leads";
    sub = "Chords";
    BOOST_CHECK(v.findCategoryAndSub(category, sub));
    BOOST_CHECK_EQUAL(sub, "Chords & 5ths");
    category = "Pads";
    sub = "Chords";
    BOOST_CHECK(!v.findCategoryAndSub(category, sub));
    BOOST_CHECK_EQUAL(category, "Pads"); // unchanged when not found
    BOOST_CHECK_EQUAL(sub, "Chords");
    std::string name = "bass"; // exact, case-sensitive
    BOOST_CHECK(!v.findCategoryByAlias(name));
    BOOST_CHECK_EQUAL(name, "bass");
}

BOOST_AUTO_TEST_CASE(selecting_and_writing_a_selection) {
    PX_PresetCategories v(kExample);
    v.selectFromString("Pads:Chord Pad", true);
    BOOST_CHECK_EQUAL(v.isSelected(1, -1), 1);
    BOOST_CHECK_EQUAL(v.isSelected(1, 0), 1);
    BOOST_CHECK_EQUAL(v.isSelected(1, 1), 0);
    BOOST_CHECK_EQUAL(selection(v), "Pads:Chords & 5ths");

    // An unknown sub-category leaves the category selected, silently; it is written alone.
    {
        PX_Test::LogCapture log;
        v.selectFromString(" Bass : Nope ", true);
        BOOST_CHECK(log.pieces().empty());
    }
    BOOST_CHECK_EQUAL(selection(v), "Basses");

    // Without clearFirst the earlier selection stays; an unknown category is logged and skipped.
    {
        PX_Test::LogCapture log;
        v.selectFromString("Strings:Solo,Other, Pads:Drones:ignored", false);
        BOOST_CHECK(log.contains("unknown category: Strings"));
    }
    BOOST_CHECK_EQUAL(selection(v), "Basses, Pads:Drones, Other");

    // A category with selected sub-categories is written only through them, and a selected
    // sub-category whose category flag is clear is still written.
    v.clearSelection();
    v.setSelected(1, 0, 1);
    v.setSelected(1, 0, 0);
    v.setSelected(1, 2, -1);
    BOOST_CHECK_EQUAL(v.isSelected(0, -1), 0);
    BOOST_CHECK_EQUAL(selection(v), "Basses:Acoustic, Basses:Analogue, Other");

    // Out of range is read as clear and set to nothing.
    v.setSelected(1, 5, -1);
    v.setSelected(1, 2, 0);
    BOOST_CHECK_EQUAL(v.isSelected(5, -1), 0);
    BOOST_CHECK_EQUAL(v.isSelected(2, 0), 0);
    v.clearSelection();
    BOOST_CHECK_EQUAL(selection(v), "");
}

BOOST_AUTO_TEST_CASE(a_selection_text_is_cut_to_the_capacity_between_whole_characters) {
    PX_PresetCategories v("Bässe:Sub|Pads");
    v.selectFromString("Bässe:Sub, Pads", true);
    const std::string full = "Bässe:Sub, Pads"; // "ä" is two bytes
    BOOST_REQUIRE_EQUAL(selection(v), full);
    struct Case {
        int capacity;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {1, ""},
        {2, "B"},
        {3, "B"},
        {4, "Bä"},
        {11, "Bässe:Sub"},
        {12, "Bässe:Sub,"},
        {13, "Bässe:Sub, "},
        {16, "Bässe:Sub, Pad"},
        {17, full},
        {100, full},
    };
    for (const Case& c : cases) BOOST_TEST_CONTEXT("capacity " << c.capacity) {
            BOOST_CHECK_EQUAL(selection(v, c.capacity), c.expected);
        }
    // A capacity below 1 writes nothing at all.
    char untouched[4] = "xyz";
    v.getSelectionString(untouched, 0);
    BOOST_CHECK_EQUAL(std::string(untouched), "xyz");
    v.getSelectionString(nullptr, 10);
}

BOOST_AUTO_TEST_CASE(a_33rd_alias_is_dropped_with_the_alert) {
    std::string definition;
    for (int k = 0; k < 33; ++k) definition += (k ? "/A" : "A") + std::to_string(k);
    PX_Test::LogCapture log;
    PX_PresetCategories v(definition.c_str());
    BOOST_CHECK(log.contains("ALERT: Tag A0 has more than 32 alternatives!"));
    BOOST_CHECK_EQUAL(aliasesOf(v, 0).size(), 32u);
    BOOST_CHECK_EQUAL(str(v.getCategoryAlternative(0, 31)), "A31");
    std::string name = "A32";
    BOOST_CHECK(!v.findCategoryByAlias(name));
}

BOOST_AUTO_TEST_CASE(pieces_are_bounded_by_their_limits) {
    // An alias keeps 1023 bytes, cut before a character that would not fit whole.
    const std::string longAlias = std::string(1022, 'a') + "é" + "tail";
    PX_PresetCategories aliases(("X/" + longAlias).c_str());
    BOOST_CHECK_EQUAL(str(aliases.getCategoryAlternative(0, 1)), std::string(1022, 'a'));

    // A category text keeps 4095 bytes: "C:" and 4093 bytes of a list of 10-byte pieces hold 409
    // whole sub-categories and the start "sub" of the 410th; the rest is lost.
    std::string list;
    for (int k = 0; k < 500; ++k)
        list += "sub-" + std::string(5 - std::to_string(k).size(), '0') + std::to_string(k) + ",";
    PX_PresetCategories subs(("C:" + list).c_str());
    BOOST_CHECK_EQUAL(subs.getNumSubCategories(0), 410);
    BOOST_CHECK_EQUAL(str(subs.getSubCategoryName(0, 408)), "sub-00408");
    BOOST_CHECK_EQUAL(str(subs.getSubCategoryName(0, 409)), "sub");

    // A selection item keeps 4095 bytes: a long unknown sub-category changes nothing.
    subs.selectFromString(("C:" + std::string(9000, 'z')).c_str(), true);
    BOOST_CHECK_EQUAL(selection(subs), "C");
    // One written piece keeps 1023 bytes; the pieces after it still follow.
    PX_PresetCategories pieces((std::string(1000, 'c') + ":" + std::string(1000, 's') + "|D").c_str());
    pieces.setSelected(1, 0, 0);
    pieces.setSelected(1, 1, -1);
    BOOST_CHECK_EQUAL(selection(pieces, 4096), std::string(1000, 'c') + ":" + std::string(22, 's') + ", D");
}

BOOST_AUTO_TEST_CASE(destroying_the_last_entry_of_the_process_logs_the_count) {
    const int before = PresetCategoryTag::liveCount();
    PX_Test::LogCapture log;
    {
        PX_PresetCategories v(kExample);
        BOOST_CHECK_EQUAL(PresetCategoryTag::liveCount(), before + 7);
    }
    BOOST_CHECK_EQUAL(PresetCategoryTag::liveCount(), before);
    if (before == 0) BOOST_CHECK(log.contains("TagBaseTagRefcount 0"));
}

BOOST_AUTO_TEST_SUITE_END()
