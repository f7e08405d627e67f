// Fuzz target of the AGG context's text with what skins, presets and parameters can give: any
// bytes as the text (fitText keeps 255 of them), any floats as scale, text size, rectangle, bounds
// position and clip, any alignment, anti-aliased or not. The font is the installed Vera.ttf.
// Properties: nothing throws, nothing is written outside the pixel map (the sanitizers watch), the
// context keeps its size, and a measured width is finite and never negative.
#include "tests/fuzz/FuzzSupport.h"

#include "PX_View/render/PX_AGG_ViewGraphic.h"

#include <cmath>
#include <memory>
#include <string>

namespace {
constexpr const char* kName = "agg_text";
constexpr size_t kFloats = 12;
} // namespace

PX_FUZZ_TARGET(agg_text) {
    FuzzSupport::prepareProcess();
    static std::unique_ptr<PX_AGG_Context> context = [] {
        auto c = std::make_unique<PX_AGG_Context>(64, 32);
        c->setFontFolder("/usr/share/fonts/truetype/ttf-bitstream-vera/");
        return c;
    }();
    auto f = [&](size_t index) { return FuzzSupport::floatAt(data, size, index); };
    const size_t head = kFloats * 4 + 1;
    const uint8_t flags = size >= head ? data[head - 1] : 0;
    const std::string text =
        size > head ? FuzzSupport::textOf(data + head, size - head) : std::string("Marlo");
    try {
        context->setScale(f(0), 0, 0);
        context->setBounds({f(1), f(2), 64, 32});
        context->clipRect({f(3), f(4), f(5), f(6)});
        context->setTextAntialiasing((flags & 4) != 0);
        context->setFontSize(f(7));
        context->setPaintColour(0.0f, 0.0f, 0.0f, 1.0f);
        const float width = context->getTextWidth(text.c_str());
        FuzzSupport::check(std::isfinite(width) && width >= 0.0f, kName,
                           "a width is finite and not negative");
        context->drawText(text.c_str(), {f(8), f(9), f(10), f(11)}, flags & 3, (flags & 8) != 0);
    } catch (...) {
        FuzzSupport::propertyFailed(kName, "a text operation threw");
    }
    FuzzSupport::check(context->getWidth() == 64 && context->getHeight() == 32, kName,
                       "the context keeps its size");
    return 0;
}
