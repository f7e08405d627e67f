// PX_View_Radio ("Radio/Buttongroup"): up to eight integer parameters shown as one vertical stack
// of on/off cells, one cell per set bit of each parameter's maximum, bit 0 of the first bound port
// at the top. A click flips the cell's bit in its parameter.
//
// Cells, the rows drawn and the graphic value share one map from cell to (port, bit): for a
// maximum of 5 (101b) the two cells are bits 0 and 2, the rows light by those bits and the value
// packs them into two bits. Parameters contribute cells until 32 are taken; later ones none
// (logged). editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>
#include <vector>

class PX_View_Radio : public PX_ViewControl {
public:
    static constexpr int32_t kNumPorts = 8;
    static constexpr int32_t kMaxBits = 32;

    // One cell: the port and the bit of its parameter's value it shows and flips.
    struct Cell {
        int32_t port;
        int32_t bit;
    };

    PX_View_Radio(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- the radio group's own operations --------------------------------------------------------
    // The cells of the bound ports, in order (numBits becomes their count).
    std::vector<Cell> layoutCells();
    // The set cells packed from bit 0 (cell 0) up; the graphic value is this / (2^numBits - 1).
    uint64_t packedStates(const std::vector<Cell>& cells);
    // Whether the cell's bit is set in its parameter's current value.
    bool isSet(const Cell& cell);

    //--- PX_ViewControl ------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    // Cell rows of height / (numBits + 0.5); a click beyond the last cell does nothing. The right
    // button opens the context menu; the left flips the cell's bit.
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    // Background graphic, foreground graphic with the packed value, the rows (highlight when set),
    // the border with the row lines, "On"/"Off" per row.
    void draw(PX_Context* context) override;
    void buildEditMenu(PX_Point point) override { PX_ViewControl::buildEditMenu(point, true); }
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;

    //--- fields --------------------------------------------------------------------------------
    int32_t textAlignH = 1;
    int32_t textAlignV = 1;
    float fontSize = 9.0f;
    float textOffsetY = -2.0f;
    int32_t numBits = 0;

private:
    // The parameter's current value as a whole number.
    int32_t currentValue(int32_t port);
};
