/*
 * Keeps the process-wide record of live tracked blocks. add enters a pointer in the first empty
 * slot after the ring index and moves the index there. remove searches backwards from that index
 * and leaves it on the emptied slot, so a block freed soon after its allocation is found in a step
 * or two.
 */
#include "PlexarFrame/runtime/PX_MemoryRecord.h"

#include "PlexarFrame/runtime/PX_STD.h"

namespace {
// Constant-initialised, so allocations made during other files' static initialisation find it.
constinit PX_MemoryRecord g_record;
} // namespace

PX_MemoryRecord& PX_MemoryRecord::global() {
    return g_record;
}

void PX_MemoryRecord::add(void* pointer) {
    // Counted before the search, so a pointer that a full record cannot hold still counts as an
    // allocation while liveCount stays put.
    allocCount_.fetch_add(1, std::memory_order_relaxed);
    int index = ringIndex_.load(std::memory_order_relaxed);
    for (int i = 0; i < kSlots; ++i) {
        // Steps before looking, so with the ring index at 9999 the first slot tried is 0.
        index = index == kSlots - 1 ? 0 : index + 1;
        void* expected = nullptr;
        // A plain look first: the exchange locks the bus, and most slots it passes are taken.
        if (slots_[index].load(std::memory_order_relaxed) == nullptr &&
            slots_[index].compare_exchange_strong(expected, pointer, std::memory_order_relaxed)) {
            ringIndex_.store(index, std::memory_order_relaxed);
            liveCount_.fetch_add(1, std::memory_order_relaxed);
            return;
        }
    }
}

void PX_MemoryRecord::remove(void* pointer, const char* file) {
    // Counted first, so null and unknown pointers count as frees too.
    freeCount_.fetch_add(1, std::memory_order_relaxed);
    if (!pointer) {
        PX_STD::print("Trying to free a NULL pointer %s", file);
        return;
    }
    // Starts at the ring index itself, the slot of the latest add or remove, then walks down,
    // wrapping from 0 to 9999.
    int index = ringIndex_.load(std::memory_order_relaxed);
    for (int i = 0; i < kSlots; ++i) {
        void* expected = pointer;
        if (slots_[index].load(std::memory_order_relaxed) == pointer &&
            slots_[index].compare_exchange_strong(expected, nullptr, std::memory_order_relaxed)) {
            ringIndex_.store(index, std::memory_order_relaxed);
            liveCount_.fetch_sub(1, std::memory_order_relaxed);
            return;
        }
        index = index == 0 ? kSlots - 1 : index - 1;
    }
    PX_STD::print("free on non-existant memory block %s", file);
}

void PX_MemoryRecord::report() {
    PX_STD::print("PX_MemoryRecord closing down with %d allocations vs %d freed", allocCount(), freeCount());
    if (liveCount() != 0) {
        for (int i = 0; i < kSlots; ++i) {
            void* pointer = slots_[i].load(std::memory_order_relaxed);
            if (!pointer) continue;
            const BlockHeader* header = headerOf(pointer);
            if (header->untracked) continue;
            // Clamped so that a size beyond the int range prints as 2147483647 under %d.
            const int size = header->size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(header->size);
            PX_STD::print("awaiting %d bytes to be freed %X %s", size, pointer, tagOf(pointer));
        }
    }
    active_.store(false, std::memory_order_relaxed);
}

void PX_MemoryRecord::activate() {
    // exchange answers the previous state, so a second activate keeps the counters of the first.
    if (active_.exchange(true, std::memory_order_relaxed)) return;
    reset();
}

void PX_MemoryRecord::clear() {
    active_.store(false, std::memory_order_relaxed);
    reset();
}

void PX_MemoryRecord::reset() {
    for (auto& slot : slots_) slot.store(nullptr, std::memory_order_relaxed);
    ringIndex_.store(0, std::memory_order_relaxed);
    liveCount_.store(0, std::memory_order_relaxed);
    allocCount_.store(0, std::memory_order_relaxed);
    freeCount_.store(0, std::memory_order_relaxed);
}
