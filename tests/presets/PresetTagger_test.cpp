/*
 * Tests the tag store that keeps named sets of (folder, preset) pairs in a text file
 * "<tag>.db.txt" under the library root. Each case makes a PresetTagger through TagFixture or the
 * shared getPresetTagger/releasePresetTagger pair, edits or loads it, then lets it go, because the
 * file is only written when the tagger is destroyed or its last use is released. The file bytes
 * are then checked against kGolden or an expected string, and reads are checked by flattening the
 * node tree with entriesOf. Log captures placed around the destruction show which branch the save
 * took.
 */
#include "Presets/PresetTagger.h"
#include "tests/presets/PresetLibraryKit.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

using namespace PresetKit;

namespace {

// A library root with a tag file; tagger() opens the tag set the way a list does.
struct TagFixture {
    Library lib;
    // Taggers get only the raw pointer, so the fixture owns the folder; a test's locals are
    // destroyed before the fixture, so every tagger goes first.
    std::unique_ptr<PresetFolder> root{new PresetFolder(new PX_Directory(framework(lib.root)), 0, "Local")};

    // The path the tagger is expected to write; for "Favourites" it is lib.root +
    // "/Favourites.db.txt".
    std::string tagFile(const char* tag = "Favourites") const { return lib.root + "/" + tag + ".db.txt"; }
    std::unique_ptr<PresetTagger> tagger(const char* tag = "Favourites") const {
        // Each call builds a fresh tagger, which loads the file as it is at that moment.
        return std::make_unique<PresetTagger>("Marlo", tag, root.get());
    }
};

// Every (folder, preset) pair of the tree, as "folder|preset".
std::vector<std::string> entriesOf(const PresetTagger& tagger) {
    std::vector<std::string> entries;
    // The tree is a next-linked list of folder nodes, each with a child list of preset nodes; the
    // output keeps tree order, so comparisons also check order.
    for (const PresetTagNode* folder = tagger.getTree(); folder; folder = folder->next) {
        // Folder nodes carry value 0 and preset nodes value 1, and this is checked for every node
        // visited.
        BOOST_CHECK_EQUAL(folder->value, 0);
        for (const PresetTagNode* preset = folder->child; preset; preset = preset->next) {
            BOOST_CHECK_EQUAL(preset->value, 1);
            entries.push_back(std::string(folder->text) + "|" + preset->text);
        }
    }
    return entries;
}

std::vector<std::string> entriesOfText(const std::string& text) {
    // With a null root no file is involved, so the parser can be fed any bytes directly.
    PresetTagger tagger("Test", "Favourites", nullptr);
    // A pointer and a length are passed rather than a C string, so embedded NUL bytes reach the
    // parser.
    tagger.readText(text.data(), text.size());
    return entriesOf(tagger);
}

// 57 bytes: each folder line ends in a backslash and is followed by its presets, and every line
// ends in a line feed.
const std::string kGolden = "\\Bass\\\nDeep Sub.pxt\nWobble.pxt\n\\Leads\\Sync\\\nScreamer.pxt\n";

} // namespace

BOOST_FIXTURE_TEST_SUITE(PresetTagger_tests, TagFixture)

BOOST_AUTO_TEST_CASE(a_new_tag_set_writes_the_golden_bytes) {
    {
        // Scoped so the tagger is destroyed, and so saved, before the file is read below.
        auto favourites = tagger();
        BOOST_CHECK(!favourites->fileExisted());
        favourites->addTag("\\Bass\\", "Deep Sub.pxt", true);
        favourites->addTag("\\Empty\\", nullptr, true); // a folder without presets is left out
        favourites->addTag("\\Bass\\", "Wobble.pxt", true);
        favourites->addTag("\\Leads\\Sync\\", "Screamer.pxt", true);
        favourites->addTag("\\Bass\\", "Deep Sub.pxt", true); // already there
        PX_Test::LogCapture log;
        // The save happens in the destructor, so the log capture has to be open around this reset.
        favourites.reset();
        BOOST_CHECK(log.contains("creating tag file"));
    }
    // Wobble.pxt joins Deep Sub.pxt under the one Bass line even though the Empty folder was added
    // between them, and the duplicate appears only once.
    BOOST_CHECK_EQUAL(readBytes(tagFile()), kGolden);
    // Read back: the same entries, in the same order; unchanged, it is not written again.
    auto again = tagger();
    BOOST_CHECK(again->fileExisted());
    // A freshly loaded set counts as unchanged, so destroying it does not rewrite the file.
    BOOST_CHECK(!again->isChanged());
    BOOST_CHECK((entriesOf(*again) == std::vector<std::string>{"\\Bass\\|Deep Sub.pxt", "\\Bass\\|Wobble.pxt",
                                                               "\\Leads\\Sync\\|Screamer.pxt"}));
    BOOST_CHECK_EQUAL(again->buildText(), kGolden);
}

BOOST_AUTO_TEST_CASE(reading_follows_the_line_rules) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> entries;
    };
    // Reopening "/B/" adds to the existing folder, so folders keep the order of first appearance
    // and the repeated b.pxt is kept once; the NUL case builds a 17-byte string with an explicit
    // length so the NUL is not cut off by the literal; the padded case matches what a shortened
    // save leaves behind.
    const std::vector<Case> cases = {
        {"line feeds", "\\A\\\nx.pxt\ny.pxt\n", {"\\A\\|x.pxt", "\\A\\|y.pxt"}},
        {"CR LF pairs", "\\A\\\r\nx.pxt\r\ny.pxt\r\n", {"\\A\\|x.pxt", "\\A\\|y.pxt"}},
        {"lone CRs", "\\A\\\rx.pxt\ry.pxt\r", {"\\A\\|x.pxt", "\\A\\|y.pxt"}},
        {"a last line without its line feed", "\\A\\\nx.pxt\ny.pxt", {"\\A\\|x.pxt"}},
        {"presets before any folder", "x.pxt\n\\A\\\ny.pxt\n", {"\\A\\|y.pxt"}},
        {"empty lines", "\n\n\\A\\\n\n\ny.pxt\n\n", {"\\A\\|y.pxt"}},
        {"slash folders and reopened folders",
         "/B/\nb.pxt\n\\A\\\na.pxt\n/B/\nc.pxt\nb.pxt\n",
         {"/B/|b.pxt", "/B/|c.pxt", "\\A\\|a.pxt"}},
        {"the first NUL ends the content", std::string("\\A\\\nx.pxt\n\0y.pxt\n", 17), {"\\A\\|x.pxt"}},
        {"NUL padding", "\\A\\\nx.pxt\n" + std::string(40, '\0'), {"\\A\\|x.pxt"}},
        {"nothing", "", {}},
    };
    // BOOST_TEST_CONTEXT labels each failure with the case's name.
    for (const Case& c : cases) BOOST_TEST_CONTEXT(c.what) {
            BOOST_CHECK(entriesOfText(c.text) == c.entries);
        }
}

BOOST_AUTO_TEST_CASE(every_carriage_return_pair_is_logged_with_a_short_excerpt) {
    PX_Test::LogCapture log;
    const std::string text = "\\A\\\r\nx.pxt\r\n" + std::string(3000, 'y') + ".pxt\r\n";
    // The entries are x.pxt and the 3004-character preset name.
    BOOST_CHECK_EQUAL(entriesOfText(text).size(), 2u);
    int found = 0;
    for (const std::string& piece : log.pieces())
        if (piece.find("Found carriare return at") != std::string::npos) ++found;
    // One log piece per CR LF pair: the folder line and both preset lines make three.
    BOOST_CHECK_EQUAL(found, 3);
    BOOST_CHECK_LT(log.text().size(), 1000u); // not the rest of the file each time
}

BOOST_AUTO_TEST_CASE(an_emptied_tag_set_keeps_its_length_in_nul_bytes_and_goes_at_the_next_save) {
    writeBytes(tagFile(), kGolden);
    {
        auto favourites = tagger();
        // removeTag returns true only when the pair was present, so a second removal and a removal
        // from an unknown folder both return false.
        BOOST_CHECK(favourites->removeTag("\\Bass\\", "Deep Sub.pxt"));
        BOOST_CHECK(!favourites->removeTag("\\Bass\\", "Deep Sub.pxt"));
        BOOST_CHECK(!favourites->removeTag("\\Nowhere\\", "Wobble.pxt"));
    }
    const std::string shorter = "\\Bass\\\nWobble.pxt\n\\Leads\\Sync\\\nScreamer.pxt\n";
    // kGolden is 57 bytes and the shorter text 44, so 13 NULs, the length of "Deep Sub.pxt\n", pad
    // the file back to its old size instead of truncating it.
    BOOST_CHECK_EQUAL(readBytes(tagFile()), shorter + std::string(kGolden.size() - shorter.size(), '\0'));
    {
        auto favourites = tagger();
        favourites->removeTag("\\Bass\\", "Wobble.pxt");
        // Removing a folder's last preset drops its folder line too, so nothing is left and the
        // whole 57 bytes become NULs.
        favourites->removeTag("\\Leads\\Sync\\", "Screamer.pxt");
    }
    BOOST_CHECK_EQUAL(readBytes(tagFile()), std::string(kGolden.size(), '\0'));
    {
        auto favourites = tagger();
        // A file of NULs alone loads as an empty set.
        BOOST_CHECK(favourites->getTree() == nullptr);
        PX_Test::LogCapture log;
        favourites.reset();
        // The tagger that emptied the set wrote NULs; only this next one, which loaded an empty
        // set, deletes the file.
        BOOST_CHECK(log.contains("deleting tag file"));
    }
    BOOST_CHECK(!fs::exists(tagFile()));
}

BOOST_AUTO_TEST_CASE(a_failed_write_keeps_the_old_file) {
    writeBytes(tagFile(), kGolden);
    auto favourites = tagger();
    // Adding a pair marks the set changed, so the destructor tries to save.
    favourites->addTag("\\Pads\\", "Warm.pxt", true);
    ReadOnlyFolder readOnly(lib.root);
    // Where the folder cannot be made read-only, the case ends early rather than failing.
    if (!readOnly.active()) {
        BOOST_TEST_MESSAGE("the root folder cannot be made read-only here; case skipped");
        return;
    }
    PX_Test::LogCapture log;
    favourites.reset();
    BOOST_CHECK(log.contains("PresetTagger couldn't write to file e: 5"));
    BOOST_CHECK_EQUAL(readBytes(tagFile()), kGolden);
    // The root holds only the original tag file after the failed save.
    BOOST_CHECK(snapshot(lib.root).size() == 1u); // no temporary file left behind
}

BOOST_AUTO_TEST_CASE(a_tag_file_that_cannot_be_read_is_never_written_over) {
    // Larger than any tag file read: sparse, so it costs no disk.
    { std::ofstream(tagFile(), std::ios::binary) << kGolden; }
    // Extending the file fills it with zero bytes after kGolden, one byte past the largest size
    // the tagger reads.
    fs::resize_file(tagFile(), PresetTagger::kMaxFileSize + 1);
    {
        PX_Test::LogCapture log;
        auto favourites = tagger();
        BOOST_CHECK(log.contains("not read"));
        BOOST_CHECK(favourites->getTree() == nullptr);
        // The set is now changed, yet the destructor still leaves the unread file alone.
        favourites->addTag("\\Pads\\", "Warm.pxt", true);
        favourites.reset();
        BOOST_CHECK(log.contains("was not read, so it is left as it is"));
    }
    BOOST_CHECK_EQUAL(fs::file_size(tagFile()), static_cast<uintmax_t>(PresetTagger::kMaxFileSize + 1));
    std::string start(kGolden.size(), '\0');
    // Only the first 57 bytes are read back, to show the original content is untouched.
    std::ifstream(tagFile(), std::ios::binary).read(start.data(), static_cast<std::streamsize>(start.size()));
    BOOST_CHECK_EQUAL(start, kGolden);
}

BOOST_AUTO_TEST_CASE(a_folder_in_place_of_the_tag_file_is_reported) {
    fs::create_directories(tagFile());
    PX_Test::LogCapture log;
    auto favourites = tagger();
    BOOST_CHECK(log.contains("PresetTagger e: 2"));
    favourites->addTag("\\", "x.pxt", true);
    favourites.reset();
    // The save attempt is logged but the folder at that path stays as it was.
    BOOST_CHECK(log.contains("PresetTagger couldn't create file e: 5"));
    BOOST_CHECK(fs::is_directory(tagFile()));
}

BOOST_AUTO_TEST_CASE(taggers_are_shared_by_key_and_tag_and_saved_when_the_last_user_goes) {
    // The registry is process-wide, so no use may remain from an earlier case.
    BOOST_REQUIRE_EQUAL(getPresetTaggerUseCount(), 0);
    PresetTagger* a = getPresetTagger("Marlo", "Favourites", root.get());
    PresetTagger* b = getPresetTagger("Marlo", "Junk", root.get());
    // Same key and tag give the same tagger even with a different root argument, and each call
    // still counts as a use, giving the count of 3 below.
    PresetTagger* c = getPresetTagger("Marlo", "Favourites", nullptr);
    BOOST_CHECK(a == c);
    BOOST_CHECK(a != b);
    // The chain starts with the first tagger made and links to later ones through getNext.
    BOOST_CHECK(getPresetTaggerChain() == a);
    BOOST_CHECK(a->getNext() == b);
    BOOST_CHECK_EQUAL(getPresetTaggerUseCount(), 3);
    a->addTag("\\", "x.pxt", true);
    releasePresetTagger();
    releasePresetTagger();
    // After two of three releases nothing has been saved yet.
    BOOST_CHECK(!fs::exists(tagFile()));
    releasePresetTagger();
    BOOST_CHECK_EQUAL(getPresetTaggerUseCount(), 0);
    BOOST_CHECK(getPresetTaggerChain() == nullptr);
    // The "\\" folder line followed by its one preset.
    BOOST_CHECK_EQUAL(readBytes(tagFile()), "\\\nx.pxt\n");
    BOOST_CHECK(!fs::exists(tagFile("Junk"))); // an empty set that had no file makes none
}

BOOST_AUTO_TEST_SUITE_END()
