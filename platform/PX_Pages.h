// Pages straight from the system (VirtualAlloc / VirtualFree): private anonymous memory, zero and
// untouched until written, given back whole. Safe from any thread; never throws.
#pragma once

#include <cstddef>

namespace PX_Platform {

// The size of a page in bytes.
std::size_t pageSize() noexcept;
// `bytes` (a multiple of pageSize()) of fresh zero pages; null when the system refuses.
void* mapPages(std::size_t bytes) noexcept;
// Gives a mapping of mapPages back whole; false on failure.
bool unmapPages(void* start, std::size_t bytes) noexcept;
// Makes every page that holds a byte of [start, start + bytes) present and writable in one call
// (the system's batch of the page faults a first write to each would take), leaving the bytes as
// they are; false when the system cannot, and the caller then touches them itself.
bool populatePages(void* start, std::size_t bytes) noexcept;

} // namespace PX_Platform
