// The preset operations of the editor's bridge: the preset lists, their folders and items, stepping,
// loading preset files of every kind and saving the current state.
#include "PX_VST/common/PX_View_Interface.h"

#include "PX_Files/PX_Directory.h"
#include "PX_Files/PX_File.h"
#include "PX_Files/PX_Folders.h"
#include "PX_Files/PX_FxpProgram.h"
#include "PX_Files/PX_TuneFile.h"
#include "PX_Files/PX_VstPresetFile.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/core/PX_PluginInfo.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"
#include "Presets/ModulePresetList.h"
#include "Presets/PX_NKS.h"
#include "Presets/PresetFilters.h"
#include "Presets/PresetFolder.h"
#include "Presets/PresetListItem.h"
#include "platform/PX_FileSystem.h"
#include "platform/PX_Process.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// All bits set; passed as the first argument of each broadcast in this file, to the view manager
// and to the root control.
constexpr uint32_t kAllObjects = 0xFFFFFFFFu;
// readTextParameter and writeTextParameter refuse any complex parameter whose maxValue exceeds
// this (1 MiB), which bounds the block they allocate or scan.
constexpr int32_t kMaxTextParameterSize = 1 << 20; // no text parameter of the core comes near

// Case-insensitive, so "PXT" matches "pxt"; a null extension never matches anything.
bool sameExtension(const char* extension, const char* wanted) {
    return extension && strcasecmp(extension, wanted) == 0;
}

// The folder's parent: the nearest folder before it in the chain that lies one level higher.
const PresetFolder* parentOf(const PresetFolder* folder) {
    // Walks back along the chain and skips folders at the same or deeper level. Example: for the
    // chain Local(0), Synth(1), Pads(2), Keys(1), the parent of Keys is Local, because Synth's
    // depth 1 is not below 1.
    for (const PresetFolder* before = folder->getPrevious(); before; before = before->getPrevious())
        if (before->getDepth() < folder->getDepth()) return before;
    return nullptr;
}

} // namespace

//--- list names and folder paths ---------------------------------------------------------------

const char* PX_View_Interface::cutModulePath(const char* modulePath) {
    // The result lives in the member cutPathBuffer, so the next call overwrites it; callers that
    // must keep it copy it first.
    if (!modulePath) return nullptr;
    PX_STD::StrncpyWhole(cutPathBuffer, modulePath, kTextSize);
    // Keeps only the part before the first slash, so "Filter 2/Cutoff" becomes "Filter 2".
    if (char* slash = std::strchr(cutPathBuffer, '/')) *slash = 0;
    int32_t length = PX_STD::Strlen(cutPathBuffer);
    // Drops trailing bytes below 'A' (digits, blanks, punctuation) while more than three remain.
    // Example: "Filter 2" loses '2' and ' ' and stops at 'r', giving "Filter", so numbered modules
    // share one list.
    while (length > 3 && static_cast<unsigned char>(cutPathBuffer[length - 1]) < 'A')
        cutPathBuffer[--length] = 0;
    // Both envelope modules are folded into the one "Envelope" list.
    if (std::strcmp(cutPathBuffer, "Amp Envelope") == 0 || std::strcmp(cutPathBuffer, "Mod Envelope") == 0)
        PX_STD::Sprintf(cutPathBuffer, "Envelope");
    return cutPathBuffer;
}

// Collects the folder and each ancestor found by parentOf, then joins their display names from the
// top down. Example: levels [Pads, Synth, Local] yield "Local/Synth/Pads". The text is emptied
// first, so a null folder leaves "".
void PX_View_Interface::buildFolderPath(const PresetFolder* folder, char* text, int32_t capacity) {
    if (!text || capacity <= 0) return;
    text[0] = 0;
    if (!folder) return;
    std::vector<const PresetFolder*> levels;
    for (const PresetFolder* level = folder; level; level = parentOf(level)) levels.push_back(level);
    std::string path = levels.back()->getDisplayName();
    for (auto level = levels.rbegin() + 1; level != levels.rend(); ++level)
        path += std::string("/") + (*level)->getDisplayName();
    // The copy is bounded by the smaller of the caller's capacity and kFolderPathSize.
    PX_STD::StrncpyWhole(text, path.c_str(), capacity < kFolderPathSize ? capacity : kFolderPathSize);
}

//--- the lists ---------------------------------------------------------------------------------

ModulePresetList* PX_View_Interface::getModulePresetList(const char* listName) {
    // A null name yields the head list, which callers passing nullptr rely on to mean the main
    // preset list.
    if (!presetLists || !listName) return presetLists;
    // The name is cut the same way as at creation, so "Filter 2/Cutoff" finds the list named
    // "Filter".
    return presetLists->find(cutModulePath(listName));
}

void PX_View_Interface::openModulePresetList(const char* modulePath, int32_t selector) {
    const char* cut = cutModulePath(modulePath);
    if (!cut) return;
    // Copied because cutPathBuffer is reused by the lookups inside the calls below.
    const std::string name = cut;
    // A list that is already open is left as it is, with no rescan.
    if (presetLists && presetLists->find(name.c_str())) return;
    PX_PluginInfo info = {};
    getPluginInfo(&info);
    auto* list = new ModulePresetList(info.productName, name.c_str(), selector);
    // The first list opened becomes the head that the nullptr lookups return; later ones are
    // appended.
    if (presetLists)
        presetLists->append(list);
    else
        presetLists = list;
    list->setCurrentFolder(nullptr);
    // Given the uncut path, because scanPresetFolders reads the part after the slash to choose a
    // native module's folder.
    scanPresetFolders(modulePath);
    PresetFolder* root = list->getPresetFolders();
    if (!root) {
        PX_STD::print("Can't access any Patch Location for '%s'", name.c_str());
        return;
    }
    // For the whole-plug-in list, the folder saved in the core's "PFold" text parameter is
    // restored. Its length must exceed one, and a path that no longer exists is ignored.
    if (selector == kPresetSelectorAll) {
        const std::string folderPath = readTextParameter(findCoreParameter("PFold"));
        if (folderPath.size() > 1)
            if (PresetFolder* folder = root->findByPath(folderPath.c_str()))
                setCurrentPresetFolder(folder, modulePath);
    }
    // Falls back to the root when no folder was chosen.
    if (!list->getCurrentFolder()) setCurrentPresetFolder(root, modulePath);
}

const char* PX_View_Interface::openTuningPresetList(const ParameterInfo* info) {
    const PX_ModuleNameRow* module = info ? getParameterGroup(info->moduleID) : nullptr;
    // Returns this text in place of a list name when the parameter has no group.
    if (!module) return "not applicable";
    // longName may fill its array with no terminator, so it is copied into a zeroed buffer one
    // byte larger.
    char longName[sizeof module->longName + 1] = {};
    std::memcpy(longName, module->longName, sizeof module->longName);
    char name[kTextSize];
    // Example: module "Osc A" gives the list name "Osc A Tuning".
    PX_STD::Sprintf(name, "%s Tuning", longName);
    ModulePresetList* list = getModulePresetList(name);
    if (!list) {
        PX_PluginInfo plugin = {};
        getPluginInfo(&plugin);
        list = new ModulePresetList(plugin.productName, cutModulePath(name), kPresetSelectorTuning);
        if (presetLists)
            presetLists->append(list);
        else
            presetLists = list;
    }
    scanPresetFolders(list->getPresetFolderName());
    setCurrentPresetFolder(nullptr, list->getPresetFolderName());
    // Stored plus one so that zero can mean no parameter; loadPresetBytes subtracts the one again.
    list->setFedParameter(info->ParamID + 1);
    // Callers use the returned name as the listName of later calls.
    return list->getPresetFolderName();
}

PresetFolder* PX_View_Interface::getPresetRootFolder(const char* listName) {
    ModulePresetList* list = getModulePresetList(listName);
    return list ? list->getPresetFolders() : nullptr;
}

PresetFolder* PX_View_Interface::getCurrentPresetFolder(const char* listName) {
    ModulePresetList* list = getModulePresetList(listName);
    return list ? list->getCurrentFolder() : nullptr;
}

PresetListItem* PX_View_Interface::getFirstPreset(const char* listName) {
    ModulePresetList* list = getModulePresetList(listName);
    return list ? list->getItems() : nullptr;
}

void PX_View_Interface::setCurrentPresetFolder(PresetFolder* folder, const char* listName) {
    ModulePresetList* list = getModulePresetList(listName);
    if (!list) return;
    // A null folder selects the root. The files are rescanned before the broadcast, so listeners
    // see the new items.
    list->setCurrentFolder(folder ? folder : list->getPresetFolders());
    scanPresetFiles(listName);
    broadcastListMessage(kMessagePresetFilesChanged, listName);
}

void PX_View_Interface::refreshPresetFolder(const char* listName) {
    // Re-selects the current folder, which rereads its files.
    setCurrentPresetFolder(getCurrentPresetFolder(listName), listName);
}

void PX_View_Interface::scanPresetFolders(const char* listName) {
    ModulePresetList* list = getModulePresetList(listName);
    if (!list) return;
    PX_PluginInfo info = {};
    getPluginInfo(&info);
    list->setItems(nullptr); // items point at the folders about to go
    list->setPresetFolders(nullptr);

    const int32_t selector = list->getSelector();
    // The search starts after the first character, so a leading slash is not taken as the
    // separator. Any text after the slash names a native module's own preset folder.
    const char* slash = listName && listName[0] ? std::strchr(listName + 1, '/') : nullptr;
    const PX_String maker(info.makerName);
    PX_Directory directory;
    PX_FileErr error = 0;
    if (selector == kPresetSelectorNative && slash)
        error = getSpecialFolder(directory, PX_FOLDER_PRESETS, 0, maker, PX_String(slash + 1));
    else if (selector == kPresetSelectorNative)
        error = getSpecialFolder(directory, PX_FOLDER_MODULES, 0, maker, PX_String(info.productName));
    else if (selector == kPresetSelectorTuning)
        error = getSpecialFolder(directory, PX_FOLDER_TUNEFILES, 0, maker, PX_String(info.productName));
    else // the plug-in's presets: the folder the core's "/patches" reads too
        error = getSpecialFolder(directory, PX_FOLDER_PRESETS, 0, maker, PX_String(info.productName));
    // A native list without that slash goes one level deeper, into the subfolder named after the
    // list.
    if (error == 0 && selector == kPresetSelectorNative && !slash)
        error = directory.enterSubdirectory(PX_String(list->getPresetFolderName()), true);
    // On failure the list keeps no folders and no items; openModulePresetList then reports that no
    // location is accessible.
    if (error != 0) {
        PX_STD::print("PX_FileErr %d PX_View_Interface::scanPresetFolders local", error);
        return;
    }
    // The root is labelled "Local" at depth 0 over its own PX_Directory for the path. Subfolders
    // are scanned starting at depth 1, as parentOf's depth comparisons expect.
    auto* root = new PresetFolder(new PX_Directory(directory.path()), 0, "Local");
    root->scanSubFolders(root->getDirectory(), nullptr, 1);
    list->setPresetFolders(root);
    // Taggers are built only after the new folders are in place.
    list->createTaggers();
    // Selecting the root also scans its files and notifies the views.
    setCurrentPresetFolder(root, listName);
}

void PX_View_Interface::scanPresetFiles(const char* listName) {
    // The mutex is recursive because loadPreset and the stepping methods hold it and then reach
    // this method through setCurrentPresetFolder.
    std::lock_guard<std::recursive_mutex> lock(presetLock);
    ModulePresetList* list = getModulePresetList(listName);
    PresetFolder* folder = list ? list->getCurrentFolder() : nullptr;
    if (!folder) return;
    // The old items are dropped before the new scan so the two chains never coexist.
    list->setItems(nullptr);
    list->setItems(scanPresetItems(folder->getDirectory(), list->getSelector(), folder));
    // Tags are applied to the freshly scanned items.
    list->updateItemTags();
}

void PX_View_Interface::rescanModulePresets(const char* listName) {
    ModulePresetList* list = getModulePresetList(listName);
    if (!list) {
        PX_STD::print("no ModulePresetList to rescan...");
        return;
    }
    char path[kFolderPathSize];
    // The path is taken before the rescan, because scanPresetFolders replaces every folder object.
    // The same folder is then found by path in the new tree.
    buildFolderPath(list->getCurrentFolder(), path, sizeof path);
    scanPresetFolders(listName);
    PresetFolder* root = list->getPresetFolders();
    PresetFolder* folder = root && path[0] ? root->findByPath(path) : nullptr;
    // If the folder is gone, null makes setCurrentPresetFolder fall back to the root.
    setCurrentPresetFolder(folder, listName);
}

// Returns "" for anything unusable. Example: "  Pads  " becomes "Pads", while "a/b", "." or a name
// holding a tab in the middle become "".
std::string PX_View_Interface::plainFolderName(const char* folderName) {
    if (!folderName) return {};
    constexpr int32_t kFolderNameSize = 64; // 63 bytes and a terminator
    std::string name = folderName;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!name.empty() && blank(name.front())) name.erase(name.begin());
    while (!name.empty() && blank(name.back())) name.pop_back();
    char cut[kFolderNameSize];
    // Cuts to 63 bytes; the cut can leave a trailing blank, so the name is trimmed again below.
    PX_STD::StrncpyWhole(cut, name.c_str(), kFolderNameSize);
    name = cut;
    while (!name.empty() && blank(name.back())) name.pop_back();
    if (name.empty() || name == "." || name == "..") return {};
    for (const char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return {};
    return name;
}

void PX_View_Interface::createPresetFolder(const char* folderName, const char* listName) {
    ModulePresetList* list = getModulePresetList(listName);
    if (!list) {
        PX_STD::print("no ModulePresetList to craete new folder into...");
        return;
    }
    PresetFolder* folder = list->getCurrentFolder();
    if (!folder || !folderName) return;
    const std::string plain = plainFolderName(folderName);
    if (plain.empty()) {
        PX_STD::print("PX_View_Interface::createPresetFolder: '%s' is no folder name, nothing created",
                      folderName);
        return;
    }
    // The new folder goes inside the current folder, not the root.
    PX_Directory directory(folder->getDirectory()->path());
    const PX_String name(plain.c_str());
    // An existing folder of that name is not an error; the rescan still runs.
    if (!directory.exists(name)) {
        const PX_FileErr error = directory.createSubdirectory(name);
        if (error != 0)
            PX_STD::print("PX_View_Interface::createPresetFolder: error %d creating %s", error, folderName);
    }
    // The rescan keeps the same folder selected, found again by its path.
    rescanModulePresets(listName);
}

//--- the current preset ------------------------------------------------------------------------

void PX_View_Interface::setCurrentPreset(const char* name, const char* suffix, const char* listName) {
    if (ModulePresetList* list = getModulePresetList(listName)) list->setCurrentPreset(name, suffix);
}

const char* PX_View_Interface::getCurrentPresetName(const char* listName) {
    ModulePresetList* list = getModulePresetList(listName);
    return list ? list->getCurrentPresetName() : nullptr;
}

const char* PX_View_Interface::getCurrentPresetSuffix(const char* listName) {
    ModulePresetList* list = getModulePresetList(listName);
    return list ? list->getCurrentPresetExtension() : nullptr;
}

PresetListItem* PX_View_Interface::doesPresetExist(const char* name, const char* suffix,
                                                   const char* listName) {
    ModulePresetList* list = getModulePresetList(listName);
    if (!list || !name) return nullptr;
    if (!suffix) PX_STD::print("PX_View_Interface::doesPresetExist inSuffix is NULL");
    PresetListItem* otherSuffix = nullptr;
    // Walks every item, junk included. An exact suffix match returns at once; otherwise the last
    // item with the same name is returned. Example: with Bass.fxp and Bass.pxt, asking for
    // Bass/nksf gives Bass.pxt. A null suffix returns the first name match.
    for (PresetListItem* item = list->getItems(); item; item = item->getNext(true)) {
        if (std::strcmp(item->getName(), name) != 0) continue;
        if (!suffix || std::strcmp(item->getExtension(), suffix) == 0) return item;
        otherSuffix = item;
    }
    return otherSuffix;
}

char* PX_View_Interface::getPresetnameFromState(char* buffer, int32_t capacity, bool keepExtension) {
    const int32_t number = findCoreParameter("PFile");
    // Returns null when the core has no "PFile" parameter or the buffer is unusable.
    if (!buffer || capacity <= 0 || number < 0) return nullptr;
    PX_STD::StrncpyWhole(buffer, readTextParameter(number).c_str(), capacity);
    PX_STD::print("PX_View_Interface::getPresetnameFromState %s", buffer);
    // The extension is dropped only when the text is longer than four bytes and the dot is not its
    // first byte. So "Bass.pxt" becomes "Bass", while ".pxt" is kept whole.
    if (!keepExtension && PX_STD::Strlen(buffer) > 4) {
        char* dot = std::strrchr(buffer, '.');
        if (dot && dot != buffer) *dot = 0;
    }
    return buffer;
}

void PX_View_Interface::sendPresetNameToAudioMan(const char* name) {
    // Always reports the head list's folder and preset, whatever list was just loaded.
    ModulePresetList* head = presetLists;
    const int32_t folderParameter = findCoreParameter("PFold");
    if (folderParameter >= 0 && head) {
        char path[kFolderPathSize];
        buildFolderPath(head->getCurrentFolder(), path, sizeof path);
        // The folder is saved as a path such as "Local/Synth", which openModulePresetList later
        // finds again.
        writeTextParameter(folderParameter, path);
    }
    const int32_t fileParameter = findCoreParameter("PFile");
    if (fileParameter < 0) return;
    // A given name wins; otherwise the head's current name is used, or "" when there are no lists.
    const char* presetName = name ? name : head ? head->getCurrentPresetName() : "";
    const char* suffix = head ? head->getCurrentPresetExtension() : "";
    // Drops a leading dot. Example: "Bass" with ".pxt" is written as "Bass.pxt".
    if (suffix[0] == '.') ++suffix;
    const std::string file = std::string(presetName) + "." + suffix;
    writeTextParameter(fileParameter, file.c_str());
    PX_STD::print("PX_View_Interface::sendPresetNameToAudioMan() %s", file.c_str());
}

void PX_View_Interface::updatePresetName() {
    if (presetLists) sendPresetNameToAudioMan(nullptr);
}

void PX_View_Interface::presentPresetChanged() {
    const char* current = getCurrentPresetName(nullptr);
    if (!current) {
        PX_STD::print("PX_View_Interface::presentPresetChanged - NULL");
        return;
    }
    PX_STD::print("PX_View_Interface::presentPresetChanged - '%s'", current);
    const bool initialize = std::strcmp(current, "initialize") == 0;
    // Acts only when the current name is one of the placeholders "initialize" or "...".
    if (!initialize && std::strcmp(current, "...") != 0) return;
    char stored[256] = {};
    // The stored name comes back without its extension.
    if (!getPresetnameFromState(stored, sizeof stored, false) || !stored[0]) return;
    PX_STD::print("PX_View_Interface::presentPresetChanged stored preset: '%s'", stored);
    if (initialize) {
        PX_STD::print("would normally return here... wrong?");
        return;
    }
    const char* base = stored;
    // Keeps only the text after the last slash or backslash. Example: "Bank/Lead.pxt" is read as
    // "Bank/Lead" and gives "Lead".
    for (const char* p = stored; *p; ++p)
        if (*p == '/' || *p == '\\') base = p + 1;
    PX_STD::print("PX_View_Interface::presentPresetChanged settingpreset to '%s'", base);
    setCurrentPreset(base, "pxt", nullptr);
}

//--- stepping ----------------------------------------------------------------------------------

bool PX_View_Interface::includeJunkPresets() {
    bool include = false;
    // The views may set the flag through the pointer; with no view manager, or no view that
    // answers, junk stays hidden.
    if (viewMan) viewMan->broadcast(kAllObjects, kMessageIncludeJunk, 0, &include);
    return include;
}

void PX_View_Interface::stepToPreset(PresetListItem* item, const char* listName) {
    // The undo snapshot is taken before the preset is marked current and loaded, so undo returns
    // to the old state.
    if (viewMan) viewMan->addStateUndo("preset");
    setCurrentPreset(item->getName(), item->getExtension(), listName);
    loadPreset(item, listName, false);
}

namespace {
// The first item of the chain that is shown (junk only when included).
PresetListItem* firstShown(PresetListItem* items, bool includeJunk) {
    // Only the head is checked. A junk head with junk hidden is replaced by its getNext(false).
    return items && items->isJunk() && !includeJunk ? items->getNext(false) : items;
}
} // namespace

// Gathers the shared starting point of both step directions. item stays null when the current name
// is null, empty or not in the list. folders bounds the folder loops, so a tree of empty folders
// cannot cycle forever.
PX_View_Interface::StepStart PX_View_Interface::startStep(const char* listName, const char* operation) {
    StepStart start;
    start.includeJunk = includeJunkPresets();
    start.list = getModulePresetList(listName);
    start.root = start.list ? start.list->getPresetFolders() : nullptr;
    if (!start.root) return start;
    const char* name = start.list->getCurrentPresetName();
    if (!name) {
        PX_STD::print("PX_View_Interface::%s currentPresetName == NULL", operation);
    } else if (name[0]) {
        PX_STD::print("PX_View_Interface::%s looking for %s - %s", operation, name,
                      start.list->getCurrentPresetExtension());
        start.item = doesPresetExist(name, start.list->getCurrentPresetExtension(), listName);
    }
    start.folders = countPresetFolders(start.root, false);
    return start;
}

void PX_View_Interface::stepFolder(ModulePresetList* list, const char* listName, bool forward) {
    PresetFolder* root = list->getPresetFolders();
    PresetFolder* folder = list->getCurrentFolder();
    PresetFolder* next = nullptr;
    if (forward)
        next = folder && folder->getNext() ? folder->getNext() : root; // after the last: the root
    else if (!(next = findPreviousPresetFolder(root, folder)))
        next = findLastPresetFolder(root); // before the root: the last
    setCurrentPresetFolder(next, listName);
}

void PX_View_Interface::goNextPreset(const char* listName) {
    std::lock_guard<std::recursive_mutex> lock(presetLock);
    const auto [junk, list, root, item, folders] = startStep(listName, "goNextPreset");
    if (!root) return;
    // Uses the next item in the same folder when there is one.
    if (PresetListItem* next = item ? item->getNext(junk) : nullptr) {
        PX_STD::print("PX_View_Interface::goNextPreset currentPresetLi is set");
        stepToPreset(next, listName);
        return;
    }
    PX_STD::print("PX_View_Interface::goNextPreset currentPresetLi not set");
    // At the end of a folder the step moves on before searching. With no current item the search
    // starts in the current folder itself.
    if (item) stepFolder(list, listName, true);
    // Tries at most one pass over all folders, taking the first shown item of each.
    for (int32_t i = 0; i < folders; ++i) {
        if (PresetListItem* first = firstShown(list->getItems(), junk)) {
            stepToPreset(first, listName);
            return;
        }
        stepFolder(list, listName, true);
    }
}

void PX_View_Interface::goPreviousPreset(const char* listName) {
    std::lock_guard<std::recursive_mutex> lock(presetLock);
    const auto [junk, list, root, item, folders] = startStep(listName, "goPreviousPreset");
    if (!root) return;
    if (item) {
        // The first item has no predecessor in its folder, so the step goes straight to the folder
        // loop.
        if (item != list->getItems())
            if (PresetListItem* previous = findPreviousPresetItem(list->getItems(), item, junk)) {
                stepToPreset(previous, listName);
                return;
            }
        for (int32_t i = 0; i < folders; ++i) {
            // Moves back a folder and takes its last shown item. A junk last item, with junk
            // hidden, is replaced by the item before it.
            stepFolder(list, listName, false);
            PresetListItem* last = findLastPresetItem(list->getItems());
            if (last && last->isJunk() && !junk) last = findPreviousPresetItem(list->getItems(), last, false);
            if (last) {
                stepToPreset(last, listName);
                return;
            }
        }
        return;
    }
    // With no current item, takes the first shown item of the current folder, then searches
    // earlier folders.
    for (int32_t i = 0; i < folders; ++i) {
        if (PresetListItem* first = firstShown(list->getItems(), junk)) {
            stepToPreset(first, listName);
            return;
        }
        stepFolder(list, listName, false);
    }
}

//--- loading -----------------------------------------------------------------------------------

void PX_View_Interface::loadPreset(PresetListItem* item, const char* listName, bool quiet) {
    std::lock_guard<std::recursive_mutex> lock(presetLock);
    if (!item || !item->getFile()) return;
    const PX_String& path = item->getFile()->path();
    PX_File file(path);
    // The file is closed on every later path, the failing ones included.
    if (file.open(0) != 0) {
        PX_STD::print("Eeek, PX_FileErr occurred on PX_File->open()\n");
        return;
    }
    int64_t size = 0;
    if (file.size(size) != 0) {
        file.close();
        PX_STD::print("Eeek, PX_FileErr occurred on PX_File->size()\n");
        return;
    }
    // Refuses empty files and files over kMaxPresetFileSize before any allocation.
    if (size <= 0 || size > kMaxPresetFileSize) {
        file.close();
        PX_STD::print("Eeek, PX_FileErr occurred on PX_File->open()\n");
        PX_STD::print("PX_View_Interface::loadPreset: %s holds %.0f bytes (1 to %.0f are read)",
                      item->getName(), static_cast<double>(size), static_cast<double>(kMaxPresetFileSize));
        return;
    }
    std::vector<char> buffer;
    try {
        // One zero byte more than the file, so the data ends in a terminator for parsers given no
        // length, such as PX_TuneFile::parse.
        buffer.assign(static_cast<std::size_t>(size) + 1, 0);
    } catch (...) {
        file.close();
        PX_STD::print("Eeek, couldn't allocate enough memory for File\n");
        return;
    }
    uint32_t read = 0;
    const PX_FileErr error = file.readBytes(buffer.data(), static_cast<uint32_t>(size), read);
    file.close();
    // A short read counts as a failure, just like an error code.
    if (error != 0 || read != static_cast<uint32_t>(size)) {
        PX_STD::print("Eeek, PX_FileErr occurred on PX_File->readBytes()\n");
        return;
    }
    loadPresetBytes(item, listName, quiet, buffer.data(), static_cast<std::size_t>(size));
}

void PX_View_Interface::loadPresetBytes(PresetListItem* item, const char* listName, bool quiet,
                                        const char* data, std::size_t size) {
    ModulePresetList* list = getModulePresetList(listName);
    const char* extension = item->getExtension();
    bool nameKnown = true;
    std::string previousName;
    const int32_t length = static_cast<int32_t>(size);

    // The extension alone decides the format; anything unrecognised is only reported.
    if (sameExtension(extension, "tun")) {
        PX_TuneFile tuning;
        try {
            tuning.parse("tun", data);
        } catch (...) {
            PX_STD::print("PX_View_Interface::loadPreset: %s is no tuning", item->getName());
            return;
        }
        // The list remembers the identifier of the parameter it was opened for, plus one.
        const int32_t fed = listName && list ? list->getFedParameter() - 1 : -1;
        const ParameterInfo* info = fed >= 0 ? getParameterInfo(fed, false) : nullptr;
        // The parameter must be a complex one whose block holds kNumNotes floats.
        if (info && info->getKind() == k_complex &&
            info->maxValue >= PX_TuneFile::kNumNotes * sizeof(float)) {
            // Sized to cover the parameter's whole block plus one float. Example: a maxValue of
            // 512 gives 129 floats, with pitches beyond the notes left at zero.
            std::vector<float> pitches(static_cast<std::size_t>(info->maxValue / sizeof(float)) + 1, 0.0f);
            for (int note = 0; note < PX_TuneFile::kNumNotes; ++note) pitches[note] = tuning.getPitch(note);
            view_setParameter(fed, pitches.data());
            PX_STD::print("tuning successfully set!\n");
        } else if (fed >= 0) {
            PX_STD::print("PX_View_Interface::loadPreset: parameter %d takes no tuning", fed);
        }
    } else {
        // Saved before setStateInfo, which may change the current name, so it can still be
        // reported when the new name is unknown.
        if (list && list->getCurrentPresetName()) previousName = list->getCurrentPresetName();
        if (sameExtension(extension, "pxt")) {
            setStateInfo(data, length, listName, item);
            // For a native module list, the controls of the module named before the slash are
            // refreshed.
            if (list && list->getSelector() == kPresetSelectorNative) {
                char moduleName[kTextSize];
                PX_STD::StrncpyWhole(moduleName, listName ? listName : "", kTextSize);
                if (char* slash = std::strchr(moduleName, '/')) *slash = 0;
                PX_STD::print("getModuleInfoL( inModuleName ) - %s", moduleName);
                if (const PX_ModuleNameRow* module = findParameterGroupByName(moduleName))
                    updateControls(module->moduleIndex);
            } else if (!list || list->getSelector() < 3) {
                // The "PName" parameter's value must be above zero for the file name to be taken
                // as the preset name.
                const int32_t named = findCoreParameter("PName");
                const float* value = named >= 0 ? getParameterValueAddress(named) : nullptr;
                if (named >= 0) nameKnown = value && *value > 0.0f;
            }
        } else if (sameExtension(extension, "fxp")) {
            const PX_FxpProgram::Chunk chunk = PX_FxpProgram::read(data, size);
            if (chunk.refusal) {
                PX_STD::print("PX_View_Interface::loadPreset: %s.fxp refused: %s", item->getName(),
                              chunk.refusal);
                return;
            }
            // Only the program chunk inside the fxp is handed on as state.
            setStateInfo(reinterpret_cast<const char*>(chunk.data), static_cast<int32_t>(chunk.size),
                         listName, item);
        } else if (sameExtension(extension, "nksf")) {
            PX_STD::print("loading .nksf");
            std::string state;
            try {
                // A file that yields no state, or an empty one, is treated as a failure.
                if (!PX_NKS::readPresetState(data, size, state) || state.empty()) {
                    PX_STD::print("exception while trying to load nksf: %s", "the file holds no state");
                    return;
                }
            } catch (const std::exception& e) {
                PX_STD::print("exception while trying to load nksf: %s", e.what());
                return;
            } catch (...) {
                PX_STD::print("exception while trying to load nksf: %s", "unknown");
                return;
            }
            setStateInfo(state.data(), static_cast<int32_t>(state.size()), listName, item);
        } else if (sameExtension(extension, "vstpreset")) {
            const PX_VstPresetFile::Contents contents = PX_VstPresetFile::read(data, size);
            PX_STD::print("loading .vstpreset...");
            if (contents.refusal) {
                PX_STD::print("loading failed obviously.");
                PX_STD::print("PX_View_Interface::loadPreset: %s.vstpreset: %s", item->getName(),
                              contents.refusal);
                return;
            }
            // The controller state is only logged; the component state alone is loaded.
            if (contents.controller.data) {
                PX_STD::print("loading Steinberg::Vst::kControllerState...");
                PX_STD::print("size: %d", static_cast<int32_t>(contents.controller.size));
            }
            const PX_VstPresetFile::Chunk& component = contents.component;
            if (!component.data) {
                PX_STD::print("PX_View_Interface::loadPreset: %s.vstpreset holds no component state",
                              item->getName());
                return;
            }
            PX_STD::print("loading Steinberg::Vst::kComponentState...");
            PX_STD::print("size: %d", static_cast<int32_t>(component.size));
            // A wrapped VST 2 chunk carries a 176-byte header, our own state its 32-bit length.
            constexpr std::size_t kWrapperSize = 176;
            constexpr std::size_t kLengthWordSize = 4;
            const bool wrapped = component.size >= 4 && std::memcmp(component.data, "VstW", 4) == 0;
            // Example: a plain component of 1000 bytes loads 996 bytes starting at offset 4. A
            // "VstW" one skips 176 bytes instead.
            const std::size_t skip = wrapped ? kWrapperSize : kLengthWordSize;
            // A component no longer than its header holds no state and is refused.
            if (component.size <= skip) {
                PX_STD::print("loading failed obviously.");
                PX_STD::print(
                    "PX_View_Interface::loadPreset: a component state of %d bytes holds nothing after "
                    "its %d-byte header",
                    static_cast<int32_t>(component.size), static_cast<int32_t>(skip));
                return;
            }
            setStateInfo(reinterpret_cast<const char*>(component.data + skip),
                         static_cast<int32_t>(component.size - skip), listName, item);
        } else {
            PX_STD::print("PX_View_Interface::loadPreset: %s.%s is not loaded", item->getName(), extension);
            return;
        }
    }

    std::string reportName = item->getName();
    // A quiet load marks nothing current and sends no notices. When the name is unknown, the
    // current preset stays and the previous name is reported.
    if (!quiet) {
        if (nameKnown)
            setCurrentPreset(item->getName(), extension, listName);
        else
            reportName = previousName;
    }
    // The core's name parameters are updated only for the head list or the main presets list, even
    // on a quiet load.
    if (!listName || std::strcmp(listName, kPresetsListName) == 0) {
        sendPresetNameToAudioMan(nullptr);
        if (!quiet) nativePresetChanged(reportName.c_str());
    }
    if (!quiet) broadcastListMessage(kMessagePresetLoaded, listName);
}

//--- reveal ------------------------------------------------------------------------------------

int32_t PX_View_Interface::startProgram(const std::vector<std::string>& argv) {
    return PX_Platform::startProgram(argv);
}

void PX_View_Interface::revealFile(PX_FileObject* file) {
    const std::string path = file ? file->systemPath() : std::string();
    if (path.empty()) {
        PX_STD::print("Error %d revealing file %s", 666, "");
        return;
    }
    std::string folder = path;
    if (file->getType() != PX_FileObject::kFolder) {
        // Example: "/a/b.pxt" opens "/a", "/b.pxt" opens "/", and "b.pxt" opens "."; a folder is
        // opened itself.
        const std::size_t slash = folder.find_last_of('/');
        folder = slash == std::string::npos ? std::string(".")
                 : slash == 0               ? std::string("/")
                                            : folder.substr(0, slash);
    }
    const int32_t error = startProgram({"xdg-open", folder});
    if (error != 0) PX_STD::print("Error %d revealing file %s", error, path.c_str());
}

//--- text parameters and messages --------------------------------------------------------------

void PX_View_Interface::writeTextParameter(int32_t number, const char* text) {
    const ParameterInfo* info = number >= 0 ? getParameterInfo(number, false) : nullptr;
    // The negated comparison also refuses a NaN maxValue.
    if (!info || info->getKind() != k_complex || !(info->maxValue >= 1.0f) ||
        info->maxValue > kMaxTextParameterSize)
        return;
    // The data of a complex parameter is its whole stored block.
    std::vector<char> block(static_cast<std::size_t>(info->maxValue) + sizeof(float), 0);
    // The text is cut to fit within maxValue bytes.
    PX_STD::StrncpyWhole(block.data(), text ? text : "", static_cast<int>(info->maxValue));
    view_setParameter(number, reinterpret_cast<const float*>(block.data()));
}

std::string PX_View_Interface::storedExtension(const std::string& stored, std::size_t dot) {
    if (dot == std::string::npos || dot >= stored.size()) return {};
    const std::size_t end = stored.find('.', dot + 1);
    // Returns the text between the given dot and the next one. Example: "Lead.pxt.bak" with dot 4
    // finds end 8 and gives 8-4-1=3 bytes, "pxt". With no later dot it runs to the end.
    return stored.substr(dot + 1, end == std::string::npos ? end : end - dot - 1);
}

std::string PX_View_Interface::readTextParameter(int32_t number) {
    const ParameterInfo* info = number >= 0 ? getParameterInfo(number, false) : nullptr;
    if (!info || info->getKind() != k_complex || !(info->maxValue >= 1.0f) ||
        info->maxValue > kMaxTextParameterSize)
        return {};
    const char* data = reinterpret_cast<const char*>(getParameterValueAddress(number));
    if (!data) return {};
    const std::size_t size = static_cast<std::size_t>(info->maxValue);
    // strnlen bounds the scan, so a block with no terminator gives exactly maxValue characters.
    return std::string(data, strnlen(data, size));
}

void PX_View_Interface::broadcastListMessage(int32_t message, const char* listName) {
    PX_ViewControlBase* root = viewMan ? viewMan->getRootControl() : nullptr;
    // The list name rides as the message data so views can tell which list changed; a null name is
    // passed as it is.
    if (root) root->broadcast(kAllObjects, message, 0, const_cast<char*>(listName));
}
