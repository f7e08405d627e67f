// The controller side of PX_VST3_Processor: the host's parameter list (the published plug-in
// parameters, 112 MIDI controller proxies and the program), the conversions between normalised,
// plain and text values, the MIDI controller mapping and the unit and program-list information.
// Parameter values live in the core; the controller keeps only the program number and the last
// value of each proxy (every kind on every channel its own). Host's main thread.
#include "PX_VST3/PX_VST3_EditorBridge.h"
#include "PX_VST3/PX_VST3_NavoParameter.h"
#include "PX_VST3/PX_VST3_Processor.h"

#include "ObjectLibrary/PX_MIDIAssign.h"
#include "ObjectLibrary/PX_PreferencesAudio.h"
#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/core/PX_InstanceRecs.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

namespace PX_VST3 {

namespace {

// The value of an invalid-argument result, answered where the interface wants a value.
constexpr ParamValue kInvalidValue = -2147024809.0;

// One row per proxy kind holds the title format filled with the 1-based channel, the short title,
// the controller number used both in proxy ids and in the MIDI sent to the core, and the default
// normalized value reported to the host. A row's position is its kind index, as returned by
// proxyKindOf and as given by slot / 16.
struct ProxyKind {
    const char* title;
    const char* shortTitle;
    int32_t controller;
    double defaultValue;
};

// The order must agree with proxyKindOf. For example, controller 1 gives kind 2, which is the
// ModWheel row with controller 1.
const ProxyKind kProxyTable[PX_VST3_Processor::kProxyKinds] = {
    {"Breath (CH %d)", "BC", 2, 0.0},      {"PitchBend (CH %d)", "PB", 129, 0.0},
    {"ModWheel (CH %d)", "MW", 1, 0.5},    {"AfterTouch (CH %d)", "AT", 128, 0.0},
    {"Expression (CH %d)", "XP", 11, 0.0}, {"SustainPedal (CH %d)", "SP", 64, 0.0},
    {"BankSelect (CH %d)", "BK", 0, 0.0},
};

// A text as a whole number; false when it is none.
bool readInteger(const TChar* text, int64_t& value) {
    if (!text) return false;
    char narrow[64] = {};
    // At most 63 units are narrowed. Any unit outside ASCII becomes '?', which stops strtoll and
    // so fails the whole text.
    for (int i = 0; i < 63 && text[i]; ++i) narrow[i] = text[i] < 128 ? static_cast<char>(text[i]) : '?';
    char* end = nullptr;
    value = std::strtoll(narrow, &end, 10);
    // The whole text must be consumed. An empty text fails because nothing was read, and "12x" or
    // "12 " fail on the leftover character.
    return end != narrow && *end == 0;
}

} // namespace

// Maps a controller number to its row in kProxyTable. For example, 64 gives 5, the SustainPedal
// row.
int32_t PX_VST3_Processor::proxyKindOf(int32_t controller) {
    switch (controller) {
    case 0:
        return 6;
    case 1:
        return 2;
    case 11:
        return 4;
    case 64:
        return 5;
    case 128:
        return 3;
    case 129:
        return 1;
    default:
        return 0; // breath, and any other controller
    }
}

bool PX_VST3_Processor::decodeProxy(ParamID id, int32_t& channel, int32_t& controller) {
    // Proxy ids are kProxyBase + channel * kProxyStride + controller. For example, kProxyBase + 2
    // * kProxyStride + 64 decodes to channel 2, controller 64.
    if (id < kProxyBase || id >= kProxyEnd) return false;
    const int32_t k = static_cast<int32_t>(id - kProxyBase);
    channel = k / kProxyStride;
    controller = k % kProxyStride;
    // Ids inside the range but past channel 15 are refused. The controller part is not checked
    // against the table.
    return channel <= 15;
}

int32_t PX_VST3_Processor::publishedCount() const {
    // Without a core the host sees only the proxies and the program parameter.
    return core ? core->getNumParameters(true) : 0;
}

int32_t PX_VST3_Processor::getParameterCount() {
    // The list holds the published parameters, then one proxy per kind and channel, then the
    // program parameter, which is always last.
    return publishedCount() + kProxyKinds * 16 + 1;
}

tresult PX_VST3_Processor::getParameterInfo(int32_t position, ParameterInfo& info) {
    try {
        const int32_t published = publishedCount();
        if (position < 0) return kInvalidArgument;
        std::memset(&info, 0, sizeof info);
        // With 10 published parameters and the table's seven kinds, position 122 is the program
        // parameter and position 123 is already out of range.
        if (position == published + kProxyKinds * 16) {
            info.id = kProgramID;
            copyText16(info.title, 128, "Program");
            copyText16(info.shortTitle, 128, "PRG");
            info.stepCount = 127;
            info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsProgramChange;
            return kResultOk;
        }
        if (position >= published + kProxyKinds * 16) return kInvalidArgument;
        if (position >= published) {
            // Proxies are listed kind by kind, 16 channels each. With 10 published parameters,
            // position 27 gives k = 17, so channel 1 of kind 1 (PitchBend, controller 129), with
            // the title "PitchBend (CH 2)".
            const int32_t k = position - published, channel = k % 16;
            const ProxyKind& kind = kProxyTable[k / 16];
            info.id = kProxyBase + static_cast<ParamID>(channel * kProxyStride + kind.controller);
            char title[64];
            PX_STD::Sprintf(title, kind.title, channel + 1);
            copyText16(info.title, 128, title);
            copyText16(info.shortTitle, 128, kind.shortTitle);
            info.stepCount = 127;
            info.defaultNormalizedValue = kind.defaultValue;
            info.flags = ParameterInfo::kCanAutomate;
            return kResultOk;
        }
        // Positions below the published count come from the core's published records.
        const ::ParameterInfo* record = core ? core->getParameterInfo(position, true) : nullptr;
        if (!record) return kInvalidArgument;
        const NavoParameter parameter(*record);
        parameter.describe(info);
        // The host's list addresses plug-in parameters by their published number; the step count
        // stays 0 but for the bypass switch.
        info.id = static_cast<ParamID>(position);
        info.stepCount = 0;
        info.flags = parameter.isAutomatable() ? ParameterInfo::kCanAutomate : 0;
        // The names are copied into zero-filled buffers one byte longer than their fields, so
        // strcasecmp sees terminated text even when a field is full.
        char shortName[::ParameterInfo::kShortNameSize + 1] = {},
                                                         longName[::ParameterInfo::kLongNameSize + 1] = {};
        std::memcpy(shortName, record->shortName, ::ParameterInfo::kShortNameSize);
        std::memcpy(longName, record->longName, ::ParameterInfo::kLongNameSize);
        if (strcasecmp(shortName, "Bypass") == 0 || strcasecmp(longName, "Bypass") == 0) {
            info.flags |= ParameterInfo::kIsBypass;
            info.stepCount = 1;
        }
        return kResultOk;
    } catch (...) {
        PX_STD::print("PX_VST3_Processor::getParameterInfo failed");
        return kInternalError;
    }
}

tresult PX_VST3_Processor::getParamStringByValue(ParamID id, ParamValue value, String128 text) {
    try {
        if (!text) return kInvalidArgument;
        int32_t channel = 0, controller = 0;
        if (id == kProgramID || decodeProxy(id, channel, controller)) {
            char number[16];
            // The program and all proxies show their seven-bit value as a plain decimal number.
            PX_STD::Sprintf(number, "%d", sevenBit(value));
            copyText16(text, 128, number);
            return kResultOk;
        }
        const std::optional<NavoParameter> parameter = makeNavoParameter(core, id);
        if (!parameter) return kInvalidArgument;
        const ::ParameterInfo& r = parameter->record();
        // An integer parameter with value strings shows the name at its offset from minValue. For
        // example, minValue 1 and a plain value of 3 pick names[2].
        if (r.getKind() == k_integer) {
            const char* const* names = nullptr;
            const int32_t count = core->getValueStrings(r.ParamID, &names, false);
            const int32_t position =
                static_cast<int32_t>(parameter->toPlain(value) - static_cast<double>(r.minValue));
            if (names && position >= 0 && position < count && names[position]) {
                char name[129] = {};
                // At most 128 characters are copied into the 129-byte zeroed buffer, so the name
                // stays terminated.
                std::strncpy(name, names[position], 128);
                copyText16(text, 128, name);
                return kResultOk;
            }
        }
        // Integers without a matching name and every other kind fall back to the parameter's own
        // formatting.
        parameter->toString(value, text);
        return kResultOk;
    } catch (...) {
        PX_STD::print("PX_VST3_Processor::getParamStringByValue failed");
        return kInternalError;
    }
}

tresult PX_VST3_Processor::getParamValueByString(ParamID id, TChar* text, ParamValue& value) {
    try {
        int32_t channel = 0, controller = 0;
        if (id == kProgramID || decodeProxy(id, channel, controller)) {
            int64_t number = 0;
            if (!readInteger(text, number)) return kInvalidArgument;
            // For example, "64" gives 64 / 127 ≈ 0.504.
            value = static_cast<double>(number) / 127.0;
            return kResultOk;
        }
        const std::optional<NavoParameter> parameter = makeNavoParameter(core, id);
        if (!parameter) return kInvalidArgument;
        parameter->fromString(text, value); // text that is no number leaves the value as it was
        return kResultOk;
    } catch (...) {
        PX_STD::print("PX_VST3_Processor::getParamValueByString failed");
        return kInternalError;
    }
}

ParamValue PX_VST3_Processor::normalizedParamToPlain(ParamID id, ParamValue value) {
    int32_t channel = 0, controller = 0;
    // The program plain value is value * 127 capped at 127, without rounding.
    if (id == kProgramID) return std::min(value * 127.0, 127.0);
    // Proxy plain values are rounded to the nearest step. For example, 0.5 gives floor(63.5 + 0.5)
    // = 64.
    if (decodeProxy(id, channel, controller)) return std::floor(value * 127.0 + 0.5);
    const std::optional<NavoParameter> parameter = makeNavoParameter(core, id);
    // An unknown id answers with the invalid-argument value, because the interface returns a value
    // here, not a result.
    return parameter ? parameter->toPlain(value) : kInvalidValue;
}

ParamValue PX_VST3_Processor::plainParamToNormalized(ParamID id, ParamValue plain) {
    int32_t channel = 0, controller = 0;
    if (id == kProgramID || decodeProxy(id, channel, controller)) return plain / 127.0;
    const std::optional<NavoParameter> parameter = makeNavoParameter(core, id);
    return parameter ? parameter->toNormalized(plain) : kInvalidValue;
}

ParamValue PX_VST3_Processor::getParamNormalized(ParamID id) {
    try {
        int32_t channel = 0, controller = 0;
        if (id == kProgramID) return program / 127.0;
        if (decodeProxy(id, channel, controller)) {
            // A proxy the host has set reads back its stored seven-bit value as value / 127.
            const uint8_t stored = proxyValues[proxySlot(channel, controller)].load();
            if (stored != kProxyUnset) return stored / 127.0;
            // A wheel never moved through its proxy shows the core's wheel parameter.
            const int32_t kind = proxyKindOf(controller);
            // Only pitch bend (kind 1) and mod wheel (kind 2) fall back to a core parameter. -2
            // marks every other kind, which reads as 0.0. A negative wheel index leaves no record,
            // which also reads as 0.0.
            const int32_t watched = kind == 2 ? modWheelIndex : kind == 1 ? pitchWheelIndex : -2;
            if (watched == -2) return 0.0;
            const ::ParameterInfo* record =
                core && watched >= 0 ? core->getParameterInfo(watched, false) : nullptr;
            return record ? record->normalize(core->getParameterValue(watched, false)) : 0.0;
        }
        const std::optional<NavoParameter> parameter = makeNavoParameter(core, id);
        if (!parameter) return kInvalidValue;
        // The host addresses plug-in parameters by published position, but the core is asked by
        // the record's own ParamID.
        return parameter->toNormalized(core->getParameterValue(parameter->record().ParamID, false));
    } catch (...) {
        PX_STD::print("PX_VST3_Processor::getParamNormalized failed");
        return 0.0;
    }
}

tresult PX_VST3_Processor::setParamNormalized(ParamID id, ParamValue value) {
    try {
        int32_t channel = 0, controller = 0;
        // Values that fail hostNormalized are refused before any state changes.
        if (!hostNormalized(value)) {
            PX_STD::print("PX_VST3_Processor::setParamNormalized: value %f of %u ignored", value, id);
            return kInvalidArgument;
        }
        if (id == kProgramID) {
            program = sevenBit(value);
            // A program change goes to the core at once, and an open editor is told that the
            // preset changed.
            if (core) core->setMidiProgram(program, nullptr);
            if (PX_VST3_EditorBridge* view = getEditorBridge()) view->presentPresetChanged();
            return kResultOk;
        }
        if (id >= kProxyBase && id < kProxyEnd) {
            // The range test alone does not prove a valid channel, so the decode can still refuse
            // the id.
            if (!decodeProxy(id, channel, controller)) return kInvalidArgument;
            // The value reads back at once; the core gets it at the start of the next block, so
            // edits made while no audio runs queue nothing but the latest value of each proxy.
            // A bank select queues nothing in the core: it is taken here.
            storeProxy(channel, controller, sevenBit(value));
            if (controller == 0) {
                // The value sent is the one read back from the slot, that is, the clamped stored
                // value.
                if (core) core->handleMidiEvent(channel, 0, proxyValues[proxySlot(channel, 0)].load(), 0);
            } else {
                markProxyPending(proxySlot(channel, controller));
            }
            return kResultOk;
        }
        const std::optional<NavoParameter> parameter = makeNavoParameter(core, id);
        if (!parameter) return kInvalidArgument;
        // The core takes plain values as float, so the same float is handed to both the core and
        // the editor.
        const float plain = static_cast<float>(parameter->toPlain(value));
        core->setParameterValue(parameter->record().ParamID, plain, false);
        // The host's edit thread is the editor's (the UI thread): an open editor shows the value at
        // once. Values changed on other threads reach it through the marks (deliverEditorMarks).
        if (PX_VST3_EditorBridge* view = getEditorBridge())
            view->extern_setParameter(parameter->record().ParamID, &plain, false);
        return kResultOk;
    } catch (...) {
        PX_STD::print("PX_VST3_Processor::setParamNormalized failed");
        return kInternalError;
    }
}

void PX_VST3_Processor::storeProxy(int32_t channel, int32_t controller, int32_t value) {
    // Clamping keeps every stored value in 0..127.
    proxyValues[proxySlot(channel, controller)].store(static_cast<uint8_t>(std::clamp(value, 0, 127)));
}

void PX_VST3_Processor::applyProxy(int32_t channel, int32_t controller, ParamValue value, int32_t offset) {
    storeProxy(channel, controller, sevenBit(value));
    // Unlike setParamNormalized, this stores the value and sends it to the core now, at the given
    // sample offset, instead of marking it pending.
    sendProxy(channel, controller, value, offset);
}

void PX_VST3_Processor::sendProxy(int32_t channel, int32_t controller, ParamValue value, int32_t offset) {
    if (!core) return;
    // A negative offset is sent at sample 0.
    const uint32_t at = static_cast<uint32_t>(offset < 0 ? 0 : offset);
    // Plain controllers go out as MIDI control changes. Controller 128 goes out as event 4 with
    // the raw value, and controller 129 as event 2 with the value mapped from 0..1 to -1..1, so
    // 0.5 gives 0.0.
    if (controller < 128)
        core->handleMidiEvent(channel, controller, sevenBit(value), at);
    else if (controller == 128)
        core->receiveEvent(4, channel, -1.0f, static_cast<float>(value), at);
    else
        core->receiveEvent(2, channel, 0.0f, static_cast<float>(value * 2.0 - 1.0), at);
}

void PX_VST3_Processor::markProxyPending(int32_t slot) {
    // Slots are spread over two 64-bit words. For example, slot 70 sets bit 6 of word 1. The
    // atomic OR lets marks come from any thread.
    pendingProxies[slot / 64].fetch_or(uint64_t(1) << (slot % 64));
}

void PX_VST3_Processor::sendPendingProxies() {
    for (int32_t word = 0; word < 2; ++word) {
        uint64_t bits =
            pendingProxies[word].load(std::memory_order_relaxed) != 0 ? pendingProxies[word].exchange(0) : 0;
        while (bits) {
            // Slots are taken lowest first, and bits &= bits - 1 clears the one just taken. For
            // example, slot 37 is kind 2 (ModWheel, controller 1) on channel 5.
            const int32_t slot = word * 64 + std::countr_zero(bits);
            bits &= bits - 1;
            const uint8_t stored = proxyValues[slot].load();
            const int32_t channel = slot % 16;
            // A slot that has gone unset is sent as 0.0, which for pitch bend maps to -1.
            sendProxy(channel, kProxyTable[slot / 16].controller,
                      stored == kProxyUnset ? 0.0 : stored / 127.0, 0);
        }
    }
}

bool PX_VST3_Processor::writeProxyState(uint8_t (&block)[kProxyStateSize]) const {
    // The block is the tag "MIDI" followed by one byte per slot.
    std::memcpy(block, "MIDI", 4);
    bool written = false;
    for (int32_t slot = 0; slot < kProxyCount; ++slot) {
        block[4 + slot] = proxyValues[slot].load();
        // The result is true only if at least one proxy holds a value; an all-unset block returns
        // false.
        written = written || block[4 + slot] != kProxyUnset;
    }
    return written;
}

void PX_VST3_Processor::readProxyState(const uint8_t* block) {
    for (int32_t slot = 0; slot < kProxyCount; ++slot) {
        // A null block forgets every proxy.
        uint8_t value = block ? block[4 + slot] : kProxyUnset;
        // Any byte above 127 is read as unset.
        if (value > 127) value = kProxyUnset;
        // Slots whose value does not change send nothing to the core.
        const uint8_t before = proxyValues[slot].exchange(value);
        if (before == value) continue;
        // A wheel forgotten shows the core's restored wheel parameter again; any other proxy
        // forgotten goes back to 0 in the core.
        const int32_t kind = slot / 16;
        // A wheel that becomes unset sends nothing, because getParamNormalized then shows the
        // core's own wheel parameter.
        if (value == kProxyUnset && (kind == 1 || kind == 2)) continue;
        // Bank select goes to the core at once, as 0 when it becomes unset. Every other change
        // waits for sendPendingProxies.
        if (kProxyTable[kind].controller == 0) {
            if (core) core->handleMidiEvent(slot % 16, 0, value == kProxyUnset ? 0 : value, 0);
        } else {
            markProxyPending(slot);
        }
    }
}

// The stream is not read; the controller takes nothing from the component state.
tresult PX_VST3_Processor::setComponentState(IBStream*) {
    return kResultOk;
}

tresult PX_VST3_Processor::setComponentHandler(IComponentHandler* handler) {
    if (handler) handler->addRef();
    // The new handler is referenced before the old one is released, so passing the same handler
    // twice never drops its last reference. Passing null clears the handler.
    if (IComponentHandler* old = componentHandler.exchange(handler)) old->release();
    return kResultOk;
}

namespace {
// One factory is shared by every processor in the module and stays null until setEditorFactory is
// called.
std::atomic<PX_VST3_Processor::EditorFactory> editorFactory{nullptr};
}

void PX_VST3_Processor::setEditorFactory(EditorFactory factory) {
    editorFactory.store(factory);
}

IPlugView* PX_VST3_Processor::createView(FIDString name) {
    try {
        // Only the view names "editor" and "Editor" are served.
        if (!name || (std::strcmp(name, "editor") != 0 && std::strcmp(name, "Editor") != 0)) return nullptr;
        if (PX_VST3_EditorBridge* view = getEditorBridge()) {
            // The host holds a reference for every view it was handed.
            view->addRef();
            return view;
        }
        const EditorFactory factory = editorFactory.load();
        if (!factory) {
            PX_STD::print("PX_VST3_Processor::createView: no editor in this build");
            return nullptr;
        }
        // A factory that returns null leaves no view stored, and createView answers null.
        PX_VST3_EditorBridge* view = factory(this);
        // The release store publishes the fully built view to threads that load editorBridge with
        // acquire.
        editorBridge.store(view, std::memory_order_release);
        return view;
    } catch (...) {
        PX_STD::print("PX_VST3_Processor::createView failed");
        return nullptr;
    }
}

void PX_VST3_Processor::editorBridgeGone(PX_VST3_EditorBridge* bridge) {
    PX_VST3_EditorBridge* expected = bridge;
    // The slot is cleared only while it still holds this bridge, so a newer view is never cleared.
    editorBridge.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

tresult PX_VST3_Processor::getMidiControllerAssignment(int32_t, int16_t channel, CtrlNumber controller,
                                                       ParamID& id) {
    try {
        // Only channels 0..15 and controllers 0..129 are answered; the bus index is ignored.
        if (channel < 0 || channel > 15 || controller < 0 || controller > 129) return kResultFalse;
        switch (controller) {
        case 0:
        case 1:
        case 2:
        case 11:
        case 64:
        case 128:
        case 129:
            // The controllers of the proxy table map to their proxy. For example, the mod wheel on
            // channel 3 maps to kProxyBase + 3 * kProxyStride + 1.
            id = kProxyBase + static_cast<ParamID>(channel * kProxyStride + controller);
            return kResultTrue;
        default:
            break;
        }
        PX_PreferencesAudio* preferences = core ? core->getSharedPreferences() : nullptr;
        MidiAssignMap* map = preferences ? preferences->getMidiAssignMap() : nullptr;
        if (!map) return kResultFalse;
        int32_t parameter = -1;
        {
            // The map is searched under its own lock with a 1-based channel, and the lock is
            // released before the core is asked for the parameter.
            std::lock_guard<std::mutex> guard(map->getLock());
            if (const MidiAssignEntry* entry = map->findAssign(channel + 1, controller))
                parameter = entry->parameter;
        }
        const ::ParameterInfo* record = parameter >= 0 ? core->getParameterInfo(parameter, false) : nullptr;
        // A parameter with no published index is not in the host's list, so no assignment is
        // reported.
        if (!record || record->publishedIndex < 0) return kResultFalse;
        id = static_cast<ParamID>(record->publishedIndex);
        return kResultTrue;
    } catch (...) {
        PX_STD::print("PX_VST3_Processor::getMidiControllerAssignment failed");
        return kResultFalse;
    }
}

int32_t PX_VST3_Processor::getUnitCount() {
    // Unit 0 is the root, followed by one unit per core parameter group.
    return (core ? core->getNumParameterGroups() : 0) + 1;
}

tresult PX_VST3_Processor::getUnitInfo(int32_t index, UnitInfo& info) {
    try {
        std::memset(&info, 0, sizeof info);
        if (index == 0) {
            info.id = UnitInfo::kRootUnitId;
            info.parentUnitId = UnitInfo::kNoParentUnitId;
            copyText16(info.name, 128, "Root");
            // The root unit carries program list 0, the only list getProgramListInfo describes.
            info.programListId = 0;
            return kResultOk;
        }
        // Unit index i names group i - 1. Negative or too-large indices find no row and are
        // refused.
        const PX_ModuleNameRow* row = core && index > 0 && index <= core->getNumParameterGroups()
                                          ? core->getParameterGroup(index - 1)
                                          : nullptr;
        if (!row) return kInvalidArgument;
        info.id = index;
        info.parentUnitId = UnitInfo::kRootUnitId;
        // The buffer is one byte longer than the field and zero-filled, so a full name still ends
        // in a terminator.
        char name[sizeof row->longName + 1] = {};
        std::memcpy(name, row->longName, sizeof row->longName);
        copyText16(info.name, 128, name);
        info.programListId = UnitInfo::kNoProgramListId;
        return kResultOk;
    } catch (...) {
        PX_STD::print("PX_VST3_Processor::getUnitInfo failed");
        return kInternalError;
    }
}

int32_t PX_VST3_Processor::getProgramListCount() {
    return 1;
}

tresult PX_VST3_Processor::getProgramListInfo(int32_t index, ProgramListInfo& info) {
    // There is one list of 128 programs, id 0.
    if (index != 0) return kInvalidArgument;
    std::memset(&info, 0, sizeof info);
    info.id = 0;
    copyText16(info.name, 128, "program");
    info.programCount = 128;
    return kResultOk;
}

tresult PX_VST3_Processor::getProgramName(ProgramListID, int32_t index, String128 name) {
    try {
        if (!name) return kInvalidArgument;
        PX_InstanceRecord* record = core ? core->getInstanceRecord() : nullptr;
        if (record && record->midiPrograms)
            for (const PX_MidiProgram& entry : *record->midiPrograms)
                if (entry.bank == core->midiBank && entry.program == index) {
                    copyText16(name, 128, entry.name);
                    return kResultOk;
                }
        char text[32];
        // Without a match the name is generic; for example, index 5 gives "Program 5".
        PX_STD::Sprintf(text, "Program %d", index);
        copyText16(name, 128, text);
        return kResultOk;
    } catch (...) {
        PX_STD::print("PX_VST3_Processor::getProgramName failed");
        return kInternalError;
    }
}

tresult PX_VST3_Processor::getProgramInfo(ProgramListID, int32_t, const char*, String128) {
    return kNotImplemented;
}

tresult PX_VST3_Processor::hasProgramPitchNames(ProgramListID, int32_t) {
    return kNotImplemented;
}

tresult PX_VST3_Processor::getProgramPitchName(ProgramListID, int32_t, int16_t, String128) {
    return kNotImplemented;
}

tresult PX_VST3_Processor::selectUnit(UnitID id) {
    // Only the root unit can be selected.
    return id == 0 ? kResultOk : kInvalidArgument;
}

tresult PX_VST3_Processor::getUnitByBus(MediaType, BusDirection, int32_t, int32_t, UnitID& unitId) {
    // Every bus belongs to the root unit.
    unitId = 0;
    return kResultOk;
}

tresult PX_VST3_Processor::setUnitProgramData(int32_t, int32_t, IBStream*) {
    return kNotImplemented;
}

} // namespace PX_VST3
