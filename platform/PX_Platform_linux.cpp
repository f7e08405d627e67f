/*
 * Linux side of the platform layer. Hooks and their contexts sit in atomics, so any thread may
 * swap them while others read. Debug output goes to the hook when one is set, else to stderr or
 * nowhere, and notify falls back to debug output. The clocks read CLOCK_MONOTONIC, and the folders
 * come from environment variables with fallbacks built on the home folder.
 */
#include "platform/PX_Platform.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pwd.h>
#include <unistd.h>

namespace PX_Platform {

namespace {
std::atomic<DebugOutputHook> g_debugHook{nullptr};
std::atomic<void*> g_debugContext{nullptr};
std::atomic<NotifierHook> g_notifierHook{nullptr};
std::atomic<void*> g_notifierContext{nullptr};

// PX_LOG=stderr in the environment sends the debug output to stderr; read once per process.
bool debugOutputToStderr() noexcept {
    // A function-local static is initialized once, even when several threads ask first at the same
    // time.
    static const bool toStderr = [] {
        const char* value = std::getenv("PX_LOG");
        return value && std::strcmp(value, "stderr") == 0;
    }();
    return toStderr;
}
// Read at load, so that no piece of the audio thread is the first to ask.
[[maybe_unused]] const bool g_debugOutputRead = debugOutputToStderr();

std::string envOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    // A variable set to the empty string counts as unset and yields the fallback.
    if (value && *value) return value;
    return fallback;
}
} // namespace

void debugOutput(const char* piece) noexcept {
    if (!piece) return;
    // A set hook replaces the stderr output entirely.
    if (DebugOutputHook hook = g_debugHook.load()) {
        hook(piece, g_debugContext.load());
        return;
    }
    if (debugOutputToStderr()) std::fputs(piece, stderr);
}

void setDebugOutputHook(DebugOutputHook hook, void* context) noexcept {
    // The context is stored before the hook, so a reader that loads the new hook and then the
    // context never finds the context of before this call.
    g_debugContext.store(context);
    g_debugHook.store(hook);
}

bool debuggerAttached() noexcept {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return false;
    char line[256];
    bool attached = false;
    while (std::fgets(line, sizeof line, f)) {
        // Matches only a line that starts with the label; atoi skips the tab after it, so
        // "TracerPid:\t1234" gives true. With no such line, or no readable file, the answer is
        // false.
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            attached = std::atoi(line + 10) != 0;
            break;
        }
    }
    std::fclose(f);
    return attached;
}

void debugBreak() noexcept {
    // SIGTRAP is raised only under a tracer, because untraced its default action would end the
    // process.
    if (debuggerAttached()) std::raise(SIGTRAP);
}

void notify(const char* title, const char* text) noexcept {
    if (NotifierHook hook = g_notifierHook.load()) {
        hook(title, text, g_notifierContext.load());
        return;
    }
    try {
        // A null title or text becomes empty: a null title and text "x" give "[] x\n". Building
        // the line may throw bad_alloc; the message is then dropped, which keeps notify noexcept.
        const std::string line = std::string("[") + (title ? title : "") + "] " + (text ? text : "") + "\n";
        debugOutput(line.c_str());
    } catch (...) {}
}

void setNotifierHook(NotifierHook hook, void* context) noexcept {
    g_notifierContext.store(context);
    g_notifierHook.store(hook);
}

uint32_t tickCountMs() noexcept {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Multiplies in 64 bits and truncates afterwards, so the value wraps every 2^32 ms, about 49.7
    // days.
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + ts.tv_nsec / 1000000);
}

int64_t performanceCounter() noexcept {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t performanceFrequency() noexcept {
    // Matches performanceCounter, which counts nanoseconds.
    return 1000000000;
}

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // Without a usable $HOME the password database entry of the real user is copied out; with
    // neither, "/".
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

std::string desktopFolder() {
    // The fallback path is built even when the variable is set.
    return envOr("XDG_DESKTOP_DIR", homeFolder() + "/Desktop");
}
std::string documentsFolder() {
    return envOr("XDG_DOCUMENTS_DIR", homeFolder() + "/Documents");
}
std::string programFilesFolder() {
    return envOr("XDG_DATA_HOME", homeFolder() + "/.local/share");
}
std::string systemFontFolder() {
    return "/usr/share/fonts";
}

const char* platformName() noexcept {
    return "Linux";
}

} // namespace PX_Platform
