// PX_MarloParams: the tape module's parameter value block, one per module instance, allocated
// (zeroed, 16-byte aligned) by the framework from its size. The parameter manager writes the
// parameter words (choices and switches as int32, the rest as float); the block process owns
// the flanger run state and writes the meters; the idle tick writes the meters while no block
// is processed. The word order is fixed: the module's word addresses are offsets into it and
// the inspector copies whole blocks between instances. Member names are the parameters' short
// names. The parameter manager stores the parameter words from any thread (std::atomic_ref):
// the block process, the latency and the idle tick read them with PX_Relaxed::load, and
// write the words a writer may write too (Trigger, the manual-moved flag) with PX_Relaxed::store.
#pragma once

#include <cstddef>
#include <cstdint>

// The meters in the order of their parameters (`m_vu1` .. `m_byp`).
enum PX_MarloMeter : int32_t {
    kMeterVu1,
    kMeterVu2,
    kMeterPeak1,
    kMeterPeak2,
    kMeterCompClip,
    kMeterOutClip,
    kMeterFeedbackLimit,
    kMeterHead1Mod,
    kMeterHead2Mod,
    kMeterHead3Mod,
    kMeterHead4Mod,
    kMeterFlangeMidi,
    kMeterFlangePos,
    kMeterBypassBlink,
    kNumMeters,
};
// The meters the block process drives (all but the bypass blink).
inline constexpr int kNumProcessMeters = kMeterBypassBlink;

// Flanger states of `flangeState`.
enum PX_MarloFlangeState : int32_t {
    kFlangeIdle = 0,
    kFlangeFadeIn = 1,
    kFlangeFadeOut = 2,
    kFlangeManual = 3,
};

struct PX_MarloParams {
    // 1. levels and tape (11 floats)
    float ingain, ogain, speed, bias, pemph, cheadr, vuref, hiss, mnoise, xtalk, wowfltr;
    // 2. repro heads (20 floats)
    float hdist[4], hlvl[4], hpan[4], hmrate[4], hmamt[4];
    // 3. delay, head response, compander mix, azimuth (8 floats)
    float feedbk, mix, fbhp, fblp, hbump, hgap, cm_mix, azimuth;
    // 4. switches and EQ choices (10 integers)
    int32_t bypass, makeup, outclp, hssmute, bptape, dlysync, cm_on, eqpre, eqpost, tptype;
    // 5. modes (7 integers)
    int32_t mode, service, dlymode, fblimit, cm_pre, cm_post, nheads;
    // 6. meters, in PX_MarloMeter order
    float meters[kNumMeters];
    // 7. meter sources and flanger range
    int32_t mtrsrc, mvurms;
    float frange;
    // 8. flanger run state
    float flangeDepth, flangeHeldDepth, flangeCentre, flangeDirection;
    // 9. flanger fades
    float ffinmul, ffoumul, fshpin, fshpout;
    // 10. flanger envelope, manual and trigger words
    float flangePosition, fmanual, lastManual;
    int32_t triggerPending, ftrig, manualMoved, flangeState, ffin, ffout, finvert;
    uint8_t invertLatch; // an 8-bit flag in its own word
    uint8_t invertLatchPadding[3];

    // Resets the flanger's working words (depth, held depth, centre 0.5, envelope position, last
    // manual value, trigger pending, `ftrig`, state idle) and lets the 14 meters rest at 1e-10.
    // Direction, the manual-moved flag and the invert latch keep their values. Audio thread
    // (block re-initialisation), realtime-safe.
    void resetWorkingWords();
};

static_assert(sizeof(PX_MarloParams) == 92 * 4, "92 words");
static_assert(offsetof(PX_MarloParams, hdist) == 11 * 4);
static_assert(offsetof(PX_MarloParams, feedbk) == 31 * 4);
static_assert(offsetof(PX_MarloParams, bypass) == 39 * 4);
static_assert(offsetof(PX_MarloParams, mode) == 49 * 4);
static_assert(offsetof(PX_MarloParams, meters) == 56 * 4);
static_assert(offsetof(PX_MarloParams, mtrsrc) == 70 * 4);
static_assert(offsetof(PX_MarloParams, flangeDepth) == 73 * 4);
static_assert(offsetof(PX_MarloParams, ffinmul) == 77 * 4);
static_assert(offsetof(PX_MarloParams, flangePosition) == 81 * 4);
static_assert(offsetof(PX_MarloParams, triggerPending) == 84 * 4);
static_assert(offsetof(PX_MarloParams, invertLatch) == 91 * 4);
