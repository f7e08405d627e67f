// The state text entry points of the parameter manager, as far as this build has them: the writer
// answers the product lines of the text (header line, "#PX", "#Vers", "#Endian") without module
// sections, and the reader runs the bookkeeping around a read (levels, smoothing stop, messages 77,
// immediate writes until the next block) without reading lines. Both keep the buffers, messages
// and numbering the full preset text writer and reader use.
#include "PX_AudioMan.h"
#include "PX_ParaMan.h"
#include "PX_STD.h"

#include <cstring>

char* PX_ParaMan::writeStateInfo(int32_t* length, int32_t, const char* header) {
    if (length) *length = 0;
    broadcast(0, kMessageStateWritten, 0, nullptr);
    const char* product = audioMan ? audioMan->getPluginInfo()->productName : "PX_Plugin";
    char lines[160];
    const int32_t linesLength = PX_STD::Sprintf(lines, "#PX=%s\n#Vers=%X\n#Endian=little\n", product,
                                                static_cast<uint32_t>(patchVersion));
    const int32_t headerLength = header ? static_cast<int32_t>(std::strlen(header)) + 1 : 0;
    const int32_t size = (headerLength + linesLength + 1 + 3) & ~3;
    char* buffer = ensureStateBuffer(size);
    if (!buffer) return nullptr;
    std::memset(buffer, 0, static_cast<std::size_t>(stateBufferCapacity));
    if (header) {
        std::memcpy(buffer, header, static_cast<std::size_t>(headerLength - 1));
        buffer[headerLength - 1] = '\n';
    }
    std::memcpy(buffer + headerLength, lines, static_cast<std::size_t>(linesLength));
    if (length) *length = size;
    broadcast(0, kMessageStateWritten, 1, nullptr);
    return buffer;
}

void PX_ParaMan::readStateInfo(const char* text, int32_t length, int32_t mode) {
    if (!text || length < 0) {
        PX_STD::print("PX_ParaMan::readStateInfo without text");
        return;
    }
    const int32_t savedModule = currentModule;
    const int32_t savedPosition = readPosition;
    readingState.store(1);
    int32_t level = stateInfoLevel.fetch_add(1) + 1;
    if (level >= kStateLevels) {
        PX_STD::print("stateInfoLevel exceeds limit");
        level = kStateLevels - 1;
    }
    if (mode == 0 || mode == 1) {
        midiAuthor[0] = 0;
        midiPreset[0] = 0;
        if (store) std::atomic_ref<int32_t>(store->cancelSmoothing).store(1);
    }
    broadcast(0, kMessageStateRead, 0, nullptr);
    PX_STD::print("PX_ParaMan::readStateInfo: %d characters not read, this build has no preset text reader",
                  length);
    int32_t readMode = mode;
    broadcast(0, kMessageStateRead, kRevision, &readMode);
    if (mode != 2 && store) std::atomic_ref<int32_t>(store->immediate).store(1);
    currentModule = savedModule;
    readPosition = savedPosition;
    stateInfoLevel.fetch_sub(1);
    PX_STD::print("stateInfoLevel level back to %d", level);
    readingState.store(0);
}
