#include "tests/gui/ControlFixture.h"

#include <boost/test/unit_test.hpp>

using ControlKit::Box;
using ControlKit::Desk;

namespace {

bool same(const PX_Rect& a, const PX_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

std::string text(const PX_Rect& r) {
    return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.w) + " " +
           std::to_string(r.h);
}

// A root of 400 x 400 holding a pane at (10, 10) with a knob at (20, 20), both 100 and 20 square.
struct Nest {
    Desk desk;
    Box* root = desk.top({0, 0, 400, 400}, "Root");
    Box* pane = desk.child(root, {10, 10, 100, 100}, "Pane");
    Box* knob = desk.child(pane, {20, 20, 20, 20}, "Knob");
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_ViewControl_geometry)

// Positive amounts grow the rectangle, negative ones shrink it to at least 6 on each side.
BOOST_AUTO_TEST_CASE(inset_grows_and_shrinks_to_a_minimum_side_of_six) {
    struct Case {
        float left, top, right, bottom;
        PX_Rect expected;
    };
    const Case cases[] = {
        {2, 2, 2, 2, {18, 28, 14, 14}},
        {-3, -3, -3, -3, {23, 33, 6, 6}},
        {-1, 0, -1, 0, {21, 30, 8, 10}},
        {0, 0, -20, -20, {20, 30, 6, 6}},
    };
    for (const Case& c : cases) {
        Desk desk;
        Box* box = desk.top({20, 30, 10, 10}, "Box");
        box->inset(c.left, c.top, c.right, c.bottom, false);
        BOOST_TEST(same(box->getBounds(), c.expected), text(box->getBounds()));
        BOOST_TEST(box->layouts == 1);
    }
}

// With construction history on, an inset master makes its clones follow (unless a clone is
// selected); masters that name each other follow once each.
BOOST_AUTO_TEST_CASE(clones_follow_their_master_once) {
    Desk desk;
    Box* master = desk.top({0, 0, 10, 10}, "Master");
    Box* clone = desk.top({50, 0, 10, 10}, "Clone");
    Box* other = desk.top({100, 0, 10, 10}, "Other");
    clone->setDesignMaster(master);
    master->inset(1, 1, 1, 1, false);
    BOOST_TEST(same(clone->getBounds(), {49, -1, 12, 12}));
    BOOST_TEST(same(other->getBounds(), {100, 0, 10, 10}));

    clone->setFlags(PX_ControlFlag::kSelected, true);
    master->inset(1, 1, 1, 1, false);
    BOOST_TEST(same(clone->getBounds(), {49, -1, 12, 12}));
    clone->setFlags(PX_ControlFlag::kSelected, false);

    master->setDesignMaster(clone);
    master->inset(1, 1, 1, 1, false);
    BOOST_TEST(same(master->getBounds(), {-3, -3, 16, 16})); // once, not again through the clone
    BOOST_TEST(same(clone->getBounds(), {48, -2, 14, 14}));

    desk.viewMan->setConstructionHistory(false);
    master->inset(1, 1, 1, 1, false);
    BOOST_TEST(same(clone->getBounds(), {48, -2, 14, 14}));
}

// Scaling a pane by 2 doubles each child's distance from the pane's origin, down the subtree.
BOOST_AUTO_TEST_CASE(scale_doubles_the_distances_of_the_children) {
    Desk desk;
    Box* pane = desk.top({10, 10, 100, 100}, "Pane");
    Box* child = desk.child(pane, {30, 40, 10, 10}, "Child");
    Box* grandChild = desk.child(child, {35, 45, 2, 2}, "Grandchild");
    Box* sibling = desk.top({300, 300, 10, 10}, "Sibling");
    pane->scale(2, 2, false, false);
    BOOST_TEST(same(pane->getBounds(), {10, 10, 200, 200}));
    BOOST_TEST(same(child->getBounds(), {50, 70, 20, 20}));
    BOOST_TEST(same(grandChild->getBounds(), {60, 80, 4, 4}));
    BOOST_TEST(same(sibling->getBounds(), {300, 300, 10, 10}));
}

// A subtree built with positions relative to its parents becomes absolute when it is added with
// the offset switch; moveBy carries the subtree, the later siblings and the selection along and
// redraws the old and the new place.
BOOST_AUTO_TEST_CASE(moves_carry_subtrees_siblings_and_selection) {
    Desk desk;
    Box* root = desk.top({100, 200, 300, 300}, "Root");
    auto* group = new Box(desk.viewMan.get(), {10, 20, 50, 50}, "Group");
    auto* inner = new Box(desk.viewMan.get(), {5, 5, 10, 10}, "Inner");
    group->addControl(inner, -1, false);
    root->addControl(group, 0x3, true);
    BOOST_TEST(same(group->getBounds(), {110, 220, 50, 50}));
    BOOST_TEST(same(inner->getBounds(), {115, 225, 10, 10}));
    BOOST_TEST(group->getRelativeX() == 10.0f);
    BOOST_TEST(inner->getRelativeY() == 5.0f);
    BOOST_TEST(group->getLayerMask() == 0x3);
    BOOST_TEST(group->host == desk.viewMan->getObjectHost());

    Box* later = desk.child(root, {300, 300, 10, 10}, "Later");
    Box* selectedElsewhere = desk.top({0, 0, 5, 5}, "Elsewhere");
    group->setFlags(PX_ControlFlag::kSelected, true);
    group->nextSelected = selectedElsewhere;
    selectedElsewhere->setFlags(PX_ControlFlag::kSelected, true);
    desk.viewMan->dirty.clear();
    group->moveBy(1, 2, true, true);
    BOOST_TEST(same(group->getBounds(), {111, 222, 50, 50}));
    BOOST_TEST(same(inner->getBounds(), {116, 227, 10, 10}));
    BOOST_TEST(same(later->getBounds(), {301, 302, 10, 10}));
    BOOST_TEST(same(selectedElsewhere->getBounds(), {1, 2, 5, 5}));
    bool oldPlace = false, newPlace = false;
    for (const PX_Rect& r : desk.viewMan->dirty) {
        oldPlace = oldPlace || same(r, {110, 220, 50, 50});
        newPlace = newPlace || same(r, {111, 222, 50, 50});
    }
    BOOST_TEST(oldPlace);
    BOOST_TEST(newPlace);

    group->moveTo({0, 0}, false);
    BOOST_TEST(same(inner->getBounds(), {5, 5, 10, 10}));
    BOOST_TEST(same(later->getBounds(), {301, 302, 10, 10}));

    // Centred in both directions (alignment code 3 x 6 + 3).
    const PX_Rect frame{0, 0, 100, 60};
    group->alignInRect(&frame, 21, false);
    BOOST_TEST(same(group->getBounds(), {25, 5, 50, 50}));
    BOOST_TEST(same(inner->getBounds(), {30, 10, 10, 10}));
}

// Hiding a visible control redraws it before and after; showing one redraws it after. The mask
// decides which controls switch; the subtree follows whole; the selected bit goes.
BOOST_AUTO_TEST_CASE(visibility_follows_layers_and_redraws) {
    Desk desk;
    Box* root = desk.top({0, 0, 200, 200}, "Root");
    Box* first = desk.child(root, {10, 10, 20, 20}, "First", 0x1);
    Box* inner = desk.child(first, {12, 12, 5, 5}, "Inner", 0x4);
    Box* second = desk.child(root, {50, 10, 20, 20}, "Second", 0x2);
    first->setFlags(PX_ControlFlag::kSelected, true);

    desk.viewMan->dirty.clear();
    first->setVisible(false, 0x1, true);
    BOOST_TEST(!first->isVisible(false));
    BOOST_TEST(!inner->isVisible(false));
    BOOST_TEST(second->isVisible(false));
    BOOST_TEST(!first->isSelected());
    int32_t firstRedraws = 0;
    for (const PX_Rect& r : desk.viewMan->dirty) firstRedraws += same(r, {10, 10, 20, 20}) ? 1 : 0;
    BOOST_TEST(firstRedraws == 1); // the second invalidate finds it hidden

    desk.viewMan->dirty.clear();
    first->setVisible(true, 0x1, false);
    BOOST_TEST(inner->isVisible(false));
    BOOST_TEST(desk.viewMan->dirty.size() == 2u); // the inner control, then the first
    BOOST_TEST(same(desk.viewMan->dirty.back(), {10, 10, 20, 20}));

    second->setFlags(PX_ControlFlag::kHiddenStrict, true);
    BOOST_TEST(second->isVisible(false));
    BOOST_TEST(!second->isVisible(true));
}

// Total bounds cover the subtree in edit mode; visible bounds are cut to a clipping parent, and a
// child wholly outside it has none.
BOOST_AUTO_TEST_CASE(total_and_visible_bounds) {
    Desk desk;
    Box* pane = desk.top({0, 0, 100, 100}, "Pane");
    Box* across = desk.child(pane, {90, 90, 20, 20}, "Across");
    Box* outside = desk.child(pane, {200, 150, 10, 10}, "Outside");
    PX_Rect total;
    pane->getTotalBounds(&total, false);
    BOOST_TEST(same(total, {0, 0, 100, 100}));
    pane->setEditMode(true, false);
    pane->getTotalBounds(&total, false);
    BOOST_TEST(same(total, {0, 0, 210, 160}));
    BOOST_TEST(same(pane->getVisibleBounds(), {0, 0, 210, 160}));
    across->setEditMode(false, false);
    outside->setEditMode(false, false);

    BOOST_TEST(same(across->getVisibleBounds(), {90, 90, 20, 20}));
    pane->clipsChildrenFlag = true;
    BOOST_TEST(same(across->getVisibleBounds(), {90, 90, 10, 10}));
    BOOST_TEST(same(outside->getVisibleBounds(), {200, 150, 0, 0}));
    desk.viewMan->dirty.clear();
    outside->invalidate();
    BOOST_TEST(desk.viewMan->dirty.empty());
}

// The deepest control at a point, edges included; a child outside its parent is found only while
// the parent is in edit mode; an overlay on a higher level wins over a later plain sibling.
BOOST_AUTO_TEST_CASE(hit_tests_find_the_control_under_a_point) {
    Nest nest;
    Desk& desk = nest.desk;
    Box *root = nest.root, *pane = nest.pane, *knob = nest.knob;
    Box* stray = desk.child(pane, {300, 300, 10, 10}, "Stray");
    BOOST_TEST(root->getControlInPoint({40, 30}, false, nullptr) == knob); // right edge
    BOOST_TEST(root->getControlInPoint({40, 40}, false, nullptr) == knob); // bottom right corner
    BOOST_TEST(root->getControlInPoint({40.5f, 30}, false, nullptr) == pane);
    BOOST_TEST(root->getControlInPoint({500, 30}, false, nullptr) == nullptr);

    BOOST_TEST(root->getControlInPoint({305, 305}, false, nullptr) == root); // pane does not hold it
    pane->setEditMode(true, false);
    BOOST_TEST(root->getControlInPoint({305, 305}, false, nullptr) == stray);
    pane->setEditMode(false, false);

    knob->setFlags(PX_ControlFlag::kHiddenStrict, true);
    BOOST_TEST(root->getControlInPoint({30, 30}, false, nullptr) == pane);
    knob->setFlags(PX_ControlFlag::kHiddenStrict, false);

    // Two overlapping siblings: the later one, unless the earlier is an overlay above it.
    Box* under = desk.child(root, {150, 150, 50, 50}, "Under");
    Box* over = desk.child(root, {160, 160, 50, 50}, "Over");
    BOOST_TEST(root->getControlInPoint({170, 170}, false, nullptr) == over);
    under->setZLevel(40);
    desk.viewMan->overlayOrder = {under};
    BOOST_TEST(root->getControlInPoint({170, 170}, false, nullptr) == under);
    BOOST_TEST(root->getControlInPoint({205, 205}, false, nullptr) == over);

    PX_Test::LogCapture log;
    root->getControlInPoint({30, 30}, true, nullptr);
    BOOST_TEST(GuiKit::countLines(log, "getControlInPoint RELATIVE") >= 1);

    // The nearest earlier sibling holding the point.
    BOOST_TEST(over->getNextControlInPoint({170, 170}) == under);
    BOOST_TEST(under->getNextControlInPoint({170, 170}) == nullptr);
    BOOST_TEST(over->getNextControlInPoint({15, 15}) == pane);
}

// The first visible control in tree order meeting a rectangle, children before their parent,
// edges counting.
BOOST_AUTO_TEST_CASE(rectangle_search_prefers_children_and_counts_edges) {
    Nest nest;
    Box *pane = nest.pane, *knob = nest.knob;
    Box* far = nest.desk.child(nest.root, {200, 200, 10, 10}, "Far");
    const PX_Rect touching{40, 40, 5, 5};
    BOOST_TEST(pane->getControlInRect(&touching, false) == knob);
    const PX_Rect paneOnly{90, 90, 5, 5};
    BOOST_TEST(pane->getControlInRect(&paneOnly, false) == pane);
    const PX_Rect farOnly{205, 205, 50, 50};
    BOOST_TEST(pane->getControlInRect(&farOnly, false) == far);
    far->setFlags(PX_ControlFlag::kHiddenStrict, true);
    BOOST_TEST(pane->getControlInRect(&farOnly, false) == nullptr);
    PX_Test::LogCapture log;
    pane->getControlInRect(&touching, true);
    BOOST_TEST(GuiKit::countLines(log, "getControlInRect RELATIVE") >= 1);
}

// A colour index at the slot count is logged and ignored; a selected control hands a colour or a
// graphic to the whole selection by slot name; clones follow their master's slots.
BOOST_AUTO_TEST_CASE(slots_by_index_and_name) {
    Desk desk;
    Box* a = desk.top({0, 0, 10, 10}, "A");
    Box* b = desk.top({20, 0, 10, 10}, "B");
    Box* clone = desk.top({40, 0, 10, 10}, "Clone");
    PX_Colour* red = desk.viewMan->findColour("red");
    BOOST_TEST_REQUIRE(red);
    PX_Colour* before = a->getColour(1);
    {
        PX_Test::LogCapture log;
        a->setColour(red, 2);
        BOOST_TEST(GuiKit::countLines(log, "Error! Index out of bounds in PX_ViewControl::setColour(colour*, "
                                           "index). Call will be ignored. Still, please fix this!") == 1);
    }
    BOOST_TEST(a->getColour(1) == before);
    BOOST_TEST(a->getColour(2) == nullptr);
    BOOST_TEST(a->getColourName(2) == nullptr);
    BOOST_TEST(std::string(a->getColourName(1)) == "Frame");

    clone->setDesignMaster(a);
    a->setColour(red, 1);
    BOOST_TEST(a->getColour(1) == red);
    BOOST_TEST(clone->getColour(1) == red);
    BOOST_TEST(b->getColour(1) != red);

    // A selected control passes the colour to the selection list, from its head.
    PX_Colour* blue = desk.viewMan->findColour("blue");
    BOOST_TEST_REQUIRE(blue);
    a->setFlags(PX_ControlFlag::kSelected, true);
    b->setFlags(PX_ControlFlag::kSelected, true);
    desk.viewMan->setSelectionHead(b);
    b->nextSelected = a;
    a->setColour(blue, 0);
    BOOST_TEST(a->getColour(0) == blue);
    BOOST_TEST(b->getColour(0) == blue);
    BOOST_TEST(clone->getColour(0) != blue); // a change by name tells no clone

    BOOST_TEST(a->getGraphic(0) == nullptr);
    BOOST_TEST(a->getGraphic(1) == nullptr);
    BOOST_TEST(a->getGraphicName(1) == nullptr);
}

BOOST_AUTO_TEST_SUITE_END()
