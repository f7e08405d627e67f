/*
 * Checks the fixed NKS vocabulary in NKS_Tables, the membership tests of NKS_PresetConverter, and
 * NKS_DefaultMapping. NKS_DefaultMapping turns a product's category pair and features into NKS
 * types and modes. The tables are pinned by row counts, by the length and FNV-1a checksum of a
 * tab-separated dump, and by their first and last rows. The mapping is built from the test
 * vocabularies kCategories, kFeatures and kCharacters and checked over every category pair and
 * every spelling. Mapping tables come from NKS_DefaultMappingRegistry, one per product key, built
 * by the first request and shared by every later one, across threads as well.
 */
#include "Presets/NKS_Mapping.h"
#include "Presets/NKS_PresetConverter.h"
#include "Presets/NKS_Tables.h"
#include "tests/presets/NKS_TestVocabulary.h"

#include <boost/test/unit_test.hpp>

#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace NKS_Test;

namespace {

// FNV-1a, 64 bits: a checksum of a table's whole text dump.
uint64_t fnv1a(const std::string& text) {
    // The 64-bit FNV offset basis. Each byte is XORed in before the multiply by the FNV prime,
    // which is what makes this the 1a variant; the unsigned product simply wraps.
    uint64_t h = 0xcbf29ce484222325u;
    for (const unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3u;
    }
    return h;
}

// Writes the row kind into the dump, so changing any row's kind changes the checksum.
const char* kindName(NKS_Tables::RowKind kind) {
    switch (kind) {
    case NKS_Tables::RowKind::Always:
        return "Always";
    case NKS_Tables::RowKind::Mono:
        return "Mono";
    case NKS_Tables::RowKind::NotMono:
        return "NotMono";
    }
    // Reached only for a value outside the three enumerators.
    return "?";
}

// Renders an expected list through the same show used on the results, so the two sides compare as
// equal texts.
std::string pairs(std::initializer_list<NKS_StringPair> list) {
    return show(list);
}

} // namespace

BOOST_AUTO_TEST_SUITE(NKS_Mapping_tables)

// Counts, the order and every text of the four tables: a dump of each, one line per row, fields
// joined by tabs, pinned by its length and checksum.
BOOST_AUTO_TEST_CASE(the_tables_hold_exactly_their_rows) {
    std::string modes, types, rows, features;
    // Every dump ends each row with a newline and joins fields with tabs. Any change to a text, to
    // the order or to a kind then changes both length and checksum.
    for (const char* m : NKS_Tables::modes()) modes += std::string(m) + "\n";
    for (const auto& t : NKS_Tables::types()) types += std::string(t.type) + "\t" + t.subType + "\n";
    for (const auto& r : NKS_Tables::defaultRows())
        rows += std::string(r.category) + "\t" + r.subCategory + "\t" + r.type + "\t" + r.subType + "\t" +
                kindName(r.kind) + "\n";
    for (const auto& f : NKS_Tables::featureRows()) features += std::string(f.feature) + "\t" + f.mode + "\n";

    BOOST_TEST(NKS_Tables::modes().size() == 19u);
    BOOST_TEST(NKS_Tables::types().size() == 182u);
    BOOST_TEST(NKS_Tables::defaultRows().size() == 202u);
    BOOST_TEST(NKS_Tables::featureRows().size() == 11u);
    // 19 modes in 204 bytes: their letters plus 19 newlines.
    BOOST_TEST(modes.size() == 204u);
    BOOST_TEST(fnv1a(modes) == 0xb2fc0a3adfb920fdu);
    BOOST_TEST(types.size() == 3794u);
    BOOST_TEST(fnv1a(types) == 0x2d7b07f58cd52f8au);
    BOOST_TEST(rows.size() == 9812u);
    BOOST_TEST(fnv1a(rows) == 0x3580fb7d70cd6f47u);
    BOOST_TEST(features.size() == 221u);
    BOOST_TEST(fnv1a(features) == 0x26df8d1cc2b1b575u);

    // The edges of each table.
    BOOST_TEST(std::string(NKS_Tables::modes().front()) == "Additive");
    BOOST_TEST(std::string(NKS_Tables::modes().back()) == "Tempo-synced");
    // The first type row has an empty sub-type, seen as nothing between the tab and the newline. A
    // type on its own is a valid pair.
    BOOST_TEST(types.rfind("Bass\t\nBass\tAnalog Bass\n", 0) == 0);
    BOOST_TEST(types.ends_with("Vocal\tSynth Choir\nVocal\tVocoded\n"));
    BOOST_TEST(rows.rfind("Basses\tAcoustic\tBass\tUpright Bass\tAlways\n", 0) == 0);
    BOOST_TEST(rows.ends_with("Other\tTemplates\tSynth Lead\tClassic Mono Lead\tMono\n"
                              "Other\tTemplates\tSynth Lead\tClassic Poly Lead\tNotMono\n"));
    BOOST_TEST(features.rfind("Mono\tMonophonic\n", 0) == 0);
    BOOST_TEST(features.ends_with("Percussive\tPercussive\n"));
}

BOOST_AUTO_TEST_CASE(the_tables_agree_with_each_other) {
    std::set<NKS_StringPair> distinctTypes;
    std::set<std::string> typeNames;
    for (const auto& t : NKS_Tables::types()) {
        distinctTypes.emplace(t.type, t.subType);
        typeNames.insert(t.type);
    }
    // The set drops the repeated row, so 182 rows give 181 distinct pairs.
    BOOST_TEST(distinctTypes.size() == 181u); // "Saxophone" stands twice
    BOOST_TEST(typeNames.size() == 19u);
    // Every one of the 19 types has a row with an empty sub-type, except Brass.
    for (const std::string& type : typeNames)
        BOOST_TEST((distinctTypes.count({type, ""}) == 1) == (type != "Brass"), type);

    std::set<NKS_StringPair> categoryPairs;
    int kinds[3] = {};
    for (const auto& r : NKS_Tables::defaultRows()) {
        categoryPairs.emplace(r.category, r.subCategory);
        // Each kind is cast to an index into three counters. 180 + 11 + 11 makes up the 202 rows.
        ++kinds[static_cast<int>(r.kind)];
        BOOST_TEST(NKS_PresetConverter::isNKSType(r.type, r.subType), r.type << ": " << r.subType);
    }
    // Several rows share a category pair, so the 202 rows cover 90 distinct pairs.
    BOOST_TEST(categoryPairs.size() == 90u);
    BOOST_TEST(kinds[0] == 180);
    BOOST_TEST(kinds[1] == 11);
    BOOST_TEST(kinds[2] == 11);
    for (const auto& f : NKS_Tables::featureRows())
        BOOST_TEST(NKS_PresetConverter::isNKSMode(f.mode), f.mode);
}

BOOST_AUTO_TEST_CASE(membership_is_exact) {
    struct Case {
        const char* type;
        const char* subType;
        bool valid;
    };
    const Case cases[] = {
        {"Bass", "", true},                         // a type alone
        {"Brass", "", false},                       // the one type without an empty pair
        {"Brass", "Tuba", true},                    //
        {"Bass", "digital bass", false},            // case counts
        {"Plucked Strings", "koto", true},          // the vocabulary's own spelling
        {"Plucked Strings", "Koto", false},         //
        {"Reed Instruments", "Saxophone", true},    // the duplicate
        {"Naah", "DoesNotExist", false},            // no such type
        {"Naah", "", false},                        //
        {"", "", false},                            //
        {"Synth Pad", "Other Pad", true},           // the last type but one, its last pair
        {"Vocal", "Vocoded", true},                 // the last pair
        {"Bass ", "", false},                       // no trimming
        {"Synth Lead", "Classic Mono Lead", true},  //
        {"Synth Lead", "Classic Mono Lead ", false} //
    };
    for (const Case& c : cases)
        BOOST_TEST(NKS_PresetConverter::isNKSType(c.type, c.subType) == c.valid,
                   "(" << c.type << ", " << c.subType << ")");

    for (const char* mode : NKS_Tables::modes()) BOOST_TEST(NKS_PresetConverter::isNKSMode(mode), mode);
    // Mono is a feature name, not a mode, and no trimming or case folding applies.
    for (const char* mode : {"", "synthetic", "Synthetic ", "Mono", "DoesNotExist", "Glide"})
        BOOST_TEST(!NKS_PresetConverter::isNKSMode(mode), mode);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(NKS_DefaultMapping_map)

// With the product vocabularies every one of the 90 pairs finds rows, all of them valid types; only
// the two pairs of "Other" have no plain rows, and with no features they take the row for presets
// that are not "Mono". Every row of the fixed list is stored.
BOOST_AUTO_TEST_CASE(every_pair_of_the_product_vocabulary_maps_to_valid_types) {
    NKS_DefaultMapping mapping("TestPlugin", kCategories, kFeatures, kCharacters);
    const NKS_MappingTable& table = mapping.table();
    const PX_PresetCategories& v = table.categories;
    BOOST_REQUIRE_EQUAL(v.getNumCategories(), 9);
    int pairCount = 0;
    for (int i = 0; i < v.getNumCategories(); ++i) {
        // One sweep over all 90 pairs of the nine categories. Without features or characters,
        // every pair must still find at least one valid type.
        for (int j = 0; j < v.getNumSubCategories(i); ++j, ++pairCount) {
            const NKS_StringPair pair(v.getCategoryName(i), v.getSubCategoryName(i, j));
            const NKS_StringPairList types = mapping.mapTypes(pair, {}, {});
            BOOST_TEST(!types.empty(), pair.first << ":" << pair.second);
            for (const NKS_StringPair& t : types)
                BOOST_TEST(NKS_PresetConverter::isNKSType(t.first, t.second));
            // Only the pairs of Other lack plain rows, which leaves typeMap with 88 keys.
            BOOST_TEST((table.typeMap.count(pair) == 0) == (pair.first == "Other"),
                       pair.first << ":" << pair.second);
        }
    }
    BOOST_TEST(pairCount == 90);

    std::size_t stored = 0;
    // The three maps together must hold all 202 default rows. The mono and not-mono maps have 11
    // keys each.
    for (const auto* map : {&table.typeMap, &table.monoTypeMap, &table.polyTypeMap})
        for (const auto& [pair, rows] : *map) stored += rows.size();
    BOOST_TEST(stored == 202u);
    BOOST_TEST(table.typeMap.size() == 88u);
    BOOST_TEST(table.monoTypeMap.size() == 11u);
    BOOST_TEST(table.polyTypeMap.size() == 11u);
    BOOST_TEST(table.modeMap.size() == 11u);

    // Without the Mono feature, a pair of Other takes its NotMono row.
    BOOST_TEST(show(mapping.mapTypes({"Other", "Initialize"}, {}, {})) ==
               pairs({{"Synth Lead", "Classic Poly Lead"}}));
    BOOST_TEST(show(mapping.mapTypes({"Other", "Templates"}, {"Mono"}, {})) ==
               pairs({{"Synth Lead", "Classic Mono Lead"}}));
}

// Any spelling of a category and of a sub-category maps exactly like the canonical names (every
// combination of spellings, not a random pick).
BOOST_AUTO_TEST_CASE(every_spelling_maps_like_the_canonical_names) {
    NKS_DefaultMapping mapping("TestPlugin", kCategories, kFeatures, kCharacters);
    const PX_PresetCategories& v = mapping.table().categories;
    int secondSpellings = 0;
    for (int i = 0; i < v.getNumCategories(); ++i) {
        for (int j = 0; j < v.getNumSubCategories(i); ++j) {
            const NKS_StringPairList expected =
                mapping.mapTypes({v.getCategoryName(i), v.getSubCategoryName(i, j)}, {}, {});
            // aliasesOf gives the spellings the vocabulary accepts for a category or a
            // sub-category, and the nested loops try every category spelling with every
            // sub-category spelling.
            for (const std::string& category : aliasesOf(v, i))
                for (const std::string& sub : aliasesOf(v, i, j)) {
                    BOOST_TEST(show(mapping.mapTypes({category, sub}, {}, {})) == show(expected),
                               category << ":" << sub);
                    // Only combinations that differ from the canonical pair are counted.
                    if (category != v.getCategoryName(i) || sub != v.getSubCategoryName(i, j))
                        ++secondSpellings;
                }
        }
    }
    // Fails if the vocabulary had no other spellings, in which case the loops would have checked
    // nothing new.
    BOOST_TEST(secondSpellings > 0);
    BOOST_TEST(show(mapping.mapTypes({"Drums & Percussive", "Timpani & Big Drums"}, {}, {})) ==
               pairs({{"Percussion", "Other Percussion"}, {"Percussion", "Timpani"}}));
    BOOST_TEST(show(mapping.mapTypes({"Pads", "Chord Pad"}, {}, {})) == pairs({{"Synth Pad", "Chord Pad"}}));
    // Spellings compare exactly; a pair the vocabulary does not hold maps to nothing.
    BOOST_TEST(mapping.mapTypes({"basses", "Acoustic"}, {}, {}).empty());
    BOOST_TEST(mapping.mapTypes({"Basses", "Acoustic "}, {}, {}).empty());
    // An empty sub-category does not act as a wildcard.
    BOOST_TEST(mapping.mapTypes({"Basses", ""}, {}, {}).empty());
    BOOST_TEST(mapping.mapTypes({"Pads", "Wobble"}, {}, {}).empty());
}

BOOST_AUTO_TEST_CASE(mono_decides_between_the_two_row_sets) {
    NKS_DefaultMapping mapping("TestPlugin", kCategories, kFeatures, kCharacters);
    // Both lists share two rows and differ only in the last, the row of their own kind.
    const NKS_StringPairList common = {{"Synth Misc", "Classic Synth"}, {"Synth Lead", "Soft Lead"}};
    NKS_StringPairList mono = common, poly = common;
    mono.emplace_back("Synth Lead", "Classic Mono Lead");
    poly.emplace_back("Synth Lead", "Classic Poly Lead");
    // Mono anywhere among the features picks the mono rows, whatever else is listed.
    BOOST_TEST(show(mapping.mapTypes({"Leads", "Synth"}, {"Poly", "Mono"}, {})) == show(mono));
    BOOST_TEST(show(mapping.mapTypes({"Leads", "Synth"}, {"Poly"}, {})) == show(poly));
    BOOST_TEST(show(mapping.mapTypes({"Leads", "Synth"}, {"mono", " Mono"}, {})) ==
               show(poly)); // exact texts only
    BOOST_TEST(show(mapping.mapTypes({"Leads", "Synth"}, {}, {"Mono"})) ==
               show(poly)); // characters do not count
}

BOOST_AUTO_TEST_CASE(every_known_feature_adds_synthetic) {
    NKS_DefaultMapping mapping("TestPlugin", kCategories, kFeatures, kCharacters);
    const PX_PresetCategories& features = mapping.table().features;
    // The test vocabulary has 19 features. Each one yields a non-empty list of valid modes ending
    // in Synthetic.
    BOOST_REQUIRE_EQUAL(features.getNumCategories(), 19);
    for (int i = 0; i < features.getNumCategories(); ++i) {
        const NKS_StringList modes = mapping.mapModes(features.getCategoryName(i), {}, {});
        BOOST_TEST_REQUIRE(!modes.empty());
        BOOST_TEST(modes.back() == "Synthetic");
        for (const std::string& m : modes) BOOST_TEST(NKS_PresetConverter::isNKSMode(m), m);
    }
    struct Case {
        const char* feature;
        NKS_StringList modes;
    };
    const Case cases[] = {
        {"Mono", {"Monophonic", "Synthetic"}},
        {"Slow Release", {"Long Release", "Synthetic"}}, // defined with a leading blank
        {"Host Synced", {"Tempo-synced", "Synthetic"}},
        {"Percussive", {"Percussive", "Synthetic"}},
        {"Poly", {"Synthetic"}}, // no row of its own
        {"Sustained", {"Synthetic"}},
        {" Slow Release", {}}, // spellings compare exactly
        {"Warm", {}},
        {"", {}},
    };
    // A feature with a row maps to its mode followed by Synthetic. A known feature with no row
    // maps to Synthetic alone, and an unknown spelling maps to nothing.
    for (const Case& c : cases)
        BOOST_TEST(mapping.mapModes(c.feature, {}, {}) == c.modes, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(a_product_without_vocabularies_maps_to_nothing) {
    // Null or empty vocabularies leave every map empty, and the Other fallback finds no rows
    // either.
    NKS_DefaultMapping mapping("NoVocabularies", nullptr, "", nullptr);
    BOOST_TEST(mapping.table().typeMap.empty());
    BOOST_TEST(mapping.table().modeMap.empty());
    BOOST_TEST(mapping.mapTypes({"Leads", "Synth"}, {"Mono"}, {}).empty());
    BOOST_TEST(mapping.mapTypes({"Other", "Initialize"}, {}, {}).empty());
    BOOST_TEST(mapping.mapModes("Mono", {}, {}).empty());
}

// A table is built once per key: later mappings of the key share it whatever they are given, also
// when they come from several threads at once.
BOOST_AUTO_TEST_CASE(a_key_keeps_its_first_table) {
    // The first mapping for the key builds its table from a one-pair vocabulary. The full
    // vocabularies given to the second are ignored.
    NKS_DefaultMapping first("KeepsFirst", "Leads:Synth", "Mono", "");
    NKS_DefaultMapping second("KeepsFirst", kCategories, kFeatures, kCharacters);
    BOOST_TEST(&first.table() == &second.table());
    BOOST_TEST(second.mapTypes({"Pads", "Drones"}, {}, {}).empty());
    // In the first table, Leads:Synth has three rows: the two common ones plus the not-mono one,
    // since no features were given.
    BOOST_TEST(second.mapTypes({"Leads", "Synth"}, {}, {}).size() == 3u);
    BOOST_TEST(NKS_DefaultMappingRegistry::contains("KeepsFirst"));
    BOOST_TEST(!NKS_DefaultMappingRegistry::contains("NeverBuilt"));

    // A null key is the empty one.
    NKS_DefaultMapping nullKey(nullptr, "Leads:Synth", nullptr, nullptr);
    // Looking up the empty key directly reaches the very table the null key built.
    BOOST_TEST(&nullKey.table() == &NKS_DefaultMappingRegistry::table("", nullptr, nullptr, nullptr));

    // Eight threads ask for a key no test has used before. Each must get the same single table,
    // built from the full vocabulary.
    std::vector<const NKS_MappingTable*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] {
            seen[i] = &NKS_DefaultMappingRegistry::table("Threads", kCategories, kFeatures, kCharacters);
        });
    for (std::thread& t : threads) t.join();
    for (const NKS_MappingTable* t : seen) BOOST_TEST(t == seen.front());
    // 88 plain keys show the shared table was built fully from kCategories.
    BOOST_TEST(seen.front()->typeMap.size() == 88u);
}

BOOST_AUTO_TEST_SUITE_END()
