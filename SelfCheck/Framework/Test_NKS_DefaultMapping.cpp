// NKS_DefaultMapping over a test vocabulary: every category pair maps to at least one valid NKS
// type, every spelling of a category or sub-category maps like its canonical name, and every
// feature maps only to valid NKS modes. The picks among the spellings come from a generator of
// the case's own with a fixed seed, so a run inside a host leaves the host's rand() alone.
#include "PlexarFrame/presets/PX_PresetCategories.h"
#include "Presets/NKS_Mapping.h"
#include "Presets/NKS_PresetConverter.h"
#include "SelfCheck/SelfCheck_Case.h"

#include <random>
#include <string>
#include <vector>

namespace {

// The same string builds both the mapping and the PX_PresetCategories enumerated below. The names
// the case asks for are therefore exactly the names the mapping was built from.
const char* const kCategories =
    "Basses/Bass:Acoustic, Analogue, Digital, Distorted, Evolving, Formant, FX Bass, Plucked, Sub, "
    "Wobble|Pads:"
    "Acoustic, Atonal, Breathy, Chords & 5ths/Chord Pad, Distorted, Drones, Evolving, PWM, Rhythmic, "
    "Soundscape, "
    "Strings, Vocal|Leads:Bowed, Brass, Chords & 5ths/Chords, Distorted, Guitar, Plucked, PWM, Reeds, "
    "Rhythmic, "
    "Sync Lead, Synth, Vocal, Winds|Keys:Bells, Bowed, Chords & 5ths/Chords & Fifth, Classic, Evolving, "
    "Layered, "
    "Mallets, Distorted/Noisy & Lo-Fi, Organs, Piano, Pipes, Plucked, Synthetic|FX:Beeps & Bloops, Glitch & "
    "Weird, Hits & Impacts, Nature & Ambient/Nature & Space, Noise & Rumble, Rhythmic, Sirens & Whistle, "
    "Sweeps "
    "& Risers, Tension, Vocal, Fly-By & Whoosh/Whooshes & Fly-By|Drums/Drums & Percussive:Bells, Clicks & "
    "Snips, "
    "Claps, Hats & Crashes, Kicks, Distorted/Lo-fi Hits, Metal, Percussion, Scrapes & Brushes, Snares, Big "
    "Drums/Timpani & Big Drums, Toms, Wood|Sequences & Arps:Basslines, Distorted/Distorted & Noise, Drum "
    "Loops/Drum Patterns, Effects, Evolving, Layered, Melodic/Melody & Leadlines, Plucked/Plucks & "
    "Stabs|Plucks "
    "& Stabs:Analogue, Brass & Wind, Chords & 5ths/Chords & Fifths, Classic, Digital, Distorted/Distorted & "
    "Lo-fi, Guitars & Harps/Guitar & Strings, Layered|Other:Initialize, Templates";
const char* const kFeatures = "Mono|Poly|Duo|Chord|Arpeggiated|Sequenced|Host Synced|Dry|Effects|Glide|Soft "
                              "Attack| Slow Release|Percussive|Sustained|Modulated|Unison|CrossMod|Osc "
                              "Sync|Ringmodulation";
// Given only to the mapping; every mapping call in the case passes an empty character list.
const char* const kCharacters = "Bright|Dark|Dynamic|Static|Constant|Evolving|Soft|Aggressive|Harmonic|"
                                "Inharmonic|Rich & Phat|Defined & Sparse|Clean|Distorted|Wide|Narrow|Modern|"
                                "Vintage|Acoustic|Electric|Natural|Synthetic";

// Every spelling of a category (subCategory -1) or sub-category, the canonical one first.
std::vector<std::string> spellings(const PX_PresetCategories& vocabulary, int category, int subCategory) {
    // Asks for alternative k from 0 upward until the vocabulary returns null. The result is empty
    // only when alternative 0 is already null.
    std::vector<std::string> all;
    for (int k = 0;; ++k) {
        const char* text = subCategory < 0 ? vocabulary.getCategoryAlternative(category, k)
                                           : vocabulary.getSubCategoryAlternative(category, subCategory, k);
        if (!text) break;
        all.push_back(text);
    }
    return all;
}

std::string pick(const std::vector<std::string>& choices, std::minstd_rand& generator) {
    // An empty list yields the empty string instead of indexing. Otherwise generator() % size
    // chooses, e.g. 3 spellings and an output of 7 give index 1.
    return choices.empty() ? std::string() : choices[generator() % choices.size()];
}

} // namespace

PX_SELFCHECK_CASE(NKS_DefaultMapping_map) {
    NKS_DefaultMapping mapping("TestPlugin", kCategories, kFeatures, kCharacters);
    const PX_PresetCategories categories(kCategories);
    const PX_PresetCategories features(kFeatures);
    const NKS_StringList noFeatures, noCharacters;
    const NKS_StringPairList noCategoryPairs;

    // Collects the canonical results in loop order; this is the reference sequence the alias pass
    // must reproduce.
    NKS_StringPairList typeList;
    for (int c = 0; c < categories.getNumCategories(); ++c) {
        // at(0) throws std::out_of_range if a category has no spelling at all.
        const std::string category = spellings(categories, c, -1).at(0);
        for (int s = 0; s < categories.getNumSubCategories(c); ++s) {
            const std::string subCategory = spellings(categories, c, s).at(0);
            const NKS_StringPairList mappedTypes =
                mapping.mapTypes(NKS_StringPair(category, subCategory), noFeatures, noCharacters);
            BOOST_CHECK(mappedTypes.size() > 0);
            // Skips the append for an empty result, which the check above has already failed.
            if (mappedTypes.empty()) continue;
            typeList.insert(typeList.end(), mappedTypes.begin(), mappedTypes.end());
            // Rechecks the whole accumulated list, not only the new entries, so early types are
            // checked again once per later sub-category.
            for (std::size_t i = 0; i < typeList.size(); ++i)
                BOOST_CHECK(NKS_PresetConverter::isNKSType(typeList[i].first, typeList[i].second));
        }
    }

    // A fixed seed makes the same spellings come up on every run. The generator continues from the
    // alias loop into the feature loop, so changing the number of picks above shifts the features
    // picked below.
    std::minstd_rand generator(20160401);
    NKS_StringPairList aliasTypeList;
    for (int c = 0; c < categories.getNumCategories(); ++c) {
        // pick runs for every category even when it has no sub-categories, so the generator
        // advances anyway.
        const std::string category = pick(spellings(categories, c, -1), generator);
        for (int s = 0; s < categories.getNumSubCategories(c); ++s) {
            const std::string subCategory = pick(spellings(categories, c, s), generator);
            const NKS_StringPairList mapped =
                mapping.mapTypes(NKS_StringPair(category, subCategory), noFeatures, noCharacters);
            aliasTypeList.insert(aliasTypeList.end(), mapped.begin(), mapped.end());
        }
    }
    // The comparison is element by element and in order. An alias that maps to the same types in
    // another order or count fails.
    BOOST_CHECK(aliasTypeList == typeList);

    for (int f = 0; f < features.getNumCategories(); ++f) {
        const std::string feature = pick(spellings(features, f, -1), generator);
        // Only the validity of each returned mode is checked; an empty result passes.
        const NKS_StringList mappedModes = mapping.mapModes(feature, noCategoryPairs, noCharacters);
        for (std::size_t m = 0; m < mappedModes.size(); ++m)
            BOOST_CHECK(NKS_PresetConverter::isNKSMode(mappedModes[m]));
    }
}
