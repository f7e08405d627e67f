// PX_Filesystem over a file system in memory mounted at "/presets": routing through the mount
// table, opening, listing folders and mount points, nested mounts and exclusion filters. An
// entry of a listing is checked only when the listing holds it: its size check reports a short
// listing, and nothing reads past the end.
#include "PX_Files/PX_Filesystem.h"
#include "SelfCheck/Framework/PX_TestPresetFileSystem.h"
#include "SelfCheck/Framework/SelfCheck_PathPrint.h"
#include "SelfCheck/SelfCheck_Case.h"

#include <vector>

namespace {
typedef PX_FilePath path;

// Each call builds a new root with its own in-memory preset store mounted at "/presets", so no
// case sees the mounts or filters that another case added.
boost::shared_ptr<PX_Filesystem> createTestFilesystem() {
    boost::shared_ptr<PX_Filesystem> fs = PX_Filesystem::create();
    boost::shared_ptr<PX_Filesystem> presets(new PX_TestPresetFileSystem);
    fs->mount("/presets", presets);
    return fs;
}

// An exclusion predicate hides a path when it answers true. It compares only the last path
// component, so a "Test2.pxt" in any folder is hidden.
bool excludeTest2(PX_FilePath p) {
    return p.filename() == path("Test2.pxt");
}
} // namespace

PX_SELFCHECK_CASE(PX_Filesystem_Structure) {
    boost::shared_ptr<PX_Filesystem> fs = createTestFilesystem();
    BOOST_CHECK(fs->exists("/presets/Test.pxt"));
    BOOST_CHECK(fs->exists("/presets/folder/Test2.pxt"));
    BOOST_CHECK(!fs->exists("/presets/NoTest.pxt"));
    // Mount points and folders inside the mounted store both count as folders; files do not.
    BOOST_CHECK(fs->isDirectory("/presets"));
    BOOST_CHECK(fs->isDirectory("/presets/folder"));
    BOOST_CHECK(!fs->isDirectory("/presets/Test.pxt"));
    BOOST_CHECK(!fs->isDirectory("/presets/folder/Test2.pxt"));
}

PX_SELFCHECK_CASE(PX_Filesystem_Open) {
    boost::shared_ptr<PX_Filesystem> fs = createTestFilesystem();
    boost::shared_ptr<PX_VirtualFile> f = fs->open("/presets/Test.pxt", 0);
    BOOST_CHECK(f.get() != 0);
    BOOST_CHECK_EQUAL(f->getContentBuffer(), "preset file content");
    // A missing path still gives a file object, not null. The failure shows only through hasError,
    // so callers must test that rather than the pointer.
    boost::shared_ptr<PX_VirtualFile> f2 = fs->open("/presets/DOESNOTEXIST", 0);
    BOOST_CHECK(f2.get() != 0);
    BOOST_CHECK(f2->hasError());
}

PX_SELFCHECK_CASE(PX_Filesystem_List_Mounted_Filesystem) {
    boost::shared_ptr<PX_Filesystem> fs = createTestFilesystem();
    // The root lists only its mount point, given as an absolute path.
    std::vector<PX_FilePath> l = fs->list("/");
    BOOST_CHECK_EQUAL(l.size(), 1u);
    if (l.size() >= 1u) BOOST_CHECK_EQUAL(l[0], path("/presets"));

    boost::shared_ptr<PX_Filesystem> fs2 = createTestFilesystem();
    // A mount nested below "/presets" adds no entry at the root, so the root listing still holds
    // exactly one entry.
    fs->mount("/presets/subfs", fs2);
    l = fs->list("/");
    BOOST_CHECK_EQUAL(l.size(), 1u);
    if (l.size() >= 1u) BOOST_CHECK_EQUAL(l[0], path("/presets"));
}

PX_SELFCHECK_CASE(PX_Filesystem_List) {
    boost::shared_ptr<PX_Filesystem> fs = createTestFilesystem();
    // Entries come back as full paths under the mount point, with the file before the folder. The
    // index checks depend on that order.
    std::vector<PX_FilePath> l = fs->list("/presets");
    BOOST_CHECK_EQUAL(l.size(), 2u);
    if (l.size() >= 2u) {
        BOOST_CHECK_EQUAL(l[0], path("/presets/Test.pxt"));
        BOOST_CHECK_EQUAL(l[1], path("/presets/folder"));
    }
}

PX_SELFCHECK_CASE(PX_Filesystem_Mount) {
    boost::shared_ptr<PX_Filesystem> fs = createTestFilesystem();
    boost::shared_ptr<PX_Filesystem> fs2 = createTestFilesystem();
    boost::shared_ptr<PX_Filesystem> fs3 = createTestFilesystem();
    // fs2 is a whole root whose only entry is its own "/presets" mount, so listing "/presets2"
    // shows that entry prefixed with the new mount point.
    fs->mount("/presets2", fs2);
    std::vector<PX_FilePath> l = fs->list("/presets2");
    BOOST_CHECK_EQUAL(l.size(), 1u);
    if (l.size() >= 1u) BOOST_CHECK_EQUAL(l[0], path("/presets2/presets"));

    // A mount point placed inside another mounted tree appears in that tree's listing, after the
    // tree's own entries.
    fs->mount("/presets2/presets3", fs3);
    l = fs->list("/presets2");
    BOOST_CHECK_EQUAL(l.size(), 2u);
    if (l.size() >= 2u) {
        BOOST_CHECK_EQUAL(l[0], path("/presets2/presets"));
        BOOST_CHECK_EQUAL(l[1], path("/presets2/presets3"));
    }
}

PX_SELFCHECK_CASE(PX_Filesystem_Filter) {
    boost::shared_ptr<PX_Filesystem> fs = createTestFilesystem();
    BOOST_CHECK(fs->exists("/presets/folder/Test2.pxt"));
    // The filter acts on listing and on exists alike: afterwards the folder lists empty and the
    // file no longer exists.
    fs->addExcludeFilter(excludeTest2);
    std::vector<PX_FilePath> l = fs->list("/presets/folder");
    BOOST_CHECK_EQUAL(l.size(), 0u);
    BOOST_CHECK(!fs->exists("/presets/folder/Test2.pxt"));
}
