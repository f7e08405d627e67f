// Scripts come from preset files anyone can write: each malformed script below is refused with
// its error code, runs nothing, overruns nothing (the test program runs under the sanitizers)
// and leaves a machine that compiles the next block.
#include "tests/script/ScriptCompilerKit.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

using ScriptTest::Script;
namespace E = PX_CompileError;

namespace {

// Concatenates times copies of text; a count of zero or below gives an empty string.
std::string repeat(const std::string& text, int times) {
    std::string all;
    for (int k = 0; k < times; ++k) all += text;
    return all;
}

// One malformed script with the error code the compiler must report for it.
struct Case {
    std::string script;
    int32_t code;
};

// name32 is one character past the 31 an identifier holds. In the path case each part31 fits
// alone, but four "part." pieces plus a last part make 4 * 32 + 31 = 159 characters, so the whole
// path is refused as too long rather than any one part. Nine dotted parts, with or without
// subscripts, are refused as too many parts. The repeat counts for nesting, items and temporaries
// are chosen to pass the compiler's limits, and 9000 copies of "x=1;" fill the code area.
std::vector<Case> malformedScripts() {
    const std::string name32(32, 'n');
    const std::string part31(31, 'p');
    return {
        // unterminated blocks, bodies and expressions
        {"{ float x; x = 1;", E::kEndInsideBody},
        {"{ float x; x = 1; ?>", E::kEndInsideBody},
        {"float f(float a) { return a;", E::kEndInsideBody},
        {"float f(float a", E::kEndInsideBody},
        {"float x; x = (1 + 2", E::kEndInsideBody},
        {"float x; if (x) ?>", E::kEndInsideBody},
        {"int i; for (i = 0; i < 3; i++", E::kEndInsideBody},
        // unknown names and bad calls
        {"y = 3;", E::kUnknownFunction},
        {"float x; x = nope(1);", E::kUnknownFunction},
        {"float x; x = foo 3;", E::kNumberAfterUnknownName},
        {"float x; x = main();", E::kBadSignatureLetter},
        {"float x; x = sin((1));", E::kMalformedCall},
        {"float x; x = sin  (1);", E::kMalformedCall},
        {"float x; x = sin(1, 2);", E::kWrongArgumentCount},
        {"float x; x = max(1);", E::kWrongArgumentCount},
        {"Nope.Level = 1;", E::kUnresolvedObject},
        // over-long names and paths, too many path parts
        {name32 + " = 1;", E::kNameTooLong},
        {"float " + name32 + ";", E::kNameTooLong},
        {"Gain." + name32 + " = 1;", E::kNameTooLong},
        {repeat(part31 + ".", 4) + part31 + " = 1;", E::kNameTooLong},
        {"A.B.C.D.E.F.G.H.I = 1;", E::kTooManyPathParts},
        {"A[1].B[2].C.D.E.F.G.H[3].I = 1;", E::kTooManyPathParts},
        // nesting deeper than the compiler goes
        {"float x; x = " + repeat("(", 200) + "1" + repeat(")", 200) + ";", E::kNestingTooDeep},
        {"float x; " + repeat("if (1) ", 100) + "x = 1;", E::kNestingTooDeep},
        {"float x; x = " + repeat("sin(", 100) + "1" + repeat(")", 100) + ";", E::kNestingTooDeep},
        // statements that need more than the machine holds
        {"float x; x = " + repeat("1 + ", 130) + "1;", E::kTooManyItems},
        {"int a[2]; int x; x = a[0]" + repeat(" + a[0]", 70) + ";", E::kTooManyIntTemporaries},
        {"float x; x = sin(1)" + repeat(" + sin(1)", 126) + ";", E::kTooManyFloatTemporaries},
        {"float g(float v) { return v; } float x; x = (1.0)" + repeat(" + (1.0)", 32) + " + g(1);",
         E::kTooManyPendingValues},
        {"float x;" + repeat("x=1;", 9000), E::kCodeAreaFull},
        // the listed errors
        {"if  (x) y = 5;", E::kKeywordWithoutParenthesis},
        {"float x; x = 1.2.3;", E::kSecondDecimalPoint},
        {"float x; x = 2f;", E::kFloatSuffixWithoutPoint},
        {"float x; x = Gain.3;", E::kNumberInPath},
        {"float Gain.Level;", E::kPathInDeclaration},
        {"float x; x = 1; float y; int x;", E::kRedeclaration},
        {"float x; float f(float x) { return x; }", E::kRedeclaration},
        {"float;", E::kTypeNameWithoutBlank},
        {"float a [3];", E::kTextBeforeArraySize},
        {"float a[0];", E::kArraySizeBelowOne},
        {"const x;", E::kDeclarationWithoutType},
        {"string s;", E::kDeclarationRefused},
        {"float a[];", E::kDeclarationRefused},
        {"float a[100000];", E::kDeclarationRefused},
        {"float x; x = 1];", E::kIndexCloseOutsideIndex},
        {"float x; x = Gain.(1);", E::kParenthesisInPath},
        {"float x; x = x (1);", E::kParenthesisAfterOperand},
        {"float a[2]; float y; y = a;", E::kWholeArrayOutsideArguments},
        {"float a[2]; float y; y = a + 1;", E::kWholeArrayOutsideArguments},
        {"float a[2]; float y; y = sin(a);", E::kWholeArrayOutsideArguments},
        {"float x; x = 1);", E::kCloseParenthesisOutside},
        {"float x; x = . ;", E::kDotOutsidePath},
        {"Gain. = 1;", E::kPathWithoutSecondPart},
        {"Gain[1] = 2;", E::kPathSubscriptWithoutPart},
        {"float x; x = (1;", E::kSemicolonInsideExpression},
        {"float x; x = 3++;", E::kIncrementNotAssignable},
        {"float x; x = + 1;", E::kPlusWithoutOperand},
        {"float x; 3 = x;", E::kAssignmentNotAssignable},
        {"float x; float y; x + y = 1;", E::kAssignmentNotAssignable},
        {"float x; x = -x = 2;", E::kAssignmentNotAssignable},
        {"float x; x = * 2;", E::kTimesWithoutOperand},
        {"float x; x = / 2;", E::kDivideWithoutOperand},
        {"float x; x = 1 {", E::kBraceOpenInStatement},
        {"float x; x = 1; }", E::kBraceCloseInStatement},
        {"float x; if (x) }", E::kBraceCloseInStatement},
        {"float x; x = 1, 2;", E::kCommaOutsideList},
        {"float a = 1, b = 2;", E::kCommaOutsideList},
        {"float a[3] = {1, , 2};", E::kInitialiserWithoutValue},
        {"float a[3] = 5;", E::kInitialiserWithoutValue},
        {"= 3;", E::kAssignmentWithoutOperand},
        {"++float x;", E::kDeclarationAfterPrefix},
        {"++if (1) ;", E::kKeywordAfterPrefix},
        {"float x; x = 1 + if", E::kKeywordInStatement},
        {"float a[123456789];", E::kArraySizeNotClosed},
        {"float a[3;", E::kArraySizeNotClosed},
        {"float x y;", E::kBadDeclarationSeparator},
        {"float a[2] = {1, 2, 3};", E::kTooManyInitialisers},
        {"float x; x = ();", E::kParenthesesWithoutValue},
        {"float x; x = 1; else x = 2;", E::kElseWithoutIf},
        {"float x; x = 3 !;", E::kNotAfterOperand},
        {"int i; for (i = 0; i < 2; i = i" + repeat(" + 0", 30) + ") i++;", E::kForStepTooLong},
        {"int i; for (i = 0; i < 2; i++; i--) i++;", E::kSemicolonInsideExpression},
        {"int i; for (i = 0; i < 2; i++) break i;", E::kBreakWithoutSemicolon},
        {"break;", E::kBreakOutsideBody},
        {"if (1) break;", E::kBreakOutsideLoop},
        {"int i; for (i = 0; i < 2; i++) { float f() { break; } }", E::kBreakOutsideLoop},
        {"float f() { float g() { return 1; } return 2; }", E::kNestedFunctionDefinition},
        {"float f(float a[2]) { return 1; }", E::kMalformedParameterList},
        {"float f(float a b) { return 1; }", E::kMalformedParameterList},
        {"float f(a) { return 1; }", E::kMalformedParameterList},
        {"return 1;", E::kReturnOutsideFunction},
        {"float f(float a) { return; }", E::kIncompleteExpression},
        {"float x; x = 1 +;", E::kIncompleteExpression},
        {"float x; x = 1 2;", E::kIncompleteExpression},
        {"float x; x = == 2;", E::kIncompleteExpression},
        {"float x; x = sin(1,);", E::kIncompleteExpression},
    };
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_MachineCompiler_Malformed)

BOOST_AUTO_TEST_CASE(each_malformed_script_yields_its_error) {
    // Each case gets a fresh Script, so no symbol, scope or error from an earlier case can change
    // the result of the next.
    for (const Case& c : malformedScripts()) {
        Script s;
        // run answers the position where reading stopped, which must lie between 0 and the
        // script's length whatever the error.
        const int32_t end = s.run(c.script);
        // Only the first 60 characters label a failure, which keeps the 9000-statement case
        // readable in the report.
        const std::string shown = c.script.substr(0, 60);
        BOOST_TEST(s.m->lastError == c.code, shown);
        BOOST_TEST(s.log.contains("Error in Line 1: Code " + std::to_string(c.code)), shown);
        BOOST_TEST(end >= 0, shown);
        BOOST_TEST(end <= static_cast<int32_t>(c.script.size()), shown);
        // Nothing is left open, and the machine compiles and runs the next block (unless its code
        // area is full).
        BOOST_TEST(s.m->scopeDepth == 0, shown);
        // Scripts such as "float f(float a" stop inside a function definition; the compiler must
        // drop that state on error, or the next block would be read as part of the body.
        BOOST_TEST(!s.m->definingFunction, shown);
        // After the code area is full no further block can be compiled, so the follow-up check is
        // skipped for that case only.
        if (c.code == E::kCodeAreaFull) continue;
        // The follow-up runs on the same machine, proving the error left it usable.
        s.run("int after_error; after_error = 7;");
        BOOST_TEST(s.m->lastError == 0, shown);
        const PX_ScriptVariable* after = s.variable("after_error");
        // The null check sits inside the parenthesised condition so a missing variable fails the
        // test instead of dereferencing null.
        BOOST_TEST((after && s.m->intVariables[after->slot] == 7), shown);
    }
}

// Texts of any byte, cut anywhere: whatever the compiler says, it reads nothing past the end.
BOOST_AUTO_TEST_CASE(every_prefix_of_a_script_is_read_safely) {
    // The script touches most of the grammar: an array initialiser, a recursive function with if
    // and else, a for loop, indexed object paths, a method call, a block comment, pre and post
    // increments and the end marker.
    const std::string script =
        "float a[3] = {1, 2.5, 3}; int n; float f(float v, int k) { if (v > k) return v; "
        "else return f(v + 1, k); }\nfor (n = 0; n < 3; n++) { a[n] = f(a[n], 4) * -2; "
        "Gain[n].Level = Mixer.scale(a[n], n); }\n/* c */ n = n++ + ++n; ?>";
    // Lengths run from 0 (the empty text) up to the whole script, so every cut point is tried
    // once.
    for (size_t length = 0; length <= script.size(); ++length) {
        Script s;
        // Listing is turned off so the several hundred compiles do not fill the log with
        // instruction listings.
        s.m->setListing(false);
        const std::string prefix = script.substr(0, length);
        const int32_t end = s.run(prefix);
        // A cut script may fail with any error, but the position reported must never pass the end
        // of the bytes given.
        BOOST_TEST(end <= static_cast<int32_t>(length));
        BOOST_TEST(s.m->scopeDepth == 0);
    }
    // The uncut script must compile and run without error, so the prefixes above are cuts of a
    // valid text.
    Script s;
    s.ok(script);
}

BOOST_AUTO_TEST_CASE(deep_recursion_of_script_functions_is_stopped_at_run_time) {
    Script s;
    // r calls itself with no end, so the run stops before the assignment to q completes and q
    // keeps its initial 5.
    s.ok("int r(int n) { return r(n + 1); } int q = 5; q = r(0);");
    BOOST_TEST(s.log.contains("ERROR function r nests deeper than 128 calls, machine stopped"));
    BOOST_TEST(s.i("q") == 5);
}

BOOST_AUTO_TEST_SUITE_END()
