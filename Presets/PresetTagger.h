// PresetTagger: one tag set of the preset library ("Favourites" or "Junk"), kept in the text file
// "<tag>.db.txt" in the library's root folder and held as a two-level tree: folder nodes (keyed by
// the folder's relative path, "\Bass\Plucked\", "\" for the root) and under each the preset nodes
// (keyed by the file name, "Deep Sub.pxt").
//
// Tag file: UTF-8 lines, each ended by a line feed. A line beginning with '\' or '/' opens a
// folder; any other non-empty line names a preset of the folder opened last (lines before the
// first folder line are ignored). A carriage return also ends a line (a CR LF pair counts as one
// end and is logged); the first NUL byte ends the content; a last line without a line end is not
// read. The file is written back as folder lines each followed by its preset lines (folders
// without presets left out), padded with NUL bytes to the length the file had, and replaced
// atomically, so a failed or interrupted write leaves the old file as it was.
//
// Taggers are shared: the process keeps one chain of them and one use count for all (see
// getPresetTagger); the chain is saved and freed when the count returns to 0. editor thread only.
#pragma once

#include "PX_Files/PX_Directory.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class PresetFolder;

// A folder node (value 0, its children the preset nodes) or a preset node (value 1). The text is
// freed with the node when ownsText is set; otherwise it points into the tagger's file buffer.
struct PresetTagNode {
    PresetTagNode(const char* text, uint8_t value, bool copyText);
    ~PresetTagNode(); // frees an owned text only; the links are the tree's business
    PresetTagNode(const PresetTagNode&) = delete;
    PresetTagNode& operator=(const PresetTagNode&) = delete;

    const char* text;
    uint8_t value;
    uint8_t ownsText;
    PresetTagNode* next = nullptr;
    PresetTagNode* child = nullptr;
};

class PresetTagger {
public:
    static constexpr int kNameSize = 32;
    // A tag file larger than this is not read (and then never written over).
    static constexpr int64_t kMaxFileSize = 64 * 1024 * 1024;

    // Copies both names (at most 31 bytes each), keeps its own copy of the root folder's directory
    // and loads "<tagName>.db.txt" from it. Without a root folder the tagger lives in memory only.
    PresetTagger(const char* keyName, const char* tagName, const PresetFolder* rootFolder);
    // Writes the file back (or deletes an existing file that no longer holds a folder), then
    // deletes every tagger after this one in the chain.
    virtual ~PresetTagger();
    PresetTagger(const PresetTagger&) = delete;
    PresetTagger& operator=(const PresetTagger&) = delete;

    // Makes sure a folder node for folderKey exists (new ones go to the end) and, when presetKey
    // is given and not yet under it, adds a preset node at the end of its presets. New nodes copy
    // their texts when copyTexts. Marks the set changed unless the preset was already there.
    void addTag(const char* folderKey, const char* presetKey, bool copyTexts);
    // Unlinks the preset node and marks the set changed; null when folder or preset is absent.
    // Folder nodes are never removed.
    std::unique_ptr<PresetTagNode> removeTag(const char* folderKey, const char* presetKey);
    bool hasTag(const char* folderKey, const char* presetKey) const;

    // Reads a tag file's content into the tree (the constructor's reader). Only once per tagger:
    // later calls are logged and ignored. Clears the changed mark.
    void readText(const char* data, size_t size);
    // The file's text as the tagger writes it, without the NUL padding.
    std::string buildText() const;

    const char* getKeyName() const { return mKeyName; }
    const char* getTagName() const { return mTagName; }
    const PresetTagNode* getTree() const { return mTree; }
    bool isChanged() const { return mChanged != 0; }
    bool fileExisted() const { return mFileExisted != 0; }
    PresetTagger* getNext() const { return mNext; }
    void setNext(PresetTagger* tagger) { mNext = tagger; }

private:
    PresetTagNode* findFolder(const char* folderKey) const;
    void load();
    void save();
    std::string filePath() const; // system form

    PX_Directory mRoot;
    bool mHasRoot = false;
    PX_String mFileName;
    std::unique_ptr<char[]> mText; // the file's bytes and a terminator; nodes point into it
    char mKeyName[kNameSize] = {};
    char mTagName[kNameSize] = {};
    PresetTagNode* mTree = nullptr; // owned: first folder node
    uint8_t mChanged = 0;
    uint8_t mFileExisted = 0;
    bool mReadFailed = false;      // the file is there but could not be read: never write it
    PresetTagger* mNext = nullptr; // owned: the rest of the process-wide chain
};

// The tagger of the process-wide chain with this key name and tag name, created (and appended to
// the chain) when there is none. Raises the process-wide use count by one on every call.
PresetTagger* getPresetTagger(const char* keyName, const char* tagName, const PresetFolder* rootFolder);
// Lowers the use count by one; at 0 the whole chain is saved and deleted ("deleting non-exitent
// taglist" when it is already gone).
void releasePresetTagger();
// The process-wide state, for diagnostics and tests.
int getPresetTaggerUseCount();
PresetTagger* getPresetTaggerChain();
