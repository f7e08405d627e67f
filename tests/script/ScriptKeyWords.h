// The script tests' keyword table: a small array property *Gain[i].Level*, a method
// *Mixer.scale(x, n)*, and values that read 1 and take any write. `effects` counts, process-wide,
// what scripts did to the outside through it (property writes, method calls, value writes), so a
// test can show that a script which failed to compile ran nothing. One thread at a time.
#pragma once

#include "PlexarFrame/script/KeyWordMan.h"
#include "PlexarFrame/script/PXM_ObjectAccessor.h"
#include "PlexarFrame/script/PXM_ObjectMethod.h"
#include "PlexarFrame/script/PX_MachineCompiler.h"

#include <cstdint>
#include <cstring>

namespace ScriptTest {

inline int effects = 0;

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
        ++effects;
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
        ++effects;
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
    bool writeValue(const char*, float) override {
        ++effects;
        return true;
    }

    int32_t readPosition = 0;
};

} // namespace ScriptTest
