// PX_FilesystemFactory::buildFilesystem over folders of the test's own: the presets and support
// folders are mounted, and "MIDI Programs" is made in the presets folder.
#include "SelfCheck/Framework/SelfCheck_TestTrees.h"
#include "SelfCheck/SelfCheck_Case.h"

PX_SELFCHECK_CASE(PX_FilesystemFactory_Structure) {
    boost::shared_ptr<PX_TestFilesystemFactory> factory = PX_SelfCheck::createTestFilesystemFactory();
    boost::shared_ptr<PX_Filesystem> fs = factory->buildFilesystem(PX_String("Test"), PX_String("Test"));
    BOOST_CHECK(fs->exists("/patches"));
    BOOST_CHECK(fs->exists("/patches/MIDI Programs"));
    BOOST_CHECK(fs->exists("/support"));
}
