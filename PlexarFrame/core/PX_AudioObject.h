// PX_AudioObject: base of every audio module of the plug-in core.
// A module is a node of the core's module tree (PX_Tree: a node owns its first child and its later
// siblings) and a member of the MIDI event chain. It declares its parameters, channels and
// modulation sources, and keeps what it needs while processing in two blocks (state and
// parameters) inside the core's single 16-byte aligned allocation, which it never frees.
// Construction, configuration and the set-up broadcasts run on the creating thread; the process
// function runs on the audio thread under the core's render lock. Sizes are bytes unless a name
// says words (32 bits). No lock of its own.
#pragma once

#include "PlexarFrame/core/PX_ModuleRecord.h"
#include "PlexarFrame/midi/PX_MidiEventChain.h"
#include "PlexarFrame/runtime/PX_Tree.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

class PX_AudioMan;
class PX_AudioObject;
struct ParameterInfo;
struct PX_ProcessDescription;

// Memory that several modules share; created by the first module that asks for it, counted, and
// freed by the module that drops the last reference. Allocated 16-byte aligned.
struct PX_SharedMemoryRecord {
    void* buffer = nullptr;
    int32_t size = 0; // bytes
    PX_AudioObject* owner = nullptr;
    int32_t referenceCount = 0;
};

// One entry of the core's list of modulation sources.
struct PX_ModSourceInfo {
    static constexpr uint32_t kKindOther = 0xa0000;

    char name[24] = {};
    // Category in bits 16 to 19 (1 gate, 2 key follow, 3 velocity, 4 aftertouch, 5 pitch bend,
    // 6 modulation wheel, 7 breath and expression, 10 other), bit 0 for the pitch-bend and
    // key-follow sources, marker bits 0x100000, 0x400000 and 0x800000 above.
    uint32_t kind = 0;
    int32_t rows = 0; // modulation buffer rows the source uses
};

// One row of the core's module name table, filled by message 5.
struct PX_ModuleNameRow {
    char shortName[8]; // not terminated when it has 8 characters
    char longName[24];
    int32_t moduleIndex;
    int32_t group;

    // The short name equals the text exactly; false for a null text.
    bool hasShortName(const char* name) const;
    // The long name equals the first `length` characters of the text.
    bool hasLongName(const char* name, std::size_t length) const;
};
static_assert(sizeof(PX_ModuleNameRow) == 40, "the core sizes the name table as 40-byte rows");

class PX_AudioObject : public PX_Tree, public PX_MidiEventChain {
public:
    // Type mask bits of audio modules (see PX_Object for the kind bits 2, 4 and 8).
    static constexpr uint32_t kTypeSplittable = 0x10;      // once per channel group in a splitting circuit
    static constexpr uint32_t kTypeModulation = 0x20;      // runs only while one of its rows is in use
    static constexpr uint32_t kTypeMidiChain = 0x20000;    // member of the MIDI chain
    static constexpr uint32_t kTypeEventChain = 0x40000;   // member of the event chain
    static constexpr uint32_t kTypeSwitchable = 0x1000000; // its circuit gives it an "Active" switch
    static constexpr uint32_t kTypeAlwaysEnabled = 0x2000000;

    // Set-up messages the module answers (sent by the core's broadcasts).
    static constexpr int32_t kMessageInterCom = 3;
    static constexpr int32_t kMessageNameRows = 5;
    static constexpr int32_t kMessageCountSources = 6;
    static constexpr int32_t kMessageCountBuffers = 7;
    static constexpr int32_t kMessageSourceNames = 8;
    static constexpr int32_t kMessageCountModules = 9;
    static constexpr int32_t kMessageModuleTable = 10;
    static constexpr int32_t kMessageCountCircuits = 20;
    static constexpr int32_t kMessageCircuitTable = 21;
    static constexpr int32_t kMessageDiagnostics = 25;

    static constexpr int kNameSize = 32;
    static constexpr int kShortNameSize = 8;

    // The type mask becomes 2 (audio object). A null or empty name gives "untitled"; a name longer
    // than 31 characters is cut (and logged). The short name is the text before the first ':',
    // at most 7 characters.
    PX_AudioObject(PX_AudioMan* core, const char* name);
    // Releases the shared memory record, then the tree teardown (subtree and later siblings).
    ~PX_AudioObject() override;

    // The tree link, not the chain link, is what `next` means in a module.
    using PX_Tree::next;

    //--- declared once by each module class after the base constructor ------------------------
    // ORs the type bits into the mask and stores the four counts. Call before the module is
    // attached to a hosted tree: the host records the mask at registration.
    void configure(uint32_t typeBits, int32_t numParameters, int32_t numChannels, int32_t numModSources,
                   int32_t numModBuffers);
    void setNumStateCopies(int32_t n);

    //--- sizes and searches (set-up thread) ---------------------------------------------------
    // For this node, its later siblings and their subtrees: each module's getStateSize rounded up
    // to 16 bytes, times its numStateCopies; a child subtree counts childCopies times. Sets each
    // module's stateWords. Returns the total in bytes.
    int32_t getStateSizeTotal();
    // The same walk over getParameterBlockSize; sets parameterWords.
    int32_t getParameterBlockSizeTotal();
    // Pre-order search of this node, its subtree and its later siblings (with theirs) for the
    // module whose full name equals the text exactly; null when none.
    PX_AudioObject* findModuleByName(const char* text);
    PX_AudioObject* findModuleByIndex(int32_t index);
    // Adds the node as addChild does and answers whether this module took it. A refused node stays
    // the caller's, who deletes it.
    bool adoptChild(PX_Tree* node);
    // The process-wide generator (PX_Random.h): a + (b - a) x r, 0 <= r < 1. any thread.
    static float randomFloat(float a, float b);

    //--- PX_Object and PX_Tree ---------------------------------------------------------------
    // The set-up messages (see the kMessage constants), then PX_Object::receive.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    const char* getName() const override { return name; }
    // PX_Tree::addChild, then the new child takes this module's group.
    void addChild(PX_Tree* node) override;

    //--- what a module describes ---------------------------------------------------------------
    virtual void traceProcess(const char* text);
    virtual int32_t getStateSize() = 0;          // bytes of one state block
    virtual int32_t getParameterBlockSize() = 0; // bytes of the parameter block
    virtual void initialise();                   // once for every module, by initialiseTree
    // Stores the value and hands it to the first child only (the first-child line of the subtree).
    virtual void setRenderState(int32_t value);
    virtual int32_t getRenderState() { return renderState; }
    virtual void copiesChanged(); // at the end of replicate
    // The shared buffer of at least `size` bytes, zeroed when (re)allocated.
    virtual void* getSharedMemory(int32_t size);
    // Uses the record of another module. A module that holds one already keeps it and logs
    // "Duplicate Shared Memory Pointer ERROR in %s"; a null record changes nothing.
    virtual void setSharedMemory(PX_SharedMemoryRecord* record);
    // Compares the text with the short name over the text's length; when both have the same
    // length the last character is not compared. An empty text matches.
    virtual bool matchesShortName(const char* text);

    //--- own parameters (index within the module) ----------------------------------------------
    virtual const ParameterInfo* getParameterInfo(int32_t index);
    // Number of choice texts of a list parameter; *firstChoiceOut gets the list.
    virtual int32_t getChoiceList(int32_t index, const char* const** firstChoiceOut);
    // The parameter's value cell: an int32 for integer parameters, a float for the others.
    virtual void* getValueCell(int32_t index);
    // The cell as a float; 0 without a cell.
    virtual float getParameterValue(int32_t index);
    virtual void* getParameterData(int32_t index);
    // Told after a parameter of this module changed (index in the module, value, rate).
    virtual void parameterChanged(int32_t* index, float* value, float* rate);
    virtual void complexParameterChanged(int32_t* index, const char* data, int32_t length);
    // The lock of complex-parameter cells the module shares with its other instances, which the
    // parameter manager holds while it copies such a cell in or out; none (an empty lock) for a
    // module whose cells are its own.
    virtual std::unique_lock<std::recursive_mutex> lockSharedCells() { return {}; }
    // Writes the core's parameter firstParameterIndex + index (internal numbering); with
    // notifyHost also tells the host (callback code 1 with that number).
    virtual void setParameterValue(int32_t index, float value, bool notifyHost);
    virtual float readParameterValue(int32_t index);
    // Script bridge hooks; no module of this system answers them.
    virtual void* createMethodAccessor(const char* const* parts, int32_t count);
    virtual bool writeComplexAttribute(int32_t index, const char* const* parts, int32_t count, float value);
    virtual bool readComplexAttribute(int32_t index, const char* const* parts, int32_t count, float* out);
    virtual bool callComplexMethod(int32_t index, const char* const* parts, int32_t count, int32_t a,
                                   int32_t b, int32_t c);
    virtual int32_t getFirstParameterIndex() { return firstParameterIndex; }

    //--- events and processing -----------------------------------------------------------------
    // Called along the event chain by sendEvent; nothing in the base.
    virtual int32_t handleEvent(int32_t type, int32_t id, float value1, float value2, uint32_t timeStamp);
    // Standard output: "%s SideChain: %d\n".
    virtual void printSideChain(int32_t n);
    // The function the circuit calls for every sub-block; the base's calls process.
    virtual PX_ProcessFunction getProcessFunction(PX_ProcessDescription* processDescription);
    // audio thread, realtime-safe. Nothing in the base.
    virtual void process(int32_t* startChunk, int32_t* numChunks, PX_ModuleRecord* record,
                         PX_ProcessDescription* processDescription);
    virtual void reset(); // a module clears its state here

    //--- modulation sources, groups, activity --------------------------------------------------
    virtual int32_t getNumModSources() { return numModSources; }
    virtual int32_t getFirstModSource() { return firstModSource; }
    // The long part of the name ("%s", or "%s %d" with i when there are 2 sources or more),
    // kind 0xa0000, one row.
    virtual void getModSourceName(int32_t i, PX_ModSourceInfo* out);
    virtual void setGroup(int32_t g) { group = g; }
    virtual int32_t getGroup() { return group; }
    virtual int32_t changeActivity(bool up);
    // A module with children that is not a circuit is active when a child is; otherwise when its
    // activity counter is not 0.
    virtual bool isActive();

    //--- diagnostics (standard output) --------------------------------------------------------
    virtual void printDataDiagnostics(void* argument);
    virtual void setTestValue(float* value) { testValue = value; }
    virtual void printTestValue(const char* text);

    //--- tree-wide passes ------------------------------------------------------------------------
    // Moves each own parameter (not flagged 0x100 or 0x400) towards random values through the
    // core's parameter provider; amount in percent.
    virtual void randomizeParameters(float amount);
    // Modules that follow this one when its circuit switches it; none in the base.
    virtual int32_t getLinkedModules(PX_AudioObject*** listOut);
    // Pre-order over this node, its subtree and its later siblings: a module with the MIDI chain
    // bit is stored at the cursor, which then moves to its chain link (cleared, so the chain
    // always ends). Answers the cursor after the walk.
    virtual PX_MidiEventChain** collectMidiChain(PX_MidiEventChain** cursor);
    // The same for the event chain bit and nextEventReceiver.
    virtual PX_AudioObject** collectEventChain(PX_AudioObject** cursor);
    // Takes this module's blocks at the cursors and advances them, then the subtree's (with
    // replicas when childCopies > 1), then the later siblings'; finally its own setup. A module's
    // setup therefore runs after its subtree and later siblings have their blocks.
    virtual void assignBuffers(char** stateCursor, char** parameterCursor,
                               PX_ProcessDescription* processDescription);
    virtual void setup(PX_ProcessDescription* processDescription);
    // First child, next sibling, then its own initialise.
    virtual void initialiseTree();
    // Copies the first state block to `copies` - 1 further positions `stride` bytes apart, for
    // this node, its subtree and its later siblings; then copiesChanged.
    virtual void replicate(int32_t copies, int32_t stride);
    // Own count; when recursive, plus those of the subtree and of the later siblings.
    virtual int32_t getNumParameters(bool recursive);
    // Global enumeration: this node's parameters, then its subtree's, then its later siblings'.
    // An own parameter without a record logs "getParameterInfo ( %d ) is NULL in %s" and fails
    // the assertion "Object does not return ParameterInfo for declared numer of parameters".
    virtual const ParameterInfo* checkParameterInfo(int32_t index);
    // Copies the record and sets its module index and index in module; false when no module has
    // the index or the owning module describes no record for it.
    virtual bool copyParameterInfo(int32_t index, ParameterInfo* out);
    virtual void* findValueCell(int32_t index);
    virtual void setFirstParameterIndex(int32_t i) { firstParameterIndex = i; }
    // stateBlock plus copy x (stateWords / numStateCopies) words.
    virtual void* getStateBlock(int32_t copy);
    virtual void* getParameterBlock() { return parameterBlock; }
    // handleEvent, then sendEvent on nextEventReceiver (answering its result) when there is one.
    virtual int32_t sendEvent(int32_t type, int32_t id, float value1, float value2, uint32_t timeStamp);
    virtual int32_t getAuxValue() { return auxValue; }
    virtual void setAuxValue(int32_t v) { auxValue = v; }
    virtual int32_t getNumChannels() { return numChannels; }
    virtual int32_t getFirstChannel() { return firstChannel; }
    virtual void setFirstChannel(int32_t c) { firstChannel = c; }
    // The first child (when isEnabled) and the later siblings, then its own reset.
    virtual void resetTree();
    // First child, next sibling, then its own randomizeParameters.
    virtual void randomize(float amount);
    virtual int32_t getModuleIndex() { return moduleIndex; }
    // Whether the module must run: always-enabled modules do; otherwise the parent must enable it,
    // and a modulation module needs one of its rows marked as used in the process record.
    virtual bool isEnabled(int32_t moduleIndex);
    virtual void setAlwaysEnabled(bool flag);
    // An InterCom message announced with message 3; nothing in the base.
    virtual void receiveInterComMessage(const char* subject, const char* body);

    // The default process function: calls the record's module's process.
    static void processDefault(int32_t* startChunk, int32_t* numChunks, PX_ModuleRecord* record,
                               PX_ProcessDescription* processDescription);

    // The long part of the name: the text after the first ':' and the character after it; the
    // whole name when there is no ':'.
    const char* getLongName() const;
    const char* getShortName() const { return shortName; }
    int32_t getNumStateCopies() const { return numStateCopies; }
    int32_t getNumModBuffers() const { return numModBuffers; }
    int32_t getFirstModBuffer() const { return firstModBuffer; }
    int32_t getCircuitIndex() const { return circuitIndex; }
    PX_AudioMan* getAudioMan() const { return audioMan; }
    PX_SharedMemoryRecord* getSharedMemoryRecord() const { return sharedMemory; }
    // The tree links as modules (null at the end, or for a node that is not a module).
    PX_AudioObject* firstChildModule() const;
    PX_AudioObject* nextModule() const;
    PX_AudioObject* parentModule() const;

protected:
    float* testValue = nullptr;
    PX_AudioMan* audioMan = nullptr;
    char name[kNameSize] = {};
    char shortName[kShortNameSize] = {};
    int32_t stateWords = 0;
    int32_t parameterWords = 0;
    int32_t auxValue = 0;
    int32_t childCopies = 1;
    int32_t copyStride = 0;
    int32_t copies = 1;
    int32_t numParameters = 0;
    int32_t numChannels = 1;
    int32_t numStateCopies = 1;
    int32_t numModSources = 0;
    int32_t firstModSource = 0;
    int32_t numModBuffers = 0;
    int32_t firstModBuffer = 0;
    int32_t firstParameterIndex = 0;
    int32_t firstChannel = 0;
    int32_t moduleIndex = 0;
    int32_t group = -1;
    int32_t circuitIndex = -1;
    int32_t activity = 0;
    int32_t renderState = 0;
    void* stateBlock = nullptr;
    void* parameterBlock = nullptr;
    PX_AudioObject* nextEventReceiver = nullptr;
    PX_SharedMemoryRecord* sharedMemory = nullptr;

private:
    void fillNameRow(PX_ModuleNameRow* table);
    // The module owning parameter `index` of the global enumeration that starts at this node,
    // and the index within it; null when none.
    PX_AudioObject* locateParameter(int32_t index, int32_t* indexInModule);
    void releaseSharedMemory();
};
