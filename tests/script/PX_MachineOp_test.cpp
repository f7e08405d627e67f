// The op table and the semantics of every operation, run as hand-made instructions.
#include "tests/script/ScriptTestKit.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

using ScriptTest::Block;
using ScriptTest::Machine;
using P = PX_MachineOp;

namespace {

// kMin and kMax are the int32 wrap and saturation boundaries that several expected results land
// on.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
// A quiet NaN, for the unordered comparisons and the float-to-int assignment of a NaN.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// One operand: its type decides the register file it is loaded into.
struct Value {
    // Chooses intTemporaries or floatTemporaries, and with them the f or i variant of the opcode.
    bool isInt;
    // A double holds every int32 and every float exactly, so one field carries either kind of
    // operand.
    double v;
};
Value F(double v) {
    return {false, v};
}
// Takes int64 so the limits pass in without narrowing at the call; the loaders narrow the value to
// int32.
Value I(int64_t v) {
    return {true, static_cast<double>(v)};
}

// Runs "B op A" with B in register 2 and A in register 5 of their files; answers register 2.
double binary(int32_t family, Value left, Value right) {
    // A fresh machine per call, so no register or variable carries over from the previous case.
    Machine x;
    Block b(*x.m);
    // The opcode offset from the family base: f op f is +0, i op i +1, f op i +2, i op f +3; for
    // example I(7) times F(2.9) is 1 + 2, so family + 3.
    const int variant = (left.isInt ? 1 : 0) + (left.isInt != right.isInt ? 2 : 0);
    // The left operand goes to register 2 of its file, which is also the destination.
    left.isInt ? b.constI(2, static_cast<int32_t>(left.v)) : b.constF(2, static_cast<float>(left.v));
    right.isInt ? b.constI(5, static_cast<int32_t>(right.v)) : b.constF(5, static_cast<float>(right.v));
    // b is register 2 and a is register 5; the result is written back into b.
    b.op(family + variant, 2, 5);
    // A run that fails stops the case here, before a stale register is read.
    BOOST_REQUIRE(b.run());
    // The result is read from the left operand's file, since each variant keeps the left type.
    return left.isInt ? static_cast<double>(x.m->intTemporaries[2])
                      : static_cast<double>(x.m->floatTemporaries[2]);
}

// Runs one instruction on register 3 of the operand's file; the caller passes the whole opcode
// (base + 1 for an int operand) and gets register 3 back.
double unary(int32_t opcode, Value operand) {
    Machine x;
    Block b(*x.m);
    operand.isInt ? b.constI(3, static_cast<int32_t>(operand.v)) : b.constF(3, static_cast<float>(operand.v));
    b.op(opcode, 3);
    BOOST_REQUIRE(b.run());
    return operand.isInt ? static_cast<double>(x.m->intTemporaries[3])
                         : static_cast<double>(x.m->floatTemporaries[3]);
}

// One row of the binary table; expected is a double so it holds int and float results alike.
struct BinaryCase {
    const char* what;
    int32_t family;
    Value left, right;
    double expected;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_MachineOp_suite)

BOOST_AUTO_TEST_CASE(table_has_one_entry_per_opcode) {
    // The table is indexed by opcode: each entry from 0 to kNumOps - 1 must carry its own number,
    // a handler and a non-empty name.
    const ::PX_MachineOp* t = ::PX_MachineOp::table();
    for (int k = 0; k < P::kNumOps; ++k) {
        BOOST_TEST(t[k].opcode == k);
        BOOST_TEST(t[k].handler != nullptr);
        BOOST_TEST(std::strlen(t[k].name) > 0u);
    }
    // One sentinel entry past the last opcode ends the table with opcode -1 and no handler, and
    // nameOf answers "?" for that index.
    BOOST_TEST(t[P::kNumOps].opcode == -1);
    BOOST_TEST(!t[P::kNumOps].handler);
    BOOST_TEST(std::string(P::nameOf(P::kNumOps)) == "?");

    // Sample names compared as whole strings, so the spacing and punctuation of each are pinned
    // too.
    const std::pair<int, const char*> names[] = {{0, "end of line"},
                                                 {6, "branch not equal/false"},
                                                 {10, "Load I"},
                                                 {22, "Store Obj i"},
                                                 {24, "ix->ix(result(ix))"},
                                                 {33, "~f"},
                                                 {39, "f<-i"},
                                                 {44, "i*f"},
                                                 {50, "i mod i"},
                                                 {60, "i-f"},
                                                 {63, "f << i"},
                                                 {84, "i >= f"},
                                                 {101, "f | f"},
                                                 {104, "i | f"},
                                                 {110, "i || i"},
                                                 {116, "i ? f"},
                                                 {117, "f : f"},
                                                 {122, "i ++"},
                                                 {128, "i = f"},
                                                 {148, "i mod= f"},
                                                 {155, "f |= i"},
                                                 {168, "i >>= f"},
                                                 {169, "f()"},
                                                 {172, "i callObj()"},
                                                 {173, "done"}};
    for (auto [code, text] : names) BOOST_TEST(std::string(t[code].name) == text);
}

// Sampled opcodes with the values their access, typed and cls columns must hold; each failure
// message names the opcode.
BOOST_AUTO_TEST_CASE(columns_of_the_code_generator) {
    const ::PX_MachineOp* t = ::PX_MachineOp::table();
    struct Row {
        int code, access, typed, cls;
    };
    const Row rows[] = {{0, 1, 0, 2},    {9, 1, 0, 3},    {17, 2, 0, 3},   {23, 1, 0, 13},  {25, 4, 0, 4},
                        {29, 1, 0, 4},   {37, 0, 0, 2},   {41, 1, 1, 5},   {53, 1, 1, 6},   {61, 1, 1, 7},
                        {89, 1, 1, 8},   {97, 1, 1, 9},   {109, 1, 1, 10}, {113, 1, 1, 11}, {121, 4, 0, 1},
                        {125, 2, 1, 12}, {141, 3, 1, 12}, {169, 1, 0, 3},  {173, 0, 0, 0}};
    for (const Row& r : rows) {
        BOOST_TEST(t[r.code].access == r.access, "access of " << r.code);
        BOOST_TEST(t[r.code].typed == r.typed, "typed of " << r.code);
        BOOST_TEST(t[r.code].cls == r.cls, "class of " << r.code);
    }
}

// The result takes the left operand's type; a float right of an int left is truncated first.
BOOST_AUTO_TEST_CASE(binary_operations) {
    // Worked examples: 65536 times 65537 is 2^32 + 65536, which wraps to 65536; i/f with 0.5
    // divides 7 by 0 and gives 0; f mod f with 7.9 and 3.2 computes 7 mod 3 = 1; a shift count of
    // 33 acts as 1; -9.5 >> 1 is -9 >> 1 = -5; 2 < 2.5 compares 2 < 2 and gives 0. Division or
    // modulo by zero gives 0, and kMin / -1 stays kMin.
    const BinaryCase cases[] = {
        {"f*f", P::kMul, F(2.5), F(4), 10},
        {"i*i wraps", P::kMul, I(65536), I(65537), 65536},
        {"f*i", P::kMul, F(1.5), I(3), 4.5},
        {"i*f truncates the right", P::kMul, I(7), F(2.9), 14},
        {"f/f", P::kDiv, F(7), F(2), 3.5},
        {"f/f by zero", P::kDiv, F(1), F(0), 0},
        {"i/i truncates toward zero", P::kDiv, I(-7), I(2), -3},
        {"i/i by zero", P::kDiv, I(7), I(0), 0},
        {"most negative / -1", P::kDiv, I(kMin), I(-1), kMin},
        {"f/i by zero", P::kDiv, F(3), I(0), 0},
        {"i/f truncates the divisor", P::kDiv, I(7), F(0.5), 0},
        {"i mod i", P::kMod, I(-7), I(3), -1},
        {"i mod 0", P::kMod, I(7), I(0), 0},
        {"most negative mod -1", P::kMod, I(kMin), I(-1), 0},
        {"f mod f truncates", P::kMod, F(7.9), F(3.2), 1},
        {"f mod f by a fraction", P::kMod, F(7.9), F(0.5), 0},
        {"i mod f", P::kMod, I(9), F(4.5), 1},
        {"f+f", P::kAdd, F(0.5), F(0.25), 0.75},
        {"i+i wraps", P::kAdd, I(kMax), I(1), kMin},
        {"f+i", P::kAdd, F(0.5), I(2), 2.5},
        {"i-f", P::kSub, I(10), F(2.5), 8},
        {"i-i wraps", P::kSub, I(kMin), I(1), kMax},
        {"i << i counts modulo 32", P::kShiftLeft, I(1), I(33), 2},
        {"i << i into the sign", P::kShiftLeft, I(1), I(31), kMin},
        {"f << f truncates", P::kShiftLeft, F(2.7), F(1.9), 4},
        {"i >> i is arithmetic", P::kShiftRight, I(-8), I(1), -4},
        {"f >> i", P::kShiftRight, F(-9.5), I(1), -5},
        {"i < f compares with the truncated float", P::kLess, I(2), F(2.5), 0},
        {"f < i", P::kLess, F(2.5), I(3), 1},
        {"i <= i", P::kLessEqual, I(3), I(3), 1},
        {"f > f", P::kGreater, F(1), F(2), 0},
        {"i >= i", P::kGreaterEqual, I(-1), I(-2), 1},
        {"f == f", P::kEqual, F(0.1), F(0.1), 1},
        {"NaN == NaN", P::kEqual, F(kNaN), F(kNaN), 0},
        {"NaN != NaN", P::kNotEqual, F(kNaN), F(kNaN), 1},
        {"i != f", P::kNotEqual, I(3), F(3.7), 0},
        {"i & i", P::kBitAnd, I(12), I(10), 8},
        {"f & f", P::kBitAnd, F(12.9), F(10.2), 8},
        {"i ^ i", P::kBitXor, I(12), I(10), 6},
        {"i | i", P::kBitOr, I(12), I(10), 14},
        {"f && i", P::kLogicalAnd, F(0.5), I(2), 1},
        {"i && f truncates", P::kLogicalAnd, I(1), F(0.5), 0},
        {"i || i", P::kLogicalOr, I(0), I(0), 0},
        {"f || f", P::kLogicalOr, F(0), F(-0.1), 1},
        {"f = f", P::kAssign, F(1), F(-2.5), -2.5},
        {"i = f truncates", P::kAssign, I(0), F(7.9), 7},
        {"i = f negative", P::kAssign, I(0), F(-7.9), -7},
        {"i = f of NaN", P::kAssign, I(5), F(kNaN), 0},
        {"i = f saturates", P::kAssign, I(5), F(1e20), kMax},
        {"i = i stays exact", P::kAssign, I(0), I(16777217), 16777217},
        {"f = i", P::kAssign, F(0), I(-3), -3},
        {"f += f", P::kAddAssign, F(1), F(2), 3},
        {"i -= i", P::kSubAssign, I(1), I(2), -1},
        {"i *= f", P::kMulAssign, I(3), F(2.5), 6},
        {"i /= i by zero", P::kDivAssign, I(3), I(0), 0},
        {"f /= i", P::kDivAssign, F(3), I(2), 1.5},
        {"i mod= i", P::kModAssign, I(17), I(5), 2},
        {"i &= i", P::kAndAssign, I(6), I(3), 2},
        {"i |= i", P::kOrAssign, I(6), I(3), 7},
        {"i ^= i", P::kXorAssign, I(6), I(3), 5},
        {"i <<= i", P::kShiftLeftAssign, I(3), I(2), 12},
        {"i >>= i", P::kShiftRightAssign, I(12), I(2), 3},
        {"f<-f", P::kMove, F(0), F(1.25), 1.25},
        {"i<-i is exact above 2^24", P::kMove, I(0), I(2147483647), 2147483647},
        {"f<-i", P::kMove, F(0), I(12), 12},
        {"i<-f truncates toward zero", P::kMove, I(0), F(-2.9), -2},
    };
    for (const BinaryCase& c : cases) {
        // Each case goes through binary, so it runs on its own fresh machine.
        const double r = binary(c.family, c.left, c.right);
        // Every expected value is exactly what the int32 or float result becomes when widened to
        // double, so == needs no tolerance.
        BOOST_TEST(r == c.expected, c.what << ": got " << r);
    }
}

// The ? and : operations leave the left register as it was; binary still adds its variant offset,
// so I(4), I(9) runs the i op i form and F(4), F(9) the f op f form.
BOOST_AUTO_TEST_CASE(the_conditional_operator_does_nothing) {
    BOOST_TEST(binary(P::kConditional, I(4), I(9)) == 4);
    BOOST_TEST(binary(P::kColon, F(4), F(9)) == 4);
}

// Unary opcodes have an f form at the base and an i form at base + 1, as the cases spell out.
BOOST_AUTO_TEST_CASE(unary_operations) {
    struct Case {
        const char* what;
        int32_t opcode;
        Value operand;
        double expected;
    };
    // The postfix forms leave the stepped value in the register just as the prefix ones do; kMax +
    // 1 wraps to kMin, negating kMin stays kMin, and ~ of 5.7 works on 5, giving -6.
    const Case cases[] = {
        {"++f", P::kPreIncrement, F(1.5), 2.5}, {"++i wraps", P::kPreIncrement + 1, I(kMax), kMin},
        {"--f", P::kPreDecrement, F(0), -1},    {"--i", P::kPreDecrement + 1, I(0), -1},
        {"-f", P::kNegate, F(2.5), -2.5},       {"-i of the most negative", P::kNegate + 1, I(kMin), kMin},
        {"!f of 0", P::kNot, F(0), 0},          {"!f of 2", P::kNot, F(2), 1},
        {"!i of 0", P::kNot + 1, I(0), 1},      {"!i of 5", P::kNot + 1, I(5), 0},
        {"~i", P::kComplement + 1, I(5), -6},   {"~f truncates", P::kComplement, F(5.7), -6},
        {"f ++", P::kPostIncrement, F(2), 3},   {"i ++", P::kPostIncrement + 1, I(2), 3},
        {"f --", P::kPostDecrement, F(2), 1},   {"i --", P::kPostDecrement + 1, I(2), 1},
    };
    for (const Case& c : cases) {
        const double r = unary(c.opcode, c.operand);
        BOOST_TEST(r == c.expected, c.what << ": got " << r);
    }
}

BOOST_FIXTURE_TEST_CASE(variables_load_and_store, Machine) {
    // A second argument of 0 puts the variable in floatVariables and 1 in intVariables, each
    // reached through its slot.
    auto* x = m->declareVariable("x", 0, 0, 0);
    auto* n = m->declareVariable("n", 1, 0, 0);
    m->floatVariables[x->slot] = 2.5f;
    // 16777217 is 2^24 + 1, which no float holds, so reading 16777218 afterwards shows the load,
    // add and store stayed in int registers.
    m->intVariables[n->slot] = 16777217;
    Block b(*m);
    // f0 = x, i1 = n, f0 times 4.0 gives 10, i1 plus 1 uses kAdd + 1 as the i op i form, then both
    // are stored back.
    b.slotOp(P::kLoadF, 0, x->slot);
    b.slotOp(P::kLoadI, 1, n->slot);
    b.constF(1, 4.0f);
    b.op(P::kMul, 0, 1);
    b.slotOp(P::kStoreF, 0, x->slot);
    b.constI(2, 1);
    b.op(P::kAdd + 1, 1, 2);
    b.slotOp(P::kStoreI, 1, n->slot);
    BOOST_TEST(b.run());
    BOOST_TEST(m->floatVariables[x->slot] == 10.0f);
    BOOST_TEST(m->intVariables[n->slot] == 16777218);
}

// Out-of-range elements read 0 and are never written.
BOOST_FIXTURE_TEST_CASE(array_elements_outside_the_array, Machine) {
    // The third argument is the element count; slotOp's last argument names the int register
    // holding the subscript.
    auto* a = m->declareVariable("a", 0, 4, 0);
    auto* k = m->declareVariable("k", 1, 4, 0);
    for (int e = 0; e < 4; ++e) {
        m->floatArrays[a->slot][e] = 1.0f + static_cast<float>(e);
        m->intArrays[k->slot][e] = 10 + e;
    }
    Block b(*m);
    // i0 = 10 is past the 4 elements, so storing f0 = 99 there must leave a untouched.
    b.constI(0, 10);
    b.constF(0, 99.0f);
    b.slotOp(P::kStoreFElement, 0, a->slot, 0); // a[10] = 99
    // -1 is below the array, so f1 reads 0.
    b.constI(1, -1);
    b.slotOp(P::kLoadFElement, 1, a->slot, 1); // f1 = a[-1]
    b.constI(2, 3);
    b.slotOp(P::kLoadFElement, 2, a->slot, 2); // f2 = a[3]
    // Index 4 is one past the end of k: the store of 77 is dropped and the load gives 0.
    b.constI(3, 4);
    b.constI(4, 77);
    b.slotOp(P::kStoreIElement, 4, k->slot, 3); // k[4] = 77
    b.slotOp(P::kLoadIElement, 5, k->slot, 3);  // i5 = k[4]
    // Index 2 is in range, so this same store does land.
    b.constI(6, 2);
    b.slotOp(P::kStoreIElement, 4, k->slot, 6); // k[2] = 77
    BOOST_TEST(b.run());
    for (int e = 0; e < 4; ++e) BOOST_TEST(m->floatArrays[a->slot][e] == 1.0f + static_cast<float>(e));
    BOOST_TEST(m->floatTemporaries[1] == 0.0f);
    BOOST_TEST(m->floatTemporaries[2] == 4.0f);
    BOOST_TEST(m->intTemporaries[5] == 0);
    BOOST_TEST(m->intArrays[k->slot][2] == 77);
    // k[3] keeps 13, so the dropped store at index 4 touched no neighbour.
    BOOST_TEST(m->intArrays[k->slot][3] == 13);
}

BOOST_FIXTURE_TEST_CASE(branches_test_an_int_register, Machine) {
    auto* n = m->declareVariable("n", 1, 0, 0);
    // A jump's distance counts from the jump itself, so 2 skips exactly the next instruction; the
    // last argument is the int register tested.
    Block b(*m);
    // Trace: i0 = 0 takes the false branch, i0 = 5 takes the true branch and the plain branch
    // always jumps, so no value reaches i1 and n stores 0.
    b.constI(0, 0);
    b.jump(P::kBranchFalse, 2, 0); // taken: skips the next load
    b.constI(1, 111);
    b.constI(0, 5);
    b.jump(P::kBranchTrue, 2, 0); // taken
    b.constI(1, 222);
    b.jump(P::kBranch, 2);
    b.constI(1, 333); // jumped over
    b.slotOp(P::kStoreI, 1, n->slot);
    // i2 = 1 makes the false branch fall through, so i3 = 44 runs.
    b.constI(2, 1);
    b.jump(P::kBranchFalse, 2, 2); // not taken
    b.constI(3, 44);
    BOOST_TEST(b.run());
    BOOST_TEST(m->intVariables[n->slot] == 0);
    BOOST_TEST(m->intTemporaries[3] == 44);
}

// Object properties get the values of their subscript registers (low 16 bits) before each access.
BOOST_FIXTURE_TEST_CASE(object_properties_take_their_subscripts, Machine) {
    // resolveObject creates a LevelProperty for this path, holding 0.5, 1.5, 2.5 and 3.5.
    auto* level = static_cast<ScriptTest::LevelProperty*>(keywords.resolveObject("Gain@.Level"));
    BOOST_REQUIRE(level);
    // Part 0 of the property takes its subscript from int register 4.
    level->indexRegister[0] = 4;
    const auto obj = PX_MachineImmediate::ofPointer(level);
    Block b(*m);
    b.constI(4, 0x10002); // subscript 2 in the low 16 bits
    b.op(P::kLoadObjF, 0, 0, obj);
    // Subscript 3 read through the int form truncates 3.5 to 3.
    b.constI(4, 3);
    b.op(P::kLoadObjI, 1, 0, obj);
    b.constF(2, 9.0f);
    // Subscript 1 receives f2 = 9.
    b.constI(4, 1);
    b.op(P::kStoreObjF, 2, 0, obj);
    b.constI(4, 7); // outside the property: read 0, nothing written
    b.op(P::kStoreObjI, 1, 0, obj);
    b.op(P::kLoadObjF, 3, 0, obj);
    BOOST_TEST(b.run());
    BOOST_TEST(m->floatTemporaries[0] == 2.5f);
    BOOST_TEST(m->intTemporaries[1] == 3);
    BOOST_TEST(level->values[1] == 9.0f);
    BOOST_TEST(level->values[3] == 3.5f);
    BOOST_TEST(m->floatTemporaries[3] == 0.0f);
    // writes counts both stores, including the one at 7 that changed no value.
    BOOST_TEST(level->writes == 2);
    // The subscript set last, 7, stays in index[0] after the run.
    BOOST_TEST(level->index[0] == 7);
}

BOOST_FIXTURE_TEST_CASE(module_methods_get_their_arguments_in_words, Machine) {
    auto* scale = static_cast<ScriptTest::ScaleMethod*>(keywords.resolveMethod("Mixer.scale"));
    BOOST_REQUIRE(scale);
    Block b(*m);
    b.constF(6, 1.5f);
    b.constI(9, 4);
    // Float register 6 goes into argument word 0 and int register 9 into word 1; the float result,
    // 1.5 times 4 = 6, comes back into register 6.
    b.op(P::kCallObjF, 6, 9, PX_MachineImmediate::ofPointer(scale));
    BOOST_TEST(b.run());
    BOOST_TEST(m->floatTemporaries[6] == 6.0f);
    BOOST_TEST(scale->argumentWords[0].f == 1.5f);
    BOOST_TEST(scale->argumentWords[1].i == 4);
    // The method is handed the running machine.
    BOOST_TEST(scale->machineSeen == m.get());
    // The debug log line is matched as exact text, naming both registers and the 'F' mode.
    BOOST_TEST(log.contains("exectuting inst_objectFunc f: 6, i: 9, mode = 'F'"));
}

BOOST_AUTO_TEST_SUITE_END()
