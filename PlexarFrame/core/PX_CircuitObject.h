// PX_CircuitObject: the audio module that owns other modules and runs them in order.
// For every sub-block it ramps its four MIDI controller sources into modulation buffer rows (one
// value per 4 frames), applies the modulations routed to its children's parameters, calls each
// enabled child's process function in run order (cross-fading a child being switched on or off
// over 511 chunks), and restores the modulated values afterwards. It publishes "Output",
// "Random", "Randomize", optionally "Circuit Routing", one "Active" switch per switchable child
// and optionally "Sync Trigger". Its children are owned through the tree. The process functions
// run on the audio thread under the core's render lock; switches change on the parameter thread
// (the record's flag word is shared with std::atomic_ref); set-up on the creating thread.
#pragma once

#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/params/PX_ModulationRecord.h"

#include <cstdint>

struct ParameterInfo;

// An object that watches the modules a circuit runs (registered with message 22). Observers form
// a list through their two links; the circuit calls the before-hook of every observer from the
// registered one on, and the after-hook back through the previous links.
class PX_ModuleObserver {
public:
    virtual ~PX_ModuleObserver() = default;
    // lastControlIndex: 4 x (start chunk + chunk count) - 1, the last control value of the
    // sub-block. Answers whether the observer wants the after-hook.
    virtual bool observeBefore(PX_AudioObject* module, int32_t lastControlIndex,
                               PX_ProcessDescription* processDescription) = 0;
    virtual void observeAfter(PX_AudioObject* module) = 0;

    PX_ModuleObserver* nextObserver = nullptr;
    PX_ModuleObserver* previousObserver = nullptr;
};

// One "Active" switch: the parameter's value cell and the module record it switches.
struct PX_SwitchPair {
    int32_t value;
    int32_t record;
};

// The circuit's state block: the four controller sources (ModWhl, PitchW, Breath, Xpress).
struct PX_CircuitState {
    float target[4];
    float current[4];
    float increment[4];
    int32_t numChunks;
    int32_t startChunk;
};

// The fixed front of the circuit's parameter block; the switch pairs, the module records and the
// run list follow it in the same block.
struct PX_CircuitParameters {
    int32_t recordCount;
    int32_t runLength;
    PX_ModuleRecord* records;
    int32_t* runList;
    int32_t circuitIndex;
    int32_t routing;     // value cell of "Circuit Routing"
    int32_t switchCount; // switches made by set-up
    float output;        // value cell of "Output" (percent)
    float random;        // value cell of "Random" (percent)
    int32_t randomize;   // value cell of "Randomize"
    int32_t syncTrigger; // value cell of "Sync Trigger"
    int32_t firstModBuffer;
    PX_SwitchPair* switches; // null when no child is switchable
    int32_t* runListEnd;
};

class PX_CircuitObject : public PX_AudioObject {
public:
    static constexpr int32_t kStateSize = 96;
    static constexpr int32_t kFadeChunks = 511; // a switched module fades over 511 chunks (8176 frames)
    static constexpr int32_t kMessageRefreshProcess = 11;
    static constexpr int32_t kMessageObserver = 22;
    static constexpr int32_t kMessageRelay = 48;
    // Below this distance a controller source stands at its target (the float 0x38800200).
    static constexpr float kRampEpsilon = 6.103888e-05f;

    // Type bits 0x20004 (circuit, MIDI chain member), 3 parameters, `channels` channels, 4
    // modulation sources and 4 modulation buffers.
    PX_CircuitObject(PX_AudioMan* core, const char* name, int32_t channels, int32_t firstChannel = 0);
    // Frees the parameter table; the children go with the tree.
    ~PX_CircuitObject() override;

    //--- overrides of PX_AudioObject ---------------------------------------------------------
    // Messages 11 (refresh process functions), 22 (observer) and 48 with argument 1 (relayed to
    // the core with argument 69), then the base.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    // Refuses a module with more channels than the circuit ("CIRCUIT ERROR: AudioObject %s needs
    // more Channels than available! %d vs %d"); the refused module stays the caller's (see
    // adoptChild). Counts records and switches.
    void addChild(PX_Tree* node) override;
    int32_t getStateSize() override { return kStateSize; }
    int32_t getParameterBlockSize() override;
    const ParameterInfo* getParameterInfo(int32_t index) override;
    int32_t getChoiceList(int32_t index, const char* const** firstChoiceOut) override;
    void* getValueCell(int32_t index) override;
    // "Randomize" randomizes the subtree (and the later siblings); the routing goes to the core;
    // an "Active" switch starts a cross-fade of its module.
    void parameterChanged(int32_t* index, float* value, float* rate) override;
    PX_ProcessFunction getProcessFunction(PX_ProcessDescription* processDescription) override;
    void getModSourceName(int32_t i, PX_ModSourceInfo* out) override;
    // Own parameters only when the base parameters were removed.
    void randomizeParameters(float amount) override;
    // Builds the parameter table, the module records and the run list.
    void setup(PX_ProcessDescription* processDescription) override;
    // The parent's answer for this circuit; for a child's index whether its record is switched on.
    bool isEnabled(int32_t moduleIndex) override;
    // The controller sources: type 3 ModWhl, 2 PitchW, 1 with controller 2 Breath and with 11
    // Xpress take value2 as their target and restart their ramp.
    void receiveEvent(int32_t type, int32_t id, float value1, float value2, uint32_t timeStamp) override;

    //--- operations of circuits (set-up thread unless said) ----------------------------------------
    // Before children are added.
    virtual void setSplitMode(bool flag);
    virtual void addSyncTriggerParameter();
    virtual void removeBaseParameters();
    virtual void addRoutingParameter(int32_t count);
    virtual void setRoutingNames(const char* const* texts);
    // Sets the run list length (0 empties it before setModule calls); at most the record count.
    virtual void setRunLength(int32_t n);
    // Appends the first record of the module with that full name to the run list with the given
    // channels; "PX_CircuitObject::setModule( '%s' ) failed\n" when no record holds it.
    virtual void setModule(const char* moduleName, int32_t inChannel, int32_t outChannel);
    // audio thread, realtime-safe.
    virtual PX_ModuleObserver* observeBefore(PX_AudioObject* module);
    virtual void observeAfter(PX_AudioObject* module, PX_ModuleObserver* observer);
    // Runs one child record for the sub-block (with its cross-fade when one is in progress) and
    // publishes the last control value of each of its modulation sources. audio thread.
    virtual void runModule(int32_t startChunk, int32_t numChunks, PX_ModuleRecord* record,
                           PX_ProcessDescription* processDescription);
    // 1 selects the standard process function, 0 the traced one.
    virtual void setProcessVariant(int32_t flag);

    // The two process functions. audio thread, realtime-safe.
    static void processStandard(int32_t* startChunk, int32_t* numChunks, PX_ModuleRecord* record,
                                PX_ProcessDescription* processDescription);
    static void processTraced(int32_t* startChunk, int32_t* numChunks, PX_ModuleRecord* record,
                              PX_ProcessDescription* processDescription);

    int32_t getRecordCount() const { return recordCount; }
    int32_t getCircuitChannels() const { return circuitChannels; }
    int32_t getSwitchCount() const { return switchCount; }
    int32_t getSyncTriggerIndex() const { return syncTriggerIndex; }
    PX_CircuitParameters* parameters() const { return static_cast<PX_CircuitParameters*>(parameterBlock); }
    PX_CircuitState* state() const { return static_cast<PX_CircuitState*>(stateBlock); }
    PX_ModuleObserver* getObserver() const { return observer; }

protected:
    int32_t recordCount = 0;
    int32_t circuitChannels = 0;
    int32_t switchCount = 0;
    int32_t routingCount = 0;
    const char* const* routingNames = nullptr;
    ParameterInfo* parameterTable = nullptr;
    int32_t splitMode = 0;
    PX_ProcessDescription* processDescription = nullptr;
    bool hasSyncTrigger = false;
    int32_t syncTriggerIndex = -1;
    int32_t baseParameterCount = 3;
    int32_t processVariant = 1;
    PX_ModuleObserver* observer = nullptr;

    // Puts back, newest first, the values this circuit's routings replaced, unless something else
    // wrote the cell meanwhile. audio thread, realtime-safe.
    void restoreModulation(PX_ProcessDescription* pd);
    // Applies this circuit's routings with the control values at index `last` of their rows: each
    // routed cell's value is kept for the restore and replaced by valueOf(record, source, via,
    // viaValue), clamped to the record's range, where via is the via depth as a fraction (0
    // without a via source). audio thread, realtime-safe.
    template <typename ValueOf>
    void applyRoutedValues(int32_t last, PX_ProcessDescription* pd, ValueOf valueOf) {
        if (!pd || pd->numModulationRecords <= 0 || !pd->modulationRecords || !pd->applyCount ||
            !pd->applyList)
            return;
        if (circuitIndex < 0 || circuitIndex >= pd->numModulationCircuits) return;
        if (last < 0 || last >= PX_ProcessDescription::kModulationRowFloats) return;
        const int32_t slots = pd->numModulationRecords;
        int32_t count = pd->applyCount[circuitIndex];
        if (count > slots) count = slots;
        const int32_t* list = pd->applyList + static_cast<std::ptrdiff_t>(circuitIndex) * slots;
        for (int32_t k = 0; k < count; ++k) {
            const int32_t number = list[k];
            if (number < 0 || number >= slots) continue;
            PX_ModulationRecord& m = pd->modulationRecords[number];
            const float* sourceRow = pd->modulationRow(m.source);
            if (!m.targetCell || !sourceRow) continue;
            m.savedValue = *m.targetCell;
            float via = 0.0f;
            float viaValue = 0.0f;
            if (m.viaSource != 0) {
                const float* viaRow = pd->modulationRow(m.viaSource);
                viaValue = viaRow ? viaRow[last] : 0.0f;
                via = m.viaDepth * 0.01f;
            }
            float value = valueOf(m, sourceRow[last], via, viaValue);
            if (value > m.maximum) value = m.maximum;
            if (value < m.minimum) value = m.minimum;
            *m.targetCell = value;
            m.modulatedValue = value;
            m.applied = 1;
        }
    }

private:
    template <bool Traced>
    static void processCircuit(int32_t* startChunk, int32_t* numChunks, PX_ModuleRecord* record,
                               PX_ProcessDescription* processDescription);
    template <bool Traced>
    void rampControllers(PX_CircuitState* state, const PX_CircuitParameters* params, int32_t startChunk,
                         int32_t numChunks, PX_ProcessDescription* pd);
    void applyModulation(int32_t startChunk, int32_t numChunks, PX_ProcessDescription* pd);
    void crossFade(int32_t startChunk, int32_t numChunks, PX_ModuleRecord* record, PX_ProcessDescription* pd);
    // Flips a record's fade: counter := 511 - counter, active bit := active.
    static void switchRecord(PX_ModuleRecord* record, bool active);
    void layOutParameterBlock();
    void fillRecords(PX_ProcessDescription* pd);
    void fillSplitRecords(PX_ProcessDescription* pd);
    void buildParameterTable();
    int32_t routingIndex() const { return routingCount ? baseParameterCount : -1; }
    int32_t firstSwitchIndex() const { return baseParameterCount + (routingCount ? 1 : 0); }
    int32_t tableSize = 0; // entries of parameterTable
};
