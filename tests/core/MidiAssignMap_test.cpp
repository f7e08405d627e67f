/*
 * Tests the MIDI assignment map, a table of controller-to-parameter entries plus named pages,
 * together with the text file it is saved to. The file holds a header, then one "PageN:name, left,
 * right, up, down" line per page, then one "channel:controller=group:parameter, mode, page, type,
 * pageBound //comment" line per entry. The reader and writer move the table to and from that file
 * through a provider that turns parameter indices into names and back. Each successful write
 * raises a change count shared by all maps, and the editor compares that count to decide whether
 * to reload. Further cases cover lookups, packing on removal, the entry limit and the preference
 * store's ownership of the editor's map.
 */
#include "ObjectLibrary/PX_MIDIAssign.h"
#include "ObjectLibrary/PX_PreferencesView.h"
#include "tests/core/PreferencesTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

using PreferencesTest::Provider;
using PreferencesTest::SupportFolder;

namespace {

// The file's name inside the support folder; the fixture's file system shows that folder as
// "/support", which gives kPath.
const char* const kFile = "com.navo.Marlo.midiassign.txt";
const char* const kPath = "/support/com.navo.Marlo.midiassign.txt";
// The writer emits this header, with its two blank lines, before any page or entry line, so an
// empty map produces exactly this text.
const std::string kHeader = "// Global MidiCC Map\n\n\n";

// Defaults give the plainest line: mode 1 is written as "normal", type 0 as "Encoder127" and
// pageBound 0 as "No". Parameter stays an int so that -1 can stand for "none"; the other fields
// are narrowed to uint8_t.
MidiAssignEntry entry(int channel, int controller, int parameter, int mode = 1, int page = 0, int type = 0,
                      int pageBound = 0) {
    // Value-initialised so that fields not set below, such as fromText, start at zero.
    MidiAssignEntry e{};
    e.channel = static_cast<uint8_t>(channel);
    e.controller = static_cast<uint8_t>(controller);
    e.parameter = parameter;
    e.mode = static_cast<uint8_t>(mode);
    e.page = static_cast<uint8_t>(page);
    e.type = static_cast<uint8_t>(type);
    e.pageBound = static_cast<uint8_t>(pageBound);
    return e;
}

// Each test gets a fresh support folder, provider and empty map; write and read always use kPath.
struct MapFixture {
    SupportFolder support;
    Provider provider;
    MidiAssignMap map;

    bool write() { return writeMidiAssignFile(support.filesystem.get(), kPath, &map, &provider); }
    bool read(MidiAssignMap& into) {
        return readMidiAssignFile(support.filesystem.get(), kPath, &into, &provider);
    }
};

} // namespace

BOOST_AUTO_TEST_SUITE(MidiAssignMap_tests)

BOOST_AUTO_TEST_CASE(the_path_names_maker_then_product) {
    // The arguments are product then maker, yet the expected path puts the maker first.
    char path[kMidiAssignPathSize];
    getMidiAssignFilePath(path, sizeof path, "Marlo", "navo");
    BOOST_TEST(std::string(path) == kPath);
}

BOOST_FIXTURE_TEST_CASE(an_empty_map_writes_only_the_header, MapFixture) {
    // The count is static and shared by every map, so only the rise relative to the value before
    // is checked.
    const int32_t before = MidiAssignMap::getChangeCount();
    BOOST_TEST(write());
    BOOST_TEST(support.read(kFile) == kHeader);
    BOOST_TEST(MidiAssignMap::getChangeCount() == before + 1);
}

// Pages are written by their id ("Page1"), followed by left, right, up and down. Entries keep
// table order and name their parameter as group:short name, with the long names after "//".
BOOST_FIXTURE_TEST_CASE(the_file_holds_pages_then_entries_in_table_order, MapFixture) {
    MidiAssignPage* pages = map.getPages();
    pages[0] = MidiAssignPage{"Main", 1, 0, 2, 0, 0};
    pages[1] = MidiAssignPage{"Mix", 2, 1, 0, 0, 0};
    map.setNumberOfPages(2);
    map.addAssign(entry(1, 74, -1));
    map.addAssign(entry(2, 10, 1, 3, 3, 2, 1));
    map.addAssign(entry(0, 7, 0, 11, 1, 3, 0)); // "pageLeft" is written, though no line can set it
    map.addAssign(entry(16, 1, 3, 6, 0, 1, 1));
    BOOST_TEST(write());
    // Tracing entry(2, 10, 1, 3, 3, 2, 1): channel 2, controller 10, parameter 1 named
    // "Marlo:Drive", mode 3 "fine", page 3, type 2 "Continuous7bit" and pageBound 1 "Yes". Mode 11
    // is written "pageLeft", mode 6 "selected", type 3 "Continuous14bit" and type 1 "Encoder64".
    BOOST_TEST(support.read(kFile) ==
               kHeader + "Page1:Main, 0, 2, 0, 0\n"
                         "Page2:Mix, 1, 0, 0, 0\n"
                         "1:74=none, normal, 0, Encoder127, No //no parameter\n"
                         "2:10=Marlo:Drive, fine, 3, Continuous7bit, Yes //Marlo Tape:Input Drive\n"
                         "0:7=PCore:GScale, pageLeft, 1, Continuous14bit, No //Core:GUI scale\n"
                         "16:1=Marlo:Drive, selected, 0, Encoder64, Yes //Marlo Tape:Second Drive\n");

    PX_Test::LogCapture log;
    // Asking for 128 pages is clamped to 127, and the clamp is logged.
    map.setNumberOfPages(128);
    BOOST_TEST(map.getNumberOfPages() == 127);
    BOOST_TEST(log.contains("limited to 127"));
}

// What the writer wrote, header included, reads without a line the reader cannot parse.
BOOST_FIXTURE_TEST_CASE(reading_back_keeps_what_lines_can_say, MapFixture) {
    map.getPages()[0] = MidiAssignPage{"Main", 1, 0, 2, 0, 0};
    map.getPages()[1] = MidiAssignPage{"Mix", 2, 1, 0, 3, 4};
    map.setNumberOfPages(2);
    map.addAssign(entry(1, 74, -1));
    map.addAssign(entry(2, 10, 1, 3, 3, 2, 1));
    map.addAssign(entry(0, 7, 0, 11, 1, 3, 0));
    map.addAssign(entry(16, 1, 3, 6, 0, 1, 1));
    BOOST_TEST(write());
    MidiAssignMap readBack;
    PX_Test::LogCapture log;
    BOOST_TEST(read(readBack));
    // The header lines must not show up as parse errors; the reader has to skip them quietly.
    BOOST_TEST(!log.contains("was not able to parse"));
    BOOST_TEST(!log.contains("results"));
    // REQUIRE ends the test here, so the loops below never index past what was read.
    BOOST_REQUIRE(readBack.getNumberOfPages() == 2);
    for (int i = 0; i < 2; ++i) {
        const MidiAssignPage& a = map.getPages()[i];
        const MidiAssignPage& b = readBack.getPages()[i];
        BOOST_TEST(std::string(b.name) == a.name);
        BOOST_TEST(
            (b.id == a.id && b.left == a.left && b.right == a.right && b.up == a.up && b.down == a.down));
    }
    BOOST_REQUIRE(readBack.getNumberOfMIDIassigns() == 4);
    const MidiAssignEntry* e = readBack.getEntries();
    struct Expect {
        int channel, controller, parameter, mode, page, type, pageBound;
    } expected[] = {{1, 74, -1, 1, 0, 0, 0},
                    {2, 10, 1, 3, 3, 2, 1},
                    {0, 7, 0, 0, 1, 3, 0},   // the page mode reads as "none"
                    {16, 1, 1, 6, 0, 1, 1}}; // the line names the first "Drive" of the group
    for (int i = 0; i < 4; ++i) {
        BOOST_TEST(e[i].channel == expected[i].channel);
        BOOST_TEST(e[i].controller == expected[i].controller);
        BOOST_TEST(e[i].parameter == expected[i].parameter);
        BOOST_TEST(e[i].mode == expected[i].mode);
        BOOST_TEST(e[i].page == expected[i].page);
        BOOST_TEST(e[i].type == expected[i].type);
        BOOST_TEST(e[i].pageBound == expected[i].pageBound);
        // Entries that came through the reader are marked fromText = 1, whereas entry() leaves the
        // field at 0.
        BOOST_TEST(e[i].fromText == 1);
    }
}

// A controller above 127 keeps its number, but its parameter reads as -1. "pageLeft" reads as mode
// 0 and "octaves" as mode 4. An unknown type or pageBound word leaves the zeroed field, and a
// parameter field starting with a non-ASCII byte or a long group name gives -1. A line fails when
// it has an unknown group or parameter, is a comment, is empty or has too few fields.
BOOST_AUTO_TEST_CASE(assignment_lines_parse_as_the_reader_reads_them) {
    Provider provider;
    struct Case {
        const char* line;
        bool parses;
        int channel, controller, parameter, mode, page, type, pageBound;
    } cases[] = {
        {"1:74=none, normal, 0, Encoder127, No //no parameter", true, 1, 74, -1, 1, 0, 0, 0},
        {"2:10=Marlo:Drive, fine, 3, Continuous7bit, Yes //Marlo:Input Drive", true, 2, 10, 1, 3, 3, 2, 1},
        {"3:200=Marlo:Drive, normal, 0, Encoder127, No", true, 3, 200, -1, 1, 0, 0, 0},
        {"1:20=Marlo:Mode, pageLeft, 0, Encoder64, No", true, 1, 20, 2, 0, 0, 1, 0},
        {"1:21=Marlo:Mode, octaves, 2, Unknown, Maybe", true, 1, 21, 2, 4, 2, 0, 0},
        {"1:22=\x01Marlo:Mode, normal, 0, Encoder127, No", true, 1, 22, -1, 1, 0, 0, 0},
        {"1:23=LongGroupName:Mode, normal, 0, Encoder127, No", true, 1, 23, -1, 1, 0, 0, 0},
        {"1:20=Marlo:Nope, normal, 0, Encoder127, No", false, 0, 0, 0, 0, 0, 0, 0},
        {"1:20=Nope:Drive, normal, 0, Encoder127, No", false, 0, 0, 0, 0, 0, 0, 0},
        {"// Global MidiCC Map", false, 0, 0, 0, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0, 0, 0, 0},
        {"1:74=none, normal, 0", false, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        MidiAssignEntry e{};
        // The line itself is passed as the failure message, so a failing case shows which line
        // broke.
        BOOST_TEST(parseAssignLine(c.line, e, &provider) == c.parses, c.line);
        // Failed lines leave the entry unchecked; only lines that parse are compared field by
        // field.
        if (!c.parses) continue;
        BOOST_TEST(e.channel == c.channel, c.line);
        BOOST_TEST(e.controller == c.controller, c.line);
        BOOST_TEST(e.parameter == c.parameter, c.line);
        BOOST_TEST(e.mode == c.mode, c.line);
        BOOST_TEST(e.page == c.page, c.line);
        BOOST_TEST(e.type == c.type, c.line);
        BOOST_TEST(e.pageBound == c.pageBound, c.line);
        BOOST_TEST(e.fromText == 1, c.line);
    }

    PX_Test::LogCapture log;
    MidiAssignEntry e{};
    parseAssignLine("1:22=\x01Marlo:Mode, normal, 0, Encoder127, No", e, &provider);
    BOOST_TEST(log.contains("Param starts non-ascii"));
    // All seven fields are found on this line even though its parameter resolves to none.
    BOOST_TEST(log.contains("numFounds = 7"));
    BOOST_TEST(log.contains("Mode = 1 - normal"));
    BOOST_TEST(log.contains("Type = 0 - Encoder127"));
    BOOST_TEST(!parseAssignLine("// comment", e, &provider));
    BOOST_TEST(log.contains("Error: was not able to parse line: // comment"));
    // An unknown mode or type leaves what the entry held.
    e.mode = 5;
    e.type = 3;
    // The line still parses; the unknown words only fail to overwrite the preset mode 5 and type
    // 3.
    BOOST_TEST(parseAssignLine("1:1=none, page, 0, Other, No", e, &provider));
    BOOST_TEST(e.mode == 5);
    BOOST_TEST(e.type == 3);
    // Without a provider only lines without a parameter parse.
    BOOST_TEST(parseAssignLine("1:74=none, normal, 0, Encoder127, No", e, nullptr));
    BOOST_TEST(!parseAssignLine("1:74=Marlo:Drive, normal, 0, Encoder127, No", e, nullptr));
}

BOOST_FIXTURE_TEST_CASE(the_reader_takes_pages_skips_bad_lines_and_stops_at_1023, MapFixture) {
    PX_Test::LogCapture log;
    // A missing file and an empty file both fail to read and log the same message.
    BOOST_TEST(!read(map));
    BOOST_TEST(log.contains("No midiassign-file"));
    support.write(kFile, "");
    log.clear();
    BOOST_TEST(!read(map));
    BOOST_TEST(log.contains("No midiassign-file"));

    // The first page name is longer than a page name can hold; "Page2" has too few fields; the
    // "junk" line and the unknown "Gone" parameter cannot be parsed. The CRLF line and the last
    // line, which has no final newline, must still parse.
    support.write(kFile, kHeader + "Page1:A very long page name that goes on, 2, 3, 4, 5\n"
                                   "Page2:Short, 1\n"
                                   "Page3:Next, 1, 0, 0, 0\n"
                                   "junk line\n"
                                   "1:74=Marlo:Gone, normal, 0, Encoder127, No\n"
                                   "1:75=Marlo:Drive, normal, 0, Encoder127, No\r\n"
                                   "1:76=none, normal, 0, Encoder127, No");
    log.clear();
    BOOST_TEST(read(map));
    BOOST_TEST(log.contains("READING midiAssignFile"));
    BOOST_TEST(log.contains("PAGE!"));
    BOOST_TEST(log.contains("3 results"));
    // The name is cut to its first 23 characters, "A very long page name t".
    BOOST_TEST(log.contains("result: Page id 1, A very long page name t, 2, 3, 4, 5 "));
    // Only two pages are kept: Page1 and Page3, so the second page has id 3 and the short Page2
    // line is dropped.
    BOOST_TEST(map.getNumberOfPages() == 2);
    BOOST_TEST(std::string(map.getPages()[0].name) == "A very long page name t");
    BOOST_TEST(map.getPages()[1].id == 3);
    // Only the Drive line and controller 76 survive, and the Drive line maps to parameter 1.
    BOOST_TEST(map.getNumberOfMIDIassigns() == 2);
    BOOST_TEST(map.getEntries()[0].parameter == 1);
    BOOST_TEST(map.getEntries()[1].controller == 76);

    // A file without page lines leaves the pages as they were; entries start over.
    support.write(kFile, kHeader + "1:1=none, normal, 0, Encoder127, No\n");
    BOOST_TEST(read(map));
    BOOST_TEST(map.getNumberOfPages() == 2);
    BOOST_TEST(map.getNumberOfMIDIassigns() == 1);

    std::string many = kHeader;
    // 1025 lines whose controllers cycle through 0 to 127 (i % 128), enough to pass the table's
    // capacity.
    for (int i = 0; i < 1025; ++i)
        many += "1:" + std::to_string(i % 128) + "=none, normal, 0, Encoder127, No\n";
    support.write(kFile, many);
    log.clear();
    BOOST_TEST(read(map));
    // Reading stops at 1023 entries and logs the limit message.
    BOOST_TEST(map.getNumberOfMIDIassigns() == 1023);
    BOOST_TEST(
        log.contains("error: MidiAssignMap::setNumberOfMIDIassigns, number of assigns is limited to 1024"));
}

BOOST_FIXTURE_TEST_CASE(two_writes_count_two_changes_and_a_failed_write_none, MapFixture) {
    map.addAssign(entry(1, 74, 1));
    const int32_t before = MidiAssignMap::getChangeCount();
    BOOST_TEST(write());
    BOOST_TEST(write());
    BOOST_TEST(MidiAssignMap::getChangeCount() == before + 2);
    PX_Test::LogCapture log;
    // Neither a folder that does not exist nor a null file system writes anything, and neither may
    // raise the change count.
    BOOST_TEST(!writeMidiAssignFile(support.filesystem.get(), "/nowhere/x.txt", &map, &provider));
    BOOST_TEST(!writeMidiAssignFile(nullptr, kPath, &map, &provider));
    BOOST_TEST(log.contains("Can't open midiAssignFile for writing"));
    BOOST_TEST(MidiAssignMap::getChangeCount() == before + 2);
    // The "WRITING" message is logged even when the attempt then fails to open the file.
    BOOST_TEST(log.contains("WRITING midiAssignFile"));
}

BOOST_FIXTURE_TEST_CASE(an_entry_the_provider_cannot_name_is_left_out, MapFixture) {
    // The provider cannot name parameter 99, so that entry is left out of the file while the -1
    // entry is still written.
    map.addAssign(entry(1, 74, 99));
    map.addAssign(entry(1, 75, -1));
    PX_Test::LogCapture log;
    BOOST_TEST(write());
    BOOST_TEST(support.read(kFile) == kHeader + "1:75=none, normal, 0, Encoder127, No //no parameter\n");
    BOOST_TEST(log.contains("parameter 99 of controller 1:74 is unknown here"));

    // Names that would not read back are refused rather than written broken.
    provider.addGroup("Bad,Grp", "Bad");
    provider.addParameter(2, "X", "X");
    char line[kMidiAssignLineSize];
    BOOST_TEST(!writeAssignLine(line, sizeof line, entry(1, 1, 4), &provider));
    // After a refusal the buffer holds an empty string, not a partial line.
    BOOST_TEST(line[0] == 0);
}

// findAssign matches channel and controller, and findAssignForParameter matches the parameter.
// Both pass over entries in kModeSelected or kModeFineSelected and return null when nothing else
// matches.
BOOST_AUTO_TEST_CASE(lookups_skip_the_selected_modes) {
    MidiAssignMap map;
    map.addAssign(entry(1, 10, 5, MidiAssignMap::kModeSelected));
    map.addAssign(entry(1, 10, 5, MidiAssignMap::kModeFineSelected));
    map.addAssign(entry(1, 10, 6));
    map.addAssign(entry(0, 11, 5));
    BOOST_TEST(map.findAssign(1, 10) == &map.getEntries()[2]);
    BOOST_TEST(map.findAssign(0, 11) == &map.getEntries()[3]);
    BOOST_TEST(!map.findAssign(2, 10));
    // Both entries for parameter 5 on channel 1 are in a selected mode, so the match is the one on
    // channel 0 at index 3.
    BOOST_TEST(map.findAssignForParameter(5) == &map.getEntries()[3]);
    BOOST_TEST(!map.findAssignForParameter(7));
}

BOOST_AUTO_TEST_CASE(adding_and_removing_keep_the_table_packed) {
    MidiAssignMap map;
    map.addAssign(entry(1, 1, 5));
    map.addAssign(entry(1, 2, 5));
    map.addAssign(entry(1, 3, 6));
    map.addAssign(entry(1, 4, 5));
    // Three entries for parameter 5 go, and the survivor, controller 3, moves down to index 0.
    map.removeAssignsOfParameter(5);
    BOOST_TEST(map.getNumberOfMIDIassigns() == 1);
    BOOST_TEST(map.getEntries()[0].controller == 3);
    BOOST_TEST(map.getEntries()[1].controller == 0); // vacated slots are cleared

    map.addAssign(entry(1, 7, 8));
    map.addAssign(entry(1, 9, 8));
    // Removing by pointer shifts later entries down one place: controller 9 moves from index 2 to
    // 1, and index 2 is cleared.
    map.removeAssign(&map.getEntries()[1]);
    BOOST_TEST(map.getNumberOfMIDIassigns() == 2);
    BOOST_TEST(map.getEntries()[1].controller == 9);
    BOOST_TEST(map.getEntries()[2].controller == 0);
    PX_Test::LogCapture log;
    // A pointer past the used part of the table changes nothing.
    map.removeAssign(&map.getEntries()[5]);
    BOOST_TEST(map.getNumberOfMIDIassigns() == 2);

    // 1023 is accepted without the limit message and fills the table, so the next add is refused.
    map.setNumberOfMIDIassigns(1023);
    BOOST_TEST(!log.contains("limited to 1024"));
    map.addAssign(entry(1, 1, 1));
    BOOST_TEST(log.contains("error: too many midi assigns. cannot set any more!"));
    BOOST_TEST(map.getNumberOfMIDIassigns() == 1023);
    // 1024 is refused with the limit message, and the count stays at 1023.
    map.setNumberOfMIDIassigns(1024);
    BOOST_TEST(
        log.contains("error: MidiAssignMap::setNumberOfMIDIassigns, number of assigns is limited to 1024"));
    BOOST_TEST(map.getNumberOfMIDIassigns() == 1023);
}

// The check parses the change count from text and compares it to lastSeen. Text that is not a
// number logs and returns false. An equal count returns false, and a different one returns true
// and stores the new count, so a repeat of "5" returns false.
BOOST_AUTO_TEST_CASE(the_editor_reloads_only_on_a_new_count) {
    int32_t lastSeen = 4;
    PX_Test::LogCapture log;
    BOOST_TEST(!midiAssignMapChangeNeedsReload("abc", lastSeen));
    BOOST_TEST(log.contains("format error.. will not do anything"));
    BOOST_TEST(!midiAssignMapChangeNeedsReload("4", lastSeen));
    BOOST_TEST(midiAssignMapChangeNeedsReload("5", lastSeen));
    BOOST_TEST(lastSeen == 5);
    BOOST_TEST(!midiAssignMapChangeNeedsReload("5", lastSeen));
}

BOOST_FIXTURE_TEST_CASE(the_preference_store_owns_the_editors_map, MapFixture) {
    // The store is fetched by name; REQUIRE stops here if none comes back.
    PX_PreferencesView* store = PX_PreferencesView::getInstance("MidiAssignTest");
    BOOST_REQUIRE(store);
    MidiAssignMap* editorMap = store->getMidiAssignMap();
    // Every call hands out the same map, so a pointer kept by the editor stays valid until the
    // store is destroyed.
    BOOST_TEST(store->getMidiAssignMap() == editorMap);
    support.write(kFile, kHeader + "1:74=Marlo:Drive, normal, 0, Encoder127, No\n");
    // Loading through the store fills the map the editor already holds, not a new one.
    BOOST_TEST(store->loadMidiAssignFile(support.filesystem.get(), kPath, &provider));
    BOOST_TEST(editorMap->getNumberOfMIDIassigns() == 1);
    PX_PreferencesView::destroy(store); // deletes the map (the leak check would see it)
}

BOOST_AUTO_TEST_SUITE_END()
