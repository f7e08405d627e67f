// PX_ParamProperty: a script accessor for one parameter, or a regular array of parameters of one
// or more modules, or (direct) any parameter of the instance by number. Created by ParamKeyWords
// while a script compiles, owned by its keyword list. Subscripts of the arrays count from 1, the
// direct form from 0; a subscript out of range reads 0 and writes nothing. Preset-reading thread.
#pragma once

#include "PlexarFrame/script/PXM_ObjectProperty.h"

#include <cstdint>

class PX_ParaMan;
struct ParameterInfo;

class PX_ParamProperty : public PXM_ObjectProperty {
public:
    static constexpr int kMaxModules = 8;

    int32_t getInt(PX_MachineCompiler* machine) override;
    float getFloat(PX_MachineCompiler* machine) override;
    void setInt(int32_t value) override;
    void setFloat(float value) override;

    // The record the current subscripts name; null when none.
    ParameterInfo* resolve();

    int32_t moduleCount = 1;
    int32_t paramCount = 1;
    int32_t paramStride = 0;
    int32_t subCount = 1;
    int32_t subStride = 0;
    int32_t direct = 0;
    int32_t attribute = 0; // 0 value, 1 type, 2 id, 3 min, 4 max, 5 moduleID, 6 modSource
    ParameterInfo* infoBase[kMaxModules] = {};
    PX_ParaMan* owner = nullptr;
};

// Reads attributes 1, 2, 5 and 6 of a record, the ones that are integers.
int32_t paramIntAttribute(const ParameterInfo& info, int32_t attribute);
