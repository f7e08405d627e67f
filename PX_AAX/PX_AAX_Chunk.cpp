// PX_AAX_Parameters: the state chunk "navo" and the custom data blocks.
// The chunk record: size (the state text's length as the core reports it, zero padding included),
// version 1, "NVfX", the first definition row's plug-in ID, the core's plug-in ID, "navo", the
// name as the host gave it, then the state text. GetChunkSize prepares the text in the core's
// two-phase cache and GetChunk fetches it; SetChunk restores a checked record and answers
// AAX_ERROR_INCORRECT_CHUNK_SIZE, the instance left as it was, for a record that holds no state.
// Every block get and set checks the size it is given before it reads or writes; an unknown block
// or a short buffer is logged and answered without touching the data.
#include "PX_AAX/PX_AAX_Parameters.h"

#include "PX_AAX/PX_AAX_ViewClient.h"
#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "PlexarFrame/core/PX_PluginInfo.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <cstring>
#include <vector>

namespace {

// This is the only chunk ID the chunk calls serve. Any other ID is answered with AAX_SUCCESS and
// nothing is written: no size, no chunk and no equality result.
constexpr AAX_CTypeID kChunkID = PX_FourCC("navo");
constexpr AAX_CTypeID kManufacturerID = PX_FourCC("NVfX");
// A k_PropertySize request carries the asked block ID in its first four bytes, and the int32_t
// answer is written back over those same bytes.
constexpr uint32_t kBlockIDSize = 4;

// The room a get needs; false (logged) when the host's buffer is smaller or missing.
bool fits(const void* data, uint32_t size, std::size_t needed, AAX_CTypeID blockID) {
    // A null buffer fails even when zero bytes are needed. The log line then shows 0 as the size
    // given.
    if (data && size >= needed) return true;
    PX_STD::print("PX_AAX_Parameters: block %d needs %d bytes, got %d", static_cast<int32_t>(blockID),
                  static_cast<int32_t>(needed), data ? static_cast<int32_t>(size) : 0);
    return false;
}

} // namespace

//--- the state chunk -------------------------------------------------------------------------------

AAX_Result PX_AAX_Parameters::GetNumberOfChunks(int32_t* count) const {
    // Exactly one chunk exists, so GetChunkIDFromIndex accepts only index 0.
    if (count) *count = 1;
    return AAX_SUCCESS;
}

AAX_Result PX_AAX_Parameters::GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID) const {
    if (index != 0) return AAX_ERROR_INVALID_CHUNK_INDEX;
    if (chunkID) *chunkID = kChunkID;
    return AAX_SUCCESS;
}

AAX_Result PX_AAX_Parameters::GetChunkSize(AAX_CTypeID chunkID, uint32_t* size) const {
    try {
        // A foreign ID or a null size pointer leaves the caller's size untouched.
        if (chunkID != kChunkID || !size) return AAX_SUCCESS;
        PX_AudioMan* core = coreInstance;
        // Passing nullptr asks only for the length of the freshly prepared state text. That length
        // is kept in chunkCapacity so that GetChunk can check its text against what the host was
        // told.
        const int32_t length = core ? core->prepareStateInfo(nullptr) : 0;
        // A negative length is stored as it is, but it is reported as size 0. Any later GetChunk
        // then refuses, because no positive length can be at most a negative capacity.
        chunkCapacity.store(length);
        *size = static_cast<uint32_t>(length > 0 ? length : 0);
    } catch (...) {
        PX_STD::print("PX_AAX_Parameters::GetChunkSize failed");
        // Exceptions are swallowed: the host sees AAX_SUCCESS with size 0.
        if (size) *size = 0;
    }
    return AAX_SUCCESS;
}

AAX_Result PX_AAX_Parameters::GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) const {
    try {
        if (chunkID != kChunkID) return AAX_SUCCESS;
        PX_AudioMan* core = coreInstance;
        if (!chunk || !core) return AAX_SUCCESS;
        PX_STD::print("GetChunk");
        int32_t length = 0;
        const char* text = core->fetchStateInfo(&length);
        // The host sized the chunk by the last GetChunkSize: a text it has no room for is not written.
        const int32_t capacity = chunkCapacity.exchange(-1);
        if (!text || length <= 0 || length > capacity) {
            PX_STD::print("GetChunk: no state prepared for a chunk of %d bytes", capacity);
            return AAX_ERROR_INCORRECT_CHUNK_SIZE;
        }
        // The product ID always comes from the first definition row, while the plug-in ID comes
        // from this instance's core.
        const PX_PluginDefinition* first = &PX_PluginDefinitions[0];
        chunk->fSize = length;
        chunk->fVersion = static_cast<int32_t>(kChunkVersion);
        chunk->fManufacturerID = kManufacturerID;
        chunk->fProductID = first->pluginID;
        chunk->fPlugInID = core->getPluginID();
        chunk->fChunkID = kChunkID;
        // The write stays within the host's buffer only because the length was checked above
        // against the size last reported.
        std::memcpy(chunk->fData, text, static_cast<std::size_t>(length));
        PX_STD::print("/ GetChunk");
    } catch (...) {
        PX_STD::print("PX_AAX_Parameters::GetChunk failed");
    }
    return AAX_SUCCESS;
}

// Answers the state length, or -1 when the record is refused. The record must hold a full header,
// and its fSize must be above 0, at most kMaxChunkSize and within the bytes left after the header.
// For example, with available equal to the header plus 100 bytes, an fSize of 120 is refused.
int32_t PX_AAX_Parameters::checkChunk(const AAX_SPlugInChunk* chunk, std::size_t available) {
    if (!chunk || available < AAX_kPlugInChunkHeaderSize) {
        PX_STD::print("SetChunk: refused a chunk of %d bytes without its header",
                      static_cast<int32_t>(available));
        return -1;
    }
    const int32_t size = chunk->fSize;
    if (size <= 0 || static_cast<uint32_t>(size) > kMaxChunkSize ||
        static_cast<std::size_t>(size) > available - AAX_kPlugInChunkHeaderSize) {
        PX_STD::print("SetChunk: refused a state size of %d bytes in a chunk of %d bytes", size,
                      static_cast<int32_t>(available));
        return -1;
    }
    return size;
}

AAX_Result PX_AAX_Parameters::SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) {
    // The host's record holds as many bytes as it says, within the cap that checkChunk applies.
    const std::size_t available =
        chunk ? AAX_kPlugInChunkHeaderSize + (chunk->fSize > 0 ? static_cast<uint32_t>(chunk->fSize) : 0u)
              : 0;
    return setChunkRecord(chunkID, chunk, available);
}

AAX_Result PX_AAX_Parameters::setChunkRecord(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk,
                                             std::size_t available) {
    try {
        if (chunkID != kChunkID) return AAX_SUCCESS;
        PX_AudioMan* core = coreInstance;
        // Without a core the record is accepted but nothing is restored.
        if (!core) return AAX_SUCCESS;
        const int32_t length = checkChunk(chunk, available);
        if (length < 0) return AAX_ERROR_INCORRECT_CHUNK_SIZE;
        if (!core->setStateInfo(chunk->fData, length, 0)) {
            // Nothing of a state in the record: the instance stays as it was.
            PX_STD::print("SetChunk: no state in a chunk of %d bytes", length);
            return AAX_ERROR_INCORRECT_CHUNK_SIZE;
        }
        // After a restore the host is told to re-read the parameters. The change counter is then
        // reset, so CompareActiveChunk reports equal until the counter moves again.
        UpdateParametersInHost();
        changesSinceChunk.store(0);
    } catch (...) {
        PX_STD::print("PX_AAX_Parameters::SetChunk failed");
    }
    return AAX_SUCCESS;
}

AAX_Result PX_AAX_Parameters::CompareActiveChunk(const AAX_SPlugInChunk* chunk, AAX_CBoolean* equal) const {
    // Equality is judged only by the change counter: the chunk's bytes are never compared. equal
    // is left unset for a null chunk or a foreign chunk ID.
    if (chunk && equal && chunk->fChunkID == kChunkID) *equal = changesSinceChunk.load() == 0 ? 1 : 0;
    return AAX_SUCCESS;
}

//--- custom data blocks ------------------------------------------------------------------------------

int32_t PX_AAX_Parameters::getPropertySize(AAX_CTypeID blockID) const {
    // Answers the byte count that GetCustomData will need for blockID, or 0 when there is no core
    // or the block is unknown.
    PX_STD::print("PX_AAX_Parameters::getPropertySize");
    PX_AudioMan* core = coreInstance;
    if (!core) return 0;
    switch (blockID) {
    case k_ParamInfoList: {
        const int32_t count = core->getNumParameters(false);
        PX_STD::print("GetCustomData k_ParamInfoList numParameterInfos %d", count);
        return count * static_cast<int32_t>(sizeof(ParameterInfo));
    }
    case k_ModuleList: {
        const int32_t count = core->getNumParameterGroups();
        PX_STD::print("GetCustomData k_ModuleList numInfos %d", count);
        return count * static_cast<int32_t>(sizeof(PX_ModuleNameRow));
    }
    case k_ValueText:
        return static_cast<int32_t>(sizeof(ValueTextRequest));
    case k_InstanceInfo:
        return static_cast<int32_t>(sizeof(PX_PluginInfo));
    case k_State: {
        // Kept for the GetCustomData that follows the size query.
        std::vector<char> state = core->getStateInfo(1, nullptr);
        std::lock_guard<std::mutex> guard(cachedStateLock);
        cachedStateValid = !state.empty();
        cachedState.swap(state);
        return static_cast<int32_t>(cachedState.size());
    }
    default:
        break;
    }
    // The remaining IDs below the parameter count are parameter numbers. A complex parameter needs
    // maxValue bytes, truncated, with values of 0 or less giving 0; maxValue 512.0 gives 512. Any
    // other parameter needs one float.
    if (blockID < static_cast<AAX_CTypeID>(core->getNumParameters(false))) {
        const ParameterInfo* info = core->getParameterInfo(static_cast<int32_t>(blockID), false);
        if (info && info->getKind() == k_complex)
            return info->maxValue > 0.0f ? static_cast<int32_t>(info->maxValue) : 0;
        return static_cast<int32_t>(sizeof(float));
    }
    PX_STD::print("PX_AAX_Parameters::getPropertySize: unknown block %d", static_cast<int32_t>(blockID));
    return 0;
}

AAX_Result PX_AAX_Parameters::GetCustomData(AAX_CTypeID blockID, uint32_t size, void* data,
                                            uint32_t* written) const {
    // done stays 0 on every refusal and on exceptions, so written then reports 0 while the result
    // is still AAX_SUCCESS.
    uint32_t done = 0;
    try {
        PX_AudioMan* core = coreInstance;
        if (!core) {
            if (written) *written = 0;
            return AAX_SUCCESS;
        }
        switch (blockID) {
        case k_PropertySize:
            // The request and the answer share the host's buffer: the block ID is read first, then
            // overwritten with the size.
            if (fits(data, size, kBlockIDSize, blockID)) {
                AAX_CTypeID asked = 0;
                std::memcpy(&asked, data, sizeof asked);
                const int32_t answer = getPropertySize(asked);
                std::memcpy(data, &answer, sizeof answer);
                done = kBlockIDSize;
            }
            break;
        case k_ParamInfoList: {
            const int32_t count = core->getNumParameters(false);
            // The whole list must fit before any row is written. A parameter without info is
            // written as a default-constructed ParameterInfo.
            if (fits(data, size, static_cast<std::size_t>(count) * sizeof(ParameterInfo), blockID)) {
                for (int32_t n = 0; n < count; ++n) {
                    ParameterInfo record;
                    if (const ParameterInfo* info = core->getParameterInfo(n, false)) record = *info;
                    std::memcpy(static_cast<char*>(data) + n * sizeof(ParameterInfo), &record, sizeof record);
                }
                done = static_cast<uint32_t>(count) * sizeof(ParameterInfo);
            }
            break;
        }
        case k_ModuleList: {
            const int32_t count = core->getNumParameterGroups();
            if (fits(data, size, static_cast<std::size_t>(count) * sizeof(PX_ModuleNameRow), blockID)) {
                for (int32_t n = 0; n < count; ++n) {
                    // A missing group is written as a zero-initialised row, so every slot in the
                    // list is defined.
                    PX_ModuleNameRow row{};
                    if (const PX_ModuleNameRow* group = core->getParameterGroup(n)) row = *group;
                    std::memcpy(static_cast<char*>(data) + n * sizeof(PX_ModuleNameRow), &row, sizeof row);
                }
                done = static_cast<uint32_t>(count) * sizeof(PX_ModuleNameRow);
            }
            break;
        }
        case k_ValueText:
            if (fits(data, size, sizeof(ValueTextRequest), blockID)) {
                // The request is answered in place and copied back whole. Where answerValueText
                // returns early, the text goes back as the host sent it.
                ValueTextRequest request;
                std::memcpy(&request, data, sizeof request);
                answerValueText(request);
                std::memcpy(data, &request, sizeof request);
                done = sizeof(ValueTextRequest);
            }
            break;
        case k_InstanceInfo:
            if (fits(data, size, sizeof(PX_PluginInfo), blockID)) {
                std::memcpy(data, core->getPluginInfo(), sizeof(PX_PluginInfo));
                done = sizeof(PX_PluginInfo);
            }
            break;
        case k_State: {
            std::lock_guard<std::mutex> guard(cachedStateLock);
            // k_State needs a preceding size query that found a non-empty state. The cache is not
            // cleared after a read, so repeated reads return the same snapshot until the next size
            // query.
            if (!cachedStateValid)
                PX_STD::print("can not get k_State prior to size query");
            else if (fits(data, size, cachedState.size(), blockID)) {
                std::memcpy(data, cachedState.data(), cachedState.size());
                done = static_cast<uint32_t>(cachedState.size());
            }
            break;
        }
        default:
            // For parameter blocks, done is set only when getParameterBlock succeeds.
            if (blockID < static_cast<AAX_CTypeID>(core->getNumParameters(false)))
                getParameterBlock(static_cast<int32_t>(blockID), size, data, &done);
            else
                PX_STD::print("PX_AAX_Parameters::GetCustomData: unknown block %d",
                              static_cast<int32_t>(blockID));
            break;
        }
    } catch (...) {
        PX_STD::print("PX_AAX_Parameters::GetCustomData failed");
        done = 0;
    }
    if (written) *written = done;
    return AAX_SUCCESS;
}

// Expects coreInstance to be non-null, which GetCustomData checks before calling. On failure,
// written is left untouched and false is returned.
bool PX_AAX_Parameters::getParameterBlock(int32_t number, uint32_t size, void* data,
                                          uint32_t* written) const {
    PX_AudioMan* core = coreInstance;
    const ParameterInfo* info = core->getParameterInfo(number, false);
    if (!info) return false;
    if (info->getKind() == k_complex) {
        const std::size_t bytes = info->maxValue > 0.0f ? static_cast<std::size_t>(info->maxValue) : 0;
        if (!fits(data, size, bytes, static_cast<AAX_CTypeID>(number))) return false;
        // A complex parameter without data still fills its full declared size, with zeros, so the
        // host always receives maxValue bytes.
        if (const void* block = core->getComplexParameterData(number)) {
            std::memcpy(data, block, bytes);
        } else {
            PX_STD::print("comnplex Param %s is NULL", info->longName);
            std::memset(data, 0, bytes);
        }
        *written = static_cast<uint32_t>(bytes);
        return true;
    }
    if (!fits(data, size, sizeof(float), static_cast<AAX_CTypeID>(number))) return false;
    const float value = core->getParameterValue(number, false);
    std::memcpy(data, &value, sizeof value);
    *written = sizeof(float);
    return true;
}

// Integer parameters get the entry of their value list at value minus minValue, truncated. With
// minValue 1 and value 3.7, the offset is 2.7 and entry 2 is used. Outside the list, the decimal
// of the truncated value is written instead. Other kinds, and unknown indexes, leave the text as
// it was. Expects a non-null core.
void PX_AAX_Parameters::answerValueText(ValueTextRequest& request) const {
    PX_AudioMan* core = coreInstance;
    if (request.index < 0 || request.index >= core->getNumParameters(false)) {
        PX_STD::print("PX_AAX_Parameters: value text of unknown parameter %d", request.index);
        return;
    }
    const ParameterInfo* info = core->getParameterInfo(request.index, false);
    if (!info || info->getKind() != k_integer) return;
    const char* const* list = nullptr;
    const int32_t count = core->getValueStrings(request.index, &list, false);
    const float offset = request.value - info->minValue;
    // A position is taken only when the value lies within the list (a NaN never does).
    if (list && offset >= 0.0f && offset < static_cast<float>(count) && list[static_cast<int32_t>(offset)]) {
        // The field is zeroed first so that every byte after the copied text is defined.
        std::memset(request.text, 0, sizeof request.text);
        PX_STD::StrncpyWhole(request.text, list[static_cast<int32_t>(offset)], sizeof request.text);
        return;
    }
    const float v = request.value;
    // Only values inside the int32_t range are converted. NaN and out-of-range values fail the
    // comparisons and print as 0.
    const int32_t whole = v > -2147483648.0f && v < 2147483648.0f ? static_cast<int32_t>(v) : 0;
    PX_STD::Sprintf(request.text, "%d", whole);
}

AAX_Result PX_AAX_Parameters::SetCustomData(AAX_CTypeID blockID, uint32_t size, const void* data) {
    try {
        // This block needs no core. A null pointer ends the registration but keeps the marks; a
        // new pointer clears them first.
        if (blockID == k_ViewInterface) {
            // The data argument is the editor's view interface itself; null ends the registration.
            // A new editor reads every value as it starts: what was marked before is shown already.
            if (data) editorMarks.clear();
            // The release store makes everything done before it visible to a thread that loads
            // registeredView with acquire ordering.
            registeredView.store(static_cast<PX_AAX_ViewClient*>(const_cast<void*>(data)),
                                 std::memory_order_release);
            return AAX_SUCCESS;
        }
        PX_AudioMan* core = coreInstance;
        if (!core) return AAX_SUCCESS;
        if (blockID == k_State) {
            // The editor's state goes through the same kMaxChunkSize cap as chunks. Unlike
            // SetChunk, refusals are answered as success.
            if (!data || size == 0 || size > kMaxChunkSize) {
                PX_STD::print("PX_AAX_Parameters::SetCustomData: refused a state of %d bytes",
                              data ? static_cast<int32_t>(size) : 0);
                return AAX_SUCCESS;
            }
            // The editor's own block: refused and empty states are logged, not answered as errors.
            if (!core->setStateInfo(static_cast<const char*>(data), static_cast<int32_t>(size), 0)) {
                PX_STD::print("PX_AAX_Parameters::SetCustomData: no state in %d bytes",
                              static_cast<int32_t>(size));
                return AAX_SUCCESS;
            }
            UpdateParametersInHost();
            return AAX_SUCCESS;
        }
        // setParameterBlock's result is not used: a refused parameter block is only logged by
        // fits.
        if (blockID < static_cast<AAX_CTypeID>(core->getNumParameters(false)))
            setParameterBlock(static_cast<int32_t>(blockID), size, data);
        else
            PX_STD::print("PX_AAX_Parameters::SetCustomData: unknown block %d",
                          static_cast<int32_t>(blockID));
    } catch (...) {
        PX_STD::print("PX_AAX_Parameters::SetCustomData failed");
    }
    return AAX_SUCCESS;
}

// A complex parameter takes exactly maxValue bytes, and any larger size given is ignored beyond
// that. Other parameters read the first float only; a size of 8 uses just the first 4 bytes.
// Expects a non-null core.
bool PX_AAX_Parameters::setParameterBlock(int32_t number, uint32_t size, const void* data) {
    PX_AudioMan* core = coreInstance;
    const ParameterInfo* info = core->getParameterInfo(number, false);
    if (!info) return false;
    if (info->getKind() == k_complex) {
        const int32_t bytes = info->maxValue > 0.0f ? static_cast<int32_t>(info->maxValue) : 0;
        if (!fits(data, size, static_cast<std::size_t>(bytes), static_cast<AAX_CTypeID>(number)))
            return false;
        core->setComplexParameterValue(number, data, bytes);
        return true;
    }
    if (!fits(data, size, sizeof(float), static_cast<AAX_CTypeID>(number))) return false;
    float value = 0.0f;
    std::memcpy(&value, data, sizeof value);
    core->setParameterValue(number, value, false);
    // Parameters flagged as refreshing others make the host re-read every parameter, so that
    // dependent values follow.
    if (info->flags & kParameterFlagRefreshesOthers) UpdateParametersInHost();
    return true;
}
