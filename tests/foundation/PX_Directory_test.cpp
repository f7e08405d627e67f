/*
 * Exercises directory navigation and listing over a real temporary folder tree. The fixture builds
 * a file, two folders and two symbolic links named "*.lnk" that act as shortcuts, then opens a
 * PX_Directory on the home folder in framework path form. The cases check how exists,
 * enterSubdirectory, getFile and createFile treat files, folders and shortcuts, and which numeric
 * codes they return. They also check that createFile raises a single user notice across repeated
 * failures. The last case walks a folder with PX_DirectoryIterator: the caller owns and deletes
 * each returned entry, and an optional filter narrows what is returned.
 */
#include "PX_Files/PX_Directory.h"
#include "PX_Files/PX_DirectoryIterator.h"
#include "PX_Files/PX_Folders.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Converts a native path into the framework's own path form, which is what PX_Directory and the
// expected values compare against.
PX_String framework(const std::string& systemPath) {
    return PX_FileObject::fromSystemPath(systemPath);
}

std::string text(const PX_String& s) {
    return s.toUtf8();
}

// A temporary home holding a file, a folder, a shortcut (symbolic link "*.lnk") to a folder and
// a shortcut named with an extension.
struct FolderFixture {
    PX_Test::TempHome home;
    PX_Directory folder;
    FolderFixture() : folder(framework(home.path())) {
        home.writeFile("file", "content");
        home.writeFile("sub/inner.txt", "x");
        home.writeFile("elsewhere/there.txt", "x");
        // target.lnk points at a folder and notes.txt.lnk at a file, so that lookups of "target"
        // and "notes.txt" can test shortcut resolution with and without an extension.
        symlink((home.path() + "/elsewhere").c_str(), (home.path() + "/target.lnk").c_str());
        symlink((home.path() + "/file").c_str(), (home.path() + "/notes.txt.lnk").c_str());
    }
    // Framework-form path of an entry under the home folder; an empty argument gives the home
    // folder itself with its trailing separator.
    std::string at(const std::string& relative) const {
        return text(framework(home.path() + "/" + relative));
    }
};

// Filter for PX_DirectoryIterator that keeps only folder entries.
bool foldersOnly(PX_FileObject* entry) {
    return entry->getType() == PX_FileObject::kFolder;
}

} // namespace

BOOST_FIXTURE_TEST_SUITE(PX_Directory_tests, FolderFixture)

BOOST_AUTO_TEST_CASE(a_folder_path_always_ends_with_a_backslash) {
    BOOST_CHECK_EQUAL(text(folder.path()), at(""));
    // A trailing forward slash is not treated as a separator: a backslash is still appended after
    // it.
    BOOST_CHECK_EQUAL(text(PX_Directory(PX_String("\\a/")).path()), "\\a/\\");
    PX_String name;
    PX_Directory(PX_String("\\a")).getName(name);
    BOOST_CHECK_EQUAL(text(name), "a");
}

BOOST_AUTO_TEST_CASE(exists_reports_kind_and_lets_a_shortcut_stand_in_for_a_name_without_extension) {
    // Starting isFolder at true shows that exists writes false for files rather than leaving the
    // flag alone.
    bool isFolder = true;
    BOOST_CHECK(folder.exists(PX_String("file"), &isFolder));
    BOOST_CHECK(!isFolder);
    BOOST_CHECK(folder.exists(PX_String("sub"), &isFolder));
    BOOST_CHECK(isFolder);
    BOOST_CHECK(!folder.exists(PX_String("missing")));
    isFolder = true;
    BOOST_CHECK(folder.exists(PX_String("target"), &isFolder)); // only target.lnk is there
    BOOST_CHECK(!isFolder);
    BOOST_CHECK(folder.exists(PX_String("target.lnk"), &isFolder));
    BOOST_CHECK(!isFolder);                              // a shortcut is a file, whatever its target
    BOOST_CHECK(!folder.exists(PX_String("notes.txt"))); // with an extension no shortcut is looked for
}

BOOST_AUTO_TEST_CASE(entering_sub_folders) {
    // The create flag does not help when the name is taken by a file or a shortcut. The call fails
    // with 80 and the path stays put, as the next check shows.
    BOOST_CHECK_EQUAL(folder.enterSubdirectory(PX_String("file"), true), 80);
    BOOST_CHECK_EQUAL(folder.enterSubdirectory(PX_String("target"), true), 80); // a shortcut is no folder
    BOOST_CHECK_EQUAL(text(folder.path()), at(""));
    // Without the create flag, a missing name gives 2 and nothing is made on disk.
    BOOST_CHECK_EQUAL(folder.enterSubdirectory(PX_String("missing"), false), 2);
    BOOST_CHECK(!std::filesystem::exists(home.path() + "/missing"));
    BOOST_CHECK_EQUAL(folder.createSubdirectory(PX_String("sub")), 183);

    // Works on a copy so that folder stays at the home path for the steps that follow.
    PX_Directory made(folder);
    BOOST_CHECK_EQUAL(made.enterSubdirectory(PX_String("made"), true), 0);
    BOOST_CHECK_EQUAL(text(made.path()), at("made/"));
    BOOST_CHECK(std::filesystem::is_directory(home.path() + "/made"));
    BOOST_CHECK_EQUAL(folder.enterSubdirectory(PX_String("sub"), false), 0);
    BOOST_CHECK_EQUAL(text(folder.path()), at("sub/"));
    BOOST_CHECK_EQUAL(folder.moveToParent(), 0);
    BOOST_CHECK_EQUAL(text(folder.path()), at(""));
}

BOOST_AUTO_TEST_CASE(getFile_names_files_and_shortcuts_but_not_folders) {
    PX_File file;
    // A folder name is refused with 2 even when creation is allowed.
    BOOST_CHECK_EQUAL(folder.getFile(PX_String("sub"), file, true), 2);
    BOOST_CHECK_EQUAL(folder.getFile(PX_String("file"), file, false), 0);
    BOOST_CHECK_EQUAL(text(file.path()), at("file"));
    BOOST_CHECK_EQUAL(folder.getFile(PX_String("target"), file, false), 0);
    BOOST_CHECK_EQUAL(text(file.path()), at("target")); // names the missing file, not the shortcut
    // The same missing name gives 2 without the create flag and 0 with it, and only the second
    // call makes the file on disk.
    BOOST_CHECK_EQUAL(folder.getFile(PX_String("new.txt"), file, false), 2);
    BOOST_CHECK_EQUAL(folder.getFile(PX_String("new.txt"), file, true), 0);
    BOOST_CHECK(std::filesystem::is_regular_file(home.path() + "/new.txt"));
}

BOOST_AUTO_TEST_CASE(creating_an_existing_file_without_overwrite_gives_5_and_one_notice) {
    PX_Test::NotifierCapture boxes;
    // Clears whatever file notices earlier tests recorded, so exactly the failures below are
    // counted.
    PX_resetFileMessages();
    PX_File file;
    BOOST_CHECK_EQUAL(folder.createFile(PX_String("made.txt"), file, false), 0);
    BOOST_CHECK_EQUAL(text(file.path()), at("made.txt"));
    BOOST_CHECK_EQUAL(folder.createFile(PX_String("made.txt"), file, false), 5);
    // This second failure, into a folder that does not exist, still returns 5 but adds no new
    // notice. Only the first failure produces a box, and its text names made.txt.
    BOOST_CHECK_EQUAL(folder.createFile(PX_String("no/such/folder.txt"), file, false), 5);
    BOOST_REQUIRE_EQUAL(boxes.boxes().size(), 1u);
    BOOST_CHECK_EQUAL(boxes.boxes()[0].title, "navo Error 1");
    BOOST_CHECK_EQUAL(boxes.boxes()[0].text,
                      "file couldn't be created to " + home.path() +
                          "/made.txt - this is most likely a problem with file permissions.Check out the FAQ "
                          "section on our web site to solve file permisson issues.");
    // Overwriting empties the file.
    BOOST_CHECK_EQUAL(folder.createFile(PX_String("file"), file, true), 0);
    BOOST_CHECK_EQUAL(home.readFile("file"), "");
}

BOOST_AUTO_TEST_CASE(walking_a_folder_yields_files_folders_and_shortcut_targets_in_name_order) {
    home.writeFile("walk/a.txt", "x");
    home.writeFile("walk/sub/x.txt", "x");
    // A plain file with a .lnk name that is not a symbolic link, to see how an unresolvable
    // shortcut is listed.
    home.writeFile("walk/broken.lnk", "not a link");
    symlink((home.path() + "/elsewhere").c_str(), (home.path() + "/walk/z.lnk").c_str());
    PX_Directory walked(framework(home.path() + "/walk"));

    struct Seen {
        std::string path, type;
    };
    std::vector<Seen> seen;
    PX_DirectoryIterator it(&walked, nullptr);
    // next hands ownership of each entry to the caller, hence the unique_ptr.
    while (PX_FileObject* entry = it.next()) {
        std::unique_ptr<PX_FileObject> owned(entry);
        seen.push_back({text(entry->path()), entry->getTypeName()});
    }
    // Once exhausted, the iterator keeps returning null.
    BOOST_CHECK(it.next() == nullptr);
    BOOST_REQUIRE_EQUAL(seen.size(), 4u);
    BOOST_CHECK_EQUAL(seen[0].path, at("walk/a.txt"));
    BOOST_CHECK_EQUAL(seen[0].type, "File");
    BOOST_CHECK_EQUAL(seen[1].path, at("walk/broken.lnk")); // a shortcut that does not resolve
    BOOST_CHECK_EQUAL(seen[1].type, "File");
    // Listing is in name order (a.txt, broken.lnk, sub, z.lnk), with z.lnk replaced by the folder
    // it points to.
    BOOST_CHECK_EQUAL(seen[2].path, at("walk/sub/"));
    BOOST_CHECK_EQUAL(seen[2].type, "Directory");
    BOOST_CHECK_EQUAL(seen[3].path, at("elsewhere/")); // the shortcut's target
    BOOST_CHECK_EQUAL(seen[3].type, "Directory");

    PX_DirectoryIterator filtered(&walked, &foldersOnly);
    int folders = 0;
    while (PX_FileObject* entry = filtered.next()) {
        ++folders;
        delete entry;
    }
    // The filter keeps sub and the shortcut's target folder, so two of the four entries pass.
    BOOST_CHECK_EQUAL(folders, 2);

    PX_Directory missing(framework(home.path() + "/missing"));
    // A folder that does not exist yields no entries at all, rather than an error.
    PX_DirectoryIterator nothing(&missing, nullptr);
    BOOST_CHECK(nothing.next() == nullptr);
}

BOOST_AUTO_TEST_SUITE_END()
