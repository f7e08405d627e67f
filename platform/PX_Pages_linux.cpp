#include "platform/PX_Pages.h"

#include <sys/mman.h>
#include <unistd.h>

namespace PX_Platform {

std::size_t pageSize() noexcept {
    static const std::size_t page = [] {
        const long size = sysconf(_SC_PAGESIZE);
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

} // namespace PX_Platform
