// PX_MidiEventChain: the link through which MIDI events travel from the core through the modules.
// Every member (the core, and every module with the MIDI chain bit) holds a pointer to the next
// member's chain part; the core fills the links at initialisation and owns none of the members.
// An event travels as five values: type (0 to 8, see PX_MidiEvent), id (channel or parameter),
// two values and a time stamp in frames. audio thread, realtime-safe (the base allocates nothing).
#pragma once

#include <cstdint>

class PX_MidiEventChain {
public:
    PX_MidiEventChain() = default;
    PX_MidiEventChain(const PX_MidiEventChain&) = delete;
    PX_MidiEventChain& operator=(const PX_MidiEventChain&) = delete;

    // The member's own handling of an event; the base ignores it. A member that reacts to MIDI
    // overrides this one only.
    virtual void receiveEvent(int32_t type, int32_t id, float value1, float value2, uint32_t timeStamp);
    // receiveEvent, then forward, with the same values.
    virtual void receiveAndForward(int32_t type, int32_t id, float value1, float value2, uint32_t timeStamp);
    // receiveAndForward on the next member when there is one.
    virtual void forward(int32_t type, int32_t id, float value1, float value2, uint32_t timeStamp);

    PX_MidiEventChain* next = nullptr; // next member's chain part, null at the end of the chain

protected:
    // Members are destroyed through their own class; the chain never deletes anything.
    ~PX_MidiEventChain() = default;
};
