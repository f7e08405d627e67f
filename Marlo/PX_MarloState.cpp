/*
 * Derives the block's rates from the host rate, decides when a rate change must re-initialise, and
 * resets and paces the state the per-sample stages share. computeRates feeds updateRates, whose
 * request is cleared again by prepare. prepare zeroes the rings and their indices, links the
 * filters and lets every follower rest. setMeterFollowers and setIdleMeterFollowers turn each
 * meter's times into step counts, per sample or per block.
 */
#include "Marlo/PX_MarloState.h"

#include "PlexarFrame/core/PX_Relaxed.h"

#include <cstring>

using PX_MarloDsp::kRest;

// For example, 44.1 or 48 kHz gives 8 (48000 × 8 = 384000), 88.2 or 96 kHz gives 4, and anything
// higher gives 2.
int32_t PX_MarloState::oversamplingFactor(float hostRate) {
    if (hostRate <= 48000.0f) return 8;
    if (hostRate <= 96000.0f) return 4;
    return 2;
}

PX_MarloRates PX_MarloState::computeRates(float hostRate, int32_t frames) {
    PX_MarloRates r{};
    r.factor = oversamplingFactor(hostRate);
    r.frames = frames;
    r.osFrames = frames * r.factor;
    // At 64 frames and 48 kHz this gives osFrames 512 and delayFrames 256; a factor of 2 gives
    // 128.
    r.delayFrames = frames * (r.factor >= 4 ? 4 : 2);
    r.hostRate = hostRate;
    r.osRate = static_cast<float>(r.factor) * hostRate;
    // The integer halving of the factor makes this 192000 at 48 kHz and 4 × 96000 at 96 kHz.
    r.midRate = hostRate * static_cast<float>(r.factor / 2);
    r.blockRate = hostRate / static_cast<float>(frames > 0 ? frames : 1);
    return r;
}

bool PX_MarloState::updateRates(const PX_MarloRates& rates) {
    // 48, 96 and 192 kHz all oversample to 384 kHz: a new factor re-initialises as well, or the
    // host-rate filters would keep the coefficients of the old rate.
    if (std::fabs(osRate - rates.osRate) > 1.0f || oversamplingFactor(hostRate) != rates.factor)
        reinitRequest = 1;
    // hostRate still holds the previous rate in the factor test above, so that test has to run
    // before this store.
    PX_Relaxed::store(hostRate, rates.hostRate); // the latency reads it on the writer's thread
    osRate = rates.osRate;
    return reinitRequest != 0;
}

void PX_MarloState::prepare() {
    storeFlag(processed, false);
    storeFlag(meterCoefPending, true);
    storeFlag(meterCoefReady, true);
    blinkPhase = 0.0f;
    blinkTicks = 0;
    stalledTicks = 0;
    // The flag is set below, so only a prepare that finds it clear resets the tape; the tape's
    // modulation is reset every time.
    if (!tapeResetDone) tape.reset();
    tape.resetModulation();
    for (OnePole& s : smoothers) s.link();
    flangerFade.link();
    flangerDepth.link();
    for (int ch = 0; ch < 2; ++ch) {
        rmsDetector[ch].link();
        // The feedback filters and the limiter envelopes only get coefficients later; linking
        // them here means no record is ever stepped through an unset reference.
        feedbackHighpass[ch].link();
        feedbackLowpass[ch].link();
        limiterEnvelope[ch].link();
        std::memset(feedbackRing[ch], 0, sizeof(feedbackRing[ch]));
        std::memset(dryInput[ch], 0, sizeof(dryInput[ch]));
        std::memset(latencyRing[ch], 0, sizeof(latencyRing[ch]));
        limiterGain[ch].value = kRest;
    }
    for (EnvelopeFollower& m : meters) m.value = kRest;
    bypassBlink.value = kRest;
    lastMode = -1;
    blockValuesKnown = 0;
    smoothersResting = 0;
    prepared = 1;
    reinitRequest = 0;
    tapeResetDone = 1;
    feedbackWrite = 0;
    feedbackRead = 0;
    latencyWrite = 0;
    latencyRead = 0;
}

void PX_MarloState::setMeterFollowers(bool idle, int32_t frames) {
    if (idle) {
        if (blinkFollowerReady) return;
        // Two idle ticks to 1 %.
        const float c = std::exp(std::log(0.01f) * 0.49999997f);
        bypassBlink.attack = c;
        bypassBlink.release = c;
        bypassBlink.attackReciprocal = 0.49999997f;
        bypassBlink.releaseReciprocal = 0.49999997f;
        blinkFollowerReady = 1;
        return;
    }
    // A per-block meter steps once a block, so at 48 kHz and 64 frames it paces 750 steps a
    // second. The 1e-10 keeps a 0 ms time from giving zero steps.
    const float blockRate = hostRate / static_cast<float>(frames > 0 ? frames : 1);
    for (int i = 0; i < kNumProcessMeters; ++i) {
        const MeterTime& t = kMeterTimes[i];
        const float pace = t.perSample ? hostRate : blockRate;
        meters[i].setSteps(t.attackMs * 0.001f * pace + 1e-10f, t.releaseMs * 0.001f * pace + 1e-10f);
    }
}

void PX_MarloState::setIdleMeterFollowers() {
    for (int i = 0; i < kNumProcessMeters; ++i) {
        const MeterTime& t = kMeterTimes[i];
        // The factor 0.02 per millisecond is a pace of 20 steps a second.
        meters[i].setSteps(t.attackMs * 0.02f + 1e-10f, t.releaseMs * 0.02f + 1e-10f);
    }
}
