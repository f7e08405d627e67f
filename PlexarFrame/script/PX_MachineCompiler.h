// PX_MachineCompiler: the script machine of one preset or state text: variables, scopes, code
// area and temporaries, the compiler that turns script text into instructions, and the run loop.
// Parts: PX_PScript.cpp (symbols), PX_MachineCompiler*.cpp (compiler; _Expr is the code generator),
// PX_PScript_Machine.cpp (run loop). The text reader creates one per text on the heap and gives it
// its KeyWordMan (not owned). Any thread, one at a time; no locks. Script text comes from files
// anyone can write: every limit is refused with a log line, never overrun.
#pragma once

#include "PlexarFrame/script/PX_ExprItem.h"
#include "PlexarFrame/script/PX_MachineInstruction.h"
#include "PlexarFrame/script/PX_ResultRequest.h"

#include <cstdint>
#include <memory>

class ExpScope;
class KeyWordMan;
class PXM_ObjectAccessor;
class PX_Symbol;
struct PX_ScriptVariable;

class PX_MachineCompiler {
public:
    //--- limits -----------------------------------------------------------------------------
    static constexpr int kNumVariables = 256; // float and int variables each
    static constexpr int kNumArrays = 16;     // float and int arrays each
    static constexpr int kMaxArrayLength = 65536;
    static constexpr int kNumLists = 32;              // variable lists by name length
    static constexpr int kMaxNameLength = 31;         // identifiers
    static constexpr int kCodeSize = 32768;           // instructions, the "stop" record included
    static constexpr int kClearedCode = 8192;         // instructions init clears
    static constexpr int kNumTemporaries = 128;       // float and int temporaries each
    static constexpr int kMaxPendingTemporaries = 32; // saved of each kind around a function call
    static constexpr int kMaxChains = 100000;         // chains of one run
    static constexpr int kMaxCallDepth = 128;         // nested script function calls
    static constexpr int kMaxItems = 128;             // expression items of one statement
    static constexpr int kMaxPathLength = 127;        // characters of a dotted object path
    static constexpr int kMaxPathParts = 8;           // parts of a dotted object path
    static constexpr int kMaxForStep = 64;            // characters of a "for" step
    static constexpr int kMaxNesting = 64;            // nested compile invocations
    // The temporary files reach past kNumTemporaries so that no byte-sized operand, nor a call's
    // arguments behind it, can leave them; code using temporaries from kNumTemporaries up is
    // refused before it runs.
    static constexpr int kTemporaryFileSize = 256 + 8;

    PX_MachineCompiler();
    ~PX_MachineCompiler();
    PX_MachineCompiler(const PX_MachineCompiler&) = delete;
    PX_MachineCompiler& operator=(const PX_MachineCompiler&) = delete;

    // What one compile invocation reads and where it stops. Modes 8 and 9 serve the statements
    // that take a single statement or value ("for" parts, "return").
    enum Mode : int32_t {
        kTopLevel = 0,            // a whole script block, up to "?>" or the end of the text
        Compile_Scope = 1,        // one statement or one brace block (a body)
        Compile_FunctionArgs = 2, // the parameter list of a function definition, up to ')'
        Compile_Index = 3,        // an index after '[', up to ']'
        Compile_Parenthesis = 4,  // an expression after '(', up to ')'
        Compile_Initialiser = 6,  // the values of an array initialiser after '{', up to '}'
        Compile_Arguments = 7,    // the arguments of a call after '(', up to ')'
        Compile_Statement = 8,    // one declaration or expression statement, up to ';'
        Compile_Value = 9,        // one expression up to ';', into the request; no block, no keyword
    };

    //--- compiler (PX_MachineCompiler.cpp and its _Statements, _Operands, _Expr parts) ---------
    // Compiles the script block that starts at text (the characters right after "<?") and runs
    // it. firstLine is the line of the "<?" in the caller's text; endOffset 0 reads to "?>" or the
    // end of the text, otherwise the text ends at that offset. Returns the offset just behind
    // "?>", or of the end, or of the character at which an error was found; lastError tells
    // which (0 when the block compiled). Nothing of a block that fails to compile is run.
    int32_t compileAndRun(const char* text, int32_t firstLine, int32_t endOffset);
    // The recursive compile routine: text is always the whole script text, scriptPosition the
    // shared cursor. Returns the characters consumed or a PX_CompileError code.
    int32_t compile(const char* text, int32_t mode, PX_ResultRequest* request);
    // Writes the items from first to the current item as instructions, fills the request's
    // registers (when given) and sets the item count back to first. 0 or a PX_CompileError code.
    int32_t writeLine(int32_t first, PX_ResultRequest* request);

    //--- symbols and scopes (PX_PScript.cpp) --------------------------------------------------
    // Empties the machine (releasing what an earlier use left), stores the keyword table and opens
    // the top-level scope.
    void init(KeyWordMan* keywords);
    // type 0 float, 1 int; length above 0 makes an array. Returns the record, the same record
    // for an identical re-declaration, or null after one log line.
    PX_ScriptVariable* declareVariable(const char* name, int32_t type, int32_t length, int32_t extra);
    // The visible variable of that exact name (nameLength characters of name), or null.
    PX_ScriptVariable* findVariable(const char* name, int32_t nameLength) const;
    void enterScope();
    // Retires the variables declared at the current depth. Refused (false, log line) at the top
    // level, whose variables are never retired.
    bool leaveScope();
    // Logs and frees every variable, removes the scopes and clears the keyword table. The machine
    // is not used afterwards.
    void dumpVariables();

    //--- code area (PX_PScript_Machine.cpp) ---------------------------------------------------
    // Writes an instruction at pc and advances; the handler is the op table's unless one is given.
    // Returns its index, or -1 with a log line when the code area is full (one record always stays
    // free for the "stop" record).
    int32_t emit(int32_t op, int32_t kind, int32_t regB, int32_t regA, PX_MachineImmediate immediate);
    int32_t emit(int32_t op, int32_t kind, int32_t regB, int32_t regA, PX_MachineImmediate immediate,
                 PX_MachineHandler handler);
    // Places the "stop" record (no handler) at pc without advancing.
    void placeStop();
    // The instruction at index; asserts that index lies in the code area.
    PX_MachineInstruction& instructionAt(int32_t index);

    //--- running (PX_PScript_Machine.cpp) -----------------------------------------------------
    // Checks, lists and runs the instructions first .. end - 1 (end: behind the block's closing
    // "end of line"), then sets pc to end. False when the block was refused or stopped early.
    bool run(int32_t first, int32_t end);
    void listCode(int32_t first, int32_t end) const;
    void setListing(bool on) { listing = on; }

    //--- used by the instruction handlers -----------------------------------------------------
    const PX_MachineInstruction& current() const { return code[pc]; }
    void next() {
        ++pc;
        continueChain = true;
    }
    void jumpBy(int32_t distance);
    // Ends the run after a refusal found while running; the caller has logged why.
    void stopMachine();
    void callFunction();     // "JSR"
    void callObjectMethod(); // "f callObj()", "i callObj()"
    void setIndexWords(PXM_ObjectAccessor* accessor);
    // Checked access for handlers: a slot out of range logs, stops the machine and answers
    // false / null.
    bool checkSlot(std::intptr_t slot, int32_t limit);
    float* floatVariable(std::intptr_t slot) {
        return checkSlot(slot, kNumVariables) ? &floatVariables[slot] : nullptr;
    }
    int32_t* intVariable(std::intptr_t slot) {
        return checkSlot(slot, kNumVariables) ? &intVariables[slot] : nullptr;
    }
    // The instruction's accessor; null (logged, machine stopped) when it has none.
    PXM_ObjectAccessor* objectOf(const PX_MachineInstruction& instruction);

    //--- fields, in the order of the design ---------------------------------------------------
    KeyWordMan* keywords = nullptr;
    ExpScope* scope = nullptr;
    int32_t scopeDepth = 0;
    PX_ScriptVariable* lists[kNumLists] = {};
    PX_ScriptVariable* retired = nullptr;

    float floatVariables[kNumVariables] = {};
    int32_t intVariables[kNumVariables] = {};
    float* floatArrays[kNumArrays] = {};
    int32_t floatArrayLengths[kNumArrays] = {};
    int32_t* intArrays[kNumArrays] = {};
    int32_t intArrayLengths[kNumArrays] = {};
    int32_t slotCounters[4] = {}; // next free slot: float, int, float array, int array

    int32_t pc = 0;         // while compiling: instructions written; while running: the current one
    int32_t chainCount = 0; // chains started since the run began
    std::unique_ptr<PX_MachineInstruction[]> code; // kCodeSize records
    float floatTemporaries[kTemporaryFileSize] = {};
    int32_t intTemporaries[kTemporaryFileSize] = {};
    float* floatTemps = floatTemporaries;
    int32_t* intTemps = intTemporaries;

    //--- expression items and temporary counters of the code generator ----------------------
    PX_ExprItem items[kMaxItems] = {};
    int32_t itemCount = 0;
    int32_t nextFloatTemp = 0;
    int32_t nextIntTemp = 0;

    //--- compiler state ------------------------------------------------------------------------
    int32_t scriptPosition = 0;
    int32_t lineNumber = 0;
    uint8_t inFunction = 0;
    uint8_t inLoop = 0;
    int32_t argumentCount = 0;
    // The function whose definition has begun and not yet ended. Kept per machine, not per
    // process: machines of several instances compile on different threads.
    PX_Symbol* definingFunction = nullptr;
    int32_t lastError = 0; // code of the last block's compile error, 0 when it compiled

private:
    // The state of one compile invocation (PX_MachineCompiler.cpp).
    struct Invocation {
        int32_t mode = kTopLevel;
        PX_ResultRequest* request = nullptr;
        int32_t start = 0;         // scriptPosition at entry
        int32_t first = 0;         // the invocation's first expression item
        int32_t startDepth = 0;    // scopeDepth at entry
        int32_t statementPc = 0;   // pc where the statement being read began
        int32_t ifRegister = -1;   // condition register of an "if" whose body just ended
        int32_t arguments = 0;     // values of an argument or initialiser list so far
        int32_t argumentStart = 0; // item where the current argument began
    };
    // Results of the statement and token readers besides the error codes.
    static constexpr int32_t kContinue = 0;
    static constexpr int32_t kReturn = 1; // the invocation has read what it was called for

    //--- reading (PX_MachineCompiler.cpp) -----------------------------------------------------
    int32_t compileNested(int32_t mode, PX_ResultRequest* request);
    int32_t readLoop(Invocation& in);
    char charAt(int32_t position) const;
    bool blankAt(int32_t position) const;
    int32_t skipBlanks(int32_t position) const;
    void skipBlanksAndLines();
    bool nextWordIsElse(int32_t position) const;
    void newLine();
    void comment();
    int32_t punctuation(Invocation& in, char c);
    int32_t endOfBlock(Invocation& in, bool closingMark);
    int32_t endStatement(Invocation& in);
    int32_t statementBoundary(Invocation& in);
    int32_t closeValue(Invocation& in);
    int32_t closeList(Invocation& in, bool final);
    int32_t openBrace(Invocation& in);
    int32_t closeBrace(Invocation& in);
    void operatorText(char (&text)[3], int32_t length) const;
    int32_t binaryOperator(int32_t op, int32_t length, int32_t withoutOperand);
    bool assignable(const Invocation& in) const;
    int32_t assignmentOperator(Invocation& in, int32_t op, int32_t length);
    int32_t incrementOperator(bool increment);
    int32_t prefixOperator(int32_t op, int32_t length, const char* trace);
    int32_t attachOperator(int32_t op);
    bool currentEmpty() const { return items[itemCount].kind == PX_ExprItem::kEmpty; }
    bool statementBegun(const Invocation& in) const { return itemCount > in.first || !currentEmpty(); }
    bool onlyIncrementPrefixes(const Invocation& in) const;
    void clearItem(int32_t index);
    void abandonCompile(int32_t startDepth);

    //--- statements (PX_MachineCompiler_Statements.cpp) --------------------------------------
    int32_t readName(char* name);
    int32_t identifier(Invocation& in, int32_t elseRegister);
    int32_t keyword(Invocation& in, int32_t word, int32_t elseRegister);
    int32_t declaration(Invocation& in, int32_t word);
    int32_t arraySize(int32_t* length);
    int32_t functionDefinition(Invocation& in, const char* name, int32_t type, int32_t afterParenthesis);
    int32_t functionArguments(PX_Symbol* symbol);
    int32_t openingParenthesis() const;
    int32_t ifStatement(Invocation& in);
    int32_t elseStatement(Invocation& in, int32_t condition);
    int32_t forStatement(Invocation& in);
    int32_t breakStatement(Invocation& in);
    int32_t returnStatement(Invocation& in);

    //--- operands (PX_MachineCompiler_Operands.cpp) ------------------------------------------
    int32_t operand(Invocation& in, const char* name, int32_t length);
    int32_t variableOperand(Invocation& in, PX_ScriptVariable* variable);
    int32_t number(Invocation& in);
    int32_t parenthesis(Invocation& in);
    int32_t functionCall(const char* name);
    int32_t objectPath(const char* firstPart);
    int32_t emitCall(const char* letters, int32_t numArguments, char resultLetter, int32_t floatOp,
                     int32_t floatKind, PX_MachineImmediate immediate, PX_MachineHandler handler,
                     bool savesPending);
    int32_t initialiser(Invocation& in, PX_ScriptVariable* array);

    //--- code generation (PX_MachineCompiler_Expr.cpp) ---------------------------------------
    int32_t put(int32_t op, int32_t kind, int32_t regB, int32_t regA, PX_MachineImmediate immediate);
    int32_t takeRegister(bool isInt);
    int32_t loadItem(PX_ExprItem& item, int32_t* loadIndex);
    int32_t applyPrefixes(int32_t first, int32_t k, int32_t loadIndex);
    int32_t combine(PX_ExprItem& left, const PX_ExprItem& right);
    int32_t storeBack(const PX_ExprItem& item);
    int32_t writeResults(int32_t first, int32_t last, PX_ResultRequest* request);

    // The script text being compiled, its length, and one character read as another (the ')'
    // that closes a "for" step reads as ';' while the step is compiled).
    const char* scriptText = nullptr;
    int32_t scriptLength = 0;
    int32_t overridePosition = -1;
    char overrideCharacter = 0;
    int32_t nesting = 0;            // compile invocations running
    int32_t functionResultType = 0; // result type of the function being defined (0 float, 1 int)
    PX_ScriptVariable* initialiserTarget = nullptr; // the array whose initialiser is read
    bool definingAdopted = false; // whether the keyword table holds definingFunction already

    void releaseVariables();
    void releaseScopes();
    void runChain();
    bool checkCode(int32_t first, int32_t end) const;
    bool checkInstruction(int32_t index, int32_t first, int32_t end) const;

    bool continueChain = false; // set by next() and jumpBy(): the handler continues the chain
    bool stopped = false;
    bool listing = true;
    int32_t callDepth = 0;
};
