// PX_MarloBlock: the per-block working values of the tape module. Once per block, after the
// block set-up has stepped the 25 parameter smoothers, `compute` turns the parameter values into
// what the per-sample stages read: the mode rules (Studio, Delay, Flange) and the reference
// instance's overrides, the repro heads, the flanger's fade state machine, the tape-type table,
// the derived gains, and the coefficient set-ups of the tape engine and its compander. The record
// itself lives on the block process's stack; `compute` also writes the tape engine record, the
// head and flanger words of the state block, and the flanger run state of the value block.
// Gains linear, rates in Hz, tempo in beats per minute. audio thread, realtime-safe.
#pragma once

#include "Marlo/PX_MarloState.h"

// The choices of the Mode parameter.
enum PX_MarloMode : int32_t {
    kModeStudio = 0,
    kModeDelay = 1,
    kModeFlange = 2,
};

// The choices of the Delay Routing parameter.
enum PX_MarloRouting : int32_t {
    kRoutingMultiMono = 0,
    kRoutingCross = 1,
    kRoutingPingPongLeft = 2,
    kRoutingPingPongRight = 3,
};

// One row of the tape-type table, in dB.
struct PX_MarloTapeGains {
    float driveDb;
    float makeupBaseDb;
    float outTapeDb;
};

struct PX_MarloBlock {
    static constexpr int kHeads = PX_MarloTape::kHeads;
    static constexpr float kMinTempo = 1.0f;
    static constexpr float kMaxTempo = 500.0f;

    int32_t mode;      // PX_MarloMode in effect (the reference instance always runs Studio)
    int32_t headCount; // repro heads that sound: Studio 1, Delay 2 or 4, Flange 2
    float inputGain;   // Gi
    float outputGain;  // Gout, divided by Gi with auto makeup
    float compMix;     // m = Compander Mix / 100
    float preEmphasis; // N, the pre-emphasis fraction
    float feedback;    // fb = (Feedback / 100)²
    float mixFraction; // (Mix / 100)²
    float wowFraction; // Wow & Flutter / 100
    float bump;        // echo gain of the head bump, Bump × 0.007 + 0.14
    float speed;       // the block's (smoothed) speed in ips, before the engine's clamp
    float hissDb, asperityDb, crosstalkDb;
    float headDistance[kHeads]; // the heads' plain values: distance units, level fraction,
    float headLevel[kHeads];    // balance −1..1, oscillator rate in Hz of the delay stage's
    float headBalance[kHeads];  // view (Head N Mod Rate / 4) and modulation amount
    float headModRate[kHeads];
    float headModAmount[kHeads];
    int32_t encoderType, decoderType; // PX_CompanderType; None in Delay and Flange
    int32_t outClip;                  // 0 "Over", 1 "Clip"
    int32_t recEq, reproEq;           // EQ standards, the repro one resolved from "Same as Rec"
    int32_t tapeType;
    int32_t delayRouting; // PX_MarloRouting
    bool compOn;
    bool bypassTape;
    bool autoMakeup;
    bool hissAutoMute;
    bool tempoSync;
    bool feedbackLimit;

    // Computes the block's values and applies them to the state block, in the fixed order the
    // per-sample stages rely on (several steps read what the previous block stored, such as the
    // drive in dB and the stored tape type). `rates` are the block's rates and frame count,
    // `tempo` the host tempo from the process record. audio thread, realtime-safe.
    void compute(PX_MarloState& state, PX_MarloParams& params, const PX_MarloRates& rates, double tempo);

    // The tempo the tape plays at for a host's report: a tempo no host runs at (NaN, infinite, not
    // above 0, or beyond 100000 bpm) is the default 120 bpm.
    static double hostTempo(double tempo);
    // The tape-type table: Vintage (0), Modern (1, and any other type), or the Bypass Tape row.
    static PX_MarloTapeGains tapeGains(int32_t tapeType, bool bypassTape);
    // The hiss offset in dB of a stored tape type: 49 for Vintage, 37 for Modern.
    static float hissOffsetDb(int32_t tapeType);
    // A flanger fade time in milliseconds from its choice: −3, −2, −1 are 0.1 s, 1 s and 10 s;
    // 0..23 are note lengths at the tempo. Indexes outside −3..23 take the nearest choice.
    static float fadeMilliseconds(int32_t choice, double tempo);
    // The flanger's fade curve: x / ((1 − 1/s)(x − 1) + x), 0 at 0 and 1 at 1, bent by s.
    static float fadeShape(float x, float s);

private:
    void setDelayHeads(PX_MarloState& state, const PX_MarloRates& rates, double tempo);
    void setStudioHead(PX_MarloState& state, const PX_MarloRates& rates);
    void runFlanger(PX_MarloState& state, PX_MarloParams& params, const PX_MarloRates& rates, double tempo);
};
