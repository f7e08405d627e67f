/*
 * Appends raw bytes to the in-memory text and answers the full count as taken.
 */
#include "PX_Files/PX_VirtualTextFile.h"

int64_t PX_VirtualTextFile::write(const void* buffer, int64_t count) {
    if (!buffer || count <= 0) return 0;
    text.append(static_cast<const char*>(buffer), static_cast<std::size_t>(count));
    return count;
}
