// PX_AAX_Parameters: the AAX data model of one plug-in instance. It owns one plug-in core (a
// Marlo_AudioMan) from EffectInit to Uninitialize, publishes the core's published parameters (all
// but meters) as AAX parameters after the master bypass, keeps host and core values in step,
// reports latency, fills the algorithm's private data, and answers the state chunk "navo" and the
// custom data blocks through which the editor reaches the core.
// AAX parameters are found by their identifier: the lower-case hexadecimal text of the published
// number ("1a" for 26), the bypass "MasterBypassID".
// Threads: the host's threads call every operation; the core's notifications arrive on the thread
// the core notifies from (its timer for latency, the audio thread for group members' writes). What
// the registered editor must show is never handed to it there: it is marked (PX_EditorMarks) and
// the editor's timer takes the marks on the GUI thread (deliverEditorMarks). The adapter itself takes no lock
// but the one of the state copy that the editor's size query makes. Nothing is thrown to the host: every
// entry catches, logs and answers a neutral result.
#pragma once

#include "PX_AAX/PX_AAX_Host.h"
#include "PX_VST/common/PX_EditorMarks.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class PX_AudioMan;
class PX_AAX_ViewClient;
class PX_SampleDelay;
struct PX_PluginDefinition;
struct ParameterInfo;

namespace PX_AAX {

// The algorithm's fields, by index: the components register them, ResetFieldData fills the
// private ones and GenerateCoefficients posts to the bypass port.
enum Field : AAX_CFieldIndex {
    kFieldBypass = 0,
    kFieldMidiIn = 1,
    kFieldMidiOut = 2,
    kFieldMidiTransport = 3,
    kFieldCore = 4,
    kFieldAudioIn = 5,
    kFieldAudioOut = 6,
    kFieldBufferLength = 7,
    kFieldMeters = 8,
    kFieldSideChain = 9,
    kFieldBypassDelays = 10,
};

} // namespace PX_AAX

class PX_AAX_Parameters : public AAX_CEffectParameters {
public:
    static constexpr int32_t kNumSampleDelays = 16;
    static constexpr int32_t kDelayFrames = 4096; // each delay line of the data model; mask 4095
    static constexpr int32_t kIDSize = 32;
    static constexpr uint32_t kChunkVersion = 1;
    static constexpr uint32_t kMaxChunkSize = 64u << 20; // a longer state is refused
    static constexpr uint32_t kParameterFlagRefreshesOthers = 0x2000;

    // Custom data blocks; IDs below the core's parameter count address parameter n (internal).
    enum Block : AAX_CTypeID {
        k_PropertySize = 1000000,
        k_ParamInfoList = 1000001,
        k_ModuleList = 1000002,
        k_ValueText = 1000003,
        k_InstanceInfo = 1000004,
        k_State = 1000005,
        k_ViewInterface = 1000006,
    };
    // The value text request of block 1000003.
    struct ValueTextRequest {
        int32_t index; // internal parameter number
        float value;
        char text[32]; // answered
    };
    static_assert(sizeof(ValueTextRequest) == 40, "a value text request is 40 bytes");

    // A definition row (its plug-in ID and name); null leaves the instance without an ID.
    explicit PX_AAX_Parameters(const PX_PluginDefinition* definition);
    ~PX_AAX_Parameters() override;
    PX_AAX_Parameters(const PX_AAX_Parameters&) = delete;
    PX_AAX_Parameters& operator=(const PX_AAX_Parameters&) = delete;

    //--- AAX_CEffectParameters ------------------------------------------------------------------
    AAX_Result Uninitialize() override;
    AAX_Result UpdateParameterNormalizedValue(AAX_CParamID identifier, double value, int32_t source) override;
    AAX_Result GenerateCoefficients() override;
    AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) override;
    AAX_Result GetNumberOfChunks(int32_t* count) const override;
    AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID) const override;
    AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* size) const override;
    AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) const override;
    AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) override;
    AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, AAX_CBoolean* equal) const override;
    AAX_Result GetCustomData(AAX_CTypeID blockID, uint32_t size, void* data,
                             uint32_t* written) const override;
    AAX_Result SetCustomData(AAX_CTypeID blockID, uint32_t size, const void* data) override;
    AAX_Result EffectInit() override;

    //--- the core's side -------------------------------------------------------------------------
    // The core's notifications (type, value, this object): 1 parameter changed (internal index),
    // 2 program changed, 3 latency changed; others nothing.
    static void coreCallback(int32_t type, int32_t value, void* data);
    void parameterChangedInCore(int32_t index);
    // Shows the registered editor what was marked for it: each marked parameter's current value
    // through its extern_setParameter, then the preset name when a preset or program came. The
    // editor's timer (GUI thread).
    void deliverEditorMarks();
    // Every AAX parameter but the bypass takes the core's current value.
    void UpdateParametersInHost();
    // Tells the controller the core's latency and sets the data model's delay lines to it.
    void reportLatency();
    // The size of a custom data block as the editor asks for it through block 1000000.
    int32_t getPropertySize(AAX_CTypeID blockID) const;

    //--- identifiers -----------------------------------------------------------------------------
    // The published number in lower-case hexadecimal without leading zeros ("0" for 0), in one
    // buffer per thread that the next call overwrites: copy it before calling again.
    static const char* makeParameterID(const ParameterInfo& info);
    // The same text into a buffer of the caller.
    static void writeParameterID(int32_t publishedNumber, char (&id)[kIDSize]);
    // Hexadecimal digits (either case) from the start of the ID; 0 when it has none.
    static int32_t parseHex(AAX_CParamID identifier);

    //--- the state chunk --------------------------------------------------------------------------
    // The length of the state text of a chunk record of which `available` bytes can be read; -1
    // (logged) for a record too short for its header, a negative, empty or too long size, or a
    // size beyond the available bytes. The record is read only after this check.
    static int32_t checkChunk(const AAX_SPlugInChunk* chunk, std::size_t available);
    // SetChunk's work on a record checked against `available` bytes.
    AAX_Result setChunkRecord(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk, std::size_t available);

    //--- for the algorithm and tests --------------------------------------------------------------
    PX_AudioMan* getCore() const { return coreInstance; }
    uint32_t getPluginID() const { return pluginID; }
    bool isBypassPending() const { return bypassPending.load(); }
    int32_t getChangesSinceChunk() const { return changesSinceChunk.load(); }
    PX_SampleDelay* getSampleDelay(int32_t slot) const {
        return slot >= 0 && slot < kNumSampleDelays ? sampleDelays[slot] : nullptr;
    }
    PX_AAX_ViewClient* getRegisteredView() const { return registeredView.load(std::memory_order_acquire); }
    const char* getBypassID() const { return bypassID; }

private:
    void addBypassParameter();
    void addCoreParameter(const ParameterInfo& info, int32_t publishedNumber);
    // An AAX parameter takes the core's value of published parameter n: whole numbers for integer
    // and list parameters, floats for float ones. Realtime-safe.
    void pushCoreValue(AAX_CParameter* parameter, int32_t publishedNumber);
    // The AAX parameter of published number n; null when none.
    AAX_CParameter* findPublished(int32_t publishedNumber) const;
    void deleteSampleDelays();
    void releaseCore();
    bool getParameterBlock(int32_t number, uint32_t size, void* data, uint32_t* written) const;
    bool setParameterBlock(int32_t number, uint32_t size, const void* data);
    void answerValueText(ValueTextRequest& request) const;

    char bypassID[kIDSize] = {};
    std::atomic<bool> bypassPending{false};
    uint32_t pluginID = 0;
    PX_AudioMan* coreInstance = nullptr;
    PX_SampleDelay* sampleDelays[kNumSampleDelays] = {};
    std::atomic<int32_t> changesSinceChunk{0};
    // The state text of the editor's last size query of block 1000005, copied: the core's own
    // buffer lives only until its next state request.
    mutable std::mutex cachedStateLock;
    mutable std::vector<char> cachedState;
    mutable bool cachedStateValid = false;
    // The size the last GetChunkSize answered: the host's chunk has room for that much.
    mutable std::atomic<int32_t> chunkCapacity{-1};
    // The editor registered through block 1000006; read and written on the GUI thread only.
    std::atomic<PX_AAX_ViewClient*> registeredView{nullptr};
    // What the editor must show, marked by any thread.
    PX_EditorMarks editorMarks;
};
