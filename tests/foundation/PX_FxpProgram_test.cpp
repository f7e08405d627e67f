/*
 * Checks the program-file writer and reader against each other and against a fixed byte image.
 * write turns a state blob, a four-byte id, a version and a name into a 60-byte header followed by
 * the blob. read takes those bytes back and either points a Chunk at the blob or sets its refusal.
 * The helpers pull a header word and the 28-byte name field straight out of the written vector, so
 * each field can be checked in place.
 */
#include "PX_Files/PX_FxpProgram.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Assembles the four bytes from offset onward, most significant first, so the bytes 00 00 04 1C
// give 1052; the caller keeps offset + 3 inside the vector.
uint32_t bigEndianAt(const std::vector<uint8_t>& bytes, std::size_t offset) {
    return uint32_t(bytes[offset]) << 24 | uint32_t(bytes[offset + 1]) << 16 |
           uint32_t(bytes[offset + 2]) << 8 | uint32_t(bytes[offset + 3]);
}

std::string nameField(const std::vector<uint8_t>& bytes) {
    // The name field spans header bytes 28 to 55, so all 28 bytes are taken, trailing zeros
    // included, to check the padding as well as the text.
    return std::string(reinterpret_cast<const char*>(bytes.data() + 28), 28);
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_FxpProgram_tests)

// The header of a 1000-byte state, byte for byte: every word big-endian.
BOOST_AUTO_TEST_CASE(header_of_a_1000_byte_state_is_golden) {
    const std::string state(1000, 'x');
    const std::vector<uint8_t> file =
        PX_FxpProgram::write(state.data(), state.size(), 0x6E764D52, 26, "Warm Tape");
    // 1060 is the 60-byte header plus the 1000 state bytes.
    BOOST_REQUIRE_EQUAL(file.size(), 1060u);
    // The word at 4 is 0x041C = 1052, the file size less its first 8 bytes; the id 0x6E764D52
    // appears as its bytes n v M R, the version 26 as 0x1A, and the last word 0x3E8 is the state
    // size 1000.
    const uint8_t golden[60] = {'C',  'c',  'n',  'K',  0x00, 0x00, 0x04, 0x1C, 'F',  'P',  'C',  'h',
                                0x00, 0x00, 0x00, 0x01, 'n',  'v',  'M',  'R',  0x00, 0x00, 0x00, 0x01,
                                0x00, 0x00, 0x00, 0x1A, 'W',  'a',  'r',  'm',  ' ',  'T',  'a',  'p',
                                'e',  0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                                0,    0,    0,    0,    0,    0,    0,    0,    0x00, 0x00, 0x03, 0xE8};
    BOOST_CHECK(std::memcmp(file.data(), golden, sizeof golden) == 0);
    BOOST_CHECK_EQUAL(bigEndianAt(file, 4), 1052u);
    // The state follows the header unchanged.
    BOOST_CHECK(std::string(file.begin() + 60, file.end()) == state);
}

// A null or empty name gives init padded with 24 zeros, and a 30-character name keeps its first 27
// characters plus one zero, filling all 28 bytes.
BOOST_AUTO_TEST_CASE(program_names_are_cut_to_27_characters_and_default_to_init) {
    const char state[] = "s";
    struct Case {
        const char* name;
        std::string field;
    } cases[] = {
        {nullptr, std::string("init") + std::string(24, '\0')},
        {"", std::string("init") + std::string(24, '\0')},
        {"abcdefghijklmnopqrstuvwxyz0123", std::string("abcdefghijklmnopqrstuvwxyz0") + '\0'},
    };
    for (const Case& c : cases) {
        // A fixed one-byte state, id 1 and version 0 leave the name as the only input that varies.
        const std::vector<uint8_t> file = PX_FxpProgram::write(state, 1, 1, 0, c.name);
        BOOST_CHECK(nameField(file) == c.field);
    }
}

BOOST_AUTO_TEST_CASE(a_written_program_reads_back) {
    const std::string state = "#pgm=x\nMarlo state";
    const std::vector<uint8_t> file = PX_FxpProgram::write(state.data(), state.size(), 1, 3, "x");
    const PX_FxpProgram::Chunk chunk = PX_FxpProgram::read(file.data(), file.size());
    BOOST_REQUIRE(!chunk.refusal);
    BOOST_CHECK(std::string(reinterpret_cast<const char*>(chunk.data), chunk.size) == state);
}

// Malformed programs are refused, and a chunk never reaches past the file.
BOOST_AUTO_TEST_CASE(malformed_programs_are_refused) {
    const std::string state(40, 's');
    const std::vector<uint8_t> good = PX_FxpProgram::write(state.data(), state.size(), 1, 0, "p");
    // Copies the good file and overwrites the bytes at offset, so each bad case differs from a
    // valid 100-byte file in one field only; offset plus the byte count must stay within 100.
    auto with = [&](std::size_t offset, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> file = good;
        std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
        return file;
    };
    // The cases run from an empty buffer, through a cut header and a header with no state, to a
    // bad leading tag, a bad type tag and bad chunk sizes at offset 56, where 0x29 is 41 while
    // only 40 bytes follow the header.
    const std::vector<std::vector<uint8_t>> cases = {
        {},
        std::vector<uint8_t>(good.begin(), good.begin() + 30),
        std::vector<uint8_t>(good.begin(), good.begin() + 60), // the header alone
        with(0, {'X', 'c', 'n', 'K'}),
        with(8, {'F', 'x', 'C', 'k'}),      // a parameter list, not a chunk
        with(56, {0x00, 0x00, 0x00, 0x29}), // one byte more than the file holds
        with(56, {0xFF, 0xFF, 0xFF, 0xFF}), // far beyond it
        with(56, {0x00, 0x00, 0x00, 0x00}), // an empty chunk
    };
    for (const auto& file : cases) {
        const PX_FxpProgram::Chunk chunk = PX_FxpProgram::read(file.data(), file.size());
        // A refused chunk also has a null data pointer, so a caller that checks only data still
        // reads nothing.
        BOOST_CHECK(chunk.refusal);
        BOOST_CHECK(!chunk.data);
    }
    // A chunk shorter than the rest of the file is taken at its declared size.
    const std::vector<uint8_t> shorter = with(56, {0x00, 0x00, 0x00, 0x10});
    // Sixteen is declared and 40 are available, and read reports the declared 16.
    BOOST_CHECK_EQUAL(PX_FxpProgram::read(shorter.data(), shorter.size()).size, 16u);
}

BOOST_AUTO_TEST_SUITE_END()
