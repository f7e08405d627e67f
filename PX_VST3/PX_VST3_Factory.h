// PX_VST3_Factory: the plug-in factory a VST 3 host gets from the module's GetPluginFactory. It
// describes one class, the effect "Marlo" of the maker "navo", and creates a new processor
// (PX_VST3_Processor_nvMR, without a core until its initialize) for every createInstance. The
// factory lives from the first GetPluginFactory until the host releases its last reference; a later
// GetPluginFactory builds a new one. The class identifier is fixed forever: hosts keep it in
// their sessions. First call of getPluginFactory on one thread; the rest any thread.
#pragma once

#include "PX_VST3/PX_VST3_Interfaces.h"

namespace PX_VST3 {

// The class identifier: three fixed words of the product, then the plug-in code "nvMR" as a
// big-endian word, so the 16 bytes end with 'n', 'v', 'M', 'R'.
constexpr Uid kMarloClassUid = Uid::fromWords(0x2316F2C3, 0xD8544587, 0xF1ABC762, 0x6E764D52);

// The factory with a reference for the caller: the existing one with one more reference, or a new
// one; null when it cannot be made.
IPluginFactory* getPluginFactory();

// A new processor of the class with one reference for the caller; null when out of memory.
FUnknown* createProcessorInstance();

} // namespace PX_VST3
