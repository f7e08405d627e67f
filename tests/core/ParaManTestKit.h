// Test helpers for the parameter manager and the core's parameter access: a core that builds the
// framework's PX_ParaMan as the first module of its main circuit, a module with one parameter of every kind
// the manager treats differently, a source module, and a receiver that counts broadcasts. Blocks of the
// manager are run through its process function, as the main circuit runs it.
#pragma once

#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/core/PX_CircuitObject.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/params/PX_ParaMan.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"
#include "platform/PX_Timer.h"
#include "tests/support/PX_TestSupport.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ParaManTest {

// The parameters of Module, by index in the module.
enum : int32_t {
    kGain = 0, // float 0..100, smoothed, published
    kAngle,    // float 0..360, smoothed, wrap-around
    kMode,     // integer -5..10, published, with value texts "m-5" ...
    kMix,      // float 0..1, published with order 3500
    kLevel,    // meter 0..1
    kName,     // text of 16 bytes
    kBlob,     // complex 8 bytes, always notified
    kNoCell,   // float 0..10 without a value cell
    kRouting,  // integer 0..3, broadcast on change
    kSelectA,  // modulation-source selector
    kSelectB,  // modulation-source selector
    kLocal,    // integer 0..1, instance setting
    kHidden,   // float 0..1, not in presets
    kNumModuleParameters,
};

class Module : public PX_AudioObject {
public:
    Module(PX_AudioMan* core, const char* name) : PX_AudioObject(core, name) {
        configure(0, kNumModuleParameters, 2, 0, 0);
    }
    int32_t getStateSize() override { return 16; }
    int32_t getParameterBlockSize() override { return 4 * 32; }
    const ParameterInfo* getParameterInfo(int32_t index) override {
        static const ParameterInfo records[kNumModuleParameters] = {
            ParameterInfo("Gain", "Gain", k_float, 0, 100, 0).withFlags(0x6),
            ParameterInfo("Angle", "Angle", k_float, 0, 360, 350).withFlags(0x202),
            ParameterInfo("Mode", "Mode", k_integer, -5, 10, 0).withFlags(0x4),
            ParameterInfo("Mix", "Mix", k_float, 0, 1, 0.5f).withFlags(0x4).withValue(3500),
            ParameterInfo("Level", "Level", k_meter, 0, 1, 0),
            ParameterInfo("Name", "Name", 0x604, 0, 16, 0),
            ParameterInfo("Blob", "Blob", k_complex, 0, 8, 0).withFlags(0x80),
            ParameterInfo("NoCell", "NoCell", k_float, 0, 10, 1).withFlags(0x4),
            ParameterInfo("Route", "Routing", k_integer, 0, 3, 0).withFlags(0x20),
            ParameterInfo("SelA", "Select A", k_integer, 0, 0, 0).withFlags(0x10),
            ParameterInfo("SelB", "Select B", k_integer, 0, 0, 0).withFlags(0x10),
            ParameterInfo("Local", "Local", k_integer, 0, 1, 0).withFlags(0x8000),
            ParameterInfo("Hidden", "Hidden", k_float, 0, 1, 0.25f).withFlags(0x100),
        };
        return index >= 0 && index < kNumModuleParameters ? &records[index] : nullptr;
    }
    int32_t getChoiceList(int32_t index, const char* const** out) override {
        static const char* const texts[] = {"m-5", "m-4", "m-3", "m-2", "m-1", "m0", "m1", "m2",
                                            "m3",  "m4",  "m5",  "m6",  "m7",  "m8", "m9", "m10"};
        if (out) *out = index == kMode ? texts : nullptr;
        return index == kMode ? 16 : 0;
    }
    void* getValueCell(int32_t index) override {
        if (!parameterBlock || index == kNoCell || index < 0 || index >= kNumModuleParameters) return nullptr;
        if (index == kName) return cellBytes(8);  // 16 bytes at word 8
        if (index == kBlob) return cellBytes(12); // 8 bytes at word 12
        return static_cast<int32_t*>(parameterBlock) + (index < 8 ? index : index + 8);
    }
    float cellFloat(int32_t index) { return *static_cast<float*>(getValueCell(index)); }
    int32_t cellInt(int32_t index) { return *static_cast<int32_t*>(getValueCell(index)); }
    void parameterChanged(int32_t* index, float* value, float*) override {
        changes.push_back({*index, *value});
    }
    void complexParameterChanged(int32_t* index, const char* data, int32_t length) override {
        complexChanges.push_back({*index, std::string(data, static_cast<std::size_t>(length))});
    }

    struct Change {
        int32_t index;
        float value;
    };
    struct ComplexChange {
        int32_t index;
        std::string data;
    };
    std::vector<Change> changes;
    std::vector<ComplexChange> complexChanges;

private:
    void* cellBytes(int32_t word) { return static_cast<int32_t*>(parameterBlock) + word; }
};

// A module with `sources` modulation sources named "<long name> <i>", or by the names given.
class Sources : public PX_AudioObject {
public:
    Sources(PX_AudioMan* core, const char* name, int32_t sources, std::vector<std::string> names = {})
        : PX_AudioObject(core, name), sourceNames(std::move(names)) {
        configure(0, 0, 1, sources, 0);
    }
    int32_t getStateSize() override { return 0; }
    int32_t getParameterBlockSize() override { return 0; }
    void getModSourceName(int32_t i, PX_ModSourceInfo* out) override {
        PX_AudioObject::getModSourceName(i, out);
        if (i < static_cast<int32_t>(sourceNames.size()))
            PX_STD::Sprintf(out->name, "%s", sourceNames[i].c_str());
    }
    std::vector<std::string> sourceNames;
};

// Counts the broadcasts it receives on the core's host.
class Listener : public PX_AudioObject {
public:
    explicit Listener(PX_AudioMan* core) : PX_AudioObject(core, "Lis: Listener") { configure(0, 0, 1, 0, 0); }
    int32_t getStateSize() override { return 0; }
    int32_t getParameterBlockSize() override { return 0; }
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override {
        if (message == 11 || message == 76 || message == 77 || message == 85) {
            // The end of a state read points at the read's mode, which lives only during the call.
            const int32_t mode = message == 77 && pointer ? *static_cast<int32_t*>(pointer) : -1;
            messages.push_back({message, argument, pointer, mode});
        }
        PX_AudioObject::receive(sender, message, argument, pointer);
    }
    struct Message {
        int32_t message;
        intptr_t argument;
        void* pointer;
        int32_t mode;
    };
    std::vector<Message> messages;
};

class MeterLog : public PX_ParaMan::MeterListener {
public:
    void meterChanged(int32_t number, uint32_t value) override {
        float f;
        std::memcpy(&f, &value, sizeof(f));
        changes.push_back({number, f});
    }
    struct Change {
        int32_t number;
        float value;
    };
    std::vector<Change> changes;
};

// A core with the framework's parameter manager, a Module "Tape: Tape", a source module "Src: Sources"
// of six sources and a listener. `setUp` stands in for the product's setupAnalyser.
class Core : public PX_AudioMan {
public:
    explicit Core(int32_t modulationRecords = 0) : PX_AudioMan(nullptr, 16, modulationRecords) {}

    void createModules() override {
        tape = new Module(this, "Tape: Tape");
        addModule(tape);
        sources = new Sources(this, "Src: Sources", 6, sourceNames);
        addModule(sources);
        listener = new Listener(this);
        addModule(listener);
    }
    void setupAnalyser() override {
        ++analyserSetUps;
        if (setUp) setUp(*this);
    }
    void setMidiLearnTarget(int32_t parameter) override {
        midiCalls.push_back("learn " + std::to_string(parameter));
    }
    void addMidiLearnTarget(int32_t parameter) override {
        midiCalls.push_back("add " + std::to_string(parameter));
    }
    void removeMidiAssign(int32_t key) override { midiCalls.push_back("remove " + std::to_string(key)); }
    void clearMidiAssigns() override { midiCalls.push_back("clear"); }

    Module* tape = nullptr;
    Sources* sources = nullptr;
    Listener* listener = nullptr;
    int32_t analyserSetUps = 0;
    void (*setUp)(Core&) = nullptr;
    std::vector<std::string> sourceNames;
    std::vector<std::string> midiCalls;
};

// An initialised core on the manual timer driver.
struct Rig {
    explicit Rig(int32_t axes = 0, int32_t targets = 0, int32_t modulationRecords = 0,
                 const char* hostName = "Harness", void (*setUp)(Core&) = nullptr,
                 std::vector<std::string> sourceNames = {}) {
        PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
        core = std::make_unique<Core>(modulationRecords);
        core->setUp = setUp;
        core->sourceNames = std::move(sourceNames);
        core->setHostName(hostName);
        core->setParaManSizes(axes, targets);
        core->initialize();
        manager = core->getParameterManager();
        tape = core->tape;
    }
    // Internal number of a parameter of the tape module.
    int32_t number(int32_t index) const { return tape->getFirstParameterIndex() + index; }
    // One block of the manager, through its process function.
    void block(int32_t count = 1) {
        PX_ModuleRecord record;
        record.stateBlock = manager->getStateBlock(0);
        record.module = manager;
        PX_ProcessFunction f = manager->getProcessFunction(core->getProcessDescription());
        int32_t start = 0, chunks = 4;
        for (int32_t i = 0; i < count; ++i) f(&start, &chunks, &record, core->getProcessDescription());
    }
    std::unique_ptr<Core> core;
    PX_ParaMan* manager = nullptr;
    Module* tape = nullptr;
};

} // namespace ParaManTest
