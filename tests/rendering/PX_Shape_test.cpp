// The vector shape base, its registration by type name, the rounded rectangle outline and the
// three rectangle shapes.
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/shapes/PX_Shape.h"
#include "PX_View/shapes/PX_ShapeRadial.h"
#include "tests/rendering/ShapeTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>

using ShapeTest::Editor;
using ShapeTest::RecordingContext;
using ShapeTest::skinOf;

namespace {

// Makes a shape of the type through the registrar and hands it to the view manager.
template <typename Shape>
Shape* make(Editor& editor, const char* typeName) {
    PX_Graphic* graphic = editor.viewMan->getRegistrar()->createGraphic(typeName, editor.viewMan.get(), 0);
    auto* shape = dynamic_cast<Shape*>(graphic);
    BOOST_TEST_REQUIRE(shape);
    editor.viewMan->addGraphic(shape);
    return shape;
}

} // namespace

BOOST_AUTO_TEST_SUITE(shapes)

BOOST_AUTO_TEST_CASE(roundedRectPath_points_per_corner) {
    struct Case {
        float r;
        int32_t points;
    };
    for (const Case c :
         {Case{1.5f, 4}, Case{2.0f, 8}, Case{10.7f, 40}, Case{63.0f, 252}, Case{100.0f, 252}}) {
        PX_Point points[kRoundedRectPoints];
        BOOST_TEST(roundedRectPath(points, {10, 20, 200, 100}, c.r) == c.points, "r " << c.r);
    }
    PX_Point points[kRoundedRectPoints];
    // Below 2: the corners, from the top-left down the left side.
    BOOST_TEST_REQUIRE(roundedRectPath(points, {10, 20, 200, 100}, 1.5f) == 4);
    BOOST_TEST((points[0] == PX_Point{10, 20}));
    BOOST_TEST((points[1] == PX_Point{10, 120}));
    BOOST_TEST((points[2] == PX_Point{210, 120}));
    BOOST_TEST((points[3] == PX_Point{210, 20}));
    // Two per corner: each arc from its first edge to the next, clockwise on screen.
    BOOST_TEST_REQUIRE(roundedRectPath(points, {10, 20, 200, 100}, 2.0f) == 8);
    const PX_Point expected[] = {{10, 22},   {12, 20},   {208, 20}, {210, 22},
                                 {210, 118}, {208, 120}, {12, 120}, {10, 118}};
    for (int i = 0; i < 8; ++i) {
        BOOST_TEST(points[i].x == expected[i].x, boost::test_tools::tolerance(1e-4f));
        BOOST_TEST(points[i].y == expected[i].y, boost::test_tools::tolerance(1e-4f));
    }
}

BOOST_AUTO_TEST_CASE(the_registrar_makes_every_shape_by_its_type_name) {
    Editor editor;
    PX_View_ControlsRegistrar* registrar = editor.viewMan->getRegistrar();
    struct Case {
        const char* type;
        const char* namePrefix; // null: the graphic's own "Shape %d"
        int32_t colours;
    };
    const Case cases[] = {{"rounded rect", "Rounded Rect #", 2},
                          {"lolli rect", "Lolli Rect #", 4},
                          {"captioned rect", "Captioned Rect #", 4},
                          {"circ", "Circ #", 9},
                          {"rotate tri", nullptr, 1},
                          {"tick ring", "Tick Ring #", 1},
                          {"star shape", "Star Shape #", 2}};
    for (const Case& c : cases) {
        auto* shape = dynamic_cast<PX_Shape*>(registrar->createGraphic(c.type, editor.viewMan.get(), 3));
        BOOST_TEST_REQUIRE(shape, c.type);
        editor.viewMan->addGraphic(shape);
        BOOST_TEST(std::string(shape->getTypeName()) == c.type);
        BOOST_TEST(shape->getNumColours() == c.colours, c.type);
        BOOST_TEST(shape->getKind() == 2);
        BOOST_TEST(shape->getTheme() == 3);
        BOOST_TEST((shape->getTypeMask() & (PX_Object::kTypeShape | PX_Object::kTypeGraphic)) ==
                   (PX_Object::kTypeShape | PX_Object::kTypeGraphic));
        const std::string prefix = c.namePrefix ? c.namePrefix : "Shape ";
        const std::string suffix = c.namePrefix ? std::to_string(shape->getSerialNumber()) : "";
        BOOST_TEST(std::string(shape->getName()).rfind(prefix, 0) == 0u, shape->getName());
        if (c.namePrefix) BOOST_TEST(std::string(shape->getName()) == prefix + suffix);
    }
    BOOST_TEST(registrar->getNumGraphicTypes() == 8); // the seven shapes and "comp"
    BOOST_TEST(registrar->createGraphic("png", editor.viewMan.get(), 0) == nullptr);
    BOOST_TEST(registrar->createGraphic(nullptr, editor.viewMan.get(), 0) == nullptr);
    // A second editor's start-up registers the same types again without a second entry.
    PX_Test::LogCapture log;
    editor.viewMan->registerBuiltIns();
    BOOST_TEST(registrar->getNumGraphicTypes() == 8); // the seven shapes and "comp"
    BOOST_TEST(!log.contains("graphic type"));
}

BOOST_AUTO_TEST_CASE(colour_slots_refuse_ids_outside_the_shape) {
    Editor editor;
    auto* rect = make<PX_RoundRect>(editor, "rounded rect");
    PX_Test::LogCapture log;
    rect->setProperty("colour", 1, "red");
    BOOST_TEST(rect->getColour(1) == editor.colour("red"));
    // Ids beyond the shape's two colours (and far beyond the 16 slots) change nothing.
    for (const int32_t id : {-1, 2, 15, 16, 1000000}) {
        log.clear();
        rect->setProperty("colour", id, "white");
        BOOST_TEST(log.contains("no colour slot"), "id " << id);
    }
    for (int32_t i = 0; i < PX_Shape::kNumColourSlots; ++i)
        BOOST_TEST(rect->getColour(i) == (i == 1 ? editor.colour("red") : nullptr));
    BOOST_TEST(rect->getColour(-1) == nullptr);
    BOOST_TEST(rect->getColour(16) == nullptr);
    // An unknown name empties the slot.
    rect->setProperty("colour", 1, "no such colour");
    BOOST_TEST(rect->getColour(1) == nullptr);
    // setColour reaches every slot of the 16 and no further.
    log.clear();
    rect->setColour(15, editor.colour("blue"));
    BOOST_TEST(rect->getColour(15) == editor.colour("blue"));
    rect->setColour(16, editor.colour("blue"));
    BOOST_TEST(log.contains("no colour slot 16"));
}

BOOST_AUTO_TEST_CASE(changes_reach_the_controls_as_redraws) {
    Editor editor;
    ShapeTest::RedrawCounter control(editor.viewMan.get());
    auto* rect = make<PX_RoundRect>(editor, "rounded rect");
    rect->setColour(0, editor.colour("red"));
    BOOST_TEST(control.redraws == 1);
    BOOST_TEST(control.last == rect);
    // A colour change of one of its colours; not of a colour it does not use.
    rect->receive(editor.colour("red"), 49, 0, nullptr);
    BOOST_TEST(control.redraws == 2);
    rect->setColour(5, editor.colour("green")); // slot 5 is beyond the shape's two colours
    rect->receive(editor.colour("green"), 49, 0, nullptr);
    BOOST_TEST(control.redraws == 3); // the setColour only
    rect->receive(editor.colour("white"), 49, 0, nullptr);
    BOOST_TEST(control.redraws == 3);
}

BOOST_AUTO_TEST_CASE(rectangle_skin_lines_and_reading_them_back) {
    Editor editor;
    auto* rect = make<PX_LolliRect>(editor, "lolli rect");
    rect->setName("Panel");
    rect->setColour(0, editor.colour("grey40"));
    rect->setColour(2, editor.colour("black"));
    rect->shadowSize = 0.5f;
    BOOST_TEST(skinOf(*rect) == "\n\nGRAPHIC name='Panel' path='0' type='lolli rect'"
                                "\nGR_PROPERTY graphic='Panel' name='width' id='0' value='256.00'"
                                "\nGR_PROPERTY graphic='Panel' name='height' id='0' value='256.00'"
                                "\nGR_PROPERTY graphic='Panel' name='scalable' id='0' value='yes'"
                                "\nGR_PROPERTY graphic='Panel' name='colour' id='0' value='grey40'"
                                "\nGR_PROPERTY graphic='Panel' name='colour' id='2' value='black'"
                                "\nGR_PROPERTY graphic='Panel' name='border' id='0' value='0.10'"
                                "\nGR_PROPERTY graphic='Panel' name='radius' id='0' value='0.10'"
                                "\nGR_PROPERTY graphic='Panel' name='shadowSize' id='0' value='0.50'"
                                "\nGR_PROPERTY graphic='Panel' name='shadowAlpha' id='0' value='1.00'");
    auto* caption = make<PX_CaptionRect>(editor, "captioned rect");
    caption->setName("Cap");
    BOOST_TEST(skinOf(*caption).find("name='caption' id='0' value='12.00'") != std::string::npos);

    // Values outside the ranges stay as read.
    auto* read = make<PX_LolliRect>(editor, "lolli rect");
    read->setProperty("colour", 2, "black");
    read->setProperty("shadowSize", 0, "250");
    read->setProperty("border", 0, "-3.5");
    read->setProperty("radius", 0, "0.25");
    read->setProperty("shadowAlpha", 0, "0.5");
    read->setProperty("unknown", 0, "7");
    BOOST_TEST(read->shadowSize == 250.0f);
    BOOST_TEST(read->border == -3.5f);
    BOOST_TEST(read->radius == 0.25f);
    BOOST_TEST(read->shadowAlpha == 0.5f);
    BOOST_TEST(read->getColour(2) == editor.colour("black"));
}

BOOST_AUTO_TEST_CASE(rectangle_parameters_and_their_status_text) {
    Editor editor;
    auto* caption = make<PX_CaptionRect>(editor, "captioned rect");
    BOOST_TEST(caption->getNumParameters() == 3);
    BOOST_TEST(std::string(caption->getParameterName(2)) == "caption");
    caption->adjustParameter(2, -10.0f);
    BOOST_TEST(caption->caption == 5.0f);
    PX_StatusRecord* status = editor.viewMan->getStatusRecord(1);
    BOOST_TEST(status->owner == caption);
    BOOST_TEST(std::string(status->title) == "RRParam");
    BOOST_TEST(std::string(status->detail) == "caption: 5.00");
    BOOST_TEST(status->shown == 1);
    caption->adjustParameter(0, 3.0f);
    BOOST_TEST(caption->border == 0.13f, boost::test_tools::tolerance(1e-6f));
    BOOST_TEST(std::string(status->detail) == "border: 0.13");
    // An invalid index shows the record again with its text unchanged, and still asks for a redraw.
    ShapeTest::RedrawCounter control(editor.viewMan.get());
    status->shown = 0;
    caption->adjustParameter(3, 1.0f);
    BOOST_TEST(std::string(status->detail) == "border: 0.13");
    BOOST_TEST(status->shown == 1);
    BOOST_TEST(control.redraws == 1);

    auto* rect = make<PX_RoundRect>(editor, "rounded rect");
    BOOST_TEST(std::string(rect->getParameterName(7)) == "huh?");
    BOOST_TEST(std::string(rect->getParameterName(-1)) == "huh?");
    rect->adjustParameter(1, 1000.0f);
    BOOST_TEST(rect->radius == 1.0f);
    BOOST_TEST(rect->getOutline(nullptr, {}, 0.0f, 0.0f, 100) == 0);
}

BOOST_AUTO_TEST_CASE(the_descriptor_table_forgets_a_destroyed_shape) {
    // Two shapes in turn at one address: the second must not be served the first one's table,
    // whose entries point into an object that is gone.
    alignas(std::max_align_t) unsigned char
        storage[std::max(sizeof(PX_ShapeTickRing), sizeof(PX_ShapeRotateTri))];
    auto* ring = new (storage) PX_ShapeTickRing(nullptr, 0);
    const PX_GraphicProperty* table = nullptr;
    BOOST_TEST(ring->getPropertyTable(&table) == 10);
    BOOST_TEST(std::string(ring->getParameterName(9)) == "shape");
    ring->~PX_ShapeTickRing();
    auto* tri = new (storage) PX_ShapeRotateTri(nullptr, 0);
    BOOST_TEST(static_cast<void*>(tri) == static_cast<void*>(storage));
    BOOST_TEST(tri->getNumParameters() == 5);
    BOOST_TEST(tri->getPropertyTable(&table) == 5);
    BOOST_TEST(static_cast<const void*>(table[4].member) == static_cast<const void*>(&tri->arrowAngle));
    tri->~PX_ShapeRotateTri();
}

BOOST_AUTO_TEST_CASE(round_rect_draws_square_corners_as_rectangles) {
    Editor editor;
    auto* rect = make<PX_RoundRect>(editor, "rounded rect");
    rect->setColour(0, editor.colour("grey40"));
    rect->setColour(1, editor.colour("white"));
    rect->radius = 0.005f; // R = 0.5
    rect->border = 0.08f;  // B = 2
    RecordingContext context;
    rect->draw(&context, {0, 0, 40, 30}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    BOOST_TEST(context.ops() == "fillRect drawRect");
    BOOST_TEST((context.calls[0].rect.x == 2.0f && context.calls[0].rect.w == 36.0f &&
                context.calls[0].rect.h == 26.0f));
    BOOST_TEST((context.calls[1].rect.x == 1.0f && context.calls[1].rect.w == 38.0f));
    BOOST_TEST(context.calls[1].width == 2.0f);
    // Rounded: a fill and a closed stroke of the same path; the colour arguments replace the slots.
    rect->radius = 0.1f;
    context.calls.clear();
    rect->draw(&context, {0, 0, 40, 30}, 0.0f, 0.0f, 1.0f, editor.colour("red"), nullptr);
    BOOST_TEST(context.ops() == "fillPolygon strokePolyline");
    BOOST_TEST(context.calls[0].rgba[0] == 1.0f);
    BOOST_TEST(context.calls[0].points.size() == 4u * 9u); // R - B/2 = 9
    BOOST_TEST(context.calls[1].closed);
}

BOOST_AUTO_TEST_CASE(lolli_rect_shadow_stays_within_the_rectangle) {
    Editor editor;
    auto* rect = make<PX_LolliRect>(editor, "lolli rect");
    rect->setColour(0, editor.colour("grey40"));
    rect->setColour(2, editor.colour("black"));
    rect->shadowSize = 1.0f; // S = 10
    RecordingContext context;
    // 15 wide: no shadow whatever its size; a fill colour without a border colour: no outline.
    rect->draw(&context, {0, 0, 15, 40}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    BOOST_TEST(context.ops() == "fillPolygon");
    // S = 10: the shadow at alpha 1 and four softer rings (i < 5), each 0.707 of the one before.
    context.calls.clear();
    rect->draw(&context, {0, 0, 60, 40}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    BOOST_TEST(context.count("fillPolygon") == 6);
    BOOST_TEST(context.calls[0].rgba[3] == 1.0f);
    BOOST_TEST(context.calls[4].rgba[3] == std::pow(0.707f, 4.0f), boost::test_tools::tolerance(1e-5f));
    // A skin's shadow size is kept as read but drawn within 0..1, its extent within half the
    // rectangle's smaller side (16 high: 8, three rings), a negative one as none.
    struct Case {
        float size;
        float height;
        int fills;
    };
    for (const Case c : {Case{1e9f, 40, 1 + 1 + 4}, Case{1.0f, 16, 1 + 1 + 3}, Case{1e9f, 1e30f, 1 + 1 + 4},
                         Case{-4.0f, 40, 1}, Case{std::nanf(""), 40, 1}}) {
        rect->shadowSize = c.size;
        context.calls.clear();
        rect->draw(&context, {0, 0, 60, c.height}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
        BOOST_TEST(context.count("fillPolygon") == c.fills, "shadowSize " << c.size);
        for (const auto& call : context.calls)
            for (const PX_Point& p : call.points) BOOST_TEST((std::isfinite(p.x) && std::isfinite(p.y)));
    }
    BOOST_TEST(rect->shadowSize != rect->shadowSize); // NaN, as read
}

BOOST_AUTO_TEST_CASE(caption_rect_band_and_bevel) {
    Editor editor;
    auto* rect = make<PX_CaptionRect>(editor, "captioned rect");
    rect->setColour(0, editor.colour("grey40"));
    rect->setColour(1, editor.colour("orange"));
    rect->radius = 0.0f;
    rect->border = 0.04f; // B = 1
    RecordingContext context;
    // Caption 12 on a panel 10 high: the band covers the inner height, no body.
    rect->draw(&context, {0, 0, 50, 10}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    BOOST_TEST(context.ops() == "fillRect");
    BOOST_TEST(context.calls[0].rect.h == 8.0f);
    // Light and dark edges: two open polylines of three points each.
    rect->setColour(2, editor.colour("white"));
    rect->setColour(3, editor.colour("black"));
    context.calls.clear();
    rect->draw(&context, {0, 0, 50, 40}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    BOOST_TEST(context.ops() == "fillRect fillRect strokePolyline strokePolyline");
    BOOST_TEST(context.calls[1].rect.y == 13.0f);
    BOOST_TEST((context.calls[2].points.size() == 3u && !context.calls[2].closed));
    // Rounded (R = 10, r2 = 9.5, n = 9): band and body polygons, and the bevel split into two
    // open polylines of 2n + 1 points that meet at the corners' middle points.
    rect->radius = 0.1f;
    context.calls.clear();
    rect->draw(&context, {0, 0, 50, 40}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    BOOST_TEST(context.ops() == "fillPolygon fillPolygon strokePolyline strokePolyline");
    BOOST_TEST(context.calls[0].points.size() == 2u * 9u + 2u);
    BOOST_TEST(context.calls[1].points.size() == 2u * 9u + 2u);
    const auto& lit = context.calls[2].points;
    const auto& shaded = context.calls[3].points;
    BOOST_TEST_REQUIRE(lit.size() == 19u);
    BOOST_TEST_REQUIRE(shaded.size() == 19u);
    BOOST_TEST((lit.back() == shaded.front()));
    BOOST_TEST((shaded.back() == lit.front()));
}

BOOST_AUTO_TEST_SUITE_END()
