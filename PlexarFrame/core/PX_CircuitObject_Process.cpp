// The audio-thread side of PX_CircuitObject: controller ramps, modulation apply and restore,
// running the children with their cross-fades, and the module observers. Nothing here allocates,
// logs or locks; the only shared word is a record's flag word, reached through std::atomic_ref.
#include "PlexarFrame/core/PX_CircuitObject.h"

#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/core/PX_Relaxed.h"
#include "PlexarFrame/params/PX_ModulationRecord.h"

#include <atomic>
#include <cmath>

namespace {

// The number of control values one modulation row holds; every row index written or read below
// stays under it.
constexpr int kRow = PX_ProcessDescription::kModulationRowFloats;

// A modulation buffer row of the record, or null without a record or without that row.
float* modulationRow(PX_ProcessDescription* pd, int32_t row) {
    // Null-safe so the callers can skip writing or reading a row when there is no process
    // description or no such row.
    return pd ? pd->modulationRow(row) : nullptr;
}

} // namespace

// Untraced variant: it stores the sub-block's start and length in the state block (which
// observeBefore reads) and publishes each controller's final value into modulationValues.
void PX_CircuitObject::processStandard(int32_t* startChunk, int32_t* numChunks, PX_ModuleRecord* record,
                                       PX_ProcessDescription* processDescription) {
    processCircuit<false>(startChunk, numChunks, record, processDescription);
}

// Traced variant: it brackets the run with traceProcess, leaves the state block's chunk fields and
// modulationValues untouched, and skips writing rows whose source already stands at its target.
void PX_CircuitObject::processTraced(int32_t* startChunk, int32_t* numChunks, PX_ModuleRecord* record,
                                     PX_ProcessDescription* processDescription) {
    processCircuit<true>(startChunk, numChunks, record, processDescription);
}

template <bool Traced>
void PX_CircuitObject::processCircuit(int32_t* startChunk, int32_t* numChunks, PX_ModuleRecord* record,
                                      PX_ProcessDescription* pd) {
    if (!startChunk || !numChunks || !record || !record->module) return;
    // Only circuits hand out this function, so the record's module is a circuit.
    auto* circuit = static_cast<PX_CircuitObject*>(record->module);
    // The state and parameter blocks come from the record handed in, not from the circuit's own
    // members.
    auto* s = static_cast<PX_CircuitState*>(record->stateBlock);
    auto* params = static_cast<PX_CircuitParameters*>(record->parameterBlock);
    if (!s || !params || !params->records || !params->runList) return;
    const int32_t start = *startChunk;
    const int32_t n = *numChunks;
    if constexpr (Traced) {
        circuit->traceProcess("in");
    } else {
        s->startChunk = start;
        s->numChunks = n;
    }
    // Order matters: the ramps fill the controller rows before applyModulation reads their last
    // value. The children then run with the modulated cells, and restoreModulation puts the cells
    // back only after the last child.
    circuit->rampControllers<Traced>(s, params, start, n, pd);
    circuit->applyModulation(start, n, pd);
    // A run length larger than the record count is cut to the record count. Run-list entries
    // outside the records are skipped.
    const int32_t runLength =
        params->runLength < params->recordCount ? params->runLength : params->recordCount;
    for (int32_t i = 0; i < runLength; ++i) {
        const int32_t r = params->runList[i];
        if (r < 0 || r >= params->recordCount) continue;
        PX_ModuleRecord* child = &params->records[r];
        // Each child inherits the circuit record's render pass before it runs.
        child->renderPass = record->renderPass;
        circuit->runModule(start, n, child, pd);
    }
    circuit->restoreModulation(pd);
    if constexpr (Traced) circuit->traceProcess("out");
}

// Writes control values 4*startChunk up to 4*(startChunk+numChunks)-1 of each controller row, cut
// at the row end; for example startChunk 2 and numChunks 3 fill indices 8 to 19.
template <bool Traced>
void PX_CircuitObject::rampControllers(PX_CircuitState* s, const PX_CircuitParameters* params,
                                       int32_t startChunk, int32_t numChunks, PX_ProcessDescription* pd) {
    if (numChunks <= 0 || startChunk < 0) return;
    const int32_t first = 4 * startChunk;
    int32_t count = 4 * numChunks; // one control value per 4 frames
    if (first + count > kRow) count = kRow - first;
    if (count <= 0) return;
    // The editor's preferences write the mode while blocks run.
    const int32_t mode =
        pd ? PX_Relaxed::load(pd->controllerSmoothing) : PX_ProcessDescription::kSmoothingOff;
    const float period = pd ? pd->samplePeriod : 0.0f;
    const float steps = static_cast<float>(4 * numChunks);
    for (int j = 0; j < 4; ++j) {
        const float target = s->target[j];
        float current = s->current[j];
        float increment = s->increment[j];
        const int32_t row = params->firstModBuffer + j;
        float* values = modulationRow(pd, row);
        // m is the remaining distance to the target. A distance under kRampEpsilon snaps the
        // source to its target with no slope.
        const float m = target - current;
        if (m == 0.0f || std::fabs(m) < kRampEpsilon) {
            current = target;
            increment = 0.0f;
            if constexpr (Traced) {
                // The traced variant leaves a row alone while its source stands at its target.
                s->current[j] = current;
                s->increment[j] = increment;
                continue;
            }
        } else if (Traced || mode == PX_ProcessDescription::kSmoothingSmooth) {
            if (!Traced || increment == 0.0f) {
                float k = (1.05f - std::fabs(m)) * 0.5f;
                k *= k;
                if (k > 0.0f) {
                    const float candidate = m * 12.0f * period / k;
                    if (std::fabs(candidate) > std::fabs(increment)) increment = candidate;
                } else {
                    // A jump of 1.05 or more has no finite slope: it lands at once.
                    increment = m;
                }
            }
            // If the slope would pass the target by the sub-block's end, the source lands on the
            // target at once and the row is filled flat.
            const float end = current + increment * 4.0f * static_cast<float>(numChunks);
            if ((m > 0.0f && end > target) || (m < 0.0f && end < target)) {
                increment = 0.0f;
                current = target;
            }
        } else if (mode == PX_ProcessDescription::kSmoothingLight) {
            // Light smoothing covers 30% of the remaining distance per sub-block. For m=1 and
            // numChunks 4 (16 values), each value rises 0.01875, reaching 0.3.
            increment = m * 0.3f / steps;
        } else {
            // With smoothing off, the full distance is covered in one sub-block: m=1 over 16
            // values rises 0.0625 each and ends exactly on the target.
            increment = m / steps;
        }
        if (increment != 0.0f) {
            const float from = current;
            for (int32_t f = 0; f < count; ++f) {
                // Each value is computed from the starting value times the step count, so rounding
                // does not pile up. When the row end cut count, current stops short of the full
                // sub-block's ramp.
                current = from + static_cast<float>(f + 1) * increment;
                if (values) values[first + f] = current;
            }
            // A ramp that ends within kRampEpsilon of the target snaps to it, so the next
            // sub-block takes the flat branch.
            if (std::fabs(target - current) < kRampEpsilon) {
                current = target;
                increment = 0.0f;
            }
        } else if (values) {
            for (int32_t f = 0; f < count; ++f) values[first + f] = current;
        }
        s->current[j] = current;
        s->increment[j] = increment;
        if constexpr (!Traced) {
            // Only the standard variant publishes the controller's last value for its modulation
            // buffer row.
            if (pd && row >= 0 && row < PX_ProcessDescription::kMaxModulationValues)
                pd->modulationValues[row] = current;
        }
    }
}

// Value = rangeFactor*depth*(d*v+1-d)*s + saved value. Without a via source d is 0 and the factor
// is 1. With rangeFactor 1, depth 0.5, s 0.8 and saved 0.2, the cell becomes 0.6 before clamping.
void PX_CircuitObject::applyModulation(int32_t startChunk, int32_t numChunks, PX_ProcessDescription* pd) {
    // The last control value of the sub-block.
    applyRoutedValues(4 * (startChunk + numChunks) - 1, pd,
                      [](const PX_ModulationRecord& m, float s, float d, float v) {
                          return m.rangeFactor * m.depth * (d * v + 1.0f - d) * s + m.savedValue;
                      });
}

// Walking newest first undoes stacked routings on one cell: if A saved X and wrote Ya, then B
// saved Ya and wrote Yb, restoring B gives Ya and then A gives X.
void PX_CircuitObject::restoreModulation(PX_ProcessDescription* pd) {
    if (!pd || pd->numModulationRecords <= 0 || !pd->modulationRecords || !pd->restoreCount ||
        !pd->restoreList)
        return;
    if (circuitIndex < 0 || circuitIndex >= pd->numModulationCircuits) return;
    const int32_t slots = pd->numModulationRecords;
    int32_t count = pd->restoreCount[circuitIndex];
    if (count > slots) count = slots;
    const int32_t* list = pd->restoreList + static_cast<std::ptrdiff_t>(circuitIndex) * slots;
    for (int32_t k = count - 1; k >= 0; --k) {
        const int32_t number = list[k];
        if (number < 0 || number >= slots) continue;
        PX_ModulationRecord& m = pd->modulationRecords[number];
        // A value that something else wrote meanwhile stays.
        if (m.targetCell && m.applied == 1 && *m.targetCell == m.modulatedValue) *m.targetCell = m.savedValue;
        // The applied mark is cleared even when the cell keeps a foreign value.
        m.applied = 0;
    }
}

// A nonzero fade counter sends the record through crossFade, whatever its active bit. Otherwise
// only an active record's process function runs.
void PX_CircuitObject::runModule(int32_t startChunk, int32_t numChunks, PX_ModuleRecord* record,
                                 PX_ProcessDescription* pd) {
    if (!record || !record->module) return;
    PX_AudioObject* module = record->module;
    const uint32_t flags = std::atomic_ref<uint32_t>(record->flags).load(std::memory_order_acquire);
    // Observers are asked only for records whose active bit is set, including ones that are fading
    // in.
    PX_ModuleObserver* watching = (flags & PX_ModuleRecord::kActive) ? observeBefore(module) : nullptr;
    if (PX_ModuleRecord::counterOf(flags) != 0) {
        crossFade(startChunk, numChunks, record, pd);
    } else if (flags & PX_ModuleRecord::kActive) {
        const PX_ProcessFunction function =
            std::atomic_ref<PX_ProcessFunction>(record->processFunction).load(std::memory_order_acquire);
        if (function) function(&startChunk, &numChunks, record, pd);
    }
    // The modulation sources' last values are published even when the child did not run this
    // sub-block.
    const int32_t last = 4 * (startChunk + numChunks) - 1;
    if (pd && pd->modulationBuffers && last >= 0 && last < kRow) {
        const int32_t sources = module->getNumModSources();
        const int32_t firstSource = module->getFirstModSource();
        for (int32_t i = 0; i < sources; ++i) {
            const int32_t r = firstSource + i;
            const float* row = modulationRow(pd, r);
            if (row && r < PX_ProcessDescription::kMaxModulationValues) pd->modulationValues[r] = row[last];
        }
    }
    if (watching) observeAfter(module, watching);
}

// Copies the child's input channels into scratch rows as the dry signal, runs the child, then
// blends each output frame as dry + (wet - dry)*gain. The gain goes from c/511 toward d/511 when
// fading out, and from 1-c/511 toward 1-d/511 when fading in.
void PX_CircuitObject::crossFade(int32_t startChunk, int32_t numChunks, PX_ModuleRecord* record,
                                 PX_ProcessDescription* pd) {
    std::atomic_ref<uint32_t> flagWord(record->flags);
    const uint32_t flags = flagWord.load(std::memory_order_acquire);
    const int32_t c = static_cast<int32_t>(PX_ModuleRecord::counterOf(flags));
    const int32_t n = numChunks > 0 ? numChunks : 0;
    const bool fadingIn = (flags & PX_ModuleRecord::kActive) != 0;
    // Chunks hold 16 audio frames each, and b spreads the gain change over the sub-block's frames.
    const float b = n > 0 ? 1.0f / static_cast<float>(16 * n) : 1.0f;
    const int32_t frames = 16 * n;
    const int32_t offset = 16 * (startChunk > 0 ? startChunk : 0);
    const int32_t channels = record->module->getNumChannels();
    const bool buffers = pd && pd->workBuffers && pd->scratchBuffers && frames > 0;
    constexpr int kFrames = PX_ProcessDescription::kWorkFrames;
    if (buffers) {
        for (int32_t i = 0; i < channels; ++i) {
            const float* work =
                pd->workBuffers + static_cast<std::ptrdiff_t>(record->inChannel + i) * kFrames;
            float* dry = pd->scratchBuffers + static_cast<std::ptrdiff_t>(i) * kFrames;
            for (int32_t f = 0; f < frames; ++f) dry[offset + f] = work[offset + f];
        }
    }
    const PX_ProcessFunction function =
        std::atomic_ref<PX_ProcessFunction>(record->processFunction).load(std::memory_order_acquire);
    if (function) function(&startChunk, &numChunks, record, pd);
    // Fade-in example: c=511 and n=4 give d=507, 64 frames, a start gain of 0 and a step of
    // (4/511)/64, so the gain ends near 4/511.
    const int32_t d = c - n > 0 ? c - n : 0;
    const float e = static_cast<float>(c) / static_cast<float>(kFadeChunks);
    float step = (static_cast<float>(d) / static_cast<float>(kFadeChunks) - e) * b;
    float g0 = e;
    if (fadingIn) {
        g0 = 1.0f - e;
        step = -step;
    }
    if (buffers) {
        for (int32_t i = 0; i < channels; ++i) {
            float* wet = pd->workBuffers + static_cast<std::ptrdiff_t>(record->outChannel + i) * kFrames;
            const float* dry = pd->scratchBuffers + static_cast<std::ptrdiff_t>(i) * kFrames;
            float gain = g0;
            for (int32_t f = 0; f < frames; ++f) {
                // Wet and dry are both indexed from the sub-block's frame offset. The scratch row
                // is chosen by channel position, not by inChannel.
                wet[offset + f] = (wet[offset + f] - dry[offset + f]) * gain + dry[offset + f];
                gain += step;
            }
        }
    }
    // Only the counter bits are replaced. A switch that arrived during this sub-block flipped the
    // counter to 511 - c: the fade then goes on from this sub-block's end in the new direction.
    uint32_t current = flagWord.load(std::memory_order_acquire);
    uint32_t desired;
    do {
        const int32_t seen = static_cast<int32_t>(PX_ModuleRecord::counterOf(current));
        int32_t counter = seen;
        // For example, c=100 and n=4 give d=96. If a switch flipped the counter to 411 meanwhile,
        // 511-96=415 is stored. A counter matching neither case is left as found.
        if (seen == c)
            counter = d;
        else if (seen == kFadeChunks - c)
            counter = kFadeChunks - d;
        desired = PX_ModuleRecord::withCounter(current, static_cast<uint32_t>(counter));
    } while (!flagWord.compare_exchange_weak(current, desired, std::memory_order_acq_rel,
                                             std::memory_order_acquire));
}

// Circuits and inactive modules are never observed. The chunk range comes from the state block, so
// it reflects the last standard-variant run.
PX_ModuleObserver* PX_CircuitObject::observeBefore(PX_AudioObject* module) {
    if (!observer || !module || (module->typeMask & kTypeCircuit) || !module->isActive()) return nullptr;
    const PX_CircuitState* s = state();
    const int32_t last = s ? 4 * (s->startChunk + s->numChunks) - 1 : -1;
    bool wanted = false;
    PX_ModuleObserver* reached = nullptr;
    for (PX_ModuleObserver* o = observer; o; o = o->nextObserver) {
        // The hook is called before the or, so every observer in the chain runs even after one has
        // answered yes.
        wanted = o->observeBefore(module, last, processDescription) || wanted;
        reached = o;
    }
    // The last observer reached is returned, so observeAfter can walk the whole chain backwards.
    return wanted ? reached : nullptr;
}

void PX_CircuitObject::observeAfter(PX_AudioObject* module, PX_ModuleObserver* from) {
    if (!module || (module->typeMask & kTypeCircuit) || !module->isActive()) return;
    // Every observer linked before the returned one gets the after-hook, including those whose
    // before-hook answered no.
    for (PX_ModuleObserver* o = from; o; o = o->previousObserver) o->observeAfter(module);
}
