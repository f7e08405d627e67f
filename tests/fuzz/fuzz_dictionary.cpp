// Fuzz target of the dictionary text (PX_SerializableDictionary::deserialize). Properties: what a
// text reads as serializes to a text that reads back as the same entries, and that text is
// written again byte for byte; the size stays within the maximum; no key is empty. The input's
// bytes, cut at zero bytes into keys and values, also make a dictionary that must survive
// serialize and deserialize (keys must not be empty: the text form has no empty key).
#include "tests/fuzz/FuzzSupport.h"

#include "PX_Files/PX_SerializableDictionary.h"

namespace {

constexpr const char* kName = "dictionary";
constexpr uint32_t kMaximum = 64;

bool sameEntries(const PX_SerializableDictionary& a, const PX_SerializableDictionary& b) {
    if (a.getKeys() != b.getKeys()) return false;
    for (const std::string& key : a.getKeys())
        if (a.get(key) != b.get(key)) return false;
    return true;
}

} // namespace

PX_FUZZ_TARGET(dictionary) {
    FuzzSupport::prepareProcess();
    PX_SerializableDictionary read(kMaximum);
    read.deserialize(FuzzSupport::textOf(data, size));
    FuzzSupport::check(read.size() <= static_cast<int>(kMaximum), kName, "the size stays within the maximum");
    for (const std::string& key : read.getKeys())
        FuzzSupport::check(!key.empty(), kName, "no entry with an empty key");

    const std::string written = read.serialize();
    PX_SerializableDictionary again(kMaximum);
    again.deserialize(written);
    FuzzSupport::check(sameEntries(read, again), kName, "write(read(text)) reads back the same entries");
    FuzzSupport::check(again.serialize() == written, kName, "a written text is written again byte for byte");

    PX_SerializableDictionary made(kMaximum);
    const std::string bytes = FuzzSupport::textOf(data, size);
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t keyEnd = bytes.find('\0', at);
        if (keyEnd == std::string::npos) keyEnd = bytes.size();
        std::size_t valueEnd = keyEnd < bytes.size() ? bytes.find('\0', keyEnd + 1) : std::string::npos;
        if (valueEnd == std::string::npos) valueEnd = bytes.size();
        const std::string key = bytes.substr(at, keyEnd - at);
        const std::string value =
            keyEnd < bytes.size() ? bytes.substr(keyEnd + 1, valueEnd - keyEnd - 1) : "";
        if (!key.empty()) made.set(key, value);
        at = valueEnd + 1;
    }
    PX_SerializableDictionary back(kMaximum);
    back.deserialize(made.serialize());
    FuzzSupport::check(sameEntries(made, back), kName, "deserialize(serialize(x)) = x");
    return 0;
}
