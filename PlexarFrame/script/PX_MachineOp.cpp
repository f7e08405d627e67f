/*
 * Implements the machine's operations as handler functions and lists them in an op table whose
 * entry for each opcode holds the handler and a printable name. Each handler reads the instruction
 * at the current pc and works on the float and int temporaries named by regB (destination and left
 * operand) and regA (right operand or index). It then continues with next() or jumpBy(); returning
 * without either ends the chain. Every two-operand operator has four typed variants generated from
 * one policy class. Type conversions and integer edge cases (zero divisors, overflow, shift
 * widths) are therefore settled in one place.
 */
#include "PlexarFrame/script/PX_MachineOp.h"

#include "PlexarFrame/script/PXM_ObjectAccessor.h"
#include "PlexarFrame/script/PX_MachineCompiler.h"

#include <cstdint>

namespace {

using M = PX_MachineCompiler;

// Float to int as the machine converts: toward zero. NaN gives 0 and values beyond the int range
// saturate, so that no conversion of a script value is undefined.
int32_t toInt(float x) {
    // A NaN is the only value unequal to itself, and it maps to 0.
    if (x != x) return 0;
    // 2147483648.0f is exactly 2^31, the first float above INT32_MAX, so 3e9 gives INT32_MAX.
    // -2^31 itself is in range and converts exactly, so only values below it clamp.
    if (x >= 2147483648.0f) return INT32_MAX;
    if (x < -2147483648.0f) return INT32_MIN;
    // The cast truncates toward zero: 3.9 gives 3 and -3.9 gives -3.
    return static_cast<int32_t>(x);
}

// Script integers wrap around like the machine's registers; they never trap.
int32_t wrapAdd(int32_t a, int32_t b) {
    // Adding as uint32_t wraps modulo 2^32 with no undefined behavior, so INT32_MAX + 1 gives
    // INT32_MIN.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t wrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t wrapMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

//--- operations on two values -------------------------------------------------------------
// Division and remainder by zero give 0; the most negative int divided by -1 wraps to itself.
struct Mul {
    static float f(float a, float b) { return a * b; }
    static int32_t i(int32_t a, int32_t b) { return wrapMul(a, b); }
};
struct Div {
    // A float divided by zero gives 0 instead of an infinity or a NaN.
    static float f(float a, float b) { return b == 0.0f ? 0.0f : a / b; }
    static int32_t i(int32_t a, int32_t b) {
        if (b == 0) return 0;
        // -1 is handled apart because INT32_MIN / -1 overflows. Negating with wraparound gives -a,
        // and INT32_MIN for INT32_MIN.
        if (b == -1) return wrapSub(0, a);
        // Integer division truncates toward zero, so 7 / -2 gives -3.
        return a / b;
    }
};
struct Mod {
    // x % -1 is always 0, and the -1 test keeps INT32_MIN % -1 from overflowing. The sign follows
    // the left operand, so -7 mod 3 gives -1.
    static int32_t i(int32_t a, int32_t b) { return (b == 0 || b == -1) ? 0 : a % b; }
};
struct Add {
    static float f(float a, float b) { return a + b; }
    static int32_t i(int32_t a, int32_t b) { return wrapAdd(a, b); }
};
struct Sub {
    static float f(float a, float b) { return a - b; }
    static int32_t i(int32_t a, int32_t b) { return wrapSub(a, b); }
};
struct ShiftLeft {
    static int32_t i(int32_t a, int32_t b) {
        // Only the low five bits of the count are used, so a shift by 33 shifts by 1. Shifting as
        // unsigned lets bits move into the sign bit, so 1 << 31 gives INT32_MIN.
        return static_cast<int32_t>(static_cast<uint32_t>(a) << (b & 31));
    }
};
struct ShiftRight {
    // Right shift of a signed value keeps the sign, so -8 >> 1 gives -4.
    static int32_t i(int32_t a, int32_t b) { return a >> (b & 31); }
};
struct BitAnd {
    static int32_t i(int32_t a, int32_t b) { return a & b; }
};
struct BitXor {
    static int32_t i(int32_t a, int32_t b) { return a ^ b; }
};
struct BitOr {
    static int32_t i(int32_t a, int32_t b) { return a | b; }
};
struct Less {
    template <typename T>
    static bool test(T a, T b) {
        return a < b;
    }
};
struct LessEqual {
    template <typename T>
    static bool test(T a, T b) {
        return a <= b;
    }
};
struct Greater {
    template <typename T>
    static bool test(T a, T b) {
        return a > b;
    }
};
struct GreaterEqual {
    template <typename T>
    static bool test(T a, T b) {
        return a >= b;
    }
};
struct Equal {
    template <typename T>
    static bool test(T a, T b) {
        return a == b;
    }
};
struct NotEqual {
    template <typename T>
    static bool test(T a, T b) {
        return a != b;
    }
};
struct LogicalAnd {
    template <typename T>
    static bool test(T a, T b) {
        // Any nonzero value counts as true, so 0.5 && 2 gives 1.
        return a != 0 && b != 0;
    }
};
struct LogicalOr {
    template <typename T>
    static bool test(T a, T b) {
        return a != 0 || b != 0;
    }
};

// The result has the left operand's type. An int right operand of a float left is converted to
// float; a float right operand of an int left is truncated first.
template <typename C>
struct Arithmetic {
    // Arithmetic needs both C::f and C::i. Mod, the shifts and the bitwise classes define only i,
    // so they are used through Integral.
    static float ff(float a, float b) { return C::f(a, b); }
    // Float 2.5 times int 3 turns 3 into 3.0 and gives 7.5.
    static float fi(float a, int32_t b) { return C::f(a, static_cast<float>(b)); }
    static int32_t ii(int32_t a, int32_t b) { return C::i(a, b); }
    // Int 7 plus float 2.9 truncates 2.9 to 2 and gives 9.
    static int32_t iF(int32_t a, float b) { return C::i(a, toInt(b)); }
};
// Shifts, remainders and bitwise operations work on ints: float operands are truncated and a float
// result is converted back.
template <typename C>
struct Integral {
    // Both floats are truncated first, so 7.9 mod 2.5 becomes 7 mod 2 and gives 1.0.
    static float ff(float a, float b) { return static_cast<float>(C::i(toInt(a), toInt(b))); }
    static float fi(float a, int32_t b) { return static_cast<float>(C::i(toInt(a), b)); }
    static int32_t ii(int32_t a, int32_t b) { return C::i(a, b); }
    static int32_t iF(int32_t a, float b) { return C::i(a, toInt(b)); }
};
// Comparisons and logical operations write 1 or 0 of the left type.
template <typename C>
struct Test {
    static float ff(float a, float b) { return C::test(a, b) ? 1.0f : 0.0f; }
    static float fi(float a, int32_t b) { return C::test(a, static_cast<float>(b)) ? 1.0f : 0.0f; }
    static int32_t ii(int32_t a, int32_t b) { return C::test(a, b) ? 1 : 0; }
    // Int 3 == float 3.7 compares 3 with toInt(3.7) = 3 and gives 1, while float 3.7 == int 3
    // compares 3.7 with 3.0 and gives 0.
    static int32_t iF(int32_t a, float b) { return C::test(a, toInt(b)) ? 1 : 0; }
};
// Moves and plain assignment: register A into register B. The int copy is exact.
struct Move {
    // The left value is ignored; the instruction only copies register A, converting between types
    // where needed.
    static float ff(float, float b) { return b; }
    static float fi(float, int32_t b) { return static_cast<float>(b); }
    static int32_t ii(int32_t, int32_t b) { return b; }
    // Float to int goes through toInt, so 2.9 moved into an int becomes 2 and a NaN becomes 0.
    static int32_t iF(int32_t, float b) { return toInt(b); }
};

template <typename O>
void opFF(M* m) {
    const PX_MachineInstruction& in = m->current();
    // regB is both the left operand and the destination, so the left value is overwritten, while
    // register A is only read.
    m->floatTemps[in.regB] = O::ff(m->floatTemps[in.regB], m->floatTemps[in.regA]);
    m->next();
}
template <typename O>
void opII(M* m) {
    const PX_MachineInstruction& in = m->current();
    m->intTemps[in.regB] = O::ii(m->intTemps[in.regB], m->intTemps[in.regA]);
    m->next();
}
template <typename O>
void opFI(M* m) {
    const PX_MachineInstruction& in = m->current();
    m->floatTemps[in.regB] = O::fi(m->floatTemps[in.regB], m->intTemps[in.regA]);
    m->next();
}
template <typename O>
void opIF(M* m) {
    const PX_MachineInstruction& in = m->current();
    m->intTemps[in.regB] = O::iF(m->intTemps[in.regB], m->floatTemps[in.regA]);
    m->next();
}

//--- operations on register B -------------------------------------------------------------
float incF(float x) {
    return x + 1.0f;
}
int32_t incI(int32_t x) {
    return wrapAdd(x, 1);
}
float decF(float x) {
    return x - 1.0f;
}
int32_t decI(int32_t x) {
    return wrapSub(x, 1);
}
float negF(float x) {
    return -x;
}
int32_t negI(int32_t x) {
    return wrapSub(0, x);
}
float notF(float x) {
    return x != 0.0f ? 1.0f : 0.0f; // as designed, unlike "!i"
}
int32_t notI(int32_t x) {
    return x == 0 ? 1 : 0;
}
float complementF(float x) {
    // The float is truncated before the bitwise complement, so ~2.7 is ~2 and gives -3.0.
    return static_cast<float>(~toInt(x));
}
int32_t complementI(int32_t x) {
    return ~x;
}

template <float (*F)(float)>
void unaryF(M* m) {
    // Works in place on register B. The prefix and postfix increment and decrement entries share
    // these same handlers.
    float& r = m->floatTemps[m->current().regB];
    r = F(r);
    m->next();
}
template <int32_t (*F)(int32_t)>
void unaryI(M* m) {
    int32_t& r = m->intTemps[m->current().regB];
    r = F(r);
    m->next();
}

//--- control flow -------------------------------------------------------------------------
void endChain(M*) {}

void nop(M* m) {
    m->next();
}

void jump(M* m) {
    // The immediate is a signed distance handed to jumpBy. Both "Jump" and "branch" use this
    // handler.
    m->jumpBy(m->current().immediate.asInt());
}

void branchTrue(M* m) {
    const PX_MachineInstruction& in = m->current();
    // The tested value is always an int temporary, whatever the type of the condition.
    if (m->intTemps[in.regB] != 0)
        m->jumpBy(in.immediate.asInt());
    else
        m->next();
}

void branchFalse(M* m) {
    const PX_MachineInstruction& in = m->current();
    if (m->intTemps[in.regB] == 0)
        m->jumpBy(in.immediate.asInt());
    else
        m->next();
}

void jsr(M* m) {
    // callFunction does the transfer itself, so this handler calls neither next() nor jumpBy().
    m->callFunction();
}

void callObject(M* m) {
    m->callObjectMethod();
}

//--- loads and stores ---------------------------------------------------------------------
void loadF(M* m) {
    const PX_MachineInstruction& in = m->current();
    // The immediate selects the variable. When floatVariable yields null, the handler returns
    // without next(), which ends the chain; the same holds for the other plain loads and stores.
    if (float* v = m->floatVariable(in.immediate.word)) {
        m->floatTemps[in.regB] = *v;
        m->next();
    }
}

void loadI(M* m) {
    const PX_MachineInstruction& in = m->current();
    if (int32_t* v = m->intVariable(in.immediate.word)) {
        m->intTemps[in.regB] = *v;
        m->next();
    }
}

void storeF(M* m) {
    const PX_MachineInstruction& in = m->current();
    if (float* v = m->floatVariable(in.immediate.word)) {
        *v = m->floatTemps[in.regB];
        m->next();
    }
}

void storeI(M* m) {
    const PX_MachineInstruction& in = m->current();
    if (int32_t* v = m->intVariable(in.immediate.word)) {
        *v = m->intTemps[in.regB];
        m->next();
    }
}

// An element outside the array reads 0 and is not written.
template <typename T>
T* elementOf(T* const* arrays, const int32_t* lengths, std::intptr_t slot, int32_t index) {
    // The slot is range-checked here too, so the helper never indexes past the array tables. An
    // absent array or an index outside [0, length) gives null; for a length of 5, index 5 is
    // refused.
    if (slot < 0 || slot >= M::kNumArrays) return nullptr;
    if (!arrays[slot] || index < 0 || index >= lengths[slot]) return nullptr;
    return &arrays[slot][index];
}

void loadFElement(M* m) {
    const PX_MachineInstruction& in = m->current();
    // A slot that fails checkSlot ends the chain. A bad index does not: the load yields 0 and
    // execution goes on.
    if (!m->checkSlot(in.immediate.word, M::kNumArrays)) return;
    // The element index is read from int temporary A.
    const float* e = elementOf(m->floatArrays, m->floatArrayLengths, in.immediate.word, m->intTemps[in.regA]);
    m->floatTemps[in.regB] = e ? *e : 0.0f;
    m->next();
}

void loadIElement(M* m) {
    const PX_MachineInstruction& in = m->current();
    if (!m->checkSlot(in.immediate.word, M::kNumArrays)) return;
    const int32_t* e = elementOf(m->intArrays, m->intArrayLengths, in.immediate.word, m->intTemps[in.regA]);
    m->intTemps[in.regB] = e ? *e : 0;
    m->next();
}

void storeFElement(M* m) {
    const PX_MachineInstruction& in = m->current();
    if (!m->checkSlot(in.immediate.word, M::kNumArrays)) return;
    if (float* e = elementOf(m->floatArrays, m->floatArrayLengths, in.immediate.word, m->intTemps[in.regA]))
        *e = m->floatTemps[in.regB];
    // A store to an element outside the array is dropped, but execution still continues with
    // next().
    m->next();
}

void storeIElement(M* m) {
    const PX_MachineInstruction& in = m->current();
    if (!m->checkSlot(in.immediate.word, M::kNumArrays)) return;
    if (int32_t* e = elementOf(m->intArrays, m->intArrayLengths, in.immediate.word, m->intTemps[in.regA]))
        *e = m->intTemps[in.regB];
    m->next();
}

void loadConstF(M* m) {
    const PX_MachineInstruction& in = m->current();
    // The immediate holds the float's 32 bits, as PX_MachineImmediate::ofFloat stores them.
    m->floatTemps[in.regB] = in.immediate.asFloat();
    m->next();
}

void loadConstI(M* m) {
    const PX_MachineInstruction& in = m->current();
    m->intTemps[in.regB] = in.immediate.asInt();
    m->next();
}

void loadObjF(M* m) {
    const PX_MachineInstruction& in = m->current();
    if (PXM_ObjectAccessor* a = m->objectOf(in)) {
        // setIndexWords runs on the accessor before each read or write through it. A null from
        // objectOf ends the chain before either.
        m->setIndexWords(a);
        m->floatTemps[in.regB] = a->getFloat(m);
        m->next();
    }
}

void loadObjI(M* m) {
    const PX_MachineInstruction& in = m->current();
    if (PXM_ObjectAccessor* a = m->objectOf(in)) {
        m->setIndexWords(a);
        m->intTemps[in.regB] = a->getInt(m);
        m->next();
    }
}

void storeObjF(M* m) {
    const PX_MachineInstruction& in = m->current();
    if (PXM_ObjectAccessor* a = m->objectOf(in)) {
        m->setIndexWords(a);
        a->setFloat(m->floatTemps[in.regB]);
        m->next();
    }
}

void storeObjI(M* m) {
    const PX_MachineInstruction& in = m->current();
    if (PXM_ObjectAccessor* a = m->objectOf(in)) {
        m->setIndexWords(a);
        a->setInt(m->intTemps[in.regB]);
        m->next();
    }
}

// Expands to four consecutive entries for one operator: float/float, int/int, float with an int
// right operand, and int with a float right operand. They take opcodes code to code+3 and names
// such as "f*i".
#define PX_OP4(code, text, access, typed, cls, O)                                                            \
    {code, access, typed, cls, &opFF<O>, "f" text "f"},                                                      \
        {code + 1, access, typed, cls, &opII<O>, "i" text "i"},                                              \
        {code + 2, access, typed, cls, &opFI<O>, "f" text "i"}, {                                            \
        code + 3, access, typed, cls, &opIF<O>, "i" text "f"                                                 \
    }

// Gives the same four-entry layout for operators whose entries run endChain, so the opcode
// numbering stays continuous.
#define PX_OP4_EMPTY(code, text, access, typed, cls)                                                         \
    {code, access, typed, cls, &endChain, "f" text "f"},                                                     \
        {code + 1, access, typed, cls, &endChain, "i" text "i"},                                             \
        {code + 2, access, typed, cls, &endChain, "f" text "i"}, {                                           \
        code + 3, access, typed, cls, &endChain, "i" text "f"                                                \
    }

using P = PX_MachineOp;

// Each entry's code equals its index, and nameOf relies on this. Every PX_OP4 group takes four
// codes, so inserting an entry shifts every later opcode. The last entry, code -1 with a null
// handler, marks the end.
const PX_MachineOp kOps[P::kNumOps + 1] = {
    {0, 1, 0, 2, &endChain, "end of line"},
    {1, 0, 0, 2, &endChain, "stop"},
    {2, 0, 0, 2, &nop, "nop"},
    {3, 0, 0, 2, &jump, "Jump"},
    {4, 0, 0, 2, &jump, "branch"},
    {5, 0, 0, 2, &branchTrue, "branch equal/true"},
    {6, 0, 0, 2, &branchFalse, "branch not equal/false"},
    {7, 0, 0, 2, &jsr, "JSR"},
    {8, 0, 0, 2, &endChain, "RTS"},
    {9, 1, 0, 3, &loadF, "Load f"},
    {10, 1, 0, 3, &loadI, "Load I"},
    {11, 1, 0, 3, &loadFElement, "Load f[i]"},
    {12, 1, 0, 3, &loadIElement, "Load i[i]"},
    {13, 1, 0, 3, &loadConstF, "Load #f"},
    {14, 1, 0, 3, &loadConstI, "Load #i"},
    {15, 1, 0, 3, &loadObjF, "Load Obj f"},
    {16, 1, 0, 3, &loadObjI, "Load Obj I"},
    {17, 2, 0, 3, &storeF, "Store f"},
    {18, 2, 0, 3, &storeI, "Store i"},
    {19, 2, 0, 3, &storeFElement, "Store f[i]"},
    {20, 2, 0, 3, &storeIElement, "Store i[i]"},
    {21, 2, 0, 3, &storeObjF, "Store Obj f"},
    {22, 2, 0, 3, &storeObjI, "Store Obj i"},
    {23, 1, 0, 13, &endChain, "ix->ix(result)"},
    {24, 1, 0, 13, &endChain, "ix->ix(result(ix))"},
    {25, 4, 0, 4, &unaryF<incF>, "++f"},
    {26, 4, 0, 4, &unaryI<incI>, "++i"},
    {27, 4, 0, 4, &unaryF<decF>, "--f"},
    {28, 4, 0, 4, &unaryI<decI>, "--i"},
    {29, 1, 0, 4, &unaryF<negF>, "-f"},
    {30, 1, 0, 4, &unaryI<negI>, "-i"},
    {31, 1, 0, 4, &unaryF<notF>, "!f"},
    {32, 1, 0, 4, &unaryI<notI>, "!i"},
    {33, 1, 0, 4, &unaryF<complementF>, "~f"},
    {34, 1, 0, 4, &unaryI<complementI>, "~i"},
    {35, 0, 0, 2, &endChain, "&f[0]->ix"},
    {36, 0, 0, 2, &endChain, "&i[0]->ix"},
    PX_OP4(37, "<-", 0, 0, 2, Move),
    PX_OP4(41, "*", 1, 1, 5, Arithmetic<Mul>),
    PX_OP4(45, "/", 1, 1, 5, Arithmetic<Div>),
    PX_OP4(49, " mod ", 1, 1, 5, Integral<Mod>),
    PX_OP4(53, "+", 1, 1, 6, Arithmetic<Add>),
    PX_OP4(57, "-", 1, 1, 6, Arithmetic<Sub>),
    PX_OP4(61, " << ", 1, 1, 7, Integral<ShiftLeft>),
    PX_OP4(65, " >> ", 1, 1, 7, Integral<ShiftRight>),
    PX_OP4(69, " < ", 1, 1, 8, Test<Less>),
    PX_OP4(73, " <= ", 1, 1, 8, Test<LessEqual>),
    PX_OP4(77, " > ", 1, 1, 8, Test<Greater>),
    PX_OP4(81, " >= ", 1, 1, 8, Test<GreaterEqual>),
    PX_OP4(85, " == ", 1, 1, 8, Test<Equal>),
    PX_OP4(89, " != ", 1, 1, 8, Test<NotEqual>),
    PX_OP4(93, " & ", 1, 1, 9, Integral<BitAnd>),
    PX_OP4(97, " ^ ", 1, 1, 9, Integral<BitXor>),
    PX_OP4(101, " | ", 1, 1, 9, Integral<BitOr>),
    PX_OP4(105, " && ", 1, 1, 10, Test<LogicalAnd>),
    PX_OP4(109, " || ", 1, 1, 10, Test<LogicalOr>),
    PX_OP4_EMPTY(113, " ? ", 1, 1, 11),
    PX_OP4_EMPTY(117, " : ", 1, 1, 11),
    {121, 4, 0, 1, &unaryF<incF>, "f ++"},
    {122, 4, 0, 1, &unaryI<incI>, "i ++"},
    {123, 4, 0, 1, &unaryF<decF>, "f --"},
    {124, 4, 0, 1, &unaryI<decI>, "i --"},
    PX_OP4(125, " = ", 2, 1, 12, Move),
    PX_OP4(129, " += ", 3, 1, 12, Arithmetic<Add>),
    PX_OP4(133, " -= ", 3, 1, 12, Arithmetic<Sub>),
    PX_OP4(137, " *= ", 3, 1, 12, Arithmetic<Mul>),
    PX_OP4(141, " /= ", 3, 1, 12, Arithmetic<Div>),
    PX_OP4(145, " mod= ", 3, 1, 12, Integral<Mod>),
    PX_OP4(149, " &= ", 3, 1, 12, Integral<BitAnd>),
    PX_OP4(153, " |= ", 3, 1, 12, Integral<BitOr>),
    PX_OP4(157, " ^= ", 3, 1, 12, Integral<BitXor>),
    PX_OP4(161, " <<= ", 3, 1, 12, Integral<ShiftLeft>),
    PX_OP4(165, " >>= ", 3, 1, 12, Integral<ShiftRight>),
    // A call instruction carries the function's own handler; these entries only name the opcode.
    {169, 1, 0, 3, &endChain, "f()"},
    {170, 1, 0, 3, &endChain, "i()"},
    {171, 1, 0, 3, &callObject, "f callObj()"},
    {172, 1, 0, 3, &callObject, "i callObj()"},
    {173, 0, 0, 0, &endChain, "done"},
    {-1, 0, 0, 0, nullptr, ""},
};

#undef PX_OP4
#undef PX_OP4_EMPTY

} // namespace

const PX_MachineOp* PX_MachineOp::table() {
    return kOps;
}

const char* PX_MachineOp::nameOf(int32_t opcode) {
    // Negative and out-of-range opcodes get "?" instead of reading past the table.
    return (opcode >= 0 && opcode < kNumOps) ? kOps[opcode].name : "?";
}
