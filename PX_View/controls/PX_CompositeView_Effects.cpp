// The composite view's effect pass: the four effect slots of a layer, run on the layer image after
// its children were drawn (and after "intersect" and "cut out" masking), before its opacity, the
// other mask modes and its blending. The parameters are percentages, used as 0..1. editor thread only.
#include "PX_View/controls/PX_CompositeView.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"

#include <algorithm>
#include <cmath>

namespace {

// Every pixel of the context's width x height, row by row.
template <typename Visit>
void forEachPixel(PX_Context* context, Visit visit) {
    PX_Pixel* pixels = context->getPixels();
    if (!pixels) return;
    const int32_t w = context->getWidth(), h = context->getHeight(), stride = context->getBufferWidth();
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) visit(pixels[static_cast<std::size_t>(y) * stride + x], x, y);
}

// (byte x k + 255) >> 8, k a byte-sized factor.
uint8_t scaled(uint8_t byte, int32_t k) {
    return static_cast<uint8_t>((byte * k + 255) >> 8);
}

} // namespace

void PX_CompositeView::applyLayerEffects(int32_t layer) {
    if (!hasImages() || layer < 0 || layer >= kMaxLayers) return;
    const PX_CompositeLayer& L = layers[layer];
    for (int32_t k = 0; k < PX_CompositeLayer::kNumEffectSlots; ++k) {
        float p[PX_CompositeLayer::kNumEffectParameters];
        for (int32_t j = 0; j < PX_CompositeLayer::kNumEffectParameters; ++j)
            p[j] = std::clamp(static_cast<float>(L.fxParam[k][j]) * 0.01f, 0.0f, 1.0f);
        switch (L.fxType[k]) {
        case kShadow:
            effectShadow(p);
            break;
        case kBlur:
            layerImage->blur(p[0], p[1]);
            break;
        case kSharpen:
            layerImage->edgeFilter(p[0]);
            break;
        case kNoise:
            layerImage->addNoise(p[0], p[1]);
            break;
        case kTint:
            // The third parameter ("value") is kept and shown; the colour change takes two.
            layerImage->colorize(p[0] * 360.0f, p[1]);
            break;
        case kHSV:
            layerImage->adjustHueSaturation(p[0] * 360.0f, p[1] * 2.0f, p[2] * 2.0f);
            break;
        case kBump:
            effectBump(p);
            break;
        default:
            break;
        }
    }
}

// A black silhouette of the layer moved right and down by up to 10 pixels, blurred, faded, cut away
// where the layer is opaque, and laid straight into the result image below the layer.
void PX_CompositeView::effectShadow(const float* p) {
    scratchImage->clear();
    layerImage->PX_Context::drawContext(
        scratchImage, {bounds.x + p[1] * 10.0f, bounds.y + p[2] * 10.0f, bounds.w, bounds.h}, 0);
    forEachPixel(scratchImage, [](PX_Pixel& pixel, int32_t, int32_t) { pixel.r = pixel.g = pixel.b = 0; });
    scratchImage->blur(p[0], 0.0f);
    scratchImage->fade(p[3]);
    scratchImage->maskWith(layerImage, 1.0f, true);
    scratchImage->PX_Context::drawContext(resultImage, bounds, 0);
}

// Relief from the layer's alpha, lit from the top left: a field F of alpha steps (positive on edges
// facing the top left, negative on those facing the bottom right), smoothed, scaled to +-255 by its
// extremes and shaped by tanh; the lit side is screened with the highlight, the shaded side
// multiplied towards black. A side the field does not reach is decided by sign alone, so no value
// is ever divided by a zero extreme.
void PX_CompositeView::effectBump(const float* p) {
    const int32_t w = layerImage->getWidth(), h = layerImage->getHeight();
    if (w <= 0 || h <= 0) return;
    PX_Pixel highlight{255, 255, 128, 255};
    if (const PX_Colour* slot = getColour(2)) {
        const float a = slot->getAlpha();
        highlight = {PX_Pixel::truncToByte(slot->getRed() * 255.0f * a),
                     PX_Pixel::truncToByte(slot->getGreen() * 255.0f * a),
                     PX_Pixel::truncToByte(slot->getBlue() * 255.0f * a), PX_Pixel::truncToByte(a * 255.0f)};
    }
    const auto at = [w](int32_t x, int32_t y) { return static_cast<std::size_t>(y) * w + x; };
    bumpField.assign(static_cast<std::size_t>(w) * h, 0.0f);
    float* F = bumpField.data();
    const auto alpha = [this](int32_t x, int32_t y) {
        return static_cast<float>(layerImage->getPixel(x, y).a);
    };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const float d = alpha(x, y) - alpha(x - 1, y - 1);
            if (d > 0.0f) F[at(x, y)] += d;
            const float e = alpha(x + 1, y + 1) - alpha(x, y);
            if (e < 0.0f && x >= 1 && y >= 1) F[at(x, y)] += e;
        }

    // One-pole smoothing along rows (both ways), then columns (both ways).
    const float k = 1.0f - p[0];
    const auto smooth = [&](int32_t count, int32_t lines, auto index) {
        for (int32_t line = 0; line < lines; ++line) {
            float u = 0.0f;
            for (int32_t i = 0; i < count; ++i) {
                float& v = F[index(line, i)];
                u += (v - u) * k;
                v = u;
            }
            u = 0.0f;
            for (int32_t i = count - 1; i >= 0; --i) {
                float& v = F[index(line, i)];
                u += (v - u) * k;
                v = u;
            }
        }
    };
    smooth(w, h, [&](int32_t row, int32_t i) { return at(i, row); });
    smooth(h, w, [&](int32_t column, int32_t i) { return at(column, i); });

    float hi = 0.0f, lo = 0.0f;
    for (std::size_t i = 0; i < bumpField.size(); ++i) {
        hi = std::max(hi, F[i]);
        lo = std::min(lo, F[i]);
    }
    const float steepness = p[1] * 10.0f + 1.0f;
    const float strength = p[2];
    forEachPixel(layerImage, [&](PX_Pixel& pixel, int32_t x, int32_t y) {
        const float f = F[at(x, y)];
        if (f > 0.0f) {
            const float t = f * (255.0f / hi);
            if (!(t >= 1.0f)) return; // trunc(t) >= 1, compared before any conversion
            const auto lift = static_cast<int32_t>(std::tanh(steepness * t / 255.0f) * 255.0f * strength);
            const PX_Pixel light{
                scaled(scaled(highlight.r, lift), pixel.a), scaled(scaled(highlight.g, lift), pixel.a),
                scaled(scaled(highlight.b, lift), pixel.a), scaled(scaled(highlight.a, lift), pixel.a)};
            pixel.blendScreen(light);
        } else if (f < 0.0f) {
            // With no lit side every negative value is shaded; otherwise only where it reaches -1
            // on the lit side's scale.
            if (hi > 0.0f && !(f * (255.0f / hi) <= -1.0f)) return;
            const auto shade =
                static_cast<int32_t>(std::tanh(steepness * f * (-255.0f / lo) / 255.0f) * 255.0f * strength);
            pixel.blendMultiply({0, 0, 0, static_cast<uint8_t>(((-shade) * pixel.a + 255) >> 8)});
        }
    });
}
