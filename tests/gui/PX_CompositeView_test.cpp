// The "CompositeView": a fresh view and its "Hello World" graphic, the mask modes over a base layer
// (picture and a table of pixels), opacity and hidden layers, the effects (picture and their edge
// cases), the skin lines written and read back, malformed PROPERTY lines, the composite graphic's
// ownership, the edit menu, the layer hooks, the inspector rows, mouse forwarding and the timer.
// Views sit at a non-zero position: the images show editor coordinates.
#include "PX_View/controls/PX_CompositeGraphic.h"
#include "PX_View/controls/PX_CompositeView.h"
#include "PX_View/controls/PX_View_EditMenus.h"
#include "PX_View/controls/PX_View_Label.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "tests/gui/StandardControlsKit.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

// Pixels print as their four bytes in failure messages.
static std::ostream& operator<<(std::ostream& out, const PX_Pixel& p) {
    // The bytes go through int() so that they print as numbers rather than as characters.
    return out << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}

namespace CompositeTest {

using ContainerKit::Swatch;

// Colours are RGBA words with the alpha byte last. A swatch of kRed reads back as {255, 0, 0, 255}
// in the checks below.
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kBlue = 0x0000FFFFu;

// An editor whose off-screen images are of the product's kind.
struct Desk : StandardKit::Desk {
    // The flag is set in the constructor, before any view is made, so every view from this desk
    // builds its images with it on. The plain StandardKit::Desk used later for reading the skin
    // back has to set the same flag by hand.
    Desk() { vm->aggContexts = true; }
    // The default rectangle starts at (20, 10). Child rectangles are given in editor coordinates,
    // while at() reads image coordinates, so a swatch at x 20 lands on image x 0.
    PX_CompositeView* view(PX_Rect rect = {20, 10, 40, 30}) {
        return make<PX_CompositeView>("CompositeView", rect);
    }
    // A control of the type inside the parent.
    template <typename Control>
    Control* inside(PX_ViewControl* parent, const char* type, PX_Rect rect) {
        // This calls the ContainerKit::Desk maker that takes a parent, unlike view(), which makes
        // top-level views.
        return ContainerKit::Desk::make<Control>(type, rect, parent);
    }
    // A swatch of the view on the layers of the mask.
    Swatch* on(PX_CompositeView* parent, int32_t mask, PX_Rect rect, uint32_t rgba) {
        // The mask is a set of layer bits: 1 is layer 0, 2 is layer 1 and 4 is layer 2. A mask of
        // -1 lets the view choose, and the children test shows it picking the current layer's bit.
        // Note the argument order: the colour comes before the mask here, but after it in on().
        return swatch(parent, rect, rgba, mask);
    }
};

// This reads the result image in image coordinates. The view must already have images, because
// resultImage is dereferenced without a check.
PX_Pixel at(PX_CompositeView* view, int32_t x, int32_t y) {
    return view->resultImage->getPixel(x, y);
}

// The views' result images side by side on white, checked as a picture.
void pictureOf(const std::string& golden, const std::vector<PX_CompositeView*>& views) {
    // The width and height come from the first view, so every view is taken to be that size. The
    // list must not be empty, because front() is called on it.
    const int32_t w = views.front()->resultImage->getWidth(), h = views.front()->resultImage->getHeight();
    // The strip is one image wide per view: six 40-pixel views give 240.
    PX_AGG_Context picture(w * static_cast<int32_t>(views.size()), h);
    picture.setPaintColour(0xFFFFFFFFu);
    // The white ground makes transparent result pixels show up as white in the golden picture.
    picture.fillRect({0, 0, static_cast<float>(picture.getWidth()), static_cast<float>(h)});
    // View i is drawn at x offset w * i. For example, the third 40-wide view covers x 80 to 119.
    for (std::size_t i = 0; i < views.size(); ++i)
        views[i]->resultImage->PX_Context::drawContext(&picture,
                                                       {static_cast<float>(w * static_cast<int32_t>(i)), 0,
                                                        static_cast<float>(w), static_cast<float>(h)},
                                                       0);
    GuiKit::checkGoldenPicture(golden, picture);
}

// A view of two layers: layer 0 normal with red over its left half, layer 1 in the mask mode with
// blue over the whole view.
PX_CompositeView* overBase(Desk& desk, int32_t maskMode, PX_Rect rect = {20, 10, 40, 30}) {
    // The view gets a second layer, and createLayer makes that new layer current.
    PX_CompositeView* view = desk.view(rect);
    view->createLayer(nullptr);
    // Half of 40 is 20, so the red swatch covers image x 0 to 19. The mask cases sample x 5 inside
    // it and x 35 outside it.
    desk.on(view, 1, {rect.x, rect.y, rect.w / 2, rect.h}, kRed);
    desk.on(view, 2, rect, kBlue);
    // The mode is set before renderLayers because the result image changes only when the layers
    // are rendered.
    view->layers[1].maskMode = maskMode;
    view->renderLayers();
    return view;
}

} // namespace CompositeTest

using namespace CompositeTest;

BOOST_AUTO_TEST_SUITE(PX_CompositeView_suite)

BOOST_AUTO_TEST_CASE(a_new_view_has_one_plain_layer_and_shows_hello_world_through_its_graphic) {
    Desk desk;
    auto* view = desk.make<PX_CompositeView>("CompositeView", {0, 0, 128, 128});
    // rfind with position 0 is a prefix test: the name must start with "CompositeView " followed
    // by more text.
    BOOST_TEST(std::string(view->getName()).rfind("CompositeView ", 0) == 0);
    BOOST_TEST(view->getNumLayers() == 1);
    BOOST_TEST(view->getCurrentLayer() == 0);
    BOOST_TEST(view->clipsChildren());
    BOOST_TEST(view->wantsTimer());
    BOOST_TEST(std::string(view->getLayerName(0)) == "Layer 1");
    // All 32 layer slots carry a name from the start, although only one layer is counted.
    BOOST_TEST(std::string(view->layers[31].name) == "Layer 32");
    BOOST_TEST(view->layers[0].opacity == 100);
    BOOST_TEST(view->layers[0].blendMode == 0);
    BOOST_TEST(view->layers[0].maskMode == 0);
    BOOST_TEST(std::string(view->getPortDefinition(0)->name) == "Anim");
    BOOST_TEST(view->getColour(1) == desk.viewMan->findColour("black"));
    // Before any layout there is no graphic.
    BOOST_TEST(view->getGraphic(0) == nullptr);

    // The first layout that sizes the images attaches the graphic; drawn anywhere it shows the
    // grey text until the view renders.
    view->bounds.w = 127;
    // There are two layouts of different widths. The check on width 128 shows that the graphic
    // follows the latest size.
    view->layout();
    view->bounds.w = 128;
    view->layout();
    BOOST_TEST_REQUIRE(view->compositeGraphic != nullptr);
    BOOST_TEST(std::string(view->compositeGraphic->getTypeName()) == "comp");
    BOOST_TEST(view->compositeGraphic->getView() == view);
    BOOST_TEST(view->compositeGraphic->getWidth() == 128.0f);
    // The drawing lands on an opaque white canvas, so any drawn text darkens the red byte.
    PX_AGG_Context shown(128, 128);
    shown.setPaintColour(0xFFFFFFFFu);
    shown.fillRect({0, 0, 128, 128});
    // The resize cleared the images: a fresh view's text is drawn by its constructor.
    auto* fresh = desk.make<PX_CompositeView>("CompositeView", {0, 0, 128, 128});
    // A letter is written into the name buffer before attaching, so the graphic is attached under
    // a non-empty name.
    fresh->compositeGraphicName[0] = 'g';
    fresh->attachCompositeGraphic();
    fresh->compositeGraphic->draw(&shown, {0, 0, 128, 128}, 0, 0, 1, nullptr, nullptr);
    GuiKit::checkGoldenPicture("composite_hello_world", shown);
    int32_t grey = 0;
    // This counts the pixels whose red byte is below 255, that is, not white. More than 100 of the
    // 16384 pixels means text was drawn.
    for (int32_t y = 0; y < 128; ++y)
        for (int32_t x = 0; x < 128; ++x) grey += shown.getPixel(x, y).r < 255 ? 1 : 0;
    BOOST_TEST(grey > 100);
}

BOOST_AUTO_TEST_CASE(mask_modes_over_a_base_layer) {
    // Left: where layer 0 is opaque red; right: where it is transparent.
    struct Case {
        int32_t mode;
        PX_Pixel left;
        PX_Pixel right;
    };
    // Masking multiplies each byte by (m x 255 + 255) / 65536: an opaque mask leaves 254 of 255.
    const PX_Pixel red{255, 0, 0, 255}, blue{0, 0, 255, 255}, none{};
    // maskedOverRed is masked blue at alpha 254 over the red base; the red byte of 1 is the base
    // showing through. masked is the same blue with nothing under it.
    const PX_Pixel maskedOverRed{1, 0, 254, 255}, masked{0, 0, 254, 254};
    const Case cases[] = {
        {PX_CompositeView::kNormal, blue, blue},
        {PX_CompositeView::kMasked, maskedOverRed, none},
        {PX_CompositeView::kBehind, red, masked},
        {PX_CompositeView::kMaskOnly, red, none},
        {PX_CompositeView::kIntersect, maskedOverRed, none},
        {PX_CompositeView::kCutOut, red, masked},
    };
    Desk desk;
    std::vector<PX_CompositeView*> views;
    // Each case builds its own view, and the views are kept for the combined picture.
    for (const Case& c : cases) {
        PX_CompositeView* view = overBase(desk, c.mode);
        // The context names the mode by indexing kMaskModeNames with the mode number.
        BOOST_TEST_CONTEXT("mode " << PX_CompositeView::kMaskModeNames[c.mode]) {
            // Image x 5 lies in layer 0's red half (x 0 to 19), and x 35 lies in its empty half.
            BOOST_TEST(at(view, 5, 15) == c.left);
            BOOST_TEST(at(view, 35, 15) == c.right);
        }
        views.push_back(view);
    }
    pictureOf("composite_mask_modes", views);

    // A "mask only" layer (blue over everything) defines the mask for the layers above it.
    PX_CompositeView* view = overBase(desk, PX_CompositeView::kMaskOnly);
    view->createLayer(nullptr);
    desk.on(view, 4, {20, 10, 40, 30}, 0x00FF00FFu);
    view->layers[2].maskMode = PX_CompositeView::kMasked;
    view->renderLayers();
    // Layer 1's mask covers the right half too, where layer 0 left nothing.
    BOOST_TEST(at(view, 5, 15) == (PX_Pixel{1, 254, 0, 255}));
    BOOST_TEST(at(view, 35, 15) == (PX_Pixel{0, 254, 0, 254}));
}

BOOST_AUTO_TEST_CASE(layer_zero_opacity_and_hidden_layers_and_the_empty_mask) {
    // Layer 0 (red, left half) set up as the case says; layer 1 "masked" blue over everything.
    struct Case {
        const char* what;
        int32_t mode;
        int32_t opacity;
        int32_t hidden;
        PX_Pixel left;
    };
    const PX_Pixel red{255, 0, 0, 255}, none{};
    const Case cases[] = {
        {"normal sets the mask", PX_CompositeView::kNormal, 100, 0, PX_Pixel{1, 0, 254, 255}},
        {"opacity 0 draws nothing and sets no mask", PX_CompositeView::kNormal, 0, 0, none},
        {"a hidden layer draws nothing and sets no mask", PX_CompositeView::kNormal, 100, 1, none},
        {"masked on layer 0 draws like normal, sets no mask", PX_CompositeView::kMasked, 100, 0, red},
        {"behind on layer 0 draws like normal, sets no mask", PX_CompositeView::kBehind, 100, 0, red},
        {"intersect with the empty mask hides everything", PX_CompositeView::kIntersect, 100, 0, none},
        // Cut out on layer 0 below full opacity scales twice: 255 -> 127 -> 63.
        {"cut out at 50 on layer 0 scales twice", PX_CompositeView::kCutOut, 50, 0, PX_Pixel{63, 0, 0, 63}},
    };
    Desk desk;
    for (const Case& c : cases) {
        // Every case gets a fresh view at the default rectangle.
        PX_CompositeView* view = desk.view();
        view->createLayer(nullptr);
        desk.on(view, 1, {20, 10, 20, 30}, kRed);
        desk.on(view, 2, {20, 10, 40, 30}, kBlue);
        // Only layer 0 changes from case to case, while layer 1 is always "masked". The left pixel
        // therefore shows both what layer 0 drew and whether it set a mask for layer 1.
        view->layers[0].maskMode = c.mode;
        view->layers[0].opacity = c.opacity;
        view->layers[0].hidden = c.hidden;
        view->layers[1].maskMode = PX_CompositeView::kMasked;
        view->renderLayers();
        BOOST_TEST_CONTEXT(c.what) {
            // Only the left, red half is sampled; the right half is left unchecked here.
            BOOST_TEST(at(view, 5, 15) == c.left);
        }
    }
}

BOOST_AUTO_TEST_CASE(children_land_on_the_current_layer_and_a_hidden_view_hides_them) {
    Desk desk;
    PX_CompositeView* view = desk.view();
    // The new layer 1 becomes current, which the next check confirms.
    view->createLayer(nullptr);
    BOOST_TEST(view->getCurrentLayer() == 1);
    // A mask of -1 leaves the choice to the view, which puts the child on the current layer: bit
    // 2, layer 1.
    Swatch* child = desk.on(view, -1, {20, 10, 5, 5}, kRed);
    BOOST_TEST(child->getLayerMask() == 2);
    // Once the view is hidden, a child added to it starts hidden too.
    view->setVisible(false, -1, false);
    Swatch* hidden = desk.on(view, -1, {20, 10, 5, 5}, kRed);
    BOOST_TEST(!hidden->isVisible(false));
}

BOOST_AUTO_TEST_CASE(layer_numbers_outside_the_layers_are_refused) {
    Desk desk;
    PX_CompositeView* view = desk.view();
    // The capture collects log lines from this point on.
    PX_Test::LogCapture log;
    // Only layer 0 exists, so both 1 and -1 are out of range and the current layer stays 0.
    view->setLayer(1);
    view->setLayer(-1);
    BOOST_TEST(view->getCurrentLayer() == 0);
    // getLayerName refuses with nullptr but writes no log line. The count of two below comes from
    // the two setLayer calls alone.
    BOOST_TEST(view->getLayerName(1) == nullptr);
    BOOST_TEST(view->getLayerName(-1) == nullptr);
    BOOST_TEST(GuiKit::countLines(log, "there is no layer") == 2);
    // Thirty-one more layers reach kMaxLayers, and each new layer becomes current, ending at 31.
    for (int32_t i = 1; i < PX_CompositeView::kMaxLayers; ++i) view->createLayer(nullptr);
    BOOST_TEST(view->getNumLayers() == 32);
    BOOST_TEST(view->getCurrentLayer() == 31);
    // The 33rd layer is refused with a log line, and the count stays at 32.
    view->createLayer(nullptr);
    BOOST_TEST(view->getNumLayers() == 32);
    BOOST_TEST(log.contains("no room for a layer beyond 32"));
}

BOOST_AUTO_TEST_CASE(each_effect_on_a_square) {
    struct Case {
        int32_t type;
        std::vector<int32_t> parameters;
    };
    const Case cases[] = {
        {PX_CompositeView::kShadow, {40, 60, 60, 100}},
        {PX_CompositeView::kBlur, {80, 0}},
        {PX_CompositeView::kSharpen, {50}},
        {PX_CompositeView::kNoise, {100, 7}},
        {PX_CompositeView::kTint, {60, 100, 100}},
        {PX_CompositeView::kHSV, {30, 100, 50}},
        {PX_CompositeView::kBump, {30, 50, 100}},
    };
    Desk desk;
    std::vector<PX_CompositeView*> views;
    for (const Case& c : cases) {
        // The 48 by 48 view at (20, 10) puts the 24-pixel square at image x and y 12 to 35.
        PX_CompositeView* view = desk.view({20, 10, 48, 48});
        desk.on(view, 1, {32, 22, 24, 24}, 0xD08030FFu);
        // Each case uses effect slot 0. fxParam indices count from 0, while the property names
        // below count parameters from 1.
        view->layers[0].fxType[0] = c.type;
        for (std::size_t j = 0; j < c.parameters.size(); ++j) view->layers[0].fxParam[0][j] = c.parameters[j];
        view->renderLayers();
        views.push_back(view);
    }
    pictureOf("composite_effects", views);
}

namespace {

// The result of a view with an orange square (x 12..35, y 12..35 of the image) and the effect.
std::vector<PX_Pixel> withEffect(Desk& desk, int32_t type, std::vector<int32_t> parameters,
                                 PX_Rect square = {32, 22, 24, 24}) {
    // This helper puts the effect in slot 2, unlike the effect picture's slot 0, so a later slot
    // is shown to run too.
    PX_CompositeView* view = desk.view({20, 10, 48, 48});
    desk.on(view, 1, square, 0xD08030FFu);
    view->layers[0].fxType[2] = type;
    for (std::size_t j = 0; j < parameters.size(); ++j) view->layers[0].fxParam[2][j] = parameters[j];
    view->renderLayers();
    std::vector<PX_Pixel> pixels;
    // The pixels are stored row by row: 48 by 48 gives 2304 of them.
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 48; ++x) pixels.push_back(at(view, x, y));
    return pixels;
}

PX_Pixel pixelAt(const std::vector<PX_Pixel>& pixels, int32_t x, int32_t y) {
    // The index is y * 48 + x. For example, (11, 24) is entry 1163.
    return pixels[static_cast<std::size_t>(y) * 48 + x];
}

} // namespace

BOOST_AUTO_TEST_CASE(effect_edge_cases) {
    Desk desk;
    // plain is the baseline: no effect and no parameters.
    const std::vector<PX_Pixel> plain = withEffect(desk, PX_CompositeView::kNone, {});
    // Parameters on "none" change nothing, and an unknown type such as 99 renders like "none".
    BOOST_TEST((withEffect(desk, PX_CompositeView::kNone, {100, 100, 100, 100}) == plain));
    BOOST_TEST((withEffect(desk, 99, {100, 100, 100, 100}) == plain));
    // A shadow whose fourth parameter is 0 leaves the image as plain, and so does a bump whose
    // third parameter is 0.
    BOOST_TEST((withEffect(desk, PX_CompositeView::kShadow, {50, 100, 100, 0}) == plain));
    BOOST_TEST((withEffect(desk, PX_CompositeView::kBump, {0, 50, 0}) == plain));

    // The shadow: never over the square, never left of or above it, present right of and below it.
    const std::vector<PX_Pixel> shadow = withEffect(desk, PX_CompositeView::kShadow, {0, 100, 100, 100});
    bool same = true, outsideOnlyRightBelow = true;
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 48; ++x) {
            // The square covers image x and y 12 to 35, matching the swatch at editor (32, 22).
            const bool inSquare = x >= 12 && x < 36 && y >= 12 && y < 36;
            if (inSquare) same = same && pixelAt(shadow, x, y) == pixelAt(plain, x, y);
            // Any pixel outside the square that lies left of x 12 or above y 12 must stay fully
            // transparent.
            if (!inSquare && (x < 12 || y < 12))
                outsideOnlyRightBelow = outsideOnlyRightBelow && pixelAt(shadow, x, y).a == 0;
        }
    BOOST_TEST(same);
    BOOST_TEST(outsideOnlyRightBelow);
    // Below and right of the square, at (40, 40), the shadow is black at alpha 254.
    BOOST_TEST(pixelAt(shadow, 40, 40) == (PX_Pixel{0, 0, 0, 254}));
    // Just right of the square's right edge, at (37, 30), the shadow has alpha 254.
    BOOST_TEST(int(pixelAt(shadow, 37, 30).a) == 254);

    // Blur over a square: "direction" 50 blurs columns only (a row's edge stays sharp), 100 rows
    // only (a column's edge stays sharp).
    const std::vector<PX_Pixel> columns = withEffect(desk, PX_CompositeView::kBlur, {60, 50});
    const std::vector<PX_Pixel> rows = withEffect(desk, PX_CompositeView::kBlur, {60, 100});
    // (11, 24) is just left of the square on one of its rows, and (24, 11) is just above it on one
    // of its columns.
    BOOST_TEST((pixelAt(columns, 11, 24) == pixelAt(plain, 11, 24)));
    BOOST_TEST((pixelAt(columns, 24, 11) != pixelAt(plain, 24, 11)));
    BOOST_TEST((pixelAt(rows, 24, 11) == pixelAt(plain, 24, 11)));
    BOOST_TEST((pixelAt(rows, 11, 24) != pixelAt(plain, 11, 24)));
    // Blur with both parameters at 0 leaves the image as plain.
    BOOST_TEST((withEffect(desk, PX_CompositeView::kBlur, {0, 0}) == plain));
}

BOOST_AUTO_TEST_CASE(a_bump_on_a_full_layer_lights_the_top_and_left_edges_and_shades_the_others) {
    Desk desk;
    // The square here is the whole view, so layer 0 is opaque everywhere.
    const std::vector<PX_Pixel> plain = withEffect(desk, PX_CompositeView::kNone, {}, {20, 10, 48, 48});
    const std::vector<PX_Pixel> bump =
        withEffect(desk, PX_CompositeView::kBump, {0, 50, 100}, {20, 10, 48, 48});
    // "Lit" means the blue byte rose against plain, and "shaded" means the red byte fell.
    const auto lit = [&](int32_t x, int32_t y) { return pixelAt(bump, x, y).b > pixelAt(plain, x, y).b; };
    const auto shaded = [&](int32_t x, int32_t y) { return pixelAt(bump, x, y).r < pixelAt(plain, x, y).r; };
    const auto unchanged = [&](int32_t x, int32_t y) { return pixelAt(bump, x, y) == pixelAt(plain, x, y); };
    BOOST_TEST((lit(0, 0) && lit(20, 0) && lit(0, 20)));
    BOOST_TEST((lit(47, 0) && lit(0, 47))); // the top-right and bottom-left corners count as lit
    BOOST_TEST((shaded(47, 20) && shaded(20, 47) && shaded(47, 47)));
    bool interior = true;
    // Only the one-pixel border changes; every pixel from 1 to 46 in both directions must match
    // plain.
    for (int32_t y = 1; y < 47; ++y)
        for (int32_t x = 1; x < 47; ++x) interior = interior && unchanged(x, y);
    BOOST_TEST(interior);

    // An empty layer has no lit side and no shaded side (both extremes 0): nothing changes.
    PX_CompositeView* view = desk.view({20, 10, 48, 48});
    view->layers[0].fxType[0] = PX_CompositeView::kBump;
    view->layers[0].fxParam[0][2] = 100;
    view->renderLayers();
    // The transparent pixel stays transparent.
    BOOST_TEST((at(view, 0, 0) == PX_Pixel{}));
}

BOOST_AUTO_TEST_CASE(the_effect_table_and_its_names) {
    // effectNames returns a pointer to rows of 32 characters. The loop includes index kNumEffects,
    // so the entry after the last effect is read and must be empty.
    const char(*names)[32] = PX_CompositeView::effectNames();
    const std::vector<std::string> expected{"none", "shadow", "blur", "sharpen", "noise",
                                            "tint", "HSV",    "bump", ""};
    for (int32_t i = 0; i <= PX_CompositeView::kNumEffects; ++i)
        BOOST_TEST(std::string(names[i]) == expected[i]);
    // findEffect(1), the shadow, has 4 parameters, matching the four values given to the shadow
    // above. findEffect(7), the bump, names its second parameter "curve".
    BOOST_TEST(PX_CompositeView::findEffect(1)->count == 4);
    BOOST_TEST(std::string(PX_CompositeView::findEffect(7)->parameters[1]) == "curve");
    // A number past the table gives nullptr.
    BOOST_TEST(PX_CompositeView::findEffect(8) == nullptr);
}

BOOST_AUTO_TEST_CASE(layers_blend_mask_and_effects_travel_through_the_skin) {
    Desk desk;
    PX_CompositeView* view = desk.view();
    // The name "comp" is what the copy is looked up by after parsing.
    view->setName("comp");
    // snprintf stays within the name buffer and ends it with a zero.
    std::snprintf(view->compositeGraphicName, sizeof view->compositeGraphicName, "compImage");
    view->attachCompositeGraphic();
    view->createLayer(nullptr);
    view->createLayer(nullptr);
    PX_CompositeLayer& top = view->layers[2];
    std::snprintf(top.name, sizeof top.name, "Glow");
    top.blendMode = PX_Pixel::kColour; // reachable only from skins
    top.maskMode = PX_CompositeView::kCutOut;
    top.fxType[1] = PX_CompositeView::kBump;
    top.fxParam[1][0] = 10;
    top.fxParam[1][3] = 4; // hidden by the bump's row count, written all the same
    top.rayDepth = 3;
    top.oversampling = 2;
    top.enable_specular = true;
    top.enable_cast_object_shadow = true;
    view->layers[1].opacity = 40; // neither opacity nor the eye is a skin property
    view->layers[1].hidden = 1;
    // The written lines are compared byte for byte with a stored file.
    const std::string lines = StandardKit::writtenTwice(view, "comp");
    GuiKit::checkGoldenBytes("composite_view_skin.txt", std::vector<uint8_t>(lines.begin(), lines.end()));
    // Layer 0 keeps blend mode 0, and no BlendMode line is written for it.
    BOOST_TEST(!ContainerKit::has(lines, "name='BlendMode' id='0'"));

    // A separate desk parses the lines, so nothing is shared with the first view.
    StandardKit::Desk fresh;
    fresh.vm->aggContexts = true;
    BOOST_TEST_REQUIRE(fresh.viewMan->parseSkin(lines.data(), static_cast<int32_t>(lines.size()), true));
    auto* copy = dynamic_cast<PX_CompositeView*>(fresh.root->findByName32("comp"));
    BOOST_TEST_REQUIRE(copy != nullptr);
    BOOST_TEST(copy->getNumLayers() == 3);
    // Opacity and the hidden flag come back at their defaults of 100 and 0, because neither was
    // written.
    BOOST_TEST(copy->layers[1].opacity == 100);
    BOOST_TEST(copy->layers[1].hidden == 0);
    // The fourth parameter survives the round trip even though the bump shows fewer rows.
    BOOST_TEST(copy->layers[2].fxParam[1][3] == 4);
    BOOST_TEST(copy->layers[2].enable_cast_object_shadow);
    // enable_diffuse was never set, and it reads back false.
    BOOST_TEST(!copy->layers[2].enable_diffuse);
    BOOST_TEST_REQUIRE(copy->compositeGraphic != nullptr);
    BOOST_TEST(std::string(copy->compositeGraphic->getName()) == "compImage");
}

BOOST_AUTO_TEST_CASE(property_lines_are_read_and_malformed_ones_logged_and_refused) {
    Desk desk;
    PX_CompositeView* view = desk.view();
    // "layer" lines for ids 0 to 4 in any order give five layers.
    for (int32_t id : {3, 0, 4, 1, 2}) view->setProperty("layer", id, ("L" + std::to_string(id)).c_str());
    BOOST_TEST(view->getNumLayers() == 5);
    BOOST_TEST(std::string(view->getLayerName(3)) == "L3");

    PX_Test::LogCapture log;
    struct Case {
        const char* name;
        int32_t id;
        const char* value;
        const char* logged; // none: read without a log line
    };
    const Case cases[] = {
        {"layer", 32, "far", "for layer 32 refused"},
        {"layer", -1, "before", "for layer -1 refused"},
        {"BlendMode", 40, "multiply", "for layer 40 refused"},
        {"FX_0_param_1", 99, "5", "for layer 99 refused"},
        {"BlendMode", 0, "selected", nullptr},
        {"BlendMode", 0, "sparkle", "'sparkle' names nothing"},
        {"MaskMode", 0, "normal", nullptr},
        {"MaskMode", 0, "veiled", "'veiled' names nothing"},
        {"FX_0_type", 0, "none", nullptr},
        {"FX_0_type", 0, "glitter", "'glitter' names nothing"},
        {"FX_4_type", 0, "blur", "no effect property FX_4_type"},
        {"FX_0_param_5", 0, "7", "no effect property FX_0_param_5"},
        {"FX_0_param_0", 0, "7", "no effect property FX_0_param_0"},
        {"FX_0_param_1", 0, "0", nullptr},
        {"rayDepth", 0, "-3", nullptr},
    };
    for (const Case& c : cases) {
        log.clear();
        // The log is cleared before each case. A null "logged" means the case must add no line at
        // all.
        view->setProperty(c.name, c.id, c.value);
        BOOST_TEST_CONTEXT(c.name << " " << c.id << " '" << c.value << "'") {
            if (c.logged)
                BOOST_TEST(log.contains(c.logged));
            else
                BOOST_TEST(log.text().empty());
        }
    }
    // None of the refused ids added a layer.
    BOOST_TEST(view->getNumLayers() == 5);
    // A default-built layer serves as the reference for slot 31, which the refused ids must not
    // have touched.
    const PX_CompositeLayer start;
    const PX_CompositeLayer& L = view->layers[0];
    // Every accepted value in the cases leaves its field of layer 0 at 0, and every refused one
    // changed nothing.
    BOOST_TEST(L.blendMode == 0);
    BOOST_TEST(L.maskMode == 0);
    BOOST_TEST(L.fxType[0] == 0);
    BOOST_TEST(L.fxParam[0][0] == 0);
    BOOST_TEST(L.rayDepth == 0);
    BOOST_TEST(view->layers[31].blendMode == start.blendMode);

    // Names beyond 31 characters are cut, with a log line.
    log.clear();
    // The 40-character name is kept as its first 31 characters.
    const std::string longName(40, 'n');
    view->setProperty("layer", 0, longName.c_str());
    BOOST_TEST(std::string(view->getLayerName(0)) == longName.substr(0, 31));
    view->setProperty("CompositeGraphic", 0, longName.c_str());
    BOOST_TEST(std::string(view->compositeGraphicName) == longName.substr(0, 31));
    // Both cuts are logged, one line each.
    BOOST_TEST(GuiKit::countLines(log, "cut to 31 characters") == 2);

    // The flags are set whatever the value; values of at least 1 are stored.
    view->setProperty("enable_opacity", 2, "NO");
    // FX_3_param_4 writes fxParam[3][3], because parameter numbers in property names count from 1.
    // That is why FX_0_param_0 was refused above, along with FX_0_param_5 and slot FX_4.
    view->setProperty("FX_3_param_4", 2, "12");
    view->setProperty("FX_3_type", 2, "HSV");
    view->setProperty("oversampling", 2, "4");
    BOOST_TEST(view->layers[2].enable_opacity);
    BOOST_TEST(view->layers[2].fxParam[3][3] == 12);
    BOOST_TEST(view->layers[2].fxType[3] == PX_CompositeView::kHSV);
    BOOST_TEST(view->layers[2].oversampling == 4);
}

BOOST_AUTO_TEST_CASE(a_view_takes_only_a_free_composite_graphic_of_its_name) {
    Desk desk;
    // Two views with the default empty name each make a graphic of their own.
    PX_CompositeView* first = desk.view();
    PX_CompositeView* second = desk.view();
    // Both views attach with no name given.
    first->attachCompositeGraphic();
    second->attachCompositeGraphic();
    BOOST_TEST_REQUIRE(first->compositeGraphic != nullptr);
    BOOST_TEST(first->compositeGraphic != second->compositeGraphic);
    PX_CompositeGraphic* kept = second->compositeGraphic;
    // The first view is unlinked from its parent before it is deleted.
    first->unlink();
    delete first; // the first view's graphic lets go of it; the second keeps its own
    // The surviving graphic still points at the second view.
    BOOST_TEST(kept->getView() == second);

    PX_Test::LogCapture log;
    // A graphic of that name that is no composite graphic is left alone.
    desk.viewMan->addGraphic(new PX_CompositeGraphic(desk.viewMan.get(), 0));
    // A "circ" graphic named "dot" is of another type, so it is refused with a log line.
    auto* shape = desk.viewMan->getRegistrar()->createGraphic("circ", desk.viewMan.get(), 0);
    BOOST_TEST_REQUIRE(shape != nullptr);
    shape->setName("dot");
    desk.viewMan->addGraphic(shape);
    PX_CompositeView* third = desk.view();
    // Setting the property attaches at once; no separate attach call is needed.
    third->setProperty("CompositeGraphic", 0, "dot");
    BOOST_TEST(third->compositeGraphic == nullptr);
    BOOST_TEST(log.contains("the graphic 'dot' is no composite graphic, not taken"));

    // Another view's graphic is not taken over.
    second->setProperty("CompositeGraphic", 0, "shared");
    PX_CompositeView* fourth = desk.view();
    fourth->setProperty("CompositeGraphic", 0, "shared");
    BOOST_TEST(fourth->compositeGraphic == nullptr);
    BOOST_TEST(log.contains("the graphic 'shared' is another view's, not taken"));

    // A free "comp" graphic of the skin is taken.
    PX_Graphic* free = desk.viewMan->getRegistrar()->createGraphic("comp", desk.viewMan.get(), 0);
    free->setName("free");
    desk.viewMan->addGraphic(free);
    fourth->setProperty("CompositeGraphic", 0, "free");
    // The very graphic registered is taken, as the pointer comparison shows.
    BOOST_TEST(fourth->compositeGraphic == free);

    // The graphic going first detaches its view.
    {
        // The graphic lives on the stack, and both sides of the link are set by hand. Its
        // destruction at the end of the block must clear third->compositeGraphic.
        PX_CompositeGraphic going(desk.viewMan.get(), 0);
        third->compositeGraphic = &going;
        going.setView(third);
    }
    BOOST_TEST(third->compositeGraphic == nullptr);
}

BOOST_AUTO_TEST_CASE(a_view_without_area_has_no_images_until_it_has_one) {
    Desk desk;
    // A view with zero width and height has no images.
    PX_CompositeView* view = desk.view({20, 10, 0, 0});
    BOOST_TEST(view->resultImage == nullptr);
    desk.on(view, 1, {20, 10, 5, 5}, kRed);
    // Rendering, layout, draw and drawInRect all run without images, and none of them creates any.
    view->renderLayers();
    view->layout();
    PX_AGG_Context target(100, 100);
    view->draw(&target);
    PX_Rect all{0, 0, 600, 600};
    view->drawInRect(&target, &all, true, false, false);
    BOOST_TEST(view->resultImage == nullptr);

    // At 10 by 8 the layout creates the images and also attaches the graphic.
    view->bounds.w = 10;
    view->bounds.h = 8;
    view->layout();
    BOOST_TEST_REQUIRE(view->maskImage != nullptr);
    BOOST_TEST(view->resultImage->getWidth() == 10);
    BOOST_TEST(view->compositeGraphic != nullptr);
    view->renderLayers();
    // The swatch at editor (20, 10), 5 pixels square, covers image 0 to 4, so (2, 2) is red.
    BOOST_TEST((at(view, 2, 2) == PX_Pixel{255, 0, 0, 255}));

    // Resizing resizes all four images.
    view->bounds.w = 30;
    view->layout();
    // All four images take the new width, and the graphic follows it.
    for (PX_Context* image : {view->resultImage, view->layerImage, view->scratchImage, view->maskImage})
        BOOST_TEST(image->getWidth() == 30);
    BOOST_TEST(view->compositeGraphic->getWidth() == 30.0f);

    // A skin size no image can have leaves the images as they were.
    PX_Test::LogCapture log;
    // A width of 1e30 and a NaN width each log one line, and the images stay 30 wide.
    view->bounds.w = 1e30f;
    view->layout();
    view->bounds.w = std::nanf("");
    view->layout();
    BOOST_TEST(view->resultImage->getWidth() == 30);
    BOOST_TEST(GuiKit::countLines(log, "no images of") == 2);
}

BOOST_AUTO_TEST_CASE(the_edit_menu_renames_layers_switches_the_shadow_and_makes_the_graphic) {
    Desk desk;
    PX_CompositeView* view = desk.view();
    // The menu is built with edit mode switched on.
    desk.viewMan->setEditMode(true);
    view->buildEditMenu({25, 15}, true);
    const std::vector<std::string> texts = desk.menuTexts();
    // The menu opens with the view's name.
    BOOST_TEST(texts.front() == view->getName());
    const auto* rename = desk.menuItem("rename Layer 1");
    BOOST_TEST_REQUIRE(rename != nullptr);
    // Item values are formed as high * 65536 + low. Rename gives 4 * 65536 + 5 = 262149, and
    // adding the graphic gives 7 * 65536 + 5.
    BOOST_TEST(rename->value == 4 * 65536 + 5);
    const auto* shadow = desk.menuItem("hasShadow");
    BOOST_TEST_REQUIRE(shadow != nullptr);
    BOOST_TEST(shadow->flags == PX_MenuFlag::kCheckable);
    BOOST_TEST(desk.menuItem("add Composite Graphic")->value == 7 * 65536 + 5);

    // Each choice is followed by a build, and its effect is read only after that build.
    desk.choose("hasShadow");
    view->buildEditMenu({25, 15}, true);
    BOOST_TEST(view->shadowFlag);
    // With the items cleared and an empty choice, the next build just lists the menu again,
    // showing the item's new checked flag.
    desk.viewMan->items.clear();
    desk.choose("");
    view->buildEditMenu({25, 15}, true);
    BOOST_TEST(desk.menuItem("hasShadow")->flags == (PX_MenuFlag::kCheckable | PX_MenuFlag::kChecked));

    desk.choose("rename Layer 1");
    view->buildEditMenu({25, 15}, true);
    // The text entry opens on the layer's current name.
    BOOST_TEST(desk.entry.opened.back() == "Layer 1|32|single");
    // Finishing the entry renames layer 0.
    desk.viewMan->finishTextInput("Backdrop");
    BOOST_TEST(std::string(view->getLayerName(0)) == "Backdrop");

    PX_Test::LogCapture log;
    desk.choose("add Composite Graphic");
    view->buildEditMenu({25, 15}, true);
    // Entering "Glass" creates the graphic, names it and registers it with the manager.
    desk.viewMan->finishTextInput("Glass");
    BOOST_TEST(log.contains("we gotta create a CompositeGrphic!"));
    BOOST_TEST_REQUIRE(view->compositeGraphic != nullptr);
    BOOST_TEST(std::string(view->compositeGraphic->getName()) == "Glass");
    BOOST_TEST(desk.viewMan->findGraphic("Glass") == view->compositeGraphic);
    desk.viewMan->items.clear();
    view->buildEditMenu({25, 15}, true);
    // Once the view has a graphic, the add item is no longer offered.
    BOOST_TEST(desk.menuItem("add Composite Graphic") == nullptr);

    log.clear();
    // A double click only writes a log line.
    view->mouseDoubleClick({25, 15}, 0);
    BOOST_TEST(log.contains("YEAH... doubleclick!!!\n"));
}

namespace {

// A parent that takes presses and counts what reaches it.
class Catcher : public Swatch {
public:
    using Swatch::Swatch;
    // Returning true marks the press as taken, which the view reports back.
    bool mouseDown(PX_Point, int32_t) override {
        ++downs;
        return true;
    }
    void mouseDrag(PX_Point) override { ++drags; }
    void mouseUp(PX_Point) override { ++ups; }
    // Only graphic-changed messages whose pointer is the watched graphic are counted, and every
    // message is still passed to Swatch.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override {
        if (message == PX_ViewMsg::kGraphicChanged && pointer == watched) ++graphicChanges;
        Swatch::receive(sender, message, argument, pointer);
    }
    int32_t downs = 0, drags = 0, ups = 0, graphicChanges = 0;
    void* watched = nullptr;
};

} // namespace

BOOST_AUTO_TEST_CASE(presses_go_to_the_parent_and_the_timer_tells_the_graphic_changed) {
    Desk desk;
    // A white 200 by 200 catcher at the origin stands in as the view's parent.
    auto* parent = new Catcher(desk.viewMan.get(), {0, 0, 200, 200}, 0xFFFFFFFFu);
    desk.root->addControl(parent, -1, false);
    // createControl with no parent gives a free-standing view, which is then added under the
    // catcher.
    auto* view = dynamic_cast<PX_CompositeView*>(desk.viewMan->createControl("CompositeView", nullptr));
    parent->addControl(view, -1, false);
    // The view returns true because its parent took the press.
    BOOST_TEST(view->mouseDown({5, 5}, 0));
    view->mouseDrag({6, 6});
    view->mouseUp({7, 7});
    // After the release, a drag is no longer forwarded, so the catcher counts one of each.
    view->mouseDrag({8, 8}); // not forwarding any more
    BOOST_TEST(parent->downs == 1);
    BOOST_TEST(parent->drags == 1);
    BOOST_TEST(parent->ups == 1);
    // Keys are not handled.
    BOOST_TEST(!view->handleKey('a', 0));
    auto* alone = dynamic_cast<PX_CompositeView*>(desk.viewMan->createControl("CompositeView", nullptr));
    BOOST_TEST(!alone->mouseDown({5, 5}, 0)); // no parent to hand the press to
    delete alone;

    // Two layouts of different widths make sure the graphic exists at width 64.
    view->layout();
    view->bounds.w = 64;
    view->layout();
    // The cast to PX_Graphic* makes the stored pointer compare equal to the one the message
    // carries.
    parent->watched = static_cast<PX_Graphic*>(view->compositeGraphic);
    // Without a draw since the last tick, the timer sends nothing.
    view->timer();
    BOOST_TEST(parent->graphicChanges == 0);
    PX_AGG_Context target(200, 200);
    // Drawing sets redrawPending. The next tick sends one change message and clears the flag.
    view->draw(&target);
    BOOST_TEST(view->redrawPending);
    view->timer();
    BOOST_TEST(parent->graphicChanges == 1);
    BOOST_TEST(!view->redrawPending);
}

BOOST_AUTO_TEST_CASE(the_view_draws_its_composite_at_its_place_and_children_only_their_overlays) {
    Desk desk;
    PX_CompositeView* view = desk.view({20, 10, 40, 30});
    // The child is placed in editor coordinates inside the view at (20, 10).
    desk.on(view, 1, {30, 20, 10, 10}, kRed);
    PX_AGG_Context target(80, 50);
    const PX_Rect all{0, 0, 80, 50};
    view->drawInRect(&target, &all, true, false, false);
    // (35, 25) lies inside the child, and (25, 15) is inside the view but outside the child. Only
    // the child's red reaches the target.
    BOOST_TEST((target.getPixel(35, 25) == PX_Pixel{255, 0, 0, 255}));
    BOOST_TEST((target.getPixel(25, 15) == PX_Pixel{}));
    GuiKit::checkGoldenPicture("composite_in_place", target);
}

BOOST_AUTO_TEST_CASE(the_inspector_rows_follow_the_current_layer_and_its_effects) {
    Desk desk;
    PX_CompositeView* view = desk.view();
    // Two layers exist, with layer 0 made current again.
    view->createLayer(nullptr);
    view->setLayer(0);
    PX_View_Pane* root = desk.root;
    // The templates of the design setup: a layer row with its selector and eye fields, the
    // current layer's fields, the first effect field with one parameter field and label.
    auto* layerPane = desk.inside<PX_View_Pane>(root, "Pane", {300, 0, 200, 20});
    // The names mark templates that updateInspector looks up and clones.
    layerPane->setName("*i*CompLayer_Pane1");
    desk.inside<PX_View_EditMenus>(layerPane, "EditMenus", {300, 0, 100, 20})
        ->setName("*i*Comp_LayerSelector1");
    desk.inside<PX_View_EditMenus>(layerPane, "EditMenus", {400, 0, 20, 20})->setName("*i*CompLayer_Eye1");
    auto* blend = desk.make<PX_View_EditMenus>("EditMenus", {300, 40, 100, 20});
    blend->setName("*i*CompLayerBlend");
    auto* alpha = desk.make<PX_View_EditMenus>("EditMenus", {300, 60, 100, 20});
    alpha->setName("*i*CompLayerAlpha");
    auto* fxPane = desk.make<PX_View_Pane>("Pane", {300, 100, 200, 100});
    fxPane->setName("fx pane");
    desk.inside<PX_View_EditMenus>(fxPane, "EditMenus", {300, 110, 100, 20})->setName("*i*CompFX1");
    desk.inside<PX_View_EditMenus>(fxPane, "EditMenus", {350, 130, 50, 20})->setName("*i*CompFX1_P1");
    desk.inside<PX_View_Label>(fxPane, "Label", {300, 130, 50, 20})->setName("*Label_FX1_1");

    // Two effect slots are filled so that two effect groups get parameter rows.
    view->layers[0].fxType[0] = PX_CompositeView::kShadow;
    view->layers[0].fxType[1] = PX_CompositeView::kSharpen;
    view->updateInspector();
    const auto find = [&](const char* name) {
        return dynamic_cast<PX_ViewControl*>(root->findByName32(name));
    };
    // A row per layer, cloned from the first, its fields named and bound.
    auto* eye2 = dynamic_cast<PX_View_EditMenus*>(find("*i*CompLayer_Eye2"));
    BOOST_TEST_REQUIRE(eye2 != nullptr);
    BOOST_TEST(eye2->intTarget == &view->layers[1].hidden);
    BOOST_TEST(std::string(eye2->valueName(1)) == "-");
    auto* selector2 = dynamic_cast<PX_View_EditMenus*>(find("*i*Comp_LayerSelector2"));
    BOOST_TEST_REQUIRE(selector2 != nullptr);
    BOOST_TEST(selector2->mode == PX_View_EditMenus::kLayerMode);
    BOOST_TEST(selector2->index == 1);
    BOOST_TEST(blend->intTarget == &view->layers[0].blendMode);
    // The blend field is bound to layer 0, the current layer, with a maximum of 9.
    BOOST_TEST(blend->maximum == 9);
    BOOST_TEST(alpha->intTarget == &view->layers[0].opacity);

    // Effect rows: slot 1 (shadow) shows four parameters, slot 2 (sharpen) one, the rest none.
    const float pitch = 20.0f;
    const char* rows[] = {"*i*CompFX1", "*i*CompFX1_P1", "*i*CompFX1_P2", "*i*CompFX1_P3", "*i*CompFX1_P4",
                          "*i*CompFX2", "*i*CompFX2_P1", "*i*CompFX3",    "*i*CompFX4"};
    for (int32_t i = 0; i < 9; ++i) {
        PX_ViewControl* row = find(rows[i]);
        BOOST_TEST_CONTEXT(rows[i]) {
            BOOST_TEST_REQUIRE(row != nullptr);
            // Rows stack at 110 + 20 * i. For example, *i*CompFX2 at index 5 sits at 210.
            BOOST_TEST(row->bounds.y == 110.0f + pitch * static_cast<float>(i));
            // Every shown row has layer mask 1.
            BOOST_TEST(row->getLayerMask() == 1);
        }
    }
    // The third parameter label of slot 1 reads "offset-y" and sits at 110 + 60 = 170.
    auto* label = dynamic_cast<PX_View_Label*>(find("*Label_FX1_3"));
    BOOST_TEST_REQUIRE(label != nullptr);
    BOOST_TEST(std::string(label->getText()) == "offset-y");
    BOOST_TEST(label->bounds.y == 110.0f + pitch * 3);
    // The pane's height is 8 * 20 + 110 + 28 - 100 = 198: the last row sits at 270, plus 28, minus
    // the pane's top at 100.
    BOOST_TEST(fxPane->bounds.h == 8 * pitch + 110.0f + 28.0f - 100.0f);

    // A changed effect type (message 96) rebuilds the rows: the shadow's extra parameters hide.
    view->layers[0].fxType[0] = PX_CompositeView::kNoise;
    view->receive(nullptr, PX_ViewMsg::kInspectorField, 0, nullptr);
    // After the rebuild, the parameter row and label past the new effect's rows move to mask 4,
    // and *i*CompFX2 moves up to 110 + 40 = 150.
    BOOST_TEST(find("*i*CompFX1_P2")->getLayerMask() == 4);
    BOOST_TEST(find("*Label_FX1_2")->getLayerMask() == 4);
    BOOST_TEST(find("*i*CompFX2")->bounds.y == 110.0f + pitch * 2);
}

BOOST_AUTO_TEST_CASE(a_layer_row_template_without_its_eye_field_is_reported) {
    struct Case {
        bool withLabel;
        const char* logged;
    };
    for (const Case& c : {Case{true, "getControlTypeInfo says Label"}, Case{false, "it's NULL"}}) {
        Desk desk;
        PX_CompositeView* view = desk.view();
        view->createLayer(nullptr);
        auto* pane = desk.make<PX_View_Pane>("Pane", {300, 0, 200, 20});
        pane->setName("*i*CompLayer_Pane1");
        desk.inside<PX_View_EditMenus>(pane, "EditMenus", {300, 0, 100, 20});
        // With a label, a Label stands where the eye field belongs; without it, the pane holds
        // only the selector.
        if (c.withLabel) desk.inside<PX_View_Label>(pane, "Label", {400, 0, 20, 20});
        PX_Test::LogCapture log;
        view->updateInspector();
        BOOST_TEST_CONTEXT(c.logged) {
            // Both cases log that the next row cannot be set up, yet the second layer's selector
            // is still made.
            BOOST_TEST(log.contains("can't set up next of *i*CompLayer_Pane2"));
            BOOST_TEST(log.contains(c.logged));
            BOOST_TEST(desk.root->findByName32("*i*Comp_LayerSelector2") != nullptr);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_type_and_the_graphic_are_made_by_name) {
    Desk desk;
    PX_ViewControl* made = desk.viewMan->createControl("CompositeView", nullptr);
    BOOST_TEST(dynamic_cast<PX_CompositeView*>(made) != nullptr);
    // A control made by type name alone has the default width of 128.
    BOOST_TEST(made->bounds.w == 128.0f);
    delete made;
    // A GRAPHIC line of type 'comp' creates a composite graphic under the given name.
    const std::string skin = "GRAPHIC type='comp' name='shown'";
    BOOST_TEST(desk.viewMan->parseSkin(skin.data(), static_cast<int32_t>(skin.size()), true));
    BOOST_TEST(dynamic_cast<PX_CompositeGraphic*>(desk.viewMan->findGraphic("shown")) != nullptr);
}

BOOST_AUTO_TEST_SUITE_END()
