// PX_PlatformFilesystem: a PX_Filesystem over a real folder (`root`, a full path): the path p it
// is given stands for root / p. Paths that could leave the root never reach the system: a "."
// or ".." segment or a doubled separator is refused (logged; the path then does not exist, opens
// as an error file and lists nothing), and a file system without a full root path answers
// nothing at all. Listings are in name order, relative to the root. Used like its base.
#pragma once

#include "PX_Files/PX_Filesystem.h"

class PX_PlatformFilesystem : public PX_Filesystem {
public:
    explicit PX_PlatformFilesystem(const char* root);     // UTF-8, either separator
    explicit PX_PlatformFilesystem(const char16_t* root); // UTF-16, either separator
    explicit PX_PlatformFilesystem(const PX_String& root);

    const PX_FilePath& root() const { return mRoot; }

protected:
    bool existsImpl(const PX_FilePath& path) override;
    bool isDirectoryImpl(const PX_FilePath& path) override;
    void openImpl(const PX_FilePath& path, boost::shared_ptr<PX_VirtualFile>& result, int32_t mode) override;
    void listImpl(const PX_FilePath& path, std::vector<PX_FilePath>& entries) override;
    bool replaceImpl(const PX_FilePath& path, const void* data, int64_t size) override;

private:
    // root / path, or false (logged) when the path must not reach the system.
    bool resolve(const PX_FilePath& path, PX_FilePath& full) const;
    // What the object at root / path is: 0 missing, 1 file or shortcut, 2 folder.
    int32_t kindOf(const PX_FilePath& path) const;

    PX_FilePath mRoot;
};
