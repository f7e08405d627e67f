// The code generator of PX_MachineCompiler: writeLine turns the flat list of expression items of
// a statement, an argument list, an index or parentheses into instructions. It loads the operands
// into temporaries, applies prefix operators, resolves precedence with one pass per class of the
// op table (left to right; assignments right to left), applies postfix operators, stores
// assignments back and moves the values the caller asked for into the registers it will read.
#include "PlexarFrame/script/PX_MachineCompiler.h"

#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/script/PX_CompileError.h"
#include "PlexarFrame/script/PX_MachineOp.h"
#include "PlexarFrame/script/PX_ScriptVariable.h"

#include <bit>

using Op = PX_MachineOp;
using Item = PX_ExprItem;
using namespace PX_CompileError;

namespace {

const PX_MachineOp& entry(uint8_t op) {
    return Op::table()[op < Op::kNumOps ? static_cast<int32_t>(op) : static_cast<int32_t>(Op::kDone)];
}

int32_t classOf(uint8_t op) {
    return entry(op).cls;
}

int32_t accessOf(uint8_t op) {
    return entry(op).access;
}

const PX_ScriptVariable* variableOf(const Item& item) {
    return item.value.asPointer<const PX_ScriptVariable>();
}

PX_MachineImmediate slotOf(const Item& item) {
    const PX_ScriptVariable* v = variableOf(item);
    return PX_MachineImmediate::ofInt(v ? v->slot : -1);
}

const char* nameOf(const Item& item) {
    const PX_ScriptVariable* v = variableOf(item);
    return v ? v->name : "?";
}

// The machine's conversion of a float to an int: toward zero, NaN 0, saturated.
int32_t truncate(float x) {
    if (x != x) return 0;
    if (x >= 2147483648.0f) return INT32_MAX;
    if (x < -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(x);
}

int32_t wrap(int64_t x) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(x)));
}

// A prefix operator on a literal changes the literal instead of adding an instruction.
PX_MachineImmediate fold(int32_t op, bool isInt, PX_MachineImmediate literal) {
    if (isInt) {
        const int32_t v = literal.asInt();
        switch (op) {
        case Op::kPreIncrement:
            return PX_MachineImmediate::ofInt(wrap(static_cast<int64_t>(v) + 1));
        case Op::kPreDecrement:
            return PX_MachineImmediate::ofInt(wrap(static_cast<int64_t>(v) - 1));
        case Op::kNegate:
            return PX_MachineImmediate::ofInt(wrap(-static_cast<int64_t>(v)));
        case Op::kNot:
            return PX_MachineImmediate::ofInt(v == 0 ? 1 : 0);
        default:
            return PX_MachineImmediate::ofInt(~v);
        }
    }
    const float v = literal.asFloat();
    switch (op) {
    case Op::kPreIncrement:
        return PX_MachineImmediate::ofFloat(v + 1.0f);
    case Op::kPreDecrement:
        return PX_MachineImmediate::ofFloat(v - 1.0f);
    case Op::kNegate:
        return PX_MachineImmediate::ofFloat(-v);
    case Op::kNot:
        return PX_MachineImmediate::ofFloat(v != 0.0f ? 1.0f : 0.0f); // as "!f" does
    default:
        return PX_MachineImmediate::ofFloat(static_cast<float>(~truncate(v)));
    }
}

} // namespace

int32_t PX_MachineCompiler::put(int32_t op, int32_t kind, int32_t regB, int32_t regA,
                                PX_MachineImmediate immediate) {
    const int32_t at = emit(op, kind, regB, regA, immediate);
    if (at >= 0) return at;
    PX_STD::print("ERROR: the code of Line %d doesn't fit the code area\n", lineNumber);
    return kCodeAreaFull;
}

// The next free temporary of a kind. The machine holds kNumTemporaries of each; a statement
// that needs more is refused.
int32_t PX_MachineCompiler::takeRegister(bool isInt) {
    int32_t& counter = isInt ? nextIntTemp : nextFloatTemp;
    if (counter < kNumTemporaries) return counter++;
    PX_STD::print("ERROR: the statement in Line %d needs more than %d %s temporaries\n", lineNumber,
                  kNumTemporaries, isInt ? "int" : "float");
    return isInt ? kTooManyIntTemporaries : kTooManyFloatTemporaries;
}

int32_t PX_MachineCompiler::writeLine(int32_t first, PX_ResultRequest* request) {
    const int32_t last = itemCount;
    if (first < 0 || first > last || last >= kMaxItems) {
        PX_STD::print("BUG: writeLine from %d to %d\n", first, last);
        return kItemOverflow;
    }
    PX_STD::print("Writing Line %d from %d to %d \t\t f_ix=%d, i_ix=%d\n", lineNumber, first, last,
                  nextFloatTemp, nextIntTemp);
    const int32_t startFloat = nextFloatTemp;
    const int32_t startInt = nextIntTemp;

    // Reserve: a prefix placeholder takes the operand behind it; every value the caller asked for
    // keeps one register of each kind free, so that the results can move there at the end.
    for (int32_t k = last; k >= first; --k) {
        Item& item = items[k];
        if (item.kind == Item::kPrefix && k < last) {
            const Item& next = items[k + 1];
            item.kind = next.kind;
            item.value = next.value;
            item.extra = next.extra;
            item.indexRegister = next.indexRegister;
            item.registerNumber = next.registerNumber;
        }
        if (classOf(item.op) == 13) {
            const int32_t f = takeRegister(false);
            if (f < 0) return f;
            const int32_t i = takeRegister(true);
            if (i < 0) return i;
        }
    }

    // Load, then apply the prefix operators in front of each operand.
    for (int32_t k = first; k <= last; ++k) {
        Item& item = items[k];
        const int32_t cls = classOf(item.op);
        if (cls == 4) continue;
        int32_t loadIndex = -1;
        if (accessOf(item.op) == 2) {
            // A pure assignment target is only written.
            const int32_t r = takeRegister(item.kind & 1);
            if (r < 0) return r;
            item.registerNumber = static_cast<uint8_t>(r);
            continue;
        }
        if (accessOf(item.op) >= 1) {
            const int32_t result = loadItem(item, &loadIndex);
            if (result < 0) return result;
        }
        if (cls != 1) {
            const int32_t result = applyPrefixes(first, k, loadIndex);
            if (result < 0) return result;
        }
    }

    // Binary operators, one class at a time; within a class left to right, so that 10 - 2 - 3
    // is 5. An operator that meets an assignment to its right would assign to its own value.
    auto nextOperand = [&](int32_t i, int32_t cls) {
        for (int32_t j = i + 1; j <= last; ++j) {
            if (classOf(items[j].op) >= cls) return j;
        }
        return -1;
    };
    for (int32_t cls = 5; cls <= 11; ++cls) {
        for (int32_t i = first; i <= last;) {
            if (classOf(items[i].op) != cls) {
                ++i;
                continue;
            }
            const int32_t j = nextOperand(i, cls);
            if (j < 0) {
                PX_STD::print("BUG: operator without right operand in Line %d\n", lineNumber);
                return kIncompleteExpression;
            }
            if (classOf(items[j].op) == 12) {
                PX_STD::print("ERROR: assignment to the value of an expression in Line %d\n", lineNumber);
                return kAssignmentNotAssignable;
            }
            const int32_t result = combine(items[i], items[j]);
            if (result < 0) return result;
            items[i].op = items[j].op;
            items[j].op = Op::kDone;
        }
    }
    // Assignments right to left: in a = b = 3, b takes 3 and then a takes b.
    for (int32_t i = last; i >= first; --i) {
        if (classOf(items[i].op) != 12) continue;
        const int32_t j = nextOperand(i, 12);
        if (j < 0) {
            PX_STD::print("BUG: assignment without right operand in Line %d\n", lineNumber);
            return kIncompleteExpression;
        }
        const int32_t result = combine(items[i], items[j]);
        if (result < 0) return result;
        items[i].op = items[j].op;
        items[j].op = Op::kDone;
    }

    // Postfix operators last: the expression used the values loaded before them.
    for (int32_t k = first; k <= last; ++k) {
        Item& item = items[k];
        if (classOf(item.op) != 1) continue;
        if (Item::isAssignable(item.kind)) {
            if (put(item.op + (item.kind & 1), item.kind, item.registerNumber, 0, item.value) < 0)
                return kCodeAreaFull;
            const int32_t result = storeBack(item);
            if (result < 0) return result;
        }
        item.op = Op::kDone;
    }

    nextFloatTemp = startFloat;
    nextIntTemp = startInt;
    if (request) {
        const int32_t result = writeResults(first, last, request);
        if (result < 0) return result;
    }
    for (int32_t k = first; k <= last; ++k) {
        const int32_t access = accessOf(items[k].op);
        if (access == 2 || access == 3) {
            const int32_t result = storeBack(items[k]);
            if (result < 0) return result;
        }
        items[k].op = Op::kDone;
    }
    itemCount = first;
    clearItem(first);
    return 0;
}

int32_t PX_MachineCompiler::loadItem(Item& item, int32_t* loadIndex) {
    const bool isInt = item.kind & 1;
    int32_t op = -1;
    PX_MachineImmediate immediate = item.value;
    int32_t regA = 0;
    switch (item.kind) {
    case Item::kFloatVariable:
    case Item::kIntVariable:
        op = isInt ? Op::kLoadI : Op::kLoadF;
        immediate = slotOf(item);
        break;
    case Item::kFloatElement:
    case Item::kIntElement:
        op = isInt ? Op::kLoadIElement : Op::kLoadFElement;
        immediate = slotOf(item);
        regA = item.indexRegister;
        break;
    case Item::kFloatArray:
    case Item::kIntArray:
        // The array handle: its slot, in an int register.
        op = Op::kLoadConstI;
        immediate = slotOf(item);
        break;
    case Item::kFloatLiteral:
        op = Op::kLoadConstF;
        break;
    case Item::kIntLiteral:
        op = Op::kLoadConstI;
        break;
    case Item::kFloatObject:
    case Item::kIntObject:
        op = isInt ? Op::kLoadObjI : Op::kLoadObjF;
        break;
    case Item::kFloatResult:
    case Item::kIntResult:
        return 0; // already in its register
    default:
        PX_STD::print("BUG: Can't load specified type %d\n", static_cast<int32_t>(item.kind));
        return 0;
    }
    const bool intRegister = isInt || item.kind == Item::kFloatArray;
    const int32_t r = takeRegister(intRegister);
    if (r < 0) return r;
    const int32_t at = put(op, item.kind, r, regA, immediate);
    if (at < 0) return at;
    item.registerNumber = static_cast<uint8_t>(r);
    *loadIndex = at;
    switch (item.kind) {
    case Item::kFloatVariable:
    case Item::kIntVariable:
        PX_STD::print(isInt ? "> %d: Loading int %s -> %d\n" : "> %d: Loading float %s -> %d\n", at,
                      nameOf(item), r);
        break;
    case Item::kFloatElement:
    case Item::kIntElement:
        PX_STD::print(isInt ? "> %d: Loading int %s[] %d -> %d\n" : "> %d: Loading float %s[] %d -> %d\n", at,
                      nameOf(item), regA, r);
        break;
    case Item::kFloatLiteral:
        PX_STD::print("> %d: Loading %.2f -> %d\n", at, static_cast<double>(item.value.asFloat()), r);
        break;
    case Item::kIntLiteral:
        PX_STD::print("> %d: Loading %d -> %d\n", at, item.value.asInt(), r);
        break;
    case Item::kFloatObject:
    case Item::kIntObject:
        PX_STD::print(isInt ? "> %d: Loading Object -> i %d\n" : "> %d: Loading Object -> f %d\n", at, r);
        break;
    default:
        break;
    }
    return 0;
}

// The prefix operators in front of item k, nearest first; postfix copies between are passed by.
int32_t PX_MachineCompiler::applyPrefixes(int32_t first, int32_t k, int32_t loadIndex) {
    Item& item = items[k];
    for (int32_t j = k - 1; j >= first; --j) {
        Item& prefix = items[j];
        const int32_t cls = classOf(prefix.op);
        if (cls == 1) continue;
        if (cls != 4) break;
        PX_STD::print("found Prefix\n");
        const int32_t op = prefix.op;
        if ((item.kind == Item::kFloatLiteral || item.kind == Item::kIntLiteral) && loadIndex >= 0) {
            PX_MachineInstruction& load = code[loadIndex];
            load.immediate = fold(op, item.kind == Item::kIntLiteral, load.immediate);
            item.value = load.immediate;
            PX_STD::print("Prefixing!\n");
        } else if (Item::holdsValue(item.kind)) {
            PX_STD::print("Prefixing!\n");
            if (put(op + (item.kind & 1), item.kind, item.registerNumber, 0, item.value) < 0)
                return kCodeAreaFull;
            if (accessOf(static_cast<uint8_t>(op)) == 4) {
                const int32_t result = storeBack(item);
                if (result < 0) return result;
            }
        } else {
            PX_STD::print("WARNING: Prefixing non-Value Type in Line %d\n", lineNumber);
        }
        prefix.op = Op::kDone;
    }
    return 0;
}

// left op right, into left's register: the left operand's type picks the variant, and the right
// one's type adds the cast when the operator is typed.
int32_t PX_MachineCompiler::combine(Item& left, const Item& right) {
    if (!Item::holdsValue(left.kind)) {
        PX_STD::print("BUG: can't combine an operand of type %d in Line %d\n",
                      static_cast<int32_t>(left.kind), lineNumber);
        return 0;
    }
    int32_t variant = left.kind & 1;
    if (entry(left.op).typed && (right.kind & 1) != (left.kind & 1)) {
        variant += 2;
        PX_STD::print("type cast!\n");
    }
    const int32_t op = left.op + variant;
    const int32_t at = put(op, left.kind, left.registerNumber, right.registerNumber, left.value);
    if (at < 0) return at;
    PX_STD::print("%d performing %d: %d -> %s -> %d: %d\n", at, op, static_cast<int32_t>(left.registerNumber),
                  Op::nameOf(op), static_cast<int32_t>(right.registerNumber),
                  static_cast<int32_t>(left.kind));
    const int32_t access = accessOf(left.op);
    if (access == 2 || access == 3) return storeBack(left);
    return 0;
}

int32_t PX_MachineCompiler::storeBack(const Item& item) {
    const bool isInt = item.kind & 1;
    int32_t at = 0;
    switch (item.kind) {
    case Item::kFloatVariable:
    case Item::kIntVariable:
        at = put(isInt ? Op::kStoreI : Op::kStoreF, item.kind, item.registerNumber, 0, slotOf(item));
        break;
    case Item::kFloatElement:
    case Item::kIntElement:
        at = put(isInt ? Op::kStoreIElement : Op::kStoreFElement, item.kind, item.registerNumber,
                 item.indexRegister, slotOf(item));
        break;
    case Item::kFloatObject:
    case Item::kIntObject:
        at = put(isInt ? Op::kStoreObjI : Op::kStoreObjF, item.kind, item.registerNumber, 0, item.value);
        break;
    case Item::kFloatResult:
    case Item::kIntResult:
        PX_STD::print("WARNING: Can't store a Result Code\n");
        break;
    default:
        break;
    }
    return at < 0 ? at : 0;
}

// Moves each value the caller asked for into the next register of the requested kind. The
// counters stay past those registers, so the values survive until the statement ends.
int32_t PX_MachineCompiler::writeResults(int32_t first, int32_t last, PX_ResultRequest* request) {
    if (request[0].type == PX_ResultRequest::kAny) {
        request[0].type = items[first].kind & 1;
        PX_STD::print("switched result->RegisterType to %d\n", request[0].type);
    }
    request[0].registerNumber = request[0].type == PX_ResultRequest::kFloat ? nextFloatTemp : nextIntTemp;
    int32_t current = 0;
    for (int32_t k = first; k <= last; ++k) {
        const Item& item = items[k];
        if (item.op != Op::kResult && item.op != Op::kResultArgument) continue;
        PX_ResultRequest& e = request[current];
        if (e.type == PX_ResultRequest::kEnd) {
            PX_STD::print("BUG: more values than requested in Line %d\n", lineNumber);
            return kWrongArgumentCount;
        }
        const bool wholeArray = item.kind == Item::kFloatArray || item.kind == Item::kIntArray;
        if (wholeArray && e.type < PX_ResultRequest::kFloatArray) {
            PX_STD::print("ERROR: a whole array where a value is expected in Line %d\n", lineNumber);
            return kWholeArrayOutsideArguments;
        }
        if (e.type == PX_ResultRequest::kFloatArray && item.kind != Item::kFloatArray)
            PX_STD::print("WARNING: expected float[]\n");
        if (e.type == PX_ResultRequest::kIntArray && item.kind != Item::kIntArray)
            PX_STD::print("WARNING: expected int[]\n");
        const bool intEntry = e.type != PX_ResultRequest::kFloat;
        const int32_t r = takeRegister(intEntry);
        if (r < 0) return r;
        // A whole array's handle is an int, whichever array it names.
        const bool intItem = wholeArray || (item.kind & 1);
        const bool converts = intItem != intEntry;
        if (converts || item.registerNumber != r) {
            if (put(Op::kMove + (intEntry ? 1 : 0) + (converts ? 2 : 0), request[0].type, r,
                    item.registerNumber, {}) < 0)
                return kCodeAreaFull;
        }
        e.registerNumber = r;
        if (item.op == Op::kResultArgument) {
            PX_STD::print("result[ %d ].Register = %d\n", current, r);
            if (request[current + 1].type != PX_ResultRequest::kEnd) ++current;
        }
    }
    return 0;
}
