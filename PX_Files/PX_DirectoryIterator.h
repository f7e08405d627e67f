// PX_DirectoryIterator: walks one folder level, in name order, never "." or "..". Entries come
// as new PX_File or PX_Directory objects the caller owns (delete them); a shortcut "*.lnk" that
// resolves becomes a PX_Directory of its target. The folder walked is not owned and must outlive
// the iterator. Not for concurrent use; file work only.
#pragma once

#include "PX_Files/PX_FileObject.h"
#include "platform/PX_FileSystem.h"

#include <vector>

class PX_DirectoryIterator {
public:
    // Answers true to accept an entry; a null filter accepts all.
    typedef bool (*FilterFunc)(PX_FileObject* entry);

    PX_DirectoryIterator(PX_FileObject* folder, FilterFunc filter);
    virtual ~PX_DirectoryIterator();
    PX_DirectoryIterator(const PX_DirectoryIterator&) = delete;
    PX_DirectoryIterator& operator=(const PX_DirectoryIterator&) = delete;

    // The next accepted entry (caller owns it), or null when the folder is exhausted or cannot
    // be read.
    PX_FileObject* next();

private:
    FilterFunc mFilter;
    PX_FileObject* mFolder;
    bool mSearchOpen = false;
    bool mSearchFailed = false;
    std::vector<PX_Platform::FolderEntry> mEntries; // the listing taken by the first next()
    size_t mNext = 0;
};
