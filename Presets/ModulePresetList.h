// ModulePresetList: the library of one preset kind (the product's own presets, the presets of one
// module type, or the tuning files of a parameter): the folder tree below the preset root, the
// items of the folder currently shown, the current preset's name, and the two shared tag sets
// "Junk" and "Favourites". Lists form a chain owned by the bridge (deleting a list deletes every
// list after it). It also copies and moves preset files between folders and carries their tags
// along. Names are UTF-8, compared byte for byte. editor thread only.
#pragma once

#include <cstdint>

class PresetFolder;
class PresetListItem;
class PresetTagger;
class PX_FileObject;

class ModulePresetList {
public:
    static constexpr int kNameSize = 32;            // product and preset-folder names: 31 bytes
    static constexpr int kPresetNameSize = 128;     // current preset name: 126 bytes
    static constexpr int kPresetExtensionSize = 64; // current preset extension: 62 bytes
    static constexpr int kMaxListLine = 511;        // one path of copyPresetFiles' list
    static constexpr int kMaxTaggedNameLength = 70; // characters of a name that can carry a tag
    static constexpr int kMaxCopiedKeyLength = 99;  // a copied file's key in the tag sets

    // Copies both names; the current preset is "..." with the extension "host" until one is set.
    ModulePresetList(const char* productName, const char* presetFolderName, int selector);
    // Gives up its taggers (see releasePresetTagger), then deletes the following lists, the
    // folder chain and the item chain.
    virtual ~ModulePresetList();
    ModulePresetList(const ModulePresetList&) = delete;
    ModulePresetList& operator=(const ModulePresetList&) = delete;

    //--- the chain of lists --------------------------------------------------------------------
    void append(ModulePresetList* list);
    // The first list from this one on whose preset-folder name equals the text.
    ModulePresetList* find(const char* presetFolderName);
    ModulePresetList* getNext() const { return mNext; }

    //--- folders, items, current preset --------------------------------------------------------
    // Takes the folder chain; the old one is deleted, and with it a current folder in it.
    void setPresetFolders(PresetFolder* folders);
    PresetFolder* getPresetFolders() const { return mPresetFolders; }
    // The folder of the chain whose directory path equals the directory's path exactly.
    PresetFolder* findFolderByDirectory(const PX_FileObject* directory) const;
    void setCurrentFolder(PresetFolder* folder) { mCurrentFolder = folder; }
    PresetFolder* getCurrentFolder() const { return mCurrentFolder; }
    // Takes the item chain; the old one is deleted.
    void setItems(PresetListItem* items);
    PresetListItem* getItems() const { return mItems; }
    // Copies at most 126 bytes of name and 62 of extension (whole characters).
    void setCurrentPreset(const char* name, const char* extension);
    const char* getCurrentPresetName() const { return mCurrentPresetName; }
    const char* getCurrentPresetExtension() const { return mCurrentPresetExtension; }
    const char* getProductName() const { return mProductName; }
    const char* getPresetFolderName() const { return mPresetFolderName; }
    int getSelector() const { return mSelector; }
    void setFedParameter(int parameter) { mFedParameter = parameter; }
    int getFedParameter() const { return mFedParameter; }

    //--- copying and moving --------------------------------------------------------------------
    // Copies (copy) or moves the files of `list` (full paths, one per line, lines separated by
    // a line feed) into the target folder. An existing file is never replaced: the new file is
    // named "<name> 1.<extension>", " 2." and so on. A file of no folder of this list is always
    // copied, and so is every file after it. The favourite and junk tags of a file leave its old
    // key and follow it to the new one once the copy or move succeeded; a failed one leaves
    // files and tags as they were (logged "CopyFile says %d" or "MoveFileEx says %d").
    void copyPresetFiles(const char* list, PresetFolder* targetFolder, bool copy);

    //--- tags ----------------------------------------------------------------------------------
    // Asks for the shared "Junk" and "Favourites" taggers of this list's key (the preset-folder
    // name, or the product name for "Presets") under the root folder; once per list.
    void createTaggers();
    // Tags an item "Favourites" or "Junk" (on) or removes the tag (off); tagging one removes the
    // other. A name over 70 characters, or a name or folder holding a line break, is not tagged
    // (logged): the tag file could not hold it or the browser would never show it.
    void tagPreset(PresetListItem* item, const char* tagName, bool on);
    void tagSelectedPresets(const char* tagName, bool on);
    // "Favourites", "Junk" or null.
    const char* getTagOf(const PresetListItem* item) const;
    // Sets every item's tag flags from the tag sets.
    void updateItemTags();
    PresetTagger* getJunkTagger() const { return mJunkTagger; }
    PresetTagger* getFavouritesTagger() const { return mFavouritesTagger; }

private:
    const char* folderKeyOf(const PresetListItem* item) const;

    char mProductName[kNameSize] = {};
    char mPresetFolderName[kNameSize] = {};
    ModulePresetList* mNext = nullptr;      // owned: the rest of the chain
    PresetFolder* mPresetFolders = nullptr; // owned
    PresetFolder* mCurrentFolder = nullptr; // in mPresetFolders
    PresetListItem* mItems = nullptr;       // owned
    char mCurrentPresetName[kPresetNameSize] = {};
    char mCurrentPresetExtension[kPresetExtensionSize] = {};
    int mSelector;
    int mFedParameter = 0;
    PresetTagger* mJunkTagger = nullptr; // shared, process-wide chain
    PresetTagger* mFavouritesTagger = nullptr;
};
