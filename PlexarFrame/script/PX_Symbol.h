// PX_Symbol: one user-defined script function: where its code starts and its signature.
// Created by the compiler at the definition and adopted by the KeyWordMan (addSymbol), which keeps
// its symbols in a list linked through next; deleting a symbol deletes the rest of its list.
// Used on the thread that reads the preset text.
#pragma once

#include <cstdint>

struct PX_ScriptVariable;

class PX_Symbol {
public:
    static constexpr int kNameSize = 64;
    static constexpr int kSignatureSize = 8;
    static constexpr int kMaxParameters = kSignatureSize - 1;

    // Copies at most 63 characters of name. A resultLetter of 0 leaves the signature empty.
    PX_Symbol(const char* name, int32_t value, char resultLetter = 0);
    ~PX_Symbol();
    PX_Symbol(const PX_Symbol&) = delete;
    PX_Symbol& operator=(const PX_Symbol&) = delete;

    // Appends a parameter ('F' float, 'I' int) and its variable. A function holds at most 7
    // parameters: the eighth, or a parameter of a symbol without a result letter, is refused with
    // a log line and false.
    bool addParameter(char letter, PX_ScriptVariable* variable);

    char getResultLetter() const { return count > 0 ? signature[0] : 0; }
    int32_t getNumParameters() const { return count > 1 ? count - 1 : 0; }

    int32_t value = 0;                              // index of the first instruction in the code area
    char name[kNameSize] = {};                      // zero-terminated
    int32_t count = 0;                              // letters in signature: result and parameters
    char signature[kSignatureSize] = {};            // 'F', 'I' or 'C'; not terminated when full
    PX_ScriptVariable* params[kSignatureSize] = {}; // entry k is parameter k; entry 0 stays null
    PX_Symbol* next = nullptr;
};
