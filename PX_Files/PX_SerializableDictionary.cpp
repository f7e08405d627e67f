#include "PX_Files/PX_SerializableDictionary.h"

#include "PlexarFrame/runtime/PX_STD.h"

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

// The text form: '>' and ':' inside a key or value get a backslash before them; a backslash
// otherwise stands as it is, and a separator directly after a backslash counts as escaped. That
// leaves one text the form cannot hold: a key or value that ends in a backslash would escape the
// separator behind it and swallow the next entry. Such a key or value alone is written between
// two '>' ('>', x, backslash, '>' for x and a backslash): the last one keeps the separator behind
// it free, and no text of the plain form starts a key or value with an unescaped '>', so every
// text written without the mark reads exactly as it always did.
constexpr char kMark = '>';

std::string escape(const std::string& text) {
    std::string out = text;
    replaceAll(out, ">", "\\>");
    replaceAll(out, ":", "\\:");
    if (!out.empty() && out.back() == '\\') out = kMark + out + kMark;
    return out;
}

std::string unescape(std::string text) {
    const std::size_t n = text.size();
    if (n >= 3 && text.front() == kMark && text.back() == kMark && text[n - 2] == '\\')
        text = text.substr(1, n - 2);
    replaceAll(text, "\\>", ">");
    replaceAll(text, "\\:", ":");
    return text;
}

// First position from begin + 1 on (never begin itself) holding c without a backslash directly
// before it.
std::size_t findUnescaped(const std::string& text, std::size_t begin, std::size_t end, char c) {
    for (std::size_t i = begin + 1; i < end; ++i)
        if (text[i] == c && text[i - 1] != '\\') return i;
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
            // An empty value is a value; only an entry without key and value is dropped.
            if (key.empty() && value.empty())
                PX_STD::print("error: key or value is empty!");
            else
                set(key, value);
        }
        begin = end + 1;
    }
}
