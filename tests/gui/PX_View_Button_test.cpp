// "Button On-Off" and "Radio/Buttongroup": toggling with the mirror port, the value texts of the
// status line (rebuilt at each binding, at most 256, range-checked), push-only holds, client panes,
// master and client buttons, references dropped when their controls go, commands and the link
// menu, the edit menu, skin lines; the radio group's cells, clicks and rows over contiguous and
// non-contiguous maxima. Pictures: buttons on and off with texts, a radio group over a maximum of 5.
#include "PX_View/controls/PX_View_Button.h"
#include "PX_View/controls/PX_View_Radio.h"
#include "PX_View/core/PX_ValueToStringObject.h"
#include "tests/gui/StandardControlsKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <string>

namespace {

using StandardKit::Desk;

PX_View_Button* button(Desk& desk, PX_Rect rect = {10, 10, 60, 16}) {
    return desk.make<PX_View_Button>("Button On-Off", rect);
}

void bind(PX_ViewControl* control, int32_t port, StandardKit::Bridge& bridge, int32_t parameter) {
    control->connectParameterPort(control->getPort(port), bridge.info(parameter));
}

std::string statusDetail(Desk& desk) {
    return desk.viewMan->getStatusRecord(0)->detail;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_Button_suite)

// A click writes the mirror port first, then port 0, with the on value; the next click the
// minimum. The status line shows the parameter's name and the value's text.
BOOST_AUTO_TEST_CASE(click_toggles_mirror_first_and_shows_the_value_text) {
    Desk desk;
    StandardKit::Bridge& bridge = desk.standardBridge;
    PX_View_Button* toggle = button(desk);
    toggle->onValue = 2.0f;
    bind(toggle, 0, bridge, bridge.mode);
    bind(toggle, 1, bridge, bridge.echoTime);
    BOOST_TEST(toggle->getNumValueTexts() == 3);
    bridge.writes.clear();
    toggle->mouseDown({12, 12}, 0);
    BOOST_TEST_REQUIRE(bridge.writes.size() == 2u);
    BOOST_TEST(bridge.writes[0].index == bridge.echoTime);
    BOOST_TEST(bridge.writes[1].index == bridge.mode);
    BOOST_TEST(bridge.value(bridge.mode) == 2.0f);
    BOOST_TEST(toggle->isOn());
    BOOST_TEST(std::string(desk.viewMan->getStatusRecord(0)->title) == "Tape Mode");
    BOOST_TEST(statusDetail(desk) == "Flange");
    toggle->mouseDown({12, 12}, 0);
    BOOST_TEST(bridge.value(bridge.mode) == 0.0f);
    BOOST_TEST(statusDetail(desk) == "Studio");
}

// The value texts follow each binding; a range of 1001 values keeps 256 (logged); a value outside
// the table shows as a number; another formatter than "generic" leaves no texts and the status
// line only logs.
BOOST_AUTO_TEST_CASE(value_texts_are_bounded_and_range_checked) {
    Desk desk;
    StandardKit::Bridge& bridge = desk.standardBridge;
    PX_View_Button* shown = button(desk);
    PX_Test::LogCapture log;
    bind(shown, 0, bridge, bridge.steps);
    BOOST_TEST(shown->getNumValueTexts() == 256);
    BOOST_TEST(GuiKit::countLines(log, "1001 value texts of Steps, 256 kept") == 1);
    char text[32];
    shown->valueText(255.0f, text, sizeof text);
    BOOST_TEST(std::string(text) == "255");
    shown->valueText(700.0f, text, sizeof text);
    BOOST_TEST(std::string(text) == "700");
    bind(shown, 0, bridge, bridge.mode);
    BOOST_TEST(shown->getNumValueTexts() == 3);
    const struct {
        float value;
        const char* shown;
    } outside[] = {{-1.0f, "-1"}, {3.0f, "3"}, {1.0e30f, "2147483647"}, {NAN, "0"}};
    for (const auto& c : outside) {
        shown->valueText(c.value, text, sizeof text);
        BOOST_TEST(std::string(text) == c.shown);
    }

    PX_View_Button* other = button(desk);
    other->connectParameter("Button Value", "Tape", "Mode", "ratio");
    BOOST_TEST(other->getNumValueTexts() == 0);
    other->mouseDown({12, 12}, 0);
    BOOST_TEST(GuiKit::countLines(log, "still nothing here!") == 1);
}

// Push-only: released after one tick the button stays on for two more ticks; released after three
// it goes off at once. A double click is a press and a release.
BOOST_AUTO_TEST_CASE(push_only_holds_three_ticks) {
    const struct {
        int32_t ticksBeforeRelease;
        int32_t ticksOnAfterRelease;
    } cases[] = {{0, 3}, {1, 2}, {3, 0}, {5, 0}};
    for (const auto& c : cases) {
        Desk desk;
        StandardKit::Bridge& bridge = desk.standardBridge;
        PX_View_Button* push = button(desk);
        bind(push, 0, bridge, bridge.bits);
        push->setProperty("PushOnly", 1, "Yes");
        BOOST_TEST(push->mouseDown({12, 12}, 0));
        for (int32_t i = 0; i < c.ticksBeforeRelease; ++i) push->timer();
        push->mouseUp({12, 12});
        int32_t on = 0;
        while (bridge.value(bridge.bits) == 1.0f && on < 10) {
            push->timer();
            ++on;
        }
        BOOST_TEST(
            (c.ticksOnAfterRelease == 0 ? bridge.value(bridge.bits) == 0.0f : on == c.ticksOnAfterRelease),
            "released after " << c.ticksBeforeRelease);
    }
}

// Without a parameter a client pane shows and hides on each click; hidden by other means, the
// button turns itself off on the next tick. A pane with a z-level is raised among the overlays.
BOOST_AUTO_TEST_CASE(client_pane_follows_the_button) {
    Desk desk;
    PX_View_Pane* pane = desk.make<PX_View_Pane>("Pane", {100, 100, 50, 50});
    pane->setVisible(false, -1, false);
    pane->setZLevel(3);
    PX_View_Button* opener = button(desk);
    opener->attachClientPane(pane);
    BOOST_TEST(opener->wantsTimer());
    opener->mouseDown({12, 12}, 0);
    BOOST_TEST(pane->isVisible(false));
    BOOST_TEST(desk.viewMan->PX_ViewMan::findOverlay(pane) >= 0);
    opener->mouseDown({12, 12}, 0);
    BOOST_TEST(!pane->isVisible(false));
    opener->mouseDown({12, 12}, 0);
    BOOST_TEST(opener->isOn());
    PX_AGG_Context context(600, 600);
    opener->draw(&context);
    pane->setVisible(false, -1, false);
    PX_Test::LogCapture log;
    opener->timer();
    BOOST_TEST(!opener->isOn());
    BOOST_TEST(GuiKit::countLines(log, "resetting button state because client pane is null / not visible") ==
               1);
}

// Clients of a master: a click writes the client's on value into the master's parameter, every
// client takes the value the master broadcasts (2.7 travels as 2, the parameter holds it to its
// maximum 2); the master's clone is a client.
BOOST_AUTO_TEST_CASE(master_and_clients_form_a_radio_group) {
    Desk desk;
    StandardKit::Bridge& bridge = desk.standardBridge;
    PX_View_Button* master = button(desk);
    master->setName("master");
    master->setProperty("isMaster", 0, "YES");
    BOOST_TEST_REQUIRE(master->isMaster);
    bind(master, 0, bridge, bridge.mode);
    auto* first = dynamic_cast<PX_View_Button*>(master->clone(nullptr));
    BOOST_TEST_REQUIRE(first != nullptr);
    BOOST_TEST(!first->isMaster);
    BOOST_TEST(first->getMaster() == master);
    first->onValue = 1.0f;
    PX_View_Button* second = button(desk, {10, 40, 60, 16});
    second->setProperty("master", 1, "master");
    BOOST_TEST(second->getMaster() == master);
    second->onValue = 2.7f;

    first->mouseDown({12, 12}, 0);
    BOOST_TEST(bridge.value(bridge.mode) == 1.0f);
    BOOST_TEST(first->isOn());
    BOOST_TEST(second->value == 1.0f);
    second->mouseDown({12, 42}, 0);
    BOOST_TEST(bridge.value(bridge.mode) == 2.0f);
    BOOST_TEST(first->value == 2.0f);
    BOOST_TEST(!first->isOn());
    bridge.arrive(bridge.mode, 1.0f);
    BOOST_TEST(first->isOn());
    BOOST_TEST(second->value == 1.0f);
}

// A client's on value beyond the master's range reaches the master's value; its status text is
// the number, never a text past the table.
BOOST_AUTO_TEST_CASE(client_value_beyond_the_master_range_shows_a_number) {
    Desk desk;
    StandardKit::Bridge& bridge = desk.standardBridge;
    PX_View_Button* master = button(desk);
    master->isMaster = true;
    bind(master, 0, bridge, bridge.mode);
    PX_View_Button* client = button(desk, {10, 40, 60, 16});
    client->setMaster(master);
    client->onValue = 7.0f;
    client->mouseDown({12, 42}, 0);
    BOOST_TEST(master->value == 7.0f);
    BOOST_TEST(bridge.value(bridge.mode) == 2.0f);
    BOOST_TEST(statusDetail(desk) == "7");
}

// References to a client pane or a master are dropped when that control goes (message 31) or is
// deleted in design mode; the button then draws, ticks and writes its lines without them.
BOOST_AUTO_TEST_CASE(references_are_dropped_when_their_controls_go) {
    Desk desk;
    StandardKit::Bridge& bridge = desk.standardBridge;
    PX_View_Pane* pane = desk.make<PX_View_Pane>("Pane", {100, 100, 50, 50});
    PX_View_Button* master = button(desk);
    master->isMaster = true;
    bind(master, 0, bridge, bridge.mode);
    PX_View_Button* opener = button(desk, {10, 40, 60, 16});
    opener->attachClientPane(pane);
    opener->setMaster(master);

    pane->setDisposed(true);
    opener->timer();
    BOOST_TEST(opener->getClientPane() == nullptr);
    PX_View_Button* client = button(desk, {10, 70, 60, 16});
    client->setMaster(master);
    master->setDisposed(true);
    master->unlink();
    delete master;
    BOOST_TEST(opener->getMaster() == nullptr);
    BOOST_TEST(client->getMaster() == nullptr);
    PX_AGG_Context context(600, 600);
    opener->draw(&context);
    client->draw(&context);
    client->mouseDown({12, 72}, 0);
    BOOST_TEST(ContainerKit::written(client).find("name='master'") == std::string::npos);
}

// Commands: '_lnk' hands the on text to the dispatcher, any other code no text; '_web' opens the
// link menu whose "Home page" sends the maker's page as '_lnk'.
BOOST_AUTO_TEST_CASE(commands_and_the_link_menu) {
    Desk desk;
    PX_View_Button* link = button(desk);
    link->setAction(PX_ViewCmd::kLink, "https://example.org/manual");
    link->mouseDown({12, 12}, 0);
    PX_View_Button* undo = button(desk);
    undo->setAction(PX_ViewCmd::kUndo, "Undo");
    undo->mouseDown({12, 12}, 0);
    PX_View_Button* web = button(desk);
    web->setAction(PX_ViewCmd::kWebsite, "Web");
    desk.choose("Home page");
    web->mouseDown({12, 12}, 0);
    const auto& commands = desk.vm->commands;
    BOOST_TEST_REQUIRE(commands.size() == 3u);
    BOOST_TEST((commands[0].code == PX_ViewCmd::kLink && commands[0].text == "https://example.org/manual"));
    BOOST_TEST((commands[1].code == PX_ViewCmd::kUndo && commands[1].text.empty()));
    BOOST_TEST((commands[2].code == PX_ViewCmd::kLink && commands[2].text == PX_ViewMan::kMakerHomePage));
}

// The edit menu: "Push Only", the panes to attach (containers answer message 43), the commands,
// the formatters with port 0's marked ("generic" when it had none); their choices.
BOOST_AUTO_TEST_CASE(edit_menu_attaches_panes_commands_and_formatters) {
    Desk desk;
    StandardKit::Bridge& bridge = desk.standardBridge;
    PX_View_Pane* pane = desk.make<PX_View_Pane>("Pane", {100, 100, 50, 50});
    pane->setName("drawer");
    pane->clipsChildrenFlag = true;
    PX_View_Button* shown = button(desk);
    bind(shown, 0, bridge, bridge.mode);
    shown->setEditMode(true, false);
    desk.choose("drawer");
    shown->buildEditMenu({1, 1});
    BOOST_TEST(shown->getClientPane() == pane);
    BOOST_TEST(desk.menuItem("Push Only") != nullptr);
    BOOST_TEST(desk.menuItem("Attach Pane") != nullptr);
    BOOST_TEST(desk.menuItem("Value To String") != nullptr);
    BOOST_TEST((desk.menuItem("generic")->flags & PX_MenuFlag::kChecked) != 0);
    desk.viewMan->items.clear();
    desk.choose("ratio");
    shown->buildEditMenu({1, 1});
    BOOST_TEST(std::string(shown->getPort(0)->formatter->getName()) == "ratio");
    desk.choose("Push Only");
    shown->buildEditMenu({1, 1});
    BOOST_TEST(shown->pushOnly == 1);
    const PX_ViewMan::CommandRow* row = PX_ViewMan::getCommandTable();
    desk.choose(row->text);
    shown->buildEditMenu({1, 1});
    BOOST_TEST(shown->actionID == row->code);
}

// The skin lines (client pane, master, ActionID in hexadecimal, PushOnly, the descriptors),
// written, read back and written again unchanged; a missing pane or master is logged and stays
// unset.
BOOST_AUTO_TEST_CASE(skin_lines_round_trip) {
    Desk desk;
    PX_View_Pane* pane = desk.make<PX_View_Pane>("Pane", {100, 100, 50, 50});
    pane->setName("drawer");
    PX_View_Button* master = button(desk);
    master->setName("chief");
    master->isMaster = true;
    PX_View_Button* shown = button(desk);
    shown->setName("member");
    shown->attachClientPane(pane);
    shown->setMaster(master);
    shown->setAction(PX_ViewCmd::kUndo, "Undo");
    shown->onValue = 3.0f;
    const std::string drawer = ContainerKit::written(pane), chief = ContainerKit::written(master),
                      member = ContainerKit::written(shown);
    BOOST_TEST(member.find("name='ActionID' id='1' value='756E646F'") != std::string::npos);
    Desk fresh;
    const std::string all = drawer + chief + member;
    BOOST_TEST_REQUIRE(fresh.viewMan->parseSkin(all.data(), static_cast<int32_t>(all.size()), true));
    auto* copy = dynamic_cast<PX_View_Button*>(fresh.root->findByName32("member"));
    BOOST_TEST_REQUIRE(copy != nullptr);
    BOOST_TEST(ContainerKit::written(copy) == member);
    BOOST_TEST(copy->onValue == 3.0f);

    PX_Test::LogCapture log;
    PX_View_Button* lost = button(desk);
    lost->setProperty("clientpane", 1, "nowhere");
    lost->setProperty("master", 1, "nobody");
    BOOST_TEST((lost->getClientPane() == nullptr && lost->getMaster() == nullptr));
    BOOST_TEST(GuiKit::countLines(log, "WOOOPS... ") == 2);
}

// Pinned: off and on with their texts, colours and the highlight.
BOOST_AUTO_TEST_CASE(picture_of_buttons_on_and_off) {
    Desk desk;
    auto colour = [&](const char* name) { return desk.viewMan->findColour(name); };
    PX_View_Button* off = button(desk, {4, 4, 60, 18});
    PX_View_Button* on = button(desk, {70, 4, 60, 18});
    for (PX_View_Button* b : {off, on}) {
        b->setColour(colour("greyC0"), 0);
        b->setColour(colour("grey40"), 1);
        b->setColour(colour("black"), 2);
        b->setColour(colour("orange"), 3);
        b->setColour(colour("white"), 4);
        b->fontSize = 11.0f;
        b->textOffsetY = 0.0f;
    }
    on->value = 1.0f;
    StandardKit::picture("buttons_off_and_on", 134, 26, {off, on});
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(PX_View_Radio_suite)

// One parameter with maximum 5 (101b): two cells flipping bits 0 and 2, the rows lighting by those
// bits, the graphic value packed to two bits; a click in the lowest half-cell does nothing.
BOOST_AUTO_TEST_CASE(cells_follow_the_set_bits_of_the_maximum) {
    Desk desk;
    StandardKit::Bridge& bridge = desk.standardBridge;
    auto* radio = desk.make<PX_View_Radio>("Radio/Buttongroup", {0, 0, 30, 100});
    bind(radio, 0, bridge, bridge.bits);
    const std::vector<PX_View_Radio::Cell> cells = radio->layoutCells();
    BOOST_TEST(radio->numBits == 2);
    BOOST_TEST_REQUIRE(cells.size() == 2u);
    BOOST_TEST((cells[0].bit == 0 && cells[1].bit == 2));
    // Cells of 100 / 2.5 = 40: the second cell is 40 to 80, 80 to 100 the half-cell.
    const struct {
        float y;
        float after;
    } clicks[] = {{10, 1}, {50, 5}, {90, 5}, {10, 4}, {79, 0}, {-1, 0}, {100, 0}};
    for (const auto& click : clicks) {
        radio->mouseDown({5, click.y}, 0);
        BOOST_TEST(bridge.value(bridge.bits) == click.after, "click at " << click.y);
    }
    bridge.arrive(bridge.bits, 4.0f);
    BOOST_TEST(radio->packedStates(cells) == 2u);
}

// Several ports stack their cells; later ports beyond 32 bits contribute nothing (logged).
BOOST_AUTO_TEST_CASE(ports_stack_and_stop_at_32_bits) {
    GuiKit::FakeBridge bridge;
    const int32_t module = bridge.addModule("Wide", "Wide");
    std::vector<int32_t> numbers;
    for (int i = 0; i < 5; ++i)
        numbers.push_back(bridge.addParameter(
            module, ParameterInfo(("W" + std::to_string(i)).c_str(), "Wide", k_integer, 0, 255, 0, "")));
    ContainerKit::Desk desk(&bridge);
    desk.open();
    bridge.initialize(desk.viewMan.get());
    auto* radio = desk.make<PX_View_Radio>("Radio/Buttongroup", {0, 0, 30, 200});
    for (int i = 0; i < 5; ++i)
        radio->connectParameterPort(radio->getPort(i),
                                    bridge.getParameterInfo(numbers[static_cast<std::size_t>(i)], false));
    PX_Test::LogCapture log;
    const auto cells = radio->layoutCells();
    BOOST_TEST(radio->numBits == 32);
    BOOST_TEST((cells.back().port == 3 && cells.back().bit == 7));
    BOOST_TEST(GuiKit::countLines(log, "brings more than 32 bits") == 1);
    desk.viewMan.reset();
}

// Pinned: a radio group over a maximum of 5 with bit 2 set (the lower row lit).
BOOST_AUTO_TEST_CASE(picture_of_a_radio_group_over_five) {
    Desk desk;
    StandardKit::Bridge& bridge = desk.standardBridge;
    auto* radio = desk.make<PX_View_Radio>("Radio/Buttongroup", {2, 2, 30, 40});
    bind(radio, 0, bridge, bridge.bits);
    bridge.arrive(bridge.bits, 4.0f);
    auto colour = [&](const char* name) { return desk.viewMan->findColour(name); };
    radio->setColour(colour("greyC0"), 0);
    radio->setColour(colour("black"), 1);
    radio->setColour(colour("black"), 2);
    radio->setColour(colour("orange"), 3);
    radio->setColour(colour("white"), 4);
    radio->textOffsetY = 0.0f;
    StandardKit::picture("radio_group_over_five", 34, 44, {radio});
}

BOOST_AUTO_TEST_SUITE_END()
