// The class identifier is what hosts store in sessions and preset files to find the plug-in again:
// its bytes and its text form never change.
#include "PX_VST3/PX_VST3_Factory.h"

#include <boost/test/unit_test.hpp>

#include <string>

using namespace PX_VST3;

BOOST_AUTO_TEST_SUITE(vst3_class_id)

BOOST_AUTO_TEST_CASE(class_identifier_is_pinned) {
    const uint8_t golden[16] = {0x23, 0x16, 0xF2, 0xC3, 0xD8, 0x54, 0x45, 0x87,
                                0xF1, 0xAB, 0xC7, 0x62, 'n',  'v',  'M',  'R'};
    BOOST_CHECK_EQUAL_COLLECTIONS(kMarloClassUid.bytes, kMarloClassUid.bytes + 16, golden, golden + 16);
    char text[33];
    kMarloClassUid.toText(text);
    BOOST_CHECK_EQUAL(std::string(text), "2316F2C3D8544587F1ABC7626E764D52");
}

// Interface identifiers cross the interface as four big-endian words on this platform.
BOOST_AUTO_TEST_CASE(interface_identifiers_are_four_big_endian_words) {
    const uint8_t funknown[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    BOOST_CHECK_EQUAL_COLLECTIONS(FUnknown::iid.bytes, FUnknown::iid.bytes + 16, funknown, funknown + 16);
    const uint8_t component[16] = {0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01,
                                   0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
    BOOST_CHECK_EQUAL_COLLECTIONS(IComponent::iid.bytes, IComponent::iid.bytes + 16, component,
                                  component + 16);
    BOOST_CHECK(IComponent::iid.matches(component));
    BOOST_CHECK(!IComponent::iid.matches(funknown));
    BOOST_CHECK(!IComponent::iid.matches(nullptr));
}

BOOST_AUTO_TEST_SUITE_END()
