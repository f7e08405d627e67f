// NKS_Tables: the NKS vocabulary (the 19 modes and the 182 type and sub-type pairs) and the fixed
// rows of the default mapping (202 type rows over 90 category pairs, 11 feature rows), each in its
// stored order. The texts are exact NKS and framework names, compared byte for byte; an empty
// sub-type stands for the type alone. Constant data, any thread.
#pragma once

#include <cstdint>
#include <span>

namespace NKS_Tables {

struct TypePair {
    const char* type;
    const char* subType;
};

// Which type map of a mapping table a default row goes into.
enum class RowKind : uint8_t {
    Always,  // applies to every preset
    Mono,    // applies when the preset's features hold "Mono"
    NotMono, // applies when they do not
};

struct DefaultRow {
    const char* category;
    const char* subCategory;
    const char* type;
    const char* subType;
    RowKind kind;
};

struct FeatureRow {
    const char* feature;
    const char* mode;
};

// 19 modes, in NKS order.
std::span<const char* const> modes();
// 182 pairs, type by type; "Saxophone" stands twice under "Reed Instruments", and "Brass" is the
// one type without an empty sub-type.
std::span<const TypePair> types();
// 202 rows, per category pair in insertion order.
std::span<const DefaultRow> defaultRows();
// 11 rows, in insertion order.
std::span<const FeatureRow> featureRows();

} // namespace NKS_Tables
