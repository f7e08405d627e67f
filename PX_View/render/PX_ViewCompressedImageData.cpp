/*
 * Turns a context's visible pixels into runs and back. compress scans the context row by row and
 * gathers each stretch of pixels with non-zero alpha in a buffer. It stores the stretch as a
 * PX_ViewPixelRun when a transparent pixel, the row's end or the 65535-pixel limit ends it. paint
 * walks the stored runs and sets their pixels at an offset. compress packs red into the lowest
 * byte, and the run unpacks lowest first, so the bytes read back as red, green, blue, alpha.
 */
#include "PX_View/render/PX_ViewCompressedImageData.h"

#include "PX_View/render/PX_Context.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>

PX_ViewPixelRun::PX_ViewPixelRun(int32_t runX, int32_t runY, const uint32_t* data, size_t dataLengthInPixels)
    : x(runX), y(runY) {
    // A run given nothing keeps length 0 and no buffer, so paint's inner loop never runs for it.
    if (dataLengthInPixels == 0 || !data) {
        PX_STD::print("error: PX_ViewPixelRun::PX_ViewPixelRun -> dataLengthInPixels == 0");
        return;
    }
    if (dataLengthInPixels > kMaxLength) {
        // The log's %u takes 32 bits.
        PX_STD::print("error: PX_ViewPixelRun::PX_ViewPixelRun -> %u pixels, the first %u kept",
                      static_cast<uint32_t>(std::min<size_t>(dataLengthInPixels, UINT32_MAX)),
                      static_cast<uint32_t>(kMaxLength));
        dataLengthInPixels = kMaxLength;
    }
    // The clamp above keeps this cast lossless, since 65535 fits 16 bits.
    length = static_cast<uint16_t>(dataLengthInPixels);
    pixels = std::make_unique<uint8_t[]>(dataLengthInPixels * 4);
    for (size_t i = 0; i < dataLengthInPixels; ++i) {
        // Byte k is bits 8k to 8k+7, so the word 0x11223344 gives 44, 33, 22, 11.
        for (size_t k = 0; k < 4; ++k) pixels[i * 4 + k] = static_cast<uint8_t>(data[i] >> (8 * k));
    }
}

PX_ViewCompressedImageData::~PX_ViewCompressedImageData() {
    clear();
}

void PX_ViewCompressedImageData::compress(PX_Context* context) {
    if (!context) return;
    const int32_t width = context->getWidth(), height = context->getHeight();
    std::vector<uint32_t> current;
    // A negative width reserves nothing.
    current.reserve(std::min<size_t>(static_cast<size_t>(std::max(width, 0)), PX_ViewPixelRun::kMaxLength));
    // The current run ends before column x of row y.
    auto store = [&](int32_t x, int32_t y) {
        // The first column is x minus the length: pixels of columns 3 to 6, stored at x 7, start
        // at 7 - 4 = 3.
        runs.push_back(std::make_unique<PX_ViewPixelRun>(x - static_cast<int32_t>(current.size()), y,
                                                         current.data(), current.size()));
        current.clear();
    };
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const PX_Pixel p = context->getPixel(x, y);
            if (p.a == 0) {
                if (!current.empty()) store(x, y);
                continue;
            }
            // A full run is stored and the stretch goes on in a new one.
            if (current.size() == PX_ViewPixelRun::kMaxLength) store(x, y);
            current.push_back(static_cast<uint32_t>(p.r) | static_cast<uint32_t>(p.g) << 8 |
                              static_cast<uint32_t>(p.b) << 16 | static_cast<uint32_t>(p.a) << 24);
        }
        // A stretch reaching the row's end is stored with x = width, so no run spans two rows.
        if (!current.empty()) store(width, y);
    }
    compressed = 1;
}

void PX_ViewCompressedImageData::paint(PX_Context* context, int32_t dx, int32_t dy) {
    if (!context) return;
    for (const auto& run : runs) {
        // In 64 bits: an offset near the ends of the int range must not wrap into the context.
        const int64_t y = static_cast<int64_t>(dy) + run->getY();
        if (y < INT32_MIN || y > INT32_MAX) continue;
        const uint8_t* bytes = run->getPixels();
        for (int64_t i = 0; i < run->getLength(); ++i) {
            const int64_t x = static_cast<int64_t>(dx) + run->getX() + i;
            if (x < INT32_MIN || x > INT32_MAX) continue;
            const uint8_t* b = bytes + i * 4;
            context->setPixel(static_cast<int32_t>(x), static_cast<int32_t>(y),
                              PX_Pixel{b[0], b[1], b[2], b[3]});
        }
    }
    painted = 1;
}

void PX_ViewCompressedImageData::clear() {
    runs.clear();
    compressed = 0;
    painted = 0;
}
