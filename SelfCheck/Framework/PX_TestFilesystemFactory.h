// PX_TestFilesystemFactory: a file-system factory whose folders are given to it, for the
// self-check cases: the presets and support folders as made, and a data folder of the test's
// own (the base's would make the product's real "Data" folder among the user's folders).
#pragma once

#include "PX_Files/PX_FilesystemFactory.h"

class PX_TestFilesystemFactory : public PX_FilesystemFactory {
public:
    PX_TestFilesystemFactory(const PX_String& supportFolder, const PX_String& presetsFolder,
                             const PX_String& dataFolder)
        : mSupportFolder(supportFolder), mPresetsFolder(presetsFolder), mDataFolder(dataFolder) {}

    PX_String getPresetsFolder(const PX_String&, const PX_String&) override { return mPresetsFolder; }
    PX_String getSupportFolder(const PX_String&) override { return mSupportFolder; }
    PX_String getDataFolder(const PX_String&) override { return mDataFolder; }

private:
    PX_String mSupportFolder;
    PX_String mPresetsFolder;
    PX_String mDataFolder;
};
