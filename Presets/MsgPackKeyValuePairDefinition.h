// A key of an NKS msgpack chunk: its text (the SmartEnum name, compared exactly), the type of its
// value and whether a chunk must carry it. The member list is the whole key table of the key's
// class in table order, which is also the order chunks write their values in, so any key of a
// class can stand for its table. Keys are static objects that live for the whole run; chunks and
// value records only point to them. Immutable: any thread reads them.
#pragma once

#include "PlexarFrame/params/SmartEnum.h"

#include <cstdint>

// The value types of a key; the numbers are those of the stored chunk model.
enum class MsgPackValueType : int32_t {
    Int = 0,    // 32-bit signed integer
    Bool = 1,   // boolean
    Float = 2,  // 32-bit IEEE float
    String = 3, // byte string
    Array = 4,  // kept by the chunk kind in lists of its own, never in a value record
};

class MsgPackKeyValuePairDefinition : public SmartEnum {
public:
    // table: every key of the class, this one included, in table order (not owned).
    MsgPackKeyValuePairDefinition(MsgPackValueType valueType, const char* keyName, bool isRequired,
                                  const SmartEnum* const* table, int32_t tableSize)
        : SmartEnum(keyName, table, tableSize), type(valueType), required(isRequired) {}

    MsgPackValueType getType() const { return type; }
    bool isRequired() const { return required; }

private:
    MsgPackValueType type;
    bool required;
};
