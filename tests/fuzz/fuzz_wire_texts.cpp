// Fuzz target of the wire boss's two texts (PX_WireTexts::readSequence and readColourMap), which
// arrive from presets and host states. The first input byte picks the reader, the rest is the
// text block (not necessarily ended by a zero). Properties: a sequence is refused or read into
// chains of two ids each that write back to the same text; a refused colour map leaves the map as
// it was; an accepted one holds at most 128 entries of ids and colour texts and writes back to the
// text read.
#include "tests/fuzz/FuzzSupport.h"

#include "PX_Files/PX_SerializableDictionary.h"
#include "PX_View/editors/PX_WireTexts.h"

#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr const char* kName = "wire_texts";
} // namespace

PX_FUZZ_TARGET(wire_texts) {
    FuzzSupport::prepareProcess();
    if (size == 0) return 0;
    const bool sequence = (data[0] & 1) == 0;
    const std::vector<char> block(data + 1, data + size);
    const size_t length = block.size();
    const size_t used = length ? strnlen(block.data(), length) : 0;
    if (sequence) {
        std::vector<PX_WireTexts::Chain> chains;
        const bool read = PX_WireTexts::readSequence(block.data(), length, chains);
        if (!read) {
            FuzzSupport::check(chains.empty(), kName, "a refused sequence gives no chains");
            return 0;
        }
        for (const PX_WireTexts::Chain& chain : chains)
            FuzzSupport::check(PX_WireTexts::isId(chain.first) && PX_WireTexts::isId(chain.second), kName,
                               "every chain joins two ids");
        std::string written;
        FuzzSupport::check(PX_WireTexts::writeSequence(chains, PX_WireTexts::kMaxSequenceLength, written),
                           kName, "a read sequence fits when written");
        FuzzSupport::check(written == std::string(block.data(), used), kName,
                           "a read sequence writes back as read");
        return 0;
    }
    PX_SerializableDictionary map(PX_WireTexts::kColourMapEntries);
    map.set("zzz", "3");
    const bool read = PX_WireTexts::readColourMap(block.data(), length, map);
    if (!read) {
        FuzzSupport::check(map.size() == 1 && map.get("zzz") == "3", kName, "a refused map changes nothing");
        return 0;
    }
    FuzzSupport::check(map.size() <= static_cast<int>(PX_WireTexts::kColourMapEntries), kName,
                       "at most 128 entries");
    for (const std::string& key : map.getKeys()) {
        int32_t index = -1;
        FuzzSupport::check(PX_WireTexts::isId(key) && PX_WireTexts::colourIndexOf(map.get(key), index) &&
                               index >= 0 && index < PX_WireTexts::kColours,
                           kName, "entries are ids and colours 0 to 5");
    }
    FuzzSupport::check(PX_WireTexts::writeColourMap(map, used) == std::string(block.data(), used), kName,
                       "an accepted map writes back as read");
    return 0;
}
