// What the host adapters do alike: the host name taken from the executable's path, the host's
// transport written into the core's process record with the same guards for every host, and a
// program name taken from a state's "#pgm=" line.
#pragma once

#include <cstdint>
#include <string>

class PX_AudioMan;
struct PX_PluginInfo;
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

// A copy of the core's plug-in information as any thread may take it whole (an editor that opens
// while blocks run): the reported latency, which the core's setLatencySamples writes on other
// threads, is read as the atomic word it is.
PX_PluginInfo copyPluginInfo(PX_AudioMan& core);

// The program name of a state's "#pgm=" line (`text`: the `length` bytes after "#pgm="): cut at
// the first control character (the line feed, C0, DEL and the C1 controls), invalid UTF-8 left
// out, at most capacity - 1 bytes without splitting a character, terminated. Answers its length.
// any thread.
int32_t programNameFromHeader(const char* text, int32_t length, char* name, int32_t capacity);

// The number of bytes of the UTF-8 text `text` (`length` bytes) that fit in `limit` bytes
// without splitting a character.
int32_t utf8Prefix(const char* text, int32_t length, int32_t limit);

} // namespace PX_AdapterCommon
