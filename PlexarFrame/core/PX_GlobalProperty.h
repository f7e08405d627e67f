// PX_GlobalProperty: a script accessor for a count of the whole instance ("Global.numModules",
// "Global.numParameters"). Read-only. Created by ParamKeyWords, owned by its keyword list.
// Preset-reading thread.
#pragma once

#include "PlexarFrame/script/PXM_ObjectProperty.h"

#include <cstdint>

class PX_AudioMan;

class PX_GlobalProperty : public PXM_ObjectProperty {
public:
    int32_t getInt(PX_MachineCompiler* machine) override;
    float getFloat(PX_MachineCompiler* machine) override;
    void setInt(int32_t) override {}
    void setFloat(float) override {}

    int32_t attribute = 0; // 0 number of modules, 1 number of parameters
    PX_AudioMan* core = nullptr;
};
