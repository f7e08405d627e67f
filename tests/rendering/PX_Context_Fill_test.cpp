#include "PX_View/render/PX_ContextShading.h"
#include "tests/rendering/RenderingScene.h"
#include "tests/rendering/RenderingTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using RenderingTest::pixel;
using RenderingTest::pixelHash;
using RenderingTest::word;

namespace {

const PX_Pixel kRed = pixel(255, 0, 0, 255);
const PX_Pixel kNone = pixel(0, 0, 0, 0);

std::unique_ptr<PX_Context> redContext(int32_t w, int32_t h) {
    auto context = std::make_unique<PX_Context>();
    context->setSize(w, h);
    context->setPaintColour(1.0f, 0.0f, 0.0f, 1.0f);
    return context;
}

std::vector<PX_Point> box(float x0, float y0, float x1, float y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Every pixel of the context against a rule of (column, row).
template <typename Rule>
void checkPixels(PX_Context& context, Rule expected) {
    int wrong = 0;
    for (int32_t y = 0; y < context.getHeight(); ++y) {
        for (int32_t x = 0; x < context.getWidth(); ++x) {
            const uint32_t got = word(context.getPixel(x, y));
            const uint32_t want = word(expected(x, y));
            if (got != want && ++wrong <= 5)
                BOOST_ERROR("pixel (" << x << ", " << y << "): " << std::hex << got << " != " << want);
        }
    }
    BOOST_TEST(wrong == 0);
}

bool inside(int32_t v, int32_t lo, int32_t hi) {
    return lo <= v && v <= hi;
}

struct GreenLeft : PathShader {
    void shade(float x, float y, PX_Colour& colour) override {
        if (x < 15.0f) colour.green = 1.0f;
        lastX = x;
        lastY = y;
    }
    float lastX = 0, lastY = 0;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_Context_Fill_suite)

// A square on whole pixels: four full sub-rows per pixel, alpha 255, nothing else touched.
BOOST_AUTO_TEST_CASE(a_square_fills_its_pixels_exactly) {
    auto context = redContext(32, 32);
    const auto square = box(10, 10, 20, 20);
    context->fillPolygon(square.data(), 4);
    checkPixels(*context,
                [](int32_t x, int32_t y) { return inside(x, 10, 19) && inside(y, 10, 19) ? kRed : kNone; });
    RenderingTest::writePicture(*context, "fill_square");
}

BOOST_AUTO_TEST_CASE(half_covered_columns_get_alpha_127) {
    auto context = redContext(32, 32);
    const auto square = box(10.5f, 10, 20.5f, 20);
    context->fillPolygon(square.data(), 4);
    const PX_Pixel half = pixel(127, 0, 0, 127);
    checkPixels(*context, [&](int32_t x, int32_t y) {
        if (!inside(y, 10, 19)) return kNone;
        if (x == 10 || x == 20) return half;
        return inside(x, 11, 19) ? kRed : kNone;
    });
    // The two variants find the same coverage.
    for (int variant = 0; variant < 2; ++variant) {
        auto other = redContext(32, 32);
        if (variant == 0) other->fillPolygonCoverage(square.data(), 4);
        if (variant == 1) other->fillPolygonCrossings(square.data(), 4);
        BOOST_TEST_CONTEXT("variant " << variant) {
            checkPixels(*other, [&](int32_t x, int32_t y) { return context->getPixel(x, y); });
        }
    }
}

// The last pixel row, and rows wider than the buffer on both sides, are filled whole.
BOOST_AUTO_TEST_CASE(shapes_at_and_beyond_the_edges) {
    auto context = redContext(32, 32);
    const auto bottom = box(0, 28, 8, 32);
    const auto wide = box(-10, 5, 50, 8);
    context->fillPolygon(bottom.data(), 4);
    context->fillPolygon(wide.data(), 4);
    checkPixels(*context, [](int32_t x, int32_t y) {
        return (inside(y, 5, 7) || (inside(x, 0, 7) && inside(y, 28, 31))) ? kRed : kNone;
    });
}

// Non-zero winding: an inner square running the other way cuts a hole; the same way it does not.
BOOST_AUTO_TEST_CASE(sub_paths_follow_the_non_zero_rule) {
    const PX_Point ring[] = {{2, 2}, {14, 2}, {14, 14}, {2, 14}, {-10000, -10000},
                             {5, 5}, {5, 11}, {11, 11}, {11, 5}};
    const PX_Point twice[] = {{2, 2}, {14, 2}, {14, 14}, {2, 14}, {-10000, -10000},
                              {5, 5}, {11, 5}, {11, 11}, {5, 11}};
    auto context = redContext(16, 16);
    context->fillPolygon(ring, 9);
    checkPixels(*context, [](int32_t x, int32_t y) {
        const bool outer = inside(x, 2, 13) && inside(y, 2, 13);
        const bool hole = inside(x, 5, 10) && inside(y, 5, 10);
        return outer && !hole ? kRed : kNone;
    });
    RenderingTest::writePicture(*context, "fill_ring");
    context->clear();
    context->fillPolygon(twice, 9);
    checkPixels(*context,
                [](int32_t x, int32_t y) { return inside(x, 2, 13) && inside(y, 2, 13) ? kRed : kNone; });
}

// A vertical gradient black (0) to white (1) is evaluated once per row from the shape's top: a shape
// four rows high gets the locations 0, 0.25, 0.5 and 0.75.
BOOST_AUTO_TEST_CASE(gradients_are_evaluated_per_row) {
    PX_Colour gradient;
    auto* white = new PX_Colour();
    white->setChannels(1, 1, 1, 1);
    white->setLocation(1);
    gradient.addChild(white);
    auto context = std::make_unique<PX_Context>();
    context->setSize(8, 8);
    context->setPaintColour(&gradient);
    const auto shape = box(2, 2, 6, 6);
    context->fillPolygon(shape.data(), 4);
    const uint8_t grey[] = {0, 63, 127, 191};
    checkPixels(*context, [&](int32_t x, int32_t y) {
        if (!inside(x, 2, 5) || !inside(y, 2, 5)) return kNone;
        const uint8_t g = grey[y - 2];
        return pixel(g, g, g, 255);
    });
    // fillPolygonWith paints with the colour for the call only.
    PX_Colour blue;
    blue.setChannels(0, 0, 1, 0.5f);
    const auto corner = box(0, 0, 1, 1);
    context->fillPolygonWith(corner.data(), 4, &blue);
    BOOST_TEST(word(context->getPixel(0, 0)) == word(pixel(0, 0, 127, 127)));
    BOOST_TEST(context->getPaintColour() == &gradient);
}

// Points map to device pixels as coordinate x scale + origin, for the edges, the rows and the
// gradient alike.
BOOST_AUTO_TEST_CASE(scale_and_origin_map_points_to_device_pixels) {
    auto context = redContext(16, 16);
    context->setScale(2.0f, 16, 16);
    context->setOrigin(3, 1);
    const auto square = box(0, 0, 4, 4);
    context->fillPolygon(square.data(), 4);
    checkPixels(*context,
                [](int32_t x, int32_t y) { return inside(x, 3, 10) && inside(y, 1, 8) ? kRed : kNone; });
}

BOOST_AUTO_TEST_CASE(the_clip_limits_the_fill) {
    auto context = redContext(16, 16);
    context->clipRect({5, 5, 4, 4});
    const auto all = box(-1, -1, 17, 17);
    context->fillPolygon(all.data(), 4);
    checkPixels(*context,
                [](int32_t x, int32_t y) { return inside(x, 5, 8) && inside(y, 5, 8) ? kRed : kNone; });
    context->clipRect({40, 40, 4, 4}); // an empty clip fills nothing
    context->clear();
    context->fillPolygon(all.data(), 4);
    checkPixels(*context, [](int32_t, int32_t) { return kNone; });
}

// Polygons without a shader are painted by runs of equal coverage per row: the same bytes as the
// column-by-column scan (switched on for the second context), over a background of every kind of
// pixel, for a table of fractional rectangles, rings, narrow, slanted and self-crossing shapes,
// edges at the sampled heights, clips, scales, origins, colours and gradients, and for
// rectangles, outlines, quadrilaterals and circles drawn at random. The third context draws each
// shape twice, the background painted again in between: its second fill comes from the runs the
// first one kept, and must give the same bytes.
BOOST_AUTO_TEST_CASE(coverage_runs_give_the_pixels_of_the_column_scan) {
    constexpr int32_t kW = 48, kH = 40;
    PX_Colour gradient;
    auto* end = new PX_Colour();
    end->setChannels(0.2f, 1, 0.6f, 0.4f);
    end->setLocation(1);
    gradient.setChannels(1, 0.3f, 0, 0.9f);
    gradient.addChild(end);
    struct Setup {
        float scale, originX, originY;
        PX_Rect clip;
        int32_t colour; // 0 opaque, 1 translucent, 2 nearly invisible, 3 the gradient
    };
    auto paintBackground = [](PX_Context& context) {
        for (int32_t y = 0; y < kH; ++y) {
            for (int32_t x = 0; x < kW; ++x) {
                const auto a = static_cast<uint8_t>((x * 37 + y * 11) % 256);
                context.setPixel(x, y, pixel(a / 2, a / 3, a, a));
            }
        }
    };
    auto paintBoth = [&](const Setup& setup, auto&& draw) {
        std::unique_ptr<PX_Context> contexts[3];
        for (int32_t k = 0; k < 3; ++k) {
            auto& context = contexts[k];
            context = std::make_unique<PX_Context>();
            context->setSize(kW, kH);
            context->setCoverageRuns(k != 1);
            if (k == 0) context->setCoverageCacheBudget(0);
            paintBackground(*context);
            context->setScale(setup.scale, kW, kH);
            context->setOrigin(setup.originX, setup.originY);
            context->clipRect(setup.clip);
            if (setup.colour == 3)
                context->setPaintColour(&gradient);
            else
                context->setPaintColour(0.9f, 0.5f, 0.1f,
                                        setup.colour == 0   ? 1.0f
                                        : setup.colour == 1 ? 0.45f
                                                            : 0.0045f);
            draw(*context);
            if (k != 2) continue;
            paintBackground(*context);
            draw(*context);
        }
        const size_t bytes = sizeof(PX_Pixel) * kW * kH;
        return std::memcmp(contexts[0]->getPixels(), contexts[1]->getPixels(), bytes) == 0 &&
               std::memcmp(contexts[0]->getPixels(), contexts[2]->getPixels(), bytes) == 0;
    };
    const PX_Point kSep{-10000, -10000};
    const std::vector<std::vector<PX_Point>> shapes = {
        box(10, 10, 20, 20),
        box(10.5f, 10.25f, 20.7f, 20.3f),
        box(3.3f, 4.1f, 3.6f, 30.9f),                                       // inside one column
        box(-5.2f, 2.6f, 60.1f, 9.4f),                                      // beyond both sides
        box(-9.0f, 1.5f, -2.0f, 8.0f),                                      // wholly left
        box(46.7f, 0, 49.2f, 41.5f),                                        // over the right edge
        box(5.125f, 3.375f, 17.0f, 9.625f),                                 // edges at sampled heights
        box(7, 8.875f, 9.5f, 12),                                           // one edge at a sampled height
        {{20.25f, 2.5f}, {20.25f, 30.5f}, {40.75f, 30.5f}, {40.75f, 2.5f}}, // the other direction
        {{2.2f, 2.2f},
         {14.8f, 2.2f},
         {14.8f, 14.6f},
         {2.2f, 14.6f},
         kSep,
         {2.7f, 3.1f},
         {2.7f, 13.3f},
         {14.3f, 13.3f},
         {14.3f, 3.1f}}, // a ring, both edges in one column
        {{2, 2}, {14, 2}, {14, 14}, {2, 14}, kSep, {5, 5}, {11, 5}, {11, 11}, {5, 11}}, // the same way
        {{4.4f, 3.3f}, {30.2f, 3.3f}, {30.2f, 8.8f}, {12.6f, 8.8f}, {12.6f, 25.1f}, {4.4f, 25.1f}}, // an L
        {{3, 3},
         {20.5f, 3},
         {20.5f, 20.5f},
         {10.5f, 20.5f},
         {10.5f, 10.5f},
         {30.2f, 10.5f},
         {30.2f, 30},
         {3, 30}},                                                       // crossing itself
        box(8.3f, 6.1f, 8.3f, 22.0f),                                    // no width
        {{3.2f, 30.7f}, {24.6f, 1.3f}, {44.9f, 35.2f}},                  // a triangle
        {{24, 2}, {30, 36}, {6, 14}, {42, 14}, {18, 36}},                // a star, crossing itself
        {{5.5f, 5.5f}, {40.25f, 7.125f}, {38.5f, 33.375f}, {7.75f, 30}}, // slanted, at sampled heights
    };
    const std::vector<Setup> setups = {
        {1, 0, 0, {0, 0, kW, kH}, 0},
        {1, 0, 0, {0, 0, kW, kH}, 1},
        {1, 0, 0, {0, 0, kW, kH}, 2},
        {1, 0, 0, {0, 0, kW, kH}, 3},
        {1, 0, 0, {6.5f, 4.2f, 17.3f, 20.6f}, 0},
        {1, 0, 0, {11, 0, 3, kH}, 1},
        {1.5f, 0, 0, {0, 0, kW, kH}, 1},
        {2, 0, 0, {3.25f, 2.5f, 9.5f, 7.75f}, 3},
        {0.75f, 0, 0, {0, 0, 64, 64}, 0},
        {1, 2.5f, -1.25f, {0, 0, kW, kH}, 1},
        {1.25f, 3, 1, {-5, -5, 80, 80}, 3},
    };
    for (size_t s = 0; s < setups.size(); ++s) {
        for (size_t i = 0; i < shapes.size(); ++i) {
            const auto& points = shapes[i];
            BOOST_TEST(paintBoth(setups[s],
                                 [&](PX_Context& c) {
                                     c.fillPolygon(points.data(), static_cast<int32_t>(points.size()));
                                 }),
                       "shape " << i << ", setup " << s);
        }
        BOOST_TEST(paintBoth(setups[s],
                             [&](PX_Context& c) {
                                 c.drawCircle({22.3f, 18.6f}, 13.4f, 1.7f);
                             }),
                   "circle, setup " << s);
        for (const float width : {0.8f, 1.0f, 1.5f, 2.0f, 3.3f}) {
            BOOST_TEST(paintBoth(setups[s],
                                 [&](PX_Context& c) {
                                     c.drawRect({4.5f, 3.5f, 30.25f, 20.7f}, width);
                                 }),
                       "outline " << width << ", setup " << s);
        }
    }
    // Drawn at random on quarters, eighths and any float: rectangles, outlines, quadrilaterals and
    // circles.
    uint32_t seed = 12345;
    auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    int32_t differing = 0;
    for (int32_t round = 0; round < 600; ++round) {
        const float grid = round % 3 == 0 ? 4.0f : round % 3 == 1 ? 8.0f : 0.0f;
        auto at = [&](float lo, float hi) {
            const float v = next(lo, hi);
            return grid > 0.0f ? std::round(v * grid) / grid : v;
        };
        const Setup setup{round % 4 == 0 ? 1.0f : next(0.5f, 2.5f),
                          at(-3, 3),
                          at(-3, 3),
                          {at(-4, 20), at(-4, 20), at(5, 50), at(5, 50)},
                          static_cast<int32_t>(round / 4 % 4)};
        const float x = at(-8, 44), y = at(-8, 36), w = at(0, 30), h = at(0, 30);
        const float stroke = at(0.25f, 4);
        const PX_Point quad[] = {
            {x, y}, {x + w, y + at(-5, 5)}, {x + w + at(-5, 5), y + h}, {x + at(-5, 5), y + h}};
        bool same = true;
        switch (round % 4) {
        case 0:
            same = paintBoth(setup, [&](PX_Context& c) {
                const auto points = box(x, y, x + w, y + h);
                c.fillPolygon(points.data(), 4);
            });
            break;
        case 1:
            same = paintBoth(setup, [&](PX_Context& c) { c.drawRect({x, y, w, h}, stroke); });
            break;
        case 2:
            same = paintBoth(setup, [&](PX_Context& c) { c.fillPolygon(quad, 4); });
            break;
        default:
            same = paintBoth(setup, [&](PX_Context& c) { c.drawCircle({x, y}, w * 0.5f, stroke); });
            break;
        }
        if (!same) ++differing;
    }
    BOOST_TEST(differing == 0);
}

// Inside a clip a fill paints exactly what it paints without one, whatever part of the shape the
// clip cuts away: fractional rectangles, a ring with a hole, a self-crossing star, half a shape
// off the buffer's left, over a half-transparent background, at scale 1 and 1.5.
BOOST_AUTO_TEST_CASE(a_clip_changes_no_pixel_inside_it) {
    const std::vector<std::vector<PX_Point>> shapes = {
        box(2.3f, 1.6f, 37.7f, 20.2f),
        box(-6.5f, 3.25f, 12.5f, 27.75f),
        {{4, 4},
         {36, 4},
         {36, 26},
         {4, 26},
         {-10000, -10000},
         {8.5f, 8.5f},
         {8.5f, 21.5f},
         {31.5f, 21.5f},
         {31.5f, 8.5f}},
        {{20, 1}, {27, 28}, {3, 10}, {37, 10}, {13, 28}},
    };
    const PX_Rect clips[] = {
        {0, 0, 40, 30}, {10.4f, 5, 12, 9}, {0, 12, 7, 40}, {25, 0, 30, 8}, {38, 2, 9, 9}};
    for (const float scale : {1.0f, 1.5f}) {
        for (size_t s = 0; s < shapes.size(); ++s) {
            auto whole = redContext(64, 48);
            whole->setScale(scale, 64, 48);
            whole->setPaintColour(0.2f, 0.4f, 0.9f, 0.5f);
            whole->fillPolygon(box(0, 0, 64, 48).data(), 4);
            whole->setPaintColour(0.9f, 0.6f, 0.1f, 0.8f);
            whole->fillPolygon(shapes[s].data(), static_cast<int32_t>(shapes[s].size()));
            for (const PX_Rect& clip : clips) {
                auto part = redContext(64, 48);
                part->setScale(scale, 64, 48);
                part->setPaintColour(0.2f, 0.4f, 0.9f, 0.5f);
                part->fillPolygon(box(0, 0, 64, 48).data(), 4);
                part->clipRect(clip);
                part->setPaintColour(0.9f, 0.6f, 0.1f, 0.8f);
                part->fillPolygon(shapes[s].data(), static_cast<int32_t>(shapes[s].size()));
                const PX_Rect& c = part->getClip();
                int32_t wrong = 0;
                for (int32_t y = 0; y < 48; ++y)
                    for (int32_t x = 0; x < 64; ++x) {
                        const bool in = x >= static_cast<int32_t>(c.x * scale) &&
                                        y >= static_cast<int32_t>(c.y * scale) &&
                                        x < static_cast<int32_t>(std::ceil((c.x + c.w) * scale)) &&
                                        y < static_cast<int32_t>(std::ceil((c.y + c.h) * scale));
                        if (in && !(part->getPixel(x, y) == whole->getPixel(x, y))) ++wrong;
                    }
                BOOST_TEST(wrong == 0, "shape " << s << " scale " << scale << " clip " << c.x << "," << c.y);
            }
        }
    }
}

// Work no pixel shows is skipped: a colour below one alpha step at full coverage, a shape wholly
// right of the clip; the pixels under them stay as they were.
BOOST_AUTO_TEST_CASE(invisible_fills_leave_the_pixels) {
    auto context = redContext(20, 20);
    const auto square = box(2, 2, 18, 18);
    context->fillPolygon(square.data(), 4);
    const uint64_t before = pixelHash(*context);
    context->setPaintColour(0.0f, 1.0f, 0.0f, 0.0039f); // 255 x alpha < 1
    context->fillPolygon(square.data(), 4);
    BOOST_TEST(pixelHash(*context) == before);
    context->setPaintColour(0.0f, 1.0f, 0.0f, 0.004f); // one step: every covered pixel changes
    context->fillPolygon(square.data(), 4);
    BOOST_TEST(pixelHash(*context) != before);
    context->clear();
    context->fillPolygon(square.data(), 4);
    const uint64_t red = pixelHash(*context);
    context->clipRect({0, 0, 10, 20});
    context->setPaintColour(0.0f, 0.0f, 1.0f, 1.0f);
    const auto right = box(11, 0, 20, 20);
    context->fillPolygon(right.data(), 4);
    BOOST_TEST(pixelHash(*context) == red);
}

// The shader sees each pixel's centre relative to the origin and may recolour it.
BOOST_AUTO_TEST_CASE(a_shader_recolours_each_pixel) {
    auto context = redContext(32, 8);
    context->setOrigin(2, 0);
    GreenLeft shader;
    const auto band = box(8, 2, 18, 4); // device columns 10 .. 19
    context->fillPolygon(band.data(), 4, &shader);
    checkPixels(*context, [](int32_t x, int32_t y) {
        if (!inside(y, 2, 3) || !inside(x, 10, 19)) return kNone;
        return x - 2 + 0.5f < 15.0f ? pixel(255, 255, 0, 255) : kRed;
    });
    BOOST_TEST(shader.lastX == 17.5f);
    BOOST_TEST(shader.lastY == 3.5f);
}

BOOST_AUTO_TEST_CASE(a_missing_paint_colour_is_logged_and_replaced_by_the_plain_colour) {
    auto context = std::make_unique<PX_Context>();
    context->setSize(4, 4);
    PX_Test::LogCapture log;
    const auto square = box(0, 0, 2, 2);
    context->fillPolygon(square.data(), 4);
    BOOST_TEST(log.contains("PaintColour is NULL"));
    BOOST_TEST(word(context->getPixel(1, 1)) == word(pixel(0, 0, 0, 255)));
}

// The caller's points are only read: an open stroke makes a band with flat ends, a closed one a
// ring, from arrays exactly as long as their points.
BOOST_AUTO_TEST_CASE(strokes_fill_their_outline) {
    auto context = redContext(20, 20);
    context->setOrigin(5, 5);
    const std::vector<PX_Point> line = {{0, 0}, {10, 0}};
    context->strokePolyline(line.data(), 2, 2.0f, false);
    checkPixels(*context,
                [](int32_t x, int32_t y) { return inside(x, 5, 14) && inside(y, 4, 5) ? kRed : kNone; });

    context->clear();
    context->setOrigin(0, 0);
    const std::vector<PX_Point> square = {{4, 4}, {4, 14}, {14, 14}, {14, 4}};
    context->strokePolyline(square.data(), 4, 2.0f, true);
    checkPixels(*context, [](int32_t x, int32_t y) {
        const bool outer = inside(x, 3, 14) && inside(y, 3, 14);
        const bool hole = inside(x, 5, 12) && inside(y, 5, 12);
        return outer && !hole ? kRed : kNone;
    });
    context->clear();
    context->drawRect({4, 4, 10, 10}, 2.0f); // the same outline
    checkPixels(*context, [](int32_t x, int32_t y) {
        const bool outer = inside(x, 3, 14) && inside(y, 3, 14);
        const bool hole = inside(x, 5, 12) && inside(y, 5, 12);
        return outer && !hole ? kRed : kNone;
    });
}

BOOST_AUTO_TEST_CASE(accumulateCoverage_adds_the_covered_fraction_of_each_column) {
    const struct {
        float start, end;
        std::vector<float> expected; // columns 0 .. 5
    } cases[] = {
        {2.25f, 2.75f, {0, 0, 0.5f, 0, 0, 0}}, {2.25f, 4.5f, {0, 0, 0.75f, 1, 0.5f, 0}},
        {-3.0f, 1.5f, {1, 0.5f, 0, 0, 0, 0}},  // the start limited to 0
        {3.0f, 5.0f, {0, 0, 0, 1, 1, 0}},      // whole columns
        {-5.0f, -1.0f, {0, 0, 0, 0, 0, 0}},    // before the row
        {3001.0f, 3005.0f, {0, 0, 0, 0, 0, 0}} // beyond column 3000
    };
    for (const auto& c : cases) {
        std::vector<float> row(4097, 0.0f);
        PX_Context::accumulateCoverage(c.start, c.end, row.data());
        BOOST_TEST_CONTEXT("span " << c.start << " .. " << c.end) {
            for (size_t k = 0; k < c.expected.size(); ++k) BOOST_TEST(row[k] == c.expected[k]);
        }
    }
    std::vector<float> row(4097, 0.0f);
    PX_Test::LogCapture log;
    PX_Context::accumulateCoverage(2.0f, 2.0f, row.data());
    BOOST_TEST(log.contains("out of order or same"));
    PX_Context::accumulateCoverage(10.0f, 1e30f, row.data()); // the end limited to the row
    BOOST_TEST(row[4000] == 0.0f);
    BOOST_TEST(row[3999] == 1.0f);
}

// The variants take the points as one polygon; two identical neighbouring edges (a bridge walked
// there and back) are dropped with a log line.
BOOST_AUTO_TEST_CASE(variants_drop_bridge_segments) {
    // A square with a hole reached by a cut from its top edge, walked down and back up.
    const PX_Point keyhole[] = {{2, 2}, {6, 2}, {6, 4}, {4, 4},  {4, 8},   {8, 8},
                                {8, 4}, {6, 4}, {6, 2}, {10, 2}, {10, 10}, {2, 10}};
    for (int variant = 0; variant < 2; ++variant) {
        auto context = redContext(12, 12);
        PX_Test::LogCapture log;
        if (variant == 0) context->fillPolygonCoverage(keyhole, 12);
        if (variant == 1) context->fillPolygonCrossings(keyhole, 12);
        BOOST_TEST_CONTEXT("variant " << variant) {
            BOOST_TEST(log.contains("found bridge segments"));
            checkPixels(*context, [](int32_t x, int32_t y) {
                const bool outer = inside(x, 2, 9) && inside(y, 2, 9);
                const bool hole = inside(x, 4, 7) && inside(y, 4, 7);
                return outer && !hole ? kRed : kNone;
            });
        }
    }
}

// More than 3997 edges, or columns beyond 4096, are cut and logged once per context.
BOOST_AUTO_TEST_CASE(tables_are_never_overrun) {
    std::vector<PX_Point> zigzag;
    for (int i = 0; i < 5000; ++i)
        zigzag.push_back({static_cast<float>(i % 2) * 10.0f, static_cast<float>(i) * 0.01f});
    auto context = redContext(16, 64);
    PX_Test::LogCapture log;
    context->fillPolygon(zigzag.data(), static_cast<int32_t>(zigzag.size()));
    context->fillPolygon(zigzag.data(), static_cast<int32_t>(zigzag.size()));
    context->fillPolygonCrossings(zigzag.data(), static_cast<int32_t>(zigzag.size()));
    int logged = 0;
    for (const std::string& piece : log.pieces()) logged += piece.find("3997") != std::string::npos;
    BOOST_TEST(logged == 1);

    auto wide = redContext(5000, 2);
    const auto all = box(0, 0, 5000, 2);
    wide->fillPolygon(all.data(), 4);
    wide->fillPolygonCoverage(all.data(), 4);
    BOOST_TEST(word(wide->getPixel(4095, 1)) == word(kRed));
    BOOST_TEST(word(wide->getPixel(4096, 1)) == word(kNone));
    BOOST_TEST(log.contains("4096"));

    std::vector<PX_Point> longStroke;
    for (int i = 0; i < 6000; ++i)
        longStroke.push_back({static_cast<float>(i % 7), static_cast<float>(i) * 0.01f});
    context->strokePolyline(longStroke.data(), static_cast<int32_t>(longStroke.size()), 1.0f, true);
    BOOST_TEST(log.contains("stroke"));
}

// Circles: k = trunc(radius) points per quarter (1 .. 64), pinned by the bytes of the picture.
BOOST_AUTO_TEST_CASE(circles_from_the_polynomial) {
    auto context = std::make_unique<PX_Context>();
    context->setSize(160, 100);
    context->setPaintColour(0x2060C0FFu);
    const struct {
        float x, y, radius, width;
    } circles[] = {{10, 10, 0.5f, 1}, {30, 10, 1.9f, 1},  {60, 25, 5, 1.5f},
                   {110, 50, 40, 3},  {40, 70, 25, 0.7f}, {140, 85, 100, 1}};
    for (const auto& c : circles) context->drawCircle({c.x, c.y}, c.radius, c.width);
    RenderingTest::writePicture(*context, "circles");
    BOOST_TEST(pixelHash(*context) == 18330413170043024226ull);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(PX_Context_Scene_suite)

// The whole scene, pinned by its bytes; its picture is rendering-pictures/scene.png.
BOOST_AUTO_TEST_CASE(the_test_scene) {
    auto context = std::make_unique<PX_Context>();
    context->setSize(230, 170);
    const RenderingScene::Colours colours;
    RenderingScene::draw(*context, colours, 230, 170);
    RenderingTest::writePicture(*context, "scene");
    BOOST_TEST(pixelHash(*context) == 10153966437666783117ull);
}

BOOST_AUTO_TEST_SUITE_END()
