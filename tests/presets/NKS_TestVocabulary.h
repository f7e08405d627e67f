// The product vocabularies of the NKS default-mapping cases: 9 categories with 90 sub-categories
// (1235 characters, with second spellings), 19 features (one with a leading blank) and 22
// characters. The category vocabulary's and the NKS mapping's tests share them, with a walk over a
// vocabulary's spellings and a printable form of the mapping's pair lists.
#pragma once

#include "Presets/NKS_Mapping.h"

#include <string>
#include <vector>

namespace NKS_Test {

// "(a, b) (c, )": a pair list as one text, so that a failed comparison shows both lists.
inline std::string show(const NKS_StringPairList& list) {
    std::string text;
    for (const NKS_StringPair& p : list)
        text += (text.empty() ? "(" : " (") + p.first + ", " + p.second + ")";
    return text;
}

inline constexpr const char* kCategories =
    "Basses/Bass:Acoustic, Analogue, Digital, Distorted, Evolving, Formant, FX Bass, Plucked, Sub, Wobble|"
    "Pads:Acoustic, Atonal, Breathy, Chords & 5ths/Chord Pad, Distorted, Drones, Evolving, PWM, Rhythmic, "
    "Soundscape, Strings, Vocal|Leads:Bowed, Brass, Chords & 5ths/Chords, Distorted, Guitar, Plucked, PWM, "
    "Reeds, Rhythmic, Sync Lead, Synth, Vocal, Winds|Keys:Bells, Bowed, Chords & 5ths/Chords & Fifth, "
    "Classic, Evolving, Layered, Mallets, Distorted/Noisy & Lo-Fi, Organs, Piano, Pipes, Plucked, Synthetic|"
    "FX:Beeps & Bloops, Glitch & Weird, Hits & Impacts, Nature & Ambient/Nature & Space, Noise & Rumble, "
    "Rhythmic, Sirens & Whistle, Sweeps & Risers, Tension, Vocal, Fly-By & Whoosh/Whooshes & Fly-By|"
    "Drums/Drums & Percussive:Bells, Clicks & Snips, Claps, Hats & Crashes, Kicks, Distorted/Lo-fi Hits, "
    "Metal, Percussion, Scrapes & Brushes, Snares, Big Drums/Timpani & Big Drums, Toms, Wood|"
    "Sequences & Arps:Basslines, Distorted/Distorted & Noise, Drum Loops/Drum Patterns, Effects, Evolving, "
    "Layered, Melodic/Melody & Leadlines, Plucked/Plucks & Stabs|Plucks & Stabs:Analogue, Brass & Wind, "
    "Chords & 5ths/Chords & Fifths, Classic, Digital, Distorted/Distorted & Lo-fi, "
    "Guitars & Harps/Guitar & Strings, Layered|Other:Initialize, Templates";
inline constexpr const char* kFeatures =
    "Mono|Poly|Duo|Chord|Arpeggiated|Sequenced|Host Synced|Dry|Effects|Glide|"
    "Soft Attack| Slow Release|Percussive|Sustained|Modulated|Unison|CrossMod|"
    "Osc Sync|Ringmodulation";
inline constexpr const char* kCharacters =
    "Bright|Dark|Dynamic|Static|Constant|Evolving|Soft|Aggressive|Harmonic|"
    "Inharmonic|Rich & Phat|Defined & Sparse|Clean|Distorted|Wide|Narrow|"
    "Modern|Vintage|Acoustic|Electric|Natural|Synthetic";

// Every spelling of a category (sub < 0) or of one of its sub-categories, the canonical one first.
inline std::vector<std::string> aliasesOf(const PX_PresetCategories& v, int category, int sub = -1) {
    std::vector<std::string> aliases;
    for (int k = 0;; ++k) {
        const char* alias =
            sub < 0 ? v.getCategoryAlternative(category, k) : v.getSubCategoryAlternative(category, sub, k);
        if (!alias) return aliases;
        aliases.push_back(alias);
    }
}

} // namespace NKS_Test
