// The state of PX_VST3_Processor, for component and controller alike: a 32-bit little-endian
// length N, then N bytes of the core's state text led by the line "#pgm=" and the preset file
// name, and, when any MIDI controller proxy was written, the proxies' values (writeProxyState).
// A state is read whole before anything is restored: a length beyond the stream or the cap, or a
// stream ending early, is refused and leaves the instance as it was; a stream that answers part of
// a read is asked again. A state that holds nothing the core reads (an empty stream, a length of
// 8 or less, a header line alone, bytes that are no state text) is answered kResultFalse and
// changes nothing. Any host thread.
#include "PX_VST3/PX_VST3_Processor.h"

#include "PX_VST/common/PX_AdapterCommon.h"
#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace PX_VST3 {

namespace {

constexpr uint32_t kShortestState = 8; // a state of this many bytes or fewer holds nothing to read

// Reads up to `size` bytes, asking again while the stream answers part of what was asked (some
// hosts hand a state over in pieces); the bytes read, short only at the stream's end or an error.
int32_t readSome(IBStream* stream, void* buffer, int32_t size) {
    auto* bytes = static_cast<char*>(buffer);
    int32_t total = 0;
    while (total < size) {
        int32_t read = 0;
        if (stream->read(bytes + total, size - total, &read) != kResultOk || read <= 0 || read > size - total)
            break;
        total += read;
    }
    return total;
}

// Reads exactly `size` bytes; false on an error or the stream's end before them.
bool readAll(IBStream* stream, void* buffer, int32_t size) {
    return readSome(stream, buffer, size) == size;
}

bool writeAll(IBStream* stream, const void* buffer, int32_t size) {
    int32_t written = 0;
    return stream->write(const_cast<void*>(buffer), size, &written) == kResultOk && written == size;
}

// The bytes left in the stream from its position; -1 when the stream cannot say.
int64_t remainingBytes(IBStream* stream) {
    int64_t here = 0, end = 0, back = 0;
    if (stream->tell(&here) != kResultOk) return -1;
    if (stream->seek(0, IBStream::kIBSeekEnd, &end) != kResultOk) return -1;
    stream->seek(here, IBStream::kIBSeekSet, &back);
    return end >= here ? end - here : -1;
}

} // namespace

void PX_VST3_Processor::stateHeader(char (&header)[kStateHeaderSize]) {
    char name[kMaxProgramNameInHeader + 1] = {};
    if (const ::ParameterInfo* file = core->findParameterObject("PCore", "PFile")) {
        if (const char* text = static_cast<const char*>(core->getComplexParameterData(file->ParamID))) {
            const std::size_t capacity = file->maxValue > 0 ? static_cast<std::size_t>(file->maxValue) : 0;
            std::memcpy(name, text, strnlen(text, std::min<std::size_t>(capacity, kMaxProgramNameInHeader)));
        }
    }
    PX_STD::Sprintf(header, "#pgm=%s", name);
}

tresult PX_VST3_Processor::getState(IBStream* stream) {
    try {
        PX_STD::print("getState called on processor");
        if (!stream || !core) return kResultFalse;
        char header[kStateHeaderSize];
        stateHeader(header);
        PX_STD::print("Save preset with chunk-header %s", header);
        const std::vector<char> state = core->getStateInfo(1, header);
        if (state.empty()) {
            PX_STD::print("getState: the core gave no state");
            return kResultFalse;
        }
        const char* text = state.data();
        const auto length = static_cast<int32_t>(state.size());
        const uint8_t size[4] = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                                 static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
        uint8_t proxies[kProxyStateSize];
        const bool withProxies = writeProxyState(proxies);
        if (!writeAll(stream, size, 4) || !writeAll(stream, text, length) ||
            (withProxies && !writeAll(stream, proxies, kProxyStateSize))) {
            PX_STD::print("getState: the host's stream took only part of the state");
            return kResultFalse;
        }
        PX_STD::print("done with getState on processor");
        return kResultOk;
    } catch (...) {
        PX_STD::print("PX_VST3_Processor::getState failed");
        return kInternalError;
    }
}

tresult PX_VST3_Processor::setState(IBStream* stream) {
    try {
        PX_STD::print("setState called on processor");
        if (!stream) return kInvalidArgument;
        if (!core) return kResultFalse;
        uint8_t size[4] = {};
        const int32_t read = readSome(stream, size, 4);
        if (read == 0) {
            PX_STD::print("setState: an empty state, nothing read");
            return kResultFalse; // nothing changes
        }
        if (read != 4) {
            PX_STD::print("setState: refused a state of %d bytes", read);
            return kResultFalse;
        }
        const uint32_t length =
            size[0] | (size[1] << 8) | (size[2] << 16) | (static_cast<uint32_t>(size[3]) << 24);
        const int64_t remaining = remainingBytes(stream);
        if (length > kMaxStateSize || (remaining >= 0 && length > remaining)) {
            PX_STD::print("setState: refused a state length of %u bytes", length);
            return kResultFalse;
        }
        std::unique_ptr<char[]> text(new (std::nothrow) char[length + 1]);
        if (!text) return kOutOfMemory;
        if (!readAll(stream, text.get(), static_cast<int32_t>(length))) {
            PX_STD::print("setState: refused a state shorter than its length %u", length);
            return kResultFalse;
        }
        text[length] = 0;
        if (length <= kShortestState) {
            PX_STD::print("setState: a state of %u bytes holds nothing to read", length);
            return kResultFalse;
        }
        if (std::strncmp(text.get(), "#pgm=", 5) == 0) {
            char name[kLoggedProgramName + 1] = {};
            PX_AdapterCommon::programNameFromHeader(text.get() + 5, static_cast<int32_t>(length) - 5, name,
                                                    kLoggedProgramName + 1);
            PX_STD::print("hasProgramName %s", name);
        } else {
            PX_STD::print("hasProgramName false");
        }
        if (!core->setStateInfo(text.get(), static_cast<int32_t>(length), 1)) {
            // Nothing of a state was read: the instance, its proxies included, stays as it was.
            PX_STD::print("setState: no state in %u bytes", length);
            return kResultFalse;
        }
        // The proxies' values follow the text when any was written; a state without them forgets
        // them all.
        uint8_t proxies[kProxyStateSize] = {};
        int64_t before = -1, back = 0;
        if (stream->tell(&before) != kResultOk) before = -1;
        const int32_t got = readSome(stream, proxies, kProxyStateSize);
        const bool withProxies = got == kProxyStateSize && std::memcmp(proxies, "MIDI", 4) == 0;
        // Whatever else follows in the host's stream is left where it was.
        if (!withProxies && got > 0 && before >= 0) stream->seek(before, IBStream::kIBSeekSet, &back);
        readProxyState(withProxies ? proxies : nullptr);
        PX_STD::print("done with setState on processor");
        return kResultOk;
    } catch (...) {
        PX_STD::print("PX_VST3_Processor::setState failed");
        return kInternalError;
    }
}

} // namespace PX_VST3
