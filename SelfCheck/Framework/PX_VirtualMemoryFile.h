// PX_VirtualMemoryFile: a read-only file of the virtual file system over a text in memory, for
// the self-check cases. The text is neither copied nor owned (it must outlive the file; the cases
// pass literals) and is handed out as the content buffer itself, which nobody may write.
#pragma once

#include "PX_Files/PX_FileService.h"

#include <cstdint>

class PX_VirtualMemoryFile : public PX_VirtualFile {
public:
    explicit PX_VirtualMemoryFile(const char* content) : mContent(content) {}

    bool save() override { return false; }
    bool load() override { return true; }
    bool hasError() override { return false; }
    int64_t getSize() override;
    int32_t getDateModified(int32_t) override { return 0; }
    // origin 0 from the start, 1 back from the end, 2 from the position; any other: no change.
    bool seek(int64_t offset, int32_t origin) override;
    int64_t tell() override { return mPosition; }
    int64_t write(const void*, int64_t) override { return 0; }
    char* getContentBuffer() override { return const_cast<char*>(mContent); }

private:
    const char* mContent;
    int64_t mPosition = 0;
};
