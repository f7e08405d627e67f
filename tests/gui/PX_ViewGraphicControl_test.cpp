/*
 * Tests a graphic control that draws a backdrop graphic and, when a second graphic is given, a
 * picture that is scaled, filtered and blended over it. Rig builds the control from a skin text,
 * takes it out of edit mode and gives it drawing contexts. The tests check the defaults and the
 * placement of the scaled picture, then drawing by pixel comparison against a backdrop-only
 * control. They also cover the right-button menu and the wheel, which share the selected-parameter
 * index, plus the skin round trip of the blend mode and oversized bounds.
 */
#include "PX_View/controls/PX_ViewGraphicControl.h"
#include "tests/gui/StandardControlsKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <string>

namespace {

// A 100 x 100 disc as the picture and a rounded backdrop, then the control over them.
constexpr char kSkin[] = "COLOUR name='paper' rgba='e8e0c8ff'\n"
                         "COLOUR name='ink' rgba='2060a0ff'\n"
                         "COLOUR name='rim' rgba='c04020ff'\n"
                         "GRAPHIC name='picture' path='0' type='rounded rect'\n"
                         "GR_PROPERTY graphic='picture' name='width' id='0' value='100.00'\n"
                         "GR_PROPERTY graphic='picture' name='height' id='0' value='100.00'\n"
                         "GR_PROPERTY graphic='picture' name='scalable' id='0' value='yes'\n"
                         "GR_PROPERTY graphic='picture' name='colour' id='0' value='ink'\n"
                         "GR_PROPERTY graphic='picture' name='border' id='0' value='0.15'\n"
                         "GR_PROPERTY graphic='picture' name='radius' id='0' value='0.30'\n"
                         "GRAPHIC name='backdrop' path='0' type='rounded rect'\n"
                         "GR_PROPERTY graphic='backdrop' name='width' id='0' value='128.00'\n"
                         "GR_PROPERTY graphic='backdrop' name='height' id='0' value='128.00'\n"
                         "GR_PROPERTY graphic='backdrop' name='scalable' id='0' value='yes'\n"
                         "GR_PROPERTY graphic='backdrop' name='colour' id='0' value='rim'\n"
                         "GR_PROPERTY graphic='backdrop' name='border' id='0' value='0.05'\n"
                         "GR_PROPERTY graphic='backdrop' name='radius' id='0' value='0.10'\n"
                         "CONTROL type='GraphicControl' name='view' bounds='0 0 128 128' parent='root'\n"
                         "PROPERTY control='view' name='colours' id='0' value='paper'\n"
                         "PROPERTY control='view' name='graphics' id='0' value='backdrop'\n";

// Builds the skin's control inside its own desk; each test gets a fresh one, so settings changed
// by one test never reach another.
struct Rig {
    Rig(bool withPicture = true) {
        std::string skin = kSkin;
        // The picture fills graphics slot 1, after the backdrop in slot 0; with withPicture false
        // the control has only the backdrop, and imageCanvas stays null.
        if (withPicture) skin += "PROPERTY control='view' name='graphics' id='1' value='picture'\n";
        BOOST_TEST_REQUIRE(desk.viewMan->parseSkin(skin.data(), static_cast<int32_t>(skin.size()), true));
        view = dynamic_cast<PX_ViewGraphicControl*>(desk.root->findByName32("view"));
        BOOST_TEST_REQUIRE(view != nullptr);
        view->setEditMode(false, false);
        // The test editor makes plain contexts; the pictures need drawing ones.
        view->canvas = new PX_AGG_Context(128, 128);
        if (withPicture) view->imageCanvas = new PX_AGG_Context(100, 100);
    }
    // Queues the menu answer before the click at the centre, so the menu that mouseDown opens is
    // answered with it; the result is mouseDown's return value.
    bool rightClick(const std::string& choice) {
        desk.choose(choice);
        return view->mouseDown({64, 64}, PX_Modifier::kRightButton);
    }
    StandardKit::Desk desk;
    PX_ViewGraphicControl* view = nullptr;
};

} // namespace

BOOST_AUTO_TEST_SUITE(graphic_control)

BOOST_AUTO_TEST_CASE(is_made_by_name_with_its_defaults) {
    StandardKit::Desk desk;
    auto* view = desk.make<PX_ViewGraphicControl>("GraphicControl", {0, 0, 128, 128});
    const PX_ControlPrototype* type = view->getPrototype();
    BOOST_TEST_REQUIRE(type != nullptr);
    BOOST_TEST(std::string(type->name) == "GraphicControl");
    BOOST_TEST(type->defaultWidth == 128.0f);
    BOOST_TEST(type->labelCode() == 0x17);
    BOOST_TEST(std::string(view->getName()).rfind("GraphicControl ", 0) == 0);
    BOOST_TEST(view->getNumPorts() == 0);
    BOOST_TEST(std::string(view->getColourName(0)) == "Background");
    BOOST_TEST(std::string(view->getGraphicName(0)) == "GraphicControlBackground");
    BOOST_TEST(std::string(view->getGraphicName(1)) == "EditImage");
    BOOST_TEST(view->blur == 1.0f);
    BOOST_TEST(view->gamma == 1.0f);
    BOOST_TEST(view->scaleAlgorithm == 2);
    BOOST_TEST(view->blendMode == 1);
    BOOST_TEST(view->wheelParameter == 0);
    BOOST_TEST(view->canvas == nullptr);
    BOOST_TEST(view->imageCanvas == nullptr);
}

// The picture's rectangle: rounded to whole pixels, centred (code 21), origin rounded down.
BOOST_AUTO_TEST_CASE(places_the_scaled_picture_centred_on_whole_pixels) {
    StandardKit::Desk desk;
    auto* view = desk.make<PX_ViewGraphicControl>("GraphicControl", {0, 0, 128, 128});
    struct Case {
        float scale, w, h;
        PX_Rect expected;
    };
    // Worked row three: 50 x 0.25 = 12.5 rounds to 13 and 30 x 0.25 = 7.5 to 8; x = (128 - 13) / 2
    // = 57.5 rounds down to 57, y = (128 - 8) / 2 = 60. At scale 2 the 200-pixel picture
    // overhangs, so the origin goes negative at -36.
    const Case cases[] = {
        {1.0f, 100, 100, {14, 14, 100, 100}},
        {0.1f, 100, 100, {59, 59, 10, 10}},
        {0.25f, 50, 30, {57, 60, 13, 8}},
        {2.0f, 100, 100, {-36, -36, 200, 200}},
    };
    for (const Case& c : cases) {
        view->scale = c.scale;
        const PX_Rect r = view->targetRect(c.w, c.h);
        BOOST_TEST_CONTEXT("scale " << c.scale) {
            BOOST_TEST(r.x == c.expected.x);
            BOOST_TEST(r.y == c.expected.y);
            BOOST_TEST(r.w == c.expected.w);
            BOOST_TEST(r.h == c.expected.h);
        }
    }
}

BOOST_AUTO_TEST_CASE(without_a_picture_shows_only_the_background) {
    Rig rig(false);
    StandardKit::picture("graphic_control_background", 128, 128, {rig.view});
    BOOST_TEST(rig.view->imageCanvas == nullptr);
}

// At scale 0.1 the 100 x 100 picture covers the 10 x 10 pixels in the middle and nothing else.
BOOST_AUTO_TEST_CASE(draws_the_processed_picture_at_its_scale) {
    Rig rig;
    rig.view->scale = 0.1f;
    rig.view->scaleAlgorithm = 0;
    PX_AGG_Context context(128, 128);
    rig.view->draw(&context);
    // A second control without the picture, drawn the same way, is the reference: any pixel that
    // differs was put there by the picture.
    PX_AGG_Context backgroundOnly(128, 128);
    {
        Rig plain(false);
        plain.view->draw(&backgroundOnly);
    }
    // The box starts inverted (left 128, right -1) so the first changed pixel sets every edge.
    int32_t changed = 0, left = 128, top = 128, right = -1, bottom = -1;
    for (int32_t y = 0; y < 128; ++y)
        for (int32_t x = 0; x < 128; ++x)
            if (!(context.getPixel(x, y) == backgroundOnly.getPixel(x, y))) {
                ++changed;
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    BOOST_TEST(changed > 0);
    // 59..68 is the 10 x 10 rectangle that targetRect gives for scale 0.1, so nothing is drawn
    // outside it.
    BOOST_TEST(left >= 59);
    BOOST_TEST(top >= 59);
    BOOST_TEST(right <= 68);
    BOOST_TEST(bottom <= 68);

    // These settings only feed the stored picture; no pixel is asserted here.
    rig.view->scale = 0.5f;
    rig.view->blur = 3.0f;
    rig.view->gamma = 2.0f;
    rig.view->scaleAlgorithm = 3;
    StandardKit::picture("graphic_control_blur_gamma_half", 128, 128, {rig.view});
}

BOOST_AUTO_TEST_CASE(blend_modes_and_noise_change_the_picture) {
    Rig rig;
    rig.view->blendMode = 9; // difference
    rig.view->perlinN = 3.0f;
    StandardKit::picture("graphic_control_difference_perlin", 128, 128, {rig.view});
    rig.view->perlinN = 0.0f;
    rig.view->blendMode = 2; // multiply
    rig.view->worleySeed = 1.5f;
    rig.view->worleyZoom = 4.0f;
    // Captures log lines written while the picture is drawn; the check passes for any line
    // containing "seed 1".
    PX_Test::LogCapture log;
    StandardKit::picture("graphic_control_multiply_cellular", 128, 128, {rig.view});
    BOOST_TEST(log.contains("seed 1"));
}

BOOST_AUTO_TEST_CASE(the_right_button_menu_picks_parameter_blend_mode_and_kernel) {
    Rig rig;
    // A left press returns false and opens no menu, so the view manager's items stay empty.
    BOOST_TEST(!rig.view->mouseDown({10, 10}, 0)); // the left button only redraws
    BOOST_TEST(rig.desk.viewMan->items.empty());

    // Choosing "gamma" selects row 4 of the ten wheel parameters listed first in the menu, which
    // wheelParameter then holds.
    rig.rightClick("gamma");
    const std::vector<std::string> texts = rig.desk.menuTexts();
    BOOST_TEST_REQUIRE(texts.size() >= 10u);
    BOOST_TEST(
        std::vector<std::string>(texts.begin(), texts.begin() + 10) ==
            (std::vector<std::string>{"scale", "blur", "contrast", "brightness", "gamma", "perlinAlpha",
                                      "perlinBeta", "perlinN", "WorleySeed", "WorleyZoom"}),
        boost::test_tools::per_element());
    BOOST_TEST(rig.desk.menuItem("Blendmode") != nullptr);
    BOOST_TEST(rig.desk.menuItem("Scale Algorithm") != nullptr);
    BOOST_TEST(rig.desk.menuItem("Mitchell 2pass") != nullptr);
    BOOST_TEST(rig.view->wheelParameter == 4);

    // Each menu choice sets its value directly: colourburn gives blend mode 8, Catrom 2pass gives
    // algorithm 6, and selected gives blend mode 0.
    rig.rightClick("colourburn");
    BOOST_TEST(rig.view->blendMode == 8);
    rig.rightClick("Catrom 2pass");
    BOOST_TEST(rig.view->scaleAlgorithm == 6);
    rig.rightClick("selected");
    BOOST_TEST(rig.view->blendMode == 0);
    // The current choices are marked.
    rig.desk.viewMan->items.clear();
    rig.rightClick("");
    for (const char* marked : {"gamma", "selected", "Catrom 2pass"}) {
        const auto* item = rig.desk.menuItem(marked);
        BOOST_TEST_REQUIRE(item != nullptr);
        BOOST_TEST((item->flags & PX_MenuFlag::kChecked) != 0u, marked);
    }
    BOOST_TEST((rig.desk.menuItem("normal")->flags & PX_MenuFlag::kChecked) == 0u);

    // Command 5 of the design menu is not this control's.
    PX_MenuItem designItem;
    // Packs 105 in the high 16 bits and command 5 in the low; offered as a design-menu command, it
    // is refused and the blend mode stays 0.
    designItem.value = 105 * 65536 + 5;
    BOOST_TEST(!rig.view->performMenuCommand({0, 0}, PX_MenuFlag::kDesignOwner, 1, &designItem));
    BOOST_TEST(rig.view->blendMode == 0);
}

// The wheel moves the selected setting by its step, held in its range, and logs it.
BOOST_AUTO_TEST_CASE(the_wheel_steps_the_selected_setting_within_its_range) {
    Rig rig;
    struct Case {
        int32_t parameter;
        float start, amount, expected;
        const char* line;
    };
    // The step follows only the sign of amount: scale moves by 0.1, contrast and gamma by 0.01,
    // and WorleyZoom by 1. An amount of 0 steps up, as in 1.00 to 1.01. Ends of the ranges hold
    // the value: scale stops at 0.1, blur at 5, perlinN at 8, and WorleySeed at 1.
    const Case cases[] = {
        {0, 1.0f, 1.0f, 1.1f, "scale: 1.10"},       {0, 0.1f, -1.0f, 0.1f, "scale: 0.10"},
        {1, 5.0f, 1.0f, 5.0f, "blur: 5.00"},        {2, 0.0f, -3.0f, -0.01f, "contrast: -0.01"},
        {4, 1.0f, 0.0f, 1.01f, "gamma: 1.01"},      {7, 8.0f, 2.0f, 8.0f, "perlinN: 8.00"},
        {8, 1.0f, -1.0f, 1.0f, "WorleySeed: 1.00"}, {9, 1.0f, 1.0f, 2.0f, "WorleyZoom: 2.00"},
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("row " << c.parameter << " from " << c.start) {
            rig.view->wheelParameter = c.parameter;
            // The table row's member pointer names the control field that the wheel moves, so this
            // reference reads and seeds the same float.
            float& field = rig.view->*PX_ViewGraphicControl::kWheelParameters[c.parameter].field;
            field = c.start;
            PX_Test::LogCapture log;
            rig.view->mouseWheel(c.amount, 0);
            // The tolerance absorbs float error from adding the step, such as 1.0 + 0.1.
            BOOST_TEST(field == c.expected, boost::test_tools::tolerance(1e-6f));
            BOOST_TEST(log.contains(c.line));
        }
    }
}

// The blend mode is the one setting kept: by name, "normal" included, "selected" left out; a name
// that is none of them gives "normal".
BOOST_AUTO_TEST_CASE(keeps_its_blend_mode_in_the_skin) {
    StandardKit::Desk desk;
    struct {
        PX_ViewGraphicControl* view;
    } rig{desk.make<PX_ViewGraphicControl>("GraphicControl", {0, 0, 128, 128})};
    rig.view->setName("view");
    // A new control's blend mode 1 is written by name as "normal" and read back unchanged.
    const std::string normal = StandardKit::writtenTwice(rig.view, "view");
    BOOST_TEST(normal.find("PROPERTY control='view' name='blendMode' id='0' value='normal'") !=
               std::string::npos);
    // 0 is the "selected" mode.
    rig.view->blendMode = 0;
    // "selected" is left out, so a skin read again gives the default "normal".
    BOOST_TEST(ContainerKit::written(rig.view).find("blendMode") == std::string::npos);
    // Names map to mode numbers; here colourdodge is 7, which is written back by name.
    rig.view->setProperty("blendMode", 0, "colourdodge");
    BOOST_TEST(rig.view->blendMode == 7);
    BOOST_TEST(StandardKit::writtenTwice(rig.view, "view").find("value='colourdodge'") != std::string::npos);
    PX_Test::LogCapture log;
    // An unknown name is not rejected: it logs the message and falls back to mode 1, "normal".
    rig.view->setProperty("blendMode", 0, "sparkle");
    BOOST_TEST(rig.view->blendMode == 1);
    BOOST_TEST(log.contains("blendMode 'sparkle' is no blend mode, 'normal' taken"));
}

// A control larger than any canvas, or a picture that is, draws nothing and keeps working.
BOOST_AUTO_TEST_CASE(oversized_areas_draw_nothing) {
    StandardKit::Desk desk;
    // A width of 20000 is larger than any canvas, so draw makes no canvas and leaves it null.
    auto* view = desk.make<PX_ViewGraphicControl>("GraphicControl", {0, 0, 20000, 4});
    PX_AGG_Context context(16, 16);
    view->draw(&context);
    BOOST_TEST(view->canvas == nullptr);
    // With bounds that fit, the next draw makes a canvas matching the new 16-pixel width.
    view->bounds = {0, 0, 16, 16};
    view->draw(&context); // the test editor's plain context now
    BOOST_TEST(view->canvas != nullptr);
    BOOST_TEST(view->canvas->getWidth() == 16);
}

BOOST_AUTO_TEST_SUITE_END()
