/*
 * Drives the MIDI assignment table through its mouse handlers, popups, properties and messages.
 * Each test checks what the table changes in the shared assignment map and what it sends to the
 * "Preferences" side. The Table fixture places one table at (10, 10) with a fixed column layout
 * and turns a column and row into a point five pixels inside that cell. Most tests fill the map
 * with fiveAssignments, prepare a menu answer with choose, press a cell, then read the map entries
 * and the recorded messages. The last test runs over the real editor core, where the answer comes
 * back through the bridge's poll and a file on disk.
 */
#include "PX_View/panels/PX_View_MidiAssignMenu.h"

#include "tests/bridge/BridgeKit.h"
#include "tests/panels/PanelKit.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace {

using PanelKit::Desk;

// The table at (10, 10) with a compact layout: columns at 60 (parameter), 190 (channel), 240
// (controller), 290 (mode), 370 (type), 470 (delete), 490.8 (scroll bar); rows from y 30 every
// 15.8 pixels (10.8 high), six of them; the buttons at y 139.8.
struct Table : Desk {
    explicit Table(GuiKit::FakeBridge* over = nullptr) : Desk(over) {
        // The size test shows the bounds become 500 by 145 once the layout below applies, so
        // cell() and pressAdd() rely only on the position (10, 10) given here.
        table = make<PX_View_MidiAssignMenu>("MidiAssignMenu", {10, 10, 430, 12});
        const char* layout[][2] = {{"widthParamName", "120"},   {"widthChannel", "40"},
                                   {"widthControllerNr", "40"}, {"widthMode", "70"},
                                   {"widthResolution", "90"},   {"headerOffsetY", "20"},
                                   {"maxDisplayedRows", "6"}};
        // headerOffsetY 20 is the 20.0f that cell() adds to every row, so the two must change
        // together.
        for (const auto& p : layout) table->setProperty(p[0], 0, p[1]);
    }
    // Five assignments of controllers 10 to 14, channel 1, mode "normal", type "Continuous7bit".
    void fiveAssignments() {
        const int32_t parameters[] = {standardBridge().mode, standardBridge().bits, standardBridge().wide,
                                      standardBridge().steps, standardBridge().echoTime};
        for (int32_t i = 0; i < 5; ++i) {
            // By the later expectations these are channel 1, mode 1 ("normal") and type 2
            // ("Continuous7bit"); row i holds controller 10 + i, so rows 0 to 4 hold controllers
            // 10 to 14.
            const MidiAssignEntry entry{1, static_cast<uint8_t>(10 + i), parameters[i], 1, 0, 2, 1, 0};
            map()->addAssign(entry);
        }
    }
    StandardKit::Bridge& standardBridge() { return panelBridge; }
    PX_Point cell(PX_View_MidiAssignMenu::Column column, int32_t row) const {
        // Worked example: row 1 gives y = 10 + 20 + 1 * 15.8 + 5 = 50.8, five pixels into the
        // 10.8-high row; x likewise adds the table's origin and five pixels into the column.
        return {10.0f + table->getColumnX(column) + 5.0f,
                10.0f + 20.0f + static_cast<float>(row) * 15.8f + 5.0f};
    }
    // Always button 0; the result tells whether the table took the press, which the drag test
    // checks before dragging.
    bool press(PX_Point at) { return table->mouseDown(at, 0); }
    void pressAdd() {
        // The add button's rectangle is relative to the table, so the table's origin (10, 10) is
        // added, as in cell().
        press({10.0f + table->getAddButton().x + 5.0f, 10.0f + table->getAddButton().y + 5.0f});
    }
    std::vector<int32_t> controllers() {
        std::vector<int32_t> list;
        // Controllers are read in map order, so a delete test can tell which row went.
        for (int32_t i = 0; i < map()->getNumberOfMIDIassigns(); ++i)
            list.push_back(map()->getEntries()[i].controller);
        return list;
    }

    PX_View_MidiAssignMenu* table = nullptr;
};

} // namespace

BOOST_AUTO_TEST_SUITE(MidiAssignMenu)

BOOST_AUTO_TEST_CASE(module_names_sort_numbered_names_by_number) {
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    // Besides numbered names ordering by number, "Tap" before "Tape" and "B" before "Ab" require
    // that a shorter name comes first; equal names are less in neither order.
    const Case cases[] = {{"Osc2", "Osc10", true}, {"Osc10", "Osc2", false}, {"Osc1", "Osc2", true},
                          {"Echo", "Tape", true},  {"Tape", "Echo", false},  {"Tap", "Tape", true},
                          {"Tape", "Tape", false}, {"B", "Ab", true}};
    for (const Case& c : cases)
        BOOST_TEST(PX_View_MidiAssignMenu::moduleNameLess(c.a, c.b) == c.less, c.a << " < " << c.b);
}

BOOST_AUTO_TEST_CASE(the_parameter_list_holds_editable_published_parameters_by_long_name) {
    Table t;
    std::vector<std::string> names;
    for (const ParameterInfo* info : t.table->getParameterList()) names.push_back(info->longName);
    // Texts, meters, data blocks and the hidden parameter (flag 0x400) are left out.
    const std::vector<std::string> expected = {"Bits",  "Echo Time", "GUI Scale",
                                               "Steps", "Tape Mode", "Wide"};
    // The expected list is alphabetical by long name, whatever module each parameter belongs to.
    BOOST_TEST(names == expected, boost::test_tools::per_element());
    const std::vector<std::string> modules = {"Echo: Echo", "PCore: Core", "Tape: Tape Machine"};
    // Each module appears as its short name, a colon, then its long name: the same text the
    // parameter menu uses for its submenu headers.
    BOOST_TEST(t.table->getModuleNames() == modules, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(one_module_offers_its_parameters_directly_two_modules_in_submenus) {
    {
        Table t;
        t.fiveAssignments();
        // Row 4 holds echoTime, so the menu should mark Echo Time as the row's parameter.
        t.press(t.cell(PX_View_MidiAssignMenu::kParameter, 4));
        const auto& items = t.vm->items;
        // Nine items: a header per module, each followed by its parameters: one under Echo, one
        // under PCore and four under Tape, as the checked indexes bear out.
        BOOST_TEST_REQUIRE(items.size() == 9u);
        BOOST_TEST(items[0].text == "Echo: Echo");
        BOOST_TEST(items[0].flags == PX_MenuFlag::kSubMenu);
        BOOST_TEST(items[1].text == "Echo Time");
        BOOST_TEST(items[1].parent == 1);
        // The value packs the parameter id above bit 16 with 6 in the low bits, the same packing
        // the integration test builds from kParameterKind.
        BOOST_TEST(items[1].value == (t.standardBridge().echoTime << 16) + 6);
        // The row's own parameter is checked.
        BOOST_TEST(items[1].flags == (PX_MenuFlag::kCheckable | PX_MenuFlag::kChecked));
        BOOST_TEST(items[2].text == "PCore: Core");
        BOOST_TEST(items[4].text == "Tape: Tape Machine");
        BOOST_TEST(items[5].flags == PX_MenuFlag::kCheckable);
        // With more than one module, the row's text is drawn as the module name, a colon, then the
        // parameter name.
        const auto texts = PanelKit::drawnTexts({t.table});
        BOOST_TEST((std::find(texts.begin(), texts.end(), "Tape: Tape Machine:Tape Mode") != texts.end()));
    }
    // This bridge holds a single module, so the menu should list its parameters with no submenu
    // and the row should draw the bare name.
    PanelKit::Sending<GuiKit::FakeBridge> bridge;
    const int32_t synth = bridge.addModule("Synth", "Synth");
    const int32_t cutoff = bridge.addParameter(synth, ParameterInfo("Cut", "Cutoff", k_float, 0, 1, 0, ""));
    bridge.addParameter(synth, ParameterInfo("Res", "Resonance", k_float, 0, 1, 0, ""));
    Table t(&bridge);
    t.map()->addAssign({1, 7, cutoff, 1, 0, 2, 1, 0});
    t.press(t.cell(PX_View_MidiAssignMenu::kParameter, 0));
    const std::vector<std::string> direct = {"Cutoff", "Resonance"};
    BOOST_TEST(t.menuTexts() == direct, boost::test_tools::per_element());
    const auto texts = PanelKit::drawnTexts({t.table});
    BOOST_TEST((std::find(texts.begin(), texts.end(), "Cutoff") != texts.end()));
}

BOOST_AUTO_TEST_CASE(a_parameter_chosen_in_the_new_row_is_added_at_once_with_the_defaults) {
    Table t;
    // With no assignments the new row is row 0, so its parameter cell is cell(kParameter, 0).
    t.pressAdd();
    BOOST_TEST(t.table->isNewRowShown());
    t.choose("Echo Time");
    t.press(t.cell(PX_View_MidiAssignMenu::kParameter, 0));
    // The new row offers "selected" and "fineSelected" too, neither checked.
    BOOST_TEST(t.vm->items.back().text == "fineSelected");
    BOOST_TEST_REQUIRE(t.panelBridge.sent.size() == 1u);
    const PanelKit::Sent& sent = t.panelBridge.sent[0];
    BOOST_TEST(sent.to == "Preferences");
    BOOST_TEST(sent.subject == "ADD_MIDI_ASSIGN");
    // An add's body is channel:controller=module:parameter, then mode and type with the new row's
    // defaults, and after // the text the row displays.
    BOOST_TEST(sent.body == "1:1=Echo:Time, normal, 0, Continuous7bit, No //Echo: Echo:Echo Time\n");
    BOOST_TEST(!t.table->isNewRowShown());

    // "selected" assigns no parameter (none, not the core's first parameter) and the new row's
    // mode comes back to "normal".
    t.pressAdd();
    t.choose("selected");
    t.press(t.cell(PX_View_MidiAssignMenu::kParameter, 0));
    BOOST_TEST_REQUIRE(t.panelBridge.sent.size() == 2u);
    // "none" takes the place of module and parameter, and the text after // says there is no
    // parameter.
    BOOST_TEST(t.panelBridge.sent[1].body == "1:1=none, selected, 0, Continuous7bit, No //no parameter\n");
    BOOST_TEST(t.table->getNewRow().mode == 1);
    BOOST_TEST(t.table->getNewRow().parameter == -1);
}

BOOST_AUTO_TEST_CASE(dragging_the_channel_up_17_pixels_raises_it_by_two_and_sends_once_on_release) {
    Table t;
    t.fiveAssignments();
    const PX_Point at = t.cell(PX_View_MidiAssignMenu::kChannel, 1);
    BOOST_TEST(t.press(at));
    // Eight pixels is under one step, so the channel stays put while the distance is kept.
    t.table->mouseDrag({at.x, at.y - 8.0f}); // less than a step: accumulates
    t.table->mouseDrag({at.x, at.y - 17.0f});
    // Distances count from the press: 17 and 25.5 pixels give +2 and +3, one step per 8.5 pixels,
    // so channel 1 becomes 3, then 4.
    BOOST_TEST(t.map()->getEntries()[1].channel == 3);
    t.table->mouseDrag({at.x, at.y - 25.5f});
    BOOST_TEST(t.map()->getEntries()[1].channel == 4);
    // Dragging edits only the local map; the single change message waits for the release.
    BOOST_TEST(t.panelBridge.sent.empty());
    t.table->mouseUp(at);
    BOOST_TEST_REQUIRE(t.panelBridge.sent.size() == 1u);
    BOOST_TEST(t.panelBridge.sent[0].subject == "SINGLE_MIDI_ASSIGN_CHANGED");
    // A change's body starts with the row index and an arrow: "1->4" is row 1, now on channel 4,
    // followed by its controller 11.
    BOOST_TEST(t.panelBridge.sent[0].body ==
               "1->4:11=Tape:Bits, normal, 0, Continuous7bit, No //Tape: Tape Machine:Bits\n");

    // The controller steps every 7 pixels and stops at 127; dragging down lowers it.
    const PX_Point controller = t.cell(PX_View_MidiAssignMenu::kController, 0);
    t.press(controller);
    // Seven thousand pixels is far past the 117 steps from 10 to 127, so this checks the upper
    // clamp; the downward drag checks that the lowest value reached is 1.
    t.table->mouseDrag({controller.x, controller.y - 7000.0f});
    BOOST_TEST(t.map()->getEntries()[0].controller == 127);
    t.table->mouseDrag({controller.x, controller.y + 7000.0f});
    BOOST_TEST(t.map()->getEntries()[0].controller == 1);
}

BOOST_AUTO_TEST_CASE(deleting_row_three_of_five_removes_that_row_and_names_its_index) {
    Table t;
    t.fiveAssignments();
    // Row 2 holds controller 12.
    t.press(t.cell(PX_View_MidiAssignMenu::kDelete, 2));
    BOOST_TEST_REQUIRE(t.panelBridge.sent.size() == 1u);
    BOOST_TEST(t.panelBridge.sent[0].subject == "SINGLE_MIDI_ASSIGN_DELETED");
    // The body is only the deleted row's index.
    BOOST_TEST(t.panelBridge.sent[0].body == "2");
    // The clicked row went, not the last one: a second delete before the reload names the row
    // the audio side has at that index too.
    BOOST_TEST(t.controllers() == (std::vector<int32_t>{10, 11, 13, 14}), boost::test_tools::per_element());
    t.press(t.cell(PX_View_MidiAssignMenu::kDelete, 2));
    // After the first delete, row 2 holds controller 13, so the same index again names the next
    // row.
    BOOST_TEST(t.panelBridge.sent.back().body == "2");
    BOOST_TEST(t.controllers() == (std::vector<int32_t>{10, 11, 14}), boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(mode_and_type_popups_offer_what_the_row_may_take) {
    Table t;
    t.fiveAssignments();
    t.map()->getEntries()[3].mode = MidiAssignMap::kModeSelected;
    t.press(t.cell(PX_View_MidiAssignMenu::kMode, 3));
    // A row in "selected" mode is offered only "selected".
    BOOST_TEST(t.menuTexts() == (std::vector<std::string>{"selected"}), boost::test_tools::per_element());
    t.vm->items.clear();
    t.choose("fine");
    t.press(t.cell(PX_View_MidiAssignMenu::kMode, 0));
    BOOST_TEST(t.menuTexts() == (std::vector<std::string>{"normal", "integer", "fine"}),
               boost::test_tools::per_element());
    BOOST_TEST(t.vm->items[0].value == 0x30005);
    // Choosing "fine" leaves row 0 in mode 3 and sends a change naming row 0, channel 1 and
    // controller 10.
    BOOST_TEST(t.map()->getEntries()[0].mode == 3);
    BOOST_TEST(t.panelBridge.sent.back().body.rfind("0->1:10=Tape:Mode, fine,", 0) == 0);
    // The setup flag for extended modes adds "octaves" and "semitone".
    t.vm->setExtendedMidiModes(true);
    t.vm->items.clear();
    t.choose("");
    t.press(t.cell(PX_View_MidiAssignMenu::kMode, 0));
    // Five modes now: the three above plus "octaves" and "semitone".
    BOOST_TEST(t.menuTexts().size() == 5u);
    t.vm->items.clear();
    t.choose("Encoder64");
    t.press(t.cell(PX_View_MidiAssignMenu::kType, 4));
    // Row 4's type popup offers four types, and choosing "Encoder64" sets the row's type to 1.
    BOOST_TEST(t.menuTexts().size() == 4u);
    BOOST_TEST(t.vm->items[0].value == 0x40005);
    BOOST_TEST(t.map()->getEntries()[4].type == 1);
}

BOOST_AUTO_TEST_CASE(the_audio_sides_counter_reloads_the_map_once_per_new_value) {
    Table t;
    PX_Test::LogCapture log;
    t.table->receiveCom("MIDI_ASSIGN_MAP_CHANGED", "7");
    // The same counter again is not new, so only the first message reloads.
    t.table->receiveCom("MIDI_ASSIGN_MAP_CHANGED", "7");
    BOOST_TEST(t.vm->reloads == 1);
    // A counter that does not parse is logged and ignored.
    t.table->receiveCom("MIDI_ASSIGN_MAP_CHANGED", "x7");
    BOOST_TEST(t.vm->reloads == 1);
    BOOST_TEST(log.contains("format error.. will not do anything"));
    BOOST_TEST(log.contains("PX_View_MidiAssignMenu::receiveCom: MIDI_ASSIGN_MAP_CHANGED 7"));
    // Other subjects leave the map alone.
    t.table->receiveCom("OTHER", "8");
    BOOST_TEST(t.vm->reloads == 1);

    // The bridge hands the audio side's answer to the control named exactly "MidiAssignMenu".
    t.table->setName("MidiAssignMenu");
    // The bridge routes by control name, hence the setName just above.
    t.panelBridge.deliver("MidiAssignMenu", "MIDI_ASSIGN_MAP_CHANGED", "8");
    BOOST_TEST(t.vm->reloads == 2);

    // The poll: every 25th timer call while shown compares the process-wide counter.
    const int32_t before = t.vm->reloads;
    for (int32_t i = 0; i < 25; ++i) t.table->timer();
    // If the process-wide counter still equals 8, the last value heard, the poll finds nothing
    // new; otherwise it reloads once, and the next 50 calls, seeing the same counter, add nothing.
    BOOST_TEST(t.vm->reloads == before + (MidiAssignMap::getChangeCount() != 8 ? 1 : 0));
    for (int32_t i = 0; i < 50; ++i) t.table->timer();
    BOOST_TEST(t.vm->reloads == before + (MidiAssignMap::getChangeCount() != 8 ? 1 : 0));
}

BOOST_AUTO_TEST_CASE(the_size_follows_the_layout_and_skin_values_keep_to_their_ranges) {
    Table t;
    BOOST_TEST(t.table->getBounds().w == 500.0f);
    BOOST_TEST(t.table->getBounds().h == 145.0f);
    t.table->setProperty("maxDisplayedRows", 0, "0");
    t.table->setProperty("gapYRow", 0, "0");
    // Zero rows and a zero gap are raised to 1, keeping the row pitch positive; 500 rows are held
    // to 70 further down.
    BOOST_TEST(t.table->maxDisplayedRows == 1);
    BOOST_TEST(t.table->gapYRow == 1.0f);
    BOOST_TEST(t.table->getRowPitch() > 0.0f);
    // No assignments and no new row: the scroll bar draws without dividing by zero rows.
    PX_AGG_Context context(600, 600);
    // An empty map with no new row must still draw.
    t.table->draw(&context);
    t.table->setProperty("maxDisplayedRows", 0, "500");
    BOOST_TEST(t.table->maxDisplayedRows == 70);
}

BOOST_AUTO_TEST_CASE(the_confirmation_pane_is_shown_by_delete_all_and_forgotten_when_it_goes) {
    Table t;
    auto* pane = t.make<PX_View_Pane>("Pane", {300, 300, 100, 50});
    pane->setName("confirm");
    pane->setVisible(false, -1, false);
    PX_Test::LogCapture log;
    t.table->setProperty("deleteAllPane", 1, "missing");
    // Naming a pane that does not exist is logged.
    BOOST_TEST(log.contains("WOOOPS... MidiAssignMenu"));
    t.table->setProperty("deleteAllPane", 1, "confirm");
    BOOST_TEST(t.table->getDeleteAllPane() == pane);
    const PX_Rect button = t.table->getDeleteAllButton();
    const PX_Point at{10.0f + button.x + 3.0f, 10.0f + button.y + 3.0f};
    t.press(at);
    // Delete-all with an empty map shows no confirmation.
    BOOST_TEST(!pane->isVisible(false)); // nothing to delete
    t.fiveAssignments();
    t.press(at);
    BOOST_TEST(pane->isVisible(false));
    const std::string skin = ContainerKit::written(t.table);
    // The written skin keeps the pane by name under id 1, so a reload can look it up again.
    BOOST_TEST(skin.find("name='deleteAllPane' id='1' value='confirm'") != std::string::npos);
    // The design menu's "Attach Pane" lists the panes; the chosen one becomes the confirmation pane.
    t.table->setProperty("deleteAllPane", 1, "missing");
    t.choose("confirm");
    t.table->buildEditMenu({}, true);
    // Choosing "confirm" in the design menu attaches that pane even after the unknown name was
    // set.
    BOOST_TEST(t.table->getDeleteAllPane() == pane);
    // A control that goes tells every object (message 31 from itself).
    t.table->receive(pane, PX_ViewMsg::kControlGoing, 0, pane);
    // The pointer is dropped, so the table never touches a pane that is gone.
    BOOST_TEST(t.table->getDeleteAllPane() == nullptr);
}

BOOST_AUTO_TEST_CASE(a_table_of_five_assignments_is_drawn_as_pinned) {
    Table t;
    t.table->setColour(t.colour("cellBG", 0x303840FFu), 0);
    t.table->setColour(t.colour("rowText", 0xE0E0E0FFu), 2);
    t.table->setColour(t.colour("newBG", 0x808890FFu), 3);
    t.table->setColour(t.colour("handle", 0xC08030FFu), 8);
    t.table->setColour(t.colour("titles", 0x202020FFu), 9);
    t.fiveAssignments();
    t.map()->getEntries()[2].mode = MidiAssignMap::kModeFineSelected;
    // With the add pressed next, the picture holds five rows, one in fineSelected mode, a current
    // row and the new row.
    t.press(t.cell(PX_View_MidiAssignMenu::kType, 1)); // row 2 becomes the current row
    t.pressAdd();
    StandardKit::picture("midi_assign_table", 520, 170, {t.table});
}

// Over the product's core: the table's edits reach the audio side's preferences, which change
// its map and the assignment file and answer with the change counter; the bridge's poll hands
// the answer to the table, which reloads the editor's copy from the file.
BOOST_AUTO_TEST_CASE(edits_reach_the_audio_side_and_its_answer_reloads_the_map) {
    // The assignment file is written under this temporary home and read back below.
    PX_Test::TempHome home;
    BridgeKit::Editor editor;
    PX_ViewMan& viewMan = *editor.viewMan;
    viewMan.setPluginInfo(editor.core->getPluginInfo());
    viewMan.registerBuiltIns();
    const PX_Rect area{0, 0, 600, 400};
    PX_ViewControl* root = viewMan.createControl("Pane", &area);
    root->setEditMode(false, false);
    // Registered so that messages and lookups by name reach the root and its table.
    viewMan.registerControl(root, false);
    auto* table = dynamic_cast<PX_View_MidiAssignMenu*>(viewMan.createControl("MidiAssignMenu", nullptr));
    BOOST_TEST_REQUIRE(table != nullptr);
    // This is the name the bridge hands the audio side's answers to.
    table->setName("MidiAssignMenu");
    table->setEditMode(false, false);
    root->addControl(table, -1, false);
    MidiAssignMap* editorMap = viewMan.getPreferenceStore()->getMidiAssignMap();
    // The core may already hold assignments, so the new row appears at index before.
    const int32_t before = editorMap->getNumberOfMIDIassigns();

    const ParameterInfo* gain = editor.bridge->findParameter("Marlo", "ingain");
    BOOST_TEST_REQUIRE(gain != nullptr);
    // The add button shows the new row below the existing rows.
    table->mouseDown({table->getBounds().x + table->getAddButton().x + 3.0f,
                      table->getBounds().y + table->getAddButton().y + 3.0f},
                     0);
    table->mouseDown({table->getBounds().x + table->getColumnX(PX_View_MidiAssignMenu::kChannel) + 3.0f,
                      table->getBounds().y + table->headerOffsetY +
                          static_cast<float>(before) * table->getRowPitch() + 3.0f},
                     0); // the new row becomes the current row
    PX_MenuItem chosen;
    // This is the item the parameter popup would hand back: the id packed with the kind, and the
    // parameter as its target.
    chosen.value = (gain->ParamID << 16) + PX_View_MidiAssignMenu::kParameterKind;
    chosen.target = const_cast<ParameterInfo*>(gain);
    // Ends the press on the channel cell, leaving only the menu command to act.
    table->mouseUp({});
    BOOST_TEST(table->performMenuCommand({}, 0, 1, &chosen));
    // The poll carries the add to the audio side and brings its answer back.
    BOOST_TEST(editor.bridge->pollInterComMessages() >= 1);
    BOOST_TEST_REQUIRE(editorMap->getNumberOfMIDIassigns() == before + 1);
    const MidiAssignEntry& added = editorMap->getEntries()[before];
    BOOST_TEST(added.parameter == gain->ParamID);
    // The new row's defaults: channel 1, controller 1, "normal" and "Continuous7bit".
    BOOST_TEST((added.channel == 1 && added.controller == 1 && added.mode == 1 && added.type == 2));
    const std::string file = home.readFile(".local/share/navo/Support/com.navo.Marlo.midiassign.txt");
    BOOST_TEST(file.find("1:1=Marlo:ingain, normal, 0, Continuous7bit") != std::string::npos, file);

    // Deleting it: the audio side removes the same row and the reload agrees.
    const float y = table->headerOffsetY + static_cast<float>(before) * table->getRowPitch() + 3.0f;
    table->mouseDown({table->getBounds().x + table->getColumnX(PX_View_MidiAssignMenu::kDelete) + 2.0f,
                      table->getBounds().y + y},
                     0);
    // The editor's copy drops the row at once, before any answer arrives.
    BOOST_TEST(editorMap->getNumberOfMIDIassigns() == before);
    BOOST_TEST(editor.bridge->pollInterComMessages() >= 1);
    // The reload after the answer agrees, so the audio side removed the same row.
    BOOST_TEST(editorMap->getNumberOfMIDIassigns() == before);
    BOOST_TEST(
        home.readFile(".local/share/navo/Support/com.navo.Marlo.midiassign.txt").find("Marlo:ingain") ==
        std::string::npos);
}

BOOST_AUTO_TEST_SUITE_END()
