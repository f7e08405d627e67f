/*
 * Taps the mono average of a channel pair into a ring on the audio thread and, when one of the
 * data parameters is read, turns either the latest kFrames ring samples or a measured impulse
 * response into a spectrum or cepstrum with the core's analysis transform. A measurement runs a
 * test object's reference module in silence until its output settles, then feeds it a periodic
 * multitone, averages several output periods and divides them by the excitation's spectrum bin by
 * bin. The tap publishes the ring through ringIndex, which getParameterData reads under
 * measurementLock. Resets coordinate with measurements through referenceHolder and resetPending,
 * so a reset that arrives during a measurement is carried out when the measurement's scope ends.
 */
#include "ObjectLibrary/PX_ModuleInsp.h"

#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/dsp/PX_RealFFT.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <cmath>
#include <cstring>
#include <thread>

// Shared by every inspector: the first tap of any instance sets it, and nothing here clears it.
std::atomic<bool> PX_ModuleInspector::analysisDataExists{false};

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr double kPi = 3.14159265358979323846;
// 1024: the index of the top bin and the offset of the imaginary parts in the transform layout.
constexpr int32_t kHalf = PX_ModuleInspector::kFrames / 2;

// One period of the measurement's excitation and the reciprocal of its spectrum (PX_RealFFT layout:
// real parts of bins 0 to kHalf, then the imaginary parts of bins 1 to kHalf - 1).
struct Excitation {
    float signal[PX_ModuleInspector::kFrames];
    float reciprocal[PX_ModuleInspector::kFrames];
};

// A multitone in every bin: from bin 4 on each bin's power falls as 1 / k (equal power per octave,
// which keeps the top octaves, where the tape's pre-emphasis lifts the level, as quiet as program
// material has them), below bin 4 the bins hold bin 4's level; DC and the top bin carry their
// neighbour's level so that every bin can be divided by. Schroeder's phases for that power
// distribution keep the peak within 6 dB of the RMS level.
Excitation makeExcitation() {
    constexpr int32_t n = PX_ModuleInspector::kFrames;
    // Amplitude 1 / sqrt(max(k, 4)): bins 1 to 4 get 0.5, bin 16 gets 0.25, so power is 1 / k from
    // bin 4 on.
    auto level = [](int32_t k) { return 1.0 / std::sqrt(static_cast<double>(k < 4 ? 4 : k)); };
    double total = 0.0;
    // The total power of bins 1 to kHalf - 1 normalises each bin's share, so `share` reaches 1 at
    // the last bin.
    for (int32_t k = 1; k < kHalf; ++k) total += level(k) * level(k);
    float designed[n] = {};
    double share = 0.0;  // the power of the bins below k
    double offset = 0.0; // sum over l < k of (k - l) x power of bin l
    for (int32_t k = 1; k < kHalf; ++k) {
        // Schroeder's phase -2π Σ(k - l)p_l, built up step by step: adding the running share to
        // offset moves the sum from k to k + 1. Only the fractional part matters, and fmod keeps
        // the argument small for precision. Bin 1 gets phase 0 and bin 2 gets -2π p_1.
        const double phase = -2.0 * kPi * std::fmod(offset, 1.0);
        designed[k] = static_cast<float>(level(k) * std::cos(phase));
        designed[kHalf + k] = static_cast<float>(level(k) * std::sin(phase));
        share += level(k) * level(k) / total;
        offset += share;
    }
    // DC and the top bin are real parts only; the layout holds no imaginary part for them.
    designed[0] = static_cast<float>(level(1));
    designed[kHalf] = static_cast<float>(level(kHalf - 1));

    Excitation e{};
    PX_RealFFT fft(n);
    fft.inverse(designed, e.signal);
    double power = 0.0;
    for (float x : e.signal) power += static_cast<double>(x) * x;
    // Scaling to an RMS of kExcitationRms also removes whatever gain the inverse transform
    // applies.
    const double gain = PX_ModuleInspector::kExcitationRms / std::sqrt(power / n);
    for (float& x : e.signal) x = static_cast<float>(x * gain);
    // The reciprocal of what is played, in single precision as it is played.
    float spectrum[n];
    fft.forward(spectrum, e.signal);
    e.reciprocal[0] = 1.0f / spectrum[0];
    e.reciprocal[kHalf] = 1.0f / spectrum[kHalf];
    // 1 / (re + i·im) = (re - i·im) / (re² + im²). For example, re = 0 and im = 2 give 0 - 0.5i.
    for (int32_t k = 1; k < kHalf; ++k) {
        const double re = spectrum[k];
        const double im = spectrum[kHalf + k];
        const double norm = re * re + im * im;
        e.reciprocal[k] = static_cast<float>(re / norm);
        e.reciprocal[kHalf + k] = static_cast<float>(-im / norm);
    }
    return e;
}

const Excitation& excitation() {
    // Built once, on first use, by C++'s thread-safe static initialisation; excitationPeriod,
    // measure and deconvolve all share it.
    static const Excitation made = makeExcitation();
    return made;
}

bool withinLimit(const float* left, const float* right) {
    for (int32_t f = 0; f < PX_ModuleInspector::kBlockFrames; ++f) {
        // Written so that a NaN counts as loud.
        if (!(std::fabs(left[f]) <= PX_ModuleInspector::kSettleLimit)) return false;
        if (!(std::fabs(right[f]) <= PX_ModuleInspector::kSettleLimit)) return false;
    }
    return true;
}

double energy(const float* left, const float* right) {
    double sum = 0.0;
    for (int32_t f = 0; f < PX_ModuleInspector::kBlockFrames; ++f)
        sum += static_cast<double>(left[f]) * left[f] + static_cast<double>(right[f]) * right[f];
    return sum;
}

// Blocks of kBlockFrames that last `seconds` at `rate`, at least one.
int32_t blocksOf(double seconds, float rate) {
    // NaN, infinite or sub-1 rates fall back to 48000.
    const double r = std::isfinite(rate) && rate >= 1.0f ? rate : 48000.0;
    // At 48 kHz, 0.05 s is 2400 samples, or 37.5 blocks, rounded up to 38; 0.5 s gives 375 blocks
    // and 0.01 s gives 8. The result is clamped to 1 to kSettleBlocks, so 0.5 s at 192 kHz (1500
    // blocks) becomes 1024.
    const double blocks = std::ceil(seconds * r / PX_ModuleInspector::kBlockFrames);
    return blocks < 1.0                                 ? 1
           : blocks > PX_ModuleInspector::kSettleBlocks ? PX_ModuleInspector::kSettleBlocks
                                                        : static_cast<int32_t>(blocks);
}

// Follows the silent blocks before the excitation: settled once the least time has passed and a whole
// window stayed within the limit without decaying against the window before it.
class Settling {
public:
    Settling(double leastSeconds, float rate)
        : least(blocksOf(leastSeconds, rate)),
          window(blocksOf(PX_ModuleInspector::kDecayWindowSeconds, rate)) {}
    // Called once per silent block. A verdict is given only when a window of blocks completes, and
    // false otherwise.
    bool settledAfter(const float* left, const float* right) {
        ++blocks;
        // Stays false for the rest of the window once any block of it exceeded the limit.
        quiet = quiet && withinLimit(left, right);
        current += energy(left, right);
        if (blocks % window != 0) return false;
        // The first window compares against HUGE_VAL, so it always counts as decaying and never
        // settles. With a window of 8 blocks and a least of 38, the earliest possible settling is
        // at block 40.
        const bool decaying = current < PX_ModuleInspector::kDecayRatio * previous;
        // isfinite rejects an infinite or NaN energy, which the decay test alone would let
        // through.
        const bool settled = blocks >= least && quiet && !decaying && std::isfinite(current);
        // Each window starts fresh; only its total energy is carried over, as the next window's
        // reference.
        previous = current;
        current = 0.0;
        quiet = true;
        return settled;
    }

private:
    const int32_t least;
    const int32_t window;
    int32_t blocks = 0;
    bool quiet = true;
    double current = 0.0;
    double previous = HUGE_VAL;
};

} // namespace

// Tells the reference module that a measurement runs and holds the references for it; however the
// measurement ends, it gives them back and carries out a reset that arrived meanwhile.
class PX_ModuleInspector::MeasurementScope {
public:
    // Spins until it can move referenceHolder from 0 to 1. Measurements already run under
    // measurementLock, so the wait is on a reset holding 2. The start message is sent only after
    // the references are held.
    MeasurementScope(PX_ModuleInspector* owner, PX_AudioObject* reference)
        : owner_(owner), reference_(reference) {
        // A reset on another thread holds the references only for the reset itself.
        for (;;) {
            int32_t expected = 0;
            if (owner_->referenceHolder.compare_exchange_weak(expected, 1, std::memory_order_acq_rel)) break;
            std::this_thread::yield();
        }
        reference_->receive(owner_, kMessageMeasurement, 1, nullptr);
    }
    // Releases the hold before runPendingReset, whose compare-exchange from 0 would otherwise
    // fail. The catch keeps an exception from leaving the destructor, which would terminate the
    // program, and still releases the hold so that later resets are not shut out.
    ~MeasurementScope() {
        try {
            reference_->receive(owner_, kMessageMeasurement, 0, nullptr);
            owner_->referenceHolder.store(0, std::memory_order_release);
            owner_->runPendingReset();
        } catch (...) {
            owner_->referenceHolder.store(0, std::memory_order_release);
            PX_STD::print("PX_ModuleInspector: ending the measurement of %s failed", reference_->getName());
        }
    }
    MeasurementScope(const MeasurementScope&) = delete;
    MeasurementScope& operator=(const MeasurementScope&) = delete;

private:
    PX_ModuleInspector* owner_;
    PX_AudioObject* reference_;
};

PX_ModuleInspector::PX_ModuleInspector(PX_AudioMan* core, const char* text)
    : PX_AudioObject(core, text), transform(std::make_unique<PX_RealFFT>(kFrames)) {
    configure(kTypeBits, 4, 2, 0, 0);
    PX_STD::Sprintf(names[0], "%s", "Audio");
}

PX_ModuleInspector::~PX_ModuleInspector() = default;

bool PX_ModuleInspector::hasAnalysisData() {
    return analysisDataExists.load(std::memory_order_acquire);
}

int32_t PX_ModuleInspector::leadInPeriods(float rate) {
    const double r = std::isfinite(rate) && rate >= 1.0f ? rate : 48000.0;
    // At 48 kHz, 0.08 s is 3840 samples, or 1.875 periods of 2048, rounded up to 2; at 192 kHz it
    // gives 8. `most` is 1024 / 32 = 32 periods, the same budget as settling.
    const double periods = std::ceil(kLeadInSeconds * r / kFrames);
    constexpr int32_t most = kSettleBlocks / kPeriodBlocks;
    return periods < kLeastLeadInPeriods ? kLeastLeadInPeriods
           : periods > most              ? most
                                         : static_cast<int32_t>(periods);
}

const float* PX_ModuleInspector::excitationPeriod() {
    return excitation().signal;
}

//--- set-up ----------------------------------------------------------------------------------------

void PX_ModuleInspector::addTestObject(const char* text, PX_AudioObject* moduleUnderTest,
                                       PX_AudioObject* reference) {
    std::lock_guard<std::mutex> guard(measurementLock);
    PX_ASSERT(numTestObjects < 8);
    TestObject& entry = testObjects[numTestObjects];
    entry.module = moduleUnderTest;
    entry.reference = reference;
    entry.initialised = false;
    // Offset by one because name entry 0 is "Audio".
    char* entryName = names[numTestObjects + 1];
    // Zero-filled, then at most kNameSize - 1 bytes copied, so the name always ends in a NUL. A
    // null text leaves it empty.
    std::memset(entryName, 0, kNameSize);
    if (text) {
        const std::size_t length = std::strlen(text);
        std::memcpy(entryName, text, length < kNameSize - 1 ? length : kNameSize - 1);
    }
    ++numTestObjects;
    // Either case only logs; the entry is registered anyway.
    if (!moduleUnderTest)
        PX_STD::print(
            "PX_ModuleInspector: test object '%s' has no module under test; its reference runs with "
            "its own values",
            entryName);
    else if (reference && moduleUnderTest->getParameterBlockSize() != reference->getParameterBlockSize())
        PX_STD::print(
            "PX_ModuleInspector: test object '%s' pairs value blocks of %d and %d bytes; the shorter "
            "length is copied",
            entryName, moduleUnderTest->getParameterBlockSize(), reference->getParameterBlockSize());
}

const char* PX_ModuleInspector::getTestObjectName(int32_t entry) const {
    // `<=` because names are offset by one from testObjects, which getTestObject below indexes
    // from 0.
    return entry >= 0 && entry <= numTestObjects ? names[entry] : nullptr;
}

const PX_ModuleInspector::TestObject* PX_ModuleInspector::getTestObject(int32_t i) const {
    return i >= 0 && i < numTestObjects ? &testObjects[i] : nullptr;
}

void PX_ModuleInspector::assignBuffers(char** stateCursor, char** parameterCursor,
                                       PX_ProcessDescription* pd) {
    std::lock_guard<std::mutex> guard(measurementLock);
    PX_AudioObject::assignBuffers(stateCursor, parameterCursor, pd);
}

void PX_ModuleInspector::resetTree() {
    // The reference subtree hangs from the first child. The request is only marked pending; if a
    // measurement holds the references, runPendingReset returns at once and MeasurementScope's
    // destructor carries it out later.
    if (PX_AudioObject* child = firstChildModule(); child && isEnabled(0)) {
        resetPending.store(true, std::memory_order_release);
        runPendingReset();
    }
    if (PX_AudioObject* sibling = nextModule()) sibling->resetTree();
    reset();
}

void PX_ModuleInspector::runPendingReset() {
    // Whoever holds the references when a reset is asked for finds the request when it lets go.
    for (;;) {
        if (!resetPending.load(std::memory_order_acquire)) return;
        int32_t expected = 0;
        // A strong compare-exchange, because a spurious failure would return and leave a request
        // with no one to run it.
        if (!referenceHolder.compare_exchange_strong(expected, 2, std::memory_order_acq_rel)) return;
        // The exchange takes the request; if another thread already took it, no second reset is
        // run.
        if (resetPending.exchange(false, std::memory_order_acq_rel)) {
            if (PX_AudioObject* child = firstChildModule()) child->resetTree();
        }
        referenceHolder.store(0, std::memory_order_release);
    }
}

//--- parameters ------------------------------------------------------------------------------------

const ParameterInfo* PX_ModuleInspector::getParameterInfo(int32_t index) {
    switch (index) {
    case kSpectrum: {
        // The range's 8200 matches the byte size of Data checked in the header.
        static const ParameterInfo spectrum =
            ParameterInfo("Spctrm", "Spectrum", k_complex, 0.0f, 8200.0f, 1.0f).withFlags(0x20000400);
        return &spectrum;
    }
    case kCepstrum: {
        static const ParameterInfo cepstrum =
            ParameterInfo("Cpstrm", "Cepstrum", k_complex, 0.0f, 8200.0f, 1.0f).withFlags(0x20000400);
        return &cepstrum;
    }
    case kMode: {
        static const ParameterInfo modeInfo("Mode", "Mode", k_integer, 0.0f, 1.0f, 0.0f);
        return &modeInfo;
    }
    case kWindow: {
        static const ParameterInfo windowInfo("Window", "Window", k_integer, 0.0f, 8.0f, 0.0f);
        return &windowInfo;
    }
    default:
        return nullptr;
    }
}

// The editor writes through these pointers; getParameterData reads them with atomic_ref because
// the two may run on different threads.
void* PX_ModuleInspector::getValueCell(int32_t index) {
    if (index == kMode) return &mode;
    if (index == kWindow) return &window;
    return nullptr;
}

//--- the tap ---------------------------------------------------------------------------------------

void PX_ModuleInspector::process(int32_t* startChunk, int32_t* numChunks, PX_ModuleRecord* record,
                                 PX_ProcessDescription* pd) {
    if (!startChunk || !numChunks || !record || !pd || !pd->workBuffers) return;
    // Positions count in chunks of 16 frames, and a negative start counts as 0. For example,
    // startChunk 2 and numChunks 4 give offset 32, and the frame count of 64 is clipped to the 32
    // left in the block.
    const int32_t offset = 16 * (*startChunk > 0 ? *startChunk : 0);
    int32_t frames = 16 * *numChunks;
    if (frames > kBlockFrames - offset) frames = kBlockFrames - offset;
    // Work buffers hold kBlockFrames floats per channel, one after another; the right channel
    // follows the input channel.
    const float* left =
        pd->workBuffers + static_cast<std::ptrdiff_t>(record->inChannel) * kBlockFrames + offset;
    const float* right = left + kBlockFrames;
    // Relaxed is enough because only process stores ringIndex.
    int32_t w = ringIndex.load(std::memory_order_relaxed);
    for (int32_t f = 0; f < frames; ++f) {
        std::atomic_ref<float>(ring[w]).store((left[f] + right[f]) * 0.5f, std::memory_order_relaxed);
        // The mask wraps correctly only because kRingSize is a power of two.
        w = (w + 1) & (kRingSize - 1);
    }
    // The release makes the stored samples visible before the new index, which copyRing acquires.
    ringIndex.store(w, std::memory_order_release);
    tappedRate.store(pd->sampleRate, std::memory_order_relaxed);
    dataReady.store(true, std::memory_order_release);
    analysisDataExists.store(true, std::memory_order_release);
}

//--- windows ---------------------------------------------------------------------------------------

void PX_ModuleInspector::applyWindow(int32_t type, float* values, int32_t count) {
    if (!values || count < 2 || type < kWindowHann || type > kWindowBlackmanNuttall) return;
    // x runs from 0 to 1. With count 3, x takes 0, 0.5 and 1, and Hann gives the weights 0, 1 and
    // 0.
    const float dx = 1.0f / static_cast<float>(count - 1);
    float x = 0.0f;
    for (int32_t i = 0; i < count; ++i, x += dx) {
        const float c1 = std::cos(kTwoPi * x);
        float w;
        switch (type) {
        case kWindowHann:
            w = 0.5f * (1.0f - c1);
            break;
        case kWindowHamming:
            w = 0.54f - 0.46f * c1;
            break;
        case kWindowBlackman:
            w = 0.42000002f - 0.5f * c1 + 0.08f * std::cos(2.0f * kTwoPi * x);
            break;
        case kWindowBlackmanHarris:
            w = 0.35875f - 0.48829f * c1 + 0.14128f * std::cos(2.0f * kTwoPi * x) -
                0.01168f * std::cos(3.0f * kTwoPi * x);
            break;
        default: // Blackman-Nuttall
            w = 0.3635819f - 0.4891775f * c1 + 0.1365995f * std::cos(2.0f * kTwoPi * x) -
                0.0106411f * std::cos(3.0f * kTwoPi * x);
            break;
        }
        values[i] *= w;
    }
}

//--- the data parameters ---------------------------------------------------------------------------

void* PX_ModuleInspector::getParameterData(int32_t index) {
    if (index != kSpectrum && index != kCepstrum) return nullptr;
    if (!dataReady.load(std::memory_order_acquire)) return nullptr;
    if (!audioMan) {
        PX_STD::print("PX_ModuleInspector: %s has no core to analyse with", name);
        return nullptr;
    }
    // The cheap checks run first; the lock is taken only when a result can be produced.
    std::lock_guard<std::mutex> guard(measurementLock);
    float* input = nullptr;
    float* spectrum = nullptr;
    float* middle = nullptr;
    audioMan->getAnalysisBuffers(&input, &spectrum, &middle);
    if (!input || !spectrum || !middle) {
        PX_STD::print("PX_ModuleInspector: the core of %s has no analysis buffers", name);
        return nullptr;
    }

    // A negative mode falls to the tap path with mode 0. Windowing applies only there, not to a
    // measured response.
    const int32_t m = std::atomic_ref<int32_t>(mode).load(std::memory_order_relaxed);
    if (m >= 1) {
        if (!measure(m, input, spectrum)) return nullptr;
    } else {
        copyRing(input);
        const int32_t type = std::atomic_ref<int32_t>(window).load(std::memory_order_relaxed);
        if (type != kWindowNone) applyWindow(type, input, kFrames);
    }
    // The scale applies in both modes, after any window.
    for (int32_t i = 0; i < kFrames; ++i) input[i] *= kAnalysisScale;
    audioMan->runAnalysisFFT(false);

    data.frameCount = kFrames;
    // The rate of the last tapped block, in either mode.
    data.sampleRate = tappedRate.load(std::memory_order_relaxed);
    if (index == kSpectrum) {
        std::memcpy(data.values, spectrum, sizeof(data.values));
        return &data;
    }
    // The log magnitudes are run back through the transform with `true`. Its first kFrames / 2
    // outputs in `input` are returned and the rest of the values are zero.
    cepstrum(spectrum, middle);
    audioMan->runAnalysisFFT(true);
    std::memset(data.values, 0, sizeof(data.values));
    std::memcpy(data.values, input, sizeof(float) * (kFrames / 2));
    return &data;
}

void PX_ModuleInspector::copyRing(float* input) {
    const int32_t w = ringIndex.load(std::memory_order_acquire);
    for (int32_t i = 0; i < kFrames; ++i) {
        // w is the next write position, and w + kFrames is w - 2048 modulo 4096, so the copy runs
        // from the oldest of the last 2048 samples to the newest. With w = 100, it reads 2148 to
        // 4095, then 0 to 99.
        const int32_t position = (w + kFrames + i) & (kRingSize - 1);
        input[i] = std::atomic_ref<float>(ring[position]).load(std::memory_order_relaxed);
    }
}

// The transform's layout keeps the real parts of bins 0 to 1023 in the first half and, from element
// 1025 on, the imaginary parts of bins 1 to 1023; element 1024 is the real part of bin 1024, which the
// cepstrum drops. Every bin's log magnitude is taken before any imaginary part is cleared: clearing
// them on the way would leave the upper half of the bins with their real parts only.
void PX_ModuleInspector::cepstrum(float* spectrum, float* middle) {
    // middle[0] is read as bin 0's imaginary part; zeroing it drops the top bin's real part and
    // leaves DC real.
    middle[0] = 0.0f;
    for (int32_t i = 0; i < kFrames / 2; ++i) {
        const float re = spectrum[i];
        const float im = middle[i];
        // The 1e-8 keeps a zero bin from giving log(0), flooring it near -18.4.
        spectrum[i] = std::log(std::sqrt(re * re + im * im) + 1e-8f);
    }
    // Clearing the imaginary parts leaves a real log-magnitude spectrum for the inverse run.
    for (int32_t i = 0; i < kFrames / 2; ++i) middle[i] = 0.0f;
}

//--- measurements ----------------------------------------------------------------------------------

void PX_ModuleInspector::copyValues(PX_AudioObject* from, PX_AudioObject* to) {
    auto* source = static_cast<uint32_t*>(from->getParameterBlock());
    auto* target = static_cast<uint32_t*>(to->getParameterBlock());
    if (!source || !target) {
        PX_STD::print("PX_ModuleInspector: no value block to copy from %s to %s", from->getName(),
                      to->getName());
        return;
    }
    const int32_t a = from->getParameterBlockSize();
    const int32_t b = to->getParameterBlockSize();
    // The shorter of the two lengths. With 10 bytes, two whole words are read atomically and the
    // last 2 bytes go through memcpy.
    const int32_t bytes = a < b ? a : b;
    // The module under test keeps running on the audio thread: each word is read whole.
    const int32_t words = bytes / 4;
    for (int32_t i = 0; i < words; ++i)
        target[i] = std::atomic_ref<uint32_t>(source[i]).load(std::memory_order_relaxed);
    if (bytes % 4) std::memcpy(target + words, source + words, static_cast<std::size_t>(bytes % 4));
}

bool PX_ModuleInspector::measure(int32_t m, float* input, float* scratch) {
    if (m > numTestObjects) {
        PX_STD::print("PX_ModuleInspector: Mode %d names no test object (%d registered)", m, numTestObjects);
        return false;
    }
    // m is at least 1 here, because getParameterData calls measure only for mode >= 1.
    TestObject& test = testObjects[m - 1];
    PX_ModuleRecord cm;
    cm.module = test.reference;
    PX_ASSERT(cm.module != NULL);
    PX_ProcessDescription* live = audioMan->getProcessDescription();
    if (!live) {
        PX_STD::print("PX_ModuleInspector: the core of %s has no process record", name);
        return false;
    }

    // The scope is taken before the values are copied and the reference is reset, so a concurrent
    // resetTree waits until the measurement ends.
    MeasurementScope scope(this, cm.module);
    if (test.module) copyValues(test.module, cm.module);
    // Only the first measurement of each test object resets the reference, and only that one
    // settles for kResetSettleSeconds.
    const bool reset = !test.initialised;
    if (reset) {
        cm.module->reset();
        test.initialised = true;
    }

    // A copy of the live record with every channel pointer cleared and private work and scratch
    // buffers, so the reference touches nothing live.
    PX_ProcessDescription record = *live;
    for (int32_t c = 0; c < PX_ProcessDescription::kMaxChannels; ++c) {
        record.inputs[c] = nullptr;
        record.outputs[c] = nullptr;
        record.sideChain[c] = nullptr;
    }
    record.workBuffers = privateWork;
    record.scratchBuffers = privateScratch;
    cm.stateBlock = cm.module->getStateBlock(0);
    cm.parameterBlock = cm.module->getParameterBlock();
    // Channel 0 of privateWork: left at 0, right at kBlockFrames, the same layout that process
    // reads.
    cm.inChannel = 0;
    cm.outChannel = 0;
    cm.flags = PX_ModuleRecord::kInitialFlags;
    cm.processFunction = cm.module->getProcessFunction(&record);
    if (!cm.processFunction) {
        PX_STD::print("PX_ModuleInspector: %s has no process function to measure", cm.module->getName());
        return false;
    }

    float* left = privateWork;
    float* right = privateWork + kBlockFrames;
    auto runBlock = [&]() {
        int32_t startChunk = 0;
        // Four chunks of 16 frames: one block of kBlockFrames.
        int32_t numChunks = 4;
        cm.processFunction(&startChunk, &numChunks, &cm, &record);
    };
    Settling settling(reset ? kResetSettleSeconds : kLeastSettleSeconds, record.sampleRate);
    for (int32_t block = 0; block < kSettleBlocks; ++block) {
        // The module processes in place, so each block's input must be re-zeroed before it runs.
        // After 1024 blocks the excitation starts whether or not the output has settled.
        std::memset(privateWork, 0, sizeof(float) * 2 * kBlockFrames);
        runBlock();
        if (settling.settledAfter(left, right)) break;
    }
    const Excitation& e = excitation();
    const int32_t leadIn = leadInPeriods(record.sampleRate);
    constexpr float share = 1.0f / kAveragedPeriods;
    std::memset(input, 0, sizeof(float) * kFrames);
    // At 48 kHz this is 2 lead-in periods plus 4 averaged ones, or 192 blocks.
    for (int32_t period = 0; period < leadIn + kAveragedPeriods; ++period) {
        for (int32_t block = 0; block < kPeriodBlocks; ++block) {
            const float* x = e.signal + block * kBlockFrames;
            std::memcpy(left, x, sizeof(float) * kBlockFrames);
            std::memcpy(right, x, sizeof(float) * kBlockFrames);
            runBlock();
            if (period < leadIn) continue;
            float* sum = input + block * kBlockFrames;
            // Only the left output is averaged; each averaged period adds a quarter of its
            // samples.
            for (int32_t f = 0; f < kBlockFrames; ++f) sum[f] += left[f] * share;
        }
    }
    deconvolve(input, scratch);
    return true;
}

void PX_ModuleInspector::deconvolve(float* input, float* scratch) {
    const float* r = excitation().reciprocal;
    // The forward transform uses the same layout as `reciprocal`, so bins line up index by index.
    transform->forward(scratch, input);
    scratch[0] *= r[0];
    scratch[kHalf] *= r[kHalf];
    for (int32_t k = 1; k < kHalf; ++k) {
        const float re = scratch[k];
        const float im = scratch[kHalf + k];
        // (a + ib)(c + id) = (ac - bd) + i(ad + bc): multiplying by the reciprocal divides by the
        // excitation.
        scratch[k] = re * r[k] - im * r[kHalf + k];
        scratch[kHalf + k] = re * r[kHalf + k] + im * r[k];
    }
    transform->inverse(scratch, input);
    // Divides by kFrames after the round trip through forward and inverse.
    constexpr float unscale = 1.0f / kFrames;
    for (int32_t i = 0; i < kFrames; ++i) input[i] *= unscale;
}
