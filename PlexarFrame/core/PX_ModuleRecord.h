// PX_ModuleRecord: the record through which a circuit runs one module (one per module instance).
// Circuits keep their records in their own parameter block; the core keeps one for the root
// circuit. The flag word is shared between the thread that switches a module (writes it with a
// compare-and-exchange) and the audio thread's cross-fade (which replaces only the counter bits);
// both reach it through std::atomic_ref, so the record itself stays a plain value.
#pragma once

#include <cstdint>

class PX_AudioObject;
struct PX_ModuleRecord;
struct PX_ProcessDescription;

// A module's process function, called once per sub-block with a pointer to the first 16-frame
// chunk of the sub-block in the block buffers, a pointer to the number of chunks (at most 4),
// the module's record and the process record. audio thread, realtime-safe.
using PX_ProcessFunction = void (*)(int32_t* startChunk, int32_t* numChunks, PX_ModuleRecord* record,
                                    PX_ProcessDescription* processDescription);

struct PX_ModuleRecord {
    static constexpr uint32_t kActive = 0x1;
    static constexpr int kCounterShift = 16;
    static constexpr uint32_t kCounterMask = 0xFFFu << kCounterShift; // bits 16 to 27
    static constexpr uint32_t kInitialFlags = 3;                      // active, as after set-up

    void* stateBlock = nullptr;     // the module's state block (the copy this record runs)
    void* parameterBlock = nullptr; // the module's parameter block
    PX_AudioObject* module = nullptr;
    PX_ProcessFunction processFunction = nullptr; // null: the circuit skips the module
    uint8_t inChannel = 0;                        // first work channel read
    uint8_t outChannel = 0;                       // first work channel written
    uint8_t renderPass = 0;                       // copied from the circuit's own record before each call
    uint32_t flags = 0;                           // bit 0 active, bits 16 to 27 the cross-fade counter

    static uint32_t counterOf(uint32_t flagWord) { return (flagWord & kCounterMask) >> kCounterShift; }
    static uint32_t withCounter(uint32_t flagWord, uint32_t counter) {
        return (flagWord & ~kCounterMask) | ((counter << kCounterShift) & kCounterMask);
    }
};
