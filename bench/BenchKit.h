// What the benchmark programs share: a temporary home for the core's user folders, and the
// medians of timings taken in alternation.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <time.h>
#include <vector>

namespace BenchKit {

// HOME and the XDG folders the core writes its preferences and caches into, for the whole run.
class TempHome {
public:
    TempHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "px-bench-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data())) {
            path = made;
            setenv("HOME", path.c_str(), 1);
            setenv("XDG_DATA_HOME", (path + "/.local/share").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (path + "/.config").c_str(), 1);
            setenv("XDG_DESKTOP_DIR", (path + "/Desktop").c_str(), 1);
            setenv("XDG_DOCUMENTS_DIR", (path + "/Documents").c_str(), 1);
        }
    }
    ~TempHome() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    std::string path;
};

inline double secondsSince(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The CPU seconds this thread has run: what a timing on a shared machine is left with when the
// other programs' turns on the core are taken out.
inline double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

inline double median(std::vector<double>& v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

} // namespace BenchKit
