// Fuzz target of the NKS preset converter: the input is a native preset text, handed over in a
// block of exactly its size (no terminator), converted with the default mapping of a product
// vocabulary and without a mapping. Properties: nothing throws; nothing is read past the block
// (the sanitizers); the conversion succeeds; the types are valid, sorted and unique, and never
// empty; the modes likewise; without a mapping the type is "Synth Misc" alone and no mode is set;
// the plug-in state is the input byte for byte; author and comment are the header's; the sound
// info writes and reads back; list items are trimmed and line ends normalised for good.
#include "tests/fuzz/FuzzSupport.h"

#include "Presets/NKS_ChunkProperties.h"
#include "Presets/NKS_Data.h"
#include "Presets/NKS_PresetConverter.h"
#include "Presets/SoundInfoChunk.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr const char* kName = "nks_converter";

constexpr const char* kCategories =
    "Basses/Bass:Acoustic, Analogue, Digital, Sub|Pads:Chords & 5ths/Chord Pad, Drones, Vocal|"
    "Leads:Brass, Synth, Sync Lead|Drums/Drums & Percussive:Kicks, Toms, Percussion|Other:Initialize, "
    "Templates";
constexpr const char* kFeatures = "Mono|Poly|Chord|Arpeggiated|Glide| Slow Release|Percussive|Sustained";
constexpr const char* kCharacters = "Bright|Dark|Soft|Aggressive";

bool trimmed(const std::string& text) {
    return trimNKSText(text) == text;
}

template <typename List>
bool strictlyAscending(const List& list) {
    return std::adjacent_find(list.begin(), list.end(),
                              [](const auto& a, const auto& b) { return !(a < b); }) == list.end();
}

std::string stringValue(const SoundInfoChunk& chunk, const SoundInfoChunkProperty& key) {
    return chunk.hasValue(&key) ? chunk.getStringProperty(&key) : std::string();
}

void checkSoundInfo(const NKS_Data& data, const std::string& input, bool mapped) {
    const SoundInfoChunk& s = data.soundInfo;
    FuzzSupport::check(!s.types.empty(), kName, "there is a type");
    for (const auto& type : s.types) {
        const bool valid =
            (type.size() == 1 && NKS_PresetConverter::isNKSType(type[0], "")) ||
            (type.size() == 2 && !type[1].empty() && NKS_PresetConverter::isNKSType(type[0], type[1]));
        FuzzSupport::check(valid, kName, "every type is a valid NKS type");
    }
    FuzzSupport::check(strictlyAscending(s.types), kName, "types are sorted and unique");
    for (const std::string& mode : s.modes)
        FuzzSupport::check(NKS_PresetConverter::isNKSMode(mode), kName, "every mode is a valid NKS mode");
    FuzzSupport::check(strictlyAscending(s.modes), kName, "modes are sorted and unique");
    if (!mapped)
        FuzzSupport::check(s.types == std::vector<std::vector<std::string>>{{"Synth Misc"}} &&
                               s.modes.empty(),
                           kName, "without a mapping only the fallback type");
    FuzzSupport::check(std::string(data.pluginState.begin(), data.pluginState.end()) == input, kName,
                       "the state is the input");

    std::stringstream stream;
    SoundInfoChunk copy = s;
    const int32_t written = copy.write(stream);
    SoundInfoChunk back;
    FuzzSupport::check(back.read(stream, 0, static_cast<std::size_t>(written)), kName,
                       "the sound info reads back");
    FuzzSupport::check(back.modes == s.modes && back.bankChain == s.bankChain &&
                           stringValue(back, SoundInfoChunkProperty::AUTHOR) ==
                               stringValue(s, SoundInfoChunkProperty::AUTHOR) &&
                           stringValue(back, SoundInfoChunkProperty::COMMENT) ==
                               stringValue(s, SoundInfoChunkProperty::COMMENT),
                       kName, "the sound info reads back the same");
}

} // namespace

PX_FUZZ_TARGET(nks_converter) {
    FuzzSupport::prepareProcess();
    if (size > 1u << 20) return 0;
    const std::string input = FuzzSupport::textOf(data, size);
    // Exactly the input's bytes, so that a read past them is a heap overflow.
    const std::unique_ptr<char[]> block(new char[size ? size : 1]);
    if (size) std::memcpy(block.get(), data, size);
    try {
        static NKS_DefaultMapping mapping("FuzzProduct", kCategories, kFeatures, kCharacters);
        const NKS_PresetInfo info{"Preset", "navo", "INST", {"Marlo"}};
        for (NKS_Mapping* m : {static_cast<NKS_Mapping*>(&mapping), static_cast<NKS_Mapping*>(nullptr)}) {
            NKS_Data target;
            const bool converted =
                NKS_PresetConverter::convert(&target, info, m, block.get(), static_cast<int32_t>(size));
            FuzzSupport::check(converted, kName, "a complete info always converts");
            checkSoundInfo(target, input, m != nullptr);
        }

        const std::string_view text(input.data(), std::min(input.size(), input.find('\0')));
        for (const char* key : {"Categories:", "Features:", "Author:"}) {
            const std::string value = getNKSMetaField(text, key);
            FuzzSupport::check(value.empty() || text.find(value) != std::string_view::npos, kName,
                               "a field is a piece of the text");
            for (const NKS_StringPair& pair : parseNKSCategoryPairs(value))
                FuzzSupport::check(trimmed(pair.first) && trimmed(pair.second), kName, "pairs are trimmed");
            for (const std::string& item : parseNKSList(value))
                FuzzSupport::check(!item.empty() && trimmed(item), kName, "items are trimmed and not empty");
        }
        std::string once = input;
        normalizeLineEnds(once);
        std::string twice = once;
        normalizeLineEnds(twice);
        FuzzSupport::check(once.size() == input.size() && twice == once, kName,
                           "line ends are normalised for good");
    } catch (...) {
        FuzzSupport::propertyFailed(kName, "the converter threw");
    }
    return 0;
}
