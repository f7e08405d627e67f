/*
 * Converts the patch bay's wire ids, sequence text and colour map to and from text. The readers
 * first check a whole input against the writer's exact form and only then fill the caller's chains
 * or map, so a refused text leaves no partial result. The writers stop at the last whole entry
 * that fits the limit. Ids come from hashText, folded by idOfHash into three base-62 characters.
 */
#include "PX_View/editors/PX_WireTexts.h"

#include "PX_Files/PX_SerializableDictionary.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cstring>

namespace PX_WireTexts {

namespace {

bool isIdCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Maps 0 to 61 onto '0'-'9', 'a'-'z', 'A'-'Z'; callers pass values below 62.
char digit(uint32_t d) {
    if (d < 10) return static_cast<char>('0' + d);
    if (d < 36) return static_cast<char>('a' + (d - 10));
    return static_cast<char>('A' + (d - 36));
}

} // namespace

// Stops at the length, at the first zero byte, or at once for a null text, which answers h
// unchanged.
uint32_t hashText(uint32_t h, const char* text, size_t length) {
    for (size_t i = 0; text && i < length && text[i]; ++i)
        h = h * 37u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(text[i])));
    return h;
}

// Three base-62 digits: h = 3845 gives 3845 % 62 = 1, (3845 / 62) % 62 = 0 and 3845 / 3844 = 1, so
// "101"; what lies above 62 cubed is dropped.
WireId idOfHash(uint32_t h) {
    return {digit(h % 62u), digit((h / 62u) % 62u), digit((h / 3844u) % 62u)};
}

bool isId(const std::string& text) {
    return text.size() == kIdSize - 1 && isIdCharacter(text[0]) && isIdCharacter(text[1]) &&
           isIdCharacter(text[2]);
}

int32_t colourIndex(int64_t i) {
    return static_cast<int32_t>(((i % kColours) + kColours) % kColours);
}

bool colourIndexOf(const std::string& text, int32_t& index) {
    // A leading sign is skipped, so a lone "-" or "+" leaves no digits and is refused; ten digits
    // at most keep the value below 10 to the 10, well inside int64.
    size_t at = text.size() > 0 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    const size_t digits = text.size() - at;
    if (digits == 0 || digits > 10) return false;
    int64_t value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') return false;
        value = value * 10 + (text[at] - '0');
    }
    // "-7" reads 7, is negated, and ((-7 % 6) + 6) % 6 gives 5.
    index = colourIndex(text[0] == '-' ? -value : value);
    return true;
}

bool readSequence(const char* text, size_t length, std::vector<Chain>& chains) {
    chains.clear();
    const size_t used = text ? strnlen(text, length) : 0;
    if (used > kMaxSequenceLength) {
        PX_STD::print("PX_View_WireIn::reSequenceWires exceeds max length of 10kB");
        return false;
    }
    // Every entry is exactly "abc>def:".
    constexpr size_t kEntry = 2 * (kIdSize - 1) + 2;
    // An entry is 8 characters: "abc>def:" reads wire "abc" with predecessor "def" at offsets 0
    // and 4, '>' at 3 and ':' at 7. An empty text passes with no chains.
    bool good = used % kEntry == 0;
    for (size_t at = 0; good && at < used; at += kEntry) {
        const std::string wire(text + at, kIdSize - 1), predecessor(text + at + kIdSize, kIdSize - 1);
        good =
            isId(wire) && text[at + kIdSize - 1] == '>' && isId(predecessor) && text[at + kEntry - 1] == ':';
        if (good) chains.emplace_back(wire, predecessor);
    }
    if (!good) {
        PX_STD::print("wire sequence refused: not a list of <id>><id>: entries");
        // Drops the entries read before the bad one, so a refusal always leaves the chains empty.
        chains.clear();
    }
    return good;
}

bool writeSequence(const std::vector<Chain>& chains, size_t limit, std::string& text) {
    for (const Chain& chain : chains) {
        const std::string entry = chain.first + ">" + chain.second + ":";
        // The limit counts what the text already held; entries appended before the one that fails
        // stay in it.
        if (text.size() + entry.size() > limit) {
            PX_STD::print("wire sequence cut at %d characters", static_cast<int32_t>(text.size()));
            return false;
        }
        text += entry;
    }
    return true;
}

bool readColourMap(const char* text, size_t length, PX_SerializableDictionary& map) {
    const std::string written(text ? text : "", text ? strnlen(text, length) : 0);
    PX_SerializableDictionary read(kColourMapEntries);
    read.deserialize(written);
    // Only a text that serializes back to exactly the same characters is taken.
    bool good = read.serialize() == written;
    for (const std::string& key : read.getKeys()) {
        int32_t index = 0;
        good = good && isId(key) && colourIndexOf(read.get(key), index);
    }
    if (!good) {
        PX_STD::print("wire colour map refused: not a map of wire ids to colours");
        return false;
    }
    map.clear();
    for (const std::string& key : read.getKeys()) map.set(key, read.get(key));
    return true;
}

std::string writeColourMap(const PX_SerializableDictionary& map, size_t limit) {
    std::string text = map.serialize();
    if (text.size() <= limit) return text;
    // Entries are joined by ':'; ids and colour texts never hold one.
    const size_t cut = text.rfind(':', limit);
    PX_STD::print("wire colour map cut at %d characters", static_cast<int32_t>(limit));
    return cut == std::string::npos ? std::string() : text.substr(0, cut);
}

} // namespace PX_WireTexts
