/*
 * Links instances that share a plugin ID into numbered groups, so that a parameter, preset or
 * binary-state change made on one is passed on to the others. A process-wide tree, guarded by
 * registryMutex, holds one head node for each pair of group and plugin ID, and the members hang
 * under it as children. A controller must be published before it can join a nonzero group, and it
 * is detached before it is destroyed. Each change passed on is applied to a member at once if that
 * member's render lock is free and it is not rendering; otherwise it is queued, and
 * applyPendingWrites or a later delivery drains it. forwardingMutex is always taken before
 * registryMutex, and the group names are shared text cells common to all instances.
 */
#include "PlexarFrame/core/PX_GroupController.h"

#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/params/PX_ParaMan.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <cstdlib>
#include <cstring>

namespace {

// The process-wide registry. Everything here is reached under registryMutex; the names are text
// cells the managers copy in and out as complex parameters, under the same mutex
// (lockSharedCells).
PX_Tree* groupTree = nullptr;
// Holds published controllers by slot. publish fills a slot and detach clears it, and
// groupNameChanged notifies each entry that is not null.
PX_GroupController* controllers[PX_GroupController::kMaxControllers] = {};
// Counts live controllers. The constructor raises it and the destructor lowers it, whether or not
// the controller was ever published.
int32_t controllerCount = 0;
// Counts the nodes now in a nonzero group. addGroupObjectToGroup changes it only when a node moves
// between group 0 and some group.
int32_t groupedCount = 0; // "ads"
bool namesReady = false;
// Holds one shared name per group, indexed by group minus one. getValueCell hands out these cells,
// so every instance reads and edits the same names.
char groupNames[PX_GroupController::kNumGroups][PX_GroupController::kGroupNameSize] = {};

// These are function-local statics, so each mutex exists before any controller uses it. They are
// recursive because code that holds the registry calls methods that lock it again, such as
// addGroupObjectToGroup calling dumpGroupTree.
std::recursive_mutex& registryMutex() {
    static std::recursive_mutex m;
    return m;
}
// This mutex is taken before registryMutex wherever both are held. A delivery that drains a
// member's queue takes both, so it cannot deadlock against a walk of the group.
std::recursive_mutex& forwardingMutex() {
    static std::recursive_mutex m;
    return m;
}

// Choice texts for parameter 0. Choice i selects group i, and 0 means no group.
const char* const groupTexts[PX_GroupController::kNumParameters] = {
    "None",    "Group 1", "Group 2", "Group 3", "Group 4", "Group 5",
    "Group 6", "Group 7", "Group 8", "Group 9", "Group 10"};

// Parameter 0 is the integer group selector, from 0 to 10. Parameters 1 to 10 are the group names.
// Their maximum of 32 is also the byte size deliverComplex uses for a queued copy when no length
// is given.
const ParameterInfo* parameterTable() {
    static const ParameterInfo table[PX_GroupController::kNumParameters] = {
        ParameterInfo("GID", "Group", k_integer, 0, 10, 0).withFlags(0x8080),
        ParameterInfo("GrName1", "Group Name 1", 0x604, 0, 32, 0).withFlags(0x8008080),
        ParameterInfo("GrName2", "Group Name 2", 0x604, 0, 32, 0).withFlags(0x8008080),
        ParameterInfo("GrName3", "Group Name 3", 0x604, 0, 32, 0).withFlags(0x8008080),
        ParameterInfo("GrName4", "Group Name 4", 0x604, 0, 32, 0).withFlags(0x8008080),
        ParameterInfo("GrName5", "Group Name 5", 0x604, 0, 32, 0).withFlags(0x8008080),
        ParameterInfo("GrName6", "Group Name 6", 0x604, 0, 32, 0).withFlags(0x8008080),
        ParameterInfo("GrName7", "Group Name 7", 0x604, 0, 32, 0).withFlags(0x8008080),
        ParameterInfo("GrName8", "Group Name 8", 0x604, 0, 32, 0).withFlags(0x8008080),
        ParameterInfo("GrName9", "Group Name 9", 0x604, 0, 32, 0).withFlags(0x8008080),
        ParameterInfo("GrNam10", "Group Name 10", 0x604, 0, 32, 0).withFlags(0x8008080),
    };
    return table;
}

// A node counts as linked when it is the root, has a parent, or has a previous sibling. A removed
// node has all its links cleared, so it has none of these.
bool inTree(GroupObject* node) {
    return groupTree && (groupTree == node || node->parent || node->prev);
}

// Bytes of a binary state: records {u16 length, u16 number, data padded to 4} up to the two zero
// bytes that end them; -1 when no end is found within the limit.
int32_t binaryStateSize(const void* state) {
    const unsigned char* bytes = static_cast<const unsigned char*>(state);
    int32_t offset = 0;
    // Each step needs both length bytes to lie inside the limit. For example, a record of length 5
    // moves the offset 4 + 8 = 12 bytes, so an end marker at offset 12 gives a size of 14.
    while (offset + 2 <= PX_GroupController::kMaxBinaryState) {
        // The length is read little-endian.
        const int32_t length = bytes[offset] | (bytes[offset + 1] << 8);
        if (length == 0) return offset + 2;
        offset += 4 + ((length + 3) & ~3);
    }
    return -1;
}

} // namespace

//--- construction -----------------------------------------------------------------------------------

PX_GroupController::PX_GroupController(PX_AudioMan* core, const char* name)
    : PX_ParameterInterface(core, name) {
    configure(0, kNumParameters, 0, 0, 0);
    // Without a core the node takes plugin ID 0, so it can share a head only with other
    // controllers that have no core.
    const uint32_t pluginID = core ? core->getPluginID() : 0;
    {
        std::lock_guard<std::recursive_mutex> registry(registryMutex());
        if (!namesReady) {
            for (auto& n : groupNames) {
                // Each name starts as "-" followed by zeros, so it is already terminated.
                std::memset(n, 0, sizeof n);
                n[0] = '-';
            }
            std::memset(controllers, 0, sizeof controllers);
            namesReady = true;
        }
        ++controllerCount;
        node = new GroupObject(0, pluginID, this);
    }
    addGroupObjectToGroup(node, 0);
}

// Places this controller in the first free table slot. A second call, or a call after detach, does
// nothing. published is set even when the table is full; such a controller can still join a group
// but never receives name notifications.
void PX_GroupController::publish() {
    std::lock_guard<std::recursive_mutex> registry(registryMutex());
    if (published || detached) return;
    published = true;
    for (int32_t i = 0; i < kMaxControllers; ++i) {
        if (!controllers[i]) {
            controllers[i] = this;
            tableSlot = i;
            return;
        }
    }
    PX_STD::print("ALERT! group controller table full, instance not published");
}

// detach takes both mutexes in order and moves the node to group 0, which unlinks it from the tree
// before the node is deleted here under the registry.
PX_GroupController::~PX_GroupController() {
    detach();
    std::lock_guard<std::recursive_mutex> registry(registryMutex());
    node->controller = nullptr;
    delete node;
    node = nullptr;
    --controllerCount;
}

// Only the first call acts. It clears the table slot and marks the controller detached, so
// addGroupObjectToGroup refuses any nonzero group for it from then on. It then logs the tree and
// sends the node to group 0.
void PX_GroupController::detach() {
    std::lock_guard<std::recursive_mutex> forwarding(forwardingMutex());
    std::lock_guard<std::recursive_mutex> registry(registryMutex());
    if (detached) return;
    detached = true;
    if (tableSlot >= 0) controllers[tableSlot] = nullptr;
    tableSlot = -1;
    if (groupTree)
        dumpGroupTree();
    else
        PX_STD::print("GroupObjectTree is NULL");
    PX_STD::print("deleting %X of %d %d %d %d %d", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(node)),
                  node->groupNumber, node->parent ? 1 : 0, node->prev ? 1 : 0, node->firstChild ? 1 : 0,
                  node->next ? 1 : 0);
    // For a grouped node this rips it out of the tree and lowers groupedCount. For an ungrouped
    // node outside the tree it returns at the first check.
    addGroupObjectToGroup(node, 0);
}

//--- registry ---------------------------------------------------------------------------------------

std::unique_lock<std::recursive_mutex> PX_GroupController::lockRegistry() {
    // Returns the registry lock already held, for callers that must keep it across several steps.
    return std::unique_lock<std::recursive_mutex>(registryMutex());
}

// Heads are the root's sibling chain, one per pair of group and plugin ID. An ungrouped node, or
// one whose head is not found, is returned as its own head, so a walk that starts from it visits
// only itself.
GroupObject* PX_GroupController::findGroupHead(GroupObject* node) {
    if (!node || node->groupNumber == 0) return node;
    for (PX_Tree* t = groupTree; t; t = t->next) {
        auto* head = static_cast<GroupObject*>(t);
        if (head->groupNumber == node->groupNumber && head->pluginID == node->pluginID) return head;
    }
    PX_STD::print("this one is not in Group Tree!!!");
    return node;
}

// Returns the instance at the cursor and moves the cursor on: to the head's first child, otherwise
// to the next sibling. It stops on a change of group or plugin ID, or when the group is 0. For
// example, head A with children B and C yields A, B, C, and then null, because C has no next
// sibling.
PX_AudioMan* PX_GroupController::nextGroupMember(GroupObject** cursor) {
    if (!cursor || !*cursor) return nullptr;
    GroupObject* at = *cursor;
    PX_Tree* following = at->firstChild ? at->firstChild : at->next;
    auto* nextNode = static_cast<GroupObject*>(following);
    if (nextNode && (nextNode->groupNumber != at->groupNumber || nextNode->pluginID != at->pluginID ||
                     at->groupNumber == 0))
        nextNode = nullptr;
    *cursor = nextNode;
    // A node whose controller was cleared still moves the cursor but yields null, so walkers skip
    // it.
    return at->controller ? at->controller->getAudioMan() : nullptr;
}

// Moves the node into the group, where 0 leaves every group. It returns true only when the node
// ends up linked in a nonzero group. Both mutexes are held for the whole move, so no walk can see
// a node that is half linked.
bool PX_GroupController::addGroupObjectToGroup(GroupObject* node, int32_t group) {
    std::lock_guard<std::recursive_mutex> forwarding(forwardingMutex());
    std::lock_guard<std::recursive_mutex> registry(registryMutex());
    PX_STD::print("addGroupObjectToGroup %X, %d", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(node)),
                  group);
    // The move is refused for a null node, for a nonzero group when the controller is detached or
    // unpublished, and for the group already held, except a nonzero group whose node is missing
    // from the tree.
    if (!node ||
        (group != 0 && node->controller && (node->controller->detached || !node->controller->published)) ||
        (node->groupNumber == group && (group == 0 || inTree(node)))) {
        PX_STD::print("not added to Group");
        return false;
    }
    // For example, moving from 0 to 3 raises groupedCount, 3 to 0 lowers it, and 3 to 5 leaves it
    // unchanged.
    if (group != node->groupNumber) {
        if (group != 0 && node->groupNumber == 0)
            ++groupedCount;
        else if (group == 0 && node->groupNumber != 0)
            --groupedCount;
        PX_STD::print("ads = %d", groupedCount);
    }
    // The node is unlinked and all four links are cleared, so inTree reports it as outside before
    // it is linked again.
    if (inTree(node)) {
        PX_STD::print("BEFORE RIP");
        dumpGroupTree();
        node->rip(&groupTree);
        node->prev = node->next = node->parent = node->firstChild = nullptr;
        if (groupTree) {
            PX_STD::print("AFTER RIP");
            dumpGroupTree();
        }
    }
    node->groupNumber = group;
    // currentGroup is the atomic copy that getGroupNumber and setParameter read without the
    // registry.
    if (node->controller) node->controller->currentGroup.store(group);
    if (group == 0) {
        PX_STD::print("not added to Group");
        return false;
    }
    // The first grouped node becomes the root and also the first head.
    if (!groupTree) {
        groupTree = node;
        PX_STD::print("added to Group");
        return true;
    }
    // The node joins the matching head as a child. If no head matches, the node becomes a new head
    // at the end of the root's sibling chain.
    for (PX_Tree* t = groupTree; t; t = t->next) {
        auto* head = static_cast<GroupObject*>(t);
        if (head->groupNumber != group || head->pluginID != node->pluginID) continue;
        PX_STD::print("found one to append to: Group %d", group);
        head->addChild(node);
        PX_GroupController* newcomer = node->controller;
        PX_GroupController* source = head->controller;
        // The newcomer takes the head's current state, so it starts in step with the group.
        if (newcomer && source && newcomer != source) {
            PX_ParaMan* newcomerManager =
                newcomer->audioMan ? newcomer->audioMan->getParameterManager() : nullptr;
            if (newcomerManager && newcomerManager->isReadingState()) {
                // A host restore re-joins the group from inside its own state read; the restored
                // state is what the host saved, so the group's state is not read over it.
                PX_STD::print("group state not copied during a state read");
            } else if (!newcomer->copyGroupState(source)) {
                // The member's render lock is busy (a block, a state write): the newcomer takes the
                // group's state from its next parameter operation or timer tick on.
                PX_STD::print("group state copy deferred");
                newcomer->groupStateWanted.store(true);
                newcomer->hasPending.store(true);
            }
        }
        PX_STD::print("added to Group");
        return true;
    }
    PX_STD::print("this one goes into new category!");
    // A new head has no members, so no state is copied to it.
    groupTree->appendSibling(node);
    PX_STD::print("appended!");
    PX_STD::print("added to Group");
    return true;
}

namespace {

// Walks a sibling chain and, recursively, each node's children. It logs every broken back link and
// every child whose plugin ID or group differs from its parent's. visited is shared across the
// whole walk; once it passes kTreeCheckLimit every level returns, which ends the walk even on a
// cyclic tree.
int32_t checkNode(PX_Tree* first, int32_t depth, int32_t* visited) {
    for (PX_Tree* t = first; t; t = t->next) {
        if (++*visited > PX_GroupController::kTreeCheckLimit) {
            PX_STD::print("Ooppsie... logging an infinite loop?");
            return *visited;
        }
        auto* g = static_cast<GroupObject*>(t);
        const auto addr = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(t));
        if (t->prev && t->prev->next != t)
            PX_STD::print("%X %X getPrev()->getNext() != this", addr,
                          static_cast<uint32_t>(reinterpret_cast<uintptr_t>(t->prev)));
        if (t->next && t->next->prev != t)
            PX_STD::print("%X %X getNext()->getPrev() != this", addr,
                          static_cast<uint32_t>(reinterpret_cast<uintptr_t>(t->next)));
        if (t->firstChild && t->firstChild->parent != t)
            PX_STD::print("%X %X getChild()->getParent() != this", addr,
                          static_cast<uint32_t>(reinterpret_cast<uintptr_t>(t->firstChild)));
        if (t->parent) {
            bool found = false;
            int32_t guard = 0;
            // The parent's child list is scanned under its own limit, so a cycle in that list
            // cannot hang the check.
            for (PX_Tree* c = t->parent->firstChild; c && guard < PX_GroupController::kTreeCheckLimit;
                 c = c->next, ++guard)
                if (c == t) found = true;
            if (!found)
                PX_STD::print("%X %X getParent()->findChild != this", addr,
                              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(t->parent)));
        }
        PX_STD::print("%d Name %s - Group %d - PluginIDAddr %X", depth,
                      g->controller ? g->controller->getName() : "", g->groupNumber, addr);
        for (PX_Tree* c = t->firstChild; c; c = c->next) {
            auto* child = static_cast<GroupObject*>(c);
            if (child->pluginID != g->pluginID) PX_STD::print("child aint pluginID");
            if (child->groupNumber != g->groupNumber) PX_STD::print("child aint GroupID");
        }
        // When a child walk hits the limit, this level stops too.
        if (t->firstChild &&
            checkNode(t->firstChild, depth + 1, visited) > PX_GroupController::kTreeCheckLimit)
            return *visited;
    }
    return *visited;
}

} // namespace

// Returns the number of nodes visited, which stops just above kTreeCheckLimit.
int32_t PX_GroupController::dumpGroupTree() {
    std::lock_guard<std::recursive_mutex> registry(registryMutex());
    int32_t visited = 0;
    checkNode(groupTree, 0, &visited);
    return visited;
}

int32_t PX_GroupController::getGroupNumber() {
    return currentGroup.load();
}

// Groups 1 to kNumGroups map to name cells 0 onward, and any other number gives null. The pointer
// is to the shared cell, and it is returned without taking the registry.
const char* PX_GroupController::getGroupName(int32_t group) {
    return group >= 1 && group <= kNumGroups ? groupNames[group - 1] : nullptr;
}

int32_t PX_GroupController::getGroupedCount() {
    std::lock_guard<std::recursive_mutex> registry(registryMutex());
    return groupedCount;
}

int32_t PX_GroupController::getControllerCount() {
    std::lock_guard<std::recursive_mutex> registry(registryMutex());
    return controllerCount;
}

//--- helpers ----------------------------------------------------------------------------------------

PX_ParameterInterface* PX_GroupController::ownManager() {
    return audioMan ? audioMan->getParaMan() : nullptr;
}

ParameterInfo* PX_GroupController::recordOf(int32_t number) {
    PX_ParaMan* manager = audioMan ? audioMan->getParameterManager() : nullptr;
    return manager ? manager->getParameterRecord(number, false) : nullptr;
}

// A member that lacks the parameter counts as locked, so walks skip it in the same way as a member
// that locked the parameter.
bool PX_GroupController::isLockedIn(PX_AudioMan* member, int32_t number) {
    PX_ParaMan* manager = member ? member->getParameterManager() : nullptr;
    const ParameterInfo* info = manager ? manager->getParameterRecord(number, false) : nullptr;
    return !info || (info->sharedFlags() & PX_ParamFlag::Locked);
}

// The group selector is the first index in this interface's range, and setParameter keeps it
// local.
bool PX_GroupController::isOwnGroupParameter(int32_t number) {
    return number == getFirstParameterIndex();
}

//--- pending writes ---------------------------------------------------------------------------------

void PX_GroupController::applyPendingWrites() {
    // An atomic check comes first. The render lock is only tried, never waited for, and is not
    // tried at all while rendering, so a control-thread call never blocks behind audio.
    if (!hasPending.load() || !audioMan || audioMan->rendering.load()) return;
    std::unique_lock<std::recursive_mutex> render(audioMan->renderLock, std::try_to_lock);
    if (render.owns_lock()) drainPending();
}

int32_t PX_GroupController::getPendingWriteCount() {
    std::lock_guard<std::mutex> guard(pendingLock);
    // A queued preset and a queued binary state each count as one entry, whatever their length.
    return numPendingWrites + static_cast<int32_t>(pendingComplex.size()) + (hasPendingPreset ? 1 : 0) +
           (pendingBinary.empty() ? 0 : 1);
}

// Returns false only when the source's render lock is busy. It returns true when there is nothing
// to copy or when the copy was delivered. The text is copied while the source's lock is held and
// delivered after that lock is released, so the two instances' render locks are never held
// together.
bool PX_GroupController::copyGroupState(PX_GroupController* source) {
    PX_ParameterInterface* from = source ? source->ownManager() : nullptr;
    if (!from) return true; // nothing to copy
    std::string copy;
    {
        // The source's state buffers are written only under its render lock (getStateInfo takes
        // it too), never waited for here: the registry is held.
        std::unique_lock<std::recursive_mutex> sourceLock(source->audioMan->renderLock, std::try_to_lock);
        if (!sourceLock.owns_lock()) return false;
        int32_t length = 0;
        const char* text = from->writeStateInfo(&length, 0, nullptr);
        if (text && length > 0) copy.assign(text, static_cast<size_t>(length));
    }
    if (!copy.empty()) deliverPreset(copy.c_str(), static_cast<int32_t>(copy.size()));
    return true;
}

// Works in this order: a wanted group-state copy, then the queued binary state, the queued preset,
// the complex values in arrival order, and the scalar writes. The queues are swapped out under
// pendingLock and applied after it is released, so other threads can keep queuing meanwhile.
void PX_GroupController::drainPending() {
    if (groupStateWanted.exchange(false)) {
        std::lock_guard<std::recursive_mutex> forwarding(forwardingMutex());
        std::lock_guard<std::recursive_mutex> registry(registryMutex());
        // A detached controller, or one that is its own head, has no state to take, so the request
        // is simply used up.
        GroupObject* head = detached ? nullptr : findGroupHead(node);
        if (head && head != node && head->controller && head->controller != this &&
            !copyGroupState(head->controller)) {
            groupStateWanted.store(true);
            hasPending.store(true);
            return; // the state copy comes before writes made after it; both wait
        }
    }
    PendingWrite writes[kMaxPendingWrites];
    int32_t numWrites = 0, dropped = 0;
    std::vector<PendingComplex> complexWrites;
    std::string preset;
    bool presetQueued = false;
    std::vector<char> binary;
    {
        std::lock_guard<std::mutex> guard(pendingLock);
        if (!numPendingWrites && pendingComplex.empty() && !hasPendingPreset && pendingBinary.empty()) {
            // hasPending follows groupStateWanted, which another thread may have set again since
            // the exchange, so that request is not lost.
            hasPending.store(groupStateWanted.load());
            return;
        }
        numWrites = numPendingWrites;
        // The copy fits, because deliverWrite never lets numPendingWrites exceed
        // kMaxPendingWrites.
        std::memcpy(writes, pendingWrites, sizeof(PendingWrite) * static_cast<size_t>(numWrites));
        numPendingWrites = 0;
        dropped = droppedWrites;
        droppedWrites = 0;
        complexWrites.swap(pendingComplex);
        preset.swap(pendingPreset);
        presetQueued = hasPendingPreset;
        hasPendingPreset = false;
        binary.swap(pendingBinary);
        hasPending.store(groupStateWanted.load());
    }
    PX_ParameterInterface* manager = ownManager();
    if (!manager) return;
    if (dropped) PX_STD::print("ALERT! group writes dropped: %d", dropped);
    if (!binary.empty()) {
        // When the concrete parameter manager exists, the sized setter is used, with the byte
        // count binaryStateSize measured at queue time.
        if (PX_ParaMan* m = audioMan->getParameterManager())
            m->setBinaryStateSized(binary.data(), static_cast<int32_t>(binary.size()));
        else
            manager->setBinaryState(binary.data());
        audioMan->callHost(2, 0);
    }
    if (presetQueued) {
        manager->readStateInfo(preset.c_str(), static_cast<int32_t>(preset.size()), 0);
        audioMan->callHost(2, 0);
    }
    for (const PendingComplex& c : complexWrites) {
        manager->setParameterValueComplex(c.number, c.data.data(), static_cast<int32_t>(c.data.size()));
        audioMan->callHost(1, c.number);
    }
    // Scalar writes come last. deliverPreset discards the writes queued before a preset, so the
    // writes left here were made after it and must not be overwritten by it.
    for (int32_t i = 0; i < numWrites; ++i) {
        manager->setParameter(writes[i].number, writes[i].value, writes[i].rate, writes[i].immediate);
        audioMan->callHost(1, writes[i].number);
    }
}

// Applies a scalar write at once if the member's render lock is free and it is not rendering,
// draining older queued work first so the order is kept. Otherwise the write is queued. The queue
// keeps one entry per parameter number, and a write to a new number beyond kMaxPendingWrites is
// counted as dropped.
void PX_GroupController::deliverWrite(const PendingWrite& write) {
    std::unique_lock<std::recursive_mutex> render(audioMan->renderLock, std::try_to_lock);
    if (render.owns_lock() && !audioMan->rendering.load()) {
        drainPending();
        if (PX_ParameterInterface* manager = ownManager())
            manager->setParameter(write.number, write.value, write.rate, write.immediate);
        audioMan->callHost(1, write.number);
        return;
    }
    std::lock_guard<std::mutex> guard(pendingLock);
    for (int32_t i = 0; i < numPendingWrites; ++i) {
        if (pendingWrites[i].number == write.number) {
            pendingWrites[i] = write; // the latest value is what the member must end on
            hasPending.store(true);
            return;
        }
    }
    if (numPendingWrites < kMaxPendingWrites)
        pendingWrites[numPendingWrites++] = write;
    else
        ++droppedWrites;
    hasPending.store(true);
}

void PX_GroupController::deliverComplex(int32_t number, const void* data, int32_t length) {
    std::unique_lock<std::recursive_mutex> render(audioMan->renderLock, std::try_to_lock);
    if (render.owns_lock() && !audioMan->rendering.load()) {
        drainPending();
        if (PX_ParameterInterface* manager = ownManager())
            manager->setParameterValueComplex(number, data, length);
        audioMan->callHost(1, number);
        return;
    }
    const ParameterInfo* info = recordOf(number);
    if (!data || !info) return;
    // A queued copy needs a size. When length is not positive, the record's maxValue is used, for
    // example 32 bytes for a group name. When the data or the record is missing, the write is
    // discarded.
    const int32_t size = length > 0 ? length : static_cast<int32_t>(info->maxValue);
    if (size <= 0) return;
    const char* bytes = static_cast<const char*>(data);
    std::lock_guard<std::mutex> guard(pendingLock);
    pendingComplex.push_back({number, std::vector<char>(bytes, bytes + size)});
    hasPending.store(true);
}

// Applies the preset at once under the same rule as deliverWrite. Otherwise it copies the text and
// replaces any preset queued earlier; a queued binary state is kept and is applied before the
// preset.
void PX_GroupController::deliverPreset(const char* text, int32_t length) {
    std::unique_lock<std::recursive_mutex> render(audioMan->renderLock, std::try_to_lock);
    if (render.owns_lock() && !audioMan->rendering.load()) {
        drainPending();
        if (PX_ParameterInterface* manager = ownManager()) manager->readStateInfo(text, length, 0);
        audioMan->callHost(2, 0);
        return;
    }
    std::lock_guard<std::mutex> guard(pendingLock);
    // A preset replaces every value, so writes queued before it no longer matter.
    numPendingWrites = 0;
    pendingComplex.clear();
    // A length that is not positive queues an empty text.
    pendingPreset.assign(text, static_cast<size_t>(length > 0 ? length : 0));
    hasPendingPreset = true;
    hasPending.store(true);
}

// Applies the state at once under the same rule as deliverWrite. Otherwise it measures the state
// and copies it, replacing any binary state queued earlier. A state with no end marker inside
// kMaxBinaryState is not forwarded at all.
void PX_GroupController::deliverBinary(const void* state) {
    std::unique_lock<std::recursive_mutex> render(audioMan->renderLock, std::try_to_lock);
    if (render.owns_lock() && !audioMan->rendering.load()) {
        drainPending();
        if (PX_ParameterInterface* manager = ownManager()) manager->setBinaryState(state);
        audioMan->callHost(2, 0);
        return;
    }
    const int32_t size = binaryStateSize(state);
    if (size < 0) {
        PX_STD::print("ALERT! group binary state without an end, not forwarded");
        return;
    }
    const char* bytes = static_cast<const char*>(state);
    std::lock_guard<std::mutex> guard(pendingLock);
    pendingBinary.assign(bytes, bytes + size);
    hasPending.store(true);
}

//--- PX_ParameterInterface --------------------------------------------------------------------------

template <typename Visit>
void PX_GroupController::forEachGroupMember(int32_t number, Visit&& visit) {
    // Calls visit for each member of this node's group, this controller included. It skips members
    // that have no core or no controller. When number is 0 or more, it also skips members that
    // locked or lack that parameter; -1 turns that check off. Both mutexes are held across the
    // walk, so no member can leave or be destroyed meanwhile.
    if (!beginGroupAccess()) return;
    std::lock_guard<std::recursive_mutex> forwarding(forwardingMutex());
    std::lock_guard<std::recursive_mutex> registry(registryMutex());
    GroupObject* cursor = findGroupHead(node);
    while (cursor) {
        GroupObject* member = cursor;
        PX_AudioMan* core = nextGroupMember(&cursor);
        // The cursor has already moved on, so continue cannot loop on the same node.
        if (!core || !member->controller || (number >= 0 && isLockedIn(core, number))) continue;
        visit(*member->controller);
    }
    endGroupAccess();
}

// Keeps the write local for the group selector, for locked or non-grouped parameters and for an
// ungrouped instance. In a group, it sets the value locally and then forwards it to every other
// member that has the parameter unlocked.
void PX_GroupController::setParameter(int32_t number, float value, float rate, bool immediate) {
    PX_ParameterInterface* manager = ownManager();
    if (!manager) return;
    // Queued writes from the group are applied first, so this newer write lands after them.
    applyPendingWrites();
    if (isOwnGroupParameter(number)) {
        manager->setParameter(number, value, rate, immediate);
        return;
    }
    const ParameterInfo* info = recordOf(number);
    // A missing record is treated like a locked parameter: the value is set locally and the host
    // is told.
    if (!info || (info->sharedFlags() & (PX_ParamFlag::Locked | PX_ParamFlag::NotGrouped))) {
        manager->setParameter(number, value, rate, immediate);
        audioMan->callHost(1, number);
        return;
    }
    if (currentGroup.load() == 0) {
        // Alone: no group mutex, so an ungrouped instance never waits for another's preset load.
        manager->setParameter(number, value, rate, immediate);
        return;
    }
    // The own write first, with no group mutex held (it may wait for the own render lock).
    manager->setParameter(number, value, rate, immediate);
    forEachGroupMember(number, [&](PX_GroupController& member) {
        if (&member != this) member.deliverWrite({number, value, rate, immediate});
    });
}

// Follows the same routing as setParameter. The group selector needs no check here, because it is
// not a complex parameter.
void PX_GroupController::setParameterValueComplex(int32_t number, const void* data, int32_t length) {
    PX_ParameterInterface* manager = ownManager();
    if (!manager) return;
    applyPendingWrites();
    const ParameterInfo* info = recordOf(number);
    if (!info || (info->sharedFlags() & (PX_ParamFlag::Locked | PX_ParamFlag::NotGrouped)) ||
        currentGroup.load() == 0) {
        manager->setParameterValueComplex(number, data, length);
        return;
    }
    manager->setParameterValueComplex(number, data, length); // before the walk, as setParameter
    forEachGroupMember(number, [&](PX_GroupController& member) {
        if (&member != this) member.deliverComplex(number, data, length);
    });
}

char* PX_GroupController::writeStateInfo(int32_t* length, int32_t ignored, const char* header) {
    PX_ParameterInterface* manager = ownManager();
    if (!manager) {
        if (length) *length = 0;
        return nullptr;
    }
    return manager->writeStateInfo(length, ignored, header);
}

// Only a mode-0 read by a grouped instance is forwarded; other modes and ungrouped instances read
// locally. The host is told only after a successful read, and a failed local read forwards
// nothing.
bool PX_GroupController::readStateInfo(const char* text, int32_t length, int32_t mode) {
    PX_ParameterInterface* manager = ownManager();
    if (!manager) return false;
    applyPendingWrites();
    if (mode != 0 || currentGroup.load() == 0) {
        const bool read = manager->readStateInfo(text, length, mode);
        if (read) audioMan->callHost(2, 0);
        return read;
    }
    if (!manager->readStateInfo(text, length, 0)) return false; // before the walk, as setParameter
    audioMan->callHost(2, 0);
    forEachGroupMember(-1, [&](PX_GroupController& member) {
        if (&member != this) member.deliverPreset(text, length);
    });
    return true;
}

void* PX_GroupController::getBinaryState(int32_t* size) {
    PX_ParameterInterface* manager = ownManager();
    if (!manager) {
        if (size) *size = 0;
        return nullptr;
    }
    return manager->getBinaryState(size);
}

// A null state is ignored. The state goes to every other member whatever their parameter locks.
// The walk of an ungrouped node yields only itself, so in that case nothing is forwarded.
void PX_GroupController::setBinaryState(const void* state) {
    PX_ParameterInterface* manager = ownManager();
    if (!manager || !state) return;
    applyPendingWrites();
    manager->setBinaryState(state); // before the walk, as setParameter
    audioMan->callHost(2, 0);
    // The registry is held while the members are walked, so none can leave or die meanwhile; the
    // forwarding mutex comes first, as everywhere: a member's delivery may drain its queue, which
    // takes both.
    std::lock_guard<std::recursive_mutex> forwarding(forwardingMutex());
    std::lock_guard<std::recursive_mutex> registry(registryMutex());
    GroupObject* cursor = findGroupHead(node);
    while (cursor) {
        GroupObject* member = cursor;
        PX_AudioMan* core = nextGroupMember(&cursor);
        if (core && member->controller && member->controller != this)
            member->controller->deliverBinary(state);
    }
}

//--- PX_AudioObject -----------------------------------------------------------------------------------

const ParameterInfo* PX_GroupController::getParameterInfo(int32_t index) {
    // Index 0 is the group selector, indices 1 to 10 are the names, and any other index gives
    // null.
    return index >= 0 && index < kNumParameters ? &parameterTable()[index] : nullptr;
}

// Only parameter 0 has choices: the 11 texts from None to Group 10.
int32_t PX_GroupController::getChoiceList(int32_t index, const char* const** firstChoiceOut) {
    if (firstChoiceOut) *firstChoiceOut = index == 0 ? groupTexts : nullptr;
    return index == 0 ? kNumParameters : 0;
}

// Index 0 is stored in this instance's parameterBlock. The name indices return the shared cells,
// so a name written through one instance shows in all of them.
void* PX_GroupController::getValueCell(int32_t index) {
    if (index == 0) return parameterBlock;
    if (index >= 1 && index < kNumParameters) return groupNames[index - 1];
    return nullptr;
}

void PX_GroupController::parameterChanged(int32_t* index, float* value, float*) {
    if (!index) return;
    if (*index == 0) {
        // The value is rounded and then clamped. For example, 2.6 becomes 3, 12.0 becomes 10, and
        // -1.0 becomes -0.5, which truncates to 0.
        const int32_t group = value ? static_cast<int32_t>(*value + 0.5f) : 0;
        // A control thread's write (the editor, a state read): "Group" is no host parameter, and a
        // group's forwarded writes never carry it, so the registry is never waited for in a block.
        if (addGroupObjectToGroup(node, group < 0 ? 0 : (group > kNumGroups ? kNumGroups : group))) {
            // The tree is logged only after a successful join, which leaves the node in a group.
            std::lock_guard<std::recursive_mutex> registry(registryMutex());
            if (groupTree)
                dumpGroupTree();
            else
                PX_STD::print("GroupObjectTree is NULL, can't log it");
        }
        return;
    }
    // A name set as a plain value still notifies the other instances.
    if (*index >= 1 && *index < kNumParameters) groupNameChanged(*index);
}

void PX_GroupController::complexParameterChanged(int32_t* index, const char* data, int32_t length) {
    // The base class copies the data into the shared cell first; the last byte is then forced to
    // zero.
    PX_ParameterInterface::complexParameterChanged(index, data, length);
    if (index && *index >= 1 && *index < kNumParameters) {
        // The manager copies into the shared cell; a name is kept terminated whatever it wrote.
        const std::unique_lock<std::recursive_mutex> registry = lockRegistry();
        groupNames[*index - 1][kGroupNameSize - 1] = '\0';
        groupNameChanged(*index);
    }
}

// Tells the host of every other published instance with a core that its own parameter number for
// this name changed.
void PX_GroupController::groupNameChanged(int32_t index) {
    std::lock_guard<std::recursive_mutex> registry(registryMutex());
    for (PX_GroupController* other : controllers) {
        if (!other || other == this || !other->audioMan) continue;
        other->audioMan->callHost(1, other->getFirstParameterIndex() + index);
    }
}

// Handles an "unlock Parameter" message whose body is the decimal parameter number. This instance
// takes that parameter's value from the first other group member that has it unlocked, then stops.
// Only integer, float and reference kinds are copied. The rate is this instance's sample rate, or
// kDefaultRate when there is no process description.
void PX_GroupController::receiveInterComMessage(const char* subject, const char* body) {
    if (!subject || std::strcmp(subject, "unlock Parameter") != 0 || !body) return;
    // A body without digits parses as 0, which means parameter 0.
    const int32_t number = static_cast<int32_t>(std::strtol(body, nullptr, 10));
    if (number < 0) return;
    PX_ParameterInterface* manager = ownManager();
    if (!manager) return;
    std::lock_guard<std::recursive_mutex> registry(registryMutex());
    GroupObject* cursor = findGroupHead(node);
    while (cursor) {
        GroupObject* member = cursor;
        PX_AudioMan* core = nextGroupMember(&cursor);
        if (!core || member->controller == this || isLockedIn(core, number)) continue;
        PX_ParaMan* theirs = core->getParameterManager();
        const ParameterInfo* info = theirs ? theirs->getParameterRecord(number, false) : nullptr;
        if (!info) return;
        const uint32_t kind = info->getKind();
        if (kind == k_integer || kind == k_float || kind == k_floatNoStore || kind == k_paramRef) {
            const float value = core->getParameterValue(number, false);
            PX_ProcessDescription* pd = audioMan->getProcessDescription();
            const float rate = pd ? pd->sampleRate : PX_ParaMan::kDefaultRate;
            manager->setParameter(number, value, rate, false);
            audioMan->callHost(1, number);
        }
        return;
    }
}
