/*
 * Tests the group controller through whole plugin cores in one process. Instances under the same
 * plugin identifier that join the same group number pass parameter writes, presets and the group's
 * state for newcomers to each other. The NotGrouped and Locked flags, detaching and leaving the
 * group stop that passing. Each Instance builds a GroupCore with a manual timer driver and records
 * every host callback it gets. On destruction it releases shared preferences once no record of any
 * identifier still uses them. The tests drive the core's setParameterValue and setStateInfo, then
 * check values, recorded host calls and the controller's static counts.
 */
#include "PlexarFrame/core/PX_GroupController.h"
#include "PlexarFrame/core/PX_InstanceRecs.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "tests/core/ParaManTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace PT = ParaManTest;

namespace {

// Two plugin identifiers: at the same group number, instances of different identifiers stay in
// separate groups.
constexpr uint32_t kTapeID = PX_FourCC("gcT1");
constexpr uint32_t kOtherID = PX_FourCC("gcT2");

// A core as the product builds it: the group controller is a child of the parameter manager and
// the core's parameter target.
class GroupCore : public PT::Core {
public:
    explicit GroupCore(uint32_t id) { selectPluginDefinition(id); }
    // The controller becomes a child of the parameter manager and the core's group controller
    // before the base modules are created. The first test relies on the manager numbering the
    // controller's parameters together with the others.
    void createModules() override {
        controller = new PX_GroupController(this, "GC1: GroupCont1");
        paraMan->addChild(controller);
        setGroupController(controller);
        PT::Core::createModules();
    }
    // Set by createModules; the tests reach the controller only through this pointer.
    PX_GroupController* controller = nullptr;
};

struct Instance {
    // The timer driver is switched to manual before the core exists. The host callback is
    // installed only after initialize, so calls made during initialization are not recorded in
    // calls.
    explicit Instance(uint32_t id = kTapeID) {
        PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
        core = std::make_unique<GroupCore>(id);
        core->setHostName("Harness");
        core->initialize();
        core->setHostCallback(&Instance::hostCall, this);
        manager = core->getParameterManager();
    }
    // The shared preferences the record took for these cores go with the last of them, so that no
    // reference outlives the test.
    ~Instance() {
        // The identifier is read before the core is destroyed, and the record is checked only
        // after the core is gone.
        const uint32_t id = core->getPluginID();
        core.reset();
        PX_InstanceRecord* record = PX_InstanceRecs::find(id);
        // Nothing to release if no record exists, a core of this identifier is still alive, or no
        // preferences were taken.
        if (!record || record->instanceCount > 0 || !record->preferences) return;
        // Records of other identifiers may share the product's object: it goes with the last user.
        PX_PreferencesAudio* shared = record->preferences;
        auto release = record->releasePreferences;
        bool inUse = false;
        // Scans every record. A record still counting live instances keeps the shared pointer and
        // blocks the release; an idle one drops it, so no record is left pointing at a released
        // object. Example: tape (0 instances) and other (1 instance) share one object. Tape's
        // pointer is cleared and the object is kept. When the other instance goes, its destructor
        // finds no live user and releases it.
        for (int32_t i = 0; i < PX_InstanceRecs::kRecords; ++i) {
            PX_InstanceRecord& r = PX_InstanceRecs::at(i);
            if (r.preferences != shared) continue;
            if (r.instanceCount > 0)
                inUse = true;
            else
                r.preferences = nullptr;
        }
        if (!inUse && release) release(shared);
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    // The Instance comes back through the data pointer given to setHostCallback. Each code/value
    // pair is appended in the order the core calls.
    static void hostCall(int32_t code, int32_t value, void* data) {
        static_cast<Instance*>(data)->calls.emplace_back(code, value);
    }
    // Turns an index within the tape module's parameters into the manager's global number by
    // adding the module's first index. groupNumber gives the controller's parameter 0, the GID
    // parameter.
    int32_t number(int32_t index) const { return core->tape->getFirstParameterIndex() + index; }
    int32_t groupNumber() const { return core->controller->getFirstParameterIndex(); }
    // Joining is only a write of the group number as a float to the GID parameter; 0 means no
    // group.
    void join(int32_t group) { core->setParameterValue(groupNumber(), static_cast<float>(group), false); }
    float value(int32_t index) { return manager->getValue(number(index), false); }
    // True if any recorded host call matches both code and value. The tests look for code 1 with a
    // parameter number after single writes, and code 2 with 0 after presets and joins.
    bool told(int32_t code, int32_t value) const {
        for (const auto& c : calls)
            if (c.first == code && c.second == value) return true;
        return false;
    }
    // Returns the manager's own record, so tests can set NotGrouped or Locked on it directly.
    ParameterInfo* record(int32_t index) { return manager->getParameterRecord(number(index), false); }

    std::unique_ptr<GroupCore> core;
    PX_ParaMan* manager = nullptr;
    std::vector<std::pair<int32_t, int32_t>> calls;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_GroupController_tests)

BOOST_AUTO_TEST_CASE(group_parameters_and_texts) {
    Instance a;
    PX_GroupController* gc = a.core->controller;
    // Parameter 0 is the group ID; parameters 1 to 10 hold the names of groups 1 to 10, and index
    // 11 is past the end.
    BOOST_TEST(std::strcmp(gc->getParameterInfo(0)->shortName, "GID") == 0);
    BOOST_TEST(gc->getParameterInfo(0)->flags == 0x8080u);
    BOOST_TEST(std::strcmp(gc->getParameterInfo(10)->shortName, "GrNam10") == 0);
    BOOST_TEST(std::strcmp(gc->getParameterInfo(10)->longName, "Group Name 10") == 0);
    BOOST_TEST(gc->getParameterInfo(11) == nullptr);
    const char* const* texts = nullptr;
    // Eleven choices: "None" for group 0, then one per group up to 10. An unnamed group reads "-".
    BOOST_TEST(gc->getChoiceList(0, &texts) == 11);
    BOOST_TEST(std::strcmp(texts[0], "None") == 0);
    BOOST_TEST(std::strcmp(texts[10], "Group 10") == 0);
    BOOST_TEST(std::strcmp(PX_GroupController::getGroupName(1), "-") == 0);
    // A new controller starts outside any group.
    BOOST_TEST(gc->getGroupNumber() == 0);
    // The manager numbered the controller's parameters with the others.
    BOOST_TEST(std::strcmp(a.manager->getParameterRecord(a.groupNumber(), false)->shortName, "GID") == 0);
}

BOOST_AUTO_TEST_CASE(grouped_instances_follow_each_other) {
    Instance a, b;
    a.join(3);
    b.join(3);
    BOOST_TEST(a.core->controller->getGroupNumber() == 3);
    BOOST_TEST(b.core->controller->getGroupNumber() == 3);
    a.calls.clear();
    b.calls.clear();

    // The write on a reaches b. b's host is told with b's own parameter number, not a's.
    a.core->setParameterValue(a.number(PT::kMode), 7.0f, false);
    BOOST_TEST(a.value(PT::kMode) == 7.0f);
    BOOST_TEST(b.value(PT::kMode) == 7.0f);
    BOOST_TEST(b.told(1, b.number(PT::kMode)));
    BOOST_TEST(!a.told(1, a.number(PT::kMode))); // the writing instance's host made the change

    // Passing works in both directions.
    b.core->setParameterValue(b.number(PT::kMode), -2.0f, false);
    BOOST_TEST(a.value(PT::kMode) == -2.0f);

    // Not grouped on the writing instance: only it changes, its host is told.
    a.record(PT::kRouting)->flags |= PX_ParamFlag::NotGrouped;
    a.core->setParameterValue(a.number(PT::kRouting), 2.0f, false);
    BOOST_TEST(a.value(PT::kRouting) == 2.0f);
    BOOST_TEST(b.value(PT::kRouting) == 0.0f);
    BOOST_TEST(a.told(1, a.number(PT::kRouting)));

    // Leaving the group ends the forwarding.
    b.join(0);
    a.core->setParameterValue(a.number(PT::kMode), 4.0f, false);
    BOOST_TEST(b.value(PT::kMode) == -2.0f);
    // With b gone, a is the only controller still counted as grouped.
    BOOST_TEST(PX_GroupController::getGroupedCount() == 1);
}

BOOST_AUTO_TEST_CASE(locked_member_and_unlock_takes_group_value) {
    Instance a, b;
    a.join(3);
    b.join(3);
    // Locked on the receiving member: the passed write skips b, which keeps its default 0.
    b.record(PT::kMode)->flags |= PX_ParamFlag::Locked;
    a.core->setParameterValue(a.number(PT::kMode), 5.0f, false);
    BOOST_TEST(a.value(PT::kMode) == 5.0f);
    BOOST_TEST(b.value(PT::kMode) == 0.0f);

    // Clearing the flag alone does not pull the value. The "unlock Parameter" message, with the
    // parameter number as a decimal body, makes b take the group's current 5 and tell its host.
    b.record(PT::kMode)->flags &= ~PX_ParamFlag::Locked;
    char body[16];
    PX_STD::Sprintf(body, "%d", b.number(PT::kMode));
    b.calls.clear();
    b.core->controller->receiveInterComMessage("unlock Parameter", body);
    BOOST_TEST(b.value(PT::kMode) == 5.0f);
    BOOST_TEST(b.told(1, b.number(PT::kMode)));
    // The negative number and the unrelated subject are sent with no assertion after them.
    b.core->controller->receiveInterComMessage("unlock Parameter", "-4"); // ignored
    b.core->controller->receiveInterComMessage("other", body);
}

BOOST_AUTO_TEST_CASE(different_plugin_ids_form_separate_groups) {
    // other joins group 3 too, but under kOtherID, so a's write never reaches it.
    Instance a, b, other(kOtherID);
    a.join(3);
    b.join(3);
    other.join(3);
    a.core->setParameterValue(a.number(PT::kMode), 6.0f, false);
    BOOST_TEST(b.value(PT::kMode) == 6.0f);
    BOOST_TEST(other.value(PT::kMode) == 0.0f);
    // Counts controllers in groups across both identifiers: a and b, plus other alone, make 3.
    BOOST_TEST(PX_GroupController::dumpGroupTree() == 3);
}

BOOST_AUTO_TEST_CASE(presets_reach_every_member_host_states_only_one) {
    Instance a, b;
    a.join(3);
    b.join(3);
    a.core->setParameterValue(a.number(PT::kMode), 3.0f, false);
    // The preset comes from a separate ungrouped instance with Mode 9, saved as state kind 0. The
    // source is destroyed at the end of its scope.
    std::string preset;
    {
        Instance source;
        source.core->setParameterValue(source.number(PT::kMode), 9.0f, false);
        const std::vector<char> text = source.core->getStateInfo(0, nullptr);
        BOOST_REQUIRE(!text.empty());
        preset.assign(text.begin(), text.end());
    }
    b.calls.clear();
    // Loading the kind 0 preset into a gives b the value 9 too, and b's host gets code 2 with 0.
    a.core->setStateInfo(preset.c_str(), static_cast<int32_t>(preset.size()), 0);
    BOOST_TEST(a.value(PT::kMode) == 9.0f);
    BOOST_TEST(b.value(PT::kMode) == 9.0f);
    BOOST_TEST(b.told(2, 0));

    a.core->setParameterValue(a.number(PT::kMode), 1.0f, false);
    // Kind 1 state is saved with Mode 1, then Mode 2 is written and passed to b. Restoring the
    // state returns only a to 1; b keeps 2.
    const std::vector<char> stateText = a.core->getStateInfo(1, nullptr);
    std::string state(stateText.begin(), stateText.end());
    a.core->setParameterValue(a.number(PT::kMode), 2.0f, false);
    BOOST_TEST(b.value(PT::kMode) == 2.0f);
    a.core->setStateInfo(state.c_str(), static_cast<int32_t>(state.size()), 1);
    BOOST_TEST(a.value(PT::kMode) == 1.0f);
    BOOST_TEST(b.value(PT::kMode) == 2.0f);
}

BOOST_AUTO_TEST_CASE(newcomer_takes_the_groups_state) {
    Instance a, b;
    a.join(3);
    b.join(3);
    a.core->setParameterValue(a.number(PT::kMode), 8.0f, false);
    // c is created after a's write and outside the group, so it starts at 0. Joining group 3
    // copies the group's 8 into c and tells its host with code 2.
    Instance c;
    BOOST_TEST(c.value(PT::kMode) == 0.0f);
    c.join(3);
    BOOST_TEST(c.value(PT::kMode) == 8.0f);
    BOOST_TEST(c.told(2, 0));
}

BOOST_AUTO_TEST_CASE(renaming_a_group_tells_every_other_host) {
    Instance a, b;
    // Parameter 2 past the GID is group 2's name. Length 6 is "Drums" with its terminator. b never
    // joined a group, yet its host is told of its own name-2 parameter.
    const int32_t name2 = a.groupNumber() + 2;
    b.calls.clear();
    a.core->setComplexParameterValue(name2, "Drums", 6);
    BOOST_TEST(std::strcmp(PX_GroupController::getGroupName(2), "Drums") == 0);
    BOOST_TEST(b.told(1, b.groupNumber() + 2));
    // Resets the name (two bytes with terminator). getGroupName is static, so names are read
    // without an instance and outlive the ones renaming them.
    a.core->setComplexParameterValue(name2, "-", 2);
}

BOOST_AUTO_TEST_CASE(busy_member_gets_the_write_at_its_next_turn) {
    Instance a, b;
    a.join(3);
    b.join(3);
    std::atomic<int> phase{0};
    // The renderer thread holds b's render lock until phase 2. The main thread waits for phase 1,
    // so both writes happen while b is busy.
    std::thread renderer([&] {
        std::lock_guard<std::recursive_mutex> lock(b.core->renderLock);
        phase = 1;
        while (phase.load() != 2) std::this_thread::yield();
    });
    while (phase.load() != 1) std::this_thread::yield();
    b.calls.clear();
    a.core->setParameterValue(a.number(PT::kMode), 3.0f, false);
    a.core->setParameterValue(a.number(PT::kMode), 4.0f, false); // the later value replaces the queued one
    BOOST_TEST(a.value(PT::kMode) == 4.0f);
    BOOST_TEST(b.value(PT::kMode) == 0.0f); // not written behind the render lock's back
    // Only one write is pending: the second replaced the first.
    BOOST_TEST(b.core->controller->getPendingWriteCount() == 1);
    phase = 2;
    renderer.join();
    // After the lock is released, the queued write lands only when applyPendingWrites is called. b
    // gets 4 and its host is told.
    b.core->controller->applyPendingWrites();
    BOOST_TEST(b.value(PT::kMode) == 4.0f);
    BOOST_TEST(b.told(1, b.number(PT::kMode)));
    BOOST_TEST(b.core->controller->getPendingWriteCount() == 0);
}

BOOST_AUTO_TEST_CASE(member_destroyed_leaves_group_consistent) {
    Instance a;
    a.join(4);
    {
        Instance b, c;
        b.join(4);
        c.join(4);
        BOOST_TEST(PX_GroupController::dumpGroupTree() == 3);
    }
    // With b and c destroyed, a stays grouped alone, and its writes still work.
    BOOST_TEST(PX_GroupController::dumpGroupTree() == 1);
    a.core->setParameterValue(a.number(PT::kMode), 2.0f, false);
    BOOST_TEST(a.value(PT::kMode) == 2.0f);
    // Counts live controllers whether grouped or not: an ungrouped d adds one while it exists.
    const int32_t before = PX_GroupController::getControllerCount();
    {
        Instance d;
        BOOST_TEST(PX_GroupController::getControllerCount() == before + 1);
    }
    BOOST_TEST(PX_GroupController::getControllerCount() == before);
}

BOOST_AUTO_TEST_CASE(detached_member_is_no_longer_reached) {
    Instance a, b;
    a.join(5);
    b.join(5);
    b.core->controller->detach();
    // A second detach is taken without error.
    b.core->controller->detach();
    BOOST_TEST(b.core->controller->getGroupNumber() == 0);
    a.core->setParameterValue(a.number(PT::kMode), 6.0f, false);
    BOOST_TEST(b.value(PT::kMode) == 0.0f);
    b.join(5); // a detached controller joins no group again
    BOOST_TEST(b.core->controller->getGroupNumber() == 0);
    // Only a is still counted in a group tree.
    BOOST_TEST(PX_GroupController::dumpGroupTree() == 1);
}

namespace {

// Saves kind 1 state as a string so the round trips can compare bytes.
std::string stateOf(Instance& instance) {
    const std::vector<char> text = instance.core->getStateInfo(1, nullptr);
    return std::string(text.begin(), text.end());
}

} // namespace

// Three instances joining and leaving one group: each one's host state, read back (into the
// instance itself, and into a new instance that joins through it), saves the same bytes again.
BOOST_AUTO_TEST_CASE(grouped_states_save_the_same_bytes_after_a_round_trip) {
    Instance a, b, c;
    Instance* all[] = {&a, &b, &c};
    // For each instance, the state is saved, loaded back into the same instance, and must save the
    // same bytes. A fresh, never-joined Instance must also save those bytes after loading it. Each
    // fresh instance is destroyed before the next instance is checked.
    auto roundTrips = [&](const char* when) {
        for (int32_t i = 0; i < 3; ++i) {
            Instance* instance = all[i];
            BOOST_TEST_CONTEXT(when << ", instance "
                                    << "abc"[i]) {
                const std::string saved = stateOf(*instance);
                instance->core->setStateInfo(saved.data(), static_cast<int32_t>(saved.size()), 1);
                const std::string again = stateOf(*instance);
                BOOST_TEST(again == saved);
                Instance fresh;
                fresh.core->setStateInfo(saved.data(), static_cast<int32_t>(saved.size()), 1);
                BOOST_TEST(stateOf(fresh) == saved);
            }
        }
    };
    a.join(3);
    b.join(3);
    c.join(3);
    // Locking b's Mode makes b hold a different value from a and c after the write of 4.
    b.record(PT::kMode)->flags |= PX_ParamFlag::Locked;
    a.core->setParameterValue(a.number(PT::kMode), 4.0f, false);
    roundTrips("all three joined");
    // Membership changes between rounds. After each change, every member's state must still
    // round-trip.
    b.join(0);
    roundTrips("b left");
    b.join(3);
    c.join(0);
    roundTrips("b back, c left");
    a.join(0);
    c.join(3);
    roundTrips("a left, c back");
}

BOOST_AUTO_TEST_SUITE_END()
