/*
 * Keeps nodes in a first-child, next-sibling tree whose four link fields are public and are
 * rewritten by hand in each structural change. Whenever the first node of a child list changes,
 * the parent's firstChild has to be repointed along with the sibling links, or the parent loses
 * the list. Host changes travel down firstChild and along next, and deletion follows the same
 * owned links. The consistency checks and the tree walks only log what they find and carry on.
 */
#include "PlexarFrame/runtime/PX_Tree.h"

#include "PlexarFrame/runtime/PX_STD.h"

// Clearing each sibling's next before deleting it keeps that sibling's own destructor from walking
// the rest of the list a second time.
PX_Tree::~PX_Tree() {
    delete firstChild;
    firstChild = nullptr;
    // Later siblings are destroyed one after the other rather than each by its predecessor, so a
    // long list does not nest one destructor call per node.
    PX_Tree* sibling = next;
    next = nullptr;
    while (sibling) {
        PX_Tree* following = sibling->next;
        sibling->next = nullptr;
        delete sibling;
        sibling = following;
    }
}

// Recurses into the first child and the next sibling. A node already on the new host stops the
// walk there, so its subtree and its later siblings are left untouched.
void PX_Tree::setHost(PX_ObjectHost* newHost) {
    if (newHost == host) return;
    PX_Object::setHost(newHost);
    if (firstChild) firstChild->setHost(newHost);
    if (next) next->setHost(newHost);
}

const char* PX_Tree::getName() const {
    return "Tree Object";
}

// The recursion walks to the end of the list, one call per sibling. Only the node itself gets prev
// and parent set.
void PX_Tree::appendSibling(PX_Tree* node) {
    if (!node || node == this) {
        PX_STD::print("PX_Tree::appendSibling: refused %s", node ? "this node itself" : "NULL");
        return;
    }
    if (next) {
        next->appendSibling(node);
        return;
    }
    next = node;
    node->prev = this;
    node->parent = parent;
    if (host) node->setHost(host);
}

// A later child goes through the first child's appendSibling, which hands it the first child's
// parent, that is this node.
void PX_Tree::addChild(PX_Tree* node) {
    if (!node || node == this) {
        PX_STD::print("PX_Tree::addChild: refused %s", node ? "this node itself" : "NULL");
        return;
    }
    if (firstChild) {
        firstChild->appendSibling(node);
        return;
    }
    firstChild = node;
    node->parent = this;
    if (host) node->setHost(host);
}

int PX_Tree::getNumChildren() {
    int n = 0;
    for (PX_Tree* child = firstChild; child; child = child->next) ++n;
    return n;
}

// Uses the virtual getName, so subclasses that return their own name can be found; the base name
// "Tree Object" matches every node that does not override it.
PX_Tree* PX_Tree::findByName(const char* name) {
    if (!name) return nullptr;
    const char* own = getName();
    if (own && PX_STD::Strcmp(own, name) == 0) return this;
    if (firstChild) {
        if (PX_Tree* found = firstChild->findByName(name)) return found;
    }
    return next ? next->findByName(name) : nullptr;
}

// The checks isInSubtree makes at one node of the sibling walk.
bool PX_Tree::matchesAround(const PX_Tree* node) const {
    if (node == this) return true;
    if (prev == node) {
        PX_STD::print("Spooky prev");
        return true;
    }
    if (parent == node) {
        PX_STD::print("Spooky parent");
        return true;
    }
    if (next == node) {
        PX_STD::print("is a next");
        return true;
    }
    if (firstChild == node) {
        PX_STD::print("is a child");
        return true;
    }
    // Recursing into the first child walks that whole child list and every subtree under it.
    if (firstChild && firstChild->isInSubtree(node)) return true;
    PX_ASSERT(next != this);
    return false;
}

bool PX_Tree::isInSubtree(const PX_Tree* node) const {
    if (!node) return false;
    // Walks this node and its later siblings only, never its earlier ones.
    for (const PX_Tree* visited = this; visited; visited = visited->next) {
        if (visited->matchesAround(node)) return true;
    }
    return false;
}

// When this node is a first child, the parent's firstChild passes to the next sibling. The node
// keeps its children and its host, and afterwards owns only its own subtree.
void PX_Tree::unlink() {
    if (prev) {
        prev->next = next;
        if (next) next->prev = prev;
    } else {
        if (next) next->prev = nullptr;
        if (parent) parent->firstChild = next;
    }
    prev = nullptr;
    next = nullptr;
    parent = nullptr;
}

// Unlinks this node first, so it can come from any place in the tree. Its subtree moves with it,
// and its host is not changed.
void PX_Tree::insertAfter(PX_Tree* sibling) {
    if (!sibling || sibling == this) {
        PX_STD::print("PX_Tree::insertAfter: refused %s", sibling ? "this node itself" : "NULL");
        return;
    }
    unlink();
    prev = sibling;
    next = sibling->next;
    if (next) next->prev = this;
    sibling->next = this;
    parent = sibling->parent;
}

void PX_Tree::insertBefore(PX_Tree* sibling) {
    if (!sibling || sibling == this) {
        PX_STD::print("PX_Tree::insertBefore: refused %s", sibling ? "this node itself" : "NULL");
        return;
    }
    unlink();
    next = sibling;
    prev = sibling->prev;
    if (prev) prev->next = this;
    sibling->prev = this;
    parent = sibling->parent;
    // Without this step the parent would still point at the sibling, and this node would drop out
    // of the parent's child list.
    if (!prev && parent && parent->firstChild == sibling) parent->firstChild = this;
}

// Each pass moves the previous sibling behind this node, so this node steps one place forward per
// pass until it leads. When the moved sibling was first, its unlink hands the parent's firstChild
// to this node.
void PX_Tree::moveToFront() {
    while (prev) prev->insertAfter(this);
}

// Mirror of moveToFront: the next sibling is moved in front of this node until none is left.
void PX_Tree::moveToBack() {
    while (next) next->insertBefore(this);
}

// The former later siblings of child become its children, in their order, behind any children
// it already has (the trees that rip serves never give it any).
void PX_Tree::adoptLaterSiblings(PX_Tree* child) {
    // Detaching the chain first makes child the last node of its old list before the chain is
    // appended to child's own list.
    PX_Tree* adopted = child->next;
    child->next = nullptr;
    if (!adopted) return;
    adopted->prev = nullptr;
    for (PX_Tree* n = adopted; n; n = n->next) n->parent = child;
    if (!child->firstChild) {
        child->firstChild = adopted;
        return;
    }
    PX_Tree* last = child->firstChild;
    while (last->next) last = last->next;
    last->next = adopted;
    adopted->prev = last;
}

// Afterwards this node has no links at all, not even firstChild, so deleting it no longer destroys
// its former children or siblings. Example: root A with children B and C and next sibling D;
// ripping A makes B the root, with C as B's child and D as B's next sibling.
void PX_Tree::rip(PX_Tree** rootHandle) {
    if (!rootHandle) {
        PX_STD::print("no TreeRoot handle");
        return;
    }
    if (!*rootHandle) {
        PX_STD::print("no TreeRoot to rip from");
        return;
    }
    bool placed = false;
    if (*rootHandle == this) {
        PX_STD::print("Tree is this. setting it to firstChild");
        if (PX_Tree* child = firstChild) {
            *rootHandle = child;
            adoptLaterSiblings(child);
            child->prev = nullptr;
            child->parent = nullptr;
            child->next = next;
            if (next) next->prev = child;
            placed = true;
        } else {
            PX_STD::print("tree is still NULL, setting it to next");
            *rootHandle = next;
            if (!*rootHandle) PX_STD::print("Tree still NULL, thus Tree was cleared out...");
        }
    }
    // This also runs for a childless root whose handle has already moved on to next, clearing that
    // next node's back link.
    if (!placed) {
        if (prev && parent) PX_STD::print("prev != NULL && parent != NULL");
        if (PX_Tree* child = firstChild) {
            adoptLaterSiblings(child);
            // The promoted child keeps this node's parent even behind a prev, so that it stays
            // consistent with the list it now belongs to.
            child->prev = prev;
            if (prev) prev->next = child;
            child->parent = parent;
            if (parent && parent->firstChild == this) {
                if (prev)
                    PX_STD::print("Uh, we have a prev even though we are the first child of our parent");
                parent->firstChild = child;
            }
            child->next = next;
            if (next) next->prev = child;
        } else {
            PX_STD::print("ripping without children");
            if (prev) {
                PX_STD::print("we had a prev, we set it to next");
                prev->next = next;
            }
            if (next) next->prev = prev;
            if (parent && parent->firstChild == this) {
                PX_STD::print("remove myself from parent");
                parent->firstChild = next;
            }
        }
    }
    prev = nullptr;
    next = nullptr;
    parent = nullptr;
    firstChild = nullptr;
    // The check walks the whole tree from the root and only logs.
    if (*rootHandle && (*rootHandle)->isInSubtree(this))
        PX_STD::print("Oh, I'm still in there after being ripped...");
}
