/*
 * Provides the helpers the host adapters share: trimming a path to a host name, writing the
 * transport with guards, copying the plug-in information with the latency read through the core,
 * and scanning UTF-8 for program names and prefixes. characterLength is the shared validator.
 * programNameFromHeader drops the bytes it rejects, while utf8Prefix counts each of them as one
 * byte.
 */
#include "PX_VST/common/PX_AdapterCommon.h"

#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_PluginInfo.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace PX_AdapterCommon {

std::string hostNameFromPath(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // For example, "C:\Apps\Host.exe" becomes "Host".
    const std::size_t exe = name.find(".exe");
    if (exe != std::string::npos) name.resize(exe);
    return name;
}

void writeTransport(PX_ProcessDescription* record, int32_t frames, double tempo, int32_t numerator,
                    int32_t denominator, double songPosition, double barPosition) {
    if (!record) return;
    if (numerator <= 0 || denominator <= 0) numerator = denominator = 4;
    record->numSamples = frames > 0 ? frames : 0;
    record->tempo = tempo > 0.0 && std::isfinite(tempo) ? tempo : kDefaultTempo;
    // For example, 6/8 gives 6 x 4 / 8 = 3 quarters per bar.
    record->quartersPerBar = static_cast<float>(numerator * 4.0 / denominator);
    setCurrentQuarter(record, songPosition, barPosition);
}

PX_PluginInfo copyPluginInfo(PX_AudioMan& core) {
    const PX_PluginInfo* info = core.getPluginInfo();
    PX_PluginInfo copy{};
    if (!info) return copy;
    // The record is copied in two spans that skip reportedLatency, and that field is then filled
    // from getReportedLatency.
    constexpr std::size_t at = offsetof(PX_PluginInfo, reportedLatency);
    constexpr std::size_t after = at + sizeof(PX_PluginInfo::reportedLatency);
    std::memcpy(&copy, info, at);
    std::memcpy(reinterpret_cast<char*>(&copy) + after, reinterpret_cast<const char*>(info) + after,
                sizeof(PX_PluginInfo) - after);
    copy.reportedLatency = core.getReportedLatency();
    return copy;
}

namespace {

// The length of the valid UTF-8 character at `s` (n bytes available); 0 when invalid or cut.
int32_t characterLength(const unsigned char* s, int32_t n) {
    const unsigned char c = s[0];
    if (c < 0x80) return 1;
    int32_t length = 0;
    // This is the default continuation range. The lead bytes E0, ED, F0 and F4 narrow it to
    // exclude overlong forms, surrogates and code points above U+10FFFF.
    unsigned char low = 0x80, high = 0xBF; // the second byte's range
    // C0 and C1 are rejected because they only begin overlong two-byte forms.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F; // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A character cut off by the end of the buffer counts as invalid.
    if (n < length || s[1] < low || s[1] > high) return 0;
    for (int32_t k = 2; k < length; ++k)
        if (s[k] < 0x80 || s[k] > 0xBF) return 0;
    return length;
}

} // namespace

int32_t programNameFromHeader(const char* text, int32_t length, char* name, int32_t capacity) {
    if (!name || capacity <= 0) return 0;
    int32_t out = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    for (int32_t i = 0; s && i < length;) {
        const int32_t n = characterLength(s + i, length - i);
        if (n == 0) { // not UTF-8: left out
            ++i;
            continue;
        }
        // C1 controls are U+0080 to U+009F, encoded as C2 80 to C2 9F; s[i + 1] exists because a
        // valid C2 character has length 2.
        const bool control = s[i] < 0x20 || s[i] == 0x7F || (s[i] == 0xC2 && s[i + 1] < 0xA0);
        // Stops instead of skipping, so the name never holds part of a character. With capacity 4
        // and "abé", é needs two bytes but only one is left, so the name is "ab".
        if (control || out + n > capacity - 1) break;
        for (int32_t k = 0; k < n; ++k) name[out++] = static_cast<char>(s[i + k]);
        i += n;
    }
    // Terminates even when nothing was copied, so capacity 1 yields an empty string.
    name[out] = 0;
    return out;
}

int32_t utf8Prefix(const char* text, int32_t length, int32_t limit) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    int32_t end = 0;
    while (s && end < length) {
        const int32_t n = characterLength(s + end, length - end);
        // An invalid byte advances by one so the loop always moves on.
        const int32_t step = n > 0 ? n : 1;
        // For example, "aé" (3 bytes) with limit 2 answers 1, since é would end at byte 3.
        if (end + step > limit) break;
        end += step;
    }
    return end;
}

} // namespace PX_AdapterCommon
