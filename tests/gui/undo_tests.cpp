// The view manager's undo history (grouping, the bound of ten groups, undo and redo, the Undo and
// Redo buttons) and its 25 ms tick (order, preset walk, wheel and start-up countdowns, message
// boxes, complex updates, re-entry), ticked by hand.
#include "tests/gui/UndoTestKit.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <stdexcept>

using namespace UndoKit;

namespace {

int32_t groupCount(const PX_ViewMan& viewMan) {
    return viewMan.getUndoGroupCount();
}

} // namespace

BOOST_AUTO_TEST_SUITE(ViewMan_undo)

// Eleven actions leave ten groups (the oldest freed, under ASan); ten undos reach the start and
// the eleventh does nothing but log.
BOOST_AUTO_TEST_CASE(the_history_keeps_the_newest_ten_groups) {
    Desk desk;
    PX_Test::LogCapture log;
    int32_t value = 0;
    for (int32_t i = 1; i <= 11; ++i) desk.act(("action " + std::to_string(i)).c_str(), value, i);
    BOOST_TEST(groupCount(*desk.viewMan) == 10);
    BOOST_TEST(std::string(desk.viewMan->getUndoHistory()->getName()) == "action 2");
    BOOST_TEST(value == 11);
    for (int32_t expected = 10; expected >= 1; --expected) {
        desk.viewMan->undo();
        BOOST_TEST(value == expected);
    }
    desk.viewMan->undo();
    BOOST_TEST(value == 1);
    BOOST_TEST(GuiKit::countLines(log, "undo!\n") == 11);
    // Redo walks forward again, to the newest action and no further.
    for (int32_t i = 0; i < 11; ++i) desk.viewMan->redo();
    BOOST_TEST(value == 11);
    BOOST_TEST(GuiKit::countLines(log, "redo!\n") == 11);
}

// Undo twice, then a new action: the undone groups are gone and redo has nothing to do.
BOOST_AUTO_TEST_CASE(a_new_action_drops_the_redo_tail) {
    Desk desk;
    int32_t value = 0;
    desk.act("one", value, 1);
    desk.act("two", value, 2);
    desk.act("three", value, 3);
    desk.viewMan->undo();
    desk.viewMan->undo();
    BOOST_TEST(value == 1);
    desk.act("four", value, 4);
    BOOST_TEST(groupCount(*desk.viewMan) == 2);
    desk.viewMan->redo();
    BOOST_TEST(value == 4);
    desk.viewMan->undo();
    desk.viewMan->undo();
    BOOST_TEST(value == 0);
    // All undone, then a new action: the whole history was the redo tail.
    desk.act("five", value, 5);
    BOOST_TEST(groupCount(*desk.viewMan) == 1);
    BOOST_TEST(std::string(desk.viewMan->getUndoHistory()->getName()) == "five");
}

// The steps of one action form one group; undo and redo take whole groups, across groups.
BOOST_AUTO_TEST_CASE(undo_and_redo_take_whole_groups) {
    Desk desk;
    int32_t a = 0, b = 0;
    desk.viewMan->addUndo(new Step("a", a, 1));
    desk.viewMan->addUndo(new Step("b", b, 1));
    BOOST_TEST(desk.viewMan->getUndoHistory() == nullptr); // the open group is not in the history
    desk.viewMan->closeUndoGroup();
    desk.viewMan->addUndo(new Step("a again", a, 2));
    desk.viewMan->addUndo(new Step("b again", b, 2));
    desk.viewMan->closeUndoGroup();
    BOOST_TEST(groupCount(*desk.viewMan) == 2);
    desk.viewMan->undo();
    BOOST_TEST((a == 1 && b == 1));
    desk.viewMan->undo();
    BOOST_TEST((a == 0 && b == 0));
    desk.viewMan->redo();
    BOOST_TEST((a == 1 && b == 1));
    desk.viewMan->redo();
    BOOST_TEST((a == 2 && b == 2));
}

// Three arrow-key moves build one group that stays open; one undo closes it and restores the
// position before the first move.
BOOST_AUTO_TEST_CASE(keyboard_moves_undo_as_one_action) {
    Desk desk;
    int32_t x = 10;
    desk.viewMan->openKeyboardMoveGroup();
    for (int32_t move = 1; move <= 3; ++move) desk.viewMan->addUndo(new Step("move", x, 10 + move));
    BOOST_TEST(x == 13);
    desk.viewMan->undo();
    BOOST_TEST(x == 10);
    BOOST_TEST(desk.viewMan->getOpenUndoGroup() == nullptr);
    BOOST_TEST(groupCount(*desk.viewMan) == 1);
}

// Construction History is off while a group of several steps is taken back, and comes back on
// every way out.
BOOST_AUTO_TEST_CASE(construction_history_is_off_while_a_group_is_undone) {
    Desk desk;
    int32_t a = 0, b = 0;
    std::vector<bool> seen;
    const auto record = [&] { seen.push_back(desk.viewMan->isConstructionHistoryOn()); };
    auto* grouped = new Step("grouped", a, 1);
    grouped->onUndo = record;
    desk.viewMan->addUndo(grouped);
    desk.viewMan->addUndo(new Step("b", b, 1));
    desk.viewMan->closeUndoGroup();
    auto* single = new Step("single", a, 2);
    single->onUndo = record;
    desk.viewMan->addUndo(single);
    desk.viewMan->closeUndoGroup();
    desk.viewMan->undo();
    desk.viewMan->undo();
    BOOST_TEST((seen == std::vector<bool>{true, false}));
    BOOST_TEST(desk.viewMan->isConstructionHistoryOn());

    auto* throwing = new Step("throws", a, 3);
    throwing->onUndo = [] { throw std::runtime_error("step failed"); };
    desk.viewMan->addUndo(throwing);
    desk.viewMan->addUndo(new Step("b", b, 3));
    desk.viewMan->closeUndoGroup();
    BOOST_CHECK_THROW(desk.viewMan->undo(), std::runtime_error);
    BOOST_TEST(desk.viewMan->isConstructionHistoryOn());
}

// A group whose steps all report no change is logged and dropped; the history and the buttons
// stay as they were.
BOOST_AUTO_TEST_CASE(a_group_without_change_is_dropped) {
    Desk desk;
    PX_Graphic* highlight = desk.graphic("UndoHighlight");
    auto* undoButton = desk.child({10, 10, 20, 20}, "UndoButton");
    int32_t value = 0;
    desk.act("kept", value, 1);
    BOOST_TEST(undoButton->getGraphic(0) == highlight);
    PX_Test::LogCapture log;
    desk.viewMan->addUndo(new Step("Change Parameter", value, 1, false));
    desk.viewMan->addUndo(new Step("Change Parameter", value, 1, false));
    desk.viewMan->closeUndoGroup();
    BOOST_TEST(GuiKit::countLines(log, "undoObject Change Parameter reports invalid!\n") == 1);
    BOOST_TEST(groupCount(*desk.viewMan) == 1);
    BOOST_TEST(desk.viewMan->getOpenUndoGroup() == nullptr);
    BOOST_TEST(undoButton->getGraphic(0) == highlight);
    desk.viewMan->undo();
    BOOST_TEST(value == 0);
}

// The Undo and Redo buttons show their highlight while there is something to undo or redo.
BOOST_AUTO_TEST_CASE(the_buttons_follow_the_history) {
    Desk desk;
    PX_Graphic* undoHighlight = desk.graphic("UndoHighlight");
    PX_Graphic* redoHighlight = desk.graphic("RedoHighlight");
    auto* undoButton = desk.child({10, 10, 20, 20}, "UndoButton");
    auto* redoButton = desk.child({40, 10, 20, 20}, "RedoButton");
    int32_t value = 0;
    desk.viewMan->updateUndoButtons();
    BOOST_TEST(undoButton->getGraphic(0) == nullptr);
    BOOST_TEST(redoButton->getGraphic(0) == nullptr);
    desk.act("one", value, 1);
    BOOST_TEST(undoButton->getGraphic(0) == undoHighlight);
    BOOST_TEST(redoButton->getGraphic(0) == nullptr);
    desk.viewMan->undo();
    BOOST_TEST(undoButton->getGraphic(0) == nullptr);
    BOOST_TEST(redoButton->getGraphic(0) == redoHighlight);
    desk.viewMan->redo();
    BOOST_TEST(undoButton->getGraphic(0) == undoHighlight);
    BOOST_TEST(redoButton->getGraphic(0) == nullptr);
    desk.viewMan->flushUndoHistory();
    BOOST_TEST(undoButton->getGraphic(0) == nullptr);
    BOOST_TEST(groupCount(*desk.viewMan) == 0);
}

// Without the buttons in the skin, updating them changes nothing and redraws nothing.
BOOST_AUTO_TEST_CASE(without_buttons_nothing_is_updated) {
    Desk desk;
    desk.graphic("UndoHighlight");
    int32_t value = 0;
    desk.act("one", value, 1);
    desk.viewMan->dirty.clear();
    desk.viewMan->updateUndoButtons();
    BOOST_TEST(desk.viewMan->dirty.empty());
}

// A step that records a new action while it is being undone cannot change the history under
// the walk: the step is refused, the walk ends normally.
BOOST_AUTO_TEST_CASE(steps_added_during_undo_are_refused) {
    Desk desk;
    PX_Test::LogCapture log;
    int32_t value = 0, other = 0;
    auto* step = new Step("reaching back", value, 1);
    step->onUndo = [&] {
        desk.viewMan->addUndo(new Step("late", other, 5));
        desk.viewMan->closeUndoGroup();
    };
    desk.viewMan->addUndo(step);
    desk.viewMan->closeUndoGroup();
    desk.viewMan->undo();
    BOOST_TEST(value == 0);
    BOOST_TEST(other == 0);
    BOOST_TEST(groupCount(*desk.viewMan) == 1);
    BOOST_TEST(GuiKit::countLines(log, "late during undo, not kept") == 1);
    desk.viewMan->redo();
    BOOST_TEST(value == 1);
}

// flushUndoHistory frees the open group and the whole history.
BOOST_AUTO_TEST_CASE(flushing_frees_everything) {
    Desk desk;
    PX_Test::LogCapture log;
    int32_t value = 0;
    desk.act("one", value, 1);
    desk.viewMan->addUndo(new Step("open", value, 2));
    desk.viewMan->flushUndoHistory();
    BOOST_TEST(desk.viewMan->getOpenUndoGroup() == nullptr);
    BOOST_TEST(desk.viewMan->getUndoHistory() == nullptr);
    BOOST_TEST(GuiKit::countLines(log, "flushing Undo History") == 1);
    desk.viewMan->undo();
    BOOST_TEST(value == 2);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(ViewMan_tick)

// One tick with every kind of work pending does it in the designed order.
BOOST_AUTO_TEST_CASE(the_tick_runs_its_steps_in_order) {
    Desk desk;
    Clock* clock = desk.clock({10, 10, 20, 20}, "clock");
    desk.viewMan->idle(); // the first tick builds nothing further
    desk.take();
    desk.viewMan->requestRefresh();
    desk.viewMan->setLastModifiers(PX_Modifier::kAlt);
    desk.viewMan->runCommand(PX_ViewCmd::kNextPreset, "Presets");
    desk.viewMan->setComplexUpdateParameter(desk.complex);
    desk.bridge.complexWord = desk.tone;
    desk.viewMan->queueMessageBox(new MessageBox(desk.journal, "box"));
    desk.viewMan->scheduleLoadTheme(3);
    desk.viewMan->requestPageUpdate(true);
    desk.viewMan->setWheelControl(clock);
    desk.viewMan->setWheelCountdown(1);
    desk.viewMan->requestTimerChainUpdate();
    desk.viewMan->setStartupCountdown(1);
    desk.take();
    desk.viewMan->idle();
    const Journal expected{"refresh",
                           "next preset -",
                           "init box",
                           "show box",
                           "deliver " + std::to_string(desk.tone),
                           "theme 3",
                           "pages forced",
                           "wheel end clock",
                           "timer chain",
                           "timer clock",
                           "loader",
                           "paint",
                           "scale"};
    BOOST_TEST(desk.take() == expected, boost::test_tools::per_element());
    BOOST_TEST(desk.viewMan->getWheelControl() == nullptr);
    BOOST_TEST(desk.viewMan->getPresetStepCount() == 99);
    BOOST_TEST(!desk.viewMan->isRefreshRequested());
    BOOST_TEST(!desk.viewMan->isInTick());
}

// A quiet tick: the poll, the timer chain, the loader and the paint; the start-up countdown of 5
// applies the scale once, on the fifth tick.
BOOST_AUTO_TEST_CASE(a_quiet_tick_and_the_startup_countdown) {
    Desk desk;
    desk.clock({10, 10, 20, 20}, "clock");
    desk.take();
    for (int32_t tick = 1; tick <= 4; ++tick) {
        desk.viewMan->idle();
        BOOST_TEST((desk.take() == Journal{"timer clock", "loader", "paint"}));
    }
    desk.viewMan->idle();
    Journal fifth = desk.take();
    BOOST_TEST(fifth.size() >= 4u);
    BOOST_TEST(fifth[3] == "scale");
    for (int32_t tick = 0; tick < 10; ++tick) desk.viewMan->idle();
    BOOST_TEST(std::count(desk.journal.begin(), desk.journal.end(), "scale") == 0);
}

// Alt with 'nepr' loads the next preset at once, then one on each of the next 100 ticks; 'pvpr'
// walks back the same way.
BOOST_AUTO_TEST_CASE(alt_walks_through_a_hundred_presets) {
    Desk desk;
    desk.viewMan->setLastModifiers(PX_Modifier::kAlt);
    BOOST_TEST(desk.viewMan->runCommand(PX_ViewCmd::kNextPreset, nullptr) == 1);
    BOOST_TEST(std::count(desk.journal.begin(), desk.journal.end(), "next preset -") == 1);
    for (int32_t tick = 0; tick < 150; ++tick) desk.viewMan->idle();
    BOOST_TEST(std::count(desk.journal.begin(), desk.journal.end(), "next preset -") == 101);
    desk.take();
    BOOST_TEST(desk.viewMan->runCommand(PX_ViewCmd::kPrevPreset, "Presets") == 1);
    BOOST_TEST(desk.viewMan->getPresetStepCount() == -100);
    for (int32_t tick = 0; tick < 150; ++tick) desk.viewMan->idle();
    BOOST_TEST(std::count(desk.journal.begin(), desk.journal.end(), "previous preset Presets") == 1);
    BOOST_TEST(std::count(desk.journal.begin(), desk.journal.end(), "previous preset -") == 100);
    // Without alt a single step.
    desk.take();
    desk.viewMan->setLastModifiers(0);
    desk.viewMan->runCommand(PX_ViewCmd::kNextPreset, nullptr);
    for (int32_t tick = 0; tick < 5; ++tick) desk.viewMan->idle();
    BOOST_TEST(std::count(desk.journal.begin(), desk.journal.end(), "next preset -") == 1);
}

// A wheel edit ends after 20 ticks without wheel events.
BOOST_AUTO_TEST_CASE(a_wheel_edit_ends_after_twenty_ticks) {
    Desk desk;
    Clock* clock = desk.clock({10, 10, 20, 20}, "clock");
    desk.viewMan->setWheelControl(clock);
    for (int32_t tick = 1; tick < 20; ++tick) desk.viewMan->idle();
    BOOST_TEST(std::count(desk.journal.begin(), desk.journal.end(), "wheel end clock") == 0);
    BOOST_TEST(desk.viewMan->getWheelControl() == clock);
    desk.viewMan->idle();
    BOOST_TEST(std::count(desk.journal.begin(), desk.journal.end(), "wheel end clock") == 1);
    BOOST_TEST(desk.viewMan->getWheelControl() == nullptr);
    for (int32_t tick = 0; tick < 30; ++tick) desk.viewMan->idle();
    BOOST_TEST(std::count(desk.journal.begin(), desk.journal.end(), "wheel end clock") == 1);
}

// Message boxes: one at a time, oldest first; a closed box goes on the next tick; a box whose
// init fails is dropped unseen.
BOOST_AUTO_TEST_CASE(message_boxes_are_shown_one_at_a_time) {
    Desk desk;
    desk.viewMan->queueMessageBox(new MessageBox(desk.journal, "first"));
    desk.viewMan->queueMessageBox(new MessageBox(desk.journal, "broken", true));
    desk.viewMan->queueMessageBox(new MessageBox(desk.journal, "last"));
    desk.viewMan->idle();
    desk.viewMan->idle();
    Journal seen = desk.take();
    BOOST_TEST(std::count(seen.begin(), seen.end(), "show first") == 1);
    BOOST_TEST(std::count(seen.begin(), seen.end(), "init broken") == 0);
    BOOST_TEST(desk.viewMan->runCommand(PX_ViewCmd::kBoxConfirm, nullptr) == 1);
    BOOST_TEST((desk.take() == Journal{"confirm first", "close first"}));
    // A closed box takes no further answers.
    BOOST_TEST(desk.viewMan->runCommand(PX_ViewCmd::kBoxAbort, nullptr) == 0);
    desk.viewMan->idle();
    seen = desk.take();
    const Journal boxes{"deleted first", "init broken", "deleted broken"};
    BOOST_TEST((Journal(seen.begin(), seen.begin() + 3) == boxes));
    desk.viewMan->idle();
    seen = desk.take();
    BOOST_TEST((Journal(seen.begin(), seen.begin() + 2) == Journal{"init last", "show last"}));
    BOOST_TEST(desk.viewMan->runCommand(PX_ViewCmd::kBoxAbort, nullptr) == 1);
    BOOST_TEST((desk.take() == Journal{"disagree last", "close last"}));
}

// "updCplx": a positive index below the parameter count is delivered again; 0, negative and
// out-of-range values are not (the last logged).
BOOST_AUTO_TEST_CASE(complex_updates_name_existing_parameters_only) {
    Desk desk;
    desk.viewMan->setComplexUpdateParameter(desk.complex);
    const int32_t count = desk.bridge.getNumParameters();
    struct Case {
        int32_t word;
        bool delivered;
    };
    for (const Case& c : {Case{0, false}, Case{-3, false}, Case{desk.tone, true}, Case{desk.complex, true},
                          Case{count, false}, Case{0x7FFFFFFF, false}}) {
        BOOST_TEST_CONTEXT("updCplx " << c.word) {
            PX_Test::LogCapture log;
            desk.bridge.complexWord = c.word;
            desk.take();
            desk.viewMan->idle();
            Journal seen = desk.take();
            const bool delivered =
                std::count(seen.begin(), seen.end(), "deliver " + std::to_string(c.word)) == 1;
            BOOST_TEST(delivered == c.delivered);
            BOOST_TEST(GuiKit::countLines(log, "updCplx names no parameter") == (c.word >= count ? 1 : 0));
        }
    }
}

// While drawing is off the tick logs and does nothing.
BOOST_AUTO_TEST_CASE(no_tick_while_drawing_is_off) {
    Desk desk;
    desk.clock({10, 10, 20, 20}, "clock");
    desk.viewMan->requestRefresh();
    desk.viewMan->setNoDrawing(true);
    desk.take();
    PX_Test::LogCapture log;
    desk.viewMan->idle();
    BOOST_TEST(desk.journal.empty());
    BOOST_TEST(GuiKit::countLines(log, "absolutelyNoDrawing") == 1);
    desk.viewMan->setNoDrawing(false);
    desk.viewMan->idle();
    BOOST_TEST(desk.journal.front() == "refresh");
}

// A tick entered again from inside a tick (from the refresh, a message box or a timer action)
// returns at once; the guard is down again after every way out, a throw included.
BOOST_AUTO_TEST_CASE(the_tick_is_never_reentered) {
    enum Where { kRefresh, kMessageBox, kTimer };
    for (Where where : {kRefresh, kMessageBox, kTimer}) {
        BOOST_TEST_CONTEXT("re-entry from step " << where) {
            Desk desk;
            Clock* clock = desk.clock({10, 10, 20, 20}, "clock");
            bool inner = false;
            auto reenter = [&] {
                inner = desk.viewMan->isInTick();
                desk.viewMan->idle();
            };
            desk.viewMan->requestRefresh();
            if (where == kRefresh) desk.bridge.onRefresh = reenter;
            if (where == kTimer) clock->onTimer = reenter;
            auto* box = new MessageBox(desk.journal, "box");
            if (where == kMessageBox) box->onInit = reenter;
            desk.viewMan->queueMessageBox(box);
            desk.viewMan->idle();
            BOOST_TEST(inner);
            BOOST_TEST(std::count(desk.journal.begin(), desk.journal.end(), "loader") == 1);
            BOOST_TEST(std::count(desk.journal.begin(), desk.journal.end(), "refresh") == 1);
            BOOST_TEST(std::count(desk.journal.begin(), desk.journal.end(), "timer clock") == 1);
            BOOST_TEST(!desk.viewMan->isInTick());
        }
    }
    Desk desk;
    Clock* clock = desk.clock({10, 10, 20, 20}, "clock");
    clock->onTimer = [] { throw "timer failed"; };
    BOOST_CHECK_THROW(desk.viewMan->idle(), const char*);
    BOOST_TEST(!desk.viewMan->isInTick());
    clock->onTimer = nullptr;
    desk.take();
    desk.viewMan->idle();
    BOOST_TEST(std::count(desk.journal.begin(), desk.journal.end(), "loader") == 1);
}

BOOST_AUTO_TEST_SUITE_END()
