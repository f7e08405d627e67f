// The radial vector shapes: the circ sector, the rotating triangle, the tick ring and the star.
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/shapes/PX_ShapeRadial.h"
#include "tests/rendering/ShapeTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <string>

using ShapeTest::Editor;
using ShapeTest::RecordingContext;
using ShapeTest::skinOf;

namespace {

constexpr float kDegrees = 3.14159265f / 180.0f;

template <typename Shape>
Shape* make(Editor& editor) {
    auto* shape = new Shape(editor.viewMan.get(), 0);
    editor.viewMan->addGraphic(shape);
    return shape;
}

bool allFinite(const RecordingContext& context) {
    for (const auto& call : context.calls)
        for (const PX_Point& p : call.points)
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

} // namespace

BOOST_AUTO_TEST_SUITE(radial_shapes)

BOOST_AUTO_TEST_CASE(circ_colour_ramp_and_sector) {
    Editor editor;
    auto* circ = make<PX_ShapeCirc>(editor);
    BOOST_TEST(circ->getColour(0) == editor.colour("defaultCirc1"));
    BOOST_TEST(circ->getColour(3) == editor.colour("defaultCirc4"));
    BOOST_TEST(circ->getColour(4) == nullptr); // no "defaultCirc5" in this editor
    RecordingContext context;
    // v 0.5: exactly colour 1.
    circ->draw(&context, {0, 0, 100, 80}, 0.5f, 0.0f, 1.0f, nullptr, nullptr);
    BOOST_TEST(context.ops() == "drawArc drawLine");
    const PX_Colour* one = circ->getColour(1);
    const auto& arc = context.calls[0];
    BOOST_TEST((arc.rgba[0] == one->red && arc.rgba[1] == one->green && arc.rgba[2] == one->blue &&
                arc.rgba[3] == one->alpha));
    // Radii as fractions of the smaller side, angles interpolated: start -135, arc 135.5.
    BOOST_TEST((arc.points[0] == PX_Point{50, 40}));
    BOOST_TEST(arc.inner == 0.425f * 80.0f, boost::test_tools::tolerance(1e-4f));
    BOOST_TEST(arc.start == -135.0f);
    BOOST_TEST(arc.end == 0.5f, boost::test_tools::tolerance(1e-4f));
    // The pointer line at the end angle, from the inner to the outer radius.
    BOOST_TEST(context.calls[1].points[0].x == 50.0f + std::sin(0.5f * kDegrees) * 34.0f,
               boost::test_tools::tolerance(1e-3f));

    // Without ramp colours: opaque black. A negative arc runs from start + arc to start.
    for (int32_t i = 0; i < 4; ++i) circ->setColour(i, nullptr);
    circ->arc0 = circ->arc1 = -90.0f;
    context.calls.clear();
    circ->draw(&context, {0, 0, 100, 80}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    BOOST_TEST(context.ops() == "drawArc");
    BOOST_TEST((context.calls[0].rgba[0] == 0.0f && context.calls[0].rgba[3] == 1.0f));
    BOOST_TEST(context.calls[0].start == -225.0f);
    BOOST_TEST(context.calls[0].end == -135.0f);
    // Angles from a skin stay as read and are drawn within their limits.
    circ->setProperty("angles", 0, "1000000000");
    circ->setProperty("angles", 1, "-5000");
    circ->setProperty("angles", 7, "3");
    BOOST_TEST(circ->startAngle0 == 1e9f);
    context.calls.clear();
    circ->draw(&context, {0, 0, 100, 80}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    BOOST_TEST(context.calls[0].start == 1.0f);
    BOOST_TEST(context.calls[0].end == 360.0f);
}

BOOST_AUTO_TEST_CASE(circ_skin_lines_and_parameters) {
    Editor editor;
    auto* circ = make<PX_ShapeCirc>(editor);
    circ->setName("Dial");
    for (int32_t i = 1; i < 9; ++i) circ->setColour(i, nullptr);
    BOOST_TEST(skinOf(*circ) == "\n\nGRAPHIC name='Dial' path='0' type='circ'"
                                "\nGR_PROPERTY graphic='Dial' name='width' id='0' value='256.00'"
                                "\nGR_PROPERTY graphic='Dial' name='height' id='0' value='256.00'"
                                "\nGR_PROPERTY graphic='Dial' name='scalable' id='0' value='yes'"
                                "\nGR_PROPERTY graphic='Dial' name='colour' id='0' value='defaultCirc1'"
                                "\nGR_PROPERTY graphic='Dial' name='angles' id='0' value='-135.00'"
                                "\nGR_PROPERTY graphic='Dial' name='angles' id='1' value='1.00'"
                                "\nGR_PROPERTY graphic='Dial' name='angles' id='2' value='-135.00'"
                                "\nGR_PROPERTY graphic='Dial' name='angles' id='3' value='270.00'"
                                "\nGR_PROPERTY graphic='Dial' name='radius' id='0' value='0.40'"
                                "\nGR_PROPERTY graphic='Dial' name='radius' id='1' value='0.40'"
                                "\nGR_PROPERTY graphic='Dial' name='radius' id='2' value='0.45'"
                                "\nGR_PROPERTY graphic='Dial' name='radius' id='3' value='0.45'");
    auto* read = make<PX_ShapeCirc>(editor);
    read->setProperty("radius", 3, "0.3");
    read->setProperty("angles", 2, "45");
    BOOST_TEST(read->outerRadius1 == 0.3f);
    BOOST_TEST(read->startAngle1 == 45.0f);

    BOOST_TEST(circ->getNumParameters() == 8);
    BOOST_TEST(std::string(circ->getParameterName(5)) == "AE1");
    BOOST_TEST(std::string(circ->getParameterName(8)) == "huh?");
    // The outer radius is limited to 0.499, the inner one to the outer.
    circ->adjustParameter(3, 100.0f);
    const PX_StatusRecord* status = editor.viewMan->getStatusRecord(1);
    BOOST_TEST(circ->outerRadius0 == 0.499f);
    BOOST_TEST(std::string(status->title) == "CircParam");
    BOOST_TEST(std::string(status->detail) == "minRadiusOuter: 0.50");
    circ->adjustParameter(2, 100.0f);
    BOOST_TEST(circ->innerRadius0 == 0.499f);
    circ->adjustParameter(4, -1000.0f);
    BOOST_TEST(std::string(status->detail) == "maxAngleStart: -360.00");
}

BOOST_AUTO_TEST_CASE(rotating_triangle_points_along_its_angle) {
    Editor editor;
    auto* tri = make<PX_ShapeRotateTri>(editor);
    // At v 0 with the initial values: -150 degrees clockwise from straight up, i.e. to the left
    // and below the centre on screen (y grows downwards).
    PX_Point points[4] = {{}, {}, {}, {-7, -7}};
    BOOST_TEST_REQUIRE(tri->getOutline(points, {0, 0, 100, 100}, 0.0f, 0.0f, 4) == 3);
    const PX_Point tip = points[1];
    BOOST_TEST(tip.x == 50.0f - 35.0f * 0.5f, boost::test_tools::tolerance(1e-4f));
    BOOST_TEST(tip.y == 50.0f + 35.0f * std::sqrt(3.0f) * 0.5f, boost::test_tools::tolerance(1e-4f));
    // The base points lie 10 units back from the tip, 60 degrees apart.
    for (const int i : {0, 2}) {
        BOOST_TEST(std::hypot(points[i].x - tip.x, points[i].y - tip.y) == 10.0f,
                   boost::test_tools::tolerance(1e-4f));
    }
    BOOST_TEST(std::hypot(points[0].x - points[2].x, points[0].y - points[2].y) == 10.0f,
               boost::test_tools::tolerance(1e-4f));
    // The count is 3, and the second base point is written once more as a fourth point of the
    // record when the buffer has room for it; with room for three the fourth stays as it was, and
    // too small a buffer gets none.
    BOOST_TEST((points[3] == points[2]));
    PX_Point three[4] = {{}, {}, {}, {-7, -7}};
    BOOST_TEST(tri->getOutline(three, {0, 0, 100, 100}, 0.0f, 0.0f, 3) == 3);
    BOOST_TEST((three[2] == points[2] && three[3] == PX_Point{-7, -7}));
    BOOST_TEST(tri->getOutline(points, {0, 0, 100, 100}, 0.0f, 0.0f, 2) == 0);

    RecordingContext context;
    tri->draw(&context, {0, 0, 100, 100}, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    BOOST_TEST(context.ops() == ""); // no colour
    tri->draw(&context, {0, 0, 100, 100}, 1.0f, 0.0f, 1.0f, editor.colour("red"), nullptr);
    BOOST_TEST(context.ops() == "fillPolygon");
    BOOST_TEST(context.calls[0].points.size() == 3u);
}

BOOST_AUTO_TEST_CASE(descriptor_shapes_list_adjust_and_write_their_parameters) {
    Editor editor;
    auto* ring = make<PX_ShapeTickRing>(editor);
    ring->setName("Ring");
    BOOST_TEST(ring->getNumParameters() == 10);
    const char* names[] = {"minAngle",    "maxAngle",  "numTicks", "numDivs", "innerRadius",
                           "outerRadius", "tickWidth", "divWidth", "divLen",  "shape"};
    for (int32_t i = 0; i < 10; ++i) BOOST_TEST(std::string(ring->getParameterName(i)) == names[i]);
    BOOST_TEST(std::string(ring->getParameterName(10)) == "none");
    ring->adjustParameter(2, 1000.0f);
    BOOST_TEST(ring->numTicks == 100.0f);
    ring->adjustParameter(6, 3.0f);
    BOOST_TEST(ring->tickWidth == 2.3f, boost::test_tools::tolerance(1e-5f));
    ring->adjustParameter(42, 1.0f); // nothing
    // Only values that differ from their descriptor defaults are written (maxAngle 150 and
    // divWidth 1, divLen 0 differ from theirs).
    const std::string skin = skinOf(*ring);
    BOOST_TEST(skin.find("name='numTicks' id='0' value='100.00'") != std::string::npos);
    BOOST_TEST(skin.find("name='maxAngle' id='0' value='150.00'") != std::string::npos);
    BOOST_TEST(skin.find("name='divLen' id='0' value='0.00'") != std::string::npos);
    BOOST_TEST(skin.find("name='minAngle'") == std::string::npos);
    auto* read = make<PX_ShapeTickRing>(editor);
    read->setProperty("numTicks", 0, "1000000000");
    read->setProperty("shape", 0, "1");
    BOOST_TEST(read->numTicks == 1e9f); // as read
    BOOST_TEST(read->shape == 1.0f);
}

BOOST_AUTO_TEST_CASE(tick_ring_marks_and_dots) {
    Editor editor;
    auto* ring = make<PX_ShapeTickRing>(editor);
    ring->setColour(0, editor.colour("white"));
    RecordingContext context;
    // 5 ticks and 1 division: 9 marks, main ones at even positions.
    ring->numDivs = 1.0f;
    ring->divLen = 80.0f;
    ring->draw(&context, {0, 0, 100, 100}, 0.3f, 0.0f, 1.0f, nullptr, nullptr);
    BOOST_TEST(context.count("fillPolygon") == 9);
    BOOST_TEST(context.calls[0].points.size() == 4u);
    // The first mark at -150 degrees: a bar 2 wide from radius 25 to 35.
    const auto& bar = context.calls[0].points;
    const PX_Point inner{(bar[0].x + bar[1].x) / 2, (bar[0].y + bar[1].y) / 2};
    BOOST_TEST(inner.x == 50.0f + 25.0f * std::sin(-150.0f * kDegrees), boost::test_tools::tolerance(1e-4f));
    BOOST_TEST(std::hypot(bar[0].x - bar[1].x, bar[0].y - bar[1].y) == 1.0f,
               boost::test_tools::tolerance(1e-4f));

    // Counts from a skin are drawn within 2..100 ticks and 0..10 divisions.
    struct Case {
        float ticks;
        float divs;
        int marks;
    };
    for (const Case c : {Case{1, 0, 2}, Case{0, 0, 2}, Case{-1e9f, 0, 2}, Case{1e9f, 0, 100},
                         Case{3, 1e9f, 23}, Case{std::nanf(""), std::nanf(""), 2}}) {
        ring->numTicks = c.ticks;
        ring->numDivs = c.divs;
        context.calls.clear();
        ring->draw(&context, {0, 0, 100, 100}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
        BOOST_TEST(context.count("fillPolygon") == c.marks, "ticks " << c.ticks << " divs " << c.divs);
        BOOST_TEST(allFinite(context));
    }

    // Dots: a circle of the outer size around the inner radius point, 5 to 30 points.
    ring->numTicks = 5.0f;
    ring->numDivs = 0.0f;
    ring->shape = 1.0f;
    struct Dot {
        float outerRadius; // percent of 50
        size_t points;
    };
    for (const Dot d : {Dot{2.4f, 5}, Dot{40.0f, 30}, Dot{10.0f, 10}}) {
        ring->outerRadius = d.outerRadius;
        context.calls.clear();
        ring->draw(&context, {0, 0, 100, 100}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
        BOOST_TEST(context.calls[0].points.size() == d.points, "outer " << d.outerRadius * 0.5f);
    }
    // Another shape value: no outline.
    ring->shape = 2.0f;
    context.calls.clear();
    ring->draw(&context, {0, 0, 100, 100}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    BOOST_TEST(context.count("fillPolygon") == 0);
    // The paint colour ends as the colour object itself.
    BOOST_TEST(context.getPaintColour() == editor.colour("white"));
}

BOOST_AUTO_TEST_CASE(star_polygons_corners_and_bows) {
    Editor editor;
    auto* star = make<PX_ShapeStar>(editor);
    star->setColour(0, editor.colour("orange"));
    RecordingContext context;
    // The pentagon: a vertex at the start angle from the positive x axis, all at radius 50.
    star->minAngle = star->maxAngle = 0.0f;
    star->draw(&context, {0, 0, 100, 100}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    BOOST_TEST_REQUIRE(context.calls.size() == 1u);
    const auto& pentagon = context.calls[0].points;
    BOOST_TEST_REQUIRE(pentagon.size() == 5u);
    for (size_t i = 0; i < 5; ++i) {
        const float a = static_cast<float>(i) * 72.0f * kDegrees;
        BOOST_TEST(pentagon[i].x == 50.0f + 50.0f * std::cos(a), boost::test_tools::tolerance(1e-3f));
        BOOST_TEST(pentagon[i].y == 50.0f + 50.0f * std::sin(a), boost::test_tools::tolerance(1e-3f));
    }
    // Corner radius 40 on 100 wide: c = 20, ten points per corner (capped).
    star->cornerRadius = 40.0f;
    context.calls.clear();
    star->draw(&context, {0, 0, 100, 100}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    BOOST_TEST(context.calls[0].points.size() == 50u);
    // Bowed edges add an arc per edge; a skin's edge count is drawn with at most 23 edges, inside
    // the outline buffer.
    star->setProperty("numEdges", 0, "1000");
    star->setProperty("edgeBow", 0, "100");
    star->setProperty("cornerRadius", 0, "50");
    star->setColour(1, editor.colour("white"));
    star->outlineWidth = 2.0f;
    context.calls.clear();
    star->draw(&context, {0, 0, 100, 100}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    BOOST_TEST(star->numEdges == 1000.0f);
    BOOST_TEST(context.ops() == "fillPolygon strokePolyline");
    BOOST_TEST(context.calls[0].points.size() == 23u * 20u);
    BOOST_TEST(allFinite(context));

    // getOutline: none when the edges exceed the capacity, the plain polygon when the star does not fit.
    star->numEdges = 5.0f;
    PX_Point points[60];
    BOOST_TEST(star->getOutline(points, {0, 0, 100, 100}, 0.0f, 0.0f, 4) == 0);
    BOOST_TEST(star->getOutline(points, {0, 0, 100, 100}, 0.0f, 0.0f, 20) == 5);
    BOOST_TEST(points[0].x == 100.0f, boost::test_tools::tolerance(1e-4f));
    BOOST_TEST(star->getOutline(points, {0, 0, 100, 100}, 0.0f, 0.0f, 60) < 60);
    // The outline writer never passes its capacity.
    PX_Point few[7] = {};
    BOOST_TEST(PX_ShapeStar::starOutline(few, 7, 0, 0, 50, 20, 3, 0, 23) == 7);

    // Parameters: "outline" shown, "outlineWidth" in the skin, edges limited to 3..23.
    BOOST_TEST(std::string(star->getParameterName(5)) == "outline");
    star->adjustParameter(2, 100.0f);
    BOOST_TEST(star->numEdges == 23.0f);
    BOOST_TEST(std::string(editor.viewMan->getStatusRecord(1)->detail) == "numEdges: 23.00");
    BOOST_TEST(skinOf(*star).find("name='outlineWidth' id='0' value='2.00'") != std::string::npos);
}

BOOST_AUTO_TEST_SUITE_END()
