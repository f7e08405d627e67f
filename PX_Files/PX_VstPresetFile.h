// PX_VstPresetFile: the reader of the published VST 3 preset file (".vstpreset"): a 48-byte header
// ("VST3", a 32-bit version, the 32-character class identifier, the 64-bit offset of the chunk
// list), the chunks, and the chunk list ("List", a 32-bit entry count, then per entry a 4-character
// identifier and 64-bit offset and size). All numbers little-endian. The file is outside input:
// every offset and size is checked against the bytes given before anything is read.
// any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace PX_VstPresetFile {

constexpr std::size_t kHeaderSize = 48;
constexpr std::size_t kClassIdSize = 32;
constexpr std::size_t kListEntrySize = 20;

// One chunk of the file: its bytes inside the given file; null when the file has none.
struct Chunk {
    const uint8_t* data = nullptr;
    std::size_t size = 0;
};

struct Contents {
    char classId[kClassIdSize + 1] = {};
    Chunk component;               // "Comp": the processor's state
    Chunk controller;              // "Cont": the edit controller's state
    Chunk info;                    // "Info": meta information (XML)
    const char* refusal = nullptr; // null when the file was read
};

// The chunks of a preset file. A file is refused when its header or its list is missing or
// malformed, or when a listed chunk lies outside the file. The first entry of each kind counts.
Contents read(const void* file, std::size_t size);

} // namespace PX_VstPresetFile
