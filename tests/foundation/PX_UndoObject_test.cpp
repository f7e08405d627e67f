/*
 * Checks how undo steps are walked and searched. Step logs each begin, end, undo and redo call
 * into g_calls, so a test can read back the order in which beginAll, endAll, undoAll and redoAll
 * reach a step, its children and its later siblings. History builds a sibling chain of groups with
 * chosen done flags for testing findLastDone and findFirstNotDone. Each case clears g_calls before
 * the calls it checks.
 */
#include "PlexarFrame/runtime/PX_UndoObject.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

namespace {

// Hook calls in the order they happen; cases compare it element by element, so both order and
// count matter.
std::vector<std::string> g_calls;

// A step that records its calls and reports a fixed validity from end.
class Step : public PX_UndoObject {
public:
    // valid defaults to true and is what end() returns, which lets a case make a group that is
    // valid, invalid or mixed.
    Step(const char* name, bool valid = true) : PX_UndoObject(name), valid_(valid) {}
    void begin() override { g_calls.push_back(std::string("begin ") + getName()); }
    bool end() override {
        g_calls.push_back(std::string("end ") + getName());
        return valid_;
    }
    void undo() override { g_calls.push_back(std::string("undo ") + getName()); }
    void redo() override { g_calls.push_back(std::string("redo ") + getName()); }

private:
    bool valid_;
};

// A history of groups G1..Gn, oldest first; G2 has the sub-steps G2a, G2b.
struct History {
    Step* first = nullptr;
    std::vector<Step*> groups;
    // done[i] sets the flag of group i+1. G1 becomes first, and each later group is appended as
    // its sibling, so first heads the whole chain.
    explicit History(std::vector<bool> done) {
        for (std::size_t i = 0; i < done.size(); ++i) {
            const std::string name = "G" + std::to_string(i + 1);
            Step* g = new Step(name.c_str());
            g->done = done[i] ? 1 : 0;
            groups.push_back(g);
            if (first)
                first->appendSibling(g);
            else
                first = g;
        }
        // Only G2 gets sub-steps, and only when there are at least two groups; a one-group history
        // has none.
        if (groups.size() > 1) {
            groups[1]->addChild(new Step("G2a"));
            groups[1]->addChild(new Step("G2b"));
        }
        // Cleared so that each case starts from an empty log, whatever building the chain
        // recorded.
        g_calls.clear();
    }
    // Only the head is deleted; every group and sub-step was linked under it.
    ~History() { delete first; }
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_UndoObject_suite)

BOOST_AUTO_TEST_CASE(a_new_step_is_named_and_done) {
    PX_UndoObject step("Change Parameter");
    BOOST_TEST(std::string(step.getName()) == "Change Parameter");
    BOOST_TEST(step.isDone());
    BOOST_TEST(step.getSerialNumber() == 0);
    BOOST_TEST(step.getViewMan() == nullptr);
    BOOST_TEST(step.getTypeMask() == 0x100400u);
    BOOST_TEST(!step.endAll(true)); // the base never counts as valid
}

// endAll(true) reaches "first" and its two children but not the sibling "later". The result is
// true because one of them, "second", is valid. With every step invalid the result is false.
BOOST_AUTO_TEST_CASE(a_group_is_valid_when_any_step_is) {
    Step* group = new Step("first", false);
    group->addChild(new Step("second", true));
    group->addChild(new Step("third", false));
    group->appendSibling(new Step("later", true));
    g_calls.clear();
    BOOST_TEST(group->endAll(true));
    BOOST_TEST(g_calls == (std::vector<std::string>{"end first", "end second", "end third"}),
               boost::test_tools::per_element());

    Step* invalid = new Step("only", false);
    invalid->addChild(new Step("sub", false));
    BOOST_TEST(!invalid->endAll(true));
    delete invalid;
    delete group;
}

// beginAll(true) on G2 stays within G2 and its sub-steps. undoAll(false) from G1 covers the whole
// chain, each step before its children and its children before the next sibling. It clears done on
// every step it reaches, sub-steps included. redoAll(true) sets done again only on G2, so G3 stays
// undone.
BOOST_AUTO_TEST_CASE(walkers_visit_step_then_children_then_later_steps) {
    History h({true, true, true});
    h.groups[1]->beginAll(true);
    BOOST_TEST(g_calls == (std::vector<std::string>{"begin G2", "begin G2a", "begin G2b"}),
               boost::test_tools::per_element());
    g_calls.clear();
    h.first->undoAll(false);
    BOOST_TEST(g_calls == (std::vector<std::string>{"undo G1", "undo G2", "undo G2a", "undo G2b", "undo G3"}),
               boost::test_tools::per_element());
    for (Step* g : h.groups) BOOST_TEST(!g->isDone());
    BOOST_TEST(!static_cast<PX_UndoObject*>(h.groups[1]->firstChild)->isDone());
    g_calls.clear();
    h.groups[1]->redoAll(true);
    BOOST_TEST(g_calls == (std::vector<std::string>{"redo G2", "redo G2a", "redo G2b"}),
               boost::test_tools::per_element());
    BOOST_TEST(h.groups[1]->isDone());
    BOOST_TEST(!h.groups[2]->isDone());
}

// With done, done, undone, undone, the boundary sits between G2 and G3; undoing G2 moves both
// searches back one group.
BOOST_AUTO_TEST_CASE(history_of_done_done_undone_undone) {
    History h({true, true, false, false});
    BOOST_TEST(h.first->findLastDone() == h.groups[1]);
    BOOST_TEST(h.first->findFirstNotDone() == h.groups[2]);

    h.first->findLastDone()->undoAll(true); // undo works on the second group
    BOOST_TEST(g_calls == (std::vector<std::string>{"undo G2", "undo G2a", "undo G2b"}),
               boost::test_tools::per_element());
    BOOST_TEST(h.first->findLastDone() == h.groups[0]);
    BOOST_TEST(h.first->findFirstNotDone() == h.groups[1]);
}

// When no group is done, findLastDone gives null; when every group is done, findFirstNotDone gives
// null.
BOOST_AUTO_TEST_CASE(history_whose_first_group_is_undone) {
    History h({false, false});
    BOOST_TEST(h.first->findLastDone() == nullptr);
    BOOST_TEST(h.first->findFirstNotDone() == h.groups[0]);
    h.first->findFirstNotDone()->redoAll(true);
    // Only "redo G1" is logged because sub-steps exist only under G2.
    BOOST_TEST(g_calls == (std::vector<std::string>{"redo G1"}), boost::test_tools::per_element());
    BOOST_TEST(h.first->findLastDone() == h.groups[0]);

    History all({true, true});
    BOOST_TEST(all.first->findFirstNotDone() == nullptr);
    BOOST_TEST(all.first->findLastDone() == all.groups[1]);
}

BOOST_AUTO_TEST_SUITE_END()
