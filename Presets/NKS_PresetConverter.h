// NKS_PresetConverter: fills the sound information of an NKS_Data for one native preset. Name,
// vendor, device type and bank chain come from the caller (NKS_PresetInfo); author, comment,
// types and modes from the preset text's "@meta" header, its categories and features translated
// through an NKS_Mapping; the preset text itself becomes the plug-in state. The text is outside
// input: it is read within its given length only (up to the first NUL byte inside it), never
// further, and a malformed header field reads as empty. Editor thread (the mapping's).
#pragma once

#include "Presets/NKS_Mapping.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class NKS_Data;

struct NKS_PresetInfo {
    std::string name;
    std::string vendor;
    std::string deviceType;   // "INST" or "FX"
    NKS_StringList bankChain; // one to three entries, the product name first
};

class NKS_PresetConverter {
public:
    // True when data was filled. False, leaving data untouched, when data is null (logged) or info
    // is incomplete (not logged: the caller names the preset): an empty name or vendor, a device
    // type other than "INST" or "FX", a bank chain of none or more than three entries or with an
    // empty first one. A preset without categories logs an alert and gets the type "Synth Misc";
    // so does one whose categories map to no valid type. Exceptions of data's setters pass on.
    static bool convert(NKS_Data* data, NKS_PresetInfo info, NKS_Mapping* mapping, const char* stateText,
                        int32_t stateLength);

    // One of the 182 (type, sub-type) pairs of NKS_Tables; an empty sub-type matches only a type's
    // own empty pair.
    static bool isNKSType(const std::string& type, const std::string& subType);
    // One of the 19 modes.
    static bool isNKSMode(const std::string& mode);
};

// The value of one header field: from the first "@meta" on, the first occurrence of key, then
// blanks and control characters, then a single quote; the value runs to the next quote that no
// backslash directly precedes and is returned as it stands (escapes included). Empty when any of
// these is missing.
std::string getNKSMetaField(std::string_view text, std::string_view key);

// Splits at separator, except where it follows an odd run of backslashes (the backslashes stay);
// empty pieces are dropped.
NKS_StringList splitNKSList(std::string_view text, char separator);
// Without blanks, tabs, carriage returns and line feeds at both ends.
std::string trimNKSText(std::string_view text);
// A feature or character list: split at ',', trimmed, pieces empty after trimming dropped.
NKS_StringList parseNKSList(std::string_view text);
// A categories list: items split at ',' and trimmed, each split at ':' into trimmed pieces (a
// piece that trims to nothing stays, as an empty text): (first, second or empty), further pieces
// ignored, an item without pieces skipped.
NKS_StringPairList parseNKSCategoryPairs(std::string_view text);

// A carriage return becomes a line feed unless a line feed follows it or a line feed of the
// original text precedes it: lone CRs become LFs, CR LF pairs stay. Returns the length.
std::size_t normalizeLineEnds(std::string& text);
