/*
 * Exercises the preset side of the view interface through a fresh PresetEditor per case: module
 * list naming, folder paths, saving in the native, host, rack-patch, tuning and NKS forms,
 * refusing malformed files, loading each form, tunings, stepping, revealing files and
 * present-preset changes. openPresets returns the root folder on disk. Files and folders a test
 * writes there are seen by the bridge only after rescanModulePresets or refreshPresetFolder. The
 * helpers above the cases build VST 3 preset files byte by byte and fill a small tmpfs so that
 * saves can fail part of the way through.
 */
#include "tests/bridge/PresetBridgeKit.h"

#include "PX_Files/PX_Folders.h"
#include "PX_Files/PX_FxpProgram.h"
#include "Presets/NKS_ChunkProperties.h"
#include "Presets/NKS_File.h"

#include <boost/test/unit_test.hpp>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace PresetBridgeKit;

namespace {

// A small tmpfs mounted on the folder and filled to the last byte; active() is false where the
// test may not mount one.
class FullDisk {
public:
    // The folder is created first because mount needs an existing directory. Mounting needs
    // privileges, so a failed mount leaves `mounted` false and the folder stays an ordinary
    // directory.
    explicit FullDisk(const std::string& path) : path(path) {
        fs::create_directories(path);
        // At 64 KiB the mount is small enough that fill() can exhaust it quickly.
        mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~FullDisk() {
        // Only a folder this object mounted is unmounted. MNT_DETACH lets the unmount go through
        // even while something inside is still in use.
        if (mounted) ::umount2(path.c_str(), MNT_DETACH);
    }
    bool active() const { return mounted; }
    // Fills what is left with one file.
    void fill() const {
        // The file is opened without O_TRUNC, so writes go to the end of whatever room is left.
        const int fd = ::open((path + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
        const std::string block(512, 'f');
        // Each write returns the count it took, so the loop stops only when a write returns 0 or
        // -1, that is when the mount is full.
        while (::write(fd, block.data(), block.size()) > 0) {}
        // Single-byte writes then take any room that a refused 512-byte write could not use, so
        // not one byte is left free.
        while (::write(fd, block.data(), 1) > 0) {}
        ::close(fd);
    }

private:
    std::string path;
    bool mounted = false;
};

// Writes the low `size` bytes of `word` at `offset`, least significant first. It uses operator[],
// so the string must already reach offset + size. For example, word 0x0102 with size 4 at offset 0
// gives bytes 02 01 00 00.
void putLittleEndian(std::string& bytes, std::size_t offset, uint64_t word, int size) {
    for (int i = 0; i < size; ++i)
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>(word >> (8 * i));
}

// A VST 3 preset file of one component-state chunk.
std::string vstPreset(const std::string& component) {
    // The header is 48 bytes: "VST3" at 0, four zero bytes, a 32-character ID at 8 and an 8-byte
    // offset word at 40. The component state starts at byte 48.
    std::string file(48, '\0');
    std::memcpy(file.data(), "VST3", 4);
    std::memcpy(file.data() + 8, "2316F2C3D8544587F1ABC7626E764D52", 32);
    file += component;
    // After the append, file.size() is 48 plus the component length, which is where the chunk list
    // begins. An 11-byte component puts the list at 59.
    putLittleEndian(file, 40, file.size(), 8);
    // The chunk list is 28 bytes: "List", a 4-byte entry count, then one entry of "Comp", an
    // 8-byte offset and an 8-byte size. The offset is 48, so the entry points back at the
    // component state.
    std::string list = "List" + std::string(4, '\0') + "Comp" + std::string(16, '\0');
    putLittleEndian(list, 4, 1, 4);
    putLittleEndian(list, 12, 48, 8);
    putLittleEndian(list, 20, component.size(), 8);
    return file + list;
}

// Builds a 4-byte little-endian length prefix. For "#pgm=x\n" (7 bytes) it gives 07 00 00 00.
std::string lengthWord(const std::string& text) {
    std::string word(4, '\0');
    putLittleEndian(word, 0, text.size(), 4);
    return word;
}

// The product's NKS folder, made (the bridge never makes it).
std::string nksFolder() {
    // BOOST_REQUIRE_EQUAL inside this helper ends the calling test case if the product folder
    // cannot be found, meaning a nonzero return.
    PX_Directory product;
    BOOST_REQUIRE_EQUAL(getProductFolder(product, PX_String("navo"), PX_String("Marlo")), 0);
    const std::string nks = product.systemPath() + "NKS/Marlo";
    // The NKS folder is created here so that the NKS tests can list it whether or not a save wrote
    // into it.
    fs::create_directories(nks);
    return nks;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_Interface_Presets_tests)

BOOST_AUTO_TEST_CASE(module_paths_cut_to_list_names) {
    // The table shows how cutModulePath behaves. Trailing digits and anything after a slash are
    // dropped, and a leading word before a space is dropped ("Amp Envelope" gives "Envelope").
    // Names with no such form stay whole, and the last case is cut to 31 characters with the
    // trailing blank then removed.
    PresetEditor editor;
    const struct {
        const char* path;
        const char* list;
    } cases[] = {
        {"Osc1", "Osc"},
        {"Osc2/Lead", "Osc"},
        {"Amp Envelope", "Envelope"},
        {"Mod Envelope 2", "Envelope"},
        {"LFO", "LFO"},
        {"A12", "A12"},
        {"Tape", "Tape"},
        {"Presets", "Presets"},
        {"Tape 7.5 ips", "Tape 7.5 ips"},
        {"An extraordinarily long module name", "An extraordinarily long module"}, // 31, less the blank
    };
    for (const auto& c : cases) BOOST_CHECK_EQUAL(editor.bridge->cutModulePath(c.path), c.list);

    // Both modules cut to "Osc", so opening their lists yields one shared list. The single entry
    // with no next one checks that.
    editor.bridge->openModulePresetList("Osc1", 2);
    editor.bridge->openModulePresetList("Osc2", 2);
    ModulePresetList* list = editor.bridge->getPresetLists();
    BOOST_REQUIRE(list);
    BOOST_CHECK_EQUAL(list->getPresetFolderName(), "Osc");
    BOOST_CHECK(!list->getNext());
    // Looking up by a full module path also cuts the path first, so "Osc2/Lead" finds the same
    // list object.
    BOOST_CHECK(editor.bridge->getModulePresetList("Osc2/Lead") == list);
    // A module's presets lie in its own folder below the product's module presets.
    BOOST_CHECK(fs::path(PresetEditor::folderOf(list->getPresetFolders())).filename() == "Osc");
}

BOOST_AUTO_TEST_CASE(folders_paths_and_the_file_name_in_the_state) {
    PresetEditor editor;
    std::string root = editor.openPresets();
    // The new folders exist on disk only. The rescan below is what puts them into the tree under
    // "Local".
    fs::create_directories(root + "/Bass/Sub");
    editor.bridge->rescanModulePresets("Presets");
    PresetFolder* sub = editor.bridge->getPresetRootFolder("Presets")->findByPath("Local/Bass/Sub");
    BOOST_REQUIRE(sub);
    char path[PX_View_Interface::kFolderPathSize];
    editor.bridge->buildFolderPath(sub, path, sizeof path);
    BOOST_CHECK_EQUAL(path, "Local/Bass/Sub");
    // With an 8-byte buffer, buildFolderPath keeps 7 characters plus the terminator.
    // "Local/Bass/Sub" is therefore cut to "Local/B".
    char cut[8];
    editor.bridge->buildFolderPath(sub, cut, sizeof cut);
    BOOST_CHECK_EQUAL(cut, "Local/B");

    // The listener's record is cleared so that only the notifications from setCurrentPresetFolder
    // are compared.
    editor.listener->heard.clear();
    editor.bridge->setCurrentPresetFolder(sub, "Presets");
    BOOST_CHECK(editor.listener->heard == std::vector<std::string>{"62:Presets"});
    editor.bridge->setCurrentPreset("Deep", "pxt", "Presets");
    // updatePresetName copies the current folder and file into the core's "PFold" and "PFile" text
    // parameters. getPresetnameFromState reads them back, with the suffix only when its last
    // argument is true.
    editor.bridge->updatePresetName();
    BOOST_CHECK_EQUAL(editor.bridge->text("PFold"), "Local/Bass/Sub");
    BOOST_CHECK_EQUAL(editor.bridge->text("PFile"), "Deep.pxt");
    char stored[64];
    BOOST_CHECK_EQUAL(editor.bridge->getPresetnameFromState(stored, sizeof stored, false),
                      std::string("Deep"));
    BOOST_CHECK_EQUAL(editor.bridge->getPresetnameFromState(stored, sizeof stored, true),
                      std::string("Deep.pxt"));

    // A folder made in the current one appears in the tree; the current folder stays.
    editor.bridge->createPresetFolder("Wide", "Presets");
    // createPresetFolder makes the new folder below the current one. The checks after it confirm
    // that the current folder does not move into it.
    BOOST_CHECK(fs::is_directory(root + "/Bass/Sub/Wide"));
    BOOST_REQUIRE(editor.bridge->getCurrentPresetFolder("Presets"));
    editor.bridge->buildFolderPath(editor.bridge->getCurrentPresetFolder("Presets"), path, sizeof path);
    BOOST_CHECK_EQUAL(path, "Local/Bass/Sub");
    BOOST_CHECK(editor.bridge->getPresetRootFolder("Presets")->findByPath("Local/Bass/Sub/Wide"));
}

// The name's replaced characters are counted; control characters never reach the state text.
BOOST_AUTO_TEST_CASE(saving_a_native_preset_writes_the_state_under_a_clean_name) {
    PresetEditor editor;
    const std::string root = editor.openPresets();
    const struct {
        const char* name;
        const char* file;
        const char* message;
    } cases[] = {
        {"a/b", "a_b", "Changed 1 characters to '_': a_b"},
        {"x\ny|z", "x_y_z", "Changed 2 characters to '_': x_y_z"},
        {"Warm Tape", "Warm Tape", nullptr},
    };
    // Each round clears the writes and the listener record and takes a fresh log, so every case is
    // checked against its own save only.
    for (const auto& c : cases) {
        PX_Test::LogCapture log;
        editor.bridge->writes.clear();
        editor.listener->heard.clear();
        // With the third argument false and no file of that name yet, the save goes ahead without
        // a question.
        editor.bridge->savePreset(c.name, "Presets", false, false);
        // A null message, as for the clean name, skips the log check.
        BOOST_CHECK(!c.message || log.contains(c.message));
        const std::string saved = readBytes(root + "/" + c.file + ".pxt");
        BOOST_CHECK(!saved.empty());
        BOOST_CHECK(saved.find('\n') != std::string::npos);
        BOOST_CHECK_EQUAL(editor.bridge->getCurrentPresetName("Presets"), c.file);
        BOOST_CHECK_EQUAL(editor.bridge->getCurrentPresetSuffix("Presets"), "pxt");
        BOOST_CHECK_EQUAL(editor.bridge->text("PFile"), std::string(c.file) + ".pxt");
        // "0Instnc" is written 1 and then 0 around every save, including the ones that fail in the
        // cases further down.
        BOOST_CHECK(editor.bridge->writesTo("0Instnc") == (std::vector<float>{1.0f, 0.0f}));
        BOOST_CHECK(editor.listener->heard == (std::vector<std::string>{"62:Presets", "61:Presets"}));
    }
    // The listing is given in byte order, so the uppercase 'W' comes before 'a' and 'x'.
    BOOST_CHECK(filesIn(root) == (std::vector<std::string>{"Warm Tape.pxt", "a_b.pxt", "x_y_z.pxt"}));
}

// The answer of "Preset exists": cancel keeps the file, 1 keeps a ".bak<n>" copy, 2 overwrites.
BOOST_AUTO_TEST_CASE(saving_over_an_existing_preset_follows_the_answer) {
    PresetEditor editor;
    const std::string root = editor.openPresets();
    const std::string file = root + "/Keep.pxt";
    // Each row gives the dialog answer, the overwrite flag passed to savePreset, whether the
    // file's bytes change, the expected folder listing and how many questions are asked. The rows
    // run in order against the same folder, so the backups build up from one row to the next.
    const struct {
        int32_t answer;
        bool overwrite;
        bool replaced;
        std::vector<std::string> files;
        int32_t questions;
    } cases[] = {
        {-1, false, false, {"Keep.pxt"}, 1}, // the stand-in has no dialog: cancel
        {0, false, false, {"Keep.pxt"}, 1},
        {1, false, true, {"Keep.pxt", "Keep.pxt.bak0"}, 1},
        {1, false, true, {"Keep.pxt", "Keep.pxt.bak0", "Keep.pxt.bak1"}, 1},
        {2, false, true, {"Keep.pxt", "Keep.pxt.bak0", "Keep.pxt.bak1"}, 1},
        {0, true, true, {"Keep.pxt", "Keep.pxt.bak0", "Keep.pxt.bak1"}, 0},
    };
    std::string before = "old preset\n";
    writeBytes(file, before);
    for (const auto& c : cases) {
        // The folder is refreshed so that the list sees the file and any backups written in the
        // previous round.
        editor.bridge->refreshPresetFolder("Presets");
        editor.viewMan->answer = c.answer;
        editor.viewMan->questions = 0;
        // With overwrite true (the last row) no question is asked and the file is replaced without
        // a new backup. Otherwise answer 1 keeps a backup, answer 2 replaces, and the other
        // answers cancel.
        editor.bridge->savePreset("Keep", "Presets", c.overwrite, false);
        BOOST_CHECK_EQUAL(editor.viewMan->questions, c.questions);
        const std::string after = readBytes(file);
        BOOST_CHECK_EQUAL(after != before, c.replaced);
        BOOST_CHECK(filesIn(root) == c.files);
        // The newest backup's index is the listing size less 2. In row three the listing
        // {Keep.pxt, Keep.pxt.bak0} gives bak0, and in row four three files give bak1. That backup
        // must hold the bytes from before the save.
        if (c.answer == 1)
            BOOST_CHECK_EQUAL(readBytes(file + ".bak" + std::to_string(c.files.size() - 2)), before);
        // Each round rewrites the file with content unique to that round, for example "old preset
        // 2\n" after row three. The next round's replaced check then compares against bytes the
        // previous save did not produce.
        writeBytes(file, before = "old preset " + std::to_string(c.files.size()) + "\n");
    }
}

// A save that fails half-way (no room for the new file, a folder nothing can be written into)
// keeps the old preset whole and leaves no partial file behind.
BOOST_AUTO_TEST_CASE(a_save_failing_half_way_keeps_the_old_file) {
    PresetEditor editor;
    const std::string root = editor.openPresets();
    const std::string old = "old preset, kept\n";

    FullDisk full(root + "/Full");
    if (full.active()) {
        // The old preset is written before the mount is filled, so it exists whole and only the
        // new write can run out of room.
        writeBytes(root + "/Full/Big.pxt", old);
        full.fill();
        editor.bridge->rescanModulePresets("Presets");
        editor.bridge->setCurrentPresetFolder(
            editor.bridge->getPresetRootFolder("Presets")->findByPath("Local/Full"), "Presets");
        editor.bridge->writes.clear();
        PX_Test::LogCapture log;
        // Overwrite is true so that no question interrupts the save. The failure must come from
        // the write itself.
        editor.bridge->savePreset("Big", "Presets", true, false);
        BOOST_CHECK(log.contains("PX_View_Interface::savePreset: error 112 writing"));
        BOOST_CHECK_EQUAL(readBytes(root + "/Full/Big.pxt"), old);
        // Only the old preset and the filler remain, so the failed save left no temporary or
        // partial file.
        BOOST_CHECK(filesIn(root + "/Full") == (std::vector<std::string>{"Big.pxt", "filler"}));
        BOOST_CHECK(editor.bridge->writesTo("0Instnc") == (std::vector<float>{1.0f, 0.0f}));
    } else {
        BOOST_TEST_MESSAGE("no tmpfs can be mounted here: the full-disk case is skipped");
    }

    fs::create_directories(root + "/Locked");
    writeBytes(root + "/Locked/Song.pxt", old);
    editor.bridge->rescanModulePresets("Presets");
    editor.bridge->setCurrentPresetFolder(
        editor.bridge->getPresetRootFolder("Presets")->findByPath("Local/Locked"), "Presets");
    // The folder is made read-only only after the preset is written and rescanned. From then on
    // nothing, including the save's own files, can be created there.
    PresetKit::ReadOnlyFolder locked(root + "/Locked");
    BOOST_REQUIRE(locked.active());
    editor.bridge->writes.clear();
    PX_Test::LogCapture log;
    editor.bridge->savePreset("Song", "Presets", true, false);
    BOOST_CHECK(log.contains("PX_View_Interface::savePreset: error 5 writing"));
    BOOST_CHECK_EQUAL(readBytes(root + "/Locked/Song.pxt"), old);
    BOOST_CHECK(filesIn(root + "/Locked") == std::vector<std::string>{"Song.pxt"});
    // Even a failed save lowers "0Instnc" again, so it never stays at 1.
    BOOST_CHECK(editor.bridge->writesTo("0Instnc") == (std::vector<float>{1.0f, 0.0f}));
}

// Forms without data (tuning lists, a rack patch whose export fails) never create or empty a file.
BOOST_AUTO_TEST_CASE(forms_without_data_leave_the_file_alone) {
    PresetEditor editor;
    const ParameterInfo* meta = editor.bridge->findParameter("PCore", "MetaD");
    BOOST_REQUIRE(meta);
    // Opening a tuning list for MetaD gives the name of a list whose folder holds ".tun" files.
    const std::string tuningList = editor.bridge->openTuningPresetList(meta);
    const std::string tunings =
        PresetEditor::folderOf(editor.bridge->getPresetRootFolder(tuningList.c_str()));
    writeBytes(tunings + "/Scale.tun", "[Tuning]\nnote 60 = 6050\n");
    editor.bridge->refreshPresetFolder(tuningList.c_str());
    editor.bridge->writes.clear();
    // One save targets an existing tuning and one a new name. Neither may touch the folder, yet
    // each raises and lowers "0Instnc", which gives the four writes checked below.
    editor.bridge->savePreset("Scale", tuningList.c_str(), true, false);
    editor.bridge->savePreset("Fresh", tuningList.c_str(), true, false);
    BOOST_CHECK_EQUAL(readBytes(tunings + "/Scale.tun"), "[Tuning]\nnote 60 = 6050\n");
    BOOST_CHECK(filesIn(tunings) == std::vector<std::string>{"Scale.tun"});
    BOOST_CHECK(editor.bridge->writesTo("0Instnc") == (std::vector<float>{1.0f, 0.0f, 1.0f, 0.0f}));

    const std::string root = editor.openPresets();
    writeBytes(root + "/Rack.repatch", "old patch");
    // Rack-patch export fails because "Osc1:Wave" cannot be found. The old file must survive, and
    // no file may be made for the new name.
    editor.bridge->setSaveFormat(PX_View_Interface::kSaveFormatRackPatch);
    PX_Test::LogCapture log;
    editor.bridge->savePreset("Rack", "Presets", true, false);
    editor.bridge->savePreset("New Rack", "Presets", true, false);
    BOOST_CHECK(log.contains("can't find Osc1:Wave"));
    BOOST_CHECK_EQUAL(readBytes(root + "/Rack.repatch"), "old patch");
    BOOST_CHECK(filesIn(root) == std::vector<std::string>{"Rack.repatch"});
}

BOOST_AUTO_TEST_CASE(a_rack_patch_document_holds_each_row_relative_to_its_range) {
    PresetEditor editor;
    const ParameterInfo* named = editor.bridge->findParameter("PCore", "PName");
    BOOST_REQUIRE(named);
    const float one = 1.0f;
    // Setting PName to 1 gives the exported row a known value of 1.
    editor.bridge->view_setParameter(named->ParamID, &one);
    // The all-empty row closes the list, since only the array is passed and not its length.
    const PX_View_Interface::RackPatchRow rows[] = {{"PCore", "PName", "patch_named"}, {"", "", ""}};
    const std::string document = editor.bridge->exportRackPatch(rows);
    BOOST_CHECK_EQUAL(document, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                "<JukeboxPatch version=\"1.0\">\n"
                                "  <DeviceNameInEnglish>Marlo</DeviceNameInEnglish>\n"
                                "  <Properties deviceProductID=\"com.navo.marlo\" deviceVersion=\"0.0\">\n"
                                "    <Object name=\"custom_properties\">\n"
                                "      <Value property=\"patch_named\" type=\"number\">1</Value>\n"
                                "    </Object>\n"
                                "  </Properties>\n"
                                "</JukeboxPatch>\n");
}

// This product's bridges add no controller pages, so the NKS write fails ("no pages!"): the
// failure is logged, nothing is left in the NKS folder and "0Instnc" goes back to 0.
BOOST_AUTO_TEST_CASE(an_nks_save_fails_as_designed_and_leaves_nothing) {
    PresetEditor editor;
    editor.openPresets();
    const std::string nks = nksFolder();
    // The overwrite flag is false here, so the first failure comes from the missing pages and not
    // from an existing file.
    editor.bridge->setSaveFormat(PX_View_Interface::kSaveFormatNKS);
    {
        PX_Test::LogCapture log;
        editor.bridge->savePreset("Pad", "Presets", false, false);
        BOOST_CHECK(log.contains("saving nks preset"));
        BOOST_CHECK(log.contains("Error while trying to write nks file! "));
        BOOST_CHECK(log.contains("no pages!"));
        BOOST_CHECK(filesIn(nks).empty());
        BOOST_CHECK(editor.bridge->writesTo("0Instnc") == (std::vector<float>{1.0f, 0.0f}));
    }
    // An NKS file of that name is never written over.
    writeBytes(nks + "/Pad.nksf", "older");
    editor.bridge->writes.clear();
    PX_Test::LogCapture log;
    editor.bridge->savePreset("Pad", "Presets", true, false);
    BOOST_CHECK(log.contains("Eeek, PX_FileErr occurred on PX_Directory->createFile"));
    BOOST_CHECK_EQUAL(readBytes(nks + "/Pad.nksf"), "older");
    BOOST_CHECK(editor.bridge->writesTo("0Instnc") == (std::vector<float>{1.0f, 0.0f}));
}

// With a controller page the NKS file is written: the sound information names the preset, the
// vendor, the device type and the product as its bank, and the state carries the "#pgm=" line.
BOOST_AUTO_TEST_CASE(an_nks_save_with_controller_pages_writes_the_preset) {
    PresetEditor editor;
    editor.openPresets();
    const std::string nks = nksFolder();
    // With this flag the bridge adds a controller page, which lets the NKS write get past the page
    // check that failed in the previous case.
    editor.bridge->addControllerPage = true;
    editor.bridge->setSaveFormat(PX_View_Interface::kSaveFormatNKS);
    editor.bridge->savePreset("Pad", "Presets", false, false);
    BOOST_REQUIRE(filesIn(nks) == std::vector<std::string>{"Pad.nksf"});

    // The written file is read back through the NKS reader, so the checks see what another reader
    // of the file would see.
    RIFF::File riff(nks + "/Pad.nksf");
    NKS_Data data;
    NKS_File(&riff, &data).read();
    BOOST_CHECK_EQUAL(data.soundInfo.getStringProperty(&SoundInfoChunkProperty::NAME), "Pad");
    BOOST_CHECK_EQUAL(data.soundInfo.getStringProperty(&SoundInfoChunkProperty::VENDOR), "navo");
    BOOST_CHECK_EQUAL(data.soundInfo.getStringProperty(&SoundInfoChunkProperty::DEVICETYPE), "INST");
    BOOST_CHECK(data.soundInfo.bankChain == std::vector<std::string>{"Marlo"});
    const std::string state(data.pluginState.begin(), data.pluginState.end());
    // "#pgm=" is 5 bytes, "Pad" 3 and the newline 1, which makes the 9 bytes compared. The size
    // check confirms that the state goes on past that line.
    BOOST_CHECK_EQUAL(state.substr(0, 9), "#pgm=Pad\n");
    BOOST_CHECK_GT(state.size(), 100u);
    BOOST_CHECK_EQUAL(editor.bridge->getCurrentPresetName("Presets"), "Pad");
    BOOST_CHECK_EQUAL(editor.bridge->getCurrentPresetSuffix("Presets"), "nksf");
}

// Every form of malformed preset file is refused with a log line and changes nothing: not the
// state, not the current preset, no "preset loaded" message.
BOOST_AUTO_TEST_CASE(malformed_preset_files_are_refused) {
    PresetEditor editor;
    const std::string root = editor.openPresets();
    const std::string state = "#pgm=x\n";
    // FXP bytes of a minimal native state. The variants below change single bytes of a copy.
    const std::vector<uint8_t> program = PX_FxpProgram::write(state.data(), state.size(), 1, 0, "x");
    const std::string fxp(program.begin(), program.end());
    // This wrapper is 104 bytes, shorter than the 176-byte wrapper ("VstW" plus 172 bytes) that
    // loads in the next case.
    std::string fxpBadMagic = fxp, fxpTooLong = fxp, wrapperShort = "VstW" + std::string(100, 'w');
    // Only the byte at offset 8 differs from a valid file.
    fxpBadMagic[8] = 'X';
    // The last byte of the 60-byte header is raised by one, the only change from a valid file.
    fxpTooLong[59] = static_cast<char>(fxpTooLong[59] + 1);
    std::string vstNoList = vstPreset(lengthWord(state) + state);
    // size()-28 is the first byte of the 28-byte chunk list, so "List" becomes "Xist".
    vstNoList[vstNoList.size() - 28] = 'X';
    std::string vstOutside = vstPreset(lengthWord(state) + state);
    // The last 8 bytes are the entry's size word. Setting it to 1 << 20 (1,048,576) claims far
    // more bytes than the file holds.
    putLittleEndian(vstOutside, vstOutside.size() - 8, 1 << 20, 8);
    const struct {
        const char* name;
        const char* extension;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"Empty", "pxt", "", "holds 0 bytes"},
        {"Header", "fxp", fxp.substr(0, 60), "Header.fxp refused"},
        {"Short", "fxp", fxp.substr(0, 20), "Short.fxp refused"},
        {"Magic", "fxp", fxpBadMagic, "Magic.fxp refused"},
        {"Beyond", "fxp", fxpTooLong, "Beyond.fxp refused"},
        {"Garbage", "nksf", "RIFF\x10\x00\x00\x00NIKSjunk", "exception while trying to load nksf"},
        {"Tiny", "vstpreset", "VST3", "loading failed obviously."},
        {"NoList", "vstpreset", vstNoList, "loading failed obviously."},
        {"Outside", "vstpreset", vstOutside, "loading failed obviously."},
        {"Wrapped", "vstpreset", vstPreset(wrapperShort), "loading failed obviously."},
        {"Word", "vstpreset", vstPreset(lengthWord("")), "loading failed obviously."},
        {"Audio", "aupreset", "<plist/>", "Audio.aupreset is not loaded"},
    };
    // All the malformed files are written before the item lookups, which go through editor.item.
    for (const auto& c : cases) writeBytes(root + "/" + c.name + "." + c.extension, c.bytes);
    const std::string huge = root + "/Huge.pxt";
    writeBytes(huge, "x");
    // The file is made one byte over the size limit by extending it, without writing its content.
    // Its refusal is logged as an open error.
    fs::resize_file(huge, PX_View_Interface::kMaxPresetFileSize + 1);
    // "Before" as the current preset and a snapshot of the state let every refusal be checked for
    // leaving both alone.
    editor.bridge->setCurrentPreset("Before", "pxt", "Presets");
    const std::string before = editor.state();

    // For each file, the state, the recorded loads, the current name and the notifications must
    // all be unchanged. On failure the whole log is printed.
    auto refused = [&](const char* name, const char* extension, const char* message) {
        PresetListItem* item = editor.item(name, extension);
        BOOST_REQUIRE_MESSAGE(item, name);
        editor.listener->heard.clear();
        PX_Test::LogCapture log;
        editor.bridge->loadPreset(item, "Presets", false);
        BOOST_CHECK_MESSAGE(log.contains(message), name << ": " << log.text());
        BOOST_CHECK_MESSAGE(editor.state() == before, name);
        BOOST_CHECK(editor.bridge->loaded.empty());
        BOOST_CHECK_EQUAL(editor.bridge->getCurrentPresetName("Presets"), "Before");
        BOOST_CHECK(editor.listener->heard.empty());
    };
    for (const auto& c : cases) refused(c.name, c.extension, c.message);
    refused("Huge", "pxt", "Eeek, PX_FileErr occurred on PX_File->open()");
}

// Each form hands the core exactly its state: the FXP chunk, the VST 3 component state after its
// 176-byte wrapper or its length word, the NKS plug-in state, the native text.
BOOST_AUTO_TEST_CASE(preset_files_of_every_form_load_their_state) {
    PresetEditor editor;
    const std::string root = editor.openPresets();
    const std::string state = editor.state();
    BOOST_REQUIRE(!state.empty());

    // Saving in the host-data form writes an FXP. Its state is everything after the 60-byte
    // header, and that is what loading it must hand back.
    editor.bridge->setSaveFormat(PX_View_Interface::kSaveFormatHostData);
    editor.bridge->savePreset("Program", "Presets", true, false);
    const std::string fxp = readBytes(root + "/Program.fxp");
    BOOST_REQUIRE_GT(fxp.size(), 60u);
    BOOST_CHECK_EQUAL(fxp.substr(0, 4), "CcnK");
    const std::string programState = fxp.substr(60);

    // "VstW" plus 172 bytes makes the 176-byte wrapper that loading skips. The next file instead
    // prefixes the state with its length word.
    writeBytes(root + "/Wrapped.vstpreset", vstPreset("VstW" + std::string(172, 'w') + state));
    writeBytes(root + "/Plain.vstpreset", vstPreset(lengthWord(state) + state));
    writeBytes(root + "/Native.pxt", state);
    {
        NKS_Data data;
        data.setString(&SoundInfoChunkProperty::NAME, "Native");
        data.setString(&SoundInfoChunkProperty::VENDOR, "navo");
        data.setString(&SoundInfoChunkProperty::DEVICETYPE, "INST");
        data.addBankChain("Marlo");
        data.setPluginState(state.data(), static_cast<int32_t>(state.size()));
        // A controller page is added because, as the earlier case shows, the NKS write fails
        // without one.
        data.controllerAssignments.addPage();
        // The form type is packed least significant byte first, so its bytes read 'N', 'I', 'K',
        // 'S' in file order.
        RIFF::File riff(uint32_t('N') | uint32_t('I') << 8 | uint32_t('K') << 16 | uint32_t('S') << 24);
        NKS_File::addMissingChunks(&riff);
        NKS_File(&riff, &data).write(root + "/Native.nksf");
    }
    const struct {
        const char* name;
        const char* extension;
        std::string expected;
    } cases[] = {
        {"Program", "fxp", programState}, {"Wrapped", "vstpreset", state}, {"Plain", "vstpreset", state},
        {"Native", "pxt", state},         {"Native", "nksf", state},
    };
    // The records are cleared on every round, so each load must hand over exactly one state and
    // notify once.
    for (const auto& c : cases) {
        PresetListItem* item = editor.item(c.name, c.extension);
        editor.bridge->loaded.clear();
        editor.bridge->nativeNames.clear();
        editor.listener->heard.clear();
        editor.bridge->loadPreset(item, "Presets", false);
        BOOST_REQUIRE_EQUAL(editor.bridge->loaded.size(), 1u);
        BOOST_CHECK_MESSAGE(editor.bridge->loaded[0] == c.expected, c.name << "." << c.extension);
        BOOST_CHECK_EQUAL(editor.bridge->getCurrentPresetName("Presets"), c.name);
        BOOST_CHECK_EQUAL(editor.bridge->getCurrentPresetSuffix("Presets"), c.extension);
        BOOST_CHECK(editor.bridge->nativeNames == std::vector<std::string>{c.name});
        BOOST_CHECK(editor.listener->heard == std::vector<std::string>{"61:Presets"});
    }
    // Quiet: loaded, but the current preset stays and nobody is told.
    PresetListItem* plain = editor.item("Plain", "vstpreset");
    editor.listener->heard.clear();
    // The last argument set to true makes the load quiet. The current name stays "Native" from the
    // loop's last load and no notification is sent.
    editor.bridge->loadPreset(plain, "Presets", true);
    BOOST_CHECK_EQUAL(editor.bridge->getCurrentPresetName("Presets"), "Native");
    BOOST_CHECK(editor.listener->heard.empty());
}

// A tuning list feeds the parameter it was opened for, and only one with room for 128 floats.
BOOST_AUTO_TEST_CASE(a_tuning_goes_to_the_parameter_its_list_was_opened_for) {
    PresetEditor editor;
    const ParameterInfo* meta = editor.bridge->findParameter("PCore", "MetaD"); // 512 bytes
    // 128 pitches of 4-byte floats need 512 bytes, which is the least room a parameter must have
    // to take a tuning.
    BOOST_REQUIRE(meta && meta->maxValue >= 512.0f);
    const std::string list = editor.bridge->openTuningPresetList(meta);
    BOOST_CHECK_EQUAL(list, "Core Tuning");
    BOOST_CHECK_EQUAL(editor.bridge->getModulePresetList(list.c_str())->getFedParameter(), meta->ParamID + 1);
    const std::string folder = PresetEditor::folderOf(editor.bridge->getPresetRootFolder(list.c_str()));
    writeBytes(folder + "/Stretch.tun", "[Tuning]\nnote 60 = 6050\n");
    // The text of the parameter after MetaD is saved before the load, to show later that the
    // tuning's 512 bytes do not spill into it.
    const std::string next = editor.bridge->text("MetaH");

    PX_Test::LogCapture log;
    editor.bridge->loadPreset(editor.item("Stretch", "tun", list.c_str()), list.c_str(), false);
    BOOST_CHECK(log.contains("tuning successfully set!"));
    const float* pitches = static_cast<const float*>(editor.core->getComplexParameterData(meta->ParamID));
    BOOST_REQUIRE(pitches);
    // "note 60 = 6050" is read in hundredths of a note and gives 60.5. A note the file does not
    // name, such as 61, keeps the pitch equal to its number.
    BOOST_CHECK_CLOSE(pitches[60], 60.5f, 1e-4);
    BOOST_CHECK_EQUAL(pitches[61], 61.0f);
    BOOST_CHECK_EQUAL(editor.bridge->text("MetaH"), next); // the parameter after it is untouched

    // PFile has 64 bytes, too few for 128 floats.
    const ParameterInfo* folderText = editor.bridge->findParameter("PCore", "PFile"); // 64 bytes
    // Reopening the list for another parameter returns the same list name, and the list then feeds
    // that parameter.
    const std::string small = editor.bridge->openTuningPresetList(folderText);
    BOOST_CHECK_EQUAL(small, list); // the same module's list now feeds PFile
    const std::string fileBefore = editor.bridge->text("PFile");
    PX_Test::LogCapture refused;
    editor.bridge->loadPreset(editor.item("Stretch", "tun", small.c_str()), small.c_str(), false);
    // The load is refused with a log line and PFile keeps its text.
    BOOST_CHECK(refused.contains("takes no tuning"));
    BOOST_CHECK_EQUAL(editor.bridge->text("PFile"), fileBefore);
}

BOOST_AUTO_TEST_CASE(stepping_walks_the_folders_and_passes_junk_over) {
    PresetEditor editor;
    const std::string root = editor.openPresets();
    const std::string state = editor.state();
    for (const char* name : {"A.pxt", "B.pxt", "Sub/C.pxt"}) writeBytes(root + "/" + name, state);
    editor.bridge->rescanModulePresets("Presets");
    ModulePresetList* list = editor.bridge->getModulePresetList("Presets");
    // B is tagged as junk, and the refresh that follows lets the stepping below see the tag.
    list->tagPreset(editor.item("B", "pxt"), "Junk", true);
    editor.bridge->refreshPresetFolder("Presets");

    auto current = [&] { return std::string(editor.bridge->getCurrentPresetName("Presets")); };
    editor.bridge->setCurrentPreset("", "", "Presets");
    // The check shows that stepping back with no current preset lands on the folder's first
    // preset.
    editor.bridge->goPreviousPreset("Presets"); // no current preset: the first of the folder
    BOOST_CHECK_EQUAL(current(), "A");
    editor.bridge->goNextPreset("Presets"); // B is junk
    BOOST_CHECK_EQUAL(current(), "C");
    editor.bridge->goNextPreset("Presets"); // the last of the last folder: back to the root
    BOOST_CHECK_EQUAL(current(), "A");
    editor.bridge->goPreviousPreset("Presets"); // before the first: the last folder's last
    BOOST_CHECK_EQUAL(current(), "C");
    // Once the listener includes junk, stepping back from C reaches B.
    editor.listener->includeJunk = true;
    editor.bridge->goPreviousPreset("Presets");
    BOOST_CHECK_EQUAL(current(), "B");
    // Five steps were taken, and each one loaded a preset and pushed one undo step named "preset".
    BOOST_CHECK_EQUAL(editor.viewMan->undoSteps.size(), 5u);
    BOOST_CHECK_EQUAL(editor.viewMan->undoSteps.back(), "preset");
    BOOST_CHECK_EQUAL(editor.bridge->loaded.size(), 5u);
}

BOOST_AUTO_TEST_CASE(revealing_a_file_opens_its_folder_without_a_shell) {
    PresetEditor editor;
    const std::string root = editor.openPresets();
    // The quote and "$(...)" in the name would mean something to a shell. The recorded argument
    // vector shows the path is passed as a single argument.
    writeBytes(root + "/it's $(here).pxt", "x");
    PresetListItem* item = editor.item("it's $(here)", "pxt");
    BOOST_REQUIRE(item);
    editor.bridge->revealFile(item->getFile());
    BOOST_REQUIRE_EQUAL(editor.bridge->started.size(), 1u);
    // Revealing a file opens its folder without a trailing slash. Revealing a directory passes
    // that directory's path, which ends in "/".
    BOOST_CHECK(editor.bridge->started[0] == (std::vector<std::string>{"xdg-open", root}));
    editor.bridge->revealFile(editor.bridge->getPresetRootFolder("Presets")->getDirectory());
    BOOST_CHECK(editor.bridge->started[1] == (std::vector<std::string>{"xdg-open", root + "/"}));

    PX_Test::LogCapture log;
    // A null file is logged with the code 666 instead of starting anything.
    editor.bridge->revealFile(nullptr);
    BOOST_CHECK(log.contains("Error 666 revealing file"));
    // startAnswer makes the start report 2. That code is logged together with the file's full
    // path.
    editor.bridge->startAnswer = 2;
    editor.bridge->revealFile(item->getFile());
    BOOST_CHECK(log.contains("Error 2 revealing file " + root + "/it's $(here).pxt"));
}

BOOST_AUTO_TEST_CASE(present_preset_changes_take_the_stored_file_name) {
    PresetEditor editor;
    editor.openPresets();
    editor.bridge->setCurrentPreset("Warm", "host", "Presets");
    editor.bridge->writeTextParameter(editor.bridge->findCoreParameter("PFile"), "Warm.pxt");
    // The suffix is taken from the file name stored in "PFile", so "host" becomes "pxt".
    editor.bridge->presentPresetChanged();
    BOOST_CHECK_EQUAL(editor.bridge->getCurrentPresetSuffix("Presets"), "pxt");
    // "..." is shown as the stored preset's name (after the last separator).
    editor.bridge->setCurrentPreset("...", "host", "Presets");
    // "..." makes the shown name the stored file's name after its last separator, without the
    // suffix: "Bank/Cold.pxt" gives "Cold".
    editor.bridge->writeTextParameter(editor.bridge->findCoreParameter("PFile"), "Bank/Cold.pxt");
    editor.bridge->ignoreNextPresetNotification();
    editor.bridge->presentPresetChanged();
    BOOST_CHECK_EQUAL(editor.bridge->getCurrentPresetName("Presets"), "Cold");
    // A name set by the host replaces the current name and sets the suffix to "fxp".
    editor.bridge->externSetPresetName("Host Program");
    BOOST_CHECK_EQUAL(editor.bridge->getCurrentPresetName("Presets"), "Host Program");
    BOOST_CHECK_EQUAL(editor.bridge->getCurrentPresetSuffix("Presets"), "fxp");
}

BOOST_AUTO_TEST_SUITE_END()
