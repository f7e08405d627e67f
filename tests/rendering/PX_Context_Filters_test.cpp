#include "PX_View/render/PX_Colour.h"
#include "tests/rendering/RenderingScene.h"
#include "tests/rendering/RenderingTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using RenderingTest::pixel;
using RenderingTest::pixelHash;
using RenderingTest::word;

namespace {

// A context of w x h pixels, all p.
std::unique_ptr<PX_Context> filled(int32_t w, int32_t h, PX_Pixel p) {
    auto context = std::make_unique<PX_Context>();
    context->setSize(w, h);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) context->setPixel(x, y, p);
    }
    return context;
}

// One row of pixels as a context of height 1.
std::unique_ptr<PX_Context> rowOf(const std::vector<PX_Pixel>& row) {
    auto context = std::make_unique<PX_Context>();
    context->setSize(static_cast<int32_t>(row.size()), 1);
    for (size_t x = 0; x < row.size(); ++x) context->setPixel(static_cast<int32_t>(x), 0, row[x]);
    return context;
}

std::vector<uint8_t> redsOfRow(PX_Context& context, int32_t y) {
    std::vector<uint8_t> reds;
    for (int32_t x = 0; x < context.getWidth(); ++x) reds.push_back(context.getPixel(x, y).r);
    return reds;
}

std::vector<PX_Pixel> allPixels(PX_Context& context) {
    std::vector<PX_Pixel> all;
    for (int32_t y = 0; y < context.getHeight(); ++y) {
        for (int32_t x = 0; x < context.getWidth(); ++x) all.push_back(context.getPixel(x, y));
    }
    return all;
}

// A palette of opaque and translucent pixels, greys and colours, premultiplied.
std::unique_ptr<PX_Context> palette() {
    const std::vector<PX_Pixel> row = {
        pixel(0, 0, 0, 255),     pixel(255, 255, 255, 255), pixel(128, 128, 128, 255),
        pixel(255, 0, 0, 255),   pixel(20, 200, 90, 255),   pixel(60, 30, 250, 255),
        pixel(100, 50, 25, 128), pixel(0, 0, 0, 0),         pixel(7, 3, 1, 9)};
    return rowOf(row);
}

// The scene of the fill tests at tile size, on a transparent ground with a translucent corner.
std::unique_ptr<PX_Context> sceneTile(int32_t w, int32_t h) {
    auto context = std::make_unique<PX_Context>();
    context->setSize(w, h);
    const RenderingScene::Colours colours;
    RenderingScene::draw(*context, colours, static_cast<float>(w), static_cast<float>(h));
    for (int32_t y = 0; y < h / 4; ++y) {
        for (int32_t x = 0; x < w / 4; ++x) context->setPixel(x, y, pixel(0, 0, 0, 0));
    }
    return context;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_Context_Filters_suite)

// fade: k = trunc(amount x 255) on all four bytes, 0 or less clears, above 254 keeps.
BOOST_AUTO_TEST_CASE(fade_scales_every_byte_or_clears_or_keeps) {
    struct Case {
        float amount;
        PX_Pixel expected;
    };
    const Case cases[] = {
        {1.0f, pixel(255, 200, 3, 255)},   {0.5f, pixel(126, 99, 1, 126)},    {0.0f, pixel(0, 0, 0, 0)},
        {-2.0f, pixel(0, 0, 0, 0)},        {300.0f, pixel(255, 200, 3, 255)}, // beyond a 16-bit factor
        {0.999f, pixel(253, 198, 2, 253)},
    };
    for (const Case& c : cases) {
        auto context = filled(3, 2, pixel(255, 200, 3, 255));
        context->fade(c.amount);
        for (const PX_Pixel& p : allPixels(*context))
            BOOST_TEST(word(p) == word(c.expected), "fade " << c.amount << ": " << std::hex << word(p));
    }
}

BOOST_AUTO_TEST_CASE(mask_and_alpha_to_grey_work_on_the_overlap_with_each_stride) {
    // A 2 x 2 mask over a 4 x 3 picture: only the top-left 2 x 2 changes.
    auto mask = std::make_unique<PX_Context>();
    mask->setSize(2, 2);
    mask->setPixel(0, 0, pixel(0, 0, 0, 255));
    mask->setPixel(1, 0, pixel(0, 0, 0, 128));
    mask->setPixel(0, 1, pixel(9, 9, 9, 0));
    mask->setPixel(1, 1, pixel(0, 0, 0, 64));
    const PX_Pixel original = pixel(200, 100, 255, 255);

    auto masked = filled(4, 3, original);
    masked->maskWith(mask.get(), 1.0f, false);
    // (b x (m x 255 + 255) + 255) >> 16
    BOOST_TEST(word(masked->getPixel(0, 0)) == word(pixel(199, 99, 254, 254)));
    BOOST_TEST(word(masked->getPixel(1, 0)) == word(pixel(100, 50, 127, 127)));
    BOOST_TEST(word(masked->getPixel(0, 1)) == word(pixel(0, 0, 0, 0)));
    BOOST_TEST(word(masked->getPixel(1, 1)) == word(pixel(50, 25, 64, 64)));
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            if (x >= 2 || y >= 2) BOOST_TEST(word(masked->getPixel(x, y)) == word(original));
        }
    }

    // Inverted, a fully opaque mask pixel clears what it covers; amount 0.5 gives k = 127.
    auto inverted = filled(4, 3, original);
    inverted->maskWith(mask.get(), 1.0f, true);
    BOOST_TEST(word(inverted->getPixel(0, 0)) == 0u);
    BOOST_TEST(word(inverted->getPixel(0, 1)) == word(pixel(199, 99, 254, 254)));
    auto half = filled(4, 3, original);
    half->maskWith(mask.get(), 0.5f, false);
    BOOST_TEST(word(half->getPixel(0, 0)) == word(pixel(99, 49, 127, 127)));

    auto grey = filled(4, 3, original);
    grey->alphaToGrey(mask.get());
    BOOST_TEST(word(grey->getPixel(1, 0)) == word(pixel(128, 128, 128, 128)));
    BOOST_TEST(word(grey->getPixel(0, 1)) == 0u);
    BOOST_TEST(word(grey->getPixel(1, 1)) == word(pixel(64, 64, 64, 64)));
    BOOST_TEST(word(grey->getPixel(2, 0)) == word(original));

    // A mask wider than the picture is read with its own stride.
    auto wide = std::make_unique<PX_Context>();
    wide->setSize(5, 2);
    wide->setPixel(0, 1, pixel(0, 0, 0, 77));
    auto narrow = filled(2, 2, original);
    narrow->alphaToGrey(wide.get());
    BOOST_TEST(word(narrow->getPixel(0, 1)) == word(pixel(77, 77, 77, 77)));
    BOOST_TEST(word(narrow->getPixel(0, 0)) == 0u);

    // Nothing without a second context or without its pixels.
    PX_Context empty;
    auto untouched = filled(2, 2, original);
    untouched->maskWith(nullptr, 1.0f, false);
    untouched->maskWith(&empty, 1.0f, true);
    untouched->alphaToGrey(nullptr);
    untouched->alphaToGrey(&empty);
    for (const PX_Pixel& p : allPixels(*untouched)) BOOST_TEST(word(p) == word(original));
}

// Grey levels and alpha from red touch only visible pixels; a grey above 255 is limited to it.
BOOST_AUTO_TEST_CASE(desaturate_and_alpha_from_red_leave_transparent_pixels) {
    auto context = rowOf({pixel(255, 0, 0, 255), pixel(100, 0, 0, 255), pixel(255, 255, 255, 255),
                          pixel(30, 40, 0, 200), pixel(50, 60, 70, 0)});
    context->desaturate();
    const std::vector<uint32_t> grey = {word(pixel(255, 255, 255, 255)), word(pixel(100, 100, 100, 255)),
                                        word(pixel(255, 255, 255, 255)), word(pixel(50, 50, 50, 200)),
                                        word(pixel(50, 60, 70, 0))};
    for (int32_t x = 0; x < 5; ++x) BOOST_TEST(word(context->getPixel(x, 0)) == grey[x]);

    auto alpha = rowOf({pixel(80, 1, 2, 255), pixel(200, 0, 0, 10), pixel(90, 0, 0, 0)});
    alpha->alphaFromRed();
    BOOST_TEST(alpha->getPixel(0, 0).a == 80);
    BOOST_TEST(alpha->getPixel(1, 0).a == 200);
    BOOST_TEST(alpha->getPixel(2, 0).a == 0);
}

// The one-pole state starts at 0 on every line: a row of 200 under 0.5 reads 100, 150, 175, ...
BOOST_AUTO_TEST_CASE(one_pole_blurs_start_each_line_from_zero) {
    const PX_Pixel v = pixel(200, 200, 200, 200);
    auto context = filled(5, 3, v);
    context->blur(0.0f, 0.0f, 0.0f, 0.0f);
    for (const PX_Pixel& p : allPixels(*context)) BOOST_TEST(word(p) == word(v));

    context->blur(0.5f, 0.0f, 0.0f, 0.0f);
    for (int32_t y = 0; y < 3; ++y) {
        BOOST_TEST(redsOfRow(*context, y) == (std::vector<uint8_t>{100, 150, 175, 187, 193}),
                   boost::test_tools::per_element());
        BOOST_TEST(context->getPixel(2, y).a == 175);
    }

    // Right to left mirrors it; top to bottom runs down each column.
    auto mirrored = filled(5, 1, v);
    mirrored->blur(0.0f, 0.5f, 0.0f, 0.0f);
    BOOST_TEST(redsOfRow(*mirrored, 0) == (std::vector<uint8_t>{193, 187, 175, 150, 100}),
               boost::test_tools::per_element());
    auto column = filled(2, 4, v);
    column->blur(0.0f, 0.0f, 0.5f, 0.0f);
    for (int32_t x = 0; x < 2; ++x) {
        BOOST_TEST(column->getPixel(x, 0).g == 100);
        BOOST_TEST(column->getPixel(x, 3).g == 187);
    }

    // The eight-value form moves the coefficient from 1 - start to 1 - end over the row length:
    // c = 0.5, 0.625, 0.75, 0.875.
    auto ramp = filled(4, 1, v);
    ramp->blur(0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    BOOST_TEST(redsOfRow(*ramp, 0) == (std::vector<uint8_t>{100, 162, 190, 198}),
               boost::test_tools::per_element());
    // A pass whose end amount alone is above 0 runs too: c = 1, 0.875, 0.75, 0.625.
    auto endOnly = rowOf({v, pixel(0, 0, 0, 0), pixel(0, 0, 0, 0), pixel(0, 0, 0, 0)});
    endOnly->blur(0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f);
    BOOST_TEST(redsOfRow(*endOnly, 0) == (std::vector<uint8_t>{200, 25, 6, 2}),
               boost::test_tools::per_element());

    // An amount outside 0..1 overshoots: results are limited to 0..255, never wrapped.
    // c = -1: -200, -600 (low 8 bits would read 56, 168).
    auto below = filled(2, 1, v);
    below->blur(2.0f, 0.0f, 0.0f, 0.0f);
    BOOST_TEST(redsOfRow(*below, 0) == (std::vector<uint8_t>{0, 0}), boost::test_tools::per_element());
    // c = 2 along the row both ways: [400, 0], then back from the right [510, 0].
    auto above = filled(2, 1, v);
    above->blur(-1.0f, 1.0f);
    BOOST_TEST(redsOfRow(*above, 0) == (std::vector<uint8_t>{255, 0}), boost::test_tools::per_element());
}

// The selector picks the passes: trunc(selector x 3), 0 all, 1 vertical, 2 and 3 horizontal.
BOOST_AUTO_TEST_CASE(the_direction_selector_picks_the_passes) {
    const float a = 0.6f;
    struct Case {
        float selector;
        float ltr, rtl, ttb, btt;
    };
    const Case cases[] = {{0.0f, a, a, a, a}, {0.2f, a, a, a, a}, {0.5f, 0, 0, a, a},
                          {0.9f, a, a, 0, 0}, {1.0f, a, a, 0, 0}, {7.0f, a, a, 0, 0}};
    for (const Case& c : cases) {
        auto bySelector = sceneTile(24, 18);
        auto byAmounts = sceneTile(24, 18);
        bySelector->blur(a, c.selector);
        byAmounts->blur(c.ltr, c.rtl, c.ttb, c.btt);
        BOOST_TEST(pixelHash(*bySelector) == pixelHash(*byAmounts), "selector " << c.selector);
    }
}

// Three taps at radius 1: a single white pixel spreads to its four neighbours (the corners' share
// truncates to 0) with colour equal to alpha; the borders lose alpha to the transparent outside.
BOOST_AUTO_TEST_CASE(gaussian_blur_spreads_with_colour_equal_to_alpha) {
    auto dot = filled(7, 7, pixel(0, 0, 0, 0));
    dot->setPixel(3, 3, pixel(255, 255, 255, 255));
    dot->gaussianBlur(1.0f);
    for (int32_t y = 0; y < 7; ++y) {
        for (int32_t x = 0; x < 7; ++x) {
            const PX_Pixel p = dot->getPixel(x, y);
            const bool near = std::abs(x - 3) + std::abs(y - 3) <= 1;
            BOOST_TEST((p.a > 0) == near, "(" << x << ", " << y << ")");
            BOOST_TEST((p.r == p.a && p.g == p.a && p.b == p.a));
            BOOST_TEST(word(p) == word(dot->getPixel(6 - x, 6 - y))); // symmetric
        }
    }
    BOOST_TEST(dot->getPixel(3, 3).a > dot->getPixel(2, 3).a);
    BOOST_TEST(dot->getPixel(3, 3).a == 243);

    auto opaque = filled(9, 9, pixel(255, 255, 255, 255));
    opaque->gaussianBlur(2.0f);
    BOOST_TEST(opaque->getPixel(4, 4).a == 253); // truncated once per pass
    BOOST_TEST(opaque->getPixel(0, 4).a < 230);
    BOOST_TEST(opaque->getPixel(0, 0).a < opaque->getPixel(0, 4).a);

    // A row far wider than 4096 pixels is blurred whole: its far end mirrors its start.
    auto wide = filled(5000, 2, pixel(90, 90, 90, 255));
    wide->gaussianBlur(3.0f);
    for (int32_t x = 0; x < 8; ++x)
        BOOST_TEST(word(wide->getPixel(x, 0)) == word(wide->getPixel(4999 - x, 1)));
    BOOST_TEST(word(wide->getPixel(4990, 0)) == word(wide->getPixel(2500, 0)));

    // Radii below 1 count as 1; a huge one is limited (logged once) and still finishes.
    auto small = filled(5, 5, pixel(0, 0, 0, 0));
    small->setPixel(2, 2, pixel(255, 255, 255, 255));
    auto one = filled(5, 5, pixel(0, 0, 0, 0));
    one->setPixel(2, 2, pixel(255, 255, 255, 255));
    small->gaussianBlur(std::nanf(""));
    one->gaussianBlur(1.0f);
    BOOST_TEST(pixelHash(*small) == pixelHash(*one));
    PX_Test::LogCapture log;
    small->gaussianBlur(1e30f);
    small->gaussianBlur(1e30f);
    size_t lines = 0;
    for (const std::string& piece : log.pieces())
        lines += piece.find("gaussianBlur: a radius above 16384") != std::string::npos;
    BOOST_TEST(lines == 1u);
}

// y = (1 - a) v - a y_prev on colour only: a flat pixel dims by 0.5 per pass at a = 0.5, and the
// negative swing after an edge is stored as 0, not wrapped round.
BOOST_AUTO_TEST_CASE(edge_filter_dims_flat_areas_and_limits_its_ringing) {
    auto flat = filled(1, 1, pixel(200, 100, 0, 255));
    flat->edgeFilter(0.5f);
    BOOST_TEST(word(flat->getPixel(0, 0)) == word(pixel(12, 6, 0, 255)));

    // Rows: 127.5, -63.75 -> [127, 0]; back: [63, 0]; the one-pixel columns: 31, 15.
    auto edge = rowOf({pixel(255, 255, 255, 255), pixel(0, 0, 0, 255)});
    edge->edgeFilter(0.5f);
    BOOST_TEST(word(edge->getPixel(0, 0)) == word(pixel(15, 15, 15, 255)));
    BOOST_TEST(word(edge->getPixel(1, 0)) == word(pixel(0, 0, 0, 255)));

    auto same = palette();
    const uint64_t before = pixelHash(*same);
    same->edgeFilter(0.0f);
    BOOST_TEST(pixelHash(*same) == before);
}

BOOST_AUTO_TEST_CASE(brightness_contrast_and_gamma) {
    auto same = palette();
    const std::vector<PX_Pixel> original = allPixels(*same);
    same->adjustBrightnessContrast(0.0f, 0.0f);
    std::vector<PX_Pixel> after = allPixels(*same);
    for (size_t i = 0; i < original.size(); ++i) {
        if (original[i].a != 255) continue;
        BOOST_TEST(std::abs(after[i].r - original[i].r) <= 1);
        BOOST_TEST(std::abs(after[i].g - original[i].g) <= 1);
        BOOST_TEST(std::abs(after[i].b - original[i].b) <= 1);
    }
    BOOST_TEST(word(after[7]) == 0u); // transparent: zero bytes

    auto bright = palette();
    bright->adjustBrightnessContrast(0.9f, 0.0f);
    BOOST_TEST(word(bright->getPixel(0, 0)) == word(pixel(229, 229, 229, 255)));
    BOOST_TEST(word(bright->getPixel(6, 0)) == word(pixel(128, 128, 128, 128))); // limited to 1, times alpha
    auto flat = palette();
    flat->adjustBrightnessContrast(0.0f, -1.0f);
    BOOST_TEST(word(flat->getPixel(3, 0)) == word(pixel(127, 127, 127, 255)));

    // Gamma 1 keeps every opaque byte.
    auto ramp = std::make_unique<PX_Context>();
    ramp->setSize(256, 1);
    for (int32_t x = 0; x < 256; ++x) {
        const auto b = static_cast<uint8_t>(x);
        ramp->setPixel(x, 0, pixel(b, static_cast<uint8_t>(255 - x), b, 255));
    }
    const uint64_t rampHash = pixelHash(*ramp);
    ramp->applyGamma(1.0f);
    BOOST_TEST(pixelHash(*ramp) == rampHash);
    ramp->applyGamma(2.0f); // sqrt: 64 -> 128
    BOOST_TEST(ramp->getPixel(64, 0).r == 128);
    BOOST_TEST(ramp->getPixel(0, 0).r == 0);
    BOOST_TEST(ramp->getPixel(255, 0).r == 255);

    // Colour is divided by alpha as bytes first: (64 x 255 + 64) / 128 = 128 -> T = 181 -> 91.
    auto translucent = rowOf({pixel(64, 0, 128, 128)});
    translucent->applyGamma(2.0f);
    BOOST_TEST(word(translucent->getPixel(0, 0)) == word(pixel(91, 0, 128, 128)));

    // Plain colour above its alpha (a decoded image) is limited to the table's last entry, and a
    // negative gamma's table entries above 255 to 255.
    auto plain = rowOf({pixel(255, 200, 3, 128)});
    plain->applyGamma(1.0f);
    BOOST_TEST(word(plain->getPixel(0, 0)) == word(pixel(128, 128, 3, 128)));
    auto inverse = rowOf({pixel(10, 100, 0, 255)});
    inverse->applyGamma(-1.0f);
    BOOST_TEST(word(inverse->getPixel(0, 0)) == word(pixel(255, 255, 255, 255)));
}

// The seeded grain: D = seed x 286734, per pixel D += 859219139, C = (C xor 0x8c52f) + D, u from the
// low 23 bits of C; amount 1 gives k = 0.36, so grey 100 moves by (u - 1.5) x 0.36 x 255.
BOOST_AUTO_TEST_CASE(seeded_noise_follows_its_sequence) {
    auto context = filled(4, 1, pixel(100, 100, 100, 255));
    context->addNoise(1.0f, 1.0f);
    BOOST_TEST(redsOfRow(*context, 0) == (std::vector<uint8_t>{102, 97, 120, 90}),
               boost::test_tools::per_element());
    for (const PX_Pixel& p : allPixels(*context)) BOOST_TEST((p.g == p.r && p.b == p.r && p.a == 255));

    PX_Context::NoiseWords words{286734u, 0u};
    BOOST_TEST(words.next() == 1.52960205078125f);
    BOOST_TEST(words.d == 0x333b04d1u);
    BOOST_TEST(words.c == 0x3343ca00u);

    // The same seed gives the same grain, another seed another; amount 0 and alpha 0 change nothing.
    auto a = sceneTile(32, 24), b = sceneTile(32, 24), c = sceneTile(32, 24), d = sceneTile(32, 24);
    const uint64_t clean = pixelHash(*d);
    a->addNoise(0.7f, 42.0f);
    b->addNoise(0.7f, 42.0f);
    c->addNoise(0.7f, 43.0f);
    d->addNoise(0.0f, 42.0f);
    BOOST_TEST(pixelHash(*a) == pixelHash(*b));
    BOOST_TEST(pixelHash(*a) != pixelHash(*c));
    BOOST_TEST(pixelHash(*d) == clean);
    BOOST_TEST(word(a->getPixel(0, 0)) == 0u);

    // Strong grain stops at the ends of a byte instead of wrapping.
    auto loud = filled(64, 1, pixel(250, 5, 128, 255));
    loud->addNoise(20.0f, 3.0f);
    for (const PX_Pixel& p : allPixels(*loud))
        BOOST_TEST((p.r == 255 || p.r == 0) == (p.b == 255 || p.b == 0));
}

// The one-value grain continues the process-wide words: uniform in [-amount, amount) times alpha.
BOOST_AUTO_TEST_CASE(shared_noise_continues_from_call_to_call) {
    PX_Context::NoiseWords words = PX_Context::getSharedNoiseWords();
    auto context = filled(6, 2, pixel(128, 128, 128, 255));
    context->addNoise(0.1f);
    for (const PX_Pixel& p : allPixels(*context)) {
        const float n = (2.0f * (words.next() - 1.0f) - 1.0f) * 0.1f * 255.0f;
        BOOST_TEST(p.r == static_cast<uint8_t>(128.0f + n));
    }
    const PX_Context::NoiseWords after = PX_Context::getSharedNoiseWords();
    BOOST_TEST(after.d == words.d);
    BOOST_TEST(after.c == words.c);

    // A second call draws new grain.
    auto second = filled(6, 2, pixel(128, 128, 128, 255));
    second->addNoise(0.1f);
    BOOST_TEST(pixelHash(*second) != pixelHash(*context));
}

BOOST_AUTO_TEST_CASE(colorize_and_hue_saturation) {
    // An opaque grey of 0.5 colorized at hue 0, saturation 1 is red of 0.5.
    auto grey = rowOf({pixel(128, 128, 128, 255), pixel(64, 64, 64, 128), pixel(0, 0, 0, 0)});
    grey->colorize(0.0f, 1.0f);
    BOOST_TEST(word(grey->getPixel(0, 0)) == word(pixel(128, 0, 0, 255)));
    BOOST_TEST(word(grey->getPixel(1, 0)) == word(pixel(64, 0, 0, 128)));
    BOOST_TEST(word(grey->getPixel(2, 0)) == 0u);
    // A hue of 360 counts as 0; a saturation above 1 drives a channel below 0, stored as 0.
    auto full = rowOf({pixel(128, 128, 128, 255)});
    full->colorize(360.0f, 1.0f);
    BOOST_TEST(word(full->getPixel(0, 0)) == word(pixel(128, 0, 0, 255)));
    auto over = rowOf({pixel(128, 128, 128, 255)});
    over->colorize(60.0f, 2.0f);
    BOOST_TEST(word(over->getPixel(0, 0)) == word(pixel(128, 128, 0, 255)));

    // A NaN hue, or one far below 0 after a shift, takes the first sector (no undefined conversion).
    auto odd = rowOf({pixel(128, 128, 128, 255), pixel(255, 0, 0, 255)});
    odd->colorize(std::nanf(""), 1.0f);
    BOOST_TEST(word(odd->getPixel(0, 0)) == word(pixel(128, 0, 0, 255)));
    odd->adjustHueSaturation(-1e30f, 1.0f, 1.0f);
    BOOST_TEST(odd->getPixel(1, 0).r == 255);

    // (0, 1, 1) keeps opaque pixels up to rounding, greys included.
    auto same = palette();
    const std::vector<PX_Pixel> original = allPixels(*same);
    same->adjustHueSaturation(0.0f, 1.0f, 1.0f);
    const std::vector<PX_Pixel> after = allPixels(*same);
    for (size_t i = 0; i < original.size(); ++i) {
        if (original[i].a != 255) continue;
        BOOST_TEST(std::abs(after[i].r - original[i].r) <= 1);
        BOOST_TEST(std::abs(after[i].g - original[i].g) <= 1);
        BOOST_TEST(std::abs(after[i].b - original[i].b) <= 1);
    }
    // A shift of 120 turns red into green; -120 wraps once to 240 (blue); no saturation is grey.
    auto red = rowOf({pixel(255, 0, 0, 255), pixel(255, 0, 0, 255)});
    red->adjustHueSaturation(120.0f, 1.0f, 1.0f);
    BOOST_TEST(word(red->getPixel(0, 0)) == word(pixel(0, 255, 0, 255)));
    auto blue = rowOf({pixel(255, 0, 0, 255)});
    blue->adjustHueSaturation(-120.0f, 1.0f, 1.0f);
    BOOST_TEST(word(blue->getPixel(0, 0)) == word(pixel(0, 0, 255, 255)));
    auto washed = rowOf({pixel(255, 0, 0, 255)});
    washed->adjustHueSaturation(0.0f, 0.0f, 0.5f);
    BOOST_TEST(word(washed->getPixel(0, 0)) == word(pixel(127, 127, 127, 255)));
}

// Every filter does nothing without a buffer, and keeps to width x height of a kept larger one.
BOOST_AUTO_TEST_CASE(filters_keep_to_the_buffer) {
    PX_Context empty;
    auto other = filled(2, 2, pixel(1, 2, 3, 4));
    const std::vector<std::function<void(PX_Context&)>> filters = {
        [](PX_Context& c) { c.fade(0.5f); },
        [&](PX_Context& c) { c.maskWith(other.get(), 1.0f, false); },
        [&](PX_Context& c) { c.alphaToGrey(other.get()); },
        [](PX_Context& c) { c.desaturate(); },
        [](PX_Context& c) { c.alphaFromRed(); },
        [](PX_Context& c) { c.blur(0.5f, 0.5f, 0.5f, 0.5f); },
        [](PX_Context& c) { c.blur(0.5f, 0.5f, 0.5f, 0.5f, 0.1f, 0.1f, 0.1f, 0.1f); },
        [](PX_Context& c) { c.blur(0.5f, 0.0f); },
        [](PX_Context& c) { c.adjustBrightnessContrast(0.5f, 0.5f); },
        [](PX_Context& c) { c.applyGamma(2.2f); },
        [](PX_Context& c) { c.gaussianBlur(2.0f); },
        [](PX_Context& c) { c.edgeFilter(0.5f); },
        [](PX_Context& c) { c.addNoise(0.5f, 1.0f); },
        [](PX_Context& c) { c.addNoise(0.5f); },
        [](PX_Context& c) { c.colorize(30.0f, 0.5f); },
        [](PX_Context& c) { c.adjustHueSaturation(30.0f, 0.5f, 0.5f); },
    };
    for (size_t i = 0; i < filters.size(); ++i) {
        filters[i](empty);
        BOOST_TEST(empty.getPixels() == nullptr);
        // A 4 x 4 buffer kept at 2 x 2, then 0 x 2: the pixels beyond stay as they were.
        auto kept = filled(4, 4, pixel(200, 100, 50, 255));
        kept->setSize(2, 2);
        filters[i](*kept);
        PX_Pixel* raw = kept->getPixels();
        for (int k = 4; k < 16; ++k)
            BOOST_TEST(word(raw[k]) == word(pixel(200, 100, 50, 255)), "filter " << i);
        kept->setSize(0, 2);
        filters[i](*kept);
        for (int k = 4; k < 16; ++k)
            BOOST_TEST(word(raw[k]) == word(pixel(200, 100, 50, 255)), "filter " << i);
    }
}

// Every filter on the scene, side by side in one sheet: the picture of what each does, each tile
// pinned to its bytes.
BOOST_AUTO_TEST_CASE(the_filter_sheet) {
    constexpr int32_t kTileW = 96, kTileH = 72, kColumns = 4;
    auto mask = std::make_unique<PX_Context>();
    mask->setSize(kTileW, kTileH);
    for (int32_t y = 0; y < kTileH; ++y) {
        for (int32_t x = 0; x < kTileW; ++x)
            mask->setPixel(x, y, pixel(0, 0, 0, static_cast<uint8_t>(x * 255 / kTileW)));
    }
    struct Tile {
        const char* name;
        std::function<void(PX_Context&)> filter;
        uint64_t hash;
    };
    const Tile tiles[] = {
        {"original", [](PX_Context&) {}, 11089157738195565213ull},
        {"fade 0.5", [](PX_Context& c) { c.fade(0.5f); }, 7190271167675341361ull},
        {"maskWith ramp", [&](PX_Context& c) { c.maskWith(mask.get(), 1.0f, false); },
         11909905596120667635ull},
        {"alphaToGrey ramp", [&](PX_Context& c) { c.alphaToGrey(mask.get()); }, 9274273066998655269ull},
        {"desaturate", [](PX_Context& c) { c.desaturate(); }, 2109317822457422717ull},
        {"alphaFromRed", [](PX_Context& c) { c.alphaFromRed(); }, 7851906501973783859ull},
        {"blur 0.8 left to right", [](PX_Context& c) { c.blur(0.8f, 0.0f, 0.0f, 0.0f); },
         1998878024712745496ull},
        {"blur 0.9 -> 0 all ways",
         [](PX_Context& c) { c.blur(0.9f, 0.9f, 0.9f, 0.9f, 0.0f, 0.0f, 0.0f, 0.0f); },
         5338794162260145133ull},
        {"blur 0.6 vertical", [](PX_Context& c) { c.blur(0.6f, 0.5f); }, 17255639323091620213ull},
        {"gaussianBlur 3", [](PX_Context& c) { c.gaussianBlur(3.0f); }, 552791878609300431ull},
        {"edgeFilter 0.3", [](PX_Context& c) { c.edgeFilter(0.3f); }, 12502736786521060336ull},
        {"brightness 0.1 contrast 0.8", [](PX_Context& c) { c.adjustBrightnessContrast(0.1f, 0.8f); },
         5488280955986462410ull},
        {"applyGamma 2.2", [](PX_Context& c) { c.applyGamma(2.2f); }, 11171411495811060021ull},
        {"addNoise 0.8 seed 7", [](PX_Context& c) { c.addNoise(0.8f, 7.0f); }, 13839081570167230222ull},
        {"colorize 200 0.6", [](PX_Context& c) { c.colorize(200.0f, 0.6f); }, 7746261481121846404ull},
        {"hue 120 saturation 1.5", [](PX_Context& c) { c.adjustHueSaturation(120.0f, 1.5f, 1.0f); },
         8275179437525164865ull},
    };
    constexpr int32_t kCount = static_cast<int32_t>(sizeof(tiles) / sizeof(tiles[0]));
    PX_Context sheet;
    sheet.setSize(kColumns * kTileW, (kCount + kColumns - 1) / kColumns * kTileH);
    for (int32_t i = 0; i < kCount; ++i) {
        auto tile = sceneTile(kTileW, kTileH);
        tiles[i].filter(*tile);
        BOOST_TEST(pixelHash(*tile) == tiles[i].hash, tiles[i].name << ": " << pixelHash(*tile) << "ull");
        const int32_t left = i % kColumns * kTileW, top = i / kColumns * kTileH;
        for (int32_t y = 0; y < kTileH; ++y) {
            for (int32_t x = 0; x < kTileW; ++x) sheet.setPixel(left + x, top + y, tile->getPixel(x, y));
        }
    }
    RenderingTest::writePicture(sheet, "pixel_filters");
}

BOOST_AUTO_TEST_CASE(blendRect_lays_the_colour_on_the_rectangle_moved_by_the_origin) {
    // A pane's image: the pane stands at (10, 20), its context's origin is (-10, -20).
    const PX_Pixel grey = pixel(120, 60, 30, 255);
    PX_Colour red;
    red.setChannels(1.0f, 0.0f, 0.0f, 0.5f);
    PX_Pixel source;
    source.fromColour(red);
    const auto blended = [&](int32_t mode) {
        PX_Pixel p = grey;
        p.blend(source, mode);
        return word(p);
    };
    struct Case {
        const char* what;
        PX_Rect rect;
        int32_t mode;
        int32_t compositeMode;
        uint32_t inside;  // the pixel at (1, 1)
        uint32_t outside; // the pixel at (5, 3)
    };
    const uint32_t g = word(grey);
    const Case cases[] = {
        {"mode 0 is the composite mode", {10, 20, 6, 4}, 0, PX_Pixel::kMultiply, blended(2), blended(2)},
        {"overlay", {10, 20, 6, 4}, PX_Pixel::kOverlay, 1, blended(4), blended(4)},
        {"difference", {10, 20, 6, 4}, PX_Pixel::kDifference, 1, blended(9), blended(9)},
        {"pixel centres inside only", {10.4f, 20.4f, 4.2f, 2.2f}, 1, 1, blended(1), g},
        {"reaching beyond the image", {0, 0, 100, 100}, 1, 1, blended(1), blended(1)},
        {"a negative size counts from the other corner", {16, 24, -6, -4}, 1, 1, blended(1), blended(1)},
        {"left of the image", {-50, 20, 40, 4}, 1, 1, g, g},
        {"mode 11 blends nothing", {10, 20, 6, 4}, 11, 1, g, g},
        {"no number", {NAN, 20, 6, 4}, 1, 1, g, g},
        {"infinite", {10, 20, INFINITY, 4}, 1, 1, g, g},
    };
    for (const Case& c : cases) {
        auto image = filled(6, 4, grey);
        image->setOrigin(-10, -20);
        image->setCompositeMode(c.compositeMode);
        image->blendRect(c.rect, red, c.mode);
        BOOST_TEST(word(image->getPixel(1, 1)) == c.inside, c.what);
        BOOST_TEST(word(image->getPixel(5, 3)) == c.outside, c.what);
    }
    // The scale maps the rectangle as the fills map it.
    auto scaled = filled(6, 4, grey);
    scaled->setScale(2.0f, 6.0f, 4.0f);
    scaled->blendRect({0, 0, 1, 1}, red, 1);
    BOOST_TEST(word(scaled->getPixel(1, 1)) == blended(1));
    BOOST_TEST(word(scaled->getPixel(2, 1)) == g);
    PX_Context empty;
    empty.blendRect({0, 0, 5, 5}, red, 1); // no buffer: nothing
}

BOOST_AUTO_TEST_SUITE_END()
