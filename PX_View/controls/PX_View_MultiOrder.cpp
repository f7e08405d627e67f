/*
 * Shows sixteen waves of an attached multipoint editor as a strip of thumbnail cells, and turns
 * clicks, drags and menu choices into calls on that editor. Each cell has a position and a target,
 * both fractions of the strip: mouseDrag and dropMovedCell set targets, and timer moves positions
 * toward them and lays out the cells it moved. The selection and its anchor mark a range. The
 * mouse handlers set them, timer walks the anchor toward the selection once no drag is running,
 * and draw colours the cells by that range. Thumbnails are read lazily: markStale flags a cell,
 * and timer refreshes one flagged cell per tick from the client.
 */
#include "PX_View/controls/PX_View_MultiOrder.h"

#include "PX_Files/PX_FileService.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/editors/PX_EditorHelpers.h"
#include "PX_View/editors/PX_View_Multipoint.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kCurveKinds[] = {static_cast<int32_t>(PX_ComplexType::kCurve)};
constexpr int32_t kClusterKinds[] = {static_cast<int32_t>(PX_ComplexType::kScale)};
constexpr int32_t kFloatKinds[] = {k_float};
constexpr int32_t kIntegerKinds[] = {k_integer};
constexpr PX_PortDefinition kPorts[] = {{0, "Curve", 1, kCurveKinds},
                                        {1, "Cluster", 1, kClusterKinds},
                                        {2, "Select", 1, kFloatKinds},
                                        {3, "Mode", 1, kIntegerKinds}};
// Colour slot names, in the same order as the header's Colour enum, so kBorderColour reads slot 1.
constexpr char kColours[][32] = {"Background", "Border",       "Dot",        "Line",
                                 "Text",       "SelectBorder", "TweenBorder"};
constexpr char kGraphics[][32] = {"Background"};
constexpr const char* kClientProperty = "clientmultipoint";
// The strip's margins: 3.5 pixels in, 6 pixels for the glide, 36 pixels for the 16 cells' gaps.
constexpr float kCellInset = 3.5f;
constexpr float kTravelShrink = 6.0f;
constexpr float kCellsShrink = 36.0f;

// Where cell i rests once settled, as a fraction of the strip: cell 4 rests at 0.25.
float restingPlace(int32_t i) {
    return static_cast<float>(i) / static_cast<float>(PX_View_MultiOrder::kCells);
}

// Guards indexes that may come from outside or be -1, such as a wave number from the client or
// menuTarget.
bool validCell(int32_t i) {
    return i >= 0 && i < PX_View_MultiOrder::kCells;
}

} // namespace

PX_View_MultiOrder::PX_View_MultiOrder(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "MultiOrder %d", serialNumber);
    // Four ports, seven colours and one graphic, matching the tables above.
    init(0, 4, kPorts, 0, nullptr, 7, kColours, 1, kGraphics, true);
    // Every cell starts at the shared entry position with its resting place as its target, so the
    // first timer ticks spread the cells out from there. Thumbnails start as a flat middle line
    // (0.5) until they are read.
    for (int32_t i = 0; i < kCells; ++i) {
        position[i] = kEntryPosition;
        target[i] = restingPlace(i);
        cellRect[i] = bounds;
        std::fill(std::begin(thumbnail[i]), std::end(thumbnail[i]), 0.5f);
    }
    visible = true;
}

PX_View_MultiOrder::~PX_View_MultiOrder() {
    // Clears this strip from the client's companion slot, so the client is not left holding a
    // pointer to a destroyed strip.
    setClient(nullptr);
}

PX_ViewControl* PX_View_MultiOrder::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_MultiOrder(viewManager, rect);
}

const PX_ControlPrototype* PX_View_MultiOrder::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("MultiOrder");
}

//--- cells -------------------------------------------------------------------------------------------

bool PX_View_MultiOrder::cellsUsable() const {
    // Each cell is (w - 36) / 16 wide, so a 196-pixel strip gives 10-pixel cells. The first
    // refusal sets the mutable flag, and later refusals stay silent because nothing clears it.
    if ((bounds.w - kCellsShrink) / kCells > 0.0f && bounds.h - 1.0f > 0.0f) return true;
    if (!refusalLogged) PX_STD::print("%s: too small for its cells, nothing drawn or taken", name);
    refusalLogged = true;
    return false;
}

void PX_View_MultiOrder::layoutCell(int32_t i) {
    if (!validCell(i)) return;
    // The left edge is the inset plus the position times the width less 6. With w 196 and position
    // 0.0625, x is bounds.x + 3.5 + 11.875 = bounds.x + 15.375. Every cell has the same width and
    // spans the height less one pixel.
    cellRect[i] = {bounds.x + kCellInset + position[i] * (bounds.w - kTravelShrink), bounds.y + 0.5f,
                   (bounds.w - kCellsShrink) / kCells, bounds.h - 1.0f};
}

void PX_View_MultiOrder::layout() {
    for (int32_t i = 0; i < kCells; ++i) layoutCell(i);
}

void PX_View_MultiOrder::markStale(int32_t wave) {
    // A cell already flagged is left as is, so staleCount stays equal to the number of flagged
    // cells however often a cell is marked.
    if (!validCell(wave) || stale[wave] != 0) return;
    stale[wave] = 1;
    ++staleCount;
}

void PX_View_MultiOrder::markAllStale() {
    for (int32_t i = 0; i < kCells; ++i) markStale(i);
}

void PX_View_MultiOrder::markBetween(int32_t a, int32_t b) {
    // Only the cells strictly between the two ends are flagged: (2, 6) or (6, 2) flags 3, 4 and 5,
    // and two neighbours flag none.
    for (int32_t i = std::min(a, b) + 1; i < std::max(a, b); ++i) markStale(i);
}

void PX_View_MultiOrder::setSelection(int32_t wave) {
    if (!validCell(wave)) return;
    // Called by the client. Setting both ends empties the highlighted range, so timer has nothing
    // to walk.
    selected = anchor = wave;
    invalidate();
}

void PX_View_MultiOrder::restartEntry() {
    for (int32_t i = 0; i < kCells; ++i) {
        position[i] = kEntryPosition;
        target[i] = restingPlace(i);
        layoutCell(i);
    }
    markAllStale();
}

void PX_View_MultiOrder::setVisible(bool on, int32_t mask, bool withSiblings) {
    // Positions are reset before the base call, so the strip is shown from the entry position.
    // Hiding keeps the positions as they are.
    if (on) restartEntry();
    PX_ViewControl::setVisible(on, mask, withSiblings);
}

//--- the client --------------------------------------------------------------------------------------

void PX_View_MultiOrder::setClient(PX_View_Multipoint* newClient) {
    // The old client's companion slot is cleared first; this also runs when the same client is
    // passed again.
    if (client) client->setWaveCompanion(nullptr);
    client = newClient;
    if (!client) return;
    // An editor has one companion: a strip it listed before lets go of it.
    if (PX_WaveCompanion* previous = client->getWaveCompanion(); previous && previous != this)
        previous->waveEditorGone();
    // A new client means new waves, so every thumbnail is read again, one per timer tick.
    markAllStale();
    client->setWaveCompanion(this);
    invalidate();
}

void PX_View_MultiOrder::waveEditorGone() {
    // Only drops the pointer: the client is going, so nothing is called on it.
    client = nullptr;
}

void PX_View_MultiOrder::selectCell(int32_t cell, bool moveAnchor) {
    selected = cell;
    if (moveAnchor) anchor = cell;
    // The client answers with setSelection, which would move the anchor of an alt-drag.
    const int32_t keptAnchor = anchor;
    if (client) client->selectWave(cell);
    selected = cell;
    anchor = keptAnchor;
    invalidate();
}

void PX_View_MultiOrder::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    // The client is compared as the PX_Object it is seen as through PX_ViewControl, because the
    // pointer to one base of a class with two bases can differ from the class pointer. The base
    // class still gets the message.
    if (message == PX_ViewMsg::kControlGoing && sender && client &&
        sender == static_cast<PX_Object*>(static_cast<PX_ViewControl*>(client)))
        client = nullptr;
    PX_ViewControl::receive(sender, message, argument, pointer);
}

//--- mouse -------------------------------------------------------------------------------------------

int32_t PX_View_MultiOrder::hitCell(PX_Point point, bool dragging) const {
    for (int32_t i = 0; i < kCells; ++i) {
        const PX_Rect& r = cellRect[i];
        // Outside a drag, the point must lie inside the closed rectangle. During a drag only x
        // counts, and it must fall strictly after the left edge and before the right edge. Cells
        // may overlap while gliding; the lowest index wins.
        if (dragging ? r.x < point.x && point.x - r.x < r.w
                     : point.x >= r.x && point.x <= r.x + r.w && point.y >= r.y && point.y <= r.y + r.h)
            return i;
    }
    // A drag outside every cell keeps the current selection rather than dropping it.
    return dragging ? selected : -1;
}

bool PX_View_MultiOrder::mouseDown(PX_Point point, int32_t modifiers) {
    if (!cellsUsable()) return false;
    lastMouse = point;
    const int32_t hit = hitCell(point, false);
    const bool alt = (modifiers & PX_Modifier::kAlt) != 0;
    const bool control = (modifiers & PX_Modifier::kControl) != 0;
    // A right click on a cell other than the selected one offers three operations from the
    // selected wave onto that cell. menuTarget keeps the cell for performMenuCommand.
    if ((modifiers & PX_Modifier::kRightButton) != 0 && hit >= 0 && hit != selected && viewMan) {
        menuTarget = hit;
        viewMan->beginMenu(this, point, 0);
        viewMan->addMenuItem(0, PX_EditorHelpers::menuValue(kMorph, kItemKind), "morph", 0, 0, nullptr);
        viewMan->addMenuItem(0, PX_EditorHelpers::menuValue(kDuplicate, kItemKind), "duplicate", 0, 0,
                             nullptr);
        viewMan->addMenuItem(0, PX_EditorHelpers::menuValue(kExchange, kItemKind), "exchange", 0, 0, nullptr);
        viewMan->showMenu(0);
        return false;
    }
    // Control and alt together copy the selected wave onto the clicked cell at once, with no drag.
    if (control && alt) {
        if (hit >= 0 && client) {
            client->copyWave(selected, hit);
            markStale(hit);
        }
        return false;
    }
    // The anchor is taken from the old selection before selectCell, which does not move it here.
    // With alt it stays there, so the range spans from the old selection.
    anchor = selected;
    dragKind = kSelect;
    if (hit >= 0) selectCell(hit, false);
    if (alt) {
        dragKind = kMorphRange;
    } else {
        // Without alt, the range collapses onto the new selection.
        anchor = selected;
        if (control) {
            dragKind = kMove;
            // Freezing the target at the current position stops timer from laying out the dragged
            // cell again, which would undo mouseDrag's direct moves of its rectangle.
            target[selected] = position[selected];
        }
    }
    return true;
}

void PX_View_MultiOrder::mouseDrag(PX_Point point) {
    if (!cellsUsable()) return;
    if (dragKind == kMove) {
        PX_Rect& moving = cellRect[selected];
        // The rectangle follows the mouse by the change since the last event, held inside the
        // strip.
        moving.x = std::clamp(moving.x + point.x - lastMouse.x, bounds.x, bounds.x + bounds.w - moving.w);
        // The cell's centre as a fraction of the width, times 16. A centre 105 pixels in on a
        // 196-pixel strip gives 8.57, so dropIndex is 8.
        const double at = (moving.x + moving.w / 2.0 - bounds.x) * kCells / bounds.w;
        dropIndex = std::clamp(PX_EditorHelpers::truncated(static_cast<float>(at)), 0, kCells - 1);
        // The others close ranks, leaving a gap at the drop place.
        int32_t slot = 0;
        // Example with selected 3 and dropIndex 5: cells 0 to 2 keep slots 0 to 2, cells 4 and 5
        // take slots 3 and 4, and cell 6 skips slot 5 and takes 6.
        for (int32_t i = 0; i < kCells; ++i) {
            if (i == selected) continue;
            if (slot == dropIndex) ++slot;
            target[i] = restingPlace(slot++);
        }
        invalidate();
    } else {
        const int32_t hit = hitCell(point, true);
        // Plain drags move the anchor with the selection; alt-drags keep it, which widens the
        // range.
        if (hit != selected) selectCell(hit, dragKind == kSelect);
    }
    lastMouse = point;
}

void PX_View_MultiOrder::dropMovedCell() {
    const int32_t from = selected, to = dropIndex;
    // The dropped cell's place as a fraction of the strip, so it glides from where it was let go.
    // A non-finite value falls back to its resting place.
    const float moved = (cellRect[from].x - bounds.x) / bounds.w;
    float keptThumbnail[kPreviewSamples];
    std::copy(std::begin(thumbnail[from]), std::end(thumbnail[from]), keptThumbnail);
    const int32_t keptStale = stale[from];
    const int32_t step = to > from ? 1 : -1;
    // The cells between the old place and the new shift one step toward the old place, carrying
    // their position, flag and thumbnail. The moved cell's values, kept above, go to the new
    // place. staleCount is unchanged because flags only move, and with from equal to to nothing
    // shifts.
    for (int32_t i = from; i != to; i += step) {
        position[i] = position[i + step];
        stale[i] = stale[i + step];
        std::copy(std::begin(thumbnail[i + step]), std::end(thumbnail[i + step]), thumbnail[i]);
    }
    position[to] = std::isfinite(moved) ? moved : restingPlace(to);
    stale[to] = keptStale;
    std::copy(std::begin(keptThumbnail), std::end(keptThumbnail), thumbnail[to]);
    if (client) {
        // The client moves the wave itself; selectCell then tells it which wave is now selected.
        client->moveWave(from, to);
        selectCell(to, true);
    }
    // Set again so the result holds without a client, and after any setSelection answer.
    selected = anchor = to;
    for (int32_t i = 0; i < kCells; ++i) {
        target[i] = restingPlace(i);
        layoutCell(i);
    }
    invalidate();
}

void PX_View_MultiOrder::mouseUp(PX_Point) {
    // A move is only dropped while the cells are usable; otherwise the drag simply ends.
    if (dragKind == kMove && cellsUsable()) dropMovedCell();
    if (dragKind == kMorphRange) {
        // A walkDelay of 2 keeps the morphed range highlighted, so the anchor's first step toward
        // the selection comes on the second tick after release.
        walkDelay = 2;
        if (client) {
            client->distributeWaves(anchor, selected);
            markBetween(anchor, selected);
        }
    }
    // Returning to kSelect is what lets timer walk the anchor.
    dragKind = kSelect;
}

//--- timer -------------------------------------------------------------------------------------------

void PX_View_MultiOrder::timer() {
    bool glided = false;
    for (int32_t i = 0; i < kCells; ++i) {
        if (position[i] == target[i]) continue;
        const float d = target[i] - position[i];
        // Gaps above 0.01 close by 40% per tick and smaller ones by at most 0.005, so each cell
        // lands exactly on its target. A gap of 0.5 becomes 0.3, then 0.18, and so on.
        position[i] += std::fabs(d) > 0.01f ? 0.4f * d : std::clamp(d, -0.005f, 0.005f);
        layoutCell(i);
        glided = true;
    }
    if (dragKind == kSelect && anchor != selected) {
        if (--walkDelay <= 0) {
            const int32_t distance = std::abs(selected - anchor);
            anchor += selected > anchor ? 1 : -1;
            // With integer division, a distance of 1 gives 2, a distance of 2 or 3 gives 1, and 4
            // or more gives 0. The count is decremented before the test, so 1 and 0 both step
            // again on the next tick.
            walkDelay = (1 - -3 / distance) / 2;
            invalidate();
        }
    }
    // Only one flagged cell is read per tick, and the method returns after it, so reading all 16
    // again takes 16 ticks.
    if (staleCount != 0 && client) {
        for (int32_t j = 0; j < kCells; ++j) {
            if (stale[j] == 0) continue;
            if (const float* preview = client->getWavePreview(j, kPreviewSamples))
                for (int32_t k = 0; k < kPreviewSamples; ++k)
                    thumbnail[j][k] = std::isfinite(preview[k]) ? 0.5f - preview[k] * 0.4f : 0.5f;
            // The flag clears even when the client returns no preview, leaving the old thumbnail
            // in place.
            stale[j] = 0;
            --staleCount;
            invalidate();
            return;
        }
    }
    if (glided) invalidate();
}

//--- menus -------------------------------------------------------------------------------------------

bool PX_View_MultiOrder::buildEditMenu(PX_Point point, bool show) {
    // The base entries are added without being shown, so the separator and the submenu join the
    // same menu.
    if (!beginEditMenu(point, show)) return false;
    PX_ViewControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    PX_ControlTypeQuery editors;
    PX_STD::StrncpyWhole(editors.typeName, "MultiPoint", sizeof editors.typeName);
    editors.current = client;
    // The query carries the wanted type name and the current client; each control reached by the
    // broadcast handles kCollectOfType itself.
    broadcast(kTypeViewControl, PX_ViewMsg::kCollectOfType, viewMan->addSubMenu(0, "Attach MultiPoint", 0),
              &editors);
    if (show) viewMan->showMenu(0);
    // Returns false whether or not the menu was shown.
    return false;
}

bool PX_View_MultiOrder::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    // A menu value keeps the kind in its low 16 bits and the index in the next 16. With no record
    // the kind is -1, so neither branch below matches.
    const int32_t kind = record ? record->value & 0xFFFF : -1;
    const int32_t index = record ? (record->value >> 16) & 0xFFFF : 0;
    if (chosen != 0 && owner == PX_MenuFlag::kDesignOwner && kind == kAttachCommand) {
        auto* chosenEditor = dynamic_cast<PX_View_Multipoint*>(static_cast<PX_ViewControl*>(record->target));
        // An entry that is not a multipoint editor is logged, and setClient still detaches the old
        // client.
        if (!chosenEditor)
            PX_STD::print("WOOOPS... %s wants clientpane %s, but it doesn't exist...\n", name,
                          record->text ? record->text : "");
        setClient(chosenEditor);
        invalidate();
        return true;
    }
    // Entries of the right-click menu have owner 0, kind 5 and indexes 1 to 3; each acts from the
    // selected wave onto menuTarget.
    if (chosen != 0 && owner == 0 && kind == kItemKind && index >= kMorph && index <= kExchange) {
        if (client && validCell(menuTarget)) {
            if (index == kMorph) {
                walkDelay = 2;
                // The anchor moves to the right-clicked cell so the range between it and the
                // selection shows; the walk shrinks the range after a two-tick delay.
                anchor = menuTarget;
                client->distributeWaves(menuTarget, selected);
                markBetween(menuTarget, selected);
            } else if (index == kDuplicate) {
                client->copyWave(selected, menuTarget);
                markStale(menuTarget);
            } else {
                client->moveWave(selected, menuTarget);
                // Both places changed, so both are flagged.
                markStale(selected);
                markStale(menuTarget);
            }
        }
        // The command is claimed and the strip invalidated even without a client or a valid
        // target.
        invalidate();
        return true;
    }
    return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}

//--- drawing -----------------------------------------------------------------------------------------

void PX_View_MultiOrder::draw(PX_Context* context) {
    if (!context) return;
    if (PX_Graphic* background = getGraphic(0))
        background->draw(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    if (!cellsUsable()) return;
    const auto colour = [this](int32_t slot, const char* fallback) {
        PX_Colour* own = getColour(slot);
        // A slot's own colour wins; otherwise the named colour from the view manager is used, or
        // none.
        return own ? own : viewMan ? viewMan->findColour(fallback) : nullptr;
    };
    PX_Colour* fill = colour(kBackgroundColour, "trans black");
    PX_Colour* plain = colour(kBorderColour, "grey");
    PX_Colour* chosen = colour(kSelectBorderColour, "orange");
    PX_Colour* between = colour(kTweenBorderColour, "yellow");
    const int32_t low = std::min(anchor, selected), high = std::max(anchor, selected);
    const auto drawCell = [&](int32_t i) {
        const PX_Rect& r = cellRect[i];
        // The range runs inclusively from the lower of anchor and selection to the higher; the
        // selected cell takes its own colour over it.
        PX_Colour* border = i == selected ? chosen : i >= low && i <= high ? between : plain;
        if (fill) {
            context->setPaintColour(fill);
            context->fillRect(r);
        }
        // Without a border colour, a cell shows only its fill, with no outline or thumbnail.
        if (!border) return;
        context->setPaintColour(border);
        context->drawRect(r, 1.0f);
        PX_Point line[kPreviewSamples];
        for (int32_t k = 0; k < kPreviewSamples; ++k)
            line[k] = {r.x + 1.0f + static_cast<float>(k) * (r.w - 2.0f) / (kPreviewSamples - 1),
                       r.y + 1.0f + thumbnail[i][k] * (r.h - 2.0f)};
        context->strokePolyline(line, kPreviewSamples, 0.5f, false);
    };
    // The selected cell is drawn last, so its border lies over any cell it overlaps while moving.
    for (int32_t i = 0; i < kCells; ++i)
        if (i != selected) drawCell(i);
    if (validCell(selected)) drawCell(selected);
}

//--- skin lines --------------------------------------------------------------------------------------

void PX_View_MultiOrder::writeProperties(PX_VirtualFile* writer) {
    PX_ViewControl::writeProperties(writer);
    // Without a client no client line is written, so reading the skin back leaves the strip
    // unattached.
    if (!writer || !client) return;
    writer->fprintf(512, "\nPROPERTY control='%s' name='%s' id='1' value='%s'", name, kClientProperty,
                    client->getName());
}

void PX_View_MultiOrder::setProperty(const char* propertyName, int32_t id, const char* value) {
    // The base class gets every property first; only the client property is handled further here.
    PX_ViewControl::setProperty(propertyName, id, value);
    if (!PX_EditorHelpers::same(propertyName, kClientProperty) || !value) return;
    // The old client is dropped before the lookup, so a name that matches nothing leaves the strip
    // with no client.
    setClient(nullptr);
    PX_ViewControl* top = viewMan ? viewMan->getTopControl() : nullptr;
    // The name is looked up from the top control, and a control of another type counts as not
    // found.
    auto* found = top ? dynamic_cast<PX_View_Multipoint*>(top->findByName32(value)) : nullptr;
    if (!found) {
        PX_STD::print("WOOOPS... %s wants clientpane %s, but it doesn't exist...\n", name, value);
        return;
    }
    setClient(found);
}
