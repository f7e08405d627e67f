#include "Marlo/PX_Marlo.h"

#include "Marlo/PX_MarloMigration.h"
#include "ObjectLibrary/PX_ModuleInsp.h"
#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/core/PX_Relaxed.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {
// Host rate the state blocks assume until the first block tells the real one.
constexpr float kSetupRate = 44100.0f;
// The flanger fade choice the set-up leaves in the value block before the parameter manager writes.
constexpr int32_t kSetupFadeChoice = 1;
} // namespace

PX_Marlo::PX_Marlo(PX_AudioMan* core, const char* name) : PX_AudioObject(core, name) {
    configure(kTypeBits, kNumParameters, 2, 0, 0);
}

PX_Marlo::~PX_Marlo() {
    for (int32_t copy = 0; copy < numStateCopies; ++copy)
        if (PX_MarloState* state = stateCopy(copy)) state->tape.releaseDelayLines();
}

PX_MarloState* PX_Marlo::stateCopy(int32_t copy) {
    return static_cast<PX_MarloState*>(getStateBlock(copy));
}

//--- set-up and reset --------------------------------------------------------------------------------

void PX_Marlo::setup(PX_ProcessDescription*) {
    if (PX_MarloParams* p = values()) {
        p->fmanual = 0.0f;
        p->frange = 1.0f;
        p->flangeDirection = 1.0f;
        p->finvert = 0;
        p->manualMoved = 0;
        p->ffin = kSetupFadeChoice;
        p->ffout = kSetupFadeChoice;
        p->ffinmul = 1.0f;
        p->ffoumul = 1.0f;
        p->fshpin = 0.5f;
        p->fshpout = 0.5f;
    }
    for (int32_t copy = 0; copy < numStateCopies; ++copy) {
        PX_MarloState* s = stateCopy(copy);
        if (!s) continue;
        // No host rate between 5513 Hz and 384 kHz oversamples to 44100 Hz, so the first block
        // always re-initialises.
        s->osRate = kSetupRate;
        s->hostRate = kSetupRate;
        s->tape.reference = reference ? 1 : 0;
        s->lastReportedLatency = 0;
        s->feedbackWrite = s->feedbackRead = s->latencyWrite = s->latencyRead = 0;
        s->stalledTicks = 0;
        for (float& beat : s->beatLengthMs) beat = 0.0f;
        s->reinitRequest = 1;
        s->blinkTicks = 0;
        s->lastSampleCount = 0;
        s->lastBypass = 0;
        s->blinkFollowerReady = 0;
        s->blinkRestart = 0;
        s->tape.reset();
        // The rings' pages are touched later, once, by the host's first reset (touchRings).
        s->ringPages = kRingsFresh;
        s->tapeResetDone = 1;
        s->prepare();
    }
    referenceBypassRequest.store(0);
}

void PX_Marlo::touchRings(PX_MarloState& s) {
    PX_AudioMan* core = getAudioMan();
    // An offline render lets its rings be touched as they are used; a reset from inside a block
    // runs on the audio thread, which must not walk 19 MB; the resets of the core's own
    // initialisation come before any host asked for audio (a host scanning or loading a session
    // creates many instances).
    if (s.ringPages == kRingsTouched ||
        (core && (core->isOfflineRendering() || core->isResettingFromBlock() || core->initState.load() == 1)))
        return;
    s.tape.touchDelayLines();
    s.ringPages = kRingsTouched;
}

void PX_Marlo::reset() {
    if (PX_MarloParams* p = values()) {
        p->flangeDepth = 0.0f;
        p->flangeHeldDepth = 0.0f;
        p->flangeCentre = 0.5f;
        p->flangePosition = 0.0f;
        p->triggerPending = 0;
        PX_Relaxed::store(p->ftrig, 0);
        p->flangeState = kFlangeIdle;
        p->lastManual = 0.0f;
    }
    for (int32_t copy = 0; copy < numStateCopies; ++copy) {
        PX_MarloState* s = stateCopy(copy);
        if (!s) continue;
        s->reinitRequest = 1;
        if (!s->tapeResetDone) s->prepare();
        touchRings(*s);
    }
    const PX_MarloLatency pair = computeLatency();
    if (PX_MarloState* first = stateCopy(0)) applyLatency(*first, pair);
}

//--- latency -------------------------------------------------------------------------------------------

PX_MarloLatency PX_Marlo::latencyOf(const PX_MarloParams& params, float hostRate) {
    // A rate no host runs at still gives figures within int32.
    if (!(hostRate >= 1.0f)) hostRate = 1.0f;
    hostRate = std::min(hostRate, 1.0e7f);
    const bool bypassed = PX_Relaxed::load(params.bypass) != 0;
    const int32_t mode = PX_Relaxed::load(params.mode);
    if (mode == 2) { // Flange
        const int32_t latency = kBaseLatency + static_cast<int32_t>(hostRate * kFlangeSpanMs * 0.001f);
        if (bypassed) return {latency, latency};
        const float y = kFlangeSpanMs - PX_Relaxed::load(params.frange);
        const float sweep = (std::fabs(y) + kFlangeSpanMs - std::fabs(y - kFlangeSpanMs)) / 2.0f;
        return {latency, static_cast<int32_t>(hostRate * sweep * 0.001f)};
    }
    if (bypassed) return {kBaseLatency, kBaseLatency};
    if (mode == 1) return {kBaseLatency, 0}; // Delay
    return {kBaseLatency, PX_Relaxed::load(params.bptape) != 0 ? 1 : 0};
}

PX_MarloLatency PX_Marlo::computeLatency() {
    PX_MarloState* first = stateCopy(0);
    const PX_MarloParams* p = values();
    if (!first || !p) return {kBaseLatency, 0};
    // The core's process record already holds a rate the host set since the last block, so the
    // first query after a rate change is answered for the new rate.
    const PX_ProcessDescription* pd = audioMan ? audioMan->getProcessDescription() : nullptr;
    const float recorded = pd ? PX_Relaxed::load(pd->sampleRate) : 0.0f;
    const float rate =
        std::isfinite(recorded) && recorded >= 1.0f ? recorded : PX_Relaxed::load(first->hostRate);
    const PX_MarloLatency pair = latencyOf(*p, rate);
    // The back end's compensation ring holds 65536 samples.
    const int32_t delay = std::clamp(pair.outputDelay, 0, PX_MarloState::kLatencyRingMask);
    for (int32_t copy = 0; copy < numStateCopies; ++copy) {
        if (PX_MarloState* s = stateCopy(copy)) {
            PX_Relaxed::store(s->reportedLatency, pair.latency);
            PX_Relaxed::store(s->compensationDelay, delay);
        }
    }
    return {pair.latency, delay};
}

void PX_Marlo::applyLatency(PX_MarloState& state, const PX_MarloLatency& pair) {
    // The writer of a parameter and the block process (at a new host rate) both get here.
    PX_Relaxed::store(state.reportedLatency, pair.latency);
    PX_Relaxed::store(state.compensationDelay,
                      std::clamp(pair.outputDelay, 0, PX_MarloState::kLatencyRingMask));
    // The reference instance is not in the audio path and runs without compensation: its figure
    // would overwrite the main instance's report with one made at its own (stale) rate.
    if (reference) return;
    if (std::atomic_ref<int32_t>(state.lastReportedLatency)
            .exchange(pair.latency, std::memory_order_relaxed) == pair.latency)
        return;
    if (audioMan) audioMan->setLatencySamples(pair.latency);
}

//--- parameters, events, messages ----------------------------------------------------------------------

void PX_Marlo::parameterChanged(int32_t* index, float* value, float*) {
    if (!index) return;
    const int32_t i = *index;
    PX_MarloState* first = stateCopy(0);
    // Bypass Tape and the range move only the output delay, which must follow them at once.
    if (i == kIndexBypass || i == kIndexMode || i == kIndexBypassTape || i == kIndexFlangeRange) {
        const PX_MarloLatency pair = computeLatency();
        if (first) applyLatency(*first, pair);
    }
    if (i == kIndexManualFlange) {
        if (PX_MarloParams* p = values()) PX_Relaxed::store(p->manualMoved, 1);
        return;
    }
    // The blink starts lit at the idle tick, which owns it.
    if (i == kIndexBypass && value && *value != 0.0f && first)
        PX_MarloState::storeFlag(first->blinkRestart, true);
}

int32_t PX_Marlo::handleEvent(int32_t, int32_t gate, float, float, uint32_t) {
    if (gate == 1)
        if (PX_MarloParams* p = values()) p->triggerPending = 1;
    return 0;
}

void PX_Marlo::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    PX_AudioObject::receive(sender, message, argument, pointer);
    if (message == kMessagePresetVersion) migrateHeadModRates(argument);
    if (message == PX_ModuleInspector::kMessageMeasurement) holdReferenceBypass(argument != 0);
}

void PX_Marlo::migrateHeadModRates(intptr_t version) {
    if (version < 1) return;
    // Each step writes through the core, whose range check the next step then reads back.
    if (version <= kBentRateVersion)
        for (int32_t i = kIndexHeadModRate1; i < kIndexHeadModRate1 + 4; ++i)
            setParameterValue(i, PX_MarloMigration::headModRateFrom1900(getParameterValue(i)), true);
    if (version <= kQuarterRateVersion)
        for (int32_t i = kIndexHeadModRate1; i < kIndexHeadModRate1 + 4; ++i)
            setParameterValue(i, PX_MarloMigration::headModRateFrom3739(getParameterValue(i)), true);
}

//--- idle -------------------------------------------------------------------------------------------------

void PX_Marlo::idleTick() {
    // The tick shares the state block's followers, blink and meters with the block process and
    // with the re-initialisation of a reset; the render lock keeps them apart.
    std::unique_lock<std::recursive_mutex> render;
    if (audioMan) render = std::unique_lock<std::recursive_mutex>(audioMan->renderLock);
    if (reference)
        idleTickReference();
    else
        idleTickMain();
}

void PX_Marlo::idleTickReference() {
    if (!audioMan) return;
    PX_AudioObject* main = audioMan->findModule("Marlo");
    if (!main || main == this) return;
    auto* mainState = static_cast<PX_MarloState*>(main->getStateBlock(0));
    if (!mainState) return;
    referenceBypassRequest.store(PX_MarloState::loadFlag(mainState->processed) ? 0 : 1);
}

void PX_Marlo::idleTickMain() {
    PX_MarloState* s = stateCopy(0);
    PX_MarloParams* p = values();
    if (!s || !p) return;

    // 2. - 4. the bypass blink: the phase turns over on every seventh tick; a Bypass switched on
    // since the last tick restarts it lit
    s->setMeterFollowers(true, 0);
    if (PX_MarloState::loadFlag(s->blinkRestart)) {
        PX_MarloState::storeFlag(s->blinkRestart, false);
        s->blinkTicks = 0;
        s->blinkPhase = 1.0f;
    }
    const int32_t t = s->blinkTicks;
    s->blinkTicks = t + 1;
    if (t > 5) {
        s->blinkPhase = 1.0f - s->blinkPhase;
        s->blinkTicks = 0;
    }
    // The light blinks only while Bypass is on: a blinking light reads as "bypassed", so with
    // Bypass off the follower is led to rest.
    const float blink = PX_Relaxed::load(p->bypass) != 0 ? std::fabs(s->blinkPhase) : 0.0f;
    PX_Relaxed::store(p->meters[kMeterBypassBlink], s->bypassBlink.step(blink));

    // 5. five ticks without new samples: the block process has stopped
    const PX_ProcessDescription* pd = audioMan ? audioMan->getProcessDescription() : nullptr;
    const int32_t count = pd ? static_cast<int32_t>(static_cast<uint32_t>(pd->chunkCounter)) : 0;
    if (count == s->lastSampleCount) {
        if (++s->stalledTicks > 4) {
            s->stalledTicks = 0;
            PX_MarloState::storeFlag(s->processed, false);
        }
    } else {
        s->stalledTicks = 0;
    }
    s->lastSampleCount = count;

    // 6. while blocks run, the process keeps the meters
    if (PX_MarloState::loadFlag(s->processed)) return;

    // 7. decay at idle pace; the flange position follows the centre the flanger last left. The
    // head-modulation meters show how far the heads swing (the process meters the magnitude, 0
    // without modulation), so they rest at rest like the others: led to 0.5 they would sit half
    // full with no audio.
    if (PX_MarloState::loadFlag(s->meterCoefReady)) s->setIdleMeterFollowers();
    const float centre = p->invertLatch ? std::fabs(1.0f - p->flangeCentre) : std::fabs(p->flangeCentre);
    for (int m = 0; m < kNumProcessMeters; ++m) {
        float input = PX_MarloDsp::kRest;
        if (m == kMeterFlangePos) input = centre;
        PX_Relaxed::store(p->meters[m], s->meters[m].step(input)); // editors read the cells
    }

    // 8. the next block computes the followers for the audio rate again
    PX_MarloState::storeFlag(s->meterCoefPending, true);
    PX_MarloState::storeFlag(s->meterCoefReady, false);
}
