/*
 * Gives a script read and write access to parameter j of module i, where both subscripts are known
 * only at run time. Every get and set calls resolve again: the module comes from pickListedModule,
 * and j is added to the module's first parameter index after checks against its count and the
 * table record. Attributes 0, 3 and 4 (value, minimum, maximum) are answered as floats; the others
 * go through paramIntAttribute.
 */
#include "PlexarFrame/params/PX_AnyParamProperty.h"

#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/params/PX_AnyModuleProperty.h"
#include "PlexarFrame/params/PX_ParaMan.h"
#include "PlexarFrame/params/PX_ParamProperty.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"

int32_t PX_AnyParamProperty::resolve() {
    PX_AudioObject* module = pickListedModule(owner, modules, moduleCount, index[0]);
    if (!module) return -1;
    const int32_t j = index[1];
    const int32_t count = module->getNumParameters(false);
    if (j >= count) return -1;
    // Example: first index 120 and j = 3 give internal number 123.
    const int32_t number = module->getFirstParameterIndex() + j;
    const ParameterInfo* info = owner->getParameterRecord(number, false);
    if (!info) return -1;
    // This log line is written on every resolve, so once per get or set.
    PX_STD::print("Module '%s' has %d Params, %d is '%s'\n", module->getName(), count, number,
                  info->longName);
    return number;
}

int32_t PX_AnyParamProperty::getInt(PX_MachineCompiler* machine) {
    const int32_t number = resolve();
    if (number < 0) return 0;
    // Float attributes are truncated through getFloat, while int attributes never call getFloat.
    // getFloat's default branch calls getInt only for those int attributes, so the two methods
    // cannot recurse into each other.
    if (attribute == 0 || attribute == 3 || attribute == 4) return static_cast<int32_t>(getFloat(machine));
    return paramIntAttribute(*owner->getParameterRecord(number, false), attribute);
}

float PX_AnyParamProperty::getFloat(PX_MachineCompiler* machine) {
    const int32_t number = resolve();
    if (number < 0) return 0.0f;
    const ParameterInfo* info = owner->getParameterRecord(number, false);
    switch (attribute) {
    case 0:
        return owner->getValue(number, false);
    case 3:
        return info->minValue;
    case 4:
        return info->maxValue;
    default:
        return static_cast<float>(getInt(machine));
    }
}

void PX_AnyParamProperty::setInt(int32_t value) {
    setFloat(static_cast<float>(value));
}

void PX_AnyParamProperty::setFloat(float value) {
    // Only the value (attribute 0) can be written; writes to minimum, maximum and the other
    // attributes are ignored.
    if (attribute != 0) return;
    const int32_t number = resolve();
    if (number < 0) return;
    const ParameterInfo* info = owner->getParameterRecord(number, false);
    const uint32_t kind = info->getKind();
    // Meters, complex parameters and parameters flagged NotInPreset or NotInState are left
    // unchanged.
    if (kind == k_meter || kind == k_complex ||
        (info->flags & (PX_ParamFlag::NotInPreset | PX_ParamFlag::NotInState)))
        return;
    // The write is immediate at a rate of 44100, so no smoothing ramp is started.
    owner->setParameter(number, value, 44100.0f, true);
}
