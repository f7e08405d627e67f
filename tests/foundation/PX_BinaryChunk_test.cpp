/*
 * Tests the text encoding of binary chunks: encodeBinaryChunk turns bytes into a '?' header,
 * reference longs and bytes, a body after '!', and an '=' checksum, and decodeBinaryChunk turns
 * that text back into bytes. Golden strings pin the exact output, and random round trips check the
 * character set, the 64-character lines and the size bound from binaryChunkTextSize. The
 * malformed, damaged and truncated cases check that decoding fails without writing past the
 * maximum and logs its reason through the log, not standard output. The helpers decode and
 * withChecksum build the checked inputs that most cases share.
 */
#include "PX_Files/PX_BinaryChunk.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Redirects file descriptor 1 while alive: the decoder must write nothing there.
class StdoutCapture {
public:
    // Flushing first keeps output buffered before the redirect out of the capture file; dup keeps
    // the real descriptor 1 so the destructor can put it back.
    StdoutCapture() {
        std::fflush(stdout);
        file_ = std::tmpfile();
        saved_ = dup(1);
        dup2(fileno(file_), 1);
    }
    ~StdoutCapture() {
        // The flush must come before dup2 restores descriptor 1, or output buffered during the
        // capture would reach the real standard output.
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
        std::fclose(file_);
    }
    std::string text() {
        // Flushes and rewinds before reading, so text() returns everything written so far and can
        // be called more than once.
        std::fflush(stdout);
        std::string out;
        std::rewind(file_);
        for (int c; (c = std::fgetc(file_)) != EOF;) out += static_cast<char>(c);
        return out;
    }
    bool contains(const std::string& needle) { return text().find(needle) != std::string::npos; }

private:
    std::FILE* file_;
    int saved_;
};

using Bytes = std::vector<uint8_t>;

std::string encode(const Bytes& data) {
    // Uses the allocating overload, which returns the whole text as a string.
    return encodeBinaryChunk(data.data(), static_cast<int>(data.size()));
}

struct Decoded {
    bool ok;
    Bytes bytes;
};

Decoded decode(const std::string& text, int maxBytes) {
    // One byte more than the maximum, all set to 0xEE, so a write past maxBytes shows up in the
    // last byte.
    Bytes out(static_cast<std::size_t>(maxBytes) + 1, 0xEE);
    // Starts at -1 so the checks below fail if the decoder never sets the count.
    int n = -1;
    const bool ok = decodeBinaryChunk(out.data(), text.c_str(), maxBytes, &n);
    BOOST_TEST(out.back() == 0xEE); // never a byte past the maximum
    BOOST_TEST(n >= 0);
    BOOST_TEST(n <= maxBytes);
    // Keeps only the bytes the decoder reports, so callers compare exactly the decoded data.
    out.resize(static_cast<std::size_t>(n));
    return {ok, out};
}

// A text "?" + body followed by '=' and the body's correct checksum.
std::string withChecksum(const std::string& body) {
    // Starts at 63, the code of '?', then adds every character above space after the leading '?';
    // for "?aa" this gives 63 + 97 + 97 = 257, so the text becomes "?aa=257".
    long sum = 63;
    for (unsigned char c : body.substr(1))
        if (c > 32) sum += c;
    return body + "=" + std::to_string(sum);
}

// The dictionary of the all-zero reference table (ten "aaaaaaaa" longs, bytes 0x00 to 0x19).
std::string zeroDictionary() {
    // Ten longs of eight 'a' letters, then 26 two-letter byte entries built from the high and low
    // four bits of the index, so index 17 gives "bb".
    std::string d = "?";
    for (int i = 0; i < 10; ++i) d += "aaaaaaaa:";
    for (int i = 0; i < 26; ++i) {
        if (i > 0) d += ':';
        d += static_cast<char>('a' + (i >> 4));
        d += static_cast<char>('a' + (i & 15));
    }
    return d + "!";
}

// Encoded text breaks lines every 64 characters, so substring checks first drop the line feeds.
std::string withoutLineFeeds(std::string text) {
    std::erase(text, '\n');
    return text;
}

Bytes randomData(std::mt19937& rng, int length, int alphabet) {
    Bytes data(static_cast<std::size_t>(length));
    std::uniform_int_distribution<int> byte(0, alphabet - 1);
    std::uniform_int_distribution<int> run(0, 9);
    for (std::size_t i = 0; i < data.size();) {
        const uint8_t b = static_cast<uint8_t>(byte(rng));
        // Seven times in ten a byte appears once; otherwise it repeats 0 to 27 times in steps of
        // three, and a count of 0 writes nothing and draws a new byte.
        for (int r = run(rng) < 7 ? 1 : run(rng) * 3; r > 0 && i < data.size(); --r) data[i++] = b;
    }
    return data;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_BinaryChunk_suite)

BOOST_AUTO_TEST_CASE(golden_four_bytes) {
    const Bytes data = {0x41, 0x42, 0x43, 0x44};
    const std::string golden = "?ebecedee:aaaaaaaa:aaaaaaaa:aaaaaaaa:aaaaaaaa:aaaaaaaa:aaaaaaaa:\n"
                               "aaaaaaaa:aaaaaaaa:aaaaaaaa:aa:ab:ac:ad:ae:af:ag:ah:ai:aj:ak:al:a\n"
                               "m:an:ao:ap:ba:bb:bc:bd:be:bf:bg:bh:bi:bj!q=15244";
    char text[400];
    // This overload writes into a caller's buffer and returns the number of characters written.
    const int n = encodeBinaryChunk(text, sizeof text, data.data(), 4);
    BOOST_TEST(std::string(text, static_cast<std::size_t>(n)) == golden);

    const Decoded back = decode(golden, 4);
    BOOST_TEST(back.ok);
    BOOST_TEST(back.bytes == data);

    std::string damaged = golden;
    // Turns the 'q' after '!' into 'r', one code higher, which is why the reported sum is 15245
    // against the stored 15244.
    damaged[damaged.find("!q") + 1] = 'r';
    StdoutCapture standardOutput;
    PX_Test::LogCapture out;
    // Called without an output buffer and without a count pointer, only the checksum result
    // matters here.
    BOOST_TEST(!decodeBinaryChunk(nullptr, damaged.c_str(), 4));
    BOOST_TEST(out.contains("Checksum mismatch: 15245\n"));
    // The standard output capture must stay empty, since the mismatch message goes only to the
    // log.
    BOOST_TEST(standardOutput.text().empty()); // the log, never the host's standard output
}

// Reference longs by count, the unfilled slots holding the word 0 (which four zero bytes then
// match), byte counts less the bytes the longs cover, and a repeat count after a long.
BOOST_AUTO_TEST_CASE(golden_reference_longs) {
    const Bytes data = {0x12, 0x34, 0x56, 0x78, 0x12, 0x34, 0x56, 0x78, 0, 0, 0, 0, 0x9A, 0x9A, 0x9A, 0x01};
    BOOST_TEST(encode(data) == "?bcdefghi:jkjkjkab:aaaaaaaa:aaaaaaaa:aaaaaaaa:aaaaaaaa:aaaaaaaa:\n"
                               "aaaaaaaa:aaaaaaaa:aaaaaaaa:aa:ab:ac:ad:ae:af:ag:ah:ai:aj:ak:al:a\n"
                               "m:an:ao:ap:ba:bb:bc:bd:be:bf:bg:bh:bi:bj!q1sr=15590");
    // Checks that the golden text decodes back to the same 16 bytes.
    BOOST_TEST(decode(encode(data), 16).bytes == data);
}

BOOST_AUTO_TEST_CASE(repeats_of_bytes_and_zero_words) {
    const std::string sevens = withoutLineFeeds(encode(Bytes(10, 7)));
    BOOST_TEST(sevens.find(":ah:aa:ab:") != std::string::npos); // 'A' is 7, then 0, 1, ...
    BOOST_TEST(sevens.find("!A9=") != std::string::npos);
    BOOST_TEST(decode(encode(Bytes(10, 7)), 10).bytes == Bytes(10, 7));

    const std::string zeros = withoutLineFeeds(encode(Bytes(8, 0)));
    BOOST_TEST(zeros.find("!q1=") != std::string::npos);
    const Decoded back = decode(encode(Bytes(8, 0)), 8);
    BOOST_TEST(back.ok);
    BOOST_TEST(back.bytes == Bytes(8, 0));
}

BOOST_AUTO_TEST_CASE(round_trips_with_lines_of_64_and_measuring) {
    // A fixed seed makes every run draw the same data.
    std::mt19937 rng(20240611);
    for (int length : {0, 1, 2, 3, 4, 5, 7, 8, 63, 64, 65, 256, 1000, 4096}) {
        for (int alphabet : {2, 30, 256}) {
            const Bytes data = randomData(rng, length, alphabet);
            const std::string text = encode(data);
            // binaryChunkTextSize must give an upper bound on the encoded length for each input
            // size.
            BOOST_TEST(static_cast<int>(text.size()) <= binaryChunkTextSize(length));
            std::size_t lineStart = 0;
            for (std::size_t i = 0; i < text.size(); ++i) {
                const char c = text[i];
                const bool allowed = c == '?' || c == ':' || c == '!' || c == '=' || c == '\n' ||
                                     (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                                     (c >= 'A' && c <= 'Z');
                BOOST_TEST(allowed, "character " << int(c));
                if (c == '\n') {
                    // Each line feed must come after exactly 64 characters of its line.
                    BOOST_TEST(i - lineStart == 64u);
                    lineStart = i + 1;
                }
            }
            // The maximum is one above the length, so these cases never hit the maximum check.
            const Decoded back = decode(text, length + 1);
            BOOST_TEST(back.ok, "length " << length << " alphabet " << alphabet);
            BOOST_TEST(back.bytes == data, "length " << length << " alphabet " << alphabet);
            int measured = -1;
            // With a null output buffer the decoder only measures, and the count must still equal
            // the data length.
            BOOST_TEST(decodeBinaryChunk(nullptr, text.c_str(), length + 1, &measured));
            BOOST_TEST(measured == length);
        }
    }
}

BOOST_AUTO_TEST_CASE(whitespace_anywhere_is_ignored) {
    Bytes data(300);
    // The first half is small values in runs; the second half cycles three high bytes.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i < 150 ? i / 7 % 5 : 0x80 + i % 3);
    const std::string text = encode(data);
    // Checks that the body holds a digit between '!' and '=', so the whitespace spread also lands
    // inside counts.
    BOOST_TEST(text.find_first_of("0123456789", text.find('!')) < text.find('=')); // has counts
    // Text before the '?' and a blank after every character, including the control code 1, must
    // not change the decoded bytes.
    std::string spread = "header text\n";
    const char blanks[] = {' ', '\t', '\n', '\r', '\x01'};
    for (std::size_t i = 0; i < text.size(); ++i) {
        spread += text[i];
        spread += blanks[i % 5];
    }
    const Decoded back = decode(spread, 300);
    BOOST_TEST(back.ok);
    BOOST_TEST(back.bytes == data);
}

BOOST_AUTO_TEST_CASE(one_changed_letter_fails_the_checksum_before_writing) {
    std::string text = encode({1, 2, 3, 4, 5, 6, 200, 201});
    const std::size_t at = text.find('!') + 1;
    // Flips the first body letter between 'b' and 'c' so the text always changes.
    text[at] = text[at] == 'b' ? 'c' : 'b';
    PX_Test::LogCapture out;
    Bytes buffer(8, 0xEE);
    BOOST_TEST(!decodeBinaryChunk(buffer.data(), text.c_str(), 8));
    BOOST_TEST(out.contains("Checksum mismatch: "));
    // The buffer still holding only 0xEE shows that the checksum is checked before any byte is
    // written.
    BOOST_TEST(buffer == Bytes(8, 0xEE));
}

BOOST_AUTO_TEST_CASE(maximum_is_never_passed) {
    PX_Test::LogCapture out;
    const Bytes data(40, 9);
    // One byte short of the 40 encoded bytes must fail and log the overflow message.
    const Decoded small = decode(encode(data), 39);
    BOOST_TEST(!small.ok);
    BOOST_TEST(out.contains("BUG! - bytesExpanded > maxBytes"));
    BOOST_TEST(!out.contains("/n")); // a line of its own

    // Exactly the size of the data is enough.
    BOOST_TEST(decode(encode(data), 40).ok);
}

BOOST_AUTO_TEST_CASE(the_form_of_zero_bytes) {
    const std::string empty = encode({});
    // An empty input encodes as the zero dictionary with its checksum and an empty body.
    BOOST_TEST(withoutLineFeeds(empty) == withoutLineFeeds(withChecksum(zeroDictionary())));
    {
        PX_Test::LogCapture out;
        // With a maximum of 1 the empty text decodes to no bytes, and the decoder logs that it has
        // read the '?'.
        const Decoded d = decode(empty, 1);
        BOOST_TEST(d.ok);
        BOOST_TEST(d.bytes.empty());
        BOOST_TEST(out.contains("EEEK! - We've read '?'"));
    }
    PX_Test::LogCapture out;
    // A maximum of 0 fails even for empty data, with the overflow message.
    BOOST_TEST(!decode(empty, 0).ok);
    BOOST_TEST(out.contains("BUG! - bytesExpanded > maxBytes"));
}

BOOST_AUTO_TEST_CASE(malformed_texts_fail_cleanly) {
    const std::string dict = zeroDictionary();
    std::string elevenLongs = "?";
    // Eleven longs and twenty-seven bytes are each one more than the dictionary takes.
    for (int i = 0; i < 11; ++i) elevenLongs += "abababab:";
    std::string manyBytes = "?";
    for (int i = 0; i < 27; ++i) manyBytes += "ab:";
    struct Case {
        std::string text;
        int maxBytes;
        bool ok;
        std::string message;
    };
    // Each case gives the text, the maximum, the expected result and a log fragment; an empty
    // fragment checks only the result.
    const std::vector<Case> cases = {
        {"", 16, false, "no '?'"},
        {"no form here", 16, false, "no '?'"},
        {"?", 16, false, "no '='"},
        {"?aaaa", 16, false, "no '='"},
        {"?=", 16, false, "checksum cut short"},
        {"?=64", 16, false, "Checksum mismatch: 63"},
        {withChecksum("?aa"), 16, false, "reached EOF too early!"},
        {withChecksum(elevenLongs + "!"), 16, false, "more than 10 reference longs!"},
        {withChecksum(manyBytes + "!"), 16, false, "more than 26 reference bytes!"},
        {withChecksum("?aaaaaaaaaaaaaaaaa!"), 16, false, ""},
        {withChecksum(dict + "eZ"), 16, false, "HEX parse awaited a-p, got Z"},
        {withChecksum(dict + "e"), 16, false, "HEX parse awaited a-p, got ="},
        {withChecksum(dict + "12"), 16, false, "BUG! - Number identifier omitted by previous action"},
        {withChecksum(dict + "A:"), 16, false, "BUG! - Number identifier omitted by previous action"},
        {withChecksum(dict + "A999999999999999"), 16, false, "BUG! - bytesExpanded > maxBytes"},
        {withChecksum(dict + "A00000000000000005"), 16, false, "Number identifier omitted"},
        {withChecksum(dict + "z99"), 100, false, "BUG! - bytesExpanded > maxBytes"},
        {withChecksum(dict + "A[`{~\x80"
                             "B"),
         16, true, ""},
    };
    // A fresh log capture per case keeps messages from one case out of the next.
    for (const Case& c : cases) {
        PX_Test::LogCapture out;
        const Decoded d = decode(c.text, c.maxBytes);
        BOOST_TEST(d.ok == c.ok, "decoding " << c.text.substr(0, 40));
        if (!c.message.empty()) BOOST_TEST(out.contains(c.message), "message for " << c.text.substr(0, 40));
    }
    // A null text must fail rather than be read.
    BOOST_TEST(!decodeBinaryChunk(nullptr, nullptr, 16));
}

BOOST_AUTO_TEST_CASE(every_truncation_fails_without_harm) {
    const std::string text = encode({5, 6, 7, 8, 5, 6, 7, 8, 1, 1, 1, 1, 1, 250, 251, 252});
    PX_Test::LogCapture out;
    // Every strict prefix of the text must fail to decode, down to the empty string.
    for (std::size_t length = 0; length < text.size(); ++length) {
        // Every cut loses at least one checksum digit.
        BOOST_TEST(!decode(text.substr(0, length), 16).ok, "cut at " << length);
    }
    char small[100];
    PX_Test::LogCapture log;
    // The 100-character buffer cannot hold the encoding of the whole text, so the encoder fills
    // it, returns 100 and logs that it is too small.
    const int n = encodeBinaryChunk(small, sizeof small, text.data(), static_cast<int>(text.size()));
    BOOST_TEST(n == 100);
    BOOST_TEST(log.contains("too small"));
}

BOOST_AUTO_TEST_CASE(next_non_whitespace_stops_at_the_terminator) {
    const char text[] = " \t\na\x01 ";
    int position = 0;
    BOOST_TEST(getNextNonWhitespace(text, position) == 'a');
    // The character is returned and the position moves past it, so 'a' at index 3 leaves position
    // at 4.
    BOOST_TEST(position == 4);
    // The control code 1 counts as whitespace here, and reaching the terminator returns 0.
    BOOST_TEST(getNextNonWhitespace(text, position) == 0);
    BOOST_TEST(getNextNonWhitespace(text, position) == 0);
    // At the terminator the position stops at index 6, the terminator's index, however often the
    // call is repeated.
    BOOST_TEST(position == 6);
}

BOOST_AUTO_TEST_SUITE_END()
