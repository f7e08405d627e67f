// Themes, the default skin and preference access: theme folders found in the maker's support
// folder (name order, numbered from 1, hostile entries refused), the script list, the choice of
// the default skin, the default file read back from outside input, making a default (atomic,
// the preference only after the write), loading a theme, and the preference store reached from
// the editor.
#include "tests/gui/StartupKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using StartupKit::Editor;
using StartupKit::Home;

// A listener that keeps what it was told.
struct Listener : PX_View_IPreferenceListener {
    void notifyPreferenceChanged(const char* property, const char* value) override {
        told.push_back(std::string(property) + "=" + value);
    }
    std::vector<std::string> told;
};

std::vector<std::string> scriptNames(PX_ViewMan& viewMan) {
    std::vector<std::string> names;
    for (int32_t i = 0; PX_ScriptRecord* record = viewMan.getScript(i); ++i)
        names.push_back(std::string(record->name) + ":" + std::to_string(record->theme) + ":" +
                        std::to_string(record->hasEditorSetup));
    return names;
}

// The list the default-skin tests share: the alternative "Alt" and the theme "Blue".
void addAltAndBlue(PX_ViewMan& viewMan) {
    viewMan.addScript("Alt.txt", "Alt", 0);
    viewMan.addScript("/t/Blue/Scripts/Marlo.txt", "Blue", 1, false);
}

const char* const kThemeSkin =
    "CONTROL type='Pane' name='themed' bounds='10.00 20.00 200.00 100.00' parent='root'\n";

} // namespace

BOOST_AUTO_TEST_SUITE(PX_ViewMan_themes)

// Theme folders in name order; a folder without the skin takes no number; entries that are not
// plain folders of "Themes" (a name with a backslash that the framework would read as ".."
// segments, a quote, a name too long for the list) are refused, and a file is no theme.
BOOST_AUTO_TEST_CASE(themes_are_found_sorted_and_hostile_entries_refused) {
    Home home;
    const std::string themes = "Themes/";
    home.supportFile(themes + "Gamma/Scripts/Marlo.txt", kThemeSkin);
    home.supportFile(themes + "Alpha/Scripts/EditorSetup.txt", ""); // no skin: not a theme
    home.supportFile(themes + "Beta/Scripts/Marlo.txt", kThemeSkin);
    home.supportFile(themes + "Beta/Scripts/EditorSetup.txt", "");
    home.supportFile(themes + "Bad'Quote/Scripts/Marlo.txt", kThemeSkin);
    home.supportFile(themes + std::string(32, 'L') + "/Scripts/Marlo.txt", kThemeSkin);
    home.supportFile(themes + "Delta", "a file, not a folder");
    // "..\Outside" names, in the framework's form, a folder beside "Themes".
    home.supportFile("Outside/Scripts/Marlo.txt", kThemeSkin);
    fs::create_directories(home.support + "/Themes/..\\Outside/Scripts");
    home.supportFile(themes + "..\\Outside/Scripts/Marlo.txt", kThemeSkin);

    Editor editor(home);
    PX_Test::LogCapture log;
    editor.viewMan->scanThemes();

    BOOST_TEST(scriptNames(*editor.viewMan) == (std::vector<std::string>{"Beta:1:1", "Gamma:2:0"}),
               boost::test_tools::per_element());
    const std::string beta = home.support + "/Themes/Beta/";
    BOOST_TEST(std::string(editor.viewMan->getScript(0)->path) == beta + "Scripts/Marlo.txt");
    const std::vector<std::pair<std::string, int32_t>> scans{{beta + "Images/", 1},
                                                             {home.support + "/Themes/Gamma/Images/", 2}};
    BOOST_TEST((editor.viewMan->imageScans == scans));
    BOOST_TEST(log.contains("ImagePath: " + beta + "Images/"));
    BOOST_TEST(GuiKit::countLines(log, "is not a theme folder") == 3);

    // Scanning again lists nothing twice.
    editor.viewMan->scanThemes();
    BOOST_TEST(scriptNames(*editor.viewMan).size() == 2u);
}

BOOST_AUTO_TEST_CASE(no_themes_folder_lists_nothing) {
    Home home;
    Editor editor(home);
    PX_Test::LogCapture log;
    editor.viewMan->scanThemes();
    BOOST_TEST(editor.viewMan->getScript(0) == nullptr);
    BOOST_TEST(log.contains("scanThemes: no Themes folder"));
}

// The list keeps insertion order, once per path, names cut to 31 characters.
BOOST_AUTO_TEST_CASE(script_list) {
    Home home;
    Editor editor(home);
    PX_ViewMan& viewMan = *editor.viewMan;
    BOOST_TEST(viewMan.addScript("Alt.txt", "Alt", 0, false) == 0);
    BOOST_TEST(viewMan.addScript("/t/Blue/Scripts/Marlo.txt", "Blue", 1, true) == 1);
    BOOST_TEST(viewMan.addScript("Alt.txt", "Again", 0, false) == 0);
    viewMan.addScript("Long.txt", std::string(40, 'n').c_str(), 0);
    BOOST_TEST(scriptNames(viewMan) ==
                   (std::vector<std::string>{"Alt:0:0", "Blue:1:1", std::string(31, 'n') + ":0:0"}),
               boost::test_tools::per_element());
    BOOST_TEST(viewMan.getScript(3) == nullptr);
    BOOST_TEST(viewMan.getScript(-1) == nullptr);

    char name[32] = "x";
    BOOST_TEST(viewMan.findScriptNameByPath("/t/Blue/Scripts/Marlo.txt", name, sizeof name));
    BOOST_TEST(std::string(name) == "Blue");
    BOOST_TEST(!viewMan.findScriptNameByPath("Other.txt", name, sizeof name));
    BOOST_TEST(std::string(name).empty());
}

// "GFile" naming a known theme wins over the preference; the preference names one; else the
// default file of the Scripts folder.
BOOST_AUTO_TEST_CASE(choosing_the_default_skin) {
    Home home;
    Editor editor(home);
    PX_ViewMan& viewMan = *editor.viewMan;
    addAltAndBlue(viewMan);
    editor.bridge->initialize(&viewMan);
    viewMan.setPreference("AllViews", "DefaultSkin", "Alt", 0, 1, false);
    editor.bridge->setGuiFile("Blue");

    int32_t theme = -1;
    PX_Test::LogCapture log;
    BOOST_TEST(std::string(viewMan.chooseDefaultSkin(&theme)) == "/t/Blue/Scripts/Marlo.txt");
    BOOST_TEST(theme == 1);
    BOOST_TEST(log.contains("!PX_STD::Strcmp( G_File, AScript->name ) Blue"));

    editor.bridge->setGuiFile("Unknown");
    BOOST_TEST(std::string(viewMan.chooseDefaultSkin(&theme)) == "Alt.txt");
    BOOST_TEST(theme == 0);
    BOOST_TEST(log.contains("will load Alt, because it's set as user preference default skin"));

    viewMan.setPreference("AllViews", "DefaultSkin", "Gone", 0, 1, false);
    BOOST_TEST(std::string(viewMan.chooseDefaultSkin(&theme)) == "Marlodefault.txt");
    BOOST_TEST(theme == 0);
}

// The default file is outside input: its first line is scanned into a bounded buffer and only a
// name of the list is answered.
BOOST_AUTO_TEST_CASE(default_file_read_back) {
    struct Case {
        const char* content; // nullptr: no file
        bool found;
        const char* name;
    };
    const std::string huge = "INCLUDE filename='" + std::string(600, 'A') + "'\n";
    const std::string longTheme = "THEME name='" + std::string(300, 'B') + "'";
    const Case cases[] = {
        {nullptr, false, ""},
        {"", false, ""},
        {"INCLUDE filename='Alt.txt'\n", true, "Alt"},
        {"INCLUDE filename='Alt.txt'\r\nTHEME name='Blue'\n", true, "Alt"},
        {"THEME name='Blue'\n", true, "Blue"},
        {"THEME name='/t/Blue/Scripts/Marlo.txt'", true, "Blue"}, // a path matches too
        {"THEME name='Red'\n", false, ""},
        {"INCLUDE filename='Blue'\n", false, ""}, // names count on THEME lines only
        {"\nINCLUDE filename='Alt.txt'\n", false, ""},
        {"INCLUDE name='Alt.txt'\n", false, ""},
        {"garbage", false, ""},
        {huge.c_str(), false, ""},
        {longTheme.c_str(), false, ""},
    };
    for (const Case& c : cases) {
        Home home;
        Editor editor(home);
        addAltAndBlue(*editor.viewMan);
        if (c.content) home.script("Marlodefault.txt", c.content);
        char name[32] = "stale";
        BOOST_TEST(editor.viewMan->readDefaultSetupNameFromDefaultSetupFile(name, sizeof name) == c.found,
                   (c.content ? std::string(c.content).substr(0, 40) : "no file"));
        BOOST_TEST(std::string(name) == c.name);
    }
}

// makeDefault never writes over the product skin, writes one line through the atomic replace and
// sets "DefaultSkin" only after the write succeeded.
BOOST_AUTO_TEST_CASE(making_the_default) {
    Home home;
    Editor editor(home);
    PX_ViewMan& viewMan = *editor.viewMan;
    addAltAndBlue(viewMan);
    viewMan.addScript("/t/Green/Scripts/Marlo.txt", "Green", 2, false);
    const std::string defaultFile = home.scripts + "/Marlodefault.txt";
    PX_Test::LogCapture log;

    viewMan.setFolder(PX_ViewMan::kFolderSkin, (home.scripts + "/Marlo.txt").c_str());
    viewMan.makeDefault();
    BOOST_TEST(log.contains("Couldn't make default: Editor opened on default theme..."));
    BOOST_TEST(!fs::exists(defaultFile));

    viewMan.setFolder(PX_ViewMan::kFolderSkin, (home.scripts + "/Alt.txt").c_str());
    viewMan.makeDefault();
    BOOST_TEST(home.read(defaultFile) == "INCLUDE filename='Alt.txt'\n");
    BOOST_TEST(log.contains("new default: 'Alt.txt'"));
    BOOST_TEST(std::string(viewMan.getPreference("AllViews", "DefaultSkin", 0)) == "Alt");

    editor.viewMan->setTheme(2);
    viewMan.makeDefault();
    BOOST_TEST(home.read(defaultFile) == "THEME name='Green'\n");
    BOOST_TEST(log.contains("new default theme: 'Green'"));
    BOOST_TEST(std::string(viewMan.getPreference("AllViews", "DefaultSkin", 0)) == "Green");
    char name[32] = {};
    BOOST_TEST(viewMan.readDefaultSetupNameFromDefaultSetupFile(name, sizeof name));
    BOOST_TEST(std::string(name) == "Green");

    // A folder the file cannot be written into: nothing changes, the preference stays.
    editor.viewMan->setTheme(1);
    viewMan.setFolder(PX_ViewMan::kFolderScripts, (home.home.path() + "/missing/Scripts").c_str());
    viewMan.makeDefault();
    BOOST_TEST(log.contains("couldn't write: '" + home.home.path() + "/missing/Scripts/Marlodefault.txt'"));
    BOOST_TEST(std::string(viewMan.getPreference("AllViews", "DefaultSkin", 0)) == "Green");
    BOOST_TEST(!log.contains("new default theme: 'Blue'"));
}

// loadTheme of a missing record leaves the editor drawing; a theme replaces the tree, takes its
// index and announces the new view.
BOOST_AUTO_TEST_CASE(loading_a_theme) {
    Home home;
    home.script("Marlo.txt",
                "CONTROL type='Pane' name='product' bounds='0.00 0.00 300.00 200.00' parent='root'\n");
    home.supportFile("Themes/Blue/Scripts/Marlo.txt",
                     "CONTROL type='Pane' name='blue' bounds='40.00 30.00 120.00 90.00' parent='root'\n");
    Editor editor(home);
    PX_Rect bounds{0, 0, 640, 480};
    editor.viewMan->initialize(&bounds);
    BOOST_TEST_REQUIRE(editor.viewMan->getScript(0) != nullptr);
    const int32_t announced = editor.viewMan->viewInitialized;

    PX_Test::LogCapture log;
    BOOST_TEST(!editor.viewMan->loadTheme(5));
    BOOST_TEST(!editor.viewMan->isDrawingOff());
    BOOST_TEST(log.contains("loadTheme: no script 5"));
    BOOST_TEST(editor.viewMan->findColour(nullptr) != nullptr);

    BOOST_TEST(editor.viewMan->loadTheme(0));
    BOOST_TEST(!editor.viewMan->isDrawingOff());
    BOOST_TEST(editor.viewMan->getThemeIndex() == 1);
    PX_ViewControl* root = editor.viewMan->getDesignRoot();
    BOOST_TEST_REQUIRE(root != nullptr);
    auto* top = dynamic_cast<PX_ViewControl*>(root->firstChild);
    BOOST_TEST_REQUIRE(top != nullptr);
    BOOST_TEST(std::string(top->getName()) == "blue");
    BOOST_TEST(top->next == nullptr); // the product skin went with the old tree
    // Moved to the root control's corner; the roots take the theme's size.
    BOOST_TEST(top->getBounds().x == 0.0f);
    BOOST_TEST(top->getBounds().y == 0.0f);
    BOOST_TEST(editor.viewMan->getRootPane()->getBounds().w == 120.0f);
    BOOST_TEST(root->getBounds().h == 90.0f);
    BOOST_TEST(editor.viewMan->viewInitialized == announced + 1);
    BOOST_TEST(log.contains("done loading '" + home.support + "/Themes/Blue/Scripts/Marlo.txt'"));

    // A theme whose skin went missing: the message pane, and the editor draws again.
    fs::remove(home.support + "/Themes/Blue/Scripts/Marlo.txt");
    BOOST_TEST(!editor.viewMan->loadTheme(0));
    BOOST_TEST(!editor.viewMan->isDrawingOff());
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(PX_ViewMan_preferences)

// Read, default, write: a missing preference is stored with its default (the file written); a
// written one reads back; listeners hear setPreference, not setPreferenceQuietly.
BOOST_AUTO_TEST_CASE(read_default_write_round_trip) {
    Home home;
    Editor editor(home);
    StartupKit::ViewMan& viewMan = *editor.viewMan;

    BOOST_TEST(viewMan.getIntPreference("Font", "FontSize", 0, 3, 0) == 3);
    BOOST_TEST(std::string(viewMan.getPreference("Font", "FontSize", 0)) == "3");
    const std::string file = home.support + "/com.navo.Marlo.Preferences.txt";
    BOOST_TEST(home.read(file).find("V_PROPERTY name='Preference' id='0' value='Font:FontSize:3'") !=
               std::string::npos);
    BOOST_TEST(viewMan.getIntPreference("Font", "FontSize", 0, 9, 0) == 3); // stored wins

    BOOST_TEST(viewMan.getFloatPreference("Font", "FontVOffset", -2.5f) == -2.5f);
    BOOST_TEST(viewMan.getFloatPreference("Font", "FontVOffset", 0.0f) == -2.5f);
    BOOST_TEST(std::string(viewMan.getTextPreference("AllViews", "KeyControl", 0, "NO", 1)) == "NO");
    BOOST_TEST(viewMan.store->getSetupPreferences("AllViews", "KeyControl", 0)->type == 1);

    Listener listener;
    viewMan.registerListenerToPreference("AllViews", "KeyControl", &listener);
    viewMan.setPreference("AllViews", "KeyControl", "YES", 0, 1, false);
    viewMan.setPreferenceQuietly("AllViews", "KeyControl", "NO", 0, 1, false);
    viewMan.setPreference("AllViews", "KeyControl", "YES", 0, 1, true);
    BOOST_TEST(listener.told == (std::vector<std::string>{"KeyControl=YES", "KeyControl=YES"}),
               boost::test_tools::per_element());
    viewMan.unregisterListenerToPreference("AllViews", "KeyControl", &listener);
    viewMan.setPreference("AllViews", "KeyControl", "NO", 0, 1, false);
    BOOST_TEST(listener.told.size() == 2u);
    BOOST_TEST(home.read(file).find("value='AllViews:KeyControl:YES'") != std::string::npos);

    // The id is part of the key: the wire preferences live under id 1.
    viewMan.setPreference("Wire In", "WireWeight", "slim", 1, 1, false);
    viewMan.registerListenerToPreference("Wire In", "WireWeight", 1, &listener);
    viewMan.setPreference("Wire In", "WireWeight", "hair", 1, 1, false);
    BOOST_TEST(listener.told.back() == "WireWeight=hair");
    viewMan.unregisterListenerToPreference("Wire In", "WireWeight", 1, &listener);

    // A file read into the store.
    Home other;
    other.supportFile("com.navo.Marlo.Preferences.txt",
                      "V_PROPERTY name='Preference' id='0' value='AllViews:Graphics Gamma:dark'\n");
    Editor second(other);
    second.viewMan->loadPreferences();
    BOOST_TEST(std::string(second.viewMan->getPreference("AllViews", "Graphics Gamma", 0)) == "dark");
}

BOOST_AUTO_TEST_CASE(choices_and_missing_store) {
    Home home;
    Editor editor(home);
    PX_Test::LogCapture log;
    const PX_PreferenceDefinition* gamma = PX_PreferenceDefinition::findFramework("Graphics Gamma");
    editor.viewMan->setPreferenceGUIInfo("AllViews", "Graphics Gamma", 0, gamma);
    BOOST_TEST(log.contains(
        "PX_ViewMan::setPreferenceGUIInfo -> no such prederence found: AllViews Graphics Gamma 0"));
    editor.viewMan->getTextPreference("AllViews", "Graphics Gamma", 0, "neutral", 1);
    editor.viewMan->setPreferenceGUIInfo("AllViews", "Graphics Gamma", 0, gamma);
    const PX_PreferenceRecord* record =
        editor.viewMan->store->getSetupPreferences("AllViews", "Graphics Gamma", 0);
    BOOST_TEST(record->uiInfo.uiKind == PX_PreferenceUIInfo::kChoicesCopied);
    BOOST_TEST(std::string(record->getChoice(4)) == "darker");

    // Without a store every access logs and answers the default.
    editor.viewMan->store.reset();
    log.clear();
    BOOST_TEST(editor.viewMan->getPreference("AllViews", "KeyControl", 0) == nullptr);
    BOOST_TEST(editor.viewMan->getIntPreference("Font", "FontSize", 0, 7, 0) == 7);
    BOOST_TEST(std::string(editor.viewMan->getTextPreference("AllViews", "KeyControl", 0, "NO", 1)) == "NO");
    editor.viewMan->loadPreferences();
    BOOST_TEST(log.contains("no Inst rec to provide for prefs"));
}

BOOST_AUTO_TEST_SUITE_END()
