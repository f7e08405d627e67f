// PX_AGG_Context and PX_AGG_PixelMap (the bitmap graphic and its PNG decoder are in
// PX_AGG_Graphic.cpp). The AGG pipeline (rendering buffer, pixel format with our own blender,
// renderers, rasteriser, scanlines, path and stroker) is made once with the context and reused by
// every call. Coordinates from skins may be anything: a shape
// with a coordinate beyond a million device pixels, or one no float holds, draws nothing, so
// that AGG's integer arithmetic never overflows.
#include "PX_View/render/PX_AGG_ViewGraphic.h"

#include "PX_View/render/PX_AGG_ContextPipeline.h"

#include "PlexarFrame/runtime/PX_STD.h"
#include "platform/PX_WindowBlit.h"

#include <agg_renderer_scanline.h>
#include <agg_span_converter.h>
#include <agg_span_image_filter_rgba.h>
#include <agg_span_interpolator_linear.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kCoordinateLimit = 1.0e6;
constexpr double kPi = 3.14159265358979323846;

using Interpolator = agg::span_interpolator_linear<agg::trans_affine>;
using ImageSpans = agg::span_image_filter_rgba_bilinear_clip<PixelFormat, Interpolator>;

// Scales the alpha of image spans by A / 256 (an overall opacity); colour bytes stay.
struct AlphaScale {
    int32_t alpha;
    void prepare() {}
    void generate(agg::rgba8* span, int, int, unsigned length) {
        for (unsigned i = 0; i < length; ++i) span[i].a = static_cast<agg::int8u>((span[i].a * alpha) >> 8);
    }
};

bool inRange(double v) {
    return std::fabs(v) <= kCoordinateLimit;
}

// trunc(v) for a value already known to be in range.
int32_t truncInt(double v) {
    return static_cast<int32_t>(v);
}

// trunc(v) limited to what an int holds; 0 for NaN.
int32_t clampToInt(double v) {
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -1.0e9, 1.0e9));
}

uint8_t channelByte(double c) {
    if (!(c > 0.0)) return 0;
    if (c >= 1.0) return 255;
    return static_cast<uint8_t>(static_cast<int>(c * 255.0 + 0.5));
}

} // namespace

//--- PX_AGG_PixelMap ------------------------------------------------------------------------------

PX_AGG_PixelMap::PX_AGG_PixelMap(int32_t width, int32_t height)
    : w(std::max(width, 1)), h(std::max(height, 1)) {
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    bits = static_cast<uint8_t*>(PX_CALLOC_ALIGNED(bytes, 16));
}

PX_AGG_PixelMap::~PX_AGG_PixelMap() {
    PX_FREE(bits);
}

//--- PX_AGG_Context ---------------------------------------------------------------------------------

struct PX_AGG_Context::Image {
    const PX_AGG_PixelMap* map = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

PX_AGG_Context::PX_AGG_Context() {
    construct();
}

PX_AGG_Context::PX_AGG_Context(int32_t w, int32_t h) {
    construct();
    bounds = {0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)};
    clip = bounds;
    clipStack[clipIndex] = bounds;
    setBounds({getBounds().x, getBounds().y, static_cast<float>(w), static_cast<float>(h)});
}

void PX_AGG_Context::construct() {
    pipeline = std::make_unique<Pipeline>();
    setPaintColour(0x000000FFu);
}

PX_AGG_Context::~PX_AGG_Context() {
    releaseWindowImage();
    // The buffer is the pixel map's; the base must not free it.
    pixels = nullptr;
    bufferPixels = 0;
}

void PX_AGG_Context::releaseWindowImage() {
    blit.reset();
}

bool PX_AGG_Context::windowUsesSharedMemory() const {
    return blit && blit->usesSharedMemory();
}

void PX_AGG_Context::setWindow(Display* newDisplay, unsigned long newWindow) {
    if (newDisplay != display || newWindow != window) releaseWindowImage();
    display = newDisplay;
    window = newWindow;
}

void PX_AGG_Context::beginPaint() {
    if (display && window && !blit && pixelMap) {
        blit = std::make_unique<PX_WindowBlit>(display, window, pixelMap->width(), pixelMap->height(),
                                               sharedMemoryAllowed);
    }
    clipIndex = 0;
    clip = {bounds.x, bounds.y, static_cast<float>(width) / scale, static_cast<float>(height) / scale};
    clipStack[0] = clip;
}

void PX_AGG_Context::setBounds(const PX_Rect& rect) {
    if (!(rect.w == rect.w && rect.h == rect.h) || rect.w >= kMaxSide + 1.0f || rect.h >= kMaxSide + 1.0f) {
        PX_STD::print("PX_AGG_Context::setBounds %f x %f refused for %s: a side above %d", rect.w, rect.h,
                      name, kMaxSide);
        return;
    }
    const int32_t w = std::max(static_cast<int32_t>(std::max(rect.w, 0.0f)), 1);
    const int32_t h = std::max(static_cast<int32_t>(std::max(rect.h, 0.0f)), 1);
    if (!pixelMap || pixelMap->width() != w || pixelMap->height() != h) {
        pixelMap = std::make_unique<PX_AGG_PixelMap>(w, h);
        pipeline->buffer.attach(pixelMap->buf(), static_cast<unsigned>(w), static_cast<unsigned>(h),
                                pixelMap->stride());
        pipeline->renderer.reset_clipping(true);
    }
    width = w;
    bufferWidth = w;
    height = h;
    pixels = reinterpret_cast<PX_Pixel*>(pixelMap->buf());
    bufferPixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    bounds = rect;
    clip = {rect.x, rect.y, rect.w / scale, rect.h / scale};
    clipStack[clipIndex] = clip;
    std::memset(pixelMap->buf(), 0, bufferPixels * 4);
    releaseWindowImage();
}

void PX_AGG_Context::setSize(int32_t w, int32_t h) {
    setBounds({bounds.x, bounds.y, static_cast<float>(w), static_cast<float>(h)});
}

void PX_AGG_Context::setScale(float newScale, float w, float h) {
    scale = newScale;
    if (w != 0.0f && h != 0.0f) {
        // A side no int holds goes to setBounds as one too large, which refuses it.
        auto side = [](float v) {
            return v == v ? std::min(std::ceil(v), kMaxSide + 1.0f) : kMaxSide + 1.0f;
        };
        setBounds({bounds.x, bounds.y, side(w), side(h)});
    }
}

void PX_AGG_Context::drawContext(PX_Context* target, const PX_Rect& rect, int32_t mode) {
    if (!getPixels() || !target) return;
    const float s = target->getScale();
    PX_Context::drawContext(target,
                            {(rect.x - bounds.x) * s, (rect.y - bounds.y) * s, rect.w * s, rect.h * s}, mode);
}

PX_Colour* PX_AGG_Context::setPaintColour(float r, float g, float b, float a) {
    PX_Colour* colour = PX_Context::setPaintColour(r, g, b, a);
    paintRed = r;
    paintGreen = g;
    paintBlue = b;
    paintAlpha = a;
    return colour;
}

uint32_t PX_AGG_Context::packedColour() const {
    return static_cast<uint32_t>(channelByte(paintRed)) << 24 |
           static_cast<uint32_t>(channelByte(paintGreen)) << 16 |
           static_cast<uint32_t>(channelByte(paintBlue)) << 8 | channelByte(paintAlpha);
}

void PX_AGG_Context::applyClip(const PX_Rect& rect) {
    // The clip is in drawing units: it lands where drawing does, at (p - bounds position) x scale,
    // on the device pixels the software renderer's own operations take: from the truncated left
    // and top up to the rounded-up right and bottom edges, which lie outside. The renderer's box
    // holds its last column and row, so it ends one before those edges: a box through the edges
    // would let these operations draw one column and one row beyond the clip, where the software
    // renderer's do not, and which the window never receives (a flush copies the clip's area).
    const double s = scale;
    const double left = static_cast<double>(rect.x) - bounds.x, top = static_cast<double>(rect.y) - bounds.y;
    const int32_t x1 = clampToInt(left * s), y1 = clampToInt(top * s);
    const int32_t x2 = clampToInt(std::ceil((left + rect.w) * s));
    const int32_t y2 = clampToInt(std::ceil((top + rect.h) * s));
    Pipeline& p = *pipeline;
    // An empty clip must stay empty (the renderer would swap the corners of a reversed box).
    if (x2 > x1 && y2 > y1 && p.renderer.clip_box(x1, y1, x2 - 1, y2 - 1)) {
        // The rasteriser clips too, so that nothing outside the box is ever rasterised.
        p.rasteriser.clip_box(p.renderer.xmin(), p.renderer.ymin(), p.renderer.xmax() + 1.0,
                              p.renderer.ymax() + 1.0);
    } else {
        p.renderer.clip_box(-1, -1, -1, -1); // outside the buffer: an empty box
        p.rasteriser.clip_box(0, 0, 0, 0);
    }
}

bool PX_AGG_Context::prepare() {
    if (!pixelMap) return false;
    applyClip(clip);
    const RendererBase& r = pipeline->renderer;
    return r.xmin() <= r.xmax() && r.ymin() <= r.ymax();
}

void PX_AGG_Context::drawLine(const PX_Point& from, const PX_Point& to, float lineWidth) {
    const double s = scale;
    const double x1 = (from.x - bounds.x) * s, y1 = (from.y - bounds.y) * s;
    const double x2 = (to.x - bounds.x) * s, y2 = (to.y - bounds.y) * s;
    const double w = lineWidth * s;
    if (!(inRange(x1) && inRange(y1) && inRange(x2) && inRange(y2) && inRange(w)) || !prepare()) return;
    Pipeline& p = *pipeline;
    const agg::rgba8 colour = colourOf(packedColour());
    PX_CoverageCache* cache = coverageCache();
    if (cache) {
        cache->beginKey('L');
        for (const double v : {x1, y1, x2, y2, w}) cache->add(v);
    }
    if (replayKept(cache, p.renderer, colour)) return;
    p.path.remove_all();
    p.path.move_to(x1, y1);
    p.path.line_to(x2, y2);
    p.stroke.width(w);
    p.stroke.line_cap(agg::butt_cap);
    p.rasteriser.reset();
    p.rasteriser.add_path(p.stroke);
    std::vector<uint8_t> record;
    renderSolidSpans(p.rasteriser, p.packed, p.renderer, colour, cache ? &record : nullptr);
    if (cache) cache->store(std::move(record));
}

void PX_AGG_Context::fillRect(const PX_Rect& rect) {
    const double s = scale, dx = rect.x - bounds.x, dy = rect.y - bounds.y;
    const double x1 = s * dx, y1 = s * dy;
    const double x2 = (rect.w + dx) * s - 1.0, y2 = (rect.h + dy) * s - 1.0;
    if (!(inRange(x1) && inRange(y1) && inRange(x2) && inRange(y2)) || !prepare()) return;
    // An empty rectangle draws nothing (the renderer would take its corners in either order).
    if (truncInt(x2) < truncInt(x1) || truncInt(y2) < truncInt(y1)) return;
    pipeline->renderer.blend_bar(truncInt(x1), truncInt(y1), truncInt(x2), truncInt(y2),
                                 colourOf(packedColour()), agg::cover_full);
}

void PX_AGG_Context::frameRect(const PX_Rect& rect) {
    const double s = scale, dx = rect.x - bounds.x, dy = rect.y - bounds.y;
    const double x1 = s * dx, y1 = s * dy, x2 = (rect.w + dx) * s, y2 = (rect.h + dy) * s;
    if (!(inRange(x1) && inRange(y1) && inRange(x2) && inRange(y2)) || !prepare()) return;
    pipeline->primitives.line_color(colourOf(packedColour()));
    pipeline->primitives.rectangle(truncInt(x1), truncInt(y1), truncInt(x2), truncInt(y2));
}

int32_t PX_AGG_Context::arcSteps(float startAngle, float endAngle) {
    const double span = std::fabs(static_cast<double>(endAngle) - startAngle);
    if (!(span == span)) return 0;
    return static_cast<int32_t>(std::min(span, 360.0) * 0.5);
}

void PX_AGG_Context::drawArc(const PX_Point& centre, float innerRadius, float outerRadius, float startAngle,
                             float endAngle) {
    const double s = scale;
    const double cx = (centre.x - bounds.x) * s, cy = (centre.y - bounds.y) * s;
    const double inner = innerRadius * s, outer = outerRadius * s;
    if (!(inRange(cx) && inRange(cy) && inRange(inner) && inRange(outer) && inRange(startAngle) &&
          inRange(endAngle)) ||
        !prepare())
        return;
    const agg::rgba8 colour = colourOf(packedColour());
    Pipeline& p = *pipeline;
    // The aliased disc's interpolator works in int with the radius times its square: beyond a
    // radius of 895 pixels its sums overflow, so a larger disc is drawn as the ring sector's
    // polygon.
    constexpr int32_t kLargestAliasedDisc = 895;
    const int32_t radius = truncInt(outer);
    if (innerRadius == 0.0f && std::fabs(startAngle - endAngle) >= 359.6f && radius <= kLargestAliasedDisc) {
        if (radius < 0) return;
        p.primitives.fill_color(colour);
        p.primitives.solid_ellipse(truncInt(cx), truncInt(cy), radius, radius);
        return;
    }
    PX_CoverageCache* cache = coverageCache();
    if (cache) {
        cache->beginKey('A');
        for (const double v : {cx, cy, inner, outer}) cache->add(v);
        for (const float v : {startAngle, endAngle}) cache->add(v);
    }
    if (replayKept(cache, p.renderer, colour)) return;
    // A span beyond a full turn is drawn as one turn in its direction.
    double start = startAngle, end = endAngle;
    if (std::fabs(end - start) > 360.0) end = start + (end > start ? 360.0 : -360.0);
    const int32_t n = arcSteps(startAngle, endAngle);
    const double step = n > 0 ? (end - start) / n : 0.0;
    auto at = [&](double radius, double degrees) {
        const double t = degrees * kPi / 180.0;
        return std::pair<double, double>(cx + radius * std::sin(t), cy - radius * std::cos(t));
    };
    p.rasteriser.reset();
    auto [sx, sy] = at(inner, start);
    p.rasteriser.move_to_d(sx, sy);
    auto [ox, oy] = at(outer, start);
    p.rasteriser.line_to_d(ox, oy);
    for (int32_t k = 1; k <= n; ++k) {
        // The last outer point lies at the end angle itself.
        auto [x, y] = at(outer, k == n ? end : start + k * step);
        p.rasteriser.line_to_d(x, y);
    }
    auto [ex, ey] = at(inner, end);
    p.rasteriser.line_to_d(ex, ey);
    for (int32_t k = n - 1; k >= 1; --k) {
        auto [x, y] = at(inner, start + k * step);
        p.rasteriser.line_to_d(x, y);
    }
    p.rasteriser.close_polygon();
    std::vector<uint8_t> record;
    renderSolidSpans(p.rasteriser, p.packed, p.renderer, colour, cache ? &record : nullptr);
    if (cache) cache->store(std::move(record));
}

//--- images ------------------------------------------------------------------------------------------

bool PX_AGG_Context::imageOf(PX_AGG_Graphic* graphic, Image& image) {
    PX_AGG_PixelMap* map = graphic ? graphic->getPixelMap() : nullptr;
    if (!map) {
        PX_STD::print("Graphic is NULL");
        return false;
    }
    image = {map, map->width(), map->height()};
    return true;
}

PX_Rect PX_AGG_Context::clippedImageRect(float dx, float dy, float w, float h) const {
    const float s = scale;
    const float clipLeft = clip.x * s, clipTop = clip.y * s;
    const float x1 = dx < clipLeft ? clipLeft - 1.0f : dx;
    const float y1 = dy < clipTop ? clipTop - 1.0f : dy;
    const float x2 = std::min(dx + w, (clip.x + clip.w) * s + 1.0f) + 1.0f;
    const float y2 = std::min(dy + h, (clip.y + clip.h) * s + 1.0f) + 1.0f;
    return {x1, y1, x2 - x1, y2 - y1};
}

void PX_AGG_Context::renderImage(const Image& image, const double* matrix, const PX_Rect& polygon,
                                 int32_t alpha) {
    const double corners[4] = {polygon.x, polygon.y, static_cast<double>(polygon.x) + polygon.w,
                               static_cast<double>(polygon.y) + polygon.h};
    for (double v : corners) {
        if (!inRange(v)) return;
    }
    for (int32_t i = 0; i < 6; ++i) {
        if (!std::isfinite(matrix[i])) return;
    }
    // The span interpolator turns image coordinates into integers of 1/256 pixel: a mapping that
    // takes a pixel of the area (or its neighbour) that far out draws nothing.
    for (double x : {corners[0] - 1.0, corners[2] + 1.0}) {
        for (double y : {corners[1] - 1.0, corners[3] + 1.0}) {
            if (!inRange(matrix[0] * x + matrix[2] * y + matrix[4]) ||
                !inRange(matrix[1] * x + matrix[3] * y + matrix[5]))
                return;
        }
    }
    if (!prepare()) return;
    Pipeline& p = *pipeline;
    agg::rendering_buffer source(const_cast<uint8_t*>(image.map->buf()), static_cast<unsigned>(image.width),
                                 static_cast<unsigned>(image.height), image.map->stride());
    PixelFormat sourceFormat(source);
    agg::trans_affine deviceToImage(matrix);
    Interpolator interpolator(deviceToImage);
    const agg::int8u back = alpha < 0 ? 255 : static_cast<agg::int8u>(alpha);
    ImageSpans generator(sourceFormat, agg::rgba8(back, back, back, 0), interpolator);
    p.rasteriser.reset();
    p.rasteriser.move_to_d(corners[0], corners[1]);
    p.rasteriser.line_to_d(corners[2], corners[1]);
    p.rasteriser.line_to_d(corners[2], corners[3]);
    p.rasteriser.line_to_d(corners[0], corners[3]);
    p.rasteriser.close_polygon();
    if (alpha < 0) {
        agg::render_scanlines_aa(p.rasteriser, p.unpacked, p.renderer, p.spans, generator);
        return;
    }
    AlphaScale scaleAlpha{alpha};
    agg::span_converter<ImageSpans, AlphaScale> converter(generator, scaleAlpha);
    agg::render_scanlines_aa(p.rasteriser, p.unpacked, p.renderer, p.spans, converter);
}

void PX_AGG_Context::drawGraphic(PX_AGG_Graphic* graphic, const PX_Rect& rect) {
    Image image;
    if (!imageOf(graphic, image)) return;
    const float s = scale;
    PX_Rect r{(rect.x - bounds.x) * s, (rect.y - bounds.y) * s, rect.w * s, rect.h * s};
    r.roundToPixels();
    if (!(r.w > 0.0f && r.h > 0.0f)) return;
    const double sx = image.width / static_cast<double>(r.w), sy = image.height / static_cast<double>(r.h);
    const double matrix[6] = {sx, 0.0, 0.0, sy, -r.x * sx, -r.y * sy};
    renderImage(image, matrix, r, -1);
}

void PX_AGG_Context::drawPixelMap(PX_AGG_PixelMap* map, const PX_Rect& rect) {
    if (!map) {
        PX_STD::print("Graphic is NULL");
        return;
    }
    const Image image{map, map->width(), map->height()};
    const float s = scale;
    const float dx = (rect.x - bounds.x) * s, dy = (rect.y - bounds.y) * s, w = rect.w * s, h = rect.h * s;
    if (!(w > 0.0f && h > 0.0f)) return;
    const double sx = image.width / static_cast<double>(w), sy = image.height / static_cast<double>(h);
    const double matrix[6] = {sx, 0.0, 0.0, sy, -dx * sx, -dy * sy};
    renderImage(image, matrix, clippedImageRect(dx, dy, w, h), -1);
}

void PX_AGG_Context::drawGraphicUnscaled(PX_AGG_Graphic* graphic, const PX_Rect& rect) {
    Image image;
    if (!imageOf(graphic, image)) return;
    const float s = scale;
    const float dx = (rect.x - bounds.x) * s, dy = (rect.y - bounds.y) * s, w = rect.w * s, h = rect.h * s;
    if (!(w > 0.0f && h > 0.0f)) return;
    const double matrix[6] = {1.0, 0.0, 0.0, 1.0, -static_cast<double>(dx), -static_cast<double>(dy)};
    renderImage(image, matrix, clippedImageRect(dx, dy, w, h), -1);
}

void PX_AGG_Context::drawGraphicRotated(PX_AGG_Graphic* graphic, const PX_Rect& rect, float angle,
                                        float alpha) {
    Image image;
    if (!imageOf(graphic, image)) return;
    const float s = scale;
    const float dx = (rect.x - bounds.x) * s, dy = (rect.y - bounds.y) * s, w = rect.w * s, h = rect.h * s;
    if (!(w > 0.0f && h > 0.0f) || !std::isfinite(angle)) return;
    agg::trans_affine m = agg::trans_affine_translation(-(dx + w / 2.0), -(dy + h / 2.0));
    m *= agg::trans_affine_scaling(image.width / static_cast<double>(w),
                                   image.height / static_cast<double>(h));
    m *= agg::trans_affine_rotation(angle * kPi / 180.0);
    m *= agg::trans_affine_translation(image.width / 2.0, image.height / 2.0);
    double matrix[6];
    m.store_to(matrix);
    // An opacity outside 0..1 is held to it.
    const float opacity = alpha == alpha ? std::clamp(alpha, 0.0f, 1.0f) : 0.0f;
    renderImage(image, matrix, clippedImageRect(dx, dy, w, h), static_cast<int32_t>(opacity * 255.0f + 0.5f));
}

bool PX_AGG_Context::cutCopy(const PX_Rect& rect, const Image& image, int32_t& x, int32_t& y,
                             int32_t& offsetX, int32_t& offsetY, int32_t& w, int32_t& h) {
    if (!pixelMap) return false;
    const double values[4] = {rect.x, rect.y, rect.w, rect.h};
    for (double v : values) {
        if (!inRange(v)) return false;
    }
    double rx = rect.x, ry = rect.y, rw = rect.w, rh = rect.h, ox = 0.0, oy = 0.0;
    if (rx < clip.x) {
        ox = clip.x - rx;
        rw -= ox;
        rx = clip.x;
    }
    if (ry < clip.y) {
        oy = clip.y - ry;
        rh -= oy;
        ry = clip.y;
    }
    bool cutRight = false, cutBottom = false;
    if (rx + rw > static_cast<double>(clip.x) + clip.w) {
        rw = static_cast<double>(clip.x) + clip.w - rx;
        cutRight = true;
    }
    if (ry + rh > static_cast<double>(clip.y) + clip.h) {
        rh = static_cast<double>(clip.y) + clip.h - ry;
        cutBottom = true;
    }
    if (!inRange(rw) || !inRange(rh)) return false;
    w = truncInt(rw);
    h = truncInt(rh);
    if (cutRight && cutBottom) {
        ++w;
        ++h;
    }
    x = truncInt(rx);
    y = truncInt(ry);
    offsetX = truncInt(ox);
    offsetY = truncInt(oy);
    const int32_t bufferW = pixelMap->width(), bufferH = pixelMap->height();
    if (x + w > bufferW) --w;
    if (x + w > image.width) --w;
    if (y + h > bufferH) --h;
    if (y + h > image.height) --h;
    // Whatever the clip (it is in drawing units), the copy stays inside buffer and image.
    if (x < 0) {
        offsetX -= x;
        w += x;
        x = 0;
    }
    if (y < 0) {
        offsetY -= y;
        h += y;
        y = 0;
    }
    w = std::min({w, bufferW - x, image.width - offsetX});
    h = std::min({h, bufferH - y, image.height - offsetY});
    return w > 0 && h > 0 && offsetX >= 0 && offsetY >= 0;
}

void PX_AGG_Context::copyGraphic(PX_AGG_Graphic* graphic, const PX_Rect& rect) {
    Image image;
    if (!imageOf(graphic, image)) return;
    int32_t x, y, ox, oy, w, h;
    if (!cutCopy(rect, image, x, y, ox, oy, w, h)) return;
    const int32_t stride = pixelMap->stride(), imageStride = image.map->stride();
    for (int32_t row = 0; row < h; ++row) {
        std::memcpy(pixelMap->buf() + static_cast<size_t>(y + row) * stride + static_cast<size_t>(x) * 4,
                    image.map->buf() + static_cast<size_t>(oy + row) * imageStride +
                        static_cast<size_t>(ox) * 4,
                    static_cast<size_t>(w) * 4);
    }
}

namespace {

uint32_t pixelAt(const uint8_t* base, int32_t stride, int32_t x, int32_t y) {
    uint32_t v;
    std::memcpy(&v, base + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, 4);
    return v;
}

void putPixel(uint8_t* base, int32_t stride, int32_t x, int32_t y, uint32_t v) {
    std::memcpy(base + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, &v, 4);
}

} // namespace

void PX_AGG_Context::copyGraphicDoubled(PX_AGG_Graphic* graphic, const PX_Rect& rect) {
    Image image;
    if (!imageOf(graphic, image)) return;
    int32_t x, y, ox, oy, w, h;
    if (!cutCopy(rect, image, x, y, ox, oy, w, h)) return;
    const int32_t bufferW = pixelMap->width(), bufferH = pixelMap->height();
    // Only image pixels whose doubled square lies wholly in the buffer are copied.
    w = std::min(w, bufferW / 2 - x);
    h = std::min(h, bufferH / 2 - y);
    uint8_t* out = pixelMap->buf();
    const int32_t stride = pixelMap->stride();
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t k = 0; k < w; ++k) {
            const uint32_t v = pixelAt(image.map->buf(), image.map->stride(), ox + k, oy + r);
            const int32_t col = 2 * (x + k), row = 2 * (y + r);
            putPixel(out, stride, col, row, v);
            putPixel(out, stride, col + 1, row, v);
            putPixel(out, stride, col, row + 1, v);
            putPixel(out, stride, col + 1, row + 1, v);
        }
    }
}

void PX_AGG_Context::copyGraphicEnlarged(PX_AGG_Graphic* graphic, const PX_Rect& rect) {
    Image image;
    if (!imageOf(graphic, image)) return;
    int32_t x, y, ox, oy, w, h;
    if (!cutCopy(rect, image, x, y, ox, oy, w, h)) return;
    // The corner down to even coordinates (the image offset with it), the size up to odd ones.
    if ((x & 1) && ox > 0) {
        --x;
        --ox;
        ++w;
    }
    if ((y & 1) && oy > 0) {
        --y;
        --oy;
        ++h;
    }
    w |= 1;
    h |= 1;
    // The five rows of a block: 0 A, 1 B, 2 C, 3 D.
    static constexpr int32_t kPattern[5][5] = {
        {0, 0, 0, 1, 1}, {0, 0, 1, 1, 1}, {0, 2, 0, 3, 1}, {2, 2, 3, 3, 3}, {2, 2, 2, 3, 3}};
    const int32_t bufferW = pixelMap->width(), bufferH = pixelMap->height();
    uint8_t* out = pixelMap->buf();
    const int32_t stride = pixelMap->stride();
    for (int32_t by = 0; by < h && oy + by + 1 < image.height; by += 2) {
        for (int32_t bx = 0; bx < w && ox + bx + 1 < image.width; bx += 2) {
            const int32_t column = ((x + bx) * 5) / 2, top = ((y + by) * 5) / 2;
            if (column + 5 > bufferW) break;
            const uint32_t quad[4] = {
                pixelAt(image.map->buf(), image.map->stride(), ox + bx, oy + by),
                pixelAt(image.map->buf(), image.map->stride(), ox + bx + 1, oy + by),
                pixelAt(image.map->buf(), image.map->stride(), ox + bx, oy + by + 1),
                pixelAt(image.map->buf(), image.map->stride(), ox + bx + 1, oy + by + 1)};
            for (int32_t row = 0; row < 5; ++row) {
                if (top + row >= bufferH) break; // a block row that would reach the edge is skipped
                for (int32_t c = 0; c < 5; ++c)
                    putPixel(out, stride, column + c, top + row, quad[kPattern[row][c]]);
            }
        }
    }
}

//--- the window ----------------------------------------------------------------------------------------

void PX_AGG_Context::flush(const PX_Rect& rect, bool raw) {
    if (!blit || !pixelMap) return;
    if (pixelMap->buf() != reinterpret_cast<uint8_t*>(pixels))
        PX_STD::print("ALERT! bitmapData != pixel_map->buf()");
    const double s = scale;
    double tx = rect.x * s, ty = rect.y * s, tw = rect.w * s, th = rect.h * s;
    if (!(inRange(tx) && inRange(ty) && inRange(tw) && inRange(th))) return;
    tx = std::max(tx, 0.0);
    ty = std::max(ty, 0.0);
    if (tx + tw > bounds.w) tw = bounds.w - tx;
    if (ty + th > bounds.h) th = bounds.h - ty;
    const int32_t mapW = pixelMap->width(), mapH = pixelMap->height();
    if (!raw && ty + th > mapH) {
        PX_STD::print(
            "Warning: The target rect is too big for the pixmap, this shouldn't happen. Clipping for now "
            "but that's not cool, right? targetRect.h %f + targetRect.y %f < pixel_map->height() %d",
            th, ty, mapH);
    }
    const int32_t moveX = clampToInt(bounds.x), moveY = clampToInt(bounds.y);
    // Every device pixel the rectangle touches: at a fractional scale a rectangle of drawing units
    // (a paint's piece, an exposed area converted back) starts and ends inside pixels that the
    // paint did draw, so the copy is rounded outwards, never cut short by a truncated size.
    int32_t left = clampToInt(std::floor(tx));
    int32_t top = moveY + std::max(0, clampToInt(std::floor(ty)) - moveY);
    int32_t w = clampToInt(std::ceil(tx + tw)) - left, h = clampToInt(std::ceil(ty + th)) - top;
    // The source rectangle in the map, cut to the map (the window rectangle with it).
    int32_t sx = left - moveX, sy = top - moveY;
    if (sx < 0) {
        w += sx;
        left -= sx;
        sx = 0;
    }
    if (sy < 0) {
        h += sy;
        top -= sy;
        sy = 0;
    }
    w = std::min(w, mapW - sx);
    h = std::min(h, mapH - sy);
    if (w <= 0 || h <= 0) return;
    blit->copy(pixelMap->buf(), sx, sy, w, h, left, top, raw);
}
