#include "PX_View/render/PX_Colour.h"
#include "tests/gui/GuiTestKit.h"

#include <boost/test/unit_test.hpp>

using GuiKit::Editor;

BOOST_AUTO_TEST_SUITE(GuiTestKit_suite)

// The kit's off-screen contexts come from the view manager at the rectangle's size; the picture
// golden pins every pixel: the editor's built-in colours as swatches over a chequer, eight to a
// row (the transparent ones show the chequer through).
BOOST_AUTO_TEST_CASE(built_in_colours_as_a_picture) {
    Editor editor;
    const PX_Rect area{0, 0, 8 * 12, 4 * 12};
    PX_Context* context = editor.viewMan->createContext(&area);
    BOOST_TEST_REQUIRE(context);
    BOOST_TEST((context->getWidth() == 96 && context->getHeight() == 48));
    const PX_Rect empty{0, 0, 0.5f, 10};
    BOOST_TEST(editor.viewMan->createContext(&empty) == nullptr);
    BOOST_TEST(editor.viewMan->createContext(nullptr) == nullptr);

    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 96; ++x) {
            const uint8_t shade = ((x / 3 + y / 3) % 2) ? 0xC0 : 0x80;
            context->setPixel(x, y, PX_Pixel{shade, shade, shade, 0xFF});
        }
    int32_t i = 0;
    for (PX_Tree* node = editor.viewMan->getFirstColour(); node; node = node->next, ++i) {
        const float x = static_cast<float>(i % 8 * 12 + 1), y = static_cast<float>(i / 8 * 12 + 1);
        const PX_Point square[] = {{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}};
        context->setPaintColour(static_cast<PX_Colour*>(node));
        context->fillPolygon(square, 4);
    }
    GuiKit::checkGoldenPicture("builtin_colours", *context);
    delete context;
}

BOOST_AUTO_TEST_SUITE_END()
