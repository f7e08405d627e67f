/*
 * Draws a set of curves that a module publishes through the "RenderData" port, placed on axes that
 * the "RenderConfig" block describes. renderGraph prepares the shared graph image, treats the
 * previous frame and then calls drawCurves. drawCurves reads the curve set and hands each enabled
 * curve to mapCurve, which reads the axis configuration, builds one AxisScale per axis and fills a
 * member point buffer that is reused across curves and frames. Each curve's style then picks a
 * polyline, a filled polygon or a run of single lines. The graph mode is one file-level variable
 * that every instance shares.
 */
#include "PX_View/editors/PX_View_MultiDataGraph.h"

#include "PX_VST/common/PX_ViewManBase.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/editors/PX_EditorHelpers.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PlexarFrame/core/PX_StopWatch.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <algorithm>
#include <cmath>

namespace {

// Each kind list holds the one type its port accepts; kPorts pairs each port number with its name
// and list, in the order of the Port enum.
constexpr int32_t kComplexKinds[] = {k_complex};
constexpr int32_t kMeterKinds[] = {k_meter};
constexpr int32_t kFloatKinds[] = {k_float};
constexpr PX_PortDefinition kPorts[PX_View_MultiDataGraph::kNumPorts] = {
    {0, "RenderData", 1, kComplexKinds},
    {1, "RenderConfig", 1, kComplexKinds},
    {2, "DoUpdate", 1, kMeterKinds},
    {3, "Blur", 1, kFloatKinds}};
// Ten curve colour slots come first, then the slots that the Colour enum names as indices 10 to
// 13.
constexpr char kColourNames[PX_View_MultiDataGraph::kNumColours][32] = {"Graph Colour 0", "Graph Colour 1",
                                                                        "Graph Colour 2", "Graph Colour 3",
                                                                        "Graph Colour 4", "Graph Colour 5",
                                                                        "Graph Colour 6", "Graph Colour 7",
                                                                        "Graph Colour 8", "Graph Colour 9",
                                                                        "Background",     "Border",
                                                                        "Marks",          "Grid"};
// The masked flags are compared with the whole mask, so a parameter that has only one of the two
// flags is still refused.
constexpr uint32_t kKeptOut = PX_ParamFlag::NotInState | PX_ParamFlag::NotInPreset;

// The graph mode all multi-data graphs share.
int32_t multiGraphMode = PX_GraphControl::kGlow;

// log10(v) equals log2(v) times log10(2); for example v = 1000 gives about 9.966 × 0.30103 ≈ 3.0.
double log10Of(double v) {
    return std::log2(v) * 0.30103;
}

} // namespace

//--- axis scale ------------------------------------------------------------------------------------

void AxisScale::setLinear(double lower, double upper) {
    // Bounds of 20 and 20000 give offset 20, span 19980 and a factor of about 5.0e-5, so map(20)
    // is 0 and map(20000) is 1.
    logarithmic = false;
    offset = lower;
    span = upper - lower;
    factor = 1.0 / span;
}

void AxisScale::setLogarithmic(double lower, double upper) {
    logarithmic = true;
    // A bound of 0 at either end replaces only the lower bound; a range of 0 to 100 then spans 15
    // decades, from -13 to 2.
    if (lower == 0.0 || upper == 0.0) lower = kTiny;
    offset = static_cast<float>(log10Of(lower));
    span = static_cast<float>(static_cast<float>(log10Of(upper)) - offset);
    // Equal bounds would give a zero span, and kTiny keeps the factor finite, though very large.
    if (span == 0.0) span = kTiny;
    factor = 1.0 / span;
}

double AxisScale::map(double value) const {
    // kTiny is added before the log so that a value of 0 still maps to a finite number: on a
    // 1-to-100 axis, map(0) is (-13 - 0) × 0.5 = -6.5, far below the graph.
    return logarithmic ? (log10Of(value + kTiny) - offset) * factor : (value - offset) * factor;
}

//--- control -------------------------------------------------------------------------------------

PX_View_MultiDataGraph::PX_View_MultiDataGraph(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_GraphControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "MultiDataGraph %d", serialNumber);
    // Registers the four ports, the fourteen colour slots and the graphic slots before layout
    // runs.
    init(0, kNumPorts, kPorts, 0, nullptr, kNumColours, kColourNames, kNumGraphics, kGraphicNames, true);
    // Stamping the time here makes the interval logged by the first draw count from construction.
    previousDraw = PX_StopWatch::getTime();
    layout();
}

PX_ViewControl* PX_View_MultiDataGraph::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_MultiDataGraph(viewManager, rect);
}

const PX_ControlPrototype* PX_View_MultiDataGraph::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("MultiDataGraph");
}

int32_t PX_View_MultiDataGraph::getGraphMode() const {
    return multiGraphMode;
}

void PX_View_MultiDataGraph::setGraphMode(int32_t mode) {
    // An out-of-range mode is ignored, and the shared mode stays as it was.
    if (mode >= 0 && mode < kNumModes) multiGraphMode = mode;
}

void PX_View_MultiDataGraph::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    // Only RenderData is checked; any other port, a null port or null info goes straight to the
    // base binding.
    if (info && port && port == getPort(kRenderData) && (info->flags & kKeptOut) != kKeptOut) {
        PX_STD::print(
            "PX_View_MultiDataGraph::connectParameterPort %s Param 0 / %s is kept in states or presets", name,
            info->longName);
        return;
    }
    PX_GraphControl::connectParameterPort(port, info);
}

int32_t PX_View_MultiDataGraph::getPropertyDescriptors(PX_PropertyDescriptor* descriptors, int32_t room) {
    // With a null array, only the font control's count is returned.
    int32_t n = PX_FontControl::getPropertyDescriptors(descriptors, room);
    if (!descriptors) return n;
    const PX_EditorHelpers::FloatProperty rows[] = {
        {"Line Width Normal", &lineWidthNormal, 0.5f, 5.0f, 1.0f, 0.1f},
        {"Line Width Thick", &lineWidthThick, 0.5f, 5.0f, 1.0f, 0.1f}};
    // appendFloatProperty takes the running count and the room, and returns the next count.
    for (const auto& row : rows) n = PX_EditorHelpers::appendFloatProperty(descriptors, n, room, row);
    return n;
}

PX_GraphRecords::RenderConfig PX_View_MultiDataGraph::readConfig() {
    int64_t size = 0;
    // Both the block and its size go to renderConfig, which chooses between the record and the
    // defaults.
    const void* block = portBlock(kRenderConfig, &size);
    return PX_GraphRecords::renderConfig(block, size);
}

int32_t PX_View_MultiDataGraph::mapCurve(const PX_GraphRecords::CurveRecord* curve, PX_Point* points) {
    // A null result reaches drawCurves as 0, and drawCurves then stops the frame.
    if (!curve || curve->hold != 0 || !curve->points) return 0;
    const PX_GraphRecords::RenderConfig config = readConfig();
    AxisScale x, y;
    if (config.xLogarithmic)
        x.setLogarithmic(config.xMin, config.xMax);
    else
        x.setLinear(config.xMin, config.xMax);
    if (config.yLogarithmic)
        y.setLogarithmic(config.yMin, config.yMax);
    else
        y.setLinear(config.yMin, config.yMax);
    // A two-pixel margin: x runs from 2 to w + 2 and y rises from the truncated bottom at h - 2;
    // with bounds of 204 × 104, a value that maps to 0.5 lands at x = 102.
    const double w = bounds.w - 4.0f, h = bounds.h - 4.0f;
    const double bottom = std::trunc(bounds.h - 2.0f);
    // The cut is logged once per control, however many long curves arrive.
    if (curve->pointCount > static_cast<uint32_t>(PX_GraphRecords::kMaxCurvePoints) && !curvesCutLogged) {
        PX_STD::print("%s: a curve of %u points, the first %d drawn", name, curve->pointCount,
                      PX_GraphRecords::kMaxCurvePoints);
        curvesCutLogged = true;
    }
    const int32_t read = static_cast<int32_t>(
        std::min(curve->pointCount, static_cast<uint32_t>(PX_GraphRecords::kMaxCurvePoints)));
    int32_t count = 0;
    for (int32_t i = 0; i < read; ++i) {
        const double px = x.map(curve->points[2 * i]) * w + 2.0;
        const double py = bottom - y.map(curve->points[2 * i + 1]) * h;
        // Rejected points are skipped rather than replaced, so the count can fall below read, and
        // the stroke joins the neighbours on either side of a gap.
        if (std::isfinite(px) && std::isfinite(py) && std::fabs(px) < 1e9 && std::fabs(py) < 1e9)
            points[count++] = {static_cast<float>(px), static_cast<float>(py)};
    }
    return count;
}

bool PX_View_MultiDataGraph::drawCurves(PX_Context* context) {
    int64_t size = 0;
    // When the port is unbound, the block is null and curveSet receives a null block with a size
    // of 0.
    const void* block = isBound(kRenderData) ? portBlock(kRenderData, &size) : nullptr;
    const PX_GraphRecords::CurveSet* set = PX_GraphRecords::curveSet(block, size);
    if (!set || !context) return false;
    // At most kMaxCurves curves are drawn; the enabled and curves arrays are required only when
    // there is at least one curve.
    const int32_t count = std::min(set->count, PX_GraphRecords::kMaxCurves);
    if (count > 0 && (!set->enabled || !set->curves)) return false;
    // Sized for the longest curve mapCurve can write, so it needs no further growth after the
    // first frame.
    pointBuffer.resize(PX_GraphRecords::kMaxCurvePoints);
    PX_Point* points = pointBuffer.data();
    for (int32_t i = 0; i < count; ++i) {
        if (set->enabled[i] == 0) continue;
        const PX_GraphRecords::CurveRecord* curve = set->curves[i];
        const int32_t n = mapCurve(curve, points);
        if (n < 1) return false;
        // A curve whose own slot (slot i) holds a colour is painted in the colour of the slot its
        // colour index names; an empty slot i, or an index naming no colour, keeps the paint colour.
        const int32_t slot = curve->colourIndex;
        if (i < kNumColours && colours[i] && slot >= 0 && slot < kNumColours && colours[slot])
            context->setPaintColour(colours[slot]);
        switch (curve->style) {
        case 0:
        case 1:
            // Styles 0 and 1 both stroke, with the last flag set only for style 1.
            context->strokePolyline(points, n, 1.0f, curve->style == 1);
            break;
        case 2:
            context->fillPolygon(points, n);
            break;
        case 3:
            // Style 3 drops a line from each point to h + 2, and style 4 runs one in from x = 0;
            // any other style draws nothing.
            for (int32_t k = 0; k < n; ++k)
                context->drawLine({points[k].x, bounds.h + 2.0f}, points[k], 1.0f);
            break;
        case 4:
            for (int32_t k = 0; k < n; ++k) context->drawLine({0.0f, points[k].y}, points[k], 1.0f);
            break;
        default:
            break;
        }
    }
    // Also true when no curve is enabled or the set is empty.
    return true;
}

void PX_View_MultiDataGraph::renderGraph() {
    if (!isBound(kRenderData)) return;
    PX_Context* image = ensureGraphImage();
    if (!image) return;
    readGraphMode();
    // The previous frame is treated first, the curves are drawn over it, and the mask is applied
    // last so it covers the new curves too.
    treatPreviousFrame(image, true);
    image->setOrigin(0.0f, 0.0f);
    drawCurves(image);
    applyMask(image);
}

void PX_View_MultiDataGraph::draw(PX_Context* context) {
    const uint64_t now = PX_StopWatch::getTime();
    // The counter runs in nanoseconds, so × 1e-6 gives milliseconds: a gap of 16,666,667 ns prints
    // 16.666667.
    PX_STD::print("draw called at %fms", static_cast<double>(now - previousDraw) * 1e-6);
    previousDraw = now;
    PX_GraphControl::draw(context);
}
