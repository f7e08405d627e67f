/*
 * These are Boost tests for PX_View_PreferencesMenu. The Prefs fixture fills the view manager's
 * preference store with choice lists, builds the menu and offers helpers to list its display
 * groups, apply skin rules and click a value box. The tests pick an answer with choose before
 * openPopup clicks the box, so the popup's reply then reaches the menu's command handling. WireIn
 * records object-tree messages so a test can count how often the menu tells listeners about a
 * change. The tests cover grouping, rule parsing and writing, truncation, popup items, side
 * effects of choices, scrolling, clamped skin values and a reference picture.
 */
#include "PX_View/panels/PX_View_PreferencesMenu.h"

#include "ObjectLibrary/PX_PreferenceRecord.h"
#include "tests/panels/PanelKit.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Group = PX_View_PreferencesMenu::PreferencesMenuGroup;

// A control that keeps the object-tree messages it hears (the patch-wire controls' stand-in).
class WireIn : public PX_ViewControl {
public:
    explicit WireIn(PX_ViewMan* viewManager) : PX_ViewControl(viewManager) { setName("wires"); }
    // Records the message and then forwards it to the base class, so the control still handles it
    // normally. Tests only count message 88 here.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override {
        heard.push_back(message);
        PX_ViewControl::receive(sender, message, argument, pointer);
    }
    std::vector<int32_t> heard;
};

// A store with preferences of the three kinds of section (added in this order, so the store
// lists them newest first): "AllViews" (GUI size, gamma, the skin, key control), "AudioPrefs"
// (latency, smoothing, an NKS switch) and "Wire In" (weight, transparency), and one preference
// without choices.
struct Prefs : PanelKit::Desk {
    // The AllViews section holds the size, gamma, skin and key-control preferences.
    // "SmoothMidiCtrls" gets "odd", which is none of its choices, so its box shows "-select-".
    // "Orphan" has no choices, so the menu logs it and leaves it out.
    Prefs() {
        add("AllViews", "DefaultUISize", "100%", {"70%", "100%", "150%", "200%"});
        add("AllViews", "Graphics Gamma", "neutral", {"brighter", "bright", "neutral", "dark", "darker"});
        add("AllViews", "DefaultSkin", "Light", {"Light", "Dark", "Gone"});
        add("AllViews", "KeyControl", "NO", {"YES", "NO"});
        add("AudioPrefs", "BaseLatencyBuffer16", "YES", {"YES", "NO"});
        add("AudioPrefs", "SmoothMidiCtrls", "odd", {"OFF", "LIGHT", "SMOOTH"});
        add("AudioPrefs", "NKS Auto Map", "YES", {"YES", "NO"});
        add("Wire In", "WireWeight", "thick", {"thick", "slim"});
        add("Wire In", "WireTransparency", "50", {"0", "50", "100"});
        add("Wire In", "Orphan", "x", {});
        menu = make<PX_View_PreferencesMenu>("PreferencesMenu", {10, 10, 430, 300});
    }
    // Writes the value, fetches the record the store created for it, and then attaches the choices
    // as one flat block of fixed-size text slots. AudioPrefs entries are written with type 3 and
    // all others with type 1.
    void add(const char* section, const char* key, const char* value, std::vector<std::string> choices) {
        PX_PreferencesView& store = *vm->store;
        const int32_t type = std::string(section) == "AudioPrefs" ? 3 : 1;
        // REQUIRE stops the fixture at once if the store refuses the value, because the record
        // lookup below would then return nothing to fill.
        BOOST_TEST_REQUIRE(store.setPreferenceValue(section, key, value, 0, type,
                                                    PX_PreferenceNames("navo", "Marlo"), false, false));
        PX_PreferenceRecord* record = store.getSetupPreferences(section, key, 0);
        // The buffer is zero-filled, so a choice shorter than its slot stays NUL-terminated. For
        // example, four choices take 128 bytes, and "150%" starts at offset 64.
        std::vector<char> texts(choices.size() * PX_PreferenceRecord::kTextSize, 0);
        for (std::size_t i = 0; i < choices.size(); ++i)
            std::copy(choices[i].begin(), choices[i].end(),
                      texts.begin() + static_cast<std::ptrdiff_t>(i * 32));
        record->copyChoices(reinterpret_cast<const char(*)[32]>(texts.data()),
                            static_cast<int32_t>(choices.size()));
        record->uiInfo.uiKind = 0;
    }
    // "group: key key ..." per display group that holds preferences.
    std::vector<std::string> shown() {
        std::vector<std::string> lines;
        for (const auto& group : menu->getDisplayGroups()) {
            std::string line = std::string(group->name) + ":";
            for (const PX_PreferenceRecord* p : group->preferences)
                line += " " + std::string(p->displayName[0] ? p->displayName : p->property);
            lines.push_back(line);
        }
        return lines;
    }
    // Sets a skin property with id 0 on the menu, the same path a parsed PROPERTY line takes.
    void rule(const char* name, const char* value) { menu->setProperty(name, 0, value); }
    // Opens the popup of the value box of the preference shown with that name.
    void openPopup(const std::string& shownName) {
        // Drawing first lays out the value boxes, so getValueBoxes has rectangles to hit.
        PanelKit::drawnTexts({menu});
        for (const auto& box : menu->getValueBoxes()) {
            const PX_PreferenceRecord* p = box.preference;
            if (shownName != (p->displayName[0] ? p->displayName : p->property)) continue;
            // Box rectangles are relative to the menu, which sits at 10,10. The click goes 5
            // pixels inside the box's corner.
            menu->mouseDown({10.0f + box.rect.x + 5.0f, 10.0f + box.rect.y + 5.0f}, 0);
            return;
        }
        BOOST_FAIL("no value box for " << shownName);
    }
    std::string stored(const char* section, const char* key) {
        // Entries recorded by the view manager are keyed "section/key/0". "(none)" shows that a
        // value went to the store without passing through it.
        auto found = vm->preferences.find(std::string(section) + "/" + key + "/0");
        return found == vm->preferences.end() ? "(none)" : found->second;
    }

    PX_View_PreferencesMenu* menu = nullptr;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PreferencesMenu)

BOOST_AUTO_TEST_CASE(without_rules_each_section_is_a_group_in_store_order_sorted_by_key) {
    Prefs p;
    PX_Test::LogCapture log;
    p.menu->setVisible(true, -1, false);
    // The store lists sections newest first, so "Wire In" leads, and keys are sorted within each
    // group. KeyControl, NKS Auto Map and the choiceless Orphan are missing.
    const std::vector<std::string> expected = {"Wire In: WireTransparency WireWeight",
                                               "AudioPrefs: BaseLatencyBuffer16 SmoothMidiCtrls",
                                               "AllViews: DefaultSkin DefaultUISize Graphics Gamma"};
    BOOST_TEST(p.shown() == expected, boost::test_tools::per_element());
    BOOST_TEST(
        log.contains("preference Orphan for control Wire In will not be shown in menu because there are no "
                     "values defined"));
    // The three that are never shown join the ignore list and are written with the skin.
    const std::string skin = ContainerKit::written(p.menu);
    // "NKS Colour Fit" is not in the store, yet it is still written as an ignore-list entry.
    for (const char* key : {"KeyControl", "NKS Colour Fit", "NKS Auto Map"})
        BOOST_TEST(ContainerKit::has(skin, std::string("name='AddToPreferenceIgnoreList' id='0' value='") +
                                               key + "'"));
}

BOOST_AUTO_TEST_CASE(rules_group_rename_and_hide_and_are_written_back_line_for_line) {
    Prefs p;
    const std::string skin =
        "CONTROL type='PreferencesMenu' name='prefs' bounds='10 10 430 300' parent='root'\n"
        "PROPERTY control='prefs' name='AddToGroup' id='0' value='Wire In->Wires'\n"
        "PROPERTY control='prefs' name='AddToGroup' id='0' value='AllViews->Look'\n"
        "PROPERTY control='prefs' name='AddToGroup' id='0' value='AllViews->Everything'\n"
        "PROPERTY control='prefs' name='PreferenceDisplayName' id='0' value='DefaultUISize->Size'\n"
        "PROPERTY control='prefs' name='ValueDisplayName' id='0' value='All:YES->On'\n"
        "PROPERTY control='prefs' name='ValueDisplayName' id='0' "
        "value='BaseLatencyBuffer16:YES->16 samples'\n"
        "PROPERTY control='prefs' name='AddToPreferenceIgnoreList' id='0' value='Graphics Gamma'\n"
        "PROPERTY control='prefs' name='AddToGroupIgnoreList' id='0' value='AudioPrefs'\n"
        "PROPERTY control='prefs' name='AddToGroup' id='0' value='no arrow'\n"
        "PROPERTY control='prefs' name='ValueDisplayName' id='0' value='no colon'\n";
    PX_Test::LogCapture log;
    // The two malformed rules at the end are logged and skipped, and parsing still succeeds.
    BOOST_TEST_REQUIRE(p.viewMan->parseSkin(skin.data(), static_cast<int32_t>(skin.size()), true));
    // Only the three rules with "->" count as predefined groups.
    BOOST_TEST(log.contains("AddToGroup predefinedGroups: 3"));
    BOOST_TEST(log.contains("no delimiter '->' found, will ignore: no arrow"));
    BOOST_TEST(log.contains("no delimiter ':' found, will ignore: no colon"));
    auto* menu = dynamic_cast<PX_View_PreferencesMenu*>(p.root->findByName32("prefs"));
    BOOST_TEST_REQUIRE(menu != nullptr);
    // The fixture's own menu is hidden and swapped for the skin's "prefs" control, so shown() and
    // the checks below read the parsed one.
    p.menu->setVisible(false, -1, false);
    p.menu = menu;
    menu->setVisible(true, -1, false);
    // Predefined groups first; a section sent to two groups shows in both; the renamed key sorts by
    // its display name.
    const std::vector<std::string> expected = {"Wires: WireTransparency WireWeight", "Look: DefaultSkin Size",
                                               "Everything: DefaultSkin Size"};
    BOOST_TEST(p.shown() == expected, boost::test_tools::per_element());
    // A key's own value name wins over the "All" rule.
    BOOST_TEST(std::string(menu->findValueDisplayName("BaseLatencyBuffer16", "YES")) == "16 samples");
    BOOST_TEST(std::string(menu->findValueDisplayName("KeyControl", "YES")) == "On");
    // No rule names the value "NO", so the lookup yields nullptr rather than the raw value.
    BOOST_TEST(menu->findValueDisplayName("KeyControl", "NO") == nullptr);

    // The lines must survive writing the skin, reading it back and writing it again.
    const std::string written = StandardKit::writtenTwice(menu, "prefs");
    for (const char* line :
         {"PROPERTY control='prefs' name='nameTextAlignment' id='0' value='0'",
          "PROPERTY control='prefs' name='showExpandButtons' id='0' value='0'",
          "PROPERTY control='prefs' name='AddToGroup' id='0' value='Wire In->Wires'",
          "PROPERTY control='prefs' name='AddToGroup' id='0' value='AllViews->Everything'",
          "PROPERTY control='prefs' name='PreferenceDisplayName' id='0' value='DefaultUISize->Size'",
          "PROPERTY control='prefs' name='ValueDisplayName' id='0' value='BaseLatencyBuffer16:YES->16 "
          "samples'",
          "PROPERTY control='prefs' name='AddToGroupIgnoreList' id='0' value='AudioPrefs'"})
        BOOST_TEST(ContainerKit::has(written, line), line);
}

BOOST_AUTO_TEST_CASE(rule_texts_are_kept_at_31_characters) {
    Prefs p;
    // A 40-character name is given to both kinds of rule, and each keeps only its first 31
    // characters.
    const std::string longName(40, 'n');
    p.rule("PreferenceDisplayName", ("WireWeight->" + longName).c_str());
    p.rule("AddToPreferenceIgnoreList", longName.c_str());
    BOOST_TEST(std::string(p.menu->findPreferenceDisplayName("WireWeight")) == std::string(31, 'n'));
    BOOST_TEST(p.menu->isPreferenceIgnored(std::string(31, 'n').c_str()));
}

BOOST_AUTO_TEST_CASE(a_value_that_matches_no_choice_shows_select_and_the_popup_checks_the_first) {
    Prefs p;
    // The "All" rule renames LIGHT wherever it appears, including inside the popup.
    p.rule("ValueDisplayName", "All:LIGHT->gentle");
    p.menu->setVisible(true, -1, false);
    const auto texts = PanelKit::drawnTexts({p.menu});
    BOOST_TEST((std::find(texts.begin(), texts.end(), "-select-") != texts.end()));
    p.openPopup("SmoothMidiCtrls");
    const auto& items = p.vm->items;
    BOOST_TEST_REQUIRE(items.size() == 3u);
    BOOST_TEST(items[0].text == "OFF");
    // The first item carries the flag set that marks it checked, which differs from the other
    // items. It is checked because "odd" matches no choice.
    BOOST_TEST(items[0].value == 0x10005);
    BOOST_TEST(items[0].flags == 0x60000u);
    BOOST_TEST(items[1].text == "gentle"); // the popup shows the value names too
    BOOST_TEST(items[1].flags == 0x20000u);
    // The item's target holds the raw choice text, so the answer stores "LIGHT" and not the
    // display name "gentle".
    BOOST_TEST(std::string(static_cast<const char*>(items[1].target)) == "LIGHT");
}

BOOST_AUTO_TEST_CASE(choices_reach_the_store_and_the_special_keys_take_their_way) {
    Prefs p;
    // Added to the root control so it hears the messages the menu sends through the object tree.
    WireIn* wires = new WireIn(p.viewMan.get());
    p.root->addControl(wires, -1, false);
    // Registers a theme named "Dark" so the skin preference can find and load it.
    p.vm->addScript("/themes/Dark/Dark.txt", "Dark", 1);
    p.menu->setVisible(true, -1, false);

    p.choose("150%");
    p.openPopup("DefaultUISize");
    // Choosing "150%" changes the view scale as well as storing the value.
    BOOST_TEST(p.vm->getScale() == 1.5f);
    BOOST_TEST(p.stored("AllViews", "DefaultUISize") == "150%");

    p.choose("dark");
    p.openPopup("Graphics Gamma");
    BOOST_TEST(p.stored("AllViews", "Graphics Gamma") == "dark");

    // A theme of that name: its name goes to "PCore"/"GFile", the theme is loaded and the
    // preference stored without telling its listeners.
    p.choose("Dark");
    p.openPopup("DefaultSkin");
    BOOST_TEST(p.vm->themesLoaded == std::vector<int32_t>{0}, boost::test_tools::per_element());
    BOOST_TEST(p.vm->fileAtLoad == std::vector<std::string>{"Dark"}, boost::test_tools::per_element());
    BOOST_TEST(std::string(p.vm->store->getPreferenceValue("AllViews", "DefaultSkin", 0)) == "Dark");
    // Both the theme load and the store hold "Dark", but the view manager records nothing for it.
    BOOST_TEST(p.stored("AllViews", "DefaultSkin") == "(none)");
    // A name that no theme has is stored like any other value.
    p.choose("Gone");
    p.openPopup("DefaultSkin");
    // "Gone" matches no registered theme, so no second load happens.
    BOOST_TEST(p.vm->themesLoaded.size() == 1u);
    BOOST_TEST(p.stored("AllViews", "DefaultSkin") == "Gone");

    wires->heard.clear();
    p.choose("slim");
    p.openPopup("WireWeight");
    BOOST_TEST(p.stored("Wire In", "WireWeight") == "slim");
    // A change in the "Wire In" section sends message 88 exactly once. An AudioPrefs change below
    // sends none.
    BOOST_TEST(std::count(wires->heard.begin(), wires->heard.end(), 88) == 1);
    wires->heard.clear();
    p.choose("YES");
    p.openPopup("BaseLatencyBuffer16");
    BOOST_TEST(std::count(wires->heard.begin(), wires->heard.end(), 88) == 0);

    // An answer with no preference being edited is logged and changes nothing.
    PX_Test::LogCapture log;
    PX_MenuItem item;
    item.value = 0x10005;
    item.target = const_cast<char*>("slim");
    // A press outside every value box clears the edited preference, so the reply that follows has
    // no target.
    p.menu->mouseDown({1000, 1000}, 0); // no value box: the edited preference is cleared
    // The command still reports that it was handled, even though only the error is logged.
    BOOST_TEST(p.menu->performMenuCommand({}, 0, 1, &item));
    BOOST_TEST(log.contains("ERROR!! Well, currentEditPref should not be null at this point.."));
}

BOOST_AUTO_TEST_CASE(the_scroll_range_follows_the_content_height) {
    Prefs p;
    p.menu->setVisible(true, -1, false);
    PanelKit::drawnTexts({p.menu});
    // The content height is read after a draw, because layout happens while drawing.
    const float content = p.menu->getContentHeight();
    struct Case {
        float listHeight; // content minus this many pixels
        bool scrolls;
    };
    // The cases cover a list one pixel taller than the content, an exact fit and a list 40 pixels
    // short. Only the last may scroll.
    for (const Case c : {Case{content + 1.0f, false}, Case{content, false}, Case{content - 40.0f, true}}) {
        PX_Rect& b = p.menu->getBoundsRef();
        // The bounds are 2 pixels taller than the list area the case describes.
        b.h = c.listHeight + 2.0f;
        PanelKit::drawnTexts({p.menu});
        // The wheel scrolls only when the content is higher than the list; a step of 1 does nothing.
        p.menu->mouseWheel(-0.1f, 0);
        BOOST_TEST(p.menu->getScrollOffset() == 0.0f);
        p.menu->mouseWheel(-5.0f, 0);
        PanelKit::drawnTexts({p.menu});
        const float offset = p.menu->getScrollOffset();
        BOOST_TEST(std::isfinite(offset));
        BOOST_TEST((offset < 0.0f) == c.scrolls, "list " << c.listHeight << " content " << content);
        // The offset never goes past the content height minus the list height.
        BOOST_TEST(offset >= -std::max(0.0f, content - (c.listHeight)));
        // A press in the track drags; nothing moves while everything fits.
        const float trackX = 10.0f + p.menu->scrollbarOffsetX + p.menu->headerWidth + 2.0f + 5.0f;
        if (p.menu->mouseDown({trackX, 10.0f + b.h / 2.0f}, 0))
            p.menu->mouseDrag({trackX, 10.0f + b.h / 2.0f + 30});
        PanelKit::drawnTexts({p.menu});
        BOOST_TEST(std::isfinite(p.menu->getScrollOffset()));
        p.menu->mouseUp({});
        // A large upward wheel step puts the list back at the top before the next case.
        p.menu->mouseWheel(100.0f, 0);
    }
}

BOOST_AUTO_TEST_CASE(the_width_follows_the_layout_and_skin_values_keep_to_their_ranges) {
    Prefs p;
    BOOST_TEST(p.menu->getBounds().w == 217.0f); // 0 + 200 + 15 + 2 x 1
    p.rule("headerWidth", "20");
    p.rule("scrollbarWidth", "5");
    // The width is recomputed when headerWidth or scrollbarWidth changes.
    BOOST_TEST(p.menu->getBounds().w == 100.0f);
    p.rule("gapYRow", "0");
    p.rule("headerHeight", "0");
    // Zero values are raised to their minimums: gapYRow to 1 and headerHeight to 10.
    BOOST_TEST(PX_View_PreferencesMenu::gapYRow == 1.0f);
    BOOST_TEST(PX_View_PreferencesMenu::headerHeight == 10.0f);
    p.rule("nameTextAlignment", "7");
    // An alignment of 7 is clamped to 2.
    BOOST_TEST(p.menu->nameTextAlignment == 2);
    // Puts the layout values back, because gapYRow and headerHeight are class-wide and would
    // otherwise carry into later tests.
    p.rule("headerWidth", "200");
    p.rule("scrollbarWidth", "15");
    p.rule("gapYRow", "5");
    p.rule("headerHeight", "15");
}

BOOST_AUTO_TEST_CASE(a_preferences_menu_with_rules_is_drawn_as_pinned) {
    Prefs p;
    auto* info = p.make<PX_ViewControl>("Label", {10, 320, 300, 40});
    // The menu looks up a control by this name to show its explanation text.
    info->setName("PreferencesMenuInfo");
    p.rule("AddToGroup", "Wire In->Patch Wires");
    p.rule("PreferenceDisplayName", "DefaultUISize->Window Size");
    p.rule("ValueDisplayName", "All:YES->On");
    p.rule("showExpandButtons", "1");
    p.rule("padding", "4");
    p.menu->setColour(p.colour("box", 0x404850FFu), 0);
    p.menu->setColour(p.colour("value", 0xFFE080FFu), 2);
    p.menu->setColour(p.colour("paneBG", 0xD8DCE0FFu), 3);
    p.menu->setColour(p.colour("handle", 0x5070A0FFu), 6);
    p.menu->setColour(p.colour("header", 0x303030FFu), 8);
    p.menu->setColour(p.colour("headerText", 0xF0F0F0FFu), 7);
    p.menu->setColour(p.colour("names", 0x101010FFu), 9);
    p.menu->getBoundsRef().h = 190.0f;
    p.menu->setVisible(true, -1, false);
    // With "Patch Wires" predefined, index 2 is the AllViews group. Collapsing it lets the
    // reference picture show a folded header.
    p.menu->getDisplayGroups()[2]->expanded = false; // "AllViews" collapsed
    StandardKit::picture("preferences_menu", 260, 210, {p.menu});
    // The latency row is marked and the info label explains it.
    const std::string label = dynamic_cast<PX_CaptionLabel*>(info)->getText();
    // The label explains the marked latency row using its value display name, "16 samples".
    BOOST_TEST(label.rfind("* We recommend leaving the 'Base Latency' setting at '16 samples'", 0) == 0);
    const auto texts = PanelKit::drawnTexts({p.menu});
    BOOST_TEST((std::find(texts.begin(), texts.end(), "* BaseLatencyBuffer16") != texts.end()));
    // A click on the expand button of a header folds its group.
    const PX_Rect button = p.menu->getDisplayGroups()[1]->expandButton;
    // The button rectangle is relative to the menu, so the click adds the 10-pixel origin and 2
    // pixels to land inside it.
    p.menu->mouseDown({10.0f + button.x + 2.0f, 10.0f + button.y + 2.0f}, 0);
    BOOST_TEST(!p.menu->getDisplayGroups()[1]->expanded);
}

BOOST_AUTO_TEST_SUITE_END()
