// MsgPackChunk: the body of an NKS chunk as a msgpack map from text keys to typed values. A chunk
// points to one key of its key class (whose member list is the chunk's key table and write order)
// and holds at most one value record per key, in the order the keys were first set. Chunk kinds
// add their array-valued keys and rules. Copyable (a controller page holds its slots by value).
// Failures throw (PX_Exception kinds, msgpack::type_error, msgpack::unpack_error); a chunk is left
// with whatever was set before the failure. One thread at a time.
#pragma once

#include "Presets/MsgPackForms.h"
#include "Presets/MsgPackKeyValuePair.h"
#include "Presets/MsgPackKeyValuePairDefinition.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

class MsgPackChunk {
public:
    explicit MsgPackChunk(const MsgPackKeyValuePairDefinition* tableKey) : definition(tableKey) {}
    virtual ~MsgPackChunk();
    MsgPackChunk(const MsgPackChunk&) = default;
    MsgPackChunk& operator=(const MsgPackChunk&) = default;

    //--- values (keys are key objects of the chunk's class) -----------------------------------
    // Sets the key's value, replacing an earlier one; a null key, a key of another table or a key
    // of another type throws ValueTypeException and leaves the chunk unchanged.
    void setIntValue(const MsgPackKeyValuePairDefinition* key, int32_t value);
    void setFloatValue(const MsgPackKeyValuePairDefinition* key, float value);
    void setBoolValue(const MsgPackKeyValuePairDefinition* key, bool value);
    void setStringValue(const MsgPackKeyValuePairDefinition* key, std::string value);
    // The value of a set key; ValueNotSetException when it has none, ValueTypeException when the
    // key is of another type.
    int32_t getIntProperty(const MsgPackKeyValuePairDefinition* key) const;
    std::string getStringProperty(const MsgPackKeyValuePairDefinition* key) const;
    bool hasValue(const MsgPackKeyValuePairDefinition* key) const { return find(key) != nullptr; }

    // Every required scalar key set (else ValueNotSetException naming the first missing one in
    // table order), then the kind's own rules.
    bool doValidateState();

    //--- stored form ----------------------------------------------------------------------------
    // Appends the body as one msgpack map; the base form is a map of the set values in table order.
    // Answers the number of bytes appended.
    virtual int32_t write(std::ostream& out);
    // Appends the set values in table order (key, value, ...); answers the bytes appended.
    int32_t writeValues(std::ostream& out);
    // The kind's own validation rules.
    virtual bool validateExtra() = 0;
    // The chunk that reads a map-valued key; none in the NKS chunks.
    virtual MsgPackChunk* subChunk(const std::string& key) = 0;
    // Takes an array-valued key of a body.
    virtual bool parseArray(const std::string& key, const msgpack::object& array) = 0;
    // Sets the values of a msgpack map: unknown keys and nil values are logged, values of another
    // type than their key's are dropped; false when a map value ended the parse.
    bool parseMap(const msgpack::object& object);
    // Parses `length` bytes of the stream's text from `start` (adding to what is set) and
    // validates: the answer of doValidateState.
    bool read(const std::stringstream& stream, std::size_t start, std::size_t length);
    // Parses a body held in memory and validates.
    bool read(const char* body, std::size_t length);

    // One line per set value, in setting order.
    std::string toString() const;

protected:
    const MsgPackKeyValuePair* find(const MsgPackKeyValuePairDefinition* key) const;
    MsgPackKeyValuePair* find(const MsgPackKeyValuePairDefinition* key);
    // The record of a set key for the getter named; throws as the getters do.
    const MsgPackKeyValuePair& recordOf(const MsgPackKeyValuePairDefinition* key, const char* getter) const;
    // The record of the key, made and appended once `assign` succeeded on it.
    template <typename Assign>
    void setValue(const MsgPackKeyValuePairDefinition* key, Assign assign);

    const MsgPackKeyValuePairDefinition* definition;
    std::vector<MsgPackKeyValuePair> values;
};
