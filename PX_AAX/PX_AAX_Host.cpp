/*
 * Provides the out-of-line behaviour of the host-side declarations: taper mapping with clamping
 * and rounding, number text, typed parameter reads, parameter look-up, and the base data model's
 * default answers. Typed reads convert the stored normalised value to a real value through the
 * taper. The base `AAX_CEffectParameters` stores the controller before running `EffectInit`,
 * counts every accepted value update, and answers like a plug-in with no chunks, custom data or
 * fields.
 */
#include "PX_AAX/PX_AAX_Host.h"

#include <cmath>
#include <cstdio>
#include <cstring>

//--- tapers and displays ---------------------------------------------------------------------------

double AAX_CLinearTaperDelegate::NormalizedToReal(double normalized) const {
    const double n = normalized < 0.0 ? 0.0 : normalized > 1.0 ? 1.0 : normalized;
    const double real = min + n * (max - min);
    // Rounding snaps to the nearest multiple, with halves rounded up. For example, min 0 and max
    // 10 at 0.37 give 3.7, which a rounding of 1 makes 4 and a rounding of 0.5 makes 3.5.
    return round > 0.0 ? std::floor(real / round + 0.5) * round : real;
}

double AAX_CLinearTaperDelegate::RealToNormalized(double real) const {
    // An empty range would divide by zero, so every value maps to 0.
    if (max == min) return 0.0;
    const double n = (real - min) / (max - min);
    return n < 0.0 ? 0.0 : n > 1.0 ? 1.0 : n;
}

std::string AAX_CNumberDisplayDelegate::ValueToString(double real) const {
    char text[64];
    if (isInteger)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(std::floor(real + 0.5)));
    else
        std::snprintf(text, sizeof text, "%.*f", precision, real);
    std::string result = text;
    if (!unitText.empty()) result += (space ? " " : "") + unitText;
    return result;
}

//--- parameters ------------------------------------------------------------------------------------

AAX_CParameter::AAX_CParameter(const char* identifier, const char* name, ValueKind valueKind,
                               double defaultReal, std::unique_ptr<AAX_ITaperDelegate> taperDelegate,
                               std::unique_ptr<AAX_IDisplayDelegate> displayDelegate, bool isAutomatable)
    : id(identifier ? identifier : ""), displayName(name ? name : ""), kind(valueKind),
      taper(std::move(taperDelegate)), display(std::move(displayDelegate)), automatable(isAutomatable),
      defaultNormalized(taper->RealToNormalized(defaultReal)), value(defaultNormalized) {}

void AAX_CParameter::SetNormalizedValue(double normalized) {
    // A NaN from a host becomes 0 instead of a value no taper can map.
    const double n = !(normalized >= 0.0) ? 0.0 : normalized > 1.0 ? 1.0 : normalized;
    value.store(n, std::memory_order_relaxed);
}

bool AAX_CParameter::GetValueAsBool(bool* on) const {
    if (!on || kind != ValueKind::Bool) return false;
    *on = taper->NormalizedToReal(GetNormalizedValue()) != 0.0;
    return true;
}

bool AAX_CParameter::GetValueAsFloat(float* real) const {
    if (!real || kind != ValueKind::Float) return false;
    *real = static_cast<float>(taper->NormalizedToReal(GetNormalizedValue()));
    return true;
}

bool AAX_CParameter::GetValueAsInt32(int32_t* real) const {
    if (!real || kind != ValueKind::Int32) return false;
    *real = static_cast<int32_t>(std::floor(taper->NormalizedToReal(GetNormalizedValue()) + 0.5));
    return true;
}

AAX_CParameter* AAX_CParameterManager::GetParameter(int32_t index) const {
    return index >= 0 && index < NumParameters() ? parameters[static_cast<std::size_t>(index)].get()
                                                 : nullptr;
}

AAX_CParameter* AAX_CParameterManager::GetParameterByID(AAX_CParamID identifier) const {
    if (!identifier) return nullptr;
    // A linear search; if identifiers repeat, the first parameter added wins.
    for (const std::unique_ptr<AAX_CParameter>& p : parameters)
        if (std::strcmp(p->Identifier(), identifier) == 0) return p.get();
    return nullptr;
}

//--- the data model base ---------------------------------------------------------------------------

AAX_Result AAX_CEffectParameters::Initialize(AAX_IController* hostController) {
    // Stored before `EffectInit` so that `EffectInit` can already reach the controller.
    controller = hostController;
    return EffectInit();
}

AAX_Result AAX_CEffectParameters::Uninitialize() {
    mPacketDispatcher.Clear();
    // This destroys every parameter, so pointers obtained from `GetParameter` or
    // `GetParameterByID` must not be used afterwards.
    mParameterManager.RemoveAllParameters();
    controller = nullptr;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedValue(AAX_CParamID identifier, double value,
                                                                 int32_t) {
    AAX_CParameter* parameter = mParameterManager.GetParameterByID(identifier);
    if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
    parameter->SetNormalizedValue(value);
    // Every accepted update counts a change, even one that stores the same value; the source
    // argument is ignored.
    CountChange();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterNormalizedValue(AAX_CParamID identifier, double* value) const {
    const AAX_CParameter* parameter = mParameterManager.GetParameterByID(identifier);
    if (!parameter || !value) return AAX_ERROR_INVALID_PARAMETER_ID;
    *value = parameter->GetNormalizedValue();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::ResetFieldData(AAX_CFieldIndex, void* data, uint32_t size) {
    // Zeroing the whole block leaves a null core pointer, which `processInstance` skips.
    if (data) std::memset(data, 0, size);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetNumberOfChunks(int32_t* count) const {
    if (count) *count = 0;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex(int32_t, AAX_CTypeID*) const {
    return AAX_ERROR_INVALID_CHUNK_INDEX;
}

AAX_Result AAX_CEffectParameters::GetChunkSize(AAX_CTypeID, uint32_t* size) const {
    if (size) *size = 0;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunk(AAX_CTypeID, AAX_SPlugInChunk*) const {
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetChunk(AAX_CTypeID, const AAX_SPlugInChunk*) {
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::CompareActiveChunk(const AAX_SPlugInChunk*, AAX_CBoolean* equal) const {
    // With no chunks, every chunk counts as equal to the active state.
    if (equal) *equal = 1;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetCustomData(AAX_CTypeID, uint32_t, void*, uint32_t* written) const {
    if (written) *written = 0;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetCustomData(AAX_CTypeID, uint32_t, const void*) {
    return AAX_SUCCESS;
}
