// One value of an NKS msgpack chunk: a pointer to its key and a value of the key's type (only the
// field of that type means anything). Setters and getters check the key's type first and throw
// ValueTypeException on a mismatch, leaving the record as it was. Held by value in its chunk.
#pragma once

#include "Presets/MsgPackForms.h"
#include "Presets/MsgPackKeyValuePairDefinition.h"

#include <cstdint>
#include <string>

class MsgPackKeyValuePair {
public:
    explicit MsgPackKeyValuePair(const MsgPackKeyValuePairDefinition* key) : definition(key) {}

    const MsgPackKeyValuePairDefinition* getDefinition() const { return definition; }

    void setIntValue(int32_t value);
    void setBoolValue(bool value);
    void setFloatValue(float value);
    void setStringValue(std::string value);
    int32_t getIntValue() const;
    std::string getStringValue() const;

    // "property: name="NAME" value=..." with the value as its type prints it and " type: TYPE".
    std::string toString() const;
    // The key as a string, then the value in the stored form of its type.
    void pack(MsgPackWriter& writer) const;

private:
    // Throws ValueTypeException with `format` (naming the key) unless the key is of `type`.
    void requireType(MsgPackValueType type, const char* format) const;

    const MsgPackKeyValuePairDefinition* definition;
    float floatValue = 0.0f;
    int32_t intValue = 0;
    bool boolValue = false;
    std::string stringValue;
};
