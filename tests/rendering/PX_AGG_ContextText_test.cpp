// The AGG context's text: the process-wide text size, the default font's resolution and its
// fallbacks, where the pen starts, fonts that go away, and a scene of texts pinned pixel for pixel
// against the Vera.ttf that ./build.sh installs (ttf-bitstream-vera).
#include "PX_Files/PX_File.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/render/PX_Font.h"
#include "tests/rendering/RenderingTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

const char* const kVeraFolder = "/usr/share/fonts/truetype/ttf-bitstream-vera/";
const char* const kVera = "/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf";
const char* const kVeraMono = "/usr/share/fonts/truetype/ttf-bitstream-vera/VeraMono.ttf";
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Every test starts from the product's set-up: Vera.ttf's folder as the font folder, the system's
// fonts, nothing resolved yet, size 10.
struct TextFixture {
    TextFixture() {
        PX_AGG_Context::setSystemFontFolder(nullptr);
        PX_AGG_Context setter(1, 1);
        setter.setFontFolder(kVeraFolder);
        setter.setFontSize(10.0f);
    }
    ~TextFixture() { PX_AGG_Context::setSystemFontFolder(nullptr); }
};

// What the function wrote to the standard output.
std::string standardOutputOf(const std::function<void()>& fn) {
    std::fflush(stdout);
    char name[] = "/tmp/px-stdout-XXXXXX";
    const int file = mkstemp(name);
    const int saved = dup(1);
    dup2(file, 1);
    fn();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(file);
    std::ifstream in(name);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(name);
    return text;
}

// The smallest box holding every pixel with alpha: left, top, right, bottom (inclusive); left -1
// when there is none.
struct Ink {
    int32_t left = -1, top = -1, right = -1, bottom = -1;
};
Ink inkOf(PX_Context& c) {
    Ink ink;
    for (int32_t y = 0; y < c.getHeight(); ++y) {
        for (int32_t x = 0; x < c.getWidth(); ++x) {
            if (c.getPixel(x, y).a == 0) continue;
            if (ink.left < 0 || x < ink.left) ink.left = x;
            if (ink.top < 0) ink.top = y;
            ink.right = std::max(ink.right, x);
            ink.bottom = y;
        }
    }
    return ink;
}

std::unique_ptr<PX_AGG_Context> textContext(int32_t w, int32_t h, bool antialiased) {
    auto c = std::make_unique<PX_AGG_Context>(w, h);
    c->setTextAntialiasing(antialiased);
    c->setPaintColour(0.0f, 0.0f, 0.0f, 1.0f);
    return c;
}

// A folder of its own below the temporary home with copies of the named system fonts.
std::string fontFolder(PX_Test::TempHome& home, const std::string& name,
                       std::initializer_list<std::pair<const char*, const char*>> copies) {
    const std::filesystem::path folder = std::filesystem::path(home.path()) / name;
    std::filesystem::create_directories(folder);
    for (const auto& [from, to] : copies) std::filesystem::copy_file(from, folder / to);
    return folder.string() + "/";
}

} // namespace

BOOST_FIXTURE_TEST_SUITE(PX_AGG_ContextText_suite, TextFixture)

BOOST_AUTO_TEST_CASE(the_text_size_is_the_one_set_last_on_any_context) {
    auto a = textContext(10, 10, true), b = textContext(10, 10, true);
    a->setFontSize(10.0f);
    b->setFontSize(20.0f);
    BOOST_TEST(a->getFontSize() == 10.0f);
    BOOST_TEST(PX_AGG_Context::getProcessTextSize() == 20.0f);
    const float inA = a->getTextWidth("Marlo"), inB = b->getTextWidth("Marlo");
    BOOST_TEST(inA == inB);
    a->setFontSize(10.0f);
    BOOST_TEST(b->getTextWidth("Marlo") < inB * 0.6f);
    // Device pixels: the width follows the scale.
    a->setScale(2.0f, 0.0f, 0.0f);
    BOOST_TEST(std::fabs(a->getTextWidth("Marlo") - 2.0f * b->getTextWidth("Marlo")) < 1.0f);
}

BOOST_AUTO_TEST_CASE(empty_texts_measure_zero_and_draw_nothing) {
    for (const bool antialiased : {false, true}) {
        auto c = textContext(40, 20, antialiased);
        BOOST_TEST(c->getTextWidth("") == 0.0f);
        BOOST_TEST(c->getTextWidth(nullptr) == 0.0f);
        c->drawText("", {0, 0, 40, 20}, 0, false);
        c->drawText(nullptr, {0, 0, 40, 20}, 0, false);
        BOOST_TEST(inkOf(*c).left == -1);
        BOOST_TEST(c->getTextWidth("W") > 0.0f);
    }
}

BOOST_AUTO_TEST_CASE(the_first_draw_falls_back_to_vera_once) {
    PX_Test::LogCapture log;
    auto c = textContext(60, 20, true);
    c->drawText("one", {0, 0, 60, 20}, 0, false);
    c->drawText("two", {0, 0, 60, 20}, 0, false);
    auto other = textContext(60, 20, false);
    other->drawText("three", {0, 0, 60, 20}, 0, false);
    int32_t lines = 0;
    for (const std::string& piece : log.pieces()) lines += piece.find("using VERA!") != std::string::npos;
    BOOST_TEST(lines == 1);
    BOOST_TEST(PX_AGG_Context::getDefaultFontPath(true) == kVera);
    // Measuring resolves its own path, silently.
    BOOST_TEST(PX_AGG_Context::getDefaultFontPath(false) == kVera);
}

BOOST_AUTO_TEST_CASE(the_default_font_is_the_systems_own_then_the_folders_then_the_fallbacks) {
    PX_Test::TempHome home;
    const std::string empty = fontFolder(home, "empty", {});
    const std::string own = fontFolder(home, "own", {{kDejaVu, "l_10646.ttf"}});
    const std::string dejaVuOnly = fontFolder(home, "dejavu", {{kDejaVu, "DejaVuSans.ttf"}});
    struct Case {
        std::string system, folder, expected;
        bool vera; // "using VERA!" logged
    };
    const Case cases[] = {
        {own, kVeraFolder, own + "l_10646.ttf", false},
        {empty, kVeraFolder, kVera, true},
        {"/usr/share/fonts", empty, kVera, true}, // the folder's Vera.ttf is missing: the system's
        {dejaVuOnly, empty, dejaVuOnly + "DejaVuSans.ttf", true},
        {empty, empty, empty + "Vera.ttf", true}, // nothing loads: the path stays the folder's
    };
    for (const Case& k : cases) {
        PX_Test::LogCapture log;
        PX_AGG_Context::setSystemFontFolder(k.system.c_str());
        auto c = textContext(60, 20, true);
        c->setFontFolder(k.folder.c_str());
        c->drawText("a", {0, 0, 60, 20}, 0, false);
        BOOST_TEST(PX_AGG_Context::getDefaultFontPath(true) == k.expected, k.system << " " << k.folder);
        BOOST_TEST(log.contains("using VERA!") == k.vera);
    }
}

BOOST_AUTO_TEST_CASE(without_a_font_nothing_is_measured_or_drawn) {
    PX_Test::TempHome home;
    const std::string empty = fontFolder(home, "empty", {});
    PX_AGG_Context::setSystemFontFolder(empty.c_str());
    auto c = textContext(60, 20, true);
    c->setFontFolder(empty.c_str());
    BOOST_TEST(c->getTextWidth("Marlo") == 0.0f);
    PX_Test::LogCapture log;
    const std::string out = standardOutputOf([&] { c->drawText("Marlo", {0, 0, 60, 20}, 0, false); });
    BOOST_TEST(out.empty()); // the log, never the host's standard output
    BOOST_TEST(log.contains("No load font, arrrgh!\n"));
    BOOST_TEST(inkOf(*c).left == -1);
}

BOOST_AUTO_TEST_CASE(a_rectangle_outside_the_clip_touches_no_font) {
    auto c = textContext(60, 20, true);
    for (const PX_Rect rect : {PX_Rect{-100, 0, 50, 20}, PX_Rect{70, 0, 50, 20}, PX_Rect{0, -40, 60, 20},
                               PX_Rect{0, 30, 60, 20}}) {
        c->drawText("Marlo", rect, 0, false);
        BOOST_TEST(PX_AGG_Context::getDefaultFontPath(true).empty());
    }
    BOOST_TEST(inkOf(*c).left == -1);
}

BOOST_AUTO_TEST_CASE(the_pen_starts_by_alignment_and_centring) {
    struct Case {
        PX_Rect rect;
        float boundsX, boundsY, width, size;
        int32_t alignment;
        bool centred;
        float x, y;
    };
    const Case cases[] = {
        {{10, 0, 100, 20}, 0, 0, 40.7f, 10, 2, false, 70, 10}, // x + w - trunc(40.7)
        {{10, 0, 100, 20}, 0, 0, 40.7f, 10, 0, true, 10, 15},  // (10 + 20) / 2 below the top
        {{10, 5, 100, 20}, 0, 0, 40.7f, 10, 1, false, 40, 15}, // (100 - 40) / 2 + 10
        {{10, 5, 100, 20}, 4, 2, 40.7f, 12, 2, true, 66, 19},  // relative to the bounds position
        {{0, 0, 30, 10}, 0, 0, 40.7f, 10, 2, false, -10, 10},  // a wider text starts left of it
    };
    for (const Case& k : cases) {
        const PX_Point p =
            PX_AGG_Context::textOrigin(k.rect, k.boundsX, k.boundsY, k.width, k.size, k.alignment, k.centred);
        BOOST_TEST(p.x == k.x);
        BOOST_TEST(p.y == k.y);
    }

    // Drawn: right alignment moves the ink by w - trunc(width); a centred "H" of size 10 in a
    // rectangle 20 high stands on row 15.
    auto left = textContext(120, 20, false), right = textContext(120, 20, false);
    const float width = left->getTextWidth("HIH");
    left->drawText("HIH", {0, 0, 120, 20}, 0, true);
    right->drawText("HIH", {0, 0, 120, 20}, 2, true);
    const Ink l = inkOf(*left), r = inkOf(*right);
    BOOST_TEST(r.left - l.left == 120 - static_cast<int32_t>(width));
    BOOST_TEST(l.bottom == 14);
    BOOST_TEST(r.bottom == 14);
}

BOOST_AUTO_TEST_CASE(a_font_draws_from_its_own_file_and_is_dropped_once_fonts_go) {
    auto c = textContext(200, 30, true);
    auto* font = new PX_Font("VeraMono", new PX_File(PX_FileObject::fromSystemPath(kVeraMono)));
    BOOST_TEST(font->getPathText() == nullptr);
    c->setFont(font);
    BOOST_TEST(std::string(font->getPathText()) == kVeraMono);
    BOOST_TEST(font->mapCharacter(28) == 0);
    BOOST_TEST(font->mapCharacter(29) == 0);
    BOOST_TEST(font->mapCharacter(65) == 36);
    const float monoWidth = c->getTextWidth("Marlo tape");
    c->setFont(nullptr);
    const float veraWidth = c->getTextWidth("Marlo tape");
    BOOST_TEST(monoWidth != veraWidth);

    // The font goes while the context still holds it: the context never touches it again.
    c->setFont(font);
    delete font;
    PX_Test::LogCapture log;
    BOOST_TEST(c->getTextWidth("Marlo tape") == veraWidth);
    BOOST_TEST(c->getFont() == nullptr);
    BOOST_TEST(log.contains("using the default font"));
    c->drawText("Marlo tape", {0, 0, 200, 30}, 0, false);
    BOOST_TEST(inkOf(*c).left >= 0);
}

BOOST_AUTO_TEST_CASE(sizes_no_glyph_takes_measure_zero_and_draw_nothing) {
    auto c = textContext(60, 20, true);
    for (const float size : {0.0f, -3.0f, 1.0e9f, std::nanf("")}) {
        c->setFontSize(size);
        BOOST_TEST(c->getTextWidth("Marlo") == 0.0f);
        c->drawText("Marlo", {0, 0, 60, 20}, 0, false);
    }
    BOOST_TEST(inkOf(*c).left == -1);

    // A huge size at a tiny scale: glyphs of a sane size, but an emboldening contour (it follows
    // the size alone) far beyond the rasteriser's coordinates; those outlines are not drawn (found
    // by fuzzing).
    c->setScale(1.0e-16f, 0.0f, 0.0f);
    c->setFontSize(1.0e18f);
    c->drawText("M", {0, 0, 6.0e17f, 2.0e17f}, 0, false);
}

BOOST_AUTO_TEST_CASE(a_context_measures_and_draws_at_many_sizes) {
    // More sizes than the glyph cache holds fonts: the cache starts afresh rather than shifting its
    // table over itself (found by fuzzing), and a size met again measures as before.
    auto c = textContext(120, 40, true);
    c->setFontSize(12.0f);
    const float first = c->getTextWidth("Marlo");
    for (int32_t size = 5; size < 45; ++size) {
        c->setFontSize(static_cast<float>(size));
        c->setTextAntialiasing(size % 2 == 0);
        BOOST_TEST(c->getTextWidth("Marlo") > 0.0f);
        c->drawText("Marlo", {0, 0, 120, 40}, 1, true);
    }
    c->setTextAntialiasing(true);
    c->setFontSize(12.0f);
    BOOST_TEST(c->getTextWidth("Marlo") == first);
}

// Several sizes, the three alignments, centred and top, anti-aliased and mono, over white and in
// colour; pinned to the exact pixels a person looked at (agg_text_scene.png).
BOOST_AUTO_TEST_CASE(the_text_scene) {
    PX_AGG_Context c(320, 240);
    c.setPaintColour(1.0f, 1.0f, 1.0f, 1.0f);
    c.fillRect({0, 0, 320, 240});
    // drawText sets its own weight and gamma: these change nothing.
    c.setFontParameters(2.0f, 0.0f, 0.0f, 0);
    struct Line {
        bool antialiased;
        float size;
        int32_t alignment;
        bool centred;
        const char* text;
        uint32_t colour;
    };
    const Line lines[] = {
        {true, 9, 0, false, "Studio 9px left", 0x000000FF},
        {true, 12, 1, false, "Delay 12px centre", 0x202080FF},
        {true, 18, 2, true, "Flange 18 right", 0x803000FF},
        {true, 28, 1, true, "Marlo 28", 0x000000FF},
        {false, 9, 0, false, "mono 9px left", 0x000000FF},
        {false, 12, 1, false, "mono 12px centre", 0x206020FF},
        {false, 18, 2, true, "mono 18 right", 0x000000FF},
        {true, 12, 0, true, "A text far too long for its rectangle", 0x000000FF},
    };
    float y = 4.0f;
    for (const Line& line : lines) {
        const float h = line.size + 10.0f;
        c.setPaintColour(0.85f, 0.85f, 0.85f, 1.0f);
        c.frameRect({8, y, 303, h});
        c.setTextAntialiasing(line.antialiased);
        c.setFontSize(line.size);
        c.setPaintColour(line.colour);
        const float w = line.text[0] == 'A' ? 150.0f : 303.0f;
        c.drawText(line.text, {8, y, w, h}, line.alignment, line.centred);
        y += h + 2.0f;
    }
    RenderingTest::writePicture(c, "agg_text_scene");
    BOOST_TEST(RenderingTest::pixelHash(c) == 11719268594009505559ull);
}

BOOST_AUTO_TEST_SUITE_END()
