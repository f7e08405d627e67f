// Every vector shape drawn at the values 0, 0.5 and 1 into one AGG context, the editor's own:
// one row per shape, one column per value. Its pixels are pinned, and it is written as
// rendering-pictures/shape_sheet.png for a person to look at.
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/shapes/PX_ShapeRadial.h"
#include "tests/rendering/RenderingTestKit.h"
#include "tests/rendering/ShapeTestKit.h"

#include <boost/test/unit_test.hpp>

#include <cstdint>
#include <vector>

BOOST_AUTO_TEST_SUITE(shape_sheet)

BOOST_AUTO_TEST_CASE(every_shape_at_three_values) {
    ShapeTest::Editor editor;
    PX_ViewMan* vm = editor.viewMan.get();
    auto colour = [&](const char* name) { return editor.colour(name); };
    std::vector<PX_Shape*> shapes;
    auto add = [&](PX_Shape* shape) {
        vm->addGraphic(shape);
        shapes.push_back(shape);
        return shape;
    };

    auto* round = static_cast<PX_RoundRect*>(add(new PX_RoundRect(vm, 0)));
    round->setColour(0, colour("grey40"));
    round->setColour(1, colour("orange"));
    round->border = 0.08f;
    round->radius = 0.15f;

    auto* lolli = static_cast<PX_LolliRect*>(add(new PX_LolliRect(vm, 0)));
    lolli->setColour(0, colour("greyA0"));
    lolli->setColour(1, colour("white"));
    lolli->setColour(2, colour("black"));
    lolli->shadowSize = 0.8f;
    lolli->shadowAlpha = 0.6f;

    auto* caption = static_cast<PX_CaptionRect*>(add(new PX_CaptionRect(vm, 0)));
    caption->setColour(0, colour("grey60"));
    caption->setColour(1, colour("blue"));
    caption->setColour(2, colour("greyC0"));
    caption->setColour(3, colour("grey20"));
    caption->border = 0.08f;
    caption->radius = 0.12f;
    caption->caption = 20.0f;

    // The editor's defaultCirc colours; a ring that thickens and grows with the value.
    auto* circ = static_cast<PX_ShapeCirc*>(add(new PX_ShapeCirc(vm, 0)));
    circ->innerRadius0 = 0.3f;
    circ->outerRadius0 = 0.4f;
    circ->innerRadius1 = 0.25f;
    circ->outerRadius1 = 0.48f;

    auto* tri = static_cast<PX_ShapeRotateTri*>(add(new PX_ShapeRotateTri(vm, 0)));
    tri->setColour(0, colour("yellow"));
    tri->innerRadius = 10.0f;
    tri->outerRadius = 80.0f;
    tri->arrowAngle = 30.0f;

    // A gradient from red over yellow to green along the ring.
    auto* ramp = new PX_Colour(vm, "ramp", 0xFF2020FFu);
    auto* middle = new PX_Colour(vm, "ramp mid", 0xFFE020FFu);
    middle->setLocation(0.5f);
    auto* end = new PX_Colour(vm, "ramp end", 0x20E040FFu);
    end->setLocation(1.0f);
    ramp->addChild(middle);
    ramp->addChild(end);
    vm->addColour(ramp);
    auto* ring = static_cast<PX_ShapeTickRing*>(add(new PX_ShapeTickRing(vm, 0)));
    ring->setColour(0, ramp);
    ring->numTicks = 6.0f;
    ring->numDivs = 2.0f;
    ring->divLen = 85.0f;
    ring->divWidth = 60.0f;
    ring->tickWidth = 5.0f;
    ring->outerRadius = 90.0f;
    ring->innerRadius = 65.0f;

    auto* dots = static_cast<PX_ShapeTickRing*>(add(new PX_ShapeTickRing(vm, 0)));
    dots->setColour(0, ramp);
    dots->shape = 1.0f;
    dots->numTicks = 11.0f;
    dots->innerRadius = 75.0f;
    dots->outerRadius = 8.0f;
    dots->minAngle = -135.0f;
    dots->maxAngle = 135.0f;

    auto* star = static_cast<PX_ShapeStar*>(add(new PX_ShapeStar(vm, 0)));
    star->setColour(0, colour("orange"));
    star->setColour(1, colour("white"));
    star->minAngle = -90.0f;
    star->maxAngle = 90.0f;
    star->cornerRadius = 15.0f;
    star->edgeBow = 40.0f;
    star->outlineWidth = 1.5f;

    constexpr float kCell = 80.0f, kGap = 10.0f;
    const int32_t width = static_cast<int32_t>(3 * (kCell + kGap) + kGap);
    const int32_t height = static_cast<int32_t>(static_cast<float>(shapes.size()) * (kCell + kGap) + kGap);
    PX_AGG_Context context(width, height);
    context.setPaintColour(0x303038FFu);
    context.fillRect({0, 0, static_cast<float>(width), static_cast<float>(height)});
    for (size_t row = 0; row < shapes.size(); ++row) {
        for (int column = 0; column < 3; ++column) {
            const PX_Rect cell{kGap + static_cast<float>(column) * (kCell + kGap),
                               kGap + static_cast<float>(row) * (kCell + kGap), kCell, kCell};
            shapes[row]->draw(&context, cell, 0.5f * static_cast<float>(column), 0.0f, 1.0f, nullptr,
                              nullptr);
        }
    }
    RenderingTest::writePicture(context, "shape_sheet");
    // The circ at 0.5 is exactly its second colour (left of the centre of row 4, column 2); the
    // caption band of row 3 is blue; the star's middle is filled.
    BOOST_TEST(RenderingTest::word(context.getPixel(112, 320)) == 0xFF80C040u);
    BOOST_TEST(RenderingTest::word(context.getPixel(50, 205)) == 0xFFFF0000u);
    BOOST_TEST(RenderingTest::word(context.getPixel(140, 680)) == 0xFF0088FFu);
    BOOST_TEST(RenderingTest::pixelHash(context) == 0x0C31DB1B285B7D7Cull);
}

BOOST_AUTO_TEST_SUITE_END()
