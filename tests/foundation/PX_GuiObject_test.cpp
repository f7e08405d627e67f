/*
 * Exercises the GUI object alone and in small trees. It covers serial numbers drawn through an
 * installable source from the view-manager pointer, the starting mask and flags, the 31-character
 * name limit, name search, flag spreading, tree printing and messages through a host.
 * SerialCounter and InstalledSource supply a view manager and a serial source for the length of a
 * scope. Panes builds one fixed tree, so search, flags and printing can be checked against what
 * lies below, after or above the starting node.
 */
#include "PlexarFrame/runtime/PX_GuiObject.h"
#include "PlexarFrame/runtime/PX_ObjectHost.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <string>

namespace {

// The foundation keeps the view manager as a pointer it never reads: a counter stands in for it,
// with a source that draws from the counter installed for the test's lifetime.
struct SerialCounter {
    // The value handed to the next object built with this counter; each draw returns it and then
    // adds one.
    int32_t next = 0;
    PX_ViewMan* asViewMan() { return reinterpret_cast<PX_ViewMan*>(this); }
};

struct InstalledSource {
    // Casts back to the counter that asViewMan disguised, so serial numbers carry on from
    // counter.next.
    static int32_t draw(PX_ViewMan* viewMan) { return reinterpret_cast<SerialCounter*>(viewMan)->next++; }
    // Installs draw for the guard's lifetime; the destructor puts a null source back, so objects
    // built later get serial number 0.
    InstalledSource() { PX_GuiObject::setSerialNumberSource(&draw); }
    ~InstalledSource() { PX_GuiObject::setSerialNumberSource(nullptr); }
};

// Heap-allocated so a tree can be assembled from plain pointers and torn down through its root in
// Panes.
PX_GuiObject* named(const char* name, PX_ViewMan* viewMan = nullptr) {
    auto* o = new PX_GuiObject(viewMan);
    o->setName(name);
    return o;
}

// pane (children p1, p2 where p1 has p1a), followed by the siblings after1, after2, under root.
struct Panes {
    PX_GuiObject* root = named("root");
    PX_GuiObject* pane = named("pane");
    PX_GuiObject* p1 = named("p1");
    PX_GuiObject* p1a = named("p1a");
    PX_GuiObject* p2 = named("p2");
    PX_GuiObject* after1 = named("after1");
    PX_GuiObject* after2 = named("after2");
    // Children are added in order, giving root: pane, after1, after2 and pane: p1, p2; this order
    // decides what counts as a later sibling in search and printing.
    Panes() {
        root->addChild(pane);
        root->addChild(after1);
        root->addChild(after2);
        pane->addChild(p1);
        pane->addChild(p2);
        p1->addChild(p1a);
    }
    ~Panes() { delete root; }
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_GuiObject_suite)

BOOST_AUTO_TEST_CASE(serial_numbers_come_from_the_view_manager) {
    SerialCounter counter;
    counter.next = 41;
    {
        InstalledSource source;
        // The two objects given the counter draw 41 and 42 in declaration order, while alone has
        // no view manager and draws nothing.
        PX_GuiObject first(counter.asViewMan()), second(counter.asViewMan()), alone;
        BOOST_TEST(first.getSerialNumber() == 41);
        BOOST_TEST(second.getSerialNumber() == 42);
        BOOST_TEST(alone.getSerialNumber() == 0);
        BOOST_TEST(counter.next == 43); // drawn once per object given the view manager
        BOOST_TEST(first.getViewMan() == counter.asViewMan());
        BOOST_TEST(alone.getViewMan() == nullptr);
    }
    // Without a source the view manager is kept and the serial number stays 0.
    PX_GuiObject orphan(counter.asViewMan());
    BOOST_TEST(orphan.getSerialNumber() == 0);
    BOOST_TEST(orphan.getViewMan() == counter.asViewMan());
    BOOST_TEST(counter.next == 43);
}

BOOST_AUTO_TEST_CASE(a_new_gui_object_carries_the_editor_object_bits) {
    PX_GuiObject first;
    BOOST_TEST(first.getTypeMask() == 0x100400u);
    BOOST_TEST(first.hasStateFlagA());
    BOOST_TEST(first.isMutable());
    BOOST_TEST(std::string(first.getName()).empty());
}

BOOST_AUTO_TEST_CASE(names_hold_at_most_31_characters) {
    PX_GuiObject o;
    o.setName("Knob 12");
    BOOST_TEST(std::string(o.getName()) == "Knob 12");
    const std::string longName(40, 'x');
    o.setName(longName.c_str());
    // A 40-character name is cut to its first 31 characters rather than refused.
    BOOST_TEST(std::string(o.getName()) == std::string(31, 'x'));
    PX_Test::LogCapture log;
    // A null name leaves the previous name in place; the capture keeps whatever the call logs out
    // of the run's output.
    o.setName(nullptr);
    BOOST_TEST(std::string(o.getName()) == std::string(31, 'x'));
}

BOOST_AUTO_TEST_CASE(find_by_name32_searches_down_and_forward) {
    Panes t;
    // From pane the search reaches its grandchild p1a and after2, a later sibling of pane; from p2
    // it finds neither the earlier sibling p1 nor the parent pane.
    BOOST_TEST(t.pane->findByName32("p1a") == t.p1a);
    BOOST_TEST(t.pane->findByName32("after2") == t.after2);
    BOOST_TEST(t.p2->findByName32("p1") == nullptr);
    BOOST_TEST(t.p2->findByName32("pane") == nullptr);
    BOOST_TEST(t.pane->findByName32("p") == nullptr); // whole names only
    BOOST_TEST(t.pane->findByName32("p1a ") == nullptr);
    BOOST_TEST(t.root->findByName("after1") == t.after1); // the tree's search compares the name too

    char key[32];
    // With 32 k bytes and no terminator no stored name matches; once byte 31 is zero the key is
    // the 31-character name given to after2, and it is found.
    std::memset(key, 'k', sizeof key); // no terminator
    BOOST_TEST(t.root->findByName32(key) == nullptr);
    key[31] = 0;
    t.after2->setName(key);
    BOOST_TEST(t.root->findByName32(key) == t.after2);
}

BOOST_AUTO_TEST_CASE(state_flags_reach_the_subtree_and_siblings_only_when_asked) {
    Panes t;
    // With the last argument false, pane and its whole subtree lose flag A and mutability but keep
    // mask bit 0x400, while root and pane's siblings after1 and after2 keep both.
    t.pane->setStateFlags(false, true, false);
    for (PX_GuiObject* o : {t.pane, t.p1, t.p1a, t.p2}) {
        BOOST_TEST(!o->isMutable(), o->getName());
        BOOST_TEST(!o->hasStateFlagA(), o->getName());
        BOOST_TEST((o->getTypeMask() & 0x400u) != 0u);
    }
    for (PX_GuiObject* o : {t.root, t.after1, t.after2}) {
        BOOST_TEST(o->isMutable(), o->getName());
        BOOST_TEST(o->hasStateFlagA(), o->getName());
    }
    // With the last argument true the flag also reaches p2, a later sibling of p1, but not pane
    // above it.
    t.p1->setStateFlags(true, true, true);
    BOOST_TEST(t.p2->hasStateFlagA());
    BOOST_TEST(!t.pane->hasStateFlagA());
}

BOOST_AUTO_TEST_CASE(print_tree_covers_descendants_and_later_siblings) {
    Panes t;
    PX_Test::LogCapture log;
    // Starting at p1 the print covers p1, its child p1a and its later sibling p2, each as name @
    // hex address; pane, root and pane's sibling after1 are left out.
    t.p1->printTree();
    char expected[64];
    // Formats the pointer with %llX to build the exact line expected for p1a.
    std::snprintf(expected, sizeof expected, "p1a @ %llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(t.p1a)));
    BOOST_TEST(log.contains(expected));
    BOOST_TEST(log.contains("p1 @ "));
    BOOST_TEST(log.contains("p2 @ "));
    BOOST_TEST(!log.contains("pane @ "));
    BOOST_TEST(!log.contains("root @ "));
    BOOST_TEST(!log.contains("after1 @ "));
}

BOOST_AUTO_TEST_CASE(message_7_is_marked_and_call_back_still_answers) {
    // Counts call-back answers, which arrive as message 5 with argument 26, then lets the base
    // handle the message as usual.
    struct Sender : PX_GuiObject {
        int answers = 0;
        void receive(PX_Object* s, int32_t m, intptr_t a, void* p) override {
            if (m == 5 && a == 26) ++answers;
            PX_GuiObject::receive(s, m, a, p);
        }
    };
    PX_ObjectHost host(10, "ViewHost");
    Sender sender;
    PX_GuiObject receiver;
    receiver.setName("receiver");
    sender.setHost(&host);
    receiver.setHost(&host);
    PX_Test::LogCapture log;
    // Message 7 is logged by the base object that receives it; the sender is not among the
    // receivers of its own broadcast.
    sender.broadcast(0x400, 7, 0, nullptr);
    BOOST_TEST(log.contains("got message 7"));
    // Message 26, the call back, asks each matching receiver to answer the sender with message 5;
    // a new GUI object's mask includes 0x400, so receiver matches and exactly one answer arrives.
    sender.broadcast(0x400, 26, 5, nullptr);
    BOOST_TEST(sender.answers == 1);
    receiver.receiveCom("SUBJECT", "body"); // nothing in the base
}

BOOST_AUTO_TEST_CASE(find_name_index_in_option_lists) {
    // The empty entry ends the list, so an empty key cannot match it and yields -1 like any
    // missing name.
    static const char gammas[][32] = {"brighter", "bright", "neutral", "dark", "darker", ""};
    BOOST_TEST(findNameIndex(gammas, "brighter") == 0);
    BOOST_TEST(findNameIndex(gammas, "bright") == 1);
    BOOST_TEST(findNameIndex(gammas, "darker") == 4);
    // Only whole entries match: dar is a prefix of dark and darker but not an entry.
    BOOST_TEST(findNameIndex(gammas, "dar") == -1);
    BOOST_TEST(findNameIndex(gammas, "") == -1);
    BOOST_TEST(findNameIndex(gammas, nullptr) == -1);
}

BOOST_AUTO_TEST_SUITE_END()
