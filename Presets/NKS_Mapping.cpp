/*
 * Builds and serves the default NKS mapping tables. A process-wide registry, reached through a
 * function-local static, maps each key to a heap-held NKS_MappingTable that is built on first
 * request under the registry's mutex. NKS_DefaultMapping keeps a pointer to that table and answers
 * mapTypes and mapModes in the same way: it turns its input into canonical names through the
 * table's vocabularies, then reads the table's maps. A table is read without the lock once it has
 * been handed out.
 */
#include "Presets/NKS_Mapping.h"

#include "Presets/NKS_Tables.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

struct Registry {
    std::mutex mutex;
    // Tables are held by pointer so that one handed out never moves.
    std::map<std::string, std::unique_ptr<const NKS_MappingTable>> tables;
};

// A function-local static is initialised once, on first call, even with several threads calling,
// so the mutex exists before anyone locks it.
Registry& registry() {
    static Registry instance;
    return instance;
}

// Appends the pair's rows in their stored order; a pair absent from the map adds nothing.
void appendRows(const NKS_MappingTable::TypeMap& map, const NKS_StringPair& pair, NKS_StringPairList& out) {
    const auto found = map.find(pair);
    if (found != map.end()) out.insert(out.end(), found->second.begin(), found->second.end());
}

} // namespace

NKS_Mapping::~NKS_Mapping() = default;

NKS_MappingTable::NKS_MappingTable(const char* categoriesDefinition, const char* featuresDefinition,
                                   const char* charactersDefinition)
    : categories(categoriesDefinition), features(featuresDefinition), characters(charactersDefinition) {
    for (const NKS_Tables::DefaultRow& row : NKS_Tables::defaultRows()) {
        NKS_StringPair pair(row.category, row.subCategory);
        // The lookup rewrites the pair to the vocabulary's canonical names, so a row given under
        // an alias is stored under the key that mapTypes later looks up; rows for unknown pairs
        // are dropped.
        if (!categories.findCategoryAndSub(pair.first, pair.second)) continue;
        // Any kind other than Mono or NotMono goes to typeMap.
        TypeMap& map = row.kind == NKS_Tables::RowKind::Mono      ? monoTypeMap
                       : row.kind == NKS_Tables::RowKind::NotMono ? polyTypeMap
                                                                  : typeMap;
        // The first row of a pair creates its list; later rows of the same pair append, keeping
        // table order.
        map[pair].emplace_back(row.type, row.subType);
    }
    for (const NKS_Tables::FeatureRow& row : NKS_Tables::featureRows()) {
        std::string feature = row.feature;
        // The feature is canonicalised likewise, so rows given under different aliases of one
        // feature collect in one list.
        if (features.findCategoryByAlias(feature)) modeMap[feature].emplace_back(row.mode);
    }
}

const NKS_MappingTable& NKS_DefaultMappingRegistry::table(const std::string& key,
                                                          const char* categoriesDefinition,
                                                          const char* featuresDefinition,
                                                          const char* charactersDefinition) {
    Registry& r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    // operator[] inserts an empty slot for a new key, and the null check then decides whether to
    // build. Building happens under the lock, so two threads asking for one key get the same
    // table.
    std::unique_ptr<const NKS_MappingTable>& slot = r.tables[key];
    if (!slot)
        slot = std::make_unique<const NKS_MappingTable>(categoriesDefinition, featuresDefinition,
                                                        charactersDefinition);
    // The reference outlives the lock because the table sits in its own heap block and entries are
    // never erased.
    return *slot;
}

bool NKS_DefaultMappingRegistry::contains(const std::string& key) {
    Registry& r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    return r.tables.count(key) != 0;
}

NKS_DefaultMapping::NKS_DefaultMapping(const char* key, const char* categoriesDefinition,
                                       const char* featuresDefinition, const char* charactersDefinition)
    : mTable(&NKS_DefaultMappingRegistry::table(key ? key : "", categoriesDefinition, featuresDefinition,
                                                charactersDefinition)) {}

NKS_StringPairList NKS_DefaultMapping::mapTypes(const NKS_StringPair& categoryPair,
                                                const NKS_StringList& features, const NKS_StringList&) {
    NKS_StringPair pair = categoryPair;
    NKS_StringPairList result;
    // An unknown pair gets nothing at all, not even its plain rows.
    if (!mTable->categories.findCategoryAndSub(pair.first, pair.second)) return result;
    appendRows(mTable->typeMap, pair, result);
    std::string mono = "Mono";
    // "Mono" is canonicalised by the features vocabulary, and the preset's features are then
    // compared with that name byte for byte. When the vocabulary lacks "Mono", the other rows
    // apply.
    const bool isMono = mTable->features.findCategoryByAlias(mono) &&
                        std::find(features.begin(), features.end(), mono) != features.end();
    appendRows(isMono ? mTable->monoTypeMap : mTable->polyTypeMap, pair, result);
    return result;
}

NKS_StringList NKS_DefaultMapping::mapModes(const std::string& feature, const NKS_StringPairList&,
                                            const NKS_StringList&) {
    std::string canonical = feature;
    NKS_StringList result;
    // An unknown feature returns empty, without "Synthetic".
    if (!mTable->features.findCategoryByAlias(canonical)) return result;
    const auto found = mTable->modeMap.find(canonical);
    if (found != mTable->modeMap.end()) result = found->second;
    // Every known feature adds "Synthetic", even one with no mode rows; the converter removes the
    // duplicates.
    result.emplace_back("Synthetic");
    return result;
}
