// The graphic filter controls: the standard filter's steps in order on the pane's image, the
// target image (never the window, a surface's image of the parent's size, edit mode skipped), the
// emboss, relief, mask blur and drop shadow with hand-worked values, skin values held to their
// ranges and kept through a skin written and read back. Picture: a pane of swatches and a
// half-transparent disc under each filter.
#include "PX_View/controls/PX_ViewGraphicFilters.h"
#include "PX_View/core/PX_View_Surface.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "tests/gui/ContainerKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace {

using PX_Test::LogCapture;

// A square or a disc filling the control's bounds, drawn as a polygon (the test view manager's
// off-screen images are plain contexts, which fill polygons only).
class Patch : public PX_ViewControl {
public:
    Patch(PX_ViewMan* viewManager, PX_Rect rect, uint32_t rgba, bool disc)
        : PX_ViewControl(viewManager, &rect), colour(rgba), round(disc) {
        init(0, 0, nullptr);
        setEditMode(false, false);
        visible = true;
    }
    void draw(PX_Context* context) override {
        const PX_Rect& r = bounds;
        context->setPaintColour(colour);
        if (!round) {
            const PX_Point box[] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
            context->fillPolygon(box, 4);
            return;
        }
        PX_Point ring[48];
        for (int i = 0; i < 48; ++i) {
            const double a = 2 * std::numbers::pi * i / 48;
            ring[i] = {r.x + r.w / 2 + static_cast<float>(std::cos(a)) * r.w / 2,
                       r.y + r.h / 2 + static_cast<float>(std::sin(a)) * r.h / 2};
        }
        context->fillPolygon(ring, 48);
    }
    uint32_t colour;
    bool round;
};

struct Desk : ContainerKit::Desk {
    Desk() { open(); }
    // A pane at the rectangle, with an off-screen image unless told otherwise: four swatches and
    // a half-transparent disc over them, the rest transparent.
    PX_View_Pane* scene(PX_Rect r, bool offscreen = true) {
        auto* pane = make<PX_View_Pane>("Pane", r);
        if (offscreen) pane->setProperty("useOffscreen", 0, "YES");
        content(pane);
        return pane;
    }
    void content(PX_ViewControl* pane) {
        const PX_Rect r = pane->getBounds();
        patch(pane, {r.x + 6, r.y + 6, 16, 16}, 0xD03020FFu);
        patch(pane, {r.x + 22, r.y + 6, 16, 16}, 0x30A040FFu);
        patch(pane, {r.x + 6, r.y + 22, 16, 16}, 0x2050C0FFu);
        patch(pane, {r.x + 22, r.y + 22, 16, 16}, 0xE0E0E0FFu);
        patch(pane, {r.x + 14, r.y + 14, 24, 24}, 0xF0C00080u, true);
    }
    void patch(PX_ViewControl* parent, PX_Rect rect, uint32_t rgba, bool disc = false) {
        parent->addControl(new Patch(viewMan.get(), rect, rgba, disc), -1, false);
    }
    // A filter of the type as the pane's last child.
    template <typename Filter>
    Filter* filter(PX_ViewControl* pane, const char* type) {
        const PX_Rect b = pane->getBounds();
        return make<Filter>(type, {b.x + 2, b.y + 2, 20, 10}, pane);
    }
    void draw(PX_Context& target) {
        const PX_Rect all{0, 0, 600, 600};
        root->drawInRect(&target, &all, true, false, false);
    }
};

std::unique_ptr<PX_AGG_Context> canvas(int32_t w, int32_t h) {
    auto made = std::make_unique<PX_AGG_Context>(w, h);
    made->setPaintColour(0x808080FFu);
    made->fillRect({0, 0, static_cast<float>(w), static_cast<float>(h)});
    return made;
}

bool samePixels(PX_Context& a, PX_Context& b) {
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) return false;
    for (int32_t y = 0; y < a.getHeight(); ++y)
        for (int32_t x = 0; x < a.getWidth(); ++x)
            if (!(a.getPixel(x, y) == b.getPixel(x, y))) return false;
    return true;
}

uint32_t word(PX_Pixel p) {
    return static_cast<uint32_t>(p.r) << 24 | static_cast<uint32_t>(p.g) << 16 |
           static_cast<uint32_t>(p.b) << 8 | p.a;
}

// An image of the pixels (premultiplied, left to right), one row.
std::unique_ptr<PX_Context> row(std::initializer_list<PX_Pixel> pixels) {
    auto image = std::make_unique<PX_Context>();
    image->setSize(static_cast<int32_t>(pixels.size()), 1);
    int32_t x = 0;
    for (const PX_Pixel& p : pixels) image->setPixel(x++, 0, p);
    return image;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_ViewGraphicFilters_suite)

// Each filter over the same swatches and half-transparent disc, in panes away from the origin:
// unfiltered; standard (contrast, hue, an overlay in multiply); standard (gamma, blur, grain,
// fade); bump; shadow (highlight, shade and the drop shadow); grey noise; gradient noise.
BOOST_AUTO_TEST_CASE(filters_picture) {
    Desk desk;
    auto target = canvas(364, 60);
    desk.scene({6, 8, 44, 44});
    auto* tinted = desk.filter<PX_View_StandardFilter>(desk.scene({56, 8, 44, 44}), "StandardFilter");
    tinted->setProperty("contrast", 0, "0.4");
    tinted->setProperty("hue", 0, "0.3");
    tinted->setProperty("Colour BlendMode", 0, "multiply");
    tinted->setColour(desk.colour("overlayBlue", 0x80A0FFC0u), 0);
    auto* soft = desk.filter<PX_View_StandardFilter>(desk.scene({106, 8, 44, 44}), "StandardFilter");
    soft->setProperty("gamma", 0, "0.6");
    soft->setProperty("gauss", 0, "2.5");
    soft->setProperty("noise", 0, "0.3");
    soft->setProperty("alpha", 0, "0.7");
    desk.filter<PX_View_BumpFilter>(desk.scene({156, 8, 44, 44}), "BumpFilter");
    auto* shadow = desk.filter<PX_View_Shadow>(desk.scene({206, 8, 44, 44}), "Shadow");
    for (const char* name : {"highLight", "shade"}) shadow->setProperty(name, 0, "1");
    for (const char* name : {"depth", "softness"}) shadow->setProperty(name, 0, "0.5");
    auto* grey = desk.filter<PX_View_PNoise>(desk.scene({256, 8, 44, 44}), "PNoise");
    auto* coloured = desk.filter<PX_View_PNoise>(desk.scene({306, 8, 44, 44}), "PNoise");
    for (PX_View_PNoise* noise : {grey, coloured})
        for (const char* name : {"zoomX", "zoomY"}) noise->setProperty(name, 0, "4");
    PX_Colour* gradient = desk.colour("noiseWarm", 0x1A33CCFFu);
    auto* end = new PX_Colour();
    end->setChannels(1.0f, 0.9f, 0.2f, 1.0f);
    end->setLocation(1.0f);
    gradient->addChild(end);
    coloured->setColour(gradient, 0);
    desk.draw(*target);
    GuiKit::checkGoldenPicture("graphic_filters", *target);
}

// The steps run in their order on the pane's image with the mapped values (hue x 360, saturation
// and value + 1, the grain seeded by the control's position, the overlay in its mode over the
// parent's bounds); the context's mode comes back. At its new-control values a filter changes
// nothing.
BOOST_AUTO_TEST_CASE(standard_filter_steps_in_order_on_the_pane_image) {
    Desk plain, filtered, untouched;
    const PX_Rect area{30, 20, 44, 44};
    auto a = canvas(120, 80), b = canvas(120, 80), c = canvas(120, 80);
    PX_View_Pane* reference = plain.scene(area);
    PX_View_Pane* pane = filtered.scene(area);
    auto* standard = filtered.filter<PX_View_StandardFilter>(pane, "StandardFilter");
    const std::pair<const char*, const char*> settings[] = {
        {"brightness", "0.2"},  {"contrast", "0.3"},
        {"gamma", "0.8"},       {"gauss", "2"},
        {"noise", "0.25"},      {"hue", "0.1"},
        {"saturation", "-0.3"}, {"value", "0.2"},
        {"alpha", "0.6"},       {"Colour BlendMode", "multiply"}};
    for (const auto& [name, value] : settings) standard->setProperty(name, 0, value);
    PX_Colour* overlay = filtered.colour("overlay", 0x4080FFA0u);
    standard->setColour(overlay, 0);
    PX_View_Pane* quiet = untouched.scene(area);
    untouched.filter<PX_View_StandardFilter>(quiet, "StandardFilter");

    LogCapture log;
    plain.draw(*a);
    filtered.draw(*b);
    untouched.draw(*c);
    BOOST_TEST(samePixels(*reference->getOffScreenContext(), *quiet->getOffScreenContext()));
    BOOST_TEST(samePixels(*a, *c));

    PX_Context* image = reference->getOffScreenContext();
    image->adjustBrightnessContrast(0.2f, 0.3f);
    image->applyGamma(0.8f);
    image->gaussianBlur(2.0f);
    const PX_Rect own = standard->getBounds();
    image->addNoise(0.25f, own.x + 1000.0f * own.y);
    image->adjustHueSaturation(0.1f * 360.0f, 1.0f - 0.3f, 1.2f);
    image->setCompositeMode(PX_Pixel::kMultiply);
    image->blendRect(area, *overlay, 0);
    image->setCompositeMode(PX_Pixel::kNormal);
    image->fade(0.6f);
    BOOST_TEST(samePixels(*image, *pane->getOffScreenContext()));
    BOOST_TEST(pane->getOffScreenContext()->getCompositeMode() == PX_Pixel::kNormal);
    BOOST_TEST(log.contains("start standard"));
    BOOST_TEST(log.contains("useContext->originX -30.00"));
    BOOST_TEST(log.contains("finish standard"));
}

// The window is never a target, even under a parent as large as the editor: repeated repaints
// leave it as drawn. A filter in edit mode is skipped. In a pane with an off-screen image each
// filter runs with its log lines; after an off-screen surface the standard filter and the shadow
// work on the surface's image, the bump and the noise on the pane's.
BOOST_AUTO_TEST_CASE(the_target_image) {
    struct Case {
        const char* type;
        const char* started;
        const char* finished;
        bool onSurface;
    };
    const Case cases[] = {{"StandardFilter", "start standard", "finish standard", true},
                          {"BumpFilter", "start bump", "finish bump", false},
                          {"Shadow", "done painting Shadow 44 44", "done painting Shadow 44 44", true},
                          {"PNoise", "start perlin", "finish perlin", false}};
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.type) {
            Desk plain, filtered;
            auto a = canvas(600, 600), b = canvas(600, 600);
            plain.content(plain.root);
            filtered.content(filtered.root);
            auto* onWindow = filtered.filter<PX_View_GraphicFilter>(filtered.root, c.type);
            onWindow->setProperty("alpha", 0, "0.5");
            LogCapture log;
            plain.draw(*a);
            for (int i = 0; i < 3; ++i) filtered.draw(*b);
            BOOST_TEST(samePixels(*a, *b));
            BOOST_TEST(!log.contains(c.started));
            BOOST_TEST(!log.contains("NULL"));

            PX_View_Pane* pane = filtered.scene({40, 40, 44, 44});
            auto* inPane = filtered.filter<PX_View_GraphicFilter>(pane, c.type);
            inPane->setProperty("alpha", 0, "0.5");
            inPane->setEditMode(true, false);
            pane->keepOffscreenCached = false;
            filtered.draw(*b);
            BOOST_TEST(!log.contains(c.started));
            Desk unfiltered;
            PX_View_Pane* bare = unfiltered.scene({40, 40, 44, 44});
            unfiltered.draw(*a);
            BOOST_TEST(samePixels(*bare->getOffScreenContext(), *pane->getOffScreenContext()));

            inPane->setEditMode(false, false);
            filtered.draw(*b);
            BOOST_TEST(log.contains(c.started));
            BOOST_TEST(log.contains(c.finished));
            BOOST_TEST(!samePixels(*bare->getOffScreenContext(), *pane->getOffScreenContext()));

            // A pane: a square, then a surface with its own image, a square and the disc into it,
            // then the filter. Which image changed, beside the same panes unfiltered? (The pixel
            // (6, 6) is the first square's top-left corner: the emboss and the shadow change it.)
            struct Layers {
                Desk desk;
                PX_View_Pane* host = nullptr;
                PX_View_Surface* surface = nullptr;
            };
            const auto layered = [&](bool filtered, Layers& l) {
                l.host = l.desk.make<PX_View_Pane>("Pane", {40, 40, 44, 44});
                l.host->setProperty("useOffscreen", 0, "YES");
                l.desk.patch(l.host, {46, 46, 32, 32}, 0xD03020FFu);
                l.surface = l.desk.make<PX_View_Surface>("Surface", {40, 40, 8, 8}, l.host);
                l.surface->setProperty("compositing", 0, "offscreen buffer");
                l.desk.patch(l.host, {50, 50, 20, 20}, 0x30A040FFu);
                l.desk.patch(l.host, {54, 54, 24, 24}, 0xF0C00080u, true);
                if (filtered) {
                    auto* late = l.desk.filter<PX_View_GraphicFilter>(l.host, c.type);
                    for (const char* name : {"alpha", "depth"}) late->setProperty(name, 0, "0.5");
                    late->setProperty("highLight", 0, "2");
                }
                auto image = canvas(120, 120);
                l.desk.draw(*image);
            };
            Layers with, without;
            layered(true, with);
            layered(false, without);
            // The surface's image is laid onto the pane's at the end: compare the pane's image
            // where only its own square is.
            PX_Context& hostWith = *with.host->getOffScreenContext();
            PX_Context& hostWithout = *without.host->getOffScreenContext();
            BOOST_TEST((hostWith.getPixel(6, 6) == hostWithout.getPixel(6, 6)) == c.onSurface);
            BOOST_TEST(samePixels(*with.surface->getOffScreenContext(),
                                  *without.surface->getOffScreenContext()) == !c.onSurface);
        }
    }
}

// Emboss by the slope of the alpha: at the top-left pixel of a transparent column beside an
// opaque one, the normal of the eight triangles lights it by l = 0.27835: with highLight 1, t = 70
// and white is laid over (70, 70, 70, 70); with 2, t = 141. A flat image stays as it was.
BOOST_AUTO_TEST_CASE(emboss_values) {
    Desk desk;
    auto* bump = desk.make<PX_View_BumpFilter>("BumpFilter", {0, 0, 10, 10});
    BOOST_TEST((bump->highLight == 1.0f && bump->shade == 1.0f));
    for (const auto& [light, expected] : {std::pair{1.0f, 0x46464646u}, {2.0f, 0x8D8D8D8Du}}) {
        bump->highLight = light;
        PX_Context image;
        image.setSize(2, 2);
        for (int32_t y = 0; y < 2; ++y) image.setPixel(1, y, PX_Pixel{128, 128, 128, 255});
        bump->emboss(&image);
        BOOST_TEST(word(image.getPixel(0, 0)) == expected);
    }
    PX_Context flat;
    flat.setSize(4, 4);
    bump->emboss(&flat);
    BOOST_TEST(word(flat.getPixel(1, 1)) == 0u);
}

// The relief pass along a row (direction a quarter turn: hd = 2) with depth 0.5 and softness 0.5:
// s = 0.5, u rising 127.5, 191.25, 223.125, then falling towards 100 by a quarter of the gap
// (192.34); a transparent byte resets it. vd = 2 cos(pi / 2) is 1.2e-16, above 0, so the column
// pass runs too with s one step below 1 and takes each byte one lower. The mask blur's four passes with k =
// 0.5 over 255, 0, 0, with gain 1 and with gain 0.5 once per pass.
BOOST_AUTO_TEST_CASE(relief_and_mask_blur_values) {
    Desk desk;
    auto* shadow = desk.make<PX_View_Shadow>("Shadow", {0, 0, 10, 10});
    BOOST_TEST((shadow->depth == 0.0f && shadow->softness == 0.0f && !shadow->inside));
    shadow->depth = 0.5f;
    shadow->softness = 0.5f;
    shadow->alpha = 0.0f;
    shadow->highLight = 0.5f; // runs the pass, lays nothing: only whole values count
    const PX_Pixel opaque{10, 20, 30, 255};
    auto image = row({PX_Pixel{}, opaque, opaque, opaque, PX_Pixel{0, 0, 0, 100}});
    LogCapture log;
    shadow->angle = 90.0f;
    shadow->paintShadow(image.get());
    BOOST_TEST(log.contains("h/v 2.00 0.00"));
    BOOST_TEST(log.contains("done painting Highlight 5 1"));
    BOOST_TEST((shadow->buffer == std::vector<uint8_t>{0, 126, 190, 222, 191}),
               boost::test_tools::per_element());
    BOOST_TEST(word(image->getPixel(1, 0)) == word(opaque));

    // Highlight 1: o = ((((255 - 126) x 255) >> 8) x 255) >> 8 = 127, white at o scaled by o
    // (127 each), screened on the pixel.
    shadow->highLight = 1.0f;
    shadow->paintShadow(image.get());
    PX_Pixel lit = opaque;
    lit.blendScreen(PX_Pixel{127, 127, 127, 127});
    BOOST_TEST(word(image->getPixel(1, 0)) == word(lit));

    shadow->buffer = {255, 0, 0};
    shadow->bufferWidth = 3;
    shadow->bufferHeight = 1;
    shadow->maskBlur(0.5f, 1.0f);
    BOOST_TEST((shadow->buffer == std::vector<uint8_t>{20, 9, 3}), boost::test_tools::per_element());
    shadow->buffer = {255, 0, 0};
    shadow->maskBlur(0.5f, 0.5f);
    BOOST_TEST((shadow->buffer == std::vector<uint8_t>{1, 0, 0}), boost::test_tools::per_element());
}

// The drop shadow's offsets trunc(-sin x distance), trunc(-cos x distance); behind an opaque pixel
// a transparent one takes the shadow 104 (255 x 0.8 four times, no blur) and opaque pixels keep
// every byte.
BOOST_AUTO_TEST_CASE(drop_shadow_values) {
    Desk desk;
    auto* shadow = desk.make<PX_View_Shadow>("Shadow", {0, 0, 10, 10});
    struct Case {
        float angle, distance;
        const char* line;
    };
    for (const Case& c : {Case{45, 3, "painting Shadow -2 -2"}, Case{90, 3, "painting Shadow -3 0"},
                          Case{180, 4, "painting Shadow 0 4"}, Case{270, 20, "painting Shadow 20 0"}}) {
        shadow->angle = c.angle;
        shadow->distance = c.distance;
        auto image = row({PX_Pixel{1, 2, 3, 255}});
        LogCapture log;
        shadow->paintShadow(image.get());
        BOOST_TEST(log.contains(c.line), c.line);
        BOOST_TEST(log.contains("done painting Shadow 1 1"));
    }
    shadow->angle = 90.0f;
    shadow->distance = 1.0f;
    shadow->blur = 0.0f;
    auto image = row({PX_Pixel{40, 50, 60, 255}, PX_Pixel{}, PX_Pixel{}, PX_Pixel{20, 20, 20, 128}});
    shadow->paintShadow(image.get());
    BOOST_TEST(word(image->getPixel(0, 0)) == 0x28323CFFu);
    BOOST_TEST(word(image->getPixel(1, 0)) == 0x00000068u);
    BOOST_TEST(word(image->getPixel(2, 0)) == 0u);
    BOOST_TEST(shadow->buffer.size() == 4u);
    // The picture: opaque pixels unchanged, the transparent ones around the content darkened.
    Desk plain, shaded;
    auto a = canvas(100, 60), b = canvas(100, 60);
    PX_View_Pane* bare = plain.scene({10, 10, 44, 44});
    PX_View_Pane* pane = shaded.scene({10, 10, 44, 44});
    shaded.filter<PX_View_Shadow>(pane, "Shadow");
    plain.draw(*a);
    shaded.draw(*b);
    int32_t opaqueChanged = 0, darkened = 0;
    PX_Context& before = *bare->getOffScreenContext();
    PX_Context& after = *pane->getOffScreenContext();
    for (int32_t y = 0; y < 44; ++y) {
        for (int32_t x = 0; x < 44; ++x) {
            const PX_Pixel p = before.getPixel(x, y), q = after.getPixel(x, y);
            opaqueChanged += p.a == 255 && !(p == q);
            darkened += p.a < 255 && q.a > p.a;
        }
    }
    BOOST_TEST(opaqueChanged == 0);
    BOOST_TEST(darkened > 0);
}

// Skin values beyond their ranges (gauss 16384, Octaves 2^31 - 1, a negative zoom, distance 1e5)
// are held to the range where a filter uses them, so a repaint ends quickly and draws what the
// range's end draws; the member keeps the skin's value and writes it back unchanged.
BOOST_AUTO_TEST_CASE(out_of_range_skin_values_are_held_where_used) {
    struct Case {
        const char* type;
        const char* property;
        const char* value;
        const char* held;
    };
    const Case cases[] = {
        {"StandardFilter", "gauss", "16384.00", "10"},
        {"StandardFilter", "brightness", "-7.00", "-1"},
        {"BumpFilter", "shade", "1000.00", "10"},
        {"BumpFilter", "highLight", "-3.00", "0"},
        {"Shadow", "distance", "100000.00", "20"},
        {"Shadow", "blur", "-3.00", "0"},
        {"Shadow", "highLight", "99.00", "4"},
        {"PNoise", "Octaves", "2147483647", "9"},
        {"PNoise", "zoomX", "-50.00", "0"},
        {"PNoise", "Alpha", "-1.00", "0"},
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.type << " " << c.property) {
            Desk wild, tame;
            auto a = canvas(60, 60), b = canvas(60, 60);
            PX_View_Pane* wildPane = wild.scene({8, 8, 44, 44});
            PX_View_Pane* tamePane = tame.scene({8, 8, 44, 44});
            auto* odd = wild.filter<PX_View_GraphicFilter>(wildPane, c.type);
            auto* held = tame.filter<PX_View_GraphicFilter>(tamePane, c.type);
            for (auto [filter, desk] : {std::pair{odd, &wild}, std::pair{held, &tame}}) {
                if (filter->getColourName(0)) filter->setColour(desk->colour("tint", 0x4080FFA0u), 0);
                if (std::string(c.type) == "Shadow") filter->setProperty("shade", 0, "1");
            }
            odd->setProperty(c.property, 0, c.value);
            held->setProperty(c.property, 0, c.held);
            wild.draw(*a);
            tame.draw(*b);
            BOOST_TEST(samePixels(*wildPane->getOffScreenContext(), *tamePane->getOffScreenContext()));
            const std::string text = ContainerKit::written(odd);
            BOOST_TEST(text.find(std::string("name='") + c.property + "' id='0' value='" + c.value + "'") !=
                           std::string::npos,
                       text);
        }
    }
}

// The four types made by name, with their names, sizes, kind bit and slots; every value, those
// equal to a descriptor's default that a new control does not start with included, is kept
// through a skin written and read back.
BOOST_AUTO_TEST_CASE(made_by_name_and_kept_through_a_skin) {
    Desk desk;
    struct Case {
        const char* type;
        const char* name;
        const char* slot;
        std::vector<std::pair<const char*, const char*>> values;
    };
    const Case cases[] = {
        {"StandardFilter",
         "Standard Filter ",
         "Overlay",
         {{"Colour BlendMode", "selected"}, {"gauss", "3.50"}, {"hue", "-0.25"}, {"alpha", "0.40"}}},
        {"BumpFilter", "Bump ", nullptr, {{"highLight", "0.50"}, {"shade", "2.00"}}},
        {"Shadow",
         "Shadow ",
         "Highlight",
         {{"inside", "YES"},
          {"depth", "0.50"},
          {"softness", "0.25"},
          {"ParentBounds", "NO"},
          {"angle", "90.00"}}},
        {"PNoise", "PNoise ", "NoiseGradient", {{"Octaves", "3"}, {"zoomY", "7.50"}, {"ParentBounds", "NO"}}},
    };
    PX_View_Pane* pane = desk.make<PX_View_Pane>("Pane", {10, 10, 100, 100});
    pane->setName("lit");
    std::vector<std::string> texts, names;
    for (const Case& c : cases) {
        PX_ViewControl* made = desk.viewMan->createControl(c.type, nullptr);
        BOOST_TEST_REQUIRE(made);
        BOOST_TEST(std::string(made->getName()).rfind(c.name, 0) == 0u, made->getName());
        BOOST_TEST((made->getBounds().w == 128.0f && made->getBounds().h == 32.0f));
        BOOST_TEST((made->typeMask & PX_ControlType::kGraphicFilter) != 0u);
        BOOST_TEST(made->getNumPorts() == 0);
        const char* slot = made->getColourName(0);
        BOOST_TEST(std::string(slot ? slot : "") == (c.slot ? c.slot : ""));
        BOOST_TEST(made->getColourName(1) == nullptr);
        pane->addControl(made, -1, false);
        names.emplace_back(made->getName());
        for (const auto& [property, value] : c.values) made->setProperty(property, 0, value);
        texts.push_back(ContainerKit::written(made));
        for (const auto& [property, value] : c.values)
            BOOST_TEST(texts.back().find(std::string("name='") + property + "' id='0' value='" + value +
                                         "'") != std::string::npos,
                       texts.back());
    }
    PX_VirtualTextFile file;
    pane->writeControlTree(&file);
    pane->writePropertiesTree(&file);
    Desk fresh;
    BOOST_TEST_REQUIRE(
        fresh.viewMan->parseSkin(file.text.data(), static_cast<int32_t>(file.text.size()), true));
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto* copy = dynamic_cast<PX_ViewControl*>(fresh.root->findByName32(names[i].c_str()));
        BOOST_TEST_REQUIRE(copy, names[i]);
        BOOST_TEST(ContainerKit::written(copy) == texts[i]);
    }
}

BOOST_AUTO_TEST_SUITE_END()
