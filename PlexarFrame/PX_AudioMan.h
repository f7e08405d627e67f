// PX_AudioMan: the per-instance plug-in core that every host adapter drives.
// It owns the module tree, the process record with every module's blocks, the parameter target
// and the MIDI double buffer; modules reach it through their `audioMan` pointer. This header holds
// what the modules and the MIDI path use of the core: the parameter provider, the host callback,
// parameter lookup by module, the core's random numbers, and the MIDI queue operations.
// Threads: MIDI events are received and pushed on any host thread and dispatched on the audio
// thread; the queue's spin lock is the only lock on that path.
#pragma once

#include "PX_IParameterProvider.h"
#include "PX_MidiEventChain.h"
#include "PX_MidiEventQueue.h"
#include "PX_Object.h"

#include <atomic>
#include <cstdint>

class PX_CircuitObject;
class PX_ObjectHost;
class PX_ParameterInterface;
struct PX_ProcessDescription;

// The host's callback: (code, value, data). Codes: 0 page changed, 1 parameter changed, 2 program
// changed, 3 latency changed, 8 shared preferences changed.
using PX_HostCallback = void (*)(int32_t code, int32_t value, void* data);

class PX_AudioMan : public PX_Object, public PX_MidiEventChain, public PX_IParameterProvider {
public:
    static constexpr int kHostNameSize = 128;

    // A null host makes the core create its own PX_ObjectHost ("AudioHost", room for 100
    // objects). circuitChannels: channels of the root circuit; modulationRecords: size of the
    // modulation tables of the process record.
    PX_AudioMan(PX_ObjectHost* givenHost, int32_t circuitChannels, int32_t modulationRecords);
    ~PX_AudioMan() override;

    const char* getName() const override { return "AudioMan"; }

    //--- host callback -------------------------------------------------------------------------
    virtual void setHostCallback(PX_HostCallback callback, void* data);
    // Calls the host callback with (code, value, data) only when one is set and the core is
    // initialised (initState 2).
    virtual void callHost(int32_t code, int32_t value);

    //--- what modules use ------------------------------------------------------------------------
    virtual PX_ProcessDescription* getProcessDescription() { return processDescription; }
    // The internal number of the first parameter whose moduleID and indexInModule equal the two
    // arguments; -1 when none.
    virtual int32_t findParameterInModule(int32_t moduleIndex, int32_t indexInModule);
    // Told when a circuit's routing parameter changes (the circuit, the new routing); the core
    // itself does nothing with it.
    virtual void circuitRoutingChanged(PX_CircuitObject* circuit, int32_t routing);
    // A uniform float in [a, b) from the core's own two multiply-with-carry generators (not the
    // process-wide randomFloat). Same thread as the parameter writes that use it.
    float nextRandom(float a, float b);

    //--- MIDI: the core is the first member of the chain ---------------------------------------
    // Events from the byte parser, the controller handling and the adapters. Under the host name
    // "AULab" the time stamp becomes 0. Types above 8, below 0 and type 5 are ignored; type 7 is
    // written at once to the parameter target (id as number, field1 as value); every other type
    // is queued when the chain has a first member. midiActivity becomes 1 in any case.
    // any thread, takes the queue's spin lock.
    void receiveEvent(int32_t type, int32_t id, float value1, float value2, uint32_t timeStamp) override;
    // Queues one event; false when the write half is full (logged). any thread.
    bool pushMidiEvent(int32_t type, int32_t id, float field1, float field2, uint32_t timestamp);
    // audio thread, realtime-safe: delivers the queued events with from <= timestamp < to along
    // the chain, stamped relative to from.
    void dispatchMidiEvents(uint32_t from, uint32_t to);
    // audio thread: re-queues the events stamped at or after `from`, reduced by it.
    void carryMidiEvents(uint32_t from);
    // audio thread, at the start of every block: exchanges the queue's halves.
    void swapMidiBuffers();

    PX_ParameterInterface* parameterTarget = nullptr; // where parameter writes go
    PX_ProcessDescription* processDescription = nullptr;
    int32_t initState = 0; // 0 constructed, 1 initialising, 2 running
    PX_HostCallback hostCallback = nullptr;
    void* hostCallbackData = nullptr;
    int32_t numCircuitChannels = 0;
    int32_t numModulationRecords = 0;
    PX_ObjectHost* objectHost = nullptr; // the core's own host when the constructor got none
    std::atomic<float> midiActivity{0.0f};
    char hostName[kHostNameSize] = {};
    int32_t randomState[2] = {0x56ca39, 0x3e174be};
    PX_MidiEventQueue midiBuffer;
};
