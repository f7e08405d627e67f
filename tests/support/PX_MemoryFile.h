// A virtual file in memory for the tests: collects what is written to it (skin records, property
// lines). Header only; the programs that use it link the foundation, which declares the interface.
#pragma once

#include "PX_Files/PX_FileService.h"

#include <cstdint>
#include <string>

namespace PX_Test {

class MemoryFile : public PX_VirtualFile {
public:
    bool save() override { return true; }
    bool load() override { return true; }
    bool hasError() override { return false; }
    int64_t getSize() override { return static_cast<int64_t>(text.size()); }
    int32_t getDateModified(int32_t) override { return 0; }
    bool seek(int64_t, int32_t) override { return false; }
    int64_t tell() override { return static_cast<int64_t>(text.size()); }
    int64_t write(const void* buffer, int64_t count) override {
        text.append(static_cast<const char*>(buffer), static_cast<size_t>(count));
        return count;
    }
    char* getContentBuffer() override { return text.data(); }

    std::string text;
};

} // namespace PX_Test
