// The multi-knob: which knob a press takes (quarters, the bottom strip in halves), drags of each,
// the list menus and the MIDI learn items, the arcs of the auxiliary values (and the ranges that
// used to divide by zero), the wheel as one host gesture, the text properties, the picture.
#include "PX_View/controls/PX_View_Label.h"
#include "PX_View/controls/PX_View_MultiKnob.h"
#include "tests/gui/StandardControlKit.h"
#include "tests/gui/StandardControlsKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

using ContainerKit::has;
using ContainerKit::written;
using GuiKit::countLines;

const float kOne = 1.0f;

// "Main" -100..100, "Aux1" and "Aux2" of -100..100, the lists "L0" to "L2", the MIDI learn block.
struct MultiDesk : KnobKit::Desk {
    MultiDesk() {
        main = add("Main", k_float, -100, 100, 10);
        aux1 = add("Aux1", k_float, -100, 100, 0);
        aux2 = add("Aux2", k_float, -100, 100, 0);
        for (int32_t& list : lists) {
            list = add(("L" + std::to_string(&list - lists)).c_str(), k_integer, 0, 2, 0);
            host.listTexts[list] = {"Drive", "Tone", "Mix"};
        }
        const int32_t core = host.addModule("PCore", "Core");
        midiC = host.addParameter(core, ParameterInfo("MidiC", "MidiC", PX_ComplexType::kData, 0, 8, 0, ""));
        start();
        // Not a built-in type: registered as a product that uses it would.
        PX_View_MultiKnob::registerType(viewMan->getRegistrar());
    }
    PX_View_MultiKnob* knob(PX_Rect rect = {100, 100, 96, 96}) {
        auto* made = make<PX_View_MultiKnob>("MultiKnob", rect);
        bind(made, 0, main);
        bind(made, 2, aux1);
        bind(made, 4, aux2);
        return made;
    }
    int32_t main = 0, aux1 = 0, aux2 = 0, midiC = 0;
    int32_t lists[3] = {};
};

// The MIDI learn pair {parameter, command} the view manager wrote.
std::pair<int32_t, int32_t> learnPair(MultiDesk& desk) {
    const auto& block = desk.host.block(desk.midiC);
    int32_t pair[2] = {};
    std::memcpy(pair, block.data(), sizeof pair);
    return {pair[0], pair[1]};
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_MultiKnob_suite)

// A press in the left quarter drags Aux1, in the right quarter Aux2, in the middle the main value
// (travel 4 for a range of 200: 10 pixels move 20); each drag logs "Param %d - %f". Fine with
// shift; control gives the port's default; a double click the main default.
BOOST_AUTO_TEST_CASE(quarters_pick_the_knob) {
    MultiDesk desk;
    PX_View_MultiKnob* knob = desk.knob();
    PX_Test::LogCapture log;
    for (auto [x, port, parameter] : std::vector<std::tuple<float, int32_t, int32_t>>{
             {110, 2, desk.aux1}, {185, 4, desk.aux2}, {148, 0, desk.main}}) {
        const float before = desk.host.value(parameter);
        desk.gesture({x, 150}, {{x, 140}});
        BOOST_TEST(knob->activePort == port);
        BOOST_TEST(desk.host.value(parameter) == before + 20.0f, x);
    }
    BOOST_TEST(countLines(log, "Param 2 - 20.00") == 1);
    BOOST_TEST(countLines(log, "Param 0 - 30.00") == 1);
    desk.gesture({148, 150}, {{148, 50}}, PX_Modifier::kShift);
    BOOST_TEST(desk.host.value(desk.main) == 31.0f);
    desk.gesture({148, 150}, {{148, -900}});
    BOOST_TEST(desk.host.value(desk.main) == 100.0f);
    BOOST_TEST(!knob->mouseDown({110, 150}, PX_Modifier::kControl));
    BOOST_TEST(desk.host.value(desk.aux1) == 0.0f);
    knob->mouseDoubleClick({148, 150}, 0);
    BOOST_TEST(desk.host.value(desk.main) == 10.0f);
}

// The bottom 12 pixels open the list of the left or right auxiliary knob by half (the current
// entry marked, then "MidiLearn"); a right click without a list offers "MidiLearn" and
// "MidiUnLearn", which hand the active knob's parameter to the view manager.
BOOST_AUTO_TEST_CASE(lists_and_midi_learn) {
    MultiDesk desk;
    PX_View_MultiKnob* knob = desk.knob();
    desk.presenter.choice = "MidiLearn";
    BOOST_TEST(!knob->mouseDown({190, 150}, PX_Modifier::kRightButton));
    BOOST_TEST((learnPair(desk) == std::pair<int32_t, int32_t>{desk.aux2, 1}));
    desk.presenter.choice = "MidiUnLearn";
    knob->mouseDown({148, 150}, PX_Modifier::kRightButton);
    BOOST_TEST((learnPair(desk) == std::pair<int32_t, int32_t>{desk.main, 0}));

    desk.bind(knob, 3, desk.lists[1]);
    desk.bind(knob, 5, desk.lists[2]);
    desk.viewMan->items.clear();
    desk.presenter.choice = "Tone";
    BOOST_TEST(!knob->mouseDown({140, 190}, 0));
    BOOST_TEST(knob->activePort == 2);
    std::vector<std::string> texts;
    for (const auto& item : desk.viewMan->items) texts.push_back(item.text);
    BOOST_TEST(texts == (std::vector<std::string>{knob->getName(), "Drive", "Tone", "Mix", "-", "MidiLearn"}),
               boost::test_tools::per_element());
    BOOST_TEST((desk.viewMan->items[1].flags & PX_MenuFlag::kChecked) != 0);
    BOOST_TEST(desk.host.value(desk.lists[1]) == 1.0f);
    desk.presenter.choice = "Mix";
    knob->mouseDown({160, 190}, 0);
    BOOST_TEST(knob->activePort == 4);
    BOOST_TEST(desk.host.value(desk.lists[2]) == 2.0f);
    BOOST_TEST(desk.host.value(desk.lists[1]) == 1.0f);
}

// The arcs: Aux1 at -50 of -100..100 in "negative" from -90 to -44 degrees, at +50 in "positive"
// from -136 to -90; Aux2 at +50 from 44 to 90, at -50 from 90 to 136. A value of 0 draws none, nor
// does a range end of 0 that a value is measured against.
BOOST_AUTO_TEST_CASE(auxiliary_arcs) {
    MultiDesk desk;
    PX_View_MultiKnob* knob = desk.knob();
    struct Case {
        int32_t port;
        float value, minimum, maximum;
        bool drawn;
        float from = 0, to = 0;
        bool negative = false;
    };
    for (const Case& c :
         {Case{2, -50, -100, 100, true, -90, -44, true}, Case{2, 50, -100, 100, true, -136, -90, false},
          Case{4, 50, -100, 100, true, 44, 90, false}, Case{4, -50, -100, 100, true, 90, 136, true},
          Case{2, 0, -100, 100, false}, Case{2, -5, 0, 100, false}, Case{4, 5, -100, 0, false}}) {
        knob->values[c.port] = c.value;
        knob->minimum[c.port] = c.minimum;
        knob->maximum[c.port] = c.maximum;
        float from = 0, to = 0;
        bool negative = false;
        BOOST_TEST(knob->auxArc(c.port, &from, &to, &negative) == c.drawn, c.port << " " << c.value);
        if (!c.drawn) continue;
        BOOST_TEST(from == c.from);
        BOOST_TEST(to == c.to);
        BOOST_TEST(negative == c.negative);
    }
}

// The wheel outside a press is one host gesture of the main parameter (2 pixels a notch, travel
// 4); during a press it fine-tunes the drag.
BOOST_AUTO_TEST_CASE(wheel) {
    MultiDesk desk;
    PX_View_MultiKnob* knob = desk.knob();
    desk.host.events.clear();
    knob->mouseWheel(1, 0);
    BOOST_TEST(desk.host.value(desk.main) == 14.0f);
    BOOST_TEST(desk.host.events.front() == "begin Main");
    BOOST_TEST(desk.host.events.back() == "end Main");
    desk.viewMan->handleMouseDown({110, 150}, 0);
    desk.viewMan->handleMouseDrag({110, 140});
    knob->mouseWheel(5, 0);
    BOOST_TEST(desk.host.value(desk.aux1) == 22.0f);
    desk.viewMan->handleMouseUp({110, 140});
}

// Skin lines: the text properties always, "touchSelect" only when off; a size that is no number
// is refused; read back they write the same. A caption label takes the main list's text.
BOOST_AUTO_TEST_CASE(skin_lines_and_caption) {
    MultiDesk desk;
    PX_View_MultiKnob* knob = desk.knob();
    knob->setName("mk");
    PX_Test::LogCapture log;
    for (auto [property, value] : std::vector<std::pair<const char*, const char*>>{
             {"touchSelect", "NO"}, {"TextAlignment", "2"}, {"TextSize", "11.5"}, {"TextSize", "nan"}})
        knob->setProperty(property, 0, value);
    BOOST_TEST(knob->textSize == 11.5f);
    const std::string text = written(knob);
    BOOST_TEST(has(text, "\nPROPERTY control='mk' name='touchSelect' id='0' value='NO'"
                         "\nPROPERTY control='mk' name='TextAlignment' id='0' value='2'"
                         "\nPROPERTY control='mk' name='TextVAlignment' id='0' value='1'"
                         "\nPROPERTY control='mk' name='TextSize' id='0' value='11.50'"
                         "\nPROPERTY control='mk' name='TextVOffset' id='0' value='-2.00'"));
    MultiDesk other;
    other.viewMan->parseSkin(text.c_str(), static_cast<int32_t>(text.size()), true);
    auto* read = dynamic_cast<PX_View_MultiKnob*>(other.root->findByName32("mk"));
    BOOST_TEST_REQUIRE(read);
    BOOST_TEST(!read->touchSelect);
    BOOST_TEST(written(read) == text);

    desk.host.view_setParameter(desk.lists[0], &kOne);
    desk.bind(knob, 1, desk.lists[0]);
    auto* label = desk.make<PX_View_Label>("Label", {100, 200, 96, 10}, knob);
    BOOST_TEST(std::string(label->getText()) == "Tone");
}

// The picture: a 96 x 96 multi-knob over a tick ring with a value circ in its middle, Aux1 at -50
// ("negative", red) and Aux2 at +75 ("positive", green), the list texts "Tone" and "Mix" under it.
BOOST_AUTO_TEST_CASE(golden_multi_knob) {
    MultiDesk desk;
    PX_View_MultiKnob* knob = desk.knob({8, 8, 96, 96});
    auto* ring = desk.shape<PX_ShapeTickRing>({0x8890A0FF});
    ring->numTicks = 11;
    auto* arc = desk.shape<PX_ShapeCirc>({0x3060C0FF, 0x40A0E0FF, 0xE0A030FF});
    arc->startAngle0 = arc->startAngle1 = -150;
    arc->arc0 = 1;
    arc->arc1 = 300;
    arc->innerRadius0 = arc->innerRadius1 = 0.3f;
    arc->outerRadius0 = arc->outerRadius1 = 0.45f;
    knob->setGraphic(ring, 0);
    knob->setGraphic(arc, 1);
    knob->setColour(desk.colour("pos", 0x30B040FF), 0);
    knob->setColour(desk.colour("neg", 0xD03030FF), 1);
    knob->setColour(desk.colour("txt", 0x202020FF), 2);
    desk.bind(knob, 3, desk.lists[1]);
    desk.bind(knob, 5, desk.lists[2]);
    for (auto [parameter, v] : std::vector<std::pair<int32_t, float>>{
             {desk.main, 40}, {desk.aux1, -50}, {desk.aux2, 75}, {desk.lists[1], 1}, {desk.lists[2], 2}})
        desk.host.extern_setParameter(parameter, &v, false);
    BOOST_TEST(knob->values[4] == 75.0f);
    StandardKit::picture("multi_knob", 112, 112, {knob});
}

BOOST_AUTO_TEST_SUITE_END()
