/*
 * Shows and edits a grid structure: a fixed block of named slots with flags that arrives as the
 * control's one complex parameter, is checked by readStructure and is stored whole.
 * setParameterValue also shows or hides each slot's unit in an attached rack and tells the
 * provider which modules are used. Each edit changes the stored copy and sends all of it back
 * through writeBack. Mouse down, drag, up and draw share the pressed and hover cells, the drag
 * offset and the last point. Menu items pack a command and a kind into one value.
 */
#include "PX_View/core/PX_View_Grid.h"

#include "PX_Files/PX_FileService.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/core/PX_View_Rack.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The single port accepts only the complex parameter kind, whose data is the raw structure block.
constexpr int32_t kComplexKinds[] = {k_complex};
constexpr PX_PortDefinition kGridPorts[] = {{0, "Grid Structure", 1, kComplexKinds}};
// Colour names in the order the skin supplies them; the ColourSlot values below index into this
// list.
constexpr char kGridColours[][32] = {"Background",   "Border",     "Dot",          "Line",
                                     "Text",         "Moduleback", "Moduleborder", "Moduleshade",
                                     "ModuleSelect", "TextSelect", "TextOff"};
constexpr char kGridGraphics[][32] = {"Background", "ModuleBG", "ModuleBGSelect"};
enum ColourSlot : int32_t {
    kBackground = 0,
    kBorder = 1,
    kLine = 3,
    kText = 4,
    kModuleBack = 5,
    kModuleBorder = 6,
    kModuleShade = 7,
    kModuleSelect = 8,
    kTextSelect = 9,
    kTextOff = 10,
};
enum GraphicSlot : int32_t { kBackgroundGraphic = 0, kModuleGraphic = 1, kModuleSelectGraphic = 2 };

// The command goes in the high 16 bits and the kind in the low 16, and performMenuCommand splits
// them with >> 16 and & 0xFFFF. For example, command 3 with kind 2 gives 196610, which decodes
// back to 3 and 2.
constexpr int32_t menuValue(int32_t command, int32_t kind) {
    return command * 65536 + kind;
}

// A removed slot keeps its name and stays in the structure; such slots are the candidates the
// insert menu offers.
bool isPresent(const PX_GridSlot& slot) {
    return slot.isNamed() && (slot.flags & PX_GridFlag::kRemoved) == 0;
}

// Only active slots take part in routing, both as sources and as targets.
bool isActive(const PX_GridSlot& slot) {
    return isPresent(slot) && (slot.flags & PX_GridFlag::kActive) != 0;
}

// The half-pixel shift puts a thin stroke on pixel centres. A colour the skin leaves out arrives
// as null and draws nothing.
void outline(PX_Context* context, PX_Colour* colour, const PX_Rect& r, float width) {
    if (!colour) return;
    context->setPaintColour(colour);
    context->drawRect({r.x + 0.5f, r.y + 0.5f, r.w, r.h}, width);
}

void line(PX_Context* context, PX_Point from, PX_Point to) {
    const PX_Point points[] = {from, to};
    context->strokePolyline(points, 2, 1.0f, false);
}

} // namespace

//--- the structure -----------------------------------------------------------------------------------

const char* PX_GridSlot::copyName(char (&text)[kNameSize + 1]) const {
    // The stored name is not necessarily terminated within kNameSize bytes, so the copy adds the
    // terminator.
    std::memcpy(text, name, kNameSize);
    text[kNameSize] = 0;
    return text;
}

// Compares the whole terminated copy; a null text never matches.
bool PX_GridSlot::hasName(const char* text) const {
    char own[kNameSize + 1];
    return text && std::strcmp(copyName(own), text) == 0;
}

// Checks null input, the size, the magic value and the dimensions in that order, logging the first
// failure. It reads into a local copy, so out is left unchanged by any refusal.
bool PX_View_Grid::readStructure(const void* data, std::size_t size, PX_GridStructure* out) {
    if (!data || !out) {
        PX_STD::print("PX_View_Grid::setParameterValue ( int inNumPort, void* inValue ) value NULL\n");
        return false;
    }
    if (size < kStructureSize) {
        PX_STD::print("PX_View_Grid: a grid structure of %d bytes refused (%d needed)",
                      static_cast<int>(size), static_cast<int>(kStructureSize));
        return false;
    }
    PX_GridStructure read;
    std::memcpy(&read, data, kStructureSize);
    if (read.magic != PX_GridStructure::kMagic) {
        PX_STD::print("PX_View_Grid::setParameterValue encountered non-Grid parameter structure\n");
        return false;
    }
    // Every later loop over rows and columns, and the clamping in cellAt, relies on both counts
    // being at least 1 and within the maxima.
    if (read.columns < 1 || read.columns > PX_GridStructure::kMaxColumns || read.rows < 1 ||
        read.rows > PX_GridStructure::kMaxRows) {
        PX_STD::print("PX_View_Grid: a grid of %d x %d refused (1 to %d columns, 1 to %d rows)", read.columns,
                      read.rows, PX_GridStructure::kMaxColumns, PX_GridStructure::kMaxRows);
        return false;
    }
    *out = read;
    return true;
}

//--- the control -------------------------------------------------------------------------------------

PX_View_Grid::PX_View_Grid(PX_ViewMan* viewManager, const PX_Rect* rect) : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "Grid %d", serialNumber);
    // The counts 1, 11 and 3 must match kGridPorts, kGridColours and kGridGraphics.
    init(0, 1, kGridPorts, 0, nullptr, 11, kGridColours, 3, kGridGraphics, false);
}

PX_ViewControl* PX_View_Grid::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_Grid(viewManager, rect);
}

const PX_ControlPrototype* PX_View_Grid::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("Grid");
}

// Only port 0 carries the structure. The base class records the value before it is parsed.
void PX_View_Grid::setParameterValue(int32_t port, const float* value) {
    if (port != 0) return;
    PX_ViewControl::setParameterValue(port, value);
    const PX_ControlPort* target = getPort(0);
    const ParameterInfo* info = target ? target->parameter : nullptr;
    if (!value || !info) {
        PX_STD::print("PX_View_Grid::setParameterValue ( int inNumPort, void* inValue ) value NULL\n");
        return;
    }
    // The parameter's block is maxValue bytes; one shorter than the structure is never read.
    const float blockSize = info->maxValue;
    // The negated form also refuses a NaN maxValue, which fails every comparison.
    if (!(blockSize >= static_cast<float>(kStructureSize))) {
        PX_STD::print("PX_View_Grid: %s holds %d bytes, a grid structure needs %d", info->longName,
                      static_cast<int>(blockSize), static_cast<int>(kStructureSize));
        return;
    }
    // A refused block leaves the previous grid, columns and rows in place.
    if (!readStructure(value, kStructureSize, &grid)) return;
    columns = grid.columns;
    rows = grid.rows;
    // Any press or hover cell from before may lie outside the new dimensions, so it is dropped.
    clearPress();
    PX_View_Interface* provider = getProvider();
    // Walks every slot, not just the visible ones, so a named slot outside the current columns or
    // rows is switched off in the rack and at the provider.
    for (int32_t row = 0; row < PX_GridStructure::kMaxRows; ++row) {
        for (int32_t column = 0; column < PX_GridStructure::kMaxColumns; ++column) {
            const PX_GridSlot& slot = grid.at(column, row);
            if (!slot.isNamed()) continue;
            const bool on = (slot.flags & PX_GridFlag::kActive) != 0 && row < rows && column < columns;
            char slotName[PX_GridSlot::kNameSize + 1];
            slot.copyName(slotName);
            if (clientRack)
                clientRack->setUnitState(slotName, on ? PX_View_Rack::kShow : PX_View_Rack::kHide);
            if (provider) provider->setModuleUsed(slotName, on);
        }
    }
    invalidate();
}

// Sends the whole structure through port 0 as the new value; every edit path ends here.
void PX_View_Grid::writeBack() {
    const PX_GridStructure copy = grid;
    changeValue(0, reinterpret_cast<const float*>(&copy));
}

// A value of -1 in all four fields marks no press and no hover cell.
void PX_View_Grid::clearPress() {
    pressedColumn = pressedRow = hoverColumn = hoverRow = -1;
}

// The old name is announced with argument 0 before the new one is announced with 1, so listeners
// can end one hint before the next starts. A null name only ends the old one.
void PX_View_Grid::selectSlotName(const char* slotName) {
    if (selectedName[0]) broadcast(kTypeViewControl, PX_ViewMsg::kHintText, 0, selectedName);
    if (!slotName) {
        selectedName[0] = 0;
        return;
    }
    PX_STD::StrncpyWhole(selectedName, slotName, sizeof selectedName);
    broadcast(kTypeViewControl, PX_ViewMsg::kHintText, 1, selectedName);
}

// Flips the active flag, shows or hides the unit and selects the name only when it is now on. It
// does not write back; each caller does that.
void PX_View_Grid::toggleActive(PX_GridSlot& slot) {
    char slotName[PX_GridSlot::kNameSize + 1];
    slot.copyName(slotName);
    slot.flags ^= PX_GridFlag::kActive;
    const bool on = (slot.flags & PX_GridFlag::kActive) != 0;
    if (clientRack) clientRack->setUnitState(slotName, on ? PX_View_Rack::kShow : PX_View_Rack::kHide);
    selectSlotName(on ? slotName : nullptr);
}

// Maps a point to the cell under it and clamps to the grid's edge cells. For example, with
// bounds.x 0, a width of 200 and 4 columns, x 130 gives 130*4/200 = 2.6, truncated to column 2; x
// 250 gives 5, clamped to 3.
void PX_View_Grid::cellAt(PX_Point point, int32_t* column, int32_t* row) const {
    // A grid of no width or height (a skin may give one) answers its first cell.
    const float c =
        bounds.w > 0.0f ? std::trunc((point.x - bounds.x) * static_cast<float>(columns) / bounds.w) : 0.0f;
    const float r =
        bounds.h > 0.0f ? std::trunc((point.y - bounds.y) * static_cast<float>(rows) / bounds.h) : 0.0f;
    *column = static_cast<int32_t>(std::clamp(c, 0.0f, static_cast<float>(columns - 1)));
    *row = static_cast<int32_t>(std::clamp(r, 0.0f, static_cast<float>(rows - 1)));
}

// Cells split the bounds evenly. For example, a width of 200 over 4 columns gives cells 50 wide,
// so column 2 starts at bounds.x + 100.
PX_Rect PX_View_Grid::cellRect(int32_t column, int32_t row) const {
    const float w = bounds.w / static_cast<float>(columns), h = bounds.h / static_cast<float>(rows);
    return {bounds.x + static_cast<float>(column) * w, bounds.y + static_cast<float>(row) * h, w, h};
}

//--- mouse -------------------------------------------------------------------------------------------

void PX_View_Grid::logContents(const char* event) const {
    // Lists only the named slots inside the visible dimensions.
    PX_STD::print("Grid %d x %d - %s", columns, rows, event);
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column) {
            const PX_GridSlot& slot = grid.at(column, row);
            char slotName[PX_GridSlot::kNameSize + 1];
            if (slot.isNamed())
                PX_STD::print("Row %d Slot %d: %s - %X", row, column, slot.copyName(slotName), slot.flags);
        }
}

// A double-click on an empty or removed cell does nothing.
void PX_View_Grid::mouseDoubleClick(PX_Point point, int32_t) {
    int32_t column = 0, row = 0;
    cellAt(point, &column, &row);
    PX_GridSlot& slot = grid.at(column, row);
    if (!isPresent(slot)) return;
    toggleActive(slot);
    writeBack();
}

// The right button is tested before Alt, and any other modifier ends the press without effect.
// Only a plain click on a present slot keeps the press and returns true.
bool PX_View_Grid::mouseDown(PX_Point point, int32_t modifiers) {
    logContents("mouseDown");
    cellAt(point, &pressedColumn, &pressedRow);
    const PX_Rect cell = cellRect(pressedColumn, pressedRow);
    lastPoint = {cell.x + cell.w / 2.0f, cell.y + cell.h / 2.0f};
    // The offset keeps the floating label where it was grabbed. For example, with the cell centre
    // at (75,25) and a click at (70,30) the offset is (5,-5), so a later drag to (100,40) puts the
    // label at (105,35).
    dragOffset = {lastPoint.x - point.x, lastPoint.y - point.y};
    PX_GridSlot& slot = grid.at(pressedColumn, pressedRow);
    if (!isPresent(slot)) {
        // The menu builders read the pressed cell, so clearPress must come after them.
        openInsertMenu(point);
        clearPress();
        return false;
    }
    if ((modifiers & PX_Modifier::kRightButton) != 0) {
        openRoutingMenu(point);
        clearPress();
        return false;
    }
    if ((modifiers & PX_Modifier::kAlt) != 0) {
        toggleActive(slot);
        clearPress();
        writeBack();
        return false;
    }
    if (modifiers != 0) {
        clearPress();
        return false;
    }
    invalidate();
    // Only an active slot is selected in the rack and announced as the hint.
    if ((slot.flags & PX_GridFlag::kActive) != 0) {
        char slotName[PX_GridSlot::kNameSize + 1];
        slot.copyName(slotName);
        if (clientRack) clientRack->setUnitState(slotName, PX_View_Rack::kSelect);
        selectSlotName(slotName);
    }
    PX_STD::print("no modifiers %d %d", pressedColumn, pressedRow);
    return true;
}

void PX_View_Grid::mouseDrag(PX_Point point) {
    if (!hasPress()) return;
    // The hover cell is the one under the label's centre, not under the pointer.
    lastPoint = {point.x + dragOffset.x, point.y + dragOffset.y};
    cellAt(lastPoint, &hoverColumn, &hoverRow);
    invalidate();
}

void PX_View_Grid::mouseUp(PX_Point point) {
    if (!hasPress()) return;
    int32_t column = 0, row = 0;
    // The drop cell uses the same offset as the drag, so it matches the hover cell drawn last.
    cellAt({point.x + dragOffset.x, point.y + dragOffset.y}, &column, &row);
    PX_GridSlot& pressed = grid.at(pressedColumn, pressedRow);
    // A permanent slot released on its own cell toggles instead of moving.
    if ((pressed.flags & PX_GridFlag::kPermanent) != 0 && column == pressedColumn && row == pressedRow) {
        char slotName[PX_GridSlot::kNameSize + 1];
        PX_STD::print("selX == x && selY == y");
        PX_STD::print((pressed.flags & PX_GridFlag::kActive) != 0 ? "%s is on, wills witch off"
                                                                  : "%s is off, wills witch on",
                      pressed.copyName(slotName));
        toggleActive(pressed);
    }
    // With one column the grid acts as a list: the taken slot is inserted and the rows between
    // shift. For example, moving row 1 to row 3 moves rows 2 and 3 up to 1 and 2, and the taken
    // slot lands at row 3. With more columns the two cells swap.
    if (columns == 1) {
        // Copied first because the shifting overwrites the pressed position.
        const PX_GridSlot taken = pressed;
        for (int32_t r = pressedRow; r < row; ++r) grid.at(0, r) = grid.at(0, r + 1);
        for (int32_t r = pressedRow; r > row; --r) grid.at(0, r) = grid.at(0, r - 1);
        grid.at(0, row) = taken;
    } else {
        std::swap(pressed, grid.at(column, row));
    }
    // A slot fed from its own column follows the column it now stands in.
    for (const auto& [c, r] : {std::pair{column, row}, std::pair{pressedColumn, pressedRow}}) {
        PX_GridSlot& moved = grid.at(c, r);
        // For example, a slot marked as same that ends up in column 2 gets only the input bit
        // kInputBase << 2.
        if ((moved.flags & PX_GridFlag::kInputSame) != 0)
            moved.flags = (moved.flags & ~PX_GridFlag::kInputBits) | (PX_GridFlag::kInputBase << c);
    }
    clearPress();
    writeBack();
}

//--- menus ---------------------------------------------------------------------------------------------

void PX_View_Grid::openInsertMenu(PX_Point point) {
    if (!viewMan) return;
    struct Candidate {
        int32_t slot;
        int32_t order;
    };
    std::vector<Candidate> candidates;
    PX_STD::print("PX_View_Grid::mouseDown 1");
    PX_View_Interface* provider = getProvider();
    for (int32_t i = 0; i < PX_GridStructure::kNumSlots; ++i) {
        const PX_GridSlot& slot = grid.slots[i];
        // Candidates are the named slots that were removed.
        if (!slot.isNamed() || (slot.flags & PX_GridFlag::kRemoved) == 0) continue;
        char slotName[PX_GridSlot::kNameSize + 1];
        const PX_ModuleNameRow* module =
            provider ? provider->findParameterGroup(slot.copyName(slotName)) : nullptr;
        // A slot whose module the provider does not know sorts last. The stable sort keeps array
        // order among equal module indices.
        candidates.push_back({i, module ? module->moduleIndex : INT_MAX});
    }
    PX_STD::print("PX_View_Grid::mouseDown 2");
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.order < b.order; });
    viewMan->beginMenu(this, point, 0);
    // The target cell travels in the command as an offset over the visible columns. With 3
    // columns, column 1 of row 2 gives offset 7, which performMenuCommand turns back into 7 % 3 =
    // 1 and 7 / 3 = 2.
    const int32_t command = kInsertCommand + pressedColumn + pressedRow * columns;
    for (const Candidate& candidate : candidates) {
        char slotName[PX_GridSlot::kNameSize + 1];
        // The item's argument carries the candidate's index in the slot array.
        viewMan->addMenuItem(0, menuValue(command, kKindCommand),
                             grid.slots[candidate.slot].copyName(slotName), candidate.slot,
                             PX_MenuFlag::kCheckable | PX_MenuFlag::kOwnedText, nullptr);
    }
    PX_STD::print("PX_View_Grid::mouseDown 3");
    viewMan->showMenu(0);
}

void PX_View_Grid::openRoutingMenu(PX_Point point) {
    if (!viewMan) return;
    const PX_GridSlot& slot = grid.at(pressedColumn, pressedRow);
    constexpr uint32_t kItem = PX_MenuFlag::kCheckable;
    auto mark = [](bool on) { return on ? kItem | PX_MenuFlag::kChecked : kItem; };
    auto item = [&](int32_t command, const char* text, uint32_t itemFlags) {
        viewMan->addMenuItem(0, menuValue(command, kKindCommand), text, 0,
                             itemFlags | PX_MenuFlag::kOwnedText, nullptr);
    };
    auto separator = [&] { viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr); };
    // The slot array index uses the kMaxColumns stride. It is set only until showMenu returns, so
    // a routing choice is applied only while the menu is being shown.
    menuSlot = pressedColumn + pressedRow * PX_GridStructure::kMaxColumns;
    viewMan->beginMenu(this, point, 0);
    const bool same = (slot.flags & PX_GridFlag::kInputSame) != 0;
    // Input choices appear only when there is more than one column. The "same" item takes the
    // command value equal to columns.
    if (columns > 1) {
        for (int32_t c = 0; c < columns; ++c) {
            char text[16];
            PX_STD::Sprintf(text, "Input %d", c + 1);
            item(c, text, mark(!same && (slot.flags & (PX_GridFlag::kInputBase << c)) != 0));
        }
        item(columns, "same", mark(same));
    }
    if ((slot.flags & PX_GridFlag::kSideChain) != 0) {
        separator();
        for (int32_t c = 0; c < columns; ++c) {
            char text[16];
            PX_STD::Sprintf(text, "SideChain %d", c + 1);
            item(kSideChainCommand + c, text, mark((slot.flags & (PX_GridFlag::kSideChainBase << c)) != 0));
        }
    }
    separator();
    item(kActiveSwitch, "active", mark((slot.flags & PX_GridFlag::kActive) != 0));
    // Permanent slots offer no remove item.
    if ((slot.flags & PX_GridFlag::kPermanent) == 0) {
        separator();
        item(kRemove, "remove", kItem);
    }
    viewMan->showMenu(0);
    menuSlot = -1;
}

// Commands 0 to columns-1 pick one input and clear same; columns selects same, fed from the slot's
// own column; the side-chain range picks one side-chain column. Remove clears active and marks the
// slot removed, so it returns to the insert menu. Any other command leaves the slot unchanged and
// writes nothing.
void PX_View_Grid::performRouting(int32_t command) {
    PX_GridSlot& slot = grid.slots[menuSlot];
    const int32_t ownColumn = menuSlot % PX_GridStructure::kMaxColumns;
    if (command >= 0 && command < columns) {
        slot.flags = (slot.flags & ~(PX_GridFlag::kInputBits | PX_GridFlag::kInputSame)) |
                     (PX_GridFlag::kInputBase << command);
    } else if (command == columns) {
        slot.flags = (slot.flags & ~PX_GridFlag::kInputBits) | (PX_GridFlag::kInputBase << ownColumn) |
                     PX_GridFlag::kInputSame;
    } else if (command >= kSideChainCommand && command < kSideChainCommand + columns) {
        slot.flags = (slot.flags & ~PX_GridFlag::kSideChainBits) |
                     (PX_GridFlag::kSideChainBase << (command - kSideChainCommand));
    } else if (command == kRemove) {
        slot.flags = (slot.flags & ~PX_GridFlag::kActive) | PX_GridFlag::kRemoved;
    } else if (command == kActiveSwitch) {
        toggleActive(slot);
    } else {
        return;
    }
    writeBack();
}

// Design-owner menus handle only attach commands here. A null target detaches both the rack and
// the pane; a rack target sets the rack, and any other control sets the pane.
bool PX_View_Grid::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    if (!record) return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
    const int32_t kind = record->value & 0xFFFF;
    const int32_t command = record->value >> 16;
    if (owner == PX_MenuFlag::kDesignOwner) {
        if (kind != kAttachCommand) return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
        auto* control = static_cast<PX_ViewControl*>(record->target);
        if (!control) {
            clientRack = nullptr;
            clientPane = nullptr;
        } else if (auto* rack = dynamic_cast<PX_View_Rack*>(control)) {
            clientRack = rack;
        } else {
            clientPane = control;
        }
        invalidate();
        return true;
    }
    if (kind != kKindCommand) return false;
    // Insert commands sit from kInsertCommand upward; lower values are routing commands.
    if (command >= kInsertCommand) {
        const int32_t target = command - kInsertCommand;
        const int32_t column = target % columns, row = target / columns;
        const int32_t candidate = record->argument;
        if (row >= rows || candidate < 0 || candidate >= PX_GridStructure::kNumSlots) return false;
        PX_STD::print("inserting GridObject at %d - %d\n", column, row);
        PX_GridSlot& inserted = grid.slots[candidate];
        // The candidate becomes active and is fed from its target column, and is then swapped into
        // the target cell. Whatever the cell held moves into the candidate's old array position.
        inserted.flags = (inserted.flags & ~(PX_GridFlag::kRemoved | PX_GridFlag::kInputBits)) |
                         PX_GridFlag::kActive | (PX_GridFlag::kInputBase << column);
        std::swap(inserted, grid.at(column, row));
        char slotName[PX_GridSlot::kNameSize + 1];
        grid.at(column, row).copyName(slotName);
        writeBack();
        selectSlotName(slotName);
        PX_STD::print("done that");
        return true;
    }
    // Routing is refused once menuSlot has been reset after its menu closed.
    if (menuSlot < 0) return false;
    performRouting(command);
    return true;
}

void PX_View_Grid::buildEditMenu(PX_Point point) {
    if (!viewMan) return;
    viewMan->beginMenu(this, point, PX_MenuFlag::kDesignOwner);
    viewMan->addMenuItem(0, 0, name, 0, 0, nullptr);
    PX_ViewControl::buildEditMenu(point);
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    PX_ControlTypeQuery racks;
    PX_STD::StrncpyWhole(racks.typeName, "Rack", sizeof racks.typeName);
    racks.current = clientRack;
    // Racks and layered panes fill their submenus by broadcast; the current rack is passed so it
    // can be marked.
    broadcast(kTypeViewControl, PX_ViewMsg::kCollectOfType, viewMan->addSubMenu(0, "Attach Rack", 0), &racks);
    broadcast(kTypeViewControl, PX_ViewMsg::kCollectLayered, viewMan->addSubMenu(0, "Attach Pane", 0),
              clientPane);
    viewMan->showMenu(0);
}

//--- drawing -------------------------------------------------------------------------------------------

int32_t PX_View_Grid::shownRow(int32_t row) const {
    // Previews the single-column reordering that mouseUp will perform. For example, with pressed
    // row 1 and hover row 3, rows 2 and 3 are drawn at 1 and 2, which leaves row 3 for the
    // floating label.
    if (columns != 1 || !hasPress() || hoverRow < 0) return row;
    if (pressedRow < hoverRow && row > pressedRow && row <= hoverRow) return row - 1;
    if (pressedRow > hoverRow && row >= hoverRow && row < pressedRow) return row + 1;
    return row;
}

void PX_View_Grid::drawSlotLabel(PX_Context* context, const PX_Rect& rect, int32_t column, int32_t row) {
    // Also reached with the pressed cell from draw, so out-of-range cells are ignored.
    if (!context || column < 0 || column >= PX_GridStructure::kMaxColumns || row < 0 ||
        row >= PX_GridStructure::kMaxRows)
        return;
    const PX_GridSlot& slot = grid.at(column, row);
    char text[PX_GridSlot::kNameSize + 1];
    slot.copyName(text);
    const std::size_t length = std::strlen(text);
    // For example, a slot named "Delay1" with this flag is labelled "Delay".
    if ((slot.flags & PX_GridFlag::kDropFinalOne) != 0 && length > 0 && text[length - 1] == '1')
        text[length - 1] = 0;
    context->setFontSize(9.0f);
    context->drawText(text, {rect.x, rect.y - 1.0f, rect.w, rect.h}, 1, true);
}

void PX_View_Grid::drawCell(PX_Context* context, int32_t column, int32_t row) {
    const PX_Rect cell = cellRect(column, shownRow(row));
    // Insets the cell by 4 on each side and 3 at top and bottom.
    const PX_Rect area{cell.x + 4.0f, cell.y + 3.0f, cell.w - 8.0f, cell.h - 6.0f};
    const PX_GridSlot& slot = grid.at(column, row);
    const bool pressed = column == pressedColumn && row == pressedRow;
    // An empty, removed or picked-up cell shows only its border.
    if (!isPresent(slot) || pressed) {
        outline(context, getColour(kModuleBorder), area, 1.0f);
    } else {
        const bool selected = selectedName[0] && slot.hasName(selectedName);
        const bool active = (slot.flags & PX_GridFlag::kActive) != 0;
        PX_Graphic* back = getGraphic(kModuleGraphic);
        if (active && back) {
            PX_Graphic* chosen =
                selected && getGraphic(kModuleSelectGraphic) ? getGraphic(kModuleSelectGraphic) : back;
            chosen->draw(context, area, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
        }
        PX_Colour* face =
            selected && getColour(kModuleSelect) ? getColour(kModuleSelect) : getColour(kModuleBack);
        if (face && active) {
            context->setPaintColour(face);
            context->fillRect(area);
        } else {
            outline(context, face, area, 0.5f);
        }
        // Text colour priority: the selected colour, then the off colour for an inactive slot,
        // then the normal text colour, each used only when the skin supplies it.
        PX_Colour* text = selected && getColour(kTextSelect) ? getColour(kTextSelect)
                          : !active && getColour(kTextOff)   ? getColour(kTextOff)
                                                             : getColour(kText);
        if (text) context->setPaintColour(text);
        drawSlotLabel(context, area, column, row);
    }
    // The drop target under a drag is marked with the shade colour.
    if (column == hoverColumn && row == hoverRow) outline(context, getColour(kModuleShade), area, 1.0f);
}

// x eases along 3t²-2t³. y follows a Catmull-Rom segment from from to to, whose outer control
// points lie five cell heights past from and before to. The segment count is half the distance,
// clamped to 1..1000; for example, 100 pixels gives 50 segments and 51 points.
void PX_View_Grid::drawCurve(PX_Context* context, PX_Point from, PX_Point to) {
    const float cellHeight = bounds.h / static_cast<float>(rows);
    const float before = from.y + 5.0f * cellHeight, after = to.y - 5.0f * cellHeight;
    const float distance = std::hypot(to.x - from.x, to.y - from.y);
    const int32_t segments = std::clamp(static_cast<int32_t>(distance / 2.0f), 1, 1000);
    std::vector<PX_Point> points;
    points.reserve(static_cast<std::size_t>(segments) + 1);
    for (int32_t i = 0; i <= segments; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(segments);
        const float t2 = t * t, t3 = t2 * t;
        const float x = from.x + (to.x - from.x) * (3.0f * t2 - 2.0f * t3);
        const float y = 0.5f * (2.0f * from.y + (to.y - before) * t +
                                (2.0f * before - 5.0f * from.y + 4.0f * to.y - after) * t2 +
                                (-before + 3.0f * from.y - 3.0f * to.y + after) * t3);
        points.push_back({x, y});
    }
    context->strokePolyline(points.data(), static_cast<int32_t>(points.size()), 1.0f, false);
}

void PX_View_Grid::drawRouting(PX_Context* context) {
    PX_Colour* lineColour = getColour(kLine);
    if (!lineColour) return;
    context->setPaintColour(lineColour);
    const float cellWidth = bounds.w / static_cast<float>(columns);
    auto centre = [&](int32_t column) { return bounds.x + (static_cast<float>(column) + 0.5f) * cellWidth; };
    // Draws a line from each column's lowest active slot to the bottom edge; the break stops at
    // the first one found from the bottom.
    for (int32_t column = 0; column < columns; ++column) {
        for (int32_t row = rows - 1; row >= 0; --row) {
            if (!isActive(grid.at(column, row))) continue;
            const PX_Rect cell = cellRect(column, row);
            line(context, {centre(column), cell.y + cell.h - 3.0f}, {centre(column), bounds.y + bounds.h});
            break;
        }
    }
    // The nearest active slot of the column at or above the row; -1 when none.
    auto sourceRow = [&](int32_t column, int32_t row) {
        for (int32_t r = row; r >= 0; --r)
            if (isActive(grid.at(column, r))) return r;
        return -1;
    };
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < columns; ++column) {
            const PX_GridSlot& slot = grid.at(column, row);
            if (!isActive(slot)) continue;
            const float top = cellRect(column, row).y + 3.0f;
            for (int32_t c = 0; c < columns; ++c) {
                const bool input = (slot.flags & (PX_GridFlag::kInputBase << c)) != 0;
                const bool side = (slot.flags & PX_GridFlag::kSideChain) != 0 &&
                                  (slot.flags & (PX_GridFlag::kSideChainBase << c)) != 0;
                if (!input && !side) continue;
                // A source in a column to the left may be in the same row or above; in the slot's
                // own column and to its right the source must be above.
                const int32_t source = sourceRow(c, c < column ? row : row - 1);
                // When a left-hand column's nearest active slot is in this very row, no line is
                // drawn and no slot further up is tried.
                if (source < 0 || (c < column && source == row)) continue;
                const PX_Rect from = cellRect(c, source);
                const PX_Point end{centre(c), from.y + from.h - 3.0f};
                // An input from the slot's own column is straight; an input from another column is
                // curved.
                if (input && c == column)
                    line(context, {centre(column), top}, end);
                else if (input)
                    drawCurve(context, {centre(column), top}, end);
                if (side) {
                    // A side-chain curve starts a quarter cell toward the source's side, so it
                    // does not cover the input curve.
                    const float beside = (c < column ? -0.25f : 0.25f) * cellWidth;
                    drawCurve(context, {centre(column) + beside, top}, end);
                }
            }
        }
    }
}

void PX_View_Grid::draw(PX_Context* context) {
    if (!context || columns < 1 || rows < 1) return;
    if (PX_Colour* background = getColour(kBackground)) {
        context->setPaintColour(background);
        context->fillRect(bounds);
    }
    if (PX_Colour* border = getColour(kBorder)) {
        context->setPaintColour(border);
        context->drawRect({bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f}, 0.8f);
    }
    if (PX_Graphic* back = getGraphic(kBackgroundGraphic))
        back->draw(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column) drawCell(context, column, row);
    drawRouting(context);
    if (!hasPress()) return;
    const PX_Rect cell = cellRect(0, 0);
    const float w = cell.w - 6.0f, h = cell.h - 2.0f;
    // The max keeps the upper limit from falling below bounds.x when the label is wider than the
    // grid, because std::clamp needs the low limit to be no greater than the high.
    const float x = std::clamp(lastPoint.x - w / 2.0f, bounds.x, std::max(bounds.x, bounds.x + bounds.w - w));
    const float y = std::clamp(lastPoint.y - h / 2.0f, bounds.y, std::max(bounds.y, bounds.y + bounds.h - h));
    const PX_Rect floating{x, y, w, h};
    if (PX_Colour* face = getColour(kModuleBack)) {
        context->setPaintColour(face);
        context->fillRect(floating);
    }
    if (PX_Colour* text = getColour(kText)) context->setPaintColour(text);
    drawSlotLabel(context, floating, pressedColumn, pressedRow);
}

//--- messages and skin lines ---------------------------------------------------------------------------

void PX_View_Grid::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    // Drops an attachment when the attached control announces it is going, so neither pointer
    // outlives its control.
    if (message == PX_ViewMsg::kControlGoing && sender) {
        if (sender == static_cast<PX_Object*>(static_cast<PX_ViewControl*>(clientRack))) clientRack = nullptr;
        if (sender == static_cast<PX_Object*>(clientPane)) clientPane = nullptr;
    }
    PX_ViewControl::receive(sender, message, argument, pointer);
}

void PX_View_Grid::writeProperties(PX_VirtualFile* writer) {
    PX_ViewControl::writeProperties(writer);
    if (!writer) return;
    constexpr int kLine = 512;
    // Saves attachments by control name; setProperty resolves them again when the skin is read.
    if (clientRack)
        writer->fprintf(kLine, "\nPROPERTY control='%s' name='clientRack' id='1' value='%s'", name,
                        clientRack->getName());
    if (clientPane)
        writer->fprintf(kLine, "\nPROPERTY control='%s' name='clientPane' id='1' value='%s'", name,
                        clientPane->getName());
}

void PX_View_Grid::setProperty(const char* propertyName, int32_t id, const char* value) {
    if (!propertyName || !value) return;
    const bool rack = std::strcmp(propertyName, "clientRack") == 0;
    if (!rack && std::strcmp(propertyName, "clientPane") != 0) {
        PX_ViewControl::setProperty(propertyName, id, value);
        return;
    }
    PX_ViewControl* top = viewMan ? viewMan->getTopControl() : nullptr;
    auto* found = top ? dynamic_cast<PX_ViewControl*>(top->findByName32(value)) : nullptr;
    if (!found) {
        PX_STD::print("WOOOPS... %s wants clientpane %s, but it doesn't exist...\n", name, value);
        return;
    }
    if (rack) {
        // Only a real rack is taken as clientRack; any control found may become clientPane.
        auto* asRack = dynamic_cast<PX_View_Rack*>(found);
        if (!asRack) {
            PX_STD::print("%s: clientRack %s is no rack", name, value);
            return;
        }
        clientRack = asRack;
    } else {
        clientPane = found;
    }
    // Reapplies the current value so that the newly attached rack gets the show and hide states at
    // once.
    if (const float* current = getParameterValue(0)) setParameterValue(0, current);
}
