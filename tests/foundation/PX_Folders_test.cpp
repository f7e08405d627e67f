/*
 * Checks how special folders are found and created for a maker and product: below the home's
 * .local/share by default, or inside a "<product>.data" folder or shortcut beside the library.
 * LayoutFixture points the library folder at a temporary place for each case and clears it
 * afterwards, and folderFor turns a selector into a slash-separated path. The product identity,
 * the exported logging and shortcut functions, and the platform queries for the module, the host
 * and error codes are checked too.
 */
#include "PX_Files/PX_FileExports.h"
#include "PX_Files/PX_Folders.h"
#include "PX_Files/PX_ProductIdentity.h"
#include "platform/PX_FileSystem.h"
#include "platform/PX_Platform.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string text(const PX_String& s) {
    return s.toUtf8();
}

// A temporary home and a temporary folder standing in for the one that holds the library.
struct LayoutFixture {
    PX_Test::TempHome home;
    std::string library;
    // The library folder is set process-wide, so the destructor must clear it for later cases.
    LayoutFixture() : library(home.path() + "/plugins") {
        std::filesystem::create_directories(library);
        PX_setLibraryFolder(library.c_str());
    }
    ~LayoutFixture() { PX_setLibraryFolder(nullptr); }

    // getSpecialFolder fills the folder by selector and variant; backslashes become slashes so the
    // result compares with system paths, and a failed lookup ends the case.
    std::string folderFor(int selector, int16_t variant = 2) {
        PX_Directory folder;
        PX_FileErr error = getSpecialFolder(folder, selector, variant, PX_String("navo"), PX_String("Marlo"));
        BOOST_REQUIRE_EQUAL(error, 0);
        std::string path = text(folder.path());
        for (char& c : path)
            if (c == '\\') c = '/';
        return path;
    }
    // The default base, ending in a slash to match folderFor's trailing one.
    std::string share() const { return home.path() + "/.local/share/"; }
};

} // namespace

BOOST_FIXTURE_TEST_SUITE(PX_Folders_tests, LayoutFixture)

BOOST_AUTO_TEST_CASE(special_folders_below_the_program_files_folder) {
    struct Case {
        int selector;
        const char* below;
    } cases[] = {{1, "navo/Marlo/Data/"},
                 {2, "navo/Presets/Marlo/"},
                 {3, "navo/Marlo/Modules/"},
                 {5, "navo/Marlo/MetaAssignment/"},
                 {6, "navo/Tunefiles/"},
                 {7, "navo/CCMaps/"},
                 {9, "navo/Support/"},
                 {13, "navo/Support/"},
                 {10, "VST/"}};
    // Each selector maps to a folder below the base and creates it; 9 and 13 both give the support
    // folder, and 10 a folder outside the maker's.
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("selector " << c.selector) {
            BOOST_CHECK_EQUAL(folderFor(c.selector), share() + c.below);
            BOOST_CHECK(std::filesystem::is_directory(share() + c.below)); // created when missing
        }
    }
    // No product folder lies beside the library, so no alternate folder is in use.
    BOOST_CHECK(!PX_UseAlternateDir);
    BOOST_CHECK_EQUAL(folderFor(12), PX_Platform::desktopFolder() + "/");
    // 12 and 8 leave the library's folders for the user's desktop and documents; 8 is asked with
    // variant 1.
    BOOST_CHECK_EQUAL(folderFor(8, 1), PX_Platform::documentsFolder() + "/");
}

BOOST_AUTO_TEST_CASE(the_nks_folder_is_never_created) {
    PX_Directory folder;
    // Unlike the others this folder is only found, never made: the lookup fails with 2 until both
    // the NKS folder and the product's folder inside it exist.
    BOOST_CHECK_EQUAL(getSpecialFolder(folder, PX_FOLDER_NKS, 2, PX_String("navo"), PX_String("Marlo")), 2);
    BOOST_CHECK(!std::filesystem::exists(share() + "navo/Marlo/NKS"));
    std::filesystem::create_directories(share() + "navo/Marlo/NKS");
    BOOST_CHECK_EQUAL(getSpecialFolder(folder, PX_FOLDER_NKS, 2, PX_String("navo"), PX_String("Marlo")), 2);
    BOOST_CHECK(!std::filesystem::exists(share() + "navo/Marlo/NKS/Marlo"));
    std::filesystem::create_directories(share() + "navo/Marlo/NKS/Marlo");
    BOOST_CHECK_EQUAL(folderFor(4), share() + "navo/Marlo/NKS/Marlo/");
}

BOOST_AUTO_TEST_CASE(selectors_without_a_folder_leave_it_unchanged) {
    // Each of these returns success yet leaves the folder as given, with the trailing backslash
    // added.
    for (int selector : {11, 14, 0, -1}) {
        PX_Directory folder(PX_String("\\unchanged"));
        BOOST_CHECK_EQUAL(getSpecialFolder(folder, selector, 2, PX_String("navo"), PX_String("Marlo")), 0);
        BOOST_CHECK_EQUAL(text(folder.path()), "\\unchanged\\");
    }
}

BOOST_AUTO_TEST_CASE(an_alternate_folder_beside_the_library_holds_everything) {
    // A folder named after the product plus .data beside the library takes over every selector,
    // without the maker's name level.
    std::filesystem::create_directories(library + "/Marlo.data");
    PX_Test::LogCapture log;
    BOOST_CHECK_EQUAL(folderFor(1), library + "/Marlo.data/Data/");
    BOOST_CHECK(PX_UseAlternateDir);
    BOOST_CHECK(log.contains("using ALTERNATE_DIRECTORY"));
    BOOST_CHECK_EQUAL(folderFor(2), library + "/Marlo.data/Presets/Marlo/");
    BOOST_CHECK_EQUAL(folderFor(9), library + "/Marlo.data/Support/");
    // Nothing is created below a maker folder there or in the default base.
    BOOST_CHECK(!std::filesystem::exists(library + "/Marlo.data/navo"));
    BOOST_CHECK(!std::filesystem::exists(share() + "navo"));
}

BOOST_AUTO_TEST_CASE(an_alternate_folder_shortcut_is_followed) {
    std::string elsewhere = home.path() + "/elsewhere";
    std::filesystem::create_directories(elsewhere);
    // A symlink named like that folder plus .lnk is followed, and its target takes the folder's
    // role.
    symlink(elsewhere.c_str(), (library + "/Marlo.data.lnk").c_str());
    PX_Test::LogCapture log;
    BOOST_CHECK_EQUAL(folderFor(1), elsewhere + "/Data/");
    BOOST_CHECK(log.contains("Link found, HERE WE GO:"));
    // getAltDirString holds the target in library form with a trailing separator.
    BOOST_CHECK_EQUAL(text(getAltDirString()), text(PX_FileObject::fromSystemPath(elsewhere + "/")));
}

BOOST_AUTO_TEST_CASE(a_broken_shortcut_falls_back_to_the_program_files_folder) {
    // The link points at nothing; the lookup logs it and keeps the default base.
    symlink((home.path() + "/nowhere").c_str(), (library + "/Marlo.data.lnk").c_str());
    PX_Test::LogCapture log;
    BOOST_CHECK_EQUAL(folderFor(1), share() + "navo/Marlo/Data/");
    BOOST_CHECK(!PX_UseAlternateDir);
    BOOST_CHECK(log.contains("WRONG Link"));
    BOOST_CHECK(log.contains("DOESN'T USE ALT LINK"));
}

BOOST_AUTO_TEST_CASE(the_product_identity_names_folders_and_notices) {
    // The identity changes for this case only and is put back before any check, so a failed
    // requirement cannot leave it changed for later cases.
    PX_ProductIdentity::set("acme", "Tape");
    std::filesystem::create_directories(library + "/Tape.data");
    PX_Directory folder;
    PX_FileErr error = getSpecialFolder(folder, PX_FOLDER_DATA, 2, PX_String("acme"), PX_String("Tape"));
    PX_Test::NotifierCapture boxes;
    PX_resetFileMessages();
    // The notice title takes the maker name from the identity.
    PX_showCreateFileMessage(PX_String("\\x"));
    PX_ProductIdentity::set("navo", "Marlo");
    BOOST_CHECK_EQUAL(error, 0);
    BOOST_CHECK_EQUAL(text(folder.path()), text(PX_FileObject::fromSystemPath(library + "/Tape.data/Data/")));
    BOOST_REQUIRE_EQUAL(boxes.boxes().size(), 1u);
    BOOST_CHECK_EQUAL(boxes.boxes()[0].title, "acme Error 1");
}

BOOST_AUTO_TEST_CASE(exports_log_and_resolve_without_throwing) {
    PX_Test::LogCapture log;
    // Function2 logs its UTF-16 text as UTF-8, so é becomes the two bytes C3 A9.
    Function1();
    Function2(u"from the host \u00e9");
    BOOST_CHECK(log.contains("HELLO WORLD!"));
    BOOST_CHECK(log.contains("Log: from the host \xC3\xA9"));
    // A null argument is logged as a parameter error instead of throwing.
    BOOST_CHECK_NO_THROW(Function2(nullptr));
    BOOST_CHECK(log.contains("parameter error"));

    std::string target = home.path() + "/target";
    std::filesystem::create_directories(target);
    std::string link = home.path() + "/shortcut.lnk";
    // Here the shortcut is a symlink, and resolveShortcut answers its target in library path form.
    symlink(target.c_str(), link.c_str());
    std::u16string wideLink = PX_String::utf8ToUtf16(link.c_str());
    BOOST_CHECK_EQUAL(std::string(resolveShortcut(wideLink.c_str())),
                      text(PX_FileObject::fromSystemPath(target)));
    BOOST_CHECK(log.contains("Trying to resolve link called"));
    std::u16string notALink = PX_String::utf8ToUtf16(target.c_str());
    // A path that is no link and a null pointer both give an empty string.
    BOOST_CHECK_EQUAL(std::string(resolveShortcut(notALink.c_str())), "");
    BOOST_CHECK_EQUAL(std::string(resolveShortcut(nullptr)), "");

    char buffer[260];
    std::snprintf(buffer, sizeof buffer, "%s", link.c_str());
    // resolveShortcutPath rewrites the buffer in place with the target.
    BOOST_CHECK(resolveShortcutPath(buffer, sizeof buffer));
    BOOST_CHECK_EQUAL(std::string(buffer), text(PX_FileObject::fromSystemPath(target)));
    char tiny[8] = "x.lnk";
    // Eight bytes cannot hold the target, so the call fails and leaves the buffer as it was.
    BOOST_CHECK(!resolveShortcutPath(tiny, sizeof tiny));
    BOOST_CHECK_EQUAL(std::string(tiny), "x.lnk");
}

BOOST_AUTO_TEST_CASE(the_module_and_the_host_are_found_through_the_system) {
    // Linked statically into this test program, the library's module is the program itself.
    char self[PATH_MAX];
    // realpath resolves the /proc/self/exe link to the running program.
    BOOST_REQUIRE(realpath("/proc/self/exe", self));
    BOOST_CHECK_EQUAL(PX_Platform::moduleFileName(), self);
    std::string name = std::filesystem::path(self).filename().string();
    // The host name is the program's file name without its extension.
    BOOST_CHECK_EQUAL(PX_Platform::hostExecutableName(), name.substr(0, name.find_last_of('.')));
    // The second argument changes how EEXIST maps; without it a different code comes back.
    BOOST_CHECK_EQUAL(PX_Platform::windowsErrorFromErrno(EEXIST, true), 183);
    BOOST_CHECK_EQUAL(PX_Platform::windowsErrorFromErrno(EEXIST), 80);
    BOOST_CHECK_EQUAL(PX_Platform::windowsErrorFromErrno(ENOSPC), 112);
}

BOOST_AUTO_TEST_SUITE_END()
