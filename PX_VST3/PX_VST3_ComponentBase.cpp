/*
 * Keeps the bus lists and the reference count of PX_VST3_ComponentBase in fixed arrays indexed by
 * media type and direction. Every host-facing bus call first resolves its list through list(),
 * which turns an unknown type or direction into null, and then checks the index against the list's
 * count. The subclass fills the lists with addAudioBus and addEventBus and clears them with
 * removeAllBuses, while the host only reads them and flips their active flags. The last
 * releaseReference deletes the object.
 */
#include "PX_VST3/PX_VST3_ComponentBase.h"

#include "PX_Files/PX_String.h"

#include <bit>

namespace PX_VST3 {

// Each set bit of the arrangement mask is one speaker, so a mask with bits 0 and 1 set gives 2
// channels and a mask of 0 gives 0.
int32_t channelsOf(SpeakerArrangement arrangement) {
    return std::popcount(arrangement);
}

void copyText16(TChar* target, int32_t units, const char* text) {
    // A null target or a size below one unit is left untouched, because there is no room even for
    // the terminator.
    if (!target || units < 1) return;
    // Terminating first means a null text still leaves an empty string.
    target[0] = 0;
    if (text) multiByteToWide(target, units, text);
}

tresult PX_VST3_ComponentBase::getControllerClassId(TUID) {
    return kResultFalse;
}

tresult PX_VST3_ComponentBase::setIoMode(IoMode mode) {
    ioMode = mode;
    return kResultOk;
}

PX_VST3_ComponentBase::BusList* PX_VST3_ComponentBase::list(MediaType type, BusDirection direction) {
    // The two media types and the two directions are used directly as indices into the 2×2 array,
    // so any other value must stop here. The callers turn null into kInvalidArgument, 0 or false.
    if ((type != kAudio && type != kEvent) || (direction != kInput && direction != kOutput)) return nullptr;
    return &lists[type][direction];
}

const PX_VST3_ComponentBase::BusList* PX_VST3_ComponentBase::list(MediaType type,
                                                                  BusDirection direction) const {
    // Reuses the checked lookup of the non-const overload; nothing is written through the result.
    return const_cast<PX_VST3_ComponentBase*>(this)->list(type, direction);
}

int32_t PX_VST3_ComponentBase::getBusCount(MediaType type, BusDirection direction) {
    const BusList* buses = list(type, direction);
    return buses ? buses->count : 0;
}

tresult PX_VST3_ComponentBase::getBusInfo(MediaType type, BusDirection direction, int32_t index,
                                          BusInfo& bus) {
    const BusList* buses = list(type, direction);
    // An index counts only the buses added so far, not all kMaxBuses slots.
    if (!buses || index < 0 || index >= buses->count) return kInvalidArgument;
    bus = buses->buses[index].info;
    return kResultTrue;
}

tresult PX_VST3_ComponentBase::activateBus(MediaType type, BusDirection direction, int32_t index,
                                           TBool state) {
    BusList* buses = list(type, direction);
    if (!buses || index < 0 || index >= buses->count) return kInvalidArgument;
    // Any nonzero TBool counts as active.
    buses->buses[index].active = state != 0;
    return kResultTrue;
}

tresult PX_VST3_ComponentBase::getBusArrangement(BusDirection direction, int32_t index,
                                                 SpeakerArrangement& arrangement) {
    // Only audio buses have an arrangement, so the event list is never consulted here.
    const BusList* buses = list(kAudio, direction);
    if (!buses || index < 0 || index >= buses->count) return kInvalidArgument;
    arrangement = buses->buses[index].arrangement;
    return kResultTrue;
}

tresult PX_VST3_ComponentBase::queryComponentInterface(const TUID iid, void** object) {
    if (!object) return kInvalidArgument;
    *object = nullptr;
    // FUnknown, IPluginBase and IComponent all resolve to the same IComponent pointer, so the
    // object has one identity whichever of them is asked for.
    if (FUnknown::iid.matches(iid) || IPluginBase::iid.matches(iid) || IComponent::iid.matches(iid))
        *object = static_cast<IComponent*>(this);
    else if (IAudioProcessor::iid.matches(iid))
        *object = static_cast<IAudioProcessor*>(this);
    else
        return kNoInterface;
    // A reference is taken only on success. A miss leaves the count unchanged and the out pointer
    // null.
    addReference();
    return kResultOk;
}

uint32_t PX_VST3_ComponentBase::releaseReference() {
    const uint32_t left = references.remove();
    // After the delete, only the local count is touched, so the returned value stays valid.
    if (left == 0) delete this;
    return left;
}

bool PX_VST3_ComponentBase::addBus(MediaType type, BusDirection direction, const char* name, BusType busType,
                                   int32_t channels, SpeakerArrangement arrangement) {
    BusList* buses = list(type, direction);
    // A full list rejects the bus and leaves the list unchanged.
    if (!buses || buses->count >= kMaxBuses) return false;
    // The slot is claimed before it is filled. Resetting it with Bus{} clears whatever a bus
    // removed by removeAllBuses left there.
    Bus& bus = buses->buses[buses->count++];
    bus = Bus{};
    bus.info.mediaType = type;
    bus.info.direction = direction;
    bus.info.channelCount = channels;
    // The name is cut to the 128 units of BusInfo::name.
    copyText16(bus.info.name, 128, name);
    bus.info.busType = busType;
    // New buses start active and say so to the host through kDefaultActive.
    bus.info.flags = BusInfo::kDefaultActive;
    bus.arrangement = arrangement;
    bus.active = true;
    return true;
}

bool PX_VST3_ComponentBase::addAudioBus(BusDirection direction, const char* name, BusType type,
                                        SpeakerArrangement arrangement) {
    // The channel count follows from the arrangement, so an audio bus can never disagree with its
    // speakers.
    return addBus(kAudio, direction, name, type, channelsOf(arrangement), arrangement);
}

bool PX_VST3_ComponentBase::addEventBus(BusDirection direction, const char* name, int32_t channels) {
    // Event buses have no speakers, so their arrangement is 0 and their channel count is given
    // explicitly.
    return addBus(kEvent, direction, name, kMain, channels, 0);
}

void PX_VST3_ComponentBase::removeAllBuses() {
    // Only the counts are reset; the stale entries are overwritten by the next addBus.
    for (auto& byType : lists)
        for (BusList& buses : byType) buses.count = 0;
}

bool PX_VST3_ComponentBase::setArrangement(BusDirection direction, int32_t index,
                                           SpeakerArrangement arrangement) {
    BusList* buses = list(kAudio, direction);
    if (!buses || index < 0 || index >= buses->count) return false;
    buses->buses[index].arrangement = arrangement;
    // The channel count is kept in step with the new arrangement, so a mask with three bits set
    // gives 3 channels in getBusInfo.
    buses->buses[index].info.channelCount = channelsOf(arrangement);
    return true;
}

bool PX_VST3_ComponentBase::isBusActive(MediaType type, BusDirection direction, int32_t index) const {
    const BusList* buses = list(type, direction);
    // A bus that does not exist reads as inactive.
    return buses && index >= 0 && index < buses->count && buses->buses[index].active;
}

} // namespace PX_VST3
