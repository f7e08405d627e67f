// The editor's popup menu on the test's X server, driven by xdotool from a background script
// while the menu's own loop runs: a click chooses, a submenu under a submenu cascades, the keys
// walk and choose, Escape and a click outside answer 0, a menu taller than the screen scrolls, and
// the levels of the item table (headless).
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/x11/PX_X11Menu.h"
#include "tests/window/WindowTestKit.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

using namespace WindowTest;
namespace utf = boost::unit_test;

namespace {

// Items 1 "Alpha", 2 "Beta" (checked), 3 "-", 4 "More" (submenu 1: 5 "Gamma", 6 "Deeper" (submenu 2:
// 7 "-", 8 "Delta")).
struct Table {
    std::vector<PX_MenuItem> items;
    std::vector<std::string> texts;
    explicit Table(int32_t plainItems = 0) {
        items.push_back({});
        if (plainItems > 0) {
            texts.reserve(static_cast<size_t>(plainItems));
            for (int32_t i = 1; i <= plainItems; ++i) {
                texts.push_back("Item " + std::to_string(i));
                items.push_back({const_cast<char*>(texts.back().c_str()), 0, i, nullptr, 0});
            }
            return;
        }
        items.push_back({const_cast<char*>("Alpha"), 0, 1, nullptr, 0});
        items.push_back({const_cast<char*>("Beta"), PX_MenuFlag::kChecked, 2, nullptr, 0});
        items.push_back({const_cast<char*>("-"), 0, 0, nullptr, 0});
        items.push_back({const_cast<char*>("More"), PX_MenuFlag::kSubMenu, 1, nullptr, 0});
        items.push_back({const_cast<char*>("Gamma"), 1, 5, nullptr, 0});
        items.push_back({const_cast<char*>("Deeper"), PX_MenuFlag::kSubMenu | 1, 2, nullptr, 0});
        items.push_back({const_cast<char*>("-"), 2, 0, nullptr, 0});
        items.push_back({const_cast<char*>("Delta"), 2, 8, nullptr, 0});
    }
    int32_t count() const { return static_cast<int32_t>(items.size()) - 1; }
};

// Shows the menu with the pointer at (200, 200) while the script plays; answers the choice.
int32_t choose(const Table& table, const std::string& script) {
    Display* display = XOpenDisplay(nullptr);
    BOOST_REQUIRE(display);
    xdotool("mousemove 200 200");
    int32_t chosen = -1;
    {
        PX_X11Menu menu(display, nullptr);
        Background input("sleep 0.4; " + script);
        chosen = menu.presentMenu(table.items.data(), table.count(), {0, 0}, 0);
    }
    XCloseDisplay(display);
    return chosen;
}

int32_t levelWidth(const Table& table, const std::vector<PX_X11Menu::Row>& rows) {
    PX_AGG_Context context(1, 1);
    context.setFontSize(PX_X11Menu::kTextSize);
    int32_t width = 0, height = 0;
    PX_X11Menu::measureLevel(&context, table.items.data(), rows, &width, &height);
    return width;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_X11Menu_suite)

// Three levels for a submenu under a submenu; the separator of the inner submenu stays there.
BOOST_AUTO_TEST_CASE(levels_follow_the_parents_of_the_items) {
    const Table table;
    const auto levels = PX_X11Menu::buildLevels(table.items.data(), table.count());
    BOOST_TEST_REQUIRE(levels.size() == 3u);
    const auto items = [](const std::vector<PX_X11Menu::Row>& rows) {
        std::string text;
        for (const auto& row : rows)
            text += std::to_string(row.item) + (row.separator ? "s" : "") +
                    (row.subMenu ? ">" + std::to_string(row.subMenu) : "") + " ";
        return text;
    };
    BOOST_TEST(items(levels[0]) == "1 2 3s 4>1 ");
    BOOST_TEST(items(levels[1]) == "5 6>2 ");
    BOOST_TEST(items(levels[2]) == "7s 8 ");
}

// A click on an item answers its index; the pointer's rows are 20 pixels from 2 below the top.
BOOST_AUTO_TEST_CASE(a_click_chooses_an_item, *utf::precondition(needsDisplay)) {
    const Table table;
    BOOST_TEST(choose(table, "xdotool mousemove 210 232; sleep 0.1; xdotool click 1") == 2);
}

// Submenus cascade beside their rows: "More", then "Deeper", then "Delta" in the third level.
BOOST_AUTO_TEST_CASE(submenus_cascade, *utf::precondition(needsDisplay)) {
    const Table table;
    const auto levels = PX_X11Menu::buildLevels(table.items.data(), table.count());
    const int32_t x2 = 200 + levelWidth(table, levels[0]) - 2; // the second level's left side
    const int32_t y2 = 200 + 50 - 2;                           // "More" is row 4, 50 pixels down
    const int32_t x3 = x2 + levelWidth(table, levels[1]) - 2;
    const int32_t y3 = y2 + 22 - 2;
    const std::string script = "xdotool mousemove 210 260; sleep 0.2; xdotool mousemove " +
                               std::to_string(x2 + 10) + " " + std::to_string(y2 + 32) +
                               "; sleep 0.2; xdotool mousemove " + std::to_string(x3 + 10) + " " +
                               std::to_string(y3 + 20) + "; sleep 0.2; xdotool click 1";
    BOOST_TEST(choose(table, script) == 8);
}

// Keys: Down walks the rows (passing separators), Right opens a submenu, Return chooses; Escape and
// a click outside the menu answer 0.
BOOST_AUTO_TEST_CASE(keys_walk_and_escape_or_outside_cancels, *utf::precondition(needsDisplay)) {
    const Table table;
    BOOST_TEST(choose(table, "xdotool key Down Down Return") == 2);
    BOOST_TEST(choose(table, "xdotool key Down Down Down Right Return") == 5);
    BOOST_TEST(choose(table, "xdotool key Escape") == 0);
    BOOST_TEST(choose(table, "xdotool mousemove 20 20; sleep 0.1; xdotool click 1") == 0);
}

// Sixty items are taller than the 768-pixel screen: the level is cut to the screen and scrolls;
// Up from nothing goes to the last item, which comes into view.
BOOST_AUTO_TEST_CASE(a_tall_menu_scrolls, *utf::precondition(needsDisplay)) {
    const Table table(60);
    BOOST_TEST(choose(table, "xdotool key Up Return") == 60);
    BOOST_TEST(
        choose(table, "xdotool key Up; sleep 0.1; xdotool mousemove 210 755; sleep 0.1; xdotool click 1") ==
        60);
}

BOOST_AUTO_TEST_SUITE_END()
