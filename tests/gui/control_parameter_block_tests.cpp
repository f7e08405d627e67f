// The control base's block writer: the bridge reads a complex parameter's declared size from the
// pointer it is handed, so every write is a block of that size: the record first, then the rest
// as last read (data) or zeros (text). Refusals for what is no data block.
#include "PX_View/controls/PX_View_Label.h"
#include "tests/gui/StandardControlsKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

BOOST_AUTO_TEST_SUITE(control_parameter_block)

// Text: the record, then zeros to the declared size, whatever the block held; a longer text is cut
// to leave a terminator. Data: the record over the block as last read, the rest kept; a longer
// record is cut to the block.
BOOST_AUTO_TEST_CASE(blocks_have_the_declared_size) {
    StandardKit::Desk desk;
    StandardKit::Bridge& bridge = desk.standardBridge;
    PX_ViewControl* writer = desk.make<PX_View_Label>("Label", {0, 0, 50, 14});

    bridge.arriveText(bridge.gFile, std::string(64, '#'));
    BOOST_TEST(writer->writeParameterBlock(bridge.info(bridge.gFile), "Dark", 4));
    std::vector<uint8_t> expected(64, 0);
    std::copy_n("Dark", 4, expected.begin());
    BOOST_TEST(bridge.block(bridge.gFile) == expected, boost::test_tools::per_element());
    const std::string longName(100, 'n');
    BOOST_TEST(writer->writeParameterBlock(bridge.info(bridge.gFile), longName.data(), 100));
    BOOST_TEST(bridge.blockText(bridge.gFile) == std::string(63, 'n'));

    std::vector<uint8_t> before(12);
    std::iota(before.begin(), before.end(), uint8_t{1});
    bridge.setBlock(bridge.marks, before.data(), before.size());
    const uint8_t record[4] = {0xA0, 0xA1, 0xA2, 0xA3};
    BOOST_TEST(writer->writeParameterBlock(bridge.info(bridge.marks), record, 4));
    const std::vector<uint8_t> kept{0xA0, 0xA1, 0xA2, 0xA3, 5, 6, 7, 8, 9, 10, 11, 12};
    BOOST_TEST(bridge.block(bridge.marks) == kept, boost::test_tools::per_element());
    PX_Test::LogCapture log;
    const std::vector<uint8_t> large(40, 0xEE);
    BOOST_TEST(writer->writeParameterBlock(bridge.info(bridge.marks), large.data(), 40));
    BOOST_TEST(bridge.block(bridge.marks) == std::vector<uint8_t>(12, 0xEE),
               boost::test_tools::per_element());
    BOOST_TEST(GuiKit::countLines(log, "a record of 40 bytes cut to the 12 of Marks") == 1);
}

// The port form goes through changeValue: the bound control shows the block it wrote.
BOOST_AUTO_TEST_CASE(port_form_reaches_the_control) {
    StandardKit::Desk desk;
    StandardKit::Bridge& bridge = desk.standardBridge;
    auto* label = desk.make<PX_View_Label>("Label", {0, 0, 50, 14});
    label->connectParameterPort(label->getPort(0), bridge.info(bridge.name));
    BOOST_TEST(label->writeParameterBlock(0, "Reel", 4));
    BOOST_TEST(bridge.blockText(bridge.name) == "Reel");
    BOOST_TEST(std::string(label->getText()) == "Reel");
}

// No block for a number parameter, an unbound port, a port beyond the ports or a block of no size;
// each logged, nothing written.
BOOST_AUTO_TEST_CASE(what_is_no_block_is_refused) {
    GuiKit::FakeBridge bridge;
    const int32_t module = bridge.addModule("Tape", "Tape");
    const int32_t number = bridge.addParameter(module, ParameterInfo("Mode", "Mode", k_integer, 0, 2, 0, ""));
    const int32_t empty =
        bridge.addParameter(module, ParameterInfo("Empty", "Empty", PX_ComplexType::kData, 0, 0, 0, ""));
    ContainerKit::Desk desk(&bridge);
    desk.open();
    bridge.initialize(desk.viewMan.get());
    auto* label = desk.make<PX_View_Label>("Label", {0, 0, 50, 14});
    PX_Test::LogCapture log;
    BOOST_TEST(!label->writeParameterBlock(bridge.getParameterInfo(number, false), "x", 1));
    BOOST_TEST(!label->writeParameterBlock(bridge.getParameterInfo(empty, false), "x", 1));
    BOOST_TEST(!label->writeParameterBlock(0, "x", 1));
    BOOST_TEST(!label->writeParameterBlock(5, "x", 1));
    BOOST_TEST(!label->writeParameterBlock(nullptr, "x", 1));
    BOOST_TEST(bridge.writes.empty());
    BOOST_TEST(GuiKit::countLines(log, "no data block to write to") == 5);
    desk.viewMan.reset();
}

BOOST_AUTO_TEST_SUITE_END()
