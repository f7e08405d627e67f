// Shared pieces of the preset library tests: a library laid out in a temporary folder, a snapshot
// of a folder tree (every file's bytes, every link's target), and a folder the test makes
// read-only even for root (through the immutable attribute where the permission bits do not bind).
#pragma once

#include "PX_Files/PX_Directory.h"
#include "Presets/ModulePresetList.h"
#include "Presets/PresetFolder.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/fs.h>
#include <map>
#include <memory>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PresetKit {

namespace fs = std::filesystem;

inline PX_String framework(const std::string& systemPath) {
    return PX_FileObject::fromSystemPath(systemPath);
}

// Every regular file (its bytes) and link (its target) below `root`, by relative path.
inline std::map<std::string, std::string> snapshot(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = fs::relative(entry.path(), root).string();
        if (entry.is_symlink()) {
            files[relative] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[relative] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return files;
}

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A folder nothing can be written into while this lives. active() is false where neither the
// permission bits nor the immutable attribute take (the test then says so and skips the case).
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::string& path) : path_(path) {
        ::chmod(path_.c_str(), 0555);
        if (writable()) setImmutable(true);
        active_ = !writable();
    }
    ~ReadOnlyFolder() {
        if (immutable_) setImmutable(false);
        ::chmod(path_.c_str(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool active() const { return active_; }

private:
    bool writable() const {
        const std::string probe = path_ + "/.probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) return false;
        ::close(fd);
        ::unlink(probe.c_str());
        return true;
    }
    void setImmutable(bool on) {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0) immutable_ = on;
        }
        ::close(fd);
    }
    std::string path_;
    bool active_ = false;
    bool immutable_ = false;
};

// A preset library in a temporary folder: the root "Presets" (shown as "Local") and the files and
// folders a test writes below it; list() builds the folder tree as the bridge does (root at depth
// 0, sub-folders scanned from depth 1) and creates the taggers.
struct Library {
    PX_Test::TempHome home;
    std::string root;

    Library() : root(home.path() + "/Presets") { fs::create_directories(root); }

    std::string write(const std::string& relative, const std::string& content = "preset") const {
        const std::string path = root + "/" + relative;
        writeBytes(path, content);
        return path;
    }
    void folder(const std::string& relative) const { fs::create_directories(root + "/" + relative); }

    PresetFolder* scan() const {
        auto* rootFolder = new PresetFolder(new PX_Directory(framework(root)), 0, "Local");
        rootFolder->scanSubFolders(rootFolder->getDirectory(), nullptr, 1);
        return rootFolder;
    }
    std::unique_ptr<ModulePresetList> list(const char* name = "Presets", int selector = 0) const {
        auto presets = std::make_unique<ModulePresetList>("Marlo", name, selector);
        presets->setPresetFolders(scan());
        presets->setCurrentFolder(presets->getPresetFolders());
        presets->createTaggers();
        return presets;
    }
};

} // namespace PresetKit
