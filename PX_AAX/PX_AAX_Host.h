// Our own declarations of the AAX host's side, written from the calls and values the adapter uses:
// result codes, the plug-in chunk record, parameters with their taper and display delegates, the
// parameter manager, the packet dispatcher, the controller, the effect-parameters base class with
// its change counter, the description interfaces of `GetEffectDescriptions`, and the MIDI nodes
// and transport of the algorithm context. No AAX host runs on Linux: the tests' scripted host
// implements the host-side interfaces (controller, descriptors, MIDI nodes) and drives the data
// model and the algorithm as a host would.
// Threads: parameters may be read and written from any host thread and from the core's
// notifications; their values are atomics. Everything else as the caller states.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using AAX_Result = int32_t;
using AAX_CTypeID = uint32_t;
using AAX_CParamID = const char*;
using AAX_CFieldIndex = int32_t;
using AAX_CBoolean = uint8_t;

// The results the adapter gives and takes.
enum : AAX_Result {
    AAX_SUCCESS = 0,
    AAX_ERROR_INVALID_PARAMETER_ID = -20001,
    AAX_ERROR_NULL_OBJECT = -20004, // a post the host refused, a descriptor the host did not make
    AAX_ERROR_INVALID_CHUNK_INDEX = -20006,
    AAX_ERROR_INCORRECT_CHUNK_SIZE = -20008, // a chunk or data block of the wrong size
    AAX_ERROR_UNIMPLEMENTED = -20025,        // a field the plug-in does not reset
};

// The plug-in chunk record the host saves: a 56-byte header (six 32-bit words, native byte order,
// and a 32-byte name) followed by fSize data bytes.
struct AAX_SPlugInChunk {
    int32_t fSize;
    int32_t fVersion;
    AAX_CTypeID fManufacturerID;
    AAX_CTypeID fProductID;
    AAX_CTypeID fPlugInID;
    AAX_CTypeID fChunkID;
    unsigned char fName[32];
    char fData[1]; // fSize bytes in the host's allocation
};
constexpr std::size_t AAX_kPlugInChunkHeaderSize = 56;
static_assert(offsetof(AAX_SPlugInChunk, fData) == AAX_kPlugInChunkHeaderSize,
              "the chunk data follows its header");

//--- parameters ------------------------------------------------------------------------------------

// Maps a normalised value (0 to 1) to the parameter's real value and back.
class AAX_ITaperDelegate {
public:
    virtual ~AAX_ITaperDelegate() = default;
    virtual double NormalizedToReal(double normalized) const = 0;
    virtual double RealToNormalized(double real) const = 0;
};

// Off below one half, on from one half.
class AAX_CBinaryTaperDelegate : public AAX_ITaperDelegate {
public:
    double NormalizedToReal(double normalized) const override { return normalized >= 0.5 ? 1.0 : 0.0; }
    double RealToNormalized(double real) const override { return real != 0.0 ? 1.0 : 0.0; }
};

// A straight line from min to max; with a rounding of 1 real values are whole numbers.
class AAX_CLinearTaperDelegate : public AAX_ITaperDelegate {
public:
    AAX_CLinearTaperDelegate(double minimum, double maximum, double rounding = 0.0)
        : min(minimum), max(maximum), round(rounding) {}
    double NormalizedToReal(double normalized) const override;
    double RealToNormalized(double real) const override;
    double GetMinimum() const { return min; }
    double GetMaximum() const { return max; }
    double GetRounding() const { return round; }

private:
    double min, max, round;
};

// The text of a real value.
class AAX_IDisplayDelegate {
public:
    virtual ~AAX_IDisplayDelegate() = default;
    virtual std::string ValueToString(double real) const = 0;
};

// A number with `precision` decimals (integers without), the unit behind it without a space
// unless `spaceAfterNumber`.
class AAX_CNumberDisplayDelegate : public AAX_IDisplayDelegate {
public:
    AAX_CNumberDisplayDelegate(bool integer, int32_t decimals, bool spaceAfterNumber, const char* unit = "")
        : isInteger(integer), precision(decimals), space(spaceAfterNumber), unitText(unit ? unit : "") {}
    std::string ValueToString(double real) const override;
    bool IsInteger() const { return isInteger; }
    int32_t GetPrecision() const { return precision; }
    bool HasSpaceAfterNumber() const { return space; }

private:
    bool isInteger;
    int32_t precision;
    bool space;
    std::string unitText;
};

// One text for off, one for on.
class AAX_CBinaryDisplayDelegate : public AAX_IDisplayDelegate {
public:
    AAX_CBinaryDisplayDelegate(const char* offText, const char* onText) : off(offText), on(onText) {}
    std::string ValueToString(double real) const override { return real != 0.0 ? on : off; }

private:
    std::string off, on;
};

// One parameter as the host sees it: identifier, name, value kind, taper, display, steps. The
// normalised value is the stored one; typed reads and writes go through the taper.
class AAX_CParameter {
public:
    enum class ValueKind : int32_t { Bool, Float, Int32 };
    enum class Type : int32_t { Discrete = 0, Continuous = 1 };

    AAX_CParameter(const char* identifier, const char* name, ValueKind kind, double defaultReal,
                   std::unique_ptr<AAX_ITaperDelegate> taper, std::unique_ptr<AAX_IDisplayDelegate> display,
                   bool automatable);

    const char* Identifier() const { return id.c_str(); }
    const char* Name() const { return displayName.c_str(); }
    ValueKind Kind() const { return kind; }
    bool Automatable() const { return automatable; }
    const AAX_ITaperDelegate* Taper() const { return taper.get(); }
    const AAX_IDisplayDelegate* Display() const { return display.get(); }
    double GetDefaultNormalizedValue() const { return defaultNormalized; }
    void SetNumberOfSteps(uint32_t steps) { numberOfSteps = steps; }
    uint32_t GetNumberOfSteps() const { return numberOfSteps; }
    void SetType(Type t) { type = t; }
    Type GetType() const { return type; }

    // Any thread, realtime-safe.
    void SetNormalizedValue(double normalized);
    double GetNormalizedValue() const { return value.load(std::memory_order_relaxed); }
    void SetValueWithBool(bool on) { SetNormalizedValue(taper->RealToNormalized(on ? 1.0 : 0.0)); }
    void SetValueWithFloat(float real) { SetNormalizedValue(taper->RealToNormalized(real)); }
    void SetValueWithInt32(int32_t real) { SetNormalizedValue(taper->RealToNormalized(real)); }
    bool GetValueAsBool(bool* on) const;
    bool GetValueAsFloat(float* real) const;
    bool GetValueAsInt32(int32_t* real) const;
    std::string GetValueString() const {
        return display->ValueToString(taper->NormalizedToReal(GetNormalizedValue()));
    }

private:
    std::string id, displayName;
    ValueKind kind;
    std::unique_ptr<AAX_ITaperDelegate> taper;
    std::unique_ptr<AAX_IDisplayDelegate> display;
    bool automatable;
    double defaultNormalized;
    uint32_t numberOfSteps = 0;
    Type type = Type::Continuous;
    std::atomic<double> value;
};

// The instance's parameters in the order they were added. Adding and removing on the host's
// set-up thread; look-ups from any thread (no allocation).
class AAX_CParameterManager {
public:
    void AddParameter(std::unique_ptr<AAX_CParameter> parameter) {
        parameters.push_back(std::move(parameter));
    }
    void RemoveAllParameters() { parameters.clear(); }
    int32_t NumParameters() const { return static_cast<int32_t>(parameters.size()); }
    AAX_CParameter* GetParameter(int32_t index) const;
    // The parameter with exactly this identifier; null for none or a null identifier.
    AAX_CParameter* GetParameterByID(AAX_CParamID identifier) const;

private:
    std::vector<std::unique_ptr<AAX_CParameter>> parameters;
};

// Which parameter feeds which algorithm field as packets.
class AAX_CPacketDispatcher {
public:
    struct Registration {
        std::string identifier;
        AAX_CFieldIndex field;
    };
    void RegisterPacket(AAX_CParamID identifier, AAX_CFieldIndex field) {
        registrations.push_back({identifier ? identifier : "", field});
    }
    void Clear() { registrations.clear(); }
    const std::vector<Registration>& Registrations() const { return registrations; }

private:
    std::vector<Registration> registrations;
};

// The host's controller of one instance: the sample rate, packets for the algorithm's fields and
// the signal latency. Implemented by the host.
class AAX_IController {
public:
    virtual ~AAX_IController() = default;
    virtual AAX_Result GetSampleRate(float* rate) const = 0;
    virtual AAX_Result PostPacket(AAX_CFieldIndex field, const void* data, uint32_t size) = 0;
    virtual AAX_Result SetSignalLatency(int32_t samples) = 0;
};

// The data model base: parameters, packet dispatcher, controller and the change counter. The host
// calls Initialize with its controller (which runs EffectInit) and Uninitialize before it deletes
// the object. The virtual operations' own answers are those of a plug-in without chunks, custom
// data or fields.
class AAX_CEffectParameters {
public:
    virtual ~AAX_CEffectParameters() = default;

    AAX_Result Initialize(AAX_IController* controller);
    virtual AAX_Result Uninitialize();
    virtual AAX_Result EffectInit() { return AAX_SUCCESS; }
    // Finds the parameter, stores the value and counts a change; -20001 for an unknown identifier.
    virtual AAX_Result UpdateParameterNormalizedValue(AAX_CParamID identifier, double value, int32_t source);
    AAX_Result GetParameterNormalizedValue(AAX_CParamID identifier, double* value) const;
    virtual AAX_Result GenerateCoefficients() { return AAX_SUCCESS; }
    virtual AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size);
    virtual AAX_Result GetNumberOfChunks(int32_t* count) const;
    virtual AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID) const;
    virtual AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* size) const;
    virtual AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) const;
    virtual AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk);
    virtual AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, AAX_CBoolean* equal) const;
    virtual AAX_Result GetCustomData(AAX_CTypeID blockID, uint32_t size, void* data, uint32_t* written) const;
    virtual AAX_Result SetCustomData(AAX_CTypeID blockID, uint32_t size, const void* data);
    // The GUI's edits: a value set as by the host (UpdateParameterNormalizedValue), and the begin
    // and end of a gesture, which go to the host's automation (nothing here).
    virtual AAX_Result SetParameterNormalizedValue(AAX_CParamID identifier, double value) {
        return UpdateParameterNormalizedValue(identifier, value, 0);
    }
    virtual AAX_Result TouchParameter(AAX_CParamID) { return AAX_SUCCESS; }
    virtual AAX_Result ReleaseParameter(AAX_CParamID) { return AAX_SUCCESS; }

    AAX_IController* Controller() const { return controller; }
    AAX_CParameterManager& ParameterManager() { return mParameterManager; }
    const AAX_CParameterManager& ParameterManager() const { return mParameterManager; }
    AAX_CPacketDispatcher& PacketDispatcher() { return mPacketDispatcher; }
    int32_t GetChangeCount() const { return mNumPlugInChanges.load(); }

protected:
    void CountChange() { mNumPlugInChanges.fetch_add(1); }

    AAX_CParameterManager mParameterManager;
    AAX_CPacketDispatcher mPacketDispatcher;
    std::atomic<int32_t> mNumPlugInChanges{0};

private:
    AAX_IController* controller = nullptr;
};

//--- the GUI ---------------------------------------------------------------------------------------

// A size or position of the GUI: vertical first.
struct AAX_Point {
    float vert = 0.0f;
    float horz = 0.0f;
};

// The kinds of window a host hands the GUI. No AAX host runs on Linux: the scripted host of the
// tests gives an X11 window id, a kind of our own.
enum AAX_EViewContainer_Type : int32_t {
    AAX_eViewContainer_Type_NULL = 0,
    AAX_eViewContainer_Type_NSView = 1,
    AAX_eViewContainer_Type_UIView = 2,
    AAX_eViewContainer_Type_HWND = 3,
    AAX_eViewContainer_Type_X11 = 0x5831, // the pointer is the window id
};

// The host's window around the GUI. Implemented by the host.
class AAX_IViewContainer {
public:
    virtual ~AAX_IViewContainer() = default;
    virtual int32_t GetType() = 0;
    virtual void* GetPtr() = 0;
    // The modifier keys held now (the host's bits).
    virtual AAX_Result GetModifiers(uint32_t* modifiers) = 0;
    virtual AAX_Result SetViewSize(AAX_Point& size) = 0;
    // A click on a parameter's control that the host may take (automation shortcuts).
    virtual AAX_Result HandleParameterMouseDown(AAX_CParamID identifier, uint32_t modifiers) = 0;
};

// The GUI object of one instance: the host gives it the instance's data model, then a view
// container to build the editor in (null takes it back), calls TimerWakeup on its GUI thread
// every few tens of milliseconds and tells it of changed parameters. GUI thread only.
class AAX_CEffectGUI {
public:
    virtual ~AAX_CEffectGUI() = default;
    AAX_Result Initialize(AAX_CEffectParameters* effectParameters) {
        parameters = effectParameters;
        CreateViewContents();
        return AAX_SUCCESS;
    }
    virtual AAX_Result Uninitialize() {
        SetViewContainer(nullptr);
        parameters = nullptr;
        return AAX_SUCCESS;
    }
    // A new container deletes the old editor and builds one in it.
    AAX_Result SetViewContainer(AAX_IViewContainer* container) {
        if (viewContainer) DeleteViewContainer();
        viewContainer = container;
        if (viewContainer) CreateViewContainer();
        return AAX_SUCCESS;
    }
    virtual void CreateViewContents() = 0;
    virtual void CreateViewContainer() = 0;
    virtual void DeleteViewContainer() = 0;
    virtual AAX_Result GetViewSize(AAX_Point* size) const = 0;
    virtual AAX_Result ParameterUpdated(AAX_CParamID) { return AAX_SUCCESS; }
    virtual AAX_Result TimerWakeup() { return AAX_SUCCESS; }

    AAX_IViewContainer* GetViewContainer() const { return viewContainer; }
    int32_t GetViewContainerType() const {
        return viewContainer ? viewContainer->GetType() : AAX_eViewContainer_Type_NULL;
    }
    void* GetViewContainerPtr() const { return viewContainer ? viewContainer->GetPtr() : nullptr; }
    AAX_CEffectParameters* GetEffectParameters() const { return parameters; }

private:
    AAX_CEffectParameters* parameters = nullptr;
    AAX_IViewContainer* viewContainer = nullptr;
};

//--- descriptions ----------------------------------------------------------------------------------

using AAX_CreateProc = AAX_CEffectParameters* (*)();
using AAX_CreateGUIProc = void* (*)();

// Numbered properties of a component or a meter. Made by the host.
class AAX_IPropertyMap {
public:
    virtual ~AAX_IPropertyMap() = default;
    virtual AAX_Result AddProperty(uint32_t property, int32_t value) = 0;
};

// The context the host hands to a native algorithm callback; see the adapter's algorithm.
struct PX_AAX_AlgorithmContext;
using AAX_CProcessProc = void (*)(PX_AAX_AlgorithmContext* const instancesBegin[], const void* instancesEnd);

// One algorithm component: its fields (by index) and its process procedure. Made by the host.
class AAX_IComponentDescriptor {
public:
    enum MIDINodeType : int32_t { kMIDINodeLocalInput = 0, kMIDINodeLocalOutput = 1, kMIDINodeTransport = 2 };

    virtual ~AAX_IComponentDescriptor() = default;
    virtual AAX_Result Clear() = 0;
    virtual AAX_Result AddAudioIn(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddAudioOut(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddSideChainIn(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIDs, uint32_t count) = 0;
    virtual AAX_Result AddDataInPort(AAX_CFieldIndex field, uint32_t packetSize, int32_t portType) = 0;
    virtual AAX_Result AddMIDINode(AAX_CFieldIndex field, MIDINodeType type, const char* name,
                                   uint32_t channelMask) = 0;
    virtual AAX_Result AddPrivateData(AAX_CFieldIndex field, int32_t size, int32_t options) = 0;
    // A new property map owned by the host; null when it cannot make one.
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    virtual AAX_Result AddProcessProc_Native(AAX_CProcessProc proc, AAX_IPropertyMap* properties) = 0;
};

// One effect: its name, categories, components, procedures and meters. Made by the host.
class AAX_IEffectDescriptor {
public:
    enum ProcID : int32_t { kProcEffectParameters = 0, kProcEffectGUI = 1 };

    virtual ~AAX_IEffectDescriptor() = default;
    // A new component descriptor owned by the host; null when it cannot make one.
    virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
    virtual AAX_Result AddComponent(AAX_IComponentDescriptor* component) = 0;
    virtual AAX_Result AddName(const char* name) = 0;
    virtual AAX_Result AddCategory(uint32_t categoryBits) = 0;
    virtual AAX_Result AddProcPtr(void* proc, ProcID procID) = 0;
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    virtual AAX_Result AddMeterDescription(AAX_CTypeID meterID, const char* name,
                                           AAX_IPropertyMap* properties) = 0;
};

// The plug-in's description as a whole. Made by the host.
class AAX_ICollection {
public:
    virtual ~AAX_ICollection() = default;
    virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
    virtual AAX_Result AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) = 0;
    virtual AAX_Result SetManufacturerName(const char* name) = 0;
    virtual AAX_Result AddPackageName(const char* name) = 0;
    virtual AAX_Result SetPackageVersion(uint32_t version) = 0;
};

//--- MIDI and transport of the algorithm ---------------------------------------------------------

struct AAX_CMidiPacket {
    uint32_t mTimestamp; // frames from the start of the buffer
    uint32_t mLength;
    unsigned char mData[4];
    AAX_CBoolean mIsImmediate;
};

struct AAX_CMidiStream {
    uint32_t mBufferSize; // packets in mBuffer
    AAX_CMidiPacket* mBuffer;
};

// The host's transport as the algorithm reads it; every answer but 0 means "not given".
class AAX_ITransport {
public:
    virtual ~AAX_ITransport() = default;
    virtual AAX_Result GetCurrentTempo(double* bpm) const = 0;
    virtual AAX_Result GetCurrentTickPosition(int64_t* ticks) const = 0;
    virtual AAX_Result GetTicksPerQuarter(uint32_t* ticks) const = 0;
    virtual AAX_Result GetCurrentMeter(int32_t* numerator, int32_t* denominator) const = 0;
    virtual AAX_Result GetCurrentNativeSampleLocation(int64_t* location) const = 0;
    // Bar and beat counted from 1, display ticks within the beat, at a native sample location.
    virtual AAX_Result GetBarBeatPosition(int32_t* bars, int32_t* beats, int64_t* displayTicks,
                                          int64_t location) const = 0;
};

// A MIDI node of the algorithm context. Implemented by the host; realtime-safe.
class AAX_IMIDINode {
public:
    virtual ~AAX_IMIDINode() = default;
    virtual AAX_CMidiStream* GetNodeBuffer() = 0;
    virtual AAX_Result PostMIDIPacket(AAX_CMidiPacket* packet) = 0;
    virtual AAX_ITransport* GetTransport() = 0;
};
