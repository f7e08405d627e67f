// Program changes, the program list built from "/patches/MIDI Programs" and the MIDI bank cache.
#include "PlexarFrame/core/PX_AudioMan_Memory.h"
#include "tests/core/MidiCoreKit.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using MidiCoreKit::MidiFixture;

namespace {

void writeText(const std::filesystem::path& path, const std::string& text) {
    // Creates the parent directories first, so a preset inside a sub-folder such as "Strings" can
    // be written in one call.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Builds an entry named "bank:number state" whose data is the state text followed by five zero
// bytes. For example, "zero five" has 9 characters and gets a dataSize of 14. Zeroing the buffer
// before copying keeps the text terminated. The buffer comes from PX_CORE_MALLOC and is freed by
// setPrograms when the list is replaced.
PX_MidiProgram program(int32_t bank, int32_t number, const char* state) {
    PX_MidiProgram entry;
    PX_STD::Sprintf(entry.name, "%d:%d %s", bank, number, state);
    entry.bank = bank;
    entry.program = number;
    entry.dataSize = static_cast<int32_t>(std::strlen(state)) + 5;
    entry.data = PX_CORE_MALLOC(static_cast<size_t>(entry.dataSize));
    std::memset(entry.data, 0, static_cast<size_t>(entry.dataSize));
    std::memcpy(entry.data, state, std::strlen(state));
    return entry;
}

// Replaces the identifier's program list (the record frees the entries' data).
void setPrograms(PX_AudioMan& core, const std::vector<PX_MidiProgram>& programs) {
    PX_InstanceRecord* record = core.getInstanceRecord();
    BOOST_REQUIRE(record);
    // Frees each old entry's data buffer before deleting the list. The new list copies the
    // entries, so the record takes over the buffers that program() allocated.
    if (record->midiPrograms) {
        for (PX_MidiProgram& entry : *record->midiPrograms)
            if (entry.data) PX_CORE_FREE(entry.data);
        delete record->midiPrograms;
    }
    record->midiPrograms = new PX_MidiProgramList(programs);
}

void programChange(PX_AudioMan& core, uint8_t number) {
    // 0xC0 is a MIDI program change on the first channel. The third byte is not part of that
    // message.
    const uint8_t bytes[3] = {0xC0, number, 0};
    core.receiveMidiBytes(bytes, 0);
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_AudioMan_Programs)

BOOST_FIXTURE_TEST_CASE(bank_select_then_program_change_applies_that_bank_and_program, MidiFixture) {
    setPrograms(core(),
                {program(0, 5, "zero five"), program(3, 4, "three four"), program(3, 5, "three five")});
    // Selects bank 3 through controller 0 before the change, so program 5 picks "3:5 three five"
    // rather than "0:5 zero five".
    controller(0, 0, 3);
    programChange(core(), 5);
    BOOST_TEST(core().midiManager->applied == (std::vector<std::string>{"three five"}));
    BOOST_TEST(hostCalls() == (std::vector<CoreHarness::HostCall>{{2, 0}}));

    char name[PX_MidiProgram::kNameSize] = {};
    // Stays in the selected bank 3, so number 4 finds "3:4", and the entry's name is copied into
    // the buffer.
    BOOST_TEST(core().setMidiProgram(4, name));
    BOOST_TEST(std::string(name) == "3:4 three four");

    // No such program in the bank: nothing changes, the host hears nothing.
    hostCalls().clear();
    BOOST_TEST(!core().setMidiProgram(7, name));
    // Bank 1 holds no entries at all, so program 5 there is also ignored. The applied list keeps
    // its two states ("three five", then "three four").
    controller(0, 0, 1);
    programChange(core(), 5);
    BOOST_TEST(core().midiManager->applied.size() == 2u);
    BOOST_TEST(hostCalls().empty());
    BOOST_TEST(PX_AudioMan::programChangesInProgress.load() == 0);

    setPrograms(core(), {});
    // With an empty list the call fails even before it would need the name buffer.
    BOOST_TEST(!core().setMidiProgram(5, nullptr));
}

BOOST_FIXTURE_TEST_CASE(loose_presets_form_bank_0_and_each_sub_folder_the_next_bank, MidiFixture) {
    const std::filesystem::path folder = programsFolder();
    BOOST_REQUIRE(!folder.empty());
    // Only the .fxp and .pxt files become programs. The .txt and .vstpreset files are skipped, and
    // names lose their extension.
    writeText(folder / "Warm.fxp", "x");
    writeText(folder / "readme.txt", "not a preset");
    writeText(folder / "Other.vstpreset", "not ours");
    writeText(folder / "Strings" / "Bright Strings.pxt", "x");
    writeText(folder / "Strings" / "notes.txt", "x");

    core().createMidiPrograms();
    PX_InstanceRecord* record = core().getInstanceRecord();
    BOOST_REQUIRE(record->midiPrograms);
    std::vector<std::string> names;
    for (const PX_MidiProgram& entry : *record->midiPrograms) names.emplace_back(entry.name);
    BOOST_TEST(names == (std::vector<std::string>{"0:0 Warm", "1:0 Bright Strings"}));
    BOOST_TEST(record->midiPrograms->at(1).bank == 1);
    BOOST_TEST(record->midiPrograms->at(1).dataSize ==
               static_cast<int32_t>(sizeof "preset Bright Strings.pxt") + 4);

    controller(0, 0, 1);
    programChange(core(), 0);
    BOOST_TEST(core().midiManager->applied == (std::vector<std::string>{"preset Bright Strings.pxt"}));

    // The cache lists each sub-folder with the number of its entries.
    core().writeMidiBankCache();
    // The cache numbers sub-folders from 0, while the program list puts them from bank 1. Its
    // count of 2 takes in notes.txt, which is not a program.
    BOOST_TEST(readText(folder / "Midi.Bank.Cache.txt") ==
               "// Cache file that speeds up loading of MIDI Banks\n"
               "\n"
               "\n"
               "#Banks: up to date\n"
               "Bank 0: Strings (2)\n");
    setPrograms(core(), {});
}

BOOST_FIXTURE_TEST_CASE(a_cache_that_cannot_be_written_leaves_the_assignment_file_written, MidiFixture) {
    // A directory at the cache's path makes the open for writing fail.
    std::filesystem::create_directories(programsFolder() / "Midi.Bank.Cache.txt");
    PX_Test::LogCapture log;
    core().writeMidiBankCache();
    BOOST_TEST(log.contains("Can't open midiBankCacheFile for writing"));
    BOOST_TEST(!log.contains("WRITING midiBankCache"));
    // The assignment file is written even though the cache write failed.
    BOOST_TEST(!readSupport("com.navo.Marlo.midiassign.txt").empty());
}

// The cache is replaced, never emptied and rewritten in place: a reader that holds the old file
// (here a second name for it) still sees the old text whole.
BOOST_FIXTURE_TEST_CASE(the_cache_is_replaced_as_a_whole, MidiFixture) {
    const std::filesystem::path cache = programsFolder() / "Midi.Bank.Cache.txt";
    core().writeMidiBankCache();
    const std::string before = readText(cache);
    BOOST_REQUIRE(!before.empty());
    const std::filesystem::path held = programsFolder() / "held.txt";
    // The second name keeps the old file alive. If the cache were rewritten in place, held.txt
    // would show the new text.
    std::filesystem::create_hard_link(cache, held);

    std::filesystem::create_directories(programsFolder() / "Pads");
    core().createMidiPrograms();
    core().writeMidiBankCache();
    BOOST_TEST(readText(cache).find("Bank 0: Pads (0)\n") != std::string::npos);
    BOOST_TEST(readText(held) == before);
    // A link count of 1 shows the cache path now names a new file, not the one held.txt shares.
    BOOST_TEST(std::filesystem::hard_link_count(cache) == 1u);
    std::filesystem::remove(held);
}

BOOST_FIXTURE_TEST_CASE(the_assignment_path_names_maker_and_product, MidiFixture) {
    char path[128];
    // The path is the support folder followed by the identifier's assignment file name.
    core().getMidiAssignPath(path, sizeof path);
    BOOST_TEST(std::string(path) == "/support/com.navo.Marlo.midiassign.txt");
}

BOOST_AUTO_TEST_SUITE_END()
