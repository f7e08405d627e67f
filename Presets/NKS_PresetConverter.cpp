/*
 * Turns one native preset into NKS sound info. convert bounds the preset text, pulls fields from
 * its "@meta" header with getNKSMetaField and splits categories and features with the list
 * parsers. It then asks the mapping for types per category pair and modes per feature, and sorts,
 * deduplicates and filters both against NKS_Tables. The caller's info is checked only after this,
 * and data is written only when that check passes: the info fields first, then the header's
 * fields, then the types and modes, and the raw text last as the plug-in state.
 */
#include "Presets/NKS_PresetConverter.h"

#include "PlexarFrame/runtime/PX_STD.h"
#include "Presets/NKS_ChunkProperties.h"
#include "Presets/NKS_Data.h"
#include "Presets/NKS_Tables.h"

#include <algorithm>
#include <cstring>

namespace {

// The preset text as far as it may be read: its given length, up to the first NUL inside it.
std::string_view boundedText(const char* text, int32_t length) {
    // With a null text or a length of zero or less the view is empty, so nothing below touches the
    // pointer.
    if (!text || length <= 0) return {};
    // memchr looks only at the first length bytes; for example "ab\0cd" with length 5 gives "ab".
    const void* nul = std::memchr(text, 0, static_cast<std::size_t>(length));
    return std::string_view(text, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text)
                                      : static_cast<std::size_t>(length));
}

bool isTrimmed(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

template <typename List, typename Valid>
void sortUniqueValid(List& list, Valid valid) {
    // std::unique removes only adjacent duplicates, hence the sort first; the result ends up in
    // sorted order, not the mapping's order.
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    std::erase_if(list, [&](const auto& entry) { return !valid(entry); });
}

bool isComplete(const NKS_PresetInfo& info) {
    // For example, a chain {"", "X"} fails because its first entry is empty.
    return !info.name.empty() && !info.vendor.empty() &&
           (info.deviceType == "INST" || info.deviceType == "FX") && !info.bankChain.empty() &&
           info.bankChain.size() <= 3 && !info.bankChain.front().empty();
}

} // namespace

std::string getNKSMetaField(std::string_view text, std::string_view key) {
    // Text before the first "@meta" is never searched for the key.
    const std::size_t meta = text.find("@meta");
    if (meta == std::string_view::npos || key.empty()) return {};
    std::size_t at = text.find(key, meta);
    if (at == std::string_view::npos) return {};
    at += key.size();
    while (at < text.size() && static_cast<unsigned char>(text[at]) < '!') ++at;
    if (at >= text.size() || text[at] != '\'') return {};
    const std::size_t start = ++at;
    for (; at < text.size(); ++at)
        if (text[at] == '\'' && text[at - 1] != '\\') return std::string(text.substr(start, at - start));
    return {};
}

NKS_StringList splitNKSList(std::string_view text, char separator) {
    NKS_StringList pieces;
    std::string piece;
    std::size_t backslashes = 0;
    for (const char c : text) {
        // For example, "a\,b" stays one piece and "a\\,b" splits into "a\\" and "b".
        if (c == separator && backslashes % 2 == 0) {
            // Empty pieces are dropped, so ",,a," gives {"a"}.
            if (!piece.empty()) pieces.push_back(std::move(piece));
            piece.clear();
        } else {
            piece += c;
        }
        // The run of backslashes resets at any other character, the separator included.
        backslashes = c == '\\' ? backslashes + 1 : 0;
    }
    if (!piece.empty()) pieces.push_back(std::move(piece));
    return pieces;
}

std::string trimNKSText(std::string_view text) {
    while (!text.empty() && isTrimmed(text.front())) text.remove_prefix(1);
    while (!text.empty() && isTrimmed(text.back())) text.remove_suffix(1);
    return std::string(text);
}

NKS_StringList parseNKSList(std::string_view text) {
    NKS_StringList items;
    for (const std::string& piece : splitNKSList(text, ',')) {
        std::string item = trimNKSText(piece);
        if (!item.empty()) items.push_back(std::move(item));
    }
    return items;
}

NKS_StringPairList parseNKSCategoryPairs(std::string_view text) {
    NKS_StringPairList pairs;
    for (const std::string& item : splitNKSList(text, ',')) {
        // The item is trimmed before splitting and each piece again afterwards, so "Synth: " gives
        // the pieces "Synth" and " ", and the pair ("Synth", "").
        const NKS_StringList pieces = splitNKSList(trimNKSText(item), ':');
        if (pieces.empty()) continue;
        pairs.emplace_back(trimNKSText(pieces[0]),
                           pieces.size() > 1 ? trimNKSText(pieces[1]) : std::string());
    }
    return pairs;
}

std::size_t normalizeLineEnds(std::string& text) {
    // Only a line feed that was in the input counts; one made from a CR does not, so "\r\r"
    // becomes "\n\n", while in "\n\r" the CR stays.
    bool originalLineFeedBefore = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool lineFeed = text[i] == '\n';
        if (text[i] == '\r' && !originalLineFeedBefore && (i + 1 == text.size() || text[i + 1] != '\n')) {
            text[i] = '\n';
            originalLineFeedBefore = false;
            continue;
        }
        originalLineFeedBefore = lineFeed;
    }
    return text.size();
}

bool NKS_PresetConverter::isNKSType(const std::string& type, const std::string& subType) {
    // Linear scan over every pair; an empty subType matches only pairs whose sub-type is empty.
    const auto pairs = NKS_Tables::types();
    return std::any_of(pairs.begin(), pairs.end(),
                       [&](const NKS_Tables::TypePair& p) { return type == p.type && subType == p.subType; });
}

bool NKS_PresetConverter::isNKSMode(const std::string& mode) {
    const auto modes = NKS_Tables::modes();
    return std::any_of(modes.begin(), modes.end(), [&](const char* m) { return mode == m; });
}

bool NKS_PresetConverter::convert(NKS_Data* data, NKS_PresetInfo info, NKS_Mapping* mapping,
                                  const char* stateText, int32_t stateLength) {
    if (!data) {
        PX_STD::print("NKS_PresetConverter error, NKS_DATA pointer is NULL)");
        return false;
    }
    const std::string_view text = boundedText(stateText, stateLength);
    const std::string author = getNKSMetaField(text, "Author:");
    std::string comment = getNKSMetaField(text, "Description:");
    // The blank line goes in only after a description, and it stays even when no usage follows.
    if (!comment.empty()) comment += "\n\n";
    comment += getNKSMetaField(text, "Usage:");
    normalizeLineEnds(comment);

    const std::string categoriesText = getNKSMetaField(text, "Categories:");
    NKS_StringPairList categoryPairs;
    if (categoriesText.empty())
        PX_STD::print("ALERT! NKS Preset Without Categories");
    else
        categoryPairs = parseNKSCategoryPairs(categoriesText);
    const NKS_StringList features = parseNKSList(getNKSMetaField(text, "Features:"));
    const NKS_StringList characters = parseNKSList(getNKSMetaField(text, "Character:"));

    NKS_StringPairList types;
    NKS_StringList modes;
    // Without a mapping, types and modes stay empty and the preset gets only "Synth Misc" below.
    if (mapping) {
        for (const NKS_StringPair& pair : categoryPairs) {
            const NKS_StringPairList mapped = mapping->mapTypes(pair, features, characters);
            types.insert(types.end(), mapped.begin(), mapped.end());
        }
        // A mapped type outside the NKS vocabulary is dropped here.
        sortUniqueValid(types, [](const NKS_StringPair& t) { return isNKSType(t.first, t.second); });
        for (const std::string& feature : features) {
            const NKS_StringList mapped = mapping->mapModes(feature, categoryPairs, characters);
            modes.insert(modes.end(), mapped.begin(), mapped.end());
        }
        sortUniqueValid(modes, [](const std::string& m) { return isNKSMode(m); });
    }
    // The fallback is added after filtering; it also covers categories that mapped to no valid
    // type.
    if (types.empty()) types.emplace_back("Synth Misc", std::string());

    // Nothing before this line writes to data, so a false return leaves it untouched.
    if (!isComplete(info)) return false;
    data->setString(&SoundInfoChunkProperty::NAME, info.name);
    data->setString(&SoundInfoChunkProperty::VENDOR, info.vendor);
    data->setString(&SoundInfoChunkProperty::DEVICETYPE, info.deviceType);
    for (const std::string& bank : info.bankChain) {
        // isComplete guarantees a non-empty first entry, so at least one bank is added; {"P", "",
        // "X"} adds only "P".
        if (bank.empty()) break;
        data->addBankChain(bank);
    }
    if (!author.empty()) data->setString(&SoundInfoChunkProperty::AUTHOR, author);
    if (!comment.empty()) data->setString(&SoundInfoChunkProperty::COMMENT, comment);
    for (const NKS_StringPair& type : types) {
        // An empty sub-type stands for the type alone.
        if (type.second.empty())
            data->addType(type.first);
        else
            data->addType(type.first, type.second);
    }
    for (const std::string& mode : modes) data->addMode(mode);
    // The original pointer and length are passed, not the bounded view, so bytes after an inner
    // NUL are kept in the state.
    data->setPluginState(stateText, stateLength);
    return true;
}
