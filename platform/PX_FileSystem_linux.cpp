/*
 * Implements the platform file layer with POSIX calls, turning each errno into a Windows code
 * through windowsErrorFromErrno after systemPath has turned every '\' into '/'. The writers that
 * must never leave a partial file (copyFile, replaceFileAtomically, and moveFile across file
 * systems through copyFile) share one path. createTemporaryBeside opens a hidden file in the
 * target's folder, writeAll fills it, fsync flushes it, and a rename gives it the target's name;
 * on any failure the temporary file is unlinked. renameNoReplace supplies the rename that never
 * takes a used name. listFolder, copyFile, moveFile and replaceFileAtomically catch any exception
 * and answer kErrNotEnoughMemory.
 */
#include "platform/PX_FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace PX_Platform {

namespace {

// A null path becomes the empty string, which the system calls reject with ENOENT, answered as 2.
std::string systemPath(const char* path) {
    std::string p = path ? path : "";
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

// Reads errno, so it must come straight after the failing call. folderOperation only changes
// EEXIST, turning it into 183 instead of 80.
int32_t lastError(bool folderOperation = false) {
    return windowsErrorFromErrno(errno, folderOperation);
}

// Compares case-blind for ASCII only: "A.LNK" lowers to ".lnk" by adding 32 to each capital. Paths
// shorter than four bytes never match.
bool endsWithLnk(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return tail == ".lnk";
}

// "name" gives ".", "/name" gives "/", and "a/b/c" gives "a/b", so the temporary file always lands
// in an existing folder path.
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// "a/b/c.txt" gives "c.txt", and a path that ends in '/' gives the empty string.
std::string baseNameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates a new, empty temporary file in `folder` whose name starts with a dot and `base`, so
// that it is hidden and lies on the same file system as the file it will replace.
int32_t createTemporaryBeside(const std::string& folder, const std::string& base, std::string& tempPath,
                              FileHandle& handle) {
    // The counter is shared by every thread; fetch_add hands each attempt its own number within
    // the process, and the pid in the name keeps processes apart.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned n = counter.fetch_add(1) ^ static_cast<unsigned>(std::time(nullptr) * 2654435761u);
        tempPath = folder + "/." + base + "." + std::to_string(getpid()) + "." + std::to_string(n) + ".tmp";
        // O_EXCL never opens a file that exists, so a taken name shows as EEXIST and the loop
        // tries the next number. Any other error ends the search at once, and 100 collisions
        // answer 80.
        handle = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (handle >= 0) return kFileOk;
        if (errno != EEXIST) return lastError();
    }
    return kErrFileExists;
}

// Short writes continue from where they stopped and EINTR is retried, so success means every byte
// went out.
int32_t writeAll(FileHandle handle, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(handle, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return kFileOk;
}

// Flushes the folder entry so that the rename itself reaches the disk. Failures are ignored
// because the new file is already in place.
void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

// EEXIST is the only errno whose answer depends on whether a file or a folder was being made.
int32_t windowsErrorFromErrno(int error, bool folderOperation) noexcept {
    switch (error) {
    case 0:
        return kFileOk;
    case ENOENT:
        return kErrFileNotFound;
    case ENOTDIR:
        return kErrPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return kErrAccessDenied;
    case EBADF:
        return kErrInvalidHandle;
    case EEXIST:
        return folderOperation ? kErrAlreadyExists : kErrFileExists;
    case EINVAL:
        return kErrInvalidParameter;
    case ENOSPC:
    case EDQUOT:
        return kErrDiskFull;
    case EMFILE:
    case ENFILE:
        return kErrTooManyOpenFiles;
    case ENOMEM:
        return kErrNotEnoughMemory;
    case EXDEV:
        return kErrNotSameDevice;
    case ENOTEMPTY:
        return kErrDirNotEmpty;
    case ENAMETOOLONG:
        return kErrFilenameTooLong;
    case EFBIG:
        return kErrFileTooLarge;
    case EIO:
        return kErrIoDevice;
    case ELOOP:
        return kErrCantResolveFilename;
    default:
        return kErrGeneralFailure;
    }
}

int32_t openFile(const char* path, int32_t access, FileHandle& handle) noexcept {
    handle = kInvalidFileHandle;
    // Any access value other than 1 or 2 opens the file for reading and writing.
    int flags = access == kAccessRead ? O_RDONLY : access == kAccessWrite ? O_WRONLY : O_RDWR;
    std::string p = systemPath(path);
    int fd = ::open(p.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return lastError();
    struct stat st {};
    // Opening a folder read-only succeeds, so the check comes after the open. A folder opened for
    // writing already fails with EISDIR, which also answers 5.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        // A folder is no file to read or write, as on the system this layer stands in for.
        ::close(fd);
        return kErrAccessDenied;
    }
    handle = fd;
    return kFileOk;
}

int32_t createFile(const char* path, bool overwrite, FileHandle& handle) noexcept {
    handle = kInvalidFileHandle;
    std::string p = systemPath(path);
    // Without overwrite, O_EXCL makes an existing name fail with EEXIST, answered as 80.
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL), 0666);
    if (fd < 0) return lastError();
    handle = fd;
    return kFileOk;
}

int32_t closeFile(FileHandle& handle) noexcept {
    // The handle is reset even when close fails, so a second call answers 6 and never closes the
    // same number again.
    if (handle == kInvalidFileHandle) return kErrInvalidHandle;
    int result = ::close(handle);
    handle = kInvalidFileHandle;
    return result == 0 ? kFileOk : lastError();
}

int32_t readFile(FileHandle handle, void* buffer, uint32_t count, uint32_t& bytesRead) noexcept {
    bytesRead = 0;
    char* p = static_cast<char*>(buffer);
    // bytesRead keeps the partial count even when an error ends the loop. A read of 0 is the end
    // of the file, which answers success with fewer bytes than asked for.
    while (bytesRead < count) {
        ssize_t n = ::read(handle, p + bytesRead, count - bytesRead);
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        if (n == 0) break;
        bytesRead += static_cast<uint32_t>(n);
    }
    return kFileOk;
}

int32_t writeFile(FileHandle handle, const void* buffer, uint32_t count, uint32_t& bytesWritten) noexcept {
    bytesWritten = 0;
    const char* p = static_cast<const char*>(buffer);
    while (bytesWritten < count) {
        ssize_t n = ::write(handle, p + bytesWritten, count - bytesWritten);
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        bytesWritten += static_cast<uint32_t>(n);
    }
    return kFileOk;
}

int32_t seekFile(FileHandle handle, int64_t offset, SeekOrigin origin, int64_t* newPosition) noexcept {
    // Any origin other than kSeekCurrent or kSeekEnd counts from the start of the file.
    int whence = origin == kSeekEnd ? SEEK_END : origin == kSeekCurrent ? SEEK_CUR : SEEK_SET;
    off_t position = ::lseek(handle, static_cast<off_t>(offset), whence);
    if (position < 0) return lastError();
    if (newPosition) *newPosition = static_cast<int64_t>(position);
    return kFileOk;
}

int32_t fileSize(FileHandle handle, int64_t& size) noexcept {
    size = 0;
    struct stat st {};
    if (::fstat(handle, &st) != 0) return lastError();
    size = static_cast<int64_t>(st.st_size);
    return kFileOk;
}

ObjectKind objectKind(const char* path) noexcept {
    std::string p = systemPath(path);
    // lstat looks at the link itself first. A link named "*.lnk" is a file whatever it points to,
    // any other link is followed with stat, and a dangling link answers kMissing.
    if (p.empty()) return kMissing;
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return kMissing;
    if (S_ISLNK(st.st_mode)) {
        if (endsWithLnk(p)) return kFile;
        if (::stat(p.c_str(), &st) != 0) return kMissing;
    }
    return S_ISDIR(st.st_mode) ? kFolder : kFile;
}

int32_t lastWriteDate(const char* path, FileDate& date) noexcept {
    // The date is zeroed first, so every failure leaves 0, 0, 0.
    date = FileDate{0, 0, 0};
    std::string p = systemPath(path);
    // The file is opened to read it, so an object without read permission answers 5 where a plain
    // stat would succeed.
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return lastError();
    struct stat st {};
    int result = ::fstat(fd, &st);
    int32_t error = result == 0 ? kFileOk : lastError();
    ::close(fd);
    if (error != kFileOk) return error;
    std::tm utc{};
    time_t seconds = st.st_mtim.tv_sec;
    if (!::gmtime_r(&seconds, &utc)) return kErrInvalidParameter;
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted to calendar numbers.
    date.year = utc.tm_year + 1900;
    date.month = utc.tm_mon + 1;
    date.day = utc.tm_mday;
    return kFileOk;
}

int32_t listFolder(const char* path, std::vector<FolderEntry>& entries) noexcept {
    entries.clear();
    try {
        std::string p = systemPath(path);
        while (p.size() > 1 && p.back() == '/') p.pop_back();
        DIR* dir = ::opendir(p.c_str());
        if (!dir) return lastError();
        while (dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
            // At the root this builds "/name" instead of "//name".
            std::string full = p == "/" ? "/" + std::string(name) : p + "/" + name;
            // objectKind follows links, so a link to a folder lists as a folder and a dangling
            // link lists as a file.
            entries.push_back({name, objectKind(full.c_str()) == kFolder});
        }
        ::closedir(dir);
        // std::string compares bytes, so "B" sorts before "a".
        std::sort(entries.begin(), entries.end(),
                  [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
        return kFileOk;
    } catch (...) {
        entries.clear();
        return kErrNotEnoughMemory;
    }
}

int32_t createFolder(const char* path) noexcept {
    std::string p = systemPath(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    // Passing true makes an existing path answer 183. The mode 0777 is narrowed by the umask.
    if (::mkdir(p.c_str(), 0777) != 0) return lastError(true);
    return kFileOk;
}

int32_t createFolders(const char* path) noexcept {
    std::string p = systemPath(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    // Trimming never empties a non-empty path, so this case is only a null or empty argument.
    if (p.empty()) return kErrPathNotFound;
    if (objectKind(p.c_str()) == kFolder) return kFileOk;
    // Makes every prefix that ends at a '/' and then the whole path: "/a/b" makes "/a" and then
    // "/a/b", and starting at 1 skips the root. An EEXIST at any level is passed over.
    for (size_t i = 1; i <= p.size(); ++i) {
        if (i != p.size() && p[i] != '/') continue;
        std::string part = p.substr(0, i);
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return lastError(true);
    }
    // A plain file already at the last name also passed as EEXIST, so this final check answers 183
    // for it.
    return objectKind(p.c_str()) == kFolder ? kFileOk : kErrAlreadyExists;
}

int32_t removeFolder(const char* path) noexcept {
    std::string p = systemPath(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (::rmdir(p.c_str()) != 0) return lastError(true);
    return kFileOk;
}

int32_t removeFile(const char* path) noexcept {
    std::string p = systemPath(path);
    // A folder answers 5 here instead of whatever unlink would report for it.
    if (objectKind(p.c_str()) == kFolder) return kErrAccessDenied;
    if (::unlink(p.c_str()) != 0) return lastError();
    return kFileOk;
}

int32_t copyFile(const char* from, const char* to, bool failIfExists) noexcept {
    try {
        std::string source = systemPath(from), target = systemPath(to);
        FileHandle in = kInvalidFileHandle;
        // The source is opened before the target is checked, so a missing source answers 2 ahead
        // of 80.
        if (int32_t error = openFile(source.c_str(), kAccessRead, in)) return error;
        // This early check answers 80 without copying anything. renameNoReplace still guards
        // against a file that appears during the copy.
        if (failIfExists && objectKind(target.c_str()) != kMissing) {
            closeFile(in);
            return kErrFileExists;
        }
        std::string temp;
        FileHandle out = kInvalidFileHandle;
        if (int32_t error = createTemporaryBeside(folderOf(target), baseNameOf(target), temp, out)) {
            closeFile(in);
            return error;
        }
        int32_t error = kFileOk;
        char buffer[65536];
        for (;;) {
            uint32_t got = 0;
            // readFile fills all 64 KiB except at the end of the file, and a read of 0 bytes ends
            // the loop.
            if ((error = readFile(in, buffer, sizeof buffer, got)) != kFileOk || got == 0) break;
            if ((error = writeAll(out, buffer, got)) != kFileOk) break;
        }
        struct stat st {};
        // The copy takes the source's permission bits. A failing fchmod is ignored.
        if (error == kFileOk && ::fstat(in, &st) == 0) ::fchmod(out, st.st_mode & 07777);
        // The data is flushed before the rename, so the name never points at bytes that are not
        // yet on disk.
        if (error == kFileOk && ::fsync(out) != 0) error = lastError();
        closeFile(in);
        if (::close(out) != 0 && error == kFileOk) error = lastError();
        if (error == kFileOk) {
            if (failIfExists)
                error = renameNoReplace(temp.c_str(), target.c_str());
            else if (::rename(temp.c_str(), target.c_str()) != 0)
                error = lastError();
        }
        // Every failure after the temporary file was made removes it, so the target stays as it
        // was.
        if (error != kFileOk) ::unlink(temp.c_str());
        return error;
    } catch (...) {
        return kErrNotEnoughMemory;
    }
}

int32_t moveFile(const char* from, const char* to, bool replaceExisting) noexcept {
    try {
        std::string source = systemPath(from), target = systemPath(to);
        int32_t error = kFileOk;
        if (replaceExisting) {
            // With replaceExisting set, a plain rename replaces the target in one step.
            if (::rename(source.c_str(), target.c_str()) != 0) error = lastError();
        } else {
            error = renameNoReplace(source.c_str(), target.c_str());
            // renameNoReplace answers 80 for a taken name; the contract of moveFile answers 183.
            if (error == kErrFileExists) return kErrAlreadyExists;
        }
        // Only 17 (EXDEV, another file system) goes on to the copy. Success and every other error
        // return here.
        if (error != kErrNotSameDevice) return error;
        // Another file system: a copy, then the source goes; a source that stays takes the copy
        // back with it, so nothing exists twice.
        if ((error = copyFile(source.c_str(), target.c_str(), !replaceExisting)) != kFileOk)
            return error == kErrFileExists && !replaceExisting ? kErrAlreadyExists : error;
        // The copy already holds the target name; when the source cannot be removed, the copy is
        // unlinked so the move leaves no second file.
        if (::unlink(source.c_str()) != 0) {
            error = lastError();
            ::unlink(target.c_str());
            return error;
        }
        return kFileOk;
    } catch (...) {
        return kErrNotEnoughMemory;
    }
}

int32_t renameNoReplace(const char* from, const char* to) noexcept {
    std::string source = systemPath(from), target = systemPath(to);
    // RENAME_NOREPLACE fails with EEXIST, answered as 80, when the target name is in use.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return kFileOk;
    // EINVAL, ENOSYS and ENOTSUP are taken to mean the flag is unknown; any other error is
    // reported as it is.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return lastError();
    // The file system does not know the flag: a hard link takes the name only when it is free.
    if (::link(source.c_str(), target.c_str()) != 0) return lastError();
    // After link both names exist. Removing the source completes the rename, and when that fails
    // the new name is dropped again.
    if (::unlink(source.c_str()) != 0) {
        int32_t error = lastError();
        ::unlink(target.c_str());
        return error;
    }
    return kFileOk;
}

int32_t replaceFileAtomically(const char* path, const void* data, std::size_t size) noexcept {
    try {
        std::string target = systemPath(path);
        // An empty path, or a null data pointer with a non-zero size, answers 87. A size of 0
        // writes an empty file.
        if (target.empty() || (size > 0 && !data)) return kErrInvalidParameter;
        struct stat st {};
        // A link is resolved so the rename replaces its target and the link stays. When realpath
        // fails, as for a dangling link, the link path itself is the target.
        if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            char resolved[PATH_MAX];
            if (::realpath(target.c_str(), resolved)) target = resolved;
        }
        // st now holds the target's mode, which fchmod passes on below.
        bool existed = ::stat(target.c_str(), &st) == 0;
        if (existed && S_ISDIR(st.st_mode)) return kErrAccessDenied;

        std::string folder = folderOf(target), temp;
        FileHandle out = kInvalidFileHandle;
        if (int32_t error = createTemporaryBeside(folder, baseNameOf(target), temp, out)) return error;
        int32_t error = writeAll(out, data, size);
        // Only an existing file passes on its mode; a new one keeps the 0666 less umask given by
        // createTemporaryBeside.
        if (error == kFileOk && existed) ::fchmod(out, st.st_mode & 07777);
        if (error == kFileOk && ::fsync(out) != 0) error = lastError();
        if (::close(out) != 0 && error == kFileOk) error = lastError();
        if (error == kFileOk && ::rename(temp.c_str(), target.c_str()) != 0) error = lastError();
        if (error != kFileOk) {
            ::unlink(temp.c_str());
            return error;
        }
        // The call answers success once the rename has succeeded; the folder sync is best effort.
        syncFolder(folder);
        return kFileOk;
    } catch (...) {
        return kErrNotEnoughMemory;
    }
}

std::string moduleFileName() {
    Dl_info info{};
    // dladdr on the address of this function names the shared object or program that contains this
    // code.
    if (::dladdr(reinterpret_cast<void*>(&moduleFileName), &info) == 0 || !info.dli_fname) return {};
    char resolved[PATH_MAX];
    // Falls back to the name as dladdr gave it when realpath cannot resolve it.
    if (::realpath(info.dli_fname, resolved)) return resolved;
    return info.dli_fname;
}

bool resolveShortcut(const char* path, std::string& target) {
    std::string p = systemPath(path);
    struct stat st {};
    // Only a symbolic link counts: a regular file named "*.lnk" answers false.
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
    char resolved[PATH_MAX];
    if (!::realpath(p.c_str(), resolved)) return false;
    target = resolved;
    return true;
}

std::string hostExecutableName() {
    char buffer[PATH_MAX];
    // One byte is kept back for the terminator, which readlink never writes.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    buffer[n] = 0;
    std::string name = baseNameOf(buffer);
    size_t dot = name.find_last_of('.');
    // dot > 0 keeps a name that starts with a dot whole; "app.bin" becomes "app".
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

std::string hostExecutablePath() {
    // readlink does not say how long the target is: grow the buffer until the path fits.
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n <= 0) return {};
        // A result that fills the whole buffer may have been cut short. A 300-byte path reads 256
        // bytes, the buffer grows to 512, and the next read fits.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            return buffer;
        }
        // Growth stops at 1 MiB and answers empty.
        if (buffer.size() >= (1u << 20)) return {};
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace PX_Platform
