/*
 * Implements PX_Pixel's 8-bit blends on premultiplied bytes. blend sends modes 0 to 3 to
 * source-over, multiply and screen. It handles modes 4 to 10 itself: blendChannel sets each colour
 * byte, or colour mode scales the source, and the alpha union sa + da - round8(sa x da) follows.
 * fromColour builds a pixel through truncToByte. All sums run in int and are narrowed only when
 * stored, so results outside 0..255 wrap.
 */
#include "PX_View/render/PX_Pixel.h"

#include "PX_View/render/PX_Colour.h"

#include <algorithm>
#include <cmath>

namespace {

// (x + 255) >> 8 on the sum of products, in ints: the shift is arithmetic for the negative
// intermediate values of overlay.
int round8(int v) {
    // round8(255 x 255) = (65025 + 255) >> 8 = 255 and round8(0) = 0, so full and empty alphas
    // pass through products unchanged.
    return (v + 255) >> 8;
}

// The colour byte of the modes 4 to 10; s, d the channel bytes, sa, da the alphas.
int blendChannel(int mode, int s, int d, int sa, int da) {
    switch (mode) {
    case PX_Pixel::kOverlay:
        // Taken while the destination byte is under half its alpha. With d 50, s 100, both alphas
        // 255: 100 x (0 + 100) >> 8 = 39.
        if (2 * d < da) return (d * (255 - sa) + s * (255 - da + 2 * d)) >> 8;
        return round8(d * (255 - sa) + da * sa + s * (255 - da) + 2 * (sa - s) * (d - da));
    case PX_Pixel::kDarken:
        return round8(std::min(s * da, d * sa) + d * (255 - sa) + s * (255 - da));
    case PX_Pixel::kLighten:
        return round8(std::max(s * da, d * sa) + d * (255 - sa) + s * (255 - da));
    case PX_Pixel::kColourDodge:
        // The dodge branch holds only while d x sa + s x da stays below da x sa; otherwise the
        // saturated result is used.
        if (d * sa + s * da < da * sa) {
            // Unsigned and truncating; the divisor cannot reach 0 here (s < sa in this branch).
            const uint32_t divisor = 255u - static_cast<uint32_t>(s) * 256u / static_cast<uint32_t>(sa);
            return static_cast<int>(static_cast<uint32_t>(d * sa) / divisor) +
                   round8(s * (255 - da) + d * (255 - sa));
        }
        return round8(d * (255 - sa) + da * sa + s * (255 - da));
    case PX_Pixel::kColourBurn:
        // A source byte of 0 takes the plain branch: bytes are stored unclamped, so a colour above
        // its alpha in the destination would otherwise divide by zero.
        if (s != 0 && da * sa < d * sa + s * da)
            return round8((s * da + d * sa - da * sa) * sa / s + s * (255 - da) + d * (255 - sa));
        return (d * (255 - sa) + s * (255 - da)) >> 8;
    case PX_Pixel::kDifference:
        // With d 200, s 100 and both alphas 255: min is 25500, round8(51000) = 200, giving 200 +
        // 100 - 200 = 100.
        return d + s - round8(2 * std::min(s * da, d * sa));
    default:
        return d;
    }
}

} // namespace

uint8_t PX_Pixel::truncToByte(float v) {
    // NaN fails both comparisons and lands here. An in-range value wraps: 300.7 becomes 300, then
    // byte 44.
    if (!(v > -2147483648.0f && v < 2147483648.0f)) return 0;
    return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(v)));
}

void PX_Pixel::fromColour(const PX_Colour& colour) {
    // The alpha byte is truncated first so colour bytes scale by the same whole number. Alpha 0.5
    // gives 127, and red 1.0 then gives 127, not above alpha.
    const uint8_t alphaByte = truncToByte(colour.getAlpha() * 255.0f);
    const float A = alphaByte;
    r = truncToByte(colour.getRed() * A);
    g = truncToByte(colour.getGreen() * A);
    b = truncToByte(colour.getBlue() * A);
    a = alphaByte;
}

void PX_Pixel::blendSourceOver(const PX_Pixel& s) {
    // An opaque source makes k 0 and round8(0) 0, so the destination is replaced by the source.
    const int k = 255 - s.a;
    r = static_cast<uint8_t>(round8(r * k) + s.r);
    g = static_cast<uint8_t>(round8(g * k) + s.g);
    b = static_cast<uint8_t>(round8(b * k) + s.b);
    a = static_cast<uint8_t>(round8(a * k) + s.a);
}

void PX_Pixel::blendMultiply(const PX_Pixel& s) {
    // A fully transparent source leaves the pixel as it is.
    if (s.a == 0) return;
    const int sa = s.a, da = a;
    auto channel = [&](int sc, int dc) {
        return static_cast<uint8_t>(round8(sc * (255 - da + dc) + dc * (255 - sa)));
    };
    r = channel(s.r, r);
    g = channel(s.g, g);
    b = channel(s.b, b);
    a = static_cast<uint8_t>(sa + da - round8(sa * da));
}

void PX_Pixel::blendScreen(const PX_Pixel& s) {
    if (s.a == 0) return;
    // With d = s = 128: 256 - round8(16384) = 256 - 64 = 192.
    auto screen = [](int sc, int dc) { return static_cast<uint8_t>(dc + sc - round8(dc * sc)); };
    r = screen(s.r, r);
    g = screen(s.g, g);
    b = screen(s.b, b);
    a = screen(s.a, a);
}

void PX_Pixel::blend(const PX_Pixel& s, int32_t mode) {
    switch (mode) {
    case kSelected:
    case kNormal:
        blendSourceOver(s);
        return;
    case kMultiply:
        blendMultiply(s);
        return;
    case kScreen:
        blendScreen(s);
        return;
    default:
        break;
    }
    // Modes 0 to 3 have already returned, so this rejects unknown modes and transparent sources.
    if (mode < kOverlay || mode > kColour || s.a == 0) return;
    const int sa = s.a, da = a;
    if (mode == kColour) {
        // The destination's (r + 2g + b) >> 8 is added to the uncovered part 255 - da, and k
        // scales every source colour byte.
        const int k = (255 - da) + ((r + 2 * g + b) >> 8);
        r = static_cast<uint8_t>((k * s.r) >> 8);
        g = static_cast<uint8_t>((k * s.g) >> 8);
        b = static_cast<uint8_t>((k * s.b) >> 8);
    } else {
        r = static_cast<uint8_t>(blendChannel(mode, s.r, r, sa, da));
        g = static_cast<uint8_t>(blendChannel(mode, s.g, g, sa, da));
        b = static_cast<uint8_t>(blendChannel(mode, s.b, b, sa, da));
    }
    a = static_cast<uint8_t>(sa + da - round8(sa * da));
}
