// The oversampled stages of the tape module alone, without the framework around them: the tape
// core over the 128 samples of one 16-frame grid step at F = 8, and the Studio and Delay stages
// over the 64 delay-stage samples of one step. The engine is set up as the block stage sets it
// at 48 kHz (15 ips, Modern tape, hiss, asperity and bias on), and run for a while first so
// that the bias fade-in rests and the core takes its steady path. "ns/sample" is per sample of
// the stage's own rate.
#include "Marlo/PX_MarloCore.h"
#include "Marlo/PX_MarloState.h"
#include "PlexarFrame/PX_STD.h"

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
        state = static_cast<PX_MarloState*>(PX_MALLOC_ALIGNED(sizeof(PX_MarloState), 16));
        std::memset(static_cast<void*>(state), 0, sizeof(PX_MarloState));
        PX_MarloTape& tape = state->tape;
        tape.reset();
        const PX_MarloRates rates = PX_MarloState::computeRates(48000.0f, 16);
        tape.setRates(rates.hostRate, rates.osRate, rates.midRate);
        tape.setSpeed(15.0f);
        tape.setTapeType(1);
        tape.setGapBumpAzimuth(3.0f, 1.0f, 0.5f, 0.1f);
        tape.hissLevel = 1e-4f;
        tape.asperityLevel = 1e-3f;
        tape.biasLevel = 0.05f;
        tape.crosstalkAmount = 0.003f;
        tape.crosstalkKeep = 1.0f - tape.crosstalkAmount;
        tape.gapDependentGain = 1.0f;
        tape.headDelay[0] = 100.0f;
        tape.headLevel[0][0] = 1.0f;
        tape.headLevel[0][1] = 1.0f;
        tape.wowDepth = 2.0f;
        state->asperitySpeed = 1.0f;
        uint32_t seed = 777u;
        for (float& w : work) {
            seed = seed * 1664525u + 1013904223u;
            w = static_cast<float>(seed >> 8) / static_cast<float>(1u << 23) - 1.0f;
        }
        for (int32_t i = 0; i < 20000; ++i) core();
    }
    ~Engine() {
        state->tape.releaseDelayLines();
        PX_FREE(state);
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void core() {
        std::memcpy(state->work, work, sizeof(work));
        PX_MarloCore::tapeCore(*state, state->work, kCoreSamples);
    }
    void studio() { PX_MarloCore::studioDelayStage(*state, state->work, kDelaySamples); }
    void echo() { PX_MarloCore::echoDelayStage(*state, 4, state->work, kDelaySamples); }

    PX_MarloState* state;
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

} // namespace

BENCHMARK(TapeCore);
BENCHMARK(StudioDelayStage);
BENCHMARK(EchoDelayStage);
