// ExpScope: the nesting counter of brace scopes of a script machine.
// Created by PX_MachineCompiler::init and by enterScope when none is current; owned by the machine,
// which removes it when its count falls to 0 and at dumpVariables. Used on the thread that reads
// the preset text.
#pragma once

#include <cstdint>

class PX_MachineCompiler;

class ExpScope {
public:
    explicit ExpScope(PX_MachineCompiler* owner) : owner(owner) {}
    virtual ~ExpScope() = default;
    ExpScope(const ExpScope&) = delete;
    ExpScope& operator=(const ExpScope&) = delete;

    virtual uint8_t getStateByte();
    virtual int32_t enter(); // count + 1; returns 1
    virtual bool leave();    // count - 1; whether it is still above 0
    virtual bool isMarked();

    ExpScope* outer = nullptr; // becomes current when this one is removed
    int32_t count = 0;
    PX_MachineCompiler* owner = nullptr;
    int32_t marked = 0;
    uint8_t stateByte = 1;
};
