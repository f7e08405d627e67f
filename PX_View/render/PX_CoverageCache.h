// What a rasteriser made of one shape, kept so that the same shape drawn again under the same clip
// is blended from it instead of being rasterised again. A shape's coverage depends only on its
// geometry and on the clip it was rasterised under, never on the colour or on the pixels below, so
// an entry is found by a key that spells out every input of the rasteriser (the drawing operation
// writes it) and serves any colour. A full repaint of an editor, or a knob's repaint over the same
// background, meets the same keys again and again. The least recently used entries go once the
// stored bytes pass the budget. Owned by one drawing context; editor thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class PX_CoverageCache {
public:
    // The three pages of Marlo's editor at 100 % and 200 % take about 4 MiB together.
    static constexpr size_t kDefaultBudget = size_t{8} << 20;

    explicit PX_CoverageCache(size_t budget = kDefaultBudget) : budget(budget) {}

    //--- the key of the shape being drawn ------------------------------------------------------------
    // Starts a key with the operation's tag; the adds that follow spell out its inputs (plain values
    // by their bytes: a float of another bit pattern, -0 against 0 too, is another key).
    void beginKey(char kind) { key.assign(1, kind); }
    template <typename T>
    void add(const T& value) {
        key.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void addBytes(const void* data, size_t size) { key.append(static_cast<const char*>(data), size); }
    // A text with its terminating zero, so that two texts in a row cannot run into each other.
    void addText(const char* text) { key.append(text, std::strlen(text) + 1); }

    //--- entries ---------------------------------------------------------------------------------------
    // The coverage stored under the key just written, or null; a hit becomes the most recent.
    const std::vector<uint8_t>* find();
    // Stores the coverage under the key just written (replacing what was there), then drops the
    // least recently used entries beyond the budget; coverage larger than the budget is not kept.
    void store(std::vector<uint8_t>&& coverage);
    void clear();
    // The budget in bytes (0: nothing is kept).
    void setBudget(size_t bytes);
    size_t getBudget() const { return budget; }
    size_t storedBytes() const { return bytes; }
    size_t entries() const { return order.size(); }
    // How many finds have hit since the cache was made.
    size_t hits() const { return hitCount; }

private:
    struct Entry {
        std::string key;
        std::vector<uint8_t> coverage;
    };
    static size_t costOf(const Entry& entry) { return entry.key.size() + entry.coverage.size() + 64; }
    void trim();

    size_t budget;
    size_t bytes = 0;
    size_t hitCount = 0;
    std::string key;
    std::list<Entry> order; // most recently used first
    // Views into the entries' own keys (a list keeps its nodes where they are).
    std::unordered_map<std::string_view, std::list<Entry>::iterator> index;
};

// Appends plain values to a coverage record, and reads them back in the same order.
class PX_CoverageWriter {
public:
    explicit PX_CoverageWriter(std::vector<uint8_t>& out) : out(out) {}
    template <typename T>
    void put(const T& value) {
        putBytes(&value, sizeof value);
    }
    void putBytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        out.insert(out.end(), bytes, bytes + size);
    }
    size_t size() const { return out.size(); }

private:
    std::vector<uint8_t>& out;
};

class PX_CoverageReader {
public:
    explicit PX_CoverageReader(const std::vector<uint8_t>& in) : at(in.data()), end(in.data() + in.size()) {}
    bool more() const { return at < end; }
    template <typename T>
    T get() {
        T value;
        std::memcpy(&value, at, sizeof value);
        at += sizeof value;
        return value;
    }
    // The next size bytes, in place.
    const uint8_t* take(size_t size) {
        const uint8_t* bytes = at;
        at += size;
        return bytes;
    }

private:
    const uint8_t* at;
    const uint8_t* end;
};
