// PX_TempFile: a file of our own in the system's temporary folder, made exclusively (never an
// existing file) and removed when the object goes. For the RIFF library, which reads and writes
// files by path only: preset bytes held in memory go through one to be read, and a file to be
// saved is written to one first and then replaces its target atomically. Any thread; each object
// belongs to one.
#pragma once

#include <cstddef>
#include <string>

class PX_TempFile {
public:
    // Creates the empty file; throws std::runtime_error when no file can be made.
    PX_TempFile();
    ~PX_TempFile();
    PX_TempFile(const PX_TempFile&) = delete;
    PX_TempFile& operator=(const PX_TempFile&) = delete;

    const std::string& path() const { return filePath; }
    // Replaces the file's content; throws std::runtime_error on failure.
    void write(const void* data, std::size_t size);
    // The file's whole content; throws std::runtime_error on failure.
    std::string read() const;

private:
    std::string filePath;
};
