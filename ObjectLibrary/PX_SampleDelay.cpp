#include "PX_SampleDelay.h"

#include "PlexarFrame/PX_STD.h"

#include <cstring>

PX_SampleDelay::PX_SampleDelay(int32_t inMax) {
    init(inMax);
}

PX_SampleDelay::PX_SampleDelay(int32_t inMax, float* ring) {
    PX_ASSERT(inMax > 0);
    if (!ring) {
        PX_STD::print("PX_SampleDelay: no ring given for %d samples, the line stays empty\n", inMax);
        return;
    }
    data = ring;
    max = inMax;
    mask = inMax - 1;
    len = inMax - 1;
    clear();
}

PX_SampleDelay::~PX_SampleDelay() {
    release();
}

void PX_SampleDelay::init(int32_t inMax) {
    PX_ASSERT(inMax > 0);
    if (!(data && owned && max == inMax)) {
        release();
        float* block =
            static_cast<float*>(PX_MALLOC_ALIGNED((static_cast<std::size_t>(inMax) + 2) * sizeof(float), 16));
        block[0] = kGuardBefore;
        block[static_cast<std::size_t>(inMax) + 1] = kGuardAfter;
        data = block + 1;
        max = inMax;
        owned = 1;
    }
    mask = inMax - 1;
    len = inMax - 1;
    pos = 0;
    lastValue = 0.0f;
    std::memset(data, 0, static_cast<std::size_t>(inMax) * sizeof(float));
}

void PX_SampleDelay::release() {
    if (data && owned) PX_FREE(data - 1);
    data = nullptr;
    len = 0;
    max = 0;
    mask = 0;
    pos = 0;
    lastValue = 0.0f;
    owned = 0;
}

int32_t PX_SampleDelay::set(int32_t inLen, int32_t newmask) {
    PX_ASSERT(inLen >= 0);
    if (newmask >= 0) {
        PX_ASSERT(newmask <= max);
        // Bits 0 upward: once a cleared bit is seen, no set bit may follow.
        bool foundZero = false;
        for (int bit = 0; bit < 31; ++bit) {
            if (newmask & (1 << bit)) {
                PX_ASSERT(!foundZero);
            } else {
                foundZero = true;
            }
        }
        // A mask equal to the ring size would reach one slot past the ring.
        PX_ASSERT(newmask < max);
        mask = newmask;
    }
    if (inLen > mask) {
        PX_STD::print("sampleDelay::set(): inLen (%d) >= mask (%d)\n", inLen, mask);
        len = mask;
    } else {
        len = inLen;
    }
    return len;
}

void PX_SampleDelay::clear() {
    if (data) std::memset(data, 0, (static_cast<std::size_t>(mask) + 1) * sizeof(float));
    pos = (len > mask ? mask : len) & mask;
    lastValue = 0.0f;
}

void PX_SampleDelay::writeBlock(const float* in, int32_t frames) {
    if (!data || !in) return;
    for (int32_t i = 0; i < frames; ++i) write(in[i]);
}

void PX_SampleDelay::delayBlock(const float* in, float* out, int32_t frames, int32_t latency) {
    if (!data || !in || !out) return;
    if (latency <= 0) {
        for (int32_t i = 0; i < frames; ++i) {
            const float x = in[i];
            write(x);
            out[i] = x;
        }
        return;
    }
    len = latency - 1 <= mask ? latency - 1 : mask;
    for (int32_t i = 0; i < frames; ++i) out[i] = read(in[i]);
}
