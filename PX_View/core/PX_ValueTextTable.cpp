/*
 * Keeps the value texts of one parameter. build and rebuild both clear the table and pass a first
 * value and a count of whole values to fill, which checks the range, keeps the provider and
 * parameter, and composes up to kMaxTexts texts. compose asks the provider for the text of base +
 * k and adds the suffix, or lastSuffix for the final index. text(k, out) answers a kept text, or
 * composes one on demand, so the provider and parameter kept by fill must stay valid for as long
 * as the table is read.
 */
#include "PX_View/core/PX_ValueTextTable.h"

#include "PX_VST/common/PX_View_Interface.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <cmath>
#include <cstring>

// Suffixes are left as they are: build sets them and rebuild empties them after clearing.
void PX_ValueTextTable::clear() {
    texts.clear();
    count = 0;
    first = 0;
    base = 0.0;
    info = nullptr;
}

void PX_ValueTextTable::build(PX_View_Interface* newProvider, const ParameterInfo* newInfo,
                              const char* newSuffix, const char* newLastSuffix) {
    clear();
    if (!newInfo) return;
    suffix = newSuffix ? newSuffix : "";
    lastSuffix = newLastSuffix ? newLastSuffix : "";
    // Example: minimum 0.0 and maximum 300.0 give first value 0 and 301 values, of which 256 are
    // kept and the wider range is logged; minimum -2.5 and maximum 2.5 give first value -2 and
    // trunc(5.0) + 1 = 6 values.
    fill(newProvider, newInfo, std::trunc(static_cast<double>(newInfo->minValue)),
         std::trunc(static_cast<double>(newInfo->maxValue) - newInfo->minValue) + 1.0, "PX_ValueTextTable");
}

void PX_ValueTextTable::rebuild(PX_View_Interface* newProvider, const ParameterInfo& newInfo, float minimum,
                                float maximum, const char* owner) {
    clear();
    suffix.clear();
    lastSuffix.clear();
    // Unlike build, the base is the minimum as given, not truncated, so base may be fractional
    // while first is its truncation toward zero.
    fill(newProvider, &newInfo, minimum,
         std::floor(static_cast<double>(maximum) - static_cast<double>(minimum)) + 1.0, owner ? owner : "");
}

void PX_ValueTextTable::fill(PX_View_Interface* newProvider, const ParameterInfo* newInfo, double low,
                             double span, const char* owner) {
    // Rejects a span below one (maximum under minimum), a bound that is not finite, and anything
    // beyond a billion, so the int casts below stay in range; the table then stays cleared.
    if (!std::isfinite(span) || !std::isfinite(low) || span < 1.0 || std::fabs(low) > 1e9 || span > 1e9) {
        PX_STD::print("%s: %s has no usable range", owner, newInfo->longName);
        return;
    }
    provider = newProvider;
    info = newInfo;
    count = static_cast<int32_t>(span);
    base = low;
    first = static_cast<int32_t>(low);
    const int32_t keep = count < kMaxTexts ? count : kMaxTexts;
    if (keep < count)
        PX_STD::print("%s: %s has %d values, the first %d are kept", owner, newInfo->longName, count, keep);
    texts.resize(static_cast<std::size_t>(keep));
    for (int32_t k = 0; k < keep; ++k) compose(k, texts[static_cast<std::size_t>(k)].text);
}

void PX_ValueTextTable::compose(int32_t k, char (&out)[kTextSize]) const {
    out[0] = 0;
    // Only the final index of the whole range takes lastSuffix; in a cut table that index is never
    // kept, so its text appears only through text(k, out).
    const std::string& tail = k == count - 1 ? lastSuffix : suffix;
    char value[kTextSize] = {};
    const auto v = static_cast<float>(base + k);
    if (provider && info) provider->getParameterText(info->ParamID, &v, value, kTextSize);
    // The value's text gives way to the suffix, cut between whole characters.
    const int room = kTextSize - static_cast<int>(tail.size());
    // Example: a suffix of 14 bytes leaves room 18 for the value's text; a suffix of 31 bytes or
    // more leaves no room, and then only the value's text is written, without the suffix.
    if (room <= 1) {
        PX_STD::StrncpyWhole(out, value, kTextSize);
        return;
    }
    PX_STD::StrncpyWhole(out, value, room);
    std::strncat(out, tail.c_str(), static_cast<std::size_t>(kTextSize) - 1 - std::strlen(out));
}

const char* PX_ValueTextTable::kept(int32_t k) const {
    if (k < 0 || k >= static_cast<int32_t>(texts.size())) return nullptr;
    return texts[static_cast<std::size_t>(k)].text;
}

bool PX_ValueTextTable::text(int32_t k, char (&out)[kTextSize]) const {
    out[0] = 0;
    if (k < 0 || k >= count) return false;
    if (const char* stored = kept(k)) {
        std::memcpy(out, stored, kTextSize);
        return true;
    }
    compose(k, out);
    return true;
}

const char* PX_ValueTextTable::text(int32_t i) const {
    const char* stored = kept(i);
    return stored ? stored : "";
}

const char* PX_ValueTextTable::textOf(float value, float minimum, bool round) const {
    const double offset = static_cast<double>(value) - static_cast<double>(minimum);
    const double index = round ? std::floor(offset + 0.5) : std::trunc(offset);
    // The negated test also refuses a NaN offset. Example: value 3.6 with minimum 0 gives index 4
    // when rounded and 3 when truncated.
    if (!(index >= 0.0) || index >= keptCount()) return "";
    return text(static_cast<int32_t>(index));
}
