/*
 * Answers the CPU queries through the cpuid.h helpers of GCC and Clang, which check the highest
 * leaf the processor reports before they run CPUID; only the 3DNow! query reads registers.
 */
#include "platform/PX_Cpu.h"

#include <cpuid.h>

namespace PX_Platform {

bool hasCpuid() noexcept {
    return __get_cpuid_max(0, nullptr) != 0;
}

bool cpuid(uint32_t leaf, CpuidRegisters& out) noexcept {
    out = {};
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid_count(leaf, 0, &a, &b, &c, &d)) return false;
    out = {a, b, c, d};
    return true;
}

bool cpuExtensionRuns(int extensionBit) noexcept {
    if (extensionBit != 8) return true;
    CpuidRegisters extended{};
    // The EAX of leaf 0x80000000 holds the highest extended leaf, so a clear top bit means there
    // are no extended leaves to read.
    if (!cpuid(0x80000000u, extended) || !(extended.eax & 0x80000000u)) return false;
    if (!cpuid(0x80000001u, extended)) return false;
    return (extended.edx & (1u << 31)) != 0;
}

} // namespace PX_Platform
