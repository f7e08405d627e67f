// The checksummed text form of binary data: how complex parameters and other binary blocks travel
// inside preset and state texts. Printable ('?', letters, ':', '!', '=', digits, line feeds),
// compact (the ten most frequent 4-byte words and 26 most frequent byte values become single
// letters, repeats become decimal counts) and checked by a checksum that a reader tests before it
// writes a single byte. Stateless functions; any thread; they allocate only scratch tables.
// Decode messages go to the standard output, as the form's readers have always done.
#pragma once

#include <cstdint>
#include <string>

// Characters of text the form of length bytes can need at most, line feeds included.
int binaryChunkTextSize(int length);

// Writes the text form of data (length bytes) into text, at most textSize characters, and returns
// the number written. The text is not zero-terminated. A buffer smaller than the form is filled to
// its end and the cut logged; such a text fails its checksum when read.
int encodeBinaryChunk(char* text, int textSize, const void* data, int length);
std::string encodeBinaryChunk(const void* data, int length);

// Reads the text form from a zero-terminated text into output (null: only counts) and writes at
// most maxBytes bytes from its start. True when the data section was read to its end; false on any
// damage, with a message on the standard output. decodedBytes, when given, receives the number of
// bytes produced (also on failure).
bool decodeBinaryChunk(void* output, const char* text, int maxBytes, int* decodedBytes = nullptr);

// The next character of text from position on that is not whitespace (bytes 1 to 32), advancing
// the position past it. At the terminator it returns 0 and leaves the position on the terminator,
// so that repeated calls never read beyond the text.
char getNextNonWhitespace(const char* text, int& position);
