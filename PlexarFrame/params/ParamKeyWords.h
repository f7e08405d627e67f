// ParamKeyWords: the parameter manager's keyword table for scripts in preset and state texts. It
// resolves dotted paths ("Core.Swing", "Core.Swing.max", "Osc@.Level", "Global.numModules") into
// property accessors at compile time and offers direct reads and writes by path. The owner (not
// owned) outlives it; accessors live in the table's list until the machine clears it.
// Runs on the thread that reads the preset text.
#pragma once

#include "PlexarFrame/script/KeyWordMan.h"

#include <cstdint>

class PX_ParaMan;

class ParamKeyWords : public KeyWordMan {
public:
    explicit ParamKeyWords(PX_ParaMan* owner) : owner(owner) {}

    PXM_ObjectAccessor* resolveObject(const char* path) override;
    PXM_ObjectMethod* resolveMethod(const char* path) override;
    int32_t getReadPosition() override;
    void setReadPosition(int32_t position) override;
    bool readValue(const char* path, float* value) override;
    bool writeValue(const char* path, float value) override;
    bool callMethod(const char* path, std::intptr_t word0, std::intptr_t word1, std::intptr_t word2) override;

    // Splits at '.' into `parts`; a ninth part is logged and written into the eighth again; parts
    // keep at most 31 characters (longer ones are cut and logged). Answers the number of parts.
    int32_t splitPath(const char* path);
    // 0 value, 1 "type", 2 "id", 3 "min", 4 "max", 5 "moduleID", 6 "modSource"; -1 otherwise.
    static int32_t attributeOf(const char* text);

    PX_ParaMan* owner;

private:
    // findNamedParameter's answer for "Parameter0", which reads and writes refuse.
    static constexpr int32_t kParameterZero = -2;
    // The parameter of module m that part 1 names ("ParameterN": global number N); -1 when none.
    int32_t findNamedParameter(int32_t module, const char* name);
};
