// PX_Pixel: one 4-byte pixel of a drawing context, bytes red, green, blue, alpha (a little-endian
// word reads 0xAABBGGRR), with the renderer's 8-bit blends. Pixels the renderer draws are
// premultiplied. Every product is rounded as (x * y + 255) >> 8 and bytes are stored modulo 256:
// nothing here clamps. Values, any thread.
#pragma once

#include <cstdint>

class PX_Colour;

struct PX_Pixel {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    // The blend modes of PX_Pixel::blend, as skins name them.
    enum BlendMode : int32_t {
        kSelected = 0,
        kNormal = 1,
        kMultiply = 2,
        kScreen = 3,
        kOverlay = 4,
        kDarken = 5,
        kLighten = 6,
        kColourDodge = 7,
        kColourBurn = 8,
        kDifference = 9,
        kColour = 10,
    };

    // The byte trunc(v) modulo 256; 0 for a value no integer holds (NaN, infinities).
    static uint8_t truncToByte(float v);

    // Alpha byte A = trunc(alpha x 255), colour bytes trunc(channel x A): premultiplied.
    void fromColour(const PX_Colour& colour);
    // d = ((d x (255 - Sa) + 255) >> 8) + s for all four bytes.
    void blendSourceOver(const PX_Pixel& source);
    void blendMultiply(const PX_Pixel& source);
    void blendScreen(const PX_Pixel& source);
    // Dispatches on the mode: 0 and 1 source-over, 2 multiply, 3 screen, 4 overlay, 5 darken,
    // 6 lighten, 7 colour dodge, 8 colour burn, 9 difference, 10 colour; other modes do nothing.
    void blend(const PX_Pixel& source, int32_t mode);

    bool operator==(const PX_Pixel&) const = default;
};

static_assert(sizeof(PX_Pixel) == 4, "a pixel is one 32-bit word of the buffer");
