#include "PlexarFrame/dsp/PX_Polyphase.h"

#include "PlexarFrame/runtime/PX_Isa.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cstdint>
#include <xmmintrin.h>

namespace {

bool isAligned16(const void* p) {
    return (reinterpret_cast<uintptr_t>(p) & 15u) == 0;
}

// Checked on every entry, before anything is written: an aligned SSE load from a misaligned
// address would fault, and the check costs one test per call, not per sample.
void checkAlignment(const void* work, const void* state) {
    PX_ASSERT(isAligned16(work) && isAligned16(state) && "bad memory alignment");
}

// Lanes 0 and 1 of a, then lanes 0 and 1 of b.
inline vf lowHalves(vf a, vf b) {
    return _mm_movelh_ps(a, b);
}

// Host frame i from lanes 0/1 of a stage's output, scaled by the factor's gain.
void writeHostFrame(float* left, float* right, int i, vf v, float scale) {
    left[i] = v[0] * scale;
    right[i] = v[1] * scale;
}

} // namespace

void polyphaseUpFilter(vf* vectors, int count, PX_PolyphaseState& state) {
    PX_PolyphaseUp kernel(state);
    for (int i = 0; i < count; ++i) vectors[i] = kernel.step(vectors[i]);
    kernel.store(state);
}

void polyphaseDownFilter(vf* vectors, int count, PX_PolyphaseState& state) {
    PX_PolyphaseDown kernel(state);
    for (int i = 0; i < count; ++i) vectors[i] = kernel.step(vectors[i]);
    kernel.store(state);
}

void polyphaseUpsampleStage(float* work, int m, PX_PolyphaseState& state) {
    if (m <= 0) return;
    checkAlignment(work, &state);
    vf* v = reinterpret_cast<vf*>(work);
    // Backwards, so that frame j (floats 2j, 2j+1) is read before vector j (floats 4j..4j+3)
    // overwrites anything not yet read.
    for (int j = m - 1; j >= 0; --j) {
        const float l = work[2 * j];
        const float r = work[2 * j + 1];
        v[j] = _mm_setr_ps(l, r, l, r);
    }
    polyphaseUpFilter(v, m, state);
}

namespace {
[[gnu::always_inline]] inline void polyphaseUpsample2xBody(float* work, const float* left, const float* right,
                                                           int n, PX_PolyphaseState& state) {
    if (n <= 0) return;
    checkAlignment(work, &state);
    vf* v = reinterpret_cast<vf*>(work);
    for (int i = 0; i < n; ++i) v[i] = _mm_setr_ps(left[i], right[i], left[i], right[i]);
    polyphaseUpFilter(v, n, state);
}

[[gnu::always_inline]] inline void polyphaseDownsample2xBody(float* left, float* right, float* work, int n,
                                                             PX_PolyphaseState& stage1) {
    if (n <= 0) return;
    checkAlignment(work, &stage1);
    const vf* v = reinterpret_cast<const vf*>(work);
    PX_PolyphaseDown k1(stage1);
    for (int i = 0; i < n; ++i) writeHostFrame(left, right, i, k1.step(v[i]), 0.5f);
    k1.store(stage1);
}

// The stages of a 4x and 8x downsampler run in one loop, skewed by a host frame from one stage to
// the next: pass i runs the highest-rate stage on host frame i, the next stage on frame i − 1 and
// the host-rate stage on frame i − 2 (i − 1 for 4x). Each stage steps over the same vectors in
// the same order as a pass of its own over the block would, so the results are the same; within
// a pass the stages depend on nothing of each other, so their filter chains, each a long series
// of sections, overlap in time instead of waiting for one another frame by frame.
[[gnu::always_inline]] inline void polyphaseDownsample4xBody(float* left, float* right, float* work, int n,
                                                             PX_PolyphaseState& stage1,
                                                             PX_PolyphaseState& stage2) {
    if (n <= 0) return;
    checkAlignment(work, &stage1);
    checkAlignment(work, &stage2);
    const vf* v = reinterpret_cast<const vf*>(work);
    PX_PolyphaseDown k2(stage2), k1(stage1);
    vf a0 = _mm_setzero_ps(), a1 = a0; // stage 2's outputs for the frame stage 1 takes next
    const auto high = [&](int i) {
        a0 = k2.step(v[2 * i]);
        a1 = k2.step(v[2 * i + 1]);
    };
    const auto host = [&](int i) { writeHostFrame(left, right, i, k1.step(lowHalves(a0, a1)), 0.25f); };
    high(0);
    for (int i = 1; i < n; ++i) {
        host(i - 1);
        high(i);
    }
    host(n - 1);
    k2.store(stage2);
    k1.store(stage1);
}

[[gnu::always_inline]] inline void polyphaseDownsample8xBody(float* left, float* right, float* work, int n,
                                                             PX_PolyphaseState& stage1,
                                                             PX_PolyphaseState& stage2,
                                                             PX_PolyphaseState& stage3) {
    if (n <= 0) return;
    checkAlignment(work, &stage1);
    checkAlignment(work, &stage2);
    checkAlignment(work, &stage3);
    const vf* v = reinterpret_cast<const vf*>(work);
    PX_PolyphaseDown k3(stage3), k2(stage2), k1(stage1);
    vf a0 = _mm_setzero_ps(), a1 = a0, a2 = a0, a3 = a0; // stage 3's outputs for the frame stage 2 takes next
    vf b0 = a0, b1 = a0;                                 // stage 2's outputs for the frame stage 1 takes next
    const auto high = [&](int i) {
        a0 = k3.step(v[4 * i]);
        a1 = k3.step(v[4 * i + 1]);
        a2 = k3.step(v[4 * i + 2]);
        a3 = k3.step(v[4 * i + 3]);
    };
    const auto middle = [&] {
        b0 = k2.step(lowHalves(a0, a1));
        b1 = k2.step(lowHalves(a2, a3));
    };
    const auto host = [&](int i) { writeHostFrame(left, right, i, k1.step(lowHalves(b0, b1)), 0.125f); };
    high(0);
    if (n > 1) {
        middle();
        high(1);
    }
    for (int i = 2; i < n; ++i) {
        host(i - 2);
        middle();
        high(i);
    }
    if (n > 1) host(n - 2);
    middle();
    host(n - 1);
    k3.store(stage3);
    k2.store(stage2);
    k1.store(stage1);
}
} // namespace

// The resamplers of the signal path compiled for the instruction set in use (PX_Isa).
PX_ISA_DISPATCH(void, polyphaseUpsample2x, polyphaseUpsample2xBody,
                (float* work, const float* left, const float* right, int n, PX_PolyphaseState& state),
                (work, left, right, n, state))
PX_ISA_DISPATCH(void, polyphaseDownsample2x, polyphaseDownsample2xBody,
                (float* left, float* right, float* work, int n, PX_PolyphaseState& stage1),
                (left, right, work, n, stage1))
PX_ISA_DISPATCH(void, polyphaseDownsample4x, polyphaseDownsample4xBody,
                (float* left, float* right, float* work, int n, PX_PolyphaseState& stage1,
                 PX_PolyphaseState& stage2),
                (left, right, work, n, stage1, stage2))
PX_ISA_DISPATCH(void, polyphaseDownsample8x, polyphaseDownsample8xBody,
                (float* left, float* right, float* work, int n, PX_PolyphaseState& stage1,
                 PX_PolyphaseState& stage2, PX_PolyphaseState& stage3),
                (left, right, work, n, stage1, stage2, stage3))
