// Fuzz target of the AGG drawing context and the context-to-context copies with the coordinates,
// angles, scale, bounds position and clip a skin can give (any floats: NaN, infinities, huge
// values). Properties: nothing throws, nothing is written outside the pixel maps and images (the
// sanitizers watch), and the contexts keep their sizes.
#include "tests/fuzz/FuzzSupport.h"

#include "PX_View/render/PX_AGG_ViewGraphic.h"

#include <cstring>
#include <memory>

namespace {
constexpr const char* kName = "agg_drawing";
} // namespace

PX_FUZZ_TARGET(agg_drawing) {
    FuzzSupport::prepareProcess();
    static std::unique_ptr<PX_AGG_Context> context = std::make_unique<PX_AGG_Context>(48, 40);
    static std::unique_ptr<PX_AGG_Context> target = std::make_unique<PX_AGG_Context>(30, 20);
    static std::unique_ptr<PX_AGG_Graphic> graphic = [] {
        auto g = std::make_unique<PX_AGG_Graphic>(nullptr, "fuzz.png", 0);
        auto map = std::make_unique<PX_AGG_PixelMap>(7, 5);
        for (int32_t i = 0; i < 7 * 5 * 4; ++i) map->buf()[i] = static_cast<uint8_t>(i * 37);
        g->setPixelMap(std::move(map));
        return g;
    }();
    auto f = [&](size_t index) { return FuzzSupport::floatAt(data, size, index); };
    auto rect = [&](size_t index) { return PX_Rect{f(index), f(index + 1), f(index + 2), f(index + 3)}; };
    try {
        context->setScale(f(0), 0, 0);
        context->setBounds({f(1), f(2), 48, 40});
        context->clipRect(rect(3));
        context->setPaintColour(f(7), f(8), f(9), f(10));
        context->drawLine({f(11), f(12)}, {f(13), f(14)}, f(15));
        context->fillRect(rect(16));
        context->frameRect(rect(20));
        context->drawArc({f(24), f(25)}, f(26), f(27), f(28), f(29));
        context->drawGraphic(graphic.get(), rect(30));
        context->drawGraphicUnscaled(graphic.get(), rect(34));
        context->drawGraphicRotated(graphic.get(), rect(38), f(42), f(43));
        context->drawPixelMap(graphic->getPixelMap(), rect(44));
        context->copyGraphic(graphic.get(), rect(48));
        context->copyGraphicDoubled(graphic.get(), rect(52));
        context->copyGraphicEnlarged(graphic.get(), rect(56));
        target->setOrigin(f(60), f(61));
        target->setResampleFilter(size > 0 ? data[size - 1] % 6 : 0);
        context->drawContext(target.get(), rect(62), 0);
        context->blendContext(target.get(), rect(66), 3);
        context->flush(rect(70), false);
    } catch (...) {
        FuzzSupport::propertyFailed(kName, "a drawing operation threw");
    }
    FuzzSupport::check(context->getWidth() == 48 && context->getHeight() == 40 && target->getWidth() == 30 &&
                           target->getHeight() == 20,
                       kName, "the contexts keep their sizes");
    return 0;
}
