// The bitmap graphic of the AGG renderer: PNG files made here (every colour type and depth,
// interlaced, with and without transparency, gamma chunks, broken and oversized ones) decoded
// through libpng, the process-wide image cache, the view manager's gamma and edit mode, the 16
// scaled copies, reload, and a small scene of loaded PNGs pinned pixel for pixel.
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/x11/PX_AGG_ViewMan.h"
#include "PlexarFrame/runtime/PX_ObjectHost.h"
#include "tests/rendering/RenderingTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using RenderingTest::pixel;
using RenderingTest::word;

namespace fs = std::filesystem;

namespace {

// What a test PNG holds: the header, the rows in the file's own sample layout, and the optional
// palette, transparency and gamma chunks.
struct PngSpec {
    uint32_t width = 1;
    uint32_t height = 1;
    int depth = 8;
    int colourType = PNG_COLOR_TYPE_RGB;
    bool interlaced = false;
    std::vector<std::vector<uint8_t>> rows;
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;         // tRNS of a palette image
    const png_color_16* transparent = nullptr; // tRNS of a grey or RGB image
    double gamma = 0.0;                        // gAMA when above 0
    bool srgb = false;
};

void appendBytes(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void noFlush(png_structp) {}

// The PNG file's bytes, written by libpng.
std::vector<uint8_t> encode(const PngSpec& spec) {
    std::vector<uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    BOOST_REQUIRE(png && info);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        BOOST_FAIL("libpng could not write the test image");
    }
    png_set_write_fn(png, &bytes, appendBytes, noFlush);
    png_set_IHDR(png, info, spec.width, spec.height, spec.depth, spec.colourType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    if (!spec.paletteAlpha.empty())
        png_set_tRNS(png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()),
                     nullptr);
    if (spec.transparent) png_set_tRNS(png, info, nullptr, 0, spec.transparent);
    if (spec.gamma > 0.0) png_set_gAMA(png, info, spec.gamma);
    if (spec.srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    for (const auto& row : spec.rows) rows.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// Rows of a spec from a function of (x, y) giving the samples of one pixel in file order; samples
// of fewer than 8 bits are packed from the high bits down, 16-bit ones big-endian.
PngSpec image(uint32_t w, uint32_t h, int depth, int colourType,
              const std::function<std::vector<uint16_t>(uint32_t, uint32_t)>& samples) {
    PngSpec spec;
    spec.width = w;
    spec.height = h;
    spec.depth = depth;
    spec.colourType = colourType;
    for (uint32_t y = 0; y < h; ++y) {
        std::vector<uint8_t> row;
        uint32_t bits = 0, accumulator = 0;
        for (uint32_t x = 0; x < w; ++x) {
            for (uint16_t s : samples(x, y)) {
                if (depth == 16) {
                    row.push_back(static_cast<uint8_t>(s >> 8));
                    row.push_back(static_cast<uint8_t>(s & 255));
                } else if (depth == 8) {
                    row.push_back(static_cast<uint8_t>(s));
                } else {
                    accumulator = accumulator << depth | s;
                    bits += static_cast<uint32_t>(depth);
                    if (bits == 8) {
                        row.push_back(static_cast<uint8_t>(accumulator));
                        bits = accumulator = 0;
                    }
                }
            }
        }
        if (bits > 0) row.push_back(static_cast<uint8_t>(accumulator << (8 - bits)));
        spec.rows.push_back(row);
    }
    return spec;
}

// A private folder of test images, removed afterwards.
struct ImageFolder {
    ImageFolder() {
        static std::atomic<int> counter{0};
        folder = fs::temp_directory_path() /
                 ("px-agg-graphic-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(folder);
    }
    ~ImageFolder() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const fs::path file = folder / name;
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }
    fs::path folder;
};

// A view manager with a graphics gamma preference and offscreen AGG contexts.
struct GraphicsViewMan : PX_ViewMan {
    int32_t gammaIndex = 2;
    int32_t contextsMade = 0;
    int32_t getGraphicsGamma() override { return gammaIndex; }
    PX_Context* createContext(const PX_Rect* rect) override {
        ++contextsMade;
        return new PX_AGG_Context(static_cast<int32_t>(std::ceil(rect->w)),
                                  static_cast<int32_t>(std::ceil(rect->h)));
    }
};

// The pixel (x, y) of a map as a word 0xAABBGGRR.
uint32_t mapWord(const PX_AGG_PixelMap& map, int32_t x, int32_t y) {
    const uint8_t* p = map.buf() + static_cast<size_t>(y) * map.stride() + static_cast<size_t>(x) * 4;
    return word(pixel(p[0], p[1], p[2], p[3]));
}

// The image at the path, decoded through a graphic at the default screen gamma.
std::unique_ptr<PX_AGG_Graphic> loaded(const std::string& path, PX_ViewMan* viewMan = nullptr) {
    auto graphic =
        std::make_unique<PX_AGG_Graphic>(viewMan, path.c_str(), fs::path(path).filename().c_str(), 0);
    graphic->load();
    return graphic;
}

const png_color kPalette[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {250, 200, 100}};

// 8-bit RGB gradient.
PngSpec rgbGradient(uint32_t w, uint32_t h) {
    return image(w, h, 8, PNG_COLOR_TYPE_RGB, [](uint32_t x, uint32_t y) {
        return std::vector<uint16_t>{static_cast<uint16_t>(x * 30), static_cast<uint16_t>(y * 40),
                                     static_cast<uint16_t>(200 - x - y)};
    });
}

} // namespace

BOOST_AUTO_TEST_SUITE(agg_graphic)

// Every PNG layout decodes to 8-bit RGBA, rows top to bottom, straight alpha, 255 without
// transparency.
BOOST_AUTO_TEST_CASE(png_layouts_decode_to_rgba) {
    static const png_color_16 greyKey{0, 0, 0, 0, 0x30};              // grey 0x30 transparent
    static const png_color_16 rgbKey{0, 0x10, 0x20, 0x30, 0};         // RGB (16, 32, 48) transparent
    static const png_color_16 rgb16Key{0, 0x1010, 0x2020, 0x3030, 0}; // as 16-bit samples
    struct Case {
        const char* name;
        PngSpec spec;
        std::function<uint32_t(uint32_t, uint32_t)> expected;
    };
    auto rgba = [](uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
        return word(pixel(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                          static_cast<uint8_t>(a)));
    };
    auto grey = [](uint32_t x, uint32_t y) { return static_cast<uint16_t>(x * 50 + y * 7); };
    std::vector<Case> cases;
    cases.push_back({"grey 8",
                     image(5, 3, 8, PNG_COLOR_TYPE_GRAY,
                           [&](uint32_t x, uint32_t y) { return std::vector<uint16_t>{grey(x, y)}; }),
                     [&](uint32_t x, uint32_t y) { return rgba(grey(x, y), grey(x, y), grey(x, y), 255); }});
    cases.push_back({"grey 1",
                     image(9, 2, 1, PNG_COLOR_TYPE_GRAY,
                           [](uint32_t x, uint32_t y) {
                               return std::vector<uint16_t>{static_cast<uint16_t>((x + y) & 1)};
                           }),
                     [&](uint32_t x, uint32_t y) {
                         const uint32_t v = (x + y) & 1 ? 255 : 0;
                         return rgba(v, v, v, 255);
                     }});
    cases.push_back({"grey 4",
                     image(3, 2, 4, PNG_COLOR_TYPE_GRAY,
                           [](uint32_t x, uint32_t y) {
                               return std::vector<uint16_t>{static_cast<uint16_t>(x * 5 + y)};
                           }),
                     [&](uint32_t x, uint32_t y) {
                         const uint32_t v = (x * 5 + y) * 17;
                         return rgba(v, v, v, 255);
                     }});
    cases.push_back({"grey 16",
                     image(4, 2, 16, PNG_COLOR_TYPE_GRAY,
                           [](uint32_t x, uint32_t y) {
                               return std::vector<uint16_t>{
                                   static_cast<uint16_t>(x * 0x3000 + y * 0x101 + 0x80)};
                           }),
                     [&](uint32_t x, uint32_t y) {
                         const uint32_t v = (x * 0x3000 + y * 0x101 + 0x80) >> 8;
                         return rgba(v, v, v, 255);
                     }});
    PngSpec greyKeyed = image(4, 2, 8, PNG_COLOR_TYPE_GRAY, [](uint32_t x, uint32_t) {
        return std::vector<uint16_t>{static_cast<uint16_t>(x * 0x10 + 0x20)};
    });
    greyKeyed.transparent = &greyKey;
    cases.push_back({"grey 8 tRNS", greyKeyed, [&](uint32_t x, uint32_t) {
                         const uint32_t v = x * 0x10 + 0x20;
                         return rgba(v, v, v, v == 0x30 ? 0 : 255);
                     }});
    cases.push_back(
        {"grey alpha 8",
         image(
             4, 3, 8, PNG_COLOR_TYPE_GRAY_ALPHA,
             [](uint32_t x, uint32_t y) {
                 return std::vector<uint16_t>{static_cast<uint16_t>(x * 60), static_cast<uint16_t>(y * 100)};
             }),
         [&](uint32_t x, uint32_t y) { return rgba(x * 60, x * 60, x * 60, y * 100); }});
    cases.push_back({"grey alpha 16",
                     image(2, 2, 16, PNG_COLOR_TYPE_GRAY_ALPHA,
                           [](uint32_t x, uint32_t y) {
                               return std::vector<uint16_t>{static_cast<uint16_t>(x * 0x8000 + 0x1234),
                                                            static_cast<uint16_t>(y * 0x4000 + 0x00FF)};
                           }),
                     [&](uint32_t x, uint32_t y) {
                         const uint32_t v = (x * 0x8000 + 0x1234) >> 8;
                         return rgba(v, v, v, (y * 0x4000 + 0xFF) >> 8);
                     }});
    cases.push_back({"rgb 8", rgbGradient(6, 4),
                     [&](uint32_t x, uint32_t y) { return rgba(x * 30, y * 40, 200 - x - y, 255); }});
    PngSpec rgbKeyed = image(3, 1, 8, PNG_COLOR_TYPE_RGB, [](uint32_t x, uint32_t) {
        return std::vector<uint16_t>{static_cast<uint16_t>(0x10 * (x + 1)), 0x20, 0x30};
    });
    rgbKeyed.transparent = &rgbKey;
    cases.push_back({"rgb 8 tRNS", rgbKeyed, [&](uint32_t x, uint32_t) {
                         return rgba(0x10 * (x + 1), 0x20, 0x30, x == 0 ? 0 : 255);
                     }});
    cases.push_back(
        {"rgb 16",
         image(3, 2, 16, PNG_COLOR_TYPE_RGB,
               [](uint32_t x, uint32_t y) {
                   return std::vector<uint16_t>{static_cast<uint16_t>(x * 0x5000 + 0x77),
                                                static_cast<uint16_t>(y * 0x7000), 0xFFFF};
               }),
         [&](uint32_t x, uint32_t y) { return rgba((x * 0x5000) >> 8, (y * 0x7000) >> 8, 255, 255); }});
    PngSpec rgb16Keyed = image(2, 1, 16, PNG_COLOR_TYPE_RGB, [](uint32_t x, uint32_t) {
        return std::vector<uint16_t>{static_cast<uint16_t>(0x1010 + x), 0x2020, 0x3030};
    });
    rgb16Keyed.transparent = &rgb16Key;
    cases.push_back({"rgb 16 tRNS", rgb16Keyed,
                     [&](uint32_t x, uint32_t) { return rgba(0x10, 0x20, 0x30, x == 0 ? 0 : 255); }});
    cases.push_back({"rgba 8",
                     image(4, 4, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                           [](uint32_t x, uint32_t y) {
                               return std::vector<uint16_t>{static_cast<uint16_t>(x * 60), 7,
                                                            static_cast<uint16_t>(y),
                                                            static_cast<uint16_t>(x * 16 + y * 50)};
                           }),
                     [&](uint32_t x, uint32_t y) { return rgba(x * 60, 7, y, x * 16 + y * 50); }});
    cases.push_back({"rgba 16",
                     image(2, 2, 16, PNG_COLOR_TYPE_RGB_ALPHA,
                           [](uint32_t x, uint32_t y) {
                               return std::vector<uint16_t>{0xABCD, static_cast<uint16_t>(x * 0x8000), 0x0102,
                                                            static_cast<uint16_t>(y * 0xFFFF)};
                           }),
                     [&](uint32_t x, uint32_t y) { return rgba(0xAB, x * 0x80, 0x01, y * 255); }});
    PngSpec palette = image(5, 2, 8, PNG_COLOR_TYPE_PALETTE, [](uint32_t x, uint32_t y) {
        return std::vector<uint16_t>{static_cast<uint16_t>((x + y) % 4)};
    });
    palette.palette.assign(kPalette, kPalette + 4);
    cases.push_back({"palette 8", palette, [&](uint32_t x, uint32_t y) {
                         const png_color c = kPalette[(x + y) % 4];
                         return rgba(c.red, c.green, c.blue, 255);
                     }});
    PngSpec paletteAlpha = image(7, 3, 2, PNG_COLOR_TYPE_PALETTE, [](uint32_t x, uint32_t y) {
        return std::vector<uint16_t>{static_cast<uint16_t>((x * 3 + y) % 4)};
    });
    paletteAlpha.palette.assign(kPalette, kPalette + 4);
    paletteAlpha.paletteAlpha = {0, 128, 200}; // the fourth entry stays opaque
    cases.push_back({"palette 2 tRNS", paletteAlpha, [&](uint32_t x, uint32_t y) {
                         const uint32_t i = (x * 3 + y) % 4;
                         const png_color c = kPalette[i];
                         return rgba(c.red, c.green, c.blue, i < 3 ? paletteAlpha.paletteAlpha[i] : 255);
                     }});
    PngSpec interlacedRgb = rgbGradient(9, 7);
    interlacedRgb.interlaced = true;
    cases.push_back({"rgb 8 interlaced", interlacedRgb,
                     [&](uint32_t x, uint32_t y) { return rgba(x * 30, y * 40, 200 - x - y, 255); }});
    PngSpec interlacedPalette = palette;
    interlacedPalette.interlaced = true;
    interlacedPalette.paletteAlpha = {10, 20, 30, 40};
    cases.push_back({"palette 8 interlaced tRNS", interlacedPalette, [&](uint32_t x, uint32_t y) {
                         const uint32_t i = (x + y) % 4;
                         return rgba(kPalette[i].red, kPalette[i].green, kPalette[i].blue, 10 * (i + 1));
                     }});

    ImageFolder folder;
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name) {
            // From memory and from a file alike.
            const std::vector<uint8_t> bytes = encode(c.spec);
            auto fromMemory = PX_AGG_Png::decodeMemory(bytes.data(), bytes.size(), 2.2, c.name);
            const std::string path = folder.write(std::string(c.name) + ".png", bytes);
            auto graphic = loaded(path);
            BOOST_TEST_REQUIRE(fromMemory.get() != nullptr);
            BOOST_TEST_REQUIRE(graphic->isLoaded());
            const PX_AGG_PixelMap& map = *graphic->getPixelMap();
            BOOST_TEST(map.width() == static_cast<int32_t>(c.spec.width));
            BOOST_TEST(map.height() == static_cast<int32_t>(c.spec.height));
            BOOST_TEST(graphic->getWidth() == static_cast<float>(c.spec.width));
            BOOST_TEST(graphic->getHeight() == static_cast<float>(c.spec.height));
            bool transparent = false;
            for (uint32_t y = 0; y < c.spec.height; ++y) {
                for (uint32_t x = 0; x < c.spec.width; ++x) {
                    const uint32_t expected = c.expected(x, y);
                    transparent |= (expected >> 24) != 255;
                    BOOST_TEST_REQUIRE(mapWord(map, x, y) == expected, "pixel " << x << "," << y);
                    BOOST_TEST_REQUIRE(mapWord(*fromMemory, x, y) == expected, "pixel " << x << "," << y);
                }
            }
            BOOST_TEST(graphic->hasAlpha() == transparent);
        }
    }
}

// Broken and oversized files are refused with a log line; the graphic stays unloaded with load
// result 1, keeps its size properties, and tries again on the next call.
BOOST_AUTO_TEST_CASE(broken_and_oversized_pngs_are_refused) {
    const std::vector<uint8_t> good = encode(rgbGradient(12, 10));
    auto withSize = [](uint32_t w, uint32_t h) {
        // A header of that size with one row of data at most: the header alone decides.
        PngSpec spec =
            image(1, 1, 8, PNG_COLOR_TYPE_GRAY, [](uint32_t, uint32_t) { return std::vector<uint16_t>{9}; });
        std::vector<uint8_t> bytes = encode(spec);
        // IHDR data starts at byte 16: width, height big-endian; the chunk's CRC follows at 29.
        for (int i = 0; i < 4; ++i) {
            bytes[16 + i] = static_cast<uint8_t>(w >> (24 - 8 * i));
            bytes[20 + i] = static_cast<uint8_t>(h >> (24 - 8 * i));
        }
        const uLong crc = crc32(crc32(0L, nullptr, 0), bytes.data() + 12, 17);
        for (int i = 0; i < 4; ++i) bytes[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason; // libpng's words, logged before "problem reading"
    };
    std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<uint8_t> noEnd(good.begin(), good.end() - 12); // without its IEND chunk
    std::vector<uint8_t> corrupt = good;
    corrupt[good.size() - 20] ^= 0x5A; // inside the image data: the chunk's CRC fails
    std::vector<uint8_t> badSignature = good;
    badSignature[1] = 'Q';
    // After the header, a suggested-palette chunk that declares 1.9 GB: libpng drops it before
    // asking for its memory.
    std::vector<uint8_t> hugeChunk(good.begin(), good.begin() + 33);
    const uint8_t hugeTail[] = {0x73, 0x52, 0x47, 0x42, 's', 'P', 'L', 'T', 0x45, 0x4f};
    hugeChunk.insert(hugeChunk.end(), std::begin(hugeTail), std::end(hugeTail));
    const std::vector<Case> cases = {
        {"empty", {}, "unexpected end"},
        {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8), "unexpected end"},
        {"truncated", truncated, "unexpected end"},
        {"without IEND", noEnd, "unexpected end"},
        {"corrupt", corrupt, "IDAT"},
        {"not a PNG", badSignature, "Not a PNG file"},
        {"chunk of 1.9 GB", hugeChunk, "libpng asked for 1934772035 bytes: refused"},
        {"too wide", withSize(16385, 1), "exceeds user limit"},
        {"too high", withSize(1, 16385), "exceeds user limit"},
        {"zero wide", withSize(0, 4), "width is zero"},
        {"width beyond 31 bits", withSize(0x80000000u, 1), "out of range"},
        // The largest image allowed: its header passes, its missing rows fail, and the untouched
        // pixel map costs no memory on the way.
        {"largest, no rows", withSize(16384, 16384), "Not enough image data"},
    };
    ImageFolder folder;
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name) {
            const std::string path = folder.write("broken.png", c.bytes);
            PX_Test::LogCapture log;
            PX_AGG_Graphic graphic(nullptr, path.c_str(), "broken.png", 0);
            BOOST_TEST(!graphic.load());
            BOOST_TEST(!graphic.isLoaded());
            BOOST_TEST(graphic.getLoadResult() == 1);
            BOOST_TEST(graphic.getWidth() == 256.0f); // the property's default
            BOOST_TEST(log.contains("problem reading '" + path + "'"));
            BOOST_TEST(log.contains(c.reason), log.text());
            BOOST_TEST(PX_AGG_Png::decodeMemory(c.bytes.data(), c.bytes.size(), 2.2, "memory") == nullptr);
        }
    }

    // The widest image allowed loads.
    {
        PngSpec wide = image(16384, 1, 8, PNG_COLOR_TYPE_GRAY, [](uint32_t x, uint32_t) {
            return std::vector<uint16_t>{static_cast<uint16_t>(x & 255)};
        });
        const std::vector<uint8_t> bytes = encode(wide);
        auto map = PX_AGG_Png::decodeMemory(bytes.data(), bytes.size(), 2.2, "wide");
        BOOST_TEST_REQUIRE(map.get() != nullptr);
        BOOST_TEST(map->width() == 16384);
        BOOST_TEST(mapWord(*map, 16383, 0) == word(pixel(255, 255, 255, 255)));
    }

    // A missing file, then the same path once the file is there.
    const std::string path = (folder.folder / "later.png").string();
    PX_AGG_Graphic graphic(nullptr, path.c_str(), "later.png", 0);
    {
        PX_Test::LogCapture log;
        BOOST_TEST(!graphic.ensureLoaded());
        BOOST_TEST(log.contains("Can't open '" + path + "'"));
        BOOST_TEST(graphic.getLoadResult() == 1);
    }
    folder.write("later.png", good);
    BOOST_TEST(graphic.ensureLoaded());
    BOOST_TEST(graphic.getLoadResult() == 0);
    BOOST_TEST(graphic.getWidth() == 12.0f);
    BOOST_TEST(graphic.load()); // already loaded

    // A path in the framework's backslash form reaches the same file.
    std::string backslashed = path;
    for (char& ch : backslashed) ch = ch == '/' ? '\\' : ch;
    PX_AGG_Graphic viaBackslashes(nullptr, backslashed.c_str(), "later.png", 0);
    BOOST_TEST(viaBackslashes.load());
}

// Names: "knob.png" gives "knob"; a file name of more than 30 characters its first 30.
BOOST_AUTO_TEST_CASE(graphic_names_come_from_the_file_name) {
    PX_AGG_Graphic knob(nullptr, "/images/knob.png", "knob.png", 0);
    BOOST_TEST(std::string(knob.getName()) == "knob");
    BOOST_TEST(std::string(knob.getPath()) == "/images/knob.png");
    const char* longName = "a_very_long_file_name_abcdefg.png"; // 33 characters
    PX_AGG_Graphic longer(nullptr, "/images/x.png", longName, 0);
    BOOST_TEST(std::string(longer.getName()) == std::string(longName, 30));
    const char* thirtyFour = "knob_background_with_shadow_01.png";
    BOOST_TEST(std::strlen(thirtyFour) == 34u);
    PX_AGG_Graphic thirty(nullptr, "/x", thirtyFour, 0);
    BOOST_TEST(std::string(thirty.getName()) == "knob_background_with_shadow_01"); // 30, extension in part
    PX_AGG_Graphic exactly30(nullptr, "/x", "abcdefghijklmnopqrstuvwxyz.png", 0);
    BOOST_TEST(std::string(exactly30.getName()) == "abcdefghijklmnopqrstuvwxyz");
}

// The AGG view manager makes a bitmap graphic for every PNG file its image scan finds.
BOOST_AUTO_TEST_CASE(agg_view_manager_makes_bitmap_graphics) {
    ImageFolder folder;
    const std::string path = folder.write("knob.png", encode(rgbGradient(6, 5)));
    PX_AGG_ViewMan viewMan(nullptr, 0, nullptr, nullptr);
    std::unique_ptr<PX_Graphic> made(viewMan.createImageGraphic(path.c_str(), "knob.png", 2));
    auto* graphic = dynamic_cast<PX_AGG_Graphic*>(made.get());
    BOOST_TEST_REQUIRE(graphic != nullptr);
    BOOST_TEST(std::string(graphic->getName()) == "knob");
    BOOST_TEST(graphic->getTheme() == 2);
    BOOST_TEST(graphic->getWidth() == 6.0f);
    const std::string tooLong(255, 'k');
    BOOST_TEST(viewMan.createImageGraphic(path.c_str(), tooLong.c_str(), 0) == nullptr);
}

// Graphics of the same path and file name share one decoded map; the same path under another file
// name is a separate entry; the map lives while any graphic holds it.
BOOST_AUTO_TEST_CASE(image_cache_shares_pixels_by_path_and_file_name) {
    ImageFolder folder;
    const std::string path = folder.write("shared.png", encode(rgbGradient(4, 3)));
    const int32_t entriesBefore = PX_AGG_ImageCache::entries();
    auto first = std::make_unique<PX_AGG_Graphic>(nullptr, path.c_str(), "shared.png", 0);
    auto second = std::make_unique<PX_AGG_Graphic>(nullptr, path.c_str(), "shared.png", 0);
    PX_AGG_Graphic renamed(nullptr, path.c_str(), "other.png", 0);
    BOOST_TEST(first->load());
    BOOST_TEST(second->load());
    BOOST_TEST(renamed.load());
    PX_AGG_PixelMap* map = first->getPixelMap();
    BOOST_TEST(second->getPixelMap() == map);
    BOOST_TEST(renamed.getPixelMap() != map);
    BOOST_TEST(PX_AGG_ImageCache::useCount(map) == 2);
    BOOST_TEST(PX_AGG_ImageCache::useCount(renamed.getPixelMap()) == 1);
    BOOST_TEST(PX_AGG_ImageCache::entries() == entriesBefore + 2);

    first.reset();
    BOOST_TEST(PX_AGG_ImageCache::useCount(map) == 1);
    BOOST_TEST(mapWord(*second->getPixelMap(), 3, 2) == word(pixel(90, 80, 195, 255))); // still there
    second->release();
    BOOST_TEST(!second->isLoaded());
    BOOST_TEST(PX_AGG_ImageCache::useCount(map) == 0);
    BOOST_TEST(PX_AGG_ImageCache::entries() == entriesBefore + 1);
    second.reset();
    renamed.release();
    BOOST_TEST(PX_AGG_ImageCache::entries() == entriesBefore);

    // An image handed over in memory stays out of the cache.
    PX_AGG_Graphic adopted(nullptr, "adopted.png", 0);
    adopted.setPixelMap(std::make_unique<PX_AGG_PixelMap>(3, 2));
    BOOST_TEST(adopted.getWidth() == 3.0f);
    BOOST_TEST(PX_AGG_ImageCache::entries() == entriesBefore);
    BOOST_TEST(!adopted.reload()); // no file to decode anew: the pixels stay
    BOOST_TEST(adopted.isLoaded());
}

// The loader thread and the editor thread load and release graphics of the same file at once:
// one decode, one entry, every graphic on the same pixels.
BOOST_AUTO_TEST_CASE(loads_from_two_threads_share_one_entry) {
    ImageFolder folder;
    const std::string path = folder.write("threads.png", encode(rgbGradient(64, 64)));
    const int32_t entriesBefore = PX_AGG_ImageCache::entries();
    constexpr int kGraphics = 8;
    std::vector<std::unique_ptr<PX_AGG_Graphic>> graphics;
    for (int i = 0; i < kGraphics; ++i)
        graphics.push_back(std::make_unique<PX_AGG_Graphic>(nullptr, path.c_str(), "threads.png", 0));
    std::atomic<bool> go{false};
    auto loadHalf = [&](int start) {
        while (!go) std::this_thread::yield();
        for (int i = start; i < kGraphics; i += 2) graphics[i]->load();
    };
    std::thread loader(loadHalf, 0);
    std::thread editor(loadHalf, 1);
    go = true;
    loader.join();
    editor.join();
    BOOST_TEST(PX_AGG_ImageCache::entries() == entriesBefore + 1);
    for (auto& g : graphics) BOOST_TEST(g->getPixelMap() == graphics[0]->getPixelMap());
    BOOST_TEST(PX_AGG_ImageCache::useCount(graphics[0]->getPixelMap()) == kGraphics);
    std::thread releaser([&] {
        for (int i = 0; i < kGraphics; i += 2) graphics[i].reset();
    });
    for (int i = 1; i < kGraphics; i += 2) graphics[i].reset();
    releaser.join();
    BOOST_TEST(PX_AGG_ImageCache::entries() == entriesBefore);
}

// The screen gamma follows the view manager's preference by index; the file gamma is 0.45455 with an
// sRGB chunk or without a gAMA chunk, else the gAMA value.
BOOST_AUTO_TEST_CASE(screen_and_file_gamma) {
    GraphicsViewMan viewMan;
    PX_AGG_Graphic withoutViewMan(nullptr, "/x/g.png", "g.png", 0);
    BOOST_TEST(withoutViewMan.getScreenGamma() == 2.2);
    PX_AGG_Graphic graphic(&viewMan, "/x/g.png", "g.png", 0);
    const std::vector<std::pair<int32_t, double>> table = {{0, 2.6}, {1, 2.4}, {2, 2.2}, {3, 2.05},
                                                           {4, 1.9}, {5, 2.2}, {-1, 2.2}};
    for (const auto& [index, gamma] : table) {
        viewMan.gammaIndex = index;
        BOOST_TEST(graphic.getScreenGamma() == gamma, "index " << index);
    }

    // libpng's 8-bit correction: round(255 x (v / 255) ^ (1 / (file gamma x screen gamma))), left
    // out when the exponent is within 5 % of 1.
    auto corrected = [](int v, double file, double screen) {
        const double exponent = 1.0 / (file * screen);
        if (std::fabs(exponent - 1.0) < 0.05) return v;
        return static_cast<int>(std::floor(255.0 * std::pow(v / 255.0, exponent) + 0.5));
    };
    auto grey = image(4, 1, 8, PNG_COLOR_TYPE_GRAY, [](uint32_t x, uint32_t) {
        return std::vector<uint16_t>{static_cast<uint16_t>(x * 60 + 10)};
    });
    PngSpec srgb = grey;
    srgb.srgb = true;
    PngSpec linear = grey;
    linear.gamma = 1.0;
    PngSpec plain = grey;
    struct Case {
        const char* name;
        const PngSpec* spec;
        double fileGamma;
    };
    for (const Case& c :
         {Case{"no gAMA", &plain, 0.45455}, Case{"sRGB", &srgb, 0.45455}, Case{"gAMA 1.0", &linear, 1.0}}) {
        const std::vector<uint8_t> bytes = encode(*c.spec);
        for (double screen : {2.6, 2.2, 1.9}) {
            BOOST_TEST_CONTEXT(c.name << " at screen gamma " << screen) {
                auto map = PX_AGG_Png::decodeMemory(bytes.data(), bytes.size(), screen, c.name);
                BOOST_TEST_REQUIRE(map.get() != nullptr);
                for (int x = 0; x < 4; ++x) {
                    const int expected = corrected(x * 60 + 10, c.fileGamma, screen);
                    const int got = map->buf()[x * 4];
                    BOOST_TEST(std::abs(got - expected) <= 1, "x " << x << ": " << got << " vs " << expected);
                    BOOST_TEST(map->buf()[x * 4 + 3] == 255);
                }
            }
        }
    }
    // The neutral setting leaves sRGB pixels as stored; "brighter" lifts the mid-tones.
    const std::vector<uint8_t> bytes = encode(plain);
    auto neutral = PX_AGG_Png::decodeMemory(bytes.data(), bytes.size(), 2.2, "plain");
    auto brighter = PX_AGG_Png::decodeMemory(bytes.data(), bytes.size(), 2.6, "plain");
    BOOST_TEST(neutral->buf()[4] == 70);
    BOOST_TEST(brighter->buf()[4] > 70);
}

// Opaque images leave the transparency flag clear unless the view manager is in edit mode; a
// palette image with a transparency chunk has per-pixel alpha.
BOOST_AUTO_TEST_CASE(transparency_flag_and_edit_mode) {
    ImageFolder folder;
    const std::string opaquePath = folder.write("knob.png", encode(rgbGradient(5, 5)));
    PngSpec palette = image(4, 1, 8, PNG_COLOR_TYPE_PALETTE, [](uint32_t x, uint32_t) {
        return std::vector<uint16_t>{static_cast<uint16_t>(x)};
    });
    palette.palette.assign(kPalette, kPalette + 4);
    palette.paletteAlpha = {0, 64, 255, 128};
    const std::string palettePath = folder.write("icon.png", encode(palette));

    GraphicsViewMan viewMan;
    {
        PX_Test::LogCapture log;
        auto opaque = loaded(opaquePath, &viewMan);
        BOOST_TEST(!opaque->hasAlpha());
        for (int32_t i = 0; i < 25; ++i) BOOST_TEST(opaque->getPixelMap()->buf()[i * 4 + 3] == 255);
        BOOST_TEST(!log.contains("overriding Alpha"));
        auto icon = loaded(palettePath, &viewMan);
        BOOST_TEST(icon->hasAlpha());
        for (int32_t x = 0; x < 4; ++x)
            BOOST_TEST(
                mapWord(*icon->getPixelMap(), x, 0) ==
                word(pixel(kPalette[x].red, kPalette[x].green, kPalette[x].blue, palette.paletteAlpha[x])));
    }
    viewMan.setEditMode(true);
    PX_Test::LogCapture log;
    auto opaque = loaded(opaquePath, &viewMan); // from the cache: the flag is worked out again
    BOOST_TEST(opaque->hasAlpha());
    BOOST_TEST(log.contains("overriding Alpha - knob.png\n"));
    auto icon = loaded(palettePath, &viewMan);
    BOOST_TEST(icon->hasAlpha());
    int32_t overrides = 0;
    for (const std::string& piece : log.pieces())
        overrides += piece.find("overriding Alpha") != std::string::npos;
    BOOST_TEST(overrides == 1); // only the opaque one
}

// A gamma change reloads: a graphic whose entry another graphic still holds gets the cached pixels
// back unchanged; alone, it decodes anew for the new gamma. Each reload announces the change and
// drops the scaled copies of the old pixels.
BOOST_AUTO_TEST_CASE(reload_on_gamma_change) {
    struct RecordingHost : PX_ObjectHost {
        RecordingHost() : PX_ObjectHost(4) {}
        void broadcast(PX_Object* sender, uint32_t mask, int32_t message, intptr_t argument,
                       void* pointer) override {
            heard.push_back({sender, mask, message, argument, pointer});
        }
        struct Heard {
            PX_Object* sender;
            uint32_t mask;
            int32_t message;
            intptr_t argument;
            void* pointer;
        };
        std::vector<Heard> heard;
    };
    ImageFolder folder;
    auto greySpec = image(4, 1, 8, PNG_COLOR_TYPE_GRAY, [](uint32_t x, uint32_t) {
        return std::vector<uint16_t>{static_cast<uint16_t>(x * 60 + 10)};
    });
    const std::string path = folder.write("gamma.png", encode(greySpec));
    GraphicsViewMan viewMan;
    RecordingHost host;
    auto graphic = loaded(path, &viewMan);
    auto other = loaded(path, &viewMan);
    graphic->setHost(&host);
    PX_AGG_Context target(40, 10);
    graphic->drawScaled(&target, {0, 0, 8, 2}, 0.0f);
    BOOST_TEST(graphic->getScaledCopySlot(0) != nullptr);

    PX_AGG_PixelMap* shared = graphic->getPixelMap();
    BOOST_TEST(shared->buf()[4] == 70);
    viewMan.gammaIndex = 0;
    BOOST_TEST(!graphic->reload());
    BOOST_TEST(graphic->getPixelMap() == shared); // the entry the other graphic holds
    BOOST_TEST(shared->buf()[4] == 70);
    BOOST_TEST(graphic->getLoadResult() == 0);
    BOOST_TEST(graphic->getScaledCopySlot(0) == nullptr);
    BOOST_TEST_REQUIRE(host.heard.size() == 1u);
    BOOST_TEST(host.heard[0].sender == graphic.get());
    BOOST_TEST(host.heard[0].mask == 2048u);
    BOOST_TEST(host.heard[0].message == 47);
    BOOST_TEST(host.heard[0].argument == 0);
    BOOST_TEST(host.heard[0].pointer == static_cast<void*>(graphic.get()));

    other.reset();
    BOOST_TEST(!graphic->reload());
    BOOST_TEST(graphic->getPixelMap()->buf()[4] > 70); // decoded anew, "brighter"
    BOOST_TEST(host.heard.size() == 2u);

    // A graphic that is not loaded only passes the reload on.
    PX_AGG_Graphic unloaded(&viewMan, "/nowhere/x.png", "x.png", 0);
    BOOST_TEST(!unloaded.reload());
    BOOST_TEST(!unloaded.isLoaded());

    // A reload that fails (the file is gone, no other graphic holds the entry) leaves the graphic
    // unloaded with load result 1.
    fs::remove(path);
    BOOST_TEST(graphic->reload());
    BOOST_TEST(!graphic->isLoaded());
    BOOST_TEST(graphic->getLoadResult() == 1);
    BOOST_TEST(!graphic->load());
    graphic->setHost(nullptr);
}

// Drawing at another width goes through a scaled copy per width: 16 widths get copies, the 17th is
// drawn scaled every time; the graphic's own width is drawn directly. Message 63 drops the copies.
BOOST_AUTO_TEST_CASE(scaled_copies_per_width) {
    ImageFolder folder;
    const std::string path = folder.write("strip.png", encode(rgbGradient(8, 4)));
    GraphicsViewMan viewMan;
    auto graphic = loaded(path, &viewMan);
    PX_AGG_Context target(48, 24);

    graphic->drawScaled(&target, {0, 0, 8, 4}, 0.0f);
    BOOST_TEST(viewMan.contextsMade == 0);
    target.setScale(2.0f, 0, 0);
    graphic->drawScaled(&target, {0, 0, 4, 2}, 0.0f); // 2 x 4 is the image's own width
    BOOST_TEST(viewMan.contextsMade == 0);
    target.setScale(1.0f, 0, 0);

    for (int32_t w = 9; w <= 24; ++w) graphic->drawScaled(&target, {0, 0, static_cast<float>(w), 4}, 0.0f);
    BOOST_TEST(viewMan.contextsMade == 16);
    for (int32_t k = 0; k < PX_AGG_Graphic::kScaledCopies; ++k) {
        PX_AGG_Context* copy = graphic->getScaledCopySlot(k);
        BOOST_TEST_REQUIRE(copy != nullptr);
        const int32_t w = 9 + k;
        BOOST_TEST(copy->getWidth() == w);
        BOOST_TEST(copy->getHeight() == static_cast<int32_t>(std::ceil(4.0f * w / 8.0f)));
        // The copy holds the image drawn scaled into it.
        PX_AGG_Context direct(copy->getWidth(), copy->getHeight());
        direct.drawGraphic(graphic.get(),
                           {0, 0, static_cast<float>(w), static_cast<float>(copy->getHeight())});
        BOOST_TEST(std::memcmp(direct.getPixels(), copy->getPixels(),
                               static_cast<size_t>(w) * copy->getHeight() * 4) == 0);
    }
    graphic->drawScaled(&target, {0, 0, 10.5f, 4}, 0.0f); // ceil: the copy of width 11
    BOOST_TEST(viewMan.contextsMade == 16);

    // The 17th width: no copy, drawn as drawGraphic draws it, every time.
    for (int repeat = 0; repeat < 2; ++repeat) {
        PX_AGG_Context viaGraphic(48, 24), direct(48, 24);
        graphic->drawScaled(&viaGraphic, {1, 2, 30, 12}, 0.0f);
        direct.drawGraphic(graphic.get(), {1, 2, 30, 12});
        BOOST_TEST(std::memcmp(direct.getPixels(), viaGraphic.getPixels(), 48 * 24 * 4) == 0);
    }
    BOOST_TEST(viewMan.contextsMade == 16);

    graphic->receive(nullptr, PX_AGG_Graphic::kMessageThemeLoaded, 0, nullptr);
    for (int32_t k = 0; k < PX_AGG_Graphic::kScaledCopies; ++k)
        BOOST_TEST(graphic->getScaledCopySlot(k) == nullptr);
    graphic->drawScaled(&target, {0, 0, 30, 12}, 0.0f);
    BOOST_TEST(viewMan.contextsMade == 17);
    BOOST_TEST(graphic->getScaledCopySlot(0)->getWidth() == 30);

    // No copies without a view manager, for widths no copy can have, or without pixels.
    auto alone = loaded(path);
    alone->drawScaled(&target, {0, 0, 16, 8}, 0.0f);
    BOOST_TEST(alone->getScaledCopySlot(0) == nullptr);
    for (float w : {0.0f, -3.0f, std::nanf(""), 1.0e9f}) graphic->getScaledCopy(w);
    BOOST_TEST(viewMan.contextsMade == 17);
    // A view manager whose contexts are no AGG contexts gives no copies, and is asked once.
    struct PlainViewMan : PX_ViewMan {
        int32_t made = 0;
        PX_Context* createContext(const PX_Rect* rect) override {
            ++made;
            auto* context = new PX_Context();
            context->setSize(static_cast<int32_t>(rect->w), static_cast<int32_t>(rect->h));
            return context;
        }
    } plainViewMan;
    auto plain = loaded(path, &plainViewMan);
    for (int repeat = 0; repeat < 3; ++repeat) plain->drawScaled(&target, {0, 0, 16, 8}, 0.0f);
    BOOST_TEST(plainViewMan.made == 1);
    BOOST_TEST(plain->getScaledCopySlot(0) == nullptr);

    PX_Test::LogCapture log;
    PX_AGG_Graphic missing(&viewMan, "/nowhere/missing.png", "missing.png", 0);
    missing.drawScaled(&target, {0, 0, 16, 8}, 0.0f);
    BOOST_TEST(missing.getScaledCopySlot(0) == nullptr);
    BOOST_TEST(log.contains("Graphic is NULL"));
}

// A small scene of loaded PNGs: a shaded knob with a soft edge at its own size, through scaled
// copies and rotated with half opacity, a palette LED with per-pixel alpha, and interlaced 16-bit
// grey stripes, over an opaque background. Pinned to its bytes after a person looked at it.
BOOST_AUTO_TEST_CASE(scene_of_loaded_pngs) {
    ImageFolder folder;
    const PngSpec knob = image(24, 24, 8, PNG_COLOR_TYPE_RGB_ALPHA, [](uint32_t x, uint32_t y) {
        const double dx = x + 0.5 - 12.0, dy = y + 0.5 - 12.0, r = std::sqrt(dx * dx + dy * dy);
        const double edge = std::clamp(11.5 - r, 0.0, 1.0);
        const bool pointer = std::fabs(dx) < 1.5 && dy < -3.0;
        const double shade = 0.55 + 0.45 * (-(dx + dy) / 17.0);
        auto c = [&](double base) { return static_cast<uint16_t>(std::clamp(base * shade, 0.0, 255.0)); };
        if (pointer && r < 11.0) return std::vector<uint16_t>{250, 250, 250, 255};
        return std::vector<uint16_t>{c(90), c(140), c(220), static_cast<uint16_t>(edge * 255.0)};
    });
    PngSpec led = image(8, 8, 4, PNG_COLOR_TYPE_PALETTE, [](uint32_t x, uint32_t y) {
        const int d = std::abs(static_cast<int>(x) * 2 - 7) + std::abs(static_cast<int>(y) * 2 - 7);
        return std::vector<uint16_t>{static_cast<uint16_t>(d < 4 ? 3 : d < 8 ? 2 : d < 10 ? 1 : 0)};
    });
    const png_color ledColours[4] = {{0, 0, 0}, {120, 10, 10}, {230, 40, 30}, {255, 220, 180}};
    led.palette.assign(ledColours, ledColours + 4);
    led.paletteAlpha = {0, 90, 220};
    PngSpec stripes = image(16, 8, 16, PNG_COLOR_TYPE_GRAY, [](uint32_t x, uint32_t y) {
        return std::vector<uint16_t>{
            static_cast<uint16_t>(((x / 2 + y / 2) & 1) ? 0xE000 : 0x3000 + x * 0x600)};
    });
    stripes.interlaced = true;
    GraphicsViewMan viewMan;
    auto knobGraphic = loaded(folder.write("knob.png", encode(knob)), &viewMan);
    auto ledGraphic = loaded(folder.write("led.png", encode(led)), &viewMan);
    auto stripesGraphic = loaded(folder.write("stripes.png", encode(stripes)), &viewMan);
    BOOST_TEST_REQUIRE((knobGraphic->isLoaded() && ledGraphic->isLoaded() && stripesGraphic->isLoaded()));
    BOOST_TEST(knobGraphic->hasAlpha());
    BOOST_TEST(!stripesGraphic->hasAlpha());

    PX_AGG_Context scene(128, 64);
    scene.setPaintColour(0x2A2D34FFu);
    scene.fillRect({0, 0, 128, 64});
    knobGraphic->drawScaled(&scene, {4, 4, 24, 24}, 0.0f);
    knobGraphic->drawScaled(&scene, {32, 4, 36, 36}, 0.0f);
    knobGraphic->drawScaled(&scene, {72, 4, 16, 16}, 0.0f);
    knobGraphic->draw(&scene, {96, 4, 24, 24}, 0.0f, 45.0f, 0.5f, nullptr, nullptr);
    ledGraphic->drawScaled(&scene, {4, 44, 8, 8}, 0.0f);
    ledGraphic->drawScaled(&scene, {16, 42, 16, 16}, 0.0f);
    stripesGraphic->drawScaled(&scene, {72, 28, 16, 8}, 0.0f);
    stripesGraphic->drawScaled(&scene, {72, 40, 48, 20}, 0.0f);
    BOOST_TEST(viewMan.contextsMade == 4);
    RenderingTest::writePicture(scene, "agg_graphic_scene");

    // At its own size the knob lands pixel for pixel: the opaque pointer, a transparent corner.
    BOOST_TEST(word(scene.getPixel(4 + 12, 4 + 5)) == word(pixel(250, 250, 250, 255)));
    BOOST_TEST(word(scene.getPixel(4, 4)) == word(pixel(0x2A, 0x2D, 0x34, 255)));
    BOOST_TEST(word(scene.getPixel(4 + 4, 44 + 4)) == word(pixel(255, 220, 180, 255))); // the LED's core
    BOOST_TEST(RenderingTest::pixelHash(scene) == 14470207809840302728ull); // looked at in the picture
}

BOOST_AUTO_TEST_SUITE_END()
