// The preset saver over the product's core and a preset library in a temporary home: the three
// kinds on the product's own parameters, the tuning list of the MIDI front end, the module menu's
// presets, quick save with stepping, and copy and paste of a real state.
#include "PX_View/panels/PX_View_PresetSaver.h"

#include "PX_View/controls/PX_View_Label.h"
#include "PX_View/panels/PX_View_PresetManager.h"

#include "tests/bridge/PresetBridgeKit.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

using PresetBridgeKit::PresetEditor;
using PresetBridgeKit::readBytes;
using PresetBridgeKit::writeBytes;

namespace {

// Answers a menu with the item of the text and keeps the texts shown.
class Presenter : public PX_MenuPresenter {
public:
    int32_t presentMenu(const PX_MenuItem* items, int32_t count, PX_Point, int32_t) override {
        texts.clear();
        int32_t chosen = 0;
        for (int32_t i = 1; i <= count; ++i) {
            texts.emplace_back(items[i].text ? items[i].text : "");
            if (!chosen && texts.back() == choice) chosen = i;
        }
        return chosen;
    }
    std::string choice;
    std::vector<std::string> texts;
};

struct ProductDesk : PresetEditor {
    ProductDesk() { viewMan->setMenuPresenter(&presenter); }
    PX_View_PresetSaver* saver(const char* module = nullptr, const char* parameter = nullptr) {
        const PX_Rect rect{10, 10, 60, 16};
        auto* made = new PX_View_PresetSaver(viewMan.get(), &rect);
        made->setEditMode(false, false);
        viewMan->getRootControl()->addControl(made, -1, false);
        if (module) made->connectParameter("MPreset", module, parameter, nullptr);
        return made;
    }
    void press(PX_View_PresetSaver* saver, int32_t modifiers, const std::string& choice = "") {
        presenter.choice = choice;
        presenter.texts.clear();
        saver->mouseDown({11, 11}, modifiers);
    }
    std::string text(const char* module, const char* parameter) {
        const ParameterInfo* info = bridge->findParameter(module, parameter);
        return info ? bridge->readTextParameter(info->ParamID) : "(missing)";
    }
    Presenter presenter;
};

} // namespace

BOOST_AUTO_TEST_SUITE(preset_saver_product)

// The three kinds over the product's parameters: none (the main list), a group name (a module
// list of the group controller), and the MIDI front end's "MTunN" ("Tuning"), whose tuning list is
// opened and whose "MTunT" goes to the "Lockable" port.
BOOST_AUTO_TEST_CASE(the_three_kinds) {
    ProductDesk desk;
    desk.openPresets();
    PX_View_PresetSaver* main = desk.saver();
    PX_View_PresetSaver* group = desk.saver("GC1", "GrName1");
    PX_View_PresetSaver* tuning = desk.saver("Midi", "MTunN");
    BOOST_TEST(main->getPresetKind() == PX_View_PresetSaver::kMainPresets);
    BOOST_TEST(group->getPresetKind() == PX_View_PresetSaver::kModulePresets);
    BOOST_TEST(tuning->getPresetKind() == PX_View_PresetSaver::kTuningTables);
    BOOST_TEST(std::string(group->getListName()) == "Group Name 1");
    BOOST_TEST(desk.bridge->getModulePresetList("Group Name 1") != nullptr);
    BOOST_TEST(std::string(tuning->getListName()) == "MidiManager Tuning");
    BOOST_TEST(desk.bridge->getPresetRootFolder("MidiManager Tuning") != nullptr);
    BOOST_TEST(tuning->getPort(PX_View_PresetSaver::kLockablePort)->parameter ==
               desk.bridge->findParameter("Midi", "MTunT"));
    BOOST_TEST(group->getPort(PX_View_PresetSaver::kLockablePort)->parameter == nullptr);

    // The tuning saver's menu: copy, no "save" item, the list's files (the first whatever its tags,
    // later junk left out).
    const std::string folder = PresetEditor::folderOf(desk.bridge->getPresetRootFolder("MidiManager Tuning"));
    for (const char* file : {"Just.tun", "Pythagorean.tun", "Slendro.tun", "Werckmeister.tun"})
        writeBytes(folder + "/" + file, "[Tuning]\nnote 60 = 6000\n");
    desk.bridge->refreshPresetFolder("MidiManager Tuning");
    std::vector<std::string> chain;
    for (PresetListItem* item = desk.bridge->getFirstPreset("MidiManager Tuning"); item;
         item = item->getNext(true))
        chain.emplace_back(item->getName());
    BOOST_TEST_REQUIRE(chain.size() == 4u);
    ModulePresetList* list = desk.bridge->getModulePresetList("MidiManager Tuning");
    for (const std::string& junk : {chain[0], chain[2]})
        list->tagPreset(desk.item(junk.c_str(), "tun", "MidiManager Tuning"), "Junk", true);
    desk.bridge->refreshPresetFolder("MidiManager Tuning");
    desk.press(tuning, PX_Modifier::kRightButton);
    const std::vector<std::string> shown(desk.presenter.texts.begin(),
                                         desk.presenter.texts.begin() +
                                             std::min<std::size_t>(5, desk.presenter.texts.size()));
    BOOST_TEST(shown == (std::vector<std::string>{"copy", "-", chain[0], chain[1], chain[3]}),
               boost::test_tools::per_element());

    // Choosing one loads it as an undoable step and shows its name in "MTunN".
    desk.press(tuning, PX_Modifier::kRightButton, chain[1]);
    BOOST_TEST(desk.text("Midi", "MTunN") == chain[1]);
    BOOST_TEST(std::string(tuning->getDisplayText()) == chain[1]);
    BOOST_TEST(std::string(desk.bridge->getCurrentPresetName("MidiManager Tuning")) == chain[1]);
    BOOST_TEST((desk.viewMan->getUndoGroupCount() > 0 || desk.viewMan->getOpenUndoGroup() != nullptr));
}

// Alt+Ctrl saves the current main preset in place and steps back; Alt+Shift saves and steps on.
// Before any preset was loaded or saved (the library's placeholder "..."), nothing is written.
BOOST_AUTO_TEST_CASE(quick_save_and_stepping) {
    ProductDesk desk;
    const std::string root = desk.openPresets();
    PX_View_PresetSaver* main = desk.saver();
    PX_Test::LogCapture log;
    desk.press(main, PX_Modifier::kAlt);
    BOOST_TEST(PresetBridgeKit::filesIn(root).empty());
    BOOST_TEST(log.contains("no current preset to save in place"));

    for (const char* name : {"A.pxt", "B.pxt", "C.pxt"}) writeBytes(root + "/" + name, "old");
    desk.bridge->rescanModulePresets("Presets");
    desk.bridge->setCurrentPreset("B", "pxt", "Presets");
    desk.press(main, PX_Modifier::kAlt | PX_Modifier::kControl);
    BOOST_TEST(readBytes(root + "/B.pxt") != "old");
    BOOST_TEST(readBytes(root + "/A.pxt") == "old");
    BOOST_TEST(std::string(desk.bridge->getCurrentPresetName("Presets")) == "A");
    desk.press(main, PX_Modifier::kAlt | PX_Modifier::kShift);
    BOOST_TEST(readBytes(root + "/A.pxt") != "old");
    BOOST_TEST(std::string(desk.bridge->getCurrentPresetName("Presets")) == "B");
    BOOST_TEST(readBytes(root + "/C.pxt") == "old");
    BOOST_TEST(PresetBridgeKit::filesIn(root) == (std::vector<std::string>{"A.pxt", "B.pxt", "C.pxt"}),
               boost::test_tools::per_element());
}

// Two group-name savers share the module type "Group Name": the copied state is the core's text,
// applied to the other list exactly.
BOOST_AUTO_TEST_CASE(copy_and_paste_a_state_of_the_core) {
    ProductDesk desk;
    desk.openPresets();
    PX_View_PresetSaver* first = desk.saver("GC1", "GrName1");
    PX_View_PresetSaver* second = desk.saver("GC1", "GrName2");
    first->copy();
    const std::string copied = PX_View_PresetSaver::getCopiedState();
    BOOST_TEST(!copied.empty());
    BOOST_TEST(std::string(PX_View_PresetSaver::getCopiedType()) == "Group Name");
    BOOST_TEST(second->canPaste());
    desk.bridge->loaded.clear();
    second->paste();
    BOOST_TEST_REQUIRE(desk.bridge->loaded.size() == 1u);
    BOOST_TEST(desk.bridge->loaded.front() == copied);
}

// The browser of a skin: the folder tree, the preset list and the type label follow the saver that
// was clicked; the client pane opens, stays open while the browser switches lists and closes on a
// second click on the same saver; the list forgets a saver that goes.
BOOST_AUTO_TEST_CASE(a_skin_browser_follows_the_savers) {
    ProductDesk desk;
    desk.openPresets();
    desk.viewMan->registerBuiltIns();
    const std::string skin =
        "CONTROL type='Pane' name='browser' bounds='200 10 300 300' parent='Root' layerMask='1'\n"
        "CONTROL type='PresetManager' name='_PresetFolders' bounds='0 0 150 300' parent='browser' "
        "layerMask='1'\n"
        "CONTROL type='PresetSelector' name='_ModulePresets' bounds='150 0 150 300' parent='browser' "
        "layerMask='1'\n"
        "CONTROL type='Label' name='_PresetType' bounds='10 320 100 12' parent='Root' layerMask='1'\n"
        "CONTROL type='PresetSaver' name='groupSaver' bounds='10 10 60 16' parent='Root' layerMask='1'\n"
        "PARAMETER control='groupSaver' port='MPreset' module='GC1' parameter='GrName1'\n"
        "PROPERTY control='groupSaver' name='clientpane' id='1' value='browser'\n"
        "CONTROL type='PresetSaver' name='tuningSaver' bounds='10 40 60 16' parent='Root' layerMask='1'\n"
        "PARAMETER control='tuningSaver' port='MPreset' module='Midi' parameter='MTunN'\n"
        "PROPERTY control='tuningSaver' name='clientpane' id='1' value='browser'\n";
    BOOST_TEST_REQUIRE(desk.viewMan->parseSkin(skin.data(), static_cast<int32_t>(skin.size()), true));
    PX_ViewControl* root = desk.viewMan->getRootControl();
    auto* pane = dynamic_cast<PX_ViewControl*>(root->findByName32("browser"));
    auto* manager = dynamic_cast<PX_View_PresetManager*>(root->findByName32("_PresetFolders"));
    auto* selector = dynamic_cast<PX_View_PresetSelector*>(root->findByName32("_ModulePresets"));
    auto* label = dynamic_cast<PX_View_Label*>(root->findByName32("_PresetType"));
    auto* group = dynamic_cast<PX_View_PresetSaver*>(root->findByName32("groupSaver"));
    auto* tuning = dynamic_cast<PX_View_PresetSaver*>(root->findByName32("tuningSaver"));
    BOOST_TEST_REQUIRE((pane && manager && selector && label && group && tuning));
    BOOST_TEST(tuning->getClientPane() == pane);
    pane->setVisible(false, -1, false);

    const struct {
        PX_View_PresetSaver* saver;
        const char* list;
        bool open;
    } steps[] = {{group, "Group Name 1", true},
                 {tuning, "MidiManager Tuning", true},
                 {tuning, "MidiManager Tuning", false},
                 {group, "Group Name 1", true}};
    for (const auto& step : steps) {
        desk.press(step.saver, 0);
        BOOST_TEST(desk.presenter.texts.empty());
        BOOST_TEST(std::string(manager->getListName()) == step.list);
        BOOST_TEST(std::string(selector->getListName()) == step.list);
        BOOST_TEST(selector->getLinkedControl() == step.saver);
        BOOST_TEST(std::string(label->getText()) == step.list);
        BOOST_TEST(pane->isVisible(false) == step.open);
    }
    group->setDisposed(true);
    group->unlink();
    delete group;
    BOOST_TEST(selector->getLinkedControl() == nullptr);
}

BOOST_AUTO_TEST_SUITE_END()
