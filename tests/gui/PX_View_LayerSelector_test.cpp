#include "PX_View/core/PX_View_LayerSelector.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "tests/gui/ContainerKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <string>

namespace {

using ContainerKit::has;
using ContainerKit::written;
using GuiKit::countLines;

// Two client panes of four layers ("One" to "Four"), a selector 202 pixels wide (its bar starts
// at x 1 and is 200 long), and the integer parameters a test binds it to.
struct SelectorDesk : ContainerKit::Desk {
    SelectorDesk() {
        const int32_t module = plainBridge.addModule("PCore", "PCore: Core");
        section = plainBridge.addParameter(module, ParameterInfo("Sect", "Section", k_integer, 0, 3, 0, ""));
        byName =
            plainBridge.addParameter(module, ParameterInfo("ByName", "By Name", k_integer, -1, -1, -1, ""));
        wide = plainBridge.addParameter(module, ParameterInfo("Wide", "Wide", k_integer, 0, 100000, 0, ""));
        open();
        for (PX_View_Pane*& pane : panes) {
            pane = make<PX_View_Pane>("Pane", {0, 20, 200, 100});
            for (const char* layerName : {"Two", "Three", "Four"}) pane->createLayer(layerName);
            pane->setLayerName(0, "One");
            pane->setLayer(0);
        }
        panes[0]->setName("first");
        panes[1]->setName("second");
        selector = make<PX_View_LayerSelector>("LayerSelector", {0, 0, 202, 16});
        selector->setName("tabs");
    }
    void attachBoth() {
        selector->setClientPane(panes[0], -1);
        selector->setClientPane(panes[1], -1);
    }
    void bind(int32_t parameter) {
        selector->connectParameterPort(selector->getPort(0), plainBridge.getParameterInfo(parameter, false));
    }
    PX_View_Pane* panes[2] = {};
    PX_View_LayerSelector* selector = nullptr;
    int32_t section = 0, byName = 0, wide = 0;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_LayerSelector_suite)

// A click in the third quarter of the bar switches every client to layer 2; with skipSelected and
// layer 1 current the bar has three cells and the same click selects layer 3. Never taken.
BOOST_AUTO_TEST_CASE(clicks_switch_every_client) {
    SelectorDesk desk;
    desk.attachBoth();
    BOOST_TEST(!desk.selector->mouseDown({141, 8}, 0));
    BOOST_TEST(desk.panes[0]->getCurrentLayer() == 2);
    BOOST_TEST(desk.panes[1]->getCurrentLayer() == 2);
    desk.panes[0]->setLayer(1);
    desk.selector->skipSelected = true;
    desk.selector->mouseDown({141, 8}, 0);
    BOOST_TEST(desk.panes[0]->getCurrentLayer() == 3);
    BOOST_TEST(desk.panes[1]->getCurrentLayer() == 3);
    // Vertical: the position runs along y over height - 2.
    desk.selector->skipSelected = false;
    desk.selector->vertical = true;
    desk.selector->getBoundsRef() = {0, 0, 16, 202};
    desk.selector->mouseDoubleClick({8, 20}, 0);
    BOOST_TEST(desk.panes[0]->getCurrentLayer() == 0);
}

// Bound to an integer parameter of range 0 to 3: a host value of 2 switches every client to
// layer 2; 7 lies outside the layers and is ignored. A click writes the cell's value.
BOOST_AUTO_TEST_CASE(a_bound_parameter_selects_the_layer) {
    SelectorDesk desk;
    desk.attachBoth();
    desk.bind(desk.section);
    BOOST_TEST(desk.selector->minValue == 0.0f);
    BOOST_TEST(desk.selector->maxValue == 3.0f);
    BOOST_TEST(desk.selector->getNumValueNames() == 4);
    BOOST_TEST(std::string(desk.selector->getValueName(3)) == "3");
    const float two = 2.0f, seven = 7.0f;
    desk.plainBridge.extern_setParameter(desk.section, &two, false);
    BOOST_TEST(desk.panes[0]->getCurrentLayer() == 2);
    BOOST_TEST(desk.panes[1]->getCurrentLayer() == 2);
    desk.plainBridge.extern_setParameter(desk.section, &seven, false);
    BOOST_TEST(desk.panes[0]->getCurrentLayer() == 2);
    desk.selector->mouseDown({180, 8}, 0); // 4 x 179 / 200 = 3.58
    BOOST_TEST(desk.plainBridge.value(desk.section) == 3.0f);
    BOOST_TEST(desk.panes[1]->getCurrentLayer() == 3);
}

// A range of -1 to -1 chooses by name: the "default" preference of the section named after the
// selector. "set current as default" stores it; a selector of the same name in a reopened editor
// restores that layer at start (message 63) and when the parameter says -1.
BOOST_AUTO_TEST_CASE(default_layer_by_name) {
    std::string stored;
    {
        SelectorDesk desk;
        desk.attachBoth();
        desk.panes[0]->setLayer(2);
        desk.selector->mouseDown({10, 8}, PX_Modifier::kRightButton);
        BOOST_TEST_REQUIRE(desk.viewMan->items.size() == 1u);
        BOOST_TEST(desk.viewMan->items[0].text == "set current as default");
        PX_MenuItem item;
        item.value = desk.viewMan->items[0].value;
        BOOST_TEST(desk.selector->performMenuCommand({}, 0, 1, &item));
        stored = desk.viewMan->preferences.at("tabs/default/0");
        BOOST_TEST(stored == "Three");
    }
    SelectorDesk reopened;
    reopened.viewMan->preferences["tabs/default/0"] = stored;
    reopened.attachBoth();
    reopened.bind(reopened.byName);
    BOOST_TEST(reopened.selector->defaultMode);
    BOOST_TEST(reopened.selector->minValue == 0.0f);
    PX_Test::LogCapture log;
    reopened.selector->receive(nullptr, PX_ViewMsg::kViewInitialized, 0, nullptr);
    BOOST_TEST(reopened.panes[0]->getCurrentLayer() == 2);
    BOOST_TEST(reopened.panes[1]->getCurrentLayer() == 2);
    BOOST_TEST(countLines(log, "tabs set by name to Three") == 1);
    reopened.panes[0]->setLayer(0);
    reopened.panes[1]->setLayer(0);
    const float none = -1.0f;
    reopened.selector->setParameterValue(0, &none);
    BOOST_TEST(countLines(log, "PX_View_LayerSelector tabs set to Three") >= 1);
    BOOST_TEST(reopened.panes[1]->getCurrentLayer() == 2);
    BOOST_TEST(!reopened.selector->selectLayerByName("Nine"));
}

// Clients: a second "clientpane" with id 0 naming the same pane removes it again, a missing
// name is logged, ids 1 to 7 set their slot, and a client that goes (message 31) leaves its slot.
BOOST_AUTO_TEST_CASE(client_panes_toggle_and_go) {
    SelectorDesk desk;
    PX_Test::LogCapture log;
    desk.selector->setProperty("clientpane", 0, "first");
    BOOST_TEST(desk.selector->getClient(0) == desk.panes[0]);
    desk.selector->setProperty("clientpane", 0, "first");
    BOOST_TEST(desk.selector->getClient(0) == nullptr);
    desk.selector->setProperty("clientpane", 0, "nowhere");
    BOOST_TEST(countLines(log, "WOOOPS... tabs wants clientpane nowhere, but it doesn't exist...") == 1);
    for (int32_t id : {-1, 8, 99}) desk.selector->setProperty("clientpane", id, "first");
    BOOST_TEST(countLines(log, "clientpane id") == 3);
    desk.selector->setProperty("clientpane", 0, "first");
    desk.selector->setProperty("clientpane", 5, "second");
    BOOST_TEST(desk.selector->getClient(5) == desk.panes[1]);
    desk.selector->receive(desk.panes[1], PX_ViewMsg::kControlGoing, 0, desk.panes[1]);
    BOOST_TEST(desk.selector->getClient(5) == nullptr);
    desk.selector->receive(desk.panes[0], PX_ViewMsg::kControlGoing, 0, desk.panes[0]);
    BOOST_TEST(desk.selector->getClient(0) == nullptr);
    // Clicks without a client change nothing.
    desk.selector->mouseDown({141, 8}, 0);
    BOOST_TEST(desk.panes[0]->getCurrentLayer() == 0);
    // No pane clears every slot.
    desk.attachBoth();
    desk.selector->setClientPane(nullptr, -1);
    BOOST_TEST(desk.selector->getClient(0) == nullptr);
    BOOST_TEST(desk.selector->getClient(1) == nullptr);
}

// A client pane deleted as a disposed control tells the selector through message 31.
BOOST_AUTO_TEST_CASE(a_disposed_client_is_let_go) {
    SelectorDesk desk;
    PX_View_Pane* going = desk.make<PX_View_Pane>("Pane", {300, 300, 50, 50});
    desk.selector->setClientPane(going, -1);
    BOOST_TEST(desk.selector->getClient(0) == going);
    // As the undo history frees a deleted control: out of the tree, disposed, then deleted.
    going->unlink();
    going->setDisposed(true);
    delete going;
    BOOST_TEST(desk.selector->getClient(0) == nullptr);
}

// A wide integer range keeps 256 value texts (logged); a bar of 2 pixels or less has no cells:
// clicks and drawing do nothing.
BOOST_AUTO_TEST_CASE(wide_ranges_and_degenerate_bars) {
    SelectorDesk desk;
    PX_Test::LogCapture log;
    desk.bind(desk.wide);
    BOOST_TEST(desk.selector->getNumValueNames() == PX_View_LayerSelector::kMaxValueNames);
    BOOST_TEST(countLines(log, "has 100001 values, the first 256 are named") == 1);
    desk.attachBoth();
    for (float width : {2.0f, 1.0f, 0.0f, -5.0f}) {
        desk.selector->getBoundsRef() = {0, 0, width, 16};
        desk.selector->mouseDown({0, 8}, 0);
        PX_AGG_Context context(20, 20);
        desk.selector->draw(&context);
    }
    BOOST_TEST(desk.panes[0]->getCurrentLayer() == 0);
    BOOST_TEST(desk.plainBridge.writes.empty());
}

// Skin lines: client slots, the switches in lower-case 'yes'; throughMidiLearn is written twice
// (its descriptor's "YES" line, then 'yes'), and reading the lines back gives the same lines.
BOOST_AUTO_TEST_CASE(skin_lines_round_trip) {
    SelectorDesk desk;
    desk.attachBoth();
    for (const char* property : {"skipselected", "vertical", "throughMidiLearn"})
        desk.selector->setProperty(property, 1, "yes");
    BOOST_TEST(desk.selector->isThroughMidiLearn());
    const std::string lines = written(desk.selector);
    BOOST_TEST(has(lines, "CONTROL type='LayerSelector' name='tabs'"));
    BOOST_TEST(has(lines, "\nPROPERTY control='tabs' name='throughMidiLearn' id='0' value='YES'"
                          "\nPROPERTY control='tabs' name='clientpane' id='0' value='first'"
                          "\nPROPERTY control='tabs' name='clientpane' id='1' value='second'"
                          "\nPROPERTY control='tabs' name='skipselected' id='1' value='yes'"
                          "\nPROPERTY control='tabs' name='vertical' id='1' value='yes'"
                          "\nPROPERTY control='tabs' name='throughMidiLearn' id='0' value='yes'"));

    SelectorDesk copy;
    for (auto [property, id, value] :
         std::vector<std::tuple<const char*, int32_t, const char*>>{{"throughMidiLearn", 0, "YES"},
                                                                    {"clientpane", 0, "first"},
                                                                    {"clientpane", 1, "second"},
                                                                    {"skipselected", 1, "yes"},
                                                                    {"vertical", 1, "yes"},
                                                                    {"throughMidiLearn", 0, "yes"}})
        copy.selector->setProperty(property, id, value);
    BOOST_TEST(written(copy.selector) == lines);
    // Only exactly "yes" sets a switch.
    copy.selector->setProperty("vertical", 1, "YES");
    BOOST_TEST(!copy.selector->vertical);
}

// The bar drawn for four layers with the current one highlighted, and with skipSelected.
BOOST_AUTO_TEST_CASE(golden_layer_selector) {
    SelectorDesk desk;
    desk.selector->getBoundsRef() = {4, 4, 202, 18};
    desk.selector->setColour(desk.colour("selBack", 0x20242CFF), 0);
    desk.selector->setColour(desk.colour("selBorder", 0x9098A8FF), 1);
    desk.selector->setColour(desk.colour("selText", 0xC8C8C8FF), 2);
    desk.selector->setColour(desk.colour("selHilite", 0xE0A030FF), 3);
    desk.selector->setColour(desk.colour("selTextHilite", 0x000000FF), 4);
    desk.attachBoth();
    desk.panes[0]->setLayer(1);
    PX_AGG_Context context(210, 52);
    context.setPaintColour(0xFFFFFFFFu);
    context.fillRect({0, 0, 210, 52});
    desk.selector->draw(&context);
    desk.selector->skipSelected = true;
    desk.selector->getBoundsRef() = {4, 28, 202, 18};
    desk.selector->draw(&context);
    GuiKit::checkGoldenPicture("layer_selector", context);
}

BOOST_AUTO_TEST_SUITE_END()
