// The generic chunk model over a small key class of its own, which has a key of every type.
#include "Presets/MsgPackChunk.h"
#include "Presets/NKS_ChunkProperties.h"
#include "Presets/PX_Exception.h"
#include "tests/presets/NKS_TestBytes.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <climits>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using NKS_Test::Bytes;
using NKS_Test::hex;
using NKS_Test::messageOf;

namespace MsgPackChunkTest {

// A key definition bound to the table kTable, holding a value type, a name and whether the key is
// required.
class TestKey : public MsgPackKeyValuePairDefinition {
public:
    TestKey(MsgPackValueType type, const char* name, bool required);
};

// Declared first so that kTable can hold their addresses before the keys are defined below.
extern const TestKey kCount, kOn, kGain, kName, kList;
// The table order decides the key order in a written map: count, on, gain, name, list.
const SmartEnum* const kTable[] = {&kCount, &kOn, &kGain, &kName, &kList};

TestKey::TestKey(MsgPackValueType type, const char* name, bool required)
    : MsgPackKeyValuePairDefinition(type, name, required, kTable, 5) {}

const TestKey kCount(MsgPackValueType::Int, "count", false);
const TestKey kOn(MsgPackValueType::Bool, "on", false);
const TestKey kGain(MsgPackValueType::Float, "gain", false);
const TestKey kName(MsgPackValueType::String, "name", true);
const TestKey kList(MsgPackValueType::Array, "list", true); // required arrays are the kind's business

// A chunk kind that only records the array keys it was given.
class TestChunk : public MsgPackChunk {
public:
    TestChunk() : MsgPackChunk(&kName) {}
    bool validateExtra() override { return true; }
    // No key has a sub-chunk, so a map value stops the parse, as a_map_value_ends_the_parse shows.
    MsgPackChunk* subChunk(const std::string&) override { return nullptr; }
    // Records array keys in the order they arrive and accepts each one.
    bool parseArray(const std::string& key, const msgpack::object&) override {
        arrays.push_back(key);
        return true;
    }
    std::string written() {
        std::ostringstream out;
        // write returns the number of bytes it wrote, which is checked against the stream's size.
        const int32_t count = write(out);
        BOOST_TEST(count == static_cast<int32_t>(out.str().size()));
        return out.str();
    }
    std::vector<std::string> arrays;
};

} // namespace MsgPackChunkTest

using namespace MsgPackChunkTest;

BOOST_AUTO_TEST_SUITE(MsgPackChunk_model)

BOOST_AUTO_TEST_CASE(a_key_set_twice_keeps_its_place_and_the_map_follows_the_table) {
    TestChunk chunk;
    chunk.setStringValue(&kName, "a");
    chunk.setIntValue(&kCount, 3);
    chunk.setStringValue(&kName, "b");
    // toString follows the order in which keys were first set, and setting name again replaces its
    // value in place; the written map follows the table instead, so count comes before name.
    BOOST_TEST(chunk.toString() == "property: name=\"name\" value=\"b\" type: string\n"
                                   "property: name=\"count\" value=3 type: int\n");
    // 0x82 is a two-entry fixmap.
    BOOST_TEST(hex(chunk.written()) == hex(Bytes().b({0x82}).str("count").b({3}).str("name").str("b").s));
    BOOST_TEST(chunk.getStringProperty(&kName) == "b");
    BOOST_TEST(chunk.getIntProperty(&kCount) == 3);
}

BOOST_AUTO_TEST_CASE(wrong_types_null_and_foreign_keys_throw_and_change_nothing) {
    TestChunk chunk;
    chunk.setIntValue(&kCount, 7);
    const struct {
        std::function<void()> action;
        std::string message;
    } cases[] = {
        {[&] { chunk.setIntValue(&kName, 1); }, "Error: setIntValue \"name\" is not a int property "},
        {[&] { chunk.setBoolValue(&kCount, true); }, "Error: setBoolValue \"count\" is not a bool property "},
        {[&] { chunk.setFloatValue(&kName, 1.0f); },
         "Error: setFloatValue \"name\" is not a float property "},
        {[&] { chunk.setStringValue(&kCount, "x"); },
         "Error: setStringValue \"count\" is not a string property "},
        {[&] { chunk.getStringProperty(&kCount); },
         "Error: getStringValue \"count\" is not a string property "},
        {[&] { chunk.setIntValue(nullptr, 1); }, "def = NULL"},
        {[&] { chunk.setStringValue(&SoundInfoChunkProperty::NAME, "x"); }, "def key \"name\" not known"},
    };
    // Each call throws ValueTypeException. The getter names itself getStringValue in the message,
    // and a key from another table is refused even though it is also called "name".
    for (const auto& c : cases) BOOST_TEST(messageOf<ValueTypeException>(c.action) == c.message);
    chunk.setStringValue(&kName, "n");
    BOOST_TEST(messageOf<ValueTypeException>([&] { chunk.getIntProperty(&kName); }) ==
               "Error: getIntValue \"name\" is not a int property ");
    // None of the failed calls changed anything: count is still 7, and name holds only the value
    // set after them.
    BOOST_TEST(chunk.toString() == "property: name=\"count\" value=7 type: int\n"
                                   "property: name=\"name\" value=\"n\" type: string\n");
}

BOOST_AUTO_TEST_CASE(missing_values_are_named) {
    TestChunk chunk;
    // The message names the getter and the key.
    BOOST_TEST(messageOf<ValueNotSetException>([&] { chunk.getIntProperty(&kCount); }) ==
               "Error! getIntProperty key \"count\" not set\n");
    BOOST_TEST(messageOf<ValueNotSetException>([&] { chunk.getStringProperty(&kName); }).find("\"name\"") !=
               std::string::npos);
    // The required array key is left to the kind; the required string is not.
    BOOST_TEST(messageOf<ValueNotSetException>([&] { chunk.doValidateState(); }) ==
               "Error! doValidateState missing required property \"name\"\n\n");
    chunk.setStringValue(&kName, "x");
    // Once name is set, the chunk validates even though list is still unset.
    BOOST_TEST(chunk.doValidateState());
}

BOOST_AUTO_TEST_CASE(values_pack_in_the_stored_forms) {
    const struct {
        int32_t value;
        std::string bytes;
    } ints[] = {
        {0, "00"},
        {127, "7f"},
        {128, "cc 80"},
        {200, "cc c8"},
        {255, "cc ff"},
        {256, "cd 01 00"},
        {65535, "cd ff ff"},
        {65536, "ce 00 01 00 00"},
        {0x6e764d52, "ce 6e 76 4d 52"},
        {-1, "ff"},
        {-32, "e0"},
        {-33, "d0 df"},
        {-128, "d0 80"},
        {-129, "d1 ff 7f"},
        {-32768, "d1 80 00"},
        {-32769, "d2 ff ff 7f ff"},
        {INT_MIN, "d2 80 00 00 00"},
    };
    // The map header 0x81 and the fixstr key "count" that precede every value.
    const std::string head = hex(Bytes().b({0x81}).str("count").s);
    // Each int takes the smallest MessagePack form. Non-negative values use fixint up to 127, then
    // the unsigned 8, 16 or 32-bit forms; negatives use fixint down to -32, then the signed 8, 16
    // or 32-bit forms. For example, 200 is above 127 but fits a byte, so it becomes cc c8.
    for (const auto& c : ints) {
        TestChunk chunk;
        chunk.setIntValue(&kCount, c.value);
        BOOST_TEST(hex(chunk.written()) == head + " " + c.bytes, "int " << c.value);
    }
    // Strings keep the older raw form: fixstr below 32 bytes, then 0xda and 0xdb, never 0xd9.
    const struct {
        std::size_t length;
        std::string header;
    } strings[] = {{0, "a0"},         {31, "bf"},          {32, "da 00 20"},
                   {255, "da 00 ff"}, {65535, "da ff ff"}, {65536, "db 00 01 00 00"}};
    for (const auto& c : strings) {
        TestChunk chunk;
        chunk.setStringValue(&kName, std::string(c.length, 's'));
        const std::string bytes = chunk.written();
        // Two hex digits per byte and a space between bytes: "da 00 20" is 8 characters, and (8 +
        // 1) / 3 gives 3 bytes.
        const std::size_t headerBytes = (c.header.size() + 1) / 3;
        // The string header starts after 6 bytes: 0x81, then the fixstr header and the four bytes
        // of "name".
        BOOST_TEST(hex(bytes.substr(6, headerBytes)) == c.header, "string of " << c.length);
        // For 32 bytes of text this is 6 + 3 + 32 = 41 bytes in all.
        BOOST_TEST(bytes.size() == 6 + headerBytes + c.length);
    }
    TestChunk chunk;
    chunk.setBoolValue(&kOn, true);
    chunk.setFloatValue(&kGain, 1.5f);
    // c3 is true, and ca marks a float32, here 1.5 as 3f c0 00 00.
    BOOST_TEST(hex(chunk.written()) ==
               hex(Bytes().b({0x82}).str("on").b({0xc3}).str("gain").b({0xca, 0x3f, 0xc0, 0, 0}).s));
    chunk.setBoolValue(&kOn, false);
    // Byte 4 comes after 0x81 and the three bytes of the fixstr "on".
    BOOST_TEST(hex(chunk.written().substr(4, 1)) == "c2");
}

BOOST_AUTO_TEST_CASE(text_dumps_print_each_type) {
    TestChunk chunk;
    chunk.setFloatValue(&kGain, 1234567.0f);
    chunk.setBoolValue(&kOn, false);
    chunk.setIntValue(&kCount, -5);
    // Floats print with six significant digits, so 1234567 becomes 1.23457e+06.
    BOOST_TEST(chunk.toString() == "property: name=\"gain\" value=1.23457e+06 type: float\n"
                                   "property: name=\"on\" value=false type: bool\n"
                                   "property: name=\"count\" value=-5 type: int\n");
    chunk.setFloatValue(&kGain, 0.1f);
    // At that precision, 0.1f prints as 0.1.
    BOOST_TEST(chunk.toString().find("value=0.1 type: float") != std::string::npos);
}

BOOST_AUTO_TEST_CASE(bodies_parse_by_value_kind) {
    // The required name key with the value "x", spliced into maps that must validate.
    const std::string name = Bytes().str("name").str("x").s;
    struct Case {
        const char* what;
        std::string body;
        std::function<void(TestChunk&)> check;
    };
    const Case cases[] = {
        {"a float32 and a float64 both reach a float key",
         Bytes()
             .b({0x83})
             .raw(name)
             .str("gain")
             .b({0xca, 0x3f, 0, 0, 0})
             .str("gain")
             .b({0xcb, 0x3f, 0xe0, 0, 0, 0, 0, 0, 0})
             .s,
         [](TestChunk& c) { BOOST_TEST(c.toString().find("value=0.5 type: float") != std::string::npos); }},
        {"bin reads as a string", Bytes().b({0x81}).str("name").b({0xc4, 3}).raw("abc").s,
         [](TestChunk& c) { BOOST_TEST(c.getStringProperty(&kName) == "abc"); }},
        {"a str8 string reads", Bytes().b({0x81}).str("name").b({0xd9, 2}).raw("ok").s,
         [](TestChunk& c) { BOOST_TEST(c.getStringProperty(&kName) == "ok"); }},
        {"of two equal keys the later wins", Bytes().b({0x82}).str("name").str("a").str("name").str("b").s,
         [](TestChunk& c) { BOOST_TEST(c.getStringProperty(&kName) == "b"); }},
        {"values of another type are dropped",
         Bytes().b({0x84}).raw(name).str("count").str("3").str("on").b({1}).str("gain").b({0xc3}).s,
         [](TestChunk& c) {
             // The string "3", the int 1 and the bool each reach a key of another type, so only
             // name remains.
             BOOST_TEST(c.toString() == "property: name=\"name\" value=\"x\" type: string\n");
         }},
        {"bytes after the first object are ignored", Bytes().b({0x81}).raw(name).b({0xc1, 0xc1}).s,
         [](TestChunk& c) { BOOST_TEST(c.getStringProperty(&kName) == "x"); }},
        {"arrays go to the kind", Bytes().b({0x82}).raw(name).str("list").b({0x90}).s,
         [](TestChunk& c) { BOOST_TEST(c.arrays == std::vector<std::string>{"list"}); }},
        {"ints of both signs", Bytes().b({0x82}).raw(name).str("count").b({0xd2, 0x80, 0, 0, 0}).s,
         [](TestChunk& c) { BOOST_TEST(c.getIntProperty(&kCount) == INT_MIN); }},
    };
    // Each body must read and validate before its check runs. Both gain values encode 0.5, and of
    // the two names the later one is kept.
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what) {
            TestChunk chunk;
            BOOST_TEST(chunk.read(c.body.data(), c.body.size()));
            c.check(chunk);
        }
    }
}

BOOST_AUTO_TEST_CASE(unknown_keys_and_nil_values_are_logged_and_skipped) {
    PX_Test::LogCapture log;
    TestChunk chunk;
    const std::string body = Bytes()
                                 .b({0x84})
                                 .str("zzz")
                                 .b({1})
                                 .str("name")
                                 .str("x")
                                 .str("count")
                                 .b({0xc0})
                                 .raw(Bytes().b({0xa6}).raw(std::string("name\0x", 6)).s)
                                 .str("y")
                                 .s;
    // The fourth key is the six bytes "name", NUL, "x", so it matches no key and "y" does not
    // replace "x".
    BOOST_TEST(chunk.read(body.data(), body.size()));
    BOOST_TEST(chunk.getStringProperty(&kName) == "x");
    // A nil value leaves count unset instead of failing the read.
    BOOST_TEST(!chunk.hasValue(&kCount));
    BOOST_TEST(log.contains("Error! MsgPackChunk::parseMap couldn't find definition for key \"zzz\""));
    BOOST_TEST(log.contains("can't find property with matching type for name count"));
}

BOOST_AUTO_TEST_CASE(a_map_value_ends_the_parse) {
    PX_Test::LogCapture log;
    TestChunk chunk;
    // "count" sorts before "name", which stays unread: the validation at the end misses it.
    const std::string body = Bytes().b({0x82}).str("count").b({0x80}).str("name").str("x").s;
    // parseMap is called directly so that its false result can be seen.
    msgpack::object_handle handle = msgpack::unpack(body.data(), body.size());
    BOOST_TEST(!chunk.parseMap(handle.get()));
    BOOST_TEST(log.contains("Error! no subchunk defined for key count"));
    // read goes on to validation, which throws because name was never reached.
    BOOST_CHECK_THROW(chunk.read(body.data(), body.size()), ValueNotSetException);
}

BOOST_AUTO_TEST_CASE(malformed_bodies_throw_the_library_errors) {
    const struct {
        const char* what;
        std::string body;
        int kind; // 0 type_error, 1 unpack_error, 2 ValueNotSetException
    } cases[] = {
        {"zero bytes", "", 0},
        {"an incomplete map", Bytes().b({0x82}).str("name").s, 0},
        {"not a map", Bytes().b({0x91, 0x01}).s, 0},
        {"a key that is not a string", Bytes().b({0x81, 0x01, 0x02}).s, 0},
        {"an int above the int range", Bytes().b({0x81}).str("count").b({0xce, 0x80, 0, 0, 0}).s, 0},
        {"the same int under a string key", Bytes().b({0x81}).str("name").b({0xce, 0x80, 0, 0, 0}).s, 0},
        {"a reserved byte", Bytes().b({0xc1}).s, 1},
        // Claims beyond what the body can hold, refused before room is made for them.
        {"an array of four billion elements",
         Bytes().b({0x81}).str("list").b({0xdd, 0xff, 0xff, 0xff, 0xff}).s, 1},
        {"a map of four billion entries", Bytes().b({0xdf, 0xff, 0xff, 0xff, 0xff}).s, 1},
        {"a string longer than the body", Bytes().b({0x81}).str("name").b({0xdb, 0x7f, 0xff, 0xff, 0xff}).s,
         0}, // a string claim waits for its bytes: no complete object
        {"a name that is a number", Bytes().b({0x81}).str("name").b({5}).s, 2},
    };
    // A type_error comes from converting the unpacked object, an unpack_error from the unpacker
    // itself. 0xce 80 00 00 00 is 2147483648, one past the largest int32, and it is refused under
    // an int key and a string key alike. The number 5 given for name is dropped like any value of
    // another type, so validation then fails.
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT(c.what) {
            TestChunk chunk;
            if (c.kind == 0) BOOST_CHECK_THROW(chunk.read(c.body.data(), c.body.size()), msgpack::type_error);
            if (c.kind == 1)
                BOOST_CHECK_THROW(chunk.read(c.body.data(), c.body.size()), msgpack::unpack_error);
            if (c.kind == 2)
                BOOST_TEST(messageOf<ValueNotSetException>([&] {
                               chunk.read(c.body.data(), c.body.size());
                           }) == "Error! doValidateState missing required property \"name\"\n\n");
        }
    }
}

BOOST_AUTO_TEST_CASE(a_stream_is_read_from_its_offset_and_past_the_unpackers_first_buffer) {
    const std::string longName(70000, 'n');
    // 0xdb is str32 with the length 00 01 11 70, which is 70000, so the 70000-byte name follows.
    const std::string body = Bytes().b({0x81}).str("name").b({0xdb, 0, 1, 0x11, 0x70}).raw(longName).s;
    std::stringstream stream;
    // Four bytes of "junk" come before the body and a tail after it, so read must start at offset
    // 4 and take exactly body.size() bytes.
    stream << "junk" << body << "tail";
    TestChunk chunk;
    BOOST_TEST(chunk.read(stream, 4, body.size()));
    BOOST_TEST(chunk.getStringProperty(&kName) == longName);
    // Values read add to what is set.
    const std::string more = Bytes().b({0x81}).str("count").b({9}).s;
    // A second read keeps the name from the first read.
    BOOST_TEST(chunk.read(more.data(), more.size()));
    BOOST_TEST(chunk.getIntProperty(&kCount) == 9);
}

BOOST_AUTO_TEST_SUITE_END()
