// PX_MemoryRecord: the record of live tracked blocks behind PX_STD::Malloc and PX_STD::Free.
// One process-wide instance (global()) holds up to 10000 user pointers, searched from a ring
// index so that freeing recent blocks costs a few steps; at unload its report names every
// tracked block never freed. Diagnostics only: a full record stops recording, silently.
// any thread: slots and counters are lock-free atomics, so concurrent allocations never corrupt
// the record (a race may only cost a search its shortcut). Not for the audio thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class PX_MemoryRecord {
public:
    static constexpr int kSlots = 10000;

    // The words directly below a tracked block's user pointer. Pointer-sized where they hold
    // an address; the tag ("<file base name>-<line>") lies at the block's start.
    struct BlockHeader {
        void* start;              // the address the block was allocated at, holding the tag
        std::size_t size;         // requested size in bytes
        std::uintptr_t untracked; // 1 when allocated with line -1: never reported
        std::size_t mapped;       // bytes mapped from the system for the block; 0: from the C heap
    };
    static BlockHeader* headerOf(const void* userPointer) {
        return reinterpret_cast<BlockHeader*>(reinterpret_cast<std::uintptr_t>(userPointer) -
                                              sizeof(BlockHeader));
    }
    static const char* tagOf(const void* userPointer) {
        return static_cast<const char*>(headerOf(userPointer)->start);
    }

    constexpr PX_MemoryRecord() = default;
    PX_MemoryRecord(const PX_MemoryRecord&) = delete;
    PX_MemoryRecord& operator=(const PX_MemoryRecord&) = delete;

    // The record PX_STD::Malloc and PX_STD::Free use.
    static PX_MemoryRecord& global();

    // Counts an allocation and enters the pointer in the next empty slot after the ring index;
    // a full record does not record it.
    void add(void* pointer);
    // Counts a free and empties the slot holding the pointer, searching backwards from the ring
    // index. Logs "Trying to free a NULL pointer %s" or "free on non-existant memory block %s".
    void remove(void* pointer, const char* file);
    // Logs "PX_MemoryRecord closing down with %d allocations vs %d freed" and an "awaiting %d
    // bytes to be freed %X %s" line for every recorded block that is not untracked, then marks
    // the record inactive (slots stay; the next allocation clears them).
    void report();

    // Clears slots and counters and marks the record active, unless it already is.
    void activate();
    bool isActive() const { return active_.load(std::memory_order_relaxed); }
    // Clears slots and counters and marks the record inactive. Tests only.
    void clear();

    int liveCount() const { return liveCount_.load(std::memory_order_relaxed); }
    int allocCount() const { return allocCount_.load(std::memory_order_relaxed); }
    int freeCount() const { return freeCount_.load(std::memory_order_relaxed); }
    int ringIndex() const { return ringIndex_.load(std::memory_order_relaxed); }

private:
    void reset();

    std::atomic<void*> slots_[kSlots]{};
    std::atomic<int32_t> ringIndex_{0};
    std::atomic<int32_t> liveCount_{0};
    std::atomic<int32_t> allocCount_{0};
    std::atomic<int32_t> freeCount_{0};
    std::atomic<bool> active_{false};
};
