#include "PlexarFrame/runtime/PX_Isa.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {
PX_Isa detect() noexcept {
    __builtin_cpu_init(); // static initialisers may run before the run-time library's own
    PX_Isa level = PX_Isa::Sse2;
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl"))
        level = PX_Isa::Avx512;
    else if (__builtin_cpu_supports("avx2"))
        level = PX_Isa::Avx2;
    // PX_ISA=sse2 or avx2 in the environment holds the level there: for measurements, and for
    // tools that emulate a processor without all of its instructions.
    if (const char* cap = std::getenv("PX_ISA")) {
        if (std::strcmp(cap, "sse2") == 0) level = PX_Isa::Sse2;
        if (std::strcmp(cap, "avx2") == 0 && level == PX_Isa::Avx512) level = PX_Isa::Avx2;
    }
    return level;
}

// Worked out at load, so the audio thread never meets a first-use guard.
const PX_Isa kFastest = detect();
std::atomic<int32_t> requested{static_cast<int32_t>(PX_Isa::Avx512)};
} // namespace

namespace PX_IsaSelect {
PX_Isa fastest() noexcept {
    return kFastest;
}

PX_Isa current() noexcept {
    return static_cast<PX_Isa>(
        std::min(requested.load(std::memory_order_relaxed), static_cast<int32_t>(kFastest)));
}

void use(PX_Isa level) noexcept {
    requested.store(static_cast<int32_t>(level), std::memory_order_relaxed);
}
} // namespace PX_IsaSelect
