// What a data graph bound to the product's spectrum costs the editor thread: each update reads the
// module inspector's "Spctrm" once (the inspector computes the block on that read, under its own
// lock) and turns it into the graph's columns; a render also draws the points into the graph's
// image. Measured after a sine has been processed, with "Mode" 0 (the last tapped samples) and 1
// (a measurement of the tape's reference module at each read). "editor %" is the share of the
// editor thread at the render rate (every second tick of 25 ms: 20 updates a second).
#include "tests/bridge/BridgeKit.h"

#include "ObjectLibrary/PX_ModuleInsp.h"
#include "PX_View/editors/PX_View_DataGraph.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"

#include "bench/BenchKit.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace {

const BenchKit::TempHome home;

// The editor's view manager as the product's: its images are AGG contexts.
class AggViewMan : public PX_ViewMan {
public:
    using PX_ViewMan::PX_ViewMan;
    PX_Context* createContext(const PX_Rect* rect) override {
        if (!rect || !(rect->w >= 1.0f) || !(rect->h >= 1.0f)) return nullptr;
        return new PX_AGG_Context(static_cast<int32_t>(std::ceil(rect->w)),
                                  static_cast<int32_t>(std::ceil(rect->h)));
    }
};

struct Graph {
    explicit Graph(int32_t mode) {
        PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
        core = std::make_unique<Marlo_AudioMan>(PX_FourCC("nvMR"));
        core->setHostName("Bench");
        core->setPluginAPI("VST3");
        core->initialize();
        core->getProcessDescription()->setSampleRate(48000.0);
        core->reset();
        bridge = std::make_unique<BridgeKit::HostBridge>(core.get());
        viewMan = std::make_unique<AggViewMan>(bridge.get());
        bridge->initialize(viewMan.get());
        if (auto* inspector = dynamic_cast<PX_ModuleInspector*>(core->findModule("Insp1")))
            *static_cast<int32_t*>(inspector->getValueCell(PX_ModuleInspector::kMode)) = mode;
        play(1000.0, 0.25);
        const PX_Rect area{0, 0, 256, 128};
        graph = new PX_View_DataGraph(viewMan.get(), &area);
        viewMan->registerControl(graph, false);
        graph->connectParameterPort(graph->getPort(PX_View_DataGraph::kSpectrum),
                                    bridge->findParameter("Insp1", "Spctrm"));
    }
    ~Graph() {
        viewMan.reset();
        bridge.reset();
    }
    void play(double hz, double seconds) {
        PX_ProcessDescription* pd = core->getProcessDescription();
        float left[512], right[512];
        for (int32_t done = 0; done < static_cast<int32_t>(seconds * 48000.0); done += 512) {
            for (int32_t f = 0; f < 512; ++f)
                left[f] = right[f] =
                    0.25f * static_cast<float>(std::sin(2.0 * M_PI * hz * (done + f) / 48000.0));
            pd->numSamples = 512;
            for (int32_t c = 0; c < PX_ProcessDescription::kMaxChannels; ++c) {
                pd->inputs[c] = c == 0 ? left : c == 1 ? right : nullptr;
                pd->outputs[c] = c == 0 ? left : c == 1 ? right : nullptr;
            }
            core->process();
        }
    }
    std::unique_ptr<Marlo_AudioMan> core;
    std::unique_ptr<BridgeKit::HostBridge> bridge;
    std::unique_ptr<AggViewMan> viewMan;
    PX_View_DataGraph* graph = nullptr;
};

void update(benchmark::State& state, int32_t mode, bool render) {
    Graph g(mode);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (render)
            g.graph->renderGraph();
        else
            g.graph->updateData();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(g.graph->pointCount);
    }
    const double each = seconds / static_cast<double>(state.iterations());
    state.counters["ms/update"] = each * 1e3;
    state.counters["editor %"] = each * 20.0 * 100.0;
}

} // namespace

BENCHMARK_CAPTURE(update, spectrum_mode0, 0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(update, spectrum_mode0_render, 0, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(update, spectrum_mode1, 1, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(update, spectrum_mode1_render, 1, true)->Unit(benchmark::kMillisecond);
