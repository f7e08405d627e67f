// NavoParameter: a plug-in parameter as the VST 3 host sees it, made from a copy of the core's
// ParameterInfo: its host identifier (the published number when automatable, otherwise the internal
// index + 100000), the host's parameter record, and the conversions between normalised (0 to 1),
// plain (the core's range) and text values. A small value: made on the stack wherever a host call
// or a block needs one. makeNavoParameter answers none for an identifier the core does not know,
// so that no host input reaches an assertion. audio thread, realtime-safe, except toString and
// fromString (any thread).
#pragma once

#include "PX_VST3/PX_VST3_Interfaces.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <cmath>
#include <cstdint>
#include <optional>

class PX_AudioMan;

namespace PX_VST3 {

constexpr ParamID kUnpublishedBase = 100000;
constexpr ParamID kProxyBase = 200000;
constexpr ParamID kProxyEnd = 300000;
constexpr ParamID kBypassID = 400000;
constexpr ParamID kProgramID = 400001;
constexpr uint32_t kAutomatableFlag = 0x4;

// A normalised value a host sends, held to 0..1; false for NaN or an infinity, which the caller
// ignores. Every entry that takes a host's normalised value passes it through here.
inline bool hostNormalized(ParamValue& value) {
    if (!std::isfinite(value)) return false;
    value = value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value;
    return true;
}

// A normalised value as a 7-bit MIDI value (0 to 127); NaN as 0.
inline int32_t sevenBit(ParamValue value) {
    if (!(value > 0.0)) return 0;
    return value >= 1.0 ? 127 : static_cast<int32_t>(std::floor(value * 127.0 + 0.5));
}

class NavoParameter {
public:
    explicit NavoParameter(const ::ParameterInfo& record) : p(record) {}

    ParamID id() const;
    bool isAutomatable() const { return (p.flags & kAutomatableFlag) != 0; }
    const ::ParameterInfo& record() const { return p; }
    // The host's record: identifier, titles, step count, default, unit (module index + 1), flags.
    void describe(ParameterInfo& info) const;

    double toPlain(double normalized) const;
    double toNormalized(double plain) const;
    // "%.2f" of the plain value, at most 32 characters.
    void toString(double normalized, String128 text) const;
    // The text read as a number, normalised; false when it is no number.
    bool fromString(const TChar* text, double& normalized) const;

private:
    ::ParameterInfo p;
};

// The parameter of a host identifier (below 100000 a published number, from 100000 to 199999 an
// internal index + 100000); none without a core or for an identifier the core does not know.
std::optional<NavoParameter> makeNavoParameter(PX_AudioMan* core, ParamID id);

} // namespace PX_VST3
