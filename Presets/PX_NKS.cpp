/*
 * Turns in-memory ".nksf" bytes into plug-in state. The bytes are written to a temporary file,
 * opened as a RIFF file and parsed by NKS_File into an NKS_Data, whose pluginState is copied out.
 */
#include "Presets/PX_NKS.h"

#include "PlexarFrame/core/PX_PresetFormats.h"
#include "Presets/NKS_Data.h"
#include "Presets/NKS_File.h"
#include "Presets/PX_Exception.h"
#include "Presets/PX_TempFile.h"

#include <libgig/RIFF.h>

namespace PX_NKS {

void registerPresetReader() {
    PX_PresetFormats::registerReader(".nksf", readPresetState);
}

bool readPresetState(const char* data, std::size_t size, std::string& state) {
    // Cleared first, so the state is empty on a false return and on any throw, because the assign
    // comes last.
    state.clear();
    if (!data || size == 0) return false;
    try {
        // The RIFF module reads files by path only.
        PX_TempFile temp;
        temp.write(data, size);
        RIFF::File riff(temp.path());
        NKS_Data preset;
        NKS_File nks(&riff, &preset);
        nks.read();
        state.assign(preset.pluginState.begin(), preset.pluginState.end());
        return true;
    } catch (const RIFF::Exception& e) {
        // The temporary file is removed before this handler runs, since its destructor runs when
        // the try block unwinds.
        throw FormatException(formatString("Broken NKS file (%s)", e.Message.c_str()));
    }
}

} // namespace PX_NKS
