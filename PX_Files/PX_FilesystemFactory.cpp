/*
 * Assembles the standard tree. Each folder getter asks getSpecialFolder, variant 2, for a folder
 * under the maker's name, and buildFilesystem mounts a PX_PlatformFilesystem over each. "/patches"
 * falls back to an empty PX_Filesystem when its folder is missing or "MIDI Programs" cannot be
 * made.
 */
#include "PX_Files/PX_FilesystemFactory.h"

#include "PX_Files/PX_Directory.h"
#include "PX_Files/PX_Folders.h"
#include "PX_Files/PX_PlatformFilesystem.h"
#include "PX_Files/PX_ProductIdentity.h"
#include "PlexarFrame/runtime/PX_STD.h"

namespace {
PX_String makerName() {
    return PX_String(PX_ProductIdentity::maker().c_str());
}

bool isSvn(PX_FilePath path) {
    // Only the last segment is compared, so a path inside a ".svn" folder is not excluded by this
    // test.
    return path.filename() == PX_FilePath(".svn");
}
} // namespace

PX_FilesystemFactory::~PX_FilesystemFactory() = default;

PX_String PX_FilesystemFactory::getPresetsFolder(const PX_String&, const PX_String& second) {
    PX_Directory folder;
    // A folder error answers an empty path rather than a partial one.
    if (getSpecialFolder(folder, PX_FOLDER_PRESETS, 2, makerName(), second) != 0) return PX_String();
    return folder.path();
}

PX_String PX_FilesystemFactory::getSupportFolder(const PX_String&) {
    PX_Directory folder;
    if (getSpecialFolder(folder, PX_FOLDER_SUPPORT, 2, makerName(), PX_String()) != 0)
        PX_STD::print("File Error in file %s line %d", __FILE__, __LINE__);
    return folder.path();
}

PX_String PX_FilesystemFactory::getDataFolder(const PX_String& name) {
    PX_Directory folder;
    if (getSpecialFolder(folder, PX_FOLDER_DATA, 2, makerName(), name) != 0) return PX_String();
    return folder.path();
}

boost::shared_ptr<PX_Filesystem> PX_FilesystemFactory::buildFilesystem(const PX_String& first,
                                                                       const PX_String& second) {
    boost::shared_ptr<PX_Filesystem> root = PX_Filesystem::create();
    root->addExcludeFilter(&isSvn);

    root->mount("/module-patches", boost::make_shared<PX_PlatformFilesystem>(getSupportFolder(first)));

    PX_String presetsFolder = getPresetsFolder(first, second);
    boost::shared_ptr<PX_Filesystem> presets = boost::make_shared<PX_PlatformFilesystem>(presetsFolder);
    // The empty path asks the presets file system about its own folder.
    if (presets->exists(PX_FilePath())) {
        if (!presets->exists(PX_FilePath("MIDI Programs"))) {
            PX_Directory folder(presetsFolder);
            if (PX_FileErr error = folder.createSubdirectory(u"MIDI Programs")) {
                PX_STD::print("ERROR: cannot create the folder MIDI Programs in %s (error %d)",
                              presetsFolder.toUtf8().c_str(), error);
                // A bare PX_Filesystem answers false to exists, an error file to open, nothing to
                // list and false to replaceFile, so "/patches" stays mounted but empty.
                presets = PX_Filesystem::create();
            }
        }
    } else {
        presets = PX_Filesystem::create();
    }
    root->mount("/patches", presets);

    root->mount("/support", boost::make_shared<PX_PlatformFilesystem>(getSupportFolder(second)));
    root->mount("/data", boost::make_shared<PX_PlatformFilesystem>(getDataFolder(second)));
    return root;
}
