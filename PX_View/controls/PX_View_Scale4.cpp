/*
 * Edits a four-point curve stored in a record of four 32-bit words: key positions and levels, and
 * velocity positions and levels. Each word packs four 7-bit points, with point 0 in the top byte.
 * scaleVal chooses which pair is drawn and dragged, as keys 20 to 110 or as velocities 0 to 127.
 * setParameterValue copies an incoming block into the record. A drag moves the nearest point,
 * swaps it past any neighbour it overtakes so positions stay ordered, and sends the whole record
 * on each step. setParameter writes the Scale parameter and fills a status line naming the point.
 */
#include "PX_View/controls/PX_View_Scale4.h"

#include "PX_Files/PX_FileService.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/controls/PX_View_Knob.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kScaleKinds[] = {static_cast<int32_t>(PX_ComplexType::kScale)};
constexpr int32_t kMeterKinds[] = {k_meter};
// The ports follow the Port enum that indexes ports[].
constexpr PX_PortDefinition kPorts[] = {{0, "Scale", 1, kScaleKinds}, {1, "Meter", 1, kMeterKinds}};
// The colour names follow the indices getColour is called with, such as kBackground, kBorder, kDot
// and kLine.
constexpr char kColours[][32] = {"Background", "Border", "Dot", "Line", "Text", "SelectDot", "Meter"};
constexpr char kGraphics[][32] = {"Background"};
constexpr const char* kNoteNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
constexpr int kPropertyLine = 512;
constexpr float kLineWidth = 0.8f;
// Drawing spreads keys 20 to 110 over the plot; dragging reaches the 88 keys 21 to 109.
constexpr int32_t kFirstDrawnKey = 20;
// Key 20 lands at the left edge and key 110 at the right edge, so key 65 sits at the middle.
constexpr int32_t kDrawnKeys = 90;
constexpr int32_t kFirstKey = 21;
constexpr int32_t kDraggedKeys = 88;

// A ratio of the plot truncated toward zero, held to the range; a ratio that is no number gives the
// lower end.
int32_t truncHeld(double v, int32_t low, int32_t high) {
    if (!std::isfinite(v)) return low;
    // For example, 126.9 gives 126 and -0.5 gives 0.
    return static_cast<int32_t>(
        std::clamp(std::trunc(v), static_cast<double>(low), static_cast<double>(high)));
}

} // namespace

PX_View_Scale4::PX_View_Scale4(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "Scale4 %d", serialNumber);
    init(0, 2, kPorts, 0, nullptr, 7, kColours, 1, kGraphics, false);
    visible = true;
}

PX_ViewControl* PX_View_Scale4::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_Scale4(viewManager, rect);
}

const PX_ControlPrototype* PX_View_Scale4::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("Scale4");
}

//--- record and mappings ---------------------------------------------------------------------------

int32_t PX_View_Scale4::pointOf(uint32_t word, int32_t i) {
    // Point 0 takes bits 24 to 30 and point 3 bits 0 to 6. Only seven bits are read.
    return static_cast<int32_t>((word >> ((3 - i) * 8)) & 0x7fu);
}

uint32_t PX_View_Scale4::withPoint(uint32_t word, int32_t i, int32_t v) {
    const int32_t shift = (3 - i) * 8;
    // The value is held to 0..127 before it replaces byte i. In word 0, point 1 set to 200 stores
    // 127 shifted by 16.
    const auto byte = static_cast<uint32_t>(std::clamp(v, 0, 127));
    return ((word & ~(0xffu << shift)) | (byte << shift)) & kPointMask;
}

PX_Rect PX_View_Scale4::plotOf(const PX_Rect& bounds) {
    return {bounds.x + kPlotInset, bounds.y + kPlotInset, bounds.w - 2.0f * kPlotInset,
            bounds.h - 2.0f * kPlotInset};
}

bool PX_View_Scale4::usablePlot(const PX_ViewControl* control, const PX_Rect& plot, bool* logged) {
    // The logged flag makes each run of unusable plots print once, and it is reset as soon as the
    // plot is usable again.
    if (plot.w > 0.0f && plot.h > 0.0f && std::isfinite(plot.w) && std::isfinite(plot.h)) {
        *logged = false;
        return true;
    }
    if (!*logged)
        PX_STD::print("%s: a plot of %f x %f shows nothing and takes no mouse", control->getName(),
                      static_cast<double>(plot.w), static_cast<double>(plot.h));
    *logged = true;
    return false;
}

PX_Point PX_View_Scale4::velocityPoint(uint32_t positionWord, uint32_t levelWord, int32_t i) const {
    const PX_Rect plot = plotOf(bounds);
    const float v = static_cast<float>(pointOf(positionWord, i));
    const float l = static_cast<float>(pointOf(levelWord, i));
    // Position 127 reaches the right edge and level 127 the top.
    return {plot.x + v / 127.0f * plot.w, plot.y + (1.0f - l / 127.0f) * plot.h};
}

PX_Point PX_View_Scale4::keyPoint(uint32_t positionWord, uint32_t levelWord, int32_t i) const {
    const PX_Rect plot = plotOf(bounds);
    // Keys below 20 are drawn at the left edge and keys above 110 at the right edge.
    const int32_t d = std::clamp(pointOf(positionWord, i) - kFirstDrawnKey, 0, kDrawnKeys);
    const float l = static_cast<float>(pointOf(levelWord, i));
    return {plot.x + static_cast<float>(d) / static_cast<float>(kDrawnKeys) * plot.w,
            plot.y + (1.0f - l / 127.0f) * plot.h};
}

PX_Point PX_View_Scale4::screenPoint(int32_t i) const {
    return scaleVal ? velocityPoint(record.velocityPositions, record.velocityLevels, i)
                    : keyPoint(record.keyPositions, record.keyLevels, i);
}

//--- values ----------------------------------------------------------------------------------------

void PX_View_Scale4::setParameterValue(int32_t port, const float* value) {
    if (port == kScalePort) {
        const ParameterInfo* info = ports[kScalePort].parameter;
        // A block that is the record itself is not copied onto itself.
        if (value && info && value != reinterpret_cast<const float*>(&record)) {
            // The declared size may be smaller than the record (the rest keeps its values) or
            // larger (only the record is read).
            const float declared = info->maxValue;
            // The parameter's maximum is read as the block size in bytes, cut to 16 and to the
            // record's size. A maximum of 8.7 copies 8 bytes, and a maximum below 1 copies
            // nothing.
            const std::size_t size =
                declared >= 1.0f
                    ? std::min(sizeof record, static_cast<std::size_t>(std::min(declared, 16.0f)))
                    : 0;
            std::memcpy(static_cast<void*>(&record), value, size);
            // All four words are masked again, as withPoint does, since the copied bytes come from
            // outside.
            record.keyPositions &= kPointMask;
            record.keyLevels &= kPointMask;
            record.velocityPositions &= kPointMask;
            record.velocityLevels &= kPointMask;
        }
    } else if (port != kMeterPort) {
        return;
    }
    PX_ViewControl::setParameterValue(port, value);
}

PX_StatusRecord* PX_View_Scale4::writeWithStatus(PX_ViewControl* control, int32_t port, const float* value,
                                                 const char* title) {
    const PX_ControlPort* target = control->getPort(port);
    PX_ViewMan* viewMan = control->getViewMan();
    PX_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    // Nothing is written without a parameter on the port or a provider.
    if (!target || !target->parameter || !provider) return nullptr;
    provider->view_setParameter(target->parameter->ParamID, value);
    PX_StatusRecord* status = viewMan->getStatusRecord(0);
    // When there is no status record the write has still happened, but the caller sees null.
    if (!status) return nullptr;
    status->owner = provider->getParameterGroup(target->parameter->moduleID);
    PX_STD::StrncpyWhole(status->title, title, PX_StatusRecord::kTextSize);
    status->detail[0] = 0;
    return status;
}

void PX_View_Scale4::setParameter(int32_t port, const float* value) {
    if (port != kScalePort) {
        PX_ViewControl::setParameter(port, value);
        return;
    }
    PX_StatusRecord* status = writeWithStatus(this, port, value, scaleVal ? "Velocity Scale" : "Key Scale");
    if (!status) return;
    // A key position of 60 reads "C2 -> level", from note 60 % 12 and octave 60 / 12 - 3.
    if (scaleVal)
        PX_STD::Sprintf(status->detail, "Vel%d -> %d", lastPosition, lastLevel);
    else
        PX_STD::Sprintf(status->detail, "%s%d -> %d", kNoteNames[lastPosition % 12], lastPosition / 12 - 3,
                        lastLevel);
    viewMan->showStatusRecord(0, true);
}

void PX_View_Scale4::sendRecord() {
    // Without a Scale parameter the edit stays in the local record and only a redraw is asked for.
    if (ports[kScalePort].parameter)
        writeParameterBlock(kScalePort, &record, kRecordSize);
    else
        invalidate();
}

//--- mouse -----------------------------------------------------------------------------------------

bool PX_View_Scale4::mouseDown(PX_Point point, int32_t modifiers) {
    // grabbed is cleared even for a rejected press, so dragTo does nothing until a point is
    // grabbed.
    grabbed = -1;
    if ((modifiers & PX_Modifier::kRightButton) != 0) return false;
    if (!usablePlot(this, plotOf(bounds), &plotLogged)) return false;
    lastMouse = point;
    // Distances here are squared. A point 10 pixels away counts as 100, and both the start value
    // and kGrabDistance are compared in those squared units.
    float best = 1000.0f;
    int32_t nearest = -1;
    for (int32_t i = 0; i < 4; ++i) {
        const PX_Point p = screenPoint(i);
        const float dx = p.x - point.x, dy = p.y - point.y;
        const float d = dx * dx + dy * dy;
        // The strict comparison means that, on a tie, the lower-numbered point wins.
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    if (nearest < 0 || best > kGrabDistance) return false;
    grabbed = nearest;
    // The drag tracks the point's own screen position rather than the cursor, so the point does
    // not jump to the mouse.
    dragged = screenPoint(nearest);
    lastPosition = pointOf(positions(), nearest);
    lastLevel = pointOf(levels(), nearest);
    sendRecord();
    return true;
}

void PX_View_Scale4::dragTo(PX_Point point) {
    if (grabbed < 0 || grabbed > 3) return;
    const PX_Rect plot = plotOf(bounds);
    if (!usablePlot(this, plot, &plotLogged)) return;
    // The mouse delta is added to dragged, and the new point is derived from dragged.
    const float dx = point.x - lastMouse.x;
    dragged.x += dx;
    dragged.y += point.y - lastMouse.y;
    lastMouse = point;
    const double t = (static_cast<double>(dragged.x) - plot.x) / plot.w;
    const int32_t position =
        scaleVal ? truncHeld(t * 127.0, 0, 127) : kFirstKey + truncHeld(t * kDraggedKeys, 0, kDraggedKeys);
    // Levels are counted from the bottom: the top of the plot gives 127.
    const int32_t level = 127 - truncHeld((static_cast<double>(dragged.y) - plot.y) / plot.h * 127.0, 0, 127);
    uint32_t& p = positions();
    uint32_t& l = levels();
    p = withPoint(p, grabbed,
                  std::clamp(position, scaleVal ? 0 : kFirstKey, scaleVal ? 127 : kFirstKey + kDraggedKeys));
    l = withPoint(l, grabbed, std::clamp(level, 0, 127));
    // A swap exchanges both the position and the level of two points, so each pair stays together.
    const auto swap = [&](int32_t a, int32_t b) {
        const int32_t pa = pointOf(p, a), la = pointOf(l, a);
        p = withPoint(withPoint(p, a, pointOf(p, b)), b, pa);
        l = withPoint(withPoint(l, a, pointOf(l, b)), b, la);
    };
    // Only the direction of horizontal motion is checked, and no motion means no reorder. With
    // positions 30, 50, 70, 90 and point 1 dragged right to 75, it swaps with point 2 and grabbed
    // becomes 2.
    if (dx > 0.0f)
        while (grabbed < 3 && pointOf(p, grabbed + 1) < pointOf(p, grabbed)) {
            swap(grabbed, grabbed + 1);
            ++grabbed;
        }
    else if (dx < 0.0f)
        while (grabbed > 0 && pointOf(p, grabbed - 1) > pointOf(p, grabbed)) {
            swap(grabbed, grabbed - 1);
            --grabbed;
        }
    lastPosition = pointOf(p, grabbed);
    lastLevel = pointOf(l, grabbed);
    sendRecord();
}

void PX_View_Scale4::mouseDrag(PX_Point point) {
    dragTo(point);
}

void PX_View_Scale4::mouseUp(PX_Point point) {
    dragTo(point);
    // The release is applied as a last step before letting go.
    grabbed = -1;
}

//--- menus -----------------------------------------------------------------------------------------

bool PX_View_Scale4::buildEditMenu(PX_Point point, bool show) {
    if (!PX_View_Knob::beginEditMenu(this, point, show)) return false;
    // The item is checked while the velocity curve is selected.
    viewMan->addMenuItem(0, PX_View_Knob::itemValue(kSecondaryItem, kItemKind), "secondary", 0,
                         PX_View_Knob::checkFlags(scaleVal != 0), nullptr);
    if (show) viewMan->showMenu(0);
    return false;
}

bool PX_View_Scale4::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    if (chosen != 0 && record && owner == PX_MenuFlag::kDesignOwner &&
        record->value == PX_View_Knob::itemValue(kSecondaryItem, kItemKind)) {
        // Toggling only switches the view and redraws; the record is not sent.
        scaleVal = scaleVal ? 0 : 1;
        invalidate();
        return true;
    }
    return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}

//--- drawing ---------------------------------------------------------------------------------------

void PX_View_Scale4::drawFace(PX_ViewControl* control, PX_Context* context) {
    const PX_Rect& r = control->bounds;
    if (PX_Colour* background = control->getColour(kBackground)) {
        context->setPaintColour(background);
        context->fillRect(r);
    }
    if (PX_Colour* border = control->getColour(kBorder)) {
        context->setPaintColour(border);
        // The border is inset by half a pixel so the line falls inside the bounds.
        context->drawRect({r.x + 0.5f, r.y + 0.5f, r.w - 1.0f, r.h - 1.0f}, kLineWidth);
    }
    PX_View_Knob::drawSlot(control, context, 0, r, 1.0f, 0);
}

void PX_View_Scale4::draw(PX_Context* context) {
    if (!context) return;
    const PX_Rect plot = plotOf(bounds);
    drawFace(this, context);
    // An unusable plot still gets its face, but no curve.
    if (!usablePlot(this, plot, &plotLogged)) return;
    PX_Point points[4];
    for (int32_t i = 0; i < 4; ++i) points[i] = screenPoint(i);
    if (PX_Colour* line = getColour(kLine)) {
        context->setPaintColour(line);
        // The line runs flat from the left edge to point 0, through the four points, and flat
        // again from point 3 to the right edge.
        context->drawLine({plot.x, points[0].y}, points[0], kLineWidth);
        for (int32_t i = 0; i < 3; ++i) context->drawLine(points[i], points[i + 1], kLineWidth);
        context->drawLine(points[3], {plot.x + plot.w, points[3].y}, kLineWidth);
    }
    if (PX_Colour* dot = getColour(kDot)) {
        context->setPaintColour(dot);
        for (const PX_Point& p : points)
            context->fillRect({std::trunc(p.x) - 2.0f, std::trunc(p.y) - 2.0f, 5.0f, 5.0f});
    }
}

//--- skin lines ------------------------------------------------------------------------------------

void PX_View_Scale4::writeControl(PX_VirtualFile* writer) {
    PX_ViewControl::writeControl(writer);
    // The key curve is the default, so a line is written only when the velocity curve is selected.
    if (!writer || !getPrototype() || !scaleVal) return;
    writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='scaleVal' id='0' value='YES'", name);
}

void PX_View_Scale4::setProperty(const char* propertyName, int32_t id, const char* value) {
    PX_ViewControl::setProperty(propertyName, id, value);
    // Only the value "YES" has an effect, and it sets the velocity curve. Nothing here switches
    // back to the key curve.
    if (PX_View_Knob::sameText(propertyName, "scaleVal") && PX_View_Knob::sameText(value, "YES")) {
        scaleVal = 1;
        invalidate();
    }
}
