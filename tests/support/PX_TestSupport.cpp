/*
 * Routes the platform's debug output and notifier boxes into capture objects while those live, and
 * makes a temporary home folder by pointing HOME and three XDG variables into it, restoring them
 * afterwards. ProcessHome owns one such home for the whole process.
 */
#include "tests/support/PX_TestSupport.h"

#include "platform/PX_Platform.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace PX_Test {

LogCapture::LogCapture() {
    // This object is the hook's context, so the destructor clears the hook before the object goes.
    PX_Platform::setDebugOutputHook(&LogCapture::hook, this);
}
LogCapture::~LogCapture() {
    PX_Platform::setDebugOutputHook(nullptr, nullptr);
}

void LogCapture::hook(const char* piece, void* context) {
    auto* capture = static_cast<LogCapture*>(context);
    // Other threads may log while the test reads, so every access to the pieces takes the mutex.
    const std::lock_guard<std::mutex> lock(capture->mutex_);
    capture->pieces_.emplace_back(piece);
}

std::vector<std::string> LogCapture::pieces() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return pieces_;
}

void LogCapture::clear() {
    const std::lock_guard<std::mutex> lock(mutex_);
    pieces_.clear();
}

std::string LogCapture::text() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::string all;
    for (const auto& p : pieces_) all += p;
    return all;
}

bool LogCapture::contains(const std::string& needle) const {
    // text() takes the lock itself, so this does not lock again.
    return text().find(needle) != std::string::npos;
}

NotifierCapture::NotifierCapture() {
    PX_Platform::setNotifierHook(&NotifierCapture::hook, this);
}
NotifierCapture::~NotifierCapture() {
    PX_Platform::setNotifierHook(nullptr, nullptr);
}

void NotifierCapture::hook(const char* title, const char* text, void* context) {
    static_cast<NotifierCapture*>(context)->boxes_.push_back({title ? title : "", text ? text : ""});
}

namespace {
// Saved in place of a value for a variable that was unset, so the destructor unsets it instead of
// setting it.
const char* kUnset = "\x01";
const char* kVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_DESKTOP_DIR", "XDG_DOCUMENTS_DIR"};
} // namespace

TempHome::TempHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "px-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place; when it fails, the path keeps the unfilled pattern.
    char* made = mkdtemp(pattern.data());
    path_ = made ? made : pattern;
    for (const char* name : kVariables) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? old : kUnset);
    }
    // The old values are saved above before these overwrite them.
    setenv("HOME", path_.c_str(), 1);
    setenv("XDG_DATA_HOME", (path_ + "/.local/share").c_str(), 1);
    setenv("XDG_DESKTOP_DIR", (path_ + "/Desktop").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (path_ + "/Documents").c_str(), 1);
}

TempHome::~TempHome() {
    for (const auto& [name, value] : saved_) {
        if (value == kUnset)
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str(), 1);
    }
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::string TempHome::writeFile(const std::string& relative, const std::string& content) const {
    std::filesystem::path full = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(full.parent_path());
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete when its path is returned.
    std::ofstream(full, std::ios::binary) << content;
    return full.string();
}

std::string TempHome::readFile(const std::string& relative) const {
    std::ifstream in(std::filesystem::path(path_) / relative, std::ios::binary);
    std::stringstream ss;
    // A file that cannot be opened gives an empty string.
    ss << in.rdbuf();
    return ss.str();
}

ProcessHome::ProcessHome() : home(new TempHome) {}
ProcessHome::~ProcessHome() {
    delete home;
}

} // namespace PX_Test
