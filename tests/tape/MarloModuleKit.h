// Helpers of the tape module tests: a module rig that places tape modules under a root circuit of
// the core test kit, runs the core's set-up protocol over them (blocks, set-up, reset), lets the
// core find them by name, writes every parameter's default through the core as the parameter
// manager would, and feeds blocks of audio through the root circuit.
#pragma once

#include "Marlo/PX_Marlo.h"
#include "tests/core/ModuleTestKit.h"

#include <cmath>
#include <vector>

namespace TapeTest {

class ModuleRig {
public:
    // The main instance "Marlo: Marlo" and, when asked, the reference instance "CMT1: MarloTest1",
    // both under the root circuit.
    explicit ModuleRig(bool withReference = false, float hostRate = 48000.0f) {
        main = new PX_Marlo(&rig.core, "Marlo: Marlo");
        rig.root->addChild(main);
        if (withReference) {
            reference = new PX_Marlo(&rig.core, "CMT1: MarloTest1");
            reference->setReference(true);
            rig.root->addChild(reference);
        }
        rig.build();
        rig.pd.sampleRate = hostRate;
        rig.pd.samplePeriod = 1.0f / hostRate;
        rig.pd.tempo = 120.0;
        // What the core's initialisation would have done: the name rows and the main circuit.
        rig.core.parameterGroups = rig.rows.data();
        rig.core.numParameterGroups = static_cast<int32_t>(rig.rows.size());
        rig.core.mainCircuit = rig.root;
        writeDefaults(main);
        if (reference) writeDefaults(reference);
        rig.core.latencyChanged.store(0);
    }
    ~ModuleRig() {
        // The rig owns the tree and the name rows, not the core.
        rig.core.parameterGroups = nullptr;
        rig.core.numParameterGroups = 0;
        rig.core.mainCircuit = nullptr;
    }
    ModuleRig(const ModuleRig&) = delete;
    ModuleRig& operator=(const ModuleRig&) = delete;

    // Writes a parameter of a module through the core (value cell, then parameterChanged).
    void set(PX_Marlo* module, int32_t index, float value) {
        rig.core.setParameterValue(module->getFirstParameterIndex() + index, value, false);
    }
    void set(int32_t index, float value) { set(main, index, value); }

    static PX_MarloState& state(PX_Marlo* module) {
        return *static_cast<PX_MarloState*>(module->getStateBlock(0));
    }
    static PX_MarloParams& params(PX_Marlo* module) {
        return *static_cast<PX_MarloParams*>(module->getParameterBlock());
    }
    PX_MarloState& state() { return state(main); }
    PX_MarloParams& params() { return params(main); }

    // One sub-block of `chunks` chunks through the root circuit, with `input` in both channels
    // (frame by frame); the output comes back in `output` (left) when given.
    void block(const float* inputLeft, const float* inputRight, int32_t chunks, float* outLeft = nullptr,
               float* outRight = nullptr) {
        std::fill(rig.work.begin(), rig.work.end(), 0.0f);
        for (int32_t f = 0; f < chunks * 16; ++f) {
            rig.workChannel(0)[f] = inputLeft ? inputLeft[f] : 0.0f;
            rig.workChannel(1)[f] = inputRight ? inputRight[f] : 0.0f;
        }
        int32_t start = 0;
        int32_t count = chunks;
        rig.rootRecord.processFunction(&start, &count, &rig.rootRecord, &rig.pd);
        rig.pd.chunkCounter += static_cast<uint64_t>(chunks);
        for (int32_t f = 0; f < chunks * 16; ++f) {
            if (outLeft) outLeft[f] = rig.workChannel(0)[f];
            if (outRight) outRight[f] = rig.workChannel(1)[f];
        }
    }
    // `n` silent 64-frame blocks.
    void silence(int32_t n) {
        for (int32_t i = 0; i < n; ++i) block(nullptr, nullptr, 4);
    }

    ModuleTest::Rig rig{2};
    PX_Marlo* main = nullptr;
    PX_Marlo* reference = nullptr;

private:
    void writeDefaults(PX_Marlo* module) {
        for (int32_t i = 0; i < PX_Marlo::kNumParameters; ++i) {
            const ParameterInfo* info = module->getParameterInfo(i);
            if (info->getKind() != k_meter) set(module, i, info->defaultValue);
        }
    }
};

} // namespace TapeTest
