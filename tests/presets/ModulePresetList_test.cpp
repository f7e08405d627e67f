/*
 * Tests the module preset list against a temporary library on disk. It covers the list's names and
 * chain, the Junk and Favourites taggers it shares with other lists of the same key, tagging
 * items, and copying or moving preset files with their tags. Each test gets a ListFixture, and
 * listIn picks a folder, scans its items and applies the stored tags, so items carry tag flags
 * only after updateItemTags. Tags are held as text: a backslashed folder line, then one line per
 * file name. They reach "<tag>.db.txt" in the library root once the last list sharing those
 * taggers is destroyed.
 */
#include "Presets/PresetListItem.h"
#include "Presets/PresetTagger.h"
#include "tests/presets/PresetLibraryKit.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

using namespace PresetKit;

namespace {

// A library: Init.pxt in the root, Bass/{Deep Sub,Wobble}.pxt, Leads/Screamer.pxt, an empty Pads.
struct ListFixture {
    Library lib;
    ListFixture() {
        lib.write("Init.pxt");
        lib.write("Bass/Deep Sub.pxt", "deep");
        lib.write("Bass/Wobble.pxt", "wobble");
        lib.write("Leads/Screamer.pxt", "scream");
        lib.folder("Pads");
    }
    // Every list made in a test must be gone by now, so the shared tagger count is back to zero.
    ~ListFixture() { BOOST_CHECK_EQUAL(getPresetTaggerUseCount(), 0); }

    std::string tagFile(const char* tag) const { return lib.root + "/" + tag + ".db.txt"; }
    // The list with its current folder set to `folder` and that folder's items scanned.
    std::unique_ptr<ModulePresetList> listIn(const char* folder) const {
        auto list = lib.list();
        // findByPath takes a path such as "Local/Bass", and the REQUIRE stops the test if no
        // folder was found.
        list->setCurrentFolder(list->getPresetFolders()->findByPath(folder));
        BOOST_REQUIRE(list->getCurrentFolder());
        list->setItems(scanPresetItems(list->getCurrentFolder()->getDirectory(), list->getSelector(),
                                       list->getCurrentFolder()));
        // Without this call, the scanned items carry no tag flags.
        list->updateItemTags();
        return list;
    }
    static PresetListItem* itemNamed(ModulePresetList& list, const std::string& name) {
        // Walks the items in order through getNext(true). BOOST_FAIL ends the test when no item
        // has the name, so the return after it is not reached.
        for (PresetListItem* item = list.getItems(); item; item = item->getNext(true))
            if (name == item->getName()) return item;
        BOOST_FAIL("no item " << name);
        return nullptr;
    }
};

std::string textOf(const PresetTagger* tagger) {
    return tagger ? tagger->buildText() : "<none>";
}

} // namespace

BOOST_FIXTURE_TEST_SUITE(ModulePresetList_tests, ListFixture)

BOOST_AUTO_TEST_CASE(a_new_list_has_its_names_and_the_host_preset) {
    auto list = std::make_unique<ModulePresetList>("Marlo", "Presets", 2);
    BOOST_CHECK_EQUAL(list->getProductName(), "Marlo");
    BOOST_CHECK_EQUAL(list->getPresetFolderName(), "Presets");
    // A new list starts on the host preset.
    BOOST_CHECK_EQUAL(list->getCurrentPresetName(), "...");
    BOOST_CHECK_EQUAL(list->getCurrentPresetExtension(), "host");
    BOOST_CHECK_EQUAL(list->getSelector(), 2);
    BOOST_CHECK_EQUAL(list->getFedParameter(), 0);
    BOOST_CHECK(!list->getPresetFolders() && !list->getCurrentFolder() && !list->getItems());

    const std::string longName = std::string(30, 'n') + "é"; // 32 bytes: "é" does not fit whole
    auto* second = new ModulePresetList(longName.c_str(), "Tape Tuning", 4);
    list->append(second);
    list->append(new ModulePresetList("Marlo", "Tape Tuning", 4));
    // The product name is cut before a character that would not fit whole, so neither byte of "é"
    // is kept.
    BOOST_CHECK_EQUAL(second->getProductName(), std::string(30, 'n'));
    // find compares case-sensitively and returns the first match from the node it is called on;
    // the third list has the same folder name but comes later.
    BOOST_CHECK(list->find("Tape Tuning") == second);
    BOOST_CHECK(list->find("tape tuning") == nullptr);
    // find looks only from its own node onward, never back to the head of the chain.
    BOOST_CHECK(second->getNext()->find("Presets") == nullptr);

    // The extension keeps 62 bytes and drops even the one-byte "x"; the name keeps 125 bytes and
    // drops the two-byte "ß".
    list->setCurrentPreset((std::string(125, 'p') + "ß").c_str(), (std::string(62, 'e') + "x").c_str());
    BOOST_CHECK_EQUAL(list->getCurrentPresetName(), std::string(125, 'p'));
    BOOST_CHECK_EQUAL(list->getCurrentPresetExtension(), std::string(62, 'e'));
    PX_Test::LogCapture log;
    list.reset(); // deletes the whole chain; none of them had taggers
    // Each deleted list logs that it had no taggers to release.
    BOOST_CHECK(log.contains("no junk tagger"));
    BOOST_CHECK(log.contains("no fave tagger"));
}

BOOST_AUTO_TEST_CASE(taggers_are_asked_for_once_under_the_list_key) {
    {
        ModulePresetList empty("Marlo", "Presets", 0);
        PX_Test::LogCapture log;
        // Taggers need the preset folders, so a list without them logs and stays without taggers.
        empty.createTaggers();
        BOOST_CHECK(log.contains("oh... ModulePresetList::presetFolders still NULL"));
        BOOST_CHECK(!empty.getJunkTagger() && !empty.getFavouritesTagger());
    }
    auto presets = lib.list("Presets");
    BOOST_CHECK_EQUAL(presets->getJunkTagger()->getKeyName(), "Marlo"); // the product's own presets
    BOOST_CHECK_EQUAL(presets->getFavouritesTagger()->getTagName(), "Favourites");
    // Asking again for taggers it already holds does not raise the count, which stays at one per
    // tagger.
    presets->createTaggers();
    BOOST_CHECK_EQUAL(getPresetTaggerUseCount(), 2);
    {
        // A list that never got taggers leaves the shared count alone.
        ModulePresetList bare("Marlo", "Presets", 0);
    }
    BOOST_CHECK_EQUAL(getPresetTaggerUseCount(), 2);
    // A second key, "Echo", gets its own pair of taggers, so the count grows by two.
    auto module = lib.list("Echo");
    BOOST_CHECK_EQUAL(module->getJunkTagger()->getKeyName(), "Echo");
    BOOST_CHECK_EQUAL(getPresetTaggerUseCount(), 4);
}

BOOST_AUTO_TEST_CASE(two_lists_of_one_key_share_the_tags_written_when_the_last_goes) {
    auto first = listIn("Local/Bass");
    auto second = listIn("Local/Bass");
    // Both lists hold the very same tagger object, so a tag set through one list shows in the
    // other once that list updates its items.
    BOOST_CHECK(first->getFavouritesTagger() == second->getFavouritesTagger());
    first->tagPreset(itemNamed(*first, "Wobble"), "Favourites", true);
    second->updateItemTags();
    BOOST_CHECK(itemNamed(*second, "Wobble")->isFavourite());
    first.reset();
    // No file yet: the tags are written only once the last list of the key is gone.
    BOOST_CHECK(!fs::exists(tagFile("Favourites")));
    second.reset();
    BOOST_CHECK_EQUAL(readBytes(tagFile("Favourites")), "\\Bass\\\nWobble.pxt\n");
}

BOOST_AUTO_TEST_CASE(tagging_junk_takes_the_favourite_away) {
    {
        auto list = listIn("Local/Bass");
        PresetListItem* deep = itemNamed(*list, "Deep Sub");
        // The item is selected first so the test can see the junk tag clear the selection.
        deep->setSelected(1);
        list->tagPreset(deep, "Favourites", true);
        BOOST_CHECK_EQUAL(std::string(list->getTagOf(deep)), "Favourites");
        // Junk replaces Favourites, and the favourite flag and the selection are both cleared.
        list->tagPreset(deep, "Junk", true);
        BOOST_CHECK(deep->isJunk() && !deep->isFavourite() && !deep->isSelected());
        BOOST_CHECK_EQUAL(std::string(list->getTagOf(deep)), "Junk");
        list->tagPreset(deep, "Sticky", true); // no such tag: nothing changes
        BOOST_CHECK(deep->isJunk());
        BOOST_CHECK_EQUAL(textOf(list->getFavouritesTagger()), "");
        BOOST_CHECK_EQUAL(textOf(list->getJunkTagger()), "\\Bass\\\nDeep Sub.pxt\n");
    }
    // The tag files were written when the list left the scope above.
    BOOST_CHECK_EQUAL(readBytes(tagFile("Junk")), "\\Bass\\\nDeep Sub.pxt\n");
    BOOST_CHECK_EQUAL(readBytes(tagFile("Favourites")), ""); // the folder without presets: no line
}

BOOST_AUTO_TEST_CASE(selected_items_are_tagged_together) {
    auto list = listIn("Local/Bass");
    // Selects every item in the folder, here both Bass presets.
    list->getItems()->selectItems(true, false);
    // Tags every selected item in one call, so both names land under one folder line; untagging
    // them empties the text again.
    list->tagSelectedPresets("Favourites", true);
    BOOST_CHECK_EQUAL(textOf(list->getFavouritesTagger()), "\\Bass\\\nDeep Sub.pxt\nWobble.pxt\n");
    list->tagSelectedPresets("Favourites", false);
    BOOST_CHECK_EQUAL(textOf(list->getFavouritesTagger()), "");

    auto empty = listIn("Local/Pads");
    PX_Test::LogCapture log;
    // Pads holds no presets, so nothing is tagged and only a log line remains.
    empty->tagSelectedPresets("Junk", true);
    BOOST_CHECK(log.contains("no presets available for tagging"));
}

BOOST_AUTO_TEST_CASE(stored_tags_reach_the_items_and_names_the_browser_cannot_show_are_not_tagged) {
    // 70 characters is the longest name that carries a tag; 71 is one over.
    const std::string name70(70, 's'), name71(71, 'l');
    lib.write("Leads/" + name70 + ".pxt");
    lib.write("Leads/" + name71 + ".pxt");
    lib.write("Leads/Line\nBreak.pxt");
    writeBytes(tagFile("Favourites"), "\\Leads\\\nScreamer.pxt\n" + name71 + ".pxt\n");
    writeBytes(tagFile("Junk"), "\\Leads\\\nScreamer.pxt\n"); // both: favourites win
    auto list = listIn("Local/Leads");
    BOOST_CHECK(itemNamed(*list, "Screamer")->isFavourite());
    // A name over the limit stays untagged even though the stored file lists it.
    BOOST_CHECK(list->getTagOf(itemNamed(*list, name71)) == nullptr);
    BOOST_CHECK_EQUAL(itemNamed(*list, name71)->getTagFlags(), PresetListItem::kUntagged);

    list->tagPreset(itemNamed(*list, name70), "Junk", true);
    BOOST_CHECK(itemNamed(*list, name70)->isJunk());
    const std::string junkBefore = textOf(list->getJunkTagger());
    {
        PX_Test::LogCapture log;
        // Neither refused tagging changes the Junk text left by the 70-character name.
        list->tagPreset(itemNamed(*list, name71), "Junk", true);
        BOOST_CHECK(log.contains("names over 70 characters carry no tag"));
        list->tagPreset(itemNamed(*list, "Line\nBreak"), "Junk", true);
        BOOST_CHECK(log.contains("its name holds a line break"));
    }
    BOOST_CHECK_EQUAL(textOf(list->getJunkTagger()), junkBefore);
    BOOST_CHECK(!itemNamed(*list, "Line\nBreak")->isJunk());
}

//--- copying and moving -------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(a_copy_takes_the_first_free_number) {
    // Bass and Bass 1 are already taken in Pads, so the copy gets Bass 2.
    lib.write("Pads/Bass.pxt", "old");
    lib.write("Pads/Bass 1.pxt", "old 1");
    lib.write("Leads/Bass.pxt", "new");
    writeBytes(tagFile("Favourites"), "\\Leads\\\nBass.pxt\n");
    {
        auto list = lib.list();
        PresetFolder* pads = list->getPresetFolders()->findByName("Pads");
        // true asks for a copy; the tests below pass false to move.
        list->copyPresetFiles((lib.root + "/Leads/Bass.pxt").c_str(), pads, true);
        BOOST_CHECK_EQUAL(readBytes(lib.root + "/Pads/Bass 2.pxt"), "new");
        BOOST_CHECK_EQUAL(readBytes(lib.root + "/Pads/Bass.pxt"), "old");
        BOOST_CHECK_EQUAL(readBytes(lib.root + "/Leads/Bass.pxt"), "new"); // a copy: the source stays
        // The tag leaves the source in both modes and follows the new file.
        BOOST_CHECK_EQUAL(textOf(list->getFavouritesTagger()), "\\Pads\\\nBass 2.pxt\n");
    }
    // The emptied folder is left out; the text is longer than the old file, so no padding.
    BOOST_CHECK_EQUAL(readBytes(tagFile("Favourites")), "\\Pads\\\nBass 2.pxt\n");
}

BOOST_AUTO_TEST_CASE(a_moved_favourite_keeps_its_tag_under_the_new_folder) {
    writeBytes(tagFile("Favourites"), "\\Bass\\\nWobble.pxt\nDeep Sub.pxt\n");
    writeBytes(tagFile("Junk"), "\\Leads\\\nScreamer.pxt\n");
    auto list = lib.list();
    PresetFolder* root = list->getPresetFolders();
    PX_Test::LogCapture log;
    // Two lines, the second in the framework's own form.
    std::string second = lib.root + "/Leads/Screamer.pxt";
    for (char& c : second)
        if (c == '/') c = '\\';
    // The text is split at line breaks. The root is the target, and its folder line in the tag
    // text is a lone backslash.
    list->copyPresetFiles((lib.root + "/Bass/Wobble.pxt\n" + second + "\n").c_str(), root, false);
    BOOST_CHECK(log.contains("copying '" + lib.root + "/Bass/Wobble.pxt'"));
    BOOST_CHECK(!fs::exists(lib.root + "/Bass/Wobble.pxt"));
    BOOST_CHECK_EQUAL(readBytes(lib.root + "/Wobble.pxt"), "wobble");
    BOOST_CHECK_EQUAL(readBytes(lib.root + "/Screamer.pxt"), "scream");
    // Wobble leaves the Bass line and is listed under the root line after it.
    BOOST_CHECK_EQUAL(textOf(list->getFavouritesTagger()), "\\Bass\\\nDeep Sub.pxt\n\\\nWobble.pxt\n");
    BOOST_CHECK_EQUAL(textOf(list->getJunkTagger()), "\\\nScreamer.pxt\n");

    // Moving within one folder does nothing.
    log.clear();
    // snapshot records the library's files, so any change made by the call shows up.
    const auto before = snapshot(lib.root);
    list->copyPresetFiles((lib.root + "/Bass/Deep Sub.pxt").c_str(),
                          list->getPresetFolders()->findByName("Bass"), false);
    BOOST_CHECK(log.contains("copy within same folder, nothing to do here..."));
    BOOST_CHECK(snapshot(lib.root) == before);
}

BOOST_AUTO_TEST_CASE(a_file_from_outside_the_library_is_copied_and_so_is_every_later_one) {
    // A path outside the library root.
    const std::string outside = lib.home.path() + "/Downloads/Gift.pxt";
    writeBytes(outside, "gift");
    auto list = lib.list();
    PresetFolder* pads = list->getPresetFolders()->findByName("Pads");
    PX_Test::LogCapture log;
    // The empty line between the two paths is passed over. Once a file from outside the library
    // has been met, even the later library file is duplicated instead of moved.
    list->copyPresetFiles((outside + "\n\n" + lib.root + "/Leads/Screamer.pxt").c_str(), pads, false);
    BOOST_CHECK(log.contains("file comes from outer space - we duplicate anyway!"));
    BOOST_CHECK_EQUAL(readBytes(outside), "gift");
    BOOST_CHECK_EQUAL(readBytes(lib.root + "/Pads/Gift.pxt"), "gift");
    BOOST_CHECK_EQUAL(readBytes(lib.root + "/Leads/Screamer.pxt"), "scream"); // copied, not moved
    BOOST_CHECK_EQUAL(readBytes(lib.root + "/Pads/Screamer.pxt"), "scream");
}

BOOST_AUTO_TEST_CASE(nothing_is_copied_into_a_missing_folder_or_from_an_overlong_line) {
    auto list = lib.list();
    PresetFolder* pads = list->getPresetFolders()->findByName("Pads");
    // The snapshot is taken before Pads is removed and compared after Pads is recreated empty, so
    // the two match only if no file was created.
    const auto before = snapshot(lib.root);
    PX_Test::LogCapture log;
    fs::remove(lib.root + "/Pads");
    // Neither a folder whose directory is gone nor a null folder receives the file.
    list->copyPresetFiles((lib.root + "/Init.pxt").c_str(), pads, true);
    list->copyPresetFiles((lib.root + "/Init.pxt").c_str(), nullptr, true);
    BOOST_CHECK(log.contains("couldn't copy files into non-existing directory!"));
    fs::create_directories(lib.root + "/Pads");
    // A line over 511 bytes is skipped before any file is touched.
    list->copyPresetFiles((lib.root + "/" + std::string(600, 'x') + ".pxt").c_str(), pads, true);
    BOOST_CHECK(log.contains("copying: path longer than 511 bytes left out"));
    BOOST_CHECK(snapshot(lib.root) == before);
}

BOOST_AUTO_TEST_CASE(a_failed_copy_or_move_leaves_files_and_tags_as_they_were) {
    const std::string favourites = "\\Bass\\\nWobble.pxt\nDeep Sub.pxt\n";
    const std::string junk = "\\Leads\\\nScreamer.pxt\n";
    writeBytes(tagFile("Favourites"), favourites);
    writeBytes(tagFile("Junk"), junk);
    struct Case {
        const char* what;
        bool copy;
        std::string line;
        std::string message;
    };
    const std::string wobble = lib.root + "/Bass/Wobble.pxt", screamer = lib.root + "/Leads/Screamer.pxt";
    const std::vector<Case> cases = {
        {"copy into a read-only folder", true, wobble, "CopyFile says 5"},
        {"move into a read-only folder", false, screamer, "MoveFileEx says 5"},
        {"copy onto a name taken after the check", true, wobble, "CopyFile says 80"},
        {"move onto a name taken after the check", false, screamer, "MoveFileEx says 183"},
        {"copy of a file that is gone", true, lib.root + "/Bass/Gone.pxt", "CopyFile says 2"},
        {"move of a file that is gone", false, lib.root + "/Bass/Gone.pxt", "MoveFileEx says 2"},
    };
    // Every case starts from the same files and tags, because each one empties Pads at its end.
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what) {
            const std::string pads = lib.root + "/Pads";
            std::unique_ptr<ReadOnlyFolder> readOnly;
            if (std::string(c.what).find("read-only") != std::string::npos) {
                readOnly = std::make_unique<ReadOnlyFolder>(pads);
                // Where no read-only folder can be made, the case is skipped with a message.
                if (!readOnly->active()) {
                    BOOST_TEST_MESSAGE("no read-only folder here: " << c.what << " skipped");
                    continue;
                }
            }
            if (std::string(c.what).find("taken") != std::string::npos) {
                // A link to nothing: the name looks free, and only the rename finds it taken.
                const std::string name = fs::path(c.line).filename().string();
                fs::create_symlink(lib.root + "/nowhere", pads + "/" + name);
            }
            const auto files = snapshot(lib.root);
            {
                auto list = lib.list();
                PX_Test::LogCapture log;
                list->copyPresetFiles(c.line.c_str(), list->getPresetFolders()->findByName("Pads"), c.copy);
                // The log names the failing call and its error code.
                BOOST_CHECK(log.contains(c.message));
                BOOST_CHECK_EQUAL(textOf(list->getFavouritesTagger()), favourites);
                BOOST_CHECK_EQUAL(textOf(list->getJunkTagger()), junk);
                // No tagger is marked changed, so nothing is written when the list goes.
                BOOST_CHECK(!list->getFavouritesTagger()->isChanged() && !list->getJunkTagger()->isChanged());
            }
            BOOST_CHECK(snapshot(lib.root) == files); // tag files not rewritten, no file left behind
            // The folder is made writable again before Pads is emptied for the next case.
            readOnly.reset();
            for (const auto& entry : fs::directory_iterator(pads)) fs::remove(entry.path());
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
