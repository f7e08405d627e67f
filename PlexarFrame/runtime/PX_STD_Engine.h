// Pieces of the printf engine shared by the buffer formatters (PX_STD_Format.cpp) and the
// debug log (PX_STD_Log.cpp). Internal to the runtime layer: no other code includes it.
// Everything here keeps its state on the caller's stack, because the log re-enters the engine.
#pragma once

#include "PlexarFrame/runtime/PX_STD.h"

#include <memory>

namespace PX_STD::Engine {

// Largest text convertNumber writes: a pointer in hex (16), a note name with a 32-bit octave
// (2 + 11), a signed 32-bit number (11).
constexpr int kNumberMax = 24;

// %d %u %x %X %c %M %m: reads the argument and writes its text at out (no terminator);
// returns the characters written.
int convertNumber(char conversion, PX_ArgumentList& list, char* out);

// The text of a %s or %S argument. A PX_String is converted into an owned UTF-8 buffer.
struct ArgText {
    const char* text = nullptr; // null: the conversion writes nothing
    std::unique_ptr<char[]> owned;
};

// %s writes "NULL" for a null pointer; %S writes nothing for it.
void takeText(PX_ArgumentList& list, bool wideConversion, ArgText& out);

// Reads the 4 lanes of a %v argument. False when the argument points at nothing usable.
bool takeVector(PX_ArgumentList& list, float lanes[4]);

// Double to float as the processor converts it, defined for every value (out of range gives
// an infinity).
float toFloat(double value);

} // namespace PX_STD::Engine
