// PX_MachineFunction: the script language's built-in functions, and the function descriptor
// through which the compiler calls any function, built-in or user-defined.
// The built-in table is constant and process-wide; KeyWordMan::findFunction returns descriptors of
// it, or its own descriptor of a user function. Built-ins read their arguments from the float
// temporaries from operand B on (and the int ones from operand A on) and write their result to
// float temporary B. Their handlers run on the thread that runs the machine.
#pragma once

#include "PlexarFrame/script/PX_MachineInstruction.h"

#include <cstdint>

class PX_Symbol;

struct PX_FunctionDescriptor {
    char name[32];
    char signature[16];        // result letter, then argument letters: 'F' float, 'I' int
    int32_t count;             // letters in signature
    PX_MachineHandler handler; // what the call instruction runs (a built-in's own, or "JSR")
    PX_Symbol* symbol;         // the user function; null for built-ins
};

struct PX_MachineFunction {
    static constexpr int kNumBuiltins = 17;

    int32_t reserved; // 0
    PX_FunctionDescriptor descriptor;

    // The 17 built-ins in table order, then an entry named "!" with no handler.
    static const PX_MachineFunction* table();
    // Whether handler belongs to a built-in; then *descriptor (when given) is its descriptor.
    static bool isBuiltin(PX_MachineHandler handler, const PX_FunctionDescriptor** descriptor = nullptr);
};
