/*
 * Splits one line of configuration text into zero-terminated tokens packed into a fixed record,
 * and copies and clears such records. tokenizeLine walks the input byte by byte: it skips
 * comments, toggles quote mode on a single quote, and closes the current token at the first
 * separator of a run. token() then reads the starts tokenizeLine recorded. Record copies rebase
 * every token start onto their own text, because the starts point inside the record itself.
 */
#include "PX_Files/PX_TokenLine.h"

#include "PlexarFrame/runtime/PX_STD.h"

#include <cstring>

void PX_TokenLine::reset() {
    text[0] = 0;
    valueCopy[0] = 0;
    separatorCount = 0;
    std::memset(floats, 0, sizeof floats);
    std::memset(ints, 0, sizeof ints);
    std::memset(hex, 0, sizeof hex);
    // Token starts become null, so token() yields an empty text for them until a line fills them.
    for (char*& start : tokens) start = nullptr;
}

PX_TokenLine::PX_TokenLine(const PX_TokenLine& other) {
    *this = other;
}

PX_TokenLine& PX_TokenLine::operator=(const PX_TokenLine& other) {
    if (this == &other) return *this;
    std::memcpy(text, other.text, sizeof text);
    std::memcpy(valueCopy, other.valueCopy, sizeof valueCopy);
    std::memcpy(floats, other.floats, sizeof floats);
    std::memcpy(ints, other.ints, sizeof ints);
    std::memcpy(hex, other.hex, sizeof hex);
    separatorCount = other.separatorCount;
    for (int i = 0; i < kMaxTokens; ++i)
        tokens[i] = other.tokens[i] ? text + (other.tokens[i] - other.text) : nullptr;
    return *this;
}

const char* PX_TokenLine::token(int i) const {
    // Indices past separatorCount or past the table give "" rather than a stale start.
    if (i < 0 || i >= kMaxTokens || i > separatorCount || tokens[i] == nullptr) return "";
    return tokens[i];
}

void tokenizeLine(int32_t& position, const char* text, int32_t length, PX_TokenLine& line) {
    line.text[0] = 0;
    // Token 0 always begins at the start of the text, even for an empty line.
    line.tokens[0] = line.text;
    if (text == nullptr || length < 0) {
        PX_STD::print("tokenizeLine: no text to read (length %d)", length);
        position = length < 0 ? 0 : length;
        return;
    }
    if (position < 0) position = 0;

    // The last byte of the text field is kept for the terminator of the last token.
    constexpr int kLastStored = PX_TokenLine::kTextSize - 1;
    int stored = 0;         // bytes of line.text in use, terminators included
    bool anyStored = false; // leading separators are skipped
    bool quoted = false;
    bool afterSeparator = false;
    bool tooManyTokens = false;

    while (position < length) {
        const char c = text[position++];
        if (c == 0 || c == '\n' || c == '\r') break;

        if (c == '/' && position < length && (text[position] == '/' || text[position] == '*')) {
            if (text[position] == '/') {
                // The line end itself then ends the call.
                while (position < length && text[position] != 0 && text[position] != '\n' &&
                       text[position] != '\r')
                    ++position;
            } else {
                ++position;
                while (position < length &&
                       !(text[position] == '*' && position + 1 < length && text[position + 1] == '/'))
                    ++position;
                // An unclosed block comment consumes the rest of the text.
                position = position < length ? position + 2 : length;
            }
            continue;
        }

        if (c == '\'') {
            quoted = !quoted;
            afterSeparator = false;
            continue;
        }

        char toStore = c;
        if (c == '\t' || c == ' ' || c == '=') {
            if (!anyStored) continue;
            if (quoted) {
                // Separators inside quotes are stored as a blank, so 'a b' stays one token.
                toStore = ' ';
            } else {
                if (!afterSeparator) {
                    afterSeparator = true;
                    line.text[stored] = 0;
                    if (line.separatorCount < 0 || line.separatorCount >= PX_TokenLine::kMaxTokens - 1) {
                        tooManyTokens = true;
                        continue;
                    }
                    // Steps past the terminator just written so the next token begins after it. In
                    // "a = b", 'a' sits at 0 and its terminator at 1, and token 1 starts at 2. The
                    // '=' and blanks that follow are skipped, leaving "a" and "b".
                    if (stored < kLastStored) ++stored;
                    line.text[stored] = 0;
                    line.tokens[++line.separatorCount] = line.text + stored;
                }
                continue;
            }
        }

        afterSeparator = false;
        anyStored = true;
        if (tooManyTokens) continue;
        // Text past index 1022 is dropped so index 1023 stays free for the terminator written
        // after the loop.
        if (stored < kLastStored) line.text[stored++] = toStore;
    }
    line.text[stored] = 0;
    if (tooManyTokens)
        PX_STD::print("tokenizeLine: more than %d tokens in one line, the rest is dropped",
                      PX_TokenLine::kMaxTokens);
}
