// The tape module's block process: the block set-up (bypass, delay ring size, rates, oversampling
// factor, re-initialisation, meter coefficients, the 25 smoothers), then the per-block values and
// the signal path front end → oversampled core → back end.
#include "Marlo/PX_Marlo.h"

#include "Marlo/PX_MarloBackEnd.h"
#include "Marlo/PX_MarloCore.h"
#include "Marlo/PX_MarloFrontEnd.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/core/PX_Relaxed.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

using PX_MarloDsp::clampRange;

namespace {
constexpr int32_t kGridFrames = 16;
constexpr int32_t kMaxChunks = PX_MarloState::kMaxHostFrames / kGridFrames;
constexpr int32_t kChannelFloats = PX_ProcessDescription::kWorkFrames;
} // namespace

PX_ProcessFunction PX_Marlo::getProcessFunction(PX_ProcessDescription*) {
    return &PX_Marlo::processEntry;
}

void PX_Marlo::processEntry(int32_t* startChunk, int32_t* numChunks, PX_ModuleRecord* record,
                            PX_ProcessDescription* processDescription) {
    if (record && record->module)
        static_cast<PX_Marlo*>(record->module)->process(startChunk, numChunks, record, processDescription);
}

void PX_Marlo::process(int32_t* startChunk, int32_t* numChunks, PX_ModuleRecord* record,
                       PX_ProcessDescription* pd) {
    // 1. nothing to do: not even the processed flag changes
    if (!startChunk || !numChunks || *numChunks < 1) return;
    if (!record || !pd || !pd->workBuffers) return;
    auto* state = static_cast<PX_MarloState*>(record->stateBlock);
    auto* params = static_cast<PX_MarloParams*>(record->parameterBlock);
    if (!state || !params) return;
    // The channel buffers hold four chunks; a rate that is no rate leaves the buffers as they are.
    const int32_t start = *startChunk;
    if (start < 0 || start >= kMaxChunks) return;
    const int32_t chunks = std::min(*numChunks, kMaxChunks - start);
    const float hostRate = pd->sampleRate;
    if (!(hostRate >= 1.0f) || !std::isfinite(hostRate)) return;
    // The tape works on a fixed grid of 16 frames whatever the host's block lengths: the smoothers,
    // the per-block values and the meter followers then move by the same steps for any partition
    // of the same audio, so odd host blocks render the same samples as even ones.
    const int32_t frames = kGridFrames;

    // 2. the idle tick watches this flag
    PX_MarloState::storeFlag(state->processed, true);

    // 3. bypass, and the reference instance's request while the main instance is stopped
    const bool isRef = state->tape.reference != 0;
    const int32_t mode = PX_Relaxed::load(params->mode);
    const bool bypass = PX_Relaxed::load(params->bypass) != 0 ||
                        (isRef && referenceBypassRequest.load() != 0 && referenceBypassHeld.load() == 0);

    // 5., 6. rates and the oversampling factor; a move of more than 1 Hz in the oversampled rate,
    // or another factor, re-initialises. A new host rate also moves the Flange latency and its compensation,
    // which the core's reset (made before the first block at the new rate) could not know.
    const PX_MarloRates rates = PX_MarloState::computeRates(hostRate, frames);
    const bool hostRateMoved = hostRate != state->hostRate;
    // 7.
    if (state->updateRates(rates)) reinitialise(*state, *params, rates);
    if (hostRateMoved) applyLatency(*state, latencyOf(*params, hostRate));

    // 4. switching bypass on, or another mode, re-sizes the tape rings within their allocation and
    // clears them. The bypass state is kept at every block, so that every switch-on counts. This
    // follows the re-initialisation, which forgets the mode: were it the other way round, the
    // rings would be cleared once more at the next call, after one call's worth of audio, and
    // host blocks of other lengths would render other samples.
    if ((bypass && !state->lastBypass) || mode != state->lastMode) {
        const bool longRing = !isRef && mode == kModeDelay;
        state->tape.allocateDelay(longRing ? PX_MarloTape::kMainDelayLength
                                           : PX_MarloTape::kShortDelayLength);
        std::memset(state->feedbackRing, 0, sizeof(state->feedbackRing));
        state->lastMode = mode;
    }
    state->lastBypass = bypass ? 1 : 0;

    // 8. the idle tick handed the followers back at its own pace
    if (PX_MarloState::loadFlag(state->meterCoefPending)) {
        state->setMeterFollowers(false, frames);
        PX_MarloState::storeFlag(state->meterCoefPending, false);
        PX_MarloState::storeFlag(state->meterCoefReady, true);
    }

    // Bypassed, the block values feed nothing, and what a later block reads of them it either
    // works out again (every step but three reads only the parameters, the smoothers, the rates
    // and the tempo) or changes only with the parameter words (the drive and the tape type, which
    // each step keeps for the next; the manual flange position, which takes the flanger over
    // whenever it moves, alike at the next block that looks): the main instance's bypassed blocks
    // work them out when the words moved since the last call that did. The Flange mode's fades run
    // on with time, and the reference instance's values are worked out at every block.
    const bool everyBlock = !bypass || isRef || mode == kModeFlange;
    if (everyBlock) state->blockValuesKnown = 0;
    bool valuesDue = everyBlock || parameterWordsMoved(*state, *params);
    // The smoothers follow words among those and the manual flange position: once a step left
    // every smoother as it was, steps towards the same words leave them so, and need not be taken.
    const uint32_t manual = std::bit_cast<uint32_t>(PX_Relaxed::load(params->fmanual));
    const bool smoothersRest =
        !valuesDue && state->smoothersResting != 0 && manual == state->restingManualBits;
    const double tempo = PX_MarloBlock::hostTempo(pd->tempo);
    for (int32_t chunk = start; chunk < start + chunks; ++chunk) {
        // 9.
        if (!smoothersRest) {
            state->smoothersResting = stepSmoothers(*state, *params) ? 1 : 0;
            state->restingManualBits = manual;
        }

        float* const base = pd->workBuffers + chunk * kGridFrames;
        float* const in[2] = {base + record->inChannel * kChannelFloats,
                              base + (record->inChannel + 1) * kChannelFloats};
        float* const out[2] = {base + record->outChannel * kChannelFloats,
                               base + (record->outChannel + 1) * kChannelFloats};
        PX_MarloFrontEnd::guardInput(in[0], in[1], kGridFrames);
        runSignalPath(*state, *params, rates, bypass, valuesDue, in, out, tempo);
        valuesDue = everyBlock;
    }
}

bool PX_Marlo::parameterWordsMoved(PX_MarloState& state, const PX_MarloParams& params) {
    // Groups 1 to 3 (39 floats) and 4 to 5 (17 integers) of the value block, each a row of words.
    static_assert(offsetof(PX_MarloParams, bypass) == 39 * sizeof(float));
    static_assert(offsetof(PX_MarloParams, meters) == PX_MarloState::kBlockParamWords * sizeof(float));
    const float* floats = &params.ingain;
    const int32_t* integers = &params.bypass;
    bool moved = state.blockValuesKnown == 0;
    // Nearly always the same words: a word is written only when it moved.
    const auto note = [&state, &moved](int32_t i, uint32_t bits) {
        if (bits == state.blockParamBits[i]) return;
        state.blockParamBits[i] = bits;
        moved = true;
    };
    for (int32_t i = 0; i < 39; ++i) note(i, std::bit_cast<uint32_t>(PX_Relaxed::load(floats[i])));
    for (int32_t i = 39; i < PX_MarloState::kBlockParamWords; ++i)
        note(i, static_cast<uint32_t>(PX_Relaxed::load(integers[i - 39])));
    state.blockValuesKnown = 1;
    return moved;
}

void PX_Marlo::runSignalPath(PX_MarloState& state, PX_MarloParams& params, const PX_MarloRates& rates,
                             bool bypass, bool valuesDue, float* const in[2], float* const out[2],
                             double tempo) {
    PX_MarloBlock block;
    if (valuesDue) block.compute(state, params, rates, tempo);
    if (bypass) {
        PX_MarloFrontEnd::processBypassed(state, params, in[0], in[1], rates.frames);
        PX_MarloBackEnd::processBypassed(state, params, in[0], in[1], out[0], out[1], rates.frames);
        return;
    }
    PX_MarloFrontEnd::process(state, params, block, in[0], in[1], rates.frames);
    const float compClip = PX_MarloCore::process(state, block, rates, in[0], in[1], out[0], out[1]);
    PX_MarloBackEnd::process(state, params, block, out[0], out[1], rates.frames, compClip);
}

void PX_Marlo::reinitialise(PX_MarloState& state, PX_MarloParams& params, const PX_MarloRates& rates) {
    // a. - e.
    state.prepare();
    params.resetWorkingWords();
    for (PX_PolyphaseState* stage : {&state.upStage1, &state.upStage2, &state.downStage1, &state.downStage2,
                                     &state.upStage3, &state.downStage3})
        *stage = PX_PolyphaseState{};
    state.setMeterFollowers(false, rates.frames);
    PX_MarloState::storeFlag(state.meterCoefPending, false);
    // f.
    state.tape.setRates(rates.hostRate, rates.osRate, rates.midRate);
    // g. the smoothers start on the current values, so a reset or a new rate never glides
    const float blockRate = clampRange(rates.blockRate, PX_MarloDsp::kMinRate, PX_MarloDsp::kMaxRate);
    for (int32_t i = 0; i < kNumSmoothers; ++i) {
        state.smoothers[i].state = smoothedValue(params, i);
        state.smoothers[i].setFrequency(PX_MarloState::kSmootherHz[i], blockRate);
    }
    // h.
    state.flangerFade.setFrequency(10.0f, blockRate);
    state.flangerFade.state = PX_MarloDsp::kRest;
    state.flangerDepth.setFrequency(10.0f, blockRate);
    state.flangerDepth.state = PX_MarloDsp::kRest;
    // i., j. limiter at 500 Hz, gain follower 0.5 ms / 150 ms to 1 %, RMS detectors at 0.4 Hz
    for (int ch = 0; ch < 2; ++ch) {
        state.limiterEnvelope[ch].setFrequency(499.9999f, rates.hostRate);
        state.limiterGain[ch].setTimes(0.0005f, 0.150f, rates.hostRate);
        state.rmsDetector[ch].setFrequency(0.3999f, rates.hostRate);
    }
}

bool PX_Marlo::stepSmoothers(PX_MarloState& state, const PX_MarloParams& params) {
    uint32_t moved = 0;
    for (int32_t i = 0; i < kNumSmoothers; ++i) {
        const uint32_t before = std::bit_cast<uint32_t>(state.smoothers[i].state);
        moved |= before ^ std::bit_cast<uint32_t>(state.smoothers[i].step(smoothedValue(params, i)));
    }
    return moved == 0;
}
