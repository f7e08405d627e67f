// The renderer's output files. Each is checked before anything is rendered, written under a
// temporary name in the folder of the file it replaces (through symbolic links, so that a link
// stays a link), flushed to disk, and moved into place only when every output is complete. A
// temporary file never outlives a failed write, nor SIGINT, SIGTERM, SIGHUP or SIGPIPE. The
// standard output ("-") is written as the render goes, with no temporary file.
// Main thread only (the signal handler only removes files).
#pragma once

#include <cstdint>
#include <string>

class RenderOutputFile {
public:
    RenderOutputFile() = default;
    ~RenderOutputFile() { discard(); }
    RenderOutputFile(const RenderOutputFile&) = delete;
    RenderOutputFile& operator=(const RenderOutputFile&) = delete;

    // Resolves `path` through symbolic links and checks that it names a regular file or a new
    // name in an existing folder we may write. "-" is the standard output, which must not be a
    // terminal. False with a one-line reason in `error`.
    bool prepare(const std::string& path, std::string& error);
    // The path as given, and the file that will be written.
    const std::string& name() const { return given; }
    const std::string& target() const { return resolved; }
    bool toStandardOutput() const { return standardOutput; }

    // Creates the temporary file (the standard output: its own descriptor); false with the reason.
    // Its descriptor stays open until finish.
    bool create(std::string& error);
    int descriptor() const { return fd; }
    // Writes all of `bytes`; false (with the reason) on a short write.
    bool writeAll(const void* bytes, std::size_t size, std::string& error);
    // Flushes the temporary file to disk and closes it (the standard output stays open); false with
    // the reason.
    bool finish(std::string& error);
    // Moves the finished temporary file into place (nothing for the standard output, written
    // already); false with the reason, the temporary file removed.
    bool commit(std::string& error);
    // Removes the temporary file, if there is one.
    void discard();

    // Sets up the removal of temporary files on the signals above, and makes a file size limit a
    // failed write rather than the end of the process. Call once at start.
    static void installSignalHandlers();

private:
    void closeDescriptor();

    std::string given;
    std::string resolved;
    std::string temp;
    int fd = -1;
    int slot = -1; // the signal handler's entry of `temp`
    bool standardOutput = false;
    bool finished = false; // the standard output: finish was called
};

// "what 'path': reason" for the last failed system call.
std::string systemError(const char* what, const std::string& path);
