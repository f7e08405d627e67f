// The spectrum display: the level approximation, the labels, the bin walk at 44.1 kHz (the
// interpolating and the peak-picking columns), the sample-rate and transform-size checks with
// their substitutes, the dB mapping, the scale's texts, and a spectrum graph as a picture.
#include "PX_View/editors/PX_SpectrumDisplay.h"
#include "PX_View/editors/PX_View_DataGraph.h"
#include "PX_View/render/PX_Context.h"
#include "tests/gui/GraphKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A spectrum record of transform size n at the rate, every bin of magnitude `level` x 2048 (so
// its power is level squared).
std::vector<uint8_t> record(int32_t n, float rate, float level) {
    std::vector<uint8_t> bytes(PX_SpectrumDisplay::kRecordSize);
    std::memcpy(bytes.data(), &n, 4);
    std::memcpy(bytes.data() + 4, &rate, 4);
    const float re = level * 2048.0f;
    for (int32_t k = 0; k < PX_SpectrumDisplay::kBins; ++k) std::memcpy(bytes.data() + 8 + 4 * k, &re, 4);
    return bytes;
}

void setBin(std::vector<uint8_t>& bytes, int32_t bin, float re, float im = 0.0f) {
    std::memcpy(bytes.data() + 8 + 4 * bin, &re, 4);
    std::memcpy(bytes.data() + 8 + 4 * (PX_SpectrumDisplay::kBins + bin), &im, 4);
}

struct Update {
    PX_SpectrumDisplay spectrum;
    PX_Point points[PX_SpectrumDisplay::kMaxPoints];
    int32_t run(const std::vector<uint8_t>& bytes, float width = 128, float height = 128) {
        return spectrum.update(bytes.empty() ? nullptr : bytes.data(), static_cast<int64_t>(bytes.size()),
                               width, height, -12.0f, 24.0f, points);
    }
};

// A context that records the texts drawn into it (each character 6 pixels wide).
class TextRecorder : public PX_Context {
public:
    float getTextWidth(const char* text) override { return 6.0f * static_cast<float>(std::strlen(text)); }
    void drawText(const char* text, const PX_Rect& rect, int32_t alignment, bool) override {
        texts.push_back(text);
        rects.push_back(rect);
        alignments.push_back(alignment);
    }
    std::vector<std::string> texts;
    std::vector<PX_Rect> rects;
    std::vector<int32_t> alignments;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_SpectrumDisplay_suite)

BOOST_AUTO_TEST_CASE(level_approximation) {
    const struct {
        float power, level;
    } cases[] = {{1.0f, 0.0f},    {0.25f, -6.0377f}, {0.01f, -20.045f}, {0.5f, -3.0485f},
                 {0.0f, -120.0f}, {1e-11f, -120.0f}, {NAN, -120.0f},    {-1.0f, -120.0f}};
    for (const auto& c : cases)
        BOOST_TEST(std::fabs(PX_SpectrumDisplay::spectrumLevel(c.power) - c.level) < 0.001f, c.power);
}

BOOST_AUTO_TEST_CASE(label_texts) {
    const struct {
        float frequency;
        const char* text;
    } cases[] = {{41.3f, "41"}, {999.9f, "999"}, {1000.0f, "1.0k"}, {1500.0f, "1.5k"}, {12345.0f, "12.3k"}};
    for (const auto& c : cases) {
        char text[32];
        PX_SpectrumDisplay::labelText(c.frequency, text, sizeof text);
        BOOST_TEST(std::string(text) == c.text);
    }
}

// One label per 23 pixels: 128 pixels give five at 13, 38, 64, 90 and 115 with the end marker after
// them; 23 pixels one, 22 none; a graph wider than the column table is computed over 1023 columns
// (44 labels, 1024 points).
BOOST_AUTO_TEST_CASE(labels_by_width) {
    Update u;
    BOOST_TEST(u.run(record(2048, 44100, 0.5f)) == 129);
    BOOST_TEST(u.spectrum.labelCount == 5);
    const std::vector<int32_t> columns(u.spectrum.labelColumns, u.spectrum.labelColumns + 6);
    BOOST_TEST(columns == (std::vector<int32_t>{13, 38, 64, 90, 115, PX_SpectrumDisplay::kEndMarker}));
    for (int32_t k = 0; k < 5; ++k) BOOST_TEST(u.spectrum.labelFrequencies[k] > 0.0f);

    const struct {
        float width;
        int32_t labels, points;
    } cases[] = {{23, 1, 24}, {22, 0, 23}, {735, 31, 736}, {736, 32, 737}, {2000, 44, 1024}, {0.5f, 0, 0}};
    for (const auto& c : cases) {
        Update w;
        BOOST_TEST(w.run(record(2048, 44100, 0.5f), c.width) == c.points, c.width);
        BOOST_TEST(w.spectrum.labelCount == c.labels, c.width);
    }
}

// At 44100 Hz with n 2048 on 128 pixels: bin width 21.533, startBin 0.929, endBin 928.8, ratio
// 1.05545; columns 0 to 55 are interpolated; the last column shows the loudest of bins 880 to 927.
BOOST_AUTO_TEST_CASE(the_bin_walk_at_44k1) {
    Update u;
    std::vector<uint8_t> bytes = record(2048, 44100, 0.01f);
    setBin(bytes, 928, 2048.0f); // beyond the last column's bins
    u.run(bytes);
    const PX_SpectrumDisplay& s = u.spectrum;
    BOOST_TEST(std::fabs(s.binWidth - 21.533203f) < 1e-5f);
    BOOST_TEST(std::fabs(s.startBin - 0.928798f) < 1e-5f);
    BOOST_TEST(std::fabs(s.endBin - 928.798f) < 1e-3f);
    BOOST_TEST(std::fabs(s.ratio - 1.0554496) < 1e-6);
    BOOST_TEST(s.lastInterpolatedColumn == 55);
    BOOST_TEST(std::fabs(s.columnLevels[127] - PX_SpectrumDisplay::spectrumLevel(0.0001f)) < 1e-4f);

    for (const int32_t bin : {880, 927}) {
        Update peak;
        std::vector<uint8_t> loud = record(2048, 44100, 0.01f);
        setBin(loud, bin, 0.0f, 2048.0f);
        peak.run(loud);
        BOOST_TEST(std::fabs(peak.spectrum.columnLevels[127]) < 1e-4f, bin);
        BOOST_TEST(std::fabs(peak.spectrum.columnLevels[126] - PX_SpectrumDisplay::spectrumLevel(0.0001f)) <
                   1e-4f);
    }
}

// Levels to y: with "min dB" -12 and "range dB" 24 on 128 pixels 0 dB lies at y = 50.5, the top of
// the range 9 above the top edge and the bottom 18 above the bottom edge; an all-zero spectrum
// lies at -120 dB, far below.
BOOST_AUTO_TEST_CASE(levels_map_to_rows) {
    Update u;
    BOOST_TEST(u.run(record(2048, 44100, 1.0f)) == 129);
    for (int32_t i = 0; i < 129; ++i) BOOST_TEST(u.points[i].y == 50.5f);
    BOOST_TEST((u.points[0].x == 0.0f && u.points[1].x == 0.0f && u.points[128].x == 127.0f));

    PX_Point top[PX_SpectrumDisplay::kMaxPoints];
    std::vector<uint8_t> loud = record(2048, 44100, 1.0f);
    PX_SpectrumDisplay s;
    s.update(loud.data(), 8200, 128, 128, -12.0f - 12.0f, 24.0f, top); // 0 dB is now the top
    BOOST_TEST(std::fabs(top[5].y + 9.0f) < 1e-4f);
    s.update(loud.data(), 8200, 128, 128, 0.0f, 24.0f, top); // 0 dB is the bottom
    BOOST_TEST(std::fabs(top[5].y - 110.0f) < 1e-4f);

    Update silent;
    silent.run(record(2048, 44100, 0.0f));
    for (int32_t x = 0; x < 128; ++x) BOOST_TEST(silent.spectrum.columnLevels[x] == -120.0f);
    BOOST_TEST(silent.points[64].y > 500.0f);
}

// Sample rates: 8000 is out of bounds (logged, 44100 used, maxFrequency stays 20000); 32000 lowers
// maxFrequency to 16000 for good. The message is thinned to one in 101 bad updates.
BOOST_AUTO_TEST_CASE(sample_rate_checks) {
    PX_Test::LogCapture log;
    PX_SpectrumDisplay::setRateMessageCounter(0);
    Update u;
    u.run(record(2048, 8000, 0.5f));
    BOOST_TEST(log.contains("sample rate 8000 in spectrum out of bounds. Set to 44k1 default."));
    BOOST_TEST(u.spectrum.maxFrequency == 20000.0f);
    BOOST_TEST(std::fabs(u.spectrum.binWidth - 21.533203f) < 1e-5f);
    BOOST_TEST(std::fabs(u.spectrum.columnLevels[64] - (-3.0485f)) < 0.001f); // the substitute powers
    u.run(record(2048, 32000, 0.5f));
    BOOST_TEST(u.spectrum.maxFrequency == 16000.0f);
    u.run(record(2048, 44100, 0.5f));
    BOOST_TEST(u.spectrum.maxFrequency == 16000.0f);

    PX_SpectrumDisplay::setRateMessageCounter(0);
    Update thin;
    for (int32_t i = 0; i < 102; ++i) thin.run(record(2048, 400000, 0.5f));
    BOOST_TEST(GuiKit::countLines(log, "sample rate 400000") == 2);
}

// Records that cannot be used as they stand: a missing or short block, a transform size outside 2 to
// 2048, a rate that is no number: the substitute powers (a flat line at -3.0485 dB). A bin range the
// frequencies make impossible draws nothing (logged).
BOOST_AUTO_TEST_CASE(unusable_records_draw_the_substitutes) {
    PX_Test::LogCapture log;
    const std::vector<std::vector<uint8_t>> records = {{},
                                                       std::vector<uint8_t>(100),
                                                       record(0, 44100, 1.0f),
                                                       record(-5, 44100, 1.0f),
                                                       record(4096, 44100, 1.0f),
                                                       record(1, 44100, 1.0f),
                                                       record(2048, NAN, 1.0f)};
    for (const auto& bytes : records) {
        Update u;
        BOOST_TEST(u.run(bytes) == 129);
        for (int32_t x = 0; x < 128; x += 17)
            BOOST_TEST(std::fabs(u.spectrum.columnLevels[x] + 3.0485f) < 0.001f);
    }
    BOOST_TEST(GuiKit::countLines(log, "Spectrum = NULL") == 2);

    Update impossible;
    impossible.spectrum.minFrequency = 30000.0f;
    BOOST_TEST(impossible.run(record(2048, 44100, 1.0f)) == 0);
    BOOST_TEST(log.contains("startBin"));
}

// The scale: frequency labels centred on their columns along the bottom, the dB texts "+12" to "-9"
// right-aligned at the right edge ("-12" never shows).
BOOST_AUTO_TEST_CASE(scale_texts) {
    Update u;
    u.run(record(2048, 44100, 0.5f));
    TextRecorder context;
    PX_Colour marks(nullptr, "marks", 0xFFFFFFFFu);
    u.spectrum.drawScale(&context, {10, 20, 128, 128}, 9.0f, &marks, nullptr, 24.0f);
    BOOST_TEST_REQUIRE(context.texts.size() == 13u);
    const std::vector<std::string> db(context.texts.begin() + 5, context.texts.end());
    BOOST_TEST(db == (std::vector<std::string>{"+12", "+9", "+6", "+3", "0", "-3", "-6", "-9"}));
    BOOST_TEST(context.texts[3] == "2.7k");
    // The first label: left-aligned in a box centred on column 13, its top fs - 2 above c.
    const float tw = 6.0f * static_cast<float>(context.texts[0].size());
    BOOST_TEST(context.rects[0].x == 10.0f + 13.0f - tw / 2.0f);
    BOOST_TEST(context.rects[0].y == 20.0f + 124.0f - 9.0f + 2.0f);
    BOOST_TEST(context.alignments[0] == 0);
    // dB rows 13 pixels apart from the top, in a box as wide as the widest text, 2 from the edge.
    BOOST_TEST(context.rects[5].y == 20.0f);
    BOOST_TEST(context.rects[6].y == 33.0f);
    BOOST_TEST(context.rects[5].x == 138.0f - 18.0f - 2.0f);
    BOOST_TEST(context.alignments[5] == 2);
}

// A spectrum graph with its scale: peaks at 100 Hz, 1 kHz and 8 kHz over a falling floor.
BOOST_AUTO_TEST_CASE(spectrum_picture) {
    GraphKit::Desk desk;
    desk.viewMan->setPreference("DataGraph", "Graph Mode", "fast", 1, 1, false);
    auto* graph = desk.make<PX_View_DataGraph>("DataGraph", {0, 0, 256, 128});
    graph->setColour(desk.colour("specBack", 0x14181EFFu), PX_View_DataGraph::kBackground);
    graph->setColour(desk.colour("specValue", 0x50E0A0FFu), PX_View_DataGraph::kValue);
    graph->setColour(desk.colour("specMarks", 0xC8C8C8FFu), PX_View_DataGraph::kMarks);
    graph->setColour(desk.colour("specGrid", 0x40485080u), PX_View_DataGraph::kGrid);
    std::vector<uint8_t> bytes = record(2048, 44100, 0.0f);
    for (int32_t k = 1; k < 1024; ++k) setBin(bytes, k, 2048.0f * 0.3f / std::sqrt(static_cast<float>(k)));
    for (const float hz : {100.0f, 1000.0f, 8000.0f})
        setBin(bytes, static_cast<int32_t>(hz / 21.533203f), 2048.0f);
    desk.bridge.put(desk.bridge.spectrum, bytes);
    desk.bind(graph, PX_View_DataGraph::kSpectrum, desk.bridge.spectrum);
    graph->renderGraph();
    BOOST_TEST(graph->dataSource == PX_View_DataGraph::kSourceSpectrum);
    BOOST_TEST(graph->pointCount == 257);
    desk.picture("datagraph_spectrum", graph, 256, 128);
}

BOOST_AUTO_TEST_SUITE_END()
