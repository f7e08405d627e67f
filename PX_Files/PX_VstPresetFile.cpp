/*
 * Parses a VST 3 preset held in memory. It checks the "VST3" magic, copies the class identifier
 * and follows the 64-bit list offset to the chunk list. For each known entry it records a pointer
 * into the caller's bytes, so the chunks borrow the given buffer and live only as long as it does.
 * Every refusal leaves all three chunks null.
 */
#include "PX_Files/PX_VstPresetFile.h"

#include <cstring>

namespace {

constexpr std::size_t kListHeaderSize = 8; // "List" and the entry count

uint64_t getLittleEndian(const uint8_t* at, int bytes) {
    uint64_t word = 0;
    // Builds the value from the highest byte down, so the bytes 01 02 read as 0x0201.
    for (int i = bytes - 1; i >= 0; --i) word = (word << 8) | at[i];
    return word;
}

// True when [offset, offset + size) lies inside a file of `fileSize` bytes.
bool inside(uint64_t offset, uint64_t size, std::size_t fileSize) {
    // Compares size with the room left instead of adding, so offset + size cannot wrap; offset 10
    // and size 5 in a 12-byte file fail as 5 > 2.
    return offset <= fileSize && size <= fileSize - offset;
}

} // namespace

namespace PX_VstPresetFile {

Contents read(const void* file, std::size_t size) {
    Contents contents;
    const uint8_t* bytes = static_cast<const uint8_t*>(file);
    if (!bytes || size < kHeaderSize || std::memcmp(bytes, "VST3", 4) != 0) {
        contents.refusal = "no VST 3 preset header";
        return contents;
    }
    // classId has one more zeroed byte than is copied, so the 32 characters stay terminated.
    std::memcpy(contents.classId, bytes + 8, kClassIdSize);
    const uint64_t listOffset = getLittleEndian(bytes + 40, 8);
    // The list may not start inside the header, and its 8-byte head must fit in the file.
    if (listOffset < kHeaderSize || !inside(listOffset, kListHeaderSize, size) ||
        std::memcmp(bytes + listOffset, "List", 4) != 0) {
        contents.refusal = "no chunk list";
        return contents;
    }
    const uint64_t count = getLittleEndian(bytes + listOffset + 4, 4);
    const uint64_t entries = listOffset + kListHeaderSize;
    // Divides instead of multiplying so a huge count cannot overflow; with 48 bytes after the list
    // head, at most 2 entries of 20 bytes fit.
    if (count > (size - entries) / kListEntrySize) {
        contents.refusal = "the chunk list runs past the file";
        return contents;
    }
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* entry = bytes + entries + i * kListEntrySize;
        const uint64_t offset = getLittleEndian(entry + 4, 8);
        const uint64_t length = getLittleEndian(entry + 12, 8);
        if (!inside(offset, length, size)) {
            contents.refusal = "a chunk lies outside the file";
            // One bad entry also drops the chunks already found, so a refused file never exposes
            // part of its chunks.
            contents.component = contents.controller = contents.info = Chunk();
            return contents;
        }
        Chunk* slot = std::memcmp(entry, "Comp", 4) == 0   ? &contents.component
                      : std::memcmp(entry, "Cont", 4) == 0 ? &contents.controller
                      : std::memcmp(entry, "Info", 4) == 0 ? &contents.info
                                                           : nullptr;
        // Later entries of a kind already filled are ignored, and unknown identifiers are skipped.
        if (slot && !slot->data) {
            slot->data = bytes + offset;
            slot->size = static_cast<std::size_t>(length);
        }
    }
    return contents;
}

} // namespace PX_VstPresetFile
