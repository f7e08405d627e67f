// Helpers of the rendering tests: a file in memory for skin records, pixels as words, and the
// pictures of the drawing tests written as PNG files under the test build folder.
#pragma once

#include "PX_Files/PX_VirtualTextFile.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ContextPng.h"

#include <boost/test/unit_test.hpp>

#include <cstdint>
#include <filesystem>
#include <string>

namespace RenderingTest {

// Collects what is written to it.
using MemoryFile = PX_VirtualTextFile;

// The pixel as the little-endian word 0xAABBGGRR reads it.
inline uint32_t word(const PX_Pixel& p) {
    return static_cast<uint32_t>(p.r) | static_cast<uint32_t>(p.g) << 8 | static_cast<uint32_t>(p.b) << 16 |
           static_cast<uint32_t>(p.a) << 24;
}

inline PX_Pixel pixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return PX_Pixel{r, g, b, a};
}

// FNV-1a over the pixel bytes: pins a larger picture to the exact bytes it had when a person
// looked at its PNG.
inline uint64_t pixelHash(PX_Context& context) {
    uint64_t hash = 14695981039346656037ull;
    for (int32_t y = 0; y < context.getHeight(); ++y) {
        for (int32_t x = 0; x < context.getWidth(); ++x) {
            const PX_Pixel p = context.getPixel(x, y);
            for (const uint8_t b : {p.r, p.g, p.b, p.a}) hash = (hash ^ b) * 1099511628211ull;
        }
    }
    return hash;
}

// Writes the context as <name>.png into the folder of the test pictures and checks it was written;
// a small picture also as <name>_x4.png, each pixel a 4 x 4 square, for the eye.
inline void writePicture(PX_Context& context, const std::string& name) {
    const std::filesystem::path folder(PX_RENDERING_PICTURES);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / (name + ".png")).string();
    BOOST_TEST(PX_ContextPng::write(context, path.c_str()));
    BOOST_TEST(std::filesystem::file_size(path) > 0u);
    const int32_t w = context.getWidth(), h = context.getHeight();
    if (w > 256 || h > 256) return;
    PX_Context magnified;
    magnified.setSize(4 * w, 4 * h);
    for (int32_t y = 0; y < 4 * h; ++y) {
        for (int32_t x = 0; x < 4 * w; ++x) magnified.setPixel(x, y, context.getPixel(x / 4, y / 4));
    }
    const std::string magnifiedPath = (folder / (name + "_x4.png")).string();
    BOOST_TEST(PX_ContextPng::write(magnified, magnifiedPath.c_str()));
}

} // namespace RenderingTest
