#include "PX_Random.h"

#include <atomic>
#include <bit>

namespace {
// Plain words in the design; relaxed atomics keep concurrent calls free of undefined
// behaviour without adding a lock or an ordering cost.
std::atomic<uint32_t> g_s1{0};
std::atomic<uint32_t> g_s2{0};
} // namespace

float randomFloat(float a, float b) noexcept {
    const uint32_t s2 = g_s2.load(std::memory_order_relaxed) + 0x3336a4c3u;
    const uint32_t s1 = (g_s1.load(std::memory_order_relaxed) ^ 0x8c52fu) + s2;
    g_s2.store(s2, std::memory_order_relaxed);
    g_s1.store(s1, std::memory_order_relaxed);
    const float r = std::bit_cast<float>(0x3f800000u | (s1 & 0x007fffffu)) - 1.0f;
    return a + (b - a) * r;
}

void randomFloatSeed(uint32_t s1, uint32_t s2) noexcept {
    g_s1.store(s1, std::memory_order_relaxed);
    g_s2.store(s2, std::memory_order_relaxed);
}
