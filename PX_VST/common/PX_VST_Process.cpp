// PX_VST_base: parameters, MIDI events, the host's transport, the block entry and the core's
// notifications. The block entry and processEvents run on the audio thread: they allocate
// nothing, log nothing and never call editor code; parameters may arrive from any thread.
#include "PX_VST/common/PX_VST_base.h"

#include "PX_VST/common/PX_AdapterCommon.h"

#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <xmmintrin.h>

namespace PX_VST2 {

namespace {

constexpr uint32_t kFlushToZero = 0x8040; // FTZ and DAZ of the MXCSR
// writeChannelPointers clears and fills this many channel slots each block; no host channel beyond
// it is ever mapped.
constexpr int32_t kMaxPointers = PX_ProcessDescription::kMaxChannels;

// The normalised value of a parameter: min + v x (max - min) inverted; `empty` for an empty range.
float normalizedOf(const ParameterInfo& record, float value, float empty) {
    // Example: with a range of -12..12, a value of -6 gives 0.25; a zero range returns `empty`
    // instead of dividing by zero.
    const float range = record.maxValue - record.minValue;
    return range == 0.0f ? empty : (value - record.minValue) / range;
}

} // namespace

//--- parameters -----------------------------------------------------------------------------------------

ParameterInfo* PX_VST_base::findParameter(int32_t number) {
    // Host numbers from kInternalOffset up address internal parameters by index, and lower numbers
    // address published parameters. Out-of-range numbers and a missing core give null.
    if (!coreInstance || number < 0) return nullptr;
    if (number >= kInternalOffset) {
        const int32_t index = number - kInternalOffset;
        return index < coreInstance->getNumInternalParameters() ? coreInstance->getParameterInfo(index, false)
                                                                : nullptr;
    }
    return number < coreInstance->getNumParameters(true) ? coreInstance->getParameterInfo(number, true)
                                                         : nullptr;
}

int32_t PX_VST_base::hostNumberOf(const ParameterInfo& record) const {
    // The inverse of findParameter: a record with flag 0x4 and a published index is reported by
    // that index, and any other record by kInternalOffset + ParamID.
    return (record.flags & 0x4) && record.publishedIndex >= 0
               ? record.publishedIndex
               : kInternalOffset + static_cast<int32_t>(record.ParamID);
}

void PX_VST_base::setParameter(int32_t number, float value) {
    if (!coreInstance) return;
    const ParameterInfo* record = findParameter(number);
    // Unknown numbers and NaN or infinite values are only counted here; writeDeferredLog writes
    // the log line later, off this thread.
    if (!record || !std::isfinite(value)) {
        badParameters.fetch_add(1, std::memory_order_relaxed);
        lastBadParameter.store(number, std::memory_order_relaxed);
        return;
    }
    value = value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value; // a host's normalised value
    // Example: a range of -12..12 and a host value of 0.25 give -6. Integer and reference kinds
    // then round half up, so 2.5 becomes 3.
    float x = record->minValue + value * (record->maxValue - record->minValue);
    if (record->getKind() == k_integer || record->getKind() == k_paramRef) x = std::floor(x + 0.5f);
    coreInstance->setParameterValue(static_cast<int32_t>(record->ParamID), x, false);
    // The mark lets idle show the change in an open editor on the GUI thread.
    editorMarks.markParameter(static_cast<int32_t>(record->ParamID));
}

float PX_VST_base::getParameter(int32_t number) {
    const ParameterInfo* record = findParameter(number);
    // findParameter returns null when there is no core, so coreInstance is non-null past this
    // check.
    if (!record) return 0.0f;
    const float value = coreInstance->getParameterValue(static_cast<int32_t>(record->ParamID), false);
    return normalizedOf(*record, value, record->minValue);
}

void PX_VST_base::getParameterDisplay(int32_t number, char* text) {
    if (!coreInstance) {
        PX_STD::Strncpy(text, "empty", kParameterTextSize);
        return;
    }
    const ParameterInfo* record = findParameter(number);
    if (!record) {
        text[0] = 0;
        return;
    }
    const int32_t index = static_cast<int32_t>(record->ParamID);
    const float value = coreInstance->getParameterValue(index, false);
    if (record->getKind() == k_integer) {
        const char* const* list = nullptr;
        const int32_t count = coreInstance->getValueStrings(index, &list, false);
        // Integer values index the core's value strings from the minimum: with a minimum of 1, a
        // value of 3 picks list[2] when the list has more than two entries. Other cases print the
        // value with two decimals.
        const float position = value - record->minValue;
        if (list && position >= 0.0f && position < static_cast<float>(count)) {
            PX_STD::Strncpy(text, list[static_cast<int32_t>(position)], kParameterTextSize);
            return;
        }
    }
    PX_STD::Sprintf(text, kParameterTextSize, "%.2f", value);
}

void PX_VST_base::getParameterLabel(int32_t number, char* text) {
    const ParameterInfo* record = findParameter(number);
    if (!record) {
        if (coreInstance)
            PX_STD::print("Warning: PX_VST_base::getParameterLabel paramInfo is null. That's unexpected!");
        PX_STD::Strncpy(text, "unit", kParameterTextSize);
        return;
    }
    char unit[ParameterInfo::kUnitTextSize + 1] = {};
    // The unit field need not be terminated, so it is copied into a buffer one byte longer that
    // always stays zero-ended.
    std::memcpy(unit, record->unitText, ParameterInfo::kUnitTextSize);
    const bool percent = record->minValue == 0.0f && record->maxValue == 100.0f;
    const bool bipolarPercent = record->minValue == -100.0f && record->maxValue == 100.0f;
    // An empty unit falls back to % for the 0..100 and -100..100 ranges, and to an empty label
    // otherwise.
    PX_STD::Strncpy(text, unit[0] ? unit : percent || bipolarPercent ? "%" : "", kParameterTextSize);
}

void PX_VST_base::getParameterName(int32_t number, char* text) {
    if (!coreInstance) {
        PX_STD::Strncpy(text, "empty", kParameterTextSize);
        return;
    }
    const ParameterInfo* record = findParameter(number);
    if (!record) return; // left as the host gave it
    char group[sizeof PX_ModuleNameRow::longName + 1] = {};
    // A moduleID outside the core's groups leaves the group name empty.
    if (const PX_ModuleNameRow* row =
            record->moduleID >= 0 && record->moduleID < coreInstance->getNumParameterGroups()
                ? coreInstance->getParameterGroup(record->moduleID)
                : nullptr)
        std::memcpy(group, row->longName, sizeof row->longName);
    char longName[ParameterInfo::kLongNameSize + 1] = {}, shortName[ParameterInfo::kShortNameSize + 1] = {};
    std::memcpy(longName, record->longName, ParameterInfo::kLongNameSize);
    std::memcpy(shortName, record->shortName, ParameterInfo::kShortNameSize);
    constexpr std::size_t kLongest = kParameterTextSize - 1;
    // The long name is used only when the group, the two characters of ": " and the long name fit
    // in the text without its terminator; otherwise the short name follows the group.
    const bool fits = std::strlen(group) + 2 + std::strlen(longName) <= kLongest;
    PX_STD::Sprintf(text, kParameterTextSize, "%s: %s", group, fits ? longName : shortName);
}

//--- MIDI events -----------------------------------------------------------------------------------------

int32_t PX_VST_base::processEvents(VstEvents* events) {
    if (!coreInstance) return 1;
    // Only MIDI events are read; other event types and null entries are skipped.
    for (int32_t i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = events->events[i];
        if (!event || event->type != kVstMidiType) continue;
        const VstMidiEvent* midi = reinterpret_cast<const VstMidiEvent*>(event);
        const uint8_t status = static_cast<uint8_t>(midi->midiData[0]);
        // Only channel-voice statuses 0x80..0xEF pass; running-status data bytes and system
        // messages are dropped.
        if (status < 0x80 || status > 0xEF) continue;
        const int32_t channel = status & 0x0F;
        const int32_t data1 = midi->midiData[1] & 0x7F;
        const int32_t data2 = midi->midiData[2] & 0x7F;
        // A negative frame offset is treated as the start of the block.
        const uint32_t offset = midi->deltaFrames > 0 ? static_cast<uint32_t>(midi->deltaFrames) : 0u;
        switch (status & 0xF0) {
        case 0x80:
            // A note-off is sent as a note event with velocity 0.
            coreInstance->receiveEvent(0, channel, static_cast<float>(data1), 0.0f, offset);
            break;
        case 0x90:
            coreInstance->receiveEvent(0, channel, static_cast<float>(data1), static_cast<float>(data2),
                                       offset);
            break;
        case 0xA0:
            // Scales 0..127 to 0..1, since 127 x 0.007874016 is about 1.0.
            coreInstance->receiveEvent(4, channel, static_cast<float>(data1), data2 * 0.007874016f, offset);
            break;
        case 0xB0:
            coreInstance->handleMidiEvent(channel, data1, data2, offset);
            break;
        case 0xC0:
            // Program changes go through programChangeFromAudio, which hands the name to the GUI
            // side without blocking.
            programChangeFromAudio(data1);
            break;
        case 0xD0:
            // Channel pressure uses note -1 and the same 0..1 scaling as polyphonic pressure.
            coreInstance->receiveEvent(4, channel, -1.0f, data1 * 0.007874016f, offset);
            break;
        case 0xE0:
            coreInstance->receiveEvent(
                2, channel, 0.0f, static_cast<float>((data1 | data2 << 7) - 8192) * 0.00012207031f, offset);
            break;
        default:
            break;
        }
    }
    return 1;
}

void PX_VST_base::programChangeFromAudio(int32_t program) {
    char name[kProgramNameSize] = {};
    // A program the core rejects changes nothing and hands over no name.
    if (!coreInstance->setMidiProgram(program, name)) return;
    // The name goes to the GUI side through the hand-over slot; a slot being read drops it.
    int32_t expected = 0;
    // Slot states are 0 empty, 1 being written, 2 filled and 3 being read. The writer claims an
    // empty slot or a filled, unread one and overwrites it; in states 1 and 3 the name is dropped.
    if (!audioNameState.compare_exchange_strong(expected, 1)) {
        expected = 2;
        if (!audioNameState.compare_exchange_strong(expected, 1)) return;
    }
    std::memcpy(audioProgramName, name, sizeof name);
    audioProgramName[kProgramNameSize - 1] = 0;
    // Release ordering publishes the copied name before the GUI side can see state 2.
    audioNameState.store(2, std::memory_order_release);
    editorMarks.markPresetChanged();
}

void PX_VST_base::adoptAudioProgramName() {
    int32_t expected = 2;
    // Only a filled slot is taken; state 3 keeps the audio side off the buffer while it is copied
    // out.
    if (!audioNameState.compare_exchange_strong(expected, 3)) return;
    char name[kProgramNameSize];
    std::memcpy(name, audioProgramName, sizeof name);
    audioNameState.store(0, std::memory_order_release);
    // The name is stored after the slot is freed, so a new program change can already write the
    // next name.
    storeProgramName(name);
}

//--- the block ---------------------------------------------------------------------------------------------

void PX_VST_base::setSampleRate(float rate) {
    // A rate no audio interface runs at is refused and the old one kept (logged once); the
    // format's call has no answer to give.
    const bool taken = coreInstance ? coreInstance->setHostSampleRate(rate)
                                    : rate >= PX_AudioMan::kMinHostRate && rate <= PX_AudioMan::kMaxHostRate;
    // The base records the rate only when it was accepted.
    if (taken) AudioEffectX::setSampleRate(rate);
}

void PX_VST_base::process(float** inputs, float** outputs, int32_t frames) {
    // Only a flag is set here because the audio thread logs nothing; writeDeferredLog reports the
    // deprecated call later.
    deprecatedProcessUsed.store(true, std::memory_order_relaxed);
    processReplacing4596(inputs, outputs, frames);
}

void PX_VST_base::processReplacing(float** inputs, float** outputs, int32_t frames) {
    processReplacing4596(inputs, outputs, frames);
}

void PX_VST_base::processReplacing4596(float** inputs, float** outputs, int32_t frames) {
    PX_AudioMan* core = coreInstance;
    if (!core || frames <= 0 || !outputs) return;
    PX_ProcessDescription* pd = core->getProcessDescription();
    // The mode is recomputed when marked dirty and on every block while offline (mode 1), so a
    // change of process level while offline is picked up.
    if (renderModeDirty.exchange(false) || core->getRenderMode() == 1) {
        const int32_t level = getCurrentProcessLevel();
        // The offline level gives 1, levels 1 to 3 give 0, and any other level gives -1.
        core->setRenderMode(level == kVstProcessLevelOffline ? 1 : level >= 1 && level <= 3 ? 0 : -1);
    }
    // Flush-to-zero applies only above SIMD level 1. The saved MXCSR is restored after the core's
    // block so the host thread's state is unchanged.
    const bool flush = pd->simdLevel > 1;
    const uint32_t savedCsr = _mm_getcsr();
    if (flush) _mm_setcsr(savedCsr | kFlushToZero);
    writeChannelPointers(inputs, outputs);
    writeTransport(frames);
    core->process();
    if (flush) _mm_setcsr(savedCsr);
}

void PX_VST_base::writeChannelPointers(float** inputs, float** outputs) {
    PX_ProcessDescription* pd = coreInstance->getProcessDescription();
    // Every slot is cleared first so pointers from an earlier block or layout never survive.
    for (int32_t c = 0; c < kMaxPointers; ++c) pd->inputs[c] = pd->outputs[c] = pd->sideChain[c] = nullptr;
    // Null host inputs count as zero input channels.
    const int32_t hostInputs = inputs ? effect.numInputs : 0;
    const int32_t hostOutputs = effect.numOutputs;
    // Instruments and products without inputs get no input pointers.
    const bool withInputs = !instrument && coreInstance->getPluginInfo()->numInputs > 0 && hostInputs > 0;
    if (arrangementsSet) {
        if (withInputs && hasInputArrangement) {
            // With arrangements set, channels are mapped up to the smallest of the arrangement's
            // count, the slot count and the host's count.
            const int32_t n = std::min({inputArrangement.numChannels, kMaxPointers, hostInputs});
            for (int32_t c = 0; c < n; ++c) pd->inputs[c] = inputs[c];
            // A mono arrangement feeds the same buffer to both slots; outputs below do the same.
            if (inputArrangement.numChannels == 1) pd->inputs[1] = pd->inputs[0];
            // Host channels 2 and 3 become the side chain when the arrangement has more than two
            // channels and the host supplies at least four.
            if (inputArrangement.numChannels > 2 && hostInputs > 3) {
                pd->sideChain[0] = inputs[2];
                pd->sideChain[1] = inputs[3];
            }
        }
        const int32_t m = std::min({outputArrangement.numChannels, kMaxPointers, hostOutputs});
        for (int32_t c = 0; c < m; ++c) pd->outputs[c] = outputs[c];
        if (outputArrangement.numChannels == 1) pd->outputs[1] = pd->outputs[0];
        return;
    }
    if (withInputs) {
        pd->inputs[0] = inputs[0];
        // Without arrangements, inputs default to stereo, and a single host input is duplicated
        // into slot 1.
        pd->inputs[1] = hostInputs > 1 ? inputs[1] : inputs[0];
        if (coreInstance->getPluginInfo()->numInputs > 1 && hostInputs > 2) {
            pd->sideChain[0] = inputs[2];
            // A single side-chain channel is duplicated the same way.
            pd->sideChain[1] = hostInputs > 3 ? inputs[3] : inputs[2];
        }
    }
    if (hostOutputs > 0) pd->outputs[0] = outputs[0];
    // With no host outputs, both output slots stay null.
    pd->outputs[1] = hostOutputs > 1 ? outputs[1] : pd->outputs[0];
}

void PX_VST_base::writeTransport(int32_t frames) {
    PX_ProcessDescription* pd = coreInstance->getProcessDescription();
    // This word is 1 only in the block where the transport started.
    int32_t& started = pd->adapterCounters[kTransportStartedWord];
    started = 0; // the flag stands for the block in which the transport started
    double tempo = PX_AdapterCommon::kDefaultTempo, song = 0.0, bar = 0.0;
    int32_t numerator = 4, denominator = 4;
    // hostTimeInfo caches the can-do answer: 0 means not yet asked, -1 refused, and 1 means time
    // info is requested each block.
    if (hostTimeInfo.load(std::memory_order_relaxed) == 0)
        hostTimeInfo.store(canHostDo("sendVstTimeInfo") == -1 ? -1 : 1);
    const VstTimeInfo* time =
        hostTimeInfo.load(std::memory_order_relaxed) > 0 ? getTimeInfo(kTimeRequest) : nullptr;
    if (time) {
        tempo = time->tempo;
        song = time->ppqPos;
        bar = time->barStartPos;
        numerator = time->timeSigNumerator;
        denominator = time->timeSigDenominator;
        if ((time->flags & kVstTransportChanged) && (time->flags & kVstTransportPlaying)) {
            // Only an armed edge counts. Three consecutive blocks reporting changed-and-playing
            // give 1, then 0, then 1, because the flag rearms only after a block ending with
            // started at 0.
            if (transportArmed) started = 1;
            transportArmed = false;
        }
    }
    // Without time info the block is written with the default tempo, 4/4 and position 0.
    PX_AdapterCommon::writeTransport(pd, frames, tempo, numerator, denominator, song, bar);
    if (started == 0) transportArmed = true;
}

//--- the core's notifications ----------------------------------------------------------------------------

void PX_VST_base::coreCallbackEntry(int32_t type, int32_t value, void* data) {
    // data is the instance registered with the core; notifications with null data are ignored.
    if (!data) return;
    // Exceptions stop here, so none crosses back into the core's calling thread.
    try {
        static_cast<PX_VST_base*>(data)->coreCallback(type, value);
    } catch (...) {
        PX_STD::print("PX_VST_base::coreCallback %d failed", type);
    }
}

void PX_VST_base::coreCallback(int32_t type, int32_t value) {
    PX_AudioMan* core = coreInstance;
    if (!core) return;
    switch (type) {
    case 1:
        // The core holds the value already (a group member's write, a learned controller), mostly
        // on an audio thread: an open editor shows it at its next idle. Writing it back would only
        // round it through the normalised range and, grouped, send it round the group again.
        if (value >= 0 && value < core->getNumInternalParameters()) editorMarks.markParameter(value);
        return;
    case 2: {
        char name[kProgramNameSize] = {};
        // Case 2 takes the core's preset name as the current program name when the core provides
        // one.
        if (core->getPresetName(name, kProgramNameSize)) setProgramName(name);
        return;
    }
    case 3: {
        // Blocks and parameter writers change the latency on other threads: one atomic read.
        const int32_t latency = core->getReportedLatency();
        PX_STD::print("%s VST telling %s about %d samples latency", core->getPluginInfo()->productName,
                      core->getHostName(), latency);
        // The host learns the new latency through the initial delay and an ioChanged request.
        setInitialDelay(latency);
        ioChanged();
        return;
    }
    default:
        return;
    }
}

//--- the GUI side ------------------------------------------------------------------------------------------

void PX_VST_base::idle() {
    // Runs on the GUI thread. It first takes any program name handed over by the audio side, then
    // drains the parameter and preset marks.
    adoptAudioProgramName();
    if (coreInstance) {
        const bool presetChanged = editorMarks.take([this](int32_t index) {
            // Marks carry internal indices; each is delivered under the host number from
            // hostNumberOf, which deliverParameterToEditor maps back to a record.
            if (const ParameterInfo* record = index < coreInstance->getNumInternalParameters()
                                                  ? coreInstance->getParameterInfo(index, false)
                                                  : nullptr)
                deliverParameterToEditor(hostNumberOf(*record));
        });
        if (presetChanged) deliverPresetChangedToEditor();
        // exchange clears the mark, so the name is delivered once per change.
        if (presetNameMark.exchange(false)) deliverPresetNameToEditor(programName);
    }
    writeDeferredLog();
}

void PX_VST_base::writeDeferredLog() {
    AudioEffectX::writeDeferredLog();
    // exchange(0) reads and resets the count, so each batch of bad writes is logged once; the
    // parameter shown is the most recent one.
    if (const int32_t bad = badParameters.exchange(0))
        PX_STD::print("PX_VST_base: %d writes of unknown parameters or values (last: parameter %d)", bad,
                      lastBadParameter.load());
    // Once per process, whichever instance met it first.
    static std::atomic<bool> deprecatedProcessLogged{false};
    if (deprecatedProcessUsed.load(std::memory_order_relaxed) && !deprecatedProcessLogged.exchange(true))
        PX_STD::print("VST2.4 doesn't support process() anymore!");
}

} // namespace PX_VST2
