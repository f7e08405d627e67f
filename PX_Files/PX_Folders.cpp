/*
 * Locates the framework's special folders. getApplicationFolder answers either an alternate folder
 * beside the library, or the Program Files folder. The alternate folder is found through a
 * shortcut or a folder named by PX_ProductIdentity::alternateFolderName. The maker and product
 * folders are entered below the application folder, and getSpecialFolder adds the last names. The
 * search leaves process-wide state (PX_UseAlternateDir and two cached paths); getMakerFolder and
 * getProductFolder read it right after, and PX_setLibraryFolder clears it. Permission notices are
 * shown once each until PX_resetFileMessages.
 */
#include "PX_Files/PX_Folders.h"

#include "PX_Files/PX_ProductIdentity.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "platform/PX_FileSystem.h"
#include "platform/PX_KeptForever.h"
#include "platform/PX_Platform.h"

#include <cstring>
#include <string>

// Set by every getAltDirString call. True means the alternate folder stands in for the maker and
// product folders.
bool PX_UseAlternateDir = false;

namespace {

const char16_t kSupport[] = u"Support";
const char16_t kData[] = u"Data";
const char16_t kModules[] = u"Modules";
const char16_t kTunefiles[] = u"Tunefiles";
const char16_t kVST[] = u"VST";
const char16_t kPresets[] = u"Presets";
const char16_t kNKS[] = u"NKS";
const char16_t kCCMaps[] = u"CCMaps";
const char16_t kMetaAssignment[] = u"MetaAssignment";

// Cleared by the first notice of each kind; PX_resetFileMessages sets them again.
bool g_createMessagePending = true;
bool g_openMessagePending = true;

// While false, the module file's own folder is searched instead of g_libraryFolder.
bool g_libraryFolderSet = false;
// Made once and never destroyed, like every process-wide object instances use: an editor a host
// leaves open when it calls exit() writes its preferences after the static destructors have run.
std::string& g_libraryFolder = PX_keptForever(new std::string); // system form, when set
PX_String& g_lastAltDir = PX_keptForever(new PX_String);        // result of the last successful search
PX_String& g_cachedAltDir = PX_keptForever(new PX_String);      // the copy getApplicationFolder uses

PX_String withBackslash(const std::string& systemFolder) {
    PX_String path = PX_FileObject::fromSystemPath(systemFolder);
    // Example: a system folder ending in "/Foo" comes back ending in "\Foo\"; one that already
    // ends in a backslash is kept as it is.
    if (path.isEmpty() || path[path.length() - 1] != u'\\') path.appendChar(u'\\');
    return path;
}

// The library's folder in the framework's form with its trailing backslash, or empty.
PX_String libraryFolder() {
    if (g_libraryFolderSet) return withBackslash(g_libraryFolder);
    std::string module = PX_Platform::moduleFileName();
    if (module.empty()) return PX_String();
    // The module path names a file, so its parent is the folder searched.
    PX_Directory folder(PX_FileObject::fromSystemPath(module));
    folder.moveToParent();
    return folder.path();
}

} // namespace

PX_FileErr getShellFolder(PX_Directory& folder, int32_t csidl) {
    std::string path;
    // Only the low byte selects the folder. Only Program Files is created here, and its creation
    // error is answered.
    switch (csidl & 0xff) {
    case PX_CSIDL_PROGRAM_FILES: {
        path = PX_Platform::programFilesFolder();
        if (PX_FileErr error = PX_Platform::createFolders(path.c_str())) return error;
        break;
    }
    case PX_CSIDL_PERSONAL:
    case PX_CSIDL_COMMON_DOCUMENTS:
        path = PX_Platform::documentsFolder();
        break;
    case PX_CSIDL_DESKTOPDIRECTORY:
        path = PX_Platform::desktopFolder();
        break;
    case PX_CSIDL_FONTS:
        path = PX_Platform::systemFontFolder();
        break;
    default:
        return PX_Platform::kErrInvalidParameter;
    }
    folder = PX_Directory(withBackslash(path));
    return 0;
}

bool resolveShortcutPath(char* path, int size) {
    // Resolves in place: on success the buffer holds the target with backslashes. A target that
    // would not fit in size bytes with its terminator answers false.
    if (!path || size < 1) return false;
    std::string target;
    if (!PX_Platform::resolveShortcut(path, target)) return false;
    for (char& c : target)
        if (c == '/') c = '\\';
    if (static_cast<int>(target.size()) + 1 > size) return false;
    std::memcpy(path, target.c_str(), target.size() + 1);
    return true;
}

PX_String getAltDirString() {
    PX_STD::print("TRYING TO RETRIEVE");
    // Cleared first, so a failed search leaves it false even after an earlier success;
    // g_lastAltDir from that success is still answered.
    PX_UseAlternateDir = false;
    PX_String folder = libraryFolder();
    if (folder.isEmpty()) return g_lastAltDir;

    PX_Directory library(folder);
    PX_String name(PX_ProductIdentity::alternateFolderName().c_str());
    PX_String shortcut(name);
    shortcut.append(u".lnk");
    bool found = false;
    // The shortcut (the folder name plus ".lnk") is tried before a real folder of that name. The
    // folder is tried only when the shortcut is missing or does not resolve.
    if (library.exists(shortcut)) {
        PX_String full(library.path());
        full.append(shortcut);
        char text[512];
        full.toMultiByte(text, 511, 0);
        PX_STD::print("Link found, HERE WE GO: %s", text);
        if (resolveShortcutPath(text, sizeof text)) {
            PX_String target(text);
            if (target.isEmpty() || target[target.length() - 1] != u'\\') target.appendChar(u'\\');
            g_lastAltDir = target;
            PX_STD::print("%s", text);
            PX_UseAlternateDir = true;
            found = true;
        } else {
            PX_STD::print("WRONG Link %s", text);
        }
    }
    if (!found && library.exists(name)) {
        PX_String alternate(library.path());
        alternate.append(name);
        alternate.appendChar(u'\\');
        g_lastAltDir = alternate;
        char text[256];
        alternate.toMultiByte(text, 255, 0);
        PX_STD::print("ALTERNATE_DIRECTORY, HERE WE GO: %s", text);
        PX_STD::print("using ALTERNATE_DIRECTORY");
        PX_UseAlternateDir = true;
        found = true;
    }
    if (!found) PX_STD::print("DOESN'T USE ALT LINK");
    return g_lastAltDir;
}

PX_FileErr getApplicationFolder(PX_Directory& folder) {
    PX_String alternate = getAltDirString();
    std::string name = PX_ProductIdentity::alternateFolderName();
    std::string found = alternate.toUtf8();
    PX_STD::print("SApplicationDir(%s) PX_UseAlternateDir %d getAltDirString() %s", name.c_str(),
                  PX_UseAlternateDir ? 1 : 0, found.c_str());
    if (PX_UseAlternateDir) {
        // Refilled only while empty or shorter than 5 characters. Once set, it is kept until
        // PX_setLibraryFolder clears it, even if a later search finds another folder.
        if (g_cachedAltDir.isEmpty() || g_cachedAltDir.length() < 5) g_cachedAltDir = getAltDirString();
        if (g_cachedAltDir.isEmpty()) return 2;
        folder = PX_Directory(g_cachedAltDir);
        return 0;
    }
    return getShellFolder(folder, PX_CSIDL_PROGRAM_FILES);
}

PX_FileErr getMakerFolder(PX_Directory& folder, const PX_String& maker) {
    PX_FileErr error = getApplicationFolder(folder);
    // With the alternate folder in use, no maker folder is entered: the alternate folder is the
    // maker folder.
    if (error != 0 || PX_UseAlternateDir) return error;
    return folder.enterSubdirectory(maker, true);
}

PX_FileErr getProductFolder(PX_Directory& folder, const PX_String& maker, const PX_String& product) {
    PX_FileErr error = getApplicationFolder(folder);
    if (error != 0) return error;
    // The alternate folder also stands in for the product folder, so Data, Modules and the other
    // product folders lie directly inside it.
    if (PX_UseAlternateDir) {
        PX_STD::print("going back from ProductApp Support");
        return 0;
    }
    if ((error = folder.enterSubdirectory(maker, true)) != 0) return error;
    return folder.enterSubdirectory(product, true);
}

PX_FileErr getSpecialFolder(PX_Directory& folder, int32_t selector, int16_t variant, const PX_String& maker,
                            const PX_String& product) {
    PX_FileErr error = 0;
    // Example without an alternate folder: PX_FOLDER_PRESETS gives Program Files, then the maker,
    // "Presets" and the product, each made when missing.
    switch (selector) {
    case PX_FOLDER_DATA:
        if ((error = getProductFolder(folder, maker, product)) != 0) return error;
        return folder.enterSubdirectory(kData, true);
    case PX_FOLDER_PRESETS:
        if ((error = getMakerFolder(folder, maker)) != 0) return error;
        if ((error = folder.enterSubdirectory(kPresets, true)) != 0) return error;
        return folder.enterSubdirectory(product, true);
    case PX_FOLDER_MODULES:
        if ((error = getProductFolder(folder, maker, product)) != 0) return error;
        return folder.enterSubdirectory(kModules, true);
    case PX_FOLDER_NKS:
        if ((error = getProductFolder(folder, maker, product)) != 0) return error;
        // The NKS folders are not created; a missing one answers its error.
        if ((error = folder.enterSubdirectory(kNKS, false)) != 0) return error;
        return folder.enterSubdirectory(product, false);
    case PX_FOLDER_METAASSIGNMENT:
        if ((error = getProductFolder(folder, maker, product)) != 0) return error;
        return folder.enterSubdirectory(kMetaAssignment, true);
    case PX_FOLDER_TUNEFILES:
        if ((error = getMakerFolder(folder, maker)) != 0) return error;
        return folder.enterSubdirectory(kTunefiles, true);
    case PX_FOLDER_CCMAPS:
        if ((error = getMakerFolder(folder, maker)) != 0) return error;
        return folder.enterSubdirectory(kCCMaps, true);
    case PX_FOLDER_DOCUMENTS:
        // Both choices reach the same documents folder in getShellFolder.
        return getShellFolder(folder, variant == 1 ? PX_CSIDL_PERSONAL : PX_CSIDL_COMMON_DOCUMENTS);
    case PX_FOLDER_SUPPORT:
    case PX_FOLDER_SUPPORT_TOO:
        if ((error = getMakerFolder(folder, maker)) != 0) return error;
        return folder.enterSubdirectory(kSupport, true);
    case PX_FOLDER_VST:
        if ((error = getApplicationFolder(folder)) != 0) return error;
        return folder.enterSubdirectory(kVST, true);
    case PX_FOLDER_DESKTOP:
        return getShellFolder(folder, PX_CSIDL_DESKTOPDIRECTORY);
    // An unknown selector answers success and leaves folder as it was.
    default:
        return 0;
    }
}

void PX_setLibraryFolder(const char* folder) {
    // A null folder goes back to the module file's folder. Clearing the caches makes the next
    // search look in the new place.
    g_libraryFolderSet = folder != nullptr;
    g_libraryFolder = folder ? folder : "";
    g_cachedAltDir = PX_String();
    g_lastAltDir = PX_String();
    PX_UseAlternateDir = false;
}

//--- permission notices --------------------------------------------------------------------

namespace {
void notifyOnce(bool& pending, const char* number, const char* format, const PX_String& path) {
    if (!pending) return;
    // Cleared before anything else, so any later call returns at once.
    pending = false;
    std::string shown = path.toUtf8();
    for (char& c : shown)
        if (c == '\\') c = '/';
    char title[64];
    PX_STD::Sprintf(title, "%s Error %s", PX_ProductIdentity::maker().c_str(), number);
    char text[512];
    // The format takes the shown path first and the FAQ location second.
    PX_STD::Sprintf(text, format, shown.c_str(), PX_ProductIdentity::faqLocation().c_str());
    PX_Platform::notify(title, text);
}
} // namespace

void PX_showCreateFileMessage(const PX_String& path) {
    notifyOnce(
        g_createMessagePending, "1",
        "file couldn't be created to %s - this is most likely a problem with file permissions.Check out "
        "the FAQ section on %s to solve file permisson issues.",
        path);
}

void PX_showOpenFileMessage(const PX_String& path, bool writeAccess) {
    // writeAccess only chooses the text; both texts share one pending flag and the number 3.
    notifyOnce(g_openMessagePending, "3",
               writeAccess
                   ? "file couldn't be written to %s - this is a problem with file permissions. Check "
                     "out the FAQ section on %s to solve file permisson issues."
                   : "file couldn't be opened %s - this is a problem with file permissions. Check out "
                     "the FAQ section on %s to solve file permisson issues.",
               path);
}

void PX_resetFileMessages() {
    g_createMessagePending = true;
    g_openMessagePending = true;
}
