// Fuzz target of the script compiler and machine (PX_MachineCompiler::compileAndRun): the input is
// a script text of blocks ended by "?>", compiled and run one after the other in one machine, as
// the state text reader does. The keyword table knows one subscripted property (*Gain[i].Level*),
// one method (*Mixer.scale(x, n)*) and reads and writes any value. A script's endless loop is cut
// by the machine's own bound of instruction chains per run; the target bounds the blocks.
// Properties: each block consumes a part of the text and leaves the code position in the code
// area; nothing of a block that fails to compile runs (no write, no method call).
#include "FuzzSupport.h"

#include "PlexarFrame/KeyWordMan.h"
#include "PlexarFrame/PXM_ObjectAccessor.h"
#include "PlexarFrame/PXM_ObjectMethod.h"
#include "PlexarFrame/PX_MachineCompiler.h"

#include <cstring>
#include <memory>

namespace {

constexpr const char* kName = "script";
constexpr int kMaxBlocks = 16;
constexpr size_t kMaxText = 64 * 1024;

// What scripts did to the outside, counted across the accessors of one input.
int g_effects = 0;

class LevelProperty : public PXM_ObjectAccessor {
public:
    float values[4] = {0.5f, 1.5f, 2.5f, 3.5f};
    int32_t getInt(PX_MachineCompiler* m) override { return static_cast<int32_t>(getFloat(m)); }
    float getFloat(PX_MachineCompiler*) override { return index[0] < 4 ? values[index[0]] : 0.0f; }
    void setInt(int32_t v) override { setFloat(static_cast<float>(v)); }
    void setFloat(float v) override {
        ++g_effects;
        if (index[0] < 4) values[index[0]] = v;
    }
};

class ScaleMethod : public PXM_ObjectMethod {
public:
    ScaleMethod() {
        argumentCount = 3;
        resultLetter = 'F';
        argumentLetters[0] = 'F';
        argumentLetters[1] = 'I';
    }
    float getFloat(PX_MachineCompiler*) override {
        ++g_effects;
        return argumentWords[0].f * static_cast<float>(argumentWords[1].i);
    }
};

class FuzzKeyWords : public KeyWordMan {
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
        ++g_effects;
        return true;
    }

    int32_t readPosition = 0;
};

} // namespace

PX_FUZZ_TARGET(script) {
    FuzzSupport::prepareProcess();
    if (size > kMaxText) return 0;
    const std::string text = FuzzSupport::textOf(data, size);
    const int32_t length = static_cast<int32_t>(std::strlen(text.c_str()));
    FuzzKeyWords keywords;
    auto machine = std::make_unique<PX_MachineCompiler>();
    machine->init(&keywords);
    int32_t position = 0;
    for (int block = 0; block < kMaxBlocks && position < length; ++block) {
        const int effectsBefore = g_effects;
        const int32_t consumed = machine->compileAndRun(text.c_str() + position, 1, 0);
        FuzzSupport::check(machine->lastError == 0 || g_effects == effectsBefore, kName,
                           "nothing of a block that fails to compile runs");
        FuzzSupport::check(consumed >= 0 && consumed <= length - position, kName,
                           "a block consumes a part of the text");
        FuzzSupport::check(machine->pc >= 0 && machine->pc < PX_MachineCompiler::kCodeSize, kName,
                           "the code position stays in the code area");
        if (consumed <= 0) break;
        position += consumed;
    }
    machine->dumpVariables();
    return 0;
}
