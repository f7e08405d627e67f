// The rotary switch: drags by steps or by range, the wheel, the value list with hidden entries and
// the always-write flag, the status record, texts rebuilt at every binding, its caption, skin
// lines and the picture.
#include "PX_View/controls/PX_View_KnobInt.h"
#include "PX_View/controls/PX_View_Label.h"
#include "tests/gui/StandardControlKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

namespace {

using ContainerKit::has;
using ContainerKit::written;
using GuiKit::countLines;

struct SwitchDesk : KnobKit::Desk {
    SwitchDesk() {
        eq = add("EQ", k_integer, 0, 4, 1, PX_ParamFlag::Published);
        wide = add("Wide", k_integer, 0, 100, 0);
        flat = add("Flat", k_floatNoStore, 0, 1, 0);
        always = add("Always", k_integer, 0, 2, 0, 0x80000000u);
        host.listTexts[eq] = {"Flat", "#hidden", "NAB", "IEC", "AES"};
        host.listTexts[always] = {"Off", "Half", "Full"};
        start();
    }
    PX_View_KnobInt* control(int32_t parameter = -1, PX_Rect rect = {100, 100, 28, 28}) {
        auto* made = make<PX_View_KnobInt>("Rotary Switch", rect);
        if (parameter >= 0) bind(made, 0, parameter);
        return made;
    }
    void set(int32_t parameter, float v) { host.view_setParameter(parameter, &v); }
    int32_t eq = 0, wide = 0, flat = 0, always = 0;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_KnobInt_suite)

// stepSize 40 a value: from 2, 100 pixels up sends 4.5, which the base writes as 5 (held at the
// maximum 4 here, so on 0..100). constSteps 0: 40 pixels for the range 0..4, 10 a value. A step
// size of 0 from a skin is held at 1 instead of dividing by zero.
BOOST_AUTO_TEST_CASE(drags_by_steps_and_by_range) {
    SwitchDesk desk;
    PX_View_KnobInt* sw = desk.control(desk.wide);
    desk.set(desk.wide, 2);
    desk.gesture({114, 114}, {{114, 14}});
    BOOST_TEST(desk.host.value(desk.wide) == 5.0f);
    BOOST_TEST(desk.viewMan->getUndoGroupCount() == 1);

    desk.bind(sw, 0, desk.eq);
    desk.set(desk.eq, 0);
    sw->constSteps = 0;
    desk.gesture({114, 114}, {{114, 94}});
    BOOST_TEST(desk.host.value(desk.eq) == 2.0f);

    PX_Test::LogCapture log;
    sw->setProperty("stepSize", 0, "0");
    BOOST_TEST(sw->stepSize == 1);
    BOOST_TEST(countLines(log, "stepSize 0 held at 1") == 1);
    sw->constSteps = 1;
    desk.gesture({114, 114}, {{114, 113}});
    BOOST_TEST(desk.host.value(desk.eq) == 3.0f);
    sw->stepSize = 0; // set by code: still no division by zero
    desk.gesture({114, 114}, {{114, 113}});
    BOOST_TEST(desk.host.value(desk.eq) == 4.0f);
}

// The wheel logs its step and moves by one, held in the range; during a drag a notch moves the
// drag's origin by one value.
BOOST_AUTO_TEST_CASE(wheel_steps_by_one) {
    SwitchDesk desk;
    desk.control(desk.eq);
    PX_Test::LogCapture log;
    desk.viewMan->handleMouseWheel({114, 114}, 0, 3);
    BOOST_TEST(desk.host.value(desk.eq) == 2.0f);
    BOOST_TEST(countLines(log, "Wheel: 3") == 1);
    desk.viewMan->handleMouseWheel({114, 114}, 0, -1);
    desk.viewMan->handleMouseWheel({114, 114}, 0, -1);
    desk.viewMan->handleMouseWheel({114, 114}, 0, -1);
    BOOST_TEST(desk.host.value(desk.eq) == 0.0f);
    desk.viewMan->handleMouseWheel({700, 700}, 0, 1);
    BOOST_TEST(desk.viewMan->getUndoGroupCount() == 1);

    desk.viewMan->handleMouseDown({114, 114}, 0);
    desk.viewMan->handleMouseDrag({114, 74}); // one step up: 1
    desk.viewMan->handleMouseWheel({114, 114}, 0, 1);
    BOOST_TEST(desk.host.value(desk.eq) == 2.0f);
    desk.viewMan->handleMouseUp({114, 74});
}

// The right-click list: "#hidden" is left out and the entries after it keep their numbers; the
// current value is marked and preselected. With the parameter's top flag bit nothing is marked
// and choosing the current value writes it again. A range of 40 values or more lists nothing.
BOOST_AUTO_TEST_CASE(value_list_menu) {
    SwitchDesk desk;
    PX_View_KnobInt* sw = desk.control(desk.eq);
    std::vector<std::string> listed;
    desk.presenter.choice = "IEC";
    sw->mouseDown({114, 114}, PX_Modifier::kRightButton);
    for (const auto& item : desk.viewMan->items)
        if ((item.value & 0xFFFF) == PX_View_KnobInt::kValueKind)
            listed.push_back(item.text + ((item.flags & PX_MenuFlag::kChecked) ? "*" : ""));
    BOOST_TEST(listed == (std::vector<std::string>{"Flat", "NAB", "IEC", "AES"}),
               boost::test_tools::per_element());
    BOOST_TEST(desk.host.value(desk.eq) == 3.0f);

    desk.bind(sw, 0, desk.always);
    desk.viewMan->items.clear();
    desk.presenter.choice = "Off";
    PX_Test::LogCapture log;
    sw->mouseDown({114, 114}, PX_Modifier::kRightButton);
    for (const auto& item : desk.viewMan->items)
        if ((item.value & 0xFFFF) == PX_View_KnobInt::kValueKind)
            BOOST_TEST((item.flags & PX_MenuFlag::kChecked) == 0u);
    BOOST_TEST(countLines(log, "ParameterValueSet ( 0, &inValue ); 0.00") == 1);

    desk.bind(sw, 0, desk.wide);
    desk.viewMan->items.clear();
    sw->mouseDown({114, 114}, PX_Modifier::kRightButton);
    for (const auto& item : desk.viewMan->items)
        BOOST_TEST((item.value & 0xFFFF) != PX_View_KnobInt::kValueKind);
}

// A change fills status record 0 with the long name and the value's text; rebinding to a float
// parameter drops the integer parameter's texts (which used to be read with the new minimum), so
// the record shows the number.
BOOST_AUTO_TEST_CASE(status_record_and_texts_per_binding) {
    SwitchDesk desk;
    PX_View_KnobInt* sw = desk.control(desk.eq);
    desk.gesture({114, 114}, {{114, 34}}); // 1 + 2 = 3
    const PX_StatusRecord* record = desk.viewMan->getStatusRecord(0);
    BOOST_TEST(std::string(record->title) == "EQ");
    BOOST_TEST(std::string(record->detail) == "IEC");
    BOOST_TEST(record->shown == 1);
    BOOST_TEST(sw->valueTexts.size() == 5);
    desk.bind(sw, 0, desk.flat);
    BOOST_TEST(sw->valueTexts.empty());
    const float half = 0;
    sw->changeValue(0, &half);
    BOOST_TEST(std::string(record->detail) == "0");
}

// A label added to a switch takes the current value's text and keeps it against the skin; later
// values change it (the caption follows automation and preset loads). Control-click and double
// click go to the default.
BOOST_AUTO_TEST_CASE(caption_and_default) {
    SwitchDesk desk;
    PX_View_KnobInt* sw = desk.control(desk.eq);
    desk.set(desk.eq, 2);
    auto* label = desk.make<PX_View_Label>("Label", {100, 130, 28, 10}, sw);
    BOOST_TEST(std::string(label->getText()) == "NAB");
    label->setProperty("labeltext", 0, "Skin");
    desk.viewMan->handleDoubleClick({114, 114}, 0);
    BOOST_TEST(desk.host.value(desk.eq) == 1.0f);
    BOOST_TEST(std::string(label->getText()) == std::string(sw->valueTexts.textOf(1.0f, 0.0f, true)));
    BOOST_TEST(std::string(label->getText()) != "NAB");
    BOOST_TEST(desk.viewMan->getUndoGroupCount() == 1);
    desk.set(desk.eq, 4);
    BOOST_TEST(!sw->mouseDown({114, 114}, PX_Modifier::kControl));
    BOOST_TEST(desk.host.value(desk.eq) == 1.0f);
}

// angleValue1 25 and angleValueN 75: the minimum shows at 0.25, the maximum at 0.75.
BOOST_AUTO_TEST_CASE(graphic_value_range) {
    SwitchDesk desk;
    PX_View_KnobInt* sw = desk.control(desk.eq);
    sw->angleValue1 = 25;
    sw->angleValueN = 75;
    desk.set(desk.eq, 0);
    BOOST_TEST(sw->graphicValue() == 0.25f);
    desk.set(desk.eq, 4);
    BOOST_TEST(sw->graphicValue() == 0.75f);
    desk.set(desk.eq, 2);
    BOOST_TEST(sw->graphicValue() == 0.5f);
}

// The four lines are always written; the descriptor of "stepSize" (default 20) writes the
// constructor's 40 as well. Read back, the lines are the same.
BOOST_AUTO_TEST_CASE(skin_lines_round_trip) {
    SwitchDesk desk;
    PX_View_KnobInt* sw = desk.control();
    sw->setName("sw");
    BOOST_TEST(has(written(sw), "\nPROPERTY control='sw' name='constSteps' id='0' value='1'"
                                "\nPROPERTY control='sw' name='stepSize' id='0' value='40'"
                                "\nPROPERTY control='sw' name='angleValue1' id='0' value='0.00'"
                                "\nPROPERTY control='sw' name='angleValueN' id='0' value='100.00'"));
    const std::string fresh = written(sw);
    BOOST_TEST(fresh.find("name='stepSize' id='0' value='40'") !=
               fresh.rfind("name='stepSize' id='0' value='40'"));
    for (auto [property, value] :
         std::vector<std::pair<const char*, const char*>>{{"constSteps", "0"},
                                                          {"stepSize", "12"},
                                                          {"angleValue1", "10.5"},
                                                          {"angleValueN", "90"},
                                                          {"pointerBlend", "multiply"}})
        sw->setProperty(property, 0, value);
    const std::string text = written(sw);
    BOOST_TEST(has(text, "name='pointerBlend' id='0' value='multiply'"));
    SwitchDesk other;
    other.viewMan->parseSkin(text.c_str(), static_cast<int32_t>(text.size()), true);
    auto* read = dynamic_cast<PX_View_KnobInt*>(other.root->findByName32("sw"));
    BOOST_TEST_REQUIRE(read);
    BOOST_TEST(written(read) == text);
    BOOST_TEST(read->angleValue1 == 10.5f);
}

// The picture: three switches at the minimum, the middle and the maximum, with a tick ring behind
// and a rotate tri pointer showing angleValue 10 .. 90.
BOOST_AUTO_TEST_CASE(golden_rotary_switch) {
    SwitchDesk desk;
    auto* ring = desk.shape<PX_ShapeTickRing>({0x606878FF});
    ring->numTicks = 5;
    ring->minAngle = -120;
    ring->maxAngle = 120;
    auto* tri = desk.shape<PX_ShapeRotateTri>({0xC04020FF});
    tri->minAngle = -150;
    tri->maxAngle = 150;
    PX_AGG_Context context(200, 72);
    context.setPaintColour(0xF4F4F0FFu);
    context.fillRect({0, 0, 200, 72});
    for (int i = 0; i < 3; ++i) {
        PX_View_KnobInt* sw = desk.control(desk.eq, {8.0f + 64.0f * static_cast<float>(i), 8, 56, 56});
        sw->setGraphic(ring, 0);
        sw->setGraphic(tri, 2);
        sw->angleValue1 = 10;
        sw->angleValueN = 90;
        desk.set(desk.eq, static_cast<float>(i * 2));
        sw->draw(&context);
    }
    GuiKit::checkGoldenPicture("rotary_switch", context);
}

BOOST_AUTO_TEST_SUITE_END()
