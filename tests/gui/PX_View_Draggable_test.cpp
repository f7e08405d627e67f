// The "Dragable" and the "Hotspot": the draggable's drag of its DragData block through the view
// manager (threshold, drag source), drops (own drag, other type, negative and short lengths), drag
// over and leave, click-through, the Commands menu with its timed resets (clock wrapping, resets
// run when it goes), descriptors and a hovered picture; the hotspot's image map in the log and the
// messages it takes.
#include "PX_View/controls/PX_View_Draggable.h"
#include "PX_View/controls/PX_View_Hotspot.h"
#include "tests/gui/StandardControlsKit.h"
#include "tests/gui/UtilityControlsKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

namespace DragTest {

using UtilityKit::TestClock;

// A control that keeps the calls it receives ("down", "up", "double", "over 3", "leave").
class Below : public PX_ViewControl {
public:
    Below(PX_ViewMan* viewManager, PX_Rect rect) : PX_ViewControl(viewManager, &rect) {
        init(0, 0, nullptr);
        setEditMode(false, false);
        visible = true;
    }
    bool mouseDown(PX_Point, int32_t) override {
        calls.emplace_back("down");
        return true;
    }
    void mouseUp(PX_Point) override { calls.emplace_back("up"); }
    void mouseDoubleClick(PX_Point, int32_t) override { calls.emplace_back("double"); }
    int32_t dragOver(PX_Point, int32_t, int32_t type) override {
        calls.push_back("over " + std::to_string(type));
        return 7;
    }
    void dragLeave() override { calls.emplace_back("leave"); }
    std::vector<std::string> calls;
};

// Two draggables on 12-byte data blocks "A" and "B", a Commands parameter of three texts.
struct Drags : UtilityKit::Desk {
    Drags() {
        a = add("A", k_complex, 0, 12, 0);
        b = add("B", k_complex, 0, 12, 0);
        commands = add("Cmd", k_integer, 0, 3, 0);
        many = add("Many", k_integer, 0, 100, 0);
        host.listTexts[commands] = {"none", "Studio", "Delay", "Flange"};
        start();
        below = new Below(viewMan.get(), {10, 10, 60, 30});
        root->addControl(below, -1, false);
        first = make<PX_View_Draggable>("Dragable", {20, 15, 26, 12});
        second = make<PX_View_Draggable>("Dragable", {100, 15, 26, 12});
        bind(first, PX_View_Draggable::kDragData, a);
        bind(second, PX_View_Draggable::kDragData, b);
        const uint8_t bytes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        host.setBlock(a, bytes, sizeof bytes);
        PX_View_Draggable::setClock(&TestClock::read);
    }
    ~Drags() { PX_View_Draggable::setClock(nullptr); }
    std::vector<uint8_t> blockOf(int32_t parameter) { return host.block(parameter); }
    int32_t a, b, commands, many;
    Below* below;
    PX_View_Draggable* first;
    PX_View_Draggable* second;
};

} // namespace DragTest

BOOST_AUTO_TEST_SUITE(PX_View_Draggable_suite)

using DragTest::Drags;
using UtilityKit::TestClock;

// A press starts a drag of the DragData block (its maximum as the size) with the drag type; the
// draggable becomes the drag source. A drag that moved the cursor more than 5 pixels tracks (1).
BOOST_AUTO_TEST_CASE(press_drags_the_data_block) {
    Drags desk;
    desk.first->dragType = 3;
    BOOST_TEST(!desk.first->mouseDown({25, 20}, 0));
    BOOST_TEST_REQUIRE(desk.dragMan->drags.size() == 1u);
    const auto& drag = desk.dragMan->drags[0];
    BOOST_TEST((drag.control == desk.first && drag.type == 3 && drag.size == 12));
    BOOST_TEST(drag.bytes == desk.blockOf(desk.a), boost::test_tools::per_element());
    BOOST_TEST(PX_View_Draggable::getDragSource() == desk.first);
    desk.dragMan->moved = true;
    BOOST_TEST(desk.first->mouseDown({25, 20}, 0));
}

// "DragData" takes a parameter whose whole type word is 4 (a complex block) or 0x604 (a text);
// every other complex type and the plain kinds are refused with the log line and leave the port
// as it was.
BOOST_AUTO_TEST_CASE(the_data_port_takes_complex_blocks_and_texts_only) {
    const struct {
        uint32_t type;
        bool taken;
    } cases[] = {{k_complex, true},
                 {PX_ComplexType::kText, true},
                 {PX_ComplexType::kData, false},
                 {PX_ComplexType::kCurve, false},
                 {PX_ComplexType::kPointPairs, false},
                 {k_float, false},
                 {k_integer, false}};
    UtilityKit::Desk desk;
    std::vector<int32_t> parameters;
    for (const auto& c : cases)
        parameters.push_back(desk.add(("T" + std::to_string(c.type)).c_str(), c.type, 0, 12, 0));
    desk.start();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        PX_Test::LogCapture log;
        auto* drag = desk.make<PX_View_Draggable>("Dragable", {20, 15, 26, 12});
        desk.bind(drag, PX_View_Draggable::kDragData, parameters[i]);
        const bool bound = drag->getPort(PX_View_Draggable::kDragData)->parameter != nullptr;
        BOOST_TEST(bound == cases[i].taken, "type 0x" << std::hex << cases[i].type);
        BOOST_TEST(log.contains("trying to connect wrong parameter type!") == !cases[i].taken,
                   "type 0x" << std::hex << cases[i].type);
    }
}

// Dropped back onto its source, a block changes nothing and the source is cleared; onto another
// draggable of the same type it is written there; another type, a negative length and data
// missing are refused; a short block leaves the rest zeroed, a long one is cut.
BOOST_AUTO_TEST_CASE(drops_write_the_block_or_are_refused) {
    Drags desk;
    desk.first->mouseDown({25, 20}, 0);
    const std::vector<uint8_t> before = desk.blockOf(desk.a);
    const uint8_t data[16] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    desk.first->drop({25, 20}, 0, 0, 12, data);
    BOOST_TEST(desk.blockOf(desk.a) == before, boost::test_tools::per_element());
    BOOST_TEST(PX_View_Draggable::getDragSource() == nullptr);

    desk.second->drop({105, 20}, 0, 0, 5, data);
    BOOST_TEST(desk.blockOf(desk.b) == (std::vector<uint8_t>{9, 9, 9, 9, 9, 0, 0, 0, 0, 0, 0, 0}),
               boost::test_tools::per_element());
    desk.second->drop({105, 20}, 0, 0, 16, data);
    BOOST_TEST(desk.blockOf(desk.b) == std::vector<uint8_t>(12, 9), boost::test_tools::per_element());
    PX_Test::LogCapture log;
    const uint8_t other[12] = {};
    desk.second->drop({105, 20}, 0, 2, 12, other);
    desk.second->drop({105, 20}, 0, 0, -4, other);
    desk.second->drop({105, 20}, 0, 0, 4, nullptr);
    BOOST_TEST(desk.blockOf(desk.b) == std::vector<uint8_t>(12, 9), boost::test_tools::per_element());
    BOOST_TEST(GuiKit::countLines(log, "refused a drop") == 2);
    desk.second->drop({105, 20}, 0, 0, 0, nullptr);
    BOOST_TEST(desk.blockOf(desk.b) == std::vector<uint8_t>(12, 0), boost::test_tools::per_element());
}

// Drag over marks the draggable for its type only and is passed to the control below when click
// through was on at the press; leave clears it. A plain press with click-through clicks the control
// below; its release and double click follow.
BOOST_AUTO_TEST_CASE(drag_over_leave_and_click_through) {
    Drags desk;
    BOOST_TEST(desk.first->dragOver({25, 20}, 0, 0) == 1);
    BOOST_TEST(desk.first->dragOverFlag);
    BOOST_TEST(desk.first->dragOver({25, 20}, 0, 2) == 0);
    BOOST_TEST(!desk.first->dragOverFlag);
    BOOST_TEST(desk.below->calls.empty());

    auto* plain = desk.make<PX_View_Draggable>("Dragable", {20, 15, 26, 12});
    plain->clickThrough = true;
    BOOST_TEST(!plain->mouseDown({25, 20}, 0));
    BOOST_TEST(plain->controlBelow == desk.first);
    plain->getBoundsRef() = {200, 200, 26, 12};
    plain->mouseDown({300, 300}, 0);
    BOOST_TEST(plain->controlBelow == nullptr);

    Drags through;
    through.first->unlink();
    through.root->addControl(through.first, -1, false);
    through.first->clickThrough = true;
    through.first->getPort(PX_View_Draggable::kDragData)->parameter = nullptr;
    through.first->mouseDown({25, 20}, 0);
    BOOST_TEST(through.first->controlBelow == through.below);
    through.first->mouseUp({25, 20});
    through.first->mouseDoubleClick({25, 20}, 0);
    BOOST_TEST(through.first->dragOver({25, 20}, 0, 2) == 7);
    through.first->dragLeave();
    BOOST_TEST(through.below->calls ==
                   (std::vector<std::string>{"down", "up", "up", "double", "over 2", "leave"}),
               boost::test_tools::per_element());
    // The control below that goes is let go.
    through.first->receive(through.below, PX_ViewMsg::kControlGoing, 0, through.below);
    BOOST_TEST(through.first->controlBelow == nullptr);
    through.first->mouseUp({25, 20});
    BOOST_TEST(through.below->calls.size() == 6u);
}

// A Commands maximum of 3 gives three items (the value texts of 1 to 3, items 101 to 103 of
// command 5); the second sets 2 and, 100 ms later, 0, also across the clock's wrap. A maximum of 100
// offers 63 items, logged.
BOOST_AUTO_TEST_CASE(commands_menu_with_timed_resets) {
    for (uint32_t start : {1000u, 0xFFFFFFC0u}) {
        Drags desk;
        TestClock::now = start;
        desk.bind(desk.first, PX_View_Draggable::kCommands, desk.commands);
        desk.presenter.choice = "Delay";
        desk.first->mouseDown({25, 20}, 2);
        std::vector<std::string> texts;
        std::vector<int32_t> values;
        for (const auto& item : desk.viewMan->items) {
            texts.push_back(item.text);
            values.push_back(item.value);
        }
        BOOST_TEST(texts == (std::vector<std::string>{"Studio", "Delay", "Flange"}),
                   boost::test_tools::per_element());
        BOOST_TEST(values == (std::vector<int32_t>{101 * 65536 + 5, 102 * 65536 + 5, 103 * 65536 + 5}),
                   boost::test_tools::per_element());
        BOOST_TEST(std::string(desk.first->commandTexts[2]) == "Flange");
        BOOST_TEST(desk.host.events == (std::vector<std::string>{"perform Cmd 2"}),
                   boost::test_tools::per_element());
        TestClock::now = start + 99;
        desk.first->timer();
        BOOST_TEST(desk.first->pendingCount() == 1);
        TestClock::now = start + 100;
        desk.first->timer();
        BOOST_TEST(desk.host.events.back() == "perform Cmd 0");
        BOOST_TEST(desk.first->pendingCount() == 0);
        BOOST_TEST(desk.dragMan->drags.empty());
    }
    Drags desk;
    desk.bind(desk.first, PX_View_Draggable::kCommands, desk.many);
    PX_Test::LogCapture log;
    desk.first->mouseDown({25, 20}, 2);
    BOOST_TEST(desk.viewMan->items.size() == 63u);
    BOOST_TEST(log.contains("offers 100 commands, the menu holds 63"));
}

// A draggable that goes runs its pending resets and is no longer the drag source; the count of
// live draggables follows.
BOOST_AUTO_TEST_CASE(going_runs_pending_resets_and_clears_the_source) {
    Drags desk;
    const int32_t live = PX_View_Draggable::getLiveCount();
    desk.bind(desk.second, PX_View_Draggable::kCommands, desk.commands);
    desk.presenter.choice = "Studio";
    desk.second->mouseDown({105, 20}, 2);
    desk.presenter.choice.clear();
    desk.second->mouseDown({105, 20}, 0);
    BOOST_TEST(PX_View_Draggable::getDragSource() == desk.second);
    desk.host.events.clear();
    desk.second->unlink();
    delete desk.second;
    BOOST_TEST(desk.host.events == (std::vector<std::string>{"perform Cmd 0"}),
               boost::test_tools::per_element());
    BOOST_TEST(PX_View_Draggable::getDragSource() == nullptr);
    BOOST_TEST(PX_View_Draggable::getLiveCount() == live - 1);
}

// "DragDrop Type" (names of 0 to 3) and "clickThrough"; a hovered draggable has its outline.
BOOST_AUTO_TEST_CASE(descriptors_and_hovered_picture) {
    Drags desk;
    PX_PropertyDescriptor list[PX_ViewControl::kMaxDescriptors];
    const int32_t n = desk.first->getPropertyDescriptors(list, PX_ViewControl::kMaxDescriptors);
    BOOST_TEST_REQUIRE(n == 2);
    BOOST_TEST((std::string(list[0].name) == "DragDrop Type" &&
                list[0].type == PX_PropertyDescriptor::kInteger && list[0].maxValue == 3.0f &&
                std::string(list[0].valueNames[3]) == "text"));
    BOOST_TEST(
        (std::string(list[1].name) == "clickThrough" && list[1].type == PX_PropertyDescriptor::kYesNo));
    desk.first->getBoundsRef() = {2, 2, 26, 12};
    desk.second->getBoundsRef() = {34, 2, 26, 12};
    for (PX_View_Draggable* d : {desk.first, desk.second}) {
        d->setGraphic(desk.block("handle", 26, 12, 0x8890A0FFu), PX_View_Draggable::kDragableBackground);
        d->setColour(desk.colour("hover", 0xE03020FFu), PX_View_Draggable::kHoverOutline);
    }
    desk.second->dragOver({40, 5}, 0, 0);
    StandardKit::picture("draggable_hovered", 64, 16, {desk.first, desk.second});
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(PX_View_Hotspot_suite)

// A click logs the page: the panel's picture (its graphic slot 0's name) and size, every hotspot's
// rule with its place relative to its parent, the links and the tip containers; the page stays
// unclosed.
BOOST_AUTO_TEST_CASE(click_logs_the_image_map) {
    UtilityKit::Desk desk;
    desk.start();
    const PX_Rect area{100, 50, 300, 200};
    auto* panel = desk.viewMan->createControl("Pane", &area);
    panel->setEditMode(false, false);
    desk.root->addControl(panel, -1, false);
    panel->setGraphic(desk.block("tape_panel", 300, 200, 0x000000FFu), 0);
    auto* first = desk.make<PX_View_Hotspot>("Hotspot", {110, 70, 24, 24}, panel);
    first->setName("rec");
    auto* second = desk.make<PX_View_Hotspot>("Hotspot", {200, 100, 24, 24}, panel);
    second->setName("play");
    PX_Test::LogCapture log;
    BOOST_TEST(first->mouseDown({115, 75}, 0));
    const std::vector<std::string> expected = {
        "<HTML><HEAD></HEAD><BODY>",
        "<style type=\"text/css\">",
        "DIV.image_map { display:block; width: 300px; height: 200px; background-image: "
        "url(panels/tape_panel.jpg); "
        "position:relative; margin: 2px auto 2px auto;}",
        "a.HotSpot { display:block; width: 24px; height: 24px; background-image: url(panels/HotSpot.png); "
        "padding-top:2px; overflow:visible;}",
        "#hotspot_rec { display:block; left: 10px; top: 20px; width: 24px; height: 24px; padding-top:2px; "
        "overflow:hidden; position:absolute;}",
        "#hotspot_play { display:block; left: 100px; top: 50px; width: 24px; height: 24px; padding-top:2px; "
        "overflow:hidden; position:absolute;}",
        "</style>",
        "<DIV class=\"image_map\">",
        "\t<DIV id=\"hotspot_rec\"><a class=\"HotSpot\" "
        "rel=\"{content:'tipContainer_rec',position:-1}\"></a></DIV>",
        "\t<DIV id=\"hotspot_play\"><a class=\"HotSpot\" "
        "rel=\"{content:'tipContainer_play',position:-1}\"></a></DIV>",
        "</DIV>",
        "\t<DIV id=\"tipContainer_rec\" class=\"tipContainer\">",
        "\t\t<H3>rec</H3>",
        "\t\tsome text about rec",
        "\t</DIV>",
        "\t<DIV id=\"tipContainer_play\" class=\"tipContainer\">",
        "\t\t<H3>play</H3>",
        "\t\tsome text about play",
        "\t</DIV>"};
    std::vector<std::string> lines;
    for (const std::string& piece : log.pieces())
        if (!piece.empty() && piece != "\n")
            lines.push_back(piece.back() == '\n' ? piece.substr(0, piece.size() - 1) : piece);
    BOOST_TEST(lines == expected, boost::test_tools::per_element());
}

// Only its own lifetime's messages reach the base: a control going drops it as design master; a
// child's request to show itself is ignored.
BOOST_AUTO_TEST_CASE(takes_only_lifetime_messages) {
    UtilityKit::Desk desk;
    desk.start();
    auto* spot = desk.make<PX_View_Hotspot>("Hotspot", {10, 10, 24, 24});
    auto* master = desk.make<PX_View_Hotspot>("Hotspot", {40, 10, 24, 24});
    spot->visible = false;
    spot->receive(nullptr, PX_ViewMsg::kShowYourself, 0, nullptr);
    BOOST_TEST(!spot->visible);
    spot->setDesignMaster(master);
    spot->receive(master, PX_ViewMsg::kControlGoing, 0, master);
    BOOST_TEST(spot->getDesignMaster() == nullptr);
}

BOOST_AUTO_TEST_SUITE_END()
