#include "PX_View/render/PX_ViewCompressedImageData.h"
#include "tests/rendering/RenderingScene.h"
#include "tests/rendering/RenderingTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using RenderingTest::pixel;
using RenderingTest::pixelHash;
using RenderingTest::word;

namespace {

// One run as (x, y, length).
struct RunShape {
    int32_t x, y, length;
    bool operator==(const RunShape&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RunShape& r) {
    return out << "(" << r.x << ", " << r.y << ", " << r.length << ")";
}

std::vector<RunShape> shapes(const PX_ViewCompressedImageData& data) {
    std::vector<RunShape> all;
    for (size_t i = 0; i < data.getNumRuns(); ++i) {
        const PX_ViewPixelRun* run = data.getRun(i);
        all.push_back({run->getX(), run->getY(), run->getLength()});
    }
    return all;
}

// A context whose width and height it reports itself, every pixel opaque and numbered by its
// column: rows far longer than a drawing context's buffer may be.
class WideContext : public PX_Context {
public:
    WideContext(int32_t w, int32_t h) : w(w), h(h) {}
    int32_t getWidth() override { return w; }
    int32_t getHeight() override { return h; }
    PX_Pixel getPixel(int32_t x, int32_t y) override {
        return {static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(y), 255};
    }

private:
    int32_t w, h;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_ViewCompressedImageData_suite)

// Runs of visible pixels in one row of 10, as the columns that are visible.
BOOST_AUTO_TEST_CASE(runs_are_the_stretches_of_visible_pixels) {
    struct Case {
        std::vector<int32_t> visible;
        std::vector<RunShape> runs;
    };
    const Case cases[] = {
        {{}, {}},
        {{3, 4, 5}, {{3, 0, 3}}},
        {{8, 9}, {{8, 0, 2}}},
        {{0}, {{0, 0, 1}}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {{0, 0, 10}}},
        {{1, 3, 4, 9}, {{1, 0, 1}, {3, 0, 2}, {9, 0, 1}}},
    };
    for (const Case& c : cases) {
        PX_Context context;
        context.setSize(10, 1);
        for (const int32_t x : c.visible) context.setPixel(x, 0, pixel(9, 9, 9, 1));
        PX_ViewCompressedImageData data;
        data.compress(&context);
        BOOST_TEST(shapes(data) == c.runs, boost::test_tools::per_element());
        BOOST_TEST(data.isCompressed());
        BOOST_TEST(!data.wasPainted());
    }
}

// Runs never cross rows; they come top to bottom, left to right, with their bytes in buffer order
// (red, green, blue, alpha). These are the exact bytes of a small picture.
BOOST_AUTO_TEST_CASE(the_runs_of_a_picture_hold_its_exact_bytes) {
    PX_Context context;
    context.setSize(4, 3);
    context.setPixel(2, 0, pixel(0x11, 0x22, 0x33, 0x44));
    context.setPixel(3, 0, pixel(0x55, 0x66, 0x77, 0x88));
    context.setPixel(0, 1, pixel(0x99, 0xAA, 0xBB, 0xCC));
    context.setPixel(1, 2, pixel(0x00, 0x00, 0x00, 0x01));
    context.setPixel(2, 2, pixel(0xFF, 0xFE, 0xFD, 0xFC));
    context.setPixel(3, 2, pixel(0x12, 0x34, 0x56, 0x00)); // invisible: colour without alpha
    PX_ViewCompressedImageData data;
    data.compress(&context);
    const std::vector<std::pair<RunShape, std::vector<uint8_t>>> golden = {
        {{2, 0, 2}, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}},
        {{0, 1, 1}, {0x99, 0xAA, 0xBB, 0xCC}},
        {{1, 2, 2}, {0x00, 0x00, 0x00, 0x01, 0xFF, 0xFE, 0xFD, 0xFC}},
    };
    BOOST_TEST_REQUIRE(data.getNumRuns() == golden.size());
    for (size_t i = 0; i < golden.size(); ++i) {
        const PX_ViewPixelRun* run = data.getRun(i);
        BOOST_TEST((RunShape{run->getX(), run->getY(), run->getLength()} == golden[i].first));
        const std::vector<uint8_t> bytes(run->getPixels(), run->getPixels() + 4 * run->getLength());
        BOOST_TEST(bytes == golden[i].second, boost::test_tools::per_element());
    }
    BOOST_TEST(data.getRun(golden.size()) == nullptr);

    // A run made from words takes each word's bytes lowest first.
    const uint32_t words[] = {0x44332211u, 0x88776655u};
    const PX_ViewPixelRun run(7, -2, words, 2);
    const std::vector<uint8_t> bytes(run.getPixels(), run.getPixels() + 8);
    BOOST_TEST(bytes == golden[0].second, boost::test_tools::per_element());
    BOOST_TEST((RunShape{run.getX(), run.getY(), run.getLength()} == RunShape{7, -2, 2}));
}

// Painting writes each run's pixels at the offset over whatever is there (transparent pixels of
// the target included) and leaves the rest; pixels beyond the target are dropped.
BOOST_AUTO_TEST_CASE(painting_replaces_the_target_pixels_at_an_offset) {
    PX_Context source;
    source.setSize(10, 2);
    for (int32_t x = 3; x <= 5; ++x) source.setPixel(x, 0, pixel(static_cast<uint8_t>(x * 20), 0, 0, 128));
    source.setPixel(9, 1, pixel(1, 2, 3, 4));
    PX_ViewCompressedImageData data;
    data.compress(&source);

    PX_Context target;
    target.setSize(16, 12);
    const PX_Pixel ground = pixel(0, 50, 0, 255);
    for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 0; x < 16; ++x) target.setPixel(x, y, ground);
    }
    target.setPixel(8, 7, pixel(0, 0, 0, 0)); // a transparent target pixel is overwritten too
    data.paint(&target, 5, 7);
    BOOST_TEST(data.wasPainted());
    for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            PX_Pixel want = ground;
            if (y == 7 && x >= 8 && x <= 10) want = pixel(static_cast<uint8_t>((x - 5) * 20), 0, 0, 128);
            if (y == 8 && x == 14) want = pixel(1, 2, 3, 4);
            BOOST_TEST(word(target.getPixel(x, y)) == word(want), "(" << x << ", " << y << ")");
        }
    }

    // Partly or wholly outside, and at offsets whose sums leave the int range: only what lands
    // inside is written.
    PX_Context small;
    small.setSize(4, 4);
    data.paint(&small, -4, 0);
    BOOST_TEST(word(small.getPixel(0, 0)) == word(pixel(80, 0, 0, 128)));
    BOOST_TEST(word(small.getPixel(1, 0)) == word(pixel(100, 0, 0, 128)));
    BOOST_TEST(word(small.getPixel(2, 0)) == 0u);
    const uint64_t before = pixelHash(small);
    data.paint(&small, INT32_MAX, INT32_MAX);
    data.paint(&small, INT32_MIN, INT32_MIN);
    data.paint(nullptr, 0, 0);
    BOOST_TEST(pixelHash(small) == before);
}

// A picture painted from its runs into a clear context is the picture again.
BOOST_AUTO_TEST_CASE(a_scene_survives_compress_and_paint) {
    PX_Context scene;
    scene.setSize(120, 90);
    const RenderingScene::Colours colours;
    RenderingScene::draw(scene, colours, 120.0f, 90.0f);
    scene.maskWith(&scene, 1.0f, false); // soften the alpha so edges and holes vary
    PX_ViewCompressedImageData data;
    data.compress(&scene);
    PX_Context copy;
    copy.setSize(120, 90);
    data.paint(&copy, 0, 0);
    BOOST_TEST(pixelHash(copy) == pixelHash(scene));
    RenderingTest::writePicture(copy, "compressed_image_data");
}

// Compressing again without clear appends a second copy of every run; clear empties the list and
// both flags.
BOOST_AUTO_TEST_CASE(compress_appends_and_clear_resets) {
    PX_Context context;
    context.setSize(6, 2);
    context.setPixel(1, 0, pixel(1, 1, 1, 1));
    context.setPixel(4, 1, pixel(2, 2, 2, 2));
    PX_ViewCompressedImageData data;
    data.compress(&context);
    data.compress(&context);
    const std::vector<RunShape> twice = {{1, 0, 1}, {4, 1, 1}, {1, 0, 1}, {4, 1, 1}};
    BOOST_TEST(shapes(data) == twice, boost::test_tools::per_element());
    data.paint(&context, 0, 0);
    data.clear();
    BOOST_TEST(data.getNumRuns() == 0u);
    BOOST_TEST(!data.isCompressed());
    BOOST_TEST(!data.wasPainted());

    // An empty picture: no runs, yet compressed.
    PX_Context empty;
    empty.setSize(5, 5);
    data.compress(&empty);
    BOOST_TEST(data.getNumRuns() == 0u);
    BOOST_TEST(data.isCompressed());
    data.compress(nullptr);
    BOOST_TEST(data.getNumRuns() == 0u);
}

// The length is a 16-bit field: a visible stretch of 70000 pixels is kept as runs of 65535 and
// 4465, each holding its own pixels.
BOOST_AUTO_TEST_CASE(stretches_beyond_65535_pixels_are_split) {
    WideContext wide(70000, 2);
    PX_ViewCompressedImageData data;
    data.compress(&wide);
    const std::vector<RunShape> runs = {{0, 0, 65535}, {65535, 0, 4465}, {0, 1, 65535}, {65535, 1, 4465}};
    BOOST_TEST(shapes(data) == runs, boost::test_tools::per_element());
    const PX_ViewPixelRun* second = data.getRun(1);
    const uint8_t* first = second->getPixels();
    BOOST_TEST((first[0] == (65535 & 255) && first[1] == (65535 >> 8 & 255))); // column 65535
    const uint8_t* last = second->getPixels() + 4 * 4464;
    BOOST_TEST((last[0] == (69999 & 255) && last[1] == (69999 >> 8 & 255)));
}

// A run from an empty list logs and has length 0; one from more than 65535 keeps 65535 (logged).
BOOST_AUTO_TEST_CASE(a_run_from_an_empty_or_overlong_list) {
    PX_Test::LogCapture log;
    const PX_ViewPixelRun empty(3, 4, nullptr, 0);
    BOOST_TEST(empty.getLength() == 0);
    BOOST_TEST(empty.getPixels() == nullptr);
    BOOST_TEST(log.contains("error: PX_ViewPixelRun::PX_ViewPixelRun -> dataLengthInPixels == 0"));

    log.clear();
    const std::vector<uint32_t> many(70000, 0xFF000000u);
    const PX_ViewPixelRun cut(0, 0, many.data(), many.size());
    BOOST_TEST(cut.getLength() == 65535);
    BOOST_TEST(log.contains("70000 pixels, the first 65535 kept"), log.text());
}

BOOST_AUTO_TEST_SUITE_END()
