/*
 * Tests the sound-info chunk, a MessagePack map of string properties plus bank chain, types and
 * modes arrays. Bodies are assembled with the Bytes builder, where 0x8n starts a map of n pairs,
 * 0x9n an array of n items and str a string. minimalSoundInfo holds the four values write needs,
 * and readSoundInfo loads a chunk from raw bytes. The cases cover byte-for-byte round trips, the
 * different limits setters and readers apply, validation that throws before anything is written,
 * and type errors for arrays of the wrong shape.
 */
#include "Presets/PX_Exception.h"
#include "tests/presets/NKS_TestPresets.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <sstream>
#include <string>
#include <vector>

using namespace NKS_Test;
using Key = SoundInfoChunkProperty;

namespace {

// Without the vendor or a non-empty first bank chain entry, write throws, as the validation case
// shows; with these four values write gives a 44-byte map.
SoundInfoChunk minimalSoundInfo() {
    SoundInfoChunk chunk;
    chunk.setStringValue(&Key::DEVICETYPE, "FX");
    chunk.setStringValue(&Key::VENDOR, "B");
    chunk.setStringValue(&Key::NAME, "A");
    chunk.addBankChainEntry("C");
    return chunk;
}

SoundInfoChunk readSoundInfo(const std::string& body) {
    SoundInfoChunk chunk;
    // The result of read is ignored here, so bodies passed in are expected to be well formed.
    chunk.read(body.data(), body.size());
    return chunk;
}

} // namespace

BOOST_AUTO_TEST_SUITE(SoundInfoChunk_body)

BOOST_AUTO_TEST_CASE(body_s_reads_and_writes_back_byte_for_byte) {
    const std::string s = soundInfoBody();
    // REQUIRE stops the case if the kit's body no longer has its 193 bytes, since every comparison
    // below assumes it.
    BOOST_REQUIRE(s.size() == 193u);
    SoundInfoChunk read;
    std::stringstream stream(s);
    // The stream overload reads size bytes starting at offset 0.
    BOOST_TEST(read.read(stream, 0, s.size()));
    BOOST_TEST(hex(writtenBody(read)) == hex(s));
    SoundInfoChunk built;
    fillSoundInfo(built);
    // Building through the setters gives the same bytes as reading, so setters and reader agree.
    BOOST_TEST(hex(writtenBody(built)) == hex(s));
    // The 18 bytes of the vendor keep their UTF-8 form.
    BOOST_TEST(s.find("\xb2" + kVendor) != std::string::npos);
    BOOST_TEST(read.getStringProperty(&Key::VENDOR) == kVendor);
    BOOST_TEST((read.bankChain == std::vector<std::string>{"bank1", "bank2"}));
    BOOST_TEST((read.types == std::vector<std::vector<std::string>>{{"type1", "type2"}, {"type3", "type4"}}));
    BOOST_TEST((read.modes == std::vector<std::string>{"mode1", "mode2", "mode3"}));
    // toString lists only the arrays, one line per item, with bank chain lines carrying their
    // index.
    BOOST_TEST(read.toString() == "bankChain: 0 bank1\nbankChain: 1 bank2\ntypes: type1\ntypes: type2\n"
                                  "types: type3\ntypes: type4\nmodes: mode1\nmodes: mode2\nmodes: mode3\n");
}

BOOST_AUTO_TEST_CASE(the_smallest_sound_info_is_a_44_byte_map_in_table_order) {
    SoundInfoChunk chunk = minimalSoundInfo();
    const std::string expected = minimalSoundInfoMap();
    std::ostringstream out;
    // write returns the number of bytes it wrote.
    BOOST_TEST(chunk.write(out) == 44);
    BOOST_TEST(hex(out.str()) == hex(expected));
    // Both names refer to one property object, so either sets the same key.
    BOOST_TEST(&Key::DEVICETYPE == &Key::DEVICE_TYPE);
}

BOOST_AUTO_TEST_CASE(the_bank_chain_keeps_three_through_the_setters_and_all_from_a_body) {
    SoundInfoChunk chunk;
    for (const char* e : {"a", "b", "c", "d"}) chunk.addBankChainEntry(e);
    // Adding keeps only the first three entries and ignores "d".
    BOOST_TEST((chunk.bankChain == std::vector<std::string>{"a", "b", "c"}));
    try {
        // Index 3 on a full chain of three throws rather than appending.
        chunk.setBankChainEntry("x", 3);
        BOOST_FAIL("index 3 was taken");
    } catch (const IndexOutOfBoundsException& e) {
        BOOST_TEST(std::string(e.what()) == "max index is 2");
    }
    chunk.setBankChainEntry("B", 1);
    BOOST_TEST((chunk.bankChain == std::vector<std::string>{"a", "B", "c"}));

    SoundInfoChunk one;
    one.addBankChainEntry("first");
    one.setBankChainEntry("second", 2); // past the end: appended
    // Here -1, like an index past the end, appends "third" at the end.
    one.setBankChainEntry("third", -1);
    BOOST_TEST((one.bankChain == std::vector<std::string>{"first", "second", "third"}));

    const std::string five = Bytes()
                                 .b({0x84})
                                 .str("name")
                                 .str("A")
                                 .str("vendor")
                                 .str("B")
                                 .str("deviceType")
                                 .str("FX")
                                 .str("bankchain")
                                 .b({0x95})
                                 .str("1")
                                 .str("2")
                                 .str("3")
                                 .str("4")
                                 .str("5")
                                 .s;
    SoundInfoChunk read = readSoundInfo(five);
    // Reading keeps all five entries, while the setters keep three.
    BOOST_TEST(read.bankChain.size() == 5u);
    // toString shows only indices 0 to 2 even though five are held.
    BOOST_TEST(read.toString() == "bankChain: 0 1\nbankChain: 1 2\nbankChain: 2 3\n");
    // Writing keeps all five entries, so the body round-trips unchanged.
    BOOST_TEST(hex(writtenBody(read)) == hex(five));
}

BOOST_AUTO_TEST_CASE(types_keep_their_first_two_strings) {
    SoundInfoChunk chunk = minimalSoundInfo();
    const std::string body = Bytes()
                                 .b({0x81})
                                 .str("types")
                                 .b({0x92, 0x93})
                                 .str("Bass")
                                 .str("Digital")
                                 .str("x")
                                 .b({0x91})
                                 .str("Synth Lead")
                                 .s;
    // Reading into an existing chunk keeps its earlier values, which is why the written map below
    // has five pairs.
    chunk.read(body.data(), body.size());
    // The first inner array had three strings, and "x" is dropped.
    BOOST_TEST((chunk.types == std::vector<std::vector<std::string>>{{"Bass", "Digital"}, {"Synth Lead"}}));
    const std::string written = writtenBody(chunk);
    const std::string types =
        Bytes().str("types").b({0x92, 0x92}).str("Bass").str("Digital").b({0x91}).str("Synth Lead").s;
    BOOST_TEST(written.find(types) != std::string::npos);
    // 0x85 is a map of five pairs: the four minimal values plus types.
    BOOST_TEST(static_cast<unsigned char>(written[0]) == 0x85u);
}

BOOST_AUTO_TEST_CASE(validation_names_what_is_missing_and_writes_nothing) {
    const struct {
        const char* what;
        void (*change)(SoundInfoChunk&);
        std::string message;
    } cases[] = {
        {"no bank chain", [](SoundInfoChunk& c) { c.bankChain.clear(); },
         "bankChain has to have at least one entry\n"},
        {"an empty first entry", [](SoundInfoChunk& c) { c.bankChain[0].clear(); },
         "bankChain has to have at least one entry\n"},
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT(c.what) {
            // Each case starts from a valid chunk and breaks exactly one thing.
            SoundInfoChunk chunk = minimalSoundInfo();
            c.change(chunk);
            std::ostringstream out;
            try {
                chunk.write(out);
                BOOST_FAIL("written");
            } catch (const ValueNotSetException& e) {
                BOOST_TEST(std::string(e.what()) == c.message);
            }
            // Validation runs before any byte goes to the stream.
            BOOST_TEST(out.str().empty());
        }
    }
    // Name, device type and bank chain are set; only the vendor is missing.
    SoundInfoChunk noVendor;
    noVendor.setStringValue(&Key::NAME, "A");
    noVendor.setStringValue(&Key::DEVICE_TYPE, "FX");
    noVendor.addBankChainEntry("C");
    std::ostringstream out;
    try {
        noVendor.write(out);
        BOOST_FAIL("written");
    } catch (const ValueNotSetException& e) {
        BOOST_TEST(std::string(e.what()) ==
                   "Error! doValidateState missing required property \"vendor\"\n\n");
    }
    BOOST_TEST(out.str().empty());
}

BOOST_AUTO_TEST_CASE(array_values_of_the_wrong_shape) {
    PX_Test::LogCapture log;
    SoundInfoChunk chunk = minimalSoundInfo();
    const std::string unexpected = Bytes().b({0x81}).str("author").b({0x91}).str("x").s;
    // An array under a scalar key does not fail the read: it is logged and skipped, so the author
    // stays unset.
    BOOST_TEST(chunk.read(unexpected.data(), unexpected.size()));
    BOOST_TEST(log.contains("Error: unexpected array, key author"));
    BOOST_TEST(!chunk.hasValue(&Key::AUTHOR));
    // A bank chain item that is an integer, a types item that is a string instead of an array, an
    // integer inside a types array, and a boolean mode.
    const std::string bodies[] = {
        Bytes().b({0x81}).str("bankchain").b({0x91, 0x01}).s,
        Bytes().b({0x81}).str("types").b({0x91}).str("Bass").s,
        Bytes().b({0x81}).str("types").b({0x91, 0x91, 0x07}).s,
        Bytes().b({0x81}).str("modes").b({0x91, 0xc3}).s,
    };
    for (const std::string& body : bodies) {
        SoundInfoChunk c = minimalSoundInfo();
        // Each of these shapes makes read throw msgpack::type_error.
        BOOST_CHECK_THROW(c.read(body.data(), body.size()), msgpack::type_error);
    }
}

BOOST_AUTO_TEST_SUITE_END()
