// The VST 3 process entry against the core's own `process` for the same 512-frame stereo blocks
// of the product at 48 kHz (Studio mode, its defaults): the entry's share is the difference. Each
// iteration carries one parameter change, as a host automating a control sends. Items are host
// frames, so items per second are frames per second.
#include "Marlo/Marlo_AudioMan.h"
#include "PX_VST3/PX_VST3_Processor.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"
#include "platform/PX_Platform.h"
#include "platform/PX_Timer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>
#include <xmmintrin.h>

namespace {

// Block length shared by Signal, automatedValue, the processor set-up and the item count, so both
// benches run identical blocks.
constexpr int32_t kFrames = 512;

void silentLog(const char*, void*) {}

// The first published float parameter with a range: the control the host automates here.
int32_t automatedParameter(PX_AudioMan* core) {
    // Reads the published list (the true argument). When nothing matches, the answer falls back to
    // 0, and both benches then automate parameter 0.
    for (int32_t n = 0; n < core->getNumParameters(true); ++n) {
        const ParameterInfo* r = core->getParameterInfo(n, true);
        if (r->getKind() == k_float && r->maxValue > r->minValue && (r->flags & 0x4)) return n;
    }
    return 0;
}

// The phase advances by kFrames per block and is read before fill, so phase / kFrames is the block
// index: phase 0 gives 0.4, phase 512 gives 0.6. Every block therefore carries a real change.
double automatedValue(int64_t phase) {
    return (phase / kFrames) % 2 ? 0.6 : 0.4;
}

// One queue of one point.
class OneChange : public PX_VST3::IParamValueQueue, public PX_VST3::IParameterChanges {
public:
    // The object answers for no interface beyond the two it already is.
    PX_VST3::tresult queryInterface(const PX_VST3::TUID, void** object) override {
        *object = nullptr;
        return PX_VST3::kNoInterface;
    }
    // The object lives on the stack of Vst3Process, so reference counting does nothing and nothing
    // frees it.
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    PX_VST3::ParamID getParameterId() override { return id; }
    int32_t getPointCount() override { return 1; }
    // The single point sits at offset 0, so the change applies from the block's first frame.
    PX_VST3::tresult getPoint(int32_t, int32_t& offset, PX_VST3::ParamValue& v) override {
        offset = 0;
        v = value;
        return PX_VST3::kResultOk;
    }
    // The host side only reads this queue, so points cannot be added.
    PX_VST3::tresult addPoint(int32_t, PX_VST3::ParamValue, int32_t&) override {
        return PX_VST3::kResultFalse;
    }
    int32_t getParameterCount() override { return 1; }
    // The object is both the change list and its only queue.
    PX_VST3::IParamValueQueue* getParameterData(int32_t) override { return this; }
    PX_VST3::IParamValueQueue* addParameterData(const PX_VST3::ParamID&, int32_t&) override {
        return nullptr;
    }
    // Vst3Process sets the id once; value is sent unscaled (0.4 or 0.6), while CoreProcess scales
    // the same figure into the parameter's range itself.
    PX_VST3::ParamID id = 0;
    double value = 0.5;
};

// Each channel buffer serves as input and output, so each block is refilled before processing.
struct Signal {
    std::vector<float> left = std::vector<float>(kFrames), right = std::vector<float>(kFrames);
    void fill(int64_t& phase) {
        for (int32_t i = 0; i < kFrames; ++i, ++phase) {
            // The phase is wrapped at 100000 so the float argument stays small and keeps its
            // precision over long runs.
            left[i] = 0.25f * std::sin(0.01f * static_cast<float>(phase % 100000));
            right[i] = left[i];
        }
    }
};

void CoreProcess(benchmark::State& state) {
    PX_Platform::setDebugOutputHook(&silentLog, nullptr);
    PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
    auto core = std::make_unique<Marlo_AudioMan>(PX_FourCC("nvMR"));
    core->initialize();
    PX_ProcessDescription* pd = core->getProcessDescription();
    pd->setSampleRate(48000.0);
    core->reset();
    const int32_t number = automatedParameter(core.get());
    const ParameterInfo* record = core->getParameterInfo(number, true);
    Signal s;
    int64_t phase = 0;
    for (auto _ : state) {
        // Maps 0.4 and 0.6 into the parameter's range: a range of 0 to 100 gives 40, then 60, the
        // same steps the VST 3 bench sends as normalized values.
        core->setParameterValue(record->ParamID,
                                static_cast<float>(record->minValue + (record->maxValue - record->minValue) *
                                                                          automatedValue(phase)),
                                false);
        s.fill(phase);
        pd->numSamples = kFrames;
        // Input and output share the buffers, as they share the bus in Vst3Process.
        pd->inputs[0] = pd->outputs[0] = s.left.data();
        pd->inputs[1] = pd->outputs[1] = s.right.data();
        // The flush-to-zero and denormals-are-zero bits are set only around process, as the host
        // entry sets them per block; the caller's mode is restored afterwards.
        const uint32_t csr = _mm_getcsr();
        _mm_setcsr(csr | 0x8040);
        core->process();
        _mm_setcsr(csr);
        benchmark::DoNotOptimize(s.left.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void Vst3Process(benchmark::State& state) {
    PX_Platform::setDebugOutputHook(&silentLog, nullptr);
    PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
    // The processor follows the order initialize, setupProcessing, process, and finally terminate
    // and release.
    auto* processor = new PX_VST3::PX_VST3_Processor_nvMR;
    processor->initialize(nullptr);
    // The maximum block is kFrames and the rate 48 kHz, the same as CoreProcess.
    PX_VST3::ProcessSetup setup{0, PX_VST3::kSample32, kFrames, 48000.0};
    processor->setupProcessing(setup);
    Signal s;
    int64_t phase = 0;
    OneChange change;
    change.id = static_cast<PX_VST3::ParamID>(automatedParameter(processor->getCore()));
    for (auto _ : state) {
        change.value = automatedValue(phase);
        s.fill(phase);
        // The channel array, bus and process data are rebuilt on the stack for every block. One
        // bus serves as input and output, so processing runs in place.
        float* channels[2] = {s.left.data(), s.right.data()};
        PX_VST3::AudioBusBuffers bus{};
        bus.numChannels = 2;
        bus.channelBuffers32 = channels;
        PX_VST3::ProcessData data{};
        data.numSamples = kFrames;
        data.numInputs = data.numOutputs = 1;
        data.inputs = data.outputs = &bus;
        data.inputParameterChanges = &change;
        processor->process(data);
        benchmark::DoNotOptimize(s.left.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    // terminate runs before release, the reverse of the set-up at the start.
    processor->terminate();
    processor->release();
}

} // namespace

BENCHMARK(CoreProcess)->Unit(benchmark::kMicrosecond);
BENCHMARK(Vst3Process)->Unit(benchmark::kMicrosecond);
