// What a host pays for Marlo's instances. "Create": 16 cores constructed and initialised as an
// adapter does it (what a host's scan or a session load waits for), kept alive, against a dlopen
// and dlclose of an empty module in alternation with each; "xDlopen" is the ratio of the medians. "Create and
// start": the same plus the host's sample rate (its set-up before the first block, which makes
// the delay rings resident). "Cycles": five rounds of 16 instances created, started and released;
// the resident size after each creation and each release, in MB.
#include "Marlo/Marlo_AudioMan.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "platform/PX_Platform.h"
#include "platform/PX_Timer.h"

#include "bench/BenchKit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

using BenchKit::median;
using BenchKit::TempHome;

const TempHome home;

void discardLog(const char*, void*) {}

std::unique_ptr<Marlo_AudioMan> createInstance(bool start) {
    PX_Platform::setDebugOutputHook(&discardLog, nullptr);
    PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
    auto core = std::make_unique<Marlo_AudioMan>(PX_FourCC("nvMR"));
    core->setHostName("bench");
    core->setPluginAPI("VST3");
    core->initialize();
    if (start) core->setHostSampleRate(48000.0);
    return core;
}

double residentMB() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// Instances stay alive until the end, as in a session a host loads: each one takes fresh memory.
void createAgainstDlopen(benchmark::State& state, bool start) {
    std::vector<double> creates, loads;
    std::vector<std::unique_ptr<Marlo_AudioMan>> alive;
    for (auto _ : state) {
        auto from = std::chrono::steady_clock::now();
        void* module = dlopen(PX_EMPTY_MODULE, RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            state.SkipWithError("the empty module does not load");
            return;
        }
        dlclose(module);
        loads.push_back(BenchKit::secondsSince(from));
        from = std::chrono::steady_clock::now();
        alive.push_back(createInstance(start));
        creates.push_back(BenchKit::secondsSince(from));
    }
    alive.clear(); // after the timed loop
    const double create = median(creates), load = median(loads);
    state.counters["create_ms"] = create * 1e3;
    state.counters["dlopen_ms"] = load * 1e3;
    state.counters["xDlopen"] = load > 0.0 ? create / load : 0.0;
}

void BM_Create(benchmark::State& state) {
    createAgainstDlopen(state, false);
}
void BM_CreateAndStart(benchmark::State& state) {
    createAgainstDlopen(state, true);
}

void BM_Cycles(benchmark::State& state) {
    for (auto _ : state) {
        state.counters["MB_before"] = residentMB();
        for (int cycle = 0; cycle < 5; ++cycle) {
            std::vector<std::unique_ptr<Marlo_AudioMan>> instances;
            for (int i = 0; i < 16; ++i) instances.push_back(createInstance(true));
            state.counters["MB_16_" + std::to_string(cycle + 1)] = residentMB();
            instances.clear();
            state.counters["MB_released_" + std::to_string(cycle + 1)] = residentMB();
        }
    }
}

BENCHMARK(BM_Create)->Unit(benchmark::kMillisecond)->Iterations(16);
BENCHMARK(BM_CreateAndStart)->Unit(benchmark::kMillisecond)->Iterations(16);
BENCHMARK(BM_Cycles)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
