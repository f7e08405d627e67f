// PX_CompileError: the error codes of the script compiler (PX_MachineCompiler::compile).
// A compile invocation returns the characters it consumed or one of these negative codes, which
// every caller passes straight up; compileAndRun logs the code with its line. Stored presets are
// reported against these numbers, so they never change. Codes from -77 on cover the limits of
// the machine that scripts from outside must never overrun.
#pragma once

#include <cstdint>

namespace PX_CompileError {

enum Code : int32_t {
    kPathInDeclaration = -1,
    kTypeNameInStatement = -2,
    kRedeclaration = -3,
    kTypeNameWithoutBlank = -4,
    kBracketOutsideArray = -6,
    kSecondDecimalPoint = -7,
    kFloatSuffixWithoutPoint = -8,
    kNumberInPath = -9,
    kNumberAfterUnknownName = -10,
    kTextBeforeArraySize = -12,
    kArraySizeBelowOne = -13,
    kDeclarationWithoutType = -14,
    kDeclarationRefused = -15,
    kUnknownInitialiserKind = -16,
    kIndexCloseOutsideIndex = -17,
    kIndexCloseWithoutSpec = -18,
    kParenthesisInPath = -19,
    kParenthesisAfterOperand = -21,
    kParenthesisAfterPendingOperator = -22,
    kWholeArrayOutsideArguments = -23,
    kCloseParenthesisOutside = -24,
    kDotOutsidePath = -25,
    kPathWithoutSecondPart = -26,
    kPathSubscriptWithoutPart = -27,
    kSemicolonInsideExpression = -28,
    kIncrementNotAssignable = -29,
    kPlusWithoutOperand = -30,
    kAssignmentNotAssignable = -31,
    kTimesWithoutOperand = -32,
    kDivideWithoutOperand = -33,
    kTooManyItems = -34,
    kTooManyIntTemporaries = -35,
    kTooManyFloatTemporaries = -36,
    kBraceOpenInStatement = -37,
    kBraceCloseInStatement = -38,
    kCommaOutsideList = -39,
    kCommaWithoutSpec = -40,
    kInitialiserWithoutValue = -41,
    kAssignmentWithoutOperand = -42,
    kDeclarationAfterPrefix = -44,
    kKeywordAfterPrefix = -45,
    kKeywordInStatement = -46,
    kEndInsideBody = -50,
    kArraySizeNotClosed = -51,
    kBadDeclarationSeparator = -52,
    kTooManyInitialisers = -53,
    kParenthesesWithoutValue = -55,
    kKeywordWithoutParenthesis = -56,
    kConditionNotInt = -57,
    kElseWithoutIf = -58,
    kNotAfterOperand = -59,
    kForStepTooLong = -60,
    kBreakWithoutSemicolon = -61,
    kBreakOutsideBody = -62,
    kUnknownFunction = -63,
    kBadSignatureLetter = -64,
    kMalformedCall = -66,
    kWrongArgumentCount = -67,
    kUnresolvedObject = -68,
    kNestedFunctionDefinition = -70,
    kMalformedParameterList = -71,
    kParameterWithoutFunction = -72,
    kBreakOutsideLoop = -73,
    kReturnOutsideFunction = -74,
    kReturnWithoutSpec = -75,
    kItemOverflow = -76,
    // Limits of the machine.
    kNameTooLong = -77,          // an identifier above 31 characters, a path above 127
    kTooManyPathParts = -78,     // an object path of more than 8 parts
    kTooManyPendingValues = -79, // a function call with more pending values than a call saves
    kCodeAreaFull = -80,         // the instructions do not fit the code area
    kIncompleteExpression = -81, // an operator without operand, an operand without operator
    kNestingTooDeep = -82,       // parentheses, calls and bodies nested deeper than kMaxNesting
    kInternalFailure = -83,      // the keyword table or an allocation failed while compiling
};

} // namespace PX_CompileError
