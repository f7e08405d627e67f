// The scripted AAX host of the tests: the host-side objects the plug-in calls (controller,
// collection, effect and component descriptors, property maps, MIDI nodes, transport), each
// recording what it was told, and an instance driven as a host drives one: describe, create
// through the registered procedure, initialise, fill the private data, run the algorithm on
// blocks, uninitialise, delete. The core's timers run on the manual driver.
#pragma once

#include "PX_AAX/PX_AAX_Entry.h"
#include "PX_AAX/PX_AAX_Parameters.h"
#include "tests/support/PX_TestSupport.h"

#include "platform/PX_Timer.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace PX_Test {

// Scripted host controller: GetSampleRate answers from `sampleRate` unless `giveRate` is cleared,
// PostPacket keeps a copy of each accepted post, and SetSignalLatency keeps every latency in call
// order.
class ScriptedController : public AAX_IController {
public:
    // A copy of one posted packet, so the plug-in's buffer may change after PostPacket returns
    // without changing what the test sees.
    struct Packet {
        AAX_CFieldIndex field;
        std::vector<uint8_t> bytes;
    };
    AAX_Result GetSampleRate(float* rate) const override {
        // Fails when `giveRate` is false or `rate` is null, and in both cases leaves `*rate`
        // unwritten.
        if (!giveRate || !rate) return AAX_ERROR_NULL_OBJECT;
        *rate = sampleRate;
        return AAX_SUCCESS;
    }
    AAX_Result PostPacket(AAX_CFieldIndex field, const void* data, uint32_t size) override {
        // A refused post is not recorded, so `packets` holds only posts that returned success.
        if (refusePosts) return AAX_ERROR_NULL_OBJECT;
        const auto* bytes = static_cast<const uint8_t*>(data);
        // Copies exactly `size` bytes from `data`; a size of 0 records an empty byte vector for
        // that field.
        packets.push_back({field, std::vector<uint8_t>(bytes, bytes + size)});
        return AAX_SUCCESS;
    }
    AAX_Result SetSignalLatency(int32_t samples) override {
        // Repeated calls are all kept in order, so a test can see how many latency reports were
        // made and the last one.
        latencies.push_back(samples);
        return AAX_SUCCESS;
    }

    float sampleRate = 48000.0f;
    bool giveRate = true;
    bool refusePosts = false;
    std::vector<Packet> packets;
    std::vector<int32_t> latencies;
};

// Property map: adding the same property twice keeps only the later value.
class ScriptedPropertyMap : public AAX_IPropertyMap {
public:
    AAX_Result AddProperty(uint32_t property, int32_t value) override {
        properties[property] = value;
        return AAX_SUCCESS;
    }
    std::map<uint32_t, int32_t> properties;
};

// What one component was told, kept when the effect adds it.
struct ComponentRecord {
    // A field added twice keeps only the description from the later call.
    std::map<AAX_CFieldIndex, std::string> fields; // field -> what it is
    std::map<AAX_CFieldIndex, std::vector<AAX_CTypeID>> meters;
    // For example, type value 2, name "MIDI" and mask 65535 give "2:MIDI:65535".
    std::map<AAX_CFieldIndex, std::string> midiNodes; // field -> "type:name:mask"
    std::map<AAX_CFieldIndex, int32_t> privateSizes;
    // Stays null until AddProcessProc_Native is called, so a component that never registers a
    // callback has no proc to run.
    AAX_CProcessProc proc = nullptr;
    std::map<uint32_t, int32_t> properties;
};

class ScriptedComponent : public AAX_IComponentDescriptor {
public:
    AAX_Result Clear() override {
        // Resets the whole record, including the callback and its properties; property maps
        // already handed out stay owned and valid.
        record = ComponentRecord{};
        return AAX_SUCCESS;
    }
    AAX_Result AddAudioIn(AAX_CFieldIndex f) override { return add(f, "audio in"); }
    AAX_Result AddAudioOut(AAX_CFieldIndex f) override { return add(f, "audio out"); }
    AAX_Result AddAudioBufferLength(AAX_CFieldIndex f) override { return add(f, "buffer length"); }
    AAX_Result AddSideChainIn(AAX_CFieldIndex f) override { return add(f, "side chain"); }
    AAX_Result AddMeters(AAX_CFieldIndex f, const AAX_CTypeID* ids, uint32_t count) override {
        // Copies `count` IDs from `ids`; a count of 0 records an empty list for the field.
        record.meters[f].assign(ids, ids + count);
        return add(f, "meters");
    }
    AAX_Result AddDataInPort(AAX_CFieldIndex f, uint32_t packetSize, int32_t portType) override {
        return add(f, "data port " + std::to_string(packetSize) + " type " + std::to_string(portType));
    }
    AAX_Result AddMIDINode(AAX_CFieldIndex f, MIDINodeType type, const char* name, uint32_t mask) override {
        record.midiNodes[f] = std::to_string(type) + ":" + name + ":" + std::to_string(mask);
        return add(f, "midi");
    }
    AAX_Result AddPrivateData(AAX_CFieldIndex f, int32_t size, int32_t options) override {
        record.privateSizes[f] = size;
        // The size goes to `privateSizes`, and the options value is part of the field description;
        // for example, options 0 give "private 0".
        return add(f, "private " + std::to_string(options));
    }
    AAX_IPropertyMap* NewPropertyMap() override {
        // The component owns each map, and `unique_ptr` keeps its address fixed as the vector
        // grows, so the returned pointer lives as long as the component.
        maps.push_back(std::make_unique<ScriptedPropertyMap>());
        return maps.back().get();
    }
    AAX_Result AddProcessProc_Native(AAX_CProcessProc proc, AAX_IPropertyMap* properties) override {
        record.proc = proc;
        // Copies the properties as they stand at this call, so properties added to the map later
        // are not in the record.
        record.properties = static_cast<ScriptedPropertyMap*>(properties)->properties;
        return AAX_SUCCESS;
    }

    ComponentRecord record;

private:
    AAX_Result add(AAX_CFieldIndex f, const std::string& what) {
        record.fields[f] = what;
        return AAX_SUCCESS;
    }
    std::vector<std::unique_ptr<ScriptedPropertyMap>> maps;
};

class ScriptedEffect : public AAX_IEffectDescriptor {
public:
    struct Meter {
        AAX_CTypeID id;
        std::string name;
        std::map<uint32_t, int32_t> properties;
    };
    // Components are owned here with stable addresses; the descriptor pointer stays valid for the
    // effect's lifetime.
    AAX_IComponentDescriptor* NewComponentDescriptor() override {
        components.push_back(std::make_unique<ScriptedComponent>());
        return components.back().get();
    }
    AAX_Result AddComponent(AAX_IComponentDescriptor* component) override {
        // Keeps a snapshot of the record, in AddComponent order; AaxInstance relies on this order,
        // with index 0 as mono and index 1 as stereo.
        added.push_back(static_cast<ScriptedComponent*>(component)->record);
        return AAX_SUCCESS;
    }
    AAX_Result AddName(const char* text) override {
        names.push_back(text);
        return AAX_SUCCESS;
    }
    AAX_Result AddCategory(uint32_t bits) override {
        categories.push_back(bits);
        return AAX_SUCCESS;
    }
    AAX_Result AddProcPtr(void* proc, ProcID id) override {
        // Keyed by proc ID; registering the same ID again replaces the earlier pointer.
        procs[id] = proc;
        return AAX_SUCCESS;
    }
    AAX_IPropertyMap* NewPropertyMap() override {
        maps.push_back(std::make_unique<ScriptedPropertyMap>());
        return maps.back().get();
    }
    AAX_Result AddMeterDescription(AAX_CTypeID id, const char* name, AAX_IPropertyMap* properties) override {
        // Like AddComponent, this keeps a snapshot of the map's properties at this call.
        meters.push_back({id, name, static_cast<ScriptedPropertyMap*>(properties)->properties});
        return AAX_SUCCESS;
    }

    std::vector<std::string> names;
    std::vector<uint32_t> categories;
    std::vector<ComponentRecord> added;
    std::map<int32_t, void*> procs;
    std::vector<Meter> meters;

private:
    std::vector<std::unique_ptr<ScriptedComponent>> components;
    std::vector<std::unique_ptr<ScriptedPropertyMap>> maps;
};

class ScriptedCollection : public AAX_ICollection {
public:
    AAX_IEffectDescriptor* NewDescriptor() override {
        descriptors.push_back(std::make_unique<ScriptedEffect>());
        return descriptors.back().get();
    }
    AAX_Result AddEffect(const char* id, AAX_IEffectDescriptor* descriptor) override {
        // Stores the descriptor as a raw pointer; the descriptor is owned by `descriptors`, so the
        // pointer is valid while the collection lives.
        effects.emplace_back(id, static_cast<ScriptedEffect*>(descriptor));
        return AAX_SUCCESS;
    }
    AAX_Result SetManufacturerName(const char* name) override {
        manufacturer = name;
        return AAX_SUCCESS;
    }
    AAX_Result AddPackageName(const char* name) override {
        packages.push_back(name);
        return AAX_SUCCESS;
    }
    AAX_Result SetPackageVersion(uint32_t v) override {
        version = v;
        return AAX_SUCCESS;
    }

    std::vector<std::pair<std::string, ScriptedEffect*>> effects;
    std::string manufacturer;
    std::vector<std::string> packages;
    uint32_t version = 0;

private:
    std::vector<std::unique_ptr<ScriptedEffect>> descriptors;
};

// Scripted transport: every getter returns the matching field, or AAX_ERROR_NULL_OBJECT when
// `given` is false or the out-pointer is null.
class ScriptedTransport : public AAX_ITransport {
public:
    AAX_Result GetCurrentTempo(double* bpm) const override { return give(bpm, tempo); }
    AAX_Result GetCurrentTickPosition(int64_t* t) const override { return give(t, ticks); }
    AAX_Result GetTicksPerQuarter(uint32_t* t) const override { return give(t, ticksPerQuarter); }
    AAX_Result GetCurrentMeter(int32_t* n, int32_t* d) const override {
        // The numerator's result is dropped, so the returned code reflects only the denominator.
        give(n, numerator);
        return give(d, denominator);
    }
    AAX_Result GetCurrentNativeSampleLocation(int64_t* l) const override { return give(l, location); }
    // The unshown fourth argument is ignored, and the returned code reflects only `display`.
    AAX_Result GetBarBeatPosition(int32_t* bar, int32_t* beat, int64_t* display, int64_t) const override {
        give(bar, bars);
        give(beat, beats);
        return give(display, displayTicks);
    }

    bool given = true;
    double tempo = 120.0;
    int64_t ticks = 0, location = 0, displayTicks = 0;
    uint32_t ticksPerQuarter = 960;
    int32_t numerator = 4, denominator = 4, bars = 1, beats = 1;

private:
    template <class T>
    AAX_Result give(T* target, T value) const {
        // On failure, nothing is written to `*target`.
        if (!given || !target) return AAX_ERROR_NULL_OBJECT;
        *target = value;
        return AAX_SUCCESS;
    }
};

// A MIDI node with room for its posts made up front, so that the algorithm's posts allocate nothing.
class ScriptedMidiNode : public AAX_IMIDINode {
public:
    // With 4096 slots reserved, posts up to that capacity never reallocate.
    ScriptedMidiNode() { posted.reserve(4096); }
    AAX_CMidiStream* GetNodeBuffer() override {
        // The size is refreshed on each call, so a test can change `packets` between blocks; the
        // buffer points into `packets` and stays valid only until `packets` reallocates.
        stream.mBufferSize = static_cast<uint32_t>(packets.size());
        stream.mBuffer = packets.data();
        return &stream;
    }
    AAX_Result PostMIDIPacket(AAX_CMidiPacket* packet) override {
        // Posts beyond capacity are dropped but still return success.
        if (posted.size() < posted.capacity()) posted.push_back(*packet);
        return AAX_SUCCESS;
    }
    AAX_ITransport* GetTransport() override { return &transport; }

    std::vector<AAX_CMidiPacket> packets, posted;
    ScriptedTransport transport;

private:
    AAX_CMidiStream stream{};
};

// One instance as the host runs it: described, created by the registered procedure of the first
// effect, initialised with the controller, its private data filled, ready for blocks.
struct AaxInstance {
    AaxInstance() {
        // The manual driver is set before the instance is created, so the core's timers start
        // under it.
        PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
        // The description must yield exactly one effect; `procs.at(0)` throws if no proc was
        // registered under ID 0.
        BOOST_REQUIRE_EQUAL(GetEffectDescriptions(&collection), AAX_SUCCESS);
        BOOST_REQUIRE_EQUAL(collection.effects.size(), 1u);
        effect = collection.effects[0].second;
        const auto create = reinterpret_cast<AAX_CreateProc>(effect->procs.at(0));
        model.reset(static_cast<PX_AAX_Parameters*>(create()));
        BOOST_REQUIRE(model);
        BOOST_REQUIRE_EQUAL(model->Initialize(&controller), AAX_SUCCESS);
        BOOST_REQUIRE(model->getCore());
        // Runs only after Initialize, because ResetFieldData needs the initialised model.
        resetFields();
    }
    ~AaxInstance() {
        // Uninitialize runs before the model is deleted; afterwards the thread driver is restored
        // for code that runs after this instance.
        if (model) model->Uninitialize();
        model.reset();
        PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Thread);
    }

    // The private blocks at the sizes the stereo component declared, filled by the data model.
    void resetFields() {
        // Needs at least two added components, with the stereo one second; `at` throws if either
        // field size was not declared.
        const ComponentRecord& stereo = effect->added.at(1);
        coreBlock.assign(static_cast<std::size_t>(stereo.privateSizes.at(PX_AAX::kFieldCore)), 0);
        delayBlock.assign(static_cast<std::size_t>(stereo.privateSizes.at(PX_AAX::kFieldBypassDelays)), 0);
        // Only the core field's result is checked; the bypass-delay field's return value is
        // ignored.
        BOOST_REQUIRE_EQUAL(model->ResetFieldData(PX_AAX::kFieldCore, coreBlock.data(),
                                                  static_cast<uint32_t>(coreBlock.size())),
                            AAX_SUCCESS);
        model->ResetFieldData(PX_AAX::kFieldBypassDelays, delayBlock.data(),
                              static_cast<uint32_t>(delayBlock.size()));
    }

    // The context of this instance over the given channel arrays.
    PX_AAX_AlgorithmContext context(float* const* inputs, float* const* outputs) {
        // Value-initialised, so any context member not set below is zero or null.
        PX_AAX_AlgorithmContext c{};
        c.bypass = &bypassWord;
        c.midiIn = &midiIn;
        c.midiOut = &midiOut;
        c.midiTransport = &transportNode;
        // Points at the storage of the private blocks that ResetFieldData filled, read with the
        // context's pointer types.
        c.core = reinterpret_cast<PX_AudioMan* const*>(coreBlock.data());
        c.inputs = inputs;
        c.outputs = outputs;
        // These are pointers into this instance, so a context is valid only while the instance
        // lives, and it sees the `frames` that `run` sets.
        c.bufferLength = &frames;
        c.sideChain = &sideChainIndex;
        c.bypassDelays = reinterpret_cast<PX_SampleDelay* const*>(delayBlock.data());
        return c;
    }

    // One block through the component's callback (stereo: component 1, mono: component 0).
    void run(bool stereo, int32_t n, float* const* inputs, float* const* outputs) {
        frames = n;
        PX_AAX_AlgorithmContext c = context(inputs, outputs);
        // A single-entry array, passed as begin and end, so the callback processes exactly one
        // instance.
        PX_AAX_AlgorithmContext* instances[1] = {&c};
        // `at` throws if the chosen component is missing; `proc` is null if that component never
        // registered a callback.
        effect->added.at(stereo ? 1 : 0).proc(instances, instances + 1);
    }

    // Declared first, so it is constructed before every other member and destroyed after them.
    LogCapture log;
    ScriptedCollection collection;
    ScriptedEffect* effect = nullptr;
    ScriptedController controller;
    // The destructor resets this explicitly, so the model is gone before the collection and
    // controller it was made from and used with.
    std::unique_ptr<PX_AAX_Parameters> model;
    std::vector<uint8_t> coreBlock, delayBlock;
    int32_t bypassWord = 0, frames = 0, sideChainIndex = 0;
    // The algorithm reads incoming packets from `midiIn`, posts to `midiOut`, and gets transport
    // state through `transportNode`.
    ScriptedMidiNode midiIn, midiOut, transportNode;
};

} // namespace PX_Test
