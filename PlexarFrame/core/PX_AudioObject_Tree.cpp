// The passes of PX_AudioObject that walk a node, its subtree and its later siblings: block sizes and
// placement, chains, parameter enumeration, reset, randomizing and the enabled state.
#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

// Rounds a byte count up to a multiple of 16, with zero or negative counts giving 0: 20 becomes
// 32, 16 stays 16 and -4 becomes 0.
int32_t roundUp16(int32_t bytes) {
    return bytes > 0 ? (bytes + 15) & ~15 : 0;
}

// Whether modulation buffer row r is marked as used in the usage values of the process record:
// rows 1 to 23 are the mantissa bits 0 to 22 of the first value, rows 24 to 46 those of the second.
bool rowInUse(const PX_ProcessDescription* pd, int32_t row) {
    if (!pd) return false;
    const int32_t word = row < 24 ? 0 : 1;
    const int32_t bit = row < 24 ? row - 1 : row - 24;
    // Row 0 gives bit -1 and rows above 46 give bit 23 or more, so those rows never count as used;
    // row 24 maps to bit 0 of the second value.
    if (bit < 0 || bit > 22) return false;
    // The float's bits are reinterpreted, not its value converted, and the mask keeps only the 23
    // mantissa bits, so sign and exponent never mark a row.
    const uint32_t mantissa = std::bit_cast<uint32_t>(pd->modulationUsage[word]) & 0x7FFFFFu;
    return (mantissa >> bit) & 1u;
}

} // namespace

// Sums in bytes this node and each later sibling, each own size rounded to 16 and multiplied by
// numStateCopies, plus each child list's total times childCopies. A state size of 20 with 2 copies
// adds 64 bytes. It also caches stateWords (bytes over 4, all copies included), which
// assignBuffers and replicate read, so it must run before them.
int32_t PX_AudioObject::getStateSizeTotal() {
    int32_t total = 0;
    for (PX_AudioObject* m = this; m; m = m->nextModule()) {
        const int32_t own = roundUp16(m->getStateSize()) * m->numStateCopies;
        m->stateWords = own / 4;
        total += own;
        if (PX_AudioObject* child = m->firstChildModule())
            total += child->getStateSizeTotal() * m->childCopies;
    }
    return total;
}

// Same walk for parameter blocks, without state copies; it caches parameterWords for
// assignBuffers, and an empty block gives 0 words.
int32_t PX_AudioObject::getParameterBlockSizeTotal() {
    int32_t total = 0;
    for (PX_AudioObject* m = this; m; m = m->nextModule()) {
        const int32_t own = roundUp16(m->getParameterBlockSize());
        m->parameterWords = own / 4;
        total += own;
        if (PX_AudioObject* child = m->firstChildModule())
            total += child->getParameterBlockSizeTotal() * m->childCopies;
    }
    return total;
}

// Searches depth first: a node, then its subtree, then later siblings. Among duplicate names the
// first found wins, and a null text finds nothing.
PX_AudioObject* PX_AudioObject::findModuleByName(const char* text) {
    if (!text) return nullptr;
    for (PX_AudioObject* m = this; m; m = m->nextModule()) {
        if (std::strcmp(m->name, text) == 0) return m;
        if (PX_AudioObject* child = m->firstChildModule())
            if (PX_AudioObject* found = child->findModuleByName(text)) return found;
    }
    return nullptr;
}

// Same search order as findModuleByName, matching moduleIndex instead.
PX_AudioObject* PX_AudioObject::findModuleByIndex(int32_t index) {
    for (PX_AudioObject* m = this; m; m = m->nextModule()) {
        if (m->moduleIndex == index) return m;
        if (PX_AudioObject* child = m->firstChildModule())
            if (PX_AudioObject* found = child->findModuleByIndex(index)) return found;
    }
    return nullptr;
}

// cursor is the slot for the next member. Each flagged module, in depth-first order, is stored
// there and its own link becomes the new slot, set to null, so the chain stays terminated after
// every step. The returned slot lets a caller keep appending, and a null cursor adds nothing.
PX_MidiEventChain** PX_AudioObject::collectMidiChain(PX_MidiEventChain** cursor) {
    for (PX_AudioObject* m = this; m && cursor; m = m->nextModule()) {
        if (m->typeMask & kTypeMidiChain) {
            *cursor = m;
            // Qualified so the chain link of the event-chain base is used, not the tree's sibling
            // link.
            cursor = &m->PX_MidiEventChain::next;
            *cursor = nullptr;
        }
        if (PX_AudioObject* child = m->firstChildModule()) cursor = child->collectMidiChain(cursor);
    }
    return cursor;
}

PX_AudioObject** PX_AudioObject::collectEventChain(PX_AudioObject** cursor) {
    for (PX_AudioObject* m = this; m && cursor; m = m->nextModule()) {
        if (m->typeMask & kTypeEventChain) {
            *cursor = m;
            cursor = &m->nextEventReceiver;
            *cursor = nullptr;
        }
        if (PX_AudioObject* child = m->firstChildModule()) cursor = child->collectEventChain(cursor);
    }
    return cursor;
}

// Hands out consecutive slices of both buffers in depth-first order, each as long as the cached
// stateWords and parameterWords, so both size totals must have run first. setup runs last, after
// every descendant and later sibling has its blocks.
void PX_AudioObject::assignBuffers(char** stateCursor, char** parameterCursor,
                                   PX_ProcessDescription* processDescription) {
    PX_ASSERT(stateCursor && parameterCursor);
    stateBlock = *stateCursor;
    parameterBlock = *parameterCursor;
    *stateCursor += static_cast<std::ptrdiff_t>(stateWords) * 4;
    *parameterCursor += static_cast<std::ptrdiff_t>(parameterWords) * 4;
    if (PX_AudioObject* child = firstChildModule()) {
        child->assignBuffers(stateCursor, parameterCursor, processDescription);
        // Only the first copy of the child list is laid out. replicate fills copy k at k times the
        // list's total from each node's block, and the cursor skips the rest: a total of 96 with 3
        // copies skips 192 bytes.
        if (childCopies > 1) {
            const int32_t total = child->getStateSizeTotal();
            child->replicate(childCopies, total);
            *stateCursor += (static_cast<std::ptrdiff_t>(childCopies - 1) * total) & ~std::ptrdiff_t(3);
        }
    }
    if (PX_AudioObject* sibling = nextModule())
        sibling->assignBuffers(stateCursor, parameterCursor, processDescription);
    setup(processDescription);
}

// Each initialise runs after the subtree and later siblings, the same order in which assignBuffers
// calls setup.
void PX_AudioObject::initialiseTree() {
    if (PX_AudioObject* child = firstChildModule()) child->initialiseTree();
    if (PX_AudioObject* sibling = nextModule()) sibling->initialiseTree();
    initialise();
}

// Copies each node's first state copy to the offsets k times the stride rounded down to 4: stride
// 96 with 3 copies writes at +96 and +192. memmove tolerates a stride shorter than the copied
// length. Children and siblings get the same count and stride because their blocks lie inside the
// same repeated span.
void PX_AudioObject::replicate(int32_t copyCount, int32_t stride) {
    copies = copyCount;
    copyStride = stride;
    if (stateBlock && copyCount > 1) {
        const std::ptrdiff_t step = stride & ~3;
        char* first = static_cast<char*>(stateBlock);
        for (int32_t k = 1; k < copyCount; ++k)
            std::memmove(first + k * step, first, static_cast<std::size_t>(stateWords) * 4);
    }
    if (PX_AudioObject* child = firstChildModule()) child->replicate(copyCount, stride);
    if (PX_AudioObject* sibling = nextModule()) sibling->replicate(copyCount, stride);
    copiesChanged();
}

// The recursive count covers this node, its subtree and all later siblings, the span that
// locateParameter numbers.
int32_t PX_AudioObject::getNumParameters(bool recursive) {
    int32_t count = numParameters;
    if (!recursive) return count;
    if (PX_AudioObject* child = firstChildModule()) count += child->getNumParameters(true);
    if (PX_AudioObject* sibling = nextModule()) count += sibling->getNumParameters(true);
    return count;
}

// Numbers parameters over this node, then its child list, then later siblings. With 3 own and 5 in
// the child list, index 6 is the child list's 3 and index 9 the next sibling's 1. indexInModule is
// written only on a match; negative or too large indexes give null.
PX_AudioObject* PX_AudioObject::locateParameter(int32_t index, int32_t* indexInModule) {
    if (index < 0) return nullptr;
    if (index < numParameters) {
        *indexInModule = index;
        return this;
    }
    int32_t rest = index - numParameters;
    if (PX_AudioObject* child = firstChildModule()) {
        if (PX_AudioObject* found = child->locateParameter(rest, indexInModule)) return found;
        rest -= child->getNumParameters(true);
    }
    PX_AudioObject* sibling = nextModule();
    if (sibling && rest >= 0) return sibling->locateParameter(rest, indexInModule);
    return nullptr;
}

const ParameterInfo* PX_AudioObject::checkParameterInfo(int32_t index) {
    int32_t local = 0;
    PX_AudioObject* owner = locateParameter(index, &local);
    if (!owner) return nullptr;
    const ParameterInfo* info = owner->getParameterInfo(local);
    // An owner that declares a parameter but returns no record for it is logged and fails an
    // assertion.
    if (!info) {
        PX_STD::print("getParameterInfo ( %d ) is NULL in %s", local, owner->name);
        PX_STD::assertFailed("Assert failed at " __FILE__ " line " PX_STRINGIFY(
            __LINE__) ": \"Object does not return ParameterInfo for declared numer of parameters\"");
    }
    return info;
}

bool PX_AudioObject::copyParameterInfo(int32_t index, ParameterInfo* out) {
    if (!out) return false;
    int32_t local = 0;
    PX_AudioObject* owner = locateParameter(index, &local);
    if (!owner) return false;
    const ParameterInfo* info = owner->getParameterInfo(local);
    if (!info) return false;
    *out = *info;
    // The copy is relabelled with the owner's moduleIndex and local index so a caller can address
    // the parameter in its module.
    out->moduleID = owner->moduleIndex;
    out->indexInModule = local;
    return true;
}

void* PX_AudioObject::findValueCell(int32_t index) {
    int32_t local = 0;
    PX_AudioObject* owner = locateParameter(index, &local);
    return owner ? owner->getValueCell(local) : nullptr;
}

void PX_AudioObject::resetTree() {
    // A module reporting itself disabled leaves its subtree unreset, but later siblings and the
    // module itself are reset, children before parents.
    if (PX_AudioObject* child = firstChildModule(); child && isEnabled(0)) child->resetTree();
    if (PX_AudioObject* sibling = nextModule()) sibling->resetTree();
    reset();
}

void PX_AudioObject::randomize(float amount) {
    if (PX_AudioObject* child = firstChildModule()) child->randomize(amount);
    if (PX_AudioObject* sibling = nextModule()) sibling->randomize(amount);
    randomizeParameters(amount);
}

// amount is a percentage. Only this node's own parameters change, each looked up in audioMan by
// module and local index. Entries flagged NotInPreset or NotInState, and kinds other than float
// and integer, are skipped.
void PX_AudioObject::randomizeParameters(float amount) {
    if (!audioMan) return;
    for (int32_t i = 0; i < numParameters; ++i) {
        const int32_t number = audioMan->findParameterInModule(moduleIndex, i);
        if (number < 0) continue;
        const ParameterInfo* info = audioMan->getParameterInfo(number, false);
        if (!info || (info->flags & (PX_ParamFlag::NotInPreset | PX_ParamFlag::NotInState))) continue;
        const float current = audioMan->getParameterValue(number, false);
        float value;
        if (info->getKind() == k_float) {
            const float r = audioMan->nextRandom(info->minValue, info->maxValue);
            // Moves the value that share of the way to a random target: current 0.2, target 0.8
            // and amount 50 give 0.5.
            value = current + amount * 0.01f * (r - current);
        } else if (info->getKind() == k_integer) {
            // With d above 100 the value returns to its default, otherwise it stays; if amount
            // exceeds d, a random value rounded to an integer replaces either. So amount 10
            // randomizes at d 5 and restores the default at d 120.
            const float d = audioMan->nextRandom(0.0f, 150.0f);
            value = d > 100.0f ? info->defaultValue : current;
            if (amount > d) value = std::floor(audioMan->nextRandom(info->minValue, info->maxValue) + 0.5f);
        } else {
            continue;
        }
        audioMan->setParameterValue(number, value, false);
    }
}

// The argument is ignored. A parent is asked about this module's index and can veto it. A
// modulation module with buffer rows is on only while one of its rows is marked used: rows 3 and 4
// test mantissa bits 2 and 3 of the first value. Without audioMan it is off.
bool PX_AudioObject::isEnabled(int32_t) {
    if (typeMask & kTypeAlwaysEnabled) return true;
    if (PX_AudioObject* owner = parentModule(); owner && !owner->isEnabled(moduleIndex)) return false;
    if (!(typeMask & kTypeModulation) || numModBuffers == 0) return true;
    const PX_ProcessDescription* pd = audioMan ? audioMan->getProcessDescription() : nullptr;
    for (int32_t row = firstModBuffer; row < firstModBuffer + numModBuffers; ++row) {
        const int32_t ModBuffer = row;
        PX_ASSERT(ModBuffer > 0);
        if (rowInUse(pd, row)) return true;
    }
    return false;
}
