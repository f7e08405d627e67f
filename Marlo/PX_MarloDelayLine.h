// PX_MarloDelayLine: the power-of-two ring delay line of the tape engine (tape, bump and gap
// delays). Field for field the framework's sample delay record: the ring is one tracked,
// 16-byte aligned allocation of size + 2 floats with the guard values 1337.0 before and 1138.0
// after it. The record is plain data inside the module's state block; the ring belongs to the
// record while `owned` is set and is freed only by `release` (set-up thread, never while the
// module processes). Writes and reads are audio thread, realtime-safe.
#pragma once

#include <cstdint>

struct PX_MarloDelayLine {
    static constexpr float kGuardBefore = 1337.0f;
    static constexpr float kGuardAfter = 1138.0f;

    float* data;        // the first ring word (the allocation starts one float before it)
    int32_t delay;      // integer part of the last fractional read
    int32_t size;       // allocated ring length
    int32_t mask;       // active ring length − 1 (2^k − 1, at most size − 1)
    int32_t writeIndex; // next slot to write, always masked
    float lastValue;
    int16_t owned; // the ring is this record's allocation
    int16_t padding;

    // Allocates a ring of n floats (n a power of two above 0), zeroed, mask and delay n − 1,
    // write index 0. A ring already allocated with at least n floats is kept and only re-masked
    // and cleared, so the set-up can be repeated without allocating again. n below 1 fails the
    // assertion "inMax > 0", a length that is not a power of two the assertion on its mask.
    // Set-up thread, allocates.
    void init(int32_t inMax);
    // Frees the ring when the record owns it and clears the record. Set-up thread.
    void release();
    bool isAllocated() const { return data != nullptr; }

    // Re-masks the ring to `length` (a power of two, at most the allocated size: a larger or
    // malformed length takes the largest power of two within the size), sets the delay and
    // the mask to length − 1, clears the active part and puts the write index at
    // min(delay, mask). Nothing happens without a ring. audio thread, realtime-safe.
    void resize(int32_t length);
    // Zeroes the active part of the ring (the length is kept), write index min(delay, mask),
    // last value 0. audio thread, realtime-safe.
    void clear();

    void write(float x) {
        data[writeIndex & mask] = x;
        writeIndex = (writeIndex + 1) & mask;
    }
    // The sample d samples behind the newest one (d >= 0), interpolated linearly between the
    // two neighbours; stores the integer part of d as the delay.
    float read(float d) {
        const int32_t i = static_cast<int32_t>(d);
        delay = i;
        const float s0 = data[(writeIndex - 1 - i) & mask];
        const float s1 = data[(writeIndex - 2 - i) & mask];
        return s0 + (s1 - s0) * (d - static_cast<float>(i));
    }
};
