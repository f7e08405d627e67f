/*
 * Exercises the file layer against real files in a temporary home folder: PX_File reading,
 * writing, seeking and opening, the once-per-process failure notice, last-write dates, path naming
 * and parent lookup on PX_Directory, kind detection and removal through PX_FileObject, and
 * whole-file replacement by PX_File::replaceContent. Each case builds its own PX_Test::TempHome
 * and reaches it through inHome, which turns a system path into the library's own path form.
 * Results are compared as numeric error codes, with 0 meaning success throughout. Cases that touch
 * process-wide state, such as the notice flag, resource limits or signal handlers, reset or
 * restore it themselves.
 */
#include "PX_Files/PX_Directory.h"
#include "PX_Files/PX_File.h"
#include "PX_Files/PX_Folders.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds a library path for a file below the temporary home; relative may hold '/' subfolders as
// given to writeFile, since it is appended to the system path before the conversion.
PX_String inHome(const PX_Test::TempHome& home, const std::string& relative) {
    return PX_FileObject::fromSystemPath(home.path() + "/" + relative);
}

// Counts the entries of /proc/self/fd, which include "." and ".." and the descriptor opendir holds
// itself, so the result only serves to compare two counts taken the same way.
int openDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir)) ++count;
        closedir(dir);
    }
    return count;
}

// Reads the whole file through its own size, seek and readBytes, trimming to the bytes actually
// read; return codes go unchecked and the position is left at the end.
std::string readAll(PX_File& file) {
    int64_t size = 0;
    file.size(size);
    std::string bytes(static_cast<size_t>(size), '\0');
    uint32_t got = 0;
    file.seek(0, 0);
    file.readBytes(bytes.data(), static_cast<uint32_t>(size), got);
    bytes.resize(got);
    return bytes;
}

// The files a folder holds, hidden ones included.
size_t entriesIn(const std::string& folder) {
    // directory_iterator never yields "." or "..", so a folder holding a single file gives 1.
    size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(folder); it != std::filesystem::directory_iterator();
         ++it)
        ++n;
    return n;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_File_tests)

BOOST_AUTO_TEST_CASE(reads_writes_and_seeks_by_origin) {
    PX_Test::TempHome home;
    home.writeFile("f.bin", "0123456789");
    PX_File file(inHome(home, "f.bin"));
    // Mode 2 allows both reading and writing, as the write below shows, while mode 0 further down
    // only allows reading.
    BOOST_REQUIRE_EQUAL(file.open(2), 0);
    int64_t size = 0, position = 0;
    BOOST_CHECK_EQUAL(file.size(size), 0);
    BOOST_CHECK_EQUAL(size, 10);

    char buffer[8] = {};
    uint32_t got = 0;
    BOOST_CHECK_EQUAL(file.seek(3, 0), 0); // from the start
    BOOST_CHECK_EQUAL(file.readBytes(buffer, 4, got), 0);
    BOOST_CHECK_EQUAL(std::string(buffer, got), "3456");
    BOOST_CHECK_EQUAL(file.tell(position), 0);
    // Seek to 3, then 4 bytes read, gives 7.
    BOOST_CHECK_EQUAL(position, 7);
    BOOST_CHECK_EQUAL(file.seek(-2, 1), 0); // from the end
    file.tell(position);
    // Size 10 minus 2 from the end gives 8; the next seek goes 5 back from there to 3.
    BOOST_CHECK_EQUAL(position, 8);
    BOOST_CHECK_EQUAL(file.seek(-5, 2), 0); // from the current position
    file.tell(position);
    BOOST_CHECK_EQUAL(position, 3);
    BOOST_CHECK_EQUAL(file.seek(4, 9), 0); // any other origin counts from the start
    file.tell(position);
    BOOST_CHECK_EQUAL(position, 4);
    // Reading 8 bytes from position 4 of a 10-byte file yields only bytes 4 to 9, and the call
    // still returns 0.
    BOOST_CHECK_EQUAL(file.readBytes(buffer, 8, got), 0); // short read at the end of the file
    BOOST_CHECK_EQUAL(got, 6u);

    uint32_t put = 0;
    // Moves to the end, so the two bytes append and the file grows from 10 to 12 bytes.
    file.seek(0, 1);
    BOOST_CHECK_EQUAL(file.write("AB", 2, put), 0);
    BOOST_CHECK_EQUAL(put, 2u);
    BOOST_CHECK_EQUAL(readAll(file), "0123456789AB");
    BOOST_CHECK_EQUAL(file.seek(-1, 0), 87); // before the start: invalid parameter
    BOOST_CHECK_EQUAL(file.close(), 0);
    BOOST_CHECK(!file.isOpen());
    BOOST_CHECK_EQUAL(file.close(), 6); // not open: invalid handle
    // Reading a closed file gives the same code as closing it a second time.
    BOOST_CHECK_EQUAL(file.readBytes(buffer, 1, got), 6);

    PX_File reader(inHome(home, "f.bin"));
    BOOST_REQUIRE_EQUAL(reader.open(0), 0);
    BOOST_CHECK_EQUAL(reader.write("x", 1, put), 6); // read access only
    reader.close();
}

BOOST_AUTO_TEST_CASE(opening_an_open_file_closes_its_handle_first) {
    PX_Test::TempHome home;
    home.writeFile("f.txt", "x");
    PX_File file(inHome(home, "f.txt"));
    // Counted before the first open, so only this file's descriptor makes the difference: five
    // opens leave one more descriptor, not five.
    int before = openDescriptors();
    for (int i = 0; i < 5; ++i) BOOST_REQUIRE_EQUAL(file.open(0), 0);
    BOOST_CHECK_EQUAL(openDescriptors(), before + 1);
    file.close();
    BOOST_CHECK_EQUAL(openDescriptors(), before);
}

BOOST_AUTO_TEST_CASE(a_failed_open_shows_the_permission_notice_once_per_process) {
    PX_Test::TempHome home;
    // Records each notice box shown while it lives, with its title and text.
    PX_Test::NotifierCapture boxes;
    // Clears the process-wide flag left by any earlier case, so the first failure here shows its
    // notice.
    PX_resetFileMessages();
    PX_File missing(inHome(home, "missing.txt"));
    BOOST_CHECK_EQUAL(missing.open(0), 2);
    // The flag covers both kinds of notice: this failed write-mode open adds no second box.
    BOOST_CHECK_EQUAL(missing.open(1), 2);
    BOOST_REQUIRE_EQUAL(boxes.boxes().size(), 1u);
    BOOST_CHECK_EQUAL(boxes.boxes()[0].title, "navo Error 3");
    BOOST_CHECK_EQUAL(boxes.boxes()[0].text,
                      "file couldn't be opened " + home.path() +
                          "/missing.txt - this is a problem with file permissions. Check out "
                          "the FAQ section on our web site to solve file permisson issues.");
    // After a reset the write-mode failure shows its own text, which starts with the write wording
    // rather than the read wording.
    PX_resetFileMessages();
    BOOST_CHECK_EQUAL(missing.open(1), 2);
    BOOST_REQUIRE_EQUAL(boxes.boxes().size(), 2u);
    BOOST_CHECK(boxes.boxes()[1].text.rfind("file couldn't be written to ", 0) == 0);
    // Opening a folder as a file is refused as the system this stands in for refuses it.
    PX_File folder(PX_FileObject::fromSystemPath(home.path()));
    BOOST_CHECK_EQUAL(folder.open(0), 5);
}

BOOST_AUTO_TEST_CASE(the_date_is_year_month_and_day_of_the_last_write_in_utc) {
    PX_Test::TempHome home;
    std::string file = home.writeFile("dated.txt", "x");
    // 23:30 UTC on 24 June 2021; tm_mon counts from 0, so 5 is June, and timegm reads the fields
    // as UTC. In a zone ahead of UTC this moment already falls on the 25th, so the check below
    // tells UTC from local time.
    std::tm when{};
    when.tm_year = 2021 - 1900;
    when.tm_mon = 5;
    when.tm_mday = 24;
    when.tm_hour = 23;
    when.tm_min = 30;
    timespec times[2] = {{timegm(&when), 0}, {timegm(&when), 0}};
    BOOST_REQUIRE_EQUAL(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    PX_File dated(inHome(home, "dated.txt"));
    // Year, month and day pack into one integer with 8 bits each for month and day: (2021 * 256 +
    // 6) * 256 + 24.
    BOOST_CHECK_EQUAL(dated.getDateModified(), (2021 * 256 + 6) * 256 + 24);
    BOOST_CHECK_EQUAL(dated.exists(), 1);
    PX_Directory folder(PX_FileObject::fromSystemPath(home.path()));
    BOOST_CHECK_GT(folder.getDateModified(), 1); // folders have dates too

    // Captures the log before the missing file is asked, since that failed lookup writes its error
    // there.
    PX_Test::LogCapture log;
    PX_File missing(inHome(home, "missing.txt"));
    BOOST_CHECK_EQUAL(missing.getDateModified(), 1);
    BOOST_CHECK_EQUAL(missing.exists(), 0);
    BOOST_CHECK(log.contains("INVALID_HANDLE_VALUE: 2"));
}

BOOST_AUTO_TEST_CASE(names_kinds_parents_and_removal) {
    // These paths use backslashes and need no real file; a folder's path gets a trailing
    // backslash.
    PX_Directory a(PX_String("\\a"));
    PX_String out;
    a.getPath(out);
    BOOST_CHECK_EQUAL(out.toUtf8(), "\\a\\");
    a.getName(out);
    BOOST_CHECK_EQUAL(out.toUtf8(), "a");
    PX_File f(PX_String("\\a\\f.txt"));
    f.getName(out);
    BOOST_CHECK_EQUAL(out.toUtf8(), "f.txt");
    PX_Directory parent;
    // A file's parent is its folder; a folder's parent is one level up, ending at the root
    // backslash.
    BOOST_CHECK_EQUAL(f.getParentDirectory(parent), 0);
    BOOST_CHECK_EQUAL(parent.path().toUtf8(), "\\a\\");
    BOOST_CHECK_EQUAL(a.getParentDirectory(parent), 0);
    BOOST_CHECK_EQUAL(parent.path().toUtf8(), "\\");
    PX_Directory root(PX_String("\\"));
    root.moveToParent();
    BOOST_CHECK_EQUAL(root.path().toUtf8(), "\\"); // no backslash before the last one: unchanged

    PX_Test::TempHome home;
    home.writeFile("sub/file.txt", "x");
    // kUnknown makes the object look at the disk for its kind: 1 for a file, 2 for a folder, 0
    // when nothing is there.
    PX_FileObject unknownFile(inHome(home, "sub/file.txt"), PX_FileObject::kUnknown);
    PX_FileObject unknownFolder(inHome(home, "sub"), PX_FileObject::kUnknown);
    BOOST_CHECK_EQUAL(unknownFile.getType(), 1);
    BOOST_CHECK_EQUAL(std::string(unknownFile.getTypeName()), "File");
    BOOST_CHECK_EQUAL(unknownFolder.getType(), 2);
    BOOST_CHECK_EQUAL(std::string(unknownFolder.getTypeName()), "Directory");
    BOOST_CHECK_EQUAL(unknownFolder.remove(), 145); // not empty
    // Removing the file empties the folder, so the second folder removal succeeds.
    BOOST_CHECK_EQUAL(unknownFile.remove(), 0);
    BOOST_CHECK_EQUAL(unknownFolder.remove(), 0);
    BOOST_CHECK(!std::filesystem::exists(home.path() + "/sub"));
    PX_FileObject gone(inHome(home, "gone"), PX_FileObject::kUnknown);
    BOOST_CHECK_EQUAL(gone.getType(), 0);
    // Removing a missing path gives 2, the same code as opening a missing file.
    BOOST_CHECK_EQUAL(gone.remove(), 2);
}

BOOST_AUTO_TEST_CASE(replaceContent_swaps_the_whole_file_and_keeps_its_mode_and_links) {
    PX_Test::TempHome home;
    std::string target = home.writeFile("prefs/com.navo.Marlo.Preferences.txt", "old content\n");
    // A mode other than the usual one, so the check below shows it carried over to the new
    // content.
    chmod(target.c_str(), 0640);
    const std::string fresh = "V_PROPERTY value='AllViews:GScale:1.00'\n";
    BOOST_CHECK_EQUAL(PX_File::replaceContent(inHome(home, "prefs/com.navo.Marlo.Preferences.txt"),
                                              fresh.data(), static_cast<int64_t>(fresh.size())),
                      0);
    BOOST_CHECK_EQUAL(home.readFile("prefs/com.navo.Marlo.Preferences.txt"), fresh);
    struct stat st {};
    stat(target.c_str(), &st);
    BOOST_CHECK_EQUAL(st.st_mode & 07777, 0640u);
    BOOST_CHECK_EQUAL(entriesIn(home.path() + "/prefs"), 1u); // no temporary file left behind

    // A new file is made; a link keeps pointing at its target, which gets the bytes.
    BOOST_CHECK_EQUAL(PX_File::replaceContent(inHome(home, "prefs/new.txt"), "n", 1), 0);
    BOOST_CHECK_EQUAL(home.readFile("prefs/new.txt"), "n");
    // Replacing through the link must keep the link itself and put the bytes into its target.
    symlink(target.c_str(), (home.path() + "/link.txt").c_str());
    BOOST_CHECK_EQUAL(PX_File::replaceContent(inHome(home, "link.txt"), "via link", 8), 0);
    BOOST_CHECK(std::filesystem::is_symlink(home.path() + "/link.txt"));
    BOOST_CHECK_EQUAL(home.readFile("prefs/com.navo.Marlo.Preferences.txt"), "via link");

    // Captures the log from here so both failures below are seen.
    PX_Test::LogCapture log;
    // A missing parent folder gives 2; no folders are created on the way.
    BOOST_CHECK_EQUAL(PX_File::replaceContent(inHome(home, "no/such/folder/x.txt"), "x", 1), 2);
    BOOST_CHECK_EQUAL(PX_File::replaceContent(inHome(home, "prefs"), "x", 1), 5); // a folder stands there
    BOOST_CHECK(log.contains("ERROR: could not replace file"));
}

BOOST_AUTO_TEST_CASE(a_write_that_fails_midway_leaves_the_old_file_whole) {
    PX_Test::TempHome home;
    home.writeFile("keep.txt", "the old and complete content");
    // A file size limit makes the write fail after the temporary file was made, even for root.
    rlimit saved{};
    // Saves the current limit so it can be put back right after the call, before any check writes
    // files.
    getrlimit(RLIMIT_FSIZE, &saved);
    // SIGXFSZ would otherwise end the process once the limit is passed; while it is ignored the
    // write fails with an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 16 bytes are enough to create the temporary file but too few for the 64 bytes written.
    small.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &small);
    std::string big(64, 'n');
    PX_FileErr error = PX_File::replaceContent(inHome(home, "keep.txt"), big.data(), 64);
    // Limit and handler are restored straight after the call, so the checks below and later cases
    // are not limited.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    BOOST_CHECK_NE(error, 0);
    BOOST_CHECK_EQUAL(home.readFile("keep.txt"), "the old and complete content");
    BOOST_CHECK_EQUAL(entriesIn(home.path()), 1u); // no temporary file left behind
}

BOOST_AUTO_TEST_SUITE_END()
