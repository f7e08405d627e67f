// randomFloat: the one process-wide fast random number generator of the framework.
// The audio modules draw noise from it and the script function "rand" reads it. Two 32-bit
// state words, both 0 at load; no lock: calls from several threads may interleave, which only
// changes the sequence. any thread, realtime-safe.
#pragma once

#include <cstdint>

// a + (b - a) x r with r in [0, 1): the next state's low 23 bits as the mantissa of a float in
// [1, 2), minus 1. randomFloat(a, a) returns a.
float randomFloat(float a, float b) noexcept;

// Puts both state words back (0, 0 is the state at load), so that tests can replay a sequence.
void randomFloatSeed(uint32_t s1 = 0, uint32_t s2 = 0) noexcept;
