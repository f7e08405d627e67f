/*
 * Draws an equaliser whose band layout is read from the text of the "EQ Mode" parameter's values.
 * On the first draw with ports connected, initializeFilterConfigurations asks the provider for
 * each whole mode value's text and turns each name found in the layout table into a
 * FilterConfiguration. switchEqMode, reached through setParameterValue and timer, copies the
 * matching filter type codes into filterTypes or takes the six-band fallback. Other ports go to
 * the copies, from which buildCurve sums each band's response into the edited and read-back
 * curves. Handles are hit-tested for dragging, and a right click elsewhere opens a menu of the
 * mode values.
 */
#include "PX_View/editors/PX_View_GenericEQ_View.h"

#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/editors/PX_EditorHelpers.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// A namespace-scope array with external linkage, handed to the base as this view's scrapbook, so
// all GenericEQ views share the same 25 floats.
std::array<float, 25> EQ6_ViewScrapbook{};

namespace {

// Built once from eight band names and no Q names (nullptr), so all instances share one table and
// init keeps a valid pointer.
const std::vector<PX_PortDefinition>& declaredPorts() {
    static const char* const kBandNames[] = {"band1", "band2", "band3", "band4",
                                             "band5", "band6", "band7", "band8"};
    static const std::vector<PX_PortDefinition> table =
        PX_EQViewBase::portTable(PX_View_GenericEQ_View::kBands, kBandNames, nullptr);
    return table;
}
// Thirteen colour slots in Slot order: four general ones, eight band colours, then the gain
// handle's. Names are looked up exactly as written here.
constexpr char kColours[][32] = {"Background",      "Border",          "Value",           "Meter",
                                 "EQ6_ViewHandle1", "EQ6_ViewHandle2", "EQ6_ViewHandle3", "EQ6_ViewHandle4",
                                 "EQ6_ViewHandle5", "EQ6_ViewHandle6", "EQ6_ViewHandle7", "EQ6_ViewHandle8",
                                 "GainHanlde"};
constexpr char kGraphics[][32] = {"EQ6_ViewBackground"};
// Indices into colours matching the order of kColours; band b uses kFirstBandColour + b.
enum Slot : int32_t {
    kBackground = 0,
    kBorder = 1,
    kValue = 2,
    kMeter = 3,
    kFirstBandColour = 4,
    kGainColour = 12
};

// The layouts by name, band 1 first.
struct NamedLayout {
    // Compared with strcmp against the provider's text of a mode value, so only an exact,
    // case-sensitive match selects the layout.
    const char* name;
    // How many leading entries of types are copied into a configuration.
    int32_t length;
    // Filter type codes, read by addBand's table: 0 peak, 1 band pass, 2 low shelf, 3 low pass, 4
    // high shelf, 5 high pass.
    int32_t types[6];
};
// For example "LP-BP-BP-HP" becomes {3, 1, 1, 5}: a low pass, two band passes and a high pass.
constexpr NamedLayout kNamedLayouts[] = {
    {"4 Peaks", 4, {0, 0, 0, 0}},
    {"LS-Peak-Peak-HS", 4, {2, 0, 0, 4}},
    {"LS-P-P-P-P-HS", 6, {2, 0, 0, 0, 0, 4}},
    {"LP-BP-BP-HP", 4, {3, 1, 1, 5}},
    {"4 Bandpasses", 4, {1, 1, 1, 1}},
    {"Panned Bandpasses", 4, {1, 1, 1, 1}},
};
// Six bands by the same codes: a low shelf, four peaks and a high shelf. It is used until a mode
// matches and whenever no configuration has the mode's id.
constexpr int32_t kFallback[] = {2, 0, 0, 0, 0, 4};

// Band hit boxes are 15% larger than the drawn handle on each axis.
constexpr float kHitScale = 1.15f;
// Drawing clamps the output gain to ±24. Beyond that the hit box jumps to ±28 (kHitGainBeyond), so
// an output of 30 draws at 24 but is hit at 28.
constexpr float kDrawnGainLimit = 24.0f;
constexpr float kHitGainBeyond = 28.0f;
// The gain triangle's corners in units of the gain handle's box.
constexpr PX_Point kGainTriangle[] = {{0.0f, 0.5f}, {1.0f, 0.0f}, {1.0f, 1.0f}};

using PX_EditorHelpers::menuValue;
using PX_EditorHelpers::truncated;

// Half-open on the right and bottom edges. A rectangle with zero or negative size contains
// nothing, which is what makes bandHitRect's empty answer never hit.
bool contains(const PX_Rect& r, PX_Point p) {
    return r.w > 0.0f && r.h > 0.0f && p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

// The whole values from the parameter's minimum to its maximum; none for a range that is not finite.
int32_t valueCount(const ParameterInfo& info) {
    // A NaN, infinite or reversed range yields 0 values. Otherwise a range of 0 to 5 yields 6.
    if (!std::isfinite(info.minValue) || !std::isfinite(info.maxValue) || info.maxValue < info.minValue)
        return 0;
    return truncated(info.maxValue - info.minValue) + 1;
}

} // namespace

PX_View_GenericEQ_View::PX_View_GenericEQ_View(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_EQViewBase(viewManager, rect, kBands, EQ6_ViewScrapbook.data()) {
    creator = &create;
    PX_STD::Sprintf(name, "EQ_Generic_View %d", serialNumber);
    init(0, static_cast<int32_t>(declaredPorts().size()), declaredPorts().data(), 0, nullptr, 13, kColours, 1,
         kGraphics, true);
    // Logs the index and name of each declared port.
    for (const PX_PortDefinition& port : declaredPorts()) PX_STD::print("info %d: %s", port.index, port.name);
    // Starting at 1 keeps 100 / i finite, and the copies of port 0 and its read-back are left
    // untouched. Ports 1, 2 and 3 and their twins start at 100, 50 and about 33.3.
    for (int32_t i = 1; i < kBands; ++i) {
        copies[static_cast<std::size_t>(i)] = 100.0f / static_cast<float>(i);
        copies[static_cast<std::size_t>(kValuePorts + i)] = 100.0f / static_cast<float>(i);
    }
    // Every band starts with the same handle size, kHandleSize, which drives both its drawn radius
    // and its hit box.
    handleSizes.fill(kHandleSize);
    // The band types are set by the first layout switch; until then the fallback layout's.
    takeFallbackLayout();
    // Sets sx, sy and shapeScale so pointCount and the hit boxes are valid before the first draw.
    updateScale();
}

PX_View_GenericEQ_View::~PX_View_GenericEQ_View() = default;

PX_ViewControl* PX_View_GenericEQ_View::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_GenericEQ_View(viewManager, rect);
}

const PX_ControlPrototype* PX_View_GenericEQ_View::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("GenericEQ_View");
}

std::array<PX_View_GenericEQ_View::MenuLayout, PX_View_GenericEQ_View::kMaxMenuLayouts>&
PX_View_GenericEQ_View::menuLayouts() {
    // One table for the process, shared by all instances. The addresses of its entries are the
    // menu items' targets, which performMenuCommand matches by identity.
    static std::array<MenuLayout, kMaxMenuLayouts> table{};
    return table;
}

int32_t PX_View_GenericEQ_View::getPropertyDescriptors(PX_PropertyDescriptor* descriptors, int32_t room) {
    // Each descriptor's member points at a field of this instance, with the range, default and
    // step given here.
    const auto describe = [](const char* name, float* member, float lo, float hi, float initial, float step) {
        PX_PropertyDescriptor d;
        PX_STD::StrncpyWhole(d.name, name, static_cast<int32_t>(sizeof d.name));
        d.member = member;
        d.minValue = lo;
        d.maxValue = hi;
        d.defaultValue = initial;
        d.step = step;
        return d;
    };
    // append answers the new count, so the second descriptor is appended after the first and the
    // total is returned.
    int32_t n = PX_PropertyDescriptor::append(
        descriptors, 0, room, describe("MeterLineWidth", &meterLineWidth, 0.1f, 10.0f, 0.1f, 0.01f));
    return PX_PropertyDescriptor::append(descriptors, n, room,
                                         describe("FillEQAlpha", &fillEQAlpha, 0.0f, 1.0f, 0.25f, 0.02f));
}

//--- size --------------------------------------------------------------------------------------------

void PX_View_GenericEQ_View::updateScale() {
    // The factors are the bounds over the reference size, so a control twice the reference width
    // gets sx 2.
    sx = bounds.w / kReferenceWidth;
    sy = bounds.h / kReferenceHeight;
    shapeScale = PX_EQShapeScale::forSize(sx, sy);
}

void PX_View_GenericEQ_View::inset(float left, float top, float right, float bottom, bool withSelection) {
    PX_ViewControl::inset(left, top, right, bottom, withSelection);
    updateScale();
}

void PX_View_GenericEQ_View::scale(float factorX, float factorY, bool withSiblings, bool withSelection) {
    PX_ViewControl::scale(factorX, factorY, withSiblings, withSelection);
    updateScale();
}

int32_t PX_View_GenericEQ_View::pointCount() const {
    // 101 curve points per whole unit of sx, clamped to 0 to kMaxWholeScale. An sx of 2 gives 202
    // points, and a zero factor gives none, so no curve is drawn.
    return 101 * std::clamp(truncated(sx), 0, kMaxWholeScale);
}

//--- values ------------------------------------------------------------------------------------------

void PX_View_GenericEQ_View::setParameterValue(int32_t port, const float* value) {
    // The base is informed first. A non-null value on the mode port is rounded to the nearest
    // whole id for switchEqMode. Every other port, and a null mode value, goes to storeCopy.
    PX_ViewControl::setParameterValue(port, value);
    if (value && port == kModePort)
        switchEqMode(PX_EditorHelpers::nearest(*value));
    else
        storeCopy(port, value);
}

void PX_View_GenericEQ_View::timer() {
    // Read-backs are polled on each tick. The mode is then re-entered when the module's value
    // differs from eqModeId, but only once configurations exist, since switchEqMode ignores calls
    // before that.
    pollReadBacks();
    if (filterConfigurationsInitialized && getParamInfo(kModePort))
        if (const float* mode = PX_ViewControl::getParameterValue(kModePort))
            if (PX_EditorHelpers::nearest(*mode) != eqModeId) setParameterValue(kModePort, mode);
}

//--- layouts -----------------------------------------------------------------------------------------

void PX_View_GenericEQ_View::addFilterConfigurationForName(int32_t id, const char* layoutName) {
    // A null name becomes an empty text, which equals none of the table's names and so ends in the
    // error print.
    const char* text = layoutName ? layoutName : "";
    PX_STD::print("addFilterConfigurationForName is called with id %d and string %s", id, text);
    // The first exact name match adds a configuration and returns. A name not in the table adds
    // nothing, so that mode id later falls back to the six-band layout.
    for (const NamedLayout& layout : kNamedLayouts)
        if (std::strcmp(layout.name, text) == 0) {
            auto configuration = std::make_unique<FilterConfiguration>();
            configuration->id = id;
            configuration->filterTypes.assign(layout.types, layout.types + layout.length);
            PX_STD::print("adding configuration for id %d, %s", id, text);
            configurations.push_back(std::move(configuration));
            return;
        }
    PX_STD::print("Error: no configuration found for mode: %s.", text);
}

void PX_View_GenericEQ_View::initializeFilterConfigurations() {
    PX_STD::print("called initializeFilterConfigurations");
    const ParameterInfo* info = getParamInfo(kModePort);
    if (!info) {
        PX_STD::print("no ports yet?");
        return;
    }
    // Only integer parameters are enumerated. For any other kind no configurations are made, yet
    // the flag below is still set, so each later switch takes the fallback.
    if (info->getKind() == k_integer) {
        int32_t count = valueCount(*info);
        // Values beyond kMaxLayoutValues are not read as layouts at all.
        if (count > kMaxLayoutValues) {
            PX_STD::print("%s: \"EQ Mode\" has %d values, the first %d are read as layouts", name, count,
                          kMaxLayoutValues);
            count = kMaxLayoutValues;
        }
        PX_View_Interface* provider = getProvider();
        for (int32_t i = 0; i < count; ++i) {
            // The id is the minimum plus the index, so a mode running from 1 to 3 gives ids 1, 2
            // and 3. Without a provider the text stays empty and nothing matches.
            const float v = info->minValue + static_cast<float>(i);
            char text[64] = {};
            if (provider)
                provider->getParameterText(info->ParamID, &v, text, static_cast<int32_t>(sizeof text));
            addFilterConfigurationForName(truncated(v), text);
        }
    }
    // Set even when nothing matched, so the enumeration runs once. The early return above leaves
    // it unset, so the next draw tries again.
    filterConfigurationsInitialized = true;
}

void PX_View_GenericEQ_View::takeFallbackLayout() {
    // Six bands. filterTypes is zeroed first so the entries beyond the sixth hold code 0, though
    // bandCount keeps them from being drawn.
    bandCount = static_cast<int32_t>(std::size(kFallback));
    filterTypes.fill(0);
    std::copy(std::begin(kFallback), std::end(kFallback), filterTypes.begin());
}

void PX_View_GenericEQ_View::switchEqMode(int32_t id) {
    if (!filterConfigurationsInitialized) {
        PX_STD::print("call ignored, isFilterConfigurationInitialized is false");
        return;
    }
    // Re-entering the current id is a no-op and does not repaint.
    if (id == eqModeId) return;
    PX_STD::print("searching eq mode for id %d", id);
    bool found = false;
    // The loop does not stop at a match, so when ids repeat the last matching configuration
    // decides.
    for (const auto& configuration : configurations)
        if (configuration->id == id) {
            // Clamped to kBands so a long layout cannot write past filterTypes.
            bandCount = std::min(configuration->length(), kBands);
            filterTypes.fill(0);
            std::copy_n(configuration->filterTypes.begin(), bandCount, filterTypes.begin());
            PX_STD::print("found eq mode and switched");
            found = true;
        }
    if (!found) {
        PX_STD::print("no matching filter configuration found for mode: %d. will use 6 band as fallback", id);
        takeFallbackLayout();
    }
    // Stored even after the fallback, so timer sees the id as current and does not switch again on
    // every tick.
    eqModeId = id;
    invalidate();
}

//--- curves ------------------------------------------------------------------------------------------

void PX_View_GenericEQ_View::addBand(PX_EQPoint* points, int32_t count, float frequency, float amount,
                                     float q, int32_t filterType) {
    // The shapes by filter type code.
    constexpr PX_EQShape kShapes[] = {PX_EQShape::kPeak,    PX_EQShape::kBandPass,  PX_EQShape::kLowShelf,
                                      PX_EQShape::kLowPass, PX_EQShape::kHighShelf, PX_EQShape::kHighPass};
    // A code outside 0 to 5 adds nothing, and that band leaves the curve flat.
    if (filterType >= 0 && filterType < static_cast<int32_t>(std::size(kShapes)))
        addShape(kShapes[filterType], points, count, frequency, amount, q);
}

float PX_View_GenericEQ_View::baseline(bool readBack) const {
    // Ids 2 and above draw from a baseline 10 px above the bottom edge. Lower ids draw around the
    // vertical centre.
    if (eqModeId >= 2) return bounds.y + bounds.h - 10.0f;
    const float centre = bounds.y + (bounds.h - 1.0f) / 2.0f;
    // In those lower modes the read-back curve is lifted by twice the read-back output gain, so an
    // output of 3 moves it 6 px up.
    return readBack ? centre - 2.0f * copies[static_cast<std::size_t>(kValuePorts + outputPort())] : centre;
}

const std::vector<PX_EQPoint>& PX_View_GenericEQ_View::computeCurve(bool readBack) {
    return buildCurve(readBack, nullptr);
}

// The curve of the copies; with a context, each band's contribution of the value curve is filled
// in the band's colour on the way.
const std::vector<PX_EQPoint>& PX_View_GenericEQ_View::buildCurve(bool readBack, PX_Context* fills) {
    // Points run 2 px apart from the left margin. fill holds one point per curve point plus two
    // closing points on the baseline, one at each end.
    const int32_t n = pointCount();
    const std::size_t base = readBack ? static_cast<std::size_t>(kValuePorts) : 0;
    const float b0 = baseline(readBack);
    const float left = bounds.x + margin * sx;
    curve.resize(static_cast<std::size_t>(n));
    fill.resize(static_cast<std::size_t>(n) + 2);
    for (int32_t j = 0; j < n; ++j)
        curve[static_cast<std::size_t>(j)] = {left + 2.0f * static_cast<float>(j), b0};
    // An empty curve returns here, before curve.back() is read for the closing point.
    if (n == 0) return curve;
    fill.front() = {left, b0};
    fill.back() = {curve.back().x, b0};
    for (int32_t b = 0; b < bandCount; ++b) {
        // Each band starts from a zero response in fill. addBand accumulates only that band's
        // contribution there, and it is then summed into the curve.
        for (int32_t j = 0; j < n; ++j)
            fill[static_cast<std::size_t>(j) + 1] = {curve[static_cast<std::size_t>(j)].x, 0.0f};
        const auto copy = [&](int32_t port) { return copies[base + static_cast<std::size_t>(port)]; };
        // The frequency copy is scaled by sx and the gain copy doubled; the Q copy goes in
        // unscaled. The read-back pass reads the copies offset by kValuePorts.
        addBand(fill.data() + 1, n, copy(b) * sx, copy(gainPort(b)) * 2.0f, copy(qPort(b)),
                filterTypes[static_cast<std::size_t>(b)]);
        for (int32_t j = 0; j < n; ++j) {
            PX_EQPoint& p = fill[static_cast<std::size_t>(j) + 1];
            curve[static_cast<std::size_t>(j)].y += p.y;
            // Shifting by the baseline turns the band's response into a polygon that closes on the
            // baseline through the two end points.
            p.y += b0;
        }
        PX_Colour* colour = colours[static_cast<std::size_t>(kFirstBandColour + b)];
        // Fills appear only on the value pass (draw passes a context there and none for the
        // read-back) and only for a band with a colour.
        if (fills && colour) {
            fills->setCompositeMode(1);
            fills->setPaintColour(colour->getRed(), colour->getGreen(), colour->getBlue(), fillAlpha());
            std::vector<PX_Point> polygon(fill.size());
            for (std::size_t i = 0; i < fill.size(); ++i) polygon[i] = {fill[i].x, fill[i].y};
            fills->fillPolygon(polygon.data(), static_cast<int32_t>(polygon.size()));
        }
    }
    return curve;
}

//--- drawing -----------------------------------------------------------------------------------------

float PX_View_GenericEQ_View::lineWidth() const {
    // A non-finite width falls back to 1. Otherwise it is held to the descriptor's range of 0.1 to
    // 10.
    return std::isfinite(meterLineWidth) ? std::clamp(meterLineWidth, 0.1f, 10.0f) : 1.0f;
}

float PX_View_GenericEQ_View::fillAlpha() const {
    // A non-finite alpha falls back to the descriptor default of 0.25. Otherwise it is clamped to
    // 0 to 1.
    return std::isfinite(fillEQAlpha) ? std::clamp(fillEQAlpha, 0.0f, 1.0f) : 0.25f;
}

PX_Point PX_View_GenericEQ_View::handleCentre(int32_t band) const {
    const float s = handleSizes[static_cast<std::size_t>(band)];
    // The x position follows the band's frequency copy at the same 2 px per unit, times sx, as the
    // curve.
    float x = bounds.x + margin * sx + 2.0f * copies[static_cast<std::size_t>(band)] * sx;
    // The last band is pulled left so its handle stays half a handle inside the right margin.
    if (band == bandCount - 1) x = std::min(x, bounds.x - margin * sx + bounds.w - s * 0.5f * sx);
    return {x, bounds.y + (bounds.h - 1.0f) / 2.0f -
                   2.0f * copies[static_cast<std::size_t>(gainPort(band))] * sy};
}

void PX_View_GenericEQ_View::drawHandles(PX_Context* context) {
    for (int32_t b = 0; b < bandCount; ++b) {
        const float s = handleSizes[static_cast<std::size_t>(b)];
        const PX_Point c = handleCentre(b);
        PX_Colour* colour = colours[static_cast<std::size_t>(kFirstBandColour + b)];
        if (colour)
            context->setPaintColour(colour);
        else
            context->setPaintColour(0xFFFFFFFFu);
        context->drawArc(c, 0.0f, s * 0.5f * sy, 0.0f, 360.0f);
        // A band without a colour gets only the white disc. A coloured band also gets an 85%
        // darker ring and a faint highlight offset up and to the left.
        if (!colour) continue;
        context->setPaintColour(colour->getRed() * 0.85f, colour->getGreen() * 0.85f,
                                colour->getBlue() * 0.85f, 0.8f);
        context->drawArc(c, s * 0.45f * sy, s * 0.5f * sy, 0.0f, 360.0f);
        const float o = s * 0.2f * sy;
        context->setPaintColour(1.0f, 1.0f, 1.0f, 0.1f);
        context->drawArc({c.x - o, c.y - o}, 0.0f, o, 0.0f, 360.0f);
    }
    if (PX_Colour* colour = colours[kGainColour])
        context->setPaintColour(colour);
    else
        context->setPaintColour(0xFFFFFFFFu);
    // The triangle follows the output gain at 2 px per unit, scaled by sy, but stops at ±24.
    const float o =
        std::clamp(copies[static_cast<std::size_t>(outputPort())], -kDrawnGainLimit, kDrawnGainLimit);
    PX_Point triangle[3];
    for (std::size_t i = 0; i < 3; ++i)
        triangle[i] = {(kGainTriangle[i].x * kGainBox + margin) * sx + bounds.x + bounds.w - kGainBox * sx,
                       (kGainTriangle[i].y * kGainBox + margin) * sy + bounds.y + (bounds.h - 1.0f) / 2.0f -
                           kGainBox * sy - 2.0f * o * sy};
    context->fillPolygon(triangle, 3);
}

void PX_View_GenericEQ_View::draw(PX_Context* context) {
    if (!context) return;
    // Done lazily because the mode's info may be missing until ports are connected;
    // initializeFilterConfigurations then returns early and is retried on the next draw.
    if (!filterConfigurationsInitialized) initializeFilterConfigurations();
    // The factors follow the bounds however they were set (not only by inset and scale).
    updateScale();
    context->pushClip();
    context->clipRect(bounds);
    if (graphics[0]) graphics[0]->draw(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    drawFace(context, colours[kBackground], colours[kBorder]);
    // The value curve is built first, with its band fills drawn as it is built, and the read-back
    // curve is drawn over it. A pass whose colour slot is empty is skipped entirely.
    for (const bool readBack : {false, true}) {
        PX_Colour* colour = colours[readBack ? kMeter : kValue];
        if (!colour) continue;
        const std::vector<PX_EQPoint>& points = buildCurve(readBack, readBack ? nullptr : context);
        context->setPaintColour(colour);
        for (std::size_t i = 1; i < points.size(); ++i)
            context->drawLine({points[i - 1].x, points[i - 1].y}, {points[i].x, points[i].y}, lineWidth());
    }
    drawHandles(context);
    context->popClip();
}

//--- mouse -------------------------------------------------------------------------------------------

PX_Rect PX_View_GenericEQ_View::bandHitRect(int32_t band) const {
    // A band outside the current layout gets an empty rectangle, which contains never hits.
    if (band < 0 || band >= bandCount) return {};
    const float s = handleSizes[static_cast<std::size_t>(band)];
    const float m = s * sx * kHitScale, o = s * sy * kHitScale;
    float left = bounds.x + margin * sx + 2.0f * copies[static_cast<std::size_t>(band)] * sx - m / 2.0f;
    // The same right-edge clamp as handleCentre, but by the full scaled handle width.
    if (band == bandCount - 1) left = std::min(left, bounds.x - margin * sx + bounds.w - s * sx);
    const float top = bounds.y + margin * sy + (bounds.h - 2.0f * margin * sy) / 2.0f - o / 2.0f -
                      2.0f * copies[static_cast<std::size_t>(gainPort(band))] * sy;
    return {left, top, m, o};
}

PX_Rect PX_View_GenericEQ_View::gainHitRect() const {
    float o = copies[static_cast<std::size_t>(outputPort())];
    // Beyond the drawn ±24 limit the box is placed at ±28.
    if (o > kDrawnGainLimit) o = kHitGainBeyond;
    if (o < -kDrawnGainLimit) o = -kHitGainBeyond;
    return {bounds.x + bounds.w - kGainBox,
            bounds.y + (bounds.h - 1.0f) / 2.0f - kGainBox / 2.0f - 2.0f * o * sy, kGainBox, kGainBox};
}

bool PX_View_GenericEQ_View::mouseDown(PX_Point point, int32_t modifiers) {
    // Alt-click enters the current edited copies of ports 0 to kValuePorts - 1 as values and
    // starts no drag.
    if ((modifiers & PX_Modifier::kAlt) != 0) {
        const std::vector<float> own(copies.begin(), copies.begin() + kValuePorts);
        enterValues(own.data());
        return false;
    }
    lastY = point.y;
    const bool right = (modifiers & PX_Modifier::kRightButton) != 0;
    selectedHandle = -1;
    // The first band in order whose box contains the point wins. The gain handle, numbered
    // bandCount, is tried only when no band was hit.
    for (int32_t b = 0; b < bandCount && selectedHandle < 0; ++b)
        if (contains(bandHitRect(b), point)) selectedHandle = b;
    if (selectedHandle < 0 && contains(gainHitRect(), point)) selectedHandle = bandCount;
    if (selectedHandle >= 0) {
        // A right-button press on a handle drags its Q instead of its position.
        qDrag = right;
        return true;
    }
    // A left click on empty space is consumed and does nothing.
    if (!right || !viewMan) return true;
    beginValueMenu(point);
    const ParameterInfo* mode = getParamInfo(kModePort);
    const int32_t count = mode && mode->getKind() == k_integer ? valueCount(*mode) : 0;
    // Mode values are listed only when there are at least two.
    if (count >= 2) {
        if (count > kMaxMenuLayouts)
            PX_STD::print("%s: \"EQ Mode\" has %d values, the menu lists the first %d", name, count,
                          kMaxMenuLayouts);
        viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
        PX_View_Interface* provider = getProvider();
        auto& entries = menuLayouts();
        for (int32_t i = 0; i < std::min(count, kMaxMenuLayouts); ++i) {
            MenuLayout& entry = entries[static_cast<std::size_t>(i)];
            // Each entry is reset before it is reused. Every item shares the kFirstLayout value,
            // and the entry's address is what tells the items apart.
            entry = {};
            entry.position = i;
            const float v = mode->minValue + static_cast<float>(i);
            if (provider)
                provider->getParameterText(mode->ParamID, &v, entry.text,
                                           static_cast<int32_t>(sizeof entry.text));
            viewMan->addMenuItem(0, menuValue(kFirstLayout, kItemKind), entry.text, 0, 0, &entry);
        }
    }
    viewMan->showMenu(0);
    return false;
}

void PX_View_GenericEQ_View::mouseDrag(PX_Point point) {
    dragHandle(point, sx, sy);
}

//--- menus -------------------------------------------------------------------------------------------

bool PX_View_GenericEQ_View::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    // Items not recognised by menuItemOf (answer 0) go to the base, and other items of this view
    // go to valueCommand.
    const int32_t k = menuItemOf(owner, chosen, item);
    if (k == 0) return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
    if (k != kFirstLayout) {
        valueCommand(k);
        return true;
    }
    // The entry's position among the values, from the menu's own table only.
    const auto& entries = menuLayouts();
    // The target is accepted only if it is one of the menuLayouts entries. An unknown target
    // changes nothing, but the command still counts as handled.
    const void* target = static_cast<const PX_MenuItem*>(item)->target;
    for (const MenuLayout& entry : entries)
        if (&entry == target) {
            const ParameterInfo* mode = getParamInfo(kModePort);
            // A missing or non-finite minimum counts as 0. With a minimum of 1, position 2 enters
            // mode value 3.
            const float minimum = mode && std::isfinite(mode->minValue) ? mode->minValue : 0.0f;
            PX_STD::print("handled perform menue is called. switching eq mode to %d", entry.position);
            // The value at that position: the position itself when the values start at 0.
            enterValue(kModePort, minimum + static_cast<float>(entry.position));
        }
    return true;
}
