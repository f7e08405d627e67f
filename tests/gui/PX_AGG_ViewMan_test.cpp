// The window system's view manager, headless: the text the entry window shows and what comes back,
// the Save Preset flow and the "Preset exists" answers through a scripted dialog presenter, the
// preset name to the display chain, the image scan of a folder tree, the start of a drag with a
// scripted pointer, and the modifier functions of an event being handled.
#include "PX_View/render/PX_ViewGraphic.h"
#include "PX_View/x11/PX_AGG_ViewMan.h"
#include "PX_View/x11/PX_X11Support.h"
#include "tests/gui/GuiTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <X11/Xlib.h>

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kTextKind = k_complex | 0x600;

// "PCore" with the three meta texts after each other, and "Tape"; records the module selections,
// the preset saves and the texts written.
class PresetBridge : public GuiKit::FakeBridge {
public:
    PresetBridge() {
        const int32_t core = addModule("PCore", "Core");
        addModule("Tape", "Tape");
        author = addParameter(core, ParameterInfo("MetaA", "MetaA", kTextKind, 0, 128, 0, ""));
        addParameter(core, ParameterInfo("MetaD", "MetaD", kTextKind, 0, 512, 0, ""));
        addParameter(core, ParameterInfo("MetaH", "MetaH", kTextKind, 0, 512, 0, ""));
        for (int32_t i = 0; i < 3; ++i) texts[author + i].assign(i == 0 ? 128 : 512, '\0');
    }
    const float* getParameterValueAddress(int32_t index) override {
        const auto text = texts.find(index);
        if (text != texts.end()) return reinterpret_cast<const float*>(text->second.data());
        return FakeBridge::getParameterValueAddress(index);
    }
    void view_setParameter(int32_t index, const float* value) override {
        const auto text = texts.find(index);
        if (text == texts.end()) return FakeBridge::view_setParameter(index, value);
        std::memcpy(text->second.data(), value, text->second.size());
        written.push_back(
            std::string(text->second.data(), strnlen(text->second.data(), text->second.size())));
    }
    void setText(int32_t index, const std::string& text) {
        std::fill(texts[index].begin(), texts[index].end(), '\0');
        std::memcpy(texts[index].data(), text.data(), std::min(text.size(), texts[index].size() - 1));
    }
    void selectModule(const char* name) override {
        selected.push_back(name ? name : "none");
        FakeBridge::selectModule(name);
    }
    const char* getCurrentPresetName(const char* listName) override {
        asked.push_back(listName ? listName : "none");
        return presetName;
    }
    void saveModulePreset(const char* name, bool overwrite) override {
        saved.push_back(std::string(name) + (overwrite ? "|overwrite" : "|ask") + "|" +
                        (getSelectedModuleName() ? getSelectedModuleName() : "none"));
    }

    int32_t author = -1;
    std::map<int32_t, std::vector<char>> texts;
    const char* presetName = nullptr;
    std::vector<std::string> selected, asked, saved, written;
};

// The dialogs a test scripts: opens (or not), keeps what it showed, answers the question as told.
class ScriptedDialogs : public PX_PresetDialogPresenter {
public:
    bool openSavePreset(PX_AGG_ViewMan*, const PX_SavePresetFields& fields) override {
        shown.push_back(fields);
        return opens;
    }
    void closeSavePreset() override { ++closes; }
    int32_t askPresetExists() override { return answer; }
    bool opens = true;
    int32_t answer = 0;
    int32_t closes = 0;
    std::vector<PX_SavePresetFields> shown;
};

// The text entry a test scripts: keeps what it was shown.
class ScriptedEntry : public PX_TextEntryPresenter {
public:
    bool openTextEntry(PX_ViewMan*, const char* text, int32_t, bool, PX_Point) override {
        shown.push_back(text);
        return true;
    }
    void closeTextEntry() override { ++closes; }
    std::vector<std::string> shown;
    int32_t closes = 0;
};

// Records the ends of its text entries and the messages 54 it hears; its drag data as told.
class Probe : public PX_ViewControl {
public:
    explicit Probe(PX_ViewMan* viewManager) : PX_ViewControl(viewManager) {}
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override {
        if (message == PX_ViewMsg::kTextEntryDone)
            ends.push_back(pointer ? static_cast<char*>(pointer) : "none");
        if (message == PX_ViewMsg::kPresetNameChanged)
            names.push_back(pointer ? static_cast<const char*>(pointer) : "none");
        PX_ViewControl::receive(sender, message, argument, pointer);
    }
    const void* getDragData(int32_t* size) override {
        if (size) *size = dragSize;
        return dragData;
    }
    std::vector<std::string> ends, names;
    const void* dragData = nullptr;
    int32_t dragSize = 0;
};

// The view manager with a scripted pointer and drag.
class ViewMan : public PX_AGG_ViewMan {
public:
    using PX_AGG_ViewMan::PX_AGG_ViewMan;
    std::vector<std::pair<int32_t, int32_t>> cursor; // answered in turn
    std::vector<std::string> drags;
    using PX_AGG_ViewMan::displayChain;

protected:
    void queryCursor(int32_t* x, int32_t* y) override {
        const auto at = cursor.at(asked++ % cursor.size());
        *x = at.first;
        *y = at.second;
    }
    bool runDrag(int32_t kind, int32_t size, const void* data) override {
        drags.push_back(std::to_string(kind) + ":" + std::string(static_cast<const char*>(data), size));
        return true;
    }

private:
    size_t asked = 0;
};

struct Rig {
    PresetBridge bridge;
    std::unique_ptr<ViewMan> viewMan{new ViewMan(&bridge, 0, nullptr, nullptr)};
    ScriptedDialogs dialogs;
    ScriptedEntry entry;
    Probe* probe = nullptr;
    Rig() {
        viewMan->setPresetDialogPresenter(&dialogs);
        viewMan->setTextEntryPresenter(&entry);
        probe = new Probe(viewMan.get());
        viewMan->registerControl(probe, false);
    }
    ~Rig() { viewMan.reset(); }
};

std::string shownText(const char* text, int32_t maxLength,
                      int32_t capacity = PX_AGG_ViewMan::kEntryTextSize) {
    std::vector<char> out(static_cast<size_t>(capacity), 'x');
    return PX_AGG_ViewMan::prepareEntryText(text, maxLength, out.data(), capacity);
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_AGG_ViewMan_suite)

// The shown text: at most maxLength bytes of whole characters, line ends as CR LF, "..." for
// nothing, and never beyond the buffer (a cut logged).
BOOST_AUTO_TEST_CASE(entry_text_is_shown_with_crlf_within_its_buffer) {
    struct Case {
        const char* text;
        int32_t maxLength;
        std::string shown;
    };
    const Case cases[] = {
        {"Cutoff", 32, "Cutoff"},   {"", 32, "..."},
        {nullptr, 32, "..."},       {"Cutoff", 0, "..."},
        {"Cutoff", -5, "..."},      {"Cutoff", 3, "Cut"},
        {"a\nb", 32, "a\r\nb"},     {"a\r\nb\rc\n\rd", 32, "a\r\nb\r\nc\r\nd"},
        {"a\xC3\xA9", 2, "a"},      {"\n\n", 32, "\r\n\r\n"},
        {"abc", 1000000, "abc"}, // the bound stops at the terminator
        {"abc", 0x7FFFFFFF, "abc"},
    };
    for (const Case& c : cases)
        BOOST_TEST(shownText(c.text, c.maxLength) == c.shown, (c.text ? c.text : "null")
                                                                  << " " << c.maxLength);

    // 600 line feeds would be 1200 bytes: 511 pairs fit 1024 bytes with the terminator.
    PX_Test::LogCapture log;
    const std::string lines(600, '\n');
    const std::string shown = shownText(lines.c_str(), 4096);
    BOOST_TEST(shown.size() == 1022u);
    BOOST_TEST(shown.substr(1018) == "\r\n\r\n");
    BOOST_TEST(GuiKit::countLines(log, "the text entry shows the first 1022 bytes") == 1);
    // A whole character or nothing at the end of a small buffer.
    BOOST_TEST(shownText("ab\xC3\xA9", 100, 4) == "ab");
}

// Through the view manager: the entry shows CR LF and "..."; what comes back has "\n" and at
// most maxLength - 1 characters (40 typed into 32: 31).
BOOST_AUTO_TEST_CASE(text_entry_shows_crlf_and_takes_back_line_feeds) {
    Rig rig;
    char text[32] = "one\ntwo";
    rig.viewMan->beginTextInput(rig.probe, sizeof text, text, 0, true);
    BOOST_TEST(rig.entry.shown.back() == "one\r\ntwo");
    rig.viewMan->finishTextInput("one\r\ntwo\r\nthree");
    BOOST_TEST(rig.probe->ends.back() == "one\ntwo\nthree");

    text[0] = 0;
    rig.viewMan->beginTextInput(rig.probe, sizeof text, text, 0, false);
    BOOST_TEST(rig.entry.shown.back() == "...");
    rig.viewMan->finishTextInput("0123456789012345678901234567890123456789");
    BOOST_TEST(rig.probe->ends.back() == "0123456789012345678901234567890");
    BOOST_TEST(std::strlen(text) == 31u);
}

// Save Preset: the module is selected, the dialog shows the preset name ("untitled" without
// one) and the unescaped texts (the remembered author when "MetaA" is empty); OK escapes the
// texts within their sizes, writes them to "MetaA" and the two parameters after it, remembers the
// author and saves the selected module's preset under the name, asking before overwriting.
BOOST_AUTO_TEST_CASE(save_preset_shows_and_writes_the_preset_texts) {
    Rig rig;
    PX_Test::LogCapture log;
    PX_ViewMan::setDefaultAuthor("Remembered");
    rig.viewMan->showSavePresetDialog("Tape/Left");
    BOOST_TEST(rig.bridge.selected.back() == "Tape/Left");
    BOOST_TEST(rig.bridge.asked.back() == "Tape/Left");
    BOOST_TEST_REQUIRE(rig.dialogs.shown.size() == 1u);
    BOOST_TEST(rig.dialogs.shown[0].name == "untitled");
    BOOST_TEST(rig.dialogs.shown[0].author == "Remembered");
    BOOST_TEST(rig.dialogs.shown[0].description == "");
    BOOST_TEST(GuiKit::countLines(log, "PCore:MetaA is id 0") == 1);
    BOOST_TEST(GuiKit::countLines(log, "storedAuthor Remembered") == 1);
    BOOST_TEST(rig.viewMan->isSavePresetDialogOpen());

    rig.viewMan->cancelSavePresetDialog();
    BOOST_TEST(!rig.viewMan->isSavePresetDialogOpen());
    BOOST_TEST(rig.dialogs.closes == 1);
    BOOST_TEST(rig.bridge.written.empty());

    rig.bridge.presetName = "Warm Hiss";
    rig.bridge.setText(rig.bridge.author, "Ann\\nBee");
    rig.bridge.setText(rig.bridge.author + 1, "Line one\\nline two");
    rig.bridge.setText(rig.bridge.author + 2, "Turn it up");
    rig.viewMan->showSavePresetDialog("Tape");
    BOOST_TEST(rig.dialogs.shown[1].name == "Warm Hiss");
    // Unescaped line ends are CR LF, as the entry windows show them.
    BOOST_TEST(rig.dialogs.shown[1].author == "Ann\r\nBee");
    BOOST_TEST(rig.dialogs.shown[1].description == "Line one\r\nline two");
    BOOST_TEST(rig.dialogs.shown[1].usage == "Turn it up");

    log.clear();
    const std::string longText(600, 'd');
    rig.viewMan->finishTextInput("ignored: no entry is open");
    rig.viewMan->finishSavePresetDialog({"Hot/Tape?", "Cy\nDee", "Two\nlines", longText});
    BOOST_TEST(!rig.viewMan->isSavePresetDialogOpen());
    BOOST_TEST_REQUIRE(rig.bridge.written.size() == 3u);
    BOOST_TEST(rig.bridge.written[0] == "Cy\\nDee");
    BOOST_TEST(rig.bridge.written[1] == "Two\\nlines");
    BOOST_TEST(rig.bridge.written[2] == longText.substr(0, 511));
    BOOST_TEST(GuiKit::countLines(log, "MetaA'Cy\\nDee'\n") == 1);
    BOOST_TEST(GuiKit::countLines(log, "MetaD'Two\\nlines'\n") == 1);
    BOOST_TEST(std::string(rig.viewMan->getDefaultAuthor()) == "Cy\\nDee");
    BOOST_TEST(rig.bridge.saved == (std::vector<std::string>{"Hot/Tape?|ask|Tape"}),
               boost::test_tools::per_element());

    // An empty name writes the texts and saves nothing; an author beyond 127 bytes is cut.
    rig.viewMan->showSavePresetDialog("Tape");
    rig.viewMan->finishSavePresetDialog({"", std::string(200, 'a'), "", ""});
    BOOST_TEST(rig.bridge.written[3] == std::string(127, 'a'));
    BOOST_TEST(rig.bridge.saved.size() == 1u);
    PX_ViewMan::setDefaultAuthor("");
}

// One dialog at a time: a text entry ends an open Save Preset dialog, and Save Preset ends an open
// text entry as cancelled (so the next entry is not refused). A dialog that cannot be shown
// leaves nothing open.
BOOST_AUTO_TEST_CASE(one_dialog_at_a_time) {
    Rig rig;
    char text[32] = "name";
    rig.viewMan->showSavePresetDialog("Tape");
    rig.viewMan->beginTextInput(rig.probe, sizeof text, text, 0, false);
    BOOST_TEST(!rig.viewMan->isSavePresetDialogOpen());
    BOOST_TEST(rig.dialogs.closes == 1);
    BOOST_TEST(rig.viewMan->getTextEntryCount() == 1);

    rig.viewMan->showSavePresetDialog("Tape");
    BOOST_TEST(rig.viewMan->getTextEntryCount() == 0);
    BOOST_TEST(rig.probe->ends == (std::vector<std::string>{"name"}), boost::test_tools::per_element());
    BOOST_TEST(rig.viewMan->isSavePresetDialogOpen());

    rig.dialogs.opens = false;
    rig.viewMan->showSavePresetDialog("Tape");
    BOOST_TEST(!rig.viewMan->isSavePresetDialogOpen());
    rig.viewMan->finishSavePresetDialog({"late", "", "", ""});
    BOOST_TEST(rig.bridge.saved.empty());
}

// "Preset exists": 1 Backup + Save, 2 Overwrite, 0 Cancel and Escape; 0 too when the question
// cannot be shown (an answer the dialog cannot give, or no dialog at all).
BOOST_AUTO_TEST_CASE(preset_exists_answers_cancel_when_it_cannot_ask) {
    Rig rig;
    const std::pair<int32_t, int32_t> answers[] = {{1, 1}, {2, 2}, {0, 0}, {-1, 0}, {1006, 0}};
    for (const auto& [given, answered] : answers) {
        rig.dialogs.answer = given;
        BOOST_TEST(rig.viewMan->askPresetExists() == answered, given);
    }
    rig.viewMan->setPresetDialogPresenter(nullptr);
    PX_Test::LogCapture log;
    BOOST_TEST(rig.viewMan->askPresetExists() == 0);
    BOOST_TEST(GuiKit::countLines(log, "askPresetExists: the question cannot be shown") == 1);
}

// Message 54 with the bridge's preset name (of no module) reaches the first control of the display
// chain; nothing without a chain.
BOOST_AUTO_TEST_CASE(preset_name_goes_to_the_display_chain) {
    Rig rig;
    rig.bridge.presetName = "Warm Hiss";
    rig.viewMan->presetNameChanged();
    BOOST_TEST(rig.probe->names.empty());
    rig.viewMan->displayChain = rig.probe;
    rig.viewMan->presetNameChanged();
    rig.bridge.presetName = nullptr;
    rig.viewMan->presetNameChanged();
    BOOST_TEST(rig.probe->names == (std::vector<std::string>{"Warm Hiss", "none"}),
               boost::test_tools::per_element());
    BOOST_TEST(rig.bridge.asked.back() == "none");
    rig.viewMan->displayChain = nullptr;
}

// A drag: the control becomes the focus control and tracks, its drag data replaces the arguments,
// and the answer is whether the pointer moved more than 5 pixels (squared distance above 25).
BOOST_AUTO_TEST_CASE(drag_start_reports_a_moved_pointer) {
    Rig rig;
    PX_Test::LogCapture log;
    struct Case {
        std::pair<int32_t, int32_t> before, after;
        bool moved;
    };
    const Case cases[] = {{{10, 10}, {10, 10}, false},
                          {{10, 10}, {13, 14}, false},
                          {{10, 10}, {14, 14}, true},
                          {{10, 10}, {4, 10}, true}};
    for (const Case& c : cases) {
        rig.viewMan->cursor = {c.before, c.after};
        BOOST_TEST(rig.viewMan->startDragAndDrop(rig.probe, 1, 3, "abc") == c.moved);
    }
    BOOST_TEST(rig.viewMan->getFocusControl() == rig.probe);
    BOOST_TEST(rig.viewMan->isTracking());
    BOOST_TEST(GuiKit::countLines(log, "init DragDrop Win") == 4);
    BOOST_TEST(GuiKit::countLines(log, "NO DRAG AND DROP HANDLER! (vst3?)") == 4);
    BOOST_TEST(rig.viewMan->drags.empty());

    // With a handler the drag runs, with the control's own data when it gives some.
    rig.viewMan->setDragDropHandler(reinterpret_cast<PX_DragDropWin*>(&rig));
    rig.viewMan->cursor = {{0, 0}};
    rig.viewMan->startDragAndDrop(rig.probe, 2, 3, "abc");
    rig.probe->dragData = "MThd";
    rig.probe->dragSize = 4;
    rig.viewMan->startDragAndDrop(rig.probe, 2, 3, "abc");
    BOOST_TEST(rig.viewMan->drags == (std::vector<std::string>{"2:abc", "2:MThd"}),
               boost::test_tools::per_element());
    rig.viewMan->setDragDropHandler(nullptr);
    rig.viewMan->handleMouseUp({0, 0});
}

// During an input event the modifier functions answer the event's state (Super is no right
// button); without an event and without a display, 0 and the point 0, 0.
BOOST_AUTO_TEST_CASE(modifiers_come_from_the_event_being_handled) {
    BOOST_TEST(getModifierKeys() == 0);
    BOOST_TEST(getMouseModifiers() == 0);
    int32_t x = 7, y = 7;
    getCursorPosition(&x, &y);
    BOOST_TEST((x == 0 && y == 0));
    {
        const PX_X11::EventScope event(ShiftMask | ControlMask | Mod1Mask, Button3);
        BOOST_TEST(getModifierKeys() == 13);
        BOOST_TEST(getMouseModifiers() == 15);
        {
            const PX_X11::EventScope inner(Mod4Mask, Button1);
            BOOST_TEST(getMouseModifiers() == 0);
        }
        BOOST_TEST(getMouseModifiers() == 15);
    }
    BOOST_TEST(getMouseModifiers() == 0);
}

// The image scan in name order: PNG files of the images folder and of the plug-in's sub-folder;
// each folder inside "Animations" or "Stickers" a multi-frame graphic of that shape path whose
// frames are its PNG files ("Spin" with two frames); nothing of another sub-folder, of names of
// two characters, of other suffixes, below depth 3, through a linked folder, or of a name too
// long for a graphic.
BOOST_AUTO_TEST_CASE(image_scan_finds_graphics_and_animations) {
    namespace fs = std::filesystem;
    PX_Test::TempHome home;
    const fs::path images = fs::path(home.path()) / "Images";
    const char* files[] = {"knob.png",
                           "ab",
                           "UPPER.PNG",
                           "notes.txt",
                           "Marlo/panel.png",
                           "Other/skipped.png",
                           "Animations/loose.png",
                           "Animations/Spin/f2.png",
                           "Animations/Spin/f1.png",
                           "Animations/Spin/deeper/f3.png",
                           "Stickers/Star/s1.png",
                           "xy/z.png"};
    for (const char* file : files) {
        fs::create_directories((images / file).parent_path());
        std::ofstream(images / file) << "not decoded yet";
    }
    std::ofstream(images / (std::string(251, 'n') + ".png")) << "";
    fs::create_directory_symlink(images, images / "Marlo" / "loop");

    PresetBridge bridge;
    PX_AGG_ViewMan viewMan(&bridge, 0, nullptr, nullptr);
    PX_PluginInfo info = {};
    std::strcpy(info.productName, "Marlo");
    viewMan.setPluginInfo(&info);
    PX_Test::LogCapture log;
    viewMan.scanImages(images.string().c_str(), 0);

    std::vector<std::string> found;
    for (PX_Tree* node = viewMan.getFirstGraphic(); node; node = node->next) {
        auto* graphic = static_cast<PX_Graphic*>(node);
        std::string line = std::string(graphic->getTypeName()) + " " + graphic->getName() + " path " +
                           std::to_string(graphic->getPath());
        if (auto* frames = dynamic_cast<PX_MultiFrameGraphic*>(graphic)) {
            line += " frames";
            for (int32_t i = 0; i < frames->getNumFrames(); ++i) {
                char name[32] = {};
                frames->getFrameName(i, name);
                line += std::string(" ") + name;
            }
        }
        found.push_back(line);
    }
    const std::vector<std::string> expected = {
        "multi Spin path " + std::to_string(viewMan.findShapePath("Animations")) + " frames f1 f2",
        "png panel path 0",
        "multi Star path " + std::to_string(viewMan.findShapePath("Stickers")) + " frames s1",
        "png knob path 0",
    };
    BOOST_TEST(found == expected, boost::test_tools::per_element());
    BOOST_TEST(GuiKit::countLines(log, "is not followed") == 1);
    BOOST_TEST(GuiKit::countLines(log, "skipped an image whose file name has 255 characters") == 1);

    // No folder given and no images folder: nothing.
    PresetBridge otherBridge;
    PX_AGG_ViewMan empty(&otherBridge, 0, nullptr, nullptr);
    empty.scanImages(nullptr, 0);
    BOOST_TEST(empty.getFirstGraphic() == nullptr);
}

BOOST_AUTO_TEST_SUITE_END()

#include "PX_View/x11/PX_X11Menu.h"

BOOST_AUTO_TEST_SUITE(PX_X11Menu_drawing_suite)

// A level of the popup as drawn: a checked item, a separator, a submenu row with its arrow, the
// second row highlighted.
BOOST_AUTO_TEST_CASE(popup_level_is_drawn) {
    PX_MenuItem items[] = {{},
                           {const_cast<char*>("Alpha"), 0, 1, nullptr, 0},
                           {const_cast<char*>("Beta"), PX_MenuFlag::kChecked, 2, nullptr, 0},
                           {const_cast<char*>("-"), 0, 0, nullptr, 0},
                           {const_cast<char*>("More"), PX_MenuFlag::kSubMenu, 1, nullptr, 0},
                           {const_cast<char*>("Gamma"), 1, 5, nullptr, 0}};
    const auto levels = PX_X11Menu::buildLevels(items, 5);
    PX_AGG_Context sizing(1, 1);
    sizing.setFontSize(PX_X11Menu::kTextSize);
    int32_t width = 0, height = 0;
    PX_X11Menu::measureLevel(&sizing, items, levels[0], &width, &height);
    BOOST_TEST(height == 2 + 3 * 20 + 8 + 2);
    PX_AGG_Context context(width, height);
    PX_X11Menu::drawLevel(&context, items, levels[0], width, height, 0, 1);
    GuiKit::checkGoldenPicture("x11_menu_level", context);
}

BOOST_AUTO_TEST_SUITE_END()
