// The tree graph: rows and scrolling, the eye painting hiding and showing over rows, selection,
// moving a control among its siblings, stepping up and down, forgetting controls that go away,
// its registry row, and its rows as a picture.
#include "tests/gui/UndoTestKit.h"

#include "PX_View/core/PX_View_TreeGraph.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/render/PX_Colour.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

using ControlKit::Box;

namespace {

constexpr float kLeft = 10, kTop = 20, kWidth = 200;

// A graph of 24 + 5 x 40 pixels at (10, 20) listing the seven children "a" to "g" of a pane.
struct Graph {
    ControlKit::Desk desk;
    Box* root = desk.top({0, 0, 400, 300}, "root");
    Box* pane = desk.child(root, {300, 0, 100, 280}, "pane");
    std::vector<Box*> kids;
    PX_View_TreeGraph* graph = nullptr;

    Graph() {
        for (int32_t i = 0; i < 7; ++i) {
            const std::string kidName(1, static_cast<char>('a' + i));
            auto* kid =
                new Box(desk.viewMan.get(), {300, 40.0f * static_cast<float>(i), 100, 30}, kidName.c_str());
            kid->visible = true;
            pane->addControl(kid, -1, false);
            kids.push_back(kid);
        }
        const PX_Rect area{kLeft, kTop, kWidth, 224};
        graph = new PX_View_TreeGraph(desk.viewMan.get(), &area);
        root->addControl(graph, -1, false);
        graph->showChildrenOf(pane);
    }
    // The window point of row i (0 the first row under the header) at x from the graph's left.
    static PX_Point row(int32_t i, float x = 100, float within = 20) {
        return {kLeft + x, kTop + 24 + 40.0f * static_cast<float>(i) + within};
    }
    std::string order() const {
        std::string names;
        for (PX_Tree* c = pane->firstChild; c; c = c->next) names += c->getName();
        return names;
    }
};

bool hidden(const PX_ViewControl* control) {
    return (control->getFlags() & PX_ControlFlag::kHiddenStrict) != 0;
}

// A graphic of its own size that fills its rectangle with its colour.
class Swatch : public PX_Graphic {
public:
    Swatch(PX_ViewMan* viewManager, const char* graphicName, uint32_t rgba)
        : PX_Graphic(viewManager, 0), rgba(rgba) {
        setName(graphicName);
        setWidth(16);
        setHeight(16);
    }
    const char* getTypeName() override { return "swatch"; }
    void draw(PX_Context* context, const PX_Rect& rect, float, float, float, PX_Colour*,
              PX_Colour*) override {
        context->setPaintColour(rgba);
        context->fillRect({rect.x + 2, rect.y + 2, rect.w - 4, rect.h - 4});
    }
    uint32_t rgba;
};

} // namespace

BOOST_AUTO_TEST_SUITE(TreeGraph)

// 24 + 5 x 40 pixels show five rows; with seven children the scroll stops at 2, and the wheel
// never takes it below 0.
BOOST_AUTO_TEST_CASE(rows_and_scrolling) {
    Graph g;
    BOOST_TEST(g.graph->getRowCount() == 5);
    int32_t depth = -1;
    BOOST_TEST(g.graph->getRowControl(0, &depth) == g.kids[0]);
    BOOST_TEST(depth == 0);
    BOOST_TEST(g.graph->getRowControl(4 * 40 + 39, nullptr) == g.kids[4]);
    BOOST_TEST(!g.graph->getRowControl(5 * 40, nullptr)); // past the rows
    g.graph->mouseWheel(1, 0);
    BOOST_TEST(g.graph->scroll == 0);
    for (int32_t i = 0; i < 5; ++i) g.graph->mouseWheel(-1, 0);
    BOOST_TEST(g.graph->scroll == 2);
    BOOST_TEST(g.graph->getRowControl(0, nullptr) == g.kids[2]);
    BOOST_TEST(g.graph->getRowControl(4 * 40, nullptr) == g.kids[6]);
    g.graph->scroll = 10;
    BOOST_TEST(g.graph->getRowControl(0, nullptr) == g.kids[2]);
    BOOST_TEST(g.graph->scroll == 2);
    // Children that are not visible are not listed; with fewer children than rows the scroll is 0
    // and the rows past the last child are empty.
    g.kids[0]->visible = false;
    g.kids[3]->visible = false;
    BOOST_TEST(g.graph->getRowControl(0, nullptr) == g.kids[1]);
    BOOST_TEST(g.graph->scroll == 0);
    BOOST_TEST(g.graph->getRowControl(4 * 40, nullptr) == g.kids[6]);
    g.kids[1]->visible = false;
    BOOST_TEST(!g.graph->getRowControl(4 * 40, nullptr));
    // A graph lower than its header shows no rows.
    g.graph->getBoundsRef().h = 20;
    BOOST_TEST(g.graph->getRowCount() == 0);
    BOOST_TEST(!g.graph->getRowControl(0, nullptr));
}

// Without a shown parent the graph lists the siblings of the first selected control, else the
// children of the design root.
BOOST_AUTO_TEST_CASE(the_shown_parent_by_default) {
    UndoKit::Desk desk;
    Box* pane = desk.child({0, 0, 100, 100}, "pane");
    Box* inner = new Box(desk.viewMan.get(), {0, 0, 10, 10}, "inner");
    pane->addControl(inner, -1, false);
    const PX_Rect area{kLeft, kTop, kWidth, 224};
    auto* graph = new PX_View_TreeGraph(desk.viewMan.get(), &area);
    desk.root->addControl(graph, -1, false);
    BOOST_TEST(!graph->getRowControl(0, nullptr)); // no design root, no selection
    desk.viewMan->setDesignRoot(desk.root);
    BOOST_TEST(graph->getRowControl(0, nullptr) == pane);
    BOOST_TEST(graph->shownParent == desk.root);
    graph->showChildrenOf(nullptr);
    desk.viewMan->selectControl(inner, true);
    BOOST_TEST(graph->getRowControl(0, nullptr) == inner);
    BOOST_TEST(graph->shownParent == pane);
}

// A click on the eye hides a control and a drag over four more rows hides them too; starting on
// a hidden one shows them.
BOOST_AUTO_TEST_CASE(the_eye_paints_over_rows) {
    Graph g;
    BOOST_TEST(g.graph->mouseDown(Graph::row(0, 10), 0));
    BOOST_TEST(g.graph->paintMode == PX_View_TreeGraph::kHide);
    for (int32_t i = 1; i < 5; ++i) g.graph->mouseDrag(Graph::row(i, 10));
    g.graph->mouseUp(Graph::row(4, 10));
    for (int32_t i = 0; i < 5; ++i) BOOST_TEST(hidden(g.kids[static_cast<std::size_t>(i)]), i);
    BOOST_TEST(!hidden(g.kids[5]));
    // Hidden controls stay listed; the eye on one of them shows them again.
    BOOST_TEST(g.graph->mouseDown(Graph::row(0, 10), 0));
    BOOST_TEST(g.graph->paintMode == PX_View_TreeGraph::kShow);
    for (int32_t i = 1; i < 5; ++i) g.graph->mouseDrag(Graph::row(i, 200 - 1));
    for (int32_t i = 0; i < 5; ++i) BOOST_TEST(!hidden(g.kids[static_cast<std::size_t>(i)]), i);
    // A drag beside the graph does nothing.
    g.graph->mouseDown(Graph::row(0, 10), 0);
    g.graph->mouseDrag(Graph::row(1, kWidth + 5));
    BOOST_TEST(!hidden(g.kids[1]));
}

// A click selects (the rest of the selection goes), with shift it adds; shift on a selected one
// deselects, and a drag carries selecting or deselecting over further rows.
BOOST_AUTO_TEST_CASE(clicks_and_drags_select) {
    Graph g;
    g.desk.viewMan->selectControl(g.kids[6], true);
    BOOST_TEST(g.graph->mouseDown(Graph::row(0), 0));
    BOOST_TEST(g.kids[0]->isSelected());
    BOOST_TEST(!g.kids[6]->isSelected());
    BOOST_TEST(g.graph->paintMode == PX_View_TreeGraph::kMove);
    BOOST_TEST(g.graph->draggedControl == g.kids[0]);
    g.graph->mouseUp(Graph::row(0));

    PX_Test::LogCapture log;
    BOOST_TEST(g.graph->mouseDown(Graph::row(1), PX_Modifier::kShift));
    BOOST_TEST(g.graph->paintMode == PX_View_TreeGraph::kSelect);
    BOOST_TEST(!g.graph->draggedControl);
    g.graph->mouseDrag(Graph::row(2));
    g.graph->mouseDrag(Graph::row(2));
    g.graph->mouseUp(Graph::row(2));
    for (std::size_t i : {0u, 1u, 2u}) BOOST_TEST(g.kids[i]->isSelected(), i);
    BOOST_TEST(log.contains("TOUCH b"));
    BOOST_TEST(GuiKit::countLines(log, "yep") == 1);

    BOOST_TEST(g.graph->mouseDown(Graph::row(1), PX_Modifier::kShift));
    BOOST_TEST(g.graph->paintMode == PX_View_TreeGraph::kDeselect);
    BOOST_TEST(!g.kids[1]->isSelected());
}

// A move over the upper half of a row inserts before that control, over the lower half after it;
// released on the dragged control itself it changes nothing.
BOOST_AUTO_TEST_CASE(dragging_moves_among_siblings) {
    struct Case {
        int32_t row;
        float within;
        const char* order;
        const char* log;
    };
    const Case cases[] = {
        {3, 10, "bcadefg", "inserting before d"},
        {3, 30, "bcdaefg", "inserting after d"},
        {0, 30, "abcdefg", "on same!"},
        {2, 5, "bcdaefg", "inserting before e"}, // the rows are scrolled by 2 after the drag
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.log) {
            Graph g;
            PX_Test::LogCapture log;
            BOOST_TEST(g.graph->mouseDown(Graph::row(0), 0));
            if (std::string(c.log) == "inserting before e") {
                // Dragging below the last row scrolls down, one row per step.
                g.graph->mouseDrag({kLeft + 100, kTop + 24 + 5 * 40 + 5});
                g.graph->mouseDrag({kLeft + 100, kTop + 24 + 5 * 40 + 5});
                BOOST_TEST(g.graph->scroll == 2);
            }
            g.graph->mouseDrag(Graph::row(c.row, 100, c.within));
            BOOST_TEST(g.graph->dragY == Graph::row(c.row, 100, c.within).y);
            g.graph->mouseUp(Graph::row(c.row, 100, c.within));
            BOOST_TEST(g.order() == c.order);
            BOOST_TEST(log.contains(c.log));
            BOOST_TEST(!g.graph->draggedControl);
            BOOST_TEST(g.graph->paintMode == PX_View_TreeGraph::kHide);
        }
    }
}

// "> 3" for a control with three children; a click on the right end of its row lists them, a
// click on the header steps back up.
BOOST_AUTO_TEST_CASE(stepping_down_and_up) {
    Graph g;
    for (int32_t i = 0; i < 3; ++i) {
        auto* grandchild = new Box(g.desk.viewMan.get(), {300, 0, 10, 10}, "inner");
        grandchild->visible = true;
        g.kids[1]->addControl(grandchild, -1, false);
    }
    ControlKit::RecordingContext context;
    g.graph->draw(&context);
    // Five rows are drawn, as many as the clicks reach.
    int32_t names = 0;
    for (const std::string& call : context.calls)
        if (call.rfind("text '", 0) == 0 && call.size() > 7 && call[7] == '\'') ++names;
    BOOST_TEST(names == 5);
    int32_t counts = 0;
    for (const std::string& call : context.calls)
        if (call.rfind("text '> ", 0) == 0) {
            ++counts;
            BOOST_TEST(call.rfind("text '> 3'", 0) == 0);
        }
    BOOST_TEST(counts == 1);
    BOOST_TEST(g.graph->mouseDown(Graph::row(1, kWidth - 5), 0));
    BOOST_TEST(g.graph->shownParent == g.kids[1]);
    BOOST_TEST(g.graph->getRowControl(0, nullptr)->getName() == std::string("inner"));
    // No step down into a control without children: the click selects it.
    g.graph->showChildrenOf(g.pane);
    BOOST_TEST(g.graph->mouseDown(Graph::row(0, kWidth - 5), 0));
    BOOST_TEST(g.graph->shownParent == g.pane);
    BOOST_TEST(g.kids[0]->isSelected());
    g.graph->mouseUp(Graph::row(0, kWidth - 5));
    BOOST_TEST(!g.graph->mouseDown({kLeft + 50, kTop + 5}, 0));
    BOOST_TEST(g.graph->shownParent == g.root);
}

// A deleted shown parent or dragged control is forgotten (message 31): nothing is touched after
// it is gone.
BOOST_AUTO_TEST_CASE(controls_that_go_are_forgotten) {
    Graph g;
    // A control deleted in design mode goes when its step leaves the undo history.
    const auto deleteForGood = [&g](PX_ViewControl* control) {
        g.desk.viewMan->selectControl(nullptr, false);
        g.desk.viewMan->selectControl(control, true);
        control->deleteControl();
        g.desk.viewMan->closeUndoGroup();
        g.desk.viewMan->flushUndoHistory();
    };
    BOOST_TEST(g.graph->mouseDown(Graph::row(2), 0));
    BOOST_TEST(g.graph->draggedControl == g.kids[2]);
    deleteForGood(g.kids[2]);
    BOOST_TEST(g.order() == "abdefg");
    BOOST_TEST(!g.graph->draggedControl);
    BOOST_TEST(g.graph->paintMode == PX_View_TreeGraph::kHide);
    g.graph->mouseDrag(Graph::row(3));
    g.graph->mouseUp(Graph::row(3));
    BOOST_TEST(g.order() == "abdefg");

    g.graph->mouseWheel(-1, 0);
    deleteForGood(g.pane);
    BOOST_TEST(!g.graph->shownParent);
    BOOST_TEST(g.graph->scroll == 0);
    ControlKit::RecordingContext context;
    g.graph->draw(&context); // nothing to list: no design root, no selection
    BOOST_TEST(!g.graph->mouseDown(Graph::row(0), 0));
}

// The registry makes it by its type name.
BOOST_AUTO_TEST_CASE(made_by_its_type_name) {
    ControlKit::Desk desk;
    PX_ViewControl* made = desk.viewMan->createControl("TreeGraph", nullptr);
    BOOST_TEST_REQUIRE(made);
    auto* graph = dynamic_cast<PX_View_TreeGraph*>(made);
    BOOST_TEST(graph);
    BOOST_TEST(std::string(made->getName()).rfind("TreeGraph ", 0) == 0);
    BOOST_TEST((made->bounds.w == 24 && made->bounds.h == 24));
    BOOST_TEST(std::string(made->getPrototype()->name) == "TreeGraph");
    BOOST_TEST(std::string(made->getColourName(3)) == "Cell back");
    BOOST_TEST((graph->rowHeight == 40 && graph->headerHeight == 24 && graph->scroll == 0));
    delete made;
}

// The rows as the editor draws them: eye (or the empty mark of a hidden control), type icon,
// thumbnail, parameter text with the name below, child count, the selected cell, and the band of
// a move.
BOOST_AUTO_TEST_CASE(rows_picture) {
    Graph g;
    g.desk.viewMan->addGraphic(new Swatch(g.desk.viewMan.get(), "eye", 0x2060C0FFu));
    g.desk.viewMan->addGraphic(new Swatch(g.desk.viewMan.get(), "empty", 0xC0C0C0FFu));
    g.desk.viewMan->addGraphic(new Swatch(g.desk.viewMan.get(), "GUI_ItemIcon", 0xE08020FFu));
    g.desk.viewMan->addGraphic(new Swatch(g.desk.viewMan.get(), "GUI_ItemIconBox", 0x20A040FFu));
    auto colour = [&](const char* colourName, uint32_t rgba) {
        auto* made = new PX_Colour(g.desk.viewMan.get(), colourName, rgba);
        g.desk.viewMan->addColour(made);
        return made;
    };
    g.graph->setColour(colour("graph back", 0xF4F4F0FFu), 0);
    g.graph->setColour(colour("graph border", 0x808080FFu), 1);
    g.graph->setColour(colour("graph text", 0x202020FFu), 2);
    g.graph->setColour(colour("graph cell", 0xFFFFFFFFu), 3);
    g.graph->setColour(colour("graph selected", 0xB0D0FFFFu), 4);
    g.kids[1]->typed = false; // no type of its own: the plain icon
    g.kids[2]->setFlags(PX_ControlFlag::kHiddenStrict, true);
    g.kids[3]->typeMask |= PX_ControlType::kSurface;
    g.kids[0]->connectParameter("Value", "Tape", "Drive", nullptr);
    for (int32_t i = 0; i < 3; ++i) {
        auto* inner = new Box(g.desk.viewMan.get(), {300, 0, 10, 10}, "inner");
        g.kids[4]->addControl(inner, -1, false);
    }
    BOOST_TEST(g.graph->mouseDown(Graph::row(1), 0)); // selects "b" and starts a move
    g.graph->mouseDrag(Graph::row(3, 100, 12));
    PX_AGG_Context context(220, 250);
    context.setPaintColour(0xFFFFFFFFu);
    context.fillRect({0, 0, 220, 250});
    g.graph->draw(&context);
    GuiKit::checkGoldenPicture("tree_graph_rows", context);
    BOOST_TEST(
        context.getPixel(static_cast<int32_t>(kLeft) + 10, static_cast<int32_t>(kTop) + 24 + 40 + 20).b ==
        0xC0);
}

BOOST_AUTO_TEST_SUITE_END()
