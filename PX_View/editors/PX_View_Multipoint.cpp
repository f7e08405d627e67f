/*
 * Edits a set of waves that are held either as breakpoint curves or as sample arrays, with the
 * Mode port choosing which. Curve and sample blocks arrive on ports 0 and 1. readCurve and
 * readSamples check them before they replace the stored data. Mouse and menu edits change the
 * stored data and send the whole block back through sendCurve or sendSamples. The Select port
 * picks currentWave and a fractional offset, and draw uses that offset to blend neighbouring
 * waves. An optional PX_WaveCompanion receives stale marks and the selection, and calls back into
 * selectWave, moveWave, copyWave, distributeWaves and getWavePreview. The clipboard and render
 * buffer are file-level, so every instance in the process shares them. updatePlot must run before
 * any geometry, so mouseDown, mouseDrag and draw each refresh it first.
 */
#include "PX_View/editors/PX_View_Multipoint.h"

#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/editors/PX_EditorHelpers.h"
#include "PX_View/editors/PX_WaveCompanion.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

constexpr int32_t kCurveKinds[] = {0x204};
constexpr int32_t kSampleKinds[] = {0x404};
constexpr int32_t kSelectKinds[] = {k_float};
constexpr int32_t kModeKinds[] = {k_integer};
// Each entry gives a port number, its name and a kind list of one entry; the numbers match the
// switch in setParameterValue (0 curve, 1 samples, 2 select, 3 mode).
constexpr PX_PortDefinition kMultipointPorts[] = {{0, "Curve", 1, kCurveKinds},
                                                  {1, "Wavetables", 1, kSampleKinds},
                                                  {2, "Select", 1, kSelectKinds},
                                                  {3, "Mode", 1, kModeKinds}};
constexpr char kMultipointColours[][32] = {"Background", "Border",    "Dot",       "Line",
                                           "Text",       "SelectDot", "MorphCurve"};
constexpr char kMultipointGraphics[][32] = {"Background"};
// Indexes colours[] in the same order as kMultipointColours; adding a colour means changing both,
// along with the count of 7 passed to init.
enum Slot : int32_t { kBackground = 0, kBorder, kDot, kLine, kText, kSelectDot, kMorphCurve };
constexpr int32_t kPoints = PX_View_Multipoint::kPoints;
constexpr int32_t kWaves = PX_View_Multipoint::kWaves;
constexpr int32_t kSamples = PX_View_Multipoint::kSamples;
constexpr int32_t kRender = PX_View_Multipoint::kRenderSize;
constexpr int32_t kCurveBytes = static_cast<int32_t>(sizeof(PX_MultipointCurve));
constexpr int32_t kSampleBytes = PX_View_Multipoint::kSampleBytes;
// Every command item of both menus carries this flag.
constexpr uint32_t kItem = PX_MenuFlag::kCheckable;

// The process-wide wave clipboard and render buffer.
struct Clipboard {
    PX_MultipointCurve curve = {};
    float samples[kWaves * kSamples] = {};
    bool full = false;
};
// One clipboard for all Multipoint editors: a copy in one editor can be pasted in another.
Clipboard clipboard;
// Shared by every instance: a pointer returned by renderWave or getWavePreview stays valid only
// until the next render by any editor.
float renderBuffer[kRender] = {};

// Gives the item value that performMenuCommand splits back into kind (low 16 bits) and index (next
// 16 bits).
int32_t menuValue(int32_t item) {
    return PX_EditorHelpers::menuValue(item, PX_View_Multipoint::kItemKind);
}

float clampUnit(float v) {
    return std::clamp(v, -1.0f, 1.0f);
}

// A sample index trunc(position x scale) held within 0 to the limit.
int32_t sampleIndex(float position, float scale, int32_t limit) {
    // Working in double keeps a huge product from overflowing int32; for example sampleIndex(0.37,
    // 128, 127) is trunc(47.36) = 47.
    const double at = std::trunc(static_cast<double>(position) * scale);
    // Zero, negative and NaN products all fail this test and give index 0.
    if (!(at > 0.0)) return 0;
    return at >= limit ? limit : static_cast<int32_t>(at);
}

// Every value a number within +-kLargestValue (a NaN fails the comparison too).
bool allWithinRange(const float* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (!(std::fabs(values[i]) <= PX_View_Multipoint::kLargestValue)) return false;
    return true;
}

// Each wave starts with the same four points, at x 0, 0.1, 0.5 and 0.9 with levels 0, 0.5, 0 and
// -0.5, all with curve values 0, so every segment is straight.
void initialCurve(PX_MultipointCurve& curve) {
    constexpr float kX[] = {0.0f, 0.1f, 0.5f, 0.9f};
    constexpr float kLevel[] = {0.0f, 0.5f, 0.0f, -0.5f};
    // Zeroes the points beyond the fourth and every in and out curve before the loop fills the
    // four points.
    curve = {};
    for (int32_t w = 0; w < kWaves; ++w)
        for (int32_t p = 0; p < 4; ++p) {
            curve.x[w * kPoints + p] = kX[p];
            curve.level[w * kPoints + p] = kLevel[p];
        }
    curve.count = 4;
}

} // namespace

PX_View_Multipoint::PX_View_Multipoint(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "Multipoint %d", serialNumber);
    // Four ports, seven colours and one background graphic, matching the tables above; plot is
    // computed at once so the first hit test has a valid area.
    init(0, 4, kMultipointPorts, 0, nullptr, 7, kMultipointColours, 1, kMultipointGraphics, false);
    initialCurve(curve);
    updatePlot();
}

PX_View_Multipoint::~PX_View_Multipoint() {
    // Tells the companion this editor is going, so that it stops calling back into it.
    if (companion) companion->waveEditorGone();
    companion = nullptr;
    companionObject = nullptr;
}

PX_ViewControl* PX_View_Multipoint::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_Multipoint(viewManager, rect);
}

const PX_ControlPrototype* PX_View_Multipoint::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("MultiPoint");
}

bool PX_View_Multipoint::isClipboardFull() {
    return clipboard.full;
}

void PX_View_Multipoint::clearClipboard() {
    clipboard.full = false;
}

void PX_View_Multipoint::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    // When the companion announces it is going, both pointers are dropped so that no later
    // markStale or setSelection reaches it; the base class still handles the message.
    if (message == PX_ViewMsg::kControlGoing && sender && sender == companionObject) {
        companion = nullptr;
        companionObject = nullptr;
    }
    PX_ViewControl::receive(sender, message, argument, pointer);
}

//--- records -----------------------------------------------------------------------------------------

int32_t PX_View_Multipoint::points() const {
    // Every loop over points uses this clamped count, so a count outside 1 to kPoints can never
    // index past the per-wave blocks.
    return std::clamp(curve.count, 1, kPoints);
}

bool PX_View_Multipoint::readCurve(const void* data, int32_t size) {
    // An empty block or a null block is refused, and curve stays unchanged.
    if (!data || size <= 0) return false;
    // Starts from the current curve, so a short block replaces only its leading bytes and the rest
    // keep their present values; a longer block is read for its first kCurveBytes.
    PX_MultipointCurve read = curve;
    std::memcpy(&read, data, static_cast<std::size_t>(std::min(size, kCurveBytes)));
    // The checks run on the copy, so a refused record leaves the shown curve as it was.
    if (read.count < 1 || read.count > kPoints) {
        PX_STD::print("%s: a curve record of %d points is refused", name, read.count);
        return false;
    }
    if (!allWithinRange(read.x, std::size(read.x)) || !allWithinRange(read.level, std::size(read.level)) ||
        !allWithinRange(read.inCurve, std::size(read.inCurve)) ||
        !allWithinRange(read.outCurve, std::size(read.outCurve))) {
        PX_STD::print("%s: a curve record holding no number or one beyond %d is refused", name,
                      static_cast<int32_t>(kLargestValue));
        return false;
    }
    curve = read;
    return true;
}

bool PX_View_Multipoint::readSamples(const void* data, int32_t size) {
    if (!data || size <= 0) return false;
    // Samples are read the same way as curves: a prefix over the present values, checked as a
    // whole before it replaces them.
    const auto bytes = static_cast<std::size_t>(std::min(size, kSampleBytes));
    float read[kWaves * kSamples];
    std::memcpy(read, samples, sizeof read);
    std::memcpy(read, data, bytes);
    if (!allWithinRange(read, kWaves * kSamples)) {
        PX_STD::print("%s: wave samples holding no number or one beyond %d are refused", name,
                      static_cast<int32_t>(kLargestValue));
        return false;
    }
    std::memcpy(samples, read, sizeof read);
    return true;
}

void PX_View_Multipoint::setParameterValue(int32_t port, const float* value) {
    // The base class sees every value first, including a null one.
    PX_ViewControl::setParameterValue(port, value);
    if (!value) {
        PX_STD::print("PX_View_Multipoint::setParameterValue ( int inNumPort, void* inValue ) value NULL\n");
        return;
    }
    const ParameterInfo* info = getParamInfo(port);
    switch (port) {
    case 0:
        // A pointer to this editor's own curve is skipped. The declared maxValue is taken as the
        // byte size; a size outside 1 to 1e9 becomes 0, which readCurve refuses.
        if (value == reinterpret_cast<const float*>(&curve) || !info) return;
        if (readCurve(value, info->maxValue >= 1.0f && info->maxValue < 1e9f
                                 ? static_cast<int32_t>(info->maxValue)
                                 : 0))
            markAllStale();
        break;
    case 1: {
        if (value == samples || !info) return;
        const int32_t size =
            info->maxValue >= 1.0f && info->maxValue < 1e9f ? static_cast<int32_t>(info->maxValue) : 0;
        // A size mismatch is only logged; readSamples still reads min(size, kSampleBytes) bytes
        // over the present samples.
        if (size != kSampleBytes) PX_STD::print("oops... Wavevalues size is %d\n", size);
        if (readSamples(value, size)) markAllStale();
        break;
    }
    case 2: {
        const float minimum = info ? info->minValue : 0.0f;
        // The offset is counted from the parameter's minimum. For example, a value of 3.6 with a
        // minimum of 1 gives an offset of 2.6, which rounds to wave 3 here, while draw blends
        // waves 2 and 3 at 0.6.
        selectOffset = std::isfinite(*value - minimum) ? *value - minimum : 0.0f;
        // Adding 0.5 before truncating rounds to the nearest wave, held within 0 to kWaves - 1.
        const int32_t wave = sampleIndex(selectOffset + 0.5f, 1.0f, kWaves - 1);
        if (wave != currentWave) {
            currentWave = wave;
            if (companion) companion->setSelection(currentWave);
        }
        invalidate();
        break;
    }
    case 3: {
        // Adding 0.1 before truncating lets 0.95 count as 1. The mapping is 1 for open end, 2 or 3
        // for samples, and any other value for points; a non-finite value gives point mode.
        const double m = std::isfinite(*value) ? std::trunc(static_cast<double>(*value) + 0.1) : 0.0;
        const uint8_t newMode = m == 1.0 ? kOpenEndMode : (m == 2.0 || m == 3.0) ? kSampleMode : kPointMode;
        if (newMode != mode) {
            mode = newMode;
            // Previews depend on the mode, so every wave's preview is marked stale when the mode
            // changes.
            markAllStale();
        }
        invalidate();
        break;
    }
    default:
        break;
    }
}

// Both sendCurve and sendSamples end here, each with its whole record.
void PX_View_Multipoint::sendRecord(int32_t port, const void* data, int32_t size) {
    const ParameterInfo* info = getParamInfo(port);
    // The bridge copies the parameter's declared size: a larger parameter gets a block of its size.
    if (info && info->getKind() == k_complex && info->maxValue > static_cast<float>(size))
        writeParameterBlock(port, data, size);
    else
        changeValue(port, static_cast<const float*>(data));
}

void PX_View_Multipoint::sendCurve() {
    sendRecord(0, &curve, kCurveBytes);
}

void PX_View_Multipoint::sendSamples() {
    sendRecord(1, samples, kSampleBytes);
}

// Without a companion this does nothing; with one, every wave's preview is redrawn later.
void PX_View_Multipoint::markAllStale() {
    if (!companion) return;
    for (int32_t w = 0; w < kWaves; ++w) companion->markStale(w);
}

void PX_View_Multipoint::clearSelection() {
    std::fill(std::begin(selection), std::end(selection), 0);
    selectedCount = 0;
}

//--- the curve ---------------------------------------------------------------------------------------

float PX_View_Multipoint::Segment::at(float t) const {
    const float a2 = 2.0f * y0 - y1;
    const float b2 = 2.0f * y1 - y0;
    const float ca = (y1 - a2 - 3.0f * a * (yp - a2)) / 2.0f;
    const float cc = (b2 + 3.0f * b * (yn - b2) - y0) / 2.0f + 2.0f * (y0 - y1) + ca;
    const float cd = (y0 - y1) + ca + cc;
    return y0 + ca * t - cd * t * t + cc * t * t * t;
}

PX_View_Multipoint::WaveView PX_View_Multipoint::waveView(int32_t wave) const {
    // Each wave owns a block of kPoints entries in each of the four flat arrays. The view points
    // into curve, so it follows later edits; an out-of-range wave is clamped.
    const auto base = static_cast<std::size_t>(std::clamp(wave, 0, kWaves - 1) * kPoints);
    return {curve.x + base, curve.level + base, curve.inCurve + base, curve.outCurve + base};
}

// Builds segment i from point i towards point i + 1, taking the out curve of the start and the in
// curve of the end.
PX_View_Multipoint::Segment PX_View_Multipoint::segment(const WaveView& wave, int32_t i,
                                                        int32_t count) const {
    const bool openEnd = mode == kOpenEndMode;
    // The final segment, from the last point to x = 1, ends at point 0's level on a closed wave
    // and at level 1 in open-end mode.
    const float endLevel = openEnd ? 1.0f : wave.level[0];
    const int32_t next = i + 1; // count is the end point
    Segment s{};
    s.x0 = wave.x[i];
    s.y0 = wave.level[i];
    s.a = wave.out[i];
    if (next < count) {
        s.x1 = wave.x[next];
        s.y1 = wave.level[next];
        s.b = wave.in[next];
    } else {
        s.x1 = 1.0f;
        s.y1 = endLevel;
        s.b = wave.in[0];
    }
    // yp, the neighbour before the start, wraps to the last point on a closed wave; in open-end
    // mode point 0 takes its own level.
    if (i > 0)
        s.yp = wave.level[i - 1];
    else
        s.yp = openEnd ? wave.level[0] : wave.level[count - 1];
    if (next + 1 < count)
        s.yn = wave.level[next + 1];
    else if (next + 1 == count && openEnd)
        s.yn = 1.0f; // the segment before the open end looks at its +1
    else
        s.yn = wave.level[count > 1 ? 1 : 0];
    return s;
}

// Relies on x being non-decreasing. It takes the first segment that ends at or beyond x, or the
// last segment, and maps x linearly to t. For example, with points at 0 and 0.5 and straight
// segments, x = 0.25 gives t = 0.5. A zero-width segment uses t = 0, its start level.
float PX_View_Multipoint::levelAt(const WaveView& wave, int32_t count, float x) const {
    for (int32_t i = 0; i < count; ++i) {
        const Segment s = segment(wave, i, count);
        if (x <= s.x1 || i == count - 1) {
            const float width = s.x1 - s.x0;
            const float t = width > 0.0f ? std::clamp((x - s.x0) / width, 0.0f, 1.0f) : 0.0f;
            return s.at(t);
        }
    }
    // This line is reached only for count below 1; points() never returns such a count.
    return wave.level[0];
}

float PX_View_Multipoint::curveLevel(int32_t wave, float x) const {
    return levelAt(waveView(wave), points(), x);
}

// Fills the shared buffer with kRender values for one wave and returns it.
const float* PX_View_Multipoint::renderWave(int32_t wave) {
    wave = std::clamp(wave, 0, kWaves - 1);
    std::fill(std::begin(renderBuffer), std::end(renderBuffer), 0.0f);
    if (mode == kSampleMode) {
        // Sample mode picks, for each output k, the sample at trunc(k / kRender × 127), with no
        // interpolation.
        for (int32_t k = 0; k < kRender; ++k)
            renderBuffer[k] =
                samples[wave * kSamples + static_cast<int32_t>(static_cast<float>(k) / kRender * 127.0f)];
        return renderBuffer;
    }
    const WaveView view = waveView(wave);
    const int32_t count = points();
    for (int32_t i = 0; i < count; ++i) {
        const Segment s = segment(view, i, count);
        // Each segment writes the output indexes from trunc(x0 × kRender) up to trunc(x1 ×
        // kRender), and the last segment runs to the end; outputs before point 0's x keep the zero
        // fill.
        const int32_t from = sampleIndex(s.x0, kRender, kRender);
        const int32_t to = i == count - 1 ? kRender : sampleIndex(s.x1, kRender, kRender);
        const float width = s.x1 - s.x0;
        for (int32_t k = from; k < to; ++k) {
            const float t = width > 0.0f
                                ? std::clamp((static_cast<float>(k) / kRender - s.x0) / width, 0.0f, 1.0f)
                                : 0.0f;
            // The level is negated because point levels grow downward on screen (screenOf puts +1
            // at the bottom). Rendered point waves therefore share the sample editor's
            // orientation, where the top of the plot is +1.
            renderBuffer[k] = -s.at(t);
        }
    }
    return renderBuffer;
}

// Reduces the rendered wave in place to count bins. Each bin keeps the sample of greatest
// magnitude, with its sign. For example, count = kRender / 4 gives a step of 4, so bin j covers
// samples 4j to 4j + 3. Only the first count entries of the returned buffer are meaningful.
const float* PX_View_Multipoint::getWavePreview(int32_t wave, int32_t count) {
    count = std::clamp(count, 1, kRender);
    renderWave(wave);
    const float step = static_cast<float>(kRender) / static_cast<float>(count);
    float binEnd = 0.0f;
    int32_t from = 0;
    for (int32_t j = 0; j < count; ++j) {
        binEnd += step;
        // Bin ends build up as a float and are truncated, so an uneven step still covers every
        // sample exactly once, and the last bin ends at kRender.
        const int32_t to = std::clamp(static_cast<int32_t>(binEnd), from, kRender);
        float peak = from < kRender ? renderBuffer[from] : 0.0f;
        for (int32_t k = from + 1; k < to; ++k)
            if (std::fabs(renderBuffer[k]) > std::fabs(peak)) peak = renderBuffer[k];
        // Bin j starts at or after sample j, so the result never overwrites a sample still to read.
        renderBuffer[j] = peak;
        from = to;
    }
    return renderBuffer;
}

//--- what the companion calls ------------------------------------------------------------------------

void PX_View_Multipoint::selectWave(int32_t wave) {
    currentWave = std::clamp(wave, 0, kWaves - 1);
    if (const ParameterInfo* info = getParamInfo(2))
        enterValue(2, static_cast<float>(currentWave) + info->minValue);
    invalidate();
}

// Moves one wave to a new index while the waves in between shift one place towards the old index.
// For example, from 1 to 3 turns waves 1, 2, 3 into 2, 3, 1, and from 3 to 1 turns them into 3, 1,
// 2.
void PX_View_Multipoint::moveWave(int32_t from, int32_t to) {
    if (from < 0 || from >= kWaves || to < 0 || to >= kWaves) {
        PX_STD::print("%s: no wave to move from %d to %d", name, from, to);
        return;
    }
    const auto rotate = [from, to](float* values, int32_t stride) {
        float* first = values + std::min(from, to) * stride;
        float* last = values + (std::max(from, to) + 1) * stride;
        if (from < to)
            std::rotate(first, first + stride, last);
        else
            std::rotate(first, last - stride, last);
    };
    // Only the data of the active mode moves: the sample arrays in sample mode, otherwise the four
    // curve arrays together, so points keep their x, level and curves.
    if (mode == kSampleMode) {
        rotate(samples, kSamples);
        sendSamples();
    } else {
        for (float* values : {curve.x, curve.level, curve.inCurve, curve.outCurve}) rotate(values, kPoints);
        sendCurve();
    }
    invalidate();
}

void PX_View_Multipoint::copyWave(int32_t from, int32_t to) {
    if (from < 0 || from >= kWaves || to < 0 || to >= kWaves) {
        PX_STD::print("%s: no wave to copy from %d to %d", name, from, to);
        return;
    }
    // Copying a wave onto itself sends nothing.
    if (from == to) return;
    if (mode == kSampleMode) {
        // Only the active mode's data is overwritten; the other representation of the target wave
        // keeps its values.
        std::copy_n(samples + from * kSamples, kSamples, samples + to * kSamples);
        sendSamples();
    } else {
        for (float* values : {curve.x, curve.level, curve.inCurve, curve.outCurve})
            std::copy_n(values + from * kPoints, kPoints, values + to * kPoints);
        sendCurve();
    }
    invalidate();
}

// Replaces each wave strictly between a and b, entry by entry, with the linear blend of the two.
// For example, with a = 0 and b = 4, wave 2 becomes the halfway mix. Because every wave has the
// same point count and sorted x values, the blended x values stay sorted too.
void PX_View_Multipoint::distributeWaves(int32_t a, int32_t b) {
    if (a < 0 || a >= kWaves || b < 0 || b >= kWaves) {
        PX_STD::print("%s: no waves to distribute between %d and %d", name, a, b);
        return;
    }
    if (a > b) std::swap(a, b);
    // Adjacent or equal ends leave no wave in between, and nothing is sent.
    if (b - a < 2) return;
    const auto spread = [a, b](float* values, int32_t stride) {
        for (int32_t k = a + 1; k < b; ++k) {
            const float f = static_cast<float>(k - a) / static_cast<float>(b - a);
            for (int32_t e = 0; e < stride; ++e) {
                const float from = values[a * stride + e], to = values[b * stride + e];
                values[k * stride + e] = from + (to - from) * f;
            }
        }
    };
    if (mode == kSampleMode) {
        spread(samples, kSamples);
        sendSamples();
    } else {
        for (float* values : {curve.x, curve.level, curve.inCurve, curve.outCurve}) spread(values, kPoints);
        sendCurve();
    }
    invalidate();
}

void PX_View_Multipoint::setWaveCompanion(PX_WaveCompanion* newCompanion) {
    companion = newCompanion;
    // The object pointer lets receive recognise this companion's going message. The companion
    // receives the present selection at once, and a null argument clears both pointers.
    companionObject = dynamic_cast<PX_Object*>(newCompanion);
    if (companion) companion->setSelection(currentWave);
}

//--- point edits -------------------------------------------------------------------------------------

void PX_View_Multipoint::swapPoints(int32_t wave, int32_t i, int32_t j) {
    for (float* values : {curve.x, curve.level, curve.inCurve, curve.outCurve})
        std::swap(values[wave * kPoints + i], values[wave * kPoints + j]);
}

// The point count is shared by all waves, so the point is added to every wave. The current wave
// takes the given level, while each other wave takes its own level at x, which keeps straight
// segments unchanged in shape.
void PX_View_Multipoint::insertPoint(float x, float level) {
    const int32_t count = curve.count;
    // At full capacity, or with no valid count, nothing is inserted.
    if (count < 1 || count >= kPoints) return;
    if (!std::isfinite(x)) x = 0.5f;
    if (!std::isfinite(level)) level = 0.0f;
    // Out-of-range x lands just inside, at 0.001 or 0.999, so the new point never sits on point
    // 0's x or on the end at 1.
    x = x > 1.0f ? 0.999f : x < 0.0f ? 0.001f : x;
    float kept[kWaves];
    // Other waves' levels are evaluated while the curve is still unchanged, before the count
    // grows.
    for (int32_t w = 0; w < kWaves; ++w) kept[w] = w == currentWave ? level : curveLevel(w, x);
    clearSelection();
    selection[count] = 1;
    selectedCount = 1;
    curve.count = count + 1;
    for (int32_t w = 0; w < kWaves; ++w) {
        const int32_t at = w * kPoints + count;
        curve.x[at] = x;
        curve.level[at] = kept[w];
        curve.inCurve[at] = curve.outCurve[at] = 0.0f;
        // The point is appended at index count and then bubbled down while the point before it has
        // a larger x; a point with an equal x stays after the existing one. Only the current
        // wave's selection follows the swaps.
        for (int32_t p = count; p > 0 && curve.x[w * kPoints + p - 1] > x; --p) {
            swapPoints(w, p, p - 1);
            if (w == currentWave) std::swap(selection[p], selection[p - 1]);
        }
    }
}

void PX_View_Multipoint::removePoint(int32_t index) {
    const int32_t count = curve.count;
    // Point 0 is never removed, and the count never drops to kMinEditedPoints or below.
    if (index < 1 || index >= count || count <= kMinEditedPoints) return;
    selection[index] = 0;
    for (int32_t w = 0; w < kWaves; ++w) {
        // Bubbles the point to the last slot of every wave, so the points after it shift down one
        // place while keeping their data, and the removed point falls outside the new count.
        for (int32_t p = index; p + 1 < count; ++p) swapPoints(w, p, p + 1);
        if (companion) companion->markStale(w);
    }
    // The selection shifts down in step with the points, and the count of selected points is then
    // recomputed.
    for (int32_t p = index; p + 1 < kPoints; ++p) selection[p] = selection[p + 1];
    selection[kPoints - 1] = 0;
    selectedCount = static_cast<int32_t>(
        std::count_if(std::begin(selection), std::end(selection), [](int32_t s) { return s != 0; }));
    curve.count = count - 1;
}

//--- geometry ----------------------------------------------------------------------------------------

bool PX_View_Multipoint::updatePlot() {
    // The plot is the bounds inset by kInset on every side; a false result means no room, and
    // callers then skip all geometry.
    plot = {bounds.x + kInset, bounds.y + kInset, bounds.w - 2.0f * kInset, bounds.h - 2.0f * kInset};
    return plot.w > 0.0f && plot.h > 0.0f;
}

PX_Point PX_View_Multipoint::screenOf(float x, float level) const {
    // Maps x from 0 to 1 across the plot and level -1 to 1 from top to bottom; for example, level
    // 0 lands on the middle row.
    return {plot.x + x * plot.w, plot.y + (level + 1.0f) * plot.h / 2.0f};
}

int32_t PX_View_Multipoint::hitTestPoint(PX_Point mouse) const {
    const WaveView view = waveView(currentWave);
    const int32_t count = points();
    // The loop also tests the end handle at x = 1 (i == count). A hit there returns 0, so that
    // handle stands for point 0, and the lowest index hit wins.
    for (int32_t i = 0; i <= count; ++i) {
        const bool end = i == count;
        const PX_Point p = screenOf(end ? 1.0f : view.x[i],
                                    end ? (mode == kOpenEndMode ? 1.0f : view.level[0]) : view.level[i]);
        // The box runs from -2 to +3 around the point, the same 5 by 5 square that drawPointEditor
        // fills.
        if (mouse.x >= p.x - 2.0f && mouse.x <= p.x + 3.0f && mouse.y >= p.y - 2.0f && mouse.y <= p.y + 3.0f)
            return end ? 0 : i;
    }
    return -1;
}

//--- mouse -------------------------------------------------------------------------------------------

bool PX_View_Multipoint::mouseDown(PX_Point point, int32_t modifiers) {
    lastMouse = point;
    pressPoint = point;
    // Both press handlers use plot, so a plot with no room takes no input.
    if (!updatePlot()) return false;
    return mode == kSampleMode ? samplePress(point, modifiers) : pointPress(point, modifiers);
}

bool PX_View_Multipoint::samplePress(PX_Point point, int32_t modifiers) {
    lastSample = -1;
    // The right button opens the sample menu, and the press starts no drag.
    if ((modifiers & PX_Modifier::kRightButton) != 0) {
        if (!viewMan) return false;
        viewMan->beginMenu(this, point, 0);
        viewMan->addMenuItem(0, menuValue(kBlur), "blur", 0, kItem, nullptr);
        viewMan->addMenuItem(0, menuValue(kSharpen), "sharpen", 0, kItem, nullptr);
        viewMan->addMenuItem(0, menuValue(kMaximize), "maximize", 0, kItem, nullptr);
        viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
        viewMan->addMenuItem(0, menuValue(kCopyWaveset), "copy waveset", 0, kItem, nullptr);
        if (clipboard.full)
            viewMan->addMenuItem(0, menuValue(kPasteWaveset), "Paste waveset", 0, kItem, nullptr);
        return viewMan->showMenu(0);
    }
    // Alt (mode 2) paints zeros; Control (mode 1) keeps the anchor at the press sample, so that
    // sampleDrag draws each line from there.
    dragMode = (modifiers & PX_Modifier::kAlt) != 0 ? 2 : (modifiers & PX_Modifier::kControl) != 0 ? 1 : 0;
    // A press outside the plot still starts a drag, with no last sample, so the first drag step
    // draws no line.
    if (!plot.holds(point)) return true;
    // The level comes from the height above the plot's centre: the top edge gives +1 and the
    // bottom edge -1, clamped.
    const int32_t k = sampleIndex(point.x - plot.x, 127.0f / plot.w, kSamples - 1);
    const float half = plot.h / 2.0f;
    samples[currentWave * kSamples + k] = dragMode == 2 ? 0.0f : clampUnit((plot.y + half - point.y) / half);
    lastSample = k;
    sendSamples();
    invalidate();
    return true;
}

void PX_View_Multipoint::openPointMenu(PX_Point point, int32_t hit) {
    if (!viewMan) return;
    const int32_t count = curve.count;
    viewMan->beginMenu(this, point, 0);
    const auto separator = [this] { viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr); };
    if (hit < 0 && count <= kPoints - 1) {
        // The menu result arrives later in performMenuCommand, so the position is kept here in
        // curve units, as the inverse of screenOf.
        insertPosition = {(point.x - plot.x) / plot.w, (point.y - plot.y) / plot.h * 2.0f - 1.0f};
        viewMan->addMenuItem(0, menuValue(kInsertPoint), "insert point", 0, kItem, nullptr);
        separator();
    } else if (hit >= 0 && count >= kMinEditedPoints + 1) {
        // The index is kept for the later kRemovePoint command.
        removeIndex = hit;
        viewMan->addMenuItem(0, menuValue(kRemovePoint), "remove point", 0, kItem, nullptr);
        separator();
    }
    const bool any = selectedCount > 0;
    // With points selected the curve commands act on them; otherwise they act on every point of
    // the current wave.
    viewMan->addMenuItem(0, menuValue(kSmooth), any ? "smooth selected" : "all smooth", 0, kItem, nullptr);
    viewMan->addMenuItem(0, menuValue(kLinear), any ? "linear selected" : "all linear", 0, kItem, nullptr);
    viewMan->addMenuItem(0, menuValue(kPeaks), any ? "peaks selected" : "all peaks", 0, kItem, nullptr);
    separator();
    viewMan->addMenuItem(0, menuValue(kDistribute), "distribute all", 0, kItem, nullptr);
    // With more than two points selected this item lines them up; otherwise it flattens the wave.
    viewMan->addMenuItem(0, menuValue(kLineUp), selectedCount > 2 ? "line up selected" : "clear", 0, kItem,
                         nullptr);
    separator();
    viewMan->addMenuItem(0, menuValue(kCopyWaveset), "copy waveset", 0, kItem, nullptr);
    if (clipboard.full) viewMan->addMenuItem(0, menuValue(kPasteWaveset), "paste waveset", 0, kItem, nullptr);
    separator();
    // The base control adds its own items to the same menu.
    buildContextMenu(0);
    viewMan->showMenu(0);
}

bool PX_View_Multipoint::pointPress(PX_Point point, int32_t modifiers) {
    const int32_t hit = hitTestPoint(point);
    dragMode = 0;
    const bool alt = (modifiers & PX_Modifier::kAlt) != 0;
    if ((modifiers & PX_Modifier::kRightButton) != 0) {
        // Right click with Alt on empty space inserts a point at the mouse at once; returning
        // false starts no drag.
        if (hit < 0 && alt && curve.count < kPoints) {
            insertPoint((point.x - plot.x) / plot.w, (point.y - plot.y) / plot.h * 2.0f - 1.0f);
            sendCurve();
            markAllStale();
            invalidate();
            return false;
        }
        // Right click with Alt on a point other than 0 removes it at once; other right clicks open
        // the menu.
        if (hit > 0 && alt && curve.count >= kMinEditedPoints + 1) {
            removePoint(hit);
            sendCurve();
            invalidate();
            return false;
        }
        openPointMenu(point, hit);
        return false;
    }
    if (hit < 0) {
        // A miss starts a rubber band, and Shift keeps the present selection so that the band adds
        // to it.
        if ((modifiers & PX_Modifier::kShift) == 0) clearSelection();
        rubberBand = true;
        band = {point.x, point.y, 0.0f, 0.0f};
        invalidate();
        return true;
    }
    // Shift toggles the point's selection and starts no drag.
    if ((modifiers & PX_Modifier::kShift) != 0) {
        selection[hit] = selection[hit] ? 0 : 1;
        selectedCount += selection[hit] ? 1 : -1;
        invalidate();
        return false;
    }
    // A point already selected keeps the whole selection, so the press drags the group.
    if (!selection[hit]) {
        clearSelection();
        selection[hit] = 1;
        selectedCount = 1;
    }
    // Control bends the in curve (bit 1), Alt bends the out curve (bit 2), and both together bend
    // both; 0 moves points.
    dragMode = ((modifiers & PX_Modifier::kControl) != 0 ? 1 : 0) | (alt ? 2 : 0);
    const WaveView view = waveView(currentWave);
    // Builds dragBox, the range the mouse may travel so that every selected point stays within x 0
    // to 1 and level -1 to 1. For example, one point at x 0.3 and level 0.2 gives e = -0.3, c =
    // 0.7, d = -1.2 and top = 0.8. The box then spans 0.3 plot widths left to 0.7 right, and 0.6
    // plot heights up to 0.4 down.
    float e = -1.0f, c = 1.0f, d = -2.0f, top = 2.0f;
    for (int32_t p = 0; p < points(); ++p) {
        if (!selection[p]) continue;
        // Point 0 never moves in x, so its x sets no horizontal limit.
        if (p != 0) {
            e = std::max(e, -view.x[p]);
            c = std::min(c, 1.0f - view.x[p]);
        }
        d = std::max(d, -(view.level[p] + 1.0f));
        top = std::min(top, 2.0f - (view.level[p] + 1.0f));
    }
    dragBox = {point.x + e * plot.w, point.y + d * plot.h / 2.0f, (c - e) * plot.w,
               (top - d) * plot.h / 2.0f};
    invalidate();
    return true;
}

void PX_View_Multipoint::sampleDrag(PX_Point point) {
    // Drags map x over 128 columns and ignore positions outside 0 to 127; the press maps over 127
    // with clamping.
    const double at = std::trunc(static_cast<double>(point.x - plot.x) * 128.0 / plot.w);
    if (!(at >= 0.0 && at <= 127.0)) return;
    const auto k = static_cast<int32_t>(at);
    const float half = plot.h / 2.0f;
    const float v = dragMode == 2 ? 0.0f : clampUnit((plot.y + half - point.y) / half);
    float* wave = samples + currentWave * kSamples;
    wave[k] = v;
    if (lastSample >= 0 && lastSample != k) {
        // Fast drags leave no gaps: the samples between lie on the line from the last one.
        const float from = wave[lastSample];
        const int32_t step = k > lastSample ? 1 : -1;
        const auto span = static_cast<float>(std::abs(k - lastSample));
        for (int32_t s = lastSample + step; s != k; s += step)
            wave[s] = from + (v - from) * static_cast<float>(std::abs(s - lastSample)) / span;
    }
    // In Control mode the anchor stays at the press sample, so each drag step redraws a line from
    // that fixed sample.
    if (dragMode != 1) lastSample = k;
    sendSamples();
    invalidate();
}

void PX_View_Multipoint::movePoints(PX_Point point) {
    // Clamping to dragBox keeps every selected point in range, so the step is the same for all
    // selected points.
    const PX_Point held{std::clamp(point.x, dragBox.x, dragBox.x + dragBox.w),
                        std::clamp(point.y, dragBox.y, dragBox.y + dragBox.h)};
    const float dx = held.x - lastMouse.x;
    const float dy = held.y - lastMouse.y;
    const int32_t count = points();
    const int32_t base = currentWave * kPoints;
    // A point swapped forward is met again further on: it moves once.
    bool moved[kPoints] = {};
    for (int32_t i = 0; i < count; ++i) {
        if (!selection[i] || moved[i]) continue;
        float x = curve.x[base + i];
        // Point 0 keeps x; its level still moves.
        if (i != 0) x += dx / plot.w;
        const float level = clampUnit(curve.level[base + i] + dy * 2.0f / plot.h);
        int32_t at = i;
        // While moving right, a point swaps past each following point whose x is smaller than the
        // new x, so x stays sorted; the selection and moved flags travel with it.
        if (dx > 0.0f && i != 0) {
            x = std::min(x, 1.0f);
            for (; at + 1 < count && curve.x[base + at + 1] < x; ++at) {
                swapPoints(currentWave, at, at + 1);
                std::swap(selection[at], selection[at + 1]);
                std::swap(moved[at], moved[at + 1]);
            }
        } else if (dx < 0.0f && i != 0) {
            x = std::max(x, 0.0f);
            for (; at > 0 && curve.x[base + at - 1] > x; --at) {
                swapPoints(currentWave, at, at - 1);
                std::swap(selection[at], selection[at - 1]);
                std::swap(moved[at], moved[at - 1]);
            }
        }
        curve.x[base + at] = x;
        curve.level[base + at] = level;
        moved[at] = true;
    }
}

void PX_View_Multipoint::mouseDrag(PX_Point point) {
    if (!updatePlot()) return;
    if (mode == kSampleMode) {
        sampleDrag(point);
        return;
    }
    if (rubberBand) {
        band = {std::min(pressPoint.x, point.x) - 1.0f, std::min(pressPoint.y, point.y) - 1.0f,
                std::fabs(point.x - pressPoint.x) + 2.0f, std::fabs(point.y - pressPoint.y) + 2.0f};
        invalidate();
        return;
    }
    // Mode 0 moves points; modes 1 to 3 bend curves by 0.01 per pixel, with upward motion lowering
    // the value. For example, dragging up 50 pixels lowers the in curve by 0.5, clamped to -1 to
    // 1.
    if (dragMode == 0) {
        movePoints(point);
    } else {
        const float up = lastMouse.y - point.y;
        for (int32_t i = 0; i < points(); ++i) {
            if (!selection[i]) continue;
            const int32_t at = currentWave * kPoints + i;
            if ((dragMode & 1) != 0) curve.inCurve[at] = clampUnit(curve.inCurve[at] - up * 0.01f);
            if ((dragMode & 2) != 0) curve.outCurve[at] = clampUnit(curve.outCurve[at] - up * 0.01f);
        }
    }
    // Each drag step sends the whole curve; the companion is told only on mouseUp.
    sendCurve();
    lastMouse = point;
    invalidate();
}

void PX_View_Multipoint::mouseUp(PX_Point point) {
    // The release point counts as a last drag step before the drag ends.
    mouseDrag(point);
    if (mode != kSampleMode && rubberBand) {
        const WaveView view = waveView(currentWave);
        const int32_t count = points();
        // The band only adds points, never clears them. The end handle at x = 1 selects point 0.
        for (int32_t i = 0; i <= count; ++i) {
            const int32_t p = i == count ? 0 : i;
            const PX_Point at = i == count ? screenOf(1.0f, mode == kOpenEndMode ? 1.0f : view.level[0])
                                           : screenOf(view.x[i], view.level[i]);
            if (band.holds(at) && !selection[p]) {
                selection[p] = 1;
                ++selectedCount;
            }
        }
    } else if (companion) {
        // After a drag in either mode, only the current wave's preview is marked stale.
        companion->markStale(currentWave);
    }
    rubberBand = false;
    dragMode = 0;
    invalidate();
}

//--- menu commands -----------------------------------------------------------------------------------

void PX_View_Multipoint::filterSamples(float self, float neighbours) {
    float* wave = samples + currentWave * kSamples;
    const auto peakOf = [wave] {
        float peak = 0.0f;
        for (int32_t k = 0; k < kSamples; ++k) peak = std::max(peak, std::fabs(wave[k]));
        return peak;
    };
    const float oldPeak = peakOf();
    for (int pass = 0; pass < 2; ++pass) {
        float before[kSamples];
        std::copy_n(wave, kSamples, before);
        for (int32_t k = 0; k < kSamples; ++k)
            wave[k] = neighbours * before[(k + kSamples - 1) % kSamples] + self * before[k] +
                      neighbours * before[(k + 1) % kSamples];
    }
    const float newPeak = peakOf();
    // An all-zero result is left as it is, with no division.
    if (newPeak > 0.0f)
        for (int32_t k = 0; k < kSamples; ++k) wave[k] *= oldPeak / newPeak;
}

void PX_View_Multipoint::maximizeSamples() {
    float* wave = samples + currentWave * kSamples;
    const auto [low, high] = std::minmax_element(wave, wave + kSamples);
    const float mn = *low, mx = *high;
    if (!(mx - mn > 0.0f)) return;
    for (int32_t k = 0; k < kSamples; ++k) wave[k] = (wave[k] - (mn + mx) / 2.0f) * 2.0f / (mx - mn);
}

// Sets the selected points after the first selected one onto the straight line through the first
// and last selected points; the last point lands on its own level.
void PX_View_Multipoint::lineUp() {
    const int32_t count = points();
    const int32_t base = currentWave * kPoints;
    int32_t first = -1, last = -1;
    for (int32_t i = 0; i < count; ++i)
        if (selection[i]) {
            if (first < 0) first = i;
            last = i;
        }
    if (first < 0) {
        PX_STD::print("damn, havn't found selected start...\n");
        return;
    }
    if (last < 0) {
        PX_STD::print("damn, havn't found selected end...\n");
        return;
    }
    const float xc = curve.x[base + first], yc = curve.level[base + first];
    float span = curve.x[base + last] - xc;
    // Two selected points sharing an x get a tiny span instead of a division by zero.
    if (span == 0.0f) span = 1e-9f;
    const float slope = (curve.level[base + last] - yc) / span;
    for (int32_t i = first + 1; i < count; ++i) {
        if (!selection[i]) continue;
        // When point 0 is among the selection, every selected point takes point 0's level instead
        // of the line.
        curve.level[base + i] =
            first == 0 ? curve.level[base] : clampUnit(yc + (curve.x[base + i] - xc) * slope);
    }
}

bool PX_View_Multipoint::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    // A dismissed menu (chosen 0 or below) or a missing item ends here with nothing done.
    if (chosen <= 0 || !item) return true;
    const auto* record = static_cast<const PX_MenuItem*>(item);
    const int32_t kind = record->value & 0xFFFF;
    const int32_t index = (record->value >> 16) & 0xFFFF;
    // Items of other owners or kinds, including those added by buildContextMenu, go to the base
    // class.
    if (owner != 0 || kind != kItemKind)
        return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
    const int32_t base = currentWave * kPoints;
    const int32_t count = points();
    switch (index) {
    case kCopyWaveset:
        // The copy takes both the curve and the samples, whatever the mode; paste replaces and
        // sends both.
        clipboard.curve = curve;
        std::copy(std::begin(samples), std::end(samples), clipboard.samples);
        clipboard.full = true;
        break;
    case kPasteWaveset:
        if (!clipboard.full) break;
        curve = clipboard.curve;
        std::copy(std::begin(clipboard.samples), std::end(clipboard.samples), samples);
        sendCurve();
        sendSamples();
        clearSelection();
        break;
    case kInsertPoint:
        insertPoint(insertPosition.x, insertPosition.y);
        sendCurve();
        markAllStale();
        break;
    case kRemovePoint:
        removePoint(removeIndex);
        sendCurve();
        break;
    case kSmooth:
    case kLinear:
    case kPeaks: {
        // These curve values feed Segment::at: 0 gives straight segments, 1/3 gives slopes taken
        // from the neighbouring levels, and -1 gives peaks.
        const float value = index == kSmooth ? 1.0f / 3.0f : index == kLinear ? 0.0f : -1.0f;
        for (int32_t p = 0; p < kPoints; ++p)
            if (selectedCount == 0 || selection[p])
                curve.inCurve[base + p] = curve.outCurve[base + p] = value;
        sendCurve();
        break;
    }
    case kDistribute:
        // Spaces the current wave's points evenly with point 0 left at 0; for example, with 4
        // points the others go to 0.25, 0.5 and 0.75.
        for (int32_t k = 1; k < count; ++k)
            curve.x[base + k] = static_cast<float>(k) / static_cast<float>(count);
        sendCurve();
        break;
    case kLineUp:
        if (selectedCount > 2)
            lineUp();
        else
            for (int32_t k = 1; k < count; ++k) curve.level[base + k] = curve.level[base];
        sendCurve();
        break;
    case kBlur:
        filterSamples(0.5f, 0.25f);
        sendSamples();
        break;
    case kSharpen:
        filterSamples(0.8f, -0.1f);
        sendSamples();
        break;
    case kMaximize:
        maximizeSamples();
        sendSamples();
        break;
    default:
        return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
    }
    invalidate();
    return true;
}

//--- drawing -----------------------------------------------------------------------------------------

void PX_View_Multipoint::strokeSegment(PX_Context* context, const Segment& s, int32_t pieces) {
    PX_Point line[26];
    pieces = std::clamp(pieces, 1, 25);
    for (int32_t n = 0; n <= pieces; ++n) {
        const float t = static_cast<float>(n) / static_cast<float>(pieces);
        line[n] = screenOf(s.x0 + (s.x1 - s.x0) * t, s.at(t));
    }
    context->strokePolyline(line, pieces + 1, 1.0f, false);
}

void PX_View_Multipoint::drawSampleEditor(PX_Context* context, int32_t h, float f) {
    const float cy = plot.y + plot.h / 2.0f + 0.5f;
    const float m = plot.h / 2.0f;
    const float* wave = samples + h * kSamples;
    // The last wave blends with itself, so at the top end the morph line shows that wave
    // unchanged.
    const float* towards = samples + std::min(h + 1, kWaves - 1) * kSamples;
    if (colours[kMorphCurve]) {
        PX_Point line[kSamples];
        for (int32_t k = 0; k < kSamples; ++k) {
            const float s = wave[k] + (towards[k] - wave[k]) * f;
            // Columns are spaced w / 127 apart, so the first and last samples sit on the plot's
            // edges.
            line[k] = {plot.x + 0.5f + static_cast<float>(k) * plot.w / 127.0f, cy - s * m};
        }
        context->setPaintColour(colours[kMorphCurve]);
        context->strokePolyline(line, kSamples, 1.0f, false);
    }
    if (colours[kLine]) {
        context->setPaintColour(colours[kLine]);
        for (int32_t k = 0; k < kSamples; ++k) {
            const float x = plot.x + 0.5f + static_cast<float>(k) * plot.w / 127.0f;
            // Bars rise from the middle row by each sample of wave h; a positive sample draws
            // upward.
            context->drawLine({x, plot.y + m}, {x, plot.y + m - wave[k] * m}, 1.0f);
        }
    }
}

void PX_View_Multipoint::drawPointEditor(PX_Context* context, int32_t h, float f) {
    const int32_t count = points();
    if (colours[kMorphCurve]) {
        // The morph line blends wave h with h + 1, point by point, and the last wave blends with
        // wave 0; every wave has the same count, so the points pair up.
        const WaveView a = waveView(h), b = waveView(h == kWaves - 1 ? 0 : h + 1);
        float x[kPoints], level[kPoints], in[kPoints], out[kPoints];
        for (int32_t p = 0; p < count; ++p) {
            x[p] = a.x[p] + (b.x[p] - a.x[p]) * f;
            level[p] = a.level[p] + (b.level[p] - a.level[p]) * f;
            in[p] = a.in[p] + (b.in[p] - a.in[p]) * f;
            out[p] = a.out[p] + (b.out[p] - a.out[p]) * f;
        }
        const WaveView morph{x, level, in, out};
        context->setPaintColour(colours[kMorphCurve]);
        for (int32_t i = 0; i < count; ++i) strokeSegment(context, segment(morph, i, count), 10);
    }
    const WaveView view = waveView(currentWave);
    if (colours[kLine]) {
        context->setPaintColour(colours[kLine]);
        for (int32_t i = 0; i < count; ++i) {
            const Segment s = segment(view, i, count);
            const float dx = (s.x1 - s.x0) * plot.w;
            // Wider segments get more pieces: 1 for zero width, 8 below 10 pixels, 25 above 80,
            // and 10 otherwise.
            strokeSegment(context, s, dx == 0.0f ? 1 : dx < 10.0f ? 8 : dx > 80.0f ? 25 : 10);
        }
    }
    for (int32_t i = 0; i <= count; ++i) {
        const bool end = i == count;
        const int32_t p = end ? 0 : i;
        // The end handle at x = 1 shares point 0's selection colour, since it stands for point 0;
        // a dot with no colour set is skipped.
        PX_Colour* colour = selection[p] ? colours[kSelectDot] : colours[kDot];
        if (!colour) continue;
        const PX_Point at = end ? screenOf(1.0f, mode == kOpenEndMode ? 1.0f : view.level[0])
                                : screenOf(view.x[i], view.level[i]);
        context->setPaintColour(colour);
        context->fillRect({at.x - 2.0f, at.y - 2.0f, 5.0f, 5.0f});
    }
}

void PX_View_Multipoint::draw(PX_Context* context) {
    if (!context) return;
    context->pushClip();
    context->clipRect(bounds);
    // The frame and title are drawn even when the plot has no room; only the graph needs it.
    const bool room = updatePlot();
    if (colours[kBackground]) {
        context->setPaintColour(colours[kBackground]);
        context->fillRect(bounds);
    }
    if (colours[kBorder]) {
        context->setPaintColour(colours[kBorder]);
        context->drawRect({bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f}, 0.8f);
    }
    if (graphics[0]) graphics[0]->draw(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    if (colours[kText]) {
        char title[24];
        // The title counts waves from 1.
        std::snprintf(title, sizeof title, "Wave %d", currentWave + 1);
        context->setPaintColour(colours[kText]);
        context->setFontSize(32.0f);
        context->drawText(title, plot, 1, true);
    }
    if (room) {
        // "Select" may name waves beyond the 16: the drawing stays within them.
        const float offset = std::isfinite(selectOffset) ? std::clamp(selectOffset, 0.0f, 1e6f) : 0.0f;
        // The whole part of the offset picks wave h and the fraction picks the blend. For example,
        // an offset of 2.6 blends wave 2 towards wave 3 at 0.6, while the lines and dots show
        // currentWave, which is 3.
        const float whole = std::trunc(offset);
        const int32_t h = std::min(static_cast<int32_t>(whole), kWaves - 1);
        const float f = std::clamp(offset - whole, 0.0f, 1.0f);
        if (mode == kSampleMode)
            drawSampleEditor(context, h, f);
        else
            drawPointEditor(context, h, f);
    }
    // The rubber band is drawn last, over the graph.
    if (rubberBand && colours[kSelectDot]) {
        context->setPaintColour(colours[kSelectDot]);
        context->drawRect(band, 1.0f);
    }
    context->popClip();
}
