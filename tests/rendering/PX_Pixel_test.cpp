/*
 * Pins PX_Pixel's premultiplied 8-bit blending to exact bytes: every blend mode on one opaque pair
 * and on translucent pairs, sources that must leave the destination unchanged, a colour-burn edge
 * case, and the float-to-byte conversion of fromColour. Each case copies a fresh destination,
 * blends once and compares the packed word, so any change in rounding shows up as a byte
 * difference.
 */
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Pixel.h"
#include "tests/rendering/RenderingTestKit.h"

#include <boost/test/unit_test.hpp>

#include <limits>

using RenderingTest::pixel;
using RenderingTest::word;

BOOST_AUTO_TEST_SUITE(PX_Pixel_suite)

// Premultiplied 8-bit arithmetic, (x * y + 255) >> 8, pinned for every mode on one pair of opaque
// pixels and for the source-over, multiply and screen of translucent sources.
BOOST_AUTO_TEST_CASE(blend_modes_give_their_exact_bytes) {
    // Worked multiply: red (100 x 200 + 255) >> 8 = 79 and blue (50 x 200 + 255) >> 8 = 40; screen
    // is d + s minus that product, so 100 + 200 - 79 = 221.
    const PX_Pixel d = pixel(100, 200, 50, 255);
    const PX_Pixel s = pixel(200, 100, 200, 255);
    const PX_Pixel opaque[] = {
        s,                         // 0 selected: source-over
        s,                         // 1 normal
        pixel(79, 79, 40, 255),    // 2 multiply
        pixel(221, 221, 210, 255), // 3 screen
        pixel(156, 188, 78, 255),  // 4 overlay
        pixel(100, 100, 50, 255),  // 5 darken
        pixel(200, 200, 200, 255), // 6 lighten
        pixel(255, 255, 231, 255), // 7 colour dodge
        pixel(58, 115, 0, 255),    // 8 colour burn
        pixel(100, 100, 150, 255), // 9 difference
        pixel(1, 0, 1, 255),       // 10 colour
        d,                         // 11: nothing
    };
    // The loop runs one code past colour, so an unknown mode code is checked as well.
    for (int mode = 0; mode < 12; ++mode) {
        PX_Pixel p = d;
        p.blend(s, mode);
        BOOST_TEST_CONTEXT("mode " << mode) {
            BOOST_TEST(word(p) == word(opaque[mode]));
        }
    }
    // Worked source-over with alpha 128: red (200 x 127 + 255) >> 8 = 100, plus 64 gives 164;
    // alpha 255 x 127 rounds to 127, plus 128 gives 255, and a destination alpha of 100 gives 50 +
    // 128 = 178.
    const struct {
        int mode;
        PX_Pixel d, s, expected;
    } translucent[] = {
        {1, pixel(200, 100, 50, 255), pixel(64, 0, 0, 128), pixel(164, 50, 25, 255)},
        {1, pixel(200, 100, 50, 100), pixel(64, 0, 0, 128), pixel(164, 50, 25, 178)},
        {2, pixel(200, 100, 50, 255), pixel(64, 64, 64, 128), pixel(150, 75, 38, 255)},
        {3, pixel(200, 100, 50, 255), pixel(64, 64, 64, 128), pixel(214, 139, 101, 255)},
        {10, pixel(100, 50, 200, 128), pixel(64, 128, 32, 255), pixel(32, 64, 16, 255)},
        // Modes 4 to 9 on translucent pixels, both branches of overlay, dodge and burn.
        {4, pixel(120, 60, 30, 160), pixel(80, 100, 20, 128), pixel(155, 113, 26, 208)},
        {5, pixel(120, 60, 30, 160), pixel(80, 100, 20, 128), pixel(140, 97, 35, 208)},
        {6, pixel(120, 60, 30, 160), pixel(80, 100, 20, 128), pixel(150, 130, 38, 208)},
        {7, pixel(120, 60, 30, 160), pixel(80, 100, 20, 128), pixel(170, 147, 40, 208)},
        {8, pixel(120, 60, 30, 160), pixel(80, 100, 20, 128), pixel(138, 83, 22, 208)},
        {9, pixel(120, 60, 30, 160), pixel(80, 100, 20, 128), pixel(100, 100, 25, 208)},
        {4, pixel(40, 90, 150, 200), pixel(30, 20, 90, 100), pixel(40, 72, 185, 221)},
        {5, pixel(40, 90, 150, 200), pixel(30, 20, 90, 100), pixel(47, 75, 169, 221)},
        {6, pixel(40, 90, 150, 200), pixel(30, 20, 90, 100), pixel(55, 94, 181, 221)},
        {7, pixel(40, 90, 150, 200), pixel(30, 20, 90, 100), pixel(53, 103, 189, 221)},
        {8, pixel(40, 90, 150, 200), pixel(30, 20, 90, 100), pixel(30, 58, 167, 221)},
        {9, pixel(40, 90, 150, 200), pixel(30, 20, 90, 100), pixel(38, 78, 122, 221)},
    };
    for (const auto& c : translucent) {
        PX_Pixel p = c.d;
        p.blend(c.s, c.mode);
        BOOST_TEST_CONTEXT("mode " << c.mode) {
            BOOST_TEST(word(p) == word(c.expected));
        }
    }
}

BOOST_AUTO_TEST_CASE(neutral_sources_leave_the_destination) {
    const PX_Pixel opaque = pixel(37, 128, 250, 255);
    // A fully transparent black source contributes nothing in any defined mode.
    for (int mode = 0; mode <= 10; ++mode) {
        PX_Pixel p = opaque;
        p.blend(pixel(0, 0, 0, 0), mode);
        BOOST_TEST_CONTEXT("mode " << mode) {
            BOOST_TEST(word(p) == word(opaque));
        }
    }
    // Each source is the identity of its mode (black for difference and lighten, white for darken)
    // and is swept over every byte value.
    const struct {
        int mode;
        PX_Pixel s;
    } neutral[] = {{PX_Pixel::kDifference, pixel(0, 0, 0, 255)},
                   {PX_Pixel::kDarken, pixel(255, 255, 255, 255)},
                   {PX_Pixel::kLighten, pixel(0, 0, 0, 255)}};
    for (const auto& c : neutral) {
        for (int v = 0; v < 256; ++v) {
            PX_Pixel p = pixel(static_cast<uint8_t>(v), static_cast<uint8_t>(255 - v),
                               static_cast<uint8_t>(v / 2), 255);
            const PX_Pixel before = p;
            p.blend(c.s, c.mode);
            BOOST_TEST_CONTEXT("mode " << c.mode << " byte " << v) {
                BOOST_TEST(word(p) == word(before));
            }
        }
    }
    // (d x 255 + 255) >> 8 = d: a zero source over any byte.
    for (int v = 0; v < 256; ++v) {
        const uint8_t b = static_cast<uint8_t>(v);
        PX_Pixel p = pixel(b, b, b, b);
        // blendSourceOver is called directly here rather than through blend, on translucent grey
        // destinations from 0 to 255.
        p.blendSourceOver(pixel(0, 0, 0, 0));
        BOOST_TEST(word(p) == word(pixel(b, b, b, b)));
    }
}

// Bytes are kept unclamped, so a colour byte above its alpha reaches colour burn with a zero
// source byte: that takes the plain branch instead of dividing by zero.
BOOST_AUTO_TEST_CASE(colour_burn_of_a_zero_source_byte_takes_the_plain_branch) {
    PX_Pixel p = pixel(200, 100, 50, 100);
    p.blend(pixel(0, 0, 0, 255), PX_Pixel::kColourBurn);
    BOOST_TEST(word(p) == word(pixel(0, 0, 0, 255)));
}

// Floats are scaled by 255 and by alpha, then truncated: 0.5 x 255 = 127.5 gives 127, 0.25 x 255 =
// 63.75 gives 63, and colour 1 at alpha 0.5 gives 127.
BOOST_AUTO_TEST_CASE(fromColour_premultiplies_and_truncates) {
    // One colour object is reused; setChannels overwrites all four channels for each case.
    PX_Colour c;
    const struct {
        float r, g, b, a;
        PX_Pixel expected;
    } cases[] = {
        {1, 0.5f, 0.25f, 1, pixel(255, 127, 63, 255)},
        {1, 0, 0, 0.5f, pixel(127, 0, 0, 127)},
        {0.5f, 0.5f, 0.5f, 0, pixel(0, 0, 0, 0)},
        {2, 0, 0, 1, pixel(254, 0, 0, 255)}, // 510 stored modulo 256
        {std::numeric_limits<float>::quiet_NaN(), 0, 0, 1, pixel(0, 0, 0, 255)},
    };
    for (const auto& k : cases) {
        c.setChannels(k.r, k.g, k.b, k.a);
        PX_Pixel p;
        p.fromColour(c);
        BOOST_TEST(word(p) == word(k.expected));
    }
}

BOOST_AUTO_TEST_SUITE_END()
