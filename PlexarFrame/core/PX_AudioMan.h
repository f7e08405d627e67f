// PX_AudioMan: the per-instance plug-in core that every host adapter drives.
// A host adapter creates one core per plug-in instance, drives it only through its virtual
// operations and deletes it when the instance ends. The core owns everything the instance runs:
// the parameter manager and the root circuit "main: Main Loop Circuit" with every module under it,
// the InterCom module "iCom", the CPU stopwatch, the process block (the process record and every
// module's blocks), the MIDI double buffer, the analysis transforms and, when the constructor got
// no host, its own PX_ObjectHost. It counts itself in the shared record of its plug-in identifier.
// Threads: the host's creating thread constructs, initialises and deletes the core; the 50 ms timer
// runs on the timer service's thread (see PX_Timer.h); MIDI arrives on any host thread; blocks run
// on the audio thread under the recursive render lock. Nothing is thrown out of an operation that a
// host or the timer calls: failures are logged and answered with a neutral value.
#pragma once

#include "PX_Files/PX_String.h"
#include "PlexarFrame/core/PX_ChannelLayout.h"
#include "PlexarFrame/core/PX_IAudioPreferenceCore.h"
#include "PlexarFrame/core/PX_InterComObject.h"
#include "PlexarFrame/core/PX_ModuleRecord.h"
#include "PlexarFrame/core/PX_MultiChannelRenderer.h"
#include "PlexarFrame/core/PX_PluginInfo.h"
#include "PlexarFrame/midi/PX_MidiEventChain.h"
#include "PlexarFrame/midi/PX_MidiEventQueue.h"
#include "PlexarFrame/midi/PX_MidiProgram.h"
#include "PlexarFrame/params/PX_IParameterProvider.h"
#include "PlexarFrame/runtime/PX_Object.h"

#include <atomic>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CustomParamTable;
class PX_AudioObject;
class PX_CircuitObject;
class PX_Filesystem;
class PX_InterComObject;
class PX_ObjectHost;
class PX_ParaMan;
class PX_ParameterInterface;
class PX_PreferencesAudio;
class PX_RealFFT;
class PX_SampleDelay;
class PX_StopWatch;
class SmartEnum;
struct ParameterInfo;
struct MidiAssignPage;
struct PX_InstanceRecord;
struct PX_ModuleNameRow;
struct PX_ProcessDescription;

// The host's callback: (code, value, data). Codes: 0 page changed, 1 parameter changed, 2 program
// changed, 3 latency changed, 8 shared preferences changed.
using PX_HostCallback = void (*)(int32_t code, int32_t value, void* data);

class PX_AudioMan : public PX_Object,
                    public PX_MidiEventChain,
                    public PX_IParameterProvider,
                    public PX_IInterComCore,
                    public PX_IAudioPreferenceCore {
public:
    static constexpr int kHostNameSize = 128;
    static constexpr int32_t kMaxAttachedObjects = 16;
    static constexpr int32_t kMaxMidiLearnTargets = 8;
    static constexpr int32_t kNumTransforms = 7; // 256 to 16384 points
    static constexpr int32_t kAnalysisSize = 2048;
    static constexpr int32_t kNumAudioPreferences = 6;
    static constexpr uint32_t kTimerPeriodMs = 50;
    static constexpr int32_t kTicksPerReport = 20;         // reporting mode 1: once a second
    static constexpr uint64_t kWatchdogNs = 2000000000ull; // a block running longer alerts
    static constexpr int32_t kInterComMessages = 64;
    static constexpr int32_t kInterComMessageLength = 512;

    // When a latency change reaches the host (reportingMode).
    enum ReportingMode : int32_t {
        kReportEveryTick = 0,
        kReportEverySecond = 1,
        kReportAtReset = 2,
        kReportAfterReset = 3, // Cubase and Nuendo
        kReportNever = 4,
    };

    // Messages the core answers in receive.
    static constexpr int32_t kMessageInterCom = 3;
    static constexpr int32_t kMessageAnnounce = 19;
    static constexpr int32_t kMessageDiagnostics = 25;
    static constexpr int32_t kMessageDiagnosticsEnd = 56;
    static constexpr int32_t kMessageSwingTrigger = 70;
    static constexpr int32_t kMessageRenderMode = 97;
    static constexpr int32_t kMessagePreferencesChanged = 163;

    // A null host makes the core create its own PX_ObjectHost ("AudioHost", room for 100
    // objects). circuitChannels: channels of the root circuit; modulationRecords: size of the
    // modulation tables of the process record.
    PX_AudioMan(PX_ObjectHost* givenHost, int32_t circuitChannels, int32_t modulationRecords);
    // Stops the timer, deletes the stopwatch and the module tree, frees the blocks, takes the
    // instance out of its identifier's record, deletes the attached objects and its own host.
    ~PX_AudioMan() override;
    // Stops the timer and waits for a tick in progress, so that nothing calls back into the
    // instance any more. A derived core calls it first thing in its destructor: a tick reaching
    // the core after that destructor began would call into a half-destroyed object. Calling it
    // again does nothing. Creating thread, never from inside a tick.
    void stopCallbacks();

    //--- PX_Object -------------------------------------------------------------------------------
    // Messages 3 (InterCom for the core), 19 (count of name rows), 25 and 56 (diagnostics hook),
    // 70 (swing trigger) and 163 (shared preferences changed), then PX_Object::receive.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    const char* getName() const override { return "AudioMan"; }

    //--- construction and set-up, host's creating thread ------------------------------------------
    // Counts the core in its identifier's record and takes numInputs, numChannels and
    // rendererKind from the identifier's definition row; an unknown identifier logs "ALERT! No
    // plug-in definition for Plug-In ID %X" and keeps the defaults. Answers 0.
    virtual int32_t selectPluginDefinition(uint32_t pluginID);
    // The virtual file system over the product's folders (componentName, productName); a file
    // system made by an earlier call is released.
    virtual void createFilesystem();
    // Logs "HOST '%s'", keeps at most 127 characters; a name beginning "Cuba" or "Nuen" logs
    // "Cubase/Nuendo safe reporting activated" and selects reporting mode 3.
    virtual void setHostName(const char* name);
    virtual const char* getHostName() { return hostName; }
    // Logs "API '%s'" and keeps at most 127 characters.
    virtual void setPluginAPI(const char* name);
    virtual const char* getPluginAPI() { return pluginAPI; }
    // The host renders offline: faster than real time, no block has a deadline. Memory the audio
    // thread may come to use late (the tape's long delay rings) is then left for it to touch
    // rather than touched at set-up. Before initialize; off by default.
    void setOfflineRendering(bool on) { offlineRendering = on; }
    bool isOfflineRendering() const { return offlineRendering; }
    // The two sizes handed to the parameter manager; effective only before initialize.
    virtual void setParaManSizes(int32_t axes, int32_t targetsPerAxis);
    // Builds the instance: parameter manager, "iCom", the product's modules, the process block,
    // the module tables and chains, preferences, the stopwatch and the 50 ms timer, in that order.
    virtual void initialize();
    // On the first call creates the root circuit with numCircuitChannels channels; adds the module
    // as the circuit's last child on the core's host.
    virtual void addModule(PX_AudioObject* module);

    //--- the host ------------------------------------------------------------------------------
    virtual void setHostCallback(PX_HostCallback callback, void* data);
    // Calls the host callback with (code, value, data) only when one is set and the core is
    // initialised (initState 2).
    virtual void callHost(int32_t code, int32_t value);
    virtual PX_ProcessDescription* getProcessDescription() { return processDescription; }
    virtual PX_PluginInfo* getPluginInfo() { return &pluginInfo; }
    virtual uint32_t getPluginID() { return pluginInfo.pluginID; }
    // The instance count of the identifier's record; 0 without a record.
    virtual int32_t getInstanceCount();
    virtual PX_InstanceRecord* getInstanceRecord();
    // latencySamples := frames; the reported latency adds 16 when the base-latency preference
    // (audio preference 1) is on; marks the latency as changed. any thread (the writer of a
    // parameter, the audio thread at a new rate).
    virtual void setLatencySamples(int32_t frames);
    // pluginInfo.reportedLatency, which setLatencySamples may write on another thread. any thread.
    int32_t getReportedLatency() const;
    // Reports a changed latency with callHost (3, reportedLatency), except in reporting mode 4.
    virtual void reportLatency();
    // Resets the modules and the base-latency carries under the render lock, so that a reset from
    // a host thread (a state restore, a preset, a program change) waits for a running block.
    // Inside a block a second reset only counts itself; outside a block every reset runs in full.
    // any thread, takes the render lock.
    virtual void reset();
    // The sample rates audio interfaces run at; a host's rate outside them is refused.
    static constexpr double kMinHostRate = 8000.0;
    static constexpr double kMaxHostRate = 768000.0;
    // A host's new sample rate: under the render lock the rate is set and the core reset. A rate
    // outside kMinHostRate..kMaxHostRate (NaN included) is refused, the old rate kept and the first
    // refusal of the instance logged; answers whether the rate was taken. Host's main thread.
    bool setHostSampleRate(double rate);
    // One host block: the adapter has filled numSamples, the channel pointers and the transport of
    // the process record. Holds the render lock for the whole block, swaps the MIDI buffers and runs
    // the render path the definition and the base-latency preference select; a host bypass without
    // a bypass parameter plays the input back delayed by reportedLatency. audio thread,
    // realtime-safe; takes the render lock and the MIDI queue's spin lock.
    virtual void process();
    virtual void setRenderMode(int32_t mode);
    virtual int32_t getRenderMode() { return renderMode; }
    virtual bool isResettingFromBlock() { return resettingFromBlock.load() != 0; }
    virtual void markModulationDirty() { modulationDirty.store(1); }

    //--- editor pages and MIDI learn -------------------------------------------------------------
    virtual int32_t getPage() { return currentPage; }
    // A new page is written to "PCore"/"PAGE" and told to the host directly: (1, the parameter's
    // number), then (0, page). The current page does nothing.
    virtual void setPage(int32_t page);
    // The learn list becomes this one parameter; a negative number empties it.
    virtual void setMidiLearnTarget(int32_t parameter);
    // Appends when the number is not negative and fewer than 8 are listed.
    virtual void addMidiLearnTarget(int32_t parameter);
    // Removes the assignment with this key from the shared MIDI map, then writeMidiBankCache.
    virtual void removeMidiAssign(int32_t key);
    // Empties the shared MIDI map under its lock, then writeMidiBankCache.
    virtual void clearMidiAssigns();
    // The page entry of the shared MIDI map with that page byte; null and "can't find page %d".
    virtual MidiAssignPage* getPageInfo(int32_t page);

    //--- MIDI ----------------------------------------------------------------------------------------
    // One raw MIDI message (three bytes readable); answers the bytes used: 3 for notes, key
    // pressure, controllers and pitch bend, 2 for program and channel pressure, 0 for system and
    // data bytes. any host thread.
    virtual int32_t receiveMidiBytes(const uint8_t* bytes, uint32_t timeStamp);
    // A controller message (MIDI learn, assignments, pages, banks). any host thread.
    virtual void handleMidiEvent(int32_t channel, int32_t controller, int32_t value, uint32_t timeStamp);
    // Applies the stored program of the current bank under the render lock, as a state restore;
    // true when one was applied. any thread, takes the render lock.
    virtual bool setMidiProgram(int32_t program, char* nameOut);
    virtual void writeMidiBankCache();
    // "/support/com.<maker>.<product>.midiassign.txt" into path (size bytes, cut).
    virtual void getMidiAssignPath(char* path, int32_t size);
    // Rebuilds the identifier's MIDI program list from "/patches/MIDI Programs": loose presets
    // form bank 0, each sub-folder the next bank. Creating thread, first instance of the identifier.
    virtual void createMidiPrograms();
    // Appends a program for every preset file ("pxt", "fxp") among the paths, numbered from 0.
    virtual void createMidiBank(const std::vector<PX_FilePath>& paths, int32_t bank,
                                PX_MidiProgramList* list);
    // The timer's share of MIDI: learned assignments recorded by handleMidiEvent are logged, added to
    // the shared map and written out here, and the dispatch's copy of the map is renewed when the map
    // changed. timer thread, may lock; tests may call it directly.
    void runMidiTimerWork();
    // Events from the byte parser, the controller handling and the adapters. Under the host name
    // "AULab" the time stamp becomes 0. Types above 8, below 0 and type 5 are ignored; type 7 is
    // written at once to the parameter target (id as number, field1 as value); every other type
    // is queued when the chain has a first member. midiActivity becomes 1 in any case.
    // any thread, takes the queue's spin lock.
    void receiveEvent(int32_t type, int32_t id, float value1, float value2, uint32_t timeStamp) override;
    // Queues one event; false when the write half is full (logged). any thread.
    bool pushMidiEvent(int32_t type, int32_t id, float field1, float field2, uint32_t timestamp);
    // audio thread, realtime-safe: delivers the queued events with from <= timestamp < to along
    // the chain, stamped relative to from.
    void dispatchMidiEvents(uint32_t from, uint32_t to);
    // audio thread: re-queues the events stamped at or after `from`, reduced by it.
    void carryMidiEvents(uint32_t from);
    // audio thread, at the start of every block: exchanges the queue's halves.
    void swapMidiBuffers();

    //--- preferences -------------------------------------------------------------------------------
    // Hands the option's code and index to the core: 1 base latency (recomputes the reported
    // latency), 2 a diagnostic listing of the published parameters, 4 MIDI controller smoothing;
    // every type 0 to 5 is stored. Other types are logged and ignored.
    void setAudioPreferenceValue(int32_t type, int32_t value) override;
    virtual int32_t getAudioPreferenceValue(int32_t type);
    // Sets an option of the shared audio preferences by key and value name.
    virtual void setPreference(const char* key, const char* value);
    // The current value of the key in the shared audio preferences; null when none.
    virtual const SmartEnum* getPreference(const char* key);
    // The preferences, MIDI assignments and programs, and "/patches/default.pxt" at
    // initialisation. A core that is still "PX_Plugin" loads nothing.
    virtual void loadPreferences();
    // The product's audio preferences shared by every instance of the plug-in ID (kept in the
    // instance record); null without a record or before initialisation.
    PX_PreferencesAudio* getSharedPreferences();
    // The instance's own state written and read back as a host state (the state text round trip).
    virtual void reloadState();
    // Loads a preset file into the instance (the preset reader); false when nothing was loaded.
    virtual bool loadPreset(const char* path);
    // The preset reader behind loadPreset, for preset bytes already in memory: the kind comes from
    // `extension` (".pxt" state text, ".fxp" with its 60-byte header, and the kinds registered with
    // PX_PresetFormats, such as ".nksf", through their readers; ".nksf" without a reader is
    // refused); false when nothing was loaded. The bytes are copied; `data` need not be terminated.
    bool loadPresetData(const char* data, int64_t size, const char* extension);

    //--- modules and objects -------------------------------------------------------------------
    virtual void createModules(); // the product builds its modules here
    virtual void setupAnalyser() {}
    virtual void postInitialize() {}
    virtual int32_t reservedQuery() { return 0; }
    // Queues a message for the editor through the InterCom module; nothing without one. On the
    // audio thread (inside a block) it only tries the ring's lock and drops the message when busy.
    // any thread, may lock.
    void sendInterComMessage(const char* addressees, const char* subject, const char* body) override;
    // A message for "Preferences" that no module took goes to the shared audio preferences, with
    // the core as parameter provider and its file system. Same thread as the InterCom delivery.
    void receivePreferencesMessage(const char* subject, const char* body, PX_InterComObject* from) override;
    // Stores the object in the first free of 16 slots and answers the slot; 16 when all are taken.
    // The core deletes attached objects with itself.
    virtual int32_t attachObject(PX_Object* object);
    // The first attached object whose name (at most 32 characters compared) equals the text.
    virtual PX_Object* findAttachedObject(const char* name);
    virtual void setGroupController(PX_ParameterInterface* target) { parameterTarget = target; }
    virtual PX_ParameterInterface* getParaMan() { return paraMan; }
    virtual int32_t getNumModulationSources() { return numModulationSources; }
    // The getName of the main circuit's module with this index; null when none.
    virtual const char* getModuleName(int32_t index);
    // The module of the first name row whose long name, or else short name, equals the text.
    PX_AudioObject* findModule(const char* name) override;
    virtual PX_AudioObject* findModuleOfParameterGroup(int32_t group);
    // The record of the parameter `parameter` (short name) of module `module` (short name); null
    // when either is missing.
    virtual ParameterInfo* findParameterObject(const char* module, const char* parameter);
    // The internal number of the first parameter whose moduleID and indexInModule equal the two
    // arguments; -1 when none.
    virtual int32_t findParameterInModule(int32_t moduleIndex, int32_t indexInModule);
    // Told when a circuit's routing parameter changes (the circuit, the new routing); the core
    // itself does nothing with it.
    virtual void circuitRoutingChanged(PX_CircuitObject* circuit, int32_t routing);
    // The one-argument hook that messages 25 and 56 reach.
    virtual void diagnosticsHook(void*) {}
    // The product's idle step, every timer tick, with the milliseconds since the previous tick.
    virtual void onIdle(float) {}

    //--- parameter and state access (PX_AudioMan_Params.cpp) -------------------------------------
    // The parameter provider answers from the parameter manager. Numbers are internal unless
    // `published` is set; numbers out of range are logged and answered with null or 0. The
    // parameter operations take no lock of the core: any thread.
    ParameterInfo* getParameterInfo(int32_t number, bool published) override;
    int32_t getNumParameters(bool published) override;
    int32_t getNumInternalParameters() override;
    int32_t getNumParameterGroups() override;
    PX_ModuleNameRow* findParameterGroup(const char* name) override;
    PX_ModuleNameRow* getParameterGroup(int32_t index) override;
    bool hasBypassParameter() override;
    float getParameterValue(int32_t number, bool published) override;
    // The host's and the editor's write: integers and references rounded to floor(v + 0.5), meters
    // refused ("type = k_meter!"), an unchanged value dropped; otherwise the parameter target's
    // write with the sample rate as rate, not immediate.
    void setParameterValue(int32_t number, float value, bool published) override;
    // The framework's parameter manager; null when the instance runs another one.
    PX_ParaMan* getParameterManager();
    // Definition edits for the product's set-up, before a host reads the parameter list; they
    // change the manager's records in place. A missing module or parameter is logged.
    virtual void hideParameter(const char* module, const char* parameter);
    virtual void hideModuleParameters(const char* module);
    virtual void setParameterRange(const char* module, const char* parameter, float minimum, float maximum,
                                   float defaultValue);
    virtual void publishParameter(const char* module, const char* parameter, int32_t order);
    virtual void setParameterDefaultSource(const char* module, const char* parameter, const char* source);
    virtual void extendParameterMaximum(const char* module, const char* parameter, int32_t n);
    virtual void setParameterDefault(const char* module, const char* parameter, float value);
    // x from 0 to 1 over the parameter's range, then setParameterValue.
    virtual void setParameterValueNormalized(int32_t number, float normalized, bool published);
    // The value's text of the parameter's list; "n/a" without one.
    virtual const char* getParameterValueText(int32_t number, bool published);
    // A complex parameter's data (its value cell, else the module's data); null for other kinds.
    virtual void* getComplexParameterData(int32_t number);
    // A complex parameter's bytes copied (at most `capacity`), under the lock of a cell shared by
    // the instances of the process; answers the bytes copied. Readers on other threads than the
    // writer's (an editor) use it in place of the address.
    int32_t copyComplexParameterData(int32_t number, void* destination, int32_t capacity);
    // The parameter target's complex write (through the group controller when grouped).
    virtual void setComplexParameterValue(int32_t number, const void* data, int32_t length);
    // The number of value texts and the list; 0 and null without one.
    virtual int32_t getValueStrings(int32_t number, const char* const** list, bool published);
    // The value whose text equals `text`; 0 (logged) when the parameter has no such text.
    virtual int32_t getValueForValueString(int32_t number, const char* text, bool published);
    virtual int32_t getPublishedIndex(int32_t number);
    virtual int32_t getInternalIndex(int32_t published);
    // "PCore"/"PFile" without its extension, cut to size - 1 characters, into `text`; "initialize"
    // for an empty or dot name. Null without the parameter or room.
    virtual char* getPresetName(char* text, int32_t size);
    // Writes the name without its extension into "PCore"/"PFile".
    virtual void setPresetByName(const char* name);
    // The state text (led by the header line when one is given) and its length; valid until the
    // next state write. Takes the render lock.
    virtual char* getStateInfo(int32_t* length, int32_t forHost, const char* header);
    // The two-phase state cache for hosts that ask for the size first: prepare keeps a copy and
    // answers its length; fetch answers the copy, which the core keeps owning. One caller at a time.
    virtual int32_t prepareStateInfo(const char* header);
    virtual char* fetchStateInfo(int32_t* length);
    // Reads a state text (mode 0 preset, 1 host state, 2 module preset in the low byte) under the
    // render lock, clears the work buffers and resets the core. any thread, takes the render lock.
    virtual void setStateInfo(const char* text, int32_t length, int32_t mode);
    // Deprecated: logs and does nothing.
    virtual void importStateInfo(const void* data, int32_t length, int32_t mode);
    // The first record with that short name, in internal order; null when none.
    virtual ParameterInfo* findParameterInfo(const char* shortName);
    // The ParamID of the module's parameter; -1 and "ALERT: can't find param %s %s" when missing.
    virtual int32_t findParameterByName(const char* module, const char* parameter);
    // The index of the name row with that short name; -1 when none.
    virtual int32_t findModuleIndex(const char* shortName);
    // The number of a modulation source by name, with the known renames; 0 when none.
    virtual int32_t getModSourceIndex(const char* name);
    virtual void setBypassParameter(const char* shortName);
    // The host's bypass switch: the bypass parameter (an "active" switch) when there is one, else
    // the core's own bypass of the next blocks.
    virtual void setBypass(bool on);

    //--- analysis --------------------------------------------------------------------------------
    // analysisIn, analysisOut and analysisOut + 1024 (2048 floats each).
    virtual void getAnalysisBuffers(float** input, float** spectrum, float** middle);
    // inverse: analysisOut into analysisIn, else analysisIn into analysisOut (with the sign flip
    // of pluginInfo.analysisSignFlip). Same thread as the inspector that fills the buffers.
    virtual void runAnalysisFFT(bool inverse);
    // The analysis transform of 256 << index points (index 0 to 6); null outside.
    PX_RealFFT* getTransform(int32_t index) const;

    // A uniform float in [a, b) from the core's own two multiply-with-carry generators (not the
    // process-wide randomFloat). Same thread as the parameter writes that use it.
    float nextRandom(float a, float b);

    //--- timer ------------------------------------------------------------------------------------
    // One 50 ms tick: latency reports by reporting mode, the render watchdog, onIdle. Called by the
    // timer procedure; tests may call it directly.
    void tick();
    // The timer procedure: finds the core of the timer in the registry and ticks it.
    static void timerProcedure(uintptr_t timerID);
    // The core the registry holds for a timer; null when none.
    static PX_AudioMan* findTimerCore(uintptr_t timerID);
    // Tests only: the period of the timers that cores start from now on (kTimerPeriodMs until set).
    static void setTimerPeriodForTesting(uint32_t periodMs);
    // Tests only: arms the process-wide watchdog alert again.
    static void rearmWatchdogForTesting();

protected:
    //--- where later parts of the core plug in ---------------------------------------------------
    // The parameter manager (created first, the root circuit's first module); null leaves the
    // instance without one (logged).
    virtual PX_ParameterInterface* createParameterManager(int32_t axes, int32_t targetsPerAxis,
                                                          int32_t modulationRecords);
    // The parameter manager builds its table over the process record, after the blocks are placed.
    virtual void setupParameterManager(PX_ProcessDescription* processDescription);
    // The parameter manager's step after the preferences are loaded.
    virtual void finishParameterManager() {}
    // Puts the product's shared audio preferences into the record (initialisation step).
    virtual void attachSharedPreferences(PX_InstanceRecord* record);
    // "key:VALUE" of the shared audio preferences' current value of the key into `state` (size
    // bytes); false when the key is unknown.
    virtual bool getAudioPreferenceState(const char* key, char* state, int32_t size);
    // Reads the preferences file into the shared audio preferences and hands every current value
    // to setPreference; the first instance of the identifier first loads the MIDI assignment file
    // into the shared map.
    virtual void loadSharedPreferences(bool firstInstance);
    // The parameter manager takes the shared published-parameter table.
    // Hands the identifier's published numbers to the parameter manager.
    virtual void applyPublishedTable(CustomParamTable* table);
    // The parameter manager is told that the default preset is being loaded (true), then that
    // loading is over (false).
    virtual void setLoadingDefault(bool) {}

public:
    //--- state ---------------------------------------------------------------------------------------
    PX_CircuitObject* mainCircuit = nullptr;
    PX_ModuleNameRow* parameterGroups = nullptr;
    PX_ParameterInterface* paraMan = nullptr;
    PX_ParameterInterface* parameterTarget = nullptr; // where parameter writes go
    PX_AudioObject* eventChainHead = nullptr;
    PX_ProcessDescription* processDescription = nullptr;
    void* processBlock = nullptr;
    uintptr_t timerID = 0;
    std::atomic<int32_t> initState{0}; // 0 constructed, 1 initialising, 2 running
    int32_t tickCountdown = 0;
    std::atomic<int32_t> resetPending{0};
    uint64_t lastTickTime = 0; // nanoseconds of the stopwatch clock
    // Set on the creating thread, read by the timer thread: the data is stored before the function.
    std::atomic<PX_HostCallback> hostCallback{nullptr};
    std::atomic<void*> hostCallbackData{nullptr};
    std::atomic<uint8_t> latencyChanged{0};
    std::atomic<int32_t> latencySamples{0};
    std::atomic<int32_t> reportingMode{kReportEveryTick};
    int32_t currentPage = -1;
    int32_t lastParameterSet = -1;
    int32_t midiLearnTargets[kMaxMidiLearnTargets] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t numMidiLearnTargets = 0;
    int32_t numParameterGroups = 0;
    int32_t numCircuitChannels = 0;
    int32_t numModulationRecords = 0;
    int32_t numModulationCircuits = 0;
    int32_t xyCount = 0;
    int32_t xyTargets = 0;
    int32_t numModulationBuffers = 1;
    int32_t numModulationSources = 1;
    int32_t processBlockSize = 0;
    float* latencyCarryBuffers = nullptr;
    int32_t carriedOutputFrames = 0;
    int32_t carriedInputFrames = 0;
    std::atomic<uint8_t> modulationDirty{0};
    int32_t renderMode = -1;
    PX_ObjectHost* objectHost = nullptr; // the core's own host when the constructor got none
    PX_Object* attachedObjects[kMaxAttachedObjects] = {};
    PX_RealFFT* transforms[kNumTransforms] = {};
    PX_RealFFT* analysisTransform = nullptr;
    int32_t resetNesting = 0;
    float outputGain = 0.0f;
    float* analysisIn = nullptr;
    float* analysisOut = nullptr;
    PX_PluginInfo pluginInfo = {};
    char hostName[kHostNameSize] = {};
    char pluginAPI[kHostNameSize] = {};
    bool offlineRendering = false;
    float inputLevelDB = 0.0f, inputPeakDB = 0.0f, outputLevelDB = 0.0f, outputPeakDB = 0.0f;
    std::atomic<float> midiActivity{0.0f};
    // Set by the preferences on any thread, read by the block entry.
    std::atomic<int32_t> audioPreferenceValues[kNumAudioPreferences] = {};
    // The record's shared audio preferences, kept here so that the audio thread need not search the
    // instance records; set at initialisation.
    PX_PreferencesAudio* sharedPreferences = nullptr;
    PX_MidiEventQueue midiBuffer;
    boost::shared_ptr<PX_Filesystem> filesystem;
    PX_InterComObject* interCom = nullptr;
    PX_StopWatch* stopwatch = nullptr;
    PX_String preferenceTexts[5];
    int32_t randomState[2] = {0x56ca39, 0x3e174be};
    float meters[4][16] = {}; // input level, input peak, output level, output peak
    uint8_t bypassState = 0;
    ParameterInfo* bypassParameter = nullptr;
    uint8_t bypassRequested = 0;
    char* stateCache = nullptr;
    int32_t stateCacheSize = 0;
    int32_t stateCachePhase = 0;
    std::atomic<uint8_t> rendering{0};
    std::atomic<uint8_t> restoringState{0};
    std::atomic<uint32_t> stateRestoreCount{0};
    std::atomic<uint8_t> resettingFromBlock{0};
    std::recursive_mutex renderLock;
    std::atomic<bool> rateRefusalLogged{false};
    std::vector<char> hostStateText; // getStateInfo's answer; render lock held while written
    PX_SampleDelay* sampleDelays[16] = {};

    //--- block rendering (PX_AudioMan_Render.cpp, PX_AudioMan_MultiChannel.cpp) ------------------
    // The render paths that `process` chooses; nothing outside the core calls them. audio thread,
    // realtime-safe, under the render lock. processAligned16 takes blocks whose length is a multiple
    // of 16 without latency; processMultiChannel runs more than two channels with the base latency;
    // renderChunk runs the chunk renderer (renderer kind 2 and above) and answers the frames produced.
    virtual void processAligned16();
    virtual void processMultiChannel();
    virtual int32_t renderChunk();
    // Transport and swing of one chunk of `frames` frames into nextPosition, swingAdvance,
    // barCrossed and the swing fields; the caller commits position and swungPosition afterwards.
    // audio thread, realtime-safe.
    virtual void updateTransport(int32_t frames);
    // Level and peak of the first `channels` inputs (or outputs) over `frames` frames into the meter
    // arrays and the block meters in decibels; higher channels read absent (level -1, peak 0).
    // audio thread, realtime-safe.
    void updateMeters(bool outputSide, int32_t channels, int32_t frames);
    // A channel's entry of the input or output level array; -1 (absent) outside 0 to 15. any thread.
    float getInputLevel(int32_t channel) const;
    float getOutputLevel(int32_t channel) const;
    // Every float whose exponent field is 0 or 255 (zero, denormal, infinity, NaN) becomes +0.0.
    // audio thread, realtime-safe.
    static void flushDenormals(float* samples, int32_t count);
    // The latency compensation lines of the AAX adapter: addSampleDelays creates the 16 lines of 4096
    // frames (set-up thread; lines that exist are kept); writeSampleDelays stores the block's input
    // frames; readSampleDelays replaces the outputs by the inputs delayed by exactly reportedLatency
    // and sets the meters of the channels it handled to 0, the others to absent. Both audio thread,
    // realtime-safe.
    void addSampleDelays();
    void writeSampleDelays();
    void readSampleDelays();
    // Fills the per-circuit apply and restore lists and the targets of the modulation records.
    // audio thread, at the start of a block after markModulationDirty.
    virtual void buildModulationLists();
    PX_MultiChannelRenderer* getMultiChannelRenderer() { return &multiChannelRenderer; }
    // The timer's share of the render path: a block whose length was not a multiple of 16 with the
    // base latency off is followed here by the preference "BaseLatencyBuffer16", its log line and
    // "COM_LATENCY_EMERGENCY" to the editor, so that the audio thread itself never logs, locks or
    // writes a file. Called by every timer tick. timer thread, may lock.
    void runRenderTimerWork();

    PX_ChannelLayout channelLayout;
    PX_MultiChannelRenderer multiChannelRenderer;
    // Per channel the input history that a host bypass plays back delayed by reportedLatency; made
    // by reset outside a block, written by every block that is not bypassed.
    PX_SampleDelay* bypassDelays[16] = {};
    // The length of the first block that needed the base latency while it was off; 0 when none is
    // waiting for the timer.
    std::atomic<int32_t> latencyEmergency{0};
    // Set with latencyEmergency: the base-latency path runs until the preference is on.
    std::atomic<uint8_t> baseLatencyForced{0};
    // The root circuit's record as the core runs it: both channel bytes 0, render pass 2, flags 3.
    PX_ModuleRecord rootRecord;
    // The parameter manager's meter poll and CPU load go here when the manager is the framework's
    // own; looked up again whenever paraMan changes.
    PX_ParaMan* meterTarget = nullptr;
    PX_ParameterInterface* meterTargetSource = nullptr;

    //--- MIDI in the core (PX_AudioMan_Midi.cpp) -------------------------------------------------
    int32_t midiBank = 0;              // chosen by controller 0
    int32_t lastAssignedParameter = 0; // moved last by an assignment that is not "selected"; 0 none
    // Raised by setMidiProgram while it reads a program list; createMidiPrograms waits for 0 before
    // it frees an old list.
    static std::atomic<int32_t> programChangesInProgress;
    // The dispatch's copies of the assignment map and the learned assignments waiting for the timer.
    struct MidiDispatchState;
    static std::shared_ptr<MidiDispatchState> makeMidiDispatchState();
    std::shared_ptr<MidiDispatchState> midiDispatch = makeMidiDispatchState();

private:
    //--- block rendering helpers -------------------------------------------------------------------
    void resetRenderer();       // reset's step for the renderer, the bypass lines and the meter target
    void releaseSampleDelays(); // destruction's step for the delay lines
    void processBaseLatency();
    void bypassBlock();
    void writeBypassHistory(); // every block that is not bypassed, before it runs
    // The aligned path leaves the last 16 input frames of each channel in the input carries.
    void keepInputTail(const float* const* inputs, const float* const* sideChains, int32_t channels,
                       int32_t frames);
    bool prepareRootRecord();
    double firstBarLine() const;
    // Transport of one chunk; mode 0 inline (nextBar advanced), 1 multi-channel, 2 updateTransport.
    double chunkTransport(int32_t frames, double* nextBar, int mode);
    void commitChunkTransport(double swungAdvance);
    // The common end of the aligned, stereo and multi-channel paths.
    void finishBlock(uint32_t snapshot, int32_t frames, int32_t produced);
    PX_ParaMan* getMeterTarget();
    void buildProcessBlock();
    void buildModuleTables();
    void startTimer();
    static void unregisterTimer(uintptr_t id);
    void receiveInterComForCore(const char* subject, const char* body);
    void listPublishedParameters();
    void freeBlocks();
    void destroyAnalysis();
};
