// A host for the product's core in tests: create, names, initialise, sample rate, blocks, delete,
// the way a host adapter drives it. The core's timer runs on the manual driver.
#pragma once

#include "Marlo/Marlo_AudioMan.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "platform/PX_Timer.h"

#include <cstdint>
#include <memory>

namespace MarloHostKit {

constexpr uint32_t kMarloID = PX_FourCC("nvMR");

struct Host {
    explicit Host(double rate = 48000.0) {
        PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
        core = std::make_unique<Marlo_AudioMan>(kMarloID);
        core->setHostName("Harness");
        core->setPluginAPI("VST3");
        core->initialize();
        setSampleRate(rate);
    }
    ~Host() {
        if (core) core->writeMidiBankCache();
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    void setSampleRate(double rate) {
        core->getProcessDescription()->setSampleRate(rate);
        core->reset();
    }

    // One stereo block in place, at 120 bpm.
    void block(float* left, float* right, int32_t frames) {
        PX_ProcessDescription* pd = core->getProcessDescription();
        pd->numSamples = frames;
        for (int32_t c = 0; c < PX_ProcessDescription::kMaxChannels; ++c) {
            pd->inputs[c] = c == 0 ? left : c == 1 ? right : nullptr;
            pd->outputs[c] = c == 0 ? left : c == 1 ? right : nullptr;
        }
        pd->tempo = 120.0;
        core->process();
    }

    std::unique_ptr<Marlo_AudioMan> core;
};

} // namespace MarloHostKit
