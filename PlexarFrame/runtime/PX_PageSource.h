// Where the tracked allocator's large blocks come from and go back to. Blocks of
// kMappedBlockBytes and more (tag and header included) are mappings of their own, made when
// allocated and given back when freed, so that their memory leaves the process at once and every
// new one comes as fresh zero pages; smaller ones come from the C heap.
#pragma once

#include <cstddef>

namespace PX_STD {

constexpr std::size_t kMappedBlockBytes = 128 * 1024;

// The system's pages (PX_Platform::mapPages / unmapPages) unless a test installs its own; a map
// answers null on failure.
struct PageSource {
    void* (*map)(std::size_t bytes);
    void (*unmap)(void* start, std::size_t bytes);
};
// Installs the pair (a pair with a null member: the system's) and answers the previous one.
PageSource setPageSource(PageSource source);
PageSource systemPageSource();

} // namespace PX_STD
