// ModulePresetList: copying and moving preset files between folders, with their tags.
#include "Presets/ModulePresetList.h"

#include "PX_Files/PX_Directory.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "Presets/PresetFolder.h"
#include "Presets/PresetTagger.h"
#include "platform/PX_FileSystem.h"

#include <string>
#include <string_view>

namespace {

// Past this many taken names the copy goes ahead with the last one and is refused by the
// file system, so the loop ends in any folder.
constexpr int kMaxNameNumber = 100000;

// "Bass.pxt" with n = 2 gives "Bass 2.pxt" (cut at the last '.' unless it is the first
// character); a name without extension gets the number alone.
std::string numberedName(const std::string& name, int n) {
    const size_t dot = name.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    std::string numbered = name.substr(0, hasExtension ? dot : name.size());
    numbered += ' ';
    numbered += std::to_string(n);
    if (hasExtension) numbered += name.substr(dot);
    return numbered;
}

// Moves a tag from the file's old key to its new one, in one tag set.
void moveTag(PresetTagger* tagger, bool tagged, const char* fromFolder, const char* fromKey,
             const char* toFolder, const char* toKey) {
    if (!tagger || !tagged) return;
    tagger->removeTag(fromFolder, fromKey);
    tagger->addTag(toFolder, toKey, true);
}

} // namespace

void ModulePresetList::copyPresetFiles(const char* list, PresetFolder* targetFolder, bool copy) {
    PX_FileObject* targetDirectory = targetFolder ? targetFolder->getDirectory() : nullptr;
    if (!targetDirectory ||
        PX_Platform::objectKind(targetDirectory->systemPath().c_str()) != PX_Platform::kFolder) {
        PX_STD::print("couldn't copy files into non-existing directory!");
        return;
    }
    if (!list) return;
    PX_Directory target(targetDirectory->path());
    std::string targetPath = target.systemPath();
    if (targetPath.empty() || targetPath.back() != '/') targetPath += '/';

    std::string_view rest(list);
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string line(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.empty()) continue;
        if (line.size() > static_cast<size_t>(kMaxListLine)) {
            // A cut path would name another file; the line is left out.
            PX_STD::print("copying: path longer than %d bytes left out", kMaxListLine);
            continue;
        }
        PX_STD::print("copying '%s'", line.c_str());

        PX_File source(PX_FileObject::fromSystemPath(line));
        PX_Directory parent;
        source.getParentDirectory(parent);
        PresetFolder* sourceFolder = findFolderByDirectory(&parent);
        if (sourceFolder == targetFolder && !copy) {
            PX_STD::print("copy within same folder, nothing to do here...");
            continue;
        }
        PX_String fileName;
        source.getName(fileName);
        const std::string key = fileName.toUtf8();
        const char* sourceKey = sourceFolder ? sourceFolder->getRelativePath() : nullptr;
        bool junk = false, favourite = false;
        if (sourceFolder) {
            junk = mJunkTagger && mJunkTagger->hasTag(sourceKey, key.c_str());
            favourite = mFavouritesTagger && mFavouritesTagger->hasTag(sourceKey, key.c_str());
        } else {
            PX_STD::print("file comes from outer space - we duplicate anyway!");
            copy = true;
        }

        std::string name = key;
        for (int n = 1; n <= kMaxNameNumber && target.exists(PX_String(name.c_str())); ++n)
            name = numberedName(key, n);
        const std::string from = source.systemPath(), to = targetPath + name;
        const PX_FileErr error = copy ? PX_Platform::copyFile(from.c_str(), to.c_str(), true)
                                      : PX_Platform::moveFile(from.c_str(), to.c_str(), false);
        if (error != 0) {
            // The tags stay where the file still is.
            PX_STD::print(copy ? "CopyFile says %d" : "MoveFileEx says %d", error);
            continue;
        }
        char newKey[kMaxCopiedKeyLength + 1];
        PX_STD::StrncpyWhole(newKey, name.c_str(), sizeof newKey);
        const char* targetKey = targetFolder->getRelativePath();
        moveTag(mJunkTagger, junk, sourceKey, key.c_str(), targetKey, newKey);
        moveTag(mFavouritesTagger, favourite, sourceKey, key.c_str(), targetKey, newKey);
    }
}
