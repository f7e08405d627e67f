// PresetListItem: one preset file of the library as the browser lists it: its name and extension,
// its tag flags (favourite or junk, never both) and its selection. Items form a chain through
// their next link; an item owns its file and the rest of its chain (deleting the first item
// deletes every item). Names are UTF-8, compared byte for byte. editor thread only.
#pragma once

#include <cstdint>

class PX_FileObject;
class PresetFolder;

class PresetListItem {
public:
    static constexpr int kNameSize = 128;     // at most 127 bytes and a terminator
    static constexpr int kExtensionSize = 12; // at most 11 bytes and a terminator
    enum TagFlags : uint8_t { kUntagged = 0, kFavourite = 1, kJunk = 2, kTagMask = 3 };

    typedef void (*ItemFunction)(PresetListItem* item, void* argument1, void* argument2);

    // Takes `file` (may be null) and refers to `folder` (may be null). The name is the file's
    // name without its extension (cut at the last '.' unless that is the first character), the
    // extension the text after the last '.'; both cut between whole characters.
    PresetListItem(PX_FileObject* file, PresetFolder* folder);
    // Deletes the rest of the chain too (without recursion).
    virtual ~PresetListItem();
    PresetListItem(const PresetListItem&) = delete;
    PresetListItem& operator=(const PresetListItem&) = delete;

    // Replaces the next link; the old one is neither deleted nor kept (the caller keeps it).
    virtual void setNext(PresetListItem* item);
    // Items from this one to the end; junk items only with includeJunk.
    virtual int countItems(bool includeJunk) const;
    // Sets the selected flag from this item to the end; junk items only with includeJunk.
    virtual void selectItems(bool selected, bool includeJunk);
    virtual void setSelected(int selected);
    virtual bool isSelected() const;
    // Calls function(item, argument1, argument2) for each item from this one to the end that is
    // selected (for every item when onlySelected is false); answers the number of calls.
    virtual int forEachSelected(ItemFunction function, void* argument1, void* argument2, bool onlySelected);
    virtual bool isFavourite() const;
    virtual bool isJunk() const;
    // Clears both tag bits, then sets the favourite one when on.
    virtual void setFavourite(bool on);
    // Clears both tag bits, then sets the junk one when on; junk also clears the selection.
    virtual void setJunk(bool on);

    // The next item; junk items are passed over unless includeJunk.
    PresetListItem* getNext(bool includeJunk) const;
    PX_FileObject* getFile() const { return mFile; }
    PresetFolder* getFolder() const { return mFolder; }
    const char* getName() const { return mName; }
    const char* getExtension() const { return mExtension; }
    uint8_t getTagFlags() const { return mTagFlags; }
    void setTagFlags(uint8_t flags) { mTagFlags = static_cast<uint8_t>(flags & kTagMask); }

private:
    PX_FileObject* mFile;  // owned
    PresetFolder* mFolder; // not owned
    char mName[kNameSize] = {};
    char mExtension[kExtensionSize] = {};
    uint8_t mTagFlags = kUntagged;
    PresetListItem* mNext = nullptr; // owned: the rest of the chain
    int mSelected = 0;
};

// The item before `item` in the chain that starts at `first` (junk items passed over unless
// includeJunk); null when item is first or nothing qualifies.
PresetListItem* findPreviousPresetItem(PresetListItem* first, PresetListItem* item, bool includeJunk);
// The last item of the chain; null for an empty chain.
PresetListItem* findLastPresetItem(PresetListItem* first);
