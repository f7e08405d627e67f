// The reference of the adapters' block tests: the product's core driven directly, as an adapter
// drives it, the sine input that both sides take, and the comparison of their outputs word by word.
#pragma once

#include "Marlo/Marlo_AudioMan.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>
#include <xmmintrin.h>

namespace PX_Test {

// Two channels of `frames` sine samples from `position` on.
inline std::array<std::vector<float>, 2> sineBlock(int32_t position, int32_t frames) {
    std::array<std::vector<float>, 2> channels;
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < frames; ++i)
            channels[c].push_back(
                0.5f * std::sin(0.013f * static_cast<float>(position + i) + static_cast<float>(c)));
    return channels;
}

// Every block of `blocks` (each with its `frames`) on its stretch of the sine, through
// process (block, left, right), which works in place; answers the outputs in order, left then right.
template <class Block, class Process>
std::vector<float> renderBlocks(const std::vector<Block>& blocks, Process process) {
    std::vector<float> output;
    int32_t position = 0;
    for (const Block& b : blocks) {
        auto [left, right] = sineBlock(position, b.frames);
        process(b, left, right);
        output.insert(output.end(), left.begin(), left.end());
        output.insert(output.end(), right.begin(), right.end());
        position += b.frames;
    }
    return output;
}

// The published float parameters with a range whose flags hold `flags`: the ones a host moves.
inline std::vector<int32_t> movableFloats(PX_AudioMan* core, uint32_t flags) {
    std::vector<int32_t> numbers;
    for (int32_t n = 0; n < core->getNumParameters(true); ++n) {
        const ::ParameterInfo* r = core->getParameterInfo(n, true);
        if (r->getKind() == k_float && r->maxValue > r->minValue && (r->flags & flags) == flags)
            numbers.push_back(n);
    }
    return numbers;
}

// A core made, named and initialised as the adapter does, at 48 kHz.
struct DirectCore {
    DirectCore(const char* host, const char* api) : core(PX_FourCC("nvMR")) {
        core.setHostName(host);
        core.setPluginAPI(api);
        core.initialize();
        core.getProcessDescription()->setSampleRate(48000.0);
        core.reset();
    }
    ~DirectCore() { core.writeMidiBankCache(); }

    // One stereo block in place at 120 bpm from position 0, under the FTZ and DAZ bits.
    void block(float* left, float* right, int32_t frames) {
        PX_ProcessDescription* pd = core.getProcessDescription();
        pd->numSamples = frames;
        pd->tempo = 120.0;
        pd->quartersPerBar = 4.0f;
        setCurrentQuarter(pd, 0.0, 0.0);
        for (int c = 0; c < PX_ProcessDescription::kMaxChannels; ++c)
            pd->inputs[c] = pd->outputs[c] = pd->sideChain[c] = nullptr;
        if (frames > 0) {
            pd->inputs[0] = pd->outputs[0] = left;
            pd->inputs[1] = pd->outputs[1] = right;
        }
        const uint32_t csr = _mm_getcsr();
        _mm_setcsr(csr | 0x8040);
        core.process();
        _mm_setcsr(csr);
    }

    Marlo_AudioMan core;
};

// The float words in which two runs differ (compared as bits, so a NaN equals itself).
inline std::size_t differingWords(const std::vector<float>& a, const std::vector<float>& b) {
    std::size_t differing = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) ++differing;
    return differing;
}

} // namespace PX_Test
