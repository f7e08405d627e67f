// The data graph: its sources (moving forward only), the oscilloscope trace in each afterglow mode,
// value curves with the level marker, the point cloud, the timer's render and redraw rhythm, the
// graph-mode menu and preference, the background and border on a graph away from the editor's
// corner, the spectrum port's size check, and an image the view manager refuses.
#include "PX_View/editors/PX_View_DataGraph.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "tests/gui/GraphKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using GraphKit::Desk;

// A data graph that counts its renders and redraw requests.
class CountingGraph : public PX_View_DataGraph {
public:
    using PX_View_DataGraph::PX_View_DataGraph;
    void renderGraph() override {
        ++renders;
        PX_View_DataGraph::renderGraph();
    }
    void invalidate() override { ++redraws; }
    int32_t renders = 0;
    int32_t redraws = 0;
};

// A trace of 512 samples: a sine of that many periods and phase, around the middle.
std::vector<uint8_t> sineTrace(double periods, double phase, double amplitude = 100.0) {
    std::vector<uint8_t> samples(512);
    for (int32_t i = 0; i < 512; ++i)
        samples[i] =
            static_cast<uint8_t>(128.0 + amplitude * std::sin(2.0 * M_PI * periods * i / 512.0 + phase));
    return samples;
}

// A graph-value record: the header, then the curves' values.
std::vector<uint8_t> valueRecord(int32_t curves, int32_t n, const std::vector<float>& values) {
    std::vector<uint8_t> bytes(8 + 4 * values.size());
    std::memcpy(bytes.data(), &curves, 4);
    std::memcpy(bytes.data() + 4, &n, 4);
    std::memcpy(bytes.data() + 8, values.data(), 4 * values.size());
    return bytes;
}

constexpr PX_Rect kValueArea{0, 0, 129, 101};
constexpr PX_Rect kSmallArea{0, 0, 64, 64};

// A graphic of 32 x 32: a checker of two colours, or (a mask) opaque over the left half of the
// rectangle it is drawn into and clear over the right.
class Pattern : public PX_Graphic {
public:
    Pattern(PX_ViewMan* viewManager, bool mask) : PX_Graphic(viewManager, 0), mask(mask) {
        setWidth(32);
        setHeight(32);
    }
    const char* getTypeName() override { return "pattern"; }
    void draw(PX_Context* context, const PX_Rect& rect, float, float, float, PX_Colour*,
              PX_Colour*) override {
        if (mask) {
            context->setPaintColour(0xFFFFFFFFu);
            context->fillRect({rect.x, rect.y, rect.w / 2, rect.h});
            return;
        }
        for (int32_t k = 0; k < 4; ++k) {
            context->setPaintColour((k == 0 || k == 3) ? 0x305070FFu : 0x90A0B0FFu);
            context->fillRect(
                {rect.x + (k % 2) * rect.w / 2, rect.y + (k / 2) * rect.h / 2, rect.w / 2, rect.h / 2});
        }
    }
    bool mask;
};

bool samePixel(PX_Pixel p, PX_Pixel q) {
    return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_DataGraph_suite)

// A new graph: its name, the four descriptors after the font control's (the inspector's defaults
// -24 and 48 differ from the initial -12 and 24, so the skin line writes both), the level table.
BOOST_AUTO_TEST_CASE(a_new_graph_has_its_descriptors_and_level_table) {
    Desk desk;
    auto* graph = desk.make<PX_View_DataGraph>("DataGraph", {0, 0, 128, 128});
    BOOST_TEST(std::string(graph->getName()) == "DataGraph " + std::to_string(graph->getSerialNumber()));
    PX_PropertyDescriptor list[PX_ViewControl::kMaxDescriptors];
    const int32_t n = graph->getPropertyDescriptors(list, PX_ViewControl::kMaxDescriptors);
    BOOST_TEST_REQUIRE(n >= 4);
    const struct {
        const char* name;
        float minimum, maximum, fallback, step;
    } expected[] = {{"min dB", -100, 10, -24, 1},
                    {"range dB", 6, 120, 48, 1},
                    {"Line Width Normal", 0.5f, 5, 1, 0.1f},
                    {"Line Width Thick", 0.5f, 5, 1, 0.1f}};
    for (int32_t i = 0; i < 4; ++i) {
        const PX_PropertyDescriptor& d = list[n - 4 + i];
        BOOST_TEST(std::string(d.name) == expected[i].name);
        BOOST_TEST((d.minValue == expected[i].minimum && d.maxValue == expected[i].maximum));
        BOOST_TEST((d.defaultValue == expected[i].fallback && d.step == expected[i].step));
    }
    const std::string lines = ContainerKit::written(graph);
    BOOST_TEST(ContainerKit::has(lines, "min dB"));
    BOOST_TEST(ContainerKit::has(lines, "range dB"));
    BOOST_TEST(graph->getLevelTable()[0] == 128.0f);
    BOOST_TEST(graph->getLevelTable()[255] == 0.0f);
    BOOST_TEST(graph->meterDb == -12.0f);
    BOOST_TEST(graph->getGraphImage() == nullptr);
}

// With only "Points" bound the graph passes sources 0 to 2 at its first update and shows green
// single pixels; the oscilloscope bound later does not bring source 0 back.
BOOST_AUTO_TEST_CASE(points_show_as_green_pixels_and_the_source_never_moves_back) {
    Desk desk;
    auto* graph = desk.make<PX_View_DataGraph>("DataGraph", {0, 0, 128, 128});
    graph->setGraphMode(PX_GraphControl::kFast);
    desk.bridge.put<float>(desk.bridge.points,
                           {0, 0, 50, -50, 100, 0, -99.9f, 99.9f, NAN, 1, 20, 20, 0, 0, 0, 0});
    desk.bind(graph, PX_View_DataGraph::kPoints, desk.bridge.points);
    graph->renderGraph();
    BOOST_TEST(graph->dataSource == PX_View_DataGraph::kSourcePoints);
    BOOST_TEST(graph->lineMode == 0);
    BOOST_TEST(graph->pointCount == 6); // (100, 0) and (NaN, 1) are skipped
    BOOST_TEST((graph->points[1].x == 96.0f && graph->points[1].y == 32.0f));
    PX_Context* image = graph->getGraphImage();
    BOOST_TEST_REQUIRE(image);
    BOOST_TEST(samePixel(image->getPixel(64, 64), {0x64, 0xFF, 0x64, 0xFF}));
    BOOST_TEST(samePixel(image->getPixel(96, 32), {0x64, 0xFF, 0x64, 0xFF}));
    BOOST_TEST(samePixel(image->getPixel(0, 127), {0x64, 0xFF, 0x64, 0xFF}));
    desk.picture("datagraph_points", graph, 128, 128);

    desk.bridge.put(desk.bridge.trace, sineTrace(2, 0));
    desk.bind(graph, PX_View_DataGraph::kOscilloscope, desk.bridge.trace);
    graph->renderGraph();
    BOOST_TEST(graph->dataSource == PX_View_DataGraph::kSourcePoints);
    BOOST_TEST(graph->lineMode == 0);
}

// The trace: 512 points from x = 2 to width - 2, sample 0 at the bottom and 255 at the top; a
// trace block below 512 bytes gives no points (logged once).
BOOST_AUTO_TEST_CASE(the_oscilloscope_trace_spans_the_graph) {
    Desk desk;
    auto* graph = desk.make<PX_View_DataGraph>("DataGraph", {0, 0, 200, 100});
    std::vector<uint8_t> ramp(512);
    for (int32_t i = 0; i < 512; ++i) ramp[i] = static_cast<uint8_t>(i / 2);
    desk.bridge.put(desk.bridge.trace, ramp);
    desk.bind(graph, PX_View_DataGraph::kOscilloscope, desk.bridge.trace);
    graph->renderGraph();
    BOOST_TEST(graph->pointCount == 512);
    BOOST_TEST((graph->points[0].x == 2.0f && graph->points[0].y == 100.0f));
    BOOST_TEST((graph->points[511].x == 198.0f && graph->points[511].y == 0.0f));

    PX_Test::LogCapture log;
    auto* cut = desk.make<PX_View_DataGraph>("DataGraph", {0, 0, 200, 100});
    desk.bind(cut, PX_View_DataGraph::kOscilloscope, desk.bridge.shortTrace);
    cut->renderGraph();
    cut->renderGraph();
    BOOST_TEST(cut->pointCount == 0);
    BOOST_TEST(cut->getGraphImage() == nullptr);
    BOOST_TEST(GuiKit::countLines(log, "oscilloscope data below 512 bytes") == 1);
}

// The afterglow's pixel arithmetic: glow keeps 225/256 of alpha and 160/256 of green, fire 230
// and 180, wind 230/200/230 with blue dropped.
BOOST_AUTO_TEST_CASE(afterglow_pixels) {
    const PX_Pixel p{255, 200, 0, 255};
    BOOST_TEST(samePixel(PX_GraphControl::glowPixel(p, 225, 160), {224, 125, 28, 224}));
    BOOST_TEST(samePixel(PX_GraphControl::glowPixel(p, 230, 180), {229, 140, 28, 229}));
    BOOST_TEST(samePixel(PX_GraphControl::windPixel({255, 200, 90, 255}), {229, 156, 0, 229}));
}

// The trace in each graph mode after three renders of a moving sine: "eco" and "fast" show only
// the last frame, "glow", "fire" and "wind" the older ones fading behind it.
BOOST_AUTO_TEST_CASE(oscilloscope_in_each_graph_mode) {
    for (int32_t mode = 0; mode < PX_GraphControl::kNumModes; ++mode) {
        Desk desk;
        auto* graph = desk.make<PX_View_DataGraph>("DataGraph", {0, 0, 160, 96});
        graph->setColour(desk.colour("scopeBack", 0x101820FFu), PX_View_DataGraph::kBackground);
        graph->setColour(desk.colour("scopeTrace", 0xFFC840FFu), PX_View_DataGraph::kValue);
        graph->setColour(desk.colour("scopeBorder", 0x607080FFu), PX_View_DataGraph::kBorder);
        desk.bind(graph, PX_View_DataGraph::kOscilloscope, desk.bridge.trace);
        graph->setGraphMode(mode);
        for (int32_t frame = 0; frame < 3; ++frame) {
            desk.bridge.put(desk.bridge.trace, sineTrace(2, frame * 0.6));
            graph->renderGraph();
        }
        desk.picture(std::string("datagraph_scope_") + PX_GraphControl::kModeNames[mode], graph, 160, 96);
    }
}

// Value curves: two curves of five values drawn as one polyline, x from 0.5 to width - 0.5; the
// marker splits them into "Value" and "Value2" by the meter's place in the dB range.
BOOST_AUTO_TEST_CASE(value_curves_and_the_marker) {
    const struct {
        float meter;
        int32_t marker;
    } cases[] = {{-12, 0}, {-200, 0}, {0, 2}, {6, 3}, {12, 5}, {40, 5}};
    for (const auto& c : cases) {
        Desk desk;
        auto* graph = desk.adopt(new CountingGraph(desk.viewMan.get(), &kValueArea));
        desk.bridge.put(desk.bridge.values,
                        valueRecord(2, 5, {0, 0.25f, 0.5f, 0.75f, 1, 1, 0.5f, 0, 0.5f, 1}));
        desk.bind(graph, PX_View_DataGraph::kValuePort, desk.bridge.values);
        desk.bind(graph, PX_View_DataGraph::kMeter, desk.bridge.meter);
        desk.bridge.arrive(desk.bridge.meter, c.meter);
        graph->timer();
        graph->renderGraph();
        BOOST_TEST(graph->pointCount == 10);
        BOOST_TEST(graph->markerIndex == c.marker, "meter " << c.meter);
        BOOST_TEST((graph->points[0].x == 0.5f && graph->points[0].y == 100.5f));
        BOOST_TEST((graph->points[4].x == 128.5f && graph->points[4].y == 0.5f));
        BOOST_TEST((graph->points[6].x == 32.5f && graph->points[6].y == 50.5f));
    }
    // A meter of -200 is held at -140.
    Desk desk;
    auto* graph = desk.make<PX_View_DataGraph>("DataGraph", {0, 0, 128, 128});
    desk.bind(graph, PX_View_DataGraph::kMeter, desk.bridge.meter);
    desk.bridge.arrive(desk.bridge.meter, -200);
    graph->timer();
    BOOST_TEST(graph->meterDb == -140.0f);
}

// The picture of value curves with the marker in the middle of the range: "Value" up to the
// marker, "Value2" after it, sharing a point; and with "Value2" set and no value data, the trace
// of the oscilloscope entirely in "Value2".
BOOST_AUTO_TEST_CASE(value_curves_with_the_marker_picture) {
    Desk desk;
    desk.viewMan->setPreference("DataGraph", "Graph Mode", "fast", 1, 1, false);
    auto* graph = desk.make<PX_View_DataGraph>("DataGraph", {0, 0, 128, 96});
    graph->setColour(desk.colour("valBack", 0xFFFFFFFFu), PX_View_DataGraph::kBackground);
    graph->setColour(desk.colour("valOne", 0xD03020FFu), PX_View_DataGraph::kValue);
    graph->setColour(desk.colour("valTwo", 0x2060D0FFu), PX_View_DataGraph::kValue2);
    std::vector<float> values;
    for (int32_t i = 0; i < 16; ++i) values.push_back(0.5f + 0.4f * std::sin(i * 0.6f));
    desk.bridge.put(desk.bridge.values, valueRecord(1, 16, values));
    desk.bind(graph, PX_View_DataGraph::kValuePort, desk.bridge.values);
    desk.bind(graph, PX_View_DataGraph::kMeter, desk.bridge.meter);
    desk.bridge.arrive(desk.bridge.meter, 0);
    graph->timer();
    graph->renderGraph();
    BOOST_TEST(graph->markerIndex == 8);
    desk.picture("datagraph_values_marker", graph, 128, 96);

    auto* scope = desk.make<PX_View_DataGraph>("DataGraph", {0, 0, 128, 96});
    scope->setColour(desk.colour("scopeTwo", 0x2060D0FFu), PX_View_DataGraph::kValue2);
    scope->setColour(desk.colour("scopeOne", 0xD03020FFu), PX_View_DataGraph::kValue);
    desk.bridge.put(desk.bridge.trace, sineTrace(1, 0));
    desk.bind(scope, PX_View_DataGraph::kOscilloscope, desk.bridge.trace);
    scope->renderGraph();
    BOOST_TEST(scope->markerIndex == 0);
    PX_Context* image = scope->getGraphImage();
    BOOST_TEST_REQUIRE(image);
    int32_t red = 0, blue = 0;
    for (int32_t y = 0; y < 96; ++y)
        for (int32_t x = 0; x < 128; ++x) {
            const PX_Pixel p = image->getPixel(x, y);
            red += p.r > p.b + 40 ? 1 : 0;
            blue += p.b > p.r + 40 ? 1 : 0;
        }
    BOOST_TEST(red == 0);
    BOOST_TEST(blue > 100);
}

// Malformed graph-value blocks: only whole curves within the block are drawn (logged once), counts
// below 1 give nothing, and one value per curve puts every value at x = 0.5.
BOOST_AUTO_TEST_CASE(graph_values_read_within_the_block) {
    const struct {
        int32_t curves, n;
        std::size_t values;
        int32_t points;
    } cases[] = {{1, 16, 16, 16}, {3, 8, 16, 16}, {2, 16, 16, 16}, {0, 4, 4, 0},
                 {-1, 4, 4, 0},   {2, 0, 4, 0},   {2, -3, 4, 0},   {16, 1, 16, 16}};
    for (const auto& c : cases) {
        Desk desk;
        PX_Test::LogCapture log;
        auto* graph = desk.make<PX_View_DataGraph>("DataGraph", {0, 0, 128, 128});
        desk.bridge.put(desk.bridge.values, valueRecord(c.curves, c.n, std::vector<float>(c.values, 0.5f)));
        desk.bind(graph, PX_View_DataGraph::kValuePort, desk.bridge.values);
        graph->renderGraph();
        graph->renderGraph();
        BOOST_TEST(graph->pointCount == c.points, c.curves << " x " << c.n);
        if (c.n == 1) BOOST_TEST(graph->points[15].x == 0.5f);
        const bool cut = c.curves > 0 && c.n > 0 && c.curves * c.n > 16;
        BOOST_TEST(GuiKit::countLines(log, "whole curves shown") == (cut ? 1 : 0));
    }
}

// More than 1024 point pairs: the first 1024 are read, logged once.
BOOST_AUTO_TEST_CASE(a_points_record_is_cut_at_1024_pairs) {
    Desk desk;
    PX_Test::LogCapture log;
    auto* graph = desk.make<PX_View_DataGraph>("DataGraph", {0, 0, 128, 128});
    desk.bridge.put(desk.bridge.manyPoints, std::vector<float>(2 * 1100, 1.0f));
    desk.bind(graph, PX_View_DataGraph::kPoints, desk.bridge.manyPoints);
    graph->renderGraph();
    graph->renderGraph();
    BOOST_TEST(graph->pointCount == 1024);
    BOOST_TEST(GuiKit::countLines(log, "more than 1024 points") == 1);
}

// The timer: a redraw every third tick, a render every second tick (every third in "eco"); with
// "DoUpdate" bound a render only while it is not 0; nothing while hidden.
BOOST_AUTO_TEST_CASE(the_timer_renders_and_redraws_in_its_rhythm) {
    const struct {
        int32_t mode;
        bool doUpdate;
        float update;
        int32_t renders, redraws;
    } cases[] = {{PX_GraphControl::kFast, false, 0, 6, 8},
                 {PX_GraphControl::kGlow, false, 0, 6, 8},
                 {PX_GraphControl::kEco, false, 0, 4, 8},
                 {PX_GraphControl::kFast, true, 0, 0, 4},
                 {PX_GraphControl::kFast, true, 1, 12, 12}};
    for (const auto& c : cases) {
        Desk desk;
        auto* graph = desk.adopt(new CountingGraph(desk.viewMan.get(), &kSmallArea));
        graph->setGraphMode(c.mode);
        if (c.doUpdate) desk.bind(graph, PX_View_DataGraph::kDoUpdate, desk.bridge.update);
        desk.bridge.arrive(desk.bridge.update, c.update);
        graph->redraws = 0;
        for (int32_t tick = 0; tick < 12; ++tick) graph->timer();
        BOOST_TEST(graph->renders == c.renders, "mode " << c.mode << " renders " << graph->renders);
        BOOST_TEST(graph->redraws == c.redraws, "mode " << c.mode << " redraws " << graph->redraws);
    }
    Desk desk;
    auto* hidden = desk.adopt(new CountingGraph(desk.viewMan.get(), &kSmallArea));
    hidden->visible = false;
    for (int32_t tick = 0; tick < 12; ++tick) hidden->timer();
    BOOST_TEST((hidden->renders == 0 && hidden->redraws == 0));
}

// The graph-mode menu offers three modes without an oscilloscope and five with one, the current
// mode checked; a choice becomes the mode of every data graph and is stored as the preference; a
// stored value that names no mode leaves the mode as it was. The preference offered matches.
BOOST_AUTO_TEST_CASE(graph_mode_menu_and_preference) {
    Desk desk;
    PX_Test::LogCapture log;
    auto* graph = desk.make<PX_View_DataGraph>("DataGraph", {0, 0, 64, 64});
    auto* other = desk.make<PX_View_DataGraph>("DataGraph", {0, 0, 64, 64});
    graph->setGraphMode(PX_GraphControl::kEco);
    BOOST_TEST(desk.menuOf(graph) == (std::vector<std::string>{"eco*", "fast", "glow"}));
    std::vector<const PX_PreferenceDefinition*> offered;
    graph->getPreferences(offered);
    BOOST_TEST_REQUIRE(offered.size() == 1u);
    BOOST_TEST(std::string(offered[0]->section) == "DataGraph");
    BOOST_TEST(std::string(offered[0]->property) == "Graph Mode");
    BOOST_TEST(std::string(offered[0]->defaultValue) == "glow");
    BOOST_TEST((offered[0]->id == 1 && offered[0]->type == 1 && offered[0]->numChoices == 3));

    desk.bind(graph, PX_View_DataGraph::kOscilloscope, desk.bridge.trace);
    BOOST_TEST(desk.menuOf(graph) == (std::vector<std::string>{"eco*", "fast", "glow", "fire", "wind"}));
    offered.clear();
    graph->getPreferences(offered);
    BOOST_TEST(offered[0]->numChoices == 5);
    BOOST_TEST(desk.choose(graph, "wind"));
    BOOST_TEST(other->getGraphMode() == PX_GraphControl::kWind);
    BOOST_TEST(desk.viewMan->getPreference("DataGraph", "Graph Mode", 1) == std::string("wind"));
    BOOST_TEST(desk.menuOf(other) == (std::vector<std::string>{"eco", "fast", "glow"}));

    desk.viewMan->setPreference("DataGraph", "Graph Mode", "breeze", 1, 1, false);
    desk.bridge.put(desk.bridge.trace, sineTrace(1, 0));
    graph->renderGraph();
    BOOST_TEST(graph->getGraphMode() == PX_GraphControl::kWind);
    desk.viewMan->setPreference("DataGraph", "Graph Mode", "fire", 1, 1, false);
    graph->renderGraph();
    BOOST_TEST(graph->getGraphMode() == PX_GraphControl::kFire);

    // A left press only redraws; the wheel goes nowhere.
    desk.viewMan->items.clear();
    BOOST_TEST(!graph->mouseDown({1, 1}, 0));
    BOOST_TEST(desk.viewMan->items.empty());
    graph->notifyPreferenceChanged("Graph Mode", "glow");
    BOOST_TEST(log.contains("notifyPreferenceChanged Graph Mode, glow"));
}

// In "glow", "fire" and "wind" without an oscilloscope the old frame fades to 0.75 and blurs at
// every render: a curve moved away leaves a dimmer copy; "fast" clears it.
BOOST_AUTO_TEST_CASE(old_frames_fade_without_an_oscilloscope) {
    for (const int32_t mode :
         {PX_GraphControl::kGlow, PX_GraphControl::kFire, PX_GraphControl::kWind, PX_GraphControl::kFast}) {
        Desk desk;
        auto* graph = desk.make<PX_View_DataGraph>("DataGraph", {0, 0, 64, 65});
        graph->setColour(desk.colour("fadeValue", 0xFFFFFFFFu), PX_View_DataGraph::kValue);
        graph->setGraphMode(mode);
        desk.bind(graph, PX_View_DataGraph::kValuePort, desk.bridge.values);
        desk.bridge.put(desk.bridge.values, valueRecord(1, 2, {0.5f, 0.5f}));
        graph->renderGraph();
        const int32_t before = graph->getGraphImage()->getPixel(32, 32).a;
        desk.bridge.put(desk.bridge.values, valueRecord(1, 2, {0.0f, 0.0f}));
        graph->renderGraph();
        const int32_t after = graph->getGraphImage()->getPixel(32, 32).a;
        BOOST_TEST(before > 200);
        if (mode == PX_GraphControl::kFast)
            BOOST_TEST(after == 0);
        else
            BOOST_TEST((after > 0 && after <= before * 3 / 4), "mode " << mode << ": " << after);
    }
}

// A graph away from the editor's corner: its background, border and trace lie in its own bounds
// (the border on the graph image at the image's corner), with a border drawn before any data.
BOOST_AUTO_TEST_CASE(background_and_border_follow_the_bounds) {
    Desk desk;
    desk.viewMan->setPreference("DataGraph", "Graph Mode", "fast", 1, 1, false);
    auto* graph = desk.make<PX_View_DataGraph>("DataGraph", {40, 30, 96, 64});
    graph->setColour(desk.colour("offBack", 0x203040FFu), PX_View_DataGraph::kBackground);
    graph->setColour(desk.colour("offBorder", 0xE0E0E0FFu), PX_View_DataGraph::kBorder);
    graph->setColour(desk.colour("offValue", 0x40FF80FFu), PX_View_DataGraph::kValue);
    auto* empty = desk.make<PX_View_DataGraph>("DataGraph", {40, 30, 96, 64});
    for (int32_t slot : {PX_View_DataGraph::kBackground, PX_View_DataGraph::kBorder})
        empty->setColour(graph->getColour(slot), slot);
    desk.picture("datagraph_offset_empty", empty, 160, 110);
    BOOST_TEST(empty->getGraphImage() == nullptr);
    desk.bridge.put(desk.bridge.trace, sineTrace(1.5, 0.3));
    desk.bind(graph, PX_View_DataGraph::kOscilloscope, desk.bridge.trace);
    graph->renderGraph();
    PX_Context* image = graph->getGraphImage();
    BOOST_TEST_REQUIRE(image);
    BOOST_TEST((image->getWidth() == 96 && image->getHeight() == 64));
    desk.picture("datagraph_offset", graph, 160, 110);
    BOOST_TEST(image->getPixel(0, 10).a == 255); // the border at the image's own left edge
}

// The background graphic, blurred by "Blur" x 0.1, lies behind the trace; the alpha mask takes the
// trace away where the mask is clear (its right half).
BOOST_AUTO_TEST_CASE(background_graphic_and_alpha_mask) {
    Desk desk;
    desk.viewMan->setPreference("DataGraph", "Graph Mode", "fast", 1, 1, false);
    auto* graph = desk.make<PX_View_DataGraph>("DataGraph", {0, 0, 128, 64});
    graph->setColour(desk.colour("maskValue", 0xFFE060FFu), PX_View_DataGraph::kValue);
    auto* backdrop = new Pattern(desk.viewMan.get(), false);
    auto* mask = new Pattern(desk.viewMan.get(), true);
    desk.viewMan->addGraphic(backdrop);
    desk.viewMan->addGraphic(mask);
    graph->setGraphic(backdrop, PX_GraphControl::kBackgroundGraphic);
    graph->setGraphic(mask, PX_GraphControl::kAlphaMask);
    desk.bind(graph, PX_View_DataGraph::kBlur, desk.bridge.blur);
    desk.bridge.arrive(desk.bridge.blur, 60);
    desk.bridge.put(desk.bridge.trace, sineTrace(2, 0));
    desk.bind(graph, PX_View_DataGraph::kOscilloscope, desk.bridge.trace);
    graph->renderGraph();
    PX_Context* image = graph->getGraphImage();
    BOOST_TEST_REQUIRE(image);
    int32_t left = 0, right = 0;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            left += image->getPixel(x, y).a > 0 ? 1 : 0;
            right += image->getPixel(64 + x, y).a > 0 ? 1 : 0;
        }
    BOOST_TEST(left > 100);
    BOOST_TEST(right == 0);
    desk.picture("datagraph_mask_background", graph, 128, 64);
    // The blurred backdrop: no hard edge between the checker's squares.
    PX_Context* background = graph->getBackgroundImage();
    BOOST_TEST_REQUIRE(background);
    BOOST_TEST(std::abs(background->getPixel(63, 16).b - background->getPixel(64, 16).b) < 20);
}

// Skin values are taken as read, so the dB properties are used within their inspector ranges: a
// "range dB" of 0 (or no number) draws over 6 dB (or the initial 24), never dividing by nothing.
BOOST_AUTO_TEST_CASE(db_properties_are_used_within_their_ranges) {
    const struct {
        const char* minDb;
        const char* rangeDb;
        float usedMin, usedRange;
    } cases[] = {
        {"-12", "0", -12, 6}, {"-500", "1000", -100, 120}, {"nan", "nan", -12, 24}, {"20", "24", 10, 24}};
    for (const auto& c : cases) {
        Desk desk;
        auto* graph = desk.make<PX_View_DataGraph>("DataGraph", {0, 0, 128, 128});
        graph->setProperty("min dB", 0, c.minDb);
        graph->setProperty("range dB", 0, c.rangeDb);
        BOOST_TEST(graph->usedMinDb() == c.usedMin, c.minDb);
        BOOST_TEST(graph->usedRangeDb() == c.usedRange, c.rangeDb);
        desk.bind(graph, PX_View_DataGraph::kSpectrum, desk.bridge.spectrum);
        graph->renderGraph();
        BOOST_TEST_REQUIRE(graph->pointCount == 129);
        for (int32_t i = 0; i < graph->pointCount; ++i) BOOST_TEST(std::isfinite(graph->points[i].y));
    }
}

// "Plain Spectrum" takes only a parameter of the spectrum record's size.
BOOST_AUTO_TEST_CASE(the_spectrum_port_takes_the_record_size_only) {
    Desk desk;
    PX_Test::LogCapture log;
    auto* graph = desk.make<PX_View_DataGraph>("DataGraph", {0, 0, 128, 128});
    desk.bind(graph, PX_View_DataGraph::kSpectrum, desk.bridge.smallSpectrum);
    BOOST_TEST(!graph->getPort(PX_View_DataGraph::kSpectrum)->parameter);
    BOOST_TEST(log.contains("PX_View_DataGraph::connectParameterPort " + std::string(graph->getName()) +
                            " Param 3 / Spec4k is wrong type"));
    desk.bind(graph, PX_View_DataGraph::kSpectrum, desk.bridge.spectrum);
    BOOST_TEST(graph->getPort(PX_View_DataGraph::kSpectrum)->parameter);
}

// A graph whose image the view manager refuses (a side above 16384) renders nothing, logged once.
BOOST_AUTO_TEST_CASE(a_refused_image_renders_nothing) {
    Desk desk;
    PX_Test::LogCapture log;
    auto* graph = desk.make<PX_View_DataGraph>("DataGraph", {0, 0, 20000, 64});
    desk.bridge.put(desk.bridge.trace, sineTrace(1, 0));
    desk.bind(graph, PX_View_DataGraph::kOscilloscope, desk.bridge.trace);
    graph->renderGraph();
    graph->renderGraph();
    BOOST_TEST(graph->getGraphImage() == nullptr);
    BOOST_TEST(GuiKit::countLines(log, "nothing rendered") == 1);
    PX_AGG_Context canvas(64, 64);
    graph->draw(&canvas);
}

BOOST_AUTO_TEST_SUITE_END()
