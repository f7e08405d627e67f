/*
 * Turns the data blocks of the graph records into point lists in control coordinates, reading
 * every field through memcpy at a byte offset, so a block needs no alignment. Each reader checks
 * the block's size before it reads anything and answers empty or default results for a block that
 * is too short. The caller's point list must have room for what a reader can write: 512 points for
 * the oscilloscope and kMaxPoints for the others.
 */
#include "PX_View/editors/PX_GraphRecords.h"

#include <algorithm>
#include <cstring>

namespace PX_GraphRecords {

namespace {

// Copies sizeof(T) bytes at the offset into a value-initialised T; the caller must make sure that
// offset + sizeof(T) does not pass the block's size.
template <typename T>
T readAt(const void* block, int64_t offset) {
    T value{};
    std::memcpy(&value, static_cast<const char*>(block) + offset, sizeof value);
    return value;
}

} // namespace

int32_t oscilloscope(const void* block, int64_t size, float width, const float* levelTable,
                     PX_Point* points) {
    if (!block || size < kOscilloscopeSamples) return 0;
    const auto* samples = static_cast<const uint8_t*>(block);
    for (int32_t i = 0; i < kOscilloscopeSamples; ++i)
        points[i] = {2.0f + static_cast<float>(i) * (width - 4.0f) / 511.0f, levelTable[samples[i]]};
    return kOscilloscopeSamples;
}

GraphValues graphValues(const void* block, int64_t size, float width, float height, PX_Point* points) {
    GraphValues result;
    if (!block || size < 8) return result;
    const int32_t curves = readAt<int32_t>(block, 0);
    const int32_t n = readAt<int32_t>(block, 4);
    // The value count is reported even when the header is then rejected.
    result.valuesPerCurve = n;
    if (curves < 1 || n < 1) return result;
    // Whole curves within the block and within the point list.
    const int64_t values = (size - 8) / 4;
    // For example, a 1208-byte block with n = 100 holds 300 values: fitting = min(3, 10) = 3, so a
    // record of 5 curves gives 3 curves and cut is set. An n above 1024 makes fitting 0, and
    // nothing is read.
    const int64_t fitting = std::min<int64_t>(values / n, kMaxPoints / n);
    const int32_t taken = static_cast<int32_t>(std::min<int64_t>(curves, fitting));
    result.cut = taken < curves;
    const float x0 = 0.5f, y0 = 0.5f, w = width - 1.0f, h = height - 1.0f;
    const float step = n > 1 ? w / static_cast<float>(n - 1) : 0.0f;
    for (int32_t c = 0; c < taken; ++c)
        for (int32_t i = 0; i < n; ++i) {
            // The offset is computed in 64 bits, so c x n cannot overflow.
            const float value = readAt<float>(block, 8 + 4 * (static_cast<int64_t>(c) * n + i));
            // A value of 0 gives y = h + 0.5 and a value of 1 gives y = 0.5. Values outside 0 to 1
            // are not held, so they land outside the graph.
            points[result.count++] = {x0 + static_cast<float>(i) * step, (1.0f - value) * h + y0};
        }
    return result;
}

int32_t pointCloud(const void* block, int64_t size, float width, float height, PX_Point* points, bool* cut) {
    if (cut) *cut = false;
    if (!block || size < kPointPairSize) return 0;
    // Trailing bytes that do not fill a whole pair are ignored.
    const int64_t pairs = size / kPointPairSize;
    if (cut) *cut = pairs > kMaxPoints;
    const int32_t read = static_cast<int32_t>(std::min<int64_t>(pairs, kMaxPoints));
    int32_t count = 0;
    for (int32_t i = 0; i < read; ++i) {
        const float x = readAt<float>(block, int64_t{kPointPairSize} * i);
        const float y = readAt<float>(block, int64_t{kPointPairSize} * i + 4);
        // The negated form also drops NaN coordinates, so count can end up below read.
        if (!(x > -100.0f && x < 100.0f && y > -100.0f && y < 100.0f)) continue;
        // With width 200, x = 50 maps to 50 + 100 = 150.
        points[count++] = {x * width * 0.005f + width * 0.5f, y * height * 0.005f + height * 0.5f};
    }
    return count;
}

RenderConfig renderConfig(const void* block, int64_t size) {
    RenderConfig config;
    if (!block || size < kRenderConfigSize) return config;
    config.yMin = readAt<float>(block, 0);
    config.yMax = readAt<float>(block, 4);
    config.xMin = readAt<float>(block, 8);
    config.xMax = readAt<float>(block, 12);
    config.xLogarithmic = readAt<int32_t>(block, 16);
    config.yLogarithmic = readAt<int32_t>(block, 20);
    return config;
}

const CurveSet* curveSet(const void* block, int64_t size) {
    // Only the first pointer-sized word is read. A stored null pointer comes back as null.
    if (!block || size < static_cast<int64_t>(sizeof(const CurveSet*))) return nullptr;
    return readAt<const CurveSet*>(block, 0);
}

} // namespace PX_GraphRecords
