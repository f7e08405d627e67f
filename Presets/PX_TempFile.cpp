/*
 * Creates a uniquely named empty file in the system temporary folder, retrying names already
 * taken, and removes it in the destructor. write and read reopen the file by path on each call.
 * They move data in pieces of at most 1 GiB because the platform calls take 32-bit counts. Every
 * failure becomes a std::runtime_error carrying the path and the platform error code.
 */
#include "Presets/PX_TempFile.h"

#include "PlexarFrame/runtime/PX_STD.h"
#include "platform/PX_FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace {

// A name that collides with an existing file is retried up to this many times before the
// constructor throws.
constexpr int kAttempts = 100;

std::string candidateName(const std::filesystem::path& folder) {
    // The random part alone may repeat; the shared atomic counter makes names differ across calls
    // and threads of one process.
    static std::atomic<uint32_t> counter{0};
    std::random_device device;
    char name[64];
    PX_STD::Sprintf(name, "px-%08x-%u.tmp", static_cast<unsigned>(device()),
                    static_cast<unsigned>(counter.fetch_add(1)));
    return (folder / name).string();
}

[[noreturn]] void fail(const char* what, const std::string& path, int32_t error) {
    throw std::runtime_error(std::string(what) + " " + path + " (error " + std::to_string(error) + ")");
}

} // namespace

PX_TempFile::PX_TempFile() {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    // Fallback for when the standard library cannot name a temporary folder.
    if (ec) folder = "/tmp";
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string candidate = candidateName(folder);
        PX_Platform::FileHandle handle = PX_Platform::kInvalidFileHandle;
        const int32_t error = PX_Platform::createFile(candidate.c_str(), false, handle);
        // kErrFileExists means the name is taken, so another is tried; any other failure throws at
        // once.
        if (error == PX_Platform::kErrFileExists) continue;
        if (error != PX_Platform::kFileOk) fail("cannot create the temporary file", candidate, error);
        // Only the name is kept; the handle is closed here and write reopens the file.
        PX_Platform::closeFile(handle);
        filePath = candidate;
        return;
    }
    throw std::runtime_error("no free temporary file name in " + folder.string());
}

PX_TempFile::~PX_TempFile() {
    PX_Platform::removeFile(filePath.c_str());
}

void PX_TempFile::write(const void* data, std::size_t size) {
    PX_Platform::FileHandle handle = PX_Platform::kInvalidFileHandle;
    int32_t error = PX_Platform::createFile(filePath.c_str(), true, handle);
    if (error != PX_Platform::kFileOk) fail("cannot write", filePath, error);
    const char* bytes = static_cast<const char*>(data);
    while (size > 0 && error == PX_Platform::kFileOk) {
        // Example: 3 GiB of data goes out as three pieces of 1 GiB, and each piece fits in a
        // uint32_t.
        const uint32_t piece = static_cast<uint32_t>(std::min<std::size_t>(size, 1u << 30));
        uint32_t written = 0;
        error = PX_Platform::writeFile(handle, bytes, piece, written);
        // A short write that reports no error is treated as a full disk, which also ends the loop.
        if (error == PX_Platform::kFileOk && written != piece) error = PX_Platform::kErrDiskFull;
        bytes += piece;
        size -= piece;
    }
    PX_Platform::closeFile(handle);
    if (error != PX_Platform::kFileOk) fail("cannot write", filePath, error);
}

std::string PX_TempFile::read() const {
    PX_Platform::FileHandle handle = PX_Platform::kInvalidFileHandle;
    int32_t error = PX_Platform::openFile(filePath.c_str(), PX_Platform::kAccessRead, handle);
    if (error != PX_Platform::kFileOk) fail("cannot read", filePath, error);
    int64_t size = 0;
    error = PX_Platform::fileSize(handle, size);
    std::string content;
    if (error == PX_Platform::kFileOk && size > 0) {
        content.resize(static_cast<std::size_t>(size));
        std::size_t done = 0;
        while (done < content.size() && error == PX_Platform::kFileOk) {
            const uint32_t piece =
                static_cast<uint32_t>(std::min<std::size_t>(content.size() - done, 1u << 30));
            uint32_t got = 0;
            error = PX_Platform::readFile(handle, content.data() + done, piece, got);
            // Zero bytes before the recorded size ends the loop, and the resize below trims the
            // string to the bytes actually read.
            if (got == 0) break;
            done += got;
        }
        content.resize(done);
    }
    PX_Platform::closeFile(handle);
    if (error != PX_Platform::kFileOk) fail("cannot read", filePath, error);
    return content;
}
