/*
 * Reads and writes parameter records on behalf of a script accessor. resolve turns the current
 * subscripts into a record pointer inside the owner's table, and every getter and setter starts
 * from it, so a subscript that resolves to nothing reads 0 and writes nothing. getInt and getFloat
 * hand each other the attributes the other type holds: 0, 3 and 4 go to getFloat and the rest to
 * getInt, so neither call loops. Only attribute 0 can be written.
 */
#include "PlexarFrame/params/PX_ParamProperty.h"

#include "PlexarFrame/params/PX_ParaMan.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"

int32_t paramIntAttribute(const ParameterInfo& info, int32_t attribute) {
    switch (attribute) {
    case 1:
        return static_cast<int32_t>(info.getKind());
    case 2:
        return info.ParamID;
    case 5:
        return info.moduleID;
    case 6:
        // Gives 1 only for an integer parameter that has the modulation source selector flag and
        // neither of the two further flag bits set.
        return info.getKind() == k_integer && (info.flags & PX_ParamFlag::ModSourceSelector) &&
                       !(info.flags & (0x100000u | 0x800000u))
                   ? 1
                   : 0;
    default:
        return 0;
    }
}

ParameterInfo* PX_ParamProperty::resolve() {
    if (!owner) return nullptr;
    if (direct) {
        // The direct form takes subscript 1 as the parameter number itself, counting from 0.
        const int32_t number = index[1];
        if (!infoBase[0] || number >= paramCount) return nullptr;
        return infoBase[0] + number;
    }
    int32_t k = 0, p = 0, s = 0;
    // A dimension with a single entry ignores its subscript. Otherwise subscripts count from 1,
    // and a subscript of 0 or below is clamped to the first entry.
    if (moduleCount > 1) k = index[0] - 1;
    if (paramCount > 1) p = index[1] - 1;
    if (subCount > 1) s = index[2] - 1;
    if (k < 0) k = 0;
    if (p < 0) p = 0;
    if (s < 0) s = 0;
    if (k >= moduleCount || k >= kMaxModules || p >= paramCount || s >= subCount || !infoBase[k])
        return nullptr;
    // For example, paramStride 5, subStride 1 and subscripts [1, 3, 2] give p 2 and s 1, so the
    // record is 11 past the module's base.
    ParameterInfo* record = infoBase[k] + p * paramStride + s * subStride;
    // The record must still lie inside the owner's table.
    const ParameterInfo* first = owner->getParameterRecord(0, false);
    // The offset from record 0 is the parameter number that getValue and setParameter expect.
    const int32_t number = first ? static_cast<int32_t>(record - first) : -1;
    if (!first || number < 0 || number >= owner->getTableCount()) return nullptr;
    return record;
}

int32_t PX_ParamProperty::getInt(PX_MachineCompiler* machine) {
    const ParameterInfo* info = resolve();
    if (!info) return 0;
    if (attribute == 0 || attribute == 3 || attribute == 4) return static_cast<int32_t>(getFloat(machine));
    return paramIntAttribute(*info, attribute);
}

float PX_ParamProperty::getFloat(PX_MachineCompiler* machine) {
    const ParameterInfo* info = resolve();
    if (!info) return 0.0f;
    switch (attribute) {
    case 0:
        return owner->getValue(static_cast<int32_t>(info - owner->getParameterRecord(0, false)), false);
    case 3:
        return info->minValue;
    case 4:
        return info->maxValue;
    default:
        return static_cast<float>(getInt(machine));
    }
}

void PX_ParamProperty::setInt(int32_t value) {
    setFloat(static_cast<float>(value));
}

void PX_ParamProperty::setFloat(float value) {
    if (attribute != 0) return;
    const ParameterInfo* info = resolve();
    if (!info) return;
    const uint32_t kind = info->getKind();
    if (kind == k_meter || kind == k_complex ||
        (info->flags & (PX_ParamFlag::NotInPreset | PX_ParamFlag::NotInState)))
        return;
    const int32_t number = static_cast<int32_t>(info - owner->getParameterRecord(0, false));
    PX_STD::print("setting Parameter %d (%s) to %.2f\n", number, info->longName, value);
    owner->setParameter(number, value, 44100.0f, true);
}
