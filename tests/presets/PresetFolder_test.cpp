/*
 * Tests PresetFolder, the filter selectors and the folder-chain helpers. Folders form one flat
 * chain in depth-first order, and each one holds a depth and a collapsed flag. Local helpers turn
 * item and folder chains into strings for comparison. PresetKit::Library lays out real files in a
 * temporary folder for scanFiles and scanSubFolders to read. The tests check which names each
 * selector accepts, the scan order and depth limit, counting that skips what a collapsed ancestor
 * hides, path lookup, and how names and paths are cut to byte limits at whole UTF-8 characters.
 */
#include "PX_Files/PX_File.h"
#include "Presets/PresetFilters.h"
#include "Presets/PresetListItem.h"
#include "tests/presets/PresetLibraryKit.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

using namespace PresetKit;

namespace {

std::vector<std::string> namesOf(const PresetListItem* item) {
    std::vector<std::string> names;
    // getNext(true) includes junk items, so every item of the chain is listed.
    for (; item; item = item->getNext(true))
        names.push_back(std::string(item->getName()) + "|" + item->getExtension());
    return names;
}

// "depth name" of every folder of the chain, and its collapsed flag as "+" (collapsed) or "-".
std::vector<std::string> treeOf(const PresetFolder* folder) {
    std::vector<std::string> tree;
    for (; folder; folder = folder->getNext())
        tree.push_back(std::to_string(folder->getDepth()) + " " + folder->getDisplayName() +
                       (folder->isCollapsed() ? " +" : " -"));
    return tree;
}

// A folder built on a backslash path alone, with no directory on disk. A null name makes the
// display name come from the directory.
PresetFolder* folderAt(const std::string& path, int depth, const char* name = nullptr) {
    return new PresetFolder(new PX_Directory(PX_String(path.c_str())), depth, name);
}

// The chain Local(0, open), A(1, collapsed), A1(2), B(1).
PresetFolder* smallChain() {
    PresetFolder* root = folderAt("\\lib\\", 0, "Local");
    root->append(folderAt("\\lib\\A\\", 1));
    root->append(folderAt("\\lib\\A\\A1\\", 2));
    root->append(folderAt("\\lib\\B\\", 1));
    return root;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PresetFolder_tests)

BOOST_AUTO_TEST_CASE(filters_accept_files_by_a_plain_ending_in_any_case) {
    Library lib;
    // The names that probe the endings: "notes.txtpxt" and "pxt" (no dot) end in "pxt" and are
    // accepted. "x.nksfx" does not end in "nksf" and "read.txt" matches no ending, so both are
    // rejected.
    for (const char* name : {"a.aupreset", "b.fxp", "c.pxt", "d.vstpreset", "e.nksf", "notes.txtpxt",
                             "Preset.PXT", "scale.tun", "read.txt", "pxt", "x.nksfx"})
        lib.write(name);
    lib.folder("dir.pxt"); // a folder is never a preset
    struct Case {
        int selector;
        std::vector<std::string> accepted; // name order
    };
    // Expected lists are in byte order, so "Preset" (uppercase) comes before "a".
    const std::vector<Case> cases = {
        {0, {"Preset|PXT", "a|aupreset", "b|fxp", "c|pxt", "d|vstpreset", "e|nksf", "notes|txtpxt", "pxt|"}},
        {1, {"Preset|PXT", "a|aupreset", "b|fxp", "c|pxt", "d|vstpreset", "e|nksf", "notes|txtpxt", "pxt|"}},
        {2, {"Preset|PXT", "c|pxt", "notes|txtpxt", "pxt|"}},
        {4, {"scale|tun"}},
    };
    // One folder is rescanned for every selector, and each check expects exactly that selector's
    // list, so a new scan does not keep the items of the previous one.
    PresetFolder folder(new PX_Directory(framework(lib.root)), 0, "Local");
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("selector " << c.selector) {
            BOOST_CHECK(GetFilterFunc(c.selector) != nullptr);
            folder.scanFiles(c.selector);
            BOOST_CHECK(namesOf(folder.getItems()) == c.accepted);
            for (const PresetListItem* item = folder.getItems(); item; item = item->getNext(true))
                BOOST_CHECK(item->getFolder() == &folder);
        }
    }
    // Any other selector: the alert, no filter, every entry (folders too).
    for (int selector : {3, 5, -1}) {
        PX_Test::LogCapture log;
        BOOST_CHECK(GetFilterFunc(selector) == nullptr);
        BOOST_CHECK(
            log.contains("ALERT: PX_DirectoryIterator::FilterFunc GetFilterFunc called with unexpected "
                         "selector " +
                         std::to_string(selector)));
    }
    PX_Test::LogCapture log;
    folder.scanFiles(3);
    BOOST_CHECK(log.contains("unexpected selector 3"));
    // Without a filter the 11 files and the folder "dir.pxt" are all taken: 12 items.
    BOOST_CHECK_EQUAL(folder.getItems()->countItems(true), 12);
}

BOOST_AUTO_TEST_CASE(the_tree_is_scanned_depth_first_to_the_depth_limit) {
    Library lib;
    lib.folder("Bass/Plucked");
    lib.folder("Bass/Sub");
    lib.folder("Leads");
    lib.write("Leads/Screamer.pxt");
    // The root is depth 0 and scanning starts at 1, so "6" at depth 7 is the deepest folder kept.
    lib.folder("Deep/1/2/3/4/5/6/7/8"); // Deep at depth 1, "6" at depth 7; "7" and "8" too deep
    lib.folder("elsewhere/Pads");
    symlink((lib.root + "/elsewhere/Pads").c_str(), (lib.root + "/Shared.lnk").c_str());
    std::unique_ptr<PresetFolder> root(lib.scan());
    // The order follows the names on disk in byte order: "Shared.lnk" sorts between "Leads" and
    // "elsewhere", though it shows as "Pads".
    const std::vector<std::string> expected = {
        "0 Local -",
        "1 Bass +",
        "2 Plucked +",
        "2 Sub +",
        "1 Deep +",
        "2 1 +",
        "3 2 +",
        "4 3 +",
        "5 4 +",
        "6 5 +",
        "7 6 +",
        "1 Leads +",
        "1 Pads +", // the shortcut, named
                    // as its target
        "1 elsewhere +",
        "2 Pads +",
    };
    BOOST_CHECK(treeOf(root.get()) == expected);
    BOOST_CHECK_EQUAL(countPresetFolders(root.get(), true), 15);
    // The root and its five children are visible, because children start collapsed and hide
    // everything deeper.
    BOOST_CHECK_EQUAL(countPresetFolders(root.get(), false), 6); // the root open, its children collapsed

    // Relative paths: the last depth segments with their separators, "\" for the root.
    BOOST_CHECK_EQUAL(root->getRelativePath(), "\\");
    // findByPath takes display names joined by '/', starting with the root's own name.
    BOOST_CHECK_EQUAL(root->findByPath("Local/Bass/Plucked")->getRelativePath(), "\\Bass\\Plucked\\");
    BOOST_CHECK_EQUAL(root->findByName("6")->getRelativePath(), "\\Deep\\1\\2\\3\\4\\5\\6\\");
    // Previous links follow the chain.
    for (PresetFolder* f = root->getNext(); f; f = f->getNext())
        BOOST_CHECK(f->getPrevious() == findPreviousPresetFolder(root.get(), f));
    // The root has no previous folder, and the last folder of the chain is the "Pads" under
    // "elsewhere".
    BOOST_CHECK(findPreviousPresetFolder(root.get(), root.get()) == nullptr);
    BOOST_CHECK_EQUAL(findLastPresetFolder(root.get())->getDisplayName(), std::string("Pads"));
    BOOST_CHECK(findLastPresetFolder(nullptr) == nullptr);

    PX_Test::LogCapture log;
    root->dump();
    // dump logs one line per folder as depth, " - ", name.
    BOOST_CHECK(log.contains("0 - Local"));
    BOOST_CHECK(log.contains("7 - 6"));
}

BOOST_AUTO_TEST_CASE(count_leaves_out_what_a_collapsed_folder_hides) {
    std::unique_ptr<PresetFolder> root(smallChain());
    BOOST_CHECK_EQUAL(countPresetFolders(root.get(), false), 3); // Local, A and B
    BOOST_CHECK_EQUAL(countPresetFolders(root.get(), true), 4);
    root->getNext()->setCollapsed(false);
    BOOST_CHECK_EQUAL(countPresetFolders(root.get(), false), 4);
    root->setCollapsed(true);
    // Collapsing the root hides the open A as well, so only the root is counted.
    BOOST_CHECK_EQUAL(countPresetFolders(root.get(), false), 1);
    BOOST_CHECK_EQUAL(countPresetFolders(nullptr, false), 0);
}

BOOST_AUTO_TEST_CASE(find_by_path_never_walks_back_past_a_shallower_folder) {
    std::unique_ptr<PresetFolder> root(smallChain());
    PresetFolder* a = root->getNext();
    PresetFolder* a1 = a->getNext();
    struct Case {
        std::string path;
        PresetFolder* expected;
    };
    const std::vector<Case> cases = {
        {"Local", root.get()},   {"Local/A", a},
        {"Local/A/A1", a1},      {"Local/B", a1->getNext()},
        {"Local/A1", nullptr},   // A1 exists only at depth 2
        {"Local/B/A1", nullptr}, // A1 is under A, not under its sibling B
        {"A", nullptr},          {"", nullptr},
        {"/Local", nullptr},     {"Local//A", nullptr},
        {"Local/A/", nullptr},   {"Local/" + std::string(250, 'x'), nullptr}, // over 255 bytes
    };
    for (const Case& c : cases) BOOST_TEST_CONTEXT("'" << c.path << "'") {
            BOOST_CHECK(root->findByPath(c.path.c_str()) == c.expected);
        }
    BOOST_CHECK(root->findByPath(nullptr) == nullptr);
    BOOST_CHECK(root->findByName("A1") == a1);
    // The search runs forward from A1, and A lies before it in the chain.
    BOOST_CHECK(a1->findByName("A") == nullptr); // from this folder on
}

BOOST_AUTO_TEST_CASE(names_and_paths_are_cut_between_whole_characters_keeping_the_separator) {
    // A display name given keeps 62 bytes, one taken from the directory 63.
    const std::string given = std::string(61, 'g') + "é";
    // The given name is 61 + 2 = 63 bytes. With a limit of 62, "é" would end past it, so only the
    // 61 'g' remain.
    std::unique_ptr<PresetFolder> named(folderAt("\\lib\\", 0, given.c_str()));
    BOOST_CHECK_EQUAL(named->getDisplayName(), std::string(61, 'g'));
    const std::string dirName = std::string(62, 'd') + "é";
    std::unique_ptr<PresetFolder> fromDirectory(folderAt("\\lib\\" + dirName + "\\", 1));
    // From the directory the limit is 63 bytes. 62 'd' + "é" is 64 bytes, so "é" is dropped.
    BOOST_CHECK_EQUAL(fromDirectory->getDisplayName(), std::string(62, 'd'));

    // A path without its separator gets one; a path over 511 bytes is cut between characters
    // and still ends in one, so its relative path stays a folder key.
    std::unique_ptr<PresetFolder> bare(new PresetFolder(new PX_File(PX_String("\\lib\\Bass")), 1, nullptr));
    // A PX_File path without a trailing '\' gets one added.
    BOOST_CHECK_EQUAL(bare->getPath(), "\\lib\\Bass\\");
    BOOST_CHECK_EQUAL(bare->getRelativePath(), "\\Bass\\");
    // Each "ü\" is 3 bytes, so the loop stops at 1 + 3 × 173 = 520 bytes, over the 511-byte limit.
    std::string longPath = "\\";
    while (longPath.size() < 520) longPath += "ü\\";
    PX_Test::LogCapture log;
    std::unique_ptr<PresetFolder> deep(folderAt(longPath, 2));
    const std::string path = deep->getPath();
    BOOST_CHECK_LE(path.size(), 511u);
    BOOST_CHECK_EQUAL(path.back(), '\\');
    BOOST_CHECK(PX_String(path.c_str()).toUtf8() == path); // whole characters only
    // At depth 2 the relative path is the last two segments of the cut path.
    BOOST_CHECK_EQUAL(deep->getRelativePath(), "\\ü\\ü\\");
    BOOST_CHECK(log.contains("PresetFolder: path longer than 511 bytes cut"));
}

BOOST_AUTO_TEST_SUITE_END()
