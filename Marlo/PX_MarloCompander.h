// PX_MarloCompander: the record of the tape module's noise-reduction encoder and decoder, the
// last part of the tape engine record inside the module's state block (plain data, owns
// nothing). Filters run at the host rate clamped to [11025, 384000] Hz; every corner is scaled
// by f = sqrt(44100 / rate). The record holds its rate set-up, band-filter design and resets,
// the per-type coefficient set-up (once per block) and the per-frame encoder (before the tape)
// and decoder (after it) of the five types: A-Type and A-Type Mod (four-band companding),
// B-Type (sliding high-frequency emphasis), nvx Type I and II (2:1 compressor and 1:2 expander
// around a -30 dB threshold with pre- and de-emphasis). All operations: audio thread (or the
// set-up and reset calls under the render lock), realtime-safe.
#pragma once

#include "Marlo/PX_MarloDsp.h"

// Compander types of the Encoder and Decoder parameters.
enum PX_CompanderType : int32_t {
    kCompanderNone = 0,
    kCompanderAType = 1,
    kCompanderATypeMod = 2,
    kCompanderBType = 3,
    kCompanderNvx1 = 4,
    kCompanderNvx2 = 5,
};

struct PX_MarloCompander {
    static constexpr float kMinRate = 11025.0f;
    static constexpr float kMaxRate = 384000.0f;
    static constexpr int kBands = 4; // A-Type bands: band 1, residual, band 2, band 3

    // 1. rate
    float rate;
    // 2. B-Type detectors (left, right)
    EnvelopeFollower encDetector[2];
    EnvelopeFollower decDetector[2];
    // 3. one-pole pairs (left, right)
    OnePole encInputHighpass[2];
    OnePole encFilter1[2];
    OnePole encFilter2[2];
    OnePole encSideHighpass[3][2];
    OnePole encSideLowpass[3][2];
    OnePole encShelfHighpass[2];
    OnePole encShelfLowpass[2];
    OnePole decSideHighpass[3][2];
    OnePole decSideLowpass[3][2];
    OnePole decFilter1[2];
    OnePole decFilter2[2];
    OnePole decShelfHighpass[2];
    OnePole decShelfLowpass[2];
    OnePole encGainSmoother[2];
    OnePole decGainSmoother[2];
    // 4. band biquads: [encoder 0 / decoder 1][band 1..3][left, right]
    Biquad bands[2][3][2];
    // 5. previous outputs (left, right)
    float encPrevious[2];
    float decPrevious[2];
    // 6. level detection
    float encLevel[4];
    float decLevel[4];
    float levelCoefficient;
    float shelfAmount;
    float encThreshold; // dB
    float decThreshold; // dB
    float frequencyScale;
    // 7. types (PX_CompanderType)
    int32_t encType;
    int32_t decType;
    // 8. A-Type previous band outputs: [encoder 0 / decoder 1][band][left, right]
    float aPrevious[2][kBands][2];
    // 9. A-Type band envelopes: [encoder 0 / decoder 1][band][left, right]
    OnePole aEnvelope[2][kBands][2];

    // The rate-dependent constants: rate clamped to [11025, 384000], f, shelf amount
    // 44100 / rate × 18, level follower coefficient 1 / (rate × 0.05001), and the eight A-Type
    // envelope pairs at (10, 10, 20, 20) × f Hz for encoder and decoder.
    void setRate(float sampleRate);
    // The A-Type band filters (Q 0.3): lowpass 80 Hz, high-pass 3000 Hz and 9000 Hz, × f,
    // held within [1e-6, 0.4999999 × rate], for encoder and decoder, left and right.
    void designBandFilters();
    // Links every one-pole (the 16 envelope records and the 46 others) to its own coefficient
    // and lets it rest at 1e-10.
    void resetFilters();
    // resetFilters, then detectors, level followers and previous outputs rest at 1e-10 and the
    // biquads' state words are cleared.
    void reset();

    // The coefficients of the stored encoder and decoder types (A-Type: the band filters;
    // B-Type: the detectors, 20 ms attack and 100 ms release; nvx: the side-chain, shelf,
    // emphasis and gain-smoother one-poles). None and unknown types set nothing. Once per block.
    void updateCoefficients();
    // One frame of the encoder of the stored encoder type, in place on the pair (left, right).
    // None and unknown types pass the pair unchanged.
    void encode(float& left, float& right);
    // One frame of the decoder of the stored decoder type, in place on the pair.
    void decode(float& left, float& right);
    // Whether a type's encode or decode leaves the pair as it is and changes no state: None and
    // the unknown types.
    static bool passesThrough(int32_t type) { return type < kCompanderAType || type > kCompanderNvx2; }

    // The lowest level (power) the nvx side chains take the logarithm of: a silent side chain
    // reads -100 dB instead of -inf.
    static constexpr float kLevelFloor = 1e-10f;
};
