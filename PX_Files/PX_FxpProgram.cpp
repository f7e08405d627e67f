/*
 * Builds and parses the opaque-chunk program file in memory. write lays out the 60-byte header
 * field by field through putBigEndian and appends the chunk. read checks the two tags and the
 * declared size at offset 56 through getBigEndian, then points into the caller's bytes. The two
 * share only the header constants and keep no state.
 */
#include "PX_Files/PX_FxpProgram.h"

#include <cstring>

namespace {

// The 60 header bytes less the 4-byte tag and the 4-byte size field itself, so a 100-byte chunk is
// recorded as 152.
constexpr std::size_t kByteSizeBias = 52; // the byte-size field counts what follows it
constexpr uint32_t kFormatVersion = 1;
constexpr uint32_t kPluginVersion = 1;

void putBigEndian(uint8_t* at, uint32_t word) {
    at[0] = static_cast<uint8_t>(word >> 24);
    at[1] = static_cast<uint8_t>(word >> 16);
    at[2] = static_cast<uint8_t>(word >> 8);
    at[3] = static_cast<uint8_t>(word);
}

uint32_t getBigEndian(const uint8_t* at) {
    return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | uint32_t(at[3]);
}

} // namespace

namespace PX_FxpProgram {

std::vector<uint8_t> write(const void* chunk, std::size_t chunkSize, uint32_t pluginID, int32_t numParameters,
                           const char* programName) {
    // The limit keeps chunkSize + 52 within 0x7FFFFFFF, so the cast of the size field to uint32_t
    // cannot wrap. A null chunk is refused too, so an empty vector answers both cases.
    if (!chunk || chunkSize > 0x7FFFFFFFu - kByteSizeBias) return {};
    // Zero-filled, so the name bytes after the copied text and the terminator need no writing.
    std::vector<uint8_t> file(kHeaderSize + chunkSize, 0);
    uint8_t* header = file.data();
    std::memcpy(header, "CcnK", 4);
    putBigEndian(header + 4, static_cast<uint32_t>(chunkSize + kByteSizeBias));
    std::memcpy(header + 8, "FPCh", 4);
    putBigEndian(header + 12, kFormatVersion);
    putBigEndian(header + 16, pluginID);
    putBigEndian(header + 20, kPluginVersion);
    putBigEndian(header + 24, static_cast<uint32_t>(numParameters));
    const char* name = programName && programName[0] ? programName : kDefaultName;
    std::size_t length = std::strlen(name);
    // Cutting the name to 27 bytes keeps at least one zero byte at the end of the 28-byte field
    // that ends at offset 56.
    if (length > kNameSize - 1) length = kNameSize - 1;
    std::memcpy(header + 28, name, length); // the rest of the field stays zero
    putBigEndian(header + 56, static_cast<uint32_t>(chunkSize));
    if (chunkSize) std::memcpy(header + kHeaderSize, chunk, chunkSize);
    return file;
}

Chunk read(const void* file, std::size_t size) {
    Chunk found;
    const uint8_t* bytes = static_cast<const uint8_t*>(file);
    if (!bytes || size <= kHeaderSize) {
        found.refusal = "no room for a chunk after the 60-byte header";
        return found;
    }
    if (std::memcmp(bytes, "CcnK", 4) != 0 || std::memcmp(bytes + 8, "FPCh", 4) != 0) {
        found.refusal = "not an opaque-chunk program (\"CcnK\", \"FPCh\")";
        return found;
    }
    const std::size_t declared = getBigEndian(bytes + 56);
    // size - kHeaderSize cannot underflow here because size > 60 was checked above. A chunk
    // shorter than the rest of the file is accepted, and the trailing bytes are ignored.
    if (declared == 0 || declared > size - kHeaderSize) {
        found.refusal = "the chunk size does not fit the file";
        return found;
    }
    found.data = bytes + kHeaderSize;
    found.size = declared;
    return found;
}

} // namespace PX_FxpProgram
