// The compiler of PX_MachineCompiler, part three: operands: variables and array elements,
// numbers, parentheses, calls of functions and module methods, dotted object paths, and array
// initialisers. Each fills the current expression item; calls write their instruction at once.
#include "PlexarFrame/script/PX_MachineCompiler.h"

#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/script/KeyWordMan.h"
#include "PlexarFrame/script/PXM_ObjectAccessor.h"
#include "PlexarFrame/script/PXM_ObjectMethod.h"
#include "PlexarFrame/script/PX_CompileError.h"
#include "PlexarFrame/script/PX_MachineFunction.h"
#include "PlexarFrame/script/PX_MachineOp.h"
#include "PlexarFrame/script/PX_ScriptVariable.h"
#include "PlexarFrame/script/PX_Symbol.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using Op = PX_MachineOp;
using Item = PX_ExprItem;
using namespace PX_CompileError;

namespace {

// Letters, '$' and '_' may start a name; digits may not, which is how number() tells a literal
// from a name.
bool isIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '$' || c == '_';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// The checks run in this order for a reason: a '.' behind the name always makes an object path,
// even when a variable of that name exists, while a '[' makes one only when no variable is found.
// So "arr[i]" on a declared array reaches variableOperand and "Part[i].X" on an unknown name
// reaches objectPath. A name that is neither a variable nor a path is tried as a function.
int32_t PX_MachineCompiler::operand(Invocation& in, const char* name, int32_t length) {
    // The current item already holds an operand, so two operands stand side by side with no
    // operator between them, as in "a b".
    if (!currentEmpty()) {
        PX_STD::print("ERROR: '%s' follows an operand without an operator in Line %d\n", name, lineNumber);
        return kIncompleteExpression;
    }
    // readName left the cursor on the character right behind the name, so this is the first
    // character after it, with no blanks skipped.
    const char ender = charAt(scriptPosition);
    if (ender == '.') return objectPath(name);
    if (PX_ScriptVariable* variable = findVariable(name, length)) return variableOperand(in, variable);
    if (ender == '[') return objectPath(name);
    return functionCall(name);
}

// A scalar becomes the item directly. An array either gets an element item, with its index
// compiled into an int register, or, written whole, is accepted only as a lone call argument or as
// the target of "= { ... }".
int32_t PX_MachineCompiler::variableOperand(Invocation& in, PX_ScriptVariable* variable) {
    Item& item = items[itemCount];
    const char ender = charAt(scriptPosition);
    const bool isArray =
        variable->type == PX_ScriptVariable::kFloatArray || variable->type == PX_ScriptVariable::kIntArray;
    if (!isArray) {
        if (ender == '[') {
            PX_STD::print("ERROR: %s is no array in Line %d\n", variable->name, lineNumber);
            return kBracketOutsideArray;
        }
        // The item kind is the variable's type value itself, so the scalar variable types and the
        // matching item kinds must keep the same numbers.
        item.kind = static_cast<uint8_t>(variable->type);
        item.value = PX_MachineImmediate::ofPointer(variable);
        return kContinue;
    }
    const bool isFloat = variable->type == PX_ScriptVariable::kFloatArray;
    if (ender == '[') {
        // Steps over '[' so the nested compile starts on the index expression.
        ++scriptPosition;
        // One int result and the kEnd terminator; registerNumber stays -1 until compileNested
        // reports the int register that holds the index.
        PX_ResultRequest request[2] = {{PX_ResultRequest::kInt, -1}, {PX_ResultRequest::kEnd, -1}};
        const int32_t result = compileNested(Compile_Index, request);
        if (result < 0) return result;
        Item& element = items[itemCount];
        // The element item keeps both the array, as its immediate, and the register of its index.
        element.kind = isFloat ? Item::kFloatElement : Item::kIntElement;
        element.indexRegister = static_cast<uint8_t>(request[0].registerNumber);
        element.value = PX_MachineImmediate::ofPointer(variable);
        PX_STD::print("PrePointer after Arrayauswertung: %d, i_ix: %d r.Register: %d\n", itemCount,
                      nextIntTemp, request[0].registerNumber);
        return kContinue;
    }
    // A whole array is a call argument of its own, or the target of an initialiser.
    if (in.mode == Compile_Arguments) {
        const char next = charAt(skipBlanks(scriptPosition));
        if (itemCount == in.argumentStart && (next == ',' || next == ')')) {
            item.kind = isFloat ? Item::kFloatArray : Item::kIntArray;
            item.value = PX_MachineImmediate::ofPointer(variable);
            return kContinue;
        }
    } else if ((in.mode == kTopLevel || in.mode == Compile_Scope || in.mode == Compile_Statement) &&
               !statementBegun(in)) {
        const int32_t p = skipBlanks(scriptPosition);
        if (charAt(p) == '=' && charAt(p + 1) != '=') {
            // The cursor goes behind '=' so that initialiser starts on the blanks or the '{'.
            scriptPosition = p + 1;
            return initialiser(in, variable);
        }
    }
    // Every other use of an unsubscripted array ends here, including "arr == x" and arrays inside
    // larger expressions.
    PX_STD::print("ERROR: the whole array %s can only be a call argument in Line %d\n", variable->name,
                  lineNumber);
    return kWholeArrayOutsideArguments;
}

// Digits with at most one '.', optionally closed by 'f' after a '.'. A letter right behind a
// number is not read as a name.
int32_t PX_MachineCompiler::number(Invocation&) {
    // As in operand: a number straight behind an operand, as in "x 5", has no operator between
    // them.
    if (!currentEmpty()) {
        PX_STD::print("ERROR: a number follows an operand in Line %d\n", lineNumber);
        return kIncompleteExpression;
    }
    const int32_t start = scriptPosition;
    int32_t p = start;
    bool point = false;
    // Scans digits and at most one '.', leaving p on the first other character; a second '.' stops
    // with the cursor on it, so "1.2.3" fails at its second '.'.
    for (;; ++p) {
        const char c = charAt(p);
        if (isDigit(c)) continue;
        if (c != '.') break;
        if (point) {
            scriptPosition = p;
            PX_STD::print("ERROR: a number with a second '.' in Line %d\n", lineNumber);
            return kSecondDecimalPoint;
        }
        point = true;
    }
    // A leading '.' gets a "0" in front, so ".25" is parsed as "0.25"; digits holds the literal
    // text without its 'f'.
    std::string digits = point && charAt(start) == '.' ? "0" : "";
    for (int32_t k = start; k < p; ++k) digits += charAt(k);
    // The 'f' suffix is consumed only after a '.': "2.5f" is a float literal, while "5f" is an
    // error.
    if (charAt(p) == 'f') {
        if (!point) {
            scriptPosition = p;
            PX_STD::print("ERROR: 'f' behind a number without '.' in Line %d\n", lineNumber);
            return kFloatSuffixWithoutPoint;
        }
        ++p;
    }
    Item& item = items[itemCount];
    const char* first = digits.data();
    const char* last = first + digits.size();
    if (point) {
        float value = 0.0f;
        // std::from_chars reports an error for values outside the float range; the value then
        // falls back as below, and a warning is printed instead of failing the compile.
        if (std::from_chars(first, last, value).ec != std::errc()) {
            // Beyond the float range: infinity when digits stand before the point, else 0.
            const size_t whole = digits.find_first_not_of('0');
            // whole is the index of the first non-'0' character. If it lies before the '.', a
            // nonzero digit stands in the whole part, so the number was too large; otherwise it
            // was too small. For example, "0.000…1" with hundreds of zeros finds the '.' first and
            // becomes 0.
            value = whole < digits.find('.') ? std::numeric_limits<float>::infinity() : 0.0f;
            PX_STD::print("WARNING: the number %s in Line %d is out of range\n", digits, lineNumber);
        }
        item.kind = Item::kFloatLiteral;
        item.value = PX_MachineImmediate::ofFloat(value);
    } else {
        int64_t value = 0;
        // Only digits reach here, so no value is negative. Anything above INT32_MAX, or too long
        // for int64_t, is clamped to INT32_MAX with a warning; for example, "3000000000" becomes
        // 2147483647.
        if (std::from_chars(first, last, value).ec != std::errc() || value > INT32_MAX) {
            PX_STD::print("WARNING: the number %s in Line %d is out of range\n", digits, lineNumber);
            value = INT32_MAX;
        }
        item.kind = Item::kIntLiteral;
        item.value = PX_MachineImmediate::ofInt(static_cast<int32_t>(value));
    }
    // The cursor moves behind the literal and its suffix.
    scriptPosition = p;
    // A letter, '$' or '_' right behind the digits is reported and stepped over, and the literal
    // still counts. So "12abc" yields 12, and compiling goes on at "bc".
    if (isIdentifierStart(charAt(scriptPosition))) {
        PX_STD::print("ERROR: Unknown instruction in Line %d: '%c'\n", lineNumber,
                      static_cast<int32_t>(charAt(scriptPosition)));
        ++scriptPosition;
    }
    return kContinue;
}

// Compiles the bracketed expression as a nested invocation asking for a result of any type, then
// makes the current item a register result of that type.
int32_t PX_MachineCompiler::parenthesis(Invocation&) {
    if (!currentEmpty()) {
        PX_STD::print("Parenthesis on ByteCodeType %d\n", static_cast<int32_t>(items[itemCount].kind));
        return kParenthesisAfterOperand;
    }
    // Steps over '(' so the nested compile begins on the inner expression.
    ++scriptPosition;
    PX_ResultRequest request[2] = {{PX_ResultRequest::kAny, -1}, {PX_ResultRequest::kEnd, -1}};
    const int32_t result = compileNested(Compile_Parenthesis, request);
    if (result < 0) return result;
    Item& item = items[itemCount];
    // Any result type other than kFloat is taken as an int result.
    item.kind = request[0].type == PX_ResultRequest::kFloat ? Item::kFloatResult : Item::kIntResult;
    item.registerNumber = static_cast<uint8_t>(request[0].registerNumber);
    return kContinue;
}

//--- calls ----------------------------------------------------------------------------------

int32_t PX_MachineCompiler::functionCall(const char* name) {
    // Without a keyword table, every name is unknown.
    const PX_FunctionDescriptor* found = keywords ? keywords->findFunction(name) : nullptr;
    const char ender = charAt(scriptPosition);
    const char after = charAt(scriptPosition + 1);
    if (!found) {
        // A blank followed by a digit, or by '.' and a digit, after an unknown name gets its own
        // error, as in "foo 3" or "foo .5".
        if (blankAt(scriptPosition) &&
            (isDigit(after) || (after == '.' && isDigit(charAt(scriptPosition + 2))))) {
            PX_STD::print("ERROR: a number behind the unknown name %s in Line %d\n", name, lineNumber);
            return kNumberAfterUnknownName;
        }
        PX_STD::print("ERROR: unknown name %s in Line %d\n", name, lineNumber);
        return kUnknownFunction;
    }
    // A copy: the keyword table's descriptor of a user function serves the next lookup too.
    const PX_FunctionDescriptor function = *found;
    // open is the index just behind '(', which may stand straight behind the name or behind one
    // blank; "f  (x)" with two blanks gives -1.
    const int32_t open = ender == '('                                ? scriptPosition + 1
                         : (blankAt(scriptPosition) && after == '(') ? scriptPosition + 2
                                                                     : -1;
    // A second '(' straight behind the first, as in "f((x))", is refused as a malformed call.
    if (open < 0 || charAt(open) == '(') {
        PX_STD::print("ERROR: malformed call of %s in Line %d\n", name, lineNumber);
        return kMalformedCall;
    }
    // Letter 0 of the signature is the result type and the rest are the argument types; count
    // includes the result. For example, count 3 with "FIF" returns a float and takes an int and a
    // float.
    const char result = function.count > 0 ? function.signature[0] : 0;
    if (function.count < 1 || function.count > static_cast<int32_t>(sizeof function.signature) ||
        (result != 'F' && result != 'I')) {
        PX_STD::print("ERROR: %s has no result a script can take, in Line %d\n", name, lineNumber);
        return kBadSignatureLetter;
    }
    scriptPosition = open;
    // The call opcode and item kind are passed as their float variants, and emitCall adds 1 for an
    // int result. Only functions with a PX_Symbol save the pending temporaries.
    return emitCall(function.signature + 1, function.count - 1, result, Op::kCallF, Item::kFloatCall,
                    PX_MachineImmediate::ofPointer(function.symbol), function.handler,
                    function.symbol != nullptr);
}

// The arguments go to consecutive temporaries of their kinds; the instruction names the first
// float one (operand B) and the first int one (operand A), and the result comes back in B or A.
// A user function call saves the pending temporaries below B and A, at most 32 of each kind.
int32_t PX_MachineCompiler::emitCall(const char* letters, int32_t numArguments, char resultLetter,
                                     int32_t floatOp, int32_t floatKind, PX_MachineImmediate immediate,
                                     PX_MachineHandler handler, bool savesPending) {
    // At most 15 arguments, so the request array below holds them plus the kEnd terminator.
    constexpr int32_t kMaxArguments = 15;
    if (numArguments < 0 || numArguments > kMaxArguments) {
        PX_STD::print("ERROR: a call of %d arguments in Line %d\n", numArguments, lineNumber);
        return kBadSignatureLetter;
    }
    PX_ResultRequest request[kMaxArguments + 1];
    for (int32_t k = 0; k < numArguments; ++k) {
        // Upper-case letters ask for scalar results and lower-case ones for whole arrays, which
        // matches the lone-argument rule in variableOperand.
        switch (letters[k]) {
        case 'F':
            request[k].type = PX_ResultRequest::kFloat;
            break;
        case 'I':
            request[k].type = PX_ResultRequest::kInt;
            break;
        case 'f':
            request[k].type = PX_ResultRequest::kFloatArray;
            break;
        case 'i':
            request[k].type = PX_ResultRequest::kIntArray;
            break;
        default:
            PX_STD::print("ERROR: argument letter '%c' in Line %d\n", static_cast<int32_t>(letters[k]),
                          lineNumber);
            return kBadSignatureLetter;
        }
    }
    request[numArguments].type = PX_ResultRequest::kEnd;

    // These are the temporary counters before the arguments. They are put back after the
    // arguments, so a kind with no argument keeps its old counter value.
    const int32_t notedFloat = nextFloatTemp;
    const int32_t notedInt = nextIntTemp;
    if (numArguments == 0) {
        // With no arguments, only blanks may stand before ')'.
        const int32_t close = skipBlanks(scriptPosition);
        if (charAt(close) != ')') {
            PX_STD::print("ERROR: malformed call without arguments in Line %d\n", lineNumber);
            return kMalformedCall;
        }
        scriptPosition = close + 1;
    } else {
        // argumentCount is set by the nested compile to the number of arguments it read.
        const int32_t result = compileNested(Compile_Arguments, request);
        if (result < 0) return result;
        if (argumentCount != numArguments) {
            PX_STD::print("NumArguments: %d - f_ix: %d, i_ix:%d\n", argumentCount, nextFloatTemp,
                          nextIntTemp);
            return kWrongArgumentCount;
        }
    }
    nextFloatTemp = notedFloat;
    nextIntTemp = notedInt;
    bool firstFloat = true;
    bool firstInt = true;
    // Moves each counter to the register of the first argument of its kind. Any request not of
    // kind kFloat, including whole arrays of either type, takes the int slot. For example, with
    // nextFloatTemp at 2 before "g(1.5, n)" and the float argument in register 2, b is 2.
    for (int32_t k = 0; k < numArguments; ++k) {
        if (request[k].type == PX_ResultRequest::kFloat && firstFloat) {
            nextFloatTemp = request[k].registerNumber;
            firstFloat = false;
        } else if (request[k].type != PX_ResultRequest::kFloat && firstInt) {
            nextIntTemp = request[k].registerNumber;
            firstInt = false;
        }
    }
    // b and a are the first float and int argument registers or, where a kind has no argument, the
    // number of temporaries of that kind already in use.
    const int32_t b = nextFloatTemp;
    const int32_t a = nextIntTemp;
    if (b >= kNumTemporaries || a >= kNumTemporaries) {
        PX_STD::print("ERROR: the call in Line %d needs more than %d temporaries\n", lineNumber,
                      kNumTemporaries);
        return b >= kNumTemporaries ? kTooManyFloatTemporaries : kTooManyIntTemporaries;
    }
    // For a function with a PX_Symbol, b and a are also the number of values pending below the
    // argument block, which the call saves.
    if (savesPending && (b > kMaxPendingTemporaries || a > kMaxPendingTemporaries)) {
        PX_STD::print("ERROR: a call in Line %d leaves %d float and %d int values pending, at most %d each\n",
                      lineNumber, b, a, kMaxPendingTemporaries);
        return kTooManyPendingValues;
    }
    const bool intResult = resultLetter == 'I';
    // The int variant of each call opcode and call item kind is the float one plus 1, so these
    // pairs must stay adjacent.
    const int32_t op = floatOp + (intResult ? 1 : 0);
    const int32_t kind = floatKind + (intResult ? 1 : 0);
    // The handler is passed on only when there is one, which selects the emit overload.
    const int32_t at = handler ? emit(op, kind, b, a, immediate, handler) : emit(op, kind, b, a, immediate);
    if (at < 0) {
        PX_STD::print("ERROR: the code of Line %d doesn't fit the code area\n", lineNumber);
        return kCodeAreaFull;
    }
    // The result replaces the first argument register of its kind, and that counter moves just
    // past it, freeing every argument temporary above. The other counter stays at b or a.
    Item& item = items[itemCount];
    item.kind = intResult ? Item::kIntResult : Item::kFloatResult;
    item.registerNumber = static_cast<uint8_t>(intResult ? a : b);
    if (intResult)
        nextIntTemp = a + 1;
    else
        nextFloatTemp = b + 1;
    PX_STD::print("after function -> read: '%c' next: '%c'\n", static_cast<int32_t>(charAt(scriptPosition)),
                  static_cast<int32_t>(charAt(scriptPosition + 1)));
    return kContinue;
}

//--- object paths ---------------------------------------------------------------------------

// Module.Part[index].Parameter: parts joined by '.', a subscript written as '@' with its int
// register noted for its part. The keyword table turns the path into an accessor.
int32_t PX_MachineCompiler::objectPath(const char* firstPart) {
    // Collects the parts into path, compiling each subscript on the way. The finished path is then
    // resolved either as a method, when '(' follows, or as an object value.
    PX_STD::print("Object detected\n");
    // Zero-filled so that path is terminated before the first append.
    char path[kMaxPathLength + 1] = {};
    int32_t length = 0;
    // One entry per part: the int register holding that part's subscript, or -1 for none.
    int8_t subscripts[kMaxPathParts];
    std::fill(subscripts, subscripts + kMaxPathParts, static_cast<int8_t>(-1));
    int32_t parts = 1;
    // Refuses a piece that would push path beyond kMaxPathLength characters, leaving path
    // unchanged and terminated.
    auto append = [&](const char* text, int32_t count) {
        if (length + count > kMaxPathLength) return false;
        std::memcpy(path + length, text, static_cast<size_t>(count));
        length += count;
        path[length] = 0;
        return true;
    };
    auto tooLong = [&]() {
        PX_STD::print("ERROR: the object path %s... is longer than %d characters in Line %d\n", path,
                      kMaxPathLength, lineNumber);
        return kNameTooLong;
    };
    // strnlen caps the first part at kMaxNameLength characters.
    append(firstPart, static_cast<int32_t>(strnlen(firstPart, kMaxNameLength)));

    for (;;) {
        const char c = charAt(scriptPosition);
        // A subscript compiles its index into an int register, which is noted for the last part
        // read, and appears in the path as '@'. For example, "Mod.Part[i].Gain" resolves as
        // "Mod.Part@.Gain" with subscripts[1] set to the register of i.
        if (c == '[') {
            // "a.b[1][2]" puts two subscripts on one part and is refused.
            if (subscripts[parts - 1] >= 0) {
                PX_STD::print("ERROR: two subscripts on one part of %s in Line %d\n", path, lineNumber);
                return kBracketOutsideArray;
            }
            ++scriptPosition;
            PX_ResultRequest request[2] = {{PX_ResultRequest::kInt, -1}, {PX_ResultRequest::kEnd, -1}};
            const int32_t result = compileNested(Compile_Index, request);
            if (result < 0) return result;
            subscripts[parts - 1] = static_cast<int8_t>(request[0].registerNumber);
            if (!append("@", 1)) return tooLong();
            continue;
        }
        // Anything other than '[' or '.' ends the path.
        if (c != '.') break;
        const char n = charAt(scriptPosition + 1);
        // A digit behind the '.' is refused, as in "a.5".
        if (isDigit(n)) {
            PX_STD::print("UGH! in '%s' read '%c' next '%c'\n", path, static_cast<int32_t>(c),
                          static_cast<int32_t>(n));
            return kNumberInPath;
        }
        if (n == '(') {
            PX_STD::print("ERROR: '(' inside the object path %s in Line %d\n", path, lineNumber);
            return kParenthesisInPath;
        }
        if (!isIdentifierStart(n)) {
            PX_STD::print("ERROR: the object path %s lacks its next part in Line %d\n", path, lineNumber);
            return kPathWithoutSecondPart;
        }
        if (parts >= kMaxPathParts) {
            PX_STD::print("ERROR: the object path %s has more than %d parts in Line %d\n", path,
                          kMaxPathParts, lineNumber);
            return kTooManyPathParts;
        }
        // Steps over '.'; readName then reads the next part and leaves the cursor behind it.
        ++scriptPosition;
        char part[kMaxNameLength + 1];
        const int32_t partLength = readName(part);
        if (partLength < 0) return partLength;
        if (!append(".", 1) || !append(part, partLength)) return tooLong();
        ++parts;
    }
    // A single part is not a path, even with a subscript, as in "x[2]" where x is no variable.
    if (parts < 2) {
        PX_STD::print("ERROR: %s is neither an array nor an object path in Line %d\n", path, lineNumber);
        return kPathSubscriptWithoutPart;
    }

    // A call follows when '(' stands straight behind the path or behind one blank.
    const bool isMethod =
        charAt(scriptPosition) == '(' || (blankAt(scriptPosition) && charAt(scriptPosition + 1) == '(');
    if (isMethod) {
        PXM_ObjectMethod* method = keywords ? keywords->resolveMethod(path) : nullptr;
        if (!method) {
            PX_STD::print("find '%s' for function\n", path);
            PX_STD::print("ERROR: no method %s in Line %d\n", path, lineNumber);
            return kUnresolvedObject;
        }
        // The resolved method takes this occurrence's subscript registers, all kMaxPathParts
        // entries.
        std::copy(subscripts, subscripts + kMaxPathParts, method->indexRegister);
        // argumentCount counts the result letter too, so the arguments are one fewer.
        const int32_t numArguments = method->argumentCount - 1;
        if (numArguments < 0 || numArguments > PXM_ObjectMethod::kMaxArguments ||
            (method->resultLetter != 'F' && method->resultLetter != 'I')) {
            PX_STD::print("ERROR: the method %s has a signature a script can't call, in Line %d\n", path,
                          lineNumber);
            return kBadSignatureLetter;
        }
        // Steps past the '(', or past the blank and the '('.
        scriptPosition += charAt(scriptPosition) == '(' ? 1 : 2;
        if (charAt(scriptPosition) == '(') {
            PX_STD::print("ERROR: malformed call of %s in Line %d\n", path, lineNumber);
            return kMalformedCall;
        }
        // The method goes in as its PXM_ObjectAccessor base pointer, with no handler, and saves no
        // pending temporaries.
        return emitCall(method->argumentLetters, numArguments, method->resultLetter, Op::kCallObjF,
                        Item::kFloatMethodCall,
                        PX_MachineImmediate::ofPointer(static_cast<PXM_ObjectAccessor*>(method)), nullptr,
                        false);
    }
    PXM_ObjectAccessor* accessor = keywords ? keywords->resolveObject(path) : nullptr;
    if (!accessor) {
        PX_STD::print("ERROR: can't find the object %s in Line %d\n", path, lineNumber);
        return kUnresolvedObject;
    }
    // The accessor takes this occurrence's subscript registers.
    std::copy(subscripts, subscripts + kMaxPathParts, accessor->indexRegister);
    Item& item = items[itemCount];
    // A valueType of 1 makes an int object; any other value makes a float object.
    item.kind = accessor->valueType == 1 ? Item::kIntObject : Item::kFloatObject;
    item.value = PX_MachineImmediate::ofPointer(accessor);
    return kContinue;
}

//--- initialisers ---------------------------------------------------------------------------

// array = { v0, v1, ... }; value k is stored into element k. Fewer values than elements leave
// the others as they are.
int32_t PX_MachineCompiler::initialiser(Invocation& in, PX_ScriptVariable* array) {
    // Blanks and line breaks may stand between '=' and '{'.
    skipBlanksAndLines();
    if (charAt(scriptPosition) != '{') {
        PX_STD::print("ERROR: the array %s takes its values as '{' ... '}' in Line %d\n", array->name,
                      lineNumber);
        return kInitialiserWithoutValue;
    }
    ++scriptPosition;
    const bool isFloat = array->type == PX_ScriptVariable::kFloatArray;
    // At most array->length values, and never more than kMaxItems, are requested, each in the
    // array's scalar type, plus the kEnd terminator. For example, int a[3] = {1, 2} requests three
    // ints and gets two.
    const int32_t capacity = std::min(array->length, static_cast<int32_t>(kMaxItems));
    std::vector<PX_ResultRequest> request(
        static_cast<size_t>(capacity) + 1,
        PX_ResultRequest{isFloat ? PX_ResultRequest::kFloat : PX_ResultRequest::kInt, -1});
    request[static_cast<size_t>(capacity)].type = PX_ResultRequest::kEnd;
    // The outer target is restored before the result is checked, so it is back in place after a
    // failure too.
    PX_ScriptVariable* const outer = initialiserTarget;
    initialiserTarget = array;
    const int32_t result = compileNested(Compile_Initialiser, request.data());
    initialiserTarget = outer;
    if (result < 0) return result;
    // argumentCount holds how many values the nested compile read.
    const int32_t count = argumentCount;
    PX_STD::print("Array init with %d arguments.... '%c' '%c'\n", count,
                  static_cast<int32_t>(charAt(scriptPosition)),
                  static_cast<int32_t>(charAt(scriptPosition + 1)));
    // For value k the code loads k into one index register, then stores the value's register into
    // element k of the array's slot; two values make four instructions. An empty "{}" writes no
    // code.
    if (count > 0) {
        const int32_t index = takeRegister(true);
        if (index < 0) return index;
        const int32_t store = isFloat ? Op::kStoreFElement : Op::kStoreIElement;
        const int32_t kind = isFloat ? Item::kFloatElement : Item::kIntElement;
        for (int32_t k = 0; k < count; ++k) {
            // put returns a negative value when the code area is full.
            if (put(Op::kLoadConstI, Item::kControl, index, 0, PX_MachineImmediate::ofInt(k)) < 0 ||
                put(store, kind, request[static_cast<size_t>(k)].registerNumber, index,
                    PX_MachineImmediate::ofInt(array->slot)) < 0)
                return kCodeAreaFull;
        }
    }
    // Behind the values, only blanks may come before the ';'.
    scriptPosition = skipBlanks(scriptPosition);
    if (charAt(scriptPosition) != ';') {
        PX_STD::print("ERROR: the values of %s are not followed by ';' in Line %d\n", array->name,
                      lineNumber);
        return kInitialiserWithoutValue;
    }
    return endStatement(in);
}
