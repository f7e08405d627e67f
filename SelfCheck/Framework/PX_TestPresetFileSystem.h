// PX_TestPresetFileSystem: a file system in memory for the self-check cases, answering as if it
// held "Test.pxt" at its top and "folder/Test2.pxt" below; both open as a PX_VirtualMemoryFile
// over "preset file content". The paths it gets are relative to where it is mounted.
#pragma once

#include "PX_Files/PX_Filesystem.h"

class PX_TestPresetFileSystem : public PX_Filesystem {
protected:
    bool existsImpl(const PX_FilePath& p) override;
    bool isDirectoryImpl(const PX_FilePath& p) override;
    void openImpl(const PX_FilePath& p, boost::shared_ptr<PX_VirtualFile>& file, int32_t mode) override;
    void listImpl(const PX_FilePath& p, std::vector<PX_FilePath>& list) override;
};
