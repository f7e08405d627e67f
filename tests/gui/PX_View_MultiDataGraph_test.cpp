// The multi-data graph: its axis scales, the mapping of a curve through the render configuration,
// the curve set the test owns (held curves, colour indexes, counts beyond the bounds), the port
// checks, the graph-mode menu of its own, and the five curve styles on linear and logarithmic axes
// as pictures.
#include "PX_View/editors/PX_GraphRecords.h"
#include "PX_View/editors/PX_View_DataGraph.h"
#include "PX_View/editors/PX_View_MultiDataGraph.h"
#include "PX_View/render/PX_Context.h"
#include "tests/gui/GraphKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using GraphKit::Desk;
using PX_GraphRecords::CurveRecord;
using PX_GraphRecords::CurveSet;

// A curve set the test owns, published through the "Curves" parameter's block.
struct Curves {
    void add(int32_t style, int32_t colourIndex, std::vector<float> pairs, bool hold = false,
             bool on = true) {
        points.push_back(std::make_unique<std::vector<float>>(std::move(pairs)));
        records.push_back(std::make_unique<CurveRecord>(
            CurveRecord{hold ? 1 : 0, style, 0, static_cast<uint32_t>(points.back()->size() / 2),
                        points.back()->data(), colourIndex}));
        enabled.push_back(on ? 1 : 0);
    }
    const CurveSet* publish() {
        pointers.clear();
        for (const auto& record : records) pointers.push_back(record.get());
        set = {static_cast<int32_t>(records.size()), enabled.data(), pointers.data()};
        return &set;
    }
    std::vector<std::unique_ptr<std::vector<float>>> points;
    std::vector<std::unique_ptr<CurveRecord>> records;
    std::vector<const CurveRecord*> pointers;
    std::vector<uint8_t> enabled;
    CurveSet set{};
};

void publish(Desk& desk, const CurveSet* set) {
    desk.bridge.setBlock(desk.bridge.curves, &set, sizeof set);
}

void configure(Desk& desk, PX_GraphRecords::RenderConfig config) {
    desk.bridge.setBlock(desk.bridge.config, &config, sizeof config);
}

bool painted(PX_Context* image, int32_t x, int32_t y) {
    return image->getPixel(x, y).a > 100;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_MultiDataGraph_suite)

BOOST_AUTO_TEST_CASE(axis_scales) {
    AxisScale linear;
    linear.setLinear(0, 1);
    BOOST_TEST(linear.map(0.5) == 0.5);
    linear.setLinear(-10, 30);
    BOOST_TEST((linear.map(-10) == 0.0 && linear.map(30) == 1.0));
    linear.setLinear(3, 3);
    BOOST_TEST(std::isinf(linear.factor));

    AxisScale log;
    log.setLogarithmic(20, 20000);
    BOOST_TEST(std::fabs(log.map(632.46) - 0.5) < 1e-4);
    BOOST_TEST(std::fabs(log.map(20) - 0.0) < 1e-5);
    BOOST_TEST(std::fabs(log.map(20000) - 1.0) < 1e-5);
    log.setLogarithmic(0, 100);
    BOOST_TEST(std::fabs(log.offset + 13.0) < 1e-4);
    BOOST_TEST(std::fabs(log.span - 15.0) < 1e-4);
    log.setLogarithmic(10, 10);
    BOOST_TEST(log.span == AxisScale::kTiny);
}

// Without "RenderConfig" the axes run 0 to 1: (0.5, 0.5) lands at (64, 64) on 128 x 128, the bounds
// at 2 and width - 2; a logarithmic x axis of 20 to 20000 puts 632.46 at the centre. A held curve
// and a null one yield nothing; points of no finite place are left out.
BOOST_AUTO_TEST_CASE(mapping_a_curve) {
    Desk desk;
    auto* graph = desk.make<PX_View_MultiDataGraph>("MultiDataGraph", {0, 0, 128, 128});
    std::vector<float> pairs = {0.5f, 0.5f, 0, 0, 1, 1};
    CurveRecord curve{0, 0, 0, 3, pairs.data(), 0};
    PX_Point points[8];
    BOOST_TEST(graph->mapCurve(&curve, points) == 3);
    BOOST_TEST((points[0].x == 64.0f && points[0].y == 64.0f));
    BOOST_TEST((points[1].x == 2.0f && points[1].y == 126.0f));
    BOOST_TEST((points[2].x == 126.0f && points[2].y == 2.0f));

    desk.bind(graph, PX_View_MultiDataGraph::kRenderConfig, desk.bridge.config);
    configure(desk, {0, 1, 20, 20000, 1, 0});
    std::vector<float> middle = {632.46f, 0.5f};
    CurveRecord logCurve{0, 0, 0, 1, middle.data(), 0};
    BOOST_TEST(graph->mapCurve(&logCurve, points) == 1);
    BOOST_TEST(std::fabs(points[0].x - 64.0f) < 0.01f);

    configure(desk, {0, 1, 5, 5, 0, 0}); // equal linear bounds: an infinite factor
    BOOST_TEST(graph->mapCurve(&logCurve, points) == 0);
    curve.hold = 1;
    BOOST_TEST(graph->mapCurve(&curve, points) == 0);
    BOOST_TEST(graph->mapCurve(nullptr, points) == 0);
}

// Short blocks: a configuration below 24 bytes gives the defaults, a pointer block below 8 no set.
BOOST_AUTO_TEST_CASE(short_blocks_give_defaults) {
    const uint8_t bytes[24] = {0x00, 0x00, 0x80, 0x3F};
    for (const int64_t size : {0, 4, 23}) {
        const PX_GraphRecords::RenderConfig config = PX_GraphRecords::renderConfig(bytes, size);
        BOOST_TEST(
            (config.yMin == 0.0f && config.yMax == 1.0f && config.xMin == 0.0f && config.xMax == 1.0f));
    }
    BOOST_TEST(PX_GraphRecords::renderConfig(bytes, 24).yMin == 1.0f);
    BOOST_TEST(PX_GraphRecords::curveSet(bytes, 7) == nullptr);
    BOOST_TEST(PX_GraphRecords::curveSet(nullptr, 8) == nullptr);
}

// "RenderData" holds a pointer, so it binds only a parameter kept out of states and presets;
// "Blur" binds any float parameter.
BOOST_AUTO_TEST_CASE(port_checks) {
    Desk desk;
    PX_Test::LogCapture log;
    auto* graph = desk.make<PX_View_MultiDataGraph>("MultiDataGraph", {0, 0, 128, 128});
    desk.bind(graph, PX_View_MultiDataGraph::kRenderData, desk.bridge.storedCurves);
    BOOST_TEST(!graph->getPort(PX_View_MultiDataGraph::kRenderData)->parameter);
    BOOST_TEST(log.contains("PX_View_MultiDataGraph::connectParameterPort " + std::string(graph->getName()) +
                            " Param 0 / Stored is kept in states or presets"));
    desk.bind(graph, PX_View_MultiDataGraph::kRenderData, desk.bridge.curves);
    BOOST_TEST(graph->getPort(PX_View_MultiDataGraph::kRenderData)->parameter);
    desk.bind(graph, PX_View_MultiDataGraph::kBlur, desk.bridge.blur);
    BOOST_TEST(graph->getPort(PX_View_MultiDataGraph::kBlur)->parameter);
    desk.bind(graph, PX_View_MultiDataGraph::kBlur, desk.bridge.wideBlur);
    BOOST_TEST(graph->getPort(PX_View_MultiDataGraph::kBlur)->parameter->ParamID == desk.bridge.wideBlur);
}

// A held second curve ends the frame: only the first is drawn, and drawCurves answers false. A
// colour index outside the slots keeps the paint colour; disabled curves are skipped.
BOOST_AUTO_TEST_CASE(held_curves_and_colour_indexes) {
    Desk desk;
    auto* graph = desk.make<PX_View_MultiDataGraph>("MultiDataGraph", {0, 0, 128, 128});
    graph->setGraphMode(PX_GraphControl::kFast);
    graph->setColour(desk.colour("curveRed", 0xFF0000FFu), 0);
    graph->setColour(desk.colour("curveBlue", 0x0000FFFFu), 1);
    BOOST_TEST(!graph->drawCurves(nullptr));
    desk.bind(graph, PX_View_MultiDataGraph::kRenderData, desk.bridge.curves);
    publish(desk, nullptr);
    graph->renderGraph();
    BOOST_TEST(!graph->drawCurves(graph->getGraphImage()));

    Curves curves;
    curves.add(3, 0, {0.25f, 0.5f});               // red bar at x = 33
    curves.add(3, 99, {0.5f, 0.5f});               // index beyond the slots: still red
    curves.add(3, 1, {0.75f, 0.5f}, false, false); // disabled
    curves.add(3, 1, {0.75f, 0.5f}, true);         // held: ends the frame
    curves.add(3, 1, {0.9f, 0.5f});                // never reached
    publish(desk, curves.publish());
    PX_Context* image = graph->getGraphImage();
    BOOST_TEST_REQUIRE(image);
    image->clear();
    BOOST_TEST(!graph->drawCurves(image));
    BOOST_TEST(painted(image, 33, 100));
    BOOST_TEST(image->getPixel(64, 100).r > 100);
    BOOST_TEST(image->getPixel(64, 100).b < 20);
    BOOST_TEST(!painted(image, 95, 100));
    BOOST_TEST(!painted(image, 113, 100));
    // The bars start 2 below the bottom edge: the last row is covered.
    BOOST_TEST(painted(image, 33, 127));

    curves.records[3]->hold = 0;
    image->clear();
    BOOST_TEST(graph->drawCurves(image));
    // Curves 3 and 4 name slot 1 (blue), but their own slots hold no colour: still red.
    BOOST_TEST(image->getPixel(95, 100).r > 100);
    BOOST_TEST(image->getPixel(95, 100).b < 20);
    BOOST_TEST(painted(image, 113, 100));
}

// Curve i takes the colour of the slot its colour index names only when its own slot i holds a
// colour; otherwise it keeps the paint colour it finds (grey here). Slots: 0 empty, 1 blue, 2
// green, 3 red.
BOOST_AUTO_TEST_CASE(a_curve_takes_its_colour_index_only_when_its_own_slot_holds_a_colour) {
    Desk desk;
    auto* graph = desk.make<PX_View_MultiDataGraph>("MultiDataGraph", {0, 0, 128, 128});
    graph->setGraphMode(PX_GraphControl::kFast);
    graph->setColour(desk.colour("curveBlue", 0x0000FFFFu), 1);
    graph->setColour(desk.colour("curveGreen", 0x00FF00FFu), 2);
    graph->setColour(desk.colour("curveRed", 0xFF0000FFu), 3);
    desk.bind(graph, PX_View_MultiDataGraph::kRenderData, desk.bridge.curves);
    publish(desk, nullptr);
    graph->renderGraph();
    PX_Context* image = graph->getGraphImage();
    BOOST_TEST_REQUIRE(image);
    // The colour a bar came out in, by its channels (the bar's edge pixels are blended).
    const auto colourAt = [&](int32_t x, int32_t y) -> std::string {
        const auto p = image->getPixel(x, y);
        if (p.a < 20) return "none";
        if (p.r > 100 && p.g < 20 && p.b < 20) return "red";
        if (p.b > 100 && p.r < 20 && p.g < 20) return "blue";
        if (p.g > 100 && p.r < 20 && p.b < 20) return "green";
        if (p.r > 20 && p.r == p.g && p.g == p.b) return "grey";
        return "other";
    };
    const struct {
        int32_t curve, colourIndex;
        const char* colour;
    } cases[] = {
        {0, 3, "grey"}, // own slot empty: the paint colour stays
        {1, 3, "red"},   {1, 1, "blue"},  {2, 1, "blue"}, {1, 0, "grey"}, // the named slot is empty
        {1, 99, "grey"}, {2, -1, "grey"},
    };
    for (const auto& c : cases) {
        Curves curves;
        for (int32_t i = 0; i <= c.curve; ++i)
            curves.add(3, c.colourIndex, {0.5f, 0.5f}, false, i == c.curve);
        publish(desk, curves.publish());
        image->clear();
        image->setPaintColour(0x808080FFu);
        BOOST_TEST(graph->drawCurves(image));
        BOOST_TEST(colourAt(64, 100) == c.colour, "curve " << c.curve << " index " << c.colourIndex);
    }
}

// Counts beyond the bounds: more than 64 curves draw 64; a curve of more than 16384 points draws
// its first 16384 (logged once).
BOOST_AUTO_TEST_CASE(counts_beyond_the_bounds_are_cut) {
    Desk desk;
    PX_Test::LogCapture log;
    auto* graph = desk.make<PX_View_MultiDataGraph>("MultiDataGraph", {0, 0, 128, 128});
    desk.bind(graph, PX_View_MultiDataGraph::kRenderData, desk.bridge.curves);
    Curves curves;
    for (int32_t i = 0; i < 70; ++i) curves.add(0, 0, {0, 0, 1, 1});
    std::vector<float> many(2 * 20000, 0.5f);
    curves.add(0, 0, many);
    const CurveSet* set = curves.publish();
    publish(desk, set);
    graph->renderGraph();
    BOOST_TEST(graph->getGraphImage());
    curves.records[0]->pointCount = 20000;
    curves.records[0]->points = many.data();
    graph->renderGraph();
    graph->renderGraph();
    BOOST_TEST(GuiKit::countLines(log, "the first 16384 drawn") == 1);
}

// Its own mode and preference: three entries without "RenderData", five with; the choice is stored
// under "MultiDataGraph" and leaves the data graphs' mode alone. Each draw logs the time since the
// previous one.
BOOST_AUTO_TEST_CASE(graph_mode_menu_of_its_own) {
    Desk desk;
    PX_Test::LogCapture log;
    auto* graph = desk.make<PX_View_MultiDataGraph>("MultiDataGraph", {0, 0, 128, 128});
    auto* dataGraph = desk.make<PX_View_DataGraph>("DataGraph", {0, 0, 128, 128});
    graph->setGraphMode(PX_GraphControl::kGlow);
    dataGraph->setGraphMode(PX_GraphControl::kGlow);
    BOOST_TEST(desk.menuOf(graph) == (std::vector<std::string>{"eco", "fast", "glow*"}));
    std::vector<const PX_PreferenceDefinition*> offered;
    graph->getPreferences(offered);
    BOOST_TEST(std::string(offered.at(0)->section) == "MultiDataGraph");
    BOOST_TEST(offered.at(0)->numChoices == 3);
    desk.bind(graph, PX_View_MultiDataGraph::kRenderData, desk.bridge.curves);
    BOOST_TEST(desk.menuOf(graph) == (std::vector<std::string>{"eco", "fast", "glow*", "fire", "wind"}));
    BOOST_TEST(desk.choose(graph, "fire"));
    BOOST_TEST(graph->getGraphMode() == PX_GraphControl::kFire);
    BOOST_TEST(dataGraph->getGraphMode() == PX_GraphControl::kGlow);
    BOOST_TEST(desk.viewMan->getPreference("MultiDataGraph", "Graph Mode", 1) == std::string("fire"));

    PX_AGG_Context canvas(128, 128);
    graph->draw(&canvas);
    graph->draw(&canvas);
    BOOST_TEST(GuiKit::countLines(log, "draw called at ") == 2);
}

// The five styles, one curve each, on linear and on logarithmic axes: an open line, a closed line,
// a filled area, vertical bars up from below the bottom, horizontal bars from the left edge.
BOOST_AUTO_TEST_CASE(curve_styles_on_linear_and_logarithmic_axes) {
    for (const bool logarithmic : {false, true}) {
        Desk desk;
        desk.viewMan->setPreference("MultiDataGraph", "Graph Mode", "fast", 1, 1, false);
        auto* graph = desk.make<PX_View_MultiDataGraph>("MultiDataGraph", {0, 0, 200, 120});
        const uint32_t colours[] = {0xE04040FFu, 0x40A0E0FFu, 0x40C06080u, 0xE0A020FFu, 0xA040E0FFu};
        for (int32_t i = 0; i < 5; ++i)
            graph->setColour(desk.colour(("style" + std::to_string(i)).c_str(), colours[i]), i);
        graph->setColour(desk.colour("styleBack", 0xFFFFFFFFu), PX_View_MultiDataGraph::kBackground);
        graph->setColour(desk.colour("styleBorder", 0x404040FFu), PX_View_MultiDataGraph::kBorder);
        desk.bind(graph, PX_View_MultiDataGraph::kRenderData, desk.bridge.curves);
        desk.bind(graph, PX_View_MultiDataGraph::kRenderConfig, desk.bridge.config);
        if (logarithmic)
            configure(desk, {0.01f, 1, 20, 20000, 1, 1});
        else
            configure(desk, {0, 1, 20, 20000, 0, 0});
        Curves curves;
        const auto series = [](float y0, float slope) {
            std::vector<float> pairs;
            for (const float hz : {20.0f, 50.0f, 200.0f, 1000.0f, 5000.0f, 20000.0f})
                pairs.insert(pairs.end(), {hz, y0 + slope * std::log10(hz / 20.0f)});
            return pairs;
        };
        curves.add(0, 0, series(0.9f, -0.1f));
        curves.add(1, 1, {300, 0.3f, 12000, 0.3f, 6000, 0.6f});
        curves.add(2, 2, {20, 0.05f, 2000, 0.5f, 20000, 0.05f});
        curves.add(3, 3, {1000, 0.2f, 4000, 0.3f, 16000, 0.4f});
        curves.add(4, 4, {100, 0.7f, 400, 0.8f});
        publish(desk, curves.publish());
        graph->renderGraph();
        desk.picture(logarithmic ? "multigraph_styles_log" : "multigraph_styles_linear", graph, 200, 120);
    }
}

BOOST_AUTO_TEST_SUITE_END()
