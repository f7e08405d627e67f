// The view manager's state and lifetime: the pointers it keeps to controls when a control goes, the
// process-wide instance records shared by the editors of one plug-in, construction over a bridge,
// the MIDI-learn list, the graphics gamma, InterCom, its preferences, folder files and the AGG
// view manager's contexts.
#include "ObjectLibrary/PX_PreferencesView.h"
#include "PX_Files/PX_FileService.h"
#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/core/PX_View_IModalMessageBox.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/x11/PX_AGG_ViewMan.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "tests/gui/GuiTestKit.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using GuiKit::countLines;

// A plain control; a key receiver when asked, taking every key then.
class Box : public PX_ViewControl {
public:
    Box(PX_ViewMan* viewMan, PX_Rect rect, const char* boxName, bool keys = false)
        : PX_ViewControl(viewMan, &rect), keys(keys) {
        setName(boxName);
    }
    bool isKeyReceiver() const override { return keys; }
    bool handleKey(int32_t, int32_t) override { return keys; }

private:
    bool keys;
};

// A view manager whose preference store calls go to its instance record's store, as the editor's
// preference access does, and which records what it stores quietly and whom it registers.
class StoreViewMan : public GuiKit::TestViewMan {
public:
    using GuiKit::TestViewMan::TestViewMan;

    struct Stored {
        std::string section, key, value;
        int32_t type;
        bool write;
    };

    void setPreference(const char* section, const char* key, const char* value, int32_t id, int32_t type,
                       bool write) override {
        store(section, key, value, id, type, write, true);
    }
    void setPreferenceQuietly(const char* section, const char* key, const char* value, int32_t id,
                              int32_t type, bool write) override {
        quiet.push_back({section, key, value, type, write});
        store(section, key, value, id, type, write, false);
    }
    const char* getPreference(const char* section, const char* key, int32_t id) override {
        PX_PreferencesView* prefs = getPreferenceStore();
        return prefs ? prefs->getPreferenceValue(section, key, id) : nullptr;
    }
    void registerListenerToPreference(const char*, const char* key, PX_View_IPreferenceListener*) override {
        registered.push_back(key);
    }
    void unregisterListenerToPreference(const char*, const char* key, PX_View_IPreferenceListener*) override {
        unregistered.push_back(key);
    }
    // Scripts as the theme scan would record them.
    void addScriptRecord(const char* scriptName) {
        auto* record = new PX_ScriptRecord;
        PX_STD::StrncpyWhole(record->name, scriptName, sizeof record->name);
        PX_ScriptRecord** link = &scripts;
        while (*link) link = &(*link)->next;
        *link = record;
    }

    std::vector<Stored> quiet;
    std::vector<std::string> registered, unregistered;

private:
    void store(const char* section, const char* key, const char* value, int32_t id, int32_t type, bool write,
               bool notify) {
        if (PX_PreferencesView* prefs = getPreferenceStore())
            prefs->setPreferenceValue(
                section, key, value, id, type,
                PX_PreferenceNames(getPluginInfo().makerName, getPluginInfo().productName), write, notify);
    }
};

PX_PluginInfo pluginInfo(const char* product) {
    PX_PluginInfo info{};
    PX_STD::StrncpyWhole(info.makerName, "navo", sizeof info.makerName);
    PX_STD::StrncpyWhole(info.productName, product, sizeof info.productName);
    PX_STD::StrncpyWhole(info.pluginName, product, sizeof info.pluginName);
    return info;
}

// A bridge with the core's module "PCore" and the parameters the view manager reads and writes;
// it keeps the blocks written to complex parameters and the InterCom texts it sends.
class CoreBridge : public GuiKit::FakeBridge {
public:
    explicit CoreBridge(bool withMidi = true) {
        const int32_t core = addModule("PCore", "Core");
        uiOpen = addParameter(core, ParameterInfo("UI_op", "UI_op", k_float, 0, 100, 2.7f, ""));
        addParameter(core, ParameterInfo("iMSG", "iMSG", k_complex, 0, 512, 0, ""));
        complexUpdate = addParameter(core, ParameterInfo("updCplx", "updCplx", k_float, 0, 1, 0, ""));
        gfile = addParameter(core, ParameterInfo("GFile", "GFile", k_complex, 0, 64, 0, ""));
        if (withMidi) midi = addParameter(core, ParameterInfo("MidiC", "MidiC", k_complex, 0, 32, 0, ""));
    }
    void view_setParameter(int32_t index, const float* value) override {
        if (index == midi) {
            int32_t pair[2];
            std::memcpy(pair, value, sizeof pair);
            midiPairs.push_back({pair[0], pair[1]});
            return;
        }
        if (index == gfile) {
            gfileText = reinterpret_cast<const char*>(value);
            return;
        }
        GuiKit::FakeBridge::view_setParameter(index, value);
    }

    int32_t uiOpen = -1, complexUpdate = -1, gfile = -1, midi = -1;
    std::vector<std::pair<int32_t, int32_t>> midiPairs;
    std::string gfileText;
    std::vector<std::string> sent;

protected:
    bool hasMessageParameter() override { return true; }
    void writeMessageParameter(const char* text) override { sent.push_back(text); }
};

bool sentContains(const CoreBridge& bridge, const std::string& piece) {
    for (const std::string& text : bridge.sent)
        if (text.find(piece) != std::string::npos) return true;
    return false;
}

} // namespace

BOOST_AUTO_TEST_SUITE(viewman_state)

//--- controls going away ---------------------------------------------------------------------------

// Deleting a control leaves no pointer of the view manager to it: focus (and the gesture), key
// control, wheel control, focus anchor, overlay entries; later calls that use them touch nothing
// freed (the sanitizer would report it).
BOOST_AUTO_TEST_CASE(deleted_controls_leave_no_pointer_behind) {
    GuiKit::Editor editor;
    PX_ViewMan& viewMan = *editor.viewMan;
    Box* root = editor.add(new Box(&viewMan, {0, 0, 200, 100}, "Root"));
    auto* focused = new Box(&viewMan, {10, 10, 20, 20}, "Focused");
    auto* keyed = new Box(&viewMan, {40, 10, 20, 20}, "Keyed", true);
    auto* overlay = new Box(&viewMan, {70, 10, 20, 20}, "Overlay");
    for (Box* child : {focused, keyed, overlay}) {
        root->addChild(child);
        viewMan.registerControl(child, true);
    }
    viewMan.setFocusControl(focused);
    viewMan.setWheelControl(keyed);
    viewMan.addOverlay(overlay, true, 0);
    BOOST_TEST(viewMan.getKeyControl() == keyed);
    BOOST_TEST(viewMan.getOverlay(0) == overlay);

    focused->unlink();
    delete focused;
    BOOST_TEST(viewMan.getFocusControl() == nullptr);

    keyed->unlink();
    delete keyed;
    BOOST_TEST(viewMan.getKeyControl() == nullptr);
    BOOST_TEST(viewMan.getWheelControl() == nullptr);
    BOOST_TEST(!viewMan.sendKeyToKeyControl('a', 0));

    overlay->unlink();
    delete overlay;
    BOOST_TEST(viewMan.getOverlay(0) == nullptr);
    viewMan.invalidate(nullptr);
    viewMan.paintAll();
}

// The root going (the whole tree with it) leaves no root behind: the view manager neither walks
// nor deletes it again.
BOOST_AUTO_TEST_CASE(a_deleted_root_leaves_no_root_behind) {
    GuiKit::Editor editor;
    PX_ViewMan& viewMan = *editor.viewMan;
    Box* root = editor.add(new Box(&viewMan, {0, 0, 200, 100}, "Root"));
    editor.add(new Box(&viewMan, {0, 100, 200, 100}, "Second top"));
    auto* child = new Box(&viewMan, {10, 10, 20, 20}, "Child", true);
    root->addChild(child);
    viewMan.registerControl(child, true);
    viewMan.setFocusControl(child);
    viewMan.setMessage3Label(child);

    delete root; // its child and its later sibling go with it
    BOOST_TEST(viewMan.getRootControl() == nullptr);
    BOOST_TEST(viewMan.getFocusControl() == nullptr);
    BOOST_TEST(viewMan.getKeyControl() == nullptr);
    BOOST_TEST(viewMan.getMessage3Label() == nullptr);
    viewMan.invalidate(nullptr);
    viewMan.setMouseOrigin(0, 0);
    BOOST_TEST(!viewMan.hasMidiLearnPane());
}

// A disposed control (kept by its undo step) announces its going with message 31: the view
// manager lets go of it, the root included, and the undo step's owner deletes it later. A root that
// sends 31 without being disposed is still the view manager's to delete.
BOOST_AUTO_TEST_CASE(message_31_of_disposed_controls) {
    GuiKit::Editor editor;
    PX_ViewMan& viewMan = *editor.viewMan;
    Box* root = editor.add(new Box(&viewMan, {0, 0, 200, 100}, "Root"));
    auto* child = new Box(&viewMan, {10, 10, 20, 20}, "Child");
    root->addChild(child);
    viewMan.registerControl(child, true);
    viewMan.setFocusControl(child);
    viewMan.setWheelControl(child);

    child->unlink();
    child->setDisposed(true);
    root->broadcast(PX_Object::kTypeViewControl, PX_ViewMsg::kDisposedGoing, 0, nullptr);
    BOOST_TEST(viewMan.getFocusControl() == nullptr);
    BOOST_TEST(viewMan.getWheelControl() == nullptr);
    delete child;

    root->broadcast(0, PX_ViewMsg::kControlGoing, 0, root);
    BOOST_TEST(viewMan.getRootControl() == root);

    std::unique_ptr<Box> disposedRoot(root);
    root->setDisposed(true);
    viewMan.receive(root, PX_ViewMsg::kControlGoing, 0, root);
    BOOST_TEST(viewMan.getRootControl() == nullptr);
    viewMan.setFocusControl(nullptr);
}

//--- lifetime --------------------------------------------------------------------------------------

// Two editors of one plug-in share one instance record and its store; the preferences file is
// written when the last of them closes, not before; the last view manager of the process removes
// every record. A count never goes below 0.
BOOST_AUTO_TEST_CASE(editors_of_one_plugin_share_the_instance_record) {
    PX_Test::TempHome home;
    const std::string file = home.path() + "/.local/share/navo/Support/com.navo.VmState.Preferences.txt";
    const PX_PluginInfo info = pluginInfo("VmState");
    const int32_t before = PX_ViewMan().getNumInstances() - 1; // the editors of other tests still open
    auto first = std::make_unique<GuiKit::TestViewMan>(nullptr);
    auto second = std::make_unique<GuiKit::TestViewMan>(nullptr);
    first->setPluginInfo(&info);
    second->setPluginInfo(&info);
    BOOST_TEST(first->getNumInstances() == before + 2);

    PX_ViewInstanceRecord* record = first->getInstanceRecord();
    BOOST_TEST_REQUIRE(record != nullptr);
    BOOST_TEST(second->getInstanceRecord() == record);
    BOOST_TEST(std::string(record->name) == "VmState");
    BOOST_TEST(second->getPreferenceStore() == record->preferences);
    BOOST_TEST(record->preferences == PX_PreferencesView::getInstance("VmState"));
    // As the two editors' start-ups count them: once each.
    BOOST_TEST(first->countEditor());
    BOOST_TEST(second->countEditor());
    BOOST_TEST(!second->countEditor());
    BOOST_TEST(record->editorCount == 2);
    record->preferences->setPreferenceValue("AllViews", "KeyControl", "YES", 0, 1,
                                            PX_PreferenceNames("navo", "VmState"), false, false);

    {
        PX_Test::LogCapture log;
        second.reset();
        BOOST_TEST(countLines(log, "Records Still existing: 1") == 1);
    }
    BOOST_TEST(record->editorCount == 1);
    BOOST_TEST(!std::filesystem::exists(file));
    {
        PX_Test::LogCapture log;
        first.reset();
        if (before == 0) {
            BOOST_TEST(countLines(log, "~PX_ViewInstanceRecord for VmState") == 1);
            BOOST_TEST(countLines(log, "ALERT! deleteInstanceRecords()") == 0);
        }
    }
    BOOST_TEST_REQUIRE(std::filesystem::exists(file));
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    BOOST_TEST(text.find("AllViews:KeyControl:YES") != std::string::npos);
}

// Without a plug-in name there is no record, no store and nothing to count off.
BOOST_AUTO_TEST_CASE(no_record_without_a_plugin_name) {
    PX_Test::LogCapture log;
    {
        GuiKit::Editor editor;
        BOOST_TEST(editor.viewMan->getInstanceRecord() == nullptr);
        BOOST_TEST(editor.viewMan->getPreferenceStore() == nullptr);
    }
    BOOST_TEST(countLines(log, "NO RECORD") == 1);

    // A view manager closed before any start-up counted it leaves the count as it was: at 0, and
    // at 1 while a counted editor of the same plug-in is open (that one's count is not taken).
    GuiKit::Editor other; // keeps the records of the process
    const PX_PluginInfo info = pluginInfo("VmZero");
    auto closing = std::make_unique<GuiKit::TestViewMan>(nullptr);
    closing->setPluginInfo(&info);
    PX_ViewInstanceRecord* record = closing->getInstanceRecord();
    closing.reset();
    BOOST_TEST(record->editorCount == 0);
    auto counted = std::make_unique<GuiKit::TestViewMan>(nullptr);
    counted->setPluginInfo(&info);
    BOOST_TEST(counted->countEditor());
    closing = std::make_unique<GuiKit::TestViewMan>(nullptr);
    closing->setPluginInfo(&info);
    closing.reset();
    BOOST_TEST(record->editorCount == 1);
    counted.reset();
    BOOST_TEST(record->editorCount == 0);
}

// Construction over a bridge: the bridge learns of its view manager, "UI_op" is read (cut toward
// zero) and written back one higher, "updCplx" gives the complex-update parameter.
BOOST_AUTO_TEST_CASE(construction_counts_the_editor_open) {
    CoreBridge bridge;
    PX_Test::LogCapture log;
    GuiKit::TestViewMan viewMan(&bridge);
    BOOST_TEST(bridge.getViewMan() == &viewMan);
    BOOST_TEST(viewMan.getEditorOpenCount() == 2);
    BOOST_TEST(bridge.value(bridge.uiOpen) == 3.0f);
    BOOST_TEST(viewMan.getComplexUpdateParameter() == bridge.complexUpdate);
    BOOST_TEST(countLines(log, "create viewMan " + std::to_string(bridge.complexUpdate)) == 1);
}

//--- MIDI learn ------------------------------------------------------------------------------------

// Each writer sends its pair to "MidiC"; the list holds at most eight entries; without "MidiC"
// nothing happens at all.
BOOST_AUTO_TEST_CASE(midi_learn_list_and_pairs) {
    CoreBridge bridge;
    GuiKit::TestViewMan viewMan(&bridge);
    bridge.initialize(&viewMan);
    viewMan.selectMidiLearnParameter(5);
    BOOST_TEST(viewMan.isMidiLearnParameter(5));
    for (int32_t i = 10; i < 18; ++i) viewMan.addMidiLearnParameter(i);
    BOOST_TEST(viewMan.getMidiLearnCount() == 8);
    BOOST_TEST(viewMan.isMidiLearnParameter(16));
    BOOST_TEST(!viewMan.isMidiLearnParameter(17)); // the ninth is written, not kept
    viewMan.sendMidiLearnParameter(7);
    BOOST_TEST(viewMan.getMidiLearnCount() == 0);
    viewMan.cancelMidiLearn();
    viewMan.clearMidiAssignments();
    const std::vector<std::pair<int32_t, int32_t>> expected = {{5, 1},  {10, 3}, {11, 3}, {12, 3},
                                                               {13, 3}, {14, 3}, {15, 3}, {16, 3},
                                                               {17, 3}, {7, 0},  {-1, 1}, {0, 4}};
    BOOST_TEST(bridge.midiPairs == expected);

    CoreBridge plain(false);
    GuiKit::TestViewMan without(&plain);
    plain.initialize(&without);
    without.selectMidiLearnParameter(3);
    without.addMidiLearnParameter(4);
    BOOST_TEST(without.getMidiLearnCount() == 0);
    BOOST_TEST(plain.midiPairs.empty());
}

//--- gamma, InterCom, preferences ------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(graphics_gamma) {
    const PX_PluginInfo info = pluginInfo("VmGamma");
    StoreViewMan viewMan(nullptr);
    viewMan.setPluginInfo(&info);
    {
        PX_Test::LogCapture log;
        BOOST_TEST(viewMan.getGraphicsGamma() == 2);
        BOOST_TEST(countLines(log, "getGraphicsGamma() value undefined") == 1);
        viewMan.setGraphicsGamma(7);
        BOOST_TEST(countLines(log, "inGamma 7") == 1);
        BOOST_TEST(countLines(log, "graphics Gamma neutral") == 1);
    }
    BOOST_TEST(std::string(viewMan.getPreference("AllViews", "Graphics Gamma", 0)) == "neutral");
    {
        PX_Test::LogCapture log;
        viewMan.setGraphicsGamma(2);
        BOOST_TEST(countLines(log, "inGamma == graphicsGamma - 2") == 1);
        BOOST_TEST(countLines(log, "graphics Gamma") == 0);
    }
    viewMan.setGraphicsGamma(3);
    BOOST_TEST(viewMan.getGraphicsGamma() == 3);
    viewMan.setPreference("AllViews", "Graphics Gamma", "sepia", 0, 1, false);
    PX_Test::LogCapture log;
    BOOST_TEST(viewMan.getGraphicsGamma() == 2);
    BOOST_TEST(countLines(log, "getGraphicsGamma() undefined value") == 1);
}

// Audio-preference reports are stored quietly in "AudioPrefs"; a body without ':' stores nothing;
// two latency emergencies queue two boxes and set "BaseLatencyBuffer16" back to "YES".
BOOST_AUTO_TEST_CASE(intercom_messages) {
    const PX_PluginInfo info = pluginInfo("VmCom");
    StoreViewMan viewMan(nullptr);
    viewMan.setPluginInfo(&info);
    viewMan.receiveCom("COM_AUDIO_PREF_STATE_REPORT", "SmoothMidiCtrls:OFF");
    BOOST_TEST_REQUIRE(viewMan.quiet.size() == 1u);
    BOOST_TEST(viewMan.quiet[0].section == "AudioPrefs");
    BOOST_TEST(viewMan.quiet[0].key == "SmoothMidiCtrls");
    BOOST_TEST(viewMan.quiet[0].value == "OFF");
    BOOST_TEST(viewMan.quiet[0].type == 3);
    BOOST_TEST(viewMan.quiet[0].write);
    {
        PX_Test::LogCapture log;
        viewMan.receiveCom("COM_AUDIO_PREF_STATE_REPORT", "no colon here");
        viewMan.receiveCom("COM_AUDIO_PREF_STATE_REPORT", nullptr);
        BOOST_TEST(countLines(log, "PX_ViewMan::receiveCom failed to parse") == 2);
    }
    viewMan.receiveCom("SOMETHING_ELSE", "a:b");
    BOOST_TEST(viewMan.quiet.size() == 1u);

    viewMan.receiveCom("COM_LATENCY_EMERGENCY", "");
    viewMan.receiveCom("COM_LATENCY_EMERGENCY", "");
    BOOST_TEST(viewMan.getNumPendingMessageBoxes() == 2);
    BOOST_TEST(std::string(viewMan.getPreference("AudioPrefs", "BaseLatencyBuffer16", 0)) == "YES");
    BOOST_TEST(viewMan.quiet.size() == 3u);
}

// The editor-wide preferences: "DefaultSkin" only with more than one script, then the nine in
// their order; initPreferences stores the defaults, registers the view manager for its own and the
// audio preferences and asks the audio side for each audio preference; changes reach the audio
// side, the skin parameter and the theme to load; unregistering names every preference it owns.
BOOST_AUTO_TEST_CASE(preference_listener_role) {
    const PX_PluginInfo info = pluginInfo("VmPrefs");
    CoreBridge bridge;
    StoreViewMan viewMan(&bridge);
    viewMan.setPluginInfo(&info);
    std::vector<const PX_PreferenceDefinition*> list;
    viewMan.getPreferences(list);
    BOOST_TEST_REQUIRE(list.size() == 9u);
    BOOST_TEST(std::string(list[0]->property) == "BaseLatencyBuffer16");
    BOOST_TEST(std::string(list[8]->property) == "NKS Colour Fit");

    viewMan.addScriptRecord("One");
    viewMan.addScriptRecord("Two");
    list.clear();
    viewMan.getPreferences(list);
    BOOST_TEST_REQUIRE(list.size() == 10u);
    BOOST_TEST(std::string(list[0]->property) == "DefaultSkin");
    BOOST_TEST(std::string(list[0]->defaultValue) == "One");
    BOOST_TEST(list[0]->numChoices == 2);
    BOOST_TEST(std::string(list[0]->choices[1]) == "Two");

    const struct {
        const char* name;
        bool owned;
    } owns[] = {{"DefaultSkin", true},     {"Graphics Gamma", true}, {"BaseLatencyBuffer16", true},
                {"SmoothMidiCtrls", true}, {"NKS Auto Map", true},   {"KeyControl", false},
                {"DefaultUISize", false},  {"Unknown", false}};
    for (const auto& row : owns) BOOST_TEST(viewMan.ownsPreference(row.name) == row.owned, row.name);

    viewMan.initPreferences();
    BOOST_TEST(std::string(viewMan.getPreference("AllViews", "DefaultUISize", 0)) == "100%");
    BOOST_TEST(std::string(viewMan.getPreference("All", "MouseWheel Raster", 0)) == "YES");
    BOOST_TEST(std::string(viewMan.getPreference("AudioPrefs", "SmoothMidiCtrls", 0)) == "LIGHT");
    BOOST_TEST(viewMan.quiet.size() == 4u); // the audio preferences' defaults
    BOOST_TEST(viewMan.registered.size() == 6u);
    PX_PreferenceRecord* size =
        viewMan.getPreferenceStore()->getSetupPreferences("AllViews", "DefaultUISize", 0);
    BOOST_TEST_REQUIRE(size != nullptr);
    BOOST_TEST(size->uiInfo.numChoices == 14);
    BOOST_TEST(sentContains(bridge, "COM_REQUEST_AUDIO_PREF"));
    BOOST_TEST(sentContains(bridge, "NKS Colour Fit"));

    bridge.sent.clear();
    viewMan.notifyPreferenceChanged("SmoothMidiCtrls", "OFF");
    BOOST_TEST(sentContains(bridge, "COM_SET_AUDIO_PREF"));
    BOOST_TEST(sentContains(bridge, "SmoothMidiCtrls:OFF"));
    bridge.sent.clear();
    viewMan.notifyPreferenceChanged("KeyControl", "YES");
    BOOST_TEST(bridge.sent.empty());
    viewMan.notifyPreferenceChanged("DefaultSkin", "Two");
    BOOST_TEST(bridge.gfileText == "Two");
    BOOST_TEST(viewMan.getPendingTheme() == 1);

    PX_Test::LogCapture log;
    viewMan.unregisterViewsPreferenceListeners();
    BOOST_TEST(countLines(log, "unregister ") == 6);
    BOOST_TEST(viewMan.unregistered.size() == 6u);
}

//--- look-ups, panes, files ------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(look_ups_and_texts) {
    GuiKit::Editor editor;
    PX_ViewMan& viewMan = *editor.viewMan;
    BOOST_TEST(viewMan.createControl("No Such Type", nullptr) == nullptr);
    const struct {
        int32_t index;
        const char* name;
    } paths[] = {{0, "no path"}, {1, "Shapes"}, {5, "Icons"}, {7, "Other"}, {8, "no path"}, {-1, "no path"}};
    for (const auto& row : paths) BOOST_TEST(std::string(viewMan.getShapePathName(row.index)) == row.name);
    BOOST_TEST(viewMan.findShapePath("Stickers") == 6);
    BOOST_TEST(viewMan.findShapePath("stickers") == 0);
    BOOST_TEST(viewMan.getNumShapePaths() == 8);

    const std::string author(200, 'a');
    PX_ViewMan::setDefaultAuthor(author.c_str());
    BOOST_TEST(std::string(viewMan.getDefaultAuthor()) == std::string(126, 'a'));
    PX_ViewMan::setDefaultAuthor("");
}

// The blocker pane of modal message boxes: made once over the root's first child, hidden, above
// the rest, not written with the skin; none without a child of the root.
BOOST_AUTO_TEST_CASE(modal_layer) {
    GuiKit::Editor editor;
    PX_ViewMan& viewMan = *editor.viewMan;
    BOOST_TEST(viewMan.createModalLayer() == nullptr);
    Box* root = editor.add(new Box(&viewMan, {0, 0, 300, 200}, "Root"));
    BOOST_TEST(viewMan.createModalLayer() == nullptr);
    auto* skin = new Box(&viewMan, {10, 20, 280, 160}, "Skin");
    root->addChild(skin);
    viewMan.registerControl(skin, true);
    PX_ViewControl* layer = viewMan.createModalLayer();
    BOOST_TEST_REQUIRE(layer != nullptr);
    BOOST_TEST(std::string(layer->getName()) == "ModalMessageBlockerPane");
    BOOST_TEST(layer->parent == root);
    BOOST_TEST(layer->getZLevel() == 40);
    BOOST_TEST(!layer->isVisible(false));
    BOOST_TEST(layer->getBounds().x == 10.0f);
    BOOST_TEST(layer->getBounds().w == 280.0f);
    BOOST_TEST(layer->getColour(0) == viewMan.findColour("trans black"));
    BOOST_TEST(!layer->isMutable());
    BOOST_TEST(viewMan.createModalLayer() == layer);
}

// A folder file opened for writing replaces the file only when saved, and whole; an empty slot
// gives none.
BOOST_AUTO_TEST_CASE(folder_files_are_replaced_whole) {
    PX_Test::TempHome home;
    const std::string path = home.writeFile("skin/default.txt", "old text\n");
    GuiKit::Editor editor;
    PX_ViewMan& viewMan = *editor.viewMan;
    {
        PX_Test::LogCapture log;
        BOOST_TEST(viewMan.openFolderFile(6, true) == nullptr);
        BOOST_TEST(countLines(log, "path is NULL") == 1);
    }
    viewMan.setFolder(6, path.c_str());
    std::unique_ptr<PX_VirtualFile> file(viewMan.openFolderFile(6, true));
    BOOST_TEST_REQUIRE(file != nullptr);
    file->fprintf(64, "INCLUDE filename='%s'\n", "Marlo.txt");
    BOOST_TEST(home.readFile("skin/default.txt") == "old text\n"); // nothing in place before the save
    BOOST_TEST(file->save());
    BOOST_TEST(home.readFile("skin/default.txt") == "INCLUDE filename='Marlo.txt'\n");
    std::unique_ptr<PX_VirtualFile> reading(viewMan.openFolderFile(6, false));
    BOOST_TEST_REQUIRE(reading != nullptr);
    BOOST_TEST(std::string(reading->getContentBuffer()) == "INCLUDE filename='Marlo.txt'\n");

    viewMan.setFolder(6, (home.path() + "/no/such/folder/file.txt").c_str());
    std::unique_ptr<PX_VirtualFile> failing(viewMan.openFolderFile(6, true));
    failing->fprintf(16, "x");
    BOOST_TEST(!failing->save());
}

// Message 'A' hands a key text to the key handling: leading '@' add alt, '^' shift.
BOOST_AUTO_TEST_CASE(key_texts_become_key_presses) {
    struct KeyViewMan : GuiKit::TestViewMan {
        using GuiKit::TestViewMan::TestViewMan;
        bool handleKeyEvent(int32_t key, int32_t modifiers) override {
            keys.push_back({key, modifiers});
            return true;
        }
        std::vector<std::pair<int32_t, int32_t>> keys;
    } viewMan(nullptr);
    char shortcut[] = "@^z";
    char plain[] = "u";
    char onlyModifiers[] = "@@";
    viewMan.receive(nullptr, PX_ViewMsg::kKeyText, 0, shortcut);
    viewMan.receive(nullptr, PX_ViewMsg::kKeyText, 0, plain);
    viewMan.receive(nullptr, PX_ViewMsg::kKeyText, 0, onlyModifiers);
    viewMan.receive(nullptr, PX_ViewMsg::kKeyText, 0, nullptr);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{'z', PX_Modifier::kAlt | PX_Modifier::kShift},
                                                               {'u', 0}};
    BOOST_TEST(viewMan.keys == expected);
}

// The preferences pane is loaded from the PreferencesMenu script once, placed by the placeholder
// name, and shown.
BOOST_AUTO_TEST_CASE(preferences_pane) {
    PX_Test::TempHome home;
    GuiKit::Editor editor;
    PX_ViewMan& viewMan = *editor.viewMan;
    editor.add(new Box(&viewMan, {0, 0, 300, 200}, "Main"));
    {
        PX_Test::LogCapture log;
        viewMan.showPreferencesPane();
        BOOST_TEST(countLines(log, "preferencesPane still not loaded!!") == 1);
    }
    const std::string script =
        home.writeFile("Scripts/PreferencesMenu.txt", "CONTROL type='Pane' name='preferencesPane' "
                                                      "bounds='10 10 100 80' parent='*placeholder*'\n");
    viewMan.setFolder(PX_ViewMan::kFolderPreferencesMenu, script.c_str());
    PX_Test::LogCapture log;
    viewMan.showPreferencesPane();
    BOOST_TEST(countLines(log, "rootControl.name Main") == 1);
    auto* pane = dynamic_cast<PX_ViewControl*>(viewMan.getRootControl()->findByName32("preferencesPane"));
    BOOST_TEST_REQUIRE(pane != nullptr);
    BOOST_TEST(pane->parent == viewMan.getRootControl());
    BOOST_TEST(pane->isVisible(false));
    pane->setVisible(false, -1, false);
    viewMan.showPreferencesPane(); // shown again, not loaded twice
    BOOST_TEST(countLines(log, "rootControl.name") == 1);
    BOOST_TEST(pane->isVisible(false));
}

//--- the AGG view manager --------------------------------------------------------------------------

// Off-screen and window contexts are AGG contexts; the window context takes the editor's size, and
// the Fonts folder is where the text engine finds the default font.
BOOST_AUTO_TEST_CASE(agg_view_manager_contexts_and_fonts) {
    const char* vera = "/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf";
    PX_Test::TempHome home;
    const std::string fonts = home.path() + "/Fonts/"; // folder slots end with their separator
    const std::string empty = home.path() + "/NoSystemFonts";
    std::filesystem::create_directories(fonts);
    std::filesystem::create_directories(empty);
    const bool haveVera = std::filesystem::exists(vera);
    if (haveVera) std::filesystem::copy_file(vera, fonts + "Vera.ttf");

    PX_AGG_ViewMan viewMan(nullptr, 0, nullptr, nullptr);
    auto* window = dynamic_cast<PX_AGG_Context*>(viewMan.getContext());
    BOOST_TEST_REQUIRE(window != nullptr);
    const PX_Rect area{0, 0, 30.5f, 20};
    std::unique_ptr<PX_Context> offscreen(viewMan.createContext(&area));
    auto* agg = dynamic_cast<PX_AGG_Context*>(offscreen.get());
    BOOST_TEST_REQUIRE(agg != nullptr);
    BOOST_TEST(agg->getPixelMap()->width() == 31);
    BOOST_TEST(agg->getPixelMap()->height() == 20);
    const PX_Rect huge{0, 0, 20000, 10};
    BOOST_TEST(viewMan.createContext(&huge) == nullptr);
    BOOST_TEST(viewMan.createContext(nullptr) == nullptr);

    viewMan.setFolder(PX_ViewMan::kFolderFonts, fonts.c_str());
    PX_AGG_Context::setSystemFontFolder(empty.c_str());
    PX_Rect bounds{0, 0, 120, 80};
    viewMan.initialize(&bounds);
    // The start-up gives the editor its skin's size (here the message pane's, no skin being
    // installed); the window context takes it.
    BOOST_TEST(bounds.w != 120.0f);
    BOOST_TEST(window->getPixelMap()->width() == static_cast<int32_t>(bounds.w));
    BOOST_TEST(window->getPixelMap()->height() == static_cast<int32_t>(bounds.h));
    if (haveVera) {
        window->setFontSize(12.0f);
        BOOST_TEST(window->getTextWidth("Marlo") > 0.0f);
        BOOST_TEST(PX_AGG_Context::getDefaultFontPath(false) == fonts + "Vera.ttf");
    } else {
        BOOST_TEST_MESSAGE(
            "Vera.ttf of ttf-bitstream-vera is not installed: the font folder case is skipped");
    }
    window->setFontFolder("");
    PX_AGG_Context::setSystemFontFolder("/usr/share/fonts");
}

BOOST_AUTO_TEST_SUITE_END()
