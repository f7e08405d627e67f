#include "PX_VST/common/PX_AdapterCommon.h"

#include "PlexarFrame/core/PX_ProcessDescription.h"

#include <cmath>

namespace PX_AdapterCommon {

std::string hostNameFromPath(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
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
    record->quartersPerBar = static_cast<float>(numerator * 4.0 / denominator);
    setCurrentQuarter(record, songPosition, barPosition);
}

} // namespace PX_AdapterCommon
