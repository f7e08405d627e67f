// The processor's CPUID instruction and what the operating system lets run, for the CPU
// identification (PlexarFrame/PX_CpuInfo). Plain queries without state: any thread, realtime-safe.
// On x86_64 CPUID always exists, and MMX, SSE and SSE2 are part of the architecture and always
// enabled by the operating system; no test instruction is ever executed and no signal handler
// is installed.
#pragma once

#include <cstdint>

namespace PX_Platform {

struct CpuidRegisters {
    uint32_t eax, ebx, ecx, edx;
};

// True when the processor has the CPUID instruction.
bool hasCpuid() noexcept;

// Executes CPUID for the leaf (sub-leaf 0). False, with all registers zero, when the processor
// does not implement the leaf (above the highest basic or extended leaf it reports).
bool cpuid(uint32_t leaf, CpuidRegisters& out) noexcept;

// Whether the operating system runs instructions of an extension (1 MMX, 2 SSE, 4 SSE2,
// 8 3DNow!). MMX, SSE and SSE2 always run here; 3DNow! is answered from its CPUID bit only.
// Any other value answers true.
bool cpuExtensionRuns(int extensionBit) noexcept;

} // namespace PX_Platform
