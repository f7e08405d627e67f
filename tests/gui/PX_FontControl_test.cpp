// Fonts and the font control: the process-wide font list from a fonts folder (extensions in any
// case, at most 8 folders deep), its lifetime across controls and editors, the contexts that
// still hold a font of a list that went, the "font" property and its line, the descriptors, the
// "Font" preferences, the "Font" and "Font Size" menus and their commands, and copying.
#include "PX_Files/PX_VirtualTextFile.h"
#include "PX_View/core/PX_FontControl.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/render/PX_Font.h"
#include "tests/gui/GuiTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every font in the fixture's folder is a copy of this one file, so the tests need it at this
// path; std::filesystem::copy_file throws if the source is missing.
const char* const kVera = "/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf";

// A view manager that records the menu built on it and answers the "Font" preferences it is given.
class MenuViewMan : public PX_ViewMan {
public:
    // One recorded call of addMenuItem or addSubMenu, with its arguments kept as given so the
    // tests can compare parent, value, text, argument, flags and target.
    struct Item {
        int32_t parent, value;
        std::string text;
        int32_t argument;
        uint32_t flags;
        void* target;
    };
    // owner and menuValue come from the last beginMenu, items collects every added item and
    // submenu, shown counts showMenu calls, and withPreferences switches the preference answers
    // on.
    PX_ViewControl* owner = nullptr;
    int32_t menuValue = 0;
    std::vector<Item> items;
    int32_t shown = 0;
    bool withPreferences = false;

    // Clearing items here means a test sees only the latest menu; a path that never calls
    // beginMenu leaves items and owner untouched, so the nested-menu case clears them by hand.
    void beginMenu(PX_ViewControl* control, PX_Point, int32_t value) override {
        owner = control;
        menuValue = value;
        items.clear();
    }
    int32_t addMenuItem(int32_t parent, int32_t value, const char* text, int32_t argument, uint32_t flags,
                        void* target) override {
        items.push_back({parent, value, text, argument, flags, target});
        // Returns the item count after the push, a 1-based position in items, not a submenu id.
        return static_cast<int32_t>(items.size());
    }
    int32_t addSubMenu(int32_t parent, const char* text, int32_t argument) override {
        // A submenu is stored as an item with value -1 and the submenu flag, and gets an id from
        // its own counter starting at 1, so "Font" becomes parent 1 and "Font Size" parent 2 in
        // the menu test.
        items.push_back({parent, -1, text, argument, PX_MenuFlag::kSubMenu, nullptr});
        return ++subMenus;
    }
    bool showMenu(int32_t) override {
        // Reports the menu as shown at once; no choice is ever made through it.
        ++shown;
        return true;
    }
    int32_t getIntPreference(const char* section, const char* key, int32_t defaultValue) override {
        // Outside the "Font" section, or with withPreferences off, the caller's default comes
        // back; inside it FontAlignment reads 2 and every other integer key 0, which is where
        // FontVAlignment gets its 0.
        if (!withPreferences || std::string(section) != "Font") return defaultValue;
        return std::string(key) == "FontAlignment" ? 2 : 0;
    }
    float getFloatPreference(const char* section, const char* key, float defaultValue) override {
        // FontSize reads 12.5 and every other float key 3.0, which is where FontVOffset gets its
        // 3.
        if (!withPreferences || std::string(section) != "Font") return defaultValue;
        return std::string(key) == "FontSize" ? 12.5f : 3.0f;
    }

private:
    // beginMenu never resets this, so submenus of a second menu on the same manager get ids after
    // the first menu's.
    int32_t subMenus = 0;
};

// A fonts folder: Vera.ttf, a second font whose extension is in capitals, a text file, and fonts
// 8 and 9 folders deep.
std::string makeFontsFolder(PX_Test::TempHome& home) {
    namespace fs = std::filesystem;
    const fs::path top = fs::path(home.path()) / "Fonts";
    fs::path deep = top;
    // The eight nested folders put Eight.ttf 8 levels below the top and Nine.ttf 9 levels below,
    // one on each side of the depth limit.
    for (const char* level : {"a", "b", "c", "d", "e", "f", "g", "h"}) deep /= level;
    fs::create_directories(deep / "i");
    fs::copy_file(kVera, top / "Vera.ttf");
    // The same font with its extension in capitals; it is listed as "Second".
    fs::copy_file(kVera, top / "Second.TTF");
    fs::copy_file(kVera, deep / "Eight.ttf");
    fs::copy_file(kVera, deep / "i" / "Nine.ttf");
    // A file that is not a font and must not appear in the list.
    std::ofstream(top / "readme.txt") << "not a font";
    return top.string() + "/";
}

std::vector<std::string> listedNames() {
    std::vector<std::string> names;
    // Follows the next links from the head of the process-wide list; gives an empty vector while
    // no list exists.
    for (PX_Tree* node = PX_Font::getList(); node; node = node->next) names.emplace_back(node->getName());
    return names;
}

struct FontFixture {
    PX_Test::TempHome home;
    // Members are built in declaration order, so home exists before the folder is made in it, and
    // the constructor points viewMan at the folder before any control builds the list.
    std::string folder = makeFontsFolder(home);
    MenuViewMan viewMan;
    FontFixture() { viewMan.setFolder(PX_ViewMan::kFolderFonts, folder.c_str()); }

    // A control the test owns, outside the view manager's tree.
    std::unique_ptr<PX_FontControl> loose(const char* controlName) {
        PX_Rect rect{0, 0, 100, 20};
        // The returned pointer owns the control; destroying it ends that control's use of the font
        // list, which the lifetime test relies on.
        auto control = std::make_unique<PX_FontControl>(&viewMan, &rect);
        control->setName(controlName);
        return control;
    }
    // A top-level control of the view manager, which owns it.
    PX_FontControl* make(const char* controlName = "Label 1") {
        // Ownership passes to the view manager, so the control goes when viewMan is destroyed at
        // the end of the test case, not through the test.
        PX_FontControl* control = loose(controlName).release();
        viewMan.registerControl(control, false);
        return control;
    }
};

} // namespace

BOOST_FIXTURE_TEST_SUITE(PX_FontControl_suite, FontFixture)

BOOST_AUTO_TEST_CASE(the_first_control_lists_the_folders_fonts) {
    // The list exists only while some font control does, so this holds only if every earlier test
    // case's controls are gone.
    BOOST_TEST(PX_Font::getList() == nullptr);
    // Building the control builds the list and makes it the first user.
    PX_FontControl* label = make();
    // Name order ('S' < 'V' < 'a'), depth first; "Nine" lies 9 folders deep and is not listed.
    BOOST_TEST(listedNames() == (std::vector<std::string>{"Second", "Vera", "Eight"}));
    BOOST_TEST(PX_Font::getListUsers() == 1);

    PX_Test::LogCapture log;
    label->setProperty("font", 0, "Vera");
    BOOST_REQUIRE(label->getFont() != nullptr);
    BOOST_TEST(std::string(label->getFont()->getName()) == "Vera");
    // An empty name picks the head of the list, here "Second".
    label->setProperty("font", 0, "");
    BOOST_TEST(label->getFont() == PX_Font::getList());
    // An unknown name clears the font and logs the control's name with the name asked for.
    label->setProperty("font", 0, "Missing");
    BOOST_TEST(label->getFont() == nullptr);
    BOOST_TEST(log.contains("Label 1 - Font unavailable: Missing"));
}

BOOST_AUTO_TEST_CASE(the_list_lives_from_the_first_control_to_the_last) {
    auto first = loose("Label 1");
    auto second = loose("Label 2");
    // Each loose control counts as a user on its own.
    BOOST_TEST(PX_Font::getListUsers() == 2);
    second->setProperty("font", 0, "Vera");

    // A context that drew with the font keeps it past the paint; the list goes with the last
    // control, and the context never touches the font again.
    PX_AGG_Context context(120, 20);
    context.setPaintColour(0.0f, 0.0f, 0.0f, 1.0f);
    context.setFont(second->getFont());
    // Drawing once makes the context hold the font beyond this call.
    context.drawText("Marlo", {0, 0, 120, 20}, 0, false);

    first.reset();
    BOOST_TEST(PX_Font::getList() != nullptr);
    // The last user's destruction frees the list and brings the count to 0.
    second.reset();
    BOOST_TEST(PX_Font::getList() == nullptr);
    BOOST_TEST(PX_Font::getListUsers() == 0);
    // Drawing after the list went must not reach the freed font; the context drops it instead.
    context.drawText("Marlo", {0, 0, 120, 20}, 0, false);
    BOOST_TEST(context.getFont() == nullptr);

    // A new control builds the list anew.
    make("Label 3");
    BOOST_TEST(listedNames() == (std::vector<std::string>{"Second", "Vera", "Eight"}));
    BOOST_TEST(PX_Font::findInList("Vera") != nullptr);
}

BOOST_AUTO_TEST_CASE(closing_the_last_editor_deletes_the_list) {
    {
        MenuViewMan editor;
        editor.setFolder(PX_ViewMan::kFolderFonts, folder.c_str());
        PX_Rect rect{0, 0, 10, 10};
        editor.registerControl(new PX_FontControl(&editor, &rect), false);
        BOOST_TEST(PX_Font::getListUsers() == 1);
    }
    BOOST_TEST(PX_Font::getListUsers() == 0);
    BOOST_TEST(PX_Font::getList() == nullptr);
    PX_Test::LogCapture log;
    // A release with no users left is logged and leaves the count at 0 rather than below.
    PX_Font::releaseList();
    BOOST_TEST(log.contains("releaseList without a user"));
    BOOST_TEST(PX_Font::getListUsers() == 0);
}

BOOST_AUTO_TEST_CASE(settings_come_from_the_font_preferences) {
    PX_FontControl* plain = make();
    // Without preferences a control starts at alignment 1, vertical alignment 1, size 9 and offset
    // -2, and with no font even though the list exists.
    BOOST_TEST(plain->FontAlignment == 1);
    BOOST_TEST(plain->FontVAlignment == 1);
    BOOST_TEST(plain->FontSize == 9.0f);
    BOOST_TEST(plain->FontVOffset == -2.0f);
    BOOST_TEST(plain->getFont() == nullptr);
    viewMan.withPreferences = true;
    // The preferences are read when a control is built, so only controls made after the switch see
    // them.
    PX_FontControl* preferred = make("Label 2");
    BOOST_TEST(preferred->FontAlignment == 2);
    BOOST_TEST(preferred->FontVAlignment == 0);
    BOOST_TEST(preferred->FontSize == 12.5f);
    BOOST_TEST(preferred->FontVOffset == 3.0f);
}

BOOST_AUTO_TEST_CASE(the_font_line_and_the_descriptors) {
    PX_FontControl* label = make();
    PX_VirtualTextFile none;
    label->writeProperties(&none);
    BOOST_TEST(none.text == ""); // no font, and a size of 9 is the descriptor's default
    label->setProperty("font", 0, "Second");
    PX_VirtualTextFile line;
    label->writeProperties(&line);
    BOOST_TEST(line.text == "\nPROPERTY control='Label 1' name='font' id='0' value='Second'");

    PX_PropertyDescriptor d[PX_ViewControl::kMaxDescriptors];
    // The font control's four descriptors are the last n returned, after those that come before
    // them.
    const int32_t n = label->getPropertyDescriptors(d, PX_ViewControl::kMaxDescriptors);
    BOOST_REQUIRE(n >= 4);
    struct Expected {
        const char* name;
        int32_t type;
        void* member;
        float min, max, def;
    };
    const Expected expected[] = {
        {"FontSize", PX_PropertyDescriptor::kFloat, &label->FontSize, 7, 100, 9},
        {"FontVOffset", PX_PropertyDescriptor::kFloat, &label->FontVOffset, -20, 20, -2},
        {"FontAlignment", PX_PropertyDescriptor::kInteger, &label->FontAlignment, 0, 2, 1},
        {"FontVAlignment", PX_PropertyDescriptor::kInteger, &label->FontVAlignment, 0, 2, 1},
    };
    for (int32_t i = 0; i < 4; ++i) {
        const PX_PropertyDescriptor& got = d[n - 4 + i];
        BOOST_TEST(std::string(got.name) == expected[i].name);
        BOOST_TEST(got.type == expected[i].type);
        BOOST_TEST(got.member == expected[i].member);
        BOOST_TEST(got.minValue == expected[i].min);
        BOOST_TEST(got.maxValue == expected[i].max);
        BOOST_TEST(got.defaultValue == expected[i].def);
        BOOST_TEST(got.step == 1.0f);
    }
}

BOOST_AUTO_TEST_CASE(the_font_and_size_menus) {
    PX_FontControl* label = make();
    label->setProperty("font", 0, "Vera");
    // A chosen font and size make their items show in the flags checked below.
    label->FontSize = 18.0f;
    PX_Test::LogCapture log;
    label->buildEditMenu({5, 5});
    BOOST_TEST(viewMan.owner == label);
    BOOST_TEST(viewMan.menuValue == 0x7FFFFFFF);
    BOOST_TEST(viewMan.shown == 1);
    const auto& items = viewMan.items;
    // Title, "Font", three fonts, "Font Size", fifteen sizes: 21 items.
    BOOST_REQUIRE(items.size() == 1u + 1u + 3u + 1u + 15u);
    BOOST_TEST(items[0].text == "Label 1");
    BOOST_TEST((items[1].text == "Font" && items[1].flags == PX_MenuFlag::kSubMenu));
    const char* fonts[] = {"Second", "Vera", "Eight"};
    for (int32_t i = 0; i < 3; ++i) {
        const auto& item = items[2 + i];
        BOOST_TEST(item.parent == 1);
        BOOST_TEST(item.text == fonts[i]);
        BOOST_TEST(item.value == 19);
        // Each font item carries its list node as target, so the command can set the font without
        // a name lookup.
        BOOST_TEST(item.target == PX_Font::findInList(fonts[i]));
        BOOST_TEST(item.flags == (i == 1 ? 0x260000u : 0x220000u));
        BOOST_TEST(log.contains(std::string("inserting ") + fonts[i]));
    }
    BOOST_TEST(items[5].text == "Font Size");
    const int32_t sizes[] = {6, 7, 8, 9, 10, 11, 12, 13, 14, 18, 22, 28, 36, 48, 72};
    for (int32_t i = 0; i < 15; ++i) {
        const auto& item = items[6 + i];
        BOOST_TEST(item.parent == 2);
        BOOST_TEST(item.text == std::to_string(sizes[i]) + "px");
        BOOST_TEST(item.value == 65536 + 19);
        BOOST_TEST(item.argument == sizes[i]);
        BOOST_TEST(item.flags == (sizes[i] == 18 ? 0x260000u : 0x220000u));
    }

    // Inside a subclass's menu: no menu of its own, nothing shown.
    viewMan.items.clear();
    viewMan.owner = nullptr;
    // With false the items go into a menu already begun: no beginMenu, no title, no showMenu, and
    // the call still returns true.
    BOOST_TEST(label->buildEditMenu({5, 5}, false));
    BOOST_TEST(viewMan.owner == nullptr);
    BOOST_TEST(viewMan.shown == 1);
    BOOST_TEST(viewMan.items.size() == 1u + 3u + 1u + 15u);
}

BOOST_AUTO_TEST_CASE(menu_commands_set_the_size_and_the_font) {
    PX_FontControl* label = make();
    // The size item carries the size in its last field; the font item carries the font node in its
    // fourth.
    PX_MenuItem size{nullptr, 0, 65536 + 19, nullptr, 28};
    PX_MenuItem font{nullptr, 0, 19, PX_Font::findInList("Eight"), 0};
    PX_MenuItem other{nullptr, 0, 5, nullptr, 0};
    PX_Test::LogCapture log;
    BOOST_TEST(label->performMenuCommand({0, 0}, 0x7FFFFFFF, 0, &size)); // nothing chosen
    BOOST_TEST(label->FontSize == 9.0f);
    BOOST_TEST(!label->performMenuCommand({0, 0}, 0x7FFFFFFF, 3, &size)); // the base answers
    BOOST_TEST(label->FontSize == 28.0f);
    BOOST_TEST(log.contains("oi, Label 1 FontSize"));
    // The font command takes the node from the item's target and reports itself handled.
    BOOST_TEST(label->performMenuCommand({0, 0}, 0x7FFFFFFF, 4, &font));
    BOOST_TEST(label->getFont() == PX_Font::findInList("Eight"));
    BOOST_TEST(!label->performMenuCommand({0, 0}, 0, 4, &size)); // a run-time menu is the base's
    BOOST_TEST(!label->performMenuCommand({0, 0}, 0x7FFFFFFF, 2, &other));
    // Neither the base's menu nor an unknown value changed the size set by choice 3.
    BOOST_TEST(label->FontSize == 28.0f);
}

BOOST_AUTO_TEST_CASE(copying_font_settings) {
    PX_FontControl* from = make("Label 1");
    PX_FontControl* to = make("Label 2");
    from->setProperty("font", 0, "Second");
    from->FontAlignment = 0;
    from->FontVAlignment = 2;
    from->FontSize = 14.0f;
    from->FontVOffset = 4.0f;
    // The four settings are copied, and the font pointer too, so both controls share one list
    // node.
    from->copyFontSettings(to);
    BOOST_TEST(to->FontAlignment == 0);
    BOOST_TEST(to->FontVAlignment == 2);
    BOOST_TEST(to->FontSize == 14.0f);
    BOOST_TEST(to->FontVOffset == 4.0f);
    BOOST_TEST(to->getFont() == from->getFont());
    PX_Rect rect{0, 0, 10, 10};
    auto* plain = new PX_ViewControl(&viewMan, &rect);
    viewMan.registerControl(plain, false);
    from->copyFontSettings(plain); // not a font control: nothing
    // A null target is accepted and nothing happens.
    from->copyFontSettings(nullptr);
}

BOOST_AUTO_TEST_SUITE_END()
