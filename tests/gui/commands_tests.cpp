// The view manager's four-character commands: the table menus offer, links and folders (opened
// only through xdg-open with an argument vector, the launcher replaced by the test), alignment,
// transform and array of the selection, and the message-box answers.
#include "tests/gui/UndoTestKit.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <filesystem>
#include <limits>

using namespace UndoKit;

namespace {

struct Selected {
    Desk desk;
    ControlKit::Box* first = desk.child({100, 100, 50, 40}, "first");
    ControlKit::Box* second = desk.child({10, 20, 30, 30}, "second");
    ControlKit::Box* third = desk.child({200, 250, 20, 10}, "third");
    PX_RootView* designRoot = nullptr;

    Selected() {
        designRoot = new PX_RootView(desk.viewMan.get(), nullptr);
        desk.root->addControl(designRoot, -1, false);
        desk.viewMan->setDesignRoot(designRoot);
        for (ControlKit::Box* box : {first, second, third}) desk.viewMan->selectControl(box, true);
    }
};

bool same(const PX_Rect& a, const PX_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

int32_t copiesIn(const PX_ViewControl* parent) {
    int32_t count = 0;
    for (const PX_Tree* c = parent->firstChild; c; c = c->next)
        if (std::string(c->getName()) == "copy") ++count;
    return count;
}

} // namespace

BOOST_AUTO_TEST_SUITE(ViewMan_commands)

// Fifteen rows in reading-order codes, a zero code at the end; the menu offers each row as the
// target of its item.
BOOST_AUTO_TEST_CASE(the_command_table_feeds_the_menu) {
    const PX_ViewMan::CommandRow* table = PX_ViewMan::getCommandTable();
    int32_t rows = 0;
    while (table[rows].code) ++rows;
    BOOST_TEST(rows == 15);
    BOOST_TEST(table[2].code == 0x756E646Fu);
    BOOST_TEST(std::string(table[2].text) == "undo");
    BOOST_TEST(std::string(table[13].text) == "message box abort");
    BOOST_TEST(table[13].code == PX_ViewCmd::fourCC("mmDC"));

    Desk desk;
    desk.viewMan->addCommandMenuItems(3, 77);
    BOOST_TEST(desk.viewMan->items.size() == 15u);
    for (std::size_t i = 0; i < desk.viewMan->items.size(); ++i) {
        const auto& item = desk.viewMan->items[i];
        BOOST_TEST(item.parent == 3);
        BOOST_TEST(item.value == 77);
        BOOST_TEST(item.flags == 0u);
        BOOST_TEST(item.target == static_cast<const void*>(&table[i]));
        BOOST_TEST(item.text == table[i].text);
    }
    BOOST_TEST(desk.viewMan->runCommand(PX_ViewCmd::fourCC("zzzz"), nullptr) == 0);
    BOOST_TEST(desk.viewMan->runCommand(0, nullptr) == 0);
}

// '_web' and '_lnk' open only http and https addresses (none: the maker's home page), through
// xdg-open with the address as its one argument; everything else is refused with a log line.
BOOST_AUTO_TEST_CASE(links_open_only_web_addresses) {
    using namespace PX_ViewCmd;
    struct Case {
        uint32_t code;
        const char* text;
        const char* opened; // null: refused
    };
    const Case cases[] = {
        {kWebsite, "https://example.org/page?x=1&y=2", "https://example.org/page?x=1&y=2"},
        {kLink, "http://example.org", "http://example.org"},
        {kLink, "HTTPS://EXAMPLE.ORG/", "HTTPS://EXAMPLE.ORG/"},
        {kLink, "https://example.org/$(reboot);`id`", "https://example.org/$(reboot);`id`"},
        {kWebsite, nullptr, PX_ViewMan::kMakerHomePage},
        {kLink, "", PX_ViewMan::kMakerHomePage},
        {kLink, "file:///etc/passwd", nullptr},
        {kLink, "javascript:alert(1)", nullptr},
        {kLink, "ftp://example.org", nullptr},
        {kLink, "example.org", nullptr},
        {kLink, "/usr/bin/xterm", nullptr},
        {kLink, "-h", nullptr},
        {kLink, "--help https://example.org", nullptr},
        {kLink, "https://", nullptr},
        {kLink, "https:///etc/passwd", nullptr},
        {kLink, "https://exa mple.org", nullptr},
        {kLink, "https://example.org\n--help", nullptr},
        {kLink, "https://example.org\x7f", nullptr},
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("link '" << (c.text ? c.text : "(none)") << "'") {
            Desk desk;
            PX_Test::LogCapture log;
            const int32_t result = desk.viewMan->runCommand(c.code, c.text);
            if (c.opened) {
                BOOST_TEST(result == 1);
                BOOST_REQUIRE(desk.viewMan->launches.size() == 1u);
                BOOST_TEST((desk.viewMan->launches[0] == std::vector<std::string>{"xdg-open", c.opened}));
            } else {
                BOOST_TEST(result == 0);
                BOOST_TEST(desk.viewMan->launches.empty());
                BOOST_TEST(GuiKit::countLines(log, "refused to open link") == 1);
            }
        }
    }
}

// '_dir' opens only an existing folder, never an argument that xdg-open could read as an option;
// without a text it does nothing.
BOOST_AUTO_TEST_CASE(folders_open_only_when_they_exist) {
    PX_Test::TempHome home;
    const std::string file = home.writeFile("Skins/readme.txt", "text");
    const std::string folder = home.path() + "/Skins";
    // A folder whose relative name starts with '-' exists in the working folder.
    const std::string dashed = "-px-undo-test-folder";
    std::filesystem::create_directory(dashed);
    struct Case {
        std::string path;
        bool opened;
    };
    const Case cases[] = {
        {folder, true},  {folder + "/", true},           {file, false}, {home.path() + "/missing", false},
        {dashed, false}, {"https://example.org", false},
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("folder '" << c.path << "'") {
            Desk desk;
            PX_Test::LogCapture log;
            BOOST_TEST(desk.viewMan->runCommand(PX_ViewCmd::kFolder, c.path.c_str()) == (c.opened ? 1 : 0));
            if (c.opened) {
                BOOST_TEST(
                    (desk.viewMan->launches == std::vector<std::vector<std::string>>{{"xdg-open", c.path}}));
            } else {
                BOOST_TEST(desk.viewMan->launches.empty());
                BOOST_TEST(GuiKit::countLines(log, "refused to open folder") == 1);
            }
        }
    }
    std::filesystem::remove(dashed);
    Desk desk;
    PX_Test::LogCapture log;
    BOOST_TEST(desk.viewMan->runCommand(PX_ViewCmd::kFolder, nullptr) == 0);
    BOOST_TEST(desk.viewMan->runCommand(PX_ViewCmd::kFolder, "") == 0);
    BOOST_TEST(desk.viewMan->launches.empty());
    BOOST_TEST(log.pieces().empty());
    // A launch that fails is reported.
    desk.viewMan->launchError = 2;
    BOOST_TEST(desk.viewMan->runCommand(PX_ViewCmd::kLink, "https://example.org") == 0);
    BOOST_TEST(GuiKit::countLines(log, "Error 2 opening link https://example.org") == 1);
}

// The align commands move the rest of the selection to the first control's edge.
BOOST_AUTO_TEST_CASE(align_commands_use_their_alignment_codes) {
    using namespace PX_ViewCmd;
    struct Case {
        uint32_t code;
        PX_Rect second, third;
    };
    const Case cases[] = {
        {kAlignTop, {10, 100, 30, 30}, {200, 100, 20, 10}},
        {kAlignLeft, {100, 20, 30, 30}, {100, 250, 20, 10}},
        {kAlignRight, {120, 20, 30, 30}, {130, 250, 20, 10}},
        {kAlignBottom, {10, 110, 30, 30}, {200, 130, 20, 10}},
    };
    for (const Case& c : cases) {
        Selected s;
        BOOST_TEST(s.desk.viewMan->runCommand(c.code, nullptr) == 1);
        BOOST_TEST(same(s.first->bounds, {100, 100, 50, 40}));
        BOOST_TEST(same(s.second->bounds, c.second));
        BOOST_TEST(same(s.third->bounds, c.third));
    }
    // One selected control has nothing to align to.
    Selected s;
    s.desk.viewMan->selectControl(nullptr, false);
    s.desk.viewMan->selectControl(s.second, true);
    BOOST_TEST(s.desk.viewMan->runCommand(kAlignTop, nullptr) == 0);
    BOOST_TEST(same(s.second->bounds, {10, 20, 30, 30}));
}

// 'xfrm' moves by TF_x, TF_y pixels and scales by TF_w, TF_h percent, held to 25 to 400.
BOOST_AUTO_TEST_CASE(transform_moves_and_scales_the_selection) {
    constexpr int32_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int32_t highest = std::numeric_limits<int32_t>::max();
    struct Case {
        int32_t x, y, w, h;
        PX_Rect second;
    };
    const Case cases[] = {
        {10, -5, 100, 100, {20, 15, 30, 30}},    {0, 0, 200, 50, {10, 20, 60, 15}},
        {0, 0, 1000, 10, {10, 20, 120, 7.5f}},   {3, -2, 150, 100, {13, 18, 45, 30}},
        {0, 0, 100, lowest, {10, 20, 30, 7.5f}}, {0, 0, highest, 100, {10, 20, 120, 30}},
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("TF " << c.x << " " << c.y << " " << c.w << " " << c.h) {
            Selected s;
            s.desk.viewMan->selectControl(nullptr, false);
            s.desk.viewMan->selectControl(s.second, true);
            s.designRoot->transformX = c.x;
            s.designRoot->transformY = c.y;
            s.designRoot->transformW = c.w;
            s.designRoot->transformH = c.h;
            BOOST_TEST(s.desk.viewMan->runCommand(PX_ViewCmd::kTransform, nullptr) == 1);
            BOOST_TEST(same(s.second->bounds, c.second));
        }
    }
    // The whole selection moves; without a selection nothing happens.
    Selected s;
    s.designRoot->transformX = 5;
    BOOST_TEST(s.desk.viewMan->runCommand(PX_ViewCmd::kTransform, nullptr) == 1);
    BOOST_TEST(same(s.first->bounds, {105, 100, 50, 40}));
    BOOST_TEST(same(s.third->bounds, {205, 250, 20, 10}));
    s.desk.viewMan->selectControl(nullptr, false);
    BOOST_TEST(s.desk.viewMan->runCommand(PX_ViewCmd::kTransform, nullptr) == 0);
}

// One undo takes a transform back whole: every control of the selection and of the selected
// controls' subtrees gets its whole rectangle back (position and size, sides below a mouse
// resize's 6-pixel limit included), and redo gives the transformed rectangles again. A move alone
// is undone as well.
BOOST_AUTO_TEST_CASE(transform_is_undone_and_redone_whole) {
    Selected s;
    auto* inner = new ControlKit::Box(s.desk.viewMan.get(), {110, 110, 20, 10}, "inner");
    s.first->addControl(inner, -1, false);
    auto* innerOfSecond = new ControlKit::Box(s.desk.viewMan.get(), {20, 30, 10, 10}, "inner of second");
    s.second->addControl(innerOfSecond, -1, false);
    const std::vector<PX_ViewControl*> controls{s.first, s.second, s.third, inner, innerOfSecond};
    auto rects = [&] {
        std::vector<PX_Rect> all;
        for (const PX_ViewControl* c : controls) all.push_back(c->bounds);
        return all;
    };
    auto sameRects = [](const std::vector<PX_Rect>& a, const std::vector<PX_Rect>& b) {
        for (size_t i = 0; i < a.size(); ++i)
            if (!same(a[i], b[i])) return false;
        return true;
    };
    const std::vector<PX_Rect> before = rects();
    s.designRoot->transformX = 4;
    s.designRoot->transformY = -2;
    s.designRoot->transformW = 200;
    s.designRoot->transformH = 50;
    BOOST_TEST(s.desk.viewMan->runCommand(PX_ViewCmd::kTransform, nullptr) == 1);
    const std::vector<PX_Rect> after = rects();
    BOOST_TEST(same(s.first->bounds, {104, 98, 100, 20}));
    BOOST_TEST(same(inner->bounds, {124, 103, 40, 5})); // scaled about its parent's corner
    BOOST_TEST(same(s.third->bounds, {204, 248, 40, 5}));

    BOOST_TEST(s.desk.viewMan->runCommand(PX_ViewCmd::kUndo, nullptr) == 1);
    BOOST_TEST(sameRects(rects(), before));
    BOOST_TEST(s.desk.viewMan->runCommand(PX_ViewCmd::kRedo, nullptr) == 1);
    BOOST_TEST(sameRects(rects(), after));
    BOOST_TEST(s.desk.viewMan->runCommand(PX_ViewCmd::kUndo, nullptr) == 1);
    BOOST_TEST(sameRects(rects(), before));

    s.designRoot->transformW = s.designRoot->transformH = 100;
    BOOST_TEST(s.desk.viewMan->runCommand(PX_ViewCmd::kTransform, nullptr) == 1);
    BOOST_TEST(same(inner->bounds, {114, 108, 20, 10}));
    BOOST_TEST(s.desk.viewMan->runCommand(PX_ViewCmd::kUndo, nullptr) == 1);
    BOOST_TEST(sameRects(rects(), before));
}

// 'xarr' makes the row of clones continue at the offset between the first selected control and
// its design master, up to the clone-array count (held to 2 to 16); a count of 2 only logs.
BOOST_AUTO_TEST_CASE(array_continues_a_row_of_clones) {
    struct Case {
        int32_t count;
        int32_t logged;
        int32_t made;
    };
    for (const Case& c : {Case{2, 2, 0}, Case{4, 4, 2}, Case{-5, 2, 0}, Case{99, 16, 14}}) {
        BOOST_TEST_CONTEXT("clone-array count " << c.count) {
            Desk desk;
            auto* designRoot = new PX_RootView(desk.viewMan.get(), nullptr);
            desk.root->addControl(designRoot, -1, false);
            desk.viewMan->setDesignRoot(designRoot);
            designRoot->cloneArrayCount = c.count;
            Clock* master = desk.clock({10, 10, 20, 20}, "master");
            Clock* clone = desk.clock({40, 15, 20, 20}, "clone");
            clone->setDesignMaster(master);
            desk.viewMan->selectControl(clone, true);
            PX_Test::LogCapture log;
            BOOST_TEST(desk.viewMan->runCommand(PX_ViewCmd::kArray, nullptr) == 1);
            BOOST_TEST(GuiKit::countLines(log, "doing " + std::to_string(c.logged) + " clones now...") == 1);
            BOOST_TEST(copiesIn(desk.root) == c.made);
            PX_ViewControl* last = desk.viewMan->getSelection();
            BOOST_TEST(desk.viewMan->getFocusControl() == (c.made ? last : nullptr));
            if (c.made) {
                BOOST_TEST(last->getNextSelected() == nullptr);
                BOOST_TEST(same(last->bounds, {40.0f + 30.0f * static_cast<float>(c.made),
                                               15.0f + 5.0f * static_cast<float>(c.made), 20, 20}));
            }
        }
    }
    // A first selected control without a design master: nothing.
    Desk desk;
    auto* designRoot = new PX_RootView(desk.viewMan.get(), nullptr);
    desk.root->addControl(designRoot, -1, false);
    desk.viewMan->setDesignRoot(designRoot);
    designRoot->cloneArrayCount = 5;
    desk.viewMan->selectControl(desk.clock({10, 10, 20, 20}, "alone"), true);
    PX_Test::LogCapture log;
    BOOST_TEST(desk.viewMan->runCommand(PX_ViewCmd::kArray, nullptr) == 0);
    BOOST_TEST(log.pieces().empty());
}

// The message-box commands answer the box on screen and close it; without one they do nothing.
// 'rmaM' clears the MIDI assignments.
BOOST_AUTO_TEST_CASE(message_box_commands_answer_the_current_box) {
    Desk desk;
    for (uint32_t code : {PX_ViewCmd::kBoxConfirm, PX_ViewCmd::kBoxAbort, PX_ViewCmd::kBoxDisagree})
        BOOST_TEST(desk.viewMan->runCommand(code, nullptr) == 0);
    desk.viewMan->queueMessageBox(new MessageBox(desk.journal, "box"));
    BOOST_TEST(desk.viewMan->runCommand(PX_ViewCmd::kBoxConfirm, nullptr) == 0); // queued, not shown
    desk.viewMan->idle();
    desk.take();
    BOOST_TEST(desk.viewMan->runCommand(PX_ViewCmd::kBoxDisagree, nullptr) == 1);
    BOOST_TEST((desk.take() == Journal{"abort box", "close box"}));
    BOOST_TEST(desk.viewMan->runCommand(PX_ViewCmd::kClearMidiAssigns, nullptr) == 1);
    BOOST_TEST((desk.take() == Journal{"clear MIDI assigns"}));
}

BOOST_AUTO_TEST_SUITE_END()
