/*
 * Stores one typed value of a chunk key. Every setter and getter first calls requireType, which
 * throws ValueTypeException naming the key unless the key's declared type matches, and only then
 * touches the matching field. toString renders the value with the classic locale. pack emits the
 * key text, then the value in the NKS stored form, using packString for both strings.
 */
#include "Presets/MsgPackKeyValuePair.h"

#include "Presets/PX_Exception.h"

#include <locale>
#include <sstream>

// `format` carries one %s, filled with the key's name text.
void MsgPackKeyValuePair::requireType(MsgPackValueType type, const char* format) const {
    if (definition->getType() != type)
        throw ValueTypeException(formatString(format, definition->getNameText()));
}

void MsgPackKeyValuePair::setIntValue(int32_t value) {
    requireType(MsgPackValueType::Int, "Error: setIntValue \"%s\" is not a int property ");
    intValue = value;
}

void MsgPackKeyValuePair::setBoolValue(bool value) {
    requireType(MsgPackValueType::Bool, "Error: setBoolValue \"%s\" is not a bool property ");
    boolValue = value;
}

void MsgPackKeyValuePair::setFloatValue(float value) {
    requireType(MsgPackValueType::Float, "Error: setFloatValue \"%s\" is not a float property ");
    floatValue = value;
}

void MsgPackKeyValuePair::setStringValue(std::string value) {
    requireType(MsgPackValueType::String, "Error: setStringValue \"%s\" is not a string property ");
    stringValue = std::move(value);
}

int32_t MsgPackKeyValuePair::getIntValue() const {
    requireType(MsgPackValueType::Int, "Error: getIntValue \"%s\" is not a int property ");
    return intValue;
}

std::string MsgPackKeyValuePair::getStringValue() const {
    requireType(MsgPackValueType::String, "Error: getStringValue \"%s\" is not a string property ");
    return stringValue;
}

std::string MsgPackKeyValuePair::toString() const {
    std::ostringstream out;
    // The classic locale keeps the output independent of the global locale: '.' as the decimal
    // point and no digit grouping.
    out.imbue(std::locale::classic());
    out << "property: name=\"" << definition->getName() << "\" value=";
    switch (definition->getType()) {
    case MsgPackValueType::Int:
        out << intValue << " type: int";
        break;
    case MsgPackValueType::Bool:
        out << (boolValue ? "true" : "false") << " type: bool";
        break;
    case MsgPackValueType::Float:
        out << floatValue << " type: float"; // the stream's default: six significant digits
        break;
    case MsgPackValueType::String:
        out << '"' << stringValue << "\" type: string";
        break;
    default:
        out << "unknown type: unknown";
        break;
    }
    return out.str();
}

// The key goes through packString, so it uses the raw string forms and never str8, like string
// values.
void MsgPackKeyValuePair::pack(MsgPackWriter& writer) const {
    MsgPackForms::packString(writer, definition->getName());
    switch (definition->getType()) {
    case MsgPackValueType::Int:
        writer.pack_int32(intValue);
        break;
    case MsgPackValueType::Bool:
        if (boolValue)
            writer.pack_true();
        else
            writer.pack_false();
        break;
    case MsgPackValueType::Float:
        // pack_float always writes a 32-bit float, never a 64-bit one.
        writer.pack_float(floatValue);
        break;
    case MsgPackValueType::String:
        MsgPackForms::packString(writer, stringValue);
        break;
    default:
        writer.pack_nil(); // array keys never reach a value record
        break;
    }
}
