/*
 * Sets up and tears down a preset list, links lists into a chain that is searched by preset-folder
 * name, and swaps the folder and item chains the list owns. Each setter returns early when handed
 * the chain it already holds, because it deletes the old chain before storing the new one.
 */
#include "Presets/ModulePresetList.h"

#include "PX_Files/PX_Directory.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "Presets/PresetChain.h"
#include "Presets/PresetFolder.h"
#include "Presets/PresetListItem.h"
#include "Presets/PresetTagger.h"

#include <cstring>

ModulePresetList::ModulePresetList(const char* productName, const char* presetFolderName, int selector)
    : mSelector(selector) {
    PX_STD::StrncpyWhole(mProductName, productName, kNameSize);
    PX_STD::StrncpyWhole(mPresetFolderName, presetFolderName, kNameSize);
    setCurrentPreset("...", "host");
}

ModulePresetList::~ModulePresetList() {
    // Only the taggers this list was given count against the process-wide use count.
    if (mJunkTagger)
        releasePresetTagger();
    else
        PX_STD::print("no junk tagger");
    // Each tagger held costs one release call, so a list with both taggers releases twice and one
    // with none releases nothing.
    if (mFavouritesTagger)
        releasePresetTagger();
    else
        PX_STD::print("no fave tagger");
    deletePresetChain(mNext, &ModulePresetList::mNext);
    delete mPresetFolders;
    delete mItems;
}

void ModulePresetList::append(ModulePresetList* list) {
    if (!list) return;
    ModulePresetList* last = this;
    while (last->mNext) last = last->mNext;
    last->mNext = list;
}

ModulePresetList* ModulePresetList::find(const char* presetFolderName) {
    if (!presetFolderName) return nullptr;
    // The search starts at this list, so lists before it in the chain are never matched.
    for (ModulePresetList* list = this; list; list = list->mNext)
        if (std::strcmp(list->mPresetFolderName, presetFolderName) == 0) return list;
    return nullptr;
}

void ModulePresetList::setPresetFolders(PresetFolder* folders) {
    if (folders == mPresetFolders) return;
    // The current folder is cleared before the old chain is deleted, so it never points into freed
    // folders; a current folder outside the old chain is kept.
    for (PresetFolder* folder = mPresetFolders; folder; folder = folder->getNext())
        if (folder == mCurrentFolder) mCurrentFolder = nullptr;
    delete mPresetFolders;
    mPresetFolders = folders;
}

PresetFolder* ModulePresetList::findFolderByDirectory(const PX_FileObject* directory) const {
    if (!directory) return nullptr;
    // Folders without a directory are skipped rather than compared.
    for (PresetFolder* folder = mPresetFolders; folder; folder = folder->getNext())
        if (folder->getDirectory() && folder->getDirectory()->path() == directory->path()) return folder;
    return nullptr;
}

void ModulePresetList::setItems(PresetListItem* items) {
    if (items == mItems) return;
    delete mItems;
    mItems = items;
}

void ModulePresetList::setCurrentPreset(const char* name, const char* extension) {
    PX_STD::StrncpyWhole(mCurrentPresetName, name, kPresetNameSize - 1);
    PX_STD::StrncpyWhole(mCurrentPresetExtension, extension, kPresetExtensionSize - 1);
}
