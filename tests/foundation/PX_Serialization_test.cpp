/*
 * Checks that PX_Serialization archives write each 32-bit field as four little-endian bytes and
 * read them back exactly, using a small Record whose write and read handle the fields in the same
 * order. A truncated input raises an assertion, thrown as a C string that names the failed
 * s.good() check and PX_Serialization. The field that could not be read keeps its earlier value.
 */
#include "PX_Files/PX_Serialization.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <sstream>
#include <string>

namespace {

class Record : public PX_Serializable {
public:
    int32_t number = 0;
    float value = 0.0f;
    uint32_t stamp = 0;

    void write(PX_Serialization::OArchive& archive) const override { archive << number << value << stamp; }
    void read(PX_Serialization::IArchive& archive) override { archive >> number >> value >> stamp; }
};

std::string bytes(std::initializer_list<unsigned char> list) {
    return std::string(list.begin(), list.end());
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_Serialization_suite)

BOOST_AUTO_TEST_CASE(fields_are_four_little_endian_bytes) {
    Record r;
    r.number = -2;
    r.value = 1.0f;
    r.stamp = 0x01020304u;
    const std::string golden =
        bytes({0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F, 0x04, 0x03, 0x02, 0x01});
    BOOST_TEST(r.toString() == golden);

    std::istringstream in(golden);
    PX_Serialization::IArchive archive(in);
    Record back;
    back.read(archive);
    BOOST_TEST(back.number == -2);
    BOOST_TEST(back.value == 1.0f);
    BOOST_TEST(back.stamp == 0x01020304u);
}

BOOST_AUTO_TEST_CASE(float_bit_patterns_survive) {
    const float values[] = {-0.0f, 3.4028235e38f, 1.0e-45f, -123.456f};
    for (float v : values) {
        std::ostringstream out;
        PX_Serialization::OArchive(out) << v;
        std::istringstream in(out.str());
        float back = 0.0f;
        PX_Serialization::IArchive(in) >> back;
        // Bytes are compared instead of floats, so -0.0 can't pass as 0.0.
        BOOST_TEST(std::memcmp(&back, &v, sizeof v) == 0);
    }
}

BOOST_AUTO_TEST_CASE(truncated_archive_is_an_assertion) {
    PX_Test::LogCapture log;
    // Every length short of 12 bytes fails somewhere among the three fields; from 8 bytes on, only
    // the stamp is missing.
    for (std::size_t length = 0; length < 12; ++length) {
        std::istringstream in(std::string(length, '\x01'));
        PX_Serialization::IArchive archive(in);
        Record r;
        r.stamp = 77;
        bool threw = false;
        try {
            r.read(archive);
        } catch (const char* message) {
            threw = std::strstr(message, "\"s.good()\"") != nullptr &&
                    std::strstr(message, "PX_Serialization") != nullptr;
        }
        BOOST_TEST(threw, "length " << length);
        BOOST_TEST(r.stamp == 77u); // the field that could not be read keeps its value
    }
}

BOOST_AUTO_TEST_SUITE_END()
