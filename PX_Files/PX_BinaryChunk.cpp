/*
 * Turns a byte block into a printable, checksummed text and back again. The encoder writes a
 * dictionary between '?' and '!': ten reference words (word 0 with count 0 when fewer qualify) and
 * the 26 byte values with the most runs. It then writes the data as one-letter tokens, hex letter
 * pairs and decimal repeat counts, and ends with '=' and the sum of the printed characters.
 * ChunkWriter is the encoder's only path to the buffer, so line breaks, checksum and size bound
 * cannot drift apart. The decoder checks that sum before it writes anything, rebuilds the
 * dictionary and then expands the tokens within maxBytes.
 */
#include "PX_Files/PX_BinaryChunk.h"

#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Ten reference words map to the letters 'q' to 'z', and 26 reference bytes map to 'A' to 'Z';
// these counts must match the letter ranges the decoder accepts.
constexpr int kReferenceLongs = 10;
constexpr int kReferenceBytes = 26;
// A line feed follows every 64 counted characters; the line feeds themselves are neither counted
// nor summed.
constexpr int kLineLength = 64;
// The decoder adds this value for the opening '?' it skips, because the encoder sums that '?'
// through put().
constexpr int64_t kChecksumStart = 63; // the '?' that opens the form

// Byte 0 is excluded so that skipping whitespace always stops at the terminator.
bool isWhitespace(unsigned char c) {
    return c >= 1 && c <= 32;
}

// Decode messages go to the log (never to the host's standard output).
template <typename... A>
void report(const char* format, A&&... args) {
    PX_STD::print(format, std::forward<A>(args)...);
}

// Every character of the form goes through put(): it keeps the line length, the checksum and the
// bound of the text buffer.
class ChunkWriter {
public:
    // A negative size is clamped to 0, so every character is cut and only the checksum and the
    // count of written characters stay meaningful.
    ChunkWriter(char* text, int textSize) : text_(text), size_(textSize < 0 ? 0 : textSize) {}

    // Only characters above 32 enter the sum, matching the decoder, which skips bytes 1 to 32. The
    // column advances even once the buffer is full, so the line layout stays the same whatever the
    // buffer size.
    void put(char c) {
        emit(c);
        if (static_cast<unsigned char>(c) > 32) sum_ += static_cast<unsigned char>(c);
        if (++column_ == kLineLength) {
            emit('\n');
            column_ = 0;
        }
    }

    // Digits are collected lowest first and emitted in reverse; for example, 305 collects
    // '5','0','3' and puts "305". 24 places cover the 20 digits of the largest uint64_t.
    void putNumber(uint64_t value) {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (n > 0) put(digits[--n]);
    }

    // Each nibble becomes one of 'a' to 'p'; for example, the byte 0x3C is written as "dm".
    void putByte(uint8_t b) {
        put(static_cast<char>('a' + (b >> 4)));
        put(static_cast<char>('a' + (b & 15)));
    }

    int64_t checksum() const { return sum_; }
    int written() const { return written_; }
    bool cut() const { return cut_; }

private:
    // Past the end, the character is dropped and the cut is remembered, while the caller still
    // updates the sum and the column.
    void emit(char c) {
        if (written_ < size_)
            text_[written_++] = c;
        else
            cut_ = true;
    }

    char* text_;
    int size_;
    int written_ = 0;
    int column_ = 0;
    int64_t sum_ = 0;
    bool cut_ = false;
};

// One dictionary slot: the raw word is used for matching while encoding, the bytes are what gets
// printed, and the count orders the slots.
struct ReferenceLong {
    uint32_t word = 0; // the four bytes as loaded from memory; compared, never interpreted
    uint8_t bytes[4] = {0, 0, 0, 0};
    uint32_t count = 0;
};

// memcpy reads an unaligned word in native byte order; the result is only compared with other
// loaded words.
uint32_t loadWord(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// The ten most frequent aligned words whose bytes are not all equal, highest count first; among
// equal counts the word met first stays ahead. Unfilled slots hold the word 0 with count 0.
std::array<ReferenceLong, kReferenceLongs> findReferenceLongs(const uint8_t* data, int length) {
    std::array<ReferenceLong, kReferenceLongs> slots{};
    // Trailing length % 4 bytes are never part of a word.
    const int words = length / 4;
    std::unordered_map<uint32_t, std::pair<uint32_t, bool>> counts; // count, already a candidate
    counts.reserve(static_cast<std::size_t>(words));
    // The first pass counts every aligned word, including those made of one repeated byte, so that
    // the second pass can see final counts.
    for (int i = 0; i < words; ++i) ++counts[loadWord(data + 4 * i)].first;
    for (int i = 0; i < words; ++i) {
        const uint8_t* p = data + 4 * i;
        // Words of four equal bytes are left to the run-length coding of single bytes.
        if (p[0] == p[1] && p[1] == p[2] && p[2] == p[3]) continue;
        auto& entry = counts[loadWord(p)];
        // Each distinct word is considered once, at its first occurrence, which is what keeps
        // earlier words ahead of later words with equal counts.
        if (entry.second) continue;
        entry.second = true;
        int k = 0;
        while (k < kReferenceLongs && slots[k].count >= entry.first) ++k;
        if (k == kReferenceLongs) continue;
        // Slots from k on move down by one, and the lowest slot drops out.
        for (int j = kReferenceLongs - 1; j > k; --j) slots[j] = slots[j - 1];
        slots[k].word = loadWord(p);
        std::memcpy(slots[k].bytes, p, 4);
        slots[k].count = entry.first;
    }
    return slots;
}

} // namespace

int binaryChunkTextSize(int length) {
    // Two letters per data byte, plus 190 for the rest: '?' 1, ten words of 8 letters and ':' 90,
    // 26 byte pairs and 25 ':' 77, '!' 1, '=' 1 and up to 20 checksum digits. Negative lengths
    // count as 0.
    const int64_t characters = 2 * static_cast<int64_t>(std::max(length, 0)) + 190;
    // One line feed per 64 characters plus one spare; for example, length 100 gives 390 + 6 + 1 =
    // 397.
    const int64_t total = characters + characters / kLineLength + 1;
    return total > INT32_MAX ? INT32_MAX : static_cast<int>(total);
}

int encodeBinaryChunk(char* text, int textSize, const void* data, int length) {
    // On bad arguments nothing is written and 0 characters are reported.
    if (text == nullptr || (data == nullptr && length > 0) || length < 0) {
        PX_STD::print("encodeBinaryChunk: bad arguments (text %s, data %s, length %d)", text ? "set" : "NULL",
                      data ? "set" : "NULL", length);
        return 0;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    ChunkWriter out(text, textSize);

    const auto longs = findReferenceLongs(bytes, length);

    // Byte values counted once per run, less what the reference longs already cover.
    std::array<uint32_t, 256> byteCounts{};
    // Each run adds 1 to its byte's count, whatever its length; for example, 5 5 5 7 5 gives byte
    // 5 a count of 2 and byte 7 a count of 1.
    int previous = -1;
    for (int i = 0; i < length; ++i) {
        if (bytes[i] != previous) ++byteCounts[bytes[i]];
        previous = bytes[i];
    }

    out.put('?');
    // All ten slots are printed, empty ones as "aaaaaaaa:", because the decoder assigns 'q' to 'z'
    // by position.
    for (const ReferenceLong& slot : longs) {
        int before = -1;
        // Within a word, a run of equal bytes is discounted once, in the same way the run counting
        // above counted it.
        for (uint8_t b : slot.bytes) {
            out.putByte(b);
            if (b != before) byteCounts[b] -= slot.count; // wraps below zero by design of the table
            before = b;
        }
        out.put(':');
    }

    std::array<int, 256> order;
    for (int i = 0; i < 256; ++i) order[i] = i;
    // The stable sort keeps lower byte values first among equal counts, so the dictionary is
    // deterministic for given data.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return byteCounts[a] > byteCounts[b]; });
    std::array<int, 256> letterOf;
    letterOf.fill(-1);
    // Exactly 26 byte values are always listed; the letter 'A' + i means entry i.
    for (int i = 0; i < kReferenceBytes; ++i) {
        if (i > 0) out.put(':');
        out.putByte(static_cast<uint8_t>(order[i]));
        letterOf[order[i]] = i;
    }
    out.put('!');

    // Words are looked for only when the length is a multiple of 4, but then at every byte
    // position p, not only at aligned ones.
    const bool seekLongs = length % 4 == 0;
    // pending counts further copies of the last written byte that have not yet been printed as a
    // number.
    uint64_t pending = 0;
    previous = -1;
    int p = 0;
    while (p < length) {
        if (seekLongs && length - p >= 4) {
            const uint32_t word = loadWord(bytes + p);
            int k = 0;
            while (k < kReferenceLongs && longs[k].word != word) ++k;
            if (k < kReferenceLongs) {
                // An outstanding repeat count must be printed before the new token, because the
                // decoder attaches digits to the token just before them.
                if (pending > 0) out.putNumber(pending);
                pending = 0;
                out.put(static_cast<char>('q' + k));
                p += 4;
                uint64_t repeats = 0;
                // Following equal words become one count; for example, the same reference word
                // three times in a row prints "q2".
                while (length - p >= 4 && loadWord(bytes + p) == word) {
                    ++repeats;
                    p += 4;
                }
                if (repeats > 0) out.putNumber(repeats);
                // The reset keeps the next byte from being taken as a repeat of a byte that the
                // word token has already covered.
                previous = -1;
                continue;
            }
        }
        const uint8_t b = bytes[p++];
        // Repeats of the last single byte are only counted; for example, 7 7 7, with 7 not among
        // the reference bytes, prints "ah2".
        if (b == previous) {
            ++pending;
            continue;
        }
        if (pending > 0) out.putNumber(pending);
        pending = 0;
        previous = b;
        if (letterOf[b] >= 0)
            out.put(static_cast<char>('A' + letterOf[b]));
        else
            out.putByte(b);
    }
    // Flushes the count of a run that reaches the end of the data.
    if (pending > 0) out.putNumber(pending);

    // The sum is taken before '=' is put, so it covers exactly the characters from '?' up to the
    // '='.
    const int64_t checksum = out.checksum();
    out.put('=');
    out.putNumber(static_cast<uint64_t>(checksum));

    if (out.cut())
        PX_STD::print("encodeBinaryChunk: text buffer of %d characters too small for %d bytes, text cut",
                      textSize, length);
    return out.written();
}

std::string encodeBinaryChunk(const void* data, int length) {
    // Sizing the buffer with binaryChunkTextSize keeps this overload from cutting; the string is
    // then shrunk to the characters written.
    std::string text(static_cast<std::size_t>(binaryChunkTextSize(length)), '\0');
    text.resize(static_cast<std::size_t>(
        encodeBinaryChunk(text.data(), static_cast<int>(text.size()), data, length)));
    return text;
}

char getNextNonWhitespace(const char* text, int& position) {
    while (isWhitespace(static_cast<unsigned char>(text[position]))) ++position;
    const char c = text[position];
    if (c != 0) ++position;
    return c;
}

bool decodeBinaryChunk(void* output, const char* text, int maxBytes, int* decodedBytes) {
    // Cleared first, so that every early return leaves a defined count.
    if (decodedBytes) *decodedBytes = 0;
    if (text == nullptr) {
        report("decodeBinaryChunk: text is NULL");
        return false;
    }
    if (maxBytes < 0) maxBytes = 0;
    uint8_t* out = static_cast<uint8_t*>(output);

    // Anything before the first '?' is ignored.
    const char* question = std::strchr(text, '?');
    if (question == nullptr) {
        report("decodeBinaryChunk: no '?' in text");
        return false;
    }
    const int start = static_cast<int>(question - text);

    // Checksum first, so that a damaged text writes nothing.
    int64_t sum = kChecksumStart;
    // The checksum runs over every character above 32 between '?' and the first '=', the
    // dictionary included.
    int equals = start + 1;
    while (text[equals] != 0 && text[equals] != '=') {
        const unsigned char c = static_cast<unsigned char>(text[equals]);
        if (!isWhitespace(c)) sum += c;
        ++equals;
    }
    if (text[equals] == 0) {
        report("decodeBinaryChunk: no '=' in text");
        return false;
    }
    {
        char digits[24];
        int n = 0;
        // The expected sum is turned into digits, lowest first, and compared from the highest
        // down; whitespace may sit between the digits.
        uint64_t v = static_cast<uint64_t>(sum);
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        int position = equals + 1;
        while (n > 0) {
            const char c = getNextNonWhitespace(text, position);
            if (c == 0) {
                report("decodeBinaryChunk: checksum cut short");
                return false;
            }
            if (c != digits[--n]) {
                report("Checksum mismatch: %d", static_cast<int32_t>(sum));
                return false;
            }
        }
    }

    // Dictionary: groups of nibble letters, 8 for a reference long, 2 for a reference byte.
    uint8_t longs[kReferenceLongs][4] = {};
    uint8_t refBytes[kReferenceBytes] = {};
    int numLongs = 0;
    int numBytes = 0;
    uint8_t nibbles[16];
    int numNibbles = 0;
    int position = start + 1;
    for (;;) {
        const unsigned char c = static_cast<unsigned char>(getNextNonWhitespace(text, position));
        if (c == 0) {
            report("reached EOF too early!");
            return false;
        }
        if (c >= 'a') {
            if (numNibbles == 16) {
                report("decodeBinaryChunk: reference group longer than 16 letters");
                return false;
            }
            nibbles[numNibbles++] = static_cast<uint8_t>(c - 'a');
            continue;
        }
        // Words and bytes fill their tables in the order written, which is the order of the
        // letters that select them.
        if (numNibbles == 8) {
            if (numLongs == kReferenceLongs) {
                report("more than 10 reference longs!");
                return false;
            }
            for (int i = 0; i < 4; ++i)
                longs[numLongs][i] = static_cast<uint8_t>((nibbles[2 * i] << 4) | (nibbles[2 * i + 1] & 15));
            ++numLongs;
        } else if (numNibbles == 2) {
            if (numBytes == kReferenceBytes) {
                report("more than 26 reference bytes!");
                return false;
            }
            refBytes[numBytes++] = static_cast<uint8_t>((nibbles[0] << 4) | (nibbles[1] & 15));
        }
        numNibbles = 0;
        // The dictionary ends only at '!'; a text without '!' reaches the terminator and fails
        // above.
        if (c == '!') break;
    }

    // Data: tokens with optional repeat counts, up to the '='.
    int64_t produced = 0;
    bool pending = false;
    unsigned char c = 0;
    // position passes equals only after the '=' has been consumed, either as a token or while
    // reading repeat digits.
    while (position <= equals) {
        if (produced >= maxBytes) {
            report("BUG! - bytesExpanded > maxBytes %d : %d at %d of %d", static_cast<int32_t>(produced),
                   maxBytes, position, equals);
            if (decodedBytes) *decodedBytes = static_cast<int>(produced);
            return false;
        }
        // When the previous token's digit scan stopped on a non-digit, that character is the next
        // token and is used without reading again.
        if (!pending) c = static_cast<unsigned char>(getNextNonWhitespace(text, position));
        pending = false;
        // Characters '[' to '`' and above 'z' carry nothing.
        while ((c >= '[' && c <= '`') || c > 'z')
            c = static_cast<unsigned char>(getNextNonWhitespace(text, position));
        // A '=' in token position ends the data normally.
        if (c == '=') {
            report("EEEK! - We've read '?' at %d of %d", position, equals);
            if (decodedBytes) *decodedBytes = static_cast<int>(produced);
            return true;
        }
        // A digit or punctuation mark where a token must start cannot be decoded.
        if (c < 'A') {
            report("BUG! - Number identifier omitted by previous action");
            if (decodedBytes) *decodedBytes = static_cast<int>(produced);
            return false;
        }
        uint8_t token[4];
        int tokenLength = 1;
        if (c <= 'Z') {
            // A letter beyond the dictionary's entries maps to 0, because the table is
            // zero-initialised.
            token[0] = refBytes[c - 'A'];
        } else if (c <= 'p') {
            const char low = getNextNonWhitespace(text, position);
            if (low < 'a' || low > 'p') {
                report("HEX parse awaited a-p, got %c", low);
                if (decodedBytes) *decodedBytes = static_cast<int>(produced);
                return false;
            }
            token[0] = static_cast<uint8_t>(((c - 'a') << 4) | (low - 'a'));
        } else {
            // 'q' to 'z' select reference words 0 to 9.
            std::memcpy(token, longs[c - 'q'], 4);
            tokenLength = 4;
        }
        int64_t repeats = 0;
        int numDigits = 0;
        c = static_cast<unsigned char>(getNextNonWhitespace(text, position));
        // At most 16 digits are read, so the count stays below 10^16 and (repeats + 1) * 4 cannot
        // overflow int64_t.
        while (c >= '0' && c <= '9' && numDigits < 16) {
            repeats = repeats * 10 + (c - '0');
            ++numDigits;
            c = static_cast<unsigned char>(getNextNonWhitespace(text, position));
        }
        pending = true;
        // A count n means the token appears n + 1 times; for example, "ah2" produces three bytes
        // of 0x07.
        const int64_t total = (repeats + 1) * tokenLength;
        // The whole token with its repeats is checked before any of it is written, so output never
        // goes past maxBytes.
        if (produced + total > maxBytes) {
            report("BUG! - bytesExpanded > maxBytes %d : %d at %d of %d",
                   static_cast<int32_t>(std::min<int64_t>(produced + total, INT32_MAX)), maxBytes, position,
                   equals);
            if (decodedBytes) *decodedBytes = static_cast<int>(produced);
            return false;
        }
        // With a null output only the count advances.
        if (out != nullptr)
            for (int64_t i = 0; i <= repeats; ++i)
                std::memcpy(out + produced + i * tokenLength, token, static_cast<std::size_t>(tokenLength));
        produced += total;
    }
    if (decodedBytes) *decodedBytes = static_cast<int>(produced);
    return true;
}
