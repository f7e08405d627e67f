// Throughput of the polyphase half-band oversampler: stereo 64-frame host blocks, as the tape
// process runs them, up- and downsampled at 2x, 4x and 8x. Items are host frames.
#include "PlexarFrame/dsp/PX_Polyphase.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <xmmintrin.h>

namespace {

constexpr int kBlock = 64;

struct alignas(16) Bench {
    PX_PolyphaseState up1{}, up2{}, up3{}, down1{}, down2{}, down3{};
    alignas(16) float work[kBlock * 8 * 2];
    float left[kBlock], right[kBlock];

    Bench() {
        // Flush-to-zero and denormals-are-zero, as the host process entry sets them per block.
        _mm_setcsr(_mm_getcsr() | 0x8040);
        for (int i = 0; i < kBlock; ++i) {
            left[i] = std::sin(0.1f * static_cast<float>(i));
            right[i] = std::cos(0.1f * static_cast<float>(i));
        }
        for (int i = 0; i < kBlock * 16; ++i) work[i] = std::sin(0.01f * static_cast<float>(i));
    }
};

void upsample(benchmark::State& state) {
    const int factor = static_cast<int>(state.range(0));
    Bench b;
    for (auto _ : state) {
        polyphaseUpsample2x(b.work, b.left, b.right, kBlock, b.up1);
        if (factor >= 4) polyphaseUpsampleStage(b.work, 2 * kBlock, b.up2);
        if (factor == 8) polyphaseUpsampleStage(b.work, 4 * kBlock, b.up3);
        benchmark::DoNotOptimize(b.work);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

void downsample(benchmark::State& state) {
    const int factor = static_cast<int>(state.range(0));
    Bench b;
    for (auto _ : state) {
        if (factor == 2) polyphaseDownsample2x(b.left, b.right, b.work, kBlock, b.down1);
        if (factor == 4) polyphaseDownsample4x(b.left, b.right, b.work, kBlock, b.down1, b.down2);
        if (factor == 8) polyphaseDownsample8x(b.left, b.right, b.work, kBlock, b.down1, b.down2, b.down3);
        benchmark::DoNotOptimize(b.left);
        benchmark::DoNotOptimize(b.right);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

} // namespace

BENCHMARK(upsample)->Arg(2)->Arg(4)->Arg(8);
BENCHMARK(downsample)->Arg(2)->Arg(4)->Arg(8);
