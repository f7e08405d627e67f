// The framework's folder layout: the application folder (the program-files folder, or an
// alternate "<product>.data" folder or "<product>.data.lnk" shortcut beside the library), the
// maker's and the product's folders inside it, and the special folders chosen by number. Each
// function takes a PX_Directory whose path it sets or extends and answers a PX_FileErr. Also the
// one-time permission notices of file creation and opening. The process-wide state here is kept
// without locks: host's creating thread only (where instances, editors and their files are made).
#pragma once

#include "PX_Files/PX_Directory.h"
#include "PX_Files/PX_FileObject.h"
#include "PX_Files/PX_String.h"

#include <cstdint>

// The shell folders the framework asks for (SHGetFolderPath's numbers).
enum PX_ShellFolderId : int32_t {
    PX_CSIDL_PERSONAL = 0x05,         // the user's documents
    PX_CSIDL_DESKTOPDIRECTORY = 0x10, // the user's desktop
    PX_CSIDL_FONTS = 0x14,            // the system font folder
    PX_CSIDL_PROGRAM_FILES = 0x26,    // $XDG_DATA_HOME, else ~/.local/share (created when missing)
    PX_CSIDL_COMMON_DOCUMENTS = 0x2e, // the documents folder as well
};

// The selectors of getSpecialFolder.
enum PX_SpecialFolder : int32_t {
    PX_FOLDER_DATA = 1,           // product folder \ "Data"
    PX_FOLDER_PRESETS = 2,        // maker folder \ "Presets" \ product
    PX_FOLDER_MODULES = 3,        // product folder \ "Modules"
    PX_FOLDER_NKS = 4,            // product folder \ "NKS" \ product, neither created
    PX_FOLDER_METAASSIGNMENT = 5, // product folder \ "MetaAssignment"
    PX_FOLDER_TUNEFILES = 6,      // maker folder \ "Tunefiles"
    PX_FOLDER_CCMAPS = 7,         // maker folder \ "CCMaps"
    PX_FOLDER_DOCUMENTS = 8,      // documents (variant 1: the user's)
    PX_FOLDER_SUPPORT = 9,        // maker folder \ "Support"
    PX_FOLDER_VST = 10,           // application folder \ "VST"
    PX_FOLDER_DESKTOP = 12,       // the desktop
    PX_FOLDER_SUPPORT_TOO = 13,   // as 9
};

// Set by every search for the alternate folder: true while it is in use.
extern bool PX_UseAlternateDir;

PX_FileErr getShellFolder(PX_Directory& folder, int32_t csidl);
// Searches for the alternate data folder beside the library; its path, or the text of the last
// successful search (empty when there never was one). Sets PX_UseAlternateDir.
PX_String getAltDirString();
PX_FileErr getApplicationFolder(PX_Directory& folder);
PX_FileErr getMakerFolder(PX_Directory& folder, const PX_String& maker);
PX_FileErr getProductFolder(PX_Directory& folder, const PX_String& maker, const PX_String& product);
// Selectors 1..13 as PX_SpecialFolder; 11 and any other number leave the folder unchanged, 0.
PX_FileErr getSpecialFolder(PX_Directory& folder, int32_t selector, int16_t variant, const PX_String& maker,
                            const PX_String& product);
// Resolves the shortcut named by the narrow path in `path` (a buffer of `size` bytes) in place;
// true when the target was stored. The buffer is left unchanged otherwise.
bool resolveShortcutPath(char* path, int size = 260);

// The folder "beside the library": by default the folder of the module that holds this code
// (dladdr). A non-null folder (system form) replaces it, for tests that lay out an alternate data
// folder in a temporary place; null returns to the module's folder. Either way the cached
// alternate folder is forgotten.
void PX_setLibraryFolder(const char* folder);

// The permission notices, each shown through the notifier for the first failure of its kind in
// the process: "<maker> Error 1" when a file could not be created, "<maker> Error 3" when one
// could not be opened (for writing or for reading).
void PX_showCreateFileMessage(const PX_String& path);
void PX_showOpenFileMessage(const PX_String& path, bool writeAccess);
// Arms both notices again, as at load; for tests.
void PX_resetFileMessages();
