// PX_PlatformFilesystem over a folder tree on disk: what exists, what is a folder, the listing
// of its root relative to the root, and a file created by opening it for writing.
#include "PX_Files/PX_PlatformFilesystem.h"
#include "SelfCheck/Framework/SelfCheck_PathPrint.h"
#include "SelfCheck/Framework/SelfCheck_TestTrees.h"
#include "SelfCheck/SelfCheck_Case.h"

#include <algorithm>
#include <iostream>
#include <vector>

using std::find;

namespace {
typedef PX_FilePath path;
}

PX_SELFCHECK_CASE(PX_PlatformFilesystem_Structure) {
    boost::shared_ptr<PX_Filesystem> fs = PX_SelfCheck::createPlatformTestFilesystem();
    BOOST_CHECK(fs->exists("testfile.txt"));
    BOOST_CHECK(fs->exists("subfolder"));
    BOOST_CHECK(fs->exists("subfolder/subtestfile.txt"));
    BOOST_CHECK(!fs->exists("notexists.txt"));
    BOOST_CHECK(!fs->isDirectory("testfile.txt"));
    BOOST_CHECK(fs->isDirectory("subfolder"));
    BOOST_CHECK(!fs->isDirectory("subfolder/subtestfile.txt"));

    std::vector<PX_FilePath> lst = fs->list("/");
    BOOST_CHECK_EQUAL(lst.size(), 2u);
    if (!lst.empty()) std::cout << lst[0].c_str() << std::endl;
    BOOST_CHECK(find(lst.begin(), lst.end(), path("testfile.txt")) != lst.end());
    BOOST_CHECK(find(lst.begin(), lst.end(), path("subfolder")) != lst.end());
}

PX_SELFCHECK_CASE(PX_PlatformFilesystem_ReadWrite) {
    boost::shared_ptr<PX_Filesystem> fs = PX_SelfCheck::createPlatformTestFilesystem();
    BOOST_CHECK_EQUAL(fs->open("newtestfile.txt", PX_Filesystem::kWrite)->getContentBuffer(), "");
    BOOST_CHECK(fs->exists("newtestfile.txt"));
}
