/*
 * Connects an editor's view manager and controls to the plug-in core, which getAudioMan answers.
 * Parameter records come from the core; published numbers are mapped to internal indexes through
 * publishedMap. Each parameter owns CONNECTIONS_PER_PARAMETER slots in one flat table of control
 * ports, and values are fanned out to those ports. Some parameters found by name drive the editor
 * directly: LED, PAGE and PagesOn, the ModU1/ModU2 module-used patterns, and the MT/ML/MR meta
 * target slots. initialize has to run after the module table is copied and before any connect,
 * because it sizes the slot table and sets the per-module start indexes that findParameter
 * searches from.
 */
#include "PX_VST/common/PX_View_Interface.h"

#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"
#include "Presets/ModulePresetList.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

// A parameter with this flag makes view_setParameter ask the view manager to refresh every
// control.
constexpr uint32_t kFlagAltersEditor = PX_ParamFlag::DrivesOthers; // 0x2000
// Parameters with this flag are skipped when updateControls pushes current values to the controls.
constexpr uint32_t kFlagNoControlUpdate = PX_ParamFlag::Hidden;    // 0x10000000
// The kind that initialize counts as a meta parameter and that getNextMetaParameterName walks
// over.
constexpr int32_t kMetaKind = k_floatNoStore;                      // the XY axes

// The bits of a stored float.
uint32_t bitsOf(float value) {
    // memcpy reads the float's bits without breaking aliasing rules; readPattern uses this because
    // ModU1/ModU2 carry a bit mask in a float.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The length of the name up to its first '/'.
std::size_t lengthBeforeSlash(const char* name) {
    // For example, "Osc1/Pitch" gives 4, and a name with no '/' gives its whole length.
    const char* slash = std::strchr(name, '/');
    return slash ? static_cast<std::size_t>(slash - name) : std::strlen(name);
}

} // namespace

int32_t PX_View_Interface::cutToInt(float value) {
    // NaN is the only value unequal to itself, so it answers 0. The bounds clamp before the cast,
    // because an out-of-range cast is undefined; in-range values truncate toward zero (3.9 gives
    // 3, -3.9 gives -3).
    if (!(value == value)) return 0;
    if (value >= 2147483647.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Subject and body are readable through the bridge for as long as one delivery runs.
struct PX_View_Interface::Delivery {
    // Receivers of a broadcast get no text in the message itself, so they read subject and body
    // from the bridge while the delivery runs; the destructor sets both back to null.
    Delivery(PX_View_Interface& bridge, const char* subject, const char* body) : bridge(bridge) {
        bridge.interComSubject = subject;
        bridge.interComBody = body;
    }
    ~Delivery() {
        bridge.interComSubject = nullptr;
        bridge.interComBody = nullptr;
    }
    PX_View_Interface& bridge;
};

PX_View_Interface::PX_View_Interface() {
    PX_STD::print("CONNECTIONS_PER_PARAMETER: %d", CONNECTIONS_PER_PARAMETER);
}

PX_View_Interface::~PX_View_Interface() {
    delete presetLists; // and with it every list after it
}

//--- parameter provider ------------------------------------------------------------------------

ParameterInfo* PX_View_Interface::getParameterInfo(int32_t index, bool published) {
    PX_AudioMan* core = getAudioMan();
    // The index is checked against the count for the same numbering before the core is asked;
    // without a core the answer is null.
    if (!core || index < 0 || index >= getNumParameters(published)) return nullptr;
    return core->getParameterInfo(index, published);
}

int32_t PX_View_Interface::getNumParameters(bool published) {
    PX_AudioMan* core = getAudioMan();
    // Without a core the count is zero, so infoAt and every lookup built on it answer null.
    if (!core) {
        PX_STD::print("PX_View_Interface::getNumParameters() failed...\n");
        return 0;
    }
    return core->getNumParameters(published);
}

int32_t PX_View_Interface::getNumParameters() {
    return getNumParameters(false);
}

// Answers the internal count, the same value as getNumParameters().
int32_t PX_View_Interface::getNumInternalParameters() {
    return getNumParameters(false);
}

int32_t PX_View_Interface::getNumParameterGroups() {
    PX_AudioMan* core = getAudioMan();
    // Without a core, the number of rows in the copied module table stands in as the count.
    return core ? core->getNumParameterGroups() : static_cast<int32_t>(modules.size());
}

PX_ModuleNameRow* PX_View_Interface::findParameterGroup(const char* shortName) {
    for (PX_ModuleNameRow& row : modules)
        if (row.hasShortName(shortName)) return &row;
    return nullptr;
}

PX_ModuleNameRow* PX_View_Interface::getParameterGroup(int32_t id) {
    for (PX_ModuleNameRow& row : modules)
        if (row.moduleIndex == id) return &row;
    return nullptr;
}

ParameterInfo* PX_View_Interface::infoAt(int32_t index) {
    // Internal numbering only; a published number has to go through publishedMap first.
    if (index < 0 || index >= getNumParameters()) return nullptr;
    return getParameterInfo(index, false);
}

int32_t PX_View_Interface::findNumber(const char* module, const char* parameter) {
    const ParameterInfo* info = findParameter(module, parameter);
    // -1 when the module or the parameter is missing, which callers such as selectPage and
    // readPattern test for.
    return info ? info->ParamID : -1;
}

void PX_View_Interface::copyModuleTable(PX_IParameterProvider& core) {
    // Null rows from the provider are skipped, and every copied row starts marked as used.
    modules.clear();
    const int32_t count = core.getNumParameterGroups();
    for (int32_t i = 0; i < count; ++i) {
        const PX_ModuleNameRow* row = core.getParameterGroup(i);
        if (!row) continue;
        modules.push_back(*row);
        modules.back().group |= static_cast<int32_t>(kModuleUsed);
    }
}

void PX_View_Interface::copyModuleTable(const std::vector<PX_ModuleNameRow>& rows) {
    modules = rows;
    for (PX_ModuleNameRow& row : modules) row.group |= static_cast<int32_t>(kModuleUsed);
}

void PX_View_Interface::buildPublishedMap(const std::vector<ParameterInfo>& table, int32_t published) {
    // The map goes from published number to table position, with -1 for a number no record claims.
    // Example: published 3, records at positions 5 and 9 with publishedIndex 0 and 2, gives {5,
    // -1, 9}. If two records share a number, the later one wins.
    publishedMap.clear();
    if (published <= 0) return;
    publishedMap.assign(static_cast<std::size_t>(published), -1);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const ParameterInfo& info = table[i];
        if (info.getKind() == k_complex || !(info.flags & PX_ParamFlag::Published)) continue;
        // The numbers come from a file the user may edit: one outside the map is left out.
        if (info.publishedIndex < 0 || info.publishedIndex >= published) {
            PX_STD::print("PX_Base_View_Interface: published number %d of %s is outside the %d published "
                          "parameters",
                          info.publishedIndex, info.shortName, published);
            continue;
        }
        publishedMap[static_cast<std::size_t>(info.publishedIndex)] = static_cast<int32_t>(i);
    }
}

ParameterInfo* PX_View_Interface::recordIn(std::vector<ParameterInfo>& table, int32_t index, bool published) {
    // A published number goes through the map first; a -1 entry then fails the range check below
    // and answers null.
    if (published) {
        if (index < 0 || index >= static_cast<int32_t>(publishedMap.size())) return nullptr;
        index = publishedMap[static_cast<std::size_t>(index)];
    }
    if (index < 0 || index >= static_cast<int32_t>(table.size())) return nullptr;
    return &table[static_cast<std::size_t>(index)];
}

//--- editor and host ---------------------------------------------------------------------------

void PX_View_Interface::shutdown() {
    PX_STD::print("WTF?!?\n");
}

void PX_View_Interface::initialize(PX_ViewManBase* viewManager) {
    viewMan = viewManager;
    const int32_t count = getNumParameters();
    // The table holds CONNECTIONS_PER_PARAMETER null slots for each parameter counted now. slotsOf
    // derives its range from this size, so parameters beyond this count have no slots until
    // initialize runs again.
    connections.assign(static_cast<std::size_t>(count > 0 ? count : 0) * CONNECTIONS_PER_PARAMETER, nullptr);

    const int32_t groups = getNumParameterGroups();
    firstParameter.assign(static_cast<std::size_t>(groups > 0 ? groups : 0), 0);
    numMetaParameters = 0;
    // Walking downward leaves each module's lowest parameter index in firstParameter, which is
    // where findParameter starts; a module with no parameters keeps 0.
    for (int32_t i = count - 1; i >= 0; --i) {
        const ParameterInfo* info = infoAt(i);
        if (!info) continue;
        if (info->moduleID >= 0 && info->moduleID < groups)
            firstParameter[static_cast<std::size_t>(info->moduleID)] = i;
        if (info->getKind() == static_cast<uint32_t>(kMetaKind)) ++numMetaParameters;
    }

    // Counts the consecutive slots MT11, MT12, and so on, up to kMaxMetaTargets, stopping at the
    // first one missing. If MT11 to MT13 exist but MT14 does not, the count is 3.
    numMetaTargets = 0;
    if (numMetaParameters > 0) {
        char name[8];
        for (int32_t t = 1; t <= kMaxMetaTargets; ++t) {
            PX_STD::Sprintf(name, "MT1%d", t);
            if (!findParameter("PCore", name)) break;
            numMetaTargets = t;
        }
    }

    // These lookups come after firstParameter is filled, because findParameter searches from it.
    modU1 = findNumber("PCore", "ModU1");
    modU2 = findNumber("PCore", "ModU2");
    ledParameter = findNumber("PCore", "LED");
    PX_STD::print("LEDParam %d", ledParameter);
    pageParameter = findNumber("PCore", "PAGE");
    PX_STD::print("PAGEParam %d", pageParameter);
    pagesOnParameter = findNumber("PCore", "PagesOn");
    PX_STD::print("PagesOn %d", pagesOnParameter);
}

//--- modules -----------------------------------------------------------------------------------

PX_ModuleNameRow* PX_View_Interface::findParameterGroupByName(const char* name) {
    if (!name) return nullptr;
    // Only the part before the first '/' is compared, so "Osc1/Pitch" finds the module "Osc1".
    const std::size_t length = lengthBeforeSlash(name);
    for (PX_ModuleNameRow& row : modules)
        if (row.hasLongName(name, length)) return &row;
    return nullptr;
}

PX_ModuleNameRow* PX_View_Interface::setModuleUsed(const char* shortName, bool used) {
    PX_ModuleNameRow* row = findParameterGroup(shortName);
    // Only the kModuleUsed bit of the group changes; the other bits are kept.
    if (row) row->group = used ? (row->group | int32_t(kModuleUsed)) : (row->group & ~int32_t(kModuleUsed));
    return row;
}

PX_ModuleNameRow* PX_View_Interface::setModuleUsedByName(const char* longName, bool used) {
    PX_ModuleNameRow* row = findParameterGroupByName(longName);
    if (row) row->group = used ? (row->group | int32_t(kModuleUsed)) : (row->group & ~int32_t(kModuleUsed));
    return row;
}

bool PX_View_Interface::isModuleUsed(const char* shortName) {
    const PX_ModuleNameRow* row = findParameterGroup(shortName);
    return row && (static_cast<uint32_t>(row->group) & kModuleUsed) != 0;
}

void PX_View_Interface::selectModule(const char* name) {
    // The selection is cleared first, so a name that finds no module leaves nothing selected.
    selectedModuleID = -1;
    selectedModuleName[0] = 0;
    if (!name) return;
    char cut[kTextSize];
    PX_STD::StrncpyWhole(cut, name, kTextSize);
    const int32_t length = PX_STD::Strlen(cut);
    // The name is cut at the first '/' that is not its last character; a trailing '/' stays in the
    // stored name, but findParameterGroupByName ignores it during the lookup.
    for (int32_t i = 0; i + 1 < length; ++i)
        if (cut[i] == '/') {
            cut[i] = 0;
            break;
        }
    const PX_ModuleNameRow* row = findParameterGroupByName(cut);
    if (!row) return;
    PX_STD::print("module selected: %s as %s", name, cut);
    std::memcpy(selectedModuleName, cut, sizeof cut);
    selectedModuleID = row->moduleIndex;
}

void PX_View_Interface::buildModuleNameTable(const ParameterInfo* info) {
    moduleNames.clear();
    if (!info) return;
    const float maximum = info->maxValue;
    // A NaN, negative or too-large maximum leaves the table empty rather than sizing it from an
    // unusable value.
    if (!(maximum >= 0.0f && maximum < 65536.0f)) {
        PX_STD::print("PX_View_Interface::buildModuleNameTable: %s has no usable maximum", info->shortName);
        return;
    }
    // There is one kTextSize entry for each integer value from 0 to the maximum. A maximum of 5.0
    // gives 6 entries, each formatted by getParameterText, so a parameter with a value list gets
    // its names.
    const int32_t count = static_cast<int32_t>(maximum) + 1;
    moduleNames.assign(static_cast<std::size_t>(count) * kTextSize, 0);
    for (int32_t i = 0; i < count; ++i) {
        const float value = static_cast<float>(i);
        getParameterText(info->ParamID, &value, &moduleNames[static_cast<std::size_t>(i) * kTextSize],
                         kTextSize);
    }
}

uint32_t PX_View_Interface::readPattern(int32_t number) {
    // A missing parameter (findNumber's -1) reads as an empty pattern.
    if (number <= 0) return 0;
    const float* value = getParameterValueAddress(number);
    return value ? bitsOf(*value) : 0;
}

void PX_View_Interface::reportModuleUsed(const char* name, bool used) {
    // The module table is updated before the broadcast, so controls that ask isModuleUsed while
    // reacting already see the new state.
    setModuleUsedByName(name, used);
    PX_ViewControlBase* root = viewMan ? viewMan->getRootControl() : nullptr;
    if (root)
        root->broadcast(PX_Object::kTypeViewControl, kMessageModuleUsed, used ? 1 : 0,
                        const_cast<char*>(name));
}

// Bit j of bank b stands for module-name entry 1 + b * kModulesPerBank + j; entry 0 stands for no
// bit. Unless force is set, only bits that changed since the last call are reported. A bank stops
// at the end of the name table, and both patterns are remembered only after the whole pass.
void PX_View_Interface::updateModulesUsed(bool force) {
    const int32_t names = getNumModuleNames();
    if (modules.empty() || names == 0) return;
    const uint32_t patterns[2] = {readPattern(modU1), readPattern(modU2)};
    for (int32_t bank = 0; bank < 2; ++bank) {
        for (int32_t j = 0; j < kModulesPerBank; ++j) {
            const int32_t text = 1 + bank * kModulesPerBank + j;
            if (text >= names) break;
            const uint32_t bit = 1u << j;
            const bool set = (patterns[bank] & bit) != 0;
            if (!force && set == ((lastPatterns[bank] & bit) != 0)) continue;
            reportModuleUsed(getModuleNameTable()[text], set);
        }
    }
    lastPatterns[0] = patterns[0];
    lastPatterns[1] = patterns[1];
}

//--- values ------------------------------------------------------------------------------------

PX_ControlPort** PX_View_Interface::slotsOf(int32_t index) {
    // Points at the parameter's block of CONNECTIONS_PER_PARAMETER slots, or null for an index
    // outside the table initialize sized.
    if (index < 0 || static_cast<std::size_t>(index) >= connections.size() / CONNECTIONS_PER_PARAMETER)
        return nullptr;
    return &connections[static_cast<std::size_t>(index) * CONNECTIONS_PER_PARAMETER];
}

void PX_View_Interface::updateControls(int32_t moduleIndex) {
    const int32_t count = getNumParameters();
    for (int32_t i = 0; i < count; ++i) {
        const ParameterInfo* info = infoAt(i);
        if (!info) continue;
        // A negative moduleIndex refreshes every module; otherwise only that module's parameters
        // are refreshed.
        if (moduleIndex >= 0 && info->moduleID != moduleIndex) continue;
        if (info->getKind() == k_meter || (info->flags & kFlagNoControlUpdate)) continue;
        extern_setParameter(i, getParameterValueAddress(i), false);
    }
}

void PX_View_Interface::view_setParameter(int32_t index, const float* value) {
    const ParameterInfo* info = infoAt(index);
    if (!info) {
        PX_STD::print("PX_View_Interface::view_setParameter with paramID %d (of %d)", index,
                      getNumParameters());
        return;
    }
    // The value goes to every connected port first. Then the control in the first slot writes the
    // value's text into status record 0.
    extern_setParameter(index, value, false);
    PX_ControlPort** slots = slotsOf(index);
    if (slots && slots[0] && slots[0]->owner) slots[0]->owner->showValueText(slots[0]->number(), value);
    if (info->flags & kFlagAltersEditor) {
        const char* suffix = getCurrentPresetSuffix(nullptr);
        PX_STD::print("PX_View_Interface::view_setParameter 1 currentSuffix %s", suffix ? suffix : "");
        if (viewMan) viewMan->requestRefresh();
        PX_STD::print("PX_View_Interface::view_setParameter 2 currentSuffix %s", suffix ? suffix : "");
    }
}

// The checks run in order: null value, negative index, published mapping, upper bound, then the
// record. A map entry of -1 passes the upper-bound test and is rejected by infoAt.
void PX_View_Interface::extern_setParameter(int32_t index, const float* value, bool published) {
    if (!value) {
        PX_STD::print("extern_setParameter with NULL value");
        return;
    }
    if (index < 0) {
        PX_STD::print("extern_setParameter with paramID %d", index);
        return;
    }
    if (published) {
        // An empty map means nothing is published; the call does nothing and logs nothing.
        if (publishedMap.empty()) return;
        if (index >= static_cast<int32_t>(publishedMap.size())) {
            PX_STD::print("extern_setParameter with numAutomatable paramID %d (>=%d)", index,
                          static_cast<int32_t>(publishedMap.size()));
            return;
        }
        index = publishedMap[static_cast<std::size_t>(index)];
    }
    if (index >= getNumParameters()) {
        PX_STD::print("extern_setParameter with excessive paramID %d", index);
        return;
    }
    const ParameterInfo* info = infoAt(index);
    if (!info) {
        PX_STD::print("extern_setParameter with inParamInfo NULL %d", index);
        return;
    }
    // A rebuild is requested before the values are delivered, so the rebuilt tree reads the new
    // value.
    if (viewMan && isStructuralParameter(info)) viewMan->requestRebuild(false);
    if (viewMan) runSpecialParameters(index, value);
    PX_ControlPort** slots = slotsOf(index);
    if (!slots) return;
    for (int32_t s = 0; s < CONNECTIONS_PER_PARAMETER; ++s) {
        PX_ControlPort* port = slots[s];
        if (!port) continue;
        // Empty slots are skipped, but a port without an owner or a bound parameter ends the
        // delivery; later slots receive nothing.
        if (!port->owner || !port->parameter) break;
        port->owner->setParameterValue(port->number(), value);
    }
}

void PX_View_Interface::runSpecialParameters(int32_t index, const float* value) {
    if (index == ledParameter) viewMan->showLedValue(*value);
    if (index != pageParameter) return;
    // The page changes only when there is no PagesOn parameter or its value is exactly 1.0. A PAGE
    // value of 2.7 selects "#page2".
    if (pagesOnParameter >= 0) {
        const float* pagesOn = getParameterValueAddress(pagesOnParameter);
        if (!pagesOn || *pagesOn != 1.0f) return;
    }
    char page[kTextSize];
    PX_STD::Sprintf(page, "#page%d", cutToInt(*value));
    PX_STD::print("touch selecting page '%s'", page);
    viewMan->selectPageByName(page);
}

bool PX_View_Interface::isStructuralParameter(const ParameterInfo* info) {
    if (!info) return false;
    if (info->getKind() == k_integer && (info->flags & PX_ParamFlag::ModSourceSelector)) return true;
    if (info->flags & PX_ParamFlag::AnySelection) return true;
    // ModU1 and ModU2 count as structural because their values decide which modules are marked as
    // used.
    return info->ParamID >= 0 && (info->ParamID == modU1 || info->ParamID == modU2);
}

void PX_View_Interface::getParameterText(int32_t index, const float* value, char* text, int32_t capacity) {
    if (!text || capacity < 1) return;
    // A null value means the parameter's current value; complex data, or no value at all, shows as
    // "void".
    if (!value) value = getParameterValueAddress(index);
    const ParameterInfo* info = infoAt(index);
    if (!value || (info && info->getKind() == k_complex)) {
        PX_STD::StrncpyWhole(text, "void", capacity);
        return;
    }
    char formatted[64];
    const uint32_t kind = info ? info->getKind() : 0;
    if (info && kind == k_integer) {
        // The core's name of the value where its parameter has a list.
        const char* const* names = nullptr;
        PX_AudioMan* core = getAudioMan();
        const int32_t count = core ? core->getValueStrings(index, &names, false) : 0;
        // The list is indexed from the parameter's minimum. With minimum -1 and value 1, names[2]
        // is shown; a position outside the list falls through to the number.
        const int32_t position = cutToInt(*value) - cutToInt(info->minValue);
        if (names && position >= 0 && position < count && names[position]) {
            PX_STD::StrncpyWhole(text, names[position], capacity);
            return;
        }
    }
    // Unknown parameters, non-stored floats and meters show two decimals; every other kind shows
    // the value truncated to an integer.
    if (!info || kind == k_floatNoStore || kind == k_meter)
        PX_STD::Sprintf(formatted, "%.2f", static_cast<double>(*value));
    else
        PX_STD::Sprintf(formatted, "%d", cutToInt(*value));
    PX_STD::StrncpyWhole(text, formatted, capacity);
}

bool PX_View_Interface::connect(PX_ControlPort* port, int32_t index, bool connectPort) {
    if (!port) {
        PX_STD::print("Error: PX_View_Interface::connect without a port");
        return false;
    }
    // A port sits in one slot at most: whatever it was connected to before is let go, also when
    // its control rebound it before calling.
    for (PX_ControlPort*& slot : connections)
        if (slot == port) slot = nullptr;
    if (!connectPort) return true;
    PX_ControlPort** slots = slotsOf(index);
    if (!slots) {
        PX_STD::print("Error: PX_View_Interface::connect, no parameter %d (of %d)", index,
                      getNumParameters());
        return false;
    }
    // The port takes the first empty slot. When all slots are full, or the index is out of range,
    // it stays disconnected and the call answers false.
    for (int32_t s = 0; s < CONNECTIONS_PER_PARAMETER; ++s)
        if (!slots[s]) {
            slots[s] = port;
            return true;
        }
    PX_STD::print("Error: PX_View_Interface::connect, no empty slot found to connect parameter");
    return false;
}

ParameterInfo* PX_View_Interface::findParameter(const char* module, const char* parameter) {
    if (!module || !parameter) return nullptr;
    const int32_t count = getNumParameters();
    // Only the first module with that short name is searched. The search starts at its first
    // parameter and wraps once around all parameters, matching moduleID against the row's position
    // in the modules table.
    for (std::size_t m = 0; m < modules.size(); ++m) {
        if (!modules[m].hasShortName(module)) continue;
        int32_t i = m < firstParameter.size() ? firstParameter[m] : 0;
        for (int32_t step = 0; step < count; ++step, i = (i + 1) % count) {
            ParameterInfo* info = infoAt(i);
            if (info && info->moduleID == static_cast<int32_t>(m) &&
                std::strcmp(info->shortName, parameter) == 0)
                return info;
        }
        return nullptr;
    }
    return nullptr;
}

void PX_View_Interface::checkAutomationConnections() {
    const int32_t count = getNumParameters();
    for (int32_t i = 0; i < count; ++i) {
        const ParameterInfo* info = infoAt(i);
        if (!info || !(info->flags & PX_ParamFlag::Published)) continue;
        PX_ControlPort** slots = slotsOf(i);
        bool shown = false;
        for (int32_t s = 0; slots && s < CONNECTIONS_PER_PARAMETER; ++s) shown = shown || slots[s];
        if (shown) continue;
        const PX_ModuleNameRow* row = getParameterGroup(info->moduleID);
        // The extra zeroed byte terminates a long name that fills its whole field.
        char moduleName[sizeof row->longName + 1] = {};
        if (row) std::memcpy(moduleName, row->longName, sizeof row->longName);
        PX_STD::print("WARNING: Automatable Parameter w/o UI Control: %s:%s", moduleName, info->longName);
    }
}

void PX_View_Interface::setParameterLock(ParameterInfo* info, bool lock) {
    if (!info) return;
    const bool locked = (info->flags & PX_ParamFlag::Locked) != 0;
    // The message goes out only when the lock state actually changes; its body is the parameter's
    // number as decimal text.
    if (locked == lock) return;
    if (lock)
        info->flags |= PX_ParamFlag::Locked;
    else
        info->flags &= ~PX_ParamFlag::Locked;
    char body[16];
    PX_STD::Sprintf(body, "%d", info->ParamID);
    sendInterComMessage("PCore,GC1", lock ? "lock Parameter" : "unlock Parameter", body);
}

//--- meta parameters ---------------------------------------------------------------------------

int32_t PX_View_Interface::getNumMetaParameters() {
    // Resets the cursor, so a count must be asked before names are walked for the walk to start at
    // parameter 0.
    metaCursor = 0;
    return numMetaParameters;
}

const char* PX_View_Interface::getNextMetaParameterName() {
    const int32_t count = getNumParameters();
    // Each call resumes after the last match and wraps around at most once; "NoMeta" when no
    // parameter is of the meta kind.
    for (int32_t step = 0; step < count; ++step) {
        const int32_t i = metaCursor % count;
        metaCursor = (i + 1) % count;
        const ParameterInfo* info = infoAt(i);
        if (info && info->getKind() == static_cast<uint32_t>(kMetaKind)) return info->longName;
    }
    return "NoMeta";
}

int32_t PX_View_Interface::getMetaTarget(int32_t meta, int32_t slot) {
    char name[16];
    // Slot names count from 1: meta 0, slot 2 gives "MT13". The answer is -1 when that slot
    // parameter does not exist.
    PX_STD::Sprintf(name, "MT%d%d", meta + 1, slot + 1);
    const ParameterInfo* info = findParameter("PCore", name);
    if (!info) return -1;
    const float* value = getParameterValueAddress(info->ParamID);
    return value ? cutToInt(*value) : -1;
}

void PX_View_Interface::assignMetaTarget(int32_t meta, int32_t parameter, int32_t slot) {
    // With slot -1 the slots are walked from the last one down. A slot that already holds the
    // parameter is unassigned, as a toggle; otherwise the lowest free slot is taken. If neither is
    // found, slot stays -1 and the name built below ends in 0.
    if (parameter >= 1 && parameter <= 65534 && slot == -1) {
        for (int32_t s = numMetaTargets - 1; s >= 0; --s) {
            const int32_t held = getMetaTarget(meta, s);
            if (held == parameter) {
                parameter = -1;
                slot = s;
                break;
            }
            if (held == -1) slot = s;
        }
    }
    // 65535 also means "unassign", like -1.
    if (parameter == 65535) parameter = -1;
    const ParameterInfo* target = parameter >= 0 ? infoAt(parameter) : nullptr;
    if (parameter >= 0 && !target) {
        PX_STD::print("PX_View_Interface::assignMetaTarget: no parameter %d", parameter);
        return;
    }

    const int32_t s = slot + 1;
    char name[16];
    PX_STD::Sprintf(name, "MT%d%d", meta + 1, s);
    const ParameterInfo* targetSlot = findParameter("PCore", name);
    if (!targetSlot) return;
    const float number = static_cast<float>(parameter);
    view_setParameter(targetSlot->ParamID, &number);

    if (PX_StatusRecord* status = viewMan ? viewMan->getStatusRecord(0) : nullptr) {
        status->owner = getParameterGroup(targetSlot->moduleID);
        PX_STD::StrncpyWhole(status->title, targetSlot->longName, PX_StatusRecord::kTextSize);
        char detail[160];
        if (target)
            PX_STD::Sprintf(detail, "%s -> %s", targetSlot->longName, target->longName);
        else
            PX_STD::Sprintf(detail, "%s unassigned", targetSlot->longName);
        PX_STD::StrncpyWhole(status->detail, detail, PX_StatusRecord::kTextSize);
        viewMan->showStatusRecord(0, true);
    }

    // The ML and MR limits become the distances from the current value to the target's maximum and
    // minimum, each ranged over plus or minus the full span. Target 0..10 at 4 gives ML 6 and MR
    // -4 within -10..10; no target gives ML 100 and MR -100 within -200..200.
    float maximum = 100.0f, minimum = -100.0f, current = 0.0f;
    if (target) {
        maximum = target->maxValue;
        minimum = target->minValue;
        const float* value = getParameterValueAddress(parameter);
        current = value ? *value : 0.0f;
    }
    const float range = maximum - minimum;
    const float values[2] = {maximum - current, minimum - current};
    const char* const prefixes[2] = {"ML", "MR"};
    for (int32_t k = 0; k < 2; ++k) {
        PX_STD::Sprintf(name, "%s%d%d", prefixes[k], meta + 1, s);
        ParameterInfo* limit = findParameter("PCore", name);
        if (!limit) continue;
        setParameterRange(limit->ParamID, -range, range, 0.0f);
        view_setParameter(limit->ParamID, &values[k]);
    }
}

bool PX_View_Interface::setParameterRange(int32_t index, float minimum, float maximum, float defaultValue) {
    ParameterInfo* own = getParameterInfo(index, false);
    // Non-finite bounds or default are refused, and no record is changed.
    if (!own || !std::isfinite(minimum) || !std::isfinite(maximum) || !std::isfinite(defaultValue)) {
        PX_STD::print("PX_View_Interface::setParameterRange: no range for parameter %d", index);
        return false;
    }
    const auto apply = [&](ParameterInfo* record) {
        record->minValue = minimum;
        record->maxValue = maximum;
        record->defaultValue = defaultValue;
    };
    if (PX_AudioMan* core = getAudioMan()) {
        // The core's record is written while renderLock is held, so rendering never sees a
        // half-written range; the bridge's own record is written afterwards.
        std::lock_guard<std::recursive_mutex> render(core->renderLock);
        if (ParameterInfo* record = core->getParameterInfo(index, false)) apply(record);
    }
    apply(own);
    return true;
}

//--- pages and lists ---------------------------------------------------------------------------

void PX_View_Interface::selectPage(int32_t page) {
    // The page goes through view_setParameter, so runSpecialParameters selects the page just as a
    // host change would.
    if (pageParameter < 0) {
        PX_STD::print("PX_View_Interface::selectPage: no PCore:PAGE");
        return;
    }
    const float value = static_cast<float>(page);
    view_setParameter(pageParameter, &value);
}

void PX_View_Interface::clearViewManList(int32_t argument) {
    if (viewMan) viewMan->clearList(argument);
}

//--- InterCom ----------------------------------------------------------------------------------

bool PX_View_Interface::hasMessageParameter() {
    return findParameter("iCom", "iMSG") != nullptr;
}

void PX_View_Interface::writeMessageParameter(const char* text) {
    // The text is handed over as the value pointer, the form a complex parameter's data takes. A
    // missing iMSG gives -1, which view_setParameter logs and ignores.
    view_setParameter(findNumber("iCom", "iMSG"), reinterpret_cast<const float*>(text));
}

PX_InterComEditorSide::QueueAnswer PX_View_Interface::readQueuedCount(float& queued) {
    const int32_t number = findNumber("iCom", "MSGqd");
    if (number < 0) return QueueAnswer::kNoParameter;
    const float* value = getParameterValueAddress(number);
    if (!value) return QueueAnswer::kNoValue;
    queued = *value;
    return QueueAnswer::kValue;
}

const char* PX_View_Interface::takeQueuedMessage() {
    const int32_t number = findNumber("iCom", "iMSGt");
    if (number < 0) {
        PX_STD::print("CAN'T FIND iCom:iMSG");
        return nullptr;
    }
    // The iMSGt value's address is read as the queued text; the answer is null when that parameter
    // is missing.
    return reinterpret_cast<const char*>(getParameterValueAddress(number));
}

void PX_View_Interface::receiveViewManMessage(const char* subject, const char* body) {
    if (!viewMan) return;
    // The subject and body stay readable through the bridge until receiveCom returns.
    Delivery delivery(*this, subject, body);
    viewMan->receiveCom(subject, body);
}

void PX_View_Interface::broadcastInterComMessage(uint32_t mask, const char* subject, const char* body) {
    if (!viewMan) return;
    Delivery delivery(*this, subject, body);
    // The message carries no text; each control reads subject and body from the bridge during the
    // broadcast.
    viewMan->broadcast(mask, kMessageInterCom, 0, nullptr);
}

void PX_View_Interface::deliverToControl(const char* name, const char* subject, const char* body) {
    PX_ViewControlBase* root = viewMan ? viewMan->getRootControl() : nullptr;
    // The control is found by name below the root; without a view manager, a root or a match,
    // nothing is delivered.
    PX_GuiObject* control = root ? root->findByName32(name) : nullptr;
    if (!control) return;
    Delivery delivery(*this, subject, body);
    control->receiveCom(subject, body);
}
