// PX_SerializableDictionary: a bounded map from text keys to text values, ordered by the byte
// values of the keys, that turns itself into one line of text and back.
// Text form: entries in key order, each key '>' value, joined by ':' (none after the last). Inside
// keys and values every '>' is written "\>" and every ':' "\:"; backslashes stand as they are,
// except that a run of backslashes directly before a '>', a ':' or the end of a key or value is
// doubled, so that a text ending in a backslash reads back as written. A separator is escaped when
// an odd number of backslashes stands before it. Texts without such runs are the same bytes as
// ever. Owned by its user; one thread at a time; may allocate.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class PX_SerializableDictionary {
public:
    explicit PX_SerializableDictionary(uint32_t maximumSize);

    // Replaces the value of an existing key; adds a new key only below the maximum, else logs
    // "can't add new entry. max size of %d entries reached." and changes nothing.
    void set(const std::string& key, const std::string& value);
    std::string get(const std::string& key) const; // empty when absent
    bool hasKey(const std::string& key) const;
    bool hasValue(const std::string& value) const;              // exact comparison, values only
    std::string getKeyForValue(const std::string& value) const; // first in key order, or empty
    void remove(const std::string& key);
    void clear();
    int size() const { return static_cast<int>(entries_.size()); }
    uint32_t maximumSize() const { return maximumSize_; }
    std::vector<std::string> getKeys() const;

    // Logs one line per entry in key order: "key" -> "value".
    void print() const;

    std::string serialize() const;
    // Clears the map and reads the text form. Entries without an unescaped '>' or with an empty key
    // or value are logged and dropped; the rest of the text is still read.
    void deserialize(const std::string& text);

private:
    std::map<std::string, std::string> entries_;
    uint32_t maximumSize_;
};
