// The AGG drawing context offscreen: pixel map and bounds, the plain blender, lines, rectangles,
// ring sectors, images and the plain copies, pixel for pixel.
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "tests/rendering/RenderingTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <memory>
#include <string>

using RenderingTest::pixel;
using RenderingTest::word;

namespace {

// An image of w x h pixels made by the function, as a graphic.
template <class F>
std::unique_ptr<PX_AGG_Graphic> makeGraphic(int32_t w, int32_t h, F f) {
    auto graphic = std::make_unique<PX_AGG_Graphic>(nullptr, "test.png", 0);
    auto map = std::make_unique<PX_AGG_PixelMap>(w, h);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const PX_Pixel p = f(x, y);
            uint8_t* q = map->buf() + (y * w + x) * 4;
            q[0] = p.r;
            q[1] = p.g;
            q[2] = p.b;
            q[3] = p.a;
        }
    }
    graphic->setPixelMap(std::move(map));
    return graphic;
}

PX_Pixel imagePixel(int32_t x, int32_t y) {
    return pixel(static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 30),
                 static_cast<uint8_t>(200 - x * y), 255);
}

// Every pixel of the context equals expected(x, y).
template <class F>
void expectPixels(PX_Context& c, F expected) {
    for (int32_t y = 0; y < c.getHeight(); ++y) {
        for (int32_t x = 0; x < c.getWidth(); ++x) {
            BOOST_TEST_REQUIRE(word(c.getPixel(x, y)) == word(expected(x, y)), "pixel " << x << "," << y);
        }
    }
}

// Every pixel inside [x0, x1) x [y0, y1) equals inside, every other outside.
void expectBox(PX_Context& c, int32_t x0, int32_t y0, int32_t x1, int32_t y1, PX_Pixel inside,
               PX_Pixel outside) {
    expectPixels(
        c, [&](int32_t x, int32_t y) { return x >= x0 && x < x1 && y >= y0 && y < y1 ? inside : outside; });
}

// The pixels neither transparent nor opaque: the anti-aliased edges.
int32_t partialPixels(PX_Context& c) {
    int32_t partial = 0;
    for (int32_t y = 0; y < c.getHeight(); ++y) {
        for (int32_t x = 0; x < c.getWidth(); ++x) {
            const uint8_t a = c.getPixel(x, y).a;
            partial += a > 0 && a < 255;
        }
    }
    return partial;
}

// FNV-1a over the pixel bytes.
uint64_t hashOf(PX_Context& c) {
    uint64_t h = 1469598103934665603ull;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(c.getPixels());
    for (size_t i = 0; i < static_cast<size_t>(c.getWidth()) * c.getHeight() * 4; ++i) {
        h = (h ^ bytes[i]) * 1099511628211ull;
    }
    return h;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_AGG_Context_suite)

// A context placed at a bounds position clips where it draws: its whole clip reaches every pixel,
// and a narrowed clip keeps the drawing inside it.
BOOST_AUTO_TEST_CASE(a_context_at_a_bounds_position_clips_in_drawing_units) {
    PX_AGG_Context context(40, 30);
    context.setBounds({100, 50, 40, 30});
    context.setPaintColour(0xFF0000FFu);
    context.fillRect({100, 50, 40, 30});
    BOOST_TEST(word(context.getPixel(0, 0)) != 0u);
    BOOST_TEST(word(context.getPixel(39, 29)) != 0u);
    context.clear();
    context.clipRect({110, 60, 10, 10});
    context.fillRect({100, 50, 40, 30});
    BOOST_TEST(word(context.getPixel(9, 9)) == 0u);
    BOOST_TEST(word(context.getPixel(10, 10)) != 0u);
    BOOST_TEST(word(context.getPixel(21, 21)) == 0u);
}

BOOST_AUTO_TEST_CASE(bounds_pixel_map_and_scale) {
    PX_AGG_Context context(40, 30);
    BOOST_TEST_REQUIRE(context.getPixelMap() != nullptr);
    BOOST_TEST((context.getWidth() == 40 && context.getHeight() == 30 && context.getBufferWidth() == 40));
    BOOST_TEST(reinterpret_cast<uint8_t*>(context.getPixels()) == context.getPixelMap()->buf());
    BOOST_TEST(context.getPixelMap()->stride() == 160);
    const PX_Rect clip = context.getClip();
    BOOST_TEST((clip.x == 0 && clip.y == 0 && clip.w == 40 && clip.h == 30));
    BOOST_TEST(context.getPaintColour()->getAlpha() == 1.0f); // opaque black

    // The same integer size keeps the map but clears it; another size makes a new one.
    PX_AGG_PixelMap* map = context.getPixelMap();
    context.setPixel(3, 3, pixel(1, 2, 3, 4));
    context.setBounds({0, 0, 40.7f, 30.2f});
    BOOST_TEST(context.getPixelMap() == map);
    BOOST_TEST(word(context.getPixel(3, 3)) == 0u);
    context.setBounds({0, 0, 0, 5});
    BOOST_TEST((context.getPixelMap()->width() == 1 && context.getPixelMap()->height() == 5));

    PX_Test::LogCapture log;
    context.setBounds({0, 0, 20000, 5});
    context.setBounds({0, 0, std::nanf(""), 5});
    BOOST_TEST((context.getWidth() == 1 && context.getHeight() == 5));
    BOOST_TEST(log.contains("refused"));

    context.setScale(2, 0, 50); // the scale only
    BOOST_TEST((context.getScale() == 2.0f && context.getWidth() == 1 && context.getHeight() == 5));
    context.setScale(2, 100.2f, 50);
    BOOST_TEST((context.getWidth() == 101 && context.getHeight() == 50));
    context.setSize(12, 7);
    BOOST_TEST((context.getWidth() == 12 && context.getHeight() == 7));

    PX_AGG_Context window; // no pixels until its first setBounds
    BOOST_TEST(window.getPixels() == nullptr);
    window.beginPaint();
    window.fillRect({0, 0, 10, 10});
    window.flush({0, 0, 10, 10}, false);
    BOOST_TEST(!window.holdsWindowImage());
}

BOOST_AUTO_TEST_CASE(fillRect_covers_its_corners_and_frameRect_reaches_one_beyond) {
    PX_AGG_Context context(16, 16);
    context.setPaintColour(0xFF8000FFu);
    context.fillRect({0, 0, 10, 10});
    expectBox(context, 0, 0, 10, 10, pixel(255, 128, 0, 255), {});
    RenderingTest::writePicture(context, "agg_fillRect");

    PX_AGG_Context framed(16, 16);
    framed.setPaintColour(0x00FF00FFu);
    framed.frameRect({0, 0, 10, 10});
    const PX_Pixel green = pixel(0, 255, 0, 255);
    expectPixels(framed, [&](int32_t x, int32_t y) {
        const bool edge = ((y == 0 || y == 10) && x <= 10) || ((x == 0 || x == 10) && y <= 10);
        return edge ? green : PX_Pixel{};
    });
    RenderingTest::writePicture(framed, "agg_frameRect");

    // An empty rectangle draws nothing; a rectangle no int holds is dropped; the clip box runs
    // from trunc(x), trunc(y) up to ceil(x + w), ceil(y + h), those edges outside: the pixels the
    // software renderer's own operations take and a flush of the clip copies, never one beyond.
    PX_AGG_Context cut(16, 16);
    cut.setPaintColour(0xFFFFFFFFu);
    cut.fillRect({4, 4, 0, 6});
    cut.fillRect({1.0e30f, 0, 4, 4});
    cut.clipRect({2, 2, 4, 3});
    cut.fillRect({0, 0, 16, 16});
    expectBox(cut, 2, 2, 6, 5, pixel(255, 255, 255, 255), {});
    cut.clipRect({2.5f, 2.5f, 1.2f, 1.2f});
    cut.clear();
    cut.fillRect({0, 0, 16, 16});
    expectBox(cut, 2, 2, 4, 4, pixel(255, 255, 255, 255), {});
    // A stroke and a polygon fill (the software renderer's) meet the same edges.
    PX_AGG_Context both(16, 16);
    both.setPaintColour(0xFFFFFFFFu);
    both.clipRect({2, 2, 4, 3});
    both.drawLine({0, 3.5f}, {16, 3.5f}, 1.0f);
    expectBox(both, 2, 3, 6, 4, pixel(255, 255, 255, 255), {});
    both.clear();
    const PX_Point square[] = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
    both.PX_Context::fillPolygon(square, 4);
    expectBox(both, 2, 2, 6, 5, pixel(255, 255, 255, 255), {});
    // An empty clip admits no pixel.
    both.clear();
    both.clipRect({8, 8, 0.0f, 4});
    both.fillRect({0, 0, 16, 16});
    expectBox(both, 0, 0, 0, 0, {}, {});
}

// c' = c + (((s - c) x a) >> 8), alpha a + d - ((a x d + 255) >> 8); an opaque colour overwrites.
BOOST_AUTO_TEST_CASE(the_blender_follows_the_plain_formulas) {
    PX_AGG_Context context(4, 1);
    context.setPixel(0, 0, pixel(200, 100, 0, 128));
    context.setPixel(1, 0, pixel(200, 100, 0, 128));
    context.setPaintColour(0.0f, 1.0f, 50.0f / 255.0f, 100.0f / 255.0f);
    context.fillRect({0, 0, 1, 1});
    BOOST_TEST(word(context.getPixel(0, 0)) == word(pixel(121, 160, 19, 178)));
    context.setPaintColour(0x102030FFu);
    context.fillRect({1, 0, 1, 1});
    BOOST_TEST(word(context.getPixel(1, 0)) == word(pixel(0x10, 0x20, 0x30, 255)));
    // Channels beyond 0..1 (callers pass 255 for white) pack as bytes held to 0..255.
    context.setPaintColour(255.0f, -3.0f, 0.5f, 1.0f);
    context.fillRect({2, 0, 1, 1});
    BOOST_TEST(word(context.getPixel(2, 0)) == word(pixel(255, 0, 128, 255)));
}

BOOST_AUTO_TEST_CASE(drawLine_is_anti_aliased_with_butt_ends) {
    PX_AGG_Context context(32, 20);
    context.setPaintColour(0xFFFFFFFFu);
    context.drawLine({5, 10}, {25, 10}, 2);
    for (int32_t x = 0; x < 32; ++x) {
        const bool on = x >= 5 && x < 25;
        BOOST_TEST_REQUIRE(word(context.getPixel(x, 9)) == (on ? 0xFFFFFFFFu : 0u));
        BOOST_TEST_REQUIRE(word(context.getPixel(x, 10)) == (on ? 0xFFFFFFFFu : 0u));
        BOOST_TEST_REQUIRE(word(context.getPixel(x, 8)) == 0u);
    }
    PX_AGG_Context slanted(32, 32);
    slanted.setPaintColour(0xFF0000FFu);
    slanted.drawLine({2, 2}, {30, 20}, 3);
    BOOST_TEST(partialPixels(slanted) > 20);
    BOOST_TEST(hashOf(slanted) == 7977685326855557619ull); // looked at in the picture
    RenderingTest::writePicture(slanted, "agg_drawLine");
}

BOOST_AUTO_TEST_CASE(drawArc_sectors_and_discs) {
    BOOST_TEST(PX_AGG_Context::arcSteps(0, 90) == 45);
    BOOST_TEST(PX_AGG_Context::arcSteps(0, 359) == 179);
    BOOST_TEST(PX_AGG_Context::arcSteps(90, 0) == 45);
    BOOST_TEST(PX_AGG_Context::arcSteps(0, 1.0e9f) == 180); // at most one turn
    BOOST_TEST(PX_AGG_Context::arcSteps(0, 1) == 0);

    // 0 to 90 degrees: the quarter to the upper right of the centre, its outer edge reaching
    // 90 degrees exactly (the row just above the centre fills out to the radius).
    PX_AGG_Context quarter(50, 50);
    quarter.setPaintColour(0xFFFFFFFFu);
    quarter.drawArc({25, 25}, 0, 20, 0, 90);
    BOOST_TEST(word(quarter.getPixel(35, 15)) == 0xFFFFFFFFu);
    BOOST_TEST(word(quarter.getPixel(43, 24)) == 0xFFFFFFFFu);
    BOOST_TEST(quarter.getPixel(44, 24).a >= 250u);
    BOOST_TEST(word(quarter.getPixel(44, 25)) == 0u);
    BOOST_TEST(word(quarter.getPixel(15, 15)) == 0u);
    BOOST_TEST(word(quarter.getPixel(35, 26)) == 0u);
    BOOST_TEST(word(quarter.getPixel(46, 24)) == 0u);
    BOOST_TEST(hashOf(quarter) == 14026573274287824374ull); // looked at in the picture
    RenderingTest::writePicture(quarter, "agg_drawArc_quarter");

    // A full turn with inner 0 is an aliased disc; 0 to 359 an anti-aliased sector.
    PX_AGG_Context disc(50, 50), sector(50, 50);
    disc.setPaintColour(0xFFFFFFFFu);
    sector.setPaintColour(0xFFFFFFFFu);
    disc.drawArc({25, 25}, 0, 20, -180, 180);
    sector.drawArc({25, 25}, 0, 20, 0, 359);
    BOOST_TEST(partialPixels(disc) == 0);
    BOOST_TEST(partialPixels(sector) > 0);
    BOOST_TEST(word(disc.getPixel(25, 45)) == 0xFFFFFFFFu);
    BOOST_TEST(word(disc.getPixel(25, 46)) == 0u);
    RenderingTest::writePicture(disc, "agg_drawArc_disc");

    // AGG's aliased disc works in int with three factors of the radius: 895 pixels is the largest
    // it draws without overflow (the sanitizers watch), a larger disc is the sector's polygon.
    // The disc's right edge crosses a 40 x 40 window near its middle row; the scale of 64 is the
    // fuzz finding's (15.625 x 64 = 1000 pixels).
    struct BigDisc {
        float scale, radius;
        bool aliased;
    };
    for (const BigDisc& d : {BigDisc{1, 895.0f, true}, BigDisc{1, 895.9f, true}, BigDisc{1, 896.0f, false},
                             BigDisc{1, 1000.0f, false}, BigDisc{64, 13.98f, true}, BigDisc{64, 14.0f, false},
                             BigDisc{64, 15.625f, false}}) {
        BOOST_TEST_CONTEXT("radius " << d.radius << " at scale " << d.scale) {
            PX_AGG_Context big(40, 40);
            big.setScale(d.scale, 0, 0);
            big.setPaintColour(0xFFFFFFFFu);
            const float right = 20.5f / d.scale; // the edge, in the context's units
            big.drawArc({right - d.radius, 20.0f / d.scale}, 0, d.radius, 0, 360);
            BOOST_TEST((partialPixels(big) == 0) == d.aliased);
            BOOST_TEST(word(big.getPixel(0, 20)) == 0xFFFFFFFFu);
            BOOST_TEST(word(big.getPixel(39, 20)) == 0u);
            if (d.radius == 895.9f) RenderingTest::writePicture(big, "agg_drawArc_largest_aliased_disc");
            if (d.radius == 896.0f) RenderingTest::writePicture(big, "agg_drawArc_smallest_polygon_disc");
        }
    }

    PX_AGG_Context ring(50, 50);
    ring.setPaintColour(0x40A0FFFFu);
    ring.drawArc({25, 25}, 10, 20, 200, -30); // start beyond end runs the other way
    BOOST_TEST(word(ring.getPixel(25, 25)) == 0u);
    BOOST_TEST(word(ring.getPixel(40, 25)) == word(pixel(0x40, 0xA0, 0xFF, 255))); // through 90
    BOOST_TEST(word(ring.getPixel(10, 25)) == 0u);
    BOOST_TEST(hashOf(ring) == 4250305862063181079ull); // looked at in the picture
    RenderingTest::writePicture(ring, "agg_drawArc_ring");
}

BOOST_AUTO_TEST_CASE(images_are_drawn_with_bilinear_filtering) {
    auto graphic = makeGraphic(5, 4, imagePixel);
    PX_AGG_Context context(20, 12);
    context.drawGraphicUnscaled(graphic.get(), {3, 2, 5, 4});
    expectPixels(context, [](int32_t x, int32_t y) {
        return x >= 3 && x < 8 && y >= 2 && y < 6 ? imagePixel(x - 3, y - 2) : PX_Pixel{};
    });

    PX_AGG_Context scaled(20, 12);
    scaled.drawGraphic(graphic.get(), {0, 0, 10, 8});
    BOOST_TEST(scaled.getPixel(4, 4).a == 255);
    BOOST_TEST(scaled.getPixel(0, 0).a < 255); // the edge filters with the transparent outside
    BOOST_TEST(word(scaled.getPixel(10, 0)) == 0u);
    BOOST_TEST(hashOf(scaled) == 14529287843526614084ull); // looked at in the picture
    RenderingTest::writePicture(scaled, "agg_drawGraphic");

    PX_AGG_Context turned(20, 20);
    turned.drawGraphicRotated(graphic.get(), {5, 5, 10, 8}, 90.0f, 0.5f);
    BOOST_TEST(turned.getPixel(10, 9).a == 127);          // alpha 255 x int(0.5 x 255 + 0.5) >> 8
    BOOST_TEST(hashOf(turned) == 6738849285872137805ull); // looked at in the picture
    RenderingTest::writePicture(turned, "agg_drawGraphicRotated");

    PX_AGG_Context mapped(20, 12);
    mapped.drawPixelMap(graphic->getPixelMap(), {0, 0, 5, 4});
    BOOST_TEST(word(mapped.getPixel(2, 1)) == word(imagePixel(2, 1)));

    PX_Test::LogCapture log;
    PX_AGG_Graphic empty(nullptr, "missing.png", 0);
    context.drawGraphic(&empty, {0, 0, 4, 4});
    context.drawGraphicRotated(nullptr, {0, 0, 4, 4}, 0, 1);
    context.copyGraphicDoubled(&empty, {0, 0, 4, 4});
    context.drawPixelMap(nullptr, {0, 0, 4, 4});
    BOOST_TEST(log.contains("Graphic is NULL"));
}

BOOST_AUTO_TEST_CASE(plain_copies_stay_inside_buffer_and_image) {
    auto graphic = makeGraphic(6, 4, imagePixel);
    PX_AGG_Context context(10, 8);
    context.copyGraphic(graphic.get(), {2, 1, 6, 4});
    // The width loses one where x + width passes the image's width (2 + 6 > 6), the height where
    // y + height passes the image's height (1 + 4 > 4).
    expectPixels(context, [](int32_t x, int32_t y) {
        return x >= 2 && x < 7 && y >= 1 && y < 4 ? imagePixel(x - 2, y - 1) : PX_Pixel{};
    });

    PX_AGG_Context doubled(16, 12);
    doubled.copyGraphicDoubled(graphic.get(), {1, 1, 4, 3});
    expectPixels(doubled, [](int32_t x, int32_t y) { // rows top-down
        return x >= 2 && x < 10 && y >= 2 && y < 8 ? imagePixel((x - 2) / 2, (y - 2) / 2) : PX_Pixel{};
    });
    RenderingTest::writePicture(doubled, "agg_copyGraphicDoubled");

    PX_AGG_Context enlarged(12, 12);
    enlarged.copyGraphicEnlarged(graphic.get(), {0, 0, 4, 4});
    const char* rows[5] = {"AAABB", "AABBB", "ACADB", "CCDDD", "CCCDD"};
    for (int32_t y = 0; y < 5; ++y) {
        for (int32_t x = 0; x < 5; ++x) {
            const int32_t q = rows[y][x] - 'A';
            BOOST_TEST_REQUIRE(word(enlarged.getPixel(x, y)) == word(imagePixel(q & 1, q >> 1)));
        }
    }
    BOOST_TEST(word(enlarged.getPixel(5, 0)) == word(imagePixel(2, 0))); // the next block
    RenderingTest::writePicture(enlarged, "agg_copyGraphicEnlarged");

    // At scale 0.25 the clip (in drawing units) reaches far past the buffer: every copy stays in.
    PX_AGG_Context small(6, 5);
    small.setScale(0.25f, 0, 0);
    small.beginPaint();
    const PX_Rect far[] = {{3, 2, 40, 40}, {-5, -5, 40, 40}, {5, 4, 6, 4}, {0, 0, 1.0e30f, 4}};
    for (const PX_Rect& r : far) {
        small.copyGraphic(graphic.get(), r);
        small.copyGraphicDoubled(graphic.get(), r);
        small.copyGraphicEnlarged(graphic.get(), r);
    }
    BOOST_TEST(word(small.getPixel(3, 2)) == word(imagePixel(0, 0)));
}

BOOST_AUTO_TEST_CASE(drawContext_measures_from_the_bounds_position) {
    PX_AGG_Context source(4, 4);
    source.setBounds({10, 20, 4, 4});
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) source.setPixel(x, y, pixel(255, 255, 255, 255));
    }
    PX_AGG_Context target(12, 12);
    target.setScale(1, 0, 0);
    source.drawContext(&target, {12, 22, 4, 4}, 0);
    expectBox(target, 2, 2, 6, 6, pixel(255, 255, 255, 255), {});
    PX_AGG_Context none;
    none.drawContext(&target, {0, 0, 4, 4}, 0);
}

BOOST_AUTO_TEST_SUITE_END()
