// PXM_ObjectMethod: an object accessor that stands for a module method a script calls
// (*Module.method(x, y)*). The machine stores the call's arguments in argumentWords in the order of
// argumentLetters, then calls getFloat (result 'F') or getInt (result 'I') with itself, which
// perform the call. Created by a module through the KeyWordMan, which owns it.
#pragma once

#include "PlexarFrame/script/PXM_ObjectAccessor.h"

class PXM_ObjectMethod : public PXM_ObjectAccessor {
public:
    static constexpr int kMaxArguments = 8;

    // One argument as the machine passes it: a float ('F'), an int ('I'), or the slot of a whole
    // float or int array ('f', 'i').
    union Word {
        float f;
        int32_t i;
    };

    // argumentCount counts the result letter and the argument letters (at most 1 + 8).
    char resultLetter = 'F';
    char argumentLetters[kMaxArguments] = {};
    Word argumentWords[kMaxArguments] = {};
};
