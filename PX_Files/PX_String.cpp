/*
 * Implements the UTF-16 string and the UTF-8 and UTF-32 conversions around it. Anonymous helpers
 * decode code points from UTF-16 and encode them as UTF-8 or as surrogate pairs. Every constructor
 * and append sizes the buffer through grow(), which reallocates to the exact length plus the
 * terminator. A failed reallocation frees the buffer and leaves the string without storage;
 * members that need text then reach notValid(), which asserts. Narrow output always passes through
 * nextCodePoint and encodeUtf8, so each character is written whole or not at all.
 */
#include "PX_Files/PX_String.h"

#include "PlexarFrame/runtime/PX_STD.h"

#include <cstdlib>
#include <cstring>

// Preconditions of the string are assertions whose expression is a fixed text.
#define PX_STRING_ASSERT(condition, text)                                                                    \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            PX_STD::assertFailed("Assert failed at " __FILE__ " line " PX_STRINGIFY(__LINE__) ": \"" text    \
                                                                                              "\"");         \
    } while (0)

namespace {

// U+FFFD stands in for every malformed unit or byte sequence in the conversions below.
constexpr char16_t kReplacement = 0xFFFD;

int unitLength(const char16_t* text) {
    int n = 0;
    while (text[n]) ++n;
    return n;
}

char16_t foldAscii(char16_t c) {
    // Only ASCII letters fold: 'A' (0x41) plus 32 gives 'a' (0x61); accented letters and other
    // scripts compare as they are.
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// Reads one code point at text[i] (i advanced past it); an unpaired surrogate gives U+FFFD.
uint32_t nextCodePoint(const char16_t* text, int count, int& i) {
    uint32_t c = text[i++];
    if (c >= 0xD800 && c <= 0xDBFF) {
        // The pair is joined only when the low unit lies before count, so a text ending on a high
        // surrogate yields U+FFFD and advances one unit.
        if (i < count && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
            uint32_t low = text[i++];
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
        return kReplacement;
    }
    // A low surrogate with no high one before it.
    if (c >= 0xDC00 && c <= 0xDFFF) return kReplacement;
    return c;
}

// Writes 1 to 4 bytes by range: 0xE9 gives C3 A9 and 0x20AC gives E2 82 AC. The returned count
// lets callers check room before copying.
int encodeUtf8(uint32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

void appendUtf16(std::u16string& out, uint32_t cp) {
    // 0x1F600 minus 0x10000 is 0xF600; its top ten bits 0x3D and low ten bits 0x200 give the pair
    // D83D DE00.
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
        out += static_cast<char16_t>(cp);
    }
}

// "PX_String:" directly followed by room for 32 bytes of text and the terminator.
char g_describeBuffer[10 + 32 + 1] = "PX_String:";

} // namespace

std::u16string PX_String::utf8ToUtf16(const char* text) {
    std::u16string out;
    // A null pointer gives an empty result rather than asserting.
    if (!text) return out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        uint32_t c = *p;
        if (c < 0x80) {
            out += static_cast<char16_t>(c);
            ++p;
            continue;
        }
        int trail;
        uint32_t cp, minimum;
        // The lead byte fixes the number of trail bytes, the payload bits it carries, and the
        // smallest code point that length may encode, which rejects overlong forms.
        if ((c & 0xE0) == 0xC0) {
            trail = 1, cp = c & 0x1F, minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            trail = 2, cp = c & 0x0F, minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            trail = 3, cp = c & 0x07, minimum = 0x10000;
        } else {
            // A continuation byte or a byte of 0xF8 and above cannot start a sequence.
            out += kReplacement;
            ++p;
            continue;
        }
        int i = 1;
        for (; i <= trail; ++i) {
            if ((p[i] & 0xC0) != 0x80) break; // also stops at the terminator
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // On any failure only the lead byte is consumed. C0 80 decodes to 0, below its minimum
        // 0x80, so it yields U+FFFD, and the lone 0x80 after it yields a second one. Values above
        // 0x10FFFF and encoded surrogates are refused the same way.
        if (i <= trail || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out += kReplacement;
            ++p;
            continue;
        }
        p += trail + 1;
        appendUtf16(out, cp);
    }
    return out;
}

std::string PX_String::utf16ToUtf8(const char16_t* text, int count) {
    std::string out;
    // Exactly count units are read, so text needs no terminator within them; nextCodePoint never
    // looks past count.
    if (!text) return out;
    char bytes[4];
    for (int i = 0; i < count;)
        out.append(bytes, static_cast<size_t>(encodeUtf8(nextCodePoint(text, count, i), bytes)));
    return out;
}

void PX_String::notValid() {
    PX_STRING_ASSERT(false, "string not valid");
    std::abort(); // not reached: the assertion throws
}

bool PX_String::grow(int newLength) {
    // Sized for newLength units plus the terminator: growing to 3 asks for 8 bytes. The caller
    // writes the terminator.
    size_t bytes = (static_cast<size_t>(newLength) + 1) * sizeof(char16_t);
    void* fresh = std::realloc(text_, bytes);
    if (!fresh) {
        // The old block is freed on failure, so the string is then without storage and keeps no
        // stale text.
        std::free(text_);
        text_ = nullptr;
        return false;
    }
    text_ = static_cast<char16_t*>(fresh);
    return true;
}

//--- construction --------------------------------------------------------------------------

PX_String::PX_String() {
    // Even the empty string has storage, one zero unit, so length() does not assert on it.
    if (grow(0)) text_[0] = 0;
}

PX_String::PX_String(const char* utf8) {
    std::u16string converted = utf8ToUtf16(utf8);
    int n = static_cast<int>(converted.size());
    if (!grow(n)) return;
    // The converted text carries no terminator of its own, so it is written separately after the
    // copy.
    std::memcpy(text_, converted.data(), static_cast<size_t>(n) * sizeof(char16_t));
    text_[n] = 0;
}

PX_String::PX_String(const char16_t* utf16) {
    PX_STRING_ASSERT(utf16 != nullptr, "parameter error");
    int n = unitLength(utf16);
    if (!grow(n)) return;
    // n + 1 units take the source's terminator along.
    std::memcpy(text_, utf16, (static_cast<size_t>(n) + 1) * sizeof(char16_t));
}

PX_String::PX_String(const wchar_t* utf32) {
    PX_STRING_ASSERT(utf32 != nullptr, "parameter error");
    std::u16string converted;
    for (const wchar_t* p = utf32; *p; ++p) {
        uint32_t cp = static_cast<uint32_t>(*p);
        // Values above 0x10FFFF and surrogate values have no UTF-16 form and become U+FFFD; others
        // above 0xFFFF become a surrogate pair.
        appendUtf16(converted, cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) ? kReplacement : cp);
    }
    int n = static_cast<int>(converted.size());
    if (!grow(n)) return;
    std::memcpy(text_, converted.data(), static_cast<size_t>(n) * sizeof(char16_t));
    text_[n] = 0;
}

PX_String::PX_String(const PX_String& other) {
    // Copying a string without storage gives another one without storage, since text_ starts null.
    if (!other.text_) return;
    int n = unitLength(other.text_);
    if (!grow(n)) return;
    std::memcpy(text_, other.text_, (static_cast<size_t>(n) + 1) * sizeof(char16_t));
}

PX_String& PX_String::operator=(const PX_String& other) {
    if (this == &other) return *this;
    if (!other.text_) {
        clear();
        return *this;
    }
    int n = unitLength(other.text_);
    // The existing buffer is resized to the source length. If that fails, this string is left
    // without storage.
    if (!grow(n)) return *this;
    std::memcpy(text_, other.text_, (static_cast<size_t>(n) + 1) * sizeof(char16_t));
    return *this;
}

PX_String::~PX_String() {
    std::free(text_);
}

const char* PX_String::describe() const {
    // Every string writes into the same buffer after its 10-byte prefix. toMultiByte zeroes 33
    // bytes there, exactly the room left, so a longer text keeps only the whole characters that
    // fit in 32 bytes.
    toMultiByte(g_describeBuffer + 10, 32, 0);
    return g_describeBuffer;
}

//--- access --------------------------------------------------------------------------------

int PX_String::length() const {
    if (!text_) notValid();
    return unitLength(text_);
}

int PX_String::byteSize() const {
    // Counts the terminator: "ab" gives 6.
    return text_ ? (unitLength(text_) + 1) * 2 : 0;
}

bool PX_String::isEmpty() const {
    // A string without storage counts as empty here, whereas length() asserts on it.
    return !text_ || text_[0] == 0;
}

char16_t* PX_String::at(int position) {
    if (!text_) notValid();
    // The position must lie below the length, so the terminator cannot be reached through at().
    PX_STRING_ASSERT(position < unitLength(text_), "illegal Position");
    return text_ + position;
}

const char16_t* PX_String::at(int position) const {
    // The const form reuses the mutable one through const_cast and only reads.
    return const_cast<PX_String*>(this)->at(position);
}

//--- narrow text ---------------------------------------------------------------------------

int PX_String::toMultiByte(char* buffer, int size, int StartCharacter) const {
    if (!text_) notValid();
    PX_ASSERT(length() >= StartCharacter);
    if (!buffer || size < 0) return 0;
    // The buffer must therefore hold size + 1 bytes.
    std::memset(buffer, 0, static_cast<size_t>(size) + 1);
    int count = unitLength(text_);
    int written = 0;
    char bytes[4];
    for (int i = StartCharacter < 0 ? 0 : StartCharacter; i < count;) {
        int n = encodeUtf8(nextCodePoint(text_, count, i), bytes);
        // A character that would overflow is not written in part: a 3-byte '€' with 2 bytes left
        // is dropped whole.
        if (written + n > size) return 0; // cut before this character; the rest stays zero
        std::memcpy(buffer + written, bytes, static_cast<size_t>(n));
        written += n;
    }
    // With "ab" and size 3 the result is 3. With size 2 both bytes fit but the terminator does
    // not, so the result is 0, and "ab" stays terminated by the zeroed byte at index 2.
    return written + 1 <= size ? written + 1 : 0;
}

int PX_String::multiByteLength(int start) const {
    if (!text_) notValid();
    int count = unitLength(text_);
    int bytes = 0;
    char scratch[4];
    for (int i = start < 0 ? 0 : start; i < count;)
        bytes += encodeUtf8(nextCodePoint(text_, count, i), scratch);
    return bytes;
}

std::string PX_String::toUtf8() const {
    return text_ ? utf16ToUtf8(text_, unitLength(text_)) : std::string();
}

//--- comparison ----------------------------------------------------------------------------

bool PX_String::operator==(const PX_String& other) const {
    if (!text_ || !other.text_) notValid();
    const char16_t* a = text_;
    const char16_t* b = other.text_;
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

bool PX_String::equalsIgnoreCase(const PX_String& other) const {
    if (!text_ || !other.text_) notValid();
    const char16_t* a = text_;
    const char16_t* b = other.text_;
    while (*a && foldAscii(*a) == foldAscii(*b)) ++a, ++b;
    return foldAscii(*a) == foldAscii(*b);
}

bool PX_String::endsWithIgnoreCase(const PX_String& suffix) const {
    if (!text_ || !suffix.text_) notValid();
    int n = unitLength(text_), m = unitLength(suffix.text_);
    if (m > n) return false;
    for (int i = 0; i < m; ++i)
        if (foldAscii(text_[n - m + i]) != foldAscii(suffix.text_[i])) return false;
    return true;
}

int PX_String::findLast(char16_t unit) const {
    if (!text_) notValid();
    for (int i = unitLength(text_) - 1; i >= 0; --i)
        if (text_[i] == unit) return i;
    return -1;
}

int PX_String::findLastOf(char16_t unit, int start) const {
    if (!text_) return -1;
    int n = unitLength(text_);
    // A start at or beyond the end is clamped to the last unit, so a large start searches the
    // whole text.
    if (start >= n) start = n - 1;
    for (int i = start; i >= 0; --i)
        if (text_[i] == unit) return i;
    return -1;
}

//--- changes -------------------------------------------------------------------------------

void PX_String::clear() {
    std::free(text_);
    // Afterwards length(), at() and appendChar() assert, while appendChars() and the appends built
    // on it give the string storage again.
    text_ = nullptr;
}

void PX_String::appendChar(char16_t unit) {
    if (!text_) notValid();
    int n = unitLength(text_);
    // Each append reallocates by exactly the added units.
    if (!grow(n + 1)) return;
    text_[n] = unit;
    text_[n + 1] = 0;
}

void PX_String::appendChars(const char16_t* source, int count) {
    PX_STRING_ASSERT(source != nullptr, "parameter error");
    if (count < 0) count = 0;
    int old = text_ ? unitLength(text_) : 0;
    // The source may lie inside this string's own buffer, which growing can move.
    std::u16string copy;
    // A source at or inside this buffer, up to its terminator, is copied out first because realloc
    // may move or free the old block.
    if (text_ && source >= text_ && source <= text_ + old) {
        copy.assign(source, static_cast<size_t>(unitLength(source)));
        source = copy.c_str();
    }
    if (!grow(old + count)) return;
    int i = 0;
    // Copies up to a zero unit in source and pads the rest with zeros, so the buffer always grows
    // by count units even when the text ends earlier. Appending "ab" with count 4 stores a, b, 0,
    // 0 and the terminator.
    for (; i < count && source[i]; ++i) text_[old + i] = source[i];
    for (; i < count; ++i) text_[old + i] = 0;
    text_[old + count] = 0;
}

void PX_String::append(const char16_t* text) {
    PX_STRING_ASSERT(text != nullptr, "parameter error");
    appendChars(text, unitLength(text));
}

void PX_String::append(const PX_String& other) {
    append(other.text_);
}

void PX_String::appendSubstring(const PX_String& other, int index, int count) {
    // The index may equal the length, which appends from the terminator and so adds only zero
    // units.
    PX_STRING_ASSERT(other.text_ != nullptr && index >= 0 && index <= unitLength(other.text_),
                     "parameter error");
    appendChars(other.text_ + index, count);
}

void PX_String::appendMultiByte(const char* text, int count) {
    if (!text) return;
    if (count < 0) count = 0;
    std::u16string converted = utf8ToUtf16(text);
    int old = text_ ? unitLength(text_) : 0;
    if (!grow(old + count)) return;
    // At most count converted units are taken, and every unit after them up to index old + count
    // is zeroed, so the buffer stays terminated.
    int taken = static_cast<int>(converted.size()) < count ? static_cast<int>(converted.size()) : count;
    std::memcpy(text_ + old, converted.data(), static_cast<size_t>(taken) * sizeof(char16_t));
    for (int i = old + taken; i <= old + count; ++i) text_[i] = 0;
}

void PX_String::appendMultiByte(const char* text) {
    if (!text) return;
    // The converted size plus one for the terminator, so the whole text is taken.
    appendMultiByte(text, static_cast<int>(utf8ToUtf16(text).size()) + 1);
}

//--- name parts ----------------------------------------------------------------------------

bool PX_String::removeExtension() {
    int dot = findLast(u'.');
    // A dot at index 0, as in ".svn", is not an extension here. No dot gives -1 and also returns
    // false.
    if (dot < 1) return false;
    text_[dot] = 0;
    return true;
}

bool PX_String::getBaseName(PX_String& out) const {
    int dot = findLast(u'.');
    if (dot < 1) return false;
    PX_String base;
    // Built in a separate string and then assigned, so out may be this same string.
    base.appendChars(text_, dot);
    out = base;
    return true;
}

bool PX_String::getExtension(PX_String& out) const {
    int dot = findLast(u'.');
    // Here a leading dot counts: ".svn" gives "svn". A text of just "." is refused, and "a." gives
    // an empty extension.
    if (dot < 0 || length() == 1) return false;
    out = PX_String(text_ + dot + 1);
    return true;
}

//--- bounded conversions -------------------------------------------------------------------

int multiByteToWide(char16_t* destination, int destinationUnits, const char* source) {
    // 22 comes back for a null pointer or a destination smaller than one unit, before anything is
    // written.
    if (!destination || !source || destinationUnits < 1) return 22;
    std::u16string converted = PX_String::utf8ToUtf16(source);
    int n = 0, count = static_cast<int>(converted.size());
    bool cut = false;
    while (n < count) {
        // In the converter's output a high surrogate is always followed by its low one, so a pair
        // is copied or dropped together.
        int width = converted[static_cast<size_t>(n)] >= 0xD800 && converted[static_cast<size_t>(n)] <= 0xDBFF
                        ? 2
                        : 1;
        // One unit is kept for the terminator. With 3 units and "a" followed by U+1F600, "a" is
        // copied, but the pair would need units 1 and 2, so the result is "a" and 80.
        if (n + width > destinationUnits - 1) {
            cut = true;
            break;
        }
        for (int k = 0; k < width; ++k) destination[n + k] = converted[static_cast<size_t>(n + k)];
        n += width;
    }
    destination[n] = 0;
    return cut ? 80 : 0;
}

int wideToMultiByte(char* destination, int destinationBytes, const char16_t* source) {
    if (!destination || !source || destinationBytes < 1) return 22;
    int count = unitLength(source);
    int written = 0;
    char bytes[4];
    for (int i = 0; i < count;) {
        int n = encodeUtf8(nextCodePoint(source, count, i), bytes);
        // With 4 bytes of room, "é€" writes é (2 bytes). € then needs 3 bytes with only 1 left
        // before the terminator, so the destination holds "é" and 80 is returned.
        if (written + n > destinationBytes - 1) {
            destination[written] = 0;
            return 80;
        }
        std::memcpy(destination + written, bytes, static_cast<size_t>(n));
        written += n;
    }
    destination[written] = 0;
    return 0;
}
