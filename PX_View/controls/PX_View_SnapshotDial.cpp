/*
 * Implements the snapshot dial, a round control whose ring is cut into one sector per snapshot and
 * whose port 0 value is a position around that ring in snapshot units. Each entry pairs a base
 * parameter number with an alias number, and snapshot k of an entry is base plus k times their
 * difference, worked out in 64 bits and dropped when it leaves the int32 range. Selecting a sector
 * broadcasts a port-remap message per entry. Copy, paste and interpolate read and write parameter
 * values through the provider, with an undo step for each write. The edit menu and the skin lines
 * add, remove and alias entries. Most paths call snapshotCount first, because it also clamps
 * numSnapshots in place.
 */
#include "PX_View/controls/PX_View_SnapshotDial.h"

#include "PX_Files/PX_FileService.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/controls/PX_View_Knob.h"
#include "PX_View/core/PX_ViewControl_Undo.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Context.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr int32_t kFloatKinds[] = {k_float};
constexpr int32_t kMeterKinds[] = {k_meter};
// The ids match the Port enum that indexes ports: port 0 takes float parameters for the dial
// position, and port 1 takes a meter parameter that timer polls.
constexpr PX_PortDefinition kPorts[] = {{0, "SnapshotDial Value", 1, kFloatKinds},
                                        {1, "Snapshot Meter", 1, kMeterKinds}};
// The order matches the ColourSlot enum, so getColour(kBorderColour) finds "Border".
constexpr char kColours[][32] = {"Background", "Border", "Value"};
// The order matches the Slot enum: index 0 is the background and index 6 the meter graphic.
constexpr char kGraphics[][32] = {"SnapshotDialBackground", "SnapshotDialValue", "SelectCirc", "DialCirc",
                                  "DialHighlite",           "DialDownlite",      "DialMeter"};
// The room given to each formatted PROPERTY line in writeControl.
constexpr int kPropertyLine = 512;
// Parameters listed per entry in "set AliasParam".
constexpr int32_t kAliasChoices = 32;
// Parameters hidden from the "add SnapShotParam" lists.
constexpr uint32_t kHiddenFlag = 0x100;

// x mod n into 0..n - 1 (n above 0).
int32_t wrapIndex(int64_t x, int32_t n) {
    // C++ % keeps the sign of x, so a negative remainder is lifted by n. For example, x = -1 and n
    // = 8 give -1 + 8 = 7, and x = 17 gives 1.
    const int64_t m = x % n;
    return static_cast<int32_t>(m < 0 ? m + n : m);
}

} // namespace

PX_View_SnapshotDial::PX_View_SnapshotDial(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "SnapshotDial %d", serialNumber);
    // Hands the base the two port definitions, the three colour names and the seven graphic names.
    // The counts given must match the arrays above.
    init(0, 2, kPorts, 0, nullptr, 3, kColours, 7, kGraphics, true);
    // -1 marks an entry slot with no parameter. selectSnapshot skips a negative base, and
    // snapshotParameter treats any base not above 0 as none.
    std::fill(std::begin(snapshotBase), std::end(snapshotBase), -1);
    std::fill(std::begin(snapshotAlias), std::end(snapshotAlias), -1);
    wheelFlag = true;
    visible = true;
}

PX_ViewControl* PX_View_SnapshotDial::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_SnapshotDial(viewManager, rect);
}

const PX_ControlPrototype* PX_View_SnapshotDial::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("SnapshotDial");
}

//--- snapshots ---------------------------------------------------------------------------------------

int32_t PX_View_SnapshotDial::snapshotCount() {
    // Written as !(x >= 1) so that a NaN count also falls back, not just 0 or a fraction such as
    // 0.5.
    if (!(numSnapshots >= 1.0f)) {
        PX_STD::print("numSnapSots == 0");
        numSnapshots = kFallbackSnapshots;
    } else if (numSnapshots > static_cast<float>(kMaxSnapshots)) {
        PX_STD::print("%s: %g snapshots held at %d", name, static_cast<double>(numSnapshots), kMaxSnapshots);
        numSnapshots = static_cast<float>(kMaxSnapshots);
    }
    // The count is truncated, so 7.9 gives 7. The clamped value stays in numSnapshots for the code
    // that reads it directly.
    return static_cast<int32_t>(numSnapshots);
}

int32_t PX_View_SnapshotDial::snapshotParameter(int32_t i, int32_t k) const {
    // Out-of-range entry indexes and entries without a base give 0, which plainParameter rejects.
    if (i < 0 || i >= kMaxEntries || snapshotBase[i] <= 0) return 0;
    // Base 10 with alias 14 gives 10, 14, 18, 22 for k = 0..3. An unset alias of -1 gives a
    // negative number for k ≥ 1, and that number becomes 0.
    const int64_t t = snapshotBase[i] + (static_cast<int64_t>(snapshotAlias[i]) - snapshotBase[i]) * k;
    return t > 0 && t <= INT32_MAX ? static_cast<int32_t>(t) : 0;
}

bool PX_View_SnapshotDial::onRing(PX_Point point) const {
    const double ux = point.x - (bounds.x + bounds.w / 2.0), uy = point.y - (bounds.y + bounds.h / 2.0);
    // The radius comes from the width alone, so the ring test assumes square bounds.
    const double r = bounds.w / 2.0;
    // r > 0 guards empty bounds. With w = 100, a point 40 px from the centre has a ratio of 0.8,
    // so it counts as on the ring.
    return r > 0.0 && std::sqrt(ux * ux + uy * uy) / r > kRingFrom;
}

int32_t PX_View_SnapshotDial::sectorOf(PX_Point point) {
    const int32_t n = snapshotCount();
    const double ux = point.x - (bounds.x + bounds.w / 2.0), uy = point.y - (bounds.y + bounds.h / 2.0);
    // The angle is 0 straight up and grows clockwise on screen: a point to the right gives 0.25 of
    // a turn. Adding half a sector centres sector 0 on the top, so with n = 8 anything from -1/16
    // to +1/16 of a turn lands in sector 0.
    const double turn = (std::atan2(-ux, uy) + std::numbers::pi) / (2.0 * std::numbers::pi) + 0.5 / n;
    const double s = std::trunc(turn * n);
    // Just left of the top, the turn passes 1 and truncation gives n; the wrap folds that back to
    // sector 0.
    return std::isfinite(s) ? wrapIndex(static_cast<int64_t>(s), n) : 0;
}

void PX_View_SnapshotDial::selectSnapshot(int32_t k) {
    // Re-selecting the current snapshot broadcasts nothing.
    if (k == currentSnapshot) return;
    currentSnapshot = k;
    const int32_t entries = std::min(numSnapshotParams, kMaxEntries);
    for (int32_t i = 0; i < entries; ++i) {
        if (snapshotBase[i] < 0) continue;
        // This is the offset from base to snapshot k. Base 10 with alias 14 and k = 2 gives 8.
        // Negative offsets, such as those from an unset alias, and offsets past the int32 range
        // send no message.
        const int64_t d = (static_cast<int64_t>(snapshotAlias[i]) - snapshotBase[i]) * k;
        if (d < 0 || d > INT32_MAX) continue;
        auto offset = static_cast<int32_t>(d);
        // The message carries the entry's base number and a pointer to the offset.
        broadcast(kTypeViewControl, PX_ViewMsg::kRemapPorts, snapshotBase[i], &offset);
    }
}

const ParameterInfo* PX_View_SnapshotDial::plainParameter(int32_t t) {
    PX_View_Interface* provider = getProvider();
    // Zero is rejected because snapshotParameter returns 0 for no parameter. Numbers at or past
    // the provider's count are rejected too.
    if (t <= 0 || !provider || t >= provider->getNumParameters(false)) return nullptr;
    const ParameterInfo* info = provider->getParameterInfo(t, false);
    // Only parameters whose type field is below 4 are read or written by copy, paste and
    // interpolate.
    return info && info->type < 4 ? info : nullptr;
}

void PX_View_SnapshotDial::writeSnapshotValue(const ParameterInfo* info, float v) {
    PX_View_Interface* provider = getProvider();
    if (!info || !provider || !std::isfinite(v)) return;
    // The undo step is recorded before the write, and only when a view manager exists.
    if (viewMan) viewMan->addUndo(new PX_ViewControl_ParameterUndo(viewMan, info, this, "Change Parameter"));
    provider->view_setParameter(static_cast<int32_t>(info->ParamID), &v);
}

void PX_View_SnapshotDial::interpolate(bool forward) {
    int32_t a = currentSnapshot, b = otherSnapshot;
    if (forward) {
        PX_STD::print("interpolate Snapshotdial clockwise %d - %d", a, b);
        // Forward swaps the ends, so the walk runs from the right-clicked snapshot to the current
        // one. Backward runs from the current one to the right-clicked one.
        std::swap(a, b);
    } else {
        PX_STD::print("interpolate Snapshotdial counter clockwise %d - %d", a, b);
    }
    snapshotCount();
    // The ring size here is numSnapshots rounded to the nearest whole number.
    const auto n = static_cast<int32_t>(std::floor(numSnapshots + 0.5f));
    // Unwraps b past a so the walk goes forward around the ring. With n = 8, a = 6 and b = 2, b
    // becomes 10 and the steps 7, 8, 9 map to snapshots 7, 0, 1.
    if (b < a) b += n;
    // Equal or neighbouring ends leave no snapshot in between.
    if (b - a <= 1) {
        PX_STD::print("two adjacent steps, nothing to interpolate");
        return;
    }
    PX_View_Interface* provider = getProvider();
    const int32_t entries = std::min(numSnapshotParams, kMaxEntries);
    for (int32_t s = a + 1; s < b && provider; ++s) {
        // The factor grows linearly across the span. With a = 6 and b = 10, step 7 gets 0.25.
        const double f = static_cast<double>(s - a) / (b - a);
        const int32_t m = wrapIndex(s, n);
        PX_STD::print("interpolating for step %d with factor %f", m, f);
        for (int32_t i = 0; i < entries; ++i) {
            const ParameterInfo* target = plainParameter(snapshotParameter(i, m));
            // The end snapshots are wrapped back into 0..n-1 before their parameters are looked
            // up.
            const ParameterInfo* from = plainParameter(snapshotParameter(i, wrapIndex(a, n)));
            const ParameterInfo* to = plainParameter(snapshotParameter(i, wrapIndex(b, n)));
            if (!target || !from || !to) continue;
            const float* va = provider->getParameterValueAddress(from->ParamID);
            const float* vb = provider->getParameterValueAddress(to->ParamID);
            if (!va || !vb) continue;
            // The blend is done in double: va + (vb - va) x f.
            writeSnapshotValue(target, static_cast<float>(*va + (static_cast<double>(*vb) - *va) * f));
        }
    }
}

void PX_View_SnapshotDial::copySnapshot() {
    PX_STD::print("copy Snapshotdial");
    PX_View_Interface* provider = getProvider();
    const int32_t entries = std::min(numSnapshotParams, kMaxEntries);
    // The values of the right-clicked snapshot are stored by entry index. Entries with no plain
    // parameter keep whatever the scrap book held before.
    for (int32_t i = 0; i < entries && provider; ++i) {
        const ParameterInfo* info = plainParameter(snapshotParameter(i, menuSnapshot));
        const float* current = info ? provider->getParameterValueAddress(info->ParamID) : nullptr;
        if (!current) continue;
        scrapBook[i] = *current;
        PX_STD::print("scrapBook[ %d ] = %f", i, static_cast<double>(scrapBook[i]));
    }
    // The scrap book is marked filled even when no value was copied; this turns on the "paste"
    // item.
    scrapBookFilled = true;
}

void PX_View_SnapshotDial::pasteSnapshot() {
    PX_STD::print("paste Snapshotdial");
    const int32_t entries = std::min(numSnapshotParams, kMaxEntries);
    for (int32_t i = 0; i < entries; ++i) {
        // Pasting targets the snapshot right-clicked for this menu, which may differ from the one
        // copied.
        const int32_t t = snapshotParameter(i, menuSnapshot);
        const ParameterInfo* info = plainParameter(t);
        if (!info) continue;
        PX_STD::print("setting %d to %f", t, static_cast<double>(scrapBook[i]));
        writeSnapshotValue(info, scrapBook[i]);
    }
}

//--- values ------------------------------------------------------------------------------------------

void PX_View_SnapshotDial::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    // Binding port 0 takes the parameter's maximum as the snapshot count. A maximum of 16 gives 16
    // snapshots, and 0 falls back to 8.
    if (port && port == getPort(kValue) && portAccepts(port, info)) {
        numSnapshots = info->maxValue;
        snapshotCount();
    }
    PX_ViewControl::connectParameterPort(port, info);
}

void PX_View_SnapshotDial::setParameterValue(int32_t port, const float* newValue) {
    // Port kValue stores into value and every other port into meter. A value that is no finite
    // number is not stored but is still passed to the base.
    if (newValue && std::isfinite(*newValue)) (port == kValue ? value : meter) = *newValue;
    PX_ViewControl::setParameterValue(port, newValue);
}

void PX_View_SnapshotDial::timer() {
    // Polls the meter parameter's live value. Only a change of more than 0.01 goes through
    // setParameterValue.
    const ParameterInfo* info = ports[kMeter].parameter;
    PX_View_Interface* provider = getProvider();
    const float* current = info && provider ? provider->getParameterValueAddress(info->ParamID) : nullptr;
    if (current && std::isfinite(*current) && std::fabs(*current - meter) > 0.01f)
        setParameterValue(kMeter, current);
}

//--- drawing -----------------------------------------------------------------------------------------

void PX_View_SnapshotDial::draw(PX_Context* context) {
    if (!context) return;
    const int32_t n = snapshotCount();
    // Each layer is drawn through the knob's slot drawing at a fraction of a turn.
    const auto slot = [&](int32_t graphic, double shown) {
        PX_View_Knob::drawSlot(this, context, graphic, bounds, static_cast<float>(shown), 0);
    };
    slot(kBackground, 1.0);
    drawFace(context, getColour(kBackgroundColour), getColour(kBorderColour));
    if (getGraphic(kSelectCirc))
        for (int32_t i = 0; i < n; ++i) slot(kSelectCirc, static_cast<double>(i) / n);
    if (getGraphic(kDialHighlite))
        for (int32_t i = 0; i < n; ++i)
            if (i != currentSnapshot) slot(kDialHighlite, static_cast<double>(i) / n);
    slot(kDialMeter, static_cast<double>(meter) / n);
    // One snapshot has no span to divide: its mark stands at 0.
    slot(kDialDownlite, n > 1 ? static_cast<double>(currentSnapshot) / (n - 1) : 0.0);
    // The value is in snapshot units, so value / n is the share of a turn. With n = 8, a value of
    // 2 gives 0.25.
    slot(kDialCirc, static_cast<double>(value) / n);
}

//--- mouse -------------------------------------------------------------------------------------------

bool PX_View_SnapshotDial::mouseDown(PX_Point point, int32_t modifiers) {
    const bool right = (modifiers & PX_Modifier::kRightButton) != 0;
    // A left click on the ring selects the sector at once and returns false, so no drag follows.
    if (onRing(point)) {
        const int32_t sector = sectorOf(point);
        if (!right) {
            selectSnapshot(sector);
            invalidate();
            return false;
        }
        if (!viewMan) return false;
        // Remembered for copy and paste, because the menu command arrives after this call returns.
        menuSnapshot = sector;
        viewMan->beginMenu(this, point, 0);
        viewMan->addMenuItem(0, PX_View_Knob::itemValue(kCopy, kItemKind), "copy", 0, 0, nullptr);
        if (scrapBookFilled)
            viewMan->addMenuItem(0, PX_View_Knob::itemValue(kPaste, kItemKind), "paste", 0, 0, nullptr);
        if (sector != currentSnapshot) {
            // otherSnapshot is set only when the sector differs from the current snapshot, and
            // interpolate reads it as the other end.
            otherSnapshot = sector;
            viewMan->addMenuItem(0, PX_View_Knob::itemValue(kInterpolateBack, kItemKind), "interpolate <-", 0,
                                 0, nullptr);
            viewMan->addMenuItem(0, PX_View_Knob::itemValue(kInterpolateForward, kItemKind), "interpolate ->",
                                 0, 0, nullptr);
        }
        viewMan->showMenu(0);
        return false;
    }
    if (right) {
        if (!viewMan) return false;
        viewMan->beginMenu(this, point, 0);
        // A header item with value 0 shows the control's name.
        viewMan->addMenuItem(0, 0, name, 0, 0, nullptr);
        viewMan->addMenuItem(0, PX_View_Knob::itemValue(kAutoSelect, kItemKind), "AutoSelect", 0,
                             PX_View_Knob::checkFlags(autoSelect != 0), nullptr);
        buildContextMenu(0);
        addAssignMenu(0, 0);
        viewMan->showMenu(0);
        return false;
    }
    // A press off the ring starts a vertical drag from this y.
    lastY = point.y;
    setParameter(kValue, &value);
    return true;
}

void PX_View_SnapshotDial::turnTo(double p) {
    const int32_t n = snapshotCount();
    if (!std::isfinite(p)) return;
    // Wraps the position into one turn of 336 pixels.
    p = PX_View_Knob::wrapTurns(p, kTurnPixels);
    // Pixels become snapshot units. With n = 8, a position of 84 px gives 2.0.
    float v = static_cast<float>(p / kTurnPixels * n);
    value = v;
    // Auto select picks the nearest snapshot. A value of 7.6 with n = 8 rounds to 8, which wraps
    // to 0.
    if (autoSelect != 0) selectSnapshot(wrapIndex(static_cast<int64_t>(value + 0.5f), n));
    changeValue(kValue, &v);
}

void PX_View_SnapshotDial::mouseDrag(PX_Point point) {
    const int32_t n = snapshotCount();
    // Upward motion (y falling) is positive and is added to the current position in pixels, 336 /
    // n x value. With n = 8 and value 2, that is 84 px; 10 px up gives 94 px, about 2.24.
    const double p = (static_cast<double>(lastY) - point.y) + kTurnPixels / n * value;
    lastY = point.y;
    turnTo(p);
}

void PX_View_SnapshotDial::mouseUp(PX_Point point) {
    // The release point is applied as a last drag step.
    mouseDrag(point);
}

void PX_View_SnapshotDial::mouseWheel(float amount, int32_t modifiers) {
    PX_View_Knob::keepWheelGroupOpen(this);
    const int32_t n = snapshotCount();
    // Shift turns by raw pixels. Otherwise one wheel unit is one snapshot: with n = 8 that is 42
    // px.
    const double c = (modifiers & PX_Modifier::kShift) != 0 ? amount : amount * kTurnPixels / n;
    turnTo(kTurnPixels / n * value + c);
}

void PX_View_SnapshotDial::mouseDoubleClick(PX_Point point, int32_t) {
    const ParameterInfo* info = ports[kValue].parameter;
    if (info && viewMan)
        viewMan->addUndo(new PX_ViewControl_ParameterUndo(viewMan, info, this, "Change Parameter"));
    if (!onRing(point)) return;
    const auto sector = static_cast<float>(sectorOf(point));
    // A double click on the ring sets the dial position to that sector's index.
    changeValue(kValue, &sector);
}

//--- menus -------------------------------------------------------------------------------------------

bool PX_View_SnapshotDial::buildEditMenu(PX_Point point, bool show) {
    // Stops when the shared edit menu could not be started.
    if (!PX_View_Knob::beginEditMenu(this, point, show)) return false;
    PX_View_Interface* provider = getProvider();
    const int32_t count = provider ? provider->getNumParameters(false) : 0;
    const int32_t add = viewMan->addSubMenu(0, "add SnapShotParam", 0);
    for (int32_t g = 0; provider && g < provider->getNumParameterGroups(); ++g) {
        const PX_ModuleNameRow* row = provider->getParameterGroup(g);
        const int32_t sub = viewMan->addSubMenu(add, row ? row->longName : "", 0);
        for (int32_t p = 0; p < count; ++p) {
            ParameterInfo* info = provider->getParameterInfo(p, false);
            // Parameters are grouped under the group whose index equals their moduleID, and hidden
            // ones are left out. The ParameterInfo rides along as the item target for
            // performMenuCommand.
            if (info && info->moduleID == g && (info->flags & kHiddenFlag) == 0)
                viewMan->addMenuItem(sub, PX_View_Knob::itemValue(kAddParameter, kItemKind), info->longName,
                                     0, 0, info);
        }
    }
    const int32_t entries = std::min(numSnapshotParams, kMaxEntries);
    if (entries > 0 && provider) {
        const int32_t remove = viewMan->addSubMenu(0, "remove SnapShotParam", 0);
        const int32_t alias = viewMan->addSubMenu(0, "set AliasParam", 0);
        for (int32_t i = 0; i < entries; ++i) {
            // An entry whose parameter was not found has nothing to name or list.
            if (snapshotBase[i] < 0 || snapshotBase[i] >= count) continue;
            ParameterInfo* base = provider->getParameterInfo(snapshotBase[i], false);
            if (!base) continue;
            viewMan->addMenuItem(remove, PX_View_Knob::itemValue(kRemoveParameter, kItemKind), base->longName,
                                 0, 0, base);
            const int32_t choices = viewMan->addSubMenu(alias, base->longName, 0);
            // Alias candidates are up to 32 parameter numbers starting at the base, cut off at the
            // last parameter. Base 100 with 120 parameters lists 100..119.
            const int32_t last = std::min(count - 1, snapshotBase[i] + kAliasChoices - 1);
            for (int32_t p = snapshotBase[i]; p <= last; ++p)
                if (ParameterInfo* info = provider->getParameterInfo(p, false))
                    viewMan->addMenuItem(choices, PX_View_Knob::itemValue(kSetAlias + i, kItemKind),
                                         info->longName, 0, PX_View_Knob::checkFlags(p == snapshotAlias[i]),
                                         info);
        }
    }
    if (show) viewMan->showMenu(0);
    return false;
}

bool PX_View_SnapshotDial::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    if (chosen == 0 || !record) return true;
    // The item value packs the kind into the low 16 bits and the item index into the high 16 bits.
    const int32_t kind = record->value & 0xFFFF;
    const int32_t index = (record->value >> 16) & 0xFFFF;
    // Design-mode items carry the chosen ParameterInfo as target. This owner check is what keeps
    // kAddParameter apart from kAutoSelect, which share the value 1.
    if (owner == PX_MenuFlag::kDesignOwner && kind == kItemKind && record->target) {
        const auto* info = static_cast<const ParameterInfo*>(record->target);
        const auto number = static_cast<int32_t>(info->ParamID);
        if (index == kAddParameter) {
            // A full table logs the refusal and adds nothing.
            if (numSnapshotParams >= kMaxEntries) {
                PX_STD::print("%s: %d snapshot parameters already, %s not added", name, kMaxEntries,
                              info->longName);
                return true;
            }
            snapshotBase[numSnapshotParams] = number;
            snapshotAlias[numSnapshotParams] = -1;
            ++numSnapshotParams;
        } else if (index == kRemoveParameter) {
            const int32_t entries = std::min(numSnapshotParams, kMaxEntries);
            for (int32_t i = 0; i < entries; ++i) {
                if (snapshotBase[i] != number) continue;
                // Removal moves the last entry into the hole, so entry order, and with it
                // scrap-book positions, can change. Only the first matching entry goes.
                snapshotBase[i] = snapshotBase[entries - 1];
                snapshotAlias[i] = snapshotAlias[entries - 1];
                snapshotBase[entries - 1] = snapshotAlias[entries - 1] = -1;
                numSnapshotParams = entries - 1;
                break;
            }
        } else if (index >= kSetAlias && index - kSetAlias < std::min(numSnapshotParams, kMaxEntries)) {
            snapshotAlias[index - kSetAlias] = number;
        }
        return true;
    }
    // Owner 0 is the ring and right-click menus built in mouseDown.
    if (owner == 0 && kind == kItemKind) {
        switch (index) {
        case kAutoSelect:
            autoSelect = autoSelect != 0 ? 0 : 1;
            break;
        case kInterpolateBack:
        case kInterpolateForward:
            interpolate(index == kInterpolateForward);
            break;
        case kCopy:
            copySnapshot();
            break;
        case kPaste:
            pasteSnapshot();
            break;
        default:
            break;
        }
        // Every item of these menus, known or not, repaints the dial.
        invalidate();
        return true;
    }
    // Items of other kinds or owners go to the base.
    return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}

//--- skin lines --------------------------------------------------------------------------------------

bool PX_View_SnapshotDial::parameterText(int32_t number, char (&out)[64]) {
    PX_View_Interface* provider = getProvider();
    if (!provider || number < 0 || number >= provider->getNumParameters(false)) return false;
    const ParameterInfo* info = provider->getParameterInfo(number, false);
    if (!info) return false;
    // A missing group leaves the module part empty, giving ":short".
    const PX_ModuleNameRow* module = provider->getParameterGroup(info->moduleID);
    char moduleName[9] = {};
    if (module) std::memcpy(moduleName, module->shortName, sizeof module->shortName);
    PX_STD::Sprintf(out, "%s:%s", moduleName, info->shortName);
    return true;
}

void PX_View_SnapshotDial::writeControl(PX_VirtualFile* writer) {
    PX_ViewControl::writeControl(writer);
    // The base's own lines are written first. The entry lines follow only with a writer and a
    // registered prototype.
    if (!writer || !getPrototype()) return;
    const int32_t entries = std::min(numSnapshotParams, kMaxEntries);
    for (int32_t i = 0; i < entries; ++i) {
        char text[64];
        // Entries whose base names no parameter are skipped and logged, so their indexes leave
        // gaps in the written ids.
        if (!parameterText(snapshotBase[i], text)) {
            PX_STD::print("%s: snapshot parameter %d names no parameter, not written", name, i);
            continue;
        }
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='s_parameter' id='%d' value='%s'", name,
                        i, text);
        // An alias line is written only for an alias of 1 or more that names a parameter.
        if (snapshotAlias[i] >= 1 && parameterText(snapshotAlias[i], text))
            writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='s_offset' id='%d' value='%s'", name,
                            i, text);
    }
}

void PX_View_SnapshotDial::setProperty(const char* propertyName, int32_t id, const char* value) {
    const bool base = PX_View_Knob::sameText(propertyName, "s_parameter");
    if ((base || PX_View_Knob::sameText(propertyName, "s_offset")) && value) {
        if (id < 0 || id >= kMaxEntries) {
            PX_STD::print("%s: %s id %d is outside 0..%d, ignored", name, propertyName, id, kMaxEntries - 1);
        } else {
            char moduleName[64] = {};
            // The text before the first colon is the module name, cut to 63 characters. The text
            // after it is the parameter's short name.
            const char* colon = std::strchr(value, ':');
            const std::size_t length = colon ? static_cast<std::size_t>(colon - value) : std::strlen(value);
            std::memcpy(moduleName, value, std::min(length, sizeof moduleName - 1));
            PX_View_Interface* provider = getProvider();
            const ParameterInfo* info =
                provider && colon ? provider->findParameter(moduleName, colon + 1) : nullptr;
            const int32_t number = info ? static_cast<int32_t>(info->ParamID) : -1;
            if (!info) PX_STD::print("%s: %s '%s' names no parameter", name, propertyName, value);
            if (base) {
                snapshotBase[id] = number;
                // The entry count grows to cover the id. Lower entries that were never set stay at
                // -1.
                numSnapshotParams = std::max(numSnapshotParams, id + 1);
            } else {
                snapshotAlias[id] = number;
            }
        }
    }
    // Every property, these two included, is passed on to the base.
    PX_ViewControl::setProperty(propertyName, id, value);
}
