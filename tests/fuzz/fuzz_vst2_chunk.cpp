// Fuzz target of the VST 2.4 chunk reader (PX_VST_base::setChunk through the effect's dispatcher):
// the input is the chunk a host hands back, as a bank chunk or, when its last byte is odd, as a
// preset chunk. Properties: the answer is 1 (a state was read) or 0 (nothing of a state, which
// changes nothing: every chunk of 8 bytes or fewer), the program name stays a terminated text the
// host can read, and a block after it renders finite samples.
#include "tests/fuzz/FuzzSupport.h"

#include "PX_VST/common/PX_VST2_Interfaces.h"
#include "PX_VST/common/PX_VST_Entry.h"
#include "PX_VST/common/PX_VST_base.h"
#include "PlexarFrame/core/PX_AudioMan.h"
#include "platform/PX_Timer.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {
constexpr const char* kName = "vst2_chunk";
constexpr size_t kMaxInput = 256 * 1024;

intptr_t hostCallback(PX_VST2::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == PX_VST2::audioMasterVersion ? PX_VST2::kVstVersion : 0;
}

intptr_t dispatch(PX_VST2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr) {
    return effect->dispatcher(effect, opcode, index, value, ptr, 0.0f);
}

// The process's effect, opened once; its first bank chunk is put back before each input (every
// chunk above 8 bytes is taken). The bank chunk it then writes is the same each time: it is
// written once, for the short chunks' property.
struct Instance {
    Instance() {
        PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
        effect = PX_VST2::createEffectInstance(&hostCallback);
        effect->dispatcher(effect, PX_VST2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
        dispatch(effect, PX_VST2::effMainsChanged, 0, 1, nullptr);
        first = chunk(false);
        restore();
        restored = chunk(false);
    }
    void restore() {
        dispatch(effect, PX_VST2::effSetChunk, 0, static_cast<intptr_t>(first.size()),
                 const_cast<char*>(first.data()));
    }
    std::string chunk(bool preset) {
        void* data = nullptr;
        const intptr_t size = dispatch(effect, PX_VST2::effGetChunk, preset ? 1 : 0, 0, &data);
        return data && size > 0 ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : "";
    }
    PX_VST2::AEffect* effect = nullptr;
    std::string first;
    std::string restored; // the bank chunk after the first one was put back
};

} // namespace

PX_FUZZ_TARGET(vst2_chunk) {
    FuzzSupport::prepareProcess();
    if (size > kMaxInput) return 0;
    static Instance* instance = new Instance;
    PX_VST2::AEffect* effect = instance->effect;
    instance->restore();
    std::string input(reinterpret_cast<const char*>(data), size); // the host's copy, exactly its size
    const bool preset = size > 0 && (data[size - 1] & 1) != 0;
    const intptr_t answer = dispatch(effect, PX_VST2::effSetChunk, preset ? 1 : 0,
                                     static_cast<intptr_t>(size), size ? input.data() : nullptr);
    FuzzSupport::check(answer == 1 || answer == 0, kName, "setChunk answers 1 or 0");
    FuzzSupport::check(size > 8 || answer == 0, kName, "a short chunk holds no state");
    if (answer == 0)
        FuzzSupport::check(instance->chunk(false) == instance->restored, kName,
                           "a chunk with nothing of a state changes nothing");
    char name[256];
    std::memset(name, 'x', sizeof name);
    dispatch(effect, PX_VST2::effGetProgramName, 0, 0, name);
    FuzzSupport::check(std::memchr(name, 0, PX_VST2::kVstMaxProgNameLen) != nullptr, kName,
                       "the program name fits the interface's 24 bytes");
    float left[64] = {}, right[64] = {};
    for (int i = 0; i < 64; ++i) left[i] = right[i] = 0.5f * std::sin(0.1f * i);
    float* channels[2] = {left, right};
    effect->processReplacing(effect, channels, channels, 64);
    for (int i = 0; i < 64; ++i)
        FuzzSupport::check(std::isfinite(left[i]) && std::isfinite(right[i]), kName,
                           "the block renders finite samples");
    return 0;
}
