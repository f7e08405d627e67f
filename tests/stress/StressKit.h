// What the stress program's cases share: their length, and a small random generator per thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace StressKit {

// PX_STRESS_SECONDS, the length of each case; 4 without it.
inline double stressSeconds() {
    const char* text = std::getenv("PX_STRESS_SECONDS");
    const double seconds = text ? std::atof(text) : 0.0;
    return seconds > 0.0 ? seconds : 4.0;
}

// The time `seconds` from now.
inline std::chrono::steady_clock::time_point deadline(double seconds) {
    return std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double>(seconds));
}

// A small generator per thread (no shared state between the threads of a stress).
struct Random {
    explicit Random(uint64_t seed) : state(seed * 0x9e3779b97f4a7c15ull + 1) {}
    uint32_t next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    }
    int32_t below(int32_t n) { return static_cast<int32_t>(next() % static_cast<uint32_t>(n)); }
    float unit() { return static_cast<float>(next() & 0xffffff) / 16777216.0f; }
    uint64_t state;
};

} // namespace StressKit
