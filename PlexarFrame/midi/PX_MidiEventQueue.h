// PX_MidiEventQueue: the core's double buffer of MIDI events (its `midiBuffer`).
// Two halves of 3072 events: host threads push into the write half while the audio thread reads
// the other; at the start of every block the audio thread swaps them. Pushes and the swap share
// one spin lock; nothing here allocates, and the only log lines are those of a full write half.
// Time stamps are frames: within the host block while queued; dispatch hands them on relative to
// the sub-block. Owned by the core (embedded, about 200 KB).
#pragma once

#include "PlexarFrame/midi/PX_MidiEvent.h"

#include <atomic>
#include <cstdint>

class PX_MidiEventChain;

class PX_MidiEventQueue {
public:
    static constexpr int32_t kEventsPerHalf = 3072;

    // The second half is the write half (write position at its start); the read range is empty
    // at the start of the first half.
    PX_MidiEventQueue();
    PX_MidiEventQueue(const PX_MidiEventQueue&) = delete;
    PX_MidiEventQueue& operator=(const PX_MidiEventQueue&) = delete;

    //--- any thread, takes the spin lock ---------------------------------------------------
    // Queues one event; false when the write half is full. The first refused event logs
    // "BAD! difference between write and after-write pointer %d" and the event itself; every
    // further event is refused without a log line until the next swap.
    bool push(int32_t type, int32_t id, float field1, float field2, uint32_t timestamp);

    //--- audio thread, realtime-safe ---------------------------------------------------------
    // Under the spin lock: the half just written becomes the read half, its read range running to
    // the write position (at most its end); the other half becomes the write half, empty.
    // Events left unread in the old read half are dropped.
    void swap();
    // Sorts the read range by time stamp; events with equal stamps keep their order.
    void sortReadRange();
    // Delivers every event of the read range with from <= timestamp < to (unsigned), in order,
    // to the chain member's receiveAndForward with the stamp reduced by from. Nothing without a
    // member.
    void dispatch(PX_MidiEventChain* first, uint32_t from, uint32_t to) const;
    // Pushes again every event of the read range with timestamp >= from, its stamp reduced by
    // from, so that it arrives in the next block.
    void carry(uint32_t from);

    const PX_MidiEvent* readBegin() const { return readFirst; }
    const PX_MidiEvent* readEnd() const { return readLast; }
    int32_t readCount() const { return static_cast<int32_t>(readLast - readFirst); }
    // Events pushed into the write half since the last swap (refused ones included).
    int32_t pendingCount() const { return writePosition.load(std::memory_order_relaxed); }

private:
    void lock();
    void unlock();

    PX_MidiEvent halves[2][kEventsPerHalf];
    PX_MidiEvent* readBase = nullptr;  // start of the half being read
    PX_MidiEvent* writeBase = nullptr; // start of the half being written
    PX_MidiEvent* readFirst = nullptr; // first event to read
    PX_MidiEvent* readLast = nullptr;  // end of the events to read
    // Index of the next event to write in the write half. Kept as an index rather than a
    // pointer because it runs past the end of the half once the half is full.
    std::atomic<int32_t> writePosition{0};
    int32_t writeEnd = kEventsPerHalf; // end of the write half, as an index
    std::atomic_flag spinLock = ATOMIC_FLAG_INIT;

    static_assert(std::atomic<int32_t>::is_always_lock_free, "the write position must be lock-free");
    // std::atomic_flag is the one type the language guarantees to be lock-free.
};
