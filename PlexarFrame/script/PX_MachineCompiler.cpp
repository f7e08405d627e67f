// The compiler of PX_MachineCompiler, part one: the entry point, the character reader and the
// punctuation. Statements are read in PX_MachineCompiler_Statements.cpp, operands in
// PX_MachineCompiler_Operands.cpp, and expressions are written in PX_MachineCompiler_Expr.cpp.
// The compiler reads a script block in one pass, character by character, and never reads past
// the block's end: every read goes through charAt, which answers 0 there.
#include "PlexarFrame/script/PX_MachineCompiler.h"

#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/script/KeyWordMan.h"
#include "PlexarFrame/script/PX_CompileError.h"
#include "PlexarFrame/script/PX_MachineOp.h"
#include "PlexarFrame/script/PX_ScriptVariable.h"
#include "PlexarFrame/script/PX_Symbol.h"

#include <cstring>
#include <exception>

using Op = PX_MachineOp;
using namespace PX_CompileError;

namespace {

// Letters, '$' and '_' begin a name; digits are left out so that a leading digit goes to the
// number reader, and nextWordIsElse also uses this to see where a word ends.
bool isIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '$' || c == '_';
}

// ASCII digits only; a leading '.' counts as a number only when a digit follows it.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// CR and LF are each a break here; newLine decides whether two of them form a single break.
bool isLineBreak(char c) {
    return c == '\n' || c == '\r';
}

} // namespace

//--- entry points ---------------------------------------------------------------------------

int32_t PX_MachineCompiler::compileAndRun(const char* text, int32_t firstLine, int32_t endOffset) {
    // Cleared on every call, so a block that compiles leaves 0 and only a failed compile sets it
    // again.
    lastError = 0;
    // With no text, nothing is compiled or run and no characters count as consumed.
    if (!text) {
        PX_STD::print("ERROR: no script text to compile\n");
        return 0;
    }
    // The caller's text is never written: the cut at endOffset is kept as the text's length.
    size_t length = strnlen(text, static_cast<size_t>(INT32_MAX));
    // A positive endOffset shorter than the text cuts it there; 0, a negative value or one past
    // the end keeps the whole text. Example: 100 characters with endOffset 40 give scriptLength
    // 40, so charAt(40) answers 0 and the read loop sees the end of the block.
    if (endOffset > 0 && static_cast<size_t>(endOffset) < length) length = static_cast<size_t>(endOffset);
    scriptText = text;
    scriptLength = static_cast<int32_t>(length);
    // No character override carries over from an earlier block.
    overridePosition = -1;

    // This block's code is appended at the current pc, and run executes from start. The scope
    // depth is saved so a failed block can close exactly the scopes it opened.
    const int32_t start = pc;
    const int32_t depth = scopeDepth;
    lineNumber = firstLine;
    scriptPosition = 0;
    // Every item is set to empty, not just the first, so nothing from an earlier block can be read
    // as an operand.
    for (int32_t k = 0; k < kMaxItems; ++k) clearItem(k);
    itemCount = 0;
    nesting = 0;

    // Nothing a keyword table, an accessor or an allocation throws goes on to the text reader.
    int32_t result = kInternalFailure;
    int32_t end = -1;
    try {
        result = compileNested(kTopLevel, nullptr);
        // Each top-level block ends with an end-of-line marker carrying the last line number; a
        // full code area turns into kCodeAreaFull.
        if (result >= 0 &&
            put(Op::kEndOfLine, PX_ExprItem::kControl, 0, 0, PX_MachineImmediate::ofInt(lineNumber)) < 0)
            result = kCodeAreaFull;
        if (result >= 0) {
            // end is taken before placeStop, so once pc is set back to end the next block's code
            // starts at end.
            end = pc;
            placeStop();
            run(start, end);
        }
    } catch (const char* message) {
        PX_STD::print("ERROR: the script in Line %d failed: %s\n", lineNumber, message);
    } catch (const std::exception& e) {
        PX_STD::print("ERROR: the script in Line %d failed: %s\n", lineNumber, e.what());
    } catch (...) {
        PX_STD::print("ERROR: the script in Line %d failed\n", lineNumber);
    }
    // A run cut short still leaves the next block's code behind this one.
    if (end >= 0) pc = end;
    // The error is logged with the line the reader had reached, which may be past the statement
    // that caused it.
    if (result < 0) {
        lastError = result;
        PX_STD::print("Error in Line %d: Code %d\n", lineNumber, result);
        abandonCompile(depth);
    }
    // The caller's pointer is not kept past this call; from now on charAt answers 0 everywhere.
    scriptText = nullptr;
    scriptLength = 0;
    // This is the position the reader stopped at, so it is returned on failure too.
    return scriptPosition;
}

int32_t PX_MachineCompiler::compile(const char* text, int32_t mode, PX_ResultRequest* request) {
    if (!text) {
        PX_STD::print("ERROR: no script text to compile\n");
        return kEndInsideBody;
    }
    // A nested call on the same text keeps the length compileAndRun cut at endOffset. Only a new
    // text, or a call with nothing in progress, measures the length again up to the terminator.
    if (nesting == 0 || text != scriptText) {
        scriptText = text;
        scriptLength = static_cast<int32_t>(strnlen(text, static_cast<size_t>(INT32_MAX)));
    }
    return compileNested(mode, request);
}

// Every mode passes through here, so the nesting limit and the item bookkeeping apply to
// parentheses, indices, argument lists and bodies alike.
int32_t PX_MachineCompiler::compileNested(int32_t mode, PX_ResultRequest* request) {
    // Every invocation costs native stack; text from outside must not choose how much.
    if (nesting >= kMaxNesting) {
        PX_STD::print("ERROR: the script nests deeper than %d levels in Line %d\n", kMaxNesting, lineNumber);
        return kNestingTooDeep;
    }
    // The early return above does not increment, so each increment here has exactly one decrement
    // after the read.
    ++nesting;
    Invocation in;
    in.mode = mode;
    in.request = request;
    in.start = scriptPosition;
    in.startDepth = scopeDepth;
    // statementPc marks where the current statement's code began, so an unfinished statement can
    // be dropped by rewinding pc to it.
    in.statementPc = pc;
    // Only the top level resets temporaries and function or loop state. Nested invocations share
    // them with the statement they sit in.
    if (mode == kTopLevel) {
        itemCount = 0;
        nextFloatTemp = 0;
        nextIntTemp = 0;
        inFunction = 0;
        inLoop = 0;
        definingFunction = nullptr;
    }
    // A nested invocation appends its items behind the caller's in the shared items array. For
    // example, the inside of "a*(b+c)" starts at the item after "a*".
    in.first = itemCount;
    in.argumentStart = itemCount;
    clearItem(itemCount);
    // argumentCount is set again only for argument and initialiser lists, so callers of other
    // modes see 0.
    argumentCount = 0;

    // Parameter lists of a function being defined are read by functionArguments; every other mode
    // uses the character loop.
    const int32_t result = mode == Compile_FunctionArgs ? functionArguments(definingFunction) : readLoop(in);
    --nesting;
    if (result < 0) return result;
    if (mode == Compile_Arguments || mode == Compile_Initialiser) argumentCount = in.arguments;
    // On success, the result is the number of characters this invocation consumed, counted from
    // its own start.
    return scriptPosition - in.start;
}

// After a compile error: closes the scopes the block opened, drops a function whose definition
// did not end, and leaves the machine ready for the next block.
void PX_MachineCompiler::abandonCompile(int32_t startDepth) {
    overridePosition = -1;
    // leaveScope returning false also ends the loop, so a scope that cannot be left does not cause
    // an endless loop.
    while (scopeDepth > startDepth && leaveScope()) {}
    if (definingFunction) {
        PX_Symbol* symbol = definingFunction;
        definingFunction = nullptr;
        // A symbol the keyword table never adopted belongs to the compiler and can be deleted
        // directly.
        bool unlinked = !definingAdopted;
        if (definingAdopted && keywords) {
            // The walk goes through the link pointers, so the head of the list and a later entry
            // are unlinked the same way.
            for (PX_Symbol** link = &keywords->symbols; *link; link = &(*link)->next) {
                if (*link != symbol) continue;
                *link = symbol->next;
                symbol->next = nullptr;
                unlinked = true;
                break;
            }
        }
        if (unlinked) {
            delete symbol;
        } else {
            // The keyword table keeps it somewhere of its own: leave it there, but uncallable.
            symbol->count = 0;
            symbol->value = -1;
        }
    }
    definingAdopted = false;
    inFunction = 0;
    inLoop = 0;
    itemCount = 0;
    clearItem(0);
    nextFloatTemp = 0;
    nextIntTemp = 0;
    // The next block starts at nesting 0, even though this error returned from deep inside nested
    // invocations.
    nesting = 0;
    initialiserTarget = nullptr;
}

//--- characters -----------------------------------------------------------------------------

char PX_MachineCompiler::charAt(int32_t position) const {
    // Returning 0 before the start, past the (possibly cut) length, or with no text is what ends
    // every loop in the reader.
    if (position < 0 || position >= scriptLength || !scriptText) return 0;
    // One position can be read as a different character without writing into the caller's text.
    if (position == overridePosition) return overrideCharacter;
    return scriptText[position];
}

// Only spaces and tabs count as blanks; line breaks are handled separately so that lines are
// counted.
bool PX_MachineCompiler::blankAt(int32_t position) const {
    const char c = charAt(position);
    return c == ' ' || c == '\t';
}

// This only reads ahead: it returns the first non-blank position and leaves scriptPosition
// unchanged.
int32_t PX_MachineCompiler::skipBlanks(int32_t position) const {
    while (blankAt(position)) ++position;
    return position;
}

void PX_MachineCompiler::skipBlanksAndLines() {
    for (;;) {
        const char c = charAt(scriptPosition);
        if (c == ' ' || c == '\t')
            ++scriptPosition;
        else if (isLineBreak(c))
            newLine();
        else
            return;
    }
}

// A CR LF or LF CR pair is one line break.
void PX_MachineCompiler::newLine() {
    const char c = charAt(scriptPosition);
    const char n = charAt(scriptPosition + 1);
    ++lineNumber;
    // "\r\n" or "\n\r" advance by 2 and count one line; "\n\n" has n equal to c, so it advances by
    // 1 and the second break counts as its own line.
    scriptPosition += (isLineBreak(n) && n != c) ? 2 : 1;
}

void PX_MachineCompiler::comment() {
    const int32_t start = scriptPosition;
    const int32_t line = lineNumber;
    const bool toLineEnd = charAt(scriptPosition + 1) == '/';
    scriptPosition += 2;
    for (;;) {
        const char c = charAt(scriptPosition);
        // A comment left open at the end of the text ends there, without an error.
        if (c == 0) break;
        if (toLineEnd) {
            // The break is not consumed, so the read loop counts the line.
            if (isLineBreak(c)) break; // read as a line break afterwards
            ++scriptPosition;
        } else if (c == '*' && charAt(scriptPosition + 1) == '/') {
            scriptPosition += 2;
            break;
        } else if (isLineBreak(c)) {
            newLine();
        } else {
            ++scriptPosition;
        }
    }
    // The log reports the line where the comment began, not where it ended.
    PX_STD::print("Commented out %d chars in line %d!\n", scriptPosition - start, line);
}

// Whether the next word, behind blanks, line breaks and comments, is "else". Reads ahead only.
bool PX_MachineCompiler::nextWordIsElse(int32_t position) const {
    for (;;) {
        const char c = charAt(position);
        const char n = charAt(position + 1);
        // Lines skipped here are not counted, because this reader is const and scriptPosition
        // stays where it was.
        if (c == ' ' || c == '\t' || isLineBreak(c)) {
            ++position;
        } else if (c == '/' && n == '/') {
            while (charAt(position) && !isLineBreak(charAt(position))) ++position;
        } else if (c == '/' && n == '*') {
            position += 2;
            while (charAt(position) && !(charAt(position) == '*' && charAt(position + 1) == '/')) ++position;
            // An unterminated block comment stops at the end marker 0 instead of stepping past it.
            if (charAt(position)) position += 2;
        } else {
            break;
        }
    }
    // The word must be followed by something that cannot continue a name: "else{" and "else "
    // match, but "elsewhere" and "else2" do not.
    return charAt(position) == 'e' && charAt(position + 1) == 'l' && charAt(position + 2) == 's' &&
           charAt(position + 3) == 'e' && !isIdentifierStart(charAt(position + 4)) &&
           !isDigit(charAt(position + 4));
}

//--- the read loop --------------------------------------------------------------------------

int32_t PX_MachineCompiler::readLoop(Invocation& in) {
    for (;;) {
        // The limits are checked before every character, so a statement stops as soon as it has
        // used up items or temporaries.
        if (itemCount >= kMaxItems) return kTooManyItems;
        if (nextIntTemp >= kNumTemporaries) {
            PX_STD::print("ERROR: the statement in Line %d needs more than %d int temporaries\n", lineNumber,
                          kNumTemporaries);
            return kTooManyIntTemporaries;
        }
        if (nextFloatTemp >= kNumTemporaries) {
            PX_STD::print("ERROR: the statement in Line %d needs more than %d float temporaries\n",
                          lineNumber, kNumTemporaries);
            return kTooManyFloatTemporaries;
        }
        const char c = charAt(scriptPosition);
        const unsigned char u = static_cast<unsigned char>(c);
        // Blanks, breaks, comments and skipped characters leave kContinue and the loop goes on.
        int32_t result = kContinue;
        if (c == 0) {
            result = endOfBlock(in, false);
        } else if (c == ' ' || c == '\t') {
            ++scriptPosition;
        } else if (isLineBreak(c)) {
            newLine();
        } else if (c == '/' && (charAt(scriptPosition + 1) == '/' || charAt(scriptPosition + 1) == '*')) {
            comment();
        } else if (u < 32 || u >= 128) {
            PX_STD::print("Ouch, read character %d on line %d\n", static_cast<int32_t>(u), lineNumber);
            PX_STD::print("ERROR: Unknown instruction in Line %d: '%c'\n", lineNumber,
                          static_cast<int32_t>(u));
            ++scriptPosition;
        } else {
            // Only the statement right behind an "if" body may be its "else".
            const int32_t elseRegister = in.ifRegister;
            in.ifRegister = -1;
            if (isIdentifierStart(c))
                result = identifier(in, elseRegister);
            else if (isDigit(c) || (c == '.' && isDigit(charAt(scriptPosition + 1))))
                result = number(in);
            else
                result = punctuation(in, c);
        }
        // kReturn ends this invocation normally; a negative value is an error code passed straight
        // up.
        if (result != kContinue) return result;
    }
}

// The end of the text (closingMark false) or "?>". Only the top level may end there; a last
// statement without its ';' is dropped with the instructions it already wrote.
int32_t PX_MachineCompiler::endOfBlock(Invocation& in, bool closingMark) {
    // Only the top level may end at the end of the text or at "?>"; a body, call or sub-expression
    // left open is an error.
    if (in.mode != kTopLevel) {
        PX_STD::print("ERROR: the script ends inside a body, a definition or a sub-expression in Line %d\n",
                      lineNumber);
        return kEndInsideBody;
    }
    // This counts only the braces opened inside this block, measured from the depth it started at.
    if (scopeDepth > in.startDepth) {
        PX_STD::print("ERROR: %d blocks are not closed at the end of the script in Line %d\n",
                      scopeDepth - in.startDepth, lineNumber);
        return kEndInsideBody;
    }
    // Rewinding pc throws away the code already written for the statement that had no ';'.
    if (statementBegun(in)) {
        PX_STD::print("dropping the unfinished statement in Line %d\n", lineNumber);
        pc = in.statementPc;
    }
    itemCount = in.first;
    clearItem(itemCount);
    // The end of the text has nothing to consume, but "?>" has two characters to step over.
    if (closingMark) {
        scriptPosition += 2;
        PX_STD::print("finished compile in Line %d\n", lineNumber);
    }
    return kReturn;
}

int32_t PX_MachineCompiler::punctuation(Invocation& in, char c) {
    const char n = charAt(scriptPosition + 1);
    switch (c) {
    case '+':
        if (n == '+') return incrementOperator(true);
        if (n == '=') return assignmentOperator(in, Op::kAddAssign, 2);
        return binaryOperator(Op::kAdd, 1, kPlusWithoutOperand);
    case '-':
        if (n == '-') return incrementOperator(false);
        if (n == '=') return assignmentOperator(in, Op::kSubAssign, 2);
        // '-' on an empty item is negation; after an operand it is subtraction. '+' has no prefix
        // form, so "+x" fails as a plus without an operand.
        if (currentEmpty()) return prefixOperator(Op::kNegate, 1, "Negative!\n");
        return binaryOperator(Op::kSub, 1, kIncompleteExpression);
    case '*':
        if (n == '=') return assignmentOperator(in, Op::kMulAssign, 2);
        return binaryOperator(Op::kMul, 1, kTimesWithoutOperand);
    case '/':
        if (n == '=') return assignmentOperator(in, Op::kDivAssign, 2);
        return binaryOperator(Op::kDiv, 1, kDivideWithoutOperand);
    case '!':
        if (n == '=') return binaryOperator(Op::kNotEqual, 2, kIncompleteExpression);
        // '!' is only a prefix or the start of "!=", so "a !" is rejected.
        if (currentEmpty()) return prefixOperator(Op::kNot, 1, "Not!\n");
        PX_STD::print("ERROR: '!' behind an operand in Line %d\n", lineNumber);
        return kNotAfterOperand;
    case '=':
        if (n == '=') return binaryOperator(Op::kEqual, 2, kIncompleteExpression);
        return assignmentOperator(in, Op::kAssign, 1);
    case '<':
        // Two-character operators are tested before the single '<' or '>'.
        if (n == '<') return binaryOperator(Op::kShiftLeft, 2, kIncompleteExpression);
        if (n == '=') return binaryOperator(Op::kLessEqual, 2, kIncompleteExpression);
        return binaryOperator(Op::kLess, 1, kIncompleteExpression);
    case '>':
        if (n == '>') return binaryOperator(Op::kShiftRight, 2, kIncompleteExpression);
        if (n == '=') return binaryOperator(Op::kGreaterEqual, 2, kIncompleteExpression);
        return binaryOperator(Op::kGreater, 1, kIncompleteExpression);
    case '(':
        return parenthesis(in);
    case ')':
        // The same ')' closes a parenthesised value or an argument list, depending on the mode of
        // the invocation that meets it.
        if (in.mode == Compile_Parenthesis) return closeValue(in);
        if (in.mode == Compile_Arguments) return closeList(in, true);
        PX_STD::print("ERROR: ')' outside parentheses in Line %d\n", lineNumber);
        return kCloseParenthesisOutside;
    // The log says the '[' follows no array.
    case '[':
        PX_STD::print("ERROR: '[' behind no array in Line %d\n", lineNumber);
        return kBracketOutsideArray;
    case ']':
        if (in.mode == Compile_Index) return closeValue(in);
        PX_STD::print("ERROR: ']' outside an index in Line %d\n", lineNumber);
        return kIndexCloseOutsideIndex;
    case '{':
        return openBrace(in);
    case '}':
        return closeBrace(in);
    // ';' ends a statement only in statement-level modes; inside parentheses, an index or a list
    // it is an error.
    case ';':
        if (in.mode == kTopLevel || in.mode == Compile_Scope || in.mode == Compile_Statement ||
            in.mode == Compile_Value)
            return endStatement(in);
        PX_STD::print("ERROR: ';' inside an expression in Line %d\n", lineNumber);
        return kSemicolonInsideExpression;
    case ',':
        if (in.mode == Compile_Arguments || in.mode == Compile_Initialiser) return closeList(in, false);
        PX_STD::print("ERROR: ',' outside an argument list in Line %d\n", lineNumber);
        return kCommaOutsideList;
    case '.':
        PX_STD::print("ERROR: '.' outside an object path in Line %d\n", lineNumber);
        return kDotOutsidePath;
    // Quotes are only logged and stepped over; neither adds an operand.
    case '"':
        PX_STD::print("oh, a constant integer array\n");
        ++scriptPosition;
        return kContinue;
    case '\'':
        PX_STD::print("oh, an integer constant\n");
        ++scriptPosition;
        return kContinue;
    case '?':
        if (n == '>') {
            if (in.mode == kTopLevel) return endOfBlock(in, true);
            PX_STD::print("ERROR: '?>' inside a body, a definition or a sub-expression in Line %d\n",
                          lineNumber);
            return kEndInsideBody;
        }
        // A lone '?' is skipped after a log line, not reported as an error.
        PX_STD::print("Conditional Operator not yet implemented. Line %d\n", lineNumber);
        ++scriptPosition;
        return kContinue;
    default:
        PX_STD::print("ERROR: Unknown instruction in Line %d: '%c'\n", lineNumber, static_cast<int32_t>(c));
        ++scriptPosition;
        return kContinue;
    }
}

//--- statements and lists -------------------------------------------------------------------

int32_t PX_MachineCompiler::endStatement(Invocation& in) {
    // With an empty current item, items before it mean the statement ended on an operator, as in
    // "a = ;". No items at all is an empty statement such as ";;", which writes nothing.
    if (currentEmpty()) {
        if (itemCount > in.first) {
            PX_STD::print("ERROR: the statement in Line %d ends with an operator\n", lineNumber);
            return kIncompleteExpression;
        }
        if (!in.request) PX_STD::print("nothing to write in Line %d\n", lineNumber);
    } else {
        // The last operand is marked with kResult so writeLine knows where the expression ends.
        items[itemCount].op = Op::kResult;
        const int32_t result = writeLine(in.first, in.request);
        if (result < 0) return result;
    }
    ++scriptPosition;
    // A Compile_Value statement writes no end-of-line marker.
    if (in.mode != Compile_Value &&
        put(Op::kEndOfLine, PX_ExprItem::kControl, 0, 0, PX_MachineImmediate::ofInt(lineNumber)) < 0)
        return kCodeAreaFull;
    // Items and temporaries are per statement; they are cleared so the next statement starts from
    // in.first with temporary 0.
    itemCount = in.first;
    clearItem(itemCount);
    nextFloatTemp = 0;
    nextIntTemp = 0;
    if (in.mode == Compile_Scope && scopeDepth == in.startDepth)
        PX_STD::print("returning from Compile_Scope after ; in line %d\n", lineNumber);
    return statementBoundary(in);
}

// A statement has ended: a body compiled in Compile_Scope returns once its depth is back where it
// began, the single-statement modes always.
int32_t PX_MachineCompiler::statementBoundary(Invocation& in) {
    // statementPc moves forward, so a later unfinished statement is dropped only back to here.
    in.statementPc = pc;
    if (in.mode == Compile_Statement || in.mode == Compile_Value) return kReturn;
    if (in.mode == Compile_Scope && scopeDepth == in.startDepth) return kReturn;
    return kContinue;
}

// The ')' of parentheses or the ']' of an index: the value goes where the request says.
int32_t PX_MachineCompiler::closeValue(Invocation& in) {
    // Parentheses and indices are read only on behalf of a request that receives their value.
    if (!in.request) {
        PX_STD::print("BUG: a value without a request for it in Line %d\n", lineNumber);
        return kIndexCloseWithoutSpec;
    }
    if (currentEmpty()) {
        // With no items at all it is "()"; with items it is an operator left hanging, as in
        // "(a+)".
        if (itemCount == in.first) {
            PX_STD::print("ERROR: parentheses without a value in Line %d\n", lineNumber);
            return kParenthesesWithoutValue;
        }
        PX_STD::print("ERROR: an operator without its operand in Line %d\n", lineNumber);
        return kIncompleteExpression;
    }
    items[itemCount].op = Op::kResult;
    const int32_t result = writeLine(in.first, in.request);
    if (result < 0) return result;
    // The closing ')' or ']' is consumed here, so the caller continues behind it.
    ++scriptPosition;
    return kReturn;
}

// ',' (final false) and the ')' of an argument list or the '}' of an initialiser (final true).
// The values are written only when the list is complete and its count fits the request.
int32_t PX_MachineCompiler::closeList(Invocation& in, bool final) {
    const bool initialising = in.mode == Compile_Initialiser;
    if (currentEmpty()) {
        // An empty list "f()" or "{}" ends here with nothing written. "f(a,)" fails instead,
        // because the comma already counted one argument.
        if (final && itemCount == in.first && in.arguments == 0) {
            ++scriptPosition;
            return kReturn;
        }
        PX_STD::print(initialising ? "ERROR: an initialiser element without a value in Line %d\n"
                                   : "ERROR: an argument without a value in Line %d\n",
                      lineNumber);
        return initialising ? kInitialiserWithoutValue : kIncompleteExpression;
    }
    ++in.arguments;
    // A ',' seals the argument with kResultArgument and starts the next argument in a new item.
    if (!final) {
        const int32_t result = attachOperator(Op::kResultArgument);
        if (result < 0) return result;
        in.argumentStart = itemCount;
        ++scriptPosition;
        return kContinue;
    }
    items[itemCount].op = Op::kResultArgument;
    if (!in.request) return kCommaWithoutSpec;
    if (initialising) {
        // An array of length 3 takes up to 3 initialisers; a fourth fails. Fewer are allowed,
        // because the request is cut right behind the last value given.
        if (!initialiserTarget || in.arguments > initialiserTarget->length) {
            PX_STD::print("NumArguments %d -> %s length %d\n", in.arguments,
                          initialiserTarget ? initialiserTarget->name : "?",
                          initialiserTarget ? initialiserTarget->length : 0);
            return kTooManyInitialisers;
        }
        in.request[in.arguments].type = PX_ResultRequest::kEnd;
    } else {
        // The request's length is its count of entries before kEnd.
        int32_t entries = 0;
        while (in.request[entries].type != PX_ResultRequest::kEnd) ++entries;
        // Example: a request of 2 entries and a call with 3 arguments writes nothing, and
        // compileNested then hands 3 to the caller in argumentCount.
        if (entries != in.arguments) {
            // The caller reports the count; nothing is written for a request it does not fit.
            ++scriptPosition;
            return kReturn;
        }
    }
    const int32_t result = writeLine(in.first, in.request);
    if (result < 0) return result;
    ++scriptPosition;
    return kReturn;
}

int32_t PX_MachineCompiler::openBrace(Invocation& in) {
    // '{' opens a scope only before any part of a statement, and only at the top level or in a
    // body.
    if ((in.mode == kTopLevel || in.mode == Compile_Scope) && !statementBegun(in)) {
        enterScope();
        ++scriptPosition;
        // In Compile_Scope the depth is now above the start, so the loop goes on to read the body.
        return statementBoundary(in);
    }
    PX_STD::print("ERROR: '{' in the middle of a statement in Line %d\n", lineNumber);
    return kBraceOpenInStatement;
}

int32_t PX_MachineCompiler::closeBrace(Invocation& in) {
    // In an initialiser '}' closes the value list, not a scope.
    if (in.mode == Compile_Initialiser) return closeList(in, true);
    // The depth must be above this invocation's start, so a '}' cannot close a scope that an outer
    // invocation opened.
    if ((in.mode == kTopLevel || in.mode == Compile_Scope) && !statementBegun(in) &&
        scopeDepth > in.startDepth) {
        leaveScope();
        PX_STD::print("closing scope... line %d\n", lineNumber);
        ++scriptPosition;
        // For a body in Compile_Scope, this brings the depth back to its start and so ends the
        // body.
        return statementBoundary(in);
    }
    PX_STD::print("ERROR: '}' in the middle of a statement or without its '{' in Line %d\n", lineNumber);
    return kBraceCloseInStatement;
}

//--- operators ------------------------------------------------------------------------------

int32_t PX_MachineCompiler::attachOperator(int32_t op) {
    // The operator is stored first; the check then makes sure the next, empty item still fits.
    items[itemCount].op = static_cast<uint8_t>(op);
    if (itemCount + 1 >= kMaxItems) {
        PX_STD::print("ERROR: more than %d items in the statement in Line %d\n", kMaxItems, lineNumber);
        return kTooManyItems;
    }
    ++itemCount;
    // The new current item is empty, so the next character starts a fresh operand.
    clearItem(itemCount);
    return kContinue;
}

// The operator's own text, for the log.
void PX_MachineCompiler::operatorText(char (&text)[3], int32_t length) const {
    text[0] = charAt(scriptPosition);
    text[1] = length > 1 ? charAt(scriptPosition + 1) : 0;
    text[2] = 0;
}

int32_t PX_MachineCompiler::binaryOperator(int32_t op, int32_t length, int32_t withoutOperand) {
    // Every binary operator needs an operand on its left; each caller chooses the error code used
    // when it is missing.
    if (currentEmpty()) {
        char text[3];
        operatorText(text, length);
        PX_STD::print("ERROR: '%s' without a left operand in Line %d\n", text, lineNumber);
        return withoutOperand;
    }
    scriptPosition += length;
    return attachOperator(op);
}

// The operand right before must take the assignment: a variable, an array element or an object
// property, not a value a prefix or postfix operator works on.
bool PX_MachineCompiler::assignable(const Invocation& in) const {
    if (!PX_ExprItem::isAssignable(items[itemCount].kind)) return false;
    // The item before the operand decides it. For example, "-a = 1" fails because "a" follows a
    // prefix placeholder; an item whose operator has class 1 in the op table also fails.
    if (itemCount > in.first) {
        const PX_ExprItem& before = items[itemCount - 1];
        if (before.kind == PX_ExprItem::kPrefix || Op::table()[before.op].cls == 1) return false;
    }
    return true;
}

int32_t PX_MachineCompiler::assignmentOperator(Invocation& in, int32_t op, int32_t length) {
    char text[3];
    operatorText(text, length);
    if (currentEmpty()) {
        PX_STD::print("ERROR: '%s' without a left operand in Line %d\n", text, lineNumber);
        // A plain '=' with no left side has its own code; a compound operator with no left side
        // counts as not assignable.
        return op == Op::kAssign ? kAssignmentWithoutOperand : kAssignmentNotAssignable;
    }
    if (!assignable(in)) {
        PX_STD::print("ERROR: '%s' on an operand that can't be assigned in Line %d\n", text, lineNumber);
        return kAssignmentNotAssignable;
    }
    scriptPosition += length;
    return attachOperator(op);
}

// "++" and "--": a prefix operator on an empty item, a postfix one behind an operand. The postfix
// operation goes on a copy of the operand placed in front of it, so that the operand stays the
// current item and takes the operator that follows.
int32_t PX_MachineCompiler::incrementOperator(bool increment) {
    if (currentEmpty())
        return prefixOperator(increment ? Op::kPreIncrement : Op::kPreDecrement, 2,
                              increment ? "PreInc!\n" : "PreDec!\n");
    // Postfix forms need a variable, an array element or an object property, as assignments do.
    if (!PX_ExprItem::isAssignable(items[itemCount].kind)) {
        PX_STD::print("ERROR: '%s' behind an operand that can't be assigned in Line %d\n",
                      increment ? "++" : "--", lineNumber);
        return kIncrementNotAssignable;
    }
    if (itemCount + 1 >= kMaxItems) {
        PX_STD::print("ERROR: more than %d items in the statement in Line %d\n", kMaxItems, lineNumber);
        return kTooManyItems;
    }
    // For "a++ + b", the first item keeps "a" with kPostIncrement and the copy of "a" becomes the
    // current item, so the '+' that follows attaches to the copy.
    items[itemCount + 1] = items[itemCount];
    items[itemCount].op = static_cast<uint8_t>(increment ? Op::kPostIncrement : Op::kPostDecrement);
    ++itemCount;
    scriptPosition += 2;
    return kContinue;
}

int32_t PX_MachineCompiler::prefixOperator(int32_t op, int32_t length, const char* trace) {
    PX_STD::print(trace);
    // The placeholder takes the prefix operator, and its operand follows in the next item. For
    // example, "-x" becomes a kNegate placeholder followed by "x".
    items[itemCount].kind = PX_ExprItem::kPrefix;
    scriptPosition += length;
    return attachOperator(op);
}

bool PX_MachineCompiler::onlyIncrementPrefixes(const Invocation& in) const {
    // True only when the items so far are nothing but "++" or "--" prefixes and no operand has
    // followed yet.
    if (itemCount == in.first || !currentEmpty()) return false;
    for (int32_t k = in.first; k < itemCount; ++k) {
        const PX_ExprItem& it = items[k];
        if (it.kind != PX_ExprItem::kPrefix || (it.op != Op::kPreIncrement && it.op != Op::kPreDecrement))
            return false;
    }
    return true;
}

void PX_MachineCompiler::clearItem(int32_t index) {
    // Out-of-range indices are ignored, so callers may clear the slot behind the last one.
    if (index < 0 || index >= kMaxItems) return;
    items[index] = PX_ExprItem{};
    // A default item has kind 0, which would read as a float variable, so the empty kind has to be
    // set explicitly.
    items[index].kind = PX_ExprItem::kEmpty;
}
