// PX_CpuInfo: what the processor is (vendor, family, model, stepping, a model name) and which of
// the extensions MMX, SSE, SSE2 and 3DNow! it reports and the operating system lets run. The
// plug-in core asks once while it initialises and picks its processing level from SSE2.
// No shared state: every call queries the processor anew. any thread, realtime-safe.
#pragma once

#include <cstddef>
#include <cstdint>

// Extension bits of PX_CpuInfo::features, osSupport and checks.
enum PX_CpuExtension : int32_t {
    kCpuMMX = 1,
    kCpuSSE = 2,
    kCpuSSE2 = 4,
    kCpu3DNow = 8,
};

struct PX_CpuInfo {
    char vendor[13];    // CPUID leaf 0 (EBX, EDX, ECX), zero-terminated
    char modelName[30]; // from getCpuModelName, zero-terminated
    int32_t family;     // display family: base family, plus the extended family when it is 15
    int32_t model;      // display model: base model, plus the extended model for families 6, 15
    int32_t stepping;
    int32_t features;  // extension bits the processor reports
    int32_t osSupport; // extension bits that also run under the operating system
    int32_t checks;    // the extension bits that were tested: always 15
};

// True when the processor has the CPUID instruction.
bool hasCpuid();

// True when the operating system runs instructions of the extension (a PX_CpuExtension bit);
// any other value answers true.
bool osSupports(int32_t extensionBit);

// The features word (0 without CPUID); fills the record when one is given, and leaves it
// untouched without CPUID.
int32_t getCpuInfo(PX_CpuInfo* info);

// The same from the raw CPUID answers: the 12 vendor characters of leaf 0, the signature (EAX)
// and feature flags (EDX) of leaf 1, and the extended feature flags (EDX of leaf 0x80000001, 0
// when the processor has none). 3DNow! runs exactly when its bit is reported.
int32_t decodeCpuInfo(const char* vendor12, uint32_t signature, uint32_t featureFlags, uint32_t extendedFlags,
                      PX_CpuInfo* info);

// Writes the model name of the family and model for the vendor ("Unknown" when the table has no
// entry), cut to fit nameSize bytes with its terminator. A null vendor names nothing known.
void getCpuModelName(int32_t family, int32_t model, const char* vendor, char* name, int nameSize);

template <std::size_t N>
void getCpuModelName(int32_t family, int32_t model, const char* vendor, char (&name)[N]) {
    getCpuModelName(family, model, vendor, name, static_cast<int>(N));
}
