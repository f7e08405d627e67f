// Helpers of the script tests: a machine over their keyword table (ScriptKeyWords.h) and a writer
// of hand-made instruction blocks for the machine.
#pragma once

#include "PlexarFrame/script/PX_MachineCompiler.h"
#include "PlexarFrame/script/PX_MachineOp.h"
#include "PlexarFrame/script/PX_ScriptVariable.h"
#include "tests/script/ScriptKeyWords.h"
#include "tests/support/PX_TestSupport.h"

#include <cstring>
#include <memory>
#include <string>

namespace ScriptTest {

// A machine on the heap with its keyword table, initialised, and the debug log captured.
struct Machine {
    PX_Test::LogCapture log;
    TestKeyWords keywords;
    std::unique_ptr<PX_MachineCompiler> m = std::make_unique<PX_MachineCompiler>();

    Machine() { m->init(&keywords); }
};

// Writes one block of instructions behind the machine's code and runs it.
class Block {
public:
    explicit Block(PX_MachineCompiler& machine) : m(machine), first(machine.pc) {}

    int32_t op(int32_t op, int b = 0, int a = 0, PX_MachineImmediate imm = {}) {
        return m.emit(op, 16, b, a, imm);
    }
    int32_t constF(int b, float v) {
        return op(PX_MachineOp::kLoadConstF, b, 0, PX_MachineImmediate::ofFloat(v));
    }
    int32_t constI(int b, int32_t v) {
        return op(PX_MachineOp::kLoadConstI, b, 0, PX_MachineImmediate::ofInt(v));
    }
    int32_t slotOp(int32_t code, int b, int32_t slot, int a = 0) {
        return op(code, b, a, PX_MachineImmediate::ofInt(slot));
    }
    int32_t jump(int32_t code, int32_t distance, int b = 0) {
        return op(code, b, 0, PX_MachineImmediate::ofInt(distance));
    }
    int32_t call(const PX_FunctionDescriptor& d, int b, int a) {
        const int32_t code = d.signature[0] == 'I' ? PX_MachineOp::kCallI : PX_MachineOp::kCallF;
        return m.emit(code, d.signature[0] == 'I' ? 13 : 12, b, a, PX_MachineImmediate::ofPointer(d.symbol),
                      d.handler);
    }
    int32_t eol() { return op(PX_MachineOp::kEndOfLine); }
    int32_t next() const { return m.pc; }

    // Closes the block with an "end of line" and the "stop" record, then runs it.
    bool run() {
        eol();
        const int32_t end = m.pc;
        m.placeStop();
        return m.run(first, end);
    }

    PX_MachineCompiler& m;
    int32_t first;
};

} // namespace ScriptTest
