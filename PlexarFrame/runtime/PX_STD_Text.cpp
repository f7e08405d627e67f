// The runtime layer's small text utilities: escaping, searching, trimming, abbreviating, note
// names, file-name parts, std::string trimming and splitting, the field and line readers.
#include "PlexarFrame/runtime/PX_STD.h"

#include "platform/PX_Platform.h"

#include <cstring>

namespace PX_STD {

namespace {

// Only space and tab count as blank here; line ends are left to the callers.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Lowers ASCII letters only; every other byte, UTF-8 bytes included, passes through unchanged.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The escape letter for a character that escape() replaces, 0 for the others.
char escapeLetter(char c) {
    switch (c) {
    case '\t':
        return 't';
    case '\n':
        return 'n';
    case '\r':
        return 'r';
    case '"':
        return '"';
    case '\'':
        return '\'';
    case '\\':
        return '\\';
    default:
        return 0;
    }
}

} // namespace

// bufferLength is the whole buffer size, terminator included. Characters that would not fit are
// dropped whole, never half an escape. Example: "a", tab, "b" with bufferLength 5 gives widths 1,
// 2 and 1, escapedLength 4, and the text a, backslash, t, b.
void escape(char* text, int bufferLength) {
    if (!text || bufferLength < 1) return;
    // First pass: how much of the text fits the buffer once escaped (terminator included).
    int kept = 0;
    int escapedLength = 0;
    while (text[kept]) {
        const int width = escapeLetter(text[kept]) ? 2 : 1;
        // The +1 keeps room for the terminator; the first character that would need it stops the
        // count there.
        if (escapedLength + width + 1 > bufferLength) break;
        escapedLength += width;
        ++kept;
    }
    if (text[kept]) print("PX_STD::escape cut the text at %d characters to fit %d bytes", kept, bufferLength);
    // Second pass, backwards, so the text is escaped where it stands.
    text[escapedLength] = 0;
    int out = escapedLength;
    // Writing from the end keeps out past i, so each character is read before anything written to
    // its left can overwrite it.
    for (int i = kept - 1; i >= 0; --i) {
        const char letter = escapeLetter(text[i]);
        if (letter) {
            text[--out] = letter;
            text[--out] = '\\';
        } else {
            text[--out] = text[i];
        }
    }
}

// Works in place: each escape pair yields at most two bytes, so out never overtakes in. Both \n
// and \r become CR LF.
char* unescape(char* text) {
    if (!text) return text;
    char* out = text;
    const char* in = text;
    // The line-end escape ('n' or 'r') written just before, so that an escaped CR LF or LF CR
    // pair becomes one CR LF. A pair is used up once: a following pair starts afresh.
    char lastLineEnd = 0;
    while (*in) {
        if (*in != '\\') {
            *out++ = *in++;
            lastLineEnd = 0;
            continue;
        }
        const char next = in[1];
        if (next == 0) {
            *out++ = *in++; // a backslash that ends the text stays
            break;
        }
        in += 2;
        switch (next) {
        case '"':
        case '\'':
        case '\\':
            *out++ = next;
            lastLineEnd = 0;
            break;
        case 't':
            *out++ = '\t';
            lastLineEnd = 0;
            break;
        case 'n':
        case 'r':
            // Example: \n\r\n gives CR LF for the first n, takes the r as the second half of that
            // pair, then gives a fresh CR LF for the last n.
            if ((next == 'n' && lastLineEnd == 'r') || (next == 'r' && lastLineEnd == 'n')) {
                lastLineEnd = 0;
            } else {
                *out++ = '\r';
                *out++ = '\n';
                lastLineEnd = next;
            }
            break;
        default:
            *out++ = '\\'; // the backslash stays, the character after it is dropped
            lastLineEnd = 0;
            break;
        }
    }
    *out = 0;
    return text;
}

// Returns a pointer past the last '/' or '\\' that has a character after it; the first character
// is never taken as a separator. Example: "dir/file.txt" gives "file.txt", "/x" stays "/x", and
// "dir/sub/" gives the whole path.
const char* getFileName(const char* path) {
    if (!path) return path;
    const char* name = path;
    for (int i = 1; path[i]; ++i)
        if ((path[i] == '/' || path[i] == '\\') && path[i + 1]) name = path + i + 1;
    // A separator that ends the path gives the whole path.
    const int length = Strlen(path);
    if (length > 1 && (path[length - 1] == '/' || path[length - 1] == '\\')) return path;
    return name;
}

// The arguments come in the opposite order to Find. The result is the byte offset of the first
// occurrence, or -1, also when either text is null or empty.
int find(const char* word, const char* text) {
    const char* at = Find(text, word, false);
    return at ? static_cast<int>(at - text) : -1;
}

// With after set, the pointer lands on the first byte past the match, which can be the terminator.
const char* Find(const char* text, const char* pattern, bool after) {
    if (!text || !pattern || !*text || !*pattern) return nullptr;
    const char* at = std::strstr(text, pattern);
    if (!at) return nullptr;
    return after ? at + std::strlen(pattern) : at;
}

// Case-insensitive. The first characters must match, and each later typed character must appear
// after the previous match in name. The result is the index in name of the last match: lower means
// tighter, 0 means no match, and one typed character gives 1. Example: name "Sawtooth" and typed
// "sth" match t at 3 and h at 7, giving 7.
int matchAbbreviation(const char* name, const char* typed) {
    if (!name || !typed) return 0;
    if (lower(name[0]) != lower(typed[0])) return 0;
    // An empty typed text gets here only when name is empty too, since the first characters
    // compared equal.
    if (!typed[0] || !typed[1]) return 1;
    int position = 0;
    for (const char* t = typed + 1; *t; ++t) {
        ++position;
        while (name[position] && lower(name[position]) != lower(*t)) ++position;
        if (!name[position]) return 0;
    }
    return position;
}

// Replaces each byte that appears in set and returns how many were replaced.
int replaceChars(char* text, const char* set, char replacement) {
    if (!text || !set) return 0;
    int replaced = 0;
    for (char* p = text; *p; ++p)
        if (std::strchr(set, *p)) {
            *p = replacement;
            ++replaced;
        }
    return replaced;
}

// Works in place on ASCII letters only and returns its argument.
char* toUpper(char* text) {
    if (!text) return text;
    for (char* p = text; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    return text;
}

// Writes at most targetSize - 1 lowered bytes and always terminates the target; a null source
// gives an empty text. Returns the number of bytes written.
int toLower(char* target, int targetSize, const char* source) {
    if (!target || targetSize < 1) return 0;
    int n = 0;
    if (source) {
        for (; source[n] && n < targetSize - 1; ++n) target[n] = lower(source[n]);
        if (source[n]) print("PX_STD::toLower cut the text at %d characters", n);
    }
    target[n] = 0;
    return n;
}

// Works in place. Leading blanks are dropped, and each inner run of blanks becomes one space.
// Trailing blanks vanish because a pending blank is written only before a following character.
// Example: " a", tab, tab, "b " gives "a b".
char* trimWhitespace(char* text) {
    if (!text) return text;
    const char* in = text;
    char* out = text;
    while (isBlank(*in)) ++in;
    bool pendingBlank = false;
    for (; *in; ++in) {
        if (isBlank(*in)) {
            pendingBlank = true;
            continue;
        }
        if (pendingBlank) *out++ = ' ';
        pendingBlank = false;
        *out++ = *in;
    }
    *out = 0;
    return text;
}

// Returns how many of the first length bytes to keep within maxBytes without splitting a UTF-8
// character. Example: "abc" followed by a three-byte character, length 6 and maxBytes 5: text[5]
// and text[4] are continuation bytes and text[3] is the lead byte, so 3 is returned.
int wholeCharacterLength(const char* text, int length, int maxBytes) {
    if (!text || length <= 0 || maxBytes <= 0) return 0;
    if (length <= maxBytes) return length;
    // text[n] is the first byte left out; while it continues a character, that character
    // started inside the kept part and goes too (at most three continuation bytes per character).
    int n = maxBytes;
    while (n > 0 && n > maxBytes - 3 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    // A run of four or more continuation bytes, or a run that reaches the start, falls back to the
    // plain byte cut.
    if ((static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) n = maxBytes; // no UTF-8: cut bytes
    return n;
}

// dst needs n bytes. At most n - 1 bytes are copied and the result is always terminated; a null
// src gives 0. src is measured only up to n bytes.
int StrncpyWhole(char* dst, const char* src, int n) {
    if (!dst || n < 1) return 0;
    int length = 0;
    if (src)
        while (length < n && src[length]) ++length;
    const int kept = wholeCharacterLength(src, length, n - 1);
    if (kept > 0) std::memcpy(dst, src, static_cast<size_t>(kept));
    dst[kept] = 0;
    return kept;
}

// dst needs limit + 1 bytes, and lengths count bytes. A text that fits is copied whole. Below a
// limit of 8 the text is cut; otherwise its middle becomes "...". Example: a 20-byte text with
// limit 10 keeps 5 head bytes, "..." and the last 2 bytes.
int abbreviate(char* dst, const char* src, int limit) {
    if (!dst || limit < 1) return 0;
    if (!src) src = "";
    const int length = Strlen(src);
    if (length <= limit) {
        std::memcpy(dst, src, static_cast<size_t>(length) + 1);
        return length;
    }
    if (limit < 8) {
        std::memcpy(dst, src, static_cast<size_t>(limit));
        dst[limit] = 0;
        return limit;
    }
    const int head = limit / 2;
    const int tail = limit - head - 3;
    std::memcpy(dst, src, static_cast<size_t>(head));
    std::memcpy(dst + head, "...", 3);
    std::memcpy(dst + head + 3, src + length - tail, static_cast<size_t>(tail));
    dst[limit] = 0;
    return limit;
}

// Reads at most three characters, starting from 24. A letter adds its semitones above C, '#' adds
// one and 'b' takes one away. A '-' makes the octave digits after it subtract, and digits 1 to 4
// add twelve each. Other characters, including 0 and 5 to 9, are ignored. Example: "C#2" gives 24
// + 1 + 24 = 49, "A-1" gives 21, and "F#-1" stops before its digit, giving 30.
float getNote(const char* text) {
    if (!text) return 24.0f;
    float note = 24.0f;
    float octaveSign = 1.0f;
    for (int i = 0; i < 3 && text[i]; ++i) {
        switch (text[i]) {
        case 'C':
        case 'c':
            break;
        case 'D':
        case 'd':
            note += 2;
            break;
        case 'E':
        case 'e':
            note += 4;
            break;
        case 'F':
        case 'f':
            note += 5;
            break;
        case 'G':
        case 'g':
            note += 7;
            break;
        case 'A':
        case 'a':
            note += 9;
            break;
        case 'B':
        case 'H':
        case 'h':
            note += 11;
            break;
        case '#':
            note += 1;
            break;
        // Lowercase 'b' is always the flat; the note B is written 'B', 'H' or 'h'.
        case 'b':
            note -= 1;
            break;
        case '-':
            octaveSign = -1.0f;
            break;
        case '1':
        case '2':
        case '3':
        case '4':
            note += 12.0f * static_cast<float>(text[i] - '0') * octaveSign;
            break;
        default:
            break;
        }
    }
    return note;
}

uint32_t getTickCount() {
    return PX_Platform::tickCountMs();
}

// Cuts name at the dot before the first listed extension that ends it. Example: "song.wav" with
// "mp3,wav" gives "song", and ".wav" becomes empty. The comparison is case-sensitive and uses at
// most 30 characters of an item.
void removeExtension(char* name, const char* list) {
    if (!name || !list) return;
    const int nameLength = Strlen(name);
    const char* item = list;
    while (*item) {
        const char* end = std::strchr(item, ',');
        if (end == item) {
            // An empty item makes the rest of the list one item.
            item = end + 1;
            end = item + std::strlen(item);
        } else if (!end) {
            end = item + std::strlen(item);
        }
        int length = static_cast<int>(end - item);
        if (length > 30) length = 30;
        if (length > 0 && nameLength > length && name[nameLength - length - 1] == '.' &&
            std::memcmp(name + nameLength - length, item, static_cast<size_t>(length)) == 0) {
            name[nameLength - length - 1] = 0;
            return;
        }
        // At the last item, end points at the terminator, which ends the loop.
        item = *end ? end + 1 : end;
    }
}

// A text made only of set characters gives an empty string; blanks inside the text stay.
std::string stdString_trimWhitespaces(const std::string& text, bool alsoLineEnds) {
    const char* set = alsoLineEnds ? " \t\r\n" : " \t";
    const std::size_t first = text.find_first_not_of(set);
    if (first == std::string::npos) return std::string();
    const std::size_t last = text.find_last_not_of(set);
    return text.substr(first, last - first + 1);
}

// Trims the entries in order; with dropEmpty, entries that trim to nothing are left out.
std::vector<std::string> stdString_trimWhitespaces(const std::vector<std::string>& list, bool alsoLineEnds,
                                                   bool dropEmpty) {
    std::vector<std::string> result;
    result.reserve(list.size());
    for (const std::string& text : list) {
        std::string trimmed = stdString_trimWhitespaces(text, alsoLineEnds);
        if (dropEmpty && trimmed.empty()) continue;
        result.push_back(std::move(trimmed));
    }
    return result;
}

// The escape character toggles an escaped state and stays in the part, so a delimiter after an odd
// number of escapes also stays in the part; any other character ends the escaped state. Example
// with ',' and '\\': a\,b,c gives a\,b and c. An empty text gives one empty part unless skipEmpty
// is set.
std::vector<std::string> stdString_split(const std::string& text, char delimiter, char escape,
                                         bool skipEmpty) {
    std::vector<std::string> parts;
    std::string part;
    bool escaped = false;
    for (const char c : text) {
        if (escape != 0 && c == escape) {
            escaped = !escaped;
            part += c;
            continue;
        }
        if (c == delimiter && !escaped) {
            if (!(skipEmpty && part.empty())) parts.push_back(part);
            part.clear();
            continue;
        }
        escaped = false;
        part += c;
    }
    if (!(skipEmpty && part.empty())) parts.push_back(part);
    return parts;
}

// Copies into one shared static buffer and keeps at most 1023 bytes. Each call overwrites what an
// earlier call returned, from any thread.
const char* toStaticCString(const std::string& text) {
    static char buffer[1024];
    const std::size_t n = text.size() < sizeof buffer - 1 ? text.size() : sizeof buffer - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return buffer;
}

} // namespace PX_STD

//--- PX_SeparatedText, PX_LineReader -------------------------------------------------------

void PX_SeparatedText::getField(char* out, int index, int count) const {
    // The index counts separators from the start of text_, and out needs count bytes. An index
    // past the last field gives an empty out. A field is cut at count - 1 bytes and then trimmed.
    // Example: "a; b ;c" with ';' and index 1 gives "b".
    if (!out || count < 1) return;
    out[0] = 0;
    if (!text_ || index < 0) return;
    const char* field = text_;
    for (int i = 0; i < index; ++i) {
        field = std::strchr(field, separator_);
        if (!field || !*field) return; // strchr finds the terminator for a zero separator
        ++field;
    }
    int n = 0;
    while (field[n] && field[n] != separator_ && n < count - 1) {
        out[n] = field[n];
        ++n;
    }
    out[n] = 0;
    PX_STD::trimWhitespace(out);
}

// dst needs maximumLength + 1 bytes, and the rest of a longer line is skipped. Returns the copied
// length plus one, so an empty line gives 1 and the end of the text gives 0. Each call consumes
// one CR or LF, so "a", CR, LF, "b" reads as "a", an empty line and "b".
int PX_LineReader::readLine(char* dst, int maximumLength) {
    if (!text || !dst) return 0;
    if (!text[readPosition]) return 0;
    if (maximumLength < 0) maximumLength = 0;
    int copied = 0;
    while (text[readPosition] && text[readPosition] != '\n' && text[readPosition] != '\r') {
        if (copied < maximumLength) dst[copied++] = text[readPosition];
        ++readPosition;
    }
    ++linesRead;
    if (text[readPosition]) ++readPosition; // one CR or LF
    dst[copied] = 0;
    return copied + 1;
}
