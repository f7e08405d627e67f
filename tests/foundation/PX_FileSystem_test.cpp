/*
 * Tests the platform layer's rename, copy and move operations that must not replace an existing
 * name. The Files fixture gives each case a fresh temporary folder holding two small files and a
 * symbolic link that points nowhere, so a taken name can be one that exists only as a link. The
 * cases check the returned codes and the file contents on disk, and check that refused operations
 * leave no stray temporary file. The last case moves across file systems using a folder under
 * /dev/shm and is skipped when none is available.
 */
#include "platform/PX_FileSystem.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Files a, b and a link "taken" to nowhere in a temporary folder.
struct Files {
    PX_Test::TempHome home;
    std::string a, b, taken;
    Files() : a(home.path() + "/a.pxt"), b(home.path() + "/b.pxt"), taken(home.path() + "/taken.pxt") {
        home.writeFile("a.pxt", "A");
        home.writeFile("b.pxt", "B");
        // A dangling link: fs::exists reports false for it, yet the name is taken in the folder.
        fs::create_symlink(home.path() + "/nowhere", taken);
    }
    // Counts every entry in the home folder, including the dangling link, and is used to detect
    // leftover temporary files.
    int entries() const { return static_cast<int>(std::distance(fs::directory_iterator(home.path()), {})); }
};

// A folder on another file system than the temporary home (a tmpfs), removed at the end.
struct OtherDevice {
    std::string path;
    OtherDevice() {
        char pattern[] = "/dev/shm/px-test-XXXXXX";
        // mkdtemp replaces the XXXXXX in place; if /dev/shm is missing or the call fails, path
        // stays empty and the move case is skipped.
        if (fs::is_directory("/dev/shm") && ::mkdtemp(pattern)) path = pattern;
    }
    ~OtherDevice() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing if removal fails.
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

} // namespace

BOOST_FIXTURE_TEST_SUITE(PX_FileSystem_tests, Files)

BOOST_AUTO_TEST_CASE(a_no_replace_rename_never_takes_a_used_name) {
    using namespace PX_Platform;
    BOOST_TEST(renameNoReplace(a.c_str(), b.c_str()) == kErrFileExists);
    BOOST_TEST(renameNoReplace(a.c_str(), taken.c_str()) == kErrFileExists); // even a link to nothing
    BOOST_TEST(renameNoReplace((home.path() + "/gone.pxt").c_str(), (home.path() + "/c.pxt").c_str()) ==
               kErrFileNotFound);
    BOOST_TEST(contentOf(b) == "B");
    // A backslash in the destination is treated as a separator, so the file lands at "c.pxt"
    // inside the home folder.
    BOOST_TEST(renameNoReplace(a.c_str(), (home.path() + "\\c.pxt").c_str()) == kFileOk);
    BOOST_TEST(contentOf(home.path() + "/c.pxt") == "A");
    BOOST_TEST(!fs::exists(a));
}

BOOST_AUTO_TEST_CASE(copy_and_move_without_replace_leave_a_taken_name_alone) {
    using namespace PX_Platform;
    const int before = entries();
    // For copyFile the third argument set to true refuses a taken name, while moveFile refuses
    // when its third argument is false and reports a different code.
    BOOST_TEST(copyFile(a.c_str(), b.c_str(), true) == kErrFileExists);
    BOOST_TEST(copyFile(a.c_str(), taken.c_str(), true) == kErrFileExists);
    BOOST_TEST(moveFile(a.c_str(), b.c_str(), false) == kErrAlreadyExists);
    BOOST_TEST(moveFile(a.c_str(), taken.c_str(), false) == kErrAlreadyExists);
    BOOST_TEST(entries() == before); // no temporary file left
    BOOST_TEST(contentOf(a) == "A");
    BOOST_TEST(contentOf(b) == "B");
    BOOST_TEST(fs::is_symlink(taken));

    BOOST_TEST(copyFile(a.c_str(), b.c_str(), false) == kFileOk);
    BOOST_TEST(contentOf(b) == "A");
    BOOST_TEST(moveFile(a.c_str(), (home.path() + "/moved.pxt").c_str(), false) == kFileOk);
    BOOST_TEST(contentOf(home.path() + "/moved.pxt") == "A");
    BOOST_TEST(!fs::exists(a));
}

BOOST_AUTO_TEST_CASE(a_move_to_another_file_system_copies_and_removes) {
    using namespace PX_Platform;
    OtherDevice other;
    if (other.path.empty()) {
        BOOST_TEST_MESSAGE("no second file system here; case skipped");
        return;
    }
    const std::string there = other.path + "/a.pxt";
    // Crossing file systems, the move has to copy the data and then remove the source, leaving
    // only the new file.
    BOOST_TEST(moveFile(a.c_str(), there.c_str(), false) == kFileOk);
    BOOST_TEST(contentOf(there) == "A");
    BOOST_TEST(!fs::exists(a));
    // Back onto a taken name: refused, both files stay.
    BOOST_TEST(moveFile(there.c_str(), b.c_str(), false) == kErrAlreadyExists);
    BOOST_TEST(contentOf(there) == "A");
    BOOST_TEST(contentOf(b) == "B");
    // With replacement allowed, the cross-device move overwrites b and removes the source.
    BOOST_TEST(moveFile(there.c_str(), b.c_str(), true) == kFileOk);
    BOOST_TEST(contentOf(b) == "A");
    BOOST_TEST(!fs::exists(there));
}

BOOST_AUTO_TEST_SUITE_END()
