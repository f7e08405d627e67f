/*
 * Builds a text for each integer value of a parameter's range from the provider's parameter text
 * plus a suffix, with its own suffix for the last value. build stores up to kMaxTexts texts. text
 * answers the stored ones and composes the rest on each call from the same provider and info, so
 * both must stay valid while the table is used.
 */
#include "PX_View/editors/PX_ValueTextTable.h"

#include "PX_VST/common/PX_View_Interface.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <cmath>
#include <cstring>

void PX_ValueTextTable::clear() {
    texts.clear();
    count = 0;
    first = 0;
    info = nullptr;
}

void PX_ValueTextTable::build(PX_View_Interface* newProvider, const ParameterInfo* newInfo,
                              const char* newSuffix, const char* newLastSuffix) {
    clear();
    // A null info leaves the table cleared, with count 0.
    if (!newInfo) return;
    provider = newProvider;
    info = newInfo;
    suffix = newSuffix ? newSuffix : "";
    lastSuffix = newLastSuffix ? newLastSuffix : "";
    // For example, min 0 and max 11.7 truncate to a span of 11, which gives count 12 and first 0.
    const double span = std::trunc(static_cast<double>(newInfo->maxValue) - newInfo->minValue);
    const double low = std::trunc(static_cast<double>(newInfo->minValue));
    // Rejects NaN, infinite and inverted ranges, and magnitudes above 1e9, so count and first fit
    // in int32.
    if (!std::isfinite(span) || !std::isfinite(low) || span < 0.0 || std::fabs(low) > 1e9 || span > 1e9) {
        PX_STD::print("PX_ValueTextTable: %s has no usable range", newInfo->longName);
        info = nullptr;
        return;
    }
    count = static_cast<int32_t>(span) + 1;
    first = static_cast<int32_t>(low);
    const int32_t keep = count < kMaxTexts ? count : kMaxTexts;
    if (keep < count)
        PX_STD::print("PX_ValueTextTable: %s has %d values, the first %d are kept", newInfo->longName, count,
                      keep);
    texts.resize(static_cast<std::size_t>(keep));
    for (int32_t k = 0; k < keep; ++k) compose(k, texts[static_cast<std::size_t>(k)].text);
}

void PX_ValueTextTable::compose(int32_t k, char (&out)[kTextSize]) const {
    out[0] = 0;
    const std::string& tail = k == count - 1 ? lastSuffix : suffix;
    char value[kTextSize] = {};
    const auto v = static_cast<float>(first + k);
    if (provider && info) provider->getParameterText(info->ParamID, &v, value, kTextSize);
    // The value's text gives way to the suffix, cut between whole characters.
    const int room = kTextSize - static_cast<int>(tail.size());
    // When the suffix leaves no room for any value text, the value's text is used alone, without
    // the suffix.
    if (room <= 1) {
        PX_STD::StrncpyWhole(out, value, kTextSize);
        return;
    }
    PX_STD::StrncpyWhole(out, value, room);
    // Appends only as much of the suffix as the remaining space allows, so the result stays
    // terminated.
    std::strncat(out, tail.c_str(), static_cast<std::size_t>(kTextSize) - 1 - std::strlen(out));
}

const char* PX_ValueTextTable::kept(int32_t k) const {
    if (k < 0 || k >= static_cast<int32_t>(texts.size())) return nullptr;
    return texts[static_cast<std::size_t>(k)].text;
}

bool PX_ValueTextTable::text(int32_t k, char (&out)[kTextSize]) const {
    out[0] = 0;
    // After a failed build, count is 0, so every index answers false.
    if (k < 0 || k >= count) return false;
    if (const char* stored = kept(k)) {
        std::memcpy(out, stored, kTextSize);
        return true;
    }
    // Values beyond the stored texts are composed again on every call.
    compose(k, out);
    return true;
}
