// Parameter and state access of the core: the parameter provider, the host's checked writes, value
// texts, lookups by name, definition edits at set-up, preset names, the state calls with the
// two-phase state cache, and the host bypass. Everything answers from the parameter manager, which
// the core creates first.
#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_AudioMan_Memory.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/core/PX_CircuitObject.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/core/PX_Relaxed.h"
#include "PlexarFrame/params/PX_ParaMan.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cmath>
#include <cstring>
#include <exception>

namespace {

// Preset file extensions that removeExtension strips both when reading the preset name back and
// when setting it by name.
constexpr const char* kPresetExtensions = "pxt,aupreset,vstpreset,fxp,fxb,nksf";

// Names of modulation sources that older presets and modules use for the same source.
constexpr const char* kSourceRenames[][2] = {
    {"ArpModulator", "ArpMod"}, {"Pressure", "ATouch"}, {"KeyFollow", "KeyFol"}, {"Voice", "StackVoice"},
    {"ADSR1", "Env1"},          {"ADSR2", "Env2"},      {"ADSR3", "Env3"},       {"ADSR4", "Env4"}};

// Must be called only from inside a catch handler: it recovers the exception being handled so that
// its message, if any, reaches the log.
void logCaught(const char* operation) {
    try {
        // A bare throw rethrows the exception currently being handled; called with none active, it
        // would call std::terminate.
        throw;
    } catch (const char* message) {
        PX_STD::print("ALERT: %s failed: %s", operation, message);
    } catch (const std::exception& e) {
        PX_STD::print("ALERT: %s failed: %s", operation, e.what());
    } catch (...) {
        PX_STD::print("ALERT: %s failed", operation);
    }
}

// Clears Published and ListedFloat and sets NotInPreset, keeping every other flag bit as it was.
void hideRecord(ParameterInfo* info) {
    info->flags =
        (info->flags & ~(PX_ParamFlag::Published | PX_ParamFlag::ListedFloat)) | PX_ParamFlag::NotInPreset;
}

} // namespace

//--- the parameter manager ---------------------------------------------------------------------------

PX_ParameterInterface* PX_AudioMan::createParameterManager(int32_t axes, int32_t targetsPerAxis,
                                                           int32_t modulationRecords) {
    // The manager is created on the heap and not stored here; it is given this core so it can call
    // back into it.
    return new PX_ParaMan(this, axes, targetsPerAxis, modulationRecords);
}

void PX_AudioMan::setupParameterManager(PX_ProcessDescription* record) {
    // Does nothing when paraMan is unset or is not a PX_ParaMan. The table built here from the
    // description is what every lookup below reads.
    if (PX_ParaMan* manager = getParameterManager()) manager->buildParameterTable(record);
}

PX_ParaMan* PX_AudioMan::getParameterManager() {
    // dynamic_cast yields null both for a null paraMan and for another implementation of the
    // interface, which is why every caller checks the result.
    return dynamic_cast<PX_ParaMan*>(paraMan);
}

//--- the parameter provider ----------------------------------------------------------------------------

ParameterInfo* PX_AudioMan::getParameterInfo(int32_t number, bool published) {
    PX_ParaMan* manager = getParameterManager();
    if (!manager) return nullptr;
    ParameterInfo* info = manager->getParameterRecord(number, published);
    // The miss is only logged, and null still goes back to the caller.
    if (!info) PX_STD::print("PX_AudioMan::getParameterInfo: no parameter %d", number);
    return info;
}

int32_t PX_AudioMan::getNumParameters(bool published) {
    PX_ParaMan* manager = getParameterManager();
    if (!manager) return 0;
    // Published counts only the records the host sees; otherwise the whole internal table is
    // counted.
    return published ? manager->getNumPublished() : manager->getTableCount();
}

int32_t PX_AudioMan::getNumInternalParameters() {
    return getNumParameters(false);
}

int32_t PX_AudioMan::getNumParameterGroups() {
    return numParameterGroups;
}

PX_ModuleNameRow* PX_AudioMan::findParameterGroup(const char* name) {
    // A linear scan by short name. When names repeat, the first group wins.
    if (!name || !parameterGroups) return nullptr;
    for (int32_t i = 0; i < numParameterGroups; ++i)
        if (parameterGroups[i].hasShortName(name)) return &parameterGroups[i];
    return nullptr;
}

PX_ModuleNameRow* PX_AudioMan::getParameterGroup(int32_t index) {
    if (!parameterGroups || index < 0 || index >= numParameterGroups) return nullptr;
    return &parameterGroups[index];
}

bool PX_AudioMan::hasBypassParameter() {
    return bypassParameter != nullptr;
}

float PX_AudioMan::getParameterValue(int32_t number, bool published) {
    PX_ParaMan* manager = getParameterManager();
    // Without a manager this answers 0, the same as a real value of 0.
    return manager ? manager->getValue(number, published) : 0.0f;
}

void PX_AudioMan::setParameterValue(int32_t number, float value, bool published) {
    try {
        PX_ParaMan* manager = getParameterManager();
        // Without a parameter target, the write is dropped silently.
        if (!manager || !parameterTarget) return;
        // Host numbers are mapped to the internal index first, so the record, the equality check
        // and the target call all use internal numbering.
        const int32_t internal = published ? manager->getInternalNumber(number) : number;
        const ParameterInfo* info = manager->getParameterRecord(internal, false);
        if (!info) {
            PX_STD::print("PX_AudioMan::setParameterValue: no parameter %d", number);
            return;
        }
        // Integer and reference kinds are rounded half up: 2.5 gives floor(3.0) = 3, 2.4 gives 2,
        // and -0.6 gives floor(-0.1) = -1.
        switch (info->getKind()) {
        case k_integer:
        case k_paramRef:
            value = std::floor(value + 0.5f);
            break;
        // Meters are outputs, so a write to one is logged and refused.
        case k_meter:
            PX_STD::print("type = k_meter!");
            return;
        default:
            break;
        }
        // Stored before the equality check, so a write that changes nothing still marks this
        // parameter as the last one set.
        PX_Relaxed::store(lastParameterSet, internal); // host and audio threads both write
        // Exact float comparison. For integer kinds the rounding above makes it compare whole
        // numbers, so repeating the same value never reaches the target.
        if (manager->getValue(internal, false) == value) return;
        // Before a process description exists, the manager's default rate is passed instead.
        const float rate = processDescription ? processDescription->sampleRate : PX_ParaMan::kDefaultRate;
        parameterTarget->setParameter(internal, value, rate, false);
    } catch (...) {
        // Any exception from the target is logged and swallowed here, so it never reaches the
        // host.
        logCaught("PX_AudioMan::setParameterValue");
    }
}

void PX_AudioMan::setParameterValueNormalized(int32_t number, float normalized, bool published) {
    PX_ParaMan* manager = getParameterManager();
    // The record is looked up with the caller's published flag; setParameterValue then maps the
    // number again on its own.
    const ParameterInfo* info = manager ? manager->getParameterRecord(number, published) : nullptr;
    if (!info) {
        PX_STD::print("PX_AudioMan::setParameterValueNormalized: no parameter %d", number);
        return;
    }
    // Maps 0..1 linearly onto min..max: min -1, max 1 and normalized 0.75 give -1 + 2 * 0.75 =
    // 0.5. Values outside 0..1 are not clamped here.
    const float value = info->maxValue == info->minValue
                            ? info->minValue
                            : info->minValue + (info->maxValue - info->minValue) * normalized;
    setParameterValue(number, value, published);
}

//--- value texts -------------------------------------------------------------------------------------

int32_t PX_AudioMan::getValueStrings(int32_t number, const char* const** list, bool published) {
    // The out pointer is cleared first, so every early return leaves it null.
    if (list) *list = nullptr;
    PX_ParaMan* manager = getParameterManager();
    if (!manager) return 0;
    const int32_t internal = published ? manager->getInternalNumber(number) : number;
    // Answers the manager's text count; the list points into the manager's table.
    return manager->getValueTexts(internal, list);
}

// The text is picked by the current value's offset from the minimum: with min 2 and value 4,
// texts[2] is returned; an offset of 1.7 truncates to texts[1].
const char* PX_AudioMan::getParameterValueText(int32_t number, bool published) {
    PX_ParaMan* manager = getParameterManager();
    if (!manager) return "n/a";
    const int32_t internal = published ? manager->getInternalNumber(number) : number;
    const ParameterInfo* info = manager->getParameterRecord(internal, false);
    const char* const* texts = nullptr;
    const int32_t count = manager->getValueTexts(internal, &texts);
    if (!info || !texts) return "n/a";
    const float offset = manager->getValue(internal, false) - info->minValue;
    // Written as a negated range test so that a NaN offset also fails, since every comparison with
    // NaN is false.
    if (!(offset >= 0.0f && offset < static_cast<float>(count))) return "n/a";
    return texts[static_cast<int32_t>(offset)];
}

// The reverse of getParameterValueText: the matching text's position plus the minimum. With texts
// {"Off","On"} and min 0, "On" gives 1. Matching is exact and case-sensitive.
int32_t PX_AudioMan::getValueForValueString(int32_t number, const char* text, bool published) {
    PX_ParaMan* manager = getParameterManager();
    if (!manager) return 0;
    const int32_t internal = published ? manager->getInternalNumber(number) : number;
    const ParameterInfo* info = manager->getParameterRecord(internal, false);
    const char* const* texts = nullptr;
    const int32_t count = manager->getValueTexts(internal, &texts);
    if (!info || count <= 0 || !texts) {
        PX_STD::print("ALERT: PX_AudioMan::getValueForValueString Param %d has no value strings", number);
        return 0;
    }
    // A null text skips the loop and falls through to the not-found log.
    for (int32_t i = 0; i < count && text; ++i)
        if (texts[i] && std::strcmp(texts[i], text) == 0) return static_cast<int32_t>(info->minValue + i);
    PX_STD::print("ALERT: PX_AudioMan::getValueForValueString Param %d has no value %s", number,
                  text ? text : "");
    // A failed lookup returns 0, which is also a valid value.
    return 0;
}

int32_t PX_AudioMan::getPublishedIndex(int32_t number) {
    PX_ParaMan* manager = getParameterManager();
    const ParameterInfo* info = manager ? manager->getParameterRecord(number, false) : nullptr;
    // -1 when there is no record for this internal number.
    return info ? info->publishedIndex : -1;
}

int32_t PX_AudioMan::getInternalIndex(int32_t published) {
    PX_ParaMan* manager = getParameterManager();
    // -1 only when there is no manager; otherwise it is whatever the manager maps.
    return manager ? manager->getInternalNumber(published) : -1;
}

//--- complex parameters and preset names ---------------------------------------------------------------

void* PX_AudioMan::getComplexParameterData(int32_t number) {
    PX_ParaMan* manager = getParameterManager();
    const ParameterInfo* info = manager ? manager->getParameterRecord(number, false) : nullptr;
    // Only complex records carry data; every other kind answers null.
    if (!info || info->getKind() != k_complex) return nullptr;
    // The manager's own value cell comes first. Otherwise the data is read from the module found
    // by moduleID in the main circuit, at indexInModule.
    if (void* cell = manager->getValuePointer(number)) return cell;
    PX_AudioObject* module = mainCircuit ? mainCircuit->findModuleByIndex(info->moduleID) : nullptr;
    return module ? module->getParameterData(info->indexInModule) : nullptr;
}

int32_t PX_AudioMan::copyComplexParameterData(int32_t number, void* destination, int32_t capacity) {
    PX_ParaMan* manager = getParameterManager();
    const ParameterInfo* info = manager ? manager->getParameterRecord(number, false) : nullptr;
    // Returns the number of bytes copied, and 0 for a missing record, a non-complex kind, no
    // destination or no capacity.
    if (!info || info->getKind() != k_complex || !destination || capacity <= 0) return 0;
    // A non-zero copy by the manager is final; 0 falls back to the module data below.
    if (const int32_t copied = manager->copyValueCell(number, destination, capacity)) return copied;
    const void* data = getComplexParameterData(number);
    // maxValue is read as the data's byte size here. Size 300 with capacity 256 copies 256, and a
    // size of zero or less copies nothing.
    const int32_t size = info->maxValue > 0.0f ? static_cast<int32_t>(info->maxValue) : 0;
    const int32_t bytes = size < capacity ? size : capacity;
    if (!data || bytes <= 0) return 0;
    std::memcpy(destination, data, static_cast<std::size_t>(bytes));
    return bytes;
}

void PX_AudioMan::setComplexParameterValue(int32_t number, const void* data, int32_t length) {
    try {
        // Complex writes go to the parameter target, not the manager; exceptions are logged and
        // not passed on.
        if (parameterTarget) parameterTarget->setParameterValueComplex(number, data, length);
    } catch (...) {
        logCaught("PX_AudioMan::setComplexParameterValue");
    }
}

char* PX_AudioMan::getPresetName(char* text, int32_t size) {
    // The preset name lives in the complex parameter PFile of the group PCore.
    const ParameterInfo* info = findParameterObject("PCore", "PFile");
    if (!info || !text || size <= 0) return nullptr;
    char name[256] = {};
    if (const char* data = static_cast<const char*>(getComplexParameterData(info->ParamID))) {
        const int32_t capacity = static_cast<int32_t>(info->maxValue);
        // Copies at most maxValue bytes, capped at 255 so the last byte of name stays zero:
        // maxValue 64 copies 64 bytes, maxValue 1000 copies 255.
        const int32_t kept = capacity < static_cast<int32_t>(sizeof(name)) ? capacity : sizeof(name) - 1;
        std::memcpy(name, data, static_cast<std::size_t>(kept > 0 ? kept : 0));
        // Terminates the name even when the stored data holds no zero byte.
        name[sizeof(name) - 1] = 0;
    }
    // Extensions are stripped before truncating, so the caller's size is spent on the name itself.
    PX_STD::removeExtension(name, kPresetExtensions);
    // Truncates to fit the terminator: with size 8, at most 7 characters are kept.
    if (static_cast<int32_t>(std::strlen(name)) > size - 1) name[size - 1] = 0;
    const std::size_t length = std::strlen(name);
    // Names starting with "..", and "." alone or "." with one more character, count as no name:
    // "." and ".a" give "initialize", while ".ab" is kept.
    const bool dotted = std::strncmp(name, "..", 2) == 0 || (name[0] == '.' && length < 3);
    PX_STD::Sprintf(text, size, "%s", length == 0 || dotted ? "initialize" : name);
    return text;
}

void PX_AudioMan::setPresetByName(const char* name) {
    const ParameterInfo* info = findParameterObject("PCore", "PFile");
    if (!info || !name) return;
    char text[256] = {};
    // The buffer was zeroed and strncpy copies at most 255 bytes, so the last byte always stays
    // zero.
    std::strncpy(text, name, sizeof(text) - 1);
    PX_STD::removeExtension(text, kPresetExtensions);
    // Routed through setComplexParameterValue, so it reaches the parameter target like any other
    // complex write.
    setComplexParameterValue(info->ParamID, text, static_cast<int32_t>(info->maxValue));
}

//--- lookups by name -----------------------------------------------------------------------------------

ParameterInfo* PX_AudioMan::findParameterInfo(const char* shortName) {
    // Scans the internal table in order and returns the first match.
    if (!shortName) return nullptr;
    const int32_t count = getNumInternalParameters();
    for (int32_t number = 0; number < count; ++number) {
        ParameterInfo* info = getParameterInfo(number, false);
        // The extra length test means a name as long as the field or longer never matches, even
        // when its first kShortNameSize characters agree.
        if (info && std::strncmp(info->shortName, shortName, ParameterInfo::kShortNameSize) == 0 &&
            std::strlen(shortName) < static_cast<std::size_t>(ParameterInfo::kShortNameSize))
            return info;
    }
    return nullptr;
}

int32_t PX_AudioMan::findParameterByName(const char* module, const char* parameter) {
    // On a miss it logs and returns -1.
    if (const ParameterInfo* info = findParameterObject(module, parameter)) return info->ParamID;
    PX_STD::print("ALERT: can't find param %s %s", module ? module : "", parameter ? parameter : "");
    return -1;
}

int32_t PX_AudioMan::findModuleIndex(const char* shortName) {
    const PX_ModuleNameRow* row = findParameterGroup(shortName);
    // The index is the row's offset within parameterGroups, or -1 when no group has that short
    // name.
    return row ? static_cast<int32_t>(row - parameterGroups) : -1;
}

// Every failure answers 0, which is also the index of the first source.
int32_t PX_AudioMan::getModSourceIndex(const char* name) {
    PX_ParaMan* manager = getParameterManager();
    const PX_ModSourceInfo* sources = manager ? manager->getModSources() : nullptr;
    if (!sources) {
        PX_STD::print("can't not find modSource %s yet", name ? name : "");
        return 0;
    }
    if (!name) return 0;
    int32_t count = manager->getNumModSources();
    // Only the smaller of the manager's count and numModulationSources is searched.
    if (numModulationSources < count) count = numModulationSources;
    auto search = [&](const char* text) {
        for (int32_t i = 0; i < count; ++i)
            if (std::strncmp(sources[i].name, text, sizeof(sources[i].name)) == 0) return i;
        return -1;
    };
    if (const int32_t found = search(name); found >= 0) return found;
    const char* renamed = name;
    // The rename table is tried in both directions: "ADSR1" searches for "Env1", and "Env1"
    // searches for "ADSR1".
    for (const auto& pair : kSourceRenames) {
        if (std::strcmp(renamed, pair[0]) == 0)
            renamed = pair[1];
        else if (std::strcmp(renamed, pair[1]) == 0)
            renamed = pair[0];
    }
    const int32_t found = search(renamed);
    // A name that is still unknown after renaming falls back to index 0.
    return found >= 0 ? found : 0;
}

//--- definition edits ------------------------------------------------------------------------------------

void PX_AudioMan::hideParameter(const char* module, const char* parameter) {
    // The definition edits below change the record from findParameterObject in place; the manager
    // keeps no other copy to update.
    ParameterInfo* info = findParameterObject(module, parameter);
    if (!info) {
        PX_STD::print("couldn't hide %s %s", module ? module : "", parameter ? parameter : "");
        return;
    }
    hideRecord(info);
}

void PX_AudioMan::hideModuleParameters(const char* module) {
    const PX_ModuleNameRow* row = findParameterGroup(module);
    if (!row) return;
    const int32_t count = getNumInternalParameters();
    for (int32_t number = 0; number < count; ++number) {
        ParameterInfo* info = getParameterInfo(number, false);
        // Hides every record whose moduleID equals the group's moduleIndex.
        if (info && info->moduleID == row->moduleIndex) hideRecord(info);
    }
}

void PX_AudioMan::setParameterRange(const char* module, const char* parameter, float minimum, float maximum,
                                    float defaultValue) {
    ParameterInfo* info = findParameterObject(module, parameter);
    if (!info) {
        PX_STD::print("couldn't hide %s %s", module ? module : "", parameter ? parameter : "");
        return;
    }
    // The three values are stored as given; no ordering between minimum, maximum and default is
    // checked.
    info->minValue = minimum;
    info->maxValue = maximum;
    info->defaultValue = defaultValue;
}

void PX_AudioMan::publishParameter(const char* module, const char* parameter, int32_t order) {
    ParameterInfo* info = findParameterObject(module, parameter);
    if (!info) {
        PX_STD::print("Couldn't find param object %s %s", module ? module : "", parameter ? parameter : "");
        return;
    }
    // Adds the Published bit and keeps the other flags; order goes to publishOrder.
    info->flags |= PX_ParamFlag::Published;
    info->publishOrder = order;
}

void PX_AudioMan::setParameterDefaultSource(const char* module, const char* parameter, const char* source) {
    ParameterInfo* info = findParameterObject(module, parameter);
    if (!info) {
        PX_STD::print("Couldn't find param object %s %s", module ? module : "", parameter ? parameter : "");
        return;
    }
    // The default becomes the named source's index, so an unknown name makes it 0.
    info->defaultValue = static_cast<float>(getModSourceIndex(source));
}

void PX_AudioMan::extendParameterMaximum(const char* module, const char* parameter, int32_t n) {
    ParameterInfo* info = findParameterObject(module, parameter);
    if (!info) {
        PX_STD::print("Couldn't find param object %s %s", module ? module : "", parameter ? parameter : "");
        return;
    }
    // n is added as given, so a negative n lowers the maximum.
    info->maxValue += static_cast<float>(n);
}

void PX_AudioMan::setParameterDefault(const char* module, const char* parameter, float value) {
    ParameterInfo* info = findParameterObject(module, parameter);
    if (!info) {
        PX_STD::print("Couldn't find param object");
        return;
    }
    info->defaultValue = value;
}

//--- bypass ----------------------------------------------------------------------------------------------

void PX_AudioMan::setBypassParameter(const char* shortName) {
    // Matched by short name alone, across every internal parameter.
    bypassParameter = findParameterInfo(shortName);
    if (!bypassParameter)
        PX_STD::print("couldn't bypass Plugin for parameter %s!", shortName ? shortName : "");
}

void PX_AudioMan::setBypass(bool on) {
    // A request for the state already held does nothing.
    if ((bypassState != 0) == on) return;
    bypassState = on ? 1 : 0;
    if (bypassParameter)
        setParameterValue(bypassParameter->ParamID, on ? 0.0f : 1.0f, false); // an "active" switch
    else
        bypassRequested = on ? 1 : 0;
}

//--- state -------------------------------------------------------------------------------------------------

std::vector<char> PX_AudioMan::getStateInfo(int32_t forHost, const char* header) {
    // The manager's state buffer is written under the render lock only (a group's state copy for
    // a newcomer writes it from another thread too), and it is the writer's until its next text:
    // each caller gets its own copy, taken before the lock is released.
    std::lock_guard<std::recursive_mutex> guard(renderLock);
    // Exceptions from the target are logged, and the caller then gets an empty vector.
    try {
        int32_t size = 0;
        const char* text =
            parameterTarget ? parameterTarget->writeStateInfo(&size, forHost, header) : nullptr;
        // The copy is taken while the lock is still held.
        if (text && size > 0) return std::vector<char>(text, text + size);
    } catch (...) {
        logCaught("PX_AudioMan::getStateInfo");
    }
    return {};
}

// The cache cycles through phase 0, then prepare, then phase 1, then fetch, and back to 0; an
// out-of-order call is logged but still carried out.
int32_t PX_AudioMan::prepareStateInfo(const char* header) {
    if (stateCachePhase != 0) PX_STD::print("stateInfoCachePhase not 0 during prepare");
    // Each prepare frees the previous cache, so a pointer from fetch stays valid only until the
    // next prepare.
    if (stateCache) PX_CORE_FREE(stateCache);
    stateCache = nullptr;
    stateCacheSize = 0;
    // 1 asks the target for state meant for the host.
    const std::vector<char> text = getStateInfo(1, header);
    if (!text.empty()) {
        const int32_t length = static_cast<int32_t>(text.size());
        // One extra byte holds the terminator, which stateCacheSize does not count.
        stateCache = static_cast<char*>(PX_CORE_MALLOC(static_cast<std::size_t>(length) + 1));
        std::memcpy(stateCache, text.data(), static_cast<std::size_t>(length));
        stateCache[length] = 0;
        stateCacheSize = length;
    }
    stateCachePhase = 1;
    // Answers the size without the terminator, or 0 when there was no state.
    return stateCacheSize;
}

char* PX_AudioMan::fetchStateInfo(int32_t* length) {
    if (stateCachePhase != 1) PX_STD::print("stateInfoCachePhase not 1 during fetch");
    // The buffer stays owned by the core. The phase goes back to 0 only when there was something
    // to hand out.
    if (stateCache && stateCacheSize != 0) {
        if (length) *length = stateCacheSize;
        stateCachePhase = 0;
        return stateCache;
    }
    PX_STD::print("stateInfoCache was empty during fetchStateInfo");
    if (length) *length = 0;
    return nullptr;
}

bool PX_AudioMan::setStateInfo(const char* text, int32_t length, int32_t mode) {
    std::lock_guard<std::recursive_mutex> guard(renderLock);
    // exchange sets the flag and reports whether a restore was already running; the recursive lock
    // lets the same thread re-enter.
    const bool nested = restoringState.exchange(1) != 0;
    if (nested) PX_STD::print("ALERT: setStateInfo interrupts setStateInfo");
    // Only the outermost restore counts, so the count stays odd for the whole of it.
    if (!nested) stateRestoreCount.fetch_add(1);
    bool read = false, thrown = false;
    try {
        // Only the low byte of mode reaches the target: 0x1FF is passed on as 0xFF.
        if (parameterTarget && text && length >= 0)
            read = parameterTarget->readStateInfo(text, length, mode & 0xFF);
        // After a successful read, the work buffers are zeroed: kWorkFrames floats for each
        // circuit channel.
        if (read && processDescription && processDescription->workBuffers)
            std::memset(processDescription->workBuffers, 0,
                        sizeof(float) * PX_ProcessDescription::kWorkFrames *
                            static_cast<std::size_t>(numCircuitChannels));
    } catch (...) {
        logCaught("PX_AudioMan::setStateInfo");
        thrown = true; // the read may have stopped half-way: reset as after any read
    }
    // The outer restore's second increment makes the count even again, and only then is the flag
    // cleared.
    if (!nested) {
        stateRestoreCount.fetch_add(1);
        restoringState.store(0);
    }
    // Nothing read leaves the instance as it was: its sound goes on without a reset.
    if (read || thrown) reset();
    // A read cut short by an exception answers false, but the instance is still reset.
    return read;
}

void PX_AudioMan::reloadState() {
    // Takes the current state with forHost 0 and feeds it straight back with mode 1.
    std::vector<char> text = getStateInfo(0, nullptr);
    if (text.empty()) return; // nothing to give back
    const int32_t length = static_cast<int32_t>(text.size());
    // The terminator is appended, but the length passed on leaves it out.
    text.push_back('\0');
    setStateInfo(text.data(), length, 1);
}

// Every argument is ignored; the call is only logged.
void PX_AudioMan::importStateInfo(const void*, int32_t, int32_t) {
    PX_STD::print("Call to deprecated method PX_AudioMan::importStateInfo()");
}
