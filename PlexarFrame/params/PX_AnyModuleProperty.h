// PX_AnyModuleProperty: a script accessor for a property of module i of a module list ("active",
// "id", "numParameters"), i chosen at run time; the list {-1} stands for any module by number
// (from 0), otherwise i from 1 picks the listed module (0 picks the first too). Read-only.
// Created by ParamKeyWords, owned by its keyword list. Preset-reading thread.
#pragma once

#include "PlexarFrame/script/PXM_ObjectProperty.h"

#include <cstdint>

class PX_AudioObject;
class PX_ParaMan;

class PX_AnyModuleProperty : public PXM_ObjectProperty {
public:
    static constexpr int kMaxModules = 8;

    int32_t getInt(PX_MachineCompiler* machine) override;
    float getFloat(PX_MachineCompiler* machine) override;
    void setInt(int32_t) override {}
    void setFloat(float) override {}

    int32_t moduleCount = 0;
    int32_t attribute = 0; // 0 active, 1 id, 2 numParameters
    int32_t modules[kMaxModules] = {};
    PX_ParaMan* owner = nullptr;
};

// The module a module list and subscript name, as PX_AnyModuleProperty and PX_AnyParamProperty
// pick it; null when the subscript is out of range.
PX_AudioObject* pickListedModule(PX_ParaMan* owner, const int32_t* modules, int32_t moduleCount, int32_t i);
