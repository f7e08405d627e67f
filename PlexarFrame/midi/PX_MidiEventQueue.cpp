#include "PlexarFrame/midi/PX_MidiEventQueue.h"

#include "PlexarFrame/midi/PX_MidiEventChain.h"
#include "PlexarFrame/runtime/PX_STD.h"

PX_MidiEventQueue::PX_MidiEventQueue() {
    readBase = halves[0];
    readFirst = readBase;
    readLast = readBase;
    writeBase = halves[1];
    writePosition.store(0, std::memory_order_relaxed);
}

void PX_MidiEventQueue::lock() {
    while (spinLock.test_and_set(std::memory_order_acquire)) {
        // Spin on a plain read so that the waiting thread does not keep the cache line busy.
        while (spinLock.test(std::memory_order_relaxed)) {}
    }
}

void PX_MidiEventQueue::unlock() {
    spinLock.clear(std::memory_order_release);
}

bool PX_MidiEventQueue::push(int32_t type, int32_t id, float field1, float field2, uint32_t timestamp) {
    lock();
    const int32_t taken = writePosition.fetch_add(1, std::memory_order_relaxed);
    if (taken >= 0 && taken < writeEnd) {
        writeBase[taken].set(type, id, field1, field2, timestamp);
        unlock();
        return true;
    }
    unlock();
    // The first refusal after a swap is logged, outside the lock so that other pushers do not
    // spin behind the log; the further ones of a full half are refused without a line (a host
    // setting controllers while no audio runs would otherwise log every one of them).
    if (taken != writeEnd) return false;
    PX_STD::print("BAD! difference between write and after-write pointer %d", writeEnd - (taken + 1));
    PX_STD::print("PX_MidiEvent( type %d, id %d, field1 %f, field2 %f, timestamp %d ) ", type, id, field1,
                  field2, static_cast<int32_t>(timestamp));
    return false;
}

void PX_MidiEventQueue::swap() {
    lock();
    int32_t written = writePosition.load(std::memory_order_relaxed);
    if (written > writeEnd) written = writeEnd;
    if (written < 0) written = 0;
    PX_MidiEvent* const justWritten = writeBase;
    writeBase = readBase;
    readBase = justWritten;
    readFirst = readBase;
    readLast = readBase + written;
    writePosition.store(0, std::memory_order_relaxed);
    unlock();
}

void PX_MidiEventQueue::sortReadRange() {
    // Insertion sort: stable, allocation-free, and linear for the nearly sorted blocks hosts send.
    for (PX_MidiEvent* e = readFirst + 1; e < readLast; ++e) {
        if (!(e->timestamp < (e - 1)->timestamp)) continue;
        const PX_MidiEvent moving = *e;
        PX_MidiEvent* hole = e;
        while (hole > readFirst && moving.timestamp < (hole - 1)->timestamp) {
            *hole = *(hole - 1);
            --hole;
        }
        *hole = moving;
    }
}

void PX_MidiEventQueue::dispatch(PX_MidiEventChain* first, uint32_t from, uint32_t to) const {
    if (!first) return;
    for (const PX_MidiEvent* e = readFirst; e < readLast; ++e) {
        if (e->timestamp >= from && e->timestamp < to)
            first->receiveAndForward(e->type, e->id, e->field1, e->field2, e->timestamp - from);
    }
}

void PX_MidiEventQueue::carry(uint32_t from) {
    for (const PX_MidiEvent* e = readFirst; e < readLast; ++e) {
        if (e->timestamp >= from) push(e->type, e->id, e->field1, e->field2, e->timestamp - from);
    }
}
