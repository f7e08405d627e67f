// PX_MidiEvent: one MIDI event as the core queues it and the chain members receive it.
// A plain value with a binary archive form of 24 bytes (version 999, then the five fields, each
// four little-endian bytes). Copied by value; any thread (an event is owned by whoever holds it).
// Event types, with the meaning of field1 and field2:
//   0 note (field1 note number, field2 velocity 0 to 127; 0 is a note off)
//   1 controller (controller number, value / 127)    2 pitch bend (0, -1 to just below 1)
//   3 modulation wheel (1, value / 127)              4 pressure (note, or -1 for the channel; / 127)
//   5 ignored by the core                            6 all notes off (123, raw value)
//   7 parameter change, applied by the core at once  8 sustain pedal (64, raw value 0 to 127)
#pragma once

#include "PX_Files/PX_Serializable.h"

#include <cstdint>

class PX_MidiEvent : public PX_Serializable {
public:
    enum Type : int32_t {
        kNote = 0,
        kController = 1,
        kPitchBend = 2,
        kModWheel = 3,
        kPressure = 4,
        kIgnored = 5,
        kAllNotesOff = 6,
        kParameter = 7,
        kSustain = 8,
    };
    static constexpr int32_t kArchiveVersion = 999;
    static constexpr int kArchiveBytes = 24;

    PX_MidiEvent() = default;
    PX_MidiEvent(int32_t inType, int32_t inId, float inField1, float inField2, uint32_t inTimestamp)
        : type(inType), id(inId), field1(inField1), field2(inField2), timestamp(inTimestamp) {}
    PX_MidiEvent(const PX_MidiEvent&) = default;
    PX_MidiEvent& operator=(const PX_MidiEvent&) = default;

    void set(int32_t inType, int32_t inId, float inField1, float inField2, uint32_t inTimestamp) {
        type = inType;
        id = inId;
        field1 = inField1;
        field2 = inField2;
        timestamp = inTimestamp;
    }

    // Version 999, type, id, field1, field2, timestamp.
    void write(PX_Serialization::OArchive& archive) const override;
    // Reads the version; only version 999 reads the five fields. Any other version leaves the
    // event as it was and reads nothing more.
    void read(PX_Serialization::IArchive& archive) override;

    int32_t type = 0;       // one of Type
    int32_t id = 0;         // MIDI channel 0 to 15, or the parameter number of a parameter event
    float field1 = 0.0f;    // note number, controller number or marker, by type
    float field2 = 0.0f;    // velocity or normalised value, by type
    uint32_t timestamp = 0; // frame offset: in the host block while queued, in the sub-block when delivered
};
