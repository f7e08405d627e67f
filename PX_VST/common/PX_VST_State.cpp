// PX_VST_base: the state chunk and the program name. A bank chunk is the core's state text led by
// the line "#pgm=" and the program name as getProgramName reports it; a preset chunk is the state
// text alone. A chunk of 8 bytes or fewer is acknowledged and not restored. Host threads.
#include "PX_VST/common/PX_VST_base.h"

#include "PX_VST/common/PX_AdapterCommon.h"
#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cstring>

namespace PX_VST2 {

namespace {

constexpr int32_t kMaxChunkSize = 64 << 20; // a longer chunk is refused
constexpr int32_t kShortestChunk = 8;       // this many bytes or fewer: acknowledged, not restored
constexpr int32_t kReportedNameLength = kVstMaxProgNameLen - 1;
constexpr int32_t kCutNameLength = 20;
constexpr int32_t kPresetMode = 0;    // the core's reading of a preset
constexpr int32_t kHostStateMode = 1; // the core's reading of a host's state

} // namespace

int32_t PX_VST_base::getChunk(void** data, bool isPreset) {
    *data = nullptr;
    if (!coreInstance) return 0;
    adoptAudioProgramName();
    int32_t size = 0;
    char* text = nullptr;
    if (isPreset) {
        text = coreInstance->getStateInfo(&size, 0, nullptr);
    } else {
        char name[kVstMaxProgNameLen];
        getProgramName(name);
        char header[8 + kVstMaxProgNameLen];
        PX_STD::Sprintf(header, "#pgm=%s", name);
        text = coreInstance->getStateInfo(&size, 1, header);
    }
    if (!text || size <= 0) {
        PX_STD::print("PX_VST_base::getChunk: the core gave no state");
        return 0;
    }
    *data = text;
    return size;
}

int32_t PX_VST_base::setChunk(void* data, int32_t size, bool isPreset) {
    if (!coreInstance) return 0;
    if (!data || size <= kShortestChunk) return 1;
    if (size > kMaxChunkSize) {
        PX_STD::print("PX_VST_base::setChunk: refused a chunk of %d bytes", size);
        return 0;
    }
    const char* text = static_cast<const char*>(data);
    const bool hasHeader = std::memcmp(text, "#pgm=", 5) == 0;
    char name[kProgramNameSize] = {};
    if (hasHeader) {
        // The name as a host shows it: text only, valid UTF-8, as long as the name is kept.
        PX_AdapterCommon::programNameFromHeader(text + 5, size - 5, name, kProgramNameSize);
        setProgramName(name);
        updateDisplay();
    }
    // A bank chunk is the host's state of this instance, its instance settings and locks included;
    // read as a preset they would be passed over and lost with every session the host reopens.
    coreInstance->setStateInfo(text, size, isPreset ? kPresetMode : kHostStateMode);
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
