#include "tests/panels/PresetPanelKit.h"

#include "Presets/ModulePresetList.h"
#include "Presets/PresetFolder.h"
#include "Presets/PresetListItem.h"

#include <boost/test/unit_test.hpp>

#include <fstream>

using namespace PresetPanelKit;

namespace {

constexpr int32_t kRight = PX_Modifier::kRightButton;
constexpr int32_t kCtrl = PX_Modifier::kControl;

// 25 folders with the root and the core's own "MIDI Programs", five levels below the root at the
// deepest ("Local/Drums/Electronic/Techno/Detroit/Deep").
const char* const kTree[] = {"Bass/Sub",
                             "Bass/Synth",
                             "Drums/Acoustic",
                             "Drums/Electronic/House",
                             "Drums/Electronic/Techno/Berlin",
                             "Drums/Electronic/Techno/Detroit/Deep",
                             "FX",
                             "Keys/Organ",
                             "Keys/Piano/Grand",
                             "Keys/Piano/Upright",
                             "Keys/Rhodes",
                             "Pads/Cold",
                             "Pads/Warm/Slow",
                             "Vocals"};

struct Tree : Browser {
    Tree() {
        for (const char* path : kTree) makeFolder(path);
        rescan();
    }
    // Makes the folder current (the library scans its files and tells the panels).
    void enter(const char* path) {
        PresetFolder* target = folder(path);
        BOOST_REQUIRE(target);
        bridge->setCurrentPresetFolder(target, nullptr);
    }
    // "depth:name" of every folder, with a '+' when it is collapsed.
    std::vector<std::string> flags() {
        std::vector<std::string> shown;
        for (PresetFolder* f = bridge->getPresetRootFolder(nullptr); f; f = f->getNext())
            shown.push_back(std::to_string(f->getDepth()) + ":" + f->getDisplayName() +
                            (f->isCollapsed() ? "+" : ""));
        return shown;
    }
    bool collapsed(const char* path) { return folder(path)->isCollapsed(); }
    // The point in the middle of a shown row's name (row counted from the top of the control).
    static PX_Point rowPoint(const PX_View_PresetManager* m, int32_t row, float x = 60.0f) {
        return {m->bounds.x + x, m->bounds.y + 8.0f + 16.0f * static_cast<float>(row)};
    }
    void redraw(PX_ViewControl* control) { drawnTexts(control); }
};

std::string currentPath(Browser& b) {
    char path[PX_View_Interface::kFolderPathSize];
    b.bridge->buildFolderPath(b.bridge->getCurrentPresetFolder(nullptr), path, sizeof path);
    return path;
}

} // namespace

BOOST_AUTO_TEST_SUITE(preset_manager)

// Above 20 folders the level decides which folders open; the current folder's ancestors always
// open; a stored text that names no level collapses everything and checks no menu entry.
BOOST_AUTO_TEST_CASE(expansion_levels_collapse_by_depth_and_open_the_current_folders_ancestors) {
    const struct {
        const char* stored;
        int32_t limit; // deepest open depth
    } cases[] = {{"top level only", 0}, {"one down", 1},      {"two down", 2},
                 {"three down", 3},     {"all levels", 1000}, {"sideways", -1}};
    for (const auto& c : cases) {
        Tree tree;
        tree.viewMan->setPreference("PresetManager", "Folder Expansion Level", c.stored, 1, 1, true);
        auto* manager = tree.add<PX_View_PresetManager>({0, 0, 200, 160});
        BOOST_TEST(manager->getExpansionLevel() == (c.limit == 1000 ? 4 : c.limit), c.stored);
        tree.enter("Local/Keys/Piano");
        manager->applyExpansionLevel();
        for (PresetFolder* f = tree.bridge->getPresetRootFolder(nullptr); f; f = f->getNext()) {
            const std::string name = f->getDisplayName();
            const bool ancestor = name == "Local" || name == "Keys";
            BOOST_TEST(f->isCollapsed() == (!ancestor && f->getDepth() > c.limit), c.stored << " " << name);
        }
        BOOST_TEST(manager->isCurrentFolderShown());
        tree.redraw(manager); // the level scrolls by the whole chain; the draw holds it to the shown rows
        manager->mouseDown(Tree::rowPoint(manager, 0), kRight);
        const std::vector<std::string>& menu = tree.presenter.shown;
        const auto checked = std::count_if(menu.begin(), menu.end(),
                                           [](const std::string& s) { return s.rfind("> *", 0) == 0; });
        BOOST_TEST(checked == (c.limit < 0 ? 0 : 1), c.stored);
    }
}

// A folder made current elsewhere (message 62) inside collapsed folders brings the level back, with
// its ancestors open; one already shown leaves the tree as it is.
BOOST_AUTO_TEST_CASE(a_hidden_current_folder_brings_the_level_back) {
    Tree tree;
    tree.viewMan->setPreference("PresetManager", "Folder Expansion Level", "one down", 1, 1, true);
    tree.add<PX_View_PresetManager>({0, 0, 200, 160});
    tree.folder("Local/Keys")->setCollapsed(false);
    tree.folder("Local/Keys/Piano")->setCollapsed(false);
    tree.enter("Local/FX"); // shown: nothing changes
    BOOST_TEST(!tree.collapsed("Local/Keys/Piano"));
    BOOST_TEST(tree.collapsed("Local/Drums"));
    tree.enter("Local/Drums/Electronic/Techno/Detroit");
    for (const char* open :
         {"Local/Drums", "Local/Drums/Electronic", "Local/Drums/Electronic/Techno", "Local/Keys"})
        BOOST_TEST(!tree.collapsed(open), open);
    for (const char* closed : {"Local/Keys/Piano", "Local/Drums/Electronic/Techno/Detroit"})
        BOOST_TEST(tree.collapsed(closed), closed);
}

// At 20 folders or fewer the library's flags stay: the root open, every deeper folder collapsed.
BOOST_AUTO_TEST_CASE(twenty_folders_or_fewer_keep_their_flags) {
    Browser small;
    for (const char* path : {"A/A1/A2", "B/B1", "C"}) small.makeFolder(path);
    small.rescan();
    small.viewMan->setPreference("PresetManager", "Folder Expansion Level", "all levels", 1, 1, true);
    auto* manager = small.add<PX_View_PresetManager>({0, 0, 200, 160});
    small.bridge->setCurrentPresetFolder(small.folder("Local/A/A1/A2"), nullptr);
    manager->applyExpansionLevel();
    BOOST_TEST(small.folder("Local")->isCollapsed() == false);
    for (const char* path : {"Local/A", "Local/A/A1", "Local/B"})
        BOOST_TEST(small.folder(path)->isCollapsed(), path);
    // The current folder is inside collapsed folders: not shown.
    BOOST_TEST(!manager->isCurrentFolderShown());
}

// The expander area (depth x 10 + 12 pixels) of a folder with children only toggles it; a click
// elsewhere makes the folder current; a folder without children is marked open.
BOOST_AUTO_TEST_CASE(clicks_toggle_folders_or_choose_the_current_one) {
    Tree tree;
    auto* manager = tree.add<PX_View_PresetManager>({10, 20, 200, 160});
    tree.redraw(manager); // rows: Local, Bass, Drums, FX, Keys, MIDI Programs, Pads, Vocals
    BOOST_TEST(manager->getNumShownFolders() == 8);

    BOOST_TEST(manager->mouseDown(Tree::rowPoint(manager, 2, 21.0f), 0) == false); // Drums, depth 1: 22 px
    BOOST_TEST(!tree.collapsed("Local/Drums"));
    BOOST_TEST(currentPath(tree) == "Local");
    manager->mouseDown(Tree::rowPoint(manager, 2, 23.0f), 0); // just outside the expander
    BOOST_TEST(currentPath(tree) == "Local/Drums");
    BOOST_TEST(!tree.collapsed("Local/Drums"));
    BOOST_TEST(tree.listener->heard.back() == "62:(null)");

    tree.redraw(manager); // Drums open: Acoustic, Electronic below it
    BOOST_TEST(manager->getNumShownFolders() == 10);
    manager->mouseDoubleClick(Tree::rowPoint(manager, 2), 0);
    BOOST_TEST(tree.collapsed("Local/Drums"));
    manager->mouseDown(Tree::rowPoint(manager, 3, 15.0f), 0); // FX has no children: current, open
    BOOST_TEST(currentPath(tree) == "Local/FX");
    BOOST_TEST(manager->folderAtPoint(Tree::rowPoint(manager, 7)) == tree.folder("Local/Vocals"));
    BOOST_TEST(manager->folderAtPoint(Tree::rowPoint(manager, 8)) == nullptr);
    BOOST_TEST(manager->mouseDown(Tree::rowPoint(manager, 9), 0) == false); // empty space
    BOOST_TEST(currentPath(tree) == "Local/FX");
}

// The wheel may scroll past the end: the next draw pulls the last row to the bottom. The thumb
// drags by whole rows and stops at both ends; once a draw has taken the scrollbar away, or for a
// control too low to have a travel, it moves nothing.
BOOST_AUTO_TEST_CASE(wheel_and_thumb_scroll_within_the_shown_folders) {
    Tree tree;
    tree.viewMan->setPreference("PresetManager", "Folder Expansion Level", "all levels", 1, 1, true);
    auto* manager = tree.add<PX_View_PresetManager>({0, 0, 200, 160}); // 10 rows
    manager->applyExpansionLevel();
    tree.redraw(manager);
    BOOST_TEST(manager->getNumShownFolders() == 25);
    manager->mouseWheel(-40.0f, 0);
    BOOST_TEST(manager->getFirstVisibleRow() == 40);
    tree.redraw(manager);
    BOOST_TEST(manager->getFirstVisibleRow() == 15);
    manager->mouseWheel(100.0f, 0);
    BOOST_TEST(manager->getFirstVisibleRow() == 0);
    tree.redraw(manager); // the thumb is where the last draw put it

    // Frame 155 high: the thumb is 10/25 of 154, each row (154 - 61.6) / 15 = 6.16 pixels.
    const PX_Point thumb{190.0f, 10.0f};
    BOOST_TEST(manager->mouseDown(thumb, 0) == true);
    manager->mouseDrag({190.0f, 10.0f + 6.16f * 4.5f});
    BOOST_TEST(manager->getFirstVisibleRow() == 4);
    manager->mouseDrag({190.0f, 400.0f});
    BOOST_TEST(manager->getFirstVisibleRow() == 15);

    manager->mouseWheel(100.0f, 0);
    tree.redraw(manager);
    BOOST_TEST(manager->mouseDown(thumb, 0) == true);
    manager->bounds.h = 500.0f; // every folder fits: no scrollbar any more
    tree.redraw(manager);
    manager->mouseDrag({190.0f, 100.0f});
    BOOST_TEST(manager->getFirstVisibleRow() == 0);

    manager->bounds.h = 5.0f; // no row fits: the travel is negative
    tree.redraw(manager);
    BOOST_TEST(manager->mouseDown({190.0f, 3.0f}, 0) == false);
}

// The menu of a folder, of a folder five levels deep and of the scrollbar column.
BOOST_AUTO_TEST_CASE(context_menu_offers_what_the_place_allows) {
    Tree tree;
    tree.viewMan->setPreference("PresetManager", "Folder Expansion Level", "all levels", 1, 1, true);
    auto* manager = tree.add<PX_View_PresetManager>({0, 0, 200, 500});
    manager->applyExpansionLevel();
    tree.redraw(manager);
    const std::vector<std::string> levels = {"> top level only", "> one down", "> two down", "> three down",
                                             "> *all levels"};
    auto expected = [&](std::vector<std::string> head) {
        head.insert(head.end(), levels.begin(), levels.end());
        return head;
    };
    manager->mouseDown(Tree::rowPoint(manager, 1), kRight); // Bass
    BOOST_TEST(tree.presenter.shown == expected({"refresh", "-", "create new folder", "open in Explorer", "-",
                                                 "on open expand to"}),
               boost::test_tools::per_element());
    manager->mouseDown(Tree::rowPoint(manager, 11), kRight); // Local/Drums/Electronic/Techno/Detroit/Deep
    BOOST_TEST(tree.presenter.shown == expected({"refresh", "open in Explorer", "-", "on open expand to"}),
               boost::test_tools::per_element());
    tree.choose("open in Explorer");
    manager->mouseDown({195.0f, 20.0f}, kRight); // the scrollbar column: no folder
    BOOST_TEST(tree.presenter.shown == expected({"refresh", "open in Explorer", "-", "on open expand to"}),
               boost::test_tools::per_element());
    BOOST_TEST(tree.bridge->started.empty());

    tree.choose("open in Explorer");
    manager->mouseDown(Tree::rowPoint(manager, 1), kRight);
    BOOST_REQUIRE(tree.bridge->started.size() == 1u);
    BOOST_TEST(tree.bridge->started[0] == (std::vector<std::string>{"xdg-open", tree.rootPath + "/Bass/"}),
               boost::test_tools::per_element());

    tree.choose("one down");
    manager->mouseDown(Tree::rowPoint(manager, 1), kRight);
    BOOST_TEST(manager->getExpansionLevel() == 1);
    BOOST_TEST(tree.viewMan->stored.back() == "one down|1|written");

    // "refresh" rescans the tree and applies the level.
    tree.makeFolder("Zither");
    tree.choose("refresh");
    manager->mouseDown(Tree::rowPoint(manager, 1), kRight);
    BOOST_TEST(tree.folder("Local/Zither") != nullptr);
    BOOST_TEST(tree.collapsed("Local/Drums/Electronic"));
    BOOST_TEST(!tree.collapsed("Local/Drums"));
}

// "create new folder" opens an entry of 64 bytes (63 characters) on "new"; the folder goes into
// the list's current folder. "new", an empty text and names that are no plain folder name create
// nothing.
BOOST_AUTO_TEST_CASE(new_folder_names_are_one_plain_segment) {
    const struct {
        const char* typed;
        const char* created; // below "Local/Keys"; none
    } cases[] = {{"Leads", "Leads"},      {"  Soft Leads\t", "Soft Leads"},
                 {"new", nullptr},        {"", nullptr},
                 {"   ", nullptr},        {"../Escaped", nullptr},
                 {"a/b", nullptr},        {"a\\b", nullptr},
                 {".", nullptr},          {"..", nullptr},
                 {"tab\x01name", nullptr}};
    for (const auto& c : cases) {
        Tree tree;
        PX_Test::LogCapture log;
        auto* manager = tree.add<PX_View_PresetManager>({0, 0, 200, 160});
        tree.enter("Local/Keys");
        tree.redraw(manager);
        const auto before = PresetBridgeKit::filesIn(tree.home.path()).size();
        const std::set<std::string> foldersBefore = [&] {
            std::set<std::string> all;
            for (const auto& e : fs::recursive_directory_iterator(tree.home.path()))
                if (e.is_directory()) all.insert(e.path().string());
            return all;
        }();
        tree.choose("create new folder");
        manager->mouseDown(Tree::rowPoint(manager, 4), kRight);
        BOOST_TEST(tree.entry.opened.back() == "new|64");
        tree.viewMan->finishTextInput(c.typed);
        std::set<std::string> added;
        for (const auto& e : fs::recursive_directory_iterator(tree.home.path()))
            if (e.is_directory() && !foldersBefore.count(e.path().string())) added.insert(e.path().string());
        BOOST_TEST(PresetBridgeKit::filesIn(tree.home.path()).size() == before);
        if (c.created) {
            BOOST_TEST(added == std::set<std::string>{tree.rootPath + "/Keys/" + c.created}, c.typed);
            BOOST_TEST(tree.folder((std::string("Local/Keys/") + c.created).c_str()) != nullptr);
        } else {
            BOOST_TEST(added.empty(), c.typed);
        }
        if (std::string(c.typed) == "new" || c.typed[0] == 0)
            BOOST_TEST(log.contains("zero length - preset folder creation discarted"));
    }

    Tree tree;
    auto* manager = tree.add<PX_View_PresetManager>({0, 0, 200, 160});
    tree.choose("create new folder");
    manager->mouseDown(Tree::rowPoint(manager, 1), kRight);
    tree.viewMan->finishTextInput(std::string(80, 'x').c_str());
    BOOST_TEST(fs::is_directory(tree.rootPath + "/" + std::string(63, 'x')));
}

// Dropped presets move into the folder under the pointer when the timer runs, or are copied with
// Ctrl; the target is found again by its path after a rescan, and a target gone meanwhile drops
// the drop.
BOOST_AUTO_TEST_CASE(drops_move_or_copy_selected_presets_when_the_timer_runs) {
    for (const bool copy : {false, true}) {
        Tree tree;
        const std::string a = tree.writePreset("Bass/A.pxt"), b = tree.writePreset("Bass/B.pxt");
        auto* manager = tree.add<PX_View_PresetManager>({0, 0, 200, 160});
        tree.redraw(manager);
        const std::string payload = a + "\n" + b;
        BOOST_TEST(manager->dragOver(Tree::rowPoint(manager, 4), 0, 1) == 1); // Keys
        manager->drop(Tree::rowPoint(manager, 4), copy ? kCtrl : 0, 1,
                      static_cast<int32_t>(payload.size() + 1), payload.c_str());
        BOOST_TEST(manager->hasPendingDrop());
        BOOST_TEST(fs::exists(a)); // nothing moves inside the drop
        tree.rescan();             // the folder records are new now
        manager->timer();
        BOOST_TEST(!manager->hasPendingDrop());
        BOOST_TEST(fs::exists(tree.rootPath + "/Keys/A.pxt"));
        BOOST_TEST(fs::exists(tree.rootPath + "/Keys/B.pxt"));
        BOOST_TEST(fs::exists(a) == copy);
    }

    Tree tree;
    PX_Test::LogCapture log;
    const std::string a = tree.writePreset("Bass/A.pxt");
    auto* manager = tree.add<PX_View_PresetManager>({0, 0, 200, 160});
    tree.redraw(manager);
    manager->drop(Tree::rowPoint(manager, 3), 0, 1, static_cast<int32_t>(a.size()), a.c_str()); // FX
    fs::remove(tree.rootPath + "/FX");
    tree.rescan();
    manager->timer();
    BOOST_TEST(log.contains("drop target 'Local/FX' is gone"));
    BOOST_TEST(fs::exists(a));
    // A drop on empty space, or of another kind, is ignored.
    manager->drop(Tree::rowPoint(manager, 9), 0, 1, static_cast<int32_t>(a.size()), a.c_str());
    manager->drop(Tree::rowPoint(manager, 1), 0, 3, static_cast<int32_t>(a.size()), a.c_str());
    BOOST_TEST(!manager->hasPendingDrop());
}

// What another program drops is untrusted: only its first `size` bytes count, and only lines
// naming an existing preset file the list shows reach the library (a preset from outside the
// list's folders is copied, never moved).
BOOST_AUTO_TEST_CASE(foreign_drop_payloads_keep_only_preset_files) {
    Tree tree;
    PX_Test::LogCapture log;
    const std::string inside = tree.writePreset("Bass/In.pxt");
    const std::string outside = tree.home.writeFile("Elsewhere/Out.pxt", tree.nativeText);
    const std::string text = tree.home.writeFile("Elsewhere/notes.txt", "secret");
    const std::string longLine = "/" + std::string(600, 'a') + ".pxt";
    auto* manager = tree.add<PX_View_PresetManager>({0, 0, 200, 160});
    tree.redraw(manager);
    const std::string payload = inside + "\r\n" + outside + "\n" + text + "\n" + tree.home.path() +
                                "/Missing.pxt\n" + tree.rootPath + "/Keys\n" + longLine + "\n\n";
    // No terminator, and bytes after the size that must not count.
    const std::string withTail = payload + "\n" + inside + "X";
    manager->drop(Tree::rowPoint(manager, 7), 0, 1, static_cast<int32_t>(payload.size()),
                  withTail.data()); // Vocals
    manager->timer();
    BOOST_TEST(PresetBridgeKit::filesIn(tree.rootPath + "/Vocals") ==
                   (std::vector<std::string>{"In.pxt", "Out.pxt"}),
               boost::test_tools::per_element());
    BOOST_TEST(!fs::exists(inside));
    BOOST_TEST(fs::exists(outside));
    BOOST_TEST(log.contains("dropped '" + text + "' is no preset file of the list"));
    BOOST_TEST(log.contains("(line too long)"));

    for (const int32_t size : {0, -5, PX_View_PresetManager::kMaxDropSize + 1}) {
        manager->drop(Tree::rowPoint(manager, 7), 0, 1, size, payload.data());
        BOOST_TEST(!manager->hasPendingDrop(), size);
    }
    manager->drop(Tree::rowPoint(manager, 7), 0, 1, 4, nullptr);
    BOOST_TEST(!manager->hasPendingDrop());
}

BOOST_AUTO_TEST_CASE(drop_highlight_follows_the_drag_and_goes_with_it) {
    Tree tree;
    auto* manager = tree.add<PX_View_PresetManager>({0, 0, 200, 160});
    tree.redraw(manager);
    BOOST_TEST(manager->dragOver(Tree::rowPoint(manager, 2), 0, 2) == 0); // another kind
    BOOST_TEST(manager->dragOver(Tree::rowPoint(manager, 2), 0, 1) == 1);
    BOOST_TEST(manager->dragOver(Tree::rowPoint(manager, 9), 0, 1) == 0);
    manager->dragOver(Tree::rowPoint(manager, 2), 0, 1);
    tree.rescan(); // message 62: the highlighted record is gone, and forgotten
    tree.redraw(manager);
    manager->dragLeave();
}

// The tree of 25 folders opened two levels down with Techno current (the view starts at Drums, the
// top-level folder less than a screen above it), a drop highlight on Organ and the scrollbar.
BOOST_AUTO_TEST_CASE(picture_of_the_folder_tree) {
    Tree tree;
    tree.viewMan->setPreference("PresetManager", "Folder Expansion Level", "two down", 1, 1, true);
    auto* manager = tree.add<PX_View_PresetManager>({4, 4, 180, 200});
    manager->setColour(colour(tree.viewMan.get(), "panel", 0xE8E4DCFFu), PX_View_PresetManager::kBackground);
    manager->setColour(colour(tree.viewMan.get(), "ink", 0x202020FFu), PX_View_PresetManager::kText);
    manager->setColour(colour(tree.viewMan.get(), "hilite", 0x3060A0FFu), PX_View_PresetManager::kHiliteBack);
    manager->setColour(colour(tree.viewMan.get(), "hiliteText", 0xFFFFFFFFu),
                       PX_View_PresetManager::kHiliteText);
    manager->setColour(colour(tree.viewMan.get(), "border", 0x808080FFu),
                       PX_View_PresetManager::kScrollBorder);
    manager->setColour(colour(tree.viewMan.get(), "bar", 0x606060FFu), PX_View_PresetManager::kScrollBar);
    tree.enter("Local/Drums/Electronic/Techno");
    manager->receive(nullptr, PX_ViewMsg::kViewInitialized, 0, nullptr);
    tree.redraw(manager);
    manager->dragOver(Tree::rowPoint(manager, 7), 0, 1);
    picture("preset_manager_tree", manager);
    BOOST_TEST(drawnTexts(manager) ==
                   (std::vector<std::string>{"Drums", "Acoustic", "Electronic", "House", "Techno", "FX",
                                             "Keys", "Organ", "Piano", "Grand", "Upright", "Rhodes"}),
               boost::test_tools::per_element());
}

// The label settings are written as five lines and read back; alignments are held to 0..2 and a
// size that is not a number is refused.
BOOST_AUTO_TEST_CASE(label_settings_travel_through_the_skin) {
    Browser browser;
    auto* manager = browser.add<PX_View_PresetManager>({0, 0, 100, 100});
    manager->setName("Folders");
    manager->setLabelText("Folder tree");
    manager->setLabelTextSize(12.5f);
    const std::string lines = written(manager);
    for (const char* line :
         {"name='labeltext' id='0' value='Folder tree'", "name='labelTextAlignment' id='0' value='0'",
          "name='labelTextVAlignment' id='0' value='1'", "name='labelTextSize' id='0' value='12.50'",
          "name='labelTextVOffset' id='0' value='-2.00'"})
        BOOST_TEST(has(lines, line), line);
    auto* copy = browser.add<PX_View_PresetManager>({0, 0, 100, 100});
    copy->setProperty("labeltext", 0, std::string(80, 'L').c_str());
    copy->setProperty("labelTextAlignment", 0, "7");
    copy->setProperty("labelTextVAlignment", 0, "-3");
    copy->setProperty("labelTextSize", 0, "nan");
    copy->setProperty("labelTextVOffset", 0, "3.5");
    BOOST_TEST(std::string(copy->getLabelText()) == std::string(62, 'L'));
    BOOST_TEST(copy->getLabelTextAlignment() == 2);
    BOOST_TEST(copy->getLabelTextVAlignment() == 0);
    BOOST_TEST(copy->getLabelTextSize() == 11.0f);
    BOOST_TEST(copy->getLabelTextVOffset() == 3.5f);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(preset_browser)

// The browser as a skin lays it out: the tree of 25 folders beside the three-column list of the
// current folder's 40 presets (favourites and junk among them, junk hidden, one selected).
BOOST_AUTO_TEST_CASE(picture_of_tree_and_list_side_by_side) {
    Tree tree;
    for (int32_t i = 1; i <= 40; ++i)
        tree.writePreset("Keys/Piano/Piano " + std::to_string(100 + i) + ".pxt");
    tree.viewMan->setPreference("PresetManager", "Folder Expansion Level", "one down", 1, 1, true);
    tree.enter("Local/Keys/Piano");
    ModulePresetList* list = tree.bridge->getModulePresetList(nullptr);
    int32_t n = 0;
    for (PresetListItem* item = tree.bridge->getFirstPreset(nullptr); item; item = item->getNext(true), ++n) {
        if (n % 7 == 2) list->tagPreset(item, "Favourites", true);
        if (n % 9 == 4) list->tagPreset(item, "Junk", true);
    }
    tree.bridge->refreshPresetFolder(nullptr);

    auto* manager = tree.add<PX_View_PresetManager>({0, 0, 160, 240});
    auto* selector = tree.add<PX_View_PresetSelector>({164, 0, 420, 240});
    selector->setColumns(3);
    PX_ViewMan* vm = tree.viewMan.get();
    for (PX_View_PresetPanel* panel :
         {static_cast<PX_View_PresetPanel*>(manager), static_cast<PX_View_PresetPanel*>(selector)}) {
        panel->setColour(colour(vm, "panel", 0xF4F1EAFFu), 0);
        panel->setColour(colour(vm, "ink", 0x202020FFu), 1);
        panel->setColour(colour(vm, "hilite", 0x3060A0FFu), 2);
        panel->setColour(colour(vm, "hiliteText", 0xFFFFFFFFu), 3);
        panel->setColour(colour(vm, "border", 0x808080FFu), 4);
        panel->setColour(colour(vm, "bar", 0x606060FFu), 5);
    }
    selector->setColour(colour(vm, "favText", 0xA06000FFu), PX_View_PresetSelector::kFavText);
    selector->setColour(colour(vm, "favBack", 0xFFE8B0FFu), PX_View_PresetSelector::kFavBack);
    tree.viewMan->getRootControl()->broadcast(0xFFFFFFFFu, PX_ViewMsg::kViewInitialized, 0, nullptr);

    PX_AGG_Context context(584, 240);
    context.setPaintColour(0xFFFFFFFFu);
    context.fillRect({0, 0, 584, 240});
    manager->draw(&context);
    selector->draw(&context);
    tree.bridge->setCurrentPreset("Piano 112", "pxt", nullptr);
    selector->receive(nullptr, PX_ViewMsg::kPresetChanged, 0, nullptr);
    manager->draw(&context);
    selector->draw(&context);
    GuiKit::checkGoldenPicture("preset_browser", context);
    BOOST_TEST(selector->getNumShownPresets() == 36);
    BOOST_TEST(manager->isCurrentFolderShown());
}

BOOST_AUTO_TEST_SUITE_END()
