/*
 * Implements the editor bridge. initialize copies the module and parameter records out of the data
 * model's custom data blocks, counts the automatable parameters and registers the bridge, and
 * shutdown undoes each step. Each read and write then branches on the parameter's record. Complex
 * parameters move raw bytes as a block numbered by the parameter, automatable ones move normalised
 * values under the ID that ParameterID builds, and the rest move one float as a block numbered by
 * the parameter. Sizes are asked for first through querySize, and readBlock reads whole blocks,
 * failing any short read. State transfers for native module lists set the core's "SelMod" around
 * the transfer.
 */
#include "PX_AAX/PX_AAX_ViewInterface.h"

#include "PX_AAX/PX_AAX_Parameters.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/core/PX_PluginInfo.h"
#include "PlexarFrame/params/PX_IParameterProvider.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "Presets/ModulePresetList.h"
#include "Presets/PresetFilters.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using Blocks = PX_AAX_Parameters;

// The parameter's ID toward the data model, in a buffer of the caller.
struct ParameterID {
    // Fills text with the ID of the parameter's published index; used as a temporary, so text
    // stays valid until the end of the call expression that reads it.
    explicit ParameterID(const ParameterInfo& info) {
        PX_AAX_Parameters::writeParameterID(info.publishedIndex, text);
    }
    char text[PX_AAX_Parameters::kIDSize] = {};
};

} // namespace

PX_AAX_ViewInterface::PX_AAX_ViewInterface(AAX_CEffectParameters* model, AAX_CEffectGUI* owner, void* window)
    : dataModel(model), gui(owner), windowHandle(window) {
    // Sets the base's custom extension, cut to the array's size by Strncpy.
    PX_STD::Strncpy(customExtension, "tfx", sizeof customExtension);
}

PX_AAX_ViewInterface::~PX_AAX_ViewInterface() {
    // shutdown reaches the data model, and a destructor must not let an exception escape, so any
    // exception is caught and printed.
    try {
        shutdown();
    } catch (...) {
        PX_STD::print("PX_AAX_ViewInterface: clean-up failed");
    }
}

//--- the own tables ----------------------------------------------------------------------------------

ParameterInfo* PX_AAX_ViewInterface::getParameterInfo(int32_t index, bool published) {
    // recordIn picks the record from the copied table; published says whether index is an internal
    // or a published index.
    return recordIn(parameters, index, published);
}

int32_t PX_AAX_ViewInterface::getNumParameters(bool published) {
    // The published count is the one initialize counted; the internal count is the whole copied
    // table, complex records included.
    return published ? numAutomatable : static_cast<int32_t>(parameters.size());
}

bool PX_AAX_ViewInterface::querySize(AAX_CTypeID block, int32_t& size, AAX_Result& result) {
    size = 0;
    result = AAX_ERROR_NULL_OBJECT;
    if (!dataModel) return false;
    // One word serves both ways: the block asked about goes in as the request, and the data model
    // writes that block's size back over it.
    union {
        AAX_CTypeID asked;
        int32_t answer;
    } word{block};
    uint32_t written = 0;
    result = dataModel->GetCustomData(Blocks::k_PropertySize, sizeof word, &word, &written);
    // Anything but exactly one word written counts as no answer, with size left at 0.
    if (result != AAX_SUCCESS || written != sizeof word) return false;
    size = word.answer;
    // A negative answer counts as failure, though size keeps the negative value.
    return size >= 0;
}

AAX_Result PX_AAX_ViewInterface::readBlock(AAX_CTypeID block, uint32_t size, void* data) {
    if (!dataModel) return AAX_ERROR_NULL_OBJECT;
    uint32_t written = 0;
    const AAX_Result result = dataModel->GetCustomData(block, size, data, &written);
    if (result != AAX_SUCCESS) return result;
    // A short write leaves part of data unfilled, so it is reported as
    // AAX_ERROR_INCORRECT_CHUNK_SIZE instead of success.
    return written == size ? AAX_SUCCESS : AAX_ERROR_INCORRECT_CHUNK_SIZE;
}

void PX_AAX_ViewInterface::initialize(PX_ViewManBase* viewManager) {
    // Emptying the tables first makes a repeated initialize rebuild them rather than append to
    // them.
    parameters.clear();
    publishedMap.clear();
    numAutomatable = 0;
    int32_t size = 0;
    AAX_Result result = AAX_SUCCESS;
    std::vector<PX_ModuleNameRow> rows;
    // Without a module-list size nothing more happens: no base initialisation and no registration.
    if (!querySize(Blocks::k_ModuleList, size, result)) {
        PX_STD::print("well... AudioUnitGetProperty( editAU, 100002, 0, 0, NULL, &numModules ) says %d",
                      result);
        return;
    }
    // Only whole rows are counted; a count of 0 skips the read and leaves rows empty.
    if (const int32_t count = size / static_cast<int32_t>(sizeof(PX_ModuleNameRow)); count > 0) {
        rows.resize(static_cast<std::size_t>(count));
        result = readBlock(Blocks::k_ModuleList,
                           static_cast<uint32_t>(rows.size() * sizeof(PX_ModuleNameRow)), rows.data());
        if (result != AAX_SUCCESS) {
            PX_STD::print(
                "well... AudioUnitGetProperty( editAU, 100002, 0, 0, &ModuleInfo, &size ) says %d\n", result);
            // A failed read continues with an empty module table instead of stopping.
            rows.clear();
        }
    }
    copyModuleTable(rows); // each marked used

    // As with the module list, a missing size returns before the base initialisation and the
    // registration.
    if (!querySize(Blocks::k_ParamInfoList, size, result)) {
        PX_STD::print("well... AudioUnitGetProperty( editAU, 100001, 0, 0, NULL, &numParams ) says %d\n",
                      result);
        return;
    }
    if (const int32_t count = size / static_cast<int32_t>(sizeof(ParameterInfo)); count > 0) {
        parameters.resize(static_cast<std::size_t>(count));
        if (readBlock(Blocks::k_ParamInfoList,
                      static_cast<uint32_t>(parameters.size() * sizeof(ParameterInfo)),
                      parameters.data()) != AAX_SUCCESS) {
            PX_STD::print("PX_AAX_ViewInterface: the parameter records could not be read");
            // A failed read leaves zero parameters, yet the rest of initialize still runs and
            // registers.
            parameters.clear();
        }
    }
    // The base initialisation runs after parameters is filled, so it sees the copied table.
    PX_View_Interface::initialize(viewManager);

    const ParameterInfo* moduleSelector = nullptr;
    for (int32_t i = 0; i < getNumParameters(); ++i) {
        const ParameterInfo* info = getParameterInfo(i, false);
        if (!info) {
            PX_STD::print("WTF... inParamInfo %d is NULL", i);
            continue;
        }
        // Complex records are neither counted as automatable nor taken as module-selector
        // candidates.
        if (info->getKind() == k_complex) continue;
        if (info->flags & PX_ParamFlag::Published) ++numAutomatable;
        // Keeps the widest candidate: a flagged integer parameter replaces the current one when
        // its range covers it. For example, [0,3] then [0,7] picks [0,7], while [0,7] then [1,5]
        // keeps [0,7]. With equal ranges the later parameter wins.
        if (info->getKind() == k_integer && (info->flags & kModuleSelectorFlag) &&
            (!moduleSelector ||
             (info->minValue <= moduleSelector->minValue && info->maxValue >= moduleSelector->maxValue)))
            moduleSelector = info;
    }
    if (numAutomatable > 0) {
        PX_STD::print("numAutomatable %d - numParams %d", numAutomatable, getNumParameters());
        // The published map is built only when at least one parameter is published.
        buildPublishedMap(parameters, numAutomatable);
    }
    if (moduleSelector) buildModuleNameTable(moduleSelector);
    if (dataModel) {
        // The cast hands over the address of this object's PX_AAX_ViewClient part, which the data
        // model calls through; with two bases that address need not equal this.
        dataModel->SetCustomData(Blocks::k_ViewInterface, sizeof(void*),
                                 static_cast<PX_AAX_ViewClient*>(this));
        // Remembered so that shutdown withdraws only a registration that was actually made.
        registered = true;
    }
}

void PX_AAX_ViewInterface::shutdown() {
    // The registration is withdrawn first, so the data model holds no pointer to this bridge while
    // its tables are freed.
    if (registered && dataModel) dataModel->SetCustomData(Blocks::k_ViewInterface, sizeof(void*), nullptr);
    registered = false;
    parameters.clear();
    publishedMap.clear();
    numAutomatable = 0;
    complexBuffer.clear();
    // clear alone keeps the capacity; shrink_to_fit asks for the memory to be released.
    complexBuffer.shrink_to_fit();
}

//--- values --------------------------------------------------------------------------------------------

bool PX_AAX_ViewInterface::isAutomatable(const ParameterInfo* info) const {
    // The Published flag alone is not enough: a complex kind or a negative published index makes
    // the parameter non-automatable.
    return info && info->getKind() != k_complex && (info->flags & PX_ParamFlag::Published) &&
           info->publishedIndex >= 0;
}

void PX_AAX_ViewInterface::view_setParameter(int32_t index, const float* value) {
    const ParameterInfo* info = getParameterInfo(index, false);
    if (!info || !value || !dataModel) {
        PX_STD::print("PX_AAX_ViewInterface::view_setParameter: no parameter %d or no value", index);
        return;
    }
    if (info->getKind() == k_complex) {
        // For complex parameters maxValue holds the byte count: 64.0 writes 64 bytes from value,
        // and a non-positive maxValue writes 0 bytes.
        const int32_t bytes = info->maxValue > 0.0f ? static_cast<int32_t>(info->maxValue) : 0;
        dataModel->SetCustomData(static_cast<AAX_CTypeID>(index), static_cast<uint32_t>(bytes), value);
    } else if (isAutomatable(info)) {
        const float range = info->maxValue - info->minValue;
        // Maps the value onto 0..1 over the record's range: with min -24, max 24 and value 6, this
        // gives 30/48 = 0.625. A zero range sends 0.
        const double normalized = range != 0.0f ? (*value - info->minValue) / range : 0.0;
        dataModel->SetParameterNormalizedValue(ParameterID(*info).text, normalized);
    } else {
        // Neither complex nor automatable: one float goes out as the block numbered by the
        // parameter's index.
        dataModel->SetCustomData(static_cast<AAX_CTypeID>(index), sizeof(float), value);
    }
    // The base is told after the data model, whichever branch ran.
    PX_View_Interface::view_setParameter(index, value);
}

const float* PX_AAX_ViewInterface::getParameterValueAddress(int32_t index) {
    const ParameterInfo* info = getParameterInfo(index, false);
    if (!info || !dataModel) return nullptr;
    if (info->getKind() == k_complex) {
        const std::size_t bytes = info->maxValue > 0.0f ? static_cast<std::size_t>(info->maxValue) : 0;
        if (bytes == 0) return nullptr;
        // Floats are read from it: whole floats, at least one.
        const std::size_t capacity = (bytes + sizeof(float) - 1) / sizeof(float) * sizeof(float);
        // The buffer only grows, and a resize can move its data, so pointers returned by earlier
        // calls stop being valid.
        if (complexBuffer.size() < capacity) complexBuffer.resize(capacity);
        if (readBlock(static_cast<AAX_CTypeID>(index), static_cast<uint32_t>(bytes), complexBuffer.data()) !=
            AAX_SUCCESS)
            return nullptr;
        return reinterpret_cast<const float*>(complexBuffer.data());
    }
    if (isAutomatable(info)) {
        double normalized = 0.0;
        if (dataModel->GetParameterNormalizedValue(ParameterID(*info).text, &normalized) != AAX_SUCCESS)
            return nullptr;
        const float range = info->maxValue - info->minValue;
        // Reverses view_setParameter's mapping: normalised 0.625 over -24..24 gives -24 + 0.625*48
        // = 6. A zero range gives minValue.
        valueScratch =
            range != 0.0f ? info->minValue + static_cast<float>(normalized) * range : info->minValue;
        // valueScratch is shared, so the next call overwrites what this pointer shows.
        return &valueScratch;
    }
    float value = 0.0f;
    if (readBlock(static_cast<AAX_CTypeID>(index), sizeof value, &value) != AAX_SUCCESS) return nullptr;
    valueScratch = value;
    return &valueScratch;
}

void PX_AAX_ViewInterface::getParameterText(int32_t index, const float* value, char* text, int32_t capacity) {
    const ParameterInfo* info = getParameterInfo(index, false);
    // Only integer parameters get their text from the data model; other kinds and unusable buffers
    // fall back to the base.
    if (!info || info->getKind() != k_integer || !text || capacity <= 0) {
        PX_View_Interface::getParameterText(index, value, text, capacity);
        return;
    }
    // When no value is given, the current value is read.
    if (!value) value = getParameterValueAddress(index);
    if (!value) {
        PX_STD::Sprintf(text, capacity, "void");
        return;
    }
    PX_AAX_Parameters::ValueTextRequest request{};
    request.index = index;
    request.value = *value;
    // The same struct travels both ways: index and value go in, and the data model's text comes
    // back in request.text.
    const AAX_Result result = readBlock(Blocks::k_ValueText, sizeof request, &request);
    if (result != AAX_SUCCESS) {
        PX_STD::Sprintf(text, capacity, "err %d", result);
        return;
    }
    // Forces termination in case the data model filled the whole text field.
    request.text[sizeof request.text - 1] = 0;
    PX_STD::StrncpyWhole(text, request.text, capacity);
}

void PX_AAX_ViewInterface::touchParameter(int32_t index, bool begin) {
    const ParameterInfo* info = getParameterInfo(index, false);
    // Non-automatable parameters have no ID toward the host, so their touches are dropped.
    if (!dataModel || !isAutomatable(info)) return;
    const ParameterID id(*info);
    // begin true starts the gesture and false ends it; calls are expected in pairs per parameter.
    if (begin)
        dataModel->TouchParameter(id.text);
    else
        dataModel->ReleaseParameter(id.text);
}

bool PX_AAX_ViewInterface::handleHostParameterCommand(int32_t index, int32_t command) {
    if (command != kMouseDownCommand) return false;
    const ParameterInfo* info = getParameterInfo(index, false);
    AAX_IViewContainer* container = gui ? gui->GetViewContainer() : nullptr;
    if (info && container) {
        uint32_t modifiers = 0;
        container->GetModifiers(&modifiers);
        container->HandleParameterMouseDown(ParameterID(*info).text, modifiers);
    }
    // Command 14 counts as handled even when a missing record or container kept the click from
    // being passed on.
    return true;
}

void PX_AAX_ViewInterface::extern_setParameter(int32_t index, const float* value, bool published) {
    // Declared pure in PX_AAX_ViewClient and also present in PX_View_Interface; this single
    // override serves both, so the data model's calls land in the base handling.
    PX_View_Interface::extern_setParameter(index, value, published);
}

//--- editor, presets, state -------------------------------------------------------------------------------

void PX_AAX_ViewInterface::resizeEditor(int32_t width, int32_t height) {
    if (AAX_IViewContainer* container = gui ? gui->GetViewContainer() : nullptr) {
        // AAX_Point takes the vertical side first, so height comes before width here.
        AAX_Point size{static_cast<float>(height), static_cast<float>(width)};
        container->SetViewSize(size);
    }
}

bool PX_AAX_ViewInterface::getInstanceInfo(PX_PluginInfo* destination) {
    if (!destination) return false;
    // Reading into a local leaves destination untouched when the read fails.
    PX_PluginInfo record{};
    if (readBlock(Blocks::k_InstanceInfo, sizeof record, &record) != AAX_SUCCESS) {
        PX_STD::print("unable to retrieve plugin info...");
        return false;
    }
    *destination = record;
    return true;
}

void PX_AAX_ViewInterface::presentPresetChanged() {
    const std::string stored = readTextParameter(findCoreParameter("PFile"));
    PX_STD::print("PX_AAX_ViewInterface::presentPresetChanged() 1 %s", stored.c_str());
    // Texts of four characters or fewer are skipped, but the view manager is still told below.
    if (stored.size() > 4) {
        // The search starts at 1, so a leading dot stays part of the name. For example, "Warm.tfx"
        // gives dot 4 and the name "Warm"; with no dot the whole text becomes the name.
        const std::size_t dot = stored.find('.', 1);
        const std::string name = stored.substr(0, dot);
        const std::string extension = storedExtension(stored, dot);
        setCurrentPreset(name.c_str(), extension.c_str(), nullptr);
    }
    if (PX_ViewManBase* viewManager = getViewMan()) viewManager->presetNameChanged();
}

void PX_AAX_ViewInterface::writeSelectedModule(float id) {
    // A negative number means there is no such parameter, and nothing is written.
    const int32_t number = findCoreParameter("SelMod");
    if (number >= 0 && dataModel) dataModel->SetCustomData(static_cast<AAX_CTypeID>(number), sizeof id, &id);
}

bool PX_AAX_ViewInterface::selectListModule(const char* listName) {
    ModulePresetList* list = listName ? getModulePresetList(listName) : nullptr;
    // Only lists with the native selector take part; any other list returns false and leaves
    // "SelMod" alone.
    if (!list || list->getSelector() != kPresetSelectorNative) return false;
    // A native list whose folder names no module still returns true, so the caller still resets
    // "SelMod" to 0 afterwards.
    if (const PX_ModuleNameRow* module = findParameterGroupByName(list->getPresetFolderName()))
        writeSelectedModule(static_cast<float>(module->moduleIndex));
    return true;
}

std::vector<char> PX_AAX_ViewInterface::getStateInfo(const char* listName) {
    // The module is selected before the size query, so the state read belongs to that module.
    const bool moduleList = selectListModule(listName);
    std::vector<char> state;
    int32_t size = 0;
    AAX_Result result = AAX_SUCCESS;
    // A failed size query or a failed read yields an empty vector.
    if (querySize(Blocks::k_State, size, result) && size > 0) {
        PX_STD::print("State size %d", size);
        state.resize(static_cast<std::size_t>(size));
        if (readBlock(Blocks::k_State, static_cast<uint32_t>(size), state.data()) != AAX_SUCCESS)
            state.clear();
    }
    // The selection goes back to 0 whether or not the read succeeded.
    if (moduleList) writeSelectedModule(0.0f);
    return state;
}

void PX_AAX_ViewInterface::setStateInfo(const char* data, int32_t size, const char* listName,
                                        PresetListItem*) {
    if (!data || size <= 0 || !dataModel) return;
    const bool moduleList = selectListModule(listName);
    // Follows the same order as getStateInfo: select the module, write the state, reset the
    // selection.
    dataModel->SetCustomData(Blocks::k_State, static_cast<uint32_t>(size), data);
    if (moduleList) writeSelectedModule(0.0f);
    // Every control shows the restored value.
    for (int32_t i = 0; i < getNumParameters(); ++i) {
        const ParameterInfo* info = getParameterInfo(i, false);
        // Meters, hidden parameters and parameters kept out of the state are not re-shown.
        if (!info || info->getKind() == k_meter ||
            (info->flags & (PX_ParamFlag::Hidden | PX_ParamFlag::NotInState)))
            continue;
        // Passes published as false, so the value reaches the controls by internal index; a
        // parameter the data model cannot answer is skipped.
        if (const float* value = getParameterValueAddress(i)) extern_setParameter(i, value, false);
    }
}
