// The product's core driven as hosts drive it, from several threads at once: each instance has an
// audio thread playing random blocks of 0 to 4096 frames (some with absent buffers, some led by a
// host's automation of a module switch, as a VST 3 process call brings it) and a control thread
// that sets parameters, writes and restores states (also through the size-first state cache),
// loads presets, sends MIDI, changes the sample rate, resets, toggles bypass and module switches,
// joins groups and renames them; an editor thread per instance reads every internal parameter
// (meters, group number, group names) as an editor does and writes group names; instances are made
// and destroyed while others run. The cores' 50 ms timers run on the timer service's thread. Every
// output sample must be finite; the sanitizers the program is built with (ThreadSanitizer, or
// AddressSanitizer and UBSan) report the rest. PX_STRESS_SECONDS sets the length of each case
// (default 4).
#include "Marlo/Marlo_AudioMan.h"
#include "PlexarFrame/core/PX_AudioMan_Memory.h"
#include "PlexarFrame/core/PX_GroupController.h"
#include "PlexarFrame/core/PX_InstanceRecs.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/midi/PX_MidiProgram.h"
#include "PlexarFrame/params/PX_ParaMan.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"
#include "platform/PX_Platform.h"
#include "platform/PX_Timer.h"
#include "tests/stress/StressKit.h"
#include "tests/support/PX_TestSupport.h"

#include <atomic>
#include <boost/test/unit_test.hpp>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kMarloID = PX_FourCC("nvMR");
constexpr int32_t kMaxFrames = 4096;
constexpr int32_t kMinLifetimes = 6;
constexpr double kRates[] = {44100.0, 48000.0, 88200.0, 96000.0, 192000.0};

using StressKit::deadline;
using StressKit::Random;
using StressKit::stressSeconds;

// What the run did, for the closing figures; any thread.
struct Figures {
    std::atomic<uint64_t> blocks{0}, frames{0}, controls{0}, nonFinite{0}, alerts{0}, created{0},
        destroyed{0};
};

// Counts the log's "ALERT" pieces and keeps nothing (the core logs every reset).
void countAlerts(const char* piece, void* context) {
    if (piece && std::strstr(piece, "ALERT")) static_cast<Figures*>(context)->alerts.fetch_add(1);
}

struct QuietLog {
    explicit QuietLog(Figures& figures) { PX_Platform::setDebugOutputHook(&countAlerts, &figures); }
    ~QuietLog() { PX_Platform::setDebugOutputHook(nullptr, nullptr); }
};

// The internal numbers a host and an editor reach beyond the published list.
struct Handles {
    int32_t groupNumber = -1, firstGroupName = -1, moduleSwitch = -1;
};

Handles handlesOf(Marlo_AudioMan& core) {
    Handles h;
    if (auto* group = dynamic_cast<PX_GroupController*>(core.findModule("GroupCont1"))) {
        h.groupNumber = group->getFirstParameterIndex();
        h.firstGroupName = h.groupNumber + 1;
    }
    if (const ParameterInfo* active = core.findParameterObject("main", "#Marlo"))
        h.moduleSwitch = active->ParamID;
    return h;
}

std::unique_ptr<Marlo_AudioMan> makeCore(double rate) {
    auto core = std::make_unique<Marlo_AudioMan>(kMarloID);
    core->setHostName("Stress");
    core->setPluginAPI("VST3");
    core->initialize();
    core->getProcessDescription()->setSampleRate(rate);
    core->reset();
    return core;
}

// One instance with its audio thread. The control side may suspend the audio thread, as a host
// does around a sample-rate change.
class Instance {
public:
    Instance(uint64_t seed, Figures& figures)
        : core(makeCore(48000.0)), handles(handlesOf(*core)), figures(figures), random(seed) {
        audio = std::thread([this] { audioLoop(); });
    }
    ~Instance() {
        {
            std::lock_guard<std::mutex> guard(lock);
            stopping = true;
        }
        wake.notify_all();
        audio.join();
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // Returns once the audio thread is parked between blocks.
    void suspend() {
        std::unique_lock<std::mutex> guard(lock);
        suspendRequested = true;
        wake.wait(guard, [this] { return parked || stopping; });
    }
    void resume() {
        {
            std::lock_guard<std::mutex> guard(lock);
            suspendRequested = false;
        }
        wake.notify_all();
    }

    std::unique_ptr<Marlo_AudioMan> core;
    const Handles handles;

private:
    void audioLoop() {
        std::vector<float> left(kMaxFrames), right(kMaxFrames);
        float phase = 0.0f;
        for (;;) {
            {
                std::unique_lock<std::mutex> guard(lock);
                if (stopping) return;
                if (suspendRequested) {
                    parked = true;
                    wake.notify_all();
                    wake.wait(guard, [this] { return !suspendRequested || stopping; });
                    parked = false;
                    continue;
                }
            }
            const int32_t frames = random.below(kMaxFrames + 1);
            for (int32_t i = 0; i < frames; ++i) {
                phase += 0.031f;
                if (phase > 6.2831853f) phase -= 6.2831853f;
                left[i] = 0.5f * std::sin(phase) + 0.1f * (random.unit() - 0.5f);
                right[i] = 0.25f * std::cos(phase);
            }
            // A host's automation of the module switch arrives with the block, on this thread.
            if (handles.moduleSwitch >= 0 && random.below(16) == 0)
                core->setParameterValue(handles.moduleSwitch, static_cast<float>(random.below(2)), false);
            // Some hosts hand over blocks without buffers (a side chain or an output not connected).
            const int32_t shape = random.below(16);
            float* in[2] = {left.data(), shape == 1 ? nullptr : right.data()};
            float* out[2] = {shape == 2 ? nullptr : left.data(), shape == 3 ? nullptr : right.data()};
            if (shape == 4) in[0] = in[1] = out[0] = out[1] = nullptr;
            PX_ProcessDescription* pd = core->getProcessDescription();
            pd->numSamples = frames;
            for (int32_t c = 0; c < PX_ProcessDescription::kMaxChannels; ++c) {
                pd->inputs[c] = c < 2 ? in[c] : nullptr;
                pd->outputs[c] = c < 2 ? out[c] : nullptr;
            }
            pd->tempo = 120.0;
            core->process();
            for (int32_t i = 0; i < frames && shape == 0; ++i)
                if (!std::isfinite(left[i]) || !std::isfinite(right[i])) {
                    figures.nonFinite.fetch_add(1);
                    break;
                }
            figures.blocks.fetch_add(1);
            figures.frames.fetch_add(static_cast<uint64_t>(frames));
        }
    }

    Figures& figures;
    Random random;
    std::mutex lock;
    std::condition_variable wake;
    bool suspendRequested = false, parked = false, stopping = false;
    std::thread audio;
};

// The state texts the control threads hand each other (a host copying an instance's state into
// another, a preset saved by one instance and loaded into the other).
class StateShelf {
public:
    void put(std::string text) {
        std::lock_guard<std::mutex> guard(lock);
        last = std::move(text);
    }
    std::string get() {
        std::lock_guard<std::mutex> guard(lock);
        return last;
    }

private:
    std::mutex lock;
    std::string last;
};

std::string stateText(Marlo_AudioMan& core, int32_t forHost) {
    const std::vector<char> text = core.getStateInfo(forHost, nullptr);
    return std::string(text.data(), strnlen(text.data(), text.size()));
}

// Stored MIDI programs 0 to 7 of bank 0, made from the instance's binary state with a few
// parameters moved before each, so that program changes recall whole states while blocks run.
// The identifier's record owns the list and frees it with the last instance. Creating thread.
void storePrograms(Marlo_AudioMan& core, Random& random) {
    PX_InstanceRecord* record = core.getInstanceRecord();
    PX_ParaMan* manager = core.getParameterManager();
    BOOST_REQUIRE(record && manager);
    auto* list = new PX_MidiProgramList();
    const int32_t published = core.getNumParameters(true);
    for (int32_t program = 0; program < 8; ++program) {
        for (int32_t k = 0; k < 4 && published > 0; ++k)
            core.setParameterValueNormalized(random.below(published), random.unit(), true);
        int32_t size = 0;
        const void* state = manager->getBinaryState(&size);
        if (!state || size <= 0) continue;
        PX_MidiProgram entry;
        PX_STD::Sprintf(entry.name, "0:%d stress", program);
        entry.program = program;
        entry.dataSize = size;
        entry.data = PX_CORE_MALLOC(static_cast<std::size_t>(size));
        std::memcpy(entry.data, state, static_cast<std::size_t>(size));
        list->push_back(entry);
    }
    if (record->midiPrograms) {
        for (PX_MidiProgram& entry : *record->midiPrograms)
            if (entry.data) PX_CORE_FREE(entry.data);
        delete record->midiPrograms;
    }
    record->midiPrograms = list;
}

// What an editor reads of every internal parameter: the value through the core's read (meters,
// the group number), and the group names' bytes through their data address. (Other complex data,
// such as the inspector's measurements, is made on request and not read here.)
float editorReads(Marlo_AudioMan& core, const Handles& handles) {
    float sum = 0.0f;
    const int32_t count = core.getNumParameters(false);
    for (int32_t n = 0; n < count; ++n) {
        const ParameterInfo* info = core.getParameterInfo(n, false);
        if (!info) continue;
        if (info->getKind() != k_complex) {
            sum += core.getParameterValue(n, false);
        } else if (handles.firstGroupName >= 0 && n >= handles.firstGroupName &&
                   n < handles.firstGroupName + PX_GroupController::kNumGroups) {
            char name[PX_GroupController::kGroupNameSize] = {};
            core.copyComplexParameterData(n, name, static_cast<int32_t>(sizeof name));
            sum += static_cast<float>(strnlen(name, sizeof name));
        }
    }
    return sum;
}

// An editor renaming one of the ten groups (shared by every instance of the process).
void renameGroup(Marlo_AudioMan& core, const Handles& handles, Random& random) {
    if (handles.firstGroupName < 0) return;
    char name[PX_GroupController::kGroupNameSize] = {};
    PX_STD::Sprintf(name, "Stress %d", random.below(1000));
    core.setComplexParameterValue(handles.firstGroupName + random.below(PX_GroupController::kNumGroups), name,
                                  static_cast<int32_t>(sizeof name));
}

// One host operation on the instance, chosen at random.
void controlStep(Instance& instance, Random& random, StateShelf& shelf) {
    Marlo_AudioMan& core = *instance.core;
    const Handles& handles = instance.handles;
    const int32_t published = core.getNumParameters(true);
    const int32_t choice = random.below(112);
    if (choice < 40) { // automation
        if (published > 0) core.setParameterValueNormalized(random.below(published), random.unit(), true);
    } else if (choice < 48) { // the editor reads every value
        float sum = 0.0f;
        for (int32_t n = 0; n < published; ++n) sum += core.getParameterValue(n, true);
        (void)sum;
    } else if (choice < 58) { // host state written, kept for the other instance, restored
        std::string text = stateText(core, 1);
        if (!text.empty()) {
            core.setStateInfo(text.c_str(), static_cast<int32_t>(text.size()), 1);
            shelf.put(std::move(text));
        }
    } else if (choice < 64) { // the other instance's state restored here
        const std::string text = shelf.get();
        if (!text.empty()) core.setStateInfo(text.c_str(), static_cast<int32_t>(text.size()), 1);
    } else if (choice < 69) { // a preset saved by either instance, loaded
        const std::string text = shelf.get();
        if (!text.empty()) core.loadPresetData(text.data(), static_cast<int64_t>(text.size()), ".pxt");
    } else if (choice < 73) { // the size-first state call
        int32_t length = 0;
        if (core.prepareStateInfo(nullptr) > 0) (void)core.fetchStateInfo(&length);
    } else if (choice < 78) { // MIDI: a program change or a controller
        const uint8_t program[3] = {0xC0, static_cast<uint8_t>(random.below(8)), 0};
        const uint8_t controller[3] = {0xB0, static_cast<uint8_t>(random.below(120)),
                                       static_cast<uint8_t>(random.below(128))};
        core.receiveMidiBytes(random.below(2) ? program : controller, 0);
    } else if (choice < 82) { // a sample-rate change, with the audio thread suspended
        instance.suspend();
        core.setHostSampleRate(kRates[random.below(5)]);
        instance.resume();
    } else if (choice < 88) { // a reset while blocks run
        core.reset();
    } else if (choice < 92) {
        core.setBypass(random.below(4) == 0);
    } else if (choice < 96) { // the preference that switches the base latency
        core.setPreference("BaseLatencyBuffer16", random.below(2) ? "YES" : "NO");
    } else if (choice < 100) { // a pause, as a host's main thread has between calls
        std::this_thread::sleep_for(std::chrono::milliseconds(random.below(5)));
    } else if (choice < 103) { // the module switch, from the host's main thread
        if (handles.moduleSwitch >= 0)
            core.setParameterValue(handles.moduleSwitch, static_cast<float>(random.below(2)), false);
    } else if (choice < 106) { // the group number as the editor writes it: mostly group 1, now and then none
        if (handles.groupNumber >= 0)
            core.setParameterValue(handles.groupNumber, random.below(4) == 0 ? 0.0f : 1.0f, false);
    } else if (choice < 108) {
        renameGroup(core, handles, random);
    } else { // the editor's reads of the internal parameters
        (void)editorReads(core, handles);
    }
}

void runControl(Instance& instance, uint64_t seed, StateShelf& shelf, Figures& figures,
                std::chrono::steady_clock::time_point end) {
    Random random(seed);
    while (std::chrono::steady_clock::now() < end) {
        controlStep(instance, random, shelf);
        figures.controls.fetch_add(1);
    }
}

// Two playing instances, each with a control thread of host calls from start() until the end;
// they hand states to each other through one shelf. The destructor joins every thread.
struct TwoControlled {
    TwoControlled(Figures& figures, uint64_t seed)
        : figures(figures), first(seed, figures), second(seed + 1, figures) {
        figures.created.fetch_add(2);
    }
    ~TwoControlled() {
        for (std::thread& control : controls)
            if (control.joinable()) control.join();
        figures.destroyed.fetch_add(2);
    }
    void start(std::chrono::steady_clock::time_point end, uint64_t seed) {
        controls[0] = std::thread([this, end, seed] { runControl(first, seed, shelf, figures, end); });
        controls[1] = std::thread([this, end, seed] { runControl(second, seed + 1, shelf, figures, end); });
    }

    Figures& figures;
    StateShelf shelf;
    Instance first, second;
    std::thread controls[2];
};

void report(const char* name, const Figures& figures, double seconds) {
    BOOST_TEST_MESSAGE(name << ": " << seconds << " s, " << figures.blocks.load() << " blocks ("
                            << figures.frames.load() << " frames), " << figures.controls.load()
                            << " control operations, " << figures.created.load() << " instances created, "
                            << figures.destroyed.load() << " destroyed, " << figures.alerts.load()
                            << " alerts");
}

// The cores' timers on the timer service's own thread, as in a plug-in; at the service's shortest
// period when asked.
struct ThreadTimers {
    explicit ThreadTimers(bool shortest = false) {
        PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Thread);
        if (shortest) PX_AudioMan::setTimerPeriodForTesting(PX_Platform::kMinimumTimerPeriodMs);
    }
    ~ThreadTimers() {
        PX_AudioMan::setTimerPeriodForTesting(PX_AudioMan::kTimerPeriodMs);
        PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
    }
};

} // namespace

BOOST_AUTO_TEST_SUITE(HostStress)

// Two instances on two audio threads, each with its own control thread, the timers running.
BOOST_AUTO_TEST_CASE(two_instances_blocks_and_host_calls_from_every_thread) {
    ThreadTimers timers;
    Figures figures;
    QuietLog quiet(figures);
    const double seconds = stressSeconds();
    {
        TwoControlled two(figures, 1);
        Random programs(5);
        storePrograms(*two.first.core, programs);
        two.start(deadline(seconds), 11);
    }
    report("two instances", figures, seconds);
    BOOST_TEST(figures.nonFinite.load() == 0u);
    BOOST_TEST(figures.blocks.load() > 0u);
    BOOST_TEST(figures.controls.load() > 0u);
}

// Instances made and deleted one after another while another instance plays and every timer
// ticks at the service's shortest period: no tick may reach a core that is being destroyed.
BOOST_AUTO_TEST_CASE(instances_created_and_destroyed_while_timers_tick) {
    ThreadTimers timers(true);
    Figures figures;
    QuietLog quiet(figures);
    const double seconds = stressSeconds() / 2.0;
    {
        Instance playing(3, figures);
        figures.created.fetch_add(1);
        Random random(4);
        const auto end = deadline(seconds);
        // Making a core takes long under the sanitizers: a few are made whatever the time.
        for (int32_t made = 0; made < kMinLifetimes || std::chrono::steady_clock::now() < end; ++made) {
            std::unique_ptr<Marlo_AudioMan> core = makeCore(kRates[random.below(5)]);
            figures.created.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(random.below(25)));
            core.reset();
            figures.destroyed.fetch_add(1);
        }
    }
    figures.destroyed.fetch_add(1);
    report("lifetime", figures, seconds);
    BOOST_TEST(figures.nonFinite.load() == 0u);
    BOOST_TEST(figures.created.load() == figures.destroyed.load());
}

// Two grouped instances, each with its audio, control and editor threads, while a third thread
// makes instances that restore the other instances' state (group names included), join the group
// and are destroyed again: group forwarding, group-name notices and the instances' render locks
// meet on every thread.
BOOST_AUTO_TEST_CASE(grouped_instances_with_editors_while_instances_come_and_go) {
    ThreadTimers timers;
    Figures figures;
    QuietLog quiet(figures);
    const double seconds = stressSeconds();
    {
        TwoControlled two(figures, 6);
        for (Instance* instance : {&two.first, &two.second})
            if (instance->handles.groupNumber >= 0)
                instance->core->setParameterValue(instance->handles.groupNumber, 1.0f, false);
        two.shelf.put(stateText(*two.first.core, 1));
        const auto end = deadline(seconds);
        two.start(end, 21);
        std::vector<std::thread> editors;
        for (Instance* instance : {&two.first, &two.second})
            editors.emplace_back([&end, instance, seed = 31 + editors.size()] {
                Random random(static_cast<uint64_t>(seed));
                while (std::chrono::steady_clock::now() < end) {
                    (void)editorReads(*instance->core, instance->handles);
                    if (random.below(8) == 0) renameGroup(*instance->core, instance->handles, random);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
        Random random(41);
        for (int32_t made = 0; made < kMinLifetimes || std::chrono::steady_clock::now() < end; ++made) {
            std::unique_ptr<Marlo_AudioMan> core = makeCore(kRates[random.below(5)]);
            figures.created.fetch_add(1);
            const Handles handles = handlesOf(*core);
            // The restored state puts the newcomer into group 1 (not copying the group's state over
            // the restored one); it then moves to a group of its own, as a user may.
            const std::string text = two.shelf.get();
            if (!text.empty()) core->setStateInfo(text.c_str(), static_cast<int32_t>(text.size()), 1);
            if (handles.groupNumber >= 0) core->setParameterValue(handles.groupNumber, 2.0f, false);
            (void)editorReads(*core, handles);
            core.reset();
            figures.destroyed.fetch_add(1);
        }
        for (std::thread& editor : editors) editor.join();
    }
    report("grouped", figures, seconds);
    BOOST_TEST(figures.nonFinite.load() == 0u);
    BOOST_TEST(figures.created.load() == figures.destroyed.load());
}

// The editor's opening hands the controller smoothing preference to the core while the blocks
// ramp the controllers with it: one word that both threads reach without a lock.
BOOST_AUTO_TEST_CASE(the_smoothing_preference_set_while_blocks_ramp_controllers) {
    ThreadTimers timers;
    Figures figures;
    QuietLog quiet(figures);
    const double seconds = stressSeconds() / 2.0;
    {
        Instance playing(61, figures);
        figures.created.fetch_add(1);
        Random random(62);
        for (const auto end = deadline(seconds); std::chrono::steady_clock::now() < end;) {
            playing.core->setAudioPreferenceValue(4, random.below(3)); // off, light, smooth
            std::this_thread::sleep_for(std::chrono::microseconds(random.below(200)));
        }
    }
    figures.destroyed.fetch_add(1);
    report("preference", figures, seconds);
    BOOST_TEST(figures.nonFinite.load() == 0u);
    BOOST_TEST(figures.blocks.load() > 0u);
}

// Two playing instances joining and leaving one group from their own control threads: each join
// logs the group tree, which the other thread's join or leave changes meanwhile.
BOOST_AUTO_TEST_CASE(instances_join_and_leave_a_group_from_their_own_threads) {
    ThreadTimers timers;
    Figures figures;
    QuietLog quiet(figures);
    const double seconds = stressSeconds() / 2.0;
    {
        Instance first(71, figures), second(72, figures);
        figures.created.fetch_add(2);
        const auto end = deadline(seconds);
        std::vector<std::thread> controls;
        for (Instance* instance : {&first, &second})
            controls.emplace_back([&end, &figures, instance, seed = 73 + controls.size()] {
                Random random(static_cast<uint64_t>(seed));
                while (std::chrono::steady_clock::now() < end) {
                    if (instance->handles.groupNumber >= 0)
                        instance->core->setParameterValue(instance->handles.groupNumber,
                                                          random.below(2) ? 1.0f : 0.0f, false);
                    figures.controls.fetch_add(1);
                }
            });
        for (std::thread& control : controls) control.join();
    }
    figures.destroyed.fetch_add(2);
    report("group joins", figures, seconds);
    BOOST_TEST(figures.nonFinite.load() == 0u);
    BOOST_TEST(figures.controls.load() > 0u);
}

BOOST_AUTO_TEST_SUITE_END()
