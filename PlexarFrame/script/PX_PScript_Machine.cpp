// The machine side of PX_MachineCompiler: the code area, the run loop, the check that refuses a
// block before it runs, function and method calls.
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/script/PXM_ObjectAccessor.h"
#include "PlexarFrame/script/PXM_ObjectMethod.h"
#include "PlexarFrame/script/PX_MachineCompiler.h"
#include "PlexarFrame/script/PX_MachineFunction.h"
#include "PlexarFrame/script/PX_MachineOp.h"
#include "PlexarFrame/script/PX_ScriptVariable.h"
#include "PlexarFrame/script/PX_Symbol.h"

#include <algorithm>
#include <utility>

using Op = PX_MachineOp;

namespace {

// Function calls nest one run loop per call on the native stack: the log's argument list stays
// out of those frames, so that a deep recursion of script functions costs little stack.
template <typename... A>
[[gnu::noinline]] void logLine(const char* format, A&&... args) {
    // Hands the format and arguments to PX_STD::print unchanged.
    PX_STD::print(format, std::forward<A>(args)...);
}

} // namespace

//--- code area ------------------------------------------------------------------------------

int32_t PX_MachineCompiler::emit(int32_t op, int32_t kind, int32_t regB, int32_t regA,
                                 PX_MachineImmediate immediate) {
    // The handler comes from the op table for a known opcode; any other value gets a null handler,
    // and the second emit refuses it or writes it.
    const PX_MachineHandler handler = (op >= 0 && op < Op::kNumOps) ? Op::table()[op].handler : nullptr;
    return emit(op, kind, regB, regA, immediate, handler);
}

// Returns the index written and advances pc, or returns -1 and writes nothing.
int32_t PX_MachineCompiler::emit(int32_t op, int32_t kind, int32_t regB, int32_t regA,
                                 PX_MachineImmediate immediate, PX_MachineHandler handler) {
    // One record always stays free behind the code for the "stop" record.
    if (pc < 0 || pc >= kCodeSize - 1) {
        logLine("OUT OF MEMORY ERROR: code area full at %d instructions\n", pc);
        return -1;
    }
    auto isByte = [](int32_t v) { return v >= 0 && v <= 255; };
    // The record stores each field in one byte, so values must lie in 0..255; every opcode up to
    // kNumOps fits.
    if (!isByte(op) || !isByte(kind) || !isByte(regB) || !isByte(regA)) {
        logLine("ERROR can't write instruction %d (kind %d, registers %d, %d) at %d\n", op, kind, regB, regA,
                pc);
        return -1;
    }
    PX_MachineInstruction& in = code[pc];
    in.kind = static_cast<uint8_t>(kind);
    in.regA = static_cast<uint8_t>(regA);
    in.regB = static_cast<uint8_t>(regB);
    in.op = static_cast<uint8_t>(op);
    in.immediate = immediate;
    in.handler = handler;
    return pc++;
}

void PX_MachineCompiler::placeStop() {
    if (pc < 0 || pc >= kCodeSize) return;
    // pc is not advanced, so the next emit overwrites this stop record.
    code[pc] = PX_MachineInstruction{};
    code[pc].op = Op::kStop;
}

PX_MachineInstruction& PX_MachineCompiler::instructionAt(int32_t index) {
    // Lets the compiler patch an already written record, such as a branch distance, by index.
    PX_ASSERT(index >= 0 && index < kCodeSize);
    return code[index];
}

//--- helpers of the handlers ----------------------------------------------------------------

void PX_MachineCompiler::jumpBy(int32_t distance) {
    // The distance is relative to the instruction now running: at 10 with distance -4 the target
    // is 6. Widening to 64 bits keeps the sum from overflowing before it is checked.
    const int64_t target = static_cast<int64_t>(pc) + distance;
    if (target < 0 || target >= kCodeSize) {
        logLine("ERROR jump from %d by %d leaves the code area, machine stopped\n", pc, distance);
        stopMachine();
        return;
    }
    pc = static_cast<int32_t>(target);
    // runChain then calls the target's handler directly instead of returning to the outer loop.
    continueChain = true;
}

void PX_MachineCompiler::stopMachine() {
    // Only sets the flag; runChain, run and callFunction each check it and stop their loops.
    stopped = true;
}

// Logs the offending slot along with pc, then stops the machine.
bool PX_MachineCompiler::checkSlot(std::intptr_t slot, int32_t limit) {
    if (slot >= 0 && slot < limit) return true;
    logLine("ERROR slot %d out of range in %d, machine stopped\n", static_cast<int32_t>(slot), pc);
    stopMachine();
    return false;
}

PXM_ObjectAccessor* PX_MachineCompiler::objectOf(const PX_MachineInstruction& instruction) {
    // The immediate word holds the accessor pointer; a null word stops the machine and returns
    // null to the caller.
    PXM_ObjectAccessor* accessor = instruction.immediate.asPointer<PXM_ObjectAccessor>();
    if (!accessor) {
        logLine("ERROR object access without an object in %d, machine stopped\n", pc);
        stopMachine();
    }
    return accessor;
}

void PX_MachineCompiler::setIndexWords(PXM_ObjectAccessor* accessor) {
    for (int k = 0; k < PXM_ObjectAccessor::kMaxParts; ++k) {
        const int r = accessor->indexRegister[k];
        // Keeps the low 16 bits of the int temporary: 70000 becomes 4464, and -1 becomes 65535.
        if (r >= 0) accessor->index[k] = static_cast<uint16_t>(intTemps[r] & 0xffff);
    }
}

//--- function and method calls --------------------------------------------------------------

void PX_MachineCompiler::callFunction() {
    // b and a count the float and int temporaries still pending in the calling expression. Those
    // are saved, the arguments are read from the temporaries after them, and each parameter
    // variable is saved and overwritten. A nested loop then runs from the function's start, after
    // which the result, the pending values and the parameters are put back.
    const int32_t callIndex = pc;
    const PX_MachineInstruction& in = code[callIndex];
    PX_Symbol* symbol = in.immediate.asPointer<PX_Symbol>();
    const int b = in.regB;
    const int a = in.regA;
    if (!symbol) {
        logLine("ERROR function call without a function in %d, machine stopped\n", callIndex);
        stopMachine();
        return;
    }
    if (b > kMaxPendingTemporaries || a > kMaxPendingTemporaries) {
        logLine("ERROR function %s called with %d float and %d int values pending (at most %d each), "
                "machine stopped\n",
                symbol->name, b, a, kMaxPendingTemporaries);
        stopMachine();
        return;
    }
    if (symbol->value < 0 || symbol->value >= kCodeSize) {
        logLine("ERROR function %s starts outside the code area, machine stopped\n", symbol->name);
        stopMachine();
        return;
    }
    // Each call nests one run loop on the native stack.
    if (callDepth >= kMaxCallDepth) {
        logLine("ERROR function %s nests deeper than %d calls, machine stopped\n", symbol->name,
                kMaxCallDepth);
        stopMachine();
        return;
    }

    // The save buffers hold kMaxPendingTemporaries values, which is why the larger counts were
    // refused above.
    float savedFloats[kMaxPendingTemporaries];
    int32_t savedInts[kMaxPendingTemporaries];
    std::copy(floatTemps, floatTemps + b, savedFloats);
    std::copy(intTemps, intTemps + a, savedInts);

    // Letter 0 of the signature is the result and letters 1 onward are the parameters, so a
    // function with two parameters has three letters.
    const int letters = std::clamp(symbol->count, 0, PX_Symbol::kSignatureSize);
    for (int k = 1; k < letters; ++k) {
        const char c = symbol->signature[k];
        if (c != 'F' && c != 'I') logLine("ERROR: unknown ObjFunc Attribute '%c' on execution\n", c);
    }

    // The parameters' values are kept across the call, so that each activation of a recursive
    // function finds its own parameters again.
    union Saved {
        float f;
        int32_t i;
    } savedParams[PX_Symbol::kSignatureSize] = {};
    // With b = 2 the first float argument is floatTemps[2]; the temporaries below it belong to the
    // caller.
    int floatArgument = b;
    int intArgument = a;
    for (int k = 1; k < letters; ++k) {
        const PX_ScriptVariable* v = symbol->params[k];
        const char c = symbol->signature[k];
        if (c == 'F') {
            const float value = floatTemps[floatArgument++];
            if (v && v->type == PX_ScriptVariable::kFloat && v->slot >= 0 && v->slot < kNumVariables) {
                savedParams[k].f = floatVariables[v->slot];
                floatVariables[v->slot] = value;
            }
        } else if (c == 'I') {
            const int32_t value = intTemps[intArgument++];
            if (v && v->type == PX_ScriptVariable::kInt && v->slot >= 0 && v->slot < kNumVariables) {
                savedParams[k].i = intVariables[v->slot];
                intVariables[v->slot] = value;
            }
        }
    }

    ++callDepth;
    pc = symbol->value;
    // The loop mirrors run(). It runs a chain, then stops once that chain has ended on a return
    // record; if the body begins with one, nothing runs.
    if (code[pc].op != Op::kRTS) {
        for (;;) {
            if (!code[pc].handler) {
                logLine("returning from function after missing callback in %d\n", pc);
                break;
            }
            runChain();
            // chainCount is shared with the outer run, so kMaxChains bounds the whole run,
            // including nested calls.
            ++chainCount;
            if (stopped) break;
            if (chainCount > kMaxChains) {
                logLine("returning from function after 100000 instruction chains\n");
                break;
            }
            if (code[pc].op == Op::kRTS) break;
            if (++pc >= kCodeSize) {
                logLine("ERROR function %s runs past the code area, machine stopped\n", symbol->name);
                stopMachine();
                break;
            }
        }
    }
    --callDepth;

    const char result = letters > 0 ? symbol->signature[0] : 0;
    // The function leaves its result in temporary 0, which is copied to the first slot after the
    // pending values before those are restored. With b = 2 the result lands in floatTemps[2].
    if (result == 'F')
        floatTemps[b] = floatTemps[0];
    else if (result == 'I')
        intTemps[a] = intTemps[0];
    else
        logLine("ERROR: unknown ObjFunc Attribute '%c' on execution\n", result);

    std::copy(savedFloats, savedFloats + b, floatTemps);
    std::copy(savedInts, savedInts + a, intTemps);
    // Restoring in reverse order means that when one variable serves two parameters, it ends with
    // the value it held before the call.
    for (int k = letters - 1; k >= 1; --k) {
        const PX_ScriptVariable* v = symbol->params[k];
        const char c = symbol->signature[k];
        if (!v || v->slot < 0 || v->slot >= kNumVariables) continue;
        if (c == 'F' && v->type == PX_ScriptVariable::kFloat) floatVariables[v->slot] = savedParams[k].f;
        if (c == 'I' && v->type == PX_ScriptVariable::kInt) intVariables[v->slot] = savedParams[k].i;
    }

    // Back at the call record, next() lets runChain continue with the instruction after the call.
    pc = callIndex;
    if (!stopped) next();
}

void PX_MachineCompiler::callObjectMethod() {
    const PX_MachineInstruction& in = code[pc];
    PXM_ObjectAccessor* accessor = objectOf(in);
    if (!accessor) return;
    auto* method = dynamic_cast<PXM_ObjectMethod*>(accessor);
    if (!method) {
        logLine("ERROR object in %d has no method to call, machine stopped\n", pc);
        stopMachine();
        return;
    }
    const int b = in.regB;
    const int a = in.regA;
    setIndexWords(method);
    // argumentCount includes the result, hence the minus one. 'f' and 'i' are read from int
    // temporaries just like 'I'.
    const int arguments = std::clamp(method->argumentCount - 1, 0, PXM_ObjectMethod::kMaxArguments);
    int floatArgument = b;
    int intArgument = a;
    for (int k = 0; k < arguments; ++k) {
        const char c = method->argumentLetters[k];
        if (c == 'F')
            method->argumentWords[k].f = floatTemps[floatArgument++];
        else if (c == 'I' || c == 'f' || c == 'i')
            method->argumentWords[k].i = intTemps[intArgument++];
        else
            logLine("ERROR: unknown ObjFunc Attribute '%c' on execution\n", c);
    }
    logLine("exectuting inst_objectFunc f: %d, i: %d, mode = '%c'\n", b, a, method->resultLetter);
    // The result goes to the first temporary after the pending ones, as with script functions.
    if (method->resultLetter == 'F')
        floatTemps[b] = method->getFloat(this);
    else if (method->resultLetter == 'I')
        intTemps[a] = method->getInt(this);
    else
        logLine("ERROR: unknown ObjFunc Attribute '%c' on execution\n", method->resultLetter);
    if (!stopped) next();
}

//--- running --------------------------------------------------------------------------------

// Carries out one chain. The handlers do not call their successors themselves: each one that
// continues says so (next, jumpBy) and this loop calls the next, so that a chain costs no native
// stack however long it runs.
void PX_MachineCompiler::runChain() {
    int32_t length = 0;
    for (;;) {
        // Cleared before every handler, so a handler that neither calls next nor jumps ends the
        // chain there.
        continueChain = false;
        code[pc].handler(this);
        if (!continueChain || stopped) return;
        if (!code[pc].handler) {
            logLine("stopped machine after missing callback in %d\n", pc);
            stopMachine();
            return;
        }
        // A chain without an end visits some instruction twice before it has run as many
        // instructions as the code area holds.
        if (++length >= kCodeSize) {
            logLine("stopped machine after endless instruction chain in %d\n", pc);
            stopMachine();
            return;
        }
    }
}

// Instructions from first up to, but not including, end are run, and end itself must lie inside
// the code area. A block that fails the check runs nothing. pc is left at end in every case, and
// the result is false on any stop or limit.
bool PX_MachineCompiler::run(int32_t first, int32_t end) {
    if (first < 0 || end >= kCodeSize || first > end) {
        logLine("ERROR can't run code from %d to %d\n", first, end);
        return false;
    }
    if (listing) listCode(first, end);
    if (!checkCode(first, end)) {
        pc = end;
        return false;
    }
    chainCount = 0;
    // The temporaries are reset to the start of their arrays for each run.
    floatTemps = floatTemporaries;
    intTemps = intTemporaries;
    stopped = false;
    callDepth = 0;
    bool completed = true;
    pc = first;
    while (pc < end) {
        if (!code[pc].handler) {
            logLine("stopped machine after missing callback in %d\n", pc);
            completed = false;
            break;
        }
        runChain();
        ++chainCount;
        if (stopped) {
            completed = false;
            break;
        }
        if (chainCount > kMaxChains) {
            logLine("stopped machine after 100000 instruction chains\n");
            completed = false;
            break;
        }
        // A chain ended on pc, so the next chain starts at the following instruction.
        ++pc;
    }
    pc = end;
    return completed;
}

void PX_MachineCompiler::listCode(int32_t first, int32_t end) const {
    // Branch lines show the distance and the absolute target: at 12 with distance -5 they print
    // "(7)".
    first = std::max(first, 0);
    end = std::min(end, static_cast<int32_t>(kCodeSize));
    for (int32_t k = first; k < end; ++k) {
        const PX_MachineInstruction& in = code[k];
        if (in.op == Op::kEndOfLine)
            logLine("%d:\t eol\n", k);
        else if (in.op == Op::kBranch || in.op == Op::kBranchTrue || in.op == Op::kBranchFalse)
            logLine("%d:\t %s %d (%d)\n", k, Op::nameOf(in.op), in.immediate.asInt(),
                    k + in.immediate.asInt());
        else
            logLine("%d:\t %d %s %d\n", k, in.regB, Op::nameOf(in.op), in.regA);
    }
}

//--- the check before a run -----------------------------------------------------------------

bool PX_MachineCompiler::checkCode(int32_t first, int32_t end) const {
    for (int32_t k = first; k < end; ++k) {
        if (!checkInstruction(k, first, end)) return false;
    }
    return true;
}

namespace {

struct ArgumentCounts {
    int floats = 0;
    int ints = 0;
};

// 'F' counts as a float and 'I', 'f' and 'i' count as ints, as the call handlers read them: "FiI"
// gives one float and two ints.
ArgumentCounts countArguments(const char* letters, int count) {
    ArgumentCounts n;
    for (int k = 0; k < count; ++k) {
        if (letters[k] == 'F') ++n.floats;
        if (letters[k] == 'I' || letters[k] == 'f' || letters[k] == 'i') ++n.ints;
    }
    return n;
}

} // namespace

// Refuses, with one log line, an instruction that would reach beyond what the machine has: a
// temporary from kNumTemporaries up, a slot that does not exist, a jump out of its block, a
// call with more pending values than a call saves, or a handler of another operation.
bool PX_MachineCompiler::checkInstruction(int32_t index, int32_t first, int32_t end) const {
    const PX_MachineInstruction& in = code[index];
    if (!in.handler) return true; // stops the run with its message where it is reached
    const int op = in.op;
    if (op >= Op::kNumOps) {
        logLine("ERROR instruction %d has the unknown operation %d, block not run\n", index, op);
        return false;
    }
    const char* name = Op::nameOf(op);
    const PX_MachineOp* table = Op::table();
    const bool isCall = op == Op::kCallF || op == Op::kCallI || op == Op::kJSR;
    // A call record may carry the JSR handler or a builtin's handler instead of its own table
    // handler; isBuiltin fills in the builtin's descriptor.
    const bool isJSR = in.handler == table[Op::kJSR].handler;
    const PX_FunctionDescriptor* builtin = nullptr;
    if (in.handler != table[op].handler &&
        !(isCall && (isJSR || PX_MachineFunction::isBuiltin(in.handler, &builtin)))) {
        logLine("ERROR instruction %d (%s) carries the handler of another operation, block not run\n", index,
                name);
        return false;
    }

    const int b = in.regB;
    const int a = in.regA;
    auto temporaries = [&](bool ok) {
        if (!ok)
            logLine(
                "ERROR instruction %d (%s) uses temporaries beyond the %d the machine has, block not run\n",
                index, name, kNumTemporaries);
        return ok;
    };
    auto slot = [&](int32_t limit) {
        const std::intptr_t s = in.immediate.word;
        if (s >= 0 && s < limit) return true;
        logLine("ERROR instruction %d (%s) addresses slot %d, which does not exist, block not run\n", index,
                name, static_cast<int32_t>(s));
        return false;
    };
    auto object = [&]() {
        if (in.immediate.word != 0) return true;
        logLine("ERROR instruction %d (%s) has no object, block not run\n", index, name);
        return false;
    };

    if (isCall && isJSR) {
        const PX_Symbol* symbol = in.immediate.asPointer<PX_Symbol>();
        if (!symbol || symbol->value < 0 || symbol->value >= end) {
            logLine("ERROR instruction %d calls a function outside the code, block not run\n", index);
            return false;
        }
        if (b > kMaxPendingTemporaries || a > kMaxPendingTemporaries) {
            logLine(
                "ERROR instruction %d calls %s with %d float and %d int values pending (at most %d each), "
                "block not run\n",
                index, symbol->name, b, a, kMaxPendingTemporaries);
            return false;
        }
        const ArgumentCounts n = countArguments(symbol->signature + 1, std::clamp(symbol->count - 1, 0, 7));
        // The result is written to temporaries b and a, so at least one slot must remain after the
        // pending values even with no arguments. With b = 3 and two float parameters, 5 must not
        // exceed kNumTemporaries.
        return temporaries(b + std::max(n.floats, 1) <= kNumTemporaries &&
                           a + std::max(n.ints, 1) <= kNumTemporaries);
    }
    if (isCall && builtin) {
        const ArgumentCounts n = countArguments(builtin->signature + 1, builtin->count - 1);
        return temporaries(b + std::max(n.floats, 1) <= kNumTemporaries && a + n.ints <= kNumTemporaries);
    }

    switch (op) {
    case Op::kJump:
    case Op::kBranch:
    case Op::kBranchTrue:
    case Op::kBranchFalse: {
        // The target may equal end but not go past it. At index 5 with distance 3 the target is 8,
        // which is accepted for a block ending at 8.
        const int64_t target = static_cast<int64_t>(index) + in.immediate.asInt();
        if (target < first || target > end) {
            logLine("ERROR instruction %d (%s) jumps to %d outside its block, block not run\n", index, name,
                    static_cast<int32_t>(std::clamp<int64_t>(target, INT32_MIN, INT32_MAX)));
            return false;
        }
        // Conditional branches read their condition from temporary b; plain jumps and branches
        // read no temporary.
        return op == Op::kJump || op == Op::kBranch || temporaries(b < kNumTemporaries);
    }
    case Op::kLoadF:
    case Op::kLoadI:
    case Op::kStoreF:
    case Op::kStoreI:
        return temporaries(b < kNumTemporaries) && slot(kNumVariables);
    case Op::kLoadFElement:
    case Op::kLoadIElement:
    case Op::kStoreFElement:
    case Op::kStoreIElement:
        return temporaries(b < kNumTemporaries && a < kNumTemporaries) && slot(kNumArrays);
    case Op::kLoadConstF:
    case Op::kLoadConstI:
        return temporaries(b < kNumTemporaries);
    case Op::kLoadObjF:
    case Op::kLoadObjI:
    case Op::kStoreObjF:
    case Op::kStoreObjI:
        return temporaries(b < kNumTemporaries) && object();
    case Op::kCallObjF:
    case Op::kCallObjI: {
        if (!object()) return false;
        const auto* method =
            dynamic_cast<const PXM_ObjectMethod*>(in.immediate.asPointer<PXM_ObjectAccessor>());
        if (!method) {
            logLine("ERROR instruction %d (%s) has no method to call, block not run\n", index, name);
            return false;
        }
        const ArgumentCounts n =
            countArguments(method->argumentLetters,
                           std::clamp(method->argumentCount - 1, 0, PXM_ObjectMethod::kMaxArguments));
        return temporaries(b + std::max(n.floats, 1) <= kNumTemporaries &&
                           a + std::max(n.ints, 1) <= kNumTemporaries);
    }
    default:
        break;
    }
    // Unary families (pre and post increment, decrement, negate, not, complement) use only
    // register b, while the binary and assignment families use both. Anything else, such as the
    // markers or kConditional, passes unchecked.
    if ((op >= Op::kPreIncrement && op < Op::kAddress) || (op >= Op::kPostIncrement && op < Op::kAssign))
        return temporaries(b < kNumTemporaries);
    if ((op >= Op::kMove && op < Op::kConditional) || (op >= Op::kAssign && op < Op::kCallF))
        return temporaries(a < kNumTemporaries && b < kNumTemporaries);
    return true;
}
