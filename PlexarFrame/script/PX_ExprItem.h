// PX_ExprItem: one entry of the code generator's flat expression list: an operand together with
// the operator that follows it. The machine holds kMaxItems of them; the compiler fills them per
// statement on the thread that reads the preset text.
#pragma once

#include "PlexarFrame/script/PX_MachineInstruction.h"

#include <cstdint>

struct PX_ExprItem {
    // Operand kinds. Kinds 10-13 and 16 only mark instructions the compiler writes itself.
    enum Kind : uint8_t {
        kFloatVariable = 0,
        kIntVariable = 1,
        kFloatElement = 2,
        kIntElement = 3,
        kFloatArray = 4, // whole array, call argument only
        kIntArray = 5,
        kFloatLiteral = 6,
        kIntLiteral = 7,
        kFloatObject = 8,
        kIntObject = 9,
        kFloatMethodCall = 10,
        kIntMethodCall = 11,
        kFloatCall = 12,
        kIntCall = 13,
        kFloatResult = 14, // value already in a register
        kIntResult = 15,
        kControl = 16,
        kPrefix = 17, // placeholder of a prefix operator
        kStringVariable = 18,
        kStringArray = 20,
        kEmpty = 25, // no operand yet; on an instruction: a break jump not yet resolved
    };

    // Variables, array elements and object properties take assignments and increments.
    static constexpr bool isAssignable(uint8_t k) {
        return k <= kIntElement || k == kFloatObject || k == kIntObject;
    }
    // Operands whose value an operation can take from a register once loaded.
    static constexpr bool holdsValue(uint8_t k) {
        return k <= kIntElement || (k >= kFloatLiteral && k <= kIntObject) ||
               (k >= kFloatCall && k <= kIntResult);
    }

    uint8_t kind = 0;           // operand kind (25: empty item)
    uint8_t indexRegister = 0;  // int temporary holding an array element's index
    uint8_t registerNumber = 0; // temporary holding the operand's value once loaded
    uint8_t op = 0;             // op table index of the following operator; 0 none
    PX_MachineImmediate value;  // variable record, literal bits or object accessor
    std::intptr_t extra = 0;    // carried along when items are merged
};
