// Fuzz target of the ".fxp" preset path of the core (PX_AudioMan::loadPreset): the input is written
// as a preset file "/patches/fuzz.fxp" of the core's own file system (below the temporary home)
// and loaded. Property: a refused file leaves every parameter and the state text unchanged.
#include "tests/fuzz/FuzzMarloHost.h"
#include "tests/fuzz/FuzzSupport.h"

#include "PX_Files/PX_FilePath.h"
#include "PX_Files/PX_Filesystem.h"

namespace {
constexpr const char* kName = "fxp";
constexpr size_t kMaxFile = 256 * 1024;
constexpr const char* kPath = "/patches/fuzz.fxp";
} // namespace

PX_FUZZ_TARGET(fxp) {
    FuzzSupport::prepareProcess();
    if (size > kMaxFile) return 0;
    FuzzSupport::MarloHost& host = FuzzSupport::MarloHost::shared();
    host.begin();
    if (!host.core->filesystem ||
        !host.core->filesystem->replaceFile(PX_FilePath(kPath), data, static_cast<int64_t>(size))) {
        // An empty file may not be writable everywhere; anything else is the harness's fault.
        FuzzSupport::check(size == 0, kName, "the preset file could be written");
        return 0;
    }
    const bool loaded = host.core->loadPreset(kPath);
    host.block();
    if (!loaded) {
        FuzzSupport::check(host.values() == host.restoredValues, kName,
                           "a refused preset leaves the parameters unchanged");
        FuzzSupport::check(host.stateText() == host.restoredText, kName,
                           "a refused preset leaves the state unchanged");
    }
    host.leftAsRestored(!loaded);
    return 0;
}
