// Fuzz target of the PNG decoder behind the AGG graphics: any bytes as a PNG file, at the screen
// gamma the input's length chooses. The chunks' CRCs are made right first, so that mutations reach
// the decoder instead of its checksum test. Properties: nothing throws, a decoded image keeps
// within the allowed sides, and every pixel of it can be drawn (the sanitizers watch the reads).
#include "tests/fuzz/FuzzSupport.h"

#include "PX_View/render/PX_AGG_ViewGraphic.h"

#include <zlib.h>

#include <memory>
#include <vector>

namespace {
constexpr const char* kName = "png";

uint32_t bigEndian(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Rewrites the CRC of every whole chunk after the signature.
void fixChecksums(std::vector<uint8_t>& bytes) {
    size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const size_t length = bigEndian(&bytes[at]);
        if (length > bytes.size() - at - 12) break;
        const uLong crc = crc32(crc32(0L, nullptr, 0), &bytes[at + 4], static_cast<uInt>(length + 4));
        for (int i = 0; i < 4; ++i) bytes[at + 8 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        at += length + 12;
    }
}
} // namespace

PX_FUZZ_TARGET(png) {
    FuzzSupport::prepareProcess();
    static const double gammas[5] = {2.6, 2.4, 2.2, 2.05, 1.9};
    static std::unique_ptr<PX_AGG_Context> context = std::make_unique<PX_AGG_Context>(24, 16);
    std::vector<uint8_t> bytes(data, data + size);
    fixChecksums(bytes);
    try {
        std::unique_ptr<PX_AGG_PixelMap> map =
            PX_AGG_Png::decodeMemory(bytes.data(), bytes.size(), gammas[size % 5], "fuzz");
        if (map) {
            FuzzSupport::check(map->width() >= 1 && map->width() <= PX_AGG_Png::kMaxSide &&
                                   map->height() >= 1 && map->height() <= PX_AGG_Png::kMaxSide,
                               kName, "a decoded image keeps within the allowed sides");
            // Small images are drawn whole; every image's last pixel is read.
            if (static_cast<size_t>(map->width()) * static_cast<size_t>(map->height()) <= 4096)
                context->drawPixelMap(map.get(), {0, 0, 24, 16});
            const uint8_t* last = map->buf() + (static_cast<size_t>(map->height()) - 1) * map->stride() +
                                  (static_cast<size_t>(map->width()) - 1) * 4;
            volatile uint8_t alpha = last[3];
            (void)alpha;
        }
    } catch (...) {
        FuzzSupport::propertyFailed(kName, "the decoder threw");
    }
    return 0;
}
