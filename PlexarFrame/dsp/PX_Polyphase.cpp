#include "PlexarFrame/dsp/PX_Polyphase.h"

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

// Runs the decimating kernel over `count` vectors, then packs the outputs (lanes 0/1 of each)
// pairwise into half as many vectors, ready for the next lower stage. count is even.
void downStageAndCompact(vf* v, int count, PX_PolyphaseState& state) {
    polyphaseDownFilter(v, count, state);
    for (int i = 0; i < count / 2; ++i) v[i] = lowHalves(v[2 * i], v[2 * i + 1]);
}

void writeHostFrames(float* left, float* right, const vf* v, int n, float scale) {
    for (int i = 0; i < n; ++i) {
        left[i] = v[i][0] * scale;
        right[i] = v[i][1] * scale;
    }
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

void polyphaseUpsample2x(float* work, const float* left, const float* right, int n,
                         PX_PolyphaseState& state) {
    if (n <= 0) return;
    checkAlignment(work, &state);
    vf* v = reinterpret_cast<vf*>(work);
    for (int i = 0; i < n; ++i) v[i] = _mm_setr_ps(left[i], right[i], left[i], right[i]);
    polyphaseUpFilter(v, n, state);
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

void polyphaseDownsample2x(float* left, float* right, float* work, int n, PX_PolyphaseState& stage1) {
    if (n <= 0) return;
    checkAlignment(work, &stage1);
    vf* v = reinterpret_cast<vf*>(work);
    polyphaseDownFilter(v, n, stage1);
    writeHostFrames(left, right, v, n, 0.5f);
}

void polyphaseDownsample4x(float* left, float* right, float* work, int n, PX_PolyphaseState& stage1,
                           PX_PolyphaseState& stage2) {
    if (n <= 0) return;
    checkAlignment(work, &stage1);
    checkAlignment(work, &stage2);
    vf* v = reinterpret_cast<vf*>(work);
    downStageAndCompact(v, 2 * n, stage2);
    polyphaseDownFilter(v, n, stage1);
    writeHostFrames(left, right, v, n, 0.25f);
}

void polyphaseDownsample8x(float* left, float* right, float* work, int n, PX_PolyphaseState& stage1,
                           PX_PolyphaseState& stage2, PX_PolyphaseState& stage3) {
    if (n <= 0) return;
    checkAlignment(work, &stage1);
    checkAlignment(work, &stage2);
    checkAlignment(work, &stage3);
    vf* v = reinterpret_cast<vf*>(work);
    downStageAndCompact(v, 4 * n, stage3);
    downStageAndCompact(v, 2 * n, stage2);
    polyphaseDownFilter(v, n, stage1);
    writeHostFrames(left, right, v, n, 0.125f);
}
