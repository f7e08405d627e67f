#include "platform/PX_Process.h"

#include "platform/PX_FileSystem.h"

#include <mutex>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace PX_Platform {

namespace {

std::mutex g_startedLock;
std::vector<pid_t> g_started; // started programs not yet collected

// Collects the programs that have ended since the last start.
void collectEnded() {
    for (std::size_t i = 0; i < g_started.size();) {
        int status = 0;
        const pid_t done = waitpid(g_started[i], &status, WNOHANG);
        if (done == 0) {
            ++i;
            continue;
        }
        g_started[i] = g_started.back(); // ended, or no longer ours to wait for
        g_started.pop_back();
    }
}

} // namespace

int32_t startProgram(const std::vector<std::string>& argv) noexcept {
    if (argv.empty() || argv[0].empty()) return 87;
    try {
        std::vector<char*> arguments;
        arguments.reserve(argv.size() + 1);
        for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
        arguments.push_back(nullptr);
        std::lock_guard<std::mutex> lock(g_startedLock);
        collectEnded();
        pid_t child = 0;
        const int error = posix_spawnp(&child, arguments[0], nullptr, nullptr, arguments.data(), environ);
        if (error != 0) return windowsErrorFromErrno(error);
        g_started.push_back(child);
        return 0;
    } catch (...) {
        return 8; // ERROR_NOT_ENOUGH_MEMORY
    }
}

} // namespace PX_Platform
