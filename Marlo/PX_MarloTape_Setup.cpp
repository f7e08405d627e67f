// The coefficient set-ups of the tape engine: rates, band limits, speed, playback integrator,
// record and repro EQ standards, gap loss, head bump and azimuth.
#include "Marlo/PX_MarloTape.h"

#include <algorithm>

using PX_MarloDsp::clampRange;

namespace {
void setPair(OnePole (&pair)[2], float frequency, float rate) {
    pair[0].setFrequency(frequency, rate);
    pair[1].setFrequency(frequency, rate);
}

// Positions per sample of a 2048-point table oscillator running at `frequency` when it is
// stepped `rate` times a second. A plain limit: the branch-free form of the coefficient set-ups
// would round a wow frequency of a few Hz against a limit of 100 kHz by several tenths of a
// percent, differently at each rate.
float lfoIncrement(float frequency, float rate) {
    return std::min(std::max(frequency, 1e-10f), rate * 0.5f) * 2048.0f / rate;
}

// Record EQ: p = g0 · p + g1 · lowpass1(p) + g2 · lowpass2(p), both one-poles at the host rate.
struct RecEqStandard {
    float eq1Hz, eq2Hz;
    float g0, g1, g2;
};
constexpr RecEqStandard kRecEq[PX_MarloTape::kEqStandards] = {
    {22000.0f, 1.0f, 1.0f, 0.0f, 0.0f}, // Flat
    {2275.0f, 1.0f, 0.0f, 1.0f, 0.0f},  // IEC 7.5 ips
    {4550.0f, 1.0f, 0.0f, 1.0f, 0.0f},  // IEC 15 ips
    {3180.0f, 11.0f, 0.0f, 1.0f, 4.5f}, // NAB: the 3180 Hz lowpass plus a low shelf at 11 Hz
    {9100.0f, 1.0f, 0.0f, 1.0f, 0.0f},  // AES 30 ips
};

// Repro EQ: p = (p − shelf(p)) · s1 · c + p · s0, then p − highpass lowpass(p); c shrinks the
// shelf amount at higher host rates.
struct ReproEqStandard {
    float shelfHz, highpassHz;
    float s0, s1;
};
constexpr ReproEqStandard kReproEq[PX_MarloTape::kEqStandards] = {
    {22000.0f, 1.0f, 1.0f, 0.0f},     // Flat
    {22000.0f, 3.0f, 1.0f, 60.0f},    // IEC 7.5 ips
    {22000.0f, 3.0f, 1.0f, 27.5f},    // IEC 15 ips
    {22000.0f, 50.0f, 0.975f, 41.5f}, // NAB
    {22000.0f, 3.0f, 1.0f, 11.0f},    // AES 30 ips
};

bool isStandard(int32_t index) {
    return index >= 0 && index < PX_MarloTape::kEqStandards;
}
} // namespace

float PX_MarloTape::headRateFactor(float host) {
    // Rates far outside any real rate count as neither family's upper range.
    const int32_t n = host > 0.0f && host < 2.0e9f ? static_cast<int32_t>(host) : 0;
    if (n % 44100 == 0) return n > 88200 ? 88200.0f / host : 1.0f;
    return n > 96000 ? 96000.0f / host : 1.0f;
}

void PX_MarloTape::setRates(float host, float os, float r2) {
    midRate = r2;
    rateRatio = r2 / host;
    hostRate = host;
    osRate = os;
    delayRate = std::min(os, 4.0f * host);
    compander.setRate(host);
    headModDepth = delayRate * 0.01f;

    setPair(playbackHighpass, 28000.0f, os);
    setPair(hissLowpass, 10.0f, os);
    const float preEmphasisHz = 18000.0f * (0.67f + 0.33f * host / 44100.0f);
    setPair(preEmphasis1, preEmphasisHz, host);
    setPair(preEmphasis2, preEmphasisHz, host);
    for (auto& pair : headSmoother) setPair(pair, 2.5f, delayRate);
    setPair(biasHighpass, 120000.0f, os);
    setPair(biasFadeIn, 100.0f, os);
    setPair(hissDetector, 3.3333333f, os);
}

void PX_MarloTape::setBandLimits(int32_t index, float low, float high) {
    const float highHz = high * hostRate / 44100.0f;
    if (index == 0) {
        memo.inputHighpass.setPair(inputHighpass, low, hostRate);
        memo.driveLowpass.setPair(driveLowpass, highHz, hostRate);
    } else if (index == 1) {
        memo.outputHighpass.setPair(outputHighpass, low, hostRate);
        memo.outputLowpass.setPair(outputLowpass, highHz, hostRate);
    }
}

void PX_MarloTape::setSpeed(float inSpeed) {
    speed = clampRange(inSpeed, kMinSpeed, kMaxSpeed);
    speedHissOffsetDb = speed * 0.0333333f * -12.0f;
    const float a = speed * 0.13333334f; // 2 at 15 ips
    wowLfo[0].increment = lfoIncrement(a * 6.67f, delayRate);
    wowLfo[1].increment = lfoIncrement(a * 6.71f + 21.0f, delayRate);
    const float asperityHz = 333.5f / (a * 0.25f + 1.0f);
    memo.asperity.setPair(asperityHighpass, asperityHz, osRate);
    memo.asperity.setPair(asperityLowpass, asperityHz, osRate);
    memo.wowSmoother.setPair(wowSmoother, (tapeType == 0 ? 1000.0f : 500.0f) / speed, delayRate);
}

void PX_MarloTape::setIntegratorFilters(float frequency) {
    memo.integrator.setPair(playbackIntegrator, frequency, hostRate);
}

void PX_MarloTape::setEqStandards(int32_t rec, int32_t repro) {
    if (!isStandard(rec)) rec = 0;
    if (repro < 0) repro = rec;
    if (!isStandard(repro)) repro = 0;

    const RecEqStandard& r = kRecEq[rec];
    recEqActive = rec;
    memo.recEq1.setPair(recEq1, r.eq1Hz, hostRate);
    memo.recEq2.setPair(recEq2, r.eq2Hz, hostRate);
    recEqGain[0] = r.g0;
    recEqGain[1] = r.g1;
    recEqGain[2] = r.g2;

    const ReproEqStandard& p = kReproEq[repro];
    const float ratio = 44100.0f / hostRate;
    const float c = ratio * ratio * 0.81f + 0.19f; // 1 at 44.1 kHz, about 0.361 at 96 kHz
    memo.reproShelf.setPair(reproShelf, p.shelfHz, hostRate);
    memo.reproHighpass.setPair(reproHighpass, p.highpassHz, hostRate);
    reproShelfGain[0] = p.s0;
    reproShelfGain[1] = p.s1 * c;
}

void PX_MarloTape::setGapBumpAzimuth(float gap, float gapGainIn, float bumpGainIn, float azimuth) {
    azimuthOffset[0] = 0.0f;
    azimuthOffset[1] = 0.0f;
    const float a = clampRange(gap, 0.1f, 10.0f);
    float w = a;
    if (azimuth != 0.0f) {
        const float angle = std::fabs(azimuth);
        w = (std::sin(angle) + 1.0f) * a;
        // The tilted gap's extra path in micrometres (6350 µm is a quarter-inch track), in
        // inches (3.93701e-5 in per µm), as time at the tape speed, in delay-stage samples.
        const float h = (std::cos(angle / 60.0f) * a + std::tan(angle / 60.0f) * 6350.0f - a) * 3.93701e-5f /
                        speed * delayRate;
        azimuthOffset[azimuth < 0.0f ? 1 : 0] = h;
    }
    const float e = speed / (w * 0.0001f * 3.94f) * 0.5f; // gap frequency E in Hz
    // A slow tape with a wide gap asks for a bump echo longer than its ring: hold both echoes
    // within the ring instead of letting the masked read wrap onto newer samples.
    gapDelayLength = std::min(osRate / e, kLongestEchoDelay);
    bumpDelayLength = std::min(osRate / (e * 0.04f), kLongestEchoDelay);
    gapGain = gapGainIn;
    bumpGain = bumpGainIn;
    gapDependentGain = 1.3f / ((5.0f - a) * 0.1f + 1.0f);
    memo.bump.setPair(bumpLowpass1, e * 0.001f + 50.0f, osRate);
    memo.bump.setPair(bumpLowpass2, e * 0.001f + 50.0f, osRate);
    memo.gap.setPair(gapLowpass, e, osRate);
}
