// The NKS vendor-specific protocol of the VST 2.4 effect: property requests from the host and the
// key-colour, key-state and controller-assignment messages to it.
#include "PX_VST/common/PX_VST_Edit.h"
#include "tests/host/Vst2HostKit.h"

#include "Presets/ControllerAssignmetChunk.h"
#include "Presets/NKS_ChunkProperties.h"
#include "Presets/ParameterAssignmetChunk.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <sstream>

using namespace PX_VST2;
using PX_Test::dispatch;

namespace {

// Packs the request word into the upper 16 bits and the property into the lower 16, the index
// effVendorSpecific carries; for example code(0x4E49, 12) gives 0x4E49000C.
int32_t code(uint32_t request, int32_t property) {
    return static_cast<int32_t>(request << 16 | static_cast<uint32_t>(property));
}

// The cast returns null if the object behind the record is not a PX_VST_Edit; the cases
// dereference it unchecked, so they rely on the fixture's effect being one.
PX_VST_Edit* editOf(AEffect* effect) {
    return dynamic_cast<PX_VST_Edit*>(AudioEffectX::fromEffect(effect));
}

} // namespace

// Boost builds a fresh OpenEffect for each case, and the cases use its effect, host and log
// members directly.
BOOST_FIXTURE_TEST_SUITE(vst2_nks, PX_Test::OpenEffect)

BOOST_AUTO_TEST_CASE(property_get_and_info) {
    // Each row holds the property, the answer both requests give, the bytes a get writes and the
    // bytes an info writes; for property 13 the info {4,0,0,0,1} reads as size 4, settable.
    const struct {
        int32_t property;
        intptr_t answer;
        std::vector<uint8_t> got;  // what a get writes
        std::vector<uint8_t> info; // size (32 bits) and settable byte
    } cases[] = {
        {12, 1, {3, 0, 0, 0}, {4, 0, 0, 0, 0}},
        {13, 1, {0, 0, 0, 0}, {4, 0, 0, 0, 1}},
        {28, 1, {1}, {1, 0, 0, 0, 0}},
        {32, 1, {1, 0, 0, 0}, {4, 0, 0, 0, 1}},
        {5, 0, {}, {}},
        {34, 0, {}, {}},
        {0xFFFF, 0, {}, {}},
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT("property " << c.property) {
            // Filling with 0xEE shows any byte the request writes; rows that expect nothing check
            // that buffer[0] stays 0xEE.
            uint8_t buffer[8];
            std::memset(buffer, 0xEE, sizeof buffer);
            BOOST_CHECK_EQUAL(dispatch(effect, effVendorSpecific, code(0x4E49, c.property), 0, buffer),
                              c.answer);
            for (std::size_t i = 0; i < c.got.size(); ++i) BOOST_CHECK_EQUAL(buffer[i], c.got[i]);
            // For an empty got this is buffer[0], so an unknown property must write nothing at
            // all.
            BOOST_CHECK_EQUAL(buffer[c.got.size()], 0xEE); // nothing beyond
            std::memset(buffer, 0xEE, sizeof buffer);
            // The info request uses a second request word and must answer the same as the get.
            BOOST_CHECK_EQUAL(dispatch(effect, effVendorSpecific, code(0x4E69, c.property), 0, buffer),
                              c.answer);
            for (std::size_t i = 0; i < c.info.size(); ++i) BOOST_CHECK_EQUAL(buffer[i], c.info[i]);
            // Without a pointer: a get answers 0, an info of a known property still 1.
            BOOST_CHECK_EQUAL(dispatch(effect, effVendorSpecific, code(0x4E49, c.property)), 0);
            // Unknown properties (5, 34, 0xFFFF) answer 0 here too, so only a known one answers 1
            // without a buffer.
            BOOST_CHECK_EQUAL(dispatch(effect, effVendorSpecific, code(0x4E69, c.property)), c.answer);
        }
    }
    // Every request of both kinds passed through the logger during the loop, so both names must
    // appear.
    BOOST_CHECK(log.contains("nks::vse::PROPERTY_GET"));
    BOOST_CHECK(log.contains("nks::vse::PROPERTY_INFO"));
    uint8_t buffer[8] = {};
    // An unrecognised request word answers 0 even for property 12, which the get request answers.
    BOOST_CHECK_EQUAL(dispatch(effect, effVendorSpecific, code(0x1234, 12), 0, buffer), 0);
}

BOOST_AUTO_TEST_CASE(property_set) {
    // The set receives these ints by address; 2 selects compact, 1 big, and any other value (9
    // here) the not-embedded view.
    int32_t compact = 2, big = 1, other = 9, version = 3;
    const struct {
        int32_t property;
        intptr_t size;
        void* data;
        intptr_t answer;
        const char* logged;
    } cases[] = {
        {13, 4, &compact, 1, "Set the plugin to compact view"},
        {13, 4, &big, 1, "Set the plugin to big view"},
        {13, 4, &other, 1, "Set the plugin to not embedded view"},
        {13, 2, &compact, 0, nullptr},
        {13, 4, nullptr, 0, nullptr},
        {32, 4, &version, 1, "Current nks version of the host is: 3"},
        {34, 12, nullptr, 1, "nks::vse::CONTROLLER_ASSIGNMENTS_CHANGED 12"},
        {34, 0, nullptr, 1, nullptr},
        {12, 4, &version, 0, nullptr},
        {28, 1, &version, 0, nullptr},
        {7, 4, &version, 0, nullptr},
    };
    // Property 13 needs exactly 4 bytes and a pointer, so 2 bytes or null data answer 0; 34
    // answers 1 even with null data and logs the size only when it is not zero; 12, 28 and the
    // unknown 7 refuse.
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT("property " << c.property << ", " << c.size << " bytes") {
            // Clearing per row keeps one row's logged text from satisfying the next row's check.
            log.clear();
            BOOST_CHECK_EQUAL(dispatch(effect, effVendorSpecific, code(0x6E69, c.property), c.size, c.data),
                              c.answer);
            // The request name is logged even when the set is refused.
            BOOST_CHECK(log.contains("nks::vse::PROPERTY_SET"));
            if (c.logged) BOOST_CHECK(log.contains(c.logged));
        }
    }
}

BOOST_AUTO_TEST_CASE(key_colours_and_messages_only_to_hosts_that_take_them) {
    PX_VST_Edit* edit = editOf(effect);
    // The first call comes before the host answered the can-do string, so nothing may be sent.
    edit->coreCallback(4, 50);
    BOOST_CHECK(host.callsOf(audioMasterVendorSpecific).empty()); // the host did not say it can

    // From this answer on, the same call sends one message per MIDI key.
    host.canDo[PX_VST_Edit::kHostCanDo] = 1;
    edit->coreCallback(4, 50);
    const auto sent = host.callsOf(audioMasterVendorSpecific);
    BOOST_REQUIRE_EQUAL(sent.size(), 128u);
    for (int32_t k = 0; k < 128; ++k) {
        // Each key sends the same index; value 2 matches the two data bytes: the key number, then
        // 7.
        BOOST_CHECK_EQUAL(sent[k].index, 0x4B490000 + 20);
        BOOST_CHECK_EQUAL(sent[k].value, 2);
        BOOST_REQUIRE_EQUAL(sent[k].data.size(), 2u);
        BOOST_CHECK_EQUAL(sent[k].data[0], k);
        BOOST_CHECK_EQUAL(sent[k].data[1], 7);
    }
    // No key parameter in this product: key states send nothing.
    host.clearCalls();
    edit->coreCallback(7, 0);
    BOOST_CHECK(host.callsOf(audioMasterVendorSpecific).empty());
}

BOOST_AUTO_TEST_CASE(controller_assignments_without_pages_send_nothing) {
    host.canDo[PX_VST_Edit::kHostCanDo] = 1;
    PX_VST_Edit* edit = editOf(effect);
    // The editor is not open in this fixture, so coreCallback(5, 0) sends nothing even though the
    // host said it can.
    edit->coreCallback(5, 0); // no editor: nothing
    BOOST_CHECK(host.callsOf(audioMasterVendorSpecific).empty());
    // A direct send with an empty chunk returns false and sends nothing.
    BOOST_CHECK(!edit->sendControllerAssignments()); // "no pages!" is caught
    BOOST_CHECK(host.callsOf(audioMasterVendorSpecific).empty());
    BOOST_CHECK(log.contains("no pages!"));
}

BOOST_AUTO_TEST_SUITE_END()

namespace {

// An effect whose editor lays one page into the chunk.
class PagedEffect : public PX_VST_Edit {
public:
    using PX_VST_Edit::PX_VST_Edit;

protected:
    // Both overrides get the send past its two refusals: an editor that reports itself open and a
    // chunk with one page.
    bool isEditorOpen() override { return true; }
    void fillControllerAssignments(ControllerAssignmetChunk& chunk) override { chunk.addPage(); }
};

} // namespace

BOOST_AUTO_TEST_SUITE(vst2_nks_send)

BOOST_AUTO_TEST_CASE(a_page_is_sent_as_its_written_body) {
    // Built by hand rather than through the fixture so the effect is a PagedEffect.
    PX_Test::LogCapture log;
    PX_Test::Vst2Host host;
    host.canDo[PX_VST_Edit::kHostCanDo] = 1;
    // The test never deletes the effect; it ends it with effClose, as a host would.
    PagedEffect* effect = new PagedEffect(&PX_Test::Vst2Host::callback, 0x6E764D52);
    effect->coreCallback(5, 0);
    const auto sent = host.callsOf(audioMasterVendorSpecific);
    BOOST_REQUIRE_EQUAL(sent.size(), 1u);
    // One message, with the controller-assignment index.
    BOOST_CHECK_EQUAL(sent[0].index, 0x4B490000 + 34);
    ControllerAssignmetChunk expected;
    expected.addPage();
    std::ostringstream body;
    expected.write(body);
    const std::string bytes = body.str();
    // The expected body is what a chunk with one page writes, so value must be its length and data
    // its exact bytes.
    BOOST_CHECK_EQUAL(sent[0].value, static_cast<intptr_t>(bytes.size()));
    BOOST_CHECK(std::string(sent[0].data.begin(), sent[0].data.end()) == bytes);
    // The size getter must agree with the bytes just sent.
    BOOST_CHECK_EQUAL(effect->getControllerAssignmentSize(), static_cast<int32_t>(bytes.size()));
    dispatch(effect->getAeffect(), effClose);
}

BOOST_AUTO_TEST_SUITE_END()
