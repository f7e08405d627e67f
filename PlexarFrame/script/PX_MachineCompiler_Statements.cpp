// The compiler of PX_MachineCompiler, part two: words at the start of a statement: declarations,
// function definitions, "if", "else", "for", "break" and "return". Control statements write their
// branch instructions directly; expressions go through the code generator.
#include "PlexarFrame/script/PX_MachineCompiler.h"

#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/script/KeyWordMan.h"
#include "PlexarFrame/script/PX_CompileError.h"
#include "PlexarFrame/script/PX_MachineOp.h"
#include "PlexarFrame/script/PX_ScriptVariable.h"
#include "PlexarFrame/script/PX_Symbol.h"

#include <cstring>
#include <new>

using Op = PX_MachineOp;
using namespace PX_CompileError;

namespace {

// The type names come first, so word <= kString tells a type name from a control word; each value
// is the index of its spelling in kWords.
enum Word : int32_t { kNoWord = -1, kFloat, kInt, kConst, kString, kIf, kElse, kFor, kBreak, kReturnWord };
const char* const kWords[] = {"float", "int", "const", "string", "if", "else", "for", "break", "return"};

// Makes an exact, case-sensitive match against kWords. The index found is the Word value, and any
// other name gives -1.
int32_t wordOf(const char* name) {
    for (int32_t k = 0; k < static_cast<int32_t>(sizeof kWords / sizeof kWords[0]); ++k) {
        if (std::strcmp(name, kWords[k]) == 0) return k;
    }
    return kNoWord;
}

bool isIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '$' || c == '_';
}

// Digits may follow the first character of a name.
bool isIdentifierChar(char c) {
    return isIdentifierStart(c) || (c >= '0' && c <= '9');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Branch immediates are relative: the target minus the branch's own position. A branch at 10 to 14
// gets 4; a backward branch gets a negative value.
PX_MachineImmediate distance(int32_t from, int32_t to) {
    return PX_MachineImmediate::ofInt(to - from);
}

} // namespace

// Reads the identifier at scriptPosition into name (kMaxNameLength + 1 bytes) and leaves the
// cursor on the character that ends it. Returns its length, or kNameTooLong with the cursor
// left on the identifier.
int32_t PX_MachineCompiler::readName(char* name) {
    // At a character that can't be part of a name, the result is 0, name is empty and the cursor
    // stays put.
    const int32_t start = scriptPosition;
    int32_t end = start;
    while (isIdentifierChar(charAt(end))) ++end;
    const int32_t length = end - start;
    // The copy is clipped at kMaxNameLength characters before the length check, so the error
    // message shows the start of a name that is too long. A name of exactly kMaxNameLength
    // characters is accepted.
    for (int32_t k = 0; k < length && k < kMaxNameLength; ++k) name[k] = charAt(start + k);
    name[length < kMaxNameLength ? length : kMaxNameLength] = 0;
    if (length > kMaxNameLength) {
        PX_STD::print("ERROR: the name %s... has more than %d characters in Line %d\n", name, kMaxNameLength,
                      lineNumber);
        return kNameTooLong;
    }
    scriptPosition = end;
    return length;
}

// Every identifier goes through here. One of the kWords goes to keyword, with elseRegister passed
// on for an "else"; any other name goes to operand.
int32_t PX_MachineCompiler::identifier(Invocation& in, int32_t elseRegister) {
    char name[kMaxNameLength + 1];
    const int32_t length = readName(name);
    if (length < 0) return length;
    const int32_t word = wordOf(name);
    if (word != kNoWord) return keyword(in, word, elseRegister);
    return operand(in, name, length);
}

// Keywords and type names are words of the statement start only.
int32_t PX_MachineCompiler::keyword(Invocation& in, int32_t word, int32_t elseRegister) {
    const bool typeName = word <= kString;
    // Once the statement holds anything, a keyword is an error; the error code depends on whether
    // only increment prefixes came before, as in "++int".
    if (statementBegun(in)) {
        const bool afterIncrement = onlyIncrementPrefixes(in);
        PX_STD::print("ERROR: '%s' in the middle of a statement in Line %d\n", kWords[word], lineNumber);
        if (typeName) return afterIncrement ? kDeclarationAfterPrefix : kTypeNameInStatement;
        return afterIncrement ? kKeywordAfterPrefix : kKeywordInStatement;
    }
    // Top level and scope bodies take every word. Compile_Statement mode, used for the init part
    // of "for", takes only declarations, and other modes take none.
    const bool statements = in.mode == kTopLevel || in.mode == Compile_Scope;
    if (typeName && (statements || in.mode == Compile_Statement)) return declaration(in, word);
    if (!statements) {
        PX_STD::print("ERROR: '%s' can't stand here in Line %d\n", kWords[word], lineNumber);
        return typeName ? kTypeNameInStatement : kKeywordInStatement;
    }
    switch (word) {
    case kIf:
        return ifStatement(in);
    case kElse:
        return elseStatement(in, elseRegister);
    case kFor:
        return forStatement(in);
    case kBreak:
        return breakStatement(in);
    // Type names never reach the switch, so the only word left here is kReturnWord.
    default:
        return returnStatement(in);
    }
}

//--- declarations ---------------------------------------------------------------------------

int32_t PX_MachineCompiler::declaration(Invocation& in, int32_t word) {
    // For "const", the next word must be float, int or string. The word found replaces kConst, and
    // the declaration goes on as if "const" were absent.
    if (word == kConst) {
        // "const" only marks a declaration; the type follows.
        if (!blankAt(scriptPosition)) {
            PX_STD::print("ERROR: 'const' needs a blank behind it in Line %d\n", lineNumber);
            return kTypeNameWithoutBlank;
        }
        scriptPosition = skipBlanks(scriptPosition);
        char type[kMaxNameLength + 1];
        const int32_t start = scriptPosition;
        // readName gives 0 when no name stands here, as in "const 5", which counts as no type.
        word = readName(type) > 0 ? wordOf(type) : kNoWord;
        if (word != kFloat && word != kInt && word != kString) {
            scriptPosition = start;
            PX_STD::print("ERROR: declaration without a type in Line %d\n", lineNumber);
            return kDeclarationWithoutType;
        }
    }
    if (!blankAt(scriptPosition)) {
        PX_STD::print("ERROR: '%s' needs a blank behind it in Line %d\n", kWords[word], lineNumber);
        return kTypeNameWithoutBlank;
    }
    // Strings exist as a type name only: declareVariable refuses them.
    const int32_t type = word == kFloat ? 0 : word == kInt ? 1 : 4;

    // One pass per name in a list such as "int a, b[4], c = 2"; a ',' goes round again.
    for (;;) {
        scriptPosition = skipBlanks(scriptPosition);
        if (!isIdentifierStart(charAt(scriptPosition))) {
            PX_STD::print("ERROR: declaration without a name in Line %d\n", lineNumber);
            return kBadDeclarationSeparator;
        }
        const int32_t nameStart = scriptPosition;
        char name[kMaxNameLength + 1];
        const int32_t length = readName(name);
        if (length < 0) return length;
        // A keyword can't be a variable name, as in "int for".
        if (wordOf(name) != kNoWord) {
            scriptPosition = nameStart;
            PX_STD::print("ERROR: '%s' can't be declared in Line %d\n", name, lineNumber);
            return kKeywordInStatement;
        }
        const char ender = charAt(scriptPosition);
        // A dotted name such as "int a.b" is refused.
        if (ender == '.') {
            PX_STD::print("ERROR: object path in a declaration in Line %d\n", lineNumber);
            return kPathInDeclaration;
        }
        if (findVariable(name, length)) {
            scriptPosition = nameStart;
            PX_STD::print("ERROR: %s is declared already in Line %d\n", name, lineNumber);
            return kRedeclaration;
        }
        // The index behind '(', which may stand straight behind the name or behind one blank; -1
        // when no '(' follows.
        const int32_t parenthesis = ender == '(' ? scriptPosition + 1
                                    : (blankAt(scriptPosition) && charAt(scriptPosition + 1) == '(')
                                        ? scriptPosition + 2
                                        : -1;
        // "type name(" starts a definition only at top level or in a body, and only for a name the
        // keyword table doesn't yet know as a function. Otherwise the '(' ends up in the separator
        // error below.
        if (parenthesis >= 0 && (in.mode == kTopLevel || in.mode == Compile_Scope) &&
            !(keywords && keywords->findFunction(name)))
            return functionDefinition(in, name, type, parenthesis);

        // 0 means a scalar.
        int32_t arrayLength = 0;
        if (ender == '[') {
            const int32_t result = arraySize(&arrayLength);
            if (result < 0) return result;
        } else if (blankAt(scriptPosition) && charAt(skipBlanks(scriptPosition)) == '[') {
            PX_STD::print("ERROR: blanks between %s and '[' in Line %d\n", name, lineNumber);
            return kTextBeforeArraySize;
        }
        // declareVariable returns null when it refuses the declaration, as it does for strings.
        PX_ScriptVariable* variable = declareVariable(name, type, arrayLength, 0);
        if (!variable) {
            PX_STD::print("ERROR: can't declare %s in Line %d\n", name, lineNumber);
            return kDeclarationRefused;
        }
        // The variable remembers the depth it was declared at.
        variable->scopeDepth = scopeDepth;

        scriptPosition = skipBlanks(scriptPosition);
        const char c = charAt(scriptPosition);
        // A last declaration without its ';' ends with the block, as any last statement does.
        if (in.mode == kTopLevel && (c == 0 || (c == '?' && charAt(scriptPosition + 1) == '>')))
            return kContinue;
        // A ',' starts the next name of the same type.
        if (c == ',') {
            ++scriptPosition;
            continue;
        }
        if (c == ';') return endStatement(in);
        // "=" but not "==": an array goes to initialiser, and a scalar becomes the current
        // operand.
        if (c == '=' && charAt(scriptPosition + 1) != '=') {
            if (arrayLength > 0) {
                ++scriptPosition;
                return initialiser(in, variable);
            }
            // The declared name becomes the operand of the assignment the read loop goes on with.
            PX_ExprItem& item = items[itemCount];
            // The cursor stays on '=', so the read loop next sees the assignment operator with the
            // declared variable as its left operand. For example, "float x = 2.5;" declares x and
            // then compiles "x = 2.5".
            item.kind =
                static_cast<uint8_t>(type == 0 ? PX_ExprItem::kFloatVariable : PX_ExprItem::kIntVariable);
            item.value = PX_MachineImmediate::ofPointer(variable);
            return kContinue;
        }
        PX_STD::print("ERROR: %s is followed by '%c' in Line %d\n", name, static_cast<int32_t>(c),
                      lineNumber);
        return kBadDeclarationSeparator;
    }
}

// The size of an array declaration: a decimal number of up to 8 digits between '[' and ']'.
int32_t PX_MachineCompiler::arraySize(int32_t* length) {
    // Steps over '['; blanks may stand on both sides of the digits.
    ++scriptPosition;
    scriptPosition = skipBlanks(scriptPosition);
    int32_t digits = 0;
    int32_t value = 0;
    while (isDigit(charAt(scriptPosition))) {
        // A ninth digit is refused, which keeps value below 10^8 and so within int32_t.
        if (++digits > 8) {
            PX_STD::print("ERROR: array size of more than 8 digits in Line %d\n", lineNumber);
            return kArraySizeNotClosed;
        }
        value = value * 10 + (charAt(scriptPosition) - '0');
        ++scriptPosition;
    }
    // "[]" gives no size.
    if (digits == 0) {
        PX_STD::print("ERROR: array size missing in Line %d\n", lineNumber);
        return kDeclarationRefused;
    }
    scriptPosition = skipBlanks(scriptPosition);
    if (charAt(scriptPosition) != ']') {
        PX_STD::print("ERROR: array size not closed by ']' in Line %d\n", lineNumber);
        return kArraySizeNotClosed;
    }
    ++scriptPosition;
    // "[0]" is refused, after its ']' has been consumed.
    if (value < 1) {
        PX_STD::print("ERROR: array size below 1 in Line %d\n", lineNumber);
        return kArraySizeBelowOne;
    }
    *length = value;
    return kContinue;
}

//--- function definitions -------------------------------------------------------------------

// The main flow jumps over the function's code; calls reach it through its PX_Symbol, which the
// keyword table adopts before the body is compiled so that the body may call itself.
int32_t PX_MachineCompiler::functionDefinition(Invocation& in, const char* name, int32_t type,
                                               int32_t afterParenthesis) {
    PX_STD::print("entering Function definition for '%s'\n", name);
    // Only one definition can be open at a time.
    if (definingFunction) {
        PX_STD::print("ERROR: function %s defined inside the definition of %s in Line %d\n", name,
                      definingFunction->name, lineNumber);
        return kNestedFunctionDefinition;
    }
    // Type 4, a string, can't be returned.
    if (type != 0 && type != 1) {
        PX_STD::print("ERROR: function %s can't return a string in Line %d\n", name, lineNumber);
        return kDeclarationRefused;
    }
    if (!keywords) {
        PX_STD::print("ERROR: no keyword table to hold function %s\n", name);
        return kUnknownFunction;
    }
    // A forward branch with no distance yet. It is patched at the end to jump over the function's
    // code, so the main flow never runs into it.
    const int32_t over = put(Op::kBranch, PX_ExprItem::kControl, 0, 0, {});
    if (over < 0) return over;
    // The symbol's entry point is pc, the instruction right behind that branch.
    auto* symbol = new (std::nothrow) PX_Symbol(name, pc, type == 0 ? 'F' : 'I');
    if (!symbol) {
        PX_STD::print("OUT OF MEMORY ERROR: can't create function %s\n", name);
        return kDeclarationRefused;
    }
    // The open definition is noted; definingAdopted stays false until the keyword table holds the
    // symbol.
    definingFunction = symbol;
    definingAdopted = false;
    // The parameters are declared in a new scope, which is left once the body is compiled.
    enterScope();
    scriptPosition = afterParenthesis;
    skipBlanksAndLines();
    PX_STD::print("gonna Compile_FunctionArgs\n");
    // The parameter list goes through its own nested mode; the symbol has its parameter letters
    // once this returns.
    int32_t result = compileNested(Compile_FunctionArgs, nullptr);
    if (result < 0) return result;

    // The signature is copied into a zero-terminated buffer for printing.
    char signature[PX_Symbol::kSignatureSize + 1] = {};
    std::memcpy(signature, symbol->signature, PX_Symbol::kSignatureSize);
    PX_STD::print("Okay, Symbol '%s' has %d Arguments: %s\n", symbol->name, symbol->getNumParameters(),
                  signature);
    keywords->addSymbol(symbol);
    definingAdopted = true;

    // The body's temporaries start at register 0.
    nextFloatTemp = 0;
    nextIntTemp = 0;
    // A "break" inside the function must not leave it for a loop around the definition.
    const uint8_t outerLoop = inLoop;
    inLoop = 0;
    inFunction = 1;
    // returnStatement asks for this type when it compiles its value.
    functionResultType = type;
    result = compileNested(Compile_Scope, nullptr);
    inFunction = 0;
    inLoop = outerLoop;
    if (result < 0) return result;
    leaveScope();
    // An RTS is added when the body wrote no code or its last instruction isn't one, so control
    // can't run off the end. A body ending in "return x;" already ends with RTS.
    if (pc == symbol->value || code[pc - 1].op != Op::kRTS) {
        if (put(Op::kRTS, PX_ExprItem::kControl, 0, 0, {}) < 0) return kCodeAreaFull;
    }
    // Now that pc is behind the function's code, the jump over it gets its distance.
    code[over].immediate = distance(over, pc);
    definingFunction = nullptr;
    definingAdopted = false;
    return statementBoundary(in);
}

// The parameter list: scalar declarations separated by ',' and closed by ')'.
int32_t PX_MachineCompiler::functionArguments(PX_Symbol* symbol) {
    // There is no open definition to hold the parameters.
    if (!symbol) {
        PX_STD::print("ERROR: parameters without a function in Line %d\n", lineNumber);
        return kParameterWithoutFunction;
    }
    // k counts the parameters read. ')' is taken as an empty list only before the first one, so
    // "f()" is accepted and "f(int a, )" is not.
    for (int32_t k = 0;; ++k) {
        skipBlanksAndLines();
        const char c = charAt(scriptPosition);
        if (c == 0) {
            PX_STD::print("ERROR: the script ends inside the parameters of %s\n", symbol->name);
            return kEndInsideBody;
        }
        if (k == 0 && c == ')') {
            ++scriptPosition;
            return kContinue;
        }
        char word[kMaxNameLength + 1];
        // Each parameter is "float" or "int", then a blank, then a name.
        const int32_t typeLength = isIdentifierStart(c) ? readName(word) : 0;
        const int32_t type = typeLength > 0 ? wordOf(word) : kNoWord;
        if ((type != kFloat && type != kInt) || !blankAt(scriptPosition)) {
            PX_STD::print("parsing into Compile_FunctionArgs: '%c' '%c'\n", static_cast<int32_t>(c),
                          static_cast<int32_t>(charAt(scriptPosition + 1)));
            // A name that is too long passes on readName's error; every other shape is a malformed
            // list.
            return typeLength < 0 ? typeLength : kMalformedParameterList;
        }
        scriptPosition = skipBlanks(scriptPosition);
        char name[kMaxNameLength + 1];
        const int32_t nameStart = scriptPosition;
        const int32_t length = isIdentifierStart(charAt(scriptPosition)) ? readName(name) : 0;
        if (length < 0) return length;
        if (length == 0 || wordOf(name) != kNoWord) {
            PX_STD::print("parsing into Compile_FunctionArgs: '%c' '%c'\n",
                          static_cast<int32_t>(charAt(scriptPosition)),
                          static_cast<int32_t>(charAt(scriptPosition + 1)));
            return kMalformedParameterList;
        }
        if (findVariable(name, length)) {
            scriptPosition = nameStart;
            PX_STD::print("ERROR: %s is declared already in Line %d\n", name, lineNumber);
            return kRedeclaration;
        }
        // Blanks and line breaks may stand between the name and its separator.
        skipBlanksAndLines();
        // Only scalars can be parameters.
        if (charAt(scriptPosition) == '[') {
            PX_STD::print("ERROR: array parameter %s of %s in Line %d\n", name, symbol->name, lineNumber);
            return kMalformedParameterList;
        }
        PX_ScriptVariable* variable = declareVariable(name, type == kFloat ? 0 : 1, 0, 0);
        if (!variable) return kDeclarationRefused;
        variable->scopeDepth = scopeDepth;
        // The parameter's letter and variable go into the symbol's signature in order.
        if (!symbol->addParameter(type == kFloat ? 'F' : 'I', variable)) return kMalformedParameterList;
        const char separator = charAt(scriptPosition);
        if (separator == 0) {
            PX_STD::print("ERROR: the script ends inside the parameters of %s\n", symbol->name);
            return kEndInsideBody;
        }
        if (separator == ',') {
            ++scriptPosition;
            continue;
        }
        if (separator == ')') {
            ++scriptPosition;
            return kContinue;
        }
        PX_STD::print("ugh, strange end of FunctionArgs definition: '%c' '%c' in line %d\n",
                      static_cast<int32_t>(separator), static_cast<int32_t>(charAt(scriptPosition + 1)),
                      lineNumber);
        return kMalformedParameterList;
    }
}

//--- control statements ---------------------------------------------------------------------

// "if" and "for" take their '(' right behind the word or behind one blank: "if  (x)" fails, as
// it always has.
int32_t PX_MachineCompiler::openingParenthesis() const {
    if (charAt(scriptPosition) == '(') return scriptPosition + 1;
    if (blankAt(scriptPosition) && charAt(scriptPosition + 1) == '(') return scriptPosition + 2;
    return -1;
}

// The body ends by setting the condition register to 1, so that an "else" behind it, which
// tests the same register, runs exactly when the body did not.
int32_t PX_MachineCompiler::ifStatement(Invocation& in) {
    const int32_t open = openingParenthesis();
    if (open < 0) {
        PX_STD::print("ERROR: 'if' not followed by '(' in Line %d\n", lineNumber);
        return kKeywordWithoutParenthesis;
    }
    scriptPosition = open;
    PX_ResultRequest request[2] = {{PX_ResultRequest::kInt, -1}, {PX_ResultRequest::kEnd, -1}};
    // The condition is asked for as an int in Compile_Parenthesis mode.
    int32_t result = compileNested(Compile_Parenthesis, request);
    if (result < 0) return result;
    const int32_t condition = request[0].registerNumber;
    // Jumps over the body when the condition register is 0; the distance is filled in once the
    // body is compiled.
    const int32_t branch = put(Op::kBranchFalse, PX_ExprItem::kControl, condition, 0, {});
    if (branch < 0) return branch;
    result = compileNested(Compile_Scope, nullptr);
    if (result < 0) return result;
    if (put(Op::kLoadConstI, PX_ExprItem::kControl, condition, 0, PX_MachineImmediate::ofInt(1)) < 0)
        return kCodeAreaFull;
    // The false branch lands behind the load of 1, so the register keeps 0 and an else will run.
    // For example, with the branch at 20, the body at 21 to 29 and the load at 30, pc is 31 and
    // the distance is 11.
    code[branch].immediate = distance(branch, pc);
    PX_STD::print("if not taken branches %d ByteCodes to to %d\n", pc - branch, pc);
    // Noted in the invocation so that a following else tests this register.
    in.ifRegister = condition;
    in.statementPc = pc;
    // A body in Compile_Scope holds the whole statement, its "else" included.
    if (in.mode == Compile_Scope && scopeDepth == in.startDepth && !nextWordIsElse(scriptPosition))
        return kReturn;
    return kContinue;
}

int32_t PX_MachineCompiler::elseStatement(Invocation& in, int32_t condition) {
    // A negative register means no if stands before this else.
    if (condition < 0) {
        PX_STD::print("ERROR: 'else' without 'if' in Line %d\n", lineNumber);
        return kElseWithoutIf;
    }
    // Jumps over the else body when the if body ran, which left 1 in the register.
    const int32_t branch = put(Op::kBranchTrue, PX_ExprItem::kControl, condition, 0, {});
    if (branch < 0) return branch;
    const int32_t result = compileNested(Compile_Scope, nullptr);
    if (result < 0) return result;
    code[branch].immediate = distance(branch, pc);
    PX_STD::print("if taken branches else %d ByteCodes to to %d\n", pc - branch, pc);
    return statementBoundary(in);
}

// for (init; condition; step) body: the step is compiled behind the body, read from its place
// in the text with its closing ')' read as ';'. An empty condition is always true.
int32_t PX_MachineCompiler::forStatement(Invocation& in) {
    const int32_t open = openingParenthesis();
    if (open < 0) {
        PX_STD::print("ERROR: 'for' not followed by '(' in Line %d\n", lineNumber);
        return kKeywordWithoutParenthesis;
    }
    PX_STD::print("Starting FOR in line %d\n", lineNumber);
    scriptPosition = open;
    // The outer loop flag is kept so that a loop inside a loop restores it.
    const uint8_t outerLoop = inLoop;
    inLoop = 1;
    // The scope makes names declared in the init part local to the loop.
    enterScope();

    // The init part is compiled first, in the mode that allows a declaration.
    int32_t result = compileNested(Compile_Statement, nullptr);
    if (result < 0) return result;
    // The back branch at the end returns here, so the condition is evaluated before every pass.
    const int32_t conditionStart = pc;
    PX_ResultRequest request[2] = {{PX_ResultRequest::kInt, -1}, {PX_ResultRequest::kEnd, -1}};
    result = compileNested(Compile_Value, request);
    if (result < 0) return result;
    int32_t exit = -1;
    // With an empty condition, no register is reported and no exit branch is written.
    if (request[0].registerNumber >= 0) {
        exit = put(Op::kBranchFalse, PX_ExprItem::kControl, request[0].registerNumber, 0, {});
        if (exit < 0) return exit;
    }

    // The step is only scanned here: the scan counts its line breaks and stops at the ')' that
    // closes the "for", passing over parentheses nested inside. In "(i = 0; i < n; i = f(i))
    // body", it stops at the last ')'.
    const int32_t stepStart = scriptPosition;
    const int32_t stepLine = lineNumber;
    int32_t stepEnd = stepStart;
    int32_t stepLines = 0;
    for (int32_t depth = 0;; ++stepEnd) {
        const char c = charAt(stepEnd);
        if (c == 0) {
            PX_STD::print("ERROR: the 'for' step in Line %d is not closed\n", lineNumber);
            return kEndInsideBody;
        }
        // "\r\n" counts as one line break, as does a lone '\r' or '\n'.
        if (c == '\n' || (c == '\r' && charAt(stepEnd + 1) != '\n')) ++stepLines;
        if (c == '(') ++depth;
        if (c == ')' && depth-- == 0) break;
    }
    if (stepEnd - stepStart > kMaxForStep) {
        PX_STD::print("ERROR: the 'for' step in Line %d is longer than %d characters\n", lineNumber,
                      kMaxForStep);
        return kForStepTooLong;
    }
    // The body starts behind the ')', with lineNumber moved past the step's lines.
    scriptPosition = stepEnd + 1;
    lineNumber += stepLines;

    const int32_t bodyStart = pc;
    result = compileNested(Compile_Scope, nullptr);
    if (result < 0) return result;

    // The position where the body ended is kept, so that reading resumes there after the step.
    const int32_t afterBody = scriptPosition;
    const int32_t lineAfterBody = lineNumber;
    scriptPosition = stepStart;
    lineNumber = stepLine;
    // While the step compiles, the character at stepEnd, its closing ')', is read as ';'.
    overridePosition = stepEnd;
    overrideCharacter = ';';
    result = compileNested(Compile_Value, nullptr);
    overridePosition = -1;
    if (result < 0) return result;
    // The step must end exactly at that ')'; stopping earlier means a ';' stood inside it.
    if (scriptPosition != stepEnd + 1) {
        PX_STD::print("ERROR: ';' inside the 'for' step in Line %d\n", lineNumber);
        return kSemicolonInsideExpression;
    }
    scriptPosition = afterBody;
    lineNumber = lineAfterBody;

    // The backward branch to the condition; its distance is taken from pc, where this branch
    // lands, so it is negative.
    const int32_t back = put(Op::kBranch, PX_ExprItem::kControl, 0, 0, distance(pc, conditionStart));
    if (back < 0) return back;
    const int32_t end = pc;
    // A false condition leaves the loop to just behind the back branch.
    if (exit >= 0) code[exit].immediate = distance(exit, end);
    // Loops inside have resolved their own breaks; functions inside have none.
    for (int32_t k = bodyStart; k < end; ++k) {
        PX_MachineInstruction& instruction = code[k];
        // A kBranch of kind kEmpty is a break not yet resolved. It gets the distance to the loop's
        // end and kind kControl, so that an outer loop won't patch it again.
        if (instruction.kind == PX_ExprItem::kEmpty && instruction.op == Op::kBranch) {
            instruction.immediate = distance(k, end);
            instruction.kind = PX_ExprItem::kControl;
        }
    }
    // Leaves the loop's scope; the outer loop flag is then restored.
    leaveScope();
    inLoop = outerLoop;
    PX_STD::print("Finished FOR in line %d\n", lineNumber);
    return statementBoundary(in);
}

int32_t PX_MachineCompiler::breakStatement(Invocation& in) {
    // A break is accepted only as a statement of a body.
    if (in.mode != Compile_Scope) {
        PX_STD::print("ERROR: 'break' outside a body in Line %d\n", lineNumber);
        return kBreakOutsideBody;
    }
    if (!inLoop) {
        PX_STD::print("ERROR: 'break' outside a loop in Line %d\n", lineNumber);
        return kBreakOutsideLoop;
    }
    // The ';' may stand straight behind "break" or behind one blank.
    if (charAt(scriptPosition) == ';')
        scriptPosition += 1;
    else if (blankAt(scriptPosition) && charAt(scriptPosition + 1) == ';')
        scriptPosition += 2;
    else {
        PX_STD::print("ERROR: 'break' not followed by ';' in Line %d\n", lineNumber);
        return kBreakWithoutSemicolon;
    }
    // The branch has kind kEmpty and no distance; the enclosing forStatement finds it by that kind
    // and patches it.
    if (put(Op::kBranch, PX_ExprItem::kEmpty, 0, 0, {}) < 0) return kCodeAreaFull;
    return statementBoundary(in);
}

// The call copies a function's result from temporary 0 of its type, so the value is moved there
// whatever register the expression left it in.
int32_t PX_MachineCompiler::returnStatement(Invocation& in) {
    if (!inFunction) {
        PX_STD::print("ERROR: 'return' outside a function in Line %d\n", lineNumber);
        return kReturnOutsideFunction;
    }
    // The value is asked for with the function's own result type.
    PX_ResultRequest request[2] = {{functionResultType, -1}, {PX_ResultRequest::kEnd, -1}};
    const int32_t result = compileNested(Compile_Value, request);
    if (result < 0) return result;
    const int32_t value = request[0].registerNumber;
    // No register means the return had no value, as in "return;".
    if (value < 0) {
        PX_STD::print("ERROR: 'return' without a value in Line %d\n", lineNumber);
        return kIncompleteExpression;
    }
    const bool isInt = functionResultType != PX_ResultRequest::kFloat;
    // The move, float or int by its +1 variant, is skipped when the value is already in temporary
    // 0.
    if (value != 0 && put(Op::kMove + (isInt ? 1 : 0), functionResultType, 0, value, {}) < 0)
        return kCodeAreaFull;
    // Returns as soon as the value is in place.
    if (put(Op::kRTS, PX_ExprItem::kControl, 0, 0, {}) < 0) return kCodeAreaFull;
    if (in.mode == Compile_Scope && scopeDepth == in.startDepth)
        PX_STD::print("returning from Compile_Scope after RETURN(); in line %d\n", lineNumber);
    return statementBoundary(in);
}
