/*
 * Exercises PX_Tree, whose nodes link to parent, firstChild, prev and next, through a Node
 * subclass that appends its name to g_destroyed when deleted. Family builds a root with children A
 * to D, chain reads a sibling list back as names, and consistent checks a child list's back links
 * and parent pointers. The cases cover deletion, which takes a node's subtree and its later
 * siblings; parent and host handling when nodes join; search by name; moves and unlink;
 * isInSubtree with its log lines; and rip, which removes a node and puts its first child in its
 * place.
 */
#include "PlexarFrame/runtime/PX_ObjectHost.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Tree.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_destroyed;

class Node : public PX_Tree {
public:
    explicit Node(std::string name) : name_(std::move(name)) {}
    // The base destructor runs after this push, so each name is recorded before its subtree, and
    // the subtree before later siblings.
    ~Node() override { g_destroyed.push_back(name_); }
    const char* getName() const override { return name_.c_str(); }

private:
    std::string name_;
};

// Names of a sibling list, from the given node on.
std::string chain(const PX_Tree* node) {
    std::string s;
    for (; node; node = node->next) s += std::string(s.empty() ? "" : ",") + node->getName();
    return s;
}

// The child list must be linked both ways, with this parent.
bool consistent(const PX_Tree* parent) {
    const PX_Tree* prev = nullptr;
    // Each child's prev must be the child visited just before it, null for the first.
    for (const PX_Tree* c = parent->firstChild; c; prev = c, c = c->next)
        if (c->prev != prev || c->parent != parent) return false;
    return true;
}

struct Family {
    // The members are built before the constructor body adds A to D to root in that order.
    Node* root = new Node("root");
    Node* a = new Node("A");
    Node* b = new Node("B");
    Node* c = new Node("C");
    Node* d = new Node("D");
    Family() {
        for (Node* n : {a, b, c, d}) root->addChild(n);
        g_destroyed.clear();
    }
    // Deleting root frees every node still under it, so a test that unlinks a node must delete
    // that node itself.
    ~Family() { delete root; }
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_Tree_suite)

BOOST_AUTO_TEST_CASE(destroying_a_node_takes_its_subtree_and_later_siblings) {
    Node* first = new Node("first");
    first->appendSibling(new Node("second"));
    first->appendSibling(new Node("third"));
    first->next->addChild(new Node("child"));
    g_destroyed.clear();
    delete first;
    BOOST_TEST(g_destroyed == (std::vector<std::string>{"first", "second", "child", "third"}),
               boost::test_tools::per_element());

    Family f;
    f.b->addChild(new Node("B1"));
    // Unlinking keeps root from deleting B a second time; B1 is freed along with B.
    f.b->unlink();
    delete f.b;
    BOOST_TEST(g_destroyed == (std::vector<std::string>{"B", "B1"}), boost::test_tools::per_element());
    BOOST_TEST(chain(f.root->firstChild) == "A,C,D");
    BOOST_TEST(consistent(f.root));
}

BOOST_AUTO_TEST_CASE(children_and_siblings_take_parent_and_host) {
    PX_ObjectHost host(10);
    Node* root = new Node("root");
    root->setHost(&host);
    Node* loose = new Node("loose");
    loose->appendSibling(new Node("tail")); // chained behind it before it joins
    root->addChild(new Node("first"));
    // loose brings its sibling tail into root's child list, giving three children.
    root->addChild(loose);
    BOOST_TEST(root->getNumChildren() == 3);
    BOOST_TEST(loose->parent == root);
    BOOST_TEST(loose->next->parent == nullptr); // only the node itself gets the parent
    BOOST_TEST(loose->next->host == &host);     // but the host reaches every later sibling
    // Four nodes count against the host: root, first, loose and tail.
    BOOST_TEST(host.count == 4);

    PX_ObjectHost other(10);
    // A new host takes the whole count from the old one, and deleting the tree returns it to zero.
    root->setHost(&other);
    BOOST_TEST(host.count == 0);
    BOOST_TEST(other.count == 4);
    delete root;
    BOOST_TEST(other.count == 0);
}

BOOST_AUTO_TEST_CASE(find_by_name_searches_down_and_forward_only) {
    Family f;
    f.c->addChild(new Node("C1"));
    f.root->appendSibling(new Node("after"));
    // The search covers the node, its subtree and its later siblings with their subtrees: from B
    // it reaches C1 under C and D, but not A, the root or anything after the root.
    BOOST_TEST(f.b->findByName("C1") == f.c->firstChild);
    BOOST_TEST(f.b->findByName("D") == f.d);
    BOOST_TEST(f.b->findByName("A") == nullptr);
    BOOST_TEST(f.b->findByName("root") == nullptr);
    BOOST_TEST(f.b->findByName("after") == nullptr); // siblings of the parent are out of reach
    BOOST_TEST(f.root->findByName("after") == f.root->next);
    // A name no node holds and a null name both give null.
    BOOST_TEST(f.root->findByName("Tree Object") == nullptr);
    BOOST_TEST(f.root->findByName(nullptr) == nullptr);
}

BOOST_AUTO_TEST_CASE(moves_within_the_list) {
    {
        Family f;
        f.c->moveToFront();
        BOOST_TEST(chain(f.root->firstChild) == "C,A,B,D");
        BOOST_TEST(consistent(f.root));
    }
    {
        Family f;
        f.b->moveToBack();
        BOOST_TEST(chain(f.root->firstChild) == "A,C,D,B");
        BOOST_TEST(consistent(f.root));
    }
    {
        Family f;
        f.a->moveToBack();
        BOOST_TEST(chain(f.root->firstChild) == "B,C,D,A");
        BOOST_TEST(consistent(f.root));
        // insertBefore and insertAfter relink D beside another child of the same parent, here
        // making D first and then last.
        f.d->insertBefore(f.b);
        BOOST_TEST(chain(f.root->firstChild) == "D,B,C,A");
        f.d->insertAfter(f.a);
        BOOST_TEST(chain(f.root->firstChild) == "B,C,A,D");
        BOOST_TEST(consistent(f.root));
    }
}

BOOST_AUTO_TEST_CASE(unlink_of_a_first_child_moves_the_parent_on) {
    Family f;
    f.a->addChild(new Node("A1"));
    // Unlinking the first child hands root's firstChild to B and clears A's links, while A keeps
    // its own child.
    f.a->unlink();
    BOOST_TEST(chain(f.root->firstChild) == "B,C,D");
    BOOST_TEST(consistent(f.root));
    BOOST_TEST(f.a->prev == nullptr);
    BOOST_TEST(f.a->next == nullptr);
    BOOST_TEST(f.a->parent == nullptr);
    BOOST_TEST(f.a->getNumChildren() == 1);
    delete f.a;
}

BOOST_AUTO_TEST_CASE(is_in_subtree) {
    PX_Test::LogCapture log;
    Family f;
    f.c->addChild(new Node("C1"));
    // A node counts as inside its own subtree; null never does, and from C the earlier sibling A
    // is not reached.
    BOOST_TEST(f.b->isInSubtree(f.b));
    BOOST_TEST(f.b->isInSubtree(f.c->firstChild));
    BOOST_TEST(!f.b->isInSubtree(nullptr));
    BOOST_TEST(!f.c->isInSubtree(f.a));
    BOOST_TEST(!log.contains("Spooky"));
    // From B, nodes reached through prev, parent and next links also answer true, each with its
    // own log line.
    BOOST_TEST(f.b->isInSubtree(f.a)); // met as B's prev
    BOOST_TEST(log.contains("Spooky prev"));
    BOOST_TEST(f.b->isInSubtree(f.root)); // met as B's parent
    BOOST_TEST(log.contains("Spooky parent"));
    BOOST_TEST(f.b->isInSubtree(f.c));
    BOOST_TEST(log.contains("is a next"));
    BOOST_TEST(f.root->isInSubtree(f.a));
    BOOST_TEST(log.contains("is a child"));
}

BOOST_AUTO_TEST_CASE(own_next_stops_the_walk_with_an_assertion) {
    PX_Test::LogCapture log;
    const bool wasBreaking = PX_STD::getBreakOnAssert();
    // With break-on-assert off, the failed check throws its message as a const char*, which the
    // catch reads.
    PX_STD::setBreakOnAssert(false);
    Node loop("loop"), other("other");
    loop.next = &loop;
    std::string thrown;
    try {
        loop.isInSubtree(&other);
    } catch (const char* message) {
        thrown = message;
    }
    // The self-link is cleared before the stack nodes are destroyed, since destruction follows
    // next.
    loop.next = nullptr;
    PX_STD::setBreakOnAssert(wasBreaking);
    BOOST_TEST(thrown.find("\"next != this\"") != std::string::npos);
}

BOOST_AUTO_TEST_CASE(rip_root_promotes_its_first_child) {
    PX_Test::LogCapture log;
    Node* root = new Node("R");
    Node* c1 = new Node("C1");
    Node* s = new Node("S");
    root->addChild(c1);
    root->addChild(new Node("C2"));
    root->addChild(new Node("C3"));
    root->appendSibling(s);
    PX_Tree* tree = root;
    // R headed the tree, so its first child C1 becomes the head, linked before S, and C2 and C3
    // move under C1; R leaves with no links.
    root->rip(&tree);
    BOOST_TEST(tree == c1);
    BOOST_TEST(c1->prev == nullptr);
    BOOST_TEST(c1->parent == nullptr);
    BOOST_TEST(chain(tree) == "C1,S");
    BOOST_TEST(s->prev == c1);
    BOOST_TEST(chain(c1->firstChild) == "C2,C3");
    BOOST_TEST(consistent(c1));
    BOOST_TEST(root->prev == nullptr);
    BOOST_TEST(root->next == nullptr);
    BOOST_TEST(root->parent == nullptr);
    BOOST_TEST(root->firstChild == nullptr);
    BOOST_TEST(log.contains("Tree is this. setting it to firstChild"));
    BOOST_TEST(!log.contains("still in there"));
    // R is freed alone, and tree now heads C1 and S with C1's children.
    delete root;
    delete tree;
}

BOOST_AUTO_TEST_CASE(rip_second_group_leaves_its_first_member_in_its_place) {
    Node* g1 = new Node("G1");
    Node* g2 = new Node("G2");
    Node* m1 = new Node("M1");
    Node* m2 = new Node("M2");
    g1->appendSibling(g2);
    g2->addChild(m1);
    g2->addChild(m2);
    PX_Tree* tree = g1;
    // M1 takes G2's place after G1 and keeps M2 as its child; tree is unchanged because G1 heads
    // it.
    g2->rip(&tree);
    BOOST_TEST(tree == g1);
    BOOST_TEST(chain(tree) == "G1,M1");
    BOOST_TEST(m1->prev == g1);
    BOOST_TEST(m1->parent == nullptr);
    BOOST_TEST(m1->firstChild == m2);
    BOOST_TEST(m2->prev == nullptr);
    BOOST_TEST(m2->parent == m1);
    BOOST_TEST(m2->next == nullptr);
    delete g2;
    delete tree;
}

BOOST_AUTO_TEST_CASE(rip_leaves_and_edge_cases) {
    PX_Test::LogCapture log;
    // A leaf in the middle of a list.
    Node* g1 = new Node("G1");
    Node* g2 = new Node("G2");
    g1->appendSibling(g2);
    g1->appendSibling(new Node("G3"));
    PX_Tree* tree = g1;
    // A leaf with a prev just joins its prev to its next.
    g2->rip(&tree);
    BOOST_TEST(chain(tree) == "G1,G3");
    BOOST_TEST(tree->next->prev == g1);
    BOOST_TEST(log.contains("ripping without children"));
    BOOST_TEST(log.contains("we had a prev, we set it to next"));
    delete g2;

    // The first child of a parent, without children of its own.
    Node* member = new Node("M1");
    g1->addChild(member);
    g1->addChild(new Node("M2"));
    // With no children of its own, M1 hands G1's firstChild to M2.
    member->rip(&tree);
    BOOST_TEST(chain(g1->firstChild) == "M2");
    BOOST_TEST(g1->firstChild->prev == nullptr);
    BOOST_TEST(log.contains("remove myself from parent"));
    delete member;
    delete tree;

    // The only node of a tree.
    Node* lone = new Node("lone");
    tree = lone;
    // Ripping the only node sets the head to its next, which is null; ripping again with no tree,
    // or with no handle, only logs.
    lone->rip(&tree);
    BOOST_TEST(tree == nullptr);
    BOOST_TEST(log.contains("tree is still NULL, setting it to next"));
    BOOST_TEST(log.contains("Tree still NULL, thus Tree was cleared out..."));
    lone->rip(&tree);
    BOOST_TEST(log.contains("no TreeRoot to rip from"));
    lone->rip(nullptr);
    BOOST_TEST(log.contains("no TreeRoot handle"));
    delete lone;
}

BOOST_AUTO_TEST_CASE(rip_in_a_child_list_keeps_the_promoted_child_under_the_parent) {
    PX_Test::LogCapture log;
    Family f;
    Node* b1 = new Node("B1");
    f.b->addChild(b1);
    f.b->addChild(new Node("B2"));
    PX_Tree* tree = f.root;
    // B1 takes B's place under root between A and C, and B2 becomes B1's child.
    f.b->rip(&tree);
    BOOST_TEST(log.contains("prev != NULL && parent != NULL"));
    BOOST_TEST(chain(f.root->firstChild) == "A,B1,C,D");
    BOOST_TEST(consistent(f.root));
    BOOST_TEST(chain(b1->firstChild) == "B2");
    delete f.b;
}

BOOST_AUTO_TEST_SUITE_END()
