#include "PX_View/core/PX_View_Rack.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "tests/gui/ContainerKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <vector>

namespace {

using ContainerKit::has;
using ContainerKit::Swatch;
using ContainerKit::written;
using GuiKit::countLines;

struct RackDesk : ContainerKit::Desk {
    RackDesk(PX_Rect area = {0, 0, 200, 400}) {
        open();
        rack = make<PX_View_Rack>("Rack", area);
        rack->setName("rack");
    }
    // Children of the heights, each in a unit of its own, started far below the rack.
    std::vector<Swatch*> fill(std::vector<float> heights) {
        std::vector<Swatch*> made;
        for (float h : heights) made.push_back(swatch(rack, {50, 500, 100, h}));
        return made;
    }
    void settle(int ticks = 40) {
        for (int i = 0; i < ticks; ++i) rack->timer();
    }
    PX_View_Rack* rack = nullptr;
};

std::vector<float> tops(const std::vector<Swatch*>& children) {
    std::vector<float> y;
    for (const Swatch* child : children) y.push_back(child->getBounds().y);
    return y;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_Rack_suite)

// Children added without a mask make a unit each and stand one below the other, indented by 6
// while the stack fits; a 300-pixel child in the 400-pixel rack leaves room below.
BOOST_AUTO_TEST_CASE(children_without_a_mask_stack_in_units_of_their_own) {
    RackDesk desk;
    std::vector<Swatch*> children = desk.fill({30, 300, 40});
    BOOST_TEST(desk.rack->getNumLayers() == 3);
    BOOST_TEST(desk.rack->getCurrentLayer() == 2);
    BOOST_TEST(children[0]->getLayerMask() == 1);
    BOOST_TEST(children[1]->getLayerMask() == 2);
    BOOST_TEST(children[2]->getLayerMask() == 4);
    desk.settle();
    BOOST_TEST(tops(children) == (std::vector<float>{0, 30, 330}), boost::test_tools::per_element());
    for (const Swatch* child : children) BOOST_TEST(child->getBounds().x == 6.0f);
    BOOST_TEST(desk.rack->contentHeight == 370.0f);
    BOOST_TEST(desk.rack->contentFits);
    BOOST_TEST(desk.rack->scroll == 0.0f);
    BOOST_TEST(desk.rack->easing == PX_View_Rack::kEasingSettled);
}

// A unit switched off by message 28 closes its gap over the ticks: moves above 10 pixels shrink
// by the easing 0.75 and are cut to whole pixels, the last ones close at once, and a tick without
// movement sets the easing to 0.35.
BOOST_AUTO_TEST_CASE(a_hidden_unit_closes_its_gap_with_easing) {
    RackDesk desk;
    std::vector<Swatch*> children = desk.fill({100, 100, 100});
    desk.settle();
    BOOST_TEST(desk.rack->easing == 0.35f);
    desk.rack->receive(nullptr, PX_ViewMsg::kUnitSwitched, PX_View_Rack::kHide,
                       const_cast<char*>("RackUnit 1"));
    BOOST_TEST(desk.rack->easing == 0.75f);
    BOOST_TEST(desk.rack->shownUnits == 0xFFFFFFFEu);
    std::vector<std::vector<float>> steps;
    for (int i = 0; i < 4; ++i) {
        desk.rack->timer();
        steps.push_back({children[1]->getBounds().y, children[2]->getBounds().y});
    }
    // -100 x 0.75 = -75; -25 x 0.75 = -18.75 cut to -18; -7 at once; then nothing moves.
    const std::vector<std::vector<float>> expected = {{25, 125}, {7, 107}, {0, 100}, {0, 100}};
    BOOST_TEST(steps == expected);
    BOOST_TEST(!children[0]->isVisible(false));
    BOOST_TEST(desk.rack->easing == 0.35f);
    BOOST_TEST(desk.rack->contentHeight == 200.0f);
    // An unknown name changes nothing but the easing.
    desk.rack->receive(nullptr, PX_ViewMsg::kUnitSwitched, PX_View_Rack::kShow, const_cast<char*>("nope"));
    BOOST_TEST(desk.rack->shownUnits == 0xFFFFFFFEu);
}

// Units taller than the rack lose their indent and show the scroll bar; the wheel scrolls 30
// pixels a step, never past either end, and makes the rack the wheel target.
BOOST_AUTO_TEST_CASE(overflowing_units_scroll_by_the_wheel_within_their_ends) {
    RackDesk desk;
    std::vector<Swatch*> children = desk.fill({100, 100, 100, 100, 100});
    desk.settle();
    BOOST_TEST(desk.rack->contentHeight == 500.0f);
    BOOST_TEST(!desk.rack->contentFits);
    for (const Swatch* child : children) BOOST_TEST(child->getBounds().x == 0.0f);
    std::vector<float> scrolls;
    for (float step : {-1.0f, -1.0f, -1.0f, -1.0f, 1.0f, 2.0f, 1.0f}) {
        desk.rack->mouseWheel(step, 0);
        scrolls.push_back(desk.rack->scroll);
    }
    BOOST_TEST(scrolls == (std::vector<float>{-30, -60, -90, -100, -70, -10, 0}),
               boost::test_tools::per_element());
    BOOST_TEST(desk.viewMan->getWheelControl() == desk.rack);
    desk.rack->mouseWheel(-4.0f, 0);
    desk.settle();
    BOOST_TEST(tops(children) == (std::vector<float>{-100, 0, 100, 200, 300}),
               boost::test_tools::per_element());
    // The first unit lies above the rack: hidden; the others overlap it: shown.
    BOOST_TEST(!children[0]->isVisible(false));
    BOOST_TEST(children[1]->isVisible(false));

    // A stack that fits does not take the wheel.
    RackDesk small;
    small.fill({100});
    small.settle();
    small.rack->mouseWheel(-1.0f, 0);
    BOOST_TEST(small.rack->scroll == 0.0f);
}

// A selected unit below the visible area: "auto scroll" centres it, "selected on top" makes it
// the first unit with the scroll back at 0. Either way message 66 names the selected unit.
BOOST_AUTO_TEST_CASE(selecting_a_unit_brings_it_into_view_by_the_show_mode) {
    for (const int32_t mode : {PX_View_Rack::kAutoScroll, PX_View_Rack::kSelectedOnTop}) {
        RackDesk desk;
        std::vector<Swatch*> children = desk.fill(std::vector<float>(10, 100.0f));
        desk.settle();
        desk.rack->showMode = mode;
        desk.rack->setUnitState("RackUnit 6", PX_View_Rack::kSelect);
        BOOST_TEST(std::string(desk.rack->selectedUnit) == "RackUnit 6");
        desk.settle();
        if (mode == PX_View_Rack::kAutoScroll) {
            // (400 - 100) / 2 + (0 - 500)
            BOOST_TEST(desk.rack->scroll == -350.0f);
            BOOST_TEST(children[5]->getBounds().y == 150.0f);
        } else {
            BOOST_TEST(desk.rack->scroll == 0.0f);
            BOOST_TEST(desk.rack->firstChild == children[5]);
            BOOST_TEST(children[5]->getBounds().y == 0.0f);
            BOOST_TEST(children[0]->getBounds().y == 100.0f);
        }
    }
    // Another control's message 66 scrolls too; showMode 0 keeps the scroll.
    RackDesk desk;
    desk.fill(std::vector<float>(10, 100.0f));
    desk.settle();
    desk.rack->receive(desk.root, PX_ViewMsg::kHintText, 1, const_cast<char*>("RackUnit 9"));
    BOOST_TEST(desk.rack->scroll == -600.0f);
    desk.rack->showMode = PX_View_Rack::kShowNone;
    desk.rack->receive(desk.root, PX_ViewMsg::kHintText, 1, const_cast<char*>("RackUnit 1"));
    BOOST_TEST(desk.rack->scroll == -600.0f);
}

// The scroll-bar drag: taken only within 12 pixels of the right edge while the content overflows;
// the movement scales by contentHeight / height. A rack of no height (from a skin) takes no drag
// and never divides by its height.
BOOST_AUTO_TEST_CASE(scroll_bar_drag_and_a_rack_of_no_height) {
    RackDesk desk;
    desk.fill({100, 100, 100, 100, 100, 100, 100, 100});
    desk.settle();
    BOOST_TEST(!desk.rack->mouseDown({150, 100}, 0));
    BOOST_TEST(desk.rack->mouseDown({190, 100}, 0));
    BOOST_TEST(desk.rack->easing == 1.0f);
    desk.rack->mouseDrag({190, 110}); // 10 x 800 / 400
    BOOST_TEST(desk.rack->scroll == -20.0f);
    desk.rack->mouseDrag({190, 400});
    BOOST_TEST(desk.rack->scroll == -400.0f);

    RackDesk flat({0, 0, 200, 0});
    flat.fill({50});
    flat.settle();
    BOOST_TEST(flat.rack->mouseDown({195, 0}, 0));
    flat.rack->mouseDrag({195, 30});
    flat.rack->mouseWheel(-1.0f, 0);
    BOOST_TEST(std::isfinite(flat.rack->scroll));
    BOOST_TEST(flat.rack->scroll <= 0.0f);
}

// The right button's menu switches the show modes; its items mark the current one.
BOOST_AUTO_TEST_CASE(show_mode_menu) {
    RackDesk desk;
    BOOST_TEST(!desk.rack->mouseDown({10, 10}, PX_Modifier::kRightButton));
    BOOST_TEST_REQUIRE(desk.viewMan->items.size() == 2u);
    BOOST_TEST(desk.viewMan->items[0].text == "auto scroll");
    BOOST_TEST((desk.viewMan->items[0].flags & PX_MenuFlag::kChecked) != 0);
    BOOST_TEST(desk.viewMan->items[1].text == "selected on top");
    PX_MenuItem item;
    item.value = desk.viewMan->items[1].value;
    desk.rack->performMenuCommand({}, 0, 2, &item);
    BOOST_TEST(desk.rack->showMode == PX_View_Rack::kSelectedOnTop);
    desk.rack->performMenuCommand({}, 0, 2, &item);
    BOOST_TEST(desk.rack->showMode == PX_View_Rack::kShowNone);
    item.value = desk.viewMan->items[0].value;
    desk.rack->performMenuCommand({}, 0, 1, &item);
    BOOST_TEST(desk.rack->showMode == PX_View_Rack::kAutoScroll);
}

// Units are 32 wide: a 33rd child without a mask joins the last unit, and "layer" ids outside 0
// to 31 are refused; each refusal is logged.
BOOST_AUTO_TEST_CASE(units_beyond_32_are_refused) {
    RackDesk desk;
    PX_Test::LogCapture log;
    std::vector<Swatch*> children = desk.fill(std::vector<float>(33, 10.0f));
    BOOST_TEST(desk.rack->getNumLayers() == 32);
    BOOST_TEST(children[31]->getLayerMask() == static_cast<int32_t>(0x80000000u));
    BOOST_TEST(children[32]->getLayerMask() == static_cast<int32_t>(0x80000000u));
    BOOST_TEST(countLines(log, "no unit left") == 1);
    desk.rack->createLayer("more");
    BOOST_TEST(countLines(log, "createLayer refused") == 1);
    for (int32_t id : {-1, 32, 1000000}) desk.rack->setProperty("layer", id, "x");
    BOOST_TEST(countLines(log, "refused (units 0 to 31)") == 3);
    BOOST_TEST(desk.rack->getNumLayers() == 32);
}

// The skin lines: unit names and the switches that are set; a rack read without an
// allowSwapping line keeps swapping allowed and writes none. Lines read back give the same lines.
BOOST_AUTO_TEST_CASE(skin_lines_round_trip) {
    RackDesk desk;
    desk.rack->setProperty("layer", 0, "Tape");
    desk.rack->setProperty("layer", 1, "Delay");
    BOOST_TEST(desk.rack->allowSwapping);
    const std::string plain = written(desk.rack);
    BOOST_TEST(has(plain, "CONTROL type='Rack' name='rack' bounds='0.00 0.00 200.00 400.00'"));
    BOOST_TEST(has(plain, "\nPROPERTY control='rack' name='layer' id='0' value='Tape'"
                          "\nPROPERTY control='rack' name='layer' id='1' value='Delay'"));
    BOOST_TEST(!has(plain, "allowSwapping"));
    BOOST_TEST(!has(plain, "movable"));

    for (const char* property : {"movable", "hideOnInit"}) desk.rack->setProperty(property, 0, "YES");
    desk.rack->setProperty("allowSwapping", 0, "NO");
    const std::string busy = written(desk.rack);
    BOOST_TEST(has(busy, "\nPROPERTY control='rack' name='movable' id='0' value='YES'"
                         "\nPROPERTY control='rack' name='hideOnInit' id='0' value='YES'"
                         "\nPROPERTY control='rack' name='allowSwapping' id='0' value='NO'"));

    RackDesk copy;
    copy.rack->setName("rack");
    for (auto [property, id, value] :
         std::vector<std::tuple<const char*, int32_t, const char*>>{{"layer", 0, "Tape"},
                                                                    {"layer", 1, "Delay"},
                                                                    {"movable", 0, "YES"},
                                                                    {"hideOnInit", 0, "YES"},
                                                                    {"allowSwapping", 0, "NO"}})
        copy.rack->setProperty(property, id, value);
    BOOST_TEST(written(copy.rack) == busy);
    // hideOnInit hides the rack when the view is initialised.
    copy.rack->receive(nullptr, PX_ViewMsg::kViewInitialized, 0, nullptr);
    BOOST_TEST(!copy.rack->isVisible(false));
}

// Message 86: a member reassigned to a module moves to the unit of that name; message 52 embeds
// a control into the current unit.
BOOST_AUTO_TEST_CASE(reassigned_and_embedded_members) {
    RackDesk desk;
    std::vector<Swatch*> children = desk.fill({50, 50});
    desk.rack->setProperty("layer", 1, "Echo");
    desk.rack->receive(children[0], PX_ViewMsg::kRackReassigned, 0, const_cast<char*>("Echo"));
    BOOST_TEST(children[0]->getLayerMask() == 2);
    Swatch* outside = desk.swatch(desk.root, {300, 300, 50, 50});
    PX_Test::LogCapture log;
    desk.rack->receive(outside, PX_ViewMsg::kEmbed, 1, nullptr);
    BOOST_TEST(outside->parent == desk.rack);
    BOOST_TEST(outside->getLayerMask() == 1);
    BOOST_TEST(countLines(log, "PX_Message_PaneEmbedToLayerReply") == 1);
}

// The rack drawn with its background, border, scroll track and thumb over stacked swatches that
// overflow it, clipped to the rack.
BOOST_AUTO_TEST_CASE(golden_rack) {
    RackDesk desk({10, 10, 120, 100});
    desk.rack->setColour(desk.colour("rackBack", 0x303840FF), 0);
    desk.rack->setColour(desk.colour("rackBorder", 0xC0C0C0FF), 1);
    desk.rack->setColour(desk.colour("rackTrack", 0x8090A0FF), 2);
    desk.rack->setColour(desk.colour("rackThumb", 0xE0A030FF), 3);
    const uint32_t colours[] = {0xD04040FF, 0x40A040FF, 0x4060D0FF, 0xA040A0FF};
    for (uint32_t rgba : colours) desk.swatch(desk.rack, {0, 0, 100, 40}, rgba);
    desk.settle();
    desk.rack->mouseWheel(-1.0f, 0);
    desk.settle();
    PX_AGG_Context context(140, 120);
    context.setPaintColour(0xFFFFFFFFu);
    context.fillRect({0, 0, 140, 120});
    const PX_Rect all{0, 0, 140, 120};
    desk.rack->drawInRect(&context, &all, true, false, false);
    BOOST_TEST(context.getClip().w == 140.0f); // the clip pushed for the children is popped
    GuiKit::checkGoldenPicture("rack_scrolled", context);
}

BOOST_AUTO_TEST_SUITE_END()
