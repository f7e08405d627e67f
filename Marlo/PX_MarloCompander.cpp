/*
 * Implements the compander record's noise-reduction encoder and decoder, one stereo frame at a
 * time, in place. setRate derives the clamped rate, the corner scale f and the level constants.
 * updateCoefficients then designs only the filters that the stored encoder and decoder types use,
 * so it must follow setRate and any type change. The A-Type paths share the bands, aPrevious and
 * aEnvelope arrays, split by side index 0 (encoder) and 1 (decoder). The encoder's A-Type gain
 * also depends on decType, and the B-Type and nvx encoders feed their own previous output back
 * into their side chains.
 */
#include "Marlo/PX_MarloCompander.h"

#include <algorithm>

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
// Indexed by band in designBandFilters and read in the same order by aTypeBandSum: entry 0 gives
// b1, entry 1 gives b2 and entry 2 gives b3.
constexpr BandDesign kBandDesigns[3] = {
    {kBiquadLowpass, 80.0f},
    {kBiquadHighpass, 3000.0f},
    {kBiquadHighpass, 9000.0f},
};
} // namespace

void PX_MarloCompander::setRate(float sampleRate) {
    // The clamp comes first so every derived constant sees the clamped rate: a host rate of 8000
    // Hz becomes 11025 Hz, giving f = sqrt(4) = 2.
    rate = clampRange(sampleRate, kMinRate, kMaxRate);
    // At 44100 Hz f is 1; at 88200 Hz f is about 0.707, so a nominal 3000 Hz corner sits at about
    // 2121 Hz.
    frequencyScale = std::sqrt(44100.0f / rate);
    shelfAmount = 44100.0f / rate * 18.0f;
    // Per-sample step of the nvx level followers, about 1 / 2205.4 at 44100 Hz, so a follower
    // covers about 63 % of a step change in roughly 2205 samples (50 ms).
    levelCoefficient = 1.0f / (rate * 0.05001f);
    for (auto& side : aEnvelope)
        for (int b = 0; b < kBands; ++b)
            for (OnePole& p : side[b]) p.setFrequency(kEnvelopeHz[b] * frequencyScale, rate);
}

void PX_MarloCompander::designBandFilters() {
    for (auto& side : bands) {
        for (int b = 0; b < 3; ++b) {
            for (Biquad& bq : side[b]) {
                // The rate is clamped again for each biquad, and the corner below uses
                // frequencyScale, so setRate must run before this design.
                bq.rate = clampRange(rate, kMinRate, kMaxRate);
                bq.reciprocalRate = 1.0f / bq.rate;
                bq.type = kBandDesigns[b].type;
                bq.frequency =
                    clampRange(kBandDesigns[b].frequency * frequencyScale, 0.000001f, bq.rate * 0.4999999f);
                bq.q = 0.3f;
                // Reads the fields set just above, so all of them must be assigned before this
                // call.
                makeBiquadCoefficients(bq);
            }
        }
    }
}

void PX_MarloCompander::resetFilters() {
    // Only one-poles are linked here; the B-Type detectors, level followers, previous outputs and
    // biquad states are left to reset.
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
    // Clears only the biquads' state; their coefficients stay as designBandFilters left them.
    for (auto& side : bands)
        for (auto& band : side)
            for (Biquad& bq : band) bq.clearState();
}

namespace {
// A-Type weights of band 1, the residual, band 2 and band 3: A-Type, then A-Type Mod.
constexpr float kATypeWeights[2][PX_MarloCompander::kBands] = {
    {0.75f, 0.75f, 0.8f, 0.1f},
    {0.0f, 0.0f, 0.8f, 0.1f},
};

bool isAType(int32_t type) {
    return type == kCompanderAType || type == kCompanderATypeMod;
}

bool isNvx(int32_t type) {
    return type == kCompanderNvx1 || type == kCompanderNvx2;
}

const float* aTypeWeights(int32_t type) {
    // Row 1, A-Type Mod, has zero weights for band 1 and the residual, so only bands 2 and 3 reach
    // the sum.
    return kATypeWeights[type == kCompanderATypeMod ? 1 : 0];
}

void setPair(OnePole (&pair)[2], float frequency, float rate) {
    pair[0].setFrequency(frequency, rate);
    pair[1].setFrequency(frequency, rate);
}

// The B-Type's sliding corner: both filters of both channels get the coefficients of one
// corner, computed once per frame.
void slideFilters(OnePole (&first)[2], OnePole (&second)[2], float frequency, float rate) {
    // A scratch one-pole computes the corner's coefficients once; only a and allpass are copied,
    // so the four filters keep their own state.
    OnePole corner{};
    corner.setFrequency(frequency, rate);
    for (int ch = 0; ch < 2; ++ch) {
        first[ch].a = corner.a;
        first[ch].allpass = corner.allpass;
        second[ch].a = corner.a;
        second[ch].allpass = corner.allpass;
    }
}

// 10 · log10 of a side-chain level. A silent side chain decays towards 0, whose logarithm would
// carry -inf into the gain smoother and NaN into the signal: the level is held at the floor.
float levelDecibels(float level) {
    // 8.6858896 is 20 / ln 10, and 20·log10 of the square root equals 10·log10 of the level: a
    // power of 1e-3 reads -30 dB and the floor reads -100 dB.
    return 8.685889638065037f * std::log(std::sqrt(std::max(level, PX_MarloCompander::kLevelFloor)));
}

float decibelsToGain(float dB) {
    return static_cast<float>(std::exp(dB * PX_MarloDsp::kDecibelToLn));
}
} // namespace

namespace {
// One channel of the A-Type bands of one side (0 encoder, 1 decoder): each band value v with its
// previous output o is compressed by its envelope l, o = v / (400 l² + 1); answers the weighted
// sum of the four outputs.
float aTypeBandSum(PX_MarloCompander& c, int side, int ch, float x, const float* weights) {
    // The side's biquads, as [band][channel].
    Biquad(&bq)[3][2] = c.bands[side];
    const float b1 = bq[0][ch].step(x);
    const float b2 = bq[1][ch].step(x);
    const float b3 = bq[2][ch].step(x);
    // The residual is what neither the 80 Hz lowpass nor the 3000 Hz high-pass keeps; band 3,
    // above 9000 Hz, lies inside band 2's range and is not subtracted from it.
    const float values[PX_MarloCompander::kBands] = {b1, x - b1 - b2, b2, b3};
    float sum = 0.0f;
    for (int j = 0; j < PX_MarloCompander::kBands; ++j) {
        float& o = c.aPrevious[side][j][ch];
        const float e = std::fabs(0.75f * values[j] + o);
        // The envelope is the one-pole's smoothed e plus a fast 0.4 e² term. With l = 0 a band
        // passes unchanged; with l = 0.05 the divisor is 400 × 0.0025 + 1 = 2 and the band is
        // halved.
        const float l = c.aEnvelope[side][j][ch].step(e) + 0.4f * e * e;
        // o is written back so the next frame's e mixes it with the new band value.
        o = values[j] / (400.0f * l * l + 1.0f);
        sum += weights[j] * o;
    }
    return sum;
}

// The records of one nvx side chain (encoder or decoder).
struct NvxSideChain {
    OnePole (&highpasses)[3][2];
    OnePole (&lowpasses)[3][2];
    OnePole (&shelfLowpass)[2];
    OnePole (&shelfHighpass)[2];
    float shelfAmount;

    // Channel ch of the side chain: three high-passes, three lowpasses, then the shelf that
    // lifts the highs by the shelf amount; answers the shelf's high-passed output d.
    float step(int ch, float s) {
        for (auto& hp : highpasses) s = hp[ch].highpass(s);
        for (auto& lp : lowpasses) s = lp[ch].step(s);
        // The highs (s minus its lowpass) are scaled by the shelf amount, 18 at 44100 Hz, plus
        // 0.31 of the full signal.
        const float t = (s - shelfLowpass[ch].step(s)) * shelfAmount + s * 0.31f;
        return shelfHighpass[ch].highpass(t);
    }
};

// The four level followers of one side step towards the louder channel's side-chain power;
// answers the levels of the left and right channel.
void followLevel(float (&followers)[4], float coefficient, const float (&d)[2], float (&level)[2]) {
    // The followers of both channels are driven by the louder channel's power, so the left and
    // right gains come from the same input.
    const float power = std::max(d[0] * d[0], d[1] * d[1]);
    // Each follower moves the fraction coefficient of the way towards the power: from 0 towards a
    // power of 1 at 44100 Hz it reaches about 0.00045 after one sample.
    for (float& v : followers) v += (power - v) * coefficient;
    level[0] = std::max(followers[2], followers[0]);
    level[1] = std::max(followers[3], followers[1]);
}
} // namespace

void PX_MarloCompander::updateCoefficients() {
    const float f = frequencyScale;
    // The design covers both sides, so either side being an A-Type designs the band filters of the
    // encoder and the decoder.
    if (isAType(encType) || isAType(decType)) designBandFilters();
    if (encType == kCompanderBType)
        for (EnvelopeFollower& d : encDetector) d.setTimes(0.020f, 0.100f, rate);
    if (decType == kCompanderBType)
        for (EnvelopeFollower& d : decDetector) d.setTimes(0.020f, 0.100f, rate);
    if (isNvx(encType)) {
        // Type II narrows the side chain: high-passes at 40 instead of 20 Hz, and lowpasses at
        // 10000 instead of 21000 Hz, before scaling by f.
        const bool narrow = encType == kCompanderNvx2;
        // Only the encoder has an input high-pass; the decoder filters its input directly.
        setPair(encInputHighpass, 15.0f * f, rate);
        setPair(encFilter1, 2100.0f * f, rate);
        setPair(encFilter2, 2100.0f * f, rate);
        for (auto& pair : encSideHighpass) setPair(pair, (narrow ? 40.0f : 20.0f) * f, rate);
        for (auto& pair : encSideLowpass) setPair(pair, (narrow ? 10000.0f : 21000.0f) * f, rate);
        setPair(encShelfHighpass, 40.0f * f, rate);
        setPair(encShelfLowpass, 20000.0f * f, rate);
        setPair(encGainSmoother, 500.0f * f, rate);
    }
    if (isNvx(decType)) {
        const bool narrow = decType == kCompanderNvx2;
        setPair(decFilter1, 700.0f * f, rate);
        setPair(decFilter2, 700.0f * f, rate);
        for (auto& pair : decSideHighpass) setPair(pair, (narrow ? 40.0f : 20.0f) * f, rate);
        for (auto& pair : decSideLowpass) setPair(pair, (narrow ? 10000.0f : 21000.0f) * f, rate);
        setPair(decShelfHighpass, 40.0f * f, rate);
        setPair(decShelfLowpass, 20000.0f * f, rate);
        setPair(decGainSmoother, 500.0f * f, rate);
    }
}

void PX_MarloCompander::encode(float& left, float& right) {
    float x[2] = {left, right};
    switch (encType) {
    case kCompanderAType:
    case kCompanderATypeMod: {
        // Paired with an A-Type decoder the encoder works 6 dB hotter and halves its result.
        const bool paired = isAType(decType);
        // k lifts the input by 2 (6 dB) and q halves the result.
        const float k = paired ? 2.0f : 1.0f;
        const float q = paired ? 0.5f : 1.0f;
        const float* weights = aTypeWeights(encType);
        for (int ch = 0; ch < 2; ++ch) {
            const float xs = k * x[ch];
            // With a band sum of 0 the output is k·x·q = x, so the encoder adds twice the weighted
            // band sum to the dry signal.
            x[ch] = (2.0f * aTypeBandSum(*this, 0, ch, xs, weights) + xs) * q;
        }
        break;
    }
    case kCompanderBType: {
        // The detectors read the encoder's own previous output, and the larger of the two
        // envelopes sets one corner for both channels.
        const float env = std::max(encDetector[0].step(std::fabs(encPrevious[0])),
                                   encDetector[1].step(std::fabs(encPrevious[1])));
        // An envelope of 0 (clamped to 1e-10) gives a corner near 300 Hz, 0.1 gives 2100 Hz, and 1
        // or more gives 18300 Hz, all before scaling by f.
        const float corner = clampRange(env, 1e-10f, 1.0f) * 18000.0f + 300.0f;
        slideFilters(encFilter1, encFilter2, corner * frequencyScale, rate);
        for (int ch = 0; ch < 2; ++ch) {
            const float a = encFilter1[ch].step(x[ch]);
            const float b = encFilter2[ch].step(x[ch]);
            // Equal to x + (x - b) + (x - a): the dry signal plus both filters' high parts above
            // the sliding corner.
            x[ch] = (x[ch] - b) + x[ch] + (x[ch] - a);
            encPrevious[ch] = x[ch];
        }
        break;
    }
    case kCompanderNvx1:
    case kCompanderNvx2: {
        // A feedback compressor: the side chain listens to the previous output.
        NvxSideChain side{encSideHighpass, encSideLowpass, encShelfLowpass, encShelfHighpass, shelfAmount};
        // encPrevious holds the last frame's output, so the level tracks what the encoder has
        // already produced.
        const float d[2] = {side.step(0, encPrevious[0]), side.step(1, encPrevious[1])};
        float level[2];
        followLevel(encLevel, levelCoefficient, d, level);
        for (int ch = 0; ch < 2; ++ch) {
            const float xi = encInputHighpass[ch].highpass(x[ch]);
            const float a = encFilter1[ch].step(xi);
            const float m = xi - (xi - a) * 0.5f;
            const float b = encFilter2[ch].step(m);
            const float p = (xi * 1.25f - (m - (m - b) * 0.5f)) * 4.0f; // highs up 12 dB
            // The smoother moves towards the level's excess over the threshold: with a level of
            // -20 dB and encThreshold -30 dB it settles towards 10, and decibelsToGain(-10) cuts
            // by 10 dB.
            const float g = encGainSmoother[ch].step(levelDecibels(level[ch]) - encThreshold);
            x[ch] = decibelsToGain(-g) * p;
            encPrevious[ch] = x[ch];
        }
        break;
    }
    default:
        // Returns before the write-back, so left and right keep their values.
        return;
    }
    left = x[0];
    right = x[1];
}

void PX_MarloCompander::decode(float& left, float& right) {
    float x[2] = {left, right};
    switch (decType) {
    case kCompanderAType:
    case kCompanderATypeMod: {
        const float* weights = aTypeWeights(decType);
        // The decoder subtracts 0.9 of the weighted band sum from its input, where the encoder
        // adds twice the sum.
        for (int ch = 0; ch < 2; ++ch) x[ch] = x[ch] - 0.9f * aTypeBandSum(*this, 1, ch, x[ch], weights);
        break;
    }
    case kCompanderBType: {
        const float env = std::max(decDetector[0].step(std::fabs(decPrevious[0])),
                                   decDetector[1].step(std::fabs(decPrevious[1])));
        // Half the encoder's corner: from about 150 Hz at an envelope of 0 up to 9150 Hz at 1,
        // before scaling by f.
        const float corner = (clampRange(env, 1e-10f, 1.0f) * 18000.0f + 300.0f) * 0.5f;
        slideFilters(decFilter1, decFilter2, corner * frequencyScale, rate);
        for (int ch = 0; ch < 2; ++ch) {
            const float a = decFilter1[ch].step(x[ch]);
            const float m = x[ch] - (x[ch] - a) * 0.37f;
            const float b = decFilter2[ch].step(m);
            // The two stages take 37 % and then 41 % of the high part above the corner away.
            x[ch] = m - (m - b) * 0.41f;
            decPrevious[ch] = x[ch];
        }
        break;
    }
    case kCompanderNvx1:
    case kCompanderNvx2: {
        // Feed-forward: the side chain listens to the decoder's input.
        NvxSideChain side{decSideHighpass, decSideLowpass, decShelfLowpass, decShelfHighpass, shelfAmount};
        const float d[2] = {side.step(0, x[0]), side.step(1, x[1])};
        float level[2];
        followLevel(decLevel, levelCoefficient, d, level);
        for (int ch = 0; ch < 2; ++ch) {
            const float a = decFilter1[ch].step(x[ch]);
            const float m = x[ch] - (x[ch] - a) * 0.5f;
            const float b = decFilter2[ch].step(m);
            const float y0 = m - (m - b) * 0.5f; // highs down 12 dB
            const float l = levelDecibels(level[ch]);
            // The smoother's input simplifies to decThreshold - l. A level of -20 dB over a -30 dB
            // threshold settles towards -10, a 10 dB boost; -40 dB gives a 10 dB cut; a silent
            // side chain at -100 dB gives 70 dB of cut.
            const float g = decGainSmoother[ch].step(l - ((l - decThreshold) * 2.0f + decThreshold));
            x[ch] = decibelsToGain(-g) * y0;
        }
        break;
    }
    default:
        return;
    }
    left = x[0];
    right = x[1];
}
