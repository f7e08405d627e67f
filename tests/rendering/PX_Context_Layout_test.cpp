// Text layout (fitText, drawTextBlock) and drawing one context into another (drawContext,
// blitContext, blendContext).
#include "tests/rendering/RenderingTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using RenderingTest::pixel;
using RenderingTest::word;

namespace {

// Measures every byte as `advance` pixels and records the lines drawn.
struct MeasuringContext : PX_Context {
    float getTextWidth(const char* text) override { return static_cast<float>(std::strlen(text)) * advance; }
    void drawText(const char* text, const PX_Rect& rect, int32_t, bool) override {
        lines.emplace_back(text);
        tops.push_back(rect.y);
    }
    float advance = 6.0f;
    std::vector<std::string> lines;
    std::vector<float> tops;
};

// A w x h context whose pixel (x, y) is made by the function.
template <class F>
std::unique_ptr<PX_Context> makeSource(int32_t w, int32_t h, F f) {
    auto context = std::make_unique<PX_Context>();
    context->setSize(w, h);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) context->setPixel(x, y, f(x, y));
    }
    return context;
}

std::unique_ptr<PX_Context> makeTarget(int32_t w, int32_t h, PX_Pixel fill = {}) {
    return makeSource(w, h, [fill](int32_t, int32_t) { return fill; });
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_Context_Layout_suite)

BOOST_AUTO_TEST_CASE(fitText_shortens_in_the_middle_and_keeps_at_most_255_bytes) {
    PX_Context base; // measures every text as 0 wide
    const std::string longText(300, 'x');
    BOOST_TEST(std::string(base.fitText("anything at all", 1.0f)) == "anything at all");
    BOOST_TEST(std::string(base.fitText(nullptr, 10.0f)) == "");

    MeasuringContext measured;
    measured.advance = 5.4f; // 20 bytes measure 108: n = trunc(20 x 50 / 100) = 10
    BOOST_TEST(std::string(measured.fitText("abcdefghijklmnopqrst", 50.0f)) == "abcde...st");
    BOOST_TEST(std::string(measured.fitText("abcdefghijklmnopqrst", 100.0f)) == "abcdefghijklmnopqrst");
    BOOST_TEST(std::string(measured.fitText("abcdefghijklmnopqrst", 30.0f)) ==
               "abcdef"); // n = 6: the head only
    BOOST_TEST(std::string(measured.fitText("abcdefghijklmnopqrst", 2.0f)) == "");
    BOOST_TEST(std::string(measured.fitText("abcdefghijklmnopqrst", -50.0f)) == "");

    PX_Test::LogCapture log;
    const char* whole = base.fitText(longText.c_str(), 10.0f);
    BOOST_TEST(std::strlen(whole) == 255u);
    measured.advance = 0.01f; // 300 bytes measure 3, so 600 bytes of 6 do not fit 2 and come to n = 300
    const std::string longer(600, 'y');
    const char* cut = measured.fitText(longer.c_str(), 1.0f);
    BOOST_TEST(std::strlen(cut) <= 255u);
    BOOST_TEST(log.contains("fitText keeps the first 255 bytes"));
    // The buffer behind a shorter result is zero.
    const char* shortText = base.fitText("ab", 10.0f);
    BOOST_TEST((shortText[2] == 0 && shortText[100] == 0 && shortText[255] == 0));
}

BOOST_AUTO_TEST_CASE(drawTextBlock_wraps_lines_and_answers_their_height) {
    struct Case {
        const char* text;
        PX_Rect rect;
        std::vector<std::string> lines;
        float total;
    };
    const float lh = 10.0f;
    const Case cases[] = {
        {"one two", {0, 0, 20, 100}, {"one", "two"}, 2 * lh},              // one word per line fits
        {"one two", {0, 0, 60, 100}, {"one two"}, lh},                     // both fit one line
        {"a\r\nb", {0, 0, 60, 100}, {"a", "b"}, 2 * lh},                   // CR LF is one break
        {"a\n\rb", {0, 0, 60, 100}, {"a", "b"}, 2 * lh},                   // LF CR likewise
        {"a\n\nb", {0, 0, 60, 100}, {"a", "", "b"}, 3 * lh},               // an empty line between
        {"a b c d e", {0, 0, 6, 2 * lh}, {"a", "b"}, 2 * lh},              // two lines fit the height
        {"", {0, 0, 60, 100}, {}, 0},                                      // nothing to draw
        {"toolongword x", {0, 0, 20, 100}, {"toolongword", " x"}, 2 * lh}, // a long word stays whole
    };
    for (const Case& c : cases) {
        MeasuringContext context;
        context.setSize(100, 100);
        const float total = context.drawTextBlock(c.text, c.rect, 0, lh);
        BOOST_TEST(total == c.total, c.text);
        BOOST_TEST(context.lines == c.lines, c.text);
        BOOST_TEST(context.getClip().w == 100.0f); // the clip is as it was
    }

    MeasuringContext context; // 127 bytes without a break end a line
    const std::string run(200, 'w');
    context.advance = 0.0f;
    BOOST_TEST(context.drawTextBlock(run.c_str(), {0, 0, 60, 100}, 0, lh) == 2 * lh);
    BOOST_REQUIRE(context.lines.size() == 2u);
    BOOST_TEST(context.lines[0].size() == 127u);
    BOOST_TEST(context.lines[1].size() == 73u);
    BOOST_TEST((context.tops == std::vector<float>{0.0f, lh}));
}

BOOST_AUTO_TEST_CASE(drawTextBlock_stops_after_2000_lines) {
    MeasuringContext context;
    const std::string breaks(2500, '\n');
    PX_Test::LogCapture log;
    const float total = context.drawTextBlock(breaks.c_str(), {0, 0, 50, 1.0e6f}, 0, 1.0f);
    BOOST_TEST(total == 2000.0f);
    BOOST_TEST(context.lines.size() == 2000u);
    BOOST_TEST(log.contains("lots of iterations..."));
}

BOOST_AUTO_TEST_CASE(drawContext_at_the_same_size_composes_source_over_pixel_for_pixel) {
    auto source = makeSource(100, 50, [](int32_t x, int32_t y) {
        const uint8_t a = static_cast<uint8_t>((x * 5 + y * 3) % 256);
        return pixel(static_cast<uint8_t>(a / 2), static_cast<uint8_t>(a / 3), static_cast<uint8_t>(a / 4),
                     a);
    });
    const PX_Pixel ground = pixel(20, 60, 100, 255);
    auto target = makeTarget(140, 80, ground);
    target->setCompositeMode(1);
    source->drawContext(target.get(), {10, 10, 100, 50}, 0);
    for (int32_t y = 0; y < 80; ++y) {
        for (int32_t x = 0; x < 140; ++x) {
            PX_Pixel expected = ground;
            if (x >= 10 && x < 110 && y >= 10 && y < 60)
                expected.blendSourceOver(source->getPixel(x - 10, y - 10));
            BOOST_TEST_REQUIRE(word(target->getPixel(x, y)) == word(expected));
        }
    }
    RenderingTest::writePicture(*target, "drawContext_same_size");
}

BOOST_AUTO_TEST_CASE(drawContext_at_twice_the_size_samples_bilinearly) {
    // White, then black, then white again along the first row; opaque everywhere.
    auto source = makeSource(
        100, 50, [](int32_t x, int32_t) { return x == 1 ? pixel(0, 0, 0, 255) : pixel(255, 255, 255, 255); });
    auto target = makeTarget(220, 120);
    source->drawContext(target.get(), {10, 10, 200, 100}, 0);
    BOOST_TEST(word(target->getPixel(10, 10)) == word(pixel(254, 254, 254, 254))); // weight 254 alone
    BOOST_TEST(word(target->getPixel(11, 10)) == word(pixel(127, 127, 127, 253))); // 127 white + 126 black
    BOOST_TEST(word(target->getPixel(9, 10)) == 0u);
    BOOST_TEST(word(target->getPixel(210, 110)) == 0u);
    BOOST_TEST(word(target->getPixel(209, 109)) != 0u);
    RenderingTest::writePicture(*target, "drawContext_bilinear");
}

BOOST_AUTO_TEST_CASE(blitContext_follows_the_target_origin_clip_and_mode) {
    auto source = makeSource(8, 8, [](int32_t, int32_t) { return pixel(200, 100, 50, 255); });
    auto target = makeTarget(32, 32, pixel(10, 20, 30, 255));
    target->setOrigin(4, 2);
    target->clipRect({6, 0, 32, 8}); // in device pixels at scale 1
    source->blitContext(target.get(), {0, 0, 8, 8}, PX_Pixel::kMultiply);
    for (int32_t y = 0; y < 32; ++y) {
        for (int32_t x = 0; x < 32; ++x) {
            PX_Pixel expected = pixel(10, 20, 30, 255);
            if (x >= 6 && x < 12 && y >= 2 && y < 8)
                expected.blend(pixel(200, 100, 50, 255), PX_Pixel::kMultiply);
            BOOST_TEST_REQUIRE(word(target->getPixel(x, y)) == word(expected));
        }
    }
    // Nothing for an empty rectangle, a rectangle no integer holds, or a side without pixels.
    PX_Context empty;
    const PX_Rect nothing[] = {{0, 0, 0, 8}, {0, 0, 8, -3}, {1.0e30f, 0, 8, 8}, {0, 0, 8, std::nanf("")}};
    auto untouched = makeTarget(16, 16);
    for (const PX_Rect& r : nothing) source->blitContext(untouched.get(), r, 1);
    source->blitContext(&empty, {0, 0, 8, 8}, 1);
    empty.blitContext(untouched.get(), {0, 0, 8, 8}, 1);
    source->blendContext(untouched.get(), {0, 0, -8, 8}, 1);
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) BOOST_TEST_REQUIRE(word(untouched->getPixel(x, y)) == 0u);
    }
}

BOOST_AUTO_TEST_CASE(blendContext_with_filter_0_repeats_pixels) {
    auto source = makeSource(3, 2, [](int32_t x, int32_t y) {
        return pixel(static_cast<uint8_t>(80 * x), static_cast<uint8_t>(100 * y), 0, 255);
    });
    auto target = makeTarget(10, 6);
    source->blendContext(target.get(), {1, 1, 6, 4}, 5); // the mode does not apply here
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 10; ++x) {
            const bool inside = x >= 1 && x < 7 && y >= 1 && y < 5;
            const PX_Pixel expected = inside ? source->getPixel((x - 1) / 2, (y - 1) / 2) : PX_Pixel{};
            BOOST_TEST_REQUIRE(word(target->getPixel(x, y)) == word(expected));
        }
    }
}

// One opaque white pixel in the middle of a transparent 5 x 5 source, enlarged twice: at the
// pixel's own place the kernel weighs k(0) squared (Catmull-Rom 1, B-spline 4/6, Mitchell 8/9),
// and the filters differ in the ring around it.
BOOST_AUTO_TEST_CASE(blendContext_resamples_with_the_cubic_kernel_of_the_filter) {
    struct Case {
        int32_t filter;
        uint8_t centre;
    };
    const Case cases[] = {{3, 255}, {2, 113}, {4, 201}, {7, 255}, {-1, 255}};
    std::vector<uint32_t> catmullRom;
    for (const Case& c : cases) {
        auto source = makeSource(5, 5, [](int32_t x, int32_t y) {
            return x == 2 && y == 2 ? pixel(255, 255, 255, 255) : PX_Pixel{};
        });
        source->setResampleFilter(c.filter);
        auto target = makeTarget(10, 10);
        source->blendContext(target.get(), {0, 0, 10, 10}, 1);
        BOOST_TEST(word(target->getPixel(4, 4)) == word(pixel(c.centre, c.centre, c.centre, c.centre)),
                   "filter " << c.filter);
        std::vector<uint32_t> words;
        for (int32_t y = 0; y < 10; ++y) {
            for (int32_t x = 0; x < 10; ++x) {
                const PX_Pixel p = target->getPixel(x, y);
                BOOST_TEST_REQUIRE((p.r <= p.a && p.g <= p.a && p.b <= p.a)); // limited to alpha
                words.push_back(word(p));
            }
        }
        if (c.filter == 3) {
            catmullRom = words;
            // Catmull-Rom interpolates: the half-way pixels sit between white and its negative lobe.
            BOOST_TEST(word(target->getPixel(5, 4)) == word(pixel(143, 143, 143, 143)));
            BOOST_TEST(word(target->getPixel(7, 4)) == 0u); // the negative lobe clamps to 0
            RenderingTest::writePicture(*target, "blendContext_catmull_rom");
        } else if (c.filter == 7 || c.filter == -1) {
            BOOST_TEST((words == catmullRom)); // any other value is Catmull-Rom
        } else {
            BOOST_TEST((words != catmullRom));
            RenderingTest::writePicture(*target,
                                        c.filter == 2 ? "blendContext_bspline" : "blendContext_mitchell");
        }
    }
}

// The column weights are sized by the target: a span wider than 4096 columns is resampled to its
// end.
BOOST_AUTO_TEST_CASE(blendContext_resamples_spans_wider_than_4096_columns) {
    auto source = makeSource(2, 1, [](int32_t, int32_t) { return pixel(90, 90, 90, 255); });
    source->setResampleFilter(2);
    auto target = makeTarget(6000, 2);
    source->blendContext(target.get(), {-100, 0, 6100, 2}, 1);
    BOOST_TEST(target->getPixel(5000, 0).a > 0u);
    BOOST_TEST(target->getPixel(5999, 0).a > 0u);
    BOOST_TEST(word(target->getPixel(0, 1)) != 0u);
}

BOOST_AUTO_TEST_SUITE_END()
