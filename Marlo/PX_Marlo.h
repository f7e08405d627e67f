// PX_Marlo: the tape module, an audio module that the product's core creates twice: the main
// instance "Marlo: Marlo" in the main circuit and the reference instance "CMT1: MarloTest1" that
// the inspector measures. It declares the 82 parameters, hands out the layouts of its value block
// (PX_MarloParams) and state block (PX_MarloState), migrates old presets, computes its latency,
// and runs the block process: block set-up, per-block values, front end, oversampled tape core and
// back end. Owned by its circuit (the module tree); owns the delay rings of its state blocks.
// Threads: set-up, reset and the destructor on the core's set-up thread (under the render lock);
// the process on the audio thread; parameterChanged on the thread that writes the parameter;
// idleTick on the core's timer thread. The last three share the state block's flag, blink and
// meter words without a lock (see PX_MarloState). Rates in Hz, latencies in host samples.
#pragma once

#include "Marlo/PX_MarloState.h"
#include "PlexarFrame/core/PX_AudioObject.h"

#include <atomic>
#include <cstdint>

// The latency pair of the tape module: what it reports to the core, and by how many samples the
// back end delays its output so that every mode, and bypass, line up with that report.
struct PX_MarloLatency {
    int32_t latency;
    int32_t outputDelay; // D
};

class PX_Marlo : public PX_AudioObject {
public:
    static constexpr int32_t kNumParameters = 82;
    // Object-type bits: splittable, member of the event chain, switchable by its circuit.
    static constexpr uint32_t kTypeBits = 0x01040010;
    // The object-tree message that carries the version of a preset just read.
    static constexpr int32_t kMessagePresetVersion = 77;
    // What every mode reports, in host samples.
    static constexpr int32_t kBaseLatency = 6;
    // The flanger's longest sweep in milliseconds (the top of "Flng. Range Ms").
    static constexpr float kFlangeSpanMs = 20.0f;
    // Presets up to these versions stored the head modulation rates on older scales.
    static constexpr int32_t kBentRateVersion = 1900;
    static constexpr int32_t kQuarterRateVersion = 3739;

    // Parameter indexes the module acts on itself.
    enum Index : int32_t {
        kIndexHeadModRate1 = 46, // .. 49
        kIndexBypass = 29,
        kIndexMode = 61,
        kIndexBypassTape = 69,
        kIndexFlangeRange = 70,
        kIndexManualFlange = 78,
    };

    // Builds the module under its owner core; the reference flag is left to the creator.
    PX_Marlo(PX_AudioMan* core, const char* name);
    // Frees the delay rings of every state block, then the module base's teardown.
    ~PX_Marlo() override;

    //--- the product's core, set-up thread ----------------------------------------------------
    // The reference instance is the inspector's fixed tape: always Studio, short delay rings,
    // bypassed while the main instance processes nothing. Set right after construction.
    void setReference(bool on) { reference = on; }
    bool isReference() const { return reference; }

    //--- the inspector, any thread, realtime-safe ---------------------------------------------
    // While held, the reference instance ignores its bypass request, so that a measurement running
    // while the transport is stopped hears the tape and not silence. The inspector holds it with
    // its measurement message (PX_ModuleInspector::kMessageMeasurement, argument 1, then 0).
    void holdReferenceBypass(bool hold) { referenceBypassHeld.store(hold ? 1 : 0); }
    bool getReferenceBypassRequest() const { return referenceBypassRequest.load() != 0; }

    //--- the product's core, timer thread -------------------------------------------------------
    // One 50 ms idle step. The reference instance only renews its bypass request (bypassed while the
    // main instance's state block shows no processing). The main instance blinks the bypass light,
    // watches the core's running chunk count, and decays its meters at idle pace while no block is
    // processed (five ticks without new samples).
    void idleTick();

    //--- latency: set-up thread or the thread that writes a parameter ---------------------------
    // The pair for the value block's Mode, Bypass, Bypass Tape and range at host rate r:
    // Studio 6 (output delay 6 bypassed, 1 with Bypass Tape, else 0); Delay 6 (6 bypassed, else 0);
    // Flange 6 + trunc(r × 0.02) (all of it bypassed, else trunc(r × (20 − range) / 1000)).
    // any thread, realtime-safe.
    static PX_MarloLatency latencyOf(const PX_MarloParams& params, float hostRate);
    // The pair at the first state block's host rate, stored in every state block (its reported
    // latency and compensation delay D). {6, 0} before the blocks exist.
    PX_MarloLatency computeLatency();

    //--- the module's names for the base's parameter slots ----------------------------------------
    // The static definition of parameter 0..81; null outside.
    const ParameterInfo* getParameterDefinition(int32_t index) { return getParameterInfo(index); }
    // The parameter's word in this instance's value block; null outside 0..81 or before the block.
    void* getParameterAddress(int32_t index) { return getValueCell(index); }
    // The word's byte offset in PX_MarloParams; -1 outside 0..81.
    static int32_t parameterOffset(int32_t index);
    // The parameter that smoother i (PX_MarloSmoother order) follows.
    static int32_t smoothedParameter(int32_t smoother);

    //--- PX_Object ------------------------------------------------------------------------------
    // The base's handling first; then the preset-version message (77) migrates the head
    // modulation rates of presets of version 3739 and older through the core's parameter writes,
    // and the inspector's measurement message holds or frees the reference bypass request.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;

    //--- PX_AudioObject: what the module describes -------------------------------------------------
    int32_t getStateSize() override { return static_cast<int32_t>(sizeof(PX_MarloState)); }
    int32_t getParameterBlockSize() override { return static_cast<int32_t>(sizeof(PX_MarloParams)); }
    // The table of 82 records, built once on the first call from any instance and shared.
    const ParameterInfo* getParameterInfo(int32_t index) override;
    // The choice texts of Out Clip (2), Rec EQ (5), Repro EQ (6), Repro Heads (2), Mode (3),
    // Service and Hiss Auto Mute (2, "Off" / "On"), Delay Routing (4), Encoder (6), Decoder (7)
    // and the two flanger fades (27); 0 for every other index, leaving the out value alone.
    int32_t getChoiceList(int32_t index, const char* const** firstChoiceOut) override;
    void* getValueCell(int32_t index) override;
    // After a write of Bypass, Mode, Bypass Tape or the flanger's range: the latency pair, reported
    // to the core when the latency changed (main instance only). Manual Flange marks the manual
    // control as moved. Bypass switched on restarts the bypass blink lit.
    void parameterChanged(int32_t* index, float* value, float* rate) override;
    // The gate event of the MIDI front end: (0, gate, velocity, pitch, time). A gate of 1 (a note
    // starting) arms the flanger trigger; everything else is ignored. audio thread, realtime-safe.
    int32_t handleEvent(int32_t type, int32_t gate, float velocity, float pitch, uint32_t timeStamp) override;

    //--- PX_AudioObject: processing -----------------------------------------------------------------
    PX_ProcessFunction getProcessFunction(PX_ProcessDescription* processDescription) override;
    // The block process over the record's state and value blocks: chunks of 16 frames from
    // *startChunk, at most 4 (64 frames); the input pair at the record's in channel and the next,
    // the output pair likewise. *numChunks below 1 returns at once. audio thread, realtime-safe.
    void process(int32_t* startChunk, int32_t* numChunks, PX_ModuleRecord* record,
                 PX_ProcessDescription* processDescription) override;
    // The flanger at rest, then every state block re-initialises at its next block; the latency
    // pair is recomputed and, when it changed, reported (main instance only). The first reset
    // after the core's initialisation (the host's rate, its resume, a state it loads) touches
    // every page of the long rings, so that the audio thread takes no page fault there; the
    // resets of the initialisation itself, of an offline render and from inside a block do not.
    void reset() override;
    // The flanger's set-up words, then every state block: rates 44100, the tape reset (which
    // allocates the delay rings the first time), prepare. Clears the reference bypass request.
    void setup(PX_ProcessDescription* processDescription) override;

    // The process function handed to the circuit.
    static void processEntry(int32_t* startChunk, int32_t* numChunks, PX_ModuleRecord* record,
                             PX_ProcessDescription* processDescription);

    //--- block set-up steps, audio thread, realtime-safe -----------------------------------------
    // Re-initialisation at a new rate: prepare, the value block's working words, the oversampler
    // histories, the meter followers for this block size, the tape engine's rates, the 25
    // smoothers put on their parameters' values with their cut-offs at the block rate, and the
    // flanger, limiter and RMS one-poles.
    static void reinitialise(PX_MarloState& state, PX_MarloParams& params, const PX_MarloRates& rates);
    // One step of each of the 25 smoothers towards its parameter's current value; whether every
    // smoother kept its word (it rests: further steps towards the same values keep it too).
    static bool stepSmoothers(PX_MarloState& state, const PX_MarloParams& params);
    // The value a smoother follows, read from the value block.
    static float smoothedValue(const PX_MarloParams& params, int32_t smoother);

private:
    PX_MarloState* stateCopy(int32_t copy);
    PX_MarloParams* values() { return static_cast<PX_MarloParams*>(parameterBlock); }
    // Stores the pair in the state block and, for the main instance, reports a latency that differs
    // from the last one reported.
    void applyLatency(PX_MarloState& state, const PX_MarloLatency& pair);
    // The ring pages' step of a reset (see reset): set-up thread only.
    void touchRings(PX_MarloState& state);
    void migrateHeadModRates(intptr_t version);
    void idleTickReference();
    void idleTickMain();
    // Whether the parameter words the block values are made from (groups 1 to 5 of the value
    // block) moved since the last call, or no call noted them since `blockValuesKnown` went to 0;
    // notes the words.
    static bool parameterWordsMoved(PX_MarloState& state, const PX_MarloParams& params);
    // The block after the set-up: front end, oversampled core and back end, or their bypass forms.
    // `valuesDue`: the block values are worked out first.
    void runSignalPath(PX_MarloState& state, PX_MarloParams& params, const PX_MarloRates& rates, bool bypass,
                       bool valuesDue, float* const in[2], float* const out[2], double tempo);

    bool reference = false;
    // Written by the idle tick (timer thread), read by the block process.
    std::atomic<uint8_t> referenceBypassRequest{0};
    std::atomic<uint8_t> referenceBypassHeld{0};
};
