#include "PX_View/editors/PX_View_InfoDisplay.h"

#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "tests/gui/DisplayKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

namespace {

using ContainerKit::has;
using ContainerKit::written;
using GuiKit::countLines;

// An info display on the mode parameter, shown (so it binds its "PCore" ports), ten ticks old (the
// start-up countdowns have run out).
struct InfoDesk : DisplayKit::Desk {
    InfoDesk() {
        info = make<PX_View_InfoDisplay>("InfoDisplay", {10, 10, 200, 24});
        info->setName("status");
        bind(info, 0, displayBridge.mode);
        info->setVisible(true, -1, false);
        ticks(10);
    }
    void ticks(int32_t n) {
        for (int32_t i = 0; i < n; ++i) info->timer();
    }
    // Fills status record n and shows it as a control does.
    void report(int32_t n, const void* owner, const char* title, const char* detail) {
        PX_StatusRecord* record = viewMan->getStatusRecord(n);
        record->owner = owner;
        std::snprintf(record->title, sizeof record->title, "%s", title);
        std::snprintf(record->detail, sizeof record->detail, "%s", detail);
        viewMan->showStatusRecord(n, true);
    }
    void presetName(const char* name) {
        info->receive(viewMan.get(), PX_ViewMsg::kPresetNameChanged, 0, const_cast<char*>(name));
    }
    PX_View_InfoDisplay* info = nullptr;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_InfoDisplay_suite)

// A new info display: "InfoDisplay %d", the display-chain and timer bits, and the initial fields.
BOOST_AUTO_TEST_CASE(a_new_info_display) {
    DisplayKit::Desk desk;
    auto* info = desk.make<PX_View_InfoDisplay>("InfoDisplay", {0, 0, 200, 24});
    BOOST_TEST(std::string(info->getName()).rfind("InfoDisplay ", 0) == 0);
    BOOST_TEST((info->getTypeMask() & PX_ControlType::kStatusDisplay) != 0);
    BOOST_TEST(info->wantsTimer());
    BOOST_TEST(info->infodisplaytype == 0xFFFFu);
    BOOST_TEST(info->shownRecord == 1);
    BOOST_TEST(info->displayCountdown == 10);
    BOOST_TEST(info->lockCountdown == 10);
    BOOST_TEST(info->getNumPorts() == 4);
    BOOST_TEST(std::string(info->getPortDefinition(3)->name) == "Display PAGES");
}

// Bit n of infodisplaytype lets record n through: 0 shows nothing, 1 parameter reports only, 2
// design reports only. A shown record starts 100 ticks of status state.
BOOST_AUTO_TEST_CASE(the_type_mask_filters_status_records) {
    const struct {
        uint32_t mask;
        bool record0, record1;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {0xFFFF, true, true}};
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT("infodisplaytype " << c.mask) {
            InfoDesk desk;
            desk.info->infodisplaytype = c.mask;
            desk.report(0, nullptr, "Drive", "3.0 dB");
            BOOST_TEST(desk.info->isShowingStatus() == c.record0);
            desk.info->displayCountdown = 0;
            desk.report(1, nullptr, "Bounds", "x/y 1/2");
            BOOST_TEST(desk.info->isShowingStatus() == c.record1);
            if (c.record1) {
                BOOST_TEST(desk.info->shownRecord == 1);
                BOOST_TEST(desk.info->displayCountdown == 100);
                desk.ticks(99);
                BOOST_TEST(desk.info->isShowingStatus());
                desk.ticks(1);
                BOOST_TEST(!desk.info->isShowingStatus());
            }
        }
    }
    // Message numbers beyond the mask's 32 bits show nothing.
    InfoDesk desk;
    desk.info->infodisplaytype = 0xFFFFFFFFu;
    for (intptr_t n : {32, 40, -1})
        desk.info->receive(desk.viewMan.get(), PX_ViewMsg::kStatusShown, n, desk.viewMan->getStatusRecord(0));
    BOOST_TEST(!desk.info->isShowingStatus());
}

// A parameter report within 10 ticks of a preset name (or a preset change) is not shown; a design
// report is. The name ends the status state at once and re-reads the mode.
BOOST_AUTO_TEST_CASE(preset_names_lock_out_parameter_reports) {
    InfoDesk desk;
    desk.report(1, nullptr, "Bounds", "");
    desk.set(desk.displayBridge.mode, 2.0f);
    desk.presetName("Warm Tape");
    BOOST_TEST(!desk.info->isShowingStatus());
    BOOST_TEST(desk.info->modeValue == 2);
    desk.report(0, nullptr, "Drive", "1");
    BOOST_TEST(!desk.info->isShowingStatus());
    desk.report(1, nullptr, "Bounds", "");
    BOOST_TEST(desk.info->isShowingStatus());
    desk.info->displayCountdown = 0;
    desk.ticks(10);
    desk.report(0, nullptr, "Drive", "1");
    BOOST_TEST(desk.info->isShowingStatus());
    desk.info->displayCountdown = 0;
    desk.info->receive(nullptr, PX_ViewMsg::kPresetChanged, 0, nullptr);
    desk.report(0, nullptr, "Drive", "1");
    BOOST_TEST(!desk.info->isShowingStatus());
}

// The preset name is the info display's own copy (the bridge rewrites its buffer with the next
// load), at most 127 bytes.
BOOST_AUTO_TEST_CASE(the_preset_name_is_copied) {
    InfoDesk desk;
    char buffer[300] = "Warm Tape";
    desk.presetName(buffer);
    std::strcpy(buffer, "overwritten");
    BOOST_TEST(std::string(desk.info->getPresetName()) == "Warm Tape");
    std::memset(buffer, 'x', 299);
    buffer[299] = 0;
    desk.presetName(buffer);
    BOOST_TEST(std::strlen(desk.info->getPresetName()) == 127u);
}

// Status and preset-name messages travel the display chain in tree order: every info display
// sees them, and the view manager's record goes on unchanged.
BOOST_AUTO_TEST_CASE(messages_follow_the_display_chain) {
    InfoDesk desk;
    auto* second = desk.make<PX_View_InfoDisplay>("InfoDisplay", {10, 50, 200, 24});
    second->lockCountdown = 0;
    desk.viewMan->updateDisplayChain();
    BOOST_TEST(desk.viewMan->getDisplayChain() == desk.info);
    desk.report(0, nullptr, "Drive", "1");
    BOOST_TEST(desk.info->isShowingStatus());
    BOOST_TEST(second->isShowingStatus());
    desk.viewMan->presetNameChanged(); // the bridge's name goes down the chain first
    desk.info->receive(desk.viewMan.get(), PX_ViewMsg::kPresetNameChanged, 0, const_cast<char*>("Deep"));
    BOOST_TEST(std::string(second->getPresetName()) == "Deep");
    BOOST_TEST(!second->isShowingStatus());
}

// A record's owner that goes is cleared by the view manager, so the status line never reads a
// deleted control's name; a vector shape's report is read as the GUI object it is.
BOOST_AUTO_TEST_CASE(a_deleted_owner_leaves_the_record) {
    InfoDesk desk;
    auto* going = desk.swatch(desk.root, {300, 300, 10, 10});
    going->setName("Knob 7");
    desk.report(1, static_cast<const PX_GuiObject*>(going), "Bounds", "x/y 300/300");
    going->unlink();
    going->setDisposed(true);
    delete going;
    BOOST_TEST(desk.viewMan->getStatusRecord(1)->owner == nullptr);
    PX_AGG_Context context(240, 60);
    desk.info->draw(&context); // the first line stays empty
    // A control's own bounds report names it.
    auto* box = desk.swatch(desk.root, {300, 300, 10, 10});
    box->setName("Fader");
    box->setEditMode(true, false);
    box->showBoundsInfo();
    BOOST_TEST(desk.viewMan->getStatusRecord(1)->owner == static_cast<const PX_GuiObject*>(box));
}

// Mode texts: "%s mode" and "%s mode (native)" for the last value; a long value text is cut at a
// whole character so that the suffix fits 31 bytes. A wide range keeps 256 texts and asks the
// provider for the others; values outside the range have no text.
BOOST_AUTO_TEST_CASE(mode_texts) {
    InfoDesk desk;
    const PX_ValueTextTable& modes = *desk.info->getTexts(0);
    char text[32];
    const std::vector<std::string> expected = {"Studio mode", "Delay mode", "Flange mode (native)"};
    for (int32_t k = 0; k < 3; ++k) {
        BOOST_TEST(modes.text(k, text));
        BOOST_TEST(std::string(text) == expected[static_cast<std::size_t>(k)]);
    }
    BOOST_TEST(!modes.text(3, text));
    BOOST_TEST(!modes.text(-1, text));
    BOOST_TEST(desk.info->modeMaximum == 2);
    // 28 bytes of "é" (two bytes each) and a suffix of 14: the text keeps 8 whole characters.
    std::string accents;
    for (int i = 0; i < 14; ++i) accents += "\xC3\xA9";
    desk.displayBridge.texts[desk.displayBridge.mode] = {"A", "B", accents};
    desk.bind(desk.info, 0, desk.displayBridge.mode);
    modes.text(2, text);
    BOOST_TEST(std::string(text) == accents.substr(0, 16) + " mode (native)");
    BOOST_TEST(std::strlen(text) <= 31u);
    // A wide integer range.
    const int32_t wide = desk.displayBridge.wide;
    PX_Test::LogCapture log;
    desk.bind(desk.info, 1, wide);
    const PX_ValueTextTable& learn = *desk.info->getTexts(1);
    BOOST_TEST(learn.size() == 1006);
    BOOST_TEST(learn.kept(255) != nullptr);
    BOOST_TEST(learn.kept(256) == nullptr);
    BOOST_TEST(learn.text(1005, text));
    BOOST_TEST(std::string(text) == "1000");
    BOOST_TEST(countLines(log, "has 1006 values, the first 256 are kept") == 1);
}

// Shown, an unbound info display binds "PCore"/"MidiL", "MidiT" and "PagesOn"; bound ports stay.
BOOST_AUTO_TEST_CASE(shown_it_binds_the_core_ports) {
    InfoDesk desk;
    BOOST_TEST(desk.info->getParamInfo(1)->ParamID == desk.displayBridge.midiL);
    BOOST_TEST(desk.info->getParamInfo(2)->ParamID == desk.displayBridge.midiT);
    BOOST_TEST(desk.info->getParamInfo(3)->ParamID == desk.displayBridge.pagesOn);
    auto* other = desk.make<PX_View_InfoDisplay>("InfoDisplay", {0, 0, 200, 24});
    desk.bind(other, 3, desk.displayBridge.chLay);
    other->setVisible(true, -1, false);
    BOOST_TEST(other->getParamInfo(3)->ParamID == desk.displayBridge.chLay);
}

// The mode is polled every 50 ticks (a redraw when it changed); a mode chosen from the menu
// lowers the wait to 10 ticks.
BOOST_AUTO_TEST_CASE(the_mode_is_polled) {
    InfoDesk desk;
    desk.info->pollCountdown = 50;
    desk.set(desk.displayBridge.mode, 1.0f);
    desk.ticks(50);
    BOOST_TEST(desk.info->modeValue == 0);
    desk.ticks(1);
    BOOST_TEST(desk.info->modeValue == 1);
    BOOST_TEST(desk.info->pollCountdown == 50);
    desk.info->mouseDown({20, 20}, PX_Modifier::kRightButton);
    BOOST_TEST(desk.choose(desk.info, 0, "Flange mode (native)"));
    BOOST_TEST(desk.displayBridge.value(desk.displayBridge.mode) == 2.0f);
    BOOST_TEST(desk.info->pollCountdown == 10);
}

// A left click lists the presets, junk left out unless a preset selector says to show it, the
// current one marked; choosing one loads it with a "preset" undo step.
BOOST_AUTO_TEST_CASE(a_click_lists_the_presets) {
    InfoDesk desk;
    desk.displayBridge.setPresets({"!Broken.pxt", "Clean.pxt", "!Noisy.pxt", "Warm.pxt", "Warm.fxp"});
    desk.displayBridge.currentName = "Warm";
    BOOST_TEST(!desk.info->mouseDown({20, 20}, 0));
    BOOST_TEST(desk.itemTexts() == (std::vector<std::string>{"Clean", "Warm", "Warm"}));
    BOOST_TEST((desk.viewMan->items[1].flags & PX_MenuFlag::kChecked) != 0);
    BOOST_TEST((desk.viewMan->items[2].flags & PX_MenuFlag::kChecked) == 0);
    BOOST_TEST(desk.choose(desk.info, 0, "Clean"));
    BOOST_TEST(desk.displayBridge.loaded == std::vector<std::string>{"Clean"});
    BOOST_TEST(desk.viewMan->getOpenUndoGroup() != nullptr);
    // Design mode takes no press.
    desk.viewMan->items.clear();
    desk.info->setEditMode(true, false);
    BOOST_TEST(!desk.info->mouseDown({20, 20}, 0));
    BOOST_TEST(desk.viewMan->items.empty());
}

// A right click with the mode bound: the MIDI submenu (learn mode and type values, "Show Midi
// pages" toggling the pages parameter) and the modes, the current one marked.
BOOST_AUTO_TEST_CASE(a_right_click_offers_midi_and_modes) {
    InfoDesk desk;
    desk.displayBridge.texts[desk.displayBridge.midiL] = {"off", "learn", "lock"};
    desk.bind(desk.info, 1, desk.displayBridge.midiL);
    desk.displayBridge.setPresets({"Clean.pxt"});
    desk.set(desk.displayBridge.mode, 1.0f);
    desk.info->mouseDown({20, 20}, PX_Modifier::kRightButton);
    BOOST_TEST(desk.itemTexts() ==
               (std::vector<std::string>{"MIDI Controllers", "off", "learn", "lock", "-", "0", "1", "-",
                                         "Show Midi pages", "-", "-", "Studio mode", "Delay mode",
                                         "Flange mode (native)"}));
    BOOST_TEST((desk.item("Delay mode").flags & PX_MenuFlag::kChecked) != 0);
    BOOST_TEST((desk.item("Show Midi pages").flags & PX_MenuFlag::kChecked) != 0);
    // "Show Midi pages" writes 0 while the pages parameter is 1, and 1 while it is 0.
    for (float expected : {0.0f, 1.0f}) {
        desk.viewMan->items.clear();
        desk.info->mouseDown({20, 20}, PX_Modifier::kRightButton);
        desk.choose(desk.info, 0, "Show Midi pages");
        BOOST_TEST(desk.displayBridge.value(desk.displayBridge.pagesOn) == expected);
    }
    // Without the learn ports no MIDI submenu (logged).
    desk.info->connectParameterPort(desk.info->getPort(2), nullptr);
    desk.viewMan->items.clear();
    PX_Test::LogCapture log;
    desk.info->mouseDown({20, 20}, PX_Modifier::kRightButton);
    BOOST_TEST(desk.itemTexts() ==
               (std::vector<std::string>{"Studio mode", "Delay mode", "Flange mode (native)"}));
    BOOST_TEST(countLines(log, "ports[ 2 ].ParamInfo != NULL ) false") == 1);
}

// With `channel`, a right click lists the channel layouts and surround options in place of the
// presets (a left click still lists presets); a choice writes the core parameter. The hit area
// reaches 12 pixels below the bounds.
BOOST_AUTO_TEST_CASE(channel_items) {
    InfoDesk desk;
    desk.info->connectParameterPort(desk.info->getPort(0), nullptr);
    desk.displayBridge.setPresets({"Clean.pxt"});
    desk.info->channel = true;
    desk.info->mouseDown({20, 20}, PX_Modifier::kRightButton);
    const std::vector<std::string> texts = desk.itemTexts();
    BOOST_TEST_REQUIRE(texts.size() == 24u);
    BOOST_TEST(texts[10] == "-");
    BOOST_TEST(texts[11] == "auto/surround");
    BOOST_TEST(texts[19] == "mono-surround");
    BOOST_TEST(texts[21] == "all channels");
    BOOST_TEST((desk.item("stereo 1+2").flags & PX_MenuFlag::kChecked) != 0);
    BOOST_TEST(desk.choose(desk.info, 0, "stereo 5+6"));
    BOOST_TEST(desk.displayBridge.value(desk.displayBridge.chLay) == 4.0f);
    BOOST_TEST(desk.choose(desk.info, 0, "dry c + lfe"));
    BOOST_TEST(desk.displayBridge.value(desk.displayBridge.surrO) == 2.0f);
    BOOST_TEST(desk.viewMan->getOpenUndoGroup() == nullptr);
    desk.viewMan->items.clear();
    desk.info->mouseDown({20, 20}, 0);
    BOOST_TEST(desk.itemTexts() == std::vector<std::string>{"Clean"});
    // The hit area.
    BOOST_TEST(desk.info->getControlInPoint({15, 46}, false, nullptr) == desk.info);
    BOOST_TEST(desk.info->getControlInPoint({15, 47}, false, nullptr) != desk.info);
    desk.info->channel = false;
    BOOST_TEST(desk.info->getControlInPoint({15, 46}, false, nullptr) != desk.info);
}

// The edit menu flips the type bits and the channel switch; the skin lines write the mask in hex
// always, 'YES' for channel, and the two properties whose start values differ from their defaults.
BOOST_AUTO_TEST_CASE(edit_menu_and_skin_lines) {
    InfoDesk desk;
    desk.info->setEditMode(true, false);
    desk.info->buildEditMenu({20, 20}, false);
    BOOST_TEST((desk.item("parameter info").flags & PX_MenuFlag::kChecked) != 0);
    desk.choose(desk.info, PX_MenuFlag::kDesignOwner, "edit info");
    BOOST_TEST(desk.info->infodisplaytype == 0xFFFDu);
    desk.choose(desk.info, PX_MenuFlag::kDesignOwner, "channel info");
    BOOST_TEST(desk.info->channel);
    const std::string lines = written(desk.info);
    BOOST_TEST(has(lines, "name='infodisplaytype' id='0' value='FFFD'"));
    BOOST_TEST(has(lines, "name='channel' id='0' value='YES'"));
    BOOST_TEST(has(lines, "name='bigFontScale'"));
    BOOST_TEST(has(lines, "name='bottomOffset'"));
    BOOST_TEST(!has(lines, "name='topOffset'"));
    BOOST_TEST(!has(lines, "name='bigOffset'"));
    auto* copy = desk.make<PX_View_InfoDisplay>("InfoDisplay", {0, 0, 200, 24});
    copy->setProperty("infodisplaytype", 0, "2");
    copy->setProperty("channel", 0, "no");
    copy->setProperty("bigFontScale", 0, "2.40");
    BOOST_TEST(copy->infodisplaytype == 2u);
    BOOST_TEST(copy->channel);
    BOOST_TEST(copy->bigFontScale == 2.4f);
    PX_Test::LogCapture log;
    copy->setProperty("infodisplaytype", 0, "zz");
    BOOST_TEST(copy->infodisplaytype == 2u);
    BOOST_TEST(countLines(log, "infodisplaytype 'zz' is no number") == 1);
}

// What it draws: the idle state (the mode's first word faint behind the preset name, at the three
// name sizes), and the status state with a short detail (large) and a long one (second line).
BOOST_AUTO_TEST_CASE(drawing) {
    InfoDesk desk;
    auto* text = desk.colour("statusText", 0x202060FFu);
    desk.info->setColour(desk.colour("statusBack", 0xE8E8E0FFu), 0);
    desk.info->setColour(desk.colour("statusBorder", 0x404040FFu), 1);
    desk.info->setColour(text, 2);
    desk.info->FontSize = 9.0f;
    const int32_t rows = 6;
    PX_AGG_Context context(220, 30 * rows);
    context.setPaintColour(0xFFFFFFFFu);
    context.fillRect({0, 0, 220, 30.0f * rows});
    const auto at = [&](int32_t row) { desk.info->getBoundsRef() = {10, 3.0f + 30.0f * row, 200, 24}; };
    const std::string name26(26, 'n'), name27(27, 'n');
    const char* names[] = {"Warm Tape", name26.c_str(), name27.c_str(), "initialize"};
    for (int32_t row = 0; row < 4; ++row) {
        at(row);
        desk.presetName(names[row]);
        desk.info->modeValue = row % 3; // the third mode ("native") shows no word
        desk.info->draw(&context);
    }
    at(4);
    desk.report(1, static_cast<const PX_GuiObject*>(desk.info), "Bounds", "13 characters");
    desk.info->draw(&context);
    at(5);
    desk.report(1, static_cast<const PX_GuiObject*>(desk.info), "Bounds", "x/y 10/153 h/w 200x24");
    desk.info->draw(&context);
    GuiKit::checkGoldenPicture("info_display", context);
}

// The three preset-name sizes and the detail size, as calls.
BOOST_AUTO_TEST_CASE(text_sizes) {
    const struct {
        std::size_t length;
        float size;
        bool centred;
    } cases[] = {{15, 2.4f * 10.0f, false},
                 {16, 2.4f * 10.0f * 2.0f / 3.0f, true},
                 {26, 2.4f * 10.0f * 2.0f / 3.0f, true},
                 {27, 12.5f, true}};
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT("name of " << c.length) {
            InfoDesk desk;
            desk.info->FontSize = 10.0f;
            desk.info->modeValue = 2;
            desk.presetName(std::string(c.length, 'a').c_str());
            ControlKit::RecordingContext calls;
            desk.info->draw(&calls);
            char size[32];
            std::snprintf(size, sizeof size, "fontSize %g", static_cast<double>(c.size));
            BOOST_TEST_REQUIRE(calls.calls.size() >= 2u);
            BOOST_TEST(calls.calls[calls.calls.size() - 2] == size);
            BOOST_TEST(has(calls.calls.back(), c.centred ? "align 1 1" : "align 1 0"));
        }
    }
    for (const char* detail : {"1234567890123", "12345678901234"}) {
        InfoDesk desk;
        desk.info->FontSize = 10.0f;
        desk.report(1, nullptr, "T", detail);
        ControlKit::RecordingContext calls;
        desk.info->draw(&calls);
        const bool large = std::strlen(detail) < 14;
        BOOST_TEST(has(calls.calls.back(), large ? "text '1234567890123' 10 7.6 200 24 align 2 0"
                                                 : "text '12345678901234' 10 22 200 24 align 2 0"));
    }
}

BOOST_AUTO_TEST_SUITE_END()
