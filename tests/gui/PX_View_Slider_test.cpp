// The slider and the fader box: values from points, the value per pixel (and the skin insets
// and handles that made its search endless or divided by zero), jump, fine and grabbed drags,
// value cells of an integer parameter, return to zero, the wheel, the feedback parameter, texts
// per binding, skin lines; the fader box's cells, drags and highlighted step; the picture.
#include "PX_View/controls/PX_View_FaderBox.h"
#include "PX_View/controls/PX_View_Slider.h"
#include "tests/gui/StandardControlKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using ContainerKit::has;
using ContainerKit::written;
using GuiKit::countLines;

struct SliderDesk : KnobKit::Desk {
    SliderDesk() {
        amount = add("Amt", k_float, 0, 1, 0.25f, PX_ParamFlag::Published);
        bipolar = add("Bip", k_float, -1, 1, 0);
        count = add("Cnt", k_float, 0, 127, 0);
        ten = add("Ten", k_float, 0, 10, 0);
        choice = add("Sel", k_integer, 0, 4, 0);
        meter = add("Mtr", k_meter, 0, 1, 0);
        step = add("Step", k_integer, -64, 64, 0);
        host.listTexts[choice] = {"Flat", "NAB", "IEC", "AES", "CCIR"};
        start();
    }
    PX_View_Slider* slider(int32_t parameter, PX_Rect rect = {100, 100, 24, 103}) {
        auto* made = make<PX_View_Slider>("Slider", rect);
        if (parameter >= 0) bind(made, 0, parameter);
        return made;
    }
    // A handle graphic of the size.
    PX_Graphic* handle(float w, float h) {
        auto* made = shape<PX_RoundRect>({0x505868FF, 0x202020FF});
        made->setWidth(w);
        made->setHeight(h);
        return made;
    }
    void set(int32_t parameter, float v) { host.view_setParameter(parameter, &v); }
    int32_t amount = 0, bipolar = 0, count = 0, ten = 0, choice = 0, meter = 0, step = 0;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_Slider_suite)

// The value per pixel: 0..127 on 103 pixels with a 24 x 12 handle (handle 12, d 91, e 136.5) is
// one unit, with a 24 x 24 handle (d 79) two; 0..10 without a handle (d 103) 0.05. Insets that
// leave no track, a handle longer than the track, a range of 0 or below: 1, at once.
BOOST_AUTO_TEST_CASE(value_per_pixel) {
    SliderDesk desk;
    PX_View_Slider* slider = desk.slider(desk.count);
    slider->setGraphic(desk.handle(24, 12), 2);
    BOOST_TEST(slider->valuePerPixel() == 1.0f);
    BOOST_TEST(slider->handleLength == 12.0f);
    slider->setGraphic(desk.handle(24, 24), 2);
    BOOST_TEST(slider->valuePerPixel() == 2.0f);
    slider->setGraphic(nullptr, 2);
    desk.bind(slider, 0, desk.ten);
    BOOST_TEST(slider->valuePerPixel() == 0.05f);

    struct Case {
        float top, bottom, handleHeight, minimum, maximum;
    };
    for (const Case& c :
         {Case{60, 60, 0, 0, 10}, Case{0, 0, 200, 0, 10}, Case{0, 0, 0, 5, 5}, Case{0, 0, 0, 5, -5},
          Case{16, 16, 70, 0, std::numeric_limits<float>::infinity()}}) {
        slider->topInset = c.top;
        slider->bottomInset = c.bottom;
        slider->setGraphic(c.handleHeight > 0 ? desk.handle(24, c.handleHeight) : nullptr, 2);
        slider->minimum = c.minimum;
        slider->maximum = c.maximum;
        BOOST_TEST(slider->valuePerPixel() == 1.0f, c.top << " " << c.handleHeight << " " << c.maximum);
    }
}

// A 103-pixel vertical slider on 0..1 takes the value from the point in steps of 0.01; on 0..127
// with a 24 x 12 handle a drag moves one unit a pixel, with shift 0.01 a pixel. The press writes
// the value at the press; one host gesture and one undo group.
BOOST_AUTO_TEST_CASE(vertical_drags) {
    SliderDesk desk;
    PX_View_Slider* slider = desk.slider(desk.amount);
    desk.host.events.clear();
    desk.gesture({112, 110}, {{112, 130}});
    BOOST_TEST(desk.host.value(desk.amount) == 0.71f); // 1 - 30 / 103
    BOOST_TEST(desk.host.events.front() == "begin Amt");
    BOOST_TEST(desk.host.events[1] == "perform Amt 0.25");
    BOOST_TEST(desk.host.events.back() == "end Amt");
    BOOST_TEST(desk.viewMan->getUndoGroupCount() == 1);

    desk.bind(slider, 0, desk.count);
    slider->setGraphic(desk.handle(24, 12), 2);
    desk.set(desk.count, 20);
    desk.gesture({112, 180}, {{112, 170}});
    BOOST_TEST(desk.host.value(desk.count) == 30.0f);
    desk.gesture({112, 180}, {{112, 130}}, PX_Modifier::kShift);
    BOOST_TEST(std::fabs(desk.host.value(desk.count) - 30.5f) < 1e-5f);
}

// Horizontal 0..10: a click beside the handle logs and jumps there (to a whole value); a press on
// the handle drags relatively (0.1 a pixel for a 48-pixel handle).
BOOST_AUTO_TEST_CASE(horizontal_jump_and_grab) {
    SliderDesk desk;
    PX_View_Slider* slider = desk.slider(desk.ten, {100, 100, 103, 24});
    slider->vertical = false;
    slider->setGraphic(desk.handle(24, 12), 2);
    PX_Test::LogCapture log;
    desk.gesture({150, 112}, {}); // the handle (48 long) covers 100..148: (150 - 124) / 55 x 10, rounded
    BOOST_TEST(countLines(log, "click ain't in handle, we set a straight value") == 1);
    BOOST_TEST(slider->jumpMode);
    BOOST_TEST(desk.host.value(desk.ten) == 5.0f);
    desk.set(desk.ten, 0);
    desk.gesture({110, 112}, {{130, 112}});
    BOOST_TEST(!slider->jumpMode);
    BOOST_TEST(std::fabs(desk.host.value(desk.ten) - 2.0f) < 1e-5f);
}

// An integer parameter 0..4 splits the track into five equal cells; the status record shows the
// value's text. Rebinding to a float parameter drops the texts.
BOOST_AUTO_TEST_CASE(integer_cells) {
    SliderDesk desk;
    PX_View_Slider* slider = desk.slider(desk.choice);
    BOOST_TEST(slider->hasValueTexts);
    for (auto [y, expected] : std::vector<std::pair<float, float>>{{101, 4},
                                                                   {120, 4},
                                                                   {122, 3},
                                                                   {141, 3},
                                                                   {143, 2},
                                                                   {160, 2},
                                                                   {163, 1},
                                                                   {182, 1},
                                                                   {184, 0},
                                                                   {202, 0}}) {
        desk.gesture({112, y}, {});
        BOOST_TEST(desk.host.value(desk.choice) == expected, "y " << y);
    }
    desk.gesture({112, 150}, {});
    BOOST_TEST(std::string(desk.viewMan->getStatusRecord(0)->detail) == "IEC");
    desk.bind(slider, 0, desk.amount);
    BOOST_TEST(!slider->hasValueTexts);
    BOOST_TEST(slider->valueTexts.empty());
}

// A track of no length (insets from a skin) gives no value, and a handle as long as the track
// leaves the handle-centre drag nothing to divide by: the value stays, nothing is written.
BOOST_AUTO_TEST_CASE(tracks_of_no_length) {
    SliderDesk desk;
    PX_View_Slider* slider = desk.slider(desk.choice);
    slider->topInset = 60;
    slider->bottomInset = 43;
    BOOST_TEST(std::isnan(slider->valueFromPoint({112, 150})));
    desk.set(desk.choice, 2);
    desk.host.writes.clear();
    slider->mouseDown({112, 150}, 0);
    BOOST_TEST(desk.host.value(desk.choice) == 2.0f);

    PX_View_Slider* wide = desk.slider(desk.amount, {100, 300, 50, 24});
    wide->vertical = false;
    wide->setGraphic(desk.handle(48, 24), 2);
    desk.set(desk.amount, 0);
    wide->mouseDown({149.5f, 312}, 0);
    wide->mouseDrag({120, 312});
    BOOST_TEST(desk.host.value(desk.amount) == 0.0f);
}

// With wantRTZ the slider returns to its default at release and ignores the wheel; otherwise a
// wheel notch moves 0.01 on a range of 1 (with shift too), 1 elsewhere, downward when upside down.
BOOST_AUTO_TEST_CASE(return_to_zero_and_wheel) {
    SliderDesk desk;
    PX_View_Slider* slider = desk.slider(desk.amount);
    slider->wantRTZ = true;
    desk.gesture({112, 110}, {{112, 120}});
    BOOST_TEST(desk.host.value(desk.amount) == 0.25f);
    slider->mouseWheel(1, 0);
    BOOST_TEST(desk.host.value(desk.amount) == 0.25f);
    slider->wantRTZ = false;
    slider->mouseWheel(1, 0);
    BOOST_TEST(desk.host.value(desk.amount) == 0.26f);
    desk.bind(slider, 0, desk.ten);
    slider->upsideDown = true;
    desk.set(desk.ten, 5);
    slider->mouseWheel(1, 0);
    BOOST_TEST(desk.host.value(desk.ten) == 4.0f);
    slider->mouseWheel(-1, PX_Modifier::kShift);
    BOOST_TEST(std::fabs(desk.host.value(desk.ten) - 4.01f) < 1e-5f);
    desk.viewMan->handleDoubleClick({112, 150}, 0);
    BOOST_TEST(desk.host.value(desk.ten) == 0.0f);
}

// The "Feedback" meter asks for timer ticks; a changed value is kept and redrawn, and with
// feedbackIsValue a press first writes the feedback to the parameter.
BOOST_AUTO_TEST_CASE(feedback_parameter) {
    SliderDesk desk;
    PX_View_Slider* slider = desk.slider(desk.amount);
    BOOST_TEST(!slider->wantsTimer());
    desk.bind(slider, 1, desk.meter);
    BOOST_TEST(slider->wantsTimer());
    desk.set(desk.meter, 0.6f);
    slider->timer();
    BOOST_TEST(slider->feedback == 0.6f);
    slider->feedbackIsValue = true;
    desk.host.writes.clear();
    slider->mouseDown({112, 150}, PX_Modifier::kShift);
    BOOST_TEST_REQUIRE(!desk.host.writes.empty());
    BOOST_TEST(desk.host.writes.front().index == desk.amount);
    BOOST_TEST(desk.host.writes.front().value == 0.6f);
}

// Skin lines: the direction always, the order when upside down, the descriptors; read back into
// the same lines. Cloning copies direction and order.
BOOST_AUTO_TEST_CASE(skin_lines_round_trip) {
    SliderDesk desk;
    PX_View_Slider* slider = desk.slider(-1);
    slider->setName("fader");
    BOOST_TEST(has(written(slider), "\nPROPERTY control='fader' name='direction' id='0' value='vertical'"));
    for (auto [property, value] : std::vector<std::pair<const char*, const char*>>{
             {"direction", "horizontal"}, {"order", "upsideDown"}, {"leftInset", "3"}, {"wantRTZ", "YES"}})
        slider->setProperty(property, 0, value);
    const std::string text = written(slider);
    BOOST_TEST(has(text, "\nPROPERTY control='fader' name='direction' id='0' value='horizontal'"
                         "\nPROPERTY control='fader' name='order' id='0' value='upsideDown'"));
    BOOST_TEST(has(text, "name='leftInset' id='0' value='3.00'"));
    SliderDesk other;
    other.viewMan->parseSkin(text.c_str(), static_cast<int32_t>(text.size()), true);
    auto* read = dynamic_cast<PX_View_Slider*>(other.root->findByName32("fader"));
    BOOST_TEST_REQUIRE(read);
    BOOST_TEST(written(read) == text);
    PX_View_Slider* copy = desk.slider(-1);
    slider->copyFontSettings(copy);
    BOOST_TEST(!copy->vertical);
    BOOST_TEST(copy->upsideDown);
}

// Fader box cells: (161 - 2) / 16 = 9.9375 wide slots, each one pixel narrower and half a pixel
// in; a point in the gap between two cells hits none. A drag sets the fader under the pointer.
BOOST_AUTO_TEST_CASE(fader_box_cells_and_drags) {
    SliderDesk desk;
    auto* box = desk.make<PX_View_FaderBox>("FaderBox16", {100, 100, 161, 103});
    desk.bind(box, 3, desk.amount);
    const PX_Rect third = box->cell(2);
    BOOST_TEST(third.x == 100 + 1 + 2 * 9.9375f + 0.5f);
    BOOST_TEST(third.w == 8.9375f);
    BOOST_TEST(box->faderAt({third.x + third.w + 0.5f, 150}) == -1);
    BOOST_TEST(box->faderAt({third.x + 1, 150}) == 2);
    desk.gesture({third.x + 1, 101 + 50.5f}, {});
    BOOST_TEST(desk.host.value(desk.amount) == 0.5f);
    box->mouseDown({third.x + 1, 101}, 0);
    BOOST_TEST(desk.host.value(desk.amount) == 1.0f);
    BOOST_TEST(!box->mouseDown({third.x + 1, 150}, PX_Modifier::kRightButton));
    BOOST_TEST(has(written(box), "name='direction' id='0' value='vertical'"));
}

// The highlighted step: "Hilite Step" 18 is fader 2 (18 mod 16); -1 is fader 15, never a negative
// index; a value that is no number changes nothing.
BOOST_AUTO_TEST_CASE(fader_box_hilite_step) {
    SliderDesk desk;
    auto* box = desk.make<PX_View_FaderBox>("FaderBox16", {100, 100, 161, 103});
    desk.bind(box, 0, desk.step);
    for (auto [v, expected] : std::vector<std::pair<float, int32_t>>{
             {18, 2}, {-1, 15}, {-17, 15}, {std::numeric_limits<float>::quiet_NaN(), 15}, {33.9f, 1}}) {
        desk.set(desk.step, v);
        box->timer();
        BOOST_TEST(box->hiliteStep == expected, "step " << v);
    }
}

// The picture: vertical sliders on 0..1 at 0.3, bipolar -1..1 at 0.5 and -0.5 (bars from the
// middle), a horizontal one, one in design mode with insets and a handle graphic; beside them a
// fader box with a ramp and step 5 highlighted.
BOOST_AUTO_TEST_CASE(golden_sliders_and_fader_box) {
    SliderDesk desk;
    PX_Colour* back = desk.colour("sBack", 0x283038FF);
    PX_Colour* border = desk.colour("sBorder", 0x8890A0FF);
    PX_Colour* bar = desk.colour("sValue", 0x40A0E0FF);
    PX_Colour* hilite = desk.colour("sHilite", 0xE0A030FF);
    auto style = [&](PX_ViewControl* control) {
        control->setColour(back, 0);
        control->setColour(border, 1);
        control->setColour(bar, 2);
    };
    PX_AGG_Context context(360, 150);
    context.setPaintColour(0xF4F4F0FFu);
    context.fillRect({0, 0, 360, 150});
    const struct {
        int32_t parameter;
        float value;
        PX_Rect at;
    } sliders[] = {{desk.amount, 0.3f, {8, 8, 24, 103}},
                   {desk.bipolar, 0.5f, {40, 8, 24, 103}},
                   {desk.bipolar, -0.5f, {72, 8, 24, 103}},
                   {desk.ten, 7.0f, {8, 120, 150, 20}}};
    for (const auto& s : sliders) {
        PX_View_Slider* slider = desk.slider(s.parameter, s.at);
        slider->vertical = s.at.h > s.at.w;
        style(slider);
        desk.set(s.parameter, s.value);
        slider->draw(&context);
    }
    PX_View_Slider* inset = desk.slider(desk.amount, {104, 8, 24, 103});
    style(inset);
    inset->setColour(nullptr, 0);
    inset->setGraphic(desk.handle(24, 12), 2);
    inset->topInset = inset->bottomInset = 6;
    inset->leftInset = inset->rightInset = 3;
    inset->setEditMode(true, false);
    desk.set(desk.amount, 0.75f);
    inset->draw(&context);

    auto* box = desk.make<PX_View_FaderBox>("FaderBox16", {180, 8, 161, 103});
    style(box);
    box->setColour(hilite, 3);
    for (int32_t i = 0; i < PX_View_FaderBox::kNumFaders; ++i) box->values[i] = static_cast<float>(i) / 15.0f;
    box->values[5] = 0;
    box->hiliteStep = 5;
    box->draw(&context);
    GuiKit::checkGoldenPicture("slider_fader_box", context);
}

BOOST_AUTO_TEST_SUITE_END()
