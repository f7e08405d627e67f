// The platform's files and folders: the system calls behind PX_File, PX_Directory and the folder
// layout, answering Windows error codes (0 success) so the file layer reports what it always has.
// Paths are UTF-8 and may use '\' or '/' as separator (a '\' becomes '/' at the system call);
// paths handed back use '/'. No call throws. any thread; the calls themselves hold no locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace PX_Platform {

//--- error codes ----------------------------------------------------------------------------
// The Windows codes the file layer hands on. errno maps as ENOENT 2, ENOTDIR 3,
// EACCES/EPERM/EROFS 5, EBADF 6, EEXIST 80 for a file or 183 for a folder, EINVAL 87, ENOSPC 112;
// the few others that can occur get their nearest Windows code, anything else 31.
enum FileError : int32_t {
    kFileOk = 0,
    kErrFileNotFound = 2,
    kErrPathNotFound = 3,
    kErrTooManyOpenFiles = 4,
    kErrAccessDenied = 5,
    kErrInvalidHandle = 6,
    kErrNotEnoughMemory = 8,
    kErrNotSameDevice = 17,
    kErrGeneralFailure = 31,
    kErrFileExists = 80,
    kErrInvalidParameter = 87,
    kErrDiskFull = 112,
    kErrDirNotEmpty = 145,
    kErrAlreadyExists = 183,
    kErrFilenameTooLong = 206,
    kErrFileTooLarge = 223,
    kErrIoDevice = 1117,
    kErrCantResolveFilename = 1921,
};
int32_t windowsErrorFromErrno(int error, bool folderOperation = false) noexcept;

//--- open files (CreateFileW, ReadFile, WriteFile, SetFilePointerEx, GetFileSizeEx) ----------
using FileHandle = int;
constexpr FileHandle kInvalidFileHandle = -1;

enum FileAccess : int32_t { kAccessRead = 1, kAccessWrite = 2, kAccessReadWrite = 3 };
enum SeekOrigin : int32_t { kSeekStart = 0, kSeekCurrent = 1, kSeekEnd = 2 };

// Opens an existing file (OPEN_EXISTING) with the access given (kAccess*).
int32_t openFile(const char* path, int32_t access, FileHandle& handle) noexcept;
// Creates a file for writing: CREATE_ALWAYS (truncates) when overwrite, else CREATE_NEW.
int32_t createFile(const char* path, bool overwrite, FileHandle& handle) noexcept;
// Closes the handle and sets it to kInvalidFileHandle.
int32_t closeFile(FileHandle& handle) noexcept;
// Read and write loop until `count` bytes moved or the end of the file was reached.
int32_t readFile(FileHandle handle, void* buffer, uint32_t count, uint32_t& bytesRead) noexcept;
int32_t writeFile(FileHandle handle, const void* buffer, uint32_t count, uint32_t& bytesWritten) noexcept;
int32_t seekFile(FileHandle handle, int64_t offset, SeekOrigin origin, int64_t* newPosition) noexcept;
int32_t fileSize(FileHandle handle, int64_t& size) noexcept;

//--- objects by path (GetFileAttributesW, GetFileInformationByHandle, FileTimeToSystemTime) ---
enum ObjectKind : int32_t { kMissing = 0, kFile = 1, kFolder = 2 };
// Follows symbolic links, except that a link named "*.lnk" (a shortcut) is itself a file.
ObjectKind objectKind(const char* path) noexcept;

struct FileDate {
    int year, month, day; // UTC, month 1..12
};
// The last-write date of a file or folder: opens it for reading, then fstat st_mtim, gmtime_r.
int32_t lastWriteDate(const char* path, FileDate& date) noexcept;

//--- folders (FindFirstFileW/FindNextFileW, CreateDirectoryW, RemoveDirectoryW) -------------
struct FolderEntry {
    std::string name;
    bool isFolder; // as objectKind answers for the entry
};
// Every entry but "." and "..", sorted by name (byte order) so listings are deterministic.
int32_t listFolder(const char* path, std::vector<FolderEntry>& entries) noexcept;
int32_t createFolder(const char* path) noexcept;  // one level; an existing one gives 183
int32_t createFolders(const char* path) noexcept; // with every missing parent; existing is fine
int32_t removeFolder(const char* path) noexcept;  // must be empty

//--- whole files (DeleteFileW, CopyFileW, MoveFileExW) --------------------------------------
int32_t removeFile(const char* path) noexcept;
// Copies through a temporary file beside the target, renamed into place once complete; with
// failIfExists the rename never replaces a file that appeared meanwhile (80 when the name is taken).
int32_t copyFile(const char* from, const char* to, bool failIfExists) noexcept;
// Renames (MoveFileExW with MOVEFILE_COPY_ALLOWED): across file systems the file is copied and the
// source removed; when the source cannot be removed the copy is taken back, so a failed move
// leaves both places as they were. Without replaceExisting an existing target answers 183 and is
// never replaced, not even by a file that appears during the call.
int32_t moveFile(const char* from, const char* to, bool replaceExisting) noexcept;
// Gives `from` the name `to` only when no file, folder or link has it: renameat2 with
// RENAME_NOREPLACE, or a hard link and an unlink where the file system lacks that flag. A taken
// name answers 80 and nothing is replaced.
int32_t renameNoReplace(const char* from, const char* to) noexcept;

// Replaces the file at `path` with `size` bytes of `data` so that a failure never loses what
// was there: the bytes go to a temporary file in the same folder, are flushed to the disk
// (fsync), and the temporary file is renamed over the old one; a symbolic link is followed, so
// the link stays and its target is replaced. A new file gets mode 0666 less the umask, an
// existing one keeps its mode. On failure the old file is untouched and the temporary file is
// removed. The one primitive behind every writer of user data (preferences, MIDI assignments,
// tags, presets, bank cache).
int32_t replaceFileAtomically(const char* path, const void* data, std::size_t size) noexcept;

//--- module, shortcuts, host (GetModuleFileNameW, IShellLink, the host's executable) --------
// Full path of the shared object (or program) that holds this library, through dladdr;
// empty when it cannot be found.
std::string moduleFileName();
// Resolves a shortcut: a symbolic link (conventionally named NAME.lnk) resolved with realpath.
// False when `path` is no symbolic link or its target does not exist.
bool resolveShortcut(const char* path, std::string& target);
// The host's executable file name without its extension (from /proc/self/exe).
std::string hostExecutableName();
// The full path of the host's executable (/proc/self/exe), however long; empty when it cannot be
// read.
std::string hostExecutablePath();

} // namespace PX_Platform
