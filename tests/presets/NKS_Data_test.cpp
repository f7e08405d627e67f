/*
 * Checks NKS_Data, which holds a sound-info chunk, controller assignments, plugin info and a raw
 * plugin-state byte buffer. It pins three things: copy construction and assignment give whole
 * copies that later changes to the original do not reach; toString joins the three chunk dumps and
 * leaves the state out; setPluginState copies exactly the given bytes. A null pointer or a
 * negative length clears any earlier state and leaves a log line.
 */
#include "Presets/NKS_Data.h"
#include "Presets/PX_Exception.h"
#include "tests/presets/NKS_TestPresets.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <string>

using namespace NKS_Test;

BOOST_AUTO_TEST_SUITE(NKS_Data_preset)

BOOST_AUTO_TEST_CASE(copies_are_whole_and_independent) {
    NKS_Data data;
    fillSoundInfo(data.soundInfo);
    fillControllers(data.controllerAssignments);
    data.setPluginState("abc", 3);
    // From here on every change to the original must leave the copy as it was. The fill helpers
    // give parameter (0, 0) the ID 1 and set the name checked below.
    NKS_Data copy(data);
    BOOST_TEST(copy.toString() == data.toString());
    data.setPluginState("xy", 2);
    data.controllerAssignments.getParameter(0, 0)->setIntValue(&ParameterAssignmetChunkProperty::ID, 99);
    data.setString(&SoundInfoChunkProperty::NAME, "changed");
    BOOST_TEST(std::string(copy.pluginState.begin(), copy.pluginState.end()) == "abc");
    BOOST_TEST(copy.controllerAssignments.getParameter(0, 0)->getIntProperty(
                   &ParameterAssignmetChunkProperty::ID) == 1);
    BOOST_TEST(copy.soundInfo.getStringProperty(&SoundInfoChunkProperty::NAME) == "geiles preset");
    // Assignment must replace the copy's state as well, so the 3-byte "abc" gives way to the
    // 2-byte "xy".
    copy = data;
    BOOST_TEST(copy.toString() == data.toString());
    BOOST_TEST(copy.pluginState.size() == 2u);
}

BOOST_AUTO_TEST_CASE(the_text_dump_joins_the_three_chunks) {
    NKS_Data data;
    data.setString(&SoundInfoChunkProperty::NAME, "A");
    data.addBankChain("C");
    data.setBankChain("D", 0);
    data.addType("Bass");
    data.addType("Synth Lead", "Classic Mono Lead");
    data.addMode("Synthetic");
    data.controllerAssignments.addPage();
    const std::string text = data.toString();
    // rfind with position 0 tests that the dump starts with this text. setBankChain("D", 0)
    // replaced entry 0 rather than adding one. The sub-type given to addType shows as a types line
    // of its own.
    BOOST_TEST(text.rfind("bankChain: 0 D\ntypes: Bass\ntypes: Synth Lead\ntypes: Classic Mono Lead\n"
                          "modes: Synthetic\npage 0:\nparam 0:\n",
                          0) == 0);
    // The dump ends with the plugin-info chunk and its single property.
    const std::string plid = "property: name=\"VST.magic\" value=1853246802 type: int\n";
    BOOST_TEST(text.substr(text.size() - plid.size()) == plid);
    // The state is not part of it; a wrong-type key throws as the chunk does.
    data.setPluginState("zzz", 3);
    BOOST_TEST(data.toString() == text);
    BOOST_CHECK_THROW(data.setString(&SoundInfoChunkProperty::BANKCHAIN, "x"), ValueTypeException);
}

BOOST_AUTO_TEST_CASE(the_state_is_a_copy_of_exactly_its_bytes) {
    PX_Test::LogCapture log;
    NKS_Data data;
    // The embedded zero byte shows the state is copied by length, not as a C string.
    const char bytes[] = {'a', '\0', 'b'};
    data.setPluginState(bytes, 3);
    BOOST_TEST(std::string(data.pluginState.begin(), data.pluginState.end()) == std::string(bytes, 3));
    data.setPluginState(nullptr, 0);
    BOOST_TEST(data.pluginState.empty());
    data.setPluginState(bytes, 3);
    // A null pointer with a nonzero length clears the earlier state rather than keeping it, and so
    // does a negative length.
    data.setPluginState(nullptr, 5);
    BOOST_TEST(data.pluginState.empty());
    data.setPluginState(bytes, -1);
    BOOST_TEST(data.pluginState.empty());
    BOOST_TEST(log.contains("NKS_Data::setPluginState: no usable bytes"));
}

BOOST_AUTO_TEST_SUITE_END()
