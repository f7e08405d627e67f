#include "Presets/NKS_File.h"

#include "Presets/PX_Exception.h"
#include "Presets/PX_TempFile.h"
#include "platform/PX_FileSystem.h"

#include <bit>
#include <cstring>
#include <sstream>

namespace {

static_assert(std::endian::native == std::endian::little, "RIFF ids are built for a little-endian machine");

// A RIFF id as libgig compares it: the four characters in file order read as a native word.
constexpr uint32_t riffId(const char (&id)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(id[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(id[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(id[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(id[3])) << 24;
}

constexpr uint32_t kFormNIKS = riffId("NIKS");
constexpr int32_t kNumChunks = 4;
constexpr const char* kChunkNames[kNumChunks] = {"NISI", "NICA", "PLID", "PCHK"};
constexpr uint32_t kChunkIds[kNumChunks] = {riffId("NISI"), riffId("NICA"), riffId("PLID"), riffId("PCHK")};
constexpr int32_t kState = 3;
constexpr uint64_t kVersionSize = 4;

void requireNksFile(RIFF::File* file) {
    if (!file) throw NullPointerException("NULL pointer reference to RIFF::File object");
    if (file->GetListType() != kFormNIKS) throw FormatException("Not a NKS file");
}

[[noreturn]] void broken(const char* what, int32_t index) {
    throw FormatException(
        formatString("Broken NKS file (%s%s chunk%s)", *what ? "" : "missing ", kChunkNames[index], what));
}

} // namespace

NKS_File::NKS_File(RIFF::File* riff, NKS_Data* preset) : file(riff), data(preset) {
    if (!data) throw NullPointerException("NULL pointer reference to NKS_Data object");
    requireNksFile(file);
}

NKS_File::~NKS_File() = default;

void NKS_File::addMissingChunks(RIFF::File* file) {
    requireNksFile(file);
    for (const uint32_t id : kChunkIds)
        if (!file->GetSubChunk(id)) file->AddSubChunk(id, 1);
}

const uint8_t* NKS_File::loadBody(int32_t index, uint64_t& size) {
    RIFF::Chunk* chunk = file->GetSubChunk(kChunkIds[index]);
    if (!chunk) broken("", index);
    size = chunk->GetSize();
    if (size < kVersionSize) broken(" too short", index);
    // libgig allocates whatever a chunk header claims: a size beyond the file or the cap is refused
    // before anything is loaded.
    const uint64_t fileSize = file->GetCurrentFileSize();
    const uint64_t start = chunk->GetFilePos();
    if (size > kMaxChunkSize || (!file->IsNew() && (start > fileSize || size > fileSize - start)))
        broken(" too large", index);
    const uint8_t* bytes = static_cast<const uint8_t*>(chunk->LoadChunkData());
    if (!bytes) broken(" unreadable", index);
    uint32_t version = 0;
    std::memcpy(&version, bytes, sizeof version); // little-endian, as the machine
    versions[index] = version;
    return bytes;
}

void NKS_File::read() {
    // The RIFF library walks the chunk list as far as the file's header says, reading headers past
    // the end of a cut file as if they were there: such a file is refused before the walk.
    if (!file->IsNew() && file->GetSize() + 8 > file->GetCurrentFileSize())
        throw FormatException("Broken NKS file (truncated)");
    MsgPackChunk* bodies[] = {&data->soundInfo, &data->controllerAssignments, &data->pluginInfo};
    for (int32_t i = 0; i < kState; ++i) {
        uint64_t size = 0;
        const uint8_t* bytes = loadBody(i, size);
        std::stringstream stream;
        stream.write(reinterpret_cast<const char*>(bytes) + kVersionSize,
                     static_cast<std::streamsize>(size - kVersionSize));
        file->GetSubChunk(kChunkIds[i])->ReleaseChunkData();
        bodies[i]->read(stream, 0, size - kVersionSize);
    }
    uint64_t size = 0;
    const uint8_t* bytes = loadBody(kState, size);
    data->setPluginState(bytes + kVersionSize, static_cast<int32_t>(size - kVersionSize));
    file->GetSubChunk(kChunkIds[kState])->ReleaseChunkData();
}

void NKS_File::storeBody(int32_t index, const void* body, std::size_t size) {
    RIFF::Chunk* chunk = file->GetSubChunk(kChunkIds[index]);
    if (!chunk) broken("", index);
    chunk->Resize(size + kVersionSize);
    uint8_t* bytes = static_cast<uint8_t*>(chunk->LoadChunkData());
    if (!bytes) broken(" unreadable", index);
    std::memcpy(bytes, &versions[index], kVersionSize);
    if (size > 0) std::memcpy(bytes + kVersionSize, body, size);
}

void NKS_File::write(const std::string& path) {
    MsgPackChunk* bodies[] = {&data->soundInfo, &data->controllerAssignments, &data->pluginInfo};
    for (int32_t i = 0; i < kState; ++i) {
        if (!file->GetSubChunk(kChunkIds[i])) broken("", i);
        std::ostringstream stream;
        bodies[i]->write(stream);
        const std::string body = stream.str();
        storeBody(i, body.data(), body.size());
    }
    storeBody(kState, data->pluginState.data(), data->pluginState.size());
    save(path);
}

void NKS_File::save(const std::string& path) {
    // libgig writes the file under a path of our choosing; the finished bytes then replace the
    // target in one step, so a failure leaves what was there.
    PX_TempFile temp;
    file->Save(temp.path());
    const std::string bytes = temp.read();
    const int32_t error = PX_Platform::replaceFileAtomically(path.c_str(), bytes.data(), bytes.size());
    if (error != PX_Platform::kFileOk)
        throw RIFF::Exception("Could not write %s (error %d)", path.c_str(), static_cast<int>(error));
}
