/*
 * Wraps one platform file handle with open, read, write, seek, tell and size calls that pass
 * straight through to PX_Platform, with the framework path converted to the system form first;
 * replaceContent is a static helper that works on a path alone.
 */
#include "PX_Files/PX_File.h"

#include "PX_Files/PX_Folders.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <string>

PX_File::PX_File() : PX_FileObject(kFile) {}

PX_File::PX_File(const PX_String& path) : PX_FileObject(path, kFile) {}

PX_FileErr PX_File::open(int32_t mode) {
    // Any handle already held is closed before the new open, so the object never holds two
    // handles.
    if (isOpen()) close();
    int32_t access = mode == 0   ? PX_Platform::kAccessRead
                     : mode == 1 ? PX_Platform::kAccessWrite
                                 : PX_Platform::kAccessReadWrite;
    PX_FileErr error = PX_Platform::openFile(systemPath().c_str(), access, mHandle);
    // A failed open shows the notice, flagging whether write access was asked for; the error code
    // is returned either way.
    if (error != 0) PX_showOpenFileMessage(mPath, access != PX_Platform::kAccessRead);
    // The access value is stored even when the open fails.
    mExists = access;
    return error;
}

PX_FileErr PX_File::close() {
    return PX_Platform::closeFile(mHandle);
}

PX_FileErr PX_File::readBytes(void* buffer, uint32_t count, uint32_t& bytesRead) {
    // The count is zeroed first, so a failing read reports no bytes.
    bytesRead = 0;
    return PX_Platform::readFile(mHandle, buffer, count, bytesRead);
}

PX_FileErr PX_File::write(const void* buffer, uint32_t count, uint32_t& bytesWritten) {
    bytesWritten = 0;
    return PX_Platform::writeFile(mHandle, buffer, count, bytesWritten);
}

PX_FileErr PX_File::seek(int64_t offset, int32_t origin) {
    // Only origins 1 and 2 are mapped specially; any other value seeks from the start.
    PX_Platform::SeekOrigin whence = origin == 1   ? PX_Platform::kSeekEnd
                                     : origin == 2 ? PX_Platform::kSeekCurrent
                                                   : PX_Platform::kSeekStart;
    return PX_Platform::seekFile(mHandle, offset, whence, nullptr);
}

PX_FileErr PX_File::tell(int64_t& position) {
    position = 0;
    return PX_Platform::seekFile(mHandle, 0, PX_Platform::kSeekCurrent, &position);
}

PX_FileErr PX_File::size(int64_t& length) {
    return PX_Platform::fileSize(mHandle, length);
}

PX_FileErr PX_File::replaceContent(const PX_String& path, const void* data, int64_t size) {
    // Empty paths and negative sizes are refused before any disk work.
    if (size < 0 || path.isEmpty()) {
        PX_STD::print("ERROR: PX_File::replaceContent called without a path or with a negative size");
        return PX_Platform::kErrInvalidParameter;
    }
    std::string p = path.toUtf8();
    // The framework path is converted to the system form inline, with backslashes replaced by '/'.
    std::replace(p.begin(), p.end(), '\\', '/');
    PX_FileErr error = PX_Platform::replaceFileAtomically(p.c_str(), data, static_cast<std::size_t>(size));
    if (error != 0) PX_STD::print("ERROR: could not replace file %s (error %d)", p.c_str(), error);
    return error;
}
