// PX_VST3_ComponentBase: the small base under the VST 3 processor: the reference count, the answers
// of queryInterface for the component's own interfaces, and the bus lists (audio and event buses
// in both directions, each with its name, type, channel count and active flag, and the speaker
// arrangement of every audio bus). A host reads and switches buses through getBusCount, getBusInfo,
// activateBus, setIoMode and getBusArrangement; the subclass declares the buses in initialize.
// The bus lists are fixed arrays: nothing here allocates. Host's main thread, except addRef and
// release (any thread).
#pragma once

#include "PX_VST3/PX_VST3_Interfaces.h"

#include <atomic>
#include <cstdint>

namespace PX_VST3 {

// Writes UTF-8 text as UTF-16 into `target` of `units` units, cut at a whole character and
// always terminated.
void copyText16(TChar* target, int32_t units, const char* text);

// The number of speakers (channels) of an arrangement.
int32_t channelsOf(SpeakerArrangement arrangement);

// A reference count that starts at 1 (the creator's reference).
class RefCount {
public:
    uint32_t add() { return count.fetch_add(1, std::memory_order_relaxed) + 1; }
    // The count after the release; 0 means the caller deletes the object.
    uint32_t remove() { return count.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    uint32_t current() const { return count.load(std::memory_order_relaxed); }

private:
    std::atomic<uint32_t> count{1};
};

class PX_VST3_ComponentBase : public IComponent, public IAudioProcessor {
public:
    static constexpr int32_t kMaxBuses = 4; // per media type and direction

    PX_VST3_ComponentBase() = default;
    virtual ~PX_VST3_ComponentBase() = default;
    PX_VST3_ComponentBase(const PX_VST3_ComponentBase&) = delete;
    PX_VST3_ComponentBase& operator=(const PX_VST3_ComponentBase&) = delete;

    //--- from IComponent ---------------------------------------------------------------------
    // The object is its own edit controller: no separate controller class.
    tresult getControllerClassId(TUID classId) override;
    tresult setIoMode(IoMode mode) override;
    int32_t getBusCount(MediaType type, BusDirection direction) override;
    tresult getBusInfo(MediaType type, BusDirection direction, int32_t index, BusInfo& bus) override;
    tresult activateBus(MediaType type, BusDirection direction, int32_t index, TBool state) override;

    //--- from IAudioProcessor ----------------------------------------------------------------
    tresult getBusArrangement(BusDirection direction, int32_t index,
                              SpeakerArrangement& arrangement) override;

protected:
    // FUnknown, IPluginBase, IComponent and IAudioProcessor of this object into `object` with a
    // reference taken; kNoInterface (and null) for any other identifier.
    tresult queryComponentInterface(const TUID iid, void** object);
    uint32_t addReference() { return references.add(); }
    // Deletes the object with its last reference.
    uint32_t releaseReference();

    // Appends a bus; false when the list of that type and direction is full.
    bool addAudioBus(BusDirection direction, const char* name, BusType type, SpeakerArrangement arrangement);
    bool addEventBus(BusDirection direction, const char* name, int32_t channels);
    void removeAllBuses();
    // The arrangement of an audio bus, and with it its channel count; false when there is no such
    // bus.
    bool setArrangement(BusDirection direction, int32_t index, SpeakerArrangement arrangement);
    bool isBusActive(MediaType type, BusDirection direction, int32_t index) const;

private:
    struct Bus {
        BusInfo info;
        SpeakerArrangement arrangement;
        bool active;
    };
    struct BusList {
        Bus buses[kMaxBuses];
        int32_t count = 0;
    };
    BusList* list(MediaType type, BusDirection direction);
    const BusList* list(MediaType type, BusDirection direction) const;
    bool addBus(MediaType type, BusDirection direction, const char* name, BusType busType, int32_t channels,
                SpeakerArrangement arrangement);

    RefCount references;
    BusList lists[2][2] = {}; // [media type][direction]
    IoMode ioMode = 0;
};

} // namespace PX_VST3
