// Shared pieces of the fuzz targets: the process set-up (a temporary home, a silent debug log and
// standard output), the property check that turns a broken property into a finding, and the
// macro that names a target. Built two ways: with libFuzzer (each target its own program, entry
// LLVMFuzzerTestOneInput) and with PX_FUZZ_REPLAY into one ordinary test program that feeds the
// stored inputs to every target (FuzzReplayMain.cpp). One thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace FuzzSupport {

// Once per process: HOME, TMPDIR and XDG_* point at a fresh temporary folder (removed at exit; in /dev/shm
// when it is there), the debug log and standard output go nowhere, unless PX_FUZZ_VERBOSE is set
// in the environment.
void prepareProcess();

// A broken property: one line on stderr, then abort(), which libFuzzer and the replay report.
[[noreturn]] void propertyFailed(const char* target, const char* what);

inline void check(bool holds, const char* target, const char* what) {
    if (!holds) propertyFailed(target, what);
}

// The input as a zero-terminated text (bytes behind a zero stay in it).
inline std::string textOf(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// The index-th float of the input read as 4-byte floats; 0 beyond its end.
inline float floatAt(const uint8_t* data, size_t size, size_t index) {
    float v = 0.0f;
    if ((index + 1) * 4 <= size) std::memcpy(&v, data + index * 4, 4);
    return v;
}

using TargetFunction = int (*)(const uint8_t* data, size_t size);

// The replay's table of targets, filled by the registrations below.
struct Registration {
    Registration(const char* name, TargetFunction function);
    const char* name;
    TargetFunction function;
    Registration* next;
};
Registration* registeredTargets();

} // namespace FuzzSupport

// PX_FUZZ_TARGET(name) opens the definition of a target's entry: LLVMFuzzerTestOneInput under
// libFuzzer, a registered function of the replay otherwise.
#ifdef PX_FUZZ_REPLAY
#define PX_FUZZ_TARGET(name)                                                                                 \
    static int fuzzOne_##name(const uint8_t* data, size_t size);                                             \
    static const FuzzSupport::Registration fuzzRegistration_##name(#name, fuzzOne_##name);                   \
    static int fuzzOne_##name(const uint8_t* data, size_t size)
#else
#define PX_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
#endif
