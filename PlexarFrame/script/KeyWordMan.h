// KeyWordMan: the keyword table a script machine is given by its owner.
// It finds functions (built-ins first, then user functions), resolves dotted object paths into
// accessors, and owns the accessors and PX_Symbols it hands out. Abstract: the parameter manager's
// ParamKeyWords gives scripts their view of parameters. The owner keeps it alive across the
// machines it creates; everything runs on the thread that reads the preset text.
#pragma once

#include "PlexarFrame/script/PX_MachineFunction.h"

#include <cstdint>

class PXM_ObjectAccessor;
class PXM_ObjectMethod;
class PX_Symbol;

class KeyWordMan {
public:
    static constexpr int kMaxParts = 8;
    static constexpr int kPartSize = 32;

    // Starts with the symbol "main" (value 0, empty signature) and no accessors.
    KeyWordMan();
    // Deletes the accessor list and the symbol list.
    virtual ~KeyWordMan();
    KeyWordMan(const KeyWordMan&) = delete;
    KeyWordMan& operator=(const KeyWordMan&) = delete;

    // The built-in of that name, else the user function (its descriptor is `found`, overwritten by
    // each such lookup), else null.
    virtual const PX_FunctionDescriptor* findFunction(const char* name);
    // Null in the base.
    virtual PXM_ObjectAccessor* resolveObject(const char* path);
    virtual PXM_ObjectMethod* resolveMethod(const char* path);
    // Adopt the object (link it in front of its list) and return it.
    virtual PXM_ObjectAccessor* addKeyword(PXM_ObjectAccessor* accessor);
    virtual PX_Symbol* addSymbol(PX_Symbol* symbol);
    // Deletes both lists and zeroes both heads and storedValue.
    virtual void clear();
    virtual int32_t getReadPosition() = 0;
    virtual void setReadPosition(int32_t position) = 0;
    virtual bool readValue(const char* path, float* value) = 0;
    virtual bool writeValue(const char* path, float value) = 0;
    // False in the base.
    virtual bool callMethod(const char* path, std::intptr_t word0, std::intptr_t word1, std::intptr_t word2);
    virtual void setStoredValue(int32_t value);
    virtual int32_t getStoredValue();

    char parts[kMaxParts][kPartSize] = {}; // parts of the last dotted path split by the subclass
    PXM_ObjectAccessor* accessors = nullptr;
    int32_t storedValue = 0;
    PX_Symbol* symbols = nullptr;
    PX_FunctionDescriptor found = {};
};
