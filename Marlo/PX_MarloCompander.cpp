#include "PX_MarloCompander.h"

using PX_MarloDsp::clampRange;
using PX_MarloDsp::kRest;

namespace {
void linkPair(OnePole (&pair)[2]) {
    pair[0].link();
    pair[1].link();
}

// Nominal frequencies of the A-Type envelopes, by band (band 1, residual, band 2, band 3).
constexpr float kEnvelopeHz[PX_MarloCompander::kBands] = {10.0f, 10.0f, 20.0f, 20.0f};

struct BandDesign {
    BiquadType type;
    float frequency;
};
constexpr BandDesign kBandDesigns[3] = {
    {kBiquadLowpass, 80.0f},
    {kBiquadHighpass, 3000.0f},
    {kBiquadHighpass, 9000.0f},
};
} // namespace

void PX_MarloCompander::setRate(float sampleRate) {
    rate = clampRange(sampleRate, kMinRate, kMaxRate);
    frequencyScale = std::sqrt(44100.0f / rate);
    shelfAmount = 44100.0f / rate * 18.0f;
    levelCoefficient = 1.0f / (rate * 0.05001f);
    for (auto& side : aEnvelope)
        for (int b = 0; b < kBands; ++b)
            for (OnePole& p : side[b]) p.setFrequency(kEnvelopeHz[b] * frequencyScale, rate);
}

void PX_MarloCompander::designBandFilters() {
    for (auto& side : bands) {
        for (int b = 0; b < 3; ++b) {
            for (Biquad& bq : side[b]) {
                bq.rate = clampRange(rate, kMinRate, kMaxRate);
                bq.reciprocalRate = 1.0f / bq.rate;
                bq.type = kBandDesigns[b].type;
                bq.frequency =
                    clampRange(kBandDesigns[b].frequency * frequencyScale, 0.000001f, bq.rate * 0.4999999f);
                bq.q = 0.3f;
                makeBiquadCoefficients(bq);
            }
        }
    }
}

void PX_MarloCompander::resetFilters() {
    for (auto& side : aEnvelope)
        for (auto& pair : side) linkPair(pair);
    linkPair(encInputHighpass);
    linkPair(encFilter1);
    linkPair(encFilter2);
    for (auto& pair : encSideHighpass) linkPair(pair);
    for (auto& pair : encSideLowpass) linkPair(pair);
    linkPair(encShelfHighpass);
    linkPair(encShelfLowpass);
    for (auto& pair : decSideHighpass) linkPair(pair);
    for (auto& pair : decSideLowpass) linkPair(pair);
    linkPair(decFilter1);
    linkPair(decFilter2);
    linkPair(decShelfHighpass);
    linkPair(decShelfLowpass);
    linkPair(encGainSmoother);
    linkPair(decGainSmoother);
}

void PX_MarloCompander::reset() {
    resetFilters();
    for (int ch = 0; ch < 2; ++ch) {
        encDetector[ch].value = kRest;
        decDetector[ch].value = kRest;
        encPrevious[ch] = kRest;
        decPrevious[ch] = kRest;
    }
    for (int i = 0; i < 4; ++i) {
        encLevel[i] = kRest;
        decLevel[i] = kRest;
    }
    for (auto& side : aPrevious)
        for (auto& band : side)
            for (float& v : band) v = kRest;
    for (auto& side : bands)
        for (auto& band : side)
            for (Biquad& bq : band) bq.clearState();
}
