// The script compiler: blocks and their contract with the caller, statements, functions, control
// flow and the lexical rules, each shown by compiling and running script text.
#include "tests/script/ScriptCompilerKit.h"

#include "PlexarFrame/script/PX_MachineOp.h"
#include "PlexarFrame/script/PX_Symbol.h"

#include <boost/test/unit_test.hpp>

#include <string>

using ScriptTest::Script;
namespace E = PX_CompileError;

BOOST_FIXTURE_TEST_SUITE(PX_MachineCompiler_Compile, Script)

//--- the block and its caller ---------------------------------------------------------------

BOOST_AUTO_TEST_CASE(a_block_returns_the_offset_behind_its_end) {
    // run's second argument is the line the block starts on. The result is the offset just past
    // "?>", here text.find("?>") + 2.
    const std::string text = "float x; x = 1; ?> rest of the preset";
    BOOST_TEST(run(text, 12) == static_cast<int32_t>(text.find("?>") + 2));
    BOOST_TEST(m->lineNumber == 12);
    BOOST_TEST(f("x") == 1.0f);
    BOOST_TEST(log.contains("finished compile in Line 12"));

    // Without "?>" the block ends with the text, or at the caller's end offset.
    BOOST_TEST(run("x = 2;") == 6);
    BOOST_TEST(f("x") == 2.0f);
    const std::string cut = "x = 3; x = 4;";
    // The third argument ends the block at offset 6, so only "x = 3;" runs.
    BOOST_TEST(m->compileAndRun(cut.c_str(), 1, 6) == 6);
    BOOST_TEST(f("x") == 3.0f);
    BOOST_TEST(cut == "x = 3; x = 4;"); // the caller's text is not written
}

BOOST_AUTO_TEST_CASE(line_breaks_and_comments_are_counted) {
    run("float x;\r\n// one\n/* two\r three\n */ x = 1;\n\n x = * 2;", 5);
    BOOST_TEST(m->lastError == E::kTimesWithoutOperand);
    BOOST_TEST(log.contains("Error in Line 11: Code -32"));
    BOOST_TEST(log.contains("Commented out 6 chars in line 6!"));
    BOOST_TEST(log.contains("Commented out 17 chars in line 7!"));
    // The line break that ends a keyword is counted too.
    run("float q; if (q) q = 1; else\nq = 2;\nq = * 1;");
    BOOST_TEST(log.contains("Error in Line 3: Code -32"));
}

// The caller resumes its own text at the offset of the error; nothing of the block runs.
BOOST_AUTO_TEST_CASE(an_error_returns_its_offset_and_runs_nothing) {
    ok("float x;");
    const std::string text = "x = 1; x = * 2; x = 3; ?>";
    // The offset returned is that of the '*'. x stays 0 because even "x = 1" before the error does
    // not run.
    BOOST_TEST(run(text) == static_cast<int32_t>(text.find('*')));
    BOOST_TEST(m->lastError == E::kTimesWithoutOperand);
    BOOST_TEST(log.contains("Error in Line 1: Code -32"));
    BOOST_TEST(f("x") == 0.0f);
    ok("x = 5;"); // the machine goes on with the next block
    BOOST_TEST(f("x") == 5.0f);
}

BOOST_AUTO_TEST_CASE(a_last_statement_without_semicolon_is_dropped) {
    // The statement left open before "?>", or at the end of the text, is dropped with a log line,
    // so x keeps 5 and later 6.
    ok("float x; x = 5; x = 7 + sin(1) ?>");
    BOOST_TEST(f("x") == 5.0f);
    BOOST_TEST(log.contains("dropping the unfinished statement"));
    ok("x = 6; x = 8");
    BOOST_TEST(f("x") == 6.0f);
    ok("float late = 3 ?>");
    BOOST_TEST(f("late") == 0.0f);
    ok("int last");
}

BOOST_AUTO_TEST_CASE(variables_and_functions_live_on_in_later_blocks) {
    // Functions and variables from one block stay usable: y = 3 * 2 = 6, then z = 6 + 6 = 12.
    ok("float f(float a) { return a * 2; } float y; y = f(3); ?>");
    BOOST_TEST(f("y") == 6.0f);
    ok("float z; z = f(3) + y; ?>");
    BOOST_TEST(f("z") == 12.0f);
}

//--- lexical rules --------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(odd_characters_are_logged_and_skipped) {
    // The stray 'x' is logged as an unknown instruction and skipped, leaving x = 2. Below, the
    // control character, the quotes and '#' are logged and skipped, and '?' logs that the
    // conditional operator is missing and is skipped too.
    ok("float x; x = 2x;");
    BOOST_TEST(f("x") == 2.0f);
    BOOST_TEST(log.contains("ERROR: Unknown instruction in Line 1: 'x'"));
    ok("x = \x01 3 \" ' # ;");
    BOOST_TEST(f("x") == 3.0f);
    BOOST_TEST(log.contains("Ouch, read character 1 on line 1"));
    BOOST_TEST(log.contains("ERROR: Unknown instruction in Line 1: '#'"));
    BOOST_TEST(log.contains("oh, a constant integer array"));
    BOOST_TEST(log.contains("oh, an integer constant"));
    ok("x = 4 ?;");
    BOOST_TEST(f("x") == 4.0f);
    BOOST_TEST(log.contains("Conditional Operator not yet implemented. Line 1"));
}

BOOST_AUTO_TEST_CASE(if_takes_its_parenthesis_behind_one_blank_at_most) {
    // No blank, one blank or one tab before the parenthesis all compile, making y 3. Two blanks
    // fail for both if and for, and y keeps 3.
    ok("int x = 1; int y; if(x) y = 1; if (x) y = y + 1; if\t(x) y = y + 1;");
    BOOST_TEST(i("y") == 3);
    run("if  (x) y = 5;");
    BOOST_TEST(m->lastError == E::kKeywordWithoutParenthesis);
    run("for  (x = 0; x < 2; x++) y = 5;");
    BOOST_TEST(m->lastError == E::kKeywordWithoutParenthesis);
    BOOST_TEST(i("y") == 3);
}

//--- declarations ---------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(declarations) {
    // The cases cover a list of names, an initialiser, const with and without a value, and an
    // array given fewer values than its length. Declaring a again fails, and the unknown type
    // string is refused.
    ok("float a, b; int c = 7; const int d = 2; const float e; float arr[ 3 ] = { 1, 2 };");
    BOOST_TEST(variable("a")->type == PX_ScriptVariable::kFloat);
    BOOST_TEST(variable("d")->type == PX_ScriptVariable::kInt);
    BOOST_TEST(variable("e")->type == PX_ScriptVariable::kFloat);
    BOOST_TEST(variable("arr")->length == 3);
    BOOST_TEST(i("c") == 7);
    BOOST_TEST(i("d") == 2);
    run("float a;");
    BOOST_TEST(m->lastError == E::kRedeclaration);
    run("string s;");
    BOOST_TEST(m->lastError == E::kDeclarationRefused);
}

BOOST_AUTO_TEST_CASE(braces_open_scopes_whose_variables_retire) {
    // x = 2 + 3 = 5. u retires at its closing brace, and the depth returns to 0.
    ok("float x; { float t = 2; x = t; { int u = 3; x = x + u; } } float t = 9;");
    BOOST_TEST(f("x") == 5.0f);
    BOOST_TEST(f("t") == 9.0f);
    BOOST_TEST(!variable("u"));
    BOOST_TEST(m->scopeDepth == 0);
    BOOST_TEST(variable("t")->slot == 2); // the retired t keeps slot 1
}

//--- functions ------------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(functions_take_parameters_of_both_kinds_and_recurse) {
    // fact(5) = 120 through recursion. scale gives 1.5 * 3 + 2.5 = 7. The signature "FFIF" is the
    // float return followed by the float, int, float parameters.
    ok("int fact(int n) { if (n <= 1) return 1; return n * fact(n - 1); }\n"
       "float scale(float v, int times, float plus) { return v * times + plus; }\n"
       "float none() { return 2.5; }\n"
       "int r; float s; r = fact(5); s = scale(1.5, 3, none());");
    BOOST_TEST(i("r") == 120);
    BOOST_TEST(f("s") == 7.0f);
    BOOST_TEST(!variable("n")); // parameters retire with the definition
    const PX_FunctionDescriptor* scale = keywords.findFunction("scale");
    BOOST_REQUIRE(scale);
    BOOST_TEST(std::string(scale->signature) == "FFIF");
}

// Statements of a function body share the function's variables; a function without "return"
// still returns to its caller.
BOOST_AUTO_TEST_CASE(function_bodies) {
    // touch's body is one statement without braces or return. It runs twice, so calls is 2, while
    // y = 8 + 1 * 0 + 2 * 0 = 8.
    ok("int calls; float touch(float a) calls = calls + 1;\n"
       "float twice(float a) { float t; t = a; t = t * 2; return t; }\n"
       "float y; y = twice(4) + touch(1) * 0; y = y + touch(2) * 0;");
    BOOST_TEST(f("y") == 8.0f);
    BOOST_TEST(i("calls") == 2);
}

BOOST_AUTO_TEST_CASE(a_builtin_name_is_never_a_user_function) {
    // Defining a function named abs fails at the separator. Calling main, a symbol in the table,
    // fails with a bad signature letter.
    run("float abs(float a) { return 7; }");
    BOOST_TEST(m->lastError == E::kBadDeclarationSeparator);
    run("float y; y = main();");
    BOOST_TEST(m->lastError == E::kBadSignatureLetter);
}

// A definition that fails leaves no function behind that a later block could call.
BOOST_AUTO_TEST_CASE(a_broken_definition_is_dropped) {
    // Without the closing brace, half is not registered and the scope depth returns to 0. The same
    // definition, completed, then compiles and gives 5 / 2 = 2.5.
    run("float half(float a) { return a / 2; ");
    BOOST_TEST(m->lastError == E::kEndInsideBody);
    BOOST_TEST(!keywords.findFunction("half"));
    BOOST_TEST(m->scopeDepth == 0);
    ok("float half(float a) { return a / 2; } float y; y = half(5);");
    BOOST_TEST(f("y") == 2.5f);
}

//--- control flow ---------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(if_and_else_run_exactly_one_body) {
    struct Case {
        int x;
        int expected;
    };
    // Each x runs in its own Script, so every chain starts from a fresh machine. "else{" without a
    // blank is accepted.
    for (const Case c : {Case{1, 10}, Case{2, 20}, Case{3, 30}, Case{4, 40}}) {
        Script s;
        s.ok("int x = " + std::to_string(c.x) +
             "; int y;\n"
             "if (x == 1) y = 10;\n"
             "else if (x == 2) { y = 20; }\n"
             "else{ if (x == 3) y = 30; else y = 40; }");
        BOOST_TEST(s.i("y") == c.expected, "x = " << c.x);
    }
    // The condition 0.5 truncates to 0, so y stays 1. Then 0.5 * 4 = 2 is true, so y = 1 + 10 =
    // 11.
    ok("float c = 0.5; int y = 1; if (c) y = 2; if (c * 4) y = y + 10;"); // conditions are truncated
    BOOST_TEST(i("y") == 11);
}

BOOST_AUTO_TEST_CASE(an_if_body_in_a_loop_ends_with_its_statement) {
    // Without braces the if body is a++ alone. a counts i = 2 and 3, and b++ runs once after the
    // loop. In the second loop the comment before else keeps the pairing: a = 2 + 2 = 4 and b = 1
    // + 2 = 3.
    ok("int i; int a = 0; int b = 0; for (i = 0; i < 4; i++) if (i > 1) a++; b++;");
    BOOST_TEST(i("a") == 2);
    BOOST_TEST(i("b") == 1);
    ok("for (i = 0; i < 4; i++) if (i > 1) a++; /* note */ else b++;");
    BOOST_TEST(i("a") == 4);
    BOOST_TEST(i("b") == 3);
}

BOOST_AUTO_TEST_CASE(for_loops_with_break) {
    // s = 0 + 1 + 2 + 3 + 4 = 10, and i ends at 5. A break at i == 7 leaves s = 7, and for(;;)
    // ends when n reaches 10.
    ok("int i; int s = 0; for (i = 0; i < 5; i++) s += i;");
    BOOST_TEST(i("s") == 10);
    BOOST_TEST(i("i") == 5);
    ok("s = 0; for (i = 0; i < 100; i = i + 1) { if (i == 7) break; s++; }");
    BOOST_TEST(i("s") == 7);
    ok("int n = 0; for (;;) { n++; if (n > 9) break ; }");
    BOOST_TEST(i("n") == 10);
    // A break leaves the inner loop only; the loop's own variable retires with it.
    ok("s = 0; for (int j = 0; j < 3; j++) for (int k = 0; k < 10; k++) { if (k == 2) break; s++; }");
    BOOST_TEST(i("s") == 6);
    BOOST_TEST(!variable("j"));
    // Parentheses in the condition and the step still give 4 passes.
    ok("s = 0; for (i = 0; i < (3 + (1)); i += (1)) s++;");
    BOOST_TEST(i("s") == 4);
}

BOOST_AUTO_TEST_CASE(a_runaway_loop_stops_after_100000_chains) {
    m->setListing(false);
    // The machine stops after 100000 instruction chains, so x counts fewer than 100000 passes and
    // ends one ahead of i.
    ok("int i; int x; for (i = 0; i < 1000000; i++) x++;");
    BOOST_TEST(log.contains("stopped machine after 100000 instruction chains"));
    BOOST_TEST(i("x") > 0);
    BOOST_TEST(i("x") < 100000);
    BOOST_TEST(i("x") == i("i") + 1); // the run stopped behind a body, before the next step
}

BOOST_AUTO_TEST_CASE(builtins_and_their_trace) {
    // 8 + 2 + 0 + 0 = 10. paramTest logs its six arguments, with floats shown to two decimals.
    ok("float y; y = pow(2, 3) + pow2(1) + ln(1) + tanh(0); paramTest(1.5, 2, 3.5, 4, 5, 6.5);");
    BOOST_TEST(f("y") == 10.0f);
    BOOST_TEST(log.contains("paramTest( 1.50, 2, 3.50, 4, 5, 6.50 )"));
}

BOOST_AUTO_TEST_CASE(object_paths_resolve_through_the_keyword_table) {
    // The path resolves through the table to the accessor at the head of its list, and element 2
    // is written. "Gain.Volume" and "Mixer.mute" do not resolve.
    ok("Gain[2].Level = 0.25;");
    auto* level = static_cast<ScriptTest::LevelProperty*>(keywords.accessors);
    BOOST_TEST(level->values[2] == 0.25f);
    run("Gain.Volume = 0.5;");
    BOOST_TEST(m->lastError == E::kUnresolvedObject);
    run("float y; y = Mixer.mute(1);");
    BOOST_TEST(m->lastError == E::kUnresolvedObject);
}

namespace {
class ThrowingKeyWords : public ScriptTest::CompilerKeyWords {
public:
    // Every object path throws a string literal.
    PXM_ObjectAccessor* resolveObject(const char*) override { throw "no parameters here"; }
};
} // namespace

// Whatever the keyword table throws ends the block with an error, not the text reader.
BOOST_AUTO_TEST_CASE(a_throwing_keyword_table_fails_the_block_only) {
    // The block opens a brace before the throwing path. The error is logged with the thrown text,
    // the scope depth is back at 0, and a later block without paths compiles with lastError 0.
    ThrowingKeyWords table;
    auto machine = std::make_unique<PX_MachineCompiler>();
    machine->init(&table);
    machine->compileAndRun("{ float x; Gain.Level = 1; } ?>", 1, 0);
    BOOST_TEST(machine->lastError == E::kInternalFailure);
    BOOST_TEST(log.contains("ERROR: the script in Line 1 failed: no parameters here"));
    BOOST_TEST(machine->scopeDepth == 0);
    machine->compileAndRun("float y; y = 2;", 1, 0);
    BOOST_TEST(machine->lastError == 0);
}

BOOST_AUTO_TEST_SUITE_END()
