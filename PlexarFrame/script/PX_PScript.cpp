// The symbol side of PX_MachineCompiler: construction, variables, scopes and the final dump.
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/script/ExpScope.h"
#include "PlexarFrame/script/KeyWordMan.h"
#include "PlexarFrame/script/PX_MachineCompiler.h"
#include "PlexarFrame/script/PX_ScriptVariable.h"

#include <cstring>
#include <new>

namespace {

// Reads each record's successor before deleting the record, and leaves the head null so the list
// can be filled again.
void deleteVariableList(PX_ScriptVariable*& head) {
    while (head) {
        PX_ScriptVariable* following = head->next;
        delete head;
        head = following;
    }
}

} // namespace

// The code area holds kCodeSize value-initialised instructions; emit always keeps its last record
// free for placeStop.
PX_MachineCompiler::PX_MachineCompiler() : code(new PX_MachineInstruction[kCodeSize]()) {}

// Records and array storage are released before the scope chain.
PX_MachineCompiler::~PX_MachineCompiler() {
    releaseVariables();
    releaseScopes();
}

// Frees every record, live or retired, then the storage of every array slot. Null pointers and
// zero lengths are written back, so a later init or dump finds the slots empty.
void PX_MachineCompiler::releaseVariables() {
    for (PX_ScriptVariable*& head : lists) deleteVariableList(head);
    deleteVariableList(retired);
    // Array storage lives with the machine, not with the records: dumpVariables frees the records
    // while the slots still point at their storage.
    for (int k = 0; k < kNumArrays; ++k) {
        if (floatArrays[k]) PX_FREE(floatArrays[k]);
        if (intArrays[k]) PX_FREE(intArrays[k]);
        floatArrays[k] = nullptr;
        intArrays[k] = nullptr;
        floatArrayLengths[k] = 0;
        intArrayLengths[k] = 0;
    }
}

// Follows the outer links from the innermost scope and deletes each one; scope ends up null.
void PX_MachineCompiler::releaseScopes() {
    while (scope) {
        ExpScope* s = scope;
        scope = s->outer;
        delete s;
    }
}

// Prepares for a new text. It frees the old records and scopes, clears the items and only the
// first kClearedCode instructions, zeroes the variable values and the per-type slot counters so
// slots are handed out from 0 again, then opens the top-level scope at depth 0.
void PX_MachineCompiler::init(KeyWordMan* keywordTable) {
    releaseVariables();
    releaseScopes();
    for (int k = 0; k < 32; ++k) items[k] = PX_ExprItem{};
    itemCount = 0;
    for (int k = 0; k < kClearedCode; ++k) code[k] = PX_MachineInstruction{};
    pc = 0;
    chainCount = 0;
    std::memset(floatVariables, 0, sizeof floatVariables);
    std::memset(intVariables, 0, sizeof intVariables);
    std::memset(slotCounters, 0, sizeof slotCounters);
    keywords = keywordTable;
    scope = new ExpScope(this);
    scope->enter();
    scopeDepth = 0;
}

PX_ScriptVariable* PX_MachineCompiler::declareVariable(const char* name, int32_t type, int32_t length,
                                                       int32_t extra) {
    // strnlen stops at kMaxNameLength + 1, which is just enough to tell that a name is too long
    // without measuring all of it.
    const size_t nameLength = name ? strnlen(name, kMaxNameLength + 1) : 0;
    if (nameLength == 0) {
        PX_STD::print("ERROR can't create a variable without a name\n");
        return nullptr;
    }
    if (nameLength > kMaxNameLength) {
        PX_STD::print("ERROR can't create variable %s: names have at most %d characters\n", name,
                      kMaxNameLength);
        return nullptr;
    }
    // Records are kept in one list per name length: a three-letter name lives in lists[2].
    const int list = static_cast<int>(nameLength) - 1;
    if (length <= 0) length = 0;
    // An array's type is its element type plus 2. Int (1) with length 10 gives 3, while int with
    // length 0 or less stays 1.
    const int64_t fullType = static_cast<int64_t>(type) + (length > 0 ? 2 : 0);

    // Checked before the type is validated: an exact repeat of type, length and extra returns the
    // existing record, and any other difference under the same name is an error.
    for (PX_ScriptVariable* v = lists[list]; v; v = v->next) {
        if (std::strcmp(v->name, name) != 0) continue;
        if (v->type == fullType && v->length == length && v->extra == extra) return v;
        PX_STD::print("ERROR can't redeclare variable %s\n", name);
        return nullptr;
    }
    // Only float and int are requested; anything else (also an "array" type given directly,
    // which would have no storage) is refused.
    if (type < 0 || type > 1) {
        PX_STD::print("ERROR can't create variable %s of type %d\n", name, static_cast<int32_t>(fullType));
        return nullptr;
    }

    const int32_t t = static_cast<int32_t>(fullType);
    // Each of the four types counts its slots separately. The next slot is the number of that type
    // declared since init, because closing a scope retires records without giving their slots
    // back.
    const int32_t slot = slotCounters[t];
    void* storage = nullptr;
    if (t == PX_ScriptVariable::kFloat || t == PX_ScriptVariable::kInt) {
        if (slot >= kNumVariables) {
            PX_STD::print(t == PX_ScriptVariable::kFloat ? "OUT OF MEMORY ERROR: can't create float %s\n"
                                                         : "OUT OF MEMORY ERROR: can't create int %s\n",
                          name);
            return nullptr;
        }
    } else {
        if (slot >= kNumArrays) {
            PX_STD::print(t == PX_ScriptVariable::kFloatArray
                              ? "OUT OF MEMORY ERROR: can't create float array %s\n"
                              : "OUT OF MEMORY ERROR: can't create int array %s\n",
                          name);
            return nullptr;
        }
        // The machine's arrays are bounded like any other memory it has: a larger request is
        // refused as if the storage could not be found.
        if (length <= kMaxArrayLength) storage = PX_MALLOC(static_cast<size_t>(length) * 4);
        if (!storage) {
            PX_STD::print(t == PX_ScriptVariable::kFloatArray
                              ? "OUT OF MEMORY ERROR: can't create float array %s[ %d ]\n"
                              : "OUT OF MEMORY ERROR: can't create int array %s[ %d ]\n",
                          name, length);
            return nullptr;
        }
    }

    // nothrow new turns a failed allocation into a null check, so the array storage taken above
    // can be freed on that path.
    auto* v = new (std::nothrow) PX_ScriptVariable;
    if (!v) {
        if (storage) PX_FREE(storage);
        PX_STD::print("OUT OF MEMORY ERROR: can't create variable %s\n", name);
        return nullptr;
    }
    std::memcpy(v->name, name, nameLength);
    v->slot = slot;
    v->type = t;
    v->length = length;
    v->extra = extra;
    // leaveScope retires only records whose depth equals the depth being closed.
    v->scopeDepth = 0;
    // Pushing onto the front keeps the newest records at the head, which leaveScope relies on.
    v->next = lists[list];
    lists[list] = v;

    switch (t) {
    case PX_ScriptVariable::kFloat:
        floatVariables[slot] = 0.0f;
        break;
    case PX_ScriptVariable::kInt:
        intVariables[slot] = 0;
        break;
    case PX_ScriptVariable::kFloatArray:
        std::memset(storage, 0, static_cast<size_t>(length) * 4);
        floatArrays[slot] = static_cast<float*>(storage);
        floatArrayLengths[slot] = length;
        break;
    default:
        std::memset(storage, 0, static_cast<size_t>(length) * 4);
        intArrays[slot] = static_cast<int32_t*>(storage);
        intArrayLengths[slot] = length;
        break;
    }
    // The counter moves only after every step has succeeded, so a refused declaration uses no
    // slot.
    ++slotCounters[t];
    return v;
}

// The name is given by pointer and length and need not be terminated. Given "ab" inside "ab+1"
// with length 2, only lists[1] is searched, and a record matches when its first two characters
// agree and its name ends there.
PX_ScriptVariable* PX_MachineCompiler::findVariable(const char* name, int32_t nameLength) const {
    if (!name || nameLength < 1 || nameLength > kMaxNameLength) return nullptr;
    for (PX_ScriptVariable* v = lists[nameLength - 1]; v; v = v->next) {
        if (std::memcmp(v->name, name, static_cast<size_t>(nameLength)) == 0 && v->name[nameLength] == 0)
            return v;
    }
    return nullptr;
}

// If no scope object exists, for example after dumpVariables, a new one is made before entering.
void PX_MachineCompiler::enterScope() {
    ++scopeDepth;
    if (!scope) scope = new ExpScope(this);
    scope->enter();
}

bool PX_MachineCompiler::leaveScope() {
    // Closing the top level would retire the text's shared variables and remove the scope every
    // later block relies on.
    if (scopeDepth <= 0) {
        PX_STD::print("ERROR can't close a scope at the top level\n");
        return false;
    }
    // When leave() returns false, the scope object is popped and deleted.
    if (scope && !scope->leave()) {
        ExpScope* s = scope;
        scope = s->outer;
        delete s;
    }
    // New records go to the front of their list, so the ones of this depth are at the head.
    for (int k = 0; k < kNumLists - 1; ++k) {
        // The records of the closing depth move to the retired list. There they keep their slots
        // and are still printed by dumpVariables.
        while (lists[k] && lists[k]->scopeDepth == scopeDepth) {
            PX_ScriptVariable* v = lists[k];
            lists[k] = v->next;
            v->next = retired;
            retired = v;
        }
    }
    --scopeDepth;
    return true;
}

namespace {

// The index takes a leading blank, as a sign would: "a[  3 ] = 1.00".
void dumpVariable(const PX_MachineCompiler& m, const PX_ScriptVariable& v) {
    switch (v.type) {
    case PX_ScriptVariable::kFloat:
        PX_STD::print("%s = %.2f\n", v.name, m.floatVariables[v.slot]);
        break;
    case PX_ScriptVariable::kInt:
        PX_STD::print("%s = %d\n", v.name, m.intVariables[v.slot]);
        break;
    case PX_ScriptVariable::kFloatArray: {
        const float* a = m.floatArrays[v.slot];
        if (!a) {
            PX_STD::print("Aaargh! %s is NULL\n", v.name);
            break;
        }
        for (int32_t k = 0; k < m.floatArrayLengths[v.slot]; ++k)
            PX_STD::print("%s[  %d ] = %f\n", v.name, k, a[k]);
        break;
    }
    default: {
        const int32_t* a = m.intArrays[v.slot];
        if (!a) {
            PX_STD::print("Aaargh! %s is NULL\n", v.name);
            break;
        }
        for (int32_t k = 0; k < m.intArrayLengths[v.slot]; ++k)
            PX_STD::print("%s[  %d ] = %d\n", v.name, k, a[k]);
        break;
    }
    }
}

} // namespace

// Prints the live records first, then the retired ones. It then frees the records and scopes and
// clears the keyword table, while array storage stays until releaseVariables. A new text then
// needs init again.
void PX_MachineCompiler::dumpVariables() {
    for (int k = 0; k < kNumLists - 1; ++k) {
        for (const PX_ScriptVariable* v = lists[k]; v; v = v->next) dumpVariable(*this, *v);
    }
    for (const PX_ScriptVariable* v = retired; v; v = v->next) dumpVariable(*this, *v);

    for (PX_ScriptVariable*& head : lists) deleteVariableList(head);
    deleteVariableList(retired);
    releaseScopes();
    if (keywords) keywords->clear();
}
