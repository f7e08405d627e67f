// Real-time factor of the whole tape effect: one stereo Marlo_AudioMan driven as a host drives it,
// blocks of 512 and of 16 frames of noise and a sine, in Studio, Delay (four repro heads,
// feedback) and Flange (manual sweep) at 44.1, 48, 96 and 192 kHz, with the flush-to-zero bits set as the
// host entry sets them. "xRealtime" is audio seconds processed per CPU second; above 1 the instance keeps up
// with the host on one core. The core's user folders go to a temporary HOME that is removed at exit.
#include "Marlo/Marlo_AudioMan.h"
#include "Marlo/PX_Marlo.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/runtime/PX_Types.h"
#include "platform/PX_Platform.h"
#include "platform/PX_Timer.h"

#include "bench/BenchKit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>
#include <xmmintrin.h>

namespace {

using BenchKit::TempHome;

const TempHome home;

void discardLog(const char*, void*) {}

enum class Setting { Studio, Delay, Flange };

struct Rig {
    Rig(Setting setting, double rate, int32_t block) : frames(block) {
        _mm_setcsr(_mm_getcsr() | 0x8040); // flush to zero, denormals are zero
        PX_Platform::setDebugOutputHook(&discardLog, nullptr);
        PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
        core = std::make_unique<Marlo_AudioMan>(PX_FourCC("nvMR"));
        core->setHostName("bench");
        core->setPluginAPI("offline");
        core->initialize();
        pd = core->getProcessDescription();
        pd->setSampleRate(rate);
        pd->tempo = 120.0;
        core->reset();

        switch (setting) {
        case Setting::Studio:
            break;
        case Setting::Delay:
            set(PX_Marlo::kIndexMode, 1.0f);
            set(33, 1.0f); // "4 Heads"
            for (int32_t head = 0; head < 4; ++head) {
                set(34 + head, 1.0f + 1.5f * static_cast<float>(head));    // distance
                set(38 + head, 100.0f - 20.0f * static_cast<float>(head)); // level
                set(42 + head, head % 2 ? 50.0f : -50.0f);                 // balance
                set(50 + head, 20.0f);                                     // modulation amount
            }
            set(54, 40.0f); // feedback
            break;
        case Setting::Flange:
            set(PX_Marlo::kIndexMode, 2.0f);
            set(PX_Marlo::kIndexManualFlange, 0.5f);
            break;
        }

        for (int32_t c = 0; c < 2; ++c) {
            in[c].resize(static_cast<size_t>(frames));
            out[c].resize(static_cast<size_t>(frames));
            uint32_t seed = 777u + static_cast<uint32_t>(c);
            for (int32_t f = 0; f < frames; ++f) {
                seed = seed * 1664525u + 1013904223u;
                const float noise = static_cast<float>(seed >> 8) / static_cast<float>(1u << 23) - 1.0f;
                in[c][f] = 0.25f * std::sin(2.0f * static_cast<float>(M_PI) * 440.0f * static_cast<float>(f) /
                                            static_cast<float>(rate)) +
                           0.25f * noise;
            }
        }
        pd->numSamples = frames;
        for (int32_t c = 0; c < PX_ProcessDescription::kMaxChannels; ++c) {
            pd->inputs[c] = c < 2 ? in[c].data() : nullptr;
            pd->outputs[c] = c < 2 ? out[c].data() : nullptr;
        }
        // Half a second first: the bias fades in and the smoothers reach their targets.
        for (int32_t done = 0; done < static_cast<int32_t>(rate * 0.5); done += frames) core->process();
    }
    ~Rig() {
        if (core) core->writeMidiBankCache();
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    void set(int32_t index, float value) {
        PX_Marlo* tape = dynamic_cast<PX_Marlo*>(core->findModule("Marlo"));
        const ParameterInfo* definition = tape ? tape->getParameterInfo(index) : nullptr;
        if (ParameterInfo* info =
                definition ? core->findParameterObject("Marlo", definition->shortName) : nullptr)
            core->setParameterValue(info->ParamID, value, false);
    }

    int32_t frames;
    std::unique_ptr<Marlo_AudioMan> core;
    PX_ProcessDescription* pd = nullptr;
    std::vector<float> in[2], out[2];
};

void processTape(benchmark::State& state, Setting setting, double rate, int32_t block) {
    Rig rig(setting, rate, block);
    for (auto _ : state) {
        rig.core->process();
        benchmark::DoNotOptimize(rig.out[0].data());
        benchmark::ClobberMemory();
    }
    const double frames = static_cast<double>(state.iterations()) * block;
    state.SetItemsProcessed(static_cast<int64_t>(frames));
    // A rate counter divides by the CPU time of the loop: audio seconds per CPU second.
    state.counters["xRealtime"] = benchmark::Counter(frames / rate, benchmark::Counter::kIsRate);
}

const bool registered = [] {
    const struct {
        const char* name;
        Setting setting;
    } settings[] = {{"Studio", Setting::Studio}, {"Delay", Setting::Delay}, {"Flange", Setting::Flange}};
    // Names: Marlo/<mode>/<rate>/<block frames>.
    for (const int32_t block : {512, 16})
        for (const auto& s : settings)
            for (const double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
                const std::string name = std::string("Marlo/") + s.name + "/" +
                                         std::to_string(static_cast<int>(rate)) + "/" + std::to_string(block);
                benchmark::RegisterBenchmark(name.c_str(), processTape, s.setting, rate, block)
                    ->Unit(benchmark::kMicrosecond);
            }
    return true;
}();

} // namespace
