// PX_Polyphase: stereo 2x, 4x and 8x up- and downsamplers made of polyphase IIR half-band stages.
// Each stage splits into two all-pass branches (cascades of first-order sections in z^-2) whose
// outputs are interleaved (up) or summed (down). One SSE vector carries left and right of both
// branches, so each section is one four-lane operation. The caller owns and zeroes the stage
// states and the work buffer (interleaved left/right floats, 16-byte aligned, sized for the
// highest rate). Stateless otherwise: audio thread, realtime-safe; nothing is allocated.
#pragma once

#include "PlexarFrame/runtime/PX_math.h"

// The running state of one stage: s0 (the previous input) and s1 .. sN (the previous output of
// each section), N = 2 for an upsampler stage and 6 for a downsampler stage. The block is sized
// for the larger use (56 floats), so one layout serves both; zeroed it is a silent history.
struct alignas(16) PX_PolyphaseState {
    vf s[14];
};
static_assert(sizeof(PX_PolyphaseState) == 56 * sizeof(float), "a stage state is 56 floats");

// Lanes 0 and 1 of every vector belong to branch 0 (left, right), lanes 2 and 3 to branch 1.
namespace PX_Polyphase {
inline constexpr int kUpSections = 2;
inline constexpr int kDownSections = 6;
inline constexpr vf kInterpolation[kUpSections] = {
    {0.120732121f, 0.120732121f, 0.390362173f, 0.390362173f},
    {0.663202047f, 0.663202047f, 0.890786827f, 0.890786827f},
};
inline constexpr vf kDecimation[kDownSections] = {
    {0.036681503f, 0.036681503f, 0.136547625f, 0.136547625f},
    {0.274631768f, 0.274631768f, 0.423138618f, 0.423138618f},
    {0.561098993f, 0.561098993f, 0.677540064f, 0.677540064f},
    {0.769741833f, 0.769741833f, 0.839889646f, 0.839889646f},
    {0.892260790f, 0.892260790f, 0.931541979f, 0.931541979f},
    {0.962094545f, 0.962094545f, 0.987816393f, 0.987816393f},
};
} // namespace PX_Polyphase

// One stage's kernel with its state held in locals, one vector at a time: for callers that run a
// stage inside their own per-sample loop. `step` does to one vector exactly what the kernels
// below do to each vector in turn; `store` puts the state back.
struct PX_PolyphaseUp {
    vf s0, s1, s2;
    explicit PX_PolyphaseUp(const PX_PolyphaseState& state)
        : s0(state.s[0]), s1(state.s[1]), s2(state.s[2]) {}
    vf step(vf v) {
        const vf t1 = (v - s1) * PX_Polyphase::kInterpolation[0] + s0;
        const vf t2 = (t1 - s2) * PX_Polyphase::kInterpolation[1] + s1;
        s2 = t2;
        s1 = t1;
        s0 = v;
        return t2;
    }
    void store(PX_PolyphaseState& state) const {
        state.s[0] = s0;
        state.s[1] = s1;
        state.s[2] = s2;
    }
};

struct PX_PolyphaseDown {
    vf s0, s1, s2, s3, s4, s5, s6;
    explicit PX_PolyphaseDown(const PX_PolyphaseState& state)
        : s0(state.s[0]), s1(state.s[1]), s2(state.s[2]), s3(state.s[3]), s4(state.s[4]), s5(state.s[5]),
          s6(state.s[6]) {}
    vf step(vf v) {
        const vf* c = PX_Polyphase::kDecimation;
        const vf t1 = (v - s1) * c[0] + s0;
        s0 = v;
        const vf t2 = (t1 - s2) * c[1] + s1;
        s1 = t1;
        const vf t3 = (t2 - s3) * c[2] + s2;
        s2 = t2;
        const vf t4 = (t3 - s4) * c[3] + s3;
        s3 = t3;
        const vf t5 = (t4 - s5) * c[4] + s4;
        s4 = t4;
        const vf t6 = (t5 - s6) * c[5] + s5;
        s5 = t5;
        const vf p = s6;
        s6 = t6;
        // branch 1's result for the previous odd frame, lanes 2 and 3 of p, onto both halves
        return t6 + _mm_movehl_ps(p, p);
    }
    void store(PX_PolyphaseState& state) const {
        state.s[0] = s0;
        state.s[1] = s1;
        state.s[2] = s2;
        state.s[3] = s3;
        state.s[4] = s4;
        state.s[5] = s5;
        state.s[6] = s6;
    }
};

// Every operation below does nothing for a frame count of 0 or less. The work buffer and the
// states must be 16-byte aligned: a misaligned one fails the assertion "bad memory alignment"
// (logged and thrown) before anything is touched. The host channel buffers need no alignment.

// The interpolating kernel: each vector runs through the two sections of the interpolation set;
// afterwards lanes 0/1 hold branch 0's output and lanes 2/3 branch 1's.
void polyphaseUpFilter(vf* vectors, int count, PX_PolyphaseState& state);

// The decimating kernel: each vector holds two consecutive high-rate frames (lanes 0/1 the
// earlier, lanes 2/3 the later). Afterwards lanes 0/1 hold the stage's output frame: branch 0 on
// the even frame plus branch 1's result for the previous odd frame (unscaled, DC gain 2).
void polyphaseDownFilter(vf* vectors, int count, PX_PolyphaseState& state);

// n frames of the two host channels become 2n interleaved frames of the work buffer.
void polyphaseUpsample2x(float* work, const float* left, const float* right, int n, PX_PolyphaseState& state);

// In place: the first m interleaved frames of the work buffer become 2m frames.
void polyphaseUpsampleStage(float* work, int m, PX_PolyphaseState& state);

// 2n, 4n or 8n interleaved frames of the work buffer become n frames in the two host channels.
// The work buffer is only read. stage1 delivers host-rate frames, stage3 receives 8x frames.
// Never inlined: a caller's loops around them would take vector registers their filter states
// need (every state of the 8x stages is loop-carried).
[[gnu::noinline]] void polyphaseDownsample2x(float* left, float* right, float* work, int n,
                                             PX_PolyphaseState& stage1);
[[gnu::noinline]] void polyphaseDownsample4x(float* left, float* right, float* work, int n,
                                             PX_PolyphaseState& stage1, PX_PolyphaseState& stage2);
[[gnu::noinline]] void polyphaseDownsample8x(float* left, float* right, float* work, int n,
                                             PX_PolyphaseState& stage1, PX_PolyphaseState& stage2,
                                             PX_PolyphaseState& stage3);
