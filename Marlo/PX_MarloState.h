// PX_MarloState: the tape module's DSP state block, one per state block of the module, allocated
// zeroed and 16-byte aligned by the framework from its size (plain data; the framework may
// copy it). Holds the oversampler stage states and work buffer, the delay feedback and latency
// rings, the tape engine record, the head delay state, the host-rate filters, the 25 block-rate
// parameter smoothers, the meter followers and the trailer of rates and flags shared with the
// idle tick. Also the oversampling rule: F = 8 up to 48 kHz, 4 up to 96 kHz, 2 above.
// Threads: the block process (audio thread) owns everything except the words the idle tick
// shares (blink, stall count, meters, the processed and meter-coefficient flags), which it touches
// under the core's render lock, and the latency words and host rate, which the writer of a
// parameter reaches (relaxed atomics).
#pragma once

#include "Marlo/PX_MarloParams.h"
#include "Marlo/PX_MarloTape.h"
#include "PlexarFrame/dsp/PX_Polyphase.h"

#include <atomic>

// The rates and counts of one block at a host rate (audio thread, realtime-safe to compute).
struct PX_MarloRates {
    int32_t factor;      // F
    int32_t frames;      // host frames of the block
    int32_t osFrames;    // frames × F
    int32_t delayFrames; // delay-stage samples: frames × 4 for F of 8 or 4, frames × 2 for F of 2
    float hostRate;
    float osRate;    // F × host
    float midRate;   // R2 = host × F / 2
    float blockRate; // host / frames
};

// The 25 smoothed parameters, in smoother order.
enum PX_MarloSmoother : int32_t {
    kSmoothSpeed,
    kSmoothBias,
    kSmoothGap,
    kSmoothInGain,
    kSmoothOutGain,
    kSmoothMix,
    kSmoothPreEmphasis,
    kSmoothHeadDistance1,                         // .. 4
    kSmoothHeadLevel1 = kSmoothHeadDistance1 + 4, // .. 4
    kSmoothHeadBalance1 = kSmoothHeadLevel1 + 4,  // .. 4
    kSmoothFeedback = kSmoothHeadBalance1 + 4,
    kSmoothFeedbackHighpass,
    kSmoothFeedbackLowpass,
    kSmoothManualFlange,
    kSmoothCompanderMix,
    kSmoothAzimuth,
    kNumSmoothers,
};
static_assert(kNumSmoothers == 25);

// PX_MarloState::ringPages.
enum PX_MarloRingPages : uint8_t { kRingsFresh = 0, kRingsTouched = 1 };

struct PX_MarloState {
    static constexpr int kMaxHostFrames = 64;
    static constexpr int kMaxFactor = 8;
    static constexpr int kWorkFloats = kMaxHostFrames * kMaxFactor * 2;
    static constexpr int kRingFrames = 64;
    static constexpr int kLatencyRingSize = 65536;
    static constexpr int kLatencyRingMask = kLatencyRingSize - 1;

    // Cut-off in Hz of each smoother (PX_MarloSmoother order), run at the block rate.
    static constexpr float kSmootherHz[kNumSmoothers] = {3, 1, 3, 2, 2, 3, 3, 4, 4, 4, 4, 2, 2,
                                                         2, 2, 2, 2, 2, 2, 3, 3, 3, 5, 3, 3};

    // Meter follower times (PX_MarloMeter order, the 13 process meters): attack and release in
    // milliseconds, and whether the block process steps the follower per sample or per block.
    struct MeterTime {
        float attackMs;
        float releaseMs;
        bool perSample;
    };
    static constexpr MeterTime kMeterTimes[kNumProcessMeters] = {
        {300.0f, 1500.0f, true}, {300.0f, 1500.0f, true}, {0.01f, 2000.0f, true}, {0.01f, 2000.0f, true},
        {1.0f, 1000.0f, false},  {0.01f, 1000.0f, true},  {0.1f, 500.0f, true},   {1.0f, 300.0f, false},
        {1.0f, 300.0f, false},   {1.0f, 300.0f, false},   {1.0f, 300.0f, false},  {0.01f, 750.0f, false},
        {0.1f, 0.1f, false},
    };

    // 1. oversampler stage states
    PX_PolyphaseState upStage1, upStage2, downStage1, downStage2, upStage3, downStage3;
    // 2. oversampled work buffer, interleaved left / right
    alignas(16) float work[kWorkFloats];
    // 3. delay feedback return rings
    float feedbackRing[2][kRingFrames];
    // 4. dry input copies (input after input gain)
    float dryInput[2][kRingFrames];
    // 5. ring indices
    int32_t feedbackWrite, feedbackRead, latencyWrite, latencyRead;
    // 6. tape engine
    PX_MarloTape tape;
    // 7. head delay state
    float headDelayCurrent[PX_MarloTape::kHeads][2];
    float headDelayTarget[PX_MarloTape::kHeads][2];
    float headModAmount[PX_MarloTape::kHeads];
    float headModValue[PX_MarloTape::kHeads];
    float wowOffset[2];
    float asperitySpeed;
    // 8. host-rate filters
    OnePole feedbackHighpass[2];
    OnePole feedbackLowpass[2];
    OnePole rmsDetector[2];
    // 9. block-rate parameter smoothers
    OnePole smoothers[kNumSmoothers];
    // 10. flanger smoothers (block rate), feedback limiter envelopes (host rate)
    OnePole flangerFade;
    OnePole flangerDepth;
    OnePole limiterEnvelope[2];
    // 11. followers
    EnvelopeFollower limiterGain[2];
    EnvelopeFollower meters[kNumProcessMeters];
    EnvelopeFollower bypassBlink;
    // 12. latency compensation rings
    float latencyRing[2][kLatencyRingSize];
    // 13. trailer
    int32_t reportedLatency;
    int32_t compensationDelay; // D, samples
    float osRate;
    float hostRate;
    float beatLengthMs[PX_MarloTape::kHeads];
    float blinkPhase;
    int32_t blinkTicks;
    int32_t lastSampleCount;
    int32_t stalledTicks;
    uint8_t reinitRequest;
    uint8_t tapeResetDone;
    uint8_t processed;        // shared with the idle tick
    uint8_t meterCoefPending; // shared with the idle tick
    uint8_t meterCoefReady;   // shared with the idle tick
    uint8_t prepared;
    uint8_t lastBypass;
    uint8_t blinkFollowerReady;
    uint8_t blinkRestart; // set by a write of Bypass on, taken by the idle tick
    // The long rings' pages: kRingsFresh after set-up, kRingsTouched once the host's first reset
    // made them resident.
    uint8_t ringPages;
    int32_t lastMode;
    int32_t lastReportedLatency;
    // The last inputs and results of the per-block set-ups outside the tape engine, one memo
    // per site (see OnePoleMemo).
    struct BlockMemos {
        OnePoleMemo feedbackHighpass, feedbackLowpass;
        GainMemo inputGain, outputGain, compClip, compClipInverse, outClip, outClipInverse;
        GainMemo hiss, asperity, crosstalk, drive, makeup, outTape, bias, meterScale;
    } blockMemo;
    // The parameter words a bypassed block last worked the block values out from (PX_MarloParams
    // groups 1 to 5, as bits), valid while `blockValuesKnown` is 1 (any block that is not such a
    // bypassed one, and `prepare`, set it to 0).
    static constexpr int kBlockParamWords = 56;
    uint32_t blockParamBits[kBlockParamWords];
    uint8_t blockValuesKnown;
    // The last step of the smoothers left every one of them as it was (`prepare` sets it to 0),
    // and the manual flange position's bits it stepped towards.
    uint8_t smoothersResting;
    uint32_t restingManualBits;

    //--- rates: any thread, realtime-safe -----------------------------------------------------
    // 8 for host rates up to 48000 Hz, 4 up to 96000 Hz, 2 above (and for a rate that is not a
    // number).
    static int32_t oversamplingFactor(float hostRate);
    // The rates and counts of a block of `frames` host frames (frames below 1 count as 1 for the
    // block rate).
    static PX_MarloRates computeRates(float hostRate, int32_t frames);

    //--- audio thread, realtime-safe ------------------------------------------------------------
    // Stores the host rate, requests re-initialisation when the oversampled rate moved by more
    // than 1 Hz or the oversampling factor changed, stores the new oversampled rate. Answers whether
    // re-initialisation is requested.
    bool updateRates(const PX_MarloRates& rates);
    // Brings the state to silence: flags, the tape engine (reset when not yet done, which
    // allocates: the module's set-up does it first), modulation, every filter record linked
    // to its own coefficient, rings and followers cleared, last mode −1.
    void prepare();
    // Meter follower coefficients. idle: the bypass-blink follower, once per state block (two
    // steps to 1 %). Otherwise the 13 process meters from their times at the host rate (per
    // sample) or the block rate host / frames (per block).
    void setMeterFollowers(bool idle, int32_t frames);
    // The 13 process meters at the idle tick's pace: one step per 50 ms.
    void setIdleMeterFollowers();

    //--- flags shared between the audio thread and the idle tick: any thread, realtime-safe ----
    static bool loadFlag(uint8_t& flag) {
        return std::atomic_ref<uint8_t>(flag).load(std::memory_order_relaxed);
    }
    static void storeFlag(uint8_t& flag, bool on) {
        std::atomic_ref<uint8_t>(flag).store(on ? 1 : 0, std::memory_order_relaxed);
    }
};

static_assert(std::atomic_ref<uint8_t>::is_always_lock_free, "the shared flags are plain bytes");
static_assert(alignof(PX_MarloState) == 16, "the state block holds SSE vectors");
static_assert(offsetof(PX_MarloState, work) == 6 * sizeof(PX_PolyphaseState),
              "work buffer follows the stages");
