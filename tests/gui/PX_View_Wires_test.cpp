// The patch bay in an editor: plugging, moving and unplugging cables with the mouse, colours,
// menus and the style preferences, the boss's ids, texts and resequencing, raising crossing
// cables, pointers let go when a control goes, and pictures of the cables.
#include "ObjectLibrary/PX_PreferenceDefinition.h"
#include "PX_Files/PX_SerializableDictionary.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/render/PX_Colour.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "tests/gui/WireKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <chrono>
#include <string>

namespace {

using WireKit::Desk;

constexpr PX_Rect kOutA{20, 20, 24, 24}, kOutB{80, 20, 24, 24}, kOutC{140, 20, 24, 24};
constexpr PX_Rect kIn1{20, 200, 24, 24}, kIn2{80, 200, 24, 24}, kIn3{140, 200, 24, 24},
    kIn4{200, 200, 24, 24};

// Integer halving of width and height, so {20, 200, 24, 24} gives (32, 212). Tests use it as the
// press and drop point, which keeps every gesture inside the jack's rectangle.
PX_Point centreOf(const PX_Rect& r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

// Looks up the colour resource named "WireC" plus the one-based index, so index 0 gives "WireC1"
// and index 5 gives "WireC6". Tests compare this pointer with a wire's getColour(3).
PX_Colour* wireColour(Desk& desk, int32_t index) {
    return desk.viewMan->findColour(("WireC" + std::to_string(index + 1)).c_str());
}

// A menu item's record as the presenter hands it back.
bool choose(PX_ViewControl* control, int32_t owner, int32_t item, int32_t kind) {
    PX_MenuItem record;
    // Packs the item number above the kind: item 55 with kind 5 gives 55 * 65536 + 5 = 3604485.
    record.value = item * 65536 + kind;
    // Hands the control one record with an empty first argument. The result is the control's own
    // answer, which later tests expect to be true even for items that change nothing.
    return control->performMenuCommand({}, owner, 1, &record);
}

// The standard patch bay: three sources, four destinations, the first of them the boss; the skin
// has loaded.
struct Bay : Desk {
    // Creation order matters. All seven jacks exist before loaded() runs, and the boss's timer()
    // runs once afterwards. Tests that read ids or sequences repeat the same loaded-then-timer
    // step after their own setup.
    Bay() {
        outA = out("LFO 1", kOutA);
        outB = out("LFO 2", kOutB);
        outC = out("Env", kOutC);
        // Only destinations[0] becomes the boss. The other three are plain Wire Ins bound to
        // destinations 1 to 3 at the matching kIns rectangles.
        for (int32_t i = 0; i < 4; ++i)
            ins[i] = i == 0 ? boss(bridge.destinations[i], kIns[i]) : in(bridge.destinations[i], kIns[i]);
        loaded();
        ins[0]->timer();
    }
    // Reads the value the bridge holds for destination i. Tests read it as an index into the
    // source texts shown by the popup: 0 "none", 1 "LFO 1", 2 "LFO 2", 3 "Env".
    float valueOf(int32_t i) { return bridge.value(bridge.destinations[i]); }
    // Kept in the same order as ins and bridge.destinations, so index i of each array refers to
    // one jack.
    static constexpr PX_Rect kIns[4] = {kIn1, kIn2, kIn3, kIn4};
    // Tests that remove a jack call unlink() on it before delete.
    PX_View_WireOut *outA = nullptr, *outB = nullptr, *outC = nullptr;
    PX_View_WireIn* ins[4] = {};
};

} // namespace

BOOST_AUTO_TEST_SUITE(wires)

BOOST_AUTO_TEST_CASE(a_cable_dragged_from_a_source_plugs_a_destination_in_the_colour_of_the_press) {
    Bay bay;
    // The counter belongs to the class and outlives each Bay. It is read before the drag so the
    // expected colour is relative to it, not to a fixed number.
    const int32_t counter = PX_View_WireIn::colourCounter();
    // Press on outA, move through (40, 100), then release on kIn2's centre.
    bay.drag(bay.outA, {{40, 100}, centreOf(kIn2)});
    // A new cable takes the counter's next value modulo 6: a counter of 5 gives colour 0, and a
    // counter of 2 gives colour 3.
    const int32_t chosen = (counter + 1) % 6;
    BOOST_TEST(bay.valueOf(1) == 1.0f); // "LFO 1" is value 1 of the destination's texts
    BOOST_TEST(bay.ins[1]->getSourceJack() == bay.outA);
    BOOST_TEST(bay.ins[1]->colourIndex == chosen);
    BOOST_TEST(bay.ins[1]->getColour(3) == wireColour(bay, chosen));
    // The plugged wire joins the overlay list, where its cable is drawn.
    BOOST_TEST(bay.overlayIndex(bay.ins[1]) >= 0);
    BOOST_TEST(bay.overlayIndex(bay.outA) < 0); // the preview left with the gesture
    const PX_Point* path = nullptr;
    int32_t count = 0;
    bay.ins[1]->getWirePath(&path, &count);
    BOOST_TEST_REQUIRE(count >= 2);
    // Exact comparison works here because the source centre is whole numbers, (32, 32).
    BOOST_TEST((path[0].x == 32.0f && path[0].y == 32.0f)); // from the source jack's centre
    // The far end is computed in floats, so it is compared with a tolerance against kIn2's centre
    // (92, 212).
    BOOST_TEST(path[count - 1].x == 92.0f, boost::test_tools::tolerance(1e-3f));
    BOOST_TEST(path[count - 1].y == 212.0f, boost::test_tools::tolerance(1e-3f));
    // The cable's area joins the paint bounds; the stored rectangle stays the jack's.
    BOOST_TEST(bay.ins[1]->getPaintBounds().y < 40.0f);
    BOOST_TEST(bay.ins[1]->getBounds().y == 200.0f);
    // The gesture flag is class-wide. It must be clear after the release, or the next gesture of
    // any wire would see a stale one.
    BOOST_TEST(!PX_View_WireIn::isWireGestureActive());
}

BOOST_AUTO_TEST_CASE(a_right_drag_moves_every_cable_of_a_source_and_a_release_elsewhere_unplugs_them) {
    Bay bay;
    PX_Test::LogCapture log;
    // Destinations 0 and 2 hang on "LFO 1" (value 1) and destination 3 on "Env" (value 3), so only
    // two cables belong to outA.
    bay.bridge.arrive(bay.bridge.destinations[0], 1);
    bay.bridge.arrive(bay.bridge.destinations[2], 1);
    bay.bridge.arrive(bay.bridge.destinations[3], 3);
    // A right-button drag from outA released on outB moves both "LFO 1" cables to "LFO 2", as the
    // logged count of 2 confirms. The "Env" cable keeps its value of 3.
    bay.drag(bay.outA, {centreOf(kOutB)}, PX_Modifier::kRightButton);
    BOOST_TEST(log.contains("numWires: 2"));
    BOOST_TEST(bay.valueOf(0) == 2.0f);
    BOOST_TEST(bay.valueOf(2) == 2.0f);
    BOOST_TEST(bay.valueOf(3) == 3.0f);
    BOOST_TEST(bay.ins[0]->getSourceJack() == bay.outB);
    // A right-button drag from outB released on an empty point unplugs every cable of that source,
    // setting each value to 0 ("none"). The "Env" cable stays.
    bay.drag(bay.outB, {{400, 350}}, PX_Modifier::kRightButton);
    BOOST_TEST(bay.valueOf(0) == 0.0f);
    BOOST_TEST(bay.valueOf(2) == 0.0f);
    BOOST_TEST(bay.valueOf(3) == 3.0f);
    BOOST_TEST(bay.ins[0]->getSourceJack() == nullptr);
    // An unplugged wire leaves the overlay list again.
    BOOST_TEST(bay.overlayIndex(bay.ins[0]) < 0);
}

BOOST_AUTO_TEST_CASE(a_short_click_on_a_plugged_jack_changes_its_colour_and_a_long_press_does_not) {
    Bay bay;
    bay.bridge.arrive(bay.bridge.destinations[0], 2);
    const int32_t before = bay.ins[0]->colourIndex;
    // A quick press and release advances the colour index and leaves the plug-in value alone.
    bay.click(bay.ins[0]);
    BOOST_TEST(bay.ins[0]->colourIndex != before);
    BOOST_TEST(bay.valueOf(0) == 2.0f);
    const int32_t clicked = bay.ins[0]->colourIndex;
    const PX_Point c = centreOf(kIn1);
    // Requiring the press to be accepted keeps the following pressTime edit and release
    // meaningful.
    BOOST_TEST_REQUIRE(bay.ins[0]->handleMouseDown(c, 0));
    // Moving pressTime 300 ms into the past makes the press long without waiting. The release then
    // neither recolours nor unplugs.
    bay.ins[0]->pressTime -= std::chrono::milliseconds(300);
    bay.ins[0]->handleMouseUp(c);
    BOOST_TEST(bay.ins[0]->colourIndex == clicked);
    BOOST_TEST(bay.valueOf(0) == 2.0f);
}

BOOST_AUTO_TEST_CASE(a_new_cable_chains_behind_a_plugged_jack_and_pulling_the_head_unplugs_the_chain) {
    Bay bay;
    bay.bridge.arrive(bay.bridge.destinations[0], 1);
    // The drag starts on the unplugged ins[1] and drops on the plugged ins[0]. ins[1] hangs behind
    // ins[0] and copies its value and colour.
    bay.drag(bay.ins[1], {{60, 150}, centreOf(kIn1)});
    BOOST_TEST(bay.ins[1]->getChainPredecessor() == bay.ins[0]);
    BOOST_TEST(bay.valueOf(1) == 1.0f);
    BOOST_TEST(bay.ins[1]->colourIndex == bay.ins[0]->colourIndex);
    // The chained cable starts at the jack it hangs from.
    bay.ins[1]->updateWirePath(true);
    const PX_Point* path = nullptr;
    int32_t count = 0;
    bay.ins[1]->getWirePath(&path, &count);
    BOOST_TEST((path[0].x == 92.0f || path[count - 1].x == 92.0f));
    BOOST_TEST((path[0].x == 32.0f || path[count - 1].x == 32.0f));
    // The head's plug dragged off into empty space: both unplugged.
    bay.drag(bay.ins[0], {{300, 300}, {400, 350}});
    BOOST_TEST(bay.valueOf(0) == 0.0f);
    BOOST_TEST(bay.valueOf(1) == 0.0f);
    BOOST_TEST(bay.ins[1]->getChainPredecessor() == nullptr);
}

BOOST_AUTO_TEST_CASE(dropping_a_plug_on_a_jack_of_the_same_source_only_unplugs_it) {
    Bay bay;
    PX_Test::LogCapture log;
    bay.bridge.arrive(bay.bridge.destinations[0], 1);
    bay.bridge.arrive(bay.bridge.destinations[1], 1);
    // Both jacks hang on "LFO 1". Dropping ins[0]'s plug on ins[1] is logged and unplugs only
    // ins[0], while ins[1] keeps value 1.
    bay.drag(bay.ins[0], {centreOf(kIn2)});
    BOOST_TEST(log.contains("circular, eh?"));
    BOOST_TEST(bay.valueOf(0) == 0.0f);
    BOOST_TEST(bay.valueOf(1) == 1.0f);
}

BOOST_AUTO_TEST_CASE(the_popup_lists_sources_weights_and_transparencies_and_acts_on_them) {
    Bay bay;
    bay.bridge.arrive(bay.bridge.destinations[0], 1);
    // The test presenter answers the next popup with this text, so the right press below also
    // selects "Env" (value 3) before it returns.
    bay.presenter.choice = "Env";
    bay.ins[0]->handleMouseDown(centreOf(kIn1), PX_Modifier::kRightButton);
    const std::vector<std::string> texts = bay.presenter.texts();
    // The first 15 entries are four source names, a separator, five weights, a separator and four
    // transparencies.
    BOOST_TEST_REQUIRE(texts.size() >= 15u);
    BOOST_TEST((std::vector<std::string>(texts.begin(), texts.begin() + 15) ==
                std::vector<std::string>{"none", "LFO 1", "LFO 2", "Env", "-", "thick", "slim", "line",
                                         "hair", "natural", "-", "solid", "see thru", "x-ray", "ghosted"}));
    // "LFO 1" is checked because value 1 was current when the menu was built, even though the
    // choice then moved the wire to "Env".
    BOOST_TEST((bay.presenter.shown[1].flags & PX_MenuFlag::kChecked) != 0u); // the current source
    BOOST_TEST((bay.presenter.shown[6].flags & PX_MenuFlag::kChecked) != 0u); // "slim"
    BOOST_TEST(bay.valueOf(0) == 3.0f);
    BOOST_TEST(PX_View_WireIn::getLastMenuWire() == bay.ins[0]);
    // Every Wire In offers the two "Wire In" preferences.
    std::vector<const PX_PreferenceDefinition*> definitions;
    // ins[1] is not the boss, yet it returns the same two definitions.
    bay.ins[1]->getPreferences(definitions);
    BOOST_TEST_REQUIRE(definitions.size() == 2u);
    BOOST_TEST(std::string(definitions[0]->property) == "WireWeight");

    // "natural" changes every wire of the process and is stored as the preference.
    bay.presenter.choice = "natural";
    bay.ins[0]->handleMouseDown(centreOf(kIn1), PX_Modifier::kRightButton);
    BOOST_TEST(PX_View_WireIn::style().weight == 4);
    // The choice is stored under a key of the form "Wire In/<property>/1".
    BOOST_TEST(bay.viewMan->preferences["Wire In/WireWeight/1"] == "natural");
    bay.presenter.choice = "ghosted";
    bay.ins[0]->handleMouseDown(centreOf(kIn1), PX_Modifier::kRightButton);
    BOOST_TEST(PX_View_WireIn::style().transparency == 3);
    BOOST_TEST(bay.viewMan->preferences["Wire In/WireTransparency/1"] == "ghosted");
    // Numbers beyond the choices do nothing.
    for (int32_t item : {55, 59, 64, 69}) BOOST_TEST(choose(bay.ins[0], 0, item, 5));
    BOOST_TEST(PX_View_WireIn::style().weight == 4);
    BOOST_TEST(PX_View_WireIn::style().transparency == 3);
    // Message 88 makes every wire read both preferences again; a name that is no choice is ignored.
    bay.viewMan->preferences["Wire In/WireWeight/1"] = "hair";
    bay.viewMan->preferences["Wire In/WireTransparency/1"] = "opaque";
    bay.root->broadcast(0, PX_WireMsg::kPreferencesChanged, 0, nullptr);
    BOOST_TEST(PX_View_WireIn::style().weight == 3);
    BOOST_TEST(PX_View_WireIn::style().transparency == 3);
}

BOOST_AUTO_TEST_CASE(sources_are_offered_for_at_most_21_values_and_named_for_at_most_256) {
    Desk desk;
    // Each case gives a parameter, the number of names its wire reports, and whether the popup
    // begins with sources.
    const struct {
        int32_t parameter;
        size_t names;
        bool offered;
    } cases[] = {{desk.bridge.twentyOne, 21, true},
                 {desk.bridge.twentyTwo, 22, false},
                 {desk.bridge.wide, 256, false}};
    for (const auto& c : cases) {
        PX_View_WireIn* wire = desk.in(c.parameter, kIn1);
        BOOST_TEST(wire->getSourceNames().size() == c.names);
        // With no choice, the popup selects nothing, so the wire's value stays as it was.
        desk.presenter.choice.clear();
        wire->handleMouseDown(centreOf(kIn1), PX_Modifier::kRightButton);
        // An offered list begins with the parameter's first name, "0". Without one, the menu opens
        // on the weights, led by "thick".
        BOOST_TEST(desk.presenter.texts().front() == (c.offered ? "0" : "thick"));
        // Removed before the next case builds its own wire on the same kIn1 rectangle.
        wire->unlink();
        delete wire;
    }
    // A float parameter gives no names and takes no press.
    PX_View_WireIn* wire = desk.in(-1, kIn1);
    desk.bind(wire, 0, desk.bridge.level);
    BOOST_TEST(wire->getSourceNames().empty());
    // The press is refused, so handleMouseDown returns false.
    BOOST_TEST(!wire->handleMouseDown(centreOf(kIn1), 0));
}

BOOST_AUTO_TEST_CASE(properties_refuse_names_without_the_prefix_and_take_colours_modulo_6) {
    Bay bay;
    PX_View_WireIn* wire = bay.ins[0];
    // Each of these lacks the exact "Wire@" prefix or names no known source ("Wire@Nope"). Like
    // the null value on the next line, none of them plugs the wire, so the value stays 0.
    for (const char* name : {"Wire", "", "Wire@", "Wire@Nope", "XXXX@Env"})
        wire->setProperty("WireUp!", 0, name);
    wire->setProperty("WireUp!", 0, nullptr);
    BOOST_TEST(bay.valueOf(0) == 0.0f);
    // "Wire@Env" plugs the wire into value 3, the index of "Env".
    wire->setProperty("WireUp!", 0, "Wire@Env");
    BOOST_TEST(bay.valueOf(0) == 3.0f);
    const struct {
        const char* text;
        int32_t index;
    } colours[] = {{"-1", 5}, {"7", 1}, {"x", 1}, {"-6", 0}};
    for (const auto& c : colours) {
        wire->setProperty("WireColor", 0, c.text);
        // The text is passed as the failure message, so a failing case names itself.
        BOOST_TEST(wire->colourIndex == c.index, c.text);
        BOOST_TEST(wire->getColour(3) == wireColour(bay, c.index), c.text);
    }
}

BOOST_AUTO_TEST_CASE(the_boss_gives_ids_by_names_and_the_later_of_two_equal_ones_takes_the_next) {
    Desk desk;
    PX_View_WireIn* boss = desk.boss(desk.bridge.destinations[0], kIn1);
    PX_View_WireIn* same = desk.in(desk.bridge.destinations[0], kIn2);
    // Unbound wires still register with the boss, so the registry holds all four.
    PX_View_WireIn* unbound = desk.in(-1, kIn3);
    PX_View_WireIn* unbound2 = desk.in(-1, kIn4);
    desk.loaded();
    BOOST_TEST(boss->isBoss());
    BOOST_TEST_REQUIRE(boss->getRegistry().size() == 4u);
    BOOST_TEST(std::string(boss->wireId) == "eVv");
    BOOST_TEST(std::string(same->wireId) == "fVv");
    // Unbound wires get ids in the order they were created.
    BOOST_TEST(std::string(unbound->wireId) == "000");
    BOOST_TEST(std::string(unbound2->wireId) == "100");
    // The same ids at every load.
    desk.loaded();
    BOOST_TEST(std::string(boss->wireId) == "eVv");
    BOOST_TEST(std::string(same->wireId) == "fVv");
    BOOST_TEST(same->getBoss() == boss);
    BOOST_TEST(boss->findWireById("fVv") == same);
    // An id that no wire holds gives null.
    BOOST_TEST(boss->findWireById("zzz") == nullptr);
    // A second bound wire answers the election as well: logged, the first stays.
    PX_Test::LogCapture log;
    // Creates a second wire through boss(), on destination 1, which answers the boss search as
    // well.
    PX_View_WireIn* second = desk.boss(desk.bridge.destinations[1], {300, 300, 24, 24});
    PX_View_WireIn* slot = nullptr;
    // The broadcast fills slot with the answering boss. The first boss keeps the slot, and the
    // duplicate is only logged.
    desk.root->broadcast(0, PX_WireMsg::kBossSearch, 0, &slot);
    BOOST_TEST(slot == boss);
    BOOST_TEST(log.contains("ALERT: Multiple Wirebosses!"));
    // A registration with no room left gives no id and writes nothing.
    PX_View_WireIn::RegistryEntry full[1];
    full[0].wire = boss;
    // Copies "abc" with its terminating zero, 4 bytes.
    std::memcpy(full[0].id, "abc", 4);
    second->receive(boss, PX_WireMsg::kRegister, 1, full);
    BOOST_TEST(second->wireId[0] == 0);
    BOOST_TEST(full[0].wire == boss);
}

BOOST_AUTO_TEST_CASE(a_restored_sequence_chains_wires_of_equal_values_and_refuses_rings) {
    Bay bay;
    PX_View_WireIn* boss = bay.ins[0];
    // Wires a, b and c hold value 1; wire d holds value 2.
    for (int32_t i = 0; i < 3; ++i) bay.bridge.arrive(bay.bridge.destinations[i], 1);
    bay.bridge.arrive(bay.bridge.destinations[3], 2);
    // The load followed by the boss's timer() gives every wire its id before the ids are read.
    bay.loaded();
    boss->timer();
    const std::string a = boss->wireId, b = bay.ins[1]->wireId, c = bay.ins[2]->wireId,
                      d = bay.ins[3]->wireId;
    // b hangs from a; d's value differs from c's: not chained.
    bay.bridge.arriveText(bay.bridge.sequence, b + ">" + a + ":" + d + ">" + c + ":");
    boss->timer();
    BOOST_TEST(bay.ins[1]->getChainPredecessor() == boss);
    BOOST_TEST(bay.ins[3]->getChainPredecessor() == nullptr);
    BOOST_TEST(bay.ins[1]->ready);
    // A ring (and a wire behind itself) is refused; the rest applies.
    PX_Test::LogCapture log;
    // "b>c" applies first. "c>b" would then close a ring, and "a>a" puts a wire behind itself, so
    // both are refused and logged.
    bay.bridge.arriveText(bay.bridge.sequence, b + ">" + c + ":" + c + ">" + b + ":" + a + ">" + a + ":");
    boss->timer();
    BOOST_TEST(bay.ins[1]->getChainPredecessor() == bay.ins[2]);
    BOOST_TEST(bay.ins[2]->getChainPredecessor() == nullptr);
    BOOST_TEST(boss->getChainPredecessor() == nullptr);
    BOOST_TEST(log.contains("would close a ring"));
    // A malformed text changes nothing.
    bay.bridge.arriveText(bay.bridge.sequence, b + ">" + a);
    boss->timer();
    BOOST_TEST(bay.ins[1]->getChainPredecessor() == bay.ins[2]);
}

BOOST_AUTO_TEST_CASE(plugging_writes_both_texts_as_whole_blocks) {
    Bay bay;
    PX_View_WireIn* boss = bay.ins[0];
    bay.bridge.arrive(bay.bridge.destinations[0], 1);
    bay.loaded();
    boss->timer();
    // A drag from ins[1] onto the plugged boss chains ins[1] behind it. The plug-in's sequence and
    // colour-map blocks are rewritten at once.
    bay.drag(bay.ins[1], {centreOf(kIn1)});
    const std::string a = boss->wireId, b = bay.ins[1]->wireId;
    BOOST_TEST(bay.bridge.blockText(bay.bridge.sequence) == b + ">" + a + ":");
    // The block is written at the full kWireTextSize, not just the text's length.
    BOOST_TEST(bay.bridge.block(bay.bridge.sequence).size() == static_cast<size_t>(WireKit::kWireTextSize));
    const std::string map = bay.bridge.blockText(bay.bridge.colourMap);
    // The colour map holds "id>index" pairs. Both wires carry the boss's index because a chained
    // wire shares its head's colour.
    BOOST_TEST(map.find(a + ">" + std::to_string(boss->colourIndex)) != std::string::npos);
    BOOST_TEST(map.find(b + ">" + std::to_string(boss->colourIndex)) != std::string::npos);
    // The echo of the write leaves the boss's own text as written.
    BOOST_TEST(boss->getSequenceText() == b + ">" + a + ":");
    // The chain survives the next timer() that reads the echoed text.
    boss->timer();
    BOOST_TEST(bay.ins[1]->getChainPredecessor() == boss);
}

BOOST_AUTO_TEST_CASE(a_colour_map_arriving_during_a_gesture_is_applied_after_it) {
    Bay bay;
    PX_View_WireIn* boss = bay.ins[0];
    bay.bridge.arrive(bay.bridge.destinations[0], 1);
    bay.loaded();
    boss->timer();
    boss->timer();
    const std::string a = boss->wireId;
    // A target two steps ahead modulo 6 always differs from the current index.
    const int32_t target = (boss->colourIndex + 2) % 6;
    // The press on outC opens a gesture that stays open while the map arrives.
    BOOST_TEST_REQUIRE(bay.outC->handleMouseDown(centreOf(kOutC), 0));
    bay.bridge.arriveText(bay.bridge.colourMap, a + ">" + std::to_string(target));
    // The arriving map is stored at once, but not yet applied.
    BOOST_TEST(boss->getColourMap()->get(a) == std::to_string(target));
    boss->timer();
    // While the gesture is open, timer() leaves the colour unchanged.
    BOOST_TEST(boss->colourIndex != target);
    // The release lands on an empty point, so the gesture ends without plugging anything.
    bay.outC->handleMouseUp({500, 380});
    boss->timer();
    BOOST_TEST(boss->colourIndex == target);
}

BOOST_AUTO_TEST_CASE(orphans_of_an_unplugged_head_go_as_one_undo_step) {
    Bay bay;
    PX_View_WireIn* boss = bay.ins[0];
    for (int32_t i = 0; i < 4; ++i) bay.bridge.arrive(bay.bridge.destinations[i], 1);
    bay.loaded();
    boss->timer();
    const std::string a = boss->wireId, b = bay.ins[1]->wireId, c = bay.ins[2]->wireId;
    // Forms the chain a, then b behind a, then c behind b. d stays outside it.
    bay.bridge.arriveText(bay.bridge.sequence, b + ">" + a + ":" + c + ">" + b + ":");
    boss->timer();
    BOOST_TEST_REQUIRE(bay.ins[2]->getChainPredecessor() == bay.ins[1]);
    // The head is unplugged by the plug-in while a cable is dragged; then a sequence arrives.
    bay.bridge.arrive(bay.bridge.destinations[0], 0);
    BOOST_TEST_REQUIRE(bay.outC->handleMouseDown(centreOf(kOutC), 0));
    PX_Test::LogCapture log;
    // The new text keeps only "b>a:", whose head a is now unplugged. b and c become orphans and
    // are unplugged on arrival, while d, outside the chain, keeps value 1.
    bay.bridge.arriveText(bay.bridge.sequence, b + ">" + a + ":");
    BOOST_TEST(log.contains("will remove orphan wire: " + b));
    BOOST_TEST(log.contains("will remove orphan wire: " + c));
    BOOST_TEST(bay.valueOf(1) == 0.0f);
    BOOST_TEST(bay.valueOf(2) == 0.0f);
    BOOST_TEST(bay.valueOf(3) == 1.0f);
    bay.outC->handleMouseUp({500, 380});
    // After the undo group is closed, a single undo restores both orphans.
    bay.viewMan->closeUndoGroup();
    bay.viewMan->undo();
    BOOST_TEST(bay.valueOf(1) == 1.0f);
    BOOST_TEST(bay.valueOf(2) == 1.0f);
}

BOOST_AUTO_TEST_CASE(a_wire_without_a_boss_makes_itself_boss_from_the_plugins_parameters) {
    Desk desk;
    PX_View_WireIn* wire = desk.in(desk.bridge.destinations[0], kIn1);
    PX_View_WireIn* other = desk.in(desk.bridge.destinations[1], kIn2);
    PX_Test::LogCapture log;
    // Setting a property makes the wire look for a boss. None answers, so it makes itself boss,
    // and the other wire then reports it through getBoss().
    wire->setProperty("WireColor", 0, "2");
    BOOST_TEST(log.contains("no wire boss found!!!"));
    BOOST_TEST(log.contains("nope, none here"));
    BOOST_TEST(wire->isBoss());
    BOOST_TEST(other->getBoss() == wire);
    BOOST_TEST(log.contains("Wireboss is " + std::string(wire->getName())));
}

BOOST_AUTO_TEST_CASE(pointers_are_let_go_when_their_controls_go) {
    Bay bay;
    PX_View_WireIn* boss = bay.ins[0];
    bay.bridge.arrive(bay.bridge.destinations[0], 1);
    bay.bridge.arrive(bay.bridge.destinations[1], 1);
    bay.loaded();
    boss->timer();
    // ins[2] is dropped on ins[1] and chains behind it, so deleting ins[1] later must clear that
    // link.
    bay.drag(bay.ins[2], {centreOf(kIn2)});
    BOOST_TEST_REQUIRE(bay.ins[2]->getChainPredecessor() == bay.ins[1]);
    // A deleted (disposed) control tells everyone it goes.
    const auto dispose = [](PX_ViewControl* control) {
        control->setDisposed(true);
        control->unlink();
        delete control;
    };
    // A jack deleted in design mode answers the going question (30) with 31 like any control.
    bay.outA->setDisposed(true);
    bay.root->broadcast(0, PX_ViewMsg::kDisposedGoing, 0, nullptr);
    BOOST_TEST(boss->getSourceJack() == nullptr);
    BOOST_TEST(bay.ins[1]->getSourceJack() == nullptr);
    dispose(bay.outA);
    const std::string id = bay.ins[1]->wireId;
    // Deleting the predecessor clears ins[2]'s chain link and removes ins[1] from lookups by id.
    dispose(bay.ins[1]);
    BOOST_TEST(bay.ins[2]->getChainPredecessor() == nullptr);
    BOOST_TEST(boss->findWireById(id.c_str()) == nullptr);
    BOOST_TEST(boss->getRegistry().size() == 4u); // the entry keeps its id
    BOOST_TEST(std::string(boss->getRegistry()[1].id) == id);
    // Deleting the boss leaves the remaining wires with no boss.
    dispose(boss);
    BOOST_TEST(bay.ins[2]->getBoss() == nullptr);
    // The last menu wire, which outlives the menu, goes with its wire.
    bay.ins[3]->handleMouseDown(centreOf(kIn4), PX_Modifier::kRightButton);
    BOOST_TEST(PX_View_WireIn::getLastMenuWire() == bay.ins[3]);
    bay.ins[3]->unlink();
    delete bay.ins[3];
    BOOST_TEST(PX_View_WireIn::getLastMenuWire() == nullptr);
}

// "Create WireSource clones" gives every source name from the minimum's ("none", value 0) to the
// maximum's ("Env") a jack when none has it yet: with jacks for "LFO 1" and "LFO 2", it makes
// "Wire@none" and "Wire@Env"; a second time it makes nothing.
BOOST_AUTO_TEST_CASE(design_menus_clone_source_jacks_and_rename_them) {
    Bay bay;
    // With outC removed, jacks remain only for "LFO 1" and "LFO 2".
    bay.outC->unlink();
    delete bay.outC;
    bay.bridge.arrive(bay.bridge.destinations[0], 1);
    // Counts only the root's direct children that are Wire Outs with the given name.
    const auto jacksNamed = [&](const std::string& name) {
        int32_t count = 0;
        for (PX_Tree* node = bay.root->firstChild; node; node = node->next)
            if (dynamic_cast<PX_View_WireOut*>(node) && name == node->getName()) ++count;
        return count;
    };
    for (int32_t round = 0; round < 2; ++round) {
        // Design-owner item 1 of kind 5 runs the clone command. The second round shows every name
        // still has exactly one jack.
        BOOST_TEST(choose(bay.ins[0], PX_MenuFlag::kDesignOwner, 1, 5));
        for (const char* source : {"none", "LFO 1", "LFO 2", "Env"})
            BOOST_TEST(jacksNamed(std::string("Wire@") + source) == 1, source << " in round " << round);
    }
    // Jacks that already existed keep their identity.
    BOOST_TEST(bay.root->findByName("Wire@LFO 1") == bay.outA);
    BOOST_TEST(bay.root->findByName("Wire@LFO 2") == bay.outB);
    // The Wire Out offers the names of the last menu wire that no jack has yet.
    auto* jack = dynamic_cast<PX_View_WireOut*>(bay.root->findByName("Wire@Env"));
    BOOST_TEST_REQUIRE(jack);
    // After the rename, no jack carries "Env" any more.
    jack->setName("spare");
    // The right press makes ins[0] the last menu wire, whose names the Wire Out's edit menu
    // offers.
    bay.ins[0]->handleMouseDown(centreOf(kIn1), PX_Modifier::kRightButton);
    bay.presenter.choice = "Env";
    // With the choice "Env", building the edit menu renames the jack to "Wire@Env".
    jack->buildEditMenu({}, true);
    BOOST_TEST(std::string(jack->getName()) == "Wire@Env");
    // The presenter still holds the offered list, built before the choice was applied, so "Env" is
    // in it and the names other jacks already hold are not.
    const std::vector<std::string> offered = bay.presenter.texts();
    BOOST_TEST((std::find(offered.begin(), offered.end(), "Env") != offered.end()));
    for (const char* taken : {"none", "LFO 1", "LFO 2"})
        BOOST_TEST((std::find(offered.begin(), offered.end(), taken) == offered.end()), taken);
}

BOOST_AUTO_TEST_CASE(a_cable_over_a_plug_is_raised_above_it_and_the_record_is_bounded) {
    Desk desk;
    // These sources give values 1 and 2 their "LFO 1" and "LFO 2" jacks. The test never touches
    // them directly.
    PX_View_WireOut* source = desk.out("LFO 1", {20, 20, 24, 24});
    PX_View_WireOut* other = desk.out("LFO 2", {500, 20, 24, 24});
    PX_View_WireIn* under = desk.in(desk.bridge.destinations[0], {500, 300, 24, 24});
    desk.bridge.arrive(desk.bridge.destinations[0], 1);
    // The second wire's plug sits on the first cable.
    const PX_Point* path = nullptr;
    int32_t count = 0;
    under->getWirePath(&path, &count);
    // Takes the middle sample of the first cable's path.
    const PX_Point middle = path[count / 2];
    // Centres a 24x24 plug on that sample by subtracting half its size from each coordinate.
    PX_View_WireIn* plug = desk.in(desk.bridge.destinations[1], {middle.x - 12, middle.y - 12, 24, 24});
    desk.bridge.arrive(desk.bridge.destinations[1], 2);
    // After the second wire is plugged, the crossing cable under it holds a higher overlay index
    // than the plug.
    BOOST_TEST(desk.overlayIndex(under) > desk.overlayIndex(plug));
    (void)source;
    (void)other;
    // A full record is emptied, logged, and nothing is raised.
    PX_Test::LogCapture log;
    // A one-entry list; the remaining entries are null.
    PX_ViewControl* list[PX_ViewMan::kNumOverlays] = {under};
    PX_ViewControl* record[PX_ViewMan::kNumOverlays] = {};
    // Filling kRaiseRecord entries makes the record full before the call.
    for (int32_t i = 0; i < PX_View_WireIn::kRaiseRecord; ++i) record[i] = desk.root;
    plug->overlayListChanged(list, record, true, 0);
    BOOST_TEST(log.contains("last-swapped-list is full. will clear it and return"));
    BOOST_TEST(record[0] == nullptr);
    // A wire without a path raises nothing and empties the record.
    PX_View_WireIn* loose = desk.in(desk.bridge.destinations[2], kIn4);
    record[0] = desk.root;
    loose->overlayListChanged(list, record, true, 0);
    BOOST_TEST(record[0] == nullptr);
}

BOOST_AUTO_TEST_CASE(destroying_a_wire_stops_the_paint_thread_and_the_next_request_starts_it) {
    Bay bay;
    PX_View_WireIn* boss = bay.ins[0];
    // 1 + i % 3 gives the four wires values 1, 2, 3 and 1.
    for (int32_t i = 0; i < 4; ++i) bay.bridge.arrive(bay.bridge.destinations[i], 1 + i % 3);
    bay.loaded();
    boss->timer();
    boss->timer();
    // Natural weight is set, as in the pictures test where natural cables are replayed from their
    // caches, before every wire requests its cache.
    PX_View_WireIn::style().weight = PX_WireDrawing::kWeightNatural;
    for (PX_View_WireIn* wire : bay.ins) wire->requestCacheUpdate();
    BOOST_TEST(PX_WirePainter::isWirePainterRunning());
    PX_Test::LogCapture log;
    // Deleting any wire stops the painter thread and logs its end.
    bay.ins[3]->unlink();
    delete bay.ins[3];
    BOOST_TEST(!PX_WirePainter::isWirePainterRunning());
    BOOST_TEST(log.contains("WirePaintWorker killed"));
    // A later request starts the thread again, and waitForCache confirms that the cache was
    // filled.
    bay.ins[2]->requestCacheUpdate();
    BOOST_TEST(PX_WirePainter::isWirePainterRunning());
    BOOST_TEST(WireKit::waitForCache(bay.ins[2]));
}

// Three sources and four destinations (one chained) in the default style, then shaded natural
// cables replayed from their caches.
BOOST_AUTO_TEST_CASE(pictures_of_the_patch_bay) {
    Bay bay;
    PX_View_WireIn* boss = bay.ins[0];
    // Every jack's "Ring" and "Inner" colours are set to named greys, so both pictures use the
    // same jack colours.
    for (PX_ViewControl* jack : std::initializer_list<PX_ViewControl*>{
             bay.outA, bay.outB, bay.outC, bay.ins[0], bay.ins[1], bay.ins[2], bay.ins[3]}) {
        jack->setColourByName(bay.viewMan->findColour("greyC0"), "Ring");
        jack->setColourByName(bay.viewMan->findColour("grey40"), "Inner");
    }
    // Values 1, 1, 3 and 2 give two "LFO 1" cables, one "Env" cable and one "LFO 2" cable.
    bay.bridge.arrive(bay.bridge.destinations[0], 1);
    bay.bridge.arrive(bay.bridge.destinations[1], 1);
    bay.bridge.arrive(bay.bridge.destinations[2], 3);
    bay.bridge.arrive(bay.bridge.destinations[3], 2);
    bay.loaded();
    boss->timer();
    // Hangs ins[1] behind the boss, the chained destination shown in the pictures.
    bay.bridge.arriveText(bay.bridge.sequence, std::string(bay.ins[1]->wireId) + ">" + boss->wireId + ":");
    boss->timer();
    // The chained pair share colour 0, while the other two take 2 and 4.
    const int32_t colours[4] = {0, 0, 2, 4};
    for (int32_t i = 0; i < 4; ++i)
        bay.ins[i]->setProperty("WireColor", 0, std::to_string(colours[i]).c_str());
    // Paints a white 260x260 canvas, draws the jacks first, paints the cables over them clipped to
    // the whole canvas, and compares the result with the golden picture.
    const auto picture = [&](const std::string& golden) {
        PX_AGG_Context context(260, 260);
        context.setPaintColour(0xFFFFFFFFu);
        context.fillRect({0, 0, 260, 260});
        const PX_Rect all{0, 0, 260, 260};
        for (PX_ViewControl* jack : std::initializer_list<PX_ViewControl*>{
                 bay.outA, bay.outB, bay.outC, bay.ins[0], bay.ins[1], bay.ins[2], bay.ins[3]})
            jack->draw(&context);
        for (PX_View_WireIn* wire : bay.ins) wire->paintInRect(&context, &all);
        GuiKit::checkGoldenPicture(golden, context);
    };
    picture("wires_slim_see_thru");
    PX_View_WireIn::style().weight = PX_WireDrawing::kWeightNatural;
    PX_View_WireIn::style().transparency = 0;
    for (PX_View_WireIn* wire : bay.ins) wire->requestCacheUpdate();
    // Each cache must be filled before drawing. Otherwise the second picture could show cables
    // that were not replayed from caches.
    for (PX_View_WireIn* wire : bay.ins) BOOST_TEST_REQUIRE(WireKit::waitForCache(wire));
    picture("wires_natural_cached");
    // After painting, no cache holds a picture that has not yet been shown.
    for (PX_View_WireIn* wire : bay.ins) BOOST_TEST(!wire->getCache().hasUnshownPicture());
}

BOOST_AUTO_TEST_SUITE_END()
