// PX_ParaMan: the parameter manager of one plug-in instance, the module "PCore: Core".
// The core creates it first, as the first child of the main circuit, so its block function runs
// first in every block. It owns the table of every module's parameters (internal numbers in module
// order, published numbers for the host), the value store, the smoothing of value changes, the meter
// poll, the locks, the binary state of MIDI programs, and the instance settings of its own 42
// parameters (plus the generated XY, meta-target and matrix parameters).
// Threads: construction and buildParameterTable on the creating thread; setParam and the other
// writes on any thread (host, editor, state reader, grouped instances), each write handing smoothed
// changes to the audio thread through atomics; the block function and the meter poll on the audio
// thread, realtime-safe. Values are in each parameter's own units; rates are passed through unchanged.
#pragma once

#include "PlexarFrame/core/PX_Relaxed.h"
#include "PlexarFrame/params/PX_ParameterInterface.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class KeyWordMan;
struct PX_ModSourceInfo;
struct PX_ProcessDescription;

// Hears of every line of a preset or state text that the reader does not take as written (an
// unknown key, module or parameter, a value it cannot read or must clamp, a script that does not
// compile, a broken binary block), with the line's number and the reason. The reader goes on as it
// always does; a caller that wants a text taken whole (a preset named by a user) installs one for
// the read and refuses the text when it hears anything. Called on the reading thread.
class PX_StateReadObserver {
public:
    virtual ~PX_StateReadObserver() = default;
    virtual void lineNotTaken(int32_t lineNumber, const char* reason) = 0;
};

class PX_ParaMan : public PX_ParameterInterface {
public:
    static constexpr int32_t kRevision = 4596;
    static constexpr int32_t kSmoothingSteps = 50; // a smoothed change takes 50 blocks of 0.02
    static constexpr int32_t kDefaultMeterPeriod = 2048;
    static constexpr int32_t kMaxAxes = 8;
    static constexpr int32_t kMaxTargetsPerAxis = 9;
    static constexpr int32_t kMaxMatrixSlots = 99;
    static constexpr int32_t kMaxModulated = 64; // targets modulated per block
    static constexpr int32_t kNumModSourceUses = 64;
    static constexpr int32_t kComplexUpdates = 32;
    static constexpr int32_t kStateLevels = 8;
    static constexpr int32_t kMinChunkStaging = 16384;
    static constexpr int32_t kNumMetaTexts = 6;
    static constexpr int32_t kNumFixedParameters = 40;
    static constexpr int32_t kBinaryVersionRecord = 0xFFFF;
    static constexpr int32_t kBinaryReservedRecords = 0xFFF1; // records numbered from here are skipped
    static constexpr float kDefaultRate = 44100.0f;
    static constexpr float kMetaRate = 44.1f;

    // Messages the manager sends or answers.
    static constexpr int32_t kMessageParameterBlockChanged = 11; // (module number, parameter block)
    static constexpr int32_t kMessageStateWritten = 76;          // 0 before a state text, 1 after
    static constexpr int32_t kMessageStateRead = 77;             // 0 before a read, revision after
    static constexpr int32_t kMessageModulePreset = 78;          // (module number, preset text)
    static constexpr int32_t kMessagePatchVersion = 85;          // (version)

    // The meta texts of the preset text, in their order there.
    enum MetaText : int32_t { kAuthor = 0, kDescription, kUsage, kCategories, kFeatures, kCharacter };

    // The fixed own parameters, in table order after the generated ones.
    enum Fixed : int32_t {
        kSBase = 0,
        kSwing,
        kSLite,
        kSTrig,
        kSelMod,
        kPForm,
        kPComp,
        kPName,
        kPFold,
        kPFile,
        kGFile,
        kGScale,
        kMetaA,
        kMetaD,
        kMetaH,
        kChLay,
        kSurrO,
        kLevels,
        kMidiLed,
        kChanMet,
        kRev,
        kLED,
        kPAGE,
        kMidiL,
        kMidiT,
        kMidiC,
        kPagesOn,
        kUIop,
        kInVU,
        kInPeak,
        kOutVU,
        kOutPeak,
        kMidiA,
        kMidiP,
        kUpdCplx,
        kCPU,
        kMetaCat,
        kMetaF,
        kMetaCha,
        kInstance,
    };

    // Told about meter changes by the meter poll. audio thread: the listener must be realtime-safe.
    class MeterListener {
    public:
        virtual ~MeterListener() = default;
        // The parameter's internal number and its value's 32 bits as stored (a float).
        virtual void meterChanged(int32_t number, uint32_t value) = 0;
    };

    // One smoothing slot. The writing threads hand a change over in `request` (the target's bits in
    // the low word, a sequence number shifted left by one and the immediate bit in the high word)
    // and set the slot's pending bit; the rest belongs to the block function.
    struct SmoothingSlot {
        uint64_t request = 0;
        int32_t parameter = -1;
        float increment = 0.0f;
        int32_t stepsLeft = -1; // -1 idle; read by writers only for their log line
        float target = 0.0f;    // the target the running ramp ends on
        int32_t inQueue = 0;
        uint32_t appliedSequence = 0;
    };

    // One XY meta target: a parameter an XY axis moves by its up or down range (percent).
    struct MetaTarget {
        int32_t target = -1; // internal number, -1 none
        float down = 0.0f;
        float up = 0.0f;
        float offset = 0.0f; // the offset last added to the target
    };

    // The manager's state block, laid out by buildParameterTable inside the block the core assigned
    // (the arrays follow this header). Fields shared across threads are reached through
    // std::atomic_ref; the rest is written at set-up or on the audio thread only.
    struct ParamStore {
        ParameterInfo* info;
        int32_t count;
        float* values;       // stored value per parameter (the ramp's current value when smoothed)
        void** valueCells;   // per parameter into its module, null when none
        int32_t queueLength; // active smoothing slots (block function only)
        int32_t immediate;   // 1: writes are immediate until the next block (after a state read)
        int32_t* slotMap;    // per parameter its smoothing slot or -1
        int32_t* queue;      // the active slots
        SmoothingSlot* slots;
        int32_t numSlots;
        int32_t numAxes, targetsPerAxis;
        MetaTarget* metaTargets; // axes x targets
        int32_t dirty;
        int32_t* marks;   // per parameter: position in `stepped`, -3 modulated this block, -1 idle
        int32_t* stepped; // the parameters the current block stepped
        int32_t numListedFloats;
        int32_t* listedFloats; // floats with flag 0x8
        int32_t numPublished;
        int32_t* publishedMap; // published number -> internal number
        int32_t* axisParams;   // internal number per XY axis
        int32_t modulated[kMaxModulated];
        int32_t numModulated;
        uint64_t* pendingBits; // one bit per smoothing slot with a change handed over
        int32_t pendingWords;
        int32_t cancelSmoothing; // the next block ends every running ramp at its target
        int32_t numSources;
        int32_t* sourceRowSums; // per modulation source: sum of the rows of the sources before it
        int32_t* sourceRows;    // per modulation source: its rows
        int32_t* sourceSubList; // the sources marked 0x400000, in order
        PX_ParaMan* manager;
    };

    // axes (at most 8), meta targets per axis (at most 9) and modulation-matrix slots (at most 99);
    // this product constructs all three as 0. Logs "Starting REVISION 4596".
    PX_ParaMan(PX_AudioMan* core, int32_t axes, int32_t targetsPerAxis, int32_t matrixSlots);
    ~PX_ParaMan() override;

    //--- PX_ParameterInterface: any thread ---------------------------------------------------------
    // setParam with the same arguments.
    void setParameter(int32_t number, float value, float rate, bool immediate) override;
    // Copies data into the parameter's value cell (length 0: its full size) and tells the module.
    // Refuses missing data, numbers out of range, lengths above the size and texts without their
    // terminator, each with its log line; the old data stay.
    void setParameterValueComplex(int32_t number, const void* data, int32_t length) override;
    char* writeStateInfo(int32_t* length, int32_t ignored, const char* header) override;
    bool readStateInfo(const char* text, int32_t length, int32_t mode) override;
    // Records {u16 length, u16 number, data padded to 4} ended by two zero bytes, in the state
    // buffer; *size gets (end offset | 3) + 17. Valid until the next state write.
    void* getBinaryState(int32_t* size) override;
    // Trusts the records' own terminator: use the sized form for data of unknown origin.
    void setBinaryState(const void* state) override;

    //--- PX_AudioObject -------------------------------------------------------------------------
    // Message 78 reads a module preset for the module given as argument, message 85 sets the patch
    // version quietly; then the base.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    // Bytes of the state block: the store header and its arrays for the current module tree.
    int32_t getStateSize() override;
    int32_t getParameterBlockSize() override { return 0; }
    const ParameterInfo* getParameterInfo(int32_t index) override;
    int32_t getChoiceList(int32_t index, const char* const** firstChoiceOut) override;
    void* getValueCell(int32_t index) override;
    // "Levels" and "updCplx"; any other index logs and answers null. editor thread.
    void* getParameterData(int32_t index) override;
    void parameterChanged(int32_t* index, float* value, float* rate) override;
    PX_ProcessFunction getProcessFunction(PX_ProcessDescription* processDescription) override;
    // "lock Parameter" and "unlock Parameter" with the parameter's number as body.
    void receiveInterComMessage(const char* subject, const char* body) override;

    //--- writes and reads by internal number --------------------------------------------------------
    // The central write: range check, clamping, smoothing (50 blocks unless immediate), wrap-around,
    // the module's value cell, the module's parameterChanged, broadcast 11. any thread.
    virtual void setParam(int32_t number, float value, float rate, bool immediate);
    // Queues a complex parameter for the editor's "updCplx" poll. any thread.
    virtual void scheduleComplexParamNotification(int32_t number);
    // The smoothing target for smoothed parameters, the cell for meters and integers with a cell,
    // else the stored value. A published number is mapped first. Bad numbers log and answer 0.
    // any thread.
    virtual float getValue(int32_t number, bool published);
    virtual void* getValuePointer(int32_t number);
    // Copies at most `capacity` bytes of a parameter's value cell into `destination`, under the
    // lock of a cell its module shares with other instances (a group name); answers the bytes
    // copied, 0 without a cell. any thread.
    int32_t copyValueCell(int32_t number, void* destination, int32_t capacity);
    // A parameter a script line of the state being read sets: it keeps its value at the end of
    // the read (no default). The state reader's thread.
    void clearReadMark(int32_t number) {
        if (number >= 0 && static_cast<std::size_t>(number) < readMarks.size())
            readMarks[static_cast<std::size_t>(number)] = 0;
    }
    virtual void setValuePointer(int32_t number, void* cell);
    virtual void setReserved(int32_t value) { reservedValue = value; }
    // Builds the table over the module tree and the store, lets the core's setupAnalyser hook edit
    // the records, then numbers the published parameters and sets every value to its default.
    // creating thread, once.
    virtual void buildParameterTable(PX_ProcessDescription* processDescription);
    virtual void resetPatchFileName();
    virtual void clearMetaTargets();
    // target -1 unassigns, -2 only recomputes the offset. any thread but the audio thread.
    virtual void assignMetaTarget(int32_t axis, int32_t slot, int32_t target);
    virtual MetaTarget getMetaTarget(int32_t axis, int32_t slot);
    virtual const int32_t* getPublishedMap();
    // One entry of a custom published numbering: published number -> internal number, and a
    // non-empty display name (at most 22 characters) as the parameter's long name. The published-
    // parameter table applies itself entry by entry through this. creating thread.
    virtual void setPublishedEntry(int32_t published, int32_t internal, const char* displayName);
    virtual void markModSourceUsed(int32_t source);
    virtual void countModSourceUse(int32_t source, bool add);
    virtual void recountModSourceUse(bool force);
    // Stores the version of the preset text ("#Vers"); unless quiet, a version other than the process
    // record's is broadcast with message 85.
    virtual void setPatchVersion(int32_t version, bool quiet);
    virtual int32_t getPatchVersion() { return patchVersion; }
    // Module number of a module long name ("Current": the writer's or reader's module, "Selected":
    // the selected one when above 0), searching from the previous hit and wrapping; -1 when none.
    virtual int32_t findModule(const char* name);
    // Internal number of the module's parameter with that long name, from the previous hit; -1.
    virtual int32_t findParameterInModule(int32_t module, const char* longName);
    virtual int32_t getReadPosition() { return readPosition; }
    virtual void setReadPosition(int32_t position) { readPosition = position; }
    // Each capacity at least 128 (Author) or 512; a buffer asked larger is replaced by a zeroed one.
    virtual void setMetaTextSizes(int32_t author, int32_t description, int32_t usage, int32_t categories,
                                  int32_t features, int32_t character);
    virtual void enableSwitches(bool on) { switchesEnabled = on; }
    virtual void prepareMeters();
    // After each block with its samples: every `period` samples, changed meters go to the listener.
    // audio thread, realtime-safe.
    virtual void pollMeters(int32_t samples);
    virtual void setMeterPeriod(int32_t samples) { meterPeriod = samples; }
    virtual void setCpuLoad(float load) { PX_Relaxed::store(cpuLoad, load); } // a meter cell

    //--- what the core, the text writer and reader and the host adapters read ----------------------
    // The table entry of an internal (or, with published, a published) number; null outside.
    ParameterInfo* getParameterRecord(int32_t number, bool published);
    int32_t getTableCount() const { return count; }
    int32_t getNumPublished() const { return store ? store->numPublished : 0; }
    // The published number's internal number; -1 outside.
    int32_t getInternalNumber(int32_t published);
    // Value texts of a parameter by internal number: the source list for selectors, the owning
    // module's list for integers; 0 and null without texts.
    int32_t getValueTexts(int32_t number, const char* const** textsOut);
    const PX_ModSourceInfo* getModSources() const { return modSources; }
    int32_t getNumModSources() const { return numModSources; }
    int32_t getModSourceUseCount(int32_t source) const;
    const char* getMetaText(int32_t which) const;
    int32_t getMetaTextCapacity(int32_t which) const;
    void setMeterListener(MeterListener* listener) { meterListener = listener; }
    ParamStore* getStore() { return store; }
    int32_t getSelectedModule() const { return selectedModule; }
    int32_t getOwnParameterCount() const { return numOwnParameters; }
    // Internal number of a fixed own parameter.
    int32_t fixedNumber(Fixed which) const { return firstParameterIndex + fixedBase + which; }
    // The provenance texts the writer keeps with a non-empty Author: "MidiA" takes the Author when
    // empty; when it then differs and "MidiP" is empty, "MidiP" takes "PFile".
    void notePresetAuthor();
    bool isReadingState() const { return readingState.load() != 0; }
    int32_t getStateInfoLevel() const { return stateInfoLevel.load(); }
    void setKeyWords(KeyWordMan* words) { keyWords = words; }
    // The observer of the reads that follow (null: none); the caller keeps it alive meanwhile.
    void setReadObserver(PX_StateReadObserver* observer) { readObserver = observer; }

    //--- the preset and state text writer ---------------------------------------------------------
    // Receives the pieces of the text in output order (the manager, the piece, the user data).
    using ReportProc = void (*)(PX_ParaMan* manager, const char* text, void* user);
    // Produces the readable part of the state text piece by piece, reading each value and each
    // record's flags once. calling thread.
    void createSetting(ReportProc proc, void* user);
    // Appends each piece to the std::string at user.
    static void appendText(PX_ParaMan* manager, const char* text, void* user);
    // Writes the chunks of the complex parameters createSetting marked, at most capacity bytes;
    // answers the bytes written.
    int32_t writeBinaryChunks(char* buffer, int32_t capacity);

    // The block function (first in every block). audio thread, realtime-safe.
    static void processParameters(int32_t* startChunk, int32_t* numChunks, PX_ModuleRecord* record,
                                  PX_ProcessDescription* processDescription);
    static void processStore(ParamStore* store);

    // The sized form of setBinaryState: records are read only within `size` bytes.
    void setBinaryStateSized(const void* state, int32_t size);

protected:
    //--- buffers the state text writer and reader share with the binary state -------------------------
    // The state buffer with at least `needed` bytes of capacity (four times that is allocated, all
    // zeroed when replaced); null when needed is not positive.
    char* ensureStateBuffer(int32_t needed);
    // The binary work buffer of a level (0 to 7) with at least `bytes` of capacity; level 0 also
    // stages the writer's chunks.
    char* ensureLevelBuffer(int32_t level, int32_t bytes);
    // Writes a value into a cell as its kind wants it: a float for floats, the rounded int for
    // integers and references; XY axes and others are not written.
    static void writeCell(void* cell, uint32_t kind, float value);
    static float roundForKind(uint32_t kind, float value);

    //--- table ------------------------------------------------------------------------------
    ParameterInfo* params_Info = nullptr; // owned copy
    int32_t count = 0;
    int32_t numSmoothed = 0;
    int32_t numListedFloats = 0;
    ParamStore* store = nullptr;
    PX_ProcessDescription* processDescription = nullptr;
    PX_AudioObject* rootModule = nullptr;

    //--- own parameters -----------------------------------------------------------------------
    int32_t numAxes = 0;
    int32_t targetsPerAxis = 0;
    int32_t matrixSlots = 0;
    int32_t numOwnParameters = 0;
    int32_t fixedBase = 0; // own index of the first fixed parameter
    ParameterInfo* ownInfo = nullptr;
    int32_t selectedModule = 0;
    int32_t currentModule = -1;
    int32_t patchFormat = 1;
    int32_t patchCompression = 0;
    int32_t patchNamed = 1;
    char patchFolder[256] = {};
    char patchFileName[64] = {};
    char guiFileName[64] = {};
    int32_t guiScale = 0;
    float midiLed = 0.0f;      // the core's MIDI activity, copied each block
    float channelMeter = 0.0f; // "ChanMet" of a manager without a core; else the core's layout code
    float ledColour = 0.0f;
    int32_t page = 0;
    int32_t midiLearnMode = 1;
    int32_t midiType = 2;
    int32_t midiCommand[2] = {0, 0}; // argument, command
    int32_t pagesOn = 0;
    int32_t guiOpens = 0;
    char midiAuthor[256] = {};
    char midiPreset[128] = {};
    float cpuLoad = 0.0f;
    int32_t doNotSaveInstance = 0;
    unsigned char levels[16] = {};
    int32_t complexUpdateResult = 0;
    std::atomic<int32_t> complexUpdates[kComplexUpdates] = {};
    int32_t reservedValue = 0;

    //--- modulation sources -------------------------------------------------------------------
    PX_ModSourceInfo* modSources = nullptr;
    int32_t numModSources = 0;
    PX_ModSourceInfo* subSources = nullptr;
    int32_t numSubSources = 0;
    const char** sourceNames = nullptr;    // per source, its name (value texts of selectors)
    const char** subSourceNames = nullptr; // per sub-list entry
    int32_t firstSourceOfCategory[16] = {};
    int32_t firstMarkedSource = 0;                     // 0x800000
    int32_t firstMarkedSubSource = 0;                  // 0x100000, position in the sub-list
    uint8_t modSourceUses[kNumModSourceUses + 1] = {}; // by source number from 1; 255 permanent

    //--- state texts -------------------------------------------------------------------------
    std::vector<uint8_t> readMarks; // one per parameter: not yet set by the state being read
    char* stateBuffer = nullptr;
    int32_t stateBufferCapacity = 0;
    char* levelBuffers[kStateLevels] = {};
    int32_t levelCapacities[kStateLevels] = {};
    std::atomic<int32_t> stateInfoLevel{0};
    std::atomic<int32_t> binaryRestore{0};
    std::atomic<int32_t> readingState{0};
    int32_t readPosition = 0;
    int32_t binarySize = 0;
    // The writer's marks of the complex parameters whose chunks follow the text, one per
    // parameter. The writer keeps them apart from the records' flags, which the block function
    // reads on the audio thread while a state is written on another. Writing thread.
    std::vector<uint8_t> chunkMarks;
    char* metaTexts[kNumMetaTexts] = {};
    int32_t metaCapacities[kNumMetaTexts] = {};
    bool switchesEnabled = false;
    int32_t patchVersion = kRevision;
    KeyWordMan* keyWords = nullptr; // the script bridge's keyword table; owned by the script bridge
    PX_StateReadObserver* readObserver = nullptr;

    //--- meters --------------------------------------------------------------------------------
    int32_t* meterNumbers = nullptr;
    uint32_t* meterReported = nullptr;
    int32_t numMeters = 0;
    int32_t meterCounter = 0;
    int32_t meterPeriod = 0; // 0 until prepareMeters or setMeterPeriod
    MeterListener* meterListener = nullptr;

    //--- search positions ------------------------------------------------------------------------
    int32_t lastModuleHit = 0;
    int32_t lastParameterHit = -1;

private:
    void buildOwnParameters();
    ParameterInfo makeFixedInfo(int32_t which) const;
    int32_t ownIndex(int32_t number) const { return number - firstParameterIndex; }
    bool isOwnMetaTarget(int32_t own, int32_t* axis, int32_t* slot, int32_t* part) const;
    bool isOwnMatrix(int32_t own, int32_t* slot, int32_t* part) const;
    void applyMidiCommand();
    void writeUsage();
    PX_AudioObject* moduleAt(int32_t moduleNumber) const;
    PX_AudioObject* ownerOf(int32_t number) const;
    void buildSourceList(PX_ProcessDescription* pd);
    void layOutStore();
    void numberPublished();
    void setSelectorRange(ParameterInfo& info);
    void postSmoothing(int32_t slot, float value, bool immediate);
    void notifyChange(int32_t number, float value, float rate);
    void stepMetaModulation(ParamStore* s);
    float computeOffset(MetaTarget& target, float axisValue) const;
    void replaceMetaBuffer(int32_t which, int32_t capacity);
    int32_t storeBytes(int32_t parameters, int32_t smoothed, int32_t listed, int32_t sources) const;
};
