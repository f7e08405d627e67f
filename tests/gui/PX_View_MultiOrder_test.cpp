// The multi-order strip over a client that records what it is asked and answers previews: the
// entry glide; a plain click selects without a walk; an alt-drag morphs and the highlight walks;
// thumbnails refresh one per tick; a control-drag leaves a gap and moves the wave on release; the
// popup and control-alt copies; attaching by the design menu and by the skin property (a missing
// or wrong control is refused); the links drop on either side's going, in any order; a strip too
// narrow for its cells; the picture of the strip mid-glide.
#include "PX_View/controls/PX_View_MultiOrder.h"

#include "PX_View/editors/PX_View_Multipoint.h"
#include "tests/gui/StandardControlKit.h"
#include "tests/gui/StandardControlsKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace {

using GuiKit::countLines;

// A multipoint editor that records the strip's calls and answers a preview of wave j as a sine of
// amplitude (j + 1) / 16.
class FakeClient : public PX_View_Multipoint {
public:
    explicit FakeClient(PX_ViewMan* viewManager) : PX_View_Multipoint(viewManager, &kArea) {}
    void selectWave(int32_t wave) override {
        calls.push_back("select " + std::to_string(wave));
        PX_View_Multipoint::selectWave(wave);
        if (getWaveCompanion()) getWaveCompanion()->setSelection(wave); // as the Select parameter's echo
    }
    void moveWave(int32_t from, int32_t to) override {
        calls.push_back("move " + std::to_string(from) + " " + std::to_string(to));
    }
    void copyWave(int32_t from, int32_t to) override {
        calls.push_back("copy " + std::to_string(from) + " " + std::to_string(to));
    }
    void distributeWaves(int32_t a, int32_t b) override {
        calls.push_back("distribute " + std::to_string(a) + " " + std::to_string(b));
    }
    const float* getWavePreview(int32_t wave, int32_t count) override {
        calls.push_back("preview " + std::to_string(wave) + " " + std::to_string(count));
        for (int32_t k = 0; k < count && k < 20; ++k)
            preview[k] =
                std::sin(6.2831853f * static_cast<float>(k) / 19.0f) * static_cast<float>(wave + 1) / 16.0f;
        return preview;
    }
    std::vector<std::string> calls;
    float preview[20] = {};
    static constexpr PX_Rect kArea{0, 100, 200, 100};
};

struct StripDesk : StandardKit::Desk {
    StripDesk() {
        client = new FakeClient(viewMan.get());
        root->addControl(client, -1, false);
        client->setName("wave");
        strip = make<PX_View_MultiOrder>("MultiOrder", {0, 0, 200, 16});
        strip->setClient(client);
    }
    // Ticks until every cell rests at its place and every thumbnail is fresh.
    void settle() {
        for (int i = 0; i < 200; ++i) strip->timer();
        client->calls.clear();
    }
    // The middle of cell i at rest: cells are 10.25 wide, 12.125 apart from 3.5.
    static PX_Point cell(int32_t i) { return {3.5f + 12.125f * static_cast<float>(i) + 5.0f, 8.0f}; }
    FakeClient* client = nullptr;
    PX_View_MultiOrder* strip = nullptr;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_MultiOrder_suite)

// Every cell starts at 8/17 of the strip and glides to i/16: by 0.4 of the way while farther than
// 0.01, then by at most 0.005 a tick; showing the strip again starts over.
BOOST_AUTO_TEST_CASE(cells_glide_out_from_the_middle) {
    StripDesk desk;
    PX_View_MultiOrder* strip = desk.strip;
    for (int32_t i = 0; i < 16; ++i) BOOST_TEST(strip->position[i] == 8.0f / 17.0f);
    strip->timer();
    BOOST_TEST(strip->position[0] == 8.0f / 17.0f * 0.6f, boost::test_tools::tolerance(1e-6f));
    BOOST_TEST(strip->cellRect[0].x == 3.5f + strip->position[0] * 194.0f);
    BOOST_TEST(strip->cellRect[0].w == 10.25f);
    desk.settle();
    for (int32_t i = 0; i < 16; ++i) BOOST_TEST(strip->position[i] == static_cast<float>(i) / 16.0f, i);
    strip->setVisible(true, -1, false);
    BOOST_TEST(strip->position[15] == 8.0f / 17.0f);
    BOOST_TEST(strip->staleCount == 16);
}

// A plain click on cell 12 while 2 was selected selects 12 in the client and walks nothing.
BOOST_AUTO_TEST_CASE(plain_click_selects_without_walking) {
    StripDesk desk;
    desk.settle();
    desk.strip->setSelection(2);
    BOOST_TEST(desk.strip->mouseDown(StripDesk::cell(12), 0));
    desk.strip->mouseUp(StripDesk::cell(12));
    BOOST_TEST(desk.strip->selected == 12);
    BOOST_TEST(desk.strip->anchor == 12);
    BOOST_TEST(desk.client->calls == std::vector<std::string>{"select 12"});
}

// Alt-dragging from cell 3 to cell 7 keeps the anchor at 3, morphs waves 4 to 6 on release and
// refreshes their thumbnails one per tick; the highlight then walks 3, 4, 5, 6, 7 (distance 4 and
// more move every tick, 2 or 3 wait one, 1 waits two).
BOOST_AUTO_TEST_CASE(alt_drag_morphs_and_the_highlight_walks) {
    StripDesk desk;
    desk.settle();
    PX_View_MultiOrder* strip = desk.strip;
    strip->mouseDown(StripDesk::cell(3), 0);
    strip->mouseUp(StripDesk::cell(3));
    BOOST_TEST(strip->mouseDown(StripDesk::cell(3), PX_Modifier::kAlt));
    for (int32_t i = 4; i <= 7; ++i) strip->mouseDrag(StripDesk::cell(i));
    strip->mouseUp(StripDesk::cell(7));
    BOOST_TEST(strip->anchor == 3);
    BOOST_TEST(strip->selected == 7);
    BOOST_TEST(desk.client->calls.back() == "distribute 3 7");
    desk.client->calls.clear();
    std::vector<int32_t> anchors;
    for (int i = 0; i < 5; ++i) {
        strip->timer();
        anchors.push_back(strip->anchor);
    }
    BOOST_TEST(anchors == (std::vector<int32_t>{3, 4, 5, 6, 7}), boost::test_tools::per_element());
    BOOST_TEST(desk.client->calls ==
                   (std::vector<std::string>{"preview 4 20", "preview 5 20", "preview 6 20"}),
               boost::test_tools::per_element());
    BOOST_TEST(strip->thumbnail[6][5] == 0.5f - desk.client->preview[5] * 0.4f);
}

// Control-dragging cell 5 to the place of cell 9: the others close ranks with a gap at 9 while
// dragging; on release the client moves wave 5 to 9 and selects it, and the moved cell keeps its
// thumbnail.
BOOST_AUTO_TEST_CASE(control_drag_moves_a_wave) {
    StripDesk desk;
    desk.settle();
    PX_View_MultiOrder* strip = desk.strip;
    const float thumbnail5 = strip->thumbnail[5][5];
    BOOST_TEST(strip->mouseDown(StripDesk::cell(5), PX_Modifier::kControl));
    BOOST_TEST(strip->dragKind == PX_View_MultiOrder::kMove);
    strip->mouseDrag({StripDesk::cell(5).x + 49, 8});
    BOOST_TEST(strip->dropIndex == 9);
    BOOST_TEST(strip->target[4] == 4.0f / 16.0f);
    BOOST_TEST(strip->target[6] == 5.0f / 16.0f);
    BOOST_TEST(strip->target[9] == 8.0f / 16.0f);
    BOOST_TEST(strip->target[10] == 10.0f / 16.0f);
    strip->mouseUp({});
    BOOST_TEST(desk.client->calls == (std::vector<std::string>{"select 5", "move 5 9", "select 9"}),
               boost::test_tools::per_element());
    BOOST_TEST(strip->selected == 9);
    BOOST_TEST(strip->thumbnail[9][5] == thumbnail5);
    for (int32_t i = 0; i < 16; ++i) BOOST_TEST(strip->target[i] == static_cast<float>(i) / 16.0f);

    // Beyond the strip the cell stays inside it and the drop place is the last one.
    desk.settle();
    strip->mouseDown(StripDesk::cell(2), PX_Modifier::kControl);
    strip->mouseDrag({900, 8});
    BOOST_TEST(strip->dropIndex == 15);
    BOOST_TEST(strip->cellRect[2].x == 200.0f - 10.25f);
    strip->mouseDrag({-900, 8});
    BOOST_TEST(strip->dropIndex == 0);
    BOOST_TEST(strip->cellRect[2].x == 0.0f);
}

// The popup on a cell other than the selected one: "duplicate" copies the selected wave there,
// "exchange" moves it, "morph" fills the waves between; control-alt copies at once.
BOOST_AUTO_TEST_CASE(popup_and_copy_commands) {
    struct Case {
        const char* item;
        std::vector<std::string> calls;
        int32_t staleCount;
    };
    for (const Case& c : {Case{"duplicate", {"copy 2 6"}, 1}, Case{"exchange", {"move 2 6"}, 2},
                          Case{"morph", {"distribute 6 2"}, 3}}) {
        StripDesk desk;
        desk.settle();
        desk.strip->setSelection(2);
        desk.choose(c.item);
        BOOST_TEST(!desk.strip->mouseDown(StripDesk::cell(6), PX_Modifier::kRightButton), c.item);
        BOOST_TEST(desk.menuTexts() == (std::vector<std::string>{"morph", "duplicate", "exchange"}), c.item);
        BOOST_TEST(desk.client->calls == c.calls, c.item);
        BOOST_TEST(desk.strip->staleCount == c.staleCount, c.item);
        BOOST_TEST(desk.strip->menuTarget == 6, c.item);
    }
    StripDesk desk;
    desk.settle();
    desk.strip->setSelection(1);
    BOOST_TEST(!desk.strip->mouseDown(StripDesk::cell(4), PX_Modifier::kControl | PX_Modifier::kAlt));
    BOOST_TEST(desk.client->calls == std::vector<std::string>{"copy 1 4"});
    BOOST_TEST(desk.strip->selected == 1);
}

// The design menu lists the multipoint editors under "Attach MultiPoint" (the client checked);
// choosing one attaches it, a control of another type is refused as missing.
BOOST_AUTO_TEST_CASE(attach_by_the_design_menu) {
    StripDesk desk;
    auto* other = desk.make<PX_View_Multipoint>("MultiPoint", {0, 300, 200, 100});
    desk.viewMan->items.clear();
    desk.strip->buildEditMenu({}, false);
    int32_t offered = 0;
    for (const auto& item : desk.viewMan->items)
        if (item.value == PX_ViewControl::kAttachCommand) {
            ++offered;
            BOOST_TEST(((item.flags & PX_MenuFlag::kChecked) != 0) == (item.target == desk.client));
        }
    BOOST_TEST(offered == 2);
    PX_MenuItem record;
    record.value = PX_ViewControl::kAttachCommand;
    record.target = static_cast<PX_ViewControl*>(other);
    BOOST_TEST(desk.strip->performMenuCommand({}, PX_MenuFlag::kDesignOwner, 1, &record));
    BOOST_TEST(desk.strip->getClient() == other);
    BOOST_TEST(desk.client->getWaveCompanion() == nullptr);
    BOOST_TEST(other->getWaveCompanion() == desk.strip);

    PX_Test::LogCapture log;
    record.target = static_cast<PX_ViewControl*>(desk.root);
    desk.strip->performMenuCommand({}, PX_MenuFlag::kDesignOwner, 1, &record);
    BOOST_TEST(desk.strip->getClient() == nullptr);
    BOOST_TEST(other->getWaveCompanion() == nullptr);
    BOOST_TEST(countLines(log, "WOOOPS...") == 1);
}

// "clientmultipoint" is written and read back; a name of no control (or of a control that is no
// multipoint editor) leaves the strip without a client, its thumbnails on the centre line.
BOOST_AUTO_TEST_CASE(client_property_round_trip) {
    StripDesk desk;
    desk.strip->setName("order");
    const std::string text = ContainerKit::written(desk.client) + ContainerKit::written(desk.strip);
    BOOST_TEST(
        ContainerKit::has(text, "PROPERTY control='order' name='clientmultipoint' id='1' value='wave'"));
    StandardKit::Desk fresh;
    BOOST_TEST_REQUIRE(fresh.viewMan->parseSkin(text.data(), static_cast<int32_t>(text.size()), true));
    auto* strip = dynamic_cast<PX_View_MultiOrder*>(fresh.root->findByName32("order"));
    BOOST_TEST_REQUIRE(strip != nullptr);
    BOOST_TEST_REQUIRE(strip->getClient() != nullptr);
    BOOST_TEST(strip->getClient()->getName() == std::string("wave"));
    BOOST_TEST(strip->getClient()->getWaveCompanion() == strip);

    for (const char* wanted : {"nothing", "root"}) {
        PX_Test::LogCapture log;
        strip->setProperty("clientmultipoint", 1, wanted);
        BOOST_TEST(strip->getClient() == nullptr, wanted);
        BOOST_TEST(log.contains(std::string("WOOOPS... order wants clientpane ") + wanted), wanted);
        for (int i = 0; i < 20; ++i) strip->timer();
        BOOST_TEST(strip->thumbnail[3][4] == 0.5f, wanted);
    }
}

// Client and strip hold each other without owning: whichever goes first, the other forgets it,
// also when a whole tree is destroyed (no message 31) and when a disposed control announces
// itself.
BOOST_AUTO_TEST_CASE(links_drop_when_either_side_goes) {
    {
        StripDesk desk;
        auto* loose = new FakeClient(desk.viewMan.get());
        desk.strip->setClient(loose);
        delete loose;
        BOOST_TEST(desk.strip->getClient() == nullptr);
        desk.strip->timer();
    }
    {
        StripDesk desk;
        auto* loose = new PX_View_MultiOrder(desk.viewMan.get(), nullptr);
        loose->setClient(desk.client);
        BOOST_TEST(desk.client->getWaveCompanion() == loose);
        BOOST_TEST(desk.strip->getClient() == nullptr); // one companion per editor
        delete loose;
        BOOST_TEST(desk.client->getWaveCompanion() == nullptr);
        desk.client->selectWave(3);
    }
    {
        StripDesk desk;
        desk.strip->receive(desk.client, PX_ViewMsg::kControlGoing, 0, desk.client);
        BOOST_TEST(desk.strip->getClient() == nullptr);
    }
}

// Below 36 pixels of width the cells' width is negative (and at 0 the drop place divided by it):
// nothing is drawn or taken, logged once.
BOOST_AUTO_TEST_CASE(narrow_strip_takes_no_input) {
    for (float width : {36.0f, 20.0f, 0.0f}) {
        StripDesk desk;
        PX_Test::LogCapture log;
        auto* strip = desk.make<PX_View_MultiOrder>("MultiOrder", {0, 40, width, 16});
        strip->setClient(desk.client);
        BOOST_TEST(!strip->mouseDown({1, 48}, PX_Modifier::kControl), width);
        strip->mouseDrag({500, 48});
        strip->mouseUp({500, 48});
        ControlKit::RecordingContext context;
        strip->draw(&context);
        BOOST_TEST(context.calls.empty(), width);
        BOOST_TEST(strip->dropIndex == 0, width);
        BOOST_TEST(countLines(log, "too small for its cells") == 1, width);
    }
}

// The strip mid-glide: shown again, its cells two ticks out from the middle with the thumbnails
// they had; cell 9 selected and the highlight walking from 4 (the cells between in yellow).
BOOST_AUTO_TEST_CASE(golden_strip_mid_glide) {
    StripDesk desk;
    PX_View_MultiOrder* strip = desk.make<PX_View_MultiOrder>("MultiOrder", {0, 0, 400, 40});
    strip->setClient(desk.client);
    for (int i = 0; i < 60; ++i) strip->timer();
    strip->setVisible(true, -1, false);
    strip->setSelection(4);
    strip->selected = 9;
    strip->timer();
    strip->timer();
    BOOST_TEST(strip->anchor == 6);
    BOOST_TEST(strip->position[0] > 0.0f);
    BOOST_TEST(strip->position[0] < 8.0f / 17.0f);
    StandardKit::picture("multi_order_mid_glide", 400, 40, {strip});
}

BOOST_AUTO_TEST_SUITE_END()
