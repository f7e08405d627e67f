/*
 * Builds a function symbol from its name, start index and result letter, appends parameters after
 * the result letter, and frees the symbol list it heads.
 */
#include "PlexarFrame/script/PX_Symbol.h"

#include "PlexarFrame/runtime/PX_STD.h"

PX_Symbol::PX_Symbol(const char* text, int32_t startIndex, char resultLetter) : value(startIndex) {
    if (text) {
        // The array starts zeroed, so stopping after 63 characters leaves the last byte as the
        // terminator.
        for (int k = 0; k < kNameSize - 1 && text[k]; ++k) name[k] = text[k];
    }
    if (resultLetter) {
        signature[0] = resultLetter;
        count = 1;
    }
}

// Deletes the rest of the list one by one, so that a long list does not recurse.
PX_Symbol::~PX_Symbol() {
    PX_Symbol* rest = next;
    next = nullptr;
    while (rest) {
        PX_Symbol* following = rest->next;
        rest->next = nullptr;
        delete rest;
        rest = following;
    }
}

bool PX_Symbol::addParameter(char letter, PX_ScriptVariable* variable) {
    if (count < 1) {
        PX_STD::print("ERROR: function %s has no result type, can't add a parameter\n", name);
        return false;
    }
    if (count >= kSignatureSize) {
        PX_STD::print("ERROR: function %s can't take more than %d parameters\n", name, kMaxParameters);
        return false;
    }
    // Parameter k lands at index k: after result 'F', the first parameter goes to index 1 and
    // count becomes 2; at count 8 the next one is refused.
    signature[count] = letter;
    params[count] = variable;
    ++count;
    return true;
}
