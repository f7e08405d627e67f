// PX_PluginDefinition: the process-wide table of plug-in definitions, one row per plug-in
// identifier the library answers (this library: one row, "nvMR"). 32 rows; a row with identifier 0
// ends the table. The rows are constant program data: any thread reads them.
// Also the library's export `getPlugName` (C linkage): the product name of a row.
#pragma once

#include <cstdint>

// A four-character code as one 32-bit number, first character in the high byte ('nvMR').
constexpr uint32_t PX_FourCC(const char (&code)[5]) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(code[3]));
}

struct PX_PluginDefinition {
    static constexpr int32_t kRows = 32;

    int32_t kind;            // 0 leaves one audio preference out (noThirdAudioPreference)
    uint32_t pluginID;       // four-character code; 0 ends the table
    int32_t reserved3;       // kept as a plain value
    const char* productName; // getPlugName and the name lookups use it
    uint32_t manufacturerID; // four-character code, for the AAX descriptions
    const char* makerName;   //
    int32_t numInputs;       // 2 makes the AAX adapter add a side-chain input
    int32_t numChannels;     //
    int32_t rendererKind;    // 2 and above select the chunk renderer
    int32_t reserved10;      // kept as plain values
    int32_t reserved11;      //
    int32_t reserved12;      //
    const char* categories;  // the "Categories" tag list, null when none
    const char* features;    // the "Features" tag list
    const char* characters;  // the "Characters" tag list
};

// The table itself.
extern const PX_PluginDefinition PX_PluginDefinitions[PX_PluginDefinition::kRows];

// The first row with that identifier, scanning until a row with identifier 0 or the end of the
// 32 rows; null when none.
const PX_PluginDefinition* findPluginDefinitionByID(uint32_t pluginID);
// The first row whose product name equals the name exactly (same scan end); null when none.
const PX_PluginDefinition* findPluginDefinitionByName(const char* productName);
// For the row found by product name: its "Categories", "Features" or "Characters" list by the
// exact list name; null for another list name or no row.
const char* getPluginTagList(const char* productName, const char* listName);

// The library export: logs "getPlugName %d" and answers the product name of row `index`. A host
// passing an index that names no row gets an empty text (logged). any thread.
extern "C" __attribute__((visibility("default"))) const char* getPlugName(int index);
