// PX_File: a file with at most one open handle: byte reads and writes, 64-bit seeks and sizes.
// The destructor does not close the handle (whoever opens closes); open on an open file closes
// the old handle first. replaceContent is the one way to rewrite a file of user data so that a
// failed write never loses what was there. Not for concurrent use of one object.
#pragma once

#include "PX_Files/PX_FileObject.h"
#include "platform/PX_FileSystem.h"

class PX_File : public PX_FileObject {
public:
    PX_File();
    explicit PX_File(const PX_String& path);

    // Opens the existing file without sharing: mode 0 reads, 1 writes, any other mode both.
    // Stores the access (1, 2 or 3) in the exists field. The first failure of the process shows
    // the permission notice "<maker> Error 3".
    PX_FileErr open(int32_t mode);
    PX_FileErr close();
    bool isOpen() const { return mHandle != PX_Platform::kInvalidFileHandle; }
    PX_FileErr readBytes(void* buffer, uint32_t count, uint32_t& bytesRead);
    PX_FileErr write(const void* buffer, uint32_t count, uint32_t& bytesWritten);
    // origin 0 from the start, 1 from the end, 2 from the current position; others from the start.
    PX_FileErr seek(int64_t offset, int32_t origin);
    PX_FileErr tell(int64_t& position);
    PX_FileErr size(int64_t& length);

    // Replaces the whole file at `path` (framework form) with `size` bytes of `data`: written to
    // a temporary file in the same folder, flushed to the disk and renamed over the old one, so
    // the file holds either the old or the new bytes, never a part. Preferences, MIDI
    // assignments, tag files, presets and the bank cache are written through this.
    // any thread, may block on the disk.
    static PX_FileErr replaceContent(const PX_String& path, const void* data, int64_t size);

private:
    PX_Platform::FileHandle mHandle = PX_Platform::kInvalidFileHandle;
};
