/*
 * Resolves names against a folder path kept with backslash separators and sends them to the
 * platform through toSystem, which replaces each backslash with '/'. Each method that takes a name
 * first calls ensureSeparator, so that fullPath can simply concatenate. Entering a folder replaces
 * this object's path, while getFile and createFile only set the path of the PX_File passed in.
 */
#include "PX_Files/PX_Directory.h"

#include "PX_Files/PX_Folders.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "platform/PX_FileSystem.h"

#include <algorithm>
#include <string>

namespace {
std::string toSystem(const PX_String& path) {
    std::string p = path.toUtf8();
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}
} // namespace

PX_Directory::PX_Directory() : PX_FileObject(kFolder) {}

PX_Directory::PX_Directory(const PX_String& path) : PX_FileObject(kFolder) {
    PX_ASSERT(!path.isEmpty());
    PX_String p(path);
    // The path must not be empty, because its last character is read here; a trailing backslash is
    // added unless one is already there.
    if (p[p.length() - 1] != u'\\') p.appendChar(u'\\');
    mPath = p;
}

void PX_Directory::ensureSeparator() {
    // An empty path becomes a lone separator, so that fullPath still joins correctly.
    if (mPath.isEmpty()) {
        mPath.appendChar(u'\\');
        return;
    }
    char16_t last = mPath[mPath.length() - 1];
    // A path ending in '/' is accepted as it is.
    if (last != u'\\' && last != u'/') mPath.appendChar(u'\\');
}

PX_String PX_Directory::fullPath(const PX_String& name) const {
    PX_String full(mPath);
    full.append(name);
    return full;
}

bool PX_Directory::exists(const PX_String& name, bool* isFolder) {
    ensureSeparator();
    PX_Platform::ObjectKind kind = PX_Platform::objectKind(toSystem(fullPath(name)).c_str());
    if (kind != PX_Platform::kMissing) {
        if (isFolder) *isFolder = kind == PX_Platform::kFolder;
        return true;
    }
    PX_String extension;
    // Only a name without extension falls back to name.lnk; a found shortcut is always reported as
    // not a folder.
    if (name.getExtension(extension)) return false;
    PX_String shortcut(name);
    shortcut.append(u".lnk");
    if (PX_Platform::objectKind(toSystem(fullPath(shortcut)).c_str()) == PX_Platform::kMissing) return false;
    if (isFolder) *isFolder = false;
    return true;
}

PX_FileErr PX_Directory::createSubdirectory(const PX_String& name) {
    ensureSeparator();
    PX_String full = fullPath(name);
    full.appendChar(u'\\');
    return PX_Platform::createFolder(toSystem(full).c_str());
}

PX_FileErr PX_Directory::enterSubdirectory(const PX_String& name, bool create) {
    bool isFolder = false;
    if (exists(name, &isFolder)) {
        // Something other than a folder under that name answers 80, and the path is left
        // unchanged.
        if (!isFolder) return 80;
        PX_String entered = fullPath(name);
        entered.appendChar(u'\\');
        setPath(entered);
        return 0;
    }
    return create ? createAndEnterSubdirectory(name) : 2;
}

PX_FileErr PX_Directory::createAndEnterSubdirectory(const PX_String& name) {
    PX_FileErr error = createSubdirectory(name);
    if (error != 0) return error;
    // create is false here, so a failure to find the new folder answers 2 instead of trying to
    // create it again.
    return enterSubdirectory(name, false);
}

PX_FileErr PX_Directory::createFile(const PX_String& name, PX_File& file, bool overwrite) {
    ensureSeparator();
    PX_String full = fullPath(name);
    PX_Platform::FileHandle handle = PX_Platform::kInvalidFileHandle;
    // The handle exists only to create the file; any platform error, whatever its code, is shown
    // and turned into 5.
    PX_FileErr error = PX_Platform::createFile(toSystem(full).c_str(), overwrite, handle);
    if (error != 0) {
        PX_showCreateFileMessage(full);
        return 5;
    }
    PX_Platform::closeFile(handle);
    file.setPath(full);
    return 0;
}

PX_FileErr PX_Directory::getFile(const PX_String& name, PX_File& file, bool create) {
    bool isFolder = false;
    if (exists(name, &isFolder)) {
        // A folder under that name answers 2, the same as a missing entry.
        if (isFolder) return 2;
        file.setPath(fullPath(name));
        return 0;
    }
    return create ? createFile(name, file, false) : 2;
}

PX_FileErr PX_Directory::moveToParent() {
    // A path with no backslash before its last character is kept unchanged; this always answers 0.
    setPath(parentOf(mPath));
    return 0;
}
