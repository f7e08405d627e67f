/*
 * Maps paths of the virtual file system onto a real folder. Every operation first passes its path
 * through resolve, which checks the root and each segment before joining root / path. The
 * operation then works through a PX_Directory of the parent folder and the file name. kindOf
 * serves both existence queries; open, list and replace answer nothing, an empty list or false
 * when resolve refuses.
 */
#include "PX_Files/PX_PlatformFilesystem.h"

#include "PX_Files/PX_Directory.h"
#include "PX_Files/PX_VirtualFile_PXFile.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "platform/PX_FileSystem.h"

PX_PlatformFilesystem::PX_PlatformFilesystem(const char* root) : mRoot(root) {}

// A null UTF-16 root becomes empty, which resolve then refuses on every call.
PX_PlatformFilesystem::PX_PlatformFilesystem(const char16_t* root) : mRoot(root ? root : u"") {}

PX_PlatformFilesystem::PX_PlatformFilesystem(const PX_String& root) : mRoot(root) {}

bool PX_PlatformFilesystem::resolve(const PX_FilePath& path, PX_FilePath& full) const {
    // A root that is empty or does not start with a separator makes every call fail, whatever the
    // path.
    if (mRoot.isEmpty() || !PX_FilePath::isSeparator(mRoot[0])) {
        PX_STD::print("ERROR: PX_PlatformFilesystem without a full root folder (\"%s\") refuses %s",
                      mRoot.isEmpty() ? "" : mRoot.c_str(), path.isEmpty() ? "" : path.c_str());
        return false;
    }
    const char16_t* text = path.getBuffer();
    int n = path.isEmpty() ? 0 : path.length();
    int i = 0;
    while (i < n && PX_FilePath::isSeparator(text[i])) ++i; // a leading root names the top folder
    bool safe = true;
    while (i < n && safe) {
        int start = i;
        while (i < n && !PX_FilePath::isSeparator(text[i])) ++i;
        int length = i - start;
        // For example, "a//b" yields an empty segment between the two separators, "a/./b" a lone
        // dot and "../x" a double dot, and each refuses the whole path. A trailing separator, as
        // in "a/", ends the scan without an empty segment.
        if (length == 0 || (length == 1 && text[start] == u'.') ||
            (length == 2 && text[start] == u'.' && text[start + 1] == u'.'))
            safe = false;
        if (i < n) ++i; // past one separator; a second one makes an empty segment
    }
    if (!safe) {
        PX_STD::print("ERROR: refusing path %s below %s", path.c_str(), mRoot.c_str());
        return false;
    }
    full = mRoot / path;
    return true;
}

int32_t PX_PlatformFilesystem::kindOf(const PX_FilePath& path) const {
    PX_FilePath full;
    if (!resolve(path, full)) return 0;
    PX_FilePath parent = full.parent_path();
    PX_FilePath name = full.filename();
    // With no parent folder or no name, there is nothing to ask the folder about, so such a path
    // counts as missing.
    if (parent.isEmpty() || name.isEmpty()) return 0;
    PX_Directory folder(parent);
    bool isFolder = false;
    if (!folder.exists(name, &isFolder)) return 0;
    return isFolder ? 2 : 1;
}

bool PX_PlatformFilesystem::existsImpl(const PX_FilePath& path) {
    return kindOf(path) != 0;
}

bool PX_PlatformFilesystem::isDirectoryImpl(const PX_FilePath& path) {
    return kindOf(path) == 2;
}

void PX_PlatformFilesystem::openImpl(const PX_FilePath& path, boost::shared_ptr<PX_VirtualFile>& result,
                                     int32_t mode) {
    PX_FilePath full;
    if (!resolve(path, full)) return;
    PX_FilePath parent = full.parent_path();
    PX_FilePath name = full.filename();
    if (parent.isEmpty() || name.isEmpty()) return;
    PX_Directory folder(parent);
    PX_File file;
    // Any nonzero mode creates the file (createFile's true flag) and wraps it with mode 2; mode 0
    // opens an existing file only. On failure, result is left as the caller passed it.
    if (mode != 0) {
        if (folder.createFile(name, file, true) != 0) {
            PX_STD::print("Failed to create file %s", full.c_str());
            return;
        }
        result = boost::make_shared<PX_VirtualFile_PXFile>(file, 2);
    } else {
        if (folder.getFile(name, file, false) != 0) {
            PX_STD::print("Failed to open file %s", full.c_str());
            return;
        }
        result = boost::make_shared<PX_VirtualFile_PXFile>(file, 0);
    }
}

void PX_PlatformFilesystem::listImpl(const PX_FilePath& path, std::vector<PX_FilePath>& entries) {
    PX_FilePath full;
    if (!resolve(path, full)) return;
    // The entries are named relative to the root: the listed path without its root segment.
    PX_FilePath relative;
    for (PX_FilePath::iterator it = path.begin(), stop = path.end(); it != stop; ++it)
        if (!((*it).length() == 1 && (*it)[0] == u'\\')) relative /= *it;
    std::vector<PX_Platform::FolderEntry> found;
    PX_Directory folder(full);
    if (int32_t error = PX_Platform::listFolder(folder.systemPath().c_str(), found)) {
        PX_STD::print("ERROR: cannot list folder %s (error %d)", full.c_str(), error);
        return;
    }
    for (const PX_Platform::FolderEntry& entry : found)
        entries.push_back(relative / PX_FilePath(entry.name.c_str()));
}

bool PX_PlatformFilesystem::replaceImpl(const PX_FilePath& path, const void* data, int64_t size) {
    PX_FilePath full;
    if (!resolve(path, full)) return false;
    // replaceContent answers 0 on success; any other value becomes false.
    return PX_File::replaceContent(full, data, size) == 0;
}
