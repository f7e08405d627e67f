// The preset saver over a fake bridge: the shown name, the format menu, quick save and stepping,
// the module menu, copy and paste within and across editors, the browser's retargeting (with
// stand-ins for the browser panels), skin lines and the design menu.
#include "PX_View/panels/PX_View_PresetSaver.h"

#include "PX_View/controls/PX_View_Label.h"
#include "PX_View/core/PX_View_Pane.h"
#include "PX_View/panels/PX_View_PresetManager.h"
#include "tests/panels/SaverTaggerKit.h"

#include <boost/test/unit_test.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRight = PX_Modifier::kRightButton;
constexpr int32_t kAlt = PX_Modifier::kAlt;
constexpr int32_t kCtrl = PX_Modifier::kControl;
constexpr int32_t kShift = PX_Modifier::kShift;

// Module lists "Osc1" and "Osc2" (both of the type "Osc") and "Echo", each with a state text of its
// own; what is saved, stepped and applied is recorded.
class SaverBridge : public SaverTaggerKit::Bridge {
public:
    SaverBridge() {
        constexpr uint32_t kText = PX_ComplexType::kText;
        osc1 = addParameter(addModule("Osc1", "Osc1: Oscillator"),
                            ParameterInfo("OPre", "Osc1", kText, 0, 64, 0, ""));
        osc2 = addParameter(addModule("Osc2", "Osc2: Oscillator"),
                            ParameterInfo("OPre", "Osc2", kText, 0, 64, 0, ""));
        echo =
            addParameter(addModule("Echo", "Echo: Echo"), ParameterInfo("EPre", "Echo", kText, 0, 64, 0, ""));
        tuning = addParameter(addModule("Synth", "Synth: Synth"),
                              ParameterInfo("STun", "Tuning", kText, 0, 64, 0, ""));
        states = {
            {"Osc1", "#cm=Osc1\nWave=1\n"}, {"Osc2", "#cm=Osc2\nWave=2\n"}, {"Echo", "#cm=Echo\nTime=3\n"}};
    }
    std::vector<char> getStateInfo(const char* listName) override {
        const std::string& text = states[listName ? listName : "(main)"];
        return {text.begin(), text.end()};
    }
    void setStateInfo(const char* data, int32_t size, const char* listName, PresetListItem*) override {
        calls.push_back(std::string("apply ") + (listName ? listName : "(main)") + " " +
                        std::string(data, static_cast<std::size_t>(size)));
    }
    const char* openTuningPresetList(const ParameterInfo*) override { return "Synth Tuning"; }
    void openModulePresetList(const char* modulePath, int32_t selector) override {
        calls.push_back(std::string("open ") + modulePath + " " + std::to_string(selector));
    }
    const char* getCurrentPresetName(const char*) override { return current; }
    bool savePreset(const char* name, const char* listName, bool overwrite, bool quiet) override {
        calls.push_back(std::string("save ") + name + " " + (listName ? listName : "(main)") +
                        (overwrite ? " overwrite" : "") + (quiet ? " quiet" : ""));
        return true;
    }
    void goNextPreset(const char*) override { calls.push_back("next"); }
    void goPreviousPreset(const char*) override { calls.push_back("previous"); }
    void updateAllControls() override {
        calls.push_back("refresh");
        FakeBridge::updateAllControls();
    }

    std::map<std::string, std::string> states;
    std::vector<std::string> calls;
    const char* current = nullptr;
    int32_t osc1 = 0, osc2 = 0, echo = 0, tuning = 0;
};

struct SaverDesk : SaverTaggerKit::Desk {
    SaverDesk() : SaverTaggerKit::Desk(&saverBridge) { open(); }
    ~SaverDesk() { viewMan.reset(); }
    PX_View_PresetSaver* saver(int32_t parameter = -1, PX_Rect rect = {10, 10, 60, 16}) {
        auto* made = make<PX_View_PresetSaver>("PresetSaver", rect);
        if (parameter >= 0) SaverTaggerKit::bind(made, 0, saverBridge, parameter);
        return made;
    }
    // Presses the saver with the modifiers, the menu answered with the text.
    void press(PX_View_PresetSaver* saver, int32_t modifiers, const std::string& choice = "") {
        choose(choice);
        BOOST_TEST(!saver->mouseDown({saver->bounds.x + 1, saver->bounds.y + 1}, modifiers));
    }
    SaverBridge saverBridge;
};

// The browser panels as the saver sees them: the list names they are given.
class Manager : public PX_View_PresetManager {
public:
    Manager(PX_ViewMan* viewManager, const char* controlName) : PX_View_PresetManager(viewManager, nullptr) {
        setName(controlName);
    }
    void setListName(const char* name) override {
        PX_STD::StrncpyWhole(listName, name ? name : "", kListNameSize);
    }
};
class Selector : public PX_View_PresetSelector {
public:
    Selector(PX_ViewMan* viewManager, const char* controlName)
        : PX_View_PresetSelector(viewManager, nullptr) {
        setName(controlName);
    }
    void setListName(const char* name) override {
        PX_STD::StrncpyWhole(listName, name ? name : "", kListNameSize);
    }
};

std::string text(const char* s) {
    return s ? s : "(none)";
}

} // namespace

BOOST_AUTO_TEST_SUITE(preset_saver)

// The kind follows port 0; the shown text is at most 62 characters of the port's text, drawn only
// with a text colour and a parameter ("none" for an empty text); the wheel is not passed on.
BOOST_AUTO_TEST_CASE(kind_and_shown_name) {
    SaverDesk desk;
    SaverBridge& bridge = desk.saverBridge;
    PX_View_PresetSaver* main = desk.saver();
    PX_View_PresetSaver* module = desk.saver(bridge.osc1);
    BOOST_TEST(std::string(main->getName()).rfind("PresetSaver ", 0) == 0);
    BOOST_TEST(main->getPresetKind() == PX_View_PresetSaver::kMainPresets);
    BOOST_TEST(module->getPresetKind() == PX_View_PresetSaver::kModulePresets);
    BOOST_TEST(text(module->getListName()) == "Osc1");
    BOOST_TEST(bridge.calls == (std::vector<std::string>{"open Osc1 2"}), boost::test_tools::per_element());
    BOOST_TEST(std::string(main->getDisplayText()) == ".!.");
    // A tuning saver whose module has no "MTunT" works without its "Lockable" port.
    PX_Test::LogCapture log;
    PX_View_PresetSaver* tuning = desk.saver(bridge.tuning);
    BOOST_TEST(tuning->getPresetKind() == PX_View_PresetSaver::kTuningTables);
    BOOST_TEST(text(tuning->getListName()) == "Synth Tuning");
    BOOST_TEST(log.contains("NO TUNINGTBALE FOUND - Synth"));
    BOOST_TEST(tuning->getPort(2)->parameter == nullptr);
    desk.press(tuning, kRight);
    BOOST_TEST(desk.menuTexts() == (std::vector<std::string>{"copy"}), boost::test_tools::per_element());

    desk.colour("ink", 0x000000FFu);
    for (PX_View_PresetSaver* saver : {main, module}) saver->setColour(desk.viewMan->findColour("ink"), 2);
    const std::string longName(80, 'x');
    bridge.arriveText(bridge.osc1, longName);
    BOOST_TEST(std::string(module->getDisplayText()) == longName.substr(0, 62));
    auto drawn = [](PX_View_PresetSaver* saver) {
        StandardKit::TextContext context(100, 40);
        saver->draw(&context);
        return context.texts;
    };
    BOOST_TEST(drawn(main).empty()); // no parameter: never drawn
    BOOST_TEST(drawn(module) == (std::vector<std::string>{longName.substr(0, 62)}),
               boost::test_tools::per_element());
    bridge.arriveText(bridge.osc1, "");
    BOOST_TEST(drawn(module) == (std::vector<std::string>{"none"}), boost::test_tools::per_element());
    module->setColour(nullptr, 2);
    BOOST_TEST(drawn(module).empty());

    PX_View_Interface* provider = desk.viewMan->getViewInterface();
    SaverTaggerKit::bind(main, 1, bridge, bridge.pForm);
    bridge.arrive(bridge.pForm, 2.0f);
    BOOST_TEST(main->getFormatNumber() == 2);
    BOOST_TEST(provider->getSaveFormat() == 2);
}

// What the savers draw (looked at): the background and the border inset by half a pixel; the name
// only with a text colour and a parameter ("none" for an empty one, at most 62 characters).
BOOST_AUTO_TEST_CASE(picture_of_savers) {
    SaverDesk desk;
    SaverBridge& bridge = desk.saverBridge;
    PX_View_PresetSaver* main = desk.saver(-1, {4, 4, 90, 16});
    PX_View_PresetSaver* named = desk.saver(bridge.osc1, {4, 24, 90, 16});
    PX_View_PresetSaver* empty = desk.saver(bridge.osc2, {4, 44, 90, 16});
    PX_View_PresetSaver* bare = desk.saver(bridge.echo, {4, 64, 90, 16});
    desk.colour("face", 0xD0D8E0FFu);
    desk.colour("edge", 0x304050FFu);
    desk.colour("ink", 0x000000FFu);
    for (PX_View_PresetSaver* saver : {main, named, empty, bare}) {
        saver->setColour(desk.viewMan->findColour("face"), 0);
        saver->setColour(desk.viewMan->findColour("edge"), 1);
        if (saver != bare) saver->setColour(desk.viewMan->findColour("ink"), 2);
    }
    bridge.arriveText(bridge.osc1, "Warm Saw");
    bridge.arriveText(bridge.osc2, "");
    bridge.arriveText(bridge.echo, "Tape Echo");
    SaverTaggerKit::picture("saver_faces", 98, 84, {main, named, empty, bare});
}

// The format menu lists the parameter's values from its minimum to its maximum and checks the
// bridge's save format (not the parameter); the choice goes to the parameter and the bridge. Without
// a format parameter the right button acts as the left one.
BOOST_AUTO_TEST_CASE(the_format_menu) {
    SaverDesk desk;
    SaverBridge& bridge = desk.saverBridge;
    PX_View_Interface* provider = desk.viewMan->getViewInterface();
    PX_View_PresetSaver* main = desk.saver();
    desk.press(main, kRight);
    BOOST_TEST(desk.menuTexts() == (std::vector<std::string>{"native", "pxt", "pxt extended"}),
               boost::test_tools::per_element());
    BOOST_TEST(main->getPort(1)->parameter == bridge.info(bridge.pForm)); // looked up and connected
    BOOST_TEST((desk.menuFlags("pxt") & PX_MenuFlag::kChecked) != 0);
    provider->setSaveFormat(2); // PForm still holds 1
    desk.press(main, kRight);
    BOOST_TEST((desk.menuFlags("pxt extended") & PX_MenuFlag::kChecked) != 0);
    BOOST_TEST((desk.menuFlags("pxt") & PX_MenuFlag::kChecked) == 0);

    PX_Test::LogCapture log;
    desk.press(main, kRight, "native");
    BOOST_TEST(bridge.value(bridge.pForm) == 0.0f);
    BOOST_TEST(provider->getSaveFormat() == 0);
    BOOST_TEST(log.contains("menuCommand_FirstFormat -> 0"));
    BOOST_TEST(log.contains("menuCommand_FirstFormat ParameterValueSet -> 0.00"));

    // A format parameter of another range: item n is the minimum + n.
    const int32_t formats =
        bridge.addParameter(bridge.core, ParameterInfo("Fmt", "Format", k_integer, 2, 4, 2, ""));
    bridge.setValueTexts(formats, {"two", "three", "four"});
    SaverTaggerKit::bind(main, 1, bridge, formats);
    desk.press(main, kRight, "three");
    BOOST_TEST(bridge.value(formats) == 3.0f);
    BOOST_TEST(provider->getSaveFormat() == 3);

    // The tag pane's item follows the pane.
    auto* tags = desk.make<PX_View_Pane>("Pane", {300, 300, 100, 100});
    tags->setName("TagPane");
    tags->setVisible(false, -1, false);
    desk.press(main, kRight, "Tag this patch");
    BOOST_TEST(desk.menuTexts().back() == "Tag this patch");
    BOOST_TEST(tags->isVisible(false));
    desk.press(main, kRight, "close Tags");
    BOOST_TEST(desk.menuTexts().back() == "close Tags");
    BOOST_TEST(!tags->isVisible(false));

    // No format parameter anywhere: the right button opens the save dialog, as the left one does.
    SaverTaggerKit::Desk bare(&desk.plainBridge);
    bare.open();
    auto* lone = bare.make<PX_View_PresetSaver>("PresetSaver", {0, 0, 26, 12});
    bare.choose("");
    lone->mouseDown({1, 1}, kRight);
    lone->mouseDown({1, 1}, 0);
    BOOST_TEST(bare.menuTexts().empty());
    BOOST_TEST(bare.vm->dialogs == (std::vector<std::string>{"(main)", "(main)"}),
               boost::test_tools::per_element());
}

// A click on the main saver opens the save dialog; Alt saves the current preset in place and then
// steps back with Ctrl or on with Shift. Without a current preset (none, empty, or the library's
// placeholder "...") nothing is written: the save dialog opens instead.
BOOST_AUTO_TEST_CASE(quick_save_and_stepping) {
    const struct {
        const char* current;
        int32_t modifiers;
        std::vector<std::string> calls;
        std::vector<std::string> dialogs;
    } cases[] = {
        {"Song", 0, {}, {"(main)"}},
        {"Song", kAlt, {"save Song (main) overwrite"}, {}},
        {"Song", kAlt | kCtrl, {"save Song (main) overwrite", "previous"}, {}},
        {"Song", kAlt | kShift, {"save Song (main) overwrite", "next"}, {}},
        {nullptr, kAlt | kShift, {}, {"(main)"}},
        {"", kAlt, {}, {"(main)"}},
        {"...", kAlt | kCtrl, {}, {"(main)"}},
    };
    for (const auto& c : cases) {
        SaverDesk desk;
        PX_View_PresetSaver* main = desk.saver();
        desk.saverBridge.current = c.current;
        desk.press(main, c.modifiers);
        BOOST_TEST(desk.saverBridge.calls == c.calls, boost::test_tools::per_element());
        BOOST_TEST(desk.vm->dialogs == c.dialogs, boost::test_tools::per_element());
    }
}

// The module menu: copy, paste (only for the same type), save (with the dialog of the list).
BOOST_AUTO_TEST_CASE(the_module_menu) {
    SaverDesk desk;
    SaverBridge& bridge = desk.saverBridge;
    PX_View_PresetSaver* osc1 = desk.saver(bridge.osc1);
    PX_View_PresetSaver* osc2 = desk.saver(bridge.osc2);
    PX_View_PresetSaver* echo = desk.saver(bridge.echo);
    desk.press(osc2, kRight);
    BOOST_TEST(desk.menuTexts() == (std::vector<std::string>{"copy", "save Osc2 settings"}),
               boost::test_tools::per_element());
    // Without a browser in the skin, a left click opens the same menu.
    desk.press(osc1, 0, "copy");
    BOOST_TEST(desk.menuTexts() == (std::vector<std::string>{"copy", "save Osc1 settings"}),
               boost::test_tools::per_element());
    desk.press(osc2, kRight, "paste");
    BOOST_TEST(desk.menuTexts() == (std::vector<std::string>{"copy", "paste", "save Osc2 settings"}),
               boost::test_tools::per_element());
    BOOST_TEST(bridge.calls.back() == "refresh");
    desk.press(echo, kRight, "save Echo settings");
    BOOST_TEST(desk.menuTexts() == (std::vector<std::string>{"copy", "save Echo settings"}),
               boost::test_tools::per_element());
    BOOST_TEST(desk.vm->dialogs == (std::vector<std::string>{"Echo"}), boost::test_tools::per_element());
}

// Copy and paste between savers of one module type: exactly the last copied text (grown, shrunk and
// grown again), the copied name shown, an undo step; refused across types, and from a saver
// without a list (which no earlier copy's type vouches for).
BOOST_AUTO_TEST_CASE(copy_and_paste_within_one_editor) {
    SaverDesk desk;
    SaverBridge& bridge = desk.saverBridge;
    PX_View_PresetSaver* osc1 = desk.saver(bridge.osc1);
    PX_View_PresetSaver* osc2 = desk.saver(bridge.osc2);
    PX_View_PresetSaver* echo = desk.saver(bridge.echo);
    PX_View_PresetSaver* main = desk.saver();
    bridge.arriveText(bridge.osc1, "Warm Saw");

    for (const std::string& state : {std::string(300, 'A'), std::string("short"), std::string(120, 'c')}) {
        bridge.states["Osc1"] = state;
        osc1->copy();
        BOOST_TEST(PX_View_PresetSaver::getCopiedState() == state);
        BOOST_TEST(std::string(PX_View_PresetSaver::getCopiedType()) == "Osc");
        bridge.calls.clear();
        osc2->paste();
        BOOST_TEST(bridge.calls == (std::vector<std::string>{"apply Osc2 " + state, "refresh"}),
                   boost::test_tools::per_element());
    }
    BOOST_TEST(bridge.blockText(bridge.osc2) == "Warm Saw");
    BOOST_TEST(std::string(osc2->getDisplayText()) == "Warm Saw");
    BOOST_TEST(desk.viewMan->getUndoGroupCount() + (desk.viewMan->getOpenUndoGroup() ? 1 : 0) >= 1);

    PX_Test::LogCapture log;
    bridge.calls.clear();
    BOOST_TEST(!echo->canPaste());
    echo->paste();
    BOOST_TEST(bridge.calls.empty());
    BOOST_TEST(log.contains("Echo is not Osc"));

    main->copy();
    BOOST_TEST(log.contains("can't copy NULL for ModuleName"));
    BOOST_TEST(!osc2->canPaste());
    BOOST_TEST(!main->canPaste());
    BOOST_TEST(log.contains("ModuleName = NULL"));
}

// The buffer is the process's: a saver of a second editor pastes what the first copied, and it
// lives until the last saver goes.
BOOST_AUTO_TEST_CASE(copy_and_paste_across_two_editors) {
    auto first = std::make_unique<SaverDesk>();
    auto second = std::make_unique<SaverDesk>();
    const int32_t saversBefore = PX_View_PresetSaver::getNumSavers();
    PX_View_PresetSaver* from = first->saver(first->saverBridge.osc1);
    PX_View_PresetSaver* to = second->saver(second->saverBridge.osc2);
    PX_View_PresetSaver* other = second->saver(second->saverBridge.echo);
    BOOST_TEST(PX_View_PresetSaver::getNumSavers() == saversBefore + 3);
    first->saverBridge.states["Osc1"] = "#cm=Osc1\nfrom the first editor\n";
    from->copy();
    first.reset();
    second->saverBridge.calls.clear();
    BOOST_TEST(PX_View_PresetSaver::getCopiedState() == "#cm=Osc1\nfrom the first editor\n");
    to->paste();
    BOOST_TEST(second->saverBridge.calls.front() == "apply Osc2 #cm=Osc1\nfrom the first editor\n");
    other->paste();
    BOOST_TEST(second->saverBridge.calls.size() == 2u); // the paste and the refresh
    second.reset();
    BOOST_TEST(saversBefore == 0);
    BOOST_TEST(PX_View_PresetSaver::getNumSavers() == 0);
    BOOST_TEST(PX_View_PresetSaver::getCopiedState().empty());
    BOOST_TEST(std::string(PX_View_PresetSaver::getCopiedType()).empty());
}

// A left click on a module saver retargets the browser of the skin: the manager, the selector
// (linked to the saver) and the label take the list; the client pane opens, stays open while the
// browser switches lists and closes on a second click on the same saver.
BOOST_AUTO_TEST_CASE(retargeting_the_browser) {
    SaverDesk desk;
    SaverBridge& bridge = desk.saverBridge;
    auto* pane = desk.make<PX_View_Pane>("Pane", {200, 200, 300, 300});
    pane->setName("browser");
    pane->setVisible(false, -1, false);
    auto* manager = new Manager(desk.viewMan.get(), "_PresetFolders");
    auto* selector = new Selector(desk.viewMan.get(), "_ModulePresets");
    pane->addControl(manager, -1, false);
    pane->addControl(selector, -1, false);
    auto* label = desk.make<PX_View_Label>("Label", {10, 100, 100, 12});
    label->setName("_PresetType");
    PX_View_PresetSaver* osc1 = desk.saver(bridge.osc1, {10, 10, 60, 16});
    PX_View_PresetSaver* echo = desk.saver(bridge.echo, {10, 40, 60, 16});
    osc1->setProperty("clientpane", 1, "browser");
    echo->setProperty("clientpane", 1, "browser");
    BOOST_TEST(osc1->getClientPane() == pane);

    const struct {
        PX_View_PresetSaver* saver;
        const char* list;
        bool open;
    } steps[] = {{osc1, "Osc1", true}, {echo, "Echo", true}, {echo, "Echo", false}, {echo, "Echo", true}};
    for (const auto& step : steps) {
        desk.press(step.saver, 0);
        BOOST_TEST(desk.menuTexts().empty());
        BOOST_TEST(text(manager->getListName()) == step.list);
        BOOST_TEST(text(selector->getListName()) == step.list);
        BOOST_TEST(selector->getLinkedControl() == step.saver);
        BOOST_TEST(std::string(label->getText()) == step.list);
        BOOST_TEST(pane->isVisible(false) == step.open);
    }
    // The right button keeps to the module menu.
    desk.press(osc1, kRight);
    BOOST_TEST(desk.menuTexts().front() == "copy");
}

// Controls found by name are used only when they are of the expected type: a label named
// "_PresetFolders" is no browser (logged; the module menu opens), a pane named "_ModulePresets"
// is skipped while the manager is still retargeted.
BOOST_AUTO_TEST_CASE(controls_of_another_type_are_left_alone) {
    SaverDesk desk;
    SaverBridge& bridge = desk.saverBridge;
    auto* impostor = desk.make<PX_View_Label>("Label", {10, 100, 100, 12});
    impostor->setName("_PresetFolders");
    PX_View_PresetSaver* osc1 = desk.saver(bridge.osc1);
    PX_Test::LogCapture log;
    desk.press(osc1, 0);
    BOOST_TEST(log.contains("'_PresetFolders' is no preset manager"));
    BOOST_TEST(desk.menuTexts().front() == "copy");
    BOOST_TEST(std::string(impostor->getText()) != "Osc1");

    impostor->setName("impostor");
    auto* manager = new Manager(desk.viewMan.get(), "_PresetFolders");
    desk.root->addControl(manager, -1, false);
    auto* pane = desk.make<PX_View_Pane>("Pane", {300, 300, 50, 50});
    pane->setName("_ModulePresets");
    auto* notALabel = desk.make<PX_View_Pane>("Pane", {300, 400, 50, 50});
    notALabel->setName("_PresetType");
    desk.press(osc1, 0);
    BOOST_TEST(desk.menuTexts().empty());
    BOOST_TEST(text(manager->getListName()) == "Osc1");
    BOOST_TEST(log.contains("'_ModulePresets' is no preset selector"));
    BOOST_TEST(log.contains("'_PresetType' is no label"));
}

// The client pane: attached through the design menu (message 43 collects the panes), written as
// a skin line, read back by name, forgotten when it goes.
BOOST_AUTO_TEST_CASE(the_client_pane) {
    SaverDesk desk;
    SaverBridge& bridge = desk.saverBridge;
    auto* pane = desk.make<PX_View_Pane>("Pane", {200, 200, 100, 100});
    pane->setName("browser");
    PX_View_PresetSaver* saver = desk.saver(bridge.echo);
    saver->setName("echoSaver");
    PX_Test::LogCapture log;
    desk.choose("browser");
    saver->buildEditMenu({0, 0});
    BOOST_TEST(saver->getClientPane() == pane);
    BOOST_TEST(desk.menuTexts().front() == "echoSaver");
    BOOST_TEST(log.contains("adding clientPane to echoSaver"));
    BOOST_TEST(log.contains("done adding clientPane to echoSaver"));

    const std::string written = ContainerKit::written(saver);
    BOOST_TEST(ContainerKit::has(written,
                                 "\nPROPERTY control='echoSaver' name='clientpane' id='1' value='browser'"));
    {
        SaverDesk fresh;
        auto* freshPane = fresh.make<PX_View_Pane>("Pane", {200, 200, 100, 100});
        freshPane->setName("browser");
        BOOST_TEST_REQUIRE(
            fresh.viewMan->parseSkin(written.data(), static_cast<int32_t>(written.size()), true));
        auto* copy = dynamic_cast<PX_View_PresetSaver*>(fresh.root->findByName32("echoSaver"));
        BOOST_TEST_REQUIRE(copy);
        BOOST_TEST(copy->getClientPane() == freshPane);
        BOOST_TEST(text(copy->getListName()) == "Echo");
        BOOST_TEST(ContainerKit::written(copy) == written);
    }
    saver->setProperty("clientpane", 1, "nobody");
    BOOST_TEST(saver->getClientPane() == nullptr);
    saver->setProperty("clientpane", 1, "browser");

    pane->setDisposed(true); // deleted in design mode: kept for its undo step
    BOOST_TEST(saver->getClientPane() == nullptr);
    saver->setProperty("clientpane", 1, "browser");
    pane->unlink();
    delete pane; // message 31
    BOOST_TEST(saver->getClientPane() == nullptr);
    desk.press(saver, 0);
    BOOST_TEST(!ContainerKit::has(ContainerKit::written(saver), "clientpane"));
}

BOOST_AUTO_TEST_SUITE_END()
