/*
 * Writes each output through a temporary file beside its target, then renames it into place, and
 * keeps a fixed table of temporary paths that a signal handler can unlink. prepare resolves the
 * path through symbolic links and checks its folder. create opens `<target>.part<pid>` and
 * registers it in a free slot, writeAll fills it, finish fsyncs and closes it, and commit renames
 * it over the target and syncs the folder. discard runs inside create, on a failed rename and in
 * the destructor; it closes the descriptor, unlinks the temporary file and frees its slot. The
 * standard output skips the temporary file and the rename.
 */
#include "tools/marlo-render/RenderOutput.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// At most eight temporary files are registered at once; when every slot is taken,
// registerTemporary returns -1 and create fails.
constexpr int kSlots = 8;
constexpr int kMaxLinks = 40; // as the kernel's own limit of links followed in one path

// The temporary files the signal handler removes: a path is written before its flag is set.
char g_temporaryPaths[kSlots][PATH_MAX];
// As globals, all flags start false. Each flag is set only after its path is copied, so the
// handler never reads a half-written path.
std::atomic<bool> g_temporaryUsed[kSlots];

// Unlinks every registered temporary file, then restores the default action and raises the signal
// again, so the process still ends with that signal's usual status.
extern "C" void removeTemporaryFiles(int signal) {
    for (int i = 0; i < kSlots; ++i)
        if (g_temporaryUsed[i].load()) unlink(g_temporaryPaths[i]);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Copies the path with its terminating zero into the first free slot and returns that slot's
// index. Returns -1 when the path and its zero would not fit in PATH_MAX, or when no slot is free.
int registerTemporary(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i)
        if (!g_temporaryUsed[i].load()) {
            std::memcpy(g_temporaryPaths[i], path.c_str(), path.size() + 1);
            g_temporaryUsed[i].store(true);
            return i;
        }
    return -1;
}

// The part before the last slash: "a/b.wav" gives "a", "/b.wav" gives "/", and "b.wav" with no
// slash gives ".".
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Flushes a folder's entries (a rename in it) to disk; a failure is not worth failing for.
void syncFolder(const std::string& folder) {
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    fsync(dir);
    close(dir);
}

bool writeFully(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        // A write interrupted by a signal before it wrote anything is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 makes no progress; ENOSPC gives strerror in systemError a
            // reason to print.
            if (n == 0) errno = ENOSPC;
            return false;
        }
        // A partial write advances past the bytes taken and loops for the rest.
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

// Reads errno when called, so it must be built before any other system call can change errno.
std::string systemError(const char* what, const std::string& path) {
    return std::string(what) + " '" + path + "': " + std::strerror(errno);
}

void RenderOutputFile::installSignalHandlers() {
    struct sigaction action = {};
    action.sa_handler = &removeTemporaryFiles;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaction(signal, &action, nullptr);
    std::signal(SIGXFSZ, SIG_IGN);
}

// The given name is stored first, so every later message quotes it even when prepare fails.
bool RenderOutputFile::prepare(const std::string& path, std::string& error) {
    given = path;
    if (path == "-") {
        // Only checked for "-"; a named file that is a terminal device fails the regular-file
        // check below.
        if (isatty(STDOUT_FILENO)) {
            error = "will not write audio to a terminal: redirect the standard output or name a file";
            return false;
        }
        standardOutput = true;
        resolved = path;
        return true;
    }
    if (path.empty()) {
        error = "an empty output name";
        return false;
    }
    // Follows the links to the file they name, so that the link itself stays.
    std::string current = path;
    // Each pass lstats the current name. A missing name ends the walk as a new file, a link is
    // replaced by its target, a regular file ends it, and anything else fails. For example,
    // music/out.wav linking to renders/final.wav becomes music/renders/final.wav.
    for (int links = 0;; ++links) {
        struct stat st = {};
        if (lstat(current.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                error = systemError("cannot write", path);
                return false;
            }
            break; // a new file
        }
        if (S_ISLNK(st.st_mode)) {
            // links counts the links already followed, so the 41st link in a chain fails.
            if (links == kMaxLinks) {
                error = "cannot write '" + path + "': too many symbolic links";
                return false;
            }
            char target[PATH_MAX];
            // Reads one byte short of the buffer, leaving room for the terminating zero that
            // readlink does not write.
            const ssize_t n = readlink(current.c_str(), target, sizeof(target) - 1);
            if (n < 0) {
                error = systemError("cannot write", path);
                return false;
            }
            target[n] = 0;
            // A relative target is taken from the folder of the link, not from the working folder.
            current = target[0] == '/' ? std::string(target) : folderOf(current) + "/" + target;
            continue;
        }
        if (!S_ISREG(st.st_mode)) {
            error = "cannot write '" + path + "'" +
                    (current != path ? " (a link to '" + current + "')" : "") + ": not a regular file";
            return false;
        }
        break;
    }
    const std::string folder = folderOf(current);
    struct stat st = {};
    // stat follows links, so a folder reached through a link to a folder passes.
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "cannot write '" + path + "': no folder '" + folder + "'";
        return false;
    }
    if (access(folder.c_str(), W_OK) != 0) {
        error = systemError("cannot write", path) + " (folder '" + folder + "')";
        return false;
    }
    // resolved is set only on success, so a failed prepare leaves the previous target.
    resolved = current;
    return true;
}

bool RenderOutputFile::create(std::string& error) {
    // Any earlier temporary file is dropped first, so create may be called again on the same
    // object.
    discard();
    if (standardOutput) {
        // Written as it comes: nothing to replace, nothing to remove.
        fd = STDOUT_FILENO;
        finished = false;
        return true;
    }
    // The process ID keeps two processes rendering to one target from sharing a temporary name.
    temp = resolved + ".part" + std::to_string(getpid());
    slot = registerTemporary(temp);
    if (slot < 0) {
        error = "cannot write '" + given + "': the temporary name is too long";
        temp.clear();
        return false;
    }
    // A file that is replaced keeps its permissions.
    struct stat old = {};
    const bool replacing = !standardOutput && stat(resolved.c_str(), &old) == 0;
    // O_EXCL refuses a name that already exists, so a leftover file of that name makes create fail
    // instead of being overwritten.
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = systemError("cannot write", given);
        g_temporaryUsed[slot].store(false);
        slot = -1;
        temp.clear();
        return false;
    }
    // Only the permission bits are copied. A new file gets 0666 as filtered by the umask.
    if (replacing) fchmod(fd, old.st_mode & 07777);
    return true;
}

bool RenderOutputFile::writeAll(const void* bytes, std::size_t size, std::string& error) {
    if (fd < 0 || !writeFully(fd, static_cast<const char*>(bytes), size)) {
        error = systemError("cannot write", given);
        return false;
    }
    return true;
}

void RenderOutputFile::closeDescriptor() {
    // The standard output's descriptor is only forgotten, never closed here.
    if (fd >= 0 && !standardOutput) close(fd);
    fd = -1;
}

bool RenderOutputFile::finish(std::string& error) {
    if (fd < 0) {
        error = "cannot write '" + given + "': nothing was written";
        return false;
    }
    if (standardOutput) {
        // A pipe has nothing to flush to disk, and the standard output stays open.
        fd = -1;
        finished = true;
        return true;
    }
    // fsync's errno is saved because close may overwrite it. When both fail, the fsync reason is
    // the one reported.
    const bool synced = fsync(fd) == 0;
    const int savedErrno = errno;
    const bool closed = close(fd) == 0;
    fd = -1;
    if (!synced || !closed) {
        if (!synced) errno = savedErrno;
        error = systemError("cannot write", given);
        return false;
    }
    return true;
}

bool RenderOutputFile::commit(std::string& error) {
    // The standard output needs finish to have run. A file needs a temporary name, and finish must
    // have closed its descriptor.
    if (standardOutput ? !finished : temp.empty() || fd >= 0) {
        error = "cannot write '" + given + "': not finished";
        return false;
    }
    if (standardOutput) return true; // already there
    // Within one folder, rename replaces the target in one step, so the target is either the old
    // file or the complete new one.
    if (std::rename(temp.c_str(), resolved.c_str()) != 0) {
        error = systemError("cannot write", given);
        discard();
        return false;
    }
    // Once renamed, the temporary name no longer exists, so its slot and name are released and a
    // later discard unlinks nothing.
    g_temporaryUsed[slot].store(false);
    slot = -1;
    temp.clear();
    // Flushes the folder so that the rename itself reaches the disk.
    syncFolder(folderOf(resolved));
    return true;
}

// Each step checks what it undoes, so a second call, or a call on an object never created, does
// nothing more.
void RenderOutputFile::discard() {
    closeDescriptor();
    if (!temp.empty()) unlink(temp.c_str());
    if (slot >= 0) g_temporaryUsed[slot].store(false);
    slot = -1;
    temp.clear();
}
