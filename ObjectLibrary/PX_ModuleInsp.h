// PX_ModuleInspector (files named after its short name "Insp"): the analysing module ("Insp1: Inspector1").
// Its process taps the mono sum of its channel pair into a 4096-sample ring without changing the audio; its
// two data parameters, "Spectrum" and "Cepstrum", describe on request either the last 2048 tapped samples
// ("Mode" 0) or the impulse response of a registered test object's reference module run with the values of
// the module under test ("Mode" m >= 1), through the core's 2048-point analysis transform. The response is
// measured at a small-signal level with a periodic multitone and deconvolved, so that a module that
// saturates (the tape) is shown as it answers program material, not a full-scale click. Owns its reference
// modules (its children). Threads: the tap runs on the audio thread (realtime-safe); measurements run on the
// thread that reads parameter data (the editor's) under a lock of the inspector's own, never taken on the
// audio thread; registration and set-up on the creating thread. Samples are floats, full scale 1.0.
#pragma once

#include "PlexarFrame/core/PX_AudioObject.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class PX_RealFFT;

class PX_ModuleInspector : public PX_AudioObject {
public:
    static constexpr uint32_t kTypeBits = 0x8;
    static constexpr int32_t kMaxTestObjects = 8;
    static constexpr int32_t kFrames = 2048; // analysis size
    static constexpr int32_t kRingSize = 4096;
    static constexpr int32_t kNameSize = 32;
    static constexpr int32_t kBlockFrames = 64;    // frames of one measurement block
    static constexpr int32_t kSettleBlocks = 1024; // at most, before the excitation
    static constexpr int32_t kPeriodBlocks = 32;   // one period of the excitation: 32 x 64 = 2048 samples
    static constexpr float kSettleLimit = 0.3f;    // a block beyond +-0.3 is never settled
    // Settling runs at least kLeastSettleSeconds, kResetSettleSeconds on the look that resets the
    // reference (a module just reset finds its operating point: the tape's bias fades in over a
    // few milliseconds, and its response goes on drifting for some 0.4 s, unseen in silence), and
    // then until the output has stopped decaying: its energy over one window of
    // kDecayWindowSeconds falls by no more than kDecayRatio from the window before (the tail of
    // the previous measurement has given way to the module's own floor).
    static constexpr double kLeastSettleSeconds = 0.05;
    static constexpr double kResetSettleSeconds = 0.5;
    static constexpr double kDecayWindowSeconds = 0.01;
    static constexpr double kDecayRatio = 0.9;
    // The excitation after settling: a periodic multitone of kFrames samples, its bins equal in power
    // per octave and its phases spread so that its peak stays within 6 dB of its RMS level of
    // kExcitationRms (-40 dBFS). A unit impulse drives a saturating module far from its operating
    // point (the tape answered a full-scale click up to 19 dB below its small-signal response around
    // 400 Hz). The reference runs the excitation for kLeadInSeconds (at least kLeastLeadInPeriods
    // periods), by which the response to its start has died away; the output of the next
    // kAveragedPeriods periods is averaged and divided by the excitation bin by bin: the periodic
    // impulse response, whose spectrum is the module's steady-state response at each bin.
    static constexpr float kExcitationRms = 0.01f;
    static constexpr double kLeadInSeconds = 0.08;
    static constexpr int32_t kLeastLeadInPeriods = 2;
    static constexpr int32_t kAveragedPeriods = 4;
    static constexpr float kAnalysisScale = 1280.0f; // applied to the samples before the transform
    // Sent to a reference module directly (not broadcast) with argument 1 when a measurement starts
    // and 0 when it ends. A module with a bypass of its own (the tape module's idle bypass of its
    // reference instance while the transport stands) ignores that bypass in between, so that the
    // measurement hears the module rather than silence.
    static constexpr int32_t kMessageMeasurement = 180;

    // Parameter indexes.
    enum Parameter : int32_t {
        kSpectrum = 0,
        kCepstrum = 1,
        kMode = 2,
        kWindow = 3,
    };
    // Window types (the "Window" value); 0 and 6 to 8 leave the samples unchanged.
    enum WindowType : int32_t {
        kWindowNone = 0,
        kWindowHann = 1,
        kWindowHamming = 2,
        kWindowBlackman = 3,
        kWindowBlackmanHarris = 4,
        kWindowBlackmanNuttall = 5,
    };

    // What "Spectrum" and "Cepstrum" answer: 8200 bytes.
    struct Data {
        int32_t frameCount;
        float sampleRate; // of the last tapped block
        float values[kFrames];
    };
    struct TestObject {
        PX_AudioObject* module = nullptr;    // the module under test (its values are measured)
        PX_AudioObject* reference = nullptr; // the module that is run
        bool initialised = false;            // the reference was reset by a first measurement
    };

    // Type bits 0x8, 4 parameters, 2 channels; name entry 0 is "Audio".
    PX_ModuleInspector(PX_AudioMan* core, const char* name);
    ~PX_ModuleInspector() override;

    //--- set-up (creating thread) ---------------------------------------------------------------
    // Registers a test object; its name becomes name entry count + 1 (at most 31 characters). A ninth
    // fails the assertion "numTestObjects < 8". any thread but the audio thread, may lock.
    void addTestObject(const char* name, PX_AudioObject* moduleUnderTest, PX_AudioObject* reference);
    int32_t getStateSize() override { return 0; }
    int32_t getParameterBlockSize() override { return 0; }
    // The base's placement under the measurement lock, so that no measurement sees a reference
    // whose blocks are being placed.
    void assignBuffers(char** stateCursor, char** parameterCursor,
                       PX_ProcessDescription* processDescription) override;
    // The base's reset walk, except that the reference subtree is never reset while a measurement
    // runs: the reset is then left to the end of that measurement. Never blocks; any thread.
    void resetTree() override;

    //--- parameters ------------------------------------------------------------------------------
    const ParameterInfo* getParameterInfo(int32_t index) override;
    // The "Mode" word for 2, the "Window" word for 3, null for the others.
    void* getValueCell(int32_t index) override;
    // The data block of "Spectrum" (0) or "Cepstrum" (1), computed anew at each call; null for other
    // indexes, before the first tap, or when the measurement cannot run (logged). The block stays
    // valid until the next call. editor thread, may lock (runs a whole measurement).
    void* getParameterData(int32_t index) override;

    //--- audio ----------------------------------------------------------------------------------
    // The tap: (left + right) x 0.5 of the input channel pair into the ring. audio thread, realtime-safe.
    void process(int32_t* startChunk, int32_t* numChunks, PX_ModuleRecord* record,
                 PX_ProcessDescription* processDescription) override;

    // Multiplies count values by the window of that type (x = i / (count - 1), accumulated in single
    // precision). Fewer than 2 values, or a type outside 1 to 5, leave them unchanged. any thread.
    static void applyWindow(int32_t type, float* values, int32_t count);

    // Whether any inspector of the process has tapped audio. any thread.
    static bool hasAnalysisData();

    // Periods of the excitation run before the averaged ones at `rate` (48 kHz when the rate is
    // unusable), and the period the reference starts them with: one period of kFrames samples.
    // any thread.
    static int32_t leadInPeriods(float rate);
    static const float* excitationPeriod();

    //--- inspection ------------------------------------------------------------------------------
    bool isDataReady() const { return dataReady.load(std::memory_order_acquire); }
    int32_t getNumTestObjects() const { return numTestObjects; }
    // Entry 0 "Audio", entries 1 to 8 the test objects; null beyond the registered ones.
    const char* getTestObjectName(int32_t entry) const;
    const TestObject* getTestObject(int32_t i) const;

private:
    class MeasurementScope;

    // Measures test object m's reference into the input buffer (`scratch`: kFrames floats of
    // working space); false when it cannot (logged).
    bool measure(int32_t m, float* input, float* scratch);
    void copyValues(PX_AudioObject* from, PX_AudioObject* to);
    // Resets the reference subtree when a reset is pending and no measurement holds the references.
    void runPendingReset();
    void copyRing(float* input);
    // The averaged output period in `input` to the periodic impulse response, in place; `scratch`
    // holds kFrames floats.
    void deconvolve(float* input, float* scratch);
    static void cepstrum(float* spectrum, float* middle);

    std::mutex measurementLock; // measurements, set-up and registration; never the audio thread
    // Who holds the reference modules: 0 nobody, 1 a measurement, 2 a reset. Taken without waiting
    // by resets (which may run on the audio thread); a measurement waits for a running reset.
    std::atomic<int32_t> referenceHolder{0};
    std::atomic<bool> resetPending{false};

    std::atomic<bool> dataReady{false};
    std::atomic<float> tappedRate{0.0f};
    std::atomic<int32_t> ringIndex{0};
    float ring[kRingSize] = {};
    Data data = {};
    int32_t mode = 0;
    int32_t window = 0;
    char names[kMaxTestObjects + 1][kNameSize] = {};
    TestObject testObjects[kMaxTestObjects];
    int32_t numTestObjects = 0;
    std::unique_ptr<PX_RealFFT> transform; // the deconvolution's, used under the measurement lock
    // A measurement's own channel and scratch buffers, so that it leaves the live record's alone.
    float privateWork[16 * kBlockFrames] = {};
    float privateScratch[16 * 256] = {};

    static std::atomic<bool> analysisDataExists;

    static_assert(std::atomic<float>::is_always_lock_free, "the tap publishes its rate lock-free");
    static_assert(std::atomic<int32_t>::is_always_lock_free, "the ring index is shared lock-free");
};

static_assert(sizeof(PX_ModuleInspector::Data) == 8200, "the data parameters are 8200 bytes");
