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
    const uint32_t next2 = s2.load(std::memory_order_relaxed) + 0x3336a4c3u; // the run's kStep2
    const uint32_t next1 = (s1.load(std::memory_order_relaxed) ^ 0x8c52fu) + next2;
    s2.store(next2, std::memory_order_relaxed);
    s1.store(next1, std::memory_order_relaxed);
    const float r = std::bit_cast<float>(0x3f800000u | (next1 & 0x007fffffu)) - 1.0f;
    return a + (b - a) * r;
}

// The generator with its state words held in locals over a run of draws: each next() is the
// value randomFloat(0, 1) would give at that point of the sequence; store() puts the words back.
// For loops that draw every sample; nothing else of the instance may draw between construction
// and store(). The run claims its stretch of the second word (an arithmetic sequence) up front,
// for as many draws as it expects: an instance that runs at the same time on another thread
// starts past that stretch and so draws other values, never a repeat of this run's noise. When
// nobody drew meanwhile, store() hands back what the run did not use, so that alone the
// sequence is exactly the one of randomFloat, draw by draw, whatever the estimate.
class PX_RandomRun {
public:
    explicit PX_RandomRun(int32_t expectedDraws) noexcept
        : claimed(static_cast<uint32_t>(expectedDraws > 0 ? expectedDraws : 0)),
          w2(PX_RandomState::s2.fetch_add(claimed * kStep2, std::memory_order_relaxed)), start2(w2),
          w1(PX_RandomState::s1.load(std::memory_order_relaxed)) {}
    float next() noexcept { return unit(nextBits()); }
    // The next state word itself; unit() makes it the value next() answers, so callers may turn
    // several draws into floats together.
    uint32_t nextBits() noexcept {
        w2 += kStep2;
        w1 = (w1 ^ 0x8c52fu) + w2;
        return w1;
    }
    // Two draws in one word: the first in the low 32 bits, the second in the high.
    uint64_t nextBitPair() noexcept {
        const uint32_t first = nextBits();
        return first | static_cast<uint64_t>(nextBits()) << 32;
    }
    static float unit(uint32_t bits) noexcept {
        return std::bit_cast<float>(0x3f800000u | (bits & 0x007fffffu)) - 1.0f;
    }
    void store() const noexcept {
        // A run that drew exactly what it claimed has nothing to hand back, and skips the
        // locked exchange.
        uint32_t untouched = start2 + claimed * kStep2;
        if (untouched != w2)
            PX_RandomState::s2.compare_exchange_strong(untouched, w2, std::memory_order_relaxed);
        PX_RandomState::s1.store(w1, std::memory_order_relaxed);
    }

private:
    static constexpr uint32_t kStep2 = 0x3336a4c3u;
    uint32_t claimed;
    uint32_t w2;
    uint32_t start2;
    uint32_t w1;
};

// Puts both state words back (0, 0 is the state at load), so that tests can replay a sequence.
inline void randomFloatSeed(uint32_t s1 = 0, uint32_t s2 = 0) noexcept {
    PX_RandomState::s1.store(s1, std::memory_order_relaxed);
    PX_RandomState::s2.store(s2, std::memory_order_relaxed);
}
