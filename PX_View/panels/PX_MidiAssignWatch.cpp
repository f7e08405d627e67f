/*
 * Decides when a panel must reload its MIDI assign map, either from a change message or from a
 * throttled poll of the shared change counter.
 */
#include "PX_View/panels/PX_MidiAssignWatch.h"

#include "ObjectLibrary/PX_MIDIAssign.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cstring>

bool PX_MidiAssignWatch::answer(const char* owner, const char* subject, const char* body) {
    PX_STD::print("%s::receiveCom: %s %s", owner, subject ? subject : "", body ? body : "");
    if (!subject || std::strcmp(subject, "MIDI_ASSIGN_MAP_CHANGED") != 0) return false;
    return midiAssignMapChangeNeedsReload(body, lastSeen);
}

bool PX_MidiAssignWatch::poll(bool shown) {
    // The counter is incremented before the visibility check, so the 25-call cadence keeps running
    // while the panel is hidden.
    if (++timerCount % kPollInterval != 0 || !shown) return false;
    const int32_t counter = MidiAssignMap::getChangeCount();
    if (counter == lastSeen) return false;
    lastSeen = counter;
    return true;
}
