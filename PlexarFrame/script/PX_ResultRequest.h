// PX_ResultRequest: one entry of the compiler's request to the expression writer for where values
// must end up. A request is an array of entries closed by one of type kEnd; the writer fills each
// entry's register. One entry asks for one value (parentheses, an index, a condition, a function
// result), n entries for n call arguments. Lives on the compiler's stack while one expression is
// written, on the thread that reads the preset text.
#pragma once

#include <cstdint>

struct PX_ResultRequest {
    enum Type : int32_t {
        kEnd = -2,       // closes the request
        kAny = -1,       // the type of the expression
        kFloat = 0,      // a float temporary
        kInt = 1,        // an int temporary
        kFloatArray = 2, // a whole float array's handle, in an int temporary
        kIntArray = 3,   // a whole int array's handle, in an int temporary
    };

    int32_t type = kAny;
    int32_t registerNumber = -1; // filled by the writer; -1 while no value was written
};
