/*
 * Implements the page calls with mmap, munmap and madvise; the page size is asked of sysconf once
 * and kept for the rest of the process.
 */
#include "platform/PX_Pages.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace PX_Platform {

std::size_t pageSize() noexcept {
    static const std::size_t page = [] {
        const long size = sysconf(_SC_PAGESIZE);
        // A zero or negative answer from sysconf falls back to 4096 bytes.
        return size > 0 ? static_cast<std::size_t>(size) : std::size_t{4096};
    }();
    return page;
}

void* mapPages(std::size_t bytes) noexcept {
    void* start = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return start == MAP_FAILED ? nullptr : start;
}

bool unmapPages(void* start, std::size_t bytes) noexcept {
    return munmap(start, bytes) == 0;
}

bool populatePages(void* start, std::size_t bytes) noexcept {
#ifdef MADV_POPULATE_WRITE
    // A null start or an empty range has nothing to populate, so it counts as success.
    if (!start || bytes == 0) return true;
    const auto page = static_cast<std::uintptr_t>(pageSize());
    // Widens the range to whole pages: with 4096-byte pages, start 4100 and 10 bytes give first
    // 4096 and end 8192, one page.
    const auto first = reinterpret_cast<std::uintptr_t>(start) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(start) + bytes + page - 1) / page * page;
    return madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0;
#else
    (void)start;
    (void)bytes;
    // Without MADV_POPULATE_WRITE in the system headers this always fails, so the caller touches
    // the pages itself.
    return false;
#endif
}

} // namespace PX_Platform
