/*
 * Sets up, re-masks and clears the guarded ring of PX_MarloDelayLine. init allocates or reuses the
 * block, and resize narrows the active power-of-two length within it. clear zeroes that length and
 * places the write index, while release frees only a block the record owns.
 */
#include "PX_MarloDelayLine.h"

#include "PlexarFrame/PX_STD.h"

#include <cstring>

namespace {
bool isPowerOfTwo(int32_t n) {
    return n > 0 && (n & (n - 1)) == 0;
}

// The largest power of two not above n (n >= 1).
int32_t floorPowerOfTwo(int32_t n) {
    // Doubles p while it still fits twice into n: n = 100 gives 1, 2, 4, …, 64, since 128 would
    // exceed it.
    int32_t p = 1;
    while (p <= n / 2) p *= 2;
    return p;
}
} // namespace

void PX_MarloDelayLine::init(int32_t inMax) {
    PX_ASSERT(inMax > 0);
    PX_ASSERT(isPowerOfTwo(inMax));
    // A ring that already exists and is long enough keeps its larger size; only the mask shrinks
    // to inMax.
    if (!data || size < inMax) {
        release();
        float* block =
            static_cast<float*>(PX_MALLOC_ALIGNED((static_cast<size_t>(inMax) + 2) * sizeof(float), 16));
        block[0] = kGuardBefore;
        block[inMax + 1] = kGuardAfter;
        // data skips the leading guard word, which is why release frees data − 1.
        data = block + 1;
        size = inMax;
        owned = 1;
    }
    mask = inMax - 1;
    delay = inMax - 1;
    writeIndex = 0;
    lastValue = 0.0f;
    std::memset(data, 0, static_cast<size_t>(inMax) * sizeof(float));
}

void PX_MarloDelayLine::release() {
    if (data && owned) PX_FREE(data - 1);
    data = nullptr;
    delay = 0;
    size = 0;
    mask = 0;
    writeIndex = 0;
    lastValue = 0.0f;
    owned = 0;
}

void PX_MarloDelayLine::resize(int32_t length) {
    if (!data) return;
    if (length < 1 || length > size) length = size;
    // Example: 100 within a size of 256 becomes 64, so mask and delay are 63 and clear puts the
    // write index at 63.
    if (!isPowerOfTwo(length)) length = floorPowerOfTwo(length);
    mask = length - 1;
    delay = length - 1;
    clear();
}

void PX_MarloDelayLine::clear() {
    if (!data) return;
    std::memset(data, 0, (static_cast<size_t>(mask) + 1) * sizeof(float));
    writeIndex = delay < mask ? delay : mask;
    lastValue = 0.0f;
}
