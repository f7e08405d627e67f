// The oversampled stages of the tape module alone, without the framework around them: the tape
// core over the 128 samples of one 16-frame grid step at F = 8, and the Studio and Delay stages
// over the 64 delay-stage samples of one step. The engine is set up as the block set-up sets it
// at 48 kHz with every parameter at its default (the tape tests' engine), and run for a while
// first so that the bias fade-in rests and the core takes its steady path. "ns/sample" is per
// sample of the stage's own rate. Beside them the input guard over one grid step of both channels,
// "ns/sample" per host frame, to hold against the whole effect's cost per frame (PX_Marlo_bench).
#include "Marlo/PX_MarloCore.h"
#include "Marlo/PX_MarloFrontEnd.h"
#include "tests/tape/TapeEngineKit.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <xmmintrin.h>

namespace {

constexpr int32_t kCoreSamples = 128;
constexpr int32_t kDelaySamples = 64;

class Engine {
public:
    Engine() {
        _mm_setcsr(_mm_getcsr() | 0x8040); // flush to zero, denormals are zero
        engine.compute();
        uint32_t seed = 777u;
        for (float& w : work) {
            seed = seed * 1664525u + 1013904223u;
            w = static_cast<float>(seed >> 8) / static_cast<float>(1u << 23) - 1.0f;
        }
        for (int32_t i = 0; i < 20000; ++i) core();
    }

    void core() {
        std::memcpy(state->work, work, sizeof(work));
        PX_MarloCore::tapeCore(*state, state->work, kCoreSamples);
    }
    void studio() { PX_MarloCore::studioDelayStage(*state, state->work, kDelaySamples); }
    void echo() { PX_MarloCore::echoDelayStage(*state, 4, state->work, kDelaySamples); }

    TapeTest::Engine engine{48000.0f};
    PX_MarloState* state = &*engine.state;
    float work[2 * kCoreSamples];
};

void runStage(benchmark::State& bench, void (Engine::*stage)(), int32_t samples) {
    Engine engine;
    for (auto _ : bench) {
        (engine.*stage)();
        benchmark::DoNotOptimize(engine.state->work[0]);
    }
    bench.counters["ns/sample"] =
        benchmark::Counter(static_cast<double>(bench.iterations()) * samples,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void TapeCore(benchmark::State& bench) {
    runStage(bench, &Engine::core, kCoreSamples);
}
void StudioDelayStage(benchmark::State& bench) {
    runStage(bench, &Engine::studio, kDelaySamples);
}
void EchoDelayStage(benchmark::State& bench) {
    runStage(bench, &Engine::echo, kDelaySamples);
}

// The guard's input: a tone with noise, never a bad sample, as almost every block a host sends.
void InputGuard(benchmark::State& bench) {
    constexpr int32_t kFrames = 16;
    alignas(16) float left[kFrames];
    alignas(16) float right[kFrames];
    uint32_t seed = 777u;
    for (int32_t f = 0; f < kFrames; ++f) {
        seed = seed * 1664525u + 1013904223u;
        left[f] = static_cast<float>(seed >> 8) / static_cast<float>(1u << 23) - 1.0f;
        right[f] = 0.5f * left[f];
    }
    for (auto _ : bench) {
        PX_MarloFrontEnd::guardInput(left, right, kFrames);
        benchmark::DoNotOptimize(left);
        benchmark::DoNotOptimize(right);
        benchmark::ClobberMemory();
    }
    bench.counters["ns/sample"] =
        benchmark::Counter(static_cast<double>(bench.iterations()) * kFrames,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(TapeCore);
BENCHMARK(StudioDelayStage);
BENCHMARK(EchoDelayStage);
BENCHMARK(InputGuard);
