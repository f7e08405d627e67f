// The core wired to the InterCom, its shared audio preferences and the shared MIDI assignment
// map, end to end: a harness core with the real preference hooks, in a temporary home whose
// maker's "Support" folder holds the preferences and assignment files.
#include "ObjectLibrary/AudioPrefEnum.h"
#include "ObjectLibrary/PX_MIDIAssign.h"
#include "ObjectLibrary/PX_PreferencesAudio.h"
#include "PX_Files/PX_Folders.h"
#include "tests/core/CoreHarness.h"
#include "tests/core/PreferencesTestKit.h"

#include <boost/test/unit_test.hpp>

#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using CoreHarness::HostCall;
using Texts = std::vector<std::string>;

// The harness's parameter manager, keeping the InterCom messages addressed to "PCore".
class RecordingParaMan : public CoreHarness::ParaMan {
public:
    using CoreHarness::ParaMan::ParaMan;
    void receiveInterComMessage(const char* subject, const char* body) override {
        heard.push_back(std::string(subject) + "|" + body);
    }
    Texts heard;
};

// The harness's product core with the core's own preference operations in place of the harness's
// recording ones, and a group controller "GC1" that keeps its InterCom messages.
class PrefsCore : public CoreHarness::Core {
public:
    void createModules() override {
        CoreHarness::Core::createModules();
        groupController = new PreferencesTest::Listener(this, "GC1: GroupCont1");
        addModule(groupController);
    }
    PX_ParameterInterface* createParameterManager(int32_t, int32_t, int32_t) override {
        recordingManager = new RecordingParaMan(this);
        manager = recordingManager;
        return manager;
    }
    void setPreference(const char* key, const char* value) override {
        PX_AudioMan::setPreference(key, value);
    }
    bool getAudioPreferenceState(const char* key, char* state, int32_t size) override {
        return PX_AudioMan::getAudioPreferenceState(key, state, size);
    }
    void loadSharedPreferences(bool firstInstance) override {
        PX_AudioMan::loadSharedPreferences(firstInstance);
    }

    RecordingParaMan* recordingManager = nullptr;
    PreferencesTest::Listener* groupController = nullptr;
};

// A temporary home with the maker's "Support" folder and the library folder inside it; cores are
// created the way the adapters create them and record their host callbacks.
struct PrefsFixture {
    PX_Test::TempHome home;
    std::vector<HostCall> hostCalls;

    PrefsFixture() {
        const std::string library = home.path() + "/plugins";
        std::filesystem::create_directories(library);
        PX_setLibraryFolder(library.c_str());
        PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
    }
    ~PrefsFixture() { PX_setLibraryFolder(nullptr); }

    std::unique_ptr<PrefsCore> create() {
        auto core = std::make_unique<PrefsCore>();
        core->setHostName("Harness");
        core->setPluginAPI("VST3");
        core->initialize();
        core->setHostCallback(&PrefsFixture::callback, this);
        return core;
    }

    void writeSupport(const std::string& name, const std::string& text) const {
        home.writeFile(".local/share/navo/Support/" + name, text);
    }
    std::string readSupport(const std::string& name) const {
        return home.readFile(".local/share/navo/Support/" + name);
    }
    void writePreferences(const Texts& values) const {
        std::string text = "V_PROPERTY name='Author' id='0' value='tests'\n";
        for (const std::string& v : values)
            text += "V_PROPERTY name='Preference' id='0' value='AudioPrefs:" + v + "'\n";
        writeSupport("com.navo.Marlo.Preferences.txt", text);
    }

    static void callback(int32_t code, int32_t value, void* data) {
        static_cast<PrefsFixture*>(data)->hostCalls.push_back({code, value});
    }
};

void send(PX_AudioMan& core, const std::string& addressees, const std::string& subject,
          const std::string& body) {
    PreferencesTest::writeMessage(*core.interCom, "\\@" + addressees + "\\#" + subject + "\\+" + body);
}

// Takes every queued message off the core's ring, oldest first.
Texts drain(PX_AudioMan& core) {
    Texts texts;
    while (const char* text =
               static_cast<const char*>(core.interCom->getParameterData(PX_InterComObject::kParamTransmit)))
        texts.push_back(text);
    return texts;
}

std::string current(PX_AudioMan& core, const char* key) {
    const SmartEnum* value = core.getPreference(key);
    return value ? value->getName() : "(none)";
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_AudioMan_Prefs)

BOOST_FIXTURE_TEST_CASE(intercom_messages_reach_modules_by_name_and_the_core_by_type, PrefsFixture) {
    auto core = create();
    send(*core, "PCore,GC1", "lock Parameter", "17");
    const Texts locked = {"lock Parameter|17"};
    BOOST_TEST(core->recordingManager->heard == locked, boost::test_tools::per_element());
    BOOST_TEST(core->groupController->heard == locked, boost::test_tools::per_element());

    // By long name too; a name no module has is dropped; "AudioMan" reaches the core alone.
    send(*core, "GroupCont1,MidiAssignMenu", "unlock Parameter", "17");
    BOOST_TEST(core->groupController->heard.size() == 2u);
    BOOST_TEST(core->recordingManager->heard.size() == 1u);
    send(*core, "AudioMan", "create report", "for me");
    BOOST_TEST(core->groupController->heard.size() == 2u);
    BOOST_TEST(drain(*core).empty());
}

BOOST_FIXTURE_TEST_CASE(the_editors_preference_messages_set_and_report_the_shared_options, PrefsFixture) {
    auto core = create();
    PX_ProcessDescription* pd = core->getProcessDescription();
    BOOST_TEST(pd->controllerSmoothing == 1); // LIGHT, handed over at initialisation
    BOOST_TEST(core->getAudioPreferenceValue(1) == 1);

    send(*core, "AudioMan", "COM_SET_AUDIO_PREF", "SmoothMidiCtrls:SMOOTH");
    BOOST_TEST(pd->controllerSmoothing == 2);
    BOOST_TEST(core->getAudioPreferenceValue(4) == 2);
    BOOST_TEST(current(*core, "SmoothMidiCtrls") == "SMOOTH");

    // A key the core takes no code for changes the shared value only.
    send(*core, "AudioMan", "COM_SET_AUDIO_PREF", "RT Latency Compensation:YES");
    BOOST_TEST(current(*core, "RT Latency Compensation") == "YES");
    const std::vector<int32_t> codes(core->audioPreferenceValues, core->audioPreferenceValues + 6);
    const std::vector<int32_t> expected = {0, 1, 0, 0, 2, 0};
    BOOST_TEST(codes == expected, boost::test_tools::per_element());

    struct Refused {
        const char* body;
        const char* log;
    };
    const Refused refused[] = {
        {"BaseLatencyBuffer16:no",
         "PX_AudioMan::setPreference called but didn't find matching preference value for \"no\""},
        {"NKS Auto Map:YES", "PX_AudioMan setPreference called but didn't find matching preference for \"NKS "
                             "Auto Map\""},
        {"SmoothMidiCtrls", "error: PX_PreferencesAudio::decodeIntercomMessage no delimiter ':' found"},
    };
    for (const Refused& r : refused) {
        PX_Test::LogCapture log;
        send(*core, "AudioMan", "COM_SET_AUDIO_PREF", r.body);
        BOOST_TEST(log.contains(r.log), r.body);
    }
    BOOST_TEST(current(*core, "BaseLatencyBuffer16") == "YES");
    BOOST_TEST(core->getPreference("Auto Tag Features") == nullptr);

    // Base latency off: the reported latency loses its 16 frames.
    core->setLatencySamples(100);
    BOOST_TEST(core->pluginInfo.reportedLatency == 116);
    send(*core, "AudioMan", "COM_SET_AUDIO_PREF", "BaseLatencyBuffer16:NO");
    BOOST_TEST(core->pluginInfo.reportedLatency == 100);

    send(*core, "AudioMan", "COM_REQUEST_AUDIO_PREF", "SmoothMidiCtrls");
    const Texts report = {"\\@ViewMan\\#COM_AUDIO_PREF_STATE_REPORT\\+SmoothMidiCtrls:SMOOTH"};
    BOOST_TEST(drain(*core) == report, boost::test_tools::per_element());
    PX_Test::LogCapture log;
    send(*core, "AudioMan", "COM_REQUEST_AUDIO_PREF", "NKS Auto Map");
    BOOST_TEST(
        log.contains("PX_AudioMan received INTERCOM_MESSAGE_REQUEST_AUDIO_PREF but didn't find matching "
                     "preference"));
    BOOST_TEST(drain(*core).empty());
}

BOOST_FIXTURE_TEST_CASE(instances_share_the_options_and_release_them_with_the_record, PrefsFixture) {
    auto first = create();
    auto second = create();
    PX_PreferencesAudio* shared = first->getSharedPreferences();
    BOOST_TEST_REQUIRE(shared != nullptr);
    BOOST_TEST(second->getSharedPreferences() == shared);
    BOOST_TEST(first->getInstanceRecord()->preferences == shared);
    BOOST_TEST(std::string(shared->getProduct()) == "Marlo");
    BOOST_TEST(std::string(shared->getMaker()) == "navo");

    send(*first, "AudioMan", "COM_SET_AUDIO_PREF", "SmoothMidiCtrls:OFF");
    BOOST_TEST(current(*second, "SmoothMidiCtrls") == "OFF");
    BOOST_TEST(second->getProcessDescription()->controllerSmoothing == 1); // told only the first

    // The record keeps the object beyond its instances and releases it with PX_PreferencesAudio's
    // destroy (the harness has the record let go of it once the last core is gone).
    PX_InstanceRecord* record = first->getInstanceRecord();
    first.reset();
    BOOST_TEST(record->preferences == shared);
    BOOST_TEST(record->releasePreferences == &PX_PreferencesAudio::destroy);
    PX_Test::LogCapture log;
    second.reset();
    BOOST_TEST(log.contains(" ].preferences == NULL: 0"));
    BOOST_TEST(log.contains("PX_PreferencesAudio::destroy instance destroyed"));
}

BOOST_FIXTURE_TEST_CASE(the_preferences_file_is_read_by_every_new_instance, PrefsFixture) {
    writePreferences({"BaseLatencyBuffer16:NO", "SmoothMidiCtrls:SMOOTH"});
    auto first = create();
    BOOST_TEST(first->getAudioPreferenceValue(1) == 0);
    BOOST_TEST(first->getProcessDescription()->controllerSmoothing == 2);
    first->setLatencySamples(100);
    BOOST_TEST(first->pluginInfo.reportedLatency == 100);

    // A later instance reads the file again: what the file says wins over the shared value.
    send(*first, "AudioMan", "COM_SET_AUDIO_PREF", "SmoothMidiCtrls:LIGHT");
    writePreferences({"SmoothMidiCtrls:OFF", "BaseLatencyBuffer16:yes"});
    PX_Test::LogCapture log;
    auto second = create();
    BOOST_TEST(
        log.contains("Warning! AudioPreferenceExtractor::setPreference didn't find matching preference "
                     "value for \"yes\""));
    BOOST_TEST(current(*second, "SmoothMidiCtrls") == "OFF");
    BOOST_TEST(second->getProcessDescription()->controllerSmoothing == 0);
    BOOST_TEST(second->getAudioPreferenceValue(1) == 0); // "yes" is not "YES"
    BOOST_TEST(!log.contains("getMidiAssignPath()"));    // not the first instance
}

BOOST_FIXTURE_TEST_CASE(the_first_instance_loads_the_midi_assignments_and_edits_reach_the_map, PrefsFixture) {
    const std::string file = "com.navo.Marlo.midiassign.txt";
    writeSupport(file, "// Global MidiCC Map\n\n\n"
                       "Page1:Main, 0, 2, 0, 0\n"
                       "Page2:Tape, 1, 0, 0, 0\n"
                       "1:74=Tape:Gain, normal, 0, Continuous7bit, No //Tape:Gain\n"
                       "0:75=Insp1:Gain, fine, 2, Continuous7bit, Yes //Inspector1:Gain\n");
    PX_Test::LogCapture loading;
    auto core = create();
    BOOST_TEST(loading.contains("getMidiAssignPath(): /support/" + file));
    MidiAssignMap* map = core->getSharedPreferences()->getMidiAssignMap();
    BOOST_TEST_REQUIRE(map->getNumberOfMIDIassigns() == 2);
    const ParameterInfo* tapeGain = core->findParameterObject("Tape", "Gain");
    BOOST_TEST_REQUIRE(tapeGain != nullptr);
    BOOST_TEST(map->getEntries()[0].parameter == tapeGain->ParamID);
    BOOST_TEST(map->getEntries()[1].mode == 3);

    MidiAssignPage* page = core->getPageInfo(2);
    BOOST_TEST_REQUIRE(page != nullptr);
    BOOST_TEST(std::string(page->name) == "Tape");
    {
        PX_Test::LogCapture log;
        BOOST_TEST(core->getPageInfo(3) == nullptr);
        BOOST_TEST(log.contains("can't find page 3"));
    }

    // The editor's table adds a line: the map and the file follow, the editor's listeners are told
    // and the host hears of the change (code 8).
    send(*core, "Preferences", "ADD_MIDI_ASSIGN", "2:7=Tape:Gain, integer, 0, Encoder64, No\n");
    BOOST_TEST_REQUIRE(map->getNumberOfMIDIassigns() == 3);
    BOOST_TEST(map->getEntries()[2].controller == 7);
    BOOST_TEST(map->getEntries()[2].parameter == tapeGain->ParamID);
    BOOST_TEST(readSupport(file).find("2:7=Tape:Gain, integer, 0, Encoder64, No") != std::string::npos);
    const std::string count = std::to_string(MidiAssignMap::getChangeCount());
    const Texts told = {"\\@Preferences\\#MIDI_ASSIGN_MAP_CHANGED\\+" + count,
                        "\\@MidiLearnPane\\#MIDI_ASSIGN_MAP_CHANGED\\+" + count,
                        "\\@MidiAssignMenu\\#MIDI_ASSIGN_MAP_CHANGED\\+" + count};
    BOOST_TEST(drain(*core) == told, boost::test_tools::per_element());
    const std::vector<HostCall> host = {{8, 0}};
    BOOST_TEST(hostCalls == host, boost::test_tools::per_element());

    // A second instance finds the map as it is and does not read the file again.
    writeSupport(file, "// Global MidiCC Map\n\n\n");
    auto second = create();
    BOOST_TEST(map->getNumberOfMIDIassigns() == 3);

    // Forgetting a parameter's assignments, then all of them.
    core->removeMidiAssign(tapeGain->ParamID);
    BOOST_TEST_REQUIRE(map->getNumberOfMIDIassigns() == 1);
    BOOST_TEST(map->getEntries()[0].controller == 75);
    BOOST_TEST(map->getEntries()[1].controller == 0); // the vacated slots are cleared
    core->clearMidiAssigns();
    BOOST_TEST(map->getNumberOfMIDIassigns() == 0);
    BOOST_TEST(map->getEntries()[0].controller == 0);
    BOOST_TEST(core->getPageInfo(1) != nullptr); // the pages stay
}

// The last instance writes the MIDI assignment file and the bank cache as it goes: a file whose
// content is unchanged is neither written nor synced (its inode and time stay).
BOOST_FIXTURE_TEST_CASE(unchanged_assignment_and_bank_cache_files_are_not_written_again, PrefsFixture) {
    auto core = create();
    core->writeMidiBankCache();
    std::map<std::string, std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path()))
        if (entry.path().filename() == "com.navo.Marlo.midiassign.txt" ||
            entry.path().filename() == "Midi.Bank.Cache.txt")
            files[entry.path().filename().string()] = entry.path();
    BOOST_TEST_REQUIRE(files.size() == 2u);
    struct Identity {
        ino_t inode;
        timespec modified;
    };
    auto identity = [](const std::filesystem::path& path) {
        struct stat st {};
        BOOST_REQUIRE(::stat(path.c_str(), &st) == 0);
        return Identity{st.st_ino, st.st_mtim};
    };
    auto same = [](const Identity& a, const Identity& b) {
        return a.inode == b.inode && a.modified.tv_sec == b.modified.tv_sec &&
               a.modified.tv_nsec == b.modified.tv_nsec;
    };
    const Identity assign = identity(files["com.navo.Marlo.midiassign.txt"]);
    const Identity cache = identity(files["Midi.Bank.Cache.txt"]);
    core->writeMidiBankCache(); // what the adapters call as the last instance goes
    BOOST_TEST(same(identity(files["com.navo.Marlo.midiassign.txt"]), assign));
    BOOST_TEST(same(identity(files["Midi.Bank.Cache.txt"]), cache));

    // A changed map is written; the bank cache, still the same, is not.
    send(*core, "Preferences", "ADD_MIDI_ASSIGN", "2:7=Tape:Gain, integer, 0, Encoder64, No\n");
    BOOST_TEST(!same(identity(files["com.navo.Marlo.midiassign.txt"]), assign));
    core->writeMidiBankCache();
    BOOST_TEST(same(identity(files["Midi.Bank.Cache.txt"]), cache));
}

BOOST_AUTO_TEST_CASE(a_core_without_shared_preferences_answers_neutrally) {
    ModuleTest::TestCore core; // never initialised: no record, no preferences
    PX_Test::LogCapture log;
    core.setPreference("SmoothMidiCtrls", "SMOOTH");
    BOOST_TEST(log.contains("didn't find matching preference for \"SmoothMidiCtrls\""));
    BOOST_TEST(core.getPreference("SmoothMidiCtrls") == nullptr);
    core.removeMidiAssign(3);
    core.clearMidiAssigns();
    BOOST_TEST(core.getPageInfo(1) == nullptr);
    core.receivePreferencesMessage("ADD_MIDI_ASSIGN", "1:1=none, normal, 0, Encoder127, No", nullptr);
    BOOST_TEST(log.contains("no audio preferences to take \"ADD_MIDI_ASSIGN\""));
    core.sendInterComMessage("ViewMan", "x", "y"); // no InterCom module: nothing
}

BOOST_FIXTURE_TEST_CASE(inside_a_block_messages_never_wait_for_the_intercom_lock, PrefsFixture) {
    auto core = create();
    std::unique_lock<std::recursive_mutex> block(core->renderLock);
    core->rendering.store(1);

    // The editor's poll holds the InterCom lock: the block's message is dropped, not waited for.
    std::promise<void> held, release;
    std::thread poll([&] {
        std::lock_guard<std::recursive_mutex> guard(PX_InterComObject::getLock());
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    const auto start = std::chrono::steady_clock::now();
    core->sendInterComMessage("ViewMan", "COM_LATENCY_EMERGENCY", "reset");
    const bool quick = std::chrono::steady_clock::now() - start < std::chrono::seconds(1);
    BOOST_TEST(quick);
    BOOST_TEST(core->interCom->getQueued() == 0.0f);
    release.set_value();
    poll.join();
    core->sendInterComMessage("ViewMan", "COM_LATENCY_EMERGENCY", "reset");
    BOOST_TEST(core->interCom->getQueued() == 1.0f);

    // Another thread during the block queues the ordinary way.
    std::thread editor([&] { core->sendInterComMessage("ViewMan", "from", "editor"); });
    editor.join();
    BOOST_TEST(core->interCom->getQueued() == 2.0f);
    core->rendering.store(0);
}

BOOST_AUTO_TEST_SUITE_END()
