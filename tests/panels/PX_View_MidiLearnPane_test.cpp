#include "PX_View/panels/PX_View_MidiLearnPane.h"

#include "PX_View/controls/PX_View_ControlLink.h"
#include "PX_View/core/PX_View_LayerSelector.h"
#include "PX_View/core/PX_View_Rack.h"
#include "tests/panels/PanelKit.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

namespace {

constexpr int32_t kAnyKinds[] = {k_integer, k_float};
constexpr PX_PortDefinition kTwoPorts[] = {{0, "A", 2, kAnyKinds}, {1, "B", 2, kAnyKinds}};

// A knob-like control of one or two parameters (no control link, no button).
class Learnable : public PX_ViewControl {
public:
    Learnable(PX_ViewMan* viewManager, PX_Rect rect, int32_t ports) : PX_ViewControl(viewManager, &rect) {
        init(0, ports, kTwoPorts);
        setEditMode(false, false);
        visible = true;
    }
    bool isMidiLearnable() override { return true; }
};

// A control link whose linked controls hold three parameters.
class LinkOfThree : public PX_View_ControlLink {
public:
    LinkOfThree(PX_ViewMan* viewManager, PX_Rect rect, std::vector<const ParameterInfo*> three)
        : PX_View_ControlLink(viewManager, &rect), three(std::move(three)) {
        setEditMode(false, false);
    }
    int32_t collectLearnableParameters(std::vector<const ParameterInfo*>& list) override {
        list.insert(list.end(), three.begin(), three.end());
        return 1;
    }
    std::vector<const ParameterInfo*> three;
};

// A layer selector that keeps what the pane hands it.
class Selector : public PX_View_LayerSelector {
public:
    Selector(PX_ViewMan* viewManager, PX_Rect rect) : PX_View_LayerSelector(viewManager, &rect) {
        setEditMode(false, false);
    }
    bool mouseDown(PX_Point, int32_t) override {
        events.push_back("down");
        return true;
    }
    void mouseDrag(PX_Point) override { events.push_back("drag"); }
    void mouseUp(PX_Point) override { events.push_back("up"); }
    std::vector<std::string> events;
};

class Rack : public PX_View_Rack {
public:
    Rack(PX_ViewMan* viewManager, PX_Rect rect) : PX_View_Rack(viewManager, &rect) {
        setEditMode(false, false);
    }
    void mouseWheel(float amount, int32_t) override { wheel.push_back(amount); }
    std::vector<float> wheel;
};

using Pairs = std::vector<std::string>;
std::string P(int32_t parameter, int32_t action) {
    return std::to_string(parameter) + "," + std::to_string(action);
}

// The skin under the pane (300 x 200 at the origin): a knob of one parameter at (20, 20), one of
// two at (80, 20), a link of three at (140, 20), a selector working through the pane at (20, 100)
// and a rack at (160, 100) with a knob in it; the pane's tint is a dark blue.
struct Learning : PanelKit::Desk {
    Learning() {
        B& b = learnBridge;
        one = add(new Learnable(viewMan.get(), {20, 20, 40, 40}, 1));
        one->connectParameterPort(one->getPort(0), b.info(b.bits));
        two = add(new Learnable(viewMan.get(), {80, 20, 40, 40}, 2));
        two->connectParameterPort(two->getPort(0), b.info(b.wide));
        two->connectParameterPort(two->getPort(1), b.info(b.mode));
        link = add(new LinkOfThree(viewMan.get(), {140, 20, 40, 40},
                                   {b.info(b.bits), b.info(b.wide), b.info(b.steps)}));
        selector = add(new Selector(viewMan.get(), {20, 100, 120, 40}));
        selector->setProperty("throughMidiLearn", 0, "yes");
        rack = add(new Rack(viewMan.get(), {160, 100, 120, 80}));
        inRack = new Learnable(viewMan.get(), {170, 110, 40, 40}, 1);
        inRack->connectParameterPort(inRack->getPort(0), b.info(b.echoTime));
        rack->addControl(inRack, -1, false);
        // The rack lays out only the units it shows: this test places its member itself.
        inRack->getBoundsRef() = {170, 110, 40, 40};
        inRack->setVisible(true, -1, false);
        colour("CC unset", 0xE0E000FFu);
        colour("CC set", 0x20C020FFu);
        pane = make<PX_View_MidiLearnPane>("MidiLearnPane", {0, 0, 300, 200});
        pane->setColour(colour("tint", 0x102060E0u), 0);
        pane->setVisible(true, -1, false);
        learnBridge.pairs.clear();
    }
    using B = PanelKit::Bridge;
    template <typename Control>
    Control* add(Control* control) {
        root->addControl(control, -1, false);
        control->setVisible(true, -1, false);
        return control;
    }
    int32_t id(int32_t parameter) { return learnBridge.info(parameter)->ParamID; }

    PanelKit::Bridge& learnBridge = panelBridge;
    Learnable* one = nullptr;
    Learnable* two = nullptr;
    Learnable* inRack = nullptr;
    LinkOfThree* link = nullptr;
    Selector* selector = nullptr;
    Rack* rack = nullptr;
    PX_View_MidiLearnPane* pane = nullptr;
};

} // namespace

BOOST_AUTO_TEST_SUITE(MidiLearnPane)

BOOST_AUTO_TEST_CASE(the_pane_is_an_overlay_of_level_30_with_one_skin_entry) {
    Learning l;
    BOOST_TEST(l.pane->getZLevel() == 30);
    BOOST_TEST(l.pane->getOverlayLevel() == 30);
    PX_PropertyDescriptor list[PX_ViewControl::kMaxDescriptors];
    BOOST_TEST(l.pane->getPropertyDescriptors(list, PX_ViewControl::kMaxDescriptors) == 1);
    BOOST_TEST(std::string(list[0].name) == "clickThroughAlpha");
    // A skin's alpha is held to 0..1, so the hole's grey stays a byte.
    l.pane->setProperty("clickThroughAlpha", 0, "3");
    BOOST_TEST(l.pane->clickThroughAlpha == 1.0f);
    l.pane->setProperty("clickThroughAlpha", 0, "-2");
    BOOST_TEST(l.pane->clickThroughAlpha == 0.0f);
}

BOOST_AUTO_TEST_CASE(a_press_learns_the_parameters_of_the_control_under_it) {
    Learning l;
    l.pane->mouseDown({40, 40}, 0); // one parameter
    BOOST_TEST(l.learnBridge.pairs == (Pairs{P(l.id(l.learnBridge.bits), 1)}),
               boost::test_tools::per_element());
    l.learnBridge.pairs.clear();
    l.pane->mouseDown({290, 5}, 0); // empty space stops learning
    BOOST_TEST(l.learnBridge.pairs == (Pairs{P(-1, 1)}), boost::test_tools::per_element());
    l.learnBridge.pairs.clear();
    l.pane->mouseDown({160, 40}, 0); // a link of three: the first, then the other two added
    const Pairs three = {P(l.id(l.learnBridge.bits), 1), P(l.id(l.learnBridge.wide), 3),
                         P(l.id(l.learnBridge.steps), 3)};
    BOOST_TEST(l.learnBridge.pairs == three, boost::test_tools::per_element());
    // A control inside a container under the pane is found too.
    l.learnBridge.pairs.clear();
    l.pane->mouseDown({190, 130}, 0);
    BOOST_TEST(l.learnBridge.pairs == (Pairs{P(l.id(l.learnBridge.echoTime), 1)}),
               boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(two_parameters_on_another_control_open_its_learn_menu_which_the_control_answers) {
    Learning l;
    PX_Test::LogCapture log;
    l.pane->mouseDown({100, 40}, 0);
    BOOST_TEST(log.contains("weird control has many learnable params..."));
    BOOST_TEST(l.learnBridge.pairs.empty());
    const std::vector<std::string> texts = {"MidiLearn", "MidiUnLearn", "Wide",
                                            "Wide",      "Tape Mode",   "Tape Mode"};
    auto shown = l.menuTexts();
    std::sort(shown.begin(), shown.end());
    auto wanted = texts;
    std::sort(wanted.begin(), wanted.end());
    BOOST_TEST(shown == wanted, boost::test_tools::per_element());
    // The chosen item reaches the control whose parameters the menu lists, and is learned.
    l.choose("Tape Mode");
    l.pane->mouseDown({100, 40}, 0);
    BOOST_TEST(l.learnBridge.pairs == (Pairs{P(l.id(l.learnBridge.mode), 1)}),
               boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(a_double_click_unlearns_and_stops_learning) {
    Learning l;
    l.pane->mouseDoubleClick({160, 40}, 0);
    const Pairs unlearned = {P(l.id(l.learnBridge.bits), 0), P(l.id(l.learnBridge.wide), 0),
                             P(l.id(l.learnBridge.steps), 0), P(-1, 1)};
    BOOST_TEST(l.learnBridge.pairs == unlearned, boost::test_tools::per_element());
    l.learnBridge.pairs.clear();
    l.pane->mouseDoubleClick({290, 5}, 0); // nothing there: nothing happens
    BOOST_TEST(l.learnBridge.pairs.empty());
}

BOOST_AUTO_TEST_CASE(selectors_and_racks_stay_usable_through_the_pane) {
    Learning l;
    BOOST_TEST(l.pane->mouseDown({40, 120}, 0));
    BOOST_TEST(l.pane->getDragTarget() == l.selector);
    BOOST_TEST(l.pane->getRedrawCountdown() == 30);
    l.pane->mouseDrag({50, 120});
    // The release reaches the selector, so it never keeps a press that did not end.
    l.pane->mouseUp({50, 120});
    BOOST_TEST(l.selector->events == (std::vector<std::string>{"down", "drag", "up"}),
               boost::test_tools::per_element());
    BOOST_TEST(l.pane->getDragTarget() == nullptr);
    BOOST_TEST(l.learnBridge.pairs.empty());

    // A selector that goes leaves the pane's list and drag target at once.
    l.pane->mouseDown({40, 120}, 0);
    l.pane->collectControls();
    BOOST_TEST((std::count(l.pane->getControls().begin(), l.pane->getControls().end(), l.selector) == 1));
    l.pane->receive(l.selector, PX_ViewMsg::kControlGoing, 0, l.selector);
    BOOST_TEST(l.pane->getDragTarget() == nullptr);
    BOOST_TEST((std::count(l.pane->getControls().begin(), l.pane->getControls().end(), l.selector) == 0));

    // The wheel goes to the rack under the pane's centre.
    l.pane->getBoundsRef() = {140, 80, 80, 80}; // centre (180, 120): the knob in the rack
    l.pane->mouseWheel(2.0f, 0);
    BOOST_TEST(l.rack->wheel == std::vector<float>{2.0f}, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(the_collected_controls_are_those_visible_below_the_pane) {
    Learning l;
    l.pane->collectControls();
    const auto& list = l.pane->getControls();
    for (PX_ViewControl* c : std::vector<PX_ViewControl*>{l.one, l.two, l.link, l.selector, l.rack, l.inRack})
        BOOST_TEST((std::count(list.begin(), list.end(), c) == 1), c->getName());
    BOOST_TEST((std::count(list.begin(), list.end(), l.pane) == 0));
    l.rack->setVisible(false, -1, false);
    l.pane->collectControls();
    BOOST_TEST((std::count(l.pane->getControls().begin(), l.pane->getControls().end(), l.inRack) == 0));
}

BOOST_AUTO_TEST_CASE(showing_hides_the_link_overlay_and_hiding_brings_back_only_what_it_hid) {
    for (const bool shownBefore : {true, false}) {
        Learning l;
        l.pane->setVisible(false, -1, false);
        auto* general = l.make<PX_View_Pane>("Pane", {400, 400, 50, 50});
        general->setName("GeneralLinkOVL");
        general->setVisible(shownBefore, -1, false);
        auto* browser = l.make<PX_View_Pane>("Pane", {450, 400, 50, 50});
        browser->setName("PresetBrowserOVL");
        browser->setVisible(true, -1, false);
        l.learnBridge.pairs.clear();
        l.pane->setVisible(true, -1, false);
        BOOST_TEST(!general->isVisible(false));
        BOOST_TEST(!browser->isVisible(false));
        l.pane->setVisible(false, -1, false);
        BOOST_TEST(general->isVisible(false) == shownBefore);
        BOOST_TEST(!browser->isVisible(false));
        // Every showing and hiding ends a learn in progress.
        BOOST_TEST(l.learnBridge.pairs == (Pairs{P(-1, 1), P(-1, 1)}), boost::test_tools::per_element());
    }
}

BOOST_AUTO_TEST_CASE(a_new_counter_reloads_the_map_and_message_163_redraws_soon) {
    Learning l;
    l.pane->receiveCom("MIDI_ASSIGN_MAP_CHANGED", "41");
    l.pane->receiveCom("MIDI_ASSIGN_MAP_CHANGED", "41");
    BOOST_TEST(l.vm->reloads == 1);
    l.pane->setName("MidiLearnPane");
    l.learnBridge.deliver("MidiLearnPane", "MIDI_ASSIGN_MAP_CHANGED", "42");
    BOOST_TEST(l.vm->reloads == 2);
    l.pane->receive(nullptr, PX_ViewMsg::kMidiAssignChanged, 0, nullptr);
    BOOST_TEST(l.pane->getRedrawCountdown() == 5);
    const int32_t before = l.vm->reloads;
    for (int32_t i = 0; i < 5; ++i) l.pane->timer();
    BOOST_TEST(l.pane->getRedrawCountdown() == 0);
    // A visible pane polls every 25th call (from a random start): within 55 calls it sees the
    // process-wide counter, and reloads once when that is not the one it last heard.
    for (int32_t i = 0; i < 50; ++i) l.pane->timer();
    BOOST_TEST(l.vm->reloads - before == (MidiAssignMap::getChangeCount() != 42 ? 1 : 0));
}

BOOST_AUTO_TEST_CASE(the_tint_leaves_soft_holes_for_selectors_and_covers_all_at_alpha_one) {
    struct Case {
        const char* golden;
        const char* alpha;
    };
    for (const Case c : {Case{"midi_learn_tint_half", "0.5"}, Case{"midi_learn_tint_full", "1"}}) {
        Learning l;
        l.pane->setProperty("clickThroughAlpha", 0, c.alpha);
        l.map()->addAssign({1, 20, l.id(l.learnBridge.bits), 1, 0, 2, 1, 0});
        l.pane->collectControls();
        PX_AGG_Context context(300, 200);
        context.setPaintColour(0xFFFFFFFFu);
        context.fillRect({0, 0, 300, 200});
        // What lies under the pane: grey blocks where the controls are.
        for (PX_ViewControl* c2 : std::vector<PX_ViewControl*>{l.one, l.two, l.link, l.selector, l.rack}) {
            context.setPaintColour(0x909090FFu);
            context.fillRect(c2->getBounds());
        }
        l.pane->draw(&context);
        GuiKit::checkGoldenPicture(c.golden, context);
        // The selector's middle shows through at half the tint, or not at all at alpha 1.
        const PX_Pixel inside = context.getPixel(80, 120);
        const PX_Pixel outside = context.getPixel(270, 170);
        if (std::string(c.alpha) == "1")
            BOOST_TEST(inside.r == outside.r);
        else
            BOOST_TEST(inside.r > outside.r);
    }
}

BOOST_AUTO_TEST_SUITE_END()
