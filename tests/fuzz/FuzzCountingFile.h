// A virtual file for the fuzz targets that write skin records: it keeps nothing and counts the
// bytes written, so that a target can bound what a reader writes back. One thread.
#pragma once

#include "PX_Files/PX_FileService.h"

#include <cstdint>

namespace FuzzSupport {

struct CountingFile : PX_VirtualFile {
    bool save() override { return true; }
    bool load() override { return true; }
    bool hasError() override { return false; }
    int64_t getSize() override { return written; }
    int32_t getDateModified(int32_t) override { return 0; }
    bool seek(int64_t, int32_t) override { return false; }
    int64_t tell() override { return written; }
    int64_t write(const void*, int64_t count) override {
        written += count;
        return count;
    }
    char* getContentBuffer() override { return nullptr; }
    int64_t written = 0;
};

} // namespace FuzzSupport
