// PX_TokenLine: the record of one tokenized line of a configuration or skin text, filled by
// tokenizeLine() and read by the preferences reader and the skin reader (which also parse numbers
// of one attribute value into its number tables). Tokens are separated by tabs, blanks and '='
// outside single quotes; "//" and "/* */" are comments. A line keeps at most 1023 characters and
// 32 tokens; what does not fit is dropped. Owned by its reader; one thread at a time; no
// allocation.
#pragma once

#include <cstdint>

struct PX_TokenLine {
    static constexpr int kTextSize = 1024;
    static constexpr int kValueSize = 128;
    static constexpr int kNumbers = 16;
    static constexpr int kMaxTokens = 32;

    char text[kTextSize];       // the tokens, each zero-terminated, one after the other
    char valueCopy[kValueSize]; // scratch copy of one token for the attribute lookup
    float floats[kNumbers];
    int32_t ints[kNumbers];
    uint32_t hex[kNumbers];
    int32_t separatorCount;   // separations made: tokens are numbered 0 to separatorCount
    char* tokens[kMaxTokens]; // start of each token inside text, null when unused

    PX_TokenLine() { reset(); }
    // Copies point their token starts into their own text.
    PX_TokenLine(const PX_TokenLine& other);
    PX_TokenLine& operator=(const PX_TokenLine& other);

    // Empties the text, sets the count to 0 and clears the number tables and token starts.
    // Readers call it before every line.
    void reset();

    // Token i (0 to separatorCount), or an empty text for any other index.
    const char* token(int i) const;
    int tokenCount() const { return separatorCount + 1; }
};

// Reads one line of text (length bytes, or up to a zero byte) from position, fills line and leaves
// position after the line's end: after the '\n', '\r' or zero that ended it, or at length. The
// caller resets the record before each line; separatorCount is not reset here.
void tokenizeLine(int32_t& position, const char* text, int32_t length, PX_TokenLine& line);
