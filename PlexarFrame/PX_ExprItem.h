// PX_ExprItem: one entry of the code generator's flat expression list: an operand together with
// the operator that follows it. The machine holds kMaxItems of them; the compiler fills them per
// statement on the thread that reads the preset text.
#pragma once

#include "PX_MachineInstruction.h"

#include <cstdint>

struct PX_ExprItem {
    uint8_t kind = 0;           // operand kind (25: empty item)
    uint8_t indexRegister = 0;  // int temporary holding an array element's index
    uint8_t registerNumber = 0; // temporary holding the operand's value once loaded
    uint8_t op = 0;             // op table index of the following operator; 0 none
    PX_MachineImmediate value;  // variable record, literal bits or object accessor
    std::intptr_t extra = 0;    // carried along when items are merged
};
