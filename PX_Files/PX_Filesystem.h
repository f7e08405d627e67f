// PX_Filesystem: a virtual file system. Other file systems are mounted at virtual paths
// ("/patches", "/support"); every request goes to the mount with the longest matching prefix,
// with the rest of the path, and at the bottom to the four Impl operations of a subclass
// (PX_PlatformFilesystem maps them onto a real folder). Exclusion filters hide paths (".svn").
// Held by boost::shared_ptr; mounts and filters are only ever added. One tree per core instance
// or editor, used from the thread that owns it (never the audio thread); no locks.
#pragma once

#include "PX_Files/PX_FilePath.h"
#include "PX_Files/PX_FileService.h"

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <functional>
#include <vector>

class PX_Filesystem {
public:
    enum OpenMode : int32_t { kRead = 0, kWrite = 1 };      // every non-zero mode writes
    typedef std::function<bool(PX_FilePath)> ExcludeFilter; // true excludes the path

    static boost::shared_ptr<PX_Filesystem> create();
    PX_Filesystem();
    virtual ~PX_Filesystem();
    PX_Filesystem(const PX_Filesystem&) = delete;
    PX_Filesystem& operator=(const PX_Filesystem&) = delete;

    // Hands the mount on to the file system already mounted over `path`, if any; else adds it.
    void mount(const PX_FilePath& path, boost::shared_ptr<PX_Filesystem> filesystem);
    void mount(const char* path, boost::shared_ptr<PX_Filesystem> filesystem);
    void addExcludeFilter(ExcludeFilter filter);
    bool isExcluded(const PX_FilePath& path) const;

    bool exists(const PX_FilePath& path);      // false for excluded paths
    bool isDirectory(const PX_FilePath& path); // false for excluded paths
    // Never null: a file that could not be opened is a PX_VirtualErrorFile (hasError true).
    // Opening an excluded path is an assertion "!isExcluded(p)". kWrite creates or empties the
    // file at once; to rewrite a file of user data use replaceFile.
    boost::shared_ptr<PX_VirtualFile> open(const PX_FilePath& p, int32_t mode);
    boost::shared_ptr<PX_VirtualFile> open(const char* path, int32_t mode);
    // The entries of a virtual folder as full virtual paths, with the mount points below it.
    std::vector<PX_FilePath> list(const PX_FilePath& path);
    std::vector<PX_FilePath> list(const char* path);
    // Replaces the file at `path` with `size` bytes of `data` atomically (PX_File::replaceContent):
    // afterwards it holds either its old bytes or all the new ones. A file that holds these bytes
    // already is left as it is (read, not written: no write and no sync to the disk). False when
    // excluded, when no file system below can write files, or on failure (logged).
    bool replaceFile(const PX_FilePath& path, const void* data, int64_t size);

protected:
    // What a file system answers for paths no mount holds; the base answers false, false,
    // nothing, nothing and false.
    virtual bool existsImpl(const PX_FilePath& path);
    virtual bool isDirectoryImpl(const PX_FilePath& path);
    virtual void openImpl(const PX_FilePath& path, boost::shared_ptr<PX_VirtualFile>& result, int32_t mode);
    virtual void listImpl(const PX_FilePath& path, std::vector<PX_FilePath>& entries);
    virtual bool replaceImpl(const PX_FilePath& path, const void* data, int64_t size);

private:
    struct Mount {
        PX_FilePath path;
        boost::shared_ptr<PX_Filesystem> filesystem;
    };
    const Mount* findMount(const PX_FilePath& path) const;
    // True when the file at `path` (of this file system) holds exactly these bytes.
    bool holdsExactly(const PX_FilePath& path, const void* data, int64_t size);
    static PX_FilePath pathBelowMount(const PX_FilePath& path, const PX_FilePath& mountPath);
    void addMountPoints(const PX_FilePath& listed, std::vector<PX_FilePath>& entries) const;

    std::vector<Mount> mMounts;
    std::vector<ExcludeFilter> mFilters;
};
