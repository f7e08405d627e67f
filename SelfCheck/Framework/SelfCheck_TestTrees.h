// The folder trees of the factory and platform file-system cases, each rebuilt from scratch
// inside the run's folder (SelfCheck_RunFolder.h) by its fixture function.
#pragma once

#include "PX_Files/PX_Filesystem.h"
#include "SelfCheck/Framework/PX_TestFilesystemFactory.h"

namespace PX_SelfCheck {

// "test_filesystem_factory_Marlo.data" with the folders "support", "patches" and "data"; a
// factory answering them.
boost::shared_ptr<PX_TestFilesystemFactory> createTestFilesystemFactory();
// "test_platform_filesystem_Marlo.data" with "testfile.txt" and "subfolder/subtestfile.txt"; a
// platform file system over it.
boost::shared_ptr<PX_Filesystem> createPlatformTestFilesystem();

} // namespace PX_SelfCheck
