/*
 * Implements the shared bridge. initialize snapshots the core's parameter and module records into
 * local tables, and index lookups, group lookups and published numbering then use only those
 * tables. Value writes go to the core first and then to the controls, and reads come back through
 * holders owned by the bridge. State transfers of a module list run the core's state call between
 * selecting the list's module in "SelMod" and resetting it to 0. restoreCoreState sets
 * ignorePresetNotification so that the following presentPresetChanged skips its naming step.
 */
#include "PX_VST/common/PX_Base_View_Interface.h"
#include "PX_VST/common/PX_AdapterCommon.h"

#include "PX_Files/PX_FxpProgram.h"
#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/core/PX_PluginInfo.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "Presets/ModulePresetList.h"
#include "Presets/PresetFilters.h"

#include <cstdio>
#include <cstring>

namespace {
// initialize takes the last integer parameter carrying this flag bit as the module selector.
constexpr uint32_t kModuleSelectorFlag = 0x10;
} // namespace

PX_Base_View_Interface::PX_Base_View_Interface() {
    PX_STD::print("PX_Base_View_Interface::PX_Base_View_Interface()");
    PX_STD::Sprintf(customExtension, "fxp");
}

PX_Base_View_Interface::~PX_Base_View_Interface() {
    PX_STD::print("PX_Base_View_Interface::~PX_Base_View_Interface()");
}

//--- the own tables ----------------------------------------------------------------------------

ParameterInfo* PX_Base_View_Interface::getParameterInfo(int32_t index, bool published) {
    return recordIn(parameters, index, published);
}

int32_t PX_Base_View_Interface::getNumParameterGroups() {
    return static_cast<int32_t>(getModuleTable().size());
}

PX_ModuleNameRow* PX_Base_View_Interface::getParameterGroup(int32_t i) {
    const auto& modules = getModuleTable();
    if (i < 0 || i >= static_cast<int32_t>(modules.size())) return nullptr;
    // const_cast drops the table entry's const to meet the interface's non-const return type.
    return const_cast<PX_ModuleNameRow*>(&modules[static_cast<std::size_t>(i)]);
}

void PX_Base_View_Interface::initialize(PX_ViewManBase* viewManager) {
    PX_AudioMan* core = getAudioMan();
    // Clearing both tables first makes a repeated initialize rebuild them instead of appending.
    parameters.clear();
    publishedMap.clear();
    int32_t published = 0;
    const ParameterInfo* moduleSelector = nullptr;
    if (core) {
        copyModuleTable(*core);
        const int32_t count = core->getNumParameters(false);
        // A negative count reserves nothing, and the loop below then does not run.
        parameters.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
        for (int32_t i = 0; i < count; ++i) {
            const ParameterInfo* info = core->getParameterInfo(i, false);
            // A missing record becomes a default one, so positions stay equal to core indexes.
            parameters.push_back(info ? *info : ParameterInfo());
        }
        for (const ParameterInfo& info : parameters) {
            if (info.flags & PX_ParamFlag::Published) ++published;
            // Points into parameters, which is not resized after this loop; if several parameters
            // match, the last one wins.
            if (info.getKind() == k_integer && (info.flags & kModuleSelectorFlag)) moduleSelector = &info;
        }
    }
    PX_View_Interface::initialize(viewManager);

    // Receives the number of Published flags counted above.
    buildPublishedMap(parameters, published);
    if (moduleSelector) buildModuleNameTable(moduleSelector);
    if (viewManager) viewManager->presetNameChanged();
}

//--- values ------------------------------------------------------------------------------------

const ParameterInfo* PX_Base_View_Interface::writeToCore(int32_t index, const float* value, const char* who) {
    const ParameterInfo* info = getParameterInfo(index, false);
    if (!info || !value) {
        PX_STD::print("%s::view_setParameter: no parameter %d or no value", who, index);
        return nullptr;
    }
    if (PX_AudioMan* core = getAudioMan()) {
        // A complex parameter is written as one block, with maxValue passed as its size.
        if (info->getKind() == k_complex)
            core->setComplexParameterValue(index, value, static_cast<int32_t>(info->maxValue));
        else
            core->setParameterValue(index, *value, false);
    }
    return info;
}

void PX_Base_View_Interface::view_setParameter(int32_t index, const float* value) {
    const ParameterInfo* info = writeToCore(index, value, "PX_Base_View_Interface");
    if (!info) return;
    // The controls follow only after the core has been written.
    extern_setParameter(index, value, false);
    if ((info->flags & PX_ParamFlag::DrivesOthers) && getViewMan()) getViewMan()->requestRefresh();
}

const float* PX_Base_View_Interface::getParameterValueAddress(int32_t index) {
    const ParameterInfo* info = getParameterInfo(index, false);
    PX_AudioMan* core = getAudioMan();
    if (!info || !core) return nullptr;
    if (info->getKind() == k_complex) {
        // A copy, made under the lock of a cell the instances share (a group name), since other
        // threads write the cell while the editor reads it; valid until the next call.
        const int32_t size = info->maxValue > 0.0f ? static_cast<int32_t>(info->maxValue) : 0;
        // Without a positive size, the core's own data is returned directly instead of a copy.
        if (size <= 0) return static_cast<const float*>(core->getComplexParameterData(index));
        // maxValue 10 gives (10 + 3) / 4 + 1 = 4 floats. The core may fill 12 bytes, and the last
        // float stays 0 as the terminator.
        complexHolder.assign(static_cast<std::size_t>(size + 3) / 4 + 1, 0.0f);
        const int32_t copied = core->copyComplexParameterData(
            index, complexHolder.data(), static_cast<int32_t>(complexHolder.size() * sizeof(float)) - 4);
        // A failed copy yields null instead of a zeroed buffer.
        return copied > 0 ? complexHolder.data() : nullptr;
    }
    valueHolder = core->getParameterValue(index, false);
    return &valueHolder;
}

void PX_Base_View_Interface::getPluginInfo(PX_PluginInfo* destination) {
    PX_AudioMan* core = getAudioMan();
    if (destination && core) *destination = PX_AdapterCommon::copyPluginInfo(*core);
}

//--- presets and state -------------------------------------------------------------------------

void PX_Base_View_Interface::nativePresetChanged(const char* name) {
    PX_STD::print("PX_Base_View_Interface::nativePresetChanged( %s )", name ? name : "");
    if (PX_ViewManBase* viewManager = getViewMan()) {
        viewManager->requestRefresh();
        viewManager->presetNameChanged();
    }
}

void PX_Base_View_Interface::presentPresetChanged() {
    PX_STD::print("PX_Base_View_Interface::presentPresetChanged()");
    const char* current = getCurrentPresetName(nullptr);
    // Only the naming step is skipped; the base notification and the refresh below still run.
    if (ignorePresetNotification) {
        ignorePresetNotification = false;
        PX_STD::print("ignorePresetNotification true");
    } else {
        // "..." (no preset) is shown as "initialize", and a null name gives an empty one.
        const std::string name = current && std::strcmp(current, "...") != 0 ? current
                                 : current                                   ? "initialize"
                                                                             : "";
        // Set first with customExtension ("fxp" unless changed), and possibly replaced below.
        setCurrentPreset(name.c_str(), customExtension, nullptr);
        // The file name the state carries: "PFile" copied with its stored size at most.
        std::string stored = readTextParameter(findCoreParameter("PFile"));
        if (stored == "...") stored = "initialize";
        PX_STD::print("presentPresetChanged saved in state is %s", stored.c_str());
        // Only stored names longer than 4 characters are split, at the first dot. "Pad.fxp" gives
        // "Pad" and "fxp", and that extension replaces the first one when "Pad" equals the current
        // name.
        if (stored.size() > 4) {
            const std::size_t dot = stored.find('.');
            if (dot != std::string::npos) {
                const std::string extension = stored.substr(dot + 1);
                stored.resize(dot);
                if (stored == name) setCurrentPreset(name.c_str(), extension.c_str(), nullptr);
            }
        }
    }
    PX_View_Interface::presentPresetChanged();
    if (PX_ViewManBase* viewManager = getViewMan()) {
        viewManager->requestRefresh();
        viewManager->presetNameChanged();
    }
}

std::vector<char> PX_Base_View_Interface::takeCoreState() {
    PX_AudioMan* core = getAudioMan();
    return core ? core->getStateInfo(0, nullptr) : std::vector<char>();
}

std::vector<char> PX_Base_View_Interface::getHostPresetData(PX_FileObject*) {
    const std::vector<char> state = takeCoreState();
    PX_AudioMan* core = getAudioMan();
    // An empty state gives no program at all instead of an empty one.
    if (state.empty() || !core) return {};
    const std::vector<uint8_t> program =
        PX_FxpProgram::write(state.data(), state.size(), core->getPluginID(), core->getNumParameters(true),
                             getCurrentPresetName(nullptr));
    return std::vector<char>(program.begin(), program.end());
}

void PX_Base_View_Interface::selectModuleForState(float moduleId, const char* moduleName) {
    const ParameterInfo* selector = findParameter("PCore", "SelMod");
    if (!selector) {
        PX_STD::print("findParameter ( PCore, SelMod ) FAILED");
        return;
    }
    if (moduleName) PX_STD::print("setting ModuleSelect %f - %s", moduleId, moduleName);
    // Goes through view_setParameter, so the selector change reaches both the core and the
    // controls.
    view_setParameter(selector->ParamID, &moduleId);
}

bool PX_Base_View_Interface::selectListModule(const char* listName) {
    ModulePresetList* list = listName ? getModulePresetList(listName) : nullptr;
    // Unknown lists and non-module lists leave "SelMod" untouched, and the false answer makes
    // releaseListModule do nothing.
    if (!list || list->getSelector() != kPresetSelectorNative) return false;
    // A module that is not found is only logged, yet the list still counts as a module list, so
    // "SelMod" is still reset to 0 afterwards.
    if (const PX_ModuleNameRow* module = findParameterGroupByName(list->getPresetFolderName()))
        selectModuleForState(static_cast<float>(module->moduleIndex), list->getPresetFolderName());
    else
        PX_STD::print("getStateInfo Module not found: %s", list->getPresetFolderName());
    return true;
}

void PX_Base_View_Interface::releaseListModule(bool moduleList) {
    if (moduleList) selectModuleForState(0.0f, nullptr);
}

bool PX_Base_View_Interface::restoreCoreState(const char* data, int32_t size, const char* listName) {
    PX_AudioMan* core = getAudioMan();
    if (!core || !data || size <= 0) return false;
    // Set before the state is applied, so the next presentPresetChanged only clears it.
    ignorePresetNotification = true;
    const bool moduleList = selectListModule(listName);
    core->setStateInfo(data, size, 0);
    releaseListModule(moduleList);
    return true;
}

std::vector<char> PX_Base_View_Interface::getStateInfo(const char* listName) {
    // The same bracket as restoreCoreState, but without setting the notification flag.
    const bool moduleList = selectListModule(listName);
    std::vector<char> state = takeCoreState();
    releaseListModule(moduleList);
    return state;
}

void PX_Base_View_Interface::externSetPresetName(const char* name) {
    // The extension is always "fxp" here, whatever customExtension holds.
    setCurrentPreset(name, "fxp", nullptr);
    if (PX_ViewManBase* viewManager = getViewMan()) viewManager->presetNameChanged();
    PX_STD::print("externSetPresetName");
}
