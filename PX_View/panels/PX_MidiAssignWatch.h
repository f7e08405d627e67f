// PX_MidiAssignWatch: how a panel that shows MIDI assignments (the assignment table, the learn
// pane) learns that the audio side changed the map: the answer "MIDI_ASSIGN_MAP_CHANGED" with
// the change counter, or a poll of the process-wide counter every 25th timer call while the panel
// is shown. Each answers true once per new counter value: the panel then reloads the editor's copy.
// editor thread only.
#pragma once

#include <cstdint>

class PX_MidiAssignWatch {
public:
    static constexpr int32_t kPollInterval = 25;

    // The poll starts its count there (a random start keeps several panels apart).
    explicit PX_MidiAssignWatch(int32_t firstCount = 0) : timerCount(firstCount) {}

    // Logs "<owner>::receiveCom: <subject> <body>"; true for "MIDI_ASSIGN_MAP_CHANGED" with a
    // counter not seen last (a body that is no number is logged and answers false).
    bool answer(const char* owner, const char* subject, const char* body);
    // One timer call: true on every 25th call while shown when the counter moved.
    bool poll(bool shown);
    int32_t getLastSeen() const { return lastSeen; }

private:
    int32_t timerCount;
    int32_t lastSeen = -1;
};
