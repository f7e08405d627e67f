// PX_AnyParamProperty: a script accessor for parameter j of module i ("X[i].Parameter[j]"), both
// chosen at run time; modules are picked as PX_AnyModuleProperty picks them, j counts from 0.
// Out of range reads 0 and writes nothing. Created by ParamKeyWords, owned by its keyword list.
// Preset-reading thread.
#pragma once

#include "PlexarFrame/script/PXM_ObjectProperty.h"

#include <cstdint>

class PX_ParaMan;
struct ParameterInfo;

class PX_AnyParamProperty : public PXM_ObjectProperty {
public:
    static constexpr int kMaxModules = 8;

    int32_t getInt(PX_MachineCompiler* machine) override;
    float getFloat(PX_MachineCompiler* machine) override;
    void setInt(int32_t value) override;
    void setFloat(float value) override;

    // The internal number the current subscripts name; -1 when none.
    int32_t resolve();

    int32_t moduleCount = 0;
    int32_t attribute = 0;
    int32_t modules[kMaxModules] = {};
    PX_ParaMan* owner = nullptr;
};
