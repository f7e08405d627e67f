#include "Marlo/PX_Marlo.h"
#include "ObjectLibrary/PX_ModuleInsp.h"
#include "PlexarFrame/dsp/PX_RealFFT.h"
#include "tests/core/ModuleTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <algorithm>
#include <atomic>
#include <boost/test/unit_test.hpp>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace {

using ModuleTest::Rig;

constexpr double kPi = 3.14159265358979323846;

// A one-pole lowpass y += a (x - y) per channel, times a gain; both values live in its value block,
// so a measurement copies them from the module under test. It stands in for the tape module: while
// `bypassRequested` it writes silence, as the reference tape module does when the idle tick bypasses
// it, unless a measurement told it that it runs.
class LowPass : public PX_AudioObject {
public:
    LowPass(PX_AudioMan* core, const char* name) : PX_AudioObject(core, name) { configure(0, 2, 2, 0, 0); }

    int32_t getStateSize() override { return 16; }
    int32_t getParameterBlockSize() override { return 16; }
    const ParameterInfo* getParameterInfo(int32_t index) override {
        static const ParameterInfo records[2] = {
            ParameterInfo("Gain", "Gain", k_float, 0.0f, 2.0f, 1.0f),
            ParameterInfo("Coef", "Coefficient", k_float, 0.0f, 1.0f, 0.1f),
        };
        return index >= 0 && index < 2 ? &records[index] : nullptr;
    }
    void* getValueCell(int32_t index) override {
        return parameterBlock && index >= 0 && index < 2 ? static_cast<float*>(parameterBlock) + index
                                                         : nullptr;
    }
    float& gain() { return static_cast<float*>(parameterBlock)[0]; }
    float& coefficient() { return static_cast<float*>(parameterBlock)[1]; }

    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override {
        if (message == PX_ModuleInspector::kMessageMeasurement) {
            measuring = argument != 0;
            ++measurementMessages;
        }
        PX_AudioObject::receive(sender, message, argument, pointer);
    }
    void reset() override {
        ++resets;
        if (measuring) resetWhileMeasuring = true;
        if (float* y = static_cast<float*>(stateBlock)) y[0] = y[1] = 0.0f;
    }
    void process(int32_t* startChunk, int32_t* numChunks, PX_ModuleRecord* record,
                 PX_ProcessDescription* pd) override {
        ++processCalls;
        if (onProcess) onProcess();
        auto* y = static_cast<float*>(record->stateBlock);
        const auto* v = static_cast<const float*>(record->parameterBlock);
        const bool silent = bypassRequested && !measuring;
        for (int32_t c = 0; c < 2; ++c) {
            float* in = pd->workBuffers + (record->inChannel + c) * 64 + 16 * *startChunk;
            float* out = pd->workBuffers + (record->outChannel + c) * 64 + 16 * *startChunk;
            for (int32_t f = 0; f < 16 * *numChunks; ++f) {
                y[c] += v[1] * (in[f] - y[c]);
                out[f] = silent ? 0.0f : v[0] * y[c] + offset;
            }
        }
    }

    bool bypassRequested = false;
    bool measuring = false;
    bool resetWhileMeasuring = false;
    float offset = 0.0f;
    int32_t measurementMessages = 0;
    int32_t resets = 0;
    int32_t processCalls = 0;
    std::function<void()> onProcess;
};

// Writes a signal of its own into channels 0 and 1, sample by sample from a running frame count.
class Source : public PX_AudioObject {
public:
    Source(PX_AudioMan* core, std::function<float(int64_t)> signal)
        : PX_AudioObject(core, "Src: Source"), signal_(std::move(signal)) {
        configure(0, 0, 2, 0, 0);
    }
    int32_t getStateSize() override { return 16; }
    int32_t getParameterBlockSize() override { return 16; }
    void process(int32_t* startChunk, int32_t* numChunks, PX_ModuleRecord* record,
                 PX_ProcessDescription* pd) override {
        for (int32_t f = 0; f < 16 * *numChunks; ++f) {
            const float x = signal_(frame++);
            pd->workBuffers[(record->outChannel + 0) * 64 + 16 * *startChunk + f] = x;
            pd->workBuffers[(record->outChannel + 1) * 64 + 16 * *startChunk + f] = x;
        }
    }
    int64_t frame = 0;

private:
    std::function<float(int64_t)> signal_;
};

// A root circuit running a source, a module under test and an inspector with its reference.
struct Bench {
    explicit Bench(std::function<float(int64_t)> signal = [](int64_t) { return 0.0f; }) {
        // The module under test runs first, on cleared channels: the inspector taps the source itself.
        underTest = new LowPass(&rig.core, "Tape: Tape");
        rig.root->addChild(underTest);
        source = new Source(&rig.core, std::move(signal));
        rig.root->addChild(source);
        inspector = new PX_ModuleInspector(&rig.core, "Insp1: Inspector1");
        reference = new LowPass(&rig.core, "CMT1: MarloTest1");
        inspector->addChild(reference);
        rig.root->addChild(inspector);
        inspector->addTestObject("Tape", underTest, reference);
        rig.build();
        underTest->gain() = 1.0f;
        underTest->coefficient() = 1.0f; // passes the source through
        reference->gain() = 1.0f;
        reference->coefficient() = 1.0f;
    }
    void blocks(int32_t n) {
        for (int32_t i = 0; i < n; ++i) rig.run(0, 4);
    }
    void setMode(int32_t m) {
        *static_cast<int32_t*>(inspector->getValueCell(PX_ModuleInspector::kMode)) = m;
    }
    void setWindow(int32_t w) {
        *static_cast<int32_t*>(inspector->getValueCell(PX_ModuleInspector::kWindow)) = w;
    }
    const PX_ModuleInspector::Data* data(int32_t index) {
        return static_cast<const PX_ModuleInspector::Data*>(inspector->getParameterData(index));
    }

    Rig rig{16};
    Source* source = nullptr;
    LowPass* underTest = nullptr;
    LowPass* reference = nullptr;
    PX_ModuleInspector* inspector = nullptr;
};

// The transform of 2048 samples scaled by 1280, as the core's analysis makes it.
std::vector<float> transformed(std::vector<float> samples) {
    for (float& x : samples) x *= 1280.0f;
    std::vector<float> out(2048);
    PX_RealFFT fft(2048);
    fft.forward(out.data(), samples.data());
    return out;
}

double magnitude(const float* spectrum, int32_t k) {
    const double re = spectrum[k];
    const double im = (k == 0 || k == 1024) ? 0.0 : spectrum[1024 + k];
    return std::sqrt(re * re + im * im);
}

float sineMix(int64_t n) {
    const double t = static_cast<double>(n);
    return static_cast<float>(0.5 * std::sin(2.0 * kPi * 1000.0 * t / 48000.0) +
                              0.2 * std::sin(2.0 * kPi * 7351.0 * t / 48000.0 + 0.3));
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_ModuleInspector_suite)

BOOST_AUTO_TEST_CASE(declares_two_data_parameters_mode_and_window) {
    ModuleTest::TestCore core;
    PX_ModuleInspector inspector(&core, "Insp1: Inspector1");
    BOOST_TEST(inspector.typeMask == (0x8u | PX_Object::kTypeAudioObject));
    BOOST_TEST(inspector.getNumParameters(false) == 4);
    BOOST_TEST(inspector.getNumChannels() == 2);
    const struct {
        const char* shortName;
        uint32_t kind;
        float maxValue;
        uint32_t flags;
    } rows[] = {{"Spctrm", k_complex, 8200.0f, 0x20000400},
                {"Cpstrm", k_complex, 8200.0f, 0x20000400},
                {"Mode", k_integer, 1.0f, 0},
                {"Window", k_integer, 8.0f, 0}};
    for (int32_t i = 0; i < 4; ++i) {
        const ParameterInfo* info = inspector.getParameterInfo(i);
        BOOST_TEST(info->shortName == std::string(rows[i].shortName));
        BOOST_TEST(info->getKind() == rows[i].kind);
        BOOST_TEST(info->maxValue == rows[i].maxValue);
        BOOST_TEST(info->flags == rows[i].flags);
    }
    BOOST_TEST(inspector.getParameterInfo(4) == nullptr);
    BOOST_TEST(inspector.getParameterInfo(-1) == nullptr);
    BOOST_TEST(inspector.getValueCell(0) == nullptr);
    BOOST_TEST(inspector.getValueCell(2) != nullptr);
    BOOST_TEST(inspector.getTestObjectName(0) == std::string("Audio"));
}

BOOST_AUTO_TEST_CASE(no_data_is_reported_before_the_first_tap) {
    Bench bench;
    for (int32_t mode : {0, 1}) {
        bench.setMode(mode);
        BOOST_TEST(bench.inspector->getParameterData(0) == nullptr);
        BOOST_TEST(bench.inspector->getParameterData(1) == nullptr);
    }
    bench.blocks(1);
    BOOST_TEST(bench.inspector->isDataReady());
    BOOST_TEST(PX_ModuleInspector::hasAnalysisData());
    BOOST_TEST(bench.inspector->getParameterData(0) != nullptr);
    BOOST_TEST(bench.inspector->getParameterData(2) == nullptr);
    BOOST_TEST(bench.inspector->getParameterData(-1) == nullptr);
}

BOOST_AUTO_TEST_CASE(the_tap_leaves_the_audio_alone) {
    Bench bench;
    for (int32_t i = 0; i < 4 * 64; ++i) bench.rig.work[i] = sineMix(i);
    const std::vector<float> work(bench.rig.work);
    PX_ModuleRecord record;
    record.module = bench.inspector;
    record.inChannel = 2;
    int32_t start = 1;
    int32_t chunks = 3;
    bench.inspector->process(&start, &chunks, &record, &bench.rig.pd);
    BOOST_TEST(bench.rig.work == work, boost::test_tools::per_element());
    bench.setMode(0);
    const PX_ModuleInspector::Data* d = bench.data(0);
    BOOST_REQUIRE(d);
    BOOST_TEST(d->sampleRate == 48000.0f);
}

BOOST_AUTO_TEST_CASE(mode_0_transforms_the_last_2048_samples_windowed) {
    Bench bench(sineMix);
    bench.blocks(70); // more than the ring holds
    const int64_t end = bench.source->frame;
    std::vector<float> last(2048);
    for (int32_t i = 0; i < 2048; ++i) last[i] = sineMix(end - 2048 + i);

    const PX_ModuleInspector::Data* plain = bench.data(0);
    BOOST_REQUIRE(plain);
    BOOST_TEST(plain->frameCount == 2048);
    BOOST_TEST(plain->sampleRate == 48000.0f);
    const std::vector<float> expectPlain = transformed(last);
    BOOST_TEST(std::memcmp(plain->values, expectPlain.data(), sizeof(float) * 2048) == 0);

    bench.setWindow(1);
    std::vector<float> hann = last;
    for (int32_t i = 0; i < 2048; ++i)
        hann[i] *= static_cast<float>(0.5 * (1.0 - std::cos(2.0 * kPi * i / 2047.0)));
    const std::vector<float> expectHann = transformed(hann);
    const PX_ModuleInspector::Data* windowed = bench.data(0);
    float peak = 0.0f;
    for (float v : expectHann) peak = std::max(peak, std::fabs(v));
    for (int32_t k = 0; k < 2048; ++k)
        BOOST_TEST(std::fabs(windowed->values[k] - expectHann[k]) < 1e-5f * peak);
}

BOOST_AUTO_TEST_CASE(windows_6_to_8_behave_as_0) {
    for (int32_t type : {0, 6, 7, 8, 9, -1}) {
        std::vector<float> values(16, 0.75f);
        PX_ModuleInspector::applyWindow(type, values.data(), 16);
        for (float v : values) BOOST_TEST(v == 0.75f);
    }
    Bench bench(sineMix);
    bench.blocks(40);
    std::vector<float> none(bench.data(0)->values, bench.data(0)->values + 2048);
    for (int32_t type : {6, 7, 8}) {
        bench.setWindow(type);
        BOOST_TEST(std::memcmp(bench.data(0)->values, none.data(), sizeof(float) * 2048) == 0);
    }
}

BOOST_AUTO_TEST_CASE(windows_take_their_shape_at_the_ends_and_the_middle) {
    const struct {
        int32_t type;
        float end, quarter, middle;
    } rows[] = {
        {1, 0.0f, 0.5f, 1.0f},         {2, 0.08f, 0.54f, 1.0f},           {3, 0.0f, 0.34f, 1.0f},
        {4, 0.00006f, 0.21747f, 1.0f}, {5, 0.0003628f, 0.2269824f, 1.0f},
    };
    for (const auto& row : rows) {
        std::vector<float> values(5, 1.0f); // x = 0, 0.25, 0.5, 0.75, 1
        PX_ModuleInspector::applyWindow(row.type, values.data(), 5);
        BOOST_TEST(std::fabs(values[0] - row.end) < 1e-6f);
        BOOST_TEST(std::fabs(values[4] - row.end) < 1e-6f);
        BOOST_TEST(std::fabs(values[1] - row.quarter) < 1e-5f);
        BOOST_TEST(std::fabs(values[3] - row.quarter) < 1e-5f);
        BOOST_TEST(std::fabs(values[2] - row.middle) < 1e-6f);
    }
    float one = 2.0f;
    PX_ModuleInspector::applyWindow(1, &one, 1); // too short to shape
    BOOST_TEST(one == 2.0f);
}

BOOST_AUTO_TEST_CASE(a_ninth_test_object_fails_the_assertion) {
    ModuleTest::TestCore core;
    PX_ModuleInspector inspector(&core, "Insp1: Inspector1");
    LowPass a(&core, "A: A");
    for (int32_t i = 0; i < 8; ++i) inspector.addTestObject("T", &a, &a);
    PX_Test::LogCapture log;
    bool thrown = false;
    try {
        inspector.addTestObject("Ninth", &a, &a);
    } catch (const char* message) {
        thrown = std::string(message).find("\"numTestObjects < 8\"") != std::string::npos;
    }
    BOOST_TEST(thrown);
    BOOST_TEST(log.contains("Assert failed at"));
    BOOST_TEST(inspector.getNumTestObjects() == 8);
    BOOST_TEST(inspector.getTestObjectName(8) == std::string("T"));
    BOOST_TEST(inspector.getTestObjectName(9) == nullptr);
}

BOOST_AUTO_TEST_CASE(mode_1_measures_the_reference_with_the_values_under_test) {
    Bench bench;
    bench.underTest->gain() = 0.5f;
    bench.underTest->coefficient() = 0.1f;
    bench.blocks(1);
    bench.setMode(1);
    const PX_ModuleInspector::Data* d = bench.data(0);
    BOOST_REQUIRE(d);
    BOOST_TEST(bench.reference->coefficient() == 0.1f);
    BOOST_TEST(bench.reference->resets == 1 + 1); // the set-up reset, then the first measurement's
    // The response itself, phase and all, in the transform's convention (bin k sums x(n) e^(+i w n)),
    // so that the response is causal: 0.05 x 0.9^n.
    double worst = 0.0;
    for (int32_t k = 0; k <= 1024; ++k) {
        const double w = 2.0 * kPi * k / 2048.0;
        const std::complex<double> h = 0.5 * 0.1 / (1.0 - 0.9 * std::exp(std::complex<double>(0.0, w)));
        const std::complex<double> measured(d->values[k], k == 0 || k == 1024 ? 0.0 : d->values[1024 + k]);
        worst = std::max(worst, std::abs(measured / 1280.0 - h) / std::abs(h));
    }
    BOOST_TEST(worst < 1e-3); // 0.01 dB
    bench.data(0);
    BOOST_TEST(bench.reference->resets == 2); // only the first measurement resets
    BOOST_TEST(!bench.reference->measuring);
    BOOST_TEST(bench.reference->measurementMessages == 4);
}

BOOST_AUTO_TEST_CASE(the_excitation_plays_at_minus_40_dbfs_with_peaks_within_6_db) {
    const float* x = PX_ModuleInspector::excitationPeriod();
    double power = 0.0;
    float peak = 0.0f;
    for (int32_t i = 0; i < PX_ModuleInspector::kFrames; ++i) {
        power += static_cast<double>(x[i]) * x[i];
        peak = std::max(peak, std::fabs(x[i]));
    }
    BOOST_TEST(std::sqrt(power / PX_ModuleInspector::kFrames) == 0.01, boost::test_tools::tolerance(1e-4));
    BOOST_TEST(peak < 0.02f);
}

BOOST_AUTO_TEST_CASE(a_measurement_leaves_the_live_record_alone) {
    Bench bench(sineMix);
    bench.blocks(1);
    const std::vector<float> work(bench.rig.work);
    bench.setMode(1);
    BOOST_REQUIRE(bench.data(0));
    BOOST_TEST(bench.rig.work == work, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(a_measurement_ignores_the_references_idle_bypass) {
    Bench bench;
    bench.blocks(1);
    bench.setMode(1);
    bench.reference->bypassRequested = true; // the transport stands
    const PX_ModuleInspector::Data* d = bench.data(0);
    BOOST_REQUIRE(d);
    BOOST_TEST(std::fabs(magnitude(d->values, 10) - 1280.0) < 1.0); // coefficient 1, gain 1: flat at 0 dB
}

// Blocks of 64 frames that the excitation runs at 48 kHz: the lead-in and the averaged periods.
int32_t excitationBlocks() {
    return (PX_ModuleInspector::leadInPeriods(48000.0f) + PX_ModuleInspector::kAveragedPeriods) *
           PX_ModuleInspector::kPeriodBlocks;
}

BOOST_AUTO_TEST_CASE(
    a_reference_settles_half_a_second_after_its_reset_then_50_ms_and_until_its_output_stops_decaying) {
    Bench bench;
    bench.blocks(1);
    bench.setMode(1);
    BOOST_TEST(excitationBlocks() == (2 + 4) * 32);
    // The look that resets the reference: 375 blocks of 64 frames are 0.5 s at 48 kHz, settled at
    // the end of the window of 8 blocks (10 ms) that holds them.
    int32_t before = bench.reference->processCalls;
    BOOST_REQUIRE(bench.data(0));
    BOOST_TEST(bench.reference->processCalls - before == 376 + excitationBlocks());
    // A tail that keeps falling: the reference's output decays by half every block.
    float tail = 0.25f;
    bench.reference->onProcess = [&]() {
        bench.reference->offset = tail;
        tail *= 0.5f;
    };
    before = bench.reference->processCalls;
    BOOST_REQUIRE(bench.data(0));
    const int32_t decayed = bench.reference->processCalls - before - excitationBlocks();
    // 38 blocks are 50 ms. Each window's energy falls against the one before for as long as the
    // tail lasts (some 150 blocks, until it is 0), well past the 50 ms.
    BOOST_TEST(decayed > 96);
    BOOST_TEST(decayed % 8 == 0);
    bench.reference->onProcess = nullptr;
    bench.reference->offset = 0.0f;
    // Silence settles at the first window's end after 50 ms.
    before = bench.reference->processCalls;
    BOOST_REQUIRE(bench.data(0));
    BOOST_TEST(bench.reference->processCalls - before == 40 + excitationBlocks());
}

BOOST_AUTO_TEST_CASE(a_loud_reference_is_measured_after_1024_settling_blocks) {
    Bench bench;
    bench.blocks(1);
    bench.setMode(1);
    bench.reference->offset = 0.5f;
    const int32_t before = bench.reference->processCalls;
    BOOST_REQUIRE(bench.data(0));
    BOOST_TEST(bench.reference->processCalls - before == 1024 + excitationBlocks());
    bench.reference->offset = 0.0f;
    const int32_t quiet = bench.reference->processCalls;
    BOOST_REQUIRE(bench.data(0));
    BOOST_TEST(bench.reference->processCalls - quiet == 40 + excitationBlocks()); // 50 ms and a 10 ms window
}

BOOST_AUTO_TEST_CASE(a_test_object_without_reference_fails_the_assertion_and_unlocks) {
    Bench bench;
    bench.inspector->addTestObject("Broken", bench.underTest, nullptr);
    bench.blocks(1);
    bench.setMode(2);
    PX_Test::LogCapture log;
    bool thrown = false;
    try {
        bench.data(0);
    } catch (const char* message) {
        thrown = std::string(message).find("\"cm.module != NULL\"") != std::string::npos;
    }
    BOOST_TEST(thrown);
    bench.setMode(3);
    BOOST_TEST(bench.data(0) == nullptr); // no such test object: logged, no data
    BOOST_TEST(log.contains("Mode 3 names no test object"));
    bench.setMode(1);
    BOOST_TEST(bench.data(0) != nullptr);
}

BOOST_AUTO_TEST_CASE(a_reset_during_a_measurement_waits_for_its_end_without_blocking) {
    Bench bench;
    bench.blocks(1);
    bench.setMode(1);
    bench.data(0); // the first measurement's own reset is done
    bench.reference->resetWhileMeasuring = false;
    const int32_t resets = bench.reference->resets;
    const int32_t midway = bench.reference->processCalls + 2;
    bool returned = false;
    bench.reference->onProcess = [&]() {
        if (bench.reference->processCalls != midway) return;
        // The core resets from another thread (or from the audio thread) mid-measurement.
        auto done = std::async(std::launch::async, [&]() { bench.rig.root->resetTree(); });
        returned = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        BOOST_TEST(bench.reference->resets == resets);
    };
    BOOST_REQUIRE(bench.data(0));
    BOOST_TEST(returned);
    BOOST_TEST(!bench.reference->resetWhileMeasuring);
    BOOST_TEST(bench.reference->resets == resets + 1); // carried out when the measurement ended
    bench.reference->onProcess = nullptr;
    bench.rig.root->resetTree();
    BOOST_TEST(bench.reference->resets == resets + 2);
}

BOOST_AUTO_TEST_CASE(the_cepstrum_takes_every_bins_full_magnitude) {
    Bench bench(sineMix);
    bench.blocks(40);
    const int64_t end = bench.source->frame;
    std::vector<float> last(2048);
    for (int32_t i = 0; i < 2048; ++i) last[i] = sineMix(end - 2048 + i);
    std::vector<float> spectrum = transformed(last);
    std::vector<float> logs(2048, 0.0f);
    for (int32_t k = 0; k < 1024; ++k)
        logs[k] = static_cast<float>(std::log(magnitude(spectrum.data(), k) + 1e-8));
    std::vector<float> expected(2048);
    PX_RealFFT fft(2048);
    fft.inverse(logs.data(), expected.data());

    const PX_ModuleInspector::Data* d = bench.data(1);
    BOOST_REQUIRE(d);
    BOOST_TEST(d->frameCount == 2048);
    float peak = 0.0f;
    for (float v : expected) peak = std::max(peak, std::fabs(v));
    for (int32_t i = 0; i < 1024; ++i) BOOST_TEST(std::fabs(d->values[i] - expected[i]) < 1e-5f * peak);
    for (int32_t i = 1024; i < 2048; ++i) BOOST_TEST(d->values[i] == 0.0f);
}

// The product's pair: the main tape module in the circuit and the reference "CMT1" under the inspector.
struct TapeBench {
    TapeBench() {
        main = new PX_Marlo(&rig.core, "Marlo: Marlo");
        rig.root->addChild(main);
        inspector = new PX_ModuleInspector(&rig.core, "Insp1: Inspector1");
        reference = new PX_Marlo(&rig.core, "CMT1: MarloTest1");
        reference->setReference(true);
        inspector->addChild(reference);
        rig.root->addChild(inspector);
        inspector->addTestObject("Tape", main, reference);
        rig.build();
        rig.pd.tempo = 120.0;
        for (PX_Marlo* module : {main, reference})
            for (int32_t i = 0; i < PX_Marlo::kNumParameters; ++i) {
                const ParameterInfo* info = module->getParameterInfo(i);
                if (info->getKind() != k_meter) set(module, i, info->defaultValue);
            }
    }
    void set(PX_Marlo* module, int32_t index, float value) {
        rig.core.setParameterValue(module->getFirstParameterIndex() + index, value, false);
    }
    void set(const char* shortName, float value) {
        for (int32_t i = 0; i < PX_Marlo::kNumParameters; ++i)
            if (std::strcmp(main->getParameterInfo(i)->shortName, shortName) == 0) return set(main, i, value);
        BOOST_FAIL("no tape parameter " << shortName);
    }
    const PX_ModuleInspector::Data* data(int32_t index) {
        return static_cast<const PX_ModuleInspector::Data*>(inspector->getParameterData(index));
    }

    // The main module's steady-state gain in dB at the centre of bin k of the analysis (a sine of
    // -20 dBFS in both channels, measured on the left output over two whole periods of the
    // analysis once a quarter of a second has passed), on a process record of its own.
    double sineGainDb(int32_t k) {
        constexpr int32_t settle = 6 * 2048;
        constexpr int32_t length = 2 * 2048;
        constexpr double amplitude = 0.1;
        std::vector<float> work(16 * 64, 0.0f);
        PX_ProcessDescription record = rig.pd;
        record.workBuffers = work.data();
        PX_ModuleRecord context;
        context.module = main;
        context.stateBlock = main->getStateBlock(0);
        context.parameterBlock = main->getParameterBlock();
        context.flags = PX_ModuleRecord::kInitialFlags;
        const PX_ProcessFunction process = main->getProcessFunction(&record);
        const double w = 2.0 * kPi * k / 2048.0;
        std::complex<double> sum = 0.0;
        for (int32_t n = 0; n < settle + length; n += 64) {
            for (int32_t f = 0; f < 64; ++f)
                work[f] = work[64 + f] = static_cast<float>(amplitude * std::sin(w * ((n + f) % 2048)));
            int32_t start = 0;
            int32_t chunks = 4;
            process(&start, &chunks, &context, &record);
            if (n < settle) continue;
            for (int32_t f = 0; f < 64; ++f)
                sum +=
                    static_cast<double>(work[f]) * std::exp(std::complex<double>(0.0, -w * ((n + f) % 2048)));
        }
        return 20.0 * std::log10(2.0 * std::abs(sum) / length / amplitude);
    }

    Rig rig{16};
    PX_Marlo* main = nullptr;
    PX_Marlo* reference = nullptr;
    PX_ModuleInspector* inspector = nullptr;
};

// The editor's analysis shows the main tape module's response: the inspector runs the reference with
// the main module's values and must arrive at what the main module itself answers to steady sines,
// from the first look on. Unit impulses met the bias fading in on the first look (14.5 dB low at
// 1.9 kHz), the previous impulse's tail on later ones, and above all drove the tape into saturation:
// a full-scale click came out up to 19 dB below the tape's response around 400 Hz.
BOOST_AUTO_TEST_CASE(every_measurement_of_cmt1_in_studio_matches_the_tape_modules_response_to_sines) {
    const struct {
        const char* name;
        float recEq, reproEq;
    } standards[] = {
        {"Flat", 0.0f, 0.0f},
        {"NAB", 3.0f, -1.0f},
        {"IEC 15 ips", 2.0f, -1.0f},
        {"Flat recorded, IEC 7.5 ips reproduced", 0.0f, 1.0f},
    };
    // Bins of 48000 / 2048 Hz from 117 Hz to 15 kHz, about three to an octave.
    const int32_t bins[] = {5,  6,  7,   9,   11,  13,  17,  21,  26,  32,  40, 50,
                            64, 80, 100, 128, 160, 200, 256, 320, 400, 512, 640};
    for (const auto& standard : standards) {
        BOOST_TEST_CONTEXT(standard.name) {
            TapeBench bench;
            bench.set("mode", 0.0f); // Studio
            bench.set("eqpre", standard.recEq);
            bench.set("eqpost", standard.reproEq);
            bench.set("cm_on", 0.0f); // as the reference always runs
            bench.set("wowfltr", 0.0f);
            bench.set("hiss", -120.0f);
            bench.set("mnoise", -100.0f);
            bench.rig.run(0, 4); // the tap
            *static_cast<int32_t*>(bench.inspector->getValueCell(PX_ModuleInspector::kMode)) = 1;

            std::vector<double> expected;
            for (int32_t k : bins) expected.push_back(bench.sineGainDb(k));
            for (int32_t look = 0; look < 4; ++look) {
                const PX_ModuleInspector::Data* d = bench.data(0);
                BOOST_REQUIRE(d);
                double worst = 0.0;
                int32_t worstBin = bins[0];
                for (std::size_t i = 0; i < expected.size(); ++i) {
                    const double measured = 20.0 * std::log10(magnitude(d->values, bins[i]) / 1280.0);
                    if (!(std::fabs(measured - expected[i]) <= worst)) {
                        worst = std::fabs(measured - expected[i]);
                        worstBin = bins[i];
                    }
                }
                BOOST_TEST_MESSAGE(standard.name << ", look " << look << ": largest distance " << worst
                                                 << " dB at " << worstBin * 48000.0 / 2048.0 << " Hz");
                BOOST_TEST(worst < 0.5, "look " << look << ": " << worst << " dB off at "
                                                << worstBin * 48000.0 / 2048.0 << " Hz");
            }
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
