/*
 * Defines the process-wide table of plug-in definitions and the lookups that scan it from the
 * first row up to the first row with identifier 0.
 */
#include "PlexarFrame/core/PX_PluginDefinition.h"

#include "PlexarFrame/runtime/PX_STD.h"

#include <cstring>

// Rows without an initializer are zero-filled, so row 1 has identifier 0 and ends every scan.
const PX_PluginDefinition PX_PluginDefinitions[PX_PluginDefinition::kRows] = {
    {9, PX_FourCC("nvMR"), 1, "Marlo", PX_FourCC("NVfX"), "navo", 1, 2, 1, 920, 673, 0, nullptr, nullptr,
     nullptr},
};

namespace {

// Answers the first row the predicate accepts, stopping at identifier 0 or after the 32 rows.
template <typename Match>
const PX_PluginDefinition* findRow(Match match) {
    for (const PX_PluginDefinition& row : PX_PluginDefinitions) {
        if (row.pluginID == 0) break;
        if (match(row)) return &row;
    }
    return nullptr;
}

} // namespace

const PX_PluginDefinition* findPluginDefinitionByID(uint32_t pluginID) {
    // Identifier 0 marks the end of the table, so it never names a row.
    if (pluginID == 0) return nullptr;
    return findRow([pluginID](const PX_PluginDefinition& row) { return row.pluginID == pluginID; });
}

const PX_PluginDefinition* findPluginDefinitionByName(const char* productName) {
    if (!productName) return nullptr;
    return findRow([productName](const PX_PluginDefinition& row) {
        // Rows with a null product name never match.
        return row.productName && std::strcmp(row.productName, productName) == 0;
    });
}

const char* getPluginTagList(const char* productName, const char* listName) {
    const PX_PluginDefinition* row = findPluginDefinitionByName(productName);
    if (!row || !listName) return nullptr;
    if (std::strcmp(listName, "Categories") == 0) return row->categories;
    if (std::strcmp(listName, "Features") == 0) return row->features;
    if (std::strcmp(listName, "Characters") == 0) return row->characters;
    return nullptr;
}

extern "C" const char* getPlugName(int index) {
    PX_STD::print("getPlugName %d", index);
    // Rejects indexes outside 0 to 31 before reading the row, as well as rows that end the table
    // or have no name.
    if (index < 0 || index >= PX_PluginDefinition::kRows || PX_PluginDefinitions[index].pluginID == 0 ||
        !PX_PluginDefinitions[index].productName) {
        PX_STD::print("getPlugName: no plug-in definition in row %d", index);
        return "";
    }
    return PX_PluginDefinitions[index].productName;
}
