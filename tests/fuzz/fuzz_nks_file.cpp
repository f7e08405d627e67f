// Fuzz target of the NKS file reader (NKS_File over the RIFF library): the input is an ".nksf"
// file. Properties: every failure comes as one of the reader's documented exceptions (PX_Exception
// kinds, the msgpack errors, RIFF::Exception), nothing else escapes and nothing crashes; a file
// that reads writes back, and what it writes reads to the same preset and writes the same bytes.
#include "tests/fuzz/FuzzSupport.h"

#include "Presets/NKS_Data.h"
#include "Presets/NKS_File.h"
#include "Presets/PX_Exception.h"
#include "Presets/PX_TempFile.h"

#include <string>

namespace {

constexpr const char* kName = "nks_file";
constexpr size_t kMaxFile = 1 << 20;
constexpr uint32_t kFormNIKS = 0x534b494e; // "NIKS" as the RIFF library reads it

// Reads the file at `path` into `data`; false when the reader refused it as documented.
bool readFile(const std::string& path, NKS_Data& data) {
    try {
        RIFF::File riff(path);
        NKS_File nks(&riff, &data);
        nks.read();
        return true;
    } catch (const RIFF::Exception&) {
    } catch (const PX_Exception&) {
    } catch (const msgpack::type_error&) {
    } catch (const msgpack::unpack_error&) {}
    return false;
}

// The bytes of a new file written from `data`.
std::string writeFile(NKS_Data& data) {
    PX_TempFile out;
    try {
        RIFF::File riff(kFormNIKS);
        NKS_File::addMissingChunks(&riff);
        NKS_File nks(&riff, &data);
        nks.write(out.path());
    } catch (const RIFF::Exception&) {
        FuzzSupport::propertyFailed(kName, "a preset that was read writes back");
    } catch (const PX_Exception&) {
        FuzzSupport::propertyFailed(kName, "a preset that was read writes back");
    }
    return out.read();
}

} // namespace

PX_FUZZ_TARGET(nks_file) {
    FuzzSupport::prepareProcess();
    if (size > kMaxFile) return 0;
    PX_TempFile input;
    input.write(data, size);
    NKS_Data first;
    if (!readFile(input.path(), first)) return 0;

    const std::string written = writeFile(first);
    PX_TempFile again;
    again.write(written.data(), written.size());
    NKS_Data second;
    FuzzSupport::check(readFile(again.path(), second), kName, "what was written reads");
    FuzzSupport::check(second.toString() == first.toString(), kName, "the preset reads back the same");
    FuzzSupport::check(second.pluginState == first.pluginState, kName, "the state reads back the same");
    FuzzSupport::check(writeFile(second) == written, kName, "write(read(file)) gives the same bytes");
    return 0;
}
