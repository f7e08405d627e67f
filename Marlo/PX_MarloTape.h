// PX_MarloTape: the tape engine record of the tape module: rates, gains, head positions, the
// bias waveform, the tape core's running state, its one-pole filters, the wow and head
// oscillators, the delay lines and the compander. It lives inside the module's state block
// (plain data); the delay rings it points to are allocated once by `reset` at their largest
// length and freed only by `releaseDelayLines` (the module's destructor). Rates in Hz, delays in
// samples of the stage that uses them, levels linear unless the name says dB.
// Threads: `reset` and `releaseDelayLines` on the set-up thread (they allocate / free); every
// other operation audio thread (or set-up and reset under the render lock), realtime-safe.
#pragma once

#include "Marlo/PX_MarloCompander.h"
#include "Marlo/PX_MarloDsp.h"
#include "ObjectLibrary/PX_SampleDelay.h"

// The per-sample state of the record/playback model: pairs (left, right) except the bias signal
// and its fade-in gain. Cleared as a whole when the tape type changes.
struct PX_MarloTapeCore {
    float headSum[2];        // Hd
    float hysteresisRet[2];  // X
    float saturationRet[2];  // S
    float hissNoise[2];      // N
    float hissSum[2];        // Hs
    float previousSum[2];    // Cp
    float hissTail[2];       // T
    float combinedSum[2];    // C
    float saturationLp[2];   // SL
    float hysteresis[2];     // Hy
    float biasSignal;        // Bs
    float biasFade;          // Fd
    float hissDetector[2];   // D
    float asperity[2];       // A
    float asperityShaped[2]; // As
    float playback[2];       // Pb
    float bump1[2];          // B1
    float bump2[2];          // B2
};

// A stereo echo line of the tape core (head bump or gap): left and right side by side in one
// ring of 2 × kFrames floats, frame i at ring.data[2i] (left) and ring.data[2i + 1] (right), so
// that one 8-byte access serves both channels. `pos` is the frame the next write fills. The ring
// is allocated by `init` (set-up thread) and freed by `release`; the rest is audio thread,
// realtime-safe. Zeroed memory holds a valid empty line.
struct PX_MarloEchoLine {
    static constexpr int32_t kFrames = 16384;
    static constexpr uint32_t kMask = kFrames - 1;
    PX_SampleDelay ring; // 2 × kFrames floats between the guard words
    int32_t pos = 0;     // 0 to kFrames − 1

    // Gives the line its ring (allocated the first time, cleared and kept afterwards).
    void init() {
        ring.init(2 * kFrames);
        pos = 0;
    }
    void release() {
        ring.release();
        pos = 0;
    }
    // Zeroes both channels; the next write fills frame 0.
    void clear() {
        ring.clear();
        pos = 0;
    }
    // Stores one frame and advances.
    void write(float left, float right) {
        const uint32_t i = static_cast<uint32_t>(pos) & kMask;
        ring.data[2 * i] = left;
        ring.data[2 * i + 1] = right;
        ring.markWritten();
        pos = static_cast<int32_t>((i + 1) & kMask);
    }
    // Channel ch of the frame written j writes before the last one (j = 0: the last one).
    float read_ix(int ch, int32_t j) const {
        const uint32_t i = (static_cast<uint32_t>(pos) + kMask - static_cast<uint32_t>(j)) & kMask;
        return ring.data[2 * i + static_cast<uint32_t>(ch)];
    }
};

struct PX_MarloTape {
    static constexpr int kHeads = 4;
    static constexpr int kBiasLength = 192;
    static constexpr int32_t kMainDelayLength = 2097152; // largest tape ring (Delay mode)
    static constexpr int32_t kShortDelayLength = 8192;   // Studio and Flange, and the reference
    static constexpr int32_t kEchoDelayLength = PX_MarloEchoLine::kFrames; // bump and gap rings
    static constexpr float kMinSpeed = 1.8749f;
    static constexpr float kMaxSpeed = 30.0f;
    static constexpr float kLfoIncrement = 20.43356f;
    static constexpr int kEqStandards = 5; // Flat, IEC 7.5 ips, IEC 15 ips, NAB, AES 30 ips
    // The longest bump or gap delay whose two interpolation neighbours both lie in the ring.
    static constexpr float kLongestEchoDelay = static_cast<float>(kEchoDelayLength - 2);

    // Rates
    float osRate; // oversampled rate, F × host
    float hostRate;
    float speed;   // ips, [1.8749, 30]
    float midRate; // R2 = host × F / 2
    // The rate the delay stage runs at: 4 × host for F of 8 or 4, 2 × host for F of 2. The wow
    // and head-modulation set-ups use it, so that wow and flutter sound the same at every host
    // rate (R2 equals it only for F = 8).
    float delayRate;
    // Gains and amounts
    float biasLevel;
    float biasOffsetDb;
    float hissLevel;
    float drive;
    float hysteresisDrive;
    float hysteresisOutGain;
    float makeupGain;
    float outTapeGain;
    float speedHissOffsetDb;
    float recEqGain[3];      // g0, g1, g2
    float reproShelfGain[2]; // s0, s1
    float crosstalkKeep;     // 1 − c
    float crosstalkAmount;   // c
    float preEmphasisAmount;
    float compClipGain, compClipGainInverse;
    float outClipGain, outClipGainInverse;
    float driveDb;
    float compClipAmount;
    float outClipAmount;
    // Heads
    float headDistance[kHeads];
    float headDelay[kHeads]; // delay-stage samples
    float headLevel[kHeads][2];
    float azimuthOffset[2];
    float headModDepth; // delay-stage samples per unit of modulation, R2 × 0.01
    float rateRatio;    // R2 / host
    float compDry;
    float compWet;
    float wowTarget[2];
    // Bias waveform
    float biasWave[kBiasLength];
    int32_t biasIndex;
    // Flags
    uint8_t tempoSync;
    uint8_t compOn;
    uint8_t hissAutoMute;
    uint8_t reference; // the reference instance of the inspector
    // Tape core state
    PX_MarloTapeCore core;
    // Tape, lengths and echo gains
    int32_t tapeType;
    int32_t recEqActive;
    int32_t delayLineLength;
    float wowDepth; // delay-stage samples
    float asperityLevel;
    float bumpDelayLength; // samples at the oversampled rate
    float gapDelayLength;  // samples at the oversampled rate
    float gapGain;
    float bumpGain;
    float gapDependentGain;
    // One-pole pairs (left, right)
    OnePole hissLowpass[2];
    OnePole inputHighpass[2];
    OnePole outputHighpass[2];
    OnePole driveLowpass[2];
    OnePole outputLowpass[2];
    OnePole recEq1[2];
    OnePole recEq2[2];
    OnePole reproShelf[2];
    OnePole reproHighpass[2];
    OnePole preEmphasis1[2];
    OnePole preEmphasis2[2];
    OnePole hysteresisHighpass[2];
    OnePole saturationLowpass[2];
    OnePole bumpLowpass1[2];
    OnePole bumpLowpass2[2];
    OnePole gapLowpass[2];
    OnePole playbackHighpass[2];
    OnePole playbackIntegrator[2];
    OnePole asperityHighpass[2];
    OnePole asperityLowpass[2];
    OnePole biasHighpass[2]; // the core uses the first record only
    OnePole biasFadeIn[2];   // the core uses the first record only
    OnePole hissDetector[2];
    OnePole wowSmoother[2];
    OnePole headSmoother[kHeads][2];
    // What each head smoother's float state could not hold. The delay stages step these smoothers
    // in double (state + residual): in float, a long delay stops where a step rounds to nothing,
    // about 2^-24 / a short of its target (48 delay-stage samples of a one-second echo).
    float headSmootherResidual[kHeads][2];
    // Oscillators
    TableLfo wowLfo[2];
    TableLfo headLfo[kHeads];
    // Delay lines: the tape rings (left, right) and the two stereo echo lines
    PX_SampleDelay tapeDelay[2];
    PX_MarloEchoLine bumpDelay;
    PX_MarloEchoLine gapDelay;
    // Compander
    PX_MarloCompander compander;
    // The bias tone once its fade-in rests: a periodic input through the bias high-pass, whose
    // state then runs round a cycle of the waveform's length. Recorded once the cycle is found,
    // for the level and coefficient it was found with: `state[i]` is the high-pass state before
    // the sample at waveform index i, `before[i]` the bias signal the sample before index i made
    // (before[0] that of index 191, before[192] that of index 191 again, so a run that reads
    // before[i] for consecutive i never wraps). `candidate` holds the level and coefficient of
    // the last run, so a cycle is looked for only once they stay put; a cycle the filter keeps
    // missing (it came to rest on another after a reset) is looked for again from where it is.
    // Zeroed memory: nothing recorded.
    struct BiasCycle {
        uint32_t levelBits;
        uint32_t coefficientBits;
        uint32_t candidateLevelBits;
        uint32_t candidateCoefficientBits;
        uint32_t recorded;
        uint32_t misses; // runs at rest in a row that did not start on the recorded cycle
        float state[kBiasLength];
        float before[kBiasLength + 1];
    } biasCycle;
    // The last inputs and results of the set-ups that run every block, one memo per site.
    struct SetupMemos {
        OnePoleMemo inputHighpass, driveLowpass, outputHighpass, outputLowpass, integrator;
        OnePoleMemo asperity, wowSmoother, hysteresis, saturation;
        OnePoleMemo recEq1, recEq2, reproShelf, reproHighpass, bump, gap;
        GainMemo hysteresisDrive;
    } memo;

    //--- set-up thread ---------------------------------------------------------------------
    // The tape engine reset: filters linked, default rates (44100 / 352800 / 88200), neutral
    // gains, the bias waveform, the delay lines (tape rings of 2097152 samples, 8192 for the
    // reference instance; bump and gap lines of 16384 stereo frames), oscillators, and a
    // modulation reset.
    // Allocates the rings the first time only; later calls reuse them.
    void reset();
    // Frees the four rings (each only when its record owns it) and clears the references.
    void releaseDelayLines();

    //--- audio thread, realtime-safe -------------------------------------------------------
    // Stores the rates (host, oversampled, mid rate R2, and the delay stage's rate derived from
    // host and os), the compander's rate, the head modulation depth (10 ms of delay-stage
    // samples per unit), and the rate-dependent filters: playback high-pass 28 kHz, hiss lowpass
    // 10 Hz, bias high-pass 120 kHz, bias fade-in 100 Hz and hiss detector 3.33 Hz at os;
    // pre-emphasis 18 kHz × (0.67 + 0.33 × host / 44100) at the host rate; head delay smoothers
    // 2.5 Hz at the delay stage's rate.
    void setRates(float host, float os, float r2);
    // Index 0: input high-pass at `low`, drive lowpass at `high` × host / 44100. Index 1: output
    // high-pass and output lowpass likewise. Other indexes set nothing.
    void setBandLimits(int32_t index, float low, float high);
    // Speed clamped to [1.8749, 30] ips and stored; the speed's hiss offset (−12 dB at 30 ips);
    // the two wow oscillators (a × 6.67 Hz and a × 6.71 + 21 Hz, a = speed / 7.5) and the wow
    // smoothers (1000 or 500 Hz / speed by the stored tape type) at the delay stage's rate; the
    // asperity filters at 333.5 / (a / 4 + 1) Hz at os.
    void setSpeed(float inSpeed);
    // The playback integrator one-poles at `frequency` at the host rate.
    void setIntegratorFilters(float frequency);
    // The record EQ (rec) and repro EQ (repro) standards: 0 Flat, 1 IEC 7.5 ips, 2 IEC 15 ips,
    // 3 NAB, 4 AES 30 ips. A negative repro takes the record standard; any other index outside
    // 0..4 counts as Flat. Stores rec as the record EQ active word.
    void setEqStandards(int32_t rec, int32_t repro);
    // Gap loss, head bump and azimuth from the gap width (clamped to [0.1, 10]), the gains of the
    // two echoes and the azimuth (radians; positive delays the left read, negative the right).
    // Gap frequency E = speed / (w × 3.94e-4) / 2 Hz; gap delay os / E and bump delay
    // os / (E × 0.04) samples, both held within the 16384-sample echo rings.
    void setGapBumpAzimuth(float gap, float gapGainIn, float bumpGainIn, float azimuth);
    // The factor q that the head delays and head oscillators apply to the host rate: 1, except
    // 88200 / host above 88.2 kHz for multiples of 44100 and 96000 / host above 96 kHz for
    // other rates (the truncated rate decides the family).
    static float headRateFactor(float host);
    // The tape-type set-up (0 Vintage, 1 Modern; other values count as 1): hysteresis and
    // saturation filters, hysteresis drive and output gain from the speed, the bias offset.
    // A change of type clears the tape core first.
    void setTapeType(int32_t type);
    // The four head delays in delay-stage samples from the head distances, the speed (or the
    // beat when tempo sync is on) and the host rate; clamped to [1, delay line length − 1].
    void updateHeadDelays();
    // Re-masks both tape rings to `length` within their allocation and clears them.
    void allocateDelay(int32_t length);
    // Clears the tape rings (their lengths kept) and both echo lines.
    void clearDelayLines();
    // Touches every page of the six rings (PX_SampleDelay::touch), so that the audio thread takes
    // no page fault in them. Set-up thread, after `reset`.
    void touchDelayLines();
    // The 192-word bias waveform: 0, sin 120°, sin 240°, repeated.
    void fillBiasWaveform();
    // Full modulation reset: compander, tape core filters, gains of the drive stage, the sine
    // tables and phases of the six oscillators, the delay rings.
    void resetModulation();
    // resetFilters, and the tape core's state cleared.
    void clearFilters();
    // Links the 24 one-pole pairs and the four head smoother pairs, then the compander's.
    void resetFilters();
};
