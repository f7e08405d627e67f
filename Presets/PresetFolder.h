// PresetFolder: one folder of a preset library's tree. The folders of a library form one chain,
// depth first in pre-order (each folder followed by its sub-folders before its next sibling, in
// the directory iterator's order, which is name order here). A folder owns its directory object,
// the items of its last file scan and every folder after it in the chain. Its path (UTF-8, the
// framework's backslash form) always ends in a separator; the relative path, the folder's key in
// the tag files, is the path's last `depth` segments with the separators around them ("\" for the
// root). editor thread only.
#pragma once

#include <cstdint>

class PX_FileObject;
class PresetListItem;

class PresetFolder {
public:
    static constexpr int kDisplayNameSize = 64; // at most 63 bytes and a terminator
    static constexpr int kPathSize = 512;       // at most 511 bytes and a terminator
    static constexpr int kMaxDepth = 8;         // folders are listed at depths 0 to 7

    // Takes `directory` (a folder object). Sub-folders (depth > 0) start collapsed. The display
    // name is `displayName` (at most 62 bytes) or else the directory's name (at most 63); names
    // and the path are cut between whole characters, and a cut path keeps its final separator.
    PresetFolder(PX_FileObject* directory, int depth, const char* displayName);
    // Deletes its items and every folder after it (without recursion).
    virtual ~PresetFolder();
    PresetFolder(const PresetFolder&) = delete;
    PresetFolder& operator=(const PresetFolder&) = delete;

    // Links `folder` after the last folder of this chain.
    virtual void append(PresetFolder* folder);
    // The first folder from this one on whose display name equals `name`.
    virtual PresetFolder* findByName(const char* name);
    // The folder named by display names joined with '/', the first being this folder's level
    // ("Local/Drums/Kicks"); null for an empty segment, a path over 255 bytes, or a name under
    // another parent.
    virtual PresetFolder* findByPath(const char* path);
    // scanPresetSubFolders(directory, chain or this folder, depth, kMaxDepth).
    virtual void scanSubFolders(PX_FileObject* directory, PresetFolder* chain, int depth);
    // Replaces the items with one per entry of the directory that the selector's filter accepts.
    virtual void scanFiles(int selector);
    // Logs "%d - %s" (depth, display name) for this folder and every folder after it.
    virtual void dump();
    virtual void setCollapsed(bool collapsed);
    virtual bool isCollapsed() const;

    PX_FileObject* getDirectory() const { return mDirectory; }
    const char* getDisplayName() const { return mDisplayName; }
    const char* getPath() const { return mPath; }
    const char* getRelativePath() const { return mRelativePath; }
    int getDepth() const { return mDepth; }
    PresetListItem* getItems() const { return mItems; }
    PresetFolder* getNext() const { return mNext; }
    PresetFolder* getPrevious() const { return mPrevious; }

private:
    PX_FileObject* mDirectory; // owned
    char mDisplayName[kDisplayNameSize] = {};
    char mPath[kPathSize] = {};
    const char* mRelativePath; // into mPath
    uint8_t mDepth;
    uint8_t mCollapsed;
    PresetListItem* mItems = nullptr; // owned
    PresetFolder* mNext = nullptr;    // owned: the rest of the chain
    PresetFolder* mPrevious = nullptr;
};

// Appends a PresetFolder for every sub-folder of `directory` (shortcuts to folders resolved) to
// `chain`, each followed by its own sub-folders: sub-folders get `depth`, theirs depth + 1, and
// so on while the depth stays below maxDepth (deeper ones with a limit of kMaxDepth).
void scanPresetSubFolders(PX_FileObject* directory, PresetFolder* chain, int depth, int maxDepth);

// The item chain of the entries of `directory` that the selector's filter accepts (every entry
// for an unknown selector, after the alert), in the iterator's order, owned by `owner`.
PresetListItem* scanPresetItems(PX_FileObject* directory, int selector, PresetFolder* owner);

// Folders of the chain; without `all` only the visible ones: the folders after a collapsed folder
// that are deeper than it are not counted.
int countPresetFolders(PresetFolder* first, bool all);
// The folder before `folder` in the chain from `first`; null when folder is first.
PresetFolder* findPreviousPresetFolder(PresetFolder* first, PresetFolder* folder);
// The last folder of the chain; null for an empty chain.
PresetFolder* findLastPresetFolder(PresetFolder* first);
