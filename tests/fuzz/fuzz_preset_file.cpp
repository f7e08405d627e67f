// Fuzz target of the preset file readers of the editor's preset loader: the VST 3 preset file
// (PX_VstPresetFile) and the FXP program's chunk (PX_FxpProgram). Properties: every chunk found
// lies inside the input, a refused file names no chunk, and the FXP chunk is never empty.
#include "tests/fuzz/FuzzSupport.h"

#include "PX_Files/PX_FxpProgram.h"
#include "PX_Files/PX_VstPresetFile.h"

#include <vector>

namespace {
constexpr const char* kName = "preset_file";
constexpr size_t kMaxInput = 256 * 1024;

bool inside(const uint8_t* data, size_t size, const uint8_t* chunk, size_t chunkSize) {
    return chunk >= data && chunk <= data + size && chunkSize <= static_cast<size_t>(data + size - chunk);
}
} // namespace

PX_FUZZ_TARGET(preset_file) {
    FuzzSupport::prepareProcess();
    if (size > kMaxInput) return 0;
    // A copy of exactly the input's size, so that a read beyond it is a finding of the sanitizer.
    const std::vector<uint8_t> bytes(data, data + size);
    const uint8_t* file = bytes.data();

    const PX_VstPresetFile::Contents contents = PX_VstPresetFile::read(file, size);
    const PX_VstPresetFile::Chunk* chunks[] = {&contents.component, &contents.controller, &contents.info};
    for (const PX_VstPresetFile::Chunk* chunk : chunks) {
        if (contents.refusal) FuzzSupport::check(!chunk->data, kName, "a refused preset file names no chunk");
        if (chunk->data)
            FuzzSupport::check(inside(file, size, chunk->data, chunk->size), kName,
                               "a chunk lies inside the file");
    }

    const PX_FxpProgram::Chunk program = PX_FxpProgram::read(file, size);
    if (program.refusal) {
        FuzzSupport::check(!program.data, kName, "a refused program names no chunk");
    } else {
        FuzzSupport::check(program.size > 0 && inside(file, size, program.data, program.size), kName,
                           "a program's chunk lies inside the file");
    }
    return 0;
}
