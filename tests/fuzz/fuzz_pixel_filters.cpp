// Fuzz target of the drawing context's pixel filters, the noise renderers and the compressed
// image data, on any picture and with the arguments a skin's filter controls can give (any
// floats: NaN, infinities, huge and negative values; octave counts and seeds from a float's
// bits, the counts limited to -63..63 so that a record runs in bounded time). The input: the
// picture's width and height (1..24 each, a byte each), its pixels (4 bytes each, missing ones
// 0), then records of one filter byte and eight floats until the input ends (at most 12 of them).
// Properties: nothing throws, no filter writes outside the buffer (the sanitizers watch), the
// buffer keeps its size, the grey noise renderers keep every alpha and leave no colour byte above
// it, the gradient one raises no alpha, and the picture compressed and painted into a clear
// context of its size comes back with every visible pixel and nothing else.
#include "tests/fuzz/FuzzSupport.h"

#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_NoiseRenderers.h"
#include "PX_View/render/PX_ViewCompressedImageData.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {
constexpr const char* kName = "pixel_filters";
constexpr size_t kRecordSize = 1 + 8 * 4;
// A filter's cost follows its arguments (a blur radius of 16384 makes 32769 taps): an input runs
// at most this many, so that no input costs more than a few milliseconds.
constexpr int kMaxRecords = 12;

int32_t bitsOf(float f) {
    int32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

// The noise renderers with any floats; the grey ones keep every alpha and leave no colour byte
// above it, the gradient one never raises an alpha.
void runNoise(PX_Context& c, uint8_t op, const float* f) {
    std::vector<uint8_t> alphas;
    for (int32_t y = 0; y < c.getHeight(); ++y) {
        for (int32_t x = 0; x < c.getWidth(); ++x) alphas.push_back(c.getPixel(x, y).a);
    }
    const int32_t octaves = bitsOf(f[4]) % 64;
    if (op == 17) {
        renderPerlinNoise(&c, f[0], f[1], f[2], f[3], octaves);
    } else if (op == 18) {
        PX_Colour gradient;
        gradient.setChannels(f[5], f[6], f[7], f[2]);
        auto* end = new PX_Colour();
        end->setChannels(f[7], f[5], f[6], f[3]);
        end->setLocation(f[1]);
        gradient.addChild(end);
        renderPerlinNoiseGradient(&c, f[0], f[1], f[2], f[3], octaves, gradient);
    } else {
        renderCellularNoise(&c, bitsOf(f[1]), f[0]);
        FuzzSupport::check(cellularNoise(f[2], f[3], bitsOf(f[4])) >= 0.0f, kName,
                           "cellular noise is at least 0");
    }
    size_t i = 0;
    for (int32_t y = 0; y < c.getHeight(); ++y) {
        for (int32_t x = 0; x < c.getWidth(); ++x) {
            const PX_Pixel p = c.getPixel(x, y);
            // The gradient's own alpha scales the pixel's: never above it.
            const uint8_t was = alphas[i++];
            FuzzSupport::check(op == 18 ? p.a <= was : p.a == was, kName, "noise keeps the alpha");
            if (op != 18)
                FuzzSupport::check(p.r <= p.a && p.g <= p.a && p.b <= p.a, kName,
                                   "grey noise stays premultiplied");
        }
    }
}

void runFilter(PX_Context& c, PX_Context& other, uint8_t op, const float* f) {
    switch (op % 20) {
    case 17:
    case 18:
    case 19:
        runNoise(c, static_cast<uint8_t>(op % 20), f);
        break;
    case 0:
        c.fade(f[0]);
        break;
    case 1:
        c.maskWith(&other, f[0], f[1] > 0.0f);
        break;
    case 2:
        c.alphaToGrey(&other);
        break;
    case 3:
        c.desaturate();
        break;
    case 4:
        c.alphaFromRed();
        break;
    case 5:
        c.blur(f[0], f[1], f[2], f[3]);
        break;
    case 6:
        c.blur(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
        break;
    case 7:
        c.blur(f[0], f[1]);
        break;
    case 8:
        c.adjustBrightnessContrast(f[0], f[1]);
        break;
    case 9:
        c.applyGamma(f[0]);
        break;
    case 10:
        c.gaussianBlur(f[0]);
        break;
    case 11:
        c.edgeFilter(f[0]);
        break;
    case 12:
        c.addNoise(f[0], f[1]);
        break;
    case 13:
        c.addNoise(f[0]);
        break;
    case 14:
        c.colorize(f[0], f[1]);
        break;
    case 15:
        c.adjustHueSaturation(f[0], f[1], f[2]);
        break;
    default:
        c.maskWith(&c, f[0], f[1] > 0.0f);
        break;
    }
}

// The three contexts of the process: a context's fill tables take most of a megabyte, so making
// them per input would be most of the work. setSize keeps a buffer large enough and every pixel
// the target reads is written first, so nothing of one input reaches the next.
struct Contexts {
    PX_Context picture, other, copy;
};

Contexts& contexts() {
    static Contexts* made = new Contexts();
    return *made;
}
} // namespace

PX_FUZZ_TARGET(pixel_filters) {
    FuzzSupport::prepareProcess();
    if (size < 2) return 0;
    const int32_t w = 1 + data[0] % 24, h = 1 + data[1] % 24;
    size_t at = 2;
    PX_Context& picture = contexts().picture;
    picture.setSize(w, h);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint8_t b[4] = {0, 0, 0, 0};
            for (uint8_t& byte : b) byte = at < size ? data[at++] : 0;
            picture.setPixel(x, y, PX_Pixel{b[0], b[1], b[2], b[3]});
        }
    }
    // The mask: the picture's alpha turned round, a size of its own.
    PX_Context& other = contexts().other;
    other.setSize(h, w);
    for (int32_t y = 0; y < w; ++y) {
        for (int32_t x = 0; x < h; ++x) other.setPixel(x, y, picture.getPixel(y, x));
    }
    try {
        for (int record = 0; record < kMaxRecords && at + kRecordSize <= size; ++record) {
            float f[8];
            std::memcpy(f, data + at + 1, sizeof(f));
            runFilter(picture, other, data[at], f);
            at += kRecordSize;
            FuzzSupport::check(picture.getWidth() == w && picture.getHeight() == h, kName,
                               "the buffer keeps its size");
        }
        PX_ViewCompressedImageData runs;
        runs.compress(&picture);
        PX_Context& copy = contexts().copy;
        copy.setSize(w, h);
        std::memset(static_cast<void*>(copy.getPixels()), 0, sizeof(PX_Pixel) * static_cast<size_t>(w * h));
        runs.paint(&copy, 0, 0);
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                const PX_Pixel p = picture.getPixel(x, y);
                const PX_Pixel want = p.a != 0 ? p : PX_Pixel{};
                FuzzSupport::check(copy.getPixel(x, y) == want, kName,
                                   "compress and paint give the picture back");
            }
        }
        // Anywhere else only what lands inside is written.
        const int32_t dx = static_cast<int32_t>(size * 2654435761u), dy = -static_cast<int32_t>(size);
        runs.paint(&copy, dx, dy);
    } catch (...) {
        FuzzSupport::propertyFailed(kName, "a filter threw");
    }
    return 0;
}
