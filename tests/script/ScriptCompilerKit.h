// Helpers of the compiler tests: a machine with the tests' keyword table (plus a method that
// takes a whole array), and short ways to compile and run script text and read variables back.
#pragma once

#include "tests/script/ScriptTestKit.h"

#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/script/PX_CompileError.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace ScriptTest {

// *Mixer.sum(a)*: the sum of the elements of a whole float array, reached through its handle.
class SumMethod : public PXM_ObjectMethod {
public:
    SumMethod() {
        argumentCount = 2;
        resultLetter = 'F';
        argumentLetters[0] = 'f';
    }
    float getFloat(PX_MachineCompiler* m) override {
        const int32_t slot = argumentWords[0].i;
        if (slot < 0 || slot >= PX_MachineCompiler::kNumArrays || !m->floatArrays[slot]) return -1.0f;
        float sum = 0.0f;
        for (int32_t k = 0; k < m->floatArrayLengths[slot]; ++k) sum += m->floatArrays[slot][k];
        return sum;
    }
};

class CompilerKeyWords : public TestKeyWords {
public:
    PXM_ObjectMethod* resolveMethod(const char* path) override {
        if (std::strcmp(path, "Mixer.sum") != 0) return TestKeyWords::resolveMethod(path);
        auto* method = new SumMethod;
        addKeyword(method);
        return method;
    }
};

// A fresh machine per test, the log captured and its message budget reset.
struct Script {
    PX_Test::LogCapture log;
    CompilerKeyWords keywords;
    std::unique_ptr<PX_MachineCompiler> m = std::make_unique<PX_MachineCompiler>();

    Script() {
        PX_STD::resetLogForTesting();
        m->init(&keywords);
    }

    // Compiles and runs one block starting at line 1; returns where the compiler stopped.
    int32_t run(const std::string& text, int32_t line = 1) { return m->compileAndRun(text.c_str(), line, 0); }
    // Runs a block that must compile.
    void ok(const std::string& text) {
        run(text);
        BOOST_REQUIRE_MESSAGE(m->lastError == 0, "compile error " << m->lastError << " in: " << text);
    }
    const PX_ScriptVariable* variable(const char* name) const {
        return m->findVariable(name, static_cast<int32_t>(std::strlen(name)));
    }
    float f(const char* name) const {
        const PX_ScriptVariable* v = variable(name);
        BOOST_REQUIRE_MESSAGE(v, name);
        return m->floatVariables[v->slot];
    }
    int32_t i(const char* name) const {
        const PX_ScriptVariable* v = variable(name);
        BOOST_REQUIRE_MESSAGE(v, name);
        return m->intVariables[v->slot];
    }
    // The operations written from index first on, up to the current end of the code.
    std::vector<int32_t> ops(int32_t first) const {
        std::vector<int32_t> result;
        for (int32_t k = first; k < m->pc; ++k) result.push_back(m->code[k].op);
        return result;
    }
};

} // namespace ScriptTest
