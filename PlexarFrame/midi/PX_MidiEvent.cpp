/*
 * Converts an event to and from its archive form, checking the version first.
 */
#include "PlexarFrame/midi/PX_MidiEvent.h"

#include "PX_Files/PX_Serialization.h"

void PX_MidiEvent::write(PX_Serialization::OArchive& archive) const {
    // The same field order as read, so the two stay paired.
    archive << kArchiveVersion << type << id << field1 << field2 << timestamp;
}

void PX_MidiEvent::read(PX_Serialization::IArchive& archive) {
    int32_t version = 0;
    archive >> version;
    if (version != kArchiveVersion) return;
    archive >> type >> id >> field1 >> field2 >> timestamp;
}
