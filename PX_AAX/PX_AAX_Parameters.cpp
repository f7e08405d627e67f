// PX_AAX_Parameters: construction, EffectInit and Uninitialize, host parameter traffic in both
// directions, latency, and the algorithm's private data. The state chunk and the custom data
// blocks are in PX_AAX_Chunk.cpp.
#include "PX_AAX/PX_AAX_Parameters.h"

#include "Marlo/Marlo_AudioMan.h"
#include "ObjectLibrary/PX_SampleDelay.h"
#include "PX_AAX/PX_AAX_ViewClient.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/params/PX_ParaMan.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Copied into bypassID by EffectInit. It is the one identifier that is not hexadecimal text, and
// UpdateParameterNormalizedValue compares against it to keep the bypass away from the core.
constexpr const char* kBypassID = "MasterBypassID";

// Kinds published as Int32 AAX parameters; pushCoreValue rounds the core's float value to a whole
// number for them.
bool isIntegerKind(uint32_t kind) {
    return kind == k_integer || kind == k_paramRef;
}

// Kinds published as Float AAX parameters. pushCoreValue writes only k_float and k_floatNoStore
// back, so a k_complex parameter gets its start value here and no later core value.
bool isFloatKind(uint32_t kind) {
    return kind == k_float || kind == k_floatNoStore || kind == k_complex;
}

} // namespace

// A null definition gives plug-in ID 0, and the log line prints an empty name.
PX_AAX_Parameters::PX_AAX_Parameters(const PX_PluginDefinition* definition)
    : pluginID(definition ? definition->pluginID : 0) {
    const char* name = definition && definition->productName ? definition->productName : "";
    PX_STD::print("inPlugDef name %s sub %s", name, name);
}

// Both helpers null what they free, so after Uninitialize this does nothing. A destructor must not
// let an exception out, so failures are only logged.
PX_AAX_Parameters::~PX_AAX_Parameters() {
    try {
        // A host that deletes the instance without Uninitialize still gets the core closed down.
        deleteSampleDelays();
        releaseCore();
    } catch (...) {
        PX_STD::print("PX_AAX_Parameters::~PX_AAX_Parameters: clean-up failed");
    }
}

//--- identifiers -----------------------------------------------------------------------------------

void PX_AAX_Parameters::writeParameterID(int32_t publishedNumber, char (&id)[kIDSize]) {
    // Zeroing first keeps the text terminated and the unused tail of the buffer zero, so equal
    // numbers always give byte-equal IDs.
    std::memset(id, 0, sizeof id);
    PX_STD::formatHex(id, static_cast<uint32_t>(publishedNumber));
}

const char* PX_AAX_Parameters::makeParameterID(const ParameterInfo& info) {
    // One buffer per thread, so threads do not overwrite each other's result. The pointer stays
    // valid only until the same thread calls again.
    static thread_local char id[kIDSize];
    writeParameterID(info.publishedIndex, id);
    return id;
}

int32_t PX_AAX_Parameters::parseHex(AAX_CParamID identifier) {
    int number = 0;
    // A null ID and an ID without leading hex digits both answer 0, the same as published number
    // 0.
    if (!identifier || PX_STD::parseHex(identifier, &number) == 0) return 0;
    return number;
}

//--- EffectInit and Uninitialize ---------------------------------------------------------------------

AAX_Result PX_AAX_Parameters::EffectInit() {
    try {
        PX_STD::print("EffectInit");
        if (coreInstance) {
            // A second initialisation would make a second core and a second set of parameters.
            PX_STD::print("EffectInit: the instance is initialised already");
            return AAX_SUCCESS;
        }
        // bypassID must hold its text before addBypassParameter, which uses it as the new
        // parameter's identifier. The bypass is added first, so it sits at manager index 0, which
        // UpdateParametersInHost skips.
        PX_STD::Strncpy(bypassID, kBypassID, kIDSize);
        addBypassParameter();

        coreInstance = new Marlo_AudioMan(pluginID);
        coreInstance->initialize();
        // Marks are kept by internal index (false), so there is one slot per internal parameter,
        // not per published one.
        editorMarks.resize(coreInstance->getNumParameters(false));
        // `this` travels as the callback's data; coreCallback casts it back and ignores null.
        coreInstance->setHostCallback(&PX_AAX_Parameters::coreCallback, this);
        coreInstance->setHostName("Pro Tools");
        coreInstance->setPluginAPI("AAX");

        // Published numbering (true). The loop index becomes the AAX identifier, so a skipped
        // meter leaves a gap in the ID sequence.
        const int32_t count = coreInstance->getNumParameters(true);
        for (int32_t i = 0; i < count; ++i) {
            const ParameterInfo* info = coreInstance->getParameterInfo(i, true);
            if (info && info->getKind() != k_meter) addCoreParameter(*info, i);
        }
        mPacketDispatcher.RegisterPacket(bypassID, PX_AAX::kFieldBypass);

        PX_STD::print("adding sampleDelays");
        // Only slots 0 and 1 get delay lines. The other slots stay null, and reportLatency and
        // deleteSampleDelays skip them.
        for (int32_t slot = 0; slot < kNumSampleDelays; ++slot)
            sampleDelays[slot] = slot < 2 ? new PX_SampleDelay(kDelayFrames) : nullptr;
        PX_STD::print("/ adding sampleDelays");
        // The delay lines exist by now, so the first latency report also sets them.
        reportLatency();
        coreInstance->addSampleDelays();
        PX_STD::print("done EffectInit");
        return AAX_SUCCESS;
    } catch (...) {
        PX_STD::print("PX_AAX_Parameters::EffectInit failed");
        // A partial set-up is torn down so the destructor or a retry starts from null pointers. A
        // second failure is swallowed so the error code still reaches the host.
        try {
            deleteSampleDelays();
            releaseCore();
        } catch (...) {}
        return AAX_ERROR_NULL_OBJECT;
    }
}

void PX_AAX_Parameters::addBypassParameter() {
    // The bypass starts off (0.0) and uses a binary taper. Two discrete steps make the host treat
    // it as a switch.
    auto bypass =
        std::make_unique<AAX_CParameter>(bypassID, "Master Bypass", AAX_CParameter::ValueKind::Bool, 0.0,
                                         std::make_unique<AAX_CBinaryTaperDelegate>(),
                                         std::make_unique<AAX_CBinaryDisplayDelegate>("bypass", "on"), true);
    bypass->SetNumberOfSteps(2);
    bypass->SetType(AAX_CParameter::Type::Discrete);
    mParameterManager.AddParameter(std::move(bypass));
}

void PX_AAX_Parameters::addCoreParameter(const ParameterInfo& info, int32_t publishedNumber) {
    char id[kIDSize];
    writeParameterID(publishedNumber, id);
    // The module-prefixed name ("module:parameter") is off in this product: the long name.
    const char* name = info.longName;
    const float value = coreInstance->getParameterValue(publishedNumber, true);
    const uint32_t kind = info.getKind();
    std::unique_ptr<AAX_CParameter> parameter;
    if (isFloatKind(kind)) {
        parameter = std::make_unique<AAX_CParameter>(
            id, name, AAX_CParameter::ValueKind::Float, value,
            std::make_unique<AAX_CLinearTaperDelegate>(info.minValue, info.maxValue),
            std::make_unique<AAX_CNumberDisplayDelegate>(false, 2, false, info.unitText), true);
        // The step count is the range times 100, giving 0.01 resolution: 0 to 1 gives 100 steps,
        // and -24 to 24 gives 4800. An empty or inverted range gives 0.
        const double steps = (static_cast<double>(info.maxValue) - info.minValue) * 100.0;
        parameter->SetNumberOfSteps(steps > 0.0 ? static_cast<uint32_t>(steps) : 0u);
    } else if (isIntegerKind(kind)) {
        // The limits are truncated toward zero for the taper. A range of 0.5 to 7.9 becomes 0 to
        // 7.
        const int32_t minimum = static_cast<int32_t>(info.minValue),
                      maximum = static_cast<int32_t>(info.maxValue);
        parameter = std::make_unique<AAX_CParameter>(
            id, name, AAX_CParameter::ValueKind::Int32, static_cast<int32_t>(value),
            std::make_unique<AAX_CLinearTaperDelegate>(minimum, maximum, 1.0),
            std::make_unique<AAX_CNumberDisplayDelegate>(true, 2, false, info.unitText), true);
        // Counted from the untruncated limits: 0 to 7 gives 7 steps.
        const double steps = static_cast<double>(info.maxValue) - info.minValue;
        parameter->SetNumberOfSteps(steps > 0.0 ? static_cast<uint32_t>(steps) : 0u);
    } else {
        PX_STD::print("PX_AAX_Parameters: parameter %s of kind %d is not published", name,
                      static_cast<int32_t>(kind));
        return;
    }
    mParameterManager.AddParameter(std::move(parameter));
}

AAX_Result PX_AAX_Parameters::Uninitialize() {
    try {
        PX_STD::print("PX_AAX_Parameters::Uninitialize  1 ");
        // The sample delays and the core go before the base class's own Uninitialize. Failures
        // still answer AAX_SUCCESS.
        deleteSampleDelays();
        releaseCore();
        PX_STD::print("PX_AAX_Parameters::Uninitialize  2 ");
        const AAX_Result result = AAX_CEffectParameters::Uninitialize();
        PX_STD::print("PX_AAX_Parameters::Uninitialize  3 ");
        return result;
    } catch (...) {
        PX_STD::print("PX_AAX_Parameters::Uninitialize failed");
        return AAX_SUCCESS;
    }
}

void PX_AAX_Parameters::deleteSampleDelays() {
    for (PX_SampleDelay*& line : sampleDelays) {
        // Nulling each slot lets a later call, such as the destructor after Uninitialize, run
        // again without freeing twice.
        delete line;
        line = nullptr;
    }
}

void PX_AAX_Parameters::releaseCore() {
    PX_AudioMan* core = coreInstance;
    if (!core) return;
    // No notification reaches this object from a core going away; one already running on the
    // timer thread ends before the core's destructor goes on.
    core->setHostCallback(nullptr, nullptr);
    // The bank cache is written while the core still exists, and only when getInstanceCount
    // answers 1.
    if (core->getInstanceCount() == 1) core->writeMidiBankCache();
    delete core;
    // A null pointer makes the destructor and any later notification path skip the core.
    coreInstance = nullptr;
}

//--- host to core ------------------------------------------------------------------------------------

AAX_Result PX_AAX_Parameters::UpdateParameterNormalizedValue(AAX_CParamID identifier, double value, int32_t) {
    try {
        AAX_CParameter* parameter = mParameterManager.GetParameterByID(identifier);
        if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
        // The core below receives the value read back from the AAX parameter, not the host's raw
        // argument.
        parameter->SetNormalizedValue(value);
        // The bypass never reaches the core. It is only flagged, and GenerateCoefficients posts it
        // to the algorithm's bypass field.
        if (std::strcmp(identifier, bypassID) == 0) {
            CountChange();
            bypassPending.store(true);
            return AAX_SUCCESS;
        }
        if (PX_AudioMan* core = coreInstance) {
            const int32_t number = parseHex(identifier);
            core->setParameterValueNormalized(number, static_cast<float>(parameter->GetNormalizedValue()),
                                              true);
            // Counts core writes since the last chunk; bypass changes are not counted.
            changesSinceChunk.fetch_add(1);
            const ParameterInfo* info = core->getParameterInfo(number, true);
            // A parameter with flag 0x2000 can change others in the core, so every published value
            // is pulled back into the host.
            if (info && (info->flags & kParameterFlagRefreshesOthers)) UpdateParametersInHost();
        }
        CountChange();
        return AAX_SUCCESS;
    } catch (...) {
        PX_STD::print("PX_AAX_Parameters::UpdateParameterNormalizedValue failed");
        return AAX_SUCCESS;
    }
}

AAX_Result PX_AAX_Parameters::GenerateCoefficients() {
    try {
        // The exchange clears the flag as it reads it, so one change is posted once. Every failure
        // path below sets the flag again, so the next call retries.
        if (!bypassPending.exchange(false)) return AAX_SUCCESS;
        bool on = false;
        const AAX_CParameter* bypass = mParameterManager.GetParameterByID(bypassID);
        if (!bypass || !bypass->GetValueAsBool(&on)) {
            bypassPending.store(true);
            return AAX_SUCCESS;
        }
        // Packet 1 for bypass on, 0 for off, as an int32 in the bypass field.
        const int32_t packet = on ? 1 : 0;
        AAX_IController* controller = Controller();
        if (!controller ||
            controller->PostPacket(PX_AAX::kFieldBypass, &packet, sizeof packet) != AAX_SUCCESS) {
            bypassPending.store(true);
            return AAX_ERROR_NULL_OBJECT;
        }
        return AAX_SUCCESS;
    } catch (...) {
        PX_STD::print("PX_AAX_Parameters::GenerateCoefficients failed");
        bypassPending.store(true);
        return AAX_ERROR_NULL_OBJECT;
    }
}

//--- core to host ------------------------------------------------------------------------------------

void PX_AAX_Parameters::coreCallback(int32_t type, int32_t value, void* data) {
    auto* self = static_cast<PX_AAX_Parameters*>(data);
    if (!self) return;
    try {
        switch (type) {
        // Case 1 carries an internal index; cases 2 and 3 ignore value.
        case 1:
            self->parameterChangedInCore(value);
            break;
        case 2:
            self->UpdateParametersInHost();
            // Host values first, then the editor is marked to show the new preset on its next
            // tick.
            self->editorMarks.markPresetChanged();
            break;
        case 3:
            self->reportLatency();
            break;
        default:
            break;
        }
    } catch (...) {
        PX_STD::print("PX_AAX_Parameters::coreCallback %d failed", type);
    }
}

AAX_CParameter* PX_AAX_Parameters::findPublished(int32_t publishedNumber) const {
    char id[kIDSize];
    writeParameterID(publishedNumber, id);
    return mParameterManager.GetParameterByID(id);
}

void PX_AAX_Parameters::pushCoreValue(AAX_CParameter* parameter, int32_t publishedNumber) {
    PX_AudioMan* core = coreInstance;
    // Bounds are checked against the published count, because publishedNumber comes from parsed
    // host IDs.
    if (!core || !parameter || publishedNumber < 0 || publishedNumber >= core->getNumParameters(true)) return;
    const ParameterInfo* info = core->getParameterInfo(publishedNumber, true);
    if (!info) return;
    const float value = core->getParameterValue(publishedNumber, true);
    const uint32_t kind = info->getKind();
    if (isIntegerKind(kind))
        parameter->SetValueWithInt32(static_cast<int32_t>(std::floor(value + 0.5f)));
    else if (kind == k_float || kind == k_floatNoStore)
        parameter->SetValueWithFloat(value);
}

void PX_AAX_Parameters::parameterChangedInCore(int32_t index) {
    PX_AudioMan* core = coreInstance;
    // Internal numbering here (false), unlike pushCoreValue.
    if (!core || index < 0 || index >= core->getNumParameters(false)) return;
    const ParameterInfo* info = core->getParameterInfo(index, false);
    if (!info) return;
    // Complex parameters are handed to the core's parameter manager, not to the host or the
    // editor.
    if (info->getKind() == k_complex) {
        if (PX_ParaMan* manager = core->getParameterManager())
            manager->scheduleComplexParamNotification(index);
        return;
    }
    if (info->publishedIndex < 0) {
        // The host knows nothing of it; the editor shows it on its next tick.
        editorMarks.markParameter(index);
        return;
    }
    pushCoreValue(findPublished(info->publishedIndex), info->publishedIndex);
}

void PX_AAX_Parameters::deliverEditorMarks() {
    PX_AAX_ViewClient* view = registeredView.load(std::memory_order_acquire);
    PX_AudioMan* core = coreInstance;
    if (!view || !core) return;
    // take drains the marks, calling the lambda once per marked internal index with the core's
    // current value, and answers whether a preset change was marked.
    const bool presetChanged = editorMarks.take([view, core](int32_t index) {
        const float value = core->getParameterValue(index, false);
        view->extern_setParameter(index, &value, false);
    });
    if (presetChanged) view->presentPresetChanged();
}

void PX_AAX_Parameters::UpdateParametersInHost() {
    PX_STD::print("PX_AAX_Parameters::UpdateParametersInHost()");
    // Starts at 1 because manager index 0 is the bypass, whose ID is not a published number.
    for (int32_t a = 1; a < mParameterManager.NumParameters(); ++a) {
        AAX_CParameter* parameter = mParameterManager.GetParameter(a);
        if (parameter) pushCoreValue(parameter, parseHex(parameter->Identifier()));
    }
    PX_STD::print("/ PX_AAX_Parameters::UpdateParametersInHost()");
}

void PX_AAX_Parameters::reportLatency() {
    PX_AudioMan* core = coreInstance;
    if (!core) return;
    const int32_t latency = core->getReportedLatency();
    PX_STD::print("%s AAX telling %s about %d samples latency", core->getPluginInfo()->pluginName,
                  core->getHostName(), latency);
    // The controller gets the raw latency; only the delay lines clamp a negative value to 0.
    if (AAX_IController* controller = Controller()) controller->SetSignalLatency(latency);
    // A line keeps at most its mask: set limits a longer latency and logs it.
    for (PX_SampleDelay* line : sampleDelays)
        if (line) line->set(latency > 0 ? latency : 0);
}

//--- the algorithm's private data --------------------------------------------------------------------

AAX_Result PX_AAX_Parameters::ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) {
    try {
        PX_STD::print("ResetFieldData");
        if (field == PX_AAX::kFieldCore) {
            // A null block is accepted without work.
            if (!data) return AAX_SUCCESS;
            std::memset(data, 0, size);
            PX_AudioMan* core = coreInstance;
            if (!core) {
                PX_STD::print("PX_AAX_Parameters::ResetFieldData: no core");
                return AAX_SUCCESS;
            }
            float rate = 0.0f;
            AAX_IController* controller = Controller();
            // With no controller, a failed query, or a rate that is zero, negative, NaN or
            // infinite, the core is given 1.0 so it never sets up for an invalid rate.
            if (!controller || controller->GetSampleRate(&rate) != AAX_SUCCESS || !(rate > 0.0f) ||
                !std::isfinite(rate))
                rate = 1.0f;
            // The rate first, then the reset: the core sets itself up for the rate it will run at.
            if (PX_ProcessDescription* pd = core->getProcessDescription()) pd->setSampleRate(rate);
            core->reset();
            // The block is filled with as many copies of the core pointer as fit. For example, 16
            // bytes with 8-byte pointers gives 2 copies; leftover bytes keep the zeros from the
            // memset.
            const uint32_t entries = size / static_cast<uint32_t>(sizeof(void*));
            PX_STD::print("PX_AAX_Parameters::ResetFieldData AudioMen: %d", static_cast<int32_t>(entries));
            for (uint32_t i = 0; i < entries; ++i)
                std::memcpy(static_cast<char*>(data) + i * sizeof(void*), &core, sizeof(void*));
            return AAX_SUCCESS;
        }
        if (field == PX_AAX::kFieldBypassDelays) {
            PX_STD::print("inFieldIndex == eAlgFieldID_BypassDelays");
            if (data) {
                // Copies the delay-line pointers cut to the block size. On 8-byte pointers the
                // array is 128 bytes, so a 64-byte block gets slots 0 to 7, and a larger one is
                // zero-padded.
                const std::size_t bytes = std::min<std::size_t>(size, sizeof sampleDelays);
                std::memset(data, 0, size);
                std::memcpy(data, sampleDelays, bytes);
            }
            return AAX_ERROR_UNIMPLEMENTED;
        }
        return AAX_ERROR_UNIMPLEMENTED;
    } catch (...) {
        PX_STD::print("PX_AAX_Parameters::ResetFieldData failed");
        return AAX_ERROR_UNIMPLEMENTED;
    }
}
