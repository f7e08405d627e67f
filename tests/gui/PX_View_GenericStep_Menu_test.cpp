// The step editor's menu: its items and conditions, and every command on small rows, with the
// selection limiting them through the workbench or the backup; the undo steps the commands push;
// shapes on one step, straighten and normalize where nothing counts.
#include "PX_View/controls/PX_View_GenericStep.h"

#include "PlexarFrame/runtime/PX_Random.h"
#include "PlexarFrame/runtime/PX_UndoObject.h"
#include "tests/gui/StepKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Step = PX_View_GenericStep;

// A step editor 138 x 50 whose count comes from the plain "Count" parameter.
struct MenuDesk : StepKit::Desk {
    explicit MenuDesk(int32_t count = 16) {
        editor = make<Step>("GenericStep", {0, 0, 138, 50});
        bind(editor, Step::kStepsPort, seqBridge.longSteps);
        bind(editor, Step::kNumStepsPort, seqBridge.count);
        seqBridge.arrive(seqBridge.count, static_cast<float>(count));
        Step::clearClipboard();
    }
    // The steps from the start; the rest of the 128 are 0.
    void set(const std::vector<float>& values) {
        std::vector<float> block(256, 0.0f);
        std::copy(values.begin(), values.end(), block.begin());
        seqBridge.arriveBlock(seqBridge.longSteps, block.data(), block.size() * 4);
    }
    void select(std::initializer_list<int32_t> indexes) {
        for (const int32_t i : indexes) editor->selected[i] = 1;
        editor->selectionActive = true;
    }
    bool run(int32_t item, int32_t owner = 0) {
        PX_MenuItem record;
        record.value = item * 65536 + Step::kItemKind;
        return editor->performMenuCommand({}, owner, 1, &record);
    }
    std::vector<float> row(int32_t count) const { return {editor->steps, editor->steps + count}; }
    // The first count values the parameter holds.
    std::vector<float> sent(int32_t count) {
        const std::vector<float> all = seqBridge.floats(seqBridge.longSteps);
        return {all.begin(), all.begin() + count};
    }
    Step* editor = nullptr;
};

bool same(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(std::fabs(a[i] - b[i]) < 1e-5f)) return false;
    return true;
}

std::vector<std::string> texts(const std::vector<PX_MenuItem>& items) {
    std::vector<std::string> out;
    for (const PX_MenuItem& item : items) out.emplace_back(item.text ? item.text : "");
    return out;
}

const PX_MenuItem* find(const std::vector<PX_MenuItem>& items, int32_t value) {
    for (const PX_MenuItem& item : items)
        if (item.value == value) return &item;
    return nullptr;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_GenericStep_Menu_suite)

// The right button opens the menu in its order; "paste" waits for the clipboard, the first four
// selection items for an active selection, the counts for a list "NumSteps"; the current
// alternative mode is checked. Choosing runs the command: the mouse-down answers "not taken".
BOOST_AUTO_TEST_CASE(the_menu_lists_its_items_by_condition) {
    MenuDesk desk;
    desk.editor->openMenu({20, 20});
    const std::vector<std::string> plain = texts(desk.menus.shown);
    const std::vector<std::string> expected = {"copy",
                                               "-",
                                               "shapes",
                                               "ramp",
                                               "triangle",
                                               "sine",
                                               "cosine",
                                               "root",
                                               "quadric",
                                               "-",
                                               "alt-draw",
                                               "erase",
                                               "scale",
                                               "shift",
                                               "warp",
                                               "fine",
                                               "selection",
                                               "select every 2nd",
                                               "select every 3rd",
                                               "select every 4th",
                                               "reverse",
                                               "invert",
                                               "randomize",
                                               "soften",
                                               "normalize",
                                               "make unipolar",
                                               "straighten",
                                               "reset",
                                               "-",
                                               "Quantise 4",
                                               "Quantise 6",
                                               "Quantise 8",
                                               "Quantise 12",
                                               "Quantise 16",
                                               "Quantise 24",
                                               "-"};
    BOOST_TEST_REQUIRE(plain.size() >= expected.size());
    BOOST_TEST(std::vector<std::string>(
                   plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(expected.size())) == expected,
               boost::test_tools::per_element());
    BOOST_TEST(find(desk.menus.shown, 11 * 65536 + 5) != nullptr); // soften
    BOOST_TEST((find(desk.menus.shown, 60 * 65536 + 5)->flags & PX_MenuFlag::kChecked) != 0u);

    desk.run(Step::kCopy);
    desk.run(Step::kAltDrawFirst + Step::kWarp);
    desk.select({1});
    desk.bind(desk.editor, Step::kNumStepsPort, desk.seqBridge.numSteps);
    desk.editor->openMenu({20, 20});
    const std::vector<std::string> full = texts(desk.menus.shown);
    BOOST_TEST(full[1] == "paste");
    BOOST_TEST((find(desk.menus.shown, 63 * 65536 + 5)->flags & PX_MenuFlag::kChecked) != 0u);
    BOOST_TEST((find(desk.menus.shown, 60 * 65536 + 5)->flags & PX_MenuFlag::kChecked) == 0u);
    for (const int32_t item : {70, 71, 72, 73, 100, 111, 117})
        BOOST_TEST(find(desk.menus.shown, item * 65536 + 5) != nullptr, "item " << item);
    BOOST_TEST(std::string(find(desk.menus.shown, 117 * 65536 + 5)->text) == "128");

    // Through the view manager: "reset" on the right button.
    desk.set({0.5f, 0.5f, 0.5f});
    desk.menus.choice = Step::kReset * 65536 + 5;
    const int32_t groups = desk.viewMan->getUndoGroupCount();
    BOOST_TEST(!desk.editor->handleMouseDown({20, 20}, PX_Modifier::kRightButton));
    for (int32_t i = 0; i < 128; ++i)
        BOOST_TEST_REQUIRE(desk.editor->steps[i] ==
                           (desk.editor->selected[i] ? 0.0f : desk.editor->backup[i]));
    BOOST_TEST(desk.viewMan->getUndoGroupCount() == groups + 1);
    BOOST_TEST(desk.viewMan->getOpenUndoGroup() == nullptr);
}

// "copy" on 8 steps, "paste" on 16: the 8 values, then zeros. The alternative-draw items set the
// class-wide mode; the design command 1 of this kind only redraws.
BOOST_AUTO_TEST_CASE(copy_and_paste_across_counts) {
    MenuDesk desk(8);
    desk.set({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.9f});
    desk.run(Step::kCopy);
    BOOST_TEST(Step::isClipboardFilled());
    desk.seqBridge.arrive(desk.seqBridge.count, 16);
    desk.set(std::vector<float>(16, -0.5f));
    desk.run(Step::kPaste);
    BOOST_TEST(same(desk.row(16), {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0, 0, 0, 0, 0, 0, 0, 0}));
    BOOST_TEST(same(desk.sent(16), desk.row(16)));

    desk.run(Step::kAltDrawFirst + Step::kFine);
    BOOST_TEST(Step::getAltDrawMode() == Step::kFine);
    const std::vector<float> before = desk.row(128);
    BOOST_TEST(desk.run(1, PX_MenuFlag::kDesignOwner));
    BOOST_TEST(desk.row(128) == before);
}

// Shapes over n steps; the hidden steps repeat the row; one step takes each shape's start.
BOOST_AUTO_TEST_CASE(shapes_fill_the_row_and_repeat_it) {
    const struct {
        int32_t count;
        int32_t shape;
        std::vector<float> row;
    } cases[] = {
        {5, 0, {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}},
        {4, 1, {-1.0f, 0.0f, 1.0f, 0.0f}},
        {4, 2, {0.0f, 1.0f, 0.0f, -1.0f}},
        {4, 3, {-1.0f, 0.0f, 1.0f, 0.0f}},
        {5, 4, {-1.0f, 0.0f, 0.41421354f, 0.73205078f, 1.0f}},
        {5, 5, {-1.0f, -0.875f, -0.5f, 0.125f, 1.0f}},
        {1, 0, {-1.0f}},
        {1, 4, {-1.0f}},
        {1, 5, {-1.0f}},
        {1, 2, {0.0f}},
    };
    for (const auto& c : cases) {
        MenuDesk desk(c.count);
        desk.run(Step::kShapeFirst + c.shape);
        BOOST_TEST(same(desk.row(c.count), c.row), "shape " << c.shape << " on " << c.count);
        for (int32_t i = c.count; i < 128; ++i)
            BOOST_TEST_REQUIRE(desk.editor->steps[i] == desk.editor->steps[i % c.count]);
    }
}

// The row transformations on small rows, each with and without a selection where it counts.
BOOST_AUTO_TEST_CASE(transformations_of_the_row) {
    struct Case {
        const char* name;
        int32_t count;
        std::vector<float> start;
        std::vector<int32_t> selection;
        int32_t item;
        std::vector<float> row;
    };
    const std::vector<Case> cases = {
        {"quantise 4", 4, {0.3f, -0.9f, 1.0f, -1.0f}, {}, Step::kQuantiseFirst, {0.25f, -1.0f, 1.0f, -1.0f}},
        {"quantise ignores the selection", 2, {0.3f, 0.3f}, {0}, Step::kQuantiseFirst, {0.25f, 0.25f}},
        {"quantise 24", 1, {0.3f}, {}, Step::kQuantiseFirst + 5, {31.0f / 24.0f - 1.0f}},
        {"normalize", 4, {0.0f, 0.25f, 0.5f, 0.1f}, {}, Step::kNormalize, {-1.0f, 0.0f, 1.0f, -0.6f}},
        {"make unipolar", 4, {0.0f, 0.25f, 0.5f, 0.1f}, {}, Step::kUnipolar, {0.0f, 0.5f, 1.0f, 0.2f}},
        {"normalize selected",
         4,
         {0.0f, 0.25f, 0.5f, 0.1f},
         {1, 3},
         Step::kNormalize,
         {0.0f, 1.0f, 0.5f, -1.0f}},
        {"normalize nothing below n",
         4,
         {0.0f, 0.25f, 0.5f, 0.1f},
         {20},
         Step::kNormalize,
         {0.0f, 0.25f, 0.5f, 0.1f}},
        {"invert selected", 3, {0.5f, 0.5f, 0.5f}, {1}, Step::kInvert, {0.5f, -0.5f, 0.5f}},
        {"reset", 3, {0.5f, 0.5f, 0.5f}, {}, Step::kReset, {0.0f, 0.0f, 0.0f}},
        {"reverse", 4, {0.1f, 0.2f, 0.3f, 0.4f}, {}, Step::kReverse, {0.4f, 0.3f, 0.2f, 0.1f}},
        {"reverse a scattered selection",
         10,
         {0, 0, 0.2f, 0, 0, 0.5f, 0, 0, 0, 0.9f},
         {2, 5, 9},
         Step::kReverse,
         {0, 0, 0.9f, 0, 0, 0.5f, 0, 0, 0, 0.2f}},
        {"straighten", 4, {-1.0f, 0.9f, 0.9f, 0.5f}, {}, Step::kStraighten, {-1.0f, -0.5f, 0.0f, 0.5f}},
        {"straighten two selected",
         8,
         {0, 0, 0, -0.5f, 0.9f, 0.9f, 0.5f, 0},
         {3, 6},
         Step::kStraighten,
         {0, 0, 0, -0.5f, 0.9f, 0.9f, 0.5f, 0}},
        {"straighten three selected",
         8,
         {0, 0, 0, -0.5f, 0.9f, 0.9f, 0.5f, 0},
         {3, 4, 6},
         Step::kStraighten,
         {0, 0, 0, -0.5f, 0.0f, 0.9f, 0.5f, 0}},
        {"straighten one selected",
         4,
         {0.3f, 0.7f, 0.1f, 0.2f},
         {2},
         Step::kStraighten,
         {0.3f, 0.7f, 0.1f, 0.2f}},
    };
    for (const Case& c : cases) {
        MenuDesk desk(c.count);
        desk.set(c.start);
        for (const int32_t i : c.selection) desk.select({i});
        desk.run(c.item);
        BOOST_TEST(same(desk.row(c.count), c.row), c.name);
        BOOST_TEST(same(desk.sent(c.count), c.row), c.name);
    }
}

// "soften" mixes each of steps 1..126 with its neighbours as they were; "randomize" adds the
// generator's -0.5..0.5 to all 128 and keeps them in range, unselected steps back at their values.
BOOST_AUTO_TEST_CASE(soften_and_randomize) {
    MenuDesk desk(4);
    std::vector<float> start(128);
    for (int32_t i = 0; i < 128; ++i) start[static_cast<std::size_t>(i)] = i % 2 ? 0.9f : -0.4f;
    desk.set(start);
    desk.run(Step::kSoften);
    BOOST_TEST(desk.editor->steps[0] == -0.4f);
    BOOST_TEST(desk.editor->steps[127] == 0.9f);
    for (const int32_t i : {1, 2, 126})
        BOOST_TEST(std::fabs(desk.editor->steps[i] -
                             (0.2f * (start[i - 1] + start[i + 1]) + 0.6f * start[i])) < 1e-6f);

    desk.set(start);
    desk.select({1, 3});
    randomFloatSeed(3, 4);
    desk.run(Step::kRandomize);
    randomFloatSeed(3, 4);
    for (int32_t i = 0; i < 128; ++i) {
        const float moved =
            std::clamp(start[static_cast<std::size_t>(i)] + randomFloat(-0.5f, 0.5f), -1.0f, 1.0f);
        BOOST_TEST_REQUIRE(desk.editor->steps[i] ==
                           (i == 1 || i == 3 ? moved : start[static_cast<std::size_t>(i)]));
    }
}

// The selection commands: every k-th, invert, rotate left and right within the row, deselect.
BOOST_AUTO_TEST_CASE(selection_commands) {
    MenuDesk desk(8);
    desk.run(Step::kSelectEveryFirst + 1);
    BOOST_TEST(desk.editor->selectionActive);
    std::vector<int32_t> flags(desk.editor->selected, desk.editor->selected + 8);
    BOOST_TEST(flags == (std::vector<int32_t>{1, 0, 0, 1, 0, 0, 1, 0}), boost::test_tools::per_element());
    desk.run(Step::kSelectionLeft);
    flags.assign(desk.editor->selected, desk.editor->selected + 8);
    BOOST_TEST(flags == (std::vector<int32_t>{0, 0, 1, 0, 0, 1, 0, 1}), boost::test_tools::per_element());
    desk.run(Step::kSelectionRight);
    desk.run(Step::kSelectionRight);
    flags.assign(desk.editor->selected, desk.editor->selected + 8);
    BOOST_TEST(flags == (std::vector<int32_t>{0, 1, 0, 0, 1, 0, 0, 1}), boost::test_tools::per_element());
    desk.editor->selected[9] = 1; // beyond the row: untouched by the row's commands
    desk.run(Step::kInvertSelection);
    flags.assign(desk.editor->selected, desk.editor->selected + 10);
    BOOST_TEST(flags == (std::vector<int32_t>{1, 0, 1, 1, 0, 1, 1, 0, 0, 1}),
               boost::test_tools::per_element());
    desk.run(Step::kDeselectAll);
    BOOST_TEST(!desk.editor->selectionActive);
    BOOST_TEST(desk.editor->selected[2] == 0);
    BOOST_TEST(desk.editor->selected[9] == 1);
}

// The undo ending: a "Change Parameter" step for "Steps" is pushed before the change, even when the
// command changes nothing ("normalize" on equal values), and then dropped as every unchanged step
// is when its group closes; "straighten" on one step pushes nothing. A count item pushes the step
// of "NumSteps" and sends the list index.
BOOST_AUTO_TEST_CASE(commands_push_their_undo_steps) {
    PX_Test::LogCapture log;
    MenuDesk desk(4);
    desk.set({0.2f, 0.2f, 0.2f, 0.2f});
    desk.run(Step::kNormalize);
    const PX_UndoObject* open = desk.viewMan->getOpenUndoGroup();
    BOOST_TEST_REQUIRE(open != nullptr);
    BOOST_TEST(std::string(open->getName()) == "Change Parameter");
    BOOST_TEST(same(desk.row(4), {0.2f, 0.2f, 0.2f, 0.2f}));
    desk.viewMan->closeUndoGroup();
    BOOST_TEST(GuiKit::countLines(log, "undoObject Change Parameter reports invalid!") == 1);

    desk.seqBridge.arrive(desk.seqBridge.count, 1);
    desk.seqBridge.writes.clear();
    desk.run(Step::kStraighten);
    BOOST_TEST(desk.viewMan->getOpenUndoGroup() == nullptr);
    BOOST_TEST(desk.seqBridge.writes.empty());

    desk.bind(desk.editor, Step::kNumStepsPort, desk.seqBridge.numSteps);
    const int32_t groups = desk.viewMan->getUndoGroupCount();
    desk.run(Step::kCountFirst + 12);
    BOOST_TEST(desk.seqBridge.value(desk.seqBridge.numSteps) == 12.0f);
    BOOST_TEST(desk.editor->n == 24);
    desk.viewMan->closeUndoGroup();
    BOOST_TEST(desk.viewMan->getUndoGroupCount() == groups + 1);
}

BOOST_AUTO_TEST_SUITE_END()
