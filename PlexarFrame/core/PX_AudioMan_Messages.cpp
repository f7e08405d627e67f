// PX_AudioMan: messages, editor pages and MIDI learn, the MIDI byte parser and queue, module and
// object lookups, the analysis transforms and the core's random numbers.
#include "PlexarFrame/core/PX_AudioMan.h"

#include "PlexarFrame/core/PX_CircuitObject.h"
#include "PlexarFrame/core/PX_InterComObject.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/dsp/PX_RealFFT.h"
#include "PlexarFrame/params/PX_ParameterInterface.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace {

// Row names are fixed-size fields that need no terminator, so the compare is bounded by the field
// and the name must fit in it. A name exactly as long as the field matches a full field; a longer
// one is refused even when its first bytes agree.
bool rowShortNameIs(const PX_ModuleNameRow& row, const char* name) {
    const std::size_t length = std::strlen(name);
    return length <= sizeof(row.shortName) && std::strncmp(row.shortName, name, sizeof(row.shortName)) == 0;
}

// Unlike the short name, the long name must be strictly shorter than the field. A matching row
// therefore holds a terminator right after the name, and strncmp stops there when the row's name
// is shorter.
bool rowLongNameIs(const PX_ModuleNameRow& row, const char* name) {
    return std::strncmp(row.longName, name, sizeof(row.longName)) == 0 &&
           std::strlen(name) < sizeof(row.longName);
}

} // namespace

// Handles the core's own messages and logs and swallows anything they throw. It then always hands
// every message, handled or not, on to PX_Object::receive.
void PX_AudioMan::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    try {
        switch (message) {
        case kMessageInterCom:
            // Inter-com messages from a sender that is not an inter-com object are ignored here
            // but still reach the base class.
            if (auto* from = dynamic_cast<PX_InterComObject*>(sender))
                receiveInterComForCore(from->getSubject(), from->getBody());
            break;
        case kMessageAnnounce:
            // Each announcement counts one more parameter group. findModule and
            // findModuleOfParameterGroup search only this many rows of parameterGroups.
            ++numParameterGroups;
            break;
        case kMessageDiagnostics:
            // The diagnostics message passes its pointer on to the hook, and the end message calls
            // the same hook with null.
            diagnosticsHook(pointer);
            break;
        case kMessageDiagnosticsEnd:
            diagnosticsHook(nullptr);
            break;
        case kMessageSwingTrigger:
            // Restarts swing from the current position, only when a process record exists and has
            // a swing trigger set.
            if (processDescription && processDescription->swingTrigger) {
                processDescription->swingOrigin = processDescription->position;
                processDescription->swungPosition = 0.0;
            }
            break;
        case kMessagePreferencesChanged:
            // The callback is loaded once into a local, so the test and the call see the same
            // pointer.
            if (PX_HostCallback callback = hostCallback.load()) callback(8, 0, hostCallbackData.load());
            break;
        default:
            break;
        }
    } catch (...) {
        PX_STD::print("ALERT: PX_AudioMan::receive failed on message %d", message);
    }
    PX_Object::receive(sender, message, argument, pointer);
}

//--- pages and MIDI learn -------------------------------------------------------------------------------

void PX_AudioMan::setPage(int32_t page) {
    try {
        // An unchanged page returns early, so the host is not told again. The new page is stored
        // before the lookup, so it holds even when no PCore PAGE parameter exists.
        if (page == currentPage) return;
        currentPage = page;
        ParameterInfo* info = findParameterObject("PCore", "PAGE");
        if (!info) return;
        const int32_t number = info->ParamID;
        // The page number itself becomes the parameter's value, e.g. page 3 sets PAGE to 3.0.
        setParameterValue(number, static_cast<float>(page), false);
        if (PX_HostCallback callback = hostCallback.load()) {
            callback(1, number, hostCallbackData.load());
            callback(0, page, hostCallbackData.load());
        }
    } catch (...) {
        PX_STD::print("ALERT: PX_AudioMan::setPage failed for page %d", page);
    }
}

void PX_AudioMan::setMidiLearnTarget(int32_t parameter) {
    // Clears every slot, not only the used ones, because handleMidiEvent skips negative slots. A
    // negative parameter leaves learning switched off.
    for (int32_t& t : midiLearnTargets) t = -1;
    numMidiLearnTargets = 0;
    if (parameter < 0) return;
    midiLearnTargets[0] = parameter;
    numMidiLearnTargets = 1;
}

void PX_AudioMan::addMidiLearnTarget(int32_t parameter) {
    // Negative parameters and a full list are ignored without notice. handleMidiEvent takes and
    // clears all targets on the next controller message.
    if (parameter < 0 || numMidiLearnTargets >= kMaxMidiLearnTargets) return;
    midiLearnTargets[numMidiLearnTargets++] = parameter;
}

//--- MIDI ------------------------------------------------------------------------------------------

int32_t PX_AudioMan::receiveMidiBytes(const uint8_t* bytes, uint32_t timeStamp) {
    // Returns how many bytes the message used, so a caller can step through a byte stream. 0 means
    // nothing was taken: null input, system messages and data bytes below 0x80.
    if (!bytes) return 0;
    try {
        const uint8_t status = bytes[0];
        // Low nibble is the MIDI channel 0 to 15, high nibble the message kind as the MIDI
        // standard numbers them.
        const int32_t channel = status & 0x0F;
        switch (status & 0xF0) {
        case 0x80:
            // Note off goes out as the same event type as note on, with velocity 0.
            receiveEvent(0, channel, bytes[1], 0.0f, timeStamp);
            return 3;
        case 0x90:
            receiveEvent(0, channel, bytes[1], bytes[2], timeStamp);
            return 3;
        case 0xA0:
            // Polyphonic pressure is scaled by 1/127, so 127 gives 1.0 and 64 about 0.504.
            receiveEvent(4, channel, bytes[1], bytes[2] * 0.007874016f, timeStamp);
            return 3;
        case 0xB0:
            // Controller changes go to handleMidiEvent, which deals with bank select, MIDI learn
            // and the assignment map.
            handleMidiEvent(channel, bytes[1], bytes[2], timeStamp);
            return 3;
        case 0xC0:
            // A program change reports to the host only when a stored MIDI program matched. The
            // channel plays no part.
            if (setMidiProgram(bytes[1], nullptr)) callHost(2, 0);
            return 2;
        case 0xD0:
            // Channel pressure shares event type 4 with polyphonic pressure and is told apart by
            // -1 where the note number would be.
            receiveEvent(4, channel, -1.0f, bytes[1] * 0.007874016f, timeStamp);
            return 2;
        case 0xE0:
            // Pitch bend builds a 14-bit value from LSB bytes[1] and MSB bytes[2], centres it on
            // 8192 and scales by 1/8192. E.g. MSB 64, LSB 0 gives 0.0; MSB 0 gives -1.0; MSB 127,
            // LSB 127 gives 8191/8192.
            receiveEvent(2, channel, 0.0f,
                         static_cast<float>((bytes[2] * 128 + bytes[1]) - 8192) * 0.0001220703125f,
                         timeStamp);
            return 3;
        default: // system messages and data bytes
            return 0;
        }
    } catch (...) {
        PX_STD::print("ALERT: PX_AudioMan::receiveMidiBytes failed on status %d", bytes[0]);
        return 0;
    }
}

void PX_AudioMan::receiveEvent(int32_t type, int32_t id, float value1, float value2, uint32_t timeStamp) {
    // Timestamps are forced to 0 when the host is named AULab.
    if (std::strcmp(hostName, "AULab") == 0) timeStamp = 0;
    // Only types 0 to 8, excluding 5, go further. Anything else is dropped before the activity
    // meter is touched.
    if (type < 0 || type > 8 || type == 5) return;
    // Type 7 skips the event queue and sets parameter id directly to value1, using the process
    // record's sample rate.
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
    // Events are queued only while a downstream object exists, but the activity meter is raised
    // either way.
    if (next) pushMidiEvent(type, id, value1, value2, timeStamp);
    midiActivity.store(1.0f, std::memory_order_relaxed);
}

// Returns false when the buffer could not take the event; receiveEvent ignores that result.
bool PX_AudioMan::pushMidiEvent(int32_t type, int32_t id, float field1, float field2, uint32_t timestamp) {
    return midiBuffer.push(type, id, field1, field2, timestamp);
}

void PX_AudioMan::dispatchMidiEvents(uint32_t from, uint32_t to) {
    // Hands the queued events of the given time range to the downstream object.
    midiBuffer.dispatch(next, from, to);
}

void PX_AudioMan::carryMidiEvents(uint32_t from) {
    midiBuffer.carry(from);
}

void PX_AudioMan::swapMidiBuffers() {
    midiBuffer.swap();
}

//--- modules and objects ---------------------------------------------------------------------------

int32_t PX_AudioMan::attachObject(PX_Object* object) {
    // Takes the first empty slot. A full table returns kMaxAttachedObjects, which is no valid
    // slot, so callers must check it before indexing. Nothing stops the same object being attached
    // twice.
    for (int32_t slot = 0; slot < kMaxAttachedObjects; ++slot)
        if (!attachedObjects[slot]) {
            attachedObjects[slot] = object;
            return slot;
        }
    return kMaxAttachedObjects;
}

PX_Object* PX_AudioMan::findAttachedObject(const char* name) {
    if (!name) return nullptr;
    for (PX_Object* object : attachedObjects)
        if (object && std::strncmp(object->getName(), name, 32) == 0) return object;
    return nullptr;
}

const char* PX_AudioMan::getModuleName(int32_t index) {
    // The index is a position in the main circuit; the result is null with no circuit or no module
    // there.
    PX_AudioObject* module = mainCircuit ? mainCircuit->findModuleByIndex(index) : nullptr;
    return module ? module->getName() : nullptr;
}

PX_AudioObject* PX_AudioMan::findModule(const char* name) {
    if (!name || !parameterGroups || !mainCircuit) return nullptr;
    // Row i of parameterGroups is passed on as module index i of the main circuit. The long name
    // is tried before the short one, and the first matching row wins.
    for (int32_t i = 0; i < numParameterGroups; ++i) {
        const PX_ModuleNameRow& row = parameterGroups[i];
        if (rowLongNameIs(row, name) || rowShortNameIs(row, name)) return mainCircuit->findModuleByIndex(i);
    }
    return nullptr;
}

PX_AudioObject* PX_AudioMan::findModuleOfParameterGroup(int32_t group) {
    if (!parameterGroups || group < 0 || group >= numParameterGroups) return nullptr;
    // The field need not be terminated, so it is copied into a zeroed buffer one byte larger
    // before the name search. That search returns the first row with this long name, so groups
    // sharing a name resolve to the earliest.
    char longName[sizeof(parameterGroups[group].longName) + 1] = {};
    std::memcpy(longName, parameterGroups[group].longName, sizeof(parameterGroups[group].longName));
    return findModule(longName);
}

ParameterInfo* PX_AudioMan::findParameterObject(const char* module, const char* parameter) {
    if (!module || !parameter) return nullptr;
    const PX_ModuleNameRow* row = findParameterGroup(module);
    if (!row) return nullptr;
    // Linear pass over all internal parameters on every call, and setPage and each MIDI learn
    // message call this.
    const int32_t count = getNumInternalParameters();
    for (int32_t number = 0; number < count; ++number) {
        ParameterInfo* info = getParameterInfo(number, false);
        // A parameter matches when it belongs to the group's module and its short name equals the
        // given name, which must be shorter than the short-name field.
        if (info && info->moduleID == row->moduleIndex &&
            std::strncmp(info->shortName, parameter, ParameterInfo::kShortNameSize) == 0 &&
            std::strlen(parameter) < static_cast<std::size_t>(ParameterInfo::kShortNameSize))
            return info;
    }
    return nullptr;
}

int32_t PX_AudioMan::findParameterInModule(int32_t moduleIndex, int32_t indexInModule) {
    const int32_t count = getNumInternalParameters();
    for (int32_t number = 0; number < count; ++number) {
        const ParameterInfo* info = getParameterInfo(number, false);
        if (info && info->moduleID == moduleIndex && info->indexInModule == indexInModule) return number;
    }
    // -1 when no internal parameter has that module and position.
    return -1;
}

void PX_AudioMan::circuitRoutingChanged(PX_CircuitObject*, int32_t) {}

void PX_AudioMan::listPublishedParameters() {
    // Walks the published list, where each entry should record its own published position. A
    // mismatch is printed, and the line is still listed.
    const int32_t count = getNumParameters(true);
    for (int32_t i = 0; i < count; ++i) {
        const ParameterInfo* info = getParameterInfo(i, true);
        if (!info) continue;
        PX_AudioObject* module = mainCircuit ? mainCircuit->findModuleByIndex(info->moduleID) : nullptr;
        if (info->publishedIndex != i) PX_STD::print("WRONG! %d != %d", info->publishedIndex, i);
        char line[256];
        // Each line reads like 'index: moduleShort:paramShort:"longName" //moduleName->longName'.
        // A missing module prints as empty strings.
        PX_STD::Sprintf(line, "%d: %s:%s:\"%s\"\t\t//%s->%s\n", i, module ? module->getShortName() : "",
                        info->shortName, info->longName, module ? module->getName() : "", info->longName);
        PX_STD::printLine(line);
    }
}

//--- analysis ---------------------------------------------------------------------------------------

PX_RealFFT* PX_AudioMan::getTransform(int32_t index) const {
    // Out-of-range indexes give null instead of reading past the array.
    return index >= 0 && index < kNumTransforms ? transforms[index] : nullptr;
}

void PX_AudioMan::getAnalysisBuffers(float** input, float** spectrum, float** middle) {
    if (input) *input = analysisIn;
    if (spectrum) *spectrum = analysisOut;
    // The middle pointer is the spectrum buffer's second half, kAnalysisSize/2 floats in, or null
    // when that buffer is missing.
    if (middle) *middle = analysisOut ? analysisOut + kAnalysisSize / 2 : nullptr;
}

void PX_AudioMan::runAnalysisFFT(bool inverse) {
    // Does nothing until the transform and both buffers exist.
    if (!analysisTransform || !analysisIn || !analysisOut) return;
    const int32_t half = kAnalysisSize / 2;
    if (inverse) {
        // With the sign flip, the upper half is negated before the inverse and negated back after,
        // so the spectrum buffer ends as it began.
        if (pluginInfo.analysisSignFlip)
            for (int32_t i = half; i < kAnalysisSize; ++i) analysisOut[i] = -analysisOut[i];
        analysisTransform->inverse(analysisOut, analysisIn);
        if (pluginInfo.analysisSignFlip)
            for (int32_t i = half; i < kAnalysisSize; ++i) analysisOut[i] = -analysisOut[i];
        return;
    }
    // With the sign flip, the forward spectrum's upper half is then scaled by -2 and its lower
    // half by 2. E.g. 0.25 at index half becomes -0.5, and 0.25 at index 0 becomes 0.5.
    analysisTransform->forward(analysisOut, analysisIn);
    if (pluginInfo.analysisSignFlip) {
        for (int32_t i = half; i < kAnalysisSize; ++i) analysisOut[i] *= -2.0f;
        for (int32_t i = 0; i < half; ++i) analysisOut[i] *= 2.0f;
    }
}

float PX_AudioMan::nextRandom(float a, float b) {
    // Two 16-bit multiply-with-carry generators on signed words with arithmetic shifts; the sums
    // are formed unsigned so that the wrap-around is defined.
    const int32_t s1 = randomState[0];
    const int32_t s2 = randomState[1];
    randomState[0] =
        static_cast<int32_t>(static_cast<uint32_t>(s1 & 0xffff) * 36969u + static_cast<uint32_t>(s1 >> 16));
    randomState[1] =
        static_cast<int32_t>(static_cast<uint32_t>(s2 & 0xffff) * 18000u + static_cast<uint32_t>(s2 >> 16));
    // The new first state is shifted into the high bits and the second added below it; only the
    // low 23 bits are kept next.
    const uint32_t bits =
        (static_cast<uint32_t>(randomState[0]) << 16) + static_cast<uint32_t>(randomState[1]);
    // Those 23 bits become the mantissa of a float whose exponent gives 1.0, so x lies in [1, 2).
    const float x = std::bit_cast<float>(0x3f800000u | (bits & 0x007fffffu));
    // Maps x onto [a, b): mantissa 0 gives a, and with a = -1, b = 1 an x of 1.5 gives 0.
    return a + (b - a) * (x - 1.0f);
}
