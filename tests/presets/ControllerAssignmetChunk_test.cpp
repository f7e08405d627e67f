/*
 * Tests the controller assignment chunk. Its body must read and write back byte for byte, its
 * pages must hold eight slots each, and page and slot indexes are checked. Writing must refuse a
 * chunk with no pages or one with equal sections on neighbouring slots. Bodies are built with
 * Bytes as MessagePack: a map with the one key "ni8", whose value is an array of pages, each page
 * an array of slot maps. A chunk has no pages until addPage or read adds them, and getParameter
 * then reaches a slot by page and slot index.
 */
#include "Presets/PX_Exception.h"
#include "tests/presets/NKS_TestPresets.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace NKS_Test;
using Slot = ParameterAssignmetChunkProperty;

namespace {

// A slot map holding only "name": "unassigned".
std::string unassignedMap() {
    // 0x81 is a one-entry fixmap; with one-byte fixstr headers the map takes 1 + 5 + 11 = 17
    // bytes.
    return Bytes().b({0x81}).str("name").str("unassigned").s;
}

// Writes a fixarray header, 0x90 + maps, followed by maps copies of map, so maps must stay below
// 16 for the header to fit one byte.
std::string pageOf(int maps, const std::string& map) {
    Bytes b;
    b.b({0x90 + maps});
    for (int i = 0; i < maps; ++i) b.raw(map);
    return b.s;
}

} // namespace

BOOST_AUTO_TEST_SUITE(ControllerAssignmetChunk_body)

BOOST_AUTO_TEST_CASE(body_c_reads_and_writes_back_byte_for_byte) {
    const std::string c = controllerBody();
    // The comparisons below rely on this known 572-byte body.
    BOOST_REQUIRE(c.size() == 572u);
    ControllerAssignmetChunk read;
    std::stringstream stream(c);
    BOOST_TEST(read.read(stream, 0, c.size()));
    BOOST_TEST(hex(writtenBody(read)) == hex(c));
    // Changing a slot through the returned pointer changes the chunk itself, as the second lookup
    // shows.
    ParameterAssignmetChunk* slot = read.getParameter(0, 0);
    slot->setIntValue(&Slot::ID, 333);
    BOOST_TEST(read.getParameter(0, 0)->getIntProperty(&Slot::ID) == 333);
    // Built through the setters: the name "unassigned" came first, yet "id" is written first.
    ControllerAssignmetChunk built;
    fillControllers(built);
    BOOST_TEST(hex(writtenBody(built)) == hex(c));
}

BOOST_AUTO_TEST_CASE(one_page_of_unassigned_slots_is_143_bytes) {
    ControllerAssignmetChunk chunk;
    chunk.addPage();
    // 1 (0x81) + 4 ("ni8") + 1 (0x91, one page) + 1 (0x98) + 8 × 17 = 143 bytes, because a fresh
    // page already holds eight unassigned slots.
    const std::string expected = Bytes().b({0x81}).str("ni8").b({0x91}).raw(pageOf(8, unassignedMap())).s;
    BOOST_TEST(expected.size() == 143u);
    BOOST_TEST(hex(writtenBody(chunk)) == hex(expected));
    // rfind from position 0 only checks that the dump starts with this text.
    BOOST_TEST(chunk.toString().rfind(
                   "page 0:\nparam 0:\nproperty: name=\"name\" value=\"unassigned\" type: string\n\n"
                   "param 1:\n",
                   0) == 0);
}

BOOST_AUTO_TEST_CASE(indexes_out_of_range) {
    PX_Test::LogCapture log;
    ControllerAssignmetChunk chunk;
    // With no pages, any lookup throws.
    BOOST_CHECK_THROW(chunk.getParameter(0, 0), IndexOutOfBoundsException);
    chunk.addPage();
    const struct {
        int page, slot;
        std::string message;
    } cases[] = {
        {1, 0, "Error: index 1 out of bounds, only 1 pages exist"},
        {-1, 0, "Error: index -1 out of bounds, only 1 pages exist"},
        {0, 8, "Error: index 8 out of bounds, only 8 params exist"},
    };
    // Each bad index throws IndexOutOfBoundsException with a message that names the limit: pages
    // for the first index, params for the second.
    for (const auto& c : cases) {
        try {
            chunk.getParameter(c.page, c.slot);
            BOOST_FAIL("no exception");
        } catch (const IndexOutOfBoundsException& e) {
            BOOST_TEST(std::string(e.what()) == c.message);
        }
    }
    // Slot index 8 also leaves a log line.
    BOOST_TEST(log.contains("Too many param on page 0, param 8"));
    // A negative slot index throws std::out_of_range rather than IndexOutOfBoundsException.
    BOOST_CHECK_THROW(chunk.getParameter(0, -1), std::out_of_range);
}

BOOST_AUTO_TEST_CASE(adjacent_equal_sections_break_the_rule) {
    // Sections of slots 0, 1, 2 of a page; nullptr leaves "section" unset.
    const struct {
        std::vector<const char*> sections;
        bool conform;
    } cases[] = {
        {{"A", nullptr, "A"}, false}, {{"A", "B", "A"}, true},
        {{"A", "A"}, false},          {{"", ""}, true},
        {{"A", "", "A"}, true},       {{nullptr, "A", nullptr, "B"}, true},
    };
    // Only page 1 gets sections, so page 0 stays all unassigned. The cases show that unset slots
    // are passed over when neighbours are compared, while an empty section separates equal ones,
    // and two empty sections pass.
    for (const auto& c : cases) {
        ControllerAssignmetChunk chunk;
        chunk.addPage();
        chunk.addPage();
        for (std::size_t i = 0; i < c.sections.size(); ++i)
            if (c.sections[i])
                chunk.getParameter(1, static_cast<int>(i))->setStringValue(&Slot::SECTION, c.sections[i]);
        std::ostringstream out;
        if (c.conform) {
            BOOST_CHECK_NO_THROW(chunk.write(out));
        } else {
            try {
                chunk.write(out);
                BOOST_FAIL("written");
            } catch (const NotStandardConformException& e) {
                BOOST_TEST(
                    std::string(e.what()) ==
                    "Two controllers with same section name next to each other, on the same page. NI really "
                    "doesn't like that.. Death by snu snu!!");
            }
            // The check runs before any byte reaches the stream.
            BOOST_TEST(out.str().empty());
        }
    }
    // Each page starts afresh.
    ControllerAssignmetChunk pages;
    pages.addPage();
    pages.addPage();
    pages.getParameter(0, 7)->setStringValue(&Slot::SECTION, "A");
    pages.getParameter(1, 0)->setStringValue(&Slot::SECTION, "A");
    // The last slot of page 0 and the first slot of page 1 are never compared.
    BOOST_TEST(pages.doValidateState());
}

BOOST_AUTO_TEST_CASE(no_pages_writes_nothing) {
    ControllerAssignmetChunk chunk;
    std::ostringstream out;
    try {
        chunk.write(out);
        BOOST_FAIL("written");
    } catch (const ValueNotSetException& e) {
        BOOST_TEST(std::string(e.what()) == "no pages!");
    }
    BOOST_TEST(out.str().empty());
}

BOOST_AUTO_TEST_CASE(pages_read_from_a_body_hold_eight_slots) {
    // One slot map with "id" 5 and "name" "cut".
    const std::string named = Bytes().b({0x82}).str("id").b({5}).str("name").str("cut").s;
    // Ten maps: the first eight are kept. Three maps: five unassigned slots fill the page, so the
    // page is written as the eight slots its header announces.
    const std::string body =
        Bytes().b({0x81}).str("ni8").b({0x92}).raw(pageOf(10, named)).raw(pageOf(3, named)).s;
    ControllerAssignmetChunk chunk;
    BOOST_TEST(chunk.read(body.data(), body.size()));
    BOOST_TEST(chunk.getNumPages() == 2);
    // Slot 7 is the last of the eight slots kept from the ten-map page.
    BOOST_TEST(chunk.getParameter(0, 7)->getIntProperty(&Slot::ID) == 5);
    BOOST_TEST(chunk.getParameter(1, 2)->getStringProperty(&Slot::NAME) == "cut");
    BOOST_TEST(chunk.getParameter(1, 3)->getStringProperty(&Slot::NAME) == "unassigned");
    const std::string expected =
        Bytes()
            .b({0x81})
            .str("ni8")
            .b({0x92})
            .raw(pageOf(8, named))
            .b({0x98})
            .raw(named + named + named)
            .raw(unassignedMap() + unassignedMap() + unassignedMap() + unassignedMap() + unassignedMap())
            .s;
    BOOST_TEST(hex(writtenBody(chunk)) == hex(expected));
    // A slot map without a name keeps "unassigned"; a page that is no array is refused.
    const std::string bad = Bytes().b({0x81}).str("ni8").b({0x91, 0x01}).s;
    ControllerAssignmetChunk refused;
    BOOST_CHECK_THROW(refused.read(bad.data(), bad.size()), msgpack::type_error);
}

BOOST_AUTO_TEST_SUITE_END()
