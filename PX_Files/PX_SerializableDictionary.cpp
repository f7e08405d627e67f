#include "PX_SerializableDictionary.h"

#include "PlexarFrame/PX_STD.h"

namespace {

// Replaces every occurrence of the pattern, resuming the search just after the inserted text so
// that a replacement containing the pattern is never replaced again.
void replaceAll(std::string& text, const std::string& pattern, const std::string& replacement) {
    std::size_t at = text.find(pattern);
    while (at != std::string::npos) {
        text.replace(at, pattern.size(), replacement);
        at = text.find(pattern, at + replacement.size());
    }
}

bool isSeparator(char c) {
    return c == '>' || c == ':';
}

// Doubles every run of backslashes that stands directly before a '>', a ':' or the end, then
// escapes the separators themselves. Runs anywhere else stay as they are, which keeps the text of
// every key and value without such a run byte for byte what it always was.
std::string escape(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '\\') {
            out += text[i++];
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] == '\\') ++end;
        const std::size_t run = end - i;
        const bool exposed = end == text.size() || isSeparator(text[end]);
        out.append(exposed ? 2 * run : run, '\\');
        i = end;
    }
    replaceAll(out, ">", "\\>");
    replaceAll(out, ":", "\\:");
    return out;
}

// The inverse of escape(). A run before a separator keeps half its backslashes (rounded down: the
// odd one escaped the separator); a run at the end keeps half (rounded up, so that a lone trailing
// backslash of an older text survives); any other run stands as it is.
std::string unescape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '\\') {
            out += text[i++];
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] == '\\') ++end;
        const std::size_t run = end - i;
        if (end == text.size())
            out.append((run + 1) / 2, '\\');
        else if (isSeparator(text[end]))
            out.append(run / 2, '\\');
        else
            out.append(run, '\\');
        i = end;
    }
    return out;
}

// First position from begin + 1 on (never begin itself) holding c with an even number of
// backslashes (none included) directly before it, counted back no further than begin.
std::size_t findUnescaped(const std::string& text, std::size_t begin, std::size_t end, char c) {
    for (std::size_t i = begin + 1; i < end; ++i) {
        if (text[i] != c) continue;
        std::size_t run = 0;
        while (i - run > begin && text[i - run - 1] == '\\') ++run;
        if (run % 2 == 0) return i;
    }
    return std::string::npos;
}

} // namespace

PX_SerializableDictionary::PX_SerializableDictionary(uint32_t maximumSize) : maximumSize_(maximumSize) {}

void PX_SerializableDictionary::set(const std::string& key, const std::string& value) {
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        it->second = value;
        return;
    }
    if (entries_.size() >= maximumSize_) {
        PX_STD::print("can't add new entry. max size of %d entries reached.", maximumSize_);
        return;
    }
    entries_.emplace(key, value);
}

std::string PX_SerializableDictionary::get(const std::string& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? std::string() : it->second;
}

bool PX_SerializableDictionary::hasKey(const std::string& key) const {
    return entries_.find(key) != entries_.end();
}

bool PX_SerializableDictionary::hasValue(const std::string& value) const {
    for (const auto& entry : entries_)
        if (entry.second == value) return true;
    return false;
}

std::string PX_SerializableDictionary::getKeyForValue(const std::string& value) const {
    for (const auto& entry : entries_)
        if (entry.second == value) return entry.first;
    return std::string();
}

void PX_SerializableDictionary::remove(const std::string& key) {
    entries_.erase(key);
}

void PX_SerializableDictionary::clear() {
    entries_.clear();
}

std::vector<std::string> PX_SerializableDictionary::getKeys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const auto& entry : entries_) keys.push_back(entry.first);
    return keys;
}

void PX_SerializableDictionary::print() const {
    for (const auto& entry : entries_)
        PX_STD::print("\"%s\" -> \"%s\"", entry.first.c_str(), entry.second.c_str());
}

std::string PX_SerializableDictionary::serialize() const {
    std::string text;
    bool first = true;
    for (const auto& entry : entries_) {
        if (!first) text += ':';
        first = false;
        text += escape(entry.first);
        text += '>';
        text += escape(entry.second);
    }
    return text;
}

void PX_SerializableDictionary::deserialize(const std::string& text) {
    clear();
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = findUnescaped(text, begin, text.size(), ':');
        if (end == std::string::npos) end = text.size();
        const std::size_t split = findUnescaped(text, begin, end, '>');
        if (split == std::string::npos) {
            PX_STD::print("parser error: can't find '>' in string %s",
                          text.substr(begin, end - begin).c_str());
        } else {
            const std::string key = unescape(text.substr(begin, split - begin));
            const std::string value = unescape(text.substr(split + 1, end - split - 1));
            // Either part empty drops the entry, as the message says; it could not be told apart
            // from a damaged text.
            if (key.empty() || value.empty())
                PX_STD::print("error: key or value is empty!");
            else
                set(key, value);
        }
        begin = end + 1;
    }
}
