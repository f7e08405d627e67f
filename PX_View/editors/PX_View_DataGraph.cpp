/*
 * Each render rebuilds a list of points from one data port and draws that list into the graph
 * image that PX_GraphControl manages. updateData tries the ports in source order: oscilloscope,
 * spectrum, graph values, then points. It moves dataSource past each unbound port and never moves
 * it back, so a port skipped once stays skipped. readValues places a colour-change marker from
 * meterDb, and timerStep updates meterDb from the meter port. The graph mode is one namespace
 * variable, so setting it on any DataGraph changes it for all of them. Messages about short or cut
 * data are printed once per control through its own flags.
 */
#include "PX_View/editors/PX_View_DataGraph.h"

#include "PX_VST/common/PX_ViewManBase.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/editors/PX_EditorHelpers.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <algorithm>
#include <cmath>

namespace {

using PX_EditorHelpers::heldToInt;

// In each port definition, the third field matches the length of its kinds array. The raw and
// point ports take k_complex combined with extra high bits.
constexpr int32_t kRawKinds[] = {k_complex | 0x100};
constexpr int32_t kMeterKinds[] = {k_meter};
constexpr int32_t kComplexKinds[] = {k_complex};
constexpr int32_t kFloatKinds[] = {k_float};
constexpr int32_t kPointKinds[] = {k_complex | 0x700};
// Port numbers and their order follow the Port enum, so the kXxx constants index these rows
// directly.
constexpr PX_PortDefinition kPorts[PX_View_DataGraph::kNumPorts] = {
    {0, "DataGraph Value", 1, kRawKinds}, {1, "Oscilloscope", 1, kRawKinds},
    {2, "DoUpdate", 1, kMeterKinds},      {3, "Plain Spectrum", 1, kComplexKinds},
    {4, "Blur", 1, kFloatKinds},          {5, "Meter Value", 1, kMeterKinds},
    {6, "Points", 1, kPointKinds}};
// The names follow the order of the Colour enum, so colours[kValue] and colours[kValue2] pick
// "Value" and "Value2".
constexpr char kColourNames[PX_View_DataGraph::kNumColours][32] = {"Background", "Border", "Value",
                                                                   "Value2",     "Marks",  "Grid"};

// The graph mode all data graphs share.
int32_t dataGraphMode = PX_GraphControl::kGlow;

// The value held within the range; the fallback for a value that is no number.
float within(float value, float lowest, float highest, float fallback) {
    // A NaN setting from a skin yields the fallback instead of passing through clamp. For example,
    // within(NaN, -100, 10, -12) gives -12, and within(-150, ...) gives -100.
    if (std::isnan(value)) return fallback;
    return std::clamp(value, lowest, highest);
}

} // namespace

PX_View_DataGraph::PX_View_DataGraph(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_GraphControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "DataGraph %d", serialNumber);
    init(0, kNumPorts, kPorts, 0, nullptr, kNumColours, kColourNames, kNumGraphics, kGraphicNames, true);
    layout();
}

PX_ViewControl* PX_View_DataGraph::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_DataGraph(viewManager, rect);
}

const PX_ControlPrototype* PX_View_DataGraph::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("DataGraph");
}

int32_t PX_View_DataGraph::getGraphMode() const {
    return dataGraphMode;
}

void PX_View_DataGraph::setGraphMode(int32_t mode) {
    // An out-of-range mode is ignored without any message. A valid mode changes the one shared
    // mode for every DataGraph.
    if (mode >= 0 && mode < kNumModes) dataGraphMode = mode;
}

float PX_View_DataGraph::usedMinDb() const {
    // These limits are the same as the "min dB" inspector range below.
    return within(minDb, -100.0f, 10.0f, -12.0f);
}

float PX_View_DataGraph::usedRangeDb() const {
    // The lower limit of 6 dB keeps the division in readValues away from zero. For example, a
    // rangeDb of 0 is used as 6.
    return within(rangeDb, 6.0f, 120.0f, 24.0f);
}

void PX_View_DataGraph::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    // Only the spectrum port is checked, and its parameter size must equal kRecordSize exactly.
    // Returning before the base call leaves the port unbound, and zeroing pointCount empties the
    // list.
    if (info && port && port == getPort(kSpectrum) &&
        info->maxValue != static_cast<float>(PX_SpectrumDisplay::kRecordSize)) {
        PX_STD::print("PX_View_DataGraph::connectParameterPort %s Param 3 / %s is wrong type", name,
                      info->longName);
        pointCount = 0;
        return;
    }
    PX_GraphControl::connectParameterPort(port, info);
}

int32_t PX_View_DataGraph::getPropertyDescriptors(PX_PropertyDescriptor* descriptors, int32_t room) {
    // With a null descriptor array only the base's count is returned, and the four dB and line
    // rows are not counted.
    int32_t n = PX_FontControl::getPropertyDescriptors(descriptors, room);
    if (!descriptors) return n;
    // The minimum and maximum of "min dB" and "range dB" match the ranges that usedMinDb and
    // usedRangeDb clamp to.
    const PX_EditorHelpers::FloatProperty rows[] = {
        {"min dB", &minDb, -100.0f, 10.0f, -24.0f, 1.0f},
        {"range dB", &rangeDb, 6.0f, 120.0f, 48.0f, 1.0f},
        {"Line Width Normal", &lineWidthNormal, 0.5f, 5.0f, 1.0f, 0.1f},
        {"Line Width Thick", &lineWidthThick, 0.5f, 5.0f, 1.0f, 0.1f}};
    // n is carried from row to row, so each row is appended after the base's entries and the
    // earlier rows.
    for (const auto& row : rows) n = PX_EditorHelpers::appendFloatProperty(descriptors, n, room, row);
    return n;
}

//--- data ----------------------------------------------------------------------------------------

void PX_View_DataGraph::logOnce(bool& logged, const char* what) {
    // Each message has its own flag, so one kind of cut data does not silence the other messages.
    if (logged) return;
    PX_STD::print("%s: %s", name, what);
    logged = true;
}

void PX_View_DataGraph::updateData() {
    // The marker is reset on every update, so only readValues sets one. Because drawPoints draws
    // the "Value" part only when markerIndex is above 0, a zero marker lets "Value2" colour the
    // whole curve.
    markerIndex = 0;
    // The test is <= rather than ==, so a negative dataSource also starts from the oscilloscope.
    if (dataSource <= kSourceOscilloscope) {
        if (isBound(kOscilloscope)) {
            int64_t size = 0;
            const void* block = portBlock(kOscilloscope, &size);
            pointCount = PX_GraphRecords::oscilloscope(block, size, bounds.w, levelTable, points);
            // A block that is present but yields no points is taken as a trace that is too short,
            // and this is logged once.
            if (block && pointCount == 0)
                logOnce(shortTraceLogged, "oscilloscope data below 512 bytes, not shown");
            lineMode = 1;
            return;
        }
        // An unbound oscilloscope moves the source on for good, even if the port is bound later.
        dataSource = kSourceSpectrum;
    }
    if (dataSource == kSourceSpectrum) {
        if (isBound(kSpectrum)) {
            readSpectrum();
            return;
        }
        dataSource = kSourceValues;
    }
    if (dataSource == kSourceValues) {
        if (isBound(kValuePort)) {
            readValues();
            return;
        }
        dataSource = kSourcePoints;
    }
    // When the points port is unbound too, pointCount stays 0 from renderGraph and nothing is
    // drawn.
    if (isBound(kPoints)) readPoints();
}

void PX_View_DataGraph::readSpectrum() {
    const ParameterInfo* info = getPort(kSpectrum)->parameter;
    // The size is checked again at read time, and this message is printed on every render rather
    // than once.
    if (info->maxValue < static_cast<float>(PX_SpectrumDisplay::kRecordSize)) {
        PX_STD::print("PX_View_DataGraph %s Param 3 / %s is wrong type", name, info->longName);
        return;
    }
    int64_t size = 0;
    const void* block = portBlock(kSpectrum, &size);
    // The spectrum is scaled to the control's width and height over the clamped dB window.
    pointCount = spectrum.update(block, size, bounds.w, bounds.h, usedMinDb(), usedRangeDb(), points);
    lineMode = 1;
}

void PX_View_DataGraph::readValues() {
    int64_t size = 0;
    const void* block = portBlock(kValuePort, &size);
    if (!block) return;
    const PX_GraphRecords::GraphValues values =
        PX_GraphRecords::graphValues(block, size, bounds.w, bounds.h, points);
    if (values.cut)
        logOnce(valuesCutLogged, "graph values beyond the block or 1024 points, whole curves shown");
    pointCount = values.count;
    // The range is at least 6 dB, so no guard is added to it: a guard would put the marker of a
    // meter at the top of the range one value short, leaving the curve's last segment undrawn.
    const float t = std::clamp((meterDb - usedMinDb()) / usedRangeDb(), 0.0f, 1.0f);
    // t is the meter's position within the dB window. For example, with minDb -12, rangeDb 24 and
    // meterDb 0, t is 0.5; with 100 values per curve the marker lands at index 50.
    markerIndex = heldToInt(std::trunc(static_cast<double>(values.valuesPerCurve) * t));
    lineMode = 1;
}

void PX_View_DataGraph::readPoints() {
    int64_t size = 0;
    const void* block = portBlock(kPoints, &size);
    if (!block) return;
    bool cut = false;
    pointCount = PX_GraphRecords::pointCloud(block, size, bounds.w, bounds.h, points, &cut);
    if (cut) logOnce(pointsCutLogged, "more than 1024 points, the first 1024 shown");
    // Mode 0 makes drawPoints plot single pixels instead of a polyline.
    lineMode = 0;
}

bool PX_View_DataGraph::timerStep() {
    // The return value reports whether meterDb changed; an unbound meter reports no change.
    if (!isBound(kMeter)) return false;
    const float value = portValue(kMeter, meterDb);
    // The negated test also returns false for a NaN value, which leaves meterDb as it was.
    if (!(std::fabs(value - meterDb) > 0.00001f)) return false;
    // For example, a reading of 55 is stored as 40, and a reading of -200 is stored as -140.
    meterDb = std::clamp(value, kMeterLowest, kMeterHighest);
    return true;
}

//--- rendering and drawing -----------------------------------------------------------------------

void PX_View_DataGraph::renderGraph() {
    // pointCount is cleared first, so a source that reads nothing leaves an empty list and the
    // image is not touched.
    pointCount = 0;
    updateData();
    if (pointCount <= 0) return;
    PX_Context* image = ensureGraphImage();
    if (!image) return;
    readGraphMode();
    // The previous frame is treated before the new points are drawn. The treatment depends on
    // whether the oscilloscope is bound.
    treatPreviousFrame(image, isBound(kOscilloscope));
    image->setOrigin(0.0f, 0.0f);
    // Without a "Value" colour the image keeps whatever paint colour it already had.
    if (colours[kValue]) image->setPaintColour(colours[kValue]);
    drawPoints(image);
    applyMask(image);
}

void PX_View_DataGraph::drawPoints(PX_Context* image) {
    if (lineMode == 0) {
        const PX_Pixel green{kPointColour[0], kPointColour[1], kPointColour[2], kPointColour[3]};
        for (int32_t i = 0; i < pointCount; ++i)
            image->setPixel(heldToInt(std::trunc(points[i].x)), heldToInt(std::trunc(points[i].y)), green);
        return;
    }
    PX_Colour* second = colours[kValue2];
    if (!second) {
        image->strokePolyline(points, pointCount, 1.0f, false);
        return;
    }
    // The curve changes from "Value" to "Value2" at the marker; the two parts share a point.
    if (markerIndex > 0) image->strokePolyline(points, std::min(markerIndex, pointCount), 1.0f, false);
    // A marker at or beyond the last point leaves no "Value2" part. A marker of 0 strokes the
    // whole curve from index 0 in "Value2".
    if (markerIndex < pointCount - 1) {
        const int32_t from = markerIndex > 0 ? markerIndex - 1 : 0;
        image->setPaintColour(second);
        image->strokePolyline(points + from, pointCount - from, 1.0f, false);
    }
}

void PX_View_DataGraph::drawScale(PX_Context* context) {
    PX_Colour* marks = colours[kMarks];
    // The scale needs both a "Marks" colour and a bound spectrum port; the "Grid" colour may be
    // null.
    if (!marks || !isBound(kSpectrum)) return;
    spectrum.drawScale(context, bounds, FontSize, marks, colours[kGrid], usedRangeDb());
}
