/*
 * Reports the size of, and moves a position over, a text held in memory; nothing is read from
 * disk.
 */
#include "SelfCheck/Framework/PX_VirtualMemoryFile.h"

#include <cstring>

int64_t PX_VirtualMemoryFile::getSize() {
    return static_cast<int64_t>(std::strlen(mContent));
}

bool PX_VirtualMemoryFile::seek(int64_t offset, int32_t origin) {
    switch (origin) {
    case 0:
        mPosition = offset;
        break;
    case 1:
        // Example: over "preset file content" (19 bytes), seek(4, 1) sets the position to 15.
        mPosition = getSize() - offset;
        break;
    case 2:
        mPosition += offset;
        break;
    default:
        break;
    }
    return false;
}
