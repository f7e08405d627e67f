#include "PX_View/editors/PX_View_Display.h"

#include "PX_View/core/PX_View_Pane.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "tests/gui/DisplayKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

namespace {

using ContainerKit::has;
using ContainerKit::written;
using GuiKit::countLines;

// Displays over the mode parameter, a 0..5 and a 0..100 integer, and a list parameter (the number
// of a modulation target); two modules of targets (float parameters with flag 0x8) in section 0,
// one of them with a full 8-character short name, and a module whose targets are never offered.
struct DisplayDesk : DisplayKit::Desk {
    DisplayDesk() {
        DisplayKit::DisplayBridge& b = displayBridge;
        six = b.addParameter(b.marlo, ParameterInfo("Six", "Six Steps", k_integer, 0, 5, 0, ""));
        sixAgain = b.addParameter(b.marlo, ParameterInfo("Sx2", "Six Again", k_integer, 0, 5, 0, ""));
        otherSix = b.addParameter(b.marlo, ParameterInfo("Oth", "Other Six", k_integer, 0, 5, 0, ""));
        hundred = b.addParameter(b.marlo, ParameterInfo("Pct", "Percent", k_integer, 0, 100, 40, ""));
        list = b.addParameter(b.marlo, ParameterInfo("ModT", "Mod Target", k_paramRef, -1, 40, -1, ""));
        plain = b.addParameter(b.marlo, ParameterInfo("Plain", "Plain", k_float, 0, 1, 0, ""));
        const int32_t lfo = b.addModule("LFO1", "Low Frequency Osc");
        rate = b.addParameter(
            lfo, ParameterInfo("Rate", "Rate", k_float, 0, 1, 0, "").withFlags(PX_ParamFlag::ListedFloat));
        depth = b.addParameter(
            lfo, ParameterInfo("Depth", "Depth", k_float, 0, 1, 0, "").withFlags(PX_ParamFlag::ListedFloat));
        const int32_t tape = b.addModule("TapeEcho", "Tape Echo Section");
        wow = b.addParameter(tape, ParameterInfo("Wow", "Wow And Flutter", k_float, 0, 1, 0, "")
                                       .withFlags(PX_ParamFlag::ListedFloat));
        const int32_t hidden = b.addModule("Hid", "Hidden Module");
        secret = b.addParameter(
            hidden,
            ParameterInfo("Sec", "Secret", k_float, 0, 1, 0, "").withFlags(PX_ParamFlag::ListedFloat));
        b.sections[lfo] = 0x100;
        b.sections[tape] = 0x100;
        b.sections[hidden] = static_cast<int32_t>(0x80000100u);
        b.initialize(viewMan.get());
    }
    PX_View_Display* display(int32_t parameter, PX_Rect rect = {10, 10, 64, 12}) {
        auto* made = make<PX_View_Display>("Display", rect);
        if (parameter >= 0) bind(made, 0, parameter);
        return made;
    }
    int32_t six = 0, sixAgain = 0, otherSix = 0, hundred = 0, list = 0, plain = 0, rate = 0, depth = 0,
            wow = 0, secret = 0;
};

std::string shown(const PX_View_Display* display) {
    char text[PX_View_Display::kTargetTextSize];
    display->getDisplayText(text);
    return text;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_Display_suite)

// With iterate a click steps 0, 1, ..., 5 and back to 0; a double click steps too.
BOOST_AUTO_TEST_CASE(iterate_steps_and_wraps) {
    DisplayDesk desk;
    PX_View_Display* display = desk.display(desk.six);
    display->iterate = true;
    std::vector<float> seen;
    for (int i = 0; i < 7; ++i) {
        BOOST_TEST(display->mouseDown({20, 15}, 0));
        seen.push_back(desk.displayBridge.value(desk.six));
    }
    BOOST_TEST(seen == (std::vector<float>{1, 2, 3, 4, 5, 0, 1}));
    display->mouseDoubleClick({20, 15}, 0);
    BOOST_TEST(desk.displayBridge.value(desk.six) == 2.0f);
    BOOST_TEST(display->value == 2.0f);
}

// Painting with iterate: a drag carries the value onto the Displays of the same parent and size
// whose parameter has the same range and the same first letter of its short name.
BOOST_AUTO_TEST_CASE(iterate_paints_matching_displays) {
    DisplayDesk desk;
    PX_View_Display* brush = desk.display(desk.six, {10, 10, 20, 12});
    PX_View_Display* same = desk.display(desk.sixAgain, {30, 10, 20, 12});
    PX_View_Display* other = desk.display(desk.otherSix, {50, 10, 20, 12});
    brush->iterate = true;
    for (int i = 0; i < 3; ++i) brush->mouseDown({15, 15}, 0);
    for (float x : {35.0f, 55.0f}) brush->mouseDrag({x, 15});
    BOOST_TEST(same->value == 3.0f);
    BOOST_TEST(desk.displayBridge.value(desk.sixAgain) == 3.0f);
    BOOST_TEST(other->value == 0.0f);
    BOOST_TEST(desk.displayBridge.value(desk.otherSix) == 0.0f);
}

// A range above 49 drags: one step per pixel, upwards increasing; with normedMouseTravel 50 half
// the editor's height covers the whole range. Without an editor height the drag does nothing.
// A double click after a drag returns to the default.
BOOST_AUTO_TEST_CASE(vertical_drag) {
    DisplayDesk desk;
    PX_View_Display* display = desk.display(desk.hundred);
    BOOST_TEST(display->value == 40.0f); // the parameter's value came with the binding
    BOOST_TEST(display->mouseDown({20, 300}, 0));
    BOOST_TEST(display->dragMode);
    display->mouseDrag({20, 290});
    BOOST_TEST(desk.displayBridge.value(desk.hundred) == 50.0f);
    display->mouseDrag({20, 289.5f}); // under a pixel: nothing
    BOOST_TEST(desk.displayBridge.writes.size() == 1u);
    display->mouseDrag({20, 295});
    BOOST_TEST(desk.displayBridge.value(desk.hundred) == 45.0f);
    display->mouseDrag({20, 400}); // held at the minimum
    BOOST_TEST(desk.displayBridge.value(desk.hundred) == 0.0f);
    display->mouseDoubleClick({20, 400}, 0);
    BOOST_TEST(desk.displayBridge.value(desk.hundred) == 40.0f);

    display->normedMouseTravel = 50;
    const float start = 0.0f;
    display->changeValue(0, &start);
    display->mouseDown({20, 400}, 0);
    display->mouseDrag({20, 100}); // 300 pixels of a 600-pixel editor
    BOOST_TEST(desk.displayBridge.value(desk.hundred) == 100.0f);
    desk.root->getBoundsRef().h = 0.0f;
    display->mouseDown({20, 400}, 0);
    const std::size_t writes = desk.displayBridge.writes.size();
    display->mouseDrag({20, 100});
    BOOST_TEST(desk.displayBridge.writes.size() == writes);
}

// A small range opens the value menu on a left click: "#hidden" is never offered but shown when
// the parameter takes it; upside down lists from the maximum; a choice writes the value.
BOOST_AUTO_TEST_CASE(value_menu) {
    DisplayDesk desk;
    desk.displayBridge.texts[desk.six] = {"Zero", "One", "#hidden", "Three", "Four", "Five"};
    PX_View_Display* display = desk.display(desk.six);
    desk.set(desk.six, 3.0f);
    display->value = 3.0f;
    PX_Test::LogCapture log;
    BOOST_TEST(!display->mouseDown({20, 15}, 0));
    BOOST_TEST(desk.itemTexts() == (std::vector<std::string>{"Zero", "One", "Three", "Four", "Five"}));
    BOOST_TEST((desk.item("Three").flags & PX_MenuFlag::kChecked) != 0);
    BOOST_TEST(countLines(log, "M_Select 3") == 1);
    BOOST_TEST(desk.choose(display, 0, "Five"));
    BOOST_TEST(desk.displayBridge.value(desk.six) == 5.0f);
    BOOST_TEST(countLines(log, "ParameterValueSet ( 0, &inValue ); 5") == 1);
    desk.set(desk.six, 2.0f);
    BOOST_TEST(shown(display) == "#hidden");
    desk.viewMan->items.clear();
    display->upsideDown = true;
    display->mouseDown({20, 15}, 0);
    BOOST_TEST(desk.itemTexts() == (std::vector<std::string>{"Five", "Four", "Three", "One", "Zero"}));
    // A right click adds the context menu after the values.
    desk.viewMan->items.clear();
    display->mouseDown({20, 15}, PX_Modifier::kRightButton);
    BOOST_TEST(desk.itemTexts().size() >= 6u);
    BOOST_TEST(desk.itemTexts()[5] == "-");
    // Unbound, or a range of one value: not taken.
    PX_View_Display* loose = desk.display(-1);
    BOOST_TEST(!loose->mouseDown({20, 15}, 0));
}

// A client pane of four layers shows the layer of values 0 to 3; value 4 leaves it; a pane that
// goes is let go.
BOOST_AUTO_TEST_CASE(client_pane_follows_the_value) {
    DisplayDesk desk;
    auto* pane = desk.make<PX_View_Pane>("Pane", {100, 100, 100, 100});
    pane->setName("pages");
    for (const char* layerName : {"B", "C", "D"}) pane->createLayer(layerName);
    pane->setLayer(0);
    PX_View_Display* display = desk.display(desk.six);
    PX_Test::LogCapture log;
    display->setProperty("clientpane", 1, "nowhere");
    BOOST_TEST(countLines(log, "WOOOPS... " + std::string(display->getName()) +
                                   " wants clientpane nowhere, but it doesn't exist...") == 1);
    // The edit menu's "Attach Pane" lists the layered panes.
    display->buildEditMenu({}, false);
    BOOST_TEST(desk.choose(display, PX_MenuFlag::kDesignOwner, "pages"));
    BOOST_TEST(display->getClientPane() == pane);
    display->setClientPane(nullptr);
    display->setProperty("clientpane", 1, "pages");
    BOOST_TEST(display->getClientPane() == pane);
    for (float v : {3.0f, 1.0f, 4.0f}) desk.set(desk.six, v);
    BOOST_TEST(pane->getCurrentLayer() == 1);
    BOOST_TEST(has(written(display), "name='clientpane' id='1' value='pages'"));
    pane->unlink();
    pane->setDisposed(true);
    delete pane;
    BOOST_TEST(display->getClientPane() == nullptr);
    desk.set(desk.six, 2.0f);
}

// With invisibleDefault nothing is drawn while the value is the default.
BOOST_AUTO_TEST_CASE(invisible_default) {
    DisplayDesk desk;
    PX_View_Display* display = desk.display(desk.hundred);
    display->invisibleDefault = true;
    for (const auto& [v, drawn] :
         {std::pair{40.0f, false}, std::pair{41.0f, true}, std::pair{39.6f, false}}) {
        display->value = v;
        ControlKit::RecordingContext calls;
        display->draw(&calls);
        BOOST_TEST(calls.calls.empty() == !drawn);
    }
}

// A "DisplayValue" graphic takes the place of the text, at the value's share of the range (of the
// meter's while one is bound); a range of 0 shows frame 0 instead of dividing by it.
BOOST_AUTO_TEST_CASE(value_frames) {
    struct FrameProbe : PX_Graphic {
        using PX_Graphic::PX_Graphic;
        void draw(PX_Context*, const PX_Rect&, float value, float, float, PX_Colour*, PX_Colour*) override {
            values.push_back(value);
        }
        std::vector<float> values;
    };
    DisplayDesk desk;
    PX_View_Display* display = desk.display(desk.hundred);
    FrameProbe frames(desk.viewMan.get(), 0);
    display->setGraphic(&frames, 1);
    ControlKit::RecordingContext calls;
    display->draw(&calls); // 40 of 0 .. 100
    display->minimum = display->maximum = 5.0f;
    display->draw(&calls);
    display->setGraphic(nullptr, 1);
    BOOST_TEST(frames.values == (std::vector<float>{0.4f, 0.0f}), boost::test_tools::per_element());
    for (const std::string& call : calls.calls) BOOST_TEST(call.rfind("text", 0) != 0);
}

// The list Display: "none" for -1, "<group>: <parameter>" with the group's short name (8 bytes,
// not terminated at 8), bounded to 63 bytes cut at a whole character; nothing for a number that
// names no parameter. Its change fills status record 0 through the generic formatter.
BOOST_AUTO_TEST_CASE(list_texts) {
    DisplayDesk desk;
    PX_View_Display* display = desk.display(desk.list);
    BOOST_TEST(display->getValueTexts().empty());
    const struct {
        float value;
        std::string text;
    } cases[] = {{-1.0f, "none"},
                 {static_cast<float>(desk.rate), "LFO1: Rate"},
                 {static_cast<float>(desk.wow), "TapeEcho: Wow And Flutter"},
                 {999.0f, ""}};
    for (const auto& c : cases) {
        display->value = c.value;
        BOOST_TEST(shown(display) == c.text);
    }
    std::string longName;
    for (int i = 0; i < 29; ++i) longName += "\xC3\xA9"; // 58 bytes
    display->value = static_cast<float>(desk.displayBridge.accented);
    BOOST_TEST(shown(display) == "Marlo: " + longName.substr(0, 56));
    const float rate = static_cast<float>(desk.rate);
    display->changeValue(0, &rate);
    BOOST_TEST(desk.displayBridge.value(desk.list) == rate);
    BOOST_TEST(std::string(desk.viewMan->getStatusRecord(0)->title) == "Mod Target");
}

// The target menu: the last clicked target first, "none", then per section a separator and a
// submenu per offering module; a module marked 0x80 in its top byte offers nothing. A choice
// writes the parameter's number; "none" writes -1.
BOOST_AUTO_TEST_CASE(target_menu) {
    DisplayDesk desk;
    PX_View_Display* display = desk.display(desk.list);
    desk.set(desk.list, static_cast<float>(desk.depth));
    BOOST_TEST(!display->mouseDown({20, 15}, PX_Modifier::kRightButton));
    const std::vector<std::string> texts = desk.itemTexts();
    BOOST_TEST_REQUIRE(texts.size() >= 7u);
    BOOST_TEST((std::vector<std::string>(texts.begin(), texts.begin() + 7) ==
                std::vector<std::string>{"none", "-", "Low Frequency Osc", "Rate", "Depth",
                                         "Tape Echo Section", "Wow And Flutter"}));
    BOOST_TEST((desk.item("Depth").flags & PX_MenuFlag::kChecked) != 0);
    for (const std::string& text : texts) BOOST_TEST(text != "Secret");
    BOOST_TEST(desk.choose(display, 0, "Wow And Flutter"));
    BOOST_TEST(desk.displayBridge.value(desk.list) == static_cast<float>(desk.wow));
    BOOST_TEST(desk.choose(display, 0, "none"));
    BOOST_TEST(desk.displayBridge.value(desk.list) == -1.0f);
}

// The beam: a left press on a list Display starts it (an overlay; its area joins the paint bounds
// but not the stored rectangle); dropped on a control whose parameter lacks flag 0x8 nothing
// changes; on a knob of a target it takes that parameter; on another Display its "target" port.
BOOST_AUTO_TEST_CASE(beam_drops) {
    DisplayDesk desk;
    PX_View_Display* display = desk.display(desk.list, {10, 10, 64, 12});
    auto* knob = desk.make<PX_View_Display>("Display", {200, 200, 30, 30});
    desk.bind(knob, 0, desk.six); // an integer: no target
    auto* other = desk.display(-1, {300, 300, 64, 12});
    desk.bind(other, 2, desk.depth);
    const PX_Rect stored = display->getBounds();
    BOOST_TEST(display->mouseDown({20, 15}, 0));
    BOOST_TEST(display->beamActive);
    BOOST_TEST(desk.viewMan->getOverlay(0) == display);
    display->mouseDrag({210, 210});
    BOOST_TEST(PX_View_Display::getBeamTarget() == nullptr);
    const PX_Rect paint = display->getPaintBounds();
    BOOST_TEST(paint.x + paint.w >= 226.0f);
    BOOST_TEST(display->getBounds().w == stored.w);
    desk.viewMan->overlayOrder = {display}; // the recording view manager's overlay positions
    display->mouseUp({210, 210});
    BOOST_TEST(desk.displayBridge.writes.empty());
    BOOST_TEST(desk.viewMan->getOverlay(0) == nullptr);
    BOOST_TEST(display->getPaintBounds().w == stored.w);

    PX_Test::LogCapture log;
    display->mouseDown({20, 15}, 0);
    display->mouseDrag({310, 305});
    BOOST_TEST(PX_View_Display::getBeamTarget() == other);
    BOOST_TEST(countLines(log, "current->getControlTypeInfo() == &ControlTypeInfoDisplay") == 1);
    display->mouseUp({310, 305});
    BOOST_TEST(desk.displayBridge.value(desk.list) == static_cast<float>(desk.depth));
    BOOST_TEST(PX_View_Display::getBeamTarget() == nullptr);

    // A target that goes while the beam is over it is let go.
    display->mouseDown({20, 15}, 0);
    display->mouseDrag({310, 305});
    other->unlink();
    other->setDisposed(true);
    delete other;
    BOOST_TEST(PX_View_Display::getBeamTarget() == nullptr);
    display->mouseUp({310, 305});
}

// The wheel steps by one within the range and opens no undo step of its own (the view manager's
// wheel edit holds the one step).
BOOST_AUTO_TEST_CASE(wheel_steps) {
    DisplayDesk desk;
    PX_View_Display* display = desk.display(desk.six);
    BOOST_TEST(display->wantsMouseWheel());
    for (const auto& [delta, expected] :
         {std::pair{3.0f, 1.0f}, std::pair{-1.0f, 0.0f}, std::pair{-2.0f, 0.0f}}) {
        display->mouseWheel(delta, 0);
        BOOST_TEST(display->value == expected);
    }
    BOOST_TEST(desk.viewMan->getOpenUndoGroup() == nullptr);
}

// Skin lines: the switches in lower-case 'yes', normedMouseTravel; they read back the same.
BOOST_AUTO_TEST_CASE(skin_lines_round_trip) {
    DisplayDesk desk;
    PX_View_Display* display = desk.display(desk.six);
    display->setProperty("iterate", 1, "yes");
    display->setProperty("invisibleDefault", 1, "yes");
    display->setProperty("normedMouseTravel", 0, "50");
    display->setProperty("displayTextAlignment", 0, "2");
    const std::string lines = written(display);
    BOOST_TEST(has(lines, "name='iterate' id='1' value='yes'"));
    BOOST_TEST(has(lines, "name='invisibleDefault' id='1' value='yes'"));
    BOOST_TEST(has(lines, "name='normedMouseTravel' id='0' value='50'"));
    BOOST_TEST(display->FontAlignment == 2);
    auto* copy = desk.display(desk.six);
    display->copyFontSettings(copy);
    BOOST_TEST(copy->iterate);
    BOOST_TEST(copy->FontAlignment == 2);
}

// What it draws: value texts, the list texts, a border and background, and a beam with its end
// mark over the editor (the overlay pass).
BOOST_AUTO_TEST_CASE(drawing) {
    DisplayDesk desk;
    PX_Colour* back = desk.colour("displayBack", 0x203040FFu);
    PX_Colour* border = desk.colour("displayBorder", 0x8090A0FFu);
    PX_Colour* text = desk.colour("displayText", 0xE0F0FFFFu);
    const auto dress = [&](PX_View_Display* display) {
        display->setColour(back, 0);
        display->setColour(border, 1);
        display->setColour(text, 2);
        display->FontSize = 10.0f;
    };
    PX_View_Display* mode = desk.display(desk.displayBridge.mode, {10, 10, 90, 16});
    PX_View_Display* target = desk.display(desk.list, {10, 40, 160, 16});
    PX_View_Display* none = desk.display(desk.list, {10, 70, 90, 16});
    for (PX_View_Display* display : {mode, target, none}) dress(display);
    desk.set(desk.displayBridge.mode, 1.0f);
    target->value = static_cast<float>(desk.wow);
    none->value = -1.0f;
    PX_AGG_Context context(240, 140);
    context.setPaintColour(0xF0F0F0FFu);
    context.fillRect({0, 0, 240, 140});
    for (PX_View_Display* display : {mode, target, none}) display->draw(&context);
    target->mouseDown({20, 45}, 0);
    target->mouseDrag({200, 110});
    target->paintInRect(&context, nullptr);
    target->mouseUp({200, 110});
    GuiKit::checkGoldenPicture("value_display", context);
}

BOOST_AUTO_TEST_SUITE_END()
