/*
 * Implements the context's buffer management, paint and tint colours, clip stack, pixel access and
 * registration of lights and primitives. setSize owns the pixel buffer: it reallocates only when
 * width x height exceeds the allocation, and the destructor frees it. Every paint setter passes
 * through the plain colour; the colour-object setter then points paint back at the object.
 * pushClip and popClip stay paired past the stack's depth by counting refused pushes. The coverage
 * cache is built on first request, from its budget.
 */
#include "PX_View/render/PX_Context.h"

#include "PX_View/render/PX_ContextShading.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kByteToFloat = 0.003921569f;

} // namespace

// The fill tables are allocated once here, so that drawing allocates nothing.
PX_Context::PX_Context() : scratch(std::make_unique<FillScratch>()) {}

void PX_Context::setCoverageCacheBudget(size_t bytes) {
    coverageBudget = bytes;
    // An existing cache takes the new budget at once; otherwise the budget applies when
    // coverageCache builds the cache.
    if (coverage) coverage->setBudget(bytes);
}

PX_CoverageCache* PX_Context::coverageCache() {
    // A budget of 0 stops the cache being handed out, but an existing cache is kept.
    if (coverageBudget == 0) return nullptr;
    if (!coverage) coverage = std::make_unique<PX_CoverageCache>(coverageBudget);
    return coverage.get();
}

PX_Context::~PX_Context() {
    if (pixels) PX_FREE(pixels);
}

void PX_Context::setSize(int32_t newWidth, int32_t newHeight) {
    // Sizes come from skin rectangles: anything may arrive, so the byte count is computed in
    // size_t from bounded sides.
    newWidth = std::max(newWidth, 0);
    newHeight = std::max(newHeight, 0);
    // Example: 20000 x 10 is refused and leaves size, clip and buffer as they were.
    if (newWidth > kMaxSide || newHeight > kMaxSide) {
        PX_STD::print("PX_Context::setSize %d x %d refused for %s: a side above %d", newWidth, newHeight,
                      name, kMaxSide);
        return;
    }
    // The clip resets to the whole area even when the buffer is kept.
    clip = {0.0f, 0.0f, static_cast<float>(newWidth), static_cast<float>(newHeight)};
    width = newWidth;
    bufferWidth = newWidth;
    height = newHeight;
    const size_t needed = static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight);
    // A size that fits keeps the allocation and its old pixels: shrinking 100 x 100 to 50 x 50
    // keeps 10,000 pixels, now read with a stride of 50.
    if (needed <= bufferPixels) return;
    if (pixels) PX_FREE(pixels);
    pixels = nullptr;
    bufferPixels = 0;
    // A zero area leaves no buffer, so getPixels answers null and the filters do nothing.
    if (needed == 0) return;
    pixels = static_cast<PX_Pixel*>(PX_MALLOC_ALIGNED(needed * sizeof(PX_Pixel), 16));
    // A new buffer starts as transparent black.
    std::memset(static_cast<void*>(pixels), 0, needed * sizeof(PX_Pixel));
    bufferPixels = needed;
}

void PX_Context::setCompositeMode(int32_t mode) {
    // To the draw calls, 0 means "the target's composite mode", so it is never stored as the mode
    // itself.
    if (mode != 0) compositeMode = mode;
}

void PX_Context::setPaintColour(const float* rgba) {
    if (!rgba) return;
    setPaintColour(rgba[0], rgba[1], rgba[2], rgba[3]);
}

PX_Colour* PX_Context::setPaintColour(float r, float g, float b, float a) {
    plain.setChannels(r, g, b, a);
    // Painting switches to the plain colour, dropping any colour object set before.
    paint = &plain;
    return &plain;
}

void PX_Context::setPaintColour(uint32_t v) {
    // Unpacked as PX_Colour::setRGBA does it, red in the top byte.
    const float rgba[4] = {
        static_cast<float>(v >> 24) * kByteToFloat, static_cast<float>((v >> 16) & 255) * kByteToFloat,
        static_cast<float>((v >> 8) & 255) * kByteToFloat, static_cast<float>(v & 255) * kByteToFloat};
    setPaintColour(rgba);
}

void PX_Context::setPaintColour(PX_Colour* gradient, float location) {
    if (!gradient) return;
    // Evaluated once at the location: what is painted is a flat colour, not the gradient.
    plain.setFromGradient(gradient, location);
    setPaintColour(plain.red, plain.green, plain.blue, plain.alpha);
}

void PX_Context::setPaintColour(PX_Colour* colour) {
    if (!colour) return;
    // The plain setter points paint at the plain colour, so paint is set to the object afterwards;
    // the plain colour keeps the colour at location 0.
    plain.setFromGradient(colour, 0.0f);
    setPaintColour(plain.red, plain.green, plain.blue, plain.alpha);
    paint = colour;
}

PX_Colour* PX_Context::tintColour(const PX_Colour& c) {
    // One member is reused, so the pointer answered is overwritten by the next call.
    tinted.copyRGBA(c);
    if (tint) tinted.tintTowards(*tint);
    return &tinted;
}

float PX_Context::getScaledFontSize() {
    // Example: scale 1.5 and size 9 give 13.
    return std::floor(getScale() * fontSize);
}

void PX_Context::setTextOffset(float x, float y) {
    textOffsetX = x;
    textOffsetY = y;
}

void PX_Context::drawTextDirect(const char* text, const PX_Rect& rect, int32_t alignment, bool flag) {
    // Only a context without a pixel buffer draws here; a context with one ignores the call.
    if (!pixels) drawText(text, rect, alignment, flag);
}

void PX_Context::clipRect(const PX_Rect& r) {
    // A disjoint rect empties the clip but keeps its x and y.
    if (!r.meets(clip)) {
        clip.w = 0.0f;
        clip.h = 0.0f;
        return;
    }
    clip = clip.intersection(r);
}

void PX_Context::pushClip() {
    // Pushes fill records 1 to 7, so the push that finds the index at 7 is refused.
    if (clipIndex >= kClipRecords - 1) {
        if (!pushRefusalLogged) {
            PX_STD::print("PX_Context::pushClip: %s nests clips deeper than %d; the clip stays", name,
                          kClipRecords - 1);
            pushRefusalLogged = true;
        }
        // The count makes the matching pops do nothing instead of restoring an outer clip too
        // early.
        ++refusedPushes;
        return;
    }
    clipStack[++clipIndex] = clip;
}

int32_t PX_Context::popClip() {
    // A pop matching a refused push changes nothing; the clip stays as narrowed since.
    if (refusedPushes > 0) {
        --refusedPushes;
        return clipIndex;
    }
    // At depth 0 this restores record 0 again and the index stays at 0.
    clip = clipStack[clipIndex];
    if (clipIndex > 0) --clipIndex;
    return clipIndex;
}

void PX_Context::setOrigin(float x, float y) {
    originX = x;
    originY = y;
}

void PX_Context::clear() {
    if (pixels) std::memset(static_cast<void*>(pixels), 0, bufferPixels * sizeof(PX_Pixel));
}

PX_Pixel PX_Context::getPixel(int32_t x, int32_t y) {
    // Rows are width pixels apart.
    if (!pixels || x < 0 || x >= width || y < 0 || y >= height) return {};
    return pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width)];
}

PX_Pixel PX_Context::getPixelClamped(int32_t x, int32_t y) {
    // With an empty buffer both clamp to 0, which getPixel rejects, so the answer is transparent
    // black.
    return getPixel(std::clamp(x, 0, std::max(width - 1, 0)), std::clamp(y, 0, std::max(height - 1, 0)));
}

void PX_Context::setPixel(int32_t x, int32_t y, const PX_Pixel& p) {
    if (!pixels || x < 0 || x >= width || y < 0 || y >= height) return;
    pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width)] = p;
}

void PX_Context::setBlendMode(float mode, float amount) {
    blendMode = mode;
    blendAmount = amount;
}

void PX_Context::addLight(PX_ContextLight* light) {
    // The light is prepared once, on registration; beyond 32, a light is neither stored nor
    // prepared.
    if (!light || numLights >= kMaxLights) return;
    lights[numLights++] = light;
    light->prepareLight();
}

PX_ContextLight* PX_Context::getLight(int32_t index) {
    return index >= 0 && index < numLights ? lights[index] : nullptr;
}

void PX_Context::addPrimitive(PX_ContextPrimitive* primitive) {
    if (!primitive || numPrimitives >= kMaxPrimitives) return;
    primitives[numPrimitives++] = primitive;
    // Prepared once, on registration; beyond 256, a primitive is neither stored nor prepared.
    primitive->prepare();
}

PX_ContextPrimitive* PX_Context::getPrimitive(int32_t index) {
    return index >= 0 && index < numPrimitives ? primitives[index] : nullptr;
}
