// The host editors opened and closed over and over on the UI thread (this test's thread) while a
// real-time audio thread runs blocks with host automation in every one of them: the VST 3 view
// (attached in an X11 host window, driven by the host's run loop, removed and released) and the
// VST 2.4 editor (effEditOpen, effEditIdle, effEditClose), each alone and with a grouped instance
// whose own audio thread automates it, so that group members' writes reach this instance from
// another audio thread. Nothing of the editor may be touched from an audio thread: the sanitizer
// the program is built with (ThreadSanitizer, or AddressSanitizer and UBSan) reports any race, or
// any use of an editor after the UI thread freed it. Marlo's skin is installed, so that the
// automated parameters have controls. Each case runs half of PX_STRESS_SECONDS (default 4), and
// at least PX_EDITOR_CYCLES open and close cycles (default 3) whatever the time.
#include "tests/editor/EditorKit.h"
#include "tests/host/Vst3HostKit.h"
#include "tests/stress/StressKit.h"

#include "PX_VST/common/PX_VST2_Interfaces.h"
#include "PX_VST/common/PX_VST_Edit.h"
#include "PX_VST/common/PX_VST_Entry.h"
#include "PX_VST/common/editor/PX_VST_Editor.h"
#include "PX_VST3/PX_VST3_Processor.h"
#include "PX_VST3/editor/PX_VST3_ViewInterface.h"
#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_GroupController.h"
#include "PlexarFrame/runtime/PX_Types.h"
#include "platform/PX_Platform.h"
#include "platform/PX_Timer.h"

#include <boost/test/unit_test.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kFrames = 256;
constexpr int32_t kChangesPerBlock = 3;

int32_t leastCycles() {
    const char* text = std::getenv("PX_EDITOR_CYCLES");
    const int32_t cycles = text ? std::atoi(text) : 0;
    return cycles > 0 ? cycles : 3;
}

using StressKit::deadline;
using StressKit::Random;
using StressKit::stressSeconds;

// The cores' timers on the timer service's thread, as in a plug-in.
struct ThreadTimers {
    ThreadTimers() { PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Thread); }
    ~ThreadTimers() { PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual); }
};

// Puts a core into group 1.
void joinGroupOne(PX_AudioMan& core) {
    auto* group = dynamic_cast<PX_GroupController*>(core.findModule("GroupCont1"));
    BOOST_REQUIRE(group);
    core.setParameterValue(group->getFirstParameterIndex(), 1.0f, false);
}

// One plug-in instance as a host holds it: blocks on the audio thread, the editor on the UI thread.
class Plugin {
public:
    virtual ~Plugin() = default;
    virtual PX_AudioMan* core() = 0;
    // One block of kFrames frames; with `automate`, changes of kChangesPerBlock published parameters
    // come with it as the host's automation does. audio thread.
    virtual void block(Random& random, bool automate) = 0;
    // The editor in the host window, driven `ticks` times, closed and let go. UI thread.
    virtual void editorCycle(EditorTest::HostWindow& host, int32_t ticks) = 0;
};

class Vst3Plugin : public Plugin {
public:
    Vst3Plugin() {
        processor->setComponentHandler(&handler);
        BOOST_REQUIRE_EQUAL(processor->initialize(nullptr), PX_VST3::kResultOk);
        PX_VST3::ProcessSetup setup{0, PX_VST3::kSample32, 4096, 48000.0};
        BOOST_REQUIRE_EQUAL(processor->setupProcessing(setup), PX_VST3::kResultOk);
        published = processor->getCore()->getNumParameters(true);
        for (auto& channel : audio) channel.assign(kFrames, 0.0f);
    }
    ~Vst3Plugin() override {
        processor->terminate();
        processor->release();
    }
    PX_AudioMan* core() override { return processor->getCore(); }

    void block(Random& random, bool automate) override {
        PX_Test::TestChanges changes;
        for (int32_t k = 0; automate && published > 0 && k < kChangesPerBlock; ++k)
            changes.add(static_cast<PX_VST3::ParamID>(random.below(published)),
                        {{random.below(kFrames), random.unit()}});
        for (auto& channel : audio)
            for (float& sample : channel) sample = 0.25f * (random.unit() - 0.5f);
        float* channels[2] = {audio[0].data(), audio[1].data()};
        PX_VST3::AudioBusBuffers input{}, output{};
        input.numChannels = output.numChannels = 2;
        input.channelBuffers32 = output.channelBuffers32 = channels;
        PX_VST3::ProcessData data{};
        data.symbolicSampleSize = PX_VST3::kSample32;
        data.numSamples = kFrames;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &input;
        data.outputs = &output;
        data.inputParameterChanges = &changes;
        processor->process(data);
    }

    void editorCycle(EditorTest::HostWindow& host, int32_t ticks) override {
        PX_VST3::IPlugView* view = processor->createView("editor");
        BOOST_REQUIRE(view);
        EditorTest::TestFrame frame;
        view->setFrame(&frame);
        BOOST_REQUIRE_EQUAL(view->attached(host.parent(), PX_VST3::kPlatformTypeX11EmbedWindowID),
                            PX_VST3::kResultOk);
        frame.runLoop.tick(ticks);
        view->removed();
        view->setFrame(nullptr);
        view->release();
    }

private:
    PX_VST3::PX_VST3_Processor* processor = new PX_VST3::PX_VST3_Processor_nvMR;
    PX_Test::TestHandler handler;
    int32_t published = 0;
    std::vector<float> audio[2];
};

// The VST 2.4 host's callback: its version, nothing else (no time information, no resizing).
intptr_t vst2Host(PX_VST2::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == PX_VST2::audioMasterVersion ? PX_VST2::kVstVersion : 0;
}

class Vst2Plugin : public Plugin {
public:
    Vst2Plugin() {
        effect = PX_VST2::createEffectInstance(&vst2Host);
        BOOST_REQUIRE(effect);
        dispatch(PX_VST2::effOpen);
        dispatch(PX_VST2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
        dispatch(PX_VST2::effSetBlockSize, 0, kFrames);
        dispatch(PX_VST2::effMainsChanged, 0, 1);
        for (auto& channel : audio) channel.assign(kFrames, 0.0f);
    }
    ~Vst2Plugin() override {
        dispatch(PX_VST2::effMainsChanged, 0, 0);
        dispatch(PX_VST2::effClose);
    }
    PX_AudioMan* core() override {
        return dynamic_cast<PX_VST2::PX_VST_base*>(PX_VST2::AudioEffectX::fromEffect(effect))->getCore();
    }

    void block(Random& random, bool automate) override {
        // A VST 2.4 host automates through setParameter on its audio thread, before the block.
        for (int32_t k = 0; automate && effect->numParams > 0 && k < kChangesPerBlock; ++k)
            effect->setParameter(effect, random.below(effect->numParams), random.unit());
        for (auto& channel : audio)
            for (float& sample : channel) sample = 0.25f * (random.unit() - 0.5f);
        float* channels[2] = {audio[0].data(), audio[1].data()};
        effect->processReplacing(effect, channels, channels, kFrames);
    }

    void editorCycle(EditorTest::HostWindow& host, int32_t ticks) override {
        BOOST_REQUIRE_EQUAL(dispatch(PX_VST2::effEditOpen, 0, 0, host.parent()), 1);
        // effEditIdle as a host's GUI loop gives it: the editor's tick runs every 25 ms.
        for (int32_t i = 0; i < ticks; ++i) {
            dispatch(PX_VST2::effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(26));
        }
        dispatch(PX_VST2::effEditClose);
    }

private:
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    PX_VST2::AEffect* effect = nullptr;
    std::vector<float> audio[2];
};

// An audio thread playing blocks of one instance, automated in every block, until destroyed.
class AudioThread {
public:
    AudioThread(Plugin& plugin, uint64_t seed) : plugin(plugin), random(seed) {
        thread = std::thread([this] {
            while (!stopping.load()) {
                this->plugin.block(random, true);
                blocks.fetch_add(1);
                // About the pace of 256 frames at 48 kHz, as a sound card gives them.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~AudioThread() {
        stopping.store(true);
        thread.join();
    }
    uint64_t blockCount() const { return blocks.load(); }

private:
    Plugin& plugin;
    Random random;
    std::atomic<bool> stopping{false};
    std::atomic<uint64_t> blocks{0};
    std::thread thread;
};

// The editors' factories registered for the case, as the modules' entries register them.
struct EditorFactories {
    EditorFactories() {
        PX_VST3::PX_VST3_Processor::setEditorFactory(&PX_VST3::PX_VST3_ViewInterface::create);
        PX_VST2::PX_VST_Edit::setEditorFactory(&PX_VST2::PX_VST_Editor::create);
    }
    ~EditorFactories() {
        PX_VST3::PX_VST3_Processor::setEditorFactory(nullptr);
        PX_VST2::PX_VST_Edit::setEditorFactory(nullptr);
    }
};

// Opens and closes the first instance's editor while the audio threads of all `instances` run,
// for half the case's time and at least leastCycles() times; the editor gets one to three ticks
// each time. With more than one instance, all join group 1 first.
template <class Kind>
void openAndCloseWhileAutomated(const char* name, int32_t instances) {
    EditorTest::XServer server;
    if (!EditorTest::XServer::running()) {
        BOOST_TEST_MESSAGE(name << ": skipped, no X server (Debian's xvfb could not start)");
        return;
    }
    ThreadTimers timers;
    EditorFactories factories;
    EditorTest::InstalledSkin skin;
    BOOST_REQUIRE(skin.installed());
    EditorTest::HostWindow host(1100, 900);
    BOOST_REQUIRE(host.display());
    std::vector<std::unique_ptr<Plugin>> plugins;
    for (int32_t i = 0; i < instances; ++i) plugins.push_back(std::make_unique<Kind>());
    if (instances > 1)
        for (auto& plugin : plugins) joinGroupOne(*plugin->core());
    uint64_t blocks = 0;
    int32_t cycles = 0;
    {
        std::vector<std::unique_ptr<AudioThread>> audio;
        for (std::size_t i = 0; i < plugins.size(); ++i)
            audio.push_back(std::make_unique<AudioThread>(*plugins[i], 7 + i));
        const auto end = deadline(stressSeconds() / 2.0);
        const int32_t least = leastCycles();
        // The first instance's editor: with a group, the second instance's audio thread writes
        // into it too.
        for (; cycles < least || std::chrono::steady_clock::now() < end; ++cycles)
            plugins[0]->editorCycle(host, 1 + cycles % 3);
        for (const auto& thread : audio) blocks += thread->blockCount();
    }
    BOOST_TEST_MESSAGE(name << ": " << cycles << " editor open and close cycles, " << blocks
                            << " automated blocks");
    BOOST_TEST(cycles >= leastCycles());
    BOOST_TEST(blocks > 0u);
}

} // namespace

BOOST_AUTO_TEST_SUITE(EditorStress)

BOOST_AUTO_TEST_CASE(vst3_editor_opened_and_closed_while_automation_plays) {
    openAndCloseWhileAutomated<Vst3Plugin>("VST 3", 1);
}

BOOST_AUTO_TEST_CASE(vst3_editor_of_a_grouped_instance_opened_and_closed_while_both_play) {
    openAndCloseWhileAutomated<Vst3Plugin>("VST 3 grouped", 2);
}

BOOST_AUTO_TEST_CASE(vst2_editor_opened_and_closed_while_automation_plays) {
    openAndCloseWhileAutomated<Vst2Plugin>("VST 2.4", 1);
}

BOOST_AUTO_TEST_CASE(vst2_editor_of_a_grouped_instance_opened_and_closed_while_both_play) {
    openAndCloseWhileAutomated<Vst2Plugin>("VST 2.4 grouped", 2);
}

BOOST_AUTO_TEST_SUITE_END()
