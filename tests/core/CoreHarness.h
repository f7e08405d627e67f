// A host adapter in miniature for the plug-in core: it creates, sets up, runs and deletes a core
// the way every adapter does (create the product's core for a plug-in identifier, host and
// interface names, initialize, host callback, blocks, shut-down). The core it drives stands in for
// the product: it names itself "Marlo" 1.3.0, builds a small module chain, and carries a parameter
// manager that is just enough to number the modules' parameters ("PCore" with "PAGE" among them).
// The core's timer runs on the manual timer driver, so tests tick it with advanceManualTimers.
#pragma once

#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/core/PX_CircuitObject.h"
#include "PlexarFrame/core/PX_InstanceRecs.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/params/PX_ParameterInterface.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"
#include "platform/PX_Timer.h"
#include "tests/core/ParameterTableKit.h"
#include "tests/support/PX_TestSupport.h"

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace CoreHarness {

constexpr uint32_t kMarloID = PX_FourCC("nvMR");

// The parameter manager of the harness: "PCore: Core" with the own parameters "PAGE" (integer
// 0 to 127) and "Level" (float 0 to 1); writes go into the owning module's value cell.
class ParaMan : public PX_ParameterInterface {
public:
    explicit ParaMan(PX_AudioMan* core) : PX_ParameterInterface(core, "PCore: Core") {
        configure(kTypeCoreModule, 2, 2, 0, 0);
    }

    int32_t getStateSize() override { return 16; }
    int32_t getParameterBlockSize() override { return 8; }
    const ParameterInfo* getParameterInfo(int32_t index) override {
        static const ParameterInfo records[2] = {
            ParameterInfo("PAGE", "Page", k_integer, 0.0f, 127.0f, 0.0f),
            ParameterInfo("Level", "Level", k_float, 0.0f, 1.0f, 0.5f),
        };
        return index >= 0 && index < 2 ? &records[index] : nullptr;
    }
    void* getValueCell(int32_t index) override {
        return parameterBlock && index >= 0 && index < 2 ? static_cast<int32_t*>(parameterBlock) + index
                                                         : nullptr;
    }

    // The table over the whole module tree, in module order.
    void buildTable(PX_AudioObject* root) {
        table.clear();
        owners.clear();
        CoreTest::collectParameters(root, table, owners);
    }

    void setParameter(int32_t number, float value, float, bool) override {
        writes.push_back({number, value});
        if (number < 0 || number >= static_cast<int32_t>(table.size())) return;
        const ParameterInfo& info = table[number];
        if (void* cell = owners[number]->getValueCell(info.indexInModule)) {
            if (info.getKind() == k_integer)
                *static_cast<int32_t*>(cell) = static_cast<int32_t>(value);
            else
                *static_cast<float*>(cell) = value;
        }
    }
    float valueOf(int32_t number) {
        if (number < 0 || number >= static_cast<int32_t>(table.size())) return 0.0f;
        const ParameterInfo& info = table[number];
        void* cell = owners[number]->getValueCell(info.indexInModule);
        if (!cell) return 0.0f;
        return info.getKind() == k_integer ? static_cast<float>(*static_cast<int32_t*>(cell))
                                           : *static_cast<float*>(cell);
    }
    void setParameterValueComplex(int32_t, const void*, int32_t) override {}
    char* writeStateInfo(int32_t* length, int32_t, const char*) override {
        if (length) *length = 0;
        return nullptr;
    }
    bool readStateInfo(const char*, int32_t, int32_t) override { return true; }
    void* getBinaryState(int32_t* size) override {
        if (size) *size = 0;
        return nullptr;
    }
    void setBinaryState(const void*) override {}

    struct Write {
        int32_t number;
        float value;
    };
    std::vector<ParameterInfo> table;
    std::vector<PX_AudioObject*> owners;
    std::vector<Write> writes;
};

// A module of the product's chain: two channels, a "Gain" parameter, a MIDI chain member; its
// process function multiplies its channels by the gain and counts its calls.
class ChainModule : public PX_AudioObject {
public:
    ChainModule(PX_AudioMan* core, const char* name) : PX_AudioObject(core, name) {
        configure(kTypeMidiChain, 1, 2, 0, 0);
    }
    int32_t getStateSize() override { return 32; }
    int32_t getParameterBlockSize() override { return 4; }
    const ParameterInfo* getParameterInfo(int32_t index) override {
        static const ParameterInfo gain("Gain", "Gain", k_float, 0.0f, 2.0f, 1.0f);
        return index == 0 ? &gain : nullptr;
    }
    void* getValueCell(int32_t index) override { return index == 0 ? parameterBlock : nullptr; }
    void reset() override { ++resets; }
    void receiveEvent(int32_t type, int32_t id, float v1, float v2, uint32_t time) override {
        events.push_back({type, id, v1, v2, time});
    }
    void process(int32_t* startChunk, int32_t* numChunks, PX_ModuleRecord* record,
                 PX_ProcessDescription* pd) override {
        ++processCalls;
        const float gain = parameterBlock ? *static_cast<float*>(parameterBlock) : 1.0f;
        for (int32_t c = 0; c < numChannels; ++c) {
            float* w = pd->workBuffers + (record->inChannel + c) * 64 + 16 * *startChunk;
            for (int32_t f = 0; f < 16 * *numChunks; ++f) w[f] *= gain;
        }
    }

    struct Event {
        int32_t type, id;
        float v1, v2;
        uint32_t time;
    };
    int32_t resets = 0;
    int32_t processCalls = 0;
    std::vector<Event> events;
};

// What the host was told through its callback.
struct HostCall {
    int32_t code, value;
    bool operator==(const HostCall& o) const { return code == o.code && value == o.value; }
    friend std::ostream& operator<<(std::ostream& out, const HostCall& c) {
        return out << "(" << c.code << ", " << c.value << ")";
    }
};

// The shared audio preferences live in the instance record until the library unloads. In a test
// program that would carry one test's options into the next, and leave the record pointing at an
// object a preferences test destroys by product name; so when the last harness core of an
// identifier is gone, its record lets go of them, as at unload. A base listed before PX_AudioMan,
// so that it runs after the core's destructor has counted the instance out.
class SharedPreferencesRelease {
public:
    SharedPreferencesRelease() = default;
    SharedPreferencesRelease(const SharedPreferencesRelease&) = delete;
    SharedPreferencesRelease& operator=(const SharedPreferencesRelease&) = delete;
    ~SharedPreferencesRelease() {
        PX_InstanceRecord* record = PX_InstanceRecs::find(releaseID);
        if (!record || record->instanceCount > 0 || !record->preferences) return;
        if (record->releasePreferences) record->releasePreferences(record->preferences);
        record->preferences = nullptr;
    }

protected:
    uint32_t releaseID = 0;
};

// The product's core as the harness builds it.
class Core : private SharedPreferencesRelease, public PX_AudioMan {
public:
    // The product's constructor: (no host, 16 circuit channels, 0 modulation records), the plug-in
    // definition, names and version, the file system.
    explicit Core(uint32_t pluginID = kMarloID, bool withFilesystem = true) : PX_AudioMan(nullptr, 16, 0) {
        releaseID = pluginID;
        selectPluginDefinition(pluginID);
        std::strcpy(pluginInfo.componentName, "Marlo");
        std::strcpy(pluginInfo.makerName, "navo");
        std::strcpy(pluginInfo.productName, "Marlo");
        pluginInfo.version = 0x10300;
        PX_STD::Sprintf(pluginInfo.pluginName, "Marlo %s", "1.3.0");
        if (withFilesystem) createFilesystem();
    }

    //--- the product's hooks -----------------------------------------------------------------
    void createModules() override {
        calls.push_back("createModules");
        tape = new ChainModule(this, "Tape: Tape");
        addModule(tape);
        inspector = new ChainModule(this, "Insp1: Inspector1");
        addModule(inspector);
    }
    void postInitialize() override { calls.push_back("postInitialize"); }
    void onIdle(float ms) override { idles.push_back(ms); }
    bool loadPreset(const char* path) override {
        presetsLoaded.push_back(path ? path : "");
        return true;
    }
    void loadSharedPreferences(bool firstInstance) override {
        calls.push_back(firstInstance ? "loadSharedPreferences first" : "loadSharedPreferences");
    }
    void setLoadingDefault(bool on) override { calls.push_back(on ? "defaultOn" : "defaultOff"); }
    void setPreference(const char* key, const char* value) override {
        preferencesSet.push_back(std::string(key) + "=" + value);
    }
    bool getAudioPreferenceState(const char* key, char* state, int32_t size) override {
        if (std::strcmp(key, "SmoothMidiCtrls") != 0) return false;
        PX_STD::Sprintf(state, size, "%s:%s", key, "LIGHT");
        return true;
    }
    void handleMidiEvent(int32_t channel, int32_t controller, int32_t value, uint32_t time) override {
        controllers.push_back({channel, controller, value, static_cast<int32_t>(time)});
    }
    bool setMidiProgram(int32_t program, char*) override {
        programs.push_back(program);
        return programAnswer;
    }

    //--- the parameter manager -------------------------------------------------------------
    PX_ParameterInterface* createParameterManager(int32_t, int32_t, int32_t) override {
        calls.push_back("createParameterManager");
        manager = new ParaMan(this);
        return manager;
    }
    void setupParameterManager(PX_ProcessDescription* pd) override {
        calls.push_back(pd ? "setupParameterManager" : "setupParameterManager without record");
        if (manager && mainCircuit) manager->buildTable(mainCircuit);
    }
    void finishParameterManager() override { calls.push_back("finishParameterManager"); }

    //--- the parameter provider ------------------------------------------------------------------
    ParameterInfo* getParameterInfo(int32_t number, bool) override {
        if (!manager || number < 0 || number >= static_cast<int32_t>(manager->table.size())) return nullptr;
        return &manager->table[number];
    }
    int32_t getNumParameters(bool) override {
        return manager ? static_cast<int32_t>(manager->table.size()) : 0;
    }
    int32_t getNumInternalParameters() override { return getNumParameters(false); }
    int32_t getNumParameterGroups() override { return numParameterGroups; }
    PX_ModuleNameRow* findParameterGroup(const char* name) override {
        for (int32_t i = 0; i < numParameterGroups; ++i)
            if (std::strlen(name) <= sizeof(parameterGroups[i].shortName) &&
                std::strncmp(parameterGroups[i].shortName, name, sizeof(parameterGroups[i].shortName)) == 0)
                return &parameterGroups[i];
        return nullptr;
    }
    PX_ModuleNameRow* getParameterGroup(int32_t index) override {
        return index >= 0 && index < numParameterGroups ? &parameterGroups[index] : nullptr;
    }
    bool hasBypassParameter() override { return false; }
    float getParameterValue(int32_t number, bool) override {
        return manager ? manager->valueOf(number) : 0.0f;
    }
    void setParameterValue(int32_t number, float value, bool) override {
        if (parameterTarget) parameterTarget->setParameter(number, value, 44100.0f, false);
    }

    ParaMan* manager = nullptr;
    ChainModule* tape = nullptr;
    ChainModule* inspector = nullptr;
    std::vector<std::string> calls;
    std::vector<float> idles;
    std::vector<std::string> presetsLoaded;
    std::vector<std::string> preferencesSet;
    struct Controller {
        int32_t channel, controller, value, time;
    };
    std::vector<Controller> controllers;
    std::vector<int32_t> programs;
    bool programAnswer = false;
};

// The adapter: creates an instance in the adapters' order and records the host callbacks.
class Adapter {
public:
    // Creating an instance: the product's core, the two names (after initialize under AAX),
    // initialize, the host callback. The core's timer runs on the manual driver.
    explicit Adapter(const char* hostName = "Harness", const char* api = "VST3",
                     uint32_t pluginID = kMarloID) {
        PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
        core = std::make_unique<Core>(pluginID);
        const bool aax = std::strcmp(api, "AAX") == 0;
        if (!aax) {
            core->setHostName(hostName);
            core->setPluginAPI(api);
        }
        core->initialize();
        if (aax) {
            core->setHostName(hostName);
            core->setPluginAPI(api);
        }
        core->setHostCallback(&Adapter::callback, this);
    }
    // Shut-down: the adapter writes the MIDI bank cache and deletes the core.
    ~Adapter() { shutDown(); }
    Adapter(const Adapter&) = delete;
    Adapter& operator=(const Adapter&) = delete;

    void shutDown() {
        if (!core) return;
        core->writeMidiBankCache();
        core.reset();
    }

    // A sample-rate change as the adapters make it: the rate fields of the record, then reset.
    void setSampleRate(double rate) {
        PX_ProcessDescription* pd = core->getProcessDescription();
        pd->setSampleRate(rate);
        core->reset();
    }

    // One block: frame count, channel pointers (a mono bus repeats its channel), transport, then
    // the core's process.
    void runBlock(float* const* inputs, float* const* outputs, int32_t channels, int32_t frames,
                  double position = 0.0) {
        PX_ProcessDescription* pd = core->getProcessDescription();
        pd->numSamples = frames;
        for (int32_t c = 0; c < PX_ProcessDescription::kMaxChannels; ++c) {
            pd->inputs[c] = c < channels && inputs ? inputs[c] : nullptr;
            pd->outputs[c] = c < channels && outputs ? outputs[c] : nullptr;
        }
        pd->tempo = 120.0;
        pd->quartersPerBar = 4.0f;
        pd->setCurrentQuarter(position, 0.0);
        core->process();
    }

    // Ticks of the core's 50 ms timer.
    static int32_t tick(int32_t ticks = 1) {
        return PX_Platform::advanceManualTimers(static_cast<uint32_t>(ticks) * PX_AudioMan::kTimerPeriodMs);
    }

    std::unique_ptr<Core> core;
    std::vector<HostCall> hostCalls;

private:
    static void callback(int32_t code, int32_t value, void* data) {
        static_cast<Adapter*>(data)->hostCalls.push_back({code, value});
    }
};

} // namespace CoreHarness
