// The snapshot dial: sectors and the ring, selection rebinding the families (message 59), drags
// and the wheel on a 336-pixel turn with auto select, interpolation, copy and paste, the edit
// menu's entry lists, the skin lines; the snapshot counts and skin ids that used to divide by
// zero, never end or write past the entry arrays; the picture.
#include "PX_View/controls/PX_View_Knob.h"
#include "PX_View/controls/PX_View_SnapshotDial.h"
#include "tests/gui/StandardControlKit.h"
#include "tests/gui/StandardControlsKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace {

using ContainerKit::has;
using ContainerKit::written;
using GuiKit::countLines;

// Parameters 0 to 127 "P0".."P127" (0..100); the dial's position of 0..8; a meter; a dial
// parameter of maximum 0 and one of maximum 1.
struct SnapDesk : KnobKit::Desk {
    SnapDesk() {
        for (int32_t i = 0; i < 128; ++i) add(("P" + std::to_string(i)).c_str(), k_float, 0, 100, 0);
        pos = add("Pos", k_float, 0, 8, 0);
        meter = add("Meter", k_meter, 0, 8, 0);
        none = add("None", k_float, 0, 0, 0);
        one = add("One", k_float, 0, 1, 0);
        start();
    }
    PX_View_SnapshotDial* dial(PX_Rect rect = {0, 0, 129, 129}) {
        auto* made = make<PX_View_SnapshotDial>("SnapshotDial", rect);
        bind(made, 0, pos);
        bind(made, 1, meter);
        return made;
    }
    void set(int32_t index, float v) { *const_cast<float*>(host.getParameterValueAddress(index)) = v; }
    int32_t pos = 0, meter = 0, none = 0, one = 0;
};

// Points on the ring of a 129 x 129 dial at (0, 0), by snapshot of 8.
const PX_Point kTop{64.5f, 3}, kRight{126, 64.5f}, kBottom{64.5f, 126}, kAtOne{108, 21};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_SnapshotDial_suite)

// With 8 snapshots the top is snapshot 0, the right 2, the bottom 4, the upper right 1; the ring
// starts beyond 0.65 of the radius.
BOOST_AUTO_TEST_CASE(sectors_and_ring) {
    SnapDesk desk;
    PX_View_SnapshotDial* dial = desk.dial();
    for (auto [point, sector] : std::vector<std::pair<PX_Point, int32_t>>{
             {kTop, 0}, {kRight, 2}, {kBottom, 4}, {kAtOne, 1}, {{3, 64.5f}, 6}})
        BOOST_TEST(dial->sectorOf(point) == sector, point.x << "," << point.y);
    BOOST_TEST(dial->onRing({64.5f + 64.5f * 0.66f, 64.5f}));
    BOOST_TEST(!dial->onRing({64.5f + 64.5f * 0.64f, 64.5f}));
}

// A family with s_parameter 100 and s_offset 104: selecting snapshot 3 on the ring rebinds the
// family's knob to parameter 112, and snapshot 0 back to 100; a family without s_offset follows
// snapshot 0 only. A click on the current snapshot changes nothing.
BOOST_AUTO_TEST_CASE(selection_rebinds_families) {
    SnapDesk desk;
    PX_View_SnapshotDial* dial = desk.dial();
    dial->setProperty("s_parameter", 0, "Tape:P100");
    dial->setProperty("s_offset", 0, "Tape:P104");
    dial->setProperty("s_parameter", 1, "Tape:P50");
    BOOST_TEST(dial->numSnapshotParams == 2);
    auto* family = desk.make<PX_View_Knob>("Knob", {200, 0, 28, 28});
    auto* lone = desk.make<PX_View_Knob>("Knob", {240, 0, 28, 28});
    desk.bind(family, 0, 100);
    desk.bind(lone, 0, 50);
    dial->selectSnapshot(3);
    BOOST_TEST(dial->currentSnapshot == 3);
    BOOST_TEST(family->getPort(0)->parameter->ParamID == 112u);
    BOOST_TEST(lone->getPort(0)->parameter->ParamID == 50u);
    BOOST_TEST(!dial->mouseDown(kTop, 0));
    BOOST_TEST(dial->currentSnapshot == 0);
    BOOST_TEST(family->getPort(0)->parameter->ParamID == 100u);
    BOOST_TEST(lone->getPort(0)->parameter->ParamID == 50u);
}

// 42 pixels of drag move an 8-snapshot dial by one snapshot, selecting the nearest one; the
// turn wraps; one wheel unit is one snapshot (with shift one pixel). Auto select off leaves the
// selection.
BOOST_AUTO_TEST_CASE(drags_and_wheel) {
    SnapDesk desk;
    PX_View_SnapshotDial* dial = desk.dial();
    desk.gesture({64.5f, 64.5f}, {{64.5f, 22.5f}});
    BOOST_TEST(desk.host.value(desk.pos) == 1.0f);
    BOOST_TEST(dial->currentSnapshot == 1);
    desk.gesture({64.5f, 64.5f}, {{64.5f, 64.5f + 84}});
    BOOST_TEST(desk.host.value(desk.pos) == 7.0f);
    BOOST_TEST(dial->currentSnapshot == 7);
    dial->mouseWheel(2, 0);
    BOOST_TEST(desk.host.value(desk.pos) == 1.0f);
    dial->mouseWheel(21, PX_Modifier::kShift);
    BOOST_TEST(desk.host.value(desk.pos) == 1.5f);
    BOOST_TEST(dial->currentSnapshot == 2);
    dial->autoSelect = 0;
    dial->mouseWheel(-3, 0);
    BOOST_TEST(desk.host.value(desk.pos) == 6.5f);
    BOOST_TEST(dial->currentSnapshot == 2);
    dial->mouseDoubleClick(kRight, 0);
    BOOST_TEST(desk.host.value(desk.pos) == 2.0f);
    desk.presenter.choice = "AutoSelect";
    BOOST_TEST(!dial->mouseDown({64.5f, 64.5f}, PX_Modifier::kRightButton));
    BOOST_TEST(dial->autoSelect == 1);
}

// One family over P10.. (snapshot k at P10 + k); current 6 (P16 at 60) and a right click on 1
// (P11 at 0): "interpolate <-" fills 7 and 0 with 1/3 and 2/3 of the way from 6 to 1,
// "interpolate ->" fills 2 to 5 with 1/5 to 4/5 of the way from 1 to 6. Right-clicking the
// current snapshot offers only "copy" (and "paste" once filled).
BOOST_AUTO_TEST_CASE(interpolation_copy_and_paste) {
    SnapDesk desk;
    PX_View_SnapshotDial* dial = desk.dial();
    dial->setProperty("s_parameter", 0, "Tape:P10");
    dial->setProperty("s_offset", 0, "Tape:P11");
    dial->selectSnapshot(6);
    desk.set(16, 60);
    PX_Test::LogCapture log;
    desk.presenter.choice = "interpolate <-";
    dial->mouseDown(kAtOne, PX_Modifier::kRightButton);
    BOOST_TEST(dial->otherSnapshot == 1);
    BOOST_TEST(desk.host.value(17) == 40.0f);
    BOOST_TEST(desk.host.value(10) == 20.0f);
    BOOST_TEST(countLines(log, "interpolate Snapshotdial counter clockwise 6 - 1") == 1);
    BOOST_TEST(countLines(log, "interpolating for step 0 with factor 0.67") == 1);
    desk.presenter.choice = "interpolate ->";
    dial->mouseDown(kAtOne, PX_Modifier::kRightButton);
    for (int32_t s = 2; s <= 5; ++s)
        BOOST_TEST(desk.host.value(10 + s) == 12.0f * static_cast<float>(s - 1), s);
    BOOST_TEST(countLines(log, "interpolating for step 5 with factor 0.80") == 1);

    dial->selectSnapshot(1);
    desk.viewMan->items.clear();
    desk.presenter.choice = "copy";
    dial->mouseDown(kAtOne, PX_Modifier::kRightButton);
    std::vector<std::string> texts;
    for (const auto& item : desk.viewMan->items) texts.push_back(item.text);
    BOOST_TEST(texts == (std::vector<std::string>{"copy"}), boost::test_tools::per_element());
    desk.set(11, 77);
    desk.presenter.choice = "paste";
    dial->mouseDown(kBottom, PX_Modifier::kRightButton);
    BOOST_TEST(desk.host.value(14) == 0.0f);
    dial->mouseDown(kTop, PX_Modifier::kRightButton);
    BOOST_TEST(desk.host.value(10) == 0.0f);
    BOOST_TEST(countLines(log, "setting 10 to 0.00") == 1);
    desk.presenter.choice = "copy";
    dial->mouseDown(kAtOne, PX_Modifier::kRightButton);
    desk.presenter.choice = "paste";
    dial->mouseDown(kBottom, PX_Modifier::kRightButton);
    BOOST_TEST(desk.host.value(14) == 77.0f);
    BOOST_TEST(countLines(log, "scrapBook[ 0 ] = 77.00") == 1);
}

// A dial parameter of maximum 0 falls back to 8 snapshots at once ("numSnapSots == 0"), so the
// sector, the drag and the wheel never take "mod 0"; one of maximum 1 draws its one snapshot's
// mark at 0. Ids outside 0..63 are refused; an entry whose parameter is missing stays -1, offers no
// alias list, is not written (logged), and reads back as the same gap.
BOOST_AUTO_TEST_CASE(counts_and_ids_from_outside) {
    SnapDesk desk;
    PX_View_SnapshotDial* dial = desk.dial();
    PX_Test::LogCapture log;
    desk.bind(dial, 0, desk.none);
    BOOST_TEST(countLines(log, "numSnapSots == 0") == 1);
    BOOST_TEST(dial->numSnapshots == 8.0f);
    BOOST_TEST(dial->sectorOf(kRight) == 2);
    dial->numSnapshots = 0.5f;
    dial->mouseWheel(1, 0);
    BOOST_TEST(dial->numSnapshots == 8.0f);
    desk.bind(dial, 0, desk.one);
    BOOST_TEST(dial->snapshotCount() == 1);
    PX_AGG_Context context(129, 129);
    dial->draw(&context);
    dial->mouseWheel(1, 0);

    for (int32_t id : {64, -1, 1000}) dial->setProperty("s_parameter", id, "Tape:P20");
    BOOST_TEST(countLines(log, "is outside 0..63, ignored") == 3);
    BOOST_TEST(dial->numSnapshotParams == 0);
    dial->setName("snap");
    dial->setProperty("s_parameter", 0, "Tape:Nope");
    dial->setProperty("s_parameter", 2, "Tape:P20");
    dial->setProperty("s_offset", 2, "Tape:P22");
    BOOST_TEST(dial->snapshotBase[0] == -1);
    BOOST_TEST(dial->numSnapshotParams == 3);
    desk.viewMan->items.clear();
    desk.presenter.choice.clear();
    dial->buildEditMenu({64, 64});
    std::vector<int32_t> aliasEntries;
    for (const auto& item : desk.viewMan->items)
        if ((item.value & 0xFFFF) == PX_View_SnapshotDial::kItemKind && (item.value >> 16) >= 3)
            aliasEntries.push_back((item.value >> 16) - 3);
    BOOST_TEST(aliasEntries.size() == 32u);
    BOOST_TEST(std::count(aliasEntries.begin(), aliasEntries.end(), 2) == 32);
    const std::string text = written(dial);
    BOOST_TEST(countLines(log, "snapshot parameter 0 names no parameter, not written") >= 1);
    BOOST_TEST(has(text, "\nPROPERTY control='snap' name='s_parameter' id='2' value='Tape:P20'"
                         "\nPROPERTY control='snap' name='s_offset' id='2' value='Tape:P22'"));
    BOOST_TEST(!has(text, "name='s_parameter' id='0'"));
    SnapDesk other;
    other.viewMan->parseSkin(text.c_str(), static_cast<int32_t>(text.size()), true);
    auto* read = dynamic_cast<PX_View_SnapshotDial*>(other.root->findByName32("snap"));
    BOOST_TEST_REQUIRE(read);
    BOOST_TEST(read->numSnapshotParams == 3);
    BOOST_TEST((read->snapshotBase[0] == -1 && read->snapshotBase[1] == -1 && read->snapshotBase[2] == 20));
    BOOST_TEST(read->snapshotAlias[2] == 22);
    BOOST_TEST(written(read) == text);
}

// The edit menu: "add SnapShotParam" lists the parameters by group and appends an entry
// (refused at 64), "set AliasParam" lists the 32 parameters from each entry's own (the current
// one marked) and sets its offset, "remove SnapShotParam" moves the last entry into its place.
BOOST_AUTO_TEST_CASE(edit_menu_entries) {
    SnapDesk desk;
    PX_View_SnapshotDial* dial = desk.dial();
    const auto choose = [&](int32_t item, int32_t parameter) {
        PX_MenuItem record;
        record.value = item * 65536 + PX_View_SnapshotDial::kItemKind;
        record.target = desk.host.getParameterInfo(parameter, false);
        return dial->performMenuCommand({64, 64}, PX_MenuFlag::kDesignOwner, 1, &record);
    };
    for (int32_t parameter : {30, 40, 50}) BOOST_TEST(choose(1, parameter));
    BOOST_TEST(dial->numSnapshotParams == 3);
    BOOST_TEST((dial->snapshotBase[1] == 40 && dial->snapshotAlias[1] == -1));
    choose(3 + 1, 41);
    BOOST_TEST(dial->snapshotAlias[1] == 41);

    desk.viewMan->items.clear();
    desk.presenter.choice.clear();
    dial->buildEditMenu({64, 64});
    std::vector<std::string> added, removed, aliases, marked;
    for (const auto& item : desk.viewMan->items) {
        if ((item.value & 0xFFFF) != PX_View_SnapshotDial::kItemKind) continue;
        const int32_t index = item.value >> 16;
        (index == 1 ? added : index == 2 ? removed : index == 4 ? aliases : marked).push_back(item.text);
        if (index == 4 && (item.flags & PX_MenuFlag::kChecked) != 0) marked.push_back("*" + item.text);
    }
    BOOST_TEST(added.size() == 132u);
    BOOST_TEST(removed == (std::vector<std::string>{"P30", "P40", "P50"}), boost::test_tools::per_element());
    BOOST_TEST(aliases.size() == 32u);
    BOOST_TEST(aliases.front() == "P40");
    BOOST_TEST(aliases.back() == "P71");
    BOOST_TEST(std::count(marked.begin(), marked.end(), "*P41") == 1);

    choose(2, 30);
    BOOST_TEST(dial->numSnapshotParams == 2);
    BOOST_TEST((dial->snapshotBase[0] == 50 && dial->snapshotBase[1] == 40 && dial->snapshotAlias[1] == 41));
    PX_Test::LogCapture log;
    dial->numSnapshotParams = 64;
    choose(1, 60);
    BOOST_TEST(countLines(log, "64 snapshot parameters already, P60 not added") == 1);
    BOOST_TEST(dial->numSnapshotParams == 64);
}

// The picture: a ring of 8 grey select marks, highlights on all but the selected snapshot 2, the
// meter at 5 and the dial at 1.5.
BOOST_AUTO_TEST_CASE(golden_snapshot_dial) {
    SnapDesk desk;
    PX_View_SnapshotDial* dial = desk.dial({4, 4, 129, 129});
    const auto sector = [&](uint32_t rgba, float inner, float outer, float span) {
        auto* made = desk.shape<PX_ShapeCirc>({rgba, rgba, rgba});
        made->startAngle0 = -span / 2;
        made->startAngle1 = 360 - span / 2;
        made->arc0 = made->arc1 = span;
        made->innerRadius0 = made->innerRadius1 = inner;
        made->outerRadius0 = made->outerRadius1 = outer;
        return made;
    };
    dial->setColour(desk.colour("face", 0xF0F0E8FF), 0);
    dial->setColour(desk.colour("edge", 0x404040FF), 1);
    dial->setGraphic(sector(0xB0B0B0FF, 0.36f, 0.48f, 40), 2);
    dial->setGraphic(sector(0x3070D0FF, 0.2f, 0.3f, 6), 3);
    dial->setGraphic(sector(0xE0E0E0FF, 0.39f, 0.45f, 30), 4);
    dial->setGraphic(sector(0xE08020FF, 0.05f, 0.15f, 60), 5);
    dial->setGraphic(sector(0x30A040FF, 0.3f, 0.34f, 20), 6);
    dial->selectSnapshot(2);
    desk.set(desk.meter, 5);
    dial->timer();
    const float at = 1.5f;
    dial->setParameterValue(0, &at);
    StandardKit::picture("snapshot_dial", 137, 137, {dial});
}

BOOST_AUTO_TEST_SUITE_END()
