/*
 * Provides the base behaviour of every audio module: its name, its answers to the core's set-up
 * messages, reference-counted shared memory and do-nothing defaults for the module operations. The
 * name lives in a fixed 32-byte field, where the short name is the text before the first ':' and
 * the long part is the text after it. Name-table rows are built from that field and compared by
 * PX_ModuleNameRow. The set-up broadcasts arrive through receive. The counting messages there hand
 * out module, circuit, modulation source and buffer indexes from a counter passed by pointer, and
 * the table messages then write at the indexes handed out. Parameter reads and writes go to the
 * core at firstParameterIndex plus the module's own index.
 */
#include "PlexarFrame/core/PX_AudioObject.h"

#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_InterComObject.h"
#include "PlexarFrame/runtime/PX_Random.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

namespace {

// A fixed name field equals the first `length` characters of the text; a field filled to its
// size carries no terminator.
template <std::size_t N>
bool fieldEquals(const char (&field)[N], const char* text, std::size_t length) {
    // A text longer than the field can never equal it. Example: a field holding "OSC" and zero
    // bytes, with the text "OSC" and length 3, passes the strncmp test.
    if (!text || length > N) return false;
    if (std::strncmp(field, text, length) != 0) return false;
    // When the whole field was compared there is no terminator to check; otherwise the field must
    // end right after the compared part, so the text "OS" with length 2 does not match a field
    // holding "OSC".
    return length == N || field[length] == 0;
}

} // namespace

bool PX_ModuleNameRow::hasShortName(const char* name) const {
    // The text's full length is compared, so an 8-character short name, which has no terminator,
    // matches only an 8-character text.
    return name && fieldEquals(shortName, name, std::strlen(name));
}

bool PX_ModuleNameRow::hasLongName(const char* name, std::size_t length) const {
    return fieldEquals(longName, name, length);
}

namespace {

// Writes one formatted line of the module diagnostics to the log.
template <typename... A>
void printDiagnostic(const char* format, A&&... args) {
    char line[256];
    PX_STD::Sprintf(line, format, std::forward<A>(args)...);
    PX_STD::printLine(line);
}

} // namespace

PX_AudioObject::PX_AudioObject(PX_AudioMan* core, const char* text) : audioMan(core) {
    typeMask = kTypeAudioObject;
    if (!text || !*text) text = "untitled";
    const std::size_t length = std::strlen(text);
    if (length >= sizeof(name))
        PX_STD::print("PX_AudioObject: module name '%s' cut to %d characters", text,
                      static_cast<int32_t>(sizeof(name) - 1));
    // A 40-character text keeps 31 characters and name[31] becomes the terminator; a 10-character
    // text is kept whole.
    const std::size_t kept = length < sizeof(name) ? length : sizeof(name) - 1;
    std::memcpy(name, text, kept);
    name[kept] = 0;
    // shortName starts zeroed and takes at most 7 characters, so it stays terminated: "Osc1:
    // Pitch" gives "Osc1", and a name without ':' gives its first 7 characters.
    for (int i = 0; i < kShortNameSize - 1 && name[i] && name[i] != ':'; ++i) shortName[i] = name[i];
}

PX_AudioObject::~PX_AudioObject() {
    releaseSharedMemory();
}

void PX_AudioObject::configure(uint32_t typeBits, int32_t parameters, int32_t channels, int32_t modSources,
                               int32_t modBuffers) {
    typeMask |= typeBits;
    numParameters = parameters;
    numChannels = channels;
    numModSources = modSources;
    numModBuffers = modBuffers;
}

void PX_AudioObject::setNumStateCopies(int32_t n) {
    if (n < 1) {
        // A refused count leaves the earlier one in place, so getStateBlock never divides by a
        // value below 1.
        PX_STD::print("PX_AudioObject: %d state copies refused for %s", n, name);
        return;
    }
    numStateCopies = n;
}

float PX_AudioObject::randomFloat(float a, float b) {
    return ::randomFloat(a, b);
}

bool PX_AudioObject::adoptChild(PX_Tree* node) {
    if (!node) return false;
    addChild(node);
    // addChild refuses a node that is not an audio module, so the parent link tells whether the
    // node was really taken.
    return node->parent == this;
}

PX_AudioObject* PX_AudioObject::firstChildModule() const {
    // dynamic_cast yields null for a node that is not a module, so walks over these links stop at
    // such a node.
    return dynamic_cast<PX_AudioObject*>(firstChild);
}

PX_AudioObject* PX_AudioObject::nextModule() const {
    return dynamic_cast<PX_AudioObject*>(PX_Tree::next);
}

PX_AudioObject* PX_AudioObject::parentModule() const {
    return dynamic_cast<PX_AudioObject*>(parent);
}

const char* PX_AudioObject::getLongName() const {
    // "Osc1: Pitch" gives "Pitch", while "Osc1:" gives the empty text at the terminator.
    const char* colon = std::strchr(name, ':');
    if (!colon) return name;
    // The character after the colon (a blank by convention) is skipped, but never the terminator.
    return colon[1] ? colon + 2 : colon + 1;
}

//--- PX_Object and PX_Tree -----------------------------------------------------------------------

void PX_AudioObject::addChild(PX_Tree* node) {
    // A null node passes this check and goes on to PX_Tree::addChild.
    if (node && !dynamic_cast<PX_AudioObject*>(node)) {
        PX_STD::print("PX_AudioObject: %s refuses a child that is not an audio module", name);
        return;
    }
    PX_Tree::addChild(node);
    // The group is passed on only when the tree actually linked the child under this module.
    if (auto* child = dynamic_cast<PX_AudioObject*>(node); child && child->parent == this)
        child->setGroup(group);
}

void PX_AudioObject::fillNameRow(PX_ModuleNameRow* table) {
    // The row is chosen by the index that message 9 assigned, so the table needs a row for every
    // counted module.
    if (!table || moduleIndex < 0) return;
    PX_ModuleNameRow& row = table[moduleIndex];
    // Zeroing first pads the unused bytes and terminates both names, except a short name that
    // fills all 8 bytes.
    std::memset(&row, 0, sizeof(row));
    row.moduleIndex = moduleIndex;
    int j = 0;
    // Up to 8 characters are copied here, one more than the module's own shortName holds.
    for (; j < static_cast<int>(sizeof(row.shortName)) && name[j] && name[j] != ':'; ++j)
        row.shortName[j] = name[j];
    // A colon counts only when it falls within the first 8 characters; for "Oscillator1: Pitch"
    // none is seen, and the whole name becomes the long part.
    const bool colonInShortName = j < static_cast<int>(sizeof(row.shortName)) && name[j] == ':';
    const char* longPart = name;
    if (colonInShortName) longPart = name[j + 1] ? name + j + 2 : name + j + 1;
    const std::size_t length = std::strlen(longPart);
    if (length >= sizeof(row.longName))
        PX_STD::print("PX_AudioObject: long name of %s cut to %d characters in the name table", name,
                      static_cast<int32_t>(sizeof(row.longName) - 1));
    // At most 23 characters are copied, and the zeroed last byte terminates the long name.
    std::memcpy(row.longName, longPart, length < sizeof(row.longName) ? length : sizeof(row.longName) - 1);
    row.group = group;
}

void PX_AudioObject::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    switch (message) {
    case kMessageInterCom:
        if (auto* interCom = dynamic_cast<PX_InterComObject*>(sender))
            receiveInterComMessage(interCom->getSubject(), interCom->getBody());
        break;
    case kMessageNameRows:
        fillNameRow(static_cast<PX_ModuleNameRow*>(pointer));
        break;
    case kMessageCountSources:
        // Each module takes the counter's current value as its first index and advances the
        // counter by its count. With the counter at 4 and three sources, the module gets 4 and
        // leaves 7. A module without sources keeps its old first index.
        if (numModSources != 0 && pointer) {
            int32_t* counter = static_cast<int32_t*>(pointer);
            firstModSource = *counter;
            *counter += numModSources;
        }
        break;
    case kMessageCountBuffers:
        if (numModBuffers != 0 && pointer) {
            int32_t* counter = static_cast<int32_t*>(pointer);
            firstModBuffer = *counter;
            *counter += numModBuffers;
        }
        break;
    case kMessageSourceNames:
        if (pointer) {
            auto* table = static_cast<PX_ModSourceInfo*>(pointer);
            // The names land at the positions message 6 handed out, so that count must come first.
            for (int32_t i = 0; i < numModSources; ++i) getModSourceName(i, &table[firstModSource + i]);
        }
        break;
    case kMessageCountModules:
        if (pointer) {
            int32_t* counter = static_cast<int32_t*>(pointer);
            // Modules are numbered 0, 1, 2 and so on, in the order the broadcast reaches them.
            moduleIndex = (*counter)++;
        }
        break;
    case kMessageModuleTable:
        if (pointer && moduleIndex >= 0) static_cast<PX_AudioObject**>(pointer)[moduleIndex] = this;
        break;
    case kMessageCountCircuits:
        // Only circuits are numbered; the others keep -1, so message 21 skips them.
        if ((typeMask & kTypeCircuit) && pointer) {
            int32_t* counter = static_cast<int32_t*>(pointer);
            circuitIndex = (*counter)++;
        }
        break;
    case kMessageCircuitTable:
        // The table maps each circuit index to the module index of that circuit.
        if (circuitIndex >= 0 && pointer) static_cast<int32_t*>(pointer)[circuitIndex] = moduleIndex;
        break;
    case kMessageDiagnostics:
        printDataDiagnostics(pointer);
        break;
    default:
        break;
    }
    // Every message, handled here or not, also reaches PX_Object::receive.
    PX_Object::receive(sender, message, argument, pointer);
}

//--- defaults of the module operations ----------------------------------------------------------

void PX_AudioObject::traceProcess(const char*) {}
void PX_AudioObject::initialise() {}

void PX_AudioObject::setRenderState(int32_t value) {
    renderState = value;
    if (PX_AudioObject* child = firstChildModule()) child->setRenderState(value);
}

void PX_AudioObject::copiesChanged() {}

void* PX_AudioObject::getSharedMemory(int32_t size) {
    // The first call creates the record with this module as owner and one reference, built with
    // placement new, so releaseSharedMemory destroys and frees it by hand.
    if (!sharedMemory) {
        void* memory = PX_MALLOC_ALIGNED(sizeof(PX_SharedMemoryRecord), 16);
        sharedMemory = new (memory) PX_SharedMemoryRecord();
        sharedMemory->owner = this;
        sharedMemory->referenceCount = 1;
    }
    // A large enough buffer is returned with its contents kept. With 1024 bytes held, a request
    // for 512 returns the same buffer, while a request for 2048 discards the contents and returns
    // a new zeroed buffer.
    if (sharedMemory->size >= size) return sharedMemory->buffer;
    if (sharedMemory->buffer) PX_FREE(sharedMemory->buffer);
    sharedMemory->buffer = nullptr;
    // The record is emptied before allocating, so a failed allocation leaves it holding no freed
    // buffer. Modules sharing the record reach the buffer through it and so see the new one.
    sharedMemory->size = 0;
    void* buffer = PX_MALLOC_ALIGNED(static_cast<std::size_t>(size), 16);
    if (!buffer) return nullptr; // size 0 or less: logged by the allocator
    std::memset(buffer, 0, static_cast<std::size_t>(size));
    sharedMemory->buffer = buffer;
    sharedMemory->size = size;
    PX_STD::print("size: %d %s", size, name);
    return buffer;
}

void PX_AudioObject::setSharedMemory(PX_SharedMemoryRecord* record) {
    if (!record) return;
    if (sharedMemory) {
        // Keeping the own record untouched: dropping a reference here and still pointing at the
        // record would free it under this module later.
        PX_STD::print("Duplicate Shared Memory Pointer ERROR in %s", name);
        return;
    }
    sharedMemory = record;
    // Each module that joins adds one reference, and each release takes one away.
    ++sharedMemory->referenceCount;
}

void PX_AudioObject::releaseSharedMemory() {
    if (!sharedMemory) return;
    PX_SharedMemoryRecord* record = sharedMemory;
    // The pointer is cleared before the count drops, so this module no longer reaches the record
    // even if this release frees it.
    sharedMemory = nullptr;
    // A record shared by two modules has a count of 2: the first release leaves 1 and returns, and
    // the second reaches 0 and frees both the buffer and the record.
    if (--record->referenceCount > 0) return;
    PX_STD::print("%s deletes sharedMemoryRec of size %d", name, record->size);
    if (record->buffer) PX_FREE(record->buffer);
    record->~PX_SharedMemoryRecord();
    PX_FREE(record);
}

bool PX_AudioObject::matchesShortName(const char* text) {
    if (!text) return false;
    const std::size_t textLength = std::strlen(text);
    const std::size_t ownLength = std::strlen(shortName);
    // With the short name "Osc1", the texts "Osc", "Osc9" (same length, so 3 characters are
    // compared) and "Os" all match, "Osc12" fails at position 4, and the empty text matches.
    const std::size_t compared = textLength == ownLength && textLength > 0 ? textLength - 1 : textLength;
    for (std::size_t i = 0; i < compared; ++i) {
        // Past the short name's terminator the text is longer: it cannot match.
        if (i >= ownLength || text[i] != shortName[i]) return false;
    }
    return true;
}

const ParameterInfo* PX_AudioObject::getParameterInfo(int32_t) {
    return nullptr;
}

int32_t PX_AudioObject::getChoiceList(int32_t, const char* const** firstChoiceOut) {
    if (firstChoiceOut) *firstChoiceOut = nullptr;
    return 0;
}

void* PX_AudioObject::getValueCell(int32_t) {
    return nullptr;
}

float PX_AudioObject::getParameterValue(int32_t index) {
    void* cell = getValueCell(index);
    if (!cell) return 0.0f;
    const ParameterInfo* info = getParameterInfo(index);
    // An integer parameter's cell is read as an int32 and converted; without a record the cell is
    // read as a float.
    if (info && info->getKind() == k_integer) return static_cast<float>(*static_cast<int32_t*>(cell));
    return *static_cast<float*>(cell);
}

void* PX_AudioObject::getParameterData(int32_t) {
    return nullptr;
}

void PX_AudioObject::parameterChanged(int32_t*, float*, float*) {}
void PX_AudioObject::complexParameterChanged(int32_t*, const char*, int32_t) {}

void PX_AudioObject::setParameterValue(int32_t index, float value, bool notifyHost) {
    if (!audioMan) {
        PX_STD::print("PX_AudioObject: %s has no core to write parameter %d", name, index);
        return;
    }
    // The module's own index is turned into the core's internal numbering.
    const int32_t number = firstParameterIndex + index;
    audioMan->setParameterValue(number, value, false);
    if (notifyHost) audioMan->callHost(1, number);
}

float PX_AudioObject::readParameterValue(int32_t index) {
    if (!audioMan) return 0.0f;
    return audioMan->getParameterValue(firstParameterIndex + index, false);
}

void* PX_AudioObject::createMethodAccessor(const char* const*, int32_t) {
    return nullptr;
}

bool PX_AudioObject::writeComplexAttribute(int32_t, const char* const*, int32_t, float) {
    return false;
}

bool PX_AudioObject::readComplexAttribute(int32_t, const char* const*, int32_t, float*) {
    return false;
}

bool PX_AudioObject::callComplexMethod(int32_t, const char* const*, int32_t, int32_t, int32_t, int32_t) {
    return false;
}

int32_t PX_AudioObject::handleEvent(int32_t, int32_t, float, float, uint32_t) {
    return 0;
}

void PX_AudioObject::printSideChain(int32_t n) {
    printDiagnostic("%s SideChain: %d\n", name, n);
}

PX_ProcessFunction PX_AudioObject::getProcessFunction(PX_ProcessDescription*) {
    // Handing out processDefault lets a module that overrides only process still run.
    return &PX_AudioObject::processDefault;
}

void PX_AudioObject::processDefault(int32_t* startChunk, int32_t* numChunks, PX_ModuleRecord* record,
                                    PX_ProcessDescription* processDescription) {
    // A static function is used so that it can serve as a plain function pointer; it dispatches
    // through the record to the module's virtual process.
    if (record && record->module) record->module->process(startChunk, numChunks, record, processDescription);
}

void PX_AudioObject::process(int32_t*, int32_t*, PX_ModuleRecord*, PX_ProcessDescription*) {}
void PX_AudioObject::reset() {}

void PX_AudioObject::getModSourceName(int32_t i, PX_ModSourceInfo* out) {
    if (!out) return;
    if (numModSources < 2)
        PX_STD::Sprintf(out->name, "%s", getLongName());
    else
        PX_STD::Sprintf(out->name, "%s %d", getLongName(), i);
    out->kind = PX_ModSourceInfo::kKindOther;
    out->rows = 1;
}

int32_t PX_AudioObject::changeActivity(bool up) {
    // The caller gets the step that was applied, +1 or -1.
    const int32_t change = up ? 1 : -1;
    activity += change;
    return change;
}

bool PX_AudioObject::isActive() {
    // For a module with children that is not a circuit, any active child makes it active; when
    // none is, its own counter still decides.
    if (firstChild && !(typeMask & kTypeCircuit)) {
        for (PX_AudioObject* child = firstChildModule(); child; child = child->nextModule())
            if (child->isActive()) return true;
    }
    return activity != 0;
}

void PX_AudioObject::printDataDiagnostics(void*) {
    const char* dashes = "--------------------------------------------------------------------";
    printDiagnostic("\n%s\n", dashes);
    printDiagnostic("DataDiagnostics Object %s:\n", name);
    printDiagnostic("%s\n\n", dashes);
}

void PX_AudioObject::printTestValue(const char* text) {
    if (!testValue) {
        printDiagnostic("#TEST# NULL @ %s - (%s)\n", text, name);
        return;
    }
    // A cell holding zero prints nothing, so only a missing cell or a nonzero value is logged.
    if (*testValue == 0.0f) return;
    printDiagnostic("#TEST# %f @ %s - (%s)\n", *testValue, text, name);
}

int32_t PX_AudioObject::getLinkedModules(PX_AudioObject*** listOut) {
    if (listOut) *listOut = nullptr;
    return 0;
}

void PX_AudioObject::setup(PX_ProcessDescription*) {}

void* PX_AudioObject::getStateBlock(int32_t copy) {
    if (!stateBlock) return nullptr;
    // With 64 stateWords and 4 copies there are 16 words per copy, so copy 2 starts at word 32.
    const int32_t wordsPerCopy = numStateCopies > 0 ? stateWords / numStateCopies : stateWords;
    return static_cast<int32_t*>(stateBlock) + static_cast<std::ptrdiff_t>(copy) * wordsPerCopy;
}

int32_t PX_AudioObject::sendEvent(int32_t type, int32_t id, float value1, float value2, uint32_t timeStamp) {
    const int32_t result = handleEvent(type, id, value1, value2, timeStamp);
    // Each module handles the event before passing it on, and the result of the last module in the
    // chain is returned; this module's own result is returned only when it ends the chain.
    if (nextEventReceiver) return nextEventReceiver->sendEvent(type, id, value1, value2, timeStamp);
    return result;
}

void PX_AudioObject::setAlwaysEnabled(bool flag) {
    // isEnabled reads this bit, so a module with it set runs whatever its parent decides.
    if (flag)
        typeMask |= kTypeAlwaysEnabled;
    else
        typeMask &= ~kTypeAlwaysEnabled;
}

void PX_AudioObject::receiveInterComMessage(const char*, const char*) {}
