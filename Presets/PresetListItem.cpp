/*
 * Holds one preset file's listing state and the operations over the item chain: counting,
 * selecting, calling a function per item and finding neighbours. Each of these can pass over junk
 * items. The tag flags use the two low bits, where favourite and junk exclude each other.
 */
#include "Presets/PresetListItem.h"

#include "PX_Files/PX_FileObject.h"
#include "Presets/PresetChain.h"

PresetListItem::PresetListItem(PX_FileObject* file, PresetFolder* folder) : mFile(file), mFolder(folder) {
    if (!file) return;
    PX_String name, extension;
    file->getName(name);
    // When getExtension finds none, mExtension stays all zero.
    if (name.getExtension(extension)) extension.toMultiByte(mExtension, kExtensionSize - 1, 0);
    name.removeExtension();
    name.toMultiByte(mName, kNameSize - 1, 0);
}

PresetListItem::~PresetListItem() {
    deletePresetChain(mNext, &PresetListItem::mNext);
    delete mFile;
}

void PresetListItem::setNext(PresetListItem* item) {
    mNext = item;
}

int PresetListItem::countItems(bool includeJunk) const {
    int n = 0;
    for (const PresetListItem* item = this; item; item = item->mNext)
        if (includeJunk || !item->isJunk()) ++n;
    return n;
}

void PresetListItem::selectItems(bool selected, bool includeJunk) {
    for (PresetListItem* item = this; item; item = item->mNext)
        if (includeJunk || !item->isJunk()) item->setSelected(selected ? 1 : 0);
}

void PresetListItem::setSelected(int selected) {
    mSelected = selected;
}

bool PresetListItem::isSelected() const {
    return mSelected != 0;
}

int PresetListItem::forEachSelected(ItemFunction function, void* argument1, void* argument2,
                                    bool onlySelected) {
    if (!function) return 0;
    int calls = 0;
    for (PresetListItem* item = this; item;) {
        // The function may change the item, but not the chain behind it.
        PresetListItem* after = item->mNext;
        if (!onlySelected || item->isSelected()) {
            function(item, argument1, argument2);
            ++calls;
        }
        item = after;
    }
    return calls;
}

bool PresetListItem::isFavourite() const {
    return (mTagFlags & kTagMask) == kFavourite;
}

bool PresetListItem::isJunk() const {
    return (mTagFlags & kTagMask) == kJunk;
}

void PresetListItem::setFavourite(bool on) {
    // Example: junk flags 2 with on give (2 & ~3) | 1 = 1, so favourite replaces junk.
    mTagFlags = static_cast<uint8_t>((mTagFlags & ~kTagMask) | (on ? kFavourite : 0));
}

void PresetListItem::setJunk(bool on) {
    mTagFlags = static_cast<uint8_t>((mTagFlags & ~kTagMask) | (on ? kJunk : 0));
    // Deselecting keeps a junk item out of any later selected-only walk of forEachSelected.
    if (on) mSelected = 0;
}

PresetListItem* PresetListItem::getNext(bool includeJunk) const {
    PresetListItem* item = mNext;
    while (item && !includeJunk && item->isJunk()) item = item->mNext;
    return item;
}

PresetListItem* findPreviousPresetItem(PresetListItem* first, PresetListItem* item, bool includeJunk) {
    PresetListItem* previous = nullptr;
    // Every item is walked, junk included, but only qualifying ones are remembered. With A,
    // B(junk), C and includeJunk false, the item before C is A.
    for (PresetListItem* walk = first; walk; walk = walk->getNext(true)) {
        if (walk == item) return previous;
        if (includeJunk || !walk->isJunk()) previous = walk;
    }
    return nullptr; // item is not in the chain
}

PresetListItem* findLastPresetItem(PresetListItem* first) {
    PresetListItem* last = first;
    while (last && last->getNext(true)) last = last->getNext(true);
    return last;
}
