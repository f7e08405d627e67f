// NKS_Mapping: how a preset's own description (its categories, features and characters, as the
// framework's preset header writes them) becomes NKS types and modes. NKS_DefaultMapping is the one
// kind: it looks its answers up in the NKS_MappingTable of its key (the product name), which the
// process-wide NKS_DefaultMappingRegistry builds once, on first use, from three category
// vocabularies and the fixed rows of NKS_Tables, and keeps until exit. Mappings are made for one
// NKS save and live briefly; editor thread. The registry itself may be reached from any thread.
#pragma once

#include "PlexarFrame/presets/PX_PresetCategories.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

using NKS_StringList = std::vector<std::string>;
// (category, sub-category) or (NKS type, NKS sub-type); an empty second text stands for the first
// alone.
using NKS_StringPair = std::pair<std::string, std::string>;
using NKS_StringPairList = std::vector<NKS_StringPair>;

class NKS_Mapping {
public:
    // The NKS types of one category pair of a preset, given all its features and characters.
    virtual NKS_StringPairList mapTypes(const NKS_StringPair& categoryPair, const NKS_StringList& features,
                                        const NKS_StringList& characters) = 0;
    // The NKS modes of one feature of a preset, given all its category pairs and characters.
    virtual NKS_StringList mapModes(const std::string& feature, const NKS_StringPairList& categoryPairs,
                                    const NKS_StringList& characters) = 0;
    virtual ~NKS_Mapping();
};

// The looked-up form of the default rows for one set of vocabularies. Keys are canonical names of
// the vocabularies; lists keep their rows' order. Never changed once built.
class NKS_MappingTable {
public:
    using TypeMap = std::map<NKS_StringPair, NKS_StringPairList>;

    // Builds the three vocabularies (a null definition is an empty one), then stores each default
    // row whose category pair the categories vocabulary knows and each feature row whose feature
    // the features vocabulary knows, under the canonical names found.
    NKS_MappingTable(const char* categoriesDefinition, const char* featuresDefinition,
                     const char* charactersDefinition);
    NKS_MappingTable(const NKS_MappingTable&) = delete;
    NKS_MappingTable& operator=(const NKS_MappingTable&) = delete;

    PX_PresetCategories categories;
    PX_PresetCategories features;
    PX_PresetCategories characters; // kept with the others, not consulted by the mapping
    TypeMap typeMap;                // rows that always apply
    TypeMap monoTypeMap;            // rows that apply when the features hold "Mono"
    TypeMap polyTypeMap;            // rows that apply when they do not
    std::map<std::string, NKS_StringList> modeMap;
};

// The tables of the process, one per key, built on first use and kept until exit (a table handed
// out stays valid and unchanged for the rest of the process). Any thread: finding or building
// takes the registry's mutex; a table is only read once it has been handed out.
class NKS_DefaultMappingRegistry {
public:
    // The table of key; when there is none yet, one built from the three definitions (which are
    // ignored when the key has its table already).
    static const NKS_MappingTable& table(const std::string& key, const char* categoriesDefinition,
                                         const char* featuresDefinition, const char* charactersDefinition);
    static bool contains(const std::string& key);
};

class NKS_DefaultMapping : public NKS_Mapping {
public:
    // Finds or builds the registry's table of key (a null key is the empty one).
    NKS_DefaultMapping(const char* key, const char* categoriesDefinition, const char* featuresDefinition,
                       const char* charactersDefinition);

    // The pair's plain rows, then its "Mono" rows when the features hold the features vocabulary's
    // canonical name of "Mono", else its other rows; nothing for a pair the categories vocabulary
    // does not know (in any of its aliases). The characters are not consulted.
    NKS_StringPairList mapTypes(const NKS_StringPair& categoryPair, const NKS_StringList& features,
                                const NKS_StringList& characters) override;
    // The feature's mode rows followed by "Synthetic"; nothing for a feature the features
    // vocabulary does not know.
    NKS_StringList mapModes(const std::string& feature, const NKS_StringPairList& categoryPairs,
                            const NKS_StringList& characters) override;

    const NKS_MappingTable& table() const { return *mTable; }

private:
    const NKS_MappingTable* mTable; // the registry's
};
