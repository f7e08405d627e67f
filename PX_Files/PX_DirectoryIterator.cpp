/*
 * Lists the folder once, on the first next(), and then hands out one entry per call. Each entry is
 * wrapped in a newly allocated PX_Directory or PX_File; when the filter rejects it, the object is
 * deleted and the walk goes on.
 */
#include "PX_Files/PX_DirectoryIterator.h"

#include "PX_Files/PX_Directory.h"
#include "PX_Files/PX_File.h"
#include "PX_Files/PX_Folders.h"

PX_DirectoryIterator::PX_DirectoryIterator(PX_FileObject* folder, FilterFunc filter)
    : mFilter(filter), mFolder(folder) {}

PX_DirectoryIterator::~PX_DirectoryIterator() = default;

PX_FileObject* PX_DirectoryIterator::next() {
    if (!mFolder || mSearchFailed) return nullptr;
    PX_String folderPath = mFolder->path();
    // The trailing backslash lets entry names be appended directly.
    if (folderPath.isEmpty() || folderPath[folderPath.length() - 1] != u'\\') folderPath.appendChar(u'\\');
    if (!mSearchOpen) {
        // The listing is taken once, so entries created or removed after the first call are not
        // seen.
        if (PX_Platform::listFolder(mFolder->systemPath().c_str(), mEntries) != 0) {
            mSearchFailed = true;
            return nullptr;
        }
        mSearchOpen = true;
        mNext = 0;
    }
    while (mNext < mEntries.size()) {
        const PX_Platform::FolderEntry& entry = mEntries[mNext++];
        PX_String full(folderPath);
        full.append(PX_String(entry.name.c_str()));
        PX_FileObject* object = nullptr;
        if (!entry.isFolder && full.endsWithIgnoreCase(PX_String(u".lnk"))) {
            char text[512];
            // The shortcut path is converted into at most 511 characters; on success the same
            // buffer receives the target, which is wrapped as a folder whatever it points to.
            full.toMultiByte(text, 511, 0);
            if (resolveShortcutPath(text, sizeof text)) object = new PX_Directory(PX_String(text));
        }
        // A shortcut that does not resolve is returned as an ordinary file.
        if (!object) {
            if (entry.isFolder)
                object = new PX_Directory(full);
            else
                object = new PX_File(full);
        }
        if (!mFilter || mFilter(object)) return object;
        delete object;
    }
    return nullptr;
}
