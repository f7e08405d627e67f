/*
 * The core's construction and host wiring, host notification, parameter lookup by module, its
 * random numbers, and the MIDI entry point with its queue. receiveEvent filters incoming events
 * and either writes parameter events straight to parameterTarget or queues them in midiBuffer. The
 * audio thread then calls swapMidiBuffers, dispatchMidiEvents and carryMidiEvents, which only
 * forward to the queue.
 */
#include "PX_AudioMan.h"

#include "PX_ObjectHost.h"
#include "PX_ParameterInterface.h"
#include "PX_ProcessDescription.h"
#include "PX_STD.h"
#include "PX_Types.h"

#include <bit>
#include <cstring>

PX_AudioMan::PX_AudioMan(PX_ObjectHost* givenHost, int32_t circuitChannels, int32_t modulationRecords)
    : numCircuitChannels(circuitChannels), numModulationRecords(modulationRecords) {
    // The mask is set before registering: the host records it at registration, and broadcasts to
    // the core select it by this mask.
    typeMask = kTypeAudioMan;
    // receiveEvent compares hostName with strcmp, so it is given a terminated default here.
    std::strcpy(hostName, "unknown");
    if (!givenHost) {
        objectHost = new PX_ObjectHost(100, "AudioHost");
        givenHost = objectHost;
    }
    setHost(givenHost);
}

PX_AudioMan::~PX_AudioMan() {
    // Only a host created by the constructor is released; a given host is left to its owner.
    // setHost(nullptr) runs before the delete, so the core is off the host before the host goes
    // away.
    if (objectHost) {
        setHost(nullptr);
        delete objectHost;
        objectHost = nullptr;
    }
}

void PX_AudioMan::setHostCallback(PX_HostCallback callback, void* data) {
    hostCallback = callback;
    hostCallbackData = data;
}

void PX_AudioMan::callHost(int32_t code, int32_t value) {
    if (hostCallback && initState == 2) hostCallback(code, value, hostCallbackData);
}

int32_t PX_AudioMan::findParameterInModule(int32_t moduleIndex, int32_t indexInModule) {
    // A linear scan over the internal parameters. Numbers without info are skipped.
    const int32_t count = getNumInternalParameters();
    for (int32_t number = 0; number < count; ++number) {
        const ParameterInfo* info = getParameterInfo(number, false);
        if (info && info->moduleID == moduleIndex && info->indexInModule == indexInModule) return number;
    }
    return -1;
}

void PX_AudioMan::circuitRoutingChanged(PX_CircuitObject*, int32_t) {}

float PX_AudioMan::nextRandom(float a, float b) {
    // Two 16-bit multiply-with-carry generators on signed words with arithmetic shifts; the sums
    // are formed unsigned so that the wrap-around is defined.
    const int32_t s1 = randomState[0];
    const int32_t s2 = randomState[1];
    randomState[0] =
        static_cast<int32_t>(static_cast<uint32_t>(s1 & 0xffff) * 36969u + static_cast<uint32_t>(s1 >> 16));
    randomState[1] =
        static_cast<int32_t>(static_cast<uint32_t>(s2 & 0xffff) * 18000u + static_cast<uint32_t>(s2 >> 16));
    const uint32_t bits =
        (static_cast<uint32_t>(randomState[0]) << 16) + static_cast<uint32_t>(randomState[1]);
    // Keeping the 23 mantissa bits under the exponent of 1.0 gives a float in [1, 2). Subtracting
    // 1 maps it to [0, 1), so mantissa 0 returns exactly a.
    const float x = std::bit_cast<float>(0x3f800000u | (bits & 0x007fffffu));
    return a + (b - a) * (x - 1.0f);
}

void PX_AudioMan::receiveEvent(int32_t type, int32_t id, float value1, float value2, uint32_t timeStamp) {
    // Applies to every event, before the type filter.
    if (std::strcmp(hostName, "AULab") == 0) timeStamp = 0;
    if (type < 0 || type > 8 || type == 5) return;
    if (type == 7) {
        if (!parameterTarget) {
            PX_STD::print("PX_AudioMan: parameter event for %d dropped, no parameter target", id);
            return;
        }
        // Without a process record there is no rate yet; the manager's own default stands in.
        const float rate = processDescription ? processDescription->sampleRate : 44100.0f;
        parameterTarget->setParameter(id, value1, rate, false);
        return;
    }
    // Without a first chain member the event is dropped, but midiActivity is still set.
    if (next) pushMidiEvent(type, id, value1, value2, timeStamp);
    midiActivity.store(1.0f, std::memory_order_relaxed);
}

bool PX_AudioMan::pushMidiEvent(int32_t type, int32_t id, float field1, float field2, uint32_t timestamp) {
    return midiBuffer.push(type, id, field1, field2, timestamp);
}

void PX_AudioMan::dispatchMidiEvents(uint32_t from, uint32_t to) {
    midiBuffer.dispatch(next, from, to);
}

void PX_AudioMan::carryMidiEvents(uint32_t from) {
    midiBuffer.carry(from);
}

void PX_AudioMan::swapMidiBuffers() {
    midiBuffer.swap();
}
