// PX_AudioMan: the block entry and the stereo base-latency path, the common end of a block, the
// chunk transport and swing clock, the meters, the host bypass, the latency compensation lines and
// the modulation lists. Everything here but runRenderTimerWork, addSampleDelays and the set-up
// helpers runs on the audio thread under the render lock: it allocates nothing, opens no file and
// takes no other lock than the MIDI queue's spin lock.
#include "PlexarFrame/core/PX_AudioMan.h"

#include "ObjectLibrary/PX_SampleDelay.h"
#include "PlexarFrame/core/PX_CircuitObject.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/core/PX_Relaxed.h"
#include "PlexarFrame/core/PX_StopWatch.h"
#include "PlexarFrame/params/PX_ModulationRecord.h"
#include "PlexarFrame/params/PX_ParaMan.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"
#include "PlexarFrame/runtime/PX_math.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kChunk = 16;
constexpr int32_t kMaxChunk = PX_ProcessDescription::kWorkFrames; // 64 frames per module call
constexpr int32_t kLatency = 16;
constexpr int32_t kDelayFrames = 4096; // ring of each latency compensation line

// Cycles of the swing clock per two quarter notes, by "SBase".
constexpr double kSwingRates[24] = {16.0,       8.0,        4.0,        2.0,        1.0,        0.5,
                                    0.25,       16.0 / 3.0, 8.0 / 3.0,  4.0 / 3.0,  2.0 / 3.0,  1.0 / 3.0,
                                    6.0,        3.0,        1.5,        0.75,       0.375,      0.125,
                                    1.0 / 12.0, 1.0 / 16.0, 1.0 / 20.0, 1.0 / 24.0, 1.0 / 28.0, 1.0 / 32.0};

enum TransportMode { kInline = 0, kMultiChannel = 1, kDeferred = 2 };

void copyFrames(float* dst, const float* src, int32_t frames) {
    if (frames > 0) std::memmove(dst, src, sizeof(float) * static_cast<std::size_t>(frames));
}

void clearFrames(float* dst, int32_t frames) {
    if (frames > 0) std::memset(dst, 0, sizeof(float) * static_cast<std::size_t>(frames));
}

// The stereo path's input for channel 1 falls back to channel 0.
const float* stereoInput(const PX_ProcessDescription& pd, int32_t c) {
    return pd.inputs[c] ? pd.inputs[c] : (c == 1 ? pd.inputs[0] : nullptr);
}

} // namespace

//--- the block entry ---------------------------------------------------------------------------------

void PX_AudioMan::process() {
    std::lock_guard<std::recursive_mutex> guard(renderLock);
    rendering.store(1);
    try {
        PX_ProcessDescription* pd = processDescription;
        if (pd && pd->workBuffers) {
            // A negative length from the host renders nothing.
            if (pd->numSamples < 0) pd->numSamples = 0;
            if (pluginInfo.rendererKind >= 2) {
                renderChunk();
            } else {
                swapMidiBuffers();
                midiBuffer.sortReadRange();
                if (bypassRequested) {
                    bypassBlock();
                } else {
                    writeBypassHistory();
                    resetNesting = 0;
                    if (modulationDirty.load()) buildModulationLists();
                    const int32_t n = pd->numSamples;
                    const bool baseLatency =
                        audioPreferenceValues[1] != 0 || baseLatencyForced.load(std::memory_order_relaxed);
                    if (!baseLatency && n % kChunk == 0) {
                        processAligned16();
                    } else {
                        if (!baseLatency) {
                            // The switch itself waits for the timer; from now on every block takes
                            // the base-latency path, this one included.
                            int32_t none = 0;
                            latencyEmergency.compare_exchange_strong(none, n);
                            baseLatencyForced.store(1);
                        }
                        if (pluginInfo.numChannels > 2)
                            processMultiChannel();
                        else
                            processBaseLatency();
                    }
                }
            }
        }
    } catch (...) {
        if (stopwatch && stopwatch->isRunning() && processDescription)
            stopwatch->startStop(PX_StopWatch::kModeStop, 0, processDescription->sampleRateD);
        PX_STD::print("ALERT: PX_AudioMan::process failed");
    }
    rendering.store(0);
}

void PX_AudioMan::bypassBlock() {
    PX_ProcessDescription* pd = processDescription;
    const int32_t n = pd->numSamples;
    const int32_t latency = getReportedLatency();
    const float* previous = nullptr;
    for (int32_t c = 0; c < PX_ProcessDescription::kMaxChannels; ++c) {
        float* out = pd->outputs[c];
        // A channel sharing the previous one's buffer (a mono bus) is written once.
        if (!out || out == previous) continue;
        previous = out;
        const float* in = stereoInput(*pd, c);
        PX_SampleDelay* line = bypassDelays[c];
        if (!in) {
            clearFrames(out, n);
            in = out;
        }
        if (line)
            line->delayBlock(in, out, n, latency);
        else if (in != out)
            copyFrames(out, in, n); // no history before the first reset: the input as it is
    }
}

void PX_AudioMan::writeBypassHistory() {
    // Kept before the block can overwrite inputs that share the output buffers.
    const PX_ProcessDescription* pd = processDescription;
    const int32_t n = pd->numSamples > 0 ? pd->numSamples : 0;
    for (int32_t c = 0; c < PX_ProcessDescription::kMaxChannels; ++c) {
        PX_SampleDelay* line = bypassDelays[c];
        if (!line) continue;
        if (const float* in = stereoInput(*pd, c))
            line->writeBlock(in, n);
        else
            for (int32_t i = 0; i < n; ++i) line->write(0.0f);
    }
}

//--- the stereo base-latency path --------------------------------------------------------------------

void PX_AudioMan::processBaseLatency() {
    PX_ProcessDescription* pd = processDescription;
    const int32_t n = pd->numSamples;
    uint32_t snapshot = stateRestoreCount.load();
    if (stopwatch) stopwatch->startStop(PX_StopWatch::kModeStart, static_cast<uint64_t>(n), pd->sampleRateD);
    updateMeters(false, 2, n);

    const float* in0 = pd->inputs[0];
    const float* in1 = pd->inputs[1] ? pd->inputs[1] : in0;
    const float* sc0 = pd->sideChain[0];
    const float* sc1 = pd->sideChain[1] ? pd->sideChain[1] : sc0;
    float* out0 = pd->outputs[0];
    float* out1 = pd->outputs[1] ? pd->outputs[1] : out0;
    const bool mono = out0 == out1;
    const int32_t workChannels = pd->numCircuitChannels + static_cast<int32_t>(pluginInfo.numChannels);
    // The side chain is read only beside an input: without one its work channels would keep
    // whatever the last chunk left there.
    const bool sideChain = in0 && sc0 && workChannels >= 4;
    const int32_t usedChannels = in0 ? (sideChain ? 4 : 2) : 0;
    float* const w0 = pd->workBuffers;
    float* const w1 = w0 + kMaxChunk;
    const bool haveRoot = prepareRootRecord();

    const PX_CircuitParameters* params = mainCircuit ? mainCircuit->parameters() : nullptr;
    float target = params ? PX_Relaxed::load(params->output) * 0.01f : 1.0f;
    if (mono) target *= 0.5f;
    const float step = n > 0 ? (target - outputGain) / static_cast<float>(n) : 0.0f;
    float g = outputGain;
    double nextBar = firstBarLine();

    const int32_t channels = static_cast<int32_t>(pluginInfo.numChannels);
    using CD = PX_ProcessDescription;
    float* outCarry0 = CD::getCarryBuffer(latencyCarryBuffers, channels, CD::kOutputCarry, 0);
    float* outCarry1 = CD::getCarryBuffer(latencyCarryBuffers, channels, CD::kOutputCarry, 1);
    float* inCarry0 = CD::getCarryBuffer(latencyCarryBuffers, channels, CD::kInputCarry, 0);
    float* inCarry1 = CD::getCarryBuffer(latencyCarryBuffers, channels, CD::kInputCarry, 1);
    float* scCarry0 = CD::getCarryBuffer(latencyCarryBuffers, channels, CD::kSideChainCarry, 0);
    float* scCarry1 = CD::getCarryBuffer(latencyCarryBuffers, channels, CD::kSideChainCarry, 1);

    int32_t d = carriedOutputFrames;
    int32_t u = carriedInputFrames;
    if (d < 0 || d > kLatency) d = 0;
    if (d + u != kLatency) u = kLatency - d;
    int32_t remaining = n - d;
    int32_t hostIn = n;
    int32_t hostOut = n;
    int32_t produced = 0;
    int32_t carriedOut = d; // frames waiting in the output carries

    while (remaining > 0) {
        snapshot |= stateRestoreCount.load();
        const int32_t size = remaining >= kMaxChunk ? kMaxChunk : (remaining + kChunk - 1) & ~(kChunk - 1);
        produced += size;
        remaining -= size;
        const double swung = chunkTransport(size, &nextBar, kInline);

        // Input: the carried frames first, then the host's; the next frames wait in the carries.
        const int32_t inPos = n - hostIn;
        const int32_t fresh = size - u;
        const int32_t afterFresh = hostIn - fresh;
        const int32_t nextU = afterFresh <= kLatency ? afterFresh : u;
        if (!in0) {
            clearFrames(w0, size);
            clearFrames(w1, size);
            // Silence waits in the carries, so that an input that comes back starts clean.
            clearFrames(inCarry0, CD::kCarryFrames);
            clearFrames(inCarry1, CD::kCarryFrames);
            clearFrames(scCarry0, CD::kCarryFrames);
            clearFrames(scCarry1, CD::kCarryFrames);
        } else {
            if (sideChain) {
                float* w2 = w0 + 2 * kMaxChunk;
                float* w3 = w0 + 3 * kMaxChunk;
                copyFrames(w2, scCarry0, u);
                copyFrames(w2 + u, sc0 + inPos, fresh);
                copyFrames(w3, scCarry1, u);
                copyFrames(w3 + u, sc1 + inPos, fresh);
                copyFrames(scCarry0, sc0 + inPos + fresh, nextU);
                copyFrames(scCarry1, sc1 + inPos + fresh, nextU);
            }
            copyFrames(w0, inCarry0, u);
            copyFrames(w0 + u, in0 + inPos, fresh);
            copyFrames(w1, inCarry1, u);
            copyFrames(w1 + u, in1 + inPos, fresh);
            copyFrames(inCarry0, in0 + inPos + fresh, nextU);
            copyFrames(inCarry1, in1 + inPos + fresh, nextU);
        }
        hostIn = afterFresh - nextU;
        u = nextU;

        // The circuit's further channels, neighbours in the work buffers, as one run.
        if (usedChannels < pd->numCircuitChannels)
            clearFrames(w0 + usedChannels * kMaxChunk, (pd->numCircuitChannels - usedChannels) * kMaxChunk);
        dispatchMidiEvents(static_cast<uint32_t>(produced - size), static_cast<uint32_t>(produced));
        pd->chunksRemaining = remaining > 0 ? remaining / kChunk : 0;
        int32_t start = 0;
        int32_t chunks = size / kChunk;
        if (haveRoot) rootRecord.processFunction(&start, &chunks, &rootRecord, pd);
        pd->chunkCounter += static_cast<uint64_t>(size / kChunk);
        PX_math::flushDenormals4(reinterpret_cast<vf*>(w0), (size + kMaxChunk) / 4);

        // Output: the carried frames, then the chunk's frames under the gain ramp; the frames the
        // host has no room for go on ramping into the carries.
        const int32_t outPos = n - hostOut;
        if (out0) {
            if (mono) {
                for (int32_t f = 0; f < carriedOut; ++f) out0[outPos + f] = outCarry0[f] + outCarry1[f];
            } else {
                copyFrames(out0 + outPos, outCarry0, carriedOut);
                copyFrames(out1 + outPos, outCarry1, carriedOut);
            }
        }
        hostOut -= carriedOut;
        int32_t emit = size - carriedOut;
        if (hostOut < emit) {
            carriedOut = size - hostOut;
            emit = hostOut;
        }
        const int32_t emitPos = n - hostOut;
        int32_t f = 0;
        // A settled gain (a step of +0 onto a gain other than -0) leaves g + step equal to g,
        // word for word: the ramp is then one factor, and the copy needs no chain through g.
        if (out0 && !mono && std::bit_cast<uint32_t>(step) == 0u &&
            std::bit_cast<uint32_t>(g) != 0x80000000u) {
            float* const dst0 = out0 + emitPos;
            float* const dst1 = out1 + emitPos;
            for (; f < emit; ++f) {
                dst0[f] = w0[f] * g;
                dst1[f] = w1[f] * g;
            }
        }
        for (; f < emit; ++f) {
            if (out0) {
                if (mono) {
                    out0[emitPos + f] = (w0[f] + w1[f]) * g;
                } else {
                    out0[emitPos + f] = w0[f] * g;
                    out1[emitPos + f] = w1[f] * g;
                }
            }
            g += step;
        }
        for (; f < size; ++f) {
            outCarry0[f - emit] = w0[f] * g;
            outCarry1[f - emit] = w1[f] * g;
            g += step;
        }
        hostOut -= emit;
        commitChunkTransport(swung);
    }

    // What no chunk took: the input's last frames join the carries, and the output carries pay
    // out what the host still lacks.
    if (hostIn > 0) {
        const int32_t inPos = n - hostIn;
        if (in0) {
            if (sideChain) {
                copyFrames(scCarry0 + u, sc0 + inPos, hostIn);
                copyFrames(scCarry1 + u, sc1 + inPos, hostIn);
            }
            copyFrames(inCarry0 + u, in0 + inPos, hostIn);
            copyFrames(inCarry1 + u, in1 + inPos, hostIn);
        }
        u += hostIn;
    }
    if (hostOut > 0) {
        const int32_t outPos = n - hostOut;
        const int32_t paid = hostOut < carriedOut ? hostOut : carriedOut;
        if (out0) {
            if (mono) {
                for (int32_t f = 0; f < paid; ++f) out0[outPos + f] = outCarry0[f] + outCarry1[f];
            } else {
                copyFrames(out0 + outPos, outCarry0, paid);
                copyFrames(out1 + outPos, outCarry1, paid);
            }
        }
        // Moved even without an output, so the carries stay in step with their count.
        copyFrames(outCarry0, outCarry0 + paid, carriedOut - paid);
        copyFrames(outCarry1, outCarry1 + paid, carriedOut - paid);
    }
    carriedInputFrames = u;
    carriedOutputFrames = kLatency - u;
    outputGain = g;
    finishBlock(snapshot, n, produced);
}

//--- the common end of a block -----------------------------------------------------------------------

void PX_AudioMan::finishBlock(uint32_t snapshot, int32_t frames, int32_t produced) {
    PX_ProcessDescription* pd = processDescription;
    midiActivity.store(midiActivity.load(std::memory_order_relaxed) * 0.97f, std::memory_order_relaxed);
    carryMidiEvents(static_cast<uint32_t>(produced));
    updateMeters(true, 2, frames);
    if (PX_ParaMan* manager = getMeterTarget()) manager->pollMeters(frames);
    rendering.store(0);

    if ((snapshot | stateRestoreCount.load()) & 1u) {
        // A state restore ran while this block did: its output is not trusted.
        for (float* out : pd->outputs) clearFrames(out, out ? frames : 0);
        if (latencyCarryBuffers)
            clearFrames(latencyCarryBuffers, PX_ProcessDescription::kCarryFrames * 3 *
                                                 static_cast<int32_t>(pluginInfo.numChannels));
        resettingFromBlock.store(1);
        reset();
        resettingFromBlock.store(0);
        uint32_t count = stateRestoreCount.load();
        if ((count & 1u) == 0) stateRestoreCount.compare_exchange_strong(count, 0);
    }
    if (stopwatch) {
        stopwatch->startStop(PX_StopWatch::kModeStop, static_cast<uint64_t>(frames), pd->sampleRateD);
        if (PX_ParaMan* manager = getMeterTarget())
            manager->setCpuLoad(static_cast<float>(stopwatch->cpuLoad));
    }
}

PX_ParaMan* PX_AudioMan::getMeterTarget() {
    if (meterTargetSource != paraMan) {
        meterTargetSource = paraMan;
        meterTarget = dynamic_cast<PX_ParaMan*>(paraMan);
    }
    return meterTarget;
}

bool PX_AudioMan::prepareRootRecord() {
    if (!mainCircuit) return false;
    rootRecord.stateBlock = mainCircuit->getStateBlock(0);
    rootRecord.parameterBlock = mainCircuit->getParameterBlock();
    rootRecord.module = mainCircuit;
    rootRecord.processFunction = mainCircuit->getProcessFunction(processDescription);
    rootRecord.inChannel = 0;
    rootRecord.outChannel = 0;
    rootRecord.renderPass = 2;
    rootRecord.flags = PX_ModuleRecord::kInitialFlags;
    return rootRecord.processFunction != nullptr;
}

//--- transport ---------------------------------------------------------------------------------------

double PX_AudioMan::firstBarLine() const {
    const PX_ProcessDescription* pd = processDescription;
    double nextBar = pd->quartersPerBar + pd->barStart;
    if (pd->position > nextBar) nextBar = pd->position + 16.0;
    return nextBar;
}

double PX_AudioMan::chunkTransport(int32_t frames, double* nextBar, int mode) {
    PX_ProcessDescription* pd = processDescription;
    if (mode != kMultiChannel && pd->tempo < 10.0) PX_STD::print("bpm < 10.0 - %f", pd->tempo);
    const double advance = pd->samplePeriodD * frames * pd->tempo / 60.0;
    const double end = pd->position + advance;

    double bar = 0.0;
    if (mode == kDeferred)
        bar = pd->hostPositionMoved ? pd->quartersPerBar + pd->barStart : pd->position + 16.0;
    else
        bar = *nextBar;
    if (end >= bar) {
        pd->barCrossed = 1;
        if (mode != kDeferred) *nextBar = bar + pd->quartersPerBar;
    } else {
        pd->barCrossed = 0;
    }

    double swung = advance;
    const float swingAmount = PX_Relaxed::load(pd->swingAmount); // a parameter's cell
    if (swingAmount <= 0.0f) {
        pd->swingTempo = pd->tempo;
        pd->swungPosition = pd->position;
        PX_Relaxed::store(pd->swingLight, 1.0f);
        if (mode != kMultiChannel) {
            pd->swingPhase = 0.5;
            pd->swungPhase = 0.5;
        }
    } else {
        const int32_t chosenBase = PX_Relaxed::load(pd->swingBase);
        const int32_t base = chosenBase < 0 ? 0 : chosenBase > 23 ? 23 : chosenBase;
        const double rate = kSwingRates[base] * 0.5; // cycles per quarter note
        double p = pd->position;
        if (PX_Relaxed::load(pd->swingTrigger)) {
            if (mode != kMultiChannel && pd->swingOrigin > p) {
                // Whole cycles back until the origin is at most the position; counted rather than
                // stepped, so a far origin costs no more than a near one.
                if (std::isfinite(pd->swingOrigin)) {
                    const double cycles = std::ceil((pd->swingOrigin - p) * rate);
                    pd->swingOrigin -= cycles / rate;
                    if (pd->swingOrigin > p) pd->swingOrigin -= 1.0 / rate;
                } else {
                    pd->swingOrigin = p;
                }
                pd->swungPosition = p;
            }
            p -= pd->swingOrigin;
        }
        const double x = (p + advance) * rate;
        const double cycle = std::floor(x);
        double phase = x - cycle;
        if (phase < 0.0) phase += 1.0;
        const double amount = swingAmount;
        const double k = ((0.5 - 0.005 * amount) * 0.5 + 0.25 - 0.5) * -4.0;
        const double warped = (k * phase + (1.0 - k)) * phase;
        PX_Relaxed::store(pd->swingLight, warped > 0.5 ? 1.0f : 0.0f); // a meter cell
        if (mode != kMultiChannel) {
            pd->swingPhase = phase;
            pd->swungPhase = warped;
        }
        if (cycle > pd->swungPosition) pd->swungPosition = cycle;
        swung = cycle + warped - pd->swungPosition;
        const double period = pd->samplePeriodD * frames * rate;
        const double tempo = period > 0.0 ? swung * 60.0 / period : 1.0;
        pd->swingTempo = tempo >= 1.0 ? tempo : 1.0; // a NaN lands here too
    }
    pd->nextPosition = end;
    pd->swingAdvance = swung;
    return swung;
}

void PX_AudioMan::commitChunkTransport(double swungAdvance) {
    processDescription->position = processDescription->nextPosition;
    processDescription->swungPosition += swungAdvance;
}

void PX_AudioMan::updateTransport(int32_t frames) {
    if (processDescription) chunkTransport(frames, nullptr, kDeferred);
}

//--- meters --------------------------------------------------------------------------------------------

namespace {
// The meters of two present channels at once, the first in lane 0 and the second in lane 1 of a
// vector: each lane takes the steps of the one-channel loop in updateMeters in the same order
// (maxps answers its first operand only when that is greater, as the loop's choice does), so
// the words are the same and the two decaying-peak chains run side by side.
void meterPair(const float* x0, const float* x1, int32_t count, float scale, float* level, float* peak) {
    const vf decay = _mm_set1_ps(0.999f);
    const vf magnitudeBits = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    vf p = _mm_setr_ps(peak[0], peak[1], 0.0f, 0.0f);
    vf sum = _mm_setzero_ps();
    int32_t i = 0;
    // Four samples at a time with the same words. The step q := max(|v|, q * 0.999) takes a
    // magnitude that is not a number as none (the older peak decayed), as 0 does; with the
    // magnitudes made numbers, and all of them not negative, rounding a product is monotonic, so
    // (max(a, q)) * 0.999 rounds to max(a * 0.999, q * 0.999), and four steps are the largest of
    // the decayed peak q * 0.999^4 (four roundings, the only chain from one run to the next) and
    // the magnitudes each decayed by the steps after it. A peak that is not a number stays one.
    for (; i + 4 <= count; i += 4) {
        vf a[4];
        for (int k = 0; k < 4; ++k) {
            const vf v = _mm_unpacklo_ps(_mm_load_ss(x0 + i + k), _mm_load_ss(x1 + i + k));
            const vf magnitude = _mm_and_ps(v, magnitudeBits);
            a[k] = _mm_and_ps(magnitude, _mm_cmpord_ps(magnitude, magnitude));
            sum = _mm_add_ps(sum, _mm_mul_ps(v, v));
        }
        const vf later = _mm_max_ps(a[3], _mm_mul_ps(a[2], decay));
        const vf middle = _mm_mul_ps(_mm_mul_ps(a[1], decay), decay);
        const vf first = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(a[0], decay), decay), decay);
        const vf runPeak = _mm_max_ps(later, _mm_max_ps(middle, first));
        const vf decayed = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_mul_ps(p, decay), decay), decay), decay);
        // maxps answers its second operand when either is not a number: the peak's.
        p = _mm_max_ps(runPeak, decayed);
    }
    for (; i < count; ++i) {
        const vf v = _mm_unpacklo_ps(_mm_load_ss(x0 + i), _mm_load_ss(x1 + i));
        const vf decayed = _mm_mul_ps(p, decay);
        p = _mm_max_ps(_mm_and_ps(v, magnitudeBits), decayed);
        sum = _mm_add_ps(sum, _mm_mul_ps(v, v));
    }
    alignas(16) float peaks[4];
    alignas(16) float sums[4];
    _mm_store_ps(peaks, p);
    _mm_store_ps(sums, sum);
    for (int k = 0; k < 2; ++k) {
        // A channel that was absent (-1) starts from silence.
        const float previous = level[k] > 0.0f ? level[k] : 0.0f;
        PX_Relaxed::store(level[k], std::sqrt(sums[k] * scale) + previous * 0.93f);
        PX_Relaxed::store(peak[k], peaks[k]);
    }
}
} // namespace

void PX_AudioMan::updateMeters(bool outputSide, int32_t channels, int32_t frames) {
    const PX_ProcessDescription* pd = processDescription;
    if (!pd) return;
    float* const* pointers = outputSide ? pd->outputs : pd->inputs;
    float* level = meters[outputSide ? 2 : 0];
    float* peak = meters[outputSide ? 3 : 1];
    const int32_t n = channels < 0 ? 0 : channels > 16 ? 16 : channels;
    const int32_t count = frames > 0 ? frames : 0;
    const float scale = count > 0 ? 0.03f / static_cast<float>(count) : 0.0f;
    float maxLevel = 0.0f;
    float maxPeak = 0.0f;
    for (int32_t c = 0; c < n; ++c) {
        const float* x = pointers[c];
        if (x && c + 1 < n && pointers[c + 1]) {
            meterPair(x, pointers[c + 1], count, scale, level + c, peak + c);
            for (int32_t k = c; k < c + 2; ++k) {
                if (level[k] > maxLevel) maxLevel = level[k];
                if (peak[k] > maxPeak) maxPeak = peak[k];
            }
            ++c;
            continue;
        }
        if (!x) {
            PX_Relaxed::store(peak[c], 0.0f);
            PX_Relaxed::store(level[c], -1.0f);
        } else {
            float p = peak[c];
            float sum = 0.0f;
            for (int32_t i = 0; i < count; ++i) {
                const float decayed = p * 0.999f;
                const float magnitude = std::fabs(x[i]);
                p = magnitude > decayed ? magnitude : decayed;
                sum += x[i] * x[i];
            }
            // A channel that was absent (-1) starts from silence.
            const float previous = level[c] > 0.0f ? level[c] : 0.0f;
            PX_Relaxed::store(level[c], std::sqrt(sum * scale) + previous * 0.93f);
            PX_Relaxed::store(peak[c], p);
        }
        if (level[c] > maxLevel) maxLevel = level[c];
        if (peak[c] > maxPeak) maxPeak = peak[c];
    }
    for (int32_t c = n; c < 16; ++c) {
        PX_Relaxed::store(level[c], -1.0f);
        PX_Relaxed::store(peak[c], 0.0f);
    }
    // The meters are value cells that editors and the timer read from their own threads.
    if (outputSide) {
        PX_Relaxed::store(outputLevelDB, PX_math::levelToDecibel(maxLevel));
        PX_Relaxed::store(outputPeakDB, PX_math::levelToDecibel(maxPeak));
    } else {
        PX_Relaxed::store(inputLevelDB, PX_math::levelToDecibel(maxLevel));
        PX_Relaxed::store(inputPeakDB, PX_math::levelToDecibel(maxPeak));
    }
}

float PX_AudioMan::getInputLevel(int32_t channel) const {
    return channel >= 0 && channel < 16 ? PX_Relaxed::load(meters[0][channel]) : -1.0f;
}

float PX_AudioMan::getOutputLevel(int32_t channel) const {
    return channel >= 0 && channel < 16 ? PX_Relaxed::load(meters[2][channel]) : -1.0f;
}

void PX_AudioMan::flushDenormals(float* samples, int32_t count) {
    PX_math::flushDenormals(samples, count);
}

//--- latency compensation lines ----------------------------------------------------------------------

void PX_AudioMan::addSampleDelays() {
    for (PX_SampleDelay*& line : sampleDelays)
        if (!line) line = new PX_SampleDelay(kDelayFrames);
}

void PX_AudioMan::writeSampleDelays() {
    const PX_ProcessDescription* pd = processDescription;
    if (!pd) return;
    const int32_t channels = pluginInfo.numChannels < 16 ? static_cast<int32_t>(pluginInfo.numChannels) : 16;
    for (int32_t c = 0; c < channels; ++c)
        if (sampleDelays[c] && pd->inputs[c]) sampleDelays[c]->writeBlock(pd->inputs[c], pd->numSamples);
}

void PX_AudioMan::readSampleDelays() {
    const PX_ProcessDescription* pd = processDescription;
    if (!pd) return;
    const int32_t channels = pluginInfo.numChannels < 16 ? static_cast<int32_t>(pluginInfo.numChannels) : 16;
    int32_t handled = 0;
    for (; handled < channels; ++handled) {
        const int32_t c = handled;
        if (!pd->inputs[c] || !pd->outputs[c]) break;
        if (sampleDelays[c])
            sampleDelays[c]->delayBlock(pd->inputs[c], pd->outputs[c], pd->numSamples, getReportedLatency());
    }
    for (int32_t c = 0; c < 16; ++c) {
        const bool present = c < handled;
        for (int32_t side : {0, 2}) PX_Relaxed::store(meters[side][c], present ? 0.0f : -1.0f);
        for (int32_t side : {1, 3}) PX_Relaxed::store(meters[side][c], 0.0f);
    }
}

void PX_AudioMan::releaseSampleDelays() {
    for (PX_SampleDelay*& line : sampleDelays) {
        delete line;
        line = nullptr;
    }
    for (PX_SampleDelay*& line : bypassDelays) {
        delete line;
        line = nullptr;
    }
}

void PX_AudioMan::resetRenderer() {
    multiChannelRenderer.setLayout(pluginInfo.numChannels == 1 ? 4 : 0);
    multiChannelRenderer.reset();
    // The bypass history starts empty; its lines are made here, outside a block, never inside one.
    const bool inBlock = rendering.load() != 0;
    const int32_t channels = pluginInfo.numChannels < 16 ? static_cast<int32_t>(pluginInfo.numChannels) : 16;
    for (int32_t c = 0; c < 16; ++c) {
        if (bypassDelays[c])
            bypassDelays[c]->clear();
        else if (!inBlock && c < channels)
            bypassDelays[c] = new PX_SampleDelay(kDelayFrames);
    }
}

//--- modulation lists --------------------------------------------------------------------------------

void PX_AudioMan::buildModulationLists() {
    PX_ProcessDescription* pd = processDescription;
    if (!pd) return;
    const int32_t circuits = pd->numModulationCircuits;
    const int32_t slots = pd->numModulationRecords;
    if (pd->applyCount && pd->restoreCount)
        for (int32_t m = 0; m < circuits; ++m) pd->applyCount[m] = pd->restoreCount[m] = 0;
    const int32_t parameters = getNumInternalParameters();
    for (int32_t r = 0; r < slots && pd->modulationRecords; ++r) {
        PX_ModulationRecord& record = pd->modulationRecords[r];
        // A target outside the table comes from a stale routing: the record stays unlisted.
        if (record.target < 0 || record.target >= parameters) continue;
        const ParameterInfo* info = getParameterInfo(record.target, false);
        if (!info || info->getKind() != k_float) continue;
        PX_AudioObject* module = info->moduleID >= 0 && info->moduleID < pd->numModules && pd->moduleTable
                                     ? pd->moduleTable[info->moduleID]
                                     : nullptr;
        if (!module) continue;
        int32_t circuit = -1;
        for (PX_AudioObject* a = module; a && circuit < 0; a = a->parentModule())
            for (int32_t m = 0; m < circuits; ++m)
                if (pd->circuitModuleIndex[m] == a->getModuleIndex()) {
                    circuit = m;
                    break;
                }
        if (circuit < 0) continue;
        pd->applyList[circuit * slots + pd->applyCount[circuit]++] = r;
        pd->restoreList[circuit * slots + pd->restoreCount[circuit]++] = r;
        record.targetCell = static_cast<float*>(module->getValueCell(info->indexInModule));
        record.minimum = info->minValue;
        record.maximum = info->maxValue;
        record.rangeFactor = (info->maxValue - info->minValue) * 0.01f;
    }
    modulationDirty.store(0);
}

//--- the timer's share ---------------------------------------------------------------------------------

void PX_AudioMan::runRenderTimerWork() {
    const int32_t frames = latencyEmergency.exchange(0);
    if (frames != 0) {
        setPreference("BaseLatencyBuffer16", "YES");
        PX_STD::print("resetting base latency pref because num samples = %d", frames);
        sendInterComMessage("ViewMan", "COM_LATENCY_EMERGENCY", "reset");
    }
    // Once the preference holds, it is what keeps the base-latency path on.
    if (audioPreferenceValues[1] != 0) baseLatencyForced.store(0);
}
