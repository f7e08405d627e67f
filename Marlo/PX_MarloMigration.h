// PX_MarloMigration: the value conversions that bring presets of older versions of the tape
// module up to date. Pure functions of a stored value; the module applies them when the
// parameter manager announces the version of a preset it has just read, and writes the results
// through the ordinary parameter path. any thread, realtime-safe.
#pragma once

#include <cstdint>

namespace PX_MarloMigration {

// The head modulation rate range of the current version, in Hz.
inline constexpr float kMinHeadModRate = 0.1f;
inline constexpr float kMaxHeadModRate = 40.0f;

// Presets of version 1900 and older stored the head modulation rates on a bent scale:
// with x = value / 10 the rate is 10 x / (9 − 8 x). The curve has its pole at 11.25 and turns
// negative beyond it, where a stored value can still lie; those values get the top of the
// range, the limit the curve rises towards. The result lies within the range.
float headModRateFrom1900(float value);
// Presets older than version 3740 counted the rates in quarters: the value × 4, within the range.
float headModRateFrom3739(float value);

} // namespace PX_MarloMigration
