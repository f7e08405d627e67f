// The "ControlLink": every gesture reaches both linked knobs (alt mirrors the first, a link with
// only the second still passes it on), the active picture for three ticks, the lock and learn menu
// over the linked knobs' and sliders' parameters, the link menus filled by the link query, the
// refusal of itself and other links, links dropped when their control goes, the control below,
// skin lines and a pressed picture.
#include "PX_View/controls/PX_View_ControlLink.h"
#include "PX_View/controls/PX_View_Knob.h"
#include "PX_View/controls/PX_View_Slider.h"
#include "tests/gui/StandardControlsKit.h"
#include "tests/gui/UtilityControlsKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

namespace LinkTest {

// Two knobs on "Drive" and "Amount" (0..100 from 50), a slider on "Mix", a link over them.
struct Linked : UtilityKit::Desk {
    Linked() {
        drive = add("Drive", k_float, 0, 100, 50);
        amount = add("Amount", k_float, 0, 100, 50);
        mix = add("Mix", k_float, 0, 100, 50);
        start();
        knobA = make<PX_View_Knob>("Knob", {10, 10, 28, 28});
        knobA->setName("knobA");
        knobB = make<PX_View_Knob>("Knob", {50, 10, 28, 28});
        knobB->setName("knobB");
        slider = make<PX_View_Slider>("Slider", {100, 10, 24, 103});
        slider->setName("fader");
        bind(knobA, 0, drive);
        bind(knobB, 0, amount);
        bind(slider, 0, mix);
        link = make<PX_View_ControlLink>("ControlLink", {200, 200, 28, 28});
        link->setName("pair");
    }
    float value(int32_t parameter) { return host.value(parameter); }
    int32_t drive, amount, mix;
    PX_View_Knob* knobA;
    PX_View_Knob* knobB;
    PX_View_Slider* slider;
    PX_View_ControlLink* link;
};

} // namespace LinkTest

BOOST_AUTO_TEST_SUITE(PX_View_ControlLink_suite)

using LinkTest::Linked;

// One drag on the link moves both knobs alike; with alt the first moves by as much the other way
// (its points mirrored about the press: 2 x press - point); a link with only linkedControl2 set
// still passes the gesture to it.
BOOST_AUTO_TEST_CASE(gestures_reach_both_linked_controls) {
    {
        Linked desk;
        desk.link->setProperty("linkedControl1", 1, "knobA");
        desk.link->setProperty("linkedControl2", 1, "knobB");
        desk.gesture({214, 214}, {{214, 204}, {214, 194}});
        BOOST_TEST(desk.value(desk.drive) > 50.0f);
        BOOST_TEST(desk.value(desk.drive) == desk.value(desk.amount));
        BOOST_TEST((!desk.link->pressed && desk.link->activeCountdown == 3));
    }
    {
        Linked desk;
        desk.link->setProperty("linkedControl1", 1, "knobA");
        desk.link->setProperty("linkedControl2", 1, "knobB");
        desk.gesture({214, 214}, {{214, 204}, {214, 194}}, 8);
        BOOST_TEST(desk.link->mirror);
        BOOST_TEST(desk.value(desk.amount) > 50.0f);
        BOOST_TEST(desk.value(desk.drive) - 50.0f == 50.0f - desk.value(desk.amount));
    }
    {
        Linked desk;
        desk.link->setProperty("linkedControl2", 1, "knobB");
        desk.gesture({214, 214}, {{214, 204}});
        BOOST_TEST(desk.value(desk.amount) > 50.0f);
        BOOST_TEST(desk.value(desk.drive) == 50.0f);
    }
}

// A skin naming the link itself or another link is refused (each gesture would call itself without
// end), a missing control logs "WOOOPS" and leaves the link empty; a gesture then reaches nothing.
BOOST_AUTO_TEST_CASE(links_to_itself_or_other_links_are_refused) {
    Linked desk;
    auto* other = desk.make<PX_View_ControlLink>("ControlLink", {250, 200, 28, 28});
    other->setName("other");
    PX_Test::LogCapture log;
    desk.link->setProperty("linkedControl1", 1, "pair");
    desk.link->setProperty("linkedControl2", 1, "other");
    BOOST_TEST((desk.link->linkedControl1 == nullptr && desk.link->linkedControl2 == nullptr));
    BOOST_TEST(GuiKit::countLines(log, "a link cannot link itself or another link") == 2);
    desk.link->setProperty("linkedControl1", 1, "knobA");
    desk.link->setProperty("linkedControl1", 1, "ghost");
    BOOST_TEST(log.contains("WOOOPS... pair wants linkedControl1 ghost, but it doesn't exist...\n"));
    BOOST_TEST(desk.link->linkedControl1 == nullptr);
    other->setProperty("linkedControl1", 1, "pair");
    BOOST_TEST(other->linkedControl1 == nullptr);
    BOOST_TEST(!desk.link->mouseDown({214, 214}, 0));
    desk.link->mouseDrag({214, 200});
    desk.link->mouseUp({214, 200});
    BOOST_TEST(desk.host.events.empty());
}

// A linked control that goes (announcing it) leaves the link; so does one deleted in design mode.
BOOST_AUTO_TEST_CASE(a_linked_control_that_goes_is_dropped) {
    Linked desk;
    desk.link->setProperty("linkedControl1", 1, "knobA");
    desk.link->setProperty("linkedControl2", 1, "knobB");
    desk.knobA->setDisposed(true);
    desk.knobA->receive(nullptr, PX_ViewMsg::kDisposedGoing, 0, nullptr);
    BOOST_TEST(desk.link->linkedControl1 == nullptr);
    BOOST_TEST(desk.link->linkedControl2 == desk.knobB);
    // Deleted in design mode, a control is disposed and kept by the undo history: the next
    // gesture lets it go instead of moving it.
    desk.knobB->setDisposed(true);
    BOOST_TEST(!desk.link->mouseDown({214, 214}, 0));
    BOOST_TEST(desk.link->linkedControl2 == nullptr);
    BOOST_TEST(desk.host.events.empty());
}

// The active picture stays three ticks after an action; the third tick redraws.
BOOST_AUTO_TEST_CASE(active_state_lasts_three_ticks) {
    Linked desk;
    desk.link->setProperty("linkedControl2", 1, "knobB");
    desk.link->mouseWheel(1.0f, 0);
    BOOST_TEST(desk.link->activeCountdown == 3);
    desk.viewMan->dirty.clear();
    desk.link->timer();
    desk.link->timer();
    BOOST_TEST((desk.link->activeCountdown == 1 && desk.viewMan->dirty.empty()));
    desk.link->timer();
    BOOST_TEST((desk.link->activeCountdown == 0 && !desk.viewMan->dirty.empty()));
    desk.link->timer();
    BOOST_TEST(desk.link->activeCountdown == 0);
}

// The edit menu offers the knobs and the slider (not the link) under "Linked Control 1" and "2",
// the current link checked; choosing one links it and logs it.
BOOST_AUTO_TEST_CASE(edit_menu_links_by_the_link_query) {
    Linked desk;
    desk.link->setProperty("linkedControl1", 1, "knobA");
    PX_Test::LogCapture log;
    desk.presenter.choice = "fader";
    desk.link->buildEditMenu({205, 205}, true);
    std::vector<std::string> under1, under2;
    for (const auto& item : desk.viewMan->items) {
        if (item.parent == desk.link->linkMenu1) under1.push_back(item.text);
        if (item.parent == desk.link->linkMenu2) under2.push_back(item.text);
        if (item.text == "knobA" && item.parent == desk.link->linkMenu1)
            BOOST_TEST((item.flags & PX_MenuFlag::kChecked) != 0u);
    }
    BOOST_TEST(under1 == (std::vector<std::string>{"knobA", "knobB", "fader"}),
               boost::test_tools::per_element());
    BOOST_TEST(under2 == under1, boost::test_tools::per_element());
    BOOST_TEST(desk.link->linkedControl1 == desk.slider);
    BOOST_TEST(log.contains("linked control 1: fader"));
}

// The context menu locks the linked knobs' parameters (the slider's stays), and lists the learn
// items of both parameters ordered by long name.
BOOST_AUTO_TEST_CASE(context_menu_locks_the_linked_knobs) {
    Linked desk;
    desk.link->setProperty("linkedControl1", 1, "fader");
    desk.link->setProperty("linkedControl2", 1, "knobA");
    desk.presenter.choice = "Lock";
    BOOST_TEST(!desk.link->mouseDown({205, 205}, 2));
    BOOST_TEST(desk.link->rightPressed);
    BOOST_TEST(desk.link->menuParameters[0]->ParamID == desk.drive);
    BOOST_TEST(desk.link->menuParameters[1]->ParamID == desk.mix);
    BOOST_TEST((desk.host.getParameterInfo(desk.drive, false)->flags & PX_ParamFlag::Locked) != 0u);
    BOOST_TEST((desk.host.getParameterInfo(desk.mix, false)->flags & PX_ParamFlag::Locked) == 0u);
    std::vector<const ParameterInfo*> learnable;
    desk.link->collectLearnableParameters(learnable);
    BOOST_TEST(learnable.size() == 2u);
    BOOST_TEST(desk.link->isMidiLearnable());
}

// The control below the link's centre is found with the link itself skipped; the link's own hit
// test is back to normal afterwards.
BOOST_AUTO_TEST_CASE(finds_the_control_below) {
    Linked desk;
    desk.link->getBoundsRef() = {10, 10, 28, 28};
    BOOST_TEST(desk.root->getControlInPoint({24, 24}, false, nullptr) == desk.link);
    BOOST_TEST(desk.link->findControlBelow() == desk.knobA);
    BOOST_TEST(desk.root->getControlInPoint({24, 24}, false, nullptr) == desk.link);
}

// The linked controls and a cleared learn flag are written after the base's properties and read
// back into the same lines.
BOOST_AUTO_TEST_CASE(skin_lines_round_trip) {
    StandardKit::Desk desk;
    desk.make<PX_View_Knob>("Knob", {10, 10, 28, 28})->setName("knobA");
    desk.make<PX_View_Slider>("Slider", {50, 10, 24, 103})->setName("fader");
    auto* link = desk.make<PX_View_ControlLink>("ControlLink", {100, 10, 28, 28});
    link->setName("pair");
    link->setProperty("linkedControl1", 1, "knobA");
    link->setProperty("linkedControl2", 1, "fader");
    link->setProperty("isMidiLearnable", 1, "no");
    BOOST_TEST(!link->isMidiLearnable());
    const auto whole = [](PX_ViewControl* root) {
        PX_VirtualTextFile file;
        auto* top = asControl(root->firstChild);
        top->writeControlTree(&file);
        top->writePropertiesTree(&file);
        return file.text;
    };
    const std::string once = whole(desk.root);
    BOOST_TEST(
        ContainerKit::has(once, "\nPROPERTY control='pair' name='linkedControl1' id='1' value='knobA'"));
    BOOST_TEST(
        ContainerKit::has(once, "\nPROPERTY control='pair' name='linkedControl2' id='1' value='fader'"));
    BOOST_TEST(ContainerKit::has(once, "\nPROPERTY control='pair' name='isMidiLearnable' id='1' value='no'"));
    StandardKit::Desk fresh;
    BOOST_TEST_REQUIRE(fresh.viewMan->parseSkin(once.data(), static_cast<int32_t>(once.size()), true));
    BOOST_TEST(whole(fresh.root) == once);
}

// Pictures: the link at rest and pressed (the active picture over the background).
BOOST_AUTO_TEST_CASE(pictures_at_rest_and_pressed) {
    Linked desk;
    desk.link->getBoundsRef() = {2, 2, 28, 28};
    desk.link->setGraphic(desk.block("linkbg", 28, 28, 0x606878FFu), 0);
    desk.link->setGraphic(desk.block("linkon", 28, 28, 0xE0A02080u), 1);
    auto* pressed = desk.make<PX_View_ControlLink>("ControlLink", {34, 2, 28, 28});
    pressed->setGraphic(desk.link->getGraphic(0), 0);
    pressed->setGraphic(desk.link->getGraphic(1), 1);
    pressed->setProperty("linkedControl1", 1, "knobA");
    pressed->mouseDown({48, 16}, 0);
    BOOST_TEST(pressed->pressed);
    StandardKit::picture("control_link_pressed", 64, 32, {desk.link, pressed});
}

BOOST_AUTO_TEST_SUITE_END()
