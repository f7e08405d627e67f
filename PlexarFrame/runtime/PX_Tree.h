// PX_Tree: a PX_Object that is also a node of a tree with sibling lists.
// Ownership: a node owns its first child and its next sibling, so destroying a node destroys its
// whole subtree and every later sibling; a node to be destroyed alone is unlinked first. The links
// are public because the framework's callers walk them directly. Anomalies of the links are logged
// and the operation goes on; a node that is its own next sibling fails an assertion. No locking.
#pragma once

#include "PlexarFrame/runtime/PX_Object.h"

class PX_Tree : public PX_Object {
public:
    PX_Tree() = default;
    // Destroys the first child (and with it every child and subtree), then the later siblings,
    // and finally leaves the host.
    ~PX_Tree() override;

    // Returns at once when the host is unchanged; otherwise moves this node, its subtree and its
    // later siblings to the new host.
    void setHost(PX_ObjectHost* newHost) override;
    const char* getName() const override;

    // Links the node behind the last sibling of this list; the node takes this node's parent and,
    // when this node has one, its host. Nodes chained behind the node come along as they are.
    virtual void appendSibling(PX_Tree* node);
    // Appends the node at the end of the child list; it takes this node as parent and its host.
    virtual void addChild(PX_Tree* node);
    virtual int getNumChildren();
    // Depth first by getName: this node, its children, then its later siblings; null when none.
    virtual PX_Tree* findByName(const char* name);

    // Whether the node is reachable from this node through first-child and next links; a node met
    // as the prev or the parent of a visited node also counts (with a log line).
    bool isInSubtree(const PX_Tree* node) const;
    // Takes this node out of its sibling list and parent; its own children stay with it.
    void unlink();
    // Removes this node from the tree whose root *rootHandle holds, leaving its children in the
    // tree: the first child takes its place and adopts its former later siblings.
    void rip(PX_Tree** rootHandle);
    void insertAfter(PX_Tree* sibling);
    void insertBefore(PX_Tree* sibling);
    void moveToFront();
    void moveToBack();

    PX_Tree* prev = nullptr;       // previous sibling; null for a first child and for a root
    PX_Tree* next = nullptr;       // next sibling (owned)
    PX_Tree* parent = nullptr;     // the node whose child list holds this node
    PX_Tree* firstChild = nullptr; // first node of the child list (owned)

private:
    bool matchesAround(const PX_Tree* node) const;
    static void adoptLaterSiblings(PX_Tree* child);
};
