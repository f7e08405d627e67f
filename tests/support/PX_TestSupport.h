// Helpers shared by the test programs.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace PX_Test {

// Captures every piece the debug sink receives while it lives (one capture at a time). Other
// threads (the core's timer, a host's audio thread) may log while a test reads or clears it.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> pieces() const; // a copy
    std::string text() const;                // all pieces joined
    bool contains(const std::string& needle) const;
    void clear();

private:
    static void hook(const char* piece, void* context);
    mutable std::mutex mutex_;
    std::vector<std::string> pieces_;
};

// Captures the notifier's message boxes (title, text) while it lives.
class NotifierCapture {
public:
    NotifierCapture();
    ~NotifierCapture();
    NotifierCapture(const NotifierCapture&) = delete;
    NotifierCapture& operator=(const NotifierCapture&) = delete;

    struct Box {
        std::string title, text;
    };
    const std::vector<Box>& boxes() const { return boxes_; }

private:
    static void hook(const char* title, const char* text, void* context);
    std::vector<Box> boxes_;
};

// A fresh temporary folder that stands in for the user's home: HOME, XDG_DATA_HOME,
// XDG_DESKTOP_DIR and XDG_DOCUMENTS_DIR point into it while it lives, so no test ever writes
// into the real user folders. Removed with its contents on destruction.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& path() const { return path_; }
    // Writes a file (creating its folders) below the temporary home; returns its full path.
    std::string writeFile(const std::string& relative, const std::string& content) const;
    std::string readFile(const std::string& relative) const;

private:
    std::string path_;
    std::vector<std::pair<std::string, std::string>> saved_; // variable, old value ("\x01" unset)
};

// Global fixture of every test program: before the first test runs, the user's folders (HOME,
// XDG_*) point at a temporary folder for the whole process, so nothing a test triggers (the
// debug log's desktop file, preferences, presets) can reach the real ones.
struct ProcessHome {
    ProcessHome();
    ~ProcessHome();
    TempHome* home;
};

} // namespace PX_Test
