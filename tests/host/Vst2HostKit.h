// The scripted VST 2.4 host of the tests: a host callback whose answers a test sets (version,
// product string, process level, time information, can-do answers, vendor-specific replies) and
// which records every call with the thread it came from. One host at a time (the callback finds
// it through `current`). An effect comes from the module loaded with dlopen, or from the adapter
// linked into the test; both are driven only through the effect record, as a host drives it.
#pragma once

#include "PX_VST/common/PX_VST2_Interfaces.h"
#include "PX_VST/common/PX_VST_Entry.h"
#include "PX_VST/common/PX_VST_base.h"
#include "tests/support/PX_TestSupport.h"

#include "platform/PX_Timer.h"

#include <boost/test/unit_test.hpp>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace PX_Test {

class Vst2Host {
public:
    struct Call {
        int32_t opcode, index;
        intptr_t value;
        std::vector<uint8_t> data; // vendor-specific messages: the bytes sent
        std::thread::id thread;
    };

    Vst2Host() { current = this; }
    ~Vst2Host() { current = nullptr; }
    Vst2Host(const Vst2Host&) = delete;
    Vst2Host& operator=(const Vst2Host&) = delete;

    static intptr_t callback(PX_VST2::AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                             float opt) {
        return current ? current->answer(opcode, index, value, ptr, opt) : 0;
    }

    // The calls with one opcode, in order.
    std::vector<Call> callsOf(int32_t opcode) const {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<Call> found;
        for (const Call& c : calls)
            if (c.opcode == opcode) found.push_back(c);
        return found;
    }
    void clearCalls() {
        std::lock_guard<std::mutex> guard(lock);
        calls.clear();
    }

    intptr_t version = PX_VST2::kVstVersion;
    std::string productString; // empty: the host gives none
    int32_t processLevel = PX_VST2::kVstProcessLevelRealtime;
    bool giveTime = false;
    PX_VST2::VstTimeInfo time{};
    std::map<std::string, intptr_t> canDo;
    intptr_t vendorReply = 1;
    std::atomic<int32_t> timeRequests{0}; // audioMasterGetTime calls (not kept in the call list)

    static inline Vst2Host* current = nullptr;

private:
    intptr_t answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float) {
        Call call{opcode, index, value, {}, std::this_thread::get_id()};
        if (opcode == PX_VST2::audioMasterVendorSpecific && ptr && value > 0 && value < 1 << 20)
            call.data.assign(static_cast<uint8_t*>(ptr), static_cast<uint8_t*>(ptr) + value);
        if (opcode == PX_VST2::audioMasterCanDo && ptr) // the question asked
            call.data.assign(static_cast<uint8_t*>(ptr),
                             static_cast<uint8_t*>(ptr) + std::strlen(static_cast<char*>(ptr)));
        if (opcode != PX_VST2::audioMasterGetTime && opcode != PX_VST2::audioMasterGetCurrentProcessLevel) {
            std::lock_guard<std::mutex> guard(lock);
            calls.push_back(std::move(call));
        }
        switch (opcode) {
        case PX_VST2::audioMasterVersion:
            return version;
        case PX_VST2::audioMasterGetProductString:
            if (productString.empty()) return 0;
            std::strncpy(static_cast<char*>(ptr), productString.c_str(), PX_VST2::kVstMaxProductStrLen);
            return 1;
        case PX_VST2::audioMasterGetCurrentProcessLevel:
            return processLevel;
        case PX_VST2::audioMasterGetTime:
            ++timeRequests;
            return giveTime ? reinterpret_cast<intptr_t>(&time) : 0;
        case PX_VST2::audioMasterCanDo: {
            const auto it = canDo.find(static_cast<const char*>(ptr));
            return it == canDo.end() ? 0 : it->second;
        }
        case PX_VST2::audioMasterVendorSpecific:
            return vendorReply;
        default:
            return 0;
        }
    }

    mutable std::mutex lock;
    std::vector<Call> calls;
};

// The plug-in module, loaded for the fixture's lifetime as a Linux VST 2 host loads it.
class Vst2Module {
public:
    using Entry = PX_VST2::AEffect* (*)(PX_VST2::HostCallback);
    explicit Vst2Module(const char* path) {
        // The module's own debug sink is silent unless PX_LOG says stderr, which it reads as it
        // loads; the tests read its log there.
        ::setenv("PX_LOG", "stderr", 1);
        handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!handle) throw std::runtime_error(std::string("dlopen failed: ") + ::dlerror());
        entry = reinterpret_cast<Entry>(::dlsym(handle, "VSTPluginMain"));
        mainSymbol = ::dlsym(handle, "main");
    }
    ~Vst2Module() {
        if (handle) ::dlclose(handle);
    }
    Vst2Module(const Vst2Module&) = delete;
    Vst2Module& operator=(const Vst2Module&) = delete;

    void* handle = nullptr;
    Entry entry = nullptr;
    void* mainSymbol = nullptr;
};

// The adapter behind an effect record of the linked-in adapter.
inline PX_VST2::PX_VST_base* adapterOf(PX_VST2::AEffect* effect) {
    return dynamic_cast<PX_VST2::PX_VST_base*>(PX_VST2::AudioEffectX::fromEffect(effect));
}

// Driving an effect through its record.
inline intptr_t dispatch(PX_VST2::AEffect* effect, int32_t opcode, int32_t index = 0, intptr_t value = 0,
                         void* ptr = nullptr, float opt = 0.0f) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

inline std::string dispatchText(PX_VST2::AEffect* effect, int32_t opcode, int32_t index = 0) {
    char text[256] = {};
    dispatch(effect, opcode, index, 0, text);
    return text;
}

// An effect of the adapter linked into the test, opened and running at 48 kHz with the host's
// usual start-up calls; closed by the destructor. Timers on the manual clock.
struct OpenEffect {
    OpenEffect() {
        PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
        effect = PX_VST2::createEffectInstance(&Vst2Host::callback);
        BOOST_REQUIRE(effect);
        dispatch(effect, PX_VST2::effOpen);
        dispatch(effect, PX_VST2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
        dispatch(effect, PX_VST2::effSetBlockSize, 0, 512);
        dispatch(effect, PX_VST2::effMainsChanged, 0, 1);
    }
    ~OpenEffect() {
        if (effect) dispatch(effect, PX_VST2::effClose);
        PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Thread);
    }
    // One stereo block of `frames` frames, in place.
    void block(int32_t frames, float value = 0.0f) {
        left.assign(static_cast<std::size_t>(frames > 0 ? frames : 1), value);
        right = left;
        float* channels[2] = {left.data(), right.data()};
        effect->processReplacing(effect, channels, channels, frames);
    }

    LogCapture log;
    Vst2Host host;
    PX_VST2::AEffect* effect = nullptr;
    std::vector<float> left, right;
};

} // namespace PX_Test
