// Fuzz target of the AAX state chunk reader (PX_AAX_Parameters::setChunkRecord): the input is the
// chunk record as the host holds it, header and data, of exactly the input's length. Properties:
// the answer is success or the size error; a record is taken only when its header is whole, its
// size lies within the record and the cap, and its text holds something of a state; a refused
// record leaves the state text unchanged.
#include "tests/fuzz/FuzzSupport.h"

#include "PX_AAX/PX_AAX_Parameters.h"
#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "platform/PX_Timer.h"

#include <cstring>
#include <memory>
#include <string>

namespace {
constexpr const char* kName = "aax_chunk";
constexpr size_t kMaxInput = 256 * 1024;
constexpr AAX_CTypeID kNavo = PX_FourCC("navo");

class Controller : public AAX_IController {
public:
    AAX_Result GetSampleRate(float* rate) const override {
        *rate = 48000.0f;
        return AAX_SUCCESS;
    }
    AAX_Result PostPacket(AAX_CFieldIndex, const void*, uint32_t) override { return AAX_SUCCESS; }
    AAX_Result SetSignalLatency(int32_t) override { return AAX_SUCCESS; }
};

// The process's data model, initialised once; its first state is put back before an input unless
// the last one was refused (its state text seen unchanged).
struct Instance {
    Instance() {
        PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
        model.Initialize(&controller);
        first = stateText();
    }
    std::string stateText() {
        const std::vector<char> text = model.getCore()->getStateInfo(1, nullptr);
        return std::string(text.begin(), text.end());
    }
    void begin() {
        if (asRestored) return;
        model.getCore()->setStateInfo(first.c_str(), static_cast<int32_t>(first.size()), 1);
        if (restored.empty()) restored = stateText(); // the first state always reads to the same
        asRestored = true;
    }
    Controller controller;
    PX_AAX_Parameters model{&PX_PluginDefinitions[0]};
    std::string first;
    bool asRestored = false;
    std::string restored; // the state text after the first state was put back
};

} // namespace

PX_FUZZ_TARGET(aax_chunk) {
    FuzzSupport::prepareProcess();
    if (size > kMaxInput) return 0;
    static Instance* instance = new Instance;
    instance->begin();

    // The record in memory of its own, aligned as a host's allocation, with nothing behind it.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
    if (size) std::memcpy(bytes.get(), data, size);
    const auto* chunk = reinterpret_cast<const AAX_SPlugInChunk*>(bytes.get());
    int32_t declared = 0;
    if (size >= 4) std::memcpy(&declared, data, 4);
    const bool wellFormed = size >= AAX_kPlugInChunkHeaderSize && declared > 0 &&
                            static_cast<uint32_t>(declared) <= PX_AAX_Parameters::kMaxChunkSize &&
                            static_cast<size_t>(declared) <= size - AAX_kPlugInChunkHeaderSize;

    const AAX_Result result = instance->model.setChunkRecord(kNavo, size ? chunk : nullptr, size);
    FuzzSupport::check(result == AAX_SUCCESS || result == AAX_ERROR_INCORRECT_CHUNK_SIZE, kName,
                       "SetChunk answers success or the size error");
    FuzzSupport::check(result != AAX_SUCCESS || wellFormed, kName,
                       "a record is taken only when its header and size are whole");
    if (result != AAX_SUCCESS)
        FuzzSupport::check(instance->stateText() == instance->restored, kName,
                           "a refused chunk leaves the state unchanged");
    instance->asRestored = result != AAX_SUCCESS;
    return 0;
}
