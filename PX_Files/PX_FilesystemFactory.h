// PX_FilesystemFactory: builds the framework's standard virtual file system over the maker's and
// the product's folders: "/module-patches" and "/support" over the maker's "Support" folder,
// "/patches" over the product's presets folder (with "MIDI Programs" made inside it) and "/data"
// over the product folder's "Data". Made on the stack by the core and by each editor; its three
// folder operations are virtual so that tests can place the folders. Host's creating thread.
#pragma once

#include "PX_Files/PX_Filesystem.h"
#include "PX_Files/PX_String.h"

class PX_FilesystemFactory {
public:
    virtual ~PX_FilesystemFactory();

    // Each answers a folder path ending with a backslash (framework form).
    // The product's presets folder (the second name is the product; the first is not used);
    // empty when the folder cannot be made.
    virtual PX_String getPresetsFolder(const PX_String& first, const PX_String& second);
    // The maker's "Support" folder (the name is not used); on failure logged, and the path as far
    // as it got.
    virtual PX_String getSupportFolder(const PX_String& name);
    // The "Data" folder of the named product; empty when it cannot be made.
    virtual PX_String getDataFolder(const PX_String& name);

    // The standard tree; the core passes its product's name twice.
    boost::shared_ptr<PX_Filesystem> buildFilesystem(const PX_String& first, const PX_String& second);
};
