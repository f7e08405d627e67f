// A count of the allocations made while a counter lives, so a test can show that a piece of
// processing allocates nothing: the global operator new calls of the calling thread (a program
// that links px_counting_allocator has every form of operator new and delete replaced by
// forwarding ones that count, CountingAllocator.cpp) and the framework's tracked blocks (PX_STD::Malloc, any
// thread).
#pragma once

namespace PX_Test {

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Allocations since the counter was made.
    int count() const;

private:
    int start_;
    int startTracked_;
    bool wasArmed_;
};

} // namespace PX_Test
