// SoundInfoChunk: the body of "NISI", what an NKS host shows of a preset. Scalar keys in the
// value records ("author", "name", "comment", "vendor", "deviceType", "UUID", "uuid"; name, vendor
// and deviceType required), plus the lists of the array keys: the bank chain (required, its first
// entry not empty; the setters keep it to three, a file may bring more), the types (each one
// string, a type, or two, a type and a sub-type) and the modes. The lists are public: callers
// read them directly. One thread at a time.
#pragma once

#include "Presets/MsgPackChunk.h"

#include <string>
#include <vector>

class SoundInfoChunk : public MsgPackChunk {
public:
    SoundInfoChunk();
    ~SoundInfoChunk() override;
    SoundInfoChunk(const SoundInfoChunk&) = default;
    SoundInfoChunk& operator=(const SoundInfoChunk&) = default;

    // Validates, then the scalar values in table order, "bankchain", and "types" and "modes" when
    // they hold anything. Nothing is written when validation throws.
    int32_t write(std::ostream& out) override;
    bool validateExtra() override;
    MsgPackChunk* subChunk(const std::string&) override { return nullptr; }
    bool parseArray(const std::string& key, const msgpack::object& array) override;

    // Appends unless the chain holds three entries already (a fourth is dropped without a word).
    void addBankChainEntry(std::string entry);
    // Replaces entry `index`; an index past the end (or negative) appends; 3 or more throws
    // IndexOutOfBoundsException "max index is 2".
    void setBankChainEntry(std::string entry, int32_t index);
    void addMode(std::string mode);
    void addType(std::string type);
    void addType(std::string type, std::string subType);

    // The first three bank-chain entries, the types and the modes, one line each; the scalar
    // values go to the log.
    std::string toString() const;

    std::vector<std::string> bankChain;
    std::vector<std::vector<std::string>> types;
    std::vector<std::string> modes;
};
