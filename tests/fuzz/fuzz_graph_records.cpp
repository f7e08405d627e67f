// Fuzz target of the records the data graphs read, as the audio side, a state or a preset deliver
// them: the input's first two bytes give a graph's width (x 5) and height, the rest is one data
// block of exactly that size, read as an oscilloscope trace, graph values, point pairs, a spectrum
// and a render configuration. Properties: nothing is read beyond the block (the sanitizer sees
// it), the point lists stay within their 1024 points, point pairs land inside the graph, and the
// spectrum keeps its label table and columns.
#include "tests/fuzz/FuzzSupport.h"

#include "PX_View/editors/PX_GraphRecords.h"
#include "PX_View/editors/PX_SpectrumDisplay.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {
constexpr const char* kName = "graph_records";
} // namespace

PX_FUZZ_TARGET(graph_records) {
    FuzzSupport::prepareProcess();
    const float width = size > 0 ? static_cast<float>(data[0]) * 5.0f : 128.0f;
    const float height = size > 1 ? static_cast<float>(data[1]) : 128.0f;
    const size_t skip = size > 2 ? 2 : size;
    // A block of exactly the bytes given, so that a read beyond it is seen.
    const size_t bytes = size - skip;
    std::unique_ptr<uint8_t[]> block(new uint8_t[bytes ? bytes : 1]);
    if (bytes) std::memcpy(block.get(), data + skip, bytes);
    const auto blockSize = static_cast<int64_t>(bytes);

    static PX_Point points[PX_GraphRecords::kMaxPoints];
    float levels[256];
    for (int32_t i = 0; i < 256; ++i) levels[i] = height - static_cast<float>(i) * height / 255.0f;
    const int32_t trace = PX_GraphRecords::oscilloscope(block.get(), blockSize, width, levels, points);
    FuzzSupport::check(trace == (bytes >= 512 ? 512 : 0), kName, "a trace is 512 points of a 512-byte block");

    const PX_GraphRecords::GraphValues values =
        PX_GraphRecords::graphValues(block.get(), blockSize, width, height, points);
    FuzzSupport::check(values.count >= 0 && values.count <= PX_GraphRecords::kMaxPoints, kName,
                       "graph values fit the point list");
    FuzzSupport::check(values.count == 0 || values.count % values.valuesPerCurve == 0, kName,
                       "graph values come in whole curves");

    bool cut = false;
    const int32_t pairs = PX_GraphRecords::pointCloud(block.get(), blockSize, width, height, points, &cut);
    FuzzSupport::check(pairs >= 0 && pairs <= PX_GraphRecords::kMaxPoints, kName, "point pairs fit the list");
    for (int32_t i = 0; i < pairs; ++i)
        FuzzSupport::check(points[i].x >= 0.0f && points[i].x <= width && points[i].y >= 0.0f &&
                               points[i].y <= height,
                           kName, "point pairs land inside the graph");

    static PX_SpectrumDisplay* spectrum = new PX_SpectrumDisplay();
    static PX_Point spectrumPoints[PX_SpectrumDisplay::kMaxPoints];
    const int32_t columns =
        spectrum->update(block.get(), blockSize, width, height, -12.0f, 24.0f, spectrumPoints);
    FuzzSupport::check(columns >= 0 && columns <= PX_SpectrumDisplay::kMaxPoints, kName,
                       "the spectrum fits its columns");
    FuzzSupport::check(spectrum->labelCount >= 0 && spectrum->labelCount <= PX_SpectrumDisplay::kMaxLabels,
                       kName, "the labels fit their table");
    FuzzSupport::check(spectrum->maxFrequency <= 20000.0f && spectrum->maxFrequency >= 5000.0f, kName,
                       "the frequency span only shrinks, to half a usable rate");

    const PX_GraphRecords::RenderConfig config = PX_GraphRecords::renderConfig(block.get(), blockSize);
    if (bytes < static_cast<size_t>(PX_GraphRecords::kRenderConfigSize))
        FuzzSupport::check(config.yMin == 0.0f && config.yMax == 1.0f && config.xLogarithmic == 0, kName,
                           "a short configuration gives the defaults");
    return 0;
}
