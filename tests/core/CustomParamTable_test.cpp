/*
 * Tests a table that maps published parameter numbers to internal ones and gives each published
 * slot a display name. Each test first fills the table from the rig's core in default published
 * order, then reshapes it with text lines of the form number:Module:Parameter"Name", given
 * directly or read from a file in the support folder. Results are checked against the recorded
 * defaults, the captured log, and the manager after applyTo copies the order and names into it.
 * initFromProvider has to run before any text is read, because reading only moves slots the
 * defaults have already filled.
 */
#include "PX_Files/PX_FilePath.h"
#include "PX_Files/PX_Filesystem.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "PlexarFrame/params/CustomParamTable.h"
#include "tests/core/ParaManTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace PT = ParaManTest;

namespace {

// Records the manager's internal number for each published index right after filling the table,
// before any text is read, so every test can compare against the untouched default order.
struct TableRig {
    TableRig() {
        table.initFromProvider(*rig.core);
        for (int32_t i = 0; i < rig.manager->getNumPublished(); ++i)
            defaults.push_back(rig.manager->getInternalNumber(i));
    }
    void read(const char* text) { table.readPublishedText(*rig.core, text); }
    PT::Rig rig;
    CustomParamTable table;
    std::vector<int32_t> defaults; // internal numbers in default published order
};

} // namespace

BOOST_AUTO_TEST_SUITE(CustomParamTable_tests)

BOOST_AUTO_TEST_CASE(default_numbering_without_a_file) {
    // An empty text must leave the count, the order and the names exactly as the manager publishes
    // them, with each name equal to the record's long name.
    TableRig t;
    t.read("");
    BOOST_REQUIRE(t.table.getCount() == static_cast<int32_t>(t.defaults.size()));
    BOOST_REQUIRE(t.table.getCount() >= 4);
    for (int32_t i = 0; i < t.table.getCount(); ++i) {
        BOOST_TEST(t.table.getInternalIDFromPublished(i) == t.defaults[i]);
        BOOST_TEST(std::strcmp(t.table.getPublishedName(i),
                               t.rig.manager->getParameterRecord(t.defaults[i], false)->longName) == 0);
    }
    BOOST_TEST(std::strcmp(t.table.getName(), "CustomParamTable") == 0);
}

BOOST_AUTO_TEST_CASE(mix_named_wet_becomes_number_zero_and_the_rest_follow) {
    TableRig t;
    const int32_t mix = t.rig.number(PT::kMix);
    t.read("0:Tape:Mix\"Wet\" \n");
    BOOST_TEST(t.table.getInternalIDFromPublished(0) == mix);
    BOOST_TEST(std::strcmp(t.table.getPublishedName(0), "Wet") == 0);
    // The expected order is built by walking the defaults with a counter that starts at 1 and
    // skipping Mix, so every other parameter keeps its relative order and moves up one slot.
    int32_t published = 1;
    for (int32_t internal : t.defaults) {
        if (internal == mix) continue;
        BOOST_TEST(t.table.getInternalIDFromPublished(published) == internal);
        ++published;
    }
    // After applyTo the core's published parameter 0 must read the same value as Mix's internal
    // number, which shows the manager itself was renumbered and not just the table.
    t.table.applyTo(*t.rig.manager);
    BOOST_TEST(t.rig.manager->getInternalNumber(0) == mix);
    const ParameterInfo* info = t.rig.manager->getParameterRecord(mix, false);
    BOOST_TEST(std::strcmp(info->longName, "Wet") == 0);
    BOOST_TEST(info->publishedIndex == 0);
    BOOST_TEST(t.rig.core->getParameterValue(0, true) == t.rig.manager->getValue(mix, false));
}

BOOST_AUTO_TEST_CASE(out_of_order_lines_are_logged_and_used) {
    TableRig t;
    PX_Test::LogCapture log;
    // The jump from 0 to 2 is logged but still honoured; slot 1 is left unchecked.
    t.read("0:Tape:Gain\"G\" \n2:Tape:Mix\"M\" \n");
    BOOST_TEST(log.contains("Out Of order: Param 2 after 0"));
    BOOST_TEST(t.table.getInternalIDFromPublished(2) == t.rig.number(PT::kMix));
    BOOST_TEST(t.table.getInternalIDFromPublished(0) == t.rig.number(PT::kGain));
}

BOOST_AUTO_TEST_CASE(lines_that_change_nothing) {
    struct Case {
        const char* text;
        const char* logged; // null: nothing expected
    };
    // Each line below either names an unknown module or parameter, a parameter that cannot be
    // automated, a malformed separator or quote, a missing, negative or overflowing number, or
    // holds only line breaks; all of these must leave the default order.
    const Case cases[] = {
        {"0:Tape:Level\"Lev\" \n",
         "non-automatable parameter Tape Level can not be assigned automation slot"},
        {"0:Tape:Nope\"X\" \n", nullptr},
        {"0:NoModule:Mix\"X\" \n", nullptr},
        {"0:TapeMix\"X\" \n", nullptr},
        {"0Tape:Mix\"X\" \n", nullptr},
        {"0:Tape:Mix\"X\n", nullptr},
        {":Tape:Mix\"X\" \n", nullptr},
        {"-1:Tape:Mix\"X\" \n", nullptr},
        {"99999999999:Tape:Mix\"X\" \n", nullptr},
        {"\n\n\r\n", nullptr},
        {"0:Tape:Mix\"\" 0:Tape:Gain\"Y\" and a line far longer than sixty-three characters in all\n",
         nullptr},
    };
    for (const Case& c : cases) {
        // A fresh rig for each case, so a change made by one case cannot mask or fake the result
        // of the next.
        TableRig t;
        PX_Test::LogCapture log;
        t.read(c.text);
        if (c.logged) BOOST_TEST(log.contains(c.logged), c.text);
        if (std::strstr(c.text, "far longer")) {
            // The first assignment of the long line survives the cut at 63 characters.
            BOOST_TEST(t.table.getInternalIDFromPublished(0) == t.rig.number(PT::kMix));
            continue;
        }
        for (int32_t i = 0; i < t.table.getCount(); ++i)
            BOOST_TEST(t.table.getInternalIDFromPublished(i) == t.defaults[i], c.text);
    }
}

BOOST_AUTO_TEST_CASE(count_is_out_of_range_and_duplicates_keep_the_first) {
    TableRig t;
    PX_Test::LogCapture log;
    // The count itself is one past the last slot, so this first line is out of range; the next two
    // both claim slot 0, the first is kept and the second is logged as a duplicate.
    std::string text = std::to_string(t.table.getCount()) + ":Tape:Mix\"X\" \n";
    text += "0:Tape:Mix\"First\" \n0:Tape:Gain\"Second\" \n";
    t.read(text.c_str());
    BOOST_TEST(log.contains("double assignemnt to Param 0 - ignored"));
    BOOST_TEST(t.table.getInternalIDFromPublished(0) == t.rig.number(PT::kMix));
    BOOST_TEST(std::strcmp(t.table.getPublishedName(0), "First") == 0);
    log.clear();
    // Out-of-range lookups answer 0 for the internal number and null for the name, and log a
    // bounds message.
    BOOST_TEST(t.table.getInternalIDFromPublished(t.table.getCount()) == 0);
    BOOST_TEST(t.table.getPublishedName(-1) == nullptr);
    BOOST_TEST(log.contains("CustomParamTable::getInternalIDFromPublished out of bounds!"));
}

BOOST_AUTO_TEST_CASE(random_and_mutated_texts_keep_every_number_assigned) {
    TableRig t;
    uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed makes the mutated texts repeat from run to
    // run; the shift drops the weakest low bits.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const std::string good = "0:Tape:Mix\"Wet\" \n1:Tape:Gain\"G\" \n2:PCore:PAGE\"P\" \n";
    for (int round = 0; round < 300; ++round) {
        std::string text = good;
        // Each round makes 1 to 8 edits. Every third round writes any byte value, the other rounds
        // pick from separators, digits and a few odd bytes. Every fifth round also cuts the text
        // to a random length shorter than its current size.
        const int edits = 1 + static_cast<int>(next() % 8);
        for (int e = 0; e < edits; ++e) {
            const size_t at = next() % text.size();
            const char pick[] = ":\"\n 0123456789-aZ\x01\xff";
            text[at] = round % 3 == 0 ? static_cast<char>(next() & 0xff) : pick[next() % (sizeof pick - 1)];
        }
        if (round % 5 == 0) text.resize(next() % text.size());
        CustomParamTable table;
        table.initFromProvider(*t.rig.core);
        table.readPublishedText(*t.rig.core, text.c_str());
        // Whatever the text, each published slot must map to a distinct internal number inside the
        // manager's table and keep a name shorter than kNameSize.
        std::vector<bool> seen(static_cast<size_t>(t.rig.manager->getTableCount()), false);
        for (int32_t i = 0; i < table.getCount(); ++i) {
            const int32_t internal = table.getInternalIDFromPublished(i);
            BOOST_REQUIRE(internal >= 0);
            BOOST_REQUIRE(internal < t.rig.manager->getTableCount());
            BOOST_REQUIRE(!seen[internal]); // no parameter gets two numbers
            seen[internal] = true;
            BOOST_REQUIRE(std::strlen(table.getPublishedName(i)) < CustomParamTable::kNameSize);
        }
    }
}

BOOST_AUTO_TEST_CASE(long_display_names_are_cut) {
    TableRig t;
    // A 32-character name comes back from the table as 23 characters, but the manager's long name
    // after applyTo keeps only 22, so the two buffers cut at different lengths.
    t.read("0:Tape:Mix\"abcdefghijklmnopqrstuvwxyz0123\" \n");
    BOOST_TEST(std::string(t.table.getPublishedName(0)) == "abcdefghijklmnopqrstuvw");
    t.table.applyTo(*t.rig.manager);
    BOOST_TEST(std::string(t.rig.manager->getParameterRecord(t.rig.number(PT::kMix), false)->longName) ==
               "abcdefghijklmnopqrstuv");
}

BOOST_AUTO_TEST_CASE(file_in_the_support_folder_is_read_once_per_identifier) {
    PX_Test::TempHome home;
    PT::Rig rig;
    // The support file's name is built from the maker and product names, so they are set before
    // the file system is created.
    PX_PluginInfo* info = rig.core->getPluginInfo();
    std::strcpy(info->componentName, "Marlo");
    std::strcpy(info->makerName, "navo");
    std::strcpy(info->productName, "Marlo");
    rig.core->createFilesystem();
    BOOST_REQUIRE(rig.core->filesystem);
    const char text[] = "0:Tape:Mix\"Wet\" \n";
    // sizeof text - 1 leaves the terminating null out of the file.
    BOOST_REQUIRE(rig.core->filesystem->replaceFile(PX_FilePath("/support/com.navo.Marlo.publicparams.txt"),
                                                    text, sizeof text - 1));
    PX_Test::LogCapture log;
    CustomParamTable table;
    table.initFromProvider(*rig.core);
    table.loadPublishedFile(*rig.core);
    BOOST_TEST(log.contains("LOADING CUSTOM PARAMS"));
    BOOST_TEST(table.getInternalIDFromPublished(0) == rig.number(PT::kMix));
    BOOST_TEST(std::strcmp(table.getPublishedName(0), "Wet") == 0);

    // The shared record keeps one table for the identifier and releases it itself.
    BOOST_TEST(CustomParamTable::provide(*rig.core) == nullptr); // no record yet
    rig.core->selectPluginDefinition(PX_FourCC("nvPT"));
    CustomParamTable* shared = CustomParamTable::provide(*rig.core);
    BOOST_REQUIRE(shared != nullptr);
    BOOST_TEST(CustomParamTable::provide(*rig.core) == shared);
    BOOST_TEST(shared->getInternalIDFromPublished(0) == rig.number(PT::kMix));
}

BOOST_AUTO_TEST_CASE(unreadable_or_empty_file_keeps_the_defaults) {
    PX_Test::TempHome home;
    TableRig t;
    PX_PluginInfo* info = t.rig.core->getPluginInfo();
    std::strcpy(info->componentName, "Marlo");
    std::strcpy(info->makerName, "navo");
    std::strcpy(info->productName, "Marlo");
    t.rig.core->createFilesystem();
    BOOST_REQUIRE(t.rig.core->filesystem);
    // A zero-length file is reported by its size and leaves every slot at its default.
    BOOST_REQUIRE(
        t.rig.core->filesystem->replaceFile(PX_FilePath("/support/com.navo.Marlo.publicparams.txt"), "", 0));
    PX_Test::LogCapture log;
    t.table.loadPublishedFile(*t.rig.core);
    BOOST_TEST(log.contains("published file Size < 1"));
    for (int32_t i = 0; i < t.table.getCount(); ++i)
        BOOST_TEST(t.table.getInternalIDFromPublished(i) == t.defaults[i]);
}

BOOST_AUTO_TEST_SUITE_END()
