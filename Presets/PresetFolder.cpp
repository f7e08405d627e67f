/*
 * Builds and walks the folder chain of a preset library. The constructor fixes the display name,
 * the separator-terminated path and the relative path into it. scanPresetSubFolders appends
 * folders in pre-order, and scanFiles fills one folder's items. The free functions count, find and
 * reach the chain's end through getNext.
 */
#include "Presets/PresetFolder.h"

#include "PX_Files/PX_DirectoryIterator.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "Presets/PresetChain.h"
#include "Presets/PresetFilters.h"
#include "Presets/PresetListItem.h"

#include <cstring>
#include <string>

namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

constexpr int kMaxFindPathLength = 255;

} // namespace

// Depth is clamped to 0..255 to fit the uint8_t. mRelativePath points at mPath until the end of
// the body moves it.
PresetFolder::PresetFolder(PX_FileObject* directory, int depth, const char* displayName)
    : mDirectory(directory), mRelativePath(mPath), mDepth(static_cast<uint8_t>(depth < 0     ? 0
                                                                               : depth > 255 ? 255
                                                                                             : depth)),
      mCollapsed(depth > 0 ? 1 : 0) {
    if (displayName) {
        PX_STD::StrncpyWhole(mDisplayName, displayName, kDisplayNameSize - 1);
    } else if (directory) {
        PX_String name;
        directory->getName(name);
        name.toMultiByte(mDisplayName, kDisplayNameSize - 1, 0);
    }

    std::string path = directory ? directory->path().toUtf8() : std::string();
    // An empty path becomes "\", which leaves the relative path "\" as well.
    if (path.empty() || !isSeparator(path.back())) path += '\\';
    if (path.size() > static_cast<size_t>(kPathSize - 1)) {
        // The relative path, the folder's tag key, is read back from the final separator, so a
        // cut path keeps one.
        PX_STD::print("PresetFolder: path longer than %d bytes cut: %s", kPathSize - 1, path.c_str());
        // Example: a 600-byte path is cut to at most 510 bytes ending on a whole character. The
        // added separator makes it at most 511 bytes, which leaves room for the terminator.
        path.resize(static_cast<size_t>(
            PX_STD::wholeCharacterLength(path.data(), static_cast<int>(path.size()), kPathSize - 2)));
        path += '\\';
    }
    std::memcpy(mPath, path.c_str(), path.size() + 1);

    // Walk back from the final separator over `depth` segments.
    int start = static_cast<int>(path.size()) - 1;
    for (int level = 0; level < mDepth; ++level) {
        int k = start - 1;
        while (k >= 0 && !isSeparator(mPath[k])) --k;
        if (k < 0) break;
        start = k;
    }
    mRelativePath = mPath + start;
}

PresetFolder::~PresetFolder() {
    deletePresetChain(mNext, &PresetFolder::mNext);
    delete mItems;
    delete mDirectory;
}

void PresetFolder::append(PresetFolder* folder) {
    if (!folder) return;
    // Each call walks to the chain's end, so appending n folders one by one takes time quadratic
    // in n.
    PresetFolder* last = findLastPresetFolder(this);
    last->mNext = folder;
    folder->mPrevious = last;
}

PresetFolder* PresetFolder::findByName(const char* name) {
    if (!name) return nullptr;
    for (PresetFolder* folder = this; folder; folder = folder->mNext)
        if (std::strcmp(folder->mDisplayName, name) == 0) return folder;
    return nullptr;
}

PresetFolder* PresetFolder::findByPath(const char* path) {
    if (!path || std::strlen(path) > static_cast<size_t>(kMaxFindPathLength)) return nullptr;
    int level = 0;
    PresetFolder* start = this;
    for (;;) {
        const char* end = std::strchr(path, '/');
        const size_t length = end ? static_cast<size_t>(end - path) : std::strlen(path);
        if (length == 0) return nullptr;
        PresetFolder* match = nullptr;
        for (PresetFolder* folder = start; folder && !match; folder = folder->mNext) {
            // The chain is in pre-order, so a shallower folder closes the parent's sub-tree.
            // Example: for "Local/Drums", "Local" is matched at depth 0, then only depth-1 folders
            // up to the next depth-0 folder are searched.
            if (folder->mDepth < level) return nullptr; // never back past a shallower folder
            if (folder->mDepth == level && std::strlen(folder->mDisplayName) == length &&
                std::memcmp(folder->mDisplayName, path, length) == 0)
                match = folder;
        }
        if (!match || !end) return match;
        // The match's successor begins its sub-folders, so the next segment is searched from
        // there.
        start = match->mNext;
        ++level;
        path = end + 1;
    }
}

void PresetFolder::scanSubFolders(PX_FileObject* directory, PresetFolder* chain, int depth) {
    scanPresetSubFolders(directory, chain ? chain : this, depth, kMaxDepth);
}

void PresetFolder::scanFiles(int selector) {
    // The old items are deleted before the rescan; the first item's destructor frees the whole
    // item chain.
    delete mItems;
    mItems = scanPresetItems(mDirectory, selector, this);
}

void PresetFolder::dump() {
    for (PresetFolder* folder = this; folder; folder = folder->mNext)
        PX_STD::print("%d - %s", static_cast<int>(folder->mDepth), folder->mDisplayName);
}

void PresetFolder::setCollapsed(bool collapsed) {
    mCollapsed = collapsed ? 1 : 0;
}

bool PresetFolder::isCollapsed() const {
    return mCollapsed != 0;
}

void scanPresetSubFolders(PX_FileObject* directory, PresetFolder* chain, int depth, int maxDepth) {
    if (!directory || !chain) return;
    PX_DirectoryIterator entries(directory, nullptr);
    while (PX_FileObject* entry = entries.next()) {
        // Entries that are not folders and folders too deep are deleted here, because only a
        // created PresetFolder takes ownership of its entry.
        if (entry->getType() != PX_FileObject::kFolder || depth >= maxDepth) {
            delete entry;
            continue;
        }
        auto* folder = new PresetFolder(entry, depth, nullptr);
        chain->append(folder);
        // Recursing right after the append produces pre-order. The limit passed down is kMaxDepth,
        // not the caller's maxDepth.
        scanPresetSubFolders(entry, chain, depth + 1, PresetFolder::kMaxDepth);
    }
}

PresetListItem* scanPresetItems(PX_FileObject* directory, int selector, PresetFolder* owner) {
    if (!directory) return nullptr;
    PX_DirectoryIterator entries(directory, GetFilterFunc(selector));
    PresetListItem* first = nullptr;
    PresetListItem* last = nullptr;
    while (PX_FileObject* entry = entries.next()) {
        // Each accepted entry is owned by its new item; keeping the last item builds the chain in
        // iterator order without walking it.
        auto* item = new PresetListItem(entry, owner);
        if (last)
            last->setNext(item);
        else
            first = item;
        last = item;
    }
    return first;
}

int countPresetFolders(PresetFolder* first, bool all) {
    int count = 0;
    for (PresetFolder* folder = first; folder;) {
        ++count;
        const int depth = folder->getDepth();
        const bool hidesChildren = !all && folder->isCollapsed();
        folder = folder->getNext();
        while (hidesChildren && folder && folder->getDepth() > depth) folder = folder->getNext();
    }
    return count;
}

PresetFolder* findPreviousPresetFolder(PresetFolder* first, PresetFolder* folder) {
    if (!folder) return nullptr;
    for (PresetFolder* walk = first; walk; walk = walk->getNext())
        if (walk->getNext() == folder) return walk;
    return nullptr;
}

PresetFolder* findLastPresetFolder(PresetFolder* first) {
    PresetFolder* last = first;
    while (last && last->getNext()) last = last->getNext();
    return last;
}
