/*
 * Edits up to four multi-segment envelopes bound to the MSEG ports: it shows the current one in
 * full and shades the other bound, active ones. Each phase port drives a playback marker for its
 * envelope. setParameterValue copies incoming blocks into envelopes, the mouse handlers and menu
 * commands edit record() in place, and sendRecord writes the whole record back to the current
 * port. Pixels map to time through zoom and scroll, which snapView derives from requestedRange and
 * requestedScroll. mouseDown sets dragMode, mouseDrag acts on it and mouseUp clears it; the
 * clipboard is static and shared by every instance.
 */
#include "PX_View/editors/PX_View_MultiStage.h"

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

namespace {

using PX_EditorHelpers::menuValue;

// Ports 0 to 3 take envelope blocks and 4 to 7 take meter values; the phase of envelope e is read
// from kFirstPhasePort + e.
constexpr int32_t kEnvelopeKinds[] = {static_cast<int32_t>(PX_ComplexType::kEnvelope)};
constexpr int32_t kMeterKinds[] = {k_meter};
constexpr PX_PortDefinition kPorts[] = {{0, "MSEG1", 1, kEnvelopeKinds}, {1, "MSEG2", 1, kEnvelopeKinds},
                                        {2, "MSEG3", 1, kEnvelopeKinds}, {3, "MSEG4", 1, kEnvelopeKinds},
                                        {4, "Phase1", 1, kMeterKinds},   {5, "Phase2", 1, kMeterKinds},
                                        {6, "Phase3", 1, kMeterKinds},   {7, "Phase4", 1, kMeterKinds}};
// Thirteen colour names in slot order, matching the count passed to init.
constexpr char kColours[][32] = {"Background", "Border",    "Dot",        "Line",       "Text",
                                 "SelectDot",  "Grid",      "SelectLoop", "LoopRegion", "ShadeEnv",
                                 "LoopPoint",  "PhaseLine", "OffLine"};
// Graphic 0 is drawn over the graph; slots kTabSlot to kTabSlot + 2 hold the three tool tabs.
constexpr char kGraphics[][32] = {"Background", "EnvDrag0", "EnvDrag1", "EnvDrag2", "MultiEnv"};
constexpr int32_t kTabSlot = 1;
constexpr char kLayerOffsetName[32] = "layerOffset";

struct MenuEntry {
    const char* text;
    int32_t value;
};
// Each entry's value is stored in unitSnap, valueSnap or pointerMode when it is chosen.
constexpr MenuEntry kUnitSnaps[] = {
    {"Unit snap off", 0}, {"Unit snap 3", 3}, {"Unit snap 4", 4}, {"Unit snap 6", 6}, {"Unit snap 8", 8}};
constexpr MenuEntry kValueSnaps[] = {{"Value snap off", 0}, {"Value snap 12", 12}, {"Value snap 24", 24},
                                     {"Value snap 36", 36}, {"Value snap 48", 48}, {"Value snap 15", 15}};
constexpr MenuEntry kPointerModes[] = {{"Pointer off", 0}, {"Pointer coarse", 1}, {"Pointer fine", 2}};

// The graph inside the bounds, and the strips around it.
constexpr float kGraphLeft = 5.0f, kGraphTop = 12.0f, kGraphShrinkW = 10.0f, kGraphShrinkH = 28.0f;
constexpr float kLoopBarHeight = 12.0f;
constexpr float kLoopBarHit = 10.0f;
constexpr float kTabStrip = 14.0f;
// Squared distance, so a point is hit within 7 pixels of the mouse.
constexpr float kPointRadiusSquared = 49.0f;
constexpr float kLoopMarkerReach = 8.0f;
constexpr float kLevelReach = 6.0f;

// Rounds to the nearest 1/steps and caps the result at top; with steps 4, 2.3 gives floor(9.7) / 4
// = 2.25.
float snapped(float v, float steps, float top) {
    return std::min(std::floor(v * steps + 0.5f) / steps, top);
}

bool finitePoint(const PX_Point& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

// Static, so a copy made in one instance can be pasted in another.
PX_EnvelopeRecord PX_View_MultiStage::clipboard = {};
bool PX_View_MultiStage::clipboardFull = false;

// Only the segment count and the loop indices are checked; point times and levels are not.
bool PX_EnvelopeRecord::isEditable() const {
    return numSegments >= 1 && numSegments <= kMaxSegments && loopStart >= 0 && loopEnd <= numSegments &&
           loopStart <= loopEnd;
}

// n segments use points 0 to n; every slot gets time j, so the 17 points of the default's 16
// segments sit one unit apart at level 0, with the loop from point 4 to point 12.
PX_EnvelopeRecord PX_View_MultiStage::defaultRecord() {
    PX_EnvelopeRecord r = {};
    r.numSegments = 16;
    r.loopStart = 4;
    r.loopEnd = 12;
    for (int32_t j = 0; j < PX_EnvelopeRecord::kMaxSegments; ++j)
        r.points[j] = {static_cast<float>(j), 0.0f, 0.0f, -0.3f};
    return r;
}

PX_View_MultiStage::PX_View_MultiStage(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "MultiStage %d", serialNumber);
    // 8 ports, 13 colours and 5 graphics; every envelope starts as the default until a block
    // arrives.
    init(0, 8, kPorts, 0, nullptr, 13, kColours, 5, kGraphics, true);
    for (PX_EnvelopeRecord& env : envelopes) env = defaultRecord();
    visible = true;
}

PX_ViewControl* PX_View_MultiStage::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_MultiStage(viewManager, rect);
}

const PX_ControlPrototype* PX_View_MultiStage::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("MultiStage");
}

int32_t PX_View_MultiStage::getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) {
    int32_t n = PX_ViewControl::getPropertyDescriptors(list, room);
    PX_PropertyDescriptor d;
    d.type = PX_PropertyDescriptor::kInteger;
    std::memcpy(d.name, kLayerOffsetName, sizeof d.name);
    d.member = &layerOffset;
    d.minValue = 0.0f;
    // setVisible subtracts layerOffset from the lowest layer bit to find the envelope to show.
    d.maxValue = 28.0f;
    d.step = 1.0f;
    return PX_PropertyDescriptor::append(list, n, room, d);
}

//--- records and settings ----------------------------------------------------------------------------

void PX_View_MultiStage::readSettings() {
    // Tool sits in bits 0 to 2, capped at 2, unit snap in bits 8 to 14 and value snap in bits 16
    // to 22; for example 0x0C0401 gives tool 1, unit snap 4 and value snap 12.
    const int32_t settings = record().settings;
    tool = std::min(settings & 7, 2);
    unitSnap = static_cast<float>((settings >> 8) & 0x7F);
    valueSnap = static_cast<float>((settings >> 16) & 0x7F);
}

void PX_View_MultiStage::writeSettings() {
    // The inverse of readSettings; edit clamps both snaps to 0 to 127, so each fits its seven
    // bits.
    record().settings = tool | static_cast<int32_t>(unitSnap) << 8 | static_cast<int32_t>(valueSnap) << 16;
}

bool PX_View_MultiStage::editable() {
    if (record().isEditable()) return true;
    // Logged once per envelope, until a new block for it clears the flag.
    if (!recordLogged[current])
        PX_STD::print("%s: envelope %d has %d segments, loop %d to %d: not edited", name, current + 1,
                      record().numSegments, record().loopStart, record().loopEnd);
    recordLogged[current] = true;
    return false;
}

void PX_View_MultiStage::sendRecord() {
    const PX_ControlPort* port = getPort(current);
    // The record is written only while the current port is bound, but the view is invalidated
    // either way, so local edits still show.
    if (port && port->parameter) writeParameterBlock(current, &record(), kRecordSize);
    invalidate();
}

void PX_View_MultiStage::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    PX_ViewControl::connectParameterPort(port, info);
    // Only this control's own envelope ports whose binding took this info go further.
    const int32_t i = port && port->owner == this ? port->number() : -1;
    if (i < 0 || i >= kEnvelopes || port->parameter != info || !info) return;
    bool lowerBound = false;
    // The newly bound envelope becomes current only when no lower-numbered envelope port is bound:
    // binding MSEG3 and then MSEG2 makes MSEG2 current, and binding MSEG4 afterwards leaves it
    // current.
    for (int32_t k = 0; k < i; ++k) lowerBound = lowerBound || getPort(k)->parameter;
    if (i == 0 || !lowerBound) {
        current = i;
        readSettings();
    }
}

void PX_View_MultiStage::setParameterValue(int32_t port, const float* value) {
    PX_ViewControl::setParameterValue(port, value);
    if (port < 0 || port >= kEnvelopes) return;
    if (!value) {
        PX_STD::print("PX_View_MultiStage::setParameterValue ( int inNumPort, void* inValue ) value NULL\n");
        return;
    }
    PX_EnvelopeRecord& env = envelopes[port];
    // A value that is this envelope's own storage needs no copy.
    if (value == reinterpret_cast<const float*>(&env)) return;
    const ParameterInfo* info = getParamInfo(port);
    const float declared = info ? info->maxValue : 0.0f;
    // The parameter's maxValue is taken as the block size in bytes; no info, a size below 1 or NaN
    // copies nothing.
    if (!(declared >= 1.0f)) return;
    int32_t bytes = kRecordSize;
    // A shorter block is copied only in part: a maxValue of 100 copies 100 bytes and leaves the
    // rest of the record as it was.
    if (declared < static_cast<float>(kRecordSize)) {
        bytes = static_cast<int32_t>(declared);
    } else if (declared > static_cast<float>(kRecordSize) && !cutLogged) {
        // The rest of a longer block is not the editor's: it goes back unchanged with every edit.
        PX_STD::print("%s: %s holds %.0f bytes, the envelope is the first %d", name, info->longName,
                      static_cast<double>(declared), kRecordSize);
        cutLogged = true;
    }
    std::memcpy(&env, value, static_cast<std::size_t>(bytes));
    // A new block clears the log flag, so an uneditable record is reported again.
    recordLogged[port] = false;
    if (port == current) readSettings();
    invalidate();
}

void PX_View_MultiStage::setVisible(bool on, int32_t mask, bool withSiblings) {
    PX_ViewControl::setVisible(on, mask, withSiblings);
    if (!on || mask == 0) return;
    // The mask is nonzero here, so the scan ends; mask 0b1000 with layerOffset 2 gives lowest 3
    // and envelope 1.
    int32_t lowest = 0;
    while (((static_cast<uint32_t>(mask) >> lowest) & 1u) == 0) ++lowest;
    const int32_t e = lowest - layerOffset;
    const PX_ControlPort* port = e >= 0 && e < kEnvelopes ? getPort(e) : nullptr;
    if (!port || !port->parameter) return;
    current = e;
    readSettings();
    invalidate();
}

void PX_View_MultiStage::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    // A unit switch whose page name equals an MSEG port's name sets that bound envelope's active
    // state from argument.
    if (message == PX_ViewMsg::kUnitSwitched && pointer) {
        const char* page = static_cast<const char*>(pointer);
        for (int32_t e = 0; e < kEnvelopes; ++e) {
            const PX_ControlPort* port = getPort(e);
            if (!port->parameter || std::strcmp(page, kPorts[e].name) != 0) continue;
            const auto state = static_cast<int32_t>(argument);
            if (active[e] != state) {
                active[e] = state;
                invalidate();
            }
        }
    }
    // The base class receives every message, handled here or not.
    PX_ViewControl::receive(sender, message, argument, pointer);
}

//--- geometry ----------------------------------------------------------------------------------------

bool PX_View_MultiStage::graph(PX_Rect* area) const {
    *area = {bounds.x + kGraphLeft, bounds.y + kGraphTop, bounds.w - kGraphShrinkW, bounds.h - kGraphShrinkH};
    // The graph is inset 5 pixels from the left, 12 from the top, and is 10 narrower and 28
    // shorter: bounds of 300 × 150 at the origin give 5, 12, 290, 122.
    if (area->w >= 1.0f && area->h >= 1.0f) return true;
    if (!graphLogged) PX_STD::print("%s: too small for its graph, nothing drawn or edited", name);
    graphLogged = true;
    return false;
}

// zoom is the number of time units across the graph: with zoom 8, scroll 2, width 290 and x 5,
// time 6 maps to 4 / 8 × 290 + 5 = 150.
float PX_View_MultiStage::timeX(float time, const PX_Rect& area) const {
    return (time - scroll) / zoom * area.w + area.x;
}

// Level 0 sits on the bottom edge and level 1 on the top edge.
float PX_View_MultiStage::levelY(float level, const PX_Rect& area) const {
    return area.y + area.h - level * area.h;
}

float PX_View_MultiStage::xTime(float x, const PX_Rect& area) const {
    return (x - area.x) / area.w * zoom + scroll;
}

void PX_View_MultiStage::snapView() {
    PX_Rect area;
    if (!graph(&area)) return;
    requestedRange = std::clamp(requestedRange, 1.0f, kMaxTime);
    // Pixels per unit are rounded to a whole number of at least 1, and zoom is recomputed from
    // them: width 290 with a requested 8 gives 36.25, then 36 pixels, so zoom is about 8.056.
    const float pixels = std::max(1.0f, std::floor(area.w / requestedRange + 0.5f));
    zoom = area.w / pixels;
    // Whole time units land on whole pixels.
    const float fraction = area.x - std::floor(area.x);
    scroll = (std::floor(requestedScroll * pixels + 0.5f) + fraction) / pixels;
}

void PX_View_MultiStage::segmentCurve(const PX_EnvelopeRecord& env, int32_t i, const PX_Rect& area,
                                      PX_Point* out, int32_t samples) const {
    const PX_EnvelopePoint& from = env.points[i];
    const PX_EnvelopePoint& to = env.points[i + 1];
    const PX_Point p0{timeX(from.time, area), levelY(from.level, area)};
    const PX_Point p1{timeX(to.time, area), levelY(to.level, area)};
    // The curve value of larger magnitude bends the segment; c1 and c2 start at the thirds of the
    // straight line, so a magnitude of 0 draws a straight segment.
    const bool useA = std::fabs(from.curveA) > std::fabs(from.curveB);
    const float c = useA ? from.curveA : from.curveB;
    const float m = std::fabs(c);
    PX_Point c1{p0.x + (p1.x - p0.x) * 0.33333f, p0.y + (p1.y - p0.y) * 0.33333f};
    PX_Point c2{p0.x + (p1.x - p0.x) * 0.66667f, p0.y + (p1.y - p0.y) * 0.66667f};
    const PX_Point upper{p1.x, p0.y}, lower{p0.x, p1.y};
    const auto towards = [m](PX_Point& p, const PX_Point& corner) {
        p.x += (corner.x - p.x) * m;
        p.y += (corner.y - p.y) * m;
    };
    // curveB pulls both controls toward one corner for a single bow; curveA pulls them toward
    // opposite corners for an S shape, and a magnitude of 1 puts them on the corners.
    if (!useA) {
        towards(c1, c >= 0.0f ? upper : lower);
        towards(c2, c >= 0.0f ? upper : lower);
    } else {
        towards(c2, c >= 0.0f ? upper : lower);
        towards(c1, c >= 0.0f ? lower : upper);
    }
    // The cubic Bézier coefficients, evaluated by Horner's rule; out must hold samples + 1 points.
    const float cx = 3.0f * (c1.x - p0.x), bx = 3.0f * (c2.x - c1.x) - cx, ax = p1.x - p0.x - cx - bx;
    const float cy = 3.0f * (c1.y - p0.y), by = 3.0f * (c2.y - c1.y) - cy, ay = p1.y - p0.y - cy - by;
    for (int32_t k = 0; k <= samples; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(samples);
        out[k] = {((ax * t + bx) * t + cx) * t + p0.x, ((ay * t + by) * t + cy) * t + p0.y};
    }
}

int32_t PX_View_MultiStage::hitPoint(PX_Point mouse) {
    PX_Rect area;
    if (!graph(&area)) return -1;
    const PX_EnvelopeRecord& env = record();
    // The nearest point inside the radius wins; grabOffset keeps the offset so that a drag holds
    // the point at the same spot relative to the mouse.
    const int32_t last = std::clamp(env.numSegments, 0, PX_EnvelopeRecord::kMaxSegments);
    int32_t best = -1;
    float bestDistance = kPointRadiusSquared;
    for (int32_t i = 0; i <= last; ++i) {
        const PX_Point p{timeX(env.points[i].time, area), levelY(env.points[i].level, area)};
        const float d = (p.x - mouse.x) * (p.x - mouse.x) + (p.y - mouse.y) * (p.y - mouse.y);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            grabOffset = {p.x - mouse.x, p.y - mouse.y};
        }
    }
    return best;
}

int32_t PX_View_MultiStage::hitSegment(PX_Point mouse) const {
    PX_Rect area;
    if (!graph(&area)) return -1;
    const PX_EnvelopeRecord& env = envelopes[current];
    const float t = xTime(mouse.x, area);
    int32_t i = -1;
    // Picks the segment that ends at the first point later than the mouse time; a time past the
    // last point hits nothing.
    for (int32_t k = 1; k <= env.numSegments && k <= PX_EnvelopeRecord::kMaxSegments; ++k)
        if (env.points[k].time > t) {
            i = k - 1;
            break;
        }
    if (i < 0) return -1;
    // Eleven samples, from t = 0 to t = 1 in steps of 0.1.
    PX_Point curve[11];
    segmentCurve(env, i, area, curve, 10);
    const auto inBox = [&mouse](const PX_Point& a, const PX_Point& b) {
        return mouse.x >= std::min(a.x, b.x) && mouse.x <= std::max(a.x, b.x) &&
               mouse.y >= std::min(a.y, b.y) && mouse.y <= std::max(a.y, b.y);
    };
    // Samples at 0.2 steps, then at 0.1 + 0.2 k.
    for (int32_t k = 0; k + 2 <= 10; k += 2)
        if (inBox(curve[k], curve[k + 2])) return i;
    // Boxes staggered by one sample, so together the passes test whether the mouse lies near any
    // stretch of the curve.
    for (int32_t k = 1; k + 2 <= 9; k += 2)
        if (inBox(curve[k], curve[k + 2])) return i;
    return -1;
}

//--- points ------------------------------------------------------------------------------------------

bool PX_View_MultiStage::insertPoint(float time, float level) {
    // An insertion needs room for one more segment.
    PX_EnvelopeRecord& env = record();
    if (!env.isEditable() || env.numSegments >= PX_EnvelopeRecord::kMaxSegments || !std::isfinite(time) ||
        !std::isfinite(level))
        return false;
    time = std::clamp(time, 0.0f, kMaxTime);
    level = std::clamp(level, 0.0f, 1.0f);
    // Starting at 1 keeps point 0 as the start; a point with the same time as the new one stays
    // before it.
    int32_t at = 1;
    while (at <= env.numSegments && !(env.points[at].time > time)) ++at;
    // Points from at up to the last one move up by one, and the new point takes the curve of the
    // point before it.
    for (int32_t k = env.numSegments + 1; k > at; --k) env.points[k] = env.points[k - 1];
    env.points[at] = {time, level, env.points[at - 1].curveA, env.points[at - 1].curveB};
    // Loop indices at or after the insertion follow their points: loopStart 4 becomes 5 when
    // inserting at 3.
    if (env.loopStart >= at) ++env.loopStart;
    if (env.loopEnd >= at) ++env.loopEnd;
    ++env.numSegments;
    return true;
}

bool PX_View_MultiStage::removePoint(int32_t i) {
    PX_EnvelopeRecord& env = record();
    // Point 0 can never be removed, and at least one segment must remain.
    if (!env.isEditable() || env.numSegments < 2 || i < 1 || i > env.numSegments) return false;
    for (int32_t k = i; k < env.numSegments; ++k) env.points[k] = env.points[k + 1];
    if (env.loopStart > i) --env.loopStart;
    // A loop end on the removed point moves back one; the min keeps start at or before end, so a
    // loop of 4 to 4 with point 4 removed becomes 3 to 3.
    if (env.loopEnd >= i) --env.loopEnd;
    env.loopStart = std::min(env.loopStart, env.loopEnd);
    --env.numSegments;
    return true;
}

void PX_View_MultiStage::setCurve(float a, float b) {
    PX_EnvelopeRecord& env = record();
    // A segment's curve is stored on its starting point; bendAll applies it to every segment.
    for (int32_t i = 0; i < env.numSegments; ++i)
        if (bendAll || i == selectedSegment) {
            env.points[i].curveA = a;
            env.points[i].curveB = b;
        }
}

//--- mouse -------------------------------------------------------------------------------------------

void PX_View_MultiStage::openPointMenu(PX_Point point) {
    const PX_EnvelopeRecord& env = record();
    viewMan->beginMenu(this, point, 0);
    // The conditions match edit's, so each item offered can take effect.
    if (env.numSegments >= 2 && hotPoint != 0)
        viewMan->addMenuItem(0, menuValue(kRemovePoint, kItemKind), "remove point", 0, 0, nullptr);
    if (hotPoint < env.loopEnd)
        viewMan->addMenuItem(0, menuValue(kLoopStart, kItemKind), "loop start", 0, 0, nullptr);
    if (hotPoint > env.loopStart)
        viewMan->addMenuItem(0, menuValue(kLoopEnd, kItemKind), "loop end", 0, 0, nullptr);
    viewMan->showMenu(0);
}

void PX_View_MultiStage::openEnvelopeMenu(PX_Point point) {
    const PX_EnvelopeRecord& env = record();
    // performMenuCommand reads kItemKind from the low 16 bits of the value and the command from
    // the next 16.
    const auto item = [this](int32_t index, const char* text, int32_t argument, uint32_t flags) {
        viewMan->addMenuItem(0, menuValue(index, kItemKind), text, argument, flags, nullptr);
    };
    const auto separator = [this] { viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr); };
    viewMan->beginMenu(this, point, 0);
    item(kCopy, "copy", 0, 0);
    if (clipboardFull) item(kPaste, "paste", 0, 0);
    separator();
    item(kHalfSize, "half size", 0, 0);
    // Double size is offered only while the last point is at time 64 or less.
    if (env.points[env.numSegments].time <= 64.0f) item(kDoubleSize, "double size", 0, 0);
    item(kUpsideDown, "upside down", 0, 0);
    separator();
    // The ticked entry is the current snap, and the entry's value travels as the item argument.
    for (const MenuEntry& e : kUnitSnaps)
        item(kUnitSnap, e.text, e.value,
             PX_EditorHelpers::checkable(static_cast<float>(e.value) == unitSnap));
    separator();
    for (const MenuEntry& e : kValueSnaps)
        item(kValueSnap, e.text, e.value,
             PX_EditorHelpers::checkable(static_cast<float>(e.value) == valueSnap));
    separator();
    if (unitSnap > 0.0f || valueSnap > 0.0f) item(kQuantise, "quantise to snap", 0, 0);
    item(kUnitSpacing, "unit spacing", 0, 0);
    item(kEvenSpacing, "even spacing", 0, 0);
    separator();
    for (const MenuEntry& e : kPointerModes)
        item(kPointerMode, e.text, e.value, PX_EditorHelpers::checkable(e.value == pointerMode));
    separator();
    // The base control's own items follow.
    buildContextMenu(0);
    viewMan->showMenu(0);
}

bool PX_View_MultiStage::mouseDown(PX_Point point, int32_t modifiers) {
    PX_Rect area;
    if (!graph(&area) || !viewMan) return false;
    pressPoint = lastMouse = point;
    const bool right = (modifiers & PX_Modifier::kRightButton) != 0;
    const bool alt = (modifiers & PX_Modifier::kAlt) != 0;
    const bool control = (modifiers & PX_Modifier::kControl) != 0;
    // The bottom 14 pixels hold the tabs; clicking an inactive tab stores the new tool in the
    // settings and sends the record.
    if (point.y - bounds.y > bounds.h - kTabStrip) {
        for (int32_t i = 0; i < 3; ++i) {
            const PX_Rect& tab = tabRects[i];
            if (tab.w <= 0.0f || point.x < tab.x || point.x > tab.x + tab.w || point.y < tab.y ||
                point.y > tab.y + tab.h)
                continue;
            if (i != tool && editable()) {
                tool = i;
                writeSettings();
                sendRecord();
            }
            return false;
        }
    }
    if (!editable()) return false;
    PX_EnvelopeRecord& env = record();
    // The top 10 pixels are the loop bar; the markers sit 3 pixels outside the loop points, and a
    // click away from both starts no drag.
    if (point.y - bounds.y < kLoopBarHit) {
        const float startX = timeX(env.points[env.loopStart].time, area) - 3.0f;
        const float endX = timeX(env.points[env.loopEnd].time, area) + 3.0f;
        // When start and end share a point, a click right of the marker drags the end.
        if (std::fabs(point.x - startX) <= kLoopMarkerReach)
            dragMode = env.loopStart == env.loopEnd && point.x > startX ? kLoopEndDrag : kLoopStartDrag;
        else if (std::fabs(point.x - endX) <= kLoopMarkerReach)
            dragMode = kLoopEndDrag;
        invalidate();
        return true;
    }
    // A point hit comes before alt-insert, which comes before a segment hit.
    const int32_t hit = hitPoint(point);
    if (hit >= 0) {
        hotPoint = hit;
        if (right) {
            openPointMenu(point);
            return false;
        }
        // Alt on a point removes it, and the drag then removes every point the mouse passes over.
        if (alt) {
            hotPoint = -1;
            if (env.numSegments < 2) return false;
            if (removePoint(hit)) sendRecord();
            dragMode = kRemovePoints;
            return true;
        }
        noSnap = (modifiers & PX_Modifier::kShift) != 0;
        // Control inverts the tool: with tool 0 or 1 it drags levels, and with tool 2 a plain
        // click drags levels while control moves the point.
        dragMode = (control && tool < 2) || (!control && tool == 2) ? kSetLevels : kMovePoint;
        return true;
    }
    if (alt) {
        // Alt on an empty spot inserts a point at the mouse's time and level.
        if (insertPoint(xTime(point.x, area), (area.y + area.h - point.y) / area.h)) sendRecord();
        return false;
    }
    const int32_t segment = hitSegment(point);
    if (segment >= 0) {
        selectedSegment = segment;
        dragMode = kBend;
        PX_EnvelopePoint& p = env.points[segment];
        // The smaller curve value is zeroed, so segmentCurve keeps using the same one while the
        // bend changes.
        if (std::fabs(p.curveA) <= std::fabs(p.curveB))
            p.curveA = 0.0f;
        else
            p.curveB = 0.0f;
        bend = {p.curveA, p.curveB};
        bendAll = control;
        bendMoved = false;
        return true;
    }
    if (right) {
        openEnvelopeMenu(point);
        return false;
    }
    // Any other left click pans and zooms the view.
    dragMode = kView;
    bend = {0.0f, 0.0f};
    return true;
}

void PX_View_MultiStage::dragPoint(PX_Point point, const PX_Rect& area) {
    PX_EnvelopeRecord& env = record();
    if (hotPoint < 0 || hotPoint > env.numSegments) return;
    PX_EnvelopePoint& p = env.points[hotPoint];
    // The level comes from the mouse y plus the grab offset, clamped to 0 to 1.
    float level = std::clamp((area.h - (grabOffset.y + point.y - area.y)) / area.h, 0.0f, 1.0f);
    float time = 0.0f;
    if (hotPoint > 0) {
        time = xTime(point.x + grabOffset.x, area);
        const float before = env.points[hotPoint - 1].time;
        // Point 0 keeps time 0; with tool 1 the later points move with this one, so only kMaxTime
        // bounds it from above.
        const float after =
            hotPoint < env.numSegments && tool != 1 ? env.points[hotPoint + 1].time : kMaxTime;
        if (!noSnap && unitSnap > 0.0f) time = snapped(time, unitSnap, kMaxTime);
        // The min on the lower bound keeps the clamp valid when the neighbours are out of order.
        time = std::clamp(time, std::min(before, after), std::min(after, kMaxTime));
        if (time < scroll) requestedScroll = std::max(0.0f, time);
        // A time outside the view scrolls it so the point stays visible.
        if (time > scroll + zoom)
            requestedScroll = std::min(time - requestedRange, kMaxTime - requestedRange);
        if (time < scroll || time > scroll + zoom) snapView();
    }
    if (!noSnap && valueSnap > 0.0f) level = snapped(level, valueSnap, 1.0f);
    if (!std::isfinite(time) || (time == p.time && level == p.level)) return;
    const float shift = time - p.time;
    p.level = level;
    // Tool 1 shifts this point and every later one by the same amount, each capped at kMaxTime.
    if (tool == 1) {
        for (int32_t k = hotPoint; k <= env.numSegments; ++k)
            env.points[k].time = std::min(env.points[k].time + shift, kMaxTime);
    } else {
        p.time = time;
    }
    sendRecord();
}

void PX_View_MultiStage::dragView(PX_Point point, const PX_Rect& area) {
    // Four pixels up widen the view by a quarter unit, kept about the mouse.
    const auto steps = static_cast<int32_t>((lastMouse.y - point.y) * 0.25f);
    // Ten pixels up make 2 steps, so the range grows by 0.5 and lastMouse.y moves by 8, carrying
    // the other 2 pixels forward.
    if (steps != 0) {
        const float before = requestedRange;
        requestedRange = std::clamp(requestedRange + static_cast<float>(steps) * 0.25f, 1.0f, kMaxTime);
        requestedScroll += (area.x - point.x) * (requestedRange - before) / area.w;
        lastMouse.y -= static_cast<float>(steps) * 4.0f;
    }
    // The view scrolls by as much time as the mouse moved, so the graph follows the pointer.
    requestedScroll -= requestedRange * (point.x - lastMouse.x) / area.w;
    requestedScroll = std::clamp(requestedScroll, 0.0f, kMaxTime - requestedRange);
    lastMouse.x = point.x;
    snapView();
    invalidate();
}

void PX_View_MultiStage::dragLoop(PX_Point point, const PX_Rect& area) {
    PX_EnvelopeRecord& env = record();
    const float t = xTime(point.x, area);
    const bool left = point.x<lastMouse.x, rightward = point.x> lastMouse.x;
    int32_t& index = dragMode == kLoopStartDrag ? env.loopStart : env.loopEnd;
    int32_t found = index;
    // Moving left puts the marker on the first earlier point later than the mouse time; moving
    // right puts it on the last point before that time, and the start never passes the loop end.
    if (dragMode == kLoopStartDrag && left) {
        for (int32_t j = 0; j < env.loopStart; ++j)
            if (env.points[j].time > t) {
                found = j;
                break;
            }
    } else if (dragMode == kLoopStartDrag && rightward) {
        for (int32_t j = env.loopStart + 1; j <= env.loopEnd; ++j)
            if (env.points[j].time < t) found = j;
    } else if (left) {
        for (int32_t j = env.loopStart; j < env.loopEnd; ++j)
            if (env.points[j].time > t) {
                found = j;
                break;
            }
    } else if (rightward) {
        // The loop end moves within loopStart to numSegments, so it never falls before the start.
        for (int32_t j = env.loopEnd + 1; j <= env.numSegments; ++j)
            if (env.points[j].time < t) found = j;
    }
    lastMouse = point;
    // When no point is found, nothing is sent, though lastMouse has already moved.
    if (found == index) return;
    index = found;
    sendRecord();
}

void PX_View_MultiStage::mouseDrag(PX_Point point) {
    PX_Rect area;
    if (dragMode == kNoDrag || !graph(&area)) return;
    if (dragMode == kView) {
        dragView(point, area);
        return;
    }
    if (!editable()) return;
    PX_EnvelopeRecord& env = record();
    switch (dragMode) {
    case kMovePoint:
        dragPoint(point, area);
        break;
    case kBend:
        // Each 100 pixels left or up add 1 to the bend, clamped to -1 to 1.
        if (selectedSegment < 0 || selectedSegment >= env.numSegments) break;
        bend.x = std::clamp(bend.x + (lastMouse.x - point.x) * 0.01f, -1.0f, 1.0f);
        bend.y = std::clamp(bend.y + (lastMouse.y - point.y) * 0.01f, -1.0f, 1.0f);
        setCurve(bend.x, bend.y);
        bendMoved = true;
        sendRecord();
        break;
    case kSetLevels: {
        int32_t last = -1;
        // Of the points within 6 pixels horizontally, the highest-numbered one takes the mouse
        // level.
        for (int32_t i = 0; i <= env.numSegments; ++i)
            if (std::fabs(timeX(env.points[i].time, area) - point.x) <= kLevelReach) last = i;
        const float level = std::clamp((area.y + area.h - point.y) / area.h, 0.0f, 1.0f);
        if (last >= 0 && env.points[last].level != level) {
            env.points[last].level = level;
            sendRecord();
        }
        break;
    }
    case kRemovePoints: {
        const int32_t hit = hitPoint(point);
        if (hit >= 0 && removePoint(hit)) sendRecord();
        break;
    }
    case kLoopStartDrag:
    case kLoopEndDrag:
        dragLoop(point, area);
        // Returns here because dragLoop has already updated lastMouse.
        return;
    default:
        break;
    }
    lastMouse = point;
}

void PX_View_MultiStage::mouseUp(PX_Point) {
    hotPoint = -1;
    // A view drag or an uneditable record sends nothing.
    const bool edited = dragMode != kNoDrag && dragMode != kView && record().isEditable();
    // A click on a segment with no drag resets its bend, or every bend if bendAll is set.
    if (dragMode == kBend && !bendMoved && edited) setCurve(0.0f, 0.0f);
    selectedSegment = -1;
    if (edited) sendRecord();
    dragMode = kNoDrag;
    invalidate();
}

void PX_View_MultiStage::mouseDoubleClick(PX_Point, int32_t) {
    const PX_EnvelopeRecord& env = record();
    const int32_t last = std::clamp(env.numSegments, 0, PX_EnvelopeRecord::kMaxSegments);
    // Fits the view from 0 to the last point, rounded up and at least 4 units; a non-finite end
    // shows the full range.
    const float end = std::isfinite(env.points[last].time) ? std::ceil(env.points[last].time) : kMaxTime;
    requestedRange = std::max(end, 4.0f);
    requestedScroll = 0.0f;
    snapView();
    invalidate();
}

void PX_View_MultiStage::timer() {
    // The phase is polled, and a redraw is asked for only when it has moved more than 0.1 (coarse)
    // or 0.02 (fine).
    if (!visible || pointerMode == 0) return;
    const float* now = getParameterValue(kFirstPhasePort + current);
    if (!now || !std::isfinite(*now)) return;
    const float step = pointerMode == 1 ? 0.1f : 0.02f;
    if (std::fabs(*now - phase) > step) {
        phase = *now;
        invalidate();
    }
}

//--- menu commands -----------------------------------------------------------------------------------

bool PX_View_MultiStage::edit(int32_t command, int32_t value) {
    PX_EnvelopeRecord& env = record();
    const int32_t n = env.numSegments;
    switch (command) {
    case kCopy:
        // Copying changes nothing, so it returns false and nothing is sent.
        clipboard = env;
        clipboardFull = true;
        return false;
    case kPaste:
        if (!clipboardFull) return false;
        // Paste replaces the whole record, settings included, so they are read again.
        env = clipboard;
        readSettings();
        return true;
    case kHalfSize:
    case kDoubleSize:
        // Times are capped at kMaxTime; halving is always offered.
        for (int32_t i = 0; i <= n; ++i)
            env.points[i].time =
                std::min(env.points[i].time * (command == kHalfSize ? 0.5f : 2.0f), kMaxTime);
        return true;
    case kUpsideDown:
        for (int32_t i = 0; i <= n; ++i) env.points[i].level = 1.0f - env.points[i].level;
        return true;
    case kUnitSnap:
    // Clamped to the seven bits that writeSettings stores.
    case kValueSnap:
        (command == kUnitSnap ? unitSnap : valueSnap) = static_cast<float>(std::clamp(value, 0, 127));
        writeSettings();
        return true;
    case kQuantise:
        for (int32_t i = 0; i <= n; ++i) {
            // Snaps each point's time and level to the nearest step, never below 0.
            if (unitSnap > 0.0f)
                env.points[i].time = std::max(0.0f, snapped(env.points[i].time, unitSnap, kMaxTime));
            if (valueSnap > 0.0f)
                env.points[i].level = std::max(0.0f, snapped(env.points[i].level, valueSnap, 1.0f));
        }
        return true;
    case kUnitSpacing:
        // Point i gets time i.
        for (int32_t i = 0; i <= n; ++i) env.points[i].time = static_cast<float>(i);
        return true;
    case kEvenSpacing: {
        if (n < 2) return false;
        const float last = env.points[n].time;
        // The last point keeps its time and the rest spread evenly: n = 4 with a last time of 10
        // gives 0, 2.5, 5, 7.5 and 10.
        for (int32_t i = 0; i <= n; ++i)
            env.points[i].time = static_cast<float>(i) * last / static_cast<float>(n);
        return true;
    }
    case kRemovePoint:
        // removePoint refuses a hotPoint of -1 or 0.
        return removePoint(hotPoint);
    case kLoopStart:
    case kLoopEnd: {
        if (hotPoint < 0 || hotPoint > n) return false;
        // The same tests as the point menu's.
        if (command == kLoopStart && hotPoint < env.loopEnd) env.loopStart = hotPoint;
        if (command == kLoopEnd && hotPoint > env.loopStart) env.loopEnd = hotPoint;
        return true;
    }
    default:
        return false;
    }
}

bool PX_View_MultiStage::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    // Only items with kItemKind from this control's menu 0 are handled here.
    if (owner == 0 && chosen != 0 && record && (record->value & 0xFFFF) == kItemKind) {
        const int32_t index = (record->value >> 16) & 0xFFFF;
        // Pointer mode needs no editable record and sends nothing.
        if (index == kPointerMode) {
            pointerMode = std::clamp(record->argument, 0, 2);
            invalidate();
        } else if (editable()) {
            if (edit(index, record->argument)) sendRecord();
        }
        // Point commands clear hotPoint only after edit has used it.
        if (index >= kRemovePoint && index <= kLoopEnd) hotPoint = -1;
    }
    // The base always sees the command, whether handled here or not.
    return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}

//--- drawing -----------------------------------------------------------------------------------------

void PX_View_MultiStage::drawTab(PX_Context* context, int32_t i) {
    PX_Graphic* tab = getGraphic(kTabSlot + i);
    if (!tab) {
        tabRects[i] = {};
        return;
    }
    const float tw = tab->getWidth(), th = tab->getHeight();
    // Tabs run left to right from 10 pixels in, 3 pixels above the bottom; mouseDown tests these
    // rects, and a missing graphic leaves an empty rect that is never hit.
    tabRects[i] = {bounds.x + 10.0f + static_cast<float>(i) * tw, bounds.y + bounds.h - th - 3.0f, tw, th};
    tab->draw(context, tabRects[i], 1.0f, 0.0f, 1.0f, nullptr, nullptr);
}

void PX_View_MultiStage::drawBackground(PX_Context* context, const PX_Rect& area) {
    PX_Colour* background = getColour(kBackgroundColour);
    if (!background) return;
    const PX_EnvelopeRecord& env = record();
    // The loop region uses the select colour while a loop marker is dragged.
    PX_Colour* region = getColour(dragMode == kLoopStartDrag || dragMode == kLoopEndDrag ? kSelectLoopColour
                                                                                         : kLoopRegionColour);
    // Without a loop region colour, the whole bounds are filled once.
    if (!getColour(kLoopRegionColour)) {
        context->setPaintColour(background);
        context->fillRect(bounds);
    } else {
        context->setPaintColour(background);
        context->fillRect({bounds.x, bounds.y, bounds.w, kLoopBarHeight});
        if (env.isEditable() && region) {
            const float x0 = timeX(env.points[env.loopStart].time, area);
            const float x1 = timeX(env.points[env.loopEnd].time, area);
            context->setPaintColour(region);
            if (env.loopStart == env.loopEnd) {
                // A zero-length loop shows as a downward triangle 16 pixels wide.
                const PX_Point mark[] = {
                    {x0 - 8.0f, bounds.y}, {x0 + 8.0f, bounds.y}, {x0, bounds.y + kLoopBarHeight}};
                if (finitePoint(mark[0]) && finitePoint(mark[1])) context->fillPolygon(mark, 3);
            } else if (std::isfinite(x0) && std::isfinite(x1)) {
                // The region is at least 2 pixels wide.
                context->fillRect({x0, bounds.y, std::max(x1 - x0, 2.0f), kLoopBarHeight});
            }
        }
    }
    context->setPaintColour(background);
    // The area below the loop bar is filled with the background in both branches.
    context->fillRect({bounds.x, bounds.y + kLoopBarHeight, bounds.w, bounds.h - kLoopBarHeight});
    if (PX_Colour* grid = getColour(kGridColour)) {
        context->setPaintColour(grid);
        const float top = bounds.y + kLoopBarHeight, bottom = bounds.y + bounds.h - 16.0f;
        context->drawLine({bounds.x, top}, {bounds.x + bounds.w, top}, 0.5f);
        context->drawLine({bounds.x, bottom}, {bounds.x + bounds.w, bottom}, 0.5f);
    }
}

void PX_View_MultiStage::drawTimeGrid(PX_Context* context, const PX_Rect& area) {
    PX_Colour* grid = getColour(kGridColour);
    if (!grid) return;
    PX_Colour* text = getColour(kTextColour);
    // The label step doubles until at most 24 units fall between labels: zoom 100 gives steps 1,
    // 2, 4 and then 8.
    int32_t labelStep = 1;
    while (zoom / static_cast<float>(labelStep) > 24.0f) labelStep *= 2;
    const int32_t first = std::max(0, static_cast<int32_t>(std::ceil(scroll)));
    const int32_t last =
        std::min(static_cast<int32_t>(kMaxTime), static_cast<int32_t>(std::floor(scroll + zoom)));
    for (int32_t unit = first; unit <= last; ++unit) {
        const float x = timeX(static_cast<float>(unit), area);
        const bool labelled = unit % labelStep == 0;
        context->setPaintColour(grid);
        context->drawLine({x, area.y}, {x, area.y + area.h + (labelled ? 12.0f : 0.0f)}, 0.5f);
        if (!labelled || !text || x > bounds.x + bounds.w - 16.0f) continue;
        char label[16];
        // Labels count from one, so unit 0 shows "1".
        PX_STD::Sprintf(label, "%d", unit + 1);
        context->setPaintColour(text);
        context->setFontSize(9.0f);
        context->drawText(label, {x + 2.0f, area.y + area.h, 14.0f, 12.0f}, 0, false);
    }
}

void PX_View_MultiStage::drawEnvelope(PX_Context* context, int32_t e, const PX_Rect& area, bool isCurrent) {
    const PX_EnvelopeRecord& env = envelopes[e];
    int32_t segments = env.numSegments;
    if (segments > PX_EnvelopeRecord::kMaxSegments || segments < 0) {
        // An out-of-range count skips the other envelopes, while the current one is drawn with 0
        // or 4 segments.
        if (!recordLogged[e])
            PX_STD::print(isCurrent ? "oh - env[ %d ].numSegments %d" : "env[ %d ].numSegments %d", e,
                          segments);
        recordLogged[e] = true;
        if (!isCurrent) return;
        segments = segments < 0 ? 0 : 4;
    }
    PX_Colour* line = getColour(isCurrent ? kLineColour : kShadeEnvColour);
    // An inactive current envelope uses the off-line colour when one is set.
    if (isCurrent && !active[e] && getColour(kOffLineColour)) line = getColour(kOffLineColour);
    PX_Colour* selected = getColour(kSelectDotColour);
    PX_Point curve[21];
    for (int32_t i = 0; i < segments; ++i) {
        PX_Colour* colour = isCurrent && i == selectedSegment && selected ? selected : line;
        if (!colour) continue;
        const float x0 = timeX(env.points[i].time, area), x1 = timeX(env.points[i + 1].time, area);
        // Segments entirely left or right of the graph are skipped.
        if (!(x1 >= area.x) || !(x0 <= area.x + area.w)) continue;
        segmentCurve(env, i, area, curve, 20);
        bool finite = true;
        for (PX_Point& p : curve) {
            // The half-pixel shift centres the one-pixel lines on pixels.
            p.x += 0.5f;
            p.y += 0.5f;
            finite = finite && finitePoint(p);
        }
        if (!finite) continue;
        context->setPaintColour(colour);
        for (int32_t k = 0; k < 20; ++k) context->drawLine(curve[k], curve[k + 1], 1.0f);
    }
    if (!isCurrent) return;
    const bool loopShown = env.isEditable();
    for (int32_t i = 0; i <= segments; ++i) {
        PX_Colour* colour = getColour(kDotColour);
        if (loopShown && (i == env.loopStart || i == env.loopEnd) && getColour(kLoopPointColour))
            colour = getColour(kLoopPointColour);
        if (i == hotPoint && selected) colour = selected;
        const PX_Point p{timeX(env.points[i].time, area), levelY(env.points[i].level, area)};
        if (!colour || !finitePoint(p)) continue;
        context->setPaintColour(colour);
        // A 5 × 5 dot centred on the point's floored pixel.
        context->fillRect({std::floor(p.x) - 2.0f, std::floor(p.y) - 2.0f, 5.0f, 5.0f});
    }
}

void PX_View_MultiStage::draw(PX_Context* context) {
    PX_Rect area;
    if (!context || !graph(&area)) return;
    // Paint order: the inactive tabs, the background, the phase line, the border, the active tab,
    // graphic 0, the grid, the other envelopes, and the current envelope on top.
    context->pushClip();
    context->clipRect(bounds);
    for (int32_t i = 0; i < 3; ++i)
        if (i != tool) drawTab(context, i);
    drawBackground(context, area);
    PX_Colour* phaseLine = getColour(kPhaseLineColour);
    if (pointerMode != 0 && phaseLine && phase >= 0.0f) {
        // The phase may be any number: it is held to the graph before it becomes a pixel.
        const float x = std::floor(std::clamp(timeX(phase, area), area.x, area.x + area.w)) + 0.5f;
        context->setPaintColour(phaseLine);
        context->drawLine({x, area.y + 1.5f}, {x, bounds.y + bounds.h - 19.0f}, 1.0f);
    }
    if (PX_Colour* border = getColour(kBorderColour)) {
        context->setPaintColour(border);
        context->drawRect({bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f}, 0.8f);
    }
    if (tool >= 0 && tool < 3) drawTab(context, tool);
    if (PX_Graphic* background = getGraphic(0))
        background->draw(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    drawTimeGrid(context, area);
    // Other envelopes are drawn only while bound and active.
    for (int32_t e = 0; e < kEnvelopes; ++e)
        if (e != current && getPort(e)->parameter && active[e]) drawEnvelope(context, e, area, false);
    drawEnvelope(context, current, area, true);
    context->popClip();
}
