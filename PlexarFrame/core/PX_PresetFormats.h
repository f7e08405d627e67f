// PX_PresetFormats: the preset file kinds the core reads through a reader of a layer above it
// (".nksf" through the NKS file code). Whoever builds the product registers each reader once at
// start-up; PX_AudioMan::loadPresetData then hands a file of that kind to it and loads the state
// text it answers. A reader may throw anything: readState catches it all, logs and answers false,
// so nothing of a reader's failure leaves the core. Registration: start-up, one thread. Look-ups
// and reads: any thread, may lock (never the audio thread).
#pragma once

#include <cstddef>
#include <string>

namespace PX_PresetFormats {

// Turns the bytes of a preset file into the state text the core reads (into `state`); false
// when the file holds none. May throw.
using Reader = bool (*)(const char* data, std::size_t size, std::string& state);

// Registers the reader of files whose extension (with its dot, compared exactly: ".nksf") is
// given, replacing an earlier one; a null reader removes it. At most 8 kinds.
void registerReader(const char* extension, Reader reader);
bool hasReader(const char* extension);
// The state text of a preset file of a registered kind. Every exception of the reader is caught
// and logged with the extension; false when none is registered, the reader fails or throws.
bool readState(const char* extension, const char* data, std::size_t size, std::string& state) noexcept;

} // namespace PX_PresetFormats
