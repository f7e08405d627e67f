// Helpers of the script tests: a keyword table of their own with a small array property, and a
// writer of hand-made instruction blocks for the machine.
#pragma once

#include "KeyWordMan.h"
#include "PXM_ObjectAccessor.h"
#include "PXM_ObjectMethod.h"
#include "PX_MachineCompiler.h"
#include "PX_MachineOp.h"
#include "PX_ScriptVariable.h"
#include "PX_TestSupport.h"

#include <cstring>
#include <memory>
#include <string>

namespace ScriptTest {

// Four float values reached as *Gain[i].Level*: part 0 carries the subscript.
class LevelProperty : public PXM_ObjectAccessor {
public:
    float values[4] = {0.5f, 1.5f, 2.5f, 3.5f};
    int writes = 0;

    int32_t getInt(PX_MachineCompiler* m) override { return static_cast<int32_t>(getFloat(m)); }
    float getFloat(PX_MachineCompiler*) override { return index[0] < 4 ? values[index[0]] : 0.0f; }
    void setInt(int32_t v) override { setFloat(static_cast<float>(v)); }
    void setFloat(float v) override {
        ++writes;
        if (index[0] < 4) values[index[0]] = v;
    }
};

// *Mixer.scale(x, n)*: x * n, keeping what it was given.
class ScaleMethod : public PXM_ObjectMethod {
public:
    ScaleMethod() {
        argumentCount = 3;
        resultLetter = 'F';
        argumentLetters[0] = 'F';
        argumentLetters[1] = 'I';
    }
    float getFloat(PX_MachineCompiler* m) override {
        machineSeen = m;
        return argumentWords[0].f * static_cast<float>(argumentWords[1].i);
    }
    PX_MachineCompiler* machineSeen = nullptr;
};

class TestKeyWords : public KeyWordMan {
public:
    PXM_ObjectAccessor* resolveObject(const char* path) override {
        if (std::strcmp(path, "Gain@.Level") != 0) return nullptr;
        return addKeyword(new LevelProperty);
    }
    PXM_ObjectMethod* resolveMethod(const char* path) override {
        if (std::strcmp(path, "Mixer.scale") != 0) return nullptr;
        auto* method = new ScaleMethod;
        addKeyword(method);
        return method;
    }
    int32_t getReadPosition() override { return readPosition; }
    void setReadPosition(int32_t position) override { readPosition = position; }
    bool readValue(const char*, float* value) override {
        *value = 1.0f;
        return true;
    }
    bool writeValue(const char*, float) override { return true; }

    int32_t readPosition = 0;
};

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
