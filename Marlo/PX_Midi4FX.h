// PX_Midi4FX: the MIDI front end of an effect ("Midi: MidiManager"), a circuit ahead of the tape module.
// It queues the notes of the core's MIDI chain in its own note_scheduler and turns the latest note of
// each sub-block into four modulation sources ("Gate", "KeyFol", "Velocity", "ATouch"; 4 values per
// 16-frame chunk), passes a gate event down the core's event chain at every note start and end, and runs
// its own child modules with the routings its circuit applies. Key values are (note - 64) / 64.
// The core's MIDI dispatch and the process functions run on the audio thread; parameter changes arrive
// on whatever thread the core changes parameters; set-up on the creating thread. Owns the scheduler.
#pragma once

#include "PlexarFrame/core/PX_CircuitObject.h"

#include <cstdint>

class note_scheduler;
struct PX_ModulationRecord;

// The front end's own words behind the circuit's state block.
struct PX_Midi4FXState {
    float aftertouch[128];   // poly pressure per key, 0..1
    int32_t noteInUse;       // the sounding key after transposition
    float velocityMeter;     // 0..127, the last fetched event
    float noteMeter;         // 0..127, the last fetched event
    float pitch;             // semitones
    float velocity;          // 0..1
    float glideProgress;     // 0..1
    float glideStart;        // semitones
    float gate;              // 0 or 1
    float currentAftertouch; // the slewed ATouch value
    int32_t lastKey;
    int32_t lastVelocity;
    uint8_t keyPressed[16]; // bit k of byte k / 8: key k held
    int32_t reportedNote;   // what the block reports to the core: note in use + 12
    int32_t reportedVelocity;
};

// The front end's own value words behind the circuit's parameter block.
struct PX_Midi4FXValues {
    static constexpr int kTuningNameSize = 64; // the capacity of "MTunN"

    int32_t mode; // 0 retrigger, 1 legato
    float portamento;
    float portaRange;
    int32_t pitchBendUp;
    int32_t pitchBendDown;
    int32_t firstSourceRow; // modulation buffer row of "Gate"; the other three follow it
    note_scheduler* scheduler;
    int32_t tuningMode;
    char tuningName[kTuningNameSize];
    float tuningTable[128];
    int32_t transpose;
    float fineTune; // cents
    int32_t internalNote;
    int32_t internalVelocity;
    int32_t pitchSource;
    int32_t transSource;
    int32_t keySource; // 0 MIDI, 1 Input, 2 In Qtz
};

class PX_Midi4FX : public PX_CircuitObject {
public:
    static constexpr int32_t kOwnParameters = 18;
    static constexpr uint32_t kTypeBits = 0x60004; // circuit, MIDI chain and event chain member
    static constexpr int32_t kMessageGateOn = 70;
    static constexpr int32_t kMessageGateOff = 71;
    static constexpr int32_t kPitchWheelRow = 2; // the root circuit's "PitchW" row
    static constexpr int32_t kSchedulerOffset = 8;

    // Own parameter indexes (after the circuit's).
    enum Own : int32_t {
        kMode = 0,
        kPorta,
        kPitchBendUp,
        kPitchBendDown,
        kTuningMode,
        kTuningName,
        kTuningTable,
        kTranspose,
        kFineTune,
        kPortaRange,
        kNoteMeter,
        kVelocityMeter,
        kInternalNote,
        kInternalVelocity,
        kKeyPressed,
        kPitchSource,
        kTransSource,
        kKeySource,
    };

    // The circuit with `channels` channels, its 18 own parameters after the circuit's, type bits
    // 0x60004, 4 sources and 4 buffers; creates the scheduler.
    PX_Midi4FX(PX_AudioMan* core, const char* name, int32_t channels, int32_t firstChannel = 0);
    ~PX_Midi4FX() override;

    //--- the module tree (set-up thread) ----------------------------------------------------------
    // Refuses a module with more channels than the front end ("CIRCUIT ERROR: AudioObject %s needs
    // more Channels than available!\n"); otherwise the circuit adds it and a child counter goes up.
    void addChild(PX_Tree* node) override;
    int32_t getStateSize() override;
    int32_t getParameterBlockSize() override;
    // The circuit's set-up, then the note state, tuning table and name, scheduler and source row.
    void setup(PX_ProcessDescription* processDescription) override;
    void printDataDiagnostics(void* argument) override;

    //--- parameters ------------------------------------------------------------------------------
    const ParameterInfo* getParameterInfo(int32_t index) override;
    int32_t getChoiceList(int32_t index, const char* const** firstChoiceOut) override;
    void* getValueCell(int32_t index) override;
    void* getParameterData(int32_t index) override;
    // "Mode" and "KeySource" reset the scheduler to one legato slot; "InternalVel" plays the internal
    // note through the core's MIDI queue (see the source for why not directly).
    void parameterChanged(int32_t* index, float* value, float* rate) override;
    void getModSourceName(int32_t i, PX_ModSourceInfo* out) override;

    //--- events (audio thread, realtime-safe) -------------------------------------------------------
    // Notes (only with "KeySource" MIDI), poly and channel pressure, all notes off and sustain; keys
    // outside 0..127 are ignored.
    void receiveEvent(int32_t type, int32_t id, float value1, float value2, uint32_t timeStamp) override;
    // A gate event (id = gate): counts gates and sends message 70 on the first, 71 when the last ends.
    int32_t handleEvent(int32_t type, int32_t id, float value1, float value2, uint32_t timeStamp) override;
    void reset() override;

    //--- processing ------------------------------------------------------------------------------
    PX_ProcessFunction getProcessFunction(PX_ProcessDescription* processDescription) override;
    // audio thread, realtime-safe.
    static void processMidi(int32_t* startChunk, int32_t* numChunks, PX_ModuleRecord* record,
                            PX_ProcessDescription* processDescription);
    static void processInputKey(int32_t* startChunk, int32_t* numChunks, PX_ModuleRecord* record,
                                PX_ProcessDescription* processDescription);

    // Writes the scheduler's kept diagnostics to the debug log. Idle or timer work, never the audio thread.
    void flushLog();

    //--- inspection ------------------------------------------------------------------------------
    PX_Midi4FXState* ownState() const;
    PX_Midi4FXValues* ownValues() const;
    note_scheduler* getScheduler() const { return scheduler; }
    int32_t getGateCount() const { return gateCount; }
    int32_t getEventChildren() const { return eventChildren; }
    int32_t getOtherChildren() const { return otherChildren; }
    int32_t circuitParameterCount() const { return numParameters - kOwnParameters; }
    bool isKeyHeld(int32_t key) const;

private:
    static constexpr int32_t kOwnStateOffset = kStateSize; // the circuit's state is 96 bytes

    int32_t ownValuesOffset();
    void setKeyHeld(PX_Midi4FXState* s, int32_t key, bool held);
    // Renders c chunks from chunk s with the current note state (the glide, bend and pressure ramps),
    // then publishes, applies the routings, runs the children and restores.
    void renderChunks(int32_t s, int32_t c, PX_ModuleRecord* record, PX_ProcessDescription* pd);
    // Takes the latest fetched event into the note state and passes its gate event.
    void applyNote(PX_ProcessDescription* pd);
    // The pressure of the note in use, slewed by at most 0.0003 per value into 4c values from index first.
    void slewAftertouch(PX_Midi4FXState* s, float* row, int32_t first, int32_t count);
    void finishChunks(int32_t s, int32_t c, PX_ModuleRecord* record, PX_ProcessDescription* pd);
    void applyRoutings(int32_t s, int32_t c, PX_ProcessDescription* pd);
    void sendGateMessage(int32_t message);
    float pitchBend(PX_ProcessDescription* pd);

    note_scheduler* scheduler = nullptr;
    int32_t eventChildren = 0; // children with kind bits 0x50
    int32_t otherChildren = 0;
    int32_t gateCount = 0;
};
