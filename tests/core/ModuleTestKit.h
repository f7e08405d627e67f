// Test helpers for the audio module base, the circuit and the MIDI path: a small core that keeps a
// parameter table over a module tree (enough of a parameter manager for modules to write through),
// a configurable test module, a rig that runs the core's set-up broadcasts over a root circuit and
// gives it a process record with work, scratch and modulation buffers, and a standard output capture.
#pragma once

#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/core/PX_CircuitObject.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/params/PX_ModulationRecord.h"
#include "PlexarFrame/runtime/PX_ObjectHost.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"
#include "tests/core/ParameterTableKit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace ModuleTest {

// Redirects the process's standard output into a temporary file while it lives.
class StdoutCapture {
public:
    // Flushing first sends output that is already buffered to the real standard output rather than
    // into the capture.
    StdoutCapture() {
        std::fflush(stdout);
        char pattern[] = "/tmp/px_core_stdout_XXXXXX";
        // mkstemp replaces the Xs to make a unique file and opens it; the pattern then holds the
        // chosen name.
        fd_ = mkstemp(pattern);
        path_ = pattern;
        // The duplicate of descriptor 1 keeps the real output so restore can put it back, and dup2
        // then points descriptor 1 at the file.
        saved_ = dup(1);
        dup2(fd_, 1);
    }
    ~StdoutCapture() {
        // The file is removed even if text was never read.
        restore();
        std::remove(path_.c_str());
    }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    std::string text() {
        // Restoring before reading flushes everything into the file. Output written after the
        // first call is no longer captured.
        restore();
        std::ifstream in(path_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    void restore() {
        // saved_ is set to -1 after the first restore, so calling it from both text and the
        // destructor neither swaps nor closes twice.
        if (saved_ < 0) return;
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
        close(fd_);
        saved_ = -1;
    }
    int fd_ = -1;
    int saved_ = -1;
    std::string path_;
};

// A core whose parameter table is the enumeration of a module tree. Writes go into the owning
// module's value cell and are told to the module, as the parameter manager does.
class TestCore : public PX_AudioMan {
public:
    explicit TestCore(int32_t circuitChannels = 16, int32_t modulationRecords = 0,
                      PX_ObjectHost* onHost = nullptr)
        : PX_AudioMan(onHost, circuitChannels, modulationRecords) {}

    // Records every message before passing it on, and counts those numbered 19. Rig::build sizes
    // its name rows from that count.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override {
        if (message == 19) ++groupsAnnounced;
        received.push_back({message, argument, pointer});
        PX_AudioMan::receive(sender, message, argument, pointer);
    }
    void circuitRoutingChanged(PX_CircuitObject* circuit, int32_t routing) override {
        // Only records routing changes; the base class is not called.
        routingChanges.push_back({circuit, routing});
    }

    // Enumerates the tree from root: records, owners and each module's first parameter index.
    void buildTable(PX_AudioObject* root) {
        table.clear();
        owners.clear();
        // Entry i of the table pairs with owners[i], the module that declared that parameter.
        CoreTest::collectParameters(root, table, owners);
    }

    // Null outside the table. The value getter and setter below rely on this before indexing
    // owners.
    ParameterInfo* getParameterInfo(int32_t number, bool) override {
        return number >= 0 && number < static_cast<int32_t>(table.size()) ? &table[number] : nullptr;
    }
    int32_t getNumParameters(bool) override { return static_cast<int32_t>(table.size()); }
    int32_t getNumInternalParameters() override { return static_cast<int32_t>(table.size()); }
    // No parameter groups and no bypass parameter, so group lookups always return null.
    int32_t getNumParameterGroups() override { return 0; }
    PX_ModuleNameRow* findParameterGroup(const char*) override { return nullptr; }
    PX_ModuleNameRow* getParameterGroup(int32_t) override { return nullptr; }
    bool hasBypassParameter() override { return false; }
    float getParameterValue(int32_t number, bool) override {
        const ParameterInfo* info = getParameterInfo(number, false);
        if (!info) return 0.0f;
        // The value is asked of the owning module by the record's index within that module, not by
        // its table number.
        return owners[number]->getParameterValue(info->indexInModule);
    }
    void setParameterValue(int32_t number, float value, bool) override {
        ParameterInfo* info = getParameterInfo(number, false);
        if (!info) return;
        // Counted even when the owner has no cell yet.
        ++writes;
        PX_AudioObject* owner = owners[number];
        int32_t index = info->indexInModule;
        // Integer kinds are stored truncated as int32, so 2.7 becomes 2, while other kinds are
        // stored as float. When the cell is null, only the module is notified.
        if (void* cell = owner->getValueCell(index)) {
            if (info->getKind() == k_integer)
                *static_cast<int32_t*>(cell) = static_cast<int32_t>(value);
            else
                *static_cast<float*>(cell) = value;
        }
        // A fixed 48000 Hz rate is passed along with the index and value pointers.
        float rate = 48000.0f;
        owner->parameterChanged(&index, &value, &rate);
    }

    struct Message {
        int32_t message;
        intptr_t argument;
        void* pointer;
    };
    struct Routing {
        PX_CircuitObject* circuit;
        int32_t routing;
    };
    std::vector<ParameterInfo> table;
    std::vector<PX_AudioObject*> owners;
    std::vector<Message> received;
    std::vector<Routing> routingChanges;
    int32_t groupsAnnounced = 0;
    int32_t writes = 0;
};

// A module with a float parameter "Gain" (0 to 10, default 1) and an integer parameter "Mode"
// (0 to 4, default 2), described for the first `described` of its declared parameters. Its process
// function writes `output` (or the input times `output` when `multiply` is set) into each of its
// channels.
class TestModule : public PX_AudioObject {
public:
    TestModule(PX_AudioMan* core, const char* name, uint32_t bits = 0, int32_t channels = 2,
               int32_t parameters = 2, int32_t stateSize = 64, int32_t described = 2)
        : PX_AudioObject(core, name), stateBytes(stateSize), describedParameters(described) {
        // Declares the parameter count and channel count; bits are passed through unchanged.
        configure(bits, parameters, channels, 0, 0);
    }

    void setSources(int32_t sources, int32_t buffers) {
        numModSources = sources;
        numModBuffers = buffers;
    }
    void setChannels(int32_t channels) { numChannels = channels; }

    int32_t getStateSize() override { return stateBytes; }
    // Never less than four bytes, even with no parameters declared.
    int32_t getParameterBlockSize() override { return 4 * (numParameters > 0 ? numParameters : 1); }
    const ParameterInfo* getParameterInfo(int32_t index) override {
        static const ParameterInfo records[2] = {
            ParameterInfo("Gain", "Gain", k_float, 0.0f, 10.0f, 1.0f),
            ParameterInfo("Mode", "Mode", k_integer, 0.0f, 4.0f, 2.0f),
        };
        // Indices beyond the first two repeat the records by index % 2, so 2 is Gain and 3 is
        // Mode. An index at or past `described` returns null.
        if (index < 0 || index >= describedParameters) return nullptr;
        return &records[index % 2];
    }
    void* getValueCell(int32_t index) override {
        // Cells exist for every declared parameter, described or not, once the block is assigned.
        if (!parameterBlock || index < 0 || index >= numParameters) return nullptr;
        return static_cast<int32_t*>(parameterBlock) + index;
    }
    void parameterChanged(int32_t* index, float* value, float*) override {
        changes.push_back({*index, *value});
    }
    PX_ProcessFunction getProcessFunction(PX_ProcessDescription* pd) override {
        // Returning null here lets a test build a module with no process function.
        return noProcess ? nullptr : PX_AudioObject::getProcessFunction(pd);
    }
    void process(int32_t* startChunk, int32_t* numChunks, PX_ModuleRecord* record,
                 PX_ProcessDescription* pd) override {
        ++processCalls;
        processOrder().push_back(name);
        // Cell 0 is read as a float before the optional host write, so observedGain shows the
        // value as it was before this call.
        if (parameterBlock) {
            observedGain = *static_cast<float*>(parameterBlock);
            if (hostWrites) *static_cast<float*>(parameterBlock) = hostValue;
        }
        lastStart = *startChunk;
        lastChunks = *numChunks;
        // The call is counted and its chunks recorded even when no work buffers are given.
        if (!pd || !pd->workBuffers) return;
        for (int32_t c = 0; c < numChannels; ++c) {
            // Each channel holds 64 floats and each chunk 16. With inChannel 2, channel c 1 and
            // startChunk 1, the input starts at 3 * 64 + 16 = 208.
            float* in = pd->workBuffers + (record->inChannel + c) * 64 + 16 * *startChunk;
            float* out = pd->workBuffers + (record->outChannel + c) * 64 + 16 * *startChunk;
            // Fills 16 frames per chunk, for 64 frames when numChunks is 4.
            for (int32_t f = 0; f < 16 * *numChunks; ++f) out[f] = multiply ? in[f] * output : output;
        }
    }
    void reset() override { ++resets; }
    void setup(PX_ProcessDescription*) override { setupOrder().push_back(name); }
    void receiveEvent(int32_t type, int32_t id, float v1, float v2, uint32_t time) override {
        events.push_back({type, id, v1, v2, time});
    }
    int32_t handleEvent(int32_t type, int32_t, float, float, uint32_t) override {
        handled.push_back(type);
        return type * 10;
    }

    // These lists are static and shared by every module in every test, so tests must clear them.
    static std::vector<std::string>& setupOrder() {
        static std::vector<std::string> order;
        return order;
    }
    static std::vector<std::string>& processOrder() {
        static std::vector<std::string> order;
        return order;
    }

    struct Change {
        int32_t index;
        float value;
    };
    struct Event {
        int32_t type, id;
        float v1, v2;
        uint32_t time;
    };
    int32_t stateBytes;
    int32_t describedParameters;
    float output = 1.0f;
    bool multiply = false;
    bool noProcess = false;  // getProcessFunction answers none
    bool hostWrites = false; // process writes hostValue into the "Gain" cell, as a host would meanwhile
    float hostValue = 0.0f;
    float observedGain = 0.0f; // the "Gain" cell as process saw it
    int32_t processCalls = 0;
    int32_t lastStart = -1;
    int32_t lastChunks = -1;
    int32_t resets = 0;
    std::vector<Change> changes;
    std::vector<Event> events;
    std::vector<int32_t> handled;
};

// Runs the core's set-up protocol over a root circuit, in the core's order, and keeps what it
// hands out: the counters, the tables, the process record and the root's module record.
class Rig {
public:
    // applyCount and restoreCount hold one slot per circuit, and the apply and restore lists hold
    // circuits times records, counting at least one record per circuit. With 2 circuits and 3
    // records, each list holds 6.
    explicit Rig(int32_t channels = 2, int32_t modulationRecords = 0, int32_t modulationCircuits = 0)
        : core(16, modulationRecords), records(static_cast<std::size_t>(modulationRecords)),
          applyCount(static_cast<std::size_t>(modulationCircuits)),
          restoreCount(static_cast<std::size_t>(modulationCircuits)),
          applyList(
              static_cast<std::size_t>(modulationCircuits * (modulationRecords > 0 ? modulationRecords : 1))),
          restoreList(applyList.size()), numModulationCircuits(modulationCircuits) {
        root = new PX_CircuitObject(&core, "main: Main Loop Circuit", channels);
        // The circuit uses the core's host.
        root->setHost(core.host);
    }
    ~Rig() {
        delete root;
        // The block came from PX_MALLOC_ALIGNED, so it goes back through PX_FREE, and only when
        // build ran.
        if (block) PX_FREE(block);
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    void build() {
        // The modulation counts must be known before the buffers and the process record can be
        // sized.
        core.broadcast(0, PX_AudioObject::kMessageCountBuffers, 0, &numModulationBuffers);
        core.broadcast(0, PX_AudioObject::kMessageCountSources, 0, &numModulationSources);
        core.broadcast(0, PX_AudioObject::kMessageCountCircuits, 0, &numCircuits);
        // Sixteen floats per modulation buffer.
        modulation.assign(static_cast<std::size_t>(numModulationBuffers) * 16, 0.0f);
        pd.workBuffers = work.data();
        pd.scratchBuffers = scratch.data();
        pd.modulationBuffers = modulation.data();
        pd.numModulationBuffers = numModulationBuffers;
        pd.numModulationSources = numModulationSources;
        pd.numCircuitChannels = 16;
        pd.sampleRate = 48000.0f;
        pd.samplePeriod = 1.0f / 48000.0f;
        pd.controllerSmoothing = PX_ProcessDescription::kSmoothingSmooth;
        pd.numModulationRecords = static_cast<int32_t>(records.size());
        pd.numModulationCircuits = numModulationCircuits;
        pd.modulationRecords = records.empty() ? nullptr : records.data();
        pd.applyCount = applyCount.data();
        pd.applyList = applyList.data();
        pd.restoreCount = restoreCount.data();
        pd.restoreList = restoreList.data();
        // The process record must be in place on the core before the buffers are handed out.
        core.processDescription = &pd;

        parameterBytes = root->getParameterBlockSizeTotal();
        stateBytes = root->getStateSizeTotal();
        // Parameters first, then state, in one 16-byte-aligned block with 16 spare bytes. The
        // block is zeroed so every value and state starts at 0.
        block = PX_MALLOC_ALIGNED(static_cast<std::size_t>(parameterBytes + stateBytes + 16), 16);
        std::memset(block, 0, static_cast<std::size_t>(parameterBytes + stateBytes + 16));
        char* parameterCursor = static_cast<char*>(block);
        char* stateCursor = parameterCursor + parameterBytes;
        // Each module takes its share and advances both cursors. The end cursors are kept so tests
        // can check how far the buffers were used.
        root->assignBuffers(&stateCursor, &parameterCursor, &pd);
        parameterEnd = parameterCursor;
        stateEnd = stateCursor;

        core.broadcast(0, PX_AudioObject::kMessageCountModules, 0, &numModules);
        moduleTable.assign(static_cast<std::size_t>(numModules), nullptr);
        // The table can only be allocated once the count broadcast has run.
        core.broadcast(0, PX_AudioObject::kMessageModuleTable, 0, moduleTable.data());
        // The root adds its modules to the chain that starts at the core's own next link.
        root->collectMidiChain(&core.PX_MidiEventChain::next);
        root->collectEventChain(&pd.eventChainHead);
        core.broadcast(PX_Object::kTypeAudioObject, PX_Object::kMessageCallBack, 19, nullptr);
        // The rows are sized from the number of messages counted during the broadcast just before.
        rows.assign(static_cast<std::size_t>(core.groupsAnnounced), PX_ModuleNameRow{});
        core.broadcast(PX_Object::kTypeAudioObject, PX_AudioObject::kMessageNameRows, 0, rows.data());
        // Slots that nothing fills stay at -1.
        circuitTable.assign(static_cast<std::size_t>(numCircuits), -1);
        core.broadcast(PX_Object::kTypeAudioObject, PX_AudioObject::kMessageCircuitTable, 0,
                       circuitTable.data());
        // The parameter table is built after the buffers are assigned, so each value cell already
        // exists.
        core.buildTable(root);
        root->initialiseTree();
        root->resetTree();
        // The root's record points at its own blocks and process function, so run can call it like
        // any module record.
        rootRecord.stateBlock = root->getStateBlock(0);
        rootRecord.parameterBlock = root->getParameterBlock();
        rootRecord.module = root;
        rootRecord.processFunction = root->getProcessFunction(&pd);
        rootRecord.renderPass = 2;
        rootRecord.flags = PX_ModuleRecord::kInitialFlags;
    }

    // One sub-block of the root circuit on cleared work buffers.
    void run(int32_t startChunk, int32_t numChunks) {
        // The work buffers are cleared before each sub-block, so what a test reads comes from this
        // run only.
        std::fill(work.begin(), work.end(), 0.0f);
        rootRecord.processFunction(&startChunk, &numChunks, &rootRecord, &pd);
    }
    // n chunks, four per sub-block.
    void runChunks(int32_t n) {
        while (n > 0) {
            // Ten chunks run as 4, 4 and 2, each starting at chunk 0.
            const int32_t c = n < 4 ? n : 4;
            run(0, c);
            n -= c;
        }
    }
    // Channel c starts at c * 64 in the work buffers, matching the layout the modules use.
    float* workChannel(int32_t c) { return work.data() + c * 64; }

    TestCore core;
    PX_CircuitObject* root = nullptr;
    PX_ProcessDescription pd;
    // Thirty-two channels of 64 floats for work and sixteen for scratch.
    std::vector<float> work = std::vector<float>(32 * 64, 0.0f);
    std::vector<float> scratch = std::vector<float>(16 * 64, 0.0f);
    std::vector<float> modulation;
    std::vector<PX_ModulationRecord> records;
    std::vector<int32_t> applyCount, restoreCount, applyList, restoreList;
    int32_t numModulationCircuits = 0;
    int32_t numModulationBuffers = 1;
    int32_t numModulationSources = 1;
    int32_t numCircuits = 0;
    int32_t numModules = 0;
    int32_t parameterBytes = 0;
    int32_t stateBytes = 0;
    void* block = nullptr;
    char* parameterEnd = nullptr;
    char* stateEnd = nullptr;
    std::vector<PX_AudioObject*> moduleTable;
    std::vector<PX_ModuleNameRow> rows;
    std::vector<int32_t> circuitTable;
    PX_ModuleRecord rootRecord;
};

} // namespace ModuleTest
