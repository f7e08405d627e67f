#include "PX_View/render/PX_NoiseRenderers.h"

#include "PX_View/render/PX_Colour.h"
#include "tests/rendering/RenderingTestKit.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

using RenderingTest::pixelHash;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The pictures' fixture: opaque grey, a transparent band (columns 0 to 7) and a half-transparent
// one (columns 8 to 15), so a picture shows that the renderers keep the alpha.
std::unique_ptr<PX_Context> banded(int32_t w, int32_t h) {
    auto c = std::make_unique<PX_Context>();
    c->setSize(w, h);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t a = x < 8 ? 0 : x < 16 ? 128 : 255;
            c->setPixel(x, y, PX_Pixel{a, a, a, a});
        }
    }
    return c;
}

// Every pixel's alpha is the fixture's and no colour byte exceeds it (premultiplied).
void checkAlphaKept(PX_Context& c) {
    auto fixture = banded(c.getWidth(), c.getHeight());
    int32_t wrong = 0;
    for (int32_t y = 0; y < c.getHeight(); ++y) {
        for (int32_t x = 0; x < c.getWidth(); ++x) {
            const PX_Pixel p = c.getPixel(x, y);
            if (p.a != fixture->getPixel(x, y).a || p.r > p.a || p.g > p.a || p.b > p.a) ++wrong;
        }
    }
    BOOST_TEST(wrong == 0);
}

void blueToYellow(PX_Colour& gradient) {
    gradient.setChannels(0.1f, 0.2f, 0.8f, 1.0f);
    auto* e = new PX_Colour();
    e->setChannels(1.0f, 0.9f, 0.2f, 1.0f);
    e->setLocation(1.0f);
    gradient.addChild(e);
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_NoiseRenderers_suite)

BOOST_AUTO_TEST_CASE(noise2_is_zero_on_the_lattice_and_for_coordinates_that_are_no_number) {
    // Negative and huge coordinates reach cells the 32-bit truncation got wrong (a negative index
    // before the table, an overflow beyond 2^31); the sanitizers watch the reads.
    const double points[][2] = {{0, 0},         {3, 7},       {-1, -1},    {-5000, 2},
                                {-4097, -4096}, {4.3e9, 1},   {-4.3e9, 5}, {1e300, -1e300},
                                {kInf, 0.5},    {0.5, -kInf}, {kNaN, 0.25}};
    for (const auto& xy : points) BOOST_TEST(noise2(xy[0], xy[1]) == 0.0, xy[0] << ", " << xy[1]);
}

BOOST_AUTO_TEST_CASE(noise2_is_fixed_by_its_own_tables_and_continuous_across_cells) {
    // The tables come from a fixed seed: the same values in every process.
    BOOST_TEST(noise2(0.5, 0.25) == 0.35700480002747437, boost::test_tools::tolerance(1e-12));
    BOOST_TEST(noise2(-2.75, 11.5) == 0.49780038164295304, boost::test_tools::tolerance(1e-12));
    // Far negative coordinates give values as ordinary as positive ones, within 0.75 in size.
    for (const double x : {-10000.3, -4096.5, -0.5, 0.5, 9999.7}) {
        const double v = noise2(x, 0.37);
        BOOST_TEST(std::abs(v) < 0.75, x);
        BOOST_TEST(std::abs(noise2(x + 1e-7, 0.37) - v) < 1e-5, x); // no jump inside a cell
    }
    BOOST_TEST(std::abs(noise2(2.0 - 1e-9, 0.4) - noise2(2.0, 0.4)) < 1e-6); // nor at its border
}

BOOST_AUTO_TEST_CASE(perlinNoise2D_sums_the_octaves_and_skips_those_without_a_scale) {
    const double x = 0.3, y = 0.7;
    const double sum3 = noise2(x, y) + noise2(2 * x, 2 * y) / 2 + noise2(4 * x, 4 * y) / 4;
    BOOST_TEST(perlinNoise2D(x, y, 2, 2, 3) == sum3, boost::test_tools::tolerance(1e-12));
    BOOST_TEST(perlinNoise2D(x, y, 2, 2, 0) == 0.0);
    BOOST_TEST(perlinNoise2D(x, y, 2, 2, -5) == 0.0);
    // Alpha 0 makes every later scale 0, alpha NaN or infinite makes it no number: only the first
    // octave counts instead of a NaN reaching the pixels.
    for (const double alpha : {0.0, kNaN, kInf, -kInf})
        BOOST_TEST(perlinNoise2D(x, y, alpha, 2, 9) == noise2(x, y), alpha);
    // Beta infinite sends the later octaves off every cell: they add nothing.
    BOOST_TEST(perlinNoise2D(x, y, 2, kInf, 9) == noise2(x, y));
    // A tiny alpha makes huge terms but never a non-finite sum.
    BOOST_TEST(std::isfinite(perlinNoise2D(x, y, 1e-200, 1.5, 9)));
}

BOOST_AUTO_TEST_CASE(perlin_images_are_golden_and_keep_the_alpha) {
    auto grey = banded(96, 64);
    renderPerlinNoise(grey.get(), 4, 4, 2, 2, 6);
    checkAlphaKept(*grey);
    RenderingTest::writePicture(*grey, "noise_perlin_grey");
    BOOST_TEST(pixelHash(*grey) == 16272970779803786043ull); // looked at in the picture

    PX_Colour gradient;
    blueToYellow(gradient);
    auto coloured = banded(96, 64);
    renderPerlinNoiseGradient(coloured.get(), 4, 4, 2, 2, 6, gradient);
    checkAlphaKept(*coloured);
    RenderingTest::writePicture(*coloured, "noise_perlin_gradient");
    BOOST_TEST(pixelHash(*coloured) == 17121821927090452131ull); // looked at in the picture

    // The normalised image reaches both ends of the range on opaque pixels.
    uint8_t low = 255, high = 0;
    for (int32_t y = 0; y < 64; ++y) {
        for (int32_t x = 16; x < 96; ++x) {
            low = std::min(low, grey->getPixel(x, y).r);
            high = std::max(high, grey->getPixel(x, y).r);
        }
    }
    BOOST_TEST(low == 0);
    BOOST_TEST(high == 255);
}

BOOST_AUTO_TEST_CASE(an_image_of_equal_values_takes_the_middle) {
    // Zoom 0: every pixel samples noise2(0, 0) = 0, so the range is empty.
    auto grey = banded(20, 3);
    renderPerlinNoise(grey.get(), 0, 0, 2, 2, 8);
    BOOST_TEST(RenderingTest::word(grey->getPixel(19, 1)) == 0xFF7F7F7Fu);
    BOOST_TEST(RenderingTest::word(grey->getPixel(10, 1)) == 0x80404040u);
    BOOST_TEST(RenderingTest::word(grey->getPixel(2, 1)) == 0u);

    PX_Colour gradient;
    blueToYellow(gradient);
    auto coloured = banded(20, 3);
    renderPerlinNoiseGradient(coloured.get(), 0, 0, 2, 2, 8, gradient);
    // The gradient's middle (0.55, 0.55, 0.5) as bytes 140, 140, 127, scaled by the alpha.
    BOOST_TEST(RenderingTest::word(coloured->getPixel(19, 1)) == 0xFF7F8C8Cu);
    BOOST_TEST(RenderingTest::word(coloured->getPixel(10, 1)) == 0x80404646u);
    BOOST_TEST(RenderingTest::word(coloured->getPixel(2, 1)) == 0u);
}

BOOST_AUTO_TEST_CASE(renderers_leave_empty_contexts_and_survive_any_argument) {
    PX_Colour gradient;
    blueToYellow(gradient);
    for (const auto& [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
        PX_Context empty;
        empty.setSize(w, h);
        renderPerlinNoise(&empty, 1, 1, 2, 2, 8);
        renderPerlinNoiseGradient(&empty, 1, 1, 2, 2, 8, gradient);
        renderCellularNoise(&empty, 1, 1);
        BOOST_TEST(empty.getWidth() == w);
        BOOST_TEST(empty.getHeight() == h);
    }
    renderPerlinNoise(nullptr, 1, 1, 2, 2, 8);
    renderCellularNoise(nullptr, 1, 1);

    // A skin stores its floats unchecked: negative, huge and non-finite zooms and factors keep the
    // alpha and the premultiplied bytes.
    const double odd[] = {-3.0, -1e12, 1e12, kNaN, kInf, 0.0};
    for (const double v : odd) {
        auto c = banded(24, 10);
        renderPerlinNoise(c.get(), v, 1, 2, 2, 4);
        renderPerlinNoise(c.get(), 1, 1, v, v, 4);
        renderPerlinNoiseGradient(c.get(), v, v, v, 2, 4, gradient);
        renderCellularNoise(c.get(), -7, static_cast<float>(v));
        checkAlphaKept(*c);
    }
}

BOOST_AUTO_TEST_CASE(cellular_noise_follows_its_seed) {
    const auto render = [](int32_t seed) {
        auto c = banded(96, 64);
        renderCellularNoise(c.get(), seed, 3.0f);
        return c;
    };
    auto a = render(42), b = render(42), other = render(43);
    BOOST_TEST(pixelHash(*a) == pixelHash(*b));
    BOOST_TEST(pixelHash(*a) != pixelHash(*other));
    checkAlphaKept(*a);
    RenderingTest::writePicture(*a, "noise_cellular");
    BOOST_TEST(pixelHash(*a) == 14793281733775344540ull); // looked at in the picture

    // Squared distances of the nearest point, at most 1; the hash wraps without fault at the ends
    // of the 32-bit cells and seeds.
    for (const float x : {0.0f, 0.5f, -3.25f, 1e9f, -1e9f, 3e38f, -3e38f}) {
        for (const int32_t seed : {0, 1, INT32_MAX, INT32_MIN}) {
            const float v = cellularNoise(x, x / 2, seed);
            BOOST_TEST((v >= 0.0f && v <= 1.0f), x << " seed " << seed);
        }
    }
    BOOST_TEST(cellularNoise(std::nanf(""), 1.0f, 3) == 0.0f);
    BOOST_TEST(cellularNoise(1.0f, INFINITY, 3) == 0.0f);
    // The distance function decides the ranking; a null one is the squared distance.
    BOOST_TEST(cellularNoise(2.5f, 1.5f, 9, nullptr) == cellularNoise(2.5f, 1.5f, 9));
    const auto far = [](float, float, float, float) { return 5.0f; };
    BOOST_TEST(cellularNoise(2.5f, 1.5f, 9, far) == 1.0f);
}

BOOST_AUTO_TEST_SUITE_END()
