// Fuzz target of the tuning text reader (PX_TuneFile::parse). Properties: parsing never throws for
// a supported extension, and every note's pitch is a finite number of semitones at most 150.
#include "tests/fuzz/FuzzSupport.h"

#include "PX_Files/PX_TuneFile.h"

#include <cmath>

namespace {
constexpr const char* kName = "tune_file";
} // namespace

PX_FUZZ_TARGET(tune_file) {
    FuzzSupport::prepareProcess();
    const std::string text = FuzzSupport::textOf(data, size);
    PX_TuneFile tuning;
    try {
        tuning.parse("tun", text.c_str());
    } catch (...) {
        FuzzSupport::propertyFailed(kName, "parse threw on a tuning text");
    }
    for (int note = 0; note < PX_TuneFile::kNumNotes; ++note) {
        const float pitch = tuning.getPitch(note);
        FuzzSupport::check(std::isfinite(pitch) && pitch <= 150.0f, kName,
                           "every pitch is finite, at most 150");
    }
    return 0;
}
