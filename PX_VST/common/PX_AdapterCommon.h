// What the host adapters do alike: the host name taken from the executable's path, and the host's
// transport written into the core's process record with the same guards for every host.
#pragma once

#include <cstdint>
#include <string>

struct PX_ProcessDescription;

namespace PX_AdapterCommon {

constexpr double kDefaultTempo = 120.0;

// The host name from the host executable's path: the file name after the last '/' or '\', cut at
// the first lowercase ".exe"; empty for an empty path.
std::string hostNameFromPath(const std::string& path);

// The block's transport into the record: frames (negative as 0), the tempo (0, negative or not a
// number as 120 bpm), the bar length numerator x 4 / denominator (4/4 when either is 0 or
// negative, so the bar never has an infinite or NaN length), then the song and bar positions
// through setCurrentQuarter. audio thread, realtime-safe.
void writeTransport(PX_ProcessDescription* record, int32_t frames, double tempo, int32_t numerator,
                    int32_t denominator, double songPosition, double barPosition);

} // namespace PX_AdapterCommon
