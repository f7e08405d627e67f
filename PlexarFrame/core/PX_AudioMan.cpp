/*
 * Runs one plug-in instance's engine. The constructor joins an object host, sets default plug-in
 * info and prepares the analysis buffers and FFTs; initialize then builds the module tree, sizes
 * and lays out a single process block, fills the module tables, loads preferences and the default
 * preset and starts the timer. initState steps from 0 to 1 to 2 and gates both a second initialize
 * and every host callback. reset and sample-rate changes run under renderLock, and the operations
 * a host calls catch their own exceptions and log them through logCaught.
 */
#include "PlexarFrame/core/PX_AudioMan.h"

#include "PlexarFrame/core/PX_Relaxed.h"
#include "PlexarFrame/params/CustomParamTable.h"

#include "PX_Files/PX_FileService.h"
#include "PX_Files/PX_Filesystem.h"
#include "PX_Files/PX_FilesystemFactory.h"
#include "PlexarFrame/core/PX_AudioMan_Memory.h"
#include "PlexarFrame/core/PX_CircuitObject.h"
#include "PlexarFrame/core/PX_GroupController.h"
#include "PlexarFrame/core/PX_InstanceRecs.h"
#include "PlexarFrame/core/PX_InterComObject.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "PlexarFrame/core/PX_PresetFormats.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/core/PX_StopWatch.h"
#include "PlexarFrame/dsp/PX_RealFFT.h"
#include "PlexarFrame/params/PX_ParameterInterface.h"
#include "PlexarFrame/runtime/PX_CpuInfo.h"
#include "PlexarFrame/runtime/PX_ObjectHost.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "platform/PX_Platform.h"
#include "platform/PX_Timer.h"

#include <climits>
#include <cstddef>
#include <cstring>
#include <exception>
#include <string>

namespace {

// Copies at most size - 1 characters and always terminates; a null text gives an empty name, and
// size must be at least 1.
void copyName(char* target, int32_t size, const char* text) {
    std::strncpy(target, text ? text : "", static_cast<std::size_t>(size) - 1);
    target[size - 1] = 0;
}

// Logs what an operation a host calls caught, so that nothing crosses the host boundary.
void logCaught(const char* operation) {
    // Rethrows the exception being handled to sort it by type, so it may only be called from
    // inside a catch handler; with no active exception the bare rethrow terminates the program.
    try {
        throw;
    } catch (const char* message) {
        PX_STD::print("ALERT: %s failed: %s", operation, message);
    } catch (const std::exception& e) {
        PX_STD::print("ALERT: %s failed: %s", operation, e.what());
    } catch (...) {
        PX_STD::print("ALERT: %s failed", operation);
    }
}

} // namespace

//--- construction ------------------------------------------------------------------------------------

PX_AudioMan::PX_AudioMan(PX_ObjectHost* givenHost, int32_t circuitChannels, int32_t modulationRecords)
    : numCircuitChannels(circuitChannels), numModulationRecords(modulationRecords) {
    preferenceTexts[0] = ".Midi.DB";
    preferenceTexts[1] = ".Change";
    preferenceTexts[2] = ".log";
    preferenceTexts[3] = "u";
    preferenceTexts[4] = "v";
    // The mask is set before registering: the host records it at registration, and broadcasts to
    // the core select it by this mask.
    typeMask = kTypeAudioMan;
    PX_STD::print("%s", PX_Platform::platformName());
    lastTickTime = PX_StopWatch::getTime();
    // Without a given host the object makes and owns one; the destructor detaches and deletes only
    // that owned host.
    if (!givenHost) {
        objectHost = new PX_ObjectHost(100, "AudioHost");
        givenHost = objectHost;
    }
    setHost(givenHost);

    analysisIn = static_cast<float*>(PX_CORE_MALLOC(sizeof(float) * kAnalysisSize));
    analysisOut = static_cast<float*>(PX_CORE_MALLOC(sizeof(float) * kAnalysisSize));
    // Transform i has 256 << i points: 256, 512, 1024 and so on for each of kNumTransforms.
    for (int32_t i = 0; i < kNumTransforms; ++i) transforms[i] = new PX_RealFFT(256 << i);
    analysisTransform = new PX_RealFFT(kAnalysisSize);

    // loadPreferences treats the product name "PX_Plugin" set here as no product chosen and loads
    // nothing.
    copyName(pluginInfo.pluginName, PX_PluginInfo::kNameSize, "PX_Plugin");
    copyName(pluginInfo.makerName, PX_PluginInfo::kNameSize, "navo");
    copyName(pluginInfo.componentName, PX_PluginInfo::kNameSize, "PX_PluginComponent");
    copyName(pluginInfo.productName, PX_PluginInfo::kNameSize, "PX_Plugin");
    pluginInfo.numInputs = 1;
    pluginInfo.rendererKind = 1;
    pluginInfo.numChannels = 2;
    pluginInfo.reportedLatency = 16;
    pluginInfo.furtherValues[0] = 137;
    pluginInfo.furtherValues[1] = 32;
    pluginInfo.furtherValues[2] = 64;
    pluginInfo.furtherValues[3] = 0;
    copyName(hostName, kHostNameSize, "unknown");
    copyName(pluginAPI, kHostNameSize, "unknown");

    std::memset(analysisIn, 0, sizeof(float) * kAnalysisSize);
    std::memset(analysisOut, 0, sizeof(float) * kAnalysisSize);
    // The input buffer is zeroed after allocation and then holds a unit impulse at index 0.
    analysisIn[0] = 1.0f;
}

PX_AudioMan::~PX_AudioMan() {
    // The timer stops first so that no tick runs against state being freed; the whole body is
    // guarded so the destructor never lets an exception out.
    try {
        stopCallbacks();
        delete stopwatch;
        stopwatch = nullptr;
        // The tree takes the parameter manager and the InterCom module with it.
        delete mainCircuit;
        mainCircuit = nullptr;
        paraMan = nullptr;
        parameterTarget = nullptr;
        interCom = nullptr;
        // Both helpers null what they free, so running them again frees nothing twice.
        freeBlocks();
        destroyAnalysis();

        if (PX_InstanceRecord* record = getInstanceRecord()) {
            const int32_t index = PX_InstanceRecs::indexOf(pluginInfo.pluginID);
            // The log line appears only when removeInstance answers 0, and reports whether the
            // record's preferences were null.
            if (PX_InstanceRecs::removeInstance(pluginInfo.pluginID) == 0)
                PX_STD::print("PX_InstanceRecs[ %d ].preferences == NULL: %d", index,
                              record->preferences == nullptr ? 1 : 0);
        }
        for (PX_Object*& object : attachedObjects) {
            delete object;
            object = nullptr;
        }
        if (objectHost) {
            // The owned host is detached from this object before it is deleted.
            setHost(nullptr);
            delete objectHost;
            objectHost = nullptr;
        }
        releaseSampleDelays();
    } catch (...) {
        logCaught("PX_AudioMan::~PX_AudioMan");
    }
}

void PX_AudioMan::stopCallbacks() {
    // timerID 0 means no timer, which makes a second call, as from the destructor after an
    // explicit stop, do nothing.
    if (!timerID) return;
    PX_Platform::stopTimer(timerID);
    unregisterTimer(timerID);
    timerID = 0;
}

void PX_AudioMan::freeBlocks() {
    if (parameterGroups) PX_CORE_FREE(parameterGroups);
    parameterGroups = nullptr;
    numParameterGroups = 0;
    // processDescription is placed inside processBlock, so only its module table is freed on its
    // own, and that must happen before processBlock goes; latencyCarryBuffers also point into the
    // block and are only cleared.
    if (processDescription && processDescription->moduleTable) PX_CORE_FREE(processDescription->moduleTable);
    processDescription = nullptr;
    if (processBlock) PX_CORE_FREE(processBlock);
    processBlock = nullptr;
    latencyCarryBuffers = nullptr;
    if (stateCache) PX_CORE_FREE(stateCache);
    stateCache = nullptr;
    stateCacheSize = 0;
}

void PX_AudioMan::destroyAnalysis() {
    if (analysisIn) PX_CORE_FREE(analysisIn);
    if (analysisOut) PX_CORE_FREE(analysisOut);
    analysisIn = analysisOut = nullptr;
    for (PX_RealFFT*& t : transforms) {
        delete t;
        t = nullptr;
    }
    delete analysisTransform;
    analysisTransform = nullptr;
}

int32_t PX_AudioMan::selectPluginDefinition(uint32_t pluginID) {
    // The identifier and the instance are recorded even when no definition row matches; then the
    // constructor's 1 input, 2 channels and renderer kind 1 stay. Always returns 0.
    pluginInfo.pluginID = pluginID;
    PX_InstanceRecs::addInstance(pluginID);
    if (const PX_PluginDefinition* row = findPluginDefinitionByID(pluginID)) {
        pluginInfo.numInputs = row->numInputs;
        pluginInfo.numChannels = static_cast<uint32_t>(row->numChannels);
        pluginInfo.rendererKind = static_cast<uint32_t>(row->rendererKind);
    } else {
        PX_STD::print("ALERT! No plug-in definition for Plug-In ID %X", pluginID);
    }
    return 0;
}

void PX_AudioMan::createFilesystem() {
    // A failure is logged and leaves filesystem as it was; loadPreferences later asserts that it
    // is set.
    try {
        PX_FilesystemFactory factory;
        filesystem =
            factory.buildFilesystem(PX_String(pluginInfo.componentName), PX_String(pluginInfo.productName));
    } catch (...) {
        logCaught("PX_AudioMan::createFilesystem");
    }
}

void PX_AudioMan::setHostName(const char* name) {
    PX_STD::print("HOST '%s'", name ? name : "");
    copyName(hostName, kHostNameSize, name);
    // Only the first four characters are compared, so any host name starting with either prefix,
    // whatever follows, switches reporting to kReportAfterReset.
    if (std::strncmp(hostName, "Cuba", 4) == 0 || std::strncmp(hostName, "Nuen", 4) == 0) {
        PX_STD::print("Cubase/Nuendo safe reporting activated");
        reportingMode.store(kReportAfterReset);
    }
}

void PX_AudioMan::setPluginAPI(const char* name) {
    PX_STD::print("API '%s'", name ? name : "");
    copyName(pluginAPI, kHostNameSize, name);
}

// Read by initialize when it creates the parameter manager, so a call takes effect only before
// initialize.
void PX_AudioMan::setParaManSizes(int32_t axes, int32_t targetsPerAxis) {
    xyCount = axes;
    xyTargets = targetsPerAxis;
}

void PX_AudioMan::createModules() {
    // Called once by initialize after the parameter manager and InterCom exist and before the
    // counting broadcasts, so modules added here through addModule are counted and laid out in the
    // process block.
    PX_STD::print("void PX_AudioMan::createModules()");
}

void PX_AudioMan::addModule(PX_AudioObject* module) {
    if (!module) return;
    // The main circuit is created on first use with numCircuitChannels channels.
    if (!mainCircuit) {
        mainCircuit = new PX_CircuitObject(this, "main: Main Loop Circuit", numCircuitChannels);
        mainCircuit->setHost(host);
    }
    if (!mainCircuit->adoptChild(module)) {
        PX_STD::print("PX_AudioMan::addModule: the main circuit refused %s", module->getName());
        return;
    }
    // Only a module the circuit adopted is given the host.
    module->setHost(host);
}

//--- initialisation ----------------------------------------------------------------------------------

void PX_AudioMan::initialize() {
    // initState: 0 not built, 1 building, 2 ready. A throw part-way leaves it at 1, so later calls
    // are ignored and callHost stays silent.
    try {
        // A second initialisation would build a second module tree over the first.
        if (initState.load() != 0) {
            PX_STD::print("ALERT: PX_AudioMan::initialize called again, ignored");
            return;
        }
        initState = 1;

        // The parameter manager becomes the first module of the main circuit and the target of
        // parameter calls; InterCom goes beneath it, or straight into the main circuit when there
        // is none.
        paraMan = createParameterManager(xyCount, xyTargets, numModulationRecords);
        if (paraMan) {
            addModule(paraMan);
            parameterTarget = paraMan;
        }
        interCom = new PX_InterComObject(this, "iCom", kInterComMessages, kInterComMessageLength);
        if (paraMan)
            paraMan->addChild(interCom);
        else
            addModule(interCom);

        createModules();

        // The counters start at 1, 1 and 0 and are handed by address through the broadcasts;
        // buildProcessBlock sizes the block from them, so these broadcasts must come after
        // createModules and before it.
        numModulationBuffers = 1;
        numModulationSources = 1;
        numModulationCircuits = 0;
        broadcast(0, PX_AudioObject::kMessageCountBuffers, 0, &numModulationBuffers);
        broadcast(0, PX_AudioObject::kMessageCountSources, 0, &numModulationSources);
        broadcast(0, PX_AudioObject::kMessageCountCircuits, 0, &numModulationCircuits);

        // buildModuleTables writes into the description that buildProcessBlock creates, so their
        // order is fixed.
        buildProcessBlock();
        buildModuleTables();

        if (PX_InstanceRecord* record = getInstanceRecord()) attachSharedPreferences(record);
        setupParameterManager(processDescription);
        if (mainCircuit) {
            // initialiseTree then resetTree, so modules start from reset values before
            // postInitialize and the preferences.
            mainCircuit->initialiseTree();
            mainCircuit->resetTree();
        }
        postInitialize();
        loadPreferences();

        const PX_PluginDefinition* row = findPluginDefinitionByName(pluginInfo.productName);
        // 1 only when a definition with the product name exists and its kind is 0; otherwise 0.
        pluginInfo.noThirdAudioPreference = row && row->kind == 0 ? 1 : 0;
        finishParameterManager();
        // Other instances of the process reach this one through its group controller from now on.
        if (auto* group = dynamic_cast<PX_GroupController*>(parameterTarget)) group->publish();

        // The description keeps no channel buffer pointers from setup: inputs, outputs and side
        // chain all start null.
        for (int32_t c = 0; c < PX_ProcessDescription::kMaxChannels; ++c) {
            processDescription->outputs[c] = nullptr;
            processDescription->inputs[c] = nullptr;
            processDescription->sideChain[c] = nullptr;
        }
        stopwatch = new PX_StopWatch(this, "watch: watch", PX_StopWatch::kModeStart, nullptr);
        // The tick reads lastTickTime, so it is set before the timer can fire.
        lastTickTime = PX_StopWatch::getTime();
        startTimer();
        // Set last, so callHost answers only once everything above, the timer included, is in
        // place.
        initState = 2;
    } catch (...) {
        logCaught("PX_AudioMan::initialize");
    }
}

void PX_AudioMan::buildProcessBlock() {
    PX_ProcessDescription::Layout layout;
    // The layout takes the channel and modulation counts; module state and parameter sizes come
    // from the main circuit and are left as the layout has them when there is none.
    layout.numChannels = static_cast<int32_t>(pluginInfo.numChannels);
    layout.numCircuitChannels = numCircuitChannels;
    layout.numModulationBuffers = numModulationBuffers;
    layout.numModulationSources = numModulationSources;
    layout.numModulationRecords = numModulationRecords;
    layout.numModulationCircuits = numModulationCircuits;
    int32_t parameterBytes = 0;
    if (mainCircuit) {
        layout.moduleDataSize = static_cast<std::size_t>(mainCircuit->getStateSizeTotal());
        parameterBytes = mainCircuit->getParameterBlockSizeTotal();
        layout.parameterBlockSize = static_cast<std::size_t>(parameterBytes);
    }
    const std::size_t size = PX_ProcessDescription::getBlockSize(layout);
    // One zeroed block of the computed size; createInBlock places the description inside it and
    // reports the regions.
    processBlock = PX_CORE_CALLOC(size);
    processBlockSize = static_cast<int32_t>(size);

    PX_ProcessDescription::Regions regions;
    processDescription = PX_ProcessDescription::createInBlock(processBlock, size, layout, &regions);
    processDescription->version = static_cast<int32_t>(pluginInfo.version);
    // 3 when both the operating system and the CPU report SSE2, else 1.
    processDescription->simdLevel = osSupports(kCpuSSE2) && (getCpuInfo(nullptr) & kCpuSSE2) ? 3 : 1;
    latencyCarryBuffers = regions.latencyCarryBuffers;

    // The module area holds every parameter block, then every state block.
    if (mainCircuit) {
        // The parameter cursor starts at the module area and the state cursor past all parameter
        // bytes: with 4096 parameter bytes, states begin at moduleArea + 4096. assignBuffers gets
        // both cursors by address.
        char* parameterCursor = reinterpret_cast<char*>(regions.moduleArea);
        char* stateCursor = parameterCursor + parameterBytes;
        mainCircuit->assignBuffers(&stateCursor, &parameterCursor, processDescription);
    }
}

void PX_AudioMan::buildModuleTables() {
    PX_ProcessDescription* pd = processDescription;
    int32_t modules = 0;
    // Counting first, then a zeroed table of that many entries filled by a second broadcast;
    // entries nobody fills stay null. With no modules no table is allocated.
    broadcast(0, PX_AudioObject::kMessageCountModules, 0, &modules);
    pd->numModules = modules;
    if (modules > 0) {
        pd->moduleTable = static_cast<PX_AudioObject**>(PX_CORE_MALLOC(sizeof(PX_AudioObject*) * modules));
        std::memset(pd->moduleTable, 0, sizeof(PX_AudioObject*) * modules);
        broadcast(0, PX_AudioObject::kMessageModuleTable, 0, pd->moduleTable);
    }

    if (mainCircuit) {
        // The MIDI chain is collected into this object's own PX_MidiEventChain link and the event
        // chain into the description; each head is then copied to the other side, so both refer to
        // the same chains.
        mainCircuit->collectMidiChain(&this->PX_MidiEventChain::next);
        mainCircuit->collectEventChain(&pd->eventChainHead);
    }
    pd->midiChainHead = PX_MidiEventChain::next;
    eventChainHead = pd->eventChainHead;

    // Reset to 0 before the announce broadcast; name rows are allocated, zeroed and filled only
    // when it comes back above 0.
    numParameterGroups = 0;
    broadcast(kTypeAudioObject, kMessageCallBack, kMessageAnnounce, nullptr);
    if (numParameterGroups > 0) {
        const std::size_t bytes = sizeof(PX_ModuleNameRow) * static_cast<std::size_t>(numParameterGroups);
        parameterGroups = static_cast<PX_ModuleNameRow*>(PX_CORE_MALLOC(bytes));
        std::memset(parameterGroups, 0, bytes);
        broadcast(kTypeAudioObject, PX_AudioObject::kMessageNameRows, 0, parameterGroups);
    }

    pd->setTransportDefaults();
    // The circuit table is filled only when some circuits were counted.
    if (numModulationCircuits > 0)
        broadcast(kTypeAudioObject, PX_AudioObject::kMessageCircuitTable, 0, pd->circuitModuleIndex);
}

//--- host operations ----------------------------------------------------------------------------------

void PX_AudioMan::setHostCallback(PX_HostCallback callback, void* data) {
    // The data is stored before the callback, so a caller that loads the new callback then loads
    // its new data as well.
    hostCallbackData.store(data);
    hostCallback.store(callback);
}

void PX_AudioMan::callHost(int32_t code, int32_t value) {
    // Silent until initialize has finished (initState 2).
    if (initState.load() != 2) return;
    if (PX_HostCallback callback = hostCallback.load()) callback(code, value, hostCallbackData.load());
}

PX_InstanceRecord* PX_AudioMan::getInstanceRecord() {
    return PX_InstanceRecs::find(pluginInfo.pluginID);
}

int32_t PX_AudioMan::getInstanceCount() {
    const PX_InstanceRecord* record = getInstanceRecord();
    return record ? record->instanceCount : 0;
}

void PX_AudioMan::setLatencySamples(int32_t frames) {
    latencySamples.store(frames);
    // Reported latency adds 16 frames while audio preference 1 is non-zero: 64 frames report 80.
    // pluginInfo.reportedLatency is a plain field, so it is written and read through
    // std::atomic_ref.
    std::atomic_ref<int32_t>(pluginInfo.reportedLatency)
        .store(frames + (audioPreferenceValues[1].load() ? 16 : 0), std::memory_order_relaxed);
    latencyChanged.store(1);
}

int32_t PX_AudioMan::getReportedLatency() const {
    return std::atomic_ref<int32_t>(const_cast<int32_t&>(pluginInfo.reportedLatency))
        .load(std::memory_order_relaxed);
}

void PX_AudioMan::reportLatency() {
    // kReportNever returns before the flag is touched; otherwise exchange clears it, so each
    // change reaches the host once, as code 3 with the reported latency.
    if (reportingMode.load() == kReportNever) return;
    if (!latencyChanged.exchange(0)) return;
    callHost(3, getReportedLatency());
}

bool PX_AudioMan::setHostSampleRate(double rate) {
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too; the refusal is logged only once per object.
    if (!(rate >= kMinHostRate && rate <= kMaxHostRate)) {
        if (!rateRefusalLogged.exchange(true))
            PX_STD::print("ALERT: sample rate %f Hz refused, %f Hz kept", rate,
                          processDescription ? processDescription->sampleRateD : 0.0);
        return false;
    }
    // reset takes renderLock again; the mutex is recursive, so this nesting is allowed.
    std::lock_guard<std::recursive_mutex> guard(renderLock);
    if (processDescription) processDescription->setSampleRate(rate);
    reset();
    return true;
}

void PX_AudioMan::reset() {
    std::lock_guard<std::recursive_mutex> guard(renderLock);
    try {
        // resetPending is raised even when the reset only counts.
        resetPending.store(1);
        PX_STD::print("PX_AudioMan::reset()");
        // Inside a block only the first reset works; later ones in the same block only count.
        // Outside a block every reset runs, so that a rate change after a state restore still
        // reaches the modules before the next block.
        const bool inBlock = rendering.load() != 0;
        // In a block the first reset sets resetNesting to 1 and runs; a second raises it to 2 and
        // returns. Outside a block resetNesting is 0 and every reset runs.
        if (inBlock && resetNesting != 0) {
            ++resetNesting;
            return;
        }
        resetNesting = inBlock ? 1 : 0;
        // Clears kCarryFrames x 3 x numChannels floats of carried latency audio.
        if (latencyCarryBuffers)
            std::memset(latencyCarryBuffers, 0,
                        sizeof(float) * PX_ProcessDescription::kCarryFrames * 3 * pluginInfo.numChannels);
        carriedOutputFrames = 0;
        carriedInputFrames = 16;
        resetRenderer();
        if (mainCircuit) {
            mainCircuit->resetTree();
            // The output parameter is scaled by 0.01: a value of 100 gives a gain of 1.0.
            if (const PX_CircuitParameters* p = mainCircuit->parameters())
                outputGain = PX_Relaxed::load(p->output) * 0.01f;
        }
        // With kReportAtReset a pending latency change is reported here.
        if (reportingMode.load() == kReportAtReset) reportLatency();
    } catch (...) {
        logCaught("PX_AudioMan::reset");
    }
}

void PX_AudioMan::setRenderMode(int32_t mode) {
    // An unchanged mode is neither logged nor broadcast.
    if (mode == renderMode) return;
    renderMode = mode;
    PX_STD::print("PX_Message_RenderModeChanged! %d", mode);
    broadcast(0, kMessageRenderMode, mode, nullptr);
}

//--- preferences --------------------------------------------------------------------------------------

void PX_AudioMan::setAudioPreferenceValue(int32_t type, int32_t value) {
    // Out-of-range types are logged and change nothing.
    if (type < 0 || type >= kNumAudioPreferences) {
        PX_STD::print("PX_AudioMan::setAudioPreferenceValue: type %d ignored", type);
        return;
    }
    audioPreferenceValues[type].store(value);
    // Type 1 recomputes the reported latency from the stored frame count, since it decides the 16
    // extra frames; type 4 is copied into the description for the blocks.
    switch (type) {
    case 1:
        setLatencySamples(latencySamples.load());
        break;
    case 2:
        listPublishedParameters();
        break;
    case 4:
        // The editor's thread writes it while the blocks read it (rampControllers).
        if (processDescription) PX_Relaxed::store(processDescription->controllerSmoothing, value);
        break;
    default:
        break;
    }
}

int32_t PX_AudioMan::getAudioPreferenceValue(int32_t type) {
    // Out-of-range types answer 0.
    return type >= 0 && type < kNumAudioPreferences ? audioPreferenceValues[type].load() : 0;
}

void PX_AudioMan::loadPreferences() {
    // The constructor's default product name means no product was chosen, so nothing loads.
    if (std::strcmp(pluginInfo.productName, "PX_Plugin") == 0) return;
    PX_STD::print("loadPreferences() - %s", pluginInfo.productName);
    // assertFailed logs, may break and throws, so without a filesystem the call ends here with a
    // const char*.
    if (!filesystem) PX_STD::assertFailed("Plugin must call createFilesystem() in it's constructor!");
    PX_InstanceRecord* record = getInstanceRecord();
    const bool firstInstance = getInstanceCount() == 1;
    if (firstInstance) {
        // The MIDI programs and the published-parameter table are shared by every instance of
        // the identifier: the first one makes them, the shared record keeps them.
        createMidiPrograms();
        CustomParamTable::provide(*this);
    }
    // Order: shared preferences, published table, saved state, then the default preset, so a
    // default preset applied last overrides the restored state.
    loadSharedPreferences(firstInstance);
    if (record && record->publishedParameters)
        applyPublishedTable(record->publishedParameters);
    else
        PX_STD::print("NO CParamTable in INSTANCE REC");
    reloadState();
    const PX_FilePath defaultPreset("/patches/default.pxt");
    if (filesystem->exists(defaultPreset)) {
        // loadPreset catches every exception, so setLoadingDefault(false) is always reached.
        setLoadingDefault(true);
        loadPreset("/patches/default.pxt");
        setLoadingDefault(false);
    }
}

bool PX_AudioMan::loadPreset(const char* path) {
    PX_STD::print("void PX_AudioMan::loadPreset()");
    if (!path) return false;
    try {
        // A failed assertion throws a const char*, caught below and logged with the path.
        PX_ASSERT(filesystem && "Plugin must call createFilesystem() in it's constructor!");
        boost::shared_ptr<PX_VirtualFile> file = filesystem->open(path, PX_Filesystem::kRead);
        if (!file || file->hasError() || !file->load() || !file->getContentBuffer()) {
            PX_STD::print("PX_AudioMan::loadPreset: can't load %s", path);
            return false;
        }
        const int64_t size = file->getSize();
        // The size must fit int32_t, since setStateInfo takes an int32_t length.
        if (size <= 0 || size > INT32_MAX) {
            PX_STD::print("PX_AudioMan::loadPreset: %s has no usable size", path);
            return false;
        }
        // The reader copies the text and bounds itself by the size; the file's buffer stays as it is.
        const char* extension = std::strrchr(path, '.');
        // strrchr finds the last '.' anywhere in the path: "/dir.v2/name" gives ".v2/name" and
        // ends as an unknown kind; a path with no '.' is refused.
        if (!extension || !loadPresetData(file->getContentBuffer(), size, extension)) {
            PX_STD::print("PX_AudioMan::loadPreset: nothing loaded from %s", path);
            return false;
        }
        return true;
    } catch (const char* message) {
        PX_STD::print("PX_AudioMan::loadPreset: '%s' while loading %s", message, path);
    } catch (const std::exception& e) {
        PX_STD::print("PX_AudioMan::loadPreset: '%s' while loading %s", e.what(), path);
    } catch (...) {
        PX_STD::print("PX_AudioMan::loadPreset: an exception while loading %s", path);
    }
    return false;
}

bool PX_AudioMan::loadPresetData(const char* data, int64_t size, const char* extension) {
    if (!data || !extension || size <= 0 || size > INT32_MAX) {
        PX_STD::print("PX_AudioMan::loadPresetData: no usable preset data");
        return false;
    }
    // A ".pxt" file is state text and is passed whole.
    if (std::strcmp(extension, ".pxt") == 0) {
        setStateInfo(data, static_cast<int32_t>(size), 0);
        return true;
    }
    if (std::strcmp(extension, ".fxp") == 0) {
        // An ".fxp" file loses its 60-byte header: 100 bytes pass 40; 60 or fewer are refused.
        constexpr int64_t kFxpHeader = 60;
        if (size <= kFxpHeader) {
            PX_STD::print("PX_AudioMan::loadPreset: %lld bytes are shorter than the %d-byte header",
                          static_cast<long long>(size), static_cast<int32_t>(kFxpHeader));
            return false;
        }
        setStateInfo(data + kFxpHeader, static_cast<int32_t>(size - kFxpHeader), 0);
        return true;
    }
    // ".nksf" is logged before the reader lookup, whether or not a reader exists.
    if (std::strcmp(extension, ".nksf") == 0) PX_STD::print("loading .nksf\n");
    if (PX_PresetFormats::hasReader(extension)) {
        // A kind read by a layer above the core (".nksf"): its reader answers the state text; any
        // failure or exception of it ends here with a log line.
        std::string state;
        if (!PX_PresetFormats::readState(extension, data, static_cast<std::size_t>(size), state))
            return false;
        if (state.empty() || state.size() > INT32_MAX) {
            PX_STD::print("PX_AudioMan::loadPreset: the %s file holds no usable state", extension);
            return false;
        }
        setStateInfo(state.data(), static_cast<int32_t>(state.size()), 0);
        return true;
    }
    // Reached only without a registered ".nksf" reader, which gets its own message.
    if (std::strcmp(extension, ".nksf") == 0) {
        PX_STD::print("PX_AudioMan::loadPreset: this build reads no NKS files");
        return false;
    }
    PX_STD::print("PX_AudioMan::loadPreset: unknown preset kind %s", extension);
    return false;
}

void PX_AudioMan::applyPublishedTable(CustomParamTable* table) {
    // Does nothing when the table or the parameter manager is missing.
    PX_ParaMan* manager = getParameterManager();
    if (table && manager) table->applyTo(*manager);
}
