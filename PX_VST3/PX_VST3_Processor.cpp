#include "PX_VST3/PX_VST3_Processor.h"
#include "PX_VST3/PX_VST3_EditorBridge.h"

#include "PX_VST/common/PX_AdapterCommon.h"

#include "Marlo/Marlo_AudioMan.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"
#include "platform/PX_FileSystem.h"
#include "platform/PX_KeptForever.h"
#include "platform/PX_Timer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

namespace PX_VST3 {

namespace {

// The processor's address as the number its log lines carry.
int32_t logNumber(const void* p) {
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(p));
}

constexpr uint32_t kLogTimerMs = 50;

// The processors whose audio-thread records a log timer writes, by timer. Never destroyed: a
// processor a host leaves alive when it calls exit() leaves the map after the static destructors.
std::mutex logTimersLock;
std::map<uintptr_t, PX_VST3_Processor*>& logTimers() {
    static auto& timers = PX_keptForever(new std::map<uintptr_t, PX_VST3_Processor*>);
    return timers;
}

// The speaker arrangement of every audio bus of the definition's plug-in: stereo for two channels,
// eight speakers otherwise; its channels are the most a bus may carry.
SpeakerArrangement busArrangementOf(const PX_PluginDefinition* definition) {
    return !definition || definition->numChannels == 2 ? kSpeakerStereo : kSpeakerEight;
}

// Whether every offered bus fits the channels the core renders. The process entry hands the core
// at most those of a bus; the channels beyond them would come back as the host left them (neither
// the input passed through nor silence), so a wider arrangement is refused (logged).
bool arrangementsFitCore(const SpeakerArrangement* inputs, int32_t numInputs,
                         const SpeakerArrangement* outputs, int32_t numOutputs,
                         const PX_PluginDefinition* definition) {
    const int32_t most = channelsOf(busArrangementOf(definition));
    int32_t widest = 0;
    for (int32_t i = 0; i < numInputs; ++i) widest = std::max(widest, channelsOf(inputs[i]));
    for (int32_t i = 0; i < numOutputs; ++i) widest = std::max(widest, channelsOf(outputs[i]));
    if (widest <= most) return true;
    PX_STD::print(
        "PX_VST3_Processor::setBusArrangements: a bus of %d channels refused, the plug-in renders %d", widest,
        most);
    return false;
}

} // namespace

PX_VST3_Processor::PX_VST3_Processor(uint32_t id) : pluginID(id) {
    for (std::atomic<uint8_t>& value : proxyValues) value.store(kProxyUnset);
}

PX_VST3_Processor_nvMR::PX_VST3_Processor_nvMR() : PX_VST3_Processor(PX_FourCC("nvMR")) {}

PX_VST3_Processor::~PX_VST3_Processor() {
    try {
        PX_STD::print("PX_VST3_Processor::~PX_VST3_Processor");
        // A view the host still holds outlives us: it closes its editor and lets go of us.
        if (PX_VST3_EditorBridge* view = editorBridge.exchange(nullptr, std::memory_order_acq_rel))
            view->detachProcessor();
        deleteCore();
    } catch (...) {
        PX_STD::print("PX_VST3_Processor::~PX_VST3_Processor: clean-up failed");
    }
    if (IComponentHandler* handler = componentHandler.exchange(nullptr)) handler->release();
    if (hostContext) hostContext->release();
}

tresult PX_VST3_Processor::queryInterface(const TUID iid, void** object) {
    if (!object) return kInvalidArgument;
    *object = nullptr;
    if (IEditController::iid.matches(iid))
        *object = static_cast<IEditController*>(this);
    else if (IMidiMapping::iid.matches(iid))
        *object = static_cast<IMidiMapping*>(this);
    else if (IUnitInfo::iid.matches(iid))
        *object = static_cast<IUnitInfo*>(this);
    else
        return queryComponentInterface(iid, object);
    addReference();
    return kResultOk;
}

//--- life ----------------------------------------------------------------------------------------

tresult PX_VST3_Processor::initialize(FUnknown* context) {
    if (initialized) {
        PX_STD::print("PX_VST3_Processor::initialize: already initialised");
        return kResultFalse;
    }
    try {
        initialized = true;
        hostContext = context;
        if (hostContext) hostContext->addRef();
        createCore();
    } catch (...) {
        PX_STD::print("PX_VST3_Processor::initialize failed");
        try {
            deleteCore();
        } catch (...) {}
        removeAllBuses();
        if (hostContext) hostContext->release();
        hostContext = nullptr;
        initialized = false;
        return kInternalError;
    }
    return kResultOk;
}

std::string PX_VST3_Processor::hostNameFromPath(const std::string& path) {
    return PX_AdapterCommon::hostNameFromPath(path);
}

void PX_VST3_Processor::createCore() {
    const int32_t self = logNumber(this);
    PX_STD::print("INIT AudioProcessor %d", self);
    core = new Marlo_AudioMan(pluginID);

    const std::string path = PX_Platform::hostExecutablePath();
    if (!path.empty()) core->setHostName(hostNameFromPath(path).c_str());
    core->setPluginAPI("VST3");
    core->initialize();
    if (PX_ParaMan* manager = core->getParameterManager()) manager->setMeterListener(this);
    editorMarks.resize(core->getNumInternalParameters());

    if (const ::ParameterInfo* file = core->findParameterObject("PCore", "PFile")) {
        const char* text = static_cast<const char*>(core->getComplexParameterData(file->ParamID));
        if (text && (std::strcmp(text, "default.pxt") == 0 || std::strcmp(text, "...") == 0))
            core->setPresetByName("initialize");
    }
    core->setHostCallback(&PX_VST3_Processor::hostCallback, this);
    if ((logTimer = PX_Platform::startTimer(kLogTimerMs, &PX_VST3_Processor::logTimerProcedure)) != 0) {
        std::lock_guard<std::mutex> guard(logTimersLock);
        logTimers()[logTimer] = this;
    }
    if (const ::ParameterInfo* info = core->findParameterInfo("rMW")) modWheelIndex = info->ParamID;
    if (const ::ParameterInfo* info = core->findParameterInfo("rPW")) pitchWheelIndex = info->ParamID;
    PX_STD::print("Created AudioMan at %d", logNumber(core));
    PX_STD::print("/ INIT AudioProcessor %d", self);

    // Every audio bus carries the definition's channels: stereo for two, eight speakers otherwise.
    const PX_PluginDefinition* definition = findPluginDefinitionByID(core->getPluginID());
    const int32_t inputBuses = definition ? definition->numInputs : 1;
    const SpeakerArrangement arrangement = busArrangementOf(definition);
    mainInputArrangement = sideChainArrangement = outputArrangement = arrangement;
    removeAllBuses();
    addAudioBus(kInput, "Audio Input", kMain, arrangement);
    if (inputBuses == 2) addAudioBus(kInput, "Audio Sidechain", kAux, arrangement);
    addAudioBus(kOutput, "Audio Output", kMain, arrangement);
    addEventBus(kInput, "Midi In", 1);
}

void PX_VST3_Processor::deleteCore() {
    if (logTimer) {
        // stopTimer waits for a call in progress: after it the procedure never sees this processor.
        PX_Platform::stopTimer(logTimer);
        std::lock_guard<std::mutex> guard(logTimersLock);
        logTimers().erase(logTimer);
        logTimer = 0;
    }
    if (!core) return;
    writeAudioThreadLog();
    // The host hears nothing more of this core: no restart reaches it from a core going away. A
    // callback already running on the timer thread ends before the core's destructor goes on, so
    // `core` stays valid for it until the delete returns.
    core->setHostCallback(nullptr, nullptr);
    if (PX_ParaMan* manager = core->getParameterManager()) manager->setMeterListener(nullptr);
    if (core->getInstanceCount() == 1) core->writeMidiBankCache();
    delete core;
    core = nullptr;
}

tresult PX_VST3_Processor::terminate() {
    try {
        PX_STD::print("PX_VST3_Processor::terminate");
        deleteCore();
    } catch (...) {
        PX_STD::print("PX_VST3_Processor::terminate: clean-up failed");
    }
    removeAllBuses();
    if (IComponentHandler* handler = componentHandler.exchange(nullptr)) handler->release();
    if (hostContext) hostContext->release();
    hostContext = nullptr;
    initialized = false;
    return kResultOk;
}

//--- component -----------------------------------------------------------------------------------

tresult PX_VST3_Processor::getRoutingInfo(RoutingInfo&, RoutingInfo&) {
    return kNotImplemented;
}

tresult PX_VST3_Processor::setActive(TBool) {
    return kResultOk;
}

tresult PX_VST3_Processor::setBusArrangements(SpeakerArrangement* inputs, int32_t numInputs,
                                              SpeakerArrangement* outputs, int32_t numOutputs) {
    try {
        if (!core) {
            PX_STD::print("AudioMan == NULL in PX_VST3_Processor::setBusArrangements");
            return kResultFalse;
        }
        if (numInputs < 0 || numOutputs < 0 || (numInputs > 0 && !inputs) || (numOutputs > 0 && !outputs)) {
            PX_STD::print("PX_VST3_Processor::setBusArrangements: bad arguments (%d inputs, %d outputs)",
                          numInputs, numOutputs);
            return kInvalidArgument;
        }
        // Refused before anything is stored: the buses keep arrangements the core can render, which
        // the host reads back.
        if (!arrangementsFitCore(inputs, numInputs, outputs, numOutputs,
                                 findPluginDefinitionByID(core->getPluginID())))
            return kResultFalse;
        if (numInputs > 0) mainInputArrangement = inputs[0];
        if (numInputs > 1) sideChainArrangement = inputs[1];
        if (numOutputs > 0) outputArrangement = outputs[0];
        for (int32_t i = 0; i < numInputs && i < 2; ++i) setArrangement(kInput, i, inputs[i]);
        if (numOutputs > 0) setArrangement(kOutput, 0, outputs[0]);

        const PX_PluginInfo* info = core->getPluginInfo();
        const int32_t pluginInputs = info->numInputs;
        // The definition's output-bus field (an effect has one output bus).
        const int32_t pluginOutputs = static_cast<int32_t>(info->rendererKind);
        PX_STD::print("PX_VST3_Processor::setBusArrangements %d %d vs %d %d", numInputs, numOutputs,
                      pluginInputs, pluginOutputs);
        if (numInputs == pluginInputs && numOutputs == pluginOutputs) return kResultTrue;
        const bool outputsFit = pluginOutputs == 0 || numOutputs == 1 || numOutputs == 2;
        const bool inputsFit = pluginInputs == 0 ? numInputs == 0 : numInputs <= 2;
        return outputsFit && inputsFit ? kResultTrue : kResultFalse;
    } catch (...) {
        PX_STD::print("PX_VST3_Processor::setBusArrangements failed");
        return kInternalError;
    }
}

tresult PX_VST3_Processor::canProcessSampleSize(int32_t symbolicSampleSize) {
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32_t PX_VST3_Processor::getLatencySamples() {
    if (!core) return 0;
    const int32_t latency = core->getReportedLatency(); // blocks may change it meanwhile
    if (latencyReported.exchange(false)) PX_STD::print("PX_VST3_Processor::getLatencySamples (%d)", latency);
    return latency > 0 ? static_cast<uint32_t>(latency) : 0;
}

tresult PX_VST3_Processor::setupProcessing(ProcessSetup& setup) {
    try {
        if (setup.symbolicSampleSize != kSample32) return kResultFalse;
        if (!core) {
            PX_STD::print("AudioMan == NULL in PX_VST3_Processor::setupProcessing");
            return kResultFalse;
        }
        // A rate no audio interface runs at is refused and the old one kept (logged once).
        if (!core->setHostSampleRate(setup.sampleRate)) return kInvalidArgument;
        processMode = setup.processMode;
        return kResultOk;
    } catch (...) {
        PX_STD::print("PX_VST3_Processor::setupProcessing failed");
        return kInternalError;
    }
}

tresult PX_VST3_Processor::setProcessing(TBool) {
    return kNotImplemented;
}

//--- reports and notifications ------------------------------------------------------------------

void PX_VST3_Processor::meterChanged(int32_t number, uint32_t bits) {
    if (reportCount >= kReportQueueSize) return;
    reports[reportCount++] = Report{number, bits};
}

void PX_VST3_Processor::hostCallback(int32_t code, int32_t value, void* data) {
    if (!data) return;
    try {
        static_cast<PX_VST3_Processor*>(data)->onHostCallback(code, value);
    } catch (...) {
        PX_STD::print("PX_VST3_Processor::hostCallback %d failed", code);
    }
}

void PX_VST3_Processor::onHostCallback(int32_t code, int32_t value) {
    switch (code) {
    case 1: {
        // The core holds the value already (automation in a block, a group member's write, a
        // learned controller): an open editor shows it on its next tick. Mostly the audio thread:
        // nothing but the mark happens here.
        PX_AudioMan* am = core;
        const ::ParameterInfo* info = am ? am->getParameterInfo(value, false) : nullptr;
        if (info && (info->getKind() == k_complex || (info->flags & 0x4))) editorMarks.markParameter(value);
        return;
    }
    case 2:
        editorMarks.markPresetChanged();
        restart(kParamValuesChanged);
        return;
    case 3: {
        PX_AudioMan* am = core;
        PX_STD::print("%s VST3 telling %s host about latency change, host should request number of latency "
                      "samples next",
                      am ? am->getPluginInfo()->pluginName : "", am ? am->getHostName() : "");
        latencyReported.store(true);
        restart(kLatencyChanged);
        return;
    }
    case 8:
        restart(kMidiCCAssignmentChanged);
        return;
    default:
        return;
    }
}

void PX_VST3_Processor::deliverEditorMarks() {
    PX_VST3_EditorBridge* view = editorBridge.load(std::memory_order_acquire);
    if (!view || !core) return;
    const bool presetChanged =
        editorMarks.take([view](int32_t index) { PX_EditorMarks::showValue(*view, index); });
    // The preset's name, and a refresh of every control at the editor's tick.
    if (presetChanged) view->presentPresetChanged();
}

void PX_VST3_Processor::logTimerProcedure(uintptr_t timerID) {
    PX_VST3_Processor* processor = nullptr;
    {
        std::lock_guard<std::mutex> guard(logTimersLock);
        auto it = logTimers().find(timerID);
        if (it != logTimers().end()) processor = it->second;
    }
    if (processor) processor->writeAudioThreadLog();
}

void PX_VST3_Processor::writeAudioThreadLog() {
    if (const int32_t bad = audioLog.badParameters.exchange(0)) {
        const int32_t id = audioLog.lastBadParameter.load();
        if (bad == 1)
            PX_STD::print("VST3 got bad parameter %d", id);
        else
            PX_STD::print("VST3 got bad parameter %d (%d bad identifiers since the last report)", id, bad);
    }
    if (const int32_t ons = audioLog.noteOns.exchange(0)) {
        const uint32_t note = audioLog.lastNoteOn.load();
        PX_STD::print("Note on: id: %d, pitch %d, offset: %d (%d notes on since the last report)",
                      static_cast<int32_t>(note & 0xF), static_cast<int32_t>((note >> 4) & 0xFF),
                      static_cast<int32_t>(note >> 12), ons);
    }
    if (const int32_t offs = audioLog.noteOffs.exchange(0)) PX_STD::print("Note off: %d notes off", offs);
    if (const int32_t expressions = audioLog.noteExpressions.exchange(0))
        PX_STD::print("case Event::kNoteExpressionValueEvent: %d events", expressions);
    if (const int32_t failed = audioLog.failedBlocks.exchange(0))
        PX_STD::print("PX_VST3_Processor::process: %d blocks failed", failed);
}

void PX_VST3_Processor::restart(int32_t flags) {
    if (IComponentHandler* handler = componentHandler.load()) handler->restartComponent(flags);
}

} // namespace PX_VST3
