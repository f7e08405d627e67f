// Fuzz target of the state and preset text reader (PX_ParaMan::readStateInfo) through a real
// product core, as a host restores a state: setStateInfo with the input, not zero-terminated, in
// preset, host state or module preset mode, or the editor's module preset message for the tape
// module. Properties: the values that the reader left write a state text that reads back as the
// same text, and no value of a parameter turns non-finite.
#include "tests/fuzz/FuzzMarloHost.h"
#include "tests/fuzz/FuzzSupport.h"

#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/params/PX_ParaMan.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {
constexpr const char* kName = "state_text";
constexpr size_t kMaxText = 256 * 1024;
} // namespace

PX_FUZZ_TARGET(state_text) {
    FuzzSupport::prepareProcess();
    if (size > kMaxText) return 0;
    FuzzSupport::MarloHost& host = FuzzSupport::MarloHost::shared();
    host.begin();
    // A heap copy of exactly the input's bytes: the reader is bounded by the length it is given.
    std::vector<char> text(data, data + size);
    const int32_t mode = static_cast<int32_t>(size % 4);
    if (mode < 3) {
        host.core->setStateInfo(text.data(), static_cast<int32_t>(size), mode);
    } else {
        // A module preset as the editor sends it: a zero-terminated text for the tape module.
        PX_AudioObject* tape = host.core->findModule("Marlo");
        PX_ParaMan* manager = host.core->getParameterManager();
        FuzzSupport::check(tape && manager, kName, "the core has its tape module and parameter manager");
        std::string preset = FuzzSupport::textOf(data, size);
        manager->receive(nullptr, PX_ParaMan::kMessageModulePreset, tape->getModuleIndex(), preset.data());
    }
    host.block();

    for (uint32_t bits : host.values()) {
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        FuzzSupport::check(std::isfinite(value), kName, "no parameter value turns non-finite");
    }

    const std::string written = host.stateText();
    FuzzSupport::check(!written.empty(), kName, "the core writes a state text after any read");
    host.core->setStateInfo(written.c_str(), static_cast<int32_t>(written.size()), 1);
    host.block();
    const std::string again = host.stateText();
    FuzzSupport::check(again == written, kName, "write(read(text)) reads back as the same text");
    host.leftAsRestored(again == host.restoredText && host.values() == host.restoredValues);
    return 0;
}
