// The process entry of PX_VST3_Processor: one host block becomes one call of the core's process.
// The block's parameter changes (last point of each queue), note events, transport and channel
// pointers go into the core, the core renders, values it reported go back to the host as output
// parameter changes, and restart flags raised by the block go to the host after it. Audio thread,
// realtime-safe: nothing here allocates, locks or logs; what deserves a log line is recorded and
// written by the processor's timer.
#include "PX_VST3/PX_VST3_NavoParameter.h"
#include "PX_VST3/PX_VST3_Processor.h"

#include "PX_VST/common/PX_AdapterCommon.h"

#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"

#include <bit>
#include <cmath>
#include <xmmintrin.h>

namespace PX_VST3 {

namespace {

constexpr uint32_t kFlushToZero = 0x8040; // FTZ and DAZ of the MXCSR
constexpr SpeakerArrangement kSpeakerMono = 1 << 19;

uint32_t stamp(int32_t sampleOffset) {
    return sampleOffset < 0 ? 0u : static_cast<uint32_t>(sampleOffset);
}

// The channel pointers of a bus; null for none, no pointers or no channels.
float* const* channelsOf(const AudioBusBuffers* buses, int32_t count, int32_t index, int32_t& channels) {
    channels = 0;
    if (!buses || index >= count || !buses[index].channelBuffers32 || buses[index].numChannels <= 0)
        return nullptr;
    channels = buses[index].numChannels;
    return buses[index].channelBuffers32;
}

// The output buses' silence flags from what the block wrote: a channel's bit is set when every
// one of its samples is 0 and cleared otherwise, whatever the host left there.
void writeSilenceFlags(const ProcessData& data) {
    for (int32_t b = 0; data.outputs && b < data.numOutputs; ++b) {
        AudioBusBuffers& bus = data.outputs[b];
        uint64_t flags = 0;
        for (int32_t c = 0; data.numSamples > 0 && bus.channelBuffers32 && c < bus.numChannels && c < 64;
             ++c) {
            const float* samples = bus.channelBuffers32[c];
            bool silent = samples != nullptr;
            for (int32_t i = 0; silent && i < data.numSamples; ++i) silent = samples[i] == 0.0f;
            if (silent) flags |= uint64_t(1) << c;
        }
        bus.silenceFlags = flags;
    }
}

} // namespace

tresult PX_VST3_Processor::process(ProcessData& data) {
    return process4596(data);
}

tresult PX_VST3_Processor::process4596(ProcessData& data) {
    PX_AudioMan* am = core;
    if (!am) return kNotInitialized;
    const uint32_t savedCsr = _mm_getcsr();
    _mm_setcsr(savedCsr | kFlushToZero);
    try {
        sendPendingProxies();
        applyParameterChanges(data.inputParameterChanges);
        applyEvents(data.inputEvents);
        applyTransport(data);
        renderBlock(data);
        writeSilenceFlags(data);
    } catch (...) {
        audioLog.failedBlocks.fetch_add(1, std::memory_order_relaxed);
    }
    _mm_setcsr(savedCsr);
    const int32_t flags = pendingRestartFlags.exchange(0);
    if (flags) restart(flags);
    return kResultOk;
}

void PX_VST3_Processor::applyParameterChanges(IParameterChanges* changes) {
    if (!changes) return;
    const int32_t queues = changes->getParameterCount();
    for (int32_t i = 0; i < queues; ++i) {
        IParamValueQueue* queue = changes->getParameterData(i);
        if (!queue) continue;
        const int32_t points = queue->getPointCount();
        int32_t offset = 0;
        ParamValue value = 0.0;
        if (points <= 0 || queue->getPoint(points - 1, offset, value) != kResultOk) continue;
        applyParameterChange(queue->getParameterId(), value, offset);
    }
}

void PX_VST3_Processor::applyParameterChange(ParamID id, ParamValue value, int32_t offset) {
    int32_t channel = 0, controller = 0;
    if (!hostNormalized(value)) {
        audioLog.badParameters.fetch_add(1, std::memory_order_relaxed);
        audioLog.lastBadParameter.store(static_cast<int32_t>(id), std::memory_order_relaxed);
        return;
    }
    if (id < kProxyBase) {
        if (const std::optional<NavoParameter> parameter = makeNavoParameter(core, id)) {
            const int32_t index = static_cast<int32_t>(parameter->record().ParamID);
            core->setParameterValue(index, static_cast<float>(parameter->toPlain(value)), false);
            // An open editor shows it on its next tick; nothing of the editor is touched here.
            editorMarks.markParameter(index);
            return;
        }
    } else if (decodeProxy(id, channel, controller)) {
        applyProxy(channel, controller, value, offset);
        if (controller == 0) pendingRestartFlags.fetch_or(kParamTitlesChanged);
        return;
    } else if (id == kBypassID) {
        core->setBypass(value > 0.5);
        return;
    } else if (id == kProgramID) {
        program = sevenBit(value);
        core->setMidiProgram(program, nullptr);
        editorMarks.markPresetChanged(); // the editor names the program on its tick
        pendingRestartFlags.fetch_or(kParamTitlesChanged | kParamValuesChanged);
        return;
    }
    audioLog.badParameters.fetch_add(1, std::memory_order_relaxed);
    audioLog.lastBadParameter.store(static_cast<int32_t>(id), std::memory_order_relaxed);
}

void PX_VST3_Processor::applyEvents(IEventList* events) {
    if (!events) return;
    const int32_t count = events->getEventCount();
    for (int32_t i = 0; i < count; ++i) {
        Event e{};
        if (events->getEvent(i, e) != kResultOk) continue;
        switch (e.type) {
        case Event::kNoteOnEvent: {
            const int32_t channel = e.noteOn.channel >= 0 && e.noteOn.channel <= 15 ? e.noteOn.channel : 0;
            core->receiveEvent(0, channel, static_cast<float>(e.noteOn.pitch) + e.noteOn.tuning * 0.01f,
                               e.noteOn.velocity * 127.0f, stamp(e.sampleOffset));
            audioLog.noteOns.fetch_add(1, std::memory_order_relaxed);
            audioLog.lastNoteOn.store(NoteRecord::pack(channel, e.noteOn.pitch, e.sampleOffset),
                                      std::memory_order_relaxed);
            break;
        }
        case Event::kNoteOffEvent: {
            const int32_t channel = e.noteOff.channel >= 0 && e.noteOff.channel <= 15 ? e.noteOff.channel : 0;
            core->receiveEvent(0, channel, static_cast<float>(e.noteOff.pitch) + e.noteOff.tuning * 0.01f,
                               0.0f, stamp(e.sampleOffset));
            audioLog.noteOffs.fetch_add(1, std::memory_order_relaxed);
            break;
        }
        case Event::kPolyPressureEvent:
            core->receiveEvent(4, e.polyPressure.channel, static_cast<float>(e.polyPressure.pitch),
                               e.polyPressure.pressure, stamp(e.sampleOffset));
            break;
        case Event::kNoteExpressionValueEvent:
            audioLog.noteExpressions.fetch_add(1, std::memory_order_relaxed);
            break;
        default:
            break;
        }
    }
}

void PX_VST3_Processor::applyTransport(const ProcessData& data) {
    const ProcessContext* context = data.processContext;
    if (!context) {
        PX_AdapterCommon::writeTransport(core->getProcessDescription(), data.numSamples, 0.0, 4, 4, 0.0, 0.0);
        return;
    }
    // A context without a time signature may carry 0/0: the shared guard makes that 4/4.
    PX_AdapterCommon::writeTransport(core->getProcessDescription(), data.numSamples, context->tempo,
                                     context->timeSigNumerator, context->timeSigDenominator,
                                     context->projectTimeMusic, context->barPositionMusic);
}

void PX_VST3_Processor::renderBlock(const ProcessData& data) {
    PX_ProcessDescription* pd = core->getProcessDescription();
    constexpr int32_t kMax = PX_ProcessDescription::kMaxChannels;
    if (data.numSamples > 0) {
        int32_t outChannels = 0, inChannels = 0, sideChannels = 0;
        float* const* out = channelsOf(data.outputs, data.numOutputs, 0, outChannels);
        // No output channels: no processing, and the reports wait for the next block.
        if (!out) return;
        const bool hasInputBus = core->getPluginInfo()->numInputs > 0;
        float* const* in = hasInputBus ? channelsOf(data.inputs, data.numInputs, 0, inChannels) : nullptr;
        for (int32_t c = 0; c < kMax; ++c) pd->inputs[c] = pd->outputs[c] = pd->sideChain[c] = nullptr;
        if (inChannels >= 4) {
            for (int32_t c = 0; c < inChannels && c < kMax; ++c) pd->inputs[c] = in[c];
            for (int32_t c = 0; c < outChannels && c < kMax; ++c) pd->outputs[c] = out[c];
            if (outChannels == 1) pd->outputs[1] = pd->outputs[0];
        } else {
            if (in) {
                pd->inputs[0] = in[0];
                pd->inputs[1] = inChannels >= 2 ? in[1] : in[0];
                if (mainInputArrangement == kSpeakerMono) pd->inputs[1] = pd->inputs[0];
            }
            float* const* side = core->getPluginInfo()->numInputs > 1
                                     ? channelsOf(data.inputs, data.numInputs, 1, sideChannels)
                                     : nullptr;
            if (side) {
                pd->sideChain[0] = side[0];
                pd->sideChain[1] = sideChannels >= 2 ? side[1] : side[0];
                if (sideChainArrangement == kSpeakerMono) pd->sideChain[1] = pd->sideChain[0];
            }
            pd->outputs[0] = out[0];
            pd->outputs[1] = outputArrangement == kSpeakerMono ? out[0] : outChannels >= 2 ? out[1] : nullptr;
        }
    } else {
        for (int32_t c = 0; c < kMax; ++c) pd->inputs[c] = pd->outputs[c] = pd->sideChain[c] = nullptr;
    }
    core->process();
    sendReports(data.outputParameterChanges);
}

void PX_VST3_Processor::sendReports(IParameterChanges* changes) {
    for (int32_t i = 0; changes && i < reportCount; ++i) {
        const ::ParameterInfo* record = core->getParameterInfo(reports[i].index, false);
        if (!record || !(record->flags & kAutomatableFlag)) continue;
        const NavoParameter parameter(*record);
        const ParamID id = parameter.id();
        int32_t queueIndex = 0, pointIndex = 0;
        if (IParamValueQueue* queue = changes->addParameterData(id, queueIndex))
            queue->addPoint(0, parameter.toNormalized(std::bit_cast<float>(reports[i].bits)), pointIndex);
    }
    reportCount = 0;
}

} // namespace PX_VST3
