// PX_ScriptVariable: one declared script variable (float, int, float array or int array) bound to
// a fixed slot of its machine's variable files. Created by PX_MachineCompiler::declareVariable and
// owned by the machine's variable list it sits on; used on the thread that reads the preset text.
#pragma once

#include <cstdint>

struct PX_ScriptVariable {
    enum Type : int32_t { kFloat = 0, kInt = 1, kFloatArray = 2, kIntArray = 3 };

    char name[32] = {};     // at most 31 characters, zero-terminated
    int32_t slot = 0;       // 0-255 for float and int, 0-15 for arrays
    int32_t type = kFloat;  // Type
    int32_t length = 0;     // elements of an array, 0 for a scalar
    int32_t extra = 0;      // declaration tag compared on re-declaration
    int32_t scopeDepth = 0; // the compiler's scope depth at the declaration
    PX_ScriptVariable* next = nullptr;
};
