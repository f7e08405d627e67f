/*
 * Runs a group of audio-module children from a table of records in its own parameter block. Each
 * record holds a child's process function, state and parameter blocks, channels and fade flags,
 * beside a run list and one switch pair per switchable child. addChild counts records and
 * switches, and getParameterBlockSize sizes the block from those counts. setup, reached through
 * assignBuffers, builds the parameter table and lays out and fills the records, after which no
 * child can be added. Switching a child fades its record through atomic flags; run order can be
 * rewritten with setRunLength and setModule.
 */
#include "PlexarFrame/core/PX_CircuitObject.h"

#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/core/PX_Relaxed.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// The three base parameters shared by every circuit, indexes 0 to 2: Output, Random (the
// percentage used by Randomize) and the Randomize trigger.
const ParameterInfo* baseRecords() {
    static const ParameterInfo records[3] = {
        ParameterInfo("CcOp", "Output", k_float, 0.0f, 200.0f, 100.0f).withFlags(0x7),
        ParameterInfo("RnDm", "Random", k_float, 0.0f, 100.0f, 10.0f).withFlags(0x403),
        ParameterInfo("RnDmB", "Randomize", k_integer, 0.0f, 1.0f, 0.0f).withFlags(0x2480),
    };
    return records;
}

const ParameterInfo& routingTemplate() {
    // The maximum of 0 is replaced by routingCount - 1 when buildParameterTable copies this
    // record.
    static const ParameterInfo record =
        ParameterInfo("CrcR", "Circuit Routing", k_integer, 0.0f, 0.0f, 0.0f).withFlags(0x84);
    return record;
}

const ParameterInfo& activeTemplate() {
    static const ParameterInfo record =
        ParameterInfo("#", "Active", k_integer, 0.0f, 1.0f, 1.0f).withFlags(0x84);
    return record;
}

const ParameterInfo& syncTriggerTemplate() {
    static const ParameterInfo record =
        ParameterInfo("CiTr", "Sync Trigger", k_integer, 0.0f, 1.0f, 1.0f).withFlags(0x104);
    return record;
}

struct SourceRow {
    const char* name;
    uint32_t kind;
};
// The modulation sources, in the order receiveEvent numbers them.
constexpr SourceRow kSources[4] = {
    {"ModWhl", 0x60000},
    {"PitchW", 0x50001},
    {"Breath", 0x70000},
    {"Xpress", 0x70000},
};

// sizeof rounded up to 16, so the switch pairs and records start 16-byte aligned relative to the
// block: 72 bytes become 80.
constexpr int32_t fixedParameterBytes() {
    return (static_cast<int32_t>(sizeof(PX_CircuitParameters)) + 15) & ~15;
}

} // namespace

PX_CircuitObject::PX_CircuitObject(PX_AudioMan* core, const char* text, int32_t channels, int32_t first)
    : PX_AudioObject(core, text), circuitChannels(channels) {
    firstChannel = first;
    configure(kTypeCircuit | kTypeMidiChain, 3, channels, 4, 4);
}

PX_CircuitObject::~PX_CircuitObject() {
    if (parameterTable) PX_FREE(parameterTable);
    parameterTable = nullptr;
}

//--- messages and children -----------------------------------------------------------------------

void PX_CircuitObject::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    switch (message) {
    case kMessageRefreshProcess:
        if (PX_CircuitParameters* p = parameters(); p && p->records) {
            for (int32_t r = 0; r < p->recordCount; ++r) {
                PX_ModuleRecord& record = p->records[r];
                // A non-null pointer limits the refresh to the record whose parameter block it is.
                if (!record.module || (pointer && record.parameterBlock != pointer)) continue;
                // Release order publishes the new function pointer to readers of the record.
                std::atomic_ref<PX_ProcessFunction>(record.processFunction)
                    .store(record.module->getProcessFunction(processDescription), std::memory_order_release);
            }
        }
        break;
    case kMessageObserver:
        if (auto* candidate = dynamic_cast<PX_ModuleObserver*>(sender)) {
            // Only an observer with no previous observer of its own is kept, and it replaces any
            // earlier one.
            if (!candidate->previousObserver) observer = candidate;
        } else {
            PX_STD::print("PX_CircuitObject: %s got message 22 from an object that observes nothing", name);
        }
        break;
    case kMessageRelay:
        if (argument == 1) broadcast(kTypeAudioMan, kMessageRelay, 69, pointer);
        break;
    default:
        break;
    }
    PX_AudioObject::receive(sender, message, argument, pointer);
}

// Each refusal is logged and leaves the node unlinked.
void PX_CircuitObject::addChild(PX_Tree* node) {
    if (!node) {
        PX_Tree::addChild(node); // logs the refusal
        return;
    }
    auto* module = dynamic_cast<PX_AudioObject*>(node);
    if (!module) {
        PX_STD::print("CIRCUIT ERROR: %s refuses a child that is not an audio module", name);
        return;
    }
    if (node->parent || node->prev || node->PX_Tree::next) {
        PX_STD::print("CIRCUIT ERROR: AudioObject %s is still linked into a tree", module->getName());
        return;
    }
    if (parameterBlock) {
        // The records were laid out for the children counted so far; a later child has no room.
        PX_STD::print("CIRCUIT ERROR: AudioObject %s added to %s after set-up", module->getName(), name);
        return;
    }
    const int32_t channels = module->getNumChannels();
    if (channels > circuitChannels) {
        PX_STD::print("CIRCUIT ERROR: AudioObject %s needs more Channels than available! %d vs %d",
                      module->getName(), channels, circuitChannels);
        return;
    }
    PX_AudioObject::addChild(node);
    // The base may refuse the node too, and then nothing is counted.
    if (node->parent != this) return;
    if ((module->typeMask & kTypeSplittable) && splitMode) {
        // In split mode a module gets one record per group of its channels: 8 circuit channels and
        // a 2-channel module give 4 state copies and 4 records; a module with 0 channels gets 1.
        int32_t n = channels > 0 ? circuitChannels / channels : 1;
        if (n < 1) n = 1;
        module->setNumStateCopies(n);
        recordCount += n;
    } else {
        recordCount += 1;
    }
    if (module->typeMask & kTypeSwitchable) {
        numParameters += 1;
        switchCount += 1;
    }
}

// Must match layOutParameterBlock: a header, one pair per switch, then per record a
// PX_ModuleRecord plus one int32_t run-list entry. With 2 switches and 3 records that is the
// header, 2 pairs, 3 records and 12 bytes.
int32_t PX_CircuitObject::getParameterBlockSize() {
    return fixedParameterBytes() + static_cast<int32_t>(sizeof(PX_SwitchPair)) * switchCount +
           static_cast<int32_t>(sizeof(PX_ModuleRecord) + sizeof(int32_t)) * recordCount;
}

//--- parameters ------------------------------------------------------------------------------------

const ParameterInfo* PX_CircuitObject::getParameterInfo(int32_t index) {
    if (index < 0) return nullptr;
    // Before the table exists, the records come from the templates, and any index past the base
    // and routing reads as an Active record.
    if (parameterTable) return index < tableSize ? &parameterTable[index] : nullptr;
    if (index < baseParameterCount) return &baseRecords()[index];
    if (index == routingIndex()) return &routingTemplate();
    return &activeTemplate();
}

int32_t PX_CircuitObject::getChoiceList(int32_t index, const char* const** firstChoiceOut) {
    // The out value is cleared first, so a caller sees null whenever the answer is 0.
    if (firstChoiceOut) *firstChoiceOut = nullptr;
    if (index != routingIndex() || !routingCount || !routingNames) return 0;
    if (firstChoiceOut) *firstChoiceOut = routingNames;
    return routingCount;
}

void* PX_CircuitObject::getValueCell(int32_t index) {
    PX_CircuitParameters* p = parameters();
    if (!p || index < 0) return nullptr;
    if (index < baseParameterCount) {
        if (index == 0) return &p->output;
        if (index == 1) return &p->random;
        return &p->randomize;
    }
    if (index == routingIndex()) return &p->routing;
    const int32_t k = index - firstSwitchIndex();
    if (p->switches && k >= 0 && k < switchCount) return &p->switches[k].value;
    // Before the table is built, the sync trigger's index is taken to follow the last switch.
    const int32_t syncIndex = syncTriggerIndex >= 0 ? syncTriggerIndex : firstSwitchIndex() + switchCount;
    if (hasSyncTrigger && index == syncIndex) return &p->syncTrigger;
    return nullptr;
}

void PX_CircuitObject::switchRecord(PX_ModuleRecord* record, bool active) {
    // The compare-exchange retries until no other thread changed the flags in between, so no
    // concurrent bit update is lost. Each call sets the counter from c to kFadeChunks - c.
    std::atomic_ref<uint32_t> flags(record->flags);
    uint32_t old = flags.load(std::memory_order_acquire);
    uint32_t desired;
    do {
        desired = PX_ModuleRecord::withCounter(old, kFadeChunks - PX_ModuleRecord::counterOf(old));
        desired = active ? (desired | PX_ModuleRecord::kActive) : (desired & ~PX_ModuleRecord::kActive);
    } while (
        !flags.compare_exchange_weak(old, desired, std::memory_order_acq_rel, std::memory_order_acquire));
}

void PX_CircuitObject::parameterChanged(int32_t* indexPointer, float* valuePointer, float*) {
    if (!indexPointer) return;
    const int32_t index = *indexPointer;
    const float value = valuePointer ? *valuePointer : 0.0f;
    if (index >= 0 && index < baseParameterCount) {
        // Only a nonzero write to Randomize acts. It randomizes this circuit's subtree and its
        // later siblings by the Random percentage.
        if (index == 2 && value != 0.0f) {
            PX_STD::print("randomizing...");
            const PX_CircuitParameters* p = parameters();
            randomize(p ? p->random : 0.0f);
        }
        return;
    }
    if (index == routingIndex()) {
        if (audioMan) audioMan->circuitRoutingChanged(this, static_cast<int32_t>(value));
        return;
    }
    const int32_t k = index - firstSwitchIndex();
    PX_CircuitParameters* p = parameters();
    if (k < 0 || k >= switchCount || !p || !p->switches) {
        PX_STD::print("FATAL ERROR: PX_CircuitObject got bypass info for non-existing Module");
        return;
    }
    // The switch's cell: the host may write it from another thread at the same time.
    const PX_SwitchPair pair{PX_Relaxed::load(p->switches[k].value), p->switches[k].record};
    // A record index out of range is ignored.
    if (pair.record < 0 || pair.record >= p->recordCount) return;
    PX_ModuleRecord* record = &p->records[pair.record];
    const bool active = pair.value != 0;
    const bool wasActive = (std::atomic_ref<uint32_t>(record->flags).load(std::memory_order_acquire) &
                            PX_ModuleRecord::kActive) != 0;
    if (active == wasActive) return;
    switchRecord(record, active);
    if (!record->module) return;
    if (active) {
        // A module switched back on starts from a reset, which a block must not meet half done:
        // the host may automate the switch from any thread while the audio thread renders.
        std::unique_lock<std::recursive_mutex> render;
        // Without audioMan the lock stays empty and the reset runs unguarded.
        if (audioMan) render = std::unique_lock<std::recursive_mutex>(audioMan->renderLock);
        record->module->reset();
    }
    // Linked modules follow the switch without a reset of their own.
    PX_AudioObject** linked = nullptr;
    const int32_t numLinked = record->module->getLinkedModules(&linked);
    for (int32_t i = 0; linked && i < numLinked; ++i) {
        int32_t r = 0;
        while (r < p->recordCount && p->records[r].module != linked[i]) ++r;
        if (r == 0 || r >= p->recordCount) continue;
        // A linked module already in the new state keeps running as it is rather than fading.
        const uint32_t flags = std::atomic_ref<uint32_t>(p->records[r].flags).load(std::memory_order_acquire);
        if (((flags & PX_ModuleRecord::kActive) != 0) == active) continue;
        switchRecord(&p->records[r], active);
    }
}

PX_ProcessFunction PX_CircuitObject::getProcessFunction(PX_ProcessDescription*) {
    // A nonzero variant selects processStandard, zero selects processTraced.
    return processVariant ? &PX_CircuitObject::processStandard : &PX_CircuitObject::processTraced;
}

void PX_CircuitObject::getModSourceName(int32_t i, PX_ModSourceInfo* out) {
    if (!out) return;
    // Indexes 0 to 3 name the fixed sources. Others are named after the circuit and the index, as
    // in "name 5", with kind other; every source spans one row.
    if (i >= 0 && i < 4) {
        PX_STD::Sprintf(out->name, "%s", kSources[i].name);
        out->kind = kSources[i].kind;
    } else {
        PX_STD::Sprintf(out->name, "%s %d", name, i);
        out->kind = PX_ModSourceInfo::kKindOther;
    }
    out->rows = 1;
}

void PX_CircuitObject::randomizeParameters(float amount) {
    // A circuit with base parameters randomizes none of its own, so Output, Random and the
    // switches stay as they are.
    if (baseParameterCount == 0) PX_AudioObject::randomizeParameters(amount);
}

// Children ask through PX_AudioObject::isEnabled with their own index. The circuit answers from
// the run list, so a child absent from the first runLength entries, or whose records are all
// inactive, counts as off.
bool PX_CircuitObject::isEnabled(int32_t index) {
    bool answer = true;
    if (PX_AudioObject* owner = parentModule()) answer = owner->isEnabled(moduleIndex);
    if (!answer || index == 0 || index == moduleIndex) return answer;
    const PX_CircuitParameters* p = parameters();
    if (!p || !p->records || !p->runList) return false;
    for (int32_t i = 0; i < p->runLength; ++i) {
        const int32_t r = p->runList[i];
        if (r < 0 || r >= p->recordCount) continue;
        const PX_ModuleRecord& record = p->records[r];
        if (!record.module || record.module->getModuleIndex() != index) continue;
        const uint32_t flags =
            std::atomic_ref<uint32_t>(const_cast<uint32_t&>(record.flags)).load(std::memory_order_acquire);
        if (flags & PX_ModuleRecord::kActive) return true;
    }
    return false;
}

void PX_CircuitObject::receiveEvent(int32_t type, int32_t, float value1, float value2, uint32_t) {
    PX_CircuitState* s = state();
    if (!s) return;
    int32_t source;
    // Chooses the source by type and, for type 1, by value1, in kSources order. value2 becomes the
    // target and the increment is cleared.
    if (type == 3)
        source = 0;
    else if (type == 2)
        source = 1;
    else if (type == 1 && value1 == 2.0f)
        source = 2;
    else if (type == 1 && value1 == 11.0f)
        source = 3;
    else
        return;
    s->target[source] = value2;
    s->increment[source] = 0.0f;
}

//--- operations of circuits ------------------------------------------------------------------------

void PX_CircuitObject::setSplitMode(bool flag) {
    // addChild reads splitMode when it counts records, so it must be set before any child is
    // added; a late call is logged but still applied.
    if (recordCount != 0)
        PX_STD::print("PX_CircuitObject: split mode of %s set after children were added", name);
    splitMode = flag ? 1 : 0;
}

void PX_CircuitObject::addSyncTriggerParameter() {
    // Repeated calls add the parameter only once.
    if (hasSyncTrigger) return;
    numParameters += 1;
    hasSyncTrigger = true;
}

void PX_CircuitObject::removeBaseParameters() {
    // A second call subtracts nothing because the count is already 0.
    numParameters -= baseParameterCount;
    baseParameterCount = 0;
}

void PX_CircuitObject::addRoutingParameter(int32_t count) {
    if (count < 1) {
        PX_STD::print("PX_CircuitObject: routing with %d choices refused for %s", count, name);
        return;
    }
    // Only the first call adds a parameter; later calls change only the choice count.
    if (routingCount == 0) numParameters += 1;
    routingCount = count;
}

void PX_CircuitObject::setRoutingNames(const char* const* texts) {
    // Only the pointer is kept: the name array must stay valid while getChoiceList can return it.
    routingNames = texts;
}

void PX_CircuitObject::setRunLength(int32_t n) {
    PX_CircuitParameters* p = parameters();
    if (!p || !p->runList) {
        PX_STD::print("PX_CircuitObject::setRunLength( %d ) before set-up of %s", n, name);
        return;
    }
    if (n < 0) n = 0;
    // Clamped to the record count: -2 gives 0 and 99 with 6 records gives 6.
    if (n > p->recordCount) n = p->recordCount;
    p->runLength = n;
}

// Appends the first record of the named child to the run list. Set-up leaves the list full, so
// setRunLength must shrink it first. Channels keep their low 8 bits.
void PX_CircuitObject::setModule(const char* moduleName, int32_t inChannel, int32_t outChannel) {
    PX_CircuitParameters* p = parameters();
    PX_AudioObject* child = firstChildModule();
    PX_AudioObject* module = child && moduleName ? child->findModuleByName(moduleName) : nullptr;
    int32_t r = 0;
    if (p && p->records && module)
        while (r < p->recordCount && p->records[r].module != module) ++r;
    if (!p || !p->records || !module || r >= p->recordCount) {
        PX_STD::print("PX_CircuitObject::setModule( '%s' ) failed\n", moduleName);
        return;
    }
    if (p->runLength >= p->recordCount) {
        PX_STD::print("PX_CircuitObject::setModule( '%s' ): the run list of %s is full", moduleName, name);
        return;
    }
    p->runList[p->runLength++] = r;
    p->records[r].inChannel = static_cast<uint8_t>(inChannel & 0xFF);
    p->records[r].outChannel = static_cast<uint8_t>(outChannel & 0xFF);
}

void PX_CircuitObject::setProcessVariant(int32_t flag) {
    processVariant = flag;
}

//--- set-up ----------------------------------------------------------------------------------------

void PX_CircuitObject::buildParameterTable() {
    // Entries are laid out as base records, routing, one Active per switch, then sync trigger,
    // each with ParamID equal to its index.
    if (parameterTable) PX_FREE(parameterTable);
    parameterTable = nullptr;
    tableSize = firstSwitchIndex() + switchCount + (hasSyncTrigger ? 1 : 0);
    if (tableSize == 0) return;
    void* memory = PX_MALLOC_ALIGNED(sizeof(ParameterInfo) * static_cast<std::size_t>(tableSize), 16);
    parameterTable = static_cast<ParameterInfo*>(memory);
    int32_t index = 0;
    for (; index < baseParameterCount; ++index) {
        new (&parameterTable[index]) ParameterInfo(baseRecords()[index]);
        parameterTable[index].ParamID = index;
    }
    if (routingCount) {
        new (&parameterTable[index]) ParameterInfo(routingTemplate());
        parameterTable[index].ParamID = index;
        // 4 routing choices give a range of 0 to 3.
        parameterTable[index].maxValue = static_cast<float>(routingCount - 1);
        ++index;
    }
    for (int32_t k = 0; k < switchCount; ++k, ++index) {
        new (&parameterTable[index]) ParameterInfo(activeTemplate());
        parameterTable[index].ParamID = index;
    }
    if (hasSyncTrigger) {
        syncTriggerIndex = index;
        new (&parameterTable[index]) ParameterInfo(syncTriggerTemplate());
        parameterTable[index].ParamID = index;
    }
}

// Carves the block in the order getParameterBlockSize counts it, and default-constructs every
// record.
void PX_CircuitObject::layOutParameterBlock() {
    PX_CircuitParameters* p = parameters();
    char* cursor = static_cast<char*>(parameterBlock) + fixedParameterBytes();
    p->switches = switchCount ? reinterpret_cast<PX_SwitchPair*>(cursor) : nullptr;
    cursor += sizeof(PX_SwitchPair) * static_cast<std::size_t>(switchCount);
    p->records = reinterpret_cast<PX_ModuleRecord*>(cursor);
    for (int32_t r = 0; r < recordCount; ++r) new (&p->records[r]) PX_ModuleRecord();
    cursor += sizeof(PX_ModuleRecord) * static_cast<std::size_t>(recordCount);
    p->runList = reinterpret_cast<int32_t*>(cursor);
    // Every entry names its own record, so a record that set-up leaves empty is skipped rather
    // than standing in for another.
    for (int32_t r = 0; r < recordCount; ++r) p->runList[r] = r;
    cursor += sizeof(int32_t) * static_cast<std::size_t>(recordCount);
    p->runListEnd = reinterpret_cast<int32_t*>(cursor);
    p->recordCount = recordCount;
    // Every record runs until setRunLength or setModule changes the list.
    p->runLength = recordCount;
    p->circuitIndex = circuitIndex;
    p->firstModBuffer = firstModBuffer;
}

void PX_CircuitObject::setup(PX_ProcessDescription* pd) {
    processDescription = pd;
    buildParameterTable();
    // The table is built even when the block is missing or too small, but the records are then
    // left unset.
    if (!parameterBlock || parameterWords * 4 < getParameterBlockSize()) {
        PX_STD::print("PX_CircuitObject: %s has no parameter block for its records", name);
        return;
    }
    layOutParameterBlock();
    if (splitMode)
        fillSplitRecords(pd);
    else
        fillRecords(pd);
    parameters()->switchCount = switchCount;
}

// Gives each child one record in child order, up to recordCount, with both channels set to
// firstChannel.
void PX_CircuitObject::fillRecords(PX_ProcessDescription* pd) {
    PX_CircuitParameters* p = parameters();
    const int32_t switchesLaidOut = switchCount;
    switchCount = 0;
    int32_t i = 0;
    for (PX_AudioObject* child = firstChildModule(); child && i < recordCount;
         child = child->nextModule(), ++i) {
        p->runList[i] = i;
        PX_ModuleRecord& record = p->records[i];
        record.module = child;
        record.processFunction = child->getProcessFunction(pd);
        record.stateBlock = child->getStateBlock(0);
        record.parameterBlock = child->getParameterBlock();
        record.inChannel = static_cast<uint8_t>(firstChannel & 0xFF);
        record.outChannel = static_cast<uint8_t>(firstChannel & 0xFF);
        record.flags = PX_ModuleRecord::kInitialFlags;
        // Switches are rebuilt from zero, never beyond the pairs counted when the block was laid
        // out.
        if (!(child->typeMask & kTypeSwitchable) || !parameterTable || !p->switches ||
            switchCount >= switchesLaidOut)
            continue;
        p->switches[switchCount] = PX_SwitchPair{0, i};
        ParameterInfo& entry = parameterTable[firstSwitchIndex() + switchCount];
        entry.ParamID = i;
        entry.indexInModule = i;
        // The short name is "#" plus up to six characters of the child's name, stopping at ':':
        // "Filter:L" gives "#Filter" and "Active #Filter".
        char shortText[8] = "#";
        const char* childName = child->getName();
        for (int c = 0; c < 6 && childName[c] && childName[c] != ':'; ++c) shortText[c + 1] = childName[c];
        std::memset(entry.shortName, 0, sizeof(entry.shortName));
        std::memcpy(entry.shortName, shortText, std::strlen(shortText));
        std::memset(entry.longName, 0, sizeof(entry.longName));
        PX_STD::Sprintf(entry.longName, "Active %s", shortText);
        ++switchCount;
    }
}

// Fills consecutive records per child, one per group of its channels, until the groups reach
// circuitChannels. switchCount becomes 0 here and no switch pairs are filled.
void PX_CircuitObject::fillSplitRecords(PX_ProcessDescription* pd) {
    PX_CircuitParameters* p = parameters();
    switchCount = 0;
    PX_AudioObject* child = firstChildModule();
    auto channelsOf = [this](PX_AudioObject* module) {
        const int32_t f = (module->typeMask & kTypeSplittable) ? module->getNumChannels() : circuitChannels;
        // A module without channels would never fill a group: it takes the whole circuit.
        return f > 0 ? f : (circuitChannels > 0 ? circuitChannels : 1);
    };
    int32_t f = child ? channelsOf(child) : 0;
    int32_t sum = 0;
    int32_t copy = 0;
    for (int32_t i = 0; child && i < recordCount; ++i) {
        p->runList[i] = i;
        PX_ModuleRecord& record = p->records[i];
        record.module = child;
        record.processFunction = child->getProcessFunction(pd);
        // A child with fewer state copies than groups falls back to copy 0.
        record.stateBlock = child->getStateBlock(copy < child->getNumStateCopies() ? copy : 0);
        record.parameterBlock = child->getParameterBlock();
        record.inChannel = static_cast<uint8_t>(sum & 0xFF);
        record.outChannel = static_cast<uint8_t>(sum & 0xFF);
        record.flags = PX_ModuleRecord::kInitialFlags;
        ++copy;
        sum += f;
        // With 8 circuit channels and a 2-channel child, groups start at 0, 2, 4 and 6 before the
        // next child begins.
        if (sum >= circuitChannels) {
            child = child->nextModule();
            sum = 0;
            copy = 0;
            if (child) f = channelsOf(child);
            // Running out of children before the last record is logged, and the remaining records
            // stay empty.
            if (!child && i != recordCount - 1) {
                PX_STD::print("ERROR: %d CircuitModules set up, %d expected", i + 1, recordCount);
                return;
            }
        }
    }
}
