/*
 * Parses named attributes out of a tokenised skin line and vets file and pane names taken from
 * scripts. A fixed table gives each attribute index its name and value type. getSkinAttribute
 * finds the name among the line's tokens, takes the next token as the value and, for numeric
 * types, splits a copy of it at spaces into the line's number arrays. The two name checks refuse
 * empty names, "." and ".." parts, and separators or rooted forms as each check defines them.
 */
#include "PX_View/core/PX_SkinLine.h"

#include "PlexarFrame/runtime/PX_STD.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

using Row = PX_SkinAttribute;

// Rows 3, 6, 10 and 19 to 21 are kept for their numbers; no record reads them.
constexpr PX_SkinAttribute kTable[PX_Skin::kNumAttributes] = {
    {"type", 0, Row::kText},           {"name", 1, Row::kText},           {"bounds", 2, Row::kFloatList},
    {"inset", 3, Row::kFloatList},     {"parent", 4, Row::kText},         {"layerMask", 5, Row::kHex},
    {"prototype", 6, Row::kText},      {"name", 7, Row::kText},           {"path", 8, Row::kInteger},
    {"type", 9, Row::kText},           {"filename", 10, Row::kText},      {"control", 11, Row::kText},
    {"name", 12, Row::kText},          {"id", 13, Row::kInteger},         {"value", 14, Row::kText},
    {"graphic", 15, Row::kText},       {"name", 16, Row::kText},          {"id", 17, Row::kInteger},
    {"value", 18, Row::kText},         {"name", 19, Row::kText},          {"id", 20, Row::kInteger},
    {"value", 21, Row::kText},         {"name", 22, Row::kText},          {"rgba", 23, Row::kHex},
    {"location", 24, Row::kFloatList}, {"name", 25, Row::kText},          {"parent", 26, Row::kText},
    {"rgba", 27, Row::kHex},           {"location", 28, Row::kFloatList}, {"control", 29, Row::kText},
    {"port", 30, Row::kText},          {"listento", 31, Row::kText},      {"extport", 32, Row::kText},
    {"control", 33, Row::kText},       {"port", 34, Row::kText},          {"module", 35, Row::kText},
    {"parameter", 36, Row::kText},     {"valuestring", 37, Row::kText},   {"filename", 38, Row::kText},
    {"filename", 39, Row::kText},      {"name", 40, Row::kText},          {"name", 41, Row::kText},
    {"type", 42, Row::kText},          {"property", 43, Row::kText},      {"id", 44, Row::kInteger},
    {"value", 45, Row::kText},
};

// This is checked at compile time, because getAttributeRow returns &kTable[index]; a row out of
// place would answer for another index.
constexpr bool rowsInOrder() {
    for (int32_t i = 0; i < PX_Skin::kNumAttributes; ++i)
        if (kTable[i].index != i) return false;
    return true;
}
static_assert(rowsInOrder(), "a row's index is its place in the table");

// Clamps strtoll's result to the int32 range; for example, 3000000000 becomes INT32_MAX.
int32_t toInt32(long long v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// Converts one piece into element i of the row type's table; an element whose piece does not
// convert stays 0, as a scanner that matched nothing leaves it.
void convertPiece(PX_SkinLine& line, int32_t type, int32_t i, const char* piece) {
    char* end = nullptr;
    errno = 0;
    switch (type) {
    case Row::kInteger: {
        const long long v = std::strtoll(piece, &end, 10);
        if (end != piece) line.ints[i] = toInt32(v);
        break;
    }
    case Row::kUnsigned: {
        const unsigned long long v = std::strtoull(piece, &end, 10);
        // The 32-bit pattern is stored in the int array; values above UINT32_MAX keep only their
        // low 32 bits.
        if (end != piece) line.ints[i] = static_cast<int32_t>(static_cast<uint32_t>(v));
        break;
    }
    case Row::kFloatList: {
        const float v = std::strtof(piece, &end);
        // Infinite or NaN results are dropped, and the element keeps its earlier value.
        if (end != piece && std::isfinite(v)) line.floats[i] = v;
        break;
    }
    case Row::kHex: {
        const unsigned long long v = std::strtoull(piece, &end, 16);
        // Hex values saturate at UINT32_MAX instead of wrapping.
        if (end != piece) line.hex[i] = v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v);
        break;
    }
    default:
        break;
    }
}

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

} // namespace

namespace PX_Skin {

const PX_SkinAttribute* getAttributeRow(int32_t index) {
    return index >= 0 && index < kNumAttributes ? &kTable[index] : nullptr;
}

const char* getSkinAttribute(PX_SkinLine& line, int32_t index, int32_t* count) {
    if (count) *count = 0;
    const PX_SkinAttribute* row = getAttributeRow(index);
    if (!row) return nullptr;
    const char* value = nullptr;
    // This bound keeps the value index t+1 at or below kMaxTokens-1, inside the tokens array.
    const int32_t last =
        line.separatorCount < PX_SkinLine::kMaxTokens ? line.separatorCount : PX_SkinLine::kMaxTokens - 1;
    for (int32_t t = 0; t < last; ++t) {
        // The first matching name wins; a later occurrence on the same line is ignored.
        if (line.tokens[t] && std::strcmp(line.tokens[t], row->name) == 0) {
            value = line.token(t + 1);
            break;
        }
    }
    if (!value) return nullptr;
    // Text values are returned in place, with a count of 1.
    if (row->type == Row::kText) {
        if (count) *count = 1;
        return value;
    }

    const std::size_t length = std::strlen(value);
    // The value must fit valueCopy together with its terminator; a longer one yields null and a
    // count of 0.
    if (length >= sizeof line.valueCopy) {
        PX_STD::print("skin: the value of '%s' has %d characters, more than %d: ignored", row->name,
                      static_cast<int32_t>(length), static_cast<int32_t>(sizeof line.valueCopy) - 1);
        return nullptr;
    }
    std::memcpy(line.valueCopy, value, length + 1);
    int32_t pieces = 0;
    bool surplus = false;
    char* c = line.valueCopy;
    // The copy is split at runs of spaces by writing terminators into it. Only spaces separate
    // pieces, so a tab stays inside one. For example, "1 2  3" gives three pieces.
    while (*c) {
        while (*c == ' ') ++c;
        if (!*c) break;
        char* piece = c;
        while (*c && *c != ' ') ++c;
        if (*c) *c++ = 0;
        // At most kNumbers pieces are converted; finding one more sets surplus and stops the scan.
        if (pieces == PX_SkinLine::kNumbers) {
            surplus = true;
            break;
        }
        convertPiece(line, row->type, pieces++, piece);
    }
    if (surplus)
        PX_STD::print("skin: the value of '%s' has more than %d numbers: the rest is ignored", row->name,
                      PX_SkinLine::kNumbers);
    // The count includes pieces that failed to convert, since pieces grows for each one attempted.
    if (count) *count = pieces;
    // The original token is returned, not valueCopy, which now holds the inserted terminators.
    return value;
}

bool isSafeScriptName(const char* fileName, const char* keyword) {
    const char* why = nullptr;
    const std::size_t length = fileName ? std::strlen(fileName) : 0;
    // Refused names are: null or empty, longer than 255 characters, starting with a slash or
    // backslash, or with a colon as the second character (as in "C:").
    if (length == 0)
        why = "no name";
    else if (length > 255)
        why = "longer than 255 characters";
    else if (isSeparator(fileName[0]) || (length >= 2 && fileName[1] == ':'))
        why = "a rooted path";
    else {
        const char* segment = fileName;
        // The scan stops at each separator and at the end. A segment is the text since the
        // previous separator, so "a//b" or a trailing "/" produces an empty segment.
        for (const char* c = fileName;; ++c) {
            if (*c && !isSeparator(*c)) continue;
            const std::size_t n = static_cast<std::size_t>(c - segment);
            if (n == 0 || (n == 1 && segment[0] == '.') ||
                (n == 2 && segment[0] == '.' && segment[1] == '.')) {
                why = "an empty, '.' or '..' segment";
                break;
            }
            if (!*c) break;
            segment = c + 1;
        }
    }
    if (!why) return true;
    PX_STD::print("%s: refused file name '%s' (%s)", keyword, fileName ? fileName : "", why);
    return false;
}

bool isSafePaneName(const char* paneName) {
    // Unlike script names, pane names may contain no separator or ':' anywhere, so they cannot
    // name subfolders.
    if (!paneName || !paneName[0]) return false;
    if (std::strcmp(paneName, ".") == 0 || std::strcmp(paneName, "..") == 0) return false;
    for (const char* c = paneName; *c; ++c)
        if (isSeparator(*c) || *c == ':') return false;
    return true;
}

} // namespace PX_Skin
