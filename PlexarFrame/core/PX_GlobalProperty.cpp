/*
 * Reports the core's parameter-group count or parameter count to scripts as a read-only number,
 * zero when no core is set.
 */
#include "PlexarFrame/core/PX_GlobalProperty.h"

#include "PlexarFrame/core/PX_AudioMan.h"

int32_t PX_GlobalProperty::getInt(PX_MachineCompiler*) {
    if (!core) return 0;
    if (attribute == 0) return core->getNumParameterGroups();
    if (attribute == 1) return core->getNumParameters(false);
    return 0;
}

float PX_GlobalProperty::getFloat(PX_MachineCompiler* machine) {
    return static_cast<float>(getInt(machine));
}
