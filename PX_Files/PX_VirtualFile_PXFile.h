// PX_VirtualFile_PXFile: a virtual file over a PX_File whose handle it holds from construction to
// destruction. Mode 0 reads, 1 writes, 2 both. The whole content is read (from the start) at the
// first getContentBuffer and cached until a write; every failed step sets the sticky error flag.
// Made by PX_PlatformFilesystem; not for concurrent use.
#pragma once

#include "PX_Files/PX_File.h"
#include "PX_Files/PX_FileService.h"

class PX_VirtualFile_PXFile : public PX_VirtualFile {
public:
    PX_VirtualFile_PXFile(const PX_File& file, int32_t mode);
    ~PX_VirtualFile_PXFile() override;
    PX_VirtualFile_PXFile(const PX_VirtualFile_PXFile&) = delete;
    PX_VirtualFile_PXFile& operator=(const PX_VirtualFile_PXFile&) = delete;

    bool save() override;
    bool load() override;
    bool hasError() override { return mError; }
    int64_t getSize() override;
    int32_t getDateModified(int32_t which) override;
    bool seek(int64_t offset, int32_t origin) override;
    int64_t tell() override;
    int64_t write(const void* buffer, int64_t count) override;
    char* getContentBuffer() override;

private:
    void dropContent();

    PX_File mFile;
    int32_t mMode;
    char* mContent = nullptr; // C-runtime heap, getSize() + 1 bytes, zero-terminated
    bool mError = false;
};
