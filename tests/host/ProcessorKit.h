// A VST 3 processor linked into the test, initialised with its core, its timers on the manual
// clock so that nothing runs behind the test, with a component handler that records restarts.
#pragma once

#include "PX_VST3/PX_VST3_Processor.h"
#include "tests/host/Vst3HostKit.h"
#include "tests/support/PX_TestSupport.h"

#include "platform/PX_Timer.h"

#include <boost/test/unit_test.hpp>

#include <vector>

namespace PX_Test {

// A block of `frames` frames over one input and one output bus (either may be null: no bus).
inline PX_VST3::ProcessData blockData(int32_t frames, PX_VST3::AudioBusBuffers* input,
                                      PX_VST3::AudioBusBuffers* output) {
    PX_VST3::ProcessData data{};
    data.symbolicSampleSize = PX_VST3::kSample32;
    data.numSamples = frames;
    data.numInputs = input ? 1 : 0;
    data.numOutputs = output ? 1 : 0;
    data.inputs = input;
    data.outputs = output;
    return data;
}

struct InitializedProcessor {
    InitializedProcessor() {
        PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
        processor->setComponentHandler(&handler);
        BOOST_REQUIRE_EQUAL(processor->initialize(nullptr), PX_VST3::kResultOk);
        PX_VST3::ProcessSetup setup{0, PX_VST3::kSample32, 4096, 48000.0};
        BOOST_REQUIRE_EQUAL(processor->setupProcessing(setup), PX_VST3::kResultOk);
    }
    ~InitializedProcessor() {
        processor->terminate();
        processor->release();
        PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Thread);
    }

    // One stereo block of `frames` frames through the processor, in place on `audio`.
    PX_VST3::tresult block(int32_t frames, TestChanges* in = nullptr, TestEvents* events = nullptr,
                           TestChanges* out = nullptr, PX_VST3::ProcessContext* context = nullptr) {
        audio.assign(2, std::vector<float>(static_cast<std::size_t>(frames > 0 ? frames : 1), 0.0f));
        float* channels[2] = {audio[0].data(), audio[1].data()};
        PX_VST3::AudioBusBuffers input{}, output{};
        input.numChannels = output.numChannels = 2;
        input.channelBuffers32 = output.channelBuffers32 = channels;
        PX_VST3::ProcessData data = blockData(frames, &input, &output);
        data.inputParameterChanges = in;
        data.inputEvents = events;
        data.outputParameterChanges = out;
        data.processContext = context;
        return processor->process(data);
    }

    LogCapture log;
    TestHandler handler;
    PX_VST3::PX_VST3_Processor* processor = new PX_VST3::PX_VST3_Processor_nvMR;
    std::vector<std::vector<float>> audio;
};

} // namespace PX_Test
