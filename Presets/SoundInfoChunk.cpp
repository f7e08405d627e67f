/*
 * Serializes and parses the NKS sound-info body: scalar values go through the MsgPackChunk base,
 * while the bank chain, types and modes are lists packed and parsed here. write validates first,
 * writes one map header for all entries, lets the base write the scalars, then appends the list
 * entries after them. parseArray fills the same lists from a body being read.
 */
#include "Presets/SoundInfoChunk.h"

#include "PlexarFrame/runtime/PX_STD.h"
#include "Presets/NKS_ChunkProperties.h"
#include "Presets/PX_Exception.h"

namespace {

// The setters' limit on the bank chain; toString also shows at most this many entries.
constexpr std::size_t kMaxBankChain = 3;

void packStrings(MsgPackWriter& writer, const std::vector<std::string>& strings) {
    // An array header with the count, then each string.
    writer.pack_array(MsgPackForms::count(strings.size()));
    for (const std::string& s : strings) MsgPackForms::packString(writer, s);
}

} // namespace

SoundInfoChunk::SoundInfoChunk() : MsgPackChunk(&SoundInfoChunkProperty::NAME) {}

SoundInfoChunk::~SoundInfoChunk() = default;

int32_t SoundInfoChunk::write(std::ostream& out) {
    doValidateState();
    // One map entry per scalar value, one for bankchain (validation guarantees it is not empty),
    // and types and modes only when present. Example: six scalars, a bank chain and three modes
    // give 8.
    const std::size_t entries = values.size() + 1 + (types.empty() ? 0 : 1) + (modes.empty() ? 0 : 1);
    msgpack::sbuffer head;
    // The header goes out first in its own buffer, so the base's scalar writer can follow it
    // directly on the stream.
    MsgPackWriter(head).pack_map(MsgPackForms::count(entries));
    out.write(head.data(), static_cast<std::streamsize>(head.size()));
    const int32_t scalars = writeValues(out);
    msgpack::sbuffer lists;
    MsgPackWriter writer(lists);
    if (!bankChain.empty()) {
        MsgPackForms::packString(writer, SoundInfoChunkProperty::BANKCHAIN.getName());
        packStrings(writer, bankChain);
    }
    if (!types.empty()) {
        MsgPackForms::packString(writer, SoundInfoChunkProperty::TYPES.getName());
        writer.pack_array(MsgPackForms::count(types.size()));
        for (const std::vector<std::string>& type : types) packStrings(writer, type);
    }
    if (!modes.empty()) {
        MsgPackForms::packString(writer, SoundInfoChunkProperty::MODES.getName());
        packStrings(writer, modes);
    }
    out.write(lists.data(), static_cast<std::streamsize>(lists.size()));
    // The returned byte count covers header, scalars and lists.
    return static_cast<int32_t>(head.size() + lists.size()) + scalars;
}

bool SoundInfoChunk::validateExtra() {
    // An empty first entry fails just as an empty chain does.
    if (bankChain.empty() || bankChain.front().empty())
        throw ValueNotSetException("bankChain has to have at least one entry\n");
    return true;
}

bool SoundInfoChunk::parseArray(const std::string& key, const msgpack::object& array) {
    // A body may bring more bank-chain entries than the setters allow; all of them are kept.
    if (key == SoundInfoChunkProperty::BANKCHAIN.getName()) {
        // Entries are appended to what the chain already holds, without the three-entry limit.
        for (std::string& entry : array.as<std::vector<std::string>>()) bankChain.push_back(std::move(entry));
        return true;
    }
    if (key == SoundInfoChunkProperty::MODES.getName()) {
        for (std::string& mode : array.as<std::vector<std::string>>()) modes.push_back(std::move(mode));
        return true;
    }
    if (key == SoundInfoChunkProperty::TYPES.getName()) {
        // Each inner array gives one entry of its first two strings; later elements stay unread.
        for (const msgpack::object& inner : array.as<std::vector<msgpack::object>>()) {
            if (inner.type != msgpack::type::ARRAY) throw msgpack::type_error();
            std::vector<std::string> entry;
            // Example: the inner array synth, pad, x gives the entry synth, pad; an empty inner
            // array gives an empty entry.
            for (uint32_t i = 0; i < inner.via.array.size && i < 2; ++i)
                entry.push_back(inner.via.array.ptr[i].as<std::string>());
            types.push_back(std::move(entry));
        }
        return true;
    }
    PX_STD::print("Error: unexpected array, key %s", key);
    // Unknown array keys are answered with false for the caller to handle.
    return false;
}

void SoundInfoChunk::addBankChainEntry(std::string entry) {
    if (bankChain.size() < kMaxBankChain) bankChain.push_back(std::move(entry));
}

void SoundInfoChunk::setBankChainEntry(std::string entry, int32_t index) {
    if (index >= static_cast<int32_t>(kMaxBankChain)) throw IndexOutOfBoundsException("max index is 2");
    // Example: with a chain of one entry, index 0 replaces it and index 1 or 2 appends, so the new
    // entry lands at index 1 either way.
    if (index >= 0 && static_cast<std::size_t>(index) < bankChain.size())
        bankChain[static_cast<std::size_t>(index)] = std::move(entry);
    else
        bankChain.push_back(std::move(entry));
}

void SoundInfoChunk::addMode(std::string mode) {
    modes.push_back(std::move(mode));
}

void SoundInfoChunk::addType(std::string type) {
    // A single string is a type without a sub-type.
    types.push_back({std::move(type)});
}

void SoundInfoChunk::addType(std::string type, std::string subType) {
    types.push_back({std::move(type), std::move(subType)});
}

std::string SoundInfoChunk::toString() const {
    const std::string scalars = MsgPackChunk::toString();
    PX_STD::print("%s", scalars);
    std::string text;
    // Entries beyond three, which only parsing can add, are left out.
    for (std::size_t i = 0; i < bankChain.size() && i < kMaxBankChain; ++i)
        text += formatString("bankChain: %d %s\n", static_cast<int>(i), bankChain[i].c_str());
    for (const std::vector<std::string>& type : types)
        for (const std::string& s : type) text += formatString("types: %s\n", s.c_str());
    for (const std::string& mode : modes) text += formatString("modes: %s\n", mode.c_str());
    return text;
}
