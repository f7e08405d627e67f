/*
 * Checks PX_MidiEvent's archive form. toString writes a version field, then type, id, field1,
 * field2 and timestamp, four bytes each, and read takes them back only when the version matches.
 */
#include "PX_Files/PX_Serialization.h"
#include "PlexarFrame/midi/PX_MidiEvent.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <sstream>
#include <string>

BOOST_AUTO_TEST_SUITE(PX_MidiEvent_suite)

BOOST_AUTO_TEST_CASE(archive_is_24_bytes_led_by_version_999) {
    const PX_MidiEvent event(4, 9, -1.0f, 0.5f, 0x01020304u);
    const std::string bytes = event.toString();
    const unsigned char expected[24] = {
        0xE7, 0x03, 0x00, 0x00, // version 999
        0x04, 0x00, 0x00, 0x00, // type 4
        0x09, 0x00, 0x00, 0x00, // id 9
        0x00, 0x00, 0x80, 0xBF, // -1.0f
        0x00, 0x00, 0x00, 0x3F, // 0.5f
        0x04, 0x03, 0x02, 0x01, // time stamp
    };
    // Each field is written low byte first, as the stamp 0x01020304 stored as 04 03 02 01 shows.
    BOOST_TEST(bytes == std::string(reinterpret_cast<const char*>(expected), sizeof(expected)));
}

BOOST_AUTO_TEST_CASE(reads_back_what_it_wrote) {
    // 4000000000 is above the signed 32-bit range, so the stamp must round-trip as unsigned.
    const PX_MidiEvent written(8, 15, 64.0f, 127.0f, 4000000000u);
    std::istringstream stream(written.toString());
    PX_Serialization::IArchive archive(stream);
    PX_MidiEvent read;
    read.read(archive);
    BOOST_TEST(read.type == 8);
    BOOST_TEST(read.id == 15);
    BOOST_TEST(read.field1 == 64.0f);
    BOOST_TEST(read.field2 == 127.0f);
    BOOST_TEST(read.timestamp == 4000000000u);
}

BOOST_AUTO_TEST_CASE(another_version_keeps_the_event_and_reads_no_further) {
    std::string bytes = PX_MidiEvent(1, 2, 3.0f, 4.0f, 5).toString();
    bytes[0] = static_cast<char>(0xE6); // version 998
    std::istringstream stream(bytes);
    PX_Serialization::IArchive archive(stream);
    // Every field is preset to 7 so that a read which changed nothing is visible.
    PX_MidiEvent event(7, 7, 7.0f, 7.0f, 7);
    event.read(archive);
    BOOST_TEST(event.type == 7);
    BOOST_TEST(event.field2 == 7.0f);
    BOOST_TEST(event.timestamp == 7u);
    BOOST_TEST(stream.tellg() == 4); // only the version was taken
}

BOOST_AUTO_TEST_SUITE_END()
