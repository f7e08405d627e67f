// PX_VirtualFile: an open file of the virtual file system, always held by a boost::shared_ptr
// (closed when the last holder lets go). Failures never come back as a null file: they make the
// file report hasError (sticky) and answer neutral values. PX_VirtualErrorFile is what opening
// answers when nothing could be opened. Not for concurrent use of one file; file work only,
// never the audio thread.
#pragma once

#include "PlexarFrame/runtime/PX_STD.h"

#include <cstdint>
#include <utility>

class PX_VirtualFile {
public:
    virtual ~PX_VirtualFile();

    virtual bool save() = 0;     // writes the content buffer back over the file (write modes)
    virtual bool load() = 0;     // reads the whole file into the content buffer (read modes)
    virtual bool hasError() = 0; // the file is unusable
    virtual int64_t getSize() = 0;
    // (year * 256 + month) * 256 + day of the last write; `which` 0 is the only date there is.
    virtual int32_t getDateModified(int32_t which) = 0;
    // origin 0 start, 1 end, 2 current; answers true when the file is in error afterwards.
    virtual bool seek(int64_t offset, int32_t origin) = 0;
    virtual int64_t tell() = 0;
    // Writes the low 32 bits' worth of `count` bytes; answers the bytes written.
    virtual int64_t write(const void* buffer, int64_t count) = 0;
    // The whole content, zero-terminated, owned by the file; null for a file in error.
    virtual char* getContentBuffer() = 0;

    // One byte of the content; a negative position counts from the end (-1 the last byte).
    // 0 for a file in error or a position outside the content.
    virtual char charAt(int64_t position);
    // Formats with the framework's formatter into at most maxLen - 1 bytes and writes them at the
    // current position (no terminator); a longer text is cut there and logged.
    virtual void fprintv(int maxLen, const char* format, PX_ArgumentList arguments);

    template <typename... A>
    void fprintf(int maxLen, const char* format, A&&... args) {
        PX_ArgumentList list = PX_STD::makeArgumentList(format, false, std::forward<A>(args)...);
        fprintv(maxLen, format, list);
    }
};

// The file of a failed open: hasError is true, save and load answer false, and every other use
// but charAt, fprintv and fprintf is an assertion "!hasError()".
class PX_VirtualErrorFile : public PX_VirtualFile {
public:
    bool save() override { return false; }
    bool load() override { return false; }
    bool hasError() override { return true; }
    int64_t getSize() override;
    int32_t getDateModified(int32_t which) override;
    bool seek(int64_t offset, int32_t origin) override;
    int64_t tell() override;
    int64_t write(const void* buffer, int64_t count) override;
    char* getContentBuffer() override;
};
