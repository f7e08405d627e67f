// The "GSwitch": bound to "PCore"/"GFile" and "GScale" at construction; its menu (the pane's
// view-preferences menu, shown with a single skin too), the sizes over the root's unscaled size,
// the skin choice stored before the load is scheduled (the load resets the tree, the switch with
// it), antialiasing and gamma; the edit menu's ignored items; its picture.
#include "PX_View/controls/PX_View_GSwitch.h"
#include "tests/gui/StandardControlsKit.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

namespace {

using StandardKit::Desk;

PX_View_GSwitch* gswitch(Desk& desk) {
    return desk.make<PX_View_GSwitch>("GSwitch", {2, 2, 16, 16});
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_GSwitch_suite)

// Ports 0 and 1 are bound to the state's skin name and size at construction.
BOOST_AUTO_TEST_CASE(binds_itself_to_the_skin_name_and_size) {
    Desk desk;
    PX_View_GSwitch* shown = gswitch(desk);
    BOOST_TEST(shown->getPort(0)->parameter == desk.standardBridge.info(desk.standardBridge.gFile));
    BOOST_TEST(shown->getPort(1)->parameter == desk.standardBridge.info(desk.standardBridge.gScale));
    BOOST_TEST(std::string(shown->getName()).rfind("GSwitch ", 0) == 0);
}

// Without scripts the menu starts with the sizes ("%s - %d x %d" of the root's size) and offers no
// "make default"; "100%" stores 0 and sets the scale 1.0, "70%" stores -3, "200%" 10.
BOOST_AUTO_TEST_CASE(sizes_store_index_minus_four_and_set_the_scale) {
    Desk desk;
    desk.root->getBoundsRef() = {0, 0, 920, 680};
    PX_View_GSwitch* shown = gswitch(desk);
    StandardKit::Bridge& bridge = desk.standardBridge;
    const struct {
        const char* item;
        float stored;
        float scale;
    } cases[] = {{"150% - 1380 x 1020", 5, 1.5f},
                 {"70% - 644 x 476", -3, 0.7f},
                 {"200% - 1840 x 1360", 10, 2.0f},
                 {"100% - 920 x 680", 0, 1.0f}};
    for (const auto& c : cases) {
        desk.viewMan->items.clear();
        desk.choose(c.item);
        shown->mouseDown({5, 5}, 0);
        BOOST_TEST(desk.viewMan->items.front().text == "70% - 644 x 476");
        BOOST_TEST(desk.menuItem("make default") == nullptr);
        BOOST_TEST(bridge.value(bridge.gScale) == c.stored, c.item);
        BOOST_TEST(desk.viewMan->getScale() == c.scale, c.item);
        // The size texts keep following the root's unscaled size.
        BOOST_TEST(desk.menuItem("100% - 920 x 680") != nullptr);
    }
}

// One skin is enough for the switch to list it with "make default"; choosing it writes its name
// into "GFile" as a zeroed block of 64 bytes before the load is scheduled.
BOOST_AUTO_TEST_CASE(skin_choice_is_stored_before_the_load) {
    Desk desk;
    PX_View_GSwitch* shown = gswitch(desk);
    StandardKit::Bridge& bridge = desk.standardBridge;
    bridge.arriveText(bridge.gFile, std::string(63, '#'));
    desk.viewMan->addScript("Dark/Skin.txt", "Dark", 0);
    desk.choose("Dark");
    shown->mouseDown({5, 5}, 0);
    const std::vector<std::string> texts = desk.menuTexts();
    BOOST_TEST_REQUIRE(texts.size() > 4u);
    BOOST_TEST((texts[0] == "Dark" && texts[1] == "-" && texts[2] == "make default" && texts[3] == "-"));
    BOOST_TEST(desk.vm->themesLoaded == std::vector<int32_t>{0}, boost::test_tools::per_element());
    BOOST_TEST(desk.vm->fileAtLoad == std::vector<std::string>{"Dark"}, boost::test_tools::per_element());
    const std::vector<uint8_t>& block = bridge.block(bridge.gFile);
    BOOST_TEST(std::count(block.begin() + 4, block.end(), uint8_t{0}) == 60);
    desk.choose("make default");
    shown->mouseDown({5, 5}, 0);
    BOOST_TEST(desk.vm->defaultsMade == 1);
}

// Text antialiasing toggled twice is "YES" again; a gamma choice sets the gamma.
BOOST_AUTO_TEST_CASE(antialiasing_and_gamma) {
    Desk desk;
    PX_View_GSwitch* shown = gswitch(desk);
    for (const char* expected : {"NO", "YES"}) {
        desk.choose("Text Antialiasing");
        shown->mouseDown({5, 5}, 0);
        BOOST_TEST(std::string(desk.viewMan->getTextPreference("AllViews", "Text Antialiasing", "")) ==
                   expected);
    }
    desk.choose("darker");
    shown->mouseDown({5, 5}, 0);
    BOOST_TEST(desk.viewMan->getGraphicsGamma() == 4);
}

// In the edit menu the attach items (16) and command 5 index 1 are ignored.
BOOST_AUTO_TEST_CASE(edit_menu_ignores_attach_and_size_one) {
    Desk desk;
    PX_View_GSwitch* shown = gswitch(desk);
    StandardKit::Bridge& bridge = desk.standardBridge;
    for (int32_t value : {16, 1 * 65536 + 16, 1 * 65536 + 5}) {
        PX_MenuItem item;
        item.value = value;
        BOOST_TEST(!shown->performMenuCommand({}, PX_MenuFlag::kDesignOwner, 1, &item));
    }
    BOOST_TEST(bridge.value(bridge.gScale) == 0.0f);
    BOOST_TEST(desk.viewMan->getScale() == 1.0f);
}

// Pinned: the background and border of a 16 x 16 switch.
BOOST_AUTO_TEST_CASE(picture_of_the_switch) {
    Desk desk;
    PX_View_GSwitch* shown = gswitch(desk);
    shown->setColour(desk.viewMan->findColour("orange"), 0);
    shown->setColour(desk.viewMan->findColour("black"), 1);
    StandardKit::picture("gswitch", 20, 20, {shown});
}

BOOST_AUTO_TEST_SUITE_END()
