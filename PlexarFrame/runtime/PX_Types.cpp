/*
 * Builds and converts ParameterInfo records and searches PX_NamedValue lists. After a length
 * check, names and unit are copied into fixed zero-filled fields, so a record holds its texts by
 * value. Conversions between value and travel go through normalize and the double-precision
 * PX_TravelCurve. The list searches walk an array up to the entry with an empty name, skip
 * negative values as separators when stepping, and rank typed text with PX_STD::matchAbbreviation.
 */
#include "PlexarFrame/runtime/PX_Types.h"

#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_TravelCurve.h"

#include <cmath>
#include <cstring>

namespace {

int textLength(const char* text) {
    return text ? static_cast<int>(std::strlen(text)) : 0;
}

// Copies a text that has been checked to fit, clearing the rest of the field.
template <std::size_t N>
void copyText(char (&field)[N], const char* text) {
    // Zeroing the whole field first means every byte after the text is zero, whatever an earlier
    // text left there.
    std::memset(field, 0, N);
    if (text) std::memcpy(field, text, static_cast<std::size_t>(textLength(text)));
}

// A list entry's name as a terminated text, even when it fills all 32 bytes.
void entryName(const PX_NamedValue& entry, char (&out)[sizeof(PX_NamedValue::name) + 1]) {
    // A name that uses all 32 bytes has no terminator in the entry; the copy adds one at out[32].
    std::memcpy(out, entry.name, sizeof(entry.name));
    out[sizeof(entry.name)] = 0;
}

} // namespace

ParameterInfo::ParameterInfo(const char* inShortName, const char* inLongName, uint32_t kind, float inMinValue,
                             float inMaxValue, float inDefaultValue, float inShape, const char* inUnitText)
    : type(kind), minValue(inMinValue), maxValue(inMaxValue), defaultValue(inDefaultValue), shape(inShape) {
    setNames(inShortName, inLongName);
    setUnit(inUnitText);
}

// Delegates with shape 0.5, the straight curve.
ParameterInfo::ParameterInfo(const char* inShortName, const char* inLongName, uint32_t kind, float inMinValue,
                             float inMaxValue, float inDefaultValue, const char* inUnitText)
    : ParameterInfo(inShortName, inLongName, kind, inMinValue, inMaxValue, inDefaultValue, 0.5f, inUnitText) {
}

// The limits leave room for the terminator: a short name of 8 or more characters fails the check.
// Both lengths are checked before either copy.
void ParameterInfo::setNames(const char* inShortName, const char* inLongName) {
    if (textLength(inShortName) >= kShortNameSize) {
        PX_STD::print("Error! short name is too long!");
        PX_ASSERT(false);
    }
    if (textLength(inLongName) >= kLongNameSize) {
        PX_STD::print("Error! long name is too long!");
        PX_ASSERT(false);
    }
    copyText(shortName, inShortName);
    copyText(longName, inLongName);
}

void ParameterInfo::setUnit(const char* inUnitText) {
    if (textLength(inUnitText) >= kUnitTextSize) {
        PX_STD::print("Error! inUnitText is too long!");
        PX_ASSERT(false);
    }
    copyText(unitText, inUnitText);
}

// Changes this record and returns a copy, so a chain started on a temporary works on that
// temporary and then on its copies.
ParameterInfo ParameterInfo::withNames(const char* inShortName, const char* inLongName) {
    setNames(inShortName, inLongName);
    return *this;
}

ParameterInfo ParameterInfo::withUnit(const char* inUnitText) {
    setUnit(inUnitText);
    return *this;
}

// Bits are ORed in and never cleared, so repeated calls accumulate.
ParameterInfo ParameterInfo::withFlags(uint32_t bits) {
    flags |= bits;
    return *this;
}

ParameterInfo ParameterInfo::withValue(int32_t order) {
    publishOrder = order;
    return *this;
}

ParameterInfo ParameterInfo::checked() const {
    if ((flags & PX_ParamFlag::ModSourceSelector) != 0 && getKind() != k_integer)
        PX_STD::assertFailed("Assert failed at " __FILE__
                             " line " PX_STRINGIFY(__LINE__) ": \"ModSources must be "
                                                             "integers!\"");
    return *this;
}

float ParameterInfo::normalize(float value) const {
    // Guards the division for a parameter with a single value. Values outside minValue..maxValue
    // give results outside 0..1.
    if (maxValue == minValue) return 0.0f;
    return (value - minValue) / (maxValue - minValue);
}

float ParameterInfo::applyShape(float travel, float curveShape) {
    return static_cast<float>(PX_TravelCurve::apply(travel, curveShape));
}

float ParameterInfo::invertShape(float normalized, float curveShape) {
    return static_cast<float>(PX_TravelCurve::invert(normalized, curveShape));
}

// Example: minValue 0, maxValue 10, shape 0.5 and travel 0.333 give 3.33, or 3 for an integer
// kind. The span is computed in double, but the curve arrives as a float.
float ParameterInfo::valueFromTravel(float travel) const {
    double value = minValue + applyShape(travel, shape) * (static_cast<double>(maxValue) - minValue);
    const uint32_t kind = getKind();
    if (kind == k_integer || kind == k_paramRef) value = std::round(value);
    return static_cast<float>(std::round(value * 100.0) / 100.0);
}

// Undoes the curve but not the rounding that valueFromTravel applies.
float ParameterInfo::travelFromValue(float value) const {
    return invertShape(normalize(value), shape);
}

// bestScore starts at 64, so only scores of 1 to 63 are taken, and the strict comparison keeps the
// first of equal scores. Example: for entries "Saw", "Sine" and "Square", typed "sq" matches only
// "Square", at 1; typed "s" scores 1 for each, and "Saw" wins.
const PX_NamedValue* findNamedValueByText(const PX_NamedValue* list, const char* text) {
    if (!list || !text) return nullptr;
    const PX_NamedValue* best = nullptr;
    int bestScore = 64;
    for (const PX_NamedValue* entry = list; entry->name[0] != 0; ++entry) {
        char name[sizeof(entry->name) + 1];
        entryName(*entry, name);
        const int score = PX_STD::matchAbbreviation(name, text);
        if (score >= 1 && score < bestScore) {
            best = entry;
            bestScore = score;
        }
    }
    return best;
}

namespace {

// Expects a non-null list and returns the first entry holding the value, separators included.
const PX_NamedValue* findValue(const PX_NamedValue* list, int32_t value) {
    for (const PX_NamedValue* entry = list; entry->name[0] != 0; ++entry) {
        if (entry->value == value) return entry;
    }
    return nullptr;
}

} // namespace

const PX_NamedValue* findNextNamedValue(const PX_NamedValue* list, int32_t value) {
    if (!list) return nullptr;
    const PX_NamedValue* found = findValue(list, value);
    if (!found) return nullptr;
    // Starts after the found entry, so that entry is never returned; the result is null when only
    // separators follow it.
    for (const PX_NamedValue* entry = found + 1; entry->name[0] != 0; ++entry) {
        if (entry->value >= 0) return entry;
    }
    return nullptr;
}

const PX_NamedValue* findPreviousNamedValue(const PX_NamedValue* list, int32_t value) {
    if (!list) return nullptr;
    const PX_NamedValue* found = findValue(list, value);
    if (!found) return nullptr;
    // entry is decremented before each check, so the walk ends after checking the list's first
    // entry.
    for (const PX_NamedValue* entry = found; entry != list;) {
        --entry;
        if (entry->value >= 0) return entry;
    }
    return nullptr;
}
