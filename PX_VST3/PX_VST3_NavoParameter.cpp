/*
 * Turns a core ParameterInfo into what the host sees: its identifier, the record a host lists, and
 * linear conversions between normalised values, the record's minValue to maxValue range and text.
 * makeNavoParameter checks an identifier against the core's parameter counts before it reads a
 * record, so the methods only ever work on a copy of a record that exists.
 */
#include "PX_VST3/PX_VST3_NavoParameter.h"

#include "PX_VST3/PX_VST3_ComponentBase.h"
#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace PX_VST3 {

ParamID NavoParameter::id() const {
    // Internal index 7 becomes 100007; a published number is used as it stands.
    return isAutomatable() ? static_cast<ParamID>(p.publishedIndex)
                           : static_cast<ParamID>(p.ParamID) + kUnpublishedBase;
}

double NavoParameter::toPlain(double normalized) const {
    // An empty range has one value, and toNormalized answers 0 for it, so neither conversion
    // divides by zero.
    if (p.maxValue == p.minValue) return p.minValue;
    return p.minValue + (static_cast<double>(p.maxValue) - p.minValue) * normalized;
}

double NavoParameter::toNormalized(double plain) const {
    if (p.maxValue == p.minValue) return 0.0;
    // Not clamped: on a range of -12 to 12, plain 6 gives 0.75 and plain 24 gives 1.5.
    return (plain - p.minValue) / (static_cast<double>(p.maxValue) - p.minValue);
}

void NavoParameter::describe(ParameterInfo& info) const {
    std::memset(&info, 0, sizeof info);
    info.id = id();
    // One byte more than the name, so a name that fills every byte still ends in a terminator.
    char title[::ParameterInfo::kLongNameSize + 1] = {};
    std::memcpy(title, p.longName, ::ParameterInfo::kLongNameSize);
    copyText16(info.title, 128, title);
    char shortTitle[::ParameterInfo::kShortNameSize + 1] = {};
    std::memcpy(shortTitle, p.shortName, ::ParameterInfo::kShortNameSize);
    copyText16(info.shortTitle, 128, shortTitle);
    const uint32_t kind = p.getKind();
    // An integer range of 0 to 7 lists 7 steps, meaning 8 values.
    info.stepCount = kind == k_integer ? static_cast<int32_t>(p.maxValue - p.minValue) : 0;
    info.defaultNormalizedValue = toNormalized(p.defaultValue);
    info.unitId = p.moduleID + 1;
    if (isAutomatable()) info.flags |= ParameterInfo::kCanAutomate;
    if (kind == k_meter) info.flags |= ParameterInfo::kIsReadOnly;
}

void NavoParameter::toString(double normalized, String128 text) const {
    char plain[33] = {};
    PX_STD::Sprintf(plain, "%.2f", toPlain(normalized));
    copyText16(text, 128, plain);
}

bool NavoParameter::fromString(const TChar* text, double& normalized) const {
    if (!text) return false;
    char narrow[129] = {};
    // Anything outside ASCII becomes '?', and strtod stops reading there.
    for (int i = 0; i < 128 && text[i]; ++i) narrow[i] = text[i] < 128 ? static_cast<char>(text[i]) : '?';
    char* end = nullptr;
    const double value = std::strtod(narrow, &end);
    if (end == narrow || !std::isfinite(value)) return false;
    normalized = toNormalized(value);
    return true;
}

std::optional<NavoParameter> makeNavoParameter(PX_AudioMan* core, ParamID id) {
    if (!core) return std::nullopt;
    const ::ParameterInfo* record = nullptr;
    if (id < kUnpublishedBase) {
        if (static_cast<int64_t>(id) < core->getNumParameters(true))
            record = core->getParameterInfo(static_cast<int32_t>(id), true);
    } else if (id < kProxyBase) {
        const int64_t index = static_cast<int64_t>(id) - kUnpublishedBase;
        if (index < core->getNumInternalParameters())
            record = core->getParameterInfo(static_cast<int32_t>(index), false);
    }
    if (!record) return std::nullopt;
    return NavoParameter(*record);
}

} // namespace PX_VST3
