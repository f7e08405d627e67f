// PX_MachineOp: the op table of the script machine: one constant entry per operation, with the
// columns the code generator reads (access, typed, precedence class) and the handler that carries
// the operation out. Binary operators have four consecutive entries (float-float, int-int,
// float-int, int-float: left operand first), unary ones two (float, int); the compiler adds the
// variant to the family's first opcode. Process-wide and constant; handlers run on the thread
// that runs the machine.
#pragma once

#include "PlexarFrame/script/PX_MachineInstruction.h"

#include <cstdint>

struct PX_MachineOp {
    enum Code : int32_t {
        kEndOfLine = 0,
        kStop = 1,
        kNop = 2,
        kJump = 3,
        kBranch = 4,
        kBranchTrue = 5,
        kBranchFalse = 6,
        kJSR = 7,
        kRTS = 8,
        kLoadF = 9,
        kLoadI = 10,
        kLoadFElement = 11,
        kLoadIElement = 12,
        kLoadConstF = 13,
        kLoadConstI = 14,
        kLoadObjF = 15,
        kLoadObjI = 16,
        kStoreF = 17,
        kStoreI = 18,
        kStoreFElement = 19,
        kStoreIElement = 20,
        kStoreObjF = 21,
        kStoreObjI = 22,
        kResult = 23,         // end of a value the caller asked for (marker)
        kResultArgument = 24, // end of a call argument (marker)
        kPreIncrement = 25,
        kPreDecrement = 27,
        kNegate = 29,
        kNot = 31,
        kComplement = 33,
        kAddress = 35,
        kMove = 37,
        kMul = 41,
        kDiv = 45,
        kMod = 49,
        kAdd = 53,
        kSub = 57,
        kShiftLeft = 61,
        kShiftRight = 65,
        kLess = 69,
        kLessEqual = 73,
        kGreater = 77,
        kGreaterEqual = 81,
        kEqual = 85,
        kNotEqual = 89,
        kBitAnd = 93,
        kBitXor = 97,
        kBitOr = 101,
        kLogicalAnd = 105,
        kLogicalOr = 109,
        kConditional = 113,
        kColon = 117,
        kPostIncrement = 121,
        kPostDecrement = 123,
        kAssign = 125,
        kAddAssign = 129,
        kSubAssign = 133,
        kMulAssign = 137,
        kDivAssign = 141,
        kModAssign = 145,
        kAndAssign = 149,
        kOrAssign = 153,
        kXorAssign = 157,
        kShiftLeftAssign = 161,
        kShiftRightAssign = 165,
        kCallF = 169,
        kCallI = 170,
        kCallObjF = 171,
        kCallObjI = 172,
        kDone = 173,
        kNumOps = 174,
    };
    // Variants added to a family's first opcode.
    enum Variant : int32_t { kFloatFloat = 0, kIntInt = 1, kFloatInt = 2, kIntFloat = 3 };

    int32_t opcode; // equal to the entry's position; -1 on the terminator
    int32_t access; // 1 read, 2 only written, 3 read and written back, 4 increment/decrement
    int32_t typed;  // 1 when the right operand's type selects a variant
    int32_t cls;    // precedence class (see the code generator)
    PX_MachineHandler handler;
    char name[32];

    // kNumOps entries, then one with opcode -1 and no handler.
    static const PX_MachineOp* table();
    // The entry's name, "?" for an opcode outside the table.
    static const char* nameOf(int32_t opcode);
};
