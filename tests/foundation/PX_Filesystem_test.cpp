/*
 * Exercises the virtual file tree, in which PX_Filesystem mounts other file systems at absolute
 * paths, hands each request to the mount whose path is a whole-segment prefix, passes on the rest
 * of the path and merges the answers back. Two in-memory doubles, a preset tree and a read-only
 * text file, test the routing alone, while a PX_PlatformFilesystem over a temporary folder tests
 * real files and paths that would leave its root. Exclude filters, replaceFile writing through
 * mounts and skipping unchanged content, and PX_FilesystemFactory building the standard tree over
 * the maker's folders are covered too. Failed opens show as error files that answer hasError
 * rather than as null handles.
 */
#include "PX_Files/PX_FileService.h"
#include "PX_Files/PX_Filesystem.h"
#include "PX_Files/PX_FilesystemFactory.h"
#include "PX_Files/PX_Folders.h"
#include "PX_Files/PX_PlatformFilesystem.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Short name for building the expected paths in the doubles below.
typedef PX_FilePath path;

// Runs f and returns the text of a C string it throws, or an empty string when nothing is thrown;
// failed library checks reach the cases below this way, with the checked expression in quotes.
template <typename F>
std::string assertionOf(F f) {
    try {
        f();
    } catch (const char* message) {
        return message;
    }
    return "";
}

// A read-only file over a text in memory.
class PX_VirtualMemoryFile : public PX_VirtualFile {
public:
    // Holds only the pointer, so the text must outlive the file, as string literals do.
    explicit PX_VirtualMemoryFile(const char* content) : mContent(content) {}
    // save always fails and load always succeeds, since the content is fixed.
    bool save() override { return false; }
    bool load() override { return true; }
    bool hasError() override { return false; }
    // The text's length serves as the end for origin 1 in seek.
    int64_t getSize() override { return static_cast<int64_t>(std::strlen(mContent)); }
    int32_t getDateModified(int32_t) override { return 0; }
    // Origins as in PX_File: 0 from the start, 1 back from the end by offset, 2 relative to the
    // position; other origins leave the position unchanged, and false means success.
    bool seek(int64_t offset, int32_t origin) override {
        if (origin == 0) mPosition = offset;
        if (origin == 1) mPosition = getSize() - offset;
        if (origin == 2) mPosition += offset;
        return false;
    }
    int64_t tell() override { return mPosition; }
    int64_t write(const void*, int64_t) override { return 0; }
    char* getContentBuffer() override { return const_cast<char*>(mContent); }

private:
    const char* mContent;
    int64_t mPosition = 0;
};

// Answers as if it held "Test.pxt", a folder "folder" and "folder/Test2.pxt".
class PX_TestPresetFileSystem : public PX_Filesystem {
protected:
    // Paths arrive relative to the mount with its prefix removed, so /presets/Test.pxt is asked as
    // Test.pxt.
    bool existsImpl(const PX_FilePath& p) override {
        return p == path("Test.pxt") || p == path("folder/Test2.pxt");
    }
    // Accepts the mount's root and the folder with or without a leading slash.
    bool isDirectoryImpl(const PX_FilePath& p) override {
        return p == path("") || p == path("/") || p == path("folder") || p == path("/folder");
    }
    // Matches by file name in any folder; for other names file stays empty, and the tree turns
    // that into an error file, as the cases below show.
    void openImpl(const PX_FilePath& p, boost::shared_ptr<PX_VirtualFile>& file, int32_t) override {
        if (p.filename() == path("Test.pxt") || p.filename() == path("Test2.pxt"))
            file = boost::make_shared<PX_VirtualMemoryFile>("preset file content");
    }
    // Entries come back mount-relative with a leading slash, and the tree puts the mount path
    // before them, giving /presets/Test.pxt.
    void listImpl(const PX_FilePath& p, std::vector<PX_FilePath>& list) override {
        if (p == path("")) {
            list.push_back(path("/Test.pxt"));
            list.push_back(path("/folder"));
        }
        // Matching by name covers both "folder" and "/folder".
        if (p.filename() == path("folder")) list.push_back(path("/folder/Test2.pxt"));
    }
};

// A fresh tree with only the preset double mounted, at /presets.
boost::shared_ptr<PX_Filesystem> createTestFilesystem() {
    boost::shared_ptr<PX_Filesystem> fs = PX_Filesystem::create();
    fs->mount("/presets", boost::make_shared<PX_TestPresetFileSystem>());
    return fs;
}

// Exclude filter: true hides the path, here any file named Test2.pxt in any folder.
bool excludeTest2(PX_FilePath p) {
    return p.filename() == path("Test2.pxt");
}

// Renders paths with '/' separators for comparison with expected lists.
std::vector<std::string> texts(const std::vector<PX_FilePath>& list) {
    std::vector<std::string> out;
    for (const PX_FilePath& p : list) out.push_back(p.c_str('/'));
    return out;
}

// A platform file system over a temporary folder with "testfile.txt" and
// "subfolder/subtestfile.txt", and a file outside it that no virtual path may reach.
struct PlatformFixture {
    PX_Test::TempHome home;
    std::string root;
    boost::shared_ptr<PX_Filesystem> fs;
    // The root ends in its own folder, with secret.txt one level above it, so escaping paths have
    // a real target to miss.
    PlatformFixture() : root(home.path() + "/test_platform_filesystem_Marlo.data") {
        home.writeFile("test_platform_filesystem_Marlo.data/testfile.txt",
                       "some test content\nsecond line\n");
        home.writeFile("test_platform_filesystem_Marlo.data/subfolder/subtestfile.txt",
                       "some test2 content\nsecond2 line\n");
        home.writeFile("secret.txt", "outside the root");
        // Paths given to this file system are taken relative to the root folder.
        fs = boost::make_shared<PX_PlatformFilesystem>(root.c_str());
    }
};

// A factory whose presets and support folders are given.
class PX_TestFilesystemFactory : public PX_FilesystemFactory {
public:
    // Stores both folders; the overrides ignore their name arguments.
    PX_TestFilesystemFactory(const std::string& support, const std::string& presets)
        : mSupport(support.c_str()), mPresets(presets.c_str()) {}
    PX_String getPresetsFolder(const PX_String&, const PX_String&) override { return mPresets; }
    PX_String getSupportFolder(const PX_String&) override { return mSupport; }

private:
    PX_String mSupport, mPresets;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_Filesystem_tests)

BOOST_AUTO_TEST_CASE(requests_are_routed_to_the_mount_with_the_rest_of_the_path) {
    auto fs = createTestFilesystem();
    BOOST_CHECK(fs->exists("/presets/Test.pxt"));
    BOOST_CHECK(fs->exists("/presets/folder/Test2.pxt"));
    BOOST_CHECK(!fs->exists("/presets/NoTest.pxt"));
    BOOST_CHECK(fs->isDirectory("/presets")); // the mount is asked about the empty path
    BOOST_CHECK(fs->isDirectory("/presets/folder"));
    BOOST_CHECK(!fs->isDirectory("/presets/Test.pxt"));
    BOOST_CHECK(!fs->isDirectory("/presets/folder/Test2.pxt"));
    BOOST_CHECK(!fs->exists("/presets2/Test.pxt")); // shares characters, not a segment
    BOOST_CHECK(!fs->exists("presets/Test.pxt"));   // a relative path only matches itself
}

BOOST_AUTO_TEST_CASE(opening_never_answers_null) {
    auto fs = createTestFilesystem();
    auto f = fs->open("/presets/Test.pxt", PX_Filesystem::kRead);
    BOOST_REQUIRE(f.get() != nullptr);
    BOOST_CHECK_EQUAL(std::string(f->getContentBuffer()), "preset file content");
    // charAt counts negative indexes back from the end, so -1 is the last 't' of "preset file
    // content", and an index past the end gives 0.
    BOOST_CHECK_EQUAL(f->charAt(-1), 't');
    BOOST_CHECK_EQUAL(f->charAt(0), 'p');
    BOOST_CHECK_EQUAL(f->charAt(100), 0);
    // The mount has no such file, so openImpl leaves the handle empty and the tree answers with an
    // error file instead of null.
    auto f2 = fs->open("/presets/DOESNOTEXIST", PX_Filesystem::kRead);
    BOOST_REQUIRE(f2.get() != nullptr);
    BOOST_CHECK(f2->hasError());
    // A path under no mount gives an error file as well, in write mode too.
    BOOST_CHECK(fs->open("/elsewhere", PX_Filesystem::kWrite)->hasError());
}

BOOST_AUTO_TEST_CASE(the_error_file_refuses_everything_but_its_error) {
    // The handle type the tree answers with when an open fails.
    PX_VirtualErrorFile f;
    BOOST_CHECK(f.hasError());
    BOOST_CHECK(!f.save());
    BOOST_CHECK(!f.load());
    // charAt and fprintf check hasError first and return quietly; every other call fails its
    // check, and the check's message names the failed condition.
    BOOST_CHECK_EQUAL(f.charAt(0), 0);
    f.fprintf(10, "%d", 5); // stopped by hasError
    for (const std::string& message :
         {assertionOf([&] { f.getSize(); }), assertionOf([&] { f.getDateModified(0); }),
          assertionOf([&] { f.seek(0, 0); }), assertionOf([&] { f.tell(); }),
          assertionOf([&] { f.write("x", 1); }), assertionOf([&] { f.getContentBuffer(); })})
        BOOST_CHECK(message.find("\"!hasError()\"") != std::string::npos);
}

BOOST_AUTO_TEST_CASE(listing_shows_mount_points_once_and_hands_nested_mounts_on) {
    auto fs = createTestFilesystem();
    // Nothing but the mount lives at the root, so the listing holds just its first segment.
    BOOST_CHECK(texts(fs->list("/")) == std::vector<std::string>{"/presets"});
    fs->mount("/presets/subfs", createTestFilesystem());
    // The nested mount lies below /presets, so the root still shows that segment only once.
    BOOST_CHECK(texts(fs->list("/")) == std::vector<std::string>{"/presets"});
    // The nested mount shows in the mounted file system's own listing.
    BOOST_CHECK((texts(fs->list("/presets")) ==
                 std::vector<std::string>{"/presets/Test.pxt", "/presets/folder", "/presets/subfs"}));
    // A tree without the nested mount lists only the double's two entries, so subfs above comes
    // from the outer tree's second mount.
    BOOST_CHECK((texts(createTestFilesystem()->list("/presets")) ==
                 std::vector<std::string>{"/presets/Test.pxt", "/presets/folder"}));
    BOOST_CHECK(
        (texts(fs->list("/presets/folder")) == std::vector<std::string>{"/presets/folder/Test2.pxt"}));

    auto outer = createTestFilesystem();
    outer->mount("/presets2", createTestFilesystem());
    // The inner tree's own mount point, /presets, shows below the outer mount as
    // /presets2/presets.
    BOOST_CHECK(texts(outer->list("/presets2")) == std::vector<std::string>{"/presets2/presets"});
    outer->mount("/presets2/presets3", createTestFilesystem());
    // A mount on the outer tree at /presets2/presets3 joins the entries listed from the inner
    // tree.
    BOOST_CHECK((texts(outer->list("/presets2")) ==
                 std::vector<std::string>{"/presets2/presets", "/presets2/presets3"}));
    // The root shows the outer tree's own two mounts; the inner tree's /presets stays below
    // /presets2.
    BOOST_CHECK((texts(outer->list("/")) == std::vector<std::string>{"/presets", "/presets2"}));

    // A mount deeper below the listed folder shows as its first segments beyond it plus one.
    auto deep = PX_Filesystem::create();
    deep->mount("/a/b/c/d", createTestFilesystem());
    BOOST_CHECK(texts(deep->list("/")) == std::vector<std::string>{"/a/b"});
    // An empty path lists the same as "/".
    BOOST_CHECK(texts(deep->list("")) == std::vector<std::string>{"/a/b"});
}

BOOST_AUTO_TEST_CASE(filters_hide_paths_from_exists_and_listings) {
    auto fs = createTestFilesystem();
    BOOST_CHECK(fs->exists("/presets/folder/Test2.pxt"));
    // The filter is added to the outer tree and applies to paths answered by its mount.
    fs->addExcludeFilter(&excludeTest2);
    BOOST_CHECK(fs->list("/presets/folder").empty());
    BOOST_CHECK(!fs->exists("/presets/folder/Test2.pxt"));
    BOOST_CHECK(!fs->isDirectory("/presets/folder/Test2.pxt"));
    BOOST_CHECK(fs->exists("/presets/Test.pxt"));
    // An excluded path fails the library's check instead of giving an error file.
    std::string message = assertionOf([&] { fs->open("/presets/folder/Test2.pxt", PX_Filesystem::kRead); });
    BOOST_CHECK(message.find("\"!isExcluded(p)\"") != std::string::npos);
    // replaceFile answers false instead of writing past the filter.
    BOOST_CHECK(!fs->replaceFile("/presets/folder/Test2.pxt", "x", 1));
}

BOOST_FIXTURE_TEST_CASE(a_platform_file_system_maps_paths_below_its_root, PlatformFixture) {
    // Paths are relative to the root folder; no leading slash is needed.
    BOOST_CHECK(fs->exists("testfile.txt"));
    BOOST_CHECK(fs->exists("subfolder"));
    BOOST_CHECK(fs->exists("subfolder/subtestfile.txt"));
    BOOST_CHECK(!fs->exists("notexists.txt"));
    BOOST_CHECK(!fs->isDirectory("testfile.txt"));
    BOOST_CHECK(fs->isDirectory("subfolder"));
    BOOST_CHECK(!fs->isDirectory("subfolder/subtestfile.txt"));
    BOOST_CHECK(fs->exists("") && fs->isDirectory("/")); // the root itself
    // Listing gives root-relative paths without a leading slash, subfolder before testfile.txt.
    BOOST_CHECK((texts(fs->list("/")) == std::vector<std::string>{"subfolder", "testfile.txt"}));
    BOOST_CHECK(texts(fs->list("subfolder")) == std::vector<std::string>{"subfolder/subtestfile.txt"});

    auto file = fs->open("subfolder/subtestfile.txt", PX_Filesystem::kRead);
    BOOST_REQUIRE(!file->hasError());
    // load reads the file into the content buffer that getContentBuffer then shows as a C string.
    BOOST_CHECK(file->load());
    BOOST_CHECK(!file->save()); // read mode
    BOOST_CHECK_EQUAL(std::string(file->getContentBuffer()), "some test2 content\nsecond2 line\n");
    // 19 bytes for the first line and 13 for the second: 32 in all.
    BOOST_CHECK_EQUAL(file->getSize(), 32);
    // -1 is the final newline and -2 the 'e' ending "line".
    BOOST_CHECK_EQUAL(file->charAt(-1), '\n');
    BOOST_CHECK_EQUAL(file->charAt(-2), 'e');
    BOOST_CHECK_GT(file->getDateModified(0), 1);
    BOOST_CHECK_EQUAL(file->getDateModified(1), 0);
    // seek returns false on success and true once the file is in error.
    BOOST_CHECK(!file->seek(5, 0));
    BOOST_CHECK_EQUAL(file->tell(), 5);
    BOOST_CHECK_EQUAL(file->write("x", 1), 0); // a read-only handle: the file is in error from now on
    BOOST_CHECK(file->hasError());
    // In error the file drops its content and size, and seek fails.
    BOOST_CHECK(file->getContentBuffer() == nullptr);
    BOOST_CHECK_EQUAL(file->getSize(), 0);
    BOOST_CHECK(file->seek(0, 0));
}

BOOST_FIXTURE_TEST_CASE(opening_for_writing_creates_an_empty_file, PlatformFixture) {
    // Write mode creates the file at once and starts with empty content.
    BOOST_CHECK_EQUAL(std::string(fs->open("newtestfile.txt", PX_Filesystem::kWrite)->getContentBuffer()),
                      "");
    BOOST_CHECK(fs->exists("newtestfile.txt"));
    auto fresh = fs->open("newtestfile.txt", PX_Filesystem::kWrite);
    BOOST_CHECK(fresh->save()); // a fresh file saves nothing and so shows that it is writable

    // The capture starts here so both failed opens below are seen.
    PX_Test::LogCapture log;
    auto missing = fs->open("missing.txt", PX_Filesystem::kRead);
    BOOST_CHECK(missing->hasError());
    BOOST_CHECK(log.contains("Failed to open file"));
    BOOST_CHECK(fs->open("no/such/folder.txt", PX_Filesystem::kWrite)->hasError());
    BOOST_CHECK(log.contains("Failed to create file"));
    BOOST_CHECK(fs->open("subfolder", PX_Filesystem::kRead)->hasError()); // a folder is no file
}

BOOST_FIXTURE_TEST_CASE(written_text_survives_a_save_and_is_cut_at_maxLen, PlatformFixture) {
    {
        // The braces end the handle's life before the file is read back from disk at the end.
        auto file = fs->open("written.txt", PX_Filesystem::kWrite);
        // The formatted line is 27 bytes, and the position moves past it.
        file->fprintf(64, "#PX=%d name=%s gain=%f\n", 3, "Marlo", 0.5);
        BOOST_CHECK_EQUAL(file->tell(), 27);
        // The content is the whole file whatever the position, so saving it writes back the same bytes.
        BOOST_CHECK(file->save());
        BOOST_CHECK_EQUAL(file->tell(), 27);
        BOOST_CHECK_EQUAL(std::string(file->getContentBuffer()), "#PX=3 name=Marlo gain=0.50\n");
        PX_Test::LogCapture log;
        // A maxLen of 6 leaves room for 5 characters, so only "01234" is added, and the overflow
        // is logged.
        file->fprintf(6, "%s", "0123456789");
        BOOST_CHECK(log.contains("fprintv: length exceeded maxLen!"));
    }
    // The truncated text written after the save still reaches the file, right after the saved
    // line.
    BOOST_CHECK_EQUAL(home.readFile("test_platform_filesystem_Marlo.data/written.txt"),
                      "#PX=3 name=Marlo gain=0.50\n01234");
}

BOOST_FIXTURE_TEST_CASE(paths_that_could_leave_the_root_never_reach_the_system, PlatformFixture) {
    PX_Test::LogCapture log;
    // The file outside the root exists, so no refusal below can come from a missing target.
    BOOST_REQUIRE(std::filesystem::exists(home.path() + "/secret.txt"));
    for (const char* escaping :
         {"../secret.txt", "subfolder/../../secret.txt", "./testfile.txt", "subfolder//subtestfile.txt"}) {
        BOOST_TEST_CONTEXT(escaping) {
            BOOST_CHECK(!fs->exists(escaping));
            BOOST_CHECK(fs->open(escaping, PX_Filesystem::kRead)->hasError());
            BOOST_CHECK(!fs->replaceFile(escaping, "x", 1));
        }
    }
    // Listing ".." answers nothing rather than the home folder.
    BOOST_CHECK(fs->list("..").empty());
    BOOST_CHECK(fs->open("../escaped.txt", PX_Filesystem::kWrite)->hasError());
    // Write mode would create the file, so the refusal is seen by its absence on disk.
    BOOST_CHECK(!std::filesystem::exists(home.path() + "/escaped.txt"));
    BOOST_CHECK_EQUAL(home.readFile("secret.txt"), "outside the root");
    BOOST_CHECK(log.contains("ERROR: refusing path"));

    // Through a mount the same holds: the root's ".." stays below the mount.
    auto tree = PX_Filesystem::create();
    tree->mount("/patches", fs);
    BOOST_CHECK(!tree->exists("/patches/../secret.txt"));
    BOOST_CHECK(tree->exists("/patches/testfile.txt"));

    // A file system without a full root answers nothing, rather than paths from the system's root.
    auto rootless = boost::make_shared<PX_PlatformFilesystem>("");
    BOOST_CHECK(!rootless->exists("/etc"));
    BOOST_CHECK(rootless->list("/").empty());
    BOOST_CHECK(rootless->open("/etc/hostname", PX_Filesystem::kRead)->hasError());
}

BOOST_FIXTURE_TEST_CASE(replaceFile_writes_through_the_mounts, PlatformFixture) {
    auto tree = PX_Filesystem::create();
    // Mounted below /support, so /support/name reaches root/name.
    tree->mount("/support", fs);
    const std::string text = "0 74 1 0 127\n";
    // replaceFile creates a file that did not exist yet.
    BOOST_CHECK(tree->replaceFile("/support/com.navo.Marlo.midiassign.txt", text.data(),
                                  static_cast<int64_t>(text.size())));
    BOOST_CHECK_EQUAL(home.readFile("test_platform_filesystem_Marlo.data/com.navo.Marlo.midiassign.txt"),
                      text);
    BOOST_CHECK(tree->replaceFile("/support/testfile.txt", "new", 3));
    BOOST_CHECK_EQUAL(home.readFile("test_platform_filesystem_Marlo.data/testfile.txt"), "new");
    BOOST_CHECK(!tree->replaceFile("/nowhere/x.txt", "x", 1)); // no file system there writes files
}

BOOST_FIXTURE_TEST_CASE(replaceFile_leaves_a_file_that_holds_the_bytes_already_unwritten, PlatformFixture) {
    auto tree = PX_Filesystem::create();
    tree->mount("/support", fs);
    const std::string path = root + "/testfile.txt";
    // The file's identity: a write goes through a new file renamed over the old one.
    auto inode = [&] {
        struct stat st {};
        BOOST_REQUIRE(::stat(path.c_str(), &st) == 0);
        return st.st_ino;
    };
    const std::string text = home.readFile("test_platform_filesystem_Marlo.data/testfile.txt");
    // With the same bytes, replaceFile answers true and leaves the file itself in place.
    const auto before = inode();
    BOOST_CHECK(tree->replaceFile("/support/testfile.txt", text.data(), static_cast<int64_t>(text.size())));
    BOOST_CHECK(inode() == before);
    const std::string longer = text + "x"; // the same head, one byte more
    BOOST_CHECK(
        tree->replaceFile("/support/testfile.txt", longer.data(), static_cast<int64_t>(longer.size())));
    // One more byte means a new file renamed over the old one, and so a new inode.
    const auto rewritten = inode();
    BOOST_CHECK(rewritten != before);
    std::string changed = longer;
    changed[0] = 'S'; // the same size, one byte changed
    BOOST_CHECK(
        tree->replaceFile("/support/testfile.txt", changed.data(), static_cast<int64_t>(changed.size())));
    // Equal size is not enough: one differing byte also brings a new file.
    BOOST_CHECK(inode() != rewritten);
    BOOST_CHECK_EQUAL(home.readFile("test_platform_filesystem_Marlo.data/testfile.txt"), changed);
    // The first empty write replaces the content; the second finds the file already empty and
    // leaves it.
    BOOST_CHECK(tree->replaceFile("/support/testfile.txt", "", 0));
    const auto emptied = inode();
    BOOST_CHECK(tree->replaceFile("/support/testfile.txt", "", 0));
    BOOST_CHECK(inode() == emptied);
    BOOST_CHECK(home.readFile("test_platform_filesystem_Marlo.data/testfile.txt").empty());
}

BOOST_AUTO_TEST_CASE(the_factory_mounts_presets_and_support_and_makes_midi_programs) {
    PX_Test::TempHome home;
    std::string folder = home.path() + "/test_filesystem_factory_Marlo.data";
    std::filesystem::create_directories(folder + "/support");
    std::filesystem::create_directories(folder + "/patches");
    // The library folder is set for the whole process, so it is cleared again at the end of the
    // case.
    PX_setLibraryFolder(home.path().c_str());
    PX_TestFilesystemFactory factory(folder + "/support", folder + "/patches");
    // Building mounts the given folders and makes a MIDI Programs folder in the presets folder on
    // disk.
    auto fs = factory.buildFilesystem(PX_String("Test"), PX_String("Test"));
    BOOST_CHECK(fs->exists("/patches"));
    BOOST_CHECK(fs->exists("/patches/MIDI Programs"));
    BOOST_CHECK(std::filesystem::is_directory(folder + "/patches/MIDI Programs"));
    BOOST_CHECK(fs->exists("/support"));
    BOOST_CHECK(fs->exists("/module-patches"));

    // Without its presets folder "/patches" is an empty file system.
    PX_TestFilesystemFactory withoutPresets(folder + "/support", folder + "/missing");
    // A missing presets folder is neither created nor mounted.
    auto fs2 = withoutPresets.buildFilesystem(PX_String("Test"), PX_String("Test"));
    BOOST_CHECK(!fs2->exists("/patches"));
    BOOST_CHECK(!std::filesystem::exists(folder + "/missing"));
    PX_setLibraryFolder(nullptr);
}

BOOST_AUTO_TEST_CASE(the_standard_tree_lies_over_the_makers_folders) {
    PX_Test::TempHome home;
    // Only the library folder is given; the default factory finds the maker's folders below the
    // home's .local/share.
    PX_setLibraryFolder(home.path().c_str());
    PX_FilesystemFactory factory;
    auto fs = factory.buildFilesystem(PX_String("Marlo"), PX_String("Marlo"));
    // Cleared straight after the build, the only call that needs it.
    PX_setLibraryFolder(nullptr);
    // The mounts list in this order, not sorted by name.
    BOOST_CHECK((texts(fs->list("/")) ==
                 std::vector<std::string>{"/module-patches", "/patches", "/support", "/data"}));
    BOOST_CHECK(fs->exists("/patches"));
    BOOST_CHECK(fs->isDirectory("/patches/MIDI Programs"));
    BOOST_CHECK(fs->exists("/support"));
    BOOST_CHECK(fs->isDirectory("/data"));
    std::string share = home.path() + "/.local/share/navo";
    // Building also made the preset subfolder and the data folder on disk.
    BOOST_CHECK(std::filesystem::is_directory(share + "/Presets/Marlo/MIDI Programs"));
    BOOST_CHECK(std::filesystem::is_directory(share + "/Marlo/Data"));

    // "/support" and "/module-patches" are the same folder; ".svn" never shows.
    home.writeFile(".local/share/navo/Support/com.navo.Marlo.Preferences.txt", "x");
    // .svn is a real folder inside Support, yet the listing and exists both skip it.
    std::filesystem::create_directories(share + "/Support/.svn");
    BOOST_CHECK(texts(fs->list("/support")) ==
                std::vector<std::string>{"/support/com.navo.Marlo.Preferences.txt"});
    BOOST_CHECK(fs->exists("/module-patches/com.navo.Marlo.Preferences.txt"));
    BOOST_CHECK(!fs->exists("/support/.svn"));
    // Opening with mode 0 reads the file written above.
    BOOST_CHECK_EQUAL(std::string(fs->open("/support/com.navo.Marlo.Preferences.txt", 0)->getContentBuffer()),
                      "x");
}

BOOST_AUTO_TEST_SUITE_END()
