// PX_GraphRecords: the readers of the records the data graphs show, each turning the data block
// of a complex parameter into points in control coordinates (relative to the control's top left
// corner). A block comes from the audio side, or from a state or preset that restored it, so every
// reader takes any bytes of any size and reads nothing beyond `size`; a record cut short yields
// what lies within the block. Pure functions; any thread.
//
// The blocks are read in place. The product's only publisher (the module inspector) computes its
// block on the editor thread when it is read; a publisher that writes its block from the audio
// thread must double-buffer it, or a frame may mix two generations.
#pragma once

#include "PX_View/render/PX_Rect.h"

#include <cstdint>

namespace PX_GraphRecords {

// The point list of a data graph holds this many points.
constexpr int32_t kMaxPoints = 1024;

// Oscilloscope record: 512 unsigned bytes, one sample each, 0 the lowest level and 255 the
// highest. Point i lies at x = 2 + i (width - 4) / 511, y = levelTable[sample i]. Answers 512, or
// 0 for a block of fewer than 512 bytes.
constexpr int32_t kOscilloscopeSamples = 512;
int32_t oscilloscope(const void* block, int64_t size, float width, const float* levelTable, PX_Point* points);

// Graph-value record: int32 curve count, int32 values per curve n, then n floats per curve (0 the
// bottom, 1 the top of the graph). Only whole curves that lie within the block and fit
// kMaxPoints are read; a count or n below 1 gives nothing, n = 1 puts every value at x = 0.5.
struct GraphValues {
    int32_t count = 0;          // points written
    int32_t valuesPerCurve = 0; // n of the record (0 without a header)
    bool cut = false;           // curves of the record were left out
};
GraphValues graphValues(const void* block, int64_t size, float width, float height, PX_Point* points);

// Points record: (x, y) float pairs, as many as the block holds (8 bytes each), at most
// kMaxPoints of them (cut says more were there). A pair counts when both coordinates lie strictly
// between -100 and 100, (0, 0) being the centre of the control; it maps to
// (x width 0.005 + width / 2, y height 0.005 + height / 2).
constexpr int32_t kPointPairSize = 8;
int32_t pointCloud(const void* block, int64_t size, float width, float height, PX_Point* points, bool* cut);

// Render configuration of the multi-data graph: float yMin, yMax, xMin, xMax, int32 x logarithmic
// and y logarithmic (not 0: logarithmic). A block shorter than the record gives the defaults.
struct RenderConfig {
    float yMin = 0.0f;
    float yMax = 1.0f;
    float xMin = 0.0f;
    float xMax = 1.0f;
    int32_t xLogarithmic = 0;
    int32_t yLogarithmic = 0;
};
constexpr int32_t kRenderConfigSize = 24;
RenderConfig renderConfig(const void* block, int64_t size);

// Curve set of the multi-data graph, reached through a pointer stored as the first word of the
// parameter's block. The publisher keeps the set, its flags, its curve records and their point
// arrays alive and unchanged in size while the parameter exists, and flags the parameter "not in
// state" and "not in preset" (a pointer restored from a state would be another process's).
struct CurveRecord {
    int32_t hold;  // not 0: the curve yields no points
    int32_t style; // 0 open line, 1 closed line, 2 filled area, 3 vertical bars, 4 horizontal bars
    uint32_t reserved;
    uint32_t pointCount;
    const float* points; // (x, y) pairs in data units
    int32_t colourIndex; // a colour slot, 0 to 13
};
struct CurveSet {
    int32_t count;
    const uint8_t* enabled;           // one byte per curve, drawn when not 0
    const CurveRecord* const* curves; // count pointers
};
constexpr int32_t kMaxCurves = 64;
constexpr int32_t kMaxCurvePoints = 16384;
// The set the block points to; none for a block shorter than a pointer or a null pointer.
const CurveSet* curveSet(const void* block, int64_t size);

} // namespace PX_GraphRecords
