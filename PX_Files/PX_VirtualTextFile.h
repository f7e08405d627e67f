// PX_VirtualTextFile: a virtual file in memory. What is written is appended to `text`; nothing is
// ever read from a disk. Writers of text records (skins, graphics and colours) write into one and
// hand the whole text on, for instance to an atomic replace of the file. One thread at a time.
#pragma once

#include "PX_Files/PX_FileService.h"

#include <string>

class PX_VirtualTextFile : public PX_VirtualFile {
public:
    bool save() override { return true; }
    bool load() override { return true; }
    bool hasError() override { return false; }
    int64_t getSize() override { return static_cast<int64_t>(text.size()); }
    int32_t getDateModified(int32_t) override { return 0; }
    bool seek(int64_t, int32_t) override { return false; }
    int64_t tell() override { return static_cast<int64_t>(text.size()); }
    // Appends count bytes (none for a null buffer or a count of 0 or less); answers the bytes taken.
    int64_t write(const void* buffer, int64_t count) override;
    char* getContentBuffer() override { return text.data(); }

    std::string text;
};
