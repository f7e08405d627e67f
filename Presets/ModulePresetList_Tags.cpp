// ModulePresetList: the favourite and junk tags of its items.
#include "Presets/ModulePresetList.h"

#include "PlexarFrame/runtime/PX_STD.h"
#include "Presets/PresetFolder.h"
#include "Presets/PresetListItem.h"
#include "Presets/PresetTagger.h"

#include <cstring>
#include <string>

namespace {

constexpr const char* kFavourites = "Favourites";
constexpr const char* kJunk = "Junk";

int characterCount(const char* text) {
    int n = 0;
    for (const char* p = text; *p; ++p)
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++n;
    return n;
}

bool holdsLineBreak(const char* text) {
    return std::strpbrk(text, "\r\n") != nullptr;
}

std::string presetKeyOf(const PresetListItem* item) {
    std::string key = item->getName();
    key += '.';
    key += item->getExtension();
    return key;
}

} // namespace

void ModulePresetList::createTaggers() {
    if (mJunkTagger) return;
    if (!mPresetFolders) {
        PX_STD::print("oh... ModulePresetList::presetFolders still NULL");
        return;
    }
    const char* key = std::strcmp(mPresetFolderName, "Presets") == 0 ? mProductName : mPresetFolderName;
    mJunkTagger = getPresetTagger(key, kJunk, mPresetFolders);
    mFavouritesTagger = getPresetTagger(key, kFavourites, mPresetFolders);
}

const char* ModulePresetList::folderKeyOf(const PresetListItem* item) const {
    const PresetFolder* folder = item->getFolder() ? item->getFolder() : mCurrentFolder;
    return folder ? folder->getRelativePath() : nullptr;
}

void ModulePresetList::tagPreset(PresetListItem* item, const char* tagName, bool on) {
    if (!item || !tagName) return;
    const bool favourite = std::strcmp(tagName, kFavourites) == 0;
    if (!favourite && std::strcmp(tagName, kJunk) != 0) return;
    const char* folderKey = folderKeyOf(item);
    const std::string presetKey = presetKeyOf(item);
    if (!folderKey) {
        PX_STD::print("no folder for tagging '%s'", presetKey.c_str());
        return;
    }
    // One line of the tag file per key: a line break would split it into other entries.
    if (holdsLineBreak(presetKey.c_str()) || holdsLineBreak(folderKey)) {
        PX_STD::print("not tagging '%s': its name holds a line break", presetKey.c_str());
        return;
    }
    if (characterCount(item->getName()) > kMaxTaggedNameLength) {
        PX_STD::print("not tagging '%s': names over %d characters carry no tag", presetKey.c_str(),
                      kMaxTaggedNameLength);
        return;
    }
    if (!mJunkTagger || !mFavouritesTagger) {
        PX_STD::print(mJunkTagger ? "no fave tagger" : "no junk tagger");
        return;
    }
    PresetTagger* own = favourite ? mFavouritesTagger : mJunkTagger;
    PresetTagger* other = favourite ? mJunkTagger : mFavouritesTagger;
    other->removeTag(folderKey, presetKey.c_str());
    if (on)
        own->addTag(folderKey, presetKey.c_str(), true);
    else
        own->removeTag(folderKey, presetKey.c_str());
    if (favourite)
        item->setFavourite(on);
    else
        item->setJunk(on);
}

void ModulePresetList::tagSelectedPresets(const char* tagName, bool on) {
    if (!mItems) {
        PX_STD::print("no presets available for tagging");
        return;
    }
    for (PresetListItem* item = mItems; item;) {
        PresetListItem* after = item->getNext(true);
        if (item->isSelected()) tagPreset(item, tagName, on);
        item = after;
    }
}

const char* ModulePresetList::getTagOf(const PresetListItem* item) const {
    if (!item || characterCount(item->getName()) > kMaxTaggedNameLength) return nullptr;
    const char* folderKey = folderKeyOf(item);
    if (!folderKey) return nullptr;
    const std::string presetKey = presetKeyOf(item);
    if (mFavouritesTagger && mFavouritesTagger->hasTag(folderKey, presetKey.c_str()))
        return mFavouritesTagger->getTagName();
    if (mJunkTagger && mJunkTagger->hasTag(folderKey, presetKey.c_str())) return mJunkTagger->getTagName();
    return nullptr;
}

void ModulePresetList::updateItemTags() {
    for (PresetListItem* item = mItems; item; item = item->getNext(true)) {
        const char* tag = getTagOf(item);
        item->setTagFlags(!tag                                 ? PresetListItem::kUntagged
                          : std::strcmp(tag, kFavourites) == 0 ? PresetListItem::kFavourite
                                                               : PresetListItem::kJunk);
    }
}
