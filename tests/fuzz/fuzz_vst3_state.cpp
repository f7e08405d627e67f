// Fuzz target of the VST 3 state reader (PX_VST3_Processor::setState): the input is the host's
// stream, read through the interface as a host hands it over (seekable, or not when the input's
// last byte is odd). Properties: a refused state leaves the instance's state text unchanged, and
// the answer is one of the results setState gives.
#include "tests/fuzz/FuzzSupport.h"

#include "PX_VST3/PX_VST3_Processor.h"
#include "PlexarFrame/core/PX_AudioMan.h"
#include "platform/PX_Timer.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {
constexpr const char* kName = "vst3_state";
constexpr size_t kMaxInput = 256 * 1024;

class InputStream : public PX_VST3::IBStream {
public:
    InputStream(const uint8_t* data, size_t size, bool canSeek)
        : bytes(data), length(size), seekable(canSeek) {}
    PX_VST3::tresult queryInterface(const PX_VST3::TUID, void** object) override {
        if (object) *object = nullptr;
        return PX_VST3::kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    PX_VST3::tresult read(void* buffer, int32_t n, int32_t* done) override {
        const size_t count = n > 0 ? std::min(static_cast<size_t>(n), length - position) : 0;
        if (count) std::memcpy(buffer, bytes + position, count);
        position += count;
        if (done) *done = static_cast<int32_t>(count);
        return PX_VST3::kResultOk;
    }
    PX_VST3::tresult write(void*, int32_t, int32_t*) override { return PX_VST3::kResultFalse; }
    PX_VST3::tresult seek(int64_t to, int32_t mode, int64_t* result) override {
        if (!seekable) return PX_VST3::kNotImplemented;
        const int64_t base = mode == kIBSeekSet   ? 0
                             : mode == kIBSeekCur ? static_cast<int64_t>(position)
                                                  : static_cast<int64_t>(length);
        if (base + to < 0 || base + to > static_cast<int64_t>(length)) return PX_VST3::kInvalidArgument;
        position = static_cast<size_t>(base + to);
        if (result) *result = static_cast<int64_t>(position);
        return PX_VST3::kResultOk;
    }
    PX_VST3::tresult tell(int64_t* at) override {
        if (!seekable || !at) return PX_VST3::kNotImplemented;
        *at = static_cast<int64_t>(position);
        return PX_VST3::kResultOk;
    }

private:
    const uint8_t* bytes;
    size_t length, position = 0;
    bool seekable;
};

// The process's processor, initialised once; its first state is put back before an input unless
// the last one was refused (its state text seen unchanged).
struct Instance {
    Instance() {
        PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
        processor->initialize(nullptr);
        PX_VST3::ProcessSetup setup{0, PX_VST3::kSample32, 512, 48000.0};
        processor->setupProcessing(setup);
        first = stateText();
    }
    std::string stateText() {
        const std::vector<char> text = processor->getCore()->getStateInfo(1, nullptr);
        return std::string(text.begin(), text.end());
    }
    void begin() {
        if (asRestored) return;
        processor->getCore()->setStateInfo(first.c_str(), static_cast<int32_t>(first.size()), 1);
        if (restored.empty()) restored = stateText(); // the first state always reads to the same
        asRestored = true;
    }
    PX_VST3::PX_VST3_Processor* processor = new PX_VST3::PX_VST3_Processor_nvMR;
    std::string first;
    bool asRestored = false;
    std::string restored; // the state text after the first state was put back
};

} // namespace

PX_FUZZ_TARGET(vst3_state) {
    FuzzSupport::prepareProcess();
    if (size > kMaxInput) return 0;
    static Instance* instance = new Instance;
    instance->begin();
    InputStream stream(data, size, size == 0 || (data[size - 1] & 1) == 0);
    const PX_VST3::tresult result = instance->processor->setState(&stream);
    FuzzSupport::check(result == PX_VST3::kResultOk || result == PX_VST3::kResultFalse, kName,
                       "setState answers ok or false");
    if (result != PX_VST3::kResultOk)
        FuzzSupport::check(instance->stateText() == instance->restored, kName,
                           "a refused state leaves the state unchanged");
    instance->asRestored = result != PX_VST3::kResultOk;
    return 0;
}
