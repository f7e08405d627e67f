// randomFloat: the one process-wide fast random number generator of the framework.
// The audio modules draw noise from it and the script function "rand" reads it. Two 32-bit
// state words, both 0 at load; no lock: calls from several threads may interleave, which only
// changes the sequence. any thread, realtime-safe.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

namespace PX_RandomState {
// Plain words in the design; relaxed atomics keep concurrent calls free of undefined behaviour
// without adding a lock or an ordering cost. Inline variables: one pair for the whole program,
// and the generator inlines into the tape's per-sample loops.
inline std::atomic<uint32_t> s1{0};
inline std::atomic<uint32_t> s2{0};
static_assert(std::atomic<uint32_t>::is_always_lock_free);
} // namespace PX_RandomState

// a + (b - a) x r with r in [0, 1): the next state's low 23 bits as the mantissa of a float in
// [1, 2), minus 1. randomFloat(a, a) returns a.
inline float randomFloat(float a, float b) noexcept {
    using namespace PX_RandomState;
    const uint32_t next2 = s2.load(std::memory_order_relaxed) + 0x3336a4c3u;
    const uint32_t next1 = (s1.load(std::memory_order_relaxed) ^ 0x8c52fu) + next2;
    s2.store(next2, std::memory_order_relaxed);
    s1.store(next1, std::memory_order_relaxed);
    const float r = std::bit_cast<float>(0x3f800000u | (next1 & 0x007fffffu)) - 1.0f;
    return a + (b - a) * r;
}

// The generator with its state words held in locals over a run of draws: each next() is the
// value randomFloat(0, 1) would give at that point of the sequence; store() puts the words back.
// For loops that draw every sample; nothing else may draw between construction and store().
class PX_RandomRun {
public:
    PX_RandomRun() noexcept
        : w1(PX_RandomState::s1.load(std::memory_order_relaxed)),
          w2(PX_RandomState::s2.load(std::memory_order_relaxed)) {}
    float next() noexcept { return unit(nextBits()); }
    // The next state word itself; unit() makes it the value next() answers, so callers may turn
    // several draws into floats together.
    uint32_t nextBits() noexcept {
        w2 += 0x3336a4c3u;
        w1 = (w1 ^ 0x8c52fu) + w2;
        return w1;
    }
    static float unit(uint32_t bits) noexcept {
        return std::bit_cast<float>(0x3f800000u | (bits & 0x007fffffu)) - 1.0f;
    }
    void store() const noexcept {
        PX_RandomState::s2.store(w2, std::memory_order_relaxed);
        PX_RandomState::s1.store(w1, std::memory_order_relaxed);
    }

private:
    uint32_t w1;
    uint32_t w2;
};

// Puts both state words back (0, 0 is the state at load), so that tests can replay a sequence.
inline void randomFloatSeed(uint32_t s1 = 0, uint32_t s2 = 0) noexcept {
    PX_RandomState::s1.store(s1, std::memory_order_relaxed);
    PX_RandomState::s2.store(s2, std::memory_order_relaxed);
}
