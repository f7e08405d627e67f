// PX_IParameterProvider: how modules, the editor bridge and the host adapters reach the parameters
// of one plug-in instance. Numbers are internal (the position in the parameter manager's table)
// unless `published` is set, in which case they are the numbers hosts see. The core implements it;
// the implementer owns the records it hands out. Threads: as the implementer states.
#pragma once

#include <cstdint>

struct ParameterInfo;
struct PX_ModuleNameRow;

class PX_IParameterProvider {
public:
    virtual ~PX_IParameterProvider() = default;

    // The record of an existing parameter (no range check: the caller gives an existing number).
    virtual ParameterInfo* getParameterInfo(int32_t number, bool published) = 0;
    virtual int32_t getNumParameters(bool published) = 0;
    virtual int32_t getNumInternalParameters() = 0;
    virtual int32_t getNumParameterGroups() = 0;
    // The group row whose short name equals the text exactly; null when none.
    virtual PX_ModuleNameRow* findParameterGroup(const char* name) = 0;
    // Row `index`; null for an index outside the rows.
    virtual PX_ModuleNameRow* getParameterGroup(int32_t index) = 0;
    virtual bool hasBypassParameter() = 0;
    // The interface's own answer is 0.
    virtual float getParameterValue(int32_t number, bool published);
    virtual void setParameterValue(int32_t number, float value, bool published) = 0;
};

inline float PX_IParameterProvider::getParameterValue(int32_t, bool) {
    return 0.0f;
}
