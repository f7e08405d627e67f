#include "tests/fuzz/FuzzSupport.h"

#include "platform/PX_Platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace FuzzSupport {

namespace {

std::string& homeFolder() {
    static std::string path;
    return path;
}

void removeHome() {
    std::error_code ec;
    if (!homeFolder().empty()) std::filesystem::remove_all(homeFolder(), ec);
}

void dropPiece(const char*, void*) {}

} // namespace

void prepareProcess() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;

    // Presets, preferences and the log file of a core land below HOME: never in the real folders.
    // The folder lives in memory where the system offers it: the targets write a file per input,
    // and on a disk each replaced file is flushed (most of an input's time).
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0
            ? std::filesystem::path("/dev/shm")
            : std::filesystem::temp_directory_path();
    std::string pattern = (base / "px-fuzz-XXXXXX").string();
    if (const char* made = mkdtemp(pattern.data())) {
        homeFolder() = made;
        setenv("HOME", made, 1);
        setenv("XDG_DATA_HOME", (homeFolder() + "/.local/share").c_str(), 1);
        setenv("XDG_DESKTOP_DIR", (homeFolder() + "/Desktop").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (homeFolder() + "/Documents").c_str(), 1);
        setenv("TMPDIR", made, 1); // temporary files too (the NKS targets write two per input)
        std::atexit(removeHome);
    }

    if (std::getenv("PX_FUZZ_VERBOSE")) return;
    // The readers log every damaged line; at millions of inputs the log would be the work.
    PX_Platform::setDebugOutputHook(dropPiece, nullptr);
    std::fflush(stdout);
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
        dup2(devNull, STDOUT_FILENO);
        close(devNull);
    }
}

void propertyFailed(const char* target, const char* what) {
    std::fprintf(stderr, "fuzz target %s: property broken: %s\n", target, what);
    std::fflush(stderr);
    std::abort();
}

namespace {
Registration*& head() {
    static Registration* first = nullptr;
    return first;
}
} // namespace

Registration::Registration(const char* targetName, TargetFunction targetFunction)
    : name(targetName), function(targetFunction), next(head()) {
    head() = this;
}

Registration* registeredTargets() {
    return head();
}

} // namespace FuzzSupport
