// PX_NKS: what the product's builder calls to let the core read NKS preset files (".nksf").
// registerPresetReader hands the core (PX_PresetFormats) the reader below; the renderer calls it
// at start-up, the plug-in module will when it loads. Start-up, one thread.
#pragma once

#include <cstddef>
#include <string>

namespace PX_NKS {

void registerPresetReader();

// The plug-in state of an NKS file held in memory: the bytes of its "PCHK" chunk after the version
// word, once the whole file was read and checked. Throws as NKS_File::read does, except that the
// RIFF layer's errors (RIFF::Exception, no std::exception) come as FormatException with its text.
// Any thread.
bool readPresetState(const char* data, std::size_t size, std::string& state);

} // namespace PX_NKS
