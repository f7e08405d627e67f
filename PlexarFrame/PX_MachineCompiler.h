// PX_MachineCompiler: the script machine object of one preset or state text.
// It holds the variable files and the variable lists, the scopes, the code area and the
// temporaries. The symbol side (PX_PScript.cpp) declares variables and scopes, the compiler
// (PX_MachineCompiler.cpp) writes instructions, the run loop (PX_PScript_Machine.cpp) carries them
// out. The text reader creates one on the heap per text and gives it its KeyWordMan (not owned).
// Every method: any thread, one thread at a time (the reader's); the machine takes no lock.
// Scripts come from files anyone can write, so every limit below is refused with a log line,
// never overrun.
#pragma once

#include "PX_ExprItem.h"
#include "PX_MachineInstruction.h"

#include <cstdint>
#include <memory>

class ExpScope;
class KeyWordMan;
class PXM_ObjectAccessor;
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
    // The temporary files reach past kNumTemporaries so that no byte-sized operand, nor a call's
    // arguments behind it, can leave them; code using temporaries from kNumTemporaries up is
    // refused before it runs.
    static constexpr int kTemporaryFileSize = 256 + 8;

    PX_MachineCompiler();
    ~PX_MachineCompiler();
    PX_MachineCompiler(const PX_MachineCompiler&) = delete;
    PX_MachineCompiler& operator=(const PX_MachineCompiler&) = delete;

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

private:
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
