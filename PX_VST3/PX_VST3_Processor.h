// PX_VST3_Processor: the whole VST 3 plug-in in one object: the component and audio processor the
// host runs, and also its edit controller, MIDI mapping and unit information. It owns one plug-in
// core (a Marlo_AudioMan) from initialize to terminate and drives it only through the core's
// operations. The host owns the object through its reference count; the last release deletes it.
// Threads: initialize, terminate, set-up, bus and controller calls on the host's main thread;
// process on its audio thread; the core's host callback on whatever thread the core notifies from
// (the audio thread for automation and group deliveries, its 50 ms timer for latency changes).
// The editor is never reached from there: what it must show is marked (PX_EditorMarks) and the
// editor view takes the marks on its own tick. Nothing is thrown to the host: every entry catches.
#pragma once

#include "PX_VST/common/PX_EditorMarks.h"
#include "PX_VST3/PX_VST3_ComponentBase.h"
#include "PlexarFrame/params/PX_ParaMan.h"

#include <atomic>
#include <cstdint>
#include <string>

class PX_AudioMan;

namespace PX_VST3 {

class PX_VST3_EditorBridge;

class PX_VST3_Processor : public PX_VST3_ComponentBase,
                          public IEditController,
                          public IMidiMapping,
                          public IUnitInfo,
                          public PX_ParaMan::MeterListener {
public:
    static constexpr int32_t kReportQueueSize = 1024;
    static constexpr int32_t kProxyKinds = 7;                // breath, pitch bend, mod wheel, pressure, ...
    static constexpr int32_t kProxyStride = 130;             // proxy identifiers per channel
    static constexpr int32_t kProxyCount = kProxyKinds * 16; // one proxy per kind and channel
    static constexpr uint8_t kProxyUnset = 0xFF;             // a proxy never written
    static constexpr uint32_t kMaxStateSize = 64u << 20;     // a longer state is refused
    static constexpr int32_t kStateHeaderSize = 64;
    static constexpr int32_t kMaxProgramNameInHeader = 58;
    static constexpr int32_t kLoggedProgramName = 28;

    // One value reported by the core during a block, sent to the host after it.
    struct Report {
        int32_t index;
        uint32_t bits; // the value's 32 bits as stored (a float)
    };

    explicit PX_VST3_Processor(uint32_t pluginID);
    ~PX_VST3_Processor() override;

    //--- from FUnknown (every interface of the object) ---------------------------------------
    tresult queryInterface(const TUID iid, void** object) override;
    uint32_t addRef() override { return addReference(); }
    uint32_t release() override { return releaseReference(); }

    //--- from IPluginBase (component and controller alike) -----------------------------------
    // Creates the core and declares the buses. A second call (the host initialising the
    // controller side of this same object) answers kResultFalse and changes nothing.
    tresult initialize(FUnknown* context) override;
    tresult terminate() override;

    //--- from IComponent -------------------------------------------------------------------------
    tresult getRoutingInfo(RoutingInfo& input, RoutingInfo& output) override;
    tresult setActive(TBool state) override;
    tresult setState(IBStream* state) override;
    tresult getState(IBStream* state) override;

    //--- from IAudioProcessor ----------------------------------------------------------------
    tresult setBusArrangements(SpeakerArrangement* inputs, int32_t numInputs, SpeakerArrangement* outputs,
                               int32_t numOutputs) override;
    tresult canProcessSampleSize(int32_t symbolicSampleSize) override;
    uint32_t getLatencySamples() override;
    tresult setupProcessing(ProcessSetup& setup) override;
    tresult setProcessing(TBool state) override;
    // audio thread, realtime-safe. Both run the same steps; process4596 is the build's own name.
    tresult process(ProcessData& data) override;
    tresult process4596(ProcessData& data);
    uint32_t getTailSamples() override { return 0; }

    //--- from IEditController ------------------------------------------------------------------
    tresult setComponentState(IBStream* state) override;
    int32_t getParameterCount() override;
    tresult getParameterInfo(int32_t paramIndex, ParameterInfo& info) override;
    tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) override;
    tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) override;
    ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
    ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) override;
    ParamValue getParamNormalized(ParamID id) override;
    tresult setParamNormalized(ParamID id, ParamValue value) override;
    tresult setComponentHandler(IComponentHandler* handler) override;
    IPlugView* createView(FIDString name) override;

    //--- from IMidiMapping ---------------------------------------------------------------------
    tresult getMidiControllerAssignment(int32_t busIndex, int16_t channel, CtrlNumber midiControllerNumber,
                                        ParamID& id) override;

    //--- from IUnitInfo --------------------------------------------------------------------------
    int32_t getUnitCount() override;
    tresult getUnitInfo(int32_t unitIndex, UnitInfo& info) override;
    int32_t getProgramListCount() override;
    tresult getProgramListInfo(int32_t listIndex, ProgramListInfo& info) override;
    tresult getProgramName(ProgramListID listId, int32_t programIndex, String128 name) override;
    tresult getProgramInfo(ProgramListID listId, int32_t programIndex, const char* attributeId,
                           String128 attributeValue) override;
    tresult hasProgramPitchNames(ProgramListID listId, int32_t programIndex) override;
    tresult getProgramPitchName(ProgramListID listId, int32_t programIndex, int16_t midiPitch,
                                String128 name) override;
    UnitID getSelectedUnit() override { return 0; }
    tresult selectUnit(UnitID id) override;
    tresult getUnitByBus(MediaType type, BusDirection direction, int32_t busIndex, int32_t channel,
                         UnitID& unitId) override;
    tresult setUnitProgramData(int32_t listOrUnitId, int32_t programIndex, IBStream* data) override;

    //--- from the core ---------------------------------------------------------------------------
    // The parameter manager's report of a changed value: queued for the host until the end of the
    // block; beyond 1024 entries the report is dropped. audio thread, realtime-safe.
    void meterChanged(int32_t number, uint32_t bits) override;
    // The core's host callback (code, value, the processor). any thread the core notifies from.
    static void hostCallback(int32_t code, int32_t value, void* data);

    //--- for the process entry and tests ---------------------------------------------------------
    PX_AudioMan* getCore() const { return core; }
    int32_t getReportCount() const { return reportCount; }
    const Report* getReports() const { return reports; }
    // The host name as the core gets it from the host's executable path: the file name after the
    // last '/' or '\', cut at a lowercase ".exe"; empty for an empty path.
    static std::string hostNameFromPath(const std::string& path);

    // The proxy kind of a controller (0 to 129): its row of the proxy table; breath for any
    // controller without a row.
    static int32_t proxyKindOf(int32_t controller);
    // Channel and controller of a proxy identifier; false outside the proxy range or for a channel
    // above 15.
    static bool decodeProxy(ParamID id, int32_t& channel, int32_t& controller);
    // The proxy's place in the host's list after the plug-in parameters (kind x 16 + channel),
    // where its value is kept.
    static int32_t proxySlot(int32_t channel, int32_t controller) {
        return proxyKindOf(controller) * 16 + channel;
    }
    // The proxies' values as the state keeps them: the tag "MIDI", then one byte per proxy in list
    // order, its last 7-bit value or kProxyUnset. Written only when some proxy was written.
    static constexpr int32_t kProxyStateSize = 4 + kProxyCount;
    bool writeProxyState(uint8_t (&block)[kProxyStateSize]) const;
    // Takes the values of a block written by writeProxyState, or, for null, forgets every value;
    // values that changed reach the core at the start of the next block.
    void readProxyState(const uint8_t* block);

    //--- the editor view ---------------------------------------------------------------------------
    // The maker of the editor view (the GUI toolkit's view, registered by the module's entry);
    // without one createView answers null. any thread.
    using EditorFactory = PX_VST3_EditorBridge* (*)(PX_VST3_Processor* processor);
    static void setEditorFactory(EditorFactory factory);
    // The view handed out by createView while the host holds it; null otherwise.
    PX_VST3_EditorBridge* getEditorBridge() const { return editorBridge.load(std::memory_order_acquire); }
    // The view's destructor: the processor forgets it, so the next createView makes a new one.
    void editorBridgeGone(PX_VST3_EditorBridge* bridge);
    // Shows what the other threads marked for the editor in the view's editor: each marked
    // parameter's value through the controls' normal update (PX_EditorMarks::showValue), then, when
    // the whole state changed, presentPresetChanged (the name, and every control refreshed at the
    // tick). The view's tick (UI thread).
    void deliverEditorMarks();
    // Forgets the marks unseen (an editor that opens reads every value itself). UI thread.
    void clearEditorMarks() { editorMarks.clear(); }
    // The host's component handler (no reference taken); null when none is set.
    IComponentHandler* getComponentHandler() const { return componentHandler.load(); }

    // What the audio thread saw that deserves a log line; the processor's timer writes it.
    struct NoteRecord {
        static uint32_t pack(int32_t channel, int32_t pitch, int32_t offset) {
            return (static_cast<uint32_t>(channel) & 0xF) | ((static_cast<uint32_t>(pitch) & 0xFF) << 4) |
                   ((static_cast<uint32_t>(offset) & 0xFFFFF) << 12);
        }
    };
    struct AudioThreadLog {
        std::atomic<int32_t> badParameters{0};
        std::atomic<int32_t> lastBadParameter{0};
        std::atomic<int32_t> noteOns{0};
        std::atomic<uint32_t> lastNoteOn{0};
        std::atomic<int32_t> noteOffs{0};
        std::atomic<int32_t> noteExpressions{0};
        std::atomic<int32_t> failedBlocks{0};
    };
    // Writes and clears what the audio thread recorded. timer thread.
    void writeAudioThreadLog();

private:
    int32_t publishedCount() const;
    void applyParameterChanges(IParameterChanges* changes);
    void applyParameterChange(ParamID id, ParamValue value, int32_t offset);
    void applyEvents(IEventList* events);
    void applyTransport(const ProcessData& data);
    void renderBlock(const ProcessData& data);
    void sendReports(IParameterChanges* changes);
    void stateHeader(char (&header)[kStateHeaderSize]);
    static void logTimerProcedure(uintptr_t timerID);
    // A proxy's value as MIDI: kept as the proxy's last value, then a control change, channel
    // pressure or pitch bend for the core at the sample offset. audio thread, realtime-safe.
    void applyProxy(int32_t channel, int32_t controller, ParamValue value, int32_t offset);
    // The control change, channel pressure or pitch bend of a proxy's value for the core.
    void sendProxy(int32_t channel, int32_t controller, ParamValue value, int32_t offset);
    // Keeps a proxy's 7-bit value (clamped to 0 to 127).
    void storeProxy(int32_t channel, int32_t controller, int32_t value);
    // Marks a proxy for the next block: edits made between blocks reach the core there, the
    // latest value of each proxy once, however often it was set. any thread.
    void markProxyPending(int32_t slot);
    // Sends the values of the marked proxies to the core at offset 0. audio thread.
    void sendPendingProxies();
    void createCore();
    void deleteCore();
    // Sends restart flags to the component handler when one is set.
    void restart(int32_t flags);
    void onHostCallback(int32_t code, int32_t value);

    PX_AudioMan* core = nullptr;
    // The host owns the view through its references. Written and read on the UI thread only; the
    // atomic publishes a view made there whole to a host that asks from another thread.
    std::atomic<PX_VST3_EditorBridge*> editorBridge{nullptr};
    // What the editor must show, marked by any thread (the audio thread above all).
    PX_EditorMarks editorMarks;
    const uint32_t pluginID;
    FUnknown* hostContext = nullptr; // holds a reference while initialised
    bool initialized = false;
    Report reports[kReportQueueSize] = {};
    int32_t reportCount = 0;
    std::atomic<IComponentHandler*> componentHandler{nullptr};
    int32_t modWheelIndex = -1;   // "rMW"
    int32_t pitchWheelIndex = -1; // "rPW"
    // Written by blocks and by the controller: atomics, since the host may call both at once.
    std::atomic<int32_t> program{0};
    std::atomic<uint8_t> proxyValues[kProxyCount]; // by proxySlot; kProxyUnset until written
    std::atomic<uint64_t> pendingProxies[2] = {};  // by proxySlot: set between blocks, not sent yet
    std::atomic<int32_t> pendingRestartFlags{0};
    std::atomic<bool> latencyReported{false};
    int32_t processMode = 0;
    AudioThreadLog audioLog;
    uintptr_t logTimer = 0;
    SpeakerArrangement mainInputArrangement = kSpeakerStereo;
    SpeakerArrangement sideChainArrangement = kSpeakerStereo;
    SpeakerArrangement outputArrangement = kSpeakerStereo;
};

// The product's processor: the plug-in code "nvMR" and nothing else.
class PX_VST3_Processor_nvMR : public PX_VST3_Processor {
public:
    PX_VST3_Processor_nvMR();
};

} // namespace PX_VST3
