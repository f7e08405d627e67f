#include "tests/gui/ViewManPaintKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <string>
#include <vector>

using PaintKit::Fixture;

namespace {

constexpr int32_t kFloatKinds[] = {k_float, k_integer, k_complex};
constexpr PX_PortDefinition kValuePort[] = {{0, "Value", 3, kFloatKinds}};

// Records the menu commands and text-entry ends that reach it; answers menu commands as told.
class MenuProbe : public PX_ViewControl {
public:
    explicit MenuProbe(PX_ViewMan* viewManager) : PX_ViewControl(viewManager) { init(0, 1, kValuePort); }
    bool performMenuCommand(PX_Point point, int32_t menuValue, int32_t index, void* item) override {
        commands.push_back(std::to_string(static_cast<int32_t>(point.x)) + "," +
                           std::to_string(static_cast<int32_t>(point.y)) + ":" + std::to_string(menuValue) +
                           ":" + std::to_string(index) + ":" + static_cast<PX_MenuItem*>(item)->text);
        return answer;
    }
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override {
        if (message == PX_ViewMsg::kTextEntryDone) {
            ends.push_back(std::to_string(argument) + ":" +
                           (pointer ? static_cast<const char*>(pointer) : "none"));
            if (restartOnEnd) viewMan->beginTextInput(this, 32, name, 9, false);
        }
        PX_ViewControl::receive(sender, message, argument, pointer);
    }
    std::vector<std::string> commands;
    std::vector<std::string> ends;
    bool answer = true;
    bool restartOnEnd = false;
};

// The popup a test scripts: answers the next choice and keeps what it was shown.
class ScriptedMenu : public PX_MenuPresenter {
public:
    int32_t presentMenu(const PX_MenuItem* items, int32_t count, PX_Point position, int32_t mode) override {
        shown.clear();
        for (int32_t i = 0; i <= count; ++i) shown.push_back(items[i].text ? items[i].text : "");
        lastPosition = position;
        lastMode = mode;
        return choice;
    }
    int32_t choice = 0;
    std::vector<std::string> shown;
    PX_Point lastPosition;
    int32_t lastMode = -1;
};

// The entry window a test scripts: opens (or not) and keeps what it was given.
class ScriptedEntry : public PX_TextEntryPresenter {
public:
    bool openTextEntry(PX_ViewMan*, const char* text, int32_t maxLength, bool multiline,
                       PX_Point position) override {
        opened.push_back(std::string(text) + "|" + std::to_string(maxLength) + "|" +
                         (multiline ? "multi" : "single") + "|" +
                         std::to_string(static_cast<int32_t>(position.x)));
        return opens;
    }
    void closeTextEntry() override { ++closes; }
    bool opens = true;
    std::vector<std::string> opened;
    int32_t closes = 0;
};

struct MenuFixture : Fixture {
    MenuFixture() {
        viewMan->setMenuPresenter(&popup);
        viewMan->setTextEntryPresenter(&entry);
        owner = new MenuProbe(viewMan.get());
        owner->bounds = {70, 30, 20, 20};
        root->addControl(owner, -1, false);
    }
    ScriptedMenu popup;
    ScriptedEntry entry;
    MenuProbe* owner;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_ViewMan_Menu_suite)

// The table: item 0 is the header; a separator never opens the menu or follows another; owned
// texts are copied (at most 63 characters) and freed by endMenu; submenus number from 1 and
// parent their items.
BOOST_AUTO_TEST_CASE(menu_items_separators_and_owned_texts) {
    MenuFixture f;
    PX_ViewMan& vm = *f.viewMan;
    vm.beginMenu(f.owner, {5, 6}, 0x7FFFFFFF);
    const PX_MenuItem* header = vm.getMenuItem(0);
    BOOST_TEST(std::string(header->text) == "MainMenu");
    BOOST_TEST(header->flags == PX_MenuFlag::kSubMenu);
    BOOST_TEST(header->value == 0x7FFFFFFF);
    BOOST_TEST(vm.addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr) == 0);
    BOOST_TEST(vm.getMenuItemCount() == 0);
    BOOST_TEST(vm.addMenuItem(0, 5 | (1 << 16), "first", 3, PX_MenuFlag::kCheckable | PX_MenuFlag::kChecked,
                              &vm) == 1);
    BOOST_TEST(vm.addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr) == 2);
    BOOST_TEST(vm.addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr) == 0);
    const int32_t sub = vm.addSubMenu(0, "More", 4);
    BOOST_TEST(sub == 1);
    const std::string hundred(100, 'a');
    char source[128];
    std::strcpy(source, hundred.c_str());
    const int32_t owned = vm.addMenuItem(sub, 7, source, 0, PX_MenuFlag::kOwnedText, nullptr);
    source[0] = 'z'; // the item keeps its copy
    const PX_MenuItem* item = vm.getMenuItem(owned);
    BOOST_TEST(std::string(item->text) == std::string(63, 'a'));
    BOOST_TEST(item->flags == (PX_MenuFlag::kOwnedText | 1u));
    const PX_MenuItem* first = vm.getMenuItem(1);
    BOOST_TEST(first->value == (5 | (1 << 16)));
    BOOST_TEST(first->argument == 3);
    BOOST_TEST(first->target == &vm);
    const PX_MenuItem* subItem = vm.getMenuItem(3);
    BOOST_TEST(subItem->flags == PX_MenuFlag::kSubMenu);
    BOOST_TEST(subItem->value == 1);
    BOOST_TEST(subItem->argument == 4);

    PX_Test::LogCapture log;
    vm.sortMenus();
    vm.endMenu();
    BOOST_TEST(GuiKit::countLines(
                   log, "PX_ViewMan::sortMenus() is not yet ready to go (Cocoa menu Index bug)") == 1);
    BOOST_TEST(GuiKit::countLines(log, "PX_ViewMan::endMenu() freeing " + std::string(63, 'a')) == 1);
    BOOST_TEST(item->text == nullptr);
    BOOST_TEST(item->flags == 0u);
}

// Beyond 8191 items the last one is overwritten (its owned text freed), beyond 255 submenus the
// count stays; both are logged and the menu keeps working. A parent that is no submenu yet puts
// the item at the top.
BOOST_AUTO_TEST_CASE(menu_limits_keep_the_last_slot) {
    MenuFixture f;
    PX_ViewMan& vm = *f.viewMan;
    vm.beginMenu(f.owner, {}, 0);
    PX_Test::LogCapture log;
    for (int32_t i = 0; i < PX_ViewMan::kNumMenuItems + 5; ++i)
        vm.addMenuItem(0, i, "item", 0, PX_MenuFlag::kOwnedText, nullptr);
    BOOST_TEST(vm.getMenuItemCount() == PX_ViewMan::kNumMenuItems - 1);
    BOOST_TEST(vm.getMenuItem(PX_ViewMan::kNumMenuItems - 1)->value == PX_ViewMan::kNumMenuItems + 4);
    BOOST_TEST(GuiKit::countLines(log, "WARNING: more than max MenuItems!") == 6);
    vm.endMenu();

    vm.beginMenu(f.owner, {}, 0);
    for (int32_t i = 0; i < PX_ViewMan::kMaxSubMenus + 2; ++i) vm.addSubMenu(0, "sub", 0);
    BOOST_TEST(vm.getSubMenuCount() == PX_ViewMan::kMaxSubMenus);
    BOOST_TEST(GuiKit::countLines(log, "WARNING: more than max SubMenus!") == 2);
    vm.beginMenu(f.owner, {}, 0);
    BOOST_TEST(vm.addMenuItem(3, 0, "orphan", 0, 0, nullptr) == 1);
    BOOST_TEST((vm.getMenuItem(1)->flags & PX_MenuFlag::kParentMask) == 0u);
    // A menu begun again before its end frees what it owned (the sanitizer's leak check).
    vm.addMenuItem(0, 0, "owned", 0, PX_MenuFlag::kOwnedText, nullptr);
    vm.beginMenu(f.owner, {}, 0);
}

// The presenter shows the table; a choice reaches the owner with the menu's position and value,
// and the menu ends. Submenu headers, separators, nothing chosen and indexes beyond the table
// reach nobody; without a presenter nothing is shown.
BOOST_AUTO_TEST_CASE(show_menu_hands_the_choice_to_the_owner) {
    MenuFixture f;
    PX_ViewMan& vm = *f.viewMan;
    const auto build = [&] {
        vm.beginMenu(f.owner, {12, 34}, 0x7FFFFFFF);
        vm.addMenuItem(0, 5, "rename", 0, PX_MenuFlag::kOwnedText, nullptr);
        vm.addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
        vm.addSubMenu(0, "More", 0);
    };
    struct Case {
        int32_t choice;
        std::vector<std::string> commands;
    };
    const Case cases[] = {{1, {"12,34:2147483647:1:rename"}}, {2, {}}, {3, {}}, {0, {}}, {99, {}}, {-1, {}}};
    for (const Case& c : cases) {
        f.owner->commands.clear();
        build();
        f.popup.choice = c.choice;
        BOOST_TEST(!vm.showMenu(4));
        BOOST_TEST(f.owner->commands == c.commands);
        BOOST_TEST(vm.getMenuItem(1)->text == nullptr); // ended: the owned text is freed
    }
    BOOST_TEST((f.popup.shown == std::vector<std::string>{"MainMenu", "rename", "-", "More"}));
    BOOST_TEST(f.popup.lastPosition.x == 12.0f);
    BOOST_TEST(f.popup.lastMode == 4);

    vm.setMenuPresenter(nullptr);
    f.owner->commands.clear();
    build();
    BOOST_TEST(!vm.showMenu(0));
    BOOST_TEST(f.owner->commands.empty());
    vm.endMenu();
}

// An item flagged for the selection goes to every selected control when the owner is selected;
// when none of them answers, the owner gets it. A menu whose owner went away reaches nobody.
BOOST_AUTO_TEST_CASE(menu_commands_for_the_selection_and_a_vanished_owner) {
    MenuFixture f;
    PX_ViewMan& vm = *f.viewMan;
    auto* other = new MenuProbe(&vm);
    f.root->addControl(other, -1, false);
    f.owner->setFlags(PX_ControlFlag::kSelected, true);
    f.owner->nextSelected = other;
    f.viewMan->setSelectionHead(f.owner);
    PX_MenuItem item{const_cast<char*>("all"), PX_MenuFlag::kAllSelected, 0, nullptr, 0};
    BOOST_TEST(vm.performMenuCommand(f.owner, {1, 2}, 0, 3, &item));
    BOOST_TEST(f.owner->commands.size() == 1u);
    BOOST_TEST(other->commands.size() == 1u);
    f.owner->answer = other->answer = false;
    BOOST_TEST(!vm.performMenuCommand(f.owner, {1, 2}, 0, 3, &item));
    BOOST_TEST(f.owner->commands.size() == 3u); // the selection's, then its own
    item.flags = 0;
    vm.performMenuCommand(f.owner, {1, 2}, 0, 3, &item);
    BOOST_TEST(other->commands.size() == 2u);
    f.viewMan->setSelectionHead(nullptr);

    vm.beginMenu(other, {}, 0);
    vm.addMenuItem(0, 1, "gone", 0, 0, nullptr);
    other->unlink();
    delete other;
    f.popup.choice = 1;
    vm.showMenu(0); // under the sanitizers: the freed owner is not called
}

// A text entry: the presenter opens it at the control with its text; a second one is refused
// while it is open; OK writes at most maxLength - 1 characters with line ends as line feeds and
// the control hears message 58 with its argument and buffer; Cancel leaves the text.
BOOST_AUTO_TEST_CASE(text_entry_through_the_presenter) {
    MenuFixture f;
    PX_ViewMan& vm = *f.viewMan;
    char text[32] = "Knob 1";
    vm.beginTextInput(f.owner, 32, text, 6, false);
    BOOST_TEST((f.entry.opened == std::vector<std::string>{"Knob 1|32|single|70"}));
    BOOST_TEST(vm.getTextEntryControl() == f.owner);
    PX_Test::LogCapture log;
    char other[8] = "x";
    vm.beginTextInput(f.owner, 8, other, 1, true);
    BOOST_TEST(
        GuiKit::countLines(
            log, "not starting new text input, because there seems to be one other open input window") == 1);
    BOOST_TEST(vm.getTextEntryCount() == 1);
    vm.finishTextInput(std::string(40, 'n').c_str());
    BOOST_TEST(std::string(text) == std::string(31, 'n'));
    BOOST_TEST((f.owner->ends == std::vector<std::string>{"6:" + std::string(31, 'n')}));
    BOOST_TEST(vm.getTextEntryCount() == 0);
    BOOST_TEST(vm.getTextEntryControl() == nullptr);
    BOOST_TEST(f.entry.closes == 1);
    BOOST_TEST(GuiKit::countLines(log, "PX_ViewMan::abortTextInput()") == 1);
    BOOST_TEST(GuiKit::countLines(log, "PX_ViewMan::abortTextInput called") == 1);

    struct Case {
        const char* typed;
        const char* stored;
    };
    const Case lineEnds[] = {
        {"a\r\nb", "a\nb"}, {"a\rb", "a\nb"}, {"a\n\rb", "a\nb"}, {"a\nb\n", "a\nb\n"}, {"", ""}};
    for (const Case& c : lineEnds) {
        char multi[16] = "old";
        vm.beginTextInput(f.owner, 16, multi, 0, true);
        vm.finishTextInput(c.typed);
        BOOST_TEST(std::string(multi) == c.stored);
    }

    char kept[16] = "keep me";
    vm.beginTextInput(f.owner, 16, kept, 2, false);
    vm.abortTextInput(); // Cancel
    BOOST_TEST(std::string(kept) == "keep me");
    BOOST_TEST(f.owner->ends.back() == "2:keep me");
    vm.finishTextInput("late"); // no entry open: nothing written
    BOOST_TEST(std::string(kept) == "keep me");
}

// An entry that cannot be shown (no presenter, or its window fails) answers Cancel at once; a
// control may start its next entry from the end message; a control that goes away during its
// entry ends it without a message, and a late OK writes nowhere.
BOOST_AUTO_TEST_CASE(text_entry_that_cannot_be_shown_or_whose_control_goes) {
    MenuFixture f;
    PX_ViewMan& vm = *f.viewMan;
    char text[32] = "name";
    f.entry.opens = false;
    vm.beginTextInput(f.owner, 32, text, 1, false);
    BOOST_TEST((f.owner->ends == std::vector<std::string>{"1:name"}));
    BOOST_TEST(vm.getTextEntryCount() == 0);
    vm.setTextEntryPresenter(nullptr);
    vm.beginTextInput(f.owner, 32, text, 2, false);
    BOOST_TEST(f.owner->ends.back() == "2:name");
    BOOST_TEST(vm.getTextEntryCount() == 0);

    vm.setTextEntryPresenter(&f.entry);
    f.entry.opens = true;
    f.owner->restartOnEnd = true;
    vm.beginTextInput(f.owner, 32, text, 3, false);
    vm.abortTextInput();
    BOOST_TEST(vm.getTextEntryCount() == 1); // the one the control started from its end message
    f.owner->restartOnEnd = false;
    const int32_t closes = f.entry.closes;
    f.owner->unlink();
    delete f.owner;
    BOOST_TEST(vm.getTextEntryCount() == 0);
    BOOST_TEST(f.entry.closes == closes + 1);
    PX_Test::LogCapture log;
    vm.finishTextInput("after");
    BOOST_TEST(GuiKit::countLines(log, "no text entry is open") == 1);
}

// Typed numbers are values of the parameter: they go through its travel curve backwards before
// changeValue, so a skewed parameter gets exactly the typed value; out-of-range values are held at
// the range, integers rounded, and what is not a number (in the C locale) changes nothing.
BOOST_AUTO_TEST_CASE(typed_values_map_through_the_inverse_curve) {
    MenuFixture f;
    const int32_t tape = f.bridge->addModule("Tape", "Tape Machine");
    const int32_t drive =
        f.bridge->addParameter(tape, ParameterInfo("Drive", "Drive", k_float, 0, 10, 5, 0.2f, ""));
    const int32_t steps =
        f.bridge->addParameter(tape, ParameterInfo("Steps", "Steps", k_integer, -10, 10, 0, ""));
    f.bridge->initialize(f.viewMan.get());
    f.owner->connectParameter("Value", "Tape", "Drive", nullptr);
    struct Case {
        const char* typed;
        bool taken;
        float written;
    };
    const Case cases[] = {{"2.5", true, 2.5f}, {" 7 ", true, 7.0f}, {"+1", true, 1.0f}, {"25", true, 10.0f},
                          {"-3", true, 0.0f},  {"0,5", false, 0},   {"abc", false, 0},  {"", false, 0},
                          {"1e40", false, 0},  {"nan", false, 0},   {"2.5dB", false, 0}};
    PX_ViewMan& vm = *f.viewMan;
    for (const Case& c : cases) {
        f.bridge->writes.clear();
        BOOST_TEST_CONTEXT(c.typed) {
            BOOST_TEST(vm.enterTypedValue(f.owner, 0, c.typed) == c.taken);
            if (c.taken) {
                BOOST_TEST_REQUIRE(f.bridge->writes.size() == 1u);
                BOOST_TEST(f.bridge->writes[0].index == drive);
                BOOST_TEST(f.bridge->writes[0].value == c.written, boost::test_tools::tolerance(0.02f));
            } else {
                BOOST_TEST(f.bridge->writes.empty());
            }
        }
    }
    f.owner->connectParameter("Value", "Tape", "Steps", nullptr);
    f.bridge->writes.clear();
    BOOST_TEST(vm.enterTypedValue(f.owner, 0, "3.6"));
    BOOST_TEST(f.bridge->writes.at(0).value == 4.0f);
    BOOST_TEST(f.bridge->writes.at(0).index == steps);
    BOOST_TEST(!vm.enterTypedValue(f.owner, 1, "3")); // no such port
    BOOST_TEST(!vm.enterTypedValue(nullptr, 0, "3"));
}

BOOST_AUTO_TEST_SUITE_END()
