// The product's core as a host drives it, for the fuzz targets of the state and preset readers:
// created, named, initialised and given a sample rate, then run in short stereo blocks (queued
// parameter writes land in a block). One core serves every input of the process (making a core
// costs seven times an input's reads); begin() puts back its first state text and parameter
// flags before each input, so that nothing an input sets (values, locks, meta texts) reaches the
// next one. A state read is most of an input's time, so begin() reads the first state again only
// after an input that may have changed something: one the harness saw leave the state text and
// the values as begin() made them (a refused preset, a read that changed nothing) lets the next
// input start from there. One thread.
#pragma once

#include "Marlo/Marlo_AudioMan.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "tests/tape/MarloHostKit.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace FuzzSupport {

class MarloHost {
public:
    static constexpr int32_t kFrames = 32;

    // The process's core, made on first use and kept to the end of the process.
    static MarloHost& shared() {
        static MarloHost* host = new MarloHost;
        return *host;
    }

    MarloHost() : host(48000.0), core(host.core) {
        block();
        firstState = stateText();
        const int32_t count = core->getNumParameters(false);
        for (int32_t n = 0; n < count; ++n) {
            const ParameterInfo* info = core->getParameterInfo(n, false);
            firstFlags.push_back(info ? info->flags : 0u);
        }
    }

    // Before each input: the parameter flags as they were (a host state's "#lock" sets them), and
    // unless the last input left it so, the first state text read as a host state; then
    // restoredText and restoredValues describe the core. They are taken after every reading: a
    // state sets only the parameters it names, so what an accepted input set elsewhere stays.
    void begin() {
        restoreFlags();
        if (asRestored) return;
        core->setStateInfo(firstState.c_str(), static_cast<int32_t>(firstState.size()), 1);
        block();
        restoredText = stateText();
        restoredValues = values();
        asRestored = true;
    }
    // After an input: whether it left the core as begin() made it (the harness has compared the
    // state text and values); false makes the next begin() read the first state again.
    void leftAsRestored(bool same) { asRestored = same; }

    void restoreFlags() {
        const int32_t count = core->getNumParameters(false);
        for (int32_t n = 0; n < count && n < static_cast<int32_t>(firstFlags.size()); ++n)
            if (ParameterInfo* info = core->getParameterInfo(n, false)) info->flags = firstFlags[n];
    }
    MarloHost(const MarloHost&) = delete;
    MarloHost& operator=(const MarloHost&) = delete;

    // One block of silence through the core.
    void block() {
        std::memset(left, 0, sizeof left);
        std::memset(right, 0, sizeof right);
        host.block(left, right, kFrames);
    }

    // The host state text, up to its first zero byte.
    std::string stateText() {
        const std::vector<char> text = core->getStateInfo(1, nullptr);
        return std::string(text.data(), strnlen(text.data(), text.size()));
    }

    // Every internal parameter's value but the meters' (the engine writes those in every block),
    // compared as bytes (a NaN equals itself).
    std::vector<uint32_t> values() {
        std::vector<uint32_t> result;
        const int32_t count = core->getNumParameters(false);
        for (int32_t n = 0; n < count; ++n) {
            const ParameterInfo* info = core->getParameterInfo(n, false);
            if (!info || info->getKind() == k_meter) {
                result.push_back(0);
                continue;
            }
            const float v = core->getParameterValue(n, false);
            uint32_t bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            result.push_back(bits);
        }
        return result;
    }

    MarloHostKit::Host host; // the core, as the tests' host makes and drives it
    std::unique_ptr<Marlo_AudioMan>& core;
    std::string firstState;
    std::vector<uint32_t> firstFlags;
    bool asRestored = false;
    std::string restoredText;
    std::vector<uint32_t> restoredValues;
    float left[kFrames] = {};
    float right[kFrames] = {};
};

} // namespace FuzzSupport
