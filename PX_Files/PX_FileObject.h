// PX_FileObject: a file or folder named by its full path in the framework's form (backslashes; a
// folder's path ends with one), caching its kind and last-write date on first use. Base of
// PX_File and PX_Directory. Every operation that can fail answers a PX_FileErr, a Windows error
// code with 0 for success. Not for concurrent use of one object; never on the audio path.
#pragma once

#include "PX_Files/PX_String.h"

#include <cstdint>
#include <string>

// 0 success; the framework's own 2 (not found), 5 (a file was not created) and 80 (a file stands
// where a folder is wanted); otherwise the system's code for the failing call.
typedef int32_t PX_FileErr;

class PX_Directory;

class PX_FileObject {
public:
    enum Kind : int32_t { kUnknown = 0, kFile = 1, kFolder = 2 };

    PX_FileObject(const PX_String& path, int32_t kind); // a folder's path gets its backslash
    explicit PX_FileObject(int32_t kind);               // empty path
    virtual ~PX_FileObject();
    virtual const char* getTypeName(); // "Directory" for a folder, else "File"

    void getPath(PX_String& out) const { out = mPath; }
    const PX_String& path() const { return mPath; }
    // The last path element, without a folder's trailing backslash.
    void getName(PX_String& out) const;
    int32_t getType(); // cached kind; a missing object (0) is asked again next time
    // Cached (year * 256 + month) * 256 + day of the last write (UTC); 1 when unreadable.
    int32_t getDateModified();
    int32_t exists(); // 1 when the date could be read (PX_File::open stores its access here)
    PX_FileErr remove();
    PX_FileErr getParentDirectory(PX_Directory& folder) const;

    // The path as the system takes it: UTF-8 with '/' separators.
    std::string systemPath() const;
    // A system path ('/' separators, UTF-8) in the framework's form.
    static PX_String fromSystemPath(const std::string& path);

protected:
    // Replaces the path; the cached date belongs to the old object and is dropped.
    void setPath(const PX_String& path);
    static PX_String parentOf(const PX_String& path);

    PX_String mPath;
    int32_t mKind;
    int32_t mExists = 0;
    int32_t mDate = 0;

    friend class PX_Directory;
};
