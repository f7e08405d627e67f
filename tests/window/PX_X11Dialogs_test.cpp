// The editor's dialogs on the test's X server, typed into with xdotool: the text entry (one line
// and several) gives its text to the control or ends as cancelled, Save Preset saves under the
// typed name and remembers the author, "Preset exists" answers 1, 2 or 0, and a dialog that cannot
// be made answers Cancel. The windows are transient dialogs of the host's window.
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/x11/PX_AGG_ViewMan.h"
#include "PX_View/x11/PX_X11Dialogs.h"
#include "tests/support/PX_TestSupport.h"
#include "tests/window/WindowTestKit.h"

#include <X11/Xatom.h>

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <string>
#include <vector>

using namespace WindowTest;
namespace utf = boost::unit_test;

namespace {

class Bridge : public PX_View_Interface {
public:
    const char* getCurrentPresetName(const char*) override { return "Warm"; }
    void saveModulePreset(const char* name, bool) override { saved.push_back(name); }
    std::vector<std::string> saved;
};

// Keeps the texts its entries end with.
class EntryControl : public PX_ViewControl {
public:
    explicit EntryControl(PX_ViewMan* viewManager) : PX_ViewControl(viewManager) {
        bounds = {30, 40, 50, 20};
    }
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override {
        if (message == PX_ViewMsg::kTextEntryDone)
            ends.push_back(pointer ? static_cast<char*>(pointer) : "none");
        PX_ViewControl::receive(sender, message, argument, pointer);
    }
    std::vector<std::string> ends;
};

struct Editor {
    Bridge bridge;
    PX_AGG_ViewMan viewMan{&bridge, 0, nullptr, nullptr};
    HostWindow host{100, 100, 400, 300};
    PX_WindowsWindow window{200, 150, host.window(), &viewMan};
    EntryControl* control = nullptr;
    Editor() {
        control = new EntryControl(&viewMan);
        viewMan.registerControl(control, false);
        pumpFor({&window}, 100);
    }
    Window dialog() const { return window.getDialogs()->getDialogWindow(); }
    // Waits until the open dialog has the keyboard.
    bool focused() {
        return pumpUntil({&window}, [&] {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(window.getDisplay(), &focus, &revert);
            return dialog() != 0 && focus == dialog();
        });
    }
    // Input that ends the dialog: true when done() holds in time.
    bool type(const std::string& arguments, const std::function<bool()>& done) {
        return xdotool(arguments) && pumpUntil({&window}, done);
    }
    // Input into the open dialog, handled before the next.
    void typeInto(const std::string& arguments) {
        BOOST_TEST(xdotool(arguments));
        pumpFor({&window}, 150);
    }
};

std::string property(Display* display, Window window, const char* name, Atom* type) {
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False, AnyPropertyType,
                       type, &format, &items, &after, &data);
    std::string bytes(reinterpret_cast<const char*>(data),
                      data ? (format == 32 ? items * sizeof(long) : items) : 0);
    if (data) XFree(data);
    return bytes;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_X11Dialogs_suite)

// The field editor: whole UTF-8 characters, its capacity, line ends as LF only when multi-line.
BOOST_AUTO_TEST_CASE(line_editor_keeps_whole_characters_within_its_capacity) {
    PX_LineEditor line(6, false);
    line.setText("ab\r\ncd");
    BOOST_TEST(line.text() == "ab");
    BOOST_TEST(!line.newline());
    BOOST_TEST(line.insert("\xC3\xA9\xC3\xA9\xC3\xA9")); // two of the three fit
    BOOST_TEST(line.text() == "ab\xC3\xA9\xC3\xA9");
    line.left();
    line.backspace();
    BOOST_TEST(line.text() == "ab\xC3\xA9");
    line.home();
    line.erase();
    BOOST_TEST(line.text() == "b\xC3\xA9");
    BOOST_TEST(line.caret() == 0u);
    line.end();
    BOOST_TEST(line.caret() == 3u);

    PX_LineEditor lines(100, true);
    lines.setText("one\r\ntwo\rthree\n\rfour");
    BOOST_TEST(lines.text() == "one\ntwo\nthree\nfour");
    lines.home();
    BOOST_TEST(lines.caret() == 14u);
    BOOST_TEST(lines.newline());
    BOOST_TEST(lines.text() == "one\ntwo\nthree\n\nfour");
}

// Without a display no dialog can be made: the entry ends as cancelled, the question answers 0.
BOOST_AUTO_TEST_CASE(a_dialog_that_cannot_be_made_answers_cancel) {
    PX_AGG_ViewMan viewMan(nullptr, 0, nullptr, nullptr);
    PX_X11Dialogs dialogs(nullptr, 0, &viewMan);
    viewMan.setTextEntryPresenter(&dialogs);
    viewMan.setPresetDialogPresenter(&dialogs);
    auto* control = new EntryControl(&viewMan);
    viewMan.registerControl(control, false);
    char text[32] = "kept";
    viewMan.beginTextInput(control, sizeof text, text, 0, false);
    BOOST_TEST(control->ends == (std::vector<std::string>{"kept"}), boost::test_tools::per_element());
    BOOST_TEST(viewMan.getTextEntryCount() == 0);
    BOOST_TEST(viewMan.askPresetExists() == 0);
}

// A one-line entry: a transient dialog "Enter Text" of the host's window near the control, with
// the keyboard; typed text and Return give the control its new text, Escape keeps the old one.
BOOST_AUTO_TEST_CASE(text_entry_takes_typed_text, *utf::precondition(needsDisplay)) {
    Editor editor;
    char text[32] = "Cut";
    editor.viewMan.beginTextInput(editor.control, sizeof text, text, 0, false);
    BOOST_TEST_REQUIRE(editor.focused());
    Display* display = editor.window.getDisplay();
    Atom type = None;
    BOOST_TEST(property(display, editor.dialog(), "WM_NAME", &type) == "Enter Text");
    const std::string kind = property(display, editor.dialog(), "_NET_WM_WINDOW_TYPE", &type);
    BOOST_TEST_REQUIRE(kind.size() == sizeof(long));
    BOOST_TEST(static_cast<Atom>(*reinterpret_cast<const long*>(kind.data())) ==
               XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False));
    Window transientFor = 0;
    XGetTransientForHint(display, editor.dialog(), &transientFor);
    BOOST_TEST(transientFor == editor.host.window());

    editor.typeInto("type off");
    BOOST_TEST(editor.type("key BackSpace Return", [&] { return !editor.control->ends.empty(); }));
    BOOST_TEST(editor.control->ends == (std::vector<std::string>{"Cutof"}), boost::test_tools::per_element());
    BOOST_TEST(editor.dialog() == 0u);

    editor.viewMan.beginTextInput(editor.control, sizeof text, text, 0, false);
    BOOST_TEST_REQUIRE(editor.focused());
    editor.typeInto("type xyz");
    BOOST_TEST(editor.type("key Escape", [&] { return editor.control->ends.size() == 2u; }));
    BOOST_TEST(editor.control->ends.back() == "Cutof");
}

// Several lines: Control and Return breaks the line, Return alone is OK; the text comes back with LF.
BOOST_AUTO_TEST_CASE(multi_line_entry_keeps_its_lines, *utf::precondition(needsDisplay)) {
    Editor editor;
    char text[64] = "one\ntwo";
    editor.viewMan.beginTextInput(editor.control, sizeof text, text, 0, true);
    BOOST_TEST_REQUIRE(editor.focused());
    editor.typeInto("key ctrl+Return");
    editor.typeInto("type three");
    BOOST_TEST(editor.type("key Return", [&] { return !editor.control->ends.empty(); }));
    BOOST_TEST(editor.control->ends.back() == "one\ntwo\nthree");
}

// Save Preset: the name field shows the preset name; the typed name and author go to the save.
BOOST_AUTO_TEST_CASE(save_preset_saves_under_the_typed_name, *utf::precondition(needsDisplay)) {
    Editor editor;
    editor.viewMan.showSavePresetDialog("Tape");
    BOOST_TEST_REQUIRE(editor.focused());
    Atom type = None;
    BOOST_TEST(property(editor.window.getDisplay(), editor.dialog(), "WM_NAME", &type) == "Save Preset");
    editor.typeInto("type ' Hiss'");
    editor.typeInto("key Tab");
    editor.typeInto("type Ann");
    BOOST_TEST(editor.type("key Return", [&] { return !editor.bridge.saved.empty(); }));
    BOOST_TEST(editor.bridge.saved == (std::vector<std::string>{"Warm Hiss"}),
               boost::test_tools::per_element());
    BOOST_TEST(std::string(editor.viewMan.getDefaultAuthor()) == "Ann");
    BOOST_TEST(!editor.viewMan.isSavePresetDialogOpen());
    PX_ViewMan::setDefaultAuthor("");
}

// "Preset exists" runs until answered: Return "Backup + Save" 1, Tab Tab Return "Overwrite" 2,
// Escape 0.
BOOST_AUTO_TEST_CASE(preset_exists_answers_with_its_buttons, *utf::precondition(needsDisplay)) {
    Editor editor;
    const std::pair<const char*, int32_t> cases[] = {{"Return", 1}, {"Tab Tab Return", 2}, {"Escape", 0}};
    for (const auto& [keys, answer] : cases) {
        Background input(std::string("sleep 0.5; xdotool key ") + keys);
        BOOST_TEST(editor.viewMan.askPresetExists() == answer, keys);
    }
}

BOOST_AUTO_TEST_SUITE_END()
