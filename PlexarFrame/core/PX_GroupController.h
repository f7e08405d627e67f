// PX_GroupController: the module "GC1: GroupCont1" that stands in front of an instance's parameter
// manager as the core's parameter target. Instances of one plug-in identifier in one process join
// one of ten groups; parameter writes, complex writes and preset loads on one member reach every
// member. The core owns the controller (a child of its parameter manager); the group tree, the
// controller table, the ten group names and the two mutexes are process-wide and live for the
// whole process. Threads: any thread that writes parameters or states. Another member is written
// only while its render lock is held; when that lock is busy the write waits in the member's queue
// until its next parameter operation or applyPendingWrites. Lock order, everywhere: an instance's
// render lock, forwarding, registry, another member's render lock (tried, never waited for),
// pending queue. No thread waits for a render lock while it holds the forwarding or registry
// mutex: a write to the own manager, which may take the own render lock (a module switched on),
// is made before the group is walked. So a write from the audio thread never waits for a control
// thread that holds a render lock and wants the registry.
#pragma once

#include "PlexarFrame/params/PX_ParameterInterface.h"
#include "PlexarFrame/runtime/PX_Tree.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class PX_GroupController;

// One instance's place in the process-wide group tree: a top-level node heads a group (one group
// number, one plug-in identifier); the other members of that group are its children.
class GroupObject : public PX_Tree {
public:
    GroupObject(int32_t group, uint32_t pluginID, PX_GroupController* controller)
        : groupNumber(group), pluginID(pluginID), controller(controller) {}

    int32_t groupNumber = 0; // 0: no group
    uint32_t pluginID = 0;
    PX_GroupController* controller = nullptr;
};

class PX_GroupController : public PX_ParameterInterface {
public:
    static constexpr int32_t kNumParameters = 11;
    static constexpr int32_t kNumGroups = 10;
    static constexpr int32_t kGroupNameSize = 32;
    static constexpr int32_t kMaxControllers = 1000;
    static constexpr int32_t kMaxPendingWrites = 256;
    static constexpr int32_t kMaxBinaryState = 1 << 24; // bytes a forwarded binary state may span
    static constexpr int32_t kTreeCheckLimit = 99;

    // Creates its GroupObject (no group); the controller is not in the process-wide table yet.
    // creating thread.
    PX_GroupController(PX_AudioMan* core, const char* name);
    // Enters the process-wide table once its instance is complete (its parameter table built), so
    // that another instance's group-name notice or group walk never reaches a half-built core; a
    // group can be joined from then on. The core calls it at the end of its initialisation.
    // Idempotent; nothing after detach.
    void publish();
    // Leaves the group and the table. Takes the forwarding and registry mutexes, so no forwarded
    // write can reach a controller being destroyed.
    ~PX_GroupController() override;

    // Leaves the group and the table for good (before teardown starts), so that no forwarded write reaches
    // this instance any more. The product's core calls it before it tears down its module tree (the manager
    // dies before its child controller); the destructor calls it when nobody did. Idempotent.
    void detach();

    //--- PX_ParameterInterface: any thread ---------------------------------------------------------
    void setParameter(int32_t number, float value, float rate, bool immediate) override;
    void setParameterValueComplex(int32_t number, const void* data, int32_t length) override;
    char* writeStateInfo(int32_t* length, int32_t ignored, const char* header) override;
    // Modes 1 and 2: own manager only. Mode 0 (preset): every member reads it, when the own
    // manager took anything of it. Answers the own manager's answer.
    bool readStateInfo(const char* text, int32_t length, int32_t mode) override;
    void* getBinaryState(int32_t* size) override;
    void setBinaryState(const void* state) override;

    //--- group access ---------------------------------------------------------------------------
    bool beginGroupAccess() { return true; }
    void endGroupAccess() {}
    // The core of the cursor's member, moving the cursor to the next member; null at the end.
    // Call with the registry held (lockRegistry).
    PX_AudioMan* nextGroupMember(GroupObject** cursor);
    // The head of the node's group: the node itself for group 0, else the top-level node of the same
    // group and identifier ("this one is not in Group Tree!!!" and the node when none). Registry held.
    static GroupObject* findGroupHead(GroupObject* node);
    // Joins the node to the group (0 leaves every group); answers whether it joined one. Copies the
    // group's state into a newcomer. any thread, takes the forwarding and registry mutexes.
    static bool addGroupObjectToGroup(GroupObject* node, int32_t group);
    // Logs the tree and checks its links; answers the nodes visited.
    static int32_t dumpGroupTree();
    static std::unique_lock<std::recursive_mutex> lockRegistry();

    // Writes queued for this instance while its render lock was busy; applied under that lock. Call
    // outside a block from any thread; the controller also calls it before its own operations.
    void applyPendingWrites();
    int32_t getPendingWriteCount();

    GroupObject* getGroupObject() { return node; }
    int32_t getGroupNumber();
    static const char* getGroupName(int32_t group); // 1 to 10; null outside
    static int32_t getGroupedCount();
    static int32_t getControllerCount();

    //--- PX_AudioObject --------------------------------------------------------------------------
    int32_t getStateSize() override { return 4; }
    int32_t getParameterBlockSize() override { return 4; }
    const ParameterInfo* getParameterInfo(int32_t index) override;
    int32_t getChoiceList(int32_t index, const char* const** firstChoiceOut) override;
    void* getValueCell(int32_t index) override;
    void parameterChanged(int32_t* index, float* value, float* rate) override;
    void complexParameterChanged(int32_t* index, const char* data, int32_t length) override;
    // The group names are process-wide: every instance's manager copies them under the registry.
    std::unique_lock<std::recursive_mutex> lockSharedCells() override { return lockRegistry(); }
    PX_ProcessFunction getProcessFunction(PX_ProcessDescription*) override { return nullptr; }
    // "unlock Parameter" (body: the parameter's number) takes the value of the first other member
    // where that parameter is not locked.
    void receiveInterComMessage(const char* subject, const char* body) override;

private:
    struct PendingWrite {
        int32_t number;
        float value;
        float rate;
        bool immediate;
    };
    struct PendingComplex {
        int32_t number;
        std::vector<char> data;
    };

    PX_ParameterInterface* ownManager();
    ParameterInfo* recordOf(int32_t number);
    bool isLockedIn(PX_AudioMan* member, int32_t number);
    // Calls visit(controller) for every member of the own group whose core is alive and that has
    // not locked parameter `number` (no lock is looked at for a number below 0), with the
    // forwarding and registry locks held; the member's controller may be this one.
    template <typename Visit>
    void forEachGroupMember(int32_t number, Visit&& visit);
    bool isOwnGroupParameter(int32_t number);
    void groupNameChanged(int32_t index);

    // Forwarding to another member: under its render lock when free, else queued for it.
    void deliverWrite(const PendingWrite& write);
    void deliverComplex(int32_t number, const void* data, int32_t length);
    void deliverPreset(const char* text, int32_t length);
    void deliverBinary(const void* state);
    void drainPending(); // render lock held
    // The source's state read into this member (as a forwarded preset), when the source's render
    // lock can be had without waiting; false when busy. Registry held.
    bool copyGroupState(PX_GroupController* source);

    GroupObject* node = nullptr;
    int32_t tableSlot = -1;
    bool published = false; // registry held
    bool detached = false;
    std::atomic<int32_t> currentGroup{0}; // the node's group number, readable without the registry
    std::atomic<bool> hasPending{false};
    std::atomic<bool> groupStateWanted{false}; // joined while the group's state could not be copied

    std::mutex pendingLock;
    PendingWrite pendingWrites[kMaxPendingWrites] = {};
    int32_t numPendingWrites = 0;
    int32_t droppedWrites = 0;
    std::vector<PendingComplex> pendingComplex;
    std::string pendingPreset;
    bool hasPendingPreset = false;
    std::vector<char> pendingBinary;
};
