// Replaces every form of the global operator new and delete with ones that forward to the C
// allocator and count the calls of a thread while an AllocationCounter lives there.
#include "tests/support/CountingAllocator.h"

#include "PlexarFrame/runtime/PX_MemoryRecord.h"

#include <cstdlib>
#include <new>

namespace {
// Per-thread switch: only while it is true does this thread's operator new add to the count; only
// AllocationCounter changes it.
thread_local bool t_armed = false;
// Never reset; each counter remembers the value at its start and reports the difference.
thread_local int t_allocations = 0;

void* allocate(std::size_t size) {
    if (t_armed) ++t_allocations;
    // A zero-byte request still takes one byte, so operator new returns a distinct non-null
    // pointer.
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    if (t_armed) ++t_allocations;
    const std::size_t a = static_cast<std::size_t>(alignment);
    // aligned_alloc wants the size to be a multiple of the alignment: size 10 with alignment 16
    // rounds to 16; size 0 rounds to 0 and then asks for 16.
    const std::size_t rounded = (size + a - 1) / a * a;
    void* p = std::aligned_alloc(a, rounded ? rounded : a);
    if (!p) throw std::bad_alloc();
    return p;
}

// The nothrow forms reuse the throwing helpers, so a failure is counted the same way and bad_alloc
// becomes nullptr.
void* allocateNoThrow(std::size_t size) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}

void* allocateAlignedNoThrow(std::size_t size, std::align_val_t alignment) noexcept {
    try {
        return allocateAligned(size, alignment);
    } catch (...) {
        return nullptr;
    }
}
} // namespace

namespace PX_Test {

// The old armed state is kept so a nested counter, when it ends, leaves the outer one still
// counting.
AllocationCounter::AllocationCounter()
    : start_(t_allocations), startTracked_(PX_MemoryRecord::global().allocCount()), wasArmed_(t_armed) {
    t_armed = true;
}

AllocationCounter::~AllocationCounter() {
    t_armed = wasArmed_;
}

// Both counts since construction: started at 5 and 10, now at 8 and 11, this gives 3 + 1 = 4.
int AllocationCounter::count() const {
    return t_allocations - start_ + PX_MemoryRecord::global().allocCount() - startTracked_;
}

} // namespace PX_Test

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocateNoThrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocateNoThrow(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateAlignedNoThrow(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateAlignedNoThrow(size, alignment);
}

// Every form of new here takes memory from malloc or aligned_alloc, so every form of delete hands
// it to free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
