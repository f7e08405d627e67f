// PX_VST3_Interfaces: our own declarations of the VST 3 binary interface as the adapter uses it on
// Linux x86_64, written from the published description of that interface: interface identifiers,
// the order of the virtual slots, the records with their exact layout, and the result codes.
// On Linux the identifiers are the four 32-bit words of each interface, each word big-endian; the
// calls use the platform's ordinary calling convention; records keep natural alignment. Every
// record size a host relies on is pinned below. Nothing here allocates or throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace PX_VST3 {

//--- basic types -------------------------------------------------------------------------------
using tresult = int32_t;
using TBool = uint8_t;
using TChar = char16_t;
using String128 = TChar[128];
using FIDString = const char*;
using TUID = char[16];
using ParamID = uint32_t;
using ParamValue = double;
using SpeakerArrangement = uint64_t;
using MediaType = int32_t;
using BusDirection = int32_t;
using BusType = int32_t;
using IoMode = int32_t;
using UnitID = int32_t;
using ProgramListID = int32_t;
using CtrlNumber = int16_t;
using TSamples = int64_t;
using TQuarterNotes = double;
using Sample32 = float;
using Sample64 = double;

// Result codes of the interface on Linux (not the COM values of the Windows build).
constexpr tresult kNoInterface = -1;
// kResultOk and kResultTrue are both 0, so a success and a true answer cannot be told apart;
// kResultFalse is the positive 1, and only kNoInterface is negative.
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = 0;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = 2;
constexpr tresult kNotImplemented = 3;
constexpr tresult kInternalError = 4;
constexpr tresult kNotInitialized = 5;
constexpr tresult kOutOfMemory = 6;

// An interface or class identifier as the 16 bytes that cross the interface: the four words, each
// big-endian. Its text form is the 32 upper-case hexadecimal digits of the four words.
struct Uid {
    // Byte 0 is the most significant byte of the first word, and nothing else is stored, so a Uid
    // can be copied to or compared with any 16-byte TUID.
    uint8_t bytes[16];

    // Worked example: for the word 0x6E764D52, b = 0 shifts by 24, so the bytes come out as 0x6E,
    // 0x76, 0x4D, 0x52 in that order; because the function is constexpr, identifiers are built at
    // compile time.
    static constexpr Uid fromWords(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4) {
        // Value-initialised so that every byte is defined during constant evaluation; the loop
        // then overwrites all 16.
        Uid u{};
        const uint32_t words[4] = {w1, w2, w3, w4};
        for (int i = 0; i < 4; ++i)
            for (int b = 0; b < 4; ++b) u.bytes[i * 4 + b] = static_cast<uint8_t>(words[i] >> (24 - 8 * b));
        return u;
    }
    // True when the 16 bytes at `other` are this identifier; false for null.
    bool matches(const void* other) const { return other && std::memcmp(bytes, other, sizeof bytes) == 0; }
    // Writes exactly 16 bytes and, unlike matches, does not check for null; the target must hold
    // at least 16 bytes.
    void copyTo(void* target) const { std::memcpy(target, bytes, sizeof bytes); }
    // The text form into `text` (33 bytes with the terminator).
    void toText(char (&text)[33]) const {
        static const char digits[] = "0123456789ABCDEF";
        // Each byte gives two digits, high nibble first: 0x6E becomes "6E", and the 16 bytes fill
        // text[0] to text[31].
        for (int i = 0; i < 16; ++i) {
            text[2 * i] = digits[bytes[i] >> 4];
            text[2 * i + 1] = digits[bytes[i] & 15];
        }
        text[32] = 0;
    }
};
// Pins the object to its 16 bytes, so a Uid member or array takes exactly one identifier's space.
static_assert(sizeof(Uid) == 16);

//--- the base interface ------------------------------------------------------------------------
class FUnknown {
public:
    // The base identifier every interface answers to in queryInterface; each derived interface
    // hides it with its own iid member.
    static constexpr Uid iid = Uid::fromWords(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
    // The TUID parameter decays to a const char pointer to the 16 requested bytes.
    virtual tresult queryInterface(const TUID iid, void** object) = 0;
    virtual uint32_t addRef() = 0;
    virtual uint32_t release() = 0;
};

// Declaration order fixes the virtual slots: these two follow FUnknown's three, so reordering or
// inserting a method changes the layout every host calls through.
class IPluginBase : public FUnknown {
public:
    static constexpr Uid iid = Uid::fromWords(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;
};

//--- the factory -------------------------------------------------------------------------------
struct PFactoryInfo {
    static constexpr int32_t kUnicode = 1 << 4; // strings of the class infos are UTF-16
    // These are fixed byte arrays, not pointers, and text must be terminated inside them, so the
    // vendor holds at most 63 characters.
    char vendor[64];
    char url[256];
    char email[128];
    // The three arrays of 64, 256 and 128 bytes put flags at offset 448, which gives the pinned
    // size of 452.
    int32_t flags;
};

struct PClassInfo {
    static constexpr int32_t kManyInstances = 0x7FFFFFFF;
    // The class identifier as 16 raw bytes, in the form Uid::copyTo writes.
    TUID cid;
    int32_t cardinality;
    char category[32];
    char name[64];
};

// Has the same first four fields as PClassInfo, so offsets 0 to 115 agree; the extra fields bring
// the size to 440 bytes.
struct PClassInfo2 {
    TUID cid;
    int32_t cardinality;
    char category[32];
    char name[64];
    uint32_t classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};

// Like PClassInfo2, but name, vendor and the versions are UTF-16: name spans offsets 52 to 179, so
// classFlags sits at 180 and the whole record is 696 bytes.
struct PClassInfoW {
    TUID cid;
    int32_t cardinality;
    char category[32];
    TChar name[64];
    uint32_t classFlags;
    char subCategories[128];
    TChar vendor[64];
    TChar version[64];
    TChar sdkVersion[64];
};

// Occupies slots 3 to 6 after FUnknown; a host asks for IPluginFactory2 or IPluginFactory3 through
// queryInterface to reach the later slots.
class IPluginFactory : public FUnknown {
public:
    static constexpr Uid iid = Uid::fromWords(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32_t countClasses() = 0;
    virtual tresult getClassInfo(int32_t index, PClassInfo* info) = 0;
    // cid and iid are typed as text pointers, but they carry 16 raw identifier bytes, which may
    // contain zeros.
    virtual tresult createInstance(FIDString cid, FIDString iid, void** object) = 0;
};

class IPluginFactory2 : public IPluginFactory {
public:
    static constexpr Uid iid = Uid::fromWords(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
    virtual tresult getClassInfo2(int32_t index, PClassInfo2* info) = 0;
};

class IPluginFactory3 : public IPluginFactory2 {
public:
    static constexpr Uid iid = Uid::fromWords(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
    virtual tresult getClassInfoUnicode(int32_t index, PClassInfoW* info) = 0;
    virtual tresult setHostContext(FUnknown* context) = 0;
};

//--- streams ----------------------------------------------------------------------------------
class IBStream : public FUnknown {
public:
    static constexpr Uid iid = Uid::fromWords(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
    enum : int32_t { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };
    // numBytesRead reports how many bytes arrived, which may be fewer than asked for at the end of
    // a stream.
    virtual tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) = 0;
    virtual tresult write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) = 0;
    virtual tresult seek(int64_t position, int32_t mode, int64_t* result) = 0;
    virtual tresult tell(int64_t* position) = 0;
};

//--- the component ----------------------------------------------------------------------------
constexpr MediaType kAudio = 0;
// Media types, directions and bus types are small integers, passed by value to the bus queries
// below.
constexpr MediaType kEvent = 1;
constexpr BusDirection kInput = 0;
constexpr BusDirection kOutput = 1;
constexpr BusType kMain = 0;
constexpr BusType kAux = 1;

// Speaker arrangements: one bit per speaker.
constexpr SpeakerArrangement kSpeakerStereo = 0x3;
// Bit n marks speaker n: stereo 0x3 sets the first two bits, and 0xFF sets eight.
constexpr SpeakerArrangement kSpeakerEight = 0xFF;

// Three int32 fields, then a 256-byte UTF-16 name from offset 12, then busType at 268 and flags at
// 272, for 276 bytes in all.
struct BusInfo {
    static constexpr uint32_t kDefaultActive = 1 << 0;
    MediaType mediaType;
    BusDirection direction;
    int32_t channelCount;
    String128 name;
    BusType busType;
    uint32_t flags;
};

struct RoutingInfo {
    MediaType mediaType;
    int32_t busIndex;
    int32_t channel;
};

class IComponent : public IPluginBase {
public:
    static constexpr Uid iid = Uid::fromWords(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
    virtual tresult getControllerClassId(TUID classId) = 0;
    virtual tresult setIoMode(IoMode mode) = 0;
    virtual int32_t getBusCount(MediaType type, BusDirection direction) = 0;
    // References cross the interface as pointers; the caller owns the BusInfo that this method
    // fills.
    virtual tresult getBusInfo(MediaType type, BusDirection direction, int32_t index, BusInfo& bus) = 0;
    virtual tresult getRoutingInfo(RoutingInfo& input, RoutingInfo& output) = 0;
    virtual tresult activateBus(MediaType type, BusDirection direction, int32_t index, TBool state) = 0;
    virtual tresult setActive(TBool state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
};

//--- processing ----------------------------------------------------------------------------------
constexpr int32_t kSample32 = 0;
// Values of symbolicSampleSize; they say which member of AudioBusBuffers' union holds the
// channels.
constexpr int32_t kSample64 = 1;

// The three int32 fields end at 12, and four bytes of padding put the double sampleRate at 16, for
// 24 bytes in all.
struct ProcessSetup {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t maxSamplesPerBlock;
    double sampleRate;
};

// numChannels sits at 0, padding runs to 8, silenceFlags sits at 8, and the union of
// channel-pointer arrays starts at 16.
struct AudioBusBuffers {
    int32_t numChannels;
    // Bit c is set when channel c holds only zeros; channels past 63 have no bit.
    uint64_t silenceFlags;
    // Both members share offset 16; the block's symbolicSampleSize says which one to read, with
    // kSample32 meaning channelBuffers32.
    union {
        Sample32** channelBuffers32;
        Sample64** channelBuffers64;
    };
};

// Four bytes: two one-byte notes and a 16-bit mask, so ProcessContext's frameRate lands at offset
// 96.
struct Chord {
    uint8_t keyNote;
    uint8_t rootNote;
    int16_t chordMask;
};

struct FrameRate {
    uint32_t framesPerSecond;
    uint32_t flags;
};

// An optional field is meaningful only when its state bit is set. The doubles run from offset 8 to
// 72, the time signature sits at 80 and 84, the chord at 88, frameRate at 96 and
// samplesToNextClock at 104, and the record is padded to 112 for 8-byte alignment.
struct ProcessContext {
    // Bits of `state`: which of the optional fields hold values.
    static constexpr uint32_t kPlaying = 1 << 1;
    static constexpr uint32_t kProjectTimeMusicValid = 1 << 9;
    static constexpr uint32_t kTempoValid = 1 << 10;
    static constexpr uint32_t kBarPositionValid = 1 << 11;
    static constexpr uint32_t kTimeSigValid = 1 << 13;
    uint32_t state;
    double sampleRate;
    TSamples projectTimeSamples;
    int64_t systemTime;
    TSamples continousTimeSamples;
    TQuarterNotes projectTimeMusic;
    TQuarterNotes barPositionMusic;
    TQuarterNotes cycleStartMusic;
    TQuarterNotes cycleEndMusic;
    double tempo;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    Chord chord;
    int32_t smpteOffsetSubframes;
    FrameRate frameRate;
    int32_t samplesToNextClock;
};

struct NoteOnEvent {
    int16_t channel;
    int16_t pitch;
    // The processor adds it to pitch at a hundredth per unit, so pitch 60 with tuning 50 reaches
    // the core as 60.5.
    float tuning;
    // Runs from 0 to 1; the processor scales it by 127 for the core, so 0.5 becomes 63.5.
    float velocity;
    int32_t length;
    int32_t noteId;
};

struct NoteOffEvent {
    int16_t channel;
    int16_t pitch;
    float velocity;
    int32_t noteId;
    float tuning;
};

// Points at size bytes owned by the event list; the pointer is 8-aligned at offset 8, for 16 bytes
// in all.
struct DataEvent {
    uint32_t size;
    uint32_t type;
    const uint8_t* bytes;
};

struct PolyPressureEvent {
    int16_t channel;
    int16_t pitch;
    float pressure;
    int32_t noteId;
};

struct NoteExpressionValueEvent {
    uint32_t typeId;
    int32_t noteId;
    double value;
};

// textLen counts TChar units; after padding the pointer sits at 16, which makes this the largest
// member of Event's union at 24 bytes.
struct NoteExpressionTextEvent {
    uint32_t typeId;
    int32_t noteId;
    uint32_t textLen;
    const TChar* text;
};

// busIndex, sampleOffset and an 8-byte position come first, then flags and type at 16 and 18;
// padding puts the 24-byte union at 24, for 48 bytes in all.
struct Event {
    enum : uint16_t {
        kNoteOnEvent = 0,
        kNoteOffEvent = 1,
        kDataEvent = 2,
        kPolyPressureEvent = 3,
        kNoteExpressionValueEvent = 4,
        kNoteExpressionTextEvent = 5,
    };
    int32_t busIndex;
    int32_t sampleOffset;
    TQuarterNotes ppqPosition;
    uint16_t flags;
    // Selects which union member holds the event; a reader must check it before touching the
    // union.
    uint16_t type;
    union {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        DataEvent data;
        PolyPressureEvent polyPressure;
        NoteExpressionValueEvent noteExpressionValue;
        NoteExpressionTextEvent noteExpressionText;
    };
};

// A queue of points for one parameter within one block, each point a sample offset and a
// normalised value.
class IParamValueQueue : public FUnknown {
public:
    static constexpr Uid iid = Uid::fromWords(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
    virtual ParamID getParameterId() = 0;
    virtual int32_t getPointCount() = 0;
    // The index runs from 0 to getPointCount() - 1; the processor reads only the last point, which
    // holds the block's final value.
    virtual tresult getPoint(int32_t index, int32_t& sampleOffset, ParamValue& value) = 0;
    virtual tresult addPoint(int32_t sampleOffset, ParamValue value, int32_t& index) = 0;
};

class IParameterChanges : public FUnknown {
public:
    static constexpr Uid iid = Uid::fromWords(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
    virtual int32_t getParameterCount() = 0;
    virtual IParamValueQueue* getParameterData(int32_t index) = 0;
    // Returns the queue for id together with its position in index; the processor checks the
    // result for null before adding a point.
    virtual IParamValueQueue* addParameterData(const ParamID& id, int32_t& index) = 0;
};

class IEventList : public FUnknown {
public:
    static constexpr Uid iid = Uid::fromWords(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);
    virtual int32_t getEventCount() = 0;
    virtual tresult getEvent(int32_t index, Event& event) = 0;
    virtual tresult addEvent(Event& event) = 0;
};

// Five int32 fields end at 20, and padding to 24 starts seven pointers, so processContext sits at
// 72 and the record is 80 bytes.
struct ProcessData {
    int32_t processMode;
    int32_t symbolicSampleSize;
    // May be 0, in which case the processor clears every channel pointer of the core before
    // processing.
    int32_t numSamples;
    int32_t numInputs;
    int32_t numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    // May be null, in which case the processor writes a transport with tempo 0 in 4/4.
    ProcessContext* processContext;
};

class IAudioProcessor : public FUnknown {
public:
    static constexpr Uid iid = Uid::fromWords(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
    virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32_t numInputs,
                                       SpeakerArrangement* outputs, int32_t numOutputs) = 0;
    virtual tresult getBusArrangement(BusDirection direction, int32_t index,
                                      SpeakerArrangement& arrangement) = 0;
    virtual tresult canProcessSampleSize(int32_t symbolicSampleSize) = 0;
    virtual uint32_t getLatencySamples() = 0;
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult setProcessing(TBool state) = 0;
    virtual tresult process(ProcessData& data) = 0;
    virtual uint32_t getTailSamples() = 0;
};

//--- the controller --------------------------------------------------------------------------------
struct ParameterInfo {
    // Bits of flags; describe sets kCanAutomate for automatable parameters and kIsReadOnly for
    // meters.
    static constexpr int32_t kCanAutomate = 1 << 0;
    static constexpr int32_t kIsReadOnly = 1 << 1;
    static constexpr int32_t kIsProgramChange = 1 << 15;
    static constexpr int32_t kIsBypass = 1 << 16;
    // id sits at 0, three 256-byte UTF-16 strings run to 772, then stepCount, the double at 776,
    // unitId at 784 and flags at 788, for 792 bytes.
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    // 0 means continuous, and n means n + 1 values, so an integer range of 0 to 7 gives 7.
    int32_t stepCount;
    // The default as a value from 0 to 1, not in the parameter's own range.
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32_t flags;
};

// Flags of restartComponent.
constexpr int32_t kReloadComponent = 1 << 0;
// Each flag is a single bit, so several are sent at once with OR, as the processor does with
// kParamTitlesChanged and kParamValuesChanged.
constexpr int32_t kIoChanged = 1 << 1;
constexpr int32_t kParamValuesChanged = 1 << 2;
constexpr int32_t kLatencyChanged = 1 << 3;
constexpr int32_t kParamTitlesChanged = 1 << 4;
constexpr int32_t kMidiCCAssignmentChanged = 1 << 5;

class IComponentHandler : public FUnknown {
public:
    static constexpr Uid iid = Uid::fromWords(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
    // beginEdit and endEdit bracket the performEdit calls of one gesture on a parameter.
    virtual tresult beginEdit(ParamID id) = 0;
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult endEdit(ParamID id) = 0;
    virtual tresult restartComponent(int32_t flags) = 0;
};

struct ViewRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Declared ahead because IPlugFrame::resizeView names it before its definition.
class IPlugView;

class IPlugFrame : public FUnknown {
public:
    static constexpr Uid iid = Uid::fromWords(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;
};

// The platform type of an X11 parent window handed to attached.
constexpr const char* kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

class IPlugView : public FUnknown {
public:
    static constexpr Uid iid = Uid::fromWords(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
    virtual tresult isPlatformTypeSupported(FIDString type) = 0;
    // For type kPlatformTypeX11EmbedWindowID, parent carries the X11 window to embed into.
    virtual tresult attached(void* parent, FIDString type) = 0;
    virtual tresult removed() = 0;
    virtual tresult onWheel(float distance) = 0;
    virtual tresult onKeyDown(TChar key, int16_t keyCode, int16_t modifiers) = 0;
    virtual tresult onKeyUp(TChar key, int16_t keyCode, int16_t modifiers) = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult onSize(ViewRect* newSize) = 0;
    virtual tresult onFocus(TBool state) = 0;
    virtual tresult setFrame(IPlugFrame* frame) = 0;
    virtual tresult canResize() = 0;
    virtual tresult checkSizeConstraint(ViewRect* rect) = 0;
};

class IEditController : public IPluginBase {
public:
    static constexpr Uid iid = Uid::fromWords(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
    virtual tresult setComponentState(IBStream* state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    virtual int32_t getParameterCount() = 0;
    virtual tresult getParameterInfo(int32_t paramIndex, ParameterInfo& info) = 0;
    // String128 decays to a TChar pointer; the text must fit in its 128 units, terminator
    // included.
    virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
    virtual tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue getParamNormalized(ParamID id) = 0;
    virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
    virtual IPlugView* createView(FIDString name) = 0;
};

class IMidiMapping : public FUnknown {
public:
    static constexpr Uid iid = Uid::fromWords(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
    // Maps a MIDI controller on a bus and channel to the parameter written into id; CtrlNumber is
    // 16-bit.
    virtual tresult getMidiControllerAssignment(int32_t busIndex, int16_t channel,
                                                CtrlNumber midiControllerNumber, ParamID& id) = 0;
};

struct UnitInfo {
    // Unit 0 is the root; describe gives each parameter its module index + 1, so module 0 is unit
    // 1, not the root.
    static constexpr UnitID kRootUnitId = 0;
    static constexpr UnitID kNoParentUnitId = -1;
    static constexpr ProgramListID kNoProgramListId = -1;
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;
};

struct ProgramListInfo {
    ProgramListID id;
    String128 name;
    int32_t programCount;
};

class IUnitInfo : public FUnknown {
public:
    static constexpr Uid iid = Uid::fromWords(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
    virtual int32_t getUnitCount() = 0;
    virtual tresult getUnitInfo(int32_t unitIndex, UnitInfo& info) = 0;
    virtual int32_t getProgramListCount() = 0;
    virtual tresult getProgramListInfo(int32_t listIndex, ProgramListInfo& info) = 0;
    virtual tresult getProgramName(ProgramListID listId, int32_t programIndex, String128 name) = 0;
    virtual tresult getProgramInfo(ProgramListID listId, int32_t programIndex, const char* attributeId,
                                   String128 attributeValue) = 0;
    virtual tresult hasProgramPitchNames(ProgramListID listId, int32_t programIndex) = 0;
    virtual tresult getProgramPitchName(ProgramListID listId, int32_t programIndex, int16_t midiPitch,
                                        String128 name) = 0;
    virtual UnitID getSelectedUnit() = 0;
    virtual tresult selectUnit(UnitID id) = 0;
    virtual tresult getUnitByBus(MediaType type, BusDirection direction, int32_t busIndex, int32_t channel,
                                 UnitID& unitId) = 0;
    virtual tresult setUnitProgramData(int32_t listOrUnitId, int32_t programIndex, IBStream* data) = 0;
};

//--- the Linux run loop (handed to an attached view through its frame) -----------------------------
class IEventHandler : public FUnknown {
public:
    static constexpr Uid iid = Uid::fromWords(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
    // Called when fd, registered through IRunLoop::registerEventHandler, is ready.
    virtual void onFDIsSet(int fd) = 0;
};

class ITimerHandler : public FUnknown {
public:
    static constexpr Uid iid = Uid::fromWords(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
    virtual void onTimer() = 0;
};

class IRunLoop : public FUnknown {
public:
    static constexpr Uid iid = Uid::fromWords(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
    virtual tresult registerEventHandler(IEventHandler* handler, int fd) = 0;
    virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
    virtual tresult registerTimer(ITimerHandler* handler, uint64_t milliseconds) = 0;
    virtual tresult unregisterTimer(ITimerHandler* handler) = 0;
};

//--- the layouts hosts rely on --------------------------------------------------------------------
static_assert(sizeof(PFactoryInfo) == 452);
// If any of these sizes or offsets drifts, the build stops instead of corrupting data a host
// exchanges.
static_assert(sizeof(PClassInfo) == 116);
static_assert(sizeof(PClassInfo2) == 440);
static_assert(sizeof(PClassInfoW) == 696 && offsetof(PClassInfoW, classFlags) == 180);
static_assert(sizeof(ProcessSetup) == 24 && offsetof(ProcessSetup, sampleRate) == 16);
static_assert(sizeof(AudioBusBuffers) == 24 && offsetof(AudioBusBuffers, channelBuffers32) == 16);
static_assert(sizeof(ProcessData) == 80 && offsetof(ProcessData, inputs) == 24 &&
              offsetof(ProcessData, processContext) == 72);
static_assert(sizeof(ProcessContext) == 112 && offsetof(ProcessContext, tempo) == 72 &&
              offsetof(ProcessContext, timeSigNumerator) == 80 &&
              offsetof(ProcessContext, samplesToNextClock) == 104);
static_assert(sizeof(Event) == 48 && offsetof(Event, type) == 18 && offsetof(Event, noteOn) == 24);
static_assert(sizeof(ParameterInfo) == 792 && offsetof(ParameterInfo, stepCount) == 772 &&
              offsetof(ParameterInfo, defaultNormalizedValue) == 776 &&
              offsetof(ParameterInfo, flags) == 788);
static_assert(sizeof(BusInfo) == 276 && offsetof(BusInfo, busType) == 268);
static_assert(sizeof(RoutingInfo) == 12);
static_assert(sizeof(UnitInfo) == 268 && offsetof(UnitInfo, programListId) == 264);
static_assert(sizeof(ProgramListInfo) == 264 && offsetof(ProgramListInfo, programCount) == 260);
static_assert(sizeof(ViewRect) == 16);
// char16_t must be 2 bytes here, so that String128 is 256 bytes and every UTF-16 offset above
// holds.
static_assert(sizeof(TChar) == 2 && sizeof(String128) == 256);

} // namespace PX_VST3
