/*
 * Tests the general preference machinery: the framework definition table and what the editor and
 * wire inputs offer, parsing "section:property:value" texts and V_PROPERTY lines into a storage
 * interface, and the per-product PX_PreferencesView store with its preference and default record
 * lists. It also covers cutting texts to their fields, refusing values that would not read back,
 * listeners, choices copied from definitions, the author text, skin default output, and writing
 * and reading the preferences file. RecordingStorage captures what a reader delivers, and
 * WritingStorage forwards into a store with writing forced on. PreferencesFixture points the
 * library folder into a temporary home before getting the "Marlo" store and undoes both in reverse
 * order.
 */
#include "ObjectLibrary/PX_PreferenceDefinition.h"
#include "ObjectLibrary/PX_PreferenceRecord.h"
#include "ObjectLibrary/PX_Preferences.h"
#include "ObjectLibrary/PX_PreferencesView.h"
#include "ObjectLibrary/PX_PreferencesViewStorage.h"
#include "ObjectLibrary/PX_View_IPreferenceListener.h"
#include "PX_Files/PX_Folders.h"
#include "PlexarFrame/runtime/PX_ObjectHost.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// One delivered call, with the same fields as the storage's setPreference arguments, so tests can
// compare everything a reader passed.
struct StoredCall {
    std::string section, name, value;
    int32_t id;
    int32_t type;
    bool write;
};

// Records what a reader delivers.
class RecordingStorage : public PX_IPreferencesStorage {
public:
    void setPreference(const char* section, const char* name, const char* value, int32_t id, int32_t type,
                       bool write) override {
        calls.push_back({section, name, value, id, type, write});
    }
    // Readers get nothing back from this storage.
    const char* getPreference(const char*, const char*, int32_t) override { return nullptr; }
    void setPreferencesAuthor(const char* text) override { authors.push_back(text); }

    std::vector<StoredCall> calls;
    std::vector<std::string> authors;
};

// Stores into a preference store with the write flag always set, as a careless storage might:
// only the loading flag keeps the file from being rewritten while it is read.
class WritingStorage : public PX_IPreferencesStorage {
public:
    WritingStorage(PX_PreferencesView* s, const PX_PreferenceNames& n) : store(s), names(n) {}
    void setPreference(const char* section, const char* name, const char* value, int32_t id, int32_t type,
                       bool) override {
        // The incoming write flag is dropped; write and notify are always true.
        store->setPreferenceValue(section, name, value, id, type, names, true, true);
    }
    const char* getPreference(const char* section, const char* name, int32_t id) override {
        return store->getPreferenceValue(section, name, id);
    }
    void setPreferencesAuthor(const char* text) override { PX_PreferencesView::setAuthorText(text); }

    PX_PreferencesView* store;
    PX_PreferenceNames names;
};

// Appends "tag:property=value" to a journal shared by several listeners, so the order in which
// they are told can be checked.
class RecordingListener : public PX_View_IPreferenceListener {
public:
    explicit RecordingListener(std::vector<std::string>& journal, const char* tag)
        : journal(journal), tag(tag) {}
    void notifyPreferenceChanged(const char* property, const char* value) override {
        journal.push_back(tag + ":" + property + "=" + value);
        // Removes itself from the record's listener list during the notification when store and
        // record are set.
        if (store && record) store->unregisterListenerToPreference(record, this);
    }
    std::vector<std::string>& journal;
    std::string tag;
    // When set, the listener leaves the record while it is being told.
    PX_PreferencesView* store = nullptr;
    PX_PreferenceRecord* record = nullptr;
};

const char* const kPreferencesFile = "com.navo.Marlo.Preferences.txt";
const char* const kUIprefsFile = "com.navo.Marlo.UIprefs.txt";

// A temporary home whose maker folder holds the "Support" folder, and the product's store.
struct PreferencesFixture {
    PX_Test::TempHome home;
    PX_PreferenceNames names{"navo", "Marlo"};
    PX_PreferencesView* store = nullptr;

    // The library folder is set before the store is made; the destructor destroys the store before
    // clearing the folder.
    PreferencesFixture() {
        const std::string library = home.path() + "/plugins";
        std::filesystem::create_directories(library);
        PX_setLibraryFolder(library.c_str());
        store = PX_PreferencesView::getInstance("Marlo");
        BOOST_REQUIRE(store);
    }
    ~PreferencesFixture() {
        PX_PreferencesView::destroy(store);
        PX_setLibraryFolder(nullptr);
    }

    // A path relative to the temporary home.
    static std::string support(const std::string& name) { return ".local/share/navo/Support/" + name; }
    void writeSupport(const std::string& name, const std::string& content) {
        home.writeFile(support(name), content);
    }
    std::string readSupport(const std::string& name) { return home.readFile(support(name)); }
    bool supportHas(const std::string& name) {
        return std::filesystem::exists(home.path() + "/" + support(name));
    }
    // A fresh store of the same product, as the next process would build it.
    void renewStore() {
        PX_PreferencesView::destroy(store);
        store = PX_PreferencesView::getInstance("Marlo");
        BOOST_REQUIRE(store);
    }
    // Defaults to id 0, type 1, no file write and no notification.
    bool set(const char* section, const char* property, const char* value, int32_t id = 0, int32_t type = 1,
             bool write = false, bool notify = false) {
        return store->setPreferenceValue(section, property, value, id, type, names, write, notify);
    }
    // The preference list as "section:property:value" texts, newest first.
    std::vector<std::string> preferenceList() const {
        std::vector<std::string> texts;
        // Follows the next links from the list head, which holds the newest record.
        for (const PX_PreferenceRecord* r = store->preferenceList; r; r = r->next)
            texts.push_back(std::string(r->section) + ":" + r->property + ":" + r->value);
        return texts;
    }
};

using Texts = std::vector<std::string>;

} // namespace

BOOST_AUTO_TEST_SUITE(PX_PreferenceDefinition_tests)

BOOST_AUTO_TEST_CASE(framework_definitions_hold_their_keys_defaults_and_choices) {
    struct Case {
        const char* section;
        const char* property;
        const char* defaultValue;
        int32_t id, type;
        Texts choices;
    } cases[] = {
        {"All", "MouseWheel Raster", "YES", 0, 1, {"NO", "YES"}},
        {"AllViews", "Graphics Gamma", "neutral", 0, 1, {"brighter", "bright", "neutral", "dark", "darker"}},
        {"AllViews",
         "DefaultUISize",
         "100%",
         0,
         1,
         {"70%", "80%", "90%", "100%", "110%", "120%", "130%", "140%", "150%", "160%", "170%", "180%", "190%",
          "200%"}},
        {"AllViews", "KeyControl", "NO", 0, 1, {"NO", "YES"}},
        {"AllViews", "Text Antialiasing", "YES", 0, 1, {"NO", "YES"}},
        {"AudioPrefs", "BaseLatencyBuffer16", "YES", 0, 3, {"NO", "YES"}},
        {"AudioPrefs", "SmoothMidiCtrls", "LIGHT", 0, 3, {"OFF", "LIGHT", "SMOOTH"}},
        {"AudioPrefs", "NKS Colour Fit", "NO", 0, 3, {"NO", "YES"}},
        {"AudioPrefs", "NKS Auto Map", "NO", 0, 3, {"NO", "YES"}},
        {"AudioPrefs", "Auto Tag Features", "never", 0, 3, {"never", "on load", "if empty"}},
        {"Wire In", "WireWeight", "slim", 1, 1, {"thick", "slim", "line", "hair", "natural"}},
        {"Wire In", "WireTransparency", "see thru", 1, 1, {"solid", "see thru", "x-ray", "ghosted"}},
    };
    // The table must have exactly as many entries as the cases, so every entry is checked.
    BOOST_REQUIRE_EQUAL(std::size(cases), static_cast<std::size_t>(PX_PreferenceDefinition::kNumFramework));
    const PX_PreferenceDefinition* table = PX_PreferenceDefinition::framework();
    // Entries are compared by position, so the table order is part of what is checked.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        BOOST_TEST_CONTEXT(cases[i].property) {
            const PX_PreferenceDefinition& d = table[i];
            BOOST_TEST(std::string(d.section) == cases[i].section);
            BOOST_TEST(std::string(d.property) == cases[i].property);
            BOOST_TEST(std::string(d.defaultValue) == cases[i].defaultValue);
            BOOST_TEST(d.id == cases[i].id);
            BOOST_TEST(d.type == cases[i].type);
            // Choices are copied out of the definition's array and compared element by element.
            Texts choices(d.choices, d.choices + d.numChoices);
            BOOST_TEST(choices == cases[i].choices, boost::test_tools::per_element());
            // Lookup by property returns the table entry itself, not a copy.
            BOOST_TEST(PX_PreferenceDefinition::findFramework(cases[i].property) == &d);
        }
    }
    // A property outside the framework table is not found.
    BOOST_TEST(PX_PreferenceDefinition::findFramework("DefaultSkin") == nullptr);
}

BOOST_AUTO_TEST_CASE(the_editor_and_the_wire_inputs_offer_theirs_in_order) {
    std::vector<const PX_PreferenceDefinition*> offered;
    // The editor's definitions come first and the wire inputs' after them, in an order that
    // differs from the table; Auto Tag Features is not offered.
    PX_PreferenceDefinition::appendEditorDefinitions(offered);
    PX_PreferenceDefinition::appendWireInDefinitions(offered);
    Texts names;
    for (const PX_PreferenceDefinition* d : offered) names.push_back(d->property);
    const Texts expected = {"BaseLatencyBuffer16", "SmoothMidiCtrls", "Graphics Gamma",
                            "MouseWheel Raster",   "DefaultUISize",   "KeyControl",
                            "Text Antialiasing",   "NKS Auto Map",    "NKS Colour Fit",
                            "WireWeight",          "WireTransparency"};
    BOOST_TEST(names == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(PX_Preferences_tests)

BOOST_AUTO_TEST_CASE(preference_values_split_into_section_property_and_value) {
    // Each case gives a text, whether it is taken, the three parts delivered, and the type, which
    // is 3 only for the exact section "AudioPrefs" and 0 otherwise.
    struct Case {
        const char* value;
        bool accepted;
        const char *section, *property, *text;
        int32_t kind;
    } cases[] = {
        {"AudioPrefs:SmoothMidiCtrls:OFF", true, "AudioPrefs", "SmoothMidiCtrls", "OFF", 3},
        {"AllViews:DefaultUISize:120%", true, "AllViews", "DefaultUISize", "120%", 0},
        {"a\\:x:b:c", true, "a\\:x", "b", "c", 0},           // the backslash stays
        {":s:p:v", true, ":s", "p", "v", 0},                 // never split at the first character
        {"S::v", true, "S", "", "v", 0},                     // an empty property
        {"S:P:", true, "S", "P", "", 0},                     // an empty value
        {"audioprefs:K:v", true, "audioprefs", "K", "v", 0}, // the section compares exactly
        {"a:b", false, "", "", "", 0},
        {"a:b:c:d", false, "", "", "", 0},
        {":a:b", false, "", "", "", 0},
        {"", false, "", "", "", 0},
        {"abc", false, "", "", "", 0},
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.value) {
            RecordingStorage storage;
            PX_Test::LogCapture log;
            // The id 7 is passed through, and write is never asked for while parsing.
            BOOST_TEST(parsePreferenceLine(7, c.value, storage) == c.accepted);
            if (!c.accepted) {
                BOOST_TEST(storage.calls.empty());
                // A refused text delivers nothing and is logged whole.
                BOOST_TEST(log.contains("Detected strange number of strings for prefs property '" +
                                        std::string(c.value) + "'"));
                continue;
            }
            BOOST_REQUIRE_EQUAL(storage.calls.size(), 1u);
            const StoredCall& call = storage.calls[0];
            BOOST_TEST(call.section == c.section);
            BOOST_TEST(call.name == c.property);
            BOOST_TEST(call.value == c.text);
            BOOST_TEST(call.id == 7);
            BOOST_TEST(call.type == c.kind);
            BOOST_TEST(!call.write);
        }
    }
}

BOOST_AUTO_TEST_CASE(malformed_lines_are_logged_or_skipped) {
    // Each case gives a line, how many preferences and which author it delivers, and what the log
    // must hold.
    struct Case {
        const char* line;
        int calls;          // preferences delivered
        const char* author; // author delivered, or null
        const char* logged; // a text the log must hold, or null
    } cases[] = {
        {"V_PROPERTY name='Preference' id='0' value='AllViews:KeyControl:YES'", 1, nullptr, nullptr},
        {"V_PROPERTY name='Author' id='0' value='Jane Doe'", 0, "Jane Doe", nullptr},
        {"V_PROPERTY name='Author' id='0' value=''", 0, "", nullptr},
        {"PROPERTY name='Preference' id='0' value='a:b:c'", 0, nullptr,
         "setPreferencesFromText error: expecting \"V_PROPERTY\" got \"PROPERTY\""},
        {"v_property name='Preference' id='0' value='a:b:c'", 0, nullptr, "expecting \"V_PROPERTY\" got"},
        {"V_PROPERTY name='Preference' id='0'", 0, nullptr, "without value"},
        {"V_PROPERTY id='0' value='a:b:c'", 0, nullptr, "without name"},
        {"V_PROPERTY", 0, nullptr, "without"},
        {"V_PROPERTY name='ObjectInstance' id='0' value='3'", 0, nullptr, nullptr},
        {"V_PROPERTY name='Preference' id='0' value='a:b'", 0, nullptr, "Detected strange number"},
        {"V_PROPERTY name='Preference' id='x' value='a:b:c'", 1, nullptr, "id 'x' is not a number"},
        {"V_PROPERTY name='Preference' value='a:b:c'", 1, nullptr, nullptr},       // id 0
        {"V_PROPERTY name='Preference' id='0' value='a:b:c", 1, nullptr, nullptr}, // unclosed quote
        {"// a comment", 0, nullptr, nullptr},
        {"   \t ", 0, nullptr, nullptr},
        {"", 0, nullptr, nullptr},
    };
    // Each line is read alone into a fresh storage and log.
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.line) {
            RecordingStorage storage;
            PX_Test::LogCapture log;
            // The length is passed apart from the text, so the reader works on counted text.
            setPreferencesFromText(c.line, static_cast<int32_t>(std::strlen(c.line)), storage);
            BOOST_TEST(storage.calls.size() == static_cast<std::size_t>(c.calls));
            BOOST_TEST(storage.authors.size() == (c.author ? 1u : 0u));
            if (c.author && !storage.authors.empty()) BOOST_TEST(storage.authors[0] == c.author);
            if (c.logged) BOOST_TEST(log.contains(c.logged));
            // A line expected to log nothing must at least log no error.
            if (!c.logged) BOOST_TEST(!log.contains("error"));
        }
    }
    RecordingStorage storage;
    // A negative id is read as a number.
    const char* idLine = "V_PROPERTY name='Preference' id='-4' value='Wire In:WireWeight:hair'";
    setPreferencesFromText(idLine, static_cast<int32_t>(std::strlen(idLine)), storage);
    BOOST_REQUIRE_EQUAL(storage.calls.size(), 1u);
    BOOST_TEST(storage.calls[0].id == -4);
    BOOST_TEST(storage.calls[0].section == "Wire In");
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(PX_PreferencesView_tests)

BOOST_FIXTURE_TEST_CASE(stores_are_shared_per_product_and_limited_to_32, PreferencesFixture) {
    PX_Test::LogCapture log;
    // A second request for the same product finds the existing store.
    BOOST_TEST(PX_PreferencesView::getInstance("Marlo") == store);
    BOOST_TEST(log.contains("found existing PX_PreferencesView"));
    // Names are kept to 31 characters, and looked up the same way.
    const std::string longName(40, 'L');
    PX_PreferencesView* cut = PX_PreferencesView::getInstance(longName.c_str());
    BOOST_REQUIRE(cut);
    // The stored name holds 31 characters, and a later request with the full 40-character name
    // still finds this store.
    BOOST_TEST(std::string(cut->name) == std::string(31, 'L'));
    BOOST_TEST(PX_PreferencesView::getInstance(longName.c_str()) == cut);

    std::vector<PX_PreferencesView*> others = {cut};
    // Starts at 2 because store and cut already fill two slots, so the registry reaches
    // kMaxInstances.
    for (int i = 2; i < PX_PreferencesView::kMaxInstances; ++i)
        others.push_back(PX_PreferencesView::getInstance(("Product" + std::to_string(i)).c_str()));
    for (PX_PreferencesView* other : others) BOOST_TEST(other != nullptr);
    log.clear();
    BOOST_TEST(PX_PreferencesView::getInstance("Product33") == nullptr);
    BOOST_TEST(log.contains("ERROR more than 32 Product33 PX_PreferencesView instances!"));

    PX_PreferencesView::destroy(others.back());
    BOOST_TEST(log.contains("PX_PreferencesView::destroy instance destroyed"));
    // Destroying one store lets a new product take its place.
    BOOST_TEST(PX_PreferencesView::getInstance("Product33") != nullptr); // the slot is free again
    // Requested again so others holds the new store and the loop below destroys it.
    others.back() = PX_PreferencesView::getInstance("Product33");
    for (PX_PreferencesView* other : others) PX_PreferencesView::destroy(other);
}

BOOST_FIXTURE_TEST_CASE(a_new_store_empties_the_author_and_destroy_leaves_its_host, PreferencesFixture) {
    // Returns true because "Jane" would read back from its file.
    BOOST_TEST(PX_PreferencesView::setAuthorText("Jane"));
    PX_ObjectHost host(4);
    store->setHost(&host);
    // Making another store empties the author text.
    PX_PreferencesView* other = PX_PreferencesView::getInstance("Other");
    BOOST_TEST(std::string(PX_PreferencesView::getAuthorText()).empty());
    other->setHost(&host);
    PX_PreferencesView::destroy(other);
    // Destroying other takes it off the host, so the count is 1 with store still attached.
    BOOST_TEST(host.count == 1);

    PX_Test::LogCapture log;
    // A message of kind 163 logs the host the store is attached to.
    store->receive(nullptr, 163, 0, nullptr);
    BOOST_TEST(log.contains("got the message! Host= ObjectHost"));
    // Detached because host is a local that ends with this test body, before the fixture destroys
    // the store.
    store->setHost(nullptr);
}

BOOST_FIXTURE_TEST_CASE(new_records_go_to_the_front_of_their_list, PreferencesFixture) {
    PX_Test::LogCapture log;
    // Asking an empty store logs and returns null.
    BOOST_TEST(store->getSetupPreferences("AllViews", "KeyControl", 0) == nullptr);
    BOOST_TEST(log.contains("PX_PreferencesView::getSetupPreferences: NO PREFS LOADED"));

    // Types 0, 1 and 3 go to the preference list; types 2 and 7 below go to the default list.
    BOOST_TEST(set("AllViews", "KeyControl", "NO", 0, 0));
    BOOST_TEST(set("All", "MouseWheel Raster", "YES", 0, 1));
    BOOST_TEST(set("AudioPrefs", "SmoothMidiCtrls", "LIGHT", 0, 3));
    BOOST_TEST(set("Skin", "Colour", "red", 0, 2));
    BOOST_TEST(set("Skin", "Size", "big", 0, 7));
    BOOST_TEST(set("Wire In", "WireWeight", "slim", 1, 1));

    const Texts expected = {"Wire In:WireWeight:slim", "AudioPrefs:SmoothMidiCtrls:LIGHT",
                            "All:MouseWheel Raster:YES", "AllViews:KeyControl:NO"};
    // Each new record goes to the front, so the list reads newest first.
    BOOST_TEST(preferenceList() == expected, boost::test_tools::per_element());
    BOOST_TEST(store->getNumPreferences() == 4);
    BOOST_TEST(std::string(store->getPreference(0)->property) == "WireWeight");
    BOOST_TEST(std::string(store->getPreference(3)->property) == "KeyControl");
    // Indexes outside 0 to count-1, here 4 and -1, give null.
    BOOST_TEST(store->getPreference(4) == nullptr);
    BOOST_TEST(store->getPreference(-1) == nullptr);
    BOOST_REQUIRE(store->defaultList);
    BOOST_TEST(std::string(store->defaultList->property) == "Size");
    BOOST_TEST(std::string(store->defaultList->next->property) == "Colour");

    // The key is (section, property, id), exact and case-sensitive.
    BOOST_TEST(std::string(store->getPreferenceValue("Wire In", "WireWeight", 1)) == "slim");
    BOOST_TEST(store->getPreferenceValue("Wire In", "WireWeight", 0) == nullptr);
    BOOST_TEST(store->getPreferenceValue("AllViews", "keycontrol", 0) == nullptr);
    // Lookup reaches records in the default list as well.
    BOOST_TEST(std::string(store->getPreferenceValue("Skin", "Colour", 0)) == "red");

    const PX_PreferenceRecord* fresh = store->getSetupPreferences("All", "MouseWheel Raster", 0);
    // A new record has uiKind -1, no choices and no listeners until a definition is copied in.
    BOOST_TEST(fresh->uiInfo.uiKind == -1);
    BOOST_TEST(fresh->uiInfo.numChoices == 0);
    BOOST_TEST(fresh->uiInfo.listeners.empty());
    BOOST_TEST(fresh->type == 1);
}

BOOST_FIXTURE_TEST_CASE(an_update_changes_only_the_value_and_searches_both_lists, PreferencesFixture) {
    set("Skin", "Colour", "red", 0, 2);
    set("AllViews", "KeyControl", "NO", 0, 1);
    // The default record is found and updated; no preference record is made, none is written.
    BOOST_TEST(set("Skin", "Colour", "blue", 0, 1, true));
    BOOST_TEST(std::string(store->defaultList->value) == "blue");
    BOOST_TEST(store->defaultList->type == 2);
    BOOST_TEST(store->getNumPreferences() == 1);
    BOOST_TEST(readSupport(kPreferencesFile).find("Skin") == std::string::npos);

    // Updating an existing preference keeps its type 1 although 3 is passed.
    BOOST_TEST(set("AllViews", "KeyControl", "YES", 0, 3));
    BOOST_TEST(store->getNumPreferences() == 1);
    BOOST_TEST(store->preferenceList->type == 1);
    BOOST_TEST(std::string(store->preferenceList->value) == "YES");
}

BOOST_FIXTURE_TEST_CASE(over_long_texts_are_cut_to_31_characters, PreferencesFixture) {
    PX_Test::LogCapture log;
    const std::string longProperty = std::string(31, 'p') + "-and-more";
    // The 40-character value and the property over 31 characters are both cut and logged.
    BOOST_TEST(set("AllViews", longProperty.c_str(), std::string(40, 'v').c_str()));
    BOOST_TEST(log.contains("cut to 31 characters"));
    const PX_PreferenceRecord* record = store->preferenceList;
    BOOST_TEST(std::string(record->property) == std::string(31, 'p'));
    BOOST_TEST(std::string(record->value) == std::string(31, 'v'));
    // The same over-long key finds the cut record instead of adding one.
    BOOST_TEST(set("AllViews", longProperty.c_str(), "short"));
    BOOST_TEST(store->getNumPreferences() == 1);
    BOOST_TEST(std::string(store->getPreferenceValue("AllViews", longProperty.c_str(), 0)) == "short");
    // A cut never splits a character: 30 bytes and a two-byte letter keep 30 bytes.
    BOOST_TEST(set("AllViews", "Name", (std::string(30, 'a') + "\xC3\xBC").c_str()));
    BOOST_TEST(std::string(store->getPreferenceValue("AllViews", "Name", 0)) == std::string(30, 'a'));
}

BOOST_FIXTURE_TEST_CASE(values_that_would_break_their_line_are_refused, PreferencesFixture) {
    struct Case {
        const char *section, *property, *value;
        int32_t type;
        bool stored;
    } cases[] = {
        {"AllViews", "Owner", "it's", 1, false},     // a quote ends the value
        {"AllViews", "Owner", "a\nb", 1, false},     // a line end
        {"AllViews", "Owner", "a\rb", 1, false},     // a line end
        {"AllViews", "Owner", "http://x", 1, false}, // a comment opener
        {"AllViews", "Owner", "a/*b", 1, false},     // a comment opener
        {"AllViews", "Owner", "a\tb", 1, false},     // read back as a blank
        {"AllViews", "Owner", "a=b", 1, false},      // read back as a blank
        {"AllViews", "Owner", "a:b", 1, false},      // a fourth part
        {"AllViews", "Own:er", "x", 1, false},       // a fourth part
        {"All\\", "Owner", "x", 1, false},           // the backslash would hide the separator
        {"", "Owner", "x", 1, false},                // an empty section is not split off
        {"Skin", "Owner", "it's", 2, false},         // breaks a skin's DEFAULT line as well
        {"Skin", "Owner", "12:30", 2, true},         // a skin keeps ':' in its own attribute
        {"All\\:x", "Owner", "x", 1, true},          // an escaped separator reads back
        {"AllViews", "Owner", "", 1, true},          // an empty value
        {"AllViews", "Owner", "see thru", 1, true},  // blanks survive inside the quotes
        {"AllViews", "Owner",
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         1, true},
        {"AllViews", "Owner", "a\\b/c", 1, true},
    };
    // Every case is set with write on, so accepted values also reach the file writer.
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.section << "|" << c.property << "|" << c.value) {
            PX_Test::LogCapture log;
            BOOST_TEST(set(c.section, c.property, c.value, 0, c.type, true) == c.stored);
            const char* value = store->getPreferenceValue(c.section, c.property, 0);
            if (c.stored) {
                BOOST_TEST((value && std::string(value) == c.value));
            } else {
                BOOST_TEST(value == nullptr);
                // A refused value stores nothing and logs why.
                BOOST_TEST(log.contains("would not read back from its file, refused"));
            }
        }
    }
    // An existing value is kept when its replacement is refused, and the file keeps it too.
    BOOST_TEST(set("AllViews", "Owner", "Jo", 0, 1, true));
    BOOST_TEST(!set("AllViews", "Owner", "Jo's", 0, 1, true));
    BOOST_TEST(std::string(store->getPreferenceValue("AllViews", "Owner", 0)) == "Jo");
    // The earlier write of "Jo" is still what the file holds.
    BOOST_TEST(readSupport(kPreferencesFile).find("value='AllViews:Owner:Jo'\n") != std::string::npos);
    // A null section or value is refused.
    BOOST_TEST(!set(nullptr, "Owner", "x"));
    BOOST_TEST(!set("AllViews", "Owner", nullptr));
}

BOOST_FIXTURE_TEST_CASE(listeners_hear_of_changes_in_registration_order, PreferencesFixture) {
    std::vector<std::string> journal;
    RecordingListener first(journal, "first"), second(journal, "second");
    // A new record notifies nobody.
    set("AudioPrefs", "SmoothMidiCtrls", "LIGHT", 0, 3, false, true);
    PX_PreferenceRecord* record = store->getSetupPreferences("AudioPrefs", "SmoothMidiCtrls", 0);
    // Registered second first, so the notifications below run second, then first.
    store->registerListenerToPreference(record, &second);
    store->registerListenerToPreference(record, &first);
    store->registerListenerToPreference(record, &second); // already there
    // Registering a listener twice keeps one entry.
    BOOST_TEST(record->uiInfo.listeners.size() == 2u);

    set("AudioPrefs", "SmoothMidiCtrls", "SMOOTH", 0, 3, false, true);
    set("AudioPrefs", "SmoothMidiCtrls", "OFF", 0, 3, false, false); // no notify
    // With notify false the change to OFF tells nobody.
    BOOST_TEST(journal == Texts({"second:SmoothMidiCtrls=SMOOTH", "first:SmoothMidiCtrls=SMOOTH"}),
               boost::test_tools::per_element());

    // A listener that leaves while it is told does not upset the others.
    journal.clear();
    second.store = store;
    second.record = record;
    set("AudioPrefs", "SmoothMidiCtrls", "LIGHT", 0, 3, false, true);
    BOOST_TEST(journal == Texts({"second:SmoothMidiCtrls=LIGHT", "first:SmoothMidiCtrls=LIGHT"}),
               boost::test_tools::per_element());
    // second took itself off during its own notification, leaving first alone on the record.
    BOOST_TEST(record->uiInfo.listeners.size() == 1u);

    store->unregisterListenerToPreference(record, &first);
    store->unregisterListenerToPreference(record, &first); // not there: nothing
    BOOST_TEST(record->uiInfo.listeners.empty());

    PX_Test::LogCapture log;
    // A null record or listener is logged and ignored.
    store->registerListenerToPreference(nullptr, &first);
    BOOST_TEST(log.contains("PX_PreferencesView::registerListenerToPreference: why are you passing NULLs?"));
    store->unregisterListenerToPreference(record, nullptr);
    BOOST_TEST(
        log.contains("PX_PreferencesView::unregisterListenerToPreference: why are you passing NULLs?"));
}

BOOST_FIXTURE_TEST_CASE(choices_are_copied_from_a_definition, PreferencesFixture) {
    set("AudioPrefs", "SmoothMidiCtrls", "LIGHT", 0, 3);
    PX_PreferenceRecord* record = store->preferenceList;
    const PX_PreferenceDefinition* smoothing = PX_PreferenceDefinition::findFramework("SmoothMidiCtrls");
    // A null definition changes nothing, so uiKind stays -1.
    store->setPreferenceUIInf(record, nullptr); // ignored
    BOOST_TEST(record->uiInfo.uiKind == -1);
    store->setPreferenceUIInf(record, smoothing);
    // Copying a definition sets uiKind 2 and takes its choices; indexes past the count give null.
    BOOST_TEST(record->uiInfo.uiKind == 2);
    BOOST_TEST(record->uiInfo.numChoices == 3);
    BOOST_TEST(std::string(record->getChoice(2)) == "SMOOTH");
    BOOST_TEST(record->getChoice(3) == nullptr);
    // A second definition replaces the first one's choices, here with two.
    store->setPreferenceUIInf(record, PX_PreferenceDefinition::findFramework("KeyControl"));
    BOOST_TEST(record->uiInfo.numChoices == 2);
    BOOST_TEST(std::string(record->getChoice(1)) == "YES");

    PX_Test::LogCapture log;
    // A null record is logged with the definition's property name when there is one.
    store->setPreferenceUIInf(nullptr, smoothing);
    BOOST_TEST(
        log.contains("PX_PreferencesView::setPreferenceUIInf: can't set description because preference is "
                     "null: SmoothMidiCtrls"));
    log.clear();
    store->setPreferenceUIInf(nullptr, nullptr);
    // Without a definition the log has no name after "is null: ".
    BOOST_TEST(log.text().find("is null: ") == std::string::npos);
    BOOST_TEST(log.contains("can't set description because preference is null"));
}

BOOST_FIXTURE_TEST_CASE(the_author_text_is_kept_to_126_characters_and_refused_when_unsafe,
                        PreferencesFixture) {
    // A 200-character text is accepted and cut to 126 characters.
    BOOST_TEST(PX_PreferencesView::setAuthorText(std::string(200, 'a').c_str()));
    BOOST_TEST(std::string(PX_PreferencesView::getAuthorText()) == std::string(126, 'a'));
    for (const char* unsafe : {"Jo's", "see http://x", "a\nb", "a=b"}) {
        BOOST_TEST_CONTEXT(unsafe) {
            // A text that would break its line is refused and the previous author stays.
            BOOST_TEST(!PX_PreferencesView::setAuthorText(unsafe));
            BOOST_TEST(std::string(PX_PreferencesView::getAuthorText()) == std::string(126, 'a'));
        }
    }
    // Colons and blanks are allowed in the author text.
    BOOST_TEST(PX_PreferencesView::setAuthorText("navo: Marlo 1.3"));
    BOOST_TEST(std::string(PX_PreferencesView::getAuthorText()) == "navo: Marlo 1.3");
}

BOOST_FIXTURE_TEST_CASE(default_properties_are_appended_to_a_skin, PreferencesFixture) {
    std::string skin = "skin";
    // Without default records the skin text is left as it was.
    store->writeDefaultProperties(skin);
    BOOST_TEST(skin == "skin"); // nothing without defaults

    set("AllViews", "Knob Colour", "red", 0, 2);
    set("Wire In", "Style", "12:30", 1, 5);
    set("AllViews", "KeyControl", "NO", 0, 1); // a preference: not a default
    PX_Test::LogCapture log;
    store->writeDefaultProperties(skin);
    // A header block is followed by one DEFAULT line per default record, newest first; the
    // KeyControl preference does not appear.
    const std::string expected = "skin"
                                 "\n\n/********************************************************"
                                 "\n*                                                       *"
                                 "\n*\t\t\t\t\t   Default/Pref Properties           *"
                                 "\n*                                                       *"
                                 "\n********************************************************/"
                                 "\n\nDEFAULT type='Wire In' property='Style' id='1' value='12:30'"
                                 "\n\nDEFAULT type='AllViews' property='Knob Colour' id='0' value='red'";
    BOOST_TEST(skin == expected);
    BOOST_TEST(log.contains("2 preferences written"));
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(PX_Preferences_tests)

BOOST_FIXTURE_TEST_CASE(the_file_holds_the_author_then_the_preferences_newest_first, PreferencesFixture) {
    // The author is written as the file's first line.
    PX_PreferencesView::setAuthorText("Jane Doe");
    set("AllViews", "DefaultUISize", "120%", 0, 1);
    set("AudioPrefs", "SmoothMidiCtrls", "SMOOTH", 0, 3);
    set("Skin", "Colour", "red", 0, 2); // a skin default: never in the file
    set("Wire In", "WireWeight", "thick", 1, 1);
    BOOST_TEST(store->writePreferencesFile(names, PX_PreferencesView::getAuthorText()));
    // Only preference records are written, newest first, each with its own id; the skin default
    // has no line.
    const std::string golden =
        "V_PROPERTY name='Author' id='0' value='Jane Doe'\n"
        "V_PROPERTY name='Preference' id='1' value='Wire In:WireWeight:thick'\n"
        "V_PROPERTY name='Preference' id='0' value='AudioPrefs:SmoothMidiCtrls:SMOOTH'\n"
        "V_PROPERTY name='Preference' id='0' value='AllViews:DefaultUISize:120%'\n";
    BOOST_TEST(readSupport(kPreferencesFile) == golden);

    // Read back by the next editor: every line is stored, the file is not rewritten, and the
    // records made by the reading run the other way.
    renewStore();
    // Reading delivers every line to the store through this storage.
    PX_PreferencesViewStorage storage(store, names);
    BOOST_TEST(loadPreferencesFile(names, storage));
    // Loading does not rewrite the file.
    BOOST_TEST(readSupport(kPreferencesFile) == golden);
    BOOST_TEST(std::string(PX_PreferencesView::getAuthorText()) == "Jane Doe");
    const Texts reversed = {"AllViews:DefaultUISize:120%", "AudioPrefs:SmoothMidiCtrls:SMOOTH",
                            "Wire In:WireWeight:thick"};
    // Each line read goes to the front of the list, so the records come out in the reverse of file
    // order.
    BOOST_TEST(preferenceList() == reversed, boost::test_tools::per_element());
    // Types come from the section when reading, not from the stored records: 3 for AudioPrefs and
    // 0 for the others, whatever they had before.
    BOOST_TEST(store->getSetupPreferences("AllViews", "DefaultUISize", 0)->type == 0);
    BOOST_TEST(store->getSetupPreferences("AudioPrefs", "SmoothMidiCtrls", 0)->type == 3);
    BOOST_TEST(store->getSetupPreferences("Wire In", "WireWeight", 1)->type == 0);

    // Written again, the file holds the reversed order; ids are kept, as "id='1'" for WireWeight
    // shows.
    BOOST_TEST(store->writePreferencesFile(names, PX_PreferencesView::getAuthorText()));
    BOOST_TEST(readSupport(kPreferencesFile) ==
               "V_PROPERTY name='Author' id='0' value='Jane Doe'\n"
               "V_PROPERTY name='Preference' id='0' value='AllViews:DefaultUISize:120%'\n"
               "V_PROPERTY name='Preference' id='0' value='AudioPrefs:SmoothMidiCtrls:SMOOTH'\n"
               "V_PROPERTY name='Preference' id='1' value='Wire In:WireWeight:thick'\n");
}

BOOST_FIXTURE_TEST_CASE(setting_with_write_rewrites_the_file_unless_it_is_being_read, PreferencesFixture) {
    // The fixture's fresh store emptied the author, so the file opens with an empty author line.
    BOOST_TEST(set("AllViews", "KeyControl", "YES", 0, 1, true));
    BOOST_TEST(readSupport(kPreferencesFile) ==
               "V_PROPERTY name='Author' id='0' value=''\n"
               "V_PROPERTY name='Preference' id='0' value='AllViews:KeyControl:YES'\n");
    // A change with write on rewrites the file with the new value.
    BOOST_TEST(set("AllViews", "KeyControl", "NO", 0, 1, true));
    BOOST_TEST(readSupport(kPreferencesFile).find("KeyControl:NO'\n") != std::string::npos);

    // Even a storage that asks for a write with every line leaves the file as it was read.
    const std::string file = "V_PROPERTY name='Author' id='0' value='A'\n"
                             "V_PROPERTY name='Preference' id='0' value='AllViews:KeyControl:YES'\n"
                             "V_PROPERTY name='Preference' id='0' value='AllViews:Graphics Gamma:dark'\n";
    // Written straight into the file, then read by a new store.
    writeSupport(kPreferencesFile, file);
    renewStore();
    WritingStorage storage(store, names);
    BOOST_TEST(loadPreferencesFile(names, storage));
    // The loading flag is cleared once loading ends.
    BOOST_TEST(!isPreferencesFileLoading());
    BOOST_TEST(store->getNumPreferences() == 2);
    // Both preferences were stored, yet the file is byte for byte as written, since writes asked
    // for during loading are not done.
    BOOST_TEST(readSupport(kPreferencesFile) == file);
}

BOOST_FIXTURE_TEST_CASE(an_empty_list_writes_the_author_line_alone, PreferencesFixture) {
    PX_Test::LogCapture log;
    BOOST_TEST(store->writePreferencesFile(names, "Jane"));
    // An empty list is logged and still gives a file with the author line.
    BOOST_TEST(log.contains("myPrefRec == NULL"));
    BOOST_TEST(readSupport(kPreferencesFile) == "V_PROPERTY name='Author' id='0' value='Jane'\n");
    // An author text that would break its line is written empty; the preferences still are.
    set("AllViews", "KeyControl", "YES");
    BOOST_TEST(store->writePreferencesFile(names, "Jane's"));
    BOOST_TEST(readSupport(kPreferencesFile) ==
               "V_PROPERTY name='Author' id='0' value=''\n"
               "V_PROPERTY name='Preference' id='0' value='AllViews:KeyControl:YES'\n");
    // So is a record that was changed behind the store's back.
    std::strcpy(store->preferenceList->value, "a'b");
    BOOST_TEST(store->writePreferencesFile(names, "Jane"));
    // The record that would break its line is left out of the file.
    BOOST_TEST(readSupport(kPreferencesFile) == "V_PROPERTY name='Author' id='0' value='Jane'\n");
}

BOOST_FIXTURE_TEST_CASE(a_failed_write_keeps_the_old_file, PreferencesFixture) {
    // A name so long that the temporary file beside it cannot be made.
    const std::string name = std::string(240, 'p') + ".txt";
    writeSupport(name, "old content\n");
    set("AllViews", "KeyControl", "YES");
    PX_Test::LogCapture log;
    // The write fails, logs, and leaves the existing file untouched.
    BOOST_TEST(!storePreferencesFile(name.c_str(), store->preferenceList, names, "Jane"));
    BOOST_TEST(log.contains("Can't store UI Preferences"));
    BOOST_TEST(readSupport(name) == "old content\n");
}

BOOST_FIXTURE_TEST_CASE(the_UIprefs_file_is_read_when_the_preferences_file_is_missing_or_empty,
                        PreferencesFixture) {
    const std::string uiPrefs = "V_PROPERTY name='Preference' id='0' value='AllViews:KeyControl:YES'\n";
    const std::string prefs = "V_PROPERTY name='Preference' id='0' value='AllViews:KeyControl:NO'\n";
    struct Case {
        // Each case gives the contents of both files, null for no file, whether reading succeeds,
        // and the KeyControl value delivered.
        const char* name;
        const char* preferencesFile; // null: no such file
        const char* uiPrefsFile;
        bool read;
        const char* keyControl; // what is read, null for nothing
    } cases[] = {
        {"missing", nullptr, uiPrefs.c_str(), true, "YES"},
        {"empty", "", uiPrefs.c_str(), true, "YES"},
        {"present", prefs.c_str(), uiPrefs.c_str(), true, "NO"},
        {"neither", nullptr, nullptr, false, nullptr},
        {"both empty", "", "", false, nullptr},
        {"CR LF lines",
         "V_PROPERTY name='Author' id='0' value='W'\r\n"
         "V_PROPERTY name='Preference' id='0' value='AllViews:KeyControl:CRLF'\r\n",
         nullptr, true, "CRLF"},
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name) {
            // Both files are removed before each case so no case sees another's files.
            std::filesystem::remove(home.path() + "/" + support(kPreferencesFile));
            std::filesystem::remove(home.path() + "/" + support(kUIprefsFile));
            if (c.preferencesFile) writeSupport(kPreferencesFile, c.preferencesFile);
            if (c.uiPrefsFile) writeSupport(kUIprefsFile, c.uiPrefsFile);
            RecordingStorage storage;
            // The UIprefs file is read only when the preferences file is absent or empty; two
            // empty files read nothing.
            BOOST_TEST(loadPreferencesFile(names, storage) == c.read);
            // Author lines are delivered apart from preferences, so the CR LF case still counts
            // one call.
            BOOST_TEST(storage.calls.size() == (c.keyControl ? 1u : 0u));
            if (c.keyControl && !storage.calls.empty()) BOOST_TEST(storage.calls[0].value == c.keyControl);
            // The fallback file is never written.
            if (c.uiPrefsFile) BOOST_TEST(readSupport(kUIprefsFile) == c.uiPrefsFile);
        }
    }
}

BOOST_FIXTURE_TEST_CASE(lines_are_read_up_to_255_characters_and_bad_lines_skipped, PreferencesFixture) {
    // The line reader keeps 255 characters of a line: 57 of them before the value's text.
    const std::string longLine =
        "V_PROPERTY name='Preference' id='0' value='AllViews:Long:" + std::string(300, 'x') + "'";
    writeSupport(kPreferencesFile,
                 "V_PROPERTY name='Author' id='0' value='Jane'\n"
                 "garbage here\n"
                 "V_PROPERTY name='Preference' id='0' value='broken'\n" +
                     longLine +
                     "\n"
                     "V_PROPERTY name='Preference' id='0' value='AllViews:KeyControl:YES'\n");
    RecordingStorage storage;
    PX_Test::LogCapture log;
    // Bad lines are logged and skipped while the good ones around them are still read.
    BOOST_TEST(readPreferencesFile(kPreferencesFile, names, storage));
    BOOST_TEST(log.contains("expecting \"V_PROPERTY\" got \"garbage\""));
    BOOST_TEST(log.contains("Detected strange number of strings for prefs property 'broken'"));
    BOOST_TEST(log.contains("DEFAULT FILE 1"));
    BOOST_REQUIRE_EQUAL(storage.calls.size(), 2u);
    // 255 minus 57 gives 198 'x's, and the closing quote is cut off with the rest.
    BOOST_TEST(storage.calls[0].value == std::string(255 - 57, 'x'));
    BOOST_TEST(storage.calls[1].name == "KeyControl");
    BOOST_TEST(storage.authors == Texts({"Jane"}), boost::test_tools::per_element());

    // A folder where the file should be is not read.
    std::filesystem::create_directories(home.path() + "/" + support("com.navo.Folder.Preferences.txt"));
    // A folder under the file's name is not read, and a null name reads nothing.
    BOOST_TEST(!readPreferencesFile("com.navo.Folder.Preferences.txt", names, storage));
    BOOST_TEST(!readPreferencesFile(nullptr, names, storage));
}

BOOST_AUTO_TEST_CASE(the_line_checks_accept_whatever_a_file_can_hold) {
    // Every value the reader can deliver from a written line reads back, so old files rewrite unchanged.
    for (const char* value : {"a\\:x:b:c", "S::v", "S:P:", ":s:p:v", "All:Mouse Wheel:see thru"}) {
        BOOST_TEST_CONTEXT(value) {
            RecordingStorage storage;
            BOOST_REQUIRE(parsePreferenceLine(0, value, storage));
            const StoredCall& c = storage.calls[0];
            BOOST_TEST(preferenceLineReadsBack(c.section.c_str(), c.name.c_str(), c.value.c_str(), 0));
        }
    }
    BOOST_TEST(authorLineReadsBack(""));
    // An author may hold colons and blanks.
    BOOST_TEST(authorLineReadsBack("navo: a:b"));
    BOOST_TEST(!authorLineReadsBack("a/*b"));
    // 250 characters would not survive the 255-character line reader together with the rest of the
    // line.
    BOOST_TEST(!authorLineReadsBack(std::string(250, 'a').c_str())); // beyond what the line reader keeps
    // A skin default keeps a colon in its value and allows a negative id.
    BOOST_TEST(skinDefaultLineReadsBack("AllViews", "Knob", "a:b", -2));
    BOOST_TEST(!skinDefaultLineReadsBack("AllViews", "Knob", "a'b", 0));
    // 40 characters are more than a 31-character field holds.
    BOOST_TEST(
        !preferenceLineReadsBack("AllViews", "Knob", std::string(40, 'v').c_str(), 0)); // beyond a field
}

BOOST_AUTO_TEST_SUITE_END()
