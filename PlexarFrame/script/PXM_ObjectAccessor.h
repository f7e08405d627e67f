// PXM_ObjectAccessor: base of the objects through which compiled scripts read and write the
// plug-in's modules and parameters (dotted object paths). A KeyWordMan creates them while a script
// is compiled and owns them in a list linked through next; deleting an accessor deletes the rest
// of its list. Before each access the machine writes the path's subscripts into index.
// Used on the thread that reads the preset text.
#pragma once

#include <cstdint>

class PX_MachineCompiler;

class PXM_ObjectAccessor {
public:
    static constexpr int kMaxParts = 8;

    PXM_ObjectAccessor();
    virtual ~PXM_ObjectAccessor();
    PXM_ObjectAccessor(const PXM_ObjectAccessor&) = delete;
    PXM_ObjectAccessor& operator=(const PXM_ObjectAccessor&) = delete;

    // The machine passes itself; properties ignore it, method accessors perform their call with
    // it. The base reads 0 and writes nothing.
    virtual int32_t getInt(PX_MachineCompiler* machine);
    virtual float getFloat(PX_MachineCompiler* machine);
    virtual void setInt(int32_t value);
    virtual void setFloat(float value);

    PXM_ObjectAccessor* next = nullptr;
    uint16_t index[kMaxParts] = {};  // run-time subscripts of path parts 0 to 7
    int8_t indexRegister[kMaxParts]; // int temporary of each part's subscript, -1 for none
    int32_t valueType = 0;           // 0 float, 1 int
    int32_t argumentCount = 1;       // 1 for properties; signature letters of a method
};
