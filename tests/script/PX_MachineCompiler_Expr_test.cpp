// The code generator: precedence, operand types, prefix and postfix operators, assignments,
// results of calls and parentheses, and the instructions it writes.
#include "tests/script/ScriptCompilerKit.h"

#include "PlexarFrame/script/PX_MachineOp.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

using ScriptTest::Script;
using P = PX_MachineOp;

BOOST_FIXTURE_TEST_SUITE(PX_MachineCompiler_Expr, Script)

// Each script leaves its answer in r (float) or n (int).
BOOST_AUTO_TEST_CASE(expressions_give_their_values) {
    struct Case {
        const char* script;
        double expected;
    };
    const Case floats[] = {
        {"r = 1 + 2 * 3;", 7},
        {"r = 2 * (3 + 4);", 14},
        {"r = 7 / 2;", 3}, // the left operand's type decides: int division
        {"r = 7.0 / 2;", 3.5},
        {"r = -2;", -2},
        {"r = -(1 + 2) * 2;", -6},
        {"r = .5 + 1.f;", 1.5},
        {"r = 0.0000000000000000000000000000000000000000000000001;", 0},
        {"r = 12345678901234567890123456789012345678901234567890.0 > 1000000.0;", 1},
        {"r = 5; r += 2 * 3;", 11},
        {"r = 3; r -= 1; r *= 4; r /= 2;", 4},
        {"r = !0.0;", 0},
        {"r = !2.0;", 1}, // "!f" answers whether the value is not 0
        {"r = 1.5 + 2 * 2 - 1;", 4.5},
        {"r = 2 < 2.5;", 0}, // the int 2 compares with the float truncated to 2
        {"r = 2.0 < 2.5;", 1},
        {"r = (1.5) + max(2, 3);", 4.5},
        {"r = sqrt(16) + abs(-2.5) * 2;", 9},
        {"r = min(3, 3) + clamp(5, 2) + clamp(-5, 2);", 3},
    };
    const Case ints[] = {
        {"n = 10 - 2 - 3;", 5},  {"n = 7.9;", 7},       {"n = -7.9;", -7},
        {"n = 1 << 4 >> 2;", 4}, {"n = 3 == 3;", 1},    {"n = 3 != 3;", 0},
        {"n = 4 >= 5;", 0},      {"n = 2 + 3 > 4;", 1}, {"n = !0;", 1},
        {"n = !5;", 0},          {"n = 8 / 0;", 0},     {"n = -2147483647 - 1;", -2147483647 - 1},
    };
    for (const Case& c : floats) {
        Script s;
        s.ok(std::string("float r; ") + c.script);
        BOOST_TEST(s.f("r") == static_cast<float>(c.expected), c.script);
    }
    for (const Case& c : ints) {
        Script s;
        s.ok(std::string("int n; ") + c.script);
        BOOST_TEST(s.i("n") == static_cast<int32_t>(c.expected), c.script);
    }
}

BOOST_AUTO_TEST_CASE(precedence_is_resolved_before_the_instructions_are_written) {
    ok("float x;");
    const int32_t first = m->pc;
    ok("x = 1 + 2 * 3;");
    const std::vector<int32_t> expected = {P::kLoadConstI, P::kLoadConstI, P::kLoadConstI,
                                           P::kMul + 1,    P::kAdd + 1,    P::kAssign + 2, // "f = i"
                                           P::kStoreF,     P::kEndOfLine,  P::kEndOfLine};
    BOOST_TEST(ops(first) == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(a_negative_literal_is_folded_into_its_load) {
    ok("float x; int n;");
    int32_t first = m->pc;
    ok("x = -2.5;");
    BOOST_TEST(ops(first) == (std::vector<int32_t>{P::kLoadConstF, P::kAssign, P::kStoreF, P::kEndOfLine,
                                                   P::kEndOfLine}),
               boost::test_tools::per_element());
    BOOST_TEST(m->code[first].immediate.asFloat() == -2.5f);
    first = m->pc;
    ok("n = - -3; n = n + ++4;");
    BOOST_TEST(i("n") == 8);
    for (int32_t k = first; k < m->pc; ++k) {
        BOOST_TEST(m->code[k].op != P::kNegate + 1);
        BOOST_TEST(m->code[k].op != P::kPreIncrement + 1);
    }
}

BOOST_AUTO_TEST_CASE(prefix_and_postfix_increments) {
    ok("int x = 5; int y; int z; y = x++; z = x;");
    BOOST_TEST(i("y") == 5);
    BOOST_TEST(i("z") == 6);
    ok("y = ++x; z = x;");
    BOOST_TEST(i("y") == 7);
    BOOST_TEST(i("z") == 7);
    ok("y = x--; z = x;");
    BOOST_TEST(i("y") == 7);
    BOOST_TEST(i("z") == 6);
    ok("y = -x++;");
    BOOST_TEST(i("y") == -6);
    BOOST_TEST(i("x") == 7);
    ok("float a[3]; int k = 1; a[k]++; ++a[k]; a[k++]--;");
    BOOST_TEST(m->floatArrays[variable("a")->slot][1] == 1.0f);
    BOOST_TEST(i("k") == 2);
}

// a = b = 3 sets every target of the chain, right to left, each with its own type.
BOOST_AUTO_TEST_CASE(assignment_chains_set_every_target) {
    ok("float a; float b; a = b = 3;");
    BOOST_TEST(f("a") == 3.0f);
    BOOST_TEST(f("b") == 3.0f);
    ok("int n; float g; n = g = 3.5;");
    BOOST_TEST(f("g") == 3.5f);
    BOOST_TEST(i("n") == 3);
    ok("float c = 1; a = b += c = 4;");
    BOOST_TEST(f("c") == 4.0f);
    BOOST_TEST(f("b") == 7.0f);
    BOOST_TEST(f("a") == 7.0f);
    ok("int v[3]; v[0] = v[1] = v[2] = 9;");
    const int32_t* v = m->intArrays[variable("v")->slot];
    BOOST_TEST((v[0] == 9 && v[1] == 9 && v[2] == 9));
}

BOOST_AUTO_TEST_CASE(array_elements_and_initialisers) {
    ok("int a[4]; int k = 1; a[k + 1] = 7; int y; y = a[2] + a[k * 2];");
    BOOST_TEST(i("y") == 14);
    ok("a[10] = 1; a[-1] = 1; y = a[-1] + a[4];"); // outside the array: nothing written, 0 read
    BOOST_TEST(i("y") == 0);
    ok("float b[3] = {1, 2.5, 1 + 2}; float s; s = b[0] + b[1] + b[2];");
    BOOST_TEST(f("s") == 6.5f);
    ok("float c[4] = { 9 }; c = { 4, 3 };");
    const float* c = m->floatArrays[variable("c")->slot];
    BOOST_TEST((c[0] == 4.0f && c[1] == 3.0f && c[2] == 0.0f));
}

BOOST_AUTO_TEST_CASE(object_properties_and_methods) {
    ok("Gain[1].Level = Gain[0].Level + 1;");
    // The written path was resolved first, so its accessor is the second in the list.
    BOOST_REQUIRE(keywords.accessors && keywords.accessors->next);
    auto* written = static_cast<ScriptTest::LevelProperty*>(keywords.accessors->next);
    BOOST_TEST(written->values[1] == 1.5f);
    BOOST_TEST(written->writes == 1);
    BOOST_TEST(written->index[0] == 1);

    ok("float y; y = Mixer.scale(2.5, 3) + 1;");
    BOOST_TEST(f("y") == 8.5f);
    auto* scale = static_cast<ScriptTest::ScaleMethod*>(keywords.accessors);
    BOOST_TEST(scale->machineSeen == m.get());

    ok("float w[3] = {1, 2, 4}; y = Mixer.sum(w);");
    BOOST_TEST(f("y") == 7.0f);
}

// x = (1.5) + f(2): the 1.5 waits in a temporary while the function runs.
BOOST_AUTO_TEST_CASE(pending_values_survive_calls) {
    ok("float g(float a) { float t; t = (a) * 3; return t + 0.5; } float x; x = (1.5) + g(2);");
    BOOST_TEST(f("x") == 8.0f);
    ok("x = 1.0 + (2.0 + (3.0 + g(1) * (2.0 + g(2))));");
    BOOST_TEST(f("x") == 35.75f);
}

// The call copies a function's result from temporary 0: a "return" expression that leaves its
// value elsewhere, because a call result or parentheses are pending, must still reach it.
BOOST_AUTO_TEST_CASE(return_values_reach_the_caller) {
    ok("float f(float a) { return a * 2; }"
       "float g(float x) { return 2 * f(x); }"
       "float h(float x) { return (1.5) + f(x) * (x); }"
       "int k(int n) { return (n) + (n) + (n); }"
       "float y; float z; int n; y = g(3); z = h(2); n = k(4);");
    BOOST_TEST(f("y") == 12.0f);
    BOOST_TEST(f("z") == 9.5f);
    BOOST_TEST(i("n") == 12);
}

BOOST_AUTO_TEST_CASE(int_results_convert_where_floats_are_asked_for) {
    ok("int twice(int n) { return n * 2; } float r; r = sin(0) + twice(3.9);");
    BOOST_TEST(f("r") == 6.0f);
    ok("int h(float a) { return a; } int n; n = h(-2.5);");
    BOOST_TEST(i("n") == -2);
}

BOOST_AUTO_TEST_SUITE_END()
