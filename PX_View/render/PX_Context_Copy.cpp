// Drawing one PX_Context into another: a direct or bilinear copy that honours the target's origin
// and clip (blitContext), and a resampling with the cubic family of Mitchell and Netravali
// (blendContext). This context is the source. Rectangles come from skins and controls, so a
// rectangle that no float-to-int conversion can hold draws nothing.
#include "PX_View/render/PX_Context.h"

#include <algorithm>
#include <cmath>

namespace {

// Coordinates beyond this (and non-finite ones) come from broken input, never from a layout.
constexpr float kCoordinateLimit = 1.0e6f;

// Answers whether every field lies within kCoordinateLimit and the size is positive.
bool usable(const PX_Rect& r) {
    const float values[] = {r.x, r.y, r.w, r.h};
    for (float v : values) {
        // Written as a negated <= so that a NaN, for which every comparison is false, is rejected
        // too.
        if (!(std::fabs(v) <= kCoordinateLimit)) return false;
    }
    return r.w > 0.0f && r.h > 0.0f;
}

// Mitchell and Netravali's cubic kernel with parameters b and c.
float cubicKernel(float x, float b, float c) {
    const float d = std::fabs(x);
    if (d < 1.0f) {
        return ((12.0f - 9.0f * b - 6.0f * c) * d * d * d + (-18.0f + 12.0f * b + 6.0f * c) * d * d +
                (6.0f - 2.0f * b)) *
               0.16666667f;
    }
    if (d < 2.0f) {
        return ((-b - 6.0f * c) * d * d * d + (6.0f * b + 30.0f * c) * d * d + (-12.0f * b - 48.0f * c) * d +
                (8.0f * b + 24.0f * c)) *
               0.16666667f;
    }
    return 0.0f;
}

// The four taps of a position: their weights k(f + 1), k(f), k(1 - f), k(2 - f) and the first
// source index trunc(position) - 1.
int32_t cubicTaps(float position, float b, float c, float* weights) {
    // f is the fraction between the source pixel at floor(position) and the next one.
    const float f = position - std::floor(position);
    weights[0] = cubicKernel(f + 1.0f, b, c);
    weights[1] = cubicKernel(f, b, c);
    weights[2] = cubicKernel(1.0f - f, b, c);
    weights[3] = cubicKernel(2.0f - f, b, c);
    // Truncation equals floor here because callers only pass positions i * ratio with i >= 0; for
    // 2.25 the taps start at 1 with weights k(1.25), k(0.25), k(0.75), k(1.75).
    return static_cast<int32_t>(position) - 1;
}

} // namespace

void PX_Context::drawContext(PX_Context* target, const PX_Rect& rect, int32_t mode) {
    if (!target) return;
    // A mode of 0 means the target's own composite mode.
    if (mode == 0) mode = target->getCompositeMode();
    if (getPixels() && target->getPixels()) blitContext(target, rect, mode);
}

void PX_Context::blitContext(PX_Context* target, const PX_Rect& rect, int32_t mode) {
    if (!target) return;
    if (mode == 0) mode = target->getCompositeMode();
    PX_Rect r = rect;
    // The rectangle is given relative to the target's origin; after this it is in the target's
    // device pixels.
    r.x += target->originX;
    r.y += target->originY;
    if (!usable(r) || !getPixels() || !target->getPixels()) return;
    // The target's clip in device pixels, cut to its buffer as well: pixels beyond it are dropped
    // by setPixel anyway.
    const PX_Rect& c = target->getClip();
    const float s = target->getScale();
    // The draw area is the rectangle cut by the scaled clip and by the buffer, widened outward to
    // whole pixels: r.x = 2.5 and a clip from 0 give left = 2.
    const float left = std::max(std::floor(std::max(r.x, c.x * s)), 0.0f);
    const float top = std::max(std::floor(std::max(r.y, c.y * s)), 0.0f);
    const float right =
        std::min(std::ceil(std::min(r.x + r.w, (c.x + c.w) * s)), static_cast<float>(target->getWidth()));
    const float bottom =
        std::min(std::ceil(std::min(r.y + r.h, (c.y + c.h) * s)), static_cast<float>(target->getHeight()));
    // The negated test also rejects NaN as well as an empty area.
    if (!(right - left > 0.0f && bottom - top > 0.0f)) return;

    const float sourceWidth = static_cast<float>(getWidth());
    const float sourceHeight = static_cast<float>(getHeight());
    // Source pixels per target pixel: a 200-wide source drawn 100 wide gives hr = 2.
    const float hr = sourceWidth / r.w;
    const float vr = sourceHeight / r.h;
    // A target rectangle of a small fraction of a pixel would send the source positions past any
    // integer: it draws nothing.
    if (!(hr <= 1.0e6f && vr <= 1.0e6f)) return;
    const int32_t x0 = static_cast<int32_t>(left), x1 = static_cast<int32_t>(right);
    const int32_t y0 = static_cast<int32_t>(top), y1 = static_cast<int32_t>(bottom);
    const int32_t moveX = static_cast<int32_t>(r.x), moveY = static_cast<int32_t>(r.y);
    // sameSize allows up to 0.2 pixel of difference, so a 10-wide source drawn 10.2 wide gives hr
    // of about 0.98: it is not direct and takes nearest sampling.
    const bool sameSize = std::fabs(r.w - sourceWidth) <= 0.2f && std::fabs(r.h - sourceHeight) <= 0.2f;
    const bool direct =
        sameSize && std::fabs(hr - 1.0f) < 0.01f && std::fabs(vr - 1.0f) < 0.01f && mode == PX_Pixel::kNormal;

    for (int32_t ty = y0; ty < y1; ++ty) {
        // u and v are the target pixel's position inside the drawn rectangle, the unscaled source
        // position.
        const int32_t v = ty - moveY;
        for (int32_t tx = x0; tx < x1; ++tx) {
            const int32_t u = tx - moveX;
            PX_Pixel out = target->getPixel(tx, ty);
            if (direct) {
                out.blendSourceOver(getPixel(u, v));
            } else if (sameSize) {
                // Nearest source pixel, rounded by adding 0.5 before truncation.
                out.blend(getPixel(static_cast<int32_t>(static_cast<float>(u) * hr + 0.5f),
                                   static_cast<int32_t>(static_cast<float>(v) * vr + 0.5f)),
                          mode);
            } else {
                const float sx = static_cast<float>(u) * hr, sy = static_cast<float>(v) * vr;
                const int32_t X = static_cast<int32_t>(sx), Y = static_cast<int32_t>(sy);
                // Fractions are scaled to 0..255; fx = 128, fy = 0 gives weights 126, 127, 0, 0.
                const int32_t fx = static_cast<int32_t>((sx - static_cast<float>(X)) * 255.0f);
                const int32_t fy = static_cast<int32_t>((sy - static_cast<float>(Y)) * 255.0f);
                const int32_t weights[4] = {((255 - fx) * (255 - fy)) >> 8, (fx * (255 - fy)) >> 8,
                                            ((255 - fx) * fy) >> 8, (fx * fy) >> 8};
                const PX_Pixel taps[4] = {getPixel(X, Y), getPixel(X + 1, Y), getPixel(X, Y + 1),
                                          getPixel(X + 1, Y + 1)};
                // Each weighted tap is rounded up after the shift and then summed per channel.
                int32_t sum[4] = {};
                for (int32_t k = 0; k < 4; ++k) {
                    sum[0] += (taps[k].r * weights[k] + 255) >> 8;
                    sum[1] += (taps[k].g * weights[k] + 255) >> 8;
                    sum[2] += (taps[k].b * weights[k] + 255) >> 8;
                    sum[3] += (taps[k].a * weights[k] + 255) >> 8;
                }
                out.blend({static_cast<uint8_t>(sum[0]), static_cast<uint8_t>(sum[1]),
                           static_cast<uint8_t>(sum[2]), static_cast<uint8_t>(sum[3])},
                          mode);
            }
            // The target pixel is read, blended and written back, so the composite mode sees what
            // the target held.
            target->setPixel(tx, ty, out);
        }
    }
}

// Unlike blitContext, neither the target's origin nor its clip is applied: the rectangle is taken
// as buffer coordinates directly.
void PX_Context::blendContext(PX_Context* target, const PX_Rect& rect, int32_t mode) {
    if (!target) return;
    if (mode == 0) mode = target->getCompositeMode();
    if (!usable(rect) || !getPixels() || !target->getPixels()) return;
    const int32_t sourceWidth = getWidth(), sourceHeight = getHeight();
    const int32_t moveX = static_cast<int32_t>(rect.x), moveY = static_cast<int32_t>(rect.y);
    // Only the columns and rows that land on the target's buffer are computed.
    const int32_t columns = static_cast<int32_t>(rect.w), rows = static_cast<int32_t>(rect.h);
    // With moveX = -3, 10 columns and a target 5 wide, only i from 3 up to 8 are computed.
    const int32_t i0 = std::max(0, -moveX), i1 = std::min(columns, target->getWidth() - moveX);
    const int32_t k0 = std::max(0, -moveY), k1 = std::min(rows, target->getHeight() - moveY);

    // An exact size or filter 0 takes nearest sampling and always composites source-over, ignoring
    // mode.
    const bool repeat =
        (rect.w == static_cast<float>(sourceWidth) && rect.h == static_cast<float>(sourceHeight)) ||
        getResampleFilter() == 0;
    if (repeat) {
        // Every target pixel of 0 <= i < w, 0 <= k < h; a fractional side takes one more.
        const int32_t iEnd = std::min(static_cast<int32_t>(std::ceil(rect.w)), target->getWidth() - moveX);
        const int32_t kEnd = std::min(static_cast<int32_t>(std::ceil(rect.h)), target->getHeight() - moveY);
        for (int32_t k = k0; k < kEnd; ++k) {
            const int32_t sy =
                static_cast<int32_t>(static_cast<float>(k) * static_cast<float>(sourceHeight) / rect.h);
            for (int32_t i = i0; i < iEnd; ++i) {
                const int32_t sx =
                    static_cast<int32_t>(static_cast<float>(i) * static_cast<float>(sourceWidth) / rect.w);
                PX_Pixel out = target->getPixel(i + moveX, k + moveY);
                out.blendSourceOver(getPixel(sx, sy));
                target->setPixel(i + moveX, k + moveY, out);
            }
        }
        return;
    }
    // The cubic path uses the truncated ends, so it is checked only after the nearest path has
    // returned.
    if (i1 <= i0 || k1 <= k0) return;

    // The default b = 0, c = 0.5 is Catmull-Rom; filter 2 gives the cubic B-spline and filter 4
    // the b = c = 1/3 member.
    float b = 0.0f, c = 0.5f;
    switch (getResampleFilter()) {
    case 2:
        b = 1.0f;
        c = 0.0f;
        break;
    case 4:
        b = 0.33333334f;
        c = 0.33333334f;
        break;
    default:
        break;
    }
    const float hr = static_cast<float>(sourceWidth) / rect.w;
    const float vr = static_cast<float>(sourceHeight) / rect.h;
    const size_t span = static_cast<size_t>(i1 - i0);
    // The scratch members only grow and are reused across calls, four weights per column.
    if (columnStarts.size() < span) {
        columnStarts.resize(span);
        columnWeights.resize(span * 4);
    }
    // Column taps depend only on the column, so they are worked out once and shared by every row.
    for (int32_t i = i0; i < i1; ++i) {
        const size_t n = static_cast<size_t>(i - i0);
        columnStarts[n] = cubicTaps(static_cast<float>(i) * hr, b, c, &columnWeights[n * 4]);
    }
    for (int32_t k = k0; k < k1; ++k) {
        float rowWeights[4];
        const int32_t firstRow = cubicTaps(static_cast<float>(k) * vr, b, c, rowWeights);
        for (int32_t i = i0; i < i1; ++i) {
            const size_t n = static_cast<size_t>(i - i0);
            const float* colWeights = &columnWeights[n * 4];
            const int32_t firstColumn = columnStarts[n];
            float sum[4] = {};
            for (int32_t ry = 0; ry < 4; ++ry) {
                for (int32_t cx = 0; cx < 4; ++cx) {
                    const PX_Pixel p = getPixel(firstColumn + cx, firstRow + ry);
                    const float w = rowWeights[ry] * colWeights[cx];
                    sum[0] += static_cast<float>(p.r) * w;
                    sum[1] += static_cast<float>(p.g) * w;
                    sum[2] += static_cast<float>(p.b) * w;
                    sum[3] += static_cast<float>(p.a) * w;
                }
            }
            // Kernels with negative lobes can push sums outside 0..255; clamping colour to the
            // clamped alpha keeps the result a valid premultiplied pixel.
            const float alpha = std::clamp(sum[3], 0.0f, 255.0f);
            const PX_Pixel result{static_cast<uint8_t>(std::clamp(sum[0], 0.0f, alpha)),
                                  static_cast<uint8_t>(std::clamp(sum[1], 0.0f, alpha)),
                                  static_cast<uint8_t>(std::clamp(sum[2], 0.0f, alpha)),
                                  static_cast<uint8_t>(alpha)};
            PX_Pixel out = target->getPixel(i + moveX, k + moveY);
            out.blend(result, mode);
            target->setPixel(i + moveX, k + moveY, out);
        }
    }
}
