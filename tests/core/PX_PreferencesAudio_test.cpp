/*
 * Tests the audio preference object end to end: its option sets with keys, codes and member names,
 * the per-product registry and its instance cap, setting options through the core and through
 * InterCom messages, splitting state texts, loading from the preferences file, the extractor, and
 * MIDI assignment edits. Each fixture builds a Core, gets an instance for a product name from
 * getInstance and hands it to the core; its destructor calls destroy so the registry slot is free
 * for later tests. AssignFixture gives the core a support file system for the assignment file.
 * PreferencesFileFixture points the library folder into a temporary home and clears it again
 * afterwards. The change count of MidiAssignMap is static, so tests compare it with values they
 * read first.
 */
#include "ObjectLibrary/AudioPrefEnum.h"
#include "ObjectLibrary/AudioPreferenceExtractor.h"
#include "ObjectLibrary/PX_MIDIAssign.h"
#include "ObjectLibrary/PX_Preferences.h"
#include "ObjectLibrary/PX_PreferencesAudio.h"
#include "PX_Files/PX_Folders.h"
#include "tests/core/PreferencesTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <filesystem>
#include <string>
#include <vector>

using PreferencesTest::Core;
using PreferencesTest::writeMessage;

namespace {

using Texts = std::vector<std::string>;
using Coded = Core::Coded;

// A core with its InterCom module and the audio preferences of a product of its own.
struct AudioFixture {
    // Declared first so it is built before iCom, whose initializer calls into it; members
    // initialize in declaration order.
    Core core;
    PX_InterComObject* iCom = core.makeInterCom();
    PX_PreferenceNames names;
    PX_PreferencesAudio* preferences = nullptr;

    // names is set in the initializer list, so it is ready when the body asks the registry for an
    // instance.
    explicit AudioFixture(const char* product = "AudioPrefsTest") : names("navo", product) {
        preferences = PX_PreferencesAudio::getInstance(names);
        // getInstance returns null when the registry is full, and the test must stop here rather
        // than use a null object.
        BOOST_REQUIRE(preferences);
        core.preferences = preferences;
    }
    // destroy frees the registry slot; the instance-cap test needs every slot it did not fill
    // itself to be free.
    ~AudioFixture() { PX_PreferencesAudio::destroy(preferences); }

    // Returns "(none)" for a key the object does not hold, so a failed lookup shows up as a
    // readable mismatch instead of a null dereference.
    std::string value(const char* key) const {
        const AudioPrefEnum* v = preferences->findPreference(key);
        return v ? v->getName() : "(none)";
    }
};

// Audio preferences whose editor texts reach a file system with "/support".
struct AssignFixture : AudioFixture {
    PreferencesTest::SupportFolder support;
    // Built from the maker and product names the base fixture passes ("navo", "AudioPrefsTest"),
    // matching the "/support/com.navo.Marlo.midiassign.txt" path logged for product Marlo below.
    const std::string file = "com.navo.AudioPrefsTest.midiassign.txt";

    // Without this the core has no file system, and assignment edits would have nowhere to rewrite
    // the file.
    AssignFixture() { core.filesystem = support.filesystem.get(); }
    void send(const char* subject, const std::string& body) {
        // An InterCom text is the address after "\@", the subject after "\#" and the body after
        // "\+".
        writeMessage(*iCom, std::string("\\@Preferences\\#") + subject + "\\+" + body);
    }
    // Dereferences without a check, so it relies on the object always owning an assignment map.
    MidiAssignMap& map() { return *preferences->getMidiAssignMap(); }
};

// A temporary home with the maker's "Support" folder, where the preferences file lives, and a
// virtual "/support" for the assignment file.
struct PreferencesFileFixture : AudioFixture {
    PreferencesTest::SupportFolder assignments;
    // A reference into assignments, which is declared first and therefore already built.
    const PX_Test::TempHome& home = assignments.home;

    // Product "Marlo" makes the file names com.navo.Marlo.Preferences.txt and
    // com.navo.Marlo.midiassign.txt.
    PreferencesFileFixture() : AudioFixture("Marlo") {
        const std::string library = home.path() + "/plugins";
        std::filesystem::create_directories(library);
        // With the library folder inside the temporary home, the preferences file is read from the
        // home's Support folder, where writeSupport puts it.
        PX_setLibraryFolder(library.c_str());
    }
    // Cleared so later tests do not look into a temporary home that is deleted with this fixture.
    ~PreferencesFileFixture() { PX_setLibraryFolder(nullptr); }
    void writeSupport(const std::string& name, const std::string& content) {
        home.writeFile(".local/share/navo/Support/" + name, content);
    }
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_PreferencesAudio_tests)

BOOST_AUTO_TEST_CASE(the_option_sets_hold_their_keys_codes_and_values) {
    // One row per option set: its first member, the preference key, the code handed to the core,
    // and the member names in index order.
    struct Set {
        const AudioPrefEnum* first;
        const char* key;
        int32_t code;
        Texts names;
    } sets[] = {
        {&MidiControlSmoothing::Off, "SmoothMidiCtrls", 4, {"OFF", "LIGHT", "SMOOTH"}},
        {&BaseLatency::No, "BaseLatencyBuffer16", 1, {"NO", "YES"}},
        {&RT_LatencyCompensation::No, "RT Latency Compensation", -1, {"NO", "YES"}},
        {&NKS_AutoMap::No, "NKS Auto Map", -1, {"NO", "YES"}},
        {&NKS_ColourFit::No, "NKS Colour Fit", -1, {"NO", "YES"}},
        {&AutoTag_Features::Never, "Auto Tag Features", -1, {"never", "on load", "if empty"}},
    };
    // For each set, looking a member up by name must give the same object as by index, with the
    // index as its value.
    for (const Set& s : sets) {
        BOOST_TEST(std::string(s.first->getPreferenceKey()) == s.key);
        BOOST_TEST(s.first->getPreferenceCode() == s.code, s.key);
        // A hard requirement, because the inner loop indexes s.names by the member count.
        BOOST_REQUIRE(s.first->getNumMembers() == static_cast<int32_t>(s.names.size()));
        for (int32_t i = 0; i < s.first->getNumMembers(); ++i) {
            const AudioPrefEnum* member = s.first->findMember(s.names[i].c_str());
            BOOST_REQUIRE(member);
            BOOST_TEST(member == s.first->getMember(i));
            BOOST_TEST(member->getValue() == i);
            BOOST_TEST(member->getName() == s.names[i]);
        }
    }
    // Names match exactly and only within their own set.
    BOOST_TEST(!BaseLatency::No.findMember("yes"));
    // A prefix of a member name matches nothing.
    BOOST_TEST(!BaseLatency::No.findMember("YE"));
    // A name from another set, SmoothMidiCtrls, is not found in BaseLatency.
    BOOST_TEST(!BaseLatency::No.findMember("SMOOTH"));
    // A null name gives null instead of crashing.
    BOOST_TEST(!BaseLatency::No.findMember(nullptr));
}

BOOST_AUTO_TEST_CASE(one_object_per_product_with_the_defaults) {
    PX_Test::LogCapture log;
    // The first request for a product creates the instance and logs it.
    PX_PreferencesAudio* a = PX_PreferencesAudio::getInstance(PX_PreferenceNames("navo", "Registry0"));
    BOOST_REQUIRE(a);
    BOOST_TEST(log.contains("new instance of  PX_PreferencesAudio created for Registry0 # "));
    // A second request with the same names returns the same object, not a new one.
    BOOST_TEST(PX_PreferencesAudio::getInstance(PX_PreferenceNames("navo", "Registry0")) == a);
    BOOST_TEST(std::string(a->getName()) == "Preferences");
    BOOST_TEST(std::string(a->getMaker()) == "navo");
    // Only three options are held; NKS Auto Map and Auto Tag Features have option sets but no
    // place in this object, as the two lookups after the defaults show.
    BOOST_REQUIRE(a->getNumValues() == 3);
    BOOST_TEST(a->getValue(0) == &MidiControlSmoothing::Light);
    BOOST_TEST(a->getValue(1) == &BaseLatency::Yes);
    BOOST_TEST(a->getValue(2) == &RT_LatencyCompensation::No);
    BOOST_TEST(!a->findPreference("NKS Auto Map"));
    BOOST_TEST(!a->findPreference("Auto Tag Features"));

    std::vector<PX_PreferencesAudio*> more;
    // Starts at 1 because a already fills one slot, so the loop brings the count up to
    // kMaxInstances.
    for (int i = 1; i < PX_PreferencesAudio::kMaxInstances; ++i) {
        more.push_back(PX_PreferencesAudio::getInstance(
            PX_PreferenceNames("navo", ("Registry" + std::to_string(i)).c_str())));
        BOOST_REQUIRE(more.back());
    }
    // One more product past the cap is refused with null and an error naming it.
    BOOST_TEST(!PX_PreferencesAudio::getInstance(PX_PreferenceNames("navo", "OneTooMany")));
    BOOST_TEST(log.contains("ERROR more than 32 OneTooMany PX_PreferencesAudio instances!"));
    PX_PreferencesAudio::destroy(a);
    // Every instance is destroyed, including a, so each slot is released.
    for (PX_PreferencesAudio* p : more) PX_PreferencesAudio::destroy(p);
    BOOST_TEST(log.contains("PX_PreferencesAudio::destroy instance destroyed"));
    BOOST_TEST(
        log.contains("PX_PreferencesAudio::~PX_PreferencesAudio(), instanceCount after destruction: "));
    // The slots are free again.
    PX_PreferencesAudio* again = PX_PreferencesAudio::getInstance(PX_PreferenceNames("navo", "OneTooMany"));
    BOOST_TEST(again);
    PX_PreferencesAudio::destroy(again);
}

BOOST_FIXTURE_TEST_CASE(setting_on_the_core_hands_coded_options_over, AudioFixture) {
    // Each case gives a key, a value, whether setting succeeds, what the core receives as (code,
    // index) pairs, and an optional log text.
    struct Case {
        const char *key, *value;
        bool set;
        std::vector<Coded> coded;
        const char* log;
    } cases[] = {
        {"SmoothMidiCtrls", "SMOOTH", true, {{4, 2}}, nullptr},
        {"BaseLatencyBuffer16", "NO", true, {{1, 0}}, nullptr},
        {"RT Latency Compensation", "YES", true, {}, nullptr},
        {"NKS Auto Map",
         "YES",
         false,
         {},
         "PX_AudioMan setPreference called but didn't find matching preference for \"NKS Auto Map\""},
        {"BaseLatencyBuffer16",
         "yes",
         false,
         {},
         "PX_AudioMan::setPreference called but didn't find matching preference value for \"yes\""},
    };
    for (const Case& c : cases) {
        // Cleared per case so each comparison sees only what that case handed over.
        core.coded.clear();
        PX_Test::LogCapture log;
        // SMOOTH hands over {4, 2}: code 4 of SmoothMidiCtrls and index 2 in OFF, LIGHT, SMOOTH;
        // RT Latency Compensation has code -1 and hands over nothing, yet is set; an unheld key or
        // a lower-case value fails.
        BOOST_TEST(PX_PreferencesAudio::setCorePreference(preferences, core, c.key, c.value) == c.set, c.key);
        BOOST_TEST((core.coded == c.coded), c.key);
        if (c.log) BOOST_TEST(log.contains(c.log), c.key);
    }
    BOOST_TEST(value("SmoothMidiCtrls") == "SMOOTH");
    BOOST_TEST(value("BaseLatencyBuffer16") == "NO"); // "yes" changed nothing
    BOOST_TEST(value("RT Latency Compensation") == "YES");
    PX_Test::LogCapture log;
    // A null object sets nothing and logs the key as not found.
    BOOST_TEST(!PX_PreferencesAudio::setCorePreference(nullptr, core, "SmoothMidiCtrls", "OFF"));
    BOOST_TEST(log.contains("didn't find matching preference for \"SmoothMidiCtrls\""));
}

BOOST_FIXTURE_TEST_CASE(the_editors_messages_set_and_report_options, AudioFixture) {
    // The body is "key:value"; the core receives the coded option as it does through
    // setCorePreference.
    writeMessage(*iCom, "\\@AudioMan\\#COM_SET_AUDIO_PREF\\+SmoothMidiCtrls:SMOOTH");
    BOOST_TEST((core.coded == std::vector<Coded>{{4, 2}}));
    BOOST_TEST(value("SmoothMidiCtrls") == "SMOOTH");

    core.coded.clear();
    writeMessage(*iCom, "\\@AudioMan\\#COM_SET_AUDIO_PREF\\+RT Latency Compensation:YES");
    BOOST_TEST(value("RT Latency Compensation") == "YES");
    BOOST_TEST(core.coded.empty());

    PX_Test::LogCapture log;
    // Without a colon the message is refused in decodeIntercomMessage and the value stays SMOOTH.
    writeMessage(*iCom, "\\@AudioMan\\#COM_SET_AUDIO_PREF\\+SmoothMidiCtrls OFF");
    BOOST_TEST(log.contains("error: PX_PreferencesAudio::decodeIntercomMessage no delimiter ':' found"));
    BOOST_TEST(value("SmoothMidiCtrls") == "SMOOTH");

    // A request for a held key produces a state report; the unheld NKS Auto Map only logs.
    writeMessage(*iCom, "\\@AudioMan\\#COM_REQUEST_AUDIO_PREF\\+BaseLatencyBuffer16");
    writeMessage(*iCom, "\\@AudioMan\\#COM_REQUEST_AUDIO_PREF\\+NKS Auto Map");
    BOOST_TEST(
        log.contains("PX_AudioMan received INTERCOM_MESSAGE_REQUEST_AUDIO_PREF but didn't find matching "
                     "preference"));
    writeMessage(*iCom, "\\@AudioMan\\#create report\\+for me");
    // drain returns what the core was sent: one report to ViewMan in the "key:value" form, from
    // the BaseLatencyBuffer16 request alone; neither the unmatched request nor the "create report"
    // message adds one.
    BOOST_TEST(core.drain() == Texts{"\\@ViewMan\\#COM_AUDIO_PREF_STATE_REPORT\\+BaseLatencyBuffer16:YES"});
    BOOST_TEST(core.coded.empty());
}

BOOST_AUTO_TEST_CASE(state_texts_split_at_the_first_colon) {
    char name[PX_PreferencesAudio::kKeySize];
    char value[PX_PreferencesAudio::kValueSize];
    // The split is at the first colon only, so later colons stay in the value.
    BOOST_TEST(PX_PreferencesAudio::decodeIntercomMessage("a:b:c", name, sizeof name, value, sizeof value));
    BOOST_TEST(std::string(name) == "a");
    BOOST_TEST(std::string(value) == "b:c");
    const std::string longName(80, 'n');
    // The 80-character name is cut so it fits its buffer, keeping 63 characters, and decoding
    // still succeeds.
    BOOST_TEST(PX_PreferencesAudio::decodeAudioPreferenceStateIntercomMessage(
        (longName + ":v").c_str(), name, sizeof name, value, sizeof value));
    BOOST_TEST(std::string(name) == std::string(63, 'n'));
    PX_Test::LogCapture log;
    // Without a colon decoding fails and logs under this function's own name.
    BOOST_TEST(!PX_PreferencesAudio::decodeAudioPreferenceStateIntercomMessage("none", name, sizeof name,
                                                                               value, sizeof value));
    BOOST_TEST(log.contains(
        "error: PX_PreferencesAudio::decodeAudioPreferenceStateIntercomMessage no delimiter ':' found"));

    // Built directly, not through the registry, so it needs no destroy.
    PX_PreferencesAudio preferences(PX_PreferenceNames("navo", "StateTest"));
    char state[PX_PreferencesAudio::kStateSize];
    // The state text is "key:value" with the current value, here the default LIGHT.
    BOOST_TEST(preferences.getAudioPrefState(state, sizeof state, "SmoothMidiCtrls"));
    BOOST_TEST(std::string(state) == "SmoothMidiCtrls:LIGHT");
    // A key the object does not hold yields no state text.
    BOOST_TEST(!preferences.getAudioPrefState(state, sizeof state, "Auto Tag Features"));
}

BOOST_FIXTURE_TEST_CASE(the_preferences_file_sets_the_options_of_every_new_instance, PreferencesFileFixture) {
    // Only the BaseLatencyBuffer16 line takes effect: "smooth" is not a member name, NKS Auto Map
    // is not held, and the AllViews line is not an audio preference.
    writeSupport("com.navo.Marlo.Preferences.txt",
                 "V_PROPERTY name='Author' id='0' value='someone'\n"
                 "V_PROPERTY name='Preference' id='0' value='AudioPrefs:BaseLatencyBuffer16:NO'\n"
                 "V_PROPERTY name='Preference' id='0' value='AudioPrefs:SmoothMidiCtrls:smooth'\n"
                 "V_PROPERTY name='Preference' id='0' value='AudioPrefs:NKS Auto Map:YES'\n"
                 "V_PROPERTY name='Preference' id='0' value='AllViews:SmoothMidiCtrls:OFF'\n");
    PX_Test::LogCapture log;
    // The last argument is true, so this load also looks for the assignment file, as the logged
    // path shows.
    PX_PreferencesAudio::loadCorePreferences(preferences, core, names, assignments.filesystem.get(),
                                             &core.provider, true);
    BOOST_TEST(value("BaseLatencyBuffer16") == "NO");
    BOOST_TEST(value("SmoothMidiCtrls") == "LIGHT");
    BOOST_TEST(
        log.contains("Warning! AudioPreferenceExtractor::setPreference didn't find matching preference value "
                     "for \"smooth\""));
    BOOST_TEST(log.contains("Warning! AudioPreferenceExtractor::setPreference didn't find matching "
                            "preference for \"NKS Auto Map\""));
    BOOST_TEST(log.contains("getMidiAssignPath(): /support/com.navo.Marlo.midiassign.txt"));
    // Every current value reaches the core, coded ones with their index.
    BOOST_TEST((core.coded == std::vector<Coded>{{4, 1}, {1, 0}}));

    // A later instance reads the preferences file again, but not the assignment file.
    log.clear();
    core.coded.clear();
    // Set to YES so that the second load visibly puts back the file's NO.
    PX_PreferencesAudio::setCorePreference(preferences, core, "BaseLatencyBuffer16", "YES");
    PX_PreferencesAudio::loadCorePreferences(preferences, core, names, assignments.filesystem.get(),
                                             &core.provider, false);
    BOOST_TEST(value("BaseLatencyBuffer16") == "NO");
    BOOST_TEST(!log.contains("getMidiAssignPath()"));
    BOOST_TEST(!log.contains("midiassign-file"));
}

BOOST_AUTO_TEST_CASE(the_extractor_takes_audio_preferences_only) {
    PX_PreferencesAudio preferences(PX_PreferenceNames("navo", "ExtractorTest"));
    AudioPreferenceExtractor extractor(preferences);
    // An AllViews preference is ignored, so the default YES stays.
    extractor.setPreference("AllViews", "BaseLatencyBuffer16", "NO", 0, 0, false);
    BOOST_TEST(preferences.findPreference("BaseLatencyBuffer16") == &BaseLatency::Yes);
    // The AudioPrefs section is taken and the value set.
    extractor.setPreference("AudioPrefs", "BaseLatencyBuffer16", "NO", 0, 3, false);
    BOOST_TEST(preferences.findPreference("BaseLatencyBuffer16") == &BaseLatency::No);
    // The extractor gives no values back.
    BOOST_TEST(!extractor.getPreference("AudioPrefs", "BaseLatencyBuffer16", 0));
}

BOOST_FIXTURE_TEST_CASE(assignment_edits_change_the_map_rewrite_the_file_and_tell_the_editor, AssignFixture) {
    PX_Test::LogCapture log;
    // The text before "=" is channel:controller; "Marlo:Drive" names the parameter, which the
    // core's provider resolves to parameter 1.
    send("ADD_MIDI_ASSIGN", "1:74=Marlo:Drive, normal, 0, Encoder127, No //Marlo Tape:Input Drive");
    BOOST_REQUIRE(map().getNumberOfMIDIassigns() == 1);
    BOOST_TEST(map().getEntries()[0].parameter == 1);
    // The file is rewritten from the map, with a fixed header and one line per assignment.
    BOOST_TEST(support.read(file) ==
               "// Global MidiCC Map\n\n\n"
               "1:74=Marlo:Drive, normal, 0, Encoder127, No //Marlo Tape:Input Drive\n");
    BOOST_TEST(log.contains("PX_PreferencesAudio::receiveCom "));
    // Read after the edit, so it is the count the change messages carry.
    const std::string count = std::to_string(MidiAssignMap::getChangeCount());
    // Each change is announced with the change count to three addresses, in this order.
    BOOST_TEST(core.drain() == (Texts{"\\@Preferences\\#MIDI_ASSIGN_MAP_CHANGED\\+" + count,
                                      "\\@MidiLearnPane\\#MIDI_ASSIGN_MAP_CHANGED\\+" + count,
                                      "\\@MidiAssignMenu\\#MIDI_ASSIGN_MAP_CHANGED\\+" + count}));
    BOOST_TEST(core.received.back().message == PX_PreferencesAudio::kMessageHostNotification);

    // The editor's table sends lines as writeAssignLine writes them, line end included.
    send("SINGLE_MIDI_ASSIGN_CHANGED", "0->2:11=none, fine, 4, Encoder64, Yes\n");
    // Entry 0 is replaced in place: "none" gives parameter -1, "fine" mode 3, "Encoder64" type 1
    // and "Yes" pageBound 1, with page 4.
    const MidiAssignEntry& e = map().getEntries()[0];
    BOOST_TEST(e.channel == 2);
    BOOST_TEST(e.controller == 11);
    BOOST_TEST(e.parameter == -1);
    BOOST_TEST(e.mode == 3);
    BOOST_TEST(e.page == 4);
    BOOST_TEST(e.type == 1);
    BOOST_TEST(e.pageBound == 1);
    // An entry without a parameter is written with "//no parameter" as its trailing comment, and
    // the sent line end is not doubled.
    BOOST_TEST(support.read(file) ==
               "// Global MidiCC Map\n\n\n2:11=none, fine, 4, Encoder64, Yes //no parameter\n");
    BOOST_TEST(core.drain().size() == 3u);

    // Taken before the refused edits, so they can be shown to leave the count unchanged.
    const int32_t before = MidiAssignMap::getChangeCount();
    // Each edit here is refused: index 1 or -1 with one entry in the map, "=>" instead of "->", an
    // unparsable line, an unknown parameter, deleting index 1 or "abc", and an unknown subject.
    struct Refused {
        const char *subject, *body, *log;
    } refused[] = {
        {"SINGLE_MIDI_ASSIGN_CHANGED", "1->1:1=none, normal, 0, Encoder127, No",
         "error: PX_PreferencesAudio::receiveCom -> wtf are you sending me?"},
        {"SINGLE_MIDI_ASSIGN_CHANGED", "-1->1:1=none, normal, 0, Encoder127, No", "wtf are you sending me?"},
        {"SINGLE_MIDI_ASSIGN_CHANGED", "0=>1:1=none, normal, 0, Encoder127, No",
         "error: PX_PreferencesAudio::receiveCom no delimiter '->' found"},
        {"SINGLE_MIDI_ASSIGN_CHANGED", "0->garbage", "Error: was not able to parse line"},
        {"ADD_MIDI_ASSIGN", "1:1=Marlo:Nope, normal, 0, Encoder127, No", "no parameter Marlo:Nope"},
        {"SINGLE_MIDI_ASSIGN_DELETED", "1", nullptr},
        {"SINGLE_MIDI_ASSIGN_DELETED", "abc", nullptr},
        {"SOMETHING_ELSE", "0", nullptr},
    };
    for (const Refused& r : refused) {
        // Cleared per case so each log check sees only that message's output.
        log.clear();
        send(r.subject, r.body);
        if (r.log) BOOST_TEST(log.contains(r.log), r.body);
    }
    // None of the refused edits counted as a change, changed the map or sent anything.
    BOOST_TEST(MidiAssignMap::getChangeCount() == before);
    BOOST_TEST(map().getNumberOfMIDIassigns() == 1);
    BOOST_TEST(core.drain().empty());

    // Without a parameter provider nothing changes.
    log.clear();
    // Called directly to pass a null parameter provider, which the fixture's messages never do.
    preferences->receiveCom("ADD_MIDI_ASSIGN", "1:1=none, normal, 0, Encoder127, No", iCom, nullptr,
                            support.filesystem.get());
    BOOST_TEST(
        log.contains("error: PX_PreferencesAudio::receiveCom -> no parameter provider set, can't update midi "
                     "assign"));
    BOOST_TEST(map().getNumberOfMIDIassigns() == 1);

    // Deleting the only entry leaves a file with just its header and counts as one change.
    send("SINGLE_MIDI_ASSIGN_DELETED", "0");
    BOOST_TEST(map().getNumberOfMIDIassigns() == 0);
    BOOST_TEST(support.read(file) == "// Global MidiCC Map\n\n\n");
    BOOST_TEST(MidiAssignMap::getChangeCount() == before + 1);

    log.clear();
    // With a null InterCom pointer nothing is sent and the refusal is logged.
    preferences->sendUpdateMessage(nullptr, "MIDI_ASSIGN_MAP_CHANGED", "1");
    BOOST_TEST(log.contains(
        "PX_PreferencesAudio::sendUpdateMessage: can't send message because intercom pointer is NULL!"));
}

BOOST_AUTO_TEST_SUITE_END()
