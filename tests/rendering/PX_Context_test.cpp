/*
 * Checks the base PX_Context through its public calls: the defaults of a fresh context, how
 * setSize reuses, replaces or refuses a buffer, paint and tint colours, clip intersection and the
 * clip stack, the limits on lights and primitives, text handed to a subclass, and the PNG writer.
 * Every case makes its own context. The PNG case reads back the picture that
 * RenderingTest::writePicture has just written under PX_RENDERING_PICTURES. The stub types below
 * never light, intersect or draw anything; they only count calls, so registration and the text
 * path can be observed.
 */
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_ContextShading.h"
#include "tests/rendering/RenderingTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <png.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using RenderingTest::pixel;
using RenderingTest::word;

namespace {

// Used only where a channel comes from a division, such as 0x80 / 255 or the tinted red; every
// other check compares exactly.
const auto tol = boost::test_tools::tolerance(1e-5f);

// Compares all four fields exactly, which works because every clip checked here has whole-number
// sides.
bool same(const PX_Rect& a, const PX_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// A light that never lights a point; prepareLight counts its calls, so the test can see which
// registrations prepared it.
struct CountingLight : PX_ContextLight {
    bool lightSoft(PX_Context*, PX_ContextPrimitive*, const PX_Point3&, PX_Point3&, float&) override {
        return false;
    }
    bool lightHard(PX_Context*, PX_ContextPrimitive*, const PX_Point3&, PX_Point3&, float&) override {
        return false;
    }
    float getSoftnessFactor() override { return 1.0f; }
    float getSpecularity() override { return 1.0f; }
    // Returns a reference to the colour member, so the colour lives exactly as long as the light
    // object.
    const PX_Colour& getLightColour() override { return colour; }
    void prepareLight() override { ++prepared; }
    PX_Colour colour;
    int prepared = 0;
};

// Never intersects anything; prepare counts its calls, so registration can be checked without real
// geometry.
struct CountingPrimitive : PX_ContextPrimitive {
    void prepare() override { ++prepared; }
    bool intersect(const PX_Point3&, const PX_Point3&, PX_Point3&, PX_Point3&, float&) override {
        return false;
    }
    int prepared = 0;
};

// Records what the base hands on to the text drawing of a subclass.
struct TextContext : PX_Context {
    void drawText(const char*, const PX_Rect&, int32_t, bool) override { ++drawn; }
    int drawn = 0;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_Context_suite)

BOOST_AUTO_TEST_CASE(a_new_context_has_its_defaults_and_no_buffer) {
    auto context = std::make_unique<PX_Context>();
    BOOST_TEST(std::string(context->getName()) == "Context");
    BOOST_TEST(context->getFontSize() == 9.0f);
    BOOST_TEST(context->getCompositeMode() == 1);
    BOOST_TEST(context->getScale() == 1.0f);
    BOOST_TEST(context->getPaintColour() == nullptr);
    BOOST_TEST(context->getPixels() == nullptr);
    BOOST_TEST((context->getWidth() == 0 && context->getHeight() == 0 && context->getBufferWidth() == 0));
    BOOST_TEST(same(context->getClip(), {0, 0, 0, 0}));
    BOOST_TEST(context->getResampleFilter() == 0);
    BOOST_TEST(!context->getTextAntialiasing());
    // With no buffer, clear, setPixel and both reads do nothing and answer a zero pixel rather
    // than fail.
    context->clear();
    context->setPixel(0, 0, pixel(1, 2, 3, 4));
    BOOST_TEST(word(context->getPixel(0, 0)) == 0u);
    BOOST_TEST(word(context->getPixelClamped(5, 5)) == 0u);

    context->setCompositeMode(0); // 0 is not a mode to keep
    BOOST_TEST(context->getCompositeMode() == 1);
    context->setCompositeMode(4);
    BOOST_TEST(context->getCompositeMode() == 4);
    context->setFontSize(10);
    context->setScale(1.5f, 0, 0);
    BOOST_TEST(context->getScaledFontSize() == 15.0f);
    // 9 x 1.5 = 13.5 comes back as 13, so the scaled size drops its fraction, while 10 x 1.5 = 15
    // is exact.
    context->setFontSize(9);
    BOOST_TEST(context->getScaledFontSize() == 13.0f);
}

// A smaller size keeps the allocation and its pixels; rows are then read at the new width.
BOOST_AUTO_TEST_CASE(setSize_keeps_a_larger_buffer) {
    auto context = std::make_unique<PX_Context>();
    context->setSize(100, 50);
    BOOST_TEST(same(context->getClip(), {0, 0, 100, 50}));
    PX_Pixel* buffer = context->getPixels();
    BOOST_TEST_REQUIRE(buffer != nullptr);
    BOOST_TEST(reinterpret_cast<uintptr_t>(buffer) % 16 == 0u);
    // Index 4999 is the last of 100 x 50 pixels, and a fresh buffer is zero up to it.
    BOOST_TEST(word(buffer[4999]) == 0u);
    // The red channel holds i modulo 256 so that each index can be read back.
    for (int i = 0; i < 100 * 50; ++i) buffer[i] = pixel(static_cast<uint8_t>(i), 0, 0, 255);
    context->setSize(10, 10);
    BOOST_TEST(context->getPixels() == buffer);
    BOOST_TEST((context->getWidth() == 10 && context->getBufferWidth() == 10 && context->getHeight() == 10));
    BOOST_TEST(same(context->getClip(), {0, 0, 10, 10}));
    // At width 10, pixel (3, 2) reads index 2 x 10 + 3 = 23, and its red was written as 23.
    BOOST_TEST(context->getPixel(3, 2).r == 23);
    BOOST_TEST(word(context->getPixel(10, 0)) == 0u); // outside the width
    // (-1, 0) lies outside and is ignored; (9, 9) writes index 9 x 10 + 9 = 99 of the kept buffer.
    context->setPixel(-1, 0, pixel(9, 9, 9, 9));
    context->setPixel(9, 9, pixel(9, 9, 9, 9));
    BOOST_TEST(word(buffer[99]) == word(pixel(9, 9, 9, 9)));
    // The clamped read pulls x = -4 up to 0 and y = 40 down to the last row, 9.
    BOOST_TEST(word(context->getPixelClamped(-4, 40)) == word(context->getPixel(0, 9)));
    context->setSize(50, 100); // as many pixels: still the same buffer
    BOOST_TEST(context->getPixels() == buffer);
    // 101 x 50 = 5050 pixels is more than the 5000 held, so the old contents are gone.
    context->setSize(101, 50); // larger: a new, zeroed buffer
    BOOST_TEST(word(context->getPixel(3, 2)) == 0u);
    context->clear();
}

// Sides come from skin rectangles: negative ones count as 0, and one above 16384 is refused with a
// log line while the context keeps what it had.
BOOST_AUTO_TEST_CASE(setSize_refuses_what_no_buffer_should_hold) {
    auto context = std::make_unique<PX_Context>();
    // Width -5 counts as 0, so there is no area and no buffer, yet the height still becomes 20.
    context->setSize(-5, 20);
    BOOST_TEST((context->getWidth() == 0 && context->getHeight() == 20));
    BOOST_TEST(context->getPixels() == nullptr);
    context->setSize(8, 4);
    PX_Pixel* buffer = context->getPixels();
    PX_Test::LogCapture log;
    // Each size has a side above 16384; in the last two the pixel count also passes the 32-bit
    // range.
    const int32_t huge[][2] = {{16385, 1}, {1, 16385}, {2147483647, 2147483647}, {65536, 65536}};
    for (const auto& size : huge) {
        context->setSize(size[0], size[1]);
        BOOST_TEST((context->getWidth() == 8 && context->getHeight() == 4));
        BOOST_TEST(context->getPixels() == buffer);
        BOOST_TEST(same(context->getClip(), {0, 0, 8, 4}));
    }
    BOOST_TEST(log.contains("refused"));
}

BOOST_AUTO_TEST_CASE(paint_and_tint_colours) {
    auto context = std::make_unique<PX_Context>();
    // Red comes from the top byte and alpha from the bottom one: 0x80 / 255 = 0.50196.
    context->setPaintColour(0xFF000080u);
    const PX_Colour* paint = context->getPaintColour();
    BOOST_TEST_REQUIRE(paint != nullptr);
    BOOST_TEST(paint->red == 1.0f);
    BOOST_TEST((paint->green == 0.0f && paint->blue == 0.0f));
    BOOST_TEST(paint->alpha == 0.50196f, tol);

    const float rgba[] = {0.1f, 0.2f, 0.3f, 0.4f};
    context->setPaintColour(rgba);
    BOOST_TEST(context->getPaintColour() == paint); // the context's own plain colour
    BOOST_TEST(paint->blue == 0.3f);

    PX_Colour gradient; // black at 0 to white at 1
    auto* white = new PX_Colour();
    white->setChannels(1, 1, 1, 1);
    white->setLocation(1);
    gradient.addChild(white);
    // With a position, the gradient is sampled into the plain colour: black at 0 to white at 1
    // gives red 0.75 at 0.75.
    context->setPaintColour(&gradient, 0.75f);
    BOOST_TEST(context->getPaintColour() == paint);
    BOOST_TEST(paint->red == 0.75f);
    context->setPaintColour(&gradient); // the fills see the gradient, the plain colour its start
    BOOST_TEST(context->getPaintColour() == &gradient);
    BOOST_TEST(paint->red == 0.0f);
    // A null colour, with or without a position, leaves the gradient as the current paint.
    context->setPaintColour(static_cast<PX_Colour*>(nullptr));
    context->setPaintColour(nullptr, 0.5f);
    BOOST_TEST(context->getPaintColour() == &gradient);
    // The four-channel setter answers the context's own plain colour.
    BOOST_TEST(context->setPaintColour(1.0f, 1.0f, 0.0f, 1.0f) == paint);

    PX_Colour grey;
    grey.setChannels(0.5f, 0.5f, 0.5f, 0.6f);
    BOOST_TEST(context->tintColour(grey)->red == 0.5f); // no tint: a copy
    PX_Colour red;
    red.setChannels(1, 0, 0, 1);
    context->setTintColour(&red);
    const PX_Colour* tinted = context->tintColour(grey);
    // The red tint keeps the grey's alpha of 0.6 and takes green to 0.
    BOOST_TEST(tinted->red == 0.8660254f, tol);
    BOOST_TEST(tinted->green == 0.0f);
    BOOST_TEST(tinted->alpha == 0.6f);
}

BOOST_AUTO_TEST_CASE(clipRect_intersects_inclusively) {
    const struct {
        PX_Rect r, expected;
    } cases[] = {
        {{50, 50, 100, 100}, {50, 50, 50, 50}}, // overlapping
        {{10, 20, 30, 40}, {10, 20, 30, 40}},   // inside
        {{100, 10, 20, 20}, {100, 10, 0, 20}},  // touching the right edge: width 0 there
        {{-20, 100, 10, 5}, {0, 0, 0, 0}},      // apart in x, touching in y
        {{200, 200, 10, 10}, {0, 0, 0, 0}},     // apart: the clip keeps its corner
        {{-5, -5, 200, 200}, {0, 0, 100, 100}}, // around it
    };
    for (const auto& c : cases) {
        auto context = std::make_unique<PX_Context>();
        context->setSize(100, 100);
        // Each case starts from a fresh 100 x 100 clip, so results never build on one another.
        context->clipRect(c.r);
        BOOST_TEST_CONTEXT("clip to " << c.r.x << " " << c.r.y << " " << c.r.w << " " << c.r.h) {
            BOOST_TEST(same(context->getClip(), c.expected));
        }
    }
}

BOOST_AUTO_TEST_CASE(clip_stack_restores_and_refuses_an_eighth_push) {
    auto context = std::make_unique<PX_Context>();
    BOOST_TEST(context->popClip() == 0); // nothing pushed: record 0, zeros in the base
    context->setSize(100, 100);
    BOOST_TEST(context->popClip() == 0);
    // Popping an empty stack on a sized context leaves the clip at zeros, not at the full buffer.
    BOOST_TEST(same(context->getClip(), {0, 0, 0, 0}));

    context->setSize(100, 100);
    PX_Test::LogCapture log;
    std::vector<PX_Rect> saved;
    for (int depth = 1; depth <= 9; ++depth) { // two pushes beyond the stack
        saved.push_back(context->getClip());
        context->pushClip();
        // Each level moves the corner one pixel further in while the right edge stays at 81, so
        // level d clips to (d, d, 81 - d, 81 - d).
        context->clipRect({static_cast<float>(depth), static_cast<float>(depth), 80, 80});
    }
    int refusals = 0;
    // Counts the log pieces that mention pushClip, so a refusal logged twice would show.
    for (const std::string& piece : log.pieces()) refusals += piece.find("pushClip") != std::string::npos;
    BOOST_TEST(refusals == 1); // logged once
    // The refused levels restore nothing; the seven stored ones come back in order.
    BOOST_TEST(context->popClip() == 7);
    BOOST_TEST(context->popClip() == 7);
    // The first two pops use up the refused pushes, so the clip is still the ninth level's.
    BOOST_TEST(same(context->getClip(), {9, 9, 72, 72}));
    // popClip answers the depth left after it, and popping level d restores the clip saved just
    // before the d-th push.
    for (int depth = 7; depth >= 1; --depth) {
        BOOST_TEST(context->popClip() == depth - 1);
        BOOST_TEST(same(context->getClip(), saved[static_cast<size_t>(depth - 1)]));
    }
    // After every pop, the clip is the one from before the first push.
    BOOST_TEST(same(context->getClip(), {0, 0, 100, 100}));
}

// 32 lights and 256 primitives at most; each is prepared once when it registers, a refused one
// never; look-ups outside the lists answer null.
BOOST_AUTO_TEST_CASE(lights_and_primitives_register_up_to_their_limits) {
    auto context = std::make_unique<PX_Context>();
    std::vector<CountingLight> lights(33);
    for (CountingLight& light : lights) context->addLight(&light);
    context->addLight(nullptr);
    BOOST_TEST(context->getNumLights() == 32);
    // The 32nd light was prepared as it registered; the 33rd was refused and never prepared.
    BOOST_TEST(lights[31].prepared == 1);
    BOOST_TEST(lights[32].prepared == 0);
    BOOST_TEST(context->getLight(0) == &lights[0]);
    BOOST_TEST(context->getLight(31) == &lights[31]);
    BOOST_TEST(context->getLight(32) == nullptr);
    BOOST_TEST(context->getLight(-1) == nullptr);
    // After clearing, index 0 is out of range again and answers null.
    context->clearLights();
    BOOST_TEST(context->getNumLights() == 0);
    BOOST_TEST(context->getLight(0) == nullptr);

    std::vector<CountingPrimitive> primitives(257);
    for (CountingPrimitive& p : primitives) context->addPrimitive(&p);
    BOOST_TEST(context->getNumPrimitives() == 256);
    // The 257th primitive is refused and never prepared.
    BOOST_TEST(primitives[256].prepared == 0);
    BOOST_TEST(context->getPrimitive(255) == &primitives[255]);
    BOOST_TEST(context->getPrimitive(256) == nullptr);
    context->clearPrimitives();
    BOOST_TEST(context->getPrimitive(0) == nullptr);
}

BOOST_AUTO_TEST_CASE(drawTextDirect_draws_only_without_a_buffer) {
    auto context = std::make_unique<TextContext>();
    context->drawTextDirect("a", {0, 0, 10, 10}, 0, false);
    BOOST_TEST(context->drawn == 1);
    // Once the context has a buffer, drawTextDirect no longer hands the text to the subclass, so
    // the count stays at 1.
    context->setSize(4, 4);
    context->drawTextDirect("a", {0, 0, 10, 10}, 0, false);
    BOOST_TEST(context->drawn == 1);
}

// The PNG holds plain colour: a premultiplied half-transparent red comes back as full red of
// alpha 127.
BOOST_AUTO_TEST_CASE(a_context_writes_itself_as_png) {
    auto context = std::make_unique<PX_Context>();
    PX_Test::LogCapture log;
    // A context without pixels writes nothing and reports failure.
    BOOST_TEST(!PX_ContextPng::write(*context, "/tmp/never-written.png")); // no pixels
    context->setSize(3, 2);
    context->setPixel(0, 0, pixel(255, 0, 0, 255));
    context->setPixel(1, 0, pixel(127, 0, 0, 127));
    context->setPixel(2, 1, pixel(10, 20, 30, 255));
    RenderingTest::writePicture(*context, "context_pixels");

    // This is the file that writePicture wrote just above.
    const std::string path = std::string(PX_RENDERING_PICTURES) + "/context_pixels.png";
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    BOOST_TEST_REQUIRE(png_image_begin_read_from_file(&image, path.c_str()) != 0);
    image.format = PNG_FORMAT_RGBA;
    // In RGBA format the size is 3 x 2 x 4 = 24 bytes.
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    BOOST_TEST_REQUIRE(png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) != 0);
    BOOST_TEST((image.width == 3u && image.height == 2u));
    // Row 0 holds opaque red, then the half-transparent red undone to full red of alpha 127, then
    // an unset pixel; row 1 has two unset pixels and then (10, 20, 30, 255).
    const std::vector<uint8_t> expected = {255, 0, 0, 255, 255, 0, 0, 127, 0,  0,  0,  0,
                                           0,   0, 0, 0,   0,   0, 0, 0,   10, 20, 30, 255};
    BOOST_TEST(bytes == expected, boost::test_tools::per_element());

    // Writing into a folder that does not exist fails and leaves a log line.
    BOOST_TEST(!PX_ContextPng::write(*context, "/nonexistent-folder/x.png"));
    BOOST_TEST(log.contains("PX_ContextPng::write"));
}

BOOST_AUTO_TEST_SUITE_END()
