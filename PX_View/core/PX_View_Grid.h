// PX_View_Grid: edits a grid of module slots held in one complex parameter: up to 16 rows of 4
// slots, each naming a module, with an active switch and routing choices (which column feeds it,
// which columns feed its side chain). The grid draws the slots and the routing curves, lets the
// user activate, move, swap, insert, remove and reroute slots, writes the whole structure back to
// its parameter after every edit, shows the units of active slots in a client rack and highlights
// the selected slot's name in panes and racks. "Grid" makes grids. editor thread only.
//
// The structure is 780 bytes, little-endian: the magic 0x47524944 (bytes 44 49 52 47), columns
// (1 to 4), rows (1 to 16), then 64 slots of 12 bytes (slot index = column + row x 4): an 8-byte
// module name (not terminated when it has 8 characters) and a flags word. It comes from presets
// and host state: readStructure refuses a block that is short, lacks the magic or has columns or
// rows out of range.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstddef>
#include <cstdint>

class PX_View_Rack;

struct PX_GridSlot {
    static constexpr int32_t kNameSize = 8;
    char name[kNameSize]; // not terminated when it has 8 characters; first byte 0: no module
    uint32_t flags;

    bool isNamed() const { return name[0] != 0; }
    // The name as a terminated text (at most 8 characters) in the buffer.
    const char* copyName(char (&text)[kNameSize + 1]) const;
    bool hasName(const char* text) const;
};

struct PX_GridStructure {
    static constexpr uint32_t kMagic = 0x47524944u;
    static constexpr int32_t kMaxColumns = 4;
    static constexpr int32_t kMaxRows = 16;
    static constexpr int32_t kNumSlots = kMaxColumns * kMaxRows;
    uint32_t magic;
    int32_t columns;
    int32_t rows;
    PX_GridSlot slots[kNumSlots];

    PX_GridSlot& at(int32_t column, int32_t row) { return slots[column + row * kMaxColumns]; }
    const PX_GridSlot& at(int32_t column, int32_t row) const { return slots[column + row * kMaxColumns]; }
};
static_assert(sizeof(PX_GridSlot) == 12, "a stored slot is 12 bytes");
static_assert(sizeof(PX_GridStructure) == 780, "the stored structure is 780 bytes");

namespace PX_GridFlag {
constexpr uint32_t kActive = 0x1;
constexpr uint32_t kRemoved = 0x2;
constexpr uint32_t kInputBase = 0x100; // << column, bits 8 to 11
constexpr uint32_t kInputBits = 0xF00;
constexpr uint32_t kInputSame = 0x1000;
constexpr uint32_t kSideChain = 0x2000;
constexpr uint32_t kSideChainBase = 0x4000; // << column, bits 14 to 17
constexpr uint32_t kSideChainBits = 0x3C000;
constexpr uint32_t kPermanent = 0x80000;
constexpr uint32_t kDropFinalOne = 0x100000;
} // namespace PX_GridFlag

class PX_View_Grid : public PX_ViewControl {
public:
    static constexpr std::size_t kStructureSize = sizeof(PX_GridStructure);
    // Menu commands (kind 5): input column c is c, "same" the column count, side chain 50 + c,
    // "remove" 10, "active" 11, insertion 100 + column + row x columns.
    static constexpr int32_t kKindCommand = 5;
    static constexpr int32_t kRemove = 10;
    static constexpr int32_t kActiveSwitch = 11;
    static constexpr int32_t kSideChainCommand = 50;
    static constexpr int32_t kInsertCommand = 100;

    PX_View_Grid(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    // Whether the block of `size` bytes is a grid structure: the pointer is tested first, then the
    // size (at least 780), the magic, columns 1 to 4 and rows 1 to 16. An accepted block's first
    // 780 bytes go to out; a refused one leaves out as it was and logs why.
    static bool readStructure(const void* data, std::size_t size, PX_GridStructure* out);

    //--- PX_ViewControl ----------------------------------------------------------------------------
    // 31: a client rack or pane that goes is let go; then the base.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    const PX_ControlPrototype* getPrototype() const override;
    // Port 0: a valid structure of the bound parameter becomes the grid; the client rack's units
    // and the modules' in-use marks follow the active slots.
    void setParameterValue(int32_t port, const float* value) override;
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override;
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseUp(PX_Point point) override;
    void mouseWheel(float, int32_t) override {}
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    void buildEditMenu(PX_Point point) override;
    void draw(PX_Context* context) override;
    void writeProperties(PX_VirtualFile* writer) override;
    // "clientRack" and "clientPane" by control name.
    void setProperty(const char* propertyName, int32_t id, const char* value) override;

    //--- the grid's own operations -----------------------------------------------------------------
    // Message 66 "off" for the old name, "on" for the new one; none clears the selection.
    virtual void selectSlotName(const char* slotName);
    // The slot's name (without a final '1' for 0x100000 slots), centred one pixel higher.
    virtual void drawSlotLabel(PX_Context* context, const PX_Rect& rect, int32_t column, int32_t row);

    // The cell under the point, held inside the used columns and rows.
    void cellAt(PX_Point point, int32_t* column, int32_t* row) const;
    const PX_GridStructure& getStructure() const { return grid; }

    //--- fields ------------------------------------------------------------------------------------
    PX_View_Rack* clientRack = nullptr;
    PX_ViewControl* clientPane = nullptr;
    PX_Point lastPoint;
    char selectedName[PX_GridSlot::kNameSize + 1] = {};
    PX_GridStructure grid = {};
    int32_t columns = PX_GridStructure::kMaxColumns;
    int32_t rows = PX_GridStructure::kMaxRows;
    int32_t pressedColumn = -1, pressedRow = -1;
    int32_t hoverColumn = -1, hoverRow = -1;
    PX_Point dragOffset;

private:
    bool hasPress() const { return pressedColumn >= 0 && pressedRow >= 0; }
    void clearPress();
    // Sends a copy of the grid to the parameter, which hands it back through setParameterValue.
    void writeBack();
    // Flips the slot's active switch: the rack unit and the selection follow.
    void toggleActive(PX_GridSlot& slot);
    void openInsertMenu(PX_Point point);
    void openRoutingMenu(PX_Point point);
    void performRouting(int32_t command);
    void logContents(const char* event) const;
    PX_Rect cellRect(int32_t column, int32_t row) const;
    // The row a cell is drawn in while a single-column row drag previews its reorder.
    int32_t shownRow(int32_t row) const;
    void drawCell(PX_Context* context, int32_t column, int32_t row);
    void drawRouting(PX_Context* context);
    // The routing curve from the slot's top (x0, y0) up to a source's bottom (x1, y1).
    void drawCurve(PX_Context* context, PX_Point from, PX_Point to);
    // The slot the routing menu edits; -1 outside a menu.
    int32_t menuSlot = -1;
};
