#include "Marlo/PX_MarloTape.h"

#include <bit>

using PX_MarloDsp::clampRange;
using PX_MarloDsp::dBToGain;

namespace {
void linkPair(OnePole (&pair)[2]) {
    pair[0].link();
    pair[1].link();
}

// Fills a table oscillator that has no table yet; the phase starts over either way.
void restartLfo(TableLfo& lfo) {
    if (!lfo.ready) lfo.fill();
    lfo.phase = 0.0f;
}

// The distance every head rests at after a reset (a hair above 1/100 of a unit).
constexpr float kRestingHeadDistance = 0.010000229f;
} // namespace

void PX_MarloTape::reset() {
    // 1. filters and default rates
    resetFilters();
    setRates(44100.0f, 352800.0f, 88200.0f);

    // 2. neutral gains
    hissLevel = 1e-6f;
    biasOffsetDb = 1e-6f;
    biasLevel = 1e-6f;
    drive = 1.0f;
    makeupGain = dBToGain(12.0f);
    outTapeGain = 1.0f;
    hysteresisDrive = 1.0f;
    hysteresisOutGain = 1.0f;
    driveDb = 0.0f;
    speedHissOffsetDb = -90.0f;
    for (float& g : recEqGain) g = 0.1f;
    for (float& g : reproShelfGain) g = 0.1f;
    crosstalkAmount = dBToGain(-90.0f);
    crosstalkKeep = 1.0f - crosstalkAmount;
    preEmphasisAmount = 0.0f;
    compClipGain = dBToGain(-18.0f);
    compClipGainInverse = dBToGain(18.0f);
    outClipGain = dBToGain(-18.0f);
    outClipGainInverse = dBToGain(18.0f);
    azimuthOffset[0] = 0.0f;
    azimuthOffset[1] = 0.0f;
    rateRatio = 1.0f;
    compDry = 0.0f;
    compWet = 1.0f;
    tempoSync = 0;
    compOn = 0;
    hissAutoMute = 0;
    speed = kMinSpeed;
    fillBiasWaveform();

    // 3. tape, lengths and echo gains
    tapeType = 0;
    recEqActive = 0;
    delayLineLength = reference ? kShortDelayLength : kMainDelayLength;
    wowDepth = 0.0f;
    hissLevel = dBToGain(-90.0f - 41.0f);
    asperityLevel = dBToGain(-30.0f);
    bumpDelayLength = 1.0f;
    gapDelayLength = 1.0f;
    gapGain = 0.05f;
    bumpGain = 0.1f;
    gapDependentGain = 1.0f;

    // 4. delay rings (allocated the first time, reused afterwards) and wow oscillators
    bumpDelay.init();
    gapDelay.init();
    for (int ch = 0; ch < 2; ++ch) {
        tapeDelay[ch].init(delayLineLength);
        wowLfo[ch].fill();
        wowLfo[ch].phase = 0.0f;
        wowLfo[ch].increment = kLfoIncrement;
    }

    // 5. heads
    for (int h = 0; h < kHeads; ++h) {
        headDistance[h] = kRestingHeadDistance;
        headDelay[h] = 1.0f;
        headLevel[h][0] = 0.05f;
        headLevel[h][1] = 0.05f;
        headLfo[h].fill();
        headLfo[h].phase = 0.0f;
        headLfo[h].increment = kLfoIncrement;
    }
    tempoSync = 0;

    // 6. bias and modulation
    biasLevel = dBToGain(biasOffsetDb);
    resetModulation();
    compander.encThreshold = -30.0f;
    compander.decThreshold = -30.0f;
}

void PX_MarloTape::releaseDelayLines() {
    for (PX_SampleDelay& line : tapeDelay) line.release();
    bumpDelay.release();
    gapDelay.release();
}

void PX_MarloTape::setTapeType(int32_t type) {
    const int32_t t = type == 0 ? 0 : 1;
    if (t != tapeType) clearFilters();
    memo.hysteresis.setPair(hysteresisHighpass, t == 0 ? 1500.0f : 10000.0f, osRate);
    memo.saturation.setPair(saturationLowpass, t == 0 ? 1000.0f : 5000.0f, osRate);
    if (speed == 0.0f) speed = kMinSpeed;
    // k = 10^((30 / speed − 1) / 20): 1 at 30 ips, about 1.122 at 15 ips.
    const float exponent = 1.0f / (speed * 0.033333335f) - 1.0f;
    const float k = memo.hysteresisDrive.get(exponent); // exp (exponent × ln 10 / 20)
    biasOffsetDb = t == 0 ? 0.9f : 0.5f;
    hysteresisDrive = k;
    hysteresisOutGain = 0.5f / k;
    tapeType = t;
}

void PX_MarloTape::updateHeadDelays() {
    const float q = headRateFactor(hostRate);
    const float g = 4.0f / rateRatio * midRate * q;
    const float k = tempoSync ? 1.0f : 1.0f / speed;
    const float longest = static_cast<float>(delayLineLength - 1);
    for (int j = 0; j < kHeads; ++j) headDelay[j] = clampRange(headDistance[j] * k * g, 1.0f, longest);
}

void PX_MarloTape::allocateDelay(int32_t length) {
    for (PX_SampleDelay& line : tapeDelay) {
        if (!line.data) continue;
        // A length the ring cannot hold, or that is no power of two, takes the largest power of
        // two within the ring, so the mask stays valid.
        const int32_t n = length < 1 || length > line.max ? line.max : length;
        const int32_t ring = static_cast<int32_t>(std::bit_floor(static_cast<uint32_t>(n)));
        line.set(ring - 1, ring - 1);
        line.clear();
    }
}

void PX_MarloTape::clearDelayLines() {
    for (PX_SampleDelay& line : tapeDelay) line.clear();
    bumpDelay.clear();
    gapDelay.clear();
}

void PX_MarloTape::touchDelayLines() {
    for (PX_SampleDelay& line : tapeDelay) line.touch();
    bumpDelay.ring.touch();
    gapDelay.ring.touch();
}

void PX_MarloTape::fillBiasWaveform() {
    // sin 0°, sin 120°, sin 240°: a bias tone of a third of the oversampled rate.
    constexpr float kCycle[3] = {0.0f, 0.8660254f, -0.8660254f};
    for (int i = 0; i < kBiasLength; ++i) biasWave[i] = kCycle[i % 3];
    biasCycle = BiasCycle{}; // recorded for the waveform it had
}

void PX_MarloTape::resetModulation() {
    compander.reset();
    clearFilters();
    biasIndex = 0;
    compClipAmount = 0.0f;
    outClipAmount = 0.0f;
    drive = 1.0f;
    makeupGain = 3.9810717f; // 12 dB
    outTapeGain = 1.0f;
    driveDb = 0.0f;
    for (int ch = 0; ch < 2; ++ch) {
        restartLfo(wowLfo[ch]);
        wowTarget[ch] = 0.0f;
    }
    for (TableLfo& lfo : headLfo) restartLfo(lfo);
    clearDelayLines();
}

void PX_MarloTape::clearFilters() {
    resetFilters();
    core = PX_MarloTapeCore{};
}

void PX_MarloTape::resetFilters() {
    linkPair(hissLowpass);
    linkPair(inputHighpass);
    linkPair(outputHighpass);
    linkPair(driveLowpass);
    linkPair(outputLowpass);
    linkPair(recEq1);
    linkPair(recEq2);
    linkPair(reproShelf);
    linkPair(reproHighpass);
    linkPair(preEmphasis1);
    linkPair(preEmphasis2);
    linkPair(hysteresisHighpass);
    linkPair(saturationLowpass);
    linkPair(bumpLowpass1);
    linkPair(bumpLowpass2);
    linkPair(gapLowpass);
    linkPair(playbackHighpass);
    linkPair(playbackIntegrator);
    linkPair(asperityHighpass);
    linkPair(asperityLowpass);
    linkPair(biasHighpass);
    linkPair(biasFadeIn);
    linkPair(hissDetector);
    linkPair(wowSmoother);
    for (auto& pair : headSmoother) linkPair(pair);
    for (auto& pair : headSmootherResidual) pair[0] = pair[1] = 0.0f;
    compander.resetFilters();
}
