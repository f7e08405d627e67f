// Throughput of the core's block entry `process` for host blocks of 16, 64, 100, 512 and 4096
// frames: stereo, 48 kHz, a chain of three pass-through modules under the root circuit. The base
// latency variant cuts every block into sub-blocks with its carries (any length); the aligned
// variant takes the multiples of 16 straight through. Items are host frames, so items per second
// are frames per second.
#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/core/PX_CircuitObject.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/runtime/PX_Types.h"
#include "platform/PX_Timer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>
#include <xmmintrin.h>

namespace {

// Scales its two work channels by its "Gain" (1.0), so the chain touches every frame.
class PassThrough : public PX_AudioObject {
public:
    PassThrough(PX_AudioMan* core, const char* name) : PX_AudioObject(core, name) {
        configure(0, 1, 2, 0, 0);
    }
    int32_t getStateSize() override { return 16; }
    int32_t getParameterBlockSize() override { return 16; }
    const ParameterInfo* getParameterInfo(int32_t index) override {
        static const ParameterInfo gain("Gain", "Gain", k_float, 0.0f, 2.0f, 1.0f);
        return index == 0 ? &gain : nullptr;
    }
    void* getValueCell(int32_t index) override { return index == 0 ? parameterBlock : nullptr; }
    void process(int32_t* startChunk, int32_t* numChunks, PX_ModuleRecord* record,
                 PX_ProcessDescription* pd) override {
        const float gain = *static_cast<float*>(parameterBlock);
        for (int32_t c = 0; c < 2; ++c) {
            float* w = pd->workBuffers + (record->inChannel + c) * 64 + 16 * *startChunk;
            for (int32_t f = 0; f < 16 * *numChunks; ++f) w[f] *= gain;
        }
    }
};

// A product core reduced to what a block needs: the chain, no parameter table.
class BenchCore : public PX_AudioMan {
public:
    BenchCore() : PX_AudioMan(nullptr, 16, 0) { selectPluginDefinition(PX_FourCC("nvMR")); }
    void createModules() override {
        const char* names[] = {"PT1: Pass1", "PT2: Pass2", "PT3: Pass3"};
        for (const char* name : names) {
            auto* module = new PassThrough(this, name);
            addModule(module);
            modules.push_back(module);
        }
    }
    ParameterInfo* getParameterInfo(int32_t, bool) override { return nullptr; }
    int32_t getNumParameters(bool) override { return 0; }
    int32_t getNumInternalParameters() override { return 0; }
    int32_t getNumParameterGroups() override { return 0; }
    PX_ModuleNameRow* findParameterGroup(const char*) override { return nullptr; }
    PX_ModuleNameRow* getParameterGroup(int32_t) override { return nullptr; }
    bool hasBypassParameter() override { return false; }
    void setParameterValue(int32_t, float, bool) override {}

    std::vector<PassThrough*> modules;
};

struct Rig {
    explicit Rig(bool baseLatency) {
        _mm_setcsr(_mm_getcsr() | 0x8040); // as the host entry sets it around each block
        PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
        core = std::make_unique<BenchCore>();
        core->initialize();
        pd = core->getProcessDescription();
        pd->setSampleRate(48000.0);
        pd->tempo = 120.0;
        core->audioPreferenceValues[1] = baseLatency ? 1 : 0;
        core->mainCircuit->parameters()->output = 100.0f;
        for (PassThrough* m : core->modules) *static_cast<float*>(m->getValueCell(0)) = 1.0f;
        core->reset();
        for (int c = 0; c < 2; ++c) {
            in[c].resize(4096);
            out[c].resize(4096);
            for (int i = 0; i < 4096; ++i) in[c][i] = std::sin(0.01f * static_cast<float>(i + 100 * c));
            pd->inputs[c] = in[c].data();
            pd->outputs[c] = out[c].data();
        }
    }
    std::unique_ptr<BenchCore> core;
    PX_ProcessDescription* pd = nullptr;
    std::vector<float> in[2], out[2];
};

void run(benchmark::State& state, bool baseLatency) {
    Rig rig(baseLatency);
    const int32_t frames = static_cast<int32_t>(state.range(0));
    rig.pd->numSamples = frames;
    for (auto _ : state) {
        rig.core->process();
        benchmark::DoNotOptimize(rig.out[0].data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * frames);
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * frames, benchmark::Counter::kIsRate);
}

void processBaseLatency(benchmark::State& state) {
    run(state, true);
}

void processAligned(benchmark::State& state) {
    run(state, false);
}

} // namespace

BENCHMARK(processBaseLatency)->Arg(16)->Arg(64)->Arg(100)->Arg(512)->Arg(4096);
BENCHMARK(processAligned)->Arg(16)->Arg(64)->Arg(512)->Arg(4096);
