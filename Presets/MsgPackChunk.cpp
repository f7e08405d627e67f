/*
 * Reads and writes an NKS chunk body as a msgpack map of typed values. Setters go through
 * setValue, which checks the key against the chunk's key table and appends a record only after its
 * typed assignment succeeded. Getters go through recordOf. read copies the body into a
 * size-limited unpacker, hands its first object to parseMap, which routes each entry by msgpack
 * type to the setters, parseArray or subChunk, and then validates with doValidateState. write
 * packs the map header and lets writeValues emit the set values in key-table order.
 */
#include "Presets/MsgPackChunk.h"

#include "PlexarFrame/runtime/PX_STD.h"
#include "Presets/PX_Exception.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// Room the unpacker starts with; a longer body enlarges it first.
constexpr std::size_t kUnpackBuffer = 65536;

// Compares keys by address, not by name, so only the table's own key objects match.
bool isInTable(const MsgPackKeyValuePairDefinition* table, const MsgPackKeyValuePairDefinition* key) {
    for (int32_t i = 0; i < table->getNumMembers(); ++i)
        if (table->getMember(i) == key) return true;
    return false;
}

} // namespace

MsgPackChunk::~MsgPackChunk() = default;

// A linear scan by key address; setValue replaces rather than appends for a known key, so there is
// at most one record per key.
const MsgPackKeyValuePair* MsgPackChunk::find(const MsgPackKeyValuePairDefinition* key) const {
    for (const MsgPackKeyValuePair& value : values)
        if (value.getDefinition() == key) return &value;
    return nullptr;
}

// Reuses the const search and casts the result back; the record found lies in `values` of this
// non-const chunk.
MsgPackKeyValuePair* MsgPackChunk::find(const MsgPackKeyValuePairDefinition* key) {
    return const_cast<MsgPackKeyValuePair*>(static_cast<const MsgPackChunk*>(this)->find(key));
}

// An existing record is reassigned in place and keeps its position in setting order. The table
// check runs only for new keys, because a key that is already found passed it when its record was
// made.
template <typename Assign>
void MsgPackChunk::setValue(const MsgPackKeyValuePairDefinition* key, Assign assign) {
    if (!key) throw ValueTypeException("def = NULL");
    if (MsgPackKeyValuePair* existing = find(key)) {
        assign(*existing);
        return;
    }
    // For example, a slot key such as "id" offered to a sound info chunk is refused here.
    if (!isInTable(definition, key))
        throw ValueTypeException(formatString("def key \"%s\" not known", key->getNameText()));
    MsgPackKeyValuePair record(key);
    assign(record); // a type mismatch throws before the record joins the list
    values.push_back(std::move(record));
}

void MsgPackChunk::setIntValue(const MsgPackKeyValuePairDefinition* key, int32_t value) {
    setValue(key, [value](MsgPackKeyValuePair& record) { record.setIntValue(value); });
}

void MsgPackChunk::setFloatValue(const MsgPackKeyValuePairDefinition* key, float value) {
    setValue(key, [value](MsgPackKeyValuePair& record) { record.setFloatValue(value); });
}

void MsgPackChunk::setBoolValue(const MsgPackKeyValuePairDefinition* key, bool value) {
    setValue(key, [value](MsgPackKeyValuePair& record) { record.setBoolValue(value); });
}

// The lambda holds `value` by reference, so the string is moved once into the record; setValue
// calls it at most once.
void MsgPackChunk::setStringValue(const MsgPackKeyValuePairDefinition* key, std::string value) {
    setValue(key, [&value](MsgPackKeyValuePair& record) { record.setStringValue(std::move(value)); });
}

// `getter` only names the caller in the ValueNotSetException text.
const MsgPackKeyValuePair& MsgPackChunk::recordOf(const MsgPackKeyValuePairDefinition* key,
                                                  const char* getter) const {
    if (!key) throw ValueTypeException("def = NULL");
    const MsgPackKeyValuePair* record = find(key);
    if (!record)
        throw ValueNotSetException(
            formatString("Error! %s key \"%s\" not set\n", getter, key->getNameText()));
    return *record;
}

int32_t MsgPackChunk::getIntProperty(const MsgPackKeyValuePairDefinition* key) const {
    return recordOf(key, "getIntProperty").getIntValue();
}

std::string MsgPackChunk::getStringProperty(const MsgPackKeyValuePairDefinition* key) const {
    return recordOf(key, "getStringProperty").getStringValue();
}

// Array-valued keys are skipped because they never get a value record, so the required "bankchain"
// is not checked by this loop. A missing key throws rather than returning false.
bool MsgPackChunk::doValidateState() {
    for (int32_t i = 0; i < definition->getNumMembers(); ++i) {
        const auto* key = dynamic_cast<const MsgPackKeyValuePairDefinition*>(definition->getMember(i));
        if (key && key->isRequired() && key->getType() != MsgPackValueType::Array && !find(key))
            throw ValueNotSetException(formatString(
                "Error! doValidateState missing required property \"%s\"\n\n", key->getNameText()));
    }
    return validateExtra();
}

// The header count is the number of records. Records exist only for table keys, one per key, so it
// matches what writeValues packs. For example, three set values give the one-byte header 0x83, and
// the answer is 1 plus the value bytes.
int32_t MsgPackChunk::write(std::ostream& out) {
    msgpack::sbuffer buffer;
    MsgPackWriter writer(buffer);
    writer.pack_map(MsgPackForms::count(values.size()));
    out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    return static_cast<int32_t>(buffer.size()) + writeValues(out);
}

int32_t MsgPackChunk::writeValues(std::ostream& out) {
    msgpack::sbuffer buffer;
    MsgPackWriter writer(buffer);
    // The outer loop over the table fixes the write order, whatever order the values were set in.
    for (int32_t i = 0; i < definition->getNumMembers(); ++i) {
        const SmartEnum* key = definition->getMember(i);
        for (const MsgPackKeyValuePair& value : values)
            if (value.getDefinition() == key) value.pack(writer);
    }
    out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    return static_cast<int32_t>(buffer.size());
}

// A value whose msgpack type does not fit its key's type is dropped silently. For example, "id"
// sent as a string sets nothing.
bool MsgPackChunk::parseMap(const msgpack::object& object) {
    // Keys in ascending byte order; of two equal keys the later one of the body wins.
    std::map<std::string, msgpack::object> entries;
    object.convert(entries);
    for (const auto& [name, value] : entries) {
        const auto* key =
            dynamic_cast<const MsgPackKeyValuePairDefinition*>(definition->findMember(name.c_str()));
        // c_str() stops at a zero byte, so findMember may match a prefix; comparing the full
        // std::string rejects that case.
        if (!key || key->getName() != name) { // a key with a zero byte inside matches no text
            PX_STD::print("Error! MsgPackChunk::parseMap couldn't find definition for key \"%s\"\n", name);
            continue;
        }
        const MsgPackValueType type = key->getType();
        switch (value.type) {
        case msgpack::type::NIL:
            PX_STD::print("can't find property with matching type for name %s\n", name);
            break;
        case msgpack::type::BOOLEAN:
            if (type == MsgPackValueType::Bool) setBoolValue(key, value.as<bool>());
            break;
        case msgpack::type::POSITIVE_INTEGER:
        case msgpack::type::NEGATIVE_INTEGER: {
            // The conversion runs before the type check, so an out-of-range integer throws even
            // when the key is not an int key.
            const int32_t number = value.as<int32_t>(); // outside the int range: msgpack::type_error
            if (type == MsgPackValueType::Int) setIntValue(key, number);
            break;
        }
        case msgpack::type::FLOAT32:
        case msgpack::type::FLOAT64:
            // Doubles are narrowed to float, the only float width a record holds.
            if (type == MsgPackValueType::Float) setFloatValue(key, static_cast<float>(value.as<double>()));
            break;
        case msgpack::type::STR:
        case msgpack::type::BIN:
            if (type == MsgPackValueType::String) setStringValue(key, value.as<std::string>());
            break;
        case msgpack::type::ARRAY:
            parseArray(name, value);
            break;
        case msgpack::type::MAP:
            // Without a sub chunk the parse stops here, and keys later in byte order are not read.
            // read goes on to validate whatever was set, whatever this result is.
            if (MsgPackChunk* sub = subChunk(name)) {
                sub->parseMap(value);
                break;
            }
            PX_STD::print("Error! no subchunk defined for key %s", name);
            return false;
        default:
            break; // extension types carry nothing a key takes
        }
    }
    return true;
}

// Length is clipped to the bytes left. For example, a 100-byte text with start 90 and length 50
// reads 10 bytes. A start at or past the end reads an empty body.
bool MsgPackChunk::read(const std::stringstream& stream, std::size_t start, std::size_t length) {
    const std::string text = stream.str();
    if (start >= text.size()) return read(text.data(), 0);
    return read(text.data() + start, std::min(length, text.size() - start));
}

bool MsgPackChunk::read(const char* body, std::size_t length) {
    // The unpacker makes room for as many elements as a header claims before it reads them. A
    // body of n bytes holds at most n array elements, n / 2 map entries and strings of at most
    // n bytes: a claim beyond that is malformed, refused as msgpack::unpack_error (size_overflow)
    // before anything is allocated for it.
    const std::size_t n = std::min<std::size_t>(length, 0xffffffffu);
    // The limits are, in order, array elements, map entries, string, bin and ext bytes, and depth.
    // For example, a 10-byte body allows 10 array elements and 5 map entries.
    const msgpack::unpack_limit limit(n, n / 2, n, n, n, n);
    msgpack::unpacker unpacker(nullptr, nullptr, kUnpackBuffer, limit);
    if (length > 0) {
        // The whole body is copied into the unpacker's own buffer, so `body` need not outlive this
        // call.
        unpacker.reserve_buffer(length);
        std::memcpy(unpacker.buffer(), body, length);
        unpacker.buffer_consumed(length);
    }
    // The first complete object; a body without one reads as nil, which is not a map.
    msgpack::object_handle handle;
    msgpack::object object;
    // Only the first object is taken, and any bytes after it are ignored.
    if (unpacker.next(handle)) object = handle.get();
    // A nil object is not a map, so converting it inside parseMap throws msgpack::type_error.
    parseMap(object);
    return doValidateState();
}

// Uses setting order, unlike write, which uses table order.
std::string MsgPackChunk::toString() const {
    std::string text;
    for (const MsgPackKeyValuePair& value : values) text += formatString("%s\n", value.toString().c_str());
    return text;
}
