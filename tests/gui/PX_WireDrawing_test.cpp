// The cable's shape and drawing as pure functions: samples, sag, bounds, the visible range, the
// light model's values, the alphas of the line weights, and every weight in every transparency
// as one picture.
#include "PX_View/editors/PX_WireDrawing.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/render/PX_Colour.h"
#include "tests/gui/GuiTestKit.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <limits>

namespace {

using namespace PX_WireDrawing;

constexpr PX_WireRGBA kOrange{1.0f, 0x88 / 255.0f, 0.0f, 1.0f};

bool finitePath(const PX_Point* points, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return false;
    return true;
}

} // namespace

BOOST_AUTO_TEST_SUITE(wire_drawing)

BOOST_AUTO_TEST_CASE(samples_follow_the_distance_between_16_and_64) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        PX_Point a, b;
        int32_t samples;
    } cases[] = {
        {{0, 0}, {1000, 0}, 64}, {{0, 0}, {50, 0}, 16},  {{0, 0}, {300, 400}, 50},
        {{0, 0}, {0, 0}, 16},    {{0, 0}, {inf, 0}, 16}, {{-3e38f, 0}, {3e38f, 0}, 64},
    };
    for (const auto& c : cases) BOOST_TEST(wireSamples(c.a, c.b) == c.samples);
}

BOOST_AUTO_TEST_CASE(a_cable_sags_by_its_length_but_at_most_60_below_its_lower_end) {
    // 200 apart sideways, the lower end 30 below: 90 below the upper end, not 202.
    const PX_Point c = controlPoint({100, 100}, {300, 130});
    BOOST_TEST(c.x == 200.0f);
    BOOST_TEST(c.y == 190.0f);
    // A short cable sags by its length.
    const PX_Point shortOne = controlPoint({0, 0}, {30, 40});
    BOOST_TEST(shortOne.y == 50.0f);
}

BOOST_AUTO_TEST_CASE(the_path_runs_from_the_upper_end_and_is_straight_for_equal_x) {
    PX_Point path[kMaxSamples];
    // Level ends: the curve starts at the second end.
    int32_t n = makeWirePath(path, {10, 50}, {210, 50});
    BOOST_TEST_REQUIRE(n >= 2);
    BOOST_TEST(path[0].x == 210.0f);
    BOOST_TEST(path[n - 1].x == 10.0f, boost::test_tools::tolerance(1e-3f));
    BOOST_TEST(finitePath(path, n));
    // The lowest point lies below both ends (it sags), above the control point.
    float lowest = 0;
    for (int32_t i = 0; i < n; ++i) lowest = std::max(lowest, path[i].y);
    BOOST_TEST(lowest > 50.0f);
    BOOST_TEST(lowest < 110.0f);
    // Equal x: a straight line from the upper to the lower end.
    n = makeWirePath(path, {40, 300}, {40, 100});
    BOOST_TEST_REQUIRE(n >= 2);
    BOOST_TEST(path[0].y == 100.0f);
    BOOST_TEST(path[n - 1].y == 300.0f, boost::test_tools::tolerance(1e-3f));
    for (int32_t i = 0; i < n; ++i) BOOST_TEST(path[i].x == 40.0f);
    // An end that is no number gives no path.
    BOOST_TEST(makeWirePath(path, {std::nanf(""), 0}, {1, 1}) == 0);
}

BOOST_AUTO_TEST_CASE(bounds_grow_by_8_and_the_visible_range_reaches_one_beyond) {
    const PX_Point points[] = {{0.5f, 0.5f}, {10, 3},  {20, 7.2f}, {30, 9},
                               {40, 20},     {50, 30}, {60, 40},   {70, 50}};
    const PX_Rect b = wirePathBounds(points, 8);
    BOOST_TEST(b.x == 0.0f);
    BOOST_TEST(b.y == 0.0f);
    BOOST_TEST(b.w == 70.0f);
    BOOST_TEST(b.h == 50.0f);
    const PX_Rect r = redrawRect(points, 8);
    BOOST_TEST((r.x == -8.0f && r.y == -8.0f && r.w == 86.0f && r.h == 66.0f));
    int32_t first = -1, last = -1;
    // Segments 4 to 6 lie within 20 of this rectangle: one point more on either side.
    BOOST_TEST(findVisibleSegments({65, 45, 1, 1}, points, 8, first, last));
    BOOST_TEST(first == 3);
    BOOST_TEST(last == 7);
    BOOST_TEST(!findVisibleSegments({300, 300, 10, 10}, points, 8, first, last));
    BOOST_TEST(!findVisibleSegments({0, 0, 100, 100}, points, 1, first, last));
}

BOOST_AUTO_TEST_CASE(the_vector_runs_from_the_point_to_the_segment) {
    const PX_Point v = pointToSegmentVector({5, 10}, {0, 0}, {10, 0});
    BOOST_TEST(v.x == 0.0f);
    BOOST_TEST(v.y == -10.0f);
}

// With the default shading values: min(1, 0.715 c + 0.072) on the centre line, 0.3825 c + 0.072
// at the edge facing the light at (500, 1240), 0.05 c at the far edge; and at the light itself
// (a zero vector) numbers, not NaN.
BOOST_AUTO_TEST_CASE(the_light_model_gives_the_computed_values) {
    const PX_Point path[] = {{0, 100}, {1000, 100}};
    WireShader shader(path, 2, 3.0f, PX_WireShading{});
    float brightness = 0, highlight = 0;
    shader.lightAt(500, 100, brightness, highlight);
    BOOST_TEST(brightness == 0.715f, boost::test_tools::tolerance(1e-5f));
    BOOST_TEST(highlight == 0.072f, boost::test_tools::tolerance(1e-5f));
    shader.lightAt(500, 103, brightness, highlight); // the side towards (500, 1240)
    BOOST_TEST(brightness == 0.3825f, boost::test_tools::tolerance(1e-4f));
    BOOST_TEST(highlight == 0.072f, boost::test_tools::tolerance(1e-4f));
    shader.lightAt(500, 97, brightness, highlight);
    BOOST_TEST(brightness == 0.05f, boost::test_tools::tolerance(1e-4f));
    BOOST_TEST(highlight == 0.0f);

    const PX_Point atLight[] = {{500, 1240}, {500, 1240}};
    WireShader still(atLight, 2, 3.0f, PX_WireShading{});
    still.lightAt(500, 1240, brightness, highlight);
    BOOST_TEST(std::isfinite(brightness));
    BOOST_TEST(std::isfinite(highlight));
    PX_Colour c;
    c.red = c.green = c.blue = 1.0f;
    shader.shade(500, 100, c);
    BOOST_TEST(c.red == 0.787f, boost::test_tools::tolerance(1e-4f));
}

// "hair" draws a colour of alpha 0.25 in "solid" at 0.5, and every colour in "see thru" at
// sqrt(0.5); "line" keeps the transparency's alpha.
BOOST_AUTO_TEST_CASE(hair_lines_take_the_square_root_of_their_alpha) {
    const PX_Point path[] = {{0, 10.5f}, {60, 10.5f}};
    const struct {
        int32_t weight, transparency;
        float colourAlpha;
        int expected;
    } cases[] = {{kWeightHair, 0, 0.25f, 128}, {kWeightHair, 1, 1.0f, 180}, {kWeightLine, 2, 1.0f, 89}};
    for (const auto& c : cases) {
        PX_AGG_Context context(60, 20);
        PX_WireStyle style;
        style.weight = c.weight;
        style.transparency = c.transparency;
        drawWire({0, 0, 60, 20}, &context, path, 2, {1, 1, 1, c.colourAlpha}, style);
        BOOST_TEST(std::abs(static_cast<int>(context.getPixel(30, 10).a) - c.expected) <= 1);
    }
}

// Coincident neighbours give a tube section of no direction: drawn without a NaN.
BOOST_AUTO_TEST_CASE(a_tube_through_repeated_points_draws) {
    const PX_Point path[] = {{10, 10}, {10, 10}, {10, 10}, {40, 30}, {40, 30}, {70, 10}, {70, 10}};
    PX_AGG_Context context(80, 40);
    drawWire({0, 0, 80, 40}, &context, path, 7, kOrange, PX_WireStyle{kWeightThick, 0, {}});
    BOOST_TEST(context.getPixel(40, 30).a > 0);
}

// Rows: thick, slim, line, hair, natural (quick), natural (shaded); columns: solid, see thru,
// x-ray, ghosted; orange cables over a grey bar on white.
BOOST_AUTO_TEST_CASE(every_weight_in_every_transparency) {
    constexpr int32_t kCell = 100, kRow = 70;
    PX_AGG_Context context(4 * kCell, 6 * kRow);
    context.setPaintColour(0xFFFFFFFFu);
    context.fillRect({0, 0, 4 * kCell, 6 * kRow});
    for (int32_t row = 0; row < 6; ++row) {
        for (int32_t column = 0; column < 4; ++column) {
            const float x = static_cast<float>(column * kCell), y = static_cast<float>(row * kRow);
            context.setPaintColour(0x808080FFu);
            context.fillRect({x + 45, y, 10, static_cast<float>(kRow)});
            PX_Point path[kMaxSamples];
            const int32_t n = makeWirePath(path, {x + 12, y + 12}, {x + 88, y + 30});
            PX_WireStyle style;
            style.weight = row < 5 ? row : kWeightNatural;
            style.transparency = column;
            const PX_Rect cell{x, y, static_cast<float>(kCell), static_cast<float>(kRow)};
            if (row < 5)
                drawWire(cell, &context, path, n, kOrange, style);
            else
                drawNaturalWire(cell, &context, path, n, kOrange, true, jobThickness(kWeightNatural), style);
        }
    }
    GuiKit::checkGoldenPicture("wire_styles", context);
}

BOOST_AUTO_TEST_SUITE_END()
