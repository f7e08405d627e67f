#include "ObjectLibrary/PX_SampleDelay.h"

#include "PlexarFrame/runtime/PX_STD.h"
#include "platform/PX_Pages.h"

#include <algorithm>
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
    written = inMax; // the caller's ring may hold anything
    clear();
}

PX_SampleDelay::~PX_SampleDelay() {
    release();
}

void PX_SampleDelay::init(int32_t inMax) {
    PX_ASSERT(inMax > 0);
    if (data && owned && max == inMax) {
        std::memset(data, 0, static_cast<std::size_t>(written) * sizeof(float));
    } else {
        release();
        // A fresh block comes zeroed from the allocator: a long ring is not written here a second
        // time, and its pages are touched only when something uses them.
        float* block =
            static_cast<float*>(PX_CALLOC_ALIGNED((static_cast<std::size_t>(inMax) + 2) * sizeof(float), 16));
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
    written = 0;
}

void PX_SampleDelay::touch() {
    if (!data) return;
    // The system's batch first; else one word per page, rewritten as it is: either way the
    // page is the process's own afterwards.
    if (PX_Platform::populatePages(data, static_cast<std::size_t>(max) * sizeof(float))) return;
    constexpr std::size_t kPageFloats = 4096 / sizeof(float);
    volatile float* ring = data;
    for (std::size_t i = 0; i < static_cast<std::size_t>(max); i += kPageFloats) ring[i] = ring[i];
    ring[max - 1] = ring[max - 1];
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
    written = 0;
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
    // Only slots some write may have reached: a long ring cleared again before anything ran
    // through it costs nothing.
    const int32_t slots = written < mask + 1 ? written : mask + 1;
    if (data && slots > 0) std::memset(data, 0, static_cast<std::size_t>(slots) * sizeof(float));
    if (written <= mask + 1) written = 0;
    pos = (len > mask ? mask : len) & mask;
    lastValue = 0.0f;
}

void PX_SampleDelay::writeBlock(const float* in, int32_t frames) {
    if (!data || !in || frames <= 0) return;
    // Only the last mask + 1 frames stay; they go in as at most two runs, up to the ring's end
    // and on from its start.
    const int32_t size = mask + 1;
    int32_t at = pos & mask;
    if (frames > size) {
        at = (at + (frames - size)) & mask;
        in += frames - size;
        frames = size;
    }
    markWritten();
    const int32_t first = std::min(frames, size - at);
    std::memcpy(data + at, in, static_cast<std::size_t>(first) * sizeof(float));
    std::memcpy(data, in + first, static_cast<std::size_t>(frames - first) * sizeof(float));
    pos = (at + frames) & mask;
}

void PX_SampleDelay::delayBlock(const float* in, float* out, int32_t frames, int32_t latency) {
    if (!data || !in || !out) return;
    markWritten();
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
