// PX_FxpProgram: the published VST 2 program file (".fxp") in its opaque-chunk form ("CcnK",
// "FPCh"): a 60-byte big-endian header and the plug-in's chunk. The editors write the plug-in's
// state text as such a program; the preset loader reads the chunk back. Plain functions over
// bytes in memory; reading treats the bytes as outside input and never reads past them.
// any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace PX_FxpProgram {

constexpr std::size_t kHeaderSize = 60;
// The program name field: 27 characters and a terminator.
constexpr std::size_t kNameSize = 28;
// The name a program without one gets.
constexpr const char* kDefaultName = "init";

// The program file of `chunk` (chunkSize bytes): "CcnK", chunkSize + 52, "FPCh", format version 1,
// the plug-in's identifier, plug-in version 1, the parameter count, the program name (cut to 27
// bytes; "init" when null or empty), chunkSize, then the chunk. Empty when the size does not fit
// the header's 32-bit fields.
std::vector<uint8_t> write(const void* chunk, std::size_t chunkSize, uint32_t pluginID, int32_t numParameters,
                           const char* programName);

// What read found: the chunk (inside the given bytes) and its size, or why the file was refused.
struct Chunk {
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    const char* refusal = nullptr; // null when the chunk was found
};

// The chunk of a program file: refused when the file is 60 bytes or shorter, lacks "CcnK" or
// "FPCh", or declares a chunk (at offset 56) that is empty or runs past the file.
Chunk read(const void* file, std::size_t size);

} // namespace PX_FxpProgram
