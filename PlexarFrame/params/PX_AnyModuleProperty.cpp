/*
 * Answers a script's read of one attribute of a module picked from a module list. pickListedModule
 * turns the run-time subscript into a module through the process description's module table, and
 * getInt switches on the attribute; getFloat is getInt converted to float.
 */
#include "PlexarFrame/params/PX_AnyModuleProperty.h"

#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/params/PX_ParaMan.h"
#include "PlexarFrame/runtime/PX_STD.h"

PX_AudioObject* pickListedModule(PX_ParaMan* owner, const int32_t* modules, int32_t moduleCount, int32_t i) {
    PX_AudioMan* core = owner ? owner->getAudioMan() : nullptr;
    PX_ProcessDescription* pd = core ? core->getProcessDescription() : nullptr;
    if (!pd || !pd->moduleTable || moduleCount < 1) return nullptr;
    int32_t number = -1;
    // The list {-1} takes i directly as a module number when it is below the group count.
    // Otherwise i from 1 picks modules[i - 1] and 0 picks modules[0]. Example: for {4, 7}, i = 2
    // gives module 7.
    if (modules[0] == -1) {
        if (i >= 0 && i < core->getNumParameterGroups()) number = i;
    } else if (i >= 0 && i <= moduleCount && i <= PX_AnyModuleProperty::kMaxModules) {
        number = modules[i > 0 ? i - 1 : 0];
    }
    // Every choice is checked against numModules before the table is indexed.
    if (number < 0 || number >= pd->numModules) return nullptr;
    return pd->moduleTable[number];
}

int32_t PX_AnyModuleProperty::getInt(PX_MachineCompiler*) {
    PX_AudioObject* module = pickListedModule(owner, modules, moduleCount, index[0]);
    if (!module) {
        PX_STD::print("NO MODULE FOUND! %d\n", static_cast<int32_t>(index[0]));
        return 0;
    }
    // Attribute 0 answers enabled as 1 or 0, 1 the module index, 2 its parameter count; any other
    // value reads 0.
    switch (attribute) {
    case 0:
        return module->isEnabled(-1) ? 1 : 0;
    case 1:
        return module->getModuleIndex();
    case 2:
        return module->getNumParameters(false);
    default:
        return 0;
    }
}

float PX_AnyModuleProperty::getFloat(PX_MachineCompiler* machine) {
    return static_cast<float>(getInt(machine));
}
