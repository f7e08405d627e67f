// PX_MachineInstruction: one instruction of the script machine, with its pointer-sized immediate.
// Records live in the code area of a PX_MachineCompiler; the compiler writes them and the run loop
// carries them out, both on the thread that reads the preset text. A record's handler does the
// work: it reads its own record at the machine's pc (see PX_MachineOp for the operations).
#pragma once

#include <bit>
#include <cstdint>

class PX_MachineCompiler;

// An operation of the machine. Handlers that continue the chain end with machine->next() or
// machine->jumpBy(); a handler that just returns ends the chain.
using PX_MachineHandler = void (*)(PX_MachineCompiler* machine);

// The immediate operand: a variable or array slot, a literal (int or the bits of a float), a
// relative jump distance, a source line, or a pointer (object accessor, PX_Symbol). It is as wide
// as a pointer so that pointers survive on 64-bit systems.
struct PX_MachineImmediate {
    std::intptr_t word = 0;

    static PX_MachineImmediate ofInt(int32_t value) { return {static_cast<std::intptr_t>(value)}; }
    static PX_MachineImmediate ofFloat(float value) {
        return {static_cast<std::intptr_t>(std::bit_cast<uint32_t>(value))};
    }
    static PX_MachineImmediate ofPointer(const void* pointer) {
        return {reinterpret_cast<std::intptr_t>(pointer)};
    }

    int32_t asInt() const { return static_cast<int32_t>(word); }
    float asFloat() const { return std::bit_cast<float>(static_cast<uint32_t>(word)); }
    template <typename T>
    T* asPointer() const {
        return reinterpret_cast<T*>(word);
    }
};
static_assert(sizeof(PX_MachineImmediate) == sizeof(void*), "the immediate must hold a pointer");

struct PX_MachineInstruction {
    uint8_t kind = 0; // operand kind of the expression item; 16 control flow, 25 unresolved break
    uint8_t regA = 0; // right operand, index register, move source, first int argument
    uint8_t regB = 0; // destination and left operand, tested register, first float argument
    uint8_t op = 0;   // index in the op table
    PX_MachineImmediate immediate;
    PX_MachineHandler handler = nullptr; // null only on the "stop" record behind a block
};
