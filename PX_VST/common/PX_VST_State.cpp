// PX_VST_base: the state chunk and the program name. A bank chunk is the core's state text led by
// the line "#pgm=" and the program name as getProgramName reports it; a preset chunk is the state
// text alone. A chunk that holds nothing of a state (none, 8 bytes or fewer, no line the core
// takes) is answered 0 and leaves the instance as it was. Host threads.
#include "PX_VST/common/PX_VST_base.h"

#include "PX_VST/common/PX_AdapterCommon.h"
#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cstring>

namespace PX_VST2 {

namespace {

constexpr int32_t kMaxChunkSize = 64 << 20; // a longer chunk is refused
constexpr int32_t kShortestChunk = 8;       // this many bytes or fewer hold no state
constexpr int32_t kReportedNameLength = kVstMaxProgNameLen - 1;
constexpr int32_t kCutNameLength = 20;
constexpr int32_t kPresetMode = 0;    // the core's reading of a preset
constexpr int32_t kHostStateMode = 1; // the core's reading of a host's state

} // namespace

int32_t PX_VST_base::getChunk(void** data, bool isPreset) {
    *data = nullptr;
    if (!coreInstance) return 0;
    adoptAudioProgramName();
    if (isPreset) {
        chunkText = coreInstance->getStateInfo(0, nullptr);
    } else {
        char name[kVstMaxProgNameLen];
        getProgramName(name);
        char header[8 + kVstMaxProgNameLen];
        PX_STD::Sprintf(header, "#pgm=%s", name);
        chunkText = coreInstance->getStateInfo(1, header);
    }
    if (chunkText.empty()) {
        PX_STD::print("PX_VST_base::getChunk: the core gave no state");
        return 0;
    }
    *data = chunkText.data();
    return static_cast<int32_t>(chunkText.size());
}

int32_t PX_VST_base::setChunk(void* data, int32_t size, bool isPreset) {
    if (!coreInstance) return 0;
    if (!data || size <= kShortestChunk) {
        PX_STD::print("PX_VST_base::setChunk: nothing to read in a chunk of %d bytes", data ? size : 0);
        return 0;
    }
    if (size > kMaxChunkSize) {
        PX_STD::print("PX_VST_base::setChunk: refused a chunk of %d bytes", size);
        return 0;
    }
    const char* text = static_cast<const char*>(data);
    const bool hasHeader = std::memcmp(text, "#pgm=", 5) == 0;
    char name[kProgramNameSize] = {};
    char previousName[kProgramNameSize];
    copyProgramName(previousName);
    if (hasHeader) {
        // The name as a host shows it: text only, valid UTF-8, as long as the name is kept.
        PX_AdapterCommon::programNameFromHeader(text + 5, size - 5, name, kProgramNameSize);
        setProgramName(name);
        updateDisplay();
    }
    // A bank chunk is the host's state of this instance, its instance settings and locks included;
    // read as a preset they would be passed over and lost with every session the host reopens.
    if (!coreInstance->setStateInfo(text, size, isPreset ? kPresetMode : kHostStateMode)) {
        // Nothing of a state: the instance stays as it was, its program name too.
        PX_STD::print("PX_VST_base::setChunk: no state in a chunk of %d bytes", size);
        if (hasHeader) setProgramName(previousName);
        return 0;
    }
    editorMarks.markPresetChanged();
    if (hasHeader) {
        // Restoring names the program after the state's preset file. The name the host saw when
        // it saved stands unless that is just how this name was reported (cut to 23 characters).
        char reported[kVstMaxProgNameLen];
        getProgramName(reported);
        if (std::strcmp(reported, name) != 0) setProgramName(name);
        if (std::strcmp(programName, "...") == 0)
            PX_STD::print("Program Name is ...");
        else
            presetNameMark.store(true, std::memory_order_release);
    }
    return 1;
}

void PX_VST_base::storeProgramName(const char* name) {
    PX_STD::Strncpy(programName, name ? name : "", kProgramNameSize);
    updateDisplay();
}

void PX_VST_base::copyProgramName(char* buffer) {
    std::memcpy(buffer, programName, kProgramNameSize);
}

void PX_VST_base::setProgramName(const char* name) {
    if (!name || std::strncmp(name, programName, kProgramNameSize - 1) == 0) return;
    storeProgramName(name);
    presetNameMark.store(true, std::memory_order_release);
}

void PX_VST_base::getProgramName(char* text) {
    if (!text) return;
    const std::size_t length = strnlen(programName, kProgramNameSize);
    if (length <= static_cast<std::size_t>(kReportedNameLength)) {
        std::memcpy(text, programName, length + 1);
    } else {
        // Cut where no character is split.
        const int32_t cut =
            PX_AdapterCommon::utf8Prefix(programName, static_cast<int32_t>(length), kCutNameLength);
        std::memcpy(text, programName, static_cast<std::size_t>(cut));
        std::memcpy(text + cut, "...", 4);
    }
    if (coreInstance && std::strcmp(coreInstance->getHostName(), "Tracktion") == 0)
        for (char* c = text; *c; ++c)
            if (static_cast<unsigned char>(*c) == 0xAB) *c = '_';
}

bool PX_VST_base::getProgramNameIndexed(int32_t, int32_t, char* text) {
    getProgramName(text);
    return true;
}

} // namespace PX_VST2
