// A harness core with the core's own MIDI handling in place of the harness's recording one, in a
// temporary home: its parameter manager adds the learn parameters "MidiL" and "MidiT", an integer
// "Steps" (0 to 10), and a binary state that names the preset loaded last.
#pragma once

#include "ObjectLibrary/PX_MIDIAssign.h"
#include "ObjectLibrary/PX_PreferencesAudio.h"
#include "PX_Files/PX_Folders.h"
#include "tests/core/CoreHarness.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace MidiCoreKit {

// Parameters in table order: PAGE, Level, Steps, MidiL, MidiT. Record lookup and value cells are
// both bounded by this count.
constexpr int32_t kNumCoreParameters = 5;
constexpr int32_t kSelectedNone = -1;

class MidiParaMan : public CoreHarness::ParaMan {
public:
    explicit MidiParaMan(PX_AudioMan* core) : CoreHarness::ParaMan(core) {
        // Registers the manager as a core module with the five parameters.
        configure(kTypeCoreModule, kNumCoreParameters, 2, 0, 0);
    }
    // A fixed 32 bytes of state.
    int32_t getStateSize() override { return 32; }
    // One four-byte cell per parameter, 20 bytes in all.
    int32_t getParameterBlockSize() override { return 4 * kNumCoreParameters; }
    const ParameterInfo* getParameterInfo(int32_t index) override {
        // The records are shared by every instance. Tests find them by name under "PCore", with
        // ranges Steps 0 to 10, MidiL 0 to 7 and MidiT 0 to 3.
        static const ParameterInfo records[kNumCoreParameters] = {
            ParameterInfo("PAGE", "Page", k_integer, 0.0f, 127.0f, 0.0f),
            ParameterInfo("Level", "Level", k_float, 0.0f, 1.0f, 0.0f),
            ParameterInfo("Steps", "Steps", k_integer, 0.0f, 10.0f, 0.0f),
            ParameterInfo("MidiL", "Learn mode", k_integer, 0.0f, 7.0f, 0.0f),
            ParameterInfo("MidiT", "Learn type", k_integer, 0.0f, 3.0f, 0.0f),
        };
        return index >= 0 && index < kNumCoreParameters ? &records[index] : nullptr;
    }
    void* getValueCell(int32_t index) override {
        // Cells are consecutive four-byte slots from the start of the parameter block. The result
        // is null before the block is assigned or for an index outside 0 to 4.
        return parameterBlock && index >= 0 && index < kNumCoreParameters
                   ? static_cast<int32_t*>(parameterBlock) + index
                   : nullptr;
    }
    void* getBinaryState(int32_t* size) override {
        // The size counts the terminating NUL; an empty state reports size 0 and a null pointer,
        // meaning no state.
        if (size) *size = state.empty() ? 0 : static_cast<int32_t>(state.size() + 1);
        return state.empty() ? nullptr : state.data();
    }
    // Keeps a copy of every state handed in, in order, read as text up to its NUL.
    void setBinaryState(const void* data) override { applied.emplace_back(static_cast<const char*>(data)); }

    std::string state;
    std::vector<std::string> applied;
};

class MidiCore : public CoreHarness::Core {
public:
    PX_ParameterInterface* createParameterManager(int32_t, int32_t, int32_t) override {
        // The typed pointer lets loadPreset reach the state string; manager gets the same object
        // as the base-typed pointer.
        midiManager = new MidiParaMan(this);
        manager = midiManager;
        return manager;
    }
    void handleMidiEvent(int32_t channel, int32_t controller, int32_t value, uint32_t time) override {
        // Calls the PX_AudioMan version by qualified name, skipping the harness override.
        PX_AudioMan::handleMidiEvent(channel, controller, value, time);
    }
    bool setMidiProgram(int32_t program, char* name) override {
        return PX_AudioMan::setMidiProgram(program, name);
    }
    // Loading a preset leaves its file name as the binary state.
    bool loadPreset(const char* path) override {
        CoreHarness::Core::loadPreset(path);
        // A null path is treated as empty. find_last_of returns npos when there is no '/', and
        // npos + 1 wraps to 0, so the whole text is kept; "/a/b.fxp" becomes "preset b.fxp".
        const std::string text = path ? path : "";
        midiManager->state = "preset " + text.substr(text.find_last_of('/') + 1);
        return true;
    }

    MidiParaMan* midiManager = nullptr;
};

struct MidiFixture {
    PX_Test::TempHome home;
    std::vector<CoreHarness::HostCall> calls;
    std::unique_ptr<MidiCore> core_;

    // Creates a plugins folder inside the temporary home. It also sets a manual timer so that
    // timer work only runs when runMidiTimerWork is called, and starts the core with the callback
    // in place.
    MidiFixture() {
        const std::string library = home.path() + "/plugins";
        std::filesystem::create_directories(library);
        PX_setLibraryFolder(library.c_str());
        PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
        core_ = std::make_unique<MidiCore>();
        core_->setHostName("Harness");
        core_->setPluginAPI("VST3");
        core_->initialize();
        core_->setHostCallback(&MidiFixture::callback, this);
        // The four writable parameters start at zero. The timer work then runs once, and the host
        // calls from set-up are cleared so each test sees only its own calls.
        for (int32_t p : {parameter("Level"), parameter("Steps"), parameter("MidiL"), parameter("MidiT")})
            core_->setParameterValue(p, 0.0f, false);
        core_->runMidiTimerWork();
        calls.clear();
    }
    ~MidiFixture() {
        // The core goes first, while the library folder it was started with is still set.
        core_.reset();
        PX_setLibraryFolder(nullptr);
    }

    MidiCore& core() { return *core_; }
    // The map lives in the core's shared preferences, where the editor side edits it under its
    // lock.
    MidiAssignMap& map() { return *core_->getSharedPreferences()->getMidiAssignMap(); }
    std::vector<CoreHarness::HostCall>& hostCalls() { return calls; }
    int32_t parameter(const char* name) { return core_->findParameterByName("PCore", name); }
    float value(int32_t parameter) { return core_->manager->valueOf(parameter); }
    void controller(int32_t channel, int32_t controller, int32_t value) {
        // Every controller event is sent with time 0.
        core_->handleMidiEvent(channel, controller, value, 0);
    }

    // Adds to the shared map as the editor does, then lets the timer renew the dispatch's copy.
    void add(const MidiAssignEntry& entry) {
        {
            // The guard's scope ends before runMidiTimerWork, so the timer work never runs while
            // this thread holds the map lock.
            std::lock_guard<std::mutex> guard(map().getLock());
            map().addAssign(entry);
        }
        core_->runMidiTimerWork();
    }
    void addPage(const char* name, int32_t id, int32_t left, int32_t right) {
        {
            std::lock_guard<std::mutex> guard(map().getLock());
            // The new page goes in the slot at the current count, which is then raised by one.
            // Callers must stay below the 127-page limit. Clearing the slot first leaves up and
            // down at zero.
            MidiAssignPage& page = map().getPages()[map().getNumberOfPages()];
            page = {};
            PX_STD::Sprintf(page.name, "%s", name);
            page.id = static_cast<uint8_t>(id);
            page.left = static_cast<uint8_t>(left);
            page.right = static_cast<uint8_t>(right);
            map().setNumberOfPages(map().getNumberOfPages() + 1);
        }
        core_->runMidiTimerWork();
    }

    std::string readSupport(const std::string& name) const {
        // Reads a file from the support folder under the temporary home.
        return home.readFile(".local/share/navo/Support/" + name);
    }
    // The real folder behind "/patches/MIDI Programs", made by the core's file system.
    std::filesystem::path programsFolder() const {
        // Walks the whole home and returns the first directory named "MIDI Programs", or an empty
        // path when there is none.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path()))
            if (entry.is_directory() && entry.path().filename() == "MIDI Programs") return entry.path();
        return {};
    }

    static void callback(int32_t code, int32_t value, void* data) {
        // data is the fixture registered at set-up. Resetting the core first in the destructor
        // means no callback reaches a fixture that is already gone.
        static_cast<MidiFixture*>(data)->calls.push_back({code, value});
    }
};

} // namespace MidiCoreKit
